#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <vector>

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
  const struct { std::string bytes; Lines lines; } cases[] = {
      {"", {}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\nB\r\n", {"A\nB"}},
      {std::string("A\r\n\x1A" "B\r\n"), {"A"}},
      {"\x1A" "A\r\n", {}},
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

TEST(LineReaderTest, SkipLineMeasures) {
  platform::MemoryFileSystem fs;
  fs.files["f"] = "abc\r\n\r\nde";
  auto file = fs.Open("f", platform::Access::kInput);
  LineReader reader(*file);
  EXPECT_EQ(reader.SkipLine(), 3u);
  EXPECT_EQ(reader.SkipLine(), 0u);
  EXPECT_EQ(reader.SkipLine(), 2u);
  EXPECT_TRUE(reader.AtEnd());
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
