// TPrinter over the scripted backend: printer lists and the no-printer states, device modes,
// jobs with per-page settings, failures, abort, and the process-wide Printer().
#include "platform/printers/Printer.h"
#include "platform/printers/ScriptedPrinter.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Requires the statement to throw EPrinter with exactly this message, and no throw counts as a
// failure. Other exception types are not caught. do/while(false) lets the macro stand as one
// statement before a semicolon.
#define EXPECT_PRINTER_ERROR(statement, message)                                                   \
  do {                                                                                             \
    try {                                                                                          \
      statement;                                                                                   \
      ADD_FAILURE() << "no EPrinter from " #statement;                                             \
    } catch (const EPrinter& e) {                                                                  \
      EXPECT_EQ(e.Message(), QStringLiteral(message));                                             \
    }                                                                                              \
  } while (false)

// The defaults ask only for A4 from the automatic bin, with just those two flags, so GetDeviceMode
// shows the other fields filled in.
TScriptedPrinter OfficePrinter(const QString& name) {
  TScriptedPrinter p;
  p.Name = name;
  p.Caps = TScriptedPrinterBackend::OfficeCapabilities();
  p.Defaults.dmFields = DM_PAPERSIZE | DM_DEFAULTSOURCE;
  p.Defaults.dmPaperSize = DMPAPER_A4;
  p.Defaults.dmDefaultSource = DMBIN_AUTO;
  return p;
}

class PrinterTest : public ::testing::Test {
protected:
  // Office is at index 0, and Label at index 1 is the default, which differs only in its single
  // 203 dpi resolution.
  PrinterTest() {
    auto backend = std::make_unique<TScriptedPrinterBackend>();
    // The raw pointer is taken before the unique_ptr moves into Prn, which then owns the backend;
    // Backend stays valid while Prn lives.
    Backend = backend.get();
    Backend->AddPrinter(OfficePrinter(QStringLiteral("Office")));
    TScriptedPrinter label;
    label.Name = QStringLiteral("Label");
    label.Caps = TScriptedPrinterBackend::OfficeCapabilities();
    label.Caps.Resolutions = {{203, 203}};
    Backend->AddPrinter(label);
    Backend->SetDefaultPrinter(QStringLiteral("Label"));
    std::vector<std::unique_ptr<TPrinterBackend>> backends;
    backends.push_back(std::move(backend));
    Prn = std::make_unique<TPrinter>(std::move(backends));
  }

  // Only valid after at least one job was recorded, since back() on an empty list is undefined.
  const TRecordedJob& LastJob() const { return *Backend->Jobs().back(); }

  TScriptedPrinterBackend* Backend;
  std::unique_ptr<TPrinter> Prn;
};

// The index starts at the default, Label at 1. Setting -1 selects the default again, and anything
// outside -1 .. count - 1 throws.
TEST_F(PrinterTest, ListAndDefaultPrinter) {
  EXPECT_EQ(Prn->Printers(), (QStringList{QStringLiteral("Office"), QStringLiteral("Label")}));
  EXPECT_EQ(Prn->DefaultPrinter(), QStringLiteral("Label"));
  EXPECT_EQ(Prn->PrinterIndex(), 1);
  EXPECT_EQ(Prn->PrinterName(), QStringLiteral("Label"));
  Prn->SetPrinterIndex(0);
  EXPECT_EQ(Prn->PrinterName(), QStringLiteral("Office"));
  Prn->SetPrinterIndex(-1);
  EXPECT_EQ(Prn->PrinterIndex(), 1);
  EXPECT_PRINTER_ERROR(Prn->SetPrinterIndex(2), "Printer index out of range");
  EXPECT_PRINTER_ERROR(Prn->SetPrinterIndex(-2), "Printer index out of range");
}

