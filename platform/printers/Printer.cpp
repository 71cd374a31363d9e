// TPrinter: printer list over the backends, the selected printer's device mode, and the job with
// its page device contexts.
#include "platform/printers/Printer.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/printers/CupsPrinter.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {

// CUPS comes first. LoadPrinters keeps only the first entry of each name, compared without case,
// so a CUPS printer wins any name clash, and the PDF-file printer is listed last.
std::vector<std::unique_ptr<TPrinterBackend>> DefaultBackends() {
  std::vector<std::unique_ptr<TPrinterBackend>> b;
  b.push_back(
      std::make_unique<TCupsPrinterBackend>(QStringList{QString::fromUtf16(PdfPrinterName)}));
  b.push_back(std::make_unique<TPdfFilePrinterBackend>());
  return b;
}

[[noreturn]] void Raise(const char* message) {
  throw EPrinter(QString::fromLatin1(message));
}

// Printer() fills this lazily and SetPrinter swaps it, both under PrinterMutex.
std::unique_ptr<TPrinter>& GlobalPrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}

} // namespace

TPrinter::TPrinter() : TPrinter(DefaultBackends()) {}

TPrinter::TPrinter(std::vector<std::unique_ptr<TPrinterBackend>> backends)
    : FBackends(std::move(backends)) {}

// An unfinished job is aborted, so a destroyed printer leaves no half-written output.
TPrinter::~TPrinter() {
  DropJob();
}

// FEntries and FNames are rebuilt together and stay index-aligned, because Current indexes
// FEntries with a position found in FNames.
void TPrinter::LoadPrinters() {
  const std::scoped_lock lock(PrinterMutex());
  FEntries.clear();
  FNames.clear();
  FBackendProblem.clear();
  // A backend that cannot list its printers (a print server that does not answer) does not take
  // the others' printers with it; only when none answers is its failure raised.
  bool answered = false;
  for (const auto& backend : FBackends) {
    std::vector<TPrinterEntry> entries;
    try {
      entries = backend->Printers();
    } catch (const EPrinter& e) {
      if (FBackendProblem.isEmpty()) FBackendProblem = e.Message();
      continue;
    }
    answered = true;
    for (const auto& e : entries) {
      // A name differing only in case from one already listed is skipped, so the earlier backend
      // wins.
      if (FNames.contains(e.Name, Qt::CaseInsensitive)) continue;
      FEntries.push_back({e.Name, backend.get(), e.IsDefault, e.FallbackDefault});
      FNames << e.Name;
    }
  }
  // Failures are ignored when any backend answered, even with an empty list. With no backends at
  // all the list is simply empty, and nothing is raised.
  if (!answered && !FBackendProblem.isEmpty()) throw EPrinter(FBackendProblem);
  FLoaded = true;
}

const QStringList& TPrinter::Printers() {
  // Two threads asking first would both fill the list, one while the other reads it.
  const std::scoped_lock lock(PrinterMutex());
  if (!FLoaded) LoadPrinters();
  return FNames;
}

// This is refused during a job. Clearing the cached capabilities, the selection and the mode makes
// the next use start from the default printer's defaults.
void TPrinter::Refresh() {
  const std::scoped_lock lock(PrinterMutex());
  CheckPrinting(false);
  LoadPrinters();
  FCaps.clear();
  FIndex = -1;
  FMode.reset();
}

QString TPrinter::DefaultPrinter() {
  Printers();
  for (const auto& e : FEntries)
    if (e.IsDefault) return e.Name;
  for (const auto& e : FEntries)
    if (e.FallbackDefault) return e.Name;
  return {};
}

// An index of -1 is resolved lazily to the default printer's position and kept until the next
// SetPrinterIndex or Refresh.
int TPrinter::PrinterIndex() {
  Printers();
  if (FIndex == -1) {
    const QString def = DefaultPrinter();
    if (def.isEmpty()) Raise("There is no default printer currently selected");
    FIndex = static_cast<int>(FNames.indexOf(def));
  }
  return FIndex;
}

// -1 is accepted and means "use the default" on the next read. The mode is dropped so the newly
// chosen printer starts from its own defaults.
void TPrinter::SetPrinterIndex(int index) {
  CheckPrinting(false);
  Printers();
  if (index < -1 || index >= FNames.size()) Raise("Printer index out of range");
  FIndex = index;
  FMode.reset();
}

