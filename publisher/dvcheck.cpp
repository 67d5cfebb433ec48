#include "publisher/dvcheck.h"

namespace pithy {

const std::array<std::uint8_t, 29> kStatusRoutine = {
    0x55,              // push bp
    0x89, 0xE5,        // mov bp, sp
    0x8B, 0x5E, 0x06,  // mov bx, [bp+6]: offset of the result word
    0x53,              // push bx
    0x51,              // push cx
    0x52,              // push dx
    0xB9, 0x45, 0x44,  // mov cx, 4445h
    0xBA, 0x51, 0x53,  // mov dx, 5153h
    0xB8, 0x01, 0x2B,  // mov ax, 2B01h
    0xCD, 0x21,        // int 21h
    0x5A,              // pop dx
    0x59,              // pop cx
    0x5B,              // pop bx
    0x89, 0x07,        // mov [bx], ax
    0x5D,              // pop bp
    0xCA, 0x02, 0x00,  // retf 2
};

// clang-format off
const std::array<std::uint8_t, 31> kVersionRoutine = {
    0x55, 0x89, 0xE5, 0x8B, 0x5E, 0x06, 0x53, 0x51, 0x52, 0xB9, 0x45, 0x44,
    0xBA, 0x51, 0x53, 0xB8, 0x01, 0x2B, 0xCD, 0x21,
    0x89, 0xD8,  // mov ax, bx: the version, not the status
    0x5A, 0x59, 0x5B, 0x89, 0x07, 0x5D, 0xCA, 0x02, 0x00,
};
// clang-format on

float DesqviewVersion() {
  // Not a DOS real-mode program: the installation check cannot be issued, and
  // DESQview is taken to be absent.
  return -1.0f;
}

float DecodeDesqviewVersion(std::uint16_t word) {
  const auto v = static_cast<std::int16_t>(word);
  const auto highByte = static_cast<std::int16_t>(word & 0xFF00);
  const long major = IntDiv(highByte, 256);
  const long minor = IntMod(v, 256);
  return static_cast<float>(static_cast<double>(major) + static_cast<double>(minor) / 100.0);
}

Text DesqviewLine(float version) {
  return WriteBytes({"Desqview version:", version, "has been detected...."});
}

}  // namespace pithy
