// A report written as an RTF document and read back by real readers: LibreOffice (headless,
// converted to text) and unrtf, and our own reader for the tab stops, fonts and page breaks.
#include "ReportFixture.h"

#include "ryxcore/report/JexCtrlKinds.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/richedit/RtfReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using report_test::TReportFixture;

// Runs Program with Args in Dir (HOME pointing there, so that a reader keeps its profile
// there); answers its standard output.
QString RunTool(const QString& Program, const QStringList& Args, const QString& Dir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), Dir);
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(Dir);
  p.start(Program, Args);
  EXPECT_TRUE(p.waitForFinished(120000)) << Program.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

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
  RunTool(soffice,
          {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
           QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), Dir.path(), Path},
          Dir.path());
  QFile text(Dir.filePath(QStringLiteral("report.txt")));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QString read = QString::fromUtf8(text.readAll());
  EXPECT_TRUE(read.contains(QStringLiteral("\tName1\tCity1"))) << read.toStdString();
  EXPECT_TRUE(read.contains(QStringLiteral("\tName4\tCity2")));
  EXPECT_TRUE(read.contains(QStringLiteral("Caption {with} \\braces")));
}

TEST_F(JexRtfReadBack, UnrtfReadsTheText) {
  const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
  if (unrtf.isEmpty()) GTEST_SKIP() << "unrtf is not installed";
  const QString read = RunTool(unrtf, {QStringLiteral("--text"), Path}, Dir.path());
  for (const char* word : {"Name1", "City1", "Name4", "City2", "Caption {with} \\braces"})
    EXPECT_TRUE(read.contains(QLatin1String(word))) << word << "\n" << read.toStdString();
}

} // namespace
