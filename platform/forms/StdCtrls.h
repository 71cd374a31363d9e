// Labels (TCustomLabel, TLabel: text painted on the parent, optionally sized to fit) and push
// buttons (TButton: Default / Cancel keys and a ModalResult for its form).
#pragma once

#include "platform/forms/Controls.h"

namespace platform {

RYX_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)

class TCustomLabel : public TGraphicControl {
  RYX_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // No background is painted (the opaque control style is off).
  bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  TWinControl* FocusControl() const { return FFocusControl.Get(); }
  void SetFocusControl(TWinControl* Value) { FFocusControl = Value; }
  void SetAutoSize(bool Value) override;

protected:
  void Paint() override;
  // With AutoSize: fits the bounds to the caption (keeping the edge that Alignment anchors).
  virtual void AdjustBounds();
  void Loaded() override;

private:
  static void Messages(TMessageMap<TCustomLabel>& M);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  TTextFormat TextFormat() const;

  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  TComponentRef<TWinControl> FFocusControl;
};

class TLabel : public TCustomLabel {
  RYX_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
  static void Publish(TPublisher<TLabel>& P);
};

// A push button: a click (mouse, space, Enter when it is Default, Escape when it is Cancel)
// sets its form's ModalResult to the button's and fires OnClick.
class TButton : public TWinControl {
  RYX_CLASS(TButton, TWinControl)
public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  void Click() override;

  static void Publish(TPublisher<TButton>& P);

protected:
  void PaintWindow(TDeviceContext& Dc) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
  static void Messages(TMessageMap<TButton>& M);
  void CMDialogKey(TMessage& Message);
  void WMMouseButton(TMessage& Message);

  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

} // namespace platform
