// pithyquote: builds, checks and counts the quote files of pithyday.
#include <iostream>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/file_system.h"
#include "platform/standard_descriptors.h"
#include "platform/terminal.h"
#include "quote/command_line.h"

int main(int argc, char** argv) {
  platform::OpenClosedStandardDescriptors();
  // The program name is dropped; RunQuoteTool sees only the arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  platform::FileSystem& fs = platform::PosixFileSystem();
  try {
    auto out = fs.Open("CON", platform::Access::kOutput);
    return pithy::RunQuoteTool(args, fs, *out, std::cerr, platform::TerminalIsUtf8());
  } catch (const pithy::Fault& fault) {
    std::cerr << "pithyquote: cannot write: standard output: " << pithy::FaultDescription(fault.code())
              << "\n";
    return pithy::kQuoteExitError;
  }
}
