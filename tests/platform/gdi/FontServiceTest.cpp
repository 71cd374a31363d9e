// The font service: face names, Arial's known advance widths through its metric-compatible
// substitute, additive whole-pixel advances, linear scaling with resolution, metrics and the
// fixed-metrics service; text in other scripts through the text layout (fallback fonts, shaping,
// bidirectional order) without missing glyphs.
#include "platform/gdi/FixedFontService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace platform;

namespace {

LOGFONTW Font(const char* Face, int Height, int Weight = FW_NORMAL) {
  LOGFONTW f;
  f.lfHeight = Height;
  f.lfWeight = Weight;
  f.SetFaceName(QString::fromLatin1(Face));
  return f;
}

TEST(FontService, WindowsFacesMapToInstalledFamilies) {
  const std::pair<const char*, const char*> cases[] = {
      {"Arial", "Liberation Sans"},
      {"arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Tahoma", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},
      {"No Such Face 123", "Liberation Sans"},
      {"", "Liberation Sans"},
  };
  for (auto [face, family] : cases)
    EXPECT_EQ(ResolveFaceName(QString::fromLatin1(face)).toStdString(), family) << face;
}

TEST(FontService, ArialAdvancesAtTheEmInDesignUnits) {
  // At an em of 2048 pixels one pixel is one design unit: Arial's widths exactly.
  auto font = FontService().Realize(Font("Arial", -2048), 96);
  const std::pair<char16_t, int> widths[] = {{u' ', 569},  {u'i', 455},  {u'H', 1479},
                                             {u'W', 1933}, {u'a', 1139}, {u'm', 1706}};
  for (auto [c, w] : widths)
    EXPECT_EQ(font->Advance(c), w) << char(c);
  const TEXTMETRICW& tm = font->Metrics();
  EXPECT_EQ(tm.tmAscent, 1854);
  EXPECT_EQ(tm.tmDescent, 434);
  EXPECT_EQ(tm.tmHeight, 2288);
  EXPECT_EQ(tm.tmInternalLeading, 240);
}

TEST(FontService, PositiveHeightIsTheCellHeight) {
  for (int h : {13, 16, 19, 50, 125}) {
    auto cell = FontService().Realize(Font("Arial", h), 96);
    EXPECT_EQ(cell->Metrics().tmHeight, h);
    EXPECT_NEAR(cell->EmPixels(), h * 2048.0 / 2288.0, 1e-9);
  }
}

// Any int32 may be asked for as a height: beyond the tallest em the font is realized at that
// em, and its metrics stay whole, positive numbers.
TEST(FontService, TheTallestHeightsAreRealizedAtTheLargestEm) {
  constexpr double LargestEm = 16777215;
  for (const int h : {INT32_MAX, -INT32_MAX, INT32_MIN, -16777216}) {
    SCOPED_TRACE(h);
    auto font = FontService().Realize(Font("Arial", h), 96);
    const TEXTMETRICW& tm = font->Metrics();
    EXPECT_EQ(font->EmPixels(), LargestEm);
    EXPECT_GT(tm.tmAscent, 0);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_GE(tm.tmHeight, tm.tmAscent);
    EXPECT_GE(tm.tmInternalLeading, 0);
    EXPECT_GT(font->Advance(u'W'), font->Advance(u'i'));
  }
}

TEST(FontService, AdvancesAreAdditiveWholePixels) {
  const char16_t* texts[] = {u"Hello, World", u"iiiiWWWW", u"Ärger über Öl", u"12,345.67"};
  for (int em : {-11, -13, -16, -42, -67}) {
    auto font = FontService().Realize(Font("Times New Roman", em), 96);
    for (const char16_t* t : texts) {
      const QStringView text(t);
      int sum = 0;
      for (QChar c : text)
        sum += font->Advance(c.unicode());
      EXPECT_EQ(font->TextWidth(text), sum);
      EXPECT_EQ(font->TextWidth(text.left(3)) + font->TextWidth(text.mid(3)), sum);
    }
  }
}

TEST(FontService, WidthsScaleLinearlyWithResolution) {
  // One inch em at 96 and at 600 dpi: each advance differs from the exact scale by at most
  // half a pixel at either resolution.
  const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789");
  auto low = FontService().Realize(Font("Arial", -96), 96);
  auto high = FontService().Realize(Font("Arial", -600), 600);
  const double ratio = 600.0 / 96.0;
  const double slack = text.size() * (0.5 * ratio + 0.5);
  EXPECT_NEAR(high->TextWidth(text), low->TextWidth(text) * ratio, slack);
  EXPECT_NEAR(high->Metrics().tmHeight, low->Metrics().tmHeight * ratio, ratio);
}

TEST(FontService, StylesAndFallbacks) {
  auto regular = FontService().Realize(Font("Arial", -100), 96);
  auto bold = FontService().Realize(Font("Arial", -100, FW_BOLD), 96);
  EXPECT_GT(bold->TextWidth(u"Wide text"), regular->TextWidth(u"Wide text"));
  EXPECT_EQ(bold->Metrics().tmWeight, FW_BOLD);
  auto mono = FontService().Realize(Font("Courier New", -100), 96);
  EXPECT_EQ(mono->Advance('i'), mono->Advance('W'));
  EXPECT_EQ(mono->Metrics().tmPitchAndFamily & 1, 0) << "bit 0 clear: fixed pitch";
  // A character outside the face still advances (its missing-glyph box).
  EXPECT_GT(regular->Advance(U'\x4E2D'), 0);
  // A surrogate pair gives its advance to its first unit.
  int adv[2] = {-1, -1};
  regular->Advances(u"\U0001F600", adv);
  EXPECT_EQ(adv[1], 0);
  // The same request answers the cached font.
  EXPECT_EQ(FontService().Realize(Font("Arial", -100), 96), regular);
}

// One text of each script, and whether Arial (Liberation Sans) shows it alone.
struct TScriptCase {
  const char* Name;
  const char16_t* Text;
  bool Alone;
};

constexpr TScriptCase ScriptCases[] = {
    {"Latin with accents", u"Crème brûlée à côté", true},
    {"Greek", u"Ελληνικά γράμματα", true},
    {"Cyrillic", u"Кириллица текст", true},
    {"Arabic", u"مرحبا بالعالم", false},
    {"Hebrew", u"שלום עולם", false},
    {"Devanagari", u"नमस्ते दुनिया", false},
    {"Chinese", u"中文文本测试", false},
    {"emoji", u"Smile \U0001F600 and \u263A", false},
};

TEST(FontService, EveryScriptGetsGlyphsAndOneWidth) {
  auto font = FontService().Realize(Font("Arial", -40), 96);
  for (const TScriptCase& c : ScriptCases) {
    const QStringView text(c.Text);
    EXPECT_EQ(font->NeedsLayout(text), !c.Alone) << c.Name;
    std::vector<int> advances(std::size_t(text.size()));
    const int width = font->Advances(text, advances.data());
    EXPECT_GT(width, 0) << c.Name;
    EXPECT_EQ(std::accumulate(advances.begin(), advances.end(), 0), width) << c.Name;
    EXPECT_EQ(font->TextWidth(text), width) << c.Name;
    if (c.Alone) {
      for (QChar ch : text)
        EXPECT_NE(font->GlyphIndex(ch.unicode()), 0u) << c.Name;
      continue;
    }
    // Laid out: every glyph is a real one (glyph 0 is the missing-glyph box) from a font that
    // has it, and the runs span the measured width.
    const auto shaped = font->Shaped(text);
    EXPECT_EQ(shaped->Width(), width) << c.Name;
    ASSERT_FALSE(shaped->Runs().isEmpty()) << c.Name;
    double right = 0;
    for (const QGlyphRun& run : shaped->Runs()) {
      for (quint32 g : run.glyphIndexes())
        EXPECT_NE(g, 0u) << c.Name << " in " << run.rawFont().familyName().toStdString();
      const QList<QPointF> positions = run.positions();
      const QList<QPointF> advance = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
      for (qsizetype i = 0; i < positions.size(); ++i)
        right = std::max(right, positions[i].x() + advance[i].x());
    }
    EXPECT_NEAR(right, width, 1.0) << c.Name;
  }
}

TEST(FontService, RightToLeftTextRunsRightToLeft) {
  auto font = FontService().Realize(Font("Arial", -40), 96);
  // The first word of a Hebrew text stands to the right of the second; the first letter of a
  // word at its right end.
  const auto shaped = font->Shaped(u"שלום עולם");
  ASSERT_EQ(shaped->Spans().size(), 3u);
  const auto& first = shaped->Spans()[0];
  const auto& second = shaped->Spans()[2];
  EXPECT_TRUE(first.RightToLeft);
  EXPECT_GT(first.Left, second.Left + second.Width - 1);
  // Arabic letters join: the shaped word is narrower than its letters set apart.
  const auto joined = font->Shaped(u"بببب");
  int apart = 0;
  for (int i = 0; i < 4; ++i)
    apart += font->Shaped(u"ب")->Width();
  EXPECT_LT(joined->Width(), apart);
}

TEST(FontService, WidenedBlanksWidenTheLayout) {
  auto font = FontService().Realize(Font("Arial", -40), 96);
  const QStringView text(u"مرحبا بالعالم يا");
  const int natural = font->Shaped(text)->Width();
  std::vector<int> extra(std::size_t(text.size()), 0);
  extra[5] = 7;
  extra[13] = 11;
  EXPECT_EQ(font->Shaped(text, extra)->Width(), natural + 18);
  EXPECT_EQ(font->Shaped(text)->Width(), natural) << "kept apart in the cache";
}

TEST(FontService, FixedServiceIsInstalledAndRemoved) {
  auto old = SetFontService(CreateFixedFontService(60));
  auto font = FontService().Realize(Font("Arial", -20), 96);
  EXPECT_EQ(font->Advance('i'), 12);
  EXPECT_EQ(font->TextWidth(u"abcd"), 48);
  EXPECT_EQ(font->Metrics().tmAscent, 16);
  EXPECT_EQ(font->Metrics().tmDescent, 4);
  EXPECT_TRUE(font->RawFont().isValid());
  SetFontService(std::move(old));
  EXPECT_NE(FontService().Realize(Font("Arial", -20), 96)->Advance('i'), 12);
}

} // namespace
