// What shows is what prints: the pages of one run turned into PNG images (as the viewer draws
// them on a screen) and into a PDF file (as a printer gets them) put every piece of text at the
// same place with the same extent: rich text wraps at the same words at the same size, and
// ordinary labels, a long bold title among them, are as wide on the screen as on paper, at 100 %
// and at a zoom. The PDF's words come from pdftotext -bbox; the images' from the ink in each word
// run's rows.
#include "PdfWords.h"
#include "ProcessRun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using process_test::ReadPdf;
using process_test::RunProgram;
using process_test::TPdfPage;
using process_test::TRun;
using process_test::TWord;

// The viewer's resolutions: 100 % on a 96-dpi screen, and a zoom whose font heights round far.
constexpr int ImageDpis[] = {96, 80};
constexpr double PointsPerInch = 72;
// Words further apart than this (points) belong to different labels.
constexpr double RunGapPoints = 12;
// Ink starts and ends within a glyph's side bearing of the advance box that the PDF reports.
constexpr double BearingPixels = 4;
// Text extents agree within this share of their width.
constexpr double WidthShare = 0.01;

// A run of words on one line of a page, in image pixels.
struct TRunBox {
  QString Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

std::vector<TRunBox> WordRuns(const TPdfPage& Page, int Dpi) {
  const double scale = Dpi / PointsPerInch;
  std::vector<TRunBox> runs;
  for (const std::vector<TWord>& line : Page.Lines) {
    const TWord* last = nullptr;
    for (const TWord& w : line) {
      if (!last || w.X0 - last->X1 > RunGapPoints) {
        runs.push_back({w.Text, w.X0 * scale, w.Y0 * scale, w.X1 * scale, w.Y1 * scale});
      } else {
        TRunBox& run = runs.back();
        run.Text += QLatin1Char(' ') + w.Text;
        run.Right = w.X1 * scale;
        run.Top = std::min(run.Top, w.Y0 * scale);
        run.Bottom = std::max(run.Bottom, w.Y1 * scale);
      }
      last = &w;
    }
  }
  return runs;
}

// The leftmost and rightmost inked columns of Image between Left and Right in the rows from Top
// to Bottom; {-1, -1} when nothing is inked there.
std::pair<int, int> InkColumns(const QImage& Image, int Left, int Top, int Right, int Bottom) {
  int first = -1, last = -1;
  for (int y = std::max(0, Top); y <= std::min(Image.height() - 1, Bottom); ++y)
    for (int x = std::max(0, Left); x <= std::min(Image.width() - 1, Right); ++x)
      if (qGray(Image.pixel(x, y)) < 192) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  return {first, last};
}

class RyxShowsAsPrints : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    const QString failed = process_test::MakeExamples(QStringLiteral(RYX_EXAMPLES_SCRIPT),
                                                      Dir.path(), QStringLiteral(RYX_EXAMPLES_DIR),
                                                      {QStringLiteral("rich-notes.form")});
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  }

  TRun Ryx(const QStringList& Arguments) {
    return RunProgram(QStringLiteral(RYX_CLI_PATH), Arguments);
  }

  // Runs Form into a page file and turns its first page into a PDF file and a PNG image at Dpi.
  void RunFirstPage(const QString& Form, int Dpi, TPdfPage& Pdf, QImage& Png) {
    const QString pages = Dir.filePath(QStringLiteral("pages.ryx"));
    const QString pdf = Dir.filePath(QStringLiteral("pages.pdf"));
    const QString png = Dir.filePath(QStringLiteral("pages.png"));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("run"), Dir.filePath(Form), QStringLiteral("--to"), pages},
          QStringList{QStringLiteral("convert"), pages, pdf},
          QStringList{QStringLiteral("convert"), pages, png, QStringLiteral("--dpi"),
                      QString::number(Dpi)}}) {
      const TRun run = Ryx(arguments);
      ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    }
    const std::vector<TPdfPage> read = ReadPdf(pdf);
    ASSERT_FALSE(read.empty());
    Pdf = read.front();
    ASSERT_TRUE(Png.load(Dir.filePath(QStringLiteral("pages-1.png"))));
    ASSERT_NEAR(Png.width(), Pdf.Width * Dpi / PointsPerInch, 1);
  }

  // Every run of words of the PDF page has ink in the image from its left to its right end, and
  // is as wide.
  static void ExpectSameExtents(const TPdfPage& Pdf, const QImage& Png, int Dpi) {
    const std::vector<TRunBox> runs = WordRuns(Pdf, Dpi);
    ASSERT_FALSE(runs.empty());
    for (const TRunBox& run : runs) {
      SCOPED_TRACE(run.Text.toStdString());
      const double height = run.Bottom - run.Top;
      const double width = run.Right - run.Left;
      const double share = WidthShare * width;
      const double slack = BearingPixels + share;
      // The rows from the middle of the x-height to the baseline: every character but a quote
      // inks them, and no neighbouring line reaches them.
      const auto [first, last] =
          InkColumns(Png, int(run.Left - 2 * slack), int(run.Top + 0.45 * height),
                     int(run.Right + 2 * slack), int(run.Bottom - 0.12 * height));
      ASSERT_GE(first, 0) << "no ink in the rows of the line";
      EXPECT_NEAR(first, run.Left, slack);
      EXPECT_NEAR(last, run.Right, slack);
      // The ink lies inside the advances (less the glyphs' bearings), as wide within the share.
      EXPECT_LE(last - first, width + share);
      EXPECT_GE(last - first, width - share - 2 * BearingPixels);
    }
  }

  QTemporaryDir Dir;
};

TEST_F(RyxShowsAsPrints, RichTextWrapsAtTheSameWordsAtTheSameSize) {
  for (const int dpi : ImageDpis) {
    SCOPED_TRACE(dpi);
    TPdfPage pdf;
    QImage png;
    RunFirstPage(QStringLiteral("rich-notes.form"), dpi, pdf, png);
    // The notes are long enough to wrap many times in their column.
    ASSERT_GT(pdf.Lines.size(), 20u);
    ExpectSameExtents(pdf, png, dpi);
  }
}

TEST_F(RyxShowsAsPrints, LabelsAreAsWideOnTheScreenAsOnPaper) {
  // A long bold title over the whole width, and the example's headings, rows and totals.
  QFile form(Dir.filePath(QStringLiteral("grouped-list.form")));
  ASSERT_TRUE(form.open(QIODevice::ReadOnly));
  QByteArray text = form.readAll();
  form.close();
  ASSERT_TRUE(text.contains("Caption = 'Orders by city'"));
  text.replace("Caption = 'Orders by city'",
               "Caption = 'Orders of every customer, grouped by city, with their totals'");
  ASSERT_TRUE(form.open(QIODevice::WriteOnly | QIODevice::Truncate));
  form.write(text);
  form.close();
  for (const int dpi : ImageDpis) {
    SCOPED_TRACE(dpi);
    TPdfPage pdf;
    QImage png;
    RunFirstPage(QStringLiteral("grouped-list.form"), dpi, pdf, png);
    ASSERT_EQ(pdf.FindLine(QStringLiteral("Orders of every customer, grouped by city")), 0);
    ExpectSameExtents(pdf, png, dpi);
  }
}

} // namespace
