// Date-time patterns and the parsing of date and time text, with US English settings pinned.
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// One case of a table-driven format check. Name labels a failure through SCOPED_TRACE. Format is
// the pattern given to FormatDateTime, and Expected is the exact text it must return. Both are
// UTF-8 literals, so whole tables can be constexpr arrays.
struct TFormatRow {
  const char* Name;
  const char* Format;
  const char* Expected;
};

// Each test gets a fresh fixture, so a test that overwrites separators, names or formats in
// FSettings does not carry the change into the next test.
class DateFormatTest : public ::testing::Test {
protected:
  TFormatSettings FSettings = TFormatSettings::USEnglish();
  // Thursday, 5 March 2026, 14:07:09.045.
  const TDateTime FAfternoon = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 45);

  // Checks every row against the same value with EXPECT, not ASSERT, so one wrong token does not
  // hide the rows after it; the trace names the row that failed.
  void ExpectFormats(const TFormatRow* rows, std::size_t count, TDateTime value) {
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(rows[i].Name);
      EXPECT_EQ(FormatDateTime(QString::fromUtf8(rows[i].Format), value, FSettings),
                QString::fromUtf8(rows[i].Expected));
    }
  }

  // Passes only when call throws EConvertError whose message matches exactly. A call that returns
  // normally is recorded as a failure. Other exception types are not caught here and reach gtest
  // as a test failure of their own.
  void ExpectConvertError(const std::function<void()>& call, const QString& message) {
    try {
      call();
      ADD_FAILURE() << "no exception, expected " << message.toStdString();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
};

// These rows pin the context rules for FAfternoon. After an hour token, "m"/"mm" give minutes (7,
// 07), even across a quoted literal; after a day token they give the month (03). An am/pm token
// switches the nearest hour to 12-hour form, whether it comes before or after: in "h hh am/pm"
// only "hh" becomes 02. "z" gives 45 unpadded and "zzz" gives 045. "y" and "yy" both give 26. An
// empty pattern acts as "c". An unclosed quote copies the rest of the pattern as literal text.
constexpr TFormatRow AfternoonRows[] = {
    {"Documented", "dddd, mmmm d, yyyy \"at\" hh:nn am/pm", "Thursday, March 5, 2026 at 02:07 pm"},
    {"DefaultIsC", "", "3/5/2026 2:07:09 PM"},
    {"C", "c", "3/5/2026 2:07:09 PM"},
    {"DayForms", "d dd ddd dddd", "5 05 Thu Thursday"},
    {"ShortAndLongDate", "ddddd|dddddd", "3/5/2026|Thursday, March 5, 2026"},
    {"MonthForms", "m mm mmm mmmm", "3 03 Mar March"},
    {"YearForms", "y yy yyy yyyy", "26 26 2026 2026"},
    {"MinutesAfterHour", "h:m hh:mm", "14:7 14:07"},
    {"MinutesAfterHourAcrossLiteral", "hh 'h' mm", "14 h 07"},
    {"MonthAfterMinutes", "hh:mm d/mm", "14:07 5/03"},
    {"MonthAfterDay", "d mm h", "5 03 14"},
    {"SecondsAndMillis", "n:ss.z|zzz", "7:09.45|045"},
    {"DebugLogPattern", "hh:nn:ss:zzz", "14:07:09:045"},
    {"ShortAndLongTime", "t|tt", "2:07 PM|2:07:09 PM"},
    {"AmPmKeepsCase", "h AM/PM|h am/pm|hh:nn Am/pM", "2 PM|2 pm|02:07 pM"},
    {"AP", "h a/p|h A/P", "2 p|2 P"},
    {"AmPmStrings", "h ampm", "2 PM"},
    {"AmPmBeforeHour", "am/pm h", "pm 2"},
    {"AmPmAfterLaterHourOnly", "h hh am/pm", "14 02 pm"},
    {"QuotedAmPmIsLiteral", "h 'am/pm'", "14 am/pm"},
    {"UpperCaseTokens", "DD/MM/YYYY HH:NN:SS", "05/03/2026 14:07:09"},
    {"UpperCaseMinutes", "HH:MM", "14:07"},
    {"Quotes", "'hh' \"mm\" hh 'it''s'", "hh mm 14 its"},
    {"UnclosedQuote", "yyyy 'rest dd", "2026 rest dd"},
    {"PlainCharacters", "yyyy-mm-dd [x]", "2026-03-05 [x]"},
    {"LoneA", "a", "a"},
    {"DayNamesByA", "aaa aaaa", "Thu Thursday"},
};

TEST_F(DateFormatTest, TokensOfAnAfternoon) {
  ExpectFormats(AfternoonRows, std::size(AfternoonRows), FAfternoon);
}

// Hour 0 and hour 12 both show as 12 on the 12-hour clock, as "12:30 am" and "12:30 p". Plain "hh"
// with no am/pm keeps 00.
TEST_F(DateFormatTest, TwelveHourClockAroundMidnightAndNoon) {
  constexpr TFormatRow rows[] = {
      {"HalfPastMidnight", "h:nn am/pm", "12:30 am"},
      {"HalfPastMidnight24", "hh:nn", "00:30"},
  };
  // EncodeTime alone gives day 0 plus a fraction (0:30 is 30/1440 of a day), so only the time
  // tokens matter here.
  ExpectFormats(rows, std::size(rows), EncodeTime(0, 30, 0, 0));
  constexpr TFormatRow noon[] = {{"HalfPastNoon", "h:nn a/p", "12:30 p"}};
  ExpectFormats(noon, std::size(noon), EncodeTime(12, 30, 0, 0));
}

// "c" writes the short date and then the long time. It drops the time only when the time is
// exactly midnight, and DateTimeToStr follows the same rule.
TEST_F(DateFormatTest, CLeavesOutMidnight) {
  const TDateTime midnight = EncodeDate(2026, 3, 5);
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), midnight, FSettings), QStringLiteral("3/5/2026"));
  EXPECT_EQ(DateTimeToStr(midnight, FSettings), QStringLiteral("3/5/2026"));
  EXPECT_EQ(DateTimeToStr(FAfternoon, FSettings), QStringLiteral("3/5/2026 2:07:09 PM"));
  // 0.5 is noon of day 0, the epoch 12/30/1899. The date is still written even though the day part
  // is zero.
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), 0.5, FSettings),
            QStringLiteral("12/30/1899 12:00:00 PM"));
  // DateToStr and TimeToStr each write only their own half of the same value.
  EXPECT_EQ(DateToStr(FAfternoon, FSettings), QStringLiteral("3/5/2026"));
  EXPECT_EQ(TimeToStr(FAfternoon, FSettings), QStringLiteral("2:07:09 PM"));
}

