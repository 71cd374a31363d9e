// "ryx run --to printer" and "ryx print" against a private CUPS daemon whose office queue records
// each job: the paper, tray, orientation, sides, colour, copies and collation of forms and page
// files reach the queue (its own defaults say otherwise), each page keeps its paper, and every
// failure (a queue refusing jobs, a user denied, a stopped queue, no server, a range past the
// end) ends with one line and exit 1, prints nothing twice and writes no file.
#include "PaperPages.h"
#include "ProcessRun.h"
#include "tests/support/CupsTestDaemon.h"
#include "tests/support/XServerSession.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace {

using cups_test::TCupsTestDaemon;
using cups_test::TRecordedJob;
using paper_pages::PdfPageSizes;
using paper_pages::TPaperPage;
using paper_pages::WritePaperPages;
using process_test::TRun;

constexpr char Queue[] = "Office";
// A queue whose papers and trays have names of their own (B5, Executive, custom sizes; Tray1,
// Tray2, MPTray, ManualFeed, EnvFeeder) and that is two-sided by default.
constexpr char BranchQueue[] = "Branch";
constexpr char OneSidedQueue[] = "OneSided";
// Places in the viewer window and its print dialog (pixels from their top-left corners): the
// print button of the tool bar, the copies entry and the Print button.
constexpr QPoint ViewerPrintButton(66, 40);
constexpr QPoint DialogCopies(82, 20);
constexpr QPoint DialogPrint(276, 60);
constexpr int Rows = 120;

// The queue's own defaults, each unlike what the forms ask for.
const QStringList QueueDefaults{
    QStringLiteral("media-default=iso_a4_210x297mm"),
    QStringLiteral("sides-default=two-sided-long-edge"),
    QStringLiteral("print-color-mode-default=monochrome"),
    QStringLiteral("orientation-requested-default=4"),
    QStringLiteral("media-source-default=auto"),
};

