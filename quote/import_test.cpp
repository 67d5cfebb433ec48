/*
 * Tests the importer end to end. Each collection string becomes a file in a memory file system,
 * and all of them are read in order through one Importer that writes to the memory console. After
 * Flush, the console text and the import counts are compared with what is expected. The cases
 * cover quote separators, the line and width filters with wrapping, duplicates across files and
 * formats, the text limit, characters that code page 437 lacks, the quote limit, per-file results
 * and the summary text. Every written line ends in CR LF, and every quote ends with an empty line.
 */
#include "quote/import.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/text_conventions.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

struct Imported {
  std::string quotes;
  ImportCounts counts;
};

// One Importer reads every collection, in order, so duplicates are caught across files as well as
// within one. The files are named C0, C1 and so on. Flush is called before the console is taken,
// so everything written is in it.
Imported Import(const std::vector<std::string>& collections, const ImportOptions& options) {
  platform::MemoryFileSystem fs;
  auto out = fs.Open("CON", platform::Access::kOutput);
  Importer importer(options, *out);
  for (std::size_t i = 0; i < collections.size(); ++i) {
    std::string name = "C";
    name += std::to_string(i);
    fs.files[name] = collections[i];
    auto file = fs.Open(name, platform::Access::kInput);
    importer.Read(*file);
  }
  importer.Flush();
  return {fs.console, importer.counts()};
}

// A 0 in any of the three turns that check off: Options(0, 0, 0) in the "none" case keeps all four
// quotes.
ImportOptions Options(std::size_t maxLines, std::size_t maxWidth, std::size_t wrap) {
  ImportOptions options;
  options.maxLines = maxLines;
  options.maxWidth = maxWidth;
  options.wrap = wrap;
  return options;
}

TEST(ImportTest, EveryQuoteEndsWithAnEmptyLineAndEmptyLinesInsideBecomeABlank) {
  // Six pieces lie between separators, yet in is 2: an empty quote, or one of blanks and tabs
  // only, is not counted at all. Inside "First...second", the empty line and the line of two
  // blanks each become a single blank. The leading empty line is dropped. "Last" is taken even
  // though no line end follows it.
  const Imported imported = Import({"%\n\nFirst\n\n  \nsecond\n\n%\n%\n \t \n%\nLast"}, {});
  EXPECT_EQ(imported.quotes, "First\r\n \r\n \r\nsecond\r\n\r\nLast\r\n\r\n");
  EXPECT_EQ(imported.counts.in, 2);
  EXPECT_EQ(imported.counts.out, 2);
}

// The filters, each on its own and together; a quote left out is counted
// once, under the first filter it fails.
TEST(ImportTest, Filters) {
  const std::string collection =
      "one line\n%\n"
      "two\nlines\n%\n"
      "a line of twenty-two.\n%\n"
      "three\nshort\nlines\n%\n";
  const struct {
    const char* name;
    ImportOptions options;
    std::string quotes;
    long tooManyLines;
    long tooWide;
  } cases[] = {
      {"none", Options(0, 0, 0),
       "one line\r\n\r\ntwo\r\nlines\r\n\r\na line of twenty-two.\r\n\r\nthree\r\nshort\r\nlines\r\n\r\n", 0,
       0},
      {"max lines", Options(2, 0, 0), "one line\r\n\r\ntwo\r\nlines\r\n\r\na line of twenty-two.\r\n\r\n", 1,
       0},
      {"max lines 1", Options(1, 0, 0), "one line\r\n\r\na line of twenty-two.\r\n\r\n", 2, 0},
      {"max width", Options(0, 8, 0), "one line\r\n\r\ntwo\r\nlines\r\n\r\nthree\r\nshort\r\nlines\r\n\r\n",
       0, 1},
      {"wrap instead", Options(0, 0, 10),
       "one line\r\n\r\ntwo\r\nlines\r\n\r\na line "
       "of\r\ntwenty-two\r\n.\r\n\r\nthree\r\nshort\r\nlines\r\n\r\n",
       0, 0},
      {"wrap, then count lines", Options(2, 0, 12),
       "one line\r\n\r\ntwo\r\nlines\r\n\r\na line of\r\ntwenty-two.\r\n\r\n", 1, 0},
      {"both", Options(2, 8, 0), "one line\r\n\r\ntwo\r\nlines\r\n\r\n", 1, 1},
  };
  for (const auto& c : cases) {
    const Imported imported = Import({collection}, c.options);
    EXPECT_EQ(imported.quotes, c.quotes) << c.name;
    EXPECT_EQ(imported.counts.in, 4) << c.name;
    EXPECT_EQ(imported.counts.tooManyLines, c.tooManyLines) << c.name;
    EXPECT_EQ(imported.counts.tooWide, c.tooWide) << c.name;
    // Each quote left out is counted under exactly one filter, so out is in minus the two filter
    // counts. In "both", 4 - 1 - 1 = 2.
    EXPECT_EQ(imported.counts.out, 4 - c.tooManyLines - c.tooWide) << c.name;
  }
}

