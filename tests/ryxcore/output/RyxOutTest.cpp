// Tests of the output driver and its canvas: every drawing operation recorded into a page file,
// written, loaded and played must draw what the same operation draws straight on a device;
// print offsets; the four destinations; the viewer seam; page files taken away mid-document.
#include "ryxcore/output/RyxOut.h"

#include "tests/ryxcore/output/PageFileSupport.h"
#include "tests/ryxcore/output/ScriptedPrinterFixture.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxSetup.h"

#include "platform/forms/ScriptedUiServices.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ryx {
namespace {

using platform::TPoint;
using platform::TRect;

// Maps the coordinates of a file at FileDpi to a device at DevDpi played at Scale percent, as
// the player does.
struct TScaler {
  // FileDpi is the resolution the page file was recorded at, DevDpi that of the playing device,
  // and Scale the playback percentage.
  int FileDpi = 96;
  int DevDpi = 96;
  int Scale = 100;

  // The resolution the page effectively ends up at. For example, 96 dpi at 200 % gives 192.
  int Dev() const { return platform::MulDiv(DevDpi, Scale, 100); }
  // Converts a file coordinate to the device as V * Dev() / FileDpi. A 300 dpi file on a 96 dpi
  // device at 100 % maps 300 to 96.
  int operator()(int V) const { return platform::MulDiv(V, Dev(), FileDpi); }
  // Scales the corner and the extent separately, so right and bottom come out as the scaled left
  // and top plus the scaled width and height. With rounding, this can differ by a pixel from
  // scaling each edge on its own.
  TRect R(const TRect& r) const {
    const int left = (*this)(r.Left), top = (*this)(r.Top);
    return TRect{left, top, left + (*this)(r.Right - r.Left), top + (*this)(r.Bottom - r.Top)};
  }
  TPoint P(TPoint p) const { return TPoint{(*this)(p.X), (*this)(p.Y)}; }
};

// The identity: what the recording canvas is given.
const TScaler Unscaled{};

// A small 24-bit BMP file, 4 x 2 pixels.
QByteArray SmallBmp() {
  pagefile_test::TBytes b;
  // A row of four 24-bit pixels is 12 bytes, already a multiple of four, so rows need no padding.
  // The bits start after the 14-byte file header and the 40-byte info header.
  const int rowBytes = 12, height = 2, bitsSize = rowBytes * height;
  b.U8('B').U8('M').I32(14 + 40 + bitsSize).I32(0).I32(14 + 40);
  // The info header: its own size, width 4, a positive height of 2, one plane, 24 bits, no
  // compression, the bits' size, the two resolution fields, and zero palette counts.
  b.I32(40).I32(4).I32(height).U16(1).U16(24).I32(0).I32(bitsSize).I32(3780).I32(3780).I32(0).I32(
      0);
  // Gives every pixel byte a different value, so a mistake in copying or stretching the bits
  // changes the drawing.
  for (int i = 0; i < bitsSize; ++i)
    b.U8(i * 10);
  return b.Data;
}

// The tools every row starts with (pen widths are lengths and scale with the page).
void Tools(TRyxCanvas& c, const TScaler& s) {
  // Both the direct canvas and the recording canvas get these tools before each row, so any
  // difference comes from the operation alone. The font size is in points and stays unscaled.
  c.Font().SetName(QStringLiteral("Liberation Sans"));
  c.Font().SetSize(12);
  c.Font().SetColor(platform::clNavy);
  c.Pen().SetWidth(s(3));
  c.Pen().SetColor(platform::clRed);
  c.Brush().SetColor(platform::clYellow);
}

// Name labels the failure trace. Draw passes every length through the scaler it is given, which is
// the real one on the direct side and the identity on the recording side.
struct TOperation {
  const char* Name;
  std::function<void(TRyxCanvas&, const TScaler&)> Draw;
};

const std::array<TOperation, 27> Operations{{
    {"SetTextAlign+Textout",
     [](TRyxCanvas& c, const TScaler& s) {
       // The alignment is set before the text, so the recording must replay it before the Textout
       // that follows.
       c.SetTextAlign(platform::TA_RIGHT | platform::TA_BASELINE);
       c.Textout(s(300), s(120), QStringLiteral("Total"));
     }},
    {"Textout", [](TRyxCanvas& c, const TScaler& s) { c.Textout(s(30), s(45), "Hello"); }},
    {"MoveTo+LineTo",
     [](TRyxCanvas& c, const TScaler& s) {
       // Lines keep the pen's width in device pixels when played (only shapes scale it), so
       // this row draws with the one-pixel pen, which is the same everywhere.
       c.Pen().SetWidth(0);
       c.MoveTo(s(10), s(20));
       c.LineTo(s(400), s(25));
     }},
    {"PTextOut",
     [](TRyxCanvas& c, const TScaler& s) {
       const QString t = QStringLiteral("counted text");
       // Passes a view of the first seven characters, "counted", so the record must keep the given
       // count and not the whole string.
       c.PTextOut(s(12), s(300), QStringView(t).left(7));
     }},
    {"ExtTextout",
     [](TRyxCanvas& c, const TScaler& s) {
       // The clipping rectangle goes through R like every other rectangle, so it must be scaled on
       // playback as well.
       c.ExtTextout(s(50), s(60), platform::ETO_CLIPPED, s.R(TRect{40, 50, 240, 90}), u"clipped");
     }},
    {"TextRect",
     [](TRyxCanvas& c, const TScaler& s) {
       c.TextRect(s.R(TRect{20, 20, 200, 60}), s(25), s(22), "in a box");
     }},
    {"TextRect clear brush",
     [](TRyxCanvas& c, const TScaler& s) {
       // With a clear brush the text box gets no opaque background, which must survive the
       // recording too.
       c.Brush().SetStyle(platform::bsClear);
       c.TextRect(s.R(TRect{20, 20, 200, 60}), s(25), s(22), "see-through");
     }},
    {"FillRect",
     [](TRyxCanvas& c, const TScaler& s) {
       c.FillRect(s.R(TRect{5, 6, 305, 206}));
     }},
    {"Rectangle", [](TRyxCanvas& c, const TScaler& s) { c.Rectangle(s(10), s(10), s(90), s(60)); }},
    {"RoundRect", [](TRyxCanvas& c,
                     const TScaler& s) { c.RoundRect(s(10), s(10), s(90), s(60), s(12), s(12)); }},
    {"Ellipse", [](TRyxCanvas& c, const TScaler& s) { c.Ellipse(s(100), s(10), s(190), s(90)); }},
    {"StretchDraw",
     [](TRyxCanvas& c, const TScaler& s) {
       platform::TMemoryStream bmp;
       const QByteArray bytes = SmallBmp();
       bmp.Write(bytes.constData(), bytes.size());
       // Write leaves the stream's position at its end, so it is moved back to the start before
       // the bitmap reads from it.
       bmp.Seek(0, platform::soBeginning);
       platform::TBitmap picture;
       picture.LoadFromStream(bmp);
       c.StretchDraw(s.R(TRect{10, 10, 110, 60}), &picture);
     }},
    {"ShadeRect",
     [](TRyxCanvas& c, const TScaler& s) {
       c.ShadeRect(s.R(TRect{0, 0, 64, 32}), spMedium);
     }},
    {"SetFontAngle",
     [](TRyxCanvas& c, const TScaler& s) {
       // An angle in degrees. The recorded font carries it as an escapement in tenths, 900, as a
       // later test checks.
       c.SetFontAngle(90);
       c.Textout(s(100), s(400), "up");
     }},
    {"SetBkColor",
     [](TRyxCanvas& c, const TScaler& s) {
       c.SetBkColor(0x00336699);
       c.Textout(s(10), s(10), "on colour");
     }},
    {"TextJustify",
     [](TRyxCanvas& c, const TScaler& s) {
       const TRect r = s.R(TRect{10, 100, 410, 130});
       // The same rectangle is given twice, as the box to justify within and as the last argument.
       c.TextJustify(r, s(10), s(100), "spread these words out", false, r);
     }},
    {"StretchDrawBitmap",
     [](TRyxCanvas& c, const TScaler& s) {
       platform::TMemoryStream bmp;
       const QByteArray bytes = SmallBmp();
       bmp.Write(bytes.constData(), bytes.size());
       c.StretchDrawBitmap(s.R(TRect{20, 20, 120, 70}), &bmp);
     }},
    {"DrawCheckBox",
     [](TRyxCanvas& c, const TScaler& s) {
       c.DrawCheckBox(s.R(TRect{10, 10, 40, 40}), rcsCheck, platform::clGreen, s(3));
     }},
    {"Arc",
     [](TRyxCanvas& c, const TScaler& s) {
       // Arc, Chord and Pie share this bounding box and these radial points, so the three rows
       // differ only in the figure drawn.
       c.Arc(s(10), s(10), s(110), s(110), s(110), s(60), s(60), s(10));
     }},
    {"Chord",
     [](TRyxCanvas& c, const TScaler& s) {
       c.Chord(s(10), s(10), s(110), s(110), s(110), s(60), s(60), s(10));
     }},
    {"Pie",
     [](TRyxCanvas& c, const TScaler& s) {
       c.Pie(s(10), s(10), s(110), s(110), s(110), s(60), s(60), s(10));
     }},
    {"Polygon",
     [](TRyxCanvas& c, const TScaler& s) {
       const std::array<TPoint, 3> pts{s.P({10, 10}), s.P({100, 30}), s.P({40, 90})};
       c.Polygon(pts);
     }},
    {"Polyline",
     [](TRyxCanvas& c, const TScaler& s) {
       const std::array<TPoint, 4> pts{s.P({10, 10}), s.P({100, 30}), s.P({40, 90}),
                                       s.P({200, 200})};
       c.Polyline(pts);
     }},
    {"Print3of9Barcode",
     [](TRyxCanvas& c, const TScaler& s) {
       c.Brush().SetColor(platform::clBlack);
       c.Print3of9Barcode(s(20), s(20), s(300), s(60), s(2), s(6), false, false, "AB12");
     }},
    {"Print2of5Barcode vertical",
     [](TRyxCanvas& c, const TScaler& s) {
       c.Brush().SetColor(platform::clBlack);
       // The rectangle is 60 wide and 300 tall, and the last flag is set, so the bars run
       // vertically.
       c.Print2of5Barcode(s(20), s(20), s(60), s(300), s(2), s(6), false, true, "12345");
     }},
    {"Pen and brush styles",
     [](TRyxCanvas& c, const TScaler& s) {
       // The pen and brush are separate objects that live only inside this row and are handed to
       // the canvas by pointer.
       platform::TPen pen;
       pen.SetStyle(platform::psDash);
       pen.SetColor(platform::clBlue);
       pen.SetWidth(s(1));
       c.SetPen(&pen);
       platform::TBrush brush;
       brush.SetStyle(platform::bsDiagCross);
       brush.SetColor(platform::clGreen);
       c.SetBrush(&brush);
       c.Rectangle(s(10), s(10), s(200), s(100));
     }},
    {"Font change",
     [](TRyxCanvas& c, const TScaler& s) {
       platform::TFont font;
       font.SetName(QStringLiteral("Liberation Serif"));
       font.SetSize(20);
       font.SetStyle({platform::fsBold, platform::fsItalic});
       c.SetFont(&font);
       c.Textout(s(10), s(200), "Serif");
     }},
}};

struct TScaleCase {
  const char* Name;
  TScaler Scaler;
};

// The cases are the identity, a doubled playback scale, and a file recorded at a higher resolution
// than the device.
constexpr std::array<TScaleCase, 3> ScaleCases{{
    {"96 dpi at 100 %", {96, 96, 100}},
    {"96 dpi at 200 %", {96, 96, 200}},
    {"300 dpi file on a 96 dpi device", {300, 96, 100}},
}};

// The drawing calls of a DC, one line each.
QStringList DrawLines(const platform::TRecordingDC& dc) {
  QStringList lines;
  // Only drawing calls are kept, one string each and in order, so the comparison covers both the
  // calls and their sequence.
  for (const platform::TDcRecord& r : dc.DrawRecords())
    lines << r.ToString();
  return lines;
}

// A printer's context of a letter page at Dpi. (On a display the player places text at the
// printout's advances instead of the display font's, so that what shows is what prints; that
// has tests of its own.)
platform::TDeviceCaps DeviceCaps(int Dpi) {
  // Letter paper is 8.5 x 11 inches, given here in hundredths. At 96 dpi the page is 816 x 1056
  // pixels.
  return platform::TDeviceCaps::Raster(platform::MulDiv(850, Dpi, 100),
                                       platform::MulDiv(1100, Dpi, 100), Dpi, Dpi,
                                       platform::DT_RASPRINTER);
}

// For each resolution case and each operation, the row is drawn twice: once directly onto a
// recording device at the scaled coordinates, and once through the page-file round trip. The two
// resulting call lists must match line for line.
TEST(RyxCanvasRoundTrip, EveryOperationPlaysBackAsDrawnDirectly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const TScaleCase& sc : ScaleCases) {
    for (const TOperation& op : Operations) {
      SCOPED_TRACE(std::string(sc.Name) + ": " + op.Name);
      const TScaler& s = sc.Scaler;

      // Straight to a device.
      platform::TRecordingDC direct(DeviceCaps(s.DevDpi));
      {
        TRyxCanvas canvas;
        // The direct canvas takes the resolution the played page ends up at, 192 at 200 %, so
        // point sizes convert to the same pixels there as on playback.
        canvas.SetPixelsPerInchX(s.Dev());
        canvas.SetPixelsPerInchY(s.Dev());
        canvas.SetHandle(&direct);
        Tools(canvas, s);
        op.Draw(canvas, s);
      }

      // Canvas -> recorder -> file on disk -> loader -> player.
      const QString name = dir.filePath(QStringLiteral("roundtrip.ryx"));
      {
        TRyxOutput output;
        output.SetDestination(rdRyxFile);
        output.SetFileName(name);
        // The recording is made at the file's resolution and in unscaled coordinates. All scaling
        // happens later, in the player.
        output.SetPixelsPerInchX(s.FileDpi);
        output.SetPixelsPerInchY(s.FileDpi);
        output.BeginDoc();
        Tools(output.RyxCanvas(), Unscaled);
        op.Draw(output.RyxCanvas(), Unscaled);
        // EndDoc writes the file to disk, and the block then closes the driver before the file is
        // loaded back.
        output.EndDoc();
      }
      TRyxRyxFile loaded;
      loaded.LoadFromFile(name);
      // The playback scale is applied only here, on the loaded file.
      loaded.SetHorzScale(s.Scale);
      loaded.SetVertScale(s.Scale);
      platform::TRecordingDC played(DeviceCaps(s.DevDpi));
      loaded.PlayPage(&played, 1);

      const QStringList expected = DrawLines(direct);
      // A non-empty expectation keeps a row that draws nothing from passing trivially.
      EXPECT_FALSE(expected.isEmpty());
      EXPECT_EQ(DrawLines(played), expected);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// What the canvas does itself

// The file recorded by Draw.
std::unique_ptr<TRyxRyxFile> Record(const std::function<void(TRyxCanvas&)>& Draw) {
  // No file name is set, so nothing reaches the disk. The finished file in memory is handed to the
  // caller by ReleaseRyxFile.
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.BeginDoc();
  Draw(output.RyxCanvas());
  output.EndDoc();
  return output.ReleaseRyxFile();
}

TEST(RyxCanvas, EmptyTextDrawsNothingOnADeviceButIsRecorded) {
  platform::TRecordingDC dc;
  TRyxCanvas canvas;
  canvas.SetHandle(&dc);
  canvas.Textout(10, 10, QString());
  EXPECT_TRUE(dc.DrawRecords().empty());

  // In a page file it is a record 21: code, x, y and a string of length 0 (10 bytes).
  auto with = Record([](TRyxCanvas& c) { c.Textout(10, 10, QString()); });
  auto without = Record([](TRyxCanvas&) {});
  EXPECT_EQ(with->Stream()->Size() - without->Stream()->Size(), 10);
}

TEST(RyxCanvas, FontAngleIsTheEscapementOfTheRecordedFont) {
  auto file = Record([](TRyxCanvas& c) {
    c.SetFontAngle(90);
    // The escapement is in tenths of a degree, so 90 becomes 900.
    EXPECT_EQ(c.LogFont().lfEscapement, 900);
  });
  bool found = false;
  // Looks through the file's object table for a font object that carries the same escapement.
  for (int i = 0; i < file->ObjectCount(); ++i)
    if (file->Objects(i).ObjectType == rotFont && file->Objects(i).LogFont.Escapement == 900)
      found = true;
  EXPECT_TRUE(found);
}

TEST(RyxCanvas, FontHeightFollowsTheCanvasResolution) {
  TRyxCanvas canvas;
  canvas.SetPixelsPerInchY(600);
  canvas.Font().SetSize(12);
  // A negative lfHeight gives the character height: 12 points at 600 pixels per inch is 12 * 600 /
  // 72 = 100.
  EXPECT_EQ(canvas.LogFont().lfHeight, -100);
}

// Covers a null picture, an empty bitmap and empty streams, for each drawing entry point. Not a
// single call may reach the DC.
TEST(RyxCanvas, NothingIsDrawnWithoutAPictureOrStream) {
  platform::TRecordingDC dc;
  TRyxCanvas canvas;
  canvas.SetHandle(&dc);
  platform::TBitmap empty;
  platform::TMemoryStream nothing;
  canvas.Draw(0, 0, nullptr);
  canvas.Draw(0, 0, &empty);
  canvas.StretchDraw(TRect{0, 0, 10, 10}, &empty);
  canvas.DrawBitmap(0, 0, nullptr);
  canvas.DrawBitmap(0, 0, &nothing);
  canvas.StretchDrawBitmap(TRect{0, 0, 10, 10}, &nothing);
  canvas.RtfDraw(TRect{0, 0, 10, 10}, &nothing, 0, 0, true);
  EXPECT_TRUE(dc.DrawRecords().empty());
}

TEST(RyxCanvas, RealisedObjectsAreFreedWithTheCanvas) {
  const int before = platform::GdiObjectCount();
  {
    platform::TRecordingDC dc;
    TRyxCanvas canvas;
    canvas.SetHandle(&dc);
    canvas.Font().SetSize(20);
    canvas.Pen().SetWidth(4);
    canvas.Brush().SetColor(platform::clRed);
    canvas.Rectangle(0, 0, 10, 10);
    // Drawing the rectangle realises the font, pen and brush as GDI objects, so the count rises
    // while the canvas lives and must return to the starting value once it is gone.
    EXPECT_GT(platform::GdiObjectCount(), before);
  }
  EXPECT_EQ(platform::GdiObjectCount(), before);
}

// ---------------------------------------------------------------------------------------------
// Destinations

TEST(RyxOutputNoWhere, ProducesNothingButKeepsTheDescriptions) {
  // With no destination there is neither a page file nor a device handle, yet the canvas still
  // updates its logical pen, brush and font. For example, 45 degrees becomes an escapement of 450.
  TRyxOutput output;
  output.SetDestination(rdNoWhere);
  output.BeginDoc();
  TRyxCanvas& c = output.RyxCanvas();
  c.Textout(1, 1, "lost");
  c.Pen().SetColor(platform::clRed);
  c.Brush().SetStyle(platform::bsClear);
  c.SetFontAngle(45);
  output.NewPage();
  output.EndDoc();
  EXPECT_EQ(output.RyxFile(), nullptr);
  EXPECT_EQ(output.Handle(), nullptr);
  EXPECT_EQ(c.LogPen().lopnColor, platform::ColorToRGB(platform::clRed));
  EXPECT_EQ(c.LogBrush().lbStyle, std::uint32_t(platform::BS_NULL));
  EXPECT_EQ(c.LogFont().lfEscapement, 450);
}

TEST(RyxOutputFile, WritesTheFileOnlyWhenAskedAndNamed) {
  struct TCase {
    const char* Name;
    TRyxDestination Destination;
    bool CreateFile;
    bool Named;
    bool Written;
  };
  constexpr TCase cases[] = {
      {"page file, named", rdRyxFile, true, true, true},
      {"page file, CreateFile off", rdRyxFile, false, true, false},
      {"page file, no name", rdRyxFile, true, false, false},
      {"preview with a name", rdPreview, true, true, false},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("out.ryx"));
    TRyxOutput output;
    output.SetDestination(tc.Destination);
    output.SetCreateFile(tc.CreateFile);
    // The file name is set only when the case is named. An unnamed page file and a preview must
    // not write anything.
    if (tc.Named) output.SetFileName(name);
    output.SetDescription(QStringLiteral("Sales"));
    output.BeginDoc();
    output.RyxCanvas().Textout(10, 10, "page 1");
    output.NewPage();
    output.RyxCanvas().Textout(10, 10, "page 2");
    output.EndDoc();
    EXPECT_EQ(QFile::exists(name), tc.Written);
    if (tc.Written) {
      TRyxRyxFile loaded;
      loaded.LoadFromFile(name);
      // BeginDoc opens page 1 and NewPage opens page 2, so a written file holds two pages and
      // keeps the description.
      EXPECT_EQ(loaded.PageCount(), 2);
      EXPECT_EQ(loaded.Description(), QStringLiteral("Sales"));
    }
  }
}

TEST(RyxOutputFile, AbortWritesThePagesMadeSoFar) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("partial.ryx"));
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.SetFileName(name);
  output.BeginDoc();
  output.NewPage();
  output.NewPage();
  // The page opened by BeginDoc plus the two from NewPage make three pages. Abort still writes
  // them to the named file.
  output.Abort();
  TRyxRyxFile loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded.PageCount(), 3);
}

