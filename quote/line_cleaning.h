// A line of a collection as a line of the board's quote file: code page 437
// bytes that show on a screen as the collection meant them, one column each.
#pragma once

#include <string>
#include <string_view>

#include "quote/cp437_conversion.h"

namespace pithy {

// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool IsUtf8(std::string_view bytes);

class LineCleaner {
 public:
  explicit LineCleaner(Cp437Conversion& conversion) : conversion_(conversion) {}

  // Appends the cleaned line to out. Tabs become blanks to the next multiple
  // of 8; a backspace steps back one column, and what is struck over it keeps
  // the visible character (a letter over or under "_", the same letter twice
  // for bold); a CR inside a line becomes a blank, as it parts two words more
  // often than it strikes a line over; other control characters are left
  // out, and so are blanks at the end. utf8 says how bytes above 127 are read: as UTF-8 characters, to
  // be converted, or as code page 437 already.
  void Clean(std::string_view raw, bool utf8, std::string& out);

  // Characters cleaned since the last Reset.
  long transliterated() const { return transliterated_; }
  long replaced() const { return replaced_; }
  void Reset() { transliterated_ = replaced_ = 0; }

 private:
  // Writes a printable byte at the cursor column.
  void Put(std::string& out, std::size_t start, char byte);

  Cp437Conversion& conversion_;
  std::size_t column_ = 0;
  long transliterated_ = 0;
  long replaced_ = 0;
};

}  // namespace pithy