// LoadPrinters keeps no two names that differ only in case, so at most one name matches either
// way; the exact pass is simply tried first.
int TPrinter::IndexOf(const QString& Name) {
  const int exact = static_cast<int>(Printers().indexOf(Name));
  if (exact >= 0) return exact;
  for (int i = 0; i < Printers().size(); ++i)
    if (Printers()[i].compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TPrinter::PrinterName() {
  return Current().Name;
}

// The empty-list check runs first, so a machine without printers gets this message rather than
// PrinterIndex's.
const TPrinter::TEntry& TPrinter::Current() {
  if (Printers().isEmpty()) Raise("There are no printers installed");
  return FEntries[static_cast<size_t>(PrinterIndex())];
}

const TPrinterCapabilities& TPrinter::Capabilities() {
  const TEntry& e = Current();
  auto it = FCaps.find(e.Name);
  if (it == FCaps.end()) it = FCaps.emplace(e.Name, e.Backend->Capabilities(e.Name)).first;
  return it->second;
}

TDeviceMode TPrinter::DefaultDeviceMode() {
  const TEntry& e = Current();
  return CompleteDeviceMode(e.Backend->DefaultDeviceMode(e.Name), Capabilities());
}

// The mode is created on first use from the printer's defaults; SetPrinterIndex and Refresh drop
// it.
TDeviceMode& TPrinter::CurrentMode() {
  if (!FMode) FMode = std::make_unique<TDeviceMode>(DefaultDeviceMode());
  return *FMode;
}

TDeviceMode TPrinter::GetDeviceMode() {
  return CurrentMode();
}

// Merges dm onto the current mode against the capabilities without storing it; SetDeviceMode
// stores the same result.
TDeviceMode TPrinter::ValidateDeviceMode(const TDeviceMode& dm) {
  return MergeDeviceMode(CurrentMode(), dm, Capabilities());
}

TDeviceMode TPrinter::SetDeviceMode(const TDeviceMode& dm) {
  TDeviceMode merged = ValidateDeviceMode(dm);
  CurrentMode() = merged;
  return merged;
}

void TPrinter::ResetToDefaults() {
  CurrentMode() = DefaultDeviceMode();
}

TPrinterOrientation TPrinter::Orientation() {
  return CurrentMode().dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value) {
  TDeviceMode dm;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  SetDeviceMode(dm);
}

int TPrinter::Copies() {
  return CurrentMode().dmCopies;
}

// The clamp keeps the narrowing to 16 bits from wrapping: 40000 becomes 32767.
void TPrinter::SetCopies(int value) {
  TDeviceMode dm;
  dm.dmFields = DM_COPIES;
  dm.dmCopies = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
  SetDeviceMode(dm);
}

// During a job this is the page context. Otherwise an information context is rebuilt only when the
// mode differs from the one it was built for.
TDeviceContext& TPrinter::Handle() {
  if (FPageDC) return *FPageDC;
  const TDeviceMode& dm = CurrentMode();
  if (!FInfoContext || !(FInfoMode == dm)) {
    FInfoContext =
        std::make_unique<TRecordingDC>(DeviceCapsFor(PageGeometryFor(dm, Capabilities())));
    FInfoMode = dm;
  }
  return *FInfoContext;
}

// Each call builds a temporary context, so the cached one in Handle is left alone.
int TPrinter::DeviceCaps(int index) {
  const TDeviceMode& dm = CurrentMode();
  return TRecordingDC(DeviceCapsFor(PageGeometryFor(dm, Capabilities()))).GetDeviceCaps(index);
}

void TPrinter::CheckPrinting(bool printing) const {
  if (Printing() != printing)
    Raise(printing ? "Printer is not currently printing" : "Printing in progress");
}

// The mode is copied so the job sees the settings as they stand when this page starts.
void TPrinter::StartPage() {
  const TDeviceMode dm = CurrentMode();
  FPageDC = &FJob->StartPage(dm, PageGeometryFor(dm, Capabilities()));
}

// Called from the destructor and from catch blocks, so it must not throw. FPageDC is cleared first
// because it points into the job.
void TPrinter::DropJob() noexcept {
  FPageDC = nullptr;
  if (FJob) FJob->Abort();
  FJob.reset();
}

// Current() raises before any job exists when there are no printers, and CurrentMode() makes sure
// a mode exists before the backend is asked.
void TPrinter::BeginDoc() {
  CheckPrinting(false);
  const TEntry& e = Current();
  CurrentMode();
  FAborted = false;
  // The output file names one job: a later job is not written over it.
  FJob = e.Backend->StartDoc(e.Name, TJobInfo{FTitle, std::exchange(FOutputFile, {})});
  assert(FJob);
  FPageNumber = 1;
  try {
    StartPage();
  } catch (...) {
    DropJob();
    throw;
  }
}

// The page pointer is cleared before EndPage, which may end the page context it points to.
void TPrinter::NewPage() {
  CheckPrinting(true);
  FPageDC = nullptr;
  FJob->EndPage();
  ++FPageNumber;
  try {
    StartPage();
  } catch (...) {
    DropJob();
    throw;
  }
}

// The job is moved out first, so the printer is no longer printing even if finishing throws. The
// local job is then aborted, other exceptions become EPrinter, and a receipt is kept only on
// success.
void TPrinter::EndDoc() {
  CheckPrinting(true);
  FPageDC = nullptr;
  std::unique_ptr<TPrintJob> job = std::move(FJob);
  try {
    job->EndPage();
    job->EndDoc();
    if (const QString receipt = job->Receipt(); !receipt.isEmpty()) FReceipts << receipt;
  } catch (const EPrinter&) {
    job->Abort();
    throw;
  } catch (const std::exception& ex) {
    job->Abort();
    throw EPrinter(QString::fromUtf8(ex.what()));
  }
  FAborted = false;
}

void TPrinter::Abort() {
  CheckPrinting(true);
  DropJob();
  FAborted = true;
}

// The mutex is recursive because locked methods call other locking ones, such as Refresh calling
// LoadPrinters.
std::recursive_mutex& PrinterMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

TPrinter* Printer() {
  const std::scoped_lock lock(PrinterMutex());
  auto& p = GlobalPrinter();
  if (!p) p = std::make_unique<TPrinter>();
  return p.get();
}

// The caller owns the printer returned. Passing null makes the next Printer() call create a fresh
// default printer.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
  const std::scoped_lock lock(PrinterMutex());
  auto old = std::move(GlobalPrinter());
  GlobalPrinter() = std::move(printer);
  return old;
}

} // namespace platform
