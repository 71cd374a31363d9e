// Menus, shortcuts and the popup-menu association of controls.
#include "platform/forms/Menus.h"

#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/StdPublish.h"
#include "platform/rtl/Application.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <algorithm>

namespace platform {

namespace {

struct TKeyName {
  std::uint16_t Key;
  const char* Name;
};

// Names of the keys that are not letters or digits, as shortcut texts spell them.
constexpr TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},   {VK_F1, "F1"},
    {VK_F2, "F2"},       {VK_F3, "F3"},      {VK_F4, "F4"},        {VK_F5, "F5"},
    {VK_F6, "F6"},       {VK_F7, "F7"},      {VK_F8, "F8"},        {VK_F9, "F9"},
    {VK_F10, "F10"},     {VK_F11, "F11"},    {VK_F12, "F12"},
};

struct TModifierName {
  TShortCut Flag;
  const char* Name;
};

// This order fixes the order of the prefixes in ShortCutToText, so scCtrl | scShift | 'S' is
// written "Shift+Ctrl+S". TextToShortCut accepts the prefixes in any order.
constexpr TModifierName ModifierNames[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

// Height of the main menu's bar (px).
constexpr int MenuBarHeight = 22;

// Letters and digits name themselves: a key code in 'A'..'Z' or '0'..'9' becomes that character.
// Any other key is looked up in KeyNames, and a key found in neither gives an empty string, which
// callers treat as "no name".
QString KeyName(std::uint16_t Key) {
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return QString(QChar(Key));
  for (const TKeyName& k : KeyNames)
    if (k.Key == Key) return QLatin1String(k.Name);
  return {};
}

// A function-local static, so it exists before any caller needs it. It stays empty until
// SetPopupPresenter installs a presenter, and Popup tests it as a bool.
TPopupPresenter& Presenter() {
  static TPopupPresenter presenter;
  return presenter;
}

// Clicks that come from Qt signals go through GuardedEntry instead of calling Click directly.
void GuardedClick(TMenuItem* Item) {
  GuardedEntry([Item] { Item->Click(); });
}

} // namespace

