// "ryx run": a report form file run without a window.
//
// The form is read into a form of this program (TRyxRunForm), whose handlers a form may name:
// "PageOfPages" as the OnGetData of an expression variable, "MasterKeyFilter" as the
// OnDataFilter of a sub-data band. Data sets of the SQLite driver with a relative DatabaseName
// take it from the form file's folder. The report's destination question is answered from the
// command line (CustomPrompt); no status window opens (CustomStatus), no dialog waits for an
// answer, an error the report shows ends the command with that error, and the progress goes to
// stderr, updated in place, when stderr is a terminal. The run records into a page file (or an
// RTF document) of its own (scratch files that nothing of stays behind), which replaces the file
// asked for or is made into a PDF (as "ryx convert" makes it) only when the run succeeded: a
// failing run leaves the destination as it was.
//
// A form from elsewhere decides nothing about where output goes: its page's RyxFileName, RtfFile
// and printer destination apply only with --form-destination, and a report that would run while
// the form loads (AutoRun) runs once, after loading, to the destination of the command line.
#include "apps/ryx/RunCommand.h"

#include "apps/guards/DataGuards.h"
#include "apps/handlers/RyxHandlers.h"

#include "apps/ryx/Cli.h"
#include "apps/ryx/PageFiles.h"
#include "apps/ryx/ScratchFiles.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxPSet.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/data/Fields.h"
#include "platform/data/SqlDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormFiles.h"
#include "platform/rtl/MessageLines.h"
#include "platform/rtl/Properties.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <csignal>
#include <optional>
#include <unistd.h>
#include <utility>

namespace ryx::cli {

namespace {

// Where the report goes.
struct TRunTarget {
  // FormDestination: where the form's page says (its RyxFileName, RtfFile or printer).
  enum TKind { PageFile, Pdf, Rtf, OnPrinter, OnScreen, FormDestination } Kind = Pdf;
  QString File;         // absolute: the page file, the PDF or the RTF document
  QString PrinterName;  // empty: the default printer
  bool InPlace = false; // the report wrote File itself (the form's own destination)
};

struct TRunOptions {
  QString Form;
  TRunTarget Target;
  std::optional<int> From, To, Copies;
  bool FormDestination = false;
  bool DefaultDestination = false; // no --to: FORM.pdf, or FORM.rtf for an RTF report
  TDataGuards Guards;
};

// While it lives, Ctrl-C (SIGINT) first asks the database servers to cancel the statements the
// run's connections are running (a server would otherwise run one to its end after the program
// is gone), then goes on to the handler that was there before, or ends the program.
class TCancelOnInterrupt {
public:
  TCancelOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &Previous);
  }
  ~TCancelOnInterrupt() { ::sigaction(SIGINT, &Previous, nullptr); }
  TCancelOnInterrupt(const TCancelOnInterrupt&) = delete;
  TCancelOnInterrupt& operator=(const TCancelOnInterrupt&) = delete;

private:
  static void OnInterrupt(int Signal) {
    platform::TSqlDataSet::CancelRunningStatements();
    // The signal is blocked while this runs: raised again, it reaches the previous handler.
    ::sigaction(Signal, &Previous, nullptr);
    ::raise(Signal);
  }
  static inline struct sigaction Previous {};
};

