// Display formats: the text a label prints for each data type (null suppression, float and
// currency formatting, patterns, the "HH:MM" rule, Boolean text pairs, masks, case changes), the
// stream form, the published properties and the repaint of the owning label.
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexFloat.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Currency;
using platform::TFloatFormat;
using namespace ryx;

// Saves the process-wide format settings and installs the US English ones, so expected texts such
// as "$1,234.57" or "3/5/2024" do not depend on the machine's locale; TearDown puts the saved
// settings back for later tests.
class JexFormatTest : public ::testing::Test {
protected:
  void SetUp() override {
    FSaved = platform::DefaultFormatSettings();
    platform::DefaultFormatSettings() = platform::TFormatSettings::USEnglish();
  }
  void TearDown() override { platform::DefaultFormatSettings() = FSaved; }

private:
  platform::TFormatSettings FSaved;
};

// Each helper below builds one value of a single data type and returns it as the TJexData base
// that formats take.
std::unique_ptr<TJexData> Float(double Value) {
  auto v = std::make_unique<TJexFloat>();
  v->SetAsFloat(Value);
  return v;
}
std::unique_ptr<TJexData> Integer(std::int64_t Value) {
  auto v = std::make_unique<TJexInteger>();
  v->SetValue(Value);
  return v;
}
// Units is the raw fixed-point amount; the expectations below read 10000 units as 1, so 12345000
// prints as 1234.5.
std::unique_ptr<TJexData> Money(std::int64_t Units) {
  auto v = std::make_unique<TJexCurrency>();
  v->SetValueCurrency(Currency::FromRaw(Units));
  return v;
}
std::unique_ptr<TJexData> Text(const char* Value) {
  auto v = std::make_unique<TJexString>();
  v->SetAsString(QString::fromUtf8(Value));
  return v;
}
std::unique_ptr<TJexData> Flag(bool Value) {
  auto v = std::make_unique<TJexBoolean>();
  v->SetAsBoolean(Value);
  return v;
}
// Value is a day count with the time as its fraction; in the rows below 45356.5625 prints as
// 2024-03-05 13:30.
std::unique_ptr<TJexData> When(double Value) {
  auto v = std::make_unique<TJexDateTime>();
  v->SetAsDateTime(Value);
  return v;
}
// Only the null flag is set; the stored value stays, which the row printed without suppression
// relies on.
std::unique_ptr<TJexData> Null(std::unique_ptr<TJexData> Value) {
  Value->SetIsNull(true);
  return Value;
}

// One case; fields left out mean no display format, general float format and an empty expected
// text.
struct TFormatRow {
  const char* Name;
  std::function<std::unique_ptr<TJexData>()> Value;
  const char* DisplayFormat = "";
  const char* Expected = "";
  TFloatFormat FloatFormat = platform::ffGeneral;
  int Width = TJexRootFormat::DefaultWidth;
  int Digits = 0;
  bool UseCurrencyDecimals = false;
  bool SuppressNulls = false;
  TJexTextCase TextCase = tcNone;
};

// Every property is set on a new format, so no row depends on an earlier one.
void Check(const TFormatRow& Row) {
  SCOPED_TRACE(Row.Name);
  TJexFormat format;
  format.SetDisplayFormat(QString::fromUtf8(Row.DisplayFormat));
  format.SetFloatFormat(Row.FloatFormat);
  format.SetWidth(Row.Width);
  format.SetDigits(Row.Digits);
  format.SetCurrencyDecimals(Row.UseCurrencyDecimals);
  format.SetSuppressNulls(Row.SuppressNulls);
  format.SetTextCase(Row.TextCase);
  const auto value = Row.Value();
  EXPECT_EQ(format.FormatAsString(*value), QString::fromUtf8(Row.Expected));
  // The same text must come from the value's own AsFormat as from the format, so both paths agree.
  EXPECT_EQ(value->AsFormat(format), QString::fromUtf8(Row.Expected));
}

