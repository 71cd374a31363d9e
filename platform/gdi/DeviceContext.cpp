// The device-context state machine: mapping, attributes, object selection, clipping, saved
// states, text measuring, and the checks every drawing call passes before the implementation
// paints or records it.
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/GdiObjects_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

using gdi_detail::Hold;
using gdi_detail::Lookup;
using gdi_detail::TGdiObject;

namespace {

// Value * Num / Den rounded to nearest, halves away from zero (Den != 0).
int ScaleRound(std::int64_t Value, std::int64_t Num, std::int64_t Den) {
  // The product is formed in 64 bits, and a negative denominator is moved onto the numerator so
  // the rounding step below only ever divides by a positive Den. For example, ScaleRound(5, 1, 2)
  // gives p = 5 and q = (10 + 2) / 4 = 3, and ScaleRound(-5, 1, 2) gives -((10 + 2) / 4) = -3. A
  // result outside the 32-bit range is clamped instead of wrapping.
  std::int64_t p = Value * Num;
  if (Den < 0) {
    p = -p;
    Den = -Den;
  }
  const std::int64_t q = p >= 0 ? (2 * p + Den) / (2 * Den) : -((-2 * p + Den) / (2 * Den));
  return int(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

// Logical units per inch of the fixed metric mapping modes.
int MetricUnitsPerInch(int Mode) {
  // Zero means "not a fixed metric mode" for MM_TEXT, MM_ISOTROPIC, MM_ANISOTROPIC and any unknown
  // value. ApplyMapMode relies on this by testing the result directly in its if-condition.
  switch (Mode) {
  case MM_LOMETRIC:
    return 254;
  case MM_HIMETRIC:
    return 2540;
  case MM_LOENGLISH:
    return 100;
  case MM_HIENGLISH:
    return 1000;
  case MM_TWIPS:
    return 1440;
  default:
    return 0;
  }
}

// Only in these two modes may SetWindowExtEx and SetViewportExtEx change the extents. In every
// other mode ApplyMapMode sets the extents itself.
bool IsScalable(int Mode) {
  return Mode == MM_ISOTROPIC || Mode == MM_ANISOTROPIC;
}

// DrawOpName indexes this table by int(TDrawOp). The 20 entries must therefore stay in the same
// order as TDrawOp's enumerators.
constexpr const char* DrawOpNames[] = {
    "LineTo",   "Polyline",    "Polygon", "PolyPolygon", "Rectangle",  "RoundRect",    "Ellipse",
    "Arc",      "Chord",       "Pie",     "FillRect",    "FrameRect",  "InvertRect",   "SetPixel",
    "TextOutW", "ExtTextOutW", "PatBlt",  "BitBlt",      "StretchBlt", "StretchDIBits"};

// Whether a ternary raster operation reads the source.
bool UsesSource(std::uint32_t Rop) {
  // The operation index is the third byte of the code. Bits 2, 3, 6 and 7 of the index are the
  // outputs where the source bit is set; bits 0, 1, 4 and 5 are the same pattern and destination
  // inputs with the source clear. If both halves agree, the source never changes the result. An
  // index of 0xF0 gives 0x30 on both sides, so no source is read; 0xCC gives 0x33 against 0x00, so
  // the source is read.
  const std::uint32_t code = (Rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}

} // namespace

// There is no range check, so Op must be one of the table's enumerators.
const char* DrawOpName(TDrawOp Op) {
  return DrawOpNames[int(Op)];
}

// For anything but a display, the physical page size is set equal to the pixel size. A display
// keeps the TDeviceCaps defaults for PhysicalWidth and PhysicalHeight.
TDeviceCaps TDeviceCaps::Raster(int Width, int Height, int DpiX, int DpiY, int Technology) {
  TDeviceCaps caps;
  caps.Technology = Technology;
  caps.LogPixelsX = DpiX;
  caps.LogPixelsY = DpiY;
  caps.HorzRes = Width;
  caps.VertRes = Height;
  if (Technology != DT_RASDISPLAY) {
    caps.PhysicalWidth = Width;
    caps.PhysicalHeight = Height;
  }
  return caps;
}

// ---------------------------------------------------------------------------------------------

TDeviceContext::TDeviceContext(const TDeviceCaps& Caps) : FCaps(Caps) {
  // A non-positive DPI becomes 96. This keeps HORZSIZE, VERTSIZE and the metric mapping modes from
  // dividing by zero or flipping sign.
  if (FCaps.LogPixelsX <= 0) FCaps.LogPixelsX = 96;
  if (FCaps.LogPixelsY <= 0) FCaps.LogPixelsY = 96;
  // The defaults are selected through SelectObject so that each slot takes a hold. The destructor
  // later releases one hold per slot.
  SelectObject(gdi_detail::DefaultFont());
  SelectObject(gdi_detail::DefaultPen());
  SelectObject(gdi_detail::DefaultBrush());
}

TDeviceContext::~TDeviceContext() {
  // Each state, current or saved, owns one hold per slot: SetSelected and SaveDC each took one.
  // Releasing all of them balances those holds.
  auto release = [](const TDcState& s) {
    Hold(s.Font, -1);
    Hold(s.Pen, -1);
    Hold(s.Brush, -1);
    Hold(s.Bitmap, -1);
  };
  release(FState);
  for (const auto& s : FSaved)
    release(s);
}

void TDeviceContext::StateCall(const char*, std::initializer_list<std::int64_t>) {}

// The base context refuses every bitmap, so SelectObject answers 0 for bitmaps unless a derived
// context overrides this.
bool TDeviceContext::AcceptBitmap(HBITMAP) {
  return false;
}

// HORZRES and VERTRES also give the default clip box in GetClipBox and the base region in
// ExcludeClipRect.
void TDeviceContext::SetDeviceSize(int Width, int Height) {
  FCaps.HorzRes = Width;
  FCaps.VertRes = Height;
}

int TDeviceContext::GetDeviceCaps(int Index) const {
  switch (Index) {
  case DRIVERVERSION:
    return 0x4000;
  case TECHNOLOGY:
    return FCaps.Technology;
  case HORZSIZE:
    // Millimetres are pixels * 25.4 / dpi, written as 254 / (dpi * 10) to stay in integers. For
    // example, 1920 pixels at 96 dpi gives ScaleRound(1920, 254, 960) = 508.
    return ScaleRound(FCaps.HorzRes, 254, std::int64_t(FCaps.LogPixelsX) * 10);
  case VERTSIZE:
    return ScaleRound(FCaps.VertRes, 254, std::int64_t(FCaps.LogPixelsY) * 10);
  case HORZRES:
    return FCaps.HorzRes;
  case VERTRES:
    return FCaps.VertRes;
  case BITSPIXEL:
    return FCaps.BitsPixel;
  case PLANES:
    return FCaps.Planes;
  case NUMBRUSHES:
  case NUMPENS:
    return -1;
  case NUMCOLORS:
    return FCaps.NumColors;
  case SIZEPALETTE:
    return FCaps.SizePalette;
  case RASTERCAPS:
    return FCaps.RasterCaps;
  case CURVECAPS:
  case LINECAPS:
  case POLYGONALCAPS:
    return 0xFF;
  case TEXTCAPS:
    return 0x7807;
  case CLIPCAPS:
    return 1;
  case COLORRES:
    return 24;
  case ASPECTX:
    // With equal DPI on both axes the fixed answers are 36, 36 and 51. Otherwise each aspect
    // answers the other axis's DPI, and ASPECTXY answers the hypotenuse of both. At 96 x 192 dpi
    // this gives ASPECTX = 192, ASPECTY = 96 and ASPECTXY = lround(214.66) = 215.
    return FCaps.LogPixelsX == FCaps.LogPixelsY ? 36 : FCaps.LogPixelsY;
  case ASPECTY:
    return FCaps.LogPixelsX == FCaps.LogPixelsY ? 36 : FCaps.LogPixelsX;
  case ASPECTXY:
    return FCaps.LogPixelsX == FCaps.LogPixelsY
               ? 51
               : int(std::lround(std::hypot(FCaps.LogPixelsX, FCaps.LogPixelsY)));
  case LOGPIXELSX:
    return FCaps.LogPixelsX;
  case LOGPIXELSY:
    return FCaps.LogPixelsY;
  case PHYSICALWIDTH:
    return FCaps.PhysicalWidth;
  case PHYSICALHEIGHT:
    return FCaps.PhysicalHeight;
  case PHYSICALOFFSETX:
    return FCaps.PhysicalOffsetX;
  case PHYSICALOFFSETY:
    return FCaps.PhysicalOffsetY;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Mapping

void TDeviceContext::ApplyMapMode() {
  // MM_TEXT maps 1:1. A metric mode maps one inch of logical units onto LogPixels device pixels,
  // with the y viewport negated so that logical y grows upward. In MM_LOMETRIC at 96 dpi, 254
  // logical units become 96 pixels.
  TDcState& s = FState;
  if (s.MapMode == MM_TEXT) {
    s.WindowExt = {1, 1};
    s.ViewportExt = {1, 1};
  } else if (const int units = MetricUnitsPerInch(s.MapMode)) {
    s.WindowExt = {units, units};
    s.ViewportExt = {FCaps.LogPixelsX, -FCaps.LogPixelsY};
  } else if (s.MapMode == MM_ISOTROPIC) {
    // Equal scales on both axes: the larger one shrinks to the smaller, signs kept.
    const std::int64_t wx = std::abs(s.WindowExt.cx), wy = std::abs(s.WindowExt.cy);
    const std::int64_t vx = std::abs(s.ViewportExt.cx), vy = std::abs(s.ViewportExt.cy);
    // In isotropic mode the axis with the larger ratio is shrunk to match the other. For example,
    // window 100x100 and viewport 400x200 give 40000 > 20000, so cx becomes ScaleRound(100, 200,
    // 100) = 200 and the viewport is 200x200.
    if (vx * wy > vy * wx) {
      const int n = ScaleRound(wx, vy, wy);
      s.ViewportExt.cx = s.ViewportExt.cx < 0 ? -n : n;
    } else if (vy * wx > vx * wy) {
      const int n = ScaleRound(wy, vx, wx);
      s.ViewportExt.cy = s.ViewportExt.cy < 0 ? -n : n;
    }
  }
  // The realized font's height is scaled through the mapping (see RealizedFont), so any mapping
  // change must drop it.
  InvalidateFont();
}

int TDeviceContext::SetMapMode(int Mode) {
  // An out-of-range mode answers 0 and leaves the state unchanged. Switching to MM_ISOTROPIC or
  // MM_ANISOTROPIC keeps whatever extents were in place, for example a metric mode's, until the
  // extents are set explicitly.
  if (Mode < MM_TEXT || Mode > MM_ANISOTROPIC) return 0;
  const int old = FState.MapMode;
  FState.MapMode = Mode;
  ApplyMapMode();
  Trace("SetMapMode", {Mode});
  return old;
}

bool TDeviceContext::SetWindowOrgEx(int X, int Y, TPoint* Old) {
  if (Old) *Old = FState.WindowOrg;
  FState.WindowOrg = {X, Y};
  Trace("SetWindowOrgEx", {X, Y});
  return true;
}

// Old is filled before any check. Outside the scalable modes the call reports success without
// changing anything. A zero extent is refused because the extents are divisors in every mapping.
bool TDeviceContext::SetWindowExtEx(int X, int Y, TSize* Old) {
  if (Old) *Old = FState.WindowExt;
  if (!IsScalable(FState.MapMode)) return true;
  if (X == 0 || Y == 0) return false;
  FState.WindowExt = {X, Y};
  // ApplyMapMode runs again so that isotropic mode re-shrinks the viewport after each extent
  // change. The viewport stored earlier may already be the shrunk one.
  ApplyMapMode();
  Trace("SetWindowExtEx", {X, Y});
  return true;
}

bool TDeviceContext::SetViewportOrgEx(int X, int Y, TPoint* Old) {
  if (Old) *Old = FState.ViewportOrg;
  FState.ViewportOrg = {X, Y};
  Trace("SetViewportOrgEx", {X, Y});
  return true;
}

bool TDeviceContext::SetViewportExtEx(int X, int Y, TSize* Old) {
  if (Old) *Old = FState.ViewportExt;
  if (!IsScalable(FState.MapMode)) return true;
  if (X == 0 || Y == 0) return false;
  FState.ViewportExt = {X, Y};
  ApplyMapMode();
  Trace("SetViewportExtEx", {X, Y});
  return true;
}

// Going through SetWindowOrgEx means Old receives the previous origin and the trace records the
// new absolute origin.
bool TDeviceContext::OffsetWindowOrgEx(int DX, int DY, TPoint* Old) {
  return SetWindowOrgEx(FState.WindowOrg.X + DX, FState.WindowOrg.Y + DY, Old);
}

bool TDeviceContext::OffsetViewportOrgEx(int DX, int DY, TPoint* Old) {
  return SetViewportOrgEx(FState.ViewportOrg.X + DX, FState.ViewportOrg.Y + DY, Old);
}

// These getters fail only when the pointer is null.
bool TDeviceContext::GetWindowOrgEx(TPoint* Org) const {
  if (Org) *Org = FState.WindowOrg;
  return Org != nullptr;
}
bool TDeviceContext::GetWindowExtEx(TSize* Ext) const {
  if (Ext) *Ext = FState.WindowExt;
  return Ext != nullptr;
}
bool TDeviceContext::GetViewportOrgEx(TPoint* Org) const {
  if (Org) *Org = FState.ViewportOrg;
  return Org != nullptr;
}
bool TDeviceContext::GetViewportExtEx(TSize* Ext) const {
  if (Ext) *Ext = FState.ViewportExt;
  return Ext != nullptr;
}

// MM_TEXT is a pure translation with no rounding. Other modes compute (P - WindowOrg) *
// ViewportExt / WindowExt + ViewportOrg, rounding halves away from zero. In MM_LOMETRIC at 96 dpi
// with zero origins, (254, 127) maps to (96, -48).
TPoint TDeviceContext::LPtoDP(TPoint P) const {
  const TDcState& s = FState;
  if (s.MapMode == MM_TEXT)
    return {P.X - s.WindowOrg.X + s.ViewportOrg.X, P.Y - s.WindowOrg.Y + s.ViewportOrg.Y};
  return {ScaleRound(std::int64_t(P.X) - s.WindowOrg.X, s.ViewportExt.cx, s.WindowExt.cx) +
              s.ViewportOrg.X,
          ScaleRound(std::int64_t(P.Y) - s.WindowOrg.Y, s.ViewportExt.cy, s.WindowExt.cy) +
              s.ViewportOrg.Y};
}

// This is the inverse of LPtoDP, and it rounds too, so a round trip need not return the same
// point. In MM_LOMETRIC at 96 dpi, device x 1 becomes logical 3, which maps back to device 1.
TPoint TDeviceContext::DPtoLP(TPoint P) const {
  const TDcState& s = FState;
  if (s.MapMode == MM_TEXT)
    return {P.X - s.ViewportOrg.X + s.WindowOrg.X, P.Y - s.ViewportOrg.Y + s.WindowOrg.Y};
  return {ScaleRound(std::int64_t(P.X) - s.ViewportOrg.X, s.WindowExt.cx, s.ViewportExt.cx) +
              s.WindowOrg.X,
          ScaleRound(std::int64_t(P.Y) - s.ViewportOrg.Y, s.WindowExt.cy, s.ViewportExt.cy) +
              s.WindowOrg.Y};
}

// Points are converted in place. A count of 0 succeeds and changes nothing; a null pointer or a
// negative count fails.
bool TDeviceContext::LPtoDP(TPoint* Points, int Count) const {
  if (!Points || Count < 0) return false;
  for (int i = 0; i < Count; ++i)
    Points[i] = LPtoDP(Points[i]);
  return true;
}

bool TDeviceContext::DPtoLP(TPoint* Points, int Count) const {
  if (!Points || Count < 0) return false;
  for (int i = 0; i < Count; ++i)
    Points[i] = DPtoLP(Points[i]);
  return true;
}

// Lengths use absolute extents, so a flipped axis does not make them negative. In MM_LOMETRIC at
// 96 dpi, LenLPtoDPY(254) is 96, not -96.
int TDeviceContext::LenLPtoDPX(int Length) const {
  return ScaleRound(Length, std::abs(FState.ViewportExt.cx), std::abs(FState.WindowExt.cx));
}
int TDeviceContext::LenLPtoDPY(int Length) const {
  return ScaleRound(Length, std::abs(FState.ViewportExt.cy), std::abs(FState.WindowExt.cy));
}
int TDeviceContext::LenDPtoLPX(int Length) const {
  return ScaleRound(Length, std::abs(FState.WindowExt.cx), std::abs(FState.ViewportExt.cx));
}
int TDeviceContext::LenDPtoLPY(int Length) const {
  return ScaleRound(Length, std::abs(FState.WindowExt.cy), std::abs(FState.ViewportExt.cy));
}

// ---------------------------------------------------------------------------------------------
// Attributes

std::uint32_t TDeviceContext::SetTextAlign(std::uint32_t Align) {
  const std::uint32_t old = FState.TextAlign;
  // Only the TA_MASK bits are stored and later answered as the old value. The trace records the
  // argument as passed.
  FState.TextAlign = Align & TA_MASK;
  Trace("SetTextAlign", {Align});
  return old;
}

int TDeviceContext::SetBkMode(int Mode) {
  // As in the other attribute setters, an invalid value answers 0 and leaves the state unchanged.
  if (Mode != TRANSPARENT && Mode != OPAQUE) return 0;
  const int old = FState.BkMode;
  FState.BkMode = Mode;
  Trace("SetBkMode", {Mode});
  return old;
}

COLORREF TDeviceContext::SetBkColor(COLORREF Color) {
  const COLORREF old = FState.BkColor;
  FState.BkColor = Color;
  Trace("SetBkColor", {Color});
  return old;
}

COLORREF TDeviceContext::SetTextColor(COLORREF Color) {
  const COLORREF old = FState.TextColor;
  FState.TextColor = Color;
  Trace("SetTextColor", {Color});
  return old;
}

int TDeviceContext::SetROP2(int Rop2) {
  // This range test assumes the R2_* codes are numbered contiguously from R2_BLACK to R2_WHITE.
  if (Rop2 < R2_BLACK || Rop2 > R2_WHITE) return 0;
  const int old = FState.Rop2;
  FState.Rop2 = Rop2;
  Trace("SetROP2", {Rop2});
  return old;
}

int TDeviceContext::SetPolyFillMode(int Mode) {
  if (Mode != ALTERNATE && Mode != WINDING) return 0;
  const int old = FState.PolyFillMode;
  FState.PolyFillMode = Mode;
  Trace("SetPolyFillMode", {Mode});
  return old;
}

int TDeviceContext::SetStretchBltMode(int Mode) {
  if (Mode < BLACKONWHITE || Mode > HALFTONE) return 0;
  const int old = FState.StretchBltMode;
  FState.StretchBltMode = Mode;
  Trace("SetStretchBltMode", {Mode});
  return old;
}

int TDeviceContext::SetArcDirection(int Direction) {
  if (Direction != AD_COUNTERCLOCKWISE && Direction != AD_CLOCKWISE) return 0;
  const int old = FState.ArcDirection;
  FState.ArcDirection = Direction;
  Trace("SetArcDirection", {Direction});
  return old;
}

// The current position is kept in logical units. LineTo and text drawn with TA_UPDATECP both start
// from it and move it.
bool TDeviceContext::MoveToEx(int X, int Y, TPoint* Old) {
  if (Old) *Old = FState.CurrentPosition;
  FState.CurrentPosition = {X, Y};
  Trace("MoveToEx", {X, Y});
  return true;
}

bool TDeviceContext::GetCurrentPositionEx(TPoint* Position) const {
  if (Position) *Position = FState.CurrentPosition;
  return Position != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects

void TDeviceContext::SetSelected(HGDIOBJ& Slot, HGDIOBJ Object) {
  // The new handle is held before the old one is released. Reselecting the handle already in the
  // slot therefore never drops its count to zero in between.
  Hold(Object, +1);
  Hold(Slot, -1);
  Slot = Object;
}

HGDIOBJ TDeviceContext::SelectObject(HGDIOBJ Object) {
  // The logical description is copied into the state alongside the handle, so drawing reads FState
  // rather than looking the object up again. An unknown or invalid handle answers 0 and changes
  // nothing.
  const TGdiObject o = Lookup(Object);
  HGDIOBJ old = 0;
  switch (o.Type) {
  case OBJ_FONT:
    old = FState.Font;
    SetSelected(FState.Font, Object);
    FState.LogFont = o.Font;
    // A new font means the cached realized font no longer matches.
    InvalidateFont();
    break;
  case OBJ_PEN:
    old = FState.Pen;
    SetSelected(FState.Pen, Object);
    FState.LogPen = o.Pen;
    break;
  case OBJ_BRUSH:
    old = FState.Brush;
    SetSelected(FState.Brush, Object);
    FState.LogBrush = o.Brush;
    FState.BrushPattern = o.Pattern;
    break;
  case OBJ_BITMAP:
    // Only a derived context that accepts the bitmap takes it. The device then takes the bitmap's
    // size, which changes HORZRES, VERTRES and the default clip.
    if (!AcceptBitmap(Object)) return 0;
    old = FState.Bitmap;
    SetSelected(FState.Bitmap, Object);
    if (o.Bitmap) SetDeviceSize(o.Bitmap->width(), o.Bitmap->height());
    break;
  case OBJ_REGION:
    // A region is not kept in a slot. The answer is SelectClipRgn's complexity code cast to a
    // handle, not a previous region.
    return HGDIOBJ(SelectClipRgn(Object));
  default:
    return 0;
  }
  Trace("SelectObject", {Object, o.Type});
  return old;
}

// Regions have no slot, so asking for one answers 0 like any other unknown type.
HGDIOBJ TDeviceContext::GetCurrentObject(int ObjectType) const {
  switch (ObjectType) {
  case OBJ_FONT:
    return FState.Font;
  case OBJ_PEN:
    return FState.Pen;
  case OBJ_BRUSH:
    return FState.Brush;
  case OBJ_BITMAP:
    return FState.Bitmap;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Clipping

int TDeviceContext::ClipComplexity() const {
  // Having no clip counts as one simple region: the whole device.
  if (!FState.HasClip) return SIMPLEREGION;
  if (FState.Clip.isEmpty()) return NULLREGION;
  return FState.Clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

// Both corners are mapped separately and then normalised, because a flipped axis can put the
// mapped top below the bottom. In MM_LOMETRIC at 96 dpi, (0, 0, 254, 254) becomes QRect(0, -96,
// 96, 96).
QRect DeviceRect(const TDeviceContext& Dc, int Left, int Top, int Right, int Bottom) {
  const TPoint a = Dc.LPtoDP(TPoint{Left, Top});
  const TPoint b = Dc.LPtoDP(TPoint{Right, Bottom});
  const int l = std::min(a.X, b.X), r = std::max(a.X, b.X);
  const int t = std::min(a.Y, b.Y), btm = std::max(a.Y, b.Y);
  return QRect(l, t, r - l, btm - t);
}

} // namespace

int TDeviceContext::IntersectClipRect(int Left, int Top, int Right, int Bottom) {
  // The first clip rectangle becomes the clip itself; it is not intersected with the device
  // bounds.
  const QRegion r(DeviceRect(*this, Left, Top, Right, Bottom));
  FState.Clip = FState.HasClip ? FState.Clip.intersected(r) : r;
  FState.HasClip = true;
  Trace("IntersectClipRect", {Left, Top, Right, Bottom});
  return ClipComplexity();
}

int TDeviceContext::ExcludeClipRect(int Left, int Top, int Right, int Bottom) {
  const QRegion r(DeviceRect(*this, Left, Top, Right, Bottom));
  // Without a clip, the subtraction starts from the whole device. The device is taken as at least
  // 1x1, so a zero-sized device still gives a region.
  const QRegion base = FState.HasClip
                           ? FState.Clip
                           : QRegion(0, 0, std::max(FCaps.HorzRes, 1), std::max(FCaps.VertRes, 1));
  FState.Clip = base.subtracted(r);
  FState.HasClip = true;
  Trace("ExcludeClipRect", {Left, Top, Right, Bottom});
  return ClipComplexity();
}

int TDeviceContext::SelectClipRgn(HRGN Region) {
  // A null region removes clipping. A handle that is not a region answers RGN_ERROR and keeps the
  // current clip.
  if (!Region) {
    FState.HasClip = false;
    FState.Clip = QRegion();
  } else {
    const TGdiObject o = Lookup(Region);
    if (o.Type != OBJ_REGION) return RGN_ERROR;
    FState.Clip = o.Region;
    FState.HasClip = true;
  }
  Trace("SelectClipRgn", {Region});
  return ClipComplexity();
}

int TDeviceContext::GetClipBox(TRect* Rect) const {
  if (!Rect) return RGN_ERROR;
  // The box is taken in device pixels, mapped back to logical units and normalised, because a
  // flipped axis swaps the corners.
  QRect box =
      FState.HasClip ? FState.Clip.boundingRect() : QRect(0, 0, FCaps.HorzRes, FCaps.VertRes);
  const TPoint a = DPtoLP(TPoint{box.left(), box.top()});
  const TPoint b = DPtoLP(TPoint{box.left() + box.width(), box.top() + box.height()});
  *Rect = TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  return FState.HasClip && FState.Clip.isEmpty() ? NULLREGION : ClipComplexity();
}

// ---------------------------------------------------------------------------------------------
// Saved states

int TDeviceContext::SaveDC() {
  // The saved copy takes its own holds on every slot. The answer is the new depth, which is the
  // positive index that RestoreDC accepts for this state.
  FSaved.push_back(FState);
  const TDcState& s = FSaved.back();
  Hold(s.Font, +1);
  Hold(s.Pen, +1);
  Hold(s.Brush, +1);
  Hold(s.Bitmap, +1);
  Trace("SaveDC", {});
  return int(FSaved.size());
}

bool TDeviceContext::RestoreDC(int SavedDC) {
  const int depth = int(FSaved.size());
  // A positive argument is an absolute level; a negative one counts back from the top. With depth
  // 3, RestoreDC(-1) restores level 3, while RestoreDC(2) drops level 3 and restores level 2. Zero
  // and out-of-range levels fail without any change.
  const int index = SavedDC > 0 ? SavedDC : depth + SavedDC + 1; // 1-based
  if (SavedDC == 0 || index < 1 || index > depth) return false;
  auto release = [](const TDcState& s) {
    Hold(s.Font, -1);
    Hold(s.Pen, -1);
    Hold(s.Brush, -1);
    Hold(s.Bitmap, -1);
  };
  const HBITMAP oldBitmap = FState.Bitmap;
  // The current state and every saved state above the target lose their holds. The target is moved
  // into FState keeping its own holds, and resize then discards it along with everything above.
  release(FState);
  for (int i = index; i < depth; ++i)
    release(FSaved[std::size_t(i)]);
  FState = std::move(FSaved[std::size_t(index - 1)]);
  FSaved.resize(std::size_t(index - 1));
  // The restored LogFont and mapping may differ from the previous ones, so the realized font is
  // dropped.
  InvalidateFont();
  // Only a changed, non-null bitmap is offered again to the derived context, and the device is
  // resized to that bitmap.
  if (FState.Bitmap != oldBitmap && FState.Bitmap) {
    AcceptBitmap(FState.Bitmap);
    const TGdiObject o = Lookup(FState.Bitmap);
    if (o.Bitmap) SetDeviceSize(o.Bitmap->width(), o.Bitmap->height());
  }
  Trace("RestoreDC", {SavedDC});
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text

const TRealizedFont& TDeviceContext::RealizedFont() {
  // The cached font is rebuilt when there is none or when the font service's generation has
  // changed since it was built. Logical height and width are converted to device pixels, keeping
  // the height's sign and a minimum magnitude of 1. For example, lfHeight -254 in MM_LOMETRIC at
  // 96 dpi becomes -96.
  const std::uint64_t generation = FontServiceGeneration();
  if (!FRealizedFont || FRealizedGeneration != generation) {
    LOGFONTW device = FState.LogFont;
    if (device.lfHeight != 0) {
      const int h = std::max(1, LenLPtoDPY(std::abs(device.lfHeight)));
      device.lfHeight = device.lfHeight < 0 ? -h : h;
    }
    if (device.lfWidth != 0) device.lfWidth = std::max(1, LenLPtoDPX(std::abs(device.lfWidth)));
    FRealizedFont = FontService().Realize(device, FCaps.LogPixelsY);
    FRealizedGeneration = generation;
  }
  return *FRealizedFont;
}

bool TDeviceContext::DrawText(TDrawOp Op, int X, int Y, std::uint32_t Options, const TRect* Rect,
                              QStringView Text, const int* Dx) {
  // With TA_UPDATECP, X and Y are ignored and drawing starts at the current position. An empty
  // TextOut succeeds without drawing, while ExtTextOut still draws, for example its opaque
  // rectangle. Dx must hold one entry per UTF-16 unit of Text. The call points at locals, which
  // stay valid only during Draw.
  const bool updateCp = (FState.TextAlign & TA_UPDATECP) != 0;
  const TPoint ref = updateCp ? FState.CurrentPosition : TPoint{X, Y};
  if (Op == TDrawOp::TextOut && Text.isEmpty()) return true;
  std::vector<int> dx;
  if (Dx && !Text.isEmpty()) dx.assign(Dx, Dx + Text.size());
  TDrawCall call;
  call.Op = Op;
  call.Points = std::span<const TPoint>(&ref, 1);
  call.Options = Options;
  if (Rect) {
    call.Rect = *Rect;
    call.HasRect = true;
  }
  call.Text = Text;
  call.Dx = dx;
  const bool ok = Draw(call);
  // The advance comes from the sum of Dx, or else from the measured extent. Centred text leaves
  // the position unchanged, and right-aligned text moves it backwards. Escapement is in tenths of
  // a degree: escapement 900 with width 50 leaves X unchanged and subtracts 50 from Y, while 1800
  // subtracts the width from X.
  if (updateCp && !Text.isEmpty()) {
    int width = 0;
    if (!dx.empty()) {
      for (int d : dx)
        width += d;
    } else {
      TSize size;
      GetTextExtentPoint32W(Text, &size);
      width = size.cx;
    }
    const std::uint32_t horz = FState.TextAlign & TA_HORZ_MASK;
    if (horz != TA_CENTER) {
      if (horz == TA_RIGHT) width = -width;
      const double angle = FState.LogFont.lfEscapement * M_PI / 1800.0;
      if (FState.LogFont.lfEscapement % 3600 == 0) {
        FState.CurrentPosition.X += width;
      } else {
        FState.CurrentPosition.X += int(std::lround(width * std::cos(angle)));
        FState.CurrentPosition.Y -= int(std::lround(width * std::sin(angle)));
      }
    }
  }
  return ok;
}

bool TDeviceContext::TextOutW(int X, int Y, QStringView Text) {
  return DrawText(TDrawOp::TextOut, X, Y, 0, nullptr, Text, nullptr);
}

bool TDeviceContext::ExtTextOutW(int X, int Y, std::uint32_t Options, const TRect* Rect,
                                 QStringView Text, const int* Dx) {
  // Without a rectangle there is nothing to fill or clip to, so these two flags are cleared.
  if (!Rect) Options &= ~(ETO_OPAQUE | ETO_CLIPPED);
  return DrawText(TDrawOp::ExtTextOut, X, Y, Options, Rect, Text, Dx);
}

// Text is measured in device pixels on the realized font and converted back to logical units. A
// null Size fails before any font is realized.
bool TDeviceContext::GetTextExtentPoint32W(QStringView Text, TSize* Size) {
  if (!Size) return false;
  const TRealizedFont& font = RealizedFont();
  Size->cx = LenDPtoLPX(font.TextWidth(Text));
  Size->cy = LenDPtoLPY(font.Metrics().tmHeight);
  return true;
}

// Dx receives running logical extents, not per-character widths. Each running sum is converted as
// a whole, so rounding errors do not accumulate. Fit counts leading characters up to the first
// whose extent exceeds MaxExtent. With advances 10, 10, 10 in MM_TEXT and MaxExtent 25, Dx is 10,
// 20, 30 and Fit is 2.
bool TDeviceContext::GetTextExtentExPointW(QStringView Text, int MaxExtent, int* Fit, int* Dx,
                                           TSize* Size) {
  const TRealizedFont& font = RealizedFont();
  std::vector<int> advances(static_cast<std::size_t>(Text.size()));
  font.Advances(Text, advances.data());
  int sum = 0;
  int fit = 0;
  bool fitting = true;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    sum += advances[std::size_t(i)];
    const int logical = LenDPtoLPX(sum);
    if (Dx) Dx[i] = logical;
    if (fitting && logical <= MaxExtent)
      fit = int(i + 1);
    else
      fitting = false;
  }
  if (Fit) *Fit = fit;
  if (Size) {
    Size->cx = LenDPtoLPX(sum);
    Size->cy = LenDPtoLPY(font.Metrics().tmHeight);
  }
  return true;
}

// Vertical fields are converted with the y mapping and horizontal ones with the x mapping. Other
// fields pass through unchanged.
bool TDeviceContext::GetTextMetricsW(TEXTMETRICW* Metrics) {
  if (!Metrics) return false;
  TEXTMETRICW m = RealizedFont().Metrics();
  m.tmHeight = LenDPtoLPY(m.tmHeight);
  m.tmAscent = LenDPtoLPY(m.tmAscent);
  m.tmDescent = LenDPtoLPY(m.tmDescent);
  m.tmInternalLeading = LenDPtoLPY(m.tmInternalLeading);
  m.tmExternalLeading = LenDPtoLPY(m.tmExternalLeading);
  m.tmAveCharWidth = LenDPtoLPX(m.tmAveCharWidth);
  m.tmMaxCharWidth = LenDPtoLPX(m.tmMaxCharWidth);
  m.tmOverhang = LenDPtoLPX(m.tmOverhang);
  *Metrics = m;
  return true;
}

bool TDeviceContext::GetCharWidth32W(unsigned First, unsigned Last, int* Widths) {
  // Widths must hold Last - First + 1 entries, and each code point's advance is converted to
  // logical units. Last below First fails.
  if (!Widths || Last < First) return false;
  const TRealizedFont& font = RealizedFont();
  for (unsigned c = First; c <= Last; ++c)
    Widths[c - First] = LenDPtoLPX(font.Advance(char32_t(c)));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

bool TDeviceContext::LineTo(int X, int Y) {
  // The line runs from the current position. The position moves to the end point even when drawing
  // fails.
  const TPoint pts[2] = {FState.CurrentPosition, TPoint{X, Y}};
  TDrawCall call;
  call.Op = TDrawOp::LineTo;
  call.Points = pts;
  const bool ok = Draw(call);
  FState.CurrentPosition = {X, Y};
  return ok;
}

bool TDeviceContext::Polyline(const TPoint* Points, int Count) {
  // Two points suffice here; fewer fails without drawing.
  if (!Points || Count < 2) return false;
  TDrawCall call;
  call.Op = TDrawOp::Polyline;
  call.Points = std::span<const TPoint>(Points, std::size_t(Count));
  return Draw(call);
}

bool TDeviceContext::Polygon(const TPoint* Points, int Count) {
  if (!Points || Count < 2) return false;
  TDrawCall call;
  call.Op = TDrawOp::Polygon;
  call.Points = std::span<const TPoint>(Points, std::size_t(Count));
  return Draw(call);
}

// Points must hold the sum of all Counts. Any polygon with fewer than two points fails the whole
// call before drawing.
bool TDeviceContext::PolyPolygon(const TPoint* Points, const int* Counts, int PolygonCount) {
  if (!Points || !Counts || PolygonCount < 1) return false;
  std::size_t total = 0;
  for (int i = 0; i < PolygonCount; ++i) {
    if (Counts[i] < 2) return false;
    total += std::size_t(Counts[i]);
  }
  TDrawCall call;
  call.Op = TDrawOp::PolyPolygon;
  call.Points = std::span<const TPoint>(Points, total);
  call.Counts = std::span<const int>(Counts, std::size_t(PolygonCount));
  return Draw(call);
}

bool TDeviceContext::Rectangle(int Left, int Top, int Right, int Bottom) {
  const TPoint pts[2] = {{Left, Top}, {Right, Bottom}};
  TDrawCall call;
  call.Op = TDrawOp::Rectangle;
  call.Points = pts;
  return Draw(call);
}

bool TDeviceContext::RoundRect(int Left, int Top, int Right, int Bottom, int Width, int Height) {
  // The corner ellipse's width and height travel as a third point after the bounding corners.
  const TPoint pts[3] = {{Left, Top}, {Right, Bottom}, {Width, Height}};
  TDrawCall call;
  call.Op = TDrawOp::RoundRect;
  call.Points = pts;
  return Draw(call);
}

bool TDeviceContext::Ellipse(int Left, int Top, int Right, int Bottom) {
  const TPoint pts[2] = {{Left, Top}, {Right, Bottom}};
  TDrawCall call;
  call.Op = TDrawOp::Ellipse;
  call.Points = pts;
  return Draw(call);
}

bool TDeviceContext::Arc(int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd,
                         int YEnd) {
  // The bounding box comes first, followed by the start and end points that select the arc. Chord
  // and Pie below use the same layout.
  const TPoint pts[4] = {{Left, Top}, {Right, Bottom}, {XStart, YStart}, {XEnd, YEnd}};
  TDrawCall call;
  call.Op = TDrawOp::Arc;
  call.Points = pts;
  return Draw(call);
}

bool TDeviceContext::Chord(int Left, int Top, int Right, int Bottom, int XStart, int YStart,
                           int XEnd, int YEnd) {
  const TPoint pts[4] = {{Left, Top}, {Right, Bottom}, {XStart, YStart}, {XEnd, YEnd}};
  TDrawCall call;
  call.Op = TDrawOp::Chord;
  call.Points = pts;
  return Draw(call);
}

bool TDeviceContext::Pie(int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd,
                         int YEnd) {
  const TPoint pts[4] = {{Left, Top}, {Right, Bottom}, {XStart, YStart}, {XEnd, YEnd}};
  TDrawCall call;
  call.Op = TDrawOp::Pie;
  call.Points = pts;
  return Draw(call);
}

namespace {

// A brush argument: a handle, or a system colour number + 1 as GDI's FillRect accepts.
bool BrushValue(HBRUSH Brush, LOGBRUSH& Value, std::shared_ptr<const QImage>& Pattern) {
  // Values from 1 to COLOR_ENDCOLORS are a system colour number plus one; for example, 6 resolves
  // to a solid brush of GetSysColor(5). Any other value must be a brush object, and its pattern
  // image is shared into the call.
  if (Brush >= 1 && Brush <= HBRUSH(COLOR_ENDCOLORS)) {
    Value = LOGBRUSH{BS_SOLID, GetSysColor(int(Brush) - 1), 0};
    return true;
  }
  const TGdiObject o = Lookup(Brush);
  if (o.Type != OBJ_BRUSH) return false;
  Value = o.Brush;
  Pattern = o.Pattern;
  return true;
}

} // namespace

bool TDeviceContext::FillRect(const TRect& Rect, HBRUSH Brush) {
  TDrawCall call;
  // The brush is resolved here, so the call carries its value independently of the selected brush.
  // An unresolvable brush fails without drawing.
  if (!BrushValue(Brush, call.BrushValue, call.BrushPattern)) return false;
  call.Op = TDrawOp::FillRect;
  call.Rect = Rect;
  call.Brush = Brush;
  return Draw(call);
}

bool TDeviceContext::FrameRect(const TRect& Rect, HBRUSH Brush) {
  TDrawCall call;
  if (!BrushValue(Brush, call.BrushValue, call.BrushPattern)) return false;
  call.Op = TDrawOp::FrameRect;
  call.Rect = Rect;
  call.Brush = Brush;
  return Draw(call);
}

bool TDeviceContext::InvertRect(const TRect& Rect) {
  TDrawCall call;
  call.Op = TDrawOp::InvertRect;
  call.Rect = Rect;
  return Draw(call);
}

COLORREF TDeviceContext::SetPixel(int X, int Y, COLORREF Color) {
  const TPoint p{X, Y};
  TDrawCall call;
  call.Op = TDrawOp::SetPixel;
  call.Points = std::span<const TPoint>(&p, 1);
  call.Color = Color;
  // On success the answer is DeviceColor(Color), the colour the device uses for it; on failure it
  // is CLR_INVALID.
  return Draw(call) ? DeviceColor(Color) : CLR_INVALID;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

bool TDeviceContext::PatBlt(int X, int Y, int Width, int Height, std::uint32_t Rop) {
  TDrawCall call;
  call.Op = TDrawOp::PatBlt;
  call.Rect = Bounds(X, Y, Width, Height);
  call.Rop = Rop;
  return Draw(call);
}

bool TDeviceContext::BitBlt(int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc,
                            std::uint32_t Rop) {
  // Operations that read the source need a source with a surface image. Pattern-only and
  // destination-only operations may pass a null source. The source rectangle has the same size as
  // the destination.
  if (UsesSource(Rop) && (!Source || !Source->SurfaceImage())) return false;
  TDrawCall call;
  call.Op = TDrawOp::BitBlt;
  call.Rect = Bounds(X, Y, Width, Height);
  call.Source = Source;
  call.SrcRect = Bounds(XSrc, YSrc, Width, Height);
  call.Rop = Rop;
  return Draw(call);
}

bool TDeviceContext::StretchBlt(int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc,
                                int SrcWidth, int SrcHeight, std::uint32_t Rop) {
  if (UsesSource(Rop) && (!Source || !Source->SurfaceImage())) return false;
  TDrawCall call;
  call.Op = TDrawOp::StretchBlt;
  call.Rect = Bounds(X, Y, Width, Height);
  call.Source = Source;
  call.SrcRect = Bounds(XSrc, YSrc, SrcWidth, SrcHeight);
  call.Rop = Rop;
  return Draw(call);
}

int TDeviceContext::StretchDIBits(int X, int Y, int Width, int Height, int XSrc, int YSrc,
                                  int SrcWidth, int SrcHeight, QByteArrayView Bits,
                                  QByteArrayView BitmapInfo, std::uint32_t Usage,
                                  std::uint32_t Rop) {
  // Only DIB_RGB_COLORS is handled; any other usage answers 0 lines. Success answers the number of
  // source rows, |SrcHeight|.
  if (Usage != DIB_RGB_COLORS) return 0;
  const TDibInfo info = ReadDibInfo(BitmapInfo);
  const QImage image = DibToImage(BitmapInfo, Bits);
  // A bottom-up DIB counts its source rows from the bottom.
  const int top = info.TopDown ? YSrc : info.Height - YSrc - SrcHeight;
  TDrawCall call;
  call.Op = TDrawOp::StretchDIBits;
  call.Rect = Bounds(X, Y, Width, Height);
  // The image is a local, so the pointer is valid only during Draw.
  call.Image = &image;
  call.SrcRect = Bounds(XSrc, top, SrcWidth, SrcHeight);
  call.Rop = Rop;
  return Draw(call) ? std::abs(SrcHeight) : 0;
}

bool TDeviceContext::StretchImage(const TRect& Dest, const QImage& Image, const TRect* SrcRect,
                                  std::uint32_t Rop) {
  // A null image fails. Without SrcRect the whole image is stretched into Dest.
  if (Image.isNull()) return false;
  TDrawCall call;
  call.Op = TDrawOp::StretchDIBits;
  call.Rect = Dest;
  call.Image = &Image;
  call.SrcRect = SrcRect ? *SrcRect : TRect{0, 0, Image.width(), Image.height()};
  call.Rop = Rop;
  return Draw(call);
}

} // namespace platform
