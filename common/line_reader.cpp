#include "common/line_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

#include "common/line_reader_scan.h"
#include "platform/worker.h"

namespace pithy {

namespace {

#if defined(__x86_64__)
const bool hasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
bool useAvx2 = hasAvx2;
#endif

// When skipping splits a file, as the tests set it (or not).
struct SplitSetting {
  bool set = false;
  std::uint64_t size = 0;
  std::int64_t spacing = 0;
};
SplitSetting splitSetting;

// The reader's own choice: split large files where a second processor runs
// the far scan beside this one.
std::uint64_t OwnSplitSize() {
  static const std::uint64_t size = platform::UsableProcessors() > 1 ? LineReader::kSplitSize : UINT64_MAX;
  return size;
}

// Reads size bytes from offset unless the file ends first; gives how many.
std::size_t ReadFully(platform::File& file, char* into, std::size_t size, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t n = file.ReadAt(into + got, size - got, offset + got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace

// The far half's scan, on a thread of its own: a reader of its own that
// skips the far half's blocks a stretch at a time and notes where each
// stretch ends. It reads the file only through windows, and a window's bytes
// count only once the window has been checked against the file, so that a
// note never rests on bytes the file lost. Whatever stops it (the end of the
// data, a block over the limit, being called off) only leaves fewer notes:
// the near scan goes on from the last one and finds the rest itself. A
// fault is kept: the file changed under the reading, and the near scan
// reports it if it must go on past the last note.
class LineReader::FarScan {
 public:
  // The notes kept: with more, every other one goes and the spacing doubles.
  static constexpr std::size_t kMaxNotes = 4096;

  FarScan(platform::File& file, std::size_t windowSize, const Note& start, LineConvention convention,
          std::size_t limit, std::int64_t spacing)
      : reader_(file, windowSize), limit_(limit), spacing_(spacing) {
    reader_.viewsOnly_ = true;
    reader_.viewing_ = true;
    reader_.decided_ = true;
    reader_.splitTried_ = true;
    reader_.convention_ = convention;
    reader_.MoveTo(start);
    notes_.reserve(kMaxNotes + 1);
    notes_.push_back(start);
    thread_ = platform::StartWorker([this] { Run(); });
  }
  FarScan(const FarScan&) = delete;
  FarScan& operator=(const FarScan&) = delete;
  ~FarScan() { Stop(); }

  std::size_t limit() const { return limit_; }
  // Once finished: the fault that stopped the scan, if one did.
  std::optional<Fault>& fault() { return fault_; }

  // Calls the scan off; gives the notes whose bytes were checked, the first
  // one being where the far half begins.
  std::vector<Note> Finish() {
    Stop();
    notes_.resize(confirmed_);
    return std::move(notes_);
  }

 private:
  void Stop() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }

  void Run() noexcept {
    try {
      std::int64_t block = 0;
      while (!stop_.load(std::memory_order_relaxed)) {
        const std::int64_t stretch = spacing_ - block % spacing_;
        BlockScan scan{stretch, limit_, {}};
        reader_.RunScan(scan);
        // The data has ended, or a block passes the limit: the near scan
        // will find which, and where.
        if (scan.result.closed < stretch) break;
        block += stretch;
        notes_.push_back(Note{block, reader_.Position(), {reader_.ByteBefore(2), reader_.ByteBefore(1)}});
        Confirm();
        if (notes_.size() > kMaxNotes) Thin();
      }
      reader_.CheckView();
      confirmed_ = notes_.size();
    } catch (const Fault& fault) {
      fault_ = fault;
    } catch (...) {
      // Out of memory for a note, say: the notes so far still hold.
    }
  }

  // The reader checks a window when it moves on to the next: the notes
  // whose bytes all lie before the current window rest on checked bytes.
  void Confirm() {
    if (reader_.view_ == nullptr) return;
    while (confirmed_ < notes_.size() && notes_[confirmed_].offset <= reader_.viewOffset_) ++confirmed_;
  }

  void Thin() {
    spacing_ *= 2;
    std::size_t kept = 0;
    std::size_t confirmedKept = 0;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
      if (notes_[i].block % spacing_ != 0) continue;
      if (i < confirmed_) ++confirmedKept;
      notes_[kept++] = notes_[i];
    }
    notes_.resize(kept);
    confirmed_ = confirmedKept;
  }

  LineReader reader_;
  std::size_t limit_;
  std::int64_t spacing_;
  std::vector<Note> notes_;
  std::size_t confirmed_ = 1;  // where the far half begins was read, not viewed
  std::optional<Fault> fault_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

LineReader::LineReader(platform::File& file, std::size_t windowSize)
    : file_(file), windowSize_(windowSize), buffer_(new char[kBufferSize]), data_(buffer_.get()) {}

LineReader::~LineReader() = default;

std::size_t LineReader::NextInView() {
  for (;;) {
    if (view_ != nullptr && offset_ - viewOffset_ < view_->size()) {
      const std::size_t at = offset_ - viewOffset_;
      const std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>(std::min(kBufferSize, view_->size() - at), stopAt_ - offset_));
      data_ = view_->data() + at;
      offset_ += n;
      return n;
    }
    // The window is used up: the file must still have held every byte that
    // was read through it. That is checked once the next window is there, so
    // that a file cut short at any moment is caught, by this window or by
    // the next, made before the cut; and the views' handler stays in place
    // from one window to the next.
    const std::uint64_t size = file_.Size();
    // A file with no bytes left by its size may still give some when read
    // (it grew, or it is a file of the system whose size says nothing).
    if (size <= offset_) {
      CheckView();
      view_.reset();
      return 0;
    }
    const std::uint64_t start = offset_ - offset_ % windowSize_;
    // Its bytes are all read (the last two are kept apart): its memory goes
    // before the next window takes as much.
    if (view_ != nullptr) view_->Drop();
    auto next =
        file_.View(start, static_cast<std::size_t>(std::min<std::uint64_t>(windowSize_, size - start)));
    CheckView();
    view_ = std::move(next);
    if (view_ == nullptr) {
      unviewable_ = true;
      return 0;
    }
    viewOffset_ = start;
    positional_ = true;
  }
}

std::size_t LineReader::Next() {
  if (offset_ >= stopAt_) {
    atStop_ = true;
    CheckView();
    return 0;
  }
  // The convention is decided on a whole first buffer, however the file
  // hands its bytes over; windows come after it.
  if (decided_ && viewing_ && !unviewable_) {
    if (const std::size_t n = NextInView()) return n;
  }
  if (viewsOnly_) return 0;
  data_ = buffer_.get();
  // The first buffer was read up to the end of the file: asking again would
  // only hear that once more, for every small file.
  if (endRead_) return 0;
  std::size_t got =
      Read(buffer_.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, stopAt_ - offset_)));
  if (!decided_) {
    while (got != 0 && got < kBufferSize) {
      const std::size_t more = Read(buffer_.get() + got, kBufferSize - got);
      if (more == 0) {
        endRead_ = true;
        break;
      }
      got += more;
    }
  }
  return got;
}

