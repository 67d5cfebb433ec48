#include "publisher/dvcheck.h"

namespace pithy {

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
  return FormatItems({"Desqview version:", version, "has been detected...."});
}

}  // namespace pithy