TEST_F(PrinterTest, NoPrinterStates) {
  // Printers but no default: nothing is selected until an index is set.
  Backend->SetDefaultPrinter(QString());
  // Refresh re-reads the backend, so the cleared default becomes visible.
  Prn->Refresh();
  EXPECT_EQ(Prn->Printers().size(), 2);
  EXPECT_TRUE(Prn->DefaultPrinter().isEmpty());
  EXPECT_PRINTER_ERROR(Prn->PrinterIndex(), "There is no default printer currently selected");
  EXPECT_PRINTER_ERROR(Prn->BeginDoc(), "There is no default printer currently selected");
  EXPECT_FALSE(Prn->Printing());
  Prn->SetPrinterIndex(0);
  EXPECT_EQ(Prn->PrinterName(), QStringLiteral("Office"));

  // No printers at all.
  Backend->ClearPrinters();
  Prn->Refresh();
  EXPECT_TRUE(Prn->Printers().isEmpty());
  EXPECT_PRINTER_ERROR(Prn->BeginDoc(), "There are no printers installed");
  EXPECT_PRINTER_ERROR(Prn->GetDeviceMode(), "There are no printers installed");
  EXPECT_PRINTER_ERROR(Prn->SetPrinterIndex(0), "Printer index out of range");
  // The throwing BeginDoc calls never reached the backend.
  EXPECT_TRUE(Backend->Jobs().empty());
}

// The office driver's A4 and automatic bin come back with every field set, and the handle answers
// GetDeviceCaps for the selected printer.
TEST_F(PrinterTest, DeviceModeFollowsTheSelectedPrinter) {
  Prn->SetPrinterIndex(0);
  TDeviceMode dm = Prn->GetDeviceMode();
  EXPECT_EQ(dm.dmFields, DM_ALLFIELDS);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm.FormName(), QStringLiteral("A4"));
  EXPECT_EQ(dm.dmDefaultSource, DMBIN_AUTO);
  EXPECT_EQ(Prn->Handle().GetDeviceCaps(LOGPIXELSX), 600);
  EXPECT_EQ(Prn->Handle().GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);

  Prn->SetCopies(3);
  Prn->SetOrientation(poLandscape);
  EXPECT_EQ(Prn->Copies(), 3);
  EXPECT_EQ(Prn->Orientation(), poLandscape);
  // Landscape swaps the page axes, so the width exceeds the height.
  EXPECT_GT(Prn->PageWidth(), Prn->PageHeight());

  // The answer of a validation is what setting would give; the printer keeps its settings.
  TDeviceMode request;
  request.dmFields = DM_COPIES;
  request.dmCopies = 10000;
  // 10000 copies clamp to the 999 maximum.
  EXPECT_EQ(Prn->ValidateDeviceMode(request).dmCopies, 999);
  EXPECT_EQ(Prn->Copies(), 3);
  // SetDeviceMode returns the merged record it keeps, the same one the validation reported.
  EXPECT_EQ(Prn->SetDeviceMode(request).dmCopies, 999);
  EXPECT_EQ(Prn->Copies(), 999);

  Prn->ResetToDefaults();
  EXPECT_EQ(Prn->GetDeviceMode(), Prn->DefaultDeviceMode());
  EXPECT_EQ(Prn->Copies(), 1);

  // Selecting a printer, even the same one, goes back to the driver's defaults.
  Prn->SetCopies(2);
  // Reselecting index 0 drops the 2 copies set just before.
  Prn->SetPrinterIndex(0);
  EXPECT_EQ(Prn->Copies(), 1);
  Prn->SetPrinterIndex(1);
  // Label has no paper default, so completion gives Letter; its only resolution is 203 dpi.
  EXPECT_EQ(Prn->GetDeviceMode().dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(Prn->Handle().GetDeviceCaps(LOGPIXELSY), 203);
}

