/*
 * Drives LineEntry through a console whose keys are scripted ahead and whose output is drawn into
 * memory. Each test then checks what the target stores, what row 10 shows, where the cursor ends
 * and how many bells rang. Text, fixed-field, file-name and number targets are covered, along with
 * the editing keys, the field's width limit and the fault raised when the script ends before
 * Enter.
 */
#include "console/line_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/memory_terminal.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

// A console with keys typed ahead, drawn into memory.
struct Typed {
  // The entry starts at row 10, column 1, so the typed line is on row 10, a refusal notice on row
  // 11 and the retried prompt on row 12.
  explicit Typed(std::deque<std::string> keys, bool utf8 = true)
      : input(std::move(keys)), console(&output, &input, utf8) {
    console.MoveCursor(10, 1);
  }
  // Trailing blanks are trimmed so that an 80-byte row compares with a short expected string;
  // leading blanks stay.
  Text Row(int row) const { return TrimTrailingBlanks(console.screen().RowText(row)); }
  // Counts the '\a' bytes among all that the console wrote to its terminal output, one for each
  // refused key.
  long Bells() const { return std::count(output.written.begin(), output.written.end(), '\a'); }
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput input;
  Console console;
};

// xterm's bytes for the editing keys.
constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kBackspaceKey[] = "\x7f";
constexpr char kCtrlU[] = "\x15";

// Literals such as "ab\x7f" "c\r" are split because a hex escape would otherwise swallow the
// following hex digit c.
TEST(LineEntryTest, TextTargets) {
  const struct {
    const char* what;
    std::string prompt;
    bool question;
    std::string typed;
    Text stored;
    Text shown;  // row 10 afterwards
  } cases[] = {
      {"blanks around dropped", "Name", false, "  two words  \r", "two words", "Name  two words"},
      {"question, empty prompt", "", true, "x\r", "x", "? x"},
      {"question after a prompt", "Save setup", true, "y\r", "y", "Save setup? y"},
      {"empty line", ">>", false, "\r", "", ">>"},
      {"Backspace takes the last key back", "", false,
       "ab\x7f"
       "c\r",
       "ac", "ac"},
      {"Backspace on nothing leaves the prompt", "P:", false, "\x7f\x08z\r", "z", "P:z"},
      {"Up, Down and function keys do nothing", "", false, "a\x1b[A\x1b[B\x1bOPb\r", "ab", "ab"},
      {"control keys do nothing", "", false,
       "a\tb\x1b\x1b"
       "c\r",
       "abc", "abc"},
      {"bytes above 127 kept", "", false, "\xc3\xa9t\xc3\xa9\r", "\x82t\x82", "\x82t\x82"},
  };
  // With a UTF-8 console, a two-byte character reaches a text target as its single code page 437
  // byte, as the last case shows.
  for (const auto& c : cases) {
    Typed typed({c.typed});
    // Starting from old shows that even an empty line replaces the target.
    Text target = "old";
    LineEntry(typed.console, c.prompt, c.question, target);
    EXPECT_EQ(target, c.stored) << c.what;
    EXPECT_EQ(typed.Row(10), c.shown) << c.what;
    EXPECT_EQ(typed.console.screen().CursorRow(), 11) << c.what << ": Enter goes to the next row";
    EXPECT_EQ(typed.console.screen().CursorColumn(), 1) << c.what;
  }
}

TEST(LineEntryTest, FixedFieldTargets) {
  const struct {
    std::string typed;
    std::size_t width;
    std::string slot;
  } cases[] = {
      {"   \r", 1, " "},  // blanks into one character: a blank
      {"\r", 1, " "},    {"yes\r", 1, "y"}, {" r \r", 3, "r  "}, {"abcdef\r", 3, "abc"},
  };
  for (const auto& c : cases) {
    Typed typed({c.typed});
    // The slot is filled with '#' first, so any byte the entry did not write would show. Results
    // are padded with blanks to the width and cut at it: abcdef into width 3 gives abc.
    std::string slot(c.width, '#');
    LineEntry(typed.console, "", true, FixedField{slot.data(), c.width});
    EXPECT_EQ(slot, c.slot) << c.typed;
  }
}

