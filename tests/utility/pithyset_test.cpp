// pithyset as the sysop meets it: started in an 80x25 terminal in a scratch
// board directory, driven by keys, judged by the cells on the screen and the
// bytes of the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_command.h"
#include "tests/support/test_support.h"
#include "tests/utility/terminal_harness.h"

#ifndef PITHYSET_PATH
#error "PITHYSET_PATH must name the built pithyset"
#endif

namespace harness {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 5s;

// Palette numbers the utility uses.
constexpr int kBlack = 0, kBlue = 1, kLightGrey = 7, kLightRed = 12, kYellow = 14, kWhite = 15;

const std::string kTitle = std::string(29, ' ') + "PITHYDAY CONFIG";
const std::string kMenuLines[] = {
    "2)  Setup paths and files",
    "3)  Reindex Quote file(required only for random mode)",
    "4)  Test system for PITHYDAY compatiblilty",
    "5)  Exit program",
};

std::string Padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

using pithy::test::DefaultRecordBytes;
using pithy::test::PatternRecord;
using pithy::test::WithQuoteCount;

// Pattern records here hold a mode and switches that the setup screen
// itself would take.
const pithy::test::PatternValues kScreenValues{.quoteMode = 'R', .switches = "YnY"};

std::string NumberText(std::int32_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

// The rows 5 to 11 of the setup screen for a record.
std::vector<std::string> SetupRows(const std::string& record) {
  std::int32_t lastQuote = 0;
  for (int i = 3; i >= 0; --i) {
    lastQuote = static_cast<std::int32_t>(static_cast<std::uint32_t>(lastQuote) << 8 |
                                          static_cast<unsigned char>(record[152 + i]));
  }
  return {
      "1) Path and filename for quote file: " + record.substr(4, 40),
      "2) Use R)andom or S)equential quotes " + record.substr(46, 1),
      "3) Last quote(do not change)       :" + NumberText(lastQuote) + " ",
      "4) Include date in quote             " + record.substr(156, 1),
      "5) Include Calendar in quote         " + record.substr(157, 1),
      "6) Include Day information in quote  " + record.substr(158, 1),
      "9) Save and/or exit",
  };
}

class PithysetTest : public ::testing::Test {
 protected:
  // The program ends before its directory goes.
  void TearDown() override { terminal_.reset(); }

  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  void Put(const std::string& name, const std::string& bytes) const { scratch_.Write(name, bytes); }
  std::string Get(const std::string& name) const { return scratch_.Read(name); }

  TerminalHarness& Start(std::string typedAhead = {}, int rows = 25, int columns = 80) {
    terminal_ = std::make_unique<TerminalHarness>(
        Launch{PITHYSET_PATH, {}, dir_.string(), {}, std::move(typedAhead), rows, columns});
    return *terminal_;
  }

  // The star border whole in one of its five phases, in light red on black.
  // The animation runs on, so a look may fall in the middle of a phase;
  // callers wait for a whole one.
  static bool BorderShown(const TerminalHarness& t) { return BorderPhase(t) != 0; }
  // The phase (1 to 5) of the border shown whole; 0 for none.
  static int BorderPhase(const TerminalHarness& t) {
    constexpr std::uint8_t kStar = '*', kBlank = ' ';
    for (int p = 1; p <= 5; ++p) {
      bool whole = true;
      for (int c = 1; c <= 80 && whole; ++c) {
        whole = t.Cp437At(1, c) == ((p + c) % 5 == 2 ? kStar : kBlank) &&
                t.Cp437At(18, c) == ((c + 5 - p) % 5 == 1 ? kStar : kBlank);
      }
      for (int r = 2; r <= 17 && whole; ++r) {
        const std::uint8_t star = (r + p) % 5 == 1 ? kStar : kBlank;
        whole = t.Cp437At(r, 80) == star && t.Cp437At(19 - r, 1) == star;
      }
      if (whole) return BorderColoured(t) ? p : 0;
    }
    return 0;
  }
  // The border seen to come round: a phase after a later one. The animation
  // asks for a key before each round, so a key waiting for it would have
  // ended it.
  bool BorderComesRound() const {
    int latest = 0;
    return terminal_->WaitFor(
        [&](const TerminalHarness& t) {
          const int phase = BorderPhase(t);
          if (phase != 0 && phase < latest) return true;
          latest = std::max(latest, phase);
          return false;
        },
        kWait);
  }
  static bool BorderColoured(const TerminalHarness& t) {
    for (int c = 1; c <= 80; ++c) {
      for (int r : {1, 18}) {
        const Cell cell = t.CellAt(r, c);
        if (cell.codePoint == U'*' && (cell.foreground != kLightRed || cell.background != kBlack))
          return false;
      }
    }
    for (int r = 2; r <= 17; ++r) {
      for (int c : {1, 80}) {
        const Cell cell = t.CellAt(r, c);
        if (cell.codePoint == U'*' && (cell.foreground != kLightRed || cell.background != kBlack))
          return false;
      }
    }
    return true;
  }

  bool MenuShown(std::chrono::milliseconds wait = kWait) const {
    return terminal_->WaitFor(
        [](const TerminalHarness& t) {
          return t.TextAt(2, 20, 9) == "Main Menu" && t.TextAt(15, 10, 24) == "Please select option: >>" &&
                 t.TextAt(15, 34, 5) == "     " && t.Cursor() == std::make_pair(15, 34);
        },
        wait);
  }

  // Title screen, a key, and the main menu waiting for its answer.
  void StartToMenu() {
    Start();
    ASSERT_TRUE(terminal_->WaitFor(BorderShown, kWait)) << terminal_->ScreenText();
    terminal_->Send(" ");
    ASSERT_TRUE(MenuShown()) << terminal_->ScreenText();
  }

  // Option 5 from the menu: the program ends normally.
  void Exit() {
    ASSERT_TRUE(MenuShown()) << terminal_->ScreenText();
    terminal_->Send("5\r");
    ASSERT_EQ(terminal_->WaitExit(kWait), 0) << terminal_->ScreenText();
  }

  // The colours of a run of cells.
  void ExpectColours(int row, int column, std::size_t length, int foreground, int background) const {
    for (int c = column; c < column + static_cast<int>(length); ++c) {
      const Cell cell = terminal_->CellAt(row, c);
      EXPECT_EQ(cell.foreground, foreground) << "row " << row << " column " << c;
      EXPECT_EQ(cell.background, background) << "row " << row << " column " << c;
    }
  }
  void ExpectWholeScreenOn(int background) const {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(terminal_->CellAt(r, c).background, background) << "row " << r << " column " << c;
      }
    }
  }

