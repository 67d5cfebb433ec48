// The key decoder, two ways. Any bytes at all: every key it gives has the PC
// form, it never gives more keys than it was fed bytes, and a byte that is
// not part of a sequence is a key at once. And a stream put together from
// typed characters and the sequences of known keys decodes to exactly those
// keys: nothing lost, nothing doubled.
#include <algorithm>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "fuzz/fuzz_support.h"

namespace pithy {
namespace {

bool KnownScan(unsigned char scan) {
  return scan == 3 || scan == kScanShiftTab || (scan >= kScanF1 && scan <= kScanF1 + 9) ||
         scan == kScanHome || scan == kScanUp || scan == kScanPgUp || scan == kScanLeft ||
         scan == kScanRight || scan == kScanEnd || scan == kScanDown || scan == kScanPgDn ||
         scan == kScanIns || scan == kScanDel || scan == kScanF11 || scan == kScanF12 ||
         scan == kScanNoCp437Byte;
}

// The PC form: one byte of a character (never 0), or 0 and a known scan code.
bool PcKey(const Text& key) {
  if (key.size() == 1) return key[0] != 0;
  return key.size() == 2 && key[0] == 0 && KnownScan(static_cast<unsigned char>(key[1]));
}

// The key of a byte typed on its own.
Text PlainKey(unsigned char byte) {
  if (byte == 0) return ScanKey(3);
  if (byte == 127) return Text(1, kBackspace);
  return Text(1, static_cast<char>(byte));
}

std::vector<Text> Take(KeyDecoder& decoder) {
  std::vector<Text> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  FUZZ_CHECK(decoder.NextKey().empty());
  return keys;
}

// One step of the decoder: a byte fed, or a pause (Flush).
struct Step {
  bool utf8;
  bool pause;
  unsigned char byte;      // fed, unless a pause
  bool groundBefore;       // no sequence was under way before the step
  bool pendingAfter;       // a sequence is under way after it
  std::vector<Text> keys;  // the keys the step gave
  std::size_t fed;         // bytes fed so far
  std::size_t given;       // keys given so far
};

// What holds after every step, whatever the bytes.
const struct Invariant {
  const char* what;
  bool (*holds)(const Step&);
} kInvariants[] = {
    {"every key has the PC form",
     [](const Step& s) { return std::all_of(s.keys.begin(), s.keys.end(), PcKey); }},
    {"never more keys than bytes fed", [](const Step& s) { return s.given <= s.fed; }},
    {"a pause leaves no sequence under way", [](const Step& s) { return !s.pause || !s.pendingAfter; }},
    {"a pause gives at most the Escape key",
     [](const Step& s) {
       return !s.pause || s.keys.empty() || (s.keys.size() == 1 && s.keys[0] == Text(1, kEscape));
     }},
    {"a byte that starts nothing is its own key, at once",
     [](const Step& s) {
       if (s.pause || !s.groundBefore || s.byte == 27 || (s.utf8 && s.byte >= 0x80)) return true;
       return s.keys.size() == 1 && s.keys[0] == PlainKey(s.byte) && !s.pendingAfter;
     }},
};

// Any bytes, with a pause wherever the input has a byte 0xFF when pauses are
// on, and one after the last byte.
void CheckInvariants(const std::string& bytes, bool utf8, bool pauses) {
  KeyDecoder decoder(utf8);
  Step step{utf8, false, 0, true, false, {}, 0, 0};
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    step.groundBefore = !decoder.Pending();
    step.byte = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    step.pause = i == bytes.size() || (pauses && step.byte == 0xFF);
    if (step.pause) {
      decoder.Flush();
    } else {
      decoder.Feed(step.byte);
      ++step.fed;
    }
    step.pendingAfter = decoder.Pending();
    step.keys = Take(decoder);
    step.given += step.keys.size();
    for (const Invariant& invariant : kInvariants) {
      if (!invariant.holds(step)) fuzz::Broken(invariant.what, __FILE__, __LINE__);
    }
  }
}

// Known keys and what terminals send for them.
struct Sequence {
  const char* bytes;
  Text key;
};

const std::vector<Sequence>& Sequences() {
  static const std::vector<Sequence> table = {
      {"\x1b[A", ScanKey(kScanUp)},
      {"\x1b[B", ScanKey(kScanDown)},
      {"\x1b[C", ScanKey(kScanRight)},
      {"\x1b[D", ScanKey(kScanLeft)},
      {"\x1b[H", ScanKey(kScanHome)},
      {"\x1b[F", ScanKey(kScanEnd)},
      {"\x1bOA", ScanKey(kScanUp)},
      {"\x1bOH", ScanKey(kScanHome)},
      {"\x1bOP", ScanKey(kScanF1)},
      {"\x1bOS", ScanKey(kScanF1 + 3)},
      {"\x1b[1~", ScanKey(kScanHome)},
      {"\x1b[2~", ScanKey(kScanIns)},
      {"\x1b[3~", ScanKey(kScanDel)},
      {"\x1b[4~", ScanKey(kScanEnd)},
      {"\x1b[5~", ScanKey(kScanPgUp)},
      {"\x1b[6~", ScanKey(kScanPgDn)},
      {"\x1b[7~", ScanKey(kScanHome)},
      {"\x1b[8~", ScanKey(kScanEnd)},
      {"\x1b[11~", ScanKey(kScanF1)},
      {"\x1b[15~", ScanKey(kScanF1 + 4)},
      {"\x1b[17~", ScanKey(kScanF1 + 5)},
      {"\x1b[21~", ScanKey(kScanF1 + 9)},
      {"\x1b[23~", ScanKey(kScanF11)},
      {"\x1b[24~", ScanKey(kScanF12)},
      {"\x1b[1;5A", ScanKey(kScanUp)},
      {"\x1b[3;2~", ScanKey(kScanDel)},
      {"\x1b[1;2P", ScanKey(kScanF1)},
      {"\x1b[Z", ScanKey(kScanShiftTab)},
      {"\x1b[[A", ScanKey(kScanF1)},
      {"\x1b[[E", ScanKey(kScanF1 + 4)},
      {"\x1bOM", Text(1, kEnter)},
      {"\x1bOj", "*"},
      {"\x1bOp", "0"},
      {"\x1bOy", "9"},
      // Sequences of keys this system has no use for: no key at all.
      {"\x1b[99~", ""},
      {"\x1b[2J", ""},
      {"\x1bOZ", ""},
      {"\x1b[[Z", ""},
      {"\x1b[12345678901234567890~", ""},
  };
  return table;
}

// Tokens from the input: a byte below 0x80 other than ESC is typed as it is;
// ESC is the Escape key alone (a pause follows); 0x80 to 0xBF pick a known
// sequence; 0xC0 to 0xDF are Alt and the next input byte; from 0xE0 a
// character above 127, in UTF-8 when the terminal is UTF-8, where from 0xF8
// it is one that code page 437 lacks.
void CheckKnownStream(const std::string& input, bool utf8) {
  KeyDecoder decoder(utf8);
  std::vector<Text> expected;
  std::vector<Text> got;
  const auto feed = [&decoder, &got](std::string_view bytes) {
    for (char c : bytes) decoder.Feed(static_cast<unsigned char>(c));
    while (decoder.HasKey()) got.push_back(decoder.NextKey());
  };
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto token = static_cast<unsigned char>(input[i]);
    if (token == 27) {
      feed("\x1b");
      decoder.Flush();
      expected.push_back(Text(1, kEscape));
    } else if (token < 0x80) {
      feed(std::string(1, static_cast<char>(token)));
      expected.push_back(PlainKey(token));
    } else if (token < 0xC0) {
      const Sequence& sequence = Sequences()[(token - 0x80) % Sequences().size()];
      feed(sequence.bytes);
      if (!sequence.key.empty()) expected.push_back(sequence.key);
    } else if (token < 0xE0) {
      // Alt-x: ESC and a key that starts no sequence.
      if (++i == input.size()) break;
      const auto next = static_cast<unsigned char>(input[i]) & 0x7F;
      if (next == 27 || next == '[' || next == 'O') continue;
      feed(std::string("\x1b") + static_cast<char>(next));
      expected.push_back(Text(1, kEscape));
      expected.push_back(PlainKey(static_cast<unsigned char>(next)));
    } else if (utf8 && token >= 0xF8) {
      // A character code page 437 lacks is a key all the same.
      static const char* const kLacking[] = {"\xe2\x82\xac", "\xc5\x93", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"};
      feed(kLacking[token % 4]);
      expected.push_back(ScanKey(kScanNoCp437Byte));
    } else {
      // The bytes 0xE0.. stand for code page 437's 0x80.., spread to all 128.
      const auto byte = static_cast<unsigned char>(0x80 + ((token - 0xE0) * 4 + i) % 128);
      std::string bytes;
      if (utf8) {
        AppendUtf8(bytes, Cp437Glyph(byte));
      } else {
        bytes = std::string(1, static_cast<char>(byte));
      }
      feed(bytes);
      expected.push_back(Text(1, static_cast<char>(byte)));
    }
  }
  decoder.Flush();
  while (decoder.HasKey()) got.push_back(decoder.NextKey());
  FUZZ_CHECK(got == expected);
}

}  // namespace
}  // namespace pithy

// Input: a settings byte (bit 0: a UTF-8 terminal; bit 1: 0xFF is a pause in
// the bytes), then the bytes, which also serve as the tokens of a stream of
// known keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const std::uint8_t settings = input.Byte();
  const std::string bytes = input.Rest();
  CheckInvariants(bytes, (settings & 1) != 0, (settings & 2) != 0);
  CheckKnownStream(bytes, (settings & 1) != 0);
  return 0;
}
