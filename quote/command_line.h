// The command line of pithyquote: import, check and count.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pithy {

// Exit statuses.
constexpr int kQuoteExitDone = 0;
constexpr int kQuoteExitFound = 1;  // check found something that would fail
constexpr int kQuoteExitError = 2;  // a usage error, or a file that could not be read or written

// Runs the words after the program name. Files are opened in fs; what the
// command gives goes to out (standard output), diagnostics to err. Names in
// diagnostics and in check's lines show their control bytes as "?", and for
// a reader of UTF-8 (utf8Reader) the C1 controls too.
int RunQuoteTool(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
                 std::ostream& err, bool utf8Reader = false);

}  // namespace pithy
