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
#include <gtest/gtest.h>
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
  void MakeForm(const QString& Name, const QStringList& Setup) const {
    QString text = QStringLiteral(
        "object F: TForm\n  object Query: TSqlDataSet\n    DatabaseName = 'rows.db'\n"
        "    SQL.Strings = (\n      'SELECT i FROM r ORDER BY i')\n  end\n"
        "  object QuerySource: TDataSource\n    DataSet = Query\n  end\n"
        "  object Report: TJexReport\n    Prompt = False\n    PixelsPerInch = 96\n"
        "    object ReportPage: TJexGrouppage\n      Width = 701\n      Height = 300\n");
    for (const QString& line : Setup)
      text += QStringLiteral("      PageSetup.%1\n").arg(line);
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
int Sheets(const TRecordedJob& Job) {
  return int(PdfPageSizes(Job.Document).size()) * std::max(1, Job.Options.value("copies").toInt());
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
       {"media=na_legal_8.5x14in", "media-source=manual", "orientation-requested=3",
        "sides=one-sided", "print-color-mode=monochrome"},
       {612, 1008},
       3},
      {"letterlandscape",
       {"Size = psLetter", "Orientation = poLandscape", "Color = True", "Source = psUpper",
        "Duplex = pdDuplexShortEdge"},
       {"media=na_letter_8.5x11in", "media-source=top", "orientation-requested=4",
        "sides=two-sided-short-edge", "print-color-mode=color"},
       {792, 612},
       1},
      {"a5",
       {"Size = psA5", "Orientation = poPortrait", "Source = psLower", "Duplex = pdSimplex",
        "Copies = 2", "CollatedCopies = True"},
       {"media=iso_a5_148x210mm", "media-source=bottom", "orientation-requested=3",
        "sides=one-sided", "print-color-mode=color"},
       {420, 595},
       2},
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
                                         {platform::DMPAPER_A4, 2, {842, 595}},
                                         {platform::DMPAPER_LEGAL, 1, {612, 1008}},
                                         {platform::DMPAPER_A5, 1, {420, 595}}};
  WritePaperPages(Path(QStringLiteral("mixed.ryx")), pages);
  const TRun run =
      Ryx({QStringLiteral("print"), QStringLiteral("mixed.ryx"), QStringLiteral("--copies"),
           QStringLiteral("2"), QStringLiteral("--collate")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const TRecordedJob job = OnlyJob();
  EXPECT_EQ(job.Options.value("media"), QStringLiteral("na_letter_8.5x11in"));
  const std::vector<QSize> sizes = PdfPageSizes(job.Document);
  ASSERT_EQ(sizes.size(), 8u);
  for (size_t i = 0; i < sizes.size(); ++i)
    EXPECT_EQ(sizes[i], pages[i % 4].Points) << "page " << i + 1;
}

TEST_F(RyxPrint, EachFailureIsOneLineAndPrintsNothingTwice) {
  MakeForm(QStringLiteral("a4"), {QStringLiteral("Size = psA4")});
  MakeForm(QStringLiteral("own"),
           {QStringLiteral("Size = psA4"), QStringLiteral("Destination = destPrinter")});
  const TRun file = Ryx({QStringLiteral("run"), QStringLiteral("a4.form"), QStringLiteral("--to"),
                         QStringLiteral("a4.ryx")});
  ASSERT_EQ(file.ExitCode, 0) << file.Err.toStdString();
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
       "cannot print on \"Office\": the print server [^\\n]* is not running",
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
  const xtest::TWindow window = x.WaitForWindow(QStringLiteral("^Ryx Viewer$"));
  ASSERT_NE(window.Id, 0u) << x.Reason().toStdString() << x.Output(viewer).toStdString();
  ASSERT_TRUE(x.Click(window, ViewerPrintButton.x(), ViewerPrintButton.y()));
  const xtest::TWindow dialog = x.WaitForWindow(QStringLiteral("^Report Destination$"));
  ASSERT_NE(dialog.Id, 0u) << x.Reason().toStdString();
  // Copies: the whole entry chosen and replaced.
  ASSERT_TRUE(x.Click(dialog, DialogCopies.x(), DialogCopies.y(), 1, 3));
  ASSERT_TRUE(x.Key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(x.Type(QStringLiteral("2")));
  x.SaveScreenshot(QStringLiteral("ryx-view-print-copies-2"));
  ASSERT_TRUE(x.Click(dialog, DialogPrint.x(), DialogPrint.y()));
  ASSERT_TRUE(x.WaitForNoWindow(QStringLiteral("^Report Destination$")))
      << x.Reason().toStdString();

  const TRecordedJob job = OnlyJob();
  const std::vector<QSize> sizes = PdfPageSizes(job.Document);
  ASSERT_EQ(sizes.size(), 2 * pages.size()) << x.Output(viewer).toStdString();
  for (size_t i = 0; i < sizes.size(); ++i)
    EXPECT_EQ(sizes[i], pages[i % pages.size()].Points) << "page " << i + 1;
  EXPECT_EQ(job.Options.value("sides"), QStringLiteral("one-sided"));
}

} // namespace
