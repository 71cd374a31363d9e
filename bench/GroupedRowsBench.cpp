// The "grouped rows" report: A4, Arial 9 pt, a page header with a title, a detail band with id,
// name, city and amount, the rows sorted by city (20 cities) with a group header "City: ..." and
// a group footer with the sum of the amounts, and a page footer with the page number; over
// 1,000, 10,000 and 100,000 rows of an SQLite table and of an in-memory data set. The mixed-script
// variant is the same report whose names are written in eight scripts (Latin, Greek, Cyrillic,
// Arabic, Hebrew, Devanagari, Chinese and a name with an emoji), most of them missing from Arial.
//
//   BM_GroupedRows/<source>/<rows>                    run to a page file
//   BM_GroupedRows_LoopBaseline/<source>/<rows>       the bare data-set loop over the same rows
//                                                     (open, read the four fields, close)
//   BM_GroupedRowsPdf/<rows>                          the page file played into a PDF file
//   BM_GroupedRowsPdf_PlayBaseline/<rows>             the same pages played into a recording
//                                                     device context (no PDF writer)
//   BM_GroupedRowsMixed/<rows>                        mixed-script names, in-memory rows, to a
//                                                     page file
//   BM_GroupedRowsMixedPdf/<rows>                     that page file played into a PDF file
//
// Counters: rows/s, pages, peak_MB: the most the process's resident memory grew above what it
// held before the run (the kernel's high-water mark, reset before each run), and
// process_peak_MB: the whole process's high-water mark at the end of the last run (Qt, fonts and
// the data set's rows included).
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/PrinterBackend.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using platform::TComponent;

constexpr int Ppi = 96;
constexpr int Cities = 20;
constexpr const char* LatinNames[] = {"Anna Abel",   "Bruno Brandt",  "Clara Costa",  "Dmitri Dahl",
                                      "Elena Engel", "Farid Fischer", "Greta Garcia", "Hugo Holm"};
constexpr const char16_t* MixedNames[] = {u"Anna Abel",  u"Ελένη Παππά",  u"Дмитрий Дьяков",
                                          u"محمد العلي", u"דוד כהן",      u"राजेश शर्मा",
                                          u"王小明",     u"Zoë ❤ Ødegård"};
constexpr const char* Query = "SELECT id, name, city, amount FROM grouped_rows ORDER BY city, id";

enum TSource { srcSqlite, srcMemory };
enum TNames { namesLatin, namesMixed };

QString NameOf(int Row, TNames Names) {
  return Names == namesLatin ? QString::fromLatin1(LatinNames[Row % std::size(LatinNames)])
                             : QString::fromUtf16(MixedNames[Row % std::size(MixedNames)]);
}

// Made once and never destroyed: Qt SQL's own statics are gone by the time static objects are.
QApplication& App() {
  static int argc = 1;
  static char name[] = "GroupedRowsBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

QString CityOf(int Row) {
  return QStringLiteral("City %1").arg(Row % Cities + 1, 2, 10, QLatin1Char('0'));
}

double AmountOf(int Row) {
  return (Row * 7919 % 100000) / 100.0;
}

// An SQLite database of Rows rows, made once per row count.
QString Database(int Rows) {
  static std::map<int, QString> made;
  auto it = made.find(Rows);
  if (it != made.end()) return it->second;
  const QString path = Scratch().filePath(QStringLiteral("rows-%1.db").arg(Rows));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE grouped_rows (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                          "city VARCHAR(30), amount MONEY)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO grouped_rows VALUES (?, ?, ?, ?)"));
    for (int i = 1; i <= Rows; ++i) {
      q.addBindValue(i);
      q.addBindValue(NameOf(i, namesLatin));
      q.addBindValue(CityOf(i));
      q.addBindValue(AmountOf(i));
      q.exec();
    }
    db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("make"));
  return made[Rows] = path;
}

// The data set of a run, owned by Owner.
platform::TDataSet* MakeData(TComponent* Owner, TSource Source, int Rows,
                             TNames Names = namesLatin) {
  if (Source == srcSqlite) {
    auto* data = TComponent::Create<platform::TSqlDataSet>(Owner);
    data->SetDatabaseName(Database(Rows));
    data->SQL()->SetText(QString::fromLatin1(Query));
    return data;
  }
  auto* data = TComponent::Create<platform::TMemDataSet>(Owner);
  data->FieldDefs()->Add(QStringLiteral("id"), platform::ftInteger);
  data->FieldDefs()->Add(QStringLiteral("name"), platform::ftString, 40);
  data->FieldDefs()->Add(QStringLiteral("city"), platform::ftString, 30);
  data->FieldDefs()->Add(QStringLiteral("amount"), platform::ftCurrency);
  data->CreateDataSet();
  // Already in the report's order: by city, then id.
  for (int c = 0; c < Cities; ++c)
    for (int i = 1; i <= Rows; ++i)
      if (i % Cities == c) data->AppendRecord({i, NameOf(i, Names), CityOf(i), AmountOf(i)});
  data->Close();
  return data;
}