  // A choice of the setup screen and its entry, then the screen drawn afresh
  // with the field's row as expected.
  void Edit(char choice, const std::vector<std::string>& prompt, const std::string& entry, int fieldRow,
            const std::string& fieldText) {
    const int entryRow = 16 + static_cast<int>(prompt.size());
    ASSERT_TRUE(terminal_->WaitFor(
        [](const TerminalHarness& t) { return t.Cursor() == std::make_pair(15, 21); }, kWait))
        << terminal_->ScreenText();
    terminal_->Send(std::string(1, choice) + "\r");
    ASSERT_TRUE(terminal_->WaitFor(
        [&](const TerminalHarness& t) { return t.Cursor() == std::make_pair(entryRow, 3); }, kWait))
        << choice << "\n"
        << terminal_->ScreenText();
    for (std::size_t i = 0; i < prompt.size(); ++i) {
      EXPECT_EQ(terminal_->RowText(16 + static_cast<int>(i)), Padded(prompt[i]));
    }
    EXPECT_EQ(terminal_->TextAt(entryRow, 1, 2), "? ");
    terminal_->Send(entry + "\r");
    ASSERT_TRUE(terminal_->WaitFor(
        [&](const TerminalHarness& t) {
          return t.RowText(fieldRow) == Padded(fieldText) && t.RowText(16) == Padded("");
        },
        kWait))
        << choice << "\n"
        << terminal_->ScreenText();
  }

  // Every cell on the background; every character in the foreground.
  void ExpectScreenColours(int foreground, int background) const {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const Cell cell = terminal_->CellAt(r, c);
        ASSERT_EQ(cell.background, background) << "row " << r << " column " << c;
        if (cell.codePoint != U' ') {
          ASSERT_EQ(cell.foreground, foreground) << "row " << r << " column " << c;
        }
      }
    }
  }

  // Option 2 from the menu, up to the setup screen waiting for a choice.
  void OpenSetup() {
    terminal_->Send("2\r");
    ASSERT_TRUE(terminal_->WaitFor(
        [](const TerminalHarness& t) {
          return t.TextAt(2, 20, 11) == "Setup Paths" && t.Cursor() == std::make_pair(15, 21);
        },
        kWait))
        << terminal_->ScreenText();
  }

  void ExpectSetupScreen(const std::string& record) const {
    EXPECT_EQ(terminal_->RowText(2), Padded(std::string(19, ' ') + "Setup Paths"));
    const auto rows = SetupRows(record);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(terminal_->RowText(5 + static_cast<int>(i)), Padded(rows[i])) << i;
    }
    EXPECT_EQ(terminal_->RowText(15), Padded("Please enter choice:"));
    ExpectScreenColours(kYellow, kBlue);
  }

  // Choice 9 and the answer to the save question, back to the menu.
  void Leave(const std::string& answer) {
    terminal_->Send("9\r");
    ASSERT_TRUE(terminal_->WaitFor(
        [](const TerminalHarness& t) {
          return t.TextAt(20, 1, 11) == "Save setup?" && t.Cursor() == std::make_pair(20, 12);
        },
        kWait))
        << terminal_->ScreenText();
    terminal_->Send(answer + "\r");
    ASSERT_TRUE(MenuShown()) << terminal_->ScreenText();
  }

  // The 80x25 corner of the window, a line per row: the characters, then
  // each cell's colours; and the cursor.
  static std::vector<std::string> Corner(const TerminalHarness& t) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) {
      std::string row = t.TextAt(r, 1, 80) + "|";
      for (int c = 1; c <= 80; ++c) {
        const Cell cell = t.CellAt(r, c);
        row += "0123456789abcdef"[cell.foreground & 15];
        row += "0123456789abcdef"[cell.background & 15];
      }
      rows.push_back(row);
    }
    const auto [cursorRow, cursorColumn] = t.Cursor();
    rows.push_back("cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorColumn));
    return rows;
  }
  bool CornerBecomes(const std::vector<std::string>& corner) const {
    return terminal_->WaitFor([&](const TerminalHarness& t) { return Corner(t) == corner; }, kWait);
  }

  // The window too small: cleared, with the one line that says so in its
  // middle.
  static std::string Notice(int rows, int columns) {
    return "The window must be at least 80x25; it is now " + std::to_string(columns) + "x" +
           std::to_string(rows) + ".";
  }
  static bool NoticeShown(const TerminalHarness& t) {
    const std::string notice = Notice(t.Rows(), t.Columns());
    const int row = (t.Rows() - 1) / 2 + 1;
    const int column = (t.Columns() - static_cast<int>(notice.size())) / 2 + 1;
    for (int r = 1; r <= t.Rows(); ++r) {
      const std::string expected = r == row ? std::string(column - 1, ' ') + notice : std::string();
      if (t.RowText(r) != Padded(expected, static_cast<std::size_t>(t.Columns()))) return false;
    }
    return true;
  }
  // Shrinks the window below the screen and waits for the notice.
  void TooSmall(int rows, int columns) {
    terminal_->Resize(rows, columns);
    ASSERT_TRUE(terminal_->WaitFor(NoticeShown, kWait)) << terminal_->ScreenText();
  }

  long Bells() const { return std::count(terminal_->Output().begin(), terminal_->Output().end(), '\a'); }

  pithy::test::ScratchDirectory scratch_;
  const fs::path dir_{scratch_.path()};
  std::unique_ptr<TerminalHarness> terminal_;
};

