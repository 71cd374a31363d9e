// Menus: TMenuItem trees, the form's main menu (TMainMenu) and context menus (TPopupMenu).
//
// Items form a tree that may change at any time (Add, Insert, Delete, Clear); Qt menus are
// built from it each time one opens, so what shows is always the current tree. A caption's '&'
// marks the accelerator character ("&&" is a plain '&'); a caption of "-" is a separator.
//
// A popup menu opens with Popup(X, Y) (screen pixels): OnPopup fires first, so its handler may
// rebuild the items, then the menu shows. A control given a popup menu with SetPopupMenu opens
// it on a right click when AutoPopup is set. Where no display should be used (tests) a popup
// presenter replaces the Qt menu: it receives the menu after OnPopup and may click an item by
// its caption (ClickMenuItem).
#pragma once

#include "platform/forms/Controls.h"

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;

namespace platform {

// A key with modifiers: the virtual key in the low byte, scShift, scCtrl and scAlt above.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(std::uint16_t Key, TShiftState Shift);
// "Ctrl+S", "Shift+Del", "F5", "Alt+Enter"; empty for 0 or a key without a name.
QString ShortCutToText(TShortCut ShortCut);
// The reverse (case-insensitive); 0 when the text is not a shortcut.
TShortCut TextToShortCut(const QString& Text);
// The caption without its accelerator marks ("&Open" -> "Open", "A && B" -> "A & B").
QString StripHotkey(const QString& Caption);
// The accelerator character of a caption (null when there is none).
QChar GetHotkey(const QString& Caption);

class TMenu;

class TMenuItem : public TComponent {
  RYX_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  bool IsLine() const { return FCaption == QStringLiteral("-"); }
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the radio items of its group among its siblings.
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  std::uint8_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(std::uint8_t Value) { FGroupIndex = Value; }
  // The item toggles its check mark when clicked.
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  QString Hint() const { return FHint; }
  void SetHint(const QString& Value) { FHint = Value; }

  // Sub-items. An item without owner belongs to its parent item, which frees it; items with an
  // owner (a form) are freed by that owner and only leave the tree.
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  // Raises EMenuError "Menu inserted twice" when Item already has a parent.
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes the item out of the tree without freeing it.
  void Delete(int Index);
  void Remove(TMenuItem* Item);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  // The sub-item whose caption without accelerator marks equals Caption (case-insensitive).
  TMenuItem* Find(const QString& Caption) const;
  // The menu this item belongs to (null for a free-standing item).
  TMenu* GetParentMenu() const;

  // Fires OnClick (after toggling an AutoCheck item); a disabled item does nothing.
  virtual void Click();

  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

  static void Publish(TPublisher<TMenuItem>& P);

private:
  friend class TMenu;

  QString FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FRadioItem = false;
  bool FAutoCheck = false;
  std::uint8_t FGroupIndex = 0;
  TShortCut FShortCut = 0;
  QString FHint;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr; // set on the root item of a menu
};

RYX_DECLARE_EXCEPTION(EMenuError, Exception)

class TMenu : public TComponent {
  RYX_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  // The root item (owned by the menu); the menu's entries are its sub-items.
  TMenuItem* Items() const { return FItems.get(); }
  // The item whose shortcut is ShortCut (visible and enabled), or null.
  TMenuItem* FindItem(TShortCut ShortCut) const;
  // Clicks the visible, enabled item of the given shortcut; true when there was one.
  bool IsShortCut(TShortCut ShortCut);

  // Fills Menu with Item's visible sub-items (QActions that click them, sub-menus filled when
  // they open).
  static void BuildQMenu(TMenuItem* Item, QMenu* Menu);

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

private:
  TComponentPtr<TMenuItem> FItems;
};

// The menu bar of a form. Given the form as its owner (or attached with SetForm), it shows as
// a menu bar across the top of the form's client area; its entries' menus are built when they
// open.
class TMainMenu : public TMenu {
  RYX_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;

  TWinControl* Form() const { return FForm.Get(); }
  void SetForm(TWinControl* Form);
  // Rebuilds the bar after the top-level entries changed.
  void UpdateItems();

  static void Publish(TPublisher<TMainMenu>& P);

private:
  friend class TMenuBarControl;
  TComponentRef<TWinControl> FForm;
  TComponentRef<TWinControl> FBar;
};

RYX_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

class TPopupMenu : public TMenu {
  RYX_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* AOwner);

  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  // The control whose right click opened the menu (null for Popup called in code).
  TComponent* PopupComponent() const { return FPopupComponent.Get(); }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  // Fires OnPopup, then shows the menu at (X, Y) in screen pixels and returns when it closes
  // (an item chosen has been clicked by then).
  virtual void Popup(int X, int Y);

  TNotifyEvent OnPopup;

  static void Publish(TPublisher<TPopupMenu>& P);

private:
  bool FAutoPopup = true;
  TPopupAlignment FAlignment = paLeft;
  TComponentRef<TComponent> FPopupComponent;
};

// Shows a popup menu instead of Qt (tests): Menu after its OnPopup, and the screen position.
using TPopupPresenter = std::function<void(TPopupMenu& Menu, TPoint Pos)>;
// Installs Presenter (empty: back to Qt menus) and answers the previous one.
TPopupPresenter SetPopupPresenter(TPopupPresenter Presenter);

// Clicks the item reached by Path, captions without accelerator marks separated by '|'
// ("File|Save as..."). Raises EMenuError "Menu item not found: <path>" when there is none and
// "Menu item disabled: <path>" when it or a parent is disabled or hidden.
void ClickMenuItem(TMenu& Menu, const QString& Path);

// The popup menu a control opens on a right click (a control without one uses its parent's).
// The association ends when either is freed.
void SetPopupMenu(TControl* Control, TPopupMenu* Menu);
TPopupMenu* GetPopupMenu(const TControl* Control);
// What a right click at P (Control's client coordinates) does: finds the popup menu of the
// control or its nearest parent, and when it has AutoPopup sets its PopupComponent and pops it
// up at the click's screen position. True when a menu was shown.
bool DoContextPopup(TControl* Control, TPoint P);

} // namespace platform
