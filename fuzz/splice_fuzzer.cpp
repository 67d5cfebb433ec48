// The splice of one source, on the in-memory disk: a source without the
// marker comes out as it went in, every line with CR LF (so at most one CR LF
// more); with the marker, what stands before the marker line comes first,
// then the quote block and the credit line of the style, then the rest.
#include <string>

#include "fuzz/fuzz_support.h"
#include "publisher/quote_block.h"
#include "publisher/splicing.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

constexpr char kSource[] = "SOURCE.SRC";
constexpr char kDestination[] = "TARGET.BBS";

// Where the first line holding the marker starts and ends (after its line
// end) in the data; npos when no line holds it. An empty marker is found in
// any line that is not empty.
struct MarkerLine {
  std::size_t start = std::string::npos;
  std::size_t end = std::string::npos;
};

MarkerLine FindMarkerLine(std::string_view data, std::string_view marker) {
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t cr = data.find('\r', start);
    const std::size_t stop = cr == std::string_view::npos ? data.size() : cr;
    std::size_t end = stop;
    if (cr != std::string_view::npos) {
      end = cr + 1;
      if (end < data.size() && data[end] == '\n') ++end;
    }
    const std::string_view line = data.substr(start, stop - start);
    if (!line.empty() && line.find(marker) != std::string_view::npos) return {start, end};
    start = end;
  }
  return {};
}

// The bytes as the copy writes them: lone CRs get their LF, and a last line
// without a line end gets one.
std::string Rewritten(std::string_view bytes) {
  const bool ended = !bytes.empty() && (bytes.back() == '\r' || bytes.ends_with("\r\n"));
  return fuzz::Widen(bytes) + (bytes.empty() || ended ? "" : "\r\n");
}

}  // namespace
}  // namespace pithy

// Input: a settings byte (bits 0..2: the style field; bit 3: the date line;
// bit 4: the day information; bit 5: an old destination), the marker's length
// (0..15) and the marker, then the source. Commas and the bytes that end a
// target line cannot be part of a marker, so they are left out of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const std::uint8_t settings = input.Byte();
  static const char* const kStyles[] = {"0", "1", "2", "3", "", " 0", "2 ", "00"};
  const std::string style = kStyles[settings & 7];
  std::string marker;
  for (char c : input.Take(input.Byte() % 16)) {
    if (c != ',' && c != '\r' && c != '\x1a') marker += c;
  }
  const std::string source = input.Rest();

  // A target line without a marker ends after the destination: an empty
  // field cannot be written.
  std::string line = std::string(kSource) + "," + kDestination;
  if (!marker.empty()) line += "," + marker + (style.empty() ? "" : "," + style);
  const std::string usedStyle = marker.empty() ? "" : style;

  platform::MemoryFileSystem fs;
  fs.files["PITHYDAY.FIL"] = line + "\r\n";
  fs.files[kSource] = source;
  if ((settings & 32) != 0) fs.files[kDestination] = "yesterday's screen\r\n";
  platform::FixedClock clock({1992, 9, 20, 600.0});
  RunState state(fs, clock);
  state.quote = "Be kind.\r\n  -- the sysop";
  state.siteText = "The Board";
  state.record.SetDefaults();
  state.record.SetIncludeDate((settings & 8) != 0 ? "Y" : "N");
  state.record.SetIncludeDayInfo((settings & 16) != 0 ? "y" : "n");
  state.channels.Open(kConsoleChannel, "CON", kModeOutput);

  int status = 0;
  try {
    PublishTargets(state);
  } catch (const EndRun& end) {
    status = end.status;
  }
  state.channels.CloseAll();

  FUZZ_CHECK(fs.files.at(kSource) == source);
  FUZZ_CHECK(fs.console.find(std::string(kSource) + " >>> " + kDestination + "\r\n") != std::string::npos);
  const std::string_view text = fuzz::DataOf(source);
  const std::string& output = fs.files.at(kDestination);
  if (text.empty()) {
    FUZZ_CHECK(status == 1);
    FUZZ_CHECK(output.empty());
    FUZZ_CHECK(fs.console.ends_with(std::string("File ") + kSource + " is 0 bytes long! Terminating!\r\n"));
    return 0;
  }
  FUZZ_CHECK(status == 0);
  FUZZ_CHECK(state.block.rfind(state.quote + "\r\n", 0) == 0);

  const MarkerLine found = FindMarkerLine(text, marker);
  if (found.start == std::string::npos) {
    const std::string widened = fuzz::Widen(text);
    FUZZ_CHECK(output == widened || output == widened + "\r\n");
    FUZZ_CHECK(output == Rewritten(text));
    return 0;
  }
  int location = 0;
  const CreditLines credits = ComposeCreditLines(state.siteText, location);
  std::string expected = fuzz::Widen(text.substr(0, found.start));
  FUZZ_CHECK(output.rfind(expected, 0) == 0);
  expected += state.block + "\r\n";
  if (usedStyle == "0") expected += credits.style0 + "\r\n";
  if (usedStyle == "1") expected += credits.style1 + "\r\n";
  if (usedStyle == "2") expected += credits.style2 + "\r\n";
  expected += Rewritten(text.substr(found.end));
  FUZZ_CHECK(output == expected);
  return 0;
}
