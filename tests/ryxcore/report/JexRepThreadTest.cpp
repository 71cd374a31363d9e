// Reports on worker threads, as a server makes them: two reports built and run at once on two
// threads never crash (the process-wide printer and the engine's shared state are one run's at
// a time; the second run waits for the first), each writes its own pages, and a worker thread
// asks nobody anything: what would need a window fails with the reason.
#include "ReportFixture.h"

#include "ryxcore/output/RyxFile.h"

#include "platform/forms/FormsBridge.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <latch>
#include <memory>
#include <thread>

namespace {

using namespace report_test;
using namespace ryx;

// A report of Rows rows with "Row n" on the detail band and "Page n of m" in the page footer,
// made on the calling thread (every object belongs to this thread's form).
class TThreadReport {
public:
  explicit TThreadReport(int Rows) {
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
    Label(detail, Expression(detail, [id](TJexVar* v) {
            v->SetAsString(QStringLiteral("Row %1").arg(id->AsInteger()));
          }));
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
    std::array<std::thread, 2> workers;
    std::latch start(static_cast<std::ptrdiff_t>(workers.size()));
    for (size_t i = 0; i < workers.size(); ++i)
      workers[i] = std::thread([&outcomes, &dir, &Rows, &start, i] {
        start.arrive_and_wait();
        outcomes[i] = BuildAndRun(Rows[i], dir.filePath(QStringLiteral("t%1.ryx").arg(i)));
      });
    for (std::thread& w : workers)
      w.join();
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
