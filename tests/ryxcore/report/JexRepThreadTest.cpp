// Reports on worker threads, as a server makes them: two reports built and run at once on two
// threads never crash (the process-wide printer and the engine's shared state are one run's at
// a time; the second run waits for the first), each writes its own pages, two printing at once
// each get a job of their own pages, PDF runs on threads that come and go (std::thread, QThread,
// a thread pool whose threads expire) and then on the main thread all draw their text, a page
// made on one thread waits for a run on another, and a worker thread asks nobody anything: what
// would need a window fails with the reason.
#include "ReportFixture.h"

#include "ryxcore/output/RyxFile.h"

#include "platform/forms/FormsBridge.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"
#include "platform/printers/ScriptedPrinter.h"
#include "platform/rtl/Exceptions.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <thread>

namespace {

using namespace report_test;
using namespace ryx;

// Names in three scripts; the last needs a fallback font, which the text layout finds.
constexpr char16_t Names[] = u"Σμύρνη Москва 東京";

// A report of Rows rows with "Row n" (or Tag n) and the names on the detail band and "Page n of m"
// in the page footer, made on the calling thread (every object belongs to this thread's form).
class TThreadReport {
public:
  explicit TThreadReport(int Rows, const QString& Tag = QStringLiteral("Row")) {
    Form = platform::TComponent::Create<platform::TForm>(nullptr);
    Form->SetPixelsPerInch(TReportFixture::Ppi);
    Report = platform::TComponent::Create<TJexReport>(Form);
    Report->SetParent(Form);
    Report->SetPrompt(false);
    Report->SetSuppressStatus(true);
    Page = platform::TComponent::Create<TJexGrouppage>(Form);
    Page->SetParent(Report);
    Page->PageSetup()->SetSize(psA4);
    Page->SetTwoPass(true);
    TJexBand* head = Band(20);
    head->SetVisible(false);
    TJexBand* detail = Band(30);
    TJexBand* pageFoot = Band(20);
    Page->SetHead(head);
    Page->SetPageHead(Band(20));
    Page->SetDetail(detail);
    Page->SetPageFoot(pageFoot);
    Page->SetFoot(Band(20));
    auto* data = platform::TComponent::Create<platform::TMemDataSet>(Form);
    data->FieldDefs()->Add(QStringLiteral("Id"), platform::ftInteger);
    data->CreateDataSet();
    for (int i = 1; i <= Rows; ++i)
      data->AppendRecord({i});
    auto* source = platform::TComponent::Create<platform::TDataSource>(Form);
    source->SetDataSet(data);
    Page->SetDataSource(source);
    auto* id = platform::TComponent::Create<TJexDBVar>(Form);
    id->SetParent(Page);
    id->SetDataSource(source);
    id->SetDataField(QStringLiteral("Id"));
    id->SetUpdateLevel(detail->Updatelevel());
    Label(detail, Expression(detail, [id, Tag](TJexVar* v) {
            v->SetAsString(QStringLiteral("%1 %2").arg(Tag).arg(id->AsInteger()));
          }));
    auto* names = platform::TComponent::Create<TJexTextLabel>(Form);
    names->SetParent(detail);
    names->SetBounds(250, 0, 300, 17);
    names->SetCaption(QString::fromUtf16(Names));
    Label(pageFoot, Expression(pageFoot, [this](TJexVar* v) {
            v->SetAsString(
                QStringLiteral("Page %1 of %2").arg(Page->PageNumber()).arg(Page->PageCount()));
          }));
  }
  ~TThreadReport() { Form->Free(); }
  TThreadReport(const TThreadReport&) = delete;
  TThreadReport& operator=(const TThreadReport&) = delete;

  TJexBand* Band(int Height) {
    auto* band = platform::TComponent::Create<TJexBand>(Form);
    band->SetParent(Page);
    band->SetHeight(Height);
    auto* level = platform::TComponent::Create<TJexLevel>(Form);
    level->SetParent(Page);
    band->SetUpdatelevel(level);
    return band;
  }

  TJexExprVar* Expression(TJexBand* Band, std::function<void(TJexVar*)> Code) {
    auto* v = platform::TComponent::Create<TJexExprVar>(Form);
    v->SetParent(Page);
    v->SetDataType(dtypeString);
    v->SetUpdateLevel(Band->Updatelevel());
    v->OnGetData = std::move(Code);
    return v;
  }

  void Label(TJexBand* Band, TJexVar* Variable) {
    auto* label = platform::TComponent::Create<TJexvarlabel>(Form);
    label->SetParent(Band);
    label->SetBounds(10, 0, 200, 17);
    label->SetVariable(Variable);
  }

