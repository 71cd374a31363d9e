// A report written as an RTF document and read back by real readers: LibreOffice (headless,
// converted to text, and to PDF for where each word lands and how many pages there are) and
// unrtf, and our own reader for the tab stops, fonts and page breaks.
#include "ReportFixture.h"

#include "tests/support/ExternalTool.h"

#include "ryxcore/report/JexCtrlKinds.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/richedit/RtfReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using report_test::TReportFixture;

using test_support::RunOffice;
using test_support::RunTool;

// A two-column report in two fonts: a bold caption and a total per city, the detail band
// starting a new page for every city group.
struct TRtfReport : TReportFixture {
  explicit TRtfReport(const QString& Path) {
    FillRows(4, 2);
    Page->SetOutputType(ryx::otRichText);
    Page->SetRtfFile(Path);
    auto* name = VarLabel(Detail, DBVar(QStringLiteral("vName"), QStringLiteral("Name")), 10);
    name->SetParentFont(false);
    name->Font()->SetName(QStringLiteral("Times New Roman"));
    name->Font()->SetStyle(platform::TFontStyles{platform::fsBold});
    auto* city = VarLabel(Detail, DBVar(QStringLiteral("vCity"), QStringLiteral("City")), 288);
    city->SetAlignHorizontal(ryx::laRight);
    city->SetParentFont(false);
    city->Font()->SetName(QStringLiteral("Courier New"));
    auto* group =
        AddGroup(QStringLiteral("G"), DBVar(QStringLiteral("vGroup"), QStringLiteral("City")));
    group->Header()->SetNewPage(true);
    TextLabel(group->Header(), QStringLiteral("Caption {with} \\braces"));
  }
};

class JexRtfReadBack : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Path = Dir.filePath(QStringLiteral("report.rtf"));
    TRtfReport report(Path);
    report.Report->Run();
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Rtf = file.readAll();
  }
  QTemporaryDir Dir;
  QString Path;
  QByteArray Rtf;
};

TEST_F(JexRtfReadBack, OurReaderSeesTheCellsTabStopsFontsAndPageBreaks) {
  QTextDocument doc;
  platform::ReadRtf(Rtf, doc);
  QStringList rows;
  int breaks = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) ++breaks;
    if (b.text().trimmed().isEmpty()) continue;
    rows << b.text();
    if (!b.text().contains(QLatin1String("Name"))) continue;
    // The name cell at 10 pixels (150 twips at 96 dpi), the right-aligned city ending at 288 +
    // 200 pixels.
    const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2) << Rtf.toStdString();
    EXPECT_EQ(tabs[0].position, 150);
    EXPECT_EQ(tabs[1].position, 7320);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    QTextCursor cursor(b);
    cursor.setPosition(b.position() + 2);
    EXPECT_EQ(cursor.charFormat().property(platform::RtfFaceName).toString(),
              QStringLiteral("Times New Roman"));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  }
  EXPECT_TRUE(rows.contains(QStringLiteral("\tCaption {with} \\braces"))) << Rtf.toStdString();
  EXPECT_TRUE(rows.contains(QStringLiteral("\tName1\tCity1")));
  EXPECT_TRUE(rows.contains(QStringLiteral("\tName4\tCity2")));
  EXPECT_GE(breaks, 1);
}

TEST_F(JexRtfReadBack, LibreOfficeReadsTheTextAndTabs) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  const test_support::TToolRun run =
      RunOffice(soffice,
                {QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                 QStringLiteral("--outdir"), Dir.path(), Path},
                Dir.path());
  ASSERT_TRUE(run.Ok()) << run.Said();
  QFile text(Dir.filePath(QStringLiteral("report.txt")));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << run.Said();
  const QString read = QString::fromUtf8(text.readAll());
  EXPECT_TRUE(read.contains(QStringLiteral("\tName1\tCity1"))) << read.toStdString();
  EXPECT_TRUE(read.contains(QStringLiteral("\tName4\tCity2")));
  EXPECT_TRUE(read.contains(QStringLiteral("Caption {with} \\braces")));
}

