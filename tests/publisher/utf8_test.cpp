// Output for a UTF-8 reader: targets marked utf-8 (a motd), the console in a
// UTF-8 locale, and the site text given in UTF-8.
#include <gtest/gtest.h>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

// A German quote in code page 437, as the quote file holds it: 0x81 is
// "ü", 0x94 "ö", 0x84 "ä", 0xE1 "ß".
const std::string kQuotes =
    "Gl\x81"
    "ck geh\x94rt dem T\x81"
    "chtigen,\r\nein Ph\x84nomen der Gr\x94\xE1"
    "e.\r\n\r\n";

// The block of 20 September 1992 after that quote, the same in both
// encodings but for the quote's own characters.
const std::string kDayLines =
    "\r\n"
    "Quote created on: Sunday, September 20, 1992\r\n"
    "Information on: 09-20-1992 It is the 264 day in the year\r\n"
    "It is the 33866 day of the century. Christmas is 95 days from now!\r\n";
const std::string kCp437Quote =
    "Gl\x81"
    "ck geh\x94rt dem T\x81"
    "chtigen,\r\nein Ph\x84nomen der Gr\x94\xE1"
    "e.\r\n";
const std::string kUtf8Quote = "Glück gehört dem Tüchtigen,\r\nein Phänomen der Größe.\r\n";

const std::string kNotice = " A new quote every day from your sysop's collection ";

// What the targets of a run get: the source's bytes are never converted,
// only what is spliced into them.
TEST(Utf8TargetTest, AMotdBesideCp437AndAnsiScreensInOneRun) {
  Board board;
  board.WriteConfig(BoardConfig('S', 0));
  board.Write("QUOTES.TXT", kQuotes);
  board.Write("PITHYDAY.FIL",
              "WELCOME.SRC,WELCOME.BBS,[Q],1\r\n"
              "LOGON.SRC,LOGON.ANS,[Q],2\r\n"
              "MOTD.SRC,motd,[Q],1,utf-8\r\n"
              "MOTD.SRC,motd.ans,[Q],2,UTF-8\r\n");
  // A CP437 screen with a box, ANSI art with its SAUCE record, and a Linux
  // motd template written in UTF-8.
  const std::string welcome = "\xC9\xCD\xCD\xBB\r\n[Q]\r\n\xC8\xCD\xCD\xBC\r\n";
  const std::string logon =
      "\x1B[1;33mHallo\x1B[0m\r\n[Q]\r\n\x1A"
      "SAUCE00\xFE\x81";
  const std::string motd = "Willkommen auf Müllers Rechner\n[Q]\nGrüße aus Köln\n";
  board.Write("WELCOME.SRC", welcome);
  board.Write("LOGON.SRC", logon);
  board.Write("MOTD.SRC", motd);

  const Outcome out = board.Run({});
  ASSERT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(out.screen, "");

  EXPECT_EQ(board.Read("WELCOME.BBS"), "\xC9\xCD\xCD\xBB\r\n" + kCp437Quote + kDayLines +
                                           "\xFE PITHYDAY 4.03 \xFE  \xFE\r\n"
                                           "\xFE" +
                                           kNotice + "\xFE\r\n\xC8\xCD\xCD\xBC\r\n");
  EXPECT_EQ(board.Read("LOGON.ANS"), "\x1B[1;33mHallo\x1B[0m\r\n" + kCp437Quote + kDayLines +
                                         "\x1B[31;44;1m\xFE PITHYDAY 4.03 \xFE  \xFE\r\n"
                                         "\xFE" +
                                         kNotice +
                                         "\xFE\x1B[0m\r\n\x1A"
                                         "SAUCE00\xFE\x81");
  EXPECT_EQ(board.Read("motd"),
            "Willkommen auf Müllers Rechner\n"
            "Glück gehört dem Tüchtigen,\nein Phänomen der Größe.\n"
            "\n"
            "Quote created on: Sunday, September 20, 1992\n"
            "Information on: 09-20-1992 It is the 264 day in the year\n"
            "It is the 33866 day of the century. Christmas is 95 days from now!\n"
            "■ PITHYDAY 4.03 ■  ■\n"
            "■" +
                kNotice +
                "■\n"
                "Grüße aus Köln\n");
  EXPECT_EQ(board.Read("motd.ans"),
            "Willkommen auf Müllers Rechner\n"
            "Glück gehört dem Tüchtigen,\nein Phänomen der Größe.\n"
            "\n"
            "Quote created on: Sunday, September 20, 1992\n"
            "Information on: 09-20-1992 It is the 264 day in the year\n"
            "It is the 33866 day of the century. Christmas is 95 days from now!\n"
            "\x1B[31;44;1m■ PITHYDAY 4.03 ■  ■\n"
            "■" +
                kNotice +
                "■\x1B[0m\n"
                "Grüße aus Köln\n");
  // The console under LC_ALL=C: today's bytes, whatever the targets are.
  EXPECT_EQ(out.console,
            "PITHYDAY 4.03 - quote of the day for your board\r\n"
            "Quote number: 1 chosen(Sequential)... Searching for quote...\r\n"
            "Quote:\r\n" +
                kCp437Quote +
                "WELCOME.SRC >>> WELCOME.BBS\r\n"
                "LOGON.SRC >>> LOGON.ANS\r\n"
                "MOTD.SRC >>> motd\r\n"
                "MOTD.SRC >>> motd.ans\r\n");
}

