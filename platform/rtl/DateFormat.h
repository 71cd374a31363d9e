// Date-time text in the framework's pattern language, both ways: FormatDateTime turns a TDateTime
// into text by a format such as "dddd, mmmm d, yyyy 'at' hh:nn am/pm"; StrToDate and its kin read
// the short numeric forms back, with the order of day, month and year taken from the settings'
// ShortDateFormat. Every routine takes explicit settings; the overloads without them use
// DefaultFormatSettings().
//
// Format tokens (letters in either case):
//   c        ShortDateFormat, then a blank and LongTimeFormat unless the time is midnight
//   d dd     day of month without / with a leading zero; ddd dddd short / long day name;
//            ddddd ShortDateFormat; dddddd LongDateFormat
//   m mm     month number; mmm mmmm short / long month name; right after an h or hh token m and
//            mm are minutes instead
//   yy yyyy  two-digit / four-digit year
//   h hh     hour (12-hour clock when an am/pm token follows before the next h)
//   n nn, s ss, z zzz   minute, second, millisecond without / with leading zeros
//   t tt     ShortTimeFormat / LongTimeFormat
//   am/pm a/p   the letters of the format for before / after noon; ampm TimeAMString/TimePMString
//   / :      the settings' DateSeparator / TimeSeparator
//   'x' "x"  literal text; any other character stands for itself
// An empty format means "c". The settings' own formats are read with the same rules (nested one
// level deep; deeper references produce nothing).
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QString>

namespace platform {

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);
QString FormatDateTime(const QString& format, TDateTime value);

// ShortDateFormat, LongTimeFormat, and "c" (the time left out at midnight).
QString DateToStr(TDateTime value, const TFormatSettings& settings);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings& settings);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);
QString DateTimeToStr(TDateTime value);

// Parsing. A date is two or three numbers separated by DateSeparator, ordered as the first of the
// letters d, m, y in ShortDateFormat orders them (month first when none); a missing year is the
// current year; a year of one or two digits is placed in the century window
// TwoDigitYearCenturyWindow years before the current year (0: the current century). A time is
// hour[:min[:sec[.fraction of a second]]] with TimeSeparator and DecimalSeparator, optionally
// preceded or followed by TimeAMString/TimePMString (or AM/PM), case-insensitive. Blanks may
// surround every part. Failures raise EConvertError "'<text>' is not a valid date", "... time" or
// "... date and time".
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDate(const QString& text, TDateTime& value);
TDateTime StrToDate(const QString& text, const TFormatSettings& settings);
TDateTime StrToDate(const QString& text);
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(const QString& text, TDateTime& value);
TDateTime StrToTime(const QString& text, const TFormatSettings& settings);
TDateTime StrToTime(const QString& text);
// A date optionally followed by a time, or a time alone.
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(const QString& text, TDateTime& value);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings);
TDateTime StrToDateTime(const QString& text);

} // namespace platform