// A file name is stored as the file system wants it: characters as the
// terminal sent them, at most the width in bytes, nothing cut.
TEST(LineEntryTest, FileNameFieldTargets) {
  // Starting each join from an empty std::string lets + chain char arrays such as kLeft, which
  // cannot be added to one another directly.
  const std::string s;  // joins the key texts
  // u with umlaut in UTF-8, as its code page 437 cell, and from a Latin-1
  // terminal.
  const std::string u = "\xc3\xbc", uCell = "\x81", uLatin1 = "\xfc";
  const std::string euro = "\xe2\x82\xac";
  // The slot is 40 bytes. With 39 x's typed, the two-byte u would make 41, so it is refused with
  // one bell and the following y still fits.
  const std::string forty(40, 'x');
  // In the taken-back case, Backspace removes the three-byte euro as one piece, Left moves before
  // u and Delete removes it, so b lands after a.
  const struct {
    const char* what;
    std::string typed;
    bool utf8;
    std::string stored;  // without the padding
    Text shown;          // row 10 afterwards, after "? "
    long bells;
  } cases[] = {
      {"UTF-8 kept, shown by its glyph", "Spr" + u + "che", true, "Spr" + u + "che", "Spr" + uCell + "che",
       0},
      {"a character the page lacks goes in, shown as ?", "a" + euro + "b", true, "a" + euro + "b", "a?b", 0},
      {"blanks around dropped", "  a" + u + "  ", true, "a" + u, "  a" + uCell, 0},
      {"the 41st byte is refused", forty + "y", true, forty, forty, 1},
      {"two bytes where one is left", forty.substr(1) + u + "y", true, forty.substr(1) + "y",
       forty.substr(1) + "y", 1},
      {"a character taken back whole", s + "a" + u + euro + "\x7f" + kLeft + kDelete + "b", true, "ab", "ab",
       0},
      {"editing by characters", s + u + u + kHome + kRight + "-", true, u + "-" + u, uCell + "-" + uCell, 0},
      {"a byte from a terminal not in UTF-8", "Spr" + uLatin1, false, "Spr" + uLatin1, "Spr" + uLatin1, 0},
  };
  for (const auto& c : cases) {
    Typed typed({c.typed + "\r"}, c.utf8);
    std::string slot(40, '#');
    LineEntry(typed.console, "", true, FileNameField{slot.data(), slot.size()});
    std::string expected = c.stored;
    expected.resize(40, ' ');
    EXPECT_EQ(slot, expected) << c.what;
    EXPECT_EQ(typed.Row(10), "? " + c.shown) << c.what;
    EXPECT_EQ(typed.Bells(), c.bells) << c.what;
  }
}

// Number entries: a line that is not one number is refused with a notice and
// the whole entry, prompt included, is taken again; the retry types 9.
TEST(LineEntryTest, NumberTargets) {
  // Halfway values round to even for the integer target: 1.5 and 2.5 both give 2, -2.5 gives -2
  // and .5 gives 0. 1e3 is refused because the accepted form has no exponent.
  const struct {
    std::string typed;
    bool accepted;
    double real;
    std::int32_t integer;
  } cases[] = {
      {"42", true, 42, 42},   {" -7 ", true, -7, -7}, {"", true, 0, 0},      {"   ", true, 0, 0},
      {"+3", true, 3, 3},     {"1.5", true, 1.5, 2},  {"2.5", true, 2.5, 2}, {"-2.5", true, -2.5, -2},
      {".5", true, 0.5, 0},   {"5.", true, 5, 5},     {"-0", true, 0, 0},    {"abc", false, 0, 0},
      {"12abc", false, 0, 0}, {"1 2", false, 0, 0},   {"-", false, 0, 0},    {".", false, 0, 0},
      {"1.2.3", false, 0, 0}, {"--1", false, 0, 0},   {"1e3", false, 0, 0},
  };
  for (const auto& c : cases) {
    {
      // A second line, 9, follows each case. An accepted first line leaves it unread; a refused
      // one makes it the retry.
      Typed typed({c.typed + "\r", "9\r"});
      float real = -1;
      LineEntry(typed.console, "Choice:", false, real);
      EXPECT_EQ(real, c.accepted ? static_cast<float>(c.real) : 9.0f) << c.typed;
      if (c.accepted) {
        // Only trailing blanks are dropped. For a line of blanks, find_last_not_of gives npos and
        // npos + 1 wraps to 0, leaving just the prompt.
        EXPECT_EQ(typed.Row(10), "Choice:" + c.typed.substr(0, c.typed.find_last_not_of(' ') + 1)) << c.typed;
      } else {
        EXPECT_EQ(typed.Row(11), kNotANumberNotice) << c.typed;
        EXPECT_EQ(typed.Row(12), "Choice:9") << c.typed << ": the prompt again";
      }
    }
    {
      Typed typed({c.typed + "\r", "9\r"});
      std::int32_t integer = -1;
      LineEntry(typed.console, "", true, integer);
      EXPECT_EQ(integer, c.accepted ? c.integer : 9) << c.typed;
    }
  }
}

