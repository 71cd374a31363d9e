// TPainterDC: GDI drawing rules realised on a QPainter. Coordinates are converted to whole device
// pixels first and drawn without antialiasing (text excepted), so the pixel rules of GDI hold:
// fills cover [Left, Right) x [Top, Bottom), one-pixel lines leave out their last pixel (a flat
// cap on Qt's cosmetic stroker), outlines of Rectangle lie inside the rectangle. Pens, brushes and
// hatch textures are built when first needed and reused while their inputs stay the same. Text
// that the font service lays out (other scripts, missing glyphs) is drawn from its shaped runs.
#include "platform/gdi/PainterDC.h"

#include "platform/gdi/FontService.h"
#include "platform/gdi/GdiObjects_p.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

using gdi_detail::Lookup;
using gdi_detail::TGdiObject;

namespace {

QColor ToQColor(COLORREF C) {
  const COLORREF d = DeviceColor(C);
  return QColor(GetRValue(d), GetGValue(d), GetBValue(d));
}

// Device pixel dash patterns of one-pixel styled pens: on, off, ...
const QList<qreal>& DashPattern(std::uint32_t Style) {
  static const QList<qreal> dash{18, 6};
  static const QList<qreal> dot{3, 3};
  static const QList<qreal> dashDot{9, 6, 3, 6};
  static const QList<qreal> dashDotDot{9, 3, 3, 3, 3, 3};
  static const QList<qreal> alternate{1, 1};
  switch (Style) {
  case PS_DASH:
    return dash;
  case PS_DOT:
    return dot;
  case PS_DASHDOT:
    return dashDot;
  case PS_DASHDOTDOT:
    return dashDotDot;
  default:
    return alternate;
  }
}

// 8x8 hatch patterns, one byte per row, most significant bit = leftmost pixel, aligned to the
// device origin.
constexpr std::uint8_t HatchRows[6][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

QPainter::CompositionMode Rop2Mode(int Rop2) {
  switch (Rop2) {
  case R2_NOTMERGEPEN:
    return QPainter::RasterOp_NotSourceAndNotDestination;
  case R2_MASKNOTPEN:
    return QPainter::RasterOp_NotSourceAndDestination;
  case R2_NOTCOPYPEN:
    return QPainter::RasterOp_NotSource;
  case R2_MASKPENNOT:
    return QPainter::RasterOp_SourceAndNotDestination;
  case R2_NOT:
    return QPainter::RasterOp_NotDestination;
  case R2_XORPEN:
    return QPainter::RasterOp_SourceXorDestination;
  case R2_NOTMASKPEN:
    return QPainter::RasterOp_NotSourceOrNotDestination;
  case R2_MASKPEN:
    return QPainter::RasterOp_SourceAndDestination;
  case R2_NOTXORPEN:
    return QPainter::RasterOp_NotSourceXorDestination;
  case R2_MERGENOTPEN:
    return QPainter::RasterOp_NotSourceOrDestination;
  case R2_MERGEPENNOT:
    return QPainter::RasterOp_SourceOrNotDestination;
  case R2_MERGEPEN:
    return QPainter::RasterOp_SourceOrDestination;
  default:
    return QPainter::CompositionMode_SourceOver;
  }
}

// The composition of a ternary raster operation that combines source and destination only.
bool SourceRopMode(std::uint32_t Rop, QPainter::CompositionMode& Mode) {
  switch (Rop) {
  case SRCCOPY:
    Mode = QPainter::CompositionMode_SourceOver;
    return true;
  case SRCPAINT:
    Mode = QPainter::RasterOp_SourceOrDestination;
    return true;
  case SRCAND:
    Mode = QPainter::RasterOp_SourceAndDestination;
    return true;
  case SRCINVERT:
    Mode = QPainter::RasterOp_SourceXorDestination;
    return true;
  case SRCERASE:
    Mode = QPainter::RasterOp_SourceAndNotDestination;
    return true;
  case NOTSRCCOPY:
    Mode = QPainter::RasterOp_NotSource;
    return true;
  case NOTSRCERASE:
    Mode = QPainter::RasterOp_NotSourceAndNotDestination;
    return true;
  case MERGEPAINT:
    Mode = QPainter::RasterOp_NotSourceOrDestination;
    return true;
  default:
    return false;
  }
}

// Integer A / B rounded to nearest, halves toward positive infinity (B > 0).
int DivRound(std::int64_t A, std::int64_t B) {
  const std::int64_t q = (2 * A + B) / (2 * B);
  return int((2 * A + B) % (2 * B) < 0 ? q - 1 : q);
}

// The pixels of a one-pixel line from A towards B, B itself left out, as horizontal or vertical
// runs handed to Run.
template <class F> void LineRuns(QPoint A, QPoint B, F&& Run) {
  const int dx = B.x() - A.x(), dy = B.y() - A.y();
  const int adx = std::abs(dx), ady = std::abs(dy);
  if (adx == 0 && ady == 0) return;
  if (adx >= ady) {
    const int sx = dx > 0 ? 1 : -1;
    int runStart = A.x(), runY = A.y();
    for (int i = 1; i <= adx; ++i) {
      const int y = i == adx ? INT32_MIN : A.y() + DivRound(std::int64_t(i) * dy, adx);
      if (y != runY) {
        const int runEnd = A.x() + (i - 1) * sx;
        Run(QRect(std::min(runStart, runEnd), runY, std::abs(runEnd - runStart) + 1, 1));
        runStart = A.x() + i * sx;
        runY = y;
      }
    }
  } else {
    const int sy = dy > 0 ? 1 : -1;
    int runStart = A.y(), runX = A.x();
    for (int i = 1; i <= ady; ++i) {
      const int x = i == ady ? INT32_MIN : A.x() + DivRound(std::int64_t(i) * dx, ady);
      if (x != runX) {
        const int runEnd = A.y() + (i - 1) * sy;
        Run(QRect(runX, std::min(runStart, runEnd), 1, std::abs(runEnd - runStart) + 1));
        runStart = A.y() + i * sy;
        runX = x;
      }
    }
  }
}

// An 8x8 brush tile repeated to 64x64: the same pattern, aligned the same way, but Qt fills
// with longer spans.
QImage Tiled(const QImage& Tile) {
  constexpr int side = 64;
  QImage big(side, side, Tile.format());
  QPainter p(&big);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (int y = 0; y < side; y += Tile.height())
    for (int x = 0; x < side; x += Tile.width())
      p.drawImage(x, y, Tile);
  return big;
}

QRect NormalRect(TPoint A, TPoint B) {
  const int l = std::min(A.X, B.X), r = std::max(A.X, B.X);
  const int t = std::min(A.Y, B.Y), b = std::max(A.Y, B.Y);
  return QRect(l, t, r - l, b - t);
}

// Extra device pixels for the blanks of a text drawn through the text layout with given
// offsets (device pixels of each unit from the start, Dx summed up): each blank takes the
// difference between its given and its natural advance; the last blank also takes what the
// other units differ, so the text ends where the offsets end.
std::vector<int> BlankExtras(const TRealizedFont& Font, QStringView Text,
                             const std::vector<int>& Offsets) {
  const std::vector<int>& natural = Font.Shaped(Text)->Advances();
  std::vector<int> extra(natural.size(), 0);
  int lastBlank = -1;
  int naturalSum = 0, extraSum = 0;
  for (std::size_t i = 0; i < natural.size(); ++i) {
    naturalSum += natural[i];
    if (Text[qsizetype(i)] != QLatin1Char(' ')) continue;
    extra[i] = Offsets[i + 1] - Offsets[i] - natural[i];
    extraSum += extra[i];
    lastBlank = int(i);
  }
  if (lastBlank >= 0) extra[std::size_t(lastBlank)] += Offsets.back() - naturalSum - extraSum;
  return extra;
}

bool IsPdf(const QPainter& P) {
  return P.paintEngine() && P.paintEngine()->type() == QPaintEngine::Pdf;
}

// Draws shaped text at the baseline start in the painter's pen. In a PDF, where the writer maps
// glyphs back to characters through the fonts' character maps alone, shaped glyphs (joined
// forms, conjuncts, reordered vowel signs) would read back wrong: there the glyphs are drawn as
// outlines and the characters follow as invisible text, each character in a font that holds it,
// spread over the place of its word in reading order.
void DrawShaped(QPainter& P, const TShapedText& Shaped) {
  if (!IsPdf(P)) {
    for (const QGlyphRun& run : Shaped.Runs())
      P.drawGlyphRun(QPointF(0, 0), run);
    return;
  }
  const QColor ink = P.pen().color();
  P.fillPath(Shaped.Outline(), ink);
  P.setPen(QColor(0, 0, 0, 0));
  const QTransform keep = P.transform();
  for (const TShapedText::TReadingChar& c : Shaped.ReadingChars()) {
    QGlyphRun run;
    run.setRawFont(c.Font);
    run.setGlyphIndexes({c.Glyph});
    run.setPositions({QPointF(0, 0)});
    P.translate(c.Left, 0);
    P.scale(c.Scale, 1);
    P.drawGlyphRun(QPointF(0, 0), run);
    P.setTransform(keep);
  }
  P.setPen(ink);
}

} // namespace

struct TPainterDC::TImpl {
  std::unique_ptr<QPainter> OwnPainter;
  QTransform Base; // the painter's own transform to device pixels (kept under our drawing)
  std::shared_ptr<QImage> Surface; // memory contexts: the selected bitmap's pixels
  bool SurfaceIsStock = false;

