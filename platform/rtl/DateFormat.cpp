// Formatting and parsing of date-time text; see DateFormat.h for the pattern language.
#include "platform/rtl/DateFormat.h"

#include "platform/rtl/Exceptions.h"

#include <QStringView>

namespace platform {

namespace {

// A format may name a format of the settings ("c", "ddddd", "t"...), which may name another; the
// nesting stops here so that a settings format referring to itself cannot recurse forever.
constexpr int MaxFormatDepth = 2;

// True only for the 52 ASCII letters. Only these update lastToken in Append; any other character,
// letter or not, falls to its default branch unless it is a separator or quote.
bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Upper-cases only a..z, so tokens match in either case without any locale rules; every other
// character comes back unchanged.
QChar AsciiUpper(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - u'a' + u'A')) : c;
}

bool StartsWithCI(QStringView text, qsizetype pos, QLatin1StringView what) {
  return text.mid(pos).startsWith(what, Qt::CaseInsensitive);
}

// Builds the text of one value; the value is decoded on first use so that a format without date
// or time tokens never looks at it.
class DateTimeFormatter {
public:
  // Holds a reference to the settings, so they must outlive the formatter; FormatDateTime builds
  // one on the stack for each call.
  DateTimeFormatter(TDateTime value, const TFormatSettings& settings)
      : FValue(value), FSettings(settings) {}

  void Append(QStringView format, int depth);
  QString Result() const { return FResult; }

private:
  void NeedDate();
  void NeedTime();
  // The width is a minimum filled with zeros: (7, 2) gives "07" and (7, 1) gives "7". A wider
  // number is never cut, so (123, 2) stays "123".
  void AppendNumber(int number, int digits) {
    FResult += QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
  }
  // DayOfWeek gives 1 (Sunday) to 7 (Saturday), so this index runs 0..6 into the day-name arrays,
  // Sunday first.
  int WeekDayIndex() {
    NeedDate();
    return FDayOfWeek - 1;
  }