TEST_F(PithysetTest, TitleScreenWithItsStarBorder) {
  Start();
  ASSERT_TRUE(terminal_->WaitFor(BorderShown, kWait)) << terminal_->ScreenText();
  // Columns 1 and 80 of row 2 belong to the border.
  EXPECT_EQ(terminal_->TextAt(2, 2, 78), Padded(kTitle).substr(1, 78));
  EXPECT_EQ(terminal_->RowText(22), Padded("Press any key to start configuration..."));
  // The title texts keep their grey on black; the border is light red.
  for (int c = 30; c <= 44; ++c) {
    EXPECT_EQ(terminal_->CellAt(2, c).foreground, kLightGrey) << c;
    EXPECT_EQ(terminal_->CellAt(2, c).background, kBlack) << c;
  }
  ExpectColours(22, 1, 39, kLightGrey, kBlack);
  // Row 18's own text lies under the border.
  EXPECT_EQ(terminal_->RowText(18).find("Press"), std::string::npos);
}

TEST_F(PithysetTest, TheStarsTravelRoundTheBorder) {
  // Each phase seen once in some order proves the motion.
  Start();
  std::set<std::string> phases;
  ASSERT_TRUE(terminal_->WaitFor(
      [&](const TerminalHarness& t) {
        if (BorderShown(t)) phases.insert(t.RowText(1));
        return phases.size() == 5;
      },
      kWait))
      << phases.size() << "\n"
      << terminal_->ScreenText();
}

TEST_F(PithysetTest, KeysTypedBeforeTheBorderAreThrownAway) {
  // Typed before the program runs: keys sent after the start could come in
  // after the border has begun, and rightly end it.
  Start("xy");
  ASSERT_TRUE(terminal_->WaitFor(BorderShown, kWait)) << terminal_->ScreenText();
  // The early keys did not end it.
  EXPECT_TRUE(BorderComesRound()) << terminal_->ScreenText();
  EXPECT_EQ(terminal_->TextAt(2, 2, 78), Padded(kTitle).substr(1, 78));
  terminal_->Send("z");
  ASSERT_TRUE(MenuShown()) << terminal_->ScreenText();
}

TEST_F(PithysetTest, MainMenuTextsAndColours) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  EXPECT_EQ(terminal_->RowText(2), Padded(std::string(19, ' ') + "Main Menu"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(terminal_->RowText(7 + 2 * i), Padded(std::string(11, ' ') + kMenuLines[i]));
  }
  EXPECT_EQ(terminal_->RowText(15), Padded(std::string(9, ' ') + "Please select option: >>"));
  for (int r : {1, 3, 4, 5, 6, 8, 10, 12, 14, 16, 25}) EXPECT_EQ(terminal_->RowText(r), Padded("")) << r;
  ExpectColours(2, 20, 9, kYellow, kBlue);
  for (int i = 0; i < 4; ++i) ExpectColours(7 + 2 * i, 12, kMenuLines[i].size(), kWhite, kBlue);
  ExpectColours(15, 10, 24, kWhite, kBlue);
  ExpectWholeScreenOn(kBlue);
}

TEST_F(PithysetTest, OptionFiveEndsAndLeavesTheMenuOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  // The key that ended the border was consumed: the answer is "5" alone.
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(terminal_->TextAt(2, 20, 9), "Main Menu");
  EXPECT_EQ(terminal_->TextAt(15, 10, 25), "Please select option: >>5");
  ExpectColours(2, 20, 9, kYellow, kBlue);
  ExpectColours(7, 12, kMenuLines[0].size(), kWhite, kBlue);
  ExpectWholeScreenOn(kBlue);
}

TEST_F(PithysetTest, AnswersThatAreNotExactlyAnOptionDrawTheMenuAgain) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  for (const std::string answer : {"02", "2.0", "+2", "2x", "6", ""}) {
    terminal_->Send(answer);
    ASSERT_TRUE(terminal_->WaitForText(15, 34, answer, kWait)) << terminal_->ScreenText();
    terminal_->Send("\r");
    if (answer.empty()) {
      // Nothing on the screen tells the redraw apart: the next key must
      // land on the menu's entry.
      terminal_->Send("9");
      ASSERT_TRUE(terminal_->WaitForText(15, 34, "9 ", kWait)) << terminal_->ScreenText();
      terminal_->Send("\r");
    }
    // Drawn afresh: the typed answer is gone and nothing else ran.
    ASSERT_TRUE(MenuShown()) << answer << "\n" << terminal_->ScreenText();
  }
  EXPECT_FALSE(fs::exists(Path("PITHYDAY.CFG")));
  // Blanks around the digit are dropped: this one is option 2.
  terminal_->Send(" 2 \r");
  EXPECT_TRUE(terminal_->WaitForText(2, 20, "Setup Paths", kWait)) << terminal_->ScreenText();
}

