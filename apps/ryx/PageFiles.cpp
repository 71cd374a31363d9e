// Page files of the ryx program: loading with the file's name in every error, choosing a
// printer, and writing the pages as PDF or PNG, each page on the paper its settings give.
#include "apps/ryx/PageFiles.h"

#include "apps/ryx/Cli.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/PainterDC.h"
#include "platform/printers/CupsPrinter.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"
#include "platform/printers/PrinterBackend.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ryx::cli {

namespace {

// Dots per inch of the pages of a PDF file.
constexpr int PdfDpi = 600;
constexpr double TenthsMMPerInch = 254.0;

// The PDF-file printer's settings for a page: the page's own paper and orientation, as the PNG
// images take them (a printer asked for the settings of a page file keeps its default paper
// where the page's paper equals the setup it reads into).
platform::TDeviceMode PdfPageMode(const TRyxPrinterSetup& Setup) {
  double width = 0, length = 0;
  RyxPageSizeInch(Setup, width, length);
  const bool landscape = Setup.Orientation() == 2;
  if (landscape) std::swap(width, length);
  platform::TDeviceMode dm;
  dm.dmFields = platform::DM_ORIENTATION | platform::DM_PAPERSIZE | platform::DM_PAPERWIDTH |
                platform::DM_PAPERLENGTH | platform::DM_PRINTQUALITY | platform::DM_YRESOLUTION |
                platform::DM_COLOR;
  dm.dmOrientation =
      std::int16_t(landscape ? platform::DMORIENT_LANDSCAPE : platform::DMORIENT_PORTRAIT);
  dm.dmPaperSize = std::int16_t(platform::DMPAPER_USER);
  dm.dmPaperWidth = std::int16_t(platform::Round(width * TenthsMMPerInch));
  dm.dmPaperLength = std::int16_t(platform::Round(length * TenthsMMPerInch));
  dm.dmPrintQuality = PdfDpi;
  dm.dmYResolution = PdfDpi;
  dm.dmColor =
      std::int16_t(Setup.Color() == platform::DMCOLOR_MONOCHROME ? platform::DMCOLOR_MONOCHROME
                                                                 : platform::DMCOLOR_COLOR);
  return dm;
}

// The files one command makes: each is written into a file without a name in its own folder
// (where the system allows it; else under a temporary name there) and takes its name only once
// every one is written, so a failure (a full disk) leaves no truncated file and no part of the
// set, and a killed command leaves nothing. Each file stays open until then: the limit on open
// files is raised as far as the system allows.
class TNewFiles {
public:
  TNewFiles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
  }
  TNewFiles(const TNewFiles&) = delete;
  TNewFiles& operator=(const TNewFiles&) = delete;

  // Writes Bytes as the file Name will be; raises the name and the system's reason when that
  // fails.
  void Write(const QString& Name, const QByteArray& Bytes) {
    auto file = std::make_unique<QSaveFile>(QFileInfo(Name).absoluteFilePath());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      throw Failed(Name, file->errorString());
    if (const QString why = WriteWhole(*file, Bytes); !why.isEmpty()) throw Failed(Name, why);
    if (::fsync(file->handle()) != 0) throw Failed(Name, qt_error_string(errno));
    FFiles.push_back(std::move(file));
  }

  // Gives every file its name.
  void Commit() {
    for (const std::unique_ptr<QSaveFile>& file : FFiles)
      if (!file->commit()) throw Failed(file->fileName(), file->errorString());
    FFiles.clear();
  }

private:
  static platform::Exception Failed(const QString& Name, const QString& Reason) {
    return platform::Exception(QStringLiteral("cannot write %1: %2").arg(Name, Reason));
  }
  std::vector<std::unique_ptr<QSaveFile>> FFiles;
};

} // namespace

