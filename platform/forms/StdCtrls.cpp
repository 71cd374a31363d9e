// Labels and push buttons.
#include "platform/forms/StdCtrls.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Transparent() is read from csOpaque and has no field of its own. Setting the style here makes
  // a new label non-transparent.
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 17);
  // The base setter is called instead of the override, so nothing is measured while the label is
  // being built. Loaded or a caption or font change fits the bounds later.
  TControl::SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // Wrapping changes how the text is measured, so the bounds are fitted again before repainting.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  // The state lives only in csOpaque, so the setter turns that style on or off.
  if (Transparent() == Value) return;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (AutoSize() == Value) return;
  TControl::SetAutoSize(Value);
  // When AutoSize is turned off, AdjustBounds returns at once and the current bounds stay as they
  // are.
  AdjustBounds();
}

TTextFormat TCustomLabel::TextFormat() const {
  // Tabs are always expanded. Without ShowAccelChar, tfNoPrefix draws '&' as written. Any
  // alignment other than right or center is drawn left-aligned.
  TTextFormat format{tfExpandTabs};
  if (FWordWrap) format.Include(tfWordBreak);
  if (!FShowAccelChar) format.Include(tfNoPrefix);
  switch (FAlignment) {
  case taRightJustify:
    format.Include(tfRight);
    break;
  case taCenter:
    format.Include(tfCenter);
    break;
  default:
    format.Include(tfLeft);
    break;
  }
  return format;
}

void TCustomLabel::AdjustBounds() {
  // While reading or loading the label is not measured. Loaded calls this once the properties are
  // all set.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !AutoSize())
    return;
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  QString text = Caption();
  // An empty caption, or a lone "&" that prefix handling would draw as nothing, is measured as a
  // space. This keeps the fitted size from resting on an empty string.
  if (text.isEmpty() || (FShowAccelChar && text == QStringLiteral("&"))) text += QLatin1Char(' ');
  // A width of 0 measures the text on one line. With word wrap, the current width is the wrap
  // limit, so a wrapped label keeps its width and only its height changes.
  TRect r = Rect(0, 0, FWordWrap ? Width() : 0, 0);
  TTextFormat format = TextFormat();
  format.Include(tfCalcRect);
  canvas.TextRect(r, text, format);
  int x = Left();
  // r.Left is 0, so r.Right is the measured width. A right-justified label keeps its right edge.
  // For example, with Left 10, Width 100 and a measured width of 60, x becomes 50 and the right
  // edge stays at 110.
  if (FAlignment == taRightJustify) x += Width() - r.Right;
  SetBounds(x, Top(), r.Right, r.Bottom);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect client = ClientRect();
  // The background is filled only when the label is opaque. The brush is then cleared so the text
  // itself draws no background box.
  if (!Transparent()) {
    canvas.Brush()->SetColor(Color());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(client);
  }
  canvas.Brush()->SetStyle(bsClear);
  canvas.SetFont(Font());
  if (!Enabled()) canvas.Font()->SetColor(clGrayText);
  const QString text = Caption();
  TTextFormat format = TextFormat();
  // For tlCenter and tlBottom the text is measured on a copy of the client rect, and the free
  // height moves its top. For example, with a client height of 17 and text of 13, free is 4:
  // tlBottom moves the text down by 4 and tlCenter by 2.
  if (FLayout != tlTop) {
    TRect calc = client;
    TTextFormat calcFormat = format;
    calcFormat.Include(tfCalcRect);
    canvas.TextRect(calc, text, calcFormat);
    const int free = client.Height() - calc.Height();
    client.Top += FLayout == tlBottom ? free : free / 2;
  }
  canvas.TextRect(client, text, format);
}

void TCustomLabel::Messages(TMessageMap<TCustomLabel>& M) {
  M.On(CM_TEXTCHANGED, &TCustomLabel::CMTextChanged);
  M.On(CM_FONTCHANGED, &TCustomLabel::CMFontChanged);
}

void TCustomLabel::CMTextChanged(TMessage&) {
  // A caption change repaints the label and fits it to the new text.
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  // TGraphicControl handles the message first, then the label is fitted to the new font.
  DispatchFrom(TGraphicControl::StaticClass(), Message);
  AdjustBounds();
}

