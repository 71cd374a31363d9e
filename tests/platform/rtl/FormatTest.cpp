// Tests of Format, the float and currency formatting routines and the text-to-number readers,
// against the framework's documented results, with settings pinned to United States English.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

// Every call in these tests passes kUS or a copy built from it, so the expected strings can spell
// out "$" as the currency sign, "," for thousands and "." as the decimal point.
const TFormatSettings kUS = TFormatSettings::USEnglish();

// Swaps the two separators and sets the currency text to "EUR". Layouts 3 and 8 match kPositive[3]
// "1,234.57 $" and kNegative[8] "-1,234.57 $" in CurrencyLayouts, so amounts come out as "1.234,50
// EUR" and "-1.234,50 EUR".
TFormatSettings EuropeanSettings() {
  TFormatSettings s = TFormatSettings::USEnglish();
  s.DecimalSeparator = QLatin1Char(',');
  s.ThousandSeparator = QLatin1Char('.');
  s.CurrencyString = QStringLiteral("EUR");
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  return s;
}

// Runs the call and returns the message of the EConvertError it throws. If nothing is thrown, it
// returns a text that no expected message equals, so the comparison fails. Other exception types
// are not caught here; they leave the test body, and gtest reports that as a failure.
template <typename F> QString ConvertMessage(F&& Call) {
  try {
    Call();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return QStringLiteral("<no EConvertError>");
}

// ---------------------------------------------------------------------------------------------
// Format

TEST(FormatTest, FormatSpecifiers) {
  // One row per specifier. Name is streamed after a failed check so the failing row can be found.
  struct Case {
    const char* Name;
    const char* Fmt;
    TFormatArgs Args;
    const char* Expected;
  };
  // Built from an integer and only formatted, never dereferenced. The "%p" row expects 16 hex
  // digits padded with zeros.
  const void* pointer = reinterpret_cast<const void*>(quintptr{0x1234});
  // Worked rows: "%u" of -1 reads the argument as 32 bits, giving 4294967295. In "%.*f" the 1 is
  // taken as the precision, and 2.25 rounds half away from zero to "2.3". "%1:s %0:s %s" shows
  // that a plain "%s" after an index continues from the index just used.
  const Case cases[] = {
      {"integer", "%d", {42}, "42"},
      {"width", "[%5d]", {42}, "[   42]"},
      {"left justify", "[%-5d]", {42}, "[42   ]"},
      {"precision pads with zeros", "%.5d", {-12}, "-00012"},
      {"int64", "%d", {std::int64_t{-9007199254740993}}, "-9007199254740993"},
      {"unsigned of a 32-bit argument", "%u", {-1}, "4294967295"},
      {"hex upper case", "%x", {255}, "FF"},
      {"hex precision", "%.4x", {255}, "00FF"},
      {"hex of a negative int", "%x", {-1}, "FFFFFFFF"},
      {"fixed default two decimals", "%f", {1234.5}, "1234.50"},
      {"fixed width and precision", "[%8.3f]", {3.14159}, "[   3.142]"},
      {"fixed decimal half", "%.2f", {1.005}, "1.01"},
      {"number", "%n", {1234567.891}, "1,234,567.89"},
      {"number precision 0", "%.0n", {1234567.5}, "1,234,568"},
      {"money", "%m", {-1234.5}, "($1,234.50)"},
      {"money of a currency", "%m", {Currency::FromRaw(12345678)}, "$1,234.57"},
      {"exponent default precision", "%e", {1234.5}, "1.23450000000000E+003"},
      {"exponent precision", "%.3e", {-0.000123456}, "-1.23E-004"},
      {"general", "%g", {1234.5}, "1234.5"},
      {"general small", "%g", {0.00001}, "1E-5"},
      {"general precision", "%.3g", {1234.5}, "1.23E3"},
      {"string", "%s!", {"abc"}, "abc!"},
      {"string truncated", "%.2s", {QStringLiteral("abc")}, "ab"},
      {"string padded", "[%-4s|%4s]", {"ab", "cd"}, "[ab  |  cd]"},
      {"indexes", "%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"star width", "[%*d]", {5, 42}, "[   42]"},
      {"star precision", "%.*f", {1, 2.25}, "2.3"},
      {"percent", "100%%", {}, "100%"},
      {"upper-case type", "%D", {7}, "7"},
      {"pointer", "%p", {pointer}, "0000000000001234"},
  };
  // EXPECT_EQ rather than ASSERT_EQ, so every row is checked even after one fails.
  for (const Case& c : cases)
    EXPECT_EQ(Format(QString::fromUtf8(c.Fmt), c.Args, kUS), QString::fromUtf8(c.Expected))
        << c.Name;
}

// The same values and specifiers come out with the swapped separators and the currency text placed
// after the amount.
TEST(FormatTest, FormatUsesTheSettings) {
  const TFormatSettings eu = EuropeanSettings();
  EXPECT_EQ(Format(QStringLiteral("%n|%m|%m"), {1234.5, 1234.5, -1234.5}, eu),
            QStringLiteral("1.234,50|1.234,50 EUR|-1.234,50 EUR"));
}

// Each message quotes the whole format string, not only the faulty specifier. A missing or
// out-of-range argument has its own message, which is different from a wrong argument type.
TEST(FormatTest, FormatErrors) {
  struct Case {
    const char* Name;
    const char* Fmt;
    TFormatArgs Args;
    const char* Message;
  };
  // "%*d" with 1.5 fails because the star must take an integer for the width.
  const Case cases[] = {
      {"string for %d", "%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"integer for %f", "%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"double for %s", "%s", {1.5}, "Format '%s' invalid or incompatible with argument"},
      {"unknown type", "a%qb", {1}, "Format 'a%qb' invalid or incompatible with argument"},
      {"cut short", "abc%5", {1}, "Format 'abc%5' invalid or incompatible with argument"},
      {"missing argument", "%d %d", {1}, "No argument for format '%d %d'"},
      {"index past the end", "%2:d", {1}, "No argument for format '%2:d'"},
      {"star takes a non-integer",
       "%*d",
       {1.5, 2},
       "Format '%*d' invalid or incompatible with argument"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertMessage([&] { Format(QString::fromUtf8(c.Fmt), c.Args, kUS); }),
              QString::fromUtf8(c.Message))
        << c.Name;
}

// ---------------------------------------------------------------------------------------------
// FloatToStr / FloatToStrF

TEST(FormatTest, FloatToStrGeneral) {
  // FloatToStr keeps 15 significant digits. That is why 0.1 + 0.2 prints as "0.3" and 1/3 stops
  // after 15 threes. 1e15 needs 16 digits, so it switches to exponent form. 0.0001 stays fixed but
  // 0.00001 does not.
  struct Case {
    double Value;
    const char* Expected;
  };
  const Case cases[] = {
      {0, "0"},
      {-1.5, "-1.5"},
      {1234.5, "1234.5"},
      {1.0 / 3, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456789.0, "1.23456789012346E18"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.25e-10, "-1.25E-10"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStr(c.Value, kUS), QString::fromUtf8(c.Expected)) << c.Value;
}

// Precision counts significant digits and is capped at 15. Digits gives the decimals for the
// fixed, number and currency formats, but the minimum exponent digits for the exponent and general
// formats.
TEST(FormatTest, FloatToStrF) {
  struct Case {
    const char* Name;
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char* Expected;
  };
  // "fixed pads after the precision": 345.6789 to 5 significant digits is 345.68, then padded to 3
  // decimals as "345.680". -0.001 rounds to 0.00, and the sign is dropped.
  const Case cases[] = {
      {"currency", 1234.5678, ffCurrency, 15, 2, "$1,234.57"},
      {"fixed pads after the precision", 345.6789, ffFixed, 5, 3, "345.680"},
      {"fixed decimal half away from zero", 2.675, ffFixed, 15, 2, "2.68"},
      {"fixed negative half", -0.125, ffFixed, 15, 2, "-0.13"},
      {"fixed rounding to zero drops the sign", -0.001, ffFixed, 15, 2, "0.00"},
      {"fixed carry", 9.999, ffFixed, 15, 2, "10.00"},
      {"fixed no decimals", 2.5, ffFixed, 15, 0, "3"},
      {"number", 1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {"number small", 999.996, ffNumber, 15, 2, "1,000.00"},
      {"exponent", 123.456, ffExponent, 6, 0, "1.23456E+2"},
      {"exponent negative", 0.00123, ffExponent, 3, 0, "1.23E-3"},
      {"exponent digits", 1234.5, ffExponent, 4, 2, "1.235E+03"},
      {"exponent of zero", 0, ffExponent, 3, 3, "0.00E+000"},
      {"general precision", 12345.6, ffGeneral, 3, 0, "1.23E4"},
      {"general exponent digits", 0.00001, ffGeneral, 15, 2, "1E-05"},
      {"precision capped at 15", 0.1, ffGeneral, 18, 0, "0.1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, kUS),
              QString::fromUtf8(c.Expected))
        << c.Name;
}

TEST(FormatTest, CurrencyLayouts) {
  // Index i holds the expected text for NegCurrFormat i. It varies where the minus or parentheses
  // go and where the "$" and its space go.
  constexpr const char* kNegative[16] = {
      "($1,234.57)", "-$1,234.57",  "$-1,234.57",   "$1,234.57-",  "(1,234.57$)", "-1,234.57$",
      "1,234.57-$",  "1,234.57$-",  "-1,234.57 $",  "-$ 1,234.57", "1,234.57 $-", "$ 1,234.57-",
      "$ -1,234.57", "1,234.57- $", "($ 1,234.57)", "(1,234.57 $)"};
  constexpr const char* kPositive[4] = {"$1,234.57", "1,234.57$", "$ 1,234.57", "1,234.57 $"};
  // A copy, so kUS stays unchanged for the other tests. NegCurrFormat stays at 15 after the first
  // loop, but the second loop formats only a positive value.
  TFormatSettings s = kUS;
  // The loop variable is a uint8_t to match the field. It is streamed as int(i) because a uint8_t
  // would print as a character.
  for (std::uint8_t i = 0; i < 16; ++i) {
    s.NegCurrFormat = i;
    EXPECT_EQ(FloatToStrF(-1234.5678, ffCurrency, 15, 2, s), QString::fromUtf8(kNegative[i]))
        << "NegCurrFormat " << int(i);
  }
  for (std::uint8_t i = 0; i < 4; ++i) {
    s.CurrencyFormat = i;
    EXPECT_EQ(FloatToStrF(1234.5678, ffCurrency, 15, 2, s), QString::fromUtf8(kPositive[i]))
        << "CurrencyFormat " << int(i);
  }
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

TEST(FormatTest, FormatFloatDocumentedTable) {
  // Results are in the same order as kValues: 1234, -1234, 0.5 and 0.
  struct Row {
    const char* Fmt;
    const char* Results[4]; // for 1234, -1234, 0.5 and 0
  };
  // "#.##" prints 0 as an empty string and 0.5 as ".5", because "#" requires no digit. "0" turns
  // 0.5 into "1" by rounding half away from zero. A third section replaces only the text for zero.
  const Row rows[] = {
      {"", {"1234", "-1234", "0.5", "0"}},
      {"0", {"1234", "-1234", "1", "0"}},
      {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
      {"#.##", {"1234", "-1234", ".5", ""}},
      {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
      {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
      {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
      {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
      {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
  };
  // Same order as the Results columns of each row.
  constexpr double kValues[4] = {1234, -1234, 0.5, 0};
  for (const Row& r : rows)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(FormatFloat(QString::fromUtf8(r.Fmt), kValues[i], kUS),
                QString::fromUtf8(r.Results[i]))
          << "'" << r.Fmt << "' " << kValues[i];
}

TEST(FormatTest, FormatFloatRules) {
  struct Case {
    const char* Name;
    const char* Fmt;
    double Value;
    const char* Expected;
  };
  // The section is chosen after rounding. -0.001 under "0.00" rounds to zero, so it takes the zero
  // section if there is one, and otherwise prints unsigned through the positive section. Text in
  // quotes is copied literally, even "#" and ";". 1e20 is too large for the picture and falls back
  // to "1E20".
  const Case cases[] = {
      {"thousands and rounding", "#,##0.00", 1234.567, "1,234.57"},
      {"positive section", "0.00;(0.00);zero", 3, "3.00"},
      {"negative section", "0.00;(0.00);zero", -5.5, "(5.50)"},
      {"zero section", "0.00;(0.00);zero", 0, "zero"},
      {"rounds to zero: zero section", "0.00;(0.00);zero", -0.001, "zero"},
      {"rounds to zero: no sign", "0.00", -0.001, "0.00"},
      {"rounds to zero: positive section", "0.00;(0.00)", -0.001, "0.00"},
      {"half away from zero", "0", 2.5, "3"},
      {"negative half away from zero", "0", -2.5, "-3"},
      {"decimal half of a binary double", "0.00", 1.005, "1.01"},
      {"extra integer digits", "00", 12345, "12345"},
      {"leading zeros", "0000", 12, "0012"},
      {"literal characters between digits", "000-0000", 5551234, "555-1234"},
      {"double-quoted text", "\"Total: \"0.0", 5, "Total: 5.0"},
      {"single-quoted text with a placeholder", "0.0 '#pcs;'", 5, "5.0 #pcs;"},
      {"only the first point counts", "0.0.0", 1.25, "1.25"},
      {"thousands anywhere", "0,", 1234567, "1,234,567"},
      {"optional decimals", "0.0##", 1.5, "1.5"},
      {"optional decimals used", "0.0##", 1.23456, "1.235"},
      {"too large for a picture", "0", 1e20, "1E20"},
      {"exponent with two digits", "0.00E+00", 123456789, "1.23E+08"},
      {"exponent carry", "0.00E+00", 9.9999, "1.00E+01"},
      {"no digit for zero", "#,###", 0, ""},
      {"grouping with optional digits", "#,###", 1234567, "1,234,567"},
      {"exponent negative only sign", "0.0E-00", 0.000123, "1.2E-04"},
      {"empty positive section", ";0", -1, "-1"},
  };
  // Each row uses kUS. The two checks after the loop cover other settings and NaN.
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Fmt), c.Value, kUS), QString::fromUtf8(c.Expected))
        << c.Name;
  // The picture still writes "," and ".", but the output uses the separators from the settings.
  EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.567, EuropeanSettings()),
            QStringLiteral("1.234,57"));
  // NaN ignores the picture and prints as "NAN".
  EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN(), kUS),
            QStringLiteral("NAN"));
}

// ---------------------------------------------------------------------------------------------
// Currency

TEST(FormatTest, CurrencyTextIsExact) {
  // Raw values are in ten-thousandths: FromRaw(12345678) is 1234.5678. The two int64 limits check
  // that the full range prints with all four decimals.
  const Currency max = Currency::FromRaw(std::numeric_limits<std::int64_t>::max());
  const Currency min = Currency::FromRaw(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(CurrToStr(max, kUS), QStringLiteral("922337203685477.5807"));
  EXPECT_EQ(CurrToStr(min, kUS), QStringLiteral("-922337203685477.5808"));
  EXPECT_EQ(CurrToStr(Currency::FromRaw(12345000), kUS), QStringLiteral("1234.5"));
  EXPECT_EQ(CurrToStrF(max, ffFixed, 4, kUS), QStringLiteral("922337203685477.5807"));
  EXPECT_EQ(CurrToStrF(max, ffNumber, 2, kUS), QStringLiteral("922,337,203,685,477.58"));
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), ffCurrency, 2, kUS),
            QStringLiteral("$1,234.57"));
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-12345678), ffCurrency, 2, kUS),
            QStringLiteral("($1,234.57)"));
  // Raw -5 is -0.0005. It rounds to 0.00 with two decimals, and the sign is dropped.
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-5), ffFixed, 2, kUS), QStringLiteral("0.00"));
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), ffFixed, 6, kUS),
            QStringLiteral("1234.567800"));

  EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), max, kUS),
            QStringLiteral("922,337,203,685,477.58"));
  // Raw 5 is 0.0005. Rounding half away from zero gives "0.001".
  EXPECT_EQ(FormatCurr(QStringLiteral("0.000"), Currency::FromRaw(5), kUS),
            QStringLiteral("0.001"));
  // Raw -49 is -0.0049. It rounds to zero, so the "nil" section is used.
  EXPECT_EQ(FormatCurr(QStringLiteral("0.00;(0.00);nil"), Currency::FromRaw(-49), kUS),
            QStringLiteral("nil"));
  // An empty picture prints as the general format, so raw -15000 gives "-1.5".
  EXPECT_EQ(FormatCurr(QString(), Currency::FromRaw(-15000), kUS), QStringLiteral("-1.5"));
}