class RyxPrint : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Daemon = std::make_unique<TCupsTestDaemon>();
    *SkipReason = Daemon->Start();
    if (SkipReason->isEmpty()) *SkipReason = Daemon->AddRecordingQueue(Queue, QueueDefaults);
    if (SkipReason->isEmpty())
      *SkipReason = Daemon->AddRecordingQueue(BranchQueue, {},
                                              QStringLiteral(RYX_TEST_PRINTERS_DIR "/branch.ppd"));
    // A vendor's queue that prints on one side only (openprinting-ppds).
    if (SkipReason->isEmpty())
      *SkipReason = Daemon->AddRecordingQueue(
          OneSidedQueue, {},
          QStringLiteral(
              "openprinting-ppds:0/ppd/openprinting/Samsung/PS/Samsung_C140x_Series.ppd"));
    if (SkipReason->isEmpty())
      TCupsTestDaemon::Tool(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), Queue});
  }
  static void TearDownTestSuite() { Daemon.reset(); }

  void SetUp() override {
    if (!SkipReason->isEmpty())
      GTEST_SKIP() << "no private CUPS daemon: " << SkipReason->toStdString();
    ASSERT_TRUE(FDir.isValid());
    Daemon->ClearRecordedJobs();
    // The rows of the reports.
    {
      QSqlDatabase db =
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
      db.setDatabaseName(Path("rows.db"));
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE r (i INTEGER)")));
      for (int i = 1; i <= Rows; ++i)
        q.exec(QStringLiteral("INSERT INTO r VALUES (%1)").arg(i));
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
  }

  QString Path(const QString& Name) const { return FDir.filePath(Name); }

  TRun Ryx(const QStringList& Args,
           const QProcessEnvironment& Environment = Daemon->Environment()) const {
    return process_test::RunProgram(QStringLiteral(RYX_CLI_PATH), Args, FDir.path(), Environment);
  }

  // A report of Rows rows, one a line, with these page-setup lines, as NAME.form.
  void MakeForm(const QString& Name, const QStringList& Setup,
                const QStringList& PageLines = {}) const {
    QString text = QStringLiteral(
        "object F: TForm\n  object Query: TSqlDataSet\n    DatabaseName = 'rows.db'\n"
        "    SQL.Strings = (\n      'SELECT i FROM r ORDER BY i')\n  end\n"
        "  object QuerySource: TDataSource\n    DataSet = Query\n  end\n"
        "  object Report: TJexReport\n    Prompt = False\n    PixelsPerInch = 96\n"
        "    object ReportPage: TJexGrouppage\n      Width = 701\n      Height = 300\n");
    for (const QString& line : Setup)
      text += QStringLiteral("      PageSetup.%1\n").arg(line);
    for (const QString& line : PageLines)
      text += QStringLiteral("      %1\n").arg(line);
    text += QStringLiteral("      Description = '%1'\n      DataSource = QuerySource\n"
                           "      Head = ReportHeaderBand\n      Detail = DetailBand\n"
                           "      Foot = ReportFooterBand\n      PageHead = PageHeaderBand\n"
                           "      PageFoot = PageFooterBand\n")
                .arg(Name);
    const char* const bands[] = {"ReportHeader", "PageHeader", "Detail", "PageFooter",
                                 "ReportFooter"};
    int top = 0;
    for (const char* band : bands) {
      text +=
          QStringLiteral("      object %1Band: TJexBand\n        Top = %2\n        Width = 698\n"
                         "        Height = 20\n        BandName = '%1'\n"
                         "        Updatelevel = %1Bandlevel\n")
              .arg(QLatin1String(band))
              .arg(top);
      if (QLatin1String(band) == QLatin1String("Detail"))
        text += QStringLiteral("        object RowLabel: TJexvarlabel\n          Left = 12\n"
                               "          Width = 200\n          Height = 18\n"
                               "          Variable = RowVar\n        end\n");
      text += QStringLiteral("      end\n");
      top += 25;
    }
    for (const char* band : bands)
      text += QStringLiteral("      object %1Bandlevel: TJexLevel\n      end\n")
                  .arg(QLatin1String(band));
    text += QStringLiteral("      object RowVar: TJexDBVar\n        DataSource = QuerySource\n"
                           "        DataField = 'i'\n      end\n    end\n  end\nend\n");
    QFile file(Path(Name + QStringLiteral(".form")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }

  // The one job a command made, once the queue has passed it on.
  static TRecordedJob OnlyJob() {
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(1);
    EXPECT_EQ(jobs.size(), 1u) << Daemon->ErrorLog().toStdString();
    return jobs.empty() ? TRecordedJob{} : jobs.front();
  }

  static std::unique_ptr<TCupsTestDaemon> Daemon;
  static QString* SkipReason;
  QTemporaryDir FDir;
};

std::unique_ptr<TCupsTestDaemon> RyxPrint::Daemon;
QString* RyxPrint::SkipReason = new QString;

// Sheets a job asks for: its document's pages times the copies the queue makes.
// A driver that turns the document into its own language (PostScript) is counted by the PDF
// the server was given.
int Sheets(const TRecordedJob& Job) {
  size_t pages = PdfPageSizes(Job.Document).size();
  if (pages == 0) pages = PdfPageSizes(Job.Submitted).size();
  return int(pages) * std::max(1, Job.Options.value("copies").toInt());
}

TEST_F(RyxPrint, FormsAndTheirPageFilesReachTheQueueWithEverySetting) {
  struct TCase {
    const char* Name;
    QStringList Setup;
    QStringList Options; // what the queue must receive
    QSize Page;          // points, as the paper lies
    int Copies;
  };
  const TCase cases[] = {
      {"legal",
       {"Size = psLegal", "Orientation = poPortrait", "Color = False", "Source = psManual",
        "Duplex = pdSimplex", "Copies = 3", "CollatedCopies = False"},
       {"media=na_legal_8.5x14in", "InputSlot=Manual", "orientation-requested=3", "sides=one-sided",
        "print-color-mode=monochrome"},
       {612, 1008},
       3},
      {"letterlandscape",
       {"Size = psLetter", "Orientation = poLandscape", "Color = True", "Source = psUpper",
        "Duplex = pdDuplexShortEdge"},
       {"media=na_letter_8.5x11in", "InputSlot=Upper", "orientation-requested=4",
        "sides=two-sided-short-edge", "print-color-mode=color"},
       {792, 612},
       1},
      {"a5",
       {"Size = psA5", "Orientation = poPortrait", "Source = psLower", "Duplex = pdSimplex",
        "Copies = 2", "CollatedCopies = True"},
       {"media=iso_a5_148x210mm", "InputSlot=Lower", "orientation-requested=3", "sides=one-sided",
        "print-color-mode=color"},
       {420, 595},
       2},
      // Papers the queue has under another name: the queue's A5 turned, its A4.
      {"a5rotated",
       {"Size = psA5_ROTATED", "Orientation = poPortrait", "Duplex = pdSimplex"},
       {"media=iso_a5_148x210mm", "PageSize=A5", "orientation-requested=4"},
       {595, 420},
       1},
      {"a4small",
       {"Size = psA4Small", "Orientation = poLandscape", "Duplex = pdSimplex"},
       {"media=iso_a4_210x297mm", "PageSize=A4", "orientation-requested=4"},
       {842, 595},
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = QString::fromLatin1(c.Name);
    MakeForm(name, c.Setup);
    // The pages of one copy.
    const TRun file = Ryx({QStringLiteral("run"), name + QStringLiteral(".form"),
                           QStringLiteral("--to"), name + QStringLiteral(".ryx")});
    ASSERT_EQ(file.ExitCode, 0) << file.Err.toStdString();
    const int pages = file.Out.section(u' ', 0, 0).toInt();
    ASSERT_GT(pages, 1);

    const QStringList commands[] = {
        {QStringLiteral("run"), name + QStringLiteral(".form"), QStringLiteral("--to"),
         QStringLiteral("printer")},
        {QStringLiteral("print"), name + QStringLiteral(".ryx")},
    };
    for (const QStringList& command : commands) {
      SCOPED_TRACE(command.join(u' ').toStdString());
      Daemon->ClearRecordedJobs();
      const TRun run = Ryx(command);
      ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^printed %1 on Office as job \\d+\\n$")
                                         .arg(QRegularExpression::escape(command[1])))
                      .match(run.Out)
                      .hasMatch())
          << run.Out.toStdString();
      EXPECT_EQ(run.Err, QString());
      const TRecordedJob job = OnlyJob();
      for (const QString& option : c.Options)
        EXPECT_EQ(job.Options.value(option.section(u'=', 0, 0)), option.section(u'=', 1))
            << option.toStdString();
      EXPECT_EQ(Sheets(job), pages * c.Copies);
      for (const QSize& size : PdfPageSizes(job.Document))
        EXPECT_EQ(size, c.Page);
      // Collation: several copies of a job the queue copies say how they are sorted.
      if (job.Options.value("copies").toInt() > 1) {
        EXPECT_EQ(job.Options.value("multiple-document-handling"),
                  c.Setup.contains(QStringLiteral("CollatedCopies = True"))
                      ? QStringLiteral("separate-documents-collated-copies")
                      : QStringLiteral("separate-documents-uncollated-copies"));
      }
    }
  }
}

TEST_F(RyxPrint, EachPageOfAPageFileKeepsItsPaper) {
  const std::vector<TPaperPage> pages = {{platform::DMPAPER_LETTER, 1, {612, 792}},
                                         {platform::DMPAPER_LEGAL, 1, {612, 1008}},
                                         {platform::DMPAPER_A4, 2, {842, 595}},
                                         {platform::DMPAPER_A5, 1, {420, 595}}};
  const char* const media[] = {"na_letter_8.5x11in", "na_legal_8.5x14in", "iso_a4_210x297mm",
                               "iso_a5_148x210mm"};
  const char* const pageSizes[] = {"Letter", "Legal", "A4", "A5"};
  WritePaperPages(Path(QStringLiteral("mixed.ryx")), pages);
  const TRun run =
      Ryx({QStringLiteral("print"), QStringLiteral("mixed.ryx"), QStringLiteral("--copies"),
           QStringLiteral("2"), QStringLiteral("--collate")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // One job a paper, in page order: the driver gets each page's own paper.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^printed mixed\\.ryx on Office as jobs "
                                                "\\d+(, \\d+){7}\\n$"))
                  .match(run.Out)
                  .hasMatch())
      << run.Out.toStdString();
  const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(8);
  ASSERT_EQ(jobs.size(), 8u);
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(jobs[i].Options.value("media"), QLatin1String(media[i % 4]));
    EXPECT_EQ(jobs[i].Options.value("PageSize"), QLatin1String(pageSizes[i % 4]));
    EXPECT_EQ(PdfPageSizes(jobs[i].Document), std::vector<QSize>{pages[i % 4].Points});
  }
}

// The row each page of the jobs' documents begins with, in order ("" for a blank page).
QStringList FirstRows(const std::vector<TRecordedJob>& Jobs) {
  QStringList rows;
  for (const TRecordedJob& job : Jobs) {
    QProcess text;
    // A driver that turns the document into its own language is read by the PDF it was given.
    QFile document(job.Document);
    const bool pdf = document.open(QIODevice::ReadOnly) && document.read(4) == "%PDF";
    text.start(QStringLiteral("pdftotext"),
               {pdf ? job.Document : job.Submitted, QStringLiteral("-")});
    text.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    for (const QString& page : pages)
      rows << page.trimmed().section(u'\n', 0, 0).trimmed();
  }
  return rows;
}

