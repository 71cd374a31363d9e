// The spooler and driver side of the printer layer: a backend lists printers, tells what each
// can do and what its driver's default settings are, and runs print jobs page by page. TPrinter
// talks to backends only through this interface (CUPS, the PDF-file printer, the scripted one).
#pragma once

#include "platform/printers/Capabilities.h"
#include "platform/printers/DeviceMode.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {

class TDeviceContext;

struct TPrinterEntry {
  QString Name;
  bool IsDefault = false;
  // Becomes the default printer when no printer of any backend is the default.
  bool FallbackDefault = false;
};

// What a job is started with.
struct TJobInfo {
  QString Title;      // the job's name in the spooler
  QString OutputFile; // where a file printer writes the job; empty: its own choice
};

// One running job. Pages are opened with the settings they print with; the device context of
// an open page has its origin at the printable area's top-left corner and measures device
// pixels at the page's resolution.
class TPrintJob {
public:
  virtual ~TPrintJob() = default;
  virtual TDeviceContext& StartPage(const TDeviceMode& dm, const TPageGeometry& page) = 0;
  virtual void EndPage() = 0;
  // Finishes and hands over the job; EPrinter when that fails.
  virtual void EndDoc() = 0;
  // Drops the job and anything written for it; never throws.
  virtual void Abort() noexcept = 0;
  // After EndDoc: what the spooler made of the job ("job 12"), or where it was written; empty
  // when there is nothing to tell.
  virtual QString Receipt() const { return {}; }
};

class TPrinterBackend {
public:
  virtual ~TPrinterBackend() = default;
  virtual std::vector<TPrinterEntry> Printers() = 0;
  virtual TPrinterCapabilities Capabilities(const QString& printer) = 0;
  // The driver's default settings; only the flagged fields count (they are completed against
  // the capabilities by the caller).
  virtual TDeviceMode DefaultDeviceMode(const QString& printer) = 0;
  // Starts a job on the printer; EPrinter when the printer cannot take one.
  virtual std::unique_ptr<TPrintJob> StartDoc(const QString& printer, const TJobInfo& job) = 0;
};

} // namespace platform
