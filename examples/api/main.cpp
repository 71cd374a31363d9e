// A report defined in code: order lines grouped by category, each line with its total computed by
// an expression variable, a subtotal per category and the order's total. The lines come from an
// in-memory table or from an SQLite query; the pages go to a page file, a PDF file, a printer or
// the preview window. A second mode loads a report form file whose handlers the program supplies.
//
// Usage:
//   api-report [--sqlite DB [--query SQL]] [--prompt] [--untitled] [--no-data]
//              OUT.ryx | OUT.pdf | --printer NAME | --preview
//   api-report --form FORM OUT.ryx
//   api-report --minimal ROWS OUT.ryx
//   api-report --threads OUT.ryx
// --sqlite reads the lines from the table OrderLines(Category, Item, Quantity, UnitPrice) of DB
// (or from the query SQL, which gives those columns); --prompt leaves the report's question of
// where to print in place; --untitled deletes the title's label before the run; --no-data takes
// the page's data source away (the run fails). --minimal runs the smallest whole report (ROWS
// numbered rows, "Page n of m", a total); --threads runs two of them at once on two worker threads
// into OUT-1.ryx and OUT-2.ryx. On the printer "PDF" the file is named after the
// report ("Order lines.pdf" in the current folder, or "Order lines (2).pdf"...). Exit code 0 on
// success, 1 when the report fails (one line naming the cause on stderr), 2 on a wrong command
// line.
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormFiles.h"
#include "platform/rtl/Properties.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <optional>
#include <thread>