TEST_F(RyxPrint, UncollatedCopiesOnTwoSidesRepeatWholeSheets) {
  struct TCase {
    const char* Name;
    QStringList Setup;
  };
  const TCase cases[] = {
      {"long edge", {"Size = psA5", "Duplex = pdDuplexLongEdge"}},
      {"the queue's two sides", {"Size = psA5"}},
  };
  constexpr int Copies = 3;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList setup = c.Setup;
    setup << QStringLiteral("Copies = %1").arg(Copies) << QStringLiteral("CollatedCopies = False");
    MakeForm(QStringLiteral("sheets"), setup);
    Daemon->ClearRecordedJobs();
    // The pages of one copy, as the queue lays them out.
    const TRun one =
        Ryx({QStringLiteral("run"), QStringLiteral("sheets.form"), QStringLiteral("--to"),
             QStringLiteral("printer"), QStringLiteral("--copies"), QStringLiteral("1")});
    ASSERT_EQ(one.ExitCode, 0) << one.Err.toStdString();
    const QStringList pages = FirstRows(Daemon->WaitForJobs(1));
    Daemon->ClearRecordedJobs();
    ASSERT_GT(pages.size(), 2);
    // Each sheet (two pages) Copies times; a last page alone gets a blank back between copies.
    QStringList expected;
    for (qsizetype first = 0; first < pages.size(); first += 2) {
      const QStringList sheet = pages.mid(first, 2);
      for (int copy = 0; copy < Copies; ++copy) {
        if (copy > 0 && sheet.size() == 1) expected << QString();
        expected << sheet;
      }
    }
    const TRun run = Ryx({QStringLiteral("run"), QStringLiteral("sheets.form"),
                          QStringLiteral("--to"), QStringLiteral("printer")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(1);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.front().Options.value("sides"), QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(FirstRows(jobs), expected);
  }
}

// Collated copies on two sides go as one job: each copy begins on a sheet of its own, the last
// sheet of an odd copy getting a blank back.
TEST_F(RyxPrint, CollatedCopiesOnTwoSidesAreOneJob) {
  constexpr int Copies = 3;
  MakeForm(QStringLiteral("collated"),
           {QStringLiteral("Size = psA5"), QStringLiteral("Duplex = pdDuplexLongEdge"),
            QStringLiteral("Copies = %1").arg(Copies), QStringLiteral("CollatedCopies = True")});
  const TRun one =
      Ryx({QStringLiteral("run"), QStringLiteral("collated.form"), QStringLiteral("--to"),
           QStringLiteral("printer"), QStringLiteral("--copies"), QStringLiteral("1")});
  ASSERT_EQ(one.ExitCode, 0) << one.Err.toStdString();
  const QStringList pages = FirstRows(Daemon->WaitForJobs(1));
  ASSERT_GT(pages.size(), 2);
  Daemon->ClearRecordedJobs();
  QStringList expected;
  for (int copy = 0; copy < Copies; ++copy) {
    if (copy > 0 && pages.size() % 2 == 1) expected << QString();
    expected << pages;
  }
  const QStringList commands[] = {
      {QStringLiteral("run"), QStringLiteral("collated.form"), QStringLiteral("--to"),
       QStringLiteral("printer")},
      {QStringLiteral("run"), QStringLiteral("collated.form"), QStringLiteral("--to"),
       QStringLiteral("collated.ryx")},
      {QStringLiteral("print"), QStringLiteral("collated.ryx")},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(u' ').toStdString());
    Daemon->ClearRecordedJobs();
    const TRun run = Ryx(command);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    if (command.contains(QStringLiteral("collated.ryx")) && command[0] == u"run") continue;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^printed collated\\.(form|ryx) on Office as "
                                                  "job \\d+\\n$"))
                    .match(run.Out)
                    .hasMatch())
        << run.Out.toStdString();
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().Options.value("sides"), QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(FirstRows(jobs), expected);
  }
}

// Collated copies of an odd range: each copy follows the one before on the next sheet when the
// pages print on one side (asked so, left to a one-sided queue, or two sides asked of it), and
// begins on a sheet of its own, the last sheet of a copy getting a blank back, on two sides.
TEST_F(RyxPrint, CollatedCopiesGetBlankBacksOnlyOnTwoSides) {
  struct TCase {
    const char* Name;
    const char* Duplex; // the form's sides; empty: left to the queue
    const char* Queue;
    const char* Sides; // what the job asks
    QString Err;       // the warning line
  };
  const QString oneSidedWarning = QStringLiteral(
      "ryx: the printer \"OneSided\" prints on one side only; the pages print one-sided\n");
  const TCase cases[] = {
      {"one side asked", "pdSimplex", Queue, "one-sided", {}},
      {"left to a one-sided queue", "", OneSidedQueue, "one-sided", {}},
      {"two sides asked of a one-sided queue", "pdDuplexLongEdge", OneSidedQueue, "one-sided",
       oneSidedWarning},
      {"two sides asked", "pdDuplexLongEdge", Queue, "two-sided-long-edge", {}},
      {"left to a two-sided queue", "", Queue, "two-sided-long-edge", {}},
  };
  constexpr int Copies = 3;
  // Three pages with rows on them (the report's first page has none).
  const QStringList range{QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"),
                          QStringLiteral("4")};
  constexpr int Pages = 3;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList setup{QStringLiteral("Size = psA5"), QStringLiteral("Copies = %1").arg(Copies),
                      QStringLiteral("CollatedCopies = True")};
    if (*c.Duplex) setup << QStringLiteral("Duplex = %1").arg(QLatin1String(c.Duplex));
    MakeForm(QStringLiteral("odd"), setup);
    const QString printer = QStringLiteral("printer:%1").arg(QLatin1String(c.Queue));
    Daemon->ClearRecordedJobs();
    const TRun one =
        Ryx(QStringList{QStringLiteral("run"), QStringLiteral("odd.form"), QStringLiteral("--to"),
                        printer, QStringLiteral("--copies"), QStringLiteral("1")} +
            range);
    ASSERT_EQ(one.ExitCode, 0) << one.Err.toStdString();
    const QStringList pages = FirstRows(Daemon->WaitForJobs(1));
    ASSERT_EQ(pages.size(), Pages);
    ASSERT_FALSE(pages.contains(QString()));
    const bool twoSided = QLatin1String(c.Sides) != QLatin1String("one-sided");
    QStringList expected;
    for (int copy = 0; copy < Copies; ++copy) {
      if (copy > 0 && twoSided) expected << QString();
      expected << pages;
    }
    Daemon->ClearRecordedJobs();
    const TRun run = Ryx(QStringList{QStringLiteral("run"), QStringLiteral("odd.form"),
                                     QStringLiteral("--to"), printer} +
                         range);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(c.Err)).match(run.Err).hasMatch())
        << run.Err.toStdString();
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().Options.value("sides"), QLatin1String(c.Sides));
    EXPECT_EQ(FirstRows(jobs), expected);
  }
}