TEST_F(PithysetTest, SetupScreenOnAMissingFileCreatesTheDefaultRecord) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  // Written at once, before any answer.
  EXPECT_EQ(Get("PITHYDAY.CFG"), DefaultRecordBytes());
  ExpectSetupScreen(DefaultRecordBytes());
  ASSERT_NO_FATAL_FAILURE(Leave("N"));
  EXPECT_EQ(Get("PITHYDAY.CFG"), DefaultRecordBytes());
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(PithysetTest, AFileOfAnotherLengthHasItsFirstRecordReplaced) {
  const std::string second = PatternRecord("SECOND", kScreenValues);
  Put("PITHYDAY.CFG", PatternRecord("FIRST", kScreenValues) + second);
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  ExpectSetupScreen(DefaultRecordBytes());
  ASSERT_NO_FATAL_FAILURE(Leave(""));
  EXPECT_EQ(Get("PITHYDAY.CFG"), DefaultRecordBytes() + second);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(PithysetTest, EveryFieldEditedAndSaved) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  const std::string longPath = "D:\\BOARD\\QUOTES\\COLLECTED\\WISDOM\\OF THE AGES.QUO";
  ASSERT_GT(longPath.size(), 40u);
  std::string expected = DefaultRecordBytes();
  // The entry takes 40 bytes as typed, the blanks before the path among
  // them; the keys past them are refused.
  expected.replace(4, 40, Padded(longPath.substr(0, 38), 40));
  expected[46] = 'R';
  expected.replace(152, 4, std::string("\xFB\xFF\xFF\xFF", 4));  // -5
  expected[156] = 'n';
  expected[157] = 'y';
  expected[158] = ' ';
  const auto rows = SetupRows(expected);

  // Blanks around an entry are dropped.
  ASSERT_NO_FATAL_FAILURE(
      Edit('1', {"Please enter selected file and directory:"}, "  " + longPath + "  ", 5, rows[0]));
  // A mode that is neither R nor S, and the empty entry, are asked again.
  ASSERT_NO_FATAL_FAILURE(
      Edit('2', {"Please enter R for random or S for sequential:"}, "x\r\rrandom", 6, rows[1]));
  ASSERT_NO_FATAL_FAILURE(
      Edit('3',
           {"Please new last quote pointer(PLEASE, leave alone)",
            "The only reason you need to change it is an 'input past end error'",
            "in PITHYDAY, or you just rebuilt the quick index file. In either case", "set this value to 0!"},
           "-5", 7, rows[2]));
  // Switches take the first character as typed; the empty entry is a blank.
  ASSERT_NO_FATAL_FAILURE(Edit('4', {"Include date?"}, "n", 8, rows[3]));
  ASSERT_NO_FATAL_FAILURE(Edit('5', {"Include calendar?"}, "yes", 9, rows[4]));
  ASSERT_NO_FATAL_FAILURE(Edit('6', {"Include date information?"}, "", 10, rows[5]));
  ExpectSetupScreen(expected);
  // Nothing is written before the save question.
  EXPECT_EQ(Get("PITHYDAY.CFG"), DefaultRecordBytes());
  ASSERT_NO_FATAL_FAILURE(Leave("y"));
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(PithysetTest, OnlyYesToTheSaveQuestionWrites) {
  const struct {
    const char* answer;
    bool written;
  } cases[] = {{"y", true}, {"Y", true}, {"yes", false}, {"N", false}, {"", false}};
  const std::string before = PatternRecord("QUOTES.TXT", kScreenValues);
  for (const auto& c : cases) {
    Put("PITHYDAY.CFG", before);
    ASSERT_NO_FATAL_FAILURE(StartToMenu());
    ASSERT_NO_FATAL_FAILURE(OpenSetup());
    ExpectSetupScreen(before);
    std::string edited = before;
    edited[157] = 'Q';
    ASSERT_NO_FATAL_FAILURE(Edit('5', {"Include calendar?"}, "Q", 9, SetupRows(edited)[4]));
    ASSERT_NO_FATAL_FAILURE(Leave(c.answer));
    // Every other byte, reserved ones included, goes back as it was read.
    EXPECT_EQ(Get("PITHYDAY.CFG"), c.written ? edited : before) << c.answer;
    ASSERT_NO_FATAL_FAILURE(Exit());
  }
}

// Standard error stays on the terminal, and gets the line there.
TEST_F(PithysetTest, WithoutATerminalOneLineAndStatusOne) {
  for (const char* redirection : {"</dev/null >/dev/null", "</dev/null", ">/dev/null"}) {
    // The shell starts pithyset with the words after the script.
    std::vector<std::string> arguments = {
        "-c", std::string("\"$0\" \"$@\" ") + redirection + "; echo \"status=$?\""};
    for (const std::string& word : pithy::test::ProgramCommand(PITHYSET_PATH)) arguments.push_back(word);
    terminal_ = std::make_unique<TerminalHarness>(Launch{"/bin/sh", arguments, dir_.string(), {}, {}});
    ASSERT_EQ(terminal_->WaitExit(kWait), 0) << redirection;
    EXPECT_EQ(terminal_->Output(),
              "pithyset: no terminal: the screens need one on standard input and output (the command words "
              "do not)\r\nstatus=1\r\n")
        << redirection;
    EXPECT_FALSE(fs::exists(Path("PITHYDAY.CFG"))) << redirection;
  }
}

// Reindexing counts the blocks and changes QuoteCount, nothing else.
TEST_F(PithysetTest, ReindexStoresTheCountAlone) {
  std::string manyEmptyLines;
  for (int i = 0; i < 40000; ++i) manyEmptyLines += "\r\n";
  const struct {
    std::string quotes;
    long count;
    const char* keys;
  } cases[] = {
      {"A\r\n\r\nB\r\n\r\n", 2, "3\r5\r"},
      {"", 1, "3\r5\r"},
      {"A\r\n\r\n\r\nB", 3, "3\r5\r"},
      // More than QuoteCount holds: the most it holds, and a notice that
      // waits for a key.
      {manyEmptyLines, 32767, "3\rx5\r"},
  };
  const std::string before = PatternRecord("QUOTES.TXT", kScreenValues);
  for (const auto& c : cases) {
    Put("PITHYDAY.CFG", before);
    Put("QUOTES.TXT", c.quotes);
    ASSERT_NO_FATAL_FAILURE(StartToMenu());
    // Reindexing asks nothing: the menu's next answer can be typed ahead.
    terminal_->Send(c.keys);
    ASSERT_EQ(terminal_->WaitExit(kWait), 0) << terminal_->ScreenText();
    EXPECT_EQ(Get("PITHYDAY.CFG"), WithQuoteCount(before, c.count)) << c.count;
  }
}

// The wait is on the screen before the quote file is opened: a FIFO in its
// place, which the open refuses at once, leaves it there above the fault line.
TEST_F(PithysetTest, ReindexShowsItsWaitBeforeItOpensTheQuoteFile) {
  ASSERT_EQ(mkfifo(Path("QUOTES.PIP").c_str(), 0600), 0);
  const std::string before = PatternRecord("QUOTES.PIP", kScreenValues);
  Put("PITHYDAY.CFG", before);
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  terminal_->Send("3\r");
  EXPECT_EQ(terminal_->WaitExit(kWait), 2) << terminal_->ScreenText();
  EXPECT_EQ(terminal_->TextAt(16, 1, 15), "Please wait....");
  // The menu left bright white on blue, and no colour is set.
  ExpectColours(16, 1, 15, kWhite, kBlue);
  EXPECT_NE(terminal_->ScreenText().find("QUOTES.PIP is not a regular file (a FIFO)"), std::string::npos)
      << terminal_->ScreenText();
  EXPECT_EQ(Get("PITHYDAY.CFG"), before);
}

// The path the setup screen took for a file that is not there: the screen
// says so in one line and saves it; reindexing then tells the sysop and goes
// back to the menu, and nothing is written.
TEST_F(PithysetTest, APathToNoFileIsSavedWithAWarningAndReindexingGoesOn) {
  const std::string warning = "Warning: no such file (yet): PITHYDAY and option 3 need the quote file there.";
  Put("QUOTES.TXT", "A\r\n\r\n");
  Put("PITHYDAY.CFG", PatternRecord("QUOTES.TXT", kScreenValues));
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  EXPECT_EQ(terminal_->RowText(13), Padded(""));
  std::string expected = PatternRecord("MISSING.QUO", kScreenValues);
  ASSERT_NO_FATAL_FAILURE(
      Edit('1', {"Please enter selected file and directory:"}, "MISSING.QUO", 5, SetupRows(expected)[0]));
  EXPECT_EQ(terminal_->RowText(13), Padded(warning));
  ExpectColours(13, 1, warning.size(), kYellow, kBlue);
  for (int r : {12, 14}) EXPECT_EQ(terminal_->RowText(r), Padded("")) << r;
  ASSERT_NO_FATAL_FAILURE(Leave("y"));
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);

  terminal_->Send("3\r");
  ASSERT_TRUE(terminal_->WaitForText(20, 1, "File not found: MISSING.QUO", kWait)) << terminal_->ScreenText();
  EXPECT_EQ(terminal_->RowText(21), Padded("Choose option 2 to give the quote file's path."));
  EXPECT_EQ(terminal_->TextAt(22, 1, 38), "Press any key to return to the menu...");
  terminal_->Send("x");
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);
}

