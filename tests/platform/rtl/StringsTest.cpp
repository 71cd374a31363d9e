// Tests of the text helpers: identifier rules, ASCII versus Unicode case handling, replacing,
// trimming by the blank rule, quoting and hex digits.
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(StringsTest, IsValidIdent) {
  struct Case {
    const char16_t* Text;
    bool AllowDots;
    bool Expected;
  };
  constexpr Case cases[] = {
      {u"Name", false, true},        {u"_x1", false, true},       {u"a_B_9", false, true},
      {u"", false, false},           {u"1abc", false, false},     {u"a b", false, false},
      {u"a-b", false, false},        {u"\u00e4bc", false, false}, {u"Form1.Label1", false, false},
      {u"Form1.Label1", true, true}, {u"a.b.c", true, true},      {u"a..b", true, false},
      {u".a", true, false},          {u"a.", true, false},        {u"a.1b", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidIdent(QString::fromUtf16(c.Text), c.AllowDots), c.Expected)
        << QString::fromUtf16(c.Text).toStdString() << " dots=" << c.AllowDots;
}

TEST(StringsTest, PlainCaseMappingTouchesOnlyAscii) {
  EXPECT_EQ(UpperCase(QStringLiteral("abz\u00e4\u00df1")), QStringLiteral("ABZ\u00e4\u00df1"));
  EXPECT_EQ(LowerCase(QStringLiteral("ABZ\u00c4")), QStringLiteral("abz\u00c4"));
  EXPECT_EQ(AnsiUpperCase(QStringLiteral("ab\u00e4")), QStringLiteral("AB\u00c4"));
  EXPECT_EQ(AnsiLowerCase(QStringLiteral("AB\u00c4")), QStringLiteral("ab\u00e4"));
}

TEST(StringsTest, CompareText) {
  EXPECT_EQ(CompareText(QStringLiteral("Hello"), QStringLiteral("hELLO")), 0);
  EXPECT_LT(CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
  EXPECT_GT(CompareText(QStringLiteral("ab"), QStringLiteral("A")), 0);
  EXPECT_LT(CompareText(QString(), QStringLiteral("a")), 0);
  // Letters fold to upper case before comparing, so '_' (0x5F) sorts after every letter.
  EXPECT_GT(CompareText(QStringLiteral("_"), QStringLiteral("z")), 0);
  // Non-ASCII letters are not folded by the plain form, but are by the Ansi form.
  EXPECT_NE(CompareText(QStringLiteral("\u00e4"), QStringLiteral("\u00c4")), 0);
  EXPECT_EQ(AnsiCompareText(QStringLiteral("\u00e4b"), QStringLiteral("\u00c4B")), 0);
  EXPECT_TRUE(SameText(QStringLiteral("Label1"), QStringLiteral("LABEL1")));
  EXPECT_FALSE(SameText(QStringLiteral("Label1"), QStringLiteral("Label")));
  EXPECT_TRUE(AnsiSameText(QStringLiteral("\u00e4"), QStringLiteral("\u00c4")));
}

TEST(StringsTest, AnsiComparisonsCollateByTheLocale) {
  struct TCase {
    const char* S1;
    const char* S2;
    int Text; // sign of AnsiCompareText
    int Str;  // sign of AnsiCompareStr
  };
  const TCase cases[] = {
      {"\u00e9t\u00e9", "zoo", -1, -1},          // accented letters sort beside their base letter
      {"\u00c9t\u00e9", "ete", 1, 1},            // accents weigh more than case
      {"apple", "Banana", -1, -1},               // not by code unit ('B' < 'a')
      {"fig", "Fig", 0, -1},                     // lower case first when case counts
      {"\u00e9T\u00c9", "\u00c9t\u00e9", 0, -1}, // accented capitals fold too
      {"\u00e4b", "\u00c4B", 0, -1},
      {"", "a", -1, -1},
      {"same", "same", 0, 0},
  };
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const TCase& c : cases) {
    const QString s1 = QString::fromUtf8(c.S1), s2 = QString::fromUtf8(c.S2);
    SCOPED_TRACE(c.S1);
    EXPECT_EQ(sign(AnsiCompareText(s1, s2)), c.Text);
    EXPECT_EQ(sign(AnsiCompareText(s2, s1)), -c.Text);
    EXPECT_EQ(sign(AnsiCompareStr(s1, s2)), c.Str);
    EXPECT_EQ(sign(AnsiCompareStr(s2, s1)), -c.Str);
  }
  // The plain form stays a comparison of ASCII-folded code units.
  EXPECT_GT(CompareText(QString::fromUtf8("\u00e9t\u00e9"), QStringLiteral("zoo")), 0);
}

TEST(StringsTest, StringReplace) {
  struct Case {
    const char* Name;
    const char* S;
    const char* Old;
    const char* New;
    TReplaceFlags Flags;
    const char* Expected;
  };
  const Case cases[] = {
      {"first only", "a-b-c", "-", "+", {}, "a+b-c"},
      {"all", "a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"case matters", "aXbx", "x", "_", rfReplaceAll, "aXb_"},
      {"ignore case", "aXbx", "x", "_", rfReplaceAll | rfIgnoreCase, "a_b_"},
      {"no rescan of inserted text", "aa", "a", "aa", rfReplaceAll, "aaaa"},
      {"longer pattern", "abcabc", "bc", "", rfReplaceAll, "aa"},
      {"empty pattern", "abc", "", "x", rfReplaceAll, "abc"},
      {"not found", "abc", "z", "x", rfReplaceAll, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringReplace(QString::fromUtf8(c.S), QString::fromUtf8(c.Old),
                            QString::fromUtf8(c.New), c.Flags),
              QString::fromUtf8(c.Expected))
        << c.Name;
  EXPECT_EQ(StringReplace(QStringLiteral("a-b"), QStringLiteral("-"), QStringLiteral("+"),
                          TReplaceFlags{rfReplaceAll, rfIgnoreCase}),
            QStringLiteral("a+b"));
}

TEST(StringsTest, TrimRemovesEveryCodeUpToSpace) {
  const QString s = QStringLiteral("\t\x01 a b \r\n\x1f");
  EXPECT_EQ(Trim(s), QStringLiteral("a b"));
  EXPECT_EQ(TrimLeft(s), QStringLiteral("a b \r\n\x1f"));
  EXPECT_EQ(TrimRight(s), QStringLiteral("\t\x01 a b"));
  EXPECT_EQ(Trim(QStringLiteral(" \t ")), QString());
  // A no-break space (0xA0) is not a blank by this rule.
  EXPECT_EQ(Trim(QStringLiteral("\u00a0x ")), QStringLiteral("\u00a0x"));
}

TEST(StringsTest, QuotedStrDoublesQuotes) {
  EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
}

TEST(StringsTest, IntToHex) {
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
  EXPECT_EQ(IntToHex(0x1234, 2), QStringLiteral("1234"));
  EXPECT_EQ(IntToHex(0, 0), QStringLiteral("0"));
  EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

} // namespace
} // namespace platform
