// Code page 437 as Unicode, for drawing cells on a UTF-8 terminal, for
// taking typed UTF-8 characters back as bytes, and for writing text for a
// UTF-8 reader (a motd, a console in a UTF-8 locale).
//
// The table is our own because the display glyphs of bytes 1..31 and 127
// (smileys, arrows, the house) are what a PC screen shows, while converters
// leave those bytes as controls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pithy {

// The glyph of a byte; byte 0 shows as a blank.
char32_t Cp437Glyph(unsigned char byte);
// The byte whose glyph is the character, for characters outside ASCII;
// -1 when code page 437 has none.
int Cp437Byte(char32_t character);
// Appends the character in UTF-8.
void AppendUtf8(std::string& out, char32_t character);
// UTF-8 text (a file name, say) as the cells that show it: each character
// as its code page 437 byte, ASCII as it is; "?" for a character the page
// lacks, and for each byte that is no part of a well-formed character.
std::string Cp437Cells(std::string_view utf8);

// The code-page-437 bytes of UTF-8 text: ASCII as it is, every other
// character as its byte, or "?" where the code page has none (counted in
// missing). False, with cp437 untouched, when the bytes are not UTF-8.
bool Utf8ToCp437(std::string_view utf8, std::string& cp437, std::size_t& missing);

// The bytes with every byte from 128 to 255 written as its glyph in UTF-8.
// Bytes below 128 stay as they are, control bytes included: CR and LF still
// end lines and ESC still starts a colour sequence for the reader.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace pithy
