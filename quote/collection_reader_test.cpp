/*
 * Checks CollectionReader and SurveyCollection against files held in memory. Each test writes
 * bytes to a memory file system. When no format is given, the survey of the open file picks one.
 * Entries are then pulled with Next until it returns false, and each entry's lines and oversized
 * flag are recorded. The tables cover how the fortune, lines and quotes formats split text, line
 * ends that fall across reads of 64 KB, entries larger than kMaxEntry cut short while the next
 * stays whole, and which contents the survey reports as not text.
 */
#include "quote/collection_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

using Entries = std::vector<std::vector<std::string>>;

// What ReadAll collects: the format the reader used, and for each entry its lines and the
// oversized flag that Next set with it, so entries and oversized always have the same length.
struct Read {
  CollectionFormat format;
  Entries entries;
  std::vector<bool> oversized;
};

// Stores the bytes as the file C of a fresh memory file system and reads every entry from it; with
// no format given, the format is the survey's, and the reader is handed the same open file the
// survey looked at.
Read ReadAll(const std::string& bytes, std::optional<CollectionFormat> format) {
  platform::MemoryFileSystem fs;
  fs.files["C"] = bytes;
  auto file = fs.Open("C", platform::Access::kInput);
  CollectionReader reader(*file, format ? *format : SurveyCollection(*file).Format());
  Read result{reader.format(), {}, {}};
  // One QuoteLines and one flag serve every call of Next; their values are copied out after each
  // call that returns true.
  QuoteLines entry;
  bool oversized = false;
  while (reader.Next(entry, oversized)) {
    std::vector<std::string> lines;
    // Each line is copied into a std::string so that whole entries compare with plain nested
    // vectors in EXPECT_EQ.
    for (std::size_t i = 0; i < entry.size(); ++i) lines.emplace_back(entry[i]);
    result.entries.push_back(lines);
    result.oversized.push_back(oversized);
  }
  return result;
}

// Each row gives bytes, a forced format or nullopt for detection, and the expected entries. For
// example, "detected fortune, separator after an empty line" is detected as fortune because one
// line is "%" alone, so the empty line stays inside the first entry {A, "", B}, and the empty line
// after the "%" becomes an entry of its own, {""}.
TEST(CollectionReaderTest, EntriesOfEachFormat) {
  using F = CollectionFormat;
  const struct {
    const char* name;
    std::string bytes;
    std::optional<F> format;
    Entries entries;
  } cases[] = {
      {"fortune", "A\nB\n%\nC\n%\n", F::kFortune, {{"A", "B"}, {"C"}}},
      {"fortune, last without %", "A\n%\nC\n", F::kFortune, {{"A"}, {"C"}}},
      {"fortune, last without LF", "A\n%\nC", F::kFortune, {{"A"}, {"C"}}},
      {"fortune, comments", "%% about\nA\n%% inside\nB\n%\n%%\n", F::kFortune, {{"A", "B"}}},
      {"fortune, empty lines kept", "A\n\nB\n%\n", F::kFortune, {{"A", "", "B"}}},
      {"fortune, empty entries", "%\n%\nA\n%\n%\n", F::kFortune, {{"A"}}},
      {"fortune, CR LF", "A\r\n%\r\nB\r\n", F::kFortune, {{"A"}, {"B"}}},
      {"fortune, a % with more is text", "% A\n%x\n%\n", F::kFortune, {{"% A", "%x"}}},
      {"fortune, % and blanks separate", "A\n% \nB\r\n%\t\r\nC\n", F::kFortune, {{"A"}, {"B"}, {"C"}}},
      {"lines", "A\n\nB\r\n  \nC", F::kLines, {{"A"}, {"B"}, {"  "}, {"C"}}},
      {"quotes, CR LF", "A\r\nB\r\n\r\nC\r\n\r\n", F::kQuotes, {{"A", "B"}, {"C"}}},
      {"quotes, LF", "A\nB\n\nC\n", F::kQuotes, {{"A", "B"}, {"C"}}},
      {"quotes, runs of empty lines", "\r\n\r\nA\r\n\r\n\r\n\r\nB\r\n", F::kQuotes, {{"A"}, {"B"}}},
      {"quotes, lone CR and lone LF end lines", "A\rB\nC\r\n\r\n", F::kQuotes, {{"A", "B", "C"}}},
      {"quotes, ^Z ends the data",
       "A\r\n\r\nB\r\n\x1A"
       "C\r\n\r\n",
       F::kQuotes,
       {{"A"}, {"B"}}},
      {"quotes, % is text", "%\r\nA\r\n\r\n", F::kQuotes, {{"%", "A"}}},
      {"detected fortune", "%% c\nA\nB\n%\nC\n", std::nullopt, {{"A", "B"}, {"C"}}},
      {"detected fortune, empty line inside", "A\n%\nB\n\nC\n", std::nullopt, {{"A"}, {"B", "", "C"}}},
      {"detected quote file", "A\r\n\r\nB\r\n%x\r\n\r\n", std::nullopt, {{"A"}, {"B", "%x"}}},
      {"detected fortune, separator after an empty line",
       "A\r\n\r\nB\r\n%\r\n\r\n",
       std::nullopt,
       {{"A", "", "B"}, {""}}},
      {"detected fortune, only a comment", "A\n\nB\n%% c\n", std::nullopt, {{"A", "", "B"}}},
      {"detected quote file, no separator", "A\nB\n", std::nullopt, {{"A", "B"}}},
      {"detected quote file, ^Z", "A\r\n\r\n\x1A%\n", std::nullopt, {{"A"}}},
      {"empty", "", std::nullopt, {}},
      // The whole file is looked at.
      {"separator past the first read",
       std::string(70000, 'x') + "\n\nB\n%\nC",
       std::nullopt,
       {{std::string(70000, 'x'), "", "B"}, {"C"}}},
  };
  // Every row is read from its own memory file; the name goes into the failure message so a
  // mismatch points at its row.
  for (const auto& c : cases) {
    const Read read = ReadAll(c.bytes, c.format);
    EXPECT_EQ(read.entries, c.entries) << c.name;
  }
  // Detection alone: a "%" line makes the file fortune whether it comes first or after an empty
  // line, "%x" is text and leaves it a quote file, and a format that is given is kept even when
  // the bytes look like fortune.
  EXPECT_EQ(ReadAll("%\nA\n", std::nullopt).format, CollectionFormat::kFortune);
  EXPECT_EQ(ReadAll("A\n\n%\n", std::nullopt).format, CollectionFormat::kFortune);
  EXPECT_EQ(ReadAll("A\n\n%x\n", std::nullopt).format, CollectionFormat::kQuotes);
  EXPECT_EQ(ReadAll("A\n\n%\n", CollectionFormat::kLines).format, CollectionFormat::kLines);
}