TEST_F(JexRtfReadBack, UnrtfReadsTheText) {
  const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
  if (unrtf.isEmpty()) GTEST_SKIP() << "unrtf is not installed";
  const test_support::TToolRun run = RunTool(unrtf, {QStringLiteral("--text"), Path}, Dir.path());
  ASSERT_TRUE(run.Ok()) << run.Said();
  for (const char* word : {"Name1", "City1", "Name4", "City2", "Caption {with} \\braces"})
    EXPECT_TRUE(run.Out.contains(QLatin1String(word))) << word << "\n" << run.Said();
}

TEST(JexRtfBold, LibreOfficePrintsOnlyTheBoldLabelBold) {
  // Rows of a name in the default font and a bold caption in the default face after it, then an
  // end line: each paragraph starts from plain characters, so only the captions are bold.
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("bold.rtf"));
  {
    TReportFixture f;
    f.FillRows(3);
    f.Page->SetOutputType(ryx::otRichText);
    f.Page->SetRtfFile(path);
    auto* title = f.TextLabel(f.Detail, QStringLiteral("Title"), 300);
    title->SetParentFont(false);
    title->Font()->SetName(platform::TFont().Name());
    title->Font()->SetSize(16);
    title->Font()->SetStyle(platform::TFontStyles{platform::fsBold});
    f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
    f.TextLabel(f.Foot, QStringLiteral("End"));
    f.Report->Run();
  }
  const test_support::TToolRun run =
      RunOffice(soffice,
                {QStringLiteral("--convert-to"), QStringLiteral("html"), QStringLiteral("--outdir"),
                 dir.path(), path},
                dir.path());
  ASSERT_TRUE(run.Ok()) << run.Said();
  QFile html(dir.filePath(QStringLiteral("bold.html")));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << run.Said();
  const QString read = QString::fromUtf8(html.readAll());
  for (const char* word : {"Title", "Name1", "Name3", "End"})
    ASSERT_TRUE(read.contains(QLatin1String(word))) << word << "\n" << read.toStdString();
  // The words between <b> and </b>, tags left out.
  static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  QStringList boldWords;
  for (auto it = bold.globalMatch(read); it.hasNext();)
    boldWords << it.next().captured(1).remove(tag).simplified().split(QLatin1Char(' '),
                                                                      Qt::SkipEmptyParts);
  EXPECT_EQ(boldWords.join(QLatin1Char(' ')).toStdString(), "Title Title Title")
      << read.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Layouts that a reader must keep: each report is written as RTF, LibreOffice lays it out into
// a PDF, and the words are found on their pages at their places.

// One word of a PDF page: its text and left edge (points).
struct TPdfWord {
  QString Text;
  double X;
};
using TPdfPages = std::vector<std::vector<TPdfWord>>;

// The words of every page of Pdf, as pdftotext lays them out.
TPdfPages PdfWords(const QString& Pdf, const QString& Dir) {
  const test_support::TToolRun run = RunTool(
      QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")}, Dir);
  EXPECT_TRUE(run.Ok()) << run.Said();
  const QString& xml = run.Out;
  static const QRegularExpression tag(
      QStringLiteral(R"re(<page |<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re"));
  TPdfPages pages;
  for (auto it = tag.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      pages.back().push_back({m.captured(2), m.captured(1).toDouble()});
    }
  }
  return pages;
}

// A word expected on page Page (from 1) with its left edge at X points (within a point); a
// negative X is not checked.
struct TWordAt {
  const char* Text;
  int Page;
  double X;
};

struct TReaderCase {
  const char* Name;
  void (*Build)(TReportFixture&);
  int Pages;
  std::vector<TWordAt> Words;
};

constexpr double PointsPerPixel = 72.0 / TReportFixture::Ppi;
// The fixture's margins: half an inch.
constexpr double MarginPoints = 36;