// Copies past what the queue takes of a job are cut to its limit with a line that says so, as
// they come: from the command line of a run or of a page file's print, from the form, from the
// page file.
TEST_F(RyxPrint, CopiesPastTheQueuesLimitAreCutToItAndSaid) {
  struct TCase {
    const char* Name;
    int FormCopies;
    QStringList Commands; // the last one prints; FORM is the form, RYX its page file
    int Asked;            // the copies the line names; 0: no line
  };
  const TCase cases[] = {
      {"run --copies", 1, {"run FORM --to printer --copies 25"}, 25},
      {"run --copies past a report's own limit",
       1,
       {"run FORM --to printer --copies 40000"},
       40000},
      {"the form's copies", 25, {"run FORM --to printer"}, 25},
      {"print --copies", 1, {"run FORM --to RYX", "print RYX --copies 40000"}, 40000},
      {"the page file's copies", 25, {"run FORM --to RYX", "print RYX"}, 25},
      {"as many as the queue takes", 1, {"run FORM --to printer --copies 20"}, 0},
  };
  constexpr int Pages = 3;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeForm(QStringLiteral("many"),
             {QStringLiteral("Size = psA5"), QStringLiteral("Duplex = pdSimplex"),
              QStringLiteral("Copies = %1").arg(c.FormCopies)});
    Daemon->ClearRecordedJobs();
    TRun run;
    for (const QString& command : c.Commands) {
      QStringList args = command.split(u' ');
      args.replaceInStrings(QStringLiteral("FORM"), QStringLiteral("many.form"));
      args.replaceInStrings(QStringLiteral("RYX"), QStringLiteral("many.ryx"));
      // Three pages with rows on them.
      if (args.front() == u"run")
        args << QStringLiteral("--from") << QStringLiteral("2") << QStringLiteral("--to")
             << QString::number(1 + Pages);
      run = Ryx(args);
      ASSERT_EQ(run.ExitCode, 0) << command.toStdString() << ": " << run.Err.toStdString();
    }
    EXPECT_EQ(run.Err, c.Asked == 0 ? QString()
                                    : QStringLiteral("ryx: the printer \"Office\" takes at most %1 "
                                                     "copies; printing %1 of the %2 asked\n")
                                          .arg(cups_test::MaxCopies)
                                          .arg(c.Asked));
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().Options.value("copies"), QString());
    EXPECT_EQ(Sheets(jobs.front()), Pages * cups_test::MaxCopies);
  }
}

// A run's copies past what a report's page setup holds, on a printer that sets no limit of its
// own (the built-in PDF printer), are cut to that with a line that says so.
TEST_F(RyxPrint, RunCopiesPastAReportsOwnLimitAreCutToItAndSaid) {
  constexpr int ReportMaxCopies = 9999;
  MakeForm(QStringLiteral("many"), {QStringLiteral("Size = psA5")});
  const TRun run = Ryx({QStringLiteral("run"), QStringLiteral("many.form"), QStringLiteral("--to"),
                        QStringLiteral("printer:PDF"), QStringLiteral("--from"),
                        QStringLiteral("2"), QStringLiteral("--to"), QStringLiteral("2"),
                        QStringLiteral("--copies"), QString::number(ReportMaxCopies + 1)});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Err, QStringLiteral("ryx: a report prints at most %1 copies; printing %1 of the %2 "
                                    "asked\n")
                         .arg(ReportMaxCopies)
                         .arg(ReportMaxCopies + 1));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {Path(QStringLiteral("many.pdf"))});
  info.waitForFinished(60000);
  EXPECT_EQ(QRegularExpression(QStringLiteral("Pages: +(\\d+)"))
                .match(QString::fromUtf8(info.readAllStandardOutput()))
                .captured(1),
            QString::number(ReportMaxCopies));
}

