/*
 * Keeps one slot per channel number, each owning its open file, its mode and record length, a line
 * reader for input, and a buffer of output not yet written. Open fills a slot, and Close or
 * AbandonAll empties it; every other call finds the open slot through OpenSlot and then checks the
 * mode it needs. Output collects in the buffer and reaches the file on each console write, at 64
 * KiB, before Length and at Close. Close commits the file; AbandonAll, which the destructor also
 * runs, abandons it.
 */
#include "common/channels.h"

namespace pithy {

namespace {
// Output is handed to the file in blocks of this size.
constexpr std::size_t kOutputBlock = 1 << 16;
}  // namespace

// Channels still open at destruction are abandoned, not committed, so a replacement that was never
// closed in order leaves the old file in place.
Channels::~Channels() { AbandonAll(); }

// The guard shared by every per-channel call: a number outside 1..255 and a channel that is not
// open both raise kBadFileNameOrNumber.
Channels::Slot& Channels::OpenSlot(int channel) {
  if (channel < 1 || channel > 255) throw Fault(kBadFileNameOrNumber);
  Slot& slot = slots_[static_cast<std::size_t>(channel)];
  if (!slot.file) throw Fault(kBadFileNameOrNumber);
  return slot;
}

const Channels::Slot& Channels::OpenSlot(int channel) const {
  return const_cast<Channels*>(this)->OpenSlot(channel);
}

bool Channels::Exists(std::string_view name) {
  const Text file = TrimTrailingBlanks(name);
  return !file.empty() && fs_.KindOf(file) != platform::FileKind::kMissing;
}

void Channels::Open(int channel, std::string_view name, int mode, platform::Sharing sharing, int recordLength,
                    Replacement replacement) {
  if (channel < 1 || channel > 255) throw Fault(kBadFileNameOrNumber);
  Slot& slot = slots_[static_cast<std::size_t>(channel)];
  if (slot.file) throw Fault(kChannelAlreadyOpen);
  const Text file = TrimTrailingBlanks(name);
  if (file.empty()) throw Fault(kBadFileName);
  platform::Access access;
  // The mode is checked before the file is touched, so a bad mode or record length opens nothing
  // and leaves the slot empty.
  switch (mode) {
    case kModeInput:
      access = platform::Access::kInput;
      break;
    case kModeOutput:
      access = replacement == Replacement::kAtClose ? platform::Access::kReplace : platform::Access::kOutput;
      break;
    case kModeRecord:
      if (recordLength < 1) throw Fault(kIllegalCall);
      access = platform::Access::kRecord;
      break;
    default:
      throw Fault(kBadFileMode);
  }
  try {
    // What a channel reads is one of the board's files.
    slot.file = fs_.Open(file, access, sharing,
                         mode == kModeOutput ? platform::Accepts::kAnyFile : platform::Accepts::kRegularFile);
  } catch (const Fault& fault) {
    // A fault that already carries a detail or description passes on unchanged; a bare one is
    // raised again with the trimmed name and the system error added.
    if (!fault.detail().empty() || !fault.description().empty()) throw;
    throw Fault(fault.code(), file, fault.systemError());
  }
  slot.mode = mode;
  slot.console = platform::IsConsoleName(file);
  slot.recordLength = recordLength;
  // Only input channels get a line reader; ReadLine, AtEnd and the other input calls use it after
  // their mode check.
  if (mode == kModeInput) slot.reader = std::make_unique<LineReader>(*slot.file);
}

void Channels::Flush(Slot& slot) {
  if (slot.pending.empty()) return;
  // Bytes whose write failed are not tried again by the next write: the
  // console goes on without them when it fails.
  std::string out;
  // Swapping the buffer out first leaves pending empty if Write throws; swapping it back after
  // success returns the buffer's capacity to the slot.
  out.swap(slot.pending);
  slot.file->Write(out.data(), out.size());
  out.clear();
  slot.pending.swap(out);
}

void Channels::Close(int channel) {
  if (channel < 1 || channel > 255) return;
  Slot& slot = slots_[static_cast<std::size_t>(channel)];
  if (!slot.file) return;
  // The slot is emptied even when the last write fails, so that a fault here
  // leaves no half-open channel behind.
  Slot closing = std::move(slot);
  slot = Slot{};
  // Flush and Commit both run inside the try, so a failure in either abandons the file before the
  // fault goes on.
  try {
    Flush(closing);
    closing.file->Commit();
  } catch (...) {
    closing.file->Abandon();
    throw;
  }
  // The room of the output buffer stays for the channel's next file: the
  // publisher writes one destination after another through one channel.
  slot.pending = std::move(closing.pending);
  slot.pending.clear();
}

void Channels::CloseAll() {
  for (int channel = 1; channel <= 255; ++channel) Close(channel);
}

void Channels::AbandonAll() {
  for (Slot& slot : slots_) {
    if (!slot.file) continue;
    slot.file->Abandon();
    slot = Slot{};
  }
}

bool Channels::IsOpen(int channel) const {
  return channel >= 1 && channel <= 255 && slots_[static_cast<std::size_t>(channel)].file != nullptr;
}

// When all 255 channels are open, this raises kTooManyFiles.
int Channels::FreeChannel() const {
  for (int channel = 1; channel <= 255; ++channel) {
    if (!IsOpen(channel)) return channel;
  }
  throw Fault(kTooManyFiles);
}

int Channels::ChannelMode(int channel) const { return OpenSlot(channel).mode; }

int Channels::ChannelHandle(int channel) const { return OpenSlot(channel).file->Handle(); }

std::uint64_t Channels::Length(int channel) {
  Slot& slot = OpenSlot(channel);
  // Flushed first, so the size counts the bytes still waiting in the buffer.
  Flush(slot);
  return slot.file->Size();
}

Text Channels::ReadLine(int channel) {
  Text line;
  ReadLine(channel, line);
  return line;
}

void Channels::ReadLine(int channel, Text& line) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeInput) throw Fault(kBadFileMode);
  slot.reader->ReadLine(line);
}

