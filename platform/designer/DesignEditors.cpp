// Component editors and the property editors of the inspector.
#include "platform/designer/DesignEditors.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Strings.h"

#include <QStringList>
#include <algorithm>

namespace platform {

namespace {

// The named colours the colour drop-down offers, in this order.
constexpr const char* ColorValueNames[] = {
    "clBlack",  "clMaroon",     "clGreen",     "clOlive",         "clNavy",       "clPurple",
    "clTeal",   "clGray",       "clSilver",    "clRed",           "clLime",       "clYellow",
    "clBlue",   "clFuchsia",    "clAqua",      "clWhite",         "clMoneyGreen", "clSkyBlue",
    "clCream",  "clMedGray",    "clNone",      "clDefault",       "clBtnFace",    "clBtnText",
    "clWindow", "clWindowText", "clHighlight", "clHighlightText", "clInfoBk",     "clInfoText",
};

// Raised by the char, enum, set and set-element editors when typed text names no value; since it
// never returns, the callers need no else branch after it.
[[noreturn]] void InvalidValue() {
  throw EPropertyError(QStringLiteral("Invalid property value"));
}

// A typed integer: decimal or $hex, within the property's range.
std::int64_t ParseInteger(const QString& Value) {
  // Only the trimmed text is parsed, but the error message quotes Value as typed, spaces included.
  std::int64_t n = 0;
  if (!TryStrToInt64(Value.trimmed(), n))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Value));
  return n;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TComponentEditor::Create(TComponent* AComponent, IDesigner* ADesigner) {
  // Overrides are expected to call this first, so that Component() and GetDesigner() are already
  // set when their own code runs.
  FComponent = AComponent;
  FDesigner = ADesigner;
}

void TComponentEditor::Edit() {}

void TDefaultEditor::Edit() {
  // Does nothing when the editor has no designer or the component reference is null.
  if (GetDesigner() && Component()) GetDesigner()->SelectComponent(Component());
}

// ---------------------------------------------------------------------------------------------

void TPropertyEditor::Initialize(IDesigner* ADesigner, std::vector<TPersistent*> Components,
                                 const TPropInfo* APropInfo) {
  // Components must not be empty: GetComponent(0), and so every Get*Value, relies on at least one
  // object.
  assert(!Components.empty() && APropInfo);
  FDesigner = ADesigner;
  FComponents = std::move(Components);
  FPropInfo = APropInfo;
}

TPersistent* TPropertyEditor::GetComponent(int Index) const {
  // ListIndexError raises, so the indexing below only ever sees 0 .. PropCount() - 1.
  if (Index < 0 || Index >= PropCount()) ListIndexError(Index);
  return FComponents[static_cast<std::size_t>(Index)];
}

QString TPropertyEditor::GetName() const {
  return FPropInfo->Name();
}

TPropertyAttributes TPropertyEditor::GetAttributes() {
  // Every editor starts multi-selectable and revertable; a property without a setter is also
  // marked read-only.
  TPropertyAttributes a{paMultiSelect, paRevertable};
  if (!FPropInfo->IsWritable()) a.Include(paReadOnly);
  return a;
}

QString TPropertyEditor::GetValue() {
  // Kinds without their own editor show this fixed text.
  return QStringLiteral("(unknown)");
}

void TPropertyEditor::SetValue(const QString&) {}

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::GetProperties(const TGetPropProc&) {}

void TPropertyEditor::Edit() {}

void TPropertyEditor::Revert() {
  // Without a designer nothing is reverted and Modified is not called either.
  if (!FDesigner) return;
  for (TPersistent* c : FComponents)
    FDesigner->Revert(c, FPropInfo);
  // Modified is reported once, after every object has been reverted.
  Modified();
}

bool TPropertyEditor::AllEqual() {
  // The base editor cannot compare values, so any selection of two or more objects counts as
  // differing; a selection of one is always equal.
  return PropCount() == 1;
}

void TPropertyEditor::Modified() {
  if (FDesigner) FDesigner->Modified();
}

std::int64_t TPropertyEditor::GetOrdValueAt(int Index) const {
  return FPropInfo->GetOrd(GetComponent(Index));
}

TObject* TPropertyEditor::GetObjectValueAt(int Index) const {
  return FPropInfo->GetObject(GetComponent(Index));
}

void TPropertyEditor::SetEach(const std::function<void(TPersistent*)>& Apply,
                              const std::function<std::function<void()>(TPersistent*)>& Save) {
  // Save runs before Apply for each object, so undo holds one entry for every object that Apply
  // was tried on, including the one that raised. Example: with three objects where Apply raises on
  // the second, the second and then the first are restored and the third is never touched. If Save
  // raises, only the earlier objects are restored.
  std::vector<std::function<void()>> undo;
  try {
    for (TPersistent* c : FComponents) {
      undo.push_back(Save(c));
      Apply(c);
    }
  } catch (...) {
    // The old values are restored in reverse order of change.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      try {
        (*it)();
      } catch (...) {
        // The old value was valid before; a setter that refuses it again keeps what it has.
      }
    }
    // The exception goes on to the caller, and Modified is skipped, since the form is back as it
    // was.
    throw;
  }
  Modified();
}

