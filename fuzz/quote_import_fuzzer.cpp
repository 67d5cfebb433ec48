// pithyquote import: the look through a collection, the reader of its
// formats and the cleaning of its lines, whatever the bytes and whatever
// sizes the file's reads come in. What comes out must be a quote file the
// publisher reads as meant: every quote ends with CR LF CR LF, no line inside
// a quote is empty, no byte is a control byte but the CR LF of a line end, no
// quote passes the limits asked for or the text limit, none is written
// twice; and every quote that came in is either written or counted under
// one reason.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/text_conventions.h"
#include "fuzz/fuzz_support.h"
#include "quote/import.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

// The fortune format shows in a file when a line, without the CR before its
// LF, is a separator or starts with "%%".
bool NaiveFortune(std::string_view file) {
  while (!file.empty()) {
    const std::size_t lf = file.find('\n');
    std::string_view line = file.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (lf == std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (FortuneSeparator(line) || line.starts_with("%%")) return true;
    if (lf == std::string_view::npos) break;
    file.remove_prefix(lf + 1);
  }
  return false;
}

void Run(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  ImportOptions options;
  switch (input.Byte() % 4) {
    case 1:
      options.format = CollectionFormat::kFortune;
      break;
    case 2:
      options.format = CollectionFormat::kLines;
      break;
    case 3:
      options.format = CollectionFormat::kQuotes;
      break;
    default:
      break;
  }
  options.maxLines = input.Byte() % 8;
  options.maxWidth = input.Byte() % 64;
  options.wrap = input.Byte() % 32;
  constexpr std::size_t kPercents[] = {0, 25, 100};
  options.unconvertiblePercent = kPercents[input.Byte() % 3];
  options.limit = input.Byte() % 8;
  const std::uint8_t chunk = input.Byte();
  const std::string collection = fuzz::Inflate(input.Rest(), std::size_t{400} << 10);

  platform::MemoryFileSystem fs;
  auto out = fs.Open("CON", platform::Access::kOutput);
  // Reads of at most a few bytes, so that lines and line ends fall across
  // reads; 0 for reads as large as asked.
  fuzz::ChunkedFile file(collection,
                         chunk == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{chunk});
  FUZZ_CHECK(SurveyCollection(file).fortune == NaiveFortune(collection));
  Importer importer(options, *out);
  const CollectionResult result = importer.Read(file);
  importer.Flush();
  const ImportCounts counts = importer.counts();
  const std::string& written = fs.console;

  if (!result.notText.empty()) FUZZ_CHECK(written.empty() && counts.in == 0);
  FUZZ_CHECK(result.in == counts.in && result.out == counts.out);
  FUZZ_CHECK(counts.in == counts.out + counts.duplicates + counts.tooManyLines + counts.tooWide +
                              counts.tooLong + counts.unconvertible + counts.pastLimit);
  if (options.limit > 0) FUZZ_CHECK(counts.out <= options.limit);
  if (options.unconvertiblePercent == 0) FUZZ_CHECK(counts.replaced == 0);

  // Every CR is a line end with its LF, and nothing else is a control byte.
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto byte = static_cast<unsigned char>(written[i]);
    if (byte == '\r') FUZZ_CHECK(i + 1 < written.size() && written[i + 1] == '\n');
    if (byte == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
    if (byte != '\r' && byte != '\n') FUZZ_CHECK(byte >= 32 && byte != 127);
  }
  FUZZ_CHECK(written.empty() || written.ends_with("\r\n\r\n"));

  // The quotes, as the publisher collects them.
  std::set<std::string> quotes;
  long count = 0;
  std::size_t at = 0;
  while (at < written.size()) {
    const std::size_t end = written.find("\r\n\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    const std::string quote = written.substr(at, end + 2 - at);  // its lines, CR LF after each
    FUZZ_CHECK(!quote.starts_with("\r\n"));                      // not an empty quote
    FUZZ_CHECK(quote.size() <= kMaxText);
    FUZZ_CHECK(quotes.insert(quote).second);
    std::size_t lines = 0;
    std::size_t from = 0;
    while (from < quote.size()) {
      const std::size_t lineEnd = quote.find("\r\n", from);
      const std::size_t width = lineEnd - from;
      FUZZ_CHECK(width > 0);
      if (options.maxWidth > 0) FUZZ_CHECK(width <= options.maxWidth);
      if (options.wrap > 0) FUZZ_CHECK(width <= options.wrap);
      ++lines;
      from = lineEnd + 2;
    }
    if (options.maxLines > 0) FUZZ_CHECK(lines <= options.maxLines);
    ++count;
    at = end + 4;
  }
  FUZZ_CHECK(count == counts.out);
}

}  // namespace
}  // namespace pithy

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pithy::Run(data, size);
  return 0;
}
