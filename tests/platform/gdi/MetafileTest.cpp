// Metafile playback of small hand-built files onto the recorder, and malformed files.
#include "platform/gdi/Metafile.h"
#include "platform/gdi/FixedFontService.h"
#include "platform/gdi/RecordingDC.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

void Put16(QByteArray& B, int V) {
  B.append(char(V & 0xFF));
  B.append(char((V >> 8) & 0xFF));
}
void Put32(QByteArray& B, std::uint32_t V) {
  Put16(B, int(V & 0xFFFF));
  Put16(B, int(V >> 16));
}

// A Windows metafile record: size in words, function, parameter words.
void Wmf(QByteArray& B, int Function, std::initializer_list<int> Words, QByteArray Extra = {}) {
  if (Extra.size() % 2) Extra.append('\0');
  // The size counts the whole record in 16-bit words: two words for the size, one for the
  // function, then the parameters and the padded extra bytes. Rectangle's four parameters give 7
  // words (14 bytes).
  Put32(B, std::uint32_t(3 + Words.size() + Extra.size() / 2));
  Put16(B, Function);
  for (int w : Words)
    Put16(B, w);
  B.append(Extra);
}

QByteArray PlaceableWmf(int Left, int Top, int Right, int Bottom) {
  QByteArray b;
  Put32(b, PlaceableMetafileKey);
  Put16(b, 0);
  for (int v : {Left, Top, Right, Bottom})
    Put16(b, v);
  // A placeable header states its units per inch; 1440 is the value written here.
  Put16(b, 1440);
  Put32(b, 0);
  // The placeable header's checksum is the XOR of its first ten 16-bit words; the header is
  // refused if the sum does not match.
  std::uint16_t sum = 0;
  for (int i = 0; i < 20; i += 2)
    sum ^= std::uint16_t(std::uint8_t(b[i]) | (std::uint8_t(b[i + 1]) << 8));
  Put16(b, sum);
  // Header: type 1, 9 header words, version 0x300, size, 3 objects, max record, no params.
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x300);
  Put32(b, 0);
  Put16(b, 3);
  Put32(b, 0);
  Put16(b, 0);
  return b;
}

QByteArray SampleWmf() {
  QByteArray b = PlaceableWmf(0, 0, 1000, 1000);
  Wmf(b, 0x02FA, {PS_SOLID, 20, 0, 0x00FF, 0});      // pen 20 wide, red -> slot 0
  Wmf(b, 0x012D, {0});                               // select pen
  Wmf(b, 0x02FC, {BS_HATCHED, 0xFF00, 0, HS_CROSS}); // brush green hatch -> slot 1
  Wmf(b, 0x012D, {1});
  Wmf(b, 0x041B, {500, 500, 100, 100}); // Rectangle(100, 100, 500, 500)
  Wmf(b, 0x0214, {0, 0});               // MoveTo(0, 0)
  Wmf(b, 0x0213, {1000, 1000});         // LineTo(1000, 1000)
  QByteArray font(18 + 32, '\0');
  font[0] = char(-100 & 0xFF); // height -100
  font[1] = char(0xFF);
  font[8] = char(0x90); // weight 400
  font[9] = char(0x01);
  font.replace(18, 5, "Arial");
  Wmf(b, 0x02FB, {}, font); // font -> slot 2
  Wmf(b, 0x012D, {2});
  Wmf(b, 0x012E, {TA_BASELINE});
  Wmf(b, 0x0521, {2}, QByteArray("H\xe9") + QByteArray::fromHex("90019001")); // "Hé" at 400,400
  Wmf(b, 0x0324, {3, 0, 0, 1000, 0, 500, 1000});                              // Polygon of 3
  Wmf(b, 0x1234, {1, 2, 3});                                                  // unknown: skipped
  Wmf(b, 0x01F0, {0}); // delete the selected pen
  Wmf(b, 0x0000, {});
  return b;
}

class MetafileFixture : public ::testing::Test {
protected:
  void SetUp() override { FOld = SetFontService(CreateFixedFontService(50)); }
  void TearDown() override { SetFontService(std::move(FOld)); }
  std::unique_ptr<TFontService> FOld;
};