// ---------------------------------------------------------------------------------------------
// Parsing

TEST(FormatTest, StrToInt) {
  // Leading spaces and a sign are accepted. "$" and "0x" start hex. Hex that fits 32 bits is read
  // as the bit pattern, so "$FFFFFFFF" gives -1.
  struct Case {
    const char* Text;
    int Expected;
  };
  constexpr Case cases[] = {
      {"123", 123},
      {"  -45", -45},
      {"+7", 7},
      {"$FF", 255},
      {"0x1a", 26},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrToInt(QString::fromUtf8(c.Text)), c.Expected) << c.Text;

  // Rejected inputs include trailing space, a fraction, an exponent, a doubled sign, a bare
  // prefix, and values one past each int limit or longer than 32 bits of hex.
  constexpr const char* kInvalid[] = {"",    " ",          "abc",         "12 ",
                                      "1.5", "2147483648", "-2147483649", "$100000000",
                                      "$",   "0x",         "--1",         "1e3"};
  for (const char* text : kInvalid) {
    const QString s = QString::fromUtf8(text);
    EXPECT_EQ(ConvertMessage([&] { StrToInt(s); }),
              QStringLiteral("'%1' is not a valid integer value").arg(s));
    // The 99 shows that a failed TryStrToInt leaves its output untouched.
    int v = 99;
    EXPECT_FALSE(TryStrToInt(s, v)) << text;
    EXPECT_EQ(v, 99);
    EXPECT_EQ(StrToIntDef(s, 7), 7);
  }
}

