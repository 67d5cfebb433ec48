#include "calendar/calendar.h"

#include <cstdlib>

namespace pithy {
namespace {

// Arithmetic on the 16-bit numbers overflows as a short variable would.
std::int16_t ToShort(long value) {
  if (value < -32768 || value > 32767) throw Fault(kOverflow);
  return static_cast<std::int16_t>(value);
}

std::int16_t ReadShort(std::string_view part) {
  return static_cast<std::int16_t>(RoundToInteger(TextToNumber(part), IntKind::kShort));
}

// Keeps only the last width characters of "0" + digits, so a one-digit
// number gets its leading zero and a longer one loses its first digits.
Text LastDigits(std::int16_t value, const char* fill, long width) {
  return RightText(fill + MidText(NumberText(value), 2), width);
}

}  // namespace

std::int16_t DateMonth(std::string_view date) { return ReadShort(MidText(date, 1, 2)); }

std::int16_t DateDay(std::string_view date) { return ReadShort(MidText(date, 4, 2)); }

std::int16_t DateYear(std::string_view date) { return ReadShort(MidText(date, 7)); }

std::int32_t Date2Julian(std::string_view date) {
  std::int16_t month = DateMonth(date);
  const std::int16_t day = DateDay(date);
  std::int16_t year = DateYear(date);
  if (year < 1583) throw CalendarRefusal("Date2Julian: Year is less than 1583");

  // Counting the year from March puts the leap day at its end, so the month
  // lengths before any date no longer depend on the year.
  if (month > 2) {
    month = ToShort(month - 3);
  } else {
    month = ToShort(month + 9);
    year = ToShort(year - 1);
  }
  const std::int32_t century = year / 100;
  const std::int32_t yearOfCentury = year % 100;
  // The month field is two characters, so 153 * month stays well inside
  // 16 bits; the century terms need 32.
  return 146097 * century / 4 + 1461 * yearOfCentury / 4 + (153 * month + 2) / 5 + day + 1721119;
}

std::int32_t DaysBetween(std::string_view a, std::string_view b) {
  const std::int32_t first = Date2Julian(a);
  const std::int32_t second = Date2Julian(b);
  return std::abs(first - second);
}

std::int16_t DayOfYear(std::string_view date) {
  const std::int16_t year = DateYear(date);
  return ToShort(DaysBetween(MakeDate(12, 31, ToShort(year - 1)), date));
}

std::int32_t DayOfCentury(std::string_view date) {
  const std::int16_t year = DateYear(date);
  const std::int16_t firstYear = ToShort(year - year % 100);
  return DaysBetween(MakeDate(12, 31, ToShort(firstYear - 1)), date);
}

Text MakeDate(std::int16_t month, std::int16_t day, std::int16_t year) {
  return LastDigits(month, "0", 2) + "-" + LastDigits(day, "0", 2) + "-" + LastDigits(year, "000", 4);
}

Text MonthName(std::string_view date) {
  static const struct {
    const char* digits;
    const char* name;
  } kMonths[] = {
      {"01", "January"},   {"02", "February"}, {"03", "March"},    {"04", "April"},
      {"05", "May"},       {"06", "June"},     {"07", "July"},     {"08", "August"},
      {"09", "September"}, {"10", "October"},  {"11", "November"}, {"12", "December"},
  };
  // Compared as text, not as a number: "1-" or " 1" names no month.
  const std::string_view month = (date.size() == 10 ? date : "MM-DD-YYYY").substr(0, 2);
  for (const auto& m : kMonths) {
    if (month == m.digits) return m.name;
  }
  return "?MonthName?";
}

Text WeekdayName(std::string_view date) {
  static const char* const kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
  // Every accepted year gives a positive day number, so the remainder is 0..6.
  return kNames[Date2Julian(date) % 7];
}

}  // namespace pithy
