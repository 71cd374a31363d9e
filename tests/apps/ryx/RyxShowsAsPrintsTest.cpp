// What shows is what prints: the pages of one run turned into PNG images (as the viewer draws
// them on a screen) and into a PDF file (as a printer gets them) put every piece of text at the
// same place with the same extent: rich text wraps at the same words at the same size. The PDF's
// words come from pdftotext -bbox; the images' from the ink in each word run's rows.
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

constexpr int ImageDpi = 96;
constexpr double PointsPerInch = 72;
// Words further apart than this (points) belong to different labels.
constexpr double RunGapPoints = 12;
// Ink starts and ends within a glyph's side bearing of the advance box that the PDF reports.
constexpr double BearingPixels = 3;
// Text extents agree within this share of their width.
constexpr double WidthShare = 0.01;

// A run of words on one line of a page, in image pixels.
struct TRunBox {
  QString Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

std::vector<TRunBox> WordRuns(const TPdfPage& Page) {
  const double scale = ImageDpi / PointsPerInch;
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

  // Runs Form into a page file and turns its first page into a PDF file and a PNG image.
  void RunFirstPage(const QString& Form, TPdfPage& Pdf, QImage& Png) {
    const QString pages = Dir.filePath(QStringLiteral("pages.ryx"));
    const QString pdf = Dir.filePath(QStringLiteral("pages.pdf"));
    const QString png = Dir.filePath(QStringLiteral("pages.png"));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("run"), Dir.filePath(Form), QStringLiteral("--to"), pages},
          QStringList{QStringLiteral("convert"), pages, pdf},
          QStringList{QStringLiteral("convert"), pages, png}}) {
      const TRun run = Ryx(arguments);
      ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    }
    const std::vector<TPdfPage> read = ReadPdf(pdf);
    ASSERT_FALSE(read.empty());
    Pdf = read.front();
    ASSERT_TRUE(Png.load(Dir.filePath(QStringLiteral("pages-1.png"))));
    ASSERT_NEAR(Png.width(), Pdf.Width * ImageDpi / PointsPerInch, 1);
  }

  // Every run of words of the PDF page has ink in the image from its left to its right end.
  static void ExpectSameExtents(const TPdfPage& Pdf, const QImage& Png) {
    const std::vector<TRunBox> runs = WordRuns(Pdf);
    ASSERT_FALSE(runs.empty());
    for (const TRunBox& run : runs) {
      SCOPED_TRACE(run.Text.toStdString());
      const double height = run.Bottom - run.Top;
      const double slack = BearingPixels + WidthShare * (run.Right - run.Left);
      // The rows from the middle of the x-height to the baseline: every character but a quote
      // inks them, and no neighbouring line reaches them.
      const auto [first, last] =
          InkColumns(Png, int(run.Left - 4 * slack), int(run.Top + 0.45 * height),
                     int(run.Right + 4 * slack), int(run.Bottom - 0.12 * height));
      ASSERT_GE(first, 0) << "no ink in the rows of the line";
      EXPECT_NEAR(first, run.Left, slack);
      EXPECT_NEAR(last, run.Right, slack);
    }
  }

  QTemporaryDir Dir;
};

TEST_F(RyxShowsAsPrints, RichTextWrapsAtTheSameWordsAtTheSameSize) {
  TPdfPage pdf;
  QImage png;
  RunFirstPage(QStringLiteral("rich-notes.form"), pdf, png);
  // The notes are long enough to wrap many times in their column.
  ASSERT_GT(pdf.Lines.size(), 20u);
  ExpectSameExtents(pdf, png);
}

} // namespace