// "--to" names the destination, or with a number the last page of the range.
TRunOptions ParseRunOptions(const QStringList& Args) {
  TRunOptions o;
  std::optional<QString> destination;
  for (int i = 0; i < Args.size(); ++i) {
    const QString& a = Args[i];
    auto value = [&]() -> QString {
      if (i + 1 >= Args.size()) throw TUsageError{QStringLiteral("%1 expects a value").arg(a)};
      return Args[++i];
    };
    QString error;
    if (o.Guards.TakeOption(Args, i, error)) {
      if (!error.isEmpty()) throw TUsageError{error};
    } else if (a == QLatin1String("--to")) {
      const QString v = value();
      bool number = false;
      v.toInt(&number);
      if (number) {
        o.To = PositiveNumber(a, v);
      } else {
        if (destination)
          throw TUsageError{QStringLiteral("--to names one destination, not \"%1\" and \"%2\"")
                                .arg(*destination, v)};
        destination = v;
      }
    } else if (a == QLatin1String("--form-destination")) {
      o.FormDestination = true;
    } else if (a == QLatin1String("--from")) {
      o.From = PositiveNumber(a, value());
    } else if (a == QLatin1String("--copies")) {
      o.Copies = PositiveNumber(a, value());
    } else if (a.startsWith(QLatin1String("--"))) {
      throw TUsageError{QStringLiteral("unknown option %1").arg(a)};
    } else if (o.Form.isEmpty()) {
      o.Form = a;
    } else {
      throw TUsageError{QStringLiteral("run takes one form file, not \"%1\" too").arg(a)};
    }
  }
  if (o.Form.isEmpty()) throw TUsageError{QStringLiteral("run takes a form file")};

  if (o.FormDestination && destination)
    throw TUsageError{
        QStringLiteral("--form-destination and --to %1 name two destinations").arg(*destination)};
  o.DefaultDestination = !destination && !o.FormDestination;
  const QString dest = destination.value_or(QFileInfo(o.Form).completeBaseName() + ".pdf");
  if (o.FormDestination) {
    o.Target.Kind = TRunTarget::FormDestination;
  } else if (dest == QLatin1String("screen")) {
    o.Target.Kind = TRunTarget::OnScreen;
  } else if (dest == QLatin1String("printer") || dest.startsWith(QLatin1String("printer:"))) {
    o.Target.Kind = TRunTarget::OnPrinter;
    o.Target.PrinterName = dest.mid(int(sizeof "printer:") - 1);
  } else {
    const QString suffix = QFileInfo(dest).suffix().toLower();
    if (suffix == QLatin1String("ryx"))
      o.Target.Kind = TRunTarget::PageFile;
    else if (suffix == QLatin1String("pdf"))
      o.Target.Kind = TRunTarget::Pdf;
    else if (suffix == QLatin1String("rtf"))
      o.Target.Kind = TRunTarget::Rtf;
    else
      throw TUsageError{QStringLiteral("--to takes a file ending in .ryx, .pdf or .rtf, screen, "
                                       "printer or printer:NAME, or a page number; not \"%1\"")
                            .arg(dest)};
    o.Target.File = QFileInfo(dest).absoluteFilePath();
  }
  if (o.Copies && o.Target.Kind != TRunTarget::OnPrinter &&
      o.Target.Kind != TRunTarget::FormDestination)
    throw TUsageError{QStringLiteral("--copies applies to a printer only")};
  return o;
}

// The form a report form file is read into: its handlers are the ones a form file may name.
class TRyxRunForm : public TRyxHandlerForm {
  RYX_CLASS(TRyxRunForm, TRyxHandlerForm)
public:
  explicit TRyxRunForm(platform::TComponent* AOwner) : TRyxHandlerForm(AOwner) {}

  // A report of the form that would run as soon as it is loaded (AutoRun) does not: the command
  // runs it once, to the destination the command line names. The form is loaded before its
  // components, so this comes first.
  void Loaded() override {
    TRyxHandlerForm::Loaded();
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* report = dynamic_cast<TJexReport*>(Components(i))) report->SetAutoRun(false);
  }
};

// The global hooks of the run, restored on leaving.
struct THookGuard {
  TJexOverridePromptEvent Prompt = CustomPrompt;
  TJexOverrideEvent Status = CustomStatus;
  ~THookGuard() {
    CustomPrompt = Prompt;
    CustomStatus = Status;
  }
};

// Reads the form; relative paths in it (an SQLite database, also one that opens while the form
// loads) are taken from the form's folder.
platform::TForm* ReadForm(const QString& FileName) {
  if (!QFileInfo::exists(FileName)) throw platform::Exception(QStringLiteral("no such file"));
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw platform::Exception(QStringLiteral("cannot read it: %1").arg(file.errorString()));
  const QString text = QString::fromUtf8(file.readAll());
  const platform::TFormFileScope reading(FileName);
  auto* form = platform::TCustomForm::CreateForm<TRyxRunForm>(nullptr, text);
  platform::SetFormFileName(form, FileName);
  return form;
}

// The database's own message for a data set of the form that failed to open: a report tells
// only that it found its data closed, as the data sources swallow the error of opening. The data
// set keeps it, so the database is not asked again.
std::optional<QString> DataSetError(platform::TForm& Form) {
  for (int i = 0; i < Form.ComponentCount(); ++i) {
    auto* data = dynamic_cast<platform::TSqlDataSet*>(Form.Components(i));
    if (data && !data->Active() && !data->OpenError().isEmpty()) return data->OpenError();
  }
  return std::nullopt;
}