TEST_F(RyxPrint, TheTrayAndThePaperReachTheDriver) {
  struct TCase {
    const char* Name;
    QStringList Setup;
    QStringList PageLines; // lines of the report page ("TwoPass = True")
    QStringList Commands;  // each "ryx" command line; FORM is the form, RYX its page file
    int Exit;              // of the last command
    QString Err;           // a pattern of what the last command says on stderr
    QStringList Options;   // what the driver gets in every job; "NAME=" for none
    QSize Page;            // points, each page of every job (or of the PDF file written)
    int Copies;            // sheets per page of the page file
  };
  const TCase cases[] = {
      {"upper bin on the branch queue",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psUpper"},
       {},
       {"run FORM --to printer:Branch"},
       0,
       {},
       {"InputSlot=Tray1", "PageSize=Letter"},
       {612, 792},
       1},
      {"lower bin on the branch queue",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psLower"},
       {},
       {"run FORM --to printer:Branch"},
       0,
       {},
       {"InputSlot=Tray2"},
       {612, 792},
       1},
      {"manual feed on the branch queue",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psManual"},
       {},
       {"run FORM --to printer:Branch"},
       0,
       {},
       {"InputSlot=ManualFeed"},
       {612, 792},
       1},
      {"envelope bin on the branch queue",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psEnvelope"},
       {},
       {"run FORM --to printer:Branch"},
       0,
       {},
       {"InputSlot=EnvFeeder"},
       {612, 792},
       1},
      {"the branch queue's own tray",
       {"Size = psLetter", "Orientation = poPortrait"},
       {},
       {"run FORM --to printer:Branch"},
       0,
       {},
       {"InputSlot="},
       {612, 792},
       1},
      {"lower bin, page file on the office queue",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psLower"},
       {},
       {"run FORM --to RYX", "print RYX"},
       0,
       {},
       {"InputSlot=Lower"},
       {612, 792},
       1},
      {"an envelope bin the office queue lacks",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psEnvelope"},
       {},
       {"run FORM --to printer"},
       0,
       "ryx: the printer \"Office\" has no Envelope bin; the pages come from \"Printer "
       "Default \\(Automatic\\)\"\\n",
       {"InputSlot="},
       {612, 792},
       1},
      {"two sides on a one-sided queue",
       {"Size = psLetter", "Orientation = poPortrait", "Duplex = pdDuplexLongEdge"},
       {},
       {"run FORM --to printer:OneSided"},
       0,
       "ryx: the printer \"OneSided\" prints on one side only; the pages print one-sided\\n",
       {"sides=one-sided", "Duplex="},
       {612, 792},
       1},
      {"an envelope bin kept by a page file made where the default queue lacks it",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psEnvelope"},
       {},
       {"run FORM --to RYX", "print RYX --printer Branch"},
       0,
       {},
       {"InputSlot=EnvFeeder"},
       {612, 792},
       1},
      {"B5 on the default queue without it",
       {"Size = psB5", "Orientation = poPortrait"},
       {},
       {"run FORM --to printer"},
       1,
       "ryx: b5-office\\.form: the printer \"Office\" has no paper B5 \\(JIS\\) \\(its papers: "
       "[^)]*\\)\\n",
       {},
       {},
       0},
      {"B5 to a PDF file",
       {"Size = psB5", "Orientation = poPortrait"},
       {},
       {"run FORM --to OUT.pdf"},
       0,
       {},
       {},
       {516, 729},
       1},
      {"B5 on the branch queue",
       {"Size = psB5", "Orientation = poPortrait"},
       {},
       {"run FORM --to RYX", "print RYX --printer Branch"},
       0,
       {},
       {"media=jis_b5_182x257mm", "PageSize=B5"},
       {516, 729},
       1},
      {"custom 5 x 8 in to a PDF file",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 5", "Height = 8"},
       {},
       {"run FORM --to OUT.pdf"},
       0,
       {},
       {},
       {360, 576},
       1},
      {"custom 5 x 8 in through a page file to a PDF file",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 5", "Height = 8"},
       {},
       {"run FORM --to RYX", "convert RYX OUT.pdf"},
       0,
       {},
       {},
       {360, 576},
       1},
      {"custom 5 x 8 in through a page file on the branch queue",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 5", "Height = 8"},
       {},
       {"run FORM --to RYX", "print RYX --printer Branch"},
       0,
       {},
       {"PageSize=Custom.360x576"},
       {360, 576},
       1},
      {"custom 5 x 8 in on the office queue",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 5", "Height = 8"},
       {},
       {"run FORM --to RYX", "print RYX"},
       1,
       "ryx: custom-5-x-8-in-on-the-office-queue\\.ryx: page 1: the printer \"Office\" has no "
       "paper 5 x 8 in \\(its papers: [^)]*\\)\\n",
       {},
       {},
       0},
      // A size of its own that the office queue has as its A5, turned.
      {"custom 8.27 x 5.83 in on the office queue",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 8.27", "Height = 5.83"},
       {},
       {"run FORM --to printer"},
       0,
       {},
       {"PageSize=A5", "orientation-requested=4"},
       {596, 420},
       1},
      {"custom 8.27 x 5.83 in through a page file on the office queue",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 8.27", "Height = 5.83"},
       {},
       {"run FORM --to RYX", "print RYX"},
       0,
       {},
       {"PageSize=A5", "orientation-requested=4"},
       {596, 420},
       1},
      {"custom 200 x 300 in",
       {"Size = psCustom", "Orientation = poPortrait", "Width = 200", "Height = 300"},
       {},
       {"run FORM --to printer"},
       1,
       "ryx: custom-200-x-300-in\\.form: the paper 200 x 300 in is larger than ryx can print "
       "\\(at most 129 in a side\\)\\n",
       {},
       {},
       0},
      {"two-pass page file",
       {"Size = psLetter", "Orientation = poPortrait", "Copies = 3", "Color = False",
        "CollatedCopies = False", "Duplex = pdSimplex"},
       {"TwoPass = True"},
       {"run FORM --to RYX", "print RYX"},
       0,
       {},
       {"print-color-mode=monochrome", "sides=one-sided"},
       {612, 792},
       3},
      {"page file partly past its end",
       {"Size = psLetter", "Orientation = poPortrait", "Duplex = pdSimplex"},
       {},
       {"run FORM --to RYX", "print RYX --from 2 --to 99"},
       0,
       "ryx: page-file-partly-past-its-end\\.ryx: pages \\d+ to 99 are not in a file of \\d+ "
       "pages; printing 2 to \\d+\\n",
       {"sides=one-sided"},
       {612, 792},
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QString name = QString::fromLatin1(c.Name).toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    if (c.Setup.contains(QStringLiteral("Size = psB5")) && c.Exit == 1)
      name = QStringLiteral("b5-office");
    MakeForm(name, c.Setup, c.PageLines);
    // The pages of one copy.
    const TRun once = Ryx({QStringLiteral("run"), name + QStringLiteral(".form"),
                           QStringLiteral("--to"), name + QStringLiteral("-once.ryx")});
    ASSERT_EQ(once.ExitCode, 0) << once.Err.toStdString();
    const int pages = once.Out.section(u' ', 0, 0).toInt();
    Daemon->ClearRecordedJobs();
    TRun run;
    for (const QString& command : c.Commands) {
      QStringList args = command.split(u' ');
      for (QString& arg : args)
        arg.replace(QStringLiteral("FORM"), name + QStringLiteral(".form"))
            .replace(QStringLiteral("RYX"), name + QStringLiteral(".ryx"))
            .replace(QStringLiteral("OUT"), name);
      run = Ryx(args);
      if (&command != &c.Commands.last()) {
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
      }
    }
    ASSERT_EQ(run.ExitCode, c.Exit) << run.Err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(c.Err)).match(run.Err).hasMatch())
        << run.Err.toStdString();
    const bool toPdf = c.Commands.last().contains(QStringLiteral("OUT.pdf"));
    if (c.Exit != 0 || toPdf) {
      EXPECT_TRUE(Daemon->WaitForJobs(1, 1500).empty()) << "a job was printed";
      if (toPdf) {
        const std::vector<QSize> sizes = PdfPageSizes(Path(name + QStringLiteral(".pdf")));
        EXPECT_FALSE(sizes.empty());
        for (const QSize& size : sizes)
          EXPECT_EQ(size, c.Page);
      }
      continue;
    }
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(1);
    ASSERT_FALSE(jobs.empty()) << Daemon->ErrorLog().toStdString();
    int sheets = 0;
    for (const TRecordedJob& job : jobs) {
      for (const QString& option : c.Options)
        EXPECT_EQ(job.Options.value(option.section(u'=', 0, 0)), option.section(u'=', 1))
            << option.toStdString();
      for (const QSize& size : PdfPageSizes(job.Document))
        EXPECT_EQ(size, c.Page);
      sheets += Sheets(job);
    }
    const int printed = c.Commands.last().contains(QStringLiteral("--from 2")) ? pages - 1 : pages;
    EXPECT_EQ(sheets, printed * c.Copies);
  }
}