// The path is typed on a UTF-8 terminal: the file system gets the name in
// UTF-8, so the file is found; the screen shows each character's glyph.
TEST_F(PithysetTest, AUtf8PathIsStoredAsTypedAndFound) {
  const std::string name = "Spr\303\274che.txt";
  Put(name, "A\r\n\r\nB\r\n\r\n");
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  ASSERT_NO_FATAL_FAILURE(Edit('1', {"Please enter selected file and directory:"}, name, 5,
                               "1) Path and filename for quote file: Spr\201che.txt"));
  EXPECT_EQ(terminal_->RowText(13), Padded("")) << "the file is there";
  ASSERT_NO_FATAL_FAILURE(Leave("y"));
  std::string expected = DefaultRecordBytes();
  expected.replace(4, 40, Padded(name, 40));
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);
  // Reindexing opens it by that name.
  terminal_->Send("3\r");
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Get("PITHYDAY.CFG"), WithQuoteCount(expected, 2));
  EXPECT_EQ(Bells(), 0);
}

// The path holds 40 bytes: a key that would make a 41st is refused with the
// bell, a character of two bytes as well when one byte is left.
TEST_F(PithysetTest, APathKeyPastFortyBytesIsRefusedWithTheBell) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  terminal_->Send("1\r");
  ASSERT_TRUE(
      terminal_->WaitFor([](const TerminalHarness& t) { return t.Cursor() == std::make_pair(17, 3); }, kWait))
      << terminal_->ScreenText();
  const std::string start(39, 'p');
  terminal_->Send(start + "\xc3\xbc");
  ASSERT_TRUE(terminal_->WaitFor([this](const TerminalHarness&) { return Bells() == 1; }, kWait))
      << terminal_->ScreenText();
  terminal_->Send("q");
  ASSERT_TRUE(terminal_->WaitForText(17, 1, "? " + start + "q", kWait)) << terminal_->ScreenText();
  terminal_->Send("r");
  ASSERT_TRUE(terminal_->WaitFor([this](const TerminalHarness&) { return Bells() == 2; }, kWait))
      << Bells() << "\n"
      << terminal_->ScreenText();
  terminal_->Send("\r");
  std::string expected = DefaultRecordBytes();
  expected.replace(4, 40, start + "q");
  ASSERT_TRUE(terminal_->WaitFor(
      [&](const TerminalHarness& t) { return t.RowText(5) == Padded(SetupRows(expected)[0]); }, kWait))
      << terminal_->ScreenText();
  ASSERT_NO_FATAL_FAILURE(Leave("y"));
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);
  EXPECT_EQ(Bells(), 2);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Another program truncating the quote file while reindexing runs through
