// Check boxes, radio buttons, group boxes and speed buttons.
#include "platform/forms/Buttons.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdPublish.h"
#include "platform/graphics/Graphic.h"

#include <algorithm>

namespace platform {

namespace {

// Pixels between a check box and its caption.
constexpr int CaptionGap = 4;

// Half-open test: the left and top edges count as inside, the right and bottom do not. In a
// 97-by-17 client rectangle, X=96 is inside and X=97 is not.
bool Inside(const TRect& R, int X, int Y) {
  return X >= R.Left && Y >= R.Top && X < R.Right && Y < R.Bottom;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  // Assigning the whole set replaces any style the TWinControl constructor gave.
  FControlStyle = {csSetCaption, csClickEvents, csCaptureMouse, csDoubleClicks};
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TButtonControl::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// Fills the background, lets the subclass draw its mark through PaintMark, then draws the caption
// beside it. Only taLeftJustify puts the box at the right edge with the caption on its left; any
// other alignment, the published default taRightJustify included, puts the box at the left.
void TButtonControl::PaintWindow(TDeviceContext& Dc) {
  TCanvas canvas(&Dc);
  const TRect client = ClientRect();
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(client);
  // std::max pins the box to the top when the control is shorter than the box, instead of starting
  // it above the client area.
  const int boxTop = std::max(0, (client.Height() - CheckBoxSize) / 2);
  const bool boxLeft = FAlignment != taLeftJustify;
  const int boxX = boxLeft ? 0 : client.Right - CheckBoxSize;
  PaintMark(canvas, Bounds(boxX, boxTop, CheckBoxSize, CheckBoxSize));
  // The caption rectangle leaves CaptionGap (4) pixels between the box and the text, on whichever
  // side the box is.
  TRect text = boxLeft ? Rect(CheckBoxSize + CaptionGap, 0, client.Right, client.Bottom)
                       : Rect(0, 0, client.Right - CheckBoxSize - CaptionGap, client.Bottom);
  canvas.SetFont(Font());
  if (!Enabled()) canvas.Font()->SetColor(clGrayText);
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextRect(text, Caption(), TTextFormat{tfSingleLine, tfLeft, tfVerticalCenter});
  // Detaches the local canvas from Dc, which belongs to the caller.
  canvas.SetHandle(nullptr);
}

// The base handling runs first; a space then toggles, and zeroing Key marks it as used.
void TButtonControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    Key = 0;
    Toggle();
  }
}

void TButtonControl::Messages(TMessageMap<TButtonControl>& M) {
  M.On(WM_LBUTTONUP, &TButtonControl::WMLButtonUp);
  M.On(CM_TEXTCHANGED, &TButtonControl::CMTextChanged);
}

// csClicked is read and cleared before the base handler runs, so the base handler sees no pending
// click.
void TButtonControl::WMLButtonUp(TMessage& Message) {
  // The toggle replaces the plain click: the state change fires OnClick itself.
  const bool clicked = FControlState.Contains(csClicked);
  FControlState.Exclude(csClicked);
  DispatchFrom(TWinControl::StaticClass(), Message);
  // Releasing outside the client rectangle, or without a click having started on the control,
  // cancels the toggle.
  if (clicked && Inside(ClientRect(), LParamX(Message.LParam), LParamY(Message.LParam))) Toggle();
}

void TButtonControl::CMTextChanged(TMessage&) {
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {}

// An unchanged state does nothing. Any real change repaints and calls Click, whether it comes from
// Toggle, from code or from a loaded State property.
void TCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  TControl::Click();
}

// The cycle is unchecked, checked, grayed, unchecked when AllowGrayed is set; without it, checked
// goes straight back to unchecked.
void TCheckBox::Toggle() {
  switch (FState) {
  case cbUnchecked:
    SetState(cbChecked);
    break;
  case cbChecked:
    SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
    break;
  case cbGrayed:
    SetState(cbUnchecked);
    break;
  }
}

// Two one-pixel frames, shadow and highlight outside and dark shadow and face inside, make the
// sunken box. Both a grayed state and a disabled control fill the box with the face colour.
void TCheckBox::PaintMark(TCanvas& Canvas, const TRect& R) {
  TRect box = R;
  Frame3D(Canvas, box, clBtnShadow, clBtnHighlight, 1);
  Frame3D(Canvas, box, cl3DDkShadow, clBtnFace, 1);
  const bool gray = FState == cbGrayed || !Enabled();
  Canvas.Brush()->SetColor(gray ? clBtnFace : clWindow);
  Canvas.Brush()->SetStyle(bsSolid);
  Canvas.FillRect(box);
  if (FState == cbUnchecked) return;
  // A tick of three-pixel-thick strokes: down-right from the left, then up to the top right.
  Canvas.Pen()->SetColor(FState == cbGrayed ? clBtnShadow : clWindowText);
  Canvas.Pen()->SetWidth(1);
  // Three passes, each one pixel lower, give the strokes their thickness. The first pass runs from
  // (1,3) to (3,5) to (8,0), relative to box.
  for (int i = 0; i < 3; ++i) {
    Canvas.MoveTo(box.Left + 1, box.Top + 3 + i);
    Canvas.LineTo(box.Left + 3, box.Top + 5 + i);
    Canvas.LineTo(box.Left + 8, box.Top + i);
  }
}

// The Alignment default taRightJustify is the value that puts the box on the left in PaintWindow.
void TCheckBox::Publish(TPublisher<TCheckBox>& P) {
  P.Property("Alignment", &TButtonControl::Alignment, &TButtonControl::SetAlignment)
      .Default(taRightJustify);
  P.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
  P.Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
  PublishWinControlBasics(P, true);
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {}

// Checking a button unchecks every other TRadioButton with the same parent. Each of those that
// actually changes fires its own Click, and this button's Click comes last. Unchecking changes no
// sibling but still fires Click.
void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
  if (Value && FParent) {
    for (int i = 0; i < FParent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i));
      if (other && other != this) other->SetChecked(false);
    }
  }
  TControl::Click();
}