TEST_F(RyxPrint, EachFailureIsOneLineAndPrintsNothingTwice) {
  MakeForm(QStringLiteral("a4"), {QStringLiteral("Size = psA4")});
  MakeForm(QStringLiteral("own"),
           {QStringLiteral("Size = psA4"), QStringLiteral("Destination = destPrinter")});
  const TRun file = Ryx({QStringLiteral("run"), QStringLiteral("a4.form"), QStringLiteral("--to"),
                         QStringLiteral("a4.ryx")});
  ASSERT_EQ(file.ExitCode, 0) << file.Err.toStdString();
  MakeForm(QStringLiteral("duplex"),
           {QStringLiteral("Size = psA4"), QStringLiteral("Duplex = pdDuplexLongEdge")});
  ASSERT_EQ(Ryx({QStringLiteral("run"), QStringLiteral("duplex.form"), QStringLiteral("--to"),
                 QStringLiteral("duplex.ryx")})
                .ExitCode,
            0);
  const int pages = file.Out.section(u' ', 0, 0).toInt();

  QProcessEnvironment noServer = Daemon->Environment();
  noServer.insert(QStringLiteral("CUPS_SERVER"), Path(QStringLiteral("no-cupsd.sock")));
  struct TCase {
    const char* Name;
    QStringList Before, After; // a CUPS tool and its arguments
    QStringList Args;
    bool ServerDown;
    QString Err; // a pattern
    int Held;    // jobs the queue keeps for later
  };
  const QString refused =
      QStringLiteral("Cannot print on \"Office\": Destination \"Office\" is not accepting jobs; "
                     "nothing was queued");
  const QString denied =
      QStringLiteral("Cannot print on \"Office\": Not allowed to print; nothing was queued");
  const QString stopped = QStringLiteral(
      "Cannot print on \"Office\" now: the queue is stopped \\(paper jam\\); job \\d+ waits in it "
      "and prints when the queue is started again");
  const QString down = QStringLiteral("cannot print: the print server %1 is not running")
                           .arg(QRegularExpression::escape(Path(QStringLiteral("no-cupsd.sock"))));
  const TCase cases[] = {
      {"rejecting queue, page file",
       {"/usr/sbin/cupsreject", "Office"},
       {"/usr/sbin/cupsaccept", "Office"},
       {"print", "a4.ryx"},
       false,
       "a4\\.ryx: " + refused,
       0},
      {"rejecting queue, form",
       {"/usr/sbin/cupsreject", "Office"},
       {"/usr/sbin/cupsaccept", "Office"},
       {"run", "a4.form", "--to", "printer"},
       false,
       "a4\\.form: " + refused,
       0},
      {"denied user, page file",
       {"/usr/sbin/lpadmin", "-p", "Office", "-u", "deny:root"},
       {"/usr/sbin/lpadmin", "-p", "Office", "-u", "allow:all"},
       {"print", "a4.ryx"},
       false,
       "a4\\.ryx: " + denied,
       0},
      {"denied user, form",
       {"/usr/sbin/lpadmin", "-p", "Office", "-u", "deny:root"},
       {"/usr/sbin/lpadmin", "-p", "Office", "-u", "allow:all"},
       {"run", "a4.form", "--to", "printer:office"},
       false,
       "a4\\.form: " + denied,
       0},
      {"stopped queue, page file",
       {"/usr/sbin/cupsdisable", "-r", "paper jam", "Office"},
       {"/usr/sbin/cupsenable", "Office"},
       {"print", "a4.ryx"},
       false,
       "a4\\.ryx: " + stopped,
       1},
      {"stopped queue, form",
       {"/usr/sbin/cupsdisable", "-r", "paper jam", "Office"},
       {"/usr/sbin/cupsenable", "Office"},
       {"run", "a4.form", "--to", "printer"},
       false,
       "a4\\.form: " + stopped,
       1},
      {"stopped queue, collated copies on two sides as one job",
       {"/usr/sbin/cupsdisable", "-r", "paper jam", "Office"},
       {"/usr/sbin/cupsenable", "Office"},
       {"print", "duplex.ryx", "--copies", "2", "--collate"},
       false,
       "duplex\\.ryx: " + stopped,
       1},
      {"server down, page file", {}, {}, {"print", "a4.ryx"}, true, "a4\\.ryx: " + down, 0},
      {"server down, form",
       {},
       {},
       {"run", "a4.form", "--to", "printer"},
       true,
       "a4\\.form: " + down,
       0},
      {"server down, the form's own printer",
       {},
       {},
       {"run", "own.form", "--form-destination"},
       true,
       "own\\.form: " + down,
       0},
      {"server down, named queue",
       {},
       {},
       {"run", "a4.form", "--to", "printer:Office"},
       true,
       "a4\\.form: cannot print on \"Office\": the print server [^\\n]* is not running",
       0},
      {"page file, range past the end",
       {},
       {},
       {"print", "a4.ryx", "--from", QString::number(pages + 2), "--to",
        QString::number(pages + 3)},
       false,
       QStringLiteral("a4\\.ryx: pages %1 to %2 are not in a file of %3 pages")
           .arg(pages + 2)
           .arg(pages + 3)
           .arg(pages),
       0},
      {"range past the end",
       {},
       {},
       {"run", "a4.form", "--to", "printer", "--from", "8", "--to", "9"},
       false,
       QStringLiteral("a4\\.form: pages 8 to 9 are not in the report of %1 pages").arg(pages),
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Daemon->ClearRecordedJobs();
    const QStringList before = QDir(FDir.path()).entryList(QDir::Files);
    if (!c.Before.isEmpty()) TCupsTestDaemon::Tool(c.Before[0], c.Before.mid(1));
    const TRun run = Ryx(c.Args, c.ServerDown ? noServer : Daemon->Environment());
    if (!c.After.isEmpty()) TCupsTestDaemon::Tool(c.After[0], c.After.mid(1));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^ryx: %1\\n$").arg(c.Err)).match(run.Err).hasMatch())
        << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
    // A held job prints once the queue goes on, and only once.
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(c.Held, c.Held ? 60000 : 1500);
    EXPECT_EQ(int(jobs.size()), c.Held);
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), before) << "a file was written";
  }
}

// Page ranges the report cannot fill, to every destination of "ryx run": none of the pages
// there (past the end, open or closed, or backwards) is one line and exit 1 with nothing written
// or printed; partly past the end goes out with the pages there are and names the others.
TEST_F(RyxPrint, EveryDestinationSaysWhichPagesOfTheRangeAreNotThere) {
  MakeForm(QStringLiteral("ranges"), {QStringLiteral("Size = psA4")});
  MakeForm(QStringLiteral("flow"), {QStringLiteral("Size = psA4")},
           {QStringLiteral("OutputType = otRichText")});
  const TRun once = Ryx({QStringLiteral("run"), QStringLiteral("ranges.form"),
                         QStringLiteral("--to"), QStringLiteral("once.ryx")});
  ASSERT_EQ(once.ExitCode, 0) << once.Err.toStdString();
  const int pages = once.Out.section(u' ', 0, 0).toInt();
  ASSERT_GE(pages, 2);

  struct TDestination {
    const char* Name;
    const char* Form;
    const char* To; // "OUT" is replaced by the case's own name
    int Pages;      // the report's pages
    const char* Done;
    const char* Said; // what it says it made of the last page alone (%1: the file)
  };
  const TDestination destinations[] = {
      {"page file", "ranges.form", "OUT.ryx", pages, "writing", "1 page written to %1"},
      {"PDF", "ranges.form", "OUT.pdf", pages, "writing", "1 page written to %1"},
      // The report header's page, then one flow of text.
      {"RTF", "flow.form", "OUT.rtf", 2, "writing", "RTF document written to %1"},
      {"printer", "ranges.form", "printer:Office", pages, "printing",
       "printed ranges\\.form on Office as job \\d+"},
  };
  // What the command says: From and To are the pages asked for, Report "N pages", Last the
  // report's last page, Done what it does with the pages there are.
  using TSaid = QString (*)(int From, int To, const QString& Report, int Last, const QString& Done);
  struct TRange {
    const char* Name;
    int From, To; // pages past the report's last one (0: no --to); below zero, 4 + the bound
    TSaid Err;
  };
  const TRange ranges[] = {
      {"past the end", 2, 5,
       [](int From, int To, const QString& Report, int, const QString&) {
         return QStringLiteral("pages %1 to %2 are not in the report of %3")
             .arg(From)
             .arg(To)
             .arg(Report);
       }},
      {"past the end, no last page", 1, 0,
       [](int From, int, const QString& Report, int, const QString&) {
         return QStringLiteral("pages from %1 on are not in the report of %2")
             .arg(From)
             .arg(Report);
       }},
      {"backwards", -1, -2,
       [](int, int, const QString&, int, const QString&) {
         return QStringLiteral("the range from page 3 to page 2 runs backwards");
       }},
      {"partly past the end", 0, 3,
       [](int, int To, const QString& Report, int Last, const QString& Done) {
         return QStringLiteral("pages %1 to %2 are not in the report of %3; %4 %5 to %5")
             .arg(Last + 1)
             .arg(To)
             .arg(Report, Done)
             .arg(Last);
       }},
  };
  Daemon->ClearRecordedJobs();
  for (const TDestination& d : destinations) {
    for (const TRange& r : ranges) {
      SCOPED_TRACE(std::string(d.Name) + ", " + r.Name);
      const auto page = [&](int Bound) { return Bound < 0 ? 4 + Bound : d.Pages + Bound; };
      const QString out =
          QStringLiteral("%1-%2")
              .arg(QString::fromLatin1(d.Name), QString::fromLatin1(r.Name))
              .replace(QRegularExpression(QStringLiteral("[^a-zA-Z]+")), QStringLiteral("-"));
      QStringList args{
          QStringLiteral("run"),    QString::fromLatin1(d.Form),
          QStringLiteral("--to"),   QString::fromLatin1(d.To).replace(QStringLiteral("OUT"), out),
          QStringLiteral("--from"), QString::number(page(r.From))};
      if (r.To != 0) args << QStringLiteral("--to") << QString::number(page(r.To));
      const QString report =
          d.Pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(d.Pages);
      const QString err =
          r.Err(page(r.From), page(r.To), report, d.Pages, QString::fromLatin1(d.Done));
      const QStringList before = QDir(FDir.path()).entryList(QDir::Files);
      const TRun run = Ryx(args);
      EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: %2\n").arg(QString::fromLatin1(d.Form), err));
      if (r.From != 0) {
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, QString());
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), before) << "a file was written";
        continue;
      }
      // The last page, alone.
      EXPECT_EQ(run.ExitCode, 0);
      const QString written = QString::fromLatin1(d.To).replace(QStringLiteral("OUT"), out);
      const QRegularExpression said(QStringLiteral("^%1\n$").arg(
          QString::fromLatin1(d.Said).arg(QRegularExpression::escape(Path(written)))));
      EXPECT_TRUE(said.match(run.Out).hasMatch()) << run.Out.toStdString();
      if (written.endsWith(QLatin1String(".pdf"))) {
        EXPECT_EQ(PdfPageSizes(Path(written)).size(), 1u);
      }
    }
  }
  // Only the range partly past the end reached the queue, with the one page there is of it.
  const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(2, 1500);
  ASSERT_EQ(jobs.size(), 1u) << Daemon->ErrorLog().toStdString();
  EXPECT_EQ(Sheets(jobs.front()), 1);
}