// The same text after the conversions is written once, across files and
// formats; a different line break makes a different quote.
TEST(ImportTest, DuplicatesAreWrittenOnce) {
  // The first collection uses % separators and the second uses empty lines with CR LF. Curly
  // quotes become plain quotes, so "Q" in the second file is a duplicate. The tab in "Same\ttext.
  // " expands from column 4 to column 8 and the trailing blanks go, which gives a new quote.
  // "Same\r\ntext." differs by its line break. That leaves 8 in, 3 duplicates and 5 out.
  const Imported imported =
      Import({"Same text.\n%\nOther\n%\nSame\ttext.  \n%\n\xE2\x80\x9CQ\xE2\x80\x9D\n%\n",
              "\"Q\"\r\n\r\nSame text.\r\n\r\nOther\r\n\r\nSame\r\ntext.\r\n\r\n"},
             {});
  EXPECT_EQ(imported.quotes,
            "Same text.\r\n\r\nOther\r\n\r\nSame    text.\r\n\r\n\"Q\"\r\n\r\nSame\r\ntext.\r\n\r\n");
  EXPECT_EQ(imported.counts.in, 8);
  EXPECT_EQ(imported.counts.duplicates, 3);
  EXPECT_EQ(imported.counts.out, 5);
}

// A quote the publisher could not hold is left out, whatever the options.
TEST(ImportTest, AQuoteLongerThanTheTextLimitIsLeftOut) {
  // 32765 bytes and CR LF: exactly the limit.
  const std::string fits(kMaxText - 2, 'x');
  // fits plus CR LF is exactly kMaxText, and over is one byte more. huge has 3000 lines of 1000
  // bytes. endless has a single line longer than the reader keeps. All three except fits count as
  // tooLong, and with "end" that makes 5 in.
  const std::string over(kMaxText - 1, 'y');
  std::string huge;
  for (int i = 0; i < 3000; ++i) huge += std::string(999, 'z') + "\n";
  // One line longer than the reader keeps: counted all the same.
  const std::string endless(CollectionReader::kMaxEntry + 1, 'w');
  const Imported imported =
      Import({fits + "\n%\n" + over + "\n%\n" + huge + "%\n" + endless + "\n%\nend\n"}, {});
  EXPECT_EQ(imported.quotes, fits + "\r\n\r\nend\r\n\r\n");
  EXPECT_EQ(imported.counts.in, 5);
  EXPECT_EQ(imported.counts.tooLong, 3);
  EXPECT_EQ(imported.counts.out, 2);
}

// A quote is left out when more than the chosen share of its characters
// would be written as "?"; by default, when any would.
TEST(ImportTest, QuotesThatCannotBeShownAreLeftOut) {
  // Six letters of Cyrillic in a quote of 24 characters shown (blanks aside):
  // a quarter.
  const std::string collection =
      "Plain.\n%\n"
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 means hello, friends\n%\n"
      "Caf\xC3\xA9 \xE2\x80\x94 fine.\n";
  // The Cyrillic quote shows 6 of its 24 characters as "?", which is 25 percent. At 0 and 20
  // percent it is left out as unconvertible. At 25 it is kept, because only a share above the
  // setting leaves a quote out. The last quote's e acute is in the code page and its dash is
  // transliterated, so it is always written.
  const struct {
    std::size_t percent;
    std::string quotes;
    long unconvertible;
    long replaced;
  } cases[] = {
      {0, "Plain.\r\n\r\nCaf\x82 - fine.\r\n\r\n", 1, 0},
      {20, "Plain.\r\n\r\nCaf\x82 - fine.\r\n\r\n", 1, 0},
      {25, "Plain.\r\n\r\n?????? means hello, friends\r\n\r\nCaf\x82 - fine.\r\n\r\n", 0, 6},
      {100, "Plain.\r\n\r\n?????? means hello, friends\r\n\r\nCaf\x82 - fine.\r\n\r\n", 0, 6},
  };
  for (const auto& c : cases) {
    ImportOptions options;
    options.unconvertiblePercent = c.percent;
    const Imported imported = Import({collection}, options);
    EXPECT_EQ(imported.quotes, c.quotes) << c.percent;
    EXPECT_EQ(imported.counts.in, 3) << c.percent;
    EXPECT_EQ(imported.counts.unconvertible, c.unconvertible) << c.percent;
    EXPECT_EQ(imported.counts.replaced, c.replaced) << c.percent;
    EXPECT_EQ(imported.counts.transliterated, 1) << c.percent;
  }
}

