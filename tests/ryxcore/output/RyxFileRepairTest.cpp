// Tests of page-file behaviour the viewer relies on: the start settings after a failed write,
// a record code in the last two bytes of a page, an empty last page, registered record types
// played into an export filter, and bar codes in thousandths of an inch on a display.
#include "ryxcore/output/RyxFile.h"

#include "tests/ryxcore/output/ViewerSupport.h"

#include "ryxcore/output/RyxXport.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Streams.h"

#include <QTemporaryDir>

namespace ryx {
namespace {

// EndDoc cannot create the file because its folder does not exist. The recorded document must
// still save under another name with both pages and with the copies count it started with (1), not
// the 4 set on page 1.
TEST(RyxFileRepairTest, AFailedWriteLeavesTheStartSettingsForTheNextSave) {
  QTemporaryDir dir;
  TRyxRyxFile file;
  file.SetCreateFile(true);
  file.SetFileName(dir.filePath(QStringLiteral("missing/folder/out.ryx")));
  file.BeginDoc();
  file.RyxPrinterSetup().SetCopies(4);
  file.NewPage();
  EXPECT_THROW(file.EndDoc(), platform::EFCreateError);
  const QString good = dir.filePath(QStringLiteral("out.ryx"));
  file.SaveToFile(good);
  TRyxRyxFile loaded;
  loaded.LoadFromFile(good);
  EXPECT_EQ(loaded.RyxPrinterSetup().Copies(), 1) << "the settings the document started with";
  EXPECT_EQ(loaded.PageCount(), 2);
}

TEST(RyxFileRepairTest, ACodeInTheLastTwoBytesEndsThePage) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.Textout(5, 6, QStringLiteral("shown"));
  file.EndDoc();
  // The page-end code becomes a rectangle without its payload.
  TRyxStream& stream = *file.Stream();
  // Seek two bytes before the end, where the final page-end code sits, and overwrite it with the
  // rectangle code, so the player meets a record whose payload lies past the end of the stream.
  stream.Seek(stream.Size() - 2, platform::soBeginning);
  const std::uint16_t code = RyxRecRectangle;
  stream.WriteBuffer(&code, sizeof code);
  platform::TRecordingDC dc;
  // Playing must stop at the cut record without throwing, and the earlier text must be the only
  // drawing.
  EXPECT_NO_THROW(file.PlayPage(&dc, 1));
  QStringList texts;
  for (const platform::TDcRecord& r : dc.DrawRecords())
    texts << r.Op;
  EXPECT_EQ(texts, QStringList{QStringLiteral("TextOutW")});
}

TEST(RyxFileRepairTest, LoadsAFileWhoseLastPageStartsWhereTheRecordsEnd) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.Textout(5, 6, QStringLiteral("first"));
  file.NewPage();
  file.EndDoc();
  // Pos of page 2 is its offset in the record stream, so cut is the number of bytes page 2 takes
  // at the end of that stream. The saved file ends with the stream, so chopping cut bytes leaves
  // page 2 starting exactly where the records end.
  const std::int64_t cut = file.Stream()->Size() - file.Pages()[1].Pos;
  platform::TMemoryStream saved;
  file.SaveToStream(saved);
  QByteArray bytes(int(saved.Size()), '\0');
  saved.SetPosition(0);
  saved.ReadBuffer(bytes.data(), bytes.size());
  bytes.chop(int(cut));
  platform::TMemoryStream damaged;
  damaged.WriteBuffer(bytes.constData(), bytes.size());
  TRyxRyxFile loaded;
  ASSERT_NO_THROW(loaded.LoadFromStream(damaged));
  EXPECT_EQ(loaded.PageCount(), 2);
  platform::TRecordingDC dc;
  // One recording context serves both plays: page 2 adds nothing, then page 1 adds its single
  // text, so the total is 1.
  loaded.PlayPage(&dc, 2);
  EXPECT_TRUE(dc.DrawRecords().empty());
  loaded.PlayPage(&dc, 1);
  EXPECT_EQ(dc.DrawRecords().size(), 1u);
}

