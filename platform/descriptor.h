// An open file descriptor with one owner. Whatever holds a descriptor holds
// it in one of these, from the call that opened it on, so that an exception
// anywhere after (a fault, running out of memory) closes it on the way out.
#pragma once

#include <utility>

namespace platform {

class Descriptor {
 public:
  Descriptor() = default;
  // Takes over fd; -1 (what a failed open gives) holds nothing.
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // As std::unique_ptr names them: the descriptor, or -1 when none is held;
  // giving it up without closing it; closing it and holding fd instead.
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset(int fd = -1) noexcept;

 private:
  int fd_ = -1;
};

}  // namespace platform
