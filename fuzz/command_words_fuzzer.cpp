// pithyset's command words with any words, on a board that may hold a
// record and a quote file: the exit status is one of the three, every line
// written starts with the program's name and carries no control byte but its
// line end (and, for a UTF-8 reader, no C1 control), a refused or unknown
// word changes no file, and a set that is taken leaves one whole record.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "fuzz/fuzz_support.h"
#include "setup/command_words.h"
#include "tests/support/fake_command_interpreter.h"
#include "tests/support/fake_keyboard_flags.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

// The length of the UTF-8 character at the start, 0 when none starts there.
std::size_t CharacterLength(std::string_view bytes, char32_t& character) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || bytes.size() < length) return 0;
  character = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    character = character << 6 | (next & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return 0;
  return length;
}

// Lines a terminal, a log or a mail can take: each ends with its LF and
// holds no other control byte; for a UTF-8 reader, no byte 128 to 159 that
// stands alone and no character U+0080 to U+009F either.
bool Clean(std::string_view text, bool utf8Reader) {
  if (!text.empty() && text.back() != '\n') return false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte < 32 && byte != '\n') || byte == 127) return false;
    if (byte < 128 || !utf8Reader) {
      ++at;
      continue;
    }
    char32_t character = 0;
    const std::size_t length = CharacterLength(text.substr(at), character);
    if (length == 0) {
      if (byte < 160) return false;
      ++at;
      continue;
    }
    if (character < 0xA0) return false;
    at += length;
  }
  return true;
}

bool EveryLineNamesTheProgram(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, 10, "pithyset: ") != 0) return false;
  }
  return true;
}

}  // namespace
}  // namespace pithy

// Input: a settings byte (bit 0: the reader takes UTF-8; bit 1: the board
// has the default record; bit 2: it has the quote file the record names),
// then the words, separated by zero bytes (at most 8 of them).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const std::uint8_t settings = input.Byte();
  const bool utf8Reader = (settings & 1) != 0;
  std::vector<std::string> words;
  const std::string rest = input.Rest();
  for (std::size_t at = 0; at <= rest.size() && words.size() < 8;) {
    const std::size_t end = std::min(rest.find('\0', at), rest.size());
    words.push_back(rest.substr(at, end - at));
    at = end + 1;
  }

  platform::MemoryFileSystem fs;
  if ((settings & 2) != 0) {
    ConfigRecord record;
    record.SetDefaults();
    record.SetQuotePath("QUOTES.TXT");
    fs.files[kConfigFileName] = std::string(record.bytes.data(), record.bytes.size());
  }
  if ((settings & 4) != 0) fs.files["QUOTES.TXT"] = "A\r\n\r\nB\r\n\r\n";
  const std::map<std::string, std::string> before = fs.files;

  platform::FakeKeyboardFlags flags;
  platform::FakeCommandInterpreter interpreter;
  platform::SteppingClock clock;
  WordServices services{fs, &flags, interpreter, clock, utf8Reader};
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCommandWords(words, services, out, err);

  const std::string outLines = out.str();
  const std::string errLines = err.str();
  FUZZ_CHECK(status == kWordDone || status == kWordRefused || status == kWordFault);
  FUZZ_CHECK(Clean(outLines, utf8Reader));
  FUZZ_CHECK(Clean(errLines, utf8Reader));
  FUZZ_CHECK(EveryLineNamesTheProgram(errLines));

  const std::string& word = words.front();
  const bool known = word == "show" || word == "set" || word == "reindex" || word == "check" ||
                     word == "-h" || word == "--help" || word == "--version";
  if (!known) {
    FUZZ_CHECK(status == kWordFault);
    FUZZ_CHECK(outLines.empty());
    FUZZ_CHECK(std::count(errLines.begin(), errLines.end(), '\n') == 1);
  }
  // Only set, reindex and the probe of check write; show never does, and a
  // word that is refused or not known writes nothing at all.
  if (word == "set" || word == "reindex") {
    if (status != kWordDone) FUZZ_CHECK(fs.files == before);
  } else if (word == "check") {
    for (const auto& [name, bytes] : before) FUZZ_CHECK(fs.files.at(name) == bytes);
  } else {
    FUZZ_CHECK(fs.files == before);
  }
  if (word == "set" && status == kWordDone) {
    FUZZ_CHECK(fs.files.at(kConfigFileName).size() == static_cast<std::size_t>(kRecordLength));
  }
  return 0;
}
