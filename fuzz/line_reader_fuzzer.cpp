// ReadLine and the block scan against a plain reading of the line rules, one
// byte at a time: the same convention (DOS or Linux), the same lines, the
// same blocks, the same place afterwards, and after the data the bytes from
// its byte 26 on, whatever sizes the file's reads come in and whichever scan
// the processor takes. Bytes 26, lone CRs and lone LFs are where the rules
// bite.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/line_reader.h"
#include "common/quote_count.h"
#include "fuzz/fuzz_support.h"

namespace pithy {
namespace {

// How the file is handed over (the sizes of its reads) and which build of
// the block scan reads it. The reader fills its first buffer whole, to tell
// the file's line ends; the buffers after it end wherever a read does, so
// that in a file past the first buffer line ends fall on every side of a
// buffer's edge.
struct Delivery {
  std::vector<std::size_t> sizes;
  BlockScanner scanner = BlockScanner::kFastest;
};

// A reader over its own file delivered as the input says.
struct Reading {
  Reading(const std::string& bytes, const Delivery& delivery)
      : file(bytes, delivery.sizes), reader(file, delivery.scanner) {}
  fuzz::ChunkedFile file;
  LineReader reader;
};

// The lines, read the plain way, and a place among them.
struct Plain {
  std::vector<std::string> lines;
  std::size_t next = 0;

  bool AtEnd() const { return next == lines.size(); }

  // Blocks skipped one line at a time: a block is the lines up to and
  // including the next empty line, and is over the limit when its lines,
  // each with CR LF, take more bytes than the limit.
  LineReader::Blocks SkipBlocks(std::int64_t count, std::size_t limit) {
    LineReader::Blocks blocks;
    if (count <= 0) return blocks;
    std::size_t length = 0;
    bool hasLines = false;
    while (next < lines.size()) {
      const std::string& line = lines[next];
      if (line.empty()) {
        if (length > limit) {
          blocks.overLimit = true;
          return blocks;
        }
        ++next;
        ++blocks.closed;
        length = 0;
        hasLines = false;
        if (blocks.closed == count) return blocks;
        continue;
      }
      length += line.size() + 2;
      hasLines = true;
      ++next;
    }
    blocks.trailing = hasLines;
    blocks.overLimit = hasLines && length > limit;
    return blocks;
  }
};

bool SameBlocks(const LineReader::Blocks& a, const LineReader::Blocks& b) {
  return a.closed == b.closed && a.overLimit == b.overLimit && a.trailing == b.trailing;
}

// Every line read alike, one read more is kInputPastEnd, and what follows
// the data is the rest of the file from its first byte 26, nothing lost.
void CheckLines(const std::string& file, const Delivery& delivery, const Plain& plain) {
  Reading reading(file, delivery);
  LineReader& reader = reading.reader;
  FUZZ_CHECK((reader.Convention() == LineConvention::kUnix) == fuzz::IsLinuxFile(file));
  for (const std::string& line : plain.lines) {
    FUZZ_CHECK(!reader.AtEnd());
    FUZZ_CHECK(reader.ReadLine() == line);
  }
  FUZZ_CHECK(reader.AtEnd());
  bool faulted = false;
  try {
    reader.ReadLine();
  } catch (const Fault& fault) {
    FUZZ_CHECK(fault.code() == kInputPastEnd);
    faulted = true;
  }
  FUZZ_CHECK(faulted);
  const std::size_t endOfData = file.find('\x1a');
  const std::string afterData = endOfData == std::string::npos ? "" : file.substr(endOfData);
  std::string got;
  char piece[7];
  while (const std::size_t n = reader.ReadAfterData(piece, sizeof piece)) got.append(piece, n);
  FUZZ_CHECK(got == afterData);
}

// Skips and reads mixed as the settings say; after each skip the reader
// stands where the plain reading does, until a block over the limit leaves
// it somewhere inside that block.
void CheckSkips(const std::string& file, const Delivery& delivery, Plain plain, const std::string& steps) {
  Reading reading(file, delivery);
  LineReader& reader = reading.reader;
  for (std::size_t i = 0; i + 1 < steps.size(); i += 2) {
    const auto kind = static_cast<unsigned char>(steps[i]);
    const auto amount = static_cast<unsigned char>(steps[i + 1]);
    if (kind % 3 == 0) {
      FUZZ_CHECK(reader.AtEnd() == plain.AtEnd());
      if (plain.AtEnd()) return;
      FUZZ_CHECK(reader.ReadLine() == plain.lines[plain.next++]);
      continue;
    }
    // Counts around the interesting ones (0, 1, a few) and limits from none
    // at all to one no block reaches; limits from 128 up take the scan's
    // quick steps, which check only the first block ending in 64 bytes.
    const std::int64_t count = static_cast<std::int64_t>(amount % 8) - 1;
    const std::size_t limit =
        kind % 3 == 1 ? SIZE_MAX : static_cast<std::size_t>(amount >> 3) * ((kind & 8) != 0 ? 3 : 17);
    const LineReader::Blocks expected = plain.SkipBlocks(count, limit);
    const LineReader::Blocks got = reader.SkipBlocks(count, limit);
    FUZZ_CHECK(SameBlocks(got, expected));
    if (got.overLimit) return;
    FUZZ_CHECK(reader.AtEnd() == plain.AtEnd());
  }
  // What remains reads alike.
  while (!plain.AtEnd()) {
    FUZZ_CHECK(!reader.AtEnd());
    FUZZ_CHECK(reader.ReadLine() == plain.lines[plain.next++]);
  }
  FUZZ_CHECK(reader.AtEnd());
}

// The count of quotes: one per empty line, one more for lines after the last
// one, and one for a file without any block.
void CheckCount(const std::string& file, const Delivery& delivery, const Plain& plain) {
  long expected = static_cast<long>(std::count(plain.lines.begin(), plain.lines.end(), std::string()));
  if (!plain.lines.empty() && !plain.lines.back().empty()) ++expected;
  if (expected == 0) expected = 1;
  Reading reading(file, delivery);
  LineReader& reader = reading.reader;
  long heard = 0;
  const long counted = CountQuoteBlocks(reader, [&heard](long sofar) {
    FUZZ_CHECK(sofar == heard);
    ++heard;
  });
  FUZZ_CHECK(counted == expected);
  FUZZ_CHECK(heard == expected);
  FUZZ_CHECK(reader.AtEnd());
}

}  // namespace
}  // namespace pithy

