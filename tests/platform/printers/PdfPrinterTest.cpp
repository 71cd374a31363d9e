// The PDF-file printer: job file names, and a two-page job with two paper sizes and
// orientations read back with poppler's pdfinfo and pdftotext.
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Without an output file, the name comes from the title in the current directory. Outer spaces are
// trimmed, and slashes, backslashes, tabs and a leading dot become underscores. An empty title
// gives Document.pdf, and ".pdf" is added unless the title already ends in it, in any case.
TEST(PdfPrinterTest, FileNameForJob) {
  struct Row {
    const char* Title;
    const char* Expected; // relative to the current directory
  };
  constexpr Row rows[] = {
      {"Report", "Report.pdf"},   {"  Sales 2024  ", "Sales 2024.pdf"},
      {"a/b\\c", "a_b_c.pdf"},    {"../../etc/passwd", "_._.._etc_passwd.pdf"},
      {".hidden", "_hidden.pdf"}, {"tab\there", "tab_here.pdf"},
      {"", "Document.pdf"},       {"Done.PDF", "Done.PDF"},
  };
  for (const auto& r : rows) {
    TJobInfo job;
    job.Title = QString::fromLatin1(r.Title);
    EXPECT_EQ(PdfFileNameForJob(job), QDir::current().filePath(QString::fromLatin1(r.Expected)))
        << r.Title;
  }
  // An explicit OutputFile is returned as it is, and the title plays no part.
  TJobInfo job;
  job.Title = QStringLiteral("ignored");
  job.OutputFile = QStringLiteral("/tmp/x/out.pdf");
  EXPECT_EQ(PdfFileNameForJob(job), QStringLiteral("/tmp/x/out.pdf"));
}

// A TPrinter whose only printer is the PDF-file printer.
std::unique_ptr<TPrinter> PdfOnlyPrinter() {
  std::vector<std::unique_ptr<TPrinterBackend>> backends;
  backends.push_back(std::make_unique<TPdfFilePrinterBackend>());
  return std::make_unique<TPrinter>(std::move(backends));
}

// Returns the tool's standard output, or an empty string if it runs past 30 s or exits non-zero,
// so the parsing that follows just finds nothing.
QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Draws text with its left end and baseline at (x, y) in device pixels. A negative lfHeight asks
// for a character height of height pixels.
void DrawText(TDeviceContext& dc, int x, int y, const QString& text, int height) {
  LOGFONTW lf;
  lf.lfHeight = -height;
  lf.SetFaceName(QStringLiteral("Liberation Sans"));
  const HFONT font = CreateFontIndirectW(lf);
  const HGDIOBJ old = dc.SelectObject(font);
  dc.SetTextAlign(TA_LEFT | TA_BASELINE);
  dc.TextOutW(x, y, text);
  // The old font is selected back before DeleteObject, so the context never holds a deleted font.
  dc.SelectObject(old);
  DeleteObject(font);
}

struct TWordBox {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// Word boxes of one page of `pdftotext -bbox` output, by word.
std::map<QString, TWordBox> WordBoxes(const QString& html) {
  std::map<QString, TWordBox> out;
  // Group 5 is the word text; a word that occurs twice keeps the box of its last occurrence in the
  // map.
  static const QRegularExpression word(
      QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re"
                     R"re(([^<]*)</word>)re"));
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out[m.captured(5)] = {m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()};
  }
  return out;
}

