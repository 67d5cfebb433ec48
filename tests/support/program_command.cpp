#include "tests/support/program_command.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pithy::test {

namespace {

// The build's CMAKE_CROSSCOMPILING_EMULATOR, a CMake list; empty for a
// native build.
std::vector<std::string> EmulatorCommand() {
  std::vector<std::string> words;
  std::stringstream list(PITHY_EMULATOR);
  for (std::string word; std::getline(list, word, ';');) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// The machine field of an ELF header (bytes 18 and 19), as bytes; empty
// for a file that is no ELF executable.
std::string ElfMachine(const std::string& path) {
  std::array<char, 20> header{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header.data(), header.size())) return {};
  if (std::string_view(header.data(), 4) != std::string_view("\177ELF", 4)) return {};
  return std::string(header.data() + 18, 2);
}

}  // namespace

bool UnderEmulation() { return !EmulatorCommand().empty(); }

std::vector<std::string> ProgramCommand(const std::string& program,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  // The test itself runs under the emulator too: a program of its own
  // processor needs the emulator, the machine's own programs do not.
  if (UnderEmulation() && ElfMachine(program) == ElfMachine("/proc/self/exe")) command = EmulatorCommand();
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace pithy::test
