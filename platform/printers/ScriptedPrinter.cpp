// The scripted printer backend: configured printers, recorded jobs, failures on demand.
#include "platform/printers/ScriptedPrinter.h"

#include "platform/rtl/Exceptions.h"

namespace platform {

namespace {

// Applied to all four sides of every paper in OfficeCapabilities: 42 tenths of a millimetre is the
// 4.2 mm margin.
constexpr int OfficeMargin = 42; // tenths of a millimetre
constexpr int OfficeMaxCopies = 999;

// A job that writes into a TRecordedJob held by the backend's FJobs; the reference stays valid as
// FJobs grows, because each record lives behind its own unique_ptr.
class TScriptedJob : public TPrintJob {
public:
  // The failure and its message are copied when the job starts, so a later SetFailure does not
  // change a job already running.
  TScriptedJob(TRecordedJob& record, TScriptedFailure failure, QString message)
      : FRecord(record), FFailure(failure), FMessage(std::move(message)) {}

  TDeviceContext& StartPage(const TDeviceMode& dm, const TPageGeometry& page) override {
    TRecordedPage p;
    p.DeviceMode = dm;
    p.Geometry = page;
    // Each page gets its own recording context, sized from the page geometry and owned by the page
    // record.
    p.DC = std::make_unique<TRecordingDC>(DeviceCapsFor(page));
    FRecord.Pages.push_back(std::move(p));
    // The context is returned from the record just pushed; being heap-held, it keeps its address
    // when Pages grows.
    return *FRecord.Pages.back().DC;
  }
  void EndPage() override {}
  void EndDoc() override {
    // A scripted failure throws before Ended is set, so the record shows that the job was not
    // handed over.
    if (FFailure == TScriptedFailure::EndDoc) throw EPrinter(FMessage);
    FRecord.Ended = true;
  }
  // Only flags the record; the pages already recorded stay there for the test to inspect.
  void Abort() noexcept override { FRecord.Aborted = true; }

private:
  TRecordedJob& FRecord;
  TScriptedFailure FFailure;
  QString FMessage;
};

} // namespace

void TScriptedPrinterBackend::AddPrinter(TScriptedPrinter printer) {
  FPrinters.push_back(std::move(printer));
}

void TScriptedPrinterBackend::SetFailure(TScriptedFailure where, const QString& message) {
  FFailure = where;
  FFailureMessage = message;
}

TPrinterCapabilities TScriptedPrinterBackend::OfficeCapabilities() {
  TPrinterCapabilities caps;
  const TPaperMargins m{OfficeMargin, OfficeMargin, OfficeMargin, OfficeMargin};
  for (int code : {DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_EXECUTIVE, DMPAPER_A4, DMPAPER_A5,
                   DMPAPER_ENV_10, DMPAPER_ENV_DL})
    caps.PaperList.push_back({code, StandardPaperName(code), *StandardPaperSize(code), m, {}});
  for (int code : {DMBIN_UPPER, DMBIN_LOWER, DMBIN_MANUAL, DMBIN_AUTO})
    caps.BinList.push_back({code, StandardBinName(code), {}});
  caps.Resolutions = {{300, 300}, {600, 600}};
  caps.MaxCopies = OfficeMaxCopies;
  caps.Duplex = true;
  caps.Collate = true;
  caps.Color = false;
  caps.LandscapeAngle = 90;
  caps.TrueType = DCTT_DOWNLOAD;
  caps.CustomSizes = true;
  caps.MinCustomSize = {762, 1270};  // 3 x 5 in
  caps.MaxCustomSize = {2159, 3556}; // 8.5 x 14 in
  caps.AddCustomPaperEntry();
  return caps;
}

// Exact, case-sensitive match; when names repeat, the first printer added wins.
const TScriptedPrinter* TScriptedPrinterBackend::Find(const QString& name) const {
  for (const auto& p : FPrinters)
    if (p.Name == name) return &p;
  return nullptr;
}

std::vector<TPrinterEntry> TScriptedPrinterBackend::Printers() {
  std::vector<TPrinterEntry> out;
  for (const auto& p : FPrinters)
    out.push_back({p.Name, p.Name == FDefault, false});
  return out;
}

TPrinterCapabilities TScriptedPrinterBackend::Capabilities(const QString& printer) {
  const auto* p = Find(printer);
  // An unknown printer gets empty capabilities rather than an error.
  return p ? p->Caps : TPrinterCapabilities();
}

TDeviceMode TScriptedPrinterBackend::DefaultDeviceMode(const QString& printer) {
  const auto* p = Find(printer);
  return p ? p->Defaults : TDeviceMode();
}

std::unique_ptr<TPrintJob> TScriptedPrinterBackend::StartDoc(const QString& printer,
                                                             const TJobInfo& job) {
  const auto* p = Find(printer);
  // Checked before the scripted failure, so an unknown printer reports itself unavailable even
  // when a BeginDoc failure is set; no job is recorded in either case.
  if (!p) throw EPrinter(QStringLiteral("Printer \"%1\" is not available").arg(printer));
  if (FFailure == TScriptedFailure::BeginDoc) throw EPrinter(FFailureMessage);
  auto record = std::make_unique<TRecordedJob>();
  record->Printer = printer;
  record->Info = job;
  FJobs.push_back(std::move(record));
  // An EndDoc failure set before this call makes this job's EndDoc throw.
  return std::make_unique<TScriptedJob>(*FJobs.back(), FFailure, FFailureMessage);
}

} // namespace platform
