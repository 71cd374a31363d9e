// Panels (TCustomPanel, TPanel: bevelled containers with a centred caption) and the paint box
// (TPaintBox: a graphic control painted by its OnPaint handler), with the 3-D frame helper they
// draw with.
#pragma once

#include "platform/forms/Controls.h"

namespace platform {

RYX_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

// Draws Width nested one-pixel frames inside Rect: top and left edges in TopColor, bottom and
// right in BottomColor; Rect shrinks by Width on every side.
void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);
// The sunken two-pixel edge of a bordered panel or scroll box, inside (0, 0, Width, Height).
void DrawClientEdge(TDeviceContext& Dc, int Width, int Height);

// A container with an outer and an inner bevel (each BevelWidth pixels), a border of
// BorderWidth pixels in the panel's colour between them, and its caption centred vertically
// and placed by Alignment. Aligned children fill what the border and bevels leave.
class TCustomPanel : public TCustomControl {
  RYX_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* AOwner);

  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool Value) { FParentBackground = Value; }
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }

  // Two pixels of sunken edge with bsSingle.
  int BorderInset() const override { return FBorderStyle == bsSingle ? 2 : 0; }

protected:
  void Paint() override;
  void PaintNonClient(TDeviceContext& Dc) override;
  void AdjustClientRect(TRect& Rect) const override;

private:
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  TAlignment FAlignment = taCenter;
  bool FParentBackground = true;
  bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
  RYX_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
  static void Publish(TPublisher<TPanel>& P);
};

// A graphic control whose picture is whatever its OnPaint handler draws on Canvas (the canvas
// has the box's font and a brush of its colour when the handler starts).
class TPaintBox : public TGraphicControl {
  RYX_CLASS(TPaintBox, TGraphicControl)
public:
  explicit TPaintBox(TComponent* AOwner);

  TNotifyEvent OnPaint;
  static void Publish(TPublisher<TPaintBox>& P);

protected:
  void Paint() override;
};

} // namespace platform
