// LineEntry with any keys typed after any prompt, anywhere on the screen: a
// fixed field never takes a byte beyond its width, a text gets only bytes
// that were typed, and an entry either ends at Enter or finds the keyboard
// ended; nothing else goes wrong.
#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/line_entry.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/memory_terminal.h"

namespace pithy {
namespace {

// A console with the keys typed ahead in chunks of the given size. Nothing is
// drawn: the screen model is what the entry writes to, and drawing it on each
// key would cost most of the time.
struct Typed {
  Typed(const std::string& keys, std::size_t chunk, bool utf8, int row, int column)
      : input(Chunks(keys, chunk)), console(nullptr, &input, utf8) {
    console.MoveCursor(row, column);
  }
  static std::deque<std::string> Chunks(const std::string& keys, std::size_t chunk) {
    std::deque<std::string> chunks;
    for (std::size_t at = 0; at < keys.size(); at += chunk) chunks.push_back(keys.substr(at, chunk));
    return chunks;
  }
  platform::ScriptedKeyboardInput input;
  Console console;
};

// Runs the entry; false when the keys ran out before an Enter. Any other
// fault is a finding.
template <typename Target>
bool Enter(Typed& typed, const std::string& prompt, bool question, Target&& target) {
  try {
    LineEntry(typed.console, prompt, question, target);
  } catch (const Fault& fault) {
    FUZZ_CHECK(fault.code() == kInputPastEnd);
    return false;
  }
  FUZZ_CHECK(typed.console.screen().CursorColumn() == 1);
  return true;
}

// The one-byte keys the bytes make, as a keyboard that reads them all gives
// them.
std::string TypedCharacters(const std::string& keys, bool utf8) {
  KeyDecoder decoder(utf8);
  for (char c : keys) decoder.Feed(static_cast<unsigned char>(c));
  decoder.Flush();
  std::string characters;
  while (decoder.HasKey()) {
    const Text key = decoder.NextKey();
    if (key.size() == 1) characters += key;
  }
  return characters;
}

// Every byte of the part is one of the whole's, each used once: editing
// keys may put typed characters in another order, never add one.
bool TakenFrom(std::string_view part, std::string_view whole) {
  std::array<std::size_t, 256> left{};
  for (char c : whole) ++left[static_cast<unsigned char>(c)];
  for (char c : part) {
    if (left[static_cast<unsigned char>(c)]-- == 0) return false;
  }
  return true;
}

// A typed line is a field of its row, and column 80 stays free.
constexpr std::size_t kLongestEntry = Screen::kColumns - 1;

}  // namespace
}  // namespace pithy

// Input: a settings byte (bit 0: a UTF-8 terminal; bit 1: the question
// flag; bits 2..4: the chunk size of the typing), the field width (1..48),
// the cursor's row and column, the prompt's length (0..31) and the prompt,
// then the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const std::uint8_t settings = input.Byte();
  const bool utf8 = (settings & 1) != 0;
  const bool question = (settings & 2) != 0;
  const std::size_t chunk = ((settings >> 2) & 7) + 1;
  const std::size_t width = input.Byte() % 48 + 1;
  const int row = input.Byte() % Screen::kRows + 1;
  const int column = input.Byte() % Screen::kColumns + 1;
  const std::string prompt = input.Take(input.Byte() % 32);
  const std::string keys = input.Rest();

  // A text target: trimmed, typed bytes only, no control byte, not beyond
  // the longest entry.
  Typed forText(keys, chunk, utf8, row, column);
  Text text = "old";
  const bool entered = Enter(forText, prompt, question, text);
  if (entered) {
    FUZZ_CHECK(text.size() <= kLongestEntry);
    FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
    for (char c : text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
    FUZZ_CHECK(TakenFrom(text, TypedCharacters(keys, utf8)));
  } else {
    FUZZ_CHECK(text == "old");
  }

  // A fixed field between guard bytes: the same line, cut and padded to the
  // width, and not one byte written outside it.
  constexpr std::size_t kGuard = 16;
  std::vector<char> slot(kGuard + width + kGuard, '\xA5');
  std::fill(slot.begin() + kGuard, slot.begin() + static_cast<long>(kGuard + width), '#');
  Typed forField(keys, chunk, utf8, row, column);
  const bool fieldEntered = Enter(forField, prompt, question, FixedField{slot.data() + kGuard, width});
  FUZZ_CHECK(fieldEntered == entered);
  for (std::size_t i = 0; i < kGuard; ++i) {
    FUZZ_CHECK(slot[i] == '\xA5' && slot[kGuard + width + i] == '\xA5');
  }
  const std::string field(slot.data() + kGuard, width);
  if (entered) {
    std::string expected = text.substr(0, width);
    expected.resize(width, ' ');
    FUZZ_CHECK(field == expected);
  } else {
    FUZZ_CHECK(field == std::string(width, '#'));
  }

  // Number targets take lines until one converts, or end with the keys.
  Typed forReal(keys, chunk, utf8, row, column);
  float real = -1.0f;
  if (Enter(forReal, prompt, question, real)) FUZZ_CHECK(std::isfinite(real));
  Typed forLong(keys, chunk, utf8, row, column);
  std::int32_t whole = -1;
  Enter(forLong, prompt, question, whole);
  return 0;
}
