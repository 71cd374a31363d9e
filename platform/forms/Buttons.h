// Check boxes, radio buttons, group boxes and speed buttons.
//
// TCheckBox and TRadioButton are windowed controls that paint their box and caption themselves
// (so PaintTo records them on any device context). A user click (mouse or space bar) toggles a
// check box (unchecked -> checked -> grayed when AllowGrayed -> unchecked) and checks a radio
// button; every change of the state, from the user or from code, fires OnClick. Checking a radio
// button unchecks the other radio buttons of the same parent.
//
// TGroupBox is a container with a frame and its caption set into the frame's top edge.
//
// TSpeedButton is a graphic control (no widget): a flat or raised face with a glyph (a bitmap of
// NumGlyphs images side by side: up, disabled, down, stay-down) and a caption. Buttons with the
// same non-zero GroupIndex and parent work as a group: at most one is Down; without AllowAllUp
// one of them stays down.
#pragma once

#include "platform/forms/Controls.h"

#include <memory>

namespace platform {

class TBitmap;

RYX_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// Size of the check box and radio circle square (px).
constexpr int CheckBoxSize = 13;

// What check boxes and radio buttons share: the caption after the box, toggled by a click.
class TButtonControl : public TWinControl {
  RYX_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  // taLeftJustify puts the caption left of the box; otherwise it follows the box.
  void SetAlignment(TAlignment Value);

protected:
  // What a user click does.
  virtual void Toggle() = 0;
  // Paints the box (or circle) into R.
  virtual void PaintMark(TCanvas& Canvas, const TRect& R) = 0;
  void PaintWindow(TDeviceContext& Dc) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
  static void Messages(TMessageMap<TButtonControl>& M);
  void WMLButtonUp(TMessage& Message);
  void CMTextChanged(TMessage& Message);

  TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TButtonControl {
  RYX_CLASS(TCheckBox, TButtonControl)
public:
  explicit TCheckBox(TComponent* AOwner);

  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  // A change fires OnClick.
  void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }

  static void Publish(TPublisher<TCheckBox>& P);

protected:
  void Toggle() override;
  void PaintMark(TCanvas& Canvas, const TRect& R) override;

private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
  RYX_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* AOwner);

  bool Checked() const { return FChecked; }
  // Checking unchecks the parent's other radio buttons; a change fires OnClick.
  void SetChecked(bool Value);

  static void Publish(TPublisher<TRadioButton>& P);

protected:
  void Toggle() override { SetChecked(true); }
  void PaintMark(TCanvas& Canvas, const TRect& R) override;

private:
  bool FChecked = false;
};

// A frame with a caption; children sit inside the frame, below the caption's line.
class TGroupBox : public TCustomControl {
  RYX_CLASS(TGroupBox, TCustomControl)
public:
  explicit TGroupBox(TComponent* AOwner);

  static void Publish(TPublisher<TGroupBox>& P);

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) const override;

private:
  static void Messages(TMessageMap<TGroupBox>& M);
  void CMTextChanged(TMessage& Message);
  int CaptionHeight() const;
};

RYX_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)

class TSpeedButton : public TGraphicControl {
  RYX_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  // The glyph bitmap (owned): NumGlyphs images of equal width side by side. The colour of its
  // bottom-left pixel is drawn transparent.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  // 1 to 4 (others are clamped).
  void SetNumGlyphs(int Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool Down() const { return FDown; }
  // Ignored without a GroupIndex, and when it would leave a group without AllowAllUp with no
  // button down. Putting a button down raises the other buttons of its group.
  void SetDown(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  // Shared by the whole group.
  void SetAllowAllUp(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Pixels between glyph and caption.
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // Pixels between the edge on the glyph's side (Layout) and the glyph; -1 centres glyph and
  // caption together.
  int Margin() const { return FMargin; }
  void SetMargin(int Value);

  static void Publish(TPublisher<TSpeedButton>& P);

protected:
  void Paint() override;

private:
  static void Messages(TMessageMap<TSpeedButton>& M);
  // Pressing and releasing the left button inside: a grouped button goes down (or up again
  // when it was down and AllowAllUp) before OnClick fires.
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  // The other buttons of the group (same parent and GroupIndex).
  template <class F> void ForEachInGroup(F Fn);
  // Index of the image of NumGlyphs to draw for the current state.
  int GlyphIndex() const;

  std::unique_ptr<TBitmap> FGlyph;
  int FNumGlyphs = 1;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FFlat = false;
  bool FPressed = false; // the mouse holds the button pressed
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FMargin = -1;
};

} // namespace platform