// Suppression applies only when SuppressNulls is set, and only to values flagged null; a null
// value that is not suppressed prints its stored zero.
TEST_F(JexFormatTest, NullSuppression) {
  const TFormatRow rows[] = {
      {.Name = "null suppressed despite a format",
       .Value = [] { return Null(Float(0)); },
       .DisplayFormat = "0.00",
       .Expected = "",
       .SuppressNulls = true},
      {.Name = "null date suppressed",
       .Value = [] { return Null(When(45356)); },
       .DisplayFormat = "yyyy",
       .Expected = "",
       .SuppressNulls = true},
      {.Name = "zero that is not null",
       .Value = [] { return Float(0); },
       .DisplayFormat = "0.00",
       .Expected = "0.00",
       .SuppressNulls = true},
      {.Name = "null printed without suppression",
       .Value = [] { return Null(Float(0)); },
       .DisplayFormat = "0.00",
       .Expected = "0.00"},
  };
  for (const TFormatRow& row : rows)
    Check(row);
}

// In general format Width acts as the number of significant digits (4 gives 0.3333).
// UseCurrencyDecimals changes only ffCurrency: with ffNumber and 0 digits, 1234.567 stays 1,235.
TEST_F(JexFormatTest, Numbers) {
  const TFormatRow rows[] = {
      {.Name = "general, 15 digits",
       .Value = [] { return Float(1.0 / 3); },
       .Expected = "0.333333333333333"},
      {.Name = "general, 4 digits",
       .Value = [] { return Float(1.0 / 3); },
       .Expected = "0.3333",
       .Width = 4},
      {.Name = "integer as float",
       .Value = [] { return Integer(2147483649); },
       .Expected = "2147483649"},
      {.Name = "number with digits",
       .Value = [] { return Float(1234.567); },
       .Expected = "1,234.57",
       .FloatFormat = platform::ffNumber,
       .Digits = 2},
      {.Name = "currency format with its own digits",
       .Value = [] { return Float(1234.567); },
       .Expected = "$1,234.6",
       .FloatFormat = platform::ffCurrency,
       .Digits = 1},
      {.Name = "currency format with the locale's decimals",
       .Value = [] { return Float(1234.567); },
       .Expected = "$1,234.57",
       .FloatFormat = platform::ffCurrency,
       .Digits = 0,
       .UseCurrencyDecimals = true},
      {.Name = "locale's decimals only in currency format",
       .Value = [] { return Float(1234.567); },
       .Expected = "1,235",
       .FloatFormat = platform::ffNumber,
       .Digits = 0,
       .UseCurrencyDecimals = true},
      {.Name = "three blanks act as empty",
       .Value = [] { return Float(2.5); },
       .DisplayFormat = "   ",
       .Expected = "2.5"},
      {.Name = "pattern",
       .Value = [] { return Float(-1234.5); },
       .DisplayFormat = "#,##0.00",
       .Expected = "-1,234.50"},
      {.Name = "lower-case hh:mm is a pattern",
       .Value = [] { return Float(0.0625); },
       .DisplayFormat = "hh:mm",
       .Expected = "hh:mm"},
  };
  for (const TFormatRow& row : rows)
    Check(row);
}

// With the locale's decimals Digits 4 is overridden: -12345678 units is -1234.5678 and prints as
// ($1,234.57). ffFixed with 4 digits shows the fixed-point amount in full.
TEST_F(JexFormatTest, CurrencyAmounts) {
  const TFormatRow rows[] = {
      {.Name = "general", .Value = [] { return Money(12345000); }, .Expected = "1234.5"},
      {.Name = "number, two digits",
       .Value = [] { return Money(12345000); },
       .Expected = "1,234.50",
       .FloatFormat = platform::ffNumber,
       .Digits = 2},
      {.Name = "currency, locale decimals",
       .Value = [] { return Money(-12345678); },
       .Expected = "($1,234.57)",
       .FloatFormat = platform::ffCurrency,
       .Digits = 4,
       .UseCurrencyDecimals = true},
      {.Name = "four exact decimals",
       .Value = [] { return Money(123456789012345); },
       .Expected = "12345678901.2345",
       .FloatFormat = platform::ffFixed,
       .Digits = 4},
      {.Name = "pattern",
       .Value = [] { return Money(15000); },
       .DisplayFormat = "0.000",
       .Expected = "1.500"},
  };
  for (const TFormatRow& row : rows)
    Check(row);
}

