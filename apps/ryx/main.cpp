// The command-line program "ryx": runs report form files, prints page files (".ryx") and
// converts them to PDF (through the PDF-file printer) or to one PNG image per page. A thin layer
// over the libraries.
#include "apps/ryx/Cli.h"
#include "apps/ryx/PageFiles.h"
#include "apps/ryx/RunCommand.h"
#include "apps/ryx/ViewCommand.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/printers/Printer.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using ryx::cli::ConvertToPdf;
using ryx::cli::ConvertToPng;
using ryx::cli::Err;
using ryx::cli::ExitFailure;
using ryx::cli::ExitOk;
using ryx::cli::ExitUsage;
using ryx::cli::LoadPageFile;
using ryx::cli::MissingPaper;
using ryx::cli::PositiveNumber;
using ryx::cli::PreparePdfFile;
using ryx::cli::PrintedWhere;
using ryx::cli::SelectDefaultPrinter;
using ryx::cli::SelectPrinter;
using ryx::cli::TellPrinterWarnings;
using ryx::cli::TUsageError;

// PNG resolution when --dpi is not given; --dpi itself is capped by MaxDpi, so "--dpi 3000" is a
// usage error.
constexpr int DefaultDpi = 96;
constexpr int MaxDpi = 2400;

const char* const Usage =
    "Usage:\n"
    "  ryx print FILE.ryx [--printer NAME] [--from N] [--to M] [--copies N] [--collate]\n"
    "  ryx convert FILE.ryx OUT.pdf\n"
    "  ryx convert FILE.ryx OUT.png [--dpi N]   (one image a page: OUT-1.png, OUT-2.png, ...)\n"
    "  ryx view FILE.ryx\n"
    "  ryx run FORM [--to OUT.ryx | --to OUT.pdf | --to OUT.rtf | --to printer[:NAME] |\n"
    "               --to screen | --form-destination] [--from N] [--to M] [--copies N]\n"
    "               [--db-host HOST[:PORT]]... [--allow-cleartext-password]\n"
    "               [--allow-superuser] [--statement-timeout SECONDS] [--allow-driver NAME]...\n"
    "               [--memory-limit MIB] [--scratch-limit MIB] [--output-limit MIB]\n"
    "  ryx --help\n"
    "\n"
    "print    prints the pages of a page file under its own printer settings on the default\n"
    "         printer or the one named, and says which job it became; --copies and --collate\n"
    "         replace the file's choice. The built-in printer PDF is used only when named: it\n"
    "         writes TITLE.pdf (or TITLE (2).pdf...) in the current folder and says where.\n"
    "convert  writes the pages as a PDF file or as PNG images (default 96 dots per inch).\n"
    "view     shows the pages of a page file in the viewer window (needs a display).\n"
    "run      runs the report of a form file into a page file, a PDF file (by default FORM.pdf\n"
    "         in the current folder), an RTF document (FORM.rtf by default for an RTF report),\n"
    "         onto a printer or into the viewer window (screen: needs a display), and says where\n"
    "         it wrote; the page file, RTF file or printer the form names are used only with\n"
    "         --form-destination. --from and --to choose the pages (the form's own range\n"
    "         otherwise), --copies the printer's copies. A form's data set connects only to\n"
    "         this computer (a socket, localhost, a loopback address), PGHOST and the hosts of\n"
    "         --db-host. The database credentials (PGPASSWORD, the password file) go only to\n"
    "         PGHOST at PGPORT (or the default host and port) and the hosts of --db-host; a\n"
    "         server that asks for the password in clear text is refused unless\n"
    "         --allow-cleartext-password. A statement runs for at most --statement-timeout\n"
    "         seconds (300; 0: no limit); a PostgreSQL one runs in a transaction that is rolled\n"
    "         back, and not as a role that could act as a superuser (one, a member of one, or of\n"
    "         pg_execute_server_program or pg_write_server_files), replicate (REPLICATION) or\n"
    "         call the server-file functions (lo_export, pg_read_binary_file...) unless\n"
    "         --allow-superuser; Ctrl-C cancels it on the server. Only the QSQLITE and\n"
    "         QPSQL drivers open unless --allow-driver names another. A run is bounded:\n"
    "         --memory-limit MiB of memory (512; a quarter for the values of the data sets\n"
    "         together, a quarter for SQLite's working memory, a text value of the form at most\n"
    "         1/512 of it in characters), --scratch-limit MiB of the data sets' temporary files\n"
    "         together, SQLite's sorting files included (4096), --output-limit MiB of pages\n"
    "         or of an RTF document (4096); 0 for no limit. A statement that does not stop\n"
    "         when interrupted at its time limit, or memory past the bound, ends the run at\n"
    "         once; every bound ends it with one line naming it. The designer (ryxdesign) takes\n"
    "         the same options. A form may name PageOfPages as the OnGetData of an expression\n"
    "         variable (\"Page n of m\" in a two-pass report) and MasterKeyFilter as the\n"
    "         OnDataFilter of a sub-data band (its records whose first field equals the first\n"
    "         field of the page's record).\n";

