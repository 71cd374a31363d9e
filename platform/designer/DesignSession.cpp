// The design session and the designer of one module.
#include "platform/designer/DesignSession.h"

#include "platform/designer/DataModule.h"
#include "platform/designer/DesignEditors.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormFiles.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace platform {

namespace {

// Bytes in a mebibyte (1 << 20 = 1048576); the picture limit is reported in whole MiB by integer
// division.
constexpr std::int64_t MiB = std::int64_t(1) << 20;

// Form files larger than this are not looked at when searching for an ancestor (bytes).
constexpr qint64 MaxAncestorFileSize = 16 * 1024 * 1024;

// The header of a form text: "object|inherited|inline [Name:] Class".
struct THeader {
  // False when the text does not start with a header; the other fields are then left empty.
  bool Valid = false;
  bool Inherited = false;
  QString Name;
  QString ClassName;
};

THeader ParseHeader(const QString& Text) {
  // Anchored at the start after optional white space, the keyword case-insensitive, the "Name:"
  // part optional. Example: "  inherited Form2: TForm2" gives Inherited true, Name "Form2" and
  // ClassName "TForm2"; "object TForm2" leaves Name empty.
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*(object|inherited|inline)\s+(?:([A-Za-z_]\w*)\s*:\s*)?([A-Za-z_]\w*))"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(Text);
  THeader h;
  if (!m.hasMatch()) return h;
  h.Valid = true;
  h.Inherited = m.captured(1).compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0;
  h.Name = m.captured(2);
  h.ClassName = m.captured(3);
  return h;
}

// The base name of new components of a class: the class name without its leading "T".
QString BaseName(TClass Class) {
  QString name = Class->ClassName();
  // Example: TButton gives "Button"; the one-letter name "T" and names not starting with T stay as
  // they are.
  if (name.size() > 1 && name.at(0) == QLatin1Char('T')) name.remove(0, 1);
  return name;
}

TComponent* MakeRoot(TClass Class) {
  // Only component classes with a factory can be designed; the factory is called with nullptr, and
  // the caller takes the root it makes.
  if (!Class->InheritsFrom(TComponent::StaticClass()) || !Class->Factory)
    throw Exception(QStringLiteral("Cannot design a %1").arg(Class->ClassName()));
  auto* root = dynamic_cast<TComponent*>(Class->Factory(nullptr));
  if (!root) throw Exception(QStringLiteral("Cannot design a %1").arg(Class->ClassName()));
  // Design state is set before the root is returned, so every read into it happens on a designing
  // root.
  root->SetDesigning(true);
  return root;
}

// Reads Text into Root; errors name the file.
void ReadInto(TComponent* Root, const QString& Text) {
  ReadComponentFromText(Text, Root);
}

// A module whose components another module's form may name (Module.Name): a data module, which
// a program loads beside the forms that use it. A form is loaded alone, so a reference into
// another form could not be resolved once the referring form is saved and loaded again.
bool IsSharedModule(const TComponent* Module) {
  return dynamic_cast<const TDataModule*>(Module) != nullptr;
}

QString WithFile(const QString& FileName, const QString& Message) {
  return FileName.isEmpty() ? Message : QStringLiteral("%1: %2").arg(FileName, Message);
}

// Controls on Control (owned by Owner), depth first.
void CollectChildren(TControl* Control, TComponent* Owner, std::vector<TComponent*>& Out) {
  // Only windowed controls hold children. Controls owned elsewhere are skipped together with
  // everything on them; the rest are added parent before child, so each child follows its
  // container in Out.
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w) return;
  for (int i = 0; i < w->ControlCount(); ++i) {
    TControl* c = w->Controls(i);
    if (c->Owner() != Owner) continue;
    Out.push_back(c);
    CollectChildren(c, Owner, Out);
  }
}

// Which edges of a control each grab handle moves (1) or keeps (0), clockwise from the top left.
struct THandleEdges {
  int Left, Top, Right, Bottom;
};
// Indexed in the order GrabHandles lays out the handles: 0 top-left, 1 top centre, 2 top-right, 3
// right centre, 4 bottom-right, 5 bottom centre, 6 bottom-left, 7 left centre. Example: dragging
// handle 4 moves only the right and bottom edges.
constexpr THandleEdges HandleEdges[8] = {{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0},
                                         {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 0}};

const QString AncestorMessage =
    QStringLiteral("Selection contains a component introduced in an ancestor form which cannot "
                   "be deleted");

} // namespace

// ---------------------------------------------------------------------------------------------

TFormDesigner::TFormDesigner(TDesignSession& Session) : FSession(Session) {}

TFormDesigner::~TFormDesigner() {
  // Handlers are dropped first so nothing set off while the root is destroyed reaches the owner's
  // callbacks, and the form is unhooked from this designer before it is freed; the root goes
  // before its ancestor copy.
  OnSelectionChanged = nullptr;
  OnChanged = nullptr;
  OnContextMenu = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(FRoot.get())) form->SetDesigner(nullptr);
  FRoot.reset();
  FAncestor.reset();
}

void TFormDesigner::SetRoot(TComponent* Root, TComponent* AncestorRoot) {
  // Takes ownership of Root and AncestorRoot, freeing whatever it held before; AncestorRoot is
  // null for a form with no ancestor.
  FRoot.reset(Root);
  FAncestor.reset(AncestorRoot);
  if (auto* form = dynamic_cast<TCustomForm*>(Root)) form->SetDesigner(this);
  // The modules the form refers to already.
  auto scan = [&](TComponent* c) {
    // Each component-kind property pointing to a component owned by another named module adds that
    // module's name to FUses once, compared ignoring case; targets without an owner, or owned by
    // this root, are skipped.
    for (const TPropInfo* p : GetPropList(c)) {
      if (p->Kind() != pkComponent) continue;
      auto* target = dynamic_cast<TComponent*>(p->GetObject(c));
      TComponent* module = target ? target->Owner() : nullptr;
      if (module && module != Root && !module->Name().isEmpty() &&
          !FUses.contains(module->Name(), Qt::CaseInsensitive))
        FUses << module->Name();
    }
  };
  scan(Root);
  // Only the root and the components it owns directly are scanned.
  for (int i = 0; i < Root->ComponentCount(); ++i)
    scan(Root->Components(i));
}

QString TFormDesigner::FormText() const {
  // The ancestor copy is passed to the writer for comparison; it is null for a form that inherits
  // nothing.
  return WriteComponentToText(FRoot.get(), FAncestor.get());
}

QString TFormDesigner::DisplayName() const {
  // Example: root Form1 saved as main.form in any folder shows "Form1 (main.form)"; an unsaved
  // module shows only its root's name.
  if (FFileName.isEmpty()) return FRoot->Name();
  return QStringLiteral("%1 (%2)").arg(FRoot->Name(), QFileInfo(FFileName).fileName());
}

void TFormDesigner::SetModified(bool Value) {
  // Changed fires even when Value is false, so views update after a save clears the flag.
  FModified = Value;
  Changed();
}

void TFormDesigner::Changed() {
  if (OnChanged) OnChanged();
}

void TFormDesigner::SelectionChanged() {
  if (OnSelectionChanged) OnSelectionChanged();
}

bool TFormDesigner::IsDesignMsg(TControl* Sender, TMessage& Message) {
  // Mouse messages are the range from WM_MOUSEMOVE to WM_RBUTTONDBLCLK; outside it only key
  // messages from WM_KEYDOWN up to WM_KEYUP + 4 are claimed, and every other message goes to the
  // control. The hit test is not asked on mouse moves, and a non-zero answer gives the message
  // back to the control.
  const bool mouse = Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_RBUTTONDBLCLK;
  if (!mouse) return Message.Msg >= WM_KEYDOWN && Message.Msg <= WM_KEYUP + 4;
  // A control that wants the mouse at design time (a splitter, a tab) answers the hit test.
  if (Message.Msg != WM_MOUSEMOVE &&
      Sender->Perform(CM_DESIGNHITTEST, Message.WParam, Message.LParam) != 0)
    return false;
  // Mouse positions arrive in Sender's client coordinates; every gesture works in root
  // coordinates.
  const TPoint p = RootPoint(Sender, LParamToPoint(Message.LParam));
  TShiftState shift;
  if (Message.WParam & MK_SHIFT) shift.Include(ssShift);
  if (Message.WParam & MK_CONTROL) shift.Include(ssCtrl);
  TComponent* target = Sender;
  switch (Message.Msg) {
  case WM_LBUTTONDOWN:
    MouseDown(target, p, shift);
    break;
  case WM_MOUSEMOVE:
    if (Dragging()) MouseMove(p);
    break;
  case WM_LBUTTONUP:
    if (Dragging()) MouseUp(p);
    break;
  case WM_LBUTTONDBLCLK:
    DblClick(target);
    break;
  case WM_RBUTTONDOWN:
    // A right press on an unselected component selects it alone; on a selected one the selection
    // stays, so the context menu acts on all of it.
    if (!IsSelected(target)) SelectComponent(target);
    break;
  case WM_RBUTTONUP:
    ContextMenu(target, p);
    break;
  default:
    break;
  }
  // Every mouse message in the range is taken, the ones the switch ignores included, so controls
  // never act on them at design time.
  return true;
}

