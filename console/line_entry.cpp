#include "console/line_entry.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace pithy {

namespace {

// The cell before the cursor, where the last typed character stands.
void StepBack(Screen& screen, int& row, int& column) {
  row = screen.CursorRow();
  column = screen.CursorColumn() - 1;
  if (column < 1) {
    --row;
    column = Screen::kColumns;
  }
}

// Shows the prompt and takes keys up to Enter.
Text TakeLine(Console& console, std::string_view prompt, bool question) {
  Screen& screen = console.screen();
  screen.Put(prompt);
  if (question) screen.Put("? ");
  Text line;
  for (;;) {
    const Text key = console.WaitKey();
    if (key.size() != 1) continue;  // cursor and function keys do nothing here
    const auto byte = static_cast<unsigned char>(key[0]);
    if (byte == kEnter) break;
    if (byte == kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      int row = 0;
      int column = 0;
      StepBack(screen, row, column);
      if (row < 1) continue;  // scrolled away with the rest of the entry
      screen.MoveCursor(row, column);
      screen.Put(" ");
      screen.MoveCursor(row, column);
      continue;
    }
    if (byte < 32 || line.size() >= kMaxEntry) continue;
    line += static_cast<char>(byte);
    screen.Put(key);
  }
  screen.NewLine();
  return line;
}

// The value of a line that is one number and nothing else, blanks around it
// aside; the empty line is 0. Nothing for any other line.
std::optional<double> EntryNumber(std::string_view line) {
  const Text trimmed = TrimBlanks(line);
  if (trimmed.empty()) return 0.0;
  std::size_t at = 0;
  if (trimmed[at] == '+' || trimmed[at] == '-') ++at;
  bool digits = false;
  bool point = false;
  for (; at < trimmed.size(); ++at) {
    const char c = trimmed[at];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return TextToNumber(trimmed);
}

// Takes lines until one converts; convert gives the verdict on a line and
// stores what it takes.
template <typename Convert>
void NumberEntry(Console& console, std::string_view prompt, bool question, Convert convert) {
  for (;;) {
    switch (convert(TakeLine(console, prompt, question))) {
      case NumberEntryVerdict::kTaken:
        return;
      case NumberEntryVerdict::kNotANumber:
        console.Write({kNotANumberNotice});
        break;
      case NumberEntryVerdict::kTooLarge:
        console.Write({kNumberTooLargeNotice});
        break;
    }
  }
}

}  // namespace

void LineEntry(Console& console, std::string_view prompt, bool question, Text& target) {
  target = TrimBlanks(TakeLine(console, prompt, question));
}

void LineEntry(Console& console, std::string_view prompt, bool question, FixedField target) {
  StoreFixed(target.slot, target.width, TrimBlanks(TakeLine(console, prompt, question)));
}

NumberEntryVerdict LongEntryValue(std::string_view line, std::int32_t& value) {
  const std::optional<double> number = EntryNumber(line);
  if (!number) return NumberEntryVerdict::kNotANumber;
  try {
    value = static_cast<std::int32_t>(RoundToInteger(*number, IntKind::kLong));
  } catch (const Fault& fault) {
    if (fault.code() != kOverflow) throw;
    return NumberEntryVerdict::kTooLarge;
  }
  return NumberEntryVerdict::kTaken;
}

void LineEntry(Console& console, std::string_view prompt, bool question, float& target) {
  NumberEntry(console, prompt, question, [&target](std::string_view line) {
    const std::optional<double> value = EntryNumber(line);
    if (!value) return NumberEntryVerdict::kNotANumber;
    if (std::fabs(*value) > static_cast<double>(FLT_MAX)) return NumberEntryVerdict::kTooLarge;
    target = static_cast<float>(*value);
    return NumberEntryVerdict::kTaken;
  });
}

void LineEntry(Console& console, std::string_view prompt, bool question, std::int32_t& target) {
  NumberEntry(console, prompt, question,
              [&target](std::string_view line) { return LongEntryValue(line, target); });
}

}  // namespace pithy
