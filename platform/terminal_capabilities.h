// Whether the program can drive a terminal, by what the terminfo database
// says of its type.
//
// The screen is drawn with ECMA-48 sequences whatever the terminal; terminfo
// only tells which terminals understand them. A terminal that does not is
// refused before anything is written to it.
#pragma once

#include <string>

namespace platform {

// Why a terminal of the type (the value of TERM; null when it is unset)
// cannot be driven, as one sentence, "this terminal (TERM=dumb) cannot be
// driven: it has no cursor addressing"; empty when it can. It can when
// terminfo knows the type, and the type clears the screen and places the
// cursor, the latter with the ECMA-48 sequence. The type stands in the
// sentence byte for byte, control bytes included: showing it safely is the
// caller's business.
std::string TerminalRefusal(const char* term);

}  // namespace platform
