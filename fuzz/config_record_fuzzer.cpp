// The configuration record: any file is judged by its length alone, a file of
// one record reads and writes back byte for byte, every field written back
// with its own value changes nothing, and the defaults keep what they must.
#include <cstring>
#include <string>

#include "common/config_record.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

void CheckFieldsWriteBack(const ConfigRecord& read) {
  ConfigRecord record = read;
  record.SetQuotePath(record.QuotePath());
  record.SetQuoteCount(record.QuoteCount());
  record.SetQuoteMode(std::string(1, record.QuoteMode()));
  record.SetLastQuote(record.LastQuote());
  record.SetIncludeDate(std::string(1, record.IncludeDate()));
  record.SetIncludeCalendar(std::string(1, record.IncludeCalendar()));
  record.SetIncludeDayInfo(std::string(1, record.IncludeDayInfo()));
  FUZZ_CHECK(record.bytes == read.bytes);
}

void CheckDefaults(const ConfigRecord& read) {
  ConfigRecord record = read;
  record.SetDefaults();
  std::string expected("\xAD\xDE\x00\xF0", 4);
  expected += "C:\\RBBS\\PITHYDAY.QUO" + std::string(20, ' ');
  // QuoteCount and bytes 47..83 are the ones creation leaves alone.
  expected += std::string(read.bytes.data() + 44, 2) + "S" + std::string(read.bytes.data() + 47, 37);
  expected += std::string(4 + 64 + 4, '\0') + "YYY";
  FUZZ_CHECK(std::string(record.bytes.data(), record.bytes.size()) == expected);
}

// The record written with new values: each field holds its value, the
// reserved bytes and the signature stay as read.
void CheckSetters(const ConfigRecord& read, std::string_view path, std::int16_t count, std::int32_t last) {
  ConfigRecord record = read;
  record.SetQuotePath(path);
  record.SetQuoteCount(count);
  record.SetLastQuote(last);
  record.SetQuoteMode(path.substr(0, 1));
  const Text stored = record.QuotePath();
  FUZZ_CHECK(stored.size() == kQuotePathWidth);
  FUZZ_CHECK(stored.substr(0, std::min(path.size(), kQuotePathWidth)) == path.substr(0, kQuotePathWidth));
  FUZZ_CHECK(stored.find_first_not_of(' ', std::min(path.size(), kQuotePathWidth)) == Text::npos);
  FUZZ_CHECK(record.QuoteCount() == count);
  FUZZ_CHECK(record.LastQuote() == last);
  FUZZ_CHECK(record.QuoteMode() == (path.empty() ? ' ' : path[0]));
  FUZZ_CHECK(std::memcmp(record.bytes.data(), read.bytes.data(), 4) == 0);
  FUZZ_CHECK(std::memcmp(record.bytes.data() + 47, read.bytes.data() + 47, 152 - 47) == 0);
  FUZZ_CHECK(std::memcmp(record.bytes.data() + 156, read.bytes.data() + 156, 3) == 0);
}

}  // namespace
}  // namespace pithy

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  // The whole input is the file; read again from its front, it gives the
  // values for the setters.
  const std::string file = fuzz::Input(data, size).Rest();
  platform::MemoryFileSystem fs;
  fs.files[kConfigFileName] = file;
  Channels channels(fs);
  OpenConfig(channels, 1);
  // The length is the only test of a configuration file.
  FUZZ_CHECK(ConfigLengthOk(channels, 1) == (size == static_cast<std::size_t>(kRecordLength)));

  // Reading needs no test: a short file reads as zero bytes where it ends.
  ConfigRecord record;
  ReadConfig(channels, 1, record);
  std::string expected = file.substr(0, kRecordLength);
  expected.resize(kRecordLength, '\0');
  FUZZ_CHECK(std::string(record.bytes.data(), record.bytes.size()) == expected);

  // Writing back is the same bytes; a longer file keeps what lies beyond.
  WriteConfig(channels, 1, record);
  channels.CloseAll();
  FUZZ_CHECK(fs.files[kConfigFileName] == (size >= kRecordLength ? file : expected));

  CheckFieldsWriteBack(record);
  CheckDefaults(record);
  fuzz::Input rest(data, size);
  const std::string path = rest.Take(rest.Byte() % 48);
  // One byte at a time: the order of two reads in one expression is the
  // compiler's, and the same input must give the same values in every build.
  const unsigned countLow = rest.Byte();
  const auto count = static_cast<std::int16_t>(countLow | (rest.Byte() << 8));
  const std::uint32_t lastLow = rest.Byte();
  const auto last = static_cast<std::int32_t>(lastLow | (static_cast<std::uint32_t>(rest.Byte()) << 24));
  CheckSetters(record, path, count, last);
  return 0;
}
