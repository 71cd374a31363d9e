// Day numbers, times of day and their parts, checked against the calendar and the framework's
// documented values.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace platform;

// One calendar fact. Value is the day number counted from 1899-12-30. WeekDay runs from 1 for
// Sunday to 7 for Saturday.
struct TDateRow {
  const char* Name;
  int Year, Month, Day;
  double Value;
  int WeekDay; // 1 = Sunday
};

// 1900-03-01 is 61. Dec 30 and 31 are 0 and 1, and 1 Jan 1900 is 2. 2+31+28 gives 61, since 1900
// has no 29 February. FirstDay and LastDay are the ends of the range.
constexpr TDateRow DateRows[] = {
    {"Epoch", 1899, 12, 30, 0, 7},           {"DayBeforeEpoch", 1899, 12, 29, -1, 6},
    {"Millennium", 2000, 1, 1, 36526, 7},    {"LeapDay", 2024, 2, 29, 45351, 5},
    {"AfterNonLeap1900", 1900, 3, 1, 61, 5}, {"FirstDay", 1, 1, 1, -693593, 2},
    {"LastDay", 9999, 12, 31, 2958465, 6},
};

TEST(DateTimeTest, EncodeAndDecodeKnownDates) {
  for (const TDateRow& row : DateRows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(EncodeDate(row.Year, row.Month, row.Day), row.Value);
    int y = 0, m = 0, d = 0;
    DecodeDate(row.Value, y, m, d);
    EXPECT_EQ(y, row.Year);
    EXPECT_EQ(m, row.Month);
    EXPECT_EQ(d, row.Day);
    EXPECT_EQ(DayOfWeek(row.Value), row.WeekDay);
  }
}

// Every 37th day of the whole range, checked against Qt's own calendar.
TEST(DateTimeTest, DayNumbersAgreeWithQtCalendar) {
  // Qt's addDays from the epoch serves as the reference. The step of 37 is 2 mod 7, so successive
  // checks cycle through every weekday.
  const QDate epoch(1899, 12, 30);
  for (int day = MinDateDay; day <= MaxDateDay; day += 37) {
    const QDate expected = epoch.addDays(day);
    int y = 0, m = 0, d = 0;
    // Adding 0.75 of a day checks that DecodeDate ignores the time part.
    DecodeDate(CombineDateTime(day, 0.75), y, m, d);
    // ASSERT stops at the first bad day, not after thousands of repeated failures.
    ASSERT_EQ(QDate(y, m, d), expected) << day;
    ASSERT_EQ(EncodeDate(y, m, d), day);
    // QDate numbers Monday 1 to Sunday 7. %7+1 turns Sunday 7 into 1 and Monday 1 into 2, matching
    // DayOfWeek.
    ASSERT_EQ(DayOfWeek(day), expected.dayOfWeek() % 7 + 1) << day;
  }
}

TEST(DateTimeTest, LeapYearsAndMonthLengths) {
  // The Gregorian rule: 2000 is a leap year (divisible by 400), while 1900 and 2100 are not
  // (centuries).
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  // A month outside 1..12 raises EConvertError, and the message names the month.
  for (int month : {0, 13, -1}) {
    try {
      DaysInMonth(2023, month);
      ADD_FAILURE() << month;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Month %1 is not between 1 and 12").arg(month));
    }
  }
}