// The defaults match what the constructor and field initializers set, for example AutoSize true
// and Transparent false.
void TLabel::Publish(TPublisher<TLabel>& P) {
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
      .Default(taLeftJustify);
  P.Property("AutoSize", &TControl::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true);
  P.Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
      .Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::IsShowHintStored);
  P.Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
      .Default(false);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
  P.Event("OnClick", &TControl::OnClick);
  P.Event("OnDblClick", &TControl::OnDblClick);
  P.Event("OnDragDrop", &TControl::OnDragDrop);
  P.Event("OnDragOver", &TControl::OnDragOver);
  P.Event("OnEndDrag", &TControl::OnEndDrag);
  P.Event("OnMouseDown", &TControl::OnMouseDown);
  P.Event("OnMouseMove", &TControl::OnMouseMove);
  P.Event("OnMouseUp", &TControl::OnMouseUp);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  // This replaces the whole style set instead of adding to the inherited one.
  FControlStyle = {csSetCaption, csClickEvents, csCaptureMouse, csOpaque};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

void TButton::Click() {
  // The form's ModalResult is set before the base Click runs, so OnClick already sees the button's
  // result on the form.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

void TButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // If Key is still space or Enter after the base handling, it is set to 0 to mark it handled, and
  // then the button clicks.
  if (Key == VK_SPACE || Key == VK_RETURN) {
    Key = 0;
    Click();
  }
}

void TButton::PaintWindow(TDeviceContext& Dc) {
  TCanvas canvas(&Dc);
  TRect r = ClientRect();
  const bool pressed = ControlState().Contains(csLButtonDown);
  // A Default button gets a one-pixel outer frame, and the rest is drawn one pixel inside it.
  if (FDefault) {
    canvas.Brush()->SetColor(clWindowFrame);
    canvas.FrameRect(r);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  // A pressed button gets one sunken frame. An unpressed one gets two raised frames.
  if (pressed) {
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
  } else {
    Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(canvas, r, Color(), clBtnShadow, 1);
  }
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(r);
  canvas.SetFont(Font());
  if (!Enabled()) canvas.Font()->SetColor(clGrayText);
  canvas.Brush()->SetStyle(bsClear);
  // While the button is pressed, the caption moves one pixel right and down.
  if (pressed) r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
  canvas.TextRect(r, Caption(), TTextFormat{tfSingleLine, tfCenter, tfVerticalCenter});
  // The canvas is detached from Dc before it goes out of scope.
  canvas.SetHandle(nullptr);
}

void TButton::Messages(TMessageMap<TButton>& M) {
  M.On(CM_DIALOGKEY, &TButton::CMDialogKey);
  M.On(WM_LBUTTONDOWN, &TButton::WMMouseButton);
  M.On(WM_LBUTTONUP, &TButton::WMMouseButton);
}

void TButton::CMDialogKey(TMessage& Message) {
  // Enter is taken only by a Default button and Escape only by a Cancel button. A disabled or
  // hidden button lets the key pass on. Result 1 reports the key as handled.
  const bool wanted =
      (Message.WParam == VK_RETURN && FDefault) || (Message.WParam == VK_ESCAPE && FCancel);
  if (!wanted || !Enabled() || !Visible()) return;
  Click();
  Message.Result = 1;
}

void TButton::WMMouseButton(TMessage& Message) {
  // A repaint on the left button's press and release updates the pressed look taken from
  // csLButtonDown. TWinControl's own handling of the message runs after it.
  Invalidate();
  DispatchFrom(TWinControl::StaticClass(), Message);
}

void TButton::Publish(TPublisher<TButton>& P) {
  P.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::IsShowHintStored);
  // TabOrder is never stored.
  P.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(false);
  P.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Event("OnClick", &TControl::OnClick);
  P.Event("OnDragDrop", &TControl::OnDragDrop);
  P.Event("OnDragOver", &TControl::OnDragOver);
  P.Event("OnEndDrag", &TControl::OnEndDrag);
  P.Event("OnEnter", &TWinControl::OnEnter);
  P.Event("OnExit", &TWinControl::OnExit);
  P.Event("OnKeyDown", &TWinControl::OnKeyDown);
  P.Event("OnKeyPress", &TWinControl::OnKeyPress);
  P.Event("OnKeyUp", &TWinControl::OnKeyUp);
  P.Event("OnMouseDown", &TControl::OnMouseDown);
  P.Event("OnMouseMove", &TControl::OnMouseMove);
  P.Event("OnMouseUp", &TControl::OnMouseUp);
}

} // namespace platform
