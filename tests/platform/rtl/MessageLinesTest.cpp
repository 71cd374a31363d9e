// Tests of the message lines: every control character of the text (C0, DEL, C1) is shown by its
// code, anything else, line separators and characters beyond 16 bits included, stays as it is.
#include "platform/rtl/MessageLines.h"

#include <gtest/gtest.h>

#include <string_view>

namespace platform {
namespace {

using namespace std::string_view_literals;

TEST(MessageLinesTest, ControlCharactersAreShownByTheirCodes) {
  struct Case {
    std::u16string_view Text;
    std::u16string_view Escaped;
  };
  constexpr Case cases[] = {
      {u"plain text", u"plain text"},
      {u"", u""},
      {u"\x1b[2J\x1b]0;title\x07", u"U+001B[2JU+001B]0;titleU+0007"},
      {u"a\rb\nc\td", u"aU+000DbU+000AcU+0009d"},
      {u"nul\0end"sv, u"nulU+0000end"},
      {u"\x1f\x7f\x80\x9b\x9f", u"U+001FU+007FU+0080U+009BU+009F"},
      {u"\u00a0\u2028\u202e\U0001F600", u"\u00a0\u2028\u202e\U0001F600"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.Text.data(), qsizetype(c.Text.size()));
    EXPECT_EQ(EscapeControlCharacters(text).toStdString(),
              QString::fromUtf16(c.Escaped.data(), qsizetype(c.Escaped.size())).toStdString());
  }
}

TEST(MessageLinesTest, ACharacterCodeHasAtLeastFourDigits) {
  EXPECT_EQ(CharacterCode(0x1b), QStringLiteral("U+001B"));
  EXPECT_EQ(CharacterCode(0x9f), QStringLiteral("U+009F"));
  EXPECT_EQ(CharacterCode(0x1F600), QStringLiteral("U+1F600"));
}

} // namespace
} // namespace platform
