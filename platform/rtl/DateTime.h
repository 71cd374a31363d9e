// Calendar dates and times of day as the framework keeps them: TDateTime is a double counting days
// since 1899-12-30 00:00, its fraction the time of day. A negative value keeps its integer part as
// the day before 1899-12-30 and the magnitude of its fraction as the time, so -1.25 is 1899-12-29
// 06:00. Valid dates run from 0001-01-01 to 9999-12-31 (proleptic Gregorian calendar).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform {

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerHour = 60;
constexpr int SecsPerMin = 60;
constexpr int MSecsPerSec = 1000;
constexpr int MSecsPerDay = HoursPerDay * MinsPerHour * SecsPerMin * MSecsPerSec;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int MinDateDay = -693593;
constexpr int MaxDateDay = 2958465;

bool IsLeapYear(int year);
// Days in the month (1..12) of the year; another month raises EConvertError "Month %d is not
// between 1 and 12".
int DaysInMonth(int year, int month);

// The day number of year/month/day; raise EConvertError "Invalid argument to date encode" when
// the date does not exist.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// The fraction of a day of hour:min:sec.msec; raise EConvertError "Invalid argument to time
// encode" unless hour < 24, min < 60, sec < 60 and msec < 1000.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);

// Joins a day number and a time of day the way the value's sign requires.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

// The parts of a value. The time is rounded to the nearest millisecond first (a time that rounds
// up to midnight belongs to the next day). A value that is not a finite date between 0001-01-01
// and 9999-12-31 raises EConvertError "Invalid argument to date decode".
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// The present moment in local time, its date (no time) and its time of day (no date).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Conversions to and from Qt's types (local time). An invalid QDate/QDateTime raises
// EConvertError "Invalid argument to date encode".
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
TDateTime QDateToDateTime(const QDate& value);
TDateTime QTimeToDateTime(const QTime& value);

} // namespace platform
