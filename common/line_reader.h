// Reading lines of a text file. The data ends at the file's end or at its
// first byte 26. In a DOS file lines end at CR, with one LF directly after it
// consumed, and a lone LF is an ordinary byte; in a Linux file lines end at LF
// and a CR is an ordinary byte. The bytes are copied into one large buffer,
// until the first skipping of blocks: from there on they are read in place,
// through windows of the file, where the file allows it. Skipping runs
// through whole quote files, and copying them would cost as much as the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text_conventions.h"
#include "platform/fault.h"
#include "platform/file_system.h"

namespace pithy {

// How a text file ends its lines. A file whose data holds no CR in its first
// kBufferSize bytes is a Linux file; every other file is read as DOS text.
enum class LineConvention { kDos, kUnix };

class LineReader {
 public:
  // Large enough that reads are few, small enough that what the system has
  // just copied in is still in the processor's cache when it is scanned.
  static constexpr std::size_t kBufferSize = 1 << 16;
  // The window of the file that skipping has in memory at a time: mapping
  // costs next to nothing beside the scan of this much, and the memory it
  // holds stays the same whatever the size of the file. The bytes of a
  // window are still taken kBufferSize at a time.
  static constexpr std::size_t kWindowSize = 1 << 20;

  // The window size is for tests; the file's views need it a multiple of
  // platform::File::kViewAlignment.
  explicit LineReader(platform::File& file, std::size_t windowSize = kWindowSize);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no byte of data remains.
  bool AtEnd();
  // The file's convention, decided on its first bytes.
  LineConvention Convention();
  // Once AtEnd is true: the bytes of the file from its first byte 26 on,
  // which are no data but travel with it (an art file's SAUCE record), in
  // pieces as a read gives them; 0 when none are left, or when the data ended
  // without a byte 26.
  std::size_t ReadAfterData(char* buffer, std::size_t size);
  // The next line; fault 62 when at the end, fault 14 when the line is longer
  // than a text can be.
  Text ReadLine();
  // The same into a text the caller keeps, whose room then serves line after
  // line.
  void ReadLine(Text& line);

  // What skipping blocks of lines found. A block is the lines up to and
  // including the next empty line.
  struct Blocks {
    std::int64_t closed = 0;  // blocks ended by an empty line, which was consumed
    bool overLimit = false;   // a block's lines, joined as a text with CR LF
                              // after each, would pass the limit; the reader
                              // stopped somewhere in that block
    bool trailing = false;    // the data ended inside a block that has lines
  };
  // Skips up to count blocks, exactly as reading them line by line would,
  // without building a line: the quote search and the count of quotes go
  // through here. Stops after count closed blocks, at a block that passes
  // the limit, or at the end of the data. A file that shrinks under the
  // reading (another program truncates it) is fault 57, here or in the
  // reading that follows.
  //
  // In a large file that can be viewed, the far half is scanned on a second
  // thread while this one scans the near half: the far scan notes where
  // every so many blocks end, and this one, arriving at the far half, moves
  // on by those notes to the last one before where it must stop, and scans
  // from there as ever. So whatever the far scan did or did not get to, what
  // this one finds is what one scan from the start would find.
  Blocks SkipBlocks(std::int64_t count, std::size_t limit);

  struct BlockScan;  // the scan behind SkipBlocks

  // SkipBlocks uses AVX2 where the processor has it; tests turn that off to
  // check the portable scan on the same machine.
  static void AllowAvx2(bool allow);

  // Skipping splits a file of at least this many bytes in two, if the
  // process may run on more than one processor. Below that size a second
  // thread costs more than it gains.
  static constexpr std::uint64_t kSplitSize = std::uint64_t{8} << 20;
  // The far scan notes where a block ends once per this many blocks (more
  // apart in a file with very many, so that the notes stay few).
  static constexpr std::int64_t kNoteSpacing = 1024;
  // Tests split files of any size (0: every file past its first buffer) at
  // any spacing of notes, whatever the processors; no argument restores the
  // reader's own choice.
  static void SplitFrom(std::uint64_t size = 0, std::int64_t spacing = 0);

