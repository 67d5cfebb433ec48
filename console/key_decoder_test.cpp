/*
 * Feeds byte strings from several terminal families through KeyDecoder and checks the PC keys that
 * come out. Cursor and function keys arrive as two-byte scan keys, keypad keys and Backspace are
 * translated, and unknown sequences are dropped. UTF-8 characters map to code page 437 bytes and
 * keep their original bytes. Decode feeds all bytes and then flushes, standing in for the pause
 * after typing, so a trailing lone ESC is reported and a half sequence vanishes.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace pithy {
namespace {

// utf8 defaults to true as in the decoder, so high bytes are read as UTF-8 unless a test says
// otherwise.
std::vector<Text> Decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  for (char byte : bytes) decoder.Feed(static_cast<unsigned char>(byte));
  decoder.Flush();  // the moment after the last byte
  std::vector<Text> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  return keys;
}

// A short alias so the expected scan keys fit the table.
Text K(unsigned char scan) { return ScanKey(scan); }

// Expected values use raw scan numbers. For example, Up is 72, and F5 (CSI 15~) maps through
// TildeScan's 11..15 range to 59 + 4 = 63.
TEST(KeyDecoderTest, KeysOfTheTerminals) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Text> keys;
  } cases[] = {
      {"letter", "a", {"a"}},
      {"Enter", "\r", {"\r"}},
      {"Backspace as DEL", "\x7f", {"\x08"}},
      {"Backspace as Ctrl-H", "\x08", {"\x08"}},
      {"lone ESC", "\x1b", {"\x1b"}},
      {"ESC then a letter", "\x1bx", {"\x1b", "x"}},
      {"ESC ESC", "\x1b\x1b", {"\x1b", "\x1b"}},
      // xterm, normal and application cursor mode
      {"xterm Up", "\x1b[A", {K(72)}},
      {"xterm Down", "\x1b[B", {K(80)}},
      {"xterm Right", "\x1b[C", {K(77)}},
      {"xterm Left", "\x1b[D", {K(75)}},
      {"xterm Home", "\x1b[H", {K(71)}},
      {"xterm End", "\x1b[F", {K(79)}},
      {"xterm app Up", "\x1bOA", {K(72)}},
      {"xterm app Left", "\x1bOD", {K(75)}},
      {"xterm app Home", "\x1bOH", {K(71)}},
      {"xterm app End", "\x1bOF", {K(79)}},
      {"xterm F1", "\x1bOP", {K(59)}},
      {"xterm F2", "\x1bOQ", {K(60)}},
      {"xterm F3", "\x1bOR", {K(61)}},
      {"xterm F4", "\x1bOS", {K(62)}},
      {"xterm F5", "\x1b[15~", {K(63)}},
      {"xterm F6", "\x1b[17~", {K(64)}},
      {"xterm F7", "\x1b[18~", {K(65)}},
      {"xterm F8", "\x1b[19~", {K(66)}},
      {"xterm F9", "\x1b[20~", {K(67)}},
      {"xterm F10", "\x1b[21~", {K(68)}},
      {"xterm F11", "\x1b[23~", {K(133)}},
      {"xterm F12", "\x1b[24~", {K(134)}},
      {"xterm Ctrl-Up", "\x1b[1;5A", {K(72)}},
      {"xterm Shift-F1", "\x1b[1;2P", {K(59)}},
      {"xterm Shift-Tab", "\x1b[Z", {K(15)}},
      // VT220 editing keys, shared by xterm and the Linux console
      {"VT Ins", "\x1b[2~", {K(82)}},
      {"VT Del", "\x1b[3~", {K(83)}},
      {"VT PgUp", "\x1b[5~", {K(73)}},
      {"VT PgDn", "\x1b[6~", {K(81)}},
      {"VT F1", "\x1b[11~", {K(59)}},
      {"VT F4", "\x1b[14~", {K(62)}},
      // Linux console
      {"Linux Home", "\x1b[1~", {K(71)}},
      {"Linux End", "\x1b[4~", {K(79)}},
      {"Linux F1", "\x1b[[A", {K(59)}},
      {"Linux F5", "\x1b[[E", {K(63)}},
      {"rxvt Home", "\x1b[7~", {K(71)}},
      {"rxvt End", "\x1b[8~", {K(79)}},
      {"keypad Enter", "\x1bOM", {"\r"}},
      {"keypad 7", "\x1bOw", {"7"}},
      // sequences of keys this system has no use for vanish whole
      {"unknown CSI", "\x1b[99~x", {"x"}},
      {"mouse report", "\x1b[M", {}},
      {"keys in a row", "a\x1b[Ab\x1bOPc", {"a", K(72), "b", K(59), "c"}},
      {"half a sequence", "\x1b[1;", {}},
      {"control byte breaks a sequence", "\x1b[1\r", {"\r"}},
      {"Ctrl-@", std::string(1, '\0'), {K(3)}},
      // typed characters outside ASCII, back to code page 437
      {"UTF-8 e acute", "\xc3\xa9", {"\x82"}},
      {"UTF-8 box corner", "\xe2\x95\x94", {"\xc9"}},
      {"UTF-8 without a code page byte", "\xe2\x82\xac!", {ScanKey(kScanNoCp437Byte), "!"}},
      {"broken UTF-8", "\xc3x", {"x"}},
  };
  // Each case runs on a fresh decoder inside Decode, so no state carries over between cases.
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
  }
}

// A file name takes a character as it was typed: the key keeps its bytes.
TEST(KeyDecoderTest, ACharacterTypedInUtf8KeepsItsBytes) {
  const struct {
    const char* what;
    std::string bytes;
    Text key;
    std::string utf8;
  } cases[] = {
      {"u umlaut", "\xc3\xbc", "\x81", "\xc3\xbc"},
      {"euro, which code page 437 lacks", "\xe2\x82\xac", ScanKey(kScanNoCp437Byte), "\xe2\x82\xac"},
      {"four bytes", "\xf0\x9f\x98\x80", ScanKey(kScanNoCp437Byte), "\xf0\x9f\x98\x80"},
      {"ASCII has none", "a", "a", ""},
      {"nor a cursor key", "\x1b[A", K(72), ""},
  };
  // Feeds without Flush: each sequence is complete, so its key is ready without the pause.
  for (const auto& c : cases) {
    KeyDecoder decoder;
    for (char byte : c.bytes) decoder.Feed(static_cast<unsigned char>(byte));
    // PeekKey leaves the key queued, so NextTypedKey must still return the same key.
    EXPECT_EQ(decoder.PeekKey(), c.key) << c.what << ": looked at, left waiting";
    const TypedKey typed = decoder.NextTypedKey();
    EXPECT_EQ(typed.key, c.key) << c.what;
    EXPECT_EQ(typed.utf8, c.utf8) << c.what;
    // One sequence yields exactly one key.
    EXPECT_FALSE(decoder.HasKey()) << c.what;
  }
  // A character broken off by another byte leaves nothing of itself behind.
  KeyDecoder decoder;
  // E2 82 starts a three-byte character, then "x" is no continuation byte. The partial bytes are
  // discarded and "x" becomes a plain key with no UTF-8, followed by C3 A9 kept whole.
  for (char byte : std::string("\xe2\x82x\xc3\xa9")) decoder.Feed(static_cast<unsigned char>(byte));
  EXPECT_EQ(decoder.NextTypedKey().utf8, "");
  EXPECT_EQ(decoder.NextTypedKey().utf8, "\xc3\xa9");
}

TEST(KeyDecoderTest, HighBytesPassWhenTheTerminalIsNotUtf8) {
  // With UTF-8 off, bytes from 128 up are taken as code page 437 bytes unchanged.
  EXPECT_EQ(Decode("\x82\xc9", false), (std::vector<Text>{"\x82", "\xc9"}));
}

TEST(KeyDecoderTest, EscapeWaitsUntilFlushed) {
  KeyDecoder decoder;
  decoder.Feed(27);
  // ESC alone stays pending, since CSI or SS3 may follow.
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.HasKey()) << "could still become a cursor key";
  decoder.Feed('[');
  // The rest arrives before any Flush, so ESC [ B becomes Down (80) and nothing is left pending.
  decoder.Feed('B');
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.NextKey(), K(80));
}

}  // namespace
}  // namespace pithy
