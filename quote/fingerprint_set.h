// Which quotes have been written: 8 bytes for each, never the text, so that
// a large collection is checked for duplicates without being held.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pithy {

// A 64-bit digest of the bytes. Two different quotes share one with a
// chance of about one in 2^64 for each pair.
std::uint64_t Fingerprint(std::string_view bytes);

class FingerprintSet {
 public:
  // True when the fingerprint was not in the set before.
  bool Insert(std::uint64_t fingerprint);
  // Starts bringing in the memory that an Insert of the fingerprint will
  // look at; with a large set that is a miss of every cache.
  void Prefetch(std::uint64_t fingerprint) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(fingerprint)]);
  }
  std::size_t size() const { return size_; }

 private:
  void Grow();
  // The slot where the search for the fingerprint starts: its low bits, no
  // more than an index into the slots holds, on any system.
  std::size_t Home(std::uint64_t fingerprint) const {
    return static_cast<std::size_t>(fingerprint & (slots_.size() - 1));
  }

  std::vector<std::uint64_t> slots_;  // 0 marks a free slot
  std::size_t size_ = 0;
  bool zero_ = false;  // the one fingerprint a slot cannot hold
};

}  // namespace pithy