 private:
  // Where a block ends, so that reading can go on from there: the offset
  // after the block's empty line (and the LF that went with it), the two
  // bytes before that offset, and how many blocks of the far half end there.
  struct Note {
    std::int64_t block = 0;
    std::uint64_t offset = 0;
    char before[2] = {0, 0};
  };
  class FarScan;  // the second thread's scan of the far half

  // The scan of SkipBlocks, without the final check of the window.
  void RunScan(BlockScan& scan);
  // Starts the far scan when the file is worth splitting.
  void Split(std::size_t limit);
  // Takes the far scan's notes when this reading has come to the far half.
  void ArriveAtFarHalf(const BlockScan& scan);
  // Moves over blocks by the notes; true when that answers the skip.
  bool Jump(BlockScan& scan);
  // Makes the reading stand where the skips by the notes have brought it.
  void Land();
  // Before anything but skipping: the far scan, if any, is of no more use,
  // and the reading must stand where the skips have brought it.
  void LeaveSkipping();
  // Goes on reading from a noted place.
  void MoveTo(const Note& note);
  // Where in the file the next byte comes from.
  std::uint64_t Position() const { return offset_ - readEnd_ + begin_; }

  // Makes sure at least one byte is buffered unless the data has ended. The
  // buffered bytes are looked through for a byte 26 unless the caller is
  // the scan, which looks for it itself.
  bool Fill(bool settle = true);
  // Makes the next bytes of the file the current ones and gives their
  // number, 0 at the end of the file.
  std::size_t Next();
  std::size_t NextInView();
  // Reads from where the bytes taken so far end.
  std::size_t Read(char* into, std::size_t size);
  // Looks through the current bytes for a byte 26.
  void Settle();
  // Fault 57 when the file has shrunk under the window.
  void CheckView();
  // The byte k places before the reading position (k is 1 or 2), across a
  // buffer boundary if need be.
  char ByteBefore(std::size_t k) const;
  // Consumes up to the next line end; calls sink for each run of line bytes.
  // Gives the line's length.
  template <typename Sink>
  std::size_t TakeLine(Sink&& sink);

  platform::File& file_;
  std::size_t windowSize_;
  std::unique_ptr<char[]> buffer_;
  const char* data_;  // the current bytes: the buffer's, or the window's
  std::unique_ptr<platform::FileView> view_;
  std::uint64_t viewOffset_ = 0;  // where in the file the window starts
  std::uint64_t offset_ = 0;      // where in the file the next bytes start
  bool viewing_ = false;          // skipping has asked for windows
  bool unviewable_ = false;       // the file cannot be viewed: it is read
  bool positional_ = false;       // the file has been viewed: reads give the offset
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool fileEnded_ = false;  // the file has no more bytes to give
  bool endRead_ = false;    // a read of the first buffer met the file's end
  bool dataEnded_ = false;  // a byte 26 was seen: nothing after it counts
  bool skipLF_ = false;     // the last line ended at a CR at the buffer end
  bool started_ = false;    // some byte of the data has been buffered before
  bool unsettled_ = false;  // the bytes from begin_ to end_ may hold a byte 26
  bool decided_ = false;    // the convention is known
  LineConvention convention_ = LineConvention::kDos;
  std::size_t afterData_ = 0;  // where the bytes from the byte 26 on begin
  std::size_t readEnd_ = 0;    // how far the current bytes hold bytes of the file
  char tail_[2] = {0, 0};      // the last two bytes of the buffer before this one
  // Splitting: the near half ends where the far one begins. Coming there
  // reads as the end of the file, until the notes take over.
  std::uint64_t stopAt_ = UINT64_MAX;
  bool atStop_ = false;  // the reading came to stopAt_
  bool splitTried_ = false;
  bool viewsOnly_ = false;  // a far scan's reader: a file it cannot view has ended for it
  std::unique_ptr<FarScan> farScan_;
  bool jumping_ = false;       // moving by the notes: the reading stands at a noted place or
                               // has not yet moved to where the skips brought it
  std::int64_t farBlock_ = 0;  // the blocks of the far half skipped so far
  std::size_t farLimit_ = 0;   // no block between the notes passes this limit
  std::vector<Note> notes_;
  std::optional<Fault> farFault_;  // what stopped the far scan after its last note
};

}  // namespace pithy
