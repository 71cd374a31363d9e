// Forms and application services: modal runs and message boxes through scripted answers,
// exception display, closing, positioning, form files, the screen and the clipboard.
#include "platform/forms/Forms.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Filer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Installs scripted answers for the test; every question must have been scripted and asked.
struct TScriptedFixture : ::testing::Test {
  // Script points into the services that SetUiServices now owns. Previous keeps the services that
  // were installed before, so TearDown can put them back. ExpectFailures lets a test that provokes
  // failures skip the empty-failures check.
  TScriptedUiServices* Script = nullptr;
  std::unique_ptr<IUiServices> Previous;
  bool ExpectFailures = false;

  void SetUp() override {
    auto services = std::make_unique<TScriptedUiServices>();
    Script = services.get();
    Previous = SetUiServices(std::move(services));
    // The title is the caption a message box uses when it is given none, as in "MessageBox: Ryx:
    // Abort Report?".
    Application()->SetTitle("Ryx");
  }
  void TearDown() override {
    // Posted messages are delivered first, so any questions they raise are counted before the
    // checks.
    DeliverPostedMessages();
    if (!ExpectFailures) {
      EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
    }
    // Every scripted answer must have been used, even in tests that expect failures.
    EXPECT_EQ(Script->Pending(), 0);
    SetUiServices(std::move(Previous));
  }
};

// Makes a parentless form named "Dialog" that owns and parents an OK button. The button is the
// default and carries mrOk, and the caller receives it through ok.
TComponentPtr<TForm> MakeDialog(TButton*& ok) {
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetName("Dialog");
  ok = TComponent::Create<TButton>(form.get());
  ok->SetParent(form.get());
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  return form;
}

TEST_F(TScriptedFixture, ShowModalIsAnsweredByTheScript) {
  TButton* ok = nullptr;
  auto form = MakeDialog(ok);
  std::vector<QString> events;
  form->OnShow = [&](TObject*) { events.push_back("show"); };
  form->OnClose = [&](TObject*, TCloseAction& action) {
    events.push_back(QStringLiteral("close %1").arg(int(action)));
  };
  // During the scripted modal run the form is visible and modal. Clicking ok sets the form's modal
  // result, so the script's mrNone leaves that result in place and ShowModal returns mrOk. "close
  // 1" is the integer value of the action OnClose received.
  Script->ExpectShowModal([&](TCustomForm& f) {
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.Modal());
    ok->Click();
    return mrNone;
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());
  EXPECT_EQ(events, (std::vector<QString>{"show", "close 1"}));

  // This answer is a fixed mrCancel paired with the form name. Asked() records each run as
  // "ShowModal: <name>".
  Script->ExpectShowModal(mrCancel, "Dialog");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(Script->Asked(), (QStringList{"ShowModal: Dialog", "ShowModal: Dialog"}));
}