// Source's bytes as the file Target; Target is replaced only once all of them are written.
// Raises the file's name and the system's reason when that fails.
void CopyWhole(const QString& Source, const QString& Target) {
  QFile in(Source);
  QSaveFile out(Target);
  auto failed = [](const QFileDevice& File) {
    return platform::Exception(
        QStringLiteral("cannot write %1: %2")
            .arg(QFileInfo(File.fileName()).absoluteFilePath(), File.errorString()));
  };
  if (!in.open(QIODevice::ReadOnly)) throw failed(in);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw failed(out);
  constexpr qint64 Chunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray bytes = in.read(Chunk);
    if (bytes.isEmpty()) throw failed(in);
    if (const QString why = WriteWhole(out, bytes); !why.isEmpty())
      throw platform::Exception(QStringLiteral("cannot write %1: %2")
                                    .arg(QFileInfo(out.fileName()).absoluteFilePath(), why));
  }
  if (!out.commit()) throw failed(out);
}

TJexReport* FindReport(platform::TForm& Form) {
  for (int i = 0; i < Form.ComponentCount(); ++i)
    if (auto* report = dynamic_cast<TJexReport*>(Form.Components(i))) return report;
  return nullptr;
}

// Nobody answers a window during a run: every question is declined, every dialog cancelled, and
// the first error the report shows (a failing query, a failing handler) is kept, to end the
// command with it once the run has finished.
class TRunUiServices final : public platform::IUiServices {
public:
  explicit TRunUiServices(QString& FirstError) : FFirstError(FirstError) {}

  int MessageBox(const QString& Text, const QString&, int Flags) override {
    switch (Flags & platform::MB_TYPEMASK) {
    case platform::MB_OK:
      Keep(Text);
      return platform::IDOK;
    case platform::MB_YESNO:
      return platform::IDNO;
    case platform::MB_ABORTRETRYIGNORE:
      return platform::IDABORT;
    default:
      return platform::IDCANCEL;
    }
  }
  void ShowException(const QString& Message) override { Keep(Message); }
  bool ExecuteFileDialog(platform::TFileDialogRequest&) override { return false; }
  bool ExecutePrintDialog(platform::TPrintDialogRequest&) override { return false; }
  int ShowModal(platform::TCustomForm&) override { return platform::mrCancel; }

  void Keep(const QString& Text) {
    if (FFirstError.isEmpty()) FFirstError = Text;
  }

private:
  QString& FFirstError;
};

// The message of an exception the run shows.
QString MessageOf(const std::exception& E) {
  if (const auto* e = dynamic_cast<const platform::Exception*>(&E)) return e->Message();
  return QString::fromLocal8Bit(E.what());
}

// The user-interface services and the application's exception handler of a run, restored on
// leaving.
struct TUiGuard {
  std::unique_ptr<platform::IUiServices> Saved;
  platform::TApplication::TExceptionEvent SavedHandler = platform::Application()->OnException();
  explicit TUiGuard(QString& FirstError) {
    auto services = std::make_unique<TRunUiServices>(FirstError);
    TRunUiServices* keep = services.get();
    Saved = platform::SetUiServices(std::move(services));
    platform::Application()->SetOnException(
        [keep](platform::TObject*, const std::exception& E) { keep->Keep(MessageOf(E)); });
  }
  ~TUiGuard() {
    platform::Application()->SetOnException(SavedHandler);
    platform::SetUiServices(std::move(Saved));
  }
};

// Progress on stderr while it is a terminal: one line, rewritten in place.
class TProgress {
public:
  TProgress() : FShown(::isatty(STDERR_FILENO) == 1) {}
  ~TProgress() { Clear(); }

  void Update(TJexPage& Page) {
    if (!FShown) return;
    QString line =
        Page.PageCount() == 0 && Page.TwoPass() && Page.Report() && Page.Report()->Pass() == 1
            ? QStringLiteral("counting pages: page %1").arg(Page.PageNumber())
            : QStringLiteral("page %1").arg(Page.PageNumber());
    if (Page.Records() > 0)
      line += QStringLiteral(", record %1 of %2").arg(Page.Skipped()).arg(Page.Records());
    else
      line += QStringLiteral(", record %1").arg(Page.Skipped());
    if (line == FLast) return;
    FLast = line;
    QTextStream(stderr) << "\r\033[K" << line << Qt::flush;
  }
  void Clear() {
    if (FLast.isEmpty()) return;
    QTextStream(stderr) << "\r\033[K" << Qt::flush;
    FLast.clear();
  }

private:
  bool FShown;
  QString FLast;
};