// In patterns, '/' and ':' stand for the date and time separators from the settings. Name arrays
// are zero-based: LongMonthNames[2] is March and ShortDayNames[4] is Thursday, counting from
// Sunday at 0.
TEST_F(DateFormatTest, SeparatorsAndNamesComeFromTheSettings) {
  FSettings.DateSeparator = QLatin1Char('.');
  FSettings.TimeSeparator = QLatin1Char('-');
  FSettings.LongMonthNames[2] = QStringLiteral("März");
  FSettings.ShortDayNames[4] = QStringLiteral("Do");
  FSettings.TimePMString = QStringLiteral("nachm.");
  constexpr TFormatRow rows[] = {
      {"Separators", "d/m/yyyy h:nn", "5.3.2026 14-07"},
      {"QuotedSeparatorsStay", "'d/m h:n'", "d/m h:n"},
      {"Names", "ddd mmmm", "Do März"},
      {"AmPmString", "h ampm", "2 nachm."},
  };
  ExpectFormats(rows, std::size(rows), FAfternoon);
}

// When a settings format expands to itself, the result is empty instead of endless recursion. The
// nested "c" inside "d c" writes nothing, which leaves "5 " with its space. The value is at
// midnight, so no time part follows.
TEST_F(DateFormatTest, SettingsFormatsReferringToThemselvesStop) {
  FSettings.ShortDateFormat = QStringLiteral("ddddd");
  EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), FAfternoon, FSettings), QString());
  FSettings.ShortDateFormat = QStringLiteral("d c");
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2026, 3, 5), FSettings),
            QStringLiteral("5 "));
}

// -1.25 is day -1 (1899-12-29) plus a quarter day counted forward, so it gives 06:00 and not 18:00
// of the day before. Year 1 is zero-padded to four digits by yyyy.
TEST_F(DateFormatTest, DatesBeforeTheEpoch) {
  EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), -1.25, FSettings),
            QStringLiteral("1899-12-29 06:00"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), EncodeDate(1, 1, 1), FSettings),
            QStringLiteral("Monday 1 January 0001"));
}

