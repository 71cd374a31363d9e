// Tests of the printer target of page files on the scripted printer (copies, collation, per-page
// settings, new jobs, stop and abort, status events, failures), of RyxFilePrint, and one real
// job on the PDF printer read back with poppler.
#include "ryxcore/output/RyxFilePrinter.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/printers/DeviceMode.h"
#include "platform/printers/Printer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QStringList& List, std::ostream* Os) {
  *Os << '{' << List.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace ryx {
namespace {

// Settings of one page of a made file.
struct TPageChoice {
  int Orientation = 1;
  int Duplex = 1;
};

// A page file whose page n shows "Page n" and carries the settings of Pages[n - 1]; copies and
// collation are those of the whole file.
std::unique_ptr<TRyxRyxFile> MakeFile(const std::vector<TPageChoice>& Pages, int Copies = 1,
                                      bool Collate = true, const QString& Description = {},
                                      bool Finish = true) {
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.SetDescription(Description);
  TRyxPrinterSetup& ps = output.RyxPrinterSetup();
  ps.SetCopies(Copies);
  ps.SetCollatedCopies(Collate);
  ps.SetSource(platform::DMBIN_AUTO);
  for (size_t i = 0; i < Pages.size(); ++i) {
    ps.SetOrientation(Pages[i].Orientation);
    ps.SetDuplex(Pages[i].Duplex);
    if (i == 0)
      output.BeginDoc();
    else
      output.NewPage();
    output.RyxCanvas().Textout(100, 100, QStringLiteral("Page %1").arg(i + 1));
  }
  if (Finish) output.EndDoc();
  return output.ReleaseRyxFile();
}

std::vector<TPageChoice> Plain(int Count) {
  return std::vector<TPageChoice>(size_t(Count));
}

// The pages of a job by what they show.
QStringList Shown(const platform::TRecordedJob& Job) {
  QStringList pages;
  for (const platform::TRecordedPage& page : Job.Pages) {
    QString text;
    for (const platform::TDcRecord& r : page.DC->DrawRecords())
      text += r.Text;
    pages << text;
  }
  return pages;
}

class RyxPrinterTest : public testing::ScriptedPrinterTest {
protected:
  void SetUp() override { Install({Office()}); }
  void TearDown() override {
    DuplexNewJob = false;
    RyxClearRecordTypes();
    ScriptedPrinterTest::TearDown();
  }

  // The jobs as lists of pages.
  std::vector<QStringList> Jobs() const {
    std::vector<QStringList> jobs;
    for (const auto& job : FBackend->Jobs())
      jobs.push_back(Shown(*job));
    return jobs;
  }

  // Prints and counts the status events.
  int Print(TRyxRyxFile& File, int From, int To,
            const std::function<void(TRyxPrinter&)>& OnStatus = {}) {
    TRyxPrinter printer;
    int events = 0;
    printer.OnStatus = [&](platform::TObject*) {
      ++events;
      if (OnStatus) OnStatus(printer);
    };
    File.SendPages(&printer, From, To);
    EXPECT_FALSE(Prn().Printing());
    return events;
  }
};

TEST_F(RyxPrinterTest, CopiesAndCollation) {
  struct TCase {
    const char* Name;
    int Copies;
    bool Collate;
    int Duplex;
    std::vector<QStringList> Jobs;
    int Events;
  };
  const TCase cases[] = {
      {"one copy", 1, true, 1, {{"Page 1", "Page 2"}}, 1 + 2 + 1},
      {"3 uncollated",
       3,
       false,
       1,
       {{"Page 1", "Page 1", "Page 1", "Page 2", "Page 2", "Page 2"}},
       1 + 6 + 1},
      {"2 collated simplex", 2, true, 1, {{"Page 1", "Page 2", "Page 1", "Page 2"}}, 1 + 4 + 1},
      {"2 collated duplex: one job",
       2,
       true,
       2,
       {{"Page 1", "Page 2", "Page 1", "Page 2"}},
       1 + 4 + 1},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    Install({Office()});
    auto file = MakeFile({{1, tc.Duplex}, {1, tc.Duplex}}, tc.Copies, tc.Collate);
    EXPECT_EQ(Print(*file, 1, 2), tc.Events);
    EXPECT_EQ(Jobs(), tc.Jobs);
    for (const auto& job : FBackend->Jobs()) {
      EXPECT_TRUE(job->Ended);
      // The printer always gets single copies.
      for (const auto& page : job->Pages)
        EXPECT_EQ(page.DeviceMode.dmCopies, 1);
    }
  }
}

// Uncollated copies on two sides repeat whole sheets; the last page alone gets a blank back
// before its next copy, so no page lands on the back of its own copy.
TEST_F(RyxPrinterTest, UncollatedCopiesOnTwoSidesRepeatSheets) {
  auto file = MakeFile({{1, 2}, {1, 2}, {1, 2}}, 2, false);
  EXPECT_EQ(Print(*file, 1, 3), 1 + 6 + 1);
  EXPECT_EQ(Jobs(), (std::vector<QStringList>{
                        {"Page 1", "Page 2", "Page 1", "Page 2", "Page 3", "", "Page 3"}}));
}

// Collated copies of an odd range begin on a sheet of their own only when the sheets print on
// two sides; printed on one side (asked so, or on a printer without two sides, whether two sides
// were asked or left to it) the copies follow one another without a blank page between them.
TEST_F(RyxPrinterTest, CollatedCopiesGetBlankBacksOnlyOnTwoSides) {
  struct TCase {
    const char* Name;
    bool TwoSidedPrinter;
    int DefaultDuplex; // the printer's own sides
    int Duplex;        // the pages' sides; 0: left to the printer
    bool BlankBacks;
  };
  constexpr TCase cases[] = {
      {"one side", true, platform::DMDUP_VERTICAL, platform::DMDUP_SIMPLEX, false},
      {"two sides", true, platform::DMDUP_SIMPLEX, platform::DMDUP_VERTICAL, true},
      {"left to a two-sided printer", true, platform::DMDUP_VERTICAL, 0, true},
      {"two sides asked of a one-sided printer", false, platform::DMDUP_SIMPLEX,
       platform::DMDUP_VERTICAL, false},
      {"left to a one-sided printer", false, platform::DMDUP_SIMPLEX, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::TScriptedPrinter printer = Office();
    printer.Caps.Duplex = c.TwoSidedPrinter;
    printer.Defaults.dmFields = platform::DM_DUPLEX;
    printer.Defaults.dmDuplex = static_cast<std::int16_t>(c.DefaultDuplex);
    Install({printer});
    auto file = MakeFile({{1, c.Duplex}, {1, c.Duplex}, {1, c.Duplex}}, 3, true);
    Print(*file, 1, 3);
    const QStringList copy{"Page 1", "Page 2", "Page 3"};
    QStringList pages = copy;
    for (int i = 1; i < 3; ++i)
      pages << (c.BlankBacks ? QStringList{""} : QStringList{}) << copy;
    EXPECT_EQ(Jobs(), std::vector<QStringList>{pages});
  }
}

TEST_F(RyxPrinterTest, RangesAreClampedToThePagesThereAre) {
  struct TCase {
    const char* Name;
    int From, To;
    bool Finished;
    int Printed;
    int Events;
  };
  constexpr TCase cases[] = {
      {"reversed range prints nothing", 3, 2, true, 0, 0},
      {"beyond the end of a finished file", 1, 99, true, 5, 7},
      {"the open page of a file being recorded", 1, 99, false, 4, 6},
      {"from below 1", -3, 2, true, 2, 4},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    Install({Office()});
    auto file = MakeFile(Plain(5), 1, true, {}, tc.Finished);
    EXPECT_EQ(Print(*file, tc.From, tc.To), tc.Events);
    const int printed = FBackend->Jobs().empty() ? 0 : int(FBackend->Jobs()[0]->Pages.size());
    EXPECT_EQ(printed, tc.Printed);
  }
}

TEST_F(RyxPrinterTest, SendAndLoadPage) {
  auto file = MakeFile(Plain(3));
  TRyxPrinter printer;
  file->Send(&printer);
  EXPECT_TRUE(FBackend->Jobs().empty());
  file->SendPage(&printer, 0);
  file->SendPage(&printer, 9);
  EXPECT_EQ(Jobs(), (std::vector<QStringList>{{"Page 1"}, {"Page 3"}}));
}

TEST_F(RyxPrinterTest, TitleIsTheDescription) {
  auto named = MakeFile(Plain(1), 1, true, QStringLiteral("Invoices"));
  auto unnamed = MakeFile(Plain(1));
  Print(*named, 1, 1);
  Print(*unnamed, 1, 1);
  EXPECT_EQ(FBackend->Jobs()[0]->Info.Title, QStringLiteral("Invoices"));
  EXPECT_EQ(FBackend->Jobs()[1]->Info.Title, QStringLiteral("Untitled Report"));
}

TEST_F(RyxPrinterTest, EachPagePrintsWithItsOwnSettings) {
  auto file = MakeFile({{1, 1}, {2, 1}, {2, 1}, {1, 1}});
  Print(*file, 1, 4);
  ASSERT_EQ(FBackend->Jobs().size(), 1u);
  std::vector<int> orientations;
  for (const auto& page : FBackend->Jobs()[0]->Pages)
    orientations.push_back(page.DeviceMode.dmOrientation);
  EXPECT_EQ(orientations, (std::vector<int>{1, 2, 2, 1}));
}

// Settings are pushed only when a page's differ from the page before: a choice made on the
// printer during the job (here the bin) survives pages that change nothing.
TEST_F(RyxPrinterTest, UnchangedSettingsAreNotPushedAgain) {
  auto file = MakeFile({{1, 1}, {1, 1}, {2, 1}});
  const int lowerBin = 2;
  Print(*file, 1, 3, [&](TRyxPrinter& p) {
    if (p.PageNumber() == 2) {
      platform::TDeviceMode dm;
      dm.dmFields = platform::DM_DEFAULTSOURCE;
      dm.dmDefaultSource = lowerBin;
      Prn().SetDeviceMode(dm);
    }
  });
  const auto& pages = FBackend->Jobs()[0]->Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].DeviceMode.dmDefaultSource, lowerBin);
  EXPECT_EQ(pages[1].DeviceMode.dmDefaultSource, lowerBin);
  EXPECT_NE(pages[2].DeviceMode.dmDefaultSource, lowerBin);
}

TEST_F(RyxPrinterTest, DuplexNewJobStartsAJobWhenDuplexChanges) {
  struct TCase {
    const char* Name;
    bool NewJob;
    std::vector<QStringList> Jobs;
  };
  const TCase cases[] = {
      {"off", false, {{"Page 1", "Page 2", "Page 3", "Page 4"}}},
      {"on", true, {{"Page 1", "Page 2"}, {"Page 3", "Page 4"}}},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    Install({Office()});
    DuplexNewJob = tc.NewJob;
    auto file = MakeFile({{1, 1}, {1, 1}, {1, 2}, {1, 2}});
    Print(*file, 1, 4);
    EXPECT_EQ(Jobs(), tc.Jobs);
  }
}

TEST_F(RyxPrinterTest, StopAndAbort) {
  struct TCase {
    const char* Name;
    bool Abort;
    bool Ended;
  };
  constexpr TCase cases[] = {{"stop keeps the pages printed", false, true},
                             {"abort drops the job", true, false}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    Install({Office()});
    auto file = MakeFile(Plain(4), 2, true);
    // Set while page 2 prints: the next status event sees it.
    const int events = Print(*file, 1, 4, [&](TRyxPrinter& p) {
      if (p.PageNumber() == 3) (tc.Abort ? p.SetAbortPrinting(true) : p.SetStopPrinting(true));
    });
    // Every remaining page of every pass still gets its status event.
    EXPECT_EQ(events, 1 + 8 + 1);
    ASSERT_EQ(FBackend->Jobs().size(), 1u);
    const auto& job = *FBackend->Jobs()[0];
    EXPECT_EQ(job.Ended, tc.Ended);
    EXPECT_EQ(job.Aborted, tc.Abort);
    if (tc.Ended) {
      EXPECT_EQ(Shown(job), QStringList({"Page 1", "Page 2"}));
    }
  }
}

TEST_F(RyxPrinterTest, AFailingEndOfJobIsKeptAsText) {
  auto file = MakeFile(Plain(2));
  FBackend->SetFailure(platform::TScriptedFailure::EndDoc, QStringLiteral("Paper jam"));
  TRyxPrinter printer;
  EXPECT_NO_THROW(file->SendPages(&printer, 1, 2));
  EXPECT_EQ(printer.ExceptionText(), QStringLiteral("Paper jam"));
}

TEST_F(RyxPrinterTest, AFailingStartOfJobPassesOn) {
  auto file = MakeFile(Plain(2));
  FBackend->SetFailure(platform::TScriptedFailure::BeginDoc, QStringLiteral("Printer offline"));
  TRyxPrinter printer;
  try {
    file->SendPages(&printer, 1, 2);
    ADD_FAILURE() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Printer offline"));
  }
  EXPECT_FALSE(Prn().Printing());
}

constexpr std::uint16_t FailingRecord = 900;

void FailingRecordHandler(platform::HDC, TRyxRyxFile*) {
  throw platform::Exception(QStringLiteral("cannot draw this"));
}

// An error while a page plays must not leave the printer printing: every later job would fail.
TEST_F(RyxPrinterTest, AnErrorDuringPlaybackAbortsTheJob) {
  RyxAddRecordType(FailingRecord, FailingRecordHandler);
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.BeginDoc();
  output.NewPage();
  output.RyxFile()->WriteType(FailingRecord);
  output.EndDoc();
  auto file = output.ReleaseRyxFile();

  TRyxPrinter printer;
  EXPECT_THROW(file->SendPages(&printer, 1, 2), platform::Exception);
  EXPECT_FALSE(Prn().Printing());
  EXPECT_TRUE(FBackend->Jobs().back()->Aborted);

  auto good = MakeFile(Plain(1));
  EXPECT_NO_THROW(Print(*good, 1, 1));
  EXPECT_TRUE(FBackend->Jobs().back()->Ended);
}

TEST_F(RyxPrinterTest, CommandLineOverridesOfCopiesAndCollation) {
  auto file = MakeFile(Plain(2), 1, true);
  TRyxPrinter printer;
  printer.CopiesOverride = 2;
  printer.CollateOverride = false;
  file->SendPages(&printer, 1, 2);
  EXPECT_EQ(Jobs(), (std::vector<QStringList>{{"Page 1", "Page 1", "Page 2", "Page 2"}}));
}

// Copies past what the printer's queue takes of a job are cut to its limit, the printer keeping
// a warning that says so; a printer that sets no limit gets every copy.
TEST_F(RyxPrinterTest, CopiesPastThePrintersLimitAreCutToIt) {
  struct TCase {
    const char* Name;
    int Limit;
    int FileCopies;
    std::optional<int> Override;
    bool Collate;
    std::vector<QStringList> Jobs;
    const char* Warning; // %1: the printer's name
  };
  const TCase cases[] = {
      {"the file's collated copies",
       2,
       3,
       {},
       true,
       {{"Page 1", "Page 2", "Page 1", "Page 2"}},
       "the printer \"%1\" takes at most 2 copies; printing 2 of the 3 asked"},
      {"the file's uncollated copies",
       2,
       3,
       {},
       false,
       {{"Page 1", "Page 1", "Page 2", "Page 2"}},
       "the printer \"%1\" takes at most 2 copies; printing 2 of the 3 asked"},
      {"copies asked of the printer",
       2,
       1,
       40000,
       true,
       {{"Page 1", "Page 2", "Page 1", "Page 2"}},
       "the printer \"%1\" takes at most 2 copies; printing 2 of the 40000 asked"},
      {"as many as the printer takes",
       2,
       2,
       {},
       true,
       {{"Page 1", "Page 2", "Page 1", "Page 2"}},
       ""},
      {"no limit",
       0,
       3,
       {},
       false,
       {{"Page 1", "Page 1", "Page 1", "Page 2", "Page 2", "Page 2"}},
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::TScriptedPrinter office = Office();
    office.Caps.CopiesLimit = c.Limit;
    const QString name = office.Name;
    Install({office});
    auto file = MakeFile(Plain(2), c.FileCopies, c.Collate);
    Prn().TakeWarnings();
    TRyxPrinter printer;
    printer.CopiesOverride = c.Override;
    file->SendPages(&printer, 1, 2);
    EXPECT_EQ(Jobs(), c.Jobs);
    EXPECT_EQ(Prn().TakeWarnings(),
              *c.Warning ? QStringList{QString::fromUtf8(c.Warning).arg(name)} : QStringList{});
  }
}

TEST_F(RyxPrinterTest, RyxFilePrintPrintsEveryPage) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("three.ryx"));
  MakeFile(Plain(3))->SaveToFile(name);
  RyxFilePrint(name);
  EXPECT_EQ(Jobs(), (std::vector<QStringList>{{"Page 1", "Page 2", "Page 3"}}));
  EXPECT_THROW(RyxFilePrint(dir.filePath(QStringLiteral("missing.ryx"))), platform::Exception);
  EXPECT_FALSE(Prn().Printing());
}

