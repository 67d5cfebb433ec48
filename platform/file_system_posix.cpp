// Files over POSIX descriptors.
//
// Sharing between our own programs uses open-file-description locks on two
// bytes far beyond any real file end: a program with the file open for
// writing holds the "writer" byte, a program that denies writing holds the
// "deny" byte. Each opener takes its own byte first and then looks for the
// other's, so of two openers racing, at least one sees the other. Programs
// that do not take part (an editor) are never blocked, as plain readers were
// never blocked before.
//
// The exclusive lock of LockExclusive and the locks on temporaries are flock
// locks, which Linux keeps apart from the byte locks above.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#include "platform/descriptor.h"
#include "platform/fault.h"
#include "platform/fault_injector.h"
#include "platform/file_system.h"

namespace platform {

namespace {

// Half way to the largest offset the build's off_t holds: 2^62 with a 64-bit
// off_t, as ever, and a byte a 32-bit one can name too.
constexpr off_t kWriterByte = std::numeric_limits<off_t>::max() / 2 + 1;
constexpr off_t kDenyByte = kWriterByte + 1;

// A temporary is named for the program and its destination, with mkstemp's
// six characters at the end: ".pithyday-NEWS.BBS.Xa3k9Q".
constexpr char kTemporaryPrefix[] = ".pithyday-";
constexpr std::size_t kUniqueLength = 6;

constexpr std::chrono::milliseconds kLockPoll{50};

[[noreturn]] void Fail(int err, const std::string& name) { throw Fault(FaultCodeOfErrno(err), name, err); }

// An offset of the file as the system calls take it: one past what the
// build's off_t holds cannot be reached.
off_t SystemOffset(std::uint64_t offset, const std::string& name) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) Fail(EOVERFLOW, name);
  return static_cast<off_t>(offset);
}

// A directory being listed, closed however the listing ends.
using DirectoryStream = std::unique_ptr<DIR, int (*)(DIR*)>;
DirectoryStream OpenDirectory(const std::string& dir) {
  return DirectoryStream(opendir(dir.c_str()), closedir);
}

// The system calls that tests may make fail through an injector.
class Calls {
 public:
  explicit Calls(FaultInjector* injector) : injector_(injector) {}

