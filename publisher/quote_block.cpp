#include "publisher/quote_block.h"

#include "calendar/calendar.h"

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
                       int& location) {
  Text block = quote;
  location = 80;
  AppendText(block, kCRLF);

  location = 81;
  if (SwitchOn(includeDate)) {
    location = 82;
    const Text day = MidText(date, 4, 2);  // keeps its leading zero: "05"
    AppendText(block, kCRLF + "Quote created on: " + WeekdayName(date) + ", " + MonthName(date) + " " + day +
                          ", " + RightText(date, 4) + kCRLF);
  }

  location = 84;
  if (SwitchOn(includeDayInfo)) {
    location = 85;
    const long dayOfYear = DayOfYear(date);
    AppendText(block,
               "Information on: " + date + " It is the" + NumberText(dayOfYear) + " day in the year" + kCRLF);
    location = 86;
    AppendText(block, "It is the" + NumberText(DayOfCentury(date)) + " day of the century. ");
    location = 87;
    if (dayOfYear > kChristmasDay) {
      location = 88;
      AppendText(block, "Christmas was" + NumberText(dayOfYear - kChristmasDay) + " days ago!");
    }
    location = 90;
    if (dayOfYear < kChristmasDay) {
      location = 91;
      AppendText(block, "Christmas is" + NumberText(kChristmasDay - dayOfYear) + " days from now!");
    }
    location = 93;
    if (dayOfYear == kChristmasDay) {
      location = 94;
      AppendText(block, "It's CHRISTMAS!!!!!!!");
    }
  }
  return block;
}

CreditLines ComposeCreditLines(std::string_view siteText, int& location) {
  const Text star = "*";
  const Text square = CharText(254);
  CreditLines lines;
  location = 103;
  lines.style0 = FirstCreditLine(star, siteText);
  AppendText(lines.style0, kCRLF + NoticeLine(star));
  location = 104;
  lines.style1 = FirstCreditLine(square, siteText);
  AppendText(lines.style1, kCRLF + NoticeLine(square));
  location = 105;
  lines.style2 = kESC + "[31;44;1m";
  AppendText(lines.style2, FirstCreditLine(square, siteText));
  AppendText(lines.style2, kCRLF + NoticeLine(square) + kESC + "[0m");
  return lines;
}

Text LimitSiteText(std::string_view raw) {
  Text site = LeftText(raw, static_cast<long>(kMaxSiteText));
  for (char& c : site) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return site;
}

}  // namespace pithy