namespace {

using platform::TComponent;

struct TLine {
  const char* Category;
  const char* Item;
  int Quantity;
  double UnitPrice;
};
// In category order: a group breaks where its variable's value changes.
constexpr TLine Lines[] = {{"Desk", "Stapler", 2, 12.95},
                           {"Paper", "Notebook", 5, 2.80},
                           {"Paper", "Folder", 20, 1.10},
                           {"Writing", "Pencil", 12, 0.45},
                           {"Writing", "Eraser", 10, 0.35}};

// Pixels at the report's 96 pixels per inch.
constexpr int Ppi = 96;

// [objects]
// Every object of a report belongs to one form (the owner frees them); a band, level, group or
// variable joins its page by SetParent(Page), a label its band by SetParent(Band).
class TOrderReport {
public:
  // Data: the lines from memory, or from an SQLite query when Database is given.
  TOrderReport(const std::optional<QString>& Database, const QString& Query) {
    Form = TComponent::Create<platform::TForm>(nullptr);
    Form->SetPixelsPerInch(Ppi);
    Report = TComponent::Create<ryx::TJexReport>(Form);
    Report->SetParent(Form);
    Report->SetPrompt(false);        // no question where to print: the page setup says it
    Report->SetSuppressStatus(true); // no print-status window
    Page = TComponent::Create<ryx::TJexGrouppage>(Form);
    Page->SetParent(Report);
    Page->SetDescription(QStringLiteral("Order lines"));
    ryx::TJexPageSetup* setup = Page->PageSetup();
    setup->SetSize(ryx::psA4);
    setup->SetOrientation(ryx::poPortrait);

    // The five main bands, each with its update level. A visible report header prints on a
    // page of its own, so the heading goes into the page header.
    ryx::TJexBand* head = Band(QStringLiteral("ReportHeader"), 5, true);
    head->SetVisible(false);
    ryx::TJexBand* pageHead = Band(QStringLiteral("PageHeader"), 50, true);
    ryx::TJexBand* detail = Band(QStringLiteral("Detail"), 18, false);
    ryx::TJexBand* pageFoot = Band(QStringLiteral("PageFooter"), 5, false);
    pageFoot->SetVisible(false);
    ryx::TJexBand* foot = Band(QStringLiteral("ReportFooter"), 30, false);
    Page->SetHead(head);
    Page->SetPageHead(pageHead);
    Page->SetDetail(detail);
    Page->SetPageFoot(pageFoot);
    Page->SetFoot(foot);

    platform::TDataSource* source = TComponent::Create<platform::TDataSource>(Form);
    source->SetDataSet(Database ? SqlLines(*Database, Query) : MemoryLines());
    Page->SetDataSource(source);

    // Variables: four fields, and the line total computed from two of them.
    ryx::TJexVar* category = Field(source, QStringLiteral("Category"), detail);
    ryx::TJexVar* item = Field(source, QStringLiteral("Item"), detail);
    ryx::TJexVar* quantity = Field(source, QStringLiteral("Quantity"), detail);
    ryx::TJexVar* price = Field(source, QStringLiteral("UnitPrice"), detail);
    auto* lineTotal = Expression(detail, [quantity, price](ryx::TJexVar* Var) {
      Var->SetAsFloat(quantity->AsInteger() * price->AsFloat());
    });

    // A group per category: its header and footer bands have levels of their own.
    auto* group = TComponent::Create<ryx::TJexGroup>(Form);
    group->SetParent(Page);
    group->SetLevel(0);
    ryx::TJexBand* groupHead = Band(QStringLiteral("CategoryHeader"), 22, true);
    ryx::TJexBand* groupFoot = Band(QStringLiteral("CategoryFooter"), 26, false);
    group->SetHeader(groupHead);
    group->SetFooter(groupFoot);
    group->SetVariable(category);

    // The running sum of the line totals, updated with every detail record and read at the
    // level of the band that shows it: the group footer's level gives the category's subtotal,
    // the report footer's the order's total.
    auto* sum = TComponent::Create<ryx::TJexTotalvar>(Form);
    sum->SetParent(Page);
    sum->SetVariable(lineTotal);
    sum->SetUpdateLevel(detail->Updatelevel());
    auto* subtotal = Expression(groupFoot, [sum, groupFoot](ryx::TJexVar* Var) {
      Var->SetAsFloat(sum->Getlevel(groupFoot->Updatelevel(), ryx::ttSum)->AsFloat());
    });
    auto* orderTotal = Expression(foot, [sum, foot](ryx::TJexVar* Var) {
      Var->SetAsFloat(sum->Getlevel(foot->Updatelevel(), ryx::ttSum)->AsFloat());
    });

    Title = Caption(pageHead, QStringLiteral("Order lines"), 0, 4, 698, ryx::laCenter, true);
    Caption(pageHead, QStringLiteral("Item"), 0, 30, 200, ryx::laLeft, true);
    Caption(pageHead, QStringLiteral("Quantity"), 220, 30, 80, ryx::laRight, true);
    Caption(pageHead, QStringLiteral("Unit price"), 320, 30, 100, ryx::laRight, true);
    Caption(pageHead, QStringLiteral("Line total"), 440, 30, 120, ryx::laRight, true);
    Value(groupHead, category, 0, 200, ryx::laLeft, false)->SetTop(2);
    Value(detail, item, 20, 180, ryx::laLeft, false);
    Value(detail, quantity, 220, 80, ryx::laRight, false);
    Value(detail, price, 320, 100, ryx::laRight, true);
    Value(detail, lineTotal, 440, 120, ryx::laRight, true);
    Caption(groupFoot, QStringLiteral("Subtotal"), 320, 4, 100, ryx::laRight, false);
    Value(groupFoot, subtotal, 440, 120, ryx::laRight, true)->SetTop(4);
    Caption(foot, QStringLiteral("Total"), 320, 8, 100, ryx::laRight, true);
    Value(foot, orderTotal, 440, 120, ryx::laRight, true)->SetTop(8);
  }

  ~TOrderReport() { Form->Free(); }
  // [objects]

  // [changes]
  // Any object may go before a run, with delete (or Free): it leaves the report, and the run
  // goes on without it.
  void DropTitle() {
    delete Title;
    Title = nullptr;
  }

  // A page needs data: without a data source (and without an OnDataStart handler that supplies
  // records) Run raises "The DataSource property on the TJexGroupPage component is not filled
  // in. ..." and writes nothing.
  void DropData() { Page->SetDataSource(nullptr); }
  // [changes]

  // [output]
  // The report's pages as a page file (.ryx), which "ryx view", "ryx print" and
  // "ryx convert" read, and TRyxRyxFile loads.
  void RunToPageFile(const QString& FileName) {
    Page->PageSetup()->SetDestination(ryx::destFile);
    Page->SetRyxFileName(FileName);
    Report->Run();
  }

