// The form designer as the design-time code sees it: IDesigner, the interface of the designer of
// one root component (a form or a data module being designed), and the selection list that it
// hands out and takes back. A form being designed holds its designer as TForm::Designer() (an
// IDesignerHook); code that needs the full designer asks
//   dynamic_cast<platform::IDesigner*>(form->Designer())
// and gets null at run time, when a form has no designer.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Properties.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform {

// An ordered list of selected objects, without duplicates. It does not own them.
class TDesignerSelectionList {
public:
  TDesignerSelectionList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // The item at index; a bad index raises EListError "List index out of bounds (%d)".
  TPersistent* Items(int index) const;
  TPersistent* operator[](int index) const { return Items(index); }
  // Appends item unless it is null or already listed; answers its index (-1 for null).
  int Add(TPersistent* item);
  int IndexOf(const TPersistent* item) const;
  bool Contains(const TPersistent* item) const { return IndexOf(item) >= 0; }
  void Remove(const TPersistent* item);
  void Clear() { FItems.clear(); }
  bool Equals(const TDesignerSelectionList& other) const { return FItems == other.FItems; }

  std::vector<TPersistent*>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TPersistent*>::const_iterator end() const { return FItems.end(); }

private:
  std::vector<TPersistent*> FItems;
};

// Called once per name by GetComponentNames.
using TGetStrProc = std::function<void(const QString& name)>;

// The designer of one root component. Every operation works on the designer's root and on the
// other modules (roots) that the designer can reach; nothing here raises for a component that
// the designer does not know unless stated.
class IDesigner : public IDesignerHook {
public:
  // --- selection (what the inspector shows) ---
  // Makes Instance the only selected object (null clears the selection).
  virtual void SelectComponent(TPersistent* Instance) = 0;
  // Fills List (after clearing it) with the current selection, in selection order.
  virtual void GetSelections(TDesignerSelectionList& List) = 0;
  // Makes List the selection; objects the designer does not know are left out.
  virtual void SetSelections(const TDesignerSelectionList& List) = 0;

  // --- components the designed form can reach ---
  // Calls Proc with the name of every component of class ClassType (or derived) that the root
  // can reference: its own components by name, those of the other open modules as
  // "Module.Name", in the roots' component order.
  virtual void GetComponentNames(TClass ClassType, const TGetStrProc& Proc) = 0;
  // The component called Name ("Name" of the root or "Module.Name" of another module, names
  // compared ignoring case); null when there is none.
  virtual TComponent* GetComponent(const QString& Name) = 0;
  // The name under which the root refers to Component ("Name" or "Module.Name"); empty for null
  // or a component the designer cannot reach.
  virtual QString GetComponentName(TComponent* Component) = 0;
  // True when Component lives in another module that the root may refer to: another module the
  // designer has open, or one made linkable.
  virtual bool IsComponentLinkable(TComponent* Component) = 0;
  // Makes Component's module (a loaded module the designer does not have open) reachable from
  // the root.
  virtual void MakeComponentLinkable(TComponent* Component) = 0;

  // --- events and ancestors ---
  // The name of the handler Method refers to; empty when it is not assigned.
  virtual QString GetMethodName(const TMethod& Method) = 0;
  // Sets the property PropInfo of Instance back to the value the ancestor form gives it (the
  // property's default when the component has no ancestor).
  virtual void Revert(TPersistent* Instance, const TPropInfo* PropInfo) = 0;

  // --- creating and deleting ---
  // Creates a component of ComponentClass owned by the root and named as the designer names
  // new components; a control gets Parent (the root when null) and the given bounds in pixels
  // (a width or height of 0 keeps the control's own size). The new component is selected.
  virtual TComponent* CreateComponent(TClass ComponentClass, TComponent* Parent, int Left, int Top,
                                      int Width, int Height) = 0;
  // Frees the selected components through Free, after refusing the whole selection when it holds
  // a component introduced by an ancestor form. A component that refuses to go raises its
  // refusal; it and the components after it in the selection stay.
  virtual void DeleteSelection() = 0;
};

} // namespace platform