  platform::TForm* Form = nullptr;
  TJexReport* Report = nullptr;
  TJexGrouppage* Page = nullptr;
};

// What a worker made: its pages' texts, or the error that ended its run.
struct TOutcome {
  std::vector<TPageTexts> Pages;
  QString Error;
};

// Builds a report of Rows rows and runs it to File, all on the calling thread.
TOutcome BuildAndRun(int Rows, const QString& File) {
  TOutcome outcome;
  try {
    TThreadReport r(Rows);
    r.Page->PageSetup()->SetDestination(destFile);
    r.Page->SetRyxFileName(File);
    r.Report->Run();
    TRyxRyxFile pages;
    pages.LoadFromFile(File);
    outcome.Pages = DecodePages(pages);
  } catch (const platform::Exception& e) {
    outcome.Error = e.Message();
  }
  return outcome;
}

// Builds a report of Rows rows and runs it to the "PDF" printer, which writes File, all on the
// calling thread. The worker holds the printer's lock from choosing the printer and its file
// until its run is over, as another thread may choose in between.
TOutcome BuildAndRunToPdf(int Rows, const QString& File) {
  TOutcome outcome;
  const std::scoped_lock chosen(platform::PrinterMutex());
  platform::TPrinter& printer = *platform::Printer();
  try {
    TThreadReport r(Rows);
    printer.SetPrinterIndex(
        printer.Printers().indexOf(QString::fromUtf16(platform::PdfPrinterName)));
    printer.SetOutputFile(File);
    r.Page->PageSetup()->SetDestination(destPrinter);
    r.Report->Run();
  } catch (const platform::Exception& e) {
    outcome.Error = e.Message();
  }
  printer.SetOutputFile(QString());
  return outcome;
}

// A PDF run of Rows rows ended without an error and its file shows every row, the names in
// every script and "Page n of m" on each of its pages.
void ExpectWholePdf(const TOutcome& Outcome, const QString& File, int Rows) {
  ASSERT_EQ(Outcome.Error.toStdString(), "");
  const QStringList pages = PdfPages(File);
  ASSERT_GE(pages.size(), 2) << pages.join(QLatin1Char('|')).toStdString();
  const QString all = pages.join(QLatin1Char('\n'));
  for (qsizetype p = 0; p < pages.size(); ++p)
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())))
        << pages[p].toStdString();
  for (int row = 1; row <= Rows; ++row)
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\bRow %1\\b").arg(row)))) << row;
  for (const QString& name : QString::fromUtf16(Names).split(QLatin1Char(' ')))
    EXPECT_EQ(all.count(name), Rows) << name.toStdString();
}

// Work(0) and Work(1) on two new threads that start them at the same moment; answers when both
// have ended.
void AtOnceOnTwoThreads(const std::function<void(size_t)>& Work) {
  std::array<std::thread, 2> workers;
  std::latch start(static_cast<std::ptrdiff_t>(workers.size()));
  for (size_t i = 0; i < workers.size(); ++i)
    workers[i] = std::thread([&Work, &start, i] {
      start.arrive_and_wait();
      Work(i);
    });
  for (std::thread& w : workers)
    w.join();
}

class JexRepThread : public ::testing::Test {
protected:
  // A server makes its application object on the main thread before it starts workers.
  static void SetUpTestSuite() { platform::EnsureWidgetApplication(); }
};

// Both reports are made on their threads while the other is made and run; 50 rounds, so that a
// race has many chances. Every row and every "Page n of m" of each is on its pages.
TEST_F(JexRepThread, TwoReportsBuiltAndRunAtOnceOnTwoThreads) {
  QTemporaryDir dir;
  constexpr int Rounds = 50;
  constexpr std::array<int, 2> Rows = {40, 75};
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    // Every round starts as a process does: the process-wide printer is made, and its list read,
    // by whichever thread needs it first, here both at once.
    platform::SetPrinter(nullptr);
    std::array<TOutcome, 2> outcomes;
    AtOnceOnTwoThreads([&outcomes, &dir, &Rows](size_t i) {
      outcomes[i] = BuildAndRun(Rows[i], dir.filePath(QStringLiteral("t%1.ryx").arg(i)));
    });
    for (size_t i = 0; i < outcomes.size(); ++i) {
      const TOutcome& o = outcomes[i];
      ASSERT_EQ(o.Error, QString());
      ASSERT_FALSE(o.Pages.empty());
      QStringList all;
      for (size_t p = 0; p < o.Pages.size(); ++p) {
        const QStringList texts = Texts(o.Pages[p]);
        ASSERT_TRUE(texts.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(o.Pages.size())))
            << texts.join(QLatin1Char('|')).toStdString();
        all << texts;
      }
      for (int row = 1; row <= Rows[i]; ++row)
        ASSERT_TRUE(all.contains(QStringLiteral("Row %1").arg(row))) << row;
    }
  }
}

