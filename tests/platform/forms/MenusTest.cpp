// Menus: shortcuts, hotkeys, the item tree, radio and auto-check items, popup menus rebuilt in
// OnPopup and opened by a right click, and the main menu's bar.
#include "platform/forms/Menus.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace platform;

namespace {

// One row of the round-trip table: a virtual key, its modifier set, and the exact text that
// ShortCutToText must produce and TextToShortCut must read back.
struct TShortCutCase {
  std::uint16_t Key;
  TShiftState Shift;
  const char* Text;
};

TEST(ShortCutTest, ShortCutsAndTheirTextsGoBothWays) {
  const TShortCutCase cases[] = {
      {'S', {ssCtrl}, "Ctrl+S"},
      {VK_DELETE, {ssShift}, "Shift+Del"},
      {VK_F5, {}, "F5"},
      {VK_RETURN, {ssShift, ssCtrl, ssAlt}, "Shift+Ctrl+Alt+Enter"},
      {VK_PRIOR, {ssAlt}, "Alt+PgUp"},
      {'7', {ssCtrl}, "Ctrl+7"},
  };
  // Each row is checked both ways, so the modifier order in the text is fixed: the Enter row shows
  // Shift, then Ctrl, then Alt.
  for (const TShortCutCase& c : cases) {
    const TShortCut sc = ShortCut(c.Key, c.Shift);
    EXPECT_EQ(ShortCutToText(sc), QString::fromLatin1(c.Text));
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.Text)), sc) << c.Text;
  }
  // Parsing ignores the case of both modifier and key names.
  EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+s")), ShortCut('S', {ssCtrl}));
  // A modifier with no key, and an unknown modifier name, both give shortcut 0 instead of an
  // exception.
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+")), 0);
  EXPECT_EQ(TextToShortCut(QStringLiteral("Hyper+S")), 0);
  // Shortcut 0 means none and formats as an empty string.
  EXPECT_EQ(ShortCutToText(0), QString());
}

TEST(ShortCutTest, HotkeysAreMarkedWithAnAmpersand) {
  // Caption as written, the caption with its markers removed, and the hotkey expected from it,
  // where 0 means no hotkey.
  const struct {
    const char* Caption;
    const char* Stripped;
    char Hotkey;
  } cases[] = {
      {"&Open", "Open", 'O'}, {"Save &as...", "Save as...", 'A'},
      {"A && B", "A & B", 0}, {"Plain", "Plain", 0},
      {"&& &x", "& x", 'X'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripHotkey(QString::fromLatin1(c.Caption)), QString::fromLatin1(c.Stripped));
    // The hotkey comes back upper case ('a' in "Save &as..." gives 'A'), and a doubled "&&" is a
    // literal ampersand and is skipped, so in "&& &x" the single ampersand before 'x' marks the
    // hotkey.
    EXPECT_EQ(GetHotkey(QString::fromLatin1(c.Caption)), c.Hotkey ? QChar(c.Hotkey) : QChar());
  }
}

// Creates an item owned by Owner; when Log is given, each click appends the caption as written,
// ampersands included, so Log must outlive every click of the item.
TMenuItem* NewItem(TComponent* Owner, const QString& Caption, std::vector<QString>* Log = nullptr) {
  auto* item = TComponent::Create<TMenuItem>(Owner);
  item->SetCaption(Caption);
  if (Log) item->OnClick = [Log, Caption](TObject*) { Log->push_back(Caption); };
  return item;
}