// Value is captured by reference in the Apply lambda, which is safe only because SetEach runs it
// before returning. Each restore closure keeps its own copy of the old value that Get read.
template <class V, class G, class S> void TPropertyEditor::SetAll(const V& Value, G Get, S Set) {
  const TPropInfo* p = FPropInfo;
  SetEach([&](TPersistent* c) { Set(p, c, Value); },
          [p, Get, Set](TPersistent* c) -> std::function<void()> {
            auto old = Get(p, c);
            return [p, c, old, Set] { Set(p, c, old); };
          });
}

void TPropertyEditor::SetOrdValue(std::int64_t Value) {
  SetAll(
      Value, [](const TPropInfo* p, TPersistent* c) { return p->GetOrd(c); },
      [](const TPropInfo* p, TPersistent* c, std::int64_t v) { p->SetOrd(c, v); });
}

void TPropertyEditor::SetOrdValue(TObject* Value) {
  SetAll(
      Value, [](const TPropInfo* p, TPersistent* c) { return p->GetObject(c); },
      [](const TPropInfo* p, TPersistent* c, TObject* v) { p->SetObject(c, v); });
}

double TPropertyEditor::GetFloatValue() const {
  return FPropInfo->GetFloat(GetComponent(0));
}

void TPropertyEditor::SetFloatValue(double Value) {
  SetAll(
      Value, [](const TPropInfo* p, TPersistent* c) { return p->GetFloat(c); },
      [](const TPropInfo* p, TPersistent* c, double v) { p->SetFloat(c, v); });
}

QString TPropertyEditor::GetStrValue() const {
  return FPropInfo->GetStr(GetComponent(0));
}

void TPropertyEditor::SetStrValue(const QString& Value) {
  SetAll(
      Value, [](const TPropInfo* p, TPersistent* c) { return p->GetStr(c); },
      [](const TPropInfo* p, TPersistent* c, const QString& v) { p->SetStr(c, v); });
}

TMethod TPropertyEditor::GetMethodValue() const {
  return FPropInfo->GetMethod(GetComponent(0));
}

void TPropertyEditor::SetMethodValue(const TMethod& Value) {
  // A designed form's handlers are names only: the name restores the event.
  SetAll(
      Value,
      [](const TPropInfo* p, TPersistent* c) {
        // The saved old value keeps only the handler's name, with an empty binding, so undoing
        // restores the name alone.
        return TMethod{p->GetMethod(c).Name, {}};
      },
      [](const TPropInfo* p, TPersistent* c, const TMethod& v) { p->SetMethod(c, v); });
}

// ---------------------------------------------------------------------------------------------

bool TOrdinalProperty::AllEqual() {
  // Each object is compared with the first; a single object is trivially equal.
  for (int i = 1; i < PropCount(); ++i)
    if (GetOrdValueAt(i) != GetOrdValue()) return false;
  return true;
}

QString TIntegerProperty::GetValue() {
  const std::int64_t v = GetOrdValue();
  QString ident;
  // A named value (from the property's Idents table) is preferred; otherwise the value is shown in
  // decimal.
  if (GetPropInfo()->Idents() && GetPropInfo()->Idents()->IntToIdent(v, ident)) return ident;
  return QString::number(v);
}