const TReaderCase ReaderCases[] = {
    // A memo of eight lines on a band whose other label stands on row 2: every line is a row,
    // its cell inside the memo's border margin (2 px) one pixel right of its Left.
    {"memo below the highest row",
     [](TReportFixture& f) {
       f.FillRows(1);
       auto* memo = f.TextLabel(f.Detail, QString(), 300);
       for (int i = 1; i <= 8; ++i)
         memo->Lines()->Add(QStringLiteral("Memo%1").arg(i));
       memo->SetWrapText(true);
       f.TextLabel(f.Detail, QStringLiteral("Second"), 10)->SetRow(2);
     },
     1,
     {{"Memo1", 1, MarginPoints + 303 * PointsPerPixel},
      {"Memo8", 1, MarginPoints + 303 * PointsPerPixel},
      {"Second", 1, MarginPoints + 10 * PointsPerPixel}}},
    // Each record's boxed band starts a page once: two records, two pages.
    {"boxed band with a new page",
     [](TReportFixture& f) {
       f.FillRows(2);
       f.Detail->SetNewPage(true);
       f.Detail->SetBorderType(ryx::btSingle);
       f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
     },
     2,
     {{"Name1", 1, -1}, {"Name2", 2, -1}}},
    // A zero left margin is the page's edge, not the reader's default margin.
    {"zero left margin",
     [](TReportFixture& f) {
       f.FillRows(1);
       f.Page->PageSetup()->SetLeftMargin(0);
       f.TextLabel(f.Detail, QStringLiteral("Edge"), 48);
     },
     1,
     {{"Edge", 1, 48 * PointsPerPixel}}},
    // A cell at the band's left edge stays there, and the cell after it keeps its own stop.
    {"tab stop at the left edge",
     [](TReportFixture& f) {
       f.FillRows(1);
       f.TextLabel(f.Detail, QStringLiteral("First"), 0);
       f.TextLabel(f.Detail, QStringLiteral("Next"), 150);
     },
     1,
     {{"First", 1, MarginPoints}, {"Next", 1, MarginPoints + 150 * PointsPerPixel}}},
};

TEST(JexRtfReader, LibreOfficeKeepsEveryLinePageAndPlace) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Every report is written first; one LibreOffice run converts them all.
  QStringList args{QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                   QStringLiteral("--outdir"), dir.path()};
  int n = 0;
  for (const TReaderCase& c : ReaderCases) {
    const QString path = dir.filePath(QStringLiteral("case%1.rtf").arg(n++));
    TReportFixture f;
    f.Page->SetOutputType(ryx::otRichText);
    f.Page->SetRtfFile(path);
    c.Build(f);
    f.Report->Run();
    args << path;
  }
  const test_support::TToolRun run = RunOffice(soffice, args, dir.path());
  ASSERT_TRUE(run.Ok()) << run.Said();
  n = 0;
  for (const TReaderCase& c : ReaderCases) {
    SCOPED_TRACE(c.Name);
    const QString pdf = dir.filePath(QStringLiteral("case%1.pdf").arg(n++));
    if (!QFile::exists(pdf)) {
      ADD_FAILURE() << "LibreOffice wrote no PDF: " << run.Said();
      continue;
    }
    const TPdfPages pages = PdfWords(pdf, dir.path());
    EXPECT_EQ(static_cast<int>(pages.size()), c.Pages);
    for (const TWordAt& want : c.Words) {
      SCOPED_TRACE(want.Text);
      const auto page = static_cast<size_t>(want.Page - 1);
      const std::vector<TPdfWord> none;
      const auto& words = page < pages.size() ? pages[page] : none;
      auto found = std::find_if(words.begin(), words.end(), [&](const TPdfWord& w) {
        return w.Text == QLatin1String(want.Text);
      });
      if (found == words.end()) {
        ADD_FAILURE() << "not on page " << want.Page;
      } else if (want.X >= 0) {
        EXPECT_NEAR(found->X, want.X, 1.0);
      }
    }
  }
}

} // namespace
