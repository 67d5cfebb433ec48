/*
 * Runs CheckQuoteFile and CountQuoteFile on byte strings held in an in-memory file system and
 * compares the results with expected values. CheckQuoteFile is judged on its sound flag and on its
 * whole report text, so a change in wording, order or count line fails a case. Each test loops
 * over a table of cases. A new file system is built for each call, so no case sees another's file.
 */
#include "quote/check.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

// Only sound and report are kept; complete and stopped are seen only through the report's last
// line.
struct Checked {
  bool sound;
  std::string report;
};

// The file is always named Q.TXT, which is why every expected report line starts "Q.TXT". Default
// options leave width and length findings off.
Checked Check(const std::string& bytes, const CheckOptions& options = {}) {
  platform::MemoryFileSystem fs;
  fs.files["Q.TXT"] = bytes;
  auto file = fs.Open("Q.TXT", platform::Access::kInput);
  Checked checked{};
  checked.sound = CheckQuoteFile(*file, "Q.TXT", checked.report, options).sound;
  return checked;
}

// Each of these reports holds only the count line, whatever line ends are used: CR LF, a lone CR,
// LF alone, or a final ^Z with nothing after it.
TEST(CheckTest, SoundFiles) {
  const struct {
    std::string bytes;
    const char* report;
  } cases[] = {
      {"A\r\n\r\n", "Q.TXT: 1 complete quote\n"},
      {"A\r\nB\r\n\r\nC\r\n\r\n", "Q.TXT: 2 complete quotes\n"},
      {"  A\r\n \r\n\r\n", "Q.TXT: 1 complete quote\n"},
      {"A\r\r\n", "Q.TXT: 1 complete quote\n"},         // a lone CR ends a line too
      {"A\r\n\r\n\x1A", "Q.TXT: 1 complete quote\n"},   // a ^Z with nothing after it
      {"A\n\nB\nC\n\n", "Q.TXT: 2 complete quotes\n"},  // a file of LF line ends
  };
  for (const auto& c : cases) {
    const Checked checked = Check(c.bytes);
    EXPECT_TRUE(checked.sound) << c.bytes;
    EXPECT_EQ(checked.report, c.report) << c.bytes;
  }
}