bool Channels::AtEnd(int channel) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeInput) throw Fault(kBadFileMode);
  return slot.reader->AtEnd();
}

LineReader::Blocks Channels::SkipBlocks(int channel, std::int64_t count, std::size_t limit) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeInput) throw Fault(kBadFileMode);
  return slot.reader->SkipBlocks(count, limit);
}

LineConvention Channels::Convention(int channel) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeInput) throw Fault(kBadFileMode);
  return slot.reader->Convention();
}

std::size_t Channels::ReadAfterData(int channel, char* buffer, std::size_t size) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeInput) throw Fault(kBadFileMode);
  return slot.reader->ReadAfterData(buffer, size);
}

void Channels::Write(int channel, std::string_view bytes) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeOutput) throw Fault(kBadFileMode);
  slot.pending.append(bytes);
  // A console channel writes on every call; any other channel writes once 64 KiB have collected.
  if (slot.console || slot.pending.size() >= kOutputBlock) Flush(slot);
}

void Channels::WriteLine(int channel, std::initializer_list<Item> items, LineEnd end) {
  Write(channel, FormatItems(items, end));
}

void Channels::GetRecord(int channel, long record, char* buffer) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeRecord) throw Fault(kBadFileMode);
  if (record < 1) throw Fault(kIllegalCall);
  const auto size = static_cast<std::size_t>(slot.recordLength);
  // Records are numbered from 1: with a record length of 128, record 3 starts at byte 256.
  const std::uint64_t offset = static_cast<std::uint64_t>(record - 1) * size;
  // A record beyond the end reads as zero bytes where the file has none.
  const std::size_t got = slot.file->ReadAt(buffer, size, offset);
  for (std::size_t i = got; i < size; ++i) buffer[i] = 0;
}

void Channels::PutRecord(int channel, long record, const char* data) {
  Slot& slot = OpenSlot(channel);
  if (slot.mode != kModeRecord) throw Fault(kBadFileMode);
  if (record < 1) throw Fault(kIllegalCall);
  const auto size = static_cast<std::size_t>(slot.recordLength);
  slot.file->WriteAt(data, size, static_cast<std::uint64_t>(record - 1) * size);
}

platform::File& Channels::FileOf(int channel) { return *OpenSlot(channel).file; }

}  // namespace pithy
