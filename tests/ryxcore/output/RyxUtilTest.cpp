// Drawing and device helpers: the calls each helper makes on a recording context (traces kept as
// tables), their pixels on images at 96 and 300 pixels per inch, the chunked pointer list, the
// placeable-metafile header, string helpers, temporary files, the ancestor test and the abort
// question. A test sheet is written as PNG files for a person to look at.
#include "ryxcore/output/RyxUtil.h"

#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FixedFontService.h"
#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <vector>

// Lets googletest print QString values as quoted text in failure messages. It is found by
// argument-dependent lookup, so it stays outside the namespaces.
inline void PrintTo(const QString& S, std::ostream* Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace ryx {
namespace {

using platform::HDC;
using platform::TPoint;
using platform::TRect;

// ---------------------------------------------------------------------------------------------
// Traces on a recording context

// With the fixed font service at 50 %, a font of em height 20 advances 10 logical units a
// character, so the text widths in the traces are easy to count.
constexpr int EmHeight = 20;

// The font part of every text line of a trace: the same for every row, left out of the tables.
constexpr const char* FontState = " font=\"Arial\" h=-20 w=0 esc=0";

// Installs the fixed font service for each test and puts the previous service back afterwards, so
// that other tests keep their fonts.
class RyxUtilTraceTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPrevious = platform::SetFontService(platform::CreateFixedFontService(50));
  }
  void TearDown() override { platform::SetFontService(std::move(FPrevious)); }

  // The service replaced in SetUp, owned here until TearDown puts it back.
  std::unique_ptr<platform::TFontService> FPrevious;
};

// A recording context at 96 pixels per inch with a 20-unit font selected and the selection
// already out of the trace.
struct TTraceDc {
  platform::TRecordingDC Dc;
  platform::HFONT Font = 0;

  // A recording context of 816 x 1056 pixels (8.5 x 11 inches at 96 per inch). The font is
  // selected and then Clear empties the trace, so each row's trace starts with the helper's own
  // calls.
  explicit TTraceDc(int Dpi = 96) : Dc(platform::TDeviceCaps::Raster(816, 1056, Dpi, Dpi)) {
    platform::LOGFONTW lf;
    lf.lfHeight = -EmHeight;
    lf.SetFaceName(QStringLiteral("Arial"));
    Font = platform::CreateFontIndirectW(lf);
    Dc.SelectObject(Font);
    Dc.Clear();
  }
  // Selects the stock font first, so the font is never deleted while it is still selected.
  ~TTraceDc() {
    Dc.SelectObject(platform::GetStockObject(platform::SYSTEM_FONT));
    platform::DeleteObject(Font);
  }
  // Strips the font text from each line so the expected tables need not repeat it.
  QStringList Lines() const {
    QStringList lines = Dc.Lines();
    for (QString& line : lines)
      line.remove(QLatin1String(FontState));
    return lines;
  }
};

// A 4 x 3 bitmap, all red.
std::unique_ptr<platform::TBitmap> RedBitmap() {
  // 4 x 3 pixels, so the traces can tell a stretched drawing from a natural-size one.
  auto bitmap = std::make_unique<platform::TBitmap>();
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  bitmap->SetImage(image);
  return bitmap;
}

// A placeable metafile of 1 x 0.5 inch (bounding box 1000 x 500 at 1000 units an inch) holding
// one rectangle over its whole box.
QByteArray RectangleMetafile() {
  // RyxFillPlaceHead fills the key and checksum; the box and units set here stay as they are. The
  // record words follow the header in little-endian order, whatever the host's byte order.
  TRyxPlaceMetaHeader head;
  head.BBox[2] = 1000;
  head.BBox[3] = 500;
  head.Inch = 1000;
  RyxFillPlaceHead(head);
  // Copies the header struct as raw bytes, so its in-memory layout is what the metafile reader
  // sees.
  QByteArray bytes(reinterpret_cast<const char*>(&head), sizeof head);
  const auto words = [&](std::initializer_list<std::uint16_t> values) {
    for (std::uint16_t v : values) {
      const std::uint16_t le = qToLittleEndian(v);
      bytes.append(reinterpret_cast<const char*>(&le), 2);
    }
  };
  // Header: type 1, 9 words, version 3.0, 19 words in all, no objects, longest record 7 words.
  words({1, 9, 0x0300, 19, 0, 0, 7, 0, 0});
  words({7, 0, 0x041B, 500, 1000, 0, 0}); // Rectangle: bottom, right, top, left
  words({3, 0, 0});                       // end of file
  return bytes;
}

// One traced call: Run draws on a recording context made at Dpi, and Expected lists the trace
// lines with the font part removed.
struct TTraceCase {
  const char* Name;
  int Dpi;
  std::function<void(HDC)> Run;
  std::vector<const char*> Expected;
};

const TPoint Triangle[3] = {{0, 0}, {10, 0}, {5, 5}};

// In the scale rows, the viewport extent is the third and fourth argument times the zoom in
// percent: 5 x 50 % = 2.5 rounds to 2 and 7 x 50 % = 3.5 to 4. At 100 % with equal extents, only
// the map mode is set. RyxSetOrigin sets the viewport origin to the resolution times the third
// argument over the first, and times the fourth over the second: 600 x 150 / 300 = 300 and 600 x
// 300 / 300 = 600.
const std::vector<TTraceCase> TraceCases = {
    {"ScaleRoundsViewportHalvesToEven",
     96,
     [](HDC Dc) { RyxScale(Dc, 10, 10, 5, 7, 50, 50); },
     {"SetMapMode(8)", "SetWindowExtEx(10, 10)", "SetViewportExtEx(2, 4)"}},
    {"ScaleIdentityChangesOnlyMapMode",
     96,
     [](HDC Dc) { RyxScale(Dc, 100, 100, 100, 100, 100, 100); },
     {"SetMapMode(8)"}},
    {"ScaleEqualExtentsOtherZoom",
     96,
     [](HDC Dc) { RyxScale(Dc, 100, 100, 100, 100, 150, 100); },
     {"SetMapMode(8)", "SetWindowExtEx(100, 100)", "SetViewportExtEx(150, 100)"}},
    {"SetOriginOn600DpiPrinter",
     600,
     [](HDC Dc) { RyxSetOrigin(Dc, 300, 300, 150, 300); },
     {"SetViewportOrgEx(300, 600)"}},
    {"ShadeNoneDrawsNothing",
     96,
     [](HDC Dc) {
       // No shading makes no call at all, not even the background mode.
       RyxShadeRect(Dc, TRect{0, 0, 16, 8}, spNone);
     },
     {}},
    {"ShadeFillsTransparently",
     96,
     [](HDC Dc) {
       // Shading sets the background mode and fills the whole rectangle in one call.
       RyxShadeRect(Dc, TRect{0, 0, 16, 8}, spDark);
     },
     {"SetBkMode(1)", "FillRect(0, 0, 16, 8)"}},
    {"CheckCrossInFivePixelBox",
     96,
     [](HDC Dc) {
       // A box from 10 to 14 is 5 pixels. Its margin is max(5 x 10 %, 2) = 2, so each stroke runs
       // from 12 to 13. The trace prints colours blue byte first, so red shows as 0000FF. The pen
       // selected before the call is selected again at the end.
       RyxDrawCheckBox(Dc, TRect{10, 10, 14, 14}, rcsCross, platform::clRed, 1);
     },
     {"SelectObject(pen=PS_SOLID/1/0000FF)", "SetROP2(13)", "MoveToEx(12, 12)",
      "LineTo(13, 13) pen=PS_SOLID/1/0000FF cp=(12,12)", "MoveToEx(13, 12)",
      "LineTo(12, 13) pen=PS_SOLID/1/0000FF cp=(13,12)", "SelectObject(pen=PS_SOLID/0/000000)"}},
    {"CheckMark",
     96,
     [](HDC Dc) {
       // The box is 100 wide and 50 high. The margin is 10 % of a side and the tick 20 %. The mark
       // starts at (100 - 20, 0 + 5) = (80, 5) and reaches its vertex at (10 + 2 x 20, 50 - 5) =
       // (50, 45). It ends at x = 10 + 20 = 30.
       RyxDrawCheckBox(Dc, TRect{0, 0, 99, 49}, rcsCheck, platform::clBlue, 3);
     },
     {"SelectObject(pen=PS_SOLID/3/FF0000)", "SetROP2(13)", "MoveToEx(80, 5)",
      "LineTo(50, 45) pen=PS_SOLID/3/FF0000 cp=(80,5)",
      "LineTo(30, 25) pen=PS_SOLID/3/FF0000 cp=(50,45)", "SelectObject(pen=PS_SOLID/0/000000)"}},
    {"CheckUnknownStyleDrawsNoLine",
     96,
     [](HDC Dc) {
       // A style value beyond the two known ones still selects and restores the pen, but draws no
       // line.
       RyxDrawCheckBox(Dc, TRect{0, 0, 99, 49}, TRyxCheckStyle(2), platform::clBlack, 1);
     },
     {"SelectObject(pen=PS_SOLID/1/000000)", "SetROP2(13)", "SelectObject(pen=PS_SOLID/0/000000)"}},
    {"Arc",
     96,
     [](HDC Dc) { RyxDrawShapeType(Dc, dtArc, 0, 0, 10, 10, 10, 5, 5, 0); },
     {"Arc(0, 0, 10, 10, 10, 5, 5, 0) pen=PS_SOLID/0/000000"}},
    {"Chord",
     96,
     [](HDC Dc) { RyxDrawShapeType(Dc, dtChord, 0, 0, 10, 10, 10, 5, 5, 0); },
     {"Chord(0, 0, 10, 10, 10, 5, 5, 0) pen=PS_SOLID/0/000000 brush=BS_SOLID/FFFFFF"}},
    {"Pie",
     96,
     [](HDC Dc) { RyxDrawShapeType(Dc, dtPie, 0, 0, 10, 10, 10, 5, 5, 0); },
     {"Pie(0, 0, 10, 10, 10, 5, 5, 0) pen=PS_SOLID/0/000000 brush=BS_SOLID/FFFFFF"}},
    {"UnknownShapeDrawsNothing",
     96,
     [](HDC Dc) { RyxDrawShapeType(Dc, TRyxDrawType(3), 0, 0, 10, 10, 10, 5, 5, 0); },
     {}},
    {"Polygon",
     96,
     [](HDC Dc) { RyxPolyDrawType(Dc, ptPolygon, Triangle, 3); },
     {"Polygon(3, 0, 0, 10, 0, 5, 5) pen=PS_SOLID/0/000000 brush=BS_SOLID/FFFFFF"}},
    {"Polyline",
     96,
     [](HDC Dc) { RyxPolyDrawType(Dc, ptPolyLine, Triangle, 3); },
     {"Polyline(3, 0, 0, 10, 0, 5, 5) pen=PS_SOLID/0/000000"}},
    {"UnknownPolyDrawsNothing",
     96,
     [](HDC Dc) { RyxPolyDrawType(Dc, TRyxPolyType(2), Triangle, 3); },
     {}},
    // "a b c" is 50 wide; the room from X to Rect.Right is 60: the blanks take 5 and 5.
    {"JustifyStretchTenMore",
     96,
     [](HDC Dc) {
       // The trailing blanks are neither drawn nor counted in the natural width. Each character is
       // drawn alone while the current position updates. A MoveToEx comes only before a word whose
       // start was pushed right. The alignment ends as TA_LEFT|TA_TOP, without the
       // current-position flag.
       RyxTextJustify(Dc, TRect{0, 0, 60, 20}, 0, 0, QStringLiteral("a b c  "), false,
                      TRect{0, 0, 60, 20});
     },
     {"SetTextAlign(TA_LEFT|TA_TOP|TA_UPDATECP)", "MoveToEx(0, 0)",
      "TextOutW(0, 0, \"a\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(0,0)",
      "TextOutW(10, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(10,0)",
      "MoveToEx(25, 0)",
      "TextOutW(25, 0, \"b\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(25,0)",
      "TextOutW(35, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(35,0)",
      "MoveToEx(50, 0)",
      "TextOutW(50, 0, \"c\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(50,0)",
      "SetTextAlign(TA_LEFT|TA_TOP)"}},
    // Eleven more: 5 and 6, the last blank takes the remainder and "c" ends at Rect.Right.
    {"JustifyStretchElevenMore",
     96,
     [](HDC Dc) {
       // 11 / 2 gives the first blank 5 extra, and the last gets the remaining 6, so "b" lands at
       // 25 and "c" at 51.
       RyxTextJustify(Dc, TRect{0, 0, 61, 20}, 0, 0, QStringLiteral("a b c"), false,
                      TRect{0, 0, 61, 20});
     },
     {"SetTextAlign(TA_LEFT|TA_TOP|TA_UPDATECP)", "MoveToEx(0, 0)",
      "TextOutW(0, 0, \"a\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(0,0)",
      "TextOutW(10, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(10,0)",
      "MoveToEx(25, 0)",
      "TextOutW(25, 0, \"b\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(25,0)",
      "TextOutW(35, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(35,0)",
      "MoveToEx(51, 0)",
      "TextOutW(51, 0, \"c\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(51,0)",
      "SetTextAlign(TA_LEFT|TA_TOP)"}},
    // The end of a paragraph keeps its natural width.
    {"JustifyParagraphEndNaturalWidth",
     96,
     [](HDC Dc) {
       // With the paragraph flag set, "b" starts at 5 + 10 + 10 = 25, its natural place. A
       // MoveToEx is still issued before each word.
       RyxTextJustify(Dc, TRect{0, 0, 100, 20}, 5, 0, QStringLiteral("a b"), true,
                      TRect{0, 0, 100, 20});
     },
     {"SetTextAlign(TA_LEFT|TA_TOP|TA_UPDATECP)", "MoveToEx(5, 0)",
      "TextOutW(5, 0, \"a\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(5,0)",
      "TextOutW(15, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(15,0)",
      "MoveToEx(25, 0)",
      "TextOutW(25, 0, \"b\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(25,0)",
      "SetTextAlign(TA_LEFT|TA_TOP)"}},
    // A centred text 80 wide at X = 50 in a FullRect of 60: cut to 20..80 on both sides, each
    // blank narrowed by 10, and the context left left-aligned.
    {"JustifyCentredTooWideIsSqueezed",
     96,
     [](HDC Dc) {
       Dc->SetTextAlign(platform::TA_CENTER);
       // The natural width 80 exceeds the room 60 by 20, shared over the two blanks. Each blank
       // then takes no room: it is drawn at 40 and "b" starts at 40 as well, and "cc" ends at 80.
       RyxTextJustify(Dc, TRect{20, 0, 80, 10}, 50, 0, QStringLiteral("aa bb cc"), true,
                      TRect{20, 0, 80, 10});
     },
     {"SetTextAlign(TA_CENTER|TA_TOP)", "SetTextAlign(TA_LEFT|TA_TOP)",
      "SetTextAlign(TA_LEFT|TA_TOP|TA_UPDATECP)", "MoveToEx(20, 0)",
      "TextOutW(20, 0, \"a\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(20,0)",
      "TextOutW(30, 0, \"a\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(30,0)",
      "TextOutW(40, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(40,0)",
      "MoveToEx(40, 0)",
      "TextOutW(40, 0, \"b\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(40,0)",
      "TextOutW(50, 0, \"b\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(50,0)",
      "TextOutW(60, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(60,0)",
      "MoveToEx(60, 0)",
      "TextOutW(60, 0, \"c\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(60,0)",
      "TextOutW(70, 0, \"c\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(70,0)",
      "SetTextAlign(TA_LEFT|TA_TOP)"}},
    // Right-aligned: drawn from the last character leftwards, the alignment kept.
    {"JustifyRightAligned",
     96,
     [](HDC Dc) {
       // Drawing starts at X = 100 with the last character and moves left 10 per character. The
       // right alignment is restored at the end, not a left one.
       Dc->SetTextAlign(platform::TA_RIGHT);
       RyxTextJustify(Dc, TRect{0, 0, 200, 20}, 100, 0, QStringLiteral("a b"), true,
                      TRect{0, 0, 200, 20});
     },
     {"SetTextAlign(TA_RIGHT|TA_TOP)", "SetTextAlign(TA_RIGHT|TA_TOP|TA_UPDATECP)",
      "MoveToEx(100, 0)",
      "TextOutW(100, 0, \"b\") align=TA_RIGHT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(100,0)",
      "TextOutW(90, 0, \" \") align=TA_RIGHT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(90,0)",
      "MoveToEx(80, 0)",
      "TextOutW(80, 0, \"a\") align=TA_RIGHT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(80,0)",
      "SetTextAlign(TA_RIGHT|TA_TOP)"}},
    // A character outside the basic plane (a surrogate pair) is drawn whole, never split.
    {"JustifyKeepsSurrogatePairs",
     96,
     [](HDC Dc) { RyxSetTextJustify(Dc, 0, 0, QString::fromUtf8("x \xF0\x9F\x98\x80 y"), 61); },
     {"SetTextAlign(TA_LEFT|TA_TOP|TA_UPDATECP)", "MoveToEx(0, 0)",
      "TextOutW(0, 0, \"x\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(0,0)",
      "TextOutW(10, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(10,0)",
      "MoveToEx(25, 0)",
      "TextOutW(25, 0, \"\xF0\x9F\x98\x80\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 "
      "bk=OPAQUE/FFFFFF cp=(25,0)",
      "TextOutW(35, 0, \" \") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(35,0)",
      "MoveToEx(50, 0)",
      "TextOutW(50, 0, \"y\") align=TA_LEFT|TA_TOP|TA_UPDATECP color=000000 bk=OPAQUE/FFFFFF "
      "cp=(50,0)",
      "SetTextAlign(TA_LEFT|TA_TOP)"}},
    // Pictures: the context's colours are kept, its state saved around the drawing.
    {"StretchDrawBitmapKeepsColours",
     96,
     [](HDC Dc) {
       // The colours set before the call show up again inside SaveDC, and RestoreDC(1) returns the
       // context to its state before the call.
       Dc->SetBkColor(platform::RGB(0, 255, 0));
       Dc->SetTextColor(platform::RGB(255, 0, 0));
       const auto bitmap = RedBitmap();
       RyxStretchDrawBitMap(Dc, TRect{0, 0, 8, 6}, bitmap.get());
     },
     {"SetBkColor(00FF00)", "SetTextColor(0000FF)", "SaveDC()", "MoveToEx(0, 0)",
      "SetBkColor(00FF00)", "SetTextColor(0000FF)",
      "StretchDIBits(0, 0, 8, 6, 0, 0, 4, 3, 13369376, image=4x3)", "RestoreDC(1)"}},
    {"DrawBitmapNaturalSize",
     96,
     [](HDC Dc) {
       // Drawn at 5, 7 at its own 4 x 3 size. Inside the saved state the colours are the context's
       // defaults, white background and black text.
       const auto bitmap = RedBitmap();
       RyxDrawBitMap(Dc, 5, 7, bitmap.get());
     },
     {"SaveDC()", "MoveToEx(0, 0)", "SetBkColor(FFFFFF)", "SetTextColor(000000)",
      "StretchDIBits(5, 7, 4, 3, 0, 0, 4, 3, 13369376, image=4x3)", "RestoreDC(1)"}},
    {"NullAndEmptyPicturesDrawNothing",
     96,
     [](HDC Dc) {
       // A null pointer, an empty bitmap and this metafile passed to RyxDrawMetaFile all leave the
       // trace empty.
       platform::TBitmap empty;
       RyxDrawBitMap(Dc, 0, 0, nullptr);
       RyxDrawBitMap(Dc, 0, 0, &empty);
       RyxStretchDrawBitMap(Dc, TRect{0, 0, 8, 8}, nullptr);
       RyxStretchDrawBitMap(Dc, TRect{0, 0, 8, 8}, &empty);
       platform::TMetafile metafile;
       metafile.LoadFromBytes(RectangleMetafile());
       RyxDrawMetaFile(Dc, TRect{0, 0, 8, 8}, &metafile);
     },
     {}},
};

// Each row gets a fresh context. The object count is compared while the row's context still holds
// its font, which is why one object more is expected. A save depth of 0 means every SaveDC was
// matched by a restore.
TEST_F(RyxUtilTraceTest, EachHelperMakesItsCalls) {
  for (const TTraceCase& row : TraceCases) {
    SCOPED_TRACE(row.Name);
    const int objects = platform::GdiObjectCount();
    TTraceDc dc(row.Dpi);
    row.Run(&dc.Dc);
    // Pens, brushes and bitmaps made for the call are deleted again (the font is the fixture's).
    EXPECT_EQ(platform::GdiObjectCount(), objects + 1);
    QStringList expected;
    for (const char* line : row.Expected)
      expected << QString::fromUtf8(line);
    EXPECT_EQ(dc.Lines(), expected) << dc.Dc.Dump().toStdString();
    EXPECT_EQ(dc.Dc.SaveDepth(), 0);
  }
}

// Device pixels of a logical point under the mapping of State (GDI's rounding).
TPoint ToDevice(const platform::TDcState& State, TPoint P) {
  // Maps one axis as GDI does, with MulDiv rounding. For example, a logical offset of 1000 with a
  // window extent of 1000 and a viewport extent of 96 gives 96 device pixels.
  const auto map = [](int L, int WinOrg, int WinExt, int VpOrg, int VpExt) {
    return VpOrg + platform::MulDiv(L - WinOrg, VpExt, WinExt);
  };
  return TPoint{
      map(P.X, State.WindowOrg.X, State.WindowExt.cx, State.ViewportOrg.X, State.ViewportExt.cx),
      map(P.Y, State.WindowOrg.Y, State.WindowExt.cy, State.ViewportOrg.Y, State.ViewportExt.cy)};
}

// A metafile drawn at a point takes its natural size there (1 x 0.5 inch at 96 pixels per inch)
// and is played inside the saved state.
TEST_F(RyxUtilTraceTest, DrawMetafileAtNaturalSize) {
  // At 96 pixels per inch the metafile's 1 x 0.5 inch box is 96 x 48 pixels, as asserted next.
  platform::SetScreenPixelsPerInch(96);
  platform::TMetafile metafile;
  metafile.LoadFromBytes(RectangleMetafile());
  ASSERT_EQ(metafile.Width(), 96);
  ASSERT_EQ(metafile.Height(), 48);
  TTraceDc dc;
  RyxDrawBitMap(&dc.Dc, 10, 20, &metafile);
  // Each drawing record keeps the context state at the time of its call. The rectangle's logical
  // corners, mapped through that state, must land on (10, 20) and (10 + 96, 20 + 48).
  const std::vector<platform::TDcRecord> draws = dc.Dc.DrawRecords();
  ASSERT_EQ(draws.size(), 1u) << dc.Dc.Dump().toStdString();
  ASSERT_EQ(draws[0].Op, QStringLiteral("Rectangle"));
  const platform::TDcState& state = draws[0].State;
  const TPoint topLeft = ToDevice(state, {int(draws[0].Args[0]), int(draws[0].Args[1])});
  const TPoint bottomRight = ToDevice(state, {int(draws[0].Args[2]), int(draws[0].Args[3])});
  EXPECT_EQ(topLeft, (TPoint{10, 20})) << dc.Dc.Dump().toStdString();
  EXPECT_EQ(bottomRight, (TPoint{106, 68})) << dc.Dc.Dump().toStdString();
  EXPECT_EQ(dc.Lines().first(), QStringLiteral("SaveDC()"));
  EXPECT_EQ(dc.Lines().last(), QStringLiteral("RestoreDC(1)"));
  EXPECT_EQ(dc.Dc.SaveDepth(), 0);
  // The mapping set for the metafile does not outlive the call.
  EXPECT_EQ(dc.Dc.GetMapMode(), platform::MM_TEXT);
}

// ---------------------------------------------------------------------------------------------
// Pixels at 96 and 300 pixels per inch

// Bounding box of the pixels that are not white.
QRect PaintedBox(const QImage& Image) {
  // The alpha byte is forced on before comparing, so only the colour channels decide whether a
  // pixel is white.
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if ((Image.pixel(x, y) | 0xFF000000u) != qRgb(255, 255, 255))
        box = box.united(QRect(x, y, 1, 1));
  return box;
}

// Runs each test at 96 and at 300 pixels per inch. Px scales lengths given at 96: Px(24) at 300 is
// 75.
class RyxUtilRasterTest : public ::testing::TestWithParam<int> {
protected:
  int Dpi() const { return GetParam(); }
  // Device pixels of a length given in pixels at 96 per inch.
  int Px(int Length96) const { return platform::MulDiv(Length96, Dpi(), 96); }
};

// One shade: Rows holds one byte per pattern row, the top bit being the leftmost pixel.
// DarkPerCell counts the 0 bits of the 8 x 8 cell; for example, Dark has 4 + 2 + 4 + 2 zeros in
// four rows, twice, which is 24.
struct TShadeCase {
  const char* Name;
  TRyxShadePercent Shade;
  std::array<std::uint8_t, 8> Rows; // 0 bits dark
  int DarkPerCell;                  // of 64
};

// The last row shows that a value above the named shades gets the Medium pattern.
constexpr std::array<TShadeCase, 7> ShadeCases = {{
    {"VeryDark", spVeryDark, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, 32},
    {"Dark", spDark, {0x55, 0xBB, 0x66, 0xDD, 0x55, 0xBB, 0x66, 0xDD}, 24},
    {"MedDark", spMedDark, {0xBB, 0xEE, 0x77, 0xDD, 0xBB, 0xEE, 0x77, 0xDD}, 16},
    {"Medium", spMedium, {0xFB, 0xF7, 0xBE, 0xDF, 0xFB, 0x7D, 0xEF, 0xBF}, 10},
    {"MedLight", spMedLight, {0xFF, 0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF}, 4},
    {"Light", spLight, {0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF}, 2},
    {"AboveLightShadesMedium",
     TRyxShadePercent(200),
     {0xFB, 0xF7, 0xBE, 0xDF, 0xFB, 0x7D, 0xEF, 0xBF},
     10},
}};

// Every pixel of the filled area follows the pattern (0 bits in the text colour, 1 bits in the
// background colour), the pattern keeps 8 x 8 device pixels at every resolution, and the right
// and bottom edges of the rectangle stay unpainted.
TEST_P(RyxUtilRasterTest, ShadePatterns) {
  // The expected bit is taken from absolute device coordinates (y % 8, x % 8), so the pattern must
  // be anchored to the surface origin, not to the rectangle's corner.
  constexpr int Left = 8, Top = 16, Size = 64;
  for (const TShadeCase& row : ShadeCases) {
    SCOPED_TRACE(row.Name);
    // Eight spare pixels right and below let PaintedBox show that the rectangle's right and bottom
    // edges are exclusive.
    gditest::TSurface surface(Left + Size + 8, Top + Size + 8, Dpi());
    surface.Dc->SetTextColor(platform::RGB(0, 0, 128));
    surface.Dc->SetBkColor(platform::RGB(255, 255, 0));
    RyxShadeRect(surface.Dc.get(), TRect{Left, Top, Left + Size, Top + Size}, row.Shade);
    EXPECT_EQ(surface.Dc->GetBkMode(), platform::TRANSPARENT);
    const QImage& image = surface.Done();
    int mismatches = 0;
    int darkInFirstCell = 0;
    for (int y = Top; y < Top + Size; ++y)
      for (int x = Left; x < Left + Size; ++x) {
        const bool dark = !((row.Rows[static_cast<size_t>(y % 8)] >> (7 - x % 8)) & 1);
        const QRgb want = dark ? qRgb(0, 0, 128) : qRgb(255, 255, 0);
        // Both colours count: 0 bits must be the text colour and 1 bits the background colour.
        if ((image.pixel(x, y) | 0xFF000000u) != want) ++mismatches;
        if (dark && x < Left + 8 && y < Top + 8) ++darkInFirstCell;
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(darkInFirstCell, row.DarkPerCell);
    EXPECT_EQ(PaintedBox(image), QRect(Left, Top, Size, Size));
  }
}

// With no shade, the background mode stays OPAQUE and no pixel changes.
TEST_P(RyxUtilRasterTest, ShadeNoneLeavesPixelsAndMode) {
  gditest::TSurface surface(32, 32, Dpi());
  RyxShadeRect(surface.Dc.get(), TRect{0, 0, 32, 32}, spNone);
  EXPECT_EQ(surface.Dc->GetBkMode(), platform::OPAQUE);
  EXPECT_TRUE(PaintedBox(surface.Done()).isEmpty());
}

// A cross spans from the margins to the far margins; its lines leave out their last pixels.
TEST_P(RyxUtilRasterTest, CheckBoxCross) {
  // The rectangle's right and bottom are inclusive, size - 1 past its start. The margin is 2 at 96
  // (24 x 10 % rounds down to 2) and 7 at 300 (75 x 10 %). The ink box's bottom is one pixel short
  // because each stroke leaves out its last pixel.
  const int size = Px(24);
  const int left = Px(10), top = Px(6);
  gditest::TSurface surface(left + size + Px(10), top + size + Px(10), Dpi());
  RyxDrawCheckBox(surface.Dc.get(), TRect{left, top, left + size - 1, top + size - 1}, rcsCross,
                  platform::clRed, 1);
  const QImage& image = surface.Done();
  const int m = std::max(size * 10 / 100, 2);
  EXPECT_EQ(gditest::InkBox(image),
            QRect(QPoint(left + m, top + m), QPoint(left + size - m, top + size - m - 1)));
  EXPECT_EQ(image.pixel(left + m, top + m) | 0xFF000000u, qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(left + size - m, top + m) | 0xFF000000u, qRgb(255, 0, 0));
}

// A check mark runs from the upper right down to its vertex, then up to the left.
TEST_P(RyxUtilRasterTest, CheckBoxCheck) {
  const int size = Px(24);
  const int left = Px(10), top = Px(6);
  gditest::TSurface surface(left + size + Px(10), top + size + Px(10), Dpi());
  RyxDrawCheckBox(surface.Dc.get(), TRect{left, top, left + size - 1, top + size - 1}, rcsCheck,
                  platform::clBlack, 1);
  const QImage& image = surface.Done();
  const int m = std::max(size * 10 / 100, 2);
  // The tick is 20 % of the size, at least 2: 4 at 96 and 15 at 300.
  const int t = std::max(size * 20 / 100, 2);
  const QRect box = gditest::InkBox(image);
  EXPECT_EQ(box.right(), left + size - t);
  EXPECT_EQ(box.top(), top + m);
  EXPECT_EQ(box.bottom(), top + size - m);
  EXPECT_GE(box.left(), left + m + t);
  EXPECT_LE(box.left(), left + m + t + 1);
  // The vertex pixel at (left + m + 2t, top + size - m) must be inked.
  EXPECT_TRUE(gditest::IsInk(image.pixel(left + m + 2 * t, top + size - m)));
}

// Pie and chord are filled, arc and polyline only outlined, the polygon filled.
TEST_P(RyxUtilRasterTest, ArcsAndPolygons) {
  // Probes are written at 96 pixels per inch and scaled by p. The arc's start point (D, D/2) and
  // end point (D/2, 0) bound the top-right quarter, so only probes there may be ink.
  const int d = Px(100);
  struct TProbe {
    int X, Y; // at 96 pixels per inch
    bool Ink;
  };
  struct TShapeCase {
    const char* Name;
    std::function<void(HDC, int)> Draw;
    std::vector<TProbe> Probes;
  };
  const auto p = [this](int V) { return Px(V); };
  const std::vector<TShapeCase> cases = {
      {"Pie",
       [](HDC Dc, int D) { RyxDrawShapeType(Dc, dtPie, 0, 0, D, D, D, D / 2, D / 2, 0); },
       {{75, 25, true}, {60, 45, true}, {25, 75, false}, {25, 25, false}, {75, 75, false}}},
      {"Chord",
       [](HDC Dc, int D) { RyxDrawShapeType(Dc, dtChord, 0, 0, D, D, D, D / 2, D / 2, 0); },
       {{85, 20, true}, {55, 40, false}, {25, 75, false}}},
      {"Arc",
       [](HDC Dc, int D) { RyxDrawShapeType(Dc, dtArc, 0, 0, D, D, D, D / 2, D / 2, 0); },
       {{75, 25, false}, {85, 20, false}, {25, 75, false}}},
      {"Polygon",
       [](HDC Dc, int D) {
         const TPoint points[3] = {{D / 10, D / 10}, {D * 9 / 10, D / 10}, {D / 2, D * 9 / 10}};
         RyxPolyDrawType(Dc, ptPolygon, points, 3);
       },
       {{50, 40, true}, {50, 10, true}, {10, 80, false}}},
      {"Polyline",
       [](HDC Dc, int D) {
         const TPoint points[3] = {{D / 10, D / 10}, {D * 9 / 10, D / 10}, {D / 2, D * 9 / 10}};
         RyxPolyDrawType(Dc, ptPolyLine, points, 3);
       },
       {{50, 40, false}, {50, 10, true}, {10, 80, false}}},
  };
  for (const TShapeCase& row : cases) {
    SCOPED_TRACE(row.Name);
    gditest::TSurface surface(d + 2, d + 2, Dpi());
    // A black brush is selected so that filled shapes leave ink. The old brush is selected again
    // before the new one is deleted.
    const platform::HBRUSH brush = platform::CreateSolidBrush(platform::RGB(0, 0, 0));
    const platform::HGDIOBJ oldBrush = surface.Dc->SelectObject(brush);
    row.Draw(surface.Dc.get(), d);
    surface.Dc->SelectObject(oldBrush);
    platform::DeleteObject(brush);
    const QImage& image = surface.Done();
    for (const TProbe& probe : row.Probes)
      EXPECT_EQ(gditest::IsInk(image.pixel(p(probe.X), p(probe.Y))), probe.Ink)
          << probe.X << "," << probe.Y;
  }
  // The arc's outline passes through the top-right quarter of the circle (45 degrees).
  gditest::TSurface surface(d + 2, d + 2, Dpi());
  RyxDrawShapeType(surface.Dc.get(), dtArc, 0, 0, d, d, d, d / 2, d / 2, 0);
  const QImage& image = surface.Done();
  // The ink must stay inside the top-right quarter, touching the top row and the right column d -
  // 1 of the bounding rectangle.
  const QRect box = gditest::InkBox(image);
  EXPECT_GE(box.left(), d / 2 - 1);
  EXPECT_LE(box.bottom(), d / 2 + 1);
  EXPECT_EQ(box.right(), d - 1);
  EXPECT_EQ(box.top(), 0);
}

// The origin is set in fractions of an inch, the scale stretches the viewport.
TEST_P(RyxUtilRasterTest, OriginAndScale) {
  const platform::HBRUSH black = platform::CreateSolidBrush(platform::RGB(0, 0, 0));
  {
    gditest::TSurface surface(Dpi(), Dpi(), Dpi());
    RyxSetOrigin(surface.Dc.get(), 4, 2, 1, 1); // 1/4 inch right, 1/2 inch down
    surface.Dc->FillRect(TRect{0, 0, 10, 10}, black);
    // The fill lands a quarter and a half inch in: 24 and 48 at 96 pixels per inch.
    EXPECT_EQ(gditest::InkBox(surface.Done()), QRect(Dpi() / 4, Dpi() / 2, 10, 10));
  }
  {
    gditest::TSurface surface(100, 100, Dpi());
    // 200 % across and 300 % down: the rectangle from 1 to 11 maps to 2..22 and 3..33, a 20 x 30
    // ink box.
    RyxScale(surface.Dc.get(), 100, 100, 100, 100, 200, 300);
    surface.Dc->FillRect(TRect{1, 1, 11, 11}, black);
    EXPECT_EQ(gditest::InkBox(surface.Done()), QRect(2, 3, 20, 30));
  }
  platform::DeleteObject(black);
}

// The queries answer the capabilities of the image the context paints on.
TEST_P(RyxUtilRasterTest, DeviceQueriesOfAnImage) {
  // The printable size and resolution come from the image. An image context counts as a screen
  // unless it is made with the raster-printer technology.
  QImage image(Px(200), Px(100), QImage::Format_RGB32);
  QImage paper(Px(200), Px(100), QImage::Format_RGB32);
  const auto dc = platform::TPainterDC::ForImage(&image, Dpi(), Dpi());
  EXPECT_EQ(RyxGetResolution(dc.get()), (TPoint{Dpi(), Dpi()}));
  EXPECT_EQ(RyxGetPrintableSize(dc.get()), (TPoint{Px(200), Px(100)}));
  EXPECT_TRUE(RyxIsScreen(dc.get()));
  const auto printer =
      platform::TPainterDC::ForImage(&paper, Dpi(), Dpi(), platform::DT_RASPRINTER);
  EXPECT_FALSE(RyxIsScreen(printer.get()));
}

// Names the instances At96 and At300.
INSTANTIATE_TEST_SUITE_P(Dpi, RyxUtilRasterTest, ::testing::Values(96, 300),
                         [](const ::testing::TestParamInfo<int>& Info) {
                           return "At" + std::to_string(Info.param);
                         });

// ---------------------------------------------------------------------------------------------
// Device queries and rectangles

struct TCapsCase {
  const char* Name;
  int Technology;
  bool Screen;
};

// Only the plotter and printer technologies are not screens.
constexpr std::array<TCapsCase, 5> CapsCases = {{
    {"Plotter", platform::DT_PLOTTER, false},
    {"Display", platform::DT_RASDISPLAY, true},
    {"Printer", platform::DT_RASPRINTER, false},
    {"Camera", platform::DT_RASCAMERA, true},
    {"Metafile", platform::DT_METAFILE, true},
}};

// The printable area is the physical offset plus the printable size: 150 + 4800 = 4950 and 75 +
// 3000 = 3075.
TEST(RyxUtilDevice, Queries) {
  for (const TCapsCase& row : CapsCases) {
    SCOPED_TRACE(row.Name);
    platform::TDeviceCaps caps;
    caps.Technology = row.Technology;
    caps.LogPixelsX = 600;
    caps.LogPixelsY = 300;
    caps.HorzRes = 4800;
    caps.VertRes = 3000;
    caps.PhysicalWidth = 5100;
    caps.PhysicalHeight = 3300;
    caps.PhysicalOffsetX = 150;
    caps.PhysicalOffsetY = 75;
    platform::TRecordingDC dc(caps);
    EXPECT_EQ(RyxIsScreen(&dc), row.Screen);
    EXPECT_EQ(RyxGetResolution(&dc), (TPoint{600, 300}));
    EXPECT_EQ(RyxGetPrintableSize(&dc), (TPoint{4800, 3000}));
    EXPECT_EQ(RyxGetPhysicalSize(&dc), (TPoint{5100, 3300}));
    EXPECT_EQ(RyxGetPhysicalOffset(&dc), (TPoint{150, 75}));
    EXPECT_EQ(RyxGetPrintableArea(&dc), (TRect{150, 75, 4950, 3075}));
  }
}

struct TScaleRectCase {
  const char* Name;
  int Dpi, DenomX, DenomY;
  TRect Rect;
  int ScaleX, ScaleY;
  TRect Expected;
};

constexpr std::array<TScaleRectCase, 4> ScaleRectCases = {{
    // Hundredths of an inch at 300 per inch; one inch wide including both edges.
    {"HundredthsAt300", 300, 100, 100, {100, 50, 199, 149}, 100, 100, {300, 150, 599, 449}},
    // Half scale at 96: 48 pixels an inch.
    {"HalfScaleAt96", 96, 100, 100, {100, 50, 199, 149}, 50, 50, {48, 24, 95, 71}},
    // Thirds of an inch at 100: 66.7 rounds to 67, 33.3 to 33.
    {"ThirdsRoundToNearest", 100, 3, 3, {2, 2, 2, 2}, 100, 100, {67, 67, 99, 99}},
    // Each axis with its own denominator and scale.
    {"AxesApart", 600, 1000, 10, {0, 0, 999, 9}, 100, 50, {0, 0, 599, 299}},
}};

// Each start edge is Value x Dpi x Scale / (Denom x 100), rounded. The inclusive end edge is
// (Right + 1) scaled the same way, minus 1. HundredthsAt300: 100 x 300 / 100 = 300, and (199 + 1)
// x 3 - 1 = 599. ThirdsRoundToNearest: 2 x 100 / 3 = 66.7 becomes 67, and 3 x 100 / 3 - 1 = 99.
TEST(RyxUtilDevice, ScaleRectIncludesEdges) {
  for (const TScaleRectCase& row : ScaleRectCases) {
    SCOPED_TRACE(row.Name);
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(100, 100, row.Dpi, row.Dpi));
    EXPECT_EQ(RyxScaleRect(&dc, row.DenomX, row.DenomY, row.Rect, row.ScaleX, row.ScaleY),
              row.Expected);
  }
}

// RyxGetObject returns the number of bytes it filled for a pen, and 0 for a null handle.
TEST(RyxUtilDevice, GetObjectReadsTheDescription) {
  const platform::HPEN pen = platform::CreatePen(platform::PS_DASH, 3, platform::RGB(1, 2, 3));
  platform::LOGPEN lp;
  EXPECT_EQ(RyxGetObject(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, std::uint32_t(platform::PS_DASH));
  EXPECT_EQ(lp.lopnWidth.X, 3);
  EXPECT_EQ(lp.lopnColor, platform::RGB(1, 2, 3));
  EXPECT_EQ(RyxGetObject(0, sizeof lp, &lp), 0);
  platform::DeleteObject(pen);
}

// ---------------------------------------------------------------------------------------------
// Pictures on a painted context

// A failing picture: saved as bytes no image reader knows.
class TBrokenGraphic : public platform::TGraphic {
public:
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  bool Empty() const override { return false; }
  void Draw(platform::TCanvas*, const TRect&) override {}
  void LoadFromBytes(QByteArrayView) override {}
  // Writes four bytes that are no image format, so drawing this graphic raises an error.
  void SaveToStream(platform::TStream& Stream) override { Stream.WriteBuffer("junk", 4); }
};

TEST(RyxUtilPicture, StretchedBitmapFillsTheRectangle) {
  gditest::TSurface surface(40, 40);
  const auto bitmap = RedBitmap();
  RyxStretchDrawBitMap(surface.Dc.get(), TRect{4, 6, 20, 30}, bitmap.get());
  RyxDrawBitMap(surface.Dc.get(), 30, 30, bitmap.get());
  const QImage& image = surface.Done();
  // The stretched bitmap covers 4..19 x 6..29, with right and bottom exclusive. The natural-size
  // one covers 30..33 x 30..32. Together they give a box from (4, 6), 30 wide and 27 high.
  EXPECT_EQ(PaintedBox(image), QRect(4, 6, 30, 27));
  EXPECT_EQ(image.pixel(4, 6) | 0xFF000000u, qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(19, 29) | 0xFF000000u, qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(20, 29) | 0xFF000000u, qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(33, 32) | 0xFF000000u, qRgb(255, 0, 0));
}

// A picture that cannot be drawn passes its error on and leaves the context as it was.
TEST(RyxUtilPicture, FailureRestoresTheContext) {
  // The background colour and position are set beforehand so that the test can see they are back
  // after each failing draw.
  platform::TRecordingDC dc;
  dc.SetBkColor(platform::RGB(1, 2, 3));
  dc.MoveToEx(7, 8);
  TBrokenGraphic broken;
  EXPECT_ANY_THROW(RyxStretchDrawBitMap(&dc, TRect{0, 0, 8, 8}, &broken));
  EXPECT_ANY_THROW(RyxDrawBitMap(&dc, 0, 0, &broken));
  EXPECT_EQ(dc.SaveDepth(), 0);
  EXPECT_EQ(dc.GetBkColor(), platform::RGB(1, 2, 3));
  TPoint position;
  dc.GetCurrentPositionEx(&position);
  EXPECT_EQ(position, (TPoint{7, 8}));
  EXPECT_TRUE(dc.DrawRecords().empty());
}

// ---------------------------------------------------------------------------------------------
// TRyxList

TEST(RyxUtilList, GrowsAcrossChunks) {
  // The list grows in chunks of 1000 items: 2500 items take three. The indexes checked are those
  // on each side of a chunk boundary.
  TRyxList list;
  std::vector<int> items(2500);
  for (int i = 0; i < 2500; ++i)
    EXPECT_EQ(list.Add(&items[static_cast<size_t>(i)]), i);
  EXPECT_EQ(list.Count(), 2500);
  EXPECT_EQ(list.ChunkCount(), 3);
  for (const int i : {0, 999, 1000, 1999, 2000, 2499})
    EXPECT_EQ(list.Items(i), &items[static_cast<size_t>(i)]) << i;

  // Exactly full chunks: the next item opens a new one.
  TRyxList full;
  // 2000 items fill exactly two chunks, so the next item opens a third.
  for (int i = 0; i < 2000; ++i)
    full.Add(nullptr);
  EXPECT_EQ(full.ChunkCount(), 2);
  full.Add(&items[0]);
  EXPECT_EQ(full.ChunkCount(), 3);
  EXPECT_EQ(full.Items(2000), &items[0]);
}

TEST(RyxUtilList, IndexErrorsNameTheIndex) {
  TRyxList list;
  int item = 0;
  struct TIndexCase {
    int Count;
    int Index;
  };
  // Index 1999 with 1500 items lies inside the second chunk yet beyond the count, so the bounds
  // check uses the count and not the chunk capacity. INT_MIN appears in the message unchanged.
  constexpr std::array<TIndexCase, 6> cases = {
      {{0, 0}, {3, -1}, {3, 3}, {1000, 1000}, {1500, 1999}, {1500, INT_MIN}}};
  for (const TIndexCase& row : cases) {
    list.Clear();
    for (int i = 0; i < row.Count; ++i)
      list.Add(&item);
    try {
      list.Items(row.Index);
      ADD_FAILURE() << "no error for index " << row.Index << " of " << row.Count;
    } catch (const platform::EListError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(row.Index));
    }
  }
}

// Clear frees the chunks and numbering starts again at 0.
TEST(RyxUtilList, ClearStartsAgain) {
  TRyxList list;
  int a = 0, b = 0;
  list.Add(&a);
  list.Add(&a);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ChunkCount(), 0);
  EXPECT_THROW(list.Items(0), platform::EListError);
  EXPECT_EQ(list.Add(&b), 0);
  EXPECT_EQ(list.Items(0), &b);
}