  TDateTime FValue;
  const TFormatSettings& FSettings;
  QString FResult;
  // Set by NeedDate and NeedTime, so each half of the value is decoded at most once, however many
  // tokens and nested formats use it.
  bool FDateDecoded = false;
  bool FTimeDecoded = false;
  // Meaningful only after NeedDate; the fields on the next line only after NeedTime.
  int FYear = 0, FMonth = 0, FDay = 0, FDayOfWeek = 0;
  int FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

// DecodeDate and DayOfWeek raise EConvertError for a value outside 0001-01-01..9999-12-31, so a
// bad value fails only when the format uses a date token.
void DateTimeFormatter::NeedDate() {
  if (FDateDecoded) return;
  DecodeDate(FValue, FYear, FMonth, FDay);
  FDayOfWeek = DayOfWeek(FValue);
  FDateDecoded = true;
}

void DateTimeFormatter::NeedTime() {
  if (FTimeDecoded) return;
  DecodeTime(FValue, FHour, FMin, FSec, FMSec);
  FTimeDecoded = true;
}

// Nested settings formats are appended by recursive calls with depth + 1. Those calls share
// FResult and the decoded parts, so the value is decoded only once.
void DateTimeFormatter::Append(QStringView format, int depth) {
  // The top call is depth 0 and a settings format named from it is depth 1. A format named from
  // there would be depth 2 and adds nothing.
  if (depth >= MaxFormatDepth) return;
  // Only letters update this. In "hh:mm" the colon leaves it at H, so mm becomes N (minutes); in
  // "dd/mm" it is D and mm stays the month.
  QChar lastToken = QLatin1Char(' ');
  // Local to each call, so an am/pm token inside a nested format does not switch the clock of the
  // outer format.
  bool use12Hour = false;
  const qsizetype len = format.size();
  qsizetype i = 0;
  while (i < len) {
    const QChar starter = format[i];
    ++i;
    // How many more copies of the starter (same case) follow; consumes them.
    auto takeCount = [&]() {
      int count = 1;
      while (i < len && format[i] == starter) {
        ++count;
        ++i;
      }
      return count;
    };
    QChar token = AsciiUpper(starter);
    if (IsAsciiLetter(token)) {
      if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
      lastToken = token;
    }
    switch (token.unicode()) {
    // For 2024, yy gives "24" and for 2005 "05"; three or more y print the full year padded to
    // four digits.
    case u'Y': {
      const int count = takeCount();
      NeedDate();
      if (count <= 2)
        AppendNumber(FYear % 100, 2);
      else
        AppendNumber(FYear, 4);
      break;
    }
    // For March, m gives "3" and mm "03". mmm uses the short name at index month - 1, and four or
    // more m use the long name.
    case u'M': {
      const int count = takeCount();
      NeedDate();
      if (count <= 2)
        AppendNumber(FMonth, count);
      else if (count == 3)
        FResult += FSettings.ShortMonthNames[FMonth - 1];
      else
        FResult += FSettings.LongMonthNames[FMonth - 1];
      break;
    }
    // Only the numeric and name forms decode the value here. ddddd and longer runs decode only
    // what the nested settings format itself asks for.
    case u'D': {
      const int count = takeCount();
      if (count <= 2) {
        NeedDate();
        AppendNumber(FDay, count);
      } else if (count == 3) {
        FResult += FSettings.ShortDayNames[WeekDayIndex()];
      } else if (count == 4) {
        FResult += FSettings.LongDayNames[WeekDayIndex()];
      } else if (count == 5) {
        Append(FSettings.ShortDateFormat, depth + 1);
      } else {
        Append(FSettings.LongDateFormat, depth + 1);
      }
      break;
    }
    // Three or more h still print at most two digits.
    case u'H': {
      const int count = takeCount();
      NeedTime();
      // The clock is 12-hour when the next a/A outside quotes (before another h) starts an am/pm
      // token.
      bool quoted = false;
      // The look-ahead starts after this run of h and gives up at the next h or H, even one inside
      // quotes.
      for (qsizetype p = i; p < len; ++p) {
        const QChar c = format[p];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
          quoted = !quoted;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
          break;
        } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
          if (StartsWithCI(format, p, QLatin1StringView("am/pm")) ||
              StartsWithCI(format, p, QLatin1StringView("a/p")) ||
              StartsWithCI(format, p, QLatin1StringView("ampm")))
            use12Hour = true;
          break;
        }
      }
      // On a 12-hour clock, 0 becomes 12, 13..23 become 1..11 and 12 stays 12; for example 15
      // prints as 3.
      int hour = FHour;
      if (use12Hour) {
        if (hour == 0)
          hour = 12;
        else if (hour > 12)
          hour -= 12;
      }
      AppendNumber(hour, count > 2 ? 2 : count);
      break;
    }
    case u'N': {
      const int count = takeCount();
      NeedTime();
      AppendNumber(FMin, count > 2 ? 2 : count);
      break;
    }
    case u'S': {
      const int count = takeCount();
      NeedTime();
      AppendNumber(FSec, count > 2 ? 2 : count);
      break;
    }
    // With 5 ms, z gives "5" and zzz "005"; more than three z still print at most three digits.
    case u'Z': {
      const int count = takeCount();
      NeedTime();
      AppendNumber(FMSec, count > 3 ? 3 : count);
      break;
    }
    // A single t uses ShortTimeFormat; two or more use LongTimeFormat.
    case u'T': {
      const int count = takeCount();
      Append(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1);
      break;
    }
    case u'A': {
      // The am/pm tokens keep the letters (and their case) written in the format.
      const qsizetype start = i - 1;
      // takeCount is not used here, so each branch sets i past its own form itself. The forms are
      // tried longest first, so "aaaa" is never read as "aaa" followed by "a".
      if (StartsWithCI(format, start, QLatin1StringView("am/pm"))) {
        NeedTime();
        // For "AM/pm" at 15:00 this copies "pm" from start + 3; before noon it copies "AM" from
        // start.
        FResult += format.mid(FHour >= 12 ? start + 3 : start, 2);
        i = start + 5;
        use12Hour = true;
      } else if (StartsWithCI(format, start, QLatin1StringView("a/p"))) {
        NeedTime();
        // For "a/P" this is "a" before noon and "P" from noon on.
        FResult += format[FHour >= 12 ? start + 2 : start];
        i = start + 3;
        use12Hour = true;
      } else if (StartsWithCI(format, start, QLatin1StringView("ampm"))) {
        NeedTime();
        FResult += FHour >= 12 ? FSettings.TimePMString : FSettings.TimeAMString;
        i = start + 4;
        use12Hour = true;
      } else if (StartsWithCI(format, start, QLatin1StringView("aaaa"))) {
        FResult += FSettings.LongDayNames[WeekDayIndex()];
        i = start + 4;
      } else if (StartsWithCI(format, start, QLatin1StringView("aaa"))) {
        FResult += FSettings.ShortDayNames[WeekDayIndex()];
        i = start + 3;
      } else {
        // A lone a that starts no known form is copied with its case, and the next character is
        // read as a new token.
        FResult += starter;
      }
      break;
    }
    // All repeats of c are swallowed. The date comes from ShortDateFormat at depth + 1, so a c
    // inside a settings format produces nothing.
    case u'C': {
      takeCount();
      Append(FSettings.ShortDateFormat, depth + 1);
      NeedTime();
      // Only hour, minute and second are tested, so a time of a few milliseconds after midnight
      // still prints the date alone.
      if (FHour != 0 || FMin != 0 || FSec != 0) {
        FResult += QLatin1Char(' ');
        Append(FSettings.LongTimeFormat, depth + 1);
      }
      break;
    }
    case u'/':
      // With a null separator the slash adds nothing; the colon below follows the same rule.
      if (!FSettings.DateSeparator.isNull()) FResult += FSettings.DateSeparator;
      break;
    case u':':
      if (!FSettings.TimeSeparator.isNull()) FResult += FSettings.TimeSeparator;
      break;
    case u'\'':
    case u'"': {
      // Literal up to the same quote; an unclosed quote runs to the end of the format.
      const qsizetype start = i;
      // The other quote character is literal inside, so "\"o'clock\"" gives o'clock.
      while (i < len && format[i] != starter)
        ++i;
      FResult += format.mid(start, i - start);
      if (i < len) ++i;
      break;
    }
    default:
      // This appends starter rather than token, so unknown letters keep the case they have in the
      // format.
      FResult += starter;
      break;
    }
  }
}

