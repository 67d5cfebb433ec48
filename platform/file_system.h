// Files by name, as the channels need them. One POSIX implementation (tests
// have an in-memory disk in tests/support); failures are faults with the code
// of the fault table (ENOENT kFileNotFound, a missing directory kPathNotFound,
// EACCES kPermissionDenied, ENOSPC kDiskFull ...).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The console's name, in any case of letters: reading it reads standard
// input, writing it writes standard output.
inline bool IsConsoleName(std::string_view name) {
  return name.size() == 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
         (name[2] == 'N' || name[2] == 'n');
}

enum class Access {
  kInput,    // an existing file, read sequentially
  kOutput,   // created, or emptied if it exists
  kReplace,  // like kOutput, but a regular file stays as it was until
             // Commit(): the new content goes to a temporary beside it and is
             // renamed over it. Devices and FIFOs, and files in directories
             // where no temporary can be made, are written in place.
  kRecord,   // read and written at offsets; created empty when missing
};

// Sharing: kDenyWrite lets others read but not write while this file is open,
// and fails while another program has the file open for writing.
enum class Sharing { kShared, kDenyWrite };

// What a file opened for reading (kInput, kRecord) may be. The board's own
// files must be regular files: a FIFO holds a run until some program writes
// to it, and a device such as /dev/zero never ends. /dev/null passes, as an
// empty file. Anything else fails with fault 75 and a description that names
// the file, "... is not a regular file".
enum class Accepts { kAnyFile, kRegularFile };

// How long a write to a FIFO or a device may take no byte before it fails
// with fault 24: a FIFO whose reader never reads must not hold a nightly
// run for ever.
constexpr std::chrono::seconds kStallLimit{30};

class File {
 public:
  virtual ~File() = default;
  // Sequential reading; 0 at the end of the file. A file that another
  // program cut short since it was opened is kDeviceIoError at its end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Sequential writing; all bytes or a fault.
  virtual void Write(const char* data, std::size_t size) = 0;
  virtual std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) = 0;
  virtual void WriteAt(const char* data, std::size_t size, std::uint64_t offset) = 0;
  virtual std::uint64_t Size() = 0;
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
  // kNoAccess: the file cannot be opened to be locked (a directory that its
  // user may enter and write but not read, mode 0333).
  enum class State { kTaken, kNoFile, kBusy, kNoAccess };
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
  // The name is used as given (the caller drops trailing blanks). The
  // console's name is standard input for kInput, standard output for kOutput
  // and kReplace.
  virtual std::unique_ptr<File> Open(const std::string& name, Access access,
                                     Sharing sharing = Sharing::kShared,
                                     Accepts accepts = Accepts::kAnyFile) = 0;
  // The fault that Open(name, kReplace) would meet before it writes (a
  // missing directory, a directory in the file's place, a link to nothing,
  // no right to write), without making, emptying or removing anything; no
  // fault when the open would go ahead. A file system that cannot tell
  // lets every name through.
  virtual void CheckReplaceable(const std::string& name) { (void)name; }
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
  // The full path of the current directory, for lines that tell the sysop
  // where a program ran; "." when the system cannot tell it.
  virtual std::string CurrentDirectory() { return "."; }
  // Where the file system guards a board (BoardFileSystem) and the program
  // runs as root: UntrustedDirectory when a user other than root can
  // write the directory. Everywhere else every directory passes.
  virtual void RequireTrustedDirectory(const std::string& directory) { (void)directory; }
};

// The real file system of the process.
FileSystem& PosixFileSystem();
// The same, for the programs that work in a board: run as root, it refuses
// (pithy::UntrustedDirectory) to open a file, or to lock a directory, in a
// directory that a user other than root can write, and to follow a symbolic
// link to a file in one.
FileSystem& BoardFileSystem();

}  // namespace platform