void TIntegerProperty::SetValue(const QString& Value) {
  std::int64_t v = 0;
  const TIntegerIdents* idents = GetPropInfo()->Idents();
  // A typed name is tried first, so a name that is also valid integer text resolves as the name;
  // only when it fails is the text parsed as a number.
  if (!(idents && idents->IdentToInt(Value.trimmed(), v))) v = ParseInteger(Value);
  SetOrdValue(v);
}

QString TInt64Property::GetValue() {
  return QString::number(GetOrdValue());
}

void TInt64Property::SetValue(const QString& Value) {
  SetOrdValue(ParseInteger(Value));
}

QString TCharProperty::GetValue() {
  // The ordinal is cut to 16 bits. Only code units above 32, other than 127, show as themselves:
  // 65 shows "A", while a space (32) shows "#32".
  const auto v = static_cast<char16_t>(GetOrdValue());
  if (v > 32 && v != 127) return QString(QChar(v));
  return QStringLiteral("#%1").arg(static_cast<int>(v));
}

void TCharProperty::SetValue(const QString& Value) {
  // A single character is taken literally, even "#"; longer text must be "#" followed by a number,
  // e.g. "#9" gives 9. Empty text, or longer text without "#", is refused.
  if (Value.size() == 1) {
    SetOrdValue(Value.at(0).unicode());
  } else if (Value.size() > 1 && Value.at(0) == QLatin1Char('#')) {
    const std::int64_t v = ParseInteger(Value.mid(1));
    // The number must fit one UTF-16 code unit, 0 .. 0xFFFF.
    if (v < 0 || v > 0xFFFF) InvalidValue();
    SetOrdValue(v);
  } else {
    InvalidValue();
  }
}

TPropertyAttributes TEnumProperty::GetAttributes() {
  // Adds the drop-down and its sorting to the base attributes.
  TPropertyAttributes a = TOrdinalProperty::GetAttributes();
  a.Include(paValueList);
  a.Include(paSortList);
  return a;
}

QString TEnumProperty::GetValue() {
  return GetPropInfo()->EnumType()->NameOf(GetOrdValue());
}

void TEnumProperty::SetValue(const QString& Value) {
  // ValueOf returns a negative value for a name the enumeration does not have.
  const int v = GetPropInfo()->EnumType()->ValueOf(Value.trimmed());
  if (v < 0) InvalidValue();
  SetOrdValue(v);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
  for (const QString& name : GetPropInfo()->EnumType()->Names())
    Proc(name);
}

TPropertyAttributes TSetProperty::GetAttributes() {
  TPropertyAttributes a = TOrdinalProperty::GetAttributes();
  a.Include(paSubProperties);
  // The set row itself is read-only; its elements are changed through the True/False rows that
  // GetProperties makes.
  a.Include(paReadOnly);
  return a;
}

QString TSetProperty::GetValue() {
  return GetSetProp(GetComponent(0), GetPropInfo());
}

void TSetProperty::SetValue(const QString& Value) {
  // Validate on a copy of the mask first so a bad element changes nothing.
  const TEnumInfo* type = GetPropInfo()->EnumType();
  QString inner = Value.trimmed();
  // The brackets are optional and stripped one at a time, so "a,b" and "[a,b]" parse alike.
  if (inner.startsWith(QLatin1Char('['))) inner.remove(0, 1);
  if (inner.endsWith(QLatin1Char(']'))) inner.chop(1);
  std::int64_t mask = 0;
  // Empty parts are skipped, so "[]" or "" gives the empty set (mask 0), and a duplicate element
  // just sets the same bit again.
  for (const QString& part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int v = type->ValueOf(part.trimmed());
    // Ordinals of 64 or more cannot fit the 64-bit mask; shifting by them would be out of range.
    if (v < 0 || v >= 64) InvalidValue();
    // Example: elements with ordinals 0 and 2 give mask 1 | 4 = 5.
    mask |= std::int64_t{1} << v;
  }
  // One mask is written to every object, replacing each object's whole set.
  SetOrdValue(mask);
}

