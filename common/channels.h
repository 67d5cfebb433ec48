// Channels: files and the console reached through numbered slots, 1 to 255,
// as the programs reached them in their DOS days. The numbers stay because
// users see them: the publisher opens each of its files on a fixed channel
// (run_state.h), and its fatal error report prints the lowest free channel
// ("FF:") and the console channel's mode and descriptor ("c_file_info:").
// A channel is opened in a mode (1 input, 2 output, 4 fixed-length records)
// and read by lines, written by bytes or items, or accessed by record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/line_reader.h"
#include "common/text_conventions.h"
#include "platform/file_system.h"

namespace pithy {

// Channel modes, by their numbers.
enum ChannelModeNumber : int { kModeInput = 1, kModeOutput = 2, kModeRecord = 4 };

// How an output channel treats the file it names: emptied at once, or kept
// as it was until the channel is closed in order, which puts the new content
// in its place in one step.
enum class Replacement { kInPlace, kAtClose };

class Channels {
 public:
  explicit Channels(platform::FileSystem& fs) : fs_(fs) {}
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Opens a channel. The name loses its trailing blanks. Mode 1 input, 2
  // output, 4 record access with the given record length; an output channel
  // replaces its file as the replacement says. Faults: kBadFileNameOrNumber
  // for a number outside 1..255, kChannelAlreadyOpen, kBadFileName for an
  // empty name, and the file system's own.
  void Open(int channel, std::string_view name, int mode,
            platform::Sharing sharing = platform::Sharing::kShared, int recordLength = 0,
            Replacement replacement = Replacement::kInPlace);
  // Closes in order; a channel that is not open is left alone.
  void Close(int channel);
  // The orderly end: every open channel closed in order.
  void CloseAll();
  // After a fault: every channel closed, replacements thrown away.
  void AbandonAll();

  // Whether the name (without its trailing blanks) names a file or anything
  // else that is there, through symbolic links. Opens nothing.
  bool Exists(std::string_view name);

  bool IsOpen(int channel) const;
  // The lowest channel number that is not open.
  int FreeChannel() const;
  int ChannelMode(int channel) const;
  int ChannelHandle(int channel) const;
  // Length of the channel's file in bytes.
  std::uint64_t Length(int channel);

  // Input channels (kBadFileMode on any other).
  Text ReadLine(int channel);
  void ReadLine(int channel, Text& line);
  bool AtEnd(int channel);
  LineReader::Blocks SkipBlocks(int channel, std::int64_t count, std::size_t limit);
  LineConvention Convention(int channel);
  // Once AtEnd: the file's bytes from its first byte 26 on, piece by piece.
  std::size_t ReadAfterData(int channel, char* buffer, std::size_t size);

  // Output channels.
  void Write(int channel, std::string_view bytes);
  void WriteLine(int channel, std::initializer_list<Item> items, LineEnd end = LineEnd::kNewLine);

  // Record channels: record numbers from 1.
  void GetRecord(int channel, long record, char* buffer);
  void PutRecord(int channel, long record, const char* data);

  // The file behind an open channel.
  platform::File& FileOf(int channel);

 private:
  struct Slot {
    std::unique_ptr<platform::File> file;
    int mode = 0;
    int recordLength = 0;
    std::unique_ptr<LineReader> reader;  // of an input channel
    std::string pending;                 // output not yet handed to the file
    bool console = false;                // console lines go out at once
  };
  Slot& OpenSlot(int channel);
  const Slot& OpenSlot(int channel) const;
  void Flush(Slot& slot);

  platform::FileSystem& fs_;
  std::array<Slot, 256> slots_{};
};

}  // namespace pithy