// Only the low byte of Key is kept, and each Shift, Ctrl or Alt adds its flag; other TShiftState
// members are ignored. For example, Key 'S' (0x53) with ssCtrl gives 0x4053.
TShortCut ShortCut(std::uint16_t Key, TShiftState Shift) {
  TShortCut result = Key & 0xFF;
  if (Shift.Contains(ssShift)) result |= scShift;
  if (Shift.Contains(ssCtrl)) result |= scCtrl;
  if (Shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

// For example, 0x4053 gives the key name "S" and the prefix "Ctrl+", so "Ctrl+S". A zero key byte,
// or a key with no name, gives an empty string even when modifier bits are set.
QString ShortCutToText(TShortCut ShortCut) {
  const QString name = KeyName(ShortCut & 0xFF);
  if (name.isEmpty()) return {};
  QString text;
  for (const TModifierName& m : ModifierNames)
    if (ShortCut & m.Flag) text += QLatin1String(m.Name);
  return text + name;
}

TShortCut TextToShortCut(const QString& Text) {
  QString rest = Text.trimmed();
  TShortCut modifiers = 0;
  // Passes repeat until one strips nothing, so prefixes may come in any order. The size test
  // leaves a bare "Ctrl+" unstripped. For example, "ctrl+shift+del": the first pass strips
  // "ctrl+", the second strips "shift+", the third finds nothing, which leaves "del".
  for (bool found = true; found;) {
    found = false;
    for (const TModifierName& m : ModifierNames) {
      const QLatin1String name(m.Name);
      if (rest.startsWith(name, Qt::CaseInsensitive) && rest.size() > name.size()) {
        modifiers |= m.Flag;
        rest = rest.mid(name.size());
        found = true;
      }
    }
  }
  // Every byte-sized key is tried against the remainder, case-insensitively, and the first whose
  // name matches is returned. A remainder that names no key (such as "Ctrl+" alone) ends at 0,
  // dropping any modifiers already found.
  for (std::uint16_t key = 1; key < 0x100; ++key) {
    const QString name = KeyName(key);
    if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0)
      return static_cast<TShortCut>(modifiers | key);
  }
  return 0;
}

// A single '&' is dropped and "&&" yields one '&'; a trailing lone '&' is dropped too. For
// example, "Save &As && Close" becomes "Save As & Close".
QString StripHotkey(const QString& Caption) {
  QString text;
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == QLatin1Char('&')) {
      if (i + 1 < Caption.size() && Caption[i + 1] == QLatin1Char('&')) {
        text += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    text += Caption[i];
  }
  return text;
}

// Pairs of "&&" are skipped. The first lone '&' that has a character after it decides, and that
// character is upper-cased: "A && &b" gives 'B'. A trailing '&' gives a null QChar.
QChar GetHotkey(const QString& Caption) {
  for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != QLatin1Char('&')) continue;
    if (Caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return Caption[i + 1].toUpper();
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent*) {}

// The item unlinks itself from its parent first, so the parent's list never keeps a pointer to a
// destroyed item.
TMenuItem::~TMenuItem() {
  if (FParent) {
    auto& siblings = FParent->FItems;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    FParent = nullptr;
  }
  // Sub-items without owner belong to this item; owned ones are left to their owner.
  const std::vector<TMenuItem*> items = std::move(FItems);
  FItems.clear();
  for (TMenuItem* item : items) {
    item->FParent = nullptr;
    if (!item->Owner()) TComponentDeleter{}(item);
  }
}

void TMenuItem::SetCaption(const QString& Value) {
  FCaption = Value;
}

// Sibling flags are written directly rather than through SetChecked, so nothing recurses. For
// example, checking the second of three radio items in group 1 clears the other two, while radio
// items of group 2 and non-radio items keep their state. Unchecking, a non-radio item or a
// parentless item changes only this item.
void TMenuItem::SetChecked(bool Value) {
  FChecked = Value;
  if (!Value || !FRadioItem || !FParent) return;
  for (TMenuItem* sibling : FParent->FItems)
    if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
      sibling->FChecked = false;
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError(QStringLiteral("Menu index out of range"));
  return FItems[static_cast<std::size_t>(Index)];
}

int TMenuItem::MenuIndex() const {
  return FParent ? FParent->IndexOf(this) : -1;
}

void TMenuItem::Add(TMenuItem* Item) {
  Insert(Count(), Item);
}

// Index may equal Count, which appends; Add relies on this. A null item, or one that already has a
// parent, is rejected before anything changes.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) throw EMenuError(QStringLiteral("Cannot insert a nil menu item"));
  if (Item->FParent) throw EMenuError(QStringLiteral("Menu inserted twice"));
  if (Index < 0 || Index > Count()) throw EMenuError(QStringLiteral("Menu index out of range"));
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

// Items(Index) does the range check, so a bad index throws before the vector is touched. The
// caller keeps the detached item.
void TMenuItem::Delete(int Index) {
  TMenuItem* item = Items(Index);
  FItems.erase(FItems.begin() + Index);
  item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) throw EMenuError(QStringLiteral("Sub-menu is not in menu"));
  Delete(index);
}

// Unlike the destructor, Clear frees every sub-item, owned or not. Each one is popped and its
// FParent cleared before Free, so its destructor does not search this list.
void TMenuItem::Clear() {
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    item->FParent = nullptr;
    item->Free();
  }
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Both captions are stripped of accelerator marks before a case-insensitive comparison. Only
// direct sub-items are searched, and the first match in order wins.
TMenuItem* TMenuItem::Find(const QString& Caption) const {
  const QString wanted = StripHotkey(Caption);
  for (TMenuItem* item : FItems)
    if (StripHotkey(item->FCaption).compare(wanted, Qt::CaseInsensitive) == 0) return item;
  return nullptr;
}

// Only a menu's root item has FMenu set, so an item in a detached subtree answers null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent)
    item = item->FParent;
  return item->FMenu;
}

// A disabled item neither toggles nor fires OnClick. The toggle goes through SetChecked, so radio
// siblings are already unchecked when OnClick runs.
void TMenuItem::Click() {
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(!FChecked);
  OnClick(this);
}

// A top-level entry's parent is the menu's root item, so the menu itself is reported for it.
// Deeper items report their parent item.
TComponent* TMenuItem::GetParentComponent() const {
  if (!FParent) return nullptr;
  if (FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// The item leaves its current parent first, because Insert rejects an item that already has one. A
// TMenu receives it under its root item; any other value leaves it detached.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(Value))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(Value))
    item->Add(this);
}

// Only direct sub-items whose owner is Root are passed to Proc.
void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (TMenuItem* item : FItems)
    if (item->Owner() == Root) Proc(item);
}

