/*
 * Checks the code-page table against the system's iconv converter and against its own reverse
 * lookup, then runs the harness on /bin/sh scripts that print escape sequences, read keys, report
 * their terminal size and environment, exit or hang. Each terminal case gets its own harness and
 * child process, waits with a timeout for text or for the exit, and then reads cells, text, cursor
 * or raw output. Nothing is shared between cases, and each harness's destructor kills a child that
 * is still running.
 */
#include "tests/utility/terminal_harness.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace harness {
namespace {

using namespace std::chrono_literals;

// Program, arguments and three empty fields (directory, environment, typed-ahead keys), so the
// window keeps its default 25x80.
Launch Shell(const std::string& script) { return {"/bin/sh", {"-c", script}, {}, {}, {}}; }

TEST(Cp437Test, TableAgreesWithTheSystemConverterOnPrintableBytes) {
  // The converter leaves 0..31 and 127 as controls; the screen shows glyphs
  // there, so those come from the table alone.
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  // iconv_open reports failure as (iconv_t)-1, and nothing below can run without a converter.
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    char in = static_cast<char>(byte);
    char32_t out = 0;
    char* inp = &in;
    auto* outp = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    // Each byte is converted on its own: one byte in, one four-byte UTF-32 unit out.
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1)) << byte;
    EXPECT_EQ(kCp437ToUnicode[byte], out) << byte;
  }
  iconv_close(cd);
}

TEST(Cp437Test, EveryGlyphMapsBackToItsByte) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(Cp437Byte(kCp437ToUnicode[byte]), byte) << byte;
  }
  EXPECT_EQ(Cp437Byte(U'\u20AC'), std::nullopt);  // the euro sign is not in the code page
}

TEST(TerminalHarnessTest, CellsAndColours) {
  const struct {
    const char* script;
    int row, column;
    char32_t glyph;
    int foreground, background;
  } cases[] = {
      {"printf '\\033[44;33mX'", 1, 1, U'X', 6, 1},
      {"printf '\\033[41;34mX'", 1, 1, U'X', 1, 4},
      {"printf '\\033[1;33;44mX'", 1, 1, U'X', 14, 1},
      {"printf '\\033[97;42mX'", 1, 1, U'X', 15, 2},
      {"printf '\\033[36;45mX'", 1, 1, U'X', 3, 5},
      {"printf '\\033[7;31mX'", 1, 1, U'X', 0, 4},
      {"printf '\\033[38;2;250;250;70mX'", 1, 1, U'X', 14, 0},
      {"printf '\\033[3;5HX'", 3, 5, U'X', 7, 0},
      {"printf '\\033[25;80H\\342\\226\\210'", 25, 80, U'\u2588', 7, 0},
  };
  // Worked colours: 44;33 is ANSI blue background 4 and yellow foreground 3, giving palette 1 and
  // brown 6. Bold 33 becomes ANSI 11, which is 6 + 8 = 14. 97 is ANSI 15, which is 7 + 8 = 15.
  // 7;31 swaps red 4 with the default background 0. The direct colour 250,250,70 is expected to
  // come out as 14, bright yellow.
  for (const auto& c : cases) {
    TerminalHarness terminal(Shell(c.script));
    // WaitExit settles the last output, so the cells read afterwards hold everything the script
    // wrote.
    ASSERT_EQ(terminal.WaitExit(5s), 0) << c.script;
    const Cell cell = terminal.CellAt(c.row, c.column);
    EXPECT_EQ(cell.codePoint, c.glyph) << c.script;
    EXPECT_EQ(cell.foreground, c.foreground) << c.script;
    EXPECT_EQ(cell.background, c.background) << c.script;
  }
}

TEST(TerminalHarnessTest, GlyphsReadBackAsCodePageBytes) {
  TerminalHarness terminal(Shell("printf '\\033[2;3H\\342\\226\\210\\342\\225\\224A'"));
  ASSERT_EQ(terminal.WaitExit(5s), 0);
  // By the table, U+2588 is byte 0xDB (219) and U+2554 is byte 0xC9.
  EXPECT_EQ(terminal.Cp437At(2, 3), 219);
  EXPECT_EQ(terminal.TextAt(2, 3, 3),
            "\xDB\xC9"
            "A");
  // Two blanks before column 3, three glyphs, then 75 blanks fill the 80 columns.
  EXPECT_EQ(terminal.RowText(2),
            "  \xDB\xC9"
            "A" +
                std::string(75, ' '));
  // Three cells written from column 3 leave the cursor on column 6.
  EXPECT_EQ(terminal.Cursor(), std::make_pair(2, 6));
}

TEST(TerminalHarnessTest, ProgramSeesAn80By25Utf8TerminalInItsDirectory) {
  Launch launch = Shell("stty size; printf '%s|%s|%s' \"$LANG\" \"$PWD\" \"$PITHY_PROBE\"");
  launch.workingDirectory = "/tmp";
  launch.environment = {{"PITHY_PROBE", "probe value"}};
  TerminalHarness terminal(launch);
  ASSERT_EQ(terminal.WaitExit(5s), 0);
  // stty prints the rows first, then the columns. The trailing space is an untouched cell that
  // reads back as a blank.
  EXPECT_EQ(terminal.TextAt(1, 1, 6), "25 80 ") << terminal.ScreenText();
  // This text lands on row 2 because stty ended its line.
  EXPECT_EQ(terminal.TextAt(2, 1, 25), "C.UTF-8|/tmp|probe value ") << terminal.ScreenText();
}

