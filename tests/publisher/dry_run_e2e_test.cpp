// pithyday --dry-run: everything a run does, nothing written. Each dry run
// here is followed by the real run under the same date, which it must have
// foretold.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/publisher/run_publisher.h"
#include "tests/utility/terminal_harness.h"

namespace pithy::e2e {
namespace {

const std::string kWhen = "1992-09-20 23:30:00";

// Every file of the board with its bytes.
std::map<std::string, std::string> Snapshot(const Board& board) {
  std::map<std::string, std::string> files;
  for (const std::string& name : board.NamesStartingWith("")) files[name] = board.Read(name);
  return files;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A destination of these boards as a UTF-8 terminal shows it, by the
// terminal harness's own table: their sources hold colour sequences and no
// other escape sequence, and nothing after a byte 26 is text.
std::string ForTerminal(const std::string& destination, bool utf8) {
  std::string shown;
  for (std::size_t i = 0; i < destination.size() && destination[i] != '\x1A'; ++i) {
    const auto byte = static_cast<unsigned char>(destination[i]);
    if (utf8 || byte == '\r' || byte == '\n' || byte == 27 || (byte >= 32 && byte < 127)) {
      shown += static_cast<char>(byte);
    } else {
      AppendUtf8(shown, harness::kCp437ToUnicode[byte]);
    }
  }
  return shown;
}

// A board with a screen in code page 437, ANSI art with its SAUCE record and
// a motd for UTF-8 readers, in sequential mode.
void SetUpBoard(const Board& board, std::int32_t lastQuote = 0) {
  board.WriteConfig(BoardConfig('S', lastQuote));
  board.Write("QUOTES.TXT",
              "Gl\x81"
              "ck geh\x94rt dem T\x81"
              "chtigen.\r\n\r\nDer Weg ist das Ziel.\r\n\r\n");
  board.Write("PITHYDAY.FIL",
              "WELCOME.SRC,WELCOME.BBS,[Q],1\r\n"
              "LOGON.SRC,LOGON.ANS,[Q],2\r\n"
              "MOTD.SRC,motd,[Q],0,utf-8\r\n");
  board.Write("WELCOME.SRC", "\xC9\xCD\xCD\xBB\r\n[Q]\r\n\xC8\xCD\xCD\xBC\r\n");
  board.Write("LOGON.SRC",
              "\x1B[1;33mHallo\x1B[0m\r\n[Q]\r\nTsch\x81ss\r\n\x1A"
              "SAUCE00\xFE\x81\r\n");
  board.Write("MOTD.SRC", "Willkommen auf Müllers Rechner\n[Q]\n");
  board.Write("WELCOME.BBS", "yesterday's screen\r\n");
}

TEST(DryRunTest, ShowsWhatTheRealRunThenWritesAndWritesNothing) {
  for (const bool show : {true, false}) {
    Board board;
    SetUpBoard(board);
    const auto before = Snapshot(board);
    std::vector<std::string> args = {"--dry-run"};
    if (show) args.push_back("--show");
    const Outcome dry = board.Run(args, kWhen);
    EXPECT_EQ(dry.status, 0) << dry.screen;
    EXPECT_EQ(dry.screen, "");
    EXPECT_EQ(Snapshot(board), before) << "every file's bytes, PITHYDAY.CFG's too";

    const Outcome real = board.Run({}, kWhen);
    ASSERT_EQ(real.status, 0) << real.screen;
    ASSERT_EQ(board.ReadConfig().LastQuote(), 1);
    std::string foretold = real.console;
    if (show) {
      // Each destination follows its target's console line.
      const struct {
        const char* line;
        const char* destination;
        bool utf8;
      } targets[] = {{"WELCOME.SRC >>> WELCOME.BBS\r\n", "WELCOME.BBS", false},
                     {"LOGON.SRC >>> LOGON.ANS\r\n", "LOGON.ANS", false},
                     {"MOTD.SRC >>> motd\r\n", "motd", true}};
      for (const auto& target : targets) {
        const std::size_t at = foretold.find(target.line);
        ASSERT_NE(at, std::string::npos) << target.line;
        foretold.insert(at + std::string(target.line).size(),
                        ForTerminal(board.Read(target.destination), target.utf8));
      }
    }
    EXPECT_EQ(dry.console, foretold) << (show ? "--show" : "");
  }
}

// The dry run of a board whose last quote was the file's last starts over
// at quote 1, as the real run does, and still leaves PITHYDAY.CFG alone.
TEST(DryRunTest, TheRestartAfterTheLastQuote) {
  Board board;
  SetUpBoard(board, 2);
  const std::string config = board.Read("PITHYDAY.CFG");
  const Outcome dry = board.Run({"--dry-run"}, kWhen);
  EXPECT_EQ(dry.status, 0) << dry.screen;
  EXPECT_EQ(board.Read("PITHYDAY.CFG"), config);
  EXPECT_NE(dry.console.find("Quote number: 3 chosen(Sequential)"), std::string::npos) << dry.console;
  EXPECT_NE(dry.console.find("Quote number: 1 chosen(Sequential)"), std::string::npos) << dry.console;
  const Outcome real = board.Run({}, kWhen);
  EXPECT_EQ(real.console, dry.console);
  EXPECT_EQ(board.ReadConfig().LastQuote(), 1);
}

// Stops and faults: the same exit status and console as the real run, the
// same first line of a fault report, and nothing made or emptied on the
// way, where the real run leaves an empty PITHYDAY.CFG or destination.
TEST(DryRunTest, StopsAndFaultsAsTheRealRun) {
  const struct {
    const char* name;
    std::function<void(const Board&)> change;
    int status;
  } cases[] = {
      {"no PITHYDAY.CFG", [](const Board& b) { std::remove(b.Path("PITHYDAY.CFG").c_str()); }, 1},
      {"a source of 0 bytes", [](const Board& b) { b.Write("LOGON.SRC", ""); }, 1},
      {"a missing source", [](const Board& b) { std::remove(b.Path("LOGON.SRC").c_str()); }, 2},
      {"a destination in a missing directory",
       [](const Board& b) { b.Write("PITHYDAY.FIL", "WELCOME.SRC,NODIR/WELCOME.BBS,[Q],1\r\n"); }, 2},
      {"a destination that is a directory",
       [](const Board& b) { b.Write("PITHYDAY.FIL", "MOTD.SRC,.,[Q]\r\n"); }, 2},
      {"a destination that is its source",
       [](const Board& b) { b.Write("PITHYDAY.FIL", "MOTD.SRC,MOTD.SRC,[Q]\r\n"); }, 2},
  };
  for (const auto& c : cases) {
    Board board;
    SetUpBoard(board);
    c.change(board);
    const auto before = Snapshot(board);
    const Outcome dry = board.Run({"--dry-run", "--show"}, kWhen);
    EXPECT_EQ(dry.status, c.status) << c.name << dry.screen;
    EXPECT_EQ(Snapshot(board), before) << c.name;
    const Outcome real = board.Run({}, kWhen);
    EXPECT_EQ(real.status, c.status) << c.name;
    EXPECT_EQ(dry.screen.substr(0, dry.screen.find('\n')), real.screen.substr(0, real.screen.find('\n')))
        << c.name;
    if (c.status == 1) {
      EXPECT_EQ(dry.console.substr(dry.console.rfind("\r\n", dry.console.size() - 3)),
                real.console.substr(real.console.rfind("\r\n", real.console.size() - 3)))
          << c.name;
    }
  }
}

// A mistyped dry run is no run at all: nothing is read or made.
TEST(DryRunTest, AnythingButShowAfterItIsAUsageError) {
  const std::vector<std::string> mistakes[] = {
      {"--dry-run", "--shwo"}, {"--dry-run", "--show", "x"}, {"--dry-run", "DEBUG"}};
  for (const auto& args : mistakes) {
    Board board;
    const Outcome out = board.Run(args, kWhen);
    EXPECT_EQ(out.status, 2) << args[1];
    EXPECT_EQ(out.console, "") << args[1];
    EXPECT_EQ(out.screen,
              "pithyday: --dry-run takes --show and nothing else; usage: pithyday --dry-run [--show]\n")
        << args[1];
    EXPECT_FALSE(board.Exists("PITHYDAY.CFG")) << args[1];
  }
}

}  // namespace
}  // namespace pithy::e2e
