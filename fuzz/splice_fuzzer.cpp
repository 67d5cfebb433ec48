// The splice of one source, on the in-memory disk: a source without the
// marker comes out as it went in, every line with its line end (so at most
// one line end more); with the marker, what stands before the marker line
// comes first, then the quote block and the credit line of the style, then
// the rest. A destination keeps its source's line ends, DOS or Linux, and the
// bytes from the source's byte 26 on end it unchanged.
#include <string>
#include <vector>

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

MarkerLine FindMarkerLine(std::string_view data, std::string_view marker, bool linuxFile) {
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t lineEnd = data.find(linuxFile ? '\n' : '\r', start);
    const std::size_t stop = lineEnd == std::string_view::npos ? data.size() : lineEnd;
    std::size_t end = stop;
    if (lineEnd != std::string_view::npos) {
      end = lineEnd + 1;
      if (!linuxFile && end < data.size() && data[end] == '\n') ++end;
    }
    const std::string_view line = data.substr(start, stop - start);
    if (!line.empty() && line.find(marker) != std::string_view::npos) return {start, end};
    start = end;
  }
  return {};
}

// The bytes as the copy writes them: in a DOS file lone CRs get their LF,
// and a last line without a line end gets one.
std::string Rewritten(std::string_view bytes, bool linuxFile) {
  if (bytes.empty()) return "";
  if (linuxFile) return std::string(bytes) + (bytes.back() == '\n' ? "" : "\n");
  const bool ended = bytes.back() == '\r' || bytes.ends_with("\r\n");
  return fuzz::Widen(bytes) + (ended ? "" : "\r\n");
}

// A text composed with CR LF between its lines, with the line end of the
// destination's convention after each line.
std::string AsLine(std::string_view text, bool linuxFile) {
  if (!linuxFile) return std::string(text) + "\r\n";
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) line += text[i];
  }
  return line + "\n";
}

struct CollectedLines final : Diagnostics {
  void Line(const Text& text) override { lines.push_back(text); }
  std::vector<Text> lines;
};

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
  CollectedLines log;
  state.diagnostics = &log;
  state.quote = "Be kind.\r\n  -- the sysop";
  state.settings.site = MakeSiteText("The Board");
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
  FUZZ_CHECK(state.block.starts_with(state.quote + "\r\n"));
  const bool linuxFile = fuzz::IsLinuxFile(source);
  const std::string afterData(source.substr(text.size()));
  const MarkerLine found = FindMarkerLine(text, marker, linuxFile);

  // One warning exactly when the marker is nowhere.
  const bool warned = log.lines.size() == 1 && log.lines[0].starts_with("pithyday: warning: marker '") &&
                      log.lines[0].ends_with(" is an unchanged copy");
  FUZZ_CHECK(found.start == std::string::npos ? warned : log.lines.empty());

  if (found.start == std::string::npos) {
    if (!linuxFile) {
      const std::string widened = fuzz::Widen(text);
      FUZZ_CHECK(output == widened + afterData || output == widened + "\r\n" + afterData);
    } else {
      FUZZ_CHECK(output == std::string(text) + afterData || output == std::string(text) + "\n" + afterData);
    }
    FUZZ_CHECK(output == Rewritten(text, linuxFile) + afterData);
    return 0;
  }
  Step location = Step::kPassBegins;
  const CreditLines credits = ComposeCreditLines(state.settings.site.cp437, location);
  std::string expected =
      linuxFile ? std::string(text.substr(0, found.start)) : fuzz::Widen(text.substr(0, found.start));
  FUZZ_CHECK(output.starts_with(expected));
  expected += AsLine(state.block, linuxFile);
  if (usedStyle == "0") expected += AsLine(credits.style0, linuxFile);
  if (usedStyle == "1") expected += AsLine(credits.style1, linuxFile);
  if (usedStyle == "2") expected += AsLine(credits.style2, linuxFile);
  expected += Rewritten(text.substr(found.end), linuxFile) + afterData;
  FUZZ_CHECK(output == expected);
  return 0;
}
