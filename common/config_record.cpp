/*
 * Maps the 159-byte configuration record onto typed fields at fixed offsets, turning integers to
 * and from little-endian bytes and text through the fixed-field helpers, and moves the whole
 * record through a channel as record 1. Each getter and setter touches only its own byte range, so
 * SetDefaults can rewrite most fields while the quote count and bytes 47..83 keep what they held.
 * The channel must be opened with OpenConfig before the length check, read or write.
 */
#include "common/config_record.h"

#include <cstring>

namespace pithy {

namespace {

template <typename T>
T Load(const std::array<char, kRecordLength>& bytes, std::size_t at) {
  // Little-endian on disk whatever the machine.
  std::uint64_t value = 0;
  // Byte i supplies bits 8i..8i+7; the unsigned char cast stops a byte above 0x7F from
  // sign-extending into the higher bits.
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  // Narrowing keeps the low sizeof(T) bytes, so the bytes 01 80 read as an int16 come back as
  // -32767.
  return static_cast<T>(value);
}

template <typename T>
void Store(std::array<char, kRecordLength>& bytes, std::size_t at, T value) {
  // A negative value widens sign-extended, but only the low sizeof(T) bytes are written: -2 as an
  // int32 stores FE FF FF FF.
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[at + i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
}

}  // namespace

Text ConfigRecord::QuotePath() const { return ReadFixed(bytes.data() + kQuotePathAt, kQuotePathWidth); }

void ConfigRecord::SetQuotePath(std::string_view value) {
  StoreFixed(bytes.data() + kQuotePathAt, kQuotePathWidth, value);
}

std::int16_t ConfigRecord::QuoteCount() const { return Load<std::int16_t>(bytes, kQuoteCountAt); }

void ConfigRecord::SetQuoteCount(std::int16_t value) { Store(bytes, kQuoteCountAt, value); }

void ConfigRecord::SetQuoteMode(std::string_view value) { StoreFixed(bytes.data() + kQuoteModeAt, 1, value); }

std::int32_t ConfigRecord::LastQuote() const { return Load<std::int32_t>(bytes, kLastQuoteAt); }

void ConfigRecord::SetLastQuote(std::int32_t value) { Store(bytes, kLastQuoteAt, value); }

void ConfigRecord::SetIncludeDate(std::string_view value) {
  StoreFixed(bytes.data() + kIncludeDateAt, 1, value);
}

void ConfigRecord::SetIncludeCalendar(std::string_view value) {
  StoreFixed(bytes.data() + kIncludeCalendarAt, 1, value);
}

void ConfigRecord::SetIncludeDayInfo(std::string_view value) {
  StoreFixed(bytes.data() + kIncludeDayInfoAt, 1, value);
}

void ConfigRecord::SetDefaults() {
  Store<std::uint16_t>(bytes, kSignatureAt, 0xDEAD);
  Store<std::uint16_t>(bytes, kSignatureAt + 2, 0xF000);
  SetQuotePath("C:\\RBBS\\PITHYDAY.QUO");
  SetQuoteMode("S");
  // Bytes 84..151: the reserved long and the reserved block, zero.
  std::memset(bytes.data() + kReservedLongAt, 0, kLastQuoteAt - kReservedLongAt);
  SetLastQuote(0);
  SetIncludeDate("Y");
  SetIncludeCalendar("Y");
  SetIncludeDayInfo("Y");
}

void OpenConfig(Channels& channels, int channel, platform::Sharing sharing) {
  channels.Open(channel, kConfigFileName, kModeRecord, sharing, kRecordLength);
}

bool ConfigLengthOk(Channels& channels, int channel) {
  return channels.Length(channel) == static_cast<std::uint64_t>(kRecordLength);
}

void ReadConfig(Channels& channels, int channel, ConfigRecord& record) {
  channels.GetRecord(channel, 1, record.bytes.data());
}

void WriteConfig(Channels& channels, int channel, const ConfigRecord& record) {
  channels.PutRecord(channel, 1, record.bytes.data());
}

}  // namespace pithy