std::size_t LineReader::Read(char* into, std::size_t size) {
  const std::size_t got = positional_ ? file_.ReadAt(into, size, offset_) : file_.Read(into, size);
  offset_ += got;
  return got;
}

void LineReader::Settle() {
  unsettled_ = false;
  // Nothing after the first byte 26 is data; the file is not read further.
  if (const void* eof = std::memchr(data_ + begin_, kEndOfData, end_ - begin_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(eof) - data_);
    afterData_ = end_;
    dataEnded_ = true;
  }
}

void LineReader::CheckView() {
  if (view_ != nullptr) view_->Check();
}

bool LineReader::Fill(bool settle) {
  for (;;) {
    if (begin_ < end_ && settle && unsettled_) Settle();
    if (begin_ < end_) return true;
    if (fileEnded_ || dataEnded_) return false;
    if (end_ >= 2) {
      tail_[0] = data_[end_ - 2];
      tail_[1] = data_[end_ - 1];
    } else if (end_ == 1) {
      tail_[0] = tail_[1];
      tail_[1] = data_[0];
    }
    started_ = started_ || end_ > 0;
    begin_ = end_ = 0;
    const std::size_t got = Next();
    readEnd_ = got;
    if (got == 0) {
      fileEnded_ = true;
      if (!decided_) convention_ = LineConvention::kUnix;
      decided_ = true;
      return false;
    }
    end_ = got;
    unsettled_ = true;
    if (!decided_) {
      // Bytes after a byte 26 are no text: a binary record there must not
      // make a Linux file a DOS one.
      Settle();
      decided_ = true;
      convention_ = std::memchr(data_, kCR, end_) == nullptr ? LineConvention::kUnix : LineConvention::kDos;
    }
    if (skipLF_) {
      skipLF_ = false;
      if (data_[0] == kLF) begin_ = 1;
    }
  }
}

bool LineReader::AtEnd() {
  LeaveSkipping();
  const bool atEnd = !Fill();
  CheckView();
  return atEnd;
}

LineConvention LineReader::Convention() {
  LeaveSkipping();
  Fill();
  return convention_;
}

