// Colours and character sets in form files: named values are read and written as their
// identifiers (clBtnFace, DEFAULT_CHARSET), other values as numbers.
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "tests/platform/graphics/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace platform;

// A component with a colour of its own and the three drawing tools.
class TSwatch : public TComponent {
  RYX_CLASS(TSwatch, TComponent)
public:
  // The constructor gives the font SYMBOL_CHARSET, yet a font read back with DEFAULT_CHARSET
  // writes no Charset line: what is compared is Font.Charset's published default, not the value
  // set here.
  TSwatch() { FFont->SetCharset(SYMBOL_CHARSET); }

  // Starts at the value published as Color's default, so an unchanged swatch writes no Color line.
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
  std::unique_ptr<TPen> FPen = std::make_unique<TPen>();
  std::unique_ptr<TBrush> FBrush = std::make_unique<TBrush>();

  // Idents lets Color be read and written as names such as clBtnFace; the three tools are
  // published as objects, so their own properties appear as Font.Color, Pen.Color and Brush.Color.
  static void Publish(TPublisher<TSwatch>& p) {
    p.Property("Color", &TSwatch::FColor).Default(clWindow).Idents(ColorIdents());
    p.Property("Font", &TSwatch::FFont);
    p.Property("Pen", &TSwatch::FPen);
    p.Property("Brush", &TSwatch::FBrush);
  }
};

class FormTextTest : public testing::Test {
protected:
  // Registering the class lets the reader create the TSwatch named on an object line.
  void SetUp() override { RegisterClass(TSwatch::StaticClass()); }

  // dynamic_cast gives null when the text builds another class, which the tests catch with
  // ASSERT_TRUE.
  static TComponentPtr<TSwatch> Read(const QString& text) {
    return TComponentPtr<TSwatch>(dynamic_cast<TSwatch*>(ReadComponentFromText(text)));
  }
};

// Names are matched without regard to case (clred reads as clRed) and written in their own
// spelling; 1193046 is 0x123456, which has no name and so stays a number.
TEST_F(FormTextTest, NamedColoursAndCharsetsRoundTrip) {
  TComponentPtr<TSwatch> swatch = Read(QStringLiteral("object S: TSwatch\n"
                                                      "  Color = clBtnFace\n"
                                                      "  Font.Charset = DEFAULT_CHARSET\n"
                                                      "  Font.Color = clred\n"
                                                      "  Pen.Color = clNone\n"
                                                      "  Brush.Color = 1193046\n"
                                                      "end\n"));
  ASSERT_TRUE(swatch);
  EXPECT_EQ(swatch->FColor, clBtnFace);
  EXPECT_EQ(swatch->FFont->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(swatch->FFont->Color(), clRed);
  EXPECT_EQ(swatch->FPen->Color(), clNone);
  EXPECT_EQ(swatch->FBrush->Color(), 0x123456);

  // DEFAULT_CHARSET is Font.Charset's default and is left out; another set is written by name.
  EXPECT_EQ(WriteComponentToText(swatch.get()), QStringLiteral("object S: TSwatch\n"
                                                               "  Color = clBtnFace\n"
                                                               "  Font.Color = clRed\n"
                                                               "  Pen.Color = clNone\n"
                                                               "  Brush.Color = 1193046\n"
                                                               "end\n"));
  // clDefault has a name and is written by it; SYMBOL_CHARSET now differs from the default and
  // gets a line.
  swatch->FFont->SetCharset(SYMBOL_CHARSET);
  swatch->FColor = clDefault;
  EXPECT_EQ(WriteComponentToText(swatch.get()), QStringLiteral("object S: TSwatch\n"
                                                               "  Color = clDefault\n"
                                                               "  Font.Charset = SYMBOL_CHARSET\n"
                                                               "  Font.Color = clRed\n"
                                                               "  Pen.Color = clNone\n"
                                                               "  Brush.Color = 1193046\n"
                                                               "end\n"));
}

// Each value goes to its name and back through the table given for the case, since colours and
// charsets have separate ones; 204 is given as a number and must still come out as
// RUSSIAN_CHARSET.
TEST_F(FormTextTest, ColourAndCharsetNames) {
  struct TCase {
    const TIntegerIdents& (*Idents)();
    std::int64_t Value;
    const char* Name;
  };
  const TCase Cases[] = {
      {ColorIdents, clBlack, "clBlack"},
      {ColorIdents, clWhite, "clWhite"},
      {ColorIdents, clSilver, "clSilver"}, // clLtGray reads as the same colour
      {ColorIdents, clScrollBar, "clScrollBar"},
      {ColorIdents, clBtnFace, "clBtnFace"},
      {ColorIdents, clInfoBk, "clInfoBk"},
      {ColorIdents, clMenuBar, "clMenuBar"},
      {ColorIdents, clNone, "clNone"},
      {ColorIdents, clDefault, "clDefault"},
      {CharsetIdents, ANSI_CHARSET, "ANSI_CHARSET"},
      {CharsetIdents, DEFAULT_CHARSET, "DEFAULT_CHARSET"},
      {CharsetIdents, 204, "RUSSIAN_CHARSET"},
      {CharsetIdents, OEM_CHARSET, "OEM_CHARSET"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    QString ident;
    ASSERT_TRUE(c.Idents().IntToIdent(c.Value, ident));
    EXPECT_EQ(ident, QString::fromLatin1(c.Name));
    std::int64_t value = -1;
    ASSERT_TRUE(c.Idents().IdentToInt(ident, value));
    EXPECT_EQ(value, c.Value);
  }
  // clLtGray is accepted when reading but gives the same value as clSilver, which is the name
  // written.
  std::int64_t value = 0;
  EXPECT_TRUE(ColorIdents().IdentToInt(QStringLiteral("clLtGray"), value));
  EXPECT_EQ(value, clSilver);
  // Both tables can be found by the name of their property type, and are the same instances the
  // functions return.
  EXPECT_EQ(FindIntegerIdents(QStringLiteral("TColor")), &ColorIdents());
  EXPECT_EQ(FindIntegerIdents(QStringLiteral("TFontCharset")), &CharsetIdents());
}

TEST_F(FormTextTest, UnknownColourNameNamesTheLine) {
  try {
    Read(QStringLiteral("object S: TSwatch\n  Color = clRed\n  Font.Color = clPink\nend\n"));
    FAIL() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Line 3: Invalid property value"));
  }
}

} // namespace
