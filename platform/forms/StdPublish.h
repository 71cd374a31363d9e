// Published-property helpers shared by the standard controls: the properties and events that
// most controls publish the same way, so each class's Publish lists only what is its own.
#pragma once

#include "platform/forms/Controls.h"

namespace platform {

// Align, Color, DragMode, Enabled, Font, ParentColor, ParentFont, ParentShowHint, ShowHint,
// Visible and the mouse, click and drag events.
template <class T> void PublishControlBasics(TPublisher<T>& P) {
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::IsShowHintStored);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Event("OnClick", &TControl::OnClick);
  P.Event("OnDblClick", &TControl::OnDblClick);
  P.Event("OnDragDrop", &TControl::OnDragDrop);
  P.Event("OnDragOver", &TControl::OnDragOver);
  P.Event("OnEndDrag", &TControl::OnEndDrag);
  P.Event("OnMouseDown", &TControl::OnMouseDown);
  P.Event("OnMouseMove", &TControl::OnMouseMove);
  P.Event("OnMouseUp", &TControl::OnMouseUp);
}

// The basics plus TabOrder, TabStop and the key and focus events of a windowed control.
template <class T> void PublishWinControlBasics(TPublisher<T>& P, bool TabStopDefault) {
  PublishControlBasics(P);
  P.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(false);
  P.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(TabStopDefault);
  P.Event("OnEnter", &TWinControl::OnEnter);
  P.Event("OnExit", &TWinControl::OnExit);
  P.Event("OnKeyDown", &TWinControl::OnKeyDown);
  P.Event("OnKeyPress", &TWinControl::OnKeyPress);
  P.Event("OnKeyUp", &TWinControl::OnKeyUp);
}

} // namespace platform
