// Edits, masked edits and memos: the text model, typing through the Qt editors, key handlers.
#include "platform/forms/Edits.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/RecordingDC.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include "platform/rtl/Application.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace platform;

namespace {

using TEditTest = TFormTest;

// OnChange fires for SetText as well as for each typed character, so typing "cd" after "ab" adds
// "abc" and then "abcd".
TEST_F(TEditTest, TextFromCodeAndFromTypingFiresOnChange) {
  auto* edit = Make<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  QStringList seen;
  edit->OnChange = [&](TObject*) { seen << edit->Text(); };
  edit->SetText(QStringLiteral("ab"));
  EXPECT_EQ(seen, QStringList{"ab"});

  Form->Show();
  // The QLineEdit exists only once the form is shown, and qobject_cast returns null if the handle
  // is some other widget.
  auto* line = qobject_cast<QLineEdit*>(edit->Handle());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QStringLiteral("ab"));
  line->setFocus();
  // end(false) puts the cursor after the existing text without selecting it, so the typed keys
  // append instead of replacing.
  line->end(false);
  QTest::keyClicks(line, QStringLiteral("cd"));
  EXPECT_EQ(edit->Text(), QStringLiteral("abcd"));
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(seen, (QStringList{"ab", "abc", "abcd"}));

  edit->SelectAll();
  EXPECT_EQ(edit->SelText(), QStringLiteral("abcd"));
  // ClearSelection deletes the selected text, here all of it, which leaves the edit empty.
  edit->ClearSelection();
  EXPECT_EQ(edit->Text(), QString());
}

TEST_F(TEditTest, MaxLengthAndReadOnlyLimitTypingOnly) {
  auto* edit = Make<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  // MaxLength limits only what is typed: "12345" becomes "123", while SetText below keeps the
  // longer text.
  edit->SetMaxLength(3);
  Form->Show();
  auto* line = static_cast<QLineEdit*>(edit->Handle());
  QTest::keyClicks(line, QStringLiteral("12345"));
  EXPECT_EQ(edit->Text(), QStringLiteral("123"));
  edit->SetText(QStringLiteral("longer than three"));
  EXPECT_EQ(edit->Text(), QStringLiteral("longer than three")) << "code is not cut";

  edit->SetText(QString());
  // With ReadOnly set, the typed "x" is refused and the text stays empty.
  edit->SetReadOnly(true);
  QTest::keyClicks(line, QStringLiteral("x"));
  EXPECT_EQ(edit->Text(), QString());
}

TEST_F(TEditTest, KeyHandlersSeeTypedKeysFirstAndMayEatThem) {
  auto* edit = Make<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  std::vector<std::uint16_t> downs;
  // OnKeyDown receives virtual key codes, which are upper-case letters, and setting the code to 0
  // eats the key before the editor gets it.
  edit->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    downs.push_back(key);
    if (key == 'X') key = 0;
  };
  // OnKeyPress receives the character, and a null QChar eats it, so "z" never reaches the text.
  edit->OnKeyPress = [&](TObject*, QChar& key) {
    if (key == QLatin1Char('z')) key = QChar();
  };
  Form->Show();
  QTest::keyClicks(edit->Handle(), QStringLiteral("axbzc"));
  EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
  // 'Z' still appears here because OnKeyDown runs before OnKeyPress eats the character.
  EXPECT_EQ(downs, (std::vector<std::uint16_t>{'A', 'X', 'B', 'Z', 'C'}));
}

TEST_F(TEditTest, CharCaseConvertsTypedAndExistingText) {
  auto* edit = Make<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  edit->SetText(QStringLiteral("Mixed"));
  // Setting CharCase converts the existing text at once. Later typed lower-case letters arrive
  // upper-cased, so "ab" appends "AB".
  edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(edit->Text(), QStringLiteral("MIXED"));
  Form->Show();
  auto* line = static_cast<QLineEdit*>(edit->Handle());
  line->end(false);
  QTest::keyClicks(line, QStringLiteral("ab"));
  EXPECT_EQ(edit->Text(), QStringLiteral("MIXEDAB"));
}