TEST(TerminalHarnessTest, KeysReachTheProgram) {
  TerminalHarness terminal(Shell("printf 'name? '; read line; printf 'got %s' \"$line\"; exit 4"));
  ASSERT_TRUE(terminal.WaitForText(1, 1, "name? ", 5s)) << terminal.ScreenText();
  // The terminal turns the typed CR into the newline that read waits for, and its echo moves the
  // cursor to row 2.
  terminal.Send("abc\r");
  EXPECT_TRUE(terminal.WaitForText(2, 1, "got abc", 5s)) << terminal.ScreenText();
  EXPECT_EQ(terminal.WaitExit(5s), 4);
}

TEST(TerminalHarnessTest, KeysTypedAheadAreInBeforeTheProgramRuns) {
  Launch launch = Shell("printf 'started '; read line; printf 'got %s' \"$line\"");
  launch.typedAhead = "abc\r";
  TerminalHarness terminal(launch);
  // The echo of the keys stands before anything the program wrote.
  ASSERT_TRUE(terminal.WaitForText(2, 1, "started got abc", 5s)) << terminal.ScreenText();
  // The echo of "abc" and CR came back before the gate opened, so "started" is printed on row 2.
  EXPECT_EQ(terminal.TextAt(1, 1, 4), "abc ");
  EXPECT_EQ(terminal.WaitExit(5s), 0);
}

TEST(TerminalHarnessTest, TheWindowStartsAtItsSizeAndTheProgramHearsOfAResize) {
  Launch launch = Shell("trap 'stty size' WINCH; stty size; read line; read line");
  launch.rows = 20;
  launch.columns = 60;
  TerminalHarness terminal(launch);
  ASSERT_TRUE(terminal.WaitForText(1, 1, "20 60 ", 5s)) << terminal.ScreenText();
  EXPECT_EQ(terminal.Rows(), 20);
  EXPECT_THROW(terminal.CellAt(21, 1), std::out_of_range);
  EXPECT_THROW(terminal.CellAt(1, 61), std::out_of_range);
  terminal.Resize(30, 100);
  // After the resize the model is 100 wide, so a row reads back as 100 bytes.
  EXPECT_EQ(terminal.RowText(1).size(), 100u);
  EXPECT_EQ(terminal.CellAt(30, 100).codePoint, U' ');
  // Whether the shell runs the trap during its read or after it, the line
  // stands on row 2 or 3.
  terminal.Send("\r");
  EXPECT_TRUE(terminal.WaitFor(
      [](const TerminalHarness& t) {
        return t.TextAt(2, 1, 7) == "30 100 " || t.TextAt(3, 1, 7) == "30 100 ";
      },
      5s))
      << terminal.ScreenText();
  terminal.Send("\r");
  EXPECT_EQ(terminal.WaitExit(5s), 0);
}

TEST(TerminalHarnessTest, KeepsTheProgramsBytesApartFromAnotherProgramsOnTheScreen) {
  TerminalHarness terminal(Shell("printf 'ours\\033[1;1H'; read line"));
  ASSERT_TRUE(terminal.WaitForText(1, 1, "ours", 5s)) << terminal.ScreenText();
  terminal.WriteAsAnotherProgram("theirs");
  EXPECT_EQ(terminal.TextAt(1, 1, 6), "theirs");
  terminal.Send("\r");
  ASSERT_EQ(terminal.WaitExit(5s), 0);
  // Output holds only the program's bytes plus the echo of the typed CR as CR LF. It does not hold
  // "theirs".
  EXPECT_EQ(terminal.Output(), "ours\x1b[1;1H\r\n");
}

TEST(TerminalHarnessTest, ExitStatuses) {
  const struct {
    Launch launch;
    int status;
  } cases[] = {
      {Shell("exit 3"), 3},
      {Shell("kill -9 $$"), 128 + 9},
      {{"/nonexistent/program", {}, {}, {}, {}}, 127},
      {{"/bin/true", {}, "/nonexistent/directory", {}, {}}, 126},
  };
  // 127 comes from a failed execve and 126 from a failed chdir in the child. SIGKILL gives 128 +
  // 9.
  for (const auto& c : cases) {
    TerminalHarness terminal(c.launch);
    EXPECT_EQ(terminal.WaitExit(5s), c.status) << c.launch.program;
  }
}

TEST(TerminalHarnessTest, WaitsEndAtTheirTimeoutAndAHangingProgramIsKilled) {
  const auto start = std::chrono::steady_clock::now();
  {
    TerminalHarness terminal(Shell("printf 'up'; sleep 60"));
    EXPECT_TRUE(terminal.WaitForText(1, 1, "up", 5s));
    EXPECT_FALSE(terminal.WaitForText(1, 1, "never", 200ms));
    EXPECT_EQ(terminal.WaitExit(100ms), std::nullopt);
  }
  // The whole block staying under 3s shows that both waits stopped at their timeouts and that the
  // destructor killed the sleeping child instead of waiting for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace harness