// it: the fault line, nothing stored, never a short count. The file is cut
// ahead of the reading or behind it, again and again.
TEST_F(PithysetTest, ReindexOfAQuoteFileTruncatedMidwayEndsWithTheFaultLine) {
  const std::string bytes = pithy::test::MakeLargeQuoteFile().bytes;
  const std::string before = PatternRecord("QUOTES.TXT", kScreenValues);
  std::mt19937 random(23);
  int faults = 0;
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Put("PITHYDAY.CFG", before);
    Put("QUOTES.TXT", bytes);
    ASSERT_NO_FATAL_FAILURE(StartToMenu());
    terminal_->Send("3\r5\r");
    std::optional<int> status;
    if (pithy::test::CutDuringScan(terminal_->Pid(), Path("QUOTES.TXT"), random,
                                   [&] { return (status = terminal_->WaitExit(0ms)).has_value(); })) {
      status = terminal_->WaitExit(kWait);
    }
    ASSERT_TRUE(status.has_value());
    ASSERT_LT(*status, 128) << "ended by signal " << *status - 128;
    if (*status == 0) continue;  // done before the cut
    EXPECT_EQ(*status, 2);
    EXPECT_NE(terminal_->ScreenText().find("Device I/O error: QUOTES.TXT"), std::string::npos)
        << terminal_->ScreenText();
    EXPECT_EQ(Get("PITHYDAY.CFG"), before);
    ++faults;
  }
  EXPECT_GT(faults, 0) << "no run was caught in its count";
}

TEST_F(PithysetTest, CompatibilityTestRunsToItsEndAndEmptiesTheProbe) {
  Put("ZZYZY.HAT", "left from before");
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  terminal_->Send("4\r");
  ASSERT_TRUE(terminal_->WaitForText(3, 1, "Test complete....", kWait)) << terminal_->ScreenText();
  EXPECT_EQ(terminal_->RowText(1), Padded("Testing for compatibility..."));
  EXPECT_EQ(terminal_->RowText(2), Padded("Please do not press any keys during the testing..."));
  EXPECT_EQ(terminal_->RowText(3), Padded("Test complete...."));
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(terminal_->RowText(r), Padded("")) << r;
  // Cleared and written in the colours the menu left.
  ExpectScreenColours(kWhite, kBlue);
  ASSERT_TRUE(fs::exists(Path("ZZYZY.HAT")));
  EXPECT_EQ(fs::file_size(Path("ZZYZY.HAT")), 0u);
  // It waits for a key: Ctrl-L, which is none, finds it waiting, and it draws
  // the screen afresh over what another program wrote and waits on.
  const auto complete = Corner(*terminal_);
  terminal_->WriteAsAnotherProgram("\x1b[3;1HJUNK");
  terminal_->Send("\x0c");
  ASSERT_TRUE(CornerBecomes(complete)) << terminal_->ScreenText();
  EXPECT_FALSE(terminal_->WaitExit(0ms).has_value());
  terminal_->Send("x");
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(fs::file_size(Path("ZZYZY.HAT")), 0u);
}

TEST_F(PithysetTest, AProbeThatCannotBeCreatedEndsWithAFault) {
  fs::create_directory(Path("ZZYZY.HAT"));
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  terminal_->Send("4\r");
  EXPECT_EQ(terminal_->WaitExit(kWait), 2) << terminal_->ScreenText();
}

// --- The window, redraws, line editing and terminals ----------------------------

