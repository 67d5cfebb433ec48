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

// The console (standard output) follows the environment's locale: in a
// UTF-8 locale each byte from 128 up is its code page 437 glyph in UTF-8, in
// any other the bytes are the board's own. A file name written in UTF-8
// shows as written on a UTF-8 console.
TEST(Utf8ConsoleTest, TheLocaleDecides) {
  const std::string cp437Lines =
      "PITHYDAY 4.03 - quote of the day for your board\r\n"
      "Quote number: 1 chosen(Sequential)... Searching for quote...\r\n"
      "Quote:\r\n" +
      kCp437Quote + "Grüße.src >>> motd\r\n";
  const std::string utf8Lines =
      "PITHYDAY 4.03 - quote of the day for your board\r\n"
      "Quote number: 1 chosen(Sequential)... Searching for quote...\r\n"
      "Quote:\r\n" +
      kUtf8Quote + "Grüße.src >>> motd\r\n";
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    std::string console;
  } cases[] = {
      {"LC_ALL=C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, utf8Lines},
      {"LC_ALL=C", {{"LC_ALL", "C"}}, cp437Lines},
      {"LC_ALL=POSIX", {{"LC_ALL", "POSIX"}}, cp437Lines},
      {"LANG=C.UTF-8 alone", {{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}, utf8Lines},
      {"LC_CTYPE before LANG", {{"LC_ALL", ""}, {"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, cp437Lines},
      {"a locale the system lacks", {{"LC_ALL", "xx_NOWHERE.UTF-8"}}, cp437Lines},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', 0));
    board.Write("QUOTES.TXT", kQuotes);
    board.Write("PITHYDAY.FIL", "Grüße.src,motd,[Q],0,utf-8\n");
    board.Write("Grüße.src", "[Q]\n");
    const Outcome out = board.Run({}, "1992-09-20 12:00:00", c.env);
    EXPECT_EQ(out.status, 0) << c.name << out.screen;
    EXPECT_EQ(out.console, c.console) << c.name;
    // The locale changes the console only.
    const std::string quote = "Glück gehört dem Tüchtigen,\nein Phänomen der Größe.\n";
    EXPECT_EQ(board.Read("motd").substr(0, quote.size()), quote) << c.name;
  }
}

// The fatal report written as plain lines follows the console's rule. Its
// first line, the diagnostic, names the file as every "pithyday:" line does:
// as it is, but for control bytes (and, for a UTF-8 reader, bytes a UTF-8
// terminal would take for C1 controls), which are "?".
TEST(Utf8ConsoleTest, TheFatalReportsPlainLines) {
  const struct {
    const char* locale;
    std::string cause;
    std::string description;
  } cases[] = {
      {"C.UTF-8", "pithyday: cannot open source file: NEWS?.SRC: No such file or directory",
       "Error description:Unable to open NEWSü.SRC"},
      {"C", "pithyday: cannot open source file: NEWS\x81.SRC: No such file or directory",
       "Error description:Unable to open NEWS\x81.SRC"},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', 0));
    board.Write("QUOTES.TXT", kQuotes);
    board.Write("PITHYDAY.FIL", "NEWS\x81.SRC,NEWS.BBS,[Q]\r\n");
    const Outcome out = board.Run({}, "1992-09-20 12:00:00", {{"LC_ALL", c.locale}});
    EXPECT_EQ(out.status, 2) << c.locale;
    EXPECT_EQ(out.screen.substr(0, out.screen.find('\n')), c.cause) << c.locale;
    EXPECT_NE(out.screen.find("\n" + c.description + "\n"), std::string::npos) << c.locale << out.screen;
  }
}

// PITHYDAY_SITE given in UTF-8, as a shell or a unit file gives it, or in
// code page 437: each screen gets it in its reader's encoding, and what
// cannot be shown as it is gets one warning.
TEST(Utf8SiteTextTest, EachReaderItsOwn) {
  const struct {
    const char* name;
    std::string setting;
    std::string cp437, utf8;  // the site text in the first credit line of each
    std::string screen;
  } cases[] = {
      {"UTF-8", "Müller's BBS", "M\x81ller's BBS", "Müller's BBS", ""},
      {"code page 437", "M\x81ller's BBS", "M\x81ller's BBS", "Müller's BBS", ""},
      {"characters code page 437 lacks", "Łódź BBS",
       "?\xA2"
       "d? BBS",
       "Łódź BBS",
       "pithyday: warning: PITHYDAY_SITE holds 2 characters that code page 437 lacks: a '?' stands for each "
       "on the code-page-437 and ASCII screens\n"},
      {"too long", std::string(54, '=') + "äöü!", std::string(54, '=') + "\x84\x94",
       std::string(54, '=') + "äö",
       "pithyday: warning: PITHYDAY_SITE is longer than the 56 characters the credit line holds: its last 3 "
       "bytes are cut\n"},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', 0));
    board.Write("QUOTES.TXT", kQuotes);
    board.Write("PITHYDAY.FIL", "S,D.BBS,[Q],1\r\nS,D.TXT,[Q],1,utf-8\r\n");
    board.Write("S", "[Q]\r\n");
    const Outcome out = board.Run({}, "1992-09-20 12:00:00", {{"PITHYDAY_SITE", c.setting}});
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_EQ(out.screen, c.screen) << c.name;
    EXPECT_NE(board.Read("D.BBS").find("\xFE PITHYDAY 4.03 \xFE " + c.cp437 + " \xFE\r\n"), std::string::npos)
        << c.name << board.Read("D.BBS");
    EXPECT_NE(board.Read("D.TXT").find("■ PITHYDAY 4.03 ■ " + c.utf8 + " ■\r\n"), std::string::npos)
        << c.name << board.Read("D.TXT");
  }
}

}  // namespace
}  // namespace pithy::e2e
