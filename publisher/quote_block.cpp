/*
 * Builds the quote block and the credit lines by appending text pieces, and sets the caller's
 * location before each step so that a fault names the step it happened in. MakeSiteText turns the
 * sysop's setting into matching code-page-437 and UTF-8 forms, and falls back to LimitSiteText
 * when the setting is not UTF-8.
 */
#include "publisher/quote_block.h"

#include "calendar/calendar.h"
#include "console/cp437.h"

namespace pithy {
namespace {

// Christmas falls on day 359 of the count: 25 December in a common year,
// 24 December in a leap year. The countdown keeps the one number every year.
constexpr long kChristmasDay = 359;

const Text kESC = "\x1b";

// The notice line under the credit, framed by the style's character.
Text NoticeLine(std::string_view frame) {
  return Text(frame) + " A new quote every day from your sysop's collection " + Text(frame);
}

Text FirstCreditLine(std::string_view frame, std::string_view siteText) {
  Text line;
  AppendText(line, frame);
  AppendText(line, " PITHYDAY 4.03 ");
  AppendText(line, frame);
  AppendText(line, " ");
  AppendText(line, siteText);
  AppendText(line, " ");
  AppendText(line, frame);
  return line;
}

}  // namespace

bool SwitchOn(char field) { return UpperCase(std::string_view(&field, 1)) == "Y"; }

Text ComposeQuoteBlock(const Text& quote, const Text& date, char includeDate, char includeDayInfo,
                       Step& location) {
  Text block = quote;
  location = Step::kEndQuoteLine;
  AppendText(block, kCRLF);

  location = Step::kDateSwitch;
  if (SwitchOn(includeDate)) {
    location = Step::kDateLine;
    // In "MM-DD-YYYY" the two bytes from position 4 are the day, and the last four bytes are the
    // year.
    const Text day = MidText(date, 4, 2);  // keeps its leading zero: "05"
    AppendText(block, kCRLF + "Quote created on: " + WeekdayName(date) + ", " + MonthName(date) + " " + day +
                          ", " + RightText(date, 4) + kCRLF);
  }

  location = Step::kDayInfoSwitch;
  if (SwitchOn(includeDayInfo)) {
    location = Step::kDayOfYearLine;
    const long dayOfYear = DayOfYear(date);
    AppendText(block,
               "Information on: " + date + " It is the" + NumberText(dayOfYear) + " day in the year" + kCRLF);
    location = Step::kDayOfCenturyText;
    AppendText(block, "It is the" + NumberText(DayOfCentury(date)) + " day of the century. ");
    location = Step::kChristmasPastTest;
    // Exactly one of the three tests below holds on any day: day 300 gives 359 - 300 = 59 days
    // ahead, and day 365 gives 365 - 359 = 6 days past.
    if (dayOfYear > kChristmasDay) {
      location = Step::kChristmasPast;
      AppendText(block, "Christmas was" + NumberText(dayOfYear - kChristmasDay) + " days ago!");
    }
    location = Step::kChristmasAheadTest;
    if (dayOfYear < kChristmasDay) {
      location = Step::kChristmasAhead;
      AppendText(block, "Christmas is" + NumberText(kChristmasDay - dayOfYear) + " days from now!");
    }
    location = Step::kChristmasTodayTest;
    if (dayOfYear == kChristmasDay) {
      location = Step::kChristmasToday;
      AppendText(block, "It's CHRISTMAS!!!!!!!");
    }
  }
  return block;
}

CreditLines ComposeCreditLines(std::string_view siteText, Step& location, Encoding encoding) {
  const Text star = "*";
  // Byte 254 stays a single code page 437 byte, except for UTF-8 readers, who get its UTF-8 form.
  const Text square = encoding == Encoding::kUtf8 ? Cp437ToUtf8(CharText(254)) : CharText(254);
  CreditLines lines;
  location = Step::kCreditStyle0;
  lines.style0 = FirstCreditLine(star, siteText);
  AppendText(lines.style0, kCRLF + NoticeLine(star));
  location = Step::kCreditStyle1;
  lines.style1 = FirstCreditLine(square, siteText);
  AppendText(lines.style1, kCRLF + NoticeLine(square));
  location = Step::kCreditStyle2;
  // Style 2 wraps the style 1 text in the colour sequence and the reset, so the colour ends with
  // the notice line.
  lines.style2 = kESC + "[31;44;1m";
  AppendText(lines.style2, FirstCreditLine(square, siteText));
  AppendText(lines.style2, kCRLF + NoticeLine(square) + kESC + "[0m");
  return lines;
}

Text LimitSiteText(std::string_view raw) {
  // The cut comes first, so at most 56 bytes are checked, and blanking never changes the length.
  Text site = LeftText(raw, static_cast<long>(kMaxSiteText));
  for (char& c : site) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return site;
}

SiteText MakeSiteText(std::string_view setting) {
  SiteText site;
  Text whole;
  // This first conversion only tells whether the whole setting is UTF-8; its missing count is
  // reset below and counted again for each character kept.
  if (!Utf8ToCp437(setting, whole, site.missing)) {
    site.cp437 = LimitSiteText(setting);
    site.utf8 = Cp437ToUtf8(site.cp437);
    site.bytesCut = setting.size() - site.cp437.size();
    return site;
  }
  site.missing = 0;
  std::string_view rest = setting;
  // Each pass takes one UTF-8 character and adds one code page 437 byte, so the loop stops at 56
  // characters; bytesCut then counts the UTF-8 bytes left, such as 4 for a 60-letter ASCII
  // setting.
  while (!rest.empty() && site.cp437.size() < kMaxSiteText) {
    char32_t character = 0;
    const std::size_t length = DecodeUtf8(rest, character);
    const std::string_view bytes = rest.substr(0, length);
    rest.remove_prefix(length);
    if (character < 32 || (character >= 127 && character < 160)) {
      site.cp437 += ' ';
      site.utf8 += ' ';
      continue;
    }
    std::size_t lacking = 0;
    Text byte;
    Utf8ToCp437(bytes, byte, lacking);
    site.cp437 += byte;
    site.utf8 += bytes;
    site.missing += lacking;
  }
  site.bytesCut = rest.size();
  return site;
}

}  // namespace pithy