void TMenuItem::Publish(TPublisher<TMenuItem>& P) {
  P.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
  P.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  P.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  P.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  P.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  P.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  P.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  P.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  P.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  P.Event("OnClick", &TMenuItem::OnClick);
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent*) : FItems(TComponent::Create<TMenuItem>(nullptr)) {
  // This back-pointer on the root item is what GetParentMenu and GetParentComponent reach from any
  // item of the tree.
  FItems->FMenu = this;
}

TMenu::~TMenu() = default;

// The search is depth-first in item order, and the first match wins. A hidden or disabled item is
// skipped together with its whole subtree. A zero ShortCut matches nothing, so items without a
// shortcut are never found.
TMenuItem* TMenu::FindItem(TShortCut ShortCut) const {
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* item) -> TMenuItem* {
    for (TMenuItem* child : item->FItems) {
      if (!child->Visible() || !child->Enabled()) continue;
      if (child->ShortCut() == ShortCut && ShortCut != 0) return child;
      if (TMenuItem* found = find(child)) return found;
    }
    return nullptr;
  };
  return find(FItems.get());
}

bool TMenu::IsShortCut(TShortCut ShortCut) {
  TMenuItem* item = FindItem(ShortCut);
  if (!item) return false;
  item->Click();
  return true;
}

// Clearing first lets the aboutToShow handler call this again on the same QMenu without
// duplicating entries. Sub-menus are filled only when they open, so they show the tree as it is at
// that moment.
void TMenu::BuildQMenu(TMenuItem* Item, QMenu* Menu) {
  Menu->clear();
  for (int i = 0; i < Item->Count(); ++i) {
    TMenuItem* child = Item->Items(i);
    if (!child->Visible()) continue;
    if (child->IsLine()) {
      Menu->addSeparator();
      continue;
    }
    // The lambdas capture this ref rather than the raw pointer and check ref.Get() before use.
    TComponentRef<TMenuItem> ref(child);
    if (child->Count() > 0) {
      QMenu* sub = Menu->addMenu(child->Caption());
      sub->setEnabled(child->Enabled());
      QObject::connect(sub, &QMenu::aboutToShow, sub, [ref, sub] {
        GuardedEntry([&] {
          if (TMenuItem* item = ref.Get()) BuildQMenu(item, sub);
        });
      });
      continue;
    }
    QString text = child->Caption();
    const QString shortcut = ShortCutToText(child->ShortCut());
    if (!shortcut.isEmpty()) text += QLatin1Char('\t') + shortcut;
    QAction* action = Menu->addAction(text);
    action->setEnabled(child->Enabled());
    // An item gets a check box only if it is checked, a radio item or AutoCheck. The QAction's own
    // checked state is never read back; Click toggles FChecked.
    action->setCheckable(child->Checked() || child->RadioItem() || child->AutoCheck());
    action->setChecked(child->Checked());
    QObject::connect(action, &QAction::triggered, action, [ref] {
      if (TMenuItem* item = ref.Get()) GuardedClick(item);
    });
  }
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  FItems->GetChildren(Proc, Root);
}

// ---------------------------------------------------------------------------------------------
// TMainMenu and its bar

// The bar of a main menu: an ownerless control aligned to the top of the form (so the form's
// other aligned controls keep clear of it) showing a QMenuBar.
class TMenuBarControl : public TWinControl {
  RYX_CLASS(TMenuBarControl, TWinControl)
public:
  // Only this constructor ties the bar to a menu.
  TMenuBarControl(TComponent* AOwner, TMainMenu* Menu) : TWinControl(AOwner), FMenu(Menu) {
    SetColor(clMenuBar);
  }
  // Without a menu, Rebuild leaves the bar empty and painting draws only the background.
  explicit TMenuBarControl(TComponent* AOwner) : TWinControl(AOwner) {}

  // This does nothing until the QMenuBar exists; WidgetCreated calls it once it does. Hidden
  // entries and separators are skipped. Entries with sub-items become menus filled when they open;
  // the rest become actions on the bar, without shortcut text or check state.
  void Rebuild() {
    if (!HandleAllocated()) return;
    auto* bar = static_cast<QMenuBar*>(Handle());
    bar->clear();
    TMainMenu* menu = FMenu.Get();
    if (!menu) return;
    TMenuItem* root = menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
      TMenuItem* item = root->Items(i);
      if (!item->Visible() || item->IsLine()) continue;
      TComponentRef<TMenuItem> ref(item);
      if (item->Count() > 0) {
        QMenu* sub = bar->addMenu(item->Caption());
        sub->setEnabled(item->Enabled());
        QObject::connect(sub, &QMenu::aboutToShow, sub, [ref, sub] {
          GuardedEntry([&] {
            if (TMenuItem* it = ref.Get()) TMenu::BuildQMenu(it, sub);
          });
        });
      } else {
        QAction* action = bar->addAction(item->Caption());
        action->setEnabled(item->Enabled());
        QObject::connect(action, &QAction::triggered, action, [ref] {
          if (TMenuItem* it = ref.Get()) GuardedClick(it);
        });
      }
    }
  }

