#include "console/line_entry.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace pithy {

namespace {

// A character of the line: the bytes it stores and the cell that shows it.
struct Piece {
  std::string bytes;
  char cell;
};

// How keys become the line.
struct Typing {
  // Characters typed in UTF-8 are kept as the terminal sent them (see
  // FileNameField), not as their code page 437 byte.
  bool asSent = false;
  std::size_t byteLimit = SIZE_MAX;
};

// The line being typed, kept on its row of the screen model, so that a
// redraw of the screen shows it as it stands.
class Field {
 public:
  Field(Screen& screen, std::size_t byteLimit)
      : screen_(screen),
        row_(screen.CursorRow()),
        start_(screen.CursorColumn()),
        width_(static_cast<std::size_t>(Screen::kColumns - start_)),
        byteLimit_(byteLimit) {}

  Text line() const {
    Text line;
    for (const Piece& piece : pieces_) line += piece.bytes;
    return line;
  }

  // False when the field has no room for it.
  bool Insert(Piece piece) {
    if (pieces_.size() >= width_ || bytes_ + piece.bytes.size() > byteLimit_) return false;
    bytes_ += piece.bytes.size();
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at_), std::move(piece));
    ++at_;
    return true;
  }
  void EraseBefore() {
    if (at_ == 0) return;
    --at_;
    EraseAt();
  }
  void EraseAt() {
    if (at_ >= pieces_.size()) return;
    bytes_ -= pieces_[at_].bytes.size();
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(at_));
  }
  void Empty() {
    pieces_.clear();
    bytes_ = 0;
    at_ = 0;
  }
  void Left() { at_ -= at_ > 0 ? 1 : 0; }
  void Right() { at_ += at_ < pieces_.size() ? 1 : 0; }
  void Home() { at_ = 0; }
  void End() { at_ = pieces_.size(); }

  // The line into the model, blanks over what it no longer holds, the
  // cursor at its place.
  void Show() {
    Text cells;
    for (const Piece& piece : pieces_) cells += piece.cell;
    if (cells.size() < shown_) cells.resize(shown_, ' ');
    screen_.MoveCursor(row_, start_);
    screen_.Put(cells);
    shown_ = pieces_.size();
    screen_.MoveCursor(row_, start_ + static_cast<int>(at_));
  }
  // The cursor after the line, then to the next row.
  void Leave() {
    screen_.MoveCursor(row_, start_ + static_cast<int>(pieces_.size()));
    screen_.NewLine();
  }

 private:
  Screen& screen_;
  int row_;
  int start_;
  // Column 80 stays free, so that the cursor after a full line is still on
  // the row.
  std::size_t width_;
  std::size_t byteLimit_;
  std::vector<Piece> pieces_;
  std::size_t bytes_ = 0;
  std::size_t at_ = 0;
  std::size_t shown_ = 0;
};

// The piece a typed character makes; nothing for a key that is no character
// of the line.
std::optional<Piece> CharacterOf(const TypedKey& typed, const Typing& typing) {
  const bool sent = typing.asSent && !typed.utf8.empty();
  if (typed.key.size() == 2) {
    if (sent && static_cast<unsigned char>(typed.key[1]) == kScanNoCp437Byte) return Piece{typed.utf8, '?'};
    return std::nullopt;
  }
  return Piece{sent ? typed.utf8 : typed.key, typed.key[0]};
}

// Shows the prompt and takes keys up to Enter.
Text TakeLine(Console& console, std::string_view prompt, bool question, const Typing& typing = {}) {
  Screen& screen = console.screen();
  screen.Put(prompt);
  if (question) screen.Put("? ");
  // A prompt that reaches the last column leaves no field on its row.
  if (screen.CursorColumn() >= Screen::kColumns) screen.NewLine();
  Field field(screen, typing.byteLimit);
  for (;;) {
    const TypedKey typed = console.WaitTypedKey();
    const Text& key = typed.key;
    if (key.size() == 2) {
      switch (static_cast<unsigned char>(key[1])) {
        case kScanLeft:
          field.Left();
          break;
        case kScanRight:
          field.Right();
          break;
        case kScanHome:
          field.Home();
          break;
        case kScanEnd:
          field.End();
          break;
        case kScanDel:
          field.EraseAt();
          break;
        case kScanNoCp437Byte:
          if (const std::optional<Piece> piece = CharacterOf(typed, typing);
              !piece || !field.Insert(*piece)) {
            console.Bell();
          }
          break;
        default:
          break;  // the other cursor and function keys do nothing here
      }
      field.Show();
      continue;
    }
    if (key.size() != 1) continue;
    const auto byte = static_cast<unsigned char>(key[0]);
    if (byte == kEnter) break;
    if (byte == kBackspace) {
      field.EraseBefore();
    } else if (byte == kEmptyLineKey) {
      field.Empty();
    } else if (byte < 32) {
      continue;  // Esc and the other control keys do nothing
    } else if (!field.Insert(*CharacterOf(typed, typing))) {
      console.Bell();
    }
    field.Show();
  }
  field.Leave();
  return field.line();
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

void LineEntry(Console& console, std::string_view prompt, bool question, FileNameField target) {
  const Typing typing{.asSent = true, .byteLimit = target.width};
  StoreFixed(target.slot, target.width, TrimBlanks(TakeLine(console, prompt, question, typing)));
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