// Qt's font engines and their FreeType faces belong to the thread that made them and go when it
// ends: PDF runs on threads that end one after another (std::thread, QThread), then one on the
// main thread and one more on a new thread, each draw all their text.
TEST_F(JexRepThread, PdfRunsOnThreadsThatEndThenOnTheMainThread) {
  enum TWhere { StdThread, QtThread, MainThread };
  constexpr TWhere Order[] = {StdThread, StdThread, QtThread, QtThread, MainThread, StdThread};
  constexpr int Rows = 40;
  QTemporaryDir dir;
  for (size_t i = 0; i < std::size(Order); ++i) {
    SCOPED_TRACE(i);
    const QString file = dir.filePath(QStringLiteral("run%1.pdf").arg(i));
    TOutcome outcome;
    const auto run = [&outcome, &file] { outcome = BuildAndRunToPdf(Rows, file); };
    switch (Order[i]) {
    case StdThread:
      std::thread(run).join();
      break;
    case QtThread: {
      const std::unique_ptr<QThread> thread(QThread::create(run));
      thread->start();
      thread->wait();
      break;
    }
    case MainThread:
      run();
      break;
    }
    ExpectWholePdf(outcome, file, Rows);
  }
}

// A pool of four threads that end as soon as no task waits for them: waves of four PDF runs,
// each wave on threads the pool starts afresh, then one on the main thread.
TEST_F(JexRepThread, APoolOfFourWhoseThreadsExpireRendersEveryReport) {
  constexpr int Waves = 3;
  constexpr int PoolSize = 4;
  constexpr int Rows = 40;
  constexpr int ExpiryMs = 0;
  constexpr int ExpiredWithinMs = 10000;
  QTemporaryDir dir;
  const auto file = [&dir](int Run) { return dir.filePath(QStringLiteral("pool%1.pdf").arg(Run)); };
  QThreadPool pool;
  pool.setMaxThreadCount(PoolSize);
  pool.setExpiryTimeout(ExpiryMs);
  std::array<TOutcome, Waves * PoolSize + 1> outcomes;
  for (int wave = 0; wave < Waves; ++wave) {
    std::latch done(PoolSize);
    for (int task = 0; task < PoolSize; ++task) {
      const int run = wave * PoolSize + task;
      pool.start([&outcomes, &done, &file, run] {
        outcomes[size_t(run)] = BuildAndRunToPdf(Rows, file(run));
        done.count_down();
      });
    }
    done.wait();
    QDeadlineTimer expired(ExpiredWithinMs);
    while (pool.activeThreadCount() > 0 && !expired.hasExpired())
      QThread::msleep(1);
    ASSERT_EQ(pool.activeThreadCount(), 0) << "the pool's threads did not expire";
  }
  outcomes.back() = BuildAndRunToPdf(Rows, file(Waves * PoolSize));
  for (size_t run = 0; run < outcomes.size(); ++run) {
    SCOPED_TRACE(run);
    ExpectWholePdf(outcomes[run], file(int(run)), Rows);
  }
}

// Two threads print at once on the process-wide printer: the second run waits until the first
// is over, so each job holds one report's pages, all of them, and neither run is refused as
// busy. 20 rounds, so that an overlap has many chances.
TEST_F(JexRepThread, TwoThreadsPrintingAtOnceEachGetAJobOfTheirOwnPages) {
  auto installed = std::make_unique<platform::TScriptedPrinterBackend>();
  platform::TScriptedPrinterBackend& backend = *installed;
  const QString name = QStringLiteral("Thread office");
  backend.AddPrinter({name, platform::TScriptedPrinterBackend::OfficeCapabilities(), {}});
  backend.SetDefaultPrinter(name);
  std::vector<std::unique_ptr<platform::TPrinterBackend>> backends;
  backends.push_back(std::move(installed));
  platform::SetPrinter(std::make_unique<platform::TPrinter>(std::move(backends)));
  constexpr int Rounds = 20;
  constexpr std::array<int, 2> Rows = {40, 75};
  const std::array<QString, 2> tags = {QStringLiteral("First"), QStringLiteral("Second")};
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    std::array<QString, 2> errors;
    AtOnceOnTwoThreads([&errors, &Rows, &tags](size_t i) {
      try {
        TThreadReport r(Rows[i], tags[i]);
        r.Page->PageSetup()->SetDestination(destPrinter);
        r.Report->Run();
      } catch (const platform::Exception& e) {
        errors[i] = e.Message();
      }
    });
    for (const QString& error : errors)
      EXPECT_EQ(error.toStdString(), "");
    ASSERT_EQ(backend.Jobs().size(), size_t(2 * (round + 1)));
    std::array<int, 2> jobsOf = {0, 0};
    for (size_t j = backend.Jobs().size() - 2; j < backend.Jobs().size(); ++j) {
      const platform::TRecordedJob& job = *backend.Jobs()[j];
      EXPECT_TRUE(job.Ended);
      QStringList texts;
      for (const platform::TRecordedPage& page : job.Pages)
        for (const auto& r : page.DC->DrawRecords())
          if (!r.Text.isEmpty()) texts << r.Text;
      const size_t of = texts.contains(tags[1] + QStringLiteral(" 1")) ? 1 : 0;
      ++jobsOf[of];
      for (int row = 1; row <= Rows[of]; ++row)
        EXPECT_EQ(texts.count(QStringLiteral("%1 %2").arg(tags[of]).arg(row)), 1) << row;
      EXPECT_EQ(texts.filter(tags[1 - of]).size(), 0) << "another report's rows in the job";
    }
    EXPECT_EQ(jobsOf, (std::array<int, 2>{1, 1}));
  }
  platform::SetPrinter(nullptr);
}

