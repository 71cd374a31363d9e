// Calendar arithmetic for TDateTime: day numbers from and to year/month/day, times of day to the
// millisecond.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Days of each month in a common year; DaysInMonth adds February's leap day.
constexpr std::array<int, 12> MonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from 0001-01-01 (day 0) to 1899-12-30.
constexpr int DaysToEpoch = 693593;
// 400 Gregorian years hold 97 leap days (400 × 365 + 97), a century 24 (36524) and four years one
// (1461).
constexpr int DaysPer400Years = 146097;
constexpr int DaysPer100Years = 36524;
constexpr int DaysPer4Years = 1461;
constexpr int DaysPerYear = 365;

// A value split into its calendar day number and the millisecond of that day.
struct TDayAndMs {
  int Day;
  int Ms;
};

// -1.25 gives day -1 and 21,600,000 ms (06:00). The raw bounds let fractions of the first and last
// day through; the second check catches rounding carried past them.
TDayAndMs SplitValue(TDateTime value) {
  if (!std::isfinite(value) || value <= double(MinDateDay) - 1.0 ||
      value >= double(MaxDateDay) + 1.0)
    throw EConvertError(QStringLiteral("Invalid argument to date decode"));
  const double whole = std::trunc(value);
  auto day = static_cast<int>(whole);
  // Subtracting the integer part is exact, so the fraction keeps all its bits.
  auto ms = static_cast<std::int64_t>(std::nearbyint(std::fabs(value - whole) * MSecsPerDay));
  // A fraction within half a millisecond of a whole day rounds to MSecsPerDay, so it becomes 0 ms
  // of the following day number.
  if (ms >= MSecsPerDay) {
    ms -= MSecsPerDay;
    ++day;
  }
  if (day < MinDateDay || day > MaxDateDay)
    throw EConvertError(QStringLiteral("Invalid argument to date decode"));
  return {day, static_cast<int>(ms)};
}

// For day 0, d is 693593. That gives 4 cycles of 400 years, 2 centuries, 24 four-year blocks and 2
// years, so year 1899 with 363 days left. The months then give 12/30.
void DayToDate(int dayNumber, int& year, int& month, int& day) {
  int d = dayNumber + DaysToEpoch; // days since 0001-01-01
  const int cycles400 = d / DaysPer400Years;
  d %= DaysPer400Years;
  int cycles100 = d / DaysPer100Years;
  // Without these caps the last day of a 400-year cycle or of a leap year would count as a fifth
  // block and land one year too far.
  if (cycles100 == 4) // last day of a 400-year cycle
    cycles100 = 3;
  d -= cycles100 * DaysPer100Years;
  const int cycles4 = d / DaysPer4Years;
  d %= DaysPer4Years;
  int years = d / DaysPerYear;
  if (years == 4) // last day of a leap year
    years = 3;
  d -= years * DaysPerYear;
  year = cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1;
  month = 1;
  while (d >= DaysInMonth(year, month)) {
    d -= DaysInMonth(year, month);
    ++month;
  }
  day = d + 1;
}

// 21,600,000 ms is 21,600 s, which is 360 min, which is hour 6 with minute, second and msec 0.
void MsToTime(int ms, int& hour, int& min, int& sec, int& msec) {
  msec = ms % MSecsPerSec;
  ms /= MSecsPerSec;
  sec = ms % SecsPerMin;
  ms /= SecsPerMin;
  min = ms % MinsPerHour;
  hour = ms / MinsPerHour;
}

} // namespace

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12)
    throw EConvertError(QStringLiteral("Month %1 is not between 1 and 12").arg(month));
  return month == 2 && IsLeapYear(year) ? 29 : MonthDays[month - 1];
}

// The month is checked before DaysInMonth is called, so invalid input returns false instead of
// raising.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  const int y = year - 1;
  // This counts days before the year since 0001-01-01. For 1898 whole years it is 692770 + 474 -
  // 18 + 4 = 693230; adding 334 for January to November and 29 for the 30th gives 693593, which is
  // day 0.
  int days = y * DaysPerYear + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m)
    days += DaysInMonth(year, m);
  days += day - 1;
  date = days - DaysToEpoch;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= MinsPerHour || sec < 0 ||
      sec >= SecsPerMin || msec < 0 || msec >= MSecsPerSec)
    return false;
  // 06:00 gives 21,600,000 and so 0.25. The largest value, 86,399,999, fits in an int.
  const int ms = ((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
  time = double(ms) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime time = 0;
  if (!TryEncodeTime(hour, min, sec, msec, time))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return time;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
  // Date -1 with time 0.25 gives -1.25. Adding would give -0.75, which SplitValue reads as day 0
  // at 18:00.
  return date < 0 ? date - time : date + time;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  DayToDate(SplitValue(value).Day, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  MsToTime(SplitValue(value).Ms, hour, min, sec, msec);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  const TDayAndMs parts = SplitValue(value);
  DayToDate(parts.Day, year, month, day);
  MsToTime(parts.Ms, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
  // Day 0 (1899-12-30) was a Saturday; shift so that Sunday is 0 before adding one.
  const int day = SplitValue(value).Day;
  // C++ % keeps the sign, so the added 7 keeps negative days in range. Day 0 gives 7 (Saturday),
  // day 1 gives 1 (Sunday) and day -1 gives 6 (Friday).
  return ((day + 6) % 7 + 7) % 7 + 1;
}

TDateTime Now() {
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date() {
  return QDateToDateTime(QDate::currentDate());
}

TDateTime Time() {
  return QTimeToDateTime(QTime::currentTime());
}

QDateTime DateTimeToQDateTime(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  DecodeDateTime(value, year, month, day, hour, min, sec, msec);
  return QDateTime(QDate(year, month, day), QTime(hour, min, sec, msec));
}

TDateTime QDateToDateTime(const QDate& value) {
  if (!value.isValid()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return EncodeDate(value.year(), value.month(), value.day());
}

TDateTime QTimeToDateTime(const QTime& value) {
  if (!value.isValid()) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return EncodeTime(value.hour(), value.minute(), value.second(), value.msec());
}

TDateTime QDateTimeToDateTime(const QDateTime& value) {
  if (!value.isValid()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return CombineDateTime(QDateToDateTime(value.date()), QTimeToDateTime(value.time()));
}

} // namespace platform
