// Text files of both conventions end to end: quote files, target lists and
// sources with CR LF or LF line ends, and art that carries a SAUCE record
// after its byte 26.
#include <gtest/gtest.h>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

const std::string kBannerLine = "PITHYDAY 4.03 - quote of the day for your board\r\n";

// The block and style-2 credit of 20 September 1992 for a quote of two
// lines, with the date and the day information on, in each convention.
const std::string kDosBlock =
    "Two lines\r\nof a quote.\r\n"
    "\r\n"
    "Quote created on: Sunday, September 20, 1992\r\n"
    "Information on: 09-20-1992 It is the 264 day in the year\r\n"
    "It is the 33866 day of the century. Christmas is 95 days from now!\r\n"
    "\x1B[31;44;1m\xFE PITHYDAY 4.03 \xFE  \xFE\r\n"
    "\xFE A new quote every day from your sysop's collection \xFE\x1B[0m\r\n";
const std::string kLinuxBlock =
    "Two lines\nof a quote.\n"
    "\n"
    "Quote created on: Sunday, September 20, 1992\n"
    "Information on: 09-20-1992 It is the 264 day in the year\n"
    "It is the 33866 day of the century. Christmas is 95 days from now!\n"
    "\x1B[31;44;1m\xFE PITHYDAY 4.03 \xFE  \xFE\n"
    "\xFE A new quote every day from your sysop's collection \xFE\x1B[0m\n";

const std::string kDosQuotes = "Two lines\r\nof a quote.\r\n\r\nSecond.\r\n\r\n";
const std::string kLinuxQuotes = "Two lines\nof a quote.\n\nSecond.\n\n";

// A SAUCE record: "SAUCE00", title, author, group, date, file size, data
// and file type, four type values, comment count, flags (iCE colours) and
// the font name. Its binary fields hold a CR, an LF and a byte 26, as real
// ones may.
std::string Sauce() {
  std::string record = "SAUCE00";
  auto field = [&record](const std::string& text, std::size_t width) {
    record += text + std::string(width - text.size(), ' ');
  };
  field("Welcome screen", 35);
  field("Sysop", 20);
  field("The Board", 20);
  record += "19920920";
  record += std::string("\x0D\x0A\x1A\x00", 4);  // file size
  record += std::string("\x01\x01\x50\x00\x19\x00\x00\x00\x00\x00\x00\x01", 12);
  record += std::string(22, '\0');
  return record;
}

// Each file keeps to its own convention: a destination has its source's
// line ends, whatever the quote file and the target list use; DOS files give
// today's bytes.
TEST(TextFilesTest, ConventionsOfQuoteFileTargetListAndSource) {
  const struct {
    const char* name;
    std::string quotes;
    std::string targets;
    std::string source;
    std::string destination;
  } cases[] = {
      {"all DOS", kDosQuotes, "S,D,[Q],2\r\n", "Hello\r\n[Q]\r\nBye\r\n",
       "Hello\r\n" + kDosBlock + "Bye\r\n"},
      {"a motd template", kDosQuotes, "S,D,[Q],2\r\n", "Hello\n[Q]\nBye\n",
       "Hello\n" + kLinuxBlock + "Bye\n"},
      {"all Linux", kLinuxQuotes, "S,D,[Q],2\n", "Hello\n[Q]\nBye\n", "Hello\n" + kLinuxBlock + "Bye\n"},
      {"Linux quote file, DOS source", kLinuxQuotes, "S,D,[Q],2\r\n", "Hello\r\n[Q]\r\nBye\r\n",
       "Hello\r\n" + kDosBlock + "Bye\r\n"},
      {"Linux target list, DOS source", kDosQuotes, "S,D,[Q],2\n", "Hello\r\n[Q]\r\nBye\r\n",
       "Hello\r\n" + kDosBlock + "Bye\r\n"},
      {"Linux source, last line without its LF", kDosQuotes, "S,D,[Q],2\r\n", "Hello\n[Q]\nBye",
       "Hello\n" + kLinuxBlock + "Bye\n"},
      {"Linux source without the marker", kDosQuotes, "S,D,[Z],2\r\n", "Hello\n\n[Q]\nBye",
       "Hello\n\n[Q]\nBye\n"},
      // Neither line end in it: a DOS file, as a template of one line from
      // a DOS editor is.
      {"source without any line end", kDosQuotes, "S,D,[Q],2\r\n", "[Q]", kDosBlock},
      {"source without a line end before its art metadata", kDosQuotes, "S,D,[Q],2\r\n", "[Q]\x1a" + Sauce(),
       kDosBlock + "\x1a" + Sauce()},
      {"DOS source with an LF inside a line", kDosQuotes, "S,D,[Q],2\r\n", "a\nb\r\n[Q]\r\n",
       "a\nb\r\n" + kDosBlock},
      {"DOS source with a lone CR", kDosQuotes, "S,D,[Q],2\r\n", "Hello\r[Q]\r\n", "Hello\r\n" + kDosBlock},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', 0));
    board.Write("QUOTES.TXT", c.quotes);
    board.Write("PITHYDAY.FIL", c.targets);
    board.Write("S", c.source);
    const Outcome out = board.Run({}, "1992-09-20 08:00:00");
    EXPECT_EQ(out.status, 0) << c.name << out.screen;
    // The console keeps its CR LF whatever the files use.
    EXPECT_EQ(out.console, kBannerLine +
                               "Quote number: 1 chosen(Sequential)... Searching for quote...\r\n"
                               "Quote:\r\nTwo lines\r\nof a quote.\r\nS >>> D\r\n")
        << c.name;
    EXPECT_EQ(board.Read("D"), c.destination) << c.name;
    EXPECT_EQ(board.Read("S"), c.source) << c.name << ": the source stays untouched";
  }
}