// Same rules at 64 bits. "$FFFFFFFF" now fits without wrapping, so it is 4294967295, not -1.
TEST(FormatTest, StrToInt64) {
  EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
  EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFF")), 4294967295);
  EXPECT_EQ(ConvertMessage([] { StrToInt64(QStringLiteral("9223372036854775808")); }),
            QStringLiteral("'9223372036854775808' is not a valid integer value"));
  EXPECT_EQ(StrToInt64Def(QStringLiteral("x"), -3), -3);
}

TEST(FormatTest, StrToFloat) {
  struct Case {
    const char* Text;
    double Expected;
  };
  // Spaces around the number are allowed. Leading and trailing points are allowed. "1e-400"
  // underflows to 0.
  constexpr Case cases[] = {
      {"1.5", 1.5},
      {" 1.5 ", 1.5},
      {"-1.5e3", -1500},
      {"1E-2", 0.01},
      {".5", 0.5},
      {"5.", 5},
      {"+2", 2},
      {"0.1", 0.1},
      {"1e-400", 0},
      {"00012.50", 12.5},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrToFloat(QString::fromUtf8(c.Text), kUS), c.Expected) << c.Text;

  // Overflow ("1e400") is rejected, unlike underflow. A space between the sign and the digits is
  // rejected, and so is a "," under kUS.
  constexpr const char* kInvalid[] = {"",    "abc",   ".",   "1e",  "1e+", "1.2.3",
                                      "1,5", "1e400", "- 1", "1 2", "$1"};
  for (const char* text : kInvalid) {
    const QString s = QString::fromUtf8(text);
    EXPECT_EQ(ConvertMessage([&] { StrToFloat(s, kUS); }),
              QStringLiteral("'%1' is not a valid floating point value").arg(s));
    double v = 9;
    EXPECT_FALSE(TryStrToFloat(s, v, kUS)) << text;
    EXPECT_EQ(StrToFloatDef(s, -1, kUS), -1);
  }
  // Under these settings "," is the decimal point and "1.5" is rejected.
  const TFormatSettings eu = EuropeanSettings();
  EXPECT_EQ(StrToFloat(QStringLiteral("1,5"), eu), 1.5);
  double v = 0;
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), v, eu));
}