// ---------------------------------------------------------------------------------------------
// Placeable-metafile header

QByteArray Bytes(const TRyxPlaceMetaHeader& Header) {
  // The header struct as raw bytes, so the golden hex checks field order, packing and byte order
  // as well as the values.
  return QByteArray(reinterpret_cast<const char*>(&Header), sizeof Header);
}

// Key, Hmf and Reserved are set whatever they held; BBox and Inch stay the caller's.
TEST(RyxUtilPlaceHead, FillSetsKeyAndChecksum) {
  struct TFillCase {
    const char* Name;
    std::array<std::int16_t, 4> BBox;
    std::uint16_t Inch;
    const char* Golden; // the 22 bytes in hexadecimal
  };
  constexpr std::array<TFillCase, 3> cases = {{
      // CDD7 ^ 9AC6 ^ 03E8 ^ 01F4 ^ 05A0 = 50AD
      {"LetterBox", {0, 0, 1000, 500}, 1440, "d7cdc69a000000000000e803f401a00500000000ad50"},
      // CDD7 ^ 9AC6 ^ FFFF = A8EE
      {"NegativeLeft", {-1, 0, 0, 0}, 0, "d7cdc69a0000ffff000000000000000000000000eea8"},
      // CDD7 ^ 9AC6 = 5711
      {"Zero",
       {0, 0, 0, 0},
       0,
       "d7cdc69a00000000000000000000000000000000"
       "1157"},
  }};
  for (const TFillCase& row : cases) {
    SCOPED_TRACE(row.Name);
    TRyxPlaceMetaHeader head;
    head.Key = 0;
    head.Hmf = 77;
    head.Reserved = 0xDEADBEEF;
    head.CheckSum = 0xFFFF;
    std::copy(row.BBox.begin(), row.BBox.end(), head.BBox);
    head.Inch = row.Inch;
    RyxFillPlaceHead(head);
    // Whatever Key, Hmf, Reserved and CheckSum held beforehand, the bytes must equal the golden
    // ones.
    EXPECT_EQ(Bytes(head).toHex(), QByteArray(row.Golden));
  }
}

