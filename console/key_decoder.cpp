#include "console/key_decoder.h"

#include "console/cp437.h"

namespace pithy {

namespace {

// Long enough for any key's parameters; anything longer is not a key.
constexpr std::size_t kMaxParams = 16;

// The first number of a parameter string ("5;2" -> 5), 0 when none.
int FirstParam(const std::string& params) {
  int value = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1000) break;
  }
  return value;
}

// CSI n ~ (VT220, xterm, the Linux console, rxvt).
int TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return kScanHome;
    case 2:
      return kScanIns;
    case 3:
      return kScanDel;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPgUp;
    case 6:
      return kScanPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kScanF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kScanF1 + 5 + (n - 17);
    case 23:
      return kScanF11;
    case 24:
      return kScanF12;
    default:
      return 0;
  }
}

// The final byte of CSI or SS3 for the cursor keys and F1..F4. Modifier
// parameters (CSI 1;5A for Ctrl-Up) are not told apart: the key is the key.
int LetterScan(unsigned char final) {
  switch (final) {
    case 'A':
      return kScanUp;
    case 'B':
      return kScanDown;
    case 'C':
      return kScanRight;
    case 'D':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    case 'P':
      return kScanF1;
    case 'Q':
      return kScanF1 + 1;
    case 'R':
      return kScanF1 + 2;
    case 'S':
      return kScanF1 + 3;
    default:
      return 0;
  }
}

}  // namespace

Text ScanKey(unsigned char scan) { return Text{'\0', static_cast<char>(scan)}; }

TypedKey KeyDecoder::NextTypedKey() {
  if (keys_.empty()) return {};
  TypedKey key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::Flush() {
  if (state_ == State::kAfterEscape) Emit(Text(1, kEscape));
  state_ = State::kGround;
  params_.clear();
}

void KeyDecoder::Ground(unsigned char byte) {
  if (byte == 27) {
    state_ = State::kAfterEscape;
  } else if (byte == 127) {
    // What most terminals send for Backspace; the PC key gives 8.
    Emit(Text(1, kBackspace));
  } else if (byte == 0) {
    // Ctrl-@: a PC gives it as a two-byte key.
    Emit(ScanKey(3));
  } else if (byte >= 0x80 && utf8_) {
    if (byte >= 0xC2 && byte <= 0xDF) {
      character_ = byte & 0x1Fu;
      continuations_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      character_ = byte & 0x0Fu;
      continuations_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      character_ = byte & 0x07u;
      continuations_ = 3;
    } else {
      return;  // not the start of a character
    }
    sequence_.assign(1, static_cast<char>(byte));
    state_ = State::kUtf8;
  } else {
    Emit(Text(1, static_cast<char>(byte)));
  }
}

void KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kAfterEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.clear();
      } else if (byte == 'O') {
        state_ = State::kSs3;
        params_.clear();
      } else {
        // ESC and a key that starts no sequence: both are keys (Alt-x on
        // most terminals; ESC ESC is the Escape key and a new start).
        Emit(Text(1, kEscape));
        state_ = State::kGround;
        Ground(byte);
      }
      return;
    case State::kCsi:
    case State::kSs3: {
      const bool csi = state_ == State::kCsi;
      if (csi && byte == '[' && params_.empty()) {
        state_ = State::kLinuxFunction;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) params_ += static_cast<char>(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
        Final(csi, byte);
        params_.clear();
      } else {
        // A control byte cannot be part of a key's sequence: the sequence
        // is abandoned and the byte is a key of its own.
        state_ = State::kGround;
        params_.clear();
        Ground(byte);
      }
      return;
    }
    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') Emit(ScanKey(static_cast<unsigned char>(kScanF1 + (byte - 'A'))));
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::kGround;
        Ground(byte);
        return;
      }
      character_ = (character_ << 6) | (byte & 0x3Fu);
      sequence_ += static_cast<char>(byte);
      if (--continuations_ > 0) return;
      state_ = State::kGround;
      if (const int cp437 = Cp437Byte(character_); cp437 >= 0) {
        Emit(Text(1, static_cast<char>(cp437)), std::move(sequence_));
      } else {
        Emit(ScanKey(kScanNoCp437Byte), std::move(sequence_));
      }
      sequence_.clear();
      return;
  }
}

void KeyDecoder::Final(bool csi, unsigned char final) {
  if (csi && final == '~') {
    if (const int scan = TildeScan(FirstParam(params_)); scan != 0) {
      Emit(ScanKey(static_cast<unsigned char>(scan)));
    }
    return;
  }
  if (csi && final == 'Z') {
    Emit(ScanKey(kScanShiftTab));
    return;
  }
  if (const int scan = LetterScan(final); scan != 0) {
    Emit(ScanKey(static_cast<unsigned char>(scan)));
    return;
  }
  if (!csi) {
    // The numeric keypad in application mode.
    if (final == 'M') {
      Emit(Text(1, kEnter));
    } else if (final >= 'j' && final <= 'y') {
      static constexpr char kKeypad[] = "*+,-./0123456789";
      Emit(Text(1, kKeypad[final - 'j']));
    }
  }
  // Any other sequence is a key this system has no use for.
}

}  // namespace pithy
