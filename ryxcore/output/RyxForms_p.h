// Building blocks of the viewer's forms, which are laid out in code: a control made with its
// owner, parent, name and bounds (pixels at 96 pixels per inch), and the forms' Arial fonts.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/graphics/GraphicsObjects.h"

namespace ryx::forms {

// A control of class T owned by Owner (which frees it), named Name, without caption, placed on
// Parent.
template <class T>
T* Place(platform::TComponent* Owner, platform::TWinControl* Parent, const char* Name, int Left,
         int Top, int Width, int Height) {
  T* control = platform::TComponent::Create<T>(Owner);
  control->SetName(QString::fromLatin1(Name));
  // Naming a control gives it the name as caption; the forms set their own texts.
  control->SetCaption(QString());
  control->SetBounds(Left, Top, Width, Height);
  control->SetParent(Parent);
  return control;
}

// Arial with a character height of Pixels.
inline void SetArial(platform::TFont& Font, int Pixels) {
  Font.SetName(QStringLiteral("Arial"));
  Font.SetHeight(-Pixels);
}

} // namespace ryx::forms
