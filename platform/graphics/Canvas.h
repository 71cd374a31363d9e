// TCanvas: the framework's drawing surface over a device context. It owns a font, a pen and a
// brush and selects them into the context lazily, only when an operation needs them and only
// once until they change (RequiredState), so a sequence of drawing calls selects each object a
// single time. The context is not owned unless the canvas is made with one to own.
//
// A measuring canvas (CreateMeasureCanvas) needs no window: its context paints on a tiny image
// at the screen's resolution, for controls that measure text before they are shown.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Persistent.h"

#include <QImage>
#include <QString>
#include <memory>
#include <span>

namespace platform {

class TGraphic;

// What a canvas has selected into its context.
RYX_ENUM(TCanvasStates, csHandleValid, csFontValid, csPenValid, csBrushValid)
using TCanvasState = TSet<TCanvasStates>;

// Options of TextRect's formatted form.
RYX_ENUM(TTextFormats, tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis,
         tfExpandTabs, tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight,
         tfRtlReading, tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak)
using TTextFormat = TSet<TTextFormats>;

class TCanvas : public TPersistent {
  RYX_CLASS(TCanvas, TPersistent)
public:
  // A canvas on Dc (not owned; may be null and set later with SetHandle).
  explicit TCanvas(TDeviceContext* Dc = nullptr);
  // A canvas that owns its context.
  explicit TCanvas(std::unique_ptr<TDeviceContext> Dc);
  ~TCanvas() override;

  // The context (created on demand by canvases that make their own; the base raises
  // EInvalidGraphicOperation "Canvas does not allow drawing" when it has none).
  HDC Handle();
  // Lets go of the current context (deselecting the canvas's objects from it) and takes Dc.
  void SetHandle(HDC Dc);
  bool HandleAllocated() const { return FHandle != nullptr; }
  TCanvasState State() const { return FState; }

  TFont* Font() const { return FFont.get(); }
  TPen* Pen() const { return FPen.get(); }
  TBrush* Brush() const { return FBrush.get(); }
  // Copy the value into the canvas's own object (the canvas keeps its own).
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }

  // The raster operation of CopyRect (SRCCOPY unless set).
  std::uint32_t CopyMode() const { return FCopyMode; }
  void SetCopyMode(std::uint32_t Value) { FCopyMode = Value; }
  // ETO_* flags added to every TextOut/TextRect (0 unless set).
  std::uint32_t TextFlags() const { return FTextFlags; }
  void SetTextFlags(std::uint32_t Value) { FTextFlags = Value; }

  // The current position (logical units).
  TPoint PenPos();
  void SetPenPos(TPoint Value);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);

  // Shapes: outlined with the pen, filled with the brush.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Polygon(std::span<const TPoint> Points);
  void Polyline(std::span<const TPoint> Points);
  // Fills with the brush (no outline); FrameRect draws a one-unit border with the brush.
  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);

  // Text at (X, Y) by the context's text alignment; the pen position moves past it.
  void TextOut(int X, int Y, const QString& Text);
  // Text at (X, Y) clipped to Rect, the rectangle filled with the brush first unless the brush
  // is clear.
  void TextRect(const TRect& Rect, int X, int Y, const QString& Text);
  // Text laid out in Rect by Format: tfLeft/tfCenter/tfRight, tfTop/tfVerticalCenter/tfBottom
  // (vertical placement with tfSingleLine only), tfSingleLine, tfWordBreak (breaks at blanks;
  // line breaks start new lines unless tfSingleLine), tfEndEllipsis (a line too wide ends in
  // "..."), tfNoClip, tfNoPrefix ("&" marks are removed unless given), tfExternalLeading,
  // tfCalcRect (nothing drawn; Rect's right and bottom become those of the laid-out text).
  // The background is not filled. Answers the height of the text.
  int TextRect(TRect& Rect, const QString& Text, TTextFormat Format);
  int TextWidth(const QString& Text);
  int TextHeight(const QString& Text);
  TSize TextExtent(const QString& Text);

  // Pictures: Draw at the graphic's natural size, StretchDraw into Rect. The background colour
  // is set to the brush's and the text colour to the font's first (for monochrome pictures).
  // Nothing happens for a null or empty graphic.
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  // Copies Source's rectangle of Canvas into Dest with CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

  // A pixel's colour (TColor(CLR_INVALID) when the canvas cannot read it back) and setting it.
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Color);

  // The clip region's bounds (logical units).
  TRect ClipRect();
  // Deselects the canvas's objects so that the next operation selects them afresh.
  void Refresh();
  void Lock() {}
  void Unlock() {}

  // Fired before (OnChanging) and after (OnChange) each drawing operation.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

protected:
  // Makes the context of canvases that create their own (TBitmap's); the base raises.
  virtual void CreateHandle();
  // The pixels behind the context when the canvas can read them (bitmaps), else null.
  virtual const QImage* SurfaceImage();
  void RequiredState(TCanvasState Required);
  // Fire OnChanging / OnChange around each drawing operation.
  virtual void Changing();
  virtual void Changed();

private:
  void FontChanged(TObject* Sender);
  void PenChanged(TObject* Sender);
  void BrushChanged(TObject* Sender);
  void DeselectHandles();
  void DeselectFont();
  void DeselectPen();
  void DeselectBrush();

  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TDeviceContext> FOwnedDc;
  HDC FHandle = nullptr;
  TCanvasState FState;
  TPoint FPenPos;
  std::uint32_t FCopyMode = SRCCOPY;
  std::uint32_t FTextFlags = 0;
};

// A canvas that measures (and may paint) without a window: its context paints on a small image
// at PixelsPerInch (the screen's unless given), and its font is at that resolution too (a font
// assigned to it keeps its point size).
std::unique_ptr<TCanvas> CreateMeasureCanvas(int PixelsPerInch = 0);

} // namespace platform