TEST_F(TScriptedFixture, AModalFormThatRefusesToCloseFailsTheScript) {
  ExpectFailures = true;
  TButton* ok = nullptr;
  auto form = MakeDialog(ok);
  // CloseQuery refuses every close, so the scripted mrOk cannot end the run and the script throws
  // a message naming the form. The form still ends hidden and not modal.
  form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  Script->ExpectShowModal(mrOk);
  try {
    form->ShowModal();
    FAIL() << "the modal run ended";
  } catch (const EUnexpectedQuestion& e) {
    EXPECT_EQ(e.Message(), "ShowModal: Dialog did not close");
  }
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());
  // ShowModal on a form that is already visible throws EInvalidOperation.
  form->Show();
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(TScriptedFixture, MessageBoxesAreAnsweredInOrderAndUnexpectedOnesFail) {
  // The answers are queued in order and used in that order. A message box with an empty caption is
  // asked under the application title.
  Script->ExpectMessageBox(IDNO, "Delete").ExpectMessageBox(IDYES);
  EXPECT_EQ(FormApplication()->MessageBox("Delete the band?", "Confirm", MB_YESNO), IDNO);
  EXPECT_EQ(FormApplication()->MessageBox("Abort Report?", {}, MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(Script->Asked(), (QStringList{"MessageBox: Confirm: Delete the band?",
                                          "MessageBox: Ryx: Abort Report?"}));

  // From here on failures are expected, but TearDown still requires nothing pending, so the
  // file-dialog answer queued below must be used up.
  ExpectFailures = true;
  try {
    FormApplication()->MessageBox("Overwrite?", "Save", MB_OKCANCEL);
    FAIL() << "an unscripted question was answered";
  } catch (const EUnexpectedQuestion& e) {
    EXPECT_EQ(e.Message(), "Unexpected question: MessageBox: Save: Overwrite?");
  }
  // A queued file-dialog answer does not match ShowMessage's message box, so ShowMessage fails.
  // The answer stays queued and is used by the ExecuteFileDialog call at the end.
  Script->ExpectFileDialog([](TFileDialogRequest&) { return true; });
  EXPECT_THROW(FormApplication()->ShowMessage("Done"), EUnexpectedQuestion);
  EXPECT_EQ(Script->Failures(), (QStringList{"Unexpected question: MessageBox: Save: Overwrite?",
                                             "Unexpected question: MessageBox: Ryx: Done"}));
  TFileDialogRequest request;
  request.Filter = "Ryx File (*.ryx)|*.ryx|All Files (*.*)|*.*";
  EXPECT_TRUE(UiServices().ExecuteFileDialog(request));
}

TEST_F(TScriptedFixture, FileDialogAnswersComeBackInTheRequest) {
  // Whatever the script writes into the request comes back to the caller in that same request
  // object.
  Script->ExpectFileDialog([](TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    EXPECT_EQ(r.DefaultExt, "ryx");
    r.FileName = "/tmp/out.ryx";
    r.FilterIndex = 2;
    return true;
  });
  TFileDialogRequest request;
  request.Save = true;
  request.Title = "Save";
  request.DefaultExt = "ryx";
  ASSERT_TRUE(UiServices().ExecuteFileDialog(request));
  EXPECT_EQ(request.FileName, "/tmp/out.ryx");
  EXPECT_EQ(request.FilterIndex, 2);
}

// Raises from a posted message, as a handler failing inside the message queue does.
class TFailingComponent : public TComponent {
  // The message map links WM_USER + 7 to Fail, so delivering that posted message throws.
  RYX_CLASS(TFailingComponent, TComponent)
public:
  TFailingComponent() = default;

private:
  static void Messages(TMessageMap<TFailingComponent>& M) {
    M.On(WM_USER + 7, &TFailingComponent::Fail);
  }
  void Fail(TMessage&) { throw Exception("Handler failed"); }
};

TEST_F(TScriptedFixture, ExceptionsAreShownThroughTheServicesExceptAborts) {
  // An EAbort is handled silently and asks the services nothing.
  FormApplication()->HandleException(EAbort());
  EXPECT_TRUE(Script->Asked().isEmpty());

  Script->ExpectException("Disk full");
  FormApplication()->HandleException(Exception("Disk full"));

  TComponentPtr<TFailingComponent> failing(TComponent::Create<TFailingComponent>(nullptr));
  // The message is posted before its exception is scripted. It is delivered only when
  // ProcessMessages runs, and its exception is then shown as the second question.
  PostMessage(failing.get(), WM_USER + 7);
  Script->ExpectException("Handler failed");
  FormApplication()->ProcessMessages();
  EXPECT_EQ(Script->Asked(), (QStringList{"Exception: Disk full", "Exception: Handler failed"}));
}

// The Qt dialogs where nobody sees them (the offscreen platform): an exception's message goes to
// the standard error at once instead of a box that waits for ever.
TEST(QtUiServicesTest, WithoutADisplayExceptionsGoToTheStandardError) {
  // The test relies on the offscreen platform, where CanAsk() is false.
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  std::unique_ptr<IUiServices> previous = SetUiServices(std::make_unique<TQtUiServices>());
  EXPECT_FALSE(UiServices().CanAsk());
  Application()->SetTitle("Ryx");
  ::testing::internal::CaptureStderr();
  FormApplication()->HandleException(Exception("Disk full"));
  // The message is written as "<title>: <message>" with a trailing newline.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ryx: Disk full\n");
  SetUiServices(std::move(previous));
}

TEST_F(TScriptedFixture, CloseFollowsTheCloseAction) {
  struct TCase {
    const char* Name;
    bool CanClose;
    TCloseAction Action;
    bool VisibleAfter;
    bool FreedAfterMessages;
    TWindowState State;
  };
  // OnClose always starts with caHide, and the handler swaps in the row's action. When CloseQuery
  // refuses, OnClose is not called. caMinimize keeps the form visible but minimised. caFree frees
  // the form only once posted messages are delivered, not during Close.
  const TCase cases[] = {
      {"hide", true, caHide, false, false, wsNormal},
      {"none keeps it open", true, caNone, true, false, wsNormal},
      {"refused by CloseQuery", false, caHide, true, false, wsNormal},
      {"minimise", true, caMinimize, true, false, wsMinimized},
      {"free", true, caFree, true, true, wsNormal},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The form is raw and is freed at the end of its row if it is still alive.
    auto* form = TComponent::Create<TForm>(nullptr);
    TComponentRef<TForm> ref(form);
    int closes = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = c.CanClose; };
    form->OnClose = [&](TObject*, TCloseAction& action) {
      ++closes;
      EXPECT_EQ(action, caHide);
      action = c.Action;
    };
    form->Show();
    form->Close();
    EXPECT_EQ(closes, c.CanClose ? 1 : 0);
    EXPECT_EQ(form->Visible(), c.VisibleAfter);
    EXPECT_EQ(form->WindowState(), c.State);
    EXPECT_NE(ref.Get(), nullptr) << "freed before the posted release arrived";
    DeliverPostedMessages();
    EXPECT_EQ(ref.Get() == nullptr, c.FreedAfterMessages);
    // Survivors are freed so that each row starts from the same screen form list.
    if (ref.Get()) form->Free();
  }
}

// The desktop's modal loop: a dialog over a form ends by its own button (clicked from Qt's event
// loop, or by the dialog hiding itself), and then no window is blocked: the form takes input.
TEST(FormTest, AModalDialogThatEndsLeavesItsOwnerTakingInput) {
  TComponentPtr<TForm> owner(TComponent::Create<TForm>(nullptr));
  owner->SetBounds(0, 0, 300, 200);
  // The owner is shown so that the modal dialog has a window to block.
  owner->Show();
  TButton* ok = nullptr;
  TComponentPtr<TForm> dialog = MakeDialog(ok);
  dialog->SetBounds(20, 20, 200, 100);
  // A zero-delay timer fires from inside the loop ShowModal runs, so OK is clicked from Qt's event
  // loop.
  QTimer::singleShot(0, [ok] { ok->Click(); });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the owner is still blocked";
  EXPECT_FALSE(dialog->Visible());

  // A dialog whose own code only hides it ends its loop as cancelled.
  QTimer::singleShot(0, [&dialog] { dialog->Hide(); });
  // A dialog that only hides itself ends its modal run with mrCancel.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(FormTest, ScreenCentredFormsAreCentredOnTheScreen) {
  // On a 1000×800 screen, a 200×100 centred form sits at left (1000-200)/2 = 400 and top
  // (800-100)/2 = 350.
  Screen()->SetSize(1000, 800);
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetBounds(5, 5, 200, 100);
  form->SetPosition(poScreenCenter);
  form->Show();
  EXPECT_EQ(form->BoundsRect(), Bounds(400, 350, 200, 100));
  // Showing the form makes it the screen's active form.
  EXPECT_EQ(Screen()->ActiveForm(), form.get());
  Screen()->SetSize(0, 0);
}

// The title bar's buttons follow BorderIcons and the border; a form file holds them only when
// they differ from the default.
TEST(FormTest, BorderIconsChooseTheTitleBarButtons) {
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetName(QStringLiteral("Tool1"));
  // HandleNeeded creates the widget so that its window flags can be read in each row.
  form->HandleNeeded();
  struct TCase {
    const char* Name;
    TFormBorderStyle Border;
    TBorderIcons Icons;
    bool Close, Minimize, Maximize;
  };
  // Without biSystemMenu there are no title-bar buttons at all. bsDialog drops the minimise and
  // maximise buttons even when the icons ask for them.
  const TCase cases[] = {
      {"default", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true, true, true},
      {"system menu only", bsSizeable, {biSystemMenu}, true, false, false},
      {"system menu and maximise", bsSizeable, {biSystemMenu, biMaximize}, true, false, true},
      {"no system menu: no buttons", bsSizeable, {biMinimize, biMaximize}, false, false, false},
      {"a dialog has no size buttons", bsDialog, {biSystemMenu, biMaximize}, true, false, false},
  };
  for (const TCase& c : cases) {
    form->SetBorderStyle(c.Border);
    form->SetBorderIcons(c.Icons);
    const Qt::WindowFlags flags = form->Handle()->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.Close) << c.Name;
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.Minimize) << c.Name;
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.Maximize) << c.Name;
  }

  // With the default icons, BorderIcons is left out of the form file. A one-item set is written as
  // "[biSystemMenu]" and reads back the same.
  form->SetBorderStyle(bsSizeable);
  form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  TWriter plain;
  plain.WriteRootComponent(form.get());
  EXPECT_FALSE(plain.Text().contains(QStringLiteral("BorderIcons"))) << plain.Text().toStdString();
  form->SetBorderIcons(TBorderIcons{biSystemMenu});
  TWriter writer;
  writer.WriteRootComponent(form.get());
  EXPECT_TRUE(writer.Text().contains(QStringLiteral("BorderIcons = [biSystemMenu]\n")))
      << writer.Text().toStdString();
  TReader reader(writer.Text());
  TComponentPtr<TComponent> copy(reader.ReadRootComponent(nullptr));
  EXPECT_EQ(As<TForm>(copy.get())->BorderIcons(), TBorderIcons{biSystemMenu});
}

