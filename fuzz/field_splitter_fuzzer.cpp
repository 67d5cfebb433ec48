// The field splitter over one array, line after line: the fields are the runs
// of bytes that are not delimiters, joined back they give the line without
// its surplus delimiters, the slots a short line does not reach keep what
// the lines before left in them, and the split counts the slots it filled.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "publisher/field_splitter.h"

namespace pithy {
namespace {

bool IsDelimiter(char c, std::string_view delimiters) { return delimiters.find(c) != std::string_view::npos; }

// The fields, the plain way.
std::vector<Text> Runs(std::string_view text, std::string_view delimiters) {
  std::vector<Text> runs;
  Text run;
  for (char c : text) {
    if (!IsDelimiter(c, delimiters)) {
      run += c;
    } else if (!run.empty()) {
      runs.push_back(run);
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

// NextField taken until the text is empty: it gives the same fields, always
// leaves the text at the start of the next field, and ends.
void CheckNextField(std::string_view line, std::string_view delimiters, const std::vector<Text>& runs) {
  Text text(line);
  std::vector<Text> fields;
  for (;;) {
    const std::size_t before = text.size();
    Text field = "stale";
    NextField(text, delimiters, field);
    if (field.empty()) {
      FUZZ_CHECK(text.empty());
      break;
    }
    fields.push_back(field);
    FUZZ_CHECK(text.size() < before);
    FUZZ_CHECK(text.empty() || !IsDelimiter(text[0], delimiters));
    FUZZ_CHECK(fields.size() <= runs.size());
  }
  FUZZ_CHECK(fields == runs);
}

// One split of the line over the array as it stands.
void CheckSplit(std::string_view line, std::string_view delimiters, TextArray& slots) {
  const std::vector<Text> runs = Runs(line, delimiters);
  CheckNextField(line, delimiters, runs);

  std::vector<Text> before;
  for (long i = slots.lower(); i <= slots.upper(); ++i) before.push_back(slots[i]);
  const std::string kept(line);
  const long given = SplitFields(line, delimiters, slots);
  FUZZ_CHECK(line == kept);

  const std::size_t count = before.size();
  const std::size_t filled = std::min(runs.size(), count);
  FUZZ_CHECK(given == static_cast<long>(filled));
  for (std::size_t k = 0; k < count; ++k) {
    const Text& slot = slots[slots.lower() + static_cast<long>(k)];
    if (k < filled) {
      FUZZ_CHECK(slot == runs[k]);
    } else if (k == filled) {
      FUZZ_CHECK(slot.empty());
    } else {
      FUZZ_CHECK(slot == before[k]);  // carried over from the lines before
    }
  }

  // With a single delimiter, the fields joined by it are the line with its
  // delimiters at both ends dropped and every run of them made one.
  if (delimiters.size() == 1 && runs.size() <= count) {
    const char d = delimiters[0];
    Text joined;
    for (std::size_t k = 0; k < filled; ++k) {
      if (k > 0) joined += d;
      joined += slots[slots.lower() + static_cast<long>(k)];
    }
    Text squeezed;
    for (char c : line) {
      if (c != d || (!squeezed.empty() && squeezed.back() != d)) squeezed += c;
    }
    if (!squeezed.empty() && squeezed.back() == d) squeezed.pop_back();
    FUZZ_CHECK(joined == squeezed);
  }
}

}  // namespace
}  // namespace pithy

// Input: the array's lower bound (-3..4) and slot count (0..7), the number of
// delimiters (0..3) and the delimiters, then lines separated by LF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const long lower = static_cast<long>(input.Byte() % 8) - 3;
  const long slots = input.Byte() % 8;
  const std::string delimiters = input.Take(input.Byte() % 4);
  const std::string lines = input.Rest();

  TextArray array(lower, lower + slots - 1);
  FUZZ_CHECK(array.lower() == lower && array.upper() == lower + slots - 1);
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = lines.find('\n', from);
    CheckSplit(std::string_view(lines).substr(from, end - from), delimiters, array);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return 0;
}
