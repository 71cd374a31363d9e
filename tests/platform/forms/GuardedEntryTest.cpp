// Every kind of entry from Qt into the controls' handlers goes through the one guard: a handler
// that raises, reached through Qt's own dispatch (a signal of a modal Qt dialog, an action, a
// widget's event, a window's close box, an event filter), has its exception reported to the
// application, never carried through Qt, and the control goes on working.
#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Menus.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace platform {
namespace {

// Installs the Qt dialogs for its lifetime.
class TQtUi {
public:
  TQtUi() : FPrevious(SetUiServices(std::make_unique<TQtUiServices>())) {}
  ~TQtUi() { SetUiServices(std::move(FPrevious)); }
  TQtUi(const TQtUi&) = delete;
  TQtUi& operator=(const TQtUi&) = delete;

private:
  std::unique_ptr<IUiServices> FPrevious;
};

[[noreturn]] void Fail(const char* What) {
  throw Exception(QString::fromLatin1(What));
}

// The open file dialog, once it shows.
QFileDialog* ShownFileDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// Each entry raises "<its name> failed" from our handler, through Qt.
using TEntry = void (*)(TFormTest& Test);

void FileDialogTypeChange(TFormTest&) {
  const TQtUi qt;
  TComponentPtr<TOpenDialog> dialog(TComponent::Create<TOpenDialog>(nullptr));
  dialog->SetFilter(QStringLiteral("Page files (*.ryx)|*.ryx|PDF (*.pdf)|*.pdf"));
  dialog->OnTypeChange = [](TObject*) { Fail("type change failed"); };
  // The person picks the other type in the dialog's type box, then cancels.
  bool picked = false;
  QTimer::singleShot(0, [&] {
    QFileDialog* shown = ShownFileDialog();
    ASSERT_NE(shown, nullptr);
    auto* types = shown->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    picked = true;
    shown->reject();
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(picked);
  EXPECT_EQ(dialog->FilterIndex(), 2) << "the type change still counts";
}

void MenuAction(TFormTest& Test) {
  auto* menu = TComponent::Create<TPopupMenu>(Test.Form.get());
  auto* item = TComponent::Create<TMenuItem>(Test.Form.get());
  item->SetCaption(QStringLiteral("Run"));
  item->OnClick = [](TObject*) { Fail("menu click failed"); };
  menu->Items()->Add(item);
  QMenu shown;
  TMenu::BuildQMenu(menu->Items(), &shown);
  ASSERT_EQ(shown.actions().size(), 1);
  shown.actions().front()->trigger();
}

void WidgetMouseEvent(TFormTest& Test) {
  auto* panel = Test.Make<TPanel>(Test.Form.get(), Bounds(10, 10, 100, 50));
  panel->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
    Fail("mouse press failed");
  };
  Test.Form->Show();
  QTest::mouseClick(panel->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
}

void WindowCloseBox(TFormTest& Test) {
  Test.Form->OnCloseQuery = [](TObject*, bool&) { Fail("close failed"); };
  Test.Form->Show();
  Test.Form->Handle()->close();
  EXPECT_TRUE(Test.Form->Visible()) << "a failed question keeps the window";
}

void EditKeyFilter(TFormTest& Test) {
  auto* edit = Test.Make<TEdit>(Test.Form.get(), Bounds(10, 10, 120, 21));
  edit->OnKeyDown = [](TObject*, std::uint16_t&, TShiftState) { Fail("key failed"); };
  Test.Form->Show();
  QTest::keyClick(edit->Handle(), Qt::Key_A);
  edit->OnKeyDown = nullptr;
  QTest::keyClick(edit->Handle(), Qt::Key_B);
  EXPECT_EQ(edit->Text(), QStringLiteral("b")) << "the edit goes on working";
}

struct TEntryRow {
  const char* Kind;
  TEntry Raise;
  const char* Message;
};

constexpr TEntryRow EntryRows[] = {
    {"a signal of a modal Qt dialog", &FileDialogTypeChange, "type change failed"},
    {"a Qt action", &MenuAction, "menu click failed"},
    {"a widget's event", &WidgetMouseEvent, "mouse press failed"},
    {"a window's close box", &WindowCloseBox, "close failed"},
    {"an event filter", &EditKeyFilter, "key failed"},
};

TEST_F(TFormTest, EveryEntryFromQtReportsTheHandlersExceptionToTheApplication) {
  for (const TEntryRow& row : EntryRows) {
    SCOPED_TRACE(row.Kind);
    const TReportedExceptions reported;
    EXPECT_NO_THROW(row.Raise(*this));
    EXPECT_EQ(reported.Messages, QStringList{QString::fromLatin1(row.Message)});
    Form->OnCloseQuery = nullptr;
    Form->Hide();
  }
}

} // namespace
} // namespace platform