TEST(FormTest, TheScreenListsTheFormsThatExist) {
  // Creating a form adds it at the end of the screen's list, at index before, and Free removes it
  // again.
  const int before = Screen()->FormCount();
  auto* form = TComponent::Create<TForm>(nullptr);
  EXPECT_EQ(Screen()->FormCount(), before + 1);
  EXPECT_EQ(Screen()->Forms(before), form);
  form->Free();
  EXPECT_EQ(Screen()->FormCount(), before);
}

// Counts its widget going away (an override only the full class answers).
class TTrackedPanel : public TPanel {
  RYX_CLASS(TTrackedPanel, TPanel)
public:
  explicit TTrackedPanel(TComponent* AOwner) : TPanel(AOwner) {}
  int* WidgetsDestroyed = nullptr;

protected:
  // Counts through the pointer the test sets before the widget is destroyed, then lets the panel
  // do its own teardown.
  void WidgetDestroying() override {
    ++*WidgetsDestroyed;
    TPanel::WidgetDestroying();
  }
};

TEST(FormTest, OnDestroyFiresOnceAndControlsLeaveAtFullTypeHoweverTheFormIsFreed) {
  // For each way of freeing, OnDestroy runs once while the panel is still on the form. The panel's
  // override also runs, so its widget goes while it is still a TTrackedPanel.
  enum class TWay { Free, OwnerFreed, ComponentPtr };
  struct TCase {
    const char* Name;
    TWay Way;
  };
  static constexpr TCase cases[] = {
      {"Free", TWay::Free},
      {"freed by its owner", TWay::OwnerFreed},
      {"TComponentPtr", TWay::ComponentPtr},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    TComponentPtr<TComponent> owner(TComponent::Create(nullptr));
    auto* form = TComponent::Create<TForm>(row.Way == TWay::OwnerFreed ? owner.get() : nullptr);
    auto* panel = TComponent::Create<TTrackedPanel>(form);
    int widgetsDestroyed = 0;
    panel->WidgetsDestroyed = &widgetsDestroyed;
    panel->SetParent(form);
    // Calling Handle on the form creates the panel's widget as well, so there is a widget for
    // WidgetDestroying to report.
    form->Handle(); // the panel gets its widget too
    int fired = 0;
    int controlsSeen = -1;
    form->OnDestroy = [&](TObject* sender) {
      ++fired;
      EXPECT_EQ(sender, form);
      controlsSeen = form->ControlCount();
    };
    TComponentRef<TForm> ref(form);

    switch (row.Way) {
    case TWay::Free:
      form->Free();
      break;
    case TWay::OwnerFreed:
      owner.reset();
      break;
    case TWay::ComponentPtr:
      // A temporary TComponentPtr takes over the form, and reset frees it.
      TComponentPtr<TForm>{form}.reset();
      break;
    }

    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(controlsSeen, 1) << "the controls must still be on the form";
    EXPECT_EQ(widgetsDestroyed, 1);
  }
}

