#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_file_system.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string bytes;
  for (std::size_t i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

// A file whose reads give at most so many bytes, as a pipe gives what its
// writer has put in so far: past the first buffer, which the reader fills
// whole, the reads end anywhere. A piece of kUpToCR ends each read after the
// next CR, as a writer that puts each CR and LF in by itself would have it.
constexpr std::size_t kUpToCR = 0;
class PiecesFile : public platform::File {
 public:
  PiecesFile(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t piece = piece_;
    if (piece == kUpToCR) {
      const std::size_t cr = bytes_.find('\r', at_);
      piece = cr == std::string::npos ? size : cr + 1 - at_;
    }
    const std::size_t n = std::min({size, piece, bytes_.size() - at_});
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return n;
  }
  void Write(const char*, std::size_t) override {}
  std::size_t ReadAt(char*, std::size_t, std::uint64_t) override { return 0; }
  void WriteAt(const char*, std::size_t, std::uint64_t) override {}
  std::uint64_t Size() override { return bytes_.size(); }
  int Handle() const override { return 5; }
  bool SameFileAs(const std::string&) const override { return false; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Reads every line of the bytes, then checks that one more read is
// kInputPastEnd.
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
      // Linux files: no CR in the data.
      {"A\nB\n", {"A", "B"}},
      {"A\n\nB", {"A", "", "B"}},
      {"\n\n", {"", ""}},
      {"A", {"A"}},
      {"A\n\x1A\r\n", {"A"}},
      {Repeat(std::string(30000, 'x') + "\n", 3) + "\r\nB\n",
       {std::string(30000, 'x'), std::string(30000, 'x'), std::string(30000, 'x'), "\r", "B"}},
      // DOS files: a CR in the first 64 KB of the data.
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

// The convention is decided on the first 64 KB of the data: an LF and no CR
// in them make a Linux file; a CR anywhere in them, or neither line end,
// make a DOS file; what comes after them or after the byte 26 counts for
// nothing.
TEST(LineReaderTest, ConventionOfTheFirstBytes) {
  const std::size_t n = LineReader::kBufferSize;
  const struct {
    const char* name;
    std::string bytes;
    LineConvention convention;
  } cases[] = {
      {"empty", "", LineConvention::kDos},
      {"LF only", "a\nb\n", LineConvention::kUnix},
      {"no line end", "[QUOTE]", LineConvention::kDos},
      {"CR LF", "a\r\nb\r\n", LineConvention::kDos},
      {"lone CR", "a\rb", LineConvention::kDos},
      {"CR at the last byte of 64 KB", std::string(n - 2, 'x') + "\n\r", LineConvention::kDos},
      {"CR just after 64 KB", std::string(n - 1, 'x') + "\n\r\n", LineConvention::kUnix},
      {"LF at the last byte of 64 KB", std::string(n - 1, 'x') + "\n", LineConvention::kUnix},
      {"LF just after 64 KB", std::string(n, 'x') + "\n", LineConvention::kDos},
      {"CR after the byte 26", "a\n\x1A\r\n", LineConvention::kUnix},
      {"LF only after the byte 26", "a\x1A\n", LineConvention::kDos},
      {"byte 26 first", "\x1A\r\n", LineConvention::kDos},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    fs.files["f"] = c.bytes;
    auto file = fs.Open("f", platform::Access::kInput);
    LineReader reader(*file);
    EXPECT_EQ(reader.Convention(), c.convention) << c.name;
  }
}

// A file that hands its bytes over in small pieces is judged on its first
// 64 KB all the same.
TEST(LineReaderTest, ConventionOfAFileReadInPieces) {
  PiecesFile file("a\nb\n" + std::string(1000, 'x') + "\r\n", 100);
  LineReader reader(file);
  EXPECT_EQ(reader.Convention(), LineConvention::kDos);
  EXPECT_EQ(reader.ReadLine(), "a\nb\n" + std::string(1000, 'x'));
}

// The bytes from the first byte 26 on, once the data is read: all of them,
// also when they reach past the buffer; none without a byte 26.
TEST(LineReaderTest, BytesAfterTheData) {
  const std::size_t n = LineReader::kBufferSize;
  std::string sauce = "SAUCE00" + std::string(121, '\0');
  sauce[90] = '\r';
  const struct {
    const char* name;
    std::string data;
    std::string after;
  } cases[] = {
      {"no byte 26", "a\r\nb\r\n", ""},
      {"a SAUCE record", "a\nb\n", "\x1A" + sauce},
      {"a second byte 26", "a\r\n", "\x1A\x1A" + sauce},
      {"just the byte 26", "a\r\n", "\x1A"},
      {"byte 26 first", "", "\x1A" + sauce},
      {"past the buffer", Repeat(std::string(98, 'x') + "\r\n", n / 100),
       std::string("\x1A").append(n, 'y') + sauce},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    fs.files["f"] = c.data + c.after;
    auto file = fs.Open("f", platform::Access::kInput);
    LineReader reader(*file);
    while (!reader.AtEnd()) reader.ReadLine();
    std::string after;
    char piece[1000];
    while (const std::size_t got = reader.ReadAfterData(piece, sizeof piece)) after.append(piece, got);
    EXPECT_EQ(after, c.after) << c.name;
  }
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
  explicit ReferenceLines(std::string_view bytes)
      : bytes_(bytes.substr(0, bytes.find('\x1A'))),
        end_(LineEnd(bytes_.substr(0, LineReader::kBufferSize))) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::string Next() {
    const std::size_t cr = bytes_.find(end_, at_);
    std::string line(bytes_.substr(at_, cr == std::string_view::npos ? std::string_view::npos : cr - at_));
    at_ = cr == std::string_view::npos ? bytes_.size() : cr + 1;
    if (end_ == '\r' && at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    return line;
  }

 private:
  // The byte that ends a line: LF when the first 64 KB hold an LF and no CR.
  static char LineEnd(std::string_view first) {
    return first.find('\r') == std::string_view::npos && first.find('\n') != std::string_view::npos ? '\n'
                                                                                                    : '\r';
  }

  std::string_view bytes_;
  char end_;
  std::size_t at_ = 0;
};

// The blocks of the reference lines, as skipping should find them. The lines
// count as joined with CR LF whatever ended them in the file.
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
// buffer boundaries and the 64-byte steps fall, for the count, the limit and
// the end of the data, in DOS and in Linux files.
TEST(LineReaderTest, SkipBlocksAgreesWithReadingLines) {
  const std::size_t n = LineReader::kBufferSize;
  // Lines whose CR falls on the last byte of a 64-byte step.
  std::string loneCRs;
  for (int i = 0; i < 3; ++i) loneCRs += std::string(63, 'x') + "\r";
  const std::string fixtures[] = {
      "", "\r\n", "\r", "\n\r", "A\r\n\r\nB", "A\r\nB\r\n\r\n\r\nC\r\n", "A\nB\r\n\r\n", "A\r\rB\r\r",
      std::string("A\r\n\x1A\r\n\r\n"), "\r\n\n\r\n\r\n", "A\r\n\r", "\n\r\n\r\n", "A\r\r\n\r",
      std::string(n - 1, 'x') + "\r\n\r\nB\r\n\r\n",        // a line end split by the boundary
      "A\r\n" + std::string(n - 4, 'y') + "\r\r\nC",        // an empty line's LF in the next read
      "A\r\n" + std::string(n - 5, 'y') + "\r\n\r\n\r\nC",  // an empty line split by the boundary
      std::string(n - 1, '\r') + "\n\r\nA\r\n\n\r",
      std::string(40, 'q') + "\r\n" + std::string(20, 'q') + "\r\r\n",
      "A\r\n" + std::string(58, 'x') + "\r\n\r\n",  // an empty line's LF in the next 64 bytes
      loneCRs + "\r" + loneCRs, std::string(43, 'x') + "\r",
      std::string(127, 'x') + "\r",  // the data ends with a CR
      // Linux files.
      "\n", "A\n\nB", "A\nB\n\n\nC\n", "\n\n\n", std::string("A\n\x1A\r\n\r\n"),
      std::string(n - 1, 'x') + "\n\nB\n\n",            // an empty line split by the boundary
      "A\n" + std::string(n - 3, 'y') + "\n\nC",        // an empty line first in the next read
      "A\n" + std::string(n, 'x') + "\r\n\r\n\nA\n\n",  // CRs after the first 64 KB are line bytes
      std::string(n, 'x') + "\r\n\r\n\nA\n\n",          // neither line end in them: a DOS file
      std::string(40, 'q') + "\n" + std::string(20, 'q') + "\n\n",
      std::string(63, 'x') + "\n" + std::string(63, 'x') + "\n\n" + std::string(62, 'x') + "\n\n",
      std::string(127, 'x') + "\n",  // the data ends with an LF
      std::string(128, 'x'),         // the data ends inside a line
  };
  for (const BlockScanner scanner : {BlockScanner::kFastest, BlockScanner::kPortable}) {
    for (const std::string& bytes : fixtures) {
      for (std::size_t limit : {SIZE_MAX, std::size_t{44}, std::size_t{64}, std::size_t{65}, std::size_t{129},
                                std::size_t{130}, std::size_t{194}, std::size_t{195}}) {
        for (std::int64_t count : {1, 2, 1000000}) {
          platform::MemoryFileSystem fs;
          fs.files["f"] = bytes;
          auto blocks = fs.Open("f", platform::Access::kInput);
          ReferenceLines byLine(bytes);
          LineReader byBlock(*blocks, scanner);
          for (;;) {
            const LineReader::Blocks expected = ReferenceBlocks(byLine, count, limit);
            const LineReader::Blocks got = byBlock.SkipBlocks(count, limit);
            const std::string where = std::to_string(bytes.size()) + " bytes, limit " +
                                      std::to_string(limit) + ", count " + std::to_string(count) +
                                      (scanner == BlockScanner::kPortable ? ", portable" : "");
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
}

// Bytes of a quote file with its awkward places: lines of every length up to
// past the limit, runs of empty lines, lone CRs and LFs (or, in a Linux file,
// CRs as line bytes past its first 64 KB), now and then a byte 26. The same
// seed gives the same bytes.
std::string QuoteFileBytes(std::mt19937& random, std::size_t size, bool linux) {
  std::string bytes;
  const char* const dosEnds[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\n\r\n", "\r\r\n"};
  const char* const linuxEnds[] = {"\n", "\n", "\n", "\n\n", "\n\n\n"};
  while (bytes.size() < size) {
    const auto pick = random() % 100;
    const std::size_t length = pick < 90 ? random() % 80 : pick < 99 ? random() % 3000 : random() % 40000;
    bytes.append(length, static_cast<char>('a' + random() % 26));
    if (linux && bytes.size() > LineReader::kBufferSize && random() % 8 == 0) bytes += '\r';
    bytes += linux ? linuxEnds[random() % std::size(linuxEnds)] : dosEnds[random() % std::size(dosEnds)];
  }
  if (random() % 4 == 0)
    bytes[LineReader::kBufferSize + random() % (bytes.size() - LineReader::kBufferSize)] = '\x1A';
  return bytes;
}

// Reads the bytes, handed over in pieces of the given size, switching at
// random between skipping and line by line, and checks every answer against
// the plain reading. The first step skips firstCount blocks.
void ReadMixed(const std::string& bytes, std::size_t piece, BlockScanner scanner, std::int64_t firstCount,
               std::size_t firstLimit, std::mt19937& random, const std::string& where) {
  PiecesFile file(bytes, piece);
  ReferenceLines byLine(bytes);
  LineReader reader(file, scanner);
  for (int step = 0; step < 400; ++step) {
    const auto op = step == 0 ? 4 : random() % 10;
    if (op < 4) {
      ASSERT_EQ(reader.AtEnd(), byLine.AtEnd()) << where;
      if (byLine.AtEnd()) break;
      const std::string line = byLine.Next();
      if (line.size() > kMaxText) {
        ASSERT_EQ(test::FaultOf([&] { reader.ReadLine(); }), kOutOfTextSpace) << where;
        return;
      }
      ASSERT_EQ(reader.ReadLine(), line) << where;
      continue;
    }
    const std::int64_t count = step == 0 ? firstCount : op < 9 ? 1 + random() % 40 : INT64_MAX;
    const std::size_t limit = step == 0 ? firstLimit : random() % 4 != 0 ? SIZE_MAX : 20 + random() % 5000;
    const LineReader::Blocks expected = ReferenceBlocks(byLine, count, limit);
    const LineReader::Blocks got = reader.SkipBlocks(count, limit);
    ASSERT_EQ(got.closed, expected.closed) << where << ", step " << step;
    ASSERT_EQ(got.overLimit, expected.overLimit) << where << ", step " << step;
    if (got.overLimit) return;
    ASSERT_EQ(got.trailing, expected.trailing) << where << ", step " << step;
    ASSERT_EQ(reader.AtEnd(), byLine.AtEnd()) << where << ", step " << step;
    if (byLine.AtEnd()) break;
  }
  if (!byLine.AtEnd() || !reader.AtEnd()) return;
  // The bytes from the byte 26 on, wherever the scan found it.
  std::string after;
  char chunk[5000];
  while (const std::size_t n = reader.ReadAfterData(chunk, sizeof chunk)) after.append(chunk, n);
  const std::size_t eof = bytes.find('\x1A');
  EXPECT_EQ(after, eof == std::string::npos ? "" : bytes.substr(eof)) << where;
}

// Skipping and reading line by line, mixed at random over quote files with
// their awkward places, agree with the plain reading wherever the reads of
// the file end, in both builds of the scan.
TEST(LineReaderTest, MixedSkippingAndReadingAgreeWithThePlainReading) {
  std::mt19937 random(12);
  const std::size_t pieces[] = {1,      63, 64, 1000, LineReader::kBufferSize - 1, LineReader::kBufferSize,
                                kUpToCR};
  for (const BlockScanner scanner : {BlockScanner::kFastest, BlockScanner::kPortable}) {
    for (const std::size_t piece : pieces) {
      for (int fixture = 0; fixture < 12; ++fixture) {
        const bool linux = fixture % 4 == 1;
        const std::string bytes = QuoteFileBytes(
            random, LineReader::kBufferSize + (piece != kUpToCR && piece < 1000 ? 8000 : 300000), linux);
        ReadMixed(bytes, piece, scanner, fixture % 3 == 0 ? INT64_MAX : 200,
                  fixture % 5 == 0 ? 5000 : SIZE_MAX, random,
                  "reads of " + std::to_string(piece) + ", fixture " + std::to_string(fixture) +
                      (scanner == BlockScanner::kPortable ? ", portable" : ""));
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace pithy