// One line on stderr for each warning of the run (a database variable whose data set lacks its
// field: the report prints a placeholder text in its place); Told counts the warnings already
// written, so that a second pass says nothing again.
void WriteWarnings(TJexPage& Page, const QString& Form, qsizetype& Told) {
  if (!Page.Report()) return;
  const QStringList& warnings = Page.Report()->Warnings();
  for (; Told < warnings.size(); ++Told)
    Err(QStringLiteral("%1: warning: %2").arg(Form, warnings[Told]));
}

// The copies --copies asks of a report on the printer: a page setup holds at most JexMaxCopies,
// and the printer's queue may take fewer (RyxCopiesWithinLimit). A cut is said once, by the
// limit that made it.
int PrinterCopies(int Asked) {
  platform::TPrinter& printer = *platform::Printer();
  const int limit = printer.Capabilities().CopiesLimit;
  if (Asked <= JexMaxCopies || (limit > 0 && limit <= JexMaxCopies))
    return RyxCopiesWithinLimit(Asked);
  printer.Warn(QStringLiteral("a report prints at most %1 copies; printing %1 of the %2 asked")
                   .arg(JexMaxCopies)
                   .arg(Asked));
  return JexMaxCopies;
}

// The form's own destination for its page (--form-destination): the RTF document it names, its
// page file or the printer. Answers why the run cannot go there, or nothing.
QString FormDestinationOf(TJexPage& Page, TRunTarget& Written) {
  Written.InPlace = true;
  if (Page.OutputType() == otRichText) {
    Written.Kind = TRunTarget::Rtf;
    const QString name =
        Page.RtfFile().trimmed().isEmpty() ? QStringLiteral("RyxRtf.rtf") : Page.RtfFile();
    Written.File = QFileInfo(name).absoluteFilePath();
    return {};
  }
  switch (Page.PageSetup()->Destination()) {
  case destPrinter:
    Written.Kind = TRunTarget::OnPrinter;
    if (platform::Printer()->Printers().isEmpty())
      return QStringLiteral("the form's destination is a printer, and there is none");
    // The default printer: the built-in PDF printer only when named.
    try {
      SelectDefaultPrinter(QStringLiteral("name one with --to printer:NAME"));
    } catch (const platform::Exception& e) {
      return e.Message();
    }
    return {};
  case destFile:
    if (Page.RyxFileName().trimmed().isEmpty())
      return QStringLiteral("the form's destination is a page file, but it names none "
                            "(RyxFileName)");
    Written.Kind = TRunTarget::PageFile;
    Written.File = QFileInfo(Page.RyxFileName()).absoluteFilePath();
    return {};
  case destScreen:
    break;
  }
  return QStringLiteral("the form's destination is the screen; run it with --to screen");
}

// Delivers what the run made to where it goes and says where that is.
int Deliver(const QString& FormName, const TRunTarget& Target, TScratchFiles& Scratch,
            platform::TComponentRef<platform::TComponent>& Viewer) {
  auto fail = [&](const QString& Text) {
    return platform::Exception(QStringLiteral("%1: %2").arg(FormName, Text));
  };
  const auto out = [](const QString& Line) { platform::WriteMessageLine(Line, stdout); };
  switch (Target.Kind) {
  case TRunTarget::OnScreen:
    // The viewer keeps the pages; the command ends when the user closes it.
    while (auto* shown = dynamic_cast<platform::TControl*>(Viewer.Get())) {
      if (!shown->Visible()) break;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      platform::Application()->ProcessMessages();
    }
    return ExitOk;
  case TRunTarget::OnPrinter: {
    QString where;
    TellPrinterWarnings();
    try {
      where = PrintedWhere(QStringLiteral("the report printed no pages"));
    } catch (const platform::Exception& e) {
      throw fail(e.Message());
    }
    out(QStringLiteral("printed %1%2").arg(FormName, where));
    return ExitOk;
  }
  case TRunTarget::Rtf: {
    const QString made = Target.InPlace ? Target.File : Scratch.RtfFile();
    if (QFileInfo(made).size() == 0) throw fail(QStringLiteral("the report wrote no RTF document"));
    try {
      if (!Target.InPlace) CopyWhole(made, Target.File);
    } catch (const platform::Exception& e) {
      throw fail(e.Message());
    }
    out(QStringLiteral("RTF document written to %1").arg(Target.File));
    return ExitOk;
  }
  case TRunTarget::PageFile:
  case TRunTarget::Pdf:
  case TRunTarget::FormDestination:
    break;
  }
  const QString made = Target.InPlace ? Target.File : Scratch.PageFile();
  // The scratch page file exists from the start: it is empty unless the report wrote pages.
  if (QFileInfo(made).size() == 0) throw fail(QStringLiteral("the report made no pages"));
  std::unique_ptr<TRyxRyxFile> pages = LoadPageFile(made);
  const int count = pages->PageCount();
  try {
    if (Target.Kind == TRunTarget::Pdf) {
      // The pages are in memory (or in a temporary file without a name) from here on.
      Scratch.RemovePageFile();
      ConvertToPdf(*pages, Target.File);
    } else if (!Target.InPlace) {
      pages.reset();
      CopyWhole(Scratch.PageFile(), Target.File);
    }
  } catch (const platform::Exception& e) {
    throw fail(e.Message());
  }
  out(QStringLiteral("%1 %2 written to %3")
          .arg(count)
          .arg(count == 1 ? QStringLiteral("page") : QStringLiteral("pages"), Target.File));
  return ExitOk;
}

} // namespace