// The viewer's print through its dialog on a real X server: copies 2 of a file whose pages lie on
// four papers print every page on its own paper, twice.
TEST_F(RyxPrint, TheViewersPrintKeepsEachPageOnItsPaper) {
  const std::vector<TPaperPage> pages = {{platform::DMPAPER_A4, 1, {595, 842}},
                                         {platform::DMPAPER_LETTER, 2, {792, 612}},
                                         {platform::DMPAPER_LEGAL, 1, {612, 1008}},
                                         {platform::DMPAPER_A5, 1, {420, 595}}};
  WritePaperPages(Path(QStringLiteral("mixed.ryx")), pages);
  xtest::TXServerSession x{QStringLiteral(RYX_TEST_OUTPUT_DIR)};
  if (!x.Start()) GTEST_SKIP() << x.Reason().toStdString();
  QProcess* viewer = x.Launch(QStringLiteral(RYX_CLI_PATH),
                              {QStringLiteral("view"), Path(QStringLiteral("mixed.ryx"))});
  const xtest::TWindow window = x.WaitForDrawnWindow(QStringLiteral("^Ryx Viewer$"));
  ASSERT_NE(window.Id, 0u) << x.Reason().toStdString() << x.Output(viewer).toStdString();
  const xtest::TWindow dialog = x.ClickForWindow(
      window, ViewerPrintButton.x(), ViewerPrintButton.y(), QStringLiteral("^Report Destination$"));
  ASSERT_NE(dialog.Id, 0u) << x.Reason().toStdString();
  // Copies: the whole entry chosen and replaced.
  ASSERT_TRUE(x.Click(dialog, DialogCopies.x(), DialogCopies.y(), 1, 3));
  ASSERT_TRUE(x.Key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(x.Type(QStringLiteral("2")));
  x.SaveScreenshot(QStringLiteral("ryx-view-print-copies-2"));
  ASSERT_TRUE(x.ClickForNoWindow(dialog, DialogPrint.x(), DialogPrint.y(),
                                 QStringLiteral("^Report Destination$")))
      << x.Reason().toStdString();

  // One job a paper, in page order.
  const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(int(2 * pages.size()));
  ASSERT_EQ(jobs.size(), 2 * pages.size()) << x.Output(viewer).toStdString();
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(PdfPageSizes(jobs[i].Document), std::vector<QSize>{pages[i % pages.size()].Points})
        << "page " << i + 1;
    EXPECT_EQ(jobs[i].Options.value("sides"), QStringLiteral("one-sided"));
  }
}

// Page files made while the default printer was another one, or there was none, printed on a
// queue of a real printer's PPD: a two-sided Fuji Xerox DocuPrint CM305 that passes the PDF on,
// two-sided short edge by default, with the trays Auto Select, Tray 1, Tray 2 and a bypass; and
// page files of mixed papers on the branch queue, which takes sizes of their own.
class RyxPrintPageFiles : public RyxPrint {
protected:
  static constexpr char Target[] = "DocuPrint";
  static constexpr char Mixed[] = "Branch";
  // A PDF printer queue (two-sided on request, one-sided by default, no trays) and a one-sided
  // PDF queue without trays: defaults a page file is written under.
  static constexpr char PdfQueue[] = "PdfPrinter";
  static constexpr char OneSided[] = "OneSided";

  static void SetUpTestSuite() {
    Daemon = std::make_unique<TCupsTestDaemon>();
    *SkipReason = Daemon->Start();
    const struct {
      const char* Name;
      const char* Ppd;
      QStringList Defaults;
    } queues[] = {
        {Target,
         "/usr/share/ppd/cupsfilters/Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd",
         {QStringLiteral("sides-default=two-sided-short-edge")}},
        {PdfQueue, "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd", {}},
        {OneSided, "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", {}},
        {Mixed,
         RYX_TEST_PRINTERS_DIR "/branch.ppd",
         {QStringLiteral("sides-default=two-sided-short-edge")}},
    };
    // No queue is the default yet: the built-in PDF printer is.
    for (const auto& q : queues)
      if (SkipReason->isEmpty())
        *SkipReason = Daemon->AddRecordingQueue(q.Name, q.Defaults, QString::fromLatin1(q.Ppd));
  }

  // The daemon's environment without a default printer of the user's.
  static QProcessEnvironment Environment() {
    QProcessEnvironment e = Daemon->Environment();
    e.remove(QStringLiteral("PRINTER"));
    e.remove(QStringLiteral("LPDEST"));
    return e;
  }
};

