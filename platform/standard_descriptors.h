// The three standard descriptors of a process.
#pragma once

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. A program
// started with one of them closed would give that number to the first file
// it opens, and its console lines or diagnostics would then be written into
// that file. Called first thing in main, before anything else is opened.
void OpenClosedStandardDescriptors();

}  // namespace platform