// Set by NoteDc, the handler registered for record type 60, so the test can see which device
// context the player handed to it.
platform::HDC HandlerDc = nullptr;
void NoteDc(platform::HDC Dc, TRyxRyxFile*) {
  HandlerDc = Dc;
}

TEST(RyxFileRepairTest, RegisteredRecordsGetTheDeviceContextAlsoWhenExporting) {
  // Registrations are global, so they are cleared before the test and again before the check to
  // keep type 60 from reaching other tests.
  RyxClearRecordTypes();
  RyxAddRecordType(60, &NoteDc);
  TRyxRyxFile file;
  file.BeginDoc();
  file.WriteType(60);
  file.EndDoc();
  platform::TComponentPtr<TRyxExportFilter> filter(
      platform::TComponent::Create<TRyxExportFilter>(nullptr));
  file.SetExportFilter(filter.get());
  file.SetExporting(true);
  platform::TRecordingDC dc;
  // Reset so that a value left by an earlier run cannot satisfy the check.
  HandlerDc = nullptr;
  file.PlayPage(&dc, 1);
  RyxClearRecordTypes();
  EXPECT_EQ(HandlerDc, &dc);
}

// The widths of the bars of a Code 39 "1" played on a device (pixels).
std::vector<int> BarWidths(TRyxRyxFile& File, const platform::TDeviceCaps& Caps, int Zoom) {
  // Both scales are set before each play, so a zoom from an earlier case does not carry into the
  // next; 100 keeps the device size and 200 doubles it.
  platform::TRecordingDC dc(Caps);
  File.SetHorzScale(Zoom);
  File.SetVertScale(Zoom);
  File.PlayPage(&dc, 1);
  std::vector<int> widths;
  // Only FillRect records with at least four arguments count; a bar's width is the third argument
  // minus the first.
  for (const platform::TDcRecord& r : dc.DrawRecords())
    if (r.Op == QLatin1String("FillRect") && r.Args.size() >= 4)
      widths.push_back(int(r.Args[2] - r.Args[0]));
  return widths;
}

TEST(RyxFileRepairTest, BarCodesInInchesShowAtThePrintedWidthOnADisplay) {
  // Narrow 10/1000 inch, wide 30/1000 inch, recorded at 300 pixels per inch.
  TRyxRyxFile file;
  // The file is recorded at 300 pixels per inch, and the narrow 10 and wide 30 passed to
  // Print3of9Barcode must be rescaled for each device it is played on.
  file.SetPixelsPerInchX(300);
  file.SetPixelsPerInchY(300);
  file.BeginDoc();
  platform::TBrush brush;
  file.SetBrush(&brush);
  file.Print3of9Barcode(300, 300, 0, 150, 10, 30, true, false, QStringLiteral("1"));
  file.EndDoc();
  const auto display = [](int Dpi) {
    return platform::TDeviceCaps::Raster(2000, 2000, Dpi, Dpi, platform::DT_RASDISPLAY);
  };
  const auto printer = [](int Dpi) {
    return platform::TDeviceCaps::Raster(4000, 4000, Dpi, Dpi, platform::DT_RASPRINTER);
  };
  const struct {
    platform::TDeviceCaps Caps;
    int Zoom;
    int Narrow, Wide;
  } cases[] = {
      {printer(300), 100, 3, 9},
      {printer(600), 100, 6, 18},
      // 96 pixels per inch: MulDiv(10, 96, 1000) = 1 and MulDiv(30, 96, 1000) = 3.
      {display(96), 100, 1, 3},
      {display(96), 200, 2, 6},
      {display(300), 100, 3, 9},
  };
  // Code 39 bars have two widths, so the smallest filled rectangle is a narrow bar and the largest
  // a wide one: at 600 dpi, 10/1000 inch is 6 pixels and 30/1000 is 18.
  for (const auto& c : cases) {
    const std::vector<int> widths = BarWidths(file, c.Caps, c.Zoom);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(*std::min_element(widths.begin(), widths.end()), c.Narrow)
        << c.Caps.LogPixelsX << " dpi at " << c.Zoom;
    EXPECT_EQ(*std::max_element(widths.begin(), widths.end()), c.Wide)
        << c.Caps.LogPixelsX << " dpi at " << c.Zoom;
  }
}

} // namespace
} // namespace ryx