// Changes made during a job take effect at the next NewPage. Each page is recorded with its own
// device mode and device context.
TEST_F(PrinterTest, JobRecordsEveryPageWithItsSettings) {
  Prn->SetPrinterIndex(0);
  Prn->SetTitle(QStringLiteral("Invoice 7"));
  Prn->BeginDoc();
  EXPECT_TRUE(Prn->Printing());
  EXPECT_EQ(Prn->PageNumber(), 1);
  Prn->Handle().TextOutW(100, 200, u"first");

  // A change during the job applies from the next page on; DeviceCaps already tells it.
  Prn->SetOrientation(poLandscape);
  EXPECT_EQ(Prn->Handle().GetDeviceCaps(PHYSICALWIDTH), 4961); // the A4 page still being drawn
  // 7016 is the A4 length of 297 mm at 600 dpi, now the width for landscape.
  EXPECT_EQ(Prn->DeviceCaps(PHYSICALWIDTH), 7016);
  Prn->NewPage();
  EXPECT_EQ(Prn->PageNumber(), 2);
  EXPECT_EQ(Prn->Handle().GetDeviceCaps(PHYSICALWIDTH), 7016);
  Prn->Handle().TextOutW(10, 20, u"second");

  TDeviceMode letter;
  letter.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
  letter.dmPaperSize = DMPAPER_LETTER;
  letter.dmOrientation = DMORIENT_PORTRAIT;
  letter.dmPrintQuality = 300;
  // Set before the second NewPage, so page 3 is Letter portrait at 300 dpi: 8.5 x 300 = 2550 by 11
  // x 300 = 3300.
  Prn->SetDeviceMode(letter);
  Prn->NewPage();
  Prn->EndDoc();
  EXPECT_FALSE(Prn->Printing());
  EXPECT_FALSE(Prn->Aborted());

  ASSERT_EQ(Backend->Jobs().size(), 1u);
  const TRecordedJob& job = LastJob();
  EXPECT_EQ(job.Printer, QStringLiteral("Office"));
  EXPECT_EQ(job.Info.Title, QStringLiteral("Invoice 7"));
  EXPECT_TRUE(job.Ended);
  ASSERT_EQ(job.Pages.size(), 3u);

  struct Row {
    int Paper;
    int Orientation;
    int Dpi;
    int PhysicalWidth;
    int PhysicalHeight;
  };
  constexpr Row pages[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, 600, 4961, 7016},
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 600, 7016, 4961},
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 300, 2550, 3300},
  };
  for (size_t i = 0; i < job.Pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const TRecordedPage& page = job.Pages[i];
    EXPECT_EQ(page.DeviceMode.dmPaperSize, pages[i].Paper);
    EXPECT_EQ(page.DeviceMode.dmOrientation, pages[i].Orientation);
    EXPECT_EQ(page.DC->GetDeviceCaps(LOGPIXELSX), pages[i].Dpi);
    EXPECT_EQ(page.DC->GetDeviceCaps(PHYSICALWIDTH), pages[i].PhysicalWidth);
    EXPECT_EQ(page.DC->GetDeviceCaps(PHYSICALHEIGHT), pages[i].PhysicalHeight);
    // The offset that the page's context reports must agree with the geometry recorded for that
    // page.
    EXPECT_EQ(page.DC->GetDeviceCaps(PHYSICALOFFSETX), page.Geometry.OffsetX);
  }
  const auto first = job.Pages[0].DC->DrawRecords();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].Text, QStringLiteral("first"));
  // Args[0] is the x coordinate passed to TextOutW.
  EXPECT_EQ(first[0].Args.at(0), 100);
  EXPECT_EQ(job.Pages[1].DC->DrawRecords().at(0).Text, QStringLiteral("second"));
  // The third page was begun but never drawn on; it still counts as a page of the job.
  EXPECT_TRUE(job.Pages[2].DC->DrawRecords().empty());
}