int RunForm(const QStringList& Args) {
  const TRunOptions o = ParseRunOptions(Args);
  const QString& formName = o.Form;
  auto fail = [&](const QString& Text) {
    return platform::Exception(QStringLiteral("%1: %2").arg(formName, Text));
  };
  // A range that runs backwards holds no page of any report.
  if (const TJexRangeOutcome asked{o.From.value_or(0), o.To.value_or(0)}; asked.Backwards())
    throw fail(JexMissingPagesText(asked));

  if (o.Target.Kind == TRunTarget::OnPrinter) {
    try {
      if (o.Target.PrinterName.isEmpty())
        SelectDefaultPrinter(QStringLiteral("name one with --to printer:NAME"));
      else
        SelectPrinter(o.Target.PrinterName);
    } catch (const platform::Exception& e) {
      throw fail(e.Message());
    }
  }
  platform::Printer()->TakeJobReceipts();
  platform::Printer()->TakeWarnings();
  // A file is laid out on the form's paper, never on what the default printer has.
  if (o.Target.Kind != TRunTarget::OnPrinter && o.Target.Kind != TRunTarget::OnScreen &&
      o.Target.Kind != TRunTarget::FormDestination)
    UseEveryPaper();

  const bool onScreen = o.Target.Kind == TRunTarget::OnScreen;
  const bool formDestination = o.Target.Kind == TRunTarget::FormDestination;
  o.Guards.Apply(QStringLiteral("ryx run"));
  // A bound the watchdog finds reached ends the run with one line (see DataBounds.h).
  platform::TDataBounds::SetOnBoundReached(
      [formName](const QString& Message) { Err(QStringLiteral("%1: %2").arg(formName, Message)); });

  // The page file or RTF document of the run.
  std::optional<TScratchFiles> scratch;
  try {
    scratch.emplace();
  } catch (const platform::Exception& e) {
    throw fail(e.Message());
  }
  const QString& pageFile = scratch->PageFile();
  const QString& rtfFile = scratch->RtfFile();
  // Installed after the scratch files' handlers, which it passes the signal on to.
  const TCancelOnInterrupt cancelOnInterrupt;

  // Set before the form is read: a report that runs as soon as it is loaded (AutoRun) gets the
  // same answers.
  THookGuard hooks;
  QString firstError;
  // On screen the viewer and its dialogs are the user's; elsewhere no dialog may wait.
  std::optional<TUiGuard> ui;
  if (!onScreen) ui.emplace(firstError);
  platform::TComponentRef<platform::TComponent> viewer;
  TProgress progress;
  qsizetype warned = 0;
  bool asked = false;
  // Where the run writes: the command line's choice, or the form's with --form-destination.
  TRunTarget written = o.Target;
  QString refused;
  CustomPrompt = [&](TJexPage* Page, bool& Result) {
    asked = true;
    Result = false;
    TJexPageSetup& setup = *Page->PageSetup();
    const bool rtf = Page->OutputType() == otRichText;
    if (formDestination) {
      refused = FormDestinationOf(*Page, written);
      if (!refused.isEmpty()) return;
    } else if (rtf && o.DefaultDestination) {
      written.Kind = TRunTarget::Rtf;
      written.File = QFileInfo(QFileInfo(formName).completeBaseName() + ".rtf").absoluteFilePath();
    } else if (rtf != (written.Kind == TRunTarget::Rtf)) {
      refused =
          rtf ? QStringLiteral("the report writes an RTF document; name one with --to OUT.rtf")
              : QStringLiteral("the report makes pages, not an RTF document; --to takes "
                               "a .ryx or .pdf file, screen or a printer for it");
      return;
    } else {
      setup.SetDestination(onScreen                                 ? destScreen
                           : o.Target.Kind == TRunTarget::OnPrinter ? destPrinter
                                                                    : destFile);
    }
    // The viewer shows the pages while they are generated.
    if (onScreen) setup.PreviewSettings()->SetModalPreview(mpNonModal);
    // The form's own range holds unless the command line names a bound; a bound of the form
    // that the named one passes goes (to the end, from the first page).
    if (o.From) {
      setup.SetRangeStart(*o.From);
      if (!o.To && setup.RangeEnd() > 0 && setup.RangeEnd() < *o.From) setup.SetRangeEnd(0);
    }
    if (o.To) {
      setup.SetRangeEnd(*o.To);
      if (!o.From && setup.RangeStart() > *o.To) setup.SetRangeStart(0);
    }
    if (o.Copies)
      setup.SetCopies(written.Kind == TRunTarget::OnPrinter ? PrinterCopies(*o.Copies) : *o.Copies);
    // The built-in PDF printer writes a file of the report's title that is not there yet.
    if (written.Kind == TRunTarget::OnPrinter)
      PreparePdfFile(Page->Description().isEmpty() ? QString::fromLatin1(RyxUntitledReport)
                                                   : Page->Description());
    // A paper the printer lacks is not swapped for another one: the run is refused.
    if (written.Kind == TRunTarget::OnPrinter && setup.Size() != psUseCurrent) {
      setup.WriteToAPS();
      refused = MissingPaper(setup.RyxPrinterSetup());
      if (!refused.isEmpty()) return;
    }
    // The printer takes the choices, so that the report reads them back from it.
    setup.LoadSettings();
    if (rtf && !formDestination) Page->SetRtfFile(rtfFile);
    if (!formDestination)
      Page->SetRyxFileName(written.Kind == TRunTarget::PageFile || written.Kind == TRunTarget::Pdf
                               ? pageFile
                               : QString());
    auto previous = Page->OnUpdateStatus;
    Page->OnUpdateStatus = [&, previous](TJexPage* P, TJexStatus Stat) {
      if (previous) previous(P, Stat);
      if (Stat == ssBegin) WriteWarnings(*P, formName, warned);
      if (IJexPreviewViewer* shown = P->RyxViewer()) viewer = shown->ViewerComponent();
      progress.Update(*P);
    };
    Result = true;
  };
  CustomStatus = [](TJexPage*) {};

  RegisterJexRepClasses();
  // Frees the form however the run ends.
  platform::TComponentPtr<platform::TForm> form;
  try {
    form.reset(ReadForm(formName));
  } catch (const platform::Exception& e) {
    throw fail(e.Message());
  }
  TJexReport* report = FindReport(*form);
  if (!report) throw fail(QStringLiteral("the form holds no report (TJexReport)"));
  if (report->Pages().empty()) throw fail(QStringLiteral("the report has no page"));

  report->SetPrompt(true);
  try {
    report->Run();
  } catch (const platform::Exception& e) {
    progress.Clear();
    throw fail(e.Message());
  }
  progress.Clear();
  if (!refused.isEmpty()) throw fail(refused);
  if (!firstError.isEmpty()) throw fail(DataSetError(*form).value_or(firstError));
  if (!asked) throw fail(QStringLiteral("the report did not run"));
  // Pages asked for that the report does not have: none of them there ends the command; the
  // pages there are go out, and the others are named.
  const TJexRangeOutcome& range = report->Page()->LastRange();
  if (range.NoneThere()) throw fail(JexMissingPagesText(range));
  if (range.Missing())
    Err(QStringLiteral("%1: %2; %3 %4 to %5")
            .arg(formName, JexMissingPagesText(range),
                 written.Kind == TRunTarget::OnPrinter ? QStringLiteral("printing")
                                                       : QStringLiteral("writing"))
            .arg(range.First())
            .arg(range.Last()));
  return Deliver(formName, written, *scratch, viewer);
}

} // namespace ryx::cli