QString WriteWhole(QFileDevice& File, const QByteArray& Bytes) {
  for (qsizetype done = 0; done < Bytes.size();) {
    const ssize_t n = ::write(File.handle(), Bytes.constData() + done, size_t(Bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return qt_error_string(n < 0 ? errno : ENOSPC);
    done += n;
  }
  return {};
}

std::unique_ptr<TRyxRyxFile> LoadPageFile(const QString& FileName) {
  if (!QFileInfo::exists(FileName))
    throw platform::Exception(QStringLiteral("%1: no such file").arg(FileName));
  auto file = std::make_unique<TRyxRyxFile>();
  try {
    file->LoadFromFile(FileName);
  } catch (const platform::Exception& e) {
    throw platform::Exception(QStringLiteral("%1: %2").arg(FileName, e.Message()));
  }
  return file;
}

namespace {

// Why the print server's queues are missing: it did not answer when the printers were listed, or
// it is not running now; empty when it answers.
QString PrintServerDown(platform::TPrinter& Printer) {
  const QString problem = Printer.BackendProblem();
  return problem.isEmpty() ? platform::PrintServerProblem() : problem;
}

} // namespace

void SelectPrinter(const QString& Name) {
  platform::TPrinter& printer = *platform::Printer();
  const int index = printer.IndexOf(Name);
  if (index < 0) {
    const QString down = PrintServerDown(printer);
    if (!down.isEmpty())
      throw platform::Exception(QStringLiteral("cannot print on \"%1\": %2").arg(Name, down));
    throw platform::Exception(QStringLiteral("no printer named \"%1\" (printers: %2)")
                                  .arg(Name, printer.Printers().join(QStringLiteral(", "))));
  }
  printer.SetPrinterIndex(index);
}

void SelectDefaultPrinter(const QString& How) {
  platform::TPrinter& printer = *platform::Printer();
  const QString name = printer.DefaultPrinter();
  if (name.isEmpty() || name == QString::fromUtf16(platform::PdfPrinterName)) {
    const QString down = PrintServerDown(printer);
    if (!down.isEmpty()) throw platform::Exception(QStringLiteral("cannot print: %1").arg(down));
    throw platform::Exception(QStringLiteral("there is no default printer; %1").arg(How));
  }
  printer.SetPrinterIndex(printer.IndexOf(name));
}

namespace {

// The standard bins a page file can record.
constexpr int StandardBins[] = {
    platform::DMBIN_UPPER,      platform::DMBIN_LOWER,         platform::DMBIN_MIDDLE,
    platform::DMBIN_MANUAL,     platform::DMBIN_ENVELOPE,      platform::DMBIN_ENVMANUAL,
    platform::DMBIN_AUTO,       platform::DMBIN_TRACTOR,       platform::DMBIN_SMALLFMT,
    platform::DMBIN_LARGEFMT,   platform::DMBIN_LARGECAPACITY, platform::DMBIN_CASSETTE,
    platform::DMBIN_FORMSOURCE,
};

// A backend as it is, but with every paper and tray a file can have: a report written to a file
// is laid out on the form's paper and keeps the form's tray, while the settings it leaves to the
// printer (tray, sides, colour) are still the printer's.
class TFilePaperBackend : public platform::TPrinterBackend {
public:
  explicit TFilePaperBackend(std::unique_ptr<platform::TPrinterBackend> Inner)
      : FInner(std::move(Inner)) {}

  std::vector<platform::TPrinterEntry> Printers() override { return FInner->Printers(); }
  platform::TPrinterCapabilities Capabilities(const QString& Printer) override {
    platform::TPrinterCapabilities caps = FInner->Capabilities(Printer);
    const platform::TPrinterCapabilities all = platform::TPdfFilePrinterBackend().Capabilities(
        QString::fromUtf16(platform::PdfPrinterName));
    for (const platform::TPaperInfo& paper : all.PaperList)
      if (paper.Code != platform::DMPAPER_USER && !caps.PaperByCode(paper.Code))
        caps.PaperList.push_back(paper);
    caps.CustomSizes = true;
    caps.MinCustomSize = all.MinCustomSize;
    caps.MaxCustomSize = all.MaxCustomSize;
    caps.AddCustomPaperEntry();
    for (const int bin : StandardBins)
      if (!caps.BinByCode(bin))
        caps.BinList.push_back({bin, platform::StandardBinName(bin), QString()});
    return caps;
  }
  platform::TDeviceMode DefaultDeviceMode(const QString& Printer) override {
    return FInner->DefaultDeviceMode(Printer);
  }
  std::unique_ptr<platform::TPrintJob> StartDoc(const QString& Printer,
                                                const platform::TJobInfo& Job) override {
    return FInner->StartDoc(Printer, Job);
  }

private:
  std::unique_ptr<platform::TPrinterBackend> FInner;
};

} // namespace

void UseEveryPaper() {
  std::vector<std::unique_ptr<platform::TPrinterBackend>> backends;
  backends.push_back(
      std::make_unique<TFilePaperBackend>(std::make_unique<platform::TCupsPrinterBackend>(
          QStringList{QString::fromUtf16(platform::PdfPrinterName)})));
  backends.push_back(
      std::make_unique<TFilePaperBackend>(std::make_unique<platform::TPdfFilePrinterBackend>()));
  platform::SetPrinter(std::make_unique<platform::TPrinter>(std::move(backends)));
}

QString MissingPaper(const TRyxPrinterSetup& Wanted) {
  platform::TPrinter& printer = *platform::Printer();
  const platform::TPrinterCapabilities& caps = printer.Capabilities();
  const int code = Wanted.PaperSize();
  QString name;
  if (code == platform::DMPAPER_USER) {
    name = QStringLiteral("%1 x %2 in").arg(Wanted.Width()).arg(Wanted.Length());
    const double width = Wanted.Width() * TenthsMMPerInch;
    const double length = Wanted.Length() * TenthsMMPerInch;
    if (width > platform::MaxPaperSide || length > platform::MaxPaperSide)
      return QStringLiteral("the paper %1 is larger than ryx can print (at most %2 in a side)")
          .arg(name)
          .arg(std::floor(platform::MaxPaperSide / TenthsMMPerInch));
    const platform::TPaperSize size{int(platform::Round(width)), int(platform::Round(length))};
    if (caps.PaperForSheet(size) || caps.CustomRangeHolds(size)) return {};
  } else if (platform::StandardPaperSize(code)) {
    // The printer has the paper under its code when it can print it, under whatever name.
    if (caps.PaperByCode(code)) return {};
    name = platform::StandardPaperName(code);
  } else {
    return {}; // a code without a size of its own: the printer's choice
  }
  QStringList papers;
  for (const platform::TPaperInfo& p : caps.PaperList)
    if (p.Own && p.Code != platform::DMPAPER_USER) papers << p.Name;
  return QStringLiteral("the printer \"%1\" has no paper %2 (its papers: %3)")
      .arg(printer.PrinterName(), name, papers.join(QStringLiteral(", ")));
}

void TellPrinterWarnings() {
  for (const QString& warning : platform::Printer()->TakeWarnings())
    Err(warning);
}

QString PreparePdfFile(const QString& Title) {
  platform::TPrinter& printer = *platform::Printer();
  if (printer.PrinterName() != QString::fromUtf16(platform::PdfPrinterName)) return {};
  const QString name = platform::FreePdfFileNameForJob({Title, {}});
  printer.SetOutputFile(name);
  return name;
}

QString PrintedWhere(const QString& Nothing) {
  platform::TPrinter& printer = *platform::Printer();
  const QStringList receipts = printer.TakeJobReceipts();
  if (receipts.isEmpty()) throw platform::Exception(Nothing);
  if (printer.PrinterName() == QString::fromUtf16(platform::PdfPrinterName))
    return QStringLiteral(" on %1 into %2").arg(printer.PrinterName(), receipts.join(", "));
  return QStringLiteral(" on %1 as %2").arg(printer.PrinterName(), receipts.join(", "));
}

// Every page through the PDF-file printer, each on its own paper; only a finished file is left.
void ConvertToPdf(TRyxRyxFile& File, const QString& Out) {
  platform::TPdfFilePrinterBackend backend;
  const QString name = QString::fromUtf16(platform::PdfPrinterName);
  const platform::TPrinterCapabilities caps = backend.Capabilities(name);
  const QString title =
      File.Description().isEmpty() ? QString::fromLatin1(RyxUntitledReport) : File.Description();
  std::unique_ptr<platform::TPrintJob> job =
      backend.StartDoc(name, platform::TJobInfo{title, QFileInfo(Out).absoluteFilePath()});
  try {
    // A page's settings hold what changed since the page before: they apply over those.
    TRyxPrinterSetup setup;
    for (int page = 1; page <= File.PageCount(); ++page) {
      File.GetPagePrinterInfo(setup, page);
      const platform::TDeviceMode dm = PdfPageMode(setup);
      File.PlayPage(&job->StartPage(dm, platform::PageGeometryFor(dm, caps)), page);
      job->EndPage();
    }
    job->EndDoc();
  } catch (...) {
    job->Abort();
    throw;
  }
}

QStringList ConvertToPng(TRyxRyxFile& File, const QString& Out, int Dpi) {
  const QFileInfo out(Out);
  const QString stem = out.absoluteDir().filePath(out.completeBaseName());
  TNewFiles files;
  QStringList written;
  TRyxPrinterSetup setup;
  for (int page = 1; page <= File.PageCount(); ++page) {
    File.GetPagePrinterInfo(setup, page);
    double width = 0, length = 0;
    RyxPageSizeInch(setup, width, length);
    const std::int64_t w = std::llround(width * Dpi), h = std::llround(length * Dpi);
    if (w * h > platform::MaxImagePixels)
      throw platform::Exception(
          QStringLiteral("page %1 at %2 dpi would be an image of %3 x %4 pixels; "
                         "an image has at most %5 pixels")
              .arg(page)
              .arg(Dpi)
              .arg(w)
              .arg(h)
              .arg(platform::MaxImagePixels));
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull())
      throw platform::Exception(QStringLiteral("page %1 is too large for an image").arg(page));
    image.setDotsPerMeterX(int(Dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(Dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    {
      auto dc = platform::TPainterDC::ForImage(&image, Dpi, Dpi);
      File.PlayPage(dc.get(), page);
    }
    const QString name = QStringLiteral("%1-%2.png").arg(stem).arg(page);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
      throw platform::Exception(
          QStringLiteral("cannot write %1: the image cannot be encoded").arg(name));
    files.Write(name, bytes);
    written << name;
  }
  files.Commit();
  return written;
}

} // namespace ryx::cli
