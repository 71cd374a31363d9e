// Component editors (what a double click and a component's context menu do at design time) and
// property editors (how the inspector shows, lists and sets one published property of the
// selected components), with the default editors for every kind of published property.
//
// Editors are made by the designer through the class registry (DesignRegistry.h) and live only
// as long as the inspector row or the gesture that asked for them. A component editor is made
// default-constructed and then bound with Create(component, designer); a property editor with
// Initialize(designer, components, property).
#pragma once

#include "platform/designer/Designer.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Component editors

class TComponentEditor : public TObject {
  RYX_CLASS(TComponentEditor, TObject)
public:
  TComponentEditor() = default;

  // Binds the editor to the component it edits and to the designer of the component's form.
  // Overrides call the inherited Create first.
  virtual void Create(TComponent* AComponent, IDesigner* ADesigner);
  TComponent* Component() const { return FComponent.Get(); }
  IDesigner* GetDesigner() const { return FDesigner; }

  // A double click on the component.
  virtual void Edit();
  // The component's own entries of the context menu, index 0 .. GetVerbCount() - 1.
  virtual int GetVerbCount() { return 0; }
  virtual QString GetVerb(int /*Index*/) { return {}; }
  virtual void ExecuteVerb(int /*Index*/) {}

private:
  TComponentRef<TComponent> FComponent;
  IDesigner* FDesigner = nullptr;
};

// The editor of components without one of their own: Edit selects the component.
class TDefaultEditor : public TComponentEditor {
  RYX_CLASS(TDefaultEditor, TComponentEditor)
public:
  void Edit() override;
};

// ---------------------------------------------------------------------------------------------
// Property editors

RYX_ENUM(TPropertyAttribute, paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate,
         paSortList, paReadOnly, paRevertable)
using TPropertyAttributes = TSet<TPropertyAttribute>;

class TPropertyEditor;
using TGetPropProc = std::function<void(std::unique_ptr<TPropertyEditor> Editor)>;

class TPropertyEditor : public TObject {
  RYX_CLASS(TPropertyEditor, TObject)
public:
  TPropertyEditor() = default;

  // Binds the editor to the property PropInfo of Components (the selection; for a
  // sub-property the sub-objects of the selection). Components must not be empty.
  void Initialize(IDesigner* ADesigner, std::vector<TPersistent*> Components,
                  const TPropInfo* APropInfo);

  IDesigner* Designer() const { return FDesigner; }
  const TPropInfo* GetPropInfo() const { return FPropInfo; }
  int PropCount() const { return static_cast<int>(FComponents.size()); }
  // The Index-th object whose property is edited; a bad index raises EListError
  // "List index out of bounds (%d)".
  TPersistent* GetComponent(int Index) const;

  // The property's name as the inspector shows it.
  virtual QString GetName() const;
  // paMultiSelect and paRevertable unless a kind says more.
  virtual TPropertyAttributes GetAttributes();
  // The value as text (of the first object; "" when the objects differ and the kind cannot say).
  virtual QString GetValue();
  // Sets the value from text on every object, then reports the change to the designer. A
  // value that cannot be taken raises and leaves every object as it was.
  virtual void SetValue(const QString& Value);
  // The values of the drop-down list (paValueList).
  virtual void GetValues(const TGetStrProc& Proc);
  // The editors of the sub-properties (paSubProperties).
  virtual void GetProperties(const TGetPropProc& Proc);
  // The "..." button (paDialog).
  virtual void Edit();
  // Sets the property of every object back to the ancestor's value (through the designer).
  virtual void Revert();
  // True when every object has the same value.
  virtual bool AllEqual();

  // Tells the designer that the form changed.
  void Modified();

  // Raw access: Get* reads the first object, Set* writes every object and reports the change.
  std::int64_t GetOrdValue() const { return GetOrdValueAt(0); }
  std::int64_t GetOrdValueAt(int Index) const;
  void SetOrdValue(std::int64_t Value);
  // The reference or sub-object of a Component or Class property.
  TObject* GetObjectValue() const { return GetObjectValueAt(0); }
  TObject* GetObjectValueAt(int Index) const;
  void SetOrdValue(TObject* Value);
  double GetFloatValue() const;
  void SetFloatValue(double Value);
  QString GetStrValue() const;
  void SetStrValue(const QString& Value);
  TMethod GetMethodValue() const;
  void SetMethodValue(const TMethod& Value);

protected:
  // Runs Apply on every object; when one raises, the objects already changed get their old
  // value back (Restore) and the exception goes on.
  void SetEach(const std::function<void(TPersistent*)>& Apply,
               const std::function<std::function<void()>(TPersistent*)>& Save);

private:
  // SetEach with a value read and written through the property's Get and Set accessors.
  template <class V, class G, class S> void SetAll(const V& Value, G Get, S Set);

  IDesigner* FDesigner = nullptr;
  std::vector<TPersistent*> FComponents;
  const TPropInfo* FPropInfo = nullptr;
};