TEST(CheckTest, BrokenFiles) {
  // 400 lines of 80 bytes plus CR LF make 400 × 82 = 32800 bytes, the figure the report gives as
  // just over 32767.
  const std::string longQuote = [] {
    std::string q;
    for (int i = 0; i < 400; ++i) q += std::string(80, 'x') + "\r\n";
    return q;
  }();
  const struct {
    const char* name;
    std::string bytes;
    std::string report;
  } cases[] = {
      {"empty file", "",
       "Q.TXT: no complete quote: every quote must end with an empty line\n"
       "Q.TXT: 0 complete quotes\n"},
      {"last quote without an empty line", "A\r\n\r\nB\r\nC",
       "Q.TXT:3: the last quote (quote 2) has no empty line after it: it is never published\n"
       "Q.TXT: 1 complete quote\n"},
      {"only an unfinished quote", "A\r\n",
       "Q.TXT:1: the last quote (quote 1) has no empty line after it: it is never published\n"
       "Q.TXT: no complete quote: every quote must end with an empty line\n"
       "Q.TXT: 0 complete quotes\n"},
      {"an empty line after an empty line", "A\r\n\r\n\r\nB\r\n\r\n",
       "Q.TXT:3: empty line after an empty line: quote 2 is empty, and choosing it ends in the fault report\n"
       "Q.TXT: 2 complete quotes\n"},
      {"a run of them", "A\r\n\r\n\r\n\r\n\r\nB\r\n\r\n",
       "Q.TXT:5: 3 empty lines after an empty line: quotes 2 to 4 are empty, and choosing one ends in the "
       "fault report\n"
       "Q.TXT: 2 complete quotes\n"},
      {"empty lines at the start", "\r\n\r\nA\r\n\r\n",
       "Q.TXT:2: 2 empty lines at the start: quotes 1 to 2 are empty, and choosing one ends in the fault "
       "report\n"
       "Q.TXT: 1 complete quote\n"},
      {"empty lines at the end", "A\r\n\r\n\r\n",
       "Q.TXT:3: empty line after an empty line: quote 2 is empty, and choosing it ends in the fault report\n"
       "Q.TXT: 1 complete quote\n"},
      {"a quote over the text limit", "A\r\n\r\n" + longQuote + "\r\nB\r\n\r\n",
       "Q.TXT:3: quote 2 holds 32800 bytes, more than 32767: publishing it or any quote after it ends in the "
       "fault report\n"
       "Q.TXT: 3 complete quotes\n"},
      {"LF without CR", "A\r\nB\nC\r\n\r\nD\r\n\r\n",
       "Q.TXT:2: LF without CR: the publisher reads lines 2 to 3 as one line\n"
       "Q.TXT: 2 complete quotes\n"},
      {"an LF where an empty line was meant", "A\r\n\nB\r\n\r\n",
       "Q.TXT:2: LF without CR: the publisher reads lines 2 to 3 as one line\n"
       "Q.TXT: 1 complete quote\n"},
      {"an LF file without its last empty line", "A\n\nB\nC\n",
       "Q.TXT:3: the last quote (quote 2) has no empty line after it: it is never published\n"
       "Q.TXT: 1 complete quote\n"},
      {"CR LF lines after 64 KB of LF lines",
       std::string(30000, 'x') + "\n\n" + std::string(30000, 'y') + "\n\n" + std::string(10000, 'z') +
           "\n\nA\r\n\r\nB\n\n",
       "Q.TXT:7: CR in a file whose first 64 KB end their lines with LF alone: the publisher reads it as a "
       "byte of the line\n"
       "Q.TXT:8: CR in a file whose first 64 KB end their lines with LF alone: the publisher reads it as a "
       "byte of the line\n"
       "Q.TXT: 4 complete quotes\n"},
      {"bytes after ^Z",
       "A\r\n\r\n\x1A"
       "B\r\n\r\n",
       "Q.TXT: 5 bytes after the ^Z at byte 6 are never read\n"
       "Q.TXT: 1 complete quote\n"},
      {"one byte after ^Z", "A\r\n\r\n\x1A\x1A",
       "Q.TXT: 1 byte after the ^Z at byte 6 is never read\n"
       "Q.TXT: 1 complete quote\n"},
      {"^Z inside a quote", "A\r\n\r\nB\x1A\r\n\r\n",
       "Q.TXT:3: the last quote (quote 2) has no empty line after it: it is never published\n"
       "Q.TXT: 4 bytes after the ^Z at byte 7 are never read\n"
       "Q.TXT: 1 complete quote\n"},
      {"a line over the text limit", "A\r\n\r\nB\r\n" + std::string(40000, 'x') + "\r\n\r\nC\r\n\r\n",
       "Q.TXT:4: a line longer than 32767 bytes in quote 2: publishing it or any quote after it ends in the "
       "fault report; the rest of the file is not checked\n"
       "Q.TXT: 1 complete quote before line 4\n"},
      {"an LF file over the text limit", std::string(40000, 'x') + "\n\n" + std::string(20000, 'y') + "\n\n",
       "Q.TXT:1: a line longer than 32767 bytes in quote 1: publishing it or any quote after it ends in the "
       "fault report; the rest of the file is not checked\n"
       "Q.TXT: no complete quote: every quote must end with an empty line\n"
       "Q.TXT: 0 complete quotes before line 1\n"},
  };
  // Every case here must leave the file unsound, and the name is printed when a case fails.
  for (const auto& c : cases) {
    const Checked checked = Check(c.bytes);
    EXPECT_FALSE(checked.sound) << c.name;
    EXPECT_EQ(checked.report, c.report) << c.name;
  }
}

// What import would have mended: told only where the options ask for it,
// or where no quote file should have it.
TEST(CheckTest, WhatImportWouldHaveMended) {
  // Options are written as {maxLines, maxWidth}: {0, 5} asks only for width, {2, 0} only for quote
  // length.
  const struct {
    const char* name;
    std::string bytes;
    CheckOptions options;
    std::string report;
  } cases[] = {
      {"a fortune separator inside a quote",
       "A\r\n%\r\nB\r\n\r\n%\r\n\r\n",
       {},
       "Q.TXT:2: \"%\" alone in quote 1: a fortune file's separator, published as part of the quote (import "
       "reads such a file as fortune)\n"
       "Q.TXT:5: \"%\" alone in quote 2: a fortune file's separator, published as part of the quote (import "
       "reads such a file as fortune)\n"
       "Q.TXT: 2 complete quotes\n"},
      {"control bytes, the first of a line",
       "A\tB\x07\r\n\x1B[1mC\r\n\r\n",
       {},
       "Q.TXT:1: control byte 9 at column 2 in quote 1: not shown as a character (import leaves such bytes "
       "out)\n"
       "Q.TXT:2: control byte 27 at column 1 in quote 1: not shown as a character (import leaves such bytes "
       "out)\n"
       "Q.TXT: 1 complete quote\n"},
      {"lines wider than asked",
       "12345\r\n123456\r\n\r\n1234567\r\n\r\n",
       {0, 5},
       "Q.TXT:2: line of 6 columns in quote 1, wider than 5\n"
       "Q.TXT:4: line of 7 columns in quote 2, wider than 5\n"
       "Q.TXT: 2 complete quotes\n"},
      {"quotes longer than asked",
       "A\r\nB\r\n\r\nA\r\nB\r\nC\r\n\r\nD\r\nE\r\nF",
       {2, 0},
       "Q.TXT:4: quote 2 has 3 lines, more than 2\n"
       "Q.TXT:8: quote 3 has 3 lines, more than 2\n"
       "Q.TXT:8: the last quote (quote 3) has no empty line after it: it is never published\n"
       "Q.TXT: 2 complete quotes\n"},
  };
  // Each case must be unsound and must produce exactly its expected report.
  for (const auto& c : cases) {
    const Checked checked = Check(c.bytes, c.options);
    EXPECT_FALSE(checked.sound) << c.name;
    EXPECT_EQ(checked.report, c.report) << c.name;
  }
  // Without the options, width and length are nobody's business.
  EXPECT_TRUE(Check("1234567\r\nB\r\nC\r\n\r\n").sound);
}