void TSetProperty::GetProperties(const TGetPropProc& Proc) {
  const TEnumInfo* type = GetPropInfo()->EnumType();
  // One row is made per enumerator, each bound to the same objects and the same property,
  // differing only in the element index.
  std::vector<TPersistent*> components;
  for (int i = 0; i < PropCount(); ++i)
    components.push_back(GetComponent(i));
  for (int e = 0; e < type->Count(); ++e) {
    auto editor = std::make_unique<TSetElementProperty>();
    editor->Initialize(Designer(), components, GetPropInfo());
    editor->SetElement(e);
    Proc(std::move(editor));
  }
}

QString TSetElementProperty::GetName() const {
  return GetPropInfo()->EnumType()->NameOf(FElement);
}

TPropertyAttributes TSetElementProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList};
}

QString TSetElementProperty::GetValue() {
  // Takes the element's bit of the first object's mask: with mask 5 and element 2, (5 >> 2) & 1 =
  // 1, which is shown as the Boolean name for 1.
  return BooleanTypeInfo()->NameOf((GetOrdValue() >> FElement) & 1);
}

void TSetElementProperty::SetValue(const QString& Value) {
  // The text must be one of the Boolean names; its ordinal decides between setting and clearing
  // the bit.
  const int v = BooleanTypeInfo()->ValueOf(Value.trimmed());
  if (v < 0) InvalidValue();
  const std::int64_t bit = std::int64_t{1} << FElement;
  const TPropInfo* p = GetPropInfo();
  // Each object's own mask is read and only this element's bit is changed, so objects keep their
  // other elements. Example: masks 1 and 4, with element 1 set to true, become 3 and 6.
  SetEach([&](TPersistent* c) { p->SetOrd(c, v ? (p->GetOrd(c) | bit) : (p->GetOrd(c) & ~bit)); },
          [p](TPersistent* c) -> std::function<void()> {
            const std::int64_t old = p->GetOrd(c);
            return [p, c, old] { p->SetOrd(c, old); };
          });
}

void TSetElementProperty::GetValues(const TGetStrProc& Proc) {
  for (const QString& name : BooleanTypeInfo()->Names())
    Proc(name);
}

bool TSetElementProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (((GetOrdValueAt(i) ^ GetOrdValue()) >> FElement) & 1) return false;
  return true;
}

QString TFloatProperty::GetValue() {
  return FloatToStr(GetFloatValue());
}

void TFloatProperty::SetValue(const QString& Value) {
  double v = 0;
  if (!TryStrToFloat(Value.trimmed(), v))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Value));
  SetFloatValue(v);
}

bool TFloatProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetPropInfo()->GetFloat(GetComponent(i)) != GetFloatValue()) return false;
  return true;
}

QString TStringProperty::GetValue() {
  return GetStrValue();
}

void TStringProperty::SetValue(const QString& Value) {
  SetStrValue(Value);
}

bool TStringProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetPropInfo()->GetStr(GetComponent(i)) != GetStrValue()) return false;
  return true;
}

TPropertyAttributes TComponentNameProperty::GetAttributes() {
  // A name belongs to one component: not shown for several.
  TPropertyAttributes a = TStringProperty::GetAttributes();
  // Without paMultiSelect, GetComponentProperties drops the Name row whenever more than one object
  // is selected.
  a.Exclude(paMultiSelect);
  a.Exclude(paRevertable);
  return a;
}

TPropertyAttributes TClassProperty::GetAttributes() {
  return {paMultiSelect, paSubProperties, paReadOnly};
}

QString TClassProperty::GetValue() {
  TObject* sub = GetObjectValue();
  // The sub-object's actual class is shown when there is one, else the declared class; with
  // neither, the text is "()".
  const TClass cls = sub ? sub->ClassType() : GetPropInfo()->RefClass();
  return QStringLiteral("(%1)").arg(cls ? cls->ClassName() : QString());
}

void TClassProperty::GetProperties(const TGetPropProc& Proc) {
  std::vector<TPersistent*> subs;
  for (int i = 0; i < PropCount(); ++i) {
    auto* sub = dynamic_cast<TPersistent*>(GetObjectValueAt(i));
    // If any selected object lacks a persistent sub-object, no sub-properties are offered at all.
    if (!sub) return;
    subs.push_back(sub);
  }
  // Passing false lists the sub-objects' non-event properties.
  GetComponentProperties(Designer(), subs, false, Proc);
}