// Lines longer than a read, and line ends split between two reads.
TEST(CollectionReaderTest, LinesAcrossReads) {
  // 200000 bytes span more than three reads of 64 KB and must still come back as one line.
  const std::string longLine(200000, 'x');
  EXPECT_EQ(ReadAll(longLine + "\n%\nB\n", CollectionFormat::kFortune).entries, (Entries{{longLine}, {"B"}}));
  // A CR LF whose LF starts the next read of 64 KB.
  const std::string first((std::size_t{1} << 16) - 1, 'y');
  // first is 65535 bytes, so its CR is byte 65536, the last of the first read, and the LF opens
  // the next read; the pair must end one line, or an empty line would appear and split the quote.
  EXPECT_EQ(ReadAll(first + "\r\nB\r\n\r\n", CollectionFormat::kQuotes).entries, (Entries{{first, "B"}}));
  // The same split in fortune format: no stray CR or empty line may come before B.
  EXPECT_EQ(ReadAll(first + "\r\nB\n%\n", CollectionFormat::kFortune).entries, (Entries{{first, "B"}}));
  // A ^Z in a later read.
  EXPECT_EQ(ReadAll(first + "\r\n\r\nB\r\n\r\n\x1A"
                            "C\r\n\r\n",
                    CollectionFormat::kQuotes)
                .entries,
            (Entries{{first}, {"B"}}));
}

// An entry too large to be a quote is read past, not held.
TEST(CollectionReaderTest, AnOversizedEntryIsCutShortAndTheNextOneIsWhole) {
  std::string bytes;
  const std::string line(1000, 'z');
  // 2000 lines of 1000 bytes make one fortune entry of about 2 MB, far beyond kMaxEntry.
  for (int i = 0; i < 2000; ++i) bytes += line + "\n";
  bytes += "%\nNext\n";
  const Read read = ReadAll(bytes, CollectionFormat::kFortune);
  ASSERT_EQ(read.entries.size(), 2u);
  // What is kept of the first entry, counted as lines times 1000 bytes, stays within kMaxEntry.
  EXPECT_LE(read.entries[0].size() * line.size(), CollectionReader::kMaxEntry);
  // Only the first entry is flagged; "Next" after the "%" arrives whole and unflagged.
  EXPECT_EQ(read.oversized, (std::vector<bool>{true, false}));
  EXPECT_EQ(read.entries[1], (std::vector<std::string>{"Next"}));
}

