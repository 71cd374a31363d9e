// Tests of the windows around a report run: the report button with its overrides, the
// destination dialog the report asks with, the print-status window of a pass, and the viewer
// that shows a report while it is generated (with Stop). Dialogs are answered from a script;
// screenshots of the destination dialog and the status window are written next to the program.
#include "ryxcore/report/JexBtn.h"
#include "ryxcore/report/JexDest.h"
#include "ryxcore/report/JexRepView.h"
#include "ryxcore/report/JexStat.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"
#include "tests/ryxcore/output/ViewerSupport.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include "ryxcore/output/RyxFileFiler.h"
#include "ryxcore/output/RyxMeter.h"
#include "ryxcore/output/RyxPrev.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Filer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace ryx {
namespace {

using report_test::TReportFixture;
using viewer_test::Pump;
using viewer_test::TScriptedUi;

// Each test starts with one scripted printer installed and a report of 120 records, each printing
// a "row" label on the detail band, so a full run spans three pages at 45 rows a page.
class JexRunWindowsTest : public testing::ScriptedPrinterTest {
protected:
  void SetUp() override {
    // The widget application has to exist before the tests create buttons, dialogs, status windows
    // and viewers, and before they grab screenshots.
    platform::EnsureWidgetApplication();
    // A single printer; the dialog test later installs an empty list to see how the destination
    // dialog behaves with no printer at all.
    Install({Office()});
    R.FillRows(120);
    R.TextLabel(R.Detail, QStringLiteral("row"));
  }
  void TearDown() override {
    // Events still queued are run first, so forms freed by a deferred deletion are gone before the
    // base fixture's teardown.
    Pump();
    ScriptedPrinterTest::TearDown();
  }

  // The viewer the last run opened (owned by the application), null when none.
  static TJexViewer* OpenViewer() {
    // The scan runs from the highest form index down, so a viewer at a later index is found before
    // an earlier one.
    for (int i = platform::Screen()->FormCount() - 1; i >= 0; --i)
      if (auto* v = dynamic_cast<TJexViewer*>(platform::Screen()->Forms(i))) return v;
    return nullptr;
  }

  TReportFixture R;
};

// The button's own settings (screen, no prompt, single record) take the place of the report's
// prompt and the page's printer destination, so the run shows one page in the preview without
// asking and sends no print job.
TEST_F(JexRunWindowsTest, ButtonRunsTheReportWithItsOverrides) {
  TScriptedUi ui; // a person could see the preview (offscreen, nobody would: the run refuses)
  platform::TComponentPtr<TJexReportButton> button(
      platform::TComponent::Create<TJexReportButton>(nullptr));
  EXPECT_EQ(button->Destination(), bdDefault);
  EXPECT_EQ(button->Prompt(), bpDefault);
  EXPECT_EQ(button->DataRange(), brDefault);
  button->SetReport(R.Report);
  button->SetDestination(bdScreen);
  button->SetPrompt(bpNoPrompt);
  button->SetDataRange(brSingleRecord);
  // The report is set to ask and to print, so the test can see that the button's bpNoPrompt and
  // bdScreen win over both.
  R.Report->SetPrompt(true);
  R.Page->PageSetup()->SetDestination(destPrinter);
  QStringList order;
  // The handler gets the page setup, and it runs before the report prints; OnClick comes only
  // after the run has ended.
  button->OnBeforeRun = [&](platform::TObject* Setup) {
    EXPECT_EQ(Setup, R.Page->PageSetup());
    order << "before run";
  };
  button->OnClick = [&](platform::TObject*) { order << "click"; };
  R.Report->OnAfterPrint = [&](TJexReport*) { order << "printed"; };
  button->Click();
  EXPECT_EQ(order, (QStringList{"before run", "printed", "click"}));
  // The overrides are written into the report and page, and they are still there after the run.
  EXPECT_FALSE(R.Report->Prompt()) << "the override stays";
  EXPECT_EQ(R.Page->PageSetup()->Destination(), destScreen);
  EXPECT_EQ(R.Page->DataRange(), drSingleRecord);
  // One page, because brSingleRecord becomes drSingleRecord on the page; the viewer is freed here
  // because the application owns it.
  TJexViewer* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr) << "previewed without asking";
  EXPECT_EQ(viewer->LeftPreview->PageCount(), 1);
  EXPECT_FALSE(viewer->Generating());
  viewer->Free();
  EXPECT_TRUE(FBackend->Jobs().empty());
}