// RyxIsPlaceableMetaFile rewinds, reads one header and leaves the position after what it read.
// Position 22 follows a full header, even one with a wrong key. A shorter stream ends at its end.
TEST(RyxUtilPlaceHead, IsPlaceableReadsFromTheStart) {
  TRyxPlaceMetaHeader head;
  RyxFillPlaceHead(head);
  const QByteArray good = Bytes(head) + QByteArray(8, '\x01');
  QByteArray wrongKey = good;
  wrongKey[0] = '\0';
  struct TStreamCase {
    const char* Name;
    QByteArray Data;
    bool Placeable;
    std::int64_t PositionAfter;
  };
  const std::vector<TStreamCase> cases = {
      {"Header", good, true, 22},
      {"HeaderOnly", good.left(22), true, 22},
      {"ShortByOne", good.left(21), false, 21},
      {"WrongKey", wrongKey, false, 22},
      {"Empty", QByteArray(), false, 0},
  };
  for (const TStreamCase& row : cases) {
    SCOPED_TRACE(row.Name);
    platform::TMemoryStream stream;
    if (!row.Data.isEmpty()) stream.WriteBuffer(row.Data.constData(), row.Data.size());
    stream.Seek(0, platform::soEnd); // the helper rewinds first
    EXPECT_EQ(RyxIsPlaceableMetaFile(stream), row.Placeable);
    EXPECT_EQ(stream.Position(), row.PositionAfter);
  }
}

