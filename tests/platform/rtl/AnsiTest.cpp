// Windows-1252 conversion: the table bytes, round trips and replacement of unmappable text.
#include "platform/rtl/Ansi.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One row of the byte table: a Windows-1252 byte and the UTF-16 unit it must decode to and encode
// back from; Name labels the row in a failure trace.
struct TAnsiCase {
  const char* Name;
  unsigned char Byte;
  char16_t Unicode;
};

// Both ends of the byte range, bytes whose character lies above U+00FF, and bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, which are expected to map to the C1 code point of the same value so that
// they still have an inverse.
constexpr TAnsiCase AnsiCases[] = {
    {"ascii", 0x41, u'A'},         {"nul", 0x00, 0x0000},         {"euro", 0x80, 0x20AC},
    {"undefined81", 0x81, 0x0081}, {"lowQuote", 0x82, 0x201A},    {"undefined8D", 0x8D, 0x008D},
    {"undefined8F", 0x8F, 0x008F}, {"undefined90", 0x90, 0x0090}, {"leftDoubleQuote", 0x93, 0x201C},
    {"emDash", 0x97, 0x2014},      {"tradeMark", 0x99, 0x2122},   {"undefined9D", 0x9D, 0x009D},
    {"yDiaeresis", 0x9F, 0x0178},  {"nbsp", 0xA0, 0x00A0},        {"eAcute", 0xE9, 0x00E9},
    {"last", 0xFF, 0x00FF},
};

TEST(AnsiTest, BytesMapBothWays) {
  for (const TAnsiCase& c : AnsiCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AnsiCharToUnicode(c.Byte), c.Unicode);
    EXPECT_EQ(UnicodeToAnsiChar(c.Unicode), c.Byte);
  }
}

// Decoding must give exactly one UTF-16 unit per byte (256 in all), and encoding must give back
// every byte, so the mapping is one-to-one over the whole range.
TEST(AnsiTest, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  const QString text = AnsiToUnicode(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(UnicodeToAnsi(text), all);
}

// U+0080 has no byte because 0x80 is taken by the euro sign; a surrogate pair yields one '?'
// rather than two, and a lone surrogate of either half yields one '?'.
TEST(AnsiTest, UnmappableCharactersBecomeQuestionMarks) {
  struct TCase {
    const char* Name;
    QString Text;
    QByteArray Expected;
  };
  const TCase cases[] = {
      {"c1NotInTable", QString(QChar(0x0080)), "?"},
      {"cyrillic", QStringLiteral("a\u0416b"), "a?b"},
      {"surrogatePairIsOneChar", QString::fromUcs4(U"x\U0001F600y"), "x?y"},
      {"loneHighSurrogate", QString(QChar(0xD83D)) + QLatin1Char('z'), "?z"},
      {"loneLowSurrogate", QString(QChar(0xDE00)), "?"},
      {"mixed", QStringLiteral("\u20AC5 \u2013 \u00E9"),
       "\x80"
       "5 \x96 \xE9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(UnicodeToAnsi(c.Text), c.Expected);
  }
}

// Default-constructed views give empty results in both directions.
TEST(AnsiTest, EmptyInput) {
  EXPECT_TRUE(AnsiToUnicode(QByteArrayView()).isEmpty());
  EXPECT_TRUE(UnicodeToAnsi(QStringView()).isEmpty());
}

} // namespace
} // namespace platform
