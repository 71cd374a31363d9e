// TPrinter, the framework's printer object, and the process-wide Printer(). It lists the
// printers of its backends (by default the CUPS destinations and the PDF-file printer), keeps
// the selected printer's device mode (what the driver would hold), runs one job at a time
// (BeginDoc opens the first page, NewPage the next, EndDoc hands the job over) and gives the
// device context of the page being printed. A device mode changed during a job applies from the
// next page on. One thread at a time: PrinterMutex() guards the process-wide printer.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/printers/Capabilities.h"
#include "platform/printers/DeviceMode.h"
#include "platform/printers/PrinterBackend.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
  // The CUPS destinations, then the PDF-file printer.
  TPrinter();
  explicit TPrinter(std::vector<std::unique_ptr<TPrinterBackend>> backends);
  // Aborts a job still running.
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Printer names of all backends (a name already listed by an earlier backend is left out).
  // Read once; Refresh reads them again and selects the default printer.
  const QStringList& Printers();
  void Refresh();
  // The default printer's name; empty when there is none.
  QString DefaultPrinter();
  // Why a backend listed no printers at the last reading (its EPrinter message: a print server
  // that did not answer); empty when every backend answered.
  QString BackendProblem() const { return FBackendProblem; }

  // The selected printer; -1 selects the default printer. Reading it with -1 set resolves the
  // default: EPrinter "There is no default printer currently selected" when there is none.
  // Setting it (even to the same value) drops the device mode, so the next use loads the
  // driver's defaults. EPrinter "Printer index out of range" for other values, "Printing in
  // progress" during a job.
  int PrinterIndex();
  void SetPrinterIndex(int index);
  QString PrinterName();

  QString Title() const { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }
  // Where a file printer writes the next job (the PDF-file printer); empty: its own choice.
  // BeginDoc uses it up.
  QString OutputFile() const { return FOutputFile; }
  void SetOutputFile(const QString& fileName) { FOutputFile = fileName; }

  // Starts a job on the selected printer and opens its first page. EPrinter "Printing in
  // progress" during a job, "There are no printers installed" without printers, or the
  // backend's message when the job cannot start.
  void BeginDoc();
  // Ends the page and opens the next with the device mode now in force.
  void NewPage();
  // Ends the last page and hands the job over; a failure is raised as EPrinter after the job
  // has been dropped (Printing is false either way).
  void EndDoc();
  // What the spooler made of each job ended since the last call ("job 12"), in order; the list
  // is emptied.
  QStringList TakeJobReceipts() { return std::exchange(FReceipts, {}); }
  // What the printer could not do as asked (a bin it lacks), each told once, for the user; the
  // list is emptied.
  void Warn(const QString& Text) {
    if (!FWarnings.contains(Text)) FWarnings << Text;
  }
  QStringList TakeWarnings() { return std::exchange(FWarnings, {}); }
  // The index of the printer named Name, its case ignored (spooler queue names ignore case);
  // -1 when there is none.
  int IndexOf(const QString& Name);

  // Drops the job; Aborted stays true until the next BeginDoc.
  void Abort();
  bool Printing() const { return FJob != nullptr; }
  bool Aborted() const { return FAborted; }
  // The page being printed, from 1.
  int PageNumber() const { return FPageNumber; }

  // During a job the device context of the current page (valid until NewPage, EndDoc or
  // Abort); otherwise an information context with the capabilities of the current settings.
  TDeviceContext& Handle();
  // GetDeviceCaps of the current settings: what the next page gets. During a job this differs
  // from Handle's answer after a device-mode change, until NewPage.
  int DeviceCaps(int index);
  int PageWidth() { return Handle().GetDeviceCaps(HORZRES); }
  int PageHeight() { return Handle().GetDeviceCaps(VERTRES); }

  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation value);
  int Copies();
  void SetCopies(int value);

  // The selected printer's settings, always complete (every field flagged).
  TDeviceMode GetDeviceMode();
  // Applies the flagged fields of `dm` as the driver does (values it cannot take are clamped or
  // ignored; see MergeDeviceMode) and answers the settings now in force.
  TDeviceMode SetDeviceMode(const TDeviceMode& dm);
  // What SetDeviceMode would answer, without applying it.
  TDeviceMode ValidateDeviceMode(const TDeviceMode& dm);
  // Back to the driver's defaults.
  void ResetToDefaults();
  // The driver's defaults, completed.
  TDeviceMode DefaultDeviceMode();
  // The selected printer's capabilities (read once per printer).
  const TPrinterCapabilities& Capabilities();

private:
  struct TEntry {
    QString Name;
    TPrinterBackend* Backend;
    bool IsDefault;
    bool FallbackDefault;
  };
  void LoadPrinters();
  const TEntry& Current();
  TDeviceMode& CurrentMode();
  void StartPage();
  void CheckPrinting(bool printing) const;
  void DropJob() noexcept;

  std::vector<std::unique_ptr<TPrinterBackend>> FBackends;
  bool FLoaded = false;
  std::vector<TEntry> FEntries;
  QStringList FNames;
  int FIndex = -1;
  std::map<QString, TPrinterCapabilities> FCaps;
  std::unique_ptr<TDeviceMode> FMode; // null until loaded from the driver's defaults
  std::unique_ptr<TDeviceContext> FInfoContext;
  TDeviceMode FInfoMode; // the settings FInfoContext was made for
  QString FTitle;
  QString FOutputFile;
  std::unique_ptr<TPrintJob> FJob;
  TDeviceContext* FPageDC = nullptr;
  bool FAborted = false;
  int FPageNumber = 0;
  QStringList FReceipts;
  QStringList FWarnings;
  QString FBackendProblem;
};

// The lock of the process-wide printer. Printer(), SetPrinter() and the loading of any printer's
// list take it; code that uses the process-wide printer over several calls from more than one
// thread (selecting a printer, setting it up and printing on it) holds it across them.
// Recursive: a holder may call anything that takes it again.
std::recursive_mutex& PrinterMutex();

// The process-wide printer, created with the default backends on first use.
TPrinter* Printer();
// Replaces the process-wide printer (tests install one over a scripted backend); answers the
// previous one. Null restores the default on next use.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

} // namespace platform