// ---------------------------------------------------------------------------------------------
// Strings and numbers

TEST(RyxUtilStrings, RightTrimAndEmpty) {
  // Only character 32 is trimmed, and only on the right. Tabs and no-break spaces stay. Text made
  // only of blanks trims to empty, and then RyxEmpty is true.
  struct TTrimCase {
    const char* Name;
    QString Text;
    QString Trimmed;
    bool Empty;
  };
  // 297 characters plus three blanks: 300 in all.
  const QString long300 = QString(297, QLatin1Char('x')) + QStringLiteral("   ");
  const std::vector<TTrimCase> cases = {
      {"TwoTrailingBlanks", QStringLiteral("a b  "), QStringLiteral("a b"), false},
      {"Blanks", QStringLiteral("   "), QString(), true},
      {"EmptyText", QString(), QString(), true},
      {"LeadingBlanksStay", QStringLiteral("  a"), QStringLiteral("  a"), false},
      {"OnlyCharacter32", QStringLiteral("a\t \u00A0"), QStringLiteral("a\t \u00A0"), false},
      {"TabIsNoBlank", QStringLiteral("\t"), QStringLiteral("\t"), false},
      {"Long", long300, QString(297, QLatin1Char('x')), false},
  };
  for (const TTrimCase& row : cases) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(RyxRightTrim(row.Text), row.Trimmed);
    EXPECT_EQ(RyxEmpty(row.Text), row.Empty);
  }
}