TEST_F(TScriptedFixture, AFailingOnDestroyIsShownAndTheFormIsFreedAllTheSame) {
  auto* form = TComponent::Create<TForm>(nullptr);
  TComponentRef<TForm> ref(form);
  // OnDestroy throws, and the exception is shown through the services, yet Free still frees the
  // form.
  form->OnDestroy = [](TObject*) { throw Exception("Settings not saved"); };
  Script->ExpectException("Settings not saved");
  form->Free();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(Script->Asked(), QStringList{"Exception: Settings not saved"});
}

TEST(FormTest, ClipboardKeepsText) {
  // The clipboard returns the text as it was set, and Clear leaves HasText false.
  Clipboard()->SetAsText("object Label1: TJexvarlabel");
  EXPECT_EQ(Clipboard()->AsText(), "object Label1: TJexvarlabel");
  EXPECT_TRUE(Clipboard()->HasText());
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasText());
}

// --- form files --------------------------------------------------------------------------------

TEST(FormFileTest, AFormWithScrollBarsKeepsItsSizeFromSaveToSave) {
  // A 400×300 panel on a 320×223 client area brings up the horizontal scroll bar. The file must
  // keep ClientHeight 223, and reading and rewriting the form twice must give the same text and
  // height each time.
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetName("Form1");
  form->SetClientWidth(320);
  form->SetClientHeight(223);
  auto* wide = TComponent::Create<TPanel>(form.get());
  wide->SetName("Wide");
  wide->SetParent(form.get());
  wide->SetBounds(8, 8, 400, 300);
  ASSERT_TRUE(form->HorzScrollBar()->IsScrollBarVisible());
  QString text = WriteComponentToText(form.get());
  EXPECT_TRUE(text.contains("  ClientHeight = 223\n")) << text.toStdString();
  for (int round = 0; round < 2; ++round) {
    TComponentPtr<TComponent> copy(ReadComponentFromText(text));
    EXPECT_EQ(dynamic_cast<TForm*>(copy.get())->Height(), form->Height());
    EXPECT_EQ(WriteComponentToText(copy.get()), text) << "round " << round;
    text = WriteComponentToText(copy.get());
  }
}

