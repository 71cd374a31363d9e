// Stored values shown through edit masks.
#include "platform/rtl/MaskText.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using namespace platform;

struct TMaskRow {
  const char* Name;
  const char* Mask;
  const char* Value;
  const char* Expected;
};

// Mask fields are separated by ';': the mask, a save-literals flag and the blank character. With
// flag 0 the value holds only the entered characters. A short value leaves blanks at the end, or
// at the front when the mask starts with '!'. Extra characters go after the last position, or
// before the first with '!'. '>' switches to upper case, '<' to lower case, and "<>" turns case
// off. A backslash makes the next character literal. '_' in the mask shows as a blank. The blank
// character, '*' here, is never shown; a space is shown instead.
constexpr TMaskRow MaskRows[] = {
    // The value holds only the entered characters.
    {"Phone", "!(999)000-0000;0;_", "5551234567", "(555)123-4567"},
    {"ShortValueLeadingBlanks", "!(999)000-0000;0;_", "1234567", "(   )123-4567"},
    {"ShortValueTrailingBlanks", "(999)000-0000;0;_", "1234567", "(123)456-7   "},
    {"EmptyValue", "00/00;0;_", "", "  /  "},
    {"ExtraCharactersKeptAtTheEnd", "0-0;0;_", "1234", "1-234"},
    {"ExtraCharactersKeptAtTheFront", "!0-0;0;_", "1234", "123-4"},
    {"UpperThenLower", ">LL<ll;0;_", "abCD", "ABcd"},
    {"CaseOffAgain", ">L<>l;0;_", "ab", "Ab"},
    {"EscapedMaskCharacters", "\\(000\\);0;_", "123", "(123)"},
    {"EscapedSeparatorAndDigit", "00\\;\\00;0;_", "123", "12;03"},
    {"UnderscoreIsABlank", "000_000;0;_", "123456", "123 456"},
    {"EveryKindOfPosition", "LlAaCc09#;0;_", "xYz1+.3 -", "xYz1+.3 -"},
    {"BlankCharacterIsNotShown", "000;0;*", "1", "1  "},
    // The value holds the literals too (second field 1 or absent).
    {"SavedLiterals", "!(999)000-0000;1;_", "(555)123-4567", "(555)123-4567"},
    {"SavedLiteralsMissing", "(999)000-0000;1;_", "5551234567", "(555)123-4567"},
    {"ShortPartsLeadingBlanks", "!99/99/00;1;_", "1/2/03", " 1/ 2/03"},
    {"ShortPartsTrailingBlanks", "99/99/00;1;_", "1/2/03", "1 /2 /03"},
    {"NoSecondField", ">LLL", "abc", "ABC"},
    {"SavedExtraCharacters", "00-00", "12-345", "12-345"},
    // No mask: the value as it is.
    {"EmptyMask", "", "abc", "abc"},
    {"EmptyFirstField", ";0;_", "abc", "abc"},
};

TEST(MaskTextTest, FormatsValuesThroughMasks) {
  // USEnglish settings are used so the '/' and ':' in the masks come out as the expected
  // separators.
  const TFormatSettings settings = TFormatSettings::USEnglish();
  for (const TMaskRow& row : MaskRows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(FormatMaskText(QString::fromUtf8(row.Mask), QString::fromUtf8(row.Value), settings),
              QString::fromUtf8(row.Expected));
  }
}

TEST(MaskTextTest, SeparatorsComeFromTheSettings) {
  TFormatSettings settings = TFormatSettings::USEnglish();
  settings.DateSeparator = QLatin1Char('.');
  settings.TimeSeparator = QLatin1Char('h');
  // The '/' and ':' in a mask are replaced by the separators from the settings. An escaped "\/"
  // stays a literal slash.
  EXPECT_EQ(FormatMaskText(QStringLiteral("!99/99/0000;0;_"), QStringLiteral("12252026"), settings),
            QStringLiteral("12.25.2026"));
  EXPECT_EQ(FormatMaskText(QStringLiteral("00:00;0;_"), QStringLiteral("1230"), settings),
            QStringLiteral("12h30"));
  // With literals saved, the settings' separator in the value ends a part.
  EXPECT_EQ(FormatMaskText(QStringLiteral("99/99/0000;1;_"), QStringLiteral("1.2.2026"), settings),
            QStringLiteral("1 .2 .2026"));
  EXPECT_EQ(FormatMaskText(QStringLiteral("\\/00"), QStringLiteral("12"), settings),
            QStringLiteral("/12"));
}

TEST(MaskTextTest, OverloadWithoutSettingsUsesTheDefault) {
  // The settings are restored at the end so the changed separator does not reach other tests.
  TFormatSettings& defaults = DefaultFormatSettings();
  const TFormatSettings saved = defaults;
  defaults.DateSeparator = QLatin1Char('-');
  EXPECT_EQ(FormatMaskText(QStringLiteral("00/00;0;_"), QStringLiteral("1231")),
            QStringLiteral("12-31"));
  defaults = saved;
}

TEST(MaskTextTest, MaskFields) {
  struct TRow {
    const char* Mask;
    qsizetype Separator;
    bool Save;
    char Blank;
  };
  // The separator is the index of the first ';' that is not escaped: "99\;9;0;x" gives 5, and no
  // ';' gives -1. Save is true unless the second field is '0', including when that field is empty
  // or missing. The blank is '_' unless a third field sets it, and it can even be ';'.
  constexpr TRow rows[] = {
      {"999", -1, true, '_'},    {"999;0;*", 3, false, '*'}, {"999;1;_", 3, true, '_'},
      {"999;0", 3, false, '_'},  {"999;", 3, true, '_'},     {"99\\;9;0;x", 5, false, 'x'},
      {"99;0;;", 2, false, ';'},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Mask);
    const QString mask = QString::fromUtf8(row.Mask);
    EXPECT_EQ(MaskGetFldSeparator(mask), row.Separator);
    EXPECT_EQ(MaskGetMaskSave(mask), row.Save);
    EXPECT_EQ(MaskGetMaskBlank(mask), QLatin1Char(row.Blank));
  }
}

} // namespace