// A pattern made only of literals never decodes the value, so 1e300, far outside the calendar,
// still formats. A date token forces decoding and raises.
TEST_F(DateFormatTest, LiteralFormatsNeverDecodeTheValue) {
  EXPECT_EQ(FormatDateTime(QStringLiteral("'none'"), 1e300, FSettings), QStringLiteral("none"));
  ExpectConvertError([&] { FormatDateTime(QStringLiteral("yyyy"), 1e300, FSettings); },
                     QStringLiteral("Invalid argument to date decode"));
}

// StrToDate takes the order of day, month and year from the letters of ShortDateFormat. The
// separators and digit counts in the format do not matter. Blanks around numbers, leading zeros
// and a trailing separator in the text are all accepted.
TEST_F(DateFormatTest, ParsesDatesInTheOrderOfTheShortFormat) {
  struct TRow {
    const char* Name;
    const char* ShortDateFormat;
    const char* Text;
  };
  constexpr TRow rows[] = {
      {"MonthFirst", "M/d/yyyy", "3/5/2026"},
      {"Blanks", "M/d/yyyy", " 3 / 5 / 2026 "},
      {"TrailingSeparator", "M/d/yyyy", "03/05/2026/"},
      {"DayFirst", "dd/MM/yyyy", "5/3/2026"},
      {"YearFirst", "yyyy/mm/dd", "2026/3/5"},
      {"NoLettersMeansMonthFirst", "", "3/5/2026"},
  };
  // Every row expects 5 March, so reading in the wrong order would show up as 3 May.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    FSettings.ShortDateFormat = QString::fromUtf8(row.ShortDateFormat);
    EXPECT_EQ(StrToDate(QString::fromUtf8(row.Text), FSettings), EncodeDate(2026, 3, 5));
  }
}

TEST_F(DateFormatTest, ShortYearsAndMissingYears) {
  // The expected values are computed from the year at run time, so they follow the clock.
  const int thisYear = QDate::currentDate().year();
  // With two numbers the year is the current one, and the order still follows ShortDateFormat:
  // month first here, day first after the next line.
  EXPECT_EQ(StrToDate(QStringLiteral("3/5"), FSettings), EncodeDate(thisYear, 3, 5));
  FSettings.ShortDateFormat = QStringLiteral("d/M/yyyy");
  EXPECT_EQ(StrToDate(QStringLiteral("5/3"), FSettings), EncodeDate(thisYear, 3, 5));
  // A window of 50 years puts 99 in 1999 and 10 in 2010 (from 2000 to 2049).
  EXPECT_EQ(StrToDate(QStringLiteral("5/3/99"), FSettings), EncodeDate(1999, 3, 5));
  EXPECT_EQ(StrToDate(QStringLiteral("5/3/10"), FSettings), EncodeDate(2010, 3, 5));
  // Three digits are a year as written.
  EXPECT_EQ(StrToDate(QStringLiteral("5/3/999"), FSettings), EncodeDate(999, 3, 5));
  // A window of 0 places a two-digit year in the current century; in 2026, for example,
  // 2026/100*100+99 gives 2099.
  FSettings.TwoDigitYearCenturyWindow = 0;
  EXPECT_EQ(StrToDate(QStringLiteral("5/3/99"), FSettings),
            EncodeDate(thisYear / 100 * 100 + 99, 3, 5));
}

// These rows cover the accepted time forms. An hour alone is valid, and missing minutes and
// seconds are zero. am/pm may come before or after the time, in any case. 12 AM gives hour 0 and
// 12 PM gives hour 12. Digits after the seconds are a decimal fraction: ".5" is 500 ms and ".045"
// is 45 ms.
TEST_F(DateFormatTest, ParsesTimes) {
  struct TRow {
    const char* Text;
    int Hour, Min, Sec, MSec;
  };
  constexpr TRow rows[] = {
      {"14", 14, 0, 0, 0},         {"14:07", 14, 7, 0, 0},         {"2:07 PM", 14, 7, 0, 0},
      {"2:07:09 pm", 14, 7, 9, 0}, {"PM 2:07", 14, 7, 0, 0},       {"12:00 AM", 0, 0, 0, 0},
      {"12:15 PM", 12, 15, 0, 0},  {"14:07:09.045", 14, 7, 9, 45}, {"14:07:09.5", 14, 7, 9, 500},
      {" 9 : 05 am ", 9, 5, 0, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Text);
    EXPECT_EQ(StrToTime(QString::fromUtf8(row.Text), FSettings),
              EncodeTime(row.Hour, row.Min, row.Sec, row.MSec));
  }
  // The AM string is matched from the settings, not from fixed English text.
  FSettings.TimeAMString = QStringLiteral("vorm.");
  EXPECT_EQ(StrToTime(QStringLiteral("9:30 vorm."), FSettings), EncodeTime(9, 30, 0, 0));
}

