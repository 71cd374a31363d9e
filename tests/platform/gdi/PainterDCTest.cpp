// Raster checks of the painter context: GDI's edge rules, text reference points, rotated text,
// hatch and pattern brushes, mapping modes, saved states, raster operations and blits.
#include "GdiTestUtil.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/FontService.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using gditest::InkBox;
using gditest::TSurface;

namespace {

// Rounds A*B/C in double arithmetic, halves away from zero. For example, 20 points at 96 dpi gives
// 20*96/72 = 26.67, which rounds to 27; at 300 dpi it gives 83.33, which rounds to 83.
int MulDivHelper(int A, int B, int C) {
  return int(std::lround(double(A) * B / C));
}

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

// Escapement and orientation are in tenths of a degree and take the same value, so glyphs turn
// with their baseline. A negative Height asks for that character height, without internal leading.
LOGFONTW Font(const char* Face, int Height, int Escapement = 0) {
  LOGFONTW f;
  f.lfHeight = Height;
  f.lfWeight = FW_NORMAL;
  f.lfEscapement = Escapement;
  f.lfOrientation = Escapement;
  f.SetFaceName(QString::fromLatin1(Face));
  return f;
}

// One drawing and the device pixels its ink must cover exactly.
struct TEdgeCase {
  const char* Name;
  // Draws on a fresh context that is still in its default device-pixel mapping.
  void (*Draw)(TDeviceContext&);
  // Bounds of the expected ink, as QRect(x, y, width, height), so width 10 means columns x to x+9.
  QRect Ink;
};

// The expected boxes do not scale with dpi, because every case draws in device pixels. The same
// rectangle is therefore expected at 96 and at 300 dpi.
const TEdgeCase EdgeCases[] = {
    {"FillRect fills [L,R) x [T,B)",
     [](TDeviceContext& dc) { dc.FillRect(Rect(10, 10, 20, 15), GetStockObject(BLACK_BRUSH)); },
     QRect(10, 10, 10, 5)},
    {"Rectangle outline lies inside",
     [](TDeviceContext& dc) {
       // With the null brush only the pen draws. The outline covers columns 10..19 and rows
       // 10..14, so right and bottom are exclusive.
       dc.SelectObject(GetStockObject(NULL_BRUSH));
       dc.Rectangle(10, 10, 20, 15);
     },
     QRect(10, 10, 10, 5)},
    {"Rectangle without pen fills one less",
     [](TDeviceContext& dc) {
       // Without a pen, the interior fill stops one pixel short on the right and bottom. It covers
       // 10..18 by 10..13, which gives 9 x 4.
       dc.SelectObject(GetStockObject(NULL_PEN));
       dc.SelectObject(GetStockObject(BLACK_BRUSH));
       dc.Rectangle(10, 10, 20, 15);
     },
     QRect(10, 10, 9, 4)},
    {"horizontal LineTo leaves out the last pixel",
     [](TDeviceContext& dc) {
       dc.MoveToEx(10, 10);
       dc.LineTo(20, 10);
     },
     QRect(10, 10, 10, 1)},
    {"vertical LineTo leaves out the last pixel",
     [](TDeviceContext& dc) {
       dc.MoveToEx(10, 10);
       dc.LineTo(10, 20);
     },
     QRect(10, 10, 1, 10)},
    {"diagonal LineTo leaves out the last pixel",
     [](TDeviceContext& dc) {
       dc.MoveToEx(10, 10);
       dc.LineTo(20, 20);
     },
     QRect(10, 10, 10, 10)},
    {"backward LineTo leaves out the last pixel",
     [](TDeviceContext& dc) {
       // The start point is drawn and the end point is not, so a line from 20 back to 10 covers 20
       // down to 11.
       dc.MoveToEx(20, 10);
       dc.LineTo(10, 10);
     },
     QRect(11, 10, 10, 1)},
    {"Polyline leaves out only its very last pixel",
     [](TDeviceContext& dc) {
       // Each inner vertex is drawn by the segment that starts there. Only (20, 20) is dropped, so
       // the ink spans columns 10..20 (11 wide) and rows 10..19.
       const TPoint pts[] = {{10, 10}, {20, 10}, {20, 20}};
       dc.Polyline(pts, 3);
     },
     QRect(10, 10, 11, 10)},
    {"Ellipse stays inside its box",
     [](TDeviceContext& dc) {
       dc.SelectObject(GetStockObject(BLACK_BRUSH));
       dc.Ellipse(10, 10, 30, 20);
     },
     QRect(10, 10, 20, 10)},
    {"wide inside-frame pen stays inside",
     [](TDeviceContext& dc) {
       // An inside-frame pen 4 wide would spread past the 10..29 box if it were centred on the
       // edge. This pen is kept within the box.
       HPEN pen = CreatePen(PS_INSIDEFRAME, 4, RGB(0, 0, 0));
       HGDIOBJ old = dc.SelectObject(pen);
       dc.SelectObject(GetStockObject(NULL_BRUSH));
       dc.Rectangle(10, 10, 30, 30);
       // The stock objects go back in before DeleteObject, because a selected object cannot be
       // deleted.
       dc.SelectObject(old);
       DeleteObject(pen);
     },
     QRect(10, 10, 20, 20)},
    {"SetPixel sets one pixel", [](TDeviceContext& dc) { dc.SetPixel(7, 9, RGB(0, 0, 0)); },
     QRect(7, 9, 1, 1)},
};

class EdgeRules : public ::testing::TestWithParam<int> {};

TEST_P(EdgeRules, InkCoversExactlyTheGdiPixels) {
  for (const TEdgeCase& c : EdgeCases) {
    // Each case gets a new 40 x 40 surface, so ink from earlier cases does not widen this box.
    TSurface s(40, 40, GetParam());
    c.Draw(*s.Dc);
    EXPECT_EQ(InkBox(s.Done()), c.Ink) << c.Name << " at " << GetParam() << " dpi";
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, EdgeRules, ::testing::Values(96, 300));

TEST(PainterDC, RectangleFrameAndInteriorPixels) {
  TSurface s(30, 30);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  s.Dc->SelectObject(red);
  s.Dc->Rectangle(5, 5, 10, 10);
  // The red brush is swapped out first, so that DeleteObject can free it.
  s.Dc->SelectObject(GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  const QImage& img = s.Done();
  // The pen frame covers the edge pixels 5 and 9. Pixel 10 is outside because right and bottom are
  // exclusive.
  EXPECT_EQ(img.pixel(5, 5), Black);
  EXPECT_EQ(img.pixel(9, 9), Black);
  EXPECT_EQ(img.pixel(10, 10), White);
  EXPECT_EQ(img.pixel(6, 6), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(8, 8), qRgb(255, 0, 0));
}

// The text's ink for each alignment, measured against the reference point and the metrics.
struct TAlignCase {
  const char* Name;
  std::uint32_t Align;
};

const TAlignCase AlignCases[] = {
    {"left top", TA_LEFT | TA_TOP},       {"left baseline", TA_LEFT | TA_BASELINE},
    {"left bottom", TA_LEFT | TA_BOTTOM}, {"right top", TA_RIGHT | TA_TOP},
    {"center top", TA_CENTER | TA_TOP},
};

class TextAlign : public ::testing::TestWithParam<int> {};

TEST_P(TextAlign, InkSitsAtTheReferencePoint) {
  const int dpi = GetParam();
  // Gives a 20-point font in device pixels: -27 at 96 dpi and -83 at 300 dpi.
  const int em = -MulDivHelper(20, dpi, 72);
  for (const TAlignCase& c : AlignCases) {
    // A surface three inches by one inch. The reference point sits in its middle, leaving room for
    // every alignment.
    TSurface s(dpi * 3, dpi);
    HFONT font = CreateFontIndirectW(Font("Arial", em));
    s.Dc->SelectObject(font);
    s.Dc->SetTextAlign(c.Align);
    s.Dc->SetBkMode(TRANSPARENT);
    TEXTMETRICW tm;
    s.Dc->GetTextMetricsW(&tm);
    TSize ext;
    s.Dc->GetTextExtentPoint32W(u"HHH", &ext);
    // Extent and metrics are read before drawing, from the same selected font.
    const int x = dpi * 3 / 2, y = dpi / 2;
    s.Dc->TextOutW(x, y, u"HHH");
    s.Dc->SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    const QRect ink = InkBox(s.Done());
    // 'H' has no descender: its ink ends on the baseline; its cap height is about 72 % of em.
    int baseline = y;
    // TA_TOP puts the reference point on the top of the cell, so the baseline lies one ascent
    // lower. TA_BOTTOM puts it on the cell's bottom, so the baseline lies one descent higher.
    if ((c.Align & TA_VERT_MASK) == TA_TOP) baseline = y + tm.tmAscent;
    if ((c.Align & TA_VERT_MASK) == TA_BOTTOM) baseline = y - tm.tmDescent;
    // QRect::bottom() is the last inked row, and that row sits just above the baseline.
    EXPECT_NEAR(ink.bottom(), baseline - 1, 1) << c.Name << " " << dpi;
    // Expected cap height is about 19.3 px at 96 dpi (tolerance 2) and about 59.4 px at 300 dpi
    // (tolerance 5).
    EXPECT_NEAR(ink.height(), -em * 0.716, 2 + dpi / 100) << c.Name << " " << dpi;
    int left = x;
    // The advance box ends at x for TA_RIGHT and is centred on x for TA_CENTER.
    if ((c.Align & TA_HORZ_MASK) == TA_RIGHT) left = x - ext.cx;
    if ((c.Align & TA_HORZ_MASK) == TA_CENTER) left = x - ext.cx / 2;
    // Side bearings of 'H' are small: the ink fills the advance box up to a few pixels.
    EXPECT_GE(ink.left(), left) << c.Name << " " << dpi;
    EXPECT_LE(ink.left(), left + ext.cx / 10) << c.Name << " " << dpi;
    EXPECT_LE(ink.right(), left + ext.cx) << c.Name << " " << dpi;
    EXPECT_GE(ink.right(), left + ext.cx - ext.cx / 10) << c.Name << " " << dpi;
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, TextAlign, ::testing::Values(96, 300));

TEST(PainterDC, EscapementRotatesTextCounterClockwise) {
  TSurface s(200, 200);
  // An escapement of 900 is 90 degrees, which turns the baseline to point straight up.
  HFONT font = CreateFontIndirectW(Font("Arial", -30, 900));
  s.Dc->SelectObject(font);
  s.Dc->SetBkMode(TRANSPARENT);
  s.Dc->SetTextAlign(TA_LEFT | TA_BASELINE);
  TSize ext;
  s.Dc->GetTextExtentPoint32W(u"HHHH", &ext);
  s.Dc->TextOutW(100, 180, u"HHHH");
  s.Dc->SelectObject(GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  const QRect ink = InkBox(s.Done());
  // The baseline runs upward from (100, 180); the letters stand to its left.
  EXPECT_NEAR(ink.right(), 99, 1);
  // The ink's width is the cap height of a 30 px font, about 21.5 px.
  EXPECT_NEAR(ink.width(), 30 * 0.716, 2);
  EXPECT_NEAR(ink.bottom(), 180, 3);
  // The run's length now lies along y, between 90 % and 100 % of its horizontal advance.
  EXPECT_LE(ink.height(), ext.cx);
  EXPECT_GE(ink.height(), ext.cx * 9 / 10);
}

TEST(PainterDC, SplitTextAtTheCurrentPositionMatchesOneCall) {
  // Additive whole-pixel advances: drawing a line in bits with TA_UPDATECP gives the same pixels.
  auto draw = [](bool Split) {
    // Each call builds its own surface, so the split and unsplit drawings start from identical
    // pixels.
    auto s = std::make_unique<TSurface>(400, 60, 96);
    HFONT font = CreateFontIndirectW(Font("Times New Roman", -23));
    s->Dc->SelectObject(font);
    // With TA_UPDATECP, TextOutW ignores its x and y. It draws at the current position and moves
    // that position past the text, so later calls continue the line.
    s->Dc->SetTextAlign(TA_UPDATECP | TA_BASELINE);
    s->Dc->MoveToEx(7, 40);
    if (Split) {
      // The splits fall inside pairs such as "Wa" and "AV", where kerning could shift pixels if
      // advances were not added up in whole pixels.
      s->Dc->TextOutW(0, 0, u"Wave");
      // The trailing space carries the gap before "AVAT" into the current position.
      s->Dc->TextOutW(0, 0, u"form ");
      s->Dc->TextOutW(0, 0, u"AVAT");
    } else {
      s->Dc->TextOutW(0, 0, u"Waveform AVAT");
    }
    s->Dc->SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    return s->Done();
  };
  EXPECT_EQ(draw(true), draw(false));
}

TEST(PainterDC, ShapedTextInkFillsItsMeasuredWidth) {
  // Text that Arial lacks or that needs shaping: drawn from the same layout that measured it, so
  // right-aligned text ends at its reference point and left-aligned text starts at it.
  const char16_t* texts[] = {u"مرحبا بالعالم", u"שלום עולם", u"नमस्ते दुनिया", u"中文文本"};
  for (const char16_t* text : texts) {
    for (std::uint32_t align : {std::uint32_t(TA_LEFT), std::uint32_t(TA_RIGHT)}) {
      TSurface s(600, 80);
      HFONT font = CreateFontIndirectW(Font("Arial", -32));
      s.Dc->SelectObject(font);
      s.Dc->SetBkMode(TRANSPARENT);
      s.Dc->SetTextAlign(align | TA_BASELINE);
      TSize ext;
      s.Dc->GetTextExtentPoint32W(text, &ext);
      s.Dc->TextOutW(300, 50, text);
      s.Dc->SelectObject(GetStockObject(SYSTEM_FONT));
      DeleteObject(font);
      const QRect ink = InkBox(s.Done());
      // Where the ink should start: for TA_RIGHT the advance box ends at x = 300, so it starts one
      // measured width to the left.
      const int left = align == TA_RIGHT ? 300 - ext.cx : 300;
      const QString name =
          QString::fromUtf16(text) + QLatin1String(align == TA_RIGHT ? " right" : " left");
      // The measured box allows a 2 px overhang on the left and 1 px on the right. Inside it, the
      // ink must cover all but a tenth of the width.
      EXPECT_GE(ink.left(), left - 2) << name.toStdString();
      EXPECT_LE(ink.left(), left + ext.cx / 10) << name.toStdString();
      EXPECT_LE(ink.right(), left + ext.cx + 1) << name.toStdString();
      EXPECT_GE(ink.right(), left + ext.cx - ext.cx / 10) << name.toStdString();
    }
  }
}

TEST(PainterDC, OpaqueBackgroundFillsTheTextCell) {
  // No SetBkMode call is made here, and the test expects the context's opaque default to fill the
  // whole cell with the background colour.
  TSurface s(200, 60);
  HFONT font = CreateFontIndirectW(Font("Arial", -20));
  s.Dc->SelectObject(font);
  s.Dc->SetBkColor(RGB(0, 0, 255));
  TSize ext;
  s.Dc->GetTextExtentPoint32W(u"Cell", &ext);
  s.Dc->TextOutW(10, 10, u"Cell");
  s.Dc->SelectObject(GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  // The cell is the measured extent placed at the top-left reference point (10, 10). Here InkBox
  // is given White as the colour to skip.
  EXPECT_EQ(InkBox(s.Done(), White), QRect(10, 10, ext.cx, ext.cy));
}

TEST(PainterDC, ExtTextOutClipsAndFillsItsRectangle) {
  TSurface s(200, 60);
  HFONT font = CreateFontIndirectW(Font("Arial", -30));
  s.Dc->SelectObject(font);
  s.Dc->SetBkColor(RGB(0, 255, 0));
  const TRect r = Rect(20, 5, 60, 50);
  // The text starts at x = 10 and is wide enough to pass x = 60. The opaque fill and the clip both
  // use r, so neither glyphs nor background leave it.
  s.Dc->ExtTextOutW(10, 10, ETO_CLIPPED | ETO_OPAQUE, &r, u"WWWWWW");
  s.Dc->SelectObject(GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  // The box is r in QRect form: 60 - 20 = 40 wide and 50 - 5 = 45 high.
  EXPECT_EQ(InkBox(s.Done(), White), QRect(20, 5, 40, 45));
}

TEST(PainterDC, HatchBrushIsAlignedToTheDeviceOrigin) {
  TSurface s(64, 64);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  s.Dc->SetBkColor(RGB(0, 0, 255));
  // Logical (0, 0) becomes device (3, 5), so the fills cover device rows 5..44. The hatch lines
  // stay on device rows 8, 16, 24 and so on.
  s.Dc->SetViewportOrgEx(3, 5); // moves the rectangle, not the pattern
  s.Dc->FillRect(Rect(0, 0, 40, 40), hatch);
  // Gaps between hatch lines show the background colour when opaque. When transparent they keep
  // what was there, here white.
  s.Dc->SetBkMode(TRANSPARENT);
  s.Dc->FillRect(Rect(45, 0, 55, 40), hatch);
  DeleteObject(hatch);
  const QImage& img = s.Done();
  // Covers every device row of both fills. Columns 10 and 50 fall inside the first and second
  // fill.
  for (int y = 5; y < 45; ++y) {
    const QRgb expected = y % 8 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
    EXPECT_EQ(img.pixel(10, y), expected) << "opaque row " << y;
    EXPECT_EQ(img.pixel(50, y), y % 8 == 0 ? qRgb(255, 0, 0) : White) << "transparent row " << y;
  }
}

TEST(PainterDC, HatchPatterns) {
  struct TRow {
    int Hatch;
    bool (*Set)(int x, int y);
  };
  // Each predicate gives the inked pixels of one 8 x 8 hatch cell, counted from the device origin.
  const TRow rows[] = {
      {HS_HORIZONTAL, [](int, int y) { return y % 8 == 0; }},
      {HS_VERTICAL, [](int x, int) { return x % 8 == 0; }},
      {HS_FDIAGONAL, [](int x, int y) { return x % 8 == y % 8; }},
      {HS_BDIAGONAL, [](int x, int y) { return (x % 8) + (y % 8) == 7; }},
      {HS_CROSS, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
      {HS_DIAGCROSS, [](int x, int y) { return x % 8 == y % 8 || (x % 8) + (y % 8) == 7; }},
  };
  for (const TRow& r : rows) {
    // The 16 x 16 surface holds two periods of the hatch in each direction.
    TSurface s(16, 16);
    HBRUSH b = CreateHatchBrush(r.Hatch, RGB(0, 0, 0));
    s.Dc->FillRect(Rect(0, 0, 16, 16), b);
    DeleteObject(b);
    const QImage& img = s.Done();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(img.pixel(x, y) == Black, r.Set(x, y)) << r.Hatch << " at " << x << "," << y;
  }
}

TEST(PainterDC, MonochromePatternBrushUsesTextAndBackgroundColours) {
  // Rows of alternating bits: a checkerboard; 0 bits paint the text colour, 1 bits the background.
  const std::uint8_t bits[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
  HBITMAP bmp = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(bmp);
  // The bitmap is deleted while the brush is still in use. The test expects the brush to keep its
  // own pattern.
  DeleteObject(bmp);
  TSurface s(16, 16);
  s.Dc->SetTextColor(RGB(255, 0, 0));
  s.Dc->SetBkColor(RGB(0, 0, 255));
  s.Dc->SetBkMode(TRANSPARENT); // patterns paint both colours regardless
  s.Dc->FillRect(Rect(0, 0, 16, 16), brush);
  DeleteObject(brush);
  const QImage& img = s.Done();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The checkerboard's 1 bits fall where x + y is odd.
      const bool one = (x + y) % 2 == 1;
      ASSERT_EQ(img.pixel(x, y), one ? qRgb(0, 0, 255) : qRgb(255, 0, 0)) << x << "," << y;
    }
}

TEST(PainterDC, AnisotropicTwipsMapToDevicePixels) {
  for (int dpi : {96, 300}) {
    TSurface s(dpi * 3, dpi * 3, dpi);
    s.Dc->SetMapMode(MM_ANISOTROPIC);
    // There are 1440 twips per inch, so 1440 logical units map to dpi device pixels.
    s.Dc->SetWindowExtEx(1440, 1440);
    s.Dc->SetViewportExtEx(dpi, dpi);
    // A twip rectangle from 1 to 2 inches across and 1 to 1.5 inches down. At 96 dpi it becomes
    // QRect(96, 96, 96, 48); at 300 dpi, QRect(300, 300, 300, 150).
    s.Dc->FillRect(Rect(1440, 1440, 2880, 2160), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(InkBox(s.Done()), QRect(dpi, dpi, dpi, dpi / 2)) << dpi;
  }
}

TEST(PainterDC, PenWidthIsInLogicalUnits) {
  TSurface s(100, 100);
  s.Dc->SetMapMode(MM_ANISOTROPIC);
  s.Dc->SetWindowExtEx(10, 10);
  // Every logical unit becomes 4 device pixels.
  s.Dc->SetViewportExtEx(40, 40);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0)); // 8 device pixels
  s.Dc->SelectObject(pen);
  s.Dc->MoveToEx(5, 10);
  s.Dc->LineTo(20, 10);
  s.Dc->SelectObject(GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  const QRect ink = InkBox(s.Done());
  EXPECT_EQ(ink.height(), 8);
  // Logical y = 10 maps to device row 40. The 8-row band then covers rows 36..43, and
  // QRect::center() gives (36 + 43) / 2 = 39.
  EXPECT_EQ(ink.center().y(), 40 - 1);
}

TEST(PainterDC, RestoreDcBringsBackBrushAndClip) {
  TSurface s(40, 40);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  s.Dc->SelectObject(red);
  const int saved = s.Dc->SaveDC();
  s.Dc->SelectObject(blue);
  s.Dc->IntersectClipRect(0, 0, 5, 5);
  // DeleteObject must fail while red is stored in the saved state, even though blue is the
  // selected brush.
  EXPECT_FALSE(DeleteObject(red)) << "held by the saved state";
  // Restoring brings back the red brush and the unclipped region. The rectangle below lies outside
  // the 5 x 5 clip, yet it still paints.
  EXPECT_TRUE(s.Dc->RestoreDC(saved));
  s.Dc->SelectObject(GetStockObject(NULL_PEN));
  s.Dc->Rectangle(10, 10, 21, 21);
  s.Dc->SelectObject(GetStockObject(WHITE_BRUSH));
  // Red can be deleted once the white brush replaces it. Blue was already released when RestoreDC
  // replaced it.
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
  const QImage& img = s.Done();
  EXPECT_EQ(img.pixel(15, 15), qRgb(255, 0, 0));
}

TEST(PainterDC, ClipRectsLimitDrawing) {
  TSurface s(40, 40);
  s.Dc->IntersectClipRect(5, 5, 30, 30);
  // The clip is the 5..29 square minus the 10..19 hole. The outer ink box is unchanged and the
  // hole stays white.
  s.Dc->ExcludeClipRect(10, 10, 20, 20);
  s.Dc->FillRect(Rect(0, 0, 40, 40), GetStockObject(BLACK_BRUSH));
  const QImage& img = s.Done();
  EXPECT_EQ(InkBox(img), QRect(5, 5, 25, 25));
  EXPECT_EQ(img.pixel(15, 15), White);
  EXPECT_EQ(img.pixel(9, 9), Black);
}

TEST(PainterDC, XorPenTogglesPixels) {
  TSurface s(30, 10);
  s.Dc->SelectObject(GetStockObject(WHITE_PEN));
  // XOR with white turns white background to black. Drawing the same line twice restores the
  // white.
  s.Dc->SetROP2(R2_XORPEN);
  s.Dc->MoveToEx(0, 5);
  s.Dc->LineTo(10, 5);
  s.Dc->MoveToEx(0, 6);
  s.Dc->LineTo(10, 6);
  // Row 6 is drawn a second time, so it should end up white again.
  s.Dc->MoveToEx(0, 6);
  s.Dc->LineTo(10, 6);
  // R2_NOP leaves the destination untouched, so row 7 stays white.
  s.Dc->SetROP2(R2_NOP);
  s.Dc->MoveToEx(0, 7);
  s.Dc->LineTo(10, 7);
  const QImage& img = s.Done();
  // Only RGB is compared, so the alpha byte is ignored.
  EXPECT_EQ(img.pixel(3, 5) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(3, 6), White);
  EXPECT_EQ(img.pixel(3, 7), White);
}

TEST(PainterDC, BitBltFromMemoryContexts) {
  auto mem = CreateCompatibleDC(nullptr);
  // A 10 x 10 bitmap. Only columns 0..4 are painted red, and the test expects the rest to read
  // back white.
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 10, 10);
  HGDIOBJ old = mem->SelectObject(bmp);
  ASSERT_NE(old, 0u);
  // HORZRES reports the width of the bitmap selected into the memory context.
  EXPECT_EQ(mem->GetDeviceCaps(HORZRES), 10);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  mem->FillRect(Rect(0, 0, 5, 10), red);
  DeleteObject(red);

  // A monochrome bitmap: 0 bits take the destination's text colour, 1 bits its background.
  const std::uint8_t bits[2] = {0xF0, 0};
  HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
  auto monoDc = CreateCompatibleDC(nullptr);
  monoDc->SelectObject(mono);

  TSurface s(40, 40);
  EXPECT_TRUE(s.Dc->BitBlt(20, 20, 10, 10, mem.get(), 0, 0, SRCCOPY));
  // The 10 x 10 source is scaled up 2x. Source column 4 lands on destination columns 8..9 and
  // source column 5 starts at 10, which are the pixels checked at (9, 19) and (10, 19).
  EXPECT_TRUE(s.Dc->StretchBlt(0, 0, 20, 20, mem.get(), 0, 0, 10, 10, SRCCOPY));
  // A monochrome source is coloured from the destination's text and background colours, so these
  // must be set before that blit.
  s.Dc->SetTextColor(RGB(0, 128, 0));
  s.Dc->SetBkColor(RGB(255, 255, 0));
  EXPECT_TRUE(s.Dc->BitBlt(0, 30, 8, 1, monoDc.get(), 0, 0, SRCCOPY));
  // A blit with no source context fails and reports false.
  EXPECT_FALSE(s.Dc->BitBlt(0, 0, 8, 1, nullptr, 0, 0, SRCCOPY));
  const QImage& img = s.Done();
  EXPECT_EQ(img.pixel(21, 21), qRgb(255, 0, 0));
  // Destination (26, 21) comes from source column 6, which was never painted red.
  EXPECT_EQ(img.pixel(26, 21), White);
  EXPECT_EQ(img.pixel(9, 19), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(10, 19), White);
  EXPECT_EQ(img.pixel(0, 30), qRgb(255, 255, 0));
  EXPECT_EQ(img.pixel(7, 30), qRgb(0, 128, 0));

  EXPECT_FALSE(DeleteObject(bmp)) << "selected into the memory context";
  // Putting the original bitmap back releases bmp, so it can be deleted.
  mem->SelectObject(old);
  EXPECT_TRUE(DeleteObject(bmp));
  // Destroying the context releases the mono bitmap selected into it.
  monoDc.reset();
  EXPECT_TRUE(DeleteObject(mono));
}

TEST(PainterDC, StretchDIBitsCountsSourceRowsFromTheBottom) {
  // 2 x 2, 24 bits, bottom-up: bottom row red, green; top row blue, white.
  QImage src(2, 2, QImage::Format_RGB32);
  src.setPixel(0, 0, qRgb(0, 0, 255));
  src.setPixel(1, 0, White);
  src.setPixel(0, 1, qRgb(255, 0, 0));
  src.setPixel(1, 1, qRgb(0, 255, 0));
  // A packed DIB begins with a 40-byte BITMAPINFOHEADER. A 24-bit DIB has no colour table, so its
  // bits start right after the header.
  const QByteArray dib = ImageToPackedDib(src, 24);
  const QByteArrayView info(dib.constData(), 40);
  const QByteArrayView bits(dib.constData() + 40, dib.size() - 40);
  TSurface s(40, 40);
  // The return value is the number of source scan lines used: 2 here and 1 for the call below.
  EXPECT_EQ(s.Dc->StretchDIBits(0, 0, 20, 20, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
  // Source row 0 of a bottom-up DIB is its bottom row.
  EXPECT_EQ(s.Dc->StretchDIBits(20, 20, 20, 10, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, SRCCOPY),
            1);
  const QImage& img = s.Done();
  EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(15, 5), White);
  EXPECT_EQ(img.pixel(5, 15), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(15, 15), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(25, 25), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(35, 25), qRgb(0, 255, 0));
}

// A sheet of everything, written for a person to look at.
void DrawSheet(TDeviceContext& dc) {
  HFONT title = CreateFontIndirectW(Font("Arial", -24));
  HFONT serif = CreateFontIndirectW(Font("Times New Roman", -18));
  HFONT rotated = CreateFontIndirectW(Font("Arial", -16, 900));
  LOGFONTW decorated = Font("Courier New", -16);
  decorated.lfUnderline = 1;
  decorated.lfStrikeOut = 1;
  HFONT deco = CreateFontIndirectW(decorated);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(96, 96);
  dc.SetViewportExtEx(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(title);
  dc.TextOutW(10, 10, u"Device layer test sheet");
  dc.SelectObject(serif);
  dc.SetTextAlign(TA_BASELINE);
  dc.TextOutW(10, 70, u"Times: The quick brown fox jumps over the lazy dog");
  dc.SelectObject(deco);
  dc.TextOutW(10, 95, u"Courier underlined and struck");
  dc.SelectObject(rotated);
  dc.TextOutW(560, 380, u"Escapement 900");
  dc.SetTextAlign(TA_TOP);
  HBRUSH hatches[6];
  for (int h = 0; h < 6; ++h) {
    // The loop index is passed as the hatch style, from HS_HORIZONTAL (0) to HS_DIAGCROSS (5).
    hatches[h] = CreateHatchBrush(h, RGB(0, 0, 160));
    dc.FillRect(Bounds(10 + h * 60, 120, 50, 50), hatches[h]);
  }
  HPEN dash = CreatePen(PS_DASH, 0, RGB(200, 0, 0));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 120, 0));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 230, 0));
  dc.SelectObject(dash);
  dc.SelectObject(yellow);
  dc.Rectangle(10, 190, 110, 260);
  dc.SelectObject(wide);
  dc.Ellipse(130, 190, 230, 260);
  dc.RoundRect(250, 190, 350, 260, 30, 30);
  // Pie and chord take their start and end points on the box edges and run counter-clockwise.
  dc.Pie(370, 190, 470, 260, 470, 225, 420, 190);
  dc.SelectObject(GetStockObject(BLACK_PEN));
  dc.Arc(10, 280, 110, 360, 110, 320, 10, 320);
  dc.Chord(130, 280, 230, 360, 230, 320, 130, 320);
  const TPoint star[] = {{300, 280}, {320, 350}, {260, 305}, {340, 305}, {280, 350}};
  dc.Polygon(star, 5);
  dc.SelectObject(GetStockObject(WHITE_BRUSH));
  dc.SelectObject(GetStockObject(SYSTEM_FONT));
  dc.SelectObject(GetStockObject(BLACK_PEN));
  for (HGDIOBJ o : {title, serif, rotated, deco, HGDIOBJ(dash), HGDIOBJ(wide), HGDIOBJ(yellow)})
    DeleteObject(o);
  for (HBRUSH h : hatches)
    DeleteObject(h);
}

TEST(PainterDC, PdfPageKeepsPositionsAndWidths) {
  // A 300-dpi PDF page, as a printer job draws it; read back with poppler's pdftotext.
  const QString pdftotext = QStringLiteral("/usr/bin/pdftotext");
  // Skips rather than fails when poppler's tool is not installed.
  if (!QFile::exists(pdftotext)) GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("page.pdf"));
  TSize ext;
  {
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // 2480 x 3508 pixels is A4 at 300 dpi, matching the writer's page with no margins.
    TDeviceCaps caps = TDeviceCaps::Raster(2480, 3508, 300, 300, DT_RASPRINTER);
    TPainterDC dc(&painter, caps);
    HFONT font = CreateFontIndirectW(Font("Arial", -50));
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.GetTextExtentPoint32W(u"Measured", &ext);
    dc.TextOutW(600, 900, u"Measured");
    dc.SetTextAlign(TA_RIGHT);
    dc.TextOutW(2000, 1200, u"Right");
    dc.SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  QProcess p;
  // With -bbox, pdftotext prints each word with its box in PDF points. The "-" argument sends this
  // HTML to standard output.
  p.start(pdftotext, {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // Captures xMin, yMin, xMax, yMax and the word. A word that appears twice keeps its last box.
  const QRegularExpression word(QStringLiteral(
      "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(\\w+)<"));
  QHash<QString, QRectF> boxes;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    boxes.insert(m.captured(5),
                 QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
  }
  ASSERT_TRUE(boxes.contains(QStringLiteral("Measured"))) << html.toStdString();
  // 0.24 points per pixel, so x = 600 should lie at 144 pt and the right edge at 2000 should lie
  // at 480 pt.
  const double pt = 72.0 / 300; // points per device pixel
  const QRectF measured = boxes.value(QStringLiteral("Measured"));
  EXPECT_NEAR(measured.left(), 600 * pt, 0.5);
  // Checks that the PDF keeps the width the painter context measured, within one point.
  EXPECT_NEAR(measured.width(), ext.cx * pt, 1.0);
  ASSERT_TRUE(boxes.contains(QStringLiteral("Right")));
  EXPECT_NEAR(boxes.value(QStringLiteral("Right")).right(), 2000 * pt, 0.5);
}

TEST(PainterDC, TestSheetPictures) {
  for (int dpi : {96, 300}) {
    // 600 x 400 pixels at 96 dpi and 1875 x 1250 at 300 dpi, the same page size in inches.
    TSurface s(600 * dpi / 96, 400 * dpi / 96, dpi);
    DrawSheet(*s.Dc);
    const QString file = gditest::OutputDir() + QStringLiteral("/gdi-sheet-%1dpi.png").arg(dpi);
    // Checks only that the image was written. The pictures are for a person to compare.
    EXPECT_TRUE(s.Done().save(file)) << file.toStdString();
  }
}

} // namespace