// INT_MIN is included because negating it overflows an int.
TEST(RyxUtilStrings, IntToStr) {
  struct TIntCase {
    int Value;
    const char* Text;
  };
  constexpr std::array<TIntCase, 8> cases = {{{0, "0"},
                                              {-45, "-45"},
                                              {1000, "1000"},
                                              {7, "7"},
                                              {-1, "-1"},
                                              {INT_MAX, "2147483647"},
                                              {INT_MIN + 1, "-2147483647"},
                                              {INT_MIN, "-2147483648"}}};
  for (const TIntCase& row : cases)
    EXPECT_EQ(RyxIntToStr(row.Value), QString::fromLatin1(row.Text)) << row.Value;
}

TEST(RyxUtilStrings, GetForm) {
  struct TFormCase {
    QString Name;
    int Index;
  };
  // A name must match a form name exactly, apart from letter case. A trailing or inner blank, an
  // empty name or a 300-character name gives -1.
  const std::vector<TFormCase> cases = {
      {QStringLiteral("a4"), 8},
      {QStringLiteral("LETTER"), 0},
      {QStringLiteral("Letter"), 0},
      {QStringLiteral("LETTER SMALL"), -1},
      {QStringLiteral("LetterSmall"), 1},
      {QStringLiteral("env_10"), 19},
      {QStringLiteral("esheet"), 25},
      {QStringLiteral("A4 "), -1},
      {QString(), -1},
      {QString(300, QLatin1Char('A')), -1},
  };
  for (const TFormCase& row : cases)
    EXPECT_EQ(RyxGetForm(row.Name), row.Index) << row.Name.left(20).toStdString();
}