  // None, with errno set, when the file cannot be opened.
  Descriptor Open(const std::string& name, int flags, mode_t mode = 0) const {
    if (Injected(FileCall::kOpen, name)) return Descriptor();
    int fd;
    do {
      fd = ::open(name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return Descriptor(fd);
  }
  // The pattern's X's become the name of the file made.
  Descriptor MakeTemporary(std::string& pattern) const {
    if (Injected(FileCall::kOpen, pattern)) return Descriptor();
    return Descriptor(::mkostemp(pattern.data(), O_CLOEXEC));
  }
  ssize_t Write(int fd, const char* data, std::size_t size, const std::string& name) const {
    if (Injected(FileCall::kWrite, name)) return -1;
    return ::write(fd, data, size);
  }
  ssize_t WriteAt(int fd, const char* data, std::size_t size, off_t offset, const std::string& name) const {
    if (Injected(FileCall::kWrite, name)) return -1;
    return ::pwrite(fd, data, size, offset);
  }
  int Fsync(int fd, const std::string& name) const {
    if (Injected(FileCall::kFsync, name)) return -1;
    return ::fsync(fd);
  }
  int Rename(const std::string& from, const std::string& to) const {
    if (Injected(FileCall::kRename, to)) return -1;
    return ::rename(from.c_str(), to.c_str());
  }
  int Fchown(int fd, uid_t owner, gid_t group, const std::string& name) const {
    if (Injected(FileCall::kFchown, name)) return -1;
    return ::fchown(fd, owner, group);
  }

 private:
  bool Injected(FileCall call, const std::string& name) const {
    if (injector_ == nullptr) return false;
    const int err = injector_->Before(call, name);
    if (err == 0) return false;
    errno = err;
    return true;
  }

  FaultInjector* injector_;
};

// True when some other open file description holds a lock on the byte.
bool LockedByOthers(int fd, off_t byte) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = byte;
  probe.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool TakeShared(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A missing file whose directory is missing too is "path not found".
int OpenErrno(int err, const std::string& name) {
  if (err != ENOENT) return err;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return err;
  struct stat dir {};
  if (stat(name.substr(0, slash).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return ENOTDIR;
  return err;
}

// A failed open: the fault code tells a missing directory from a missing
// file; the system's own error stays with the fault for its text.
[[noreturn]] void FailOpen(int err, const std::string& name) {
  throw Fault(FaultCodeOfErrno(OpenErrno(err, name)), name, err);
}

// True when the name still leads to the open file, and not to another one
// made under it since.
bool NamesFile(const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return lstat(name.c_str(), &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

// "30 seconds"; a limit of a test, shorter, in milliseconds.
std::string DurationText(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " seconds";
  return std::to_string(duration.count()) + " milliseconds";
}

// Failures of fchown that only say this user may not give the file away.
bool NotAllowed(int err) { return err == EPERM || err == EINVAL; }

// The name of a temporary this run made, which goes with the object unless
// it was given up (renamed into place, or taken by another run).
class TemporaryName {
 public:
  TemporaryName() = default;
  explicit TemporaryName(std::string path) noexcept : path_(std::move(path)) {}
  ~TemporaryName() { Remove(); }
  TemporaryName(TemporaryName&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryName& operator=(TemporaryName&& other) noexcept {
    if (this != &other) {
      Remove();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  void Remove() noexcept {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    path_.clear();
  }
  void GiveUp() noexcept { path_.clear(); }

 private:
  std::string path_;
};

class PosixFile : public File {
 public:
  PosixFile(const Calls& calls, Descriptor fd, std::string name)
      : calls_(calls), fd_(std::move(fd)), name_(std::move(name)) {}
  ~PosixFile() override { Abandon(); }

  // The file is the console: the process's standard output or input, which
  // stays open when the file ends. Taken once the file is made, so that
  // nothing can fail while the descriptor is held as if it were the file's
  // own.
  void UseConsole(int fd) noexcept {
    fd_.reset(fd);
    console_ = true;
  }

  // The descriptor is a temporary that takes the file's place on Commit,
  // with the old file's permission bits and, when it had one, its owner.
  void ReplaceOnCommit(TemporaryName temporary, mode_t mode, const struct stat* old) noexcept {
    temporary_ = std::move(temporary);
    mode_ = mode;
    keepOwner_ = old != nullptr;
    if (old != nullptr) {
      owner_ = old->st_uid;
      group_ = old->st_gid;
    }
  }
  // The descriptor is a regular file written in place: Commit puts its bytes
  // on the disk before it reports success.
  void SyncOnCommit() { sync_ = true; }

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer, size);
      if (got > 0 || (got == 0 && size == 0)) return static_cast<std::size_t>(got);
      if (got == 0) {
        CheckNotCutShort();
        return 0;
      }
      if (errno != EINTR) Fail(errno, name_);
    }
  }

  void Write(const char* data, std::size_t size) override {
    auto deadline = std::chrono::steady_clock::now() + stallLimit_;
    while (size > 0) {
      const ssize_t put = calls_.Write(fd_.get(), data, size, name_);
      if (put < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN && stalls_) {
          WaitUntilWritable(deadline);
          continue;
        }
        Fail(errno, name_);
      }
      data += put;
      size -= static_cast<std::size_t>(put);
      deadline = std::chrono::steady_clock::now() + stallLimit_;
    }
  }

  // The descriptor does not block: a write that cannot go on waits for the
  // reader up to the limit, counted from the last byte taken.
  void GiveUpAfter(std::chrono::milliseconds limit, std::string shown) {
    stalls_ = true;
    stallLimit_ = limit;
    shown_ = std::move(shown);
  }

  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd_.get(), buffer + done, size - done, SystemOffset(offset + done, name_));
      if (got < 0) {
        if (errno == EINTR) continue;
        Fail(errno, name_);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void WriteAt(const char* data, std::size_t size, std::uint64_t offset) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put =
          calls_.WriteAt(fd_.get(), data + done, size - done, SystemOffset(offset + done, name_), name_);
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(errno, name_);
      }
      done += static_cast<std::size_t>(put);
    }
  }

  std::uint64_t Size() override {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0) Fail(errno, name_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  int Handle() const override { return fd_.get(); }

  void Commit() override {
    if (!fd_) return;
    int err = 0;
    if (!temporary_.empty()) {
      // Owner, group, permission bits and every byte are in place before the
      // temporary takes the old file's place, so the name always holds a
      // whole file, and one the board can still read.
      err = KeepOwner();
      if (err == 0 && fchmod(fd_.get(), mode_) != 0) err = errno;
      if (err == 0 && calls_.Fsync(fd_.get(), name_) != 0) err = errno;
      if (err == 0 && calls_.Rename(temporary_.path(), name_) != 0) err = errno;
      if (err == 0) temporary_.GiveUp();
    } else if (sync_ && calls_.Fsync(fd_.get(), name_) != 0) {
      err = errno;
    }
    if (err != 0) {
      Abandon();
      Fail(err, name_);
    }
    CloseDescriptor();
  }

  void Abandon() override {
    if (!fd_) return;
    temporary_.Remove();
    CloseDescriptor();
  }

  bool SameFileAs(const std::string& name) const override {
    struct stat mine {};
    if (!fd_ || IsConsoleName(name)) return false;
    if (identified_) {
      mine.st_dev = device_;
      mine.st_ino = inode_;
    } else if (fstat(fd_.get(), &mine) != 0) {
      return false;
    }
    struct stat other {};
    if (stat(name.c_str(), &other) != 0) return false;
    return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
  }
  // The file behind the descriptor, as the stat made when it was opened
  // found it: a descriptor stays with its file whatever becomes of its name.
  void Identify(const struct stat& st) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
    identified_ = true;
    sizeAtOpen_ = st.st_size;
  }

 private:
  void WaitUntilWritable(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        throw pithy::Fault::Described(pithy::kDeviceTimeout, "Destination " + shown_ + " took no data for " +
                                                                 DurationText(stallLimit_) +
                                                                 ": nothing is reading it");
      }
      pollfd wanted{fd_.get(), POLLOUT, 0};
      const int ready = ::poll(&wanted, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
      if (ready > 0) return;
      if (ready < 0 && errno != EINTR) Fail(errno, name_);
    }
  }

  // 0, or the error that kept the old owner from being given back. A user
  // who may not give a file away keeps at least its group where it belongs
  // to that group, and otherwise goes on without.
  int KeepOwner() {
    if (!keepOwner_) return 0;
    if (calls_.Fchown(fd_.get(), owner_, group_, name_) == 0) return 0;
    if (!NotAllowed(errno)) return errno;
    if (calls_.Fchown(fd_.get(), static_cast<uid_t>(-1), group_, name_) == 0) return 0;
    return NotAllowed(errno) ? 0 : errno;
  }

  // At the end of the file: a file that is now shorter than when it was
  // opened was cut short under the reading (another program truncated it),
  // and the bytes read may not have been the file's. The size of a device or
  // of a file of the system (0, or a page) never shrinks, whatever it gives.
  void CheckNotCutShort() {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0) Fail(errno, name_);
    if (st.st_size < sizeAtOpen_) throw Fault(kDeviceIoError, name_);
  }

  void CloseDescriptor() {
    if (console_) fd_.release();
    fd_.reset();
  }

  Calls calls_;
  Descriptor fd_;
  std::string name_;
  bool console_ = false;
  TemporaryName temporary_;
  mode_t mode_ = 0644;
  bool keepOwner_ = false;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool sync_ = false;
  bool identified_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  off_t sizeAtOpen_ = 0;
  bool stalls_ = false;
  std::chrono::milliseconds stallLimit_{kStallLimit};
  std::string shown_;  // the name the destination was given by
};

class PosixLock final : public FileLock {
 public:
  explicit PosixLock(Descriptor fd) : fd_(std::move(fd)) {}

