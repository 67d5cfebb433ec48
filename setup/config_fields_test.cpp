/*
 * Tests the field table, the judging of values, the showing of values and the round trip between
 * them, against the default record bytes from the test support. Case tables pair each input with
 * the exact bytes or the exact refusal text expected. Each accepted value is also stored into a
 * fresh default record, to show that only its field's bytes change. A record with hand-placed odd
 * bytes checks caret display, sign extension and blanks, and a loop over all 256 values of a
 * switch checks that show-then-set gives back the same byte or a refusal.
 */
#include "setup/config_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace pithy {
namespace {

// Throws on an unknown name, so a misspelled name in a case table fails the test instead of
// reading through nullptr.
const ConfigField& Field(std::string_view name) {
  const ConfigField* field = FindConfigField(name);
  if (field == nullptr) throw std::runtime_error("no field " + std::string(name));
  return *field;
}

// std::string::copy writes at most the record's size; bytes past the end of a shorter string are
// not written.
ConfigRecord RecordOf(const std::string& bytes) {
  ConfigRecord record;
  bytes.copy(record.bytes.data(), record.bytes.size());
  return record;
}

TEST(ConfigFieldsTest, NamesAreFoundInAnyCaseAndOnlyWhole) {
  EXPECT_EQ(Field("quotepath").name, "QuotePath");
  EXPECT_EQ(Field("QUOTEMODE").name, "QuoteMode");
  EXPECT_EQ(Field("lastQuote").name, "LastQuote");
  // A prefix, a trailing blank and a name with extra letters must all fail to match, because only
  // whole names are found.
  for (const char* name : {"", "Quote", "QuotePath ", "Include", "IncludeDateX", "reserved"}) {
    EXPECT_EQ(FindConfigField(name), nullptr) << name;
  }
}

// The setup screen's mode entry: the first character of what was typed.
TEST(ConfigFieldsTest, ModeOfEntry) {
  const struct {
    const char* entry;
    std::optional<char> mode;
  } cases[] = {{"R", 'R'},   {"r", 'R'},          {"s", 'S'},         {"random", 'R'},
               {"seq", 'S'}, {"x", std::nullopt}, {"", std::nullopt}, {"1", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ModeOfEntry(c.entry), c.mode) << c.entry;
}

TEST(ConfigFieldsTest, ValuesTakenAndRefused) {
  // This is exactly QuotePath's width, so it fills the field with no padding; one byte more makes
  // it too long.
  const std::string padded40(40, 'A');
  const struct {
    const char* name;
    std::string value;
    std::string bytes;  // stored at the field's offset; empty when refused
    std::string refusal;
  } cases[] = {
      {"QuotePath", "QUOTES.TXT", "QUOTES.TXT" + std::string(30, ' '), ""},
      // Blanks around a value are dropped, as the screen's entry drops them.
      {"QuotePath", "  Q.TXT  ", "Q.TXT" + std::string(35, ' '), ""},
      {"QuotePath", "", std::string(40, ' '), ""},
      {"QuotePath", padded40, padded40, ""},
      {"QuotePath", padded40 + "B", "", "41 bytes, more than the 40 the field holds"},
      // Bytes above 127 are stored as they come; control bytes cannot be typed.
      {"QuotePath", "Q\xC3\xA9.TXT", "Q\xC3\xA9.TXT" + std::string(33, ' '), ""},
      {"QuotePath", "Q\tTXT", "", "control characters cannot be stored"},
      {"QuoteMode", "R", "R", ""},
      {"QuoteMode", "s", "S", ""},
      {"QuoteMode", " r ", "R", ""},
      {"QuoteMode", "x", "", "\"x\": R (random) or S (sequential) wanted"},
      {"QuoteMode", "", "", "\"\": R (random) or S (sequential) wanted"},
      // The screen would take the first letter; a script's word is refused.
      {"QuoteMode", "random", "", "\"random\": R (random) or S (sequential) wanted"},
      {"LastQuote", "0", std::string(4, '\0'), ""},
      {"LastQuote", "-5", "\xFB\xFF\xFF\xFF", ""},
      {"LastQuote", " +258 ", std::string("\x02\x01\0\0", 4), ""},
      // The screen's number entry: the empty line is 0, halves go to even.
      {"LastQuote", "", std::string(4, '\0'), ""},
      {"LastQuote", "2.5", std::string("\x02\0\0\0", 4), ""},
      {"LastQuote", "3.5", std::string("\x04\0\0\0", 4), ""},
      {"LastQuote", "2147483647", "\xFF\xFF\xFF\x7F", ""},
      {"LastQuote", "-2147483648", std::string("\0\0\0\x80", 4), ""},
      {"LastQuote", "2147483648", "", "\"2147483648\" does not fit the field: -2147483648 to 2147483647"},
      {"LastQuote", "abc", "", "\"abc\" is not a number"},
      {"LastQuote", "1e3", "", "\"1e3\" is not a number"},
      {"LastQuote", "1 2", "", "\"1 2\" is not a number"},
      // Switches take the character as typed; the empty value is a blank.
      {"IncludeDate", "Y", "Y", ""},
      {"IncludeDate", "n", "n", ""},
      {"IncludeDayInfo", "", " ", ""},
      {"IncludeCalendar", "Q", "Q", ""},
      {"IncludeDate", "yes", "", "\"yes\": one character wanted, Y or N"},
      {"IncludeDate", "\x01", "", "control characters cannot be stored"},
      {"Signature", "DEAD F000", "", "cannot be set: it is written when the record is created"},
      {"QuoteCount", "5", "", "cannot be set: pithyset reindex counts the quotes and stores the count"},
  };
  for (const auto& c : cases) {
    const ConfigField& field = Field(c.name);
    const FieldValue value = JudgeFieldValue(field, c.value);
    EXPECT_EQ(value.refusal, c.refusal) << c.name << "=" << c.value;
    // A refused case has no bytes to check; its refusal text is the whole answer.
    if (!c.refusal.empty()) continue;
    EXPECT_EQ(value.bytes, c.bytes) << c.name << "=" << c.value;
    ConfigRecord record = RecordOf(test::DefaultRecordBytes());
    StoreFieldValue(record, field, value);
    std::string expected = test::DefaultRecordBytes();
    // The expected record is the default with only the field's range replaced, so a store that
    // wrote outside its field would not compare equal.
    expected.replace(field.at, field.width, c.bytes);
    EXPECT_EQ(std::string(record.bytes.data(), record.bytes.size()), expected) << c.name << "=" << c.value;
  }
}

TEST(ConfigFieldsTest, ValueTexts) {
  const ConfigRecord defaults = RecordOf(test::DefaultRecordBytes());
  const struct {
    const char* name;
    const char* text;
  } defaultTexts[] = {
      {"Signature", "DEAD F000"}, {"QuotePath", "C:\\RBBS\\PITHYDAY.QUO"},
      {"QuoteCount", "0"},        {"QuoteMode", "S"},
      {"LastQuote", "0"},         {"IncludeDate", "Y"},
      {"IncludeCalendar", "Y"},   {"IncludeDayInfo", "Y"},
  };
  for (const auto& t : defaultTexts) {
    EXPECT_EQ(FieldValueText(defaults, Field(t.name)), t.text) << t.name;
    EXPECT_FALSE(HoldsControlBytes(defaults, Field(t.name))) << t.name;
  }

  // Bytes that no writer of ours puts there, as another tool might.
  std::string odd = test::DefaultRecordBytes();
  odd.replace(0, 4, "\x01\x02\x03\x04");
  // The leading blank is kept and ESC (27) prints as ^[; the 37 trailing blanks are trimmed.
  odd.replace(4, 40, " A\x1B" + std::string(37, ' '));
  odd.replace(44, 2, "\xFF\xFF");
  odd[46] = '\x7F';
  // Only the top bit is set, which gives the smallest 32-bit value, -2147483648.
  odd.replace(152, 4, std::string("\0\0\0\x80", 4));
  odd[156] = '\0';
  // A lone blank trims to empty text, and a blank is not a control byte.
  odd[157] = ' ';
  odd[158] = 'y';
  const ConfigRecord record = RecordOf(odd);
  const struct {
    const char* name;
    const char* text;
    bool control;
  } oddTexts[] = {
      {"Signature", "0201 0403", false}, {"QuotePath", " A^[", true},         {"QuoteCount", "-1", false},
      {"QuoteMode", "^?", true},         {"LastQuote", "-2147483648", false}, {"IncludeDate", "^@", true},
      {"IncludeCalendar", "", false},    {"IncludeDayInfo", "y", false},
  };
  for (const auto& t : oddTexts) {
    EXPECT_EQ(FieldValueText(record, Field(t.name)), t.text) << t.name;
    EXPECT_EQ(HoldsControlBytes(record, Field(t.name)), t.control) << t.name;
  }
}

// What show prints, set takes back to the same byte; a byte that set cannot
// store is shown in a form that set refuses rather than mistakes.
TEST(ConfigFieldsTest, EveryByteOfASwitchRoundTripsOrIsRefused) {
  const ConfigField& field = Field("IncludeCalendar");
  for (int byte = 0; byte < 256; ++byte) {
    std::string bytes = test::DefaultRecordBytes();
    bytes[field.at] = static_cast<char>(byte);
    const ConfigRecord shown = RecordOf(bytes);
    const FieldValue value = JudgeFieldValue(field, FieldValueText(shown, field));
    // A control byte shows as two characters, such as ^A, and a switch refuses that as too long,
    // so it is never stored as a different byte.
    if (byte < 32 || byte == 127) {
      EXPECT_FALSE(value.refusal.empty()) << byte;
      continue;
    }
    // A blank shows as empty and comes back as a blank; every other byte, including those above
    // 127, shows as itself and is taken as one character.
    ASSERT_EQ(value.refusal, "") << byte;
    ConfigRecord stored = RecordOf(test::DefaultRecordBytes());
    StoreFieldValue(stored, field, value);
    // The whole record is compared, so the stored byte must equal the shown one and nothing else
    // may change.
    EXPECT_EQ(stored.bytes, shown.bytes) << byte;
  }
}

}  // namespace
}  // namespace pithy