// A line far longer than any quote costs no more memory than a short one.
TEST(CollectionReaderTest, AnEndlessLineIsReadPastInBoundedMemory) {
  // A line of exactly kMaxEntry bytes is not oversized, and one more byte makes it so. In the
  // lines format only the long line's own entry is flagged. A "%%" comment longer than kMaxEntry
  // flags nothing, because comment lines are not kept in an entry.
  const std::string line(CollectionReader::kMaxEntry, 'x');
  const struct {
    std::string bytes;
    CollectionFormat format;
    std::vector<bool> oversized;
    std::vector<std::string> last;
  } cases[] = {
      {line + "\n%\nB\n", CollectionFormat::kFortune, {false, false}, {"B"}},
      {line + "x\n%\nB\n", CollectionFormat::kFortune, {true, false}, {"B"}},
      {"A\n" + line + "x", CollectionFormat::kFortune, {true}, {"A"}},
      {line + "xx\r\n\r\nB\r\n\r\n", CollectionFormat::kQuotes, {true, false}, {"B"}},
      {"A\n" + line + "\nB\n", CollectionFormat::kLines, {false, false, false}, {"B"}},
      {"A\n" + line + "x\nB\n", CollectionFormat::kLines, {false, true, false}, {"B"}},
      {"%% " + line + "\nA\n", CollectionFormat::kFortune, {false}, {"A"}},
  };
  for (const auto& c : cases) {
    const Read read = ReadAll(c.bytes, c.format);
    EXPECT_EQ(read.oversized, c.oversized) << c.bytes.size();
    // What is kept of an oversized entry is its lines before the long one.
    EXPECT_EQ(read.entries.back(), c.last) << c.bytes.size();
  }

  // 512 MB of one line, made as it is read: the reader's memory stays far
  // below the file's size.
  class EndlessLine : public platform::File {
   public:
    // Yields 'y' bytes until Size is reached and then 0, with no line end anywhere, so the whole
    // file is one line of 536870912 bytes.
    std::size_t Read(char* buffer, std::size_t size) override {
      const std::uint64_t left = Size() - offset_;
      const std::size_t n = left < size ? static_cast<std::size_t>(left) : size;
      std::memset(buffer, 'y', n);
      offset_ += n;
      return n;
    }
    void Write(const char*, std::size_t) override {}
    // Only Read yields bytes; ReadAt gives none and writes are dropped.
    std::size_t ReadAt(char*, std::size_t, std::uint64_t) override { return 0; }
    void WriteAt(const char*, std::size_t, std::uint64_t) override {}
    std::uint64_t Size() override { return std::uint64_t{512} << 20; }
    int Handle() const override { return -1; }
    bool SameFileAs(const std::string&) const override { return false; }

   private:
    std::uint64_t offset_ = 0;
  };
  // ru_maxrss is the high-water mark of resident memory, so peak() - before measures only how far
  // the peak rose while reading.
  const auto peak = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long>(usage.ru_maxrss);  // KB
  };
  const long before = peak();
  EndlessLine file;
  CollectionReader reader(file, CollectionFormat::kLines);
  QuoteLines entry;
  bool oversized = false;
  // The single endless line is one entry, flagged oversized, and after it the file has no more
  // entries.
  ASSERT_TRUE(reader.Next(entry, oversized));
  EXPECT_TRUE(oversized);
  EXPECT_FALSE(reader.Next(entry, oversized));
  // Growth under 64 * 1024 KB, that is 64 MB, while reading a file of 512 MB.
  EXPECT_LT(peak() - before, 64 * 1024);
}