TEST_F(RyxPrintPageFiles, APageFilePrintsAsItsFormAskedWhateverTheDefaultPrinterWas) {
  struct TForm {
    const char* Name;
    QStringList Setup;
    int Copies;
    QStringList Options; // what the target queue's driver gets in every job; "NAME=" for none
  };
  const TForm forms[] = {
      // Two-sided copies, the tray left to the queue.
      {"uncollated",
       {"Size = psA4", "Orientation = poPortrait", "Duplex = pdDuplexLongEdge", "Copies = 3",
        "CollatedCopies = False"},
       3,
       {"sides=two-sided-long-edge", "InputSlot=", "PageSize=A4"}},
      // The sides left to the queue (its default is the short edge), the tray named.
      {"collated",
       {"Size = psLetter", "Orientation = poPortrait", "Source = psLower", "Copies = 2",
        "CollatedCopies = True"},
       2,
       {"sides=two-sided-short-edge", "InputSlot=2ndTray", "PageSize=Letter"}},
  };
  // The default printer while each page file is written (none: the built-in PDF printer).
  const char* const writers[] = {"", PdfQueue, OneSided};
  for (const TForm& form : forms)
    MakeForm(QString::fromLatin1(form.Name), form.Setup);
  struct TWritten {
    QString Form, File, Writer;
    int Pages;
  };
  std::vector<TWritten> written;
  for (const char* writer : writers) {
    if (*writer)
      TCupsTestDaemon::Tool(QStringLiteral("/usr/sbin/lpadmin"),
                            {QStringLiteral("-d"), QString::fromLatin1(writer)});
    for (const TForm& form : forms) {
      const QString name = QString::fromLatin1(form.Name);
      const QString file =
          QStringLiteral("%1-%2.ryx").arg(name, QString::fromLatin1(*writer ? writer : "none"));
      const TRun run =
          Ryx({QStringLiteral("run"), name + QStringLiteral(".form"), QStringLiteral("--to"), file},
              Environment());
      ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
      written.push_back(
          {name, file, QString::fromLatin1(writer), run.Out.section(u' ', 0, 0).toInt()});
      ASSERT_GT(written.back().Pages, 1);
    }
  }
  for (const TWritten& w : written) {
    SCOPED_TRACE((w.File + QStringLiteral(" written with the default ") +
                  (w.Writer.isEmpty() ? QStringLiteral("PDF") : w.Writer))
                     .toStdString());
    const TForm& form = *std::find_if(std::begin(forms), std::end(forms), [&](const TForm& f) {
      return w.Form == QLatin1String(f.Name);
    });
    Daemon->ClearRecordedJobs();
    const TRun run =
        Ryx({QStringLiteral("print"), w.File, QStringLiteral("--printer"), Target}, Environment());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    // The jobs the command names ("as job 12", "as jobs 12, 13").
    const qsizetype jobCount = run.Out.section(QStringLiteral(" as "), -1)
                                   .count(QRegularExpression(QStringLiteral("\\d+")));
    ASSERT_GT(jobCount, 0) << run.Out.toStdString();
    const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(int(jobCount));
    ASSERT_EQ(qsizetype(jobs.size()), jobCount) << Daemon->ErrorLog().toStdString();
    int sheets = 0;
    for (const TRecordedJob& job : jobs) {
      for (const QString& option : form.Options)
        EXPECT_EQ(job.Options.value(option.section(u'=', 0, 0)), option.section(u'=', 1))
            << option.toStdString();
      sheets += Sheets(job);
    }
    // Uncollated copies on two sides repeat whole sheets: an odd page count gives the last sheet
    // a blank back before each further copy.
    const int blanks = w.Pages % 2 == 1 && QLatin1String(form.Name) == QLatin1String("uncollated")
                           ? form.Copies - 1
                           : 0;
    EXPECT_EQ(sheets, w.Pages * form.Copies + blanks);
  }
}

// A page file whose pages lie on different papers and come from different trays, a page of a
// size of its own among them: each page reaches the driver with its own paper and tray, and a
// page whose tray the queue lacks, or that leaves it to the queue, gets the queue's own, never
// the tray or the paper of the page before it.
TEST_F(RyxPrintPageFiles, EachPageOfAMixedPageFileKeepsItsOwnPaperAndTray) {
  struct TPage {
    int Paper;
    double Width, Length; // inches, for a paper of the page's own size
    int Bin;              // 0: left to the printer
    int Duplex;           // 0: left to the printer
    QSize Points;
    const char* PageSize; // the driver's PageSize
    const char* InputSlot;
    const char* Sides;
  };
  constexpr int Own = 0; // the printer's own bin or sides
  using namespace platform;
  const TPage pages[] = {
      {DMPAPER_A4, 0, 0, DMBIN_UPPER, DMDUP_SIMPLEX, {595, 842}, "A4", "Tray1", "one-sided"},
      {DMPAPER_USER, 5, 8, Own, DMDUP_SIMPLEX, {360, 576}, "Custom.360x576", "", "one-sided"},
      {DMPAPER_A4, 0, 0, Own, DMDUP_VERTICAL, {595, 842}, "A4", "", "two-sided-long-edge"},
      {DMPAPER_LETTER,
       0,
       0,
       DMBIN_LOWER,
       Own,
       {612, 792},
       "Letter",
       "Tray2",
       "two-sided-short-edge"},
      {DMPAPER_EXECUTIVE,
       0,
       0,
       DMBIN_MIDDLE,
       DMDUP_SIMPLEX,
       {522, 756},
       "Executive",
       "",
       "one-sided"},
  };
  TCupsTestDaemon::Tool(QStringLiteral("/usr/sbin/lpadmin"),
                        {QStringLiteral("-d"), QString::fromLatin1(OneSided)});
  {
    // Each page records what changed since the page before, as a report run records it: a
    // standard paper names no length and width.
    ryx::TRyxOutput output;
    output.SetDestination(ryx::rdRyxFile);
    output.SetFileName(Path(QStringLiteral("mixed.ryx")));
    for (const TPage& page : pages) {
      ryx::TRyxPrinterSetup& setup = output.RyxPrinterSetup();
      setup.ClearSettings();
      setup.SetPaperSize(page.Paper);
      setup.FlagSetting(ryx::rpsPaperSize);
      if (page.Paper == DMPAPER_USER) {
        setup.SetLength(page.Length);
        setup.SetWidth(page.Width);
        setup.FlagSetting(ryx::rpsPaperLength);
        setup.FlagSetting(ryx::rpsPaperWidth);
      }
      setup.SetOrientation(DMORIENT_PORTRAIT);
      setup.FlagSetting(ryx::rpsOrientation);
      setup.SetSource(page.Bin);
      setup.SetDuplex(page.Duplex);
      if (&page == &pages[0])
        output.BeginDoc();
      else
        output.NewPage();
      output.RyxCanvas().Textout(96, 96, QStringLiteral("Paper"));
    }
    output.EndDoc();
  }
  const TRun run = Ryx(
      {QStringLiteral("print"), QStringLiteral("mixed.ryx"), QStringLiteral("--printer"), Mixed},
      Environment());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ryx: the printer \"Branch\" has no Middle "
                                                "bin; the pages come from \"[^\"]+\"\\n$"))
                  .match(run.Err)
                  .hasMatch())
      << run.Err.toStdString();
  // One job a page: each page's settings differ from the page's before.
  const std::vector<TRecordedJob> jobs = Daemon->WaitForJobs(int(std::size(pages)));
  ASSERT_EQ(jobs.size(), std::size(pages)) << Daemon->ErrorLog().toStdString();
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(PdfPageSizes(jobs[i].Document), std::vector<QSize>{pages[i].Points});
    EXPECT_EQ(jobs[i].Options.value("PageSize"), QLatin1String(pages[i].PageSize));
    EXPECT_EQ(jobs[i].Options.value("InputSlot"), QLatin1String(pages[i].InputSlot));
    EXPECT_EQ(jobs[i].Options.value("sides"), QLatin1String(pages[i].Sides));
  }
}

} // namespace