// Reads the short numeric date and time forms; positions are indexes into the text.
class DateTimeScanner {
public:
  // Holds references to the text and settings, which must outlive the scanner. FPos is its only
  // state; ScanDate and ScanTime continue from it, so a time can be read right after a date.
  DateTimeScanner(const QString& text, const TFormatSettings& settings)
      : FText(text), FSettings(settings) {}

  bool AtEnd() const { return FPos >= FText.size(); }
  void Reset() { FPos = 0; }
  bool ScanDate(TDateTime& date);
  bool ScanTime(TDateTime& time);

private:
  enum class TDateOrder { MDY, DMY, YMD };

  // Only the space character counts as a blank; tabs and other whitespace stop the skip.
  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == QLatin1Char(' '))
      ++FPos;
  }
  bool ScanChar(QChar c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  // The blanks are consumed even when the match fails. An empty symbol never matches, so an empty
  // TimeAMString lets ScanAmPm fall back to "AM".
  bool ScanString(const QString& symbol) {
    SkipBlanks();
    if (symbol.isEmpty() || !QStringView(FText).mid(FPos).startsWith(symbol, Qt::CaseInsensitive))
      return false;
    FPos += symbol.size();
    return true;
  }
  bool ScanAmPm(int& baseHour);
  // Up to four digits; digits is how many were read.
  bool ScanNumber(int& number, int& digits);
  TDateOrder DateOrder() const;

  const QString& FText;
  const TFormatSettings& FSettings;
  qsizetype FPos = 0;
};

constexpr int MaxNumberDigits = 4;
constexpr int MaxFractionDigits = 3;