std::size_t LineReader::ReadAfterData(char* buffer, std::size_t size) {
  LeaveSkipping();
  if (!dataEnded_ || begin_ != end_) return 0;
  if (afterData_ < readEnd_) {
    const std::size_t n = std::min(size, readEnd_ - afterData_);
    std::memcpy(buffer, data_ + afterData_, n);
    afterData_ += n;
    CheckView();
    return n;
  }
  if (endRead_) return 0;
  return Read(buffer, size);
}

template <typename Sink>
std::size_t LineReader::TakeLine(Sink&& sink) {
  std::size_t length = 0;
  while (Fill()) {
    const char* from = data_ + begin_;
    const std::size_t available = end_ - begin_;
    const bool dos = convention_ == LineConvention::kDos;
    const void* lineEnd = std::memchr(from, dos ? kCR : kLF, available);
    if (lineEnd == nullptr) {
      sink(from, available);
      length += available;
      begin_ = end_;
      continue;
    }
    const auto n = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - from);
    sink(from, n);
    length += n;
    begin_ += n + 1;
    if (!dos) return length;
    if (begin_ < end_) {
      if (data_[begin_] == kLF) ++begin_;
    } else {
      skipLF_ = true;  // the LF, if any, comes with the next read
    }
    return length;
  }
  return length;
}

Text LineReader::ReadLine() {
  Text line;
  ReadLine(line);
  return line;
}

void LineReader::ReadLine(Text& line) {
  if (AtEnd()) throw Fault(kInputPastEnd);
  line.clear();
  TakeLine([&line](const char* bytes, std::size_t n) { AppendText(line, std::string_view(bytes, n)); });
  CheckView();
}

char LineReader::ByteBefore(std::size_t k) const {
  if (begin_ >= k) return data_[begin_ - k];
  return tail_[2 - (k - begin_)];
}

void LineReader::AllowAvx2(bool allow) {
#if defined(__x86_64__)
  useAvx2 = allow && hasAvx2;
#else
  (void)allow;
#endif
}

void LineReader::SplitFrom(std::uint64_t size, std::int64_t spacing) {
  splitSetting = {size != 0 || spacing != 0, size, spacing > 0 ? spacing : kNoteSpacing};
}

void LineReader::RunScan(BlockScan& scan) {
  // The scan finds the byte 26 itself, in the same pass over the bytes.
  while (!scan.done && Fill(false)) {
#if defined(__x86_64__)
    if (useAvx2) {
      ScanAvx2(scan, *this);
      continue;
    }
#endif
    scan.Scan<PortableFinder>(*this);
  }
}

// The far half begins after the first empty line that ends past the middle
// of what is left to read. Whether a line end ends an empty line shows in
// the two bytes before it, so the place is found from the bytes alone,
// before either scan reaches it.
void LineReader::Split(std::size_t limit) {
  splitTried_ = true;
  const std::uint64_t fromSize = splitSetting.set ? splitSetting.size : OwnSplitSize();
  const std::int64_t spacing = splitSetting.set ? splitSetting.spacing : kNoteSpacing;
  if (dataEnded_ || !decided_) return;
  const std::uint64_t size = file_.Size();
  if (size < fromSize || size <= offset_ + 2) return;
  const std::uint64_t middle = offset_ + (size - offset_) / 2;
  const bool dos = convention_ == LineConvention::kDos;
  const char ending = dos ? kCR : kLF;
  // Looked for a buffer at a time, each holding the two bytes before the
  // ones it looks at and the one after; no further than a window.
  std::unique_ptr<char[]> bytes(new char[kBufferSize]);
  Note start;
  for (std::uint64_t at = middle - 2; start.offset == 0 && at < middle + windowSize_;) {
    const std::size_t n = ReadFully(file_, bytes.get(), kBufferSize, at);
    if (n < 4) return;
    const char* from = bytes.get() + 2;
    const char* to = bytes.get() + n - 1;
    bool dataEnds = false;
    if (const void* eof = std::memchr(from, kEndOfData, static_cast<std::size_t>(to - from))) {
      to = static_cast<const char*>(eof);
      dataEnds = true;
    }
    for (const char* p = from; p < to; ++p) {
      p = static_cast<const char*>(std::memchr(p, ending, static_cast<std::size_t>(to - p)));
      if (p == nullptr) break;
      if (p[-1] == ending || (dos && p[-1] == kLF && p[-2] == kCR)) {
        const char* after = p + 1 + (dos && p[1] == kLF ? 1 : 0);
        start.offset = at + static_cast<std::uint64_t>(after - bytes.get());
        start.before[0] = after[-2];
        start.before[1] = after[-1];
        break;
      }
    }
    if (dataEnds) break;
    at += n - 3;
  }
  if (start.offset == 0 || start.offset >= size) return;
  try {
    farScan_ = std::make_unique<FarScan>(file_, windowSize_, start, convention_, limit, spacing);
  } catch (const std::exception&) {
    return;  // no thread to be had: one scan does it all
  }
  stopAt_ = start.offset;
}

