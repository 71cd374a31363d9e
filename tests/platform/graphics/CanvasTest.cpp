// TCanvas on a recording context: the tools are selected once and again only after they change,
// each drawing call uses the font, pen and brush the canvas holds at that moment, and text laid
// out by TextRect lands where its format says. Bitmap canvases and the measuring canvas paint
// real pixels.
#include "GraphicsTestUtil.h"

#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace platform;

namespace {

// Each test draws through a canvas into a recording context, then inspects the records. Every
// record keeps the operation name, its arguments and a snapshot of the context state.
class CanvasTest : public ::testing::Test {
protected:
  void SetUp() override { graphicstest::EnsureGuiApplication(); }

  // The records with this name.
  std::vector<TDcRecord> Named(const char* Op) const {
    std::vector<TDcRecord> out;
    for (const TDcRecord& r : Dc.Records())
      if (r.Op == QLatin1String(Op)) out.push_back(r);
    return out;
  }
  int SelectCount() const { return int(Named("SelectObject").size()); }

  graphicstest::TFixedFonts Fonts;
  TRecordingDC Dc;
};

TEST_F(CanvasTest, ToolsAreSelectedOnceUntilTheyChange) {
  TCanvas canvas(&Dc);
  // Drops the records the canvas made while it was being built, so the count starts from the first
  // drawing call.
  Dc.Clear();
  canvas.Rectangle(0, 0, 10, 10);
  canvas.Ellipse(5, 5, 20, 20);
  canvas.LineTo(30, 30);
  canvas.FillRect(Rect(0, 0, 5, 5));
  // Four drawing calls but only two selections: the pen and brush, each selected once and then
  // reused.
  EXPECT_EQ(SelectCount(), 2); // pen and brush, once each

  canvas.Pen()->SetColor(clRed);
  canvas.Rectangle(1, 1, 9, 9);
  // The old pen is put away (stock pen) before it is deleted, then the new one comes in.
  const auto selects = Named("SelectObject");
  // The pen change adds two selections to the earlier two: the stock pen goes in, then the new
  // pen.
  ASSERT_EQ(selects.size(), 4u);
  EXPECT_EQ(selects[2].Args[0], std::int64_t(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(selects[3].Args[0], std::int64_t(canvas.Pen()->Handle()));

  const auto rectangles = Named("Rectangle");
  ASSERT_EQ(rectangles.size(), 2u);
  EXPECT_EQ(rectangles[0].State.LogPen.lopnColor, RGB(0, 0, 0));
  EXPECT_EQ(rectangles[1].State.LogPen.lopnColor, RGB(255, 0, 0));
  // The brush is still the canvas default, white.
  EXPECT_EQ(rectangles[1].State.LogBrush.lbColor, RGB(255, 255, 255));
  EXPECT_EQ(rectangles[1].Args, (std::vector<std::int64_t>{1, 1, 9, 9}));

  // Text needs the font, selected once too.
  canvas.TextOut(0, 0, QStringLiteral("a"));
  canvas.TextOut(0, 20, QStringLiteral("b"));
  // Two TextOut calls add just one selection, the font's.
  EXPECT_EQ(SelectCount(), 5);
}

TEST_F(CanvasTest, EachCallUsesTheToolsHeldAtThatMoment) {
  TCanvas canvas(&Dc);
  canvas.Font()->SetName(QStringLiteral("Arial"));
  canvas.Font()->SetSize(10);
  canvas.Font()->SetColor(clBlue);
  canvas.Brush()->SetColor(clYellow);
  canvas.TextOut(10, 20, QStringLiteral("One"));
  canvas.Font()->SetStyle({fsBold});
  canvas.Font()->SetSize(12);
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextOut(10, 40, QStringLiteral("Two"));

  const auto texts = Named("ExtTextOutW");
  ASSERT_EQ(texts.size(), 2u);
  const TDcState& one = texts[0].State;
  EXPECT_EQ(texts[0].Text, QStringLiteral("One"));
  EXPECT_EQ(one.LogFont.FaceName(), QStringLiteral("Arial"));
  // 10 points at 96 ppi gives 10 * 96 / 72 = 13.33 px, stored as -13. The 12-point size later
  // gives exactly -16.
  EXPECT_EQ(one.LogFont.lfHeight, -13);
  EXPECT_EQ(one.LogFont.lfWeight, FW_NORMAL);
  EXPECT_EQ(one.TextColor, RGB(0, 0, 255));
  // A solid brush makes text opaque, with the brush colour as background. The later bsClear
  // switches the context to TRANSPARENT.
  EXPECT_EQ(one.BkMode, OPAQUE);
  EXPECT_EQ(one.BkColor, RGB(255, 255, 0));

  const TDcState& two = texts[1].State;
  EXPECT_EQ(two.LogFont.lfHeight, -16);
  EXPECT_EQ(two.LogFont.lfWeight, FW_BOLD);
  EXPECT_EQ(two.BkMode, TRANSPARENT);

  // TextOut moves the pen past the text: three characters of 8 px (half of 16).
  EXPECT_EQ(canvas.PenPos(), (TPoint{10 + 24, 40}));
}

TEST_F(CanvasTest, TextRectClipsAndFillsUnlessTheBrushIsClear) {
  TCanvas canvas(&Dc);
  const TRect box = Rect(5, 6, 50, 30);
  canvas.TextRect(box, 8, 9, QStringLiteral("Clipped text"));
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextRect(box, 8, 9, QStringLiteral("Clear"));
  const auto texts = Named("ExtTextOutW");
  ASSERT_EQ(texts.size(), 2u);
  // Arguments are x, y, the options, then the clip rectangle's left, top, right and bottom. A
  // solid brush adds ETO_OPAQUE.
  EXPECT_EQ(texts[0].Args,
            (std::vector<std::int64_t>{8, 9, ETO_CLIPPED | ETO_OPAQUE, 5, 6, 50, 30}));
  EXPECT_EQ(texts[1].Args, (std::vector<std::int64_t>{8, 9, ETO_CLIPPED, 5, 6, 50, 30}));
}

struct TLayoutRow {
  const char* Name;
  TTextFormat Format;
  const char* Text;
  TRect Box;
  // Expected lines: text, x, y.
  std::vector<std::tuple<QString, int, int>> Lines;
};

TEST_F(CanvasTest, FormattedTextRectPlacesItsLines) {
  // Font height -20: 10 px per character, lines 20 px apart.
  const TLayoutRow rows[] = {
      {"left top", {tfLeft}, "abcd", Rect(0, 0, 100, 40), {{"abcd", 0, 0}}},
      {"centred both ways",
       {tfCenter, tfSingleLine, tfVerticalCenter},
       "abcd",
       Rect(0, 0, 100, 40),
       {{"abcd", 30, 10}}},
      {"right bottom",
       {tfRight, tfSingleLine, tfBottom},
       "abcd",
       Rect(10, 0, 110, 50),
       {{"abcd", 70, 30}}},
      {"vertical centring needs a single line",
       {tfVerticalCenter},
       "ab",
       Rect(0, 0, 100, 40),
       {{"ab", 0, 0}}},
      {"word break",
       {tfWordBreak},
       "aaa bbb ccc",
       Rect(0, 0, 75, 100),
       {{"aaa bbb", 0, 0}, {"ccc", 0, 20}}},
      {"a long word stands alone",
       {tfWordBreak},
       "a bbbbbbbbbb c",
       Rect(0, 0, 50, 100),
       {{"a", 0, 0}, {"bbbbbbbbbb", 0, 20}, {"c", 0, 40}}},
      {"line breaks",
       {},
       "ab\r\ncd\nef",
       Rect(0, 0, 100, 100),
       {{"ab", 0, 0}, {"cd", 0, 20}, {"ef", 0, 40}}},
      {"single line ignores breaks",
       {tfSingleLine},
       "ab\r\ncd",
       Rect(0, 0, 100, 100),
       {{"abcd", 0, 0}}},
      {"end ellipsis",
       {tfSingleLine, tfEndEllipsis},
       "abcdefghijkl",
       Rect(0, 0, 100, 20),
       {{"abcdefg...", 0, 0}}},
      {"prefixes removed", {}, "&File a&&b", Rect(0, 0, 200, 20), {{"File a&b", 0, 0}}},
      {"prefixes kept", {tfNoPrefix}, "&File", Rect(0, 0, 200, 20), {{"&File", 0, 0}}},
      {"centred word-broken lines",
       {tfWordBreak, tfCenter},
       "aa bbbb",
       Rect(0, 0, 60, 100),
       {{"aa", 20, 0}, {"bbbb", 10, 20}}},
  };
  for (const TLayoutRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Dc.Clear();
    TCanvas canvas(&Dc);
    canvas.Font()->SetHeight(-20);
    // A copy, because TextRect takes the rectangle by reference and can change it, as the
    // tfCalcRect test shows.
    TRect box = row.Box;
    const int height = canvas.TextRect(box, QString::fromUtf8(row.Text), row.Format);
    // The returned height is 20 px for every drawn line.
    EXPECT_EQ(height, 20 * int(row.Lines.size()));
    const auto texts = Named("ExtTextOutW");
    ASSERT_EQ(texts.size(), row.Lines.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const auto& [text, x, y] = row.Lines[i];
      EXPECT_EQ(texts[i].Text, text);
      EXPECT_EQ(texts[i].Args[0], x) << text.toStdString();
      EXPECT_EQ(texts[i].Args[1], y) << text.toStdString();
      // Clipped to the box, placed by the top-left corner whatever the context's alignment.
      EXPECT_EQ(texts[i].Args[2], ETO_CLIPPED);
      EXPECT_EQ(
          std::vector<std::int64_t>(texts[i].Args.begin() + 3, texts[i].Args.end()),
          (std::vector<std::int64_t>{row.Box.Left, row.Box.Top, row.Box.Right, row.Box.Bottom}));
      EXPECT_EQ(texts[i].State.TextAlign, TA_LEFT | TA_TOP);
    }
  }
}

TEST_F(CanvasTest, FormattedTextRectCalculatesWithoutDrawing) {
  TCanvas canvas(&Dc);
  canvas.Font()->SetHeight(-20);
  TRect box = Rect(10, 10, 85, 200);
  // With tfCalcRect the box shrinks to the widest line, "aaa bbb" at 70 px, and to the height of
  // two lines. It becomes 10..80 by 10..50, and nothing is drawn.
  EXPECT_EQ(canvas.TextRect(box, QStringLiteral("aaa bbb ccc"), {tfWordBreak, tfCalcRect}), 40);
  EXPECT_EQ(box, Rect(10, 10, 80, 50));
  EXPECT_TRUE(Named("ExtTextOutW").empty());

  TRect noClip = Rect(0, 0, 20, 20);
  canvas.TextRect(noClip, QStringLiteral("wide text"), {tfNoClip, tfSingleLine});
  const auto texts = Named("ExtTextOutW");
  ASSERT_EQ(texts.size(), 1u);
  // With tfNoClip the options are 0 and no rectangle arguments follow x and y.
  EXPECT_EQ(texts[0].Args, (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(CanvasTest, TextAlignmentOfTheContextIsRestoredAfterTextRect) {
  TCanvas canvas(&Dc);
  Dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  TRect box = Rect(0, 0, 100, 20);
  canvas.TextRect(box, QStringLiteral("x"), {tfRight});
  // TextRect places text by its top-left corner, so it must put back the alignment the context had
  // before.
  EXPECT_EQ(Dc.GetTextAlign(), TA_RIGHT | TA_BASELINE);
}

TEST_F(CanvasTest, MeasuresText) {
  TCanvas canvas(&Dc);
  canvas.Font()->SetHeight(-20);
  EXPECT_EQ(canvas.TextWidth(QStringLiteral("abcd")), 40);
  EXPECT_EQ(canvas.TextHeight(QStringLiteral("abcd")), 20);
  // An empty string still has the height of one line.
  EXPECT_EQ(canvas.TextExtent(QString()), (TSize{0, 20}));
  EXPECT_TRUE(Named("ExtTextOutW").empty());
}

TEST_F(CanvasTest, MeasuringCanvasNeedsNoWindow) {
  for (int ppi : {96, 120}) {
    auto canvas = CreateMeasureCanvas(ppi);
    EXPECT_EQ(canvas->Handle()->GetDeviceCaps(LOGPIXELSY), ppi);
    canvas->Font()->SetHeight(-20);
    // The font height is in pixels, so "abc" measures 30 px at either resolution.
    EXPECT_EQ(canvas->TextWidth(QStringLiteral("abc")), 30);
  }
  EXPECT_EQ(CreateMeasureCanvas()->Handle()->GetDeviceCaps(LOGPIXELSX), ScreenPixelsPerInch());
}

TEST_F(CanvasTest, MeasuringCanvasFontKeepsPointSizes) {
  TFont screen; // 96 ppi
  screen.SetSize(10);
  auto canvas = CreateMeasureCanvas(120);
  canvas->SetFont(&screen);
  EXPECT_EQ(canvas->Font()->Size(), 10);
  // Copying a font keeps its point size, not its pixel height. At 120 ppi, 10 points becomes 10 *
  // 120 / 72 = 16.67, stored as -17.
  EXPECT_EQ(canvas->Font()->Height(), -17);
  EXPECT_EQ(canvas->TextHeight(QStringLiteral("x")), 17);
}

TEST_F(CanvasTest, TextRectKeepsInkInsideItsRectangle) {
  TBitmap bitmap;
  bitmap.SetSize(120, 40);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetHeight(-20);
  canvas->Font()->SetColor(clBlack);
  // With a clear brush only glyph pixels differ from the white bitmap, so every non-white pixel
  // counts as ink.
  canvas->Brush()->SetStyle(bsClear);
  const TRect box = Rect(10, 5, 50, 30);
  canvas->TextRect(box, 12, 8, QStringLiteral("WWWWWWWWWW"));
  TRect formatted = Rect(60, 5, 100, 30);
  canvas->TextRect(formatted, QStringLiteral("WWWWWWWWWW"), {tfSingleLine});
  const QImage& pixels = bitmap.Image();
  int inside = 0;
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.pixel(x, y) == qRgb(255, 255, 255)) continue;
      const bool inBox =
          (x >= 10 && x < 50 && y >= 5 && y < 30) || (x >= 60 && x < 100 && y >= 5 && y < 30);
      EXPECT_TRUE(inBox) << x << "," << y;
      // Stops after the first stray pixel instead of reporting each one.
      if (!inBox) return;
      ++inside;
    }
  // Guards against an empty drawing passing the check by having no ink at all.
  EXPECT_GT(inside, 100);
}

TEST_F(CanvasTest, BitmapDrawnOnItsOwnCanvas) {
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  bitmap.Canvas()->Brush()->SetColor(clRed);
  bitmap.Canvas()->FillRect(Rect(0, 0, 2, 2));
  // The 4 x 4 bitmap is scaled into 2 x 2. Destination (2, 2) comes from the red source corner and
  // (3, 3) from the unpainted source (2..3, 2..3).
  bitmap.Canvas()->StretchDraw(Rect(2, 2, 4, 4), &bitmap);
  EXPECT_EQ(bitmap.Image().pixel(3, 3), qRgb(255, 255, 255));
  EXPECT_EQ(bitmap.Image().pixel(2, 2), qRgb(255, 0, 0));
}

TEST_F(CanvasTest, ShapesPassTheirArguments) {
  TCanvas canvas(&Dc);
  const TPoint triangle[] = {{0, 0}, {10, 0}, {5, 8}};
  canvas.MoveTo(1, 2);
  canvas.LineTo(3, 4);
  canvas.RoundRect(0, 0, 20, 10, 4, 4);
  canvas.Arc(0, 0, 10, 10, 10, 5, 0, 5);
  canvas.Chord(0, 0, 10, 10, 10, 5, 0, 5);
  canvas.Pie(0, 0, 10, 10, 10, 5, 0, 5);
  canvas.Polygon(triangle);
  canvas.Polyline(triangle);
  canvas.FrameRect(Rect(1, 1, 4, 4));
  canvas.SetPixels(7, 8, clRed);
  QStringList ops;
  // DrawRecords leaves MoveTo out, so the list starts at LineTo.
  for (const TDcRecord& r : Dc.DrawRecords())
    ops << r.Op;
  EXPECT_EQ(ops, (QStringList{"LineTo", "RoundRect", "Arc", "Chord", "Pie", "Polygon", "Polyline",
                              "FrameRect", "SetPixel"}));
  EXPECT_EQ(Named("LineTo")[0].Args, (std::vector<std::int64_t>{3, 4}));
  // Polygon arguments are the point count followed by the x, y pairs.
  EXPECT_EQ(Named("Polygon")[0].Args, (std::vector<std::int64_t>{3, 0, 0, 10, 0, 5, 8}));
  EXPECT_EQ(Named("SetPixel")[0].Args, (std::vector<std::int64_t>{7, 8, RGB(255, 0, 0)}));
  // FrameRect draws with the brush, which is still the default white here.
  EXPECT_EQ(Named("FrameRect")[0].State.LogBrush.lbColor, RGB(255, 255, 255));

  Dc.IntersectClipRect(5, 6, 50, 40);
  // ClipRect reads the clip from the context, including clips set on the context directly.
  EXPECT_EQ(canvas.ClipRect(), Rect(5, 6, 50, 40));
}

TEST_F(CanvasTest, PenModeSetsTheMixAndBrushStylesSetTheBackground) {
  TCanvas canvas(&Dc);
  canvas.Pen()->SetMode(pmXor);
  canvas.Brush()->SetColor(clRed);
  canvas.Brush()->SetStyle(bsCross);
  canvas.Rectangle(0, 0, 5, 5);
  const auto rects = Named("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].State.Rop2, R2_XORPEN);
  EXPECT_EQ(rects[0].State.LogBrush.lbStyle, BS_HATCHED);
  EXPECT_EQ(rects[0].State.LogBrush.lbHatch, HS_CROSS);
  // Hatch gaps let the background show through, so a hatched brush sets the background mode to
  // TRANSPARENT.
  EXPECT_EQ(rects[0].State.BkMode, TRANSPARENT);
}

TEST_F(CanvasTest, BrushBitmapMakesAPatternBrush) {
  TBitmap pattern;
  pattern.SetSize(8, 8);
  pattern.Canvas()->Brush()->SetColor(clBlack);
  // The left half, columns 0..3, is black and the right half stays white. The test checks pixels
  // (1, 1) and (6, 1).
  pattern.Canvas()->FillRect(Rect(0, 0, 4, 8));
  TCanvas canvas(&Dc);
  canvas.Brush()->SetBitmap(&pattern);
  // Resizing the source afterwards must not change the brush's pattern.
  pattern.SetSize(1, 1); // the brush keeps its own copy
  canvas.FillRect(Rect(0, 0, 16, 16));
  const auto fills = Named("FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].State.LogBrush.lbStyle, BS_PATTERN);
  ASSERT_TRUE(fills[0].State.BrushPattern);
  EXPECT_EQ(fills[0].State.BrushPattern->pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(fills[0].State.BrushPattern->pixel(6, 1), qRgb(255, 255, 255));
  canvas.Brush()->SetBitmap(nullptr);
  EXPECT_EQ(canvas.Brush()->Bitmap(), nullptr);
}

TEST_F(CanvasTest, CanvasWithoutContextRefusesToDraw) {
  TCanvas canvas;
  EXPECT_FALSE(canvas.HandleAllocated());
  try {
    canvas.Rectangle(0, 0, 1, 1);
    FAIL() << "no exception";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Canvas does not allow drawing"));
  }
}

TEST_F(CanvasTest, ReleasingTheContextDeselectsAndLeaksNothing) {
  const int before = GdiObjectCount();
  {
    TCanvas canvas(&Dc);
    canvas.Rectangle(0, 0, 5, 5);
    canvas.TextOut(0, 0, QStringLiteral("x"));
    // Detaching the context puts the stock objects back, which frees the canvas's own pen, brush
    // and font for deletion.
    canvas.SetHandle(nullptr);
    // Stock objects are back in the context, so the canvas's own could be deleted.
    EXPECT_EQ(Dc.GetCurrentObject(OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(Dc.GetCurrentObject(OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(Dc.GetCurrentObject(OBJ_BRUSH), GetStockObject(HOLLOW_BRUSH));
  }
  // Every GDI object the canvas made inside the block must be gone once the block ends.
  EXPECT_EQ(GdiObjectCount(), before);
}

TEST_F(CanvasTest, DrawSetsColoursAndDrawsTheBitmapsDib) {
  TBitmap bitmap;
  bitmap.SetSize(4, 3);
  TCanvas canvas(&Dc);
  canvas.Brush()->SetColor(clLime);
  canvas.Font()->SetColor(clMaroon);
  // Draw goes through StretchDIBits at the bitmap's own size, 4 x 3. StretchDraw scales the same
  // source to the 40 x 30 rectangle.
  canvas.Draw(10, 20, &bitmap);
  canvas.StretchDraw(Rect(0, 0, 40, 30), &bitmap);
  canvas.Draw(0, 0, nullptr); // nothing

  const auto blits = Named("StretchDIBits");
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].Args, (std::vector<std::int64_t>{10, 20, 4, 3, 0, 0, 4, 3, SRCCOPY}));
  EXPECT_EQ(blits[0].State.BkColor, RGB(0, 255, 0));
  // The brush colour becomes the background colour and the font colour becomes the text colour;
  // clMaroon is RGB(128, 0, 0).
  EXPECT_EQ(blits[0].State.TextColor, RGB(128, 0, 0));
  EXPECT_EQ(blits[1].Args, (std::vector<std::int64_t>{0, 0, 40, 30, 0, 0, 4, 3, SRCCOPY}));
  ASSERT_TRUE(blits[0].Image);
  EXPECT_EQ(blits[0].Image->size(), QSize(4, 3));
}

TEST_F(CanvasTest, BitmapCanvasPaintsPixelsThatReadBack) {
  TBitmap bitmap;
  bitmap.SetSize(20, 10);
  int changes = 0;
  bitmap.OnChange = [&](TObject*) { ++changes; };
  TCanvas* canvas = bitmap.Canvas();
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect(Rect(0, 0, 10, 10));
  canvas->SetPixels(15, 5, clBlue);
  // OnChange fires once per drawing call, here FillRect and SetPixels.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(canvas->Pixels(2, 2), clRed);
  EXPECT_EQ(canvas->Pixels(15, 5), clBlue);
  EXPECT_EQ(canvas->Pixels(12, 2), clWhite);
  // A point outside the 20 x 10 bitmap returns CLR_INVALID.
  EXPECT_EQ(canvas->Pixels(30, 2), TColor(CLR_INVALID));
  EXPECT_EQ(bitmap.Image().pixel(3, 3), qRgb(255, 0, 0));

  // The canvas keeps working after the pixels were read.
  canvas->FillRect(Rect(10, 0, 20, 10));
  EXPECT_EQ(bitmap.Image().pixel(15, 5), qRgb(255, 0, 0));

  // A recording context cannot read pixels back.
  TCanvas recording(&Dc);
  EXPECT_EQ(recording.Pixels(0, 0), TColor(CLR_INVALID));
}

TEST_F(CanvasTest, CopyRectBetweenBitmapCanvases) {
  TBitmap source;
  source.SetSize(4, 4);
  source.Canvas()->Brush()->SetColor(clBlue);
  source.Canvas()->FillRect(Rect(2, 2, 4, 4));
  TBitmap target;
  target.SetSize(8, 8);
  // The 4 x 4 source is doubled, so the blue source square at 2..3 lands on target pixels 4..7.
  target.Canvas()->CopyRect(Rect(0, 0, 8, 8), source.Canvas(), Rect(0, 0, 4, 4));
  const QImage& pixels = target.Image();
  EXPECT_EQ(pixels.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(pixels.pixel(6, 6), qRgb(0, 0, 255));
}

TEST_F(CanvasTest, EmptyBitmapCanvasStillMeasures) {
  TBitmap bitmap;
  bitmap.Canvas()->Font()->SetHeight(-20);
  // A bitmap with no size still measures text, at 10 px per character for this font.
  EXPECT_EQ(bitmap.Canvas()->TextWidth(QStringLiteral("ab")), 20);
  EXPECT_TRUE(bitmap.Empty());
}

} // namespace