// Valid dates have years 1..9999, months 1..12 and a day that exists in its month. On failure
// TryEncodeDate leaves value at 42.
TEST(DateTimeTest, InvalidDatesRaise) {
  struct TRow {
    const char* Name;
    int Year, Month, Day;
  };
  constexpr TRow rows[] = {
      {"NoLeapDay", 2023, 2, 29}, {"Year0", 0, 1, 1},     {"Year10000", 10000, 1, 1},
      {"Month13", 2000, 13, 1},   {"Month0", 2000, 0, 1}, {"April31", 2000, 4, 31},
      {"Day0", 2000, 1, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TDateTime value = 42;
    EXPECT_FALSE(TryEncodeDate(row.Year, row.Month, row.Day, value));
    EXPECT_EQ(value, 42);
    try {
      EncodeDate(row.Year, row.Month, row.Day);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
    }
  }
}

// Hours must be below 24, minutes and seconds below 60, milliseconds below 1000, and none
// negative.
TEST(DateTimeTest, InvalidTimesRaise) {
  struct TRow {
    int Hour, Min, Sec, MSec;
  };
  constexpr TRow rows[] = {
      {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const TRow& row : rows) {
    TDateTime value = 0;
    EXPECT_FALSE(TryEncodeTime(row.Hour, row.Min, row.Sec, row.MSec, value));
    try {
      EncodeTime(row.Hour, row.Min, row.Sec, row.MSec);
      ADD_FAILURE() << "no exception for " << row.Hour << ":" << row.Min << ":" << row.Sec;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
    }
  }
  // The time is a fraction of a day: 12 hours is 0.5 and 6 hours is 0.25.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

// Times decode to the exact millisecond they were encoded with, also on top of a large day
// number where the fraction has fewer bits, and before the epoch.
TEST(DateTimeTest, TimesDecodeToTheMillisecond) {
  // The last day is a large number, which leaves fewer bits for the fraction. 1850 gives a
  // negative day.
  const TDateTime days[] = {0, EncodeDate(2026, 12, 12), EncodeDate(9999, 12, 31),
                            EncodeDate(1850, 6, 15)};
  for (const TDateTime day : days) {
    // Steps of 997 ms give about 86,660 samples per day, with varied hour, minute, second and
    // millisecond fields.
    for (int ms = 0; ms < MSecsPerDay; ms += 997) {
      // Splits ms into fields; for example 3723004 gives 1 h, 2 min, 3 s and 4 ms.
      const int h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
      const TDateTime value = CombineDateTime(day, EncodeTime(h, n, s, z));
      int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0, zz = 0;
      DecodeDateTime(value, y, m, d, hh, nn, ss, zz);
      // The decoded date must encode back to the same day, so the time never spills into a
      // neighbouring day.
      ASSERT_EQ(EncodeDate(y, m, d), day) << ms;
      ASSERT_EQ(hh * 3600000 + nn * 60000 + ss * 1000 + zz, ms) << day << " " << ms;
    }
  }
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
  EXPECT_EQ((std::array{h, n, s, z}), (std::array{23, 59, 59, 999}));
}

// Fractions that are not exact in binary still land on the intended millisecond.
TEST(DateTimeTest, InexactFractionsRoundToTheMillisecond) {
  struct TRow {
    double Value;
    int Hour, Min, Sec, MSec;
  };
  // Decoding rounds to the nearest millisecond. 1/3 gives 8:00 exactly, 0.1 gives 2.4 h or 2:24,
  // and .7 of a day gives 16.8 h or 16:48. 59.9994 s gives 59.999 s, while 59.9996 s rounds up to
  // 60.000 s and carries into 0:01:00.
  const TRow rows[] = {
      {1.0 / 3, 8, 0, 0, 0},         {2.0 / 3, 16, 0, 0, 0},    {0.1, 2, 24, 0, 0},
      {36526.7, 16, 48, 0, 0},       {1.0 / 86400, 0, 0, 1, 0}, {59.9994 / 86400, 0, 0, 59, 999},
      {59.9996 / 86400, 0, 1, 0, 0},
  };
  for (const TRow& row : rows) {
    int h = 0, n = 0, s = 0, z = 0;
    DecodeTime(row.Value, h, n, s, z);
    EXPECT_EQ((std::array{h, n, s, z}), (std::array{row.Hour, row.Min, row.Sec, row.MSec}))
        << row.Value;
  }
}

TEST(DateTimeTest, TimeThatRoundsToMidnightBelongsToTheNextDay) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
  // This value is 1e-10 of a day, about 0.00864 ms, short of midnight. It rounds to 24:00, which
  // becomes 00:00 of the next day.
  DecodeDateTime(0.9999999999, y, m, d, h, n, s, z);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 31));
  EXPECT_EQ(h + n + s + z, 0);
  // Before the epoch the time counts forward from the day as well: -1.9999999999 is the end of
  // 1899-12-29 and rounds to the start of 1899-12-30.
  DecodeDateTime(-1.9999999999, y, m, d, h, n, s, z);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 30));
  EXPECT_EQ(h + n + s + z, 0);
}

TEST(DateTimeTest, NegativeValuesKeepTheTimeAsMagnitude) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
  // The day comes from the integer part and the fraction's size is the time. -1.25 gives day -1 at
  // 06:00, and -0.5 gives day 0 at 12:00.
  DecodeDateTime(-1.25, y, m, d, h, n, s, z);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
  EXPECT_EQ(h, 6);
  DecodeDateTime(-0.5, y, m, d, h, n, s, z);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 30));
  EXPECT_EQ(h, 12);
  // For negative days CombineDateTime subtracts the time; for positive days it adds it.
  EXPECT_EQ(CombineDateTime(-1, 0.25), -1.25);
  EXPECT_EQ(CombineDateTime(2, 0.25), 2.25);
}

TEST(DateTimeTest, ValuesOutsideTheCalendarRaise) {
  // Values past either end of the range, huge values, NaN and infinity all raise the same decode
  // error.
  const double values[] = {MinDateDay - 1.0, MaxDateDay + 1.0, 1e300, std::nan(""), INFINITY};
  for (const double value : values) {
    int y = 0, m = 0, d = 0;
    try {
      DecodeDate(value, y, m, d);
      ADD_FAILURE() << "no exception for " << value;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date decode"));
    }
  }
  EXPECT_THROW(DayOfWeek(1e12), EConvertError);
  EXPECT_THROW(DateTimeToQDateTime(-1e9), EConvertError);
}

TEST(DateTimeTest, QtConversionsRoundTrip) {
  // 1850-06-15 is day -18095, so its time is subtracted from that day, as in the earlier tests.
  const QDateTime before1900(QDate(1850, 6, 15), QTime(18, 30, 15, 250));
  const TDateTime value = QDateTimeToDateTime(before1900);
  EXPECT_EQ(value, -18095 - EncodeTime(18, 30, 15, 250));
  EXPECT_EQ(DateTimeToQDateTime(value), before1900);

  const QDateTime modern(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
  EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(modern)), modern);
  EXPECT_EQ(QDateToDateTime(QDate(2000, 1, 1)), 36526);
  EXPECT_EQ(QTimeToDateTime(QTime(18, 0)), 0.75);
  // An invalid QDateTime or QDate raises instead of giving a day number.
  EXPECT_THROW(QDateTimeToDateTime(QDateTime()), EConvertError);
  EXPECT_THROW(QDateToDateTime(QDate()), EConvertError);
}

TEST(DateTimeTest, NowDateAndTimeAreTheCurrentMoment) {
  // Two readings of Qt's clock bracket Now(). Date() must be whole, and Time() must lie in [0, 1).
  const TDateTime before = QDateTimeToDateTime(QDateTime::currentDateTime());
  const TDateTime now = Now();
  const TDateTime after = QDateTimeToDateTime(QDateTime::currentDateTime());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  const TDateTime today = Date();
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_LE(std::trunc(before), today);
  EXPECT_LE(today, std::trunc(after));
  const TDateTime time = Time();
  EXPECT_GE(time, 0);
  EXPECT_LT(time, 1);
}

} // namespace
