#include "common/random.h"

#include <cstring>

namespace pithy {

namespace {

std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

void Random::Reseed(double seed) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  state_ = SplitMix(bits);
}

float Random::Next() {
  state_ = SplitMix(state_);
  // 24 bits fill a float's mantissa exactly, so the value stays below 1.
  return static_cast<float>(state_ >> 40) / 16777216.0f;
}

}  // namespace pithy