// No sign is accepted. A fifth digit is left for the next scan, so "12345" reads 1234 and leaves 5
// unread. digits lets callers tell a two-digit year, or the width of a fraction.
bool DateTimeScanner::ScanNumber(int& number, int& digits) {
  SkipBlanks();
  number = 0;
  digits = 0;
  while (FPos < FText.size() && digits < MaxNumberDigits) {
    const char16_t u = FText[FPos].unicode();
    if (u < u'0' || u > u'9') break;
    number = number * 10 + (u - u'0');
    ++digits;
    ++FPos;
  }
  return digits > 0;
}

// The first y, m or d letter decides: "dd/mm/yyyy" gives DMY, "yyyy-mm-dd" YMD and "m/d/yy" MDY.
// The order of the other two parts is fixed by that choice.
DateTimeScanner::TDateOrder DateTimeScanner::DateOrder() const {
  for (QChar c : FSettings.ShortDateFormat) {
    switch (AsciiUpper(c).unicode()) {
    case u'Y':
      return TDateOrder::YMD;
    case u'M':
      return TDateOrder::MDY;
    case u'D':
      return TDateOrder::DMY;
    default:
      break;
    }
  }
  return TDateOrder::MDY;
}

// The position is left after the date, an optional trailing separator and any blanks, so
// TryStrToDateTime can go on with a time.
bool DateTimeScanner::ScanDate(TDateTime& date) {
  int n1 = 0, n2 = 0, n3 = 0, len1 = 0, len2 = 0, len3 = 0;
  if (!ScanNumber(n1, len1) || !ScanChar(FSettings.DateSeparator) || !ScanNumber(n2, len2))
    return false;
  const TDateOrder order = DateOrder();
  int year = 0, month = 0, day = 0;
  if (ScanChar(FSettings.DateSeparator)) {
    if (!ScanNumber(n3, len3)) return false;
    int yearDigits = 0;
    switch (order) {
    case TDateOrder::MDY:
      year = n3, yearDigits = len3, month = n1, day = n2;
      break;
    case TDateOrder::DMY:
      year = n3, yearDigits = len3, month = n2, day = n1;
      break;
    case TDateOrder::YMD:
      year = n1, yearDigits = len1, month = n2, day = n3;
      break;
    }
    // Suppose the current year is 2024 and the window is 50, so centuryBase is 1974. Then "80"
    // becomes 1980, and "30" becomes 1930, which is below the base, so it is raised to 2030. With
    // window 0, "30" is simply 2030. A three-digit year such as "999" is taken as it is.
    if (yearDigits <= 2) {
      const int centuryBase = QDate::currentDate().year() - FSettings.TwoDigitYearCenturyWindow;
      year += centuryBase / 100 * 100;
      if (FSettings.TwoDigitYearCenturyWindow > 0 && year < centuryBase) year += 100;
    }
  } else {
    // With two numbers, only DMY puts the day first; MDY and YMD both read month then day.
    year = QDate::currentDate().year();
    if (order == TDateOrder::DMY)
      day = n1, month = n2;
    else
      month = n1, day = n2;
  }
  ScanChar(FSettings.DateSeparator); // a trailing separator is allowed
  SkipBlanks();
  // TryEncodeDate rejects month 0 or 13, a day past the month's end such as 2/30, and years
  // outside 1..9999.
  return TryEncodeDate(year, month, day, date);
}

// The AM strings are tried before the PM ones. baseHour is added after ScanTime turns 12 into 0.
bool DateTimeScanner::ScanAmPm(int& baseHour) {
  if (ScanString(FSettings.TimeAMString) || ScanString(QStringLiteral("AM"))) {
    baseHour = 0;
    return true;
  }
  if (ScanString(FSettings.TimePMString) || ScanString(QStringLiteral("PM"))) {
    baseHour = 12;
    return true;
  }
  return false;
}

