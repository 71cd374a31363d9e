// The command-line program "ryx": prints page files (".ryx") and converts them to PDF (through
// the PDF-file printer) or to one PNG image per page. A thin layer over the output library.
#include "apps/ryx/Cli.h"
#include "apps/ryx/ViewCommand.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/PainterDC.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"
#include "platform/printers/PrinterBackend.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {

using ryx::cli::Err;
using ryx::cli::ExitFailure;
using ryx::cli::ExitOk;
using ryx::cli::ExitUsage;
using ryx::cli::PositiveNumber;
using ryx::cli::TUsageError;

constexpr int DefaultDpi = 96;
constexpr int MaxDpi = 2400;
// Dots per inch of the pages of a PDF file.
constexpr int PdfDpi = 600;
constexpr double TenthsMMPerInch = 254.0;

const char* const Usage =
    "Usage:\n"
    "  ryx print FILE.ryx [--printer NAME] [--from N] [--to M] [--copies N] [--collate]\n"
    "  ryx convert FILE.ryx OUT.pdf\n"
    "  ryx convert FILE.ryx OUT.png [--dpi N]   (one image a page: OUT-1.png, OUT-2.png, ...)\n"
    "  ryx view FILE.ryx\n"
    "  ryx --help\n"
    "\n"
    "print    prints the pages of a page file under its own printer settings on the default\n"
    "         printer or the one named; --copies and --collate replace the file's choice.\n"
    "convert  writes the pages as a PDF file or as PNG images (default 96 dots per inch).\n"
    "view     shows the pages of a page file in the viewer window (needs a display).\n";

// The options of a command after its positional arguments.
struct TOptions {
  QStringList Positional;
  std::optional<QString> Printer;
  std::optional<int> From, To, Copies, Dpi;
  bool Collate = false;
};

TOptions ParseOptions(const QStringList& Args) {
  TOptions o;
  for (int i = 0; i < Args.size(); ++i) {
    const QString& a = Args[i];
    auto value = [&]() -> QString {
      if (i + 1 >= Args.size()) throw TUsageError{QStringLiteral("%1 expects a value").arg(a)};
      return Args[++i];
    };
    if (a == QLatin1String("--printer"))
      o.Printer = value();
    else if (a == QLatin1String("--from"))
      o.From = PositiveNumber(a, value());
    else if (a == QLatin1String("--to"))
      o.To = PositiveNumber(a, value());
    else if (a == QLatin1String("--copies"))
      o.Copies = PositiveNumber(a, value());
    else if (a == QLatin1String("--dpi"))
      o.Dpi = PositiveNumber(a, value());
    else if (a == QLatin1String("--collate"))
      o.Collate = true;
    else if (a.startsWith(QLatin1String("--")))
      throw TUsageError{QStringLiteral("unknown option %1").arg(a)};
    else
      o.Positional << a;
  }
  return o;
}

std::unique_ptr<ryx::TRyxRyxFile> Load(const QString& FileName) {
  if (!QFileInfo::exists(FileName))
    throw platform::Exception(QStringLiteral("%1: no such file").arg(FileName));
  auto file = std::make_unique<ryx::TRyxRyxFile>();
  try {
    file->LoadFromFile(FileName);
  } catch (const platform::Exception& e) {
    throw platform::Exception(QStringLiteral("%1: %2").arg(FileName, e.Message()));
  }
  return file;
}

void SelectPrinter(const QString& Name) {
  platform::TPrinter& printer = *platform::Printer();
  const int index = printer.Printers().indexOf(Name);
  if (index < 0)
    throw platform::Exception(QStringLiteral("no printer named \"%1\" (printers: %2)")
                                  .arg(Name, printer.Printers().join(QStringLiteral(", "))));
  printer.SetPrinterIndex(index);
}

// Prints From..To of the file; a failure of the end of the job is an error too.
void PrintPages(ryx::TRyxRyxFile& File, ryx::TRyxPrinter& Printer, int From, int To) {
  File.SendPages(&Printer, From, To);
  if (!Printer.ExceptionText().isEmpty()) throw platform::Exception(Printer.ExceptionText());
}

int Print(const TOptions& o) {
  if (o.Positional.size() != 1 || o.Dpi)
    throw TUsageError{QStringLiteral("print takes one page file and the print options")};
  const QString& name = o.Positional[0];
  if (o.Printer) SelectPrinter(*o.Printer);
  if (!o.From && !o.To && !o.Copies && !o.Collate) {
    if (!QFileInfo::exists(name))
      throw platform::Exception(QStringLiteral("%1: no such file").arg(name));
    try {
      ryx::RyxFilePrint(name);
    } catch (const platform::Exception& e) {
      throw platform::Exception(QStringLiteral("%1: %2").arg(name, e.Message()));
    }
    return ExitOk;
  }
  auto file = Load(name);
  ryx::TRyxPrinter printer;
  if (o.Copies) printer.CopiesOverride = *o.Copies;
  if (o.Collate) printer.CollateOverride = true;
  const int from = o.From.value_or(1);
  const int to = o.To.value_or(file->PageCount());
  if (from > file->PageCount() || to < from)
    throw TUsageError{QStringLiteral("pages %1 to %2 are not in a file of %3 pages")
                          .arg(from)
                          .arg(to)
                          .arg(file->PageCount())};
  PrintPages(*file, printer, from, to);
  return ExitOk;
}

