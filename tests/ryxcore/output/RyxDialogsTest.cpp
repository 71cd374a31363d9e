// Tests of the viewer's dialogs: the print dialog (texts, range, copies and collation, refused
// entries), the print-status window (page shown, the abort question's three answers on a real
// print run of the scripted printer) and the go-to-page dialog.
#include "ryxcore/output/RyxDest.h"
#include "ryxcore/output/RyxGoto.h"
#include "ryxcore/output/RyxPStat.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"
#include "tests/ryxcore/output/ViewerSupport.h"

#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/output/RyxSetup.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"

namespace ryx {
namespace {

using viewer_test::MakeFile;

// The fixture installs an Office printer, opens a four-page file in a preview on page 3, and gives
// the dialog that preview and the setup. Copies are set to 3 and collation off, so tests can tell
// whether Print wrote back to the setup.
class RyxDialogsTest : public testing::ScriptedPrinterTest {
protected:
  void SetUp() override {
    Install({Office()});
    FPreview.reset(platform::TComponent::Create<TRyxPreview>(nullptr));
    FPreview->LoadFromRyxFile(MakeFile(4));
    // Page 3 is the page the Current Page range must answer.
    FPreview->SetPage(3);
    FDialog.reset(platform::TComponent::Create<TRyxPrintDestination>(nullptr));
    FDialog->Preview = FPreview.get();
    FDialog->RyxPrinterSetup = &FSetup;
    FSetup.SetCopies(3);
    FSetup.SetCollatedCopies(false);
  }

  // The Print button; the error it raised, empty when none.
  QString Print() {
    // Clicks Print and answers the message of any platform::Exception it raises, so an empty
    // answer means the dialog accepted its entries.
    try {
      FDialog->btnPrint->Click();
    } catch (const platform::Exception& e) {
      return e.Message();
    }
    return {};
  }