  // Realised pen: valid while its inputs stay the same.
  bool PenValid = false;
  LOGPEN PenFor;
  int PenWidthFor = 0;
  QPen Pen;
  int PenDeviceWidth = 1;
  bool PenStyled = false;

  // Realised brush.
  bool BrushValid = false;
  LOGBRUSH BrushFor;
  std::shared_ptr<const QImage> PatternFor;
  COLORREF TextFor = 0, BkFor = 0;
  int BkModeFor = 0;
  QBrush Brush;

  // Brushes passed to FillRect/FrameRect, the last few kept.
  struct TBrushEntry {
    LOGBRUSH Value;
    std::shared_ptr<const QImage> Pattern; // held, so its address cannot be reused meanwhile
    COLORREF Text = 0, Bk = 0;
    int BkMode = 0;
    QBrush Brush;
  };
  std::vector<TBrushEntry> Brushes;
  std::size_t NextBrush = 0;
};

TPainterDC::TPainterDC(QPainter* Painter, const TDeviceCaps& Caps)
    : TDeviceContext(Caps), FImpl(std::make_unique<TImpl>()), FPainter(Painter) {
  if (Painter && Painter->isActive()) FImpl->Base = Painter->transform();
}

TPainterDC::~TPainterDC() {
  if (FImpl->OwnPainter && FImpl->OwnPainter->isActive()) FImpl->OwnPainter->end();
}

std::unique_ptr<TPainterDC> TPainterDC::ForImage(QImage* Image, int DpiX, int DpiY,
                                                 int Technology) {
  auto caps = TDeviceCaps::Raster(Image->width(), Image->height(), DpiX, DpiY, Technology);
  auto dc = std::unique_ptr<TPainterDC>(new TPainterDC(nullptr, caps));
  dc->FImpl->OwnPainter = std::make_unique<QPainter>(Image);
  dc->FPainter = dc->FImpl->OwnPainter.get();
  return dc;
}

std::unique_ptr<TPainterDC> TPainterDC::CreateMemoryDC(int DpiX, int DpiY) {
  auto caps = TDeviceCaps::Raster(1, 1, DpiX, DpiY, DT_RASDISPLAY);
  auto dc = std::unique_ptr<TPainterDC>(new TPainterDC(nullptr, caps));
  dc->FMemory = true;
  dc->FImpl->OwnPainter = std::make_unique<QPainter>();
  dc->SelectObject(gdi_detail::DefaultBitmap());
  return dc;
}

std::unique_ptr<TDeviceContext> CreateCompatibleDC(HDC Reference) {
  const int dpiX = Reference ? Reference->GetDeviceCaps(LOGPIXELSX) : 96;
  const int dpiY = Reference ? Reference->GetDeviceCaps(LOGPIXELSY) : 96;
  return TPainterDC::CreateMemoryDC(dpiX, dpiY);
}

void TPainterDC::SetPainter(QPainter* Painter) {
  FPainter = Painter;
  FImpl->Base = Painter && Painter->isActive() ? Painter->transform() : QTransform();
  FImpl->PenValid = false;
  FImpl->BrushValid = false;
}

const QImage* TPainterDC::SurfaceImage() const {
  return FMemory && FImpl->Surface ? FImpl->Surface.get() : nullptr;
}

bool TPainterDC::AcceptBitmap(HBITMAP Bitmap) {
  if (!FMemory) return false;
  const TGdiObject o = Lookup(Bitmap);
  if (o.Type != OBJ_BITMAP || !o.Bitmap) return false;
  QPainter& p = *FImpl->OwnPainter;
  if (p.isActive()) p.end();
  FImpl->Surface = o.Bitmap;
  FImpl->SurfaceIsStock = o.Stock;
  FPainter = nullptr; // begun on first drawing (monochrome bitmaps stay monochrome till then)
  return true;
}

// ---------------------------------------------------------------------------------------------

bool TPainterDC::Draw(const TDrawCall& Call) {
  const TDcState& s = State();
  if (FMemory && !FPainter) {
    if (!FImpl->Surface || FImpl->SurfaceIsStock) return false;
    QImage& surface = *FImpl->Surface;
    if (surface.format() == QImage::Format_Mono || surface.format() == QImage::Format_MonoLSB ||
        surface.format() == QImage::Format_Indexed8)
      surface = surface.convertToFormat(QImage::Format_RGB32);
    if (!FImpl->OwnPainter->begin(&surface)) return false;
    FPainter = FImpl->OwnPainter.get();
  }
  if (!FPainter || !FPainter->isActive()) return false;
  QPainter& p = *FPainter;
  const bool rasterOps =
      p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);

