// The report's viewer: the viewer window (TRyxViewer) as the preview of a report run, and the
// plugging of the run's dialogs into the report. Loading this part of the engine installs the
// viewer, the destination dialog (TJexReportDestination) and the print-status window
// (TFormPrintStatus) as the report's own; every program that links the engine loads it. Without a
// display where a person sees them, the destination dialog and a modal preview are not shown: the
// run raises why (see TJexReport::Run).
#pragma once

#include "ryxcore/output/RyxView.h"
#include "ryxcore/report/JexRep.h"

namespace ryx {

class TJexViewer : public TRyxViewer, public IJexPreviewViewer {
  RYX_CLASS(TJexViewer, TRyxViewer)
public:
  explicit TJexViewer(platform::TComponent* AOwner);

  platform::TComponent* ViewerComponent() override { return this; }
  void SetGenerating(bool Value) override { TRyxViewer::SetGenerating(Value); }
  // Nothing for a run without a page file.
  void SetRyxFile(TRyxRyxFile* RyxFile) override;
  void TakeRyxFile(std::unique_ptr<TRyxRyxFile> RyxFile) override;
  void UpdatePage() override { TRyxViewer::UpdatePage(); }
  void SetOnAbort(platform::TNotifyEvent Handler) override { OnAbort = std::move(Handler); }
  void ShowNonModal() override { Show(); }
  void ShowModalAndFree() override;
  void FreeViewer() override;
};

// Installs the viewer and the dialogs into the report and makes the viewer's components and
// the report button known to form files (done when the engine loads).
void JexInstallRunWindows();

} // namespace ryx
