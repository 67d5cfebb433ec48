#include "common/random.h"

namespace pithy {

std::uint64_t Mix64(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

std::uint64_t Random::Next64() {
  state_ += 0x9E3779B97F4A7C15ULL;
  return Mix64(state_);
}

std::uint32_t Random::NextBelow(std::uint32_t bound) {
  // Multiplying 32 random bits by the bound puts the draw in the high half.
  // The low halves below 2^32 mod bound belong to the numbers that would come
  // up once too often; drawing again for them leaves every number the same
  // share (Lemire's method).
  auto draw = [this, bound] { return static_cast<std::uint64_t>(Next64() >> 32) * bound; };
  std::uint64_t product = draw();
  if (static_cast<std::uint32_t>(product) < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (static_cast<std::uint32_t>(product) < threshold) product = draw();
  }
  return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace pithy