TEST(LineEntryTest, NumbersBeyondTheTarget) {
  const struct {
    std::string typed;
    bool fitsLong;
  } cases[] = {
      {"2147483647", true},
      {"-2147483648", true},
      {"2147483648", false},
      {"-2147483649", false},
  };
  for (const auto& c : cases) {
    Typed typed({c.typed + "\r", "1\r"});
    std::int32_t integer = 0;
    LineEntry(typed.console, "", false, integer);
    if (c.fitsLong) {
      EXPECT_EQ(std::to_string(integer), c.typed);
    } else {
      EXPECT_EQ(integer, 1) << c.typed;
      EXPECT_EQ(typed.Row(11), kNumberTooLargeNotice) << c.typed;
    }
  }
  // Forty-five nines is about 1e45, past FLT_MAX near 3.4e38, so the float target refuses it.
  Typed typed({std::string(45, '9') + "\r", "1\r"});
  float real = 0;
  LineEntry(typed.console, "", false, real);
  EXPECT_EQ(real, 1.0f) << "a real beyond single precision is refused";
}

TEST(LineEntryTest, EditingKeys) {
  const std::string s;  // joins the key texts
  const struct {
    const char* what;
    std::string typed;
    Text stored;
    long bells;
  } cases[] = {
      {"Left, then a character goes in before the last", s + "ac" + kLeft + "b", "abc", 0},
      {"Left stops at the start", s + "b" + kLeft + kLeft + "a", "ab", 0},
      {"Right stops at the end", s + "ab" + kLeft + kRight + kRight + "c", "abc", 0},
      {"Home, then typing at the front", s + "bc" + kHome + "a", "abc", 0},
      {"End after Home", s + "ab" + kHome + kEnd + "c", "abc", 0},
      {"Delete takes the character at the cursor", s + "axbc" + kHome + kRight + kDelete, "abc", 0},
      {"Delete at the end does nothing", s + "abc" + kDelete, "abc", 0},
      {"Backspace takes the character before the cursor", s + "axbc" + kLeft + kLeft + kBackspaceKey, "abc",
       0},
      {"Backspace at the start does nothing", s + "ab" + kHome + kBackspaceKey, "ab", 0},
      {"Ctrl-U empties the field, cursor anywhere", s + "junk" + kLeft + kLeft + kCtrlU + "ok", "ok", 0},
      {"a character code page 437 lacks is refused with the bell",
       "a\xe2\x82\xac"
       "b",
       "ab", 1},
  };
  // In the euro case the bell rings once: the euro has no code page 437 byte, so it is refused
  // while a and b go in.
  for (const auto& c : cases) {
    Typed typed({c.typed + "\r"});
    Text target;
    LineEntry(typed.console, "P:", false, target);
    EXPECT_EQ(target, c.stored) << c.what;
    // What the line held before an edit does not stay on the screen.
    EXPECT_EQ(typed.Row(10), "P:" + c.stored) << c.what;
    EXPECT_EQ(typed.Bells(), c.bells) << c.what;
  }
}

TEST(LineEntryTest, TheCursorStandsAtItsPlaceInTheField) {
  // No Enter is scripted, so the entry ends with kInputPastEnd and the field stays as last drawn.
  // Typing abd, Left, c gives abcd with the cursor at index 3. Two Lefts bring it to index 1, and
  // since the field starts at column 3 after P:, that is column 4.
  Typed typed({std::string("abd") + kLeft + "c" + kLeft + kLeft});
  Text target;
  EXPECT_EQ(test::FaultOf([&] { LineEntry(typed.console, "P:", false, target); }), kInputPastEnd);
  EXPECT_EQ(typed.Row(10), "P:abcd");
  EXPECT_EQ(typed.console.screen().CursorRow(), 10);
  EXPECT_EQ(typed.console.screen().CursorColumn(), 4) << "on the b";
}

// The field ends at column 79 of its row: keys beyond are refused with the
// bell, also in the middle of a full field, and nothing wraps.
TEST(LineEntryTest, TheFieldNeverGrowsPastItsWidth) {
  // After P:, the field runs from column 3 to 79, which is 77 cells. The last three of the 80 x's
  // ring the bell, and y after Home rings a fourth because the field is full.
  const Text full(77, 'x');
  Typed typed({Text(80, 'x') + kHome + "y" + kEnd + "\r"});
  Text target;
  LineEntry(typed.console, "P:", false, target);
  EXPECT_EQ(target, full);
  EXPECT_EQ(typed.Row(10), "P:" + full);
  // Row 11 stays empty because a refused key never wraps.
  EXPECT_EQ(typed.Row(11), "");
  EXPECT_EQ(typed.Bells(), 4);
  EXPECT_EQ(typed.console.screen().CursorRow(), 11);
}

TEST(LineEntryTest, NoMoreKeysIsFault62) {
  // There is no Enter after abc, so once the script runs out, the wait for the next key raises
  // kInputPastEnd out of LineEntry.
  Typed typed({"abc"});
  Text target;
  try {
    LineEntry(typed.console, "", false, target);
    ADD_FAILURE() << "an entry without Enter ended";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kInputPastEnd);
  }
}

}  // namespace
}  // namespace pithy
