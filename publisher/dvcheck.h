// DVCHECK: asks whether the publisher runs under the DESQview multitasker.
#pragma once

#include <cstdint>

#include "common/text_conventions.h"

namespace pithy {

// The version of DESQview as major + minor / 100, or -1 when it is absent.
// DESQview answers its installation check (INT 21h with AX 2B01h, CX 4445h
// "DE", DX 5153h "QS") only in a real-mode DOS program; on this platform it
// is always absent.
float DesqviewVersion();

// The version that a version word (BH major, BL minor) stands for. The
// arithmetic is signed: a high byte of 80h or more counts as negative.
float DecodeDesqviewVersion(std::uint16_t word);

// The console line for a version: "Desqview version: 2.26 has been detected....".
Text DesqviewLine(float version);

}  // namespace pithy