// Either part alone is valid. A time alone is a fraction on day 0: 6 PM is 18/24 = 0.75.
TEST_F(DateFormatTest, ParsesDateAndTime) {
  EXPECT_EQ(StrToDateTime(QStringLiteral("3/5/2026 14:07:09"), FSettings),
            EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime(QStringLiteral("3/5/2026"), FSettings), EncodeDate(2026, 3, 5));
  EXPECT_EQ(StrToDateTime(QStringLiteral("6:00 PM"), FSettings), 0.75);
  // Before the epoch the time is subtracted from the negative day number, matching how such values
  // decode.
  EXPECT_EQ(StrToDateTime(QStringLiteral("1/1/1850 6:00"), FSettings),
            EncodeDate(1850, 1, 1) - 0.25);
  // What "c" writes reads back.
  const TDateTime seconds = EncodeDate(1987, 11, 30) + EncodeTime(23, 59, 58, 0);
  // The round trip holds because the value has whole seconds, and "c" writes seconds but no
  // milliseconds.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(seconds, FSettings), FSettings), seconds);
  // 7 only has to differ from the result, so the check shows that TryStrToDateTime wrote its
  // output.
  TDateTime value = 7;
  EXPECT_TRUE(TryStrToDateTime(QStringLiteral("12/31/9999 11:59:59 PM"), value, FSettings));
  EXPECT_EQ(value, EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0));
}

TEST_F(DateFormatTest, RejectsMalformedText) {
  // These dates are rejected: month 13, 29 Feb in a non-leap year, trailing letters, '-' in place
  // of '/', year 0, an empty field, a five-digit year, and text after the date.
  constexpr const char* badDates[] = {"",          "abc",       "13/1/2026", "2/29/2023",
                                      "3/5/2026x", "3-5-2026",  "3/5/0000",  "3//2026",
                                      "3/5/12345", "3/5/2026 1"};
  for (const char* text : badDates) {
    const QString s = QString::fromUtf8(text);
    TDateTime value = 7;
    EXPECT_FALSE(TryStrToDate(s, value, FSettings)) << text;
    // A failed TryStrToDate must leave its output argument unchanged.
    EXPECT_EQ(value, 7);
    ExpectConvertError([&] { StrToDate(s, FSettings); },
                       QStringLiteral("'%1' is not a valid date").arg(s));
  }
  constexpr const char* badTimes[] = {
      "", "25:00", "1:60", "13:00 PM", "0:30 AM", "10:00:00.1234", "10:", "10:00 XM", "PM"};
  for (const char* text : badTimes) {
    const QString s = QString::fromUtf8(text);
    ExpectConvertError([&] { StrToTime(s, FSettings); },
                       QStringLiteral("'%1' is not a valid time").arg(s));
  }
  // Both halves must be valid and nothing may follow them. 30 February fails even with a valid
  // time.
  constexpr const char* badDateTimes[] = {"3/5/2026 25:00", "3/5/2026 14:07 junk", "junk",
                                          "2/30/2026 10:00"};
  for (const char* text : badDateTimes) {
    const QString s = QString::fromUtf8(text);
    ExpectConvertError([&] { StrToDateTime(s, FSettings); },
                       QStringLiteral("'%1' is not a valid date and time").arg(s));
  }
}

TEST_F(DateFormatTest, OverloadsWithoutSettingsUseTheDefault) {
  // The overloads without settings read this shared object. Changes to it apply at once to every
  // caller, so the test copies it first and restores it at the end.
  TFormatSettings& defaults = DefaultFormatSettings();
  const TFormatSettings saved = defaults;
  defaults.DateSeparator = QLatin1Char('-');
  EXPECT_EQ(FormatDateTime(QStringLiteral("m/d"), FAfternoon), QStringLiteral("3-5"));
  EXPECT_EQ(StrToDate(QStringLiteral("3-5-2026")), EncodeDate(2026, 3, 5));
  defaults = saved;
}

} // namespace