// The value counts days and hours are not wrapped at 24: 0.0625 is 90 minutes, giving 01:30, and
// 1.25 is 30 hours, giving 30:00. Minutes are rounded half to even, so 59.5 becomes 60, and a
// negative half minute becomes 0 and loses its sign. Currency and integer values are read as days
// the same way. Only the exact text HH:MM takes this rule; anything else is a pattern.
TEST_F(JexFormatTest, HoursAndMinutes) {
  const TFormatRow rows[] = {
      {.Name = "90 minutes",
       .Value = [] { return Float(0.0625); },
       .DisplayFormat = "HH:MM",
       .Expected = "01:30"},
      {.Name = "59.5 minutes round up to even",
       .Value = [] { return Float(59.5 / 1440); },
       .DisplayFormat = "HH:MM",
       .Expected = "01:00"},
      {.Name = "zero",
       .Value = [] { return Float(0); },
       .DisplayFormat = "HH:MM",
       .Expected = "00:00"},
      {.Name = "half a day",
       .Value = [] { return Float(0.5); },
       .DisplayFormat = "HH:MM",
       .Expected = "12:00"},
      {.Name = "beyond a day",
       .Value = [] { return Float(1.25); },
       .DisplayFormat = "HH:MM",
       .Expected = "30:00"},
      {.Name = "three-digit hours",
       .Value = [] { return Float(100.5 / 24); },
       .DisplayFormat = "HH:MM",
       .Expected = "100:30"},
      {.Name = "negative: one sign",
       .Value = [] { return Float(-0.0625); },
       .DisplayFormat = "HH:MM",
       .Expected = "-01:30"},
      {.Name = "negative half minute rounds to zero",
       .Value = [] { return Float(-0.5 / 1440); },
       .DisplayFormat = "HH:MM",
       .Expected = "00:00"},
      {.Name = "integer days",
       .Value = [] { return Integer(2); },
       .DisplayFormat = "HH:MM",
       .Expected = "48:00"},
      {.Name = "currency",
       .Value = [] { return Money(625); },
       .DisplayFormat = "HH:MM",
       .Expected = "01:30"},
      {.Name = "currency negative",
       .Value = [] { return Money(-12500); },
       .DisplayFormat = "HH:MM",
       .Expected = "-30:00"},
      {.Name = "currency half minute to even",
       .Value = [] { return Money(3); },
       .DisplayFormat = "HH:MM",
       .Expected = "00:00"}, // 0.432 minutes
      {.Name = "exact pattern only",
       .Value = [] { return Float(0.0625); },
       .DisplayFormat = " HH:MM",
       .Expected = " HH:MM"},
  };
  for (const TFormatRow& row : rows)
    Check(row);
}

