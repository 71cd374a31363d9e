// Rich-text measuring and drawing: the values after Reset, measuring RTF written by real
// producers at several resolutions (same breaks, pieces that add up to the text), cached
// measurements, ranges, drawing on printers and displays, and record 40 of the page file
// played on every device as the canvas draws it directly (PDF read back with pdftotext).
#include "ryxcore/output/RyxRtfP.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"

#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/richedit/RichEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::TRect;
using ryx::TRyxRtfDraw;

// Reads a test RTF file from the data directory. A file that cannot be opened records a failure
// that names it, but the test still goes on with whatever readAll returns, so later checks fail on
// their own.
QByteArray Fixture(const char* Name) {
  QFile file(QStringLiteral(RYX_TEST_DATA_DIR "/rtf/") + QLatin1String(Name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Name;
  return file.readAll();
}

// Copies the bytes into a new memory stream. Unlike the StreamOf of the printer-setup tests, it
// does not set the position back to the start before returning.
std::unique_ptr<platform::TMemoryStream> StreamOf(const QByteArray& Bytes) {
  auto stream = std::make_unique<platform::TMemoryStream>();
  stream->WriteBuffer(Bytes.constData(), Bytes.size());
  return stream;
}

// The stream exists only for the duration of this call, so LoadFromStream must take what it needs
// from it before returning.
void Load(TRyxRtfDraw& Draw, const QByteArray& Bytes) {
  const auto stream = StreamOf(Bytes);
  Draw.LoadFromStream(*stream);
}

// A rectangle of Width x Height inches at (Left, Top) inches, in pixels at Dpi (inclusive right
// and bottom edges, as the renderer takes them).
TRect InchRect(double Left, double Top, double Width, double Height, int Dpi) {
  // Fractions are cut off by int(). For example, Left 0.5, Top 1, Width 3 and Height 1 at 300 dpi
  // give l = 150 and t = 300. The right edge is then 150 + 900 - 1 = 1049 and the bottom 300 + 300
  // - 1 = 599.
  const int l = int(Left * Dpi), t = int(Top * Dpi);
  return TRect{l, t, l + int(Width * Dpi) - 1, t + int(Height * Dpi) - 1};
}

// Three paragraphs in 12-point Arial, with a forced line break and a tab. The text is long enough
// to need more than one piece in the small rectangles used below.
const QByteArray LongText =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
    "The first paragraph is long enough to wrap over several lines of a narrow column.\\par "
    "Second paragraph\\line with a line break and a tab\\tab here.\\par"
    "Third paragraph, again with enough words to wrap a few times in a few inches.\\par}";

// A fresh object has nothing loaded and measures zero without a resolution. Once text is loaded,
// measuring throws EInvalidOperation, and the message names both resolutions.
TEST(RyxRtfDraw, ResetLeavesNothingMeasuredAndMeasuringAsksForAResolution) {
  TRyxRtfDraw draw;
  EXPECT_EQ(draw.Position(), 0);
  EXPECT_EQ(draw.RangeStart, -1);
  EXPECT_EQ(draw.RangeEnd, -1);
  EXPECT_EQ(draw.PixelsPerInchX, 0);
  EXPECT_EQ(draw.PixelsPerInchY, 0);
  EXPECT_EQ(draw.Handle(), nullptr);
  EXPECT_FALSE(draw.SetDefaultFont);
  EXPECT_EQ(draw.TextLength(), 0);
  // Nothing to measure: no resolution needed.
  EXPECT_EQ(draw.PrintCount(), 0);
  EXPECT_EQ(draw.Height(), 0);

  Load(draw, "{\\rtf1 abc}");
  EXPECT_EQ(draw.TextLength(), 3);
  // A rectangle is given, so the only thing missing for measuring is the resolution.
  draw.OutRect = TRect{0, 0, 100, 100};
  try {
    draw.PrintCount();
    FAIL() << "measured without a resolution";
  } catch (const platform::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Rich text: the resolution is not set (PixelsPerInchX 0, "
                                          "PixelsPerInchY 0)"));
  }
  // Reset drops the loaded text as well as the settings.
  draw.Reset();
  EXPECT_EQ(draw.TextLength(), 0);
}

// The positions at which the text breaks into pieces that fit OutRect, piece by piece.
std::vector<int> Pieces(TRyxRtfDraw& Draw, QString* Joined) {
  // Each PrintCount is the number of characters that fit in OutRect from the current Position.
  // That piece's text is appended to Joined, and the position moves past it. The result is the end
  // position of each piece, in order.
  std::vector<int> ends;
  while (Draw.Position() < Draw.TextLength()) {
    const int n = Draw.PrintCount();
    // A count of zero would never move the position, so the loop stops with a failure instead of
    // running forever.
    if (n <= 0) {
      ADD_FAILURE() << "no progress at " << Draw.Position();
      break;
    }
    EXPECT_GT(Draw.Height(), 0);
    // For example, a rectangle from Top 0 to Bottom 100 allows a piece at most 99 pixels tall.
    EXPECT_LE(Draw.Height(), Draw.OutRect.Bottom - Draw.OutRect.Top - 1);
    *Joined += Draw.RichEdit()->GetTextRange(Draw.Position(), Draw.Position() + n);
    Draw.SetPosition(Draw.Position() + n);
    ends.push_back(Draw.Position());
  }
  return ends;
}

// Each producer's file is measured at 96, 300 and 600 dpi in the same 3 x 1 inch rectangle. The
// break positions at 300 and 600 dpi must equal those found at 96 dpi. The pieces joined together
// must give back the whole text, which GetTextRange(0, -1) returns.
TEST(RyxRtfDraw, TextFromRealProducersBreaksAlikeAtEveryResolution) {
  for (const char* name : {"libreoffice-sample.rtf", "pandoc-sample.rtf"}) {
    SCOPED_TRACE(name);
    const QByteArray rtf = Fixture(name);
    std::vector<int> first;
    for (int dpi : {96, 300, 600}) {
      SCOPED_TRACE(dpi);
      TRyxRtfDraw draw;
      Load(draw, rtf);
      draw.PixelsPerInchX = draw.PixelsPerInchY = dpi;
      draw.OutRect = InchRect(0.5, 1, 3, 1, dpi);
      QString joined;
      const std::vector<int> ends = Pieces(draw, &joined);
      // At least three pieces, so the rectangle really forces breaks.
      EXPECT_GE(ends.size(), 3u);
      EXPECT_EQ(joined, draw.RichEdit()->GetTextRange(0, -1));
      if (first.empty())
        first = ends;
      else
        EXPECT_EQ(ends, first);
    }
  }
}

// In a 200 x 100 pixel rectangle at 96 dpi, the first piece holds some of the text but not all of
// it. Its height is over 50 pixels and at most 100 - 0 - 1 = 99.
TEST(RyxRtfDraw, HeightStaysInsideTheRectangle) {
  TRyxRtfDraw draw;
  Load(draw, LongText);
  draw.PixelsPerInchX = draw.PixelsPerInchY = 96;
  draw.OutRect = TRect{0, 0, 200, 100};
  EXPECT_GT(draw.PrintCount(), 0);
  EXPECT_LT(draw.PrintCount(), draw.TextLength());
  EXPECT_GT(draw.Height(), 50);
  EXPECT_LE(draw.Height(), 99);
}

// A count and height are kept after measuring. Changing only OutRect does not measure again.
// SetPrintCount(0) forces a new measurement, which takes more text in the 600-pixel rectangle.
TEST(RyxRtfDraw, MeasurementsAreKeptUntilThePositionMovesOrTheCountIsCleared) {
  TRyxRtfDraw draw;
  Load(draw, LongText);
  draw.PixelsPerInchX = draw.PixelsPerInchY = 96;
  draw.OutRect = TRect{0, 0, 200, 60};
  const int small = draw.PrintCount();
  const int smallHeight = draw.Height();
  draw.OutRect = TRect{0, 0, 200, 600};
  EXPECT_EQ(draw.PrintCount(), small);
  EXPECT_EQ(draw.Height(), smallHeight);
  draw.SetPrintCount(0);
  EXPECT_GT(draw.PrintCount(), small);
  draw.OutRect = TRect{0, 0, 200, 60};
  // The position is already 0 here, yet setting it still drops the kept measurement. The count
  // measured in the 60-pixel rectangle comes back.
  draw.SetPosition(0);
  EXPECT_EQ(draw.PrintCount(), small);
  // A new load drops everything.
  Load(draw, "{\\rtf1 x}");
  // The one-character text "x" fits whole, so the count from the earlier load is gone.
  EXPECT_EQ(draw.PrintCount(), 1);
}

TEST(RyxRtfDraw, AFirstLineTallerThanTheRectangleIsTakenOnlyOnRequest) {
  TRyxRtfDraw draw;
  // \fs96 asks for 48-point text, which is 64 pixels at 96 dpi. That is taller than the 20-pixel
  // rectangle, so by default nothing is taken and the height is 0.
  Load(draw, "{\\rtf1\\fs96 Huge words}");
  draw.PixelsPerInchX = draw.PixelsPerInchY = 96;
  draw.OutRect = TRect{0, 0, 400, 20};
  EXPECT_EQ(draw.PrintCount(), 0);
  EXPECT_EQ(draw.Height(), 0);
  draw.AtLeastOneLine = true;
  // Setting the position drops the kept zero measurement, so the next PrintCount uses
  // AtLeastOneLine. The line is then taken, and its height is cut to 20 - 0 - 1 = 19.
  draw.SetPosition(0);
  EXPECT_GT(draw.PrintCount(), 0);
  EXPECT_EQ(draw.Height(), 19);
}

// The texts of the drawing calls.
QStringList Texts(const platform::TRecordingDC& Dc) {
  // The texts of the ExtTextOutW records, in the order they were drawn.
  QStringList texts;
  for (const platform::TDcRecord& r : Dc.DrawRecords())
    if (r.Op == QLatin1String("ExtTextOutW")) texts << r.Text;
  return texts;
}

TEST(RyxRtfDraw, PrintDrawsTheRangeOnAPrinterInDevicePixels) {
  // A page of 4800 x 6600 pixels at 600 dpi. The rectangle starts one inch from the left and two
  // inches from the top, and is 5 inches wide and 1 inch high.
  platform::TRecordingDC printer(
      platform::TDeviceCaps::Raster(4800, 6600, 600, 600, platform::DT_RASPRINTER));
  TRyxRtfDraw draw;
  Load(draw, "{\\rtf1 zero one two three}");
  draw.PixelsPerInchX = draw.PixelsPerInchY = 600;
  draw.OutRect = TRect{600, 1200, 3599, 1799};
  // The range 5 to 12 of "zero one two three" covers the 7 characters "one two". PrintCount is
  // therefore 7 even though more text would fit.
  draw.RangeStart = 5;
  draw.RangeEnd = 12;
  EXPECT_EQ(draw.PrintCount(), 7);
  draw.SetHandle(&printer);
  draw.Print();
  // After Print, the position stands at RangeEnd.
  EXPECT_EQ(draw.Position(), 12);
  EXPECT_EQ(Texts(printer), QStringList{QStringLiteral("one two")});
  // The first draw starts at x = 600, the rectangle's left edge in device pixels.
  EXPECT_EQ(printer.DrawRecords().front().Args[0], 600);
  // Print leaves the DC with no saved states and back in MM_TEXT.
  EXPECT_EQ(printer.SaveDepth(), 0);
  EXPECT_EQ(printer.GetMapMode(), platform::MM_TEXT);
  // Nothing more to draw in the range: the position stays.
  printer.Clear();
  // The position already equals RangeEnd, so this call draws nothing.
  draw.Print();
  EXPECT_TRUE(Texts(printer).isEmpty());
  EXPECT_EQ(draw.Position(), 12);
}

TEST(RyxRtfDraw, PrintOnADisplayDrawsAsOnAPrinter) {
  // The same text in the same rectangle (one inch from the left, three inches wide) on a
  // printer at 600 dpi, on a display at 96 dpi, and on that display zoomed to 200 % (the
  // rectangle at 192 pixels an inch): the same lines, at the same places in inches.
  const QByteArray text = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 The first paragraph is "
                          "long enough to wrap over several lines of a narrow column.\\par}";
  struct TLine {
    QString Text;
    double LeftInch, BaselineInch;
  };
  // Draws the paragraph in a 3 x 3 inch rectangle at (1, 2) inches at the given Dpi. It returns
  // each draw record's text with its position in inches. That position comes from the mapping
  // state saved in the record.
  const auto drawOn = [&](platform::TRecordingDC& Dc, int Dpi) {
    TRyxRtfDraw draw;
    Load(draw, text);
    draw.PixelsPerInchX = draw.PixelsPerInchY = Dpi;
    draw.OutRect = InchRect(1, 2, 3, 3, Dpi);
    draw.SetHandle(&Dc);
    draw.Print();
    EXPECT_EQ(Dc.GetMapMode(), platform::MM_TEXT);
    EXPECT_EQ(Dc.SaveDepth(), 0);
    std::vector<TLine> lines;
    for (const platform::TDcRecord& r : Dc.DrawRecords()) {
      // Device pixels from the record's logical coordinates (both origins are 0).
      const platform::TDcState& s = r.State;
      // For example, with a window extent twice the viewport extent, a logical x of 192 becomes 96
      // device pixels, which is one inch at 96 dpi.
      const double x = double(r.Args[0]) * s.ViewportExt.cx / s.WindowExt.cx;
      const double y = double(r.Args[1]) * s.ViewportExt.cy / s.WindowExt.cy;
      lines.push_back({r.Text, x / Dpi, y / Dpi});
    }
    return lines;
  };
  platform::TRecordingDC printer(
      platform::TDeviceCaps::Raster(4800, 6600, 600, 600, platform::DT_RASPRINTER));
  const std::vector<TLine> printed = drawOn(printer, 600);
  ASSERT_GT(printed.size(), 1u);
  // The first line begins at the rectangle's left edge, one inch, to within one printer pixel.
  EXPECT_NEAR(printed.front().LeftInch, 1, 1.0 / 600);
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // The same default display is used for both runs. At 192, only the resolution given to the
    // renderer doubles, which is how zoom is taken here.
    platform::TRecordingDC screen; // 816 x 1056 at 96 dpi
    const std::vector<TLine> shown = drawOn(screen, dpi);
    ASSERT_EQ(shown.size(), printed.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown[i].Text, printed[i].Text);
      // Positions may differ by up to one pixel of the coarser resolution.
      EXPECT_NEAR(shown[i].LeftInch, printed[i].LeftInch, 1.0 / dpi);
      EXPECT_NEAR(shown[i].BaselineInch, printed[i].BaselineInch, 1.0 / dpi);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Record 40: the canvas draws directly, or records into a page file that is saved, loaded and
// played on the same device.

struct TDevice {
  // Used only in the trace. Caps builds both the direct and the played device contexts.
  const char* Name;
  platform::TDeviceCaps Caps;
};

// One bold run and one coloured run over two paragraphs. The text is long enough to wrap in a
// 240-pixel-wide rectangle.
const QByteArray Memo = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
                        "\\f0\\fs20 Rich {\\b bold} and {\\cf1 red} text\\par that wraps over "
                        "more than one line of the rectangle it is drawn in.\\par}";
// The resolution of the page file. DrawMemo's coordinates are given in pixels at this resolution.
constexpr int FileDpi = 96;

// Draws the same two blocks at the same places in inches at any Dpi, scaling each coordinate with
// MulDiv(v, Dpi, 96). For example, 48 becomes 300 at 600 dpi. The second block is plain text
// without RTF, so it takes the canvas font set here. It starts at character 6, which skips "plain
// ".
void DrawMemo(ryx::TRyxCanvas& Canvas, int Dpi) {
  platform::TFont font;
  font.SetName(QStringLiteral("Times New Roman"));
  font.SetSize(14);
  Canvas.SetFont(&font);
  const auto stream = StreamOf(Memo);
  const auto px = [&](int v) { return platform::MulDiv(v, Dpi, FileDpi); };
  // At 96 dpi this is the rectangle from (48, 96) to (288, 296).
  const TRect r{px(48), px(96), px(48) + px(240), px(96) + px(200)};
  Canvas.RtfDraw(r, stream.get(), 0, -1, true);
  const auto plain = StreamOf("plain text in the canvas font");
  Canvas.RtfDraw(TRect{px(48), px(400), px(48) + px(300), px(500)}, plain.get(), 6, -1, true);
}

// DrawMemo is recorded into a page file at 96 dpi, saved and loaded. For each device, page 1 of
// that file is played. Its draw records must match, as strings and in the same order, those of
// DrawMemo drawn directly on a canvas at the device's resolution.
TEST(RyxRtfDrawRecord40, PlaysOnEveryDeviceAsTheCanvasDrawsDirectly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("rich.ryx"));
  {
    ryx::TRyxOutput output;
    output.SetDestination(ryx::rdRyxFile);
    output.SetFileName(name);
    output.SetPixelsPerInchX(FileDpi);
    output.SetPixelsPerInchY(FileDpi);
    output.BeginDoc();
    DrawMemo(output.RyxCanvas(), FileDpi);
    output.EndDoc();
  }
  ryx::TRyxRyxFile loaded;
  loaded.LoadFromFile(name);

  const TDevice devices[] = {
      {"screen", platform::TDeviceCaps::Raster(816, 1056)},
      {"large screen", platform::TDeviceCaps::Raster(1632, 2112, 192, 192)},
      {"printer", platform::TDeviceCaps::Raster(4800, 6600, 600, 600, platform::DT_RASPRINTER)},
  };
  for (const TDevice& device : devices) {
    SCOPED_TRACE(device.Name);
    platform::TRecordingDC direct(device.Caps);
    {
      // The direct canvas is destroyed before playback starts, so the direct drawing is complete
      // when it is compared.
      ryx::TRyxCanvas canvas;
      canvas.SetPixelsPerInchX(device.Caps.LogPixelsX);
      canvas.SetPixelsPerInchY(device.Caps.LogPixelsY);
      canvas.SetHandle(&direct);
      DrawMemo(canvas, device.Caps.LogPixelsX);
    }
    platform::TRecordingDC played(device.Caps);
    // Pages are numbered from 1.
    loaded.PlayPage(&played, 1);

    QStringList expected, actual;
    for (const platform::TDcRecord& r : direct.DrawRecords())
      expected << r.ToString();
    for (const platform::TDcRecord& r : played.DrawRecords())
      actual << r.ToString();
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(Texts(played).contains(QStringLiteral("bold")));
    EXPECT_TRUE(Texts(played).contains(QStringLiteral("text in the canvas font")));
    // The plain block must keep the canvas font after playback, not fall back to a default face.
    for (const platform::TDcRecord& r : played.DrawRecords()) {
      if (r.Text == QLatin1String("text in the canvas font")) {
        EXPECT_EQ(r.State.LogFont.FaceName(), QStringLiteral("Times New Roman"));
      }
    }
  }
}

// The recorded page is played into a Letter-size PDF at 300 dpi with no margins. pdftotext -bbox
// then gives each word's box in points, which is checked against where the word was laid out.
TEST(RyxRtfDrawRecord40, APdfPageShowsTheWordsWhereTheyWereLaidOut) {
  const QString pdftotext = QStringLiteral("/usr/bin/pdftotext");
  if (!QFile::exists(pdftotext)) GTEST_SKIP() << "pdftotext is not installed";
  std::unique_ptr<ryx::TRyxRyxFile> file;
  {
    ryx::TRyxOutput output;
    output.SetDestination(ryx::rdRyxFile);
    output.SetPixelsPerInchX(FileDpi);
    output.SetPixelsPerInchY(FileDpi);
    output.BeginDoc();
    DrawMemo(output.RyxCanvas(), FileDpi);
    output.EndDoc();
    // The page file is taken out of the output, so it outlives the output and never touches the
    // disk.
    file = output.ReleaseRyxFile();
  }
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("rich.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // With no margins, PDF points match the page's inches directly: 72 points per inch.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    platform::TPainterDC dc(
        &painter, platform::TDeviceCaps::Raster(2550, 3300, 300, 300, platform::DT_RASPRINTER));
    file->PlayPage(&dc, 1);
  }
  QProcess p;
  p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  // Waits at most 30 seconds for pdftotext to finish.
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // Each match gives a word and its box in points. A word that occurs twice keeps only the last
  // box.
  const QRegularExpression word(QStringLiteral(
      "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(\\w+)<"));
  QHash<QString, QRectF> boxes;
  QStringList words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    words << m.captured(5);
    boxes.insert(m.captured(5),
                 QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
  }
  EXPECT_EQ(words.mid(0, 5), QStringList({"Rich", "bold", "and", "red", "text"}))
      << html.toStdString();
  // The first word starts at the rectangle's left edge (48 pixels at 96 dpi = 36 points) and
  // the text stays inside its 240-pixel (180-point) width.
  ASSERT_TRUE(boxes.contains(QStringLiteral("Rich")));
  EXPECT_NEAR(boxes.value(QStringLiteral("Rich")).left(), 36, 1.5);
  for (const QRectF& box : boxes) {
    // A top above 300 points keeps the first block's words, which run from 72 to 222 points. The
    // plain block starts at 400 pixels at 96 dpi, which is 300 points, so it is left out.
    if (box.top() < 300) {
      EXPECT_LE(box.right(), 36 + 180 + 1);
    }
  }
  // The plain block reaches the PDF as well.
  EXPECT_TRUE(boxes.contains(QStringLiteral("canvas")));
}

} // namespace