 private:
  Descriptor fd_;
};

// Standard output for writing, standard input for reading.
std::unique_ptr<File> OpenConsole(const Calls& calls, bool input) {
  const int fd = input ? STDIN_FILENO : STDOUT_FILENO;
  const int flags = fcntl(fd, F_GETFL);
  // A standard output that cannot be written fails every write as a closed
  // one does; the same goes for a standard input that cannot be read.
  if (flags < 0 || (flags & O_ACCMODE) == (input ? O_WRONLY : O_RDONLY)) {
    throw Fault(kDeviceUnavailable, "CON", flags < 0 ? errno : EBADF);
  }
  auto file = std::make_unique<PosixFile>(calls, Descriptor(), "CON");
  file->UseConsole(fd);
  return file;
}

// The part of a temporary's name that stands for the destination: its whole
// name where that fits a directory entry beside the prefix and the unique
// characters.
std::string TemporaryStem(const std::string& base) {
  const std::size_t room = NAME_MAX - (sizeof kTemporaryPrefix - 1) - 1 - kUniqueLength;
  return kTemporaryPrefix + base.substr(0, room) + ".";
}

bool IsUniqueCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTemporaryOf(const std::string& entry, const std::string& stem) {
  return entry.size() == stem.size() + kUniqueLength && entry.compare(0, stem.size(), stem) == 0 &&
         std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(stem.size()), entry.end(),
                     IsUniqueCharacter);
}

