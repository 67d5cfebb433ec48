/*
 * Maps the configuration record's named fields to byte ranges and checks text given for them. A
 * fixed table gives each field its offset, width and kind, and FindConfigField looks a name up in
 * it without regard to case. JudgeFieldValue turns text into the exact bytes for a field's range,
 * or into a refusal with empty bytes, and StoreFieldValue copies those bytes into a record.
 * FieldValueText reads a range back so that it can be given to JudgeFieldValue again, and
 * HoldsControlBytes tells when that text uses caret notation.
 */
#include "setup/config_fields.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/line_entry.h"

namespace pithy {

namespace {

// The names pithyday(5) gives the fields.
constexpr std::array<ConfigField, 8> kFields = {{
    {"Signature", ConfigRecord::kSignatureAt, 4, FieldKind::kSignature},
    {"QuotePath", ConfigRecord::kQuotePathAt, kQuotePathWidth, FieldKind::kText},
    {"QuoteCount", ConfigRecord::kQuoteCountAt, 2, FieldKind::kCount},
    {"QuoteMode", ConfigRecord::kQuoteModeAt, 1, FieldKind::kMode},
    {"LastQuote", ConfigRecord::kLastQuoteAt, 4, FieldKind::kNumber},
    {"IncludeDate", ConfigRecord::kIncludeDateAt, 1, FieldKind::kSwitch},
    {"IncludeCalendar", ConfigRecord::kIncludeCalendarAt, 1, FieldKind::kSwitch},
    {"IncludeDayInfo", ConfigRecord::kIncludeDayInfoAt, 1, FieldKind::kSwitch},
}};

// Bytes 0 to 31 and 127 (DEL) count as control bytes; bytes above 127 count as ordinary and are
// kept as they are.
bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

// The field's bytes as a little-endian integer, sign extended.
long long Integer(const ConfigRecord& record, const ConfigField& field) {
  // The value is built from the last byte down, so the first byte ends up lowest: bytes 01 02 give
  // 0x0201.
  std::uint64_t bits = 0;
  for (std::size_t i = field.width; i-- > 0;) {
    bits = bits << 8 | static_cast<unsigned char>(record.bytes[field.at + i]);
  }
  // Shifting left and then arithmetically right copies the field's top bit into the high bits:
  // width 2 gives a shift of 48, so FF FF becomes -1.
  const unsigned shift = static_cast<unsigned>(64 - 8 * field.width);
  return static_cast<long long>(bits << shift) >> shift;
}

Text Quoted(std::string_view value) {
  Text quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted += value;
  quoted += '"';
  return quoted;
}

FieldValue Refused(Text why) { return {{}, std::move(why)}; }

}  // namespace

std::span<const ConfigField> ConfigFields() { return kFields; }

const ConfigField* FindConfigField(std::string_view name) {
  for (const ConfigField& field : kFields) {
    // Both sides are upper-cased and compared whole, so "quotepath" matches, while "Quote" and
    // "QuotePath " do not.
    if (UpperCase(field.name) == UpperCase(name)) return &field;
  }
  return nullptr;
}

bool Settable(const ConfigField& field) {
  return field.kind != FieldKind::kSignature && field.kind != FieldKind::kCount;
}

std::optional<char> ModeOfEntry(std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  // Only the first character counts here, so "random" yields R; JudgeFieldValue adds its own
  // length check.
  const char mode = UpperCase(entry.substr(0, 1))[0];
  if (mode != 'R' && mode != 'S') return std::nullopt;
  return mode;
}

FieldValue JudgeFieldValue(const ConfigField& field, std::string_view value) {
  switch (field.kind) {
    case FieldKind::kSignature:
      return Refused("cannot be set: it is written when the record is created");
    case FieldKind::kCount:
      return Refused("cannot be set: pithyset reindex counts the quotes and stores the count");
    default:
      break;
  }
  // The raw value is checked before trimming, so a tab or other control byte anywhere, even at an
  // end, refuses it.
  for (const char c : value) {
    // The screen takes no control key into an entry.
    if (IsControl(static_cast<unsigned char>(c))) return Refused("control characters cannot be stored");
  }
  const Text entry = TrimBlanks(value);
  Text bytes(field.width, ' ');
  switch (field.kind) {
    case FieldKind::kText:
      if (entry.size() > field.width) {
        return Refused(std::to_string(entry.size()) + " bytes, more than the " + std::to_string(field.width) +
                       " the field holds");
      }
      StoreFixed(bytes.data(), field.width, entry);
      return {bytes, {}};
    case FieldKind::kMode: {
      const std::optional<char> mode = ModeOfEntry(entry);
      // Exactly one character must remain after trimming: " r " is taken as R, while "random" is
      // refused.
      if (entry.size() != 1 || !mode) return Refused(Quoted(entry) + ": R (random) or S (sequential) wanted");
      bytes[0] = *mode;
      return {bytes, {}};
    }
    case FieldKind::kSwitch:
      // An empty entry is allowed and leaves the blank, so a switch that shows as empty goes back
      // as a blank.
      if (entry.size() > 1) return Refused(Quoted(entry) + ": one character wanted, Y or N");
      StoreFixed(bytes.data(), field.width, entry);
      return {bytes, {}};
    case FieldKind::kNumber: {
      std::int32_t number = 0;
      switch (LongEntryValue(entry, number)) {
        case NumberEntryVerdict::kNotANumber:
          return Refused(Quoted(entry) + " is not a number");
        case NumberEntryVerdict::kTooLarge:
          return Refused(Quoted(entry) + " does not fit the field: -2147483648 to 2147483647");
        case NumberEntryVerdict::kTaken:
          break;
      }
      // The number is written low byte first over the four bytes: -5 gives FB FF FF FF, and 258
      // gives 02 01 00 00.
      auto bits = static_cast<std::uint32_t>(number);
      for (char& byte : bytes) {
        byte = static_cast<char>(bits & 0xFF);
        bits >>= 8;
      }
      return {bytes, {}};
    }
    default:
      return Refused("cannot be set");
  }
}

void StoreFieldValue(ConfigRecord& record, const ConfigField& field, const FieldValue& value) {
  // Copies at most the field's width into the record at the field's offset and leaves the rest of
  // the record untouched; a refusal's empty bytes copy nothing.
  value.bytes.copy(record.bytes.data() + field.at, field.width);
}

Text FieldValueText(const ConfigRecord& record, const ConfigField& field) {
  switch (field.kind) {
    case FieldKind::kSignature: {
      // The four signature bytes are read as two little-endian 16-bit words, low word first: bytes
      // 01 02 03 04 print as 0201 0403.
      const ConfigField low{field.name, field.at, 2, field.kind};
      const ConfigField high{field.name, field.at + 2, 2, field.kind};
      char words[16];
      std::snprintf(words, sizeof words, "%04X %04X", static_cast<unsigned>(Integer(record, low) & 0xFFFF),
                    static_cast<unsigned>(Integer(record, high) & 0xFFFF));
      return words;
    }
    case FieldKind::kCount:
    case FieldKind::kNumber:
      return std::to_string(Integer(record, field));
    default:
      break;
  }
  Text shown;
  // Only trailing blanks are dropped; a leading blank and any control byte inside the text stay
  // and are shown.
  for (const char c : TrimTrailingBlanks(ReadFixed(record.bytes.data() + field.at, field.width))) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControl(byte)) {
      shown += '^';
      // XOR with 0x40 maps 0 to @, 27 to [ and 127 to ?, so each control byte shows as two
      // printable characters.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool HoldsControlBytes(const ConfigRecord& record, const ConfigField& field) {
  // These kinds are shown as numbers and never in caret form, so their bytes are not scanned.
  if (field.kind == FieldKind::kSignature || field.kind == FieldKind::kCount ||
      field.kind == FieldKind::kNumber) {
    return false;
  }
  for (std::size_t i = 0; i < field.width; ++i) {
    if (IsControl(static_cast<unsigned char>(record.bytes[field.at + i]))) return true;
  }
  return false;
}

}  // namespace pithy
