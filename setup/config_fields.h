// The fields of PITHYDAY.CFG by name, and the rules by which a value goes
// into each: one set of rules for the setup screen and for `pithyset set`,
// so that a script can store exactly what the sysop could type.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "common/config_record.h"
#include "common/text_conventions.h"

namespace pithy {

enum class FieldKind {
  kSignature,  // two words written when the record is created
  kText,       // a fixed-width text: the quote file's path
  kCount,      // the quote count, which only reindexing stores
  kMode,       // R or S
  kNumber,     // a signed 32-bit number
  kSwitch,     // one character, stored as typed
};

struct ConfigField {
  std::string_view name;
  std::size_t at;
  std::size_t width;
  FieldKind kind;
};

// Every named field, in the order of the record.
std::span<const ConfigField> ConfigFields();
// The field of the name, capitals or not; nullptr when there is none.
const ConfigField* FindConfigField(std::string_view name);
// Fields that the setup screen edits, and so `pithyset set` too.
bool Settable(const ConfigField& field);

// The mode an entry chooses: its first character as a capital, when that is
// R or S. An empty entry chooses none.
std::optional<char> ModeOfEntry(std::string_view entry);

// A value given for a field, judged by the setup screen's rules: blanks
// around it dropped, a mode of R or S in either case, a number as the
// screen's number entry takes it. Where the screen would cut a typed value to
// the field's width, a given value is refused instead: a script learns that
// its value does not fit rather than storing a part of it.
struct FieldValue {
  Text bytes;    // what goes into the record at the field's offset
  Text refusal;  // why the value cannot be stored; empty when it can
};
FieldValue JudgeFieldValue(const ConfigField& field, std::string_view value);
// Stores a value that was not refused.
void StoreFieldValue(ConfigRecord& record, const ConfigField& field, const FieldValue& value);

// The field's value as text, as `pithyset show` prints it: numbers in
// decimal, the signature as its two words in hexadecimal, texts without
// their trailing blanks (a one-character field holding a blank is empty).
// Control bytes, which nothing can type, are shown in caret notation: ^@ for
// byte 0, ^A for 1 ... ^? for 127. Every other byte stands as stored.
Text FieldValueText(const ConfigRecord& record, const ConfigField& field);
// True when the value text shows control bytes in caret notation.
bool HoldsControlBytes(const ConfigRecord& record, const ConfigField& field);

}  // namespace pithy