// A job the spooler refuses at its end is a failure of RyxFilePrint, not a silent success.
TEST_F(RyxPrinterTest, RyxFilePrintRaisesARefusedJob) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("two.ryx"));
  MakeFile(Plain(2))->SaveToFile(name);
  FBackend->SetFailure(platform::TScriptedFailure::EndDoc, QStringLiteral("Not allowed to print"));
  try {
    RyxFilePrint(name);
    ADD_FAILURE() << "reported printed";
  } catch (const platform::EPrinter& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Not allowed to print"));
  }
}

// ---------------------------------------------------------------------------------------------
// A real job on the PDF printer, read back with poppler.

QString RunTool(const QString& Program, const QStringList& Arguments) {
  QProcess process;
  process.start(Program, Arguments);
  if (!process.waitForFinished(60000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(RyxPrinterPdf, TextLandsWhereItWasPlaced) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
  auto previous = platform::SetPrinter(std::make_unique<platform::TPrinter>());
  platform::TPrinter& prn = *platform::Printer();
  const int index = prn.Printers().indexOf(QStringLiteral("PDF"));
  ASSERT_GE(index, 0);
  prn.SetPrinterIndex(index);
  prn.SetOutputFile(pdf);

  // Text at one inch from the paper's left edge and two inches from its top (96 px per inch),
  // then on a landscape page.
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.SetDescription(QStringLiteral("PDF check"));
  output.BeginDoc();
  output.RyxCanvas().Font().SetName(QStringLiteral("Liberation Sans"));
  output.RyxCanvas().Font().SetSize(12);
  output.RyxCanvas().Textout(96, 192, QStringLiteral("Anchor"));
  output.RyxPrinterSetup().SetOrientation(2);
  output.NewPage();
  output.RyxCanvas().Textout(480, 96, QStringLiteral("Wide"));
  output.EndDoc();
  auto file = output.ReleaseRyxFile();
  TRyxPrinter printer;
  file->SendPages(&printer, 1, 2);
  platform::SetPrinter(std::move(previous));
  EXPECT_TRUE(printer.ExceptionText().isEmpty());

  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))))
      << info.toStdString();
  // The file leaves the paper to the printer: the PDF printer's default, A4.
  EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("PDF check"))) << info.toStdString();

  // Word boxes in points: 72 per inch.
  const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
  struct TWord {
    const char* Text;
    double XMin, YMin;
  };
  constexpr TWord words[] = {{"Anchor", 72.0, 144.0}, {"Wide", 360.0, 72.0}};
  for (const TWord& w : words) {
    SCOPED_TRACE(w.Text);
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1<")
            .arg(QString::fromLatin1(w.Text)));
    const QRegularExpressionMatch m = re.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), w.XMin, 1.0);
    // The top of the box lies above the text's top reference point by the internal leading
    // at most; the text's top is where it was placed.
    EXPECT_NEAR(m.captured(2).toDouble(), w.YMin, 1.0);
  }
}

