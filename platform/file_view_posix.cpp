// Mapped windows of files, safe against files that shrink.
//
// Reading a mapped page that the file no longer has raises SIGBUS. While any
// view exists, a handler catches the ones that fall inside a view: it puts
// zero pages in place of the rest of that view, so the reading instruction
// goes on and sees zero bytes, and marks the view, whose Check then gives the
// fault. Nothing jumps out of the handler, so no C++ frame is skipped. A
// SIGBUS anywhere else gets the action that was there before the handler.
//
// While a view is read, the window after it is mapped beforehand by a helper
// thread, which also enters its pages in the page tables: that costs about
// half as much as scanning the bytes, and done beside the scan it costs the
// reader no time. The helper exists only while some view does.
#include "platform/file_view_posix.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/fault.h"

namespace platform {

namespace {

// The views the handler knows. The programs have one thread and read a
// handful of files at once; a view beyond these is not made, and the file is
// read instead.
struct Guard {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};  // page-rounded
  std::atomic<bool> lost{false};
};
constexpr int kGuards = 8;
Guard guards[kGuards];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler reads them");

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

// The window after the one being read, prepared by the helper thread. One
// at a time: the programs read one file through windows at a time, and a
// window asked for of any other file or place drops it.
class Pager {
 public:
  // Starts preparing the mapped bytes from offset of fd's file.
  void Prepare(int fd, const struct stat& st, std::uint64_t offset, std::size_t mapped) {
    std::unique_lock<std::mutex> lock(mutex_);
    DropLocked(lock);
    // The helper maps through its own handle: the caller may close its own
    // before the helper gets to it.
    const int handle = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (handle < 0) return;
    if (!helper_.joinable()) {
      // Signals stay with the program's own thread: its handlers, a
      // terminal's resize, a stop at the keyboard.
      sigset_t all, before;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &before);
      try {
        helper_ = std::thread(&Pager::Run, this);
      } catch (const std::system_error&) {
      }
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      if (!helper_.joinable()) {
        close(handle);
        return;  // the views are made by the reader alone, as without a helper
      }
    }
    job_ = Job{true, false, handle, st.st_dev, st.st_ino, offset, mapped, nullptr};
    changed_.notify_all();
  }

  // The prepared mapping of exactly these bytes of this file, or none; a
  // window prepared of anything else is dropped.
  void* Take(const struct stat& st, std::uint64_t offset, std::size_t mapped) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!job_.queued) return nullptr;
    changed_.wait(lock, [this] { return job_.ready; });
    void* at = nullptr;
    if (job_.Is(st, offset) && job_.mapped == mapped) std::swap(at, job_.at);
    DropLocked(lock);
    return at;
  }

  // Drops the window prepared at offset of this file: it is not going to be
  // read.
  void DropAt(dev_t device, ino_t inode, std::uint64_t offset) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job_.queued && job_.device == device && job_.inode == inode && job_.offset == offset)
      DropLocked(lock);
  }

  // Ends the helper; it starts again with the next window prepared.
  void Stop() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      DropLocked(lock);
      stopping_ = true;
      changed_.notify_all();
    }
    if (helper_.joinable()) helper_.join();
    stopping_ = false;
  }

 private:
  struct Job {
    bool queued = false;  // a window is asked for, or prepared
    bool ready = false;   // the helper is done with it
    int handle = -1;      // the helper's, closed once the bytes are mapped
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t offset = 0;
    std::size_t mapped = 0;
    void* at = nullptr;  // the mapping, none when mapping failed

    bool Is(const struct stat& st, std::uint64_t from) const {
      return device == st.st_dev && inode == st.st_ino && offset == from;
    }
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || (job_.queued && !job_.ready); });
      // A job asked for is always finished: Take and DropLocked wait for it.
      if (job_.queued && !job_.ready) {
        const Job job = job_;
        lock.unlock();
        void* at =
            mmap(nullptr, job.mapped, PROT_READ, MAP_PRIVATE, job.handle, static_cast<off_t>(job.offset));
        // Fails without harm where the system lacks it, and for pages a file
        // that shrank no longer has: those fault when read, as always.
        if (at != MAP_FAILED) madvise(at, job.mapped, MADV_POPULATE_READ);
        close(job.handle);
        lock.lock();
        job_.at = at == MAP_FAILED ? nullptr : at;
        job_.ready = true;
        changed_.notify_all();
        continue;
      }
      if (stopping_) return;
    }
  }

  void DropLocked(std::unique_lock<std::mutex>& lock) {
    if (!job_.queued) return;
    changed_.wait(lock, [this] { return job_.ready; });
    if (job_.at != nullptr) munmap(job_.at, job_.mapped);
    job_ = Job{};
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread helper_;
  bool stopping_ = false;
  Job job_;
};