// A round outline; when checked, a filled dot inset 4 pixels on every side.
void TRadioButton::PaintMark(TCanvas& Canvas, const TRect& R) {
  Canvas.Pen()->SetColor(clBtnShadow);
  Canvas.Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  Canvas.Brush()->SetStyle(bsSolid);
  Canvas.Ellipse(R);
  if (!FChecked) return;
  Canvas.Pen()->SetColor(clWindowText);
  Canvas.Brush()->SetColor(clWindowText);
  Canvas.Ellipse(R.Left + 4, R.Top + 4, R.Right - 4, R.Bottom - 4);
}

void TRadioButton::Publish(TPublisher<TRadioButton>& P) {
  P.Property("Alignment", &TButtonControl::Alignment, &TButtonControl::SetAlignment)
      .Default(taRightJustify);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
  PublishWinControlBasics(P, false);
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  // csAcceptsControls lets the box hold child controls, which is what the designer looks for when
  // dropping controls into a container.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents,
                   csSetCaption,      csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 105);
}

// Height of "0" in the control's font. It sets the canvas font as a side effect.
int TGroupBox::CaptionHeight() const {
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  return canvas.TextHeight(QStringLiteral("0"));
}

// Children sit below the caption and 2 pixels in from the other edges. If the base leaves
// (0,0,185,105) and the caption is 13 pixels high, children get (2,13,183,103).
void TGroupBox::AdjustClientRect(TRect& Rect) const {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Top += CaptionHeight();
  Rect.Left += 2;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
}

void TGroupBox::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect client = ClientRect();
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(client);
  canvas.SetFont(Font());
  const int h = CaptionHeight();
  // An etched frame: shadow outside, highlight inside, its top edge at the caption's middle.
  TRect frame = Rect(client.Left, client.Top + h / 2, client.Right, client.Bottom);
  canvas.Brush()->SetColor(clBtnHighlight);
  // The highlight frame is drawn one pixel down and right, then the shadow frame one pixel short
  // over it, which gives the etched look.
  canvas.FrameRect(Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom));
  canvas.Brush()->SetColor(clBtnShadow);
  canvas.FrameRect(Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1));
  const QString text = Caption();
  if (text.isEmpty()) return;
  // r starts with zero width at x=8, and tfCalcRect widens it to fit the text. It is then grown 2
  // pixels on each side and filled with the control colour, which erases the frame line behind the
  // caption before the text is drawn centred in it.
  TRect r = Rect(8, 0, 8, h);
  canvas.TextRect(r, text, TTextFormat{tfSingleLine, tfLeft, tfCalcRect});
  r.Right += 2;
  r.Left -= 2;
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(r);
  canvas.Brush()->SetStyle(bsClear);
  if (!Enabled()) canvas.Font()->SetColor(clGrayText);
  canvas.TextRect(r, text, TTextFormat{tfSingleLine, tfCenter});
}

void TGroupBox::Messages(TMessageMap<TGroupBox>& M) {
  M.On(CM_TEXTCHANGED, &TGroupBox::CMTextChanged);
}

// A caption change repaints, and Realign makes the aligned children lay themselves out again
// within the client area.
void TGroupBox::CMTextChanged(TMessage&) {
  Invalidate();
  Realign();
}

void TGroupBox::Publish(TPublisher<TGroupBox>& P) {
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishWinControlBasics(P, false);
}