TPropertyAttributes TStringListProperty::GetAttributes() {
  return {paMultiSelect, paDialog, paRevertable};
}

QString TStringListProperty::GetValue() {
  return QStringLiteral("(TStrings)");
}

void TStringListProperty::SetValue(const QString& Value) {
  const TPropInfo* p = GetPropInfo();
  // Objects whose property is not a TStrings yield null and are skipped both when applying and
  // when restoring.
  auto lines = [p](TPersistent* c) { return dynamic_cast<TStrings*>(p->GetObject(c)); };
  SetEach(
      [&](TPersistent* c) {
        if (TStrings* s = lines(c)) s->SetText(Value);
      },
      [lines](TPersistent* c) -> std::function<void()> {
        TStrings* s = lines(c);
        const QString old = s ? s->Text() : QString();
        return [s, old] {
          if (s) s->SetText(old);
        };
      });
}

void TStringListProperty::Edit() {
  // The dialog starts from the first object's lines; SetValue then writes the edited text to every
  // selected object.
  auto* strings = dynamic_cast<TStrings*>(GetObjectValue());
  if (!strings) return;
  QString text = strings->Text();
  if (EditLinesDialog(QStringLiteral("StringListEditor"), QStringLiteral("String List Editor"),
                      text))
    SetValue(text);
}

bool EditLinesDialog(const QString& FormName, const QString& Caption, QString& Text,
                     const QString& Hint) {
  // Pixels: the dialog's size, its margin, and the height of the hint line above the memo.
  constexpr int width = 400, height = 300, margin = 8;
  // With a hint, the memo moves down 20 pixels and is 20 shorter. Example: memo top 28, height
  // 224, bottom 252, in each case ending above the buttons at 264.
  const int hintHeight = Hint.isEmpty() ? 0 : 20;
  // The form is owned by the TComponentPtr; the label, memo and buttons are created with the form
  // as owner.
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetName(FormName);
  form->SetCaption(Caption);
  form->SetBounds(0, 0, width, height);
  form->SetPosition(poScreenCenter);
  if (!Hint.isEmpty()) {
    auto* hint = TComponent::Create<TLabel>(form.get());
    hint->SetName(QStringLiteral("HintLabel"));
    hint->SetParent(form.get());
    hint->SetCaption(Hint);
    hint->SetBounds(margin, margin, width - 2 * margin, hintHeight - 4);
  }
  auto* memo = TComponent::Create<TMemo>(form.get());
  memo->SetName(QStringLiteral("Memo"));
  memo->SetParent(form.get());
  memo->SetBounds(margin, margin + hintHeight, width - 2 * margin, 244 - hintHeight);
  memo->SetText(Text);
  auto* ok = TComponent::Create<TButton>(form.get());
  ok->SetName(QStringLiteral("OKButton"));
  ok->SetParent(form.get());
  ok->SetCaption(QStringLiteral("OK"));
  // OK sits at 236..311 and Cancel at 317..392, which ends at width minus margin (400 - 8).
  ok->SetBounds(236, 264, 75, 25);
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = TComponent::Create<TButton>(form.get());
  cancel->SetName(QStringLiteral("CancelButton"));
  cancel->SetParent(form.get());
  cancel->SetCaption(QStringLiteral("Cancel"));
  cancel->SetBounds(317, 264, 75, 25);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  // When the dialog is not closed with OK, Text is left unchanged.
  if (form->ShowModal() != mrOk) return false;
  Text = memo->Text();
  return true;
}

TPropertyAttributes TColorProperty::GetAttributes() {
  TPropertyAttributes a = TIntegerProperty::GetAttributes();
  a.Include(paValueList);
  return a;
}

QString TColorProperty::GetValue() {
  const std::int64_t v = GetOrdValue();
  QString ident;
  if (GetPropInfo()->Idents() && GetPropInfo()->Idents()->IntToIdent(v, ident)) return ident;
  // Unnamed colours are shown as eight uppercase hex digits, e.g. 255 gives "$000000FF". The cast
  // to quint32 makes -1 show as "$FFFFFFFF".
  return QStringLiteral("$%1").arg(static_cast<quint32>(v), 8, 16, QLatin1Char('0')).toUpper();
}