// The report of the benchmark over one data set.
class TGroupedRows {
public:
  TGroupedRows(TSource Source, int Rows, TNames Names = namesLatin) {
    Form = TComponent::Create<platform::TForm>(nullptr);
    Form->SetPixelsPerInch(Ppi);
    Report = TComponent::Create<ryx::TJexReport>(Form);
    Report->SetParent(Form);
    Report->SetPrompt(false);
    Report->SetSuppressStatus(true);
    Page = TComponent::Create<ryx::TJexGrouppage>(Form);
    Page->SetParent(Report);
    Page->SetDescription(QStringLiteral("Grouped rows"));
    Page->PageSetup()->SetSize(ryx::psA4);
    Page->PageSetup()->SetOrientation(ryx::poPortrait);
    Page->PageSetup()->SetDestination(ryx::destFile);

    Data = MakeData(Form, Source, Rows, Names);
    auto* source = TComponent::Create<platform::TDataSource>(Form);
    source->SetDataSet(Data);
    Page->SetDataSource(source);

    ryx::TJexBand* head = Band(5, true);
    head->SetVisible(false);
    ryx::TJexBand* pageHead = Band(30, true);
    ryx::TJexBand* detail = Band(16, false);
    ryx::TJexBand* pageFoot = Band(24, false);
    ryx::TJexBand* foot = Band(5, false);
    foot->SetVisible(false);
    Page->SetHead(head);
    Page->SetPageHead(pageHead);
    Page->SetDetail(detail);
    Page->SetPageFoot(pageFoot);
    Page->SetFoot(foot);

    ryx::TJexVar* id = Field(source, QStringLiteral("id"), detail);
    ryx::TJexVar* name = Field(source, QStringLiteral("name"), detail);
    ryx::TJexVar* city = Field(source, QStringLiteral("city"), detail);
    ryx::TJexVar* amount = Field(source, QStringLiteral("amount"), detail);
    auto* sum = TComponent::Create<ryx::TJexTotalvar>(Form);
    sum->SetParent(Page);
    sum->SetVariable(amount);
    sum->SetUpdateLevel(detail->Updatelevel());
    auto* pageNumber = TComponent::Create<ryx::TJexPageVar>(Form);
    pageNumber->SetParent(Page);
    pageNumber->SetUpdateLevel(pageHead->Updatelevel());

    auto* group = TComponent::Create<ryx::TJexGroup>(Form);
    group->SetParent(Page);
    group->SetLevel(0);
    ryx::TJexBand* cityHead = Band(20, true);
    ryx::TJexBand* cityFoot = Band(22, false);
    group->SetHeader(cityHead);
    group->SetFooter(cityFoot);
    group->SetVariable(city);
    // The group's sum, read at the footer's level.
    auto* citySum = TComponent::Create<ryx::TJexExprVar>(Form);
    citySum->SetParent(Page);
    citySum->SetDataType(ryx::dtypeCurrency);
    citySum->SetUpdateLevel(cityFoot->Updatelevel());
    citySum->OnGetData = [sum, cityFoot](ryx::TJexVar* Var) {
      Var->SetAsFloat(sum->Getlevel(cityFoot->Updatelevel(), ryx::ttSum)->AsFloat());
    };

    Caption(pageHead, QStringLiteral("Grouped rows"), 0, 698, ryx::laCenter, true);
    Caption(cityHead, QStringLiteral("City:"), 0, 40, ryx::laLeft, true);
    Value(cityHead, city, 44, 300, ryx::laLeft, false);
    Value(detail, id, 0, 70, ryx::laRight, false);
    Value(detail, name, 90, 220, ryx::laLeft, false);
    Value(detail, city, 320, 150, ryx::laLeft, false);
    Value(detail, amount, 480, 120, ryx::laRight, true);
    Caption(cityFoot, QStringLiteral("Sum:"), 320, 150, ryx::laLeft, true);
    Value(cityFoot, citySum, 480, 120, ryx::laRight, true);
    Value(pageFoot, pageNumber, 548, 150, ryx::laRight, false);
  }
  ~TGroupedRows() { Form->Free(); }

  void Run(const QString& FileName) {
    Page->SetRyxFileName(FileName);
    Report->Run();
  }

