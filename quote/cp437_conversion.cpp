#include "quote/cp437_conversion.h"

#include <cerrno>

#include "console/cp437.h"
#include "platform/fault.h"

namespace pithy {

namespace {

// Where iconv's answer is not the one a quote wants. Its conversion maps the
// no-break space to byte 255, which shows as a blank on a PC but is not one
// to a search or a wrap; its transliteration writes an em dash as "--" and
// Greek letters by their sound ("v" for beta), where code page 437 has the
// very glyph that boards have always used for them.
struct Own {
  char32_t first;
  char32_t last;
  const char* bytes;
  Cp437Conversion::Kind kind;
};
constexpr Cp437Conversion::Kind kLookAlike = Cp437Conversion::Kind::kTransliterated;
constexpr Own kOwn[] = {
    {0x00A0, 0x00A0, " ", kLookAlike},     // no-break space
    {0x2007, 0x2007, " ", kLookAlike},     // figure space
    {0x202F, 0x202F, " ", kLookAlike},     // narrow no-break space
    {0x2010, 0x2015, "-", kLookAlike},     // hyphens and dashes
    {0x2212, 0x2212, "-", kLookAlike},     // minus sign
    {0xFE58, 0xFE58, "-", kLookAlike},     // small em dash
    {0xFE63, 0xFE63, "-", kLookAlike},     // small hyphen-minus
    {0xFF0D, 0xFF0D, "-", kLookAlike},     // full-width hyphen-minus
    {0x2032, 0x2032, "'", kLookAlike},     // prime
    {0x2033, 0x2033, "\"", kLookAlike},    // double prime
    {0x03B2, 0x03B2, "\xE1", kLookAlike},  // beta: the glyph of sharp s
    {0x03BC, 0x03BC, "\xE6", kLookAlike},  // mu: the micro sign
    {0x2205, 0x2205, "\xED", kLookAlike},  // empty set: phi
    {0x2208, 0x2208, "\xEE", kLookAlike},  // element of: epsilon
    {0x2211, 0x2211, "\xE4", kLookAlike},  // n-ary sum: capital sigma
    {0x2022, 0x2022, "\xF9", kLookAlike},  // bullet: bullet operator
    {0x0300, 0x036F, "", kLookAlike},      // combining accents: the letter stays bare
};

// Transliteration follows LC_CTYPE. The program never sets a locale from the
// environment, but the table must not depend on whoever might: it is chosen
// here, for the calling thread only, and given back at once.
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t locale) : previous_(uselocale(locale)) {}
  ~ThreadLocale() { uselocale(previous_); }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t previous_;
};

bool Printable(const std::string& bytes) {
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace

Cp437Conversion::Cp437Conversion() {
  direct_ = iconv_open("IBM437", "UTF-8");
  transliterating_ = iconv_open("IBM437//TRANSLIT", "UTF-8");
  // C.UTF-8 transliterates letters with accents to the bare letter, where
  // the plain C locale has "?"; it comes with the C library on Debian.
  locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (locale_ == static_cast<locale_t>(nullptr)) {
    locale_ = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (direct_ == reinterpret_cast<iconv_t>(-1) || transliterating_ == reinterpret_cast<iconv_t>(-1) ||
      locale_ == static_cast<locale_t>(nullptr)) {
    Release();
    throw Fault::Described(kDeviceUnavailable, "the system's iconv has no conversion from UTF-8 to IBM437");
  }
}

Cp437Conversion::~Cp437Conversion() { Release(); }

void Cp437Conversion::Release() {
  if (direct_ != reinterpret_cast<iconv_t>(-1)) iconv_close(direct_);
  if (transliterating_ != reinterpret_cast<iconv_t>(-1)) iconv_close(transliterating_);
  if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
  direct_ = transliterating_ = reinterpret_cast<iconv_t>(-1);
  locale_ = static_cast<locale_t>(nullptr);
}

const Cp437Conversion::Result& Cp437Conversion::Convert(char32_t character) {
  auto found = known_.find(character);
  if (found == known_.end()) found = known_.emplace(character, Compute(character)).first;
  return found->second;
}

bool Cp437Conversion::Iconv(iconv_t cd, char32_t character, std::string& bytes) {
  std::string utf8;
  AppendUtf8(utf8, character);
  char out[32];
  char* in = utf8.data();
  std::size_t inLeft = utf8.size();
  char* to = out;
  std::size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  bytes.assign(out, static_cast<std::size_t>(to - out));
  return true;
}

Cp437Conversion::Result Cp437Conversion::Compute(char32_t character) {
  for (const Own& own : kOwn) {
    if (character >= own.first && character <= own.last) return {own.bytes, own.kind};
  }
  std::string bytes;
  if (Iconv(direct_, character, bytes) && !bytes.empty() && Printable(bytes)) return {bytes, Kind::kDirect};
  bool converted = false;
  {
    ThreadLocale c(locale_);
    converted = Iconv(transliterating_, character, bytes);
  }
  // Without a look-alike the transliteration gives "?" or nothing at all.
  if (!converted || bytes == "?" || !Printable(bytes)) return {"?", Kind::kReplaced};
  return {bytes, Kind::kTransliterated};
}

}  // namespace pithy
