// The random generator of random mode: SplitMix64, a small generator whose
// output passes the usual statistical test batteries, with a draw below a
// bound that favours no number.
#pragma once

#include <cstdint>

namespace pithy {

// Mixes 64 bits so that every bit of the result depends on every bit of the
// value; different values give different results.
std::uint64_t Mix64(std::uint64_t value);

class Random {
 public:
  // Starts the sequence that the seed names: the same seed, the same draws.
  void Reseed(std::uint64_t seed) { state_ = seed; }
  // The next 64 bits.
  std::uint64_t Next64();
  // A whole number from 0 to bound - 1, each equally likely; bound >= 1.
  std::uint32_t NextBelow(std::uint32_t bound);

 private:
  std::uint64_t state_ = 0;
};

}  // namespace pithy
