// Mapped windows of files, safe against files that shrink.
//
// Reading a mapped page that the file no longer has raises SIGBUS. While any
// view exists, a handler catches the ones that fall inside a view: it puts
// zero pages in place of the rest of that view, so the reading instruction
// goes on and sees zero bytes, and marks the view, whose Check then gives the
// fault. Nothing jumps out of the handler, so no C++ frame is skipped. A
// SIGBUS anywhere else gets the action that was there before the handler.
#include "platform/file_view_posix.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/fault.h"

namespace platform {

namespace {

// The views the handler knows. The programs read a handful of files at once,
// and a large one from two threads at most; a view beyond these is not made,
// and the file is read instead.
struct Guard {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};  // page-rounded
  std::atomic<bool> lost{false};
};
constexpr int kGuards = 8;
Guard guards[kGuards];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler reads them");

// Taken while views are made and dropped, which both threads of a reading
// may do; the handler itself reads only the guards' atomics.
std::mutex bookkeeping;
int liveViews = 0;
struct sigaction previousAction {};
std::uintptr_t pageSize = 0;

void OnBusError(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guard& guard : guards) {
    const std::uintptr_t begin = guard.begin.load(std::memory_order_relaxed);
    const std::uintptr_t end = guard.end.load(std::memory_order_relaxed);
    if (begin == 0 || at < begin || at >= end) continue;
    const int savedErrno = errno;
    const std::uintptr_t page = at & ~(pageSize - 1);
    void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = savedErrno;
    if (zeros == MAP_FAILED) break;
    guard.lost.store(true, std::memory_order_relaxed);
    return;
  }
  // Not a view's page (or no way to mend it): the instruction faults again
  // and meets the action the program had before. A SIGBUS that another
  // program sent meets it too.
  sigaction(SIGBUS, &previousAction, nullptr);
  if (info->si_code <= 0) raise(SIGBUS);
}

// A guard for a new view, its handler in place; none when all are taken or
// the handler cannot be set. A reserved guard's range is empty until the view
// is mapped, so the handler passes it by.
Guard* Reserve() {
  const std::lock_guard<std::mutex> lock(bookkeeping);
  Guard* guard = nullptr;
  for (Guard& candidate : guards) {
    if (candidate.end.load(std::memory_order_relaxed) == 0) {
      guard = &candidate;
      break;
    }
  }
  if (guard == nullptr) return nullptr;
  if (pageSize == 0) pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (liveViews == 0) {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &previousAction) != 0) return nullptr;
  }
  ++liveViews;
  guard->end.store(1, std::memory_order_relaxed);
  return guard;
}

void Release(Guard& guard) {
  const std::lock_guard<std::mutex> lock(bookkeeping);
  guard.end.store(0, std::memory_order_relaxed);
  if (--liveViews == 0) sigaction(SIGBUS, &previousAction, nullptr);
}

class PosixFileView final : public FileView {
 public:
  PosixFileView(const char* data, std::size_t size, std::size_t mapped, Guard& guard, int fd,
                std::string name, off_t fileSize)
      : FileView(data, size),
        mapped_(mapped),
        guard_(guard),
        fd_(fd),
        name_(std::move(name)),
        fileSize_(fileSize) {}

  ~PosixFileView() override {
    Drop();
    Release(guard_);
  }

  // The handler passes the guard by from now on, though it stays taken, with
  // what it saw, until the view goes.
  void Drop() override {
    if (dropped_) return;
    dropped_ = true;
    guard_.begin.store(0, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    munmap(const_cast<char*>(data()), mapped_);
  }

  // A lost page marks the view; a file cut short within the view's last
  // page, or beyond the view, shows only in its size.
  void Check() override {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (guard_.lost.load(std::memory_order_relaxed)) throw pithy::Fault(pithy::kDeviceIoError, name_);
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw pithy::Fault(pithy::FaultCodeOfErrno(errno), name_, errno);
    if (st.st_size < fileSize_) throw pithy::Fault(pithy::kDeviceIoError, name_);
  }

 private:
  std::size_t mapped_;
  Guard& guard_;
  int fd_;
  std::string name_;
  off_t fileSize_;  // when the view was made
  bool dropped_ = false;
};

}  // namespace

std::unique_ptr<FileView> MapFileView(int fd, const std::string& name, std::uint64_t offset,
                                      std::size_t length) {
  if (length == 0 || offset % File::kViewAlignment != 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  Guard* guard = Reserve();
  if (guard == nullptr) return nullptr;
  const std::size_t mapped = (length + pageSize - 1) & ~(pageSize - 1);
  // Mapped outside the bookkeeping: filling the page tables takes its time,
  // and the other thread may be making its own view meanwhile.
  void* at = mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(offset));
  if (at == MAP_FAILED) {
    Release(*guard);
    return nullptr;
  }
  guard->lost.store(false, std::memory_order_relaxed);
  guard->end.store(reinterpret_cast<std::uintptr_t>(at) + mapped, std::memory_order_relaxed);
  guard->begin.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return std::make_unique<PosixFileView>(static_cast<const char*>(at), length, mapped, *guard, fd, name,
                                         st.st_size);
}

}  // namespace platform