// ---------------------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // The glyph's OnChange repaints the button, so a change to the owned bitmap, Assign included,
  // shows at once.
  FControlStyle = {csCaptureMouse, csDoubleClicks, csClickEvents, csSetCaption};
  SetBounds(0, 0, 23, 22);
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

// A non-null Value is copied into the button's own bitmap through Assign, and the button never
// keeps Value itself. Null swaps in a fresh empty bitmap.
void TSpeedButton::SetGlyph(TBitmap* Value) {
  if (Value)
    FGlyph->Assign(Value);
  else
    FGlyph = std::make_unique<TBitmap>();
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
  // Clamped to 1..4: 0 becomes 1 and 7 becomes 4. Paint cuts the glyph strip into this many equal
  // images.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

template <class F> void TSpeedButton::ForEachInGroup(F Fn) {
  // With no parent or GroupIndex 0 there is no group, so Fn is never called.
  if (!FParent || FGroupIndex == 0) return;
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(FParent->Controls(i));
    if (other && other != this && other->FGroupIndex == FGroupIndex) Fn(*other);
  }
}

void TSpeedButton::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // Leaving every group releases the button.
  if (FGroupIndex == 0) FDown = false;
  Invalidate();
}

// A button in group 0 is always up. A down button cannot be raised unless AllowAllUp is set, so
// SetDown(false) is ignored without it. Putting one button down raises the others in the group
// through their fields, not through their SetDown.
void TSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value)
    ForEachInGroup([](TSpeedButton& other) {
      if (other.FDown) {
        other.FDown = false;
        other.Invalidate();
      }
    });
  Invalidate();
}

// AllowAllUp is copied to every button in the group so they share one rule. This button keeps the
// value even in group 0.
void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  ForEachInGroup([Value](TSpeedButton& other) { other.FAllowAllUp = Value; });
}

void TSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

int TSpeedButton::GlyphIndex() const {
  // Images: 0 up, 1 disabled, 2 pressed, 3 stays down; a missing image falls back to the first.
  int index = 0;
  if (!Enabled())
    index = 1;
  else if (FPressed)
    index = 2;
  else if (FDown)
    index = 3;
  // A strip too short for the state shows image 0. With NumGlyphs 2 and the button pressed, index
  // 2 is not below 2, so image 0 is used.
  return index < FNumGlyphs ? index : 0;
}

void TSpeedButton::Paint() {
  TCanvas& canvas = *Canvas();
  TRect r = ClientRect();
  const TRect outer = r; // the margin counts from the button's edge, frame included
  const bool sunken = FPressed || FDown;
  canvas.Brush()->SetStyle(bsSolid);
  // Down but not being pressed shows the lighter highlight fill.
  canvas.Brush()->SetColor(FDown && !FPressed ? clBtnHighlight : clBtnFace);
  canvas.FillRect(r);
  if (FFlat) {
    if (sunken) Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
  } else if (sunken) {
    Frame3D(canvas, r, cl3DDkShadow, clBtnHighlight, 1);
    Frame3D(canvas, r, clBtnShadow, clBtnFace, 1);
  } else {
    Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(canvas, r, clBtnFace, clBtnShadow, 1);
  }
  // A sunken button draws its content one pixel lower and further right, because all centring
  // below uses r.
  if (sunken) r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);

  const QString text = Caption();
  canvas.SetFont(Font());
  if (!Enabled()) canvas.Font()->SetColor(clGrayText);
  // The caption's "&" marks the accelerator, as on every other button: it is not drawn.
  const TTextFormat textFormat{tfSingleLine, tfLeft, tfNoClip};
  TSize textSize{0, 0};
  if (!text.isEmpty()) {
    TRect measured = Rect(0, 0, 0, 0);
    canvas.TextRect(measured, text, textFormat + TTextFormat{tfCalcRect});
    textSize = {measured.Width(), measured.Height()};
  }
  // A 64-pixel strip with NumGlyphs 4 gives 16-pixel images, each as tall as the strip.
  const int glyphW = FGlyph->Empty() ? 0 : FGlyph->Width() / FNumGlyphs;
  const int glyphH = FGlyph->Empty() ? 0 : FGlyph->Height();
  // Spacing applies only when there is both a glyph and a caption.
  const int gap = glyphW > 0 && !text.isEmpty() ? FSpacing : 0;
  const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  const int totalW = horizontal ? glyphW + gap + textSize.cx : std::max(glyphW, textSize.cx);
  const int totalH = horizontal ? std::max(glyphH, textSize.cy) : glyphH + gap + textSize.cy;
  // The glyph-and-text block is centred in r. With r from 0 to 23 and totalW 16, x0 = (23 - 16) /
  // 2 = 3.
  int x0 = r.Left + (r.Width() - totalW) / 2;
  int y0 = r.Top + (r.Height() - totalH) / 2;
  // A Margin of 0 or more pins the block that far from the edge on the glyph's side, measured from
  // the outer edge and shifted 1 when sunken. -1, or no glyph, keeps it centred.
  if (FMargin >= 0 && glyphW > 0) {
    const int shift = sunken ? 1 : 0;
    if (FLayout == blGlyphLeft) x0 = outer.Left + FMargin + shift;
    if (FLayout == blGlyphRight) x0 = outer.Right - FMargin - totalW + shift;
    if (FLayout == blGlyphTop) y0 = outer.Top + FMargin + shift;
    if (FLayout == blGlyphBottom) y0 = outer.Bottom - FMargin - totalH + shift;
  }
  // These positions serve blGlyphLeft: the glyph at x0 and the text after the glyph and the gap,
  // both centred vertically in the block.
  TPoint glyphAt{x0, y0 + (totalH - glyphH) / 2};
  TPoint textAt{x0 + glyphW + gap, y0 + (totalH - textSize.cy) / 2};
  switch (FLayout) {
  case blGlyphRight:
    textAt.X = x0;
    glyphAt.X = x0 + textSize.cx + gap;
    break;
  case blGlyphTop:
    // Top and bottom layouts centre the glyph and the text each on its own across r, so x0 is not
    // used.
    glyphAt = {r.Left + (r.Width() - glyphW) / 2, y0};
    textAt = {r.Left + (r.Width() - textSize.cx) / 2, y0 + glyphH + gap};
    break;
  case blGlyphBottom:
    textAt = {r.Left + (r.Width() - textSize.cx) / 2, y0};
    glyphAt = {r.Left + (r.Width() - glyphW) / 2, y0 + textSize.cy + gap};
    break;
  default:
    break;
  }
  if (glyphW > 0) {
    TBitmap image;
    // The image for the current state is the slice that starts at GlyphIndex() * glyphW.
    image.SetImage(FGlyph->Image().copy(GlyphIndex() * glyphW, 0, glyphW, glyphH));
    // The whole strip's transparent colour (its bottom-left pixel) holds for every image.
    image.SetTransparentColor(FGlyph->TransparentColor());
    image.SetTransparent(true);
    canvas.Draw(glyphAt.X, glyphAt.Y, &image);
  }
  if (!text.isEmpty()) {
    canvas.Brush()->SetStyle(bsClear);
    TRect at = Rect(textAt.X, textAt.Y, textAt.X + textSize.cx, textAt.Y + textSize.cy);
    canvas.TextRect(at, text, textFormat);
  }
}