// Making a report page reads the printer's settings under the printer's lock: on another thread
// it waits until a run that goes on is over. The rest of a report is made meanwhile.
TEST_F(JexRepThread, MakingAPageWaitsForARunOnAnotherThread) {
  constexpr auto Watched = std::chrono::milliseconds(100);
  constexpr auto FormWithin = std::chrono::seconds(10);
  QTemporaryDir dir;
  TThreadReport r(3);
  r.Page->PageSetup()->SetDestination(destFile);
  r.Page->SetRyxFileName(dir.filePath(QStringLiteral("w.ryx")));
  std::atomic<bool> formMade = false, pageMade = false;
  bool formMadeDuringRun = false, pageMadeDuringRun = true;
  std::thread builder;
  r.Report->OnBeforePrint = [&](TJexReport*) {
    if (builder.joinable()) return; // the second pass
    builder = std::thread([&formMade, &pageMade] {
      platform::TComponentPtr<platform::TForm> form(
          platform::TComponent::Create<platform::TForm>(nullptr));
      auto* report = platform::TComponent::Create<TJexReport>(form.get());
      report->SetParent(form.get());
      formMade = true;
      platform::TComponent::Create<TJexGrouppage>(form.get())->SetParent(report);
      pageMade = true;
    });
    const auto giveUp = std::chrono::steady_clock::now() + FormWithin;
    while (!formMade && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::yield();
    formMadeDuringRun = formMade;
    std::this_thread::sleep_for(Watched);
    pageMadeDuringRun = pageMade;
  };
  r.Report->Run();
  builder.join();
  EXPECT_TRUE(formMadeDuringRun);
  EXPECT_FALSE(pageMadeDuringRun);
  EXPECT_TRUE(pageMade);
}

// A worker thread shows no window: a report left asking where to print, or going to the
// preview, fails with the reason instead of opening a window on the wrong thread.
TEST_F(JexRepThread, AWorkerThreadAsksNothingAndShowsNoPreview) {
  struct TCase {
    const char* What;
    std::function<void(TThreadReport&)> Set;
    const char* Error;
  };
  const TCase cases[] = {
      {"destination question", [](TThreadReport& r) { r.Report->SetPrompt(true); },
       "Cannot ask where to print the report: only the application's main thread shows windows "
       "(set Prompt to false, or answer it in OnPromptPrint or CustomPrompt)"},
      {"preview",
       [](TThreadReport& r) {
         r.Page->PageSetup()->SetDestination(destScreen);
         r.Page->PageSetup()->PreviewSettings()->SetModalPreview(mpNonModal);
       },
       "Cannot show the report's preview: only the application's main thread shows windows (run "
       "the report to a page file or a printer, or take the pages in OnPreview or "
       "CustomPreview)"},
  };
  QTemporaryDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    QString error;
    bool printing = true;
    std::thread worker([&] {
      TThreadReport r(3);
      r.Page->PageSetup()->SetDestination(destFile);
      r.Page->SetRyxFileName(dir.filePath(QStringLiteral("w.ryx")));
      c.Set(r);
      try {
        r.Report->Run();
      } catch (const platform::Exception& e) {
        error = e.Message();
      }
      printing = r.Report->Printing();
    });
    worker.join();
    EXPECT_EQ(error, QString::fromLatin1(c.Error));
    EXPECT_FALSE(printing);
  }
}

} // namespace