  platform::TDataSet* Data = nullptr;

private:
  ryx::TJexBand* Band(int Height, bool HeaderLevel) {
    auto* band = TComponent::Create<ryx::TJexBand>(Form);
    band->SetParent(Page);
    band->SetHeight(Height);
    auto* level = TComponent::Create<ryx::TJexLevel>(Form);
    level->SetParent(Page);
    level->SetIsHeader(HeaderLevel);
    band->SetUpdatelevel(level);
    return band;
  }

  ryx::TJexVar* Field(platform::TDataSource* Source, const QString& Name, ryx::TJexBand* Band) {
    auto* var = TComponent::Create<ryx::TJexDBVar>(Form);
    var->SetParent(Page);
    var->SetDataSource(Source);
    var->SetDataField(Name);
    var->SetUpdateLevel(Band->Updatelevel());
    return var;
  }

  // Arial 9 pt: 12 pixels at 96 pixels per inch.
  static void SetFont(ryx::TJexLabel* Label, bool Bold) {
    Label->Font()->SetName(QStringLiteral("Arial"));
    Label->Font()->SetHeight(-12);
    if (Bold) Label->Font()->SetStyle(platform::TFontStyles{platform::fsBold});
  }

  void Caption(ryx::TJexBand* Band, const QString& Text, int Left, int Width,
               ryx::TJexHorizontalAlign Align, bool Bold) {
    auto* label = TComponent::Create<ryx::TJexTextLabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, 1, Width, 15);
    label->SetCaption(Text);
    label->SetAlignHorizontal(Align);
    SetFont(label, Bold);
  }

  void Value(ryx::TJexBand* Band, ryx::TJexVar* Var, int Left, int Width,
             ryx::TJexHorizontalAlign Align, bool Money) {
    auto* label = TComponent::Create<ryx::TJexvarlabel>(Form);
    label->SetParent(Band);
    label->SetBounds(Left, 1, Width, 15);
    label->SetVariable(Var);
    label->SetAlignHorizontal(Align);
    if (Money) {
      label->DataFormat()->SetFloatFormat(platform::ffNumber);
      label->DataFormat()->SetDigits(2);
    }
    SetFont(label, false);
  }

  platform::TForm* Form = nullptr;
  ryx::TJexReport* Report = nullptr;
  ryx::TJexGrouppage* Page = nullptr;
};

// Resident memory (kB) from /proc/self/status: "VmRSS" now, "VmHWM" its high-water mark.
long StatusKb(const char* Key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(Key))
      return line.mid(int(qstrlen(Key)) + 1).trimmed().split(' ')[0].toLong();
  return 0;
}

// Starts a memory measurement: the high-water mark is set back to the current resident size.
long StartPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  return StatusKb("VmRSS:");
}

double PeakGrowthMB(long Start) {
  return (StatusKb("VmHWM:") - Start) / 1024.0;
}

void SetRowCounters(benchmark::State& State, int Rows, int Pages, double PeakMB) {
  State.counters["rows/s"] =
      benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
  State.counters["pages"] = Pages;
  State.counters["peak_MB"] = PeakMB;
  State.counters["process_peak_MB"] = StatusKb("VmHWM:") / 1024.0;
}

void GroupedRows(benchmark::State& State, TSource Source, int Rows, TNames Names) {
  const auto source = Source;
  const int rows = Rows;
  const QString file = Scratch().filePath(QStringLiteral("run.ryx"));
  double peak = 0;
  int pages = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto report = std::make_unique<TGroupedRows>(source, rows, Names);
    const long start = StartPeak();
    State.ResumeTiming();
    report->Run(file);
    State.PauseTiming();
    peak = std::max(peak, PeakGrowthMB(start));
    report.reset();
    State.ResumeTiming();
  }
  ryx::TRyxRyxFile result;
  result.LoadFromFile(file);
  pages = result.PageCount();
  SetRowCounters(State, rows, pages, peak);
}

void BM_GroupedRows(benchmark::State& State) {
  App();
  GroupedRows(State, TSource(State.range(0)), int(State.range(1)), namesLatin);
}

// The same rows read without a report: open, visit every record reading its four fields, close.
void BM_GroupedRows_LoopBaseline(benchmark::State& State) {
  App();
  const auto source = TSource(State.range(0));
  const int rows = int(State.range(1));
  double peak = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto form = std::unique_ptr<platform::TForm, platform::TComponentDeleter>(
        TComponent::Create<platform::TForm>(nullptr));
    platform::TDataSet* data = MakeData(form.get(), source, rows);
    const long start = StartPeak();
    State.ResumeTiming();
    data->Open();
    double total = 0;
    for (data->First(); !data->Eof(); data->Next()) {
      benchmark::DoNotOptimize(data->Fields()->Fields(0)->AsInteger());
      benchmark::DoNotOptimize(data->Fields()->Fields(1)->AsString());
      benchmark::DoNotOptimize(data->Fields()->Fields(2)->AsString());
      total += data->Fields()->Fields(3)->AsFloat();
    }
    data->Close();
    benchmark::DoNotOptimize(total);
    State.PauseTiming();
    peak = std::max(peak, PeakGrowthMB(start));
    form.reset();
    State.ResumeTiming();
  }
  SetRowCounters(State, rows, 0, peak);
}

