// Turns the bytes a terminal sends for keys into the keys of a PC keyboard:
// one byte for a key with a character, two bytes (0, scan code) for a cursor
// or function key.
//
// Fed one byte at a time, so that a test can give it any sequence and the
// keyboard can stop half-way through one. A lone ESC cannot be told from the
// start of a sequence until a moment has passed with nothing following: the
// caller then calls Flush.
#pragma once

#include <deque>
#include <string>

#include "common/text_conventions.h"

namespace pithy {

// PC scan codes of the keys without a character.
enum ScanCode : unsigned char {
  kScanShiftTab = 15,
  kScanF1 = 59,  // F1..F10 are 59..68
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanF11 = 133,
  kScanF12 = 134,
  // Not a PC key: a typed character that code page 437 has no byte for. It
  // is a key all the same (it ends a wait for any key); a typed line refuses
  // it.
  kScanNoCp437Byte = 255,
};

// The two-byte key of a scan code.
Text ScanKey(unsigned char scan);

// A key, with the bytes a UTF-8 terminal sent for a character outside ASCII
// (empty for every other key): a file name wants the character as typed,
// whether or not code page 437 has it.
struct TypedKey {
  Text key;
  std::string utf8;
};

constexpr char kEscape = 27;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;

class KeyDecoder {
 public:
  // With utf8 set, typed characters outside ASCII arrive in UTF-8 and become
  // their code page 437 byte, or the key kScanNoCp437Byte when the page has
  // no such glyph.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void Feed(unsigned char byte);
  // No byte came for a while: a waiting ESC is the Escape key, and any other
  // unfinished sequence is dropped.
  void Flush();
  // True while a sequence is unfinished.
  bool Pending() const { return state_ != State::kGround; }

  bool HasKey() const { return !keys_.empty(); }
  // The empty text (and no bytes) when no key is waiting.
  Text NextKey() { return NextTypedKey().key; }
  TypedKey NextTypedKey();
  // The key NextKey would give, left in place; the empty text when none.
  Text PeekKey() const { return keys_.empty() ? Text() : keys_.front().key; }

 private:
  enum class State { kGround, kAfterEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };
  void Ground(unsigned char byte);
  void Final(bool csi, unsigned char final);
  void Emit(Text key, std::string utf8 = {}) { keys_.push_back({std::move(key), std::move(utf8)}); }

  bool utf8_;
  State state_ = State::kGround;
  std::string params_;
  char32_t character_ = 0;
  std::string sequence_;  // the bytes of the character so far
  int continuations_ = 0;
  std::deque<TypedKey> keys_;
};

}  // namespace pithy