TEST(RyxUtilStrings, PCharHelpers) {
  QString original = QStringLiteral("abc");
  QString copy = original; // shares the characters
  // Writing through the returned pointer changes only copy, not original. The characters are
  // followed by a null.
  QChar* p = RyxStrToPChar(copy);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[3], QChar(u'\0'));
  p[0] = QChar(u'X');
  EXPECT_EQ(copy, QStringLiteral("Xbc"));
  EXPECT_EQ(original, QStringLiteral("abc"));
  QString empty;
  // An empty string still yields a pointer to a null character.
  EXPECT_EQ(*RyxStrToPChar(empty), QChar(u'\0'));

  struct TEqualCase {
    const char* A;
    const char* B;
    int Len;
    bool Equal;
  };
  // Only the first Len characters are compared; with Len 0 two different strings count as equal.
  constexpr std::array<TEqualCase, 4> cases = {{{"abcd", "abXd", 2, true},
                                                {"abcd", "abXd", 3, false},
                                                {"abcd", "abcd", 4, true},
                                                {"a", "b", 0, true}}};
  for (const TEqualCase& row : cases)
    EXPECT_EQ(RyxIsPCharEqual(row.A, row.B, row.Len), row.Equal) << row.A << " " << row.Len;
}

// ---------------------------------------------------------------------------------------------
// Temporary files