// Lines after the last empty line are not a quote in a Linux file either,
// and quotes are counted the same way: the third run wraps to quote 1.
TEST(TextFilesTest, LinuxQuoteFileInSequence) {
  Board board;
  board.WriteConfig(BoardConfig('S', 0));
  board.Write("QUOTES.TXT", "One.\n\nTwo,\nin two lines.\n\nUnfinished.\n");
  board.Write("PITHYDAY.FIL", "S,D,[Q]\n");
  board.Write("S", "[Q]\n");
  const std::string expected[] = {"One.\n\n", "Two,\nin two lines.\n\n", "One.\n\n"};
  for (const std::string& destination : expected) {
    const Outcome out = board.Run({}, "1992-09-20 08:00:00");
    EXPECT_EQ(out.status, 0) << out.screen;
    EXPECT_EQ(board.Read("D").substr(0, destination.size()), destination);
  }
  EXPECT_EQ(board.ReadConfig().LastQuote(), 1);
}

// Art with a SAUCE record after its byte 26: the destination ends with the
// byte 26 and everything after it, unchanged, after the spliced text.
TEST(TextFilesTest, SauceRecordKept) {
  const std::string sauce = Sauce();
  ASSERT_EQ(sauce.size(), 128u);
  const std::string comment = "COMNT" + std::string(64, 'c');
  const struct {
    const char* name;
    std::string source;
    std::string targets;
    std::string destination;
  } cases[] = {
      {"DOS art", "Hello\r\n[Q]\r\nBye\r\n\x1A" + sauce, "S,D,[Q],2\r\n",
       "Hello\r\n" + kDosBlock + "Bye\r\n\x1A" + sauce},
      // The CR in the record's file size does not make the art a DOS file.
      {"Linux art", "Hello\n[Q]\nBye\n\x1A" + sauce, "S,D,[Q],2\r\n",
       "Hello\n" + kLinuxBlock + "Bye\n\x1A" + sauce},
      {"a comment block and a last line without its line end", "Hello\r\n[Q]\r\nBye\x1A" + comment + sauce,
       "S,D,[Q],2\r\n", "Hello\r\n" + kDosBlock + "Bye\r\n\x1A" + comment + sauce},
      {"the marker after the byte 26 is not data", "Hello\r\n\x1A[Q]\r\n" + sauce, "S,D,[Q],2\r\n",
       "Hello\r\n\x1A[Q]\r\n" + sauce},
      {"the marker on the last line", "Hello\r\n[Q]\x1A" + sauce, "S,D,[Q],2\r\n",
       "Hello\r\n" + kDosBlock + "\x1A" + sauce},
      {"no byte 26: today's bytes", "Hello\r\n[Q]\r\nBye", "S,D,[Q],2\r\n",
       "Hello\r\n" + kDosBlock + "Bye\r\n"},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', 0));
    board.Write("QUOTES.TXT", kDosQuotes);
    board.Write("PITHYDAY.FIL", c.targets);
    board.Write("S", c.source);
    const Outcome out = board.Run({}, "1992-09-20 08:00:00");
    EXPECT_EQ(out.status, 0) << c.name << out.screen;
    EXPECT_EQ(board.Read("D"), c.destination) << c.name;
  }
}

// A source that begins with its byte 26 has no data: it stops the run as a
// 0-byte source does, and nothing of it reaches the destination.
TEST(TextFilesTest, SourceWithNothingBeforeItsByte26) {
  Board board;
  board.WriteConfig(BoardConfig('S', 0));
  board.Write("QUOTES.TXT", kDosQuotes);
  board.Write("PITHYDAY.FIL", "S,D,[Q],2\r\n");
  board.Write("S", std::string("\x1A").append(Sauce()));
  const Outcome out = board.Run({}, "1992-09-20 08:00:00");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.console.find("S >>> D\r\nFile S is 0 bytes long! Terminating!\r\n"), std::string::npos)
      << out.console;
  EXPECT_EQ(board.Read("D"), "");
}

}  // namespace
}  // namespace pithy::e2e
