/*
 * Checks that FingerprintSet calls each value new exactly once while it grows, and that
 * Fingerprint separates nearly equal inputs.
 */
#include "quote/fingerprint_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pithy {
namespace {

TEST(FingerprintSetTest, EachFingerprintIsNewOnce) {
  FingerprintSet set;
  // Multiplying by an odd constant keeps distinct i distinct, and i = 0 gives 0, which takes the
  // zero_ path.
  for (std::uint64_t i = 0; i < 100000; ++i) EXPECT_TRUE(set.Insert(i * 0x9E3779B97F4A7C15ull)) << i;
  for (std::uint64_t i = 0; i < 100000; ++i) EXPECT_FALSE(set.Insert(i * 0x9E3779B97F4A7C15ull)) << i;
  EXPECT_EQ(set.size(), 100000u);
}

// Quotes that differ in one byte, in a line end or only in length differ.
TEST(FingerprintSetTest, NearlyEqualQuotesDiffer) {
  std::set<std::uint64_t> seen;
  std::string base = "The quick brown fox\r\njumps over the lazy dog.\r\n";
  std::size_t made = 0;
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = base;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      seen.insert(Fingerprint(changed));
      ++made;
    }
  }
  for (std::size_t n = 0; n <= base.size(); ++n) {
    seen.insert(Fingerprint(base.substr(0, n)));
    ++made;
  }
  // Nine and ten zero bytes give the same padded words and differ only through the length in the
  // seed.
  seen.insert(Fingerprint(std::string(9, '\0')));
  seen.insert(Fingerprint(std::string(10, '\0')));
  made += 2;
  EXPECT_EQ(seen.size(), made);
}

}  // namespace
}  // namespace pithy