// Pixel positions are chosen to come out in whole points. Page 1: 600 / 600 dpi = 1 in = 72 pt and
// 1200 px = 144 pt. Page 2: 900 / 300 = 216 pt and 450 / 300 = 108 pt. Both heights, 100/600 in
// and 50/300 in, are 12 pt.
TEST(PdfPrinterTest, TwoPagesWithTheirOwnSizeAndOrientation) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) are not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("job.pdf"));

  auto prn = PdfOnlyPrinter();
  EXPECT_EQ(prn->Printers(), QStringList{QStringLiteral("PDF")});
  EXPECT_EQ(prn->DefaultPrinter(), QStringLiteral("PDF"));
  prn->SetOutputFile(file);
  prn->SetTitle(QStringLiteral("Two pages"));

  // Page 1: A4 portrait at 600 dpi; "Alpha" with its baseline at 1 in, 2 in.
  TDeviceMode dm;
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPrintQuality = 600;
  prn->SetDeviceMode(dm);
  prn->BeginDoc();
  EXPECT_EQ(prn->Handle().GetDeviceCaps(LOGPIXELSX), 600);
  // 210 mm at 600 dpi is 210 / 25.4 x 600 = 4960.6, so 4961 pixels.
  EXPECT_EQ(prn->PageWidth(), 4961);
  DrawText(prn->Handle(), 600, 1200, QStringLiteral("Alpha"), 100);

  // Page 2: Letter landscape at 300 dpi; "Beta" with its baseline at 3 in, 1.5 in.
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPrintQuality = 300;
  prn->SetDeviceMode(dm);
  // The second device mode is set before NewPage, so it applies to the page that starts there.
  prn->NewPage();
  // Letter landscape at 300 dpi is 11 in x 300 = 3300 pixels wide.
  EXPECT_EQ(prn->PageWidth(), 3300);
  DrawText(prn->Handle(), 900, 450, QStringLiteral("Beta"), 50);
  EXPECT_FALSE(QFile::exists(file)) << "the file appears when the job ends";
  prn->EndDoc();
  ASSERT_TRUE(QFile::exists(file));

  const QString info =
      RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("2"), file});
  static const QRegularExpression sizeLine(
      QStringLiteral(R"(Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"));
  std::map<int, QSizeF> sizes;
  for (auto it = sizeLine.globalMatch(info); it.hasNext();) {
    const auto m = it.next();
    sizes[m.captured(1).toInt()] = QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble());
  }
  // Both pages must be reported before the checks below index into the map.
  ASSERT_EQ(sizes.size(), 2u) << info.toStdString();
  // 210 mm is 595.28 pt and 297 mm is 841.89 pt; Letter landscape is 792 x 612.
  EXPECT_NEAR(sizes[1].width(), 595.28, 0.5);
  EXPECT_NEAR(sizes[1].height(), 841.89, 0.5);
  EXPECT_NEAR(sizes[2].width(), 792.0, 0.5);
  EXPECT_NEAR(sizes[2].height(), 612.0, 0.5);
  EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2")));
  EXPECT_TRUE(info.contains(QStringLiteral("Two pages"))) << "the job title is the PDF title";

  struct Row {
    int Page;
    const char* Word;
    double X, Baseline, Size; // points
  };
  constexpr Row rows[] = {{1, "Alpha", 72, 144, 12}, {2, "Beta", 216, 108, 12}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Word);
    const QString page = QString::number(r.Page);
    const auto boxes = WordBoxes(RunTool(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-bbox"), QStringLiteral("-f"), page,
                                          QStringLiteral("-l"), page, file, QStringLiteral("-")}));
    const auto it = boxes.find(QString::fromLatin1(r.Word));
    ASSERT_NE(it, boxes.end());
    EXPECT_NEAR(it->second.XMin, r.X, 1.0);
    // The box spans the font's ascent above and descent below the baseline.
    EXPECT_LT(it->second.YMin, r.Baseline - r.Size * 0.6);
    EXPECT_GT(it->second.YMax, r.Baseline);
    EXPECT_LT(it->second.YMax, r.Baseline + r.Size * 0.4);
  }
}

TEST(PdfPrinterTest, ScaleShrinksTheDrawing) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "poppler-utils (pdftotext) are not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("half.pdf"));
  auto prn = PdfOnlyPrinter();
  prn->SetOutputFile(file);
  TDeviceMode dm;
  dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY | DM_SCALE;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmPrintQuality = 300;
  dm.dmScale = 50;
  prn->SetDeviceMode(dm);
  prn->BeginDoc();
  // A4 at 300 dpi is 2480 pixels wide; at 50 % the page holds twice that, 4961, the same as at 600
  // dpi.
  EXPECT_EQ(prn->PageWidth(), 4961);
  // 2 in, 4 in on the page at half scale land at 1 in, 2 in on the paper.
  DrawText(prn->Handle(), 600, 1200, QStringLiteral("Half"), 100);
  prn->EndDoc();
  const auto boxes = WordBoxes(
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
  const auto it = boxes.find(QStringLiteral("Half"));
  ASSERT_NE(it, boxes.end());
  EXPECT_NEAR(it->second.XMin, 72, 1.0);
  EXPECT_GT(it->second.YMax, 144);
  EXPECT_LT(it->second.YMin, 144 - 12 * 0.6);
}

// An aborted job may leave neither the target nor any hidden file in the directory. A job into a
// missing directory throws EPrinter from BeginDoc and leaves the printer idle.
TEST(PdfPrinterTest, AbortedOrFailedJobsLeaveNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto prn = PdfOnlyPrinter();
  const QString file = dir.filePath(QStringLiteral("aborted.pdf"));
  prn->SetOutputFile(file);
  prn->BeginDoc();
  prn->NewPage();
  prn->Abort();
  EXPECT_TRUE(prn->Aborted());
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

  const QString missing = dir.filePath(QStringLiteral("no/such/dir/x.pdf"));
  prn->SetOutputFile(missing);
  try {
    prn->BeginDoc();
    ADD_FAILURE() << "BeginDoc into a missing directory";
  } catch (const EPrinter& e) {
    // Only the start of the message is fixed; whatever follows the colon is not checked.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\": ").arg(missing)))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(prn->Printing());
}

} // namespace
} // namespace platform