// --- masked edits -------------------------------------------------------------------------------

struct TMaskCase {
  // Value is what SetText receives, EditText is the shown text with literals and blanks, and Text
  // is what reading the value back gives.
  const char* Name;
  const char* Mask;
  const char* Value;
  const char* EditText;
  const char* Text;
};

TEST_F(TEditTest, AMaskShapesTheValueIntoEditTextAndBack) {
  // The second mask field decides whether literals stay in Text: with 1, "(123) 456" keeps its
  // brackets; with 0, Text holds only "123456". The third field is the blank shown in empty
  // positions: "12" in "000-000;0;*" shows "12*-***". '>' upper-cases the letter positions. An
  // empty mask leaves the text as it is.
  const TMaskCase cases[] = {
      {"literals saved", "(000) 000;1;_", "(123) 456", "(123) 456", "(123) 456"},
      {"literals not saved", "(000) 000;0;_", "123456", "(123) 456", "123456"},
      {"unfilled positions show the blank", "000-000;0;*", "12", "12*-***", "12"},
      {"upper case", ">LL;0;_", "ab", "AB", "AB"},
      {"no mask: plain text", "", "as is", "as is", "as is"},
  };
  for (const TMaskCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* edit = Make<TMaskEdit>(Form.get(), Bounds(10, 10, 120, 21));
    edit->SetEditMask(QString::fromLatin1(c.Mask));
    edit->SetText(QString::fromLatin1(c.Value));
    EXPECT_EQ(edit->EditText(), QString::fromLatin1(c.EditText));
    EXPECT_EQ(edit->Text(), QString::fromLatin1(c.Text));
    // Each row frees its edit, so the next row starts with a fresh control.
    edit->Free();
  }
}

TEST_F(TEditTest, TypingIntoAMaskFillsInputPositionsAndRefusesWrongCharacters) {
  auto* edit = Make<TMaskEdit>(Form.get(), Bounds(10, 10, 120, 21));
  // Before anything is typed, each input position shows the blank '_', and IsComplete is false
  // until every position is filled.
  edit->SetEditMask(QStringLiteral("00:00;0;_"));
  EXPECT_EQ(edit->EditText(), QStringLiteral("__:__"));
  EXPECT_FALSE(edit->IsComplete());
  Form->Show();
  auto* line = static_cast<QLineEdit*>(edit->Handle());
  line->setCursorPosition(0);
  // 'a' is refused at a digit position, so "1a2" fills only "12". Typing "34" then passes over the
  // ':' literal to fill the last two positions.
  QTest::keyClicks(line, QStringLiteral("1a2"));
  EXPECT_EQ(edit->EditText(), QStringLiteral("12:__")) << "the letter is refused";
  QTest::keyClicks(line, QStringLiteral("34"));
  EXPECT_EQ(edit->EditText(), QStringLiteral("12:34"));
  EXPECT_EQ(edit->Text(), QStringLiteral("1234"));
  EXPECT_TRUE(edit->IsComplete());
  // Backspace at the end blanks the last input position, giving "12:3_".
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_EQ(edit->EditText(), QStringLiteral("12:3_"));
  // Position 2 lies between "12" and ":". Backspace there blanks the '2' at index 1 and leaves the
  // literal in place.
  line->setCursorPosition(2);
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_EQ(edit->EditText(), QStringLiteral("1_:3_")) << "backspace skips the literal";
}

// --- memos --------------------------------------------------------------------------------------