// The limit counts quotes written: duplicates and filtered quotes do not
// use it up.
TEST(ImportTest, TheLimitCountsQuotesWritten) {
  // Trace: A is written (1); the second A is a duplicate; "B\nB" has too many lines; C is written
  // (2), reaching the limit; D is past the limit. The last C counts as a duplicate, not as past
  // the limit, so the duplicate check comes first.
  ImportOptions options;
  options.limit = 2;
  options.maxLines = 1;
  const Imported imported = Import({"A\n%\nA\n%\nB\nB\n%\nC\n%\nD\n%\nC\n"}, options);
  EXPECT_EQ(imported.quotes, "A\r\n\r\nC\r\n\r\n");
  EXPECT_EQ(imported.counts.in, 6);
  EXPECT_EQ(imported.counts.out, 2);
  EXPECT_EQ(imported.counts.duplicates, 2);
  EXPECT_EQ(imported.counts.tooManyLines, 1);
  EXPECT_EQ(imported.counts.pastLimit, 1);
}

// Each file tells its format and what it gave; one that is not text gives
// nothing.
TEST(ImportTest, EachCollectionReportsItsFormat) {
  // The importer is driven by hand here so that the CollectionResult of each Read is kept. F's
  // inner empty line becomes a blank, and Q's C was already written from F. N holds a NUL byte, so
  // it is refused as not text and gives no quotes.
  platform::MemoryFileSystem fs;
  auto out = fs.Open("CON", platform::Access::kOutput);
  Importer importer({}, *out);
  fs.files["F"] = "A\n\nB\n%\nC\n";
  fs.files["Q"] = "C\r\n\r\nD\r\n\r\n";
  fs.files["N"] = std::string("E\n\0\n", 4);
  std::vector<CollectionResult> results;
  for (const char* name : {"F", "Q", "N"}) {
    auto file = fs.Open(name, platform::Access::kInput);
    results.push_back(importer.Read(*file));
  }
  importer.Flush();
  EXPECT_EQ(results[0].format, CollectionFormat::kFortune);
  EXPECT_EQ(results[0].in, 2);
  EXPECT_EQ(results[0].out, 2);
  EXPECT_EQ(results[1].format, CollectionFormat::kQuotes);
  EXPECT_EQ(results[1].in, 2);
  EXPECT_EQ(results[1].out, 1);  // C came before
  EXPECT_EQ(results[2].notText, "not text: it holds 1 NUL byte");
  EXPECT_EQ(results[2].in, 0);
  EXPECT_EQ(fs.console, "A\r\n \r\nB\r\n\r\nC\r\n\r\nD\r\n\r\n");
}

// Only the counts that are not zero add a line or a clause, and a count of 1 takes the singular.
// The left-out clauses name the maxLines and maxWidth from the options.
TEST(ImportTest, Summary) {
  ImportCounts counts;
  counts.in = 12;
  counts.out = 7;
  EXPECT_EQ(ImportSummary(counts, Options(20, 78, 0)), "pithyquote: 12 quotes in, 7 out\n");
  counts.duplicates = 1;
  counts.tooManyLines = 2;
  counts.tooWide = 1;
  counts.tooLong = 1;
  counts.transliterated = 1;
  counts.replaced = 3;
  EXPECT_EQ(
      ImportSummary(counts, Options(20, 78, 0)),
      "pithyquote: 12 quotes in, 7 out\n"
      "pithyquote: left out: 1 duplicate, 2 with more than 20 lines, 1 with a line wider than 78 columns, "
      "1 longer than 32767 bytes\n"
      "pithyquote: 1 character transliterated\n"
      "pithyquote: warning: 3 characters with no likeness in code page 437 written as \"?\"\n");
  // Resetting to {} zeroes every count, so each following check starts clean.
  counts = {};
  counts.in = 1;
  counts.duplicates = 2;
  EXPECT_EQ(ImportSummary(counts, {}), "pithyquote: 1 quote in, 0 out\npithyquote: left out: 2 duplicates\n");
  counts = {};
  // 40000 out is more than 32767, so the random-mode warning appears: 40000 - 32767 = 7233 quotes
  // are never drawn.
  counts.in = 40010;
  counts.out = 40000;
  counts.unconvertible = 4;
  counts.pastLimit = 6;
  counts.skippedFiles = 2;
  ImportOptions options;
  options.limit = 40000;
  EXPECT_EQ(ImportSummary(counts, options),
            "pithyquote: 40010 quotes in, 40000 out\n"
            "pithyquote: left out: 4 with characters that code page 437 lacks, 6 past the limit of 40000\n"
            "pithyquote: warning: random mode draws from the first 32767 quotes only: 7233 are never drawn "
            "(--limit 32767 writes no more)\n"
            "pithyquote: 2 files passed over\n");
}

}  // namespace
}  // namespace pithy