class TOrdinalProperty : public TPropertyEditor {
  RYX_CLASS(TOrdinalProperty, TPropertyEditor)
public:
  bool AllEqual() override;
};

// Integers; with named values (colours, cursors) the name is shown and typed names are taken.
class TIntegerProperty : public TOrdinalProperty {
  RYX_CLASS(TIntegerProperty, TOrdinalProperty)
public:
  QString GetValue() override;
  void SetValue(const QString& Value) override;
};

class TInt64Property : public TPropertyEditor {
  RYX_CLASS(TInt64Property, TPropertyEditor)
public:
  QString GetValue() override;
  void SetValue(const QString& Value) override;
};

// One UTF-16 code unit: the character, or #n for a control character.
class TCharProperty : public TOrdinalProperty {
  RYX_CLASS(TCharProperty, TOrdinalProperty)
public:
  QString GetValue() override;
  void SetValue(const QString& Value) override;
};

// Enumerations and Booleans: a drop-down of the enumerators.
class TEnumProperty : public TOrdinalProperty {
  RYX_CLASS(TEnumProperty, TOrdinalProperty)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
};

// Sets: "[a,b]", expanded into one True/False row per element.
class TSetProperty : public TOrdinalProperty {
  RYX_CLASS(TSetProperty, TOrdinalProperty)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  void GetProperties(const TGetPropProc& Proc) override;
};

// One element of a set property.
class TSetElementProperty : public TPropertyEditor {
  RYX_CLASS(TSetElementProperty, TPropertyEditor)
public:
  void SetElement(int Element) { FElement = Element; }
  QString GetName() const override;
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
  bool AllEqual() override;

private:
  int FElement = 0;
};

class TFloatProperty : public TPropertyEditor {
  RYX_CLASS(TFloatProperty, TPropertyEditor)
public:
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  bool AllEqual() override;
};

class TStringProperty : public TPropertyEditor {
  RYX_CLASS(TStringProperty, TPropertyEditor)
public:
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  bool AllEqual() override;
};

// The component's Name: renaming goes through the component (and its designer's checks).
class TComponentNameProperty : public TStringProperty {
  RYX_CLASS(TComponentNameProperty, TStringProperty)
public:
  TPropertyAttributes GetAttributes() override;
};

// Sub-objects (fonts, pens, collections): "(TFont)", expanded into the object's own properties.
class TClassProperty : public TPropertyEditor {
  RYX_CLASS(TClassProperty, TPropertyEditor)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void GetProperties(const TGetPropProc& Proc) override;
};

// A font: its properties in place.
class TFontProperty : public TClassProperty {
  RYX_CLASS(TFontProperty, TClassProperty)
};

// String lists: "(TStrings)"; Edit shows the lines in a modal editor.
class TStringListProperty : public TClassProperty {
  RYX_CLASS(TStringListProperty, TClassProperty)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  // Sets the lines from text (one line a line).
  void SetValue(const QString& Value) override;
  void Edit() override;
};

// A modal editor of lines: the form FormName titled Caption, Hint (when given) above a memo that
// starts with Text, OK and Cancel. True when OK closed it; Text then holds the edited lines.
bool EditLinesDialog(const QString& FormName, const QString& Caption, QString& Text,
                     const QString& Hint = {});

// Colours: the name of a named colour, else the number ($00BBGGRR typed or shown in hex); a
// drop-down of the named colours.
class TColorProperty : public TIntegerProperty {
  RYX_CLASS(TColorProperty, TIntegerProperty)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
};

// References to components: the name under which the form refers to the component
// ("Name" or "Module.Name"); a drop-down of every component of the property's class that the
// form can reach. Choosing one of another module makes that module linkable.
class TComponentProperty : public TPropertyEditor {
  RYX_CLASS(TComponentProperty, TPropertyEditor)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
  bool AllEqual() override;
};

// Events: the handler's name. Nothing is called or generated at design time: a typed name is
// stored as the handler's name; the drop-down offers the handler names already used on the form
// for events of the same kind.
class TMethodProperty : public TPropertyEditor {
  RYX_CLASS(TMethodProperty, TPropertyEditor)
public:
  TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void SetValue(const QString& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
  bool AllEqual() override;
};

// The default editor class for a property's kind (TIntegerProperty for Integer...).
TClass DefaultPropertyEditorClass(const TPropInfo* PropInfo);

// Makes the editors of the properties that every object of Components publishes (the first
// object's order; events only with Events true, other properties only with it false), each
// through the registered editor class (DesignRegistry.h) or the kind's default.
void GetComponentProperties(IDesigner* Designer, const std::vector<TPersistent*>& Components,
                            bool Events, const TGetPropProc& Proc);
// The editor of one property (registered or default) bound to Components.
std::unique_ptr<TPropertyEditor> MakePropertyEditor(IDesigner* Designer,
                                                    const std::vector<TPersistent*>& Components,
                                                    const TPropInfo* PropInfo);

} // namespace platform