// Points TMPDIR at a folder of its own for one test.
class RyxUtilTempFileTest : public ::testing::Test {
protected:
  // TMPDIR is pointed at a new folder for each test. Whether it was set before is recorded, so
  // TearDown can either restore it or unset it.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FOldTmp = qgetenv("TMPDIR");
    FHadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", FDir.path().toLocal8Bit());
  }
  void TearDown() override {
    if (FHadTmp)
      qputenv("TMPDIR", FOldTmp);
    else
      qunsetenv("TMPDIR");
  }
  // Canonical, so a temporary folder reached through a symbolic link still compares equal.
  QString Dir() const { return QFileInfo(FDir.path()).canonicalFilePath(); }

  QTemporaryDir FDir;
  QByteArray FOldTmp;
  bool FHadTmp = false;
};

// The name is the prefix plus six characters in TMPDIR. The file exists, is empty and is readable
// and writable by its owner only. Twenty more calls give 21 distinct names and 21 files.
TEST_F(RyxUtilTempFileTest, CreatesAPrivateEmptyFile) {
  const QString name = RyxGetTempFile(QStringLiteral("Ryx"));
  const QFileInfo info(name);
  EXPECT_EQ(info.canonicalPath(), Dir());
  EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("Ryx")));
  EXPECT_EQ(info.fileName().size(), 3 + 6);
  EXPECT_TRUE(info.exists());
  EXPECT_EQ(info.size(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Names are not predictable and never reused while the file is there.
  QStringList names{name};
  for (int i = 0; i < 20; ++i)
    names << RyxGetTempFile(QStringLiteral("Ryx"));
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 21);
  EXPECT_EQ(QDir(Dir()).entryList(QDir::Files).size(), 21);
}

// The slash in the prefix becomes an underscore, so the file stays in the folder, named ".._Ryx"
// and more.
TEST_F(RyxUtilTempFileTest, PrefixCannotLeaveTheFolder) {
  const QString name = RyxGetTempFile(QStringLiteral("../Ryx"));
  const QFileInfo info(name);
  EXPECT_EQ(info.canonicalPath(), Dir());
  EXPECT_TRUE(info.fileName().startsWith(QStringLiteral(".._Ryx")));
}

// ---------------------------------------------------------------------------------------------
// Components and the abort question

TEST(RyxUtilComponents, IsAncestor) {
  using platform::TComponent;
  // The owner owns both children, so freeing it at the end frees them too. Only the component
  // marked with SetAncestor counts, and a null pointer gives false.
  TComponent* owner = TComponent::Create(nullptr);
  TComponent* plain = TComponent::Create(owner);
  TComponent* inherited = TComponent::Create(owner);
  inherited->SetAncestor(true);
  EXPECT_FALSE(RyxIsAncestor(nullptr));
  EXPECT_FALSE(RyxIsAncestor(plain));
  EXPECT_TRUE(RyxIsAncestor(inherited));
  owner->Free();
}

// Records the message boxes asked and answers from a queue.
class TRecordingUi : public platform::IUiServices {
public:
  struct TQuestion {
    QString Text, Caption;
    int Flags;
  };
  std::vector<TQuestion> Asked;
  // The reply MessageBox gives; set before each question.
  int Answer = platform::IDCANCEL;

  int MessageBox(const QString& Text, const QString& Caption, int Flags) override {
    Asked.push_back({Text, Caption, Flags});
    return Answer;
  }
  // A shown exception fails the test, since RyxAskAbort is expected only to ask a question.
  void ShowException(const QString&) override { ADD_FAILURE() << "exception shown"; }
  bool ExecuteFileDialog(platform::TFileDialogRequest&) override { return false; }
  bool ExecutePrintDialog(platform::TPrintDialogRequest&) override { return false; }
  int ShowModal(platform::TCustomForm&) override { return 0; }
};

// RyxAskAbort returns the reply unchanged. Each question uses the same text, with lines separated
// by \r, the same caption and the yes/no/cancel buttons.
TEST(RyxUtilQuestions, AskAbortAsksThreeWays) {
  auto ui = std::make_unique<TRecordingUi>();
  TRecordingUi* recorder = ui.get();
  // The recorder is reached through the raw pointer kept above, since ownership moves to the UI
  // services. The previous services are put back at the end.
  auto previous = platform::SetUiServices(std::move(ui));
  for (const int answer : {platform::IDYES, platform::IDNO, platform::IDCANCEL}) {
    recorder->Answer = answer;
    EXPECT_EQ(RyxAskAbort(), answer);
  }
  ASSERT_EQ(recorder->Asked.size(), 3u);
  EXPECT_EQ(recorder->Asked[0].Text,
            QStringLiteral("Yes      - Discard Report\rNo       - Retain partial report\r"
                           "Cancel - Continue generating report"));
  EXPECT_EQ(recorder->Asked[0].Caption, QStringLiteral("Abort Report?"));
  EXPECT_EQ(recorder->Asked[0].Flags, platform::MB_YESNOCANCEL);
  platform::SetUiServices(std::move(previous));
}