// Outside a job, NewPage, EndDoc and Abort throw. During one, BeginDoc, selecting a printer and
// Refresh throw, and the job still ends normally.
TEST_F(PrinterTest, StateErrors) {
  EXPECT_PRINTER_ERROR(Prn->NewPage(), "Printer is not currently printing");
  EXPECT_PRINTER_ERROR(Prn->EndDoc(), "Printer is not currently printing");
  EXPECT_PRINTER_ERROR(Prn->Abort(), "Printer is not currently printing");
  Prn->BeginDoc();
  EXPECT_PRINTER_ERROR(Prn->BeginDoc(), "Printing in progress");
  EXPECT_PRINTER_ERROR(Prn->SetPrinterIndex(0), "Printing in progress");
  EXPECT_PRINTER_ERROR(Prn->Refresh(), "Printing in progress");
  Prn->EndDoc();
  EXPECT_EQ(Backend->Jobs().size(), 1u);
}

// Abort ends the job without EndDoc. The backend marks it aborted and not ended, and keeps both
// pages begun. Aborted stays true until the next BeginDoc.
TEST_F(PrinterTest, AbortDropsTheJob) {
  Prn->BeginDoc();
  Prn->NewPage();
  Prn->Abort();
  EXPECT_FALSE(Prn->Printing());
  EXPECT_TRUE(Prn->Aborted());
  EXPECT_TRUE(LastJob().Aborted);
  EXPECT_FALSE(LastJob().Ended);
  EXPECT_EQ(LastJob().Pages.size(), 2u);
  // The handle is an information context again.
  EXPECT_EQ(Prn->Handle().GetDeviceCaps(LOGPIXELSX), 203);
  Prn->BeginDoc();
  EXPECT_FALSE(Prn->Aborted());
  Prn->EndDoc();
}

TEST_F(PrinterTest, Failures) {
  // The failure stays set until changed, so BeginDoc throws before any job is recorded.
  Backend->SetFailure(TScriptedFailure::BeginDoc, QStringLiteral("Printer is offline"));
  EXPECT_PRINTER_ERROR(Prn->BeginDoc(), "Printer is offline");
  EXPECT_FALSE(Prn->Printing());
  EXPECT_TRUE(Backend->Jobs().empty());

  Backend->SetFailure(TScriptedFailure::EndDoc, QStringLiteral("Out of paper"));
  Prn->BeginDoc();
  Prn->NewPage();
  // A failing EndDoc still ends printing, and the backend records the job as aborted.
  EXPECT_PRINTER_ERROR(Prn->EndDoc(), "Out of paper");
  EXPECT_FALSE(Prn->Printing());
  EXPECT_FALSE(LastJob().Ended);
  EXPECT_TRUE(LastJob().Aborted);

  // Once the failure is cleared a job can end. The count of 2 is the failed-EndDoc job plus this
  // one.
  Backend->SetFailure(TScriptedFailure::None);
  Prn->BeginDoc();
  Prn->EndDoc();
  EXPECT_TRUE(LastJob().Ended);
  EXPECT_EQ(Backend->Jobs().size(), 2u);
}

// SetPrinter installs a printer for the whole process and returns the one it replaced. Putting the
// previous one back restores the process state and hands this printer back.
TEST(GlobalPrinterTest, SetPrinterReplacesTheProcessPrinter) {
  auto backend = std::make_unique<TScriptedPrinterBackend>();
  backend->AddPrinter(OfficePrinter(QStringLiteral("Only")));
  backend->SetDefaultPrinter(QStringLiteral("Only"));
  std::vector<std::unique_ptr<TPrinterBackend>> backends;
  backends.push_back(std::move(backend));
  auto mine = std::make_unique<TPrinter>(std::move(backends));
  // The raw pointer is kept to compare with after ownership has moved.
  TPrinter* raw = mine.get();
  auto previous = SetPrinter(std::move(mine));
  EXPECT_EQ(Printer(), raw);
  EXPECT_EQ(Printer()->PrinterName(), QStringLiteral("Only"));
  auto back = SetPrinter(std::move(previous));
  EXPECT_EQ(back.get(), raw);
}

} // namespace
} // namespace platform