// The printer's paper in place of the page's own (a paper chosen in the viewer): a Legal page on
// A4 is made smaller to fit, so its last line is printed, not cut.
TEST(RyxPrinterPdf, APageLargerThanThePrintersPaperIsScaledToFit) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("fit.pdf"));
  auto previous = platform::SetPrinter(std::make_unique<platform::TPrinter>());
  platform::TPrinter& prn = *platform::Printer();
  const int index = prn.Printers().indexOf(QStringLiteral("PDF"));
  ASSERT_GE(index, 0);
  prn.SetPrinterIndex(index);
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.RyxPrinterSetup().SetPaperSize(platform::DMPAPER_A3);
  output.RyxPrinterSetup().SetPaperSize(platform::DMPAPER_LEGAL);
  output.BeginDoc();
  output.RyxCanvas().Font().SetName(QStringLiteral("Liberation Sans"));
  output.RyxCanvas().Font().SetSize(12);
  // 13 inches from the top (96 px per inch): below the end of A4.
  output.RyxCanvas().Textout(96, 13 * 96, QStringLiteral("Footer"));
  output.EndDoc();
  auto file = output.ReleaseRyxFile();
  platform::TDeviceMode a4;
  a4.dmFields = platform::DM_PAPERSIZE | platform::DM_ORIENTATION;
  a4.dmPaperSize = platform::DMPAPER_A4;
  a4.dmOrientation = platform::DMORIENT_PORTRAIT;
  prn.SetDeviceMode(a4);
  prn.SetOutputFile(pdf);
  TRyxPrinter printer;
  printer.SetIgnorePrinterSettings(true);
  file->SendPages(&printer, 1, 1);
  platform::SetPrinter(std::move(previous));
  EXPECT_TRUE(printer.ExceptionText().isEmpty()) << printer.ExceptionText().toStdString();

  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << info.toStdString();
  const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>Footer<"))
          .match(boxes);
  ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
  // 13 inches are 936 points; scaled to the A4 page's height they land near 780.
  EXPECT_LT(m.captured(1).toDouble(), 842.0 - 12.0);
  EXPECT_GT(m.captured(1).toDouble(), 700.0);
}

} // namespace
} // namespace ryx