// The true text is everything before the first ';' and the false text everything after it, so
// "a;b;c" gives "b;c" for false. Without a ';' false prints nothing; without any display format
// the value prints as True or False.
TEST_F(JexFormatTest, BooleanTextPairs) {
  const QString long255(255, QLatin1Char('x'));
  const TFormatRow rows[] = {
      {.Name = "On",
       .Value = [] { return Flag(true); },
       .DisplayFormat = "On;Off",
       .Expected = "On"},
      {.Name = "Off",
       .Value = [] { return Flag(false); },
       .DisplayFormat = "On;Off",
       .Expected = "Off"},
      {.Name = "no separator, true",
       .Value = [] { return Flag(true); },
       .DisplayFormat = "Yes",
       .Expected = "Yes"},
      {.Name = "no separator, false",
       .Value = [] { return Flag(false); },
       .DisplayFormat = "Yes",
       .Expected = ""},
      {.Name = "empty true text",
       .Value = [] { return Flag(true); },
       .DisplayFormat = ";Missing",
       .Expected = ""},
      {.Name = "false after the first separator",
       .Value = [] { return Flag(false); },
       .DisplayFormat = "a;b;c",
       .Expected = "b;c"},
      {.Name = "no format", .Value = [] { return Flag(false); }, .Expected = "False"},
  };
  for (const TFormatRow& row : rows)
    Check(row);

  // Each text is at most 255 characters.
  TJexFormat format;
  // Both texts are 300 characters long, and each comes out cut to its first 255.
  format.SetDisplayFormat(QString(300, QLatin1Char('t')) + QLatin1Char(';') +
                          QString(300, QLatin1Char('f')));
  EXPECT_EQ(format.FormatAsString(*Flag(true)), QString(255, QLatin1Char('t')));
  EXPECT_EQ(format.FormatAsString(*Flag(false)), QString(255, QLatin1Char('f')));
}

// Strings pass through unchanged unless the display format is a mask. A date without a format
// prints its date only, and a zero date prints empty. A memo ignores a numeric format, and an
// unknown type prints its placeholder text.
TEST_F(JexFormatTest, TextsAndDates) {
  const TFormatRow rows[] = {
      {.Name = "string as it is", .Value = [] { return Text("abc"); }, .Expected = "abc"},
      {.Name = "string through a mask",
       .Value = [] { return Text("5551234567"); },
       .DisplayFormat = "!\\(999\\) 000-0000;0;_",
       .Expected = "(555) 123-4567"},
      {.Name = "date as text, without its time",
       .Value = [] { return When(45356.5625); },
       .Expected = "3/5/2024"},
      {.Name = "zero date is empty", .Value = [] { return When(0); }, .Expected = ""},
      {.Name = "date pattern",
       .Value = [] { return When(45356.5625); },
       .DisplayFormat = "yyyy-mm-dd hh:nn",
       .Expected = "2024-03-05 13:30"},
      {.Name = "memo text",
       .Value =
           [] {
             auto v = std::make_unique<TJexMemo>();
             v->SetAsString("memo");
             return std::unique_ptr<TJexData>(std::move(v));
           },
       .DisplayFormat = "0.00",
       .Expected = "memo"},
      {.Name = "unknown",
       .Value = [] { return std::unique_ptr<TJexData>(new TJexUnknown); },
       .Expected = "Unknown type, check to see if field exists."},
  };
  for (const TFormatRow& row : rows)
    Check(row);
}

// Only ASCII letters change case, so ß, é and Ä stay as they are. The case change runs on the
// formatted text: Yes;No gives "YES".
TEST_F(JexFormatTest, TextCaseChangesAsciiLettersOnly) {
  const TFormatRow rows[] = {
      {.Name = "upper",
       .Value =
           [] {
             return Text("stra\xc3\x9f"
                         "e \xc3\xa9t\xc3\xa9");
           },
       .Expected = "STRA\xc3\x9f"
                   "E \xc3\xa9T\xc3\xa9",
       .TextCase = tcUpper},
      {.Name = "lower",
       .Value = [] { return Text("\xc3\x84pfel ABC"); },
       .Expected = "\xc3\x84pfel abc",
       .TextCase = tcLower},
      {.Name = "after the format",
       .Value = [] { return Flag(true); },
       .DisplayFormat = "Yes;No",
       .Expected = "YES",
       .TextCase = tcUpper},
  };
  for (const TFormatRow& row : rows)
    Check(row);
}

// With no suppression a blob raises, as reading its text does; when the blob is null and
// suppressed, the empty result comes before any read.
TEST_F(JexFormatTest, BlobValuesRaiseLikeTheirText) {
  TJexFormat format;
  const auto blob = CreateJexData(dtypeBlob);
  EXPECT_THROW(format.FormatAsString(*blob), platform::Exception);
  format.SetSuppressNulls(true);
  blob->SetIsNull(true);
  EXPECT_EQ(format.FormatAsString(*blob), QString()); // suppressed before the text is read
}