// An exception from OnBeforeRun stops the run before OnBeforePrint, but Click neither lets it out
// nor skips OnClick.
TEST_F(JexRunWindowsTest, ButtonWhoseBeforeRunFailsDoesNotRunButStillClicks) {
  platform::TComponentPtr<TJexReportButton> button(
      platform::TComponent::Create<TJexReportButton>(nullptr));
  button->SetReport(R.Report);
  int runs = 0, clicks = 0;
  R.Report->OnBeforePrint = [&](TJexReport*) { ++runs; };
  button->OnBeforeRun = [](platform::TObject*) {
    throw platform::Exception(QStringLiteral("not now"));
  };
  button->OnClick = [&](platform::TObject*) { ++clicks; };
  button->Click();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(clicks, 1);

  // Reports, pages and bands are refused as parents, silently in the designer (an abort) but
  // saying why; the link goes with the report.
  button->SetName(QStringLiteral("RunButton"));
  // Each refused parent raises EAbort, and its message names the button and the parent with its
  // class; a parent that is accepted fails the test.
  for (platform::TWinControl* parent :
       std::initializer_list<platform::TWinControl*>{R.Report, R.Page, R.Detail}) {
    try {
      button->SetParent(parent);
      ADD_FAILURE() << "accepted " << parent->Name().toStdString();
    } catch (const platform::EAbort& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The report button RunButton cannot be placed on %1 "
                                            "(%2): a report button goes on a form or a panel, not "
                                            "on a report, its page or a band.")
                                 .arg(parent->Name(), parent->ClassName()));
    }
  }
  // A form is an accepted parent; the button is then detached so that freeing the report below
  // touches only its link.
  button->SetParent(R.Form);
  EXPECT_EQ(button->Parent(), R.Form);
  button->SetParent(nullptr);
  // Freeing the report clears the button's Report link, and the fixture's pointer is cleared so it
  // is not used again; a click with no report still fires OnClick.
  R.Report->Free();
  R.Report = nullptr;
  EXPECT_EQ(button->Report(), nullptr);
  button->Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(JexRunWindowsTest, ButtonAndMeterAreStoredInTheFormFile) {
  // Both components are owned by the form, so they are written with it and found by name when the
  // text is read back.
  auto* button = platform::TComponent::Create<TJexReportButton>(R.Form);
  button->SetName(QStringLiteral("RunButton"));
  button->SetParent(R.Form);
  button->SetReport(R.Report);
  button->SetDestination(bdScreen);
  auto* meter = platform::TComponent::Create<TRyxMeter>(R.Form);
  meter->SetName(QStringLiteral("Meter"));
  meter->SetParent(R.Form);
  meter->SetProgress(40);
  const QString text = platform::WriteComponentToText(R.Form);
  // No declared defaults: every override is stored, also those at their default.
  EXPECT_TRUE(text.contains(QStringLiteral("Report = Report1")));
  EXPECT_TRUE(text.contains(QStringLiteral("Destination = bdScreen")));
  EXPECT_TRUE(text.contains(QStringLiteral("Prompt = bpDefault")));
  EXPECT_TRUE(text.contains(QStringLiteral("DataRange = brDefault")));
  EXPECT_TRUE(text.contains(QStringLiteral("Progress = 40")));
  EXPECT_FALSE(text.contains(QStringLiteral("MeterColor"))) << "defaults are not stored";

  // The copy is read into a new form, and the button's Report reference is resolved by name to the
  // copy's own Report1, not to the original.
  platform::TComponentPtr<platform::TForm> copy(
      platform::TComponent::Create<platform::TForm>(nullptr));
  platform::TCustomForm::ReadFormText(copy.get(), text);
  auto* read = dynamic_cast<TJexReportButton*>(copy->FindComponent(QStringLiteral("RunButton")));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Destination(), bdScreen);
  EXPECT_EQ(read->Report(), copy->FindComponent(QStringLiteral("Report1")));
  auto* readMeter = dynamic_cast<TRyxMeter*>(copy->FindComponent(QStringLiteral("Meter")));
  ASSERT_NE(readMeter, nullptr);
  EXPECT_EQ(readMeter->Progress(), 40);
}