// The temporaries that runs killed while writing left behind, found by one
// listing of each directory that destinations are replaced in. Listing the
// directory again for every destination would cost more than the copies
// once a board keeps a thousand screens in one directory. A temporary the
// listing cannot have seen was made after it: by this run, or by a run in
// another board that holds it locked while it writes. Should that run be
// killed, the next run finds its temporary, as it would if this run had
// already passed that destination. The programs that replace files run for
// moments, so a directory is listed once in the life of the file system.
class StaleTemporaries {
 public:
  // Removes those of the destination whose temporaries' names begin with
  // the stem. A running publisher holds its temporary locked, so one that
  // can be locked is no one's any more.
  void Remove(const Calls& calls, const std::string& dir, const std::string& stem) {
    std::vector<std::string>& found = Listing(dir);
    std::erase_if(found, [&](const std::string& name) {
      if (!IsTemporaryOf(name, stem)) return false;
      const std::string path = dir + name;
      const Descriptor fd = calls.Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (!fd) return errno == ENOENT;
      struct stat st {};
      return fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
             NamesFile(path, fd.get()) && ::unlink(path.c_str()) == 0;
    });
  }

 private:
  // The names in the directory that may be temporaries of some destination.
  std::vector<std::string>& Listing(const std::string& dir) {
    const auto known = listings_.find(dir);
    if (known != listings_.end()) return known->second;
    std::vector<std::string>& found = listings_[dir];
    const DirectoryStream listing = OpenDirectory(dir.empty() ? "." : dir);
    if (listing == nullptr) return found;
    constexpr std::size_t kPrefixLength = sizeof kTemporaryPrefix - 1;
    while (const dirent* entry = readdir(listing.get())) {
      if (std::strncmp(entry->d_name, kTemporaryPrefix, kPrefixLength) == 0)
        found.emplace_back(entry->d_name);
    }
    return found;
  }

  std::map<std::string, std::vector<std::string>> listings_;  // by directory, as named
};

// Makes a temporary beside the destination and locks it for as long as this
// run writes it; the name goes to temporary. None, with errno set, when none
// can be made.
Descriptor MakeTemporary(const Calls& calls, const std::string& dir, const std::string& stem,
                         TemporaryName& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = dir + stem + std::string(kUniqueLength, 'X');
    Descriptor fd = calls.MakeTemporary(pattern);
    if (!fd) return fd;
    TemporaryName made(std::move(pattern));
    // Another run may have found it unlocked, in the moment before the lock,
    // and removed it as stale: then another name is made, and this one is
    // left to that run. Removing is the only thing other runs do to a
    // temporary, so one that still has a link still has its own name.
    struct stat st {};
    if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && fstat(fd.get(), &st) == 0 && st.st_nlink > 0) {
      temporary = std::move(made);
      return fd;
    }
    made.GiveUp();
  }
  errno = EAGAIN;
  return Descriptor();
}