protected:
  QWidget* CreateWidget(QWidget* ParentWidget) override {
    auto* bar = new QMenuBar(ParentWidget);
    // This keeps the bar inside the form's widget instead of moving it to a platform-wide menu
    // bar.
    bar->setNativeMenuBar(false);
    return bar;
  }
  void WidgetCreated() override { Rebuild(); }
  // Captions are drawn without accelerator marks, starting 6 px from the left with a 12 px gap
  // between them. For example, captions 30 and 40 px wide occupy x 6..36 and 48..88.
  void PaintWindow(TDeviceContext& Dc) override {
    TCanvas canvas(&Dc);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    canvas.SetFont(Font());
    canvas.Brush()->SetStyle(bsClear);
    int x = 6;
    if (TMainMenu* menu = FMenu.Get()) {
      for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        if (!item->Visible()) continue;
        const QString text = StripHotkey(item->Caption());
        TRect r = Rect(x, 0, x + canvas.TextWidth(text), ClientHeight());
        canvas.TextRect(r, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix});
        x = r.Right + 12;
      }
    }
    canvas.SetHandle(nullptr);
  }

private:
  TComponentRef<TMainMenu> FMenu;
};

// A form that owns the menu gets its bar at once, except while it is being designed.
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {
  if (auto* form = dynamic_cast<TCustomForm*>(AOwner); form && !form->IsDesigning()) SetForm(form);
}

TMainMenu::~TMainMenu() {
  if (TWinControl* bar = FBar.Get()) bar->Free();
}

// Any previous bar is freed first, so a menu has at most one bar. The bar takes the form's client
// width and is MenuBarHeight tall; alTop then lays the form's other aligned controls out below it.
void TMainMenu::SetForm(TWinControl* Form) {
  if (TWinControl* bar = FBar.Get()) bar->Free();
  FBar = nullptr;
  FForm = Form;
  if (!Form) return;
  auto* bar = TComponent::Create<TMenuBarControl>(nullptr, this);
  bar->SetBounds(0, -MenuBarHeight, Form->ClientWidth(), MenuBarHeight);
  bar->SetAlign(alTop);
  bar->SetParent(Form);
  FBar = bar;
}

void TMainMenu::UpdateItems() {
  // FBar is typed as TWinControl, so the cast recovers the bar; when there is no bar, nothing
  // happens.
  if (auto* bar = dynamic_cast<TMenuBarControl*>(FBar.Get())) {
    bar->Rebuild();
    bar->Invalidate();
  }
}

void TMainMenu::Publish(TPublisher<TMainMenu>&) {}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

// OnPopup runs before anything is built, so its handler can change the items. An installed
// presenter takes over completely and no QMenu appears. Otherwise the QMenu lives on the stack and
// exec returns when it closes.
void TPopupMenu::Popup(int X, int Y) {
  OnPopup(this);
  if (Presenter()) {
    Presenter()(*this, TPoint{X, Y});
    return;
  }
  EnsureWidgetApplication();
  QMenu menu;
  BuildQMenu(Items(), &menu);
  int x = X;
  // The alignment shifts only x, using the menu's preferred width. For example, with a width of
  // 120 at X = 500, paRight opens at 380 and paCenter at 440.
  if (FAlignment != paLeft) {
    const int width = menu.sizeHint().width();
    x -= FAlignment == paRight ? width : width / 2;
  }
  menu.exec(QPoint(x, Y));
}

void TPopupMenu::Publish(TPublisher<TPopupMenu>& P) {
  P.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  P.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  P.Event("OnPopup", &TPopupMenu::OnPopup);
}

// This returns the previous presenter. Passing an empty function makes Popup's bool test fail,
// which brings back the Qt menus.
TPopupPresenter SetPopupPresenter(TPopupPresenter Presenter) {
  return std::exchange(platform::Presenter(), std::move(Presenter));
}