  // The report on a printer: a CUPS queue, or the built-in "PDF" printer, which writes the job
  // to the printer's output file (empty: the report's description with ".pdf", in the current
  // folder).
  void RunToPrinter(const QString& PrinterName, const QString& OutputFile = {}) {
    platform::TPrinter& printer = *platform::Printer();
    const int index = printer.Printers().indexOf(PrinterName);
    if (index < 0)
      throw platform::Exception(QStringLiteral("no printer named \"%1\"").arg(PrinterName));
    printer.SetPrinterIndex(index);
    printer.SetOutputFile(OutputFile);
    Page->PageSetup()->SetDestination(ryx::destPrinter);
    Report->Run();
    printer.SetOutputFile(QString());
  }

  void RunToPdf(const QString& FileName) {
    RunToPrinter(QString::fromUtf16(platform::PdfPrinterName), FileName);
  }

  // The preview window; Run returns when the person closes it (a modal preview). Needs a
  // display: without one Run raises instead of waiting.
  void RunToPreview() {
    Page->PageSetup()->SetDestination(ryx::destScreen);
    Page->PageSetup()->PreviewSettings()->SetModalPreview(ryx::mpModal);
    Report->Run();
  }
  // [output]

  ryx::TJexReport* TheReport() const { return Report; }

private:
  // [data]
  // The lines from memory: a table filled by the program.
  platform::TDataSet* MemoryLines() {
    auto* data = TComponent::Create<platform::TMemDataSet>(Form);
    data->FieldDefs()->Add(QStringLiteral("Category"), platform::ftString, 20);
    data->FieldDefs()->Add(QStringLiteral("Item"), platform::ftString, 30);
    data->FieldDefs()->Add(QStringLiteral("Quantity"), platform::ftInteger);
    data->FieldDefs()->Add(QStringLiteral("UnitPrice"), platform::ftCurrency);
    data->CreateDataSet();
    for (const TLine& line : Lines)
      data->AppendRecord({QString::fromLatin1(line.Category), QString::fromLatin1(line.Item),
                          line.Quantity, line.UnitPrice});
    data->First();
    return data;
  }

  // The lines from an SQLite database. The run opens the data set (and closes it afterwards); a
  // database or statement that fails makes Run raise the database's message.
  platform::TDataSet* SqlLines(const QString& Database, const QString& Query) {
    auto* data = TComponent::Create<platform::TSqlDataSet>(Form);
    data->SetName(QStringLiteral("OrderLines"));
    data->SetDatabaseName(Database); // the file; DriverName "QPSQL" for PostgreSQL
    data->SQL()->SetText(Query);
    return data;
  }
  // [data]

  // [helpers]
  // A band of the page, Height pixels high, with an update level of its own (the levels of
  // header bands collect no totals).
  ryx::TJexBand* Band(const QString& Name, int Height, bool HeaderLevel) {
    auto* band = TComponent::Create<ryx::TJexBand>(Form);
    band->SetName(Name);
    band->SetParent(Page);
    band->SetHeight(Height);
    auto* level = TComponent::Create<ryx::TJexLevel>(Form);
    level->SetParent(Page);
    level->SetIsHeader(HeaderLevel);
    band->SetUpdatelevel(level);
    return band;
  }

  // A database variable: the field Name of Source's data set, updated with Band's level.
  ryx::TJexVar* Field(platform::TDataSource* Source, const QString& Name, ryx::TJexBand* Band) {
    auto* var = TComponent::Create<ryx::TJexDBVar>(Form);
    var->SetParent(Page);
    var->SetDataSource(Source);
    var->SetDataField(Name);
    var->SetUpdateLevel(Band->Updatelevel());
    return var;
  }

  // An expression variable: Code computes its value on every update of Band's level. Its data
  // type says what the value is (a currency amount here); without one no value can be set.
  ryx::TJexExprVar* Expression(ryx::TJexBand* Band, std::function<void(ryx::TJexVar*)> Code) {
    auto* var = TComponent::Create<ryx::TJexExprVar>(Form);
    var->SetParent(Page);
    var->SetDataType(ryx::dtypeCurrency);
    var->SetUpdateLevel(Band->Updatelevel());
    var->OnGetData = std::move(Code);
    return var;
  }

  static void SetFont(ryx::TJexLabel* Label, bool Bold) {
    Label->Font()->SetName(QStringLiteral("Arial"));
    Label->Font()->SetHeight(-12); // negative: the character height, 12 px at the report's ppi
    if (Bold) Label->Font()->SetStyle(platform::TFontStyles{platform::fsBold});
  }