// Only a fifth field of the line itself, and only utf-8 in any case of
// letters, makes a UTF-8 target; anything else there is ignored with a
// warning, and a shorter line after a utf-8 line is a CP437 target.
TEST(Utf8TargetTest, TheFifthField) {
  const std::string cp437 =
      "[\r\n" + kCp437Quote + kDayLines + "* PITHYDAY 4.03 *  *\r\n*" + kNotice + "*\r\n]\r\n";
  const std::string utf8 =
      "[\r\n" + kUtf8Quote + kDayLines + "* PITHYDAY 4.03 *  *\r\n*" + kNotice + "*\r\n]\r\n";
  const std::string noCredit = "[\r\n" + kCp437Quote + kDayLines + "]\r\n";
  const struct {
    const char* name;
    std::string targets;
    std::string second;  // D2 after the run; D1 is a utf-8 target each time
    std::string screen;
  } cases[] = {
      {"utf-8 in capitals and small letters", "S,D1,[Q],0,utf-8\r\nS,D2,[Q],0,Utf-8\r\n", utf8, ""},
      {"a sixth field is dropped", "S,D1,[Q],0,utf-8\r\nS,D2,[Q],0,UTF-8,x\r\n", utf8, ""},
      {"four fields after a utf-8 line", "S,D1,[Q],0,utf-8\r\nS,D2,[Q],0\r\n", cp437, ""},
      {"three fields after a utf-8 line", "S,D1,[Q],0,utf-8\r\nS,D2,[Q]\r\n", noCredit, ""},
      {"another word", "S,D1,[Q],0,utf-8\r\nS,D2,[Q],0,latin1\r\n", cp437,
       "pithyday: warning: target line for D2: fifth field 'latin1' ignored; only utf-8 is known there\n"},
      {"utf8 without the hyphen", "S,D1,[Q],0,utf-8\r\nS,D2,[Q],0,utf8\r\n", cp437,
       "pithyday: warning: target line for D2: fifth field 'utf8' ignored; only utf-8 is known there\n"},
      {"a blank is part of the field", "S,D1,[Q],0,utf-8\r\nS,D2,[Q],0, utf-8\r\n", cp437,
       "pithyday: warning: target line for D2: fifth field ' utf-8' ignored; only utf-8 is known there\n"},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', 0));
    board.Write("QUOTES.TXT", kQuotes);
    board.Write("PITHYDAY.FIL", c.targets);
    board.Write("S", "[\r\n[Q]\r\n]\r\n");
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_EQ(board.Read("D1"), utf8) << c.name;
    EXPECT_EQ(board.Read("D2"), c.second) << c.name;
    EXPECT_EQ(out.screen, c.screen) << c.name;
  }
}

}  // namespace
}  // namespace pithy::e2e
