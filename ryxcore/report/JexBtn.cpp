// The report button (see JexBtn.h).
#include "ryxcore/report/JexBtn.h"

#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/PSetup.h"

#include "platform/forms/StdPublish.h"
#include "platform/rtl/Persistent.h"

namespace ryx {

// Every override starts at its bd/bp/br Default value, so a fresh button changes nothing on the
// report. FReport starts unlinked.
TJexReportButton::TJexReportButton(platform::TComponent* AOwner) : TButton(AOwner) {}

// Asking for free notification is what lets Notification below hear when this report is destroyed,
// so the stored pointer can be dropped. A null Value only clears the link.
void TJexReportButton::SetReport(TJexReport* Value) {
  FReport = Value;
  if (Value) Value->FreeNotification(this);
}

void TJexReportButton::Notification(platform::TComponent* AComponent,
                                    platform::TOperation Operation) {
  TButton::Notification(AComponent, Operation);
  // Only the linked report's removal clears FReport. Every other notification goes to the base
  // class alone.
  if (Operation == platform::opRemove && AComponent == FReport.Get()) FReport = nullptr;
}

void TJexReportButton::SetParent(platform::TWinControl* AParent) {
  // Refused silently in the designer (an abort); a form file read elsewhere says why.
  if (dynamic_cast<TJexPage*>(AParent) || dynamic_cast<TJexBand*>(AParent) ||
      dynamic_cast<TJexReport*>(AParent))
    throw platform::EAbort(
        QStringLiteral("The report button %1 cannot be placed on %2 (%3): a report button goes on "
                       "a form or a panel, not on a report, its page or a band.")
            .arg(Name(), AParent->Name(), AParent->ClassName()));
  // Reached for any other parent, null included, so the button can still be detached.
  TButton::SetParent(AParent);
}

void TJexReportButton::Click() {
  // With no linked report, or a report without a page, nothing is run. The base Click at the end
  // still fires.
  if (TJexReport* report = FReport.Get(); report && report->Page()) {
    TJexPage* page = report->Page();
    TJexPageSetup* setup = page->PageSetup();
    // A Default setting matches neither branch, so the report keeps its own choice. For example,
    // bdDefault leaves the page setup's destination untouched. Whatever is written here stays on
    // the report after the run.
    if (FDestination == bdPrinter) setup->SetDestination(destPrinter);
    if (FDestination == bdScreen) setup->SetDestination(destScreen);
    if (FPrompt == bpPrompt) report->SetPrompt(true);
    if (FPrompt == bpNoPrompt) report->SetPrompt(false);
    if (FDataRange == brAllRecords) page->SetDataRange(drAllRecords);
    if (FDataRange == brSingleRecord) page->SetDataRange(drSingleRecord);
    bool cancelled = false;
    // Only exceptions derived from std::exception cancel the run. Any other kind leaves Click and
    // skips the base Click.
    if (OnBeforeRun) {
      try {
        OnBeforeRun(setup);
      } catch (const std::exception&) {
        cancelled = true;
      }
    }
    if (!cancelled) report->Run();
  }
  // Runs whether the report ran, was cancelled or was never there.
  TButton::Click();
}

void TJexReportButton::Publish(platform::TPublisher<TJexReportButton>& P) {
  P.Property("Report", &TJexReportButton::Report, &TJexReportButton::SetReport);
  P.Property("Destination", &TJexReportButton::Destination, &TJexReportButton::SetDestination);
  P.Property("Prompt", &TJexReportButton::Prompt, &TJexReportButton::SetPrompt);
  P.Event("OnBeforeRun", &TJexReportButton::OnBeforeRun);
  P.Property("DataRange", &TJexReportButton::DataRange, &TJexReportButton::SetDataRange);
}

// The form classes are registered before the button's own class.
void RegisterJexBtnClasses() {
  platform::RegisterFormsClasses();
  platform::RegisterClass(TJexReportButton::StaticClass());
}

} // namespace ryx
