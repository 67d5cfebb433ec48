// Characters of collections written in UTF-8, as bytes of code page 437: the
// character itself where the code page has it, a look-alike in plain
// characters where it has not (curly quotes, dashes, an ellipsis), and "?"
// for the few with neither.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <string>
#include <unordered_map>

namespace pithy {

class Cp437Conversion {
 public:
  enum class Kind {
    kDirect,          // the code page has the character
    kTransliterated,  // written as look-alike characters, or left out (a joiner, an accent alone)
    kReplaced,        // nothing like it: "?"
  };
  struct Result {
    std::string bytes;  // printable bytes of code page 437, never a control byte
    Kind kind;
  };

  // Fault when the system's iconv cannot convert to code page 437.
  Cp437Conversion();
  ~Cp437Conversion();
  Cp437Conversion(const Cp437Conversion&) = delete;
  Cp437Conversion& operator=(const Cp437Conversion&) = delete;

  // A character above ASCII that is not a control character. Each character
  // goes through iconv once; the answer is kept.
  const Result& Convert(char32_t character);

 private:
  Result Compute(char32_t character);
  void Release();
  // The bytes iconv gives for the character, or false when it gives none.
  bool Iconv(iconv_t cd, char32_t character, std::string& bytes);

  iconv_t direct_;
  iconv_t transliterating_;
  locale_t locale_;
  std::unordered_map<char32_t, Result> known_;
};

}  // namespace pithy
