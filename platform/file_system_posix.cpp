// Files over POSIX descriptors.
//
// Sharing between our own programs uses open-file-description locks on two
// bytes far beyond any real file end: a program with the file open for
// writing holds the "writer" byte, a program that denies writing holds the
// "deny" byte. Each opener takes its own byte first and then looks for the
// other's, so of two openers racing, at least one sees the other. Programs
// that do not take part (an editor) are never blocked, as plain readers were
// never blocked before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fault.h"
#include "platform/file_system.h"

namespace platform {

namespace {

constexpr off_t kWriterByte = off_t{1} << 62;
constexpr off_t kDenyByte = kWriterByte + 1;

[[noreturn]] void Fail(int err, const std::string& name) {
  throw pithy::Fault(pithy::FaultCodeOfErrno(err), name, err);
}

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
  throw pithy::Fault(pithy::FaultCodeOfErrno(OpenErrno(err, name)), name, err);
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name, bool console) : fd_(fd), name_(std::move(name)), console_(console) {}
  ~PosixFile() override { Abandon(); }

  // Replacement: the descriptor is a temporary that becomes the file on Commit.
  void MakeReplacement(std::string temporary, mode_t mode) {
    temporary_ = std::move(temporary);
    mode_ = mode;
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) Fail(errno, name_);
    }
  }

  void Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t put = ::write(fd_, data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(errno, name_);
      }
      data += put;
      size -= static_cast<std::size_t>(put);
    }
  }

  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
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
      const ssize_t put = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(errno, name_);
      }
      done += static_cast<std::size_t>(put);
    }
  }

  std::uint64_t Size() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) Fail(errno, name_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  int Handle() const override { return fd_; }

  void Commit() override {
    if (fd_ < 0) return;
    if (!temporary_.empty()) {
      // Flushed and given the old file's permission bits before it takes the
      // old file's place, so the name always holds a whole file.
      if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) {
        const int err = errno;
        Abandon();
        Fail(err, name_);
      }
      if (::rename(temporary_.c_str(), name_.c_str()) != 0) {
        const int err = errno;
        Abandon();
        Fail(err, name_);
      }
      temporary_.clear();
    }
    CloseDescriptor();
  }

  void Abandon() override {
    if (fd_ < 0) return;
    if (!temporary_.empty()) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
    }
    CloseDescriptor();
  }

  bool SameFileAs(const std::string& name) const override {
    struct stat mine {};
    struct stat other {};
    if (fd_ < 0 || fstat(fd_, &mine) != 0 || stat(name.c_str(), &other) != 0) return false;
    return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
  }

 private:
  void CloseDescriptor() {
    if (!console_) ::close(fd_);
    fd_ = -1;
  }

  int fd_;
  std::string name_;
  bool console_;
  std::string temporary_;
  mode_t mode_ = 0644;
};

std::unique_ptr<File> OpenConsole() {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  // A read-only standard output fails every write as a closed one does.
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    throw pithy::Fault(pithy::kDeviceUnavailable, "CON", flags < 0 ? errno : EBADF);
  }
  return std::make_unique<PosixFile>(STDOUT_FILENO, "CON", true);
}

std::unique_ptr<File> OpenReplacement(const std::string& given) {
  // A destination that is a symbolic link has its target replaced, so that
  // the link stays what the sysop made it.
  std::string name = given;
  struct stat link {};
  if (lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = realpath(given.c_str(), nullptr)) {
      name = target;
      std::free(target);
    }
  }
  // Keep the permission bits of the file being replaced; a new file gets the
  // usual bits under the process's umask.
  mode_t mode = 0666;
  struct stat old {};
  if (stat(name.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) Fail(EISDIR, name);
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  const std::size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string temporary = dir + "." + base + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) FailOpen(errno, name);
  auto file = std::make_unique<PosixFile>(fd, name, false);
  file->MakeReplacement(temporary, mode);
  return file;
}

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& name, Access access, Sharing sharing) override {
    if (access == Access::kOutput && (name == "CON" || name == "con")) return OpenConsole();
    if (access == Access::kReplace) return OpenReplacement(name);
    int flags = O_CLOEXEC;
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
    int fd;
    do {
      fd = ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) FailOpen(errno, name);
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      Fail(EISDIR, name);
    }
    auto file = std::make_unique<PosixFile>(fd, name, false);
    const bool writes = access == Access::kRecord;
    const bool denies = sharing == Sharing::kDenyWrite;
    if ((writes && !TakeShared(fd, kWriterByte)) || (denies && !TakeShared(fd, kDenyByte)) ||
        (writes && LockedByOthers(fd, kDenyByte)) || (denies && LockedByOthers(fd, kWriterByte))) {
      throw pithy::Fault(pithy::kPermissionDenied, name);
    }
    return file;
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static class PosixFileSystem fs;
  return fs;
}

}  // namespace platform
