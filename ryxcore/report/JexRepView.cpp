// The report's viewer and the plugging of the run's dialogs (see JexRepView.h).
#include "ryxcore/report/JexRepView.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexBtn.h"
#include "ryxcore/report/JexDest.h"
#include "ryxcore/report/JexStat.h"

namespace ryx {

TJexViewer::TJexViewer(platform::TComponent* AOwner) : TRyxViewer(AOwner) {}

void TJexViewer::SetRyxFile(TRyxRyxFile* RyxFile) {
  if (RyxFile) TRyxViewer::SetRyxFile(RyxFile);
}

void TJexViewer::TakeRyxFile(std::unique_ptr<TRyxRyxFile> RyxFile) {
  TRyxViewer::TakeRyxFile(std::move(RyxFile));
}

void TJexViewer::ShowModalAndFree() {
  platform::TComponentPtr<TJexViewer> self(this);
  ShowModal();
}

void TJexViewer::FreeViewer() {
  Free();
}

void JexInstallRunWindows() {
  RegisterRyxViewClasses();
  RegisterJexBtnClasses();
  SetJexPreviewViewer([](TJexPage*) -> IJexPreviewViewer* {
    return platform::TComponent::Create<TJexViewer>(platform::Application());
  });
  SetJexDestinationDialog(
      [](TJexPage* Page) { return TJexReportDestination::Ask(Page->PageSetup()); });
  SetJexStatusWindow(
      [](TJexReport* Report) -> platform::TForm* { return TFormPrintStatus::Open(Report); });
}

} // namespace ryx

// Linked into every program that links the engine (the library names this symbol as needed),
// so the report's windows are installed before main runs.
extern "C" {
extern const bool JexRunWindowsInstalled;
const bool JexRunWindowsInstalled = (ryx::JexInstallRunWindows(), true);
}
