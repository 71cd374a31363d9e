// The designer program, offscreen: a control dropped from the palette, moved and sized with the
// mouse and the keys, its caption edited in the inspector, saved and opened again; selection
// gestures, the component editor's double click and verbs, refusals shown as messages, the
// question before losing changes, the command line. Screenshots of the window are written next
// to the test program.
#include "apps/ryxdesign/DataEditors.h"
#include "apps/ryxdesign/DesignerWindow.h"
#include "apps/ryxdesign/StdReg.h"
#include "tests/apps/ryx/ProcessRun.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UiServices.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

using namespace platform;
using namespace ryxdesign;

// Google Test finds this overload when a QString value appears in a failed expectation, so the
// message shows the text in quotes rather than the object's bytes.
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace {

// The panel's editor in these tests: two verbs, and a log of what ran.
class TPanelVerbs : public TComponentEditor {
  RYX_CLASS(TPanelVerbs, TComponentEditor)
public:
  // Static because the framework creates the editor, not the test; the tests read what ran from
  // here. SetUp clears it so that each test starts with an empty log.
  static inline QStringList Log;
  // Logs "Edit" and the component's name; a double click on the panel is expected to log "Edit
  // Panel1".
  void Edit() override { Log << QStringLiteral("Edit ") + Component()->Name(); }
  // Two verbs; the context menu lists them first, ahead of the clipboard items.
  int GetVerbCount() override { return 2; }
  // Index 0 is "Arrange" and any other index gives "Tidy".
  QString GetVerb(int Index) override {
    return Index == 0 ? QStringLiteral("Arrange") : QStringLiteral("Tidy");
  }
  // Logs only the index, so triggering the menu's second action is expected to log "Verb 1".
  void ExecuteVerb(int Index) override { Log << QStringLiteral("Verb %1").arg(Index); }
};

// Refuses to be freed.
class TLocked : public TComponent {
  RYX_CLASS(TLocked, TComponent)
public:
  explicit TLocked(TComponent*) {}

protected:
  // Throwing here makes the designer's delete fail; the delete test expects the message "Locked
  // stays" and the component, form text and selection all unchanged.
  void BeforeDestruction() override { throw Exception(QStringLiteral("Locked stays")); }
};

// A component whose property fails with an error that is not the framework's own (as a library
// under it might), when the test says so.
class TTroubled : public TComponent {
  RYX_CLASS(TTroubled, TComponent)
public:
  explicit TTroubled(TComponent*) {}
  // Both flags are static so a test can switch the failure on and off around a single step. SetUp
  // clears them, so a test that stops early cannot leave the next test failing.
  static inline bool GetterFails = false;
  static inline bool SetterFails = false;
  // Throws std::runtime_error, which is not the framework's Exception. The designer is expected to
  // show its what() text as the message.
  QString Trouble() const {
    if (GetterFails) throw std::runtime_error("the getter failed");
    return FTrouble;
  }
  // When SetterFails is set, the throw comes before any assignment, so FTrouble keeps its old
  // value.
  void SetTrouble(const QString& Value) {
    if (SetterFails) throw std::runtime_error("the setter failed");
    FTrouble = Value;
  }
  // Publishes Trouble with both accessors. The inspector then has a "Trouble" row, and anything
  // that reads the property, such as Copy, tab switching or saving, goes through the getter.
  static void Publish(TPublisher<TTroubled>& P) {
    P.Property("Trouble", &TTroubled::Trouble, &TTroubled::SetTrouble);
  }

private:
  QString FTrouble;
};

// Each test gets a fresh, shown designer window. The scripted UI services answer its dialogs and
// message boxes in the order the test expects them.
struct RyxDesignTest : ::testing::Test {
  TScriptedUi Ui;
  // Points into Ui. It is declared after Ui, and members are initialised in declaration order, so
  // Ui already exists when this runs.
  TScriptedUiServices* Script = Ui.Ui;
  // Removed with everything in it when the test ends; the files the tests save and open live here.
  QTemporaryDir Dir;
  // Held by pointer so TearDown can destroy the window before it checks the script.
  std::unique_ptr<TDesignerWindow> Window;

  // Runs once for the whole suite: the standard package is registered and loaded, and TPanelVerbs
  // becomes the editor of every TPanel in these tests.
  static void SetUpTestSuite() {
    RegisterStandardPackage();
    DesignRegistry().LoadPackages();
    RegisterComponentEditor(TPanel::StaticClass(), TPanelVerbs::StaticClass());
  }
  void SetUp() override {
    TPanelVerbs::Log.clear();
    TTroubled::GetterFails = TTroubled::SetterFails = false;
    // The window is waited for until it is exposed, so mouse positions map onto laid-out widgets
    // and grab() has pixels to save.
    Window = std::make_unique<TDesignerWindow>();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
  void TearDown() override {
    // Every module is marked unmodified, so destroying the window has no changes to ask about; no
    // scripted answer waits for such a question.
    for (int i = 0; i < Window->Session().ModuleCount(); ++i)
      Window->Session().Modules(i)->SetModified(false);
    Window.reset();
    // Failures collects expectations the UI saw answered wrongly, and Pending counts scripted
    // answers no dialog used. Both must be empty.
    EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
    EXPECT_EQ(Script->Pending(), 0);
  }

  TDesignSurface* Surface() const { return Window->CurrentSurface(); }
  TFormDesigner* Designer() const { return Window->CurrentDesigner(); }
  TComponent* Find(const QString& Name) const { return Designer()->GetRoot()->FindComponent(Name); }
  // A point of the form's client area on the surface.
  QPoint At(int X, int Y) const { return Surface()->SurfacePoint(TPoint{X, Y}); }
  // The palette click arms the class to insert, and the surface click places the new control's
  // top-left corner at (X, Y). For example, Drop("TButton", 40, 30) gives Left 40 and Top 30.
  void Drop(const QString& ClassName, int X, int Y) {
    QToolButton* button = Window->PaletteButton(ClassName);
    ASSERT_NE(button, nullptr) << ClassName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    // Clicks at the surface position of form client point (X, Y), mapped through At.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, At(X, Y));
  }
  // Press, a move to the midpoint, a move to the target, then release, so the surface sees motion
  // before the button comes up. Keys are held on both press and release.
  void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Keys = {}) {
    QTest::mousePress(Surface(), Qt::LeftButton, Keys, From);
    QTest::mouseMove(Surface(), (From + To) / 2);
    QTest::mouseMove(Surface(), To);
    QTest::mouseRelease(Surface(), Qt::LeftButton, Keys, To);
  }
  void Screenshot(const QString& Name) {
    // Pending paint events are handled first so that the grab shows the latest state.
    QCoreApplication::processEvents();
    // The image goes into the folder of the test executable, under the given name.
    const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + Name;
    EXPECT_TRUE(Window->grab().save(file)) << file.toStdString();
  }
};

TEST_F(RyxDesignTest, DropMoveSizeEditSaveAndReopen) {
  Window->NewModule(TForm::StaticClass());
  EXPECT_EQ(Window->windowTitle(), "Ryx Designer - Form1");
  // The new control arrives as Button1, selected. The palette button is released and the insert
  // class cleared, so a second click on the surface would only select.
  Drop("TButton", 40, 30);
  auto* button = dynamic_cast<TButton*>(Find("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Left(), 40);
  EXPECT_EQ(button->Top(), 30);
  EXPECT_EQ(Designer()->Selection(), std::vector<TComponent*>{button});
  EXPECT_FALSE(Window->PaletteButton("TButton")->isChecked());
  EXPECT_EQ(Designer()->InsertClass(), nullptr);
  // The asterisk marks the module as changed since it was last saved.
  EXPECT_EQ(Window->windowTitle(), "Ryx Designer - Form1*");

  // Drag it by its middle, then size it by the bottom-right handle.
  Drag(At(50, 40), At(70, 50));
  // The drag moved by (20, 10), so Left goes from 40 to 60 and Top from 30 to 40.
  EXPECT_EQ(button->Left(), 60);
  EXPECT_EQ(button->Top(), 40);
  // The bottom-right handle sits at Left+Width, Top+Height, that is (60+75, 40+25) for a 75 by 25
  // button. Dragging it by (10, 5) gives 85 by 30.
  Drag(At(60 + 75, 40 + 25), At(60 + 85, 40 + 30));
  EXPECT_EQ(button->Width(), 85);
  EXPECT_EQ(button->Height(), 30);
  // Keys: an arrow moves by a pixel, Ctrl by eight, Shift sizes.
  QTest::keyClick(Surface(), Qt::Key_Right);
  QTest::keyClick(Surface(), Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(Surface(), Qt::Key_Left, Qt::ShiftModifier);
  // Right adds 1 to Left (60 to 61), Ctrl+Down adds 8 to Top (40 to 48), and Shift+Left takes 1
  // from Width (85 to 84).
  EXPECT_EQ(button->Left(), 61);
  EXPECT_EQ(button->Top(), 48);
  EXPECT_EQ(button->Width(), 84);

  // The caption, typed into the inspector's row.
  auto* edit = qobject_cast<QLineEdit*>(Window->Inspector()->EditRow("Caption"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "Button1");
  // selectAll makes the typed text replace "Button1" instead of being added to it.
  edit->selectAll();
  QTest::keyClicks(edit, "Press me");
  // Return commits the edit to the component; before it, only the line edit holds the text.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(button->Caption(), "Press me");
  // The inspector follows changes made on the surface.
  EXPECT_EQ(Window->Inspector()->Row("Left")->text(1), "61");
  Screenshot("ryxdesign-form.png");

  const QString file = Dir.filePath("form1.rfm");
  // The scripted dialog must be a save dialog. It answers with the file and returns true, as if OK
  // were pressed.
  Script->ExpectFileDialog([&](TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    r.FileName = file;
    return true;
  });
  ASSERT_TRUE(Window->SaveAs());
  // A successful save clears the changed mark from the title.
  EXPECT_EQ(Window->windowTitle(), "Ryx Designer - Form1");

  // A second, separate window reads the file, so the check does not depend on the first window's
  // state.
  TDesignerWindow again;
  TFormDesigner* reopened = again.OpenFile(file);
  ASSERT_NE(reopened, nullptr);
  auto* read = dynamic_cast<TButton*>(reopened->GetRoot()->FindComponent("Button1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Caption(), "Press me");
  EXPECT_EQ(read->BoundsRect(), Bounds(61, 48, 84, 30));
  // The whole form text, not only the button, survives the round trip.
  EXPECT_EQ(reopened->FormText(), Designer()->FormText());
}

// Where each row of the inspector's tree is (pixels of its viewport), top-level rows in order.
std::vector<QRect> RowPlaces(QTreeWidget* Tree) {
  // Comparing these rectangles before and after an edit catches any change in row height, since a
  // taller row shifts every row below it.
  std::vector<QRect> places;
  for (int i = 0; i < Tree->topLevelItemCount(); ++i)
    places.push_back(Tree->visualItemRect(Tree->topLevelItem(i)));
  return places;
}

TEST_F(RyxDesignTest, InspectorRowsStayInPlaceWhileEditingAndDropDownsShowWholeNames) {
  Window->NewModule(TForm::StaticClass());
  Drop("TButton", 40, 30);
  QTreeWidget* tree = Window->Inspector()->Row("Caption")->treeWidget();
  // Pending layout runs first so the measured rectangles are final.
  QCoreApplication::processEvents();
  const std::vector<QRect> before = RowPlaces(tree);
  // More than ten rows, so an unchanged layout says something.
  ASSERT_GT(before.size(), 10u);
  // The first row (whose height the others take) and another one.
  for (const char* row : {"Name", "Caption"}) {
    auto* edit = qobject_cast<QLineEdit*>(Window->Inspector()->EditRow(row));
    ASSERT_NE(edit, nullptr);
    QCoreApplication::processEvents();
    // Opening an editor must not change any row's height, including the first row, whose height
    // the other rows take.
    EXPECT_EQ(RowPlaces(tree), before) << "opening the editor moved the rows, " << row;
    QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The tree is looked up again after Return, so the comparison uses whichever tree the
    // inspector shows at that point.
    tree = Window->Inspector()->Row("Caption")->treeWidget();
    EXPECT_EQ(RowPlaces(tree), before) << "Return moved the rows, " << row;
  }

  // A value list as wide as its longest value, not only as the value column.
  auto* combo = qobject_cast<QComboBox*>(Window->Inspector()->EditRow("DragMode"));
  ASSERT_NE(combo, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(RowPlaces(tree), before) << "the drop-down moved the rows";
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i)
    widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
  EXPECT_GE(combo->view()->minimumWidth(), widest);
}

// An untouched new form gives way to an opened file whose form has the same name. A changed new
// form, or a second file of that name, opens in a tab of its own.
TEST_F(RyxDesignTest, AFormOpenedOverTheUntouchedNewFormOfItsNameTakesItsPlace) {
  const QString good = Dir.filePath("Form1.form");
  const QString bad = Dir.filePath("Broken.form");
  // Form1.form is valid. Broken.form has an unknown property on its second line, so reading it
  // fails.
  for (const auto& [file, text] : {std::pair{good, QByteArray("object Form1: TForm\n"
                                                              "  Caption = 'Saved'\nend\n")},
                                   std::pair{bad, QByteArray("object Form1: TForm\n"
                                                             "  Nonsense = 1\nend\n")}}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  Window->NewModule(TForm::StaticClass());
  ASSERT_NE(Window->OpenFile(good), nullptr);
  // The new Form1 was replaced, not joined: one tab remains.
  EXPECT_EQ(Window->Modules()->count(), 1);
  EXPECT_EQ(Designer()->FileName(), good);
  EXPECT_EQ(dynamic_cast<TForm*>(Designer()->GetRoot())->Caption(), "Saved");
  EXPECT_EQ(Window->Inspector()->Row("Caption")->text(1), "Saved");

  // A second file of a form of that name opens beside it; each tab names its file, the new
  // form's none.
  const QString other = Dir.filePath("other.form");
  ASSERT_TRUE(QFile::copy(good, other));
  ASSERT_NE(Window->OpenFile(other), nullptr);
  Window->NewModule(TForm::StaticClass());
  ASSERT_EQ(Window->Modules()->count(), 3);
  EXPECT_EQ(Window->Modules()->tabText(0), "Form1 (Form1.form)");
  EXPECT_EQ(Window->Modules()->tabText(1), "Form1 (other.form)");
  EXPECT_EQ(Window->Modules()->tabText(2), "Form2");
  // The tooltip gives the full path in the platform's separators.
  EXPECT_EQ(Window->Modules()->tabToolTip(1), QDir::toNativeSeparators(other));
  EXPECT_EQ(Window->windowTitle(), "Ryx Designer - Form2");
  // These two calls close Form2, then other.form.
  Window->CloseCurrent();
  Window->CloseCurrent();

  // An open that fails after the new form gave way leaves the window without a module.
  Window->CloseCurrent();
  Window->NewModule(TForm::StaticClass());
  // The refusal names the file and the line, and the script expects exactly this message.
  Script->ExpectException(bad + ": Line 2: Property Nonsense does not exist");
  EXPECT_EQ(Window->OpenFile(bad), nullptr);
  // The new form had already given way, so the failed open leaves no module, no designer and a
  // bare title.
  EXPECT_EQ(Window->Modules()->count(), 0);
  EXPECT_EQ(Window->CurrentDesigner(), nullptr);
  EXPECT_EQ(Window->windowTitle(), "Ryx Designer");
}

TEST_F(RyxDesignTest, ShiftClickRubberBandAndNonVisualIcons) {
  Window->NewModule(TForm::StaticClass());
  Drop("TLabel", 20, 120);
  Drop("TCheckBox", 150, 120);
  Drop("TDataSource", 300, 10);
  TComponent* label = Find("Label1");
  TComponent* check = Find("CheckBox1");
  TComponent* source = Find("DataSource1");
  ASSERT_TRUE(label && check && source);
  // A non-visual component is drawn as an icon of IconSize by IconSize, placed at its drop point.
  EXPECT_EQ(Designer()->DesignRect(source),
            Bounds(300, 10, TFormDesigner::IconSize, TFormDesigner::IconSize));
  // Clicks just inside the label; a shift click adds the check box and keeps the label in the
  // selection.
  QTest::mouseClick(Surface(), Qt::LeftButton, {}, At(22, 122));
  QTest::mouseClick(Surface(), Qt::LeftButton, Qt::ShiftModifier, At(152, 122));
  EXPECT_EQ(Designer()->Selection(), (std::vector<TComponent*>{label, check}));
  // Several selected: the inspector shows what they share.
  EXPECT_NE(Window->Inspector()->Row("Left"), nullptr);
  EXPECT_EQ(Window->Inspector()->Row("Name"), nullptr);
  // The band from (5, 100) to (390, 150) covers both controls at y 120 but not the icon at y 10,
  // so the same two stay selected.
  Drag(At(5, 100), At(390, 150));
  EXPECT_EQ(Designer()->Selection(), (std::vector<TComponent*>{label, check}));
  // This band lies over the icon at (300, 10) and away from the controls, so only the data source
  // is selected.
  Drag(At(280, 2), At(340, 30));
  EXPECT_EQ(Designer()->Selection(), std::vector<TComponent*>{source});
  // Icons move with the mouse too.
  Drag(At(310, 20), At(320, 60));
  // The drag moved by (10, 40), so the icon's Top goes from 10 to 50.
  EXPECT_EQ(Designer()->DesignRect(source).Top, 50);
  Screenshot("ryxdesign-selection.png");
}

TEST_F(RyxDesignTest, DoubleClickAndContextMenuUseTheComponentEditor) {
  Window->NewModule(TForm::StaticClass());
  Drop("TPanel", 30, 30);
  TComponent* panel = Find("Panel1");
  ASSERT_NE(panel, nullptr);
  // A double click inside the panel runs the registered editor's Edit.
  QTest::mouseDClick(Surface(), Qt::LeftButton, {}, At(40, 40));
  EXPECT_EQ(TPanelVerbs::Log, QStringList{"Edit Panel1"});
  QMenu* menu = Window->ContextMenu(panel);
  QStringList texts;
  // Separators are skipped, so the list holds only the action texts.
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  // The verbs come first, then the clipboard actions; "Cu&t" carries its accelerator mark.
  EXPECT_EQ(texts.mid(0, 3), (QStringList{"Arrange", "Tidy", "Cu&t"}));
  // The second action is "Tidy", so ExecuteVerb receives index 1.
  menu->actions().at(1)->trigger();
  EXPECT_EQ(TPanelVerbs::Log.last(), "Verb 1");
  // A right click on the control selects it and offers its menu.
  QTest::mouseClick(Surface(), Qt::RightButton, {}, At(40, 40));
  EXPECT_EQ(Designer()->Selection(), std::vector<TComponent*>{panel});
}

TEST_F(RyxDesignTest, CopyPasteAndRefusalsAreShownAsMessages) {
  Window->NewModule(TForm::StaticClass());
  Drop("TEdit", 10, 10);
  Window->Copy();
  // Pasting next to the original needs a new name: Edit1 is taken, so the copy becomes Edit2.
  Window->Paste();
  EXPECT_NE(Find("Edit2"), nullptr);
  // This text is a property line, not an object, so the paste is refused and the form's caption is
  // left alone.
  Clipboard()->SetAsText("Caption = 'Hacked'");
  Script->ExpectException("Pasted text, line 1: object expected");
  Window->Paste();
  EXPECT_EQ(dynamic_cast<TForm*>(Designer()->GetRoot())->Caption(), "Form1");
  // A value the property refuses: the message, and the row shows what the property kept.
  Designer()->SelectComponent(Find("Edit2"));
  // Renaming to a name already in the form is refused; SetRowText returns false and the row goes
  // back to Edit2.
  Script->ExpectException("A component named Edit1 already exists");
  EXPECT_FALSE(Window->Inspector()->SetRowText("Name", "Edit1"));
  EXPECT_EQ(Window->Inspector()->Row("Name")->text(1), "Edit2");
  // Delete removes the selected component, which is Edit2.
  QTest::keyClick(Surface(), Qt::Key_Delete);
  EXPECT_EQ(Find("Edit2"), nullptr);
}

TEST_F(RyxDesignTest, RefusedDeleteIsShownAndChangesNothing) {
  Window->NewModule(TForm::StaticClass());
  // Placed directly at (100, 100) with no parent. It gets the name Locked1 and is selected by the
  // click below.
  TComponent* locked = Designer()->CreateComponent(TLocked::StaticClass(), nullptr, 100, 100, 0, 0);
  const QString before = Designer()->FormText();
  QTest::mouseClick(Surface(), Qt::LeftButton, {}, At(110, 110));
  EXPECT_EQ(Designer()->Selection(), std::vector<TComponent*>{locked});
  Script->ExpectException("Locked stays");
  QTest::keyClick(Surface(), Qt::Key_Delete);
  // The same pointer is still found under its name, so nothing was freed or replaced.
  EXPECT_EQ(Find("Locked1"), locked);
  EXPECT_EQ(Designer()->FormText(), before);
  EXPECT_EQ(Designer()->Selection(), std::vector<TComponent*>{locked});
}

TEST_F(RyxDesignTest, InspectorOffersComponentsOfOtherModules) {
  // A data module is opened first. The form opened next becomes the current module.
  Window->ShowModule(Window->Session().OpenText("object Data1: TDataModule\n"
                                                "  object People: TMemDataSet\n"
                                                "  end\n"
                                                "end\n"));
  Window->ShowModule(Window->Session().OpenText("object Main: TForm\n"
                                                "  Width = 300\n"
                                                "  Height = 200\n"
                                                "  object Source1: TDataSource\n"
                                                "  end\n"
                                                "  object Local: TMemDataSet\n"
                                                "  end\n"
                                                "end\n"));
  Designer()->SelectComponent(Find("Source1"));
  // The form's own data sets are listed by bare name, then those of other modules as
  // Module.Component.
  EXPECT_EQ(Window->Inspector()->RowValues("DataSet"), (QStringList{"Local", "Data1.People"}));
  auto* combo = qobject_cast<QComboBox*>(Window->Inspector()->EditRow("DataSet"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
  // signal is emitted by hand to commit the value.
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  auto* source = dynamic_cast<TDataSource*>(Find("Source1"));
  EXPECT_EQ(source->DataSet(),
            Window->Session().FindModule("Data1")->GetRoot()->FindComponent("People"));
  EXPECT_EQ(Window->Inspector()->Row("DataSet")->text(1), "Data1.People");
  // The cross-module link is written into the form text as a qualified name.
  EXPECT_TRUE(Designer()->FormText().contains("DataSet = Data1.People\n"));
  Screenshot("ryxdesign-modules.png");
}

TEST_F(RyxDesignTest, InspectorRunsAPropertysDialogAndExpandsSubProperties) {
  Window->NewModule(TForm::StaticClass());
  Drop("TMemo", 10, 10);
  Window->Inspector()->EditRow("Lines");
  // The "..." button that opens the property's own dialog, found by its object name.
  auto* dots = Window->Inspector()->findChild<QToolButton*>("DialogButton");
  ASSERT_NE(dots, nullptr);
  // The scripted dialog puts two lines in its memo and returns OK, as if the user had typed and
  // accepted them.
  Script->ExpectShowModal([](TCustomForm& f) {
    dynamic_cast<TControl*>(f.FindComponent("Memo"))->SetText("one\ntwo");
    return mrOk;
  });
  QTest::mouseClick(dots, Qt::LeftButton);
  auto* memo = dynamic_cast<TMemo*>(Find("Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_TRUE(Designer()->IsModified());
  // A font's style elements are rows of their own under Font.Style.
  ASSERT_TRUE(Window->Inspector()->SetRowText("Font.Style.fsBold", "True"));
  EXPECT_TRUE(memo->Font()->Style().Contains(fsBold));
  // The set's own row shows its members in brackets.
  EXPECT_EQ(Window->Inspector()->Row("Font.Style")->text(1), "[fsBold]");
  EXPECT_EQ(Window->Inspector()->RowValues("Font.Style.fsBold"), (QStringList{"False", "True"}));
}

TEST_F(RyxDesignTest, PaletteButtonsShowPicturesWithTheClassNameAsHint) {
  const QStringList dataAccess = {"TDataSource", "TMemDataSet", "TSqlDataSet"};
  for (const TPalettePage& page : DesignRegistry().PalettePages()) {
    // Only the Data Access page is checked for its classes and their order.
    if (page.Name != QLatin1String("Data Access")) continue;
    QStringList names;
    for (TClass cls : page.Classes)
      names << cls->ClassName();
    EXPECT_EQ(names, dataAccess);
  }
  // Every button of the package has a picture of its own, drawn for its class.
  std::vector<QImage> seen;
  for (QToolButton* button : Window->Palette()->findChildren<QToolButton*>()) {
    const QString name = button->objectName();
    // Buttons whose object name is not a registered class belong to the tool bars and are skipped.
    if (!GetClass(name)) continue; // the tool bars' own buttons
    EXPECT_EQ(button->toolTip(), name);
    const TClass cls = GetClass(name);
    const QImage picture = StandardPicture(cls);
    // Classes without a standard picture are skipped. Every other picture must match the
    // registry's and differ from every picture seen before.
    if (picture.isNull()) continue;
    EXPECT_EQ(DesignRegistry().PalettePicture(cls), picture) << name.toStdString();
    for (const QImage& other : seen)
      EXPECT_NE(other, picture) << name.toStdString();
    seen.push_back(picture);
  }
  // Fourteen buttons have pictures of their own.
  EXPECT_EQ(seen.size(), 14u);
  Window->Palette()->setCurrentIndex(1);
  Screenshot("ryxdesign-palette-data.png");
  Window->Palette()->setCurrentIndex(0);
  Screenshot("ryxdesign-palette-standard.png");
}

TEST_F(RyxDesignTest, SqlAndMemoryDataSetsAreEditedInTheInspector) {
  Window->NewModule(TForm::StaticClass());
  Drop("TSqlDataSet", 20, 20);
  auto* sql = dynamic_cast<TSqlDataSet*>(Find("SqlDataSet1"));
  ASSERT_NE(sql, nullptr);
  // A non-visual component's form text still records where its icon stands.
  EXPECT_TRUE(Designer()->FormText().contains("TSqlDataSet\n    Left = 20\n    Top = 20\n"))
      << Designer()->FormText().toStdString();
  ASSERT_TRUE(Window->Inspector()->SetRowText("DatabaseName", "shop.db"));
  ASSERT_TRUE(Window->Inspector()->SetRowText("DriverName", "QSQLITE"));
  Script->ExpectShowModal([](TCustomForm& f) {
    EXPECT_EQ(f.Name(), "StringListEditor");
    dynamic_cast<TControl*>(f.FindComponent("Memo"))->SetText("SELECT name, city\nFROM customers");
    return mrOk;
  });
  Window->Inspector()->EditRowDialog("SQL");
  EXPECT_EQ(sql->DatabaseName(), "shop.db");
  EXPECT_EQ(sql->SQL()->Count(), 2);
  EXPECT_EQ(sql->SQL()->Strings(1), "FROM customers");

  // The memory data set's fields through the field list editor; a wrong line changes nothing.
  Drop("TMemDataSet", 60, 20);
  auto* mem = dynamic_cast<TMemDataSet*>(Find("MemDataSet1"));
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(Window->Inspector()->Row("FieldDefs")->text(1), "(0 fields)");
  // Builds a scripted answer that checks it is the field list editor, writes Text into its memo
  // and accepts.
  const auto answer = [](const QString& Text) {
    return [Text](TCustomForm& f) {
      EXPECT_EQ(f.Name(), "FieldListEditor");
      dynamic_cast<TControl*>(f.FindComponent("Memo"))->SetText(Text);
      return mrOk;
    };
  };
  // Blank lines are skipped, spaces around names and types are trimmed, and "Currency" without the
  // ft prefix is accepted. The result is three fields, with city sized 30.
  Script->ExpectShowModal(answer("city: ftString(30)\n\n amount : Currency \ncount: ftInteger"));
  Window->Inspector()->EditRowDialog("FieldDefs");
  ASSERT_EQ(mem->FieldDefs()->Count(), 3);
  EXPECT_EQ(mem->FieldDefs()->Items(0)->Size(), 30);
  EXPECT_EQ(mem->FieldDefs()->Items(1)->Name(), "amount");
  EXPECT_EQ(mem->FieldDefs()->Items(1)->DataType(), ftCurrency);
  EXPECT_EQ(Window->Inspector()->Row("FieldDefs")->text(1), "(3 fields)");
  // The second line has no colon, so the whole text is refused and the three fields stay.
  Script->ExpectShowModal(answer("city: ftString(30)\nnote ftMemo"));
  Script->ExpectException("Line 2: a field is written Name: Type or Name: Type(Size)");
  Window->Inspector()->EditRowDialog("FieldDefs");
  EXPECT_EQ(mem->FieldDefs()->Count(), 3);

  // Saved and opened again, the fields are there for the design tools.
  const QString file = Dir.filePath("data.rfm");
  Designer()->SetModified(false);
  Window->Session().Save(Designer(), file);
  TDesignerWindow again;
  TFormDesigner* reopened = again.OpenFile(file);
  ASSERT_NE(reopened, nullptr);
  auto* read = dynamic_cast<TDataSet*>(reopened->GetRoot()->FindComponent("MemDataSet1"));
  ASSERT_NE(read, nullptr);
  TStringList names;
  read->GetFieldNames(&names);
  // Each name is followed by a newline, in the order the fields were defined.
  EXPECT_EQ(names.Text(), "city\namount\ncount\n");
  auto* readSql = dynamic_cast<TSqlDataSet*>(reopened->GetRoot()->FindComponent("SqlDataSet1"));
  ASSERT_NE(readSql, nullptr);
  EXPECT_EQ(readSql->SQL()->Text(), sql->SQL()->Text());
}

TEST(FieldListEditorText, ReadsItsOwnTextAndRefusesWrongLinesByNumber) {
  TComponentPtr<TMemDataSet> data(TComponent::Create<TMemDataSet>(nullptr));
  // Types are read with or without the ft prefix and always written back with it; ftBCD keeps its
  // size of 2.
  SetFieldDefsText(*data->FieldDefs(), "id: Integer\nname: ftString(40)\nprice: ftBCD(2)");
  EXPECT_EQ(FieldDefsText(*data->FieldDefs()),
            "id: ftInteger\nname: ftString(40)\nprice: ftBCD(2)");
  struct TCase {
    const char* Text;
    const char* Message;
  };
  constexpr TCase cases[] = {
      {"a: ftString\nb", "Line 2: a field is written Name: Type or Name: Type(Size)"},
      {": ftString", "Line 1: a field is written Name: Type or Name: Type(Size)"},
      {"a: ftNope", "Line 1: ftNope is not a field type"},
      {"a: Unknown", "Line 1: Unknown is not a field type"},
      {"a: ftCursor", "Line 1: fields of type ftCursor are not supported"},
      {"a: String(x)", "Line 1: the size x is not a whole number"},
      {"a: String(-1)", "Line 1: the size -1 is not a whole number"},
      {"a: String\n\nA: Integer", "Line 3: the field A is defined twice"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      SetFieldDefsText(*data->FieldDefs(), QString::fromUtf8(c.Text));
      ADD_FAILURE() << "taken";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // Each refused text leaves the three fields from before, so a text is taken whole or not at
    // all.
    EXPECT_EQ(data->FieldDefs()->Count(), 3);
  }
  // The fields of an open data set stay as they are.
  data->CreateDataSet();
  try {
    SetFieldDefsText(*data->FieldDefs(), "a: ftString");
    ADD_FAILURE() << "taken";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot perform this operation on an open dataset");
  }
  EXPECT_EQ(data->FieldDefs()->Count(), 3);
}

TEST_F(RyxDesignTest, InspectorComesToFrontAndClosingAsksFirst) {
  Window->NewModule(TForm::StaticClass());
  Window->InspectorDock()->hide();
  // F11 shows the hidden inspector dock again.
  QTest::keyClick(Window.get(), Qt::Key_F11);
  EXPECT_TRUE(Window->InspectorDock()->isVisible());
  Drop("TButton", 10, 10);
  // Cancel at the question keeps the window: close() returns false and the window stays visible.
  Script->ExpectMessageBox(IDCANCEL, "Save changes to Form1?");
  EXPECT_FALSE(Window->close());
  EXPECT_TRUE(Window->isVisible());
  // No discards the changes, and the module is closed without saving.
  Script->ExpectMessageBox(IDNO, "Save changes to Form1?");
  EXPECT_TRUE(Window->CloseCurrent());
  EXPECT_EQ(Window->CurrentDesigner(), nullptr);
  EXPECT_EQ(Window->Session().ModuleCount(), 0);
}

// Each kind of entry from Qt into the designer's code: an error that is not the framework's own
// is shown like any other, and the window goes on working.
TEST_F(RyxDesignTest, EveryEntryFromQtShowsAFailureAndGoesOn) {
  Window->NewModule(TForm::StaticClass());
  TFormDesigner* first = Designer();
  TComponent* troubled = first->CreateComponent(TTroubled::StaticClass(), nullptr, 100, 100, 0, 0);
  first->SelectComponent(troubled);
  QAction* copy = nullptr;
  // The Copy action is found by its text among the menu bar's actions.
  for (QAction* a : Window->menuBar()->findChildren<QAction*>())
    if (a->text() == QLatin1String("&Copy")) copy = a;
  ASSERT_NE(copy, nullptr);

  // The inspector's value edit (a signal of a Qt widget).
  auto* line = qobject_cast<QLineEdit*>(Window->Inspector()->EditRow("Trouble"));
  ASSERT_NE(line, nullptr);
  line->setText("new");
  TTroubled::SetterFails = true;
  Script->ExpectException("the setter failed");
  // Return applies the text through the setter, which throws. The flag is cleared right after so
  // later steps can set the property.
  QTest::keyClick(line, Qt::Key_Return);
  TTroubled::SetterFails = false;

  // A menu action.
  TTroubled::GetterFails = true;
  Script->ExpectException("the getter failed");
  // Copying writes the selection as text, which reads Trouble through the failing getter.
  copy->trigger();

  // The module tabs (the inspector is rebuilt for the module shown).
  TTroubled::GetterFails = false;
  Window->NewModule(TForm::StaticClass());
  TTroubled::GetterFails = true;
  Script->ExpectException("the getter failed");
  // Showing the first tab rebuilds the inspector, which reads Trouble. The failure is shown, and
  // the tab change still happens.
  Window->Modules()->setCurrentIndex(0);
  EXPECT_EQ(Designer(), first);

  // The window's close box: saving the changes fails, and the window stays.
  Script->ExpectMessageBox(IDYES, "Save changes to Form1?");
  Script->ExpectFileDialog([&](TFileDialogRequest& r) {
    r.FileName = Dir.filePath("Form1.rfm");
    return true;
  });
  Script->ExpectException("the getter failed");
  EXPECT_FALSE(Window->close());
  EXPECT_TRUE(Window->isVisible());

  TTroubled::GetterFails = false;
  // With the getter working again, a drop succeeds, showing the window is still usable.
  Drop("TButton", 10, 10);
  EXPECT_NE(Find("Button1"), nullptr) << "the designer goes on working";
}

TEST_F(RyxDesignTest, CommandLine) {
  QFile form(Dir.filePath("bad.rfm"));
  ASSERT_TRUE(form.open(QIODevice::WriteOnly));
  form.write("object F: TForm\n  Nope = 1\nend\n");
  form.close();
  struct TCase {
    QStringList Args;
    int Exit;
    QString Err;
  };
  // Exit 0 is for help, 2 for a wrong command line, and 1 for a form file that is missing or does
  // not read.
  const TCase cases[] = {
      {{"--help"}, 0, ""},
      {{"--bogus"}, 2, "ryxdesign: unknown option --bogus\n"},
      {{"a.rfm", "b.rfm"}, 2, "ryxdesign: one form file at a time\n"},
      {{"--statement-timeout", "soon", "a.rfm"},
       2,
       "ryxdesign: --statement-timeout takes seconds (0: no limit), not \"soon\"\n"},
      {{"a.rfm", "--db-host"}, 2, "ryxdesign: --db-host expects a value\n"},
      {{"--memory-limit", "1G", "a.rfm"},
       2,
       "ryxdesign: --memory-limit takes mebibytes (0: no limit), not \"1G\"\n"},
      {{"--output-limit", "-1"},
       2,
       "ryxdesign: --output-limit takes mebibytes (0: no limit), not \"-1\"\n"},
      {{"--scratch-limit", "99999999999999"},
       2,
       "ryxdesign: --scratch-limit takes mebibytes (0: no limit), not \"99999999999999\"\n"},
      {{Dir.filePath("none.rfm")},
       1,
       "ryxdesign: " + Dir.filePath("none.rfm") + ": no such file\n"},
      // The options of "ryx run" that allow more of the forms' data sets.
      {{"--allow-superuser", Dir.filePath("none.rfm"), "--allow-driver", "QODBC", "--db-host",
        "db1:5433", "--allow-cleartext-password", "--statement-timeout", "0", "--memory-limit", "0",
        "--scratch-limit", "1024", "--output-limit", "8192"},
       1,
       "ryxdesign: " + Dir.filePath("none.rfm") + ": no such file\n"},
      {{form.fileName()},
       1,
       "ryxdesign: " + form.fileName() + ": Line 2: Property Nope does not exist\n"},
  };
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the designer start without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const TCase& c : cases) {
    // Exit code -1: the program did not end, or crashed.
    const process_test::TRun run = process_test::RunProgram(RYXDESIGN_PATH, c.Args, {}, env);
    EXPECT_EQ(run.ExitCode, c.Exit) << c.Args.join(' ').toStdString();
    // Help goes to standard output. Errors only need to begin with the expected line.
    if (c.Exit == 0) {
      EXPECT_TRUE(run.Out.startsWith("Usage: ryxdesign"));
    } else {
      EXPECT_TRUE(run.Err.startsWith(c.Err)) << run.Err.toStdString();
    }
  }
}

// A form whose data set opens as it loads, with a driver "ryx run" does not open: the designer
// refuses it as "ryx run" does, with one line naming the data set and the designer's option that
// allows it, and goes on with the form open; given that option, the driver is tried.
TEST_F(RyxDesignTest, AFormsDataSetIsGuardedAsRyxRunGuardsIt) {
  QFile form(Dir.filePath("odbc.form"));
  ASSERT_TRUE(form.open(QIODevice::WriteOnly));
  // Active = True makes the data set open while the form loads, so the driver check happens at
  // start-up.
  form.write("object OdbcForm: TForm\n  object Customers: TSqlDataSet\n    DriverName = 'QODBC'\n"
             "    DatabaseName = 'shop'\n    SQL.Strings = (\n      'SELECT 1')\n"
             "    Active = True\n  end\nend\n");
  form.close();
  struct TCase {
    QStringList Options;
    QString Err;
  };
  const TCase cases[] = {
      {{},
       "ryxdesign: Customers: Database driver 'QODBC' is not allowed: only the statements of "
       "QSQLITE and QPSQL are checked before they run; allow it with ryxdesign --allow-driver "
       "QODBC\n"},
      {{"--allow-driver", "QODBC"},
       "ryxdesign: Customers: Database driver 'QODBC' is not available\n"},
  };
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options.join(' ').toStdString());
    QProcess designer;
    designer.setProcessEnvironment(env);
    // waitForReadyRead then waits for standard error, where the refusal is written.
    designer.setReadChannel(QProcess::StandardError);
    designer.start(RYXDESIGN_PATH, QStringList{form.fileName()} + c.Options);
    ASSERT_TRUE(designer.waitForStarted());
    // The designer stays open with the form: its stderr is read until the message has come, and
    // a moment longer for any other.
    QString err;
    // Reads until a full line has come, or until 30 seconds pass with no output.
    while (!err.contains(u'\n') && designer.waitForReadyRead(30000))
      err += QString::fromUtf8(designer.readAllStandardError());
    // One more second catches any second message, which would make the comparison fail.
    if (designer.waitForReadyRead(1000)) err += QString::fromUtf8(designer.readAllStandardError());
    EXPECT_EQ(designer.state(), QProcess::Running) << "the designer goes on with the form";
    // The designer never ends by itself here, so it is killed. Whatever stderr it still held is
    // added before the exact comparison.
    designer.kill();
    designer.waitForFinished();
    EXPECT_EQ(err + QString::fromUtf8(designer.readAllStandardError()), c.Err);
  }
}

} // namespace