void TFormDesigner::Modified() {
  // Any edit ends the untouched state, so OpenText no longer closes this module to make room for a
  // form of the same name.
  FModified = true;
  FUntouchedNew = false;
  Changed();
}

void TFormDesigner::Notification(TComponent* Component, TOperation Operation) {
  if (Operation != opRemove) return;
  const auto n = FSelection.size();
  // References that already went null are dropped too, so the selection holds only live
  // components.
  std::erase_if(FSelection, [&](const TComponentRef<TComponent>& r) {
    return !r.Get() || r.Get() == Component;
  });
  // Observers hear of it only when something was actually removed.
  if (FSelection.size() != n) SelectionChanged();
}

void TFormDesigner::ValidateRename(TComponent* Component, const QString& CurName,
                                   const QString& NewName) {
  (void)CurName;
  // The identifier is checked first, then the root's components; a component keeping its own name
  // passes.
  if (!IsValidIdent(NewName))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
  TComponent* other = FRoot->FindComponent(NewName);
  if (other && other != Component)
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

QString TFormDesigner::UniqueName(const QString& BaseName) {
  // Counts from 1 and skips names of owned components and of the root itself. Example: with
  // Button1 taken, BaseName "Button" gives "Button2".
  for (int i = 1;; ++i) {
    const QString name = BaseName + QString::number(i);
    if (!FRoot->FindComponent(name) && !SameText(FRoot->Name(), name)) return name;
  }
}

// --- selection ---

void TFormDesigner::SelectComponent(TPersistent* Instance) {
  FSelection.clear();
  // Anything that is not a component, null included, leaves the selection empty.
  if (auto* c = dynamic_cast<TComponent*>(Instance)) FSelection.emplace_back(c);
  SelectionChanged();
}

void TFormDesigner::GetSelections(TDesignerSelectionList& List) {
  List.Clear();
  for (TComponent* c : Selection())
    List.Add(c);
}

void TFormDesigner::SetSelections(const TDesignerSelectionList& List) {
  FSelection.clear();
  for (TPersistent* p : List) {
    auto* c = dynamic_cast<TComponent*>(p);
    // Only the root and components it owns directly are taken; duplicates are dropped, keeping the
    // first.
    if (c && (c == FRoot.get() || c->Owner() == FRoot.get()) && !IsSelected(c))
      FSelection.emplace_back(c);
  }
  SelectionChanged();
}

std::vector<TComponent*> TFormDesigner::Selection() const {
  std::vector<TComponent*> out;
  // Components freed since they were selected are left out.
  for (const auto& r : FSelection)
    if (TComponent* c = r.Get()) out.push_back(c);
  return out;
}

bool TFormDesigner::IsSelected(const TComponent* Component) const {
  return std::any_of(FSelection.begin(), FSelection.end(),
                     [&](const auto& r) { return r.Get() && r.Get() == Component; });
}

void TFormDesigner::ToggleSelection(TComponent* Component) {
  if (IsSelected(Component)) {
    // Removes every reference to Component.
    std::erase_if(FSelection, [&](const auto& r) { return r.Get() == Component; });
  } else {
    // The form and its components are not selected together.
    std::erase_if(FSelection, [&](const auto& r) { return r.Get() == FRoot.get(); });
    FSelection.emplace_back(Component);
  }
  SelectionChanged();
}

// --- components the form can reach ---

void TFormDesigner::GetComponentNames(TClass ClassType, const TGetStrProc& Proc) {
  // Own components are reported by bare name; those of the session's other shared modules get the
  // module's name and a dot, e.g. "DataModule1.Query1". Unnamed components are skipped, and a null
  // ClassType accepts every class.
  auto list = [&](TComponent* root, const QString& prefix) {
    for (int i = 0; i < root->ComponentCount(); ++i) {
      TComponent* c = root->Components(i);
      if (!c->Name().isEmpty() && (!ClassType || c->InheritsFrom(ClassType)))
        Proc(prefix + c->Name());
    }
  };
  list(FRoot.get(), QString());
  for (int m = 0; m < FSession.ModuleCount(); ++m) {
    TComponent* other = FSession.Modules(m)->GetRoot();
    // Only modules open in this session are listed, and of those only named shared modules other
    // than this form.
    if (other != FRoot.get() && !other->Name().isEmpty() && IsSharedModule(other))
      list(other, other->Name() + QLatin1Char('.'));
  }
}

TComponent* TFormDesigner::GetComponent(const QString& Name) {
  const qsizetype dot = Name.indexOf(QLatin1Char('.'));
  // Without a dot the name is the root's own or one of its components'.
  if (dot < 0) {
    if (SameText(Name, FRoot->Name())) return FRoot.get();
    return FRoot->FindComponent(Name);
  }
  const QString moduleName = Name.left(dot);
  const QString rest = Name.mid(dot + 1);
  TComponent* module = nullptr;
  // A session module is preferred, else a global component of that name; anything that is not a
  // shared module, or a rest containing another dot, gives null.
  if (TFormDesigner* d = FSession.FindModule(moduleName)) module = d->GetRoot();
  if (!module) module = FindGlobalComponent(moduleName);
  if (!module || !IsSharedModule(module) || rest.contains(QLatin1Char('.'))) return nullptr;
  return module->FindComponent(rest);
}

QString TFormDesigner::GetComponentName(TComponent* Component) {
  if (!Component) return {};
  // Reverse of GetComponent: own components by bare name, others as "Module.Name"; a component
  // whose owner is missing or unnamed has no name this form could store, so the result is empty.
  if (Component == FRoot.get() || Component->Owner() == FRoot.get()) return Component->Name();
  TComponent* module = Component->Owner();
  if (!module || module->Name().isEmpty()) return {};
  return module->Name() + QLatin1Char('.') + Component->Name();
}

bool TFormDesigner::IsComponentLinkable(TComponent* Component) {
  TComponent* module = Component ? Component->Owner() : nullptr;
  // Only components owned by a shared module other than this form can be linked.
  if (!module || module == FRoot.get() || !IsSharedModule(module)) return false;
  // The session's other modules are reachable; a module loaded elsewhere once it is linked.
  const TFormDesigner* d = FSession.DesignerOf(module);
  return (d && d->FRoot.get() == module) || FUses.contains(module->Name(), Qt::CaseInsensitive);
}

void TFormDesigner::MakeComponentLinkable(TComponent* Component) {
  TComponent* module = Component ? Component->Owner() : nullptr;
  // Records the owning module's name once in FUses; components of this form, or of a missing or
  // unnamed module, add nothing.
  if (module && module != FRoot.get() && !module->Name().isEmpty() &&
      !FUses.contains(module->Name(), Qt::CaseInsensitive))
    FUses << module->Name();
}

QString TFormDesigner::GetMethodName(const TMethod& Method) {
  // Only the method's name is answered; its code part plays no role.
  return Method.Name;
}

void TFormDesigner::Revert(TPersistent* Instance, const TPropInfo* PropInfo) {
  auto* component = dynamic_cast<TComponent*>(Instance);
  TComponent* counterpart = nullptr;
  // The counterpart is the ancestor's root for the form itself and otherwise the ancestor's
  // component of the same name; it is null without an ancestor or when the ancestor has no such
  // component.
  if (component && FAncestor) {
    counterpart =
        component == FRoot.get() ? FAncestor.get() : FAncestor->FindComponent(component->Name());
  }
  const TPropInfo* p = PropInfo;
  if (counterpart) {
    switch (p->Kind()) {
    case pkBoolean:
    case pkChar:
    case pkEnumeration:
    case pkSet:
    case pkInteger:
    case pkInt64:
      // Every ordinal kind is copied as an ordinal straight from the counterpart.
      p->SetOrd(Instance, p->GetOrd(counterpart));
      break;
    case pkFloat:
      p->SetFloat(Instance, p->GetFloat(counterpart));
      break;
    case pkString:
      // TComponent's own Name property is never reverted, so a revert cannot rename the component.
      if (p->OwnerClass() != TComponent::StaticClass() || p->Name() != QLatin1String("Name"))
        p->SetStr(Instance, p->GetStr(counterpart));
      break;
    case pkStringList:
    case pkClass: {
      auto* mine = dynamic_cast<TPersistent*>(p->GetObject(Instance));
      auto* theirs = dynamic_cast<TPersistent*>(p->GetObject(counterpart));
      auto* mineStrings = dynamic_cast<TStrings*>(p->GetObject(Instance));
      auto* theirStrings = dynamic_cast<TStrings*>(p->GetObject(counterpart));
      // String lists are assigned as string lists when both sides are TStrings; other objects go
      // through the persistent Assign; when either side is missing nothing changes.
      if (mineStrings && theirStrings) {
        mineStrings->Assign(*theirStrings);
      } else if (mine && theirs) {
        mine->Assign(theirs);
      }
      break;
    }
    case pkComponent: {
      auto* target = dynamic_cast<TComponent*>(p->GetObject(counterpart));
      // The ancestor's own components stand for the form's components of the same name.
      if (target == FAncestor.get())
        target = FRoot.get();
      else if (target && target->Owner() == FAncestor.get())
        target = FRoot->FindComponent(target->Name());
      // A read-only component property is left alone.
      if (p->IsWritable()) p->SetObject(Instance, target);
      break;
    }
    case pkEvent:
      // Only the handler's name is taken over; the code part stays empty.
      p->SetMethod(Instance, TMethod{p->GetMethod(counterpart).Name, {}});
      break;
    }
  } else if (p->IsWritable()) {
    // Without an ancestor the property goes back to its default.
    switch (p->Kind()) {
    case pkBoolean:
    case pkChar:
    case pkEnumeration:
    case pkSet:
    case pkInteger:
    case pkInt64:
      // Ordinals go back only when the property declares a default, except Int64 values, which
      // always take DefaultOrd.
      if (p->HasDefault() || p->Kind() == pkInt64) p->SetOrd(Instance, p->DefaultOrd());
      break;
    case pkFloat:
      p->SetFloat(Instance, p->DefaultFloat());
      break;
    case pkString:
      if (p->OwnerClass() != TComponent::StaticClass() || p->Name() != QLatin1String("Name"))
        p->SetStr(Instance, p->DefaultStr());
      break;
    case pkComponent:
      // Component references clear to null and events to an empty method; writable string-list and
      // class properties are left as they are.
      p->SetObject(Instance, nullptr);
      break;
    case pkEvent:
      p->SetMethod(Instance, TMethod{});
      break;
    case pkStringList:
    case pkClass:
      break;
    }
  } else if (p->Kind() == pkStringList) {
    // A read-only string list is cleared in place instead.
    if (auto* s = dynamic_cast<TStrings*>(p->GetObject(Instance))) s->Clear();
  }
  // The module counts as modified even when the property already held that value.
  Modified();
}

// --- creating and deleting ---

TComponent* TFormDesigner::CreateComponent(TClass ComponentClass, TComponent* Parent, int Left,
                                           int Top, int Width, int Height) {
  // Null classes, non-components and classes without a factory throw before anything is made; the
  // message says "nil" for a null class.
  if (!ComponentClass || !ComponentClass->InheritsFrom(TComponent::StaticClass()) ||
      !ComponentClass->Factory)
    throw Exception(QStringLiteral("Cannot create a component of class %1")
                        .arg(ComponentClass ? ComponentClass->ClassName() : QStringLiteral("nil")));
  const bool isControl = ComponentClass->InheritsFrom(TControl::StaticClass());
  // Controls need a windowed container, Parent when given and the root otherwise; non-visual
  // components need none.
  auto* container = dynamic_cast<TWinControl*>(Parent ? Parent : FRoot.get());
  if (isControl && !container)
    throw Exception(QStringLiteral("Controls cannot be added to a %1").arg(FRoot->ClassName()));
  // The factory is given the root, the owner of every component the designer handles.
  auto* c = dynamic_cast<TComponent*>(ComponentClass->Factory(FRoot.get()));
  assert(c);
  try {
    // Any failure from here on frees the half-made component and rethrows, leaving the form as it
    // was.
    c->SetName(UniqueName(BaseName(ComponentClass)));
    if (auto* control = dynamic_cast<TControl*>(c)) {
      control->SetParent(container);
      // A width or height of zero or less keeps the class's own size; MouseDown passes zeros for a
      // palette click.
      control->SetBounds(Left, Top, Width > 0 ? Width : control->Width(),
                         Height > 0 ? Height : control->Height());
      // Placed tells packages and then keeps the control within its container.
      Placed(control, TDesignRegistry::TPlacement::Inserted);
    } else {
      // Non-visual components get an icon at (Left, Top); packages are told directly, as there is
      // no container to keep it in.
      SetIconPos(c, TPoint{Left, Top});
      DesignRegistry().ItemPlaced(c, TDesignRegistry::TPlacement::Inserted);
    }
  } catch (...) {
    TComponentDeleter{}(c);
    throw;
  }
  // The new component becomes the only selection.
  SelectComponent(c);
  Modified();
  return c;
}

void TFormDesigner::DeleteSelection() {
  std::vector<TComponent*> top;
  for (TComponent* c : Selection()) {
    // The form itself is never deleted along with its components.
    if (c == FRoot.get()) continue;
    // A control on a selected control goes with it.
    bool onSelected = false;
    if (auto* control = dynamic_cast<TControl*>(c))
      for (TWinControl* p = control->Parent(); p; p = p->Parent())
        if (IsSelected(p)) onSelected = true;
    // Only the topmost selected components are freed directly; anything on them goes with them.
    if (!onSelected) top.push_back(c);
  }
  if (top.empty()) return;
  // Every component about to go, with the owned controls on it, is checked before anything is
  // freed, so an ancestor component anywhere refuses the whole delete with the form untouched.
  for (TComponent* c : top) {
    std::vector<TComponent*> all{c};
    if (auto* control = dynamic_cast<TControl*>(c)) CollectChildren(control, FRoot.get(), all);
    for (TComponent* x : all)
      if (x->ComponentState().Contains(csAncestor)) throw Exception(AncestorMessage);
  }
  // The inspector lets go of the selection before anything goes.
  std::vector<TComponentRef<TComponent>> selected = FSelection;
  FSelection.clear();
  SelectionChanged();
  // Records whether anything was freed before a failure, so the module is marked modified only
  // then.
  bool freed = false;
  try {
    for (TComponent* c : top) {
      std::vector<TComponent*> children;
      if (auto* control = dynamic_cast<TControl*>(c))
        CollectChildren(control, FRoot.get(), children);
      // Held as references, so children already freed along with their parent come back null and
      // are skipped.
      std::vector<TComponentRef<TComponent>> childRefs(children.begin(), children.end());
      c->Free();
      freed = true;
      // The controls it held are left without parent: they go too, innermost last.
      for (auto& r : childRefs)
        if (TComponent* child = r.Get()) child->Free();
    }
  } catch (...) {
    // What refused stays selected.
    for (const auto& r : selected)
      if (r.Get()) FSelection.push_back(r);
    SelectionChanged();
    // The failure is rethrown after the selection is restored to the components still alive, with
    // the module marked modified if anything went before it.
    if (freed) Modified();
    throw;
  }
  // After a successful delete the form itself is selected.
  SelectComponent(FRoot.get());
  Modified();
}

// --- clipboard ---

QString TFormDesigner::SelectionText() const {
  // The whole form is written once, without an ancestor, and each selected component's block is
  // cut out of that text.
  const QStringList lines = WriteComponentToText(FRoot.get()).split(QLatin1Char('\n'));
  // Turns "inherited" and "inline" into "object" on every line of a copied block, so pasted
  // components are always new ones. Example: "  inherited Button1: TButton" becomes "  object
  // Button1: TButton".
  static const QRegularExpression keyword(QStringLiteral(R"(^(\s*)(inherited|inline)(\s))"));
  QString out;
  for (TComponent* c : Selection()) {
    // The root and unnamed components cannot be found in the text by name.
    if (c == FRoot.get() || c->Name().isEmpty()) continue;
    bool onSelected = false;
    if (auto* control = dynamic_cast<TControl*>(c))
      for (TWinControl* p = control->Parent(); p; p = p->Parent())
        if (IsSelected(p)) onSelected = true;
    // A component on a selected container is already inside that container's block.
    if (onSelected) continue;
    // Matches the block's header line by the component's name and captures its indent.
    const QRegularExpression header(
        QStringLiteral(R"(^( *)(object|inherited|inline) %1: )").arg(c->Name()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QRegularExpressionMatch m = header.match(lines[i]);
      if (!m.hasMatch()) continue;
      // The block ends at the first line that is exactly the header's indent followed by "end";
      // every line loses that indent, so the block starts at column 0. Only the first block with
      // that name is copied.
      const qsizetype indent = m.captured(1).size();
      const QString end = QString(indent, QLatin1Char(' ')) + QStringLiteral("end");
      for (qsizetype j = i; j < lines.size(); ++j) {
        QString line = lines[j].mid(indent);
        line.replace(keyword, QStringLiteral("\\1object\\3"));
        out += line + QLatin1Char('\n');
        if (lines[j] == end) break;
      }
      break;
    }
  }
  return out;
}

void TFormDesigner::CopySelection() {
  const QString text = SelectionText();
  // A selection with nothing to copy, the root alone for instance, leaves the clipboard as it was.
  if (!text.isEmpty()) Clipboard()->SetAsText(text);
}

void TFormDesigner::CutSelection() {
  // Copies before deleting: if DeleteSelection refuses, the text is already on the clipboard.
  CopySelection();
  DeleteSelection();
}

void TFormDesigner::PasteFromClipboard() {
  PasteText(Clipboard()->AsText());
}

void TFormDesigner::PasteText(const QString& Text) {
  // The container of the pasted controls: the one selected control that holds controls, or the
  // control that holds the selected ones.
  TComponent* container = FRoot.get();
  // Example: a single selected windowed control that accepts controls takes the paste; a selected
  // control that takes none puts it on that control's parent; no selection, or the root first in
  // it, puts it on the root. With several selected, the first one decides.
  const std::vector<TComponent*> sel = Selection();
  auto* w = sel.size() == 1 ? dynamic_cast<TWinControl*>(sel.front()) : nullptr;
  if (w && w->ControlStyle().Contains(csAcceptsControls)) {
    container = w;
  } else if (!sel.empty() && sel.front() != FRoot.get()) {
    if (auto* control = dynamic_cast<TControl*>(sel.front()); control && control->Parent())
      container = control->Parent();
  }
  ReadPasted(Text, container);
}

void TFormDesigner::ReadPasted(const QString& Text, TComponent* Container) {
  // The reader counts lines of the pasted text: the message says so.
  try {
    ReadPastedLines(Text, Container);
  } catch (const EReadError& E) {
    const QString message = E.Message();
    if (!message.startsWith(QLatin1String("Line "))) throw;
    throw EReadError(QStringLiteral("Pasted text, line ") + message.mid(5));
  }
}

void TFormDesigner::ReadPastedLines(const QString& Text, TComponent* Container) {
  // Header lines: keyword, optional "Name:", optional class; the class is checked below, so its
  // absence gets its own message.
  static const QRegularExpression headerRe(
      QStringLiteral(
          R"(^\s*(object|inherited|inline)\b\s*(?:([A-Za-z_]\w*)\s*:\s*)?([A-Za-z_]\w*)?)"),
      QRegularExpression::CaseInsensitiveOption);
  // An end line may carry a closing '>' or ')'.
  static const QRegularExpression endRe(QStringLiteral(R"(^\s*end\s*[>)]?\s*$)"),
                                        QRegularExpression::CaseInsensitiveOption);
  // An "item" line opens a nested block that needs its own end.
  static const QRegularExpression itemRe(QStringLiteral(R"(^\s*item\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
  auto fail = [](qsizetype line, const QString& what) {
    // Errors carry 1-based line numbers, which ReadPasted rewrites.
    throw EReadError(QStringLiteral("Line %1: %2").arg(line).arg(what));
  };

  // Only whole "object" blocks: nothing may touch the form itself.
  QStringList lines = Text.split(QLatin1Char('\n'));
  // Only named headers, nested ones included, can clash and be renamed; Line is the 0-based index
  // of the header to rewrite.
  struct TNamed {
    qsizetype Line;
    QString Name;
    QString ClassName;
  };
  std::vector<TNamed> named;
  int depth = 0;
  bool any = false;
  // The first pass checks structure only: blank lines are skipped, every line outside a block must
  // open one, item and end need an open block, and depth counts the blocks still open.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const QRegularExpressionMatch h = headerRe.match(line);
    if (h.hasMatch()) {
      // Inherited and inline blocks are refused; only new components can come in.
      if (h.captured(1).compare(QLatin1String("object"), Qt::CaseInsensitive) != 0)
        fail(i + 1, QStringLiteral("Only new components can be pasted"));
      if (h.captured(3).isEmpty()) fail(i + 1, QStringLiteral("Class name expected"));
      if (!h.captured(2).isEmpty()) named.push_back({i, h.captured(2), h.captured(3)});
      ++depth;
      any = true;
    } else if (itemRe.match(line).hasMatch()) {
      if (depth == 0) fail(i + 1, QStringLiteral("object expected"));
      ++depth;
    } else if (endRe.match(line).hasMatch()) {
      if (depth == 0) fail(i + 1, QStringLiteral("object expected"));
      --depth;
    } else if (depth == 0) {
      fail(i + 1, QStringLiteral("object expected"));
    }
  }
  if (!any) fail(1, QStringLiteral("object expected"));
  if (depth != 0) fail(lines.size(), QStringLiteral("end expected"));

  // New names for names in use; references among the pasted components follow.
  std::map<QString, QString> renames; // upper-case old name -> new name
  QStringList taken;
  for (const TNamed& n : named) {
    // A name clashes with one of the form's components, the root's name, or a name already given
    // to an earlier pasted component.
    const bool clash = FRoot->FindComponent(n.Name) || SameText(FRoot->Name(), n.Name) ||
                       taken.contains(n.Name, Qt::CaseInsensitive);
    QString name = n.Name;
    if (clash) {
      // The new name is built as CreateComponent would build it, or from the raw class name when
      // the class is not registered. Example: Button1 pasted onto a form holding Button1 becomes
      // Button2 if that is free.
      TClass cls = GetClass(n.ClassName);
      const QString base = cls ? BaseName(cls) : n.ClassName;
      for (int k = 1;; ++k) {
        name = base + QString::number(k);
        if (!FRoot->FindComponent(name) && !SameText(FRoot->Name(), name) &&
            !taken.contains(name, Qt::CaseInsensitive))
          break;
      }
      renames[n.Name.toUpper()] = name;
      // Only the name in front of the colon on the header line is replaced.
      lines[n.Line].replace(QRegularExpression(QStringLiteral(R"(\b%1(\s*:))").arg(n.Name)),
                            name + QStringLiteral("\\1"));
    }
    // Kept names count as taken too, so two pasted components of one name do not both keep it.
    taken << name;
  }
  if (!renames.empty()) {
    // Matches lines "Property = Identifier" whose whole value is a bare identifier; dotted values
    // such as "Module.Name" are left alone. Example: "FocusControl = Edit1" becomes "FocusControl
    // = Edit2" when Edit1 was renamed.
    static const QRegularExpression refRe(
        QStringLiteral(R"(^(\s*[\w.]+\s*=\s*)([A-Za-z_]\w*)\s*$)"));
    for (QString& line : lines) {
      const QRegularExpressionMatch m = refRe.match(line);
      if (!m.hasMatch()) continue;
      const auto it = renames.find(m.captured(2).toUpper());
      // Looked up in upper case, so references that differ in case from the header still follow.
      if (it != renames.end()) line = m.captured(1) + it->second;
    }
  }

  // Read straight onto the container: a control that takes only some parents is placed where
  // it goes (or refuses with a reason), never first on the root.
  TReader reader(lines.join(QLatin1Char('\n')));
  // The root owns what is read and Container is its parent; what the reader made becomes the whole
  // selection.
  const std::vector<TComponent*> added = reader.ReadComponents(FRoot.get(), Container);
  FSelection.clear();
  for (TComponent* c : added)
    FSelection.emplace_back(c);
  SelectionChanged();
  Modified();
}

// --- gestures ---

TPoint TFormDesigner::RootPoint(const TControl* Control, TPoint P) const {
  auto* root = dynamic_cast<TControl*>(FRoot.get());
  // Without a control root, or for the root itself, the point is returned as is; otherwise it goes
  // through screen coordinates. Example: Control's client origin at screen (150,120) and the
  // root's at (100,100) turn (5,5) into (55,25).
  if (!root || Control == root) return P;
  const TPoint screen = Control->ClientToScreen(P);
  const TPoint origin = root->ClientOrigin();
  return TPoint{screen.X - origin.X, screen.Y - origin.Y};
}

TPoint TFormDesigner::IconPos(TComponent* Component) const {
  // A non-zero DesignInfo holds the saved icon position, unpacked by DesignInfoLeft and
  // DesignInfoTop.
  if (const std::int32_t info = Component->DesignInfo(); info != 0)
    return TPoint{DesignInfoLeft(info), DesignInfoTop(info)};
  // Never placed (a form written without icon positions): the next free slot of the top row.
  const std::vector<TComponent*> icons = NonVisualComponents();
  // A component missing from the list gets the slot after the last icon. Example: the third icon
  // (index 2) lies at x = 8 + 2 * (IconSize + 8), y = 8.
  const auto index = std::find(icons.begin(), icons.end(), Component) - icons.begin();
  return TPoint{8 + static_cast<int>(index) * (IconSize + 8), 8};
}

TRect TFormDesigner::DesignRect(TComponent* Component) const {
  // Every rectangle here is in root coordinates; the root answers its client area at (0, 0).
  if (Component == FRoot.get()) {
    auto* root = dynamic_cast<TControl*>(Component);
    return root ? Bounds(0, 0, root->ClientWidth(), root->ClientHeight()) : TRect{};
  }
  if (auto* control = dynamic_cast<TControl*>(Component)) {
    // A control without a parent has nothing to convert from, so its own bounds are used.
    if (!control->Parent()) return control->BoundsRect();
    const TPoint p = RootPoint(control->Parent(), TPoint{control->Left(), control->Top()});
    return Bounds(p.X, p.Y, control->Width(), control->Height());
  }
  const TPoint p = IconPos(Component);
  return Bounds(p.X, p.Y, IconSize, IconSize);
}

void TFormDesigner::SetDesignRect(TComponent* Component, const TRect& R) {
  // The root is never moved or sized here.
  if (Component == FRoot.get()) return;
  if (auto* control = dynamic_cast<TControl*>(Component)) {
    TPoint p{R.Left, R.Top};
    auto* root = dynamic_cast<TControl*>(FRoot.get());
    // Controls directly on the root, or without a parent, take R as it is; others go from root
    // coordinates through the screen into their parent's client coordinates, the reverse of
    // DesignRect.
    if (control->Parent() && root && control->Parent() != root) {
      const TPoint origin = root->ClientOrigin();
      p = control->Parent()->ScreenToClient(TPoint{R.Left + origin.X, R.Top + origin.Y});
    }
    control->SetBounds(p.X, p.Y, R.Width(), R.Height());
    return;
  }
  // Non-visual components only move; R's size is ignored.
  SetIconPos(Component, TPoint{R.Left, R.Top});
}

void TFormDesigner::SetIconPos(TComponent* Component, TPoint P) {
  Component->SetDesignInfo(MakeDesignInfo(P.X, P.Y));
}

std::array<TRect, 8> TFormDesigner::GrabHandles(const TRect& R) {
  // Each handle is a HandleSize square centred on a corner or edge midpoint of R, in HandleEdges
  // order. Example: for R from (10,10) to (110,60) the centres are the corners and (60,10),
  // (110,35), (60,60), (10,35).
  const int h = HandleSize / 2;
  const int cx = R.Left + R.Width() / 2;
  const int cy = R.Top + R.Height() / 2;
  const TPoint centres[8] = {{R.Left, R.Top},     {cx, R.Top},    {R.Right, R.Top},   {R.Right, cy},
                             {R.Right, R.Bottom}, {cx, R.Bottom}, {R.Left, R.Bottom}, {R.Left, cy}};
  std::array<TRect, 8> out;
  for (int i = 0; i < 8; ++i)
    out[std::size_t(i)] = Bounds(centres[i].X - h, centres[i].Y - h, HandleSize, HandleSize);
  return out;
}

TRect TFormDesigner::VisibleArea(TComponent* Component) const {
  auto* root = dynamic_cast<TControl*>(FRoot.get());
  if (!root) return {};
  TRect area = Bounds(0, 0, root->ClientWidth(), root->ClientHeight());
  auto* control = dynamic_cast<TControl*>(Component);
  if (!control || Component == FRoot.get()) return area;
  // Cuts the root's client area down to each container above the control, in root coordinates; the
  // root itself is not a step.
  for (const TControl* parent = control->Parent(); parent && parent != root;
       parent = parent->Parent()) {
    const TPoint origin = RootPoint(parent, TPoint{0, 0});
    area.Left = std::max(area.Left, origin.X);
    area.Top = std::max(area.Top, origin.Y);
    area.Right = std::min(area.Right, origin.X + parent->ClientWidth());
    area.Bottom = std::min(area.Bottom, origin.Y + parent->ClientHeight());
  }
  // When nothing of the containers shows the result is an empty rectangle.
  if (area.Right <= area.Left || area.Bottom <= area.Top) return {};
  return area;
}

int TFormDesigner::GrabHandleAt(TPoint P) const {
  const std::vector<TComponent*> sel = Selection();
  // Handles exist only for a single selected control other than the root.
  if (sel.size() != 1 || sel.front() == FRoot.get() || !dynamic_cast<TControl*>(sel.front()))
    return -1;
  const TRect area = VisibleArea(sel.front());
  // Points outside what the containers show cannot grab a handle, so a handle clipped away by a
  // container is not caught.
  if (P.X < area.Left || P.X >= area.Right || P.Y < area.Top || P.Y >= area.Bottom) return -1;
  const auto handles = GrabHandles(DesignRect(sel.front()));
  for (int i = 0; i < 8; ++i) {
    const TRect& r = handles[std::size_t(i)];
    if (P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom) return i;
  }
  return -1;
}

std::vector<TComponent*> TFormDesigner::NonVisualComponents() const {
  std::vector<TComponent*> out;
  for (int i = 0; i < FRoot->ComponentCount(); ++i) {
    TComponent* c = FRoot->Components(i);
    // Non-visual means owned by the root, not a control and without a parent; the list keeps
    // component order, which IconPos uses for default slots.
    if (!dynamic_cast<TControl*>(c) && !c->HasParent()) out.push_back(c);
  }
  return out;
}

TComponent* TFormDesigner::ComponentAt(TPoint P) const {
  const std::vector<TComponent*> icons = NonVisualComponents();
  // Icons are searched first and from last to first, so the one drawn last wins over earlier icons
  // and over controls.
  for (auto it = icons.rbegin(); it != icons.rend(); ++it) {
    const TRect r = DesignRect(*it);
    if (P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom) return *it;
  }
  auto* w = dynamic_cast<TWinControl*>(FRoot.get());
  if (!w) return FRoot.get();
  TComponent* found = FRoot.get();
  TPoint local = P;
  for (;;) {
    // Descends container by container, converting the point into each one's client coordinates,
    // until no control is hit or the hit control is not windowed.
    TControl* c = w->ControlAtPos(local, true, true);
    if (!c) break;
    found = c;
    auto* inner = dynamic_cast<TWinControl*>(c);
    if (!inner) break;
    local = inner->ScreenToClient(w->ClientToScreen(local));
    w = inner;
  }
  return found;
}

TWinControl* TFormDesigner::ContainerAt(TPoint P, const std::vector<TControl*>& Skipped) const {
  auto* w = dynamic_cast<TWinControl*>(FRoot.get());
  // Points outside the root's client area have no container.
  if (!w || P.X < 0 || P.Y < 0 || P.X >= w->ClientWidth() || P.Y >= w->ClientHeight())
    return nullptr;
  TPoint local = P;
  for (;;) {
    TControl* hit = nullptr;
    // Children are tried last to first, so the topmost wins; controls in Skipped, the ones being
    // moved, are looked through, so a control is never dropped into itself.
    for (int i = w->ControlCount() - 1; i >= 0 && !hit; --i) {
      TControl* c = w->Controls(i);
      if (std::find(Skipped.begin(), Skipped.end(), c) != Skipped.end()) continue;
      // Invisible controls count when they show at design time.
      const bool shown =
          c->Visible() || (c->IsDesigning() && !c->ControlStyle().Contains(csNoDesignVisible));
      if (shown && local.X >= c->Left() && local.Y >= c->Top() &&
          local.X < c->Left() + c->Width() && local.Y < c->Top() + c->Height())
        hit = c;
    }
    // Only the form's own containers take controls; the design tools on it (rulers, tool
    // buttons) and controls that hold none leave the point to the container below them.
    auto* inner = dynamic_cast<TWinControl*>(hit);
    if (!inner || inner->Owner() != FRoot.get() ||
        !inner->ControlStyle().Contains(csAcceptsControls))
      return w;
    local = inner->ScreenToClient(w->ClientToScreen(local));
    w = inner;
  }
}

void TFormDesigner::KeepInContainer(TControl* Control, bool Sized) const {
  TWinControl* parent = Control->Parent();
  // A container that scrolls shows what lies past its edge; any other hides it.
  if (!parent || dynamic_cast<TScrollingWinControl*>(parent)) return;
  // A move keeps to what shows of the container; a size to its client area (what holds it
  // may have grown to take it, and the form scrolls to show it).
  TRect area = Bounds(0, 0, parent->ClientWidth(), parent->ClientHeight());
  // VisibleArea is in root coordinates and is shifted into the parent's client coordinates; when
  // nothing shows, the parent's whole client area is used.
  if (const TRect visible = Sized ? TRect{} : VisibleArea(Control); !visible.IsEmpty()) {
    const TPoint origin = RootPoint(parent, TPoint{0, 0});
    area = TRect{visible.Left - origin.X, visible.Top - origin.Y, visible.Right - origin.X,
                 visible.Bottom - origin.Y};
  }
  int left = Control->Left(), top = Control->Top();
  int width = Control->Width(), height = Control->Height();
  if (Sized) {
    // A size cuts off what lies outside and never goes below zero. Example: left -10 and width 100
    // in an area from 0 to 80 become left 0 and width 80.
    const int right = std::min(left + width, area.Right);
    const int bottom = std::min(top + height, area.Bottom);
    left = std::max(left, area.Left);
    top = std::max(top, area.Top);
    width = std::max(0, right - left);
    height = std::max(0, bottom - top);
  } else {
    // A move shifts the control back in whole, keeping its size; one larger than the area is
    // pinned to its left or top edge. Example: area 0 to 200, width 50, left 180 gives left 150.
    left = std::clamp(left, area.Left, std::max(area.Left, area.Right - width));
    top = std::clamp(top, area.Top, std::max(area.Top, area.Bottom - height));
  }
  // SetBounds is called only when something changed.
  if (left != Control->Left() || top != Control->Top() || width != Control->Width() ||
      height != Control->Height())
    Control->SetBounds(left, top, width, height);
}

void TFormDesigner::Placed(TControl* Control, TDesignRegistry::TPlacement How) {
  // Packages are told first, so the clamp applies to whatever they did to the control.
  DesignRegistry().ItemPlaced(Control, How);
  KeepInContainer(Control, How == TDesignRegistry::TPlacement::Sized);
}

void TFormDesigner::DropMoved(TPoint P) {
  std::vector<TControl*> moved;
  TRect grabbedStart;
  // Only controls are dropped into containers; non-visual components were already moved by
  // MouseMove and stay there.
  for (const TStartRect& s : FStartRects) {
    auto* control = dynamic_cast<TControl*>(s.Component.Get());
    if (!control) continue;
    moved.push_back(control);
    if (control == FGrabbed.Get()) grabbedStart = s.Rect;
  }
  // Where the mouse held the grabbed control: each other control drops at the same spot of its
  // own (as far as its size allows).
  const TPoint offset{FStart.X - grabbedStart.Left, FStart.Y - grabbedStart.Top};
  for (TControl* control : moved) {
    // A control on another moved control goes with it.
    bool carried = false;
    // A control whose container, or any container above it, is moved too stays on it.
    for (TWinControl* p = control->Parent(); p && !carried; p = p->Parent())
      carried = std::find(moved.begin(), moved.end(), p) != moved.end();
    if (carried) continue;
    // The rectangle MouseMove gave the control is reapplied after the change of parent, so the
    // control stays where it was dropped.
    const TRect r = DesignRect(control);
    const TPoint at = control == FGrabbed.Get()
                          ? P
                          : TPoint{r.Left + std::clamp(offset.X, 0, std::max(0, r.Width() - 1)),
                                   r.Top + std::clamp(offset.Y, 0, std::max(0, r.Height() - 1))};
    // The moved controls are skipped, so none is dropped into itself or into another moved one.
    TWinControl* target = ContainerAt(at, moved);
    // What an ancestor form brought stays where the ancestor put it.
    if (target && target != control->Parent() && !control->ComponentState().Contains(csAncestor)) {
      try {
        control->SetParent(target);
        SetDesignRect(control, r);
      } catch (const EAbort&) {
        // Refused (a label goes only on a band): it stays in its own container.
      }
    }
    // Each control not carried is reported and kept in its container, whether or not its parent
    // changed.
    Placed(control, TDesignRegistry::TPlacement::Moved);
  }
}

TRect TFormDesigner::RubberBand() const {
  // Normalised so it works whichever way the mouse was dragged; outside a band gesture it is
  // empty.
  if (FGesture != TGesture::RubberBand) return {};
  return TRect{std::min(FStart.X, FLast.X), std::min(FStart.Y, FLast.Y),
               std::max(FStart.X, FLast.X), std::max(FStart.Y, FLast.Y)};
}

void TFormDesigner::MouseDown(TComponent* Target, TPoint P, TShiftState Shift) {
  // Each press starts fresh: start point, start rectangles and gesture are reset.
  FStart = FLast = P;
  FStartRects.clear();
  FGesture = TGesture::None;
  if (!Target) Target = FRoot.get();
  // A pending palette class is used up by this click, so the next click selects again.
  if (FInsertClass) {
    const TClass cls = FInsertClass;
    FInsertClass = nullptr;
    TComponent* container = FRoot.get();
    // The container is the clicked control if it accepts controls, else its parent, else the root.
    if (auto* w = dynamic_cast<TWinControl*>(Target);
        w && w->ControlStyle().Contains(csAcceptsControls))
      container = w;
    else if (auto* c = dynamic_cast<TControl*>(Target); c && c->Parent())
      container = c->Parent();
    TPoint local = P;
    if (container != FRoot.get()) {
      // P is in root coordinates; CreateComponent wants the container's client coordinates.
      const TPoint origin = RootPoint(dynamic_cast<TControl*>(container), TPoint{0, 0});
      local = TPoint{P.X - origin.X, P.Y - origin.Y};
    }
    CreateComponent(cls, container, local.X, local.Y, 0, 0);
    return;
  }
  // A grab handle wins over whatever lies under the point; only the selected control's rectangle
  // is kept.
  if (const int handle = GrabHandleAt(P); handle >= 0) {
    FGesture = TGesture::Size;
    FHandle = handle;
    TComponent* c = Selection().front();
    FStartRects.push_back({c, DesignRect(c)});
    return;
  }
  if (Target == FRoot.get()) {
    // A press on the form starts a rubber band; without Shift the form becomes the selection, and
    // MouseUp replaces it with whatever the band touches.
    if (!Shift.Contains(ssShift)) SelectComponent(FRoot.get());
    FGesture = TGesture::RubberBand;
    return;
  }
  if (Shift.Contains(ssShift)) {
    // Shift-click toggles the component and starts no gesture.
    ToggleSelection(Target);
    return;
  }
  // A press on a selected component keeps the whole selection, so all of it moves together.
  if (!IsSelected(Target)) SelectComponent(Target);
  FGesture = TGesture::Move;
  FGrabbed = Target;
  for (TComponent* c : Selection())
    if (c != FRoot.get()) FStartRects.push_back({c, DesignRect(c)});
}

void TFormDesigner::MouseMove(TPoint P) {
  FLast = P;
  const int dx = P.X - FStart.X;
  const int dy = P.Y - FStart.Y;
  switch (FGesture) {
  case TGesture::Move:
    // Positions are the start rectangles plus the total offset rather than the last step, so many
    // small moves add up no error.
    for (const TStartRect& s : FStartRects)
      if (TComponent* c = s.Component.Get())
        SetDesignRect(c,
                      Bounds(s.Rect.Left + dx, s.Rect.Top + dy, s.Rect.Width(), s.Rect.Height()));
    break;
  case TGesture::Size:
    for (const TStartRect& s : FStartRects) {
      TComponent* c = s.Component.Get();
      if (!c) continue;
      TRect r = s.Rect;
      const THandleEdges& e = HandleEdges[std::size_t(FHandle)];
      // HandleEdges picks the edges this handle moves. Example: handle 0 with dx 5 and dy 3 moves
      // the left edge by 5 and the top edge by 3.
      r.Left += e.Left * dx;
      r.Top += e.Top * dy;
      r.Right += e.Right * dx;
      r.Bottom += e.Bottom * dy;
      // Dragging an edge past the opposite one flips the rectangle instead of giving it a negative
      // size.
      if (r.Right < r.Left) std::swap(r.Left, r.Right);
      if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
      SetDesignRect(c, r);
    }
    break;
  case TGesture::RubberBand:
  case TGesture::None:
    break;
  }
  // Repaints during the drag without marking the module modified.
  if (FGesture != TGesture::None && OnChanged) OnChanged();
}

void TFormDesigner::MouseUp(TPoint P) {
  // The last position is applied first.
  MouseMove(P);
  const TGesture gesture = FGesture;
  const TRect band = RubberBand();
  // The gesture is cleared before it is acted on.
  FGesture = TGesture::None;
  switch (gesture) {
  case TGesture::Move:
    // A press and release at the same point is a click: nothing is modified and no container
    // changes.
    if (P.X == FStart.X && P.Y == FStart.Y) break;
    Modified();
    DropMoved(P);
    break;
  case TGesture::Size:
    for (const TStartRect& s : FStartRects)
      if (auto* control = dynamic_cast<TControl*>(s.Component.Get()))
        Placed(control, TDesignRegistry::TPlacement::Sized);
    // Every sized control is kept in its container; the module is modified only if the mouse
    // moved.
    if (P.X != FStart.X || P.Y != FStart.Y) Modified();
    break;
  case TGesture::RubberBand: {
    if (band.IsEmpty()) break;
    std::vector<TComponent*> hit;
    auto touches = [&](const TRect& r) {
      // Strict overlap: a rectangle that only meets the band's edge is not caught.
      return r.Left < band.Right && band.Left < r.Right && r.Top < band.Bottom &&
             band.Top < r.Bottom;
    };
    // Only controls lying directly on the root and owned by it, plus icons, can be caught;
    // controls inside containers cannot.
    if (auto* w = dynamic_cast<TWinControl*>(FRoot.get()))
      for (int i = 0; i < w->ControlCount(); ++i)
        if (w->Controls(i)->Owner() == FRoot.get() && touches(DesignRect(w->Controls(i))))
          hit.push_back(w->Controls(i));
    for (TComponent* c : NonVisualComponents())
      if (touches(DesignRect(c))) hit.push_back(c);
    // A band touching nothing keeps the selection as it was.
    if (hit.empty()) break;
    FSelection.clear();
    for (TComponent* c : hit)
      FSelection.emplace_back(c);
    SelectionChanged();
    break;
  }
  case TGesture::None:
    break;
  }
  // Views update after every release.
  Changed();
}

void TFormDesigner::DblClick(TComponent* Target) {
  FGesture = TGesture::None;
  if (!Target) return;
  std::unique_ptr<TComponentEditor> editor = GetComponentEditor(Target, this);
  // The editor is the one registered for the target's class or the default; Edit runs at once and
  // the editor is freed on return.
  editor->Edit();
}

void TFormDesigner::ContextMenu(TComponent* Target, TPoint P) {
  FGesture = TGesture::None;
  // Without a target the menu is for the form itself.
  if (OnContextMenu) OnContextMenu(Target ? Target : FRoot.get(), P);
}

void TFormDesigner::MoveSelection(int DX, int DY) {
  bool any = false;
  // Keyboard nudges: the root is skipped, icons move as well, and controls are reported as moved
  // and kept in their container.
  for (TComponent* c : Selection()) {
    if (c == FRoot.get()) continue;
    const TRect r = DesignRect(c);
    SetDesignRect(c, Bounds(r.Left + DX, r.Top + DY, r.Width(), r.Height()));
    if (auto* control = dynamic_cast<TControl*>(c))
      Placed(control, TDesignRegistry::TPlacement::Moved);
    any = true;
  }
  // Modified only when something other than the root was selected.
  if (any) Modified();
}

void TFormDesigner::SizeSelection(int DW, int DH) {
  bool any = false;
  for (TComponent* c : Selection()) {
    // Only controls are sized, and the size never goes below zero.
    if (c == FRoot.get() || !dynamic_cast<TControl*>(c)) continue;
    const TRect r = DesignRect(c);
    SetDesignRect(c,
                  Bounds(r.Left, r.Top, std::max(0, r.Width() + DW), std::max(0, r.Height() + DH)));
    Placed(static_cast<TControl*>(c), TDesignRegistry::TPlacement::Sized);
    any = true;
  }
  if (any) Modified();
}

void TFormDesigner::BringSelectionToFront() {
  for (TComponent* c : Selection())
    if (auto* control = dynamic_cast<TControl*>(c); control && c != FRoot.get())
      control->BringToFront();
  // Marks the module modified even when no control was selected.
  Modified();
}

void TFormDesigner::SendSelectionToBack() {
  for (TComponent* c : Selection())
    if (auto* control = dynamic_cast<TControl*>(c); control && c != FRoot.get())
      control->SendToBack();
  Modified();
}

// ---------------------------------------------------------------------------------------------

// Forms are saved as ".form"; files of the earlier ".rfm" name are read alike.
const QString TDesignSession::FormFileFilter = QStringLiteral(
    "Form files (*.form;*.rfm)|*.form;*.rfm|Text files (*.txt)|*.txt|All files (*)|*");
// The suffix given to new form files.
const QString TDesignSession::FormFileExt = QStringLiteral("form");
// Suffixes read as form files, both searched for ancestors.
const QStringList TDesignSession::FormFileSuffixes{QStringLiteral("form"), QStringLiteral("rfm")};

TDesignSession::TDesignSession() = default;

TDesignSession::~TDesignSession() {
  // Forms last opened may refer to earlier ones: close in reverse order.
  while (!FModules.empty())
    FModules.pop_back();
}

TFormDesigner* TDesignSession::FindModule(const QString& Name) const {
  // Compares root names ignoring case; the first match is returned.
  for (const auto& m : FModules)
    if (SameText(m->GetRoot()->Name(), Name)) return m.get();
  return nullptr;
}

TFormDesigner* TDesignSession::DesignerOf(const TComponent* Component) const {
  for (const auto& m : FModules) {
    TComponent* root = m->GetRoot();
    // Walks the owner chain, so the root itself and anything owned through any number of levels
    // belongs to that module.
    for (const TComponent* c = Component; c; c = c->Owner())
      if (c == root) return m.get();
  }
  return nullptr;
}

void TDesignSession::AddAncestorText(const QString& ClassName, const QString& Text) {
  // Texts added here are looked at before open modules and files; the first added for a class name
  // wins.
  FAncestorTexts.emplace_back(ClassName, Text);
}

TFormDesigner* TDesignSession::NewModule(TClass RootClass) {
  TComponentPtr<TComponent> root(MakeRoot(RootClass));
  const QString base = BaseName(RootClass);
  QString name;
  // Example: TForm gives Form1, or Form2 if a session module or a global component already has
  // that name.
  for (int i = 1;; ++i) {
    name = base + QString::number(i);
    if (!FindModule(name) && !FindGlobalComponent(name)) break;
  }
  root->SetName(name);
  if (auto* form = dynamic_cast<TCustomForm*>(root.get())) {
    // A new form starts at 400 x 300 with its name as caption.
    form->SetBounds(0, 0, 400, 300);
    form->SetCaption(name);
  }
  // Registered before the designer takes the root, so other modules can find it.
  RegisterModule(root.get());
  auto designer = std::make_unique<TFormDesigner>(*this);
  designer->SetRoot(root.release(), nullptr);
  // Untouched until an edit or a save, so opening a form of its name replaces it.
  designer->FUntouchedNew = true;
  FModules.push_back(std::move(designer));
  return FModules.back().get();
}

TFormDesigner* TDesignSession::Open(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
  // The whole file is read as UTF-8; a file that cannot be opened throws with its name.
  const QString text = QString::fromUtf8(file.readAll());
  return OpenText(text, FileName);
}

QString TDesignSession::FindAncestorText(TClass Class, const QString& FileName) const {
  // Search order: texts given by AddAncestorText, the current text of an open module of exactly
  // that class, then form files beside FileName.
  for (const auto& [className, text] : FAncestorTexts)
    if (SameText(className, Class->ClassName())) return text;
  for (const auto& m : FModules)
    if (m->GetRoot()->ClassType() == Class) return m->FormText();
  if (FileName.isEmpty()) return {};
  const QFileInfo info(FileName);
  QDir dir = info.absoluteDir();
  // A form file's ancestor may carry either name of form files.
  QStringList patterns{info.suffix().isEmpty() ? QStringLiteral("*")
                                               : QStringLiteral("*.") + info.suffix()};
  // Example: for main.form both *.form and *.rfm are searched, and removeDuplicates drops the
  // repeated pattern; other suffixes search only their own.
  if (FormFileSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
    for (const QString& suffix : FormFileSuffixes)
      patterns << QStringLiteral("*.") + suffix;
  patterns.removeDuplicates();
  const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files, QDir::Name);
  for (const QFileInfo& f : files) {
    // The file itself, files over MaxAncestorFileSize and unreadable files are skipped; files are
    // tried in name order and the first whose header names the class wins.
    if (f.absoluteFilePath() == info.absoluteFilePath() || f.size() > MaxAncestorFileSize) continue;
    QFile file(f.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    const THeader h = ParseHeader(text);
    if (h.Valid && SameText(h.ClassName, Class->ClassName())) return text;
  }
  return {};
}

QStringList TDesignSession::AncestorTexts(TClass Class, const QString& FileName) const {
  QStringList chain;
  TClass cls = Class;
  for (;;) {
    QString text;
    TClass found = nullptr;
    // Searched from the parent of cls upwards, stopping before TComponent; the nearest class with
    // a text is taken.
    for (TClass c = cls->Parent; c && c != TComponent::StaticClass(); c = c->Parent) {
      text = FindAncestorText(c, FileName);
      if (!text.isEmpty()) {
        found = c;
        break;
      }
    }
    if (!found)
      throw Exception(
          QStringLiteral("The ancestor form of %1 was not found").arg(cls->ClassName()));
    // Prepended, so the result runs from the furthest ancestor to the nearest, the order OpenText
    // reads them in. Example: TForm3 inheriting TForm2 inheriting TForm1, with TForm2's text
    // starting "inherited" and TForm1's "object", gives TForm1's text, then TForm2's.
    chain.prepend(text);
    // An "object" header ends the chain; an "inherited" one continues from the class whose text it
    // is.
    if (!ParseHeader(text).Inherited) return chain;
    cls = found;
  }
}

void TDesignSession::SetPictureLimit(std::int64_t Bytes, const QString& Advice) {
  // A limit of zero or less switches the picture bound off in OpenText.
  FPictureLimit = Bytes;
  FPictureAdvice = Advice;
}

TFormDesigner* TDesignSession::OpenText(const QString& Text, const QString& FileName) {
  const THeader h = ParseHeader(Text);
  if (!h.Valid) throw Exception(WithFile(FileName, QStringLiteral("Line 1: object expected")));
  const TClass cls = GetClass(h.ClassName);
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
    throw Exception(WithFile(FileName, QStringLiteral("Class %1 not found").arg(h.ClassName)));
  if (!h.Name.isEmpty()) {
    // A new module nobody has touched gives way to the form of its name being opened.
    if (TFormDesigner* same = FindModule(h.Name); same && same->IsUntouchedNew()) {
      // Listeners are told before the untouched module is closed.
      if (OnModuleClosing) OnModuleClosing(same);
      Close(same);
    }
    // Forms of one name open side by side: a form is loaded alone, and nothing names it from
    // another module. A data module's name is how other modules name its components: it is
    // one module's only.
    const bool shared = cls->InheritsFrom(TDataModule::StaticClass());
    // A clash throws only when the module being opened or the open one of that name is a data
    // module; two forms of one name may be open together.
    for (const auto& m : FModules)
      if (SameText(m->GetRoot()->Name(), h.Name) && (shared || IsSharedModule(m->GetRoot())))
        throw Exception(
            WithFile(FileName, QStringLiteral("A module named %1 is already open").arg(h.Name)));
  }
  // Paths the form names (an SQLite database) are taken from the folder of its file.
  const TFormFileScope reading(FileName);
  // A form from elsewhere may hold pictures that decode to more memory than the process has: the
  // ones past the bound are left out, and the form opens without them.
  std::optional<TPictureBudget> pictures;
  // The budget exists for the whole open, ancestor texts included.
  if (FPictureLimit > 0) pictures.emplace(FPictureLimit);
  try {
    // Ancestor texts are read first in chain order, every component they made is then flagged as
    // ancestor, and the form's own text is read on top.
    const QStringList chain = h.Inherited ? AncestorTexts(cls, FileName) : QStringList();
    TComponentPtr<TComponent> root(MakeRoot(cls));
    for (const QString& ancestorText : chain)
      ReadInto(root.get(), ancestorText);
    // What the ancestor forms introduced is the ancestor's: not deleted, written as inherited.
    for (int i = 0; i < root->ComponentCount(); ++i)
      root->Components(i)->SetAncestor(true);
    ReadInto(root.get(), Text);
    // Told while the form is read, as a data set that cannot open is: before the designer
    // takes the form (and the keyboard's keys for it).
    if (pictures && !pictures->Refused().isEmpty()) {
      const QStringList& refused = pictures->Refused();
      const QString which =
          refused.size() == 1
              ? QStringLiteral("the picture of %1 is").arg(refused.front())
              : QStringLiteral("the pictures of %1 are").arg(refused.join(QStringLiteral(", ")));
      // Reported through the application's handler without stopping the open. Example: a limit of
      // 300000000 bytes shows as 286 MiB.
      Application()->HandleException(Exception(
          WithFile(FileName, QStringLiteral("The pictures of the form would hold more than %1 MiB "
                                            "together: %2 left out; %3")
                                 .arg(FPictureLimit / MiB)
                                 .arg(which, FPictureAdvice))));
    }
    TComponentPtr<TComponent> ancestor;
    if (!chain.isEmpty()) {
      // Made from the class the nearest ancestor text names and read from the whole chain, so the
      // copy holds what the ancestors define.
      const TClass ancestorClass = GetClass(ParseHeader(chain.last()).ClassName);
      if (!ancestorClass)
        throw Exception(
            QStringLiteral("Class %1 not found").arg(ParseHeader(chain.last()).ClassName));
      ancestor.reset(MakeRoot(ancestorClass));
      for (const QString& ancestorText : chain)
        ReadInto(ancestor.get(), ancestorText);
      // The copy only serves comparisons: other forms must not find it as a module.
      UnregisterModule(ancestor.get());
    }
    // Root and ancestor stay in TComponentPtr until SetRoot takes them by release, so a throw
    // before that frees both.
    RegisterModule(root.get());
    auto designer = std::make_unique<TFormDesigner>(*this);
    designer->SetFileName(FileName);
    SetFormFileName(root.get(), FileName);
    designer->SetRoot(root.release(), ancestor.release());
    FModules.push_back(std::move(designer));
    return FModules.back().get();
  } catch (const Exception& e) {
    // Every Exception from reading is rethrown with the file name in front.
    throw Exception(WithFile(FileName, e.Message()));
  }
}

void TDesignSession::Save(TFormDesigner* Designer, const QString& FileName) {
  // An empty FileName saves under the module's own file name; a module with neither throws.
  const QString name = FileName.isEmpty() ? Designer->FileName() : FileName;
  if (name.isEmpty()) throw Exception(QStringLiteral("The module has no file name"));
  const QByteArray bytes = Designer->FormText().toUtf8();
  QSaveFile file(name);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves the old file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw Exception(QStringLiteral("%1: %2").arg(name, file.errorString()));
  // The file name and flags change only after the write succeeded.
  Designer->SetFileName(name);
  Designer->FUntouchedNew = false;
  SetFormFileName(Designer->GetRoot(), name);
  Designer->SetModified(false);
}

bool TDesignSession::CloseQuery(TFormDesigner* Designer) {
  // An unmodified module closes without asking.
  if (!Designer->IsModified()) return true;
  const int answer = FormApplication()->MessageBox(
      QStringLiteral("Save changes to %1?").arg(Designer->DisplayName()), QString(),
      MB_YESNOCANCEL | MB_ICONQUESTION);
  // No closes without saving; Cancel, or any other answer, keeps the module open.
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  QString name = Designer->FileName();
  if (name.isEmpty()) {
    TFileDialogRequest request;
    request.Save = true;
    request.Title = QStringLiteral("Save %1 As").arg(Designer->GetRoot()->Name());
    request.Filter = FormFileFilter;
    request.DefaultExt = FormFileExt;
    // An unsaved module proposes its root name with the form suffix, e.g. "Form1.form"; a
    // cancelled dialog keeps the module open.
    request.FileName = Designer->GetRoot()->Name() + QLatin1Char('.') + FormFileExt;
    request.OverwritePrompt = true;
    if (!UiServices().ExecuteFileDialog(request)) return false;
    name = request.FileName;
  }
  try {
    Save(Designer, name);
  } catch (const Exception& e) {
    // A failed save is shown and keeps the module open.
    UiServices().ShowException(e.Message());
    return false;
  }
  return true;
}

bool TDesignSession::Close(TFormDesigner* Designer) {
  if (!CloseQuery(Designer)) return false;
  const auto it = std::find_if(FModules.begin(), FModules.end(),
                               [&](const auto& m) { return m.get() == Designer; });
  // Erasing frees the designer and its root; a designer not in the session is left alone, and the
  // result is still true.
  if (it != FModules.end()) FModules.erase(it);
  return true;
}

} // namespace platform
