// Calendar arithmetic on "MM-DD-YYYY" date texts: Julian day numbers of the
// Gregorian calendar, day of the year, day of the century, and the English
// names of weekdays and months.
//
// The date texts are read as they stand: the month from characters 1-2, the
// day from 4-5, the year from 7 to the end; the separators are not looked at
// and no field is range-checked, so out-of-range values simply run through
// the arithmetic. Month, day and year are 16-bit numbers and day numbers
// 32-bit, as in the quote block's day information.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/text_conventions.h"

namespace pithy {

// The one date the calendar refuses: a year below 1583, before the Gregorian
// calendar was in general use. This is not a run-time fault and never goes to
// the fatal error report: whoever runs the publisher catches it, writes what()
// ("Date2Julian: Year is less than 1583") as one line of screen output
// (standard error) and ends the program at once.
class CalendarRefusal : public std::runtime_error {
 public:
  explicit CalendarRefusal(const std::string& line) : std::runtime_error(line) {}
};

// The field readers. A field without digits gives 0; a year that does not fit
// 16 bits (32768 or more) is kOverflow.
std::int16_t DateMonth(std::string_view date);
std::int16_t DateDay(std::string_view date);
std::int16_t DateYear(std::string_view date);

// The Julian day number ('01-01-2000' is 2451545). Throws CalendarRefusal for
// a year below 1583.
std::int32_t Date2Julian(std::string_view date);

// The distance in days between two dates, in either order.
std::int32_t DaysBetween(std::string_view a, std::string_view b);

// 1 January is day 1. Counted from 31 December of the year before, so any
// date of 1583 is refused.
std::int16_t DayOfYear(std::string_view date);

// 1 January of the year XX00 is day 1. Counted from 31 December of the year
// XX99 before, so any date from 1583 to 1599 is refused.
std::int32_t DayOfCentury(std::string_view date);

// Builds "MM-DD-YYYY" from the numbers' digits, zero-filled on the left and
// cut to their last 2, 2 and 4 digits; a minus sign is dropped.
Text MakeDate(std::int16_t month, std::int16_t day, std::int16_t year);

// "January" to "December" for the month characters "01" to "12"; anything
// else, a text not exactly 10 characters long included, is "?MonthName?".
Text MonthName(std::string_view date);

// "Monday" to "Sunday".
Text WeekdayName(std::string_view date);

}  // namespace pithy