void ClickMenuItem(TMenu& Menu, const QString& Path) {
  TMenuItem* item = Menu.Items();
  bool usable = true;
  // Each segment is looked up among the previous item's sub-items, and an unknown segment throws
  // at once. Visibility and enablement accumulate over every level, so "File|Save" with File
  // disabled raises "Menu item disabled".
  for (const QString& caption : Path.split(QLatin1Char('|'))) {
    item = item->Find(caption);
    if (!item) throw EMenuError(QStringLiteral("Menu item not found: %1").arg(Path));
    usable = usable && item->Visible() && item->Enabled();
  }
  if (!usable) throw EMenuError(QStringLiteral("Menu item disabled: %1").arg(Path));
  item->Click();
}

// ---------------------------------------------------------------------------------------------
// Popup menus of controls

namespace {

// The refs let a freed control or menu read as null, which PruneLinks and GetPopupMenu rely on.
struct TPopupLink {
  TComponentRef<TControl> Control;
  TComponentRef<TPopupMenu> Menu;
};

std::vector<TPopupLink>& PopupLinks() {
  static std::vector<TPopupLink> links;
  return links;
}

// Links whose control or menu no longer resolves are dropped. This runs on each SetPopupMenu call.
void PruneLinks() {
  auto& links = PopupLinks();
  links.erase(std::remove_if(links.begin(), links.end(),
                             [](const TPopupLink& l) { return !l.Control.Get() || !l.Menu.Get(); }),
              links.end());
}

// Watches right-button releases on the controls' widgets and opens their popup menus.
class TContextMenuFilter : public QObject {
protected:
  // The filter always returns false, so the release still reaches its normal handling. Subtracting
  // the border inset turns widget coordinates into client coordinates: on a bsSingle list box
  // (inset 2), a release at (10, 10) becomes (8, 8). A child control hit there gets the point
  // relative to its own Left and Top.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() != Qt::RightButton) return false;
    auto* widget = dynamic_cast<TControlWidget*>(Watched);
    if (!widget || !widget->Control()) return false;
    TWinControl* control = widget->Control();
    const int inset = control->BorderInset();
    const TPoint p{int(mouse->position().x()) - inset, int(mouse->position().y()) - inset};
    GuardedEntry([&] {
      TControl* target = control->ControlAtPos(p, false);
      if (target)
        DoContextPopup(target, TPoint{p.X - target->Left(), p.Y - target->Top()});
      else
        DoContextPopup(control, p);
    });
    return false;
  }
};

void InstallContextMenuFilter() {
  static TContextMenuFilter* filter = nullptr;
  // The filter is installed once, and only under a QApplication. While none exists, the static
  // stays null, so a later SetPopupMenu call tries again. Parenting the filter to the application
  // ties its lifetime to it.
  if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  filter = new TContextMenuFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

// Any earlier link of this control is replaced; a null Menu only removes the link.
void SetPopupMenu(TControl* Control, TPopupMenu* Menu) {
  if (!Control) throw EInvalidOperation(QStringLiteral("Cannot give a nil control a popup menu"));
  PruneLinks();
  auto& links = PopupLinks();
  links.erase(std::remove_if(links.begin(), links.end(),
                             [Control](const TPopupLink& l) { return l.Control.Get() == Control; }),
              links.end());
  if (Menu) links.push_back({Control, Menu});
  InstallContextMenuFilter();
}

// Only the control's own link is checked here; DoContextPopup is what walks up the parents.
TPopupMenu* GetPopupMenu(const TControl* Control) {
  for (const TPopupLink& l : PopupLinks())
    if (l.Control.Get() == Control && l.Menu.Get()) return l.Menu.Get();
  return nullptr;
}

// The nearest control up the parent chain that has a menu decides. If that menu lacks AutoPopup,
// the search stops without trying further parents. PopupComponent becomes the control that owns
// the link, while P is still converted to screen coordinates through the original Control.
bool DoContextPopup(TControl* Control, TPoint P) {
  for (TControl* c = Control; c; c = c->Parent()) {
    TPopupMenu* menu = GetPopupMenu(c);
    if (!menu) continue;
    if (!menu->AutoPopup()) return false;
    menu->SetPopupComponent(c);
    const TPoint screen = Control->ClientToScreen(P);
    menu->Popup(screen.X, screen.Y);
    return true;
  }
  return false;
}

namespace {

// Form files name these classes.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses(
         {TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()}),
     true);

} // namespace

} // namespace platform
