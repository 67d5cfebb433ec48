// The texts that the publisher splices into every target: the quote block
// (the quote, an optional date line, optional day information with the
// Christmas countdown) and the two-line credit in each of the three styles.
// Lines are joined by CR LF with none after the last: the splicing adds it.
//
// Everything here is a pure function of its arguments (today's date comes in
// as its "MM-DD-YYYY" text) so that any day can be composed in a test. Each
// step (publisher/steps.h) sets the caller's location as it begins, for the
// fatal error report; a fault leaves the location of its step.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text_conventions.h"
#include "publisher/steps.h"

namespace pithy {

// A switch of the configuration record is on for "Y" or "y".
bool SwitchOn(char field);

// The quote block: the quote text and CR LF, then the date line (with an
// empty line before it) when includeDate is on, then the day information when
// includeDayInfo is on. Steps kEndQuoteLine to kChristmasToday. Appends
// beyond 32767 bytes are fault kOutOfTextSpace; a date the calendar refuses
// throws CalendarRefusal (calendar/calendar.h).
Text ComposeQuoteBlock(const Text& quote, const Text& date, char includeDate, char includeDayInfo,
                       Step& location);

// The credit line of each target style: 0 plain ASCII, 1 framed by the IBM
// graphics square (byte 254), 2 as 1 in ANSI colour (red on blue, bold),
// reset at the end of the second line.
struct CreditLines {
  Text style0, style1, style2;
};

// What the reader of a target takes its bytes for.
enum class Encoding { kCp437, kUtf8 };

// The credit lines around the sysop's site text. Steps kCreditStyle0 to
// kCreditStyle2. For a UTF-8 reader the site text is UTF-8 already and the
// frame square is written as U+25A0.
CreditLines ComposeCreditLines(std::string_view siteText, Step& location,
                               Encoding encoding = Encoding::kCp437);

// The longest site text: "* PITHYDAY 4.03 * " + site + " *" then fills 76
// columns, so the first credit line fits an 80-column screen with room for
// the board's own margin.
constexpr std::size_t kMaxSiteText = 56;

// The site text as the credit line may carry it: cut to its first 56 bytes,
// and every control byte (0 to 31 and 127) made a blank. The credit line ends
// up on the board's screens, which callers' terminals interpret; without
// control bytes the sysop's setting can neither inject an escape sequence
// nor break the line. Bytes above 127 are code page 437 characters and stay.
Text LimitSiteText(std::string_view raw);

// The site text for both kinds of reader.
struct SiteText {
  Text cp437;  // for the code-page-437 and ASCII targets
  Text utf8;   // for the UTF-8 targets
  // Bytes of the setting past what the credit line holds.
  std::size_t bytesCut = 0;
  // Characters code page 437 lacks: each is a "?" in cp437.
  std::size_t missing = 0;
};

// The site text of a setting (PITHYDAY_SITE). A setting that is UTF-8 (as a
// Linux shell or unit file gives it; plain ASCII is) is taken as UTF-8, and
// code page 437 gets each character's byte, or "?" where it has none. Any
// other setting is code-page-437 bytes, as the board's own files are. Either
// way the credit line holds the first 56 characters, and control characters
// (0 to 31, 127, and for UTF-8 also U+0080 to U+009F) are blanks.
SiteText MakeSiteText(std::string_view setting);

}  // namespace pithy