  // FSetup is declared before FPreview and FDialog, so it is destroyed after them; the dialog
  // keeps pointers to both the setup and the preview.
  TRyxPrinterSetup FSetup;
  platform::TComponentPtr<TRyxPreview> FPreview;
  platform::TComponentPtr<TRyxPrintDestination> FDialog;
};

TEST_F(RyxDialogsTest, PrintDialogShowsItsTextsAndTheSetupsCopies) {
  TRyxPrintDestination& d = *FDialog;
  // FormShow is called directly so the edits are filled from the setup without running the dialog
  // modally.
  d.FormShow(&d);
  const struct {
    platform::TControl* Control;
    const char* Text;
  } texts[] = {
      {d.rangeAll, "All"},
      {d.rangePages, "Pages"},
      {d.rangeCurrent, "Current Page"},
      {d.lbFrom, "From"},
      {d.lbTo, "To"},
      {d.btnPrint, "&Print"},
      {d.btnCancel, "&Cancel"},
      {d.printersetup, "Printer &Setup"},
      {d.lbCopies, "Copies"},
      {d.CollatedCopies, "Collate"},
      {&d, "Report Destination"},
      {d.rangegroup, "Range"},
  };
  // The control's name goes into each failure message, so a wrong caption points at its control.
  for (const auto& t : texts)
    EXPECT_EQ(t.Control->Caption(), QString::fromLatin1(t.Text)) << t.Control->Name().toStdString();
  EXPECT_EQ(d.Copies->Text(), QStringLiteral("3"));
  EXPECT_FALSE(d.CollatedCopies->Checked());
  EXPECT_TRUE(d.rangeAll->Checked());
  EXPECT_FALSE(d.StartRange->Enabled());
  EXPECT_TRUE(d.btnPrint->Default());
  EXPECT_TRUE(d.btnCancel->Cancel());
  EXPECT_EQ(d.btnCancel->ModalResult(), platform::mrCancel);
  EXPECT_EQ(d.FormStyle(), platform::fsStayOnTop);
  EXPECT_EQ(d.ClientWidth(), 323);
  EXPECT_EQ(d.ClientHeight(), 176);
}

TEST_F(RyxDialogsTest, PrintDialogAnswersTheRangeAndAppliesCopiesAndCollation) {
  TRyxPrintDestination& d = *FDialog;
  d.FormShow(&d);
  // Choosing Pages fills From with 1 and To with the preview's page count, 4, and enables both
  // edits.
  d.rangePages->SetChecked(true);
  EXPECT_EQ(d.StartRange->Text(), QStringLiteral("1"));
  EXPECT_EQ(d.EndRange->Text(), QStringLiteral("4"));
  EXPECT_TRUE(d.EndRange->Enabled());
  d.StartRange->SetText(QStringLiteral("2"));
  // Trailing blanks are accepted, so "3  " gives page 3 and "2 " gives 2 copies.
  d.EndRange->SetText(QStringLiteral("3  "));
  d.Copies->SetText(QStringLiteral("2 "));
  d.CollatedCopies->SetChecked(true);
  EXPECT_EQ(Print(), QString());
  EXPECT_EQ(d.ModalResult(), platform::mrOk);
  EXPECT_EQ(d.StartPage, 2);
  EXPECT_EQ(d.EndPage, 3);
  EXPECT_EQ(FSetup.Copies(), 2);
  EXPECT_TRUE(FSetup.CollatedCopies());

  // Both edits emptied: every page.
  d.SetModalResult(platform::mrNone);
  d.StartRange->SetText(QString());
  // An empty From and a blank To give 0 and 0, the same answer as All; SendPagesToPrinter(0, 0)
  // prints every page in the status test.
  d.EndRange->SetText(QStringLiteral("   "));
  EXPECT_EQ(Print(), QString());
  EXPECT_EQ(d.StartPage, 0);
  EXPECT_EQ(d.EndPage, 0);

  // Current Page clears and disables the From edit and answers the preview's page 3 as both ends.
  d.rangeCurrent->SetChecked(true);
  EXPECT_EQ(d.StartRange->Text(), QString());
  EXPECT_FALSE(d.StartRange->Enabled());
  EXPECT_EQ(Print(), QString());
  EXPECT_EQ(d.StartPage, 3);
  EXPECT_EQ(d.EndPage, 3);

  d.rangeAll->SetChecked(true);
  EXPECT_EQ(Print(), QString());
  EXPECT_EQ(d.StartPage, 0);
  EXPECT_EQ(d.EndPage, 0);
}

// Each refused entry raises its message, leaves the modal result at mrNone, and leaves the setup's
// 3 copies alone. The first case has a valid range, so copies are checked on their own; an empty
// To means the last page.
TEST_F(RyxDialogsTest, PrintDialogRefusesWhatCannotBePrintedAndStaysOpen) {
  TRyxPrintDestination& d = *FDialog;
  d.FormShow(&d);
  const struct {
    const char* Copies;
    const char* From;
    const char* To;
    const char* Error;
  } cases[] = {
      {"x", "1", "2", "'x' is not a valid integer value"},
      {"0", "1", "2", "Copies must be 1 or more, not 0"},
      {"-2", "1", "2", "Copies must be 1 or more, not -2"},
      {"1", "a", "2", "'a' is not a valid integer value"},
      {"1", "4", "2", "The range from page 4 to page 2 is empty"},
      // The preview's file has 4 pages.
      {"1", "5", "63", "The range from page 5 to page 63 holds no page: the file has 4 pages"},
      {"1", "12", "",
       "The range from page 12 to the last page holds no page: the file has 4 pages"},
  };
  // Pages is chosen once, and each case then overwrites all three edits.
  d.rangePages->SetChecked(true);
  for (const auto& c : cases) {
    d.Copies->SetText(QString::fromLatin1(c.Copies));
    d.StartRange->SetText(QString::fromLatin1(c.From));
    d.EndRange->SetText(QString::fromLatin1(c.To));
    EXPECT_EQ(Print(), QString::fromLatin1(c.Error));
    EXPECT_EQ(d.ModalResult(), platform::mrNone);
    EXPECT_EQ(FSetup.Copies(), 3) << "the setup is left alone";
  }
}

// With no preview, Current Page is disabled, Pages leaves From empty, and choosing Current anyway
// answers 0 and 0, the same as All.
TEST_F(RyxDialogsTest, WithoutAPreviewThereIsNoCurrentPage) {
  TRyxPrintDestination& d = *FDialog;
  d.Preview = nullptr;
  d.FormShow(&d);
  EXPECT_FALSE(d.rangeCurrent->Enabled());
  d.rangePages->SetChecked(true);
  EXPECT_EQ(d.StartRange->Text(), QString());
  d.rangeCurrent->SetChecked(true);
  EXPECT_EQ(Print(), QString());
  EXPECT_EQ(d.StartPage, 0);
  EXPECT_EQ(d.EndPage, 0);
}

// While the setup-only print dialog is open the form is fsNormal, so the dialog does not stay
// above it; afterwards it is fsStayOnTop again. The scripted answer false cancels the setup.
TEST_F(RyxDialogsTest, PrinterSetupRunsWithTheDialogBelowOtherWindows) {
  TRyxPrintDestination& d = *FDialog;
  viewer_test::TScriptedUi ui;
  platform::TFormStyle during = platform::fsStayOnTop;
  ui->ExpectPrintDialog([&](platform::TPrintDialogRequest& r) {
    during = d.FormStyle();
    EXPECT_TRUE(r.SetupOnly);
    return false;
  });
  d.printersetup->Click();
  EXPECT_EQ(during, platform::fsNormal);
  EXPECT_EQ(d.FormStyle(), platform::fsStayOnTop);
}

TEST_F(RyxDialogsTest, StatusWindowShowsThePageAndAsksBeforeItStops) {
  const struct {
    int Answer;
    QStringList Pages;
    bool Aborted;
  } cases[] = {
      // Yes drops the job, No keeps the pages printed, Cancel goes on.
      {platform::IDYES, {"Page 1"}, true},
      {platform::IDNO, {"Page 1"}, false},
      {platform::IDCANCEL, {"Page 1", "Page 2", "Page 3", "Page 4"}, false},
  };
  for (const auto& c : cases) {
    // A new backend is installed for each case, so Jobs()[0] is always this case's job.
    platform::TScriptedPrinterBackend& backend = Install({Office()});
    viewer_test::TScriptedUi ui;
    ui->ExpectMessageBox(c.Answer, QStringLiteral("Discard Report"));
    platform::TComponentPtr<TRyxPreviewStatus> status(
        platform::TComponent::Create<TRyxPreviewStatus>(nullptr));
    EXPECT_EQ(status->Caption(), QStringLiteral("Print Status"));
    EXPECT_EQ(status->Label1->Caption(), QStringLiteral("Printing, Please Wait..."));
    EXPECT_EQ(status->AbortButton->Caption(), QStringLiteral("Abort"));
    EXPECT_EQ(status->lbPage->Caption(), QStringLiteral("Page:"));
    status->Preview = FPreview.get();
    QStringList shown;
    // The status callback records the page number shown after each update. On its third call, when
    // "2" is shown, it presses Abort, which raises the Discard Report question with the scripted
    // answer.
    FPreview->PrintStatus = [&](platform::TObject* s) {
      status->UpdateStatus(s);
      shown << status->PageNumber->Caption();
      // The user presses Abort when page 2 is about to print.
      if (shown.size() == 3) status->AbortButton->Click();
    };
    FPreview->SendPagesToPrinter(0, 0);
    ASSERT_EQ(backend.Jobs().size(), 1u);
    QStringList pages;
    // The printed pages are read back as the texts drawn on each recorded page.
    for (const platform::TRecordedPage& page : backend.Jobs()[0]->Pages)
      for (const platform::TDcRecord& r : page.DC->DrawRecords())
        if (!r.Text.isEmpty()) pages << r.Text;
    EXPECT_EQ(pages, c.Pages) << c.Answer;
    EXPECT_EQ(backend.Jobs()[0]->Aborted, c.Aborted) << c.Answer;
    // Before the job, one a page (also those skipped), after the job.
    EXPECT_EQ(shown, (QStringList{"1", "1", "2", "3", "4", "4"}));
  }
}

TEST(RyxGotoPageTest, AsksForUpToSixDigits) {
  platform::TComponentPtr<TRyxGotoPage> d(platform::TComponent::Create<TRyxGotoPage>(nullptr));
  // The mask 999999;0 allows up to six digits, which matches the maximum length of 6.
  EXPECT_EQ(d->PageNum->EditMask(), QStringLiteral("999999;0"));
  EXPECT_EQ(d->PageNum->MaxLength(), 6);
  EXPECT_EQ(d->ActiveControl(), d->PageNum);
  EXPECT_EQ(d->Button1->ModalResult(), platform::mrOk);
  EXPECT_TRUE(d->Button1->Default());
  EXPECT_EQ(d->Button2->ModalResult(), platform::mrCancel);
  EXPECT_EQ(d->ClientWidth(), 244);
  EXPECT_EQ(d->ClientHeight(), 111);
  EXPECT_EQ(d->BorderStyle(), platform::bsDialog);
  EXPECT_EQ(d->BorderIcons(), platform::TBorderIcons{});
  d->PageNum->SetText(QStringLiteral("12"));
  EXPECT_EQ(d->PageNum->Text(), QStringLiteral("12"));
}

} // namespace
} // namespace ryx