TEST(RyxOutputFile, ASecondDocumentReplacesAnUntakenFile) {
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.BeginDoc();
  output.NewPage();
  output.EndDoc();
  // No name is set, so the file stays in memory with the driver. The next BeginDoc replaces it
  // with a new one instead of adding to it, and the page count drops back from 2 to 1.
  ASSERT_EQ(output.RyxFile()->PageCount(), 2);
  output.BeginDoc();
  output.EndDoc();
  EXPECT_EQ(output.RyxFile()->PageCount(), 1);
}

TEST(RyxOutputFile, PageSettingsOfTheDriverAreRecordedAtEachPage) {
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.BeginDoc();
  // The orientation changes after page 1 has begun, so page 1 keeps orientation 1 and only page 2
  // records 2. The settings are taken when each page starts.
  output.RyxPrinterSetup().SetOrientation(2);
  output.NewPage();
  output.EndDoc();
  auto file = output.ReleaseRyxFile();
  TRyxPrinterSetup first, second;
  file->GetPagePrinterInfo(first, 1);
  file->GetPagePrinterInfo(second, 2);
  EXPECT_EQ(first.Orientation(), 1);
  EXPECT_EQ(second.Orientation(), 2);
}

// A page file taken away during generation (a closed viewer) leaves the canvas drawing nowhere.
TEST(RyxOutputFile, AFileTakenAwayMidDocumentIsNowhere) {
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.BeginDoc();
  output.RyxCanvas().Textout(1, 1, "kept");
  std::unique_ptr<TRyxRyxFile> taken = output.ReleaseRyxFile();
  ASSERT_TRUE(taken);
  // After the release, the canvas keeps working but reaches no file. The logical pen still follows
  // the changes, as the check on width 5 shows.
  TRyxCanvas& c = output.RyxCanvas();
  c.Textout(1, 1, "dropped");
  c.Font().SetSize(30);
  c.Pen().SetWidth(5);
  c.Rectangle(0, 0, 5, 5);
  output.NewPage();
  output.EndDoc();
  output.Abort();
  EXPECT_EQ(c.LogPen().lopnWidth.X, 5);
  // EndDoc and Abort no longer affect the file that was taken, so it is still running and has only
  // its first page.
  EXPECT_TRUE(taken->Running());
  EXPECT_EQ(taken->PageCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// The viewer seam

class TFakeViewer : public platform::TComponent, public TRyxOutputViewer {
public:
  // Calls keeps the order of the driver's calls. Shown is the file being displayed, which the
  // viewer does not own. Owned holds the file once TakeRyxFile passes ownership over.
  QStringList Calls;
  TRyxRyxFile* Shown = nullptr;
  std::unique_ptr<TRyxRyxFile> Owned;

  platform::TComponent* ViewerComponent() override { return this; }
  void SetGenerating(bool Value) override {
    Calls << QStringLiteral("SetGenerating(%1)").arg(Value);
  }
  void SetRyxFile(TRyxRyxFile* RyxFile) override {
    Calls << QStringLiteral("SetRyxFile");
    Shown = RyxFile;
  }
  void Show() override { Calls << QStringLiteral("Show"); }
  void TakeRyxFile(std::unique_ptr<TRyxRyxFile> RyxFile) override {
    Calls << QStringLiteral("TakeRyxFile");
    Owned = std::move(RyxFile);
  }
};

class RyxOutputPreview : public ::testing::Test {
protected:
  void SetUp() override {
    // The factory creates the fake and keeps it in the fixture, so a test can inspect it or
    // destroy it to stand for closing the viewer.
    FPrevious = SetRyxViewerFactory([this](TRyxOutput&) -> TRyxOutputViewer* {
      Viewer = std::make_unique<TFakeViewer>();
      return Viewer.get();
    });
  }
  // Puts back the factory that was installed before, so tests that follow see no fake.
  void TearDown() override { SetRyxViewerFactory(std::move(FPrevious)); }

  std::unique_ptr<TFakeViewer> Viewer;

private:
  TRyxViewerFactory FPrevious;
};

TEST_F(RyxOutputPreview, TheViewerShowsTheFileWhileGeneratingAndTakesItAtTheEnd) {
  TRyxOutput output;
  output.SetDestination(rdPreview);
  output.BeginDoc();
  ASSERT_TRUE(Viewer);
  EXPECT_EQ(output.RyxViewer(), Viewer.get());
  EXPECT_EQ(Viewer->Shown, output.RyxFile());
  // At BeginDoc the viewer is marked as generating, given the file, and then shown, in that order.
  EXPECT_EQ(Viewer->Calls, QStringList({"SetGenerating(1)", "SetRyxFile", "Show"}));
  output.RyxCanvas().Textout(5, 5, "shown");
  output.NewPage();
  output.EndDoc();
  // At EndDoc the driver gives up the file, and the viewer owns the same object it was showing.
  // That file is finished with its two pages.
  EXPECT_EQ(output.RyxFile(), nullptr);
  ASSERT_TRUE(Viewer->Owned);
  EXPECT_EQ(Viewer->Owned.get(), Viewer->Shown);
  EXPECT_EQ(Viewer->Owned->PageCount(), 2);
  EXPECT_FALSE(Viewer->Owned->Running());
  // Skips the three calls made at BeginDoc. At the end the file is handed over before generating
  // is switched off.
  EXPECT_EQ(Viewer->Calls.mid(3), QStringList({"TakeRyxFile", "SetGenerating(0)"}));
}

TEST_F(RyxOutputPreview, AViewerClosedDuringGenerationLeavesTheFileWithTheDriver) {
  TRyxOutput output;
  output.SetDestination(rdPreview);
  output.BeginDoc();
  // Destroying the viewer stands for the user closing it. The driver must stop referring to it and
  // keep the file itself.
  Viewer.reset();
  EXPECT_EQ(output.RyxViewer(), nullptr);
  output.EndDoc();
  ASSERT_NE(output.RyxFile(), nullptr);
  EXPECT_EQ(output.RyxFile()->PageCount(), 1);
}

TEST(RyxOutputPreviewWithoutViewer, GeneratesIntoAFileTheDriverKeeps) {
  // A null factory means there is no viewer, so preview output stays with the driver. The previous
  // factory is restored at the end.
  TRyxViewerFactory previous = SetRyxViewerFactory(nullptr);
  TRyxOutput output;
  output.SetDestination(rdPreview);
  output.BeginDoc();
  output.EndDoc();
  EXPECT_EQ(output.RyxViewer(), nullptr);
  EXPECT_NE(output.RyxFile(), nullptr);
  SetRyxViewerFactory(std::move(previous));
}

// ---------------------------------------------------------------------------------------------
// The printer

class RyxOutputPrinter : public testing::ScriptedPrinterTest {
protected:
  void SetUp() override { Install({Office()}); }
  void TearDown() override {
    // The print offsets and their handler are shared across the file, so they are cleared for the
    // tests that follow.
    PrintOffsetX = 0;
    PrintOffsetY = 0;
    OnPrintOffset = nullptr;
    ScriptedPrinterTest::TearDown();
  }
};

TEST_F(RyxOutputPrinter, DrawsOnTheJobWithTheDescriptionAsTitle) {
  struct TCase {
    const char* Description;
    const char* Title;
  };
  // An empty description gives the job the title "Untitled Report".
  constexpr TCase cases[] = {{"Quarterly", "Quarterly"}, {"", "Untitled Report"}};
  for (const TCase& tc : cases) {
    TRyxOutput output;
    output.SetDescription(QString::fromUtf8(tc.Description));
    output.BeginDoc();
    output.RyxCanvas().Textout(100, 100, "printed");
    output.NewPage();
    output.RyxCanvas().Textout(100, 100, "second");
    output.EndDoc();
    // The job used is the last one the scripted backend recorded, which is this iteration's.
    const platform::TRecordedJob& job = *FBackend->Jobs().back();
    EXPECT_EQ(job.Info.Title, QString::fromUtf8(tc.Title));
    EXPECT_TRUE(job.Ended);
    ASSERT_EQ(job.Pages.size(), 2u);
    const auto page2 = job.Pages[1].DC->DrawRecords();
    ASSERT_EQ(page2.size(), 1u);
    EXPECT_EQ(page2[0].Text, QStringLiteral("second"));
    // The font is selected again on the new page.
    EXPECT_NE(page2[0].State.Font, 0u);
  }
}

TEST_F(RyxOutputPrinter, PrintOffsetsMoveTheOriginOfEveryPage) {
  // The office printer cannot print the outer 4.2 mm of the paper: at 600 dpi the logical
  // origin, the paper's corner, lies 99 device pixels left of and above the printable area's.
  // The offsets (1/300 inch) move it from there, 2 device pixels each at 600 dpi.
  struct TOffsetCase {
    const char* Name;
    int OffsetX, OffsetY;
    int OriginX, OriginY; // device pixels
  };
  // Offsets are in 1/300 inch, so at 600 dpi each unit is 2 pixels. 300 units is one inch, or 600
  // pixels; -150 units moves the origin 300 pixels up; 30 units moves it 60 pixels.
  constexpr TOffsetCase cases[] = {{"none", 0, 0, -99, -99},
                                   {"one inch right", 300, 0, -99 + 600, -99},
                                   {"half an inch up", 0, -150, -99, -99 - 300},
                                   {"a tenth of an inch each way", 30, 30, -99 + 60, -99 + 60}};
  for (const TOffsetCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    PrintOffsetX = tc.OffsetX;
    PrintOffsetY = tc.OffsetY;
    TRyxOutput output;
    // Sets 600 dpi both ways, the resolution the expected origins assume.
    output.RyxPrinterSetup().SetPrintQuality(600);
    output.RyxPrinterSetup().SetYResolution(600);
    output.BeginDoc();
    for (int page = 1; page <= 2; ++page) {
      SCOPED_TRACE(page);
      platform::HDC dc = output.Handle();
      ASSERT_NE(dc, nullptr);
      EXPECT_EQ(dc->GetDeviceCaps(platform::LOGPIXELSX), 600);
      EXPECT_EQ(dc->GetMapMode(), platform::MM_ANISOTROPIC);
      TPoint org;
      dc->GetViewportOrgEx(&org);
      EXPECT_EQ(org.X, tc.OriginX);
      EXPECT_EQ(org.Y, tc.OriginY);
      // NewPage is called only after page 1, so both pages are checked against the same expected
      // origin.
      if (page == 1) output.NewPage();
    }
    output.EndDoc();
  }
}

int OffsetCalls = 0;

TEST_F(RyxOutputPrinter, OnPrintOffsetSetsTheOffsetsOfEachPage) {
  OffsetCalls = 0;
  // The handler runs once per page and sets PrintOffsetX to 30 on page 1 and 60 on page 2. The
  // origins therefore differ by 30 units, which is MulDiv(30, dpi, 300) pixels.
  OnPrintOffset = [] { PrintOffsetX = ++OffsetCalls * 30; };
  TRyxOutput output;
  output.BeginDoc();
  TPoint first;
  output.Handle()->GetViewportOrgEx(&first);
  const int dpi = output.Handle()->GetDeviceCaps(platform::LOGPIXELSX);
  output.NewPage();
  TPoint second;
  output.Handle()->GetViewportOrgEx(&second);
  output.EndDoc();
  EXPECT_EQ(OffsetCalls, 2);
  EXPECT_EQ(second.X - first.X, platform::MulDiv(30, dpi, 300));
}

TEST_F(RyxOutputPrinter, AFailingEndOfJobIsKeptAsText) {
  // The scripted printer fails at EndDoc. The driver must not throw; it keeps the message as text
  // and leaves the printer not printing.
  FBackend->SetFailure(platform::TScriptedFailure::EndDoc, QStringLiteral("Out of paper"));
  TRyxOutput output;
  output.BeginDoc();
  EXPECT_NO_THROW(output.EndDoc());
  EXPECT_EQ(output.ExceptionText(), QStringLiteral("Out of paper"));
  EXPECT_FALSE(Prn().Printing());
}

TEST_F(RyxOutputPrinter, AbortDropsTheJob) {
  TRyxOutput output;
  output.BeginDoc();
  output.Abort();
  EXPECT_FALSE(Prn().Printing());
  EXPECT_TRUE(FBackend->Jobs().back()->Aborted);
}

// A driver given up in the middle of a job (an exception in the report) must not leave the
// printer busy for every later run.
TEST_F(RyxOutputPrinter, ADriverFreedDuringAJobAbortsIt) {
  {
    // The driver is destroyed during its job. The job must be aborted, and a fresh driver must
    // still be able to start and end a job of its own.
    TRyxOutput output;
    output.BeginDoc();
  }
  EXPECT_FALSE(Prn().Printing());
  EXPECT_TRUE(FBackend->Jobs().back()->Aborted);
  TRyxOutput next;
  EXPECT_NO_THROW(next.BeginDoc());
  next.EndDoc();
  EXPECT_TRUE(FBackend->Jobs().back()->Ended);
}

// The built-in PDF printer writes a file: the user names it, the job's title as the default (in
// the current folder, then in the folder of the PDF chosen last), with the question before an
// existing file is replaced; declining prints nothing.
TEST(RyxOutputPdfPrinter, AsksForTheFileName) {
  std::vector<std::unique_ptr<platform::TPrinterBackend>> backends;
  backends.push_back(std::make_unique<platform::TPdfFilePrinterBackend>());
  // Installs a printer whose only backend is the built-in PDF one, and restores the previous
  // printer at the end.
  auto previous = platform::SetPrinter(std::make_unique<platform::TPrinter>(std::move(backends)));
  QTemporaryDir dir;
  const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
  // The order matters: accepting first makes the chosen file's folder the default location for the
  // declined round.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "declined");
    auto services = std::make_unique<platform::TScriptedUiServices>();
    platform::TScriptedUiServices& ui = *services;
    auto previousUi = platform::SetUiServices(std::move(services));
    ui.ExpectFileDialog([&](platform::TFileDialogRequest& r) {
      EXPECT_TRUE(r.Save);
      EXPECT_TRUE(r.OverwritePrompt);
      EXPECT_EQ(
          r.FileName,
          (accept ? QDir::current() : QDir(dir.path())).filePath(QStringLiteral("Quarterly.pdf")));
      // The dialog hands back the chosen path and accepts or declines depending on the round.
      r.FileName = chosen;
      return accept;
    });
    TRyxOutput output;
    output.SetDescription(QStringLiteral("Quarterly"));
    if (accept) {
      output.BeginDoc();
      output.RyxCanvas().Textout(100, 100, "printed");
      output.EndDoc();
      EXPECT_EQ(output.ExceptionText(), QString());
      EXPECT_TRUE(QFileInfo(chosen).size() > 0);
      // The file is removed so the declined round can check that nothing is created.
      QFile::remove(chosen);
    } else {
      // Declining makes BeginDoc throw EAbort, and no job is started.
      EXPECT_THROW(output.BeginDoc(), platform::EAbort);
      EXPECT_FALSE(platform::Printer()->Printing());
      EXPECT_FALSE(QFileInfo::exists(chosen));
    }
    EXPECT_EQ(ui.Failures(), QStringList());
    EXPECT_EQ(ui.Pending(), 0);
    platform::SetUiServices(std::move(previousUi));
  }
  platform::SetPrinter(std::move(previous));
}

// Where nobody can answer (no display) the built-in PDF printer asks nothing: each job goes to
// the job's title with ".pdf" in the current folder, or the next free "TITLE (n).pdf", and the
// name is the job's own (the next job chooses again).
TEST(RyxOutputPdfPrinter, WithoutADisplayWritesTheTitleOrTheNextFreeName) {
  struct TNobodyToAsk : platform::TScriptedUiServices {
    // Reports that nobody can be asked, so the PDF printer must pick the name itself.
    bool CanAsk() const override { return false; }
  };
  std::vector<std::unique_ptr<platform::TPrinterBackend>> backends;
  backends.push_back(std::make_unique<platform::TPdfFilePrinterBackend>());
  auto previous = platform::SetPrinter(std::make_unique<platform::TPrinter>(std::move(backends)));
  auto services = std::make_unique<TNobodyToAsk>();
  const platform::TScriptedUiServices& ui = *services;
  auto previousUi = platform::SetUiServices(std::move(services));
  QTemporaryDir dir;
  const QString home = QDir::currentPath();
  // The current folder becomes the temporary one, where the names are chosen, and it is restored
  // at the end.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // An empty Quarterly.pdf already exists, so the first job must write "Quarterly (2).pdf". That
  // file then exists too, so the second job writes "Quarterly (3).pdf".
  QFile taken(dir.filePath(QStringLiteral("Quarterly.pdf")));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  for (const char* expected : {"Quarterly (2).pdf", "Quarterly (3).pdf"}) {
    SCOPED_TRACE(expected);
    TRyxOutput output;
    output.SetDescription(QStringLiteral("Quarterly"));
    output.BeginDoc();
    output.RyxCanvas().Textout(100, 100, "printed");
    output.EndDoc();
    EXPECT_EQ(output.ExceptionText(), QString());
    EXPECT_GT(QFileInfo(dir.filePath(QString::fromLatin1(expected))).size(), 0);
    // The printer keeps no output file name after the job, so each job chooses its name afresh.
    EXPECT_EQ(platform::Printer()->OutputFile(), QString());
  }
  // The existing file stays empty, which shows it was never overwritten.
  EXPECT_EQ(taken.size(), 0);
  EXPECT_EQ(ui.Asked(), QStringList());
  QDir::setCurrent(home);
  platform::SetUiServices(std::move(previousUi));
  platform::SetPrinter(std::move(previous));
}

} // namespace
} // namespace ryx