// The paper of a page in inches, as its settings give it (width and length as the page is
// turned).
void PaperInches(const ryx::TRyxPrinterSetup& Setup, double& Width, double& Length) {
  ryx::RyxPaperSizeInch(Setup.Orientation(), Setup.PaperSize(), Width, Length);
  if (Width > 0 && Length > 0) return;
  Width = Setup.Width();
  Length = Setup.Length();
  if (Setup.Orientation() == 2) std::swap(Width, Length);
}

// The PDF-file printer's settings for a page: the page's own paper and orientation, as the PNG
// images take them (a printer asked for the settings of a page file keeps its default paper
// where the page's paper equals the setup it reads into).
platform::TDeviceMode PdfPageMode(const ryx::TRyxPrinterSetup& Setup) {
  double width = 0, length = 0;
  PaperInches(Setup, width, length);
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

// Every page through the PDF-file printer, each on its own paper; only a finished file is left.
void ConvertToPdf(ryx::TRyxRyxFile& File, const QString& Out) {
  platform::TPdfFilePrinterBackend backend;
  const QString name = QString::fromUtf16(platform::PdfPrinterName);
  const platform::TPrinterCapabilities caps = backend.Capabilities(name);
  const QString title = File.Description().isEmpty() ? QString::fromLatin1(ryx::RyxUntitledReport)
                                                     : File.Description();
  std::unique_ptr<platform::TPrintJob> job =
      backend.StartDoc(name, platform::TJobInfo{title, QFileInfo(Out).absoluteFilePath()});
  try {
    for (int page = 1; page <= File.PageCount(); ++page) {
      ryx::TRyxPrinterSetup setup;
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

void ConvertToPng(ryx::TRyxRyxFile& File, const QString& Out, int Dpi) {
  const QFileInfo out(Out);
  const QString stem = out.dir().filePath(out.completeBaseName());
  for (int page = 1; page <= File.PageCount(); ++page) {
    ryx::TRyxPrinterSetup setup;
    File.GetPagePrinterInfo(setup, page);
    double width = 0, length = 0;
    PaperInches(setup, width, length);
    QImage image(int(width * Dpi + 0.5), int(length * Dpi + 0.5), QImage::Format_RGB32);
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
    if (!image.save(name, "PNG"))
      throw platform::Exception(QStringLiteral("cannot write %1").arg(name));
  }
}

int Convert(const TOptions& o) {
  if (o.Positional.size() != 2 || o.Printer || o.From || o.To || o.Copies || o.Collate)
    throw TUsageError{QStringLiteral("convert takes a page file and an output file")};
  const QString& out = o.Positional[1];
  const QString suffix = QFileInfo(out).suffix().toLower();
  if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png"))
    throw TUsageError{
        QStringLiteral("the output file must end in .pdf or .png, not \"%1\"").arg(out)};
  if (suffix == QLatin1String("pdf") && o.Dpi)
    throw TUsageError{QStringLiteral("--dpi applies to PNG output only")};
  if (o.Dpi && *o.Dpi > MaxDpi)
    throw TUsageError{QStringLiteral("--dpi is at most %1").arg(MaxDpi)};
  auto file = Load(o.Positional[0]);
  try {
    if (suffix == QLatin1String("pdf"))
      ConvertToPdf(*file, out);
    else
      ConvertToPng(*file, out, o.Dpi.value_or(DefaultDpi));
  } catch (const platform::Exception& e) {
    // Damage found while the pages play.
    throw platform::Exception(QStringLiteral("%1: %2").arg(o.Positional[0], e.Message()));
  }
  return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
  // The viewer needs a real display: it sets up its own application object.
  if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("view"))
    return ryx::cli::View(argc, argv);
  // Pages are drawn without a window: run headless unless a platform is chosen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ryx::cli::QuietQt();
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
    std::fputs(Usage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? ExitUsage : ExitOk;
  }
  const QString command = args.takeFirst();
  try {
    const TOptions options = ParseOptions(args);
    if (command == QLatin1String("print")) return Print(options);
    if (command == QLatin1String("convert")) return Convert(options);
    throw TUsageError{QStringLiteral("unknown command \"%1\"").arg(command)};
  } catch (const TUsageError& e) {
    Err(e.Message);
    std::fputs(Usage, stderr);
    return ExitUsage;
  } catch (const platform::Exception& e) {
    Err(e.Message());
    return ExitFailure;
  } catch (const std::exception& e) {
    Err(QString::fromUtf8(e.what()));
    return ExitFailure;
  }
}