// Range start 3 with end 0 means from page 3 to the last page, with two copies; the dialog shows
// these values, the script changes them, and the run sees the answers.
TEST_F(JexRunWindowsTest, TheReportAsksWhereAndWhatToPrint) {
  TScriptedUi ui;
  R.Report->SetPrompt(true);
  TJexPageSetup* setup = R.Page->PageSetup();
  setup->SetRangeStart(3);
  setup->SetRangeEnd(0);
  setup->SetCopies(2);
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    auto& d = dynamic_cast<TJexReportDestination&>(Form);
    viewer_test::SaveScreenshot(d.Handle()->grab().toImage(),
                                QStringLiteral("report-destination-dialog"));
    EXPECT_EQ(d.Caption(), QStringLiteral("Report Destination"));
    EXPECT_EQ(d.destgroup->Caption(), QStringLiteral("Destination"));
    EXPECT_EQ(d.goPrinter->Caption(), QStringLiteral("P&rinter"));
    EXPECT_EQ(d.goScreen->Caption(), QStringLiteral("Scr&een"));
    EXPECT_TRUE(d.goScreen->Checked());
    EXPECT_TRUE(d.goPrinter->Enabled());
    EXPECT_TRUE(d.rangePages->Checked());
    EXPECT_EQ(d.StartRange->Text(), QStringLiteral("3"));
    // To the last page: no run has counted the pages yet.
    EXPECT_EQ(d.EndRange->Text(), QString());
    EXPECT_EQ(d.Copies->Text(), QStringLiteral("2"));
    // Letters in Copies: the conversion error, and the dialog stays.
    d.Copies->SetText(QStringLiteral("two"));
    EXPECT_THROW(d.btnPrint->Click(), platform::EConvertError);
    EXPECT_EQ(d.ModalResult(), platform::mrNone);
    d.Copies->SetText(QStringLiteral("1"));
    d.goPrinter->SetChecked(true);
    // Choosing all pages disables the start field; the run then sees a range start of 0.
    d.rangeAll->SetChecked(true);
    EXPECT_FALSE(d.StartRange->Enabled());
    d.btnPrint->Click();
    return platform::mrNone;
  });
  // The run sees the answers; the report puts its page setup back when the run ends.
  TJexDestination during = destScreen;
  // Captured in OnBeforePrint because the report restores its page setup after the run, so the
  // values can only be read during it.
  int rangeStart = -1;
  R.Report->OnBeforePrint = [&](TJexReport*) {
    during = setup->Destination();
    rangeStart = setup->RangeStart();
  };
  R.Report->Run();
  EXPECT_EQ(during, destPrinter);
  EXPECT_EQ(rangeStart, 0);
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  EXPECT_FALSE(FBackend->Jobs()[0]->Pages.empty());
}

TEST_F(JexRunWindowsTest, TheDialogShowsAFileReportOnTheScreenAndWithoutPrintersOffersOnlyIt) {
  // The dialog is driven directly: FormShow reads the page setup into the controls, and
  // btnPrintClick writes the controls back.
  TJexPageSetup* setup = R.Page->PageSetup();
  platform::TComponentPtr<TJexReportDestination> d(
      platform::TComponent::Create<TJexReportDestination>(nullptr));
  d->PageSetup = setup;
  // A file destination is shown as the screen, and confirming it stores destScreen.
  setup->SetDestination(destFile);
  d->FormShow(d.get());
  EXPECT_TRUE(d->goScreen->Checked());
  d->rangePages->SetChecked(true);
  EXPECT_EQ(d->StartRange->Text(), QStringLiteral("1"));
  EXPECT_EQ(d->EndRange->Text(), QString());
  // A blank start and an empty end are both stored as 0.
  d->StartRange->SetText(QStringLiteral(" "));
  d->EndRange->SetText(QString());
  d->btnPrintClick(nullptr);
  EXPECT_EQ(setup->Destination(), destScreen) << "the screen is chosen";
  EXPECT_EQ(setup->RangeStart(), 0);
  EXPECT_EQ(setup->RangeEnd(), 0);

  // Once a run has gone through the report (120 rows, 45 a page), Pages offers all its pages.
  ASSERT_EQ(R.Run().size(), 3u);
  d->FormShow(d.get());
  ASSERT_TRUE(d->rangeAll->Checked());
  d->rangePages->SetChecked(true);
  EXPECT_EQ(d->StartRange->Text(), QStringLiteral("1"));
  EXPECT_EQ(d->EndRange->Text(), QStringLiteral("3"));

  // With no printers installed, the printer choice and printer setup are disabled, and a printer
  // destination falls back to the screen.
  Install({});
  setup->SetDestination(destPrinter);
  d->FormShow(d.get());
  EXPECT_FALSE(d->goPrinter->Enabled());
  EXPECT_FALSE(d->printersetup->Enabled());
  EXPECT_TRUE(d->goScreen->Checked()) << "the disabled printer is not chosen";
  d->btnPrintClick(nullptr);
  EXPECT_EQ(setup->Destination(), destScreen);
}