void RowArguments(benchmark::internal::Benchmark* B) {
  B->ArgNames({"sqlite0_mem1", "rows"});
  for (int source : {srcSqlite, srcMemory})
    for (int rows : {1000, 10000, 100000})
      B->Args({source, rows});
  B->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_GroupedRows)->Apply(RowArguments);
BENCHMARK(BM_GroupedRows_LoopBaseline)->Apply(RowArguments);

// The page file of a run over Rows in-memory rows, made once per row count and names.
QString PageFile(int Rows, TNames Names = namesLatin) {
  static std::map<std::pair<int, TNames>, QString> made;
  auto it = made.find({Rows, Names});
  if (it != made.end()) return it->second;
  const QString file = Scratch().filePath(QStringLiteral("pages-%1-%2.ryx").arg(Rows).arg(Names));
  TGroupedRows(srcMemory, Rows, Names).Run(file);
  return made[{Rows, Names}] = file;
}

// Every page into a PDF file through the PDF-file printer's page writer, at 600 dots per inch.
void GroupedRowsPdf(benchmark::State& State, TNames Names) {
  App();
  const int rows = int(State.range(0));
  ryx::TRyxRyxFile file;
  file.LoadFromFile(PageFile(rows, Names));
  platform::TPdfFilePrinterBackend backend;
  const QString printer = QString::fromUtf16(platform::PdfPrinterName);
  const platform::TPrinterCapabilities caps = backend.Capabilities(printer);
  platform::TDeviceMode dm = backend.DefaultDeviceMode(printer);
  dm.dmFields |= platform::DM_PAPERSIZE;
  dm.dmPaperSize = platform::DMPAPER_A4;
  dm.dmPaperWidth = 2100;
  dm.dmPaperLength = 2970;
  const QString out = Scratch().filePath(QStringLiteral("pages.pdf"));
  double peak = 0;
  for (auto _ : State) {
    const long start = StartPeak();
    auto job = backend.StartDoc(printer, platform::TJobInfo{QStringLiteral("Grouped rows"), out});
    for (int page = 1; page <= file.PageCount(); ++page) {
      file.PlayPage(&job->StartPage(dm, platform::PageGeometryFor(dm, caps)), page);
      job->EndPage();
    }
    job->EndDoc();
    peak = std::max(peak, PeakGrowthMB(start));
  }
  SetRowCounters(State, rows, file.PageCount(), peak);
}

void BM_GroupedRowsPdf(benchmark::State& State) {
  GroupedRowsPdf(State, namesLatin);
}

// The same pages played into a recording device context: what the PDF writer adds.
void BM_GroupedRowsPdf_PlayBaseline(benchmark::State& State) {
  App();
  const int rows = int(State.range(0));
  ryx::TRyxRyxFile file;
  file.LoadFromFile(PageFile(rows));
  double peak = 0;
  for (auto _ : State) {
    const long start = StartPeak();
    for (int page = 1; page <= file.PageCount(); ++page) {
      platform::TRecordingDC dc(platform::TDeviceCaps::Raster(4960, 7016, 600, 600));
      file.PlayPage(&dc, page);
      benchmark::DoNotOptimize(dc.DrawRecords().size());
    }
    peak = std::max(peak, PeakGrowthMB(start));
  }
  SetRowCounters(State, rows, file.PageCount(), peak);
}

void PdfArguments(benchmark::internal::Benchmark* B) {
  B->ArgName("rows")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_GroupedRowsPdf)->Apply(PdfArguments);
BENCHMARK(BM_GroupedRowsPdf_PlayBaseline)->Apply(PdfArguments);

// The mixed-script names: every row's name through the text layout (fallback fonts, shaping,
// right-to-left order) when measured and drawn.
void BM_GroupedRowsMixed(benchmark::State& State) {
  App();
  GroupedRows(State, srcMemory, int(State.range(0)), namesMixed);
}

void BM_GroupedRowsMixedPdf(benchmark::State& State) {
  GroupedRowsPdf(State, namesMixed);
}

void MixedArguments(benchmark::internal::Benchmark* B) {
  B->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_GroupedRowsMixed)->Apply(MixedArguments);
BENCHMARK(BM_GroupedRowsMixedPdf)->Apply(MixedArguments);

} // namespace

BENCHMARK_MAIN();