// An am/pm may precede the time ("PM 3:15") or follow it ("3:15 pm"). The second check runs only
// when none was found before the number.
bool DateTimeScanner::ScanTime(TDateTime& time) {
  int baseHour = -1;
  bool hasAmPm = ScanAmPm(baseHour);
  int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
  if (!ScanNumber(hour, digits)) return false;
  if (ScanChar(FSettings.TimeSeparator)) {
    if (!ScanNumber(min, digits)) return false;
    if (ScanChar(FSettings.TimeSeparator)) {
      if (!ScanNumber(sec, digits)) return false;
      if (ScanChar(FSettings.DecimalSeparator)) {
        // Digits after the separator are a fraction of a second: ".5" is 500 ms.
        int fraction = 0;
        // "30.05" reads fraction 5 with two digits, which is scaled to 50 ms. "30.123" gives 123
        // ms, and four fraction digits fail.
        if (!ScanNumber(fraction, digits) || digits > MaxFractionDigits) return false;
        for (int d = digits; d < MaxFractionDigits; ++d)
          fraction *= 10;
        msec = fraction;
      }
    }
  }
  if (!hasAmPm) hasAmPm = ScanAmPm(baseHour);
  if (hasAmPm) {
    // With am/pm the hour must be 1..12, so "0 pm" and "13 am" fail. Otherwise 12 AM becomes 0, 12
    // PM becomes 12 and 3 PM becomes 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  SkipBlanks();
  // TryEncodeTime rejects an hour of 24 or more and minutes or seconds of 60 or more; four-digit
  // parts such as "0930" fail here.
  return TryEncodeTime(hour, min, sec, msec, time);
}

// For example StrToDate("2/30") raises "'2/30' is not a valid date".
[[noreturn]] void RaiseNotValid(const QString& text, const char* what) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

} // namespace

// Each call formats with its own formatter, so nothing decoded is carried from one call to the
// next.
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings) {
  DateTimeFormatter formatter(value, settings);
  formatter.Append(format.isEmpty() ? QStringLiteral("c") : format, 0);
  return formatter.Result();
}

QString FormatDateTime(const QString& format, TDateTime value) {
  return FormatDateTime(format, value, DefaultFormatSettings());
}

QString DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString DateToStr(TDateTime value) {
  return DateToStr(value, DefaultFormatSettings());
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString TimeToStr(TDateTime value) {
  return TimeToStr(value, DefaultFormatSettings());
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateTimeToStr(TDateTime value) {
  return DateTimeToStr(value, DefaultFormatSettings());
}

// value is written only on success. The date must use up the whole text, trailing blanks aside.
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings) {
  DateTimeScanner scanner(text, settings);
  TDateTime date = 0;
  if (!scanner.ScanDate(date) || !scanner.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToDate(const QString& text, TDateTime& value) {
  return TryStrToDate(text, value, DefaultFormatSettings());
}

TDateTime StrToDate(const QString& text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value, settings)) RaiseNotValid(text, "date");
  return value;
}

TDateTime StrToDate(const QString& text) {
  return StrToDate(text, DefaultFormatSettings());
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings) {
  DateTimeScanner scanner(text, settings);
  TDateTime time = 0;
  if (!scanner.ScanTime(time) || !scanner.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToTime(const QString& text, TDateTime& value) {
  return TryStrToTime(text, value, DefaultFormatSettings());
}

TDateTime StrToTime(const QString& text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value, settings)) RaiseNotValid(text, "time");
  return value;
}

TDateTime StrToTime(const QString& text) {
  return StrToTime(text, DefaultFormatSettings());
}

// If ScanDate fails, TryStrToTime re-reads the whole text from its start with a fresh scanner. For
// "14:30", 14 is read, no date separator follows, and the text is parsed as a time.
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings) {
  DateTimeScanner scanner(text, settings);
  TDateTime date = 0;
  TDateTime time = 0;
  if (scanner.ScanDate(date)) {
    // Whatever follows the date must be exactly one time.
    if (!scanner.AtEnd() && (!scanner.ScanTime(time) || !scanner.AtEnd())) return false;
    // A date with nothing after it keeps time 0, so the result is the bare day number.
    value = CombineDateTime(date, time);
    return true;
  }
  return TryStrToTime(text, value, settings);
}

bool TryStrToDateTime(const QString& text, TDateTime& value) {
  return TryStrToDateTime(text, value, DefaultFormatSettings());
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, settings)) RaiseNotValid(text, "date and time");
  return value;
}

TDateTime StrToDateTime(const QString& text) {
  return StrToDateTime(text, DefaultFormatSettings());
}

} // namespace platform