// Input: a settings byte (bit 0: the vector scan allowed; bits 1..3: how many
// read sizes follow; bit 4: inflation, for files past the first buffer, up
// to 72 KB), the read sizes (0 means as much as asked), a count of step
// bytes, the steps, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const std::uint8_t settings = input.Byte();
  Delivery delivery;
  delivery.scanner = (settings & 1) != 0 ? BlockScanner::kFastest : BlockScanner::kPortable;
  for (int i = (settings >> 1) & 7; i > 0; --i) delivery.sizes.push_back(input.Byte());
  std::vector<std::size_t>& sizes = delivery.sizes;
  if (std::all_of(sizes.begin(), sizes.end(), [](std::size_t s) { return s == 0; })) sizes.clear();
  for (std::size_t& s : sizes) {
    if (s == 0) s = LineReader::kBufferSize;
  }
  const std::string steps = input.Take(input.Byte() % 32 * 2);
  const std::string file = input.File((settings & 16) != 0, 72 * 1024);

  Plain plain{fuzz::NaiveLines(file)};
  // Texts end at 32767 bytes; longer lines are the limit's business, not the
  // reading's, and inputs that long are not asked for.
  for (const std::string& line : plain.lines) {
    if (line.size() > kMaxText) return 0;
  }
  CheckLines(file, delivery, plain);
  CheckSkips(file, delivery, plain, steps);
  CheckCount(file, delivery, plain);
  return 0;
}
