// Bar codes read back by a decoder: a report prints one bar-code label (Code 39 or Interleaved
// 2 of 5, horizontal or vertical, element widths in pixels or in thousandths of an inch), its
// page is rendered at 300 dots per inch the way "ryx convert" renders it, and zbarimg must read
// the label's value from the image. The page images are left beside the program.
#include "ReportFixture.h"

#include "tests/support/ExternalTool.h"

#include "ryxcore/report/JexCtrlKinds.h"

#include "platform/gdi/PainterDC.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for decoded texts.
inline void PrintTo(const QString& S, std::ostream* Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace {

using report_test::TReportFixture;

// The resolution the pages are rendered at (dots per inch).
constexpr int RenderDpi = 300;
// White kept around the printed bars in the image handed to the decoder: a quarter of an inch,
// well over the ten narrow elements of quiet zone that both symbologies ask for.
constexpr int QuietZonePx = RenderDpi / 4;

struct TReadBackCase {
  const char* Name;
  ryx::TJexBarCodeType Type;
  ryx::TJexDirection Direction;
  bool Inches; // widths in thousandths of an inch, else pixels at the report's 96 dpi
  int Narrow, Wide;
  const char* Value;
  const char* Decoded; // what zbarimg prints: symbology and data
};

constexpr TReadBackCase Cases[] = {
    {"Code 39 in pixels", ryx::bct3of9, ryx::bdHorizontal, false, 1, 3, "RYX-38", "CODE-39:RYX-38"},
    {"Code 39 upper-cases its text", ryx::bct3of9, ryx::bdHorizontal, false, 2, 5, "order 7.5",
     "CODE-39:ORDER 7.5"},
    {"Code 39 in inches, signs", ryx::bct3of9, ryx::bdHorizontal, true, 10, 25, "A/B+C%D$E",
     "CODE-39:A/B+C%D$E"},
    {"Code 39 vertical in inches", ryx::bct3of9, ryx::bdVertical, true, 10, 30, "VERT-39",
     "CODE-39:VERT-39"},
    {"Code 39 vertical in pixels", ryx::bct3of9, ryx::bdVertical, false, 1, 3, "V1", "CODE-39:V1"},
    {"2 of 5 in pixels", ryx::bct2of5, ryx::bdHorizontal, false, 1, 3, "12345678", "I2/5:12345678"},
    {"2 of 5 odd count in inches", ryx::bct2of5, ryx::bdHorizontal, true, 10, 25, "1234567",
     "I2/5:01234567"},
    {"2 of 5 vertical in inches", ryx::bct2of5, ryx::bdVertical, true, 15, 40, "90210355",
     "I2/5:90210355"},
    {"2 of 5 vertical in pixels", ryx::bct2of5, ryx::bdVertical, false, 1, 3, "246810",
     "I2/5:246810"},
};

// A vertical code's label: 5 inches long at the report's 96 px an inch, at the top of the detail
// band, which lies below the half-inch margin and the 20 px page header.
constexpr int VerticalLength = 500;
constexpr int LabelTop = TReportFixture::Ppi / 2 + 20;
// How far the end of a vertical code drawn at 300 dots an inch may lie from where it is placed
// at the report's resolution (px at 96 an inch): a code at the label's top would end hundreds
// of pixels away.
constexpr int EndSlackPx = 20;

// One row, one bar-code label in the detail band printing Value.
struct TBarCodeReport : TReportFixture {
  explicit TBarCodeReport(const TReadBackCase& Case) {
    FillRows(1);
    const QString value = QString::fromLatin1(Case.Value);
    auto* label = platform::TComponent::Create<ryx::TJexBarCodeLabel>(Form);
    label->SetParent(Detail);
    const bool vertical = Case.Direction == ryx::bdVertical;
    // Horizontal: 4 inches long, 0.6 inch bars; vertical: 0.6 inch bars, 5 inches long.
    label->SetBounds(20, 0, vertical ? 60 : 400, vertical ? VerticalLength : 60);
    Detail->SetHeight(label->Height());
    label->SetVariable(ExprVar(QStringLiteral("vCode"), Detail,
                               [value](ryx::TJexVar* v) { v->SetAsString(value); }));
    label->SetBarCodeType(Case.Type);
    label->SetDirection(Case.Direction);
    label->SetWidthInInches_1000(Case.Inches);
    label->SetNarrowWidth(Case.Narrow);
    label->SetWideWidth(Case.Wide);
  }
};

// Page 1 of File rendered as "ryx convert --dpi 300" renders it.
QImage RenderFirstPage(ryx::TRyxRyxFile& File) {
  QImage image(int(8.5 * RenderDpi), 11 * RenderDpi, QImage::Format_RGB32);
  image.setDotsPerMeterX(int(RenderDpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(int(RenderDpi / 0.0254 + 0.5));
  image.fill(Qt::white);
  auto dc = platform::TPainterDC::ForImage(&image, RenderDpi, RenderDpi);
  File.PlayPage(dc.get(), 1);
  return image;
}

// The smallest rectangle holding every dark pixel, or an empty one.
QRect InkBounds(const QImage& Image) {
  QRect ink;
  for (int y = 0; y < Image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    for (int x = 0; x < Image.width(); ++x)
      if (qGray(line[x]) < 128) ink |= QRect(x, y, 1, 1);
  }
  return ink;
}

// zbarimg reading the image file: what it read is its output, one symbol a line.
test_support::TToolRun Decode(const QString& Png) {
  return test_support::RunTool(QStringLiteral("zbarimg"),
                               {QStringLiteral("-q"), QStringLiteral("--nodbus"), Png},
                               QFileInfo(Png).absolutePath());
}

TEST(JexBarCodeReadBack, ZbarReadsEveryPrintedCode) {
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
      << "zbarimg is missing: scripts/setup-deps.sh installs it (zbar-tools)";
  const QDir out(QStringLiteral(RYX_TEST_OUTPUT_DIR));
  int index = 0;
  for (const TReadBackCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TBarCodeReport report(c);
    report.Run();
    ASSERT_TRUE(report.File);
    const QImage page = RenderFirstPage(*report.File);
    const QRect ink = InkBounds(page);
    ASSERT_FALSE(ink.isEmpty());
    // The code runs along its direction: a vertical code is taller than wide.
    EXPECT_EQ(c.Direction == ryx::bdVertical, ink.height() > ink.width())
        << ink.width() << " x " << ink.height();
    if (c.Direction == ryx::bdVertical) {
      // Aligned to the bottom: the code ends its border margin (2 px) above the label's bottom.
      // Its length is measured at the report's 96 px an inch, element by element, and drawn at
      // 300 dots an inch: the rounding of its elements moves the end by up to EndSlackPx.
      const double end = (LabelTop + VerticalLength - 2) * RenderDpi / double(TReportFixture::Ppi);
      EXPECT_NEAR(ink.bottom() + 1, end, EndSlackPx * RenderDpi / double(TReportFixture::Ppi));
    }
    const QString png = out.filePath(QStringLiteral("barcode-%1.png").arg(++index));
    ASSERT_TRUE(
        page.copy(ink.adjusted(-QuietZonePx, -QuietZonePx, QuietZonePx, QuietZonePx)).save(png));
    const test_support::TToolRun read = Decode(png);
    EXPECT_EQ(read.Out.split(u'\n', Qt::SkipEmptyParts),
              QStringList{QString::fromLatin1(c.Decoded)})
        << read.Said();
  }
}

} // namespace
