// Faults: a failed operation is an exception carrying a fault code, a number
// of the run-time error table from the programs' DOS days (53 file not found,
// 70 permission denied, ...). The numbers stay because users see them:
// the publisher's fatal error report prints "Internal error number:" (twice
// the code less one), and a fault that ends pithyset is described by its code.
// One table serves all three programs; a system error maps onto it
// (FaultCodeOfErrno) and rides along for the diagnostic line.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Codes of the fault table; names for the ones the code raises itself.
enum FaultCode : int {
  kIllegalCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kOutOfTextSpace = 14,
  kDeviceTimeout = 24,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kChannelAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A fault carries its code and, optionally, a detail (the file name that
// failed, say) for the one-line description, and the system's error number
// (errno) when the system gave one.
class Fault : public std::runtime_error {
 public:
  explicit Fault(int code, std::string detail = {}, int systemError = 0);
  // A fault with a description of its own, for conditions the fault table
  // has no words for (a destination that is its own source, say).
  static Fault Described(int code, std::string description);
  int code() const { return code_; }
  const std::string& detail() const { return detail_; }
  const std::string& description() const { return description_; }
  int systemError() const { return systemError_; }

 private:
  int code_;
  int systemError_;
  std::string detail_;
  std::string description_;
};

// Run as root, the programs that work in a board refuse a directory that a
// user other than root can write (its owner is not root, or it has group or
// other write permission): whoever can write there can put a symbolic link in
// place of a file, and lead root's writes to any file of the system, or its
// reads to /etc/shadow. Fault 70, with one line that names the directory,
// its owner and mode, and the fix.
class UntrustedDirectory : public Fault {
 public:
  // The directory as it is to be shown, its owner's name (or number) and its
  // permission bits.
  UntrustedDirectory(const std::string& directory, const std::string& owner, unsigned mode);
};

// Raising a fault by number: a code outside 1..255 becomes kIllegalCall.
[[noreturn]] void RaiseFault(int code);

// The standard one-line description of a fault code, as shown when a fault
// ends a program without a handler.
std::string FaultDescription(int code);

// The description with the fault's detail, if any: "File not found: X".
std::string FaultLine(const Fault& fault);

// Maps an errno value to its fault code.
int FaultCodeOfErrno(int err);

}  // namespace platform

namespace pithy {

// Every layer above raises, catches and tests faults: it names them without
// the folder, as it names its own types.
using platform::Fault;
using platform::FaultCode;
using enum platform::FaultCode;
using platform::FaultCodeOfErrno;
using platform::FaultDescription;
using platform::FaultLine;
using platform::RaiseFault;
using platform::UntrustedDirectory;

}  // namespace pithy