  // Device clip, identity transform, aliased shapes.
  p.setTransform(FImpl->Base);
  if (s.HasClip)
    p.setClipRegion(s.Clip);
  else
    p.setClipping(false);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrushOrigin(0, 0);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);

  auto dev = [&](TPoint L) {
    const TPoint d = LPtoDP(L);
    return QPoint(d.X, d.Y);
  };

  // The pen, realised from the selected LOGPEN at this mapping.
  auto realisePen = [&]() {
    TImpl& m = *FImpl;
    const int logicalWidth = s.LogPen.lopnWidth.X;
    if (m.PenValid && m.PenFor == s.LogPen && m.PenWidthFor == LenLPtoDPX(logicalWidth) &&
        m.BkModeFor == s.BkMode)
      return;
    const std::uint32_t style = s.LogPen.lopnStyle & PS_STYLE_MASK;
    const int width = logicalWidth > 0 ? std::max(1, LenLPtoDPX(logicalWidth)) : 1;
    m.PenFor = s.LogPen;
    m.PenWidthFor = LenLPtoDPX(logicalWidth);
    m.BkModeFor = s.BkMode;
    m.PenDeviceWidth = width;
    m.PenStyled = false;
    if (style == PS_NULL) {
      m.Pen = QPen(Qt::NoPen);
    } else {
      QPen pen(ToQColor(s.LogPen.lopnColor));
      if (width <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (style >= PS_DASH && style <= PS_DASHDOTDOT) {
          pen.setDashPattern(DashPattern(style));
          m.PenStyled = true;
        } else if (style == PS_ALTERNATE) {
          pen.setDashPattern(DashPattern(PS_ALTERNATE));
          m.PenStyled = true;
        }
      } else {
        pen.setWidth(width);
        const std::uint32_t cap = s.LogPen.lopnStyle & PS_ENDCAP_MASK;
        const std::uint32_t join = s.LogPen.lopnStyle & PS_JOIN_MASK;
        pen.setCapStyle(cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                        : cap == PS_ENDCAP_FLAT ? Qt::FlatCap
                                                : Qt::RoundCap);
        pen.setJoinStyle(join == PS_JOIN_BEVEL   ? Qt::BevelJoin
                         : join == PS_JOIN_MITER ? Qt::MiterJoin
                                                 : Qt::RoundJoin);
      }
      m.Pen = pen;
    }
    m.PenValid = true;
  };

  // A brush from a description: hatches and patterns take the context's colours.
  auto makeBrush = [&](const LOGBRUSH& B, const std::shared_ptr<const QImage>& Pattern) {
    switch (B.lbStyle) {
    case BS_SOLID:
      return QBrush(ToQColor(B.lbColor));
    case BS_HATCHED: {
      // Opaque tiles take Qt's fast copy path; transparent gaps need alpha.
      QImage tile(8, 8,
                  s.BkMode == OPAQUE ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
      const QRgb fore = ToQColor(B.lbColor).rgb();
      const QRgb back = s.BkMode == OPAQUE ? ToQColor(s.BkColor).rgb() : 0;
      const auto& rows = HatchRows[std::min<std::uintptr_t>(B.lbHatch, HS_DIAGCROSS)];
      for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x)
          line[x] = (rows[y] & (0x80 >> x)) ? fore : back;
      }
      return QBrush(Tiled(tile));
    }
    case BS_PATTERN: {
      if (!Pattern) return QBrush(Qt::NoBrush);
      QImage tile = *Pattern;
      if (tile.format() == QImage::Format_Mono || tile.format() == QImage::Format_MonoLSB) {
        // Monochrome patterns: 0 bits in the text colour, 1 bits in the background colour.
        tile.setColorTable({ToQColor(s.TextColor).rgb(), ToQColor(s.BkColor).rgb()});
      }
      return QBrush(Tiled(tile.convertToFormat(QImage::Format_RGB32)));
    }
    default:
      return QBrush(Qt::NoBrush);
    }
  };

  auto realiseBrush = [&]() {
    TImpl& m = *FImpl;
    if (m.BrushValid && m.BrushFor == s.LogBrush && m.PatternFor == s.BrushPattern &&
        m.TextFor == s.TextColor && m.BkFor == s.BkColor && m.BkModeFor == s.BkMode)
      return;
    m.Brush = makeBrush(s.LogBrush, s.BrushPattern);
    m.BrushFor = s.LogBrush;
    m.PatternFor = s.BrushPattern;
    m.TextFor = s.TextColor;
    m.BkFor = s.BkColor;
    m.BkModeFor = s.BkMode;
    m.BrushValid = true;
  };

  // Pen mix (ROP2) for lines and shape outlines and fills.
  auto applyRop2 = [&]() -> bool {
    if (s.Rop2 == R2_NOP) return false;
    if (s.Rop2 == R2_COPYPEN || s.Rop2 == R2_BLACK || s.Rop2 == R2_WHITE || !rasterOps) return true;
    p.setCompositionMode(Rop2Mode(s.Rop2));
    return true;
  };
  auto penForDraw = [&]() {
    QPen pen = FImpl->Pen;
    if (s.Rop2 == R2_BLACK)
      pen.setColor(Qt::black);
    else if (s.Rop2 == R2_WHITE)
      pen.setColor(Qt::white);
    return pen;
  };
  auto brushForDraw = [&]() {
    QBrush brush = FImpl->Brush;
    if (brush.style() != Qt::NoBrush && (s.Rop2 == R2_BLACK || s.Rop2 == R2_WHITE))
      brush = QBrush(s.Rop2 == R2_BLACK ? Qt::black : Qt::white);
    return brush;
  };

  // Styled one-pixel pens fill their gaps with the background colour in OPAQUE mode.
  auto strokeGaps = [&](auto&& Stroke) {
    if (FImpl->PenStyled && s.BkMode == OPAQUE) {
      QPen gap = FImpl->Pen;
      gap.setStyle(Qt::SolidLine);
      gap.setColor(ToQColor(s.BkColor));
      p.setPen(gap);
      p.setBrush(Qt::NoBrush);
      Stroke();
    }
  };

  // The pixel runs of solid one-pixel lines, in the pen's colour: one run as a rectangle, many
  // (slanted lines) as single points through the painter's point path.
  auto fillRuns = [&](const QList<QRect>& Runs) {
    const QColor c = penForDraw().color();
    if (Runs.size() == 1) {
      p.fillRect(Runs.front(), c);
      return;
    }
    QPolygon points;
    for (const QRect& r : Runs)
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          points.append(QPoint(x, y));
    QPen pen(c, 1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.drawPoints(points);
  };

  // Shape box in device pixels: the pixels [l, r) x [t, b).
  auto deviceBox = [&](TPoint A, TPoint B) { return NormalRect(LPtoDP(A), LPtoDP(B)); };

  switch (Call.Op) {
  case TDrawOp::LineTo:
  case TDrawOp::Polyline: {
    realisePen();
    if (FImpl->Pen.style() == Qt::NoPen || !applyRop2()) return true;
    QPolygon poly;
    poly.reserve(qsizetype(Call.Points.size()));
    for (const TPoint& pt : Call.Points)
      poly.append(dev(pt));
    if (poly.size() == 2 && poly[0] == poly[1]) return true;
    if (FImpl->PenDeviceWidth == 1 && !FImpl->PenStyled) {
      // Solid one-pixel lines: GDI's pixels exactly, each segment without its last pixel.
      QList<QRect> runs;
      for (qsizetype i = 0; i + 1 < poly.size(); ++i)
        LineRuns(poly[i], poly[i + 1], [&](const QRect& r) { runs.append(r); });
      fillRuns(runs);
      return true;
    }
    auto stroke = [&] {
      if (poly.size() == 2)
        p.drawLine(poly[0], poly[1]);
      else
        p.drawPolyline(poly);
    };
    strokeGaps(stroke);
    p.setPen(penForDraw());
    p.setBrush(Qt::NoBrush);
    stroke();
    return true;
  }

  case TDrawOp::Polygon:
  case TDrawOp::PolyPolygon: {
    realisePen();
    realiseBrush();
    if (!applyRop2()) return true;
    QPainterPath path;
    path.setFillRule(s.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    std::size_t at = 0;
    const std::size_t polygons = Call.Op == TDrawOp::Polygon ? 1 : Call.Counts.size();
    for (std::size_t k = 0; k < polygons; ++k) {
      const std::size_t n =
          Call.Op == TDrawOp::Polygon ? Call.Points.size() : std::size_t(Call.Counts[k]);
      QPolygon poly;
      for (std::size_t i = 0; i < n; ++i)
        poly.append(dev(Call.Points[at + i]));
      at += n;
      path.addPolygon(QPolygonF(poly));
      path.closeSubpath();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(brushForDraw());
    if (p.brush().style() != Qt::NoBrush) p.drawPath(path);
    if (FImpl->Pen.style() != Qt::NoPen && FImpl->PenDeviceWidth == 1 && !FImpl->PenStyled) {
      QList<QRect> runs;
      for (const QPolygonF& sub : path.toSubpathPolygons()) {
        for (qsizetype i = 0; i + 1 < sub.size(); ++i)
          LineRuns(sub[i].toPoint(), sub[i + 1].toPoint(), [&](const QRect& r) { runs.append(r); });
      }
      fillRuns(runs);
    } else if (FImpl->Pen.style() != Qt::NoPen) {
      strokeGaps([&] { p.drawPath(path); });
      p.setPen(penForDraw());
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
    return true;
  }

  case TDrawOp::Rectangle:
  case TDrawOp::RoundRect:
  case TDrawOp::Ellipse:
  case TDrawOp::Arc:
  case TDrawOp::Chord:
  case TDrawOp::Pie: {
    realisePen();
    realiseBrush();
    if (!applyRop2()) return true;
    QRect box = deviceBox(Call.Points[0], Call.Points[1]);
    if (box.width() < 1 || box.height() < 1) return true;
    const bool nullPen = FImpl->Pen.style() == Qt::NoPen;
    const int w = nullPen ? 0 : FImpl->PenDeviceWidth;
    const bool insideFrame = (s.LogPen.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME && w > 1;
    // The outline's path: pixel centres of the box's outer pixels; an inside-frame pen keeps its
    // whole width inside the box.
    QRectF path(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
    if (insideFrame) path.adjust((w - 1) / 2.0, (w - 1) / 2.0, -(w - 1) / 2.0, -(w - 1) / 2.0);
    const QBrush brush = brushForDraw();
    const bool fill = brush.style() != Qt::NoBrush && Call.Op != TDrawOp::Arc;

    if (Call.Op == TDrawOp::Rectangle && (nullPen || w == 1)) {
      // Exact pixels: a one-pixel frame inside [l, r) x [t, b); without a pen GDI fills one
      // pixel less to the right and bottom.
      if (fill) {
        const QRect inner = nullPen ? box.adjusted(0, 0, -1, -1) : box.adjusted(1, 1, -1, -1);
        if (inner.isValid()) p.fillRect(inner, brush);
      }
      if (!nullPen) {
        const QRect edges[4] = {QRect(box.left(), box.top(), box.width(), 1),
                                QRect(box.left(), box.bottom(), box.width(), 1),
                                QRect(box.left(), box.top() + 1, 1, box.height() - 2),
                                QRect(box.right(), box.top() + 1, 1, box.height() - 2)};
        if (FImpl->PenStyled) {
          auto stroke = [&] { p.drawRect(box.adjusted(0, 0, -1, -1)); };
          strokeGaps(stroke);
          QPen pen = penForDraw();
          pen.setCapStyle(Qt::SquareCap);
          p.setPen(pen);
          p.setBrush(Qt::NoBrush);
          stroke();
        } else {
          const QColor c = penForDraw().color();
          for (const QRect& e : edges)
            if (e.isValid()) p.fillRect(e, c);
        }
      }
      return true;
    }

    auto shape = [&]() {
      switch (Call.Op) {
      case TDrawOp::Rectangle:
        p.drawRect(path);
        break;
      case TDrawOp::RoundRect: {
        const qreal rx = std::abs(LenLPtoDPX(Call.Points[2].X)) / 2.0;
        const qreal ry = std::abs(LenLPtoDPY(Call.Points[2].Y)) / 2.0;
        p.drawRoundedRect(path, rx, ry, Qt::AbsoluteSize);
        break;
      }
      case TDrawOp::Ellipse:
        p.drawEllipse(path);
        break;
      default: {
        // Angles of the radial lines through the start and end points, as parametric angles
        // of the ellipse so the arc ends on those lines.
        const QPointF c = path.center();
        const qreal rx = std::max<qreal>(path.width() / 2, 0.5);
        const qreal ry = std::max<qreal>(path.height() / 2, 0.5);
        auto angle = [&](TPoint L) {
          const QPoint d = dev(L);
          const qreal theta = std::atan2(-(d.y() - c.y()), d.x() - c.x());
          const qreal t = std::atan2(std::sin(theta) / ry, std::cos(theta) / rx);
          return t * 180 / std::numbers::pi;
        };
        const qreal a0 = angle(Call.Points[2]);
        const qreal a1 = angle(Call.Points[3]);
        // Counter-clockwise as seen on the device; a y-flipping mapping reverses the sense.
        bool ccw = s.ArcDirection == AD_COUNTERCLOCKWISE;
        if ((s.ViewportExt.cy < 0) != (s.WindowExt.cy < 0)) ccw = !ccw;
        if ((s.ViewportExt.cx < 0) != (s.WindowExt.cx < 0)) ccw = !ccw;
        qreal span = ccw ? a1 - a0 : a0 - a1;
        while (span <= 0)
          span += 360;
        while (span > 360)
          span -= 360;
        if (!ccw) span = -span;
        const int start16 = int(std::lround(a0 * 16));
        const int span16 = int(std::lround(span * 16));
        if (Call.Op == TDrawOp::Arc)
          p.drawArc(path, start16, span16);
        else if (Call.Op == TDrawOp::Chord)
          p.drawChord(path, start16, span16);
        else
          p.drawPie(path, start16, span16);
        break;
      }
      }
    };
    if (fill) {
      p.setPen(Qt::NoPen);
      p.setBrush(brush);
      shape();
    }
    if (!nullPen) {
      strokeGaps([&] { shape(); });
      p.setPen(penForDraw());
      p.setBrush(Qt::NoBrush);
      shape();
    }
    return true;
  }

  case TDrawOp::FillRect:
  case TDrawOp::FrameRect: {
    const QRect box =
        deviceBox(TPoint{Call.Rect.Left, Call.Rect.Top}, TPoint{Call.Rect.Right, Call.Rect.Bottom});
    if (box.isEmpty()) return true;
    QBrush brush;
    auto& cache = FImpl->Brushes;
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const TImpl::TBrushEntry& e) {
      return e.Value == Call.BrushValue && e.Pattern == Call.BrushPattern &&
             e.Text == s.TextColor && e.Bk == s.BkColor && e.BkMode == s.BkMode;
    });
    if (hit != cache.end()) {
      brush = hit->Brush;
    } else {
      brush = makeBrush(Call.BrushValue, Call.BrushPattern);
      TImpl::TBrushEntry entry{Call.BrushValue, Call.BrushPattern, s.TextColor,
                               s.BkColor,       s.BkMode,          brush};
      constexpr std::size_t kept = 8;
      if (cache.size() < kept)
        cache.push_back(entry);
      else
        cache[FImpl->NextBrush++ % kept] = entry;
    }
    if (brush.style() == Qt::NoBrush) return true;
    if (Call.Op == TDrawOp::FillRect) {
      p.fillRect(box, brush);
      return true;
    }
    const int bx = std::max(1, LenLPtoDPX(1)), by = std::max(1, LenLPtoDPY(1));
    p.fillRect(QRect(box.left(), box.top(), box.width(), by), brush);
    p.fillRect(QRect(box.left(), box.bottom() + 1 - by, box.width(), by), brush);
    p.fillRect(QRect(box.left(), box.top() + by, bx, box.height() - 2 * by), brush);
    p.fillRect(QRect(box.right() + 1 - bx, box.top() + by, bx, box.height() - 2 * by), brush);
    return true;
  }

  case TDrawOp::InvertRect: {
    const QRect box =
        deviceBox(TPoint{Call.Rect.Left, Call.Rect.Top}, TPoint{Call.Rect.Right, Call.Rect.Bottom});
    if (box.isEmpty() || !rasterOps) return rasterOps;
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(box, Qt::white);
    return true;
  }

  case TDrawOp::SetPixel: {
    const QPoint d = dev(Call.Points[0]);
    const TDeviceCaps& caps = Caps();
    if (d.x() < 0 || d.y() < 0 || (caps.HorzRes > 0 && d.x() >= caps.HorzRes) ||
        (caps.VertRes > 0 && d.y() >= caps.VertRes))
      return false;
    if (s.HasClip && !s.Clip.contains(d)) return false;
    p.fillRect(QRect(d, QSize(1, 1)), ToQColor(Call.Color));
    return true;
  }

  case TDrawOp::TextOut:
  case TDrawOp::ExtTextOut: {
    const TRealizedFont& font = RealizedFont();
    const TEXTMETRICW& tm = font.Metrics();
    const qsizetype n = Call.Text.size();
    // Device offsets of each unit from the text's start along the baseline; text that needs the
    // text layout is drawn from its shaped runs instead.
    std::vector<int> offsets(std::size_t(n) + 1, 0);
    if (!Call.Dx.empty()) {
      std::int64_t sum = 0;
      for (qsizetype i = 0; i < n; ++i) {
        sum += Call.Dx[std::size_t(i)];
        offsets[std::size_t(i) + 1] = LenLPtoDPX(int(sum));
      }
    }
    std::shared_ptr<const TShapedText> shaped;
    if (font.NeedsLayout(Call.Text)) {
      shaped = font.Shaped(Call.Text, Call.Dx.empty() ? std::vector<int>()
                                                      : BlankExtras(font, Call.Text, offsets));
    } else if (Call.Dx.empty()) {
      std::vector<int> adv(static_cast<std::size_t>(n));
      font.Advances(Call.Text, adv.data());
      for (qsizetype i = 0; i < n; ++i)
        offsets[std::size_t(i) + 1] = offsets[std::size_t(i)] + adv[std::size_t(i)];
    }
    const int width = shaped ? shaped->Width() : offsets.back();
    const QPoint ref = dev(Call.Points[0]);
    const int esc = font.LogFont().lfEscapement % 3600;
    const double angle = esc * std::numbers::pi / 1800.0;
    const double ux = std::cos(angle), uy = -std::sin(angle); // along the baseline
    const double vx = std::sin(angle), vy = std::cos(angle);  // down, across the baseline
    double along = 0; // start of the text from the reference point, along the baseline
    switch (s.TextAlign & TA_HORZ_MASK) {
    case TA_RIGHT:
      along = -width;
      break;
    case TA_CENTER:
      along = -(width / 2);
      break;
    default:
      break;
    }
    double down = 0; // baseline from the reference point, across it
    switch (s.TextAlign & TA_VERT_MASK) {
    case TA_BASELINE:
      break;
    case TA_BOTTOM:
      down = -tm.tmDescent;
      break;
    default:
      down = tm.tmAscent;
      break;
    }

    QRect rect;
    if (Call.HasRect)
      rect = deviceBox(TPoint{Call.Rect.Left, Call.Rect.Top},
                       TPoint{Call.Rect.Right, Call.Rect.Bottom});
    if (Call.HasRect && (Call.Options & ETO_OPAQUE)) p.fillRect(rect, ToQColor(s.BkColor));
    if (n == 0) return true;
    if (Call.HasRect && (Call.Options & ETO_CLIPPED)) {
      if (s.HasClip)
        p.setClipRegion(s.Clip.intersected(rect));
      else
        p.setClipRect(rect);
    }

    // Work in the text's own frame: origin at the baseline start, x along the baseline.
    p.translate(ref.x() + along * ux + down * vx, ref.y() + along * uy + down * vy);
    if (esc != 0) p.rotate(-esc / 10.0);
    if (s.BkMode == OPAQUE)
      p.fillRect(QRect(0, -tm.tmAscent, width, tm.tmHeight), ToQColor(s.BkColor));

    const std::uint8_t quality = font.LogFont().lfQuality;
    p.setRenderHint(QPainter::Antialiasing, quality != NONANTIALIASED_QUALITY);
    p.setRenderHint(QPainter::TextAntialiasing, quality != NONANTIALIASED_QUALITY);
    p.setPen(ToQColor(s.TextColor));
    const double scale = font.HorizontalScale();
    if (scale != 1) p.scale(scale, 1);
    if (shaped) {
      DrawShaped(p, *shaped);
    } else if (font.RawFont().isValid()) {
      QList<quint32> glyphs;
      QList<QPointF> positions;
      glyphs.reserve(n);
      positions.reserve(n);
      for (qsizetype i = 0; i < n; ++i) {
        char32_t c = Call.Text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && Call.Text[i + 1].isLowSurrogate())
          c = QChar::surrogateToUcs4(Call.Text[i].unicode(), Call.Text[i + 1].unicode());
        else if (QChar::isLowSurrogate(c))
          continue;
        if (c < 0x20) continue; // control characters draw nothing
        glyphs.append(font.GlyphIndex(c));
        positions.append(QPointF(offsets[std::size_t(i)] / scale, 0));
      }
      QGlyphRun run;
      run.setRawFont(font.RawFont());
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
      p.drawGlyphRun(QPointF(0, 0), run);
    }
    if (scale != 1) p.scale(1 / scale, 1);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (tm.tmUnderlined)
      p.fillRect(QRect(0, font.UnderlinePosition(), width, font.UnderlineThickness()),
                 ToQColor(s.TextColor));
    if (tm.tmStruckOut)
      p.fillRect(QRect(0, -font.StrikeoutPosition(), width, font.StrikeoutThickness()),
                 ToQColor(s.TextColor));
    p.setTransform(FImpl->Base);
    return true;
  }

  case TDrawOp::PatBlt:
  case TDrawOp::BitBlt:
  case TDrawOp::StretchBlt:
  case TDrawOp::StretchDIBits: {
    const QPoint a = dev(TPoint{Call.Rect.Left, Call.Rect.Top});
    const QPoint b = dev(TPoint{Call.Rect.Right, Call.Rect.Bottom});
    const QRect target = NormalRect(TPoint{a.x(), a.y()}, TPoint{b.x(), b.y()});
    if (target.isEmpty()) return true;
    const bool mirrorX = b.x() < a.x(), mirrorY = b.y() < a.y();
    // Operations on the destination and the brush only.
    switch (Call.Rop) {
    case BLACKNESS:
      p.fillRect(target, Qt::black);
      return true;
    case WHITENESS:
      p.fillRect(target, Qt::white);
      return true;
    case DSTINVERT:
      if (!rasterOps) return false;
      p.setCompositionMode(QPainter::RasterOp_NotDestination);
      p.fillRect(target, Qt::white);
      return true;
    case PATCOPY:
    case PATINVERT: {
      realiseBrush();
      if (FImpl->Brush.style() == Qt::NoBrush) return true;
      if (Call.Rop == PATINVERT) {
        if (!rasterOps) return false;
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      }
      p.fillRect(target, FImpl->Brush);
      return true;
    }
    default:
      break;
    }
    QPainter::CompositionMode mode;
    if (Call.Op == TDrawOp::PatBlt || !SourceRopMode(Call.Rop, mode)) return false;
    if (mode != QPainter::CompositionMode_SourceOver) {
      if (!rasterOps) return false;
      p.setCompositionMode(mode);
    }
    QImage image;
    QRect source;
    if (Call.Op == TDrawOp::StretchDIBits) {
      image = *Call.Image;
      source =
          QRect(Call.SrcRect.Left, Call.SrcRect.Top, Call.SrcRect.Width(), Call.SrcRect.Height())
              .normalized();
    } else {
      const QImage* src = Call.Source->SurfaceImage();
      if (!src) return false;
      image = *src;
      const TPoint sa = Call.Source->LPtoDP(TPoint{Call.SrcRect.Left, Call.SrcRect.Top});
      const TPoint sb = Call.Source->LPtoDP(TPoint{Call.SrcRect.Right, Call.SrcRect.Bottom});
      source = NormalRect(sa, sb);
      if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        // Monochrome to colour: 0 bits take the text colour, 1 bits the background colour.
        image.setColorTable({ToQColor(s.TextColor).rgb(), ToQColor(s.BkColor).rgb()});
      }
    }
    if (source.isEmpty()) return true;
    if (mirrorX || mirrorY) {
      image = image.copy(source).mirrored(mirrorX, mirrorY);
      source = image.rect();
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, s.StretchBltMode == HALFTONE);
    p.drawImage(target, image, source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    return true;
  }
  }
  return false;
}

} // namespace platform