  // A fixed text on Band at (Left, Top), Width pixels wide.
  ryx::TJexTextLabel* Caption(ryx::TJexBand* Band, const QString& Text, int Left, int Top,
                              int Width, ryx::TJexHorizontalAlign Align, bool Bold) {
    auto* label = TComponent::Create<ryx::TJexTextLabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, Top, Width, 17);
    label->SetCaption(Text);
    label->SetAlignHorizontal(Align);
    SetFont(label, Bold);
    return label;
  }

  // A value; Money: with two decimals and thousands separators.
  ryx::TJexvarlabel* Value(ryx::TJexBand* Band, ryx::TJexVar* Var, int Left, int Width,
                           ryx::TJexHorizontalAlign Align, bool Money) {
    auto* label = TComponent::Create<ryx::TJexvarlabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, 0, Width, 17);
    label->SetVariable(Var);
    label->SetAlignHorizontal(Align);
    if (Money) {
      label->DataFormat()->SetFloatFormat(platform::ffNumber);
      label->DataFormat()->SetDigits(2);
    }
    SetFont(label, false);
    return label;
  }
  // [helpers]

  platform::TForm* Form = nullptr;
  ryx::TJexReport* Report = nullptr;
  ryx::TJexGrouppage* Page = nullptr;
  ryx::TJexTextLabel* Title = nullptr;
};

// [form]
// A form file names its event handlers; the form class it is read into supplies them. This one
// supplies "PageOfPages" (the OnGetData of an expression variable: "Page n of m").
class TAppForm : public platform::TForm {
  RYX_CLASS(TAppForm, platform::TForm)
public:
  explicit TAppForm(platform::TComponent* AOwner) : platform::TForm(AOwner) {}

  void PageOfPages(ryx::TJexVar* Var) {
    ryx::TJexPage* page = Var->Page();
    QString text = QStringLiteral("Page %1").arg(page->PageNumber());
    if (page->PageCount() > 0) text += QStringLiteral(" of %1").arg(page->PageCount());
    Var->SetAsString(text);
  }

  static void Methods(platform::TMethodTable<TAppForm>& M) {
    M.Method("PageOfPages", &TAppForm::PageOfPages);
  }
};

// Runs the first report of the form file FormFile into the page file Out.
void RunForm(const QString& FormFile, const QString& Out) {
  ryx::RegisterJexRepClasses(); // the report's classes, for the form reader
  QFile file(FormFile);
  if (!file.open(QIODevice::ReadOnly))
    throw platform::Exception(QStringLiteral("cannot read %1").arg(FormFile));
  // Relative paths in the form (an SQLite database) are taken from the form file's folder.
  const platform::TFormFileScope reading(FormFile);
  platform::TComponentPtr<TAppForm> form(
      platform::TCustomForm::CreateForm<TAppForm>(nullptr, QString::fromUtf8(file.readAll())));
  platform::SetFormFileName(form.get(), FormFile);
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (auto* report = dynamic_cast<ryx::TJexReport*>(form->Components(i))) {
      report->SetPrompt(false);
      report->SetSuppressStatus(true);
      ryx::TJexPage* page = report->Pages().front();
      page->PageSetup()->SetDestination(ryx::destFile);
      page->SetRyxFileName(Out);
      report->Run();
      return;
    }
  }
  throw platform::Exception(QStringLiteral("%1 holds no report").arg(FormFile));
}
// [form]