TEST(FormatTest, StrToCurrReadsTheExactDecimal) {
  struct Case {
    const char* Text;
    std::int64_t Raw;
  };
  // Rows check rounding of the fifth decimal. 1.00015 × 10000 = 10001.5 becomes 10002, and 10002.5
  // also becomes 10002. 0.5 becomes 0 and -1.5 becomes -2, so ties go to the even raw value. A
  // value far below one ten-thousandth reads as 0.
  constexpr Case cases[] = {
      {"1.00015", 10002},
      {"1.00025", 10002},
      {"0.00005", 0},
      {"-0.00015", -2},
      {"1234.5678", 12345678},
      {"1.5e2", 1500000},
      {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
      {"0.0000000000000000000000001", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrToCurr(QString::fromUtf8(c.Text), kUS).Raw(), c.Raw) << c.Text;
  // One ten-thousandth past the largest raw value fails with the floating-point message.
  EXPECT_EQ(ConvertMessage([] { StrToCurr(QStringLiteral("922337203685477.5808"), kUS); }),
            QStringLiteral("'922337203685477.5808' is not a valid floating point value"));
  // An exponent this large must raise EConvertError like any other invalid text.
  EXPECT_THROW(StrToCurr(QStringLiteral("1e99999999999"), kUS), EConvertError);
  EXPECT_THROW(StrToCurr(QStringLiteral("x"), kUS), EConvertError);
}

} // namespace
} // namespace platform