// A position or size beyond the largest a widget may have is a form error naming the line and
// the range; the largest one either way is taken.
TEST(FormFileTest, PositionsAndSizesBeyondTheLargestAreRefused) {
  struct TCase {
    const char* Property; // of the panel, or of the form after "Form1."
    const char* Value;
    const char* Message; // empty: read
  };
  constexpr TCase cases[] = {
      {"Width", "2147483647",
       "Line 4: Width = 2147483647 is out of range (-16777215 to 16777215 pixels)"},
      {"Height", "2147483647",
       "Line 4: Height = 2147483647 is out of range (-16777215 to 16777215 pixels)"},
      {"Left", "-2147483648",
       "Line 4: Left = -2147483648 is out of range (-16777215 to 16777215 pixels)"},
      {"Top", "16777216", "Line 4: Top = 16777216 is out of range (-16777215 to 16777215 pixels)"},
      {"Form1.ClientWidth", "2147483647",
       "Line 2: ClientWidth = 2147483647 is out of range (-16777215 to 16777215 pixels)"},
      {"Form1.Height", "-2147483647",
       "Line 2: Height = -2147483647 is out of range (-16777215 to 16777215 pixels)"},
      {"Width", "16777215", ""},
      {"Left", "-16777215", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Property);
    const QString property = QLatin1String(c.Property);
    // "Form1." is 6 characters long, and mid(6) drops it to leave the form's own property name.
    const bool onForm = property.startsWith(QLatin1String("Form1."));
    const QString line =
        QStringLiteral("%1 = %2").arg(property.mid(onForm ? 6 : 0), QLatin1String(c.Value));
    const QString text = QStringLiteral("object Form1: TForm\n  %1\n  object P: TPanel\n    %2\n"
                                        "  end\nend\n")
                             .arg(onForm ? line : QStringLiteral("Tag = 1"),
                                  onForm ? QStringLiteral("Tag = 2") : line);
    QString error;
    try {
      TComponentPtr<TComponent> form(ReadComponentFromText(text));
      auto* panel = dynamic_cast<TControl*>(form->FindComponent(QStringLiteral("P")));
      ASSERT_NE(panel, nullptr);
      // For values that were read, BoundsRect must agree with Width and Height.
      const TRect r = panel->BoundsRect();
      EXPECT_EQ(r.Width(), panel->Width());
      EXPECT_EQ(r.Height(), panel->Height());
    } catch (const EReadError& e) {
      error = e.Message();
    }
    // When nothing was thrown, error stays empty, which matches the rows whose message is "".
    EXPECT_EQ(error.toStdString(), c.Message);
  }
}

