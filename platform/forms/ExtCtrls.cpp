// Panels and paint boxes.
#include "platform/forms/ExtCtrls.h"

#include "platform/forms/StdPublish.h"

#include <array>

namespace platform {

// Right and Bottom are exclusive, so they drop by one to put the edges on the last pixels inside
// Rect, and rise by one at the end to give back an exclusive inner rectangle. Each pass draws the
// top-left edge from the bottom-left corner up and across, then the bottom-right edge down and
// back to Left - 1, then moves in one pixel on every side. Example: Rect (0, 0, 10, 10) with Width
// 1 draws on rows and columns 0 to 9 and leaves (1, 1, 9, 9); Width 0 or less draws nothing and
// leaves Rect as it was.
void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  Canvas.Pen()->SetWidth(1);
  Canvas.Pen()->SetStyle(psSolid);
  --Rect.Bottom;
  --Rect.Right;
  for (; Width > 0; --Width) {
    const std::array<TPoint, 3> topLeft{TPoint{Rect.Left, Rect.Bottom}, TPoint{Rect.Left, Rect.Top},
                                        TPoint{Rect.Right, Rect.Top}};
    Canvas.Pen()->SetColor(TopColor);
    Canvas.Polyline(topLeft);
    const std::array<TPoint, 3> bottomRight{TPoint{Rect.Right, Rect.Top},
                                            TPoint{Rect.Right, Rect.Bottom},
                                            TPoint{Rect.Left - 1, Rect.Bottom}};
    Canvas.Pen()->SetColor(BottomColor);
    Canvas.Polyline(bottomRight);
    Rect = platform::Rect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// Two one-pixel frames make the sunken look: the outer one in shadow over highlight, the inner one
// in dark shadow over light. The second call starts from the rectangle the first one shrank, and
// the canvas is detached from Dc before it goes out of scope.
void DrawClientEdge(TDeviceContext& Dc, int Width, int Height) {
  TCanvas canvas(&Dc);
  TRect r = Rect(0, 0, Width, Height);
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
  canvas.SetHandle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  // Bevel and border widths feed AdjustClientRect, so aligned children are placed again before the
  // repaint.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // BorderStyle decides BorderInset (2 or 0), so the widget's bounds are brought up to date before
  // the children are realigned.
  UpdateWidgetBounds();
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Alignment only moves the caption, so no realignment is needed.
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) const {
  TCustomControl::AdjustClientRect(Rect);
  // The inset matches what Paint draws: the border plus BevelWidth for each bevel that is not
  // bvNone. Example: BorderWidth 2 with both bevels on and BevelWidth 1 gives 4, so (0, 0, 100,
  // 50) becomes (4, 4, 96, 46).
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  Rect =
      platform::Rect(Rect.Left + inset, Rect.Top + inset, Rect.Right - inset, Rect.Bottom - inset);
}

void TCustomPanel::PaintNonClient(TDeviceContext& Dc) {
  // The edge goes on the non-client area, in the two pixels BorderInset reserves for bsSingle.
  if (FBorderStyle == bsSingle) DrawClientEdge(Dc, Width(), Height());
}

void TCustomPanel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect r = ClientRect();
  // Raised bevels are light on the top-left and dark on the bottom-right, and lowered ones the
  // other way round; bvSpace takes up its width in the panel's own colour.
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    const TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    if (cut == bvSpace)
      Frame3D(canvas, r, Color(), Color(), FBevelWidth);
    else
      Frame3D(canvas, r, top, bottom, FBevelWidth);
  };
  // The order is outer bevel, border, inner bevel. Each Frame3D call shrinks r, so the fill and
  // the caption get the same area that AdjustClientRect gives the children.
  bevel(FBevelOuter);
  if (FBorderWidth > 0) Frame3D(canvas, r, Color(), Color(), FBorderWidth);
  bevel(FBevelInner);
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(r);
  const QString caption = Caption();
  if (caption.isEmpty()) return;
  canvas.SetFont(Font());
  // A clear brush lets the caption sit on the fill just drawn, with no text background of its own.
  canvas.Brush()->SetStyle(bsClear);
  TTextFormat format{tfSingleLine, tfVerticalCenter, tfExpandTabs};
  switch (FAlignment) {
  case taLeftJustify:
    format.Include(tfLeft);
    break;
  case taRightJustify:
    format.Include(tfRight);
    break;
  // taCenter and any other value centre the caption.
  default:
    format.Include(tfCenter);
    break;
  }
  canvas.TextRect(r, caption, format);
}

// The Default values here match the field initialisers in ExtCtrls.h; TabOrder is never stored.
void TPanel::Publish(TPublisher<TPanel>& P) {
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  P.Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  P.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
      .Default(bvRaised);
  P.Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  P.Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  P.Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
      .Default(bsNone);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("ParentBackground", &TCustomPanel::ParentBackground,
             &TCustomPanel::SetParentBackground)
      .Default(true);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::IsShowHintStored);
  P.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(false);
  P.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Event("OnClick", &TControl::OnClick);
  P.Event("OnDblClick", &TControl::OnDblClick);
  P.Event("OnDragDrop", &TControl::OnDragDrop);
  P.Event("OnDragOver", &TControl::OnDragOver);
  P.Event("OnEndDrag", &TControl::OnEndDrag);
  P.Event("OnEnter", &TWinControl::OnEnter);
  P.Event("OnExit", &TWinControl::OnExit);
  P.Event("OnMouseDown", &TControl::OnMouseDown);
  P.Event("OnMouseMove", &TControl::OnMouseMove);
  P.Event("OnMouseUp", &TControl::OnMouseUp);
  P.Event("OnResize", &TControl::OnResize);
}

// ---------------------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  // At design time a dashed black outline shows where the box is, because an empty OnPaint would
  // leave nothing visible. The pen and brush styles go back to solid afterwards, so the handler
  // starts with the same solid brush as at run time; the pen stays black.
  if (IsDesigning()) {
    canvas.Pen()->SetStyle(psDash);
    canvas.Pen()->SetColor(clBlack);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.Pen()->SetStyle(psSolid);
    canvas.Brush()->SetStyle(bsSolid);
  }
  OnPaint(this);
}

void TPaintBox::Publish(TPublisher<TPaintBox>& P) {
  PublishControlBasics(P);
  P.Event("OnPaint", &TPaintBox::OnPaint);
}

} // namespace platform