TEST(MenuItemTest, TheTreeChangesAtRunTime) {
  TComponentPtr<TPopupMenu> menu(TComponent::Create<TPopupMenu>(nullptr));
  TMenuItem* root = menu->Items();
  root->Add(NewItem(nullptr, QStringLiteral("&One")));
  root->Add(NewItem(nullptr, QStringLiteral("Three")));
  // Inserting at 1 puts "T&wo" between the other two, giving One, Two, Three.
  root->Insert(1, NewItem(nullptr, QStringLiteral("T&wo")));
  ASSERT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Items(1)->Caption(), QStringLiteral("T&wo"));
  // Find matches "two" against "T&wo", so lookup ignores the hotkey marker and letter case.
  EXPECT_EQ(root->Find(QStringLiteral("two")), root->Items(1));
  EXPECT_EQ(root->Items(2)->MenuIndex(), 2);
  // GetParentMenu climbs from an item to the TPopupMenu whose root holds it.
  EXPECT_EQ(root->Items(0)->GetParentMenu(), menu.get());

  TMenuItem* taken = root->Items(0);
  // Delete only unlinks the item: it stays alive with no parent and is reused below.
  root->Delete(0);
  EXPECT_EQ(root->Count(), 2);
  EXPECT_EQ(taken->Parent(), nullptr);
  // Items(0) is now "T&wo", so the taken item becomes its sub-item.
  root->Items(0)->Add(taken); // a sub-menu now
  try {
    // An item already in a tree cannot be added again, even under another parent.
    root->Add(taken);
    ADD_FAILURE() << "no error";
  } catch (const EMenuError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Menu inserted twice"));
  }
  // An index past Count (2 here) throws rather than returning null.
  EXPECT_THROW(root->Items(5), EMenuError);
  try {
    root->Insert(0, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EMenuError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot insert a nil menu item"));
  }
  root->Clear(); // frees the items and their sub-items
  EXPECT_EQ(root->Count(), 0);
}

TEST(MenuItemTest, ItemsOwnedByAFormLeaveTheTreeWhenFreed) {
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  auto* menu = TComponent::Create<TPopupMenu>(form.get());
  TMenuItem* owned = NewItem(form.get(), QStringLiteral("Owned"));
  menu->Items()->Add(owned);
  // Freeing an item owned by the form also removes it from its menu, so the tree keeps no pointer
  // to a freed item.
  owned->Free();
  EXPECT_EQ(menu->Items()->Count(), 0);
  // Freeing the menu leaves an owned sub-item to the form.
  TMenuItem* kept = NewItem(form.get(), QStringLiteral("Kept"));
  menu->Items()->Add(kept);
  // The menu is freed while "Kept" is in its tree; the form owns "Kept", so the item survives and
  // is only detached.
  menu->Free();
  EXPECT_EQ(kept->Parent(), nullptr);
  // An empty name finds no component, even though the form owns unnamed ones such as "Kept".
  EXPECT_EQ(form->FindComponent(QString()), nullptr);
}

