/*
 * Builds fault exceptions and turns codes and system errors into the text users see. A Fault's
 * what() is always the table description of its code. FaultLine prefers a description set through
 * Described; otherwise it adds the detail to the table text. UntrustedDirectory composes a
 * description of its own, and FaultCodeOfErrno folds errno values onto the table's codes.
 */
#include "platform/fault.h"

#include <cerrno>
#include <cstdio>

namespace platform {

Fault::Fault(int code, std::string detail, int systemError)
    : std::runtime_error(FaultDescription(code)),
      code_(code),
      systemError_(systemError),
      detail_(std::move(detail)) {}

// Builds a plain fault of the code, then sets the description that FaultLine shows in place of
// both the table text and the detail.
Fault Fault::Described(int code, std::string description) {
  Fault fault(code);
  fault.description_ = std::move(description);
  return fault;
}

namespace {

std::string UntrustedText(const std::string& directory, const std::string& owner, unsigned mode) {
  char bits[8];
  // Only the permission bits, as four octal digits: a directory of mode 040775 prints 0775, which
  // fits the eight-byte buffer with its terminator.
  std::snprintf(bits, sizeof bits, "%04o", mode & 07777u);
  // When root owns the directory there is no other user to name, so the advice says USER and that
  // user's crontab; otherwise it names the owner.
  const bool byRoot = owner == "root";
  return "refusing to work as root in " + directory + " (owner " + owner + ", mode " + bits +
         "), which a user other than root can write: run as the board's user instead (the systemd unit, "
         "runuser -u " +
         (byRoot ? std::string("USER") : owner) + " --, or " +
         (byRoot ? std::string("that user's crontab") : "the crontab of " + owner) + ")";
}

}  // namespace

UntrustedDirectory::UntrustedDirectory(const std::string& directory, const std::string& owner, unsigned mode)
    : Fault(Described(kPermissionDenied, UntrustedText(directory, owner, mode))) {}

void RaiseFault(int code) {
  // Codes outside 1..255 become kIllegalCall, so 0 or 300 both raise fault 5.
  if (code < 1 || code > 255) code = kIllegalCall;
  throw Fault(code);
}

std::string FaultDescription(int code) {
  switch (code) {
    case kIllegalCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kDivisionByZero:
      return "Division by zero";
    case kOutOfTextSpace:
      return "Out of string space";
    case kDeviceTimeout:
      return "Device timeout";
    case kBadFileNameOrNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kChannelAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kDiskMediaError:
      return "Disk-media error";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      // A code with no name here still gets a line: 99 gives Unprintable error 99.
      return "Unprintable error " + std::to_string(code);
  }
}

std::string FaultLine(const Fault& fault) {
  if (!fault.description().empty()) return fault.description();
  std::string line = FaultDescription(fault.code());
  // Code 53 with detail QUOTES.TXT gives File not found: QUOTES.TXT.
  if (!fault.detail().empty()) line += ": " + fault.detail();
  return line;
}

int FaultCodeOfErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EISDIR:
    case ELOOP:
      return kPathFileAccessError;
    case ENOMEM:
      return kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:
      // Any errno not listed, EBADF for one, is reported as device I/O error 57, the same as EIO.
      return kDeviceIoError;
  }
}

}  // namespace platform