// [minimal]
// A whole report in one function: Rows numbered rows, "Page n of m" in the page footer and the
// sum of the numbers under the last row, written to the page file Out.
void MinimalReport(const QString& Out, int Rows) {
  // The form owns every object; freeing it (when `form` goes) frees the report with it.
  platform::TComponentPtr<platform::TForm> form(TComponent::Create<platform::TForm>(nullptr));
  form->SetPixelsPerInch(Ppi);
  auto* report = TComponent::Create<ryx::TJexReport>(form.get());
  report->SetParent(form.get());
  report->SetPrompt(false);
  report->SetSuppressStatus(true);
  auto* page = TComponent::Create<ryx::TJexGrouppage>(form.get());
  page->SetParent(report);
  page->PageSetup()->SetSize(ryx::psA4);
  page->PageSetup()->SetDestination(ryx::destFile);
  page->SetRyxFileName(Out);
  // Two passes: the first counts the pages, so the second knows m in "Page n of m".
  page->SetTwoPass(true);

  // The five main bands, each with an update level of its own (lengths in pixels).
  auto band = [&](int Height) {
    auto* b = TComponent::Create<ryx::TJexBand>(form.get());
    b->SetParent(page);
    b->SetHeight(Height);
    auto* level = TComponent::Create<ryx::TJexLevel>(form.get());
    level->SetParent(page);
    b->SetUpdatelevel(level);
    return b;
  };
  ryx::TJexBand* head = band(10);
  head->SetVisible(false); // a visible report header takes a page of its own
  ryx::TJexBand* detail = band(20);
  ryx::TJexBand* pageFoot = band(24);
  ryx::TJexBand* foot = band(30);
  page->SetHead(head);
  page->SetPageHead(band(10));
  page->SetDetail(detail);
  page->SetPageFoot(pageFoot);
  page->SetFoot(foot);

  auto* data = TComponent::Create<platform::TMemDataSet>(form.get());
  data->FieldDefs()->Add(QStringLiteral("Number"), platform::ftInteger);
  data->CreateDataSet();
  for (int i = 1; i <= Rows; ++i)
    data->AppendRecord({i});
  auto* source = TComponent::Create<platform::TDataSource>(form.get());
  source->SetDataSet(data);
  page->SetDataSource(source);

  auto* number = TComponent::Create<ryx::TJexDBVar>(form.get());
  number->SetParent(page);
  number->SetDataSource(source);
  number->SetDataField(QStringLiteral("Number"));
  number->SetUpdateLevel(detail->Updatelevel());
  auto* pageOfPages = TComponent::Create<ryx::TJexExprVar>(form.get());
  pageOfPages->SetParent(page);
  pageOfPages->SetDataType(ryx::dtypeString);
  pageOfPages->SetUpdateLevel(pageFoot->Updatelevel());
  pageOfPages->OnGetData = [page](ryx::TJexVar* Var) {
    Var->SetAsString(
        QStringLiteral("Page %1 of %2").arg(page->PageNumber()).arg(page->PageCount()));
  };
  auto* sum = TComponent::Create<ryx::TJexTotalvar>(form.get());
  sum->SetParent(page);
  sum->SetVariable(number);
  sum->SetUpdateLevel(detail->Updatelevel());

  auto place = [](ryx::TJexLabel* Label, ryx::TJexBand* Band, int Left) {
    Label->SetParent(Band);
    Label->SetBounds(Left, 2, 200, 17);
  };
  auto* row = TComponent::Create<ryx::TJexvarlabel>(form.get());
  row->SetVariable(number);
  place(row, detail, 20);
  auto* pageLabel = TComponent::Create<ryx::TJexvarlabel>(form.get());
  pageLabel->SetVariable(pageOfPages);
  place(pageLabel, pageFoot, 300);
  // The totals label reads the total at its band's level: the report footer's, the grand total.
  auto* total = TComponent::Create<ryx::TJexTotalvarLabel>(form.get());
  total->SetTotalVariable(sum);
  place(total, foot, 20);

  report->Run();
}
// [minimal]

// [threads]
// Two reports at once on two worker threads, as a server makes them. The application object was
// made on the main thread before (main); each worker builds its own report on its own form and
// runs it to a file. Runs take turns: a second Run waits until the first is over. A worker
// shows no window, so its reports do not ask (Prompt false) and do not go to the preview.
QStringList RunOnThreads(const QString& Out) {
  const QString base = Out.endsWith(QLatin1String(".ryx")) ? Out.chopped(4) : Out;
  const QStringList files = {base + QStringLiteral("-1.ryx"), base + QStringLiteral("-2.ryx")};
  QString errors[2];
  std::thread workers[2];
  for (int i = 0; i < 2; ++i)
    workers[i] = std::thread([&files, &errors, i] {
      try {
        MinimalReport(files[i], 40 * (i + 1));
      } catch (const platform::Exception& e) {
        errors[i] = e.Message(); // an exception must not leave its thread
      }
    });
  for (std::thread& worker : workers)
    worker.join();
  for (const QString& error : errors)
    if (!error.isEmpty()) throw platform::Exception(error);
  return files;
}
// [threads]

