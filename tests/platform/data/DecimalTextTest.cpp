// Exact decimal text: canonical form, rounding, doubles.
#include "platform/data/DecimalText.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// Each case gives the input text, whether NormalizeDecimal accepts it, and the canonical text
// expected on acceptance; Canonical is not checked for refused input.
struct TNormalizeCase {
  const char* Name;
  const char16_t* Text;
  bool Ok;
  const char16_t* Canonical;
};

// The exponent shifts the point, so "1.25e3" gives 1250 and "12E-4" gives 0.0012. Zero has no sign
// in canonical form, so "-0.000" gives "0". The 39-digit case must keep every digit.
constexpr TNormalizeCase NormalizeCases[] = {
    {"plain", u"123.450", true, u"123.45"},
    {"leading zeros and blanks", u"  +007.0 ", true, u"7"},
    {"negative fraction", u"-0.0500", true, u"-0.05"},
    {"negative zero", u"-0.000", true, u"0"},
    {"exponent up", u"1.25e3", true, u"1250"},
    {"exponent down", u"12E-4", true, u"0.0012"},
    {"point first", u".5", true, u"0.5"},
    {"beyond 64 bits", u"123456789012345678901234567890.123456789", true,
     u"123456789012345678901234567890.123456789"},
    {"empty", u"", false, u""},
    {"sign only", u"-", false, u""},
    {"two points", u"1.2.3", false, u""},
    {"letters", u"12abc", false, u""},
    {"exponent without digits", u"1e", false, u""},
    {"huge exponent", u"1e1001", false, u""},
};

TEST(DecimalTextTest, NormalizesEverySpellingOrRefuses) {
  for (const auto& c : NormalizeCases) {
    QString canonical;
    EXPECT_EQ(NormalizeDecimal(QString::fromUtf16(c.Text), canonical), c.Ok) << c.Name;
    if (c.Ok) {
      EXPECT_EQ(canonical, QString::fromUtf16(c.Canonical)) << c.Name;
    }
  }
  // The third argument names the decimal separator the input uses, yet the canonical form still
  // writes a point: "1,5" gives "1.5".
  QString canonical;
  EXPECT_TRUE(NormalizeDecimal(QStringLiteral("1,5"), canonical, u','));
  EXPECT_EQ(canonical, QStringLiteral("1.5"));
}

struct TRoundCase {
  const char16_t* Value;
  int Scale;
  const char16_t* Rounded;
};

// Halves round away from zero for both signs, as 1.005 gives 1.01 and -1.005 gives -1.01. A carry
// can add a digit: 99.95 to one place is 100. A negative result that rounds to zero is written
// "0", and a scale longer than the fraction leaves 123.4 unchanged.
constexpr TRoundCase RoundCases[] = {
    {u"1.005", 2, u"1.01"}, {u"-1.005", 2, u"-1.01"}, {u"9.999", 2, u"10"},  {u"-0.004", 2, u"0"},
    {u"2.5", 0, u"3"},      {u"123.4", 3, u"123.4"},  {u"99.95", 1, u"100"}, {u"0.125", 2, u"0.13"},
};

TEST(DecimalTextTest, RoundsHalvesAwayFromZero) {
  for (const auto& c : RoundCases)
    EXPECT_EQ(RoundDecimal(QString::fromUtf16(c.Value), c.Scale), QString::fromUtf16(c.Rounded))
        << QString::fromUtf16(c.Value).toStdString() << " to " << c.Scale;
}

TEST(DecimalTextTest, DoublesGiveTheDecimalTheyPrintAs) {
  QString canonical;
  // 0.1 + 0.2 is not exactly 0.3 as a double, yet the expected text is "0.3", the decimal the
  // double prints as.
  ASSERT_TRUE(DoubleToDecimal(0.1 + 0.2, canonical));
  EXPECT_EQ(canonical, QStringLiteral("0.3"));
  ASSERT_TRUE(DoubleToDecimal(123456789.123456, canonical));
  EXPECT_EQ(canonical, QStringLiteral("123456789.123456"));
  ASSERT_TRUE(DoubleToDecimal(-1e-7, canonical));
  EXPECT_EQ(canonical, QStringLiteral("-0.0000001"));
  EXPECT_FALSE(DoubleToDecimal(std::numeric_limits<double>::infinity(), canonical));
}

TEST(DecimalTextTest, WholeNumbersFitOrFail) {
  std::int64_t v = 0;
  // The most negative int64 must parse, and a fraction is rounded rather than cut (2.5 gives 3),
  // while 2^63 is one past the maximum and must fail.
  ASSERT_TRUE(DecimalToInt64(QStringLiteral("-9223372036854775808"), v));
  EXPECT_EQ(v, std::numeric_limits<std::int64_t>::min());
  ASSERT_TRUE(DecimalToInt64(QStringLiteral("2.5"), v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(DecimalToInt64(QStringLiteral("9223372036854775808"), v));
}

} // namespace
