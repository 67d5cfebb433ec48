/*
 * Hashes quote bytes to 64-bit fingerprints and keeps them in an open-addressing table with linear
 * probing. Insert grows the table before it would pass half full, so a probe always meets a free 0
 * slot; the fingerprint 0 cannot sit in a slot and lives in zero_.
 */
#include "quote/fingerprint_set.h"

#include <cstring>

namespace pithy {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

std::uint64_t Rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Every bit of the input reaches every bit of the output.
std::uint64_t Avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace

std::uint64_t Fingerprint(std::string_view bytes) {
  // The length enters the seed, so inputs that differ only by trailing zero bytes still differ.
  std::uint64_t h = kPrime3 ^ (bytes.size() * kPrime1);
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    h = Rotate(h ^ Rotate(word * kPrime2, 31) * kPrime1, 27) * kPrime1 + kPrime3;
  }
  if (i < bytes.size()) {
    std::uint64_t word = 0;
    // The last 1 to 7 bytes are zero-padded into one word and mixed like the others.
    std::memcpy(&word, bytes.data() + i, bytes.size() - i);
    h = Rotate(h ^ Rotate(word * kPrime2, 31) * kPrime1, 27) * kPrime1 + kPrime3;
  }
  return Avalanche(h);
}

bool FingerprintSet::Insert(std::uint64_t fingerprint) {
  if (fingerprint == 0) {
    const bool fresh = !zero_;
    zero_ = true;
    size_ += fresh ? 1 : 0;
    return fresh;
  }
  // The first insert grows 0 slots to 1024; at 1024 the 512th entry fits and the 513th doubles to
  // 2048, keeping a power of two for the mask.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Home(fingerprint);; i = (i + 1) & mask) {
    if (slots_[i] == fingerprint) return false;
    if (slots_[i] == 0) {
      slots_[i] = fingerprint;
      ++size_;
      return true;
    }
  }
}

void FingerprintSet::Grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t f : old) {
    if (f == 0) continue;
    std::size_t i = Home(f);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = f;
  }
}

}  // namespace pithy
