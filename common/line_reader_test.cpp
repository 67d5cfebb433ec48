#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

// Reads every line of the bytes, then checks that one more read is fault 62.
std::vector<Text> ReadAll(const std::string& bytes) {
  platform::MemoryFileSystem fs;
  fs.files["f"] = bytes;
  auto file = fs.Open("f", platform::Access::kInput);
  LineReader reader(*file);
  std::vector<Text> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  try {
    reader.ReadLine();
    ADD_FAILURE() << "no fault past the end";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kInputPastEnd);
  }
  return lines;
}

TEST(LineReaderTest, Fixtures) {
  using Lines = std::vector<Text>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\nB\r\n", {"A\nB"}},
      {std::string("A\r\n\x1A"
                   "B\r\n"),
       {"A"}},
      {"\x1A"
       "A\r\n",
       {}},
      {"A\r\rB\r\n", {"A", "", "B"}},
      {"A\r\n\n", {"A", "\n"}},
      {"A\r", {"A"}},
      {"\r\n", {""}},
      {std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
}

TEST(LineReaderTest, LineEndsAcrossBufferBoundaries) {
  // A CR as the last byte of one buffer with its LF first in the next, and a
  // line longer than nothing but spanning two buffers.
  const std::size_t n = LineReader::kBufferSize;
  std::string bytes = "a";
  while (bytes.size() < n) bytes += "\r\n";  // the last CR is the buffer's last byte
  ASSERT_EQ(bytes[n - 1], '\r');
  bytes += "yy\r\n";
  const auto lines = ReadAll(bytes);
  ASSERT_EQ(lines.size(), n / 2 + 1);
  EXPECT_EQ(lines[0], "a");
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines.back(), "yy");

  std::string spanning = "a\r\n" + std::string(n, '\r') + "b";
  EXPECT_EQ(ReadAll(spanning).size(), n + 2);
}

TEST(LineReaderTest, OverlongLineIsFault14) {
  platform::MemoryFileSystem fs;
  fs.files["f"] = std::string(kMaxText + 1, 'x');
  auto file = fs.Open("f", platform::Access::kInput);
  LineReader reader(*file);
  try {
    reader.ReadLine();
    ADD_FAILURE();
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kOutOfTextSpace);
  }
}

}  // namespace
}  // namespace pithy

namespace pithy {
namespace {

// The lines of some bytes by the rules alone, as the reference for skipping:
// a line ends at CR, an LF right after it belongs to the line end, and the
// data ends at the first byte 26.
class ReferenceLines {
 public:
  explicit ReferenceLines(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\x1A'))) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::string Next() {
    const std::size_t cr = bytes_.find('\r', at_);
    const std::string line(
        bytes_.substr(at_, cr == std::string_view::npos ? std::string_view::npos : cr - at_));
    at_ = cr == std::string_view::npos ? bytes_.size() : cr + 1;
    if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    return line;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The blocks of the reference lines, as skipping should find them.
LineReader::Blocks ReferenceBlocks(ReferenceLines& lines, std::int64_t count, std::size_t limit) {
  LineReader::Blocks expected;
  while (expected.closed < count) {
    std::size_t length = 0;
    bool closed = false;
    while (!lines.AtEnd()) {
      const std::size_t line = lines.Next().size();
      if (line == 0) {
        closed = true;
        break;
      }
      length += line + 2;
      if (length > limit) break;
    }
    if (length > limit) {
      expected.overLimit = true;
      break;
    }
    if (!closed) {
      expected.trailing = length > 0;
      break;
    }
    ++expected.closed;
  }
  return expected;
}

// Skipping blocks must agree with taking the lines one by one, wherever the
// buffer boundaries and the 32-byte steps fall, for the count, the limit and
// the end of the data.
TEST(LineReaderTest, SkipBlocksAgreesWithReadingLines) {
  const std::size_t n = LineReader::kBufferSize;
  // Lines whose CR falls on the last byte of a 64-byte step.
  std::string loneCRs;
  for (int i = 0; i < 3; ++i) loneCRs += std::string(63, 'x') + "\r";
  const std::string fixtures[] = {
      "",
      "\r\n",
      "\r",
      "\n\r",
      "A\r\n\r\nB",
      "A\r\nB\r\n\r\n\r\nC\r\n",
      "A\nB\r\n\r\n",
      "A\r\rB\r\r",
      std::string("A\r\n\x1A\r\n\r\n"),
      "\r\n\n\r\n\r\n",
      "A\r\n\r",
      "\n\r\n\r\n",
      "A\r\r\n\r",
      std::string(n - 1, 'x') + "\r\n\r\nB\r\n\r\n",        // a line end split by the boundary
      "A\r\n" + std::string(n - 4, 'y') + "\r\r\nC",        // an empty line's LF in the next read
      "A\r\n" + std::string(n - 5, 'y') + "\r\n\r\n\r\nC",  // an empty line split by the boundary
      std::string(n - 1, '\r') + "\n\r\nA\r\n\n\r",
      std::string(40, 'q') + "\r\n" + std::string(20, 'q') + "\r\r\n",
      "A\r\n" + std::string(58, 'x') + "\r\n\r\n",  // an empty line's LF in the next 64 bytes
      loneCRs + "\r" + loneCRs,
      std::string(43, 'x') + "\r",
      std::string(127, 'x') + "\r",  // the data ends with a CR
  };
  for (const bool avx2 : {true, false}) {
    LineReader::AllowAvx2(avx2);
    for (const std::string& bytes : fixtures) {
      for (std::size_t limit : {SIZE_MAX, std::size_t{44}, std::size_t{64}, std::size_t{65}, std::size_t{129},
                                std::size_t{130}, std::size_t{194}, std::size_t{195}}) {
        for (std::int64_t count : {1, 2, 1000000}) {
          platform::MemoryFileSystem fs;
          fs.files["f"] = bytes;
          auto blocks = fs.Open("f", platform::Access::kInput);
          ReferenceLines byLine(bytes);
          LineReader byBlock(*blocks);
          for (;;) {
            const LineReader::Blocks expected = ReferenceBlocks(byLine, count, limit);
            const LineReader::Blocks got = byBlock.SkipBlocks(count, limit);
            const std::string where = std::to_string(bytes.size()) + " bytes, limit " +
                                      std::to_string(limit) + ", count " + std::to_string(count) +
                                      (avx2 ? "" : ", portable");
            ASSERT_EQ(got.closed, expected.closed) << where;
            ASSERT_EQ(got.overLimit, expected.overLimit) << where;
            if (got.overLimit) break;
            ASSERT_EQ(got.trailing, expected.trailing) << where;
            ASSERT_EQ(byBlock.AtEnd(), byLine.AtEnd()) << where;
            if (got.closed < count) break;
            if (!byLine.AtEnd()) {
              ASSERT_EQ(byBlock.ReadLine(), byLine.Next()) << where;
            }
          }
        }
      }
    }
  }
  LineReader::AllowAvx2(true);
}

}  // namespace
}  // namespace pithy