void LineReader::ArriveAtFarHalf(const BlockScan& scan) {
  notes_ = farScan_->Finish();
  farLimit_ = farScan_->limit();
  farFault_ = std::move(farScan_->fault());
  farScan_.reset();
  stopAt_ = UINT64_MAX;
  atStop_ = false;
  fileEnded_ = false;
  farBlock_ = 0;
  // The near half ends with an empty line, so no block is under way; were
  // one, the notes could not be trusted, and the scan simply goes on.
  jumping_ = scan.heldRegion == 0 && scan.heldLone == 0 && !scan.heldPendingCR && !notes_.empty();
  if (!jumping_) notes_.clear();
}

bool LineReader::Jump(BlockScan& scan) {
  // A stricter limit than the far scan's: its blocks must be looked at again.
  if (scan.limit < farLimit_) {
    Land();
    return false;
  }
  const Note& last = notes_.back();
  const std::int64_t wanted = scan.count - scan.result.closed;
  if (wanted <= last.block - farBlock_) {
    // Nothing is read yet: the reading stays where it is until it is needed.
    farBlock_ += wanted;
    scan.result.closed = scan.count;
    scan.done = true;
    return true;
  }
  // The far scan saw the file change before it got further: so would this
  // scan, had it been there.
  if (farFault_) throw *farFault_;
  scan.result.closed += last.block - farBlock_;
  farBlock_ = last.block;
  jumping_ = false;
  MoveTo(last);
  notes_.clear();
  return false;
}

void LineReader::Land() {
  jumping_ = false;
  const auto note = std::upper_bound(notes_.begin(), notes_.end(), farBlock_,
                                     [](std::int64_t block, const Note& n) { return block < n.block; }) -
                    1;
  const std::int64_t rest = farBlock_ - note->block;
  MoveTo(*note);
  notes_.clear();
  if (rest == 0) return;
  BlockScan scan{rest, farLimit_, {}};
  RunScan(scan);
  // The far scan found these blocks in checked bytes: not finding them again
  // means that the file changed under the reading.
  if (scan.result.closed != rest) throw Fault(kDeviceIoError);
}

void LineReader::LeaveSkipping() {
  if (farScan_ != nullptr) {
    farScan_.reset();
    stopAt_ = UINT64_MAX;
    // Where the near half ended is no end of the file.
    if (atStop_) fileEnded_ = atStop_ = false;
  }
  if (jumping_) Land();
}

void LineReader::MoveTo(const Note& note) {
  // What was read through the current window must still have been the
  // file's; the window itself stays until the next one is made.
  CheckView();
  offset_ = note.offset;
  readEnd_ = 0;
  begin_ = end_ = 0;
  tail_[0] = note.before[0];
  tail_[1] = note.before[1];
  started_ = true;
  fileEnded_ = false;
  atStop_ = false;
  unsettled_ = false;
  positional_ = true;
  // In a DOS file an LF directly after a CR goes with that CR: a note right
  // after a CR stands before its LF, if it has one.
  skipLF_ = convention_ == LineConvention::kDos && tail_[1] == kCR;
}

LineReader::Blocks LineReader::SkipBlocks(std::int64_t count, std::size_t limit) {
  BlockScan scan{count, limit, {}};
  if (count <= 0) return scan.result;
  viewing_ = true;
  if (!(jumping_ && Jump(scan))) {
    if (!splitTried_ && Fill(false)) Split(limit);
    RunScan(scan);
    if (!scan.done && atStop_) {
      ArriveAtFarHalf(scan);
      if (!(jumping_ && Jump(scan))) RunScan(scan);
    }
  }
  CheckView();
  if (scan.done) return scan.result;
  if (scan.heldPendingCR) ++scan.heldLone;  // the data ends right after it
  if (scan.heldRegion > 0) {
    // The end of the data ends the last line, if a line was under way.
    const char last = ByteBefore(1);
    const bool ended = convention_ == LineConvention::kUnix
                           ? last == kLF
                           : last == kCR || (last == kLF && ByteBefore(2) == kCR);
    scan.result.trailing = true;
    scan.result.overLimit = scan.heldRegion + scan.heldLone + (ended ? 0 : 2) > limit;
  }
  return scan.result;
}

}  // namespace pithy