// A destination in a directory where no temporary can be made is written as
// it is: created, or emptied.
std::unique_ptr<File> OpenInPlace(const Calls& calls, const std::string& name) {
  Descriptor fd = calls.Open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (!fd) FailOpen(errno, name);
  // As in a replacement, the set-user and set-group bits go. Only root
  // needs this: the system takes them off when another user writes.
  struct stat st {};
  if (fstat(fd.get(), &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID)) != 0) {
    fchmod(fd.get(), st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
  }
  auto file = std::make_unique<PosixFile>(calls, std::move(fd), name);
  file->SyncOnCommit();
  return file;
}

// A device, FIFO or socket is written as a plain copy would write it:
// renaming a file over it would put a regular file in its place (in place of
// /dev/null, say).
std::unique_ptr<File> OpenNotRegular(const Calls& calls, const std::string& given, const std::string& name,
                                     mode_t type, std::chrono::milliseconds stallLimit) {
  if (S_ISSOCK(type)) {
    throw Fault::Described(kDeviceUnavailable,
                           "Destination " + given + " is a socket, which cannot be written");
  }
  // Opening a FIFO for writing waits for a reader; a nightly job must not
  // wait for one forever.
  const bool fifo = S_ISFIFO(type);
  Descriptor fd = calls.Open(name, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (!fd) {
    if (fifo && errno == ENXIO) {
      throw Fault::Described(kDeviceUnavailable,
                             "Destination " + given + " is a FIFO that no program is reading");
    }
    Fail(errno, name);
  }
  // Nor for a reader that stops reading: the writes do not block, and
  // give up when nothing is taken for a while.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  auto file = std::make_unique<PosixFile>(calls, std::move(fd), name);
  file->GiveUpAfter(stallLimit, given);
  return file;
}

bool IsDevNull(const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3); }

// What is read as one of the board's files and is neither a regular file nor
// /dev/null.
[[noreturn]] void RefuseNotRegular(const std::string& name, mode_t type) {
  const char* kind = S_ISFIFO(type)   ? " (a FIFO)"
                     : S_ISCHR(type)  ? " (a character device)"
                     : S_ISBLK(type)  ? " (a block device)"
                     : S_ISSOCK(type) ? " (a socket)"
                                      : "";
  throw pithy::Fault::Described(pithy::kPathFileAccessError, name + " is not a regular file" + kind);
}

// A symbolic link that leads nowhere is refused: writing through it would
// make a file wherever the link points, and replacing it would lose the link.
[[noreturn]] void RefuseDanglingLink(const std::string& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(link.c_str(), target.data(), target.size());
  target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  throw Fault::Described(
      kFileNotFound, "Destination " + link + " is a symbolic link to " + target + ", which does not exist");
}

// The file a replacement of the given name replaces, and what is there now.
struct ReplacedFile {
  std::string name;
  bool exists = false;
  struct stat old {};
  // Where its temporary is made: "" for the current directory, or a path
  // that ends with "/".
  std::string Directory() const {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
  }
};

ReplacedFile FindReplaced(const std::string& given) {
  // A destination that is a symbolic link has its target replaced, so that
  // the link stays what the sysop made it.
  ReplacedFile file;
  file.name = given;
  file.exists = lstat(given.c_str(), &file.old) == 0;
  if (file.exists && S_ISLNK(file.old.st_mode)) {
    char* target = realpath(given.c_str(), nullptr);
    if (target == nullptr) {
      if (errno == ENOENT) RefuseDanglingLink(given);
      Fail(errno, given);
    }
    file.name = target;
    std::free(target);
    file.exists = stat(file.name.c_str(), &file.old) == 0;
  }
  if (!file.exists && errno != ENOENT) FailOpen(errno, file.name);
  if (file.exists && S_ISDIR(file.old.st_mode)) Fail(EISDIR, file.name);
  return file;
}

