// The configuration record: one 159-byte record of PITHYDAY.CFG, shared by the
// publisher and the configuration utility.
#pragma once

#include <array>
#include <cstdint>

#include "common/channels.h"
#include "common/text_conventions.h"

namespace pithy {

constexpr int kRecordLength = 159;
inline constexpr char kConfigFileName[] = "PITHYDAY.CFG";
// The channel both programs read and write PITHYDAY.CFG on (the publisher's
// end-of-file reset excepted: the quote file holds this one then).
constexpr int kConfigChannel = 1;
constexpr std::size_t kQuotePathWidth = 40;

// The record's bytes, exactly as on disk, with typed views of its fields.
// Integers are little-endian; text fields follow the fixed-field rule.
class ConfigRecord {
 public:
  // Offsets of the fields.
  static constexpr std::size_t kSignatureAt = 0;
  static constexpr std::size_t kQuotePathAt = 4;
  static constexpr std::size_t kQuoteCountAt = 44;
  static constexpr std::size_t kQuoteModeAt = 46;
  static constexpr std::size_t kReservedLongAt = 84;
  static constexpr std::size_t kReservedBlockAt = 88;
  static constexpr std::size_t kLastQuoteAt = 152;
  static constexpr std::size_t kIncludeDateAt = 156;
  static constexpr std::size_t kIncludeCalendarAt = 157;
  static constexpr std::size_t kIncludeDayInfoAt = 158;

  std::array<char, kRecordLength> bytes{};  // all zero until read or defaulted

  // The 40 bytes of the path, trailing blanks included.
  Text QuotePath() const;
  void SetQuotePath(std::string_view value);
  std::int16_t QuoteCount() const;
  void SetQuoteCount(std::int16_t value);
  char QuoteMode() const { return bytes[kQuoteModeAt]; }
  void SetQuoteMode(std::string_view value);
  std::int32_t LastQuote() const;
  void SetLastQuote(std::int32_t value);
  char IncludeDate() const { return bytes[kIncludeDateAt]; }
  void SetIncludeDate(std::string_view value);
  char IncludeCalendar() const { return bytes[kIncludeCalendarAt]; }
  void SetIncludeCalendar(std::string_view value);
  char IncludeDayInfo() const { return bytes[kIncludeDayInfoAt]; }
  void SetIncludeDayInfo(std::string_view value);

  // Sets the fields that a new record gets; QuoteCount and bytes 47..83 keep
  // what the record holds.
  void SetDefaults();
};

// The five operations, over a channel of the caller's numbering.

// Opens "PITHYDAY.CFG" in the current directory for record access, record
// length 159; a missing file is created empty.
void OpenConfig(Channels& channels, int channel, platform::Sharing sharing = platform::Sharing::kShared);
// True when the file is exactly one record long.
bool ConfigLengthOk(Channels& channels, int channel);
// Record 1 into the record.
void ReadConfig(Channels& channels, int channel, ConfigRecord& record);
// The record as record 1; never shortens the file.
void WriteConfig(Channels& channels, int channel, const ConfigRecord& record);

}  // namespace pithy
