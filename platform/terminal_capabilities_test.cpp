#include "platform/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The types come from the terminfo entries every Debian system has.
TEST(TerminalCapabilitiesTest, RefusesWhatItCannotDrive) {
  const struct {
    const char* term;
    std::string refusal;
  } cases[] = {
      {"xterm", ""},
      {"linux", ""},
      {"screen", ""},
      // Its cursor addressing carries a padding mark, which is no byte.
      {"vt100", ""},
      {nullptr, "this terminal cannot be driven: TERM is not set"},
      {"", "this terminal cannot be driven: TERM is not set"},
      {"dumb", "this terminal (TERM=dumb) cannot be driven: it has no cursor addressing"},
      {"vt52",
       "this terminal (TERM=vt52) cannot be driven: its cursor addressing is not the ECMA-48 (ANSI) one"},
      {"no-such-terminal",
       "this terminal (TERM=no-such-terminal) cannot be driven: the terminfo database does not know it"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalRefusal(c.term), c.refusal) << (c.term == nullptr ? "unset" : c.term);
  }
}

}  // namespace
}  // namespace platform