// The look through the whole file: the fortune format wherever it shows,
// and what is not text.
TEST(CollectionReaderTest, Survey) {
  using namespace std::string_literals;
  // Surveys a memory file without reading any entries.
  const auto survey = [](const std::string& bytes) {
    platform::MemoryFileSystem fs;
    fs.files["C"] = bytes;
    auto file = fs.Open("C", platform::Access::kInput);
    return SurveyCollection(*file);
  };
  // far is 65535 bytes. After it, "\n%" puts the "%" at the start of the second 64 KB read; with
  // far.substr(1), 65534 bytes, the "%" is the last byte of the first read and its CR LF opens the
  // second.
  const std::string far((std::size_t{1} << 16) - 1, 'x');
  const struct {
    const char* name;
    std::string bytes;
    bool fortune;
  } formats[] = {
      {"%", "A\n%\nB\n", true},
      {"% CR", "A\r\n%\r\nB\r\n", true},
      {"% last, no line end", "A\n%", true},
      {"% first", "%\nA\n", true},
      {"%% comment", "A\n%% about\n", true},
      {"%% alone", "A\n%%", true},
      {"% across two reads", far + "\n%\nB", true},
      {"% CR across two reads", far.substr(1) + "\n%\r\nB", true},
      {"% after 40 quotes of a quote file",
       [] {
         // Forty quotes of a quote file come before the only "%" line, so detection must look
         // beyond the start of the file.
         std::string q;
         for (int i = 0; i < 40; ++i) q += "Q\n\n";
         return q + "%\n";
       }(),
       true},
      {"% and blanks", "A\n% \t \nB", true},
      {"% and blanks, CR LF", "A\r\n% \r\nB", true},
      {"% and more", "A\n%x\n% x\n %\n", false},
      {"% CR and more", "A\n%\rx\n", false},
      {"% CR CR", "A\n%\r\r\n", false},
      {"%, no LF before it", "A%\n", false},
      {"quote file", "A\r\n\r\nB\r\n\r\n", false},
      {"empty", "", false},
  };
  // A "%" line counts only when the rest of it is blanks or a CR before the LF. Text after the
  // "%", a CR followed by more bytes, or a "%" that does not start a line keeps the file out of
  // the fortune format.
  for (const auto& f : formats) EXPECT_EQ(survey(f.bytes).fortune, f.fortune) << f.name;

  // The .dat index of a fortune file of three quotes: the header, four
  // offsets.
  std::string dat("\0\0\0\2\0\0\0\3\0\0\0\x40\0\0\0\x08\0\0\0\0%\0\0\0", 24);
  // Appends four 4-byte offsets, each three NUL bytes followed by i * 16.
  for (int i = 0; i < 4; ++i) dat += std::string("\0\0\0", 3) + static_cast<char>(i * 16);
  const struct {
    const char* name;
    std::string bytes;
    CollectionFormat format;
    std::string notText;
  } contents[] = {
      {"text", "A\tB\bC\x1B[0m\f\v\r\n\x1A", CollectionFormat::kQuotes, ""},
      {"strfile index", dat, CollectionFormat::kFortune,
       "the index that strfile makes of a fortune file (.dat), not quotes"},
      {"strfile index of 8-byte offsets", dat.substr(0, 24) + std::string(32, '\0'),
       CollectionFormat::kFortune, "the index that strfile makes of a fortune file (.dat), not quotes"},
      {"a header of the wrong size", dat + std::string(4, '\0'), CollectionFormat::kFortune,
       "not text: it holds 36 NUL bytes"},
      {"NUL", "A\n%\nB\0\n"s, CollectionFormat::kFortune, "not text: it holds 1 NUL byte"},
      {"NUL after ^Z of a quote file", "A\r\n\r\n\x1A\0\0"s, CollectionFormat::kQuotes, ""},
      {"NUL after ^Z of a fortune file", "A\n%\n\x1A\0\0"s, CollectionFormat::kFortune,
       "not text: it holds 2 NUL bytes"},
      {"stray controls", "AB\x01\x02\x03" + std::string(54, 'x'), CollectionFormat::kQuotes,
       "not text: 3 of its 59 bytes are control bytes that text does not hold"},
      {"one in twenty", "AB\x01\x02\x03" + std::string(55, 'x'), CollectionFormat::kQuotes, ""},
      {"code page 437", "\xC9\xCD\xBB\r\n\xBA\x84\xBA\r\n\xC8\xCD\xBC\r\n\r\n", CollectionFormat::kQuotes,
       ""},
  };
  // NotText is asked with each row's format. After a ^Z, NUL bytes are ignored for a quote file
  // but counted for a fortune file. Three control bytes among 59 are reported, while three among
  // 60, exactly one in twenty, are not. Tab, backspace, ESC, FF, VT, CR, LF, ^Z and bytes of code
  // page 437 all pass as text.
  for (const auto& c : contents) EXPECT_EQ(survey(c.bytes).NotText(c.format), c.notText) << c.name;
}

}  // namespace
}  // namespace pithy