// Writing nests each child "object" two spaces deeper. Reading restores parents, bounds and
// colours without creating widgets, and writing the copy gives the same text.
TEST(FormFileTest, NestedPanelsAndLabelsRoundTrip) {
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetName("Form1");
  form->SetCaption("Report");
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  auto* outer = TComponent::Create<TPanel>(form.get());
  outer->SetName("Outer");
  outer->SetParent(form.get());
  outer->SetAlign(alTop);
  outer->SetHeight(120);
  outer->SetBevelInner(bvLowered);
  auto* inner = TComponent::Create<TPanel>(form.get());
  inner->SetName("Inner");
  inner->SetParent(outer);
  inner->SetBounds(10, 10, 100, 50);
  inner->SetColor(clWhite);
  auto* label = TComponent::Create<TLabel>(form.get());
  label->SetName("Label1");
  label->SetParent(inner);
  label->SetCaption("Total");
  label->SetBounds(4, 6, 40, 13);
  label->SetAutoSize(false);

  TWriter writer;
  writer.WriteRootComponent(form.get());
  const QString text = writer.Text();
  EXPECT_TRUE(text.contains("object Form1: TForm\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("  object Outer: TPanel\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("    Align = alTop\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("    object Inner: TPanel\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("      object Label1: TLabel\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("        Caption = 'Total'\n")) << text.toStdString();

  TReader reader(text);
  TComponentPtr<TComponent> copy(reader.ReadRootComponent(nullptr));
  auto* form2 = dynamic_cast<TForm*>(copy.get());
  ASSERT_NE(form2, nullptr);
  auto* outer2 = dynamic_cast<TPanel*>(form2->FindComponent("Outer"));
  auto* inner2 = dynamic_cast<TPanel*>(form2->FindComponent("Inner"));
  auto* label2 = dynamic_cast<TLabel*>(form2->FindComponent("Label1"));
  ASSERT_TRUE(outer2 && inner2 && label2);
  EXPECT_EQ(outer2->Parent(), form2);
  EXPECT_EQ(inner2->Parent(), outer2);
  EXPECT_EQ(label2->Parent(), inner2);
  EXPECT_EQ(form2->Caption(), "Report");
  EXPECT_EQ(form2->ClientWidth(), 300);
  // Outer is aligned to the top, so it spans the full 300-pixel client width at its height of 120.
  EXPECT_EQ(outer2->BoundsRect(), Bounds(0, 0, 300, 120));
  EXPECT_EQ(inner2->BoundsRect(), Bounds(10, 10, 100, 50));
  EXPECT_EQ(inner2->Color(), clWhite);
  EXPECT_EQ(outer2->BevelInner(), bvLowered);
  EXPECT_EQ(label2->BoundsRect(), Bounds(4, 6, 40, 13));
  EXPECT_EQ(label2->Caption(), "Total");
  // The label sets no colour of its own, and after reading it shows Inner's clWhite.
  EXPECT_EQ(label2->Color(), clWhite);
  EXPECT_FALSE(form2->HandleAllocated());

  TWriter again;
  again.WriteRootComponent(form2);
  EXPECT_EQ(again.Text(), text);
}

TEST(FormFileTest, AFormDesignedAtAnotherResolutionIsScaledToTheScreen) {
  // The form was designed at 120 pixels per inch and is shown at 96, so each size is multiplied by
  // 96/120 = 0.8: 600 becomes 480, 300 becomes 240, Left 120 becomes 96, and Width 240 becomes
  // 192. PixelsPerInch becomes the screen's value.
  ASSERT_EQ(Screen()->PixelsPerInch(), 96);
  const QString text = "object Big: TForm\n"
                       "  ClientWidth = 600\n"
                       "  ClientHeight = 300\n"
                       "  PixelsPerInch = 120\n"
                       "  object Box: TPanel\n"
                       "    Left = 120\n"
                       "    Top = 60\n"
                       "    Width = 240\n"
                       "    Height = 30\n"
                       "  end\n"
                       "end\n";
  TComponentPtr<TForm> form(TCustomForm::CreateForm<TForm>(nullptr, text));
  EXPECT_EQ(form->ClientWidth(), 480);
  EXPECT_EQ(form->ClientHeight(), 240);
  EXPECT_EQ(form->PixelsPerInch(), 96);
  EXPECT_EQ(form->Controls(0)->BoundsRect(), Bounds(96, 48, 192, 24));

  // With Scaled = False the designed numbers are kept as they are.
  TComponentPtr<TForm> unscaled(TCustomForm::CreateForm<TForm>(
      nullptr,
      QString(text).replace("PixelsPerInch = 120\n", "PixelsPerInch = 120\n  Scaled = False\n")));
  EXPECT_EQ(unscaled->ClientWidth(), 600);
  EXPECT_EQ(unscaled->Controls(0)->BoundsRect(), Bounds(120, 60, 240, 30));
}

TEST(FormFileTest, AControlNestedInAGraphicControlIsAReadError) {
  const QString text = "object Bad: TForm\n"
                       "  object Label1: TLabel\n"
                       "    object Label2: TLabel\n"
                       "    end\n"
                       "  end\n"
                       "end\n";
  try {
    TReader reader(text);
    TComponentPtr<TComponent> form(reader.ReadRootComponent(nullptr));
    FAIL() << "the form was read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(),
              "Line 3: Control Label2 cannot be placed on Label1, which is not a windowed control");
  }
}

// A form whose designed layout binds its own handler.
class TGreetingForm : public TForm {
  // The method table maps handler names found in a form file to member functions, so "OnCreate =
  // FormCreate" binds to FormCreate. Each event records whether the handle existed at that moment.
  RYX_CLASS(TGreetingForm, TForm)
public:
  explicit TGreetingForm(TComponent* AOwner) : TForm(AOwner) {}
  QStringList Events;

private:
  static void Methods(TMethodTable<TGreetingForm>& M) {
    M.Method("FormCreate", &TGreetingForm::FormCreate);
    M.Method("FormShow", &TGreetingForm::FormShow);
  }
  void FormCreate(TObject*) { Events << QStringLiteral("create %1").arg(HandleAllocated()); }
  void FormShow(TObject*) { Events << QStringLiteral("show %1").arg(HandleAllocated()); }
};

TEST(FormFileTest, CreateFormReadsTheLayoutThenFiresOnCreateThenShows) {
  // CreateForm reads the layout and fires OnCreate before any widget exists ("create 0"). Because
  // the file sets Visible, it then shows the form, which now has its handle ("show 1").
  const QString text = "object Greeting: TGreetingForm\n"
                       "  Caption = 'Hello'\n"
                       "  Visible = True\n"
                       "  OnCreate = FormCreate\n"
                       "  OnShow = FormShow\n"
                       "  object Label1: TLabel\n"
                       "    Caption = 'World'\n"
                       "  end\n"
                       "end\n";
  TComponentPtr<TGreetingForm> form(TCustomForm::CreateForm<TGreetingForm>(nullptr, text));
  EXPECT_EQ(form->Name(), "Greeting");
  EXPECT_EQ(form->Caption(), "Hello");
  // A form read as visible shows only after OnCreate.
  EXPECT_EQ(form->Events, (QStringList{"create 0", "show 1"}));
  EXPECT_TRUE(form->Handle()->isVisible());
  ASSERT_EQ(form->ControlCount(), 1);
  EXPECT_EQ(form->Controls(0)->Caption(), "World");
}

} // namespace