TEST_F(TEditTest, AMemoKeepsLinesAndTheEditorInStep) {
  // Each Lines()->Add fires OnChange once. Text ends every line with a break ("one\ntwo\n"), while
  // the editor's plain text has no trailing break.
  auto* memo = Make<TMemo>(Form.get(), Bounds(10, 10, 200, 100));
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  memo->Lines()->Add(QStringLiteral("one"));
  memo->Lines()->Add(QStringLiteral("two"));
  EXPECT_EQ(memo->Text(), QStringLiteral("one\ntwo\n"));
  EXPECT_EQ(changes, 2);

  // WordWrap false maps to NoWrap. ssVertical keeps the vertical bar always on and the horizontal
  // bar always off.
  memo->SetWordWrap(false);
  memo->SetScrollBars(ssVertical);
  Form->Show();
  auto* editor = qobject_cast<QPlainTextEdit*>(memo->Handle());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The default bsSingle gives the editor a frame, and switching to bsNone on the live widget
  // removes it.
  EXPECT_EQ(memo->BorderStyle(), bsSingle);
  EXPECT_NE(editor->frameShape(), QFrame::NoFrame);
  memo->SetBorderStyle(bsNone);
  EXPECT_EQ(editor->frameShape(), QFrame::NoFrame);

  // A Return and "three" typed at the end of the editor flow back into Lines as a third line.
  editor->moveCursor(QTextCursor::End);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("three"));
  EXPECT_EQ(memo->Lines()->ToStringList(), (QStringList{"one", "two", "three"}));

  // Deleting from Lines updates the editor, leaving "two\nthree".
  memo->Lines()->Delete(0);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("two\nthree"));

  // Once the memo is read-only, typed text is refused and the line count stays at 2.
  memo->SetReadOnly(true);
  QTest::keyClicks(editor, QStringLiteral("x"));
  EXPECT_EQ(memo->Lines()->Count(), 2);
}

