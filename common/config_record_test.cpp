/*
 * Checks a new record against the reference bytes from the test support, that SetDefaults leaves
 * the quote count and bytes 47..83 alone, that fields are little-endian and held to their widths,
 * and that the file operations round-trip a record whatever length the file had before.
 */
#include "common/config_record.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_system.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using test::DefaultRecordBytes;

TEST(ConfigRecordTest, NewRecordByteForByte) {
  ConfigRecord record;
  record.SetDefaults();
  ASSERT_EQ(DefaultRecordBytes().size(), 159u);
  EXPECT_EQ(std::string(record.bytes.data(), 159), DefaultRecordBytes());
}

TEST(ConfigRecordTest, DefaultsKeepQuoteCountAndBytes47To83) {
  ConfigRecord record;
  // Filling with 0x55 marks every byte, so whatever SetDefaults leaves alone still reads 0x55 and
  // the quote count comes back as 0x5555.
  record.bytes.fill('\x55');
  record.SetDefaults();
  EXPECT_EQ(record.QuoteCount(), 0x5555);
  EXPECT_EQ(record.bytes[47], '\x55');
  EXPECT_EQ(record.bytes[83], '\x55');
  EXPECT_EQ(record.bytes[84], '\0');
  EXPECT_EQ(record.bytes[151], '\0');
}

TEST(ConfigRecordTest, FieldsLittleEndianAndFixed) {
  ConfigRecord record;
  record.SetLastQuote(-2);
  EXPECT_EQ(std::string(record.bytes.data() + 152, 4), "\xFE\xFF\xFF\xFF");
  EXPECT_EQ(record.LastQuote(), -2);
  record.SetQuoteCount(static_cast<std::int16_t>(0x8001));
  EXPECT_EQ(record.QuoteCount(), -32767);
  record.SetQuotePath(std::string(45, 'q'));
  EXPECT_EQ(record.QuotePath(), std::string(40, 'q'));
  // Byte 44 is the low byte of the count set to 0x8001 above, so a 45-byte path cut to 40 leaves
  // it at 0x01.
  EXPECT_EQ(record.bytes[44], '\x01');  // the path never spills into the count
  record.SetIncludeDate("");
  EXPECT_EQ(record.IncludeDate(), ' ');
  record.SetQuoteMode("random");
  EXPECT_EQ(record.QuoteMode(), 'r');
}

// The five operations on files of several lengths.
TEST(ConfigRecordTest, LengthTestReadAndWrite) {
  const struct {
    std::size_t length;
    bool ok;
  } cases[] = {
      {0, false}, {158, false}, {159, true}, {160, false}, {318, false},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    // With length 0 no file exists, so OpenConfig has to create it before the write.
    if (c.length > 0) fs.files[kConfigFileName] = std::string(c.length, 'z');
    Channels channels(fs);
    OpenConfig(channels, 1);
    EXPECT_EQ(ConfigLengthOk(channels, 1), c.ok) << c.length;
    ConfigRecord record;
    record.SetDefaults();
    WriteConfig(channels, 1, record);
    channels.CloseAll();
    const std::string& bytes = fs.files[kConfigFileName];
    EXPECT_EQ(bytes.size(), std::max<std::size_t>(c.length, 159)) << "a write never shortens";
    EXPECT_EQ(bytes.substr(0, 159), DefaultRecordBytes());
    // Bytes past the first record keep their 'z' filler, since WriteConfig replaces only record 1.
    EXPECT_EQ(bytes.substr(159), std::string(bytes.size() - 159, 'z'));

    Channels again(fs);
    OpenConfig(again, 3);
    ConfigRecord read;
    ReadConfig(again, 3, read);
    EXPECT_EQ(read.bytes, record.bytes);
  }
}

}  // namespace
}  // namespace pithy