constexpr char Usage[] = "Usage: api-report [--sqlite DB [--query SQL]] [--prompt] [--untitled] "
                         "[--no-data]\n                  OUT.ryx | OUT.pdf | --printer NAME | "
                         "--preview\n       api-report --form FORM OUT.ryx\n"
                         "       api-report --minimal ROWS OUT.ryx\n"
                         "       api-report --threads OUT.ryx\n";

} // namespace

int main(int argc, char** argv) {
  // [headless]
  // A console program: without a display the offscreen platform draws the pages. A question
  // that only a person could answer (the destination dialog of a report left with Prompt on, a
  // modal preview) makes Run raise instead of waiting.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // [headless]
  QTextStream err(stderr);
  QStringList args = app.arguments().mid(1);
  std::optional<QString> database;
  QString query = QStringLiteral("SELECT Category, Item, Quantity, UnitPrice FROM OrderLines "
                                 "ORDER BY Category");
  QString form;
  QString printer;
  bool prompt = false;
  bool preview = false;
  bool untitled = false;
  bool noData = false;
  int minimalRows = 0;
  bool threads = false;
  QString out;
  while (!args.isEmpty()) {
    const QString arg = args.takeFirst();
    const bool hasValue = !args.isEmpty();
    if (arg == QLatin1String("--sqlite") && hasValue)
      database = QFileInfo(args.takeFirst()).absoluteFilePath();
    else if (arg == QLatin1String("--query") && hasValue)
      query = args.takeFirst();
    else if (arg == QLatin1String("--form") && hasValue)
      form = args.takeFirst();
    else if (arg == QLatin1String("--printer") && hasValue)
      printer = args.takeFirst();
    else if (arg == QLatin1String("--prompt"))
      prompt = true;
    else if (arg == QLatin1String("--preview"))
      preview = true;
    else if (arg == QLatin1String("--untitled"))
      untitled = true;
    else if (arg == QLatin1String("--no-data"))
      noData = true;
    else if (arg == QLatin1String("--minimal") && hasValue)
      minimalRows = args.takeFirst().toInt();
    else if (arg == QLatin1String("--threads"))
      threads = true;
    else if (!arg.startsWith(QLatin1String("--")) && out.isEmpty())
      out = QFileInfo(arg).absoluteFilePath();
    else {
      err << Usage;
      return 2;
    }
  }
  const int targets = !out.isEmpty() + !printer.isEmpty() + preview;
  if (targets != 1 || ((!form.isEmpty() || minimalRows > 0 || threads) && out.isEmpty())) {
    err << Usage;
    return 2;
  }
  if (minimalRows > 0 || threads) {
    try {
      QStringList files = {out};
      if (threads)
        files = RunOnThreads(out);
      else
        MinimalReport(out, minimalRows);
      for (const QString& file : files) {
        ryx::TRyxRyxFile pages;
        pages.LoadFromFile(file);
        QTextStream(stdout) << pages.PageCount() << " page(s) written to " << file << '\n';
      }
    } catch (const platform::Exception& e) {
      err << "api-report: " << e.Message() << '\n';
      return 1;
    }
    return 0;
  }
  // [errors]
  try {
    if (!form.isEmpty()) {
      RunForm(form, out);
    } else {
      TOrderReport report(database, query);
      report.TheReport()->SetPrompt(prompt);
      if (untitled) report.DropTitle();
      if (noData) report.DropData();
      if (preview)
        report.RunToPreview();
      else if (!printer.isEmpty())
        report.RunToPrinter(printer);
      else if (out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        report.RunToPdf(out);
      else
        report.RunToPageFile(out);
    }
  } catch (const platform::Exception& e) {
    // The cause of a failed run: a database or statement that failed, a question nobody could
    // answer, a printer's error. Nothing was delivered.
    err << "api-report: " << e.Message() << '\n';
    return 1;
  }
  // [errors]
  if (!out.isEmpty() && !out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
    ryx::TRyxRyxFile file;
    file.LoadFromFile(out);
    QTextStream(stdout) << file.PageCount() << " page(s) written to " << out << '\n';
  } else if (!out.isEmpty()) {
    QTextStream(stdout) << "PDF written to " << out << '\n';
  } else if (!printer.isEmpty()) {
    // What the printer made of the jobs: CUPS job ids, or the files of the "PDF" printer.
    const QStringList jobs = platform::Printer()->TakeJobReceipts();
    QTextStream(stdout) << "printed on " << printer << ": " << jobs.join(QStringLiteral(", "))
                        << '\n';
  }
  return 0;
}