// A finding that repeats is shown for its first lines, then counted.
TEST(CheckTest, ARepeatedFindingIsShownTenTimesThenCounted) {
  // 25 LF findings and 12 "%" findings put both kinds past kShownPerKind, which is 10.
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes += "A\nB\r\n\r\n";
  for (int i = 0; i < 12; ++i) bytes += "%\r\n\r\n";
  const Checked checked = Check(bytes);
  EXPECT_FALSE(checked.sound);
  std::string report;
  for (int i = 0; i < 10; ++i) {
    const std::string line = std::to_string(1 + 3 * i);
    report += "Q.TXT:" + line + ": LF without CR: the publisher reads lines " + line + " to " +
              std::to_string(2 + 3 * i) + " as one line\n";
  }
  for (int i = 0; i < 10; ++i) {
    report += "Q.TXT:" + std::to_string(76 + 2 * i) + ": \"%\" alone in quote " + std::to_string(26 + i) +
              ": a fortune file's separator, published as part of the quote (import reads such a file as "
              "fortune)\n";
  }
  // 25 − 10 = 15 and 12 − 10 = 2 are counted, not shown. 25 + 12 = 37 quotes are complete, since a
  // "%" line still makes a quote.
  report +=
      "Q.TXT: 15 more LFs without CR not shown\n"
      "Q.TXT: 2 more \"%\" lines in quotes not shown\n"
      "Q.TXT: 37 complete quotes\n";
  EXPECT_EQ(checked.report, report);
}

// Random mode draws from the first 32767 quotes, as the publisher numbers
// them: empty quotes count.
TEST(CheckTest, QuotesPastWhatRandomModeDraws) {
  std::string bytes = "\r\n";
  for (int i = 0; i < 32765; ++i) bytes += "Q\r\n\r\n";
  EXPECT_EQ(Check(bytes + "Last\r\n\r\n").report,
            "Q.TXT:1: empty line at the start: quote 1 is empty, and choosing it ends in the fault report\n"
            "Q.TXT: 32766 complete quotes\n");
  EXPECT_EQ(Check(bytes + "Last\r\n\r\nOne more\r\n\r\nAnd\r\n\r\n").report,
            "Q.TXT:1: empty line at the start: quote 1 is empty, and choosing it ends in the fault report\n"
            "Q.TXT:65534: quote 32768 begins here: random mode draws from the first 32767 quotes only, never "
            "this one or any after it\n"
            "Q.TXT: 32768 complete quotes\n");
}

// Unlike the check's complete count, counted includes an unfinished last quote ("A\r\n\r\nB" gives
// 2) and an empty one ("A\r\n\r\n\r\nB" gives 3), and an empty file gives 1. stored is counted
// held to 32767 at most.
TEST(CheckTest, CountedAndStoredCounts) {
  const struct {
    std::string bytes;
    long counted;
    long stored;
  } cases[] = {
      {"", 1, 1},
      {"A\r\n\r\nB", 2, 2},
      {"A\r\n\r\nB\r\n\r\n", 2, 2},
      {"A\r\n\r\n\r\nB", 3, 3},
      {"A\n\nB\n\n", 2, 2},
      {[] {
         // 40000 complete quotes push counted past 32767, so the case shows stored held at 32767
         // while counted keeps 40000.
         std::string many;
         for (int i = 0; i < 40000; ++i) many += "Q\r\n\r\n";
         return many;
       }(),
       40000, 32767},
  };
  for (const auto& c : cases) {
    // A fresh file system for each case, with the file under the name "Q".
    platform::MemoryFileSystem fs;
    fs.files["Q"] = c.bytes;
    auto file = fs.Open("Q", platform::Access::kInput);
    const QuoteCountResult count = CountQuoteFile(*file);
    EXPECT_EQ(count.counted, c.counted) << c.bytes;
    EXPECT_EQ(count.stored, c.stored) << c.bytes;
  }
}

}  // namespace
}  // namespace pithy
