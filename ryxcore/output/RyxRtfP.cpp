// Rich-text measuring and drawing through the rich-edit control's format-range operation.
#include "ryxcore/output/RyxRtfP.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/richedit/RichEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <algorithm>

namespace ryx {

using platform::TRect;

namespace {

constexpr int TwipsPerInch = 1440;

// Clears the control's format cache when it goes out of scope.
struct TFormatCacheGuard {
  platform::TRichEdit& RichEdit;
  ~TFormatCacheGuard() { RichEdit.FormatRange(nullptr, false); }
};

} // namespace

TRyxRtfDraw::TRyxRtfDraw()
    : FFont(std::make_unique<platform::TFont>()),
      FRichEdit(platform::TComponent::Create<platform::TRichEdit>(nullptr)) {
  Reset();
}

TRyxRtfDraw::~TRyxRtfDraw() = default;

void TRyxRtfDraw::Reset() {
  FRichEdit->Clear();
  FPosition = 0;
  FHandle = nullptr;
  FTextLength = 0;
  FPrintCount = 0;
  FHeight = 0;
  PixelsPerInchX = 0;
  PixelsPerInchY = 0;
  RangeStart = -1;
  RangeEnd = -1;
  OutRectTwips.reset();
  SetDefaultFont = false;
}

void TRyxRtfDraw::LoadFromStream(platform::TStream& Stream) {
  FRichEdit->Clear();
  Stream.Seek(0, platform::soBeginning);
  FRichEdit->LoadFromStream(Stream);
  FHeight = 0;
  FTextLength = 0;
  FPrintCount = 0;
  GetTextLength();
}

void TRyxRtfDraw::SetPosition(int P) {
  FPosition = P;
  FPrintCount = 0;
  FHeight = 0;
}

void TRyxRtfDraw::SetFont(platform::TFont* Value) {
  FFont->Assign(Value);
}

int TRyxRtfDraw::GetTextLength() {
  if (FTextLength == 0) FTextLength = FRichEdit->GetTextLength();
  return FTextLength;
}

int TRyxRtfDraw::GetPrintCount() {
  if (FPrintCount == 0) SetCountHeight();
  return FPrintCount;
}

int TRyxRtfDraw::GetHeight() {
  if (FHeight == 0) SetCountHeight();
  return FHeight;
}

void TRyxRtfDraw::CheckResolution() const {
  if (PixelsPerInchX <= 0 || PixelsPerInchY <= 0)
    throw platform::EInvalidOperation(
        QStringLiteral(
            "Rich text: the resolution is not set (PixelsPerInchX %1, PixelsPerInchY %2)")
            .arg(PixelsPerInchX)
            .arg(PixelsPerInchY));
}

TRect TRyxRtfDraw::RectToTwips(const TRect& R, int PpiX, int PpiY) {
  const int left = platform::MulDiv(R.Left, TwipsPerInch, PpiX);
  const int top = platform::MulDiv(R.Top, TwipsPerInch, PpiY);
  const int width = platform::MulDiv(R.Right - R.Left + 1, TwipsPerInch, PpiX);
  const int height = platform::MulDiv(R.Bottom - R.Top + 1, TwipsPerInch, PpiY);
  return TRect{left, top, left + width - 1, top + height - 1};
}

TRect TRyxRtfDraw::LayoutRect() const {
  return OutRectTwips ? *OutRectTwips : RectToTwips(OutRect, PixelsPerInchX, PixelsPerInchY);
}

int TRyxRtfDraw::FirstChar() const {
  return std::max(FPosition, RangeStart);
}

void TRyxRtfDraw::SetCountHeight() {
  if (FPosition >= GetTextLength()) return;
  CheckResolution();
  if (SetDefaultFont) FRichEdit->SetDefaultAttributes(*FFont);

  // Layout happens at the control's reference resolution: no device is needed to measure.
  platform::TFormatRange range;
  range.rc = range.rcPage = LayoutRect();
  range.chrg.cpMin = FirstChar();
  range.chrg.cpMax = RangeEnd;
  range.AtLeastOneLine = AtLeastOneLine;
  const int top = range.rc.Top;
  const int bottom = range.rc.Bottom;
  int lowest = top - 1;
  {
    const TFormatCacheGuard guard{*FRichEdit};
    FRichEdit->FormatRange(nullptr, false);
    int count = FRichEdit->FormatRange(&range, false);
    lowest = range.rc.Bottom;
    // A reported bottom below the rectangle is walked back up in steps until it lies inside.
    while (lowest > bottom) {
      FRichEdit->FormatRange(nullptr, false);
      lowest -= BottomStepTwips;
      range.rc.Bottom = lowest;
      count = FRichEdit->FormatRange(&range, false);
      range.rc.Bottom = lowest;
    }
    FPrintCount = count - range.chrg.cpMin;
  }
  FHeight = std::max(0, std::min(platform::MulDiv(lowest - top + 1, PixelsPerInchY, TwipsPerInch),
                                 OutRect.Bottom - OutRect.Top - 1));
}

void TRyxRtfDraw::Print() {
  if (!FHandle || FPosition >= GetTextLength()) return;
  CheckResolution();
  platform::HDC dc = FHandle;
  struct TRestore {
    platform::HDC Dc;
    int Depth;
    ~TRestore() { Dc->RestoreDC(Depth); }
  } restore{dc, dc->SaveDC()};
  // Whatever happens, the measured values are dropped and the format cache cleared.
  struct TDropMeasure {
    TRyxRtfDraw& Draw;
    ~TDropMeasure() { Draw.FHeight = Draw.FPrintCount = 0; }
  } drop{*this};
  const TFormatCacheGuard guard{*FRichEdit};
  if (SetDefaultFont) FRichEdit->SetDefaultAttributes(*FFont);

  // The layout works in twips on every device: a display draws the same lines at the same size
  // as a printer. The control draws at the context's own resolution; when OutRect's resolution
  // differs (a zoomed preview), the context maps the one onto the other.
  const int dpiX = dc->GetDeviceCaps(platform::LOGPIXELSX);
  const int dpiY = dc->GetDeviceCaps(platform::LOGPIXELSY);
  if (dpiX > 0 && dpiY > 0 && (dpiX != PixelsPerInchX || dpiY != PixelsPerInchY)) {
    dc->SetMapMode(platform::MM_ANISOTROPIC);
    dc->SetWindowExtEx(dpiX, dpiY);
    dc->SetViewportExtEx(PixelsPerInchX, PixelsPerInchY);
  } else {
    dc->SetMapMode(platform::MM_TEXT);
  }

  platform::TFormatRange range;
  range.hdc = range.hdcTarget = dc;
  range.rc = range.rcPage = LayoutRect();
  range.rc.Bottom += DrawSlackTwips;
  range.chrg.cpMin = FirstChar();
  range.chrg.cpMax = RangeEnd;
  // A range to draw was measured to hold its lines: its first line is drawn even when it is
  // taller than the rectangle.
  range.AtLeastOneLine = true;
  FRichEdit->FormatRange(nullptr, false);
  // Pending messages are not processed here: a player drawing a page must not be re-entered.
  FPosition = FRichEdit->FormatRange(&range, true);
}

} // namespace ryx
