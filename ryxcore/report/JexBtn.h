// TJexReportButton: a push button that runs a linked report, first overriding, when told, the
// report's destination (printer or screen), whether it asks before it runs, and whether the
// page prints all records or the current one. The overrides stay on the report afterwards.
#pragma once

#include "platform/forms/StdCtrls.h"

namespace ryx {

class TJexReport;

RYX_ENUM(TJexBtnDest, bdPrinter, bdScreen, bdDefault)
RYX_ENUM(TJexBtnPrompt, bpPrompt, bpNoPrompt, bpDefault)
RYX_ENUM(TJexBtnDataRange, brAllRecords, brSingleRecord, brDefault)

// PageSetup: the TJexPageSetup of the report's page.
using TJexOnBeforeRunEvent = platform::TEvent<platform::TObject*>;

class TJexReportButton : public platform::TButton {
  RYX_CLASS(TJexReportButton, platform::TButton)
public:
  // Every override at its default (keep the report's own choice).
  explicit TJexReportButton(platform::TComponent* AOwner);

  // The report to run (not owned; cleared when that report is freed).
  TJexReport* Report() const { return FReport.Get(); }
  void SetReport(TJexReport* Value);
  TJexBtnDest Destination() const { return FDestination; }
  void SetDestination(TJexBtnDest Value) { FDestination = Value; }
  TJexBtnPrompt Prompt() const { return FPrompt; }
  void SetPrompt(TJexBtnPrompt Value) { FPrompt = Value; }
  TJexBtnDataRange DataRange() const { return FDataRange; }
  void SetDataRange(TJexBtnDataRange Value) { FDataRange = Value; }
  // Called with the page setup just before the run; an exception cancels the run quietly.
  TJexOnBeforeRunEvent OnBeforeRun;

  // Runs the report with the overrides, then the button's own OnClick.
  void Click() override;
  // Reports, pages and bands are refused as parents (silently).
  void SetParent(platform::TWinControl* AParent) override;

  static void Publish(platform::TPublisher<TJexReportButton>& P);

protected:
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  platform::TComponentRef<TJexReport> FReport;
  TJexBtnDest FDestination = bdDefault;
  TJexBtnPrompt FPrompt = bpDefault;
  TJexBtnDataRange FDataRange = brDefault;
};

// Makes the report button known to form files.
void RegisterJexBtnClasses();

} // namespace ryx