// What OpenReplacement would refuse before it writes, asked without opening
// anything: a FIFO is not opened to see whether a program reads it, since
// that would end the reader's input.
void CheckReplacement(const std::string& given) {
  const ReplacedFile file = FindReplaced(given);
  if (file.exists && S_ISSOCK(file.old.st_mode)) {
    throw pithy::Fault::Described(pithy::kDeviceUnavailable,
                                  "Destination " + given + " is a socket, which cannot be written");
  }
  if (file.exists && !S_ISREG(file.old.st_mode)) return;
  const std::string dir = file.Directory();
  if (faccessat(AT_FDCWD, dir.empty() ? "." : dir.c_str(), W_OK, AT_EACCESS) == 0) return;
  const int err = errno;
  // Where no temporary can be made, the file is written in place.
  const bool inPlace = err == EACCES || err == EPERM || err == EROFS;
  if (inPlace && file.exists && faccessat(AT_FDCWD, file.name.c_str(), W_OK, AT_EACCESS) == 0) return;
  FailOpen(inPlace && file.exists ? errno : err, file.name);
}

std::unique_ptr<File> OpenReplacement(const Calls& calls, StaleTemporaries& stale, const std::string& given,
                                      std::chrono::milliseconds stallLimit) {
  const ReplacedFile replaced = FindReplaced(given);
  const std::string& name = replaced.name;
  const bool exists = replaced.exists;
  const struct stat& old = replaced.old;
  if (exists && !S_ISREG(old.st_mode)) return OpenNotRegular(calls, given, name, old.st_mode, stallLimit);
  // Keep the permission bits of the file being replaced; a new file gets the
  // usual bits under the process's umask.
  mode_t mode = 0666;
  if (exists) {
    // Never a set-user or set-group bit: a screen's bytes in place of a
    // program must not run with its owner's rights.
    mode = old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  const std::string dir = replaced.Directory();
  const std::string stem = TemporaryStem(name.substr(dir.size()));
  stale.Remove(calls, dir, stem);
  // Both go, descriptor and temporary, should anything fail before the file
  // holds them.
  TemporaryName temporary;
  Descriptor fd = MakeTemporary(calls, dir, stem, temporary);
  if (!fd) {
    const int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) return OpenInPlace(calls, name);
    FailOpen(err, name);
  }
  auto file = std::make_unique<PosixFile>(calls, std::move(fd), name);
  file->ReplaceOnCommit(std::move(temporary), mode, exists ? &old : nullptr);
  return file;
}

// The directory that holds the name.
std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string OwnerName(uid_t owner) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(owner);
}

// Fails when a user other than root can write the directory. One that cannot
// be looked at passes: what is opened in it next fails on its own.
void RequireTrusted(const std::string& directory) {
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) return;
  if (st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return;
  char* full = realpath(directory.c_str(), nullptr);
  const std::string shown = full != nullptr ? full : directory;
  std::free(full);
  throw pithy::UntrustedDirectory(shown, OwnerName(st.st_uid), st.st_mode & 07777);
}