// The options of a command after its positional arguments.
struct TOptions {
  // Arguments not starting with "--", in their order; the command name has already been taken off
  // the list.
  QStringList Positional;
  std::optional<QString> Printer;
  // An empty optional means the option was not given, which lets each command reject the options
  // it does not take.
  std::optional<int> From, To, Copies, Dpi;
  bool Collate = false;
};

TOptions ParseOptions(const QStringList& Args) {
  TOptions o;
  for (int i = 0; i < Args.size(); ++i) {
    const QString& a = Args[i];
    // Consumes the argument after the option by advancing i, so the loop does not see it again.
    // For ["--from", "3", "a.ryx"] this gives From 3 and Positional ["a.ryx"]; a trailing "--from"
    // throws "--from expects a value".
    auto value = [&]() -> QString {
      if (i + 1 >= Args.size()) throw TUsageError{QStringLiteral("%1 expects a value").arg(a)};
      return Args[++i];
    };
    // An option given twice keeps its last value; an argument with a single dash, such as "-h", is
    // positional here.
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

// Prints From..To of the file; a failure of the end of the job is an error too.
void PrintPages(ryx::TRyxRyxFile& File, ryx::TRyxPrinter& Printer, int From, int To) {
  // The printer records a failure as text instead of throwing, so a non-empty ExceptionText after
  // SendPages is raised here and reported like any other failure.
  File.SendPages(&Printer, From, To);
  if (!Printer.ExceptionText().isEmpty()) throw platform::Exception(Printer.ExceptionText());
}

int Print(const TOptions& o) {
  // --dpi belongs to convert only; print accepts the printer, range, copies and collate options.
  if (o.Positional.size() != 1 || o.Dpi)
    throw TUsageError{QStringLiteral("print takes one page file and the print options")};
  const QString& name = o.Positional[0];
  auto file = LoadPageFile(name);
  // A failure to select the printer is reported prefixed with the page file's name.
  try {
    if (o.Printer)
      SelectPrinter(*o.Printer);
    else
      SelectDefaultPrinter(QStringLiteral("name one with --printer NAME"));
  } catch (const platform::Exception& e) {
    throw platform::Exception(QStringLiteral("%1: %2").arg(name, e.Message()));
  }
  ryx::TRyxPrinter printer;
  // Copies and collate replace the file's own choice only when given on the command line.
  if (o.Copies) printer.CopiesOverride = *o.Copies;
  if (o.Collate) printer.CollateOverride = true;
  const int count = file->PageCount();
  const int from = o.From.value_or(1);
  int to = o.To.value_or(count);
  // With 5 pages, "--from 6" leaves to at 5 and fails as "pages 6 to 5 are not in a file of 5
  // pages". A file of 0 pages always fails here, since from is at least 1.
  if (from > count || to < from)
    throw platform::Exception(QStringLiteral("%1: pages %2 to %3 are not in a file of %4 pages")
                                  .arg(name)
                                  .arg(from)
                                  .arg(to)
                                  .arg(count));
  // A range running past the end is clipped with a warning: with 5 pages, "--from 3 --to 9" says
  // "pages 6 to 9 ... printing 3 to 5" and prints 3 to 5.
  if (to > count) {
    Err(QStringLiteral("%1: pages %2 to %3 are not in a file of %4 pages; printing %5 to %4")
            .arg(name)
            .arg(std::max(from, count + 1))
            .arg(to)
            .arg(count)
            .arg(from));
    to = count;
  }
  // A paper the printer lacks is not swapped for another one.
  // A page's settings hold what changed since the page before: they apply over those.
  ryx::TRyxPrinterSetup own;
  // Every page from 1 is read, because each page's settings apply over those of the page before.
  // Only pages from..to are checked for missing paper: with --from 3, pages 1 and 2 only update
  // own.
  for (int page = 1; page <= to; ++page) {
    file->GetPagePrinterInfo(own, page);
    if (const QString missing = page >= from ? MissingPaper(own) : QString(); !missing.isEmpty())
      throw platform::Exception(QStringLiteral("%1: page %2: %3").arg(name).arg(page).arg(missing));
  }
  // Warnings and job receipts gathered so far are taken and dropped, so TellPrinterWarnings and
  // PrintedWhere afterwards see only what this job produced.
  platform::Printer()->TakeWarnings();
  // Names the file the built-in PDF printer writes: the file's description, or the untitled report
  // name when the description is empty.
  PreparePdfFile(file->Description().isEmpty() ? QString::fromLatin1(ryx::RyxUntitledReport)
                                               : file->Description());
  platform::Printer()->TakeJobReceipts();
  try {
    PrintPages(*file, printer, from, to);
    TellPrinterWarnings();
    QTextStream(stdout) << "printed " << name
                        << PrintedWhere(QStringLiteral("the file has no pages to print")) << '\n';
  } catch (const platform::Exception& e) {
    throw platform::Exception(QStringLiteral("%1: %2").arg(name, e.Message()));
  }
  return ExitOk;
}

int Convert(const TOptions& o) {
  // convert takes no print options; --dpi is its only option, and only for PNG output.
  if (o.Positional.size() != 2 || o.Printer || o.From || o.To || o.Copies || o.Collate)
    throw TUsageError{QStringLiteral("convert takes a page file and an output file")};
  const QString& out = o.Positional[1];
  // The suffix is lower-cased, so "OUT.PDF" counts as PDF output.
  const QString suffix = QFileInfo(out).suffix().toLower();
  if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png"))
    throw TUsageError{
        QStringLiteral("the output file must end in .pdf or .png, not \"%1\"").arg(out)};
  if (suffix == QLatin1String("pdf") && o.Dpi)
    throw TUsageError{QStringLiteral("--dpi applies to PNG output only")};
  // PositiveNumber has already rejected values below 1, so this check completes the range
  // 1..MaxDpi.
  if (o.Dpi && *o.Dpi > MaxDpi)
    throw TUsageError{QStringLiteral("--dpi is at most %1").arg(MaxDpi)};
  auto file = LoadPageFile(o.Positional[0]);
  QStringList written;
  try {
    if (suffix == QLatin1String("pdf")) {
      ConvertToPdf(*file, out);
      written << QFileInfo(out).absoluteFilePath();
    } else {
      // ConvertToPng returns the paths of the images it wrote, one per page.
      written = ConvertToPng(*file, out, o.Dpi.value_or(DefaultDpi));
    }
  } catch (const platform::Exception& e) {
    // Damage found while the pages play.
    throw platform::Exception(QStringLiteral("%1: %2").arg(o.Positional[0], e.Message()));
  }
  // What was written, as "ryx run" says it: one PDF file, or the first and last image.
  const int pages = file->PageCount();
  // For 3 pages of PNG output this reads "3 pages written to OUT-1.png through OUT-3.png", with
  // absolute paths. written.value(0) gives an empty name if nothing was written.
  QString said = QStringLiteral("%1 %2 written to %3")
                     .arg(pages)
                     .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                     .arg(written.value(0));
  if (written.size() > 1) said += QStringLiteral(" through ") + written.last();
  QTextStream(stdout) << said << '\n';
  return ExitOk;
}

} // namespace

// "view" is picked out from the raw argv before any Qt object exists, because View makes its own
// application object.
int main(int argc, char** argv) {
  // The viewer needs a real display: it sets up its own application object.
  if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("view"))
    return ryx::cli::View(argc, argv);
  // Pages are drawn without a window: run headless unless a platform is chosen, or a run shows
  // its report on screen.
  bool onScreen = false;
  // "--to screen" counts anywhere after the command, but only for "run". "ryx run f --to screen"
  // sets onScreen; "ryx print f --to screen" leaves it false.
  for (int i = 1; i + 1 < argc; ++i)
    if (QLatin1String(argv[i]) == QLatin1String("--to") &&
        QLatin1String(argv[i + 1]) == QLatin1String("screen"))
      onScreen = argc > 1 && QLatin1String(argv[1]) == QLatin1String("run");
  // A QT_QPA_PLATFORM already set is kept; otherwise pages are drawn without a window system.
  if (!onScreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (onScreen && !ryx::cli::DisplayAvailable()) {
    ryx::cli::Err(ryx::cli::NoDisplayMessage());
    return ryx::cli::ExitFailure;
  }
  ryx::cli::QuietQt();
  ryx::cli::TRuntimeFolder runtime;
  QApplication app(argc, argv);
  runtime.Remove();
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
    std::fputs(Usage, args.isEmpty() ? stderr : stdout);
    // A bare "ryx" is a usage error, with the text on stderr; --help or -h asks for it, with the
    // text on stdout and exit code ExitOk.
    return args.isEmpty() ? ExitUsage : ExitOk;
  }
  const QString command = args.takeFirst();
  try {
    // run parses its own options, so it is dispatched before ParseOptions, which would reject
    // options such as --db-host as unknown.
    if (command == QLatin1String("run")) return ryx::cli::RunForm(args);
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