TEST_F(MetafileFixture, PlaceableWmfPlaysIntoTheTarget) {
  const int objects = GdiObjectCount();
  TRecordingDC dc;
  dc.SetLogStateCalls(false);
  // The frame is 0..1000 on both axes and the target is 100 x 200 at (10, 20), so x scales by 0.1
  // and y by 0.2. Rectangle(100, 100, 500, 500) becomes (20, 40, 60, 120), the pen width of 20
  // becomes 2, the font height of -100 becomes -20, and the text at (400, 400) lands at (50, 100).
  PlayMetafile(dc, SampleWmf(), Rect(10, 20, 110, 220));
  const QStringList expected = {
      QStringLiteral("Rectangle(20, 40, 60, 120) pen=PS_SOLID/2/0000FF brush=BS_HATCHED/4/00FF00"),
      QStringLiteral("LineTo(110, 220) pen=PS_SOLID/2/0000FF cp=(10,20)"),
      QStringLiteral("TextOutW(50, 100, \"H\u00e9\") font=\"Arial\" h=-20 w=400 esc=0 "
                     "align=TA_LEFT|TA_BASELINE color=000000 bk=OPAQUE/FFFFFF"),
      QStringLiteral("Polygon(3, 10, 20, 110, 20, 60, 220) pen=PS_SOLID/2/0000FF "
                     "brush=BS_HATCHED/4/00FF00"),
  };
  EXPECT_EQ(dc.Lines(), expected) << dc.Dump().toStdString();
  // Playback must leave saves and restores balanced, even though the file selects objects and
  // changes the text alignment.
  EXPECT_EQ(dc.SaveDepth(), 0);
  EXPECT_EQ(dc.GetTextAlign(), TA_LEFT) << "the context's state comes back";
  // The file deleted its selected pen, and the context still ends up with its own stock pen.
  EXPECT_EQ(dc.GetCurrentObject(OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GdiObjectCount(), objects) << "the file's objects are deleted";
}

TEST_F(MetafileFixture, NewObjectsTakeTheLowestFreeSlot) {
  // Twelve pens in a table the header sizes for three; slots 7, 2 and 9 freed, then four more
  // pens: they fill 2, 7, 9 and then 12. Every slot is then drawn with: its pen's colour shows
  // which object the slot holds.
  QByteArray b = PlaceableWmf(0, 0, 1000, 1000);
  // Each pen's colour is its creation order (1 to 12) or 101 to 104 for the later ones, so the
  // colour seen when a slot is drawn shows which object fills it.
  const auto pen = [&](int Colour) { Wmf(b, 0x02FA, {PS_SOLID, 0, 0, Colour, 0}); };
  for (int i = 0; i < 12; ++i)
    pen(i + 1);
  for (const int freed : {7, 2, 9})
    Wmf(b, 0x01F0, {freed});
  for (const int colour : {101, 102, 103, 104})
    pen(colour);
  // One LineTo per slot gives exactly one draw record per slot, in slot order.
  for (int slot = 0; slot < 13; ++slot) {
    Wmf(b, 0x012D, {slot});
    Wmf(b, 0x0213, {slot, 0});
  }
  Wmf(b, 0x0000, {});
  // The freed slots are refilled lowest first, 2, 7 and then 9, with 101, 102 and 103; 104 goes to
  // the new slot 12. The table grows past the three objects the header declared.
  constexpr int Expected[13] = {1, 2, 101, 4, 5, 6, 7, 102, 9, 103, 11, 12, 104};
  const int objects = GdiObjectCount();
  TRecordingDC dc;
  dc.SetLogStateCalls(false);
  PlayMetafile(dc, b, Rect(0, 0, 1000, 1000));
  const std::vector<TDcRecord> lines = dc.DrawRecords();
  ASSERT_EQ(lines.size(), 13u) << dc.Dump().toStdString();
  for (int slot = 0; slot < 13; ++slot)
    EXPECT_EQ(lines[std::size_t(slot)].State.LogPen.lopnColor, COLORREF(Expected[slot]))
        << "slot " << slot;
  EXPECT_EQ(GdiObjectCount(), objects) << "the file's objects are deleted";
}

// An enhanced metafile record: type, size, 32-bit values, then extra bytes.
void Emr(QByteArray& B, std::uint32_t Type, std::initializer_list<std::uint32_t> Values,
         QByteArray Extra = {}) {
  // Records are padded to a multiple of 4 bytes, and the size includes the 8 bytes taken by the
  // type and the size.
  while (Extra.size() % 4)
    Extra.append('\0');
  Put32(B, Type);
  Put32(B, std::uint32_t(8 + 4 * Values.size() + Extra.size()));
  for (std::uint32_t v : Values)
    Put32(B, v);
  B.append(Extra);
}

QByteArray SampleEmf() {
  QByteArray b;
  // Header: bounds, frame 0..100000 (0.01 mm) on a device of 1000 px per 1000 mm.
  Emr(b, 1, {0, 0, 999, 999, 0, 0, 100000, 100000, 0x464D4520, 0x10000,
             0, 0, 0,   0,   0, 0, 1000,   1000,   1000,       1000});
  Emr(b, 38, {1, PS_DOT, 0, 0, 0x00FF0000}); // CREATEPEN index 1
  Emr(b, 37, {1});                           // SELECTOBJECT
  // Setting the high bit marks a stock object rather than a table index.
  Emr(b, 37, {0x80000000u | NULL_BRUSH});    // stock null brush
  Emr(b, 43, {100, 100, 500, 500});          // RECTANGLE
  QByteArray pts;
  for (int v : {0, 0, 1000, 0, 1000, 1000})
    Put16(pts, v);
  Emr(b, 87, {0, 0, 0, 0, 3}, pts); // POLYLINE16
  Emr(b, 17, {MM_ANISOTROPIC});     // SETMAPMODE
  Emr(b, 9, {10, 10});              // window 10 x 10
  Emr(b, 11, {1000, 1000});         // viewport 1000 x 1000
  QByteArray text;
  Put16(text, 'O');
  Put16(text, 'K');
  // EXTTEXTOUTW: bounds, mode, scales, reference (5, 5), 2 chars at offset 76, no options.
  Emr(b, 84, {0, 0, 0, 0, 1, 0, 0, 5, 5, 2, 76, 0, 0, 0, 0, 0, 0}, text);
  Emr(b, 0x99, {1, 2}); // unknown: skipped
  Emr(b, 14, {0, 0, 0});
  return b;
}

TEST_F(MetafileFixture, EnhancedMetafilePlaysIntoTheTarget) {
  const int objects = GdiObjectCount();
  TRecordingDC dc;
  dc.SetLogStateCalls(false);
  // No font is selected in this file, so the text is drawn with the font the context already had,
  // shown as "System".
  PlayMetafile(dc, SampleEmf(), Rect(0, 0, 100, 100));
  const QStringList expected = {
      QStringLiteral("Rectangle(10, 10, 50, 50) pen=PS_DOT/0/FF0000 brush=BS_NULL"),
      QStringLiteral("Polyline(3, 0, 0, 100, 0, 100, 100) pen=PS_DOT/0/FF0000"),
      QStringLiteral("ExtTextOutW(50, 50, 0, \"OK\") font=\"System\" h=16 w=700 esc=0 "
                     "align=TA_LEFT|TA_TOP color=000000 bk=OPAQUE/FFFFFF"),
  };
  EXPECT_EQ(dc.Lines(), expected) << dc.Dump().toStdString();
  EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(MetafileFixture, BitmapSourcesAtTheEndOfTheIntegerRangeDoNotOverflow) {
  QByteArray dib;
  // This is a 40-byte bitmap header for one pixel: one plane and 24 bits in the packed word, with
  // 4 bytes of image data.
  for (std::uint32_t v : {40u, 1u, 1u, 0x180001u, 0u, 4u, 0u, 0u, 0u, 0u})
    Put32(dib, v); // 1 x 1, 24 bits per pixel
  // The single 3-byte pixel is padded to a 4-byte row.
  Put32(dib, 0x0000FF);
  const std::uint32_t intMax = 0x7FFFFFFF;
  const std::uint32_t cases[][4] = {
      // xSrc, ySrc, cxSrc, cxDest
      {intMax, 0, 1, 10},
      {intMax, intMax, intMax, intMax},
      {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u},
  };
  for (const auto& c : cases) {
    QByteArray emf = SampleEmf().left(88); // the header record
    // STRETCHDIBITS: bounds, destination, source, bitmap at 80 + 40, rop, destination size.
    Emr(emf, 81, {0, 0, 0, 0, 0, 0, c[0], c[1], c[2], 1, 80, 40, 120, 4, 0, SRCCOPY, c[3], 10},
        dib);
    Emr(emf, 14, {0, 0, 0});
    TRecordingDC dc;
    EXPECT_NO_THROW(PlayMetafile(dc, emf, Rect(0, 0, 100, 100)));
    EXPECT_EQ(dc.Lines().filter(QStringLiteral("StretchDIBits")).size(), 1) << c[0];
  }
}

TEST_F(MetafileFixture, MalformedFilesAreNamed) {
  struct TCase {
    const char* Name;
    QByteArray Data;
    const char* Message;
  };
  QByteArray longRecord = PlaceableWmf(0, 0, 10, 10);
  Wmf(longRecord, 0x041B, {1, 2, 3, 4});
  // The first record starts at byte 40, after 22 placeable bytes and the 18-byte header. Its size
  // word is changed to 1000, but the Rectangle record has only 14 bytes.
  longRecord[40] = char(0xE8);
  longRecord[41] = char(0x03); // 1000 words
  QByteArray shortRecord = PlaceableWmf(0, 0, 10, 10);
  Wmf(shortRecord, 0x041B, {1, 2});
  QByteArray badHeader = PlaceableWmf(0, 0, 10, 10);
  // Byte 24 is the header-size word, which is 9; the value 7 makes the header unrecognisable.
  badHeader[24] = 7;
  // 2 polygons of 32767 points each, and none of their points in the record.
  QByteArray hugePolygons = PlaceableWmf(0, 0, 10, 10);
  // A 0x0538 record whose counts promise 65534 points but which carries none of them.
  Wmf(hugePolygons, 0x0538, {2, 32767, 32767});
  Wmf(hugePolygons, 0x0000, {});
  QByteArray negativePolygon = PlaceableWmf(0, 0, 10, 10);
  // The -3 here is read as a negative count and named in the message.
  Wmf(negativePolygon, 0x0538, {1, -3, 1, 1});
  QByteArray countsOutside = PlaceableWmf(0, 0, 10, 10);
  // This declares 30000 polygons but carries only one count word.
  Wmf(countsOutside, 0x0538, {30000, 1});
  QByteArray emfSize = SampleEmf();
  // Byte 92 is the low byte of the second record's size, since that record starts at byte 88.
  emfSize[92] = 13; // the second record's size: not a multiple of 4
  const TCase cases[] = {
      {"record past the end", longRecord,
       "WMF: record at byte 40 has a size of 1000 words, 14 bytes remain"},
      {"short record", shortRecord, "WMF: record 0x041b at byte 40 is too short"},
      {"header", badHeader, "WMF: header at byte 22 is not a metafile header"},
      {"points beyond the record", hugePolygons, "WMF: record 0x0538 at byte 40 is too short"},
      {"negative point count", negativePolygon,
       "WMF: record 0x0538 at byte 40 has a polygon of -3 points"},
      {"counts beyond the record", countsOutside, "WMF: record 0x0538 at byte 40 is too short"},
      {"emf size", emfSize, "EMF: record at byte 88 has a size of 13 bytes, 276 remain"},
      {"junk", QByteArray("hello world, not a picture"),
       "Metafile: the data is neither a Windows nor an enhanced metafile"},
  };
  for (const TCase& c : cases) {
    const int objects = GdiObjectCount();
    TRecordingDC dc;
    try {
      PlayMetafile(dc, c.Data, Rect(0, 0, 10, 10));
      ADD_FAILURE() << c.Name;
    } catch (const EGdiError& e) {
      EXPECT_EQ(e.Message().toStdString(), c.Message) << c.Name;
    }
    // Even a failed playback must restore the context's saves and delete every object the file
    // created.
    EXPECT_EQ(dc.SaveDepth(), 0) << c.Name;
    EXPECT_EQ(GdiObjectCount(), objects) << c.Name;
  }
}

// The crafted files of the picture fuzz corpus.
QByteArray Seed(const char* Name) {
  // RYX_TEST_DATA_DIR is a string literal joined to the path at compile time.
  QFile file(QStringLiteral(RYX_TEST_DATA_DIR "/pictures/") + QLatin1String(Name));
  // A missing file gives empty data, which the ASSERT in the test then reports by name.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(MetafileFixture, CraftedSeedFilesFailCleanlyOrPlay) {
  const struct {
    const char* Name;
    const char* Message; // "" when the file plays
  } cases[] = {
      {"polypolygon-counts-beyond-record.wmf", "WMF: record 0x0538 at byte 40 is too short"},
      {"polypolygon-negative-count.wmf",
       "WMF: record 0x0538 at byte 40 has a polygon of -3 points"},
      {"stretchdibits-source-at-int-max.emf", ""},
  };
  for (const auto& c : cases) {
    const QByteArray data = Seed(c.Name);
    ASSERT_FALSE(data.isEmpty()) << c.Name;
    TRecordingDC dc;
    // This stays empty when playback succeeds, which is what a case with "" expects.
    std::string message;
    try {
      PlayMetafile(dc, data, Rect(0, 0, 100, 100));
    } catch (const EGdiError& e) {
      message = e.Message().toStdString();
    }
    EXPECT_EQ(message, c.Message) << c.Name;
  }
}

} // namespace
