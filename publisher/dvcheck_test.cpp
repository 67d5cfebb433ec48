#include "publisher/dvcheck.h"

#include <gtest/gtest.h>

namespace pithy {
namespace {

TEST(DvcheckTest, VersionWordsAndTheirLines) {
  const struct {
    std::uint16_t word;
    const char* line;
  } cases[] = {
      {0x021A, "Desqview version: 2.26 has been detected....\r\n"},
      {0x0200, "Desqview version: 2 has been detected....\r\n"},
      {0x0002, "Desqview version: .02 has been detected....\r\n"},
      {0x0232, "Desqview version: 2.5 has been detected....\r\n"},
      // A high byte of 80h or more is a negative major; the low byte of a
      // negative word is a negative minor.
      {0x8105, "Desqview version:-129.51 has been detected....\r\n"},
      {0xFF00, "Desqview version:-1 has been detected....\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesqviewLine(DecodeDesqviewVersion(c.word)), c.line) << c.word;
}

TEST(DvcheckTest, AbsentOnThisPlatform) { EXPECT_EQ(DesqviewVersion(), -1.0f); }

}  // namespace
}  // namespace pithy