// Never destroyed: a view that goes while the program ends still finds it,
// and at the end there is no helper, or it waits for work and ends with the
// process.
Pager& pager = *new Pager;

class PosixFileView final : public FileView {
 public:
  PosixFileView(const char* data, std::size_t size, std::size_t mapped, Guard& guard, int fd,
                std::string name, const struct stat& st, std::uint64_t offset)
      : FileView(data, size),
        mapped_(mapped),
        guard_(guard),
        fd_(fd),
        name_(std::move(name)),
        fileSize_(st.st_size),
        device_(st.st_dev),
        inode_(st.st_ino),
        offset_(offset) {}

  ~PosixFileView() override {
    guard_.begin.store(0, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    munmap(const_cast<char*>(data()), mapped_);
    guard_.end.store(0, std::memory_order_relaxed);
    // The next window is made before this one goes; if the one prepared
    // still follows this one, reading has stopped here.
    pager.DropAt(device_, inode_, offset_ + size());
    if (--liveViews == 0) {
      sigaction(SIGBUS, &previousAction, nullptr);
      pager.Stop();
    }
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
  dev_t device_;
  ino_t inode_;
  std::uint64_t offset_;
};

}  // namespace

std::unique_ptr<FileView> MapFileView(int fd, const std::string& name, std::uint64_t offset,
                                      std::size_t length) {
  if (length == 0 || offset % File::kViewAlignment != 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  Guard* guard = nullptr;
  for (Guard& candidate : guards) {
    if (candidate.end.load(std::memory_order_relaxed) == 0) {
      guard = &candidate;
      break;
    }
  }
  if (guard == nullptr) return nullptr;
  if (pageSize == 0) pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::size_t mapped = (length + pageSize - 1) & ~(pageSize - 1);
  if (liveViews == 0) {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &previousAction) != 0) return nullptr;
  }
  ++liveViews;
  void* at = pager.Take(st, offset, mapped);
  if (at == nullptr)
    at = mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(offset));
  if (at == MAP_FAILED) {
    if (--liveViews == 0) {
      sigaction(SIGBUS, &previousAction, nullptr);
      pager.Stop();
    }
    return nullptr;
  }
  guard->lost.store(false, std::memory_order_relaxed);
  guard->end.store(reinterpret_cast<std::uintptr_t>(at) + mapped, std::memory_order_relaxed);
  guard->begin.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Reading goes on from where this window ends, in a window of the same
  // size or what is left of the file.
  const std::uint64_t next = offset + length;
  if (length == mapped && next < static_cast<std::uint64_t>(st.st_size)) {
    const std::size_t nextLength = static_cast<std::size_t>(
        std::min<std::uint64_t>(length, static_cast<std::uint64_t>(st.st_size) - next));
    pager.Prepare(fd, st, next, (nextLength + pageSize - 1) & ~(pageSize - 1));
  }
  return std::make_unique<PosixFileView>(static_cast<const char*>(at), length, mapped, *guard, fd, name, st,
                                         offset);
}

}  // namespace platform
