// Drawing and device helpers on a raw device context: mapping and origin set-up, shading, check
// marks, arcs and polygons, pictures, and the device-capability queries. Each works on whatever
// context it is given (screen, printer, memory or recorder) and leaves the context's selected
// objects as it found them.
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace ryx {

using platform::HDC;
using platform::TPoint;
using platform::TRect;

namespace {

// One 8 x 8 pattern per shade from spVeryDark to spLight, one byte per row, top row first. A 0 bit
// is painted in the context's text colour, a 1 bit in its background colour.
constexpr std::array<std::array<std::uint8_t, 8>, 6> ShadePatterns = {{
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, // spVeryDark, 32 of 64 dark
    {0x55, 0xBB, 0x66, 0xDD, 0x55, 0xBB, 0x66, 0xDD}, // spDark, 24 of 64
    {0xBB, 0xEE, 0x77, 0xDD, 0xBB, 0xEE, 0x77, 0xDD}, // spMedDark, 16 of 64
    {0xFB, 0xF7, 0xBE, 0xDF, 0xFB, 0x7D, 0xEF, 0xBF}, // spMedium, 10 of 64
    {0xFF, 0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF}, // spMedLight, 4 of 64
    {0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF}, // spLight, 2 of 64
}};

constexpr int PatternSize = 8; // pixels a side
constexpr int PercentScale = 100;

// Check-box proportions in percent of the box, and the smallest margin and tick in pixels.
constexpr int CheckMarginPercent = 10;
constexpr int CheckTickPercent = 20;
constexpr int CheckMinimum = 2;

// Saves the context's state and restores it when leaving, also by an exception.
class TSavedState {
public:
  explicit TSavedState(HDC Dc) : FDc(Dc), FSaved(Dc->SaveDC()) {}
  ~TSavedState() {
    if (FSaved > 0) FDc->RestoreDC(FSaved);
  }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

private:
  HDC FDc;
  int FSaved;
};

bool IsMetafile(platform::TGraphic* Graphic) {
  return dynamic_cast<platform::TMetafile*>(Graphic) != nullptr;
}

// A general raster image with the picture of Graphic: the graphic saved in its own format and
// read back by the image readers.
std::unique_ptr<platform::TWICImage> AsRasterImage(platform::TGraphic* Graphic) {
  platform::TMemoryStream stream;
  Graphic->SaveToStream(stream);
  stream.Seek(0, platform::soBeginning);
  auto image = std::make_unique<platform::TWICImage>();
  image->LoadFromStream(stream);
  return image;
}

// A temporary canvas on Dc that draws pictures in the context's own colours: the canvas sets the
// background colour from its brush and the text colour from its font before drawing (they colour
// monochrome pictures), so both take the values the caller set on the context.
std::unique_ptr<platform::TCanvas> PictureCanvas(HDC Dc) {
  auto canvas = std::make_unique<platform::TCanvas>(Dc);
  canvas->Brush()->SetColor(platform::TColor(Dc->GetBkColor() & 0xFFFFFF));
  canvas->Font()->SetColor(platform::TColor(Dc->GetTextColor() & 0xFFFFFF));
  return canvas;
}

} // namespace

QString RyxVersion() {
  return QStringLiteral("2.17");
}

// ---------------------------------------------------------------------------------------------
// Mapping and origin

void RyxScale(HDC DC, int WinX, int WinY, int VpX, int VpY, int ScaleX, int ScaleY) {
  DC->SetMapMode(platform::MM_ANISOTROPIC);
  if (WinX == VpX && WinY == VpY && ScaleX == PercentScale && ScaleY == PercentScale) return;
  DC->SetWindowExtEx(WinX, WinY);
  const auto scaled = [](int Extent, int Scale) {
    return static_cast<int>(platform::Round(double(Extent) * Scale / PercentScale));
  };
  DC->SetViewportExtEx(scaled(VpX, ScaleX), scaled(VpY, ScaleY));
}

void RyxSetOrigin(HDC DC, int DenomX, int DenomY, int X, int Y) {
  DC->SetViewportOrgEx(platform::MulDiv(X, DC->GetDeviceCaps(platform::LOGPIXELSX), DenomX),
                       platform::MulDiv(Y, DC->GetDeviceCaps(platform::LOGPIXELSY), DenomY));
}

TRect RyxScaleRect(HDC DC, int DenomX, int DenomY, const TRect& Rect, int ScaleX, int ScaleY) {
  const int px = platform::MulDiv(DC->GetDeviceCaps(platform::LOGPIXELSX), ScaleX, PercentScale);
  const int py = platform::MulDiv(DC->GetDeviceCaps(platform::LOGPIXELSY), ScaleY, PercentScale);
  const int left = platform::MulDiv(Rect.Left, px, DenomX);
  const int top = platform::MulDiv(Rect.Top, py, DenomY);
  const int width = platform::MulDiv(Rect.Right - Rect.Left + 1, px, DenomX);
  const int height = platform::MulDiv(Rect.Bottom - Rect.Top + 1, py, DenomY);
  return TRect{left, top, left + width - 1, top + height - 1};
}

// ---------------------------------------------------------------------------------------------
// Shading, check boxes, shapes

void RyxShadeRect(HDC DC, const TRect& Rect, TRyxShadePercent Shade) {
  if (Shade == spNone) return;
  const int index = Shade <= spLight ? Shade - spVeryDark : spMedium - spVeryDark;
  // Rows of a one-bit bitmap are padded to 16 bits.
  std::array<std::uint8_t, 2 * PatternSize> bits{};
  for (int row = 0; row < PatternSize; ++row)
    bits[static_cast<size_t>(2 * row)] = ShadePatterns[static_cast<size_t>(index)][row];
  const platform::HBITMAP bitmap =
      platform::CreateBitmap(PatternSize, PatternSize, 1, 1, bits.data());
  const platform::HBRUSH brush = platform::CreatePatternBrush(bitmap);
  DC->SetBkMode(platform::TRANSPARENT);
  DC->FillRect(Rect, brush);
  platform::DeleteObject(brush);
  platform::DeleteObject(bitmap);
}

void RyxDrawCheckBox(HDC DC, const TRect& Rect, TRyxCheckStyle CheckStyle, platform::TColor Color,
                     int Thickness) {
  const int w = Rect.Right - Rect.Left + 1;
  const int h = Rect.Bottom - Rect.Top + 1;
  const int mx = std::max(w * CheckMarginPercent / PercentScale, CheckMinimum);
  const int my = std::max(h * CheckMarginPercent / PercentScale, CheckMinimum);
  const int t = std::max(w * CheckTickPercent / PercentScale, CheckMinimum);
  const platform::HPEN pen =
      platform::CreatePen(platform::PS_SOLID, Thickness, platform::ColorToRGB(Color));
  const platform::HGDIOBJ oldPen = DC->SelectObject(pen);
  DC->SetROP2(platform::R2_COPYPEN);
  switch (CheckStyle) {
  case rcsCheck:
    DC->MoveToEx(Rect.Left + w - t, Rect.Top + my);
    DC->LineTo(Rect.Left + mx + 2 * t, Rect.Top + h - my);
    DC->LineTo(Rect.Left + mx + t, Rect.Top + h / 2);
    break;
  case rcsCross:
    DC->MoveToEx(Rect.Left + mx, Rect.Top + my);
    DC->LineTo(Rect.Left + w - mx, Rect.Top + h - my);
    DC->MoveToEx(Rect.Left + w - mx, Rect.Top + my);
    DC->LineTo(Rect.Left + mx, Rect.Top + h - my);
    break;
  }
  DC->SelectObject(oldPen);
  platform::DeleteObject(pen);
}

void RyxDrawShapeType(HDC DC, TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3,
                      int X4, int Y4) {
  switch (dt) {
  case dtArc:
    DC->Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    break;
  case dtChord:
    DC->Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    break;
  case dtPie:
    DC->Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    break;
  }
}

void RyxPolyDrawType(HDC DC, TRyxPolyType pt, const TPoint* Points, int Count) {
  switch (pt) {
  case ptPolygon:
    DC->Polygon(Points, Count);
    break;
  case ptPolyLine:
    DC->Polyline(Points, Count);
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Pictures

void RyxDrawBitMap(HDC DC, int X, int Y, platform::TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  const TSavedState saved(DC);
  const auto canvas = PictureCanvas(DC);
  if (IsMetafile(Graphic)) {
    canvas->StretchDraw(
        platform::Bounds(X, Y, std::abs(Graphic->Width()), std::abs(Graphic->Height())), Graphic);
  } else {
    const auto image = AsRasterImage(Graphic);
    canvas->Draw(X, Y, image.get());
  }
}

void RyxStretchDrawBitMap(HDC DC, const TRect& Rect, platform::TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  const TSavedState saved(DC);
  const auto canvas = PictureCanvas(DC);
  if (IsMetafile(Graphic)) {
    canvas->StretchDraw(Rect, Graphic);
  } else {
    const auto image = AsRasterImage(Graphic);
    canvas->StretchDraw(Rect, image.get());
  }
}

void RyxDrawMetaFile(HDC, const TRect&, platform::TMetafile*) {}

// ---------------------------------------------------------------------------------------------
// Device capabilities

bool RyxIsScreen(HDC DC) {
  return (DC->GetDeviceCaps(platform::TECHNOLOGY) & 1) != 0;
}

TRect RyxGetPrintableArea(HDC DC) {
  return platform::Bounds(
      DC->GetDeviceCaps(platform::PHYSICALOFFSETX), DC->GetDeviceCaps(platform::PHYSICALOFFSETY),
      DC->GetDeviceCaps(platform::HORZRES), DC->GetDeviceCaps(platform::VERTRES));
}

TPoint RyxGetPhysicalSize(HDC DC) {
  return TPoint{DC->GetDeviceCaps(platform::PHYSICALWIDTH),
                DC->GetDeviceCaps(platform::PHYSICALHEIGHT)};
}

TPoint RyxGetResolution(HDC DC) {
  return TPoint{DC->GetDeviceCaps(platform::LOGPIXELSX), DC->GetDeviceCaps(platform::LOGPIXELSY)};
}

TPoint RyxGetPhysicalOffset(HDC DC) {
  return TPoint{DC->GetDeviceCaps(platform::PHYSICALOFFSETX),
                DC->GetDeviceCaps(platform::PHYSICALOFFSETY)};
}

TPoint RyxGetPrintableSize(HDC DC) {
  return TPoint{DC->GetDeviceCaps(platform::HORZRES), DC->GetDeviceCaps(platform::VERTRES)};
}

int RyxGetObject(platform::HGDIOBJ Handle, int Size, void* Buffer) {
  return platform::GetObjectW(Handle, Size, Buffer);
}

} // namespace ryx