// The directory of the name, and where the name is a symbolic link, the
// directory of each file that the links lead to, link by link.
void RequireTrustedPlace(const std::string& name) {
  std::string at = name;
  for (int links = 0; links <= 40; ++links) {
    RequireTrusted(DirectoryOf(at));
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(at.c_str(), target.data(), target.size());
    if (length <= 0) return;
    target.resize(static_cast<std::size_t>(length));
    at = target.front() == '/' ? target : DirectoryOf(at) + "/" + target;
  }
}

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(FaultInjector* injector, std::chrono::milliseconds stallLimit = kStallLimit,
                           bool guardsBoard = false)
      : calls_(injector), stallLimit_(stallLimit), guardsBoard_(guardsBoard) {}

  std::unique_ptr<File> Open(const std::string& name, Access access, Sharing sharing,
                             Accepts accepts) override {
    if (IsConsoleName(name) && access != Access::kRecord)
      return OpenConsole(calls_, access == Access::kInput);
    if (Guarding()) RequireTrustedPlace(name);
    if (access == Access::kReplace) return OpenReplacement(calls_, stale_, name, stallLimit_);
    // Opening a FIFO to read it waits for a writer: one that is to be
    // refused must not hold the program first.
    const bool regularOnly = accepts == Accepts::kRegularFile && access != Access::kOutput;
    int flags = O_CLOEXEC | (regularOnly ? O_NONBLOCK | O_NOCTTY : 0);
    switch (access) {
      case Access::kInput:
        flags |= O_RDONLY;
        break;
      case Access::kOutput:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
      case Access::kRecord:
        flags |= O_RDWR | O_CREAT;
        break;
      case Access::kReplace:
        break;
    }
    Descriptor fd = calls_.Open(name, flags, 0666);
    if (!fd) FailOpen(errno, name);
    const int handle = fd.get();
    struct stat st {};
    const bool known = fstat(handle, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) Fail(EISDIR, name);
    if (regularOnly && (!known || !(S_ISREG(st.st_mode) || IsDevNull(st))))
      RefuseNotRegular(name, st.st_mode);
    auto file = std::make_unique<PosixFile>(calls_, std::move(fd), name);
    if (known) file->Identify(st);
    const bool writes = access == Access::kRecord;
    const bool denies = sharing == Sharing::kDenyWrite;
    if ((writes && !TakeShared(handle, kWriterByte)) || (denies && !TakeShared(handle, kDenyByte)) ||
        (writes && LockedByOthers(handle, kDenyByte)) || (denies && LockedByOthers(handle, kWriterByte))) {
      throw Fault(kPermissionDenied, name);
    }
    return file;
  }

  void CheckReplaceable(const std::string& name) override {
    if (!IsConsoleName(name)) CheckReplacement(name);
  }

  FileKind KindOf(const std::string& name, bool followLinks) override {
    struct stat st {};
    if ((followLinks ? stat(name.c_str(), &st) : lstat(name.c_str(), &st)) != 0) return FileKind::kMissing;
    if (S_ISREG(st.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
    if (S_ISLNK(st.st_mode)) return FileKind::kLink;
    return FileKind::kOther;
  }

  std::vector<std::string> ListDirectory(const std::string& name) override {
    const DirectoryStream listing = OpenDirectory(name);
    if (listing == nullptr) FailOpen(errno, name);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(listing.get())) {
      const std::string entryName = entry->d_name;
      if (entryName != "." && entryName != "..") names.push_back(entryName);
      errno = 0;
    }
    if (errno != 0) Fail(errno, name);
    return names;
  }

  ExclusiveLock LockExclusive(const std::string& name, std::chrono::milliseconds wait) override {
    if (Guarding()) RequireTrusted(KindOf(name, true) == FileKind::kDirectory ? name : DirectoryOf(name));
    Descriptor fd = calls_.Open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!fd) {
      if (errno == ENOENT) return {ExclusiveLock::State::kNoFile, nullptr};
      if (errno == EACCES) return {ExclusiveLock::State::kNoAccess, nullptr};
      FailOpen(errno, name);
    }
    const int handle = fd.get();
    auto lock = std::make_unique<PosixLock>(std::move(fd));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (flock(handle, LOCK_EX | LOCK_NB) == 0) return {ExclusiveLock::State::kTaken, std::move(lock)};
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) Fail(errno, name);
      if (std::chrono::steady_clock::now() >= deadline) return {ExclusiveLock::State::kBusy, nullptr};
      std::this_thread::sleep_for(kLockPoll);
    }
  }

  std::string CurrentDirectory() override {
    char* path = getcwd(nullptr, 0);
    if (path == nullptr) return ".";
    std::string full = path;
    std::free(path);
    return full;
  }

  void RequireTrustedDirectory(const std::string& directory) override {
    if (Guarding()) RequireTrusted(directory);
  }

 private:
  bool Guarding() const { return guardsBoard_ && geteuid() == 0; }

  Calls calls_;
  StaleTemporaries stale_;
  std::chrono::milliseconds stallLimit_;
  bool guardsBoard_;
};

}  // namespace

std::vector<std::string> FileSystem::ListDirectory(const std::string& name) {
  throw Fault(kPathFileAccessError, name);
}

FileSystem& PosixFileSystem() {
  static class PosixFileSystem fs(nullptr);
  return fs;
}

FileSystem& BoardFileSystem() {
  static class PosixFileSystem fs(nullptr, kStallLimit, true);
  return fs;
}

std::unique_ptr<FileSystem> PosixFileSystemWith(FaultInjector& injector) {
  return std::make_unique<class PosixFileSystem>(&injector);
}

std::unique_ptr<FileSystem> PosixFileSystemWithStallLimit(std::chrono::milliseconds limit) {
  return std::make_unique<class PosixFileSystem>(nullptr, limit);
}

}  // namespace platform