TEST_F(PithysetTest, StartedInAWindowTooSmallItWaitsUntilTheScreenFits) {
  Start({}, 20, 60);
  ASSERT_TRUE(terminal_->WaitFor(NoticeShown, kWait)) << terminal_->ScreenText();
  // One dimension short is still too small.
  ASSERT_NO_FATAL_FAILURE(TooSmall(25, 79));
  ASSERT_NO_FATAL_FAILURE(TooSmall(24, 80));
  terminal_->Resize(25, 80);
  ASSERT_TRUE(terminal_->WaitFor(BorderShown, kWait)) << terminal_->ScreenText();
  EXPECT_EQ(terminal_->TextAt(2, 2, 78), Padded(kTitle).substr(1, 78));
  EXPECT_EQ(terminal_->RowText(22), Padded("Press any key to start configuration..."));
  ExpectColours(22, 1, 39, kLightGrey, kBlack);
  for (int r : {3, 10, 17, 19, 20, 21, 23, 24, 25}) {
    EXPECT_EQ(terminal_->TextAt(r, 2, 78), std::string(78, ' ')) << r;
  }
  terminal_->Send(" ");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(PithysetTest, ALargerWindowHasTheScreenInItsCornerAndTheRestCleared) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  const auto menu = Corner(*terminal_);
  // Too narrow but tall: the notice stands on row 30, outside the corner.
  ASSERT_NO_FATAL_FAILURE(TooSmall(60, 70));
  terminal_->Resize(60, 100);
  ASSERT_TRUE(CornerBecomes(menu)) << terminal_->ScreenText();
  for (int r = 1; r <= 60; ++r) {
    for (int c = r <= 25 ? 81 : 1; c <= 100; ++c) {
      const Cell cell = terminal_->CellAt(r, c);
      ASSERT_TRUE(cell.codePoint == U' ' && cell.background == kBlack) << "row " << r << " column " << c;
    }
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The screen comes back byte for byte from what the program holds, not from
// what the terminal kept; keys typed while the window is too small go to the
// question that was asked.
TEST_F(PithysetTest, AResizeDuringTheSetupScreenAndAQuestionRedrawsItAndKeepsTheTyping) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  terminal_->Send("1");
  ASSERT_TRUE(terminal_->WaitForText(15, 21, "1", kWait)) << terminal_->ScreenText();
  const auto setup = Corner(*terminal_);
  ASSERT_NO_FATAL_FAILURE(TooSmall(20, 60));
  terminal_->Resize(25, 80);
  ASSERT_TRUE(CornerBecomes(setup)) << terminal_->ScreenText();

  terminal_->Send("\r");
  ASSERT_TRUE(
      terminal_->WaitFor([](const TerminalHarness& t) { return t.Cursor() == std::make_pair(17, 3); }, kWait))
      << terminal_->ScreenText();
  terminal_->Send("C:\\QUO");
  ASSERT_TRUE(terminal_->WaitForText(17, 1, "? C:\\QUO", kWait)) << terminal_->ScreenText();
  auto question = Corner(*terminal_);
  ASSERT_NO_FATAL_FAILURE(TooSmall(20, 60));
  terminal_->Send("TES.TXT");
  // Not drawn over the notice: the keys wait. A bounded quiet spell is the
  // only way to see that: while the window is too small the program reads
  // no keys (not even Ctrl-L), so nothing it does marks the moment the keys
  // would have been drawn.
  terminal_->Settle(200ms, 1s);
  EXPECT_TRUE(NoticeShown(*terminal_)) << terminal_->ScreenText();
  terminal_->Resize(25, 80);
  // The answer typed before the shrink and the keys typed during it, on a
  // screen otherwise as it was.
  const std::string colours = question[16].substr(81);
  question[16] = Padded("? C:\\QUOTES.TXT") + "|" + colours;
  question[25] = "cursor 17,16";
  ASSERT_TRUE(CornerBecomes(question)) << terminal_->ScreenText();

  terminal_->Send("\r");
  std::string expected = DefaultRecordBytes();
  expected.replace(4, 40, Padded("C:\\QUOTES.TXT", 40));
  ASSERT_TRUE(terminal_->WaitFor(
      [&](const TerminalHarness& t) { return t.RowText(5) == Padded(SetupRows(expected)[0]); }, kWait))
      << terminal_->ScreenText();
  ASSERT_NO_FATAL_FAILURE(Leave("y"));
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// What another program wrote on the terminal is gone after Ctrl-L, wherever
// keys are read, and Ctrl-L is no key of the screen's own.
TEST_F(PithysetTest, CtrlLDrawsTheScreenAfreshWhereverKeysAreRead) {
  const std::string junk = "\x1b[5;5H\x1b[31;42mJUNK";
  Start();
  ASSERT_TRUE(terminal_->WaitFor(BorderShown, kWait)) << terminal_->ScreenText();
  terminal_->WriteAsAnotherProgram(junk);
  terminal_->Send("\x0c");
  ASSERT_TRUE(terminal_->WaitForText(5, 5, "    ", kWait)) << terminal_->ScreenText();
  // The border still runs: Ctrl-L did not end it.
  ASSERT_TRUE(BorderComesRound()) << terminal_->ScreenText();
  EXPECT_NE(terminal_->TextAt(2, 20, 9), "Main Menu");

  terminal_->Send(" ");
  ASSERT_TRUE(MenuShown()) << terminal_->ScreenText();
  const auto menu = Corner(*terminal_);
  terminal_->WriteAsAnotherProgram(junk);
  terminal_->Send("\x0c");
  ASSERT_TRUE(CornerBecomes(menu)) << terminal_->ScreenText();

  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  terminal_->Send("4\r");
  ASSERT_TRUE(terminal_->WaitForText(17, 1, "? ", kWait)) << terminal_->ScreenText();
  terminal_->Send("n");
  ASSERT_TRUE(terminal_->WaitForText(17, 1, "? n", kWait)) << terminal_->ScreenText();
  const auto question = Corner(*terminal_);
  terminal_->WriteAsAnotherProgram(junk);
  terminal_->Send("\x0c");
  ASSERT_TRUE(CornerBecomes(question)) << terminal_->ScreenText();
  terminal_->Send("\r");
  ASSERT_TRUE(terminal_->WaitForText(8, 1, "4) Include date in quote             n", kWait))
      << terminal_->ScreenText();
  ASSERT_NO_FATAL_FAILURE(Leave("n"));

  // "Press any key": Ctrl-L is not the key.
  terminal_->Send("4\r");
  ASSERT_TRUE(terminal_->WaitForText(3, 1, "Test complete....", kWait)) << terminal_->ScreenText();
  const auto complete = Corner(*terminal_);
  terminal_->WriteAsAnotherProgram(junk);
  terminal_->Send("\x0c");
  ASSERT_TRUE(CornerBecomes(complete)) << terminal_->ScreenText();
  terminal_->Send("x");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(PithysetTest, AResizeWhileReindexingDrawsTheScreenAfresh) {
  // Holes of a sparse quote file hold the count in the middle: 256 MB of
  // zero bytes, which hold no line end, take the count a while to read, and
  // on a busy machine more than the usual wait.
  // The count tells its progress after each batch of 4096 blocks, and draws
  // it once a moment has passed since the last time: three batches and then
  // some come before the first hole, the fourth ends after it, and the fifth
  // after the second hole.
  const std::string before = PatternRecord("QUOTES.TXT", kScreenValues);
  Put("PITHYDAY.CFG", before);
  const auto blocks = [](int count) {
    std::string quotes;
    for (int i = 0; i < count; ++i) quotes += "A\r\n\r\n";
    return quotes;
  };
  constexpr off_t kHole = off_t{1} << 28;
  constexpr auto kHoleWait = 60s;
  {
    const int fd = open(Path("QUOTES.TXT").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    off_t at = 0;
    for (const std::string& part : {blocks(14000), blocks(4096), blocks(4096)}) {
      ASSERT_EQ(pwrite(fd, part.data(), part.size(), at), static_cast<ssize_t>(part.size()));
      at += static_cast<off_t>(part.size()) + kHole;
    }
    close(fd);
  }
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  terminal_->Send("3\r");
  ASSERT_TRUE(terminal_->WaitFor(
      [](const TerminalHarness& t) { return t.RowText(24).find("  quotes so far") != std::string::npos; },
      kWait))
      << terminal_->ScreenText();
  // The rows above the progress line were sent before it.
  const auto counting = Corner(*terminal_);
  terminal_->Resize(20, 60);
  ASSERT_TRUE(terminal_->WaitFor(NoticeShown, kHoleWait)) << terminal_->ScreenText();
  terminal_->Resize(25, 80);
  // The rows above the progress line as they were; the count has gone on.
  ASSERT_TRUE(terminal_->WaitFor(
      [&](const TerminalHarness& t) {
        const auto now = Corner(t);
        const std::string progress = t.RowText(24);
        const std::size_t text = progress.find("  quotes so far");
        return std::equal(now.begin(), now.begin() + 23, counting.begin()) && text != std::string::npos &&
               text > 0 && std::stol(progress.substr(0, text)) >= 3 * 4096;
      },
      kHoleWait))
      << terminal_->ScreenText();
  ASSERT_TRUE(MenuShown(kHoleWait)) << terminal_->ScreenText();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Get("PITHYDAY.CFG"), WithQuoteCount(before, 14000 + 4096 + 4096));
}

TEST_F(PithysetTest, AnEntryEditedWithEveryEditingKey) {
  ASSERT_NO_FATAL_FAILURE(StartToMenu());
  ASSERT_NO_FATAL_FAILURE(OpenSetup());
  terminal_->Send("1\r");
  ASSERT_TRUE(
      terminal_->WaitFor([](const TerminalHarness& t) { return t.Cursor() == std::make_pair(17, 3); }, kWait))
      << terminal_->ScreenText();
  const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F";
  const std::string del = "\x1b[3~", backspace = "\x7f", ctrlU = "\x15";
  terminal_->Send("junk" + ctrlU);
  ASSERT_TRUE(terminal_->WaitFor(
      [](const TerminalHarness& t) {
        return t.RowText(17) == Padded("? ") && t.Cursor() == std::make_pair(17, 3);
      },
      kWait))
      << terminal_->ScreenText();
  // C:\QUOTE.TXT, then the dot taken back with Backspace and "S." typed in
  // its place; the Q taken away with Delete and typed again.
  terminal_->Send("QUOTE.TXT" + home + "C:\\" + end + left + left + left + backspace + "S." + home + right +
                  right + right + del);
  ASSERT_TRUE(terminal_->WaitFor(
      [](const TerminalHarness& t) {
        return t.RowText(17) == Padded("? C:\\UOTES.TXT") && t.Cursor() == std::make_pair(17, 6);
      },
      kWait))
      << terminal_->ScreenText();
  terminal_->Send("Q" + end + "\r");
  std::string expected = DefaultRecordBytes();
  expected.replace(4, 40, Padded("C:\\QUOTES.TXT", 40));
  ASSERT_TRUE(terminal_->WaitFor(
      [&](const TerminalHarness& t) { return t.RowText(5) == Padded(SetupRows(expected)[0]); }, kWait))
      << terminal_->ScreenText();
  EXPECT_EQ(Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(Leave("y"));
  EXPECT_EQ(Get("PITHYDAY.CFG"), expected);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Refused in one line on standard error before anything reaches the
// terminal: not one escape sequence.
TEST_F(PithysetTest, TerminalsItCannotDriveAreRefusedBeforeTheScreenIsTouched) {
  const struct {
    const char* term;  // null: unset
    std::string line;
  } cases[] = {
      {"dumb", "pithyset: this terminal (TERM=dumb) cannot be driven: it has no cursor addressing"},
      {nullptr, "pithyset: this terminal cannot be driven: TERM is not set"},
      {"no-such-terminal",
       "pithyset: this terminal (TERM=no-such-terminal) cannot be driven: the terminfo database does not "
       "know it"},
      {"vt52",
       "pithyset: this terminal (TERM=vt52) cannot be driven: its cursor addressing is not the ECMA-48 "
       "(ANSI) one"},
      // Control bytes in TERM reach the terminal as "?".
      {"\x1b[2J\x1b]0;owned\x07xterm\x7f",
       "pithyset: this terminal (TERM=?[2J?]0;owned?xterm?) cannot be driven: the terminfo database does not "
       "know it"},
  };
  for (const auto& c : cases) {
    const std::string what = c.term == nullptr ? "unset" : c.term;
    if (c.term == nullptr) {
      std::vector<std::string> arguments = {"-u", "TERM"};
      for (const std::string& word : pithy::test::ProgramCommand(PITHYSET_PATH)) arguments.push_back(word);
      terminal_ = std::make_unique<TerminalHarness>(Launch{"/usr/bin/env", arguments, dir_.string(), {}, {}});
    } else {
      terminal_ =
          std::make_unique<TerminalHarness>(Launch{PITHYSET_PATH, {}, dir_.string(), {{"TERM", c.term}}, {}});
    }
    EXPECT_EQ(terminal_->WaitExit(kWait), 1) << what;
    EXPECT_EQ(terminal_->Output(), c.line + "\r\n") << what;
    EXPECT_EQ(terminal_->Output().find('\x1b'), std::string::npos) << what;
    EXPECT_FALSE(fs::exists(Path("PITHYDAY.CFG"))) << what;
  }
}

}  // namespace
}  // namespace harness