void TColorProperty::GetValues(const TGetStrProc& Proc) {
  // The drop-down offers the fixed ColorValueNames list in its own order, not the entries of the
  // Idents table.
  for (const char* name : ColorValueNames)
    Proc(QString::fromLatin1(name));
}

TPropertyAttributes TComponentProperty::GetAttributes() {
  TPropertyAttributes a{paMultiSelect, paValueList, paSortList, paRevertable};
  if (!GetPropInfo()->IsWritable()) a.Include(paReadOnly);
  return a;
}

QString TComponentProperty::GetValue() {
  auto* c = dynamic_cast<TComponent*>(GetObjectValue());
  if (!c) return {};
  // The designer's name can include the module ("Module.Name"); without a designer only the bare
  // Name is shown.
  return Designer() ? Designer()->GetComponentName(c) : c->Name();
}

void TComponentProperty::SetValue(const QString& Value) {
  // Blank text clears the reference.
  if (Value.trimmed().isEmpty()) {
    SetOrdValue(static_cast<TObject*>(nullptr));
    return;
  }
  // Without a designer no name can be resolved, so any non-blank text is refused.
  TComponent* c = Designer() ? Designer()->GetComponent(Value.trimmed()) : nullptr;
  const TClass cls = GetPropInfo()->RefClass();
  // When the property declares a class, the chosen component must inherit from it.
  if (!c || (cls && !c->InheritsFrom(cls)))
    throw EPropertyError(QStringLiteral("Invalid property value"));
  // A component that is neither the root nor owned by it belongs to another module; that module is
  // made linkable before the reference is stored.
  if (Designer() && c->Owner() != Designer()->GetRoot() && c != Designer()->GetRoot() &&
      !Designer()->IsComponentLinkable(c))
    Designer()->MakeComponentLinkable(c);
  SetOrdValue(static_cast<TObject*>(c));
}

void TComponentProperty::GetValues(const TGetStrProc& Proc) {
  if (Designer()) Designer()->GetComponentNames(GetPropInfo()->RefClass(), Proc);
}

bool TComponentProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetObjectValueAt(i) != GetObjectValue()) return false;
  return true;
}

TPropertyAttributes TMethodProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

QString TMethodProperty::GetValue() {
  return Designer() ? Designer()->GetMethodName(GetMethodValue()) : GetMethodValue().Name;
}

void TMethodProperty::SetValue(const QString& Value) {
  const QString name = Value.trimmed();
  // An empty name is allowed and clears the handler.
  if (!name.isEmpty() && !IsValidIdent(name))
    throw EPropertyError(QStringLiteral("'%1' is not a valid method name").arg(Value));
  TObject* host = DesignHandlerHost();
  // With no handler host, the name is stored alone, with an empty binding.
  if (name.isEmpty() || !host) {
    SetMethodValue(TMethod{name, {}});
    return;
  }
  // The designer runs what it offers: a name it has no handler for is refused, not kept.
  const std::type_info& signature = *GetPropInfo()->Signature();
  const TMethodEntry* entry = FindMethod(host->ClassType(), name);
  // The handler must exist on the host's class, and its signature must match the event's exactly
  // (type_info equality).
  if (!entry || *entry->Signature != signature) {
    // The error lists the host's handlers of this signature, or takes its other form when there
    // are none.
    const QStringList known = MethodNames(host->ClassType(), signature);
    throw EPropertyError(
        known.isEmpty()
            ? QStringLiteral("The designer has no handler for %1: %2 is not one")
                  .arg(GetName(), name)
            : QStringLiteral("The designer has no handler %1 for %2; its handlers for %2: %3")
                  .arg(name, GetName(), known.join(QStringLiteral(", "))));
  }
  // The stored name is the entry's Name, not the typed text, and the binding comes from Bind on
  // the host.
  SetMethodValue(TMethod{entry->Name, entry->Bind(host)});
}

