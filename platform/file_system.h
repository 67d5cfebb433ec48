// Files by name, as the channels need them. One POSIX implementation (tests
// have an in-memory disk in tests/support); failures are faults with the code of the fault
// table (ENOENT 53, a missing directory 76, EACCES 70, ENOSPC 61 ...).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class Access {
  kInput,    // an existing file, read sequentially
  kOutput,   // created, or emptied if it exists
  kReplace,  // like kOutput, but a regular file stays as it was until
             // Commit(): the new content goes to a temporary beside it and is
             // renamed over it. Devices and FIFOs, and files in directories
             // where no temporary can be made, are written in place.
  kRecord,   // read and written at offsets; created empty when missing
};

// A read-only window of a file's bytes in memory, read in place instead of
// copied. Another program may shrink the file while the window is there: the
// bytes it lost then read as zero bytes instead of stopping the program with
// a signal, and Check reports it.
class FileView {
 public:
  virtual ~FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Fault 57 (device I/O error) when the file has shrunk since the view was
  // made: what was read through it may not have been the file's.
  virtual void Check() = 0;
  // The reader is done with the bytes: the memory they hold goes before the
  // next window takes as much, and they are not to be read again; Check
  // still answers for them.
  virtual void Drop() {}

 protected:
  FileView(const char* data, std::size_t size) : data_(data), size_(size) {}

 private:
  const char* data_;
  std::size_t size_;
};

// Sharing: kDenyWrite lets others read but not write while this file is open,
// and fails while another program has the file open for writing.
enum class Sharing { kShared, kDenyWrite };

class File {
 public:
  virtual ~File() = default;
  // Sequential reading; 0 at the end of the file.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Sequential writing; all bytes or a fault.
  virtual void Write(const char* data, std::size_t size) = 0;
  virtual std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) = 0;
  virtual void WriteAt(const char* data, std::size_t size, std::uint64_t offset) = 0;
  virtual std::uint64_t Size() = 0;
  // A window of length bytes from offset, a multiple of kViewAlignment; none
  // when the file cannot be viewed (a pipe, a device, a file system that
  // refuses), and then the caller reads it. Size and View may be called from
  // a second thread while the first reads the file (a large file is scanned
  // from two places at once); the rest belongs to one thread.
  static constexpr std::uint64_t kViewAlignment = 1 << 16;
  virtual std::unique_ptr<FileView> View(std::uint64_t /*offset*/, std::size_t /*length*/) { return nullptr; }
  // The operating system's handle behind the file.
  virtual int Handle() const = 0;
  // Ends the file in order: a replacement is flushed and renamed into place.
  virtual void Commit() {}
  // Ends the file after a failure: a replacement is thrown away and the old
  // file stays as it was.
  virtual void Abandon() {}
  // Identity of the file on its device, for telling whether two names meet.
  virtual bool SameFileAs(const std::string& name) const = 0;
};

// A lock that is held until the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// What asking for a file's exclusive lock gave.
struct ExclusiveLock {
  enum class State { kTaken, kNoFile, kBusy };
  State state = State::kTaken;
  std::unique_ptr<FileLock> lock;
};

// What a name leads to.
enum class FileKind { kMissing, kRegular, kDirectory, kLink, kOther };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // What the name is: with followLinks, what a symbolic link leads to (a
  // dangling one is missing); without, kLink for the link itself. A file
  // system that cannot tell takes every name for a regular file, and Open
  // decides.
  virtual FileKind KindOf(const std::string& name, bool followLinks = true) {
    (void)name;
    (void)followLinks;
    return FileKind::kRegular;
  }
  // The names in a directory, "." and ".." left out, in no particular order.
  // A fault when it cannot be read.
  virtual std::vector<std::string> ListDirectory(const std::string& name);
  // The name is used as given (the caller drops trailing blanks). "CON" with
  // kOutput is the console: standard output.
  virtual std::unique_ptr<File> Open(const std::string& name, Access access,
                                     Sharing sharing = Sharing::kShared) = 0;
  // Takes the exclusive lock of an existing file or directory, held by one
  // process at a time. It is apart from the sharing of Open: it keeps no
  // reader or writer of the file out. While another process holds it, asks again about every
  // 50 ms until the wait has passed. A file system without such locks lets
  // every caller through.
  virtual ExclusiveLock LockExclusive(const std::string& name, std::chrono::milliseconds wait) {
    (void)name;
    (void)wait;
    return {};
  }
};

// The real file system of the process.
FileSystem& PosixFileSystem();

}  // namespace platform