// The stream is rewound to 0 and holds a two-byte mark followed by two bytes per character: "AB"
// takes 6 bytes and "" takes 2. The format keeps the stream and refills it on each call, so the
// test does not free it.
TEST_F(JexFormatTest, StreamHoldsTheTextWithAMark) {
  TJexFormat format;
  platform::TStream* stream = format.FormatAsStream(*Text("AB"));
  EXPECT_EQ(stream->Position(), 0);
  QByteArray bytes(stream->Size(), '\0');
  stream->ReadBuffer(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, QByteArray::fromHex("FFFE41004200"));
  EXPECT_EQ(format.FormatAsStream(*Text("")), stream); // the same stream, refilled
  EXPECT_EQ(stream->Size(), 2);
}

// TJexFloatFormat starts from number format with two digits, while TJexFormat starts from general
// format with none. Every published property of a new float format equals its default, so a form
// file writes none of them. The list fixes the published order.
TEST_F(JexFormatTest, DefaultsAndPublishedProperties) {
  TJexFormat text;
  EXPECT_EQ(text.FloatFormat(), platform::ffGeneral);
  EXPECT_EQ(text.Digits(), 0);
  EXPECT_EQ(text.Width(), 15);
  TJexFloatFormat total;
  EXPECT_EQ(total.FloatFormat(), platform::ffNumber);
  EXPECT_EQ(total.Digits(), 2);
  EXPECT_EQ(total.Width(), 15);

  QStringList names;
  for (const platform::TPropInfo* prop : platform::GetPropList(&total)) {
    names << prop->Name();
    EXPECT_TRUE(platform::IsDefaultPropValue(&total, prop)) << prop->Name().toStdString();
  }
  EXPECT_EQ(names, QStringList({"DisplayFormat", "TextCase", "Width", "SuppressNulls",
                                "UseCurrencyDecimals", "FloatFormat", "Digits"}));
  EXPECT_EQ(platform::GetEnumProp(&total, QStringLiteral("FloatFormat")),
            QStringLiteral("ffNumber"));
  // Enumeration properties are set through the property system by name, the way a form file sets
  // them.
  platform::SetEnumProp(&text, QStringLiteral("FloatFormat"), QStringLiteral("ffCurrency"));
  EXPECT_EQ(text.FloatFormat(), platform::ffCurrency);
  platform::SetEnumProp(&text, QStringLiteral("TextCase"), QStringLiteral("tcLower"));
  EXPECT_EQ(text.TextCase(), tcLower);
}

// Changing a format with no label set must not fail. After SetJexLabel, each of the seven setters
// calls the repaint callback once, and setting an unchanged value calls it not at all.
TEST_F(JexFormatTest, ChangesRepaintTheOwningLabel) {
  TJexFormat format;
  format.SetWidth(3); // no label yet: nothing to repaint
  platform::TComponentPtr<platform::TComponent> label(
      platform::TComponent::Create<platform::TComponent>(nullptr));
  int repaints = 0;
  format.SetJexLabel(label.get(), [&] { ++repaints; });
  EXPECT_EQ(format.JexLabel(), label.get());

  const std::function<void()> changes[] = {
      [&] { format.SetDisplayFormat(QStringLiteral("0.0")); },
      [&] { format.SetTextCase(tcUpper); },
      [&] { format.SetFloatFormat(platform::ffFixed); },
      [&] { format.SetWidth(4); },
      [&] { format.SetDigits(3); },
      [&] { format.SetSuppressNulls(true); },
      [&] { format.SetCurrencyDecimals(true); },
  };
  for (const auto& change : changes)
    change();
  EXPECT_EQ(repaints, 7);
  for (const auto& change : changes)
    change(); // the same values again: no repaint
  EXPECT_EQ(repaints, 7);
}

} // namespace