void TMethodProperty::GetValues(const TGetStrProc& Proc) {
  // The handler names already given to events of the same kind anywhere on the form.
  TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
  if (!root) return;
  QStringList names;
  auto collect = [&](TComponent* c) {
    for (const TPropInfo* p : GetPropList(c)) {
      // Only events with the same signature as this one contribute names.
      if (p->Kind() != pkEvent || *p->Signature() != *GetPropInfo()->Signature()) continue;
      const QString n = p->GetMethod(c).Name;
      // Duplicates are dropped case-insensitively; the first spelling found is kept.
      if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive)) names << n;
    }
  };
  collect(root);
  // The root comes first, then each component in the root's own Components list.
  for (int i = 0; i < root->ComponentCount(); ++i)
    collect(root->Components(i));
  // And the designer's own handlers that the event can call.
  if (TObject* host = DesignHandlerHost())
    for (const QString& n : MethodNames(host->ClassType(), *GetPropInfo()->Signature()))
      if (!names.contains(n, Qt::CaseInsensitive)) names << n;
  // Form names and host handler names are merged, then sorted case-insensitively.
  names.sort(Qt::CaseInsensitive);
  for (const QString& n : names)
    Proc(n);
}

bool TMethodProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetPropInfo()->GetMethod(GetComponent(i)).Name != GetMethodValue().Name) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------

TClass DefaultPropertyEditorClass(const TPropInfo* PropInfo) {
  switch (PropInfo->Kind()) {
  case pkBoolean:
  case pkEnumeration:
    return TEnumProperty::StaticClass();
  case pkChar:
    return TCharProperty::StaticClass();
  case pkSet:
    return TSetProperty::StaticClass();
  case pkInteger:
    // The colour editor is chosen only when Idents is the very ColorIdents table (pointer
    // identity); other named integers get TIntegerProperty.
    if (PropInfo->Idents() && PropInfo->Idents() == &ColorIdents())
      return TColorProperty::StaticClass();
    return TIntegerProperty::StaticClass();
  case pkInt64:
    return TInt64Property::StaticClass();
  case pkFloat:
    return TFloatProperty::StaticClass();
  case pkString:
    // Only TComponent's own Name property gets the name editor; string properties named Name in
    // other classes do not.
    if (PropInfo->OwnerClass() == TComponent::StaticClass() && PropInfo->Name() == "Name")
      return TComponentNameProperty::StaticClass();
    return TStringProperty::StaticClass();
  case pkStringList:
    return TStringListProperty::StaticClass();
  case pkClass:
    // Fonts, including subclasses of TFont, get TFontProperty.
    if (PropInfo->RefClass() && PropInfo->RefClass()->InheritsFrom(TFont::StaticClass()))
      return TFontProperty::StaticClass();
    return TClassProperty::StaticClass();
  case pkComponent:
    return TComponentProperty::StaticClass();
  case pkEvent:
    return TMethodProperty::StaticClass();
  }
  // Any kind not listed falls back to the base editor.
  return TPropertyEditor::StaticClass();
}

std::unique_ptr<TPropertyEditor> MakePropertyEditor(IDesigner* Designer,
                                                    const std::vector<TPersistent*>& Components,
                                                    const TPropInfo* PropInfo) {
  // The registry is asked with the first object's class only, so Components must not be empty.
  TClass cls = DesignRegistry().GetEditorClass(PropInfo, Components.front()->ClassType());
  if (!cls) cls = DefaultPropertyEditorClass(PropInfo);
  auto result = MakeEditorObject<TPropertyEditor>(cls, "property editor");
  result->Initialize(Designer, Components, PropInfo);
  return result;
}

void GetComponentProperties(IDesigner* Designer, const std::vector<TPersistent*>& Components,
                            bool Events, const TGetPropProc& Proc) {
  if (Components.empty()) return;
  for (const TPropInfo* p : GetPropList(Components.front())) {
    // A property is kept only when its being an event matches Events.
    if ((p->Kind() == pkEvent) != Events) continue;
    // Every object must publish the very same property (declared by a common ancestor): the
    // property's accessors are those of the declaring class.
    const bool common = std::all_of(Components.begin() + 1, Components.end(),
                                    [&](TPersistent* c) { return GetPropInfo(c, p->Name()) == p; });
    if (!common) continue;
    auto editor = MakePropertyEditor(Designer, Components, p);
    // The editor is made first because its attributes decide whether it may be offered for several
    // objects; if not, it is discarded.
    if (Components.size() > 1 && !editor->GetAttributes().Contains(paMultiSelect)) continue;
    Proc(std::move(editor));
  }
}

} // namespace platform
