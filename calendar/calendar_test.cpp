/*
 * Checks the calendar functions against fixed dates: fields read from malformed texts, Julian day
 * numbers, refusals below 1583 and 16-bit overflow faults, day counts, zero-filled date building,
 * month names compared as text, and weekday names. Each table row streams its date or label into
 * the failure message.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <functional>

namespace pithy {
namespace {

// "" when the action ran through, otherwise what stopped it.
std::string StopOf(const std::function<void()>& action) {
  // Only CalendarRefusal and Fault are caught, so a case that throws anything else leaves the test
  // and fails instead of matching.
  try {
    action();
  } catch (const CalendarRefusal& refusal) {
    return refusal.what();
  } catch (const Fault& fault) {
    // A fault shows as "fault " and its numeric code, so the tables compare codes without naming
    // them.
    return "fault " + std::to_string(fault.code());
  }
  return "";
}

constexpr char kRefusal[] = "Date2Julian: Year is less than 1583";

TEST(FieldReadersTest, ReadThePartsAsNumbers) {
  const struct {
    const char* date;
    int month, day, year;
  } cases[] = {
      {"12-31-1991", 12, 31, 1991}, {"03-07-1992", 3, 7, 1992},
      {"ab-cd-efgh", 0, 0, 0},      {"", 0, 0, 0},
      {"9-20-1992", 9, 0, 992},     {"12/31/32767", 12, 31, 32767},
      {"01-01- 2000x", 1, 1, 2000}, {"-1--5--0042", -1, -5, -42},
  };
  // The month comes from characters 1-2, the day from 4-5 and the year from 7 on, whatever stands
  // between them. "9-20-1992" reads "9-" as 9, "0-" as 0 and "992", and "-1--5--0042" reads -1, -5
  // and -42.
  for (const auto& c : cases) {
    EXPECT_EQ(DateMonth(c.date), c.month) << c.date;
    EXPECT_EQ(DateDay(c.date), c.day) << c.date;
    EXPECT_EQ(DateYear(c.date), c.year) << c.date;
  }
  // 32768 is one past the 16-bit range, so reading it raises the overflow fault rather than
  // wrapping.
  EXPECT_EQ(StopOf([] { DateYear("01-01-32768"); }), "fault 6");
}

TEST(Date2JulianTest, DayNumbers) {
  const struct {
    const char* date;
    std::int32_t day;
  } cases[] = {
      {"01-01-1583", 2299239},
      {"12-31-1899", 2415020},
      {"01-01-1900", 2415021},
      {"09-20-1992", 2448886},
      {"01-01-2000", 2451545},
      {"02-29-2000", 2451604},
      {"03-01-2000", 2451605},
      {"02-28-1900", 2415079},
      {"03-01-1900", 2415080},
      // No range checks: days and months run over into the next month or year.
      {"02-29-1900", 2415080},
      {"13-01-1999", 2451545},
  };
  // In the last row, "13-01-1999" becomes March-based month 10 of 1999, the same as January 2000,
  // so both give 2451545.
  for (const auto& c : cases) EXPECT_EQ(Date2Julian(c.date), c.day) << c.date;
}

TEST(Date2JulianTest, RefusalsAndFaults) {
  const struct {
    const char* what;
    std::function<void()> action;
    const char* stop;
  } cases[] = {
      {"last day before 1583", [] { Date2Julian("12-31-1582"); }, kRefusal},
      {"no year at all", [] { Date2Julian("12-31"); }, kRefusal},
      {"year too large", [] { Date2Julian("01-01-32768"); }, "fault 6"},
      {"either date of a distance", [] { DaysBetween("01-01-2000", "01-01-1582"); }, kRefusal},
      {"day of year in 1583", [] { DayOfYear("12-31-1583"); }, kRefusal},
      {"day of year in 1584", [] { DayOfYear("01-01-1584"); }, ""},
      {"day of year, year before -32768", [] { DayOfYear("01-01--32768"); }, "fault 6"},
      {"day of century in 1599", [] { DayOfCentury("12-31-1599"); }, kRefusal},
      {"day of century in 1600", [] { DayOfCentury("01-01-1600"); }, ""},
      {"weekday", [] { WeekdayName("10-12-1492"); }, kRefusal},
  };
  // A date with no year reads as year 0 and is refused. DayOfYear("01-01--32768") fails on year -
  // 1 leaving 16 bits, before any refusal can happen.
  for (const auto& c : cases) EXPECT_EQ(StopOf(c.action), c.stop) << c.what;
}

TEST(DaysBetweenTest, NeverNegative) {
  EXPECT_EQ(DaysBetween("12-31-1999", "01-01-2000"), 1);
  EXPECT_EQ(DaysBetween("01-01-2000", "12-31-1999"), 1);
  EXPECT_EQ(DaysBetween("09-20-1992", "09-20-1992"), 0);
  EXPECT_EQ(DaysBetween("01-01-1583", "01-01-2000"), 152306);
}

TEST(DayCountsTest, DayOfYearAndDayOfCentury) {
  const struct {
    const char* date;
    int ofYear;
    std::int32_t ofCentury;
  } cases[] = {
      {"01-01-1900", 1, 1},       {"03-01-1900", 60, 60},     {"12-31-1900", 365, 365},
      {"01-01-1901", 1, 366},     {"12-25-1991", 359, 33596}, {"09-20-1992", 264, 33866},
      {"12-24-1992", 359, 33961}, {"12-25-1992", 360, 33962}, {"12-31-1992", 366, 33968},
      {"12-31-1999", 365, 36524}, {"01-01-2000", 1, 1},       {"03-01-2000", 61, 61},
      {"12-31-2000", 366, 366},   {"01-01-2100", 1, 1},
  };
  // Both counts start from 31 December of the year before their range: for "12-31-1999" that is
  // 2451544 - 2415020 = 36524 days of the century.
  for (const auto& c : cases) {
    EXPECT_EQ(DayOfYear(c.date), c.ofYear) << c.date;
    EXPECT_EQ(DayOfCentury(c.date), c.ofCentury) << c.date;
  }
}

TEST(MakeDateTest, DigitsZeroFilledAndCut) {
  const struct {
    std::int16_t month, day, year;
    const char* date;
  } cases[] = {
      {12, 31, 1991, "12-31-1991"}, {3, 5, 7, "03-05-0007"},      {0, 0, 0, "00-00-0000"},
      {1, 1, 12345, "01-01-2345"},  {123, 456, 99, "23-56-0099"}, {-5, -12, -1582, "05-12-1582"},
  };
  // Digits beyond the field width are cut from the left, so 12345 becomes "2345", and a negative
  // value loses its sign.
  for (const auto& c : cases) EXPECT_EQ(MakeDate(c.month, c.day, c.year), c.date) << c.date;
}

TEST(MonthNameTest, ComparedAsText) {
  const struct {
    const char* date;
    const char* name;
  } cases[] = {
      {"01-15-1992", "January"},     {"02-15-1992", "February"},    {"03-15-1992", "March"},
      {"04-15-1992", "April"},       {"05-15-1992", "May"},         {"06-15-1992", "June"},
      {"07-15-1992", "July"},        {"08-15-1992", "August"},      {"09-15-1992", "September"},
      {"10-15-1992", "October"},     {"11-15-1992", "November"},    {"12-15-1992", "December"},
      {"9-20-1992", "?MonthName?"},  {"13-01-1992", "?MonthName?"}, {"00-01-1992", "?MonthName?"},
      {" 1-01-1992", "?MonthName?"}, {"1--01-1992", "?MonthName?"}, {"01-01-19920", "?MonthName?"},
      {"", "?MonthName?"},           {"01xxxxxxxx", "January"},
  };
  // A text of 11 characters is refused even when its month is valid, while "01xxxxxxxx" is
  // January: only the length and the first two characters count.
  for (const auto& c : cases) EXPECT_EQ(MonthName(c.date), c.name) << c.date;
}

TEST(WeekdayNameTest, AWeekAndFixedDates) {
  const struct {
    const char* date;
    const char* name;
  } cases[] = {
      {"09-14-1992", "Monday"},   {"09-15-1992", "Tuesday"},  {"09-16-1992", "Wednesday"},
      {"09-17-1992", "Thursday"}, {"09-18-1992", "Friday"},   {"09-19-1992", "Saturday"},
      {"09-20-1992", "Sunday"},   {"01-01-2000", "Saturday"}, {"01-01-1900", "Monday"},
      {"02-29-2000", "Tuesday"},  {"01-01-1583", "Saturday"}, {"12-24-2040", "Monday"},
  };
  // The weekday is the day number modulo 7, with 0 as Monday: for "01-01-2000", 2451545 % 7 is 5,
  // which is Saturday.
  for (const auto& c : cases) EXPECT_EQ(WeekdayName(c.date), c.name) << c.date;
}

}  // namespace
}  // namespace pithy
