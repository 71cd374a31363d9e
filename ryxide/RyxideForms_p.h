// Pieces shared by the package's windows: their numbered names, a refusal text they show, and the
// panels, labels and menu items laid out in code, named as the windows' published parts.
#pragma once

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/WindowMessages.h"
#include "platform/rtl/Component.h"

#include <QString>

namespace ryx::ideforms {

// Base as the name of a window owned by Owner, numbered Base_1, Base_2, ... when Owner already
// has a component of that name (one window per page, all owned by the application).
inline QString UniqueFormName(const platform::TComponent* Owner, const QString& Base) {
  QString name = Base;
  for (int n = 1; Owner && Owner->FindComponent(name); ++n)
    name = Base + QStringLiteral("_%1").arg(n);
  return name;
}

// The dialog keys of a tool window (CM_DIALOGKEY, which a control that does not use the key
// passes to its form): Escape closes the window, as its close box does; any other key goes on to
// the form's own handling.
inline void CloseOnEscape(platform::TCustomForm* Form, platform::TMessage& Message) {
  if (Message.WParam != platform::VK_ESCAPE) {
    Form->DispatchFrom(platform::TForm::StaticClass(), Message);
    return;
  }
  Form->Close();
  Message.Result = 1;
}

// The refusal shown when a deletion would take away something an ancestor form brought.
inline QString AncestorRefusal() {
  return QStringLiteral(
      "Selection contains a component introduced in an ancestor form which cannot be deleted");
}

// A panel named Name on Parent, aligned by Align, Height px high when Height > 0.
inline platform::TPanel* MakePanel(platform::TComponent* Owner, platform::TWinControl* Parent,
                                   const QString& Name, platform::TAlign Align, int Height,
                                   const QString& Caption = {}) {
  auto* p = platform::TComponent::Create<platform::TPanel>(Owner);
  p->SetName(Name);
  p->SetParent(Parent);
  p->SetCaption(Caption);
  p->SetAlign(Align);
  if (Height > 0) p->SetHeight(Height);
  return p;
}

// A label named Name on Parent showing Caption at (Left, Top) px, as wide as its caption.
inline platform::TLabel* MakeLabel(platform::TComponent* Owner, platform::TWinControl* Parent,
                                   const QString& Name, const QString& Caption, int Left,
                                   int Top = 4) {
  auto* l = platform::TComponent::Create<platform::TLabel>(Owner);
  l->SetName(Name);
  l->SetParent(Parent);
  l->SetCaption(Caption);
  l->SetAutoSize(true);
  l->SetLeft(Left);
  l->SetTop(Top);
  return l;
}

// A menu item with Caption (and Name) under Parent, running OnClick.
inline platform::TMenuItem* MenuItem(platform::TComponent* Owner, platform::TMenuItem* Parent,
                                     const QString& Name, const QString& Caption,
                                     platform::TNotifyEvent OnClick, int Tag = 0) {
  auto* item = platform::TComponent::Create<platform::TMenuItem>(Owner);
  item->SetName(Name);
  item->SetCaption(Caption);
  item->SetTag(Tag);
  item->OnClick = OnClick;
  Parent->Add(item);
  return item;
}

} // namespace ryx::ideforms