// The prompt shows a file destination as the screen; confirming it goes to the CustomPreview hook
// once, writes no file and sends no job. The hook is cleared right after the run so later tests do
// not use it.
TEST_F(JexRunWindowsTest, AFileReportConfirmedForTheScreenShowsThePreviewAndWritesNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("report.ryx"));
  R.Report->SetPrompt(true);
  R.Page->PageSetup()->SetDestination(destFile);
  R.Page->SetRyxFileName(file);
  TScriptedUi ui;
  ui->ExpectShowModal([&](platform::TCustomForm& Form) {
    auto& d = dynamic_cast<TJexReportDestination&>(Form);
    EXPECT_TRUE(d.goScreen->Checked());
    d.btnPrint->Click();
    return platform::mrNone;
  });
  int previews = 0;
  CustomPreview = [&](TJexPage*) { ++previews; };
  R.Report->Run();
  CustomPreview = nullptr;
  EXPECT_EQ(previews, 1);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(FBackend->Jobs().empty());
}

// The zero-delay timer fires while the run is processing events, so the status window is looked at
// while it is open; the scripted message box answers Cancel to the close question.
TEST_F(JexRunWindowsTest, StatusWindowFollowsThePassAndAsksBeforeItCloses) {
  TScriptedUi ui;
  R.Report->SetSuppressStatus(false);
  R.Page->PageSetup()->SetDestination(destPrinter);
  QStringList seen;
  // A component reference is used because it becomes null when the window is freed, which shows
  // that the window ended with the pass.
  platform::TComponentRef<TFormPrintStatus> window;
  int updates = 0;
  ui->ExpectMessageBox(platform::IDCANCEL, QStringLiteral("Discard Report"));
  QTimer::singleShot(0, [&] {
    window = dynamic_cast<TFormPrintStatus*>(R.Report->StatusWin());
    ASSERT_NE(window.Get(), nullptr);
    ++updates;
    seen << window->Caption() << window->lbPage->Caption() << window->Abortbutton->Caption();
    viewer_test::SaveScreenshot(window->Handle()->grab().toImage(),
                                QStringLiteral("report-print-status"));
    // The close box asks; Cancel keeps the window and the run.
    window->Close();
    EXPECT_NE(window.Get(), nullptr);
    EXPECT_TRUE(window->Visible());
  });
  R.Report->Run();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(seen, (QStringList{"Print Status", "Page:", "Abort"}));
  // The window is freed by a deferred deletion, so events are pumped before the reference is
  // checked.
  Pump();
  EXPECT_EQ(window.Get(), nullptr) << "the window went with the end of the pass";
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  EXPECT_TRUE(FBackend->Jobs()[0]->Ended);
}