// With WantReturns on, Return in the memo starts a new line and does not press the default OK
// button. Escape still reaches the cancel button and sets mrCancel.
TEST_F(TEditTest, ReturnInAMemoStartsANewLineUnlessTheMemoLeavesItToTheForm) {
  auto* memo = Make<TMemo>(Form.get(), Bounds(10, 10, 200, 100));
  auto* ok = Make<TButton>(Form.get(), Bounds(10, 120, 75, 25));
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Make<TButton>(Form.get(), Bounds(90, 120, 75, 25));
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  Form->Show();
  auto* editor = qobject_cast<QPlainTextEdit*>(memo->Handle());
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  QTest::keyClicks(editor, QStringLiteral("SELECT 1"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("FROM t"));
  EXPECT_EQ(memo->Lines()->ToStringList(), (QStringList{"SELECT 1", "FROM t"}));
  EXPECT_EQ(Form->ModalResult(), mrNone);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(Form->ModalResult(), mrCancel);

  // The modal result is reset so that the next check sees only what Return does.
  Form->SetModalResult(mrNone);
  // With WantReturns off, Return goes to the default button, which gives mrOk, and no line is
  // added.
  memo->SetWantReturns(false);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(memo->Lines()->Count(), 2);
}

// Deletes the widgets whose deletion was handed to Qt.
void FlushDeferredDeletes() {
  // Delivers the pending deleteLater deletions now, instead of waiting for an event loop to do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TEditTest, HandlersMayFreeTheirEditWhileQtIsStillInItsKeyHandling) {
  // Each way a handler runs inside the editor's own key handling or signal.
  enum class TWay { OnChangeOfEdit, OnKeyPressOfEdit, OnKeyDownOfMaskEdit, OnChangeOfMemo };
  // In each way, the control is freed from inside a handler that Qt's key handling or signal is
  // still running. The component must be gone at once: the ref reads null and the form has no
  // controls. The QWidget itself is deleted only when the deferred deletes are flushed.
  for (TWay way : {TWay::OnChangeOfEdit, TWay::OnKeyPressOfEdit, TWay::OnKeyDownOfMaskEdit,
                   TWay::OnChangeOfMemo}) {
    SCOPED_TRACE(static_cast<int>(way));
    TWinControl* control = nullptr;
    // freeIt captures control by reference, so it frees whichever control the chosen branch
    // assigns below.
    const auto freeIt = [&] { control->Free(); };
    if (way == TWay::OnChangeOfMemo) {
      auto* memo = Make<TMemo>(Form.get(), Bounds(10, 10, 120, 60));
      memo->OnChange = [&](TObject*) { freeIt(); };
      control = memo;
    } else if (way == TWay::OnKeyDownOfMaskEdit) {
      auto* edit = Make<TMaskEdit>(Form.get(), Bounds(10, 10, 120, 21));
      edit->SetEditMask(QStringLiteral("000;0;_"));
      edit->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { freeIt(); };
      control = edit;
    } else {
      auto* edit = Make<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
      if (way == TWay::OnChangeOfEdit)
        edit->OnChange = [&](TObject*) { freeIt(); };
      else
        edit->OnKeyPress = [&](TObject*, QChar&) { freeIt(); };
      control = edit;
    }
    // The ref reads null once the control is freed, so the test can see the freeing without using
    // the pointer.
    TComponentRef<TWinControl> ref(control);
    Form->Show();
    // QPointer clears itself when the QWidget is deleted, which shows when Qt has really removed
    // the widget.
    QPointer<QWidget> widget = control->Handle();
    // The digit 5 fits the "000" mask and is accepted by the plain edits, so every way's handler
    // is reached.
    QTest::keyClick(widget.data(), Qt::Key_5);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(Form->ControlCount(), 0);
    FlushDeferredDeletes();
    EXPECT_TRUE(widget.isNull()) << "the widget goes once Qt is done with it";
  }
}

TEST_F(TEditTest, ExceptionsFromKeyHandlersGoToTheApplicationNotThroughQt) {
  // TReportedExceptions collects the messages the application is asked to report. A failing 'a'
  // key-down is reported and the key is dropped. The EAbort from 'b' is dropped without a report.
  // 'c' reaches the text before OnChange fails, so its failure is reported and the text stays "c".
  TReportedExceptions reported;
  auto* edit = Make<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  edit->OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) {
    if (key == 'A') throw Exception(QStringLiteral("key down failed"));
  };
  edit->OnKeyPress = [](TObject*, QChar& key) {
    if (key == QLatin1Char('b')) throw EAbort(QStringLiteral("silent"));
  };
  edit->OnChange = [&](TObject*) {
    if (edit->Text() == QLatin1String("c")) throw Exception(QStringLiteral("change failed"));
  };
  Form->Show();
  auto* line = static_cast<QLineEdit*>(edit->Handle());
  QTest::keyClicks(line, QStringLiteral("abc"));
  EXPECT_EQ(reported.Messages, (QStringList{"key down failed", "change failed"}));
  // Keys whose handlers failed do not reach the editor; the edit goes on working.
  EXPECT_EQ(edit->Text(), QStringLiteral("c"));
  // After the failed handlers, typing still works and appends normally.
  QTest::keyClicks(line, QStringLiteral("d"));
  EXPECT_EQ(edit->Text(), QStringLiteral("cd"));
}

TEST_F(TEditTest, EditsPaintTheirTextWithoutAWidget) {
  auto* edit = Make<TEdit>(Form.get(), Bounds(0, 0, 100, 21));
  edit->SetText(QStringLiteral("shown"));
  TRecordingDC dc;
  // PaintTo draws into the recording DC, and the test looks for a draw record carrying the edit's
  // text.
  edit->PaintTo(dc, 0, 0);
  bool found = false;
  for (const TDcRecord& r : dc.DrawRecords())
    found = found || r.Text == QStringLiteral("shown");
  EXPECT_TRUE(found);
  // Painting did not create a widget for the edit.
  EXPECT_FALSE(edit->HandleAllocated());
}

} // namespace
