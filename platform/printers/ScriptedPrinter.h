// A printer backend for tests: printers, their capabilities and driver defaults are configured
// by the test, jobs are recorded with every page's settings, geometry and drawing calls (each
// page draws on a TRecordingDC), and BeginDoc or EndDoc can be made to fail.
#pragma once

#include "platform/gdi/RecordingDC.h"
#include "platform/printers/PrinterBackend.h"

#include <memory>
#include <vector>

namespace platform {

struct TScriptedPrinter {
  QString Name;
  TPrinterCapabilities Caps;
  TDeviceMode Defaults; // the driver's defaults (flagged fields only)
};

struct TRecordedPage {
  TDeviceMode DeviceMode;
  TPageGeometry Geometry;
  std::unique_ptr<TRecordingDC> DC; // what was drawn on the page
};

struct TRecordedJob {
  QString Printer;
  TJobInfo Info;
  std::vector<TRecordedPage> Pages;
  bool Ended = false;   // EndDoc succeeded
  bool Aborted = false; // Abort was called
};

enum class TScriptedFailure { None, BeginDoc, EndDoc };

class TScriptedPrinterBackend : public TPrinterBackend {
public:
  void AddPrinter(TScriptedPrinter printer);
  void ClearPrinters() { FPrinters.clear(); }
  // The default printer by name; an empty name: no default printer.
  void SetDefaultPrinter(const QString& name) { FDefault = name; }
  // Every following job fails at that point with the message, until set to None.
  void SetFailure(TScriptedFailure where, const QString& message = QString());

  const std::vector<std::unique_ptr<TRecordedJob>>& Jobs() const { return FJobs; }

  // A typical office laser printer: Letter, Legal, Executive, A4, A5, Envelope #10 and DL with
  // 4.2 mm margins, custom sizes, bins Upper/Lower/Manual/Automatically Select, 300 and 600 dpi,
  // 999 copies, duplex, collation, monochrome.
  static TPrinterCapabilities OfficeCapabilities();

  std::vector<TPrinterEntry> Printers() override;
  TPrinterCapabilities Capabilities(const QString& printer) override;
  TDeviceMode DefaultDeviceMode(const QString& printer) override;
  std::unique_ptr<TPrintJob> StartDoc(const QString& printer, const TJobInfo& job) override;

private:
  const TScriptedPrinter* Find(const QString& name) const;

  std::vector<TScriptedPrinter> FPrinters;
  QString FDefault;
  TScriptedFailure FFailure = TScriptedFailure::None;
  QString FFailureMessage;
  std::vector<std::unique_ptr<TRecordedJob>> FJobs;
};

} // namespace platform