// Two windows captured means OnBeforePrint ran once per pass, and each pass opened its own status
// window. While a window was open it held the page's OnUpdateStatus, so the page's own handler
// never ran; it is put back by name after the run.
TEST_F(JexRunWindowsTest, ATwoPassPrintHasOneStatusWindowAPassAndGivesTheEventBack) {
  R.Report->SetSuppressStatus(false);
  R.Page->SetTwoPass(true);
  R.Page->PageSetup()->SetDestination(destPrinter);
  int ownCalls = 0;
  R.Page->OnUpdateStatus = TJexOnUpdateStatus(QStringLiteral("Form1.ShowStatus"),
                                              [&](TJexPage*, TJexStatus) { ++ownCalls; });
  std::vector<platform::TComponentRef<TFormPrintStatus>> windows;
  QStringList handlers;
  R.Report->OnBeforePrint = TJexReportPrintEvent([&](TJexReport*) {
    QTimer::singleShot(0, [&] {
      windows.emplace_back(dynamic_cast<TFormPrintStatus*>(R.Report->StatusWin()));
      handlers << R.Page->OnUpdateStatus.HandlerName();
    });
  });
  R.Report->Run();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(handlers,
            (QStringList{"FormPrintStatus.UpdateStatus", "FormPrintStatus.UpdateStatus"}));
  for (const auto& w : windows)
    EXPECT_EQ(w.Get(), nullptr) << "a window goes with its pass, not later";
  EXPECT_EQ(ownCalls, 0) << "the window had the event while it was open";
  EXPECT_EQ(R.Page->OnUpdateStatus.HandlerName(), QStringLiteral("Form1.ShowStatus"));
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  EXPECT_TRUE(FBackend->Jobs()[0]->Ended);
}

TEST_F(JexRunWindowsTest, StatusWindowShowsProgressAndTheAbortAnswers) {
  platform::TComponentPtr<TFormPrintStatus> w(
      platform::TCustomForm::CreateForm<TFormPrintStatus>(nullptr));
  w->Report = R.Report;
  w->FormShow(w.get());
  // 49.6 percent is shown on the meter as 50, so the value is rounded, not truncated.
  R.Page->SetPageNumber(7);
  R.Page->SetPercentDone(49.6);
  w->UpdateStatus(R.Page, ssGenerating);
  EXPECT_EQ(w->lbWait->Caption(), QStringLiteral("Generating, Please Wait ..."));
  EXPECT_EQ(w->pagenumber->Caption(), QStringLiteral("7"));
  EXPECT_EQ(w->LoadMeter->Progress(), 50);
  w->UpdateStatus(R.Page, ssPrinting);
  EXPECT_EQ(w->lbWait->Caption(), QStringLiteral("Printing, Please Wait..."));

  TScriptedUi ui;
  // The first abort is answered No: AbortPrinting is still set, but the print job is not
  // cancelled. AbortPrinting is reset before the second abort, which is answered Yes and sets
  // both.
  ui->ExpectMessageBox(platform::IDNO).ExpectMessageBox(platform::IDYES);
  w->Abortbutton->Click();
  EXPECT_TRUE(R.Page->AbortPrinting());
  EXPECT_FALSE(R.Report->CancelPrintJob());
  R.Page->SetAbortPrinting(false);
  w->Abortbutton->Click();
  EXPECT_TRUE(R.Page->AbortPrinting());
  EXPECT_TRUE(R.Report->CancelPrintJob());
  // Outside a run the close box closes.
  platform::TComponentRef<TFormPrintStatus> ref(w.release());
  ref->Close();
  Pump();
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(JexRunWindowsTest, ViewerShowsTheReportWhileItIsGeneratedAndStopStopsIt) {
  TScriptedUi ui; // a person could see the preview
  int stops = 0;
  // The timer fires while the run is generating, so the viewer is already open and busy, with Open
  // disabled; Stop ends the generation early.
  QTimer::singleShot(0, [&] {
    TJexViewer* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Generating());
    EXPECT_FALSE(viewer->btnOpen->Enabled());
    ++stops;
    viewer->Stop->Click();
  });
  R.Report->Run();
  EXPECT_EQ(stops, 1);
  TJexViewer* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->Generating());
  ASSERT_NE(viewer->LeftPreview->RyxFile(), nullptr);
  // Only the pages made before Stop are in the viewer's file, so the count of "row" lines is at
  // least one and below the full 120.
  int rows = 0;
  for (const report_test::TPageTexts& page :
       report_test::DecodePages(*viewer->LeftPreview->RyxFile()))
    rows += int(report_test::Texts(page).count(QStringLiteral("row")));
  EXPECT_GE(rows, 1);
  EXPECT_LT(rows, 120) << "stopped before the end";
  // The viewer's filer owns the file it was given.
  EXPECT_TRUE(viewer->LeftPreview->Filer().OwnsRyxFile());
  viewer->Free();
}

} // namespace
} // namespace ryx