// ---------------------------------------------------------------------------------------------
// Test sheet

// Draws shades, check boxes, shapes and justified text with the installed fonts, checks that the
// stretched lines end at their right edge, and writes RyxUtilSheet-<dpi>dpi.png for a person to
// look at.
TEST_P(RyxUtilRasterTest, TestSheet) {
  const int dpi = Dpi();
  // Inches to pixels, truncated: in(0.2) is 19 at 96 and 60 at 300.
  const auto in = [dpi](double Inches) { return static_cast<int>(Inches * dpi); };
  QImage image(in(8), in(5), QImage::Format_RGB32);
  image.fill(Qt::white);
  auto dc = platform::TPainterDC::ForImage(&image, dpi, dpi);
  HDC d = dc.get();

  platform::LOGFONTW lf;
  // A 10-point font: 10 x dpi / 72 pixels of em height.
  lf.lfHeight = -platform::MulDiv(10, dpi, 72);
  lf.SetFaceName(QStringLiteral("Arial"));
  const platform::HFONT font = platform::CreateFontIndirectW(lf);
  const platform::HGDIOBJ oldFont = d->SelectObject(font);
  const platform::HBRUSH grey = platform::CreateSolidBrush(platform::RGB(200, 200, 200));
  const platform::HGDIOBJ oldBrush = d->SelectObject(grey);
  d->SetBkMode(platform::TRANSPARENT);
  d->TextOutW(in(0.2), in(0.1), QStringLiteral("Drawing helpers at %1 pixels per inch").arg(dpi));

  // Shades, each in a frame with its name below.
  const char* shadeNames[] = {"None", "VeryDark", "Dark", "MedDark", "Medium", "MedLight", "Light"};
  // Goes from spNone through spLight, so it draws one frame for each name in shadeNames.
  for (int i = 0; i <= spLight; ++i) {
    const TRect box{in(0.2 + i * 1.1), in(0.5), in(0.2 + i * 1.1 + 0.9), in(1.3)};
    d->SetTextColor(platform::RGB(0, 0, 0));
    d->SetBkColor(platform::RGB(255, 255, 255));
    RyxShadeRect(d, box, TRyxShadePercent(i));
    d->FrameRect(box, platform::HBRUSH(platform::GetStockObject(platform::BLACK_BRUSH)));
    d->TextOutW(box.Left, box.Bottom + in(0.05), QString::fromLatin1(shadeNames[i]));
  }

  // Check boxes of three sizes and thicknesses, framed.
  for (int i = 0; i < 3; ++i) {
    const double size = 0.15 + i * 0.2;
    for (int style = 0; style < 2; ++style) {
      const int left = in(0.2 + (2 * i + style) * 0.9);
      const TRect box{left, in(1.7), left + in(size)-1, in(1.7) + in(size)-1};
      d->FrameRect(TRect{box.Left, box.Top, box.Right + 1, box.Bottom + 1},
                   platform::HBRUSH(platform::GetStockObject(platform::BLACK_BRUSH)));
      // Style 0 and 1 draw the two check styles. The pen widths 1, 2 and 3 at 96 are scaled to the
      // resolution.
      RyxDrawCheckBox(d, box, TRyxCheckStyle(style), style ? platform::clGreen : platform::clRed,
                      platform::MulDiv(i + 1, dpi, 96));
    }
  }

  // Arc, chord, pie, polygon and polyline.
  for (int i = 0; i < 5; ++i) {
    const int x = in(0.2 + i * 1.1);
    const int y = in(2.5);
    const int s = in(0.9);
    if (i < 3) {
      // The first three values are cast to the draw types and the last two to the poly types. Each
      // curve runs from the middle of the right side to the middle of the top side.
      RyxDrawShapeType(d, TRyxDrawType(i), x, y, x + s, y + s, x + s, y + s / 2, x + s / 2, y);
    } else {
      const TPoint points[4] = {{x, y + s}, {x + s / 2, y}, {x + s, y + s}, {x + s / 4, y + s / 2}};
      RyxPolyDrawType(d, TRyxPolyType(i - 3), points, 4);
    }
  }

  // A justified paragraph between two guides, then a centred, a right-aligned and a
  // narrowed line.
  const int colLeft = in(0.2), colRight = in(2.9);
  const int lineHeight = platform::MulDiv(14, dpi, 72);
  const QStringList paragraph = {QStringLiteral("The quick brown fox jumps over"),
                                 QStringLiteral("the lazy dog while the report"),
                                 QString::fromUtf8("writer stretches \xF0\x9F\x98\x80 every line."),
                                 QStringLiteral("Last line stays natural.")};
  // A column exactly four lines high, one line per paragraph row.
  const TRect column{colLeft, in(3.6), colRight, in(3.6) + 4 * lineHeight};
  d->SetTextColor(platform::RGB(0, 0, 0));
  // Guides: short ticks above each column at its left and right edges.
  const auto guides = [&](const TRect& R) {
    // One tick just left of the first pixel and one at the exclusive right edge, so the ink should
    // sit between them.
    for (const int x : {R.Left - 1, R.Right}) {
      d->MoveToEx(x, R.Top - lineHeight / 2);
      d->LineTo(x, R.Top - 1);
    }
  };
  guides(column);
  for (int i = 0; i < paragraph.size(); ++i)
    RyxTextJustify(d, column, colLeft, column.Top + i * lineHeight, paragraph[i],
                   i == paragraph.size() - 1, column);
  // A wider column for the centred, right-aligned and squeezed lines, each drawn over the same
  // FullRect.
  const TRect full{in(4.2), in(3.6), in(7.7), in(3.6) + 4 * lineHeight};
  guides(full);
  d->SetTextAlign(platform::TA_CENTER);
  RyxTextJustify(d, full, (full.Left + full.Right) / 2, full.Top, QStringLiteral("Centred text"),
                 true, full);
  d->SetTextAlign(platform::TA_RIGHT);
  RyxTextJustify(d, full, full.Right, full.Top + lineHeight, QStringLiteral("Right aligned"), true,
                 full);
  d->SetTextAlign(platform::TA_CENTER);
  RyxTextJustify(
      d, full, (full.Left + full.Right) / 2, full.Top + 2 * lineHeight,
      QStringLiteral("A centred line a little too wide for its room has its blanks narrowed a bit"),
      true, full);

  d->SelectObject(oldBrush);
  d->SelectObject(oldFont);
  platform::DeleteObject(grey);
  platform::DeleteObject(font);
  // Releases the context before the image is inspected and saved.
  dc.reset();

  // Each stretched line's ink ends at the column's right edge (within a few pixels of a glyph's
  // side bearing), the last line well before it.
  const int margin = in(0.2);
  for (int i = 0; i < paragraph.size(); ++i) {
    // Each band reaches a margin beyond the column on both sides, so ink spilling outside the
    // guides would be caught.
    const QRect band(colLeft - margin, column.Top + i * lineHeight, colRight - colLeft + 2 * margin,
                     lineHeight);
    const QRect ink = gditest::InkBox(image.copy(band));
    SCOPED_TRACE(i);
    EXPECT_GE(ink.left(), margin);
    EXPECT_LE(ink.right(), margin + colRight - colLeft - 1);
    // Stretched lines must end within 2 pixels at 96, scaled to the resolution, of the right
    // guide. The last line keeps its natural width and ends before three quarters of the column.
    if (i < paragraph.size() - 1)
      EXPECT_GE(ink.right(), margin + colRight - colLeft - 1 - platform::MulDiv(2, dpi, 96));
    else
      EXPECT_LT(ink.right(), margin + (colRight - colLeft) * 3 / 4);
  }
  // The squeezed centred line stays between its guides.
  const QRect squeezed(full.Left - margin, full.Top + 2 * lineHeight,
                       full.Right - full.Left + 2 * margin, lineHeight);
  const QRect ink = gditest::InkBox(image.copy(squeezed));
  EXPECT_GE(ink.left(), margin);
  EXPECT_LE(ink.right(), margin + full.Right - full.Left - 1);

  // One file per resolution, written to the test output folder.
  const QString file =
      QDir(gditest::OutputDir()).filePath(QStringLiteral("RyxUtilSheet-%1dpi.png").arg(dpi));
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace
} // namespace ryx