void TSpeedButton::SetMargin(int Value) {
  // Anything below -1 becomes -1, which means centred.
  Value = std::max(-1, Value);
  if (FMargin == Value) return;
  FMargin = Value;
  Invalidate();
}

void TSpeedButton::Messages(TMessageMap<TSpeedButton>& M) {
  M.On(WM_LBUTTONDOWN, &TSpeedButton::WMLButtonDown);
  // A double click is handled as a press, so the second click of a pair also shows the button
  // pressed.
  M.On(WM_LBUTTONDBLCLK, &TSpeedButton::WMLButtonDown);
  M.On(WM_LBUTTONUP, &TSpeedButton::WMLButtonUp);
  M.On(CM_TEXTCHANGED, &TSpeedButton::CMTextChanged);
}

// Only an enabled button shows pressed. The message still reaches TGraphicControl's handlers.
void TSpeedButton::WMLButtonDown(TMessage& Message) {
  if (Enabled()) {
    FPressed = true;
    Invalidate();
  }
  DispatchFrom(TGraphicControl::StaticClass(), Message);
}

// Down toggles only for a grouped button that was pressed and then released inside with a click
// pending. Up goes down; down goes up only with AllowAllUp, otherwise it stays down. The base
// handler runs after Down has changed.
void TSpeedButton::WMLButtonUp(TMessage& Message) {
  const bool wasPressed = FPressed;
  FPressed = false;
  if (wasPressed && FControlState.Contains(csClicked) &&
      Inside(ClientRect(), LParamX(Message.LParam), LParamY(Message.LParam)) && FGroupIndex != 0)
    SetDown(!FDown || !FAllowAllUp);
  Invalidate();
  DispatchFrom(TGraphicControl::StaticClass(), Message);
}

void TSpeedButton::CMTextChanged(TMessage&) {
  Invalidate();
}

void TSpeedButton::Publish(TPublisher<TSpeedButton>& P) {
  P.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
  P.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
  // Glyph is the one property here without a default.
  P.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  P.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  P.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  P.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  P.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  P.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
  PublishControlBasics(P);
}

namespace {

// Form files name these classes.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                      TGroupBox::StaticClass(), TSpeedButton::StaticClass()}),
     true);

} // namespace

} // namespace platform
