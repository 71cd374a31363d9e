// Building blocks of the forms of the viewer and of the report's dialogs, which are laid out in
// code: a control made with its owner, parent, name and bounds (pixels at 96 pixels per inch),
// the forms' Arial fonts, the page-range edits, and the printer setup dialog run from a dialog
// that stays on top.
#pragma once

#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/GraphicsObjects.h"

#include <initializer_list>
#include <vector>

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

// A label that keeps the bounds it is given instead of sizing itself to its text.
inline platform::TLabel* PlaceFixedLabel(platform::TComponent* Owner, platform::TWinControl* Parent,
                                         const char* Name, int Left, int Top, int Width,
                                         int Height) {
  auto* label = Place<platform::TLabel>(Owner, Parent, Name, Left, Top, Width, Height);
  label->SetAutoSize(false);
  // Placing it sized it while it still sized itself.
  label->SetBounds(Left, Top, Width, Height);
  return label;
}

// Arial with a character height of Pixels.
inline void SetArial(platform::TFont& Font, int Pixels) {
  Font.SetName(QStringLiteral("Arial"));
  Font.SetHeight(-Pixels);
}

// Empties and disables the range edits (a choice without a page range).
inline void ClearRange(platform::TEdit* StartRange, platform::TEdit* EndRange) {
  for (platform::TEdit* edit : {StartRange, EndRange}) {
    edit->SetText(QString());
    edit->SetEnabled(false);
  }
}

// Runs the printer setup dialog with the given forms out of the top-most layer, so that it does
// not open below them; those that stayed on top do so again afterwards (also when it fails).
inline void ExecuteBelowTopMost(platform::TPrinterSetupDialog& Dialog,
                                std::initializer_list<platform::TCustomForm*> Forms) {
  std::vector<platform::TComponentRef<platform::TCustomForm>> lowered;
  for (platform::TCustomForm* form : Forms)
    if (form && form->FormStyle() == platform::fsStayOnTop) {
      form->SetFormStyle(platform::fsNormal);
      lowered.emplace_back(form);
    }
  struct TRaise {
    std::vector<platform::TComponentRef<platform::TCustomForm>>& Forms;
    ~TRaise() {
      for (auto& form : Forms)
        if (form.Get()) form->SetFormStyle(platform::fsStayOnTop);
    }
  } raise{lowered};
  Dialog.Execute();
}

} // namespace ryx::forms