TEST(MenuItemTest, RadioAutoCheckAndDisabledItems) {
  TComponentPtr<TPopupMenu> menu(TComponent::Create<TPopupMenu>(nullptr));
  std::vector<QString> log;
  TMenuItem* root = menu->Items();
  // Three radio items: "Small" and "Large" share group 1, while "Other" (first letter 'O') is
  // alone in group 2.
  for (const char* caption : {"Small", "Large", "Other"}) {
    TMenuItem* item = NewItem(nullptr, QString::fromLatin1(caption), &log);
    item->SetRadioItem(true);
    item->SetGroupIndex(caption[0] == 'O' ? 2 : 1);
    root->Add(item);
  }
  root->Items(0)->SetChecked(true);
  root->Items(2)->SetChecked(true);
  // Checking "Large" unchecks "Small" in the same group, but leaves "Other" in group 2 checked.
  root->Items(1)->SetChecked(true);
  EXPECT_FALSE(root->Items(0)->Checked());
  EXPECT_TRUE(root->Items(1)->Checked());
  EXPECT_TRUE(root->Items(2)->Checked()) << "another group";

  TMenuItem* toggle = NewItem(nullptr, QStringLiteral("Toolbar"), &log);
  toggle->SetAutoCheck(true);
  root->Add(toggle);
  // With AutoCheck set, a click flips Checked and then runs OnClick, which logs the caption.
  toggle->Click();
  EXPECT_TRUE(toggle->Checked());
  toggle->SetEnabled(false);
  // A disabled item ignores Click entirely: Checked does not flip and nothing is logged, so the
  // log holds one entry.
  toggle->Click();
  EXPECT_TRUE(toggle->Checked());
  EXPECT_EQ(log, std::vector<QString>{"Toolbar"});

  toggle->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+T")));
  // IsShortCut skips disabled items.
  EXPECT_FALSE(menu->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+T")))) << "disabled";
  toggle->SetEnabled(true);
  // Once enabled, IsShortCut also clicks the matching item, so the auto-check item flips back to
  // unchecked.
  EXPECT_TRUE(menu->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+T"))));
  EXPECT_FALSE(toggle->Checked());

  try {
    ClickMenuItem(*menu, QStringLiteral("Nothing"));
    ADD_FAILURE();
  } catch (const EMenuError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Menu item not found: Nothing"));
  }
  // A hidden item is refused by ClickMenuItem with the same message as a disabled one.
  root->Items(0)->SetVisible(false);
  try {
    ClickMenuItem(*menu, QStringLiteral("Small"));
    ADD_FAILURE();
  } catch (const EMenuError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Menu item disabled: Small"));
  }
}

// Replaces Qt menus for the test: records each popup and clicks the item named Click.
struct TPresenterScope {
  // SetPopupPresenter returns the presenter it replaces, which the destructor puts back, so scopes
  // nest and later tests keep their own presenter.
  explicit TPresenterScope(QString Click) {
    FPrevious = SetPopupPresenter([this, Click](TPopupMenu& menu, TPoint pos) {
      Shown.push_back(pos);
      // Captions holds only the latest popup's top-level items, read after OnPopup has rebuilt
      // them.
      Captions.clear();
      for (int i = 0; i < menu.Items()->Count(); ++i)
        Captions << menu.Items()->Items(i)->Caption();
      // The Find guard lets a popup that lacks the item pass without a click, where ClickMenuItem
      // alone would throw.
      if (!Click.isEmpty() && menu.Items()->Find(Click)) ClickMenuItem(menu, Click);
    });
  }
  ~TPresenterScope() { SetPopupPresenter(std::move(FPrevious)); }
  std::vector<TPoint> Shown;
  QStringList Captions;

private:
  // The presenter replaced in the constructor.
  TPopupPresenter FPrevious;
};

TEST_F(TFormTest, APopupMenuIsRebuiltInOnPopupBeforeItShows) {
  auto* menu = TComponent::Create<TPopupMenu>(Form.get());
  std::vector<QString> log;
  int popups = 0;
  menu->OnPopup = [&](TObject* sender) {
    EXPECT_EQ(sender, menu);
    ++popups;
    // Each popup clears and rebuilds the items: the nth popup shows "Page &1" through "Page &n".
    menu->Items()->Clear();
    for (int i = 1; i <= popups; ++i)
      menu->Items()->Add(NewItem(nullptr, QStringLiteral("Page &%1").arg(i), &log));
  };
  TPresenterScope presenter(QStringLiteral("Page 2"));
  // The first popup has only "Page &1", so Find("Page 2") fails and nothing is clicked.
  menu->Popup(10, 20);
  EXPECT_EQ(presenter.Captions, QStringList{"Page &1"});
  EXPECT_TRUE(log.empty()) << "no item called Page 2 yet";
  // The second popup adds "Page &2", and the presenter clicks it; the log records the caption with
  // its ampersand.
  menu->Popup(30, 40);
  EXPECT_EQ(presenter.Captions, (QStringList{"Page &1", "Page &2"}));
  EXPECT_EQ(log, std::vector<QString>{"Page &2"});
  ASSERT_EQ(presenter.Shown.size(), 2u);
  // The position given to Popup reaches the presenter unchanged.
  EXPECT_EQ(presenter.Shown[1].X, 30);
}

TEST_F(TFormTest, ARightClickOpensThePopupMenuOfTheControlOrItsParent) {
  Form->SetBounds(100, 100, 300, 200);
  auto* panel = Make<TPanel>(Form.get(), Bounds(10, 10, 120, 80));
  auto* label = Make<TLabel>(Form.get(), Bounds(150, 10, 60, 20));
  label->SetCaption(QStringLiteral("label"));
  auto* panelMenu = TComponent::Create<TPopupMenu>(Form.get());
  auto* formMenu = TComponent::Create<TPopupMenu>(Form.get());
  panelMenu->Items()->Add(NewItem(nullptr, QStringLiteral("Panel item")));
  formMenu->Items()->Add(NewItem(nullptr, QStringLiteral("Form item")));
  SetPopupMenu(panel, panelMenu);
  SetPopupMenu(Form.get(), formMenu);
  EXPECT_EQ(GetPopupMenu(panel), panelMenu);
  // An empty Click makes the presenter record popups without clicking anything.
  TPresenterScope presenter{QString()};
  Form->Show();

  QTest::mouseClick(panel->Handle(), Qt::RightButton, {}, QPoint(20, 30));
  EXPECT_EQ(presenter.Captions, QStringList{"Panel item"});
  EXPECT_EQ(panelMenu->PopupComponent(), panel);
  ASSERT_EQ(presenter.Shown.size(), 1u);
  // The click point is in the panel widget's coordinates; removing the border inset on both axes
  // gives client coordinates, which ClientToScreen maps to the screen point the menu opens at.
  const TPoint expected =
      panel->ClientToScreen(TPoint{20 - panel->BorderInset(), 30 - panel->BorderInset()});
  EXPECT_EQ(presenter.Shown[0].X, expected.X);
  EXPECT_EQ(presenter.Shown[0].Y, expected.Y);

  // The label has no menu of its own: its parent's opens.
  QTest::mouseClick(Form->Handle(), Qt::RightButton, {}, QPoint(160, 15));
  EXPECT_EQ(presenter.Captions, QStringList{"Form item"});
  // PopupComponent is the control that owns the opened menu, here the form rather than the label
  // that was clicked.
  EXPECT_EQ(formMenu->PopupComponent(), Form.get());

  panelMenu->SetAutoPopup(false);
  QTest::mouseClick(panel->Handle(), Qt::RightButton, {}, QPoint(20, 30));
  QTest::mouseClick(panel->Handle(), Qt::LeftButton, {}, QPoint(20, 30));
  // Shown is still 2: with AutoPopup off, the right click opens neither the panel's menu nor the
  // form's, and a left click never opens a menu.
  EXPECT_EQ(presenter.Shown.size(), 2u);

  // The association ends with the menu.
  panelMenu->Free();
  EXPECT_EQ(GetPopupMenu(panel), nullptr);
}

TEST_F(TFormTest, TheMainMenuBarIsBuiltFromTheItemsWhenItsMenusOpen) {
  Form->SetBounds(0, 0, 300, 200);
  auto* mainMenu = TComponent::Create<TMainMenu>(Form.get());
  std::vector<QString> log;
  // Items owned by the form are freed with it.
  TMenuItem* file = NewItem(Form.get(), QStringLiteral("&File"));
  mainMenu->Items()->Add(file);
  TMenuItem* open = NewItem(Form.get(), QStringLiteral("&Open"), &log);
  open->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+O")));
  file->Add(open);
  auto* client = Make<TPanel>(Form.get(), Bounds(0, 0, 10, 10));
  client->SetAlign(alClient);
  // The bar reserves 22 pixels at the top of the client area, before the form is even shown, so an
  // alClient control starts below it.
  EXPECT_EQ(client->Top(), 22) << "the bar takes the top of the client area";
  Form->Show();
  // UpdateItems builds the QMenuBar from the current items.
  mainMenu->UpdateItems();

  // One bar action per top-level item, and Qt reads the ampersand in the caption as its own
  // mnemonic.
  auto* bar = Form->Handle()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&File"));
  QMenu* fileMenu = bar->actions()[0]->menu();
  ASSERT_NE(fileMenu, nullptr);
  // Items added after the bar was built show when the menu opens.
  file->Add(NewItem(Form.get(), QStringLiteral("E&xit"), &log));
  // The submenu is rebuilt from the items on aboutToShow, so emitting it by hand brings in
  // "E&xit", which was added after the bar was built.
  emit fileMenu->aboutToShow();
  ASSERT_EQ(fileMenu->actions().size(), 2);
  // The shortcut text follows the caption after a tab.
  EXPECT_EQ(fileMenu->actions()[0]->text(), QStringLiteral("&Open\tCtrl+O"));
  fileMenu->actions()[1]->trigger();
  EXPECT_EQ(log, std::vector<QString>{"E&xit"});
  // The path separates levels with '|', and its captions are matched without their ampersands.
  ClickMenuItem(*mainMenu, QStringLiteral("File|Open"));
  EXPECT_EQ(log, (std::vector<QString>{"E&xit", "&Open"}));
}

} // namespace
