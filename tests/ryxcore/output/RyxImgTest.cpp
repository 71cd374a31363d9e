// Pictures: the recognisers and RyxGetGraphic on files built here (blob header, BMP, EMF,
// placeable WMF, icon, PNG, GIF, JPEG, and truncated or broken variants), and TRyxBitmap reading
// bitmap files of both header kinds, refusing broken ones, choosing its palette, and drawing with
// StretchDIBits at any scale (recorded calls and painted pixels).
#include "ryxcore/output/RyxImg.h"

#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <functional>
#include <optional>

using namespace platform;
using namespace ryx;

namespace {

// Builds at most one application object for the whole process and keeps it in statics, so every
// later test reuses it; Qt requires argc and argv to stay valid for the application's lifetime,
// hence the statics.
void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "RyxImgTest";
  static char* argv[] = {name, nullptr};
  // Set before the application is constructed, since the platform is chosen at construction;
  // offscreen lets image painting run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
}

// Writes the low 16 bits least significant byte first, as the file formats below store them:
// 0x0100 becomes the bytes 00 01.
void Put16(QByteArray& Out, std::uint32_t V) {
  Out.append(char(V & 0xFF));
  Out.append(char((V >> 8) & 0xFF));
}
// Low half first, then high half, giving four little-endian bytes: 0x9AC6CDD7 becomes D7 CD C6 9A.
void Put32(QByteArray& Out, std::uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// ---------------------------------------------------------------------------------------------
// Bitmap files

struct TInfoDib {
  // The defaults describe a 2 x 2 uncompressed 24-bit picture with no colour table, which
  // Rgb2x2Bits fills.
  std::int32_t Width = 2;
  std::int32_t Height = 2;
  std::uint16_t BitCount = 24;
  std::uint32_t Compression = BI_RGB;
  // Left at 0 by most rows; one reading row sets it below the real data length to show that the
  // smaller figure is used.
  std::uint32_t SizeImage = 0;
  std::int32_t PpmX = 0; // pixels per metre
  std::int32_t PpmY = 0;
  std::uint32_t ClrUsed = 0;
  std::uint32_t HeaderSize = 40; // 108 for a version 4 header, 124 for version 5
  QByteArray HeaderTail;         // after the first 40 bytes of a later header (zeros after it)
  QByteArray Table;              // masks and colour table, as written
  QByteArray Bits;               // pixel rows, as written
};

// Writes the 40 bytes common to every info header: size, width, height, one plane, bit count,
// compression, image size, both resolutions, colour count and a zero important-colour count.
QByteArray InfoDib(const TInfoDib& D) {
  QByteArray f;
  Put32(f, D.HeaderSize);
  Put32(f, std::uint32_t(D.Width));
  Put32(f, std::uint32_t(D.Height));
  Put16(f, 1);
  Put16(f, D.BitCount);
  Put32(f, D.Compression);
  Put32(f, D.SizeImage);
  Put32(f, std::uint32_t(D.PpmX));
  Put32(f, std::uint32_t(D.PpmY));
  Put32(f, D.ClrUsed);
  Put32(f, 0);
  QByteArray tail = D.HeaderTail;
  // Pads or cuts HeaderTail to HeaderSize minus 40, so a 108-byte header gets 68 tail bytes and
  // HeaderSize 64 gets 24.
  tail.resize(int(D.HeaderSize) - 40, '\0');
  // No gap is left, so the pixels start right after header and table; reading rows derive their
  // expected bits offsets from this.
  return f + tail + D.Table + D.Bits;
}

// A 12-byte core header with 16-bit width and height; Table is passed as written, so its entries
// are whatever the caller lays out (three bytes each in the rows here).
QByteArray CoreDib(int Width, int Height, int BitCount, const QByteArray& Table,
                   const QByteArray& Bits) {
  QByteArray f;
  Put32(f, 12);
  Put16(f, std::uint32_t(Width));
  Put16(f, std::uint32_t(Height));
  Put16(f, 1);
  Put16(f, std::uint32_t(BitCount));
  return f + Table + Bits;
}

// A file header in front of a DIB; its offset field points nowhere useful on purpose (it is not
// read).
QByteArray BmpFile(const QByteArray& Dib) {
  QByteArray f("BM");
  // The size field counts the 14-byte file header plus the DIB.
  Put32(f, std::uint32_t(14 + Dib.size()));
  Put32(f, 0);
  Put32(f, 0xFFFF);
  return f + Dib;
}

// 2 x 2 at 24 bits: top row red, green; bottom row blue, white.
QByteArray Rgb2x2Bits() {
  // Rows run bottom-up and each pixel is stored blue, green, red, so FF0000 is blue; 2 pixels of 3
  // bytes make 6 bytes, padded to 8.
  return QByteArray::fromHex("FF0000FFFFFF0000"   // bottom row: blue, white, padding
                             "0000FF00FF000000"); // top row: red, green, padding
}

QByteArray Rgb2x2(std::int32_t PpmX = 0, std::int32_t PpmY = 0) {
  TInfoDib d;
  d.PpmX = PpmX;
  d.PpmY = PpmY;
  d.Bits = Rgb2x2Bits();
  return BmpFile(InfoDib(d));
}

// A 16 x 8 24-bit bitmap of one colour at the given resolution.
QByteArray Plain16x8(std::int32_t PpmX, std::int32_t PpmY) {
  TInfoDib d;
  d.Width = 16;
  d.Height = 8;
  d.PpmX = PpmX;
  d.PpmY = PpmY;
  // 16 pixels of 3 bytes is 48 bytes a row, already a multiple of 4, so there is no padding across
  // the 8 rows.
  d.Bits = QByteArray(48 * 8, char(0x80));
  return BmpFile(InfoDib(d));
}

// A 16-colour table whose entry i is (B, G, R) = (i, 2i, 3i).
QByteArray Table16() {
  QByteArray t;
  for (int i = 0; i < 16; ++i)
    t.append(char(i)).append(char(2 * i)).append(char(3 * i)).append('\0');
  return t;
}

// ---------------------------------------------------------------------------------------------
// Other picture files

// An enhanced metafile of 132 bytes: header, one rectangle, end of file.
QByteArray EmfFile() {
  // A header record (type 1, 88 bytes) with inclusive bounds 0..95 by 0..47 and a frame in
  // hundredths of a millimetre, then the signature, version, total size 132, record count 3, one
  // handle, and device and millimetre sizes.
  QByteArray f;
  Put32(f, 1);
  Put32(f, 88);
  for (std::uint32_t v : {0u, 0u, 95u, 47u})
    Put32(f, v);
  for (std::uint32_t v : {0u, 0u, 2540u, 1270u})
    Put32(f, v);
  Put32(f, 0x464D4520);
  Put32(f, 0x10000);
  Put32(f, 88 + 24 + 20);
  Put32(f, 3);
  Put16(f, 1);
  Put16(f, 0);
  for (std::uint32_t v : {0u, 0u, 0u, 1024u, 768u, 320u, 240u})
    Put32(f, v);
  // Record type 43, 24 bytes long, followed by the box 10, 10, 80, 40.
  for (std::uint32_t v : {43u, 24u, 10u, 10u, 80u, 40u}) // EMR_RECTANGLE
    Put32(f, v);
  // Type 14, 20 bytes: no palette entries, their offset 16, and the record size repeated as the
  // last word.
  for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) // EMR_EOF
    Put32(f, v);
  return f;
}

// A 22-byte placeable header: key, zero handle, box 0, 0, 1440, 720, 1440 units per inch, zero
// reserved word, then the checksum; a nonzero ChecksumFlip is XORed into the checksum to spoil it.
QByteArray PlaceHeader(std::uint16_t ChecksumFlip = 0) {
  QByteArray f;
  Put32(f, 0x9AC6CDD7);
  Put16(f, 0);
  for (std::uint32_t v : {0u, 0u, 1440u, 720u})
    Put16(f, v);
  Put16(f, 1440);
  Put32(f, 0);
  std::uint16_t sum = 0;
  // XORs the ten 16-bit words before the checksum, bytes 0 to 19, each read little-endian.
  for (int i = 0; i < 10; ++i)
    sum ^= std::uint16_t(std::uint8_t(f[2 * i]) | (std::uint8_t(f[2 * i + 1]) << 8));
  Put16(f, sum ^ ChecksumFlip);
  return f;
}

// After the placeable header comes a standard header of 9 words (memory type, version 0x300, total
// size 12 words, no objects, largest record 3 words), then a 3-word end record: 46 bytes in all.
QByteArray WmfFile() {
  QByteArray f = PlaceHeader();
  Put16(f, 1);
  Put16(f, 9);
  Put16(f, 0x300);
  Put32(f, 9 + 3);
  Put16(f, 0);
  Put32(f, 3);
  Put16(f, 0);
  Put32(f, 3); // end of file record
  Put16(f, 0);
  return f;
}

// Encodes with Qt's writer into memory; a failed write is reported with the writer's error text,
// but the bytes written so far are still returned.
QByteArray Encoded(const QImage& Image, const char* Format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, Format);
  EXPECT_TRUE(writer.write(Image)) << writer.errorString().toStdString();
  return bytes;
}

QImage Solid(int W, int H, QRgb Color) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Color);
  return image;
}

// 3 x 2 pixels, so a graphic loaded from it should report width 3.
QByteArray PngFile() {
  return Encoded(Solid(3, 2, qRgb(0, 0, 255)), "png");
}
QByteArray JpegFile() {
  return Encoded(Solid(8, 8, qRgb(200, 100, 50)), "jpeg");
}
// A 2 x 2 GIF: screen and image of 2 x 2 with a red-blue table, 2-bit LZW data.
QByteArray GifFile() {
  return QByteArray::fromHex("474946383961"         // GIF89a
                             "02000200800000"       // screen, global table of 2 colours
                             "FF00000000FF"         // red, blue
                             "2C000000000200020000" // image at 0, 0 of 2 x 2
                             "020344020500"         // LZW size 2, one block of 3 bytes, end
                             "3B");
}

// An icon file with one 4 x 4 image: a 24-bit DIB of doubled height and its 1-bit mask.
QByteArray IcoFile() {
  // Height 8 because an icon's DIB holds colour rows and mask rows; the bits are 4 colour rows of
  // 12 bytes, then 4 mask rows of 4 bytes each (4 one-bit pixels padded to 4 bytes).
  TInfoDib d;
  d.Width = 4;
  d.Height = 8;
  d.Bits = QByteArray(12 * 4, char(0x40)) + QByteArray(4 * 4, '\0');
  const QByteArray image = InfoDib(d);
  QByteArray f;
  // Directory: reserved 0, type 1, one entry; the entry gives 4 x 4, no colour count, one plane,
  // 24 bits, the image size and offset 22, which is the 6-byte directory plus the 16-byte entry.
  Put16(f, 0);
  Put16(f, 1);
  Put16(f, 1);
  f.append(char(4)).append(char(4)).append('\0').append('\0');
  Put16(f, 1);
  Put16(f, 24);
  Put32(f, std::uint32_t(image.size()));
  Put32(f, 22);
  return f + image;
}

// Eight bytes: the words 1 and 0x0100, then a 32-bit length that the recogniser compares with the
// bytes that follow.
QByteArray BlobHeader(std::uint32_t Length) {
  QByteArray f;
  Put16(f, 1);
  Put16(f, 0x0100);
  Put32(f, Length);
  return f;
}

// Fills the stream with Bytes and rewinds it.
void Fill(TMemoryStream& S, const QByteArray& Bytes) {
  S.WriteBuffer(Bytes.constData(), Bytes.size());
  S.SetPosition(0);
}

class RyxImgTest : public ::testing::Test {
protected:
  // Runs before every test, so image encoding and painting always find an application object.
  void SetUp() override { EnsureGuiApplication(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Recognisers

TEST_F(RyxImgTest, RecognisersLookAtTheFirstBytesAndPutThePositionBack) {
  struct TRow {
    const char* Name;
    QByteArray Bytes;
    bool Bitmap, Emf, PlaceWmf, Icon;
  };
  const QByteArray emf = EmfFile();
  const QByteArray wmf = WmfFile();
  // Columns are the expected answers of RyxIsBitmap, RyxIsEMF, RyxIsPlaceWMF and RyxIsIcon; "BM
  // alone" counting as a bitmap shows that the bitmap check needs only the two signature bytes.
  const TRow rows[] = {
      {"BMP", Rgb2x2(), true, false, false, false},
      // An enhanced metafile's first words (1, 0) pass the weak icon test too.
      {"EMF", emf, false, true, false, true},
      {"EMF of exactly 108 bytes", emf.left(108), false, false, false, true},
      {"EMF of 109 bytes", emf.left(109), false, true, false, true},
      {"placeable WMF", wmf, false, false, true, false},
      {"placeable header of exactly 22 bytes", PlaceHeader(), false, false, false, false},
      {"placeable header and one more byte", PlaceHeader() + 'x', false, false, true, false},
      {"placeable header with a wrong checksum", PlaceHeader(1) + "xxxx", false, false, false,
       false},
      {"icon", IcoFile(), false, false, false, true},
      {"PNG", PngFile(), false, false, false, false},
      {"GIF", GifFile(), false, false, false, false},
      {"JPEG", JpegFile(), false, false, false, false},
      {"one byte", QByteArray("B"), false, false, false, false},
      {"BM alone", QByteArray("BM"), true, false, false, false},
      {"empty", QByteArray(), false, false, false, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // Tested at position 3, behind three bytes that must not matter.
    TMemoryStream s;
    // The prefix needs an explicit length because it holds NUL bytes; it begins 1, 0 like an icon
    // or EMF, so a recogniser that read from byte 0 would answer wrongly.
    Fill(s, QByteArray("\1\0\0", 3) + row.Bytes);
    s.SetPosition(3);
    EXPECT_EQ(RyxIsBitmap(s), row.Bitmap);
    // Each recogniser is checked for putting the position back, since the next one reads from the
    // same place.
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(RyxIsEMF(s), row.Emf);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(RyxIsPlaceWMF(s), row.PlaceWmf);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(RyxIsIcon(s), row.Icon);
    EXPECT_EQ(s.Position(), 3);
    // Nothing is left at the end of the stream.
    s.Seek(0, soEnd);
    EXPECT_FALSE(RyxIsBitmap(s) || RyxIsEMF(s) || RyxIsPlaceWMF(s) || RyxIsIcon(s));
  }
}

TEST_F(RyxImgTest, BlobHeaderCountsOnlyWhenItsLengthIsTheRest) {
  struct TRow {
    const char* Name;
    QByteArray Bytes;
    bool Blob;
  };
  const QByteArray png = PngFile();
  // Byte 2 is the low byte of the second word, so this turns 0x0100 into 0x0102 while the length
  // still matches.
  QByteArray badMarker = BlobHeader(std::uint32_t(png.size())) + png;
  badMarker[2] = 0x02;
  const TRow rows[] = {
      {"length matches", BlobHeader(std::uint32_t(png.size())) + png, true},
      {"header alone, length 0", BlobHeader(0), true},
      {"length one short", BlobHeader(std::uint32_t(png.size() - 1)) + png, false},
      {"length one over", BlobHeader(std::uint32_t(png.size() + 1)) + png, false},
      {"second word wrong", badMarker, false},
      {"seven bytes", BlobHeader(0).left(7), false},
      {"no header", png, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TMemoryStream s;
    Fill(s, row.Bytes);
    s.SetPosition(5); // RyxIsBlob always looks at the start
    EXPECT_EQ(RyxIsBlob(s), row.Blob);
    // On success the stream stays just past the 8-byte header, so the next reader sees the
    // payload; on failure it is left at byte 0.
    EXPECT_EQ(s.Position(), row.Blob ? 8 : 0);
  }
}

TEST_F(RyxImgTest, GetGraphicMakesTheFirstKindThatLoads) {
  // A version 4 header, to show RyxGetGraphic loads it as an ordinary bitmap.
  TInfoDib v4;
  v4.HeaderSize = 108;
  v4.Bits = Rgb2x2Bits();
  const QByteArray png = PngFile();
  struct TRow {
    const char* Name;
    QByteArray Bytes;
    TClass Kind; // null: no graphic
    int Width;
  };
  // Kind and Width give the expected class and width, or null and 0 when no graphic may come out;
  // the 96 for the placeable WMF matches its 1440 units at 1440 per inch, one inch at 96 dpi.
  const TRow rows[] = {
      {"BMP", Rgb2x2(), TBitmap::StaticClass(), 2},
      {"EMF", EmfFile(), TMetafile::StaticClass(), 96},
      {"placeable WMF", WmfFile(), TMetafile::StaticClass(), 96},
      {"icon", IcoFile(), TIcon::StaticClass(), 4},
      {"PNG", png, TPngImage::StaticClass(), 3},
      {"GIF", GifFile(), TGIFImage::StaticClass(), 2},
      {"JPEG", JpegFile(), TJPEGImage::StaticClass(), 8},
      {"PPM, only Qt's readers know it", QByteArray("P3\n1 1\n255\n255 0 0\n"),
       TWICImage::StaticClass(), 1},
      {"version 4 bitmap header", BmpFile(InfoDib(v4)), TBitmap::StaticClass(), 2},
      {"PNG behind a blob header", BlobHeader(std::uint32_t(png.size())) + png,
       TPngImage::StaticClass(), 3},
      {"PNG behind a blob header with a wrong length",
       BlobHeader(std::uint32_t(png.size() + 1)) + png, nullptr, 0},
      {"EMF cut short", EmfFile().left(120), nullptr, 0},
      {"BM and garbage", QByteArray("BMxxxxxxxxxxxxxxxxxxxx"), nullptr, 0},
      {"PNG cut in its header", png.left(20), nullptr, 0},
      // Headers that claim more pixels than an image may have are refused before the pixels
      // are allocated (100000 x 100000 would take 40 GB).
      {"PNG claiming 100000 x 100000 pixels",
       QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a0080200000027309c9f00"
                           "00000c49444154789c63606060000000040001f61738550000000049454e44ae4260"
                           "82"),
       nullptr, 0},
      {"bitmap claiming 100000 x 100000 pixels",
       [] {
         // A 1-bit header claiming 100000 x 100000 pixels with no pixel bytes after it.
         TInfoDib d;
         d.Width = d.Height = 100000;
         d.BitCount = 1;
         return BmpFile(InfoDib(d));
       }(),
       nullptr, 0},
      {"text", QByteArray("hello, world"), nullptr, 0},
      {"empty", QByteArray(), nullptr, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TMemoryStream s;
    Fill(s, row.Bytes);
    // Ownership passes to the caller; a null result means no kind loaded.
    const std::unique_ptr<TGraphic> graphic = RyxGetGraphic(s);
    if (!row.Kind) {
      // Google Test builds the streamed message only when the check fails, so ClassName is called
      // only on a graphic that should not exist.
      EXPECT_EQ(graphic, nullptr) << graphic->ClassName().toStdString();
      continue;
    }
    ASSERT_NE(graphic, nullptr);
    // Classes are compared by name, since the result's type is seen only through TGraphic.
    EXPECT_EQ(graphic->ClassName(), row.Kind->ClassName());
    EXPECT_EQ(graphic->Width(), row.Width);
  }
}

// ---------------------------------------------------------------------------------------------
// TRyxBitmap: reading

TEST_F(RyxImgTest, BitmapReadsBothHeaderKindsAndRefusesBrokenFiles) {
  // Builds the 2 x 2 24-bit info file after Change has edited its description, so each row states
  // only its difference.
  auto info = [](auto Change) {
    TInfoDib d;
    d.Bits = Rgb2x2Bits();
    Change(d);
    return BmpFile(InfoDib(d));
  };
  struct TRow {
    const char* Name;
    QByteArray File;
    TRyxBitmapType Type;
    int Width, Height;
    int ColorSize;
    // Counted from the start of the DIB, past the 14-byte file header: a plain 40-byte info header
    // gives 40.
    int BitsOffset;
    int BitsSize;
    bool Monochrome;
  };
  // Example: core at 1 bit has 2 three-byte entries (6), bits at 12 + 6 = 18, and 3 one-bit pixels
  // padded to 4 bytes on 2 rows (8); at 4 bits the table is 16 x 4 = 64, so bits start at 40 + 64
  // = 104.
  const TRow rows[] = {
      {"core, 1 bit",
       BmpFile(CoreDib(3, 2, 1, QByteArray::fromHex("000000FFFFFF"), QByteArray(8, '\0'))),
       rbtPresMan, 3, 2, 6, 18, 8, true},
      {"core, 8 bits", BmpFile(CoreDib(2, 1, 8, QByteArray(768, '\1'), QByteArray(4, '\0'))),
       rbtPresMan, 2, 1, 768, 780, 4, false},
      {"core, 24 bits", BmpFile(CoreDib(2, 2, 24, QByteArray(), Rgb2x2Bits())), rbtPresMan, 2, 2, 0,
       12, 16, false},
      {"info, 24 bits", Rgb2x2(), rbtWindows, 2, 2, 0, 40, 16, false},
      // No colour count at 4 bits: a full table of 16 entries.
      {"info, 4 bits, no colour count", info([](TInfoDib& d) {
         d.BitCount = 4;
         d.Table = Table16();
         d.Bits = QByteArray(8, '\0');
       }),
       rbtWindows, 2, 2, 64, 104, 8, false},
      {"info, 8 bits, 3 colours", info([](TInfoDib& d) {
         d.BitCount = 8;
         // Three 4-byte entries: a 12-byte table and bits at 40 + 12 = 52.
         d.ClrUsed = 3;
         d.Table = QByteArray(12, '\0');
         d.Bits = QByteArray(8, '\2');
       }),
       rbtWindows, 2, 2, 12, 52, 8, false},
      // Colour masks come before the pixels.
      {"info, 16 bits, bit fields", info([](TInfoDib& d) {
         d.BitCount = 16;
         d.Compression = BI_BITFIELDS;
         d.Table = QByteArray::fromHex("00F80000E00700001F000000");
         d.Bits = QByteArray(8, '\0');
       }),
       rbtWindows, 2, 2, 12, 52, 8, false},
      {"info, 32 bits, bit fields and 2 colours", info([](TInfoDib& d) {
         d.BitCount = 32;
         d.Compression = BI_BITFIELDS;
         d.ClrUsed = 2;
         // The three masks (12 bytes) and two colours (8 bytes) make 20, so bits start at 60.
         d.Table = QByteArray::fromHex("0000FF0000FF0000FF000000") + QByteArray(8, '\0');
         d.Bits = QByteArray(16, '\0');
       }),
       rbtWindows, 2, 2, 20, 60, 16, false},
      {"info, top-down", info([](TInfoDib& d) { d.Height = -2; }), rbtWindows, 2, 2, 0, 40, 16,
       false},
      // The image size counts when it is smaller than the data.
      {"info, image size below the data", info([](TInfoDib& d) {
         d.SizeImage = 16;
         d.Bits += QByteArray(10, '\0');
       }),
       rbtWindows, 2, 2, 0, 40, 16, false},
      {"info, 8-bit runs", info([](TInfoDib& d) {
         d.BitCount = 8;
         d.Compression = BI_RLE8;
         d.ClrUsed = 2;
         d.Table = QByteArray(8, '\0');
         // Runs of two pixels of index 1, an end of line after each, then end of bitmap: 10 bytes,
         // which is the bits size expected.
         d.Bits = QByteArray::fromHex("0201000002010000"
                                      "0001");
       }),
       rbtWindows, 2, 2, 8, 48, 10, false},
      // Later headers: the pixels follow the whole header; their colour masks are inside it.
      {"version 4 header", info([](TInfoDib& d) { d.HeaderSize = 108; }), rbtWindows, 2, 2, 0, 108,
       16, false},
      {"version 5 header, 16 bits, bit fields", info([](TInfoDib& d) {
         d.HeaderSize = 124;
         d.BitCount = 16;
         d.Compression = BI_BITFIELDS;
         d.HeaderTail = QByteArray::fromHex("00F80000E00700001F000000");
         d.Bits = QByteArray(8, '\0');
       }),
       rbtWindows, 2, 2, 0, 124, 8, false},
      {"version 5 header, 8 bits, top-down", info([](TInfoDib& d) {
         d.HeaderSize = 124;
         d.Height = -2;
         d.BitCount = 8;
         d.ClrUsed = 2;
         d.Table = QByteArray(8, '\0');
         d.Bits = QByteArray(8, '\1');
       }),
       rbtWindows, 2, 2, 8, 132, 8, false},
      {"version 4 header cut short", info([](TInfoDib& d) { d.HeaderSize = 108; }).left(14 + 100),
       rbtNone, 0, 0, 0, 0, 0, false},
      // Anything else leaves the bitmap empty.
      {"header of 64 bytes", info([](TInfoDib& d) { d.HeaderSize = 64; }), rbtNone, 0, 0, 0, 0, 0,
       false},
      {"not BM", QByteArray("MB") + Rgb2x2().mid(2), rbtNone, 0, 0, 0, 0, 0, false},
      {"pixels one byte short", Rgb2x2().chopped(1), rbtNone, 0, 0, 0, 0, 0, false},
      {"core pixels one byte short",
       BmpFile(CoreDib(2, 2, 24, QByteArray(), Rgb2x2Bits().chopped(1))), rbtNone, 0, 0, 0, 0, 0,
       false},
      {"colour table cut short", info([](TInfoDib& d) {
         d.BitCount = 4;
         d.Table = Table16().left(40);
         d.Bits = QByteArray();
       }),
       rbtNone, 0, 0, 0, 0, 0, false},
      {"huge colour count", info([](TInfoDib& d) { d.ClrUsed = 0x40000000; }), rbtNone, 0, 0, 0, 0,
       0, false},
      {"unknown bit count", info([](TInfoDib& d) { d.BitCount = 3; }), rbtNone, 0, 0, 0, 0, 0,
       false},
      {"core, unknown bit count", BmpFile(CoreDib(2, 2, 16, QByteArray(), QByteArray(16, '\0'))),
       rbtNone, 0, 0, 0, 0, 0, false},
      {"zero width", info([](TInfoDib& d) { d.Width = 0; }), rbtNone, 0, 0, 0, 0, 0, false},
      {"core, zero width", BmpFile(CoreDib(0, 2, 24, QByteArray(), QByteArray(8, '\0'))), rbtNone,
       0, 0, 0, 0, 0, false},
      {"core, zero height", BmpFile(CoreDib(2, 0, 24, QByteArray(), QByteArray(8, '\0'))), rbtNone,
       0, 0, 0, 0, 0, false},
      {"runs cut in an absolute run", info([](TInfoDib& d) {
         d.BitCount = 8;
         d.Compression = BI_RLE8;
         d.ClrUsed = 2;
         d.Table = QByteArray(8, '\0');
         // 00 10 opens an absolute run of 16 bytes, but the data ends there.
         d.Bits = QByteArray::fromHex("0010");
       }),
       rbtNone, 0, 0, 0, 0, 0, false},
      {"runs for a huge picture", info([](TInfoDib& d) {
         d.Width = 16384;
         d.Height = 16384;
         d.BitCount = 8;
         d.Compression = BI_RLE8;
         d.ClrUsed = 2;
         d.Table = QByteArray(8, '\0');
         // Only an end-of-bitmap code, for a picture of 16384 x 16384 bytes at 8 bits, 256 MiB.
         d.Bits = QByteArray::fromHex("0001");
       }),
       rbtNone, 0, 0, 0, 0, 0, false},
      {"file header alone", Rgb2x2().left(14), rbtNone, 0, 0, 0, 0, 0, false},
      {"header size cut short", Rgb2x2().left(16), rbtNone, 0, 0, 0, 0, 0, false},
      {"empty", QByteArray(), rbtNone, 0, 0, 0, 0, 0, false},
  };
  // One recording context serves every row and is cleared before each draw.
  TRecordingDC dc;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TMemoryStream s;
    Fill(s, row.File);
    TRyxBitmap bitmap;
    bitmap.LoadFromStream(&s);
    EXPECT_EQ(bitmap.BitmapType(), row.Type);
    EXPECT_EQ(bitmap.Width, row.Width);
    EXPECT_EQ(bitmap.Height, row.Height);
    EXPECT_EQ(bitmap.ColorSize(), row.ColorSize);
    EXPECT_EQ(bitmap.BitsOffset(), row.BitsOffset);
    EXPECT_EQ(bitmap.BitsSize(), row.BitsSize);
    EXPECT_EQ(bitmap.Monochrome(), row.Monochrome);
    // Whatever was read draws without an error; an empty bitmap draws nothing.
    dc.Clear();
    bitmap.StretchDraw(&dc, TRect{0, 0, 9, 9});
    // One StretchDIBits record for a loaded bitmap and none for an empty one; a save depth of 0
    // shows every saved state was restored.
    EXPECT_EQ(dc.DrawRecords().size(), row.Type == rbtNone ? 0u : 1u);
    EXPECT_EQ(dc.SaveDepth(), 0);
  }
}

TEST_F(RyxImgTest, BitmapLoadingStartsAfreshAndNeedsTheStreamFromItsStart) {
  TRyxBitmap bitmap;
  TMemoryStream good;
  Fill(good, Rgb2x2());
  bitmap.LoadFromStream(&good);
  ASSERT_EQ(bitmap.BitmapType(), rbtWindows);
  // A null stream leaves the bitmap empty, discarding the bitmap loaded before.
  bitmap.LoadFromStream(nullptr);
  EXPECT_EQ(bitmap.BitmapType(), rbtNone);
  EXPECT_EQ(bitmap.Width, 0);

  // Loading a core-header bitmap, then clearing twice, then destroying releases it once.
  TMemoryStream core;
  Fill(core, BmpFile(CoreDib(2, 2, 24, QByteArray(), Rgb2x2Bits())));
  bitmap.LoadFromStream(&core);
  EXPECT_EQ(bitmap.BitmapType(), rbtPresMan);
  // Clearing an already empty bitmap must do nothing.
  bitmap.Clear();
  bitmap.Clear();
  EXPECT_EQ(bitmap.BitmapType(), rbtNone);

  // A file read from behind five other bytes: the copy wants the stream's size minus 14.
  TMemoryStream late;
  // The file is 70 bytes (14 + 40 + 16) in a 75-byte stream; the expected copy is 75 - 14 = 61
  // bytes, but from position 5 past the file header at byte 19 only 56 remain.
  Fill(late, QByteArray("12345") + Rgb2x2());
  late.SetPosition(5);
  try {
    bitmap.LoadFromStream(&late);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Bitmap file: 61 bytes expected after the file header "
                                          "at byte 5, 56 left"));
  }
}

// ---------------------------------------------------------------------------------------------
// TRyxBitmap: drawing

TEST_F(RyxImgTest, StretchDrawCallsStretchDIBitsWithInclusiveEdges) {
  TRecordingDC dc;
  TRyxBitmap bitmap;
  TMemoryStream s;
  Fill(s, Rgb2x2());
  bitmap.LoadFromStream(&s);
  // Inclusive edges: 29 - 10 + 1 = 20 wide and 49 - 20 + 1 = 30 high.
  bitmap.StretchDraw(&dc, TRect{10, 20, 29, 49});
  const std::vector<TDcRecord> draws = dc.DrawRecords();
  ASSERT_EQ(draws.size(), 1u);
  const TDcRecord& r = draws[0];
  EXPECT_EQ(r.Op, QStringLiteral("StretchDIBits"));
  // Destination 20 x 30 (both edges inside), the whole 2 x 2 source, SRCCOPY.
  EXPECT_EQ(r.Args, (std::vector<std::int64_t>{10, 20, 20, 30, 0, 0, 2, 2, SRCCOPY}));
  // The stretch mode is changed only for the duration of the call; the recorded state shows it,
  // and the context's own mode is checked afterwards.
  EXPECT_EQ(r.State.StretchBltMode, COLORONCOLOR);
  ASSERT_TRUE(r.Image);
  // The recorded image is top-down, so its row 0 is the file's last stored row: red, green.
  EXPECT_EQ(r.Image->pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(r.Image->pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(r.Image->pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(r.Image->pixel(1, 1), qRgb(255, 255, 255));
  // The context's state is as before.
  EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
  EXPECT_EQ(dc.SaveDepth(), 0);

  // A monochrome bitmap keeps the context's stretch mode.
  TRyxBitmap mono;
  TMemoryStream m;
  // The first stored row is the bottom one: A0 gives the bits 1, 0, 1, so the bottom row is entry
  // 1, entry 0, entry 1, white, black, white, as the checks on image row 1 expect.
  Fill(m, BmpFile(CoreDib(3, 2, 1, QByteArray::fromHex("000000FFFFFF"),
                          QByteArray::fromHex("A0000000"
                                              "40000000"))));
  mono.LoadFromStream(&m);
  dc.Clear();
  mono.StretchDraw(&dc, TRect{0, 0, 2, 1});
  ASSERT_EQ(dc.DrawRecords().size(), 1u);
  EXPECT_EQ(dc.DrawRecords()[0].State.StretchBltMode, BLACKONWHITE);
  EXPECT_EQ(dc.DrawRecords()[0].Image->pixel(0, 1), qRgb(255, 255, 255));
  EXPECT_EQ(dc.DrawRecords()[0].Image->pixel(1, 1), qRgb(0, 0, 0));
}

TEST_F(RyxImgTest, NaturalSizeScalesFromTheBitmapsResolutionToTheDevices) {
  struct TRow {
    const char* Name;
    QByteArray File; // 16 x 8 pixels
    int PixelsPerInch;
    int DeviceDpiX, DeviceDpiY;
    int Width, Height; // GetWidth, GetHeight
  };
  // Examples: 16 x 600 / 96 = 100 and 8 x 600 / 96 = 50; 3780 pixels per metre is about 96 dpi, so
  // 16 x 8 on 96 stays 16 x 8 and PixelsPerInch is ignored; 7559 is about 192, so 8 x 96 / 192 =
  // 4; a negative resolution falls back to PixelsPerInch 48, giving 16 x 96 / 48 = 32.
  const TRow rows[] = {
      // No resolution in the file: PixelsPerInch, 96 on a 600 dpi printer is 6.25 times.
      {"no resolution, 96 on 600", Plain16x8(0, 0), 96, 600, 600, 100, 50},
      {"96 dpi file on a 96 dpi screen", Plain16x8(3780, 3780), 72, 96, 96, 16, 8},
      // 11811 pixels per metre is 299.99 pixels per inch: rounded to 300.
      {"300 dpi file on 600", Plain16x8(11811, 11811), 96, 600, 600, 32, 16},
      {"96 x 192 dpi file on 96", Plain16x8(3780, 7559), 96, 96, 96, 16, 4},
      {"96 dpi file on 600 x 300", Plain16x8(3780, 3780), 96, 600, 300, 100, 25},
      {"negative resolution, PixelsPerInch", Plain16x8(-3780, -3780), 48, 96, 96, 32, 16},
      // Core headers have no resolution: 16 x 96 / 72 = 21.33, 8 x 96 / 72 = 10.67.
      {"core header at 72 on 96",
       BmpFile(CoreDib(16, 8, 24, QByteArray(), QByteArray(48 * 8, '\0'))), 72, 96, 96, 21, 11},
      {"empty", QByteArray(), 96, 96, 96, 0, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // The context's resolution comes from the row, so only the device dpi differs between rows.
    TRecordingDC dc(TDeviceCaps::Raster(5000, 5000, row.DeviceDpiX, row.DeviceDpiY));
    TRyxBitmap bitmap;
    bitmap.PixelsPerInch = row.PixelsPerInch;
    TMemoryStream s;
    Fill(s, row.File);
    bitmap.LoadFromStream(&s);
    EXPECT_EQ(bitmap.GetWidth(&dc), row.Width);
    EXPECT_EQ(bitmap.GetHeight(&dc), row.Height);
    // Draw places the natural size at 7, 11; the recorded arguments show how it converts that
    // size.
    bitmap.Draw(&dc, 7, 11);
    const std::vector<TDcRecord> draws = dc.DrawRecords();
    if (row.File.isEmpty()) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    // Draw's rectangle is inclusive: one pixel more each way than the natural size.
    EXPECT_EQ(draws[0].Args, (std::vector<std::int64_t>{7, 11, row.Width + 1, row.Height + 1, 0, 0,
                                                        16, 8, SRCCOPY}));
  }
}

// Bitmaps as today's tools write them: version 4 and 5 headers with their own colour masks, rows
// bottom-up or top-down. Each holds the 2 x 2 picture red, green over blue, white.
TEST_F(RyxImgTest, LaterHeadersPaintTheirPixels) {
  struct TRow {
    const char* Name;
    std::uint32_t HeaderSize;
    std::uint16_t BitCount;
    bool TopDown;
    const char* Masks; // red, green, blue masks in the header (hex)
    const char* Bits;  // pixel rows as stored (hex)
  };
  const TRow rows[] = {
      {"version 4, 16 bits 5-6-5, bottom-up", 108, 16, false, "00F80000E00700001F000000",
       "1F00FFFF00F8E007"},
      {"version 5, 32 bits, masks in red-green-blue byte order, top-down", 124, 32, true,
       "FF00000000FF00000000FF00", "FF00000000FF00000000FF00FFFFFF00"},
      {"version 5, 24 bits, top-down", 124, 24, true, "", "0000FF00FF000000FF0000FFFFFF0000"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TInfoDib d;
    d.HeaderSize = row.HeaderSize;
    d.BitCount = row.BitCount;
    if (row.TopDown) d.Height = -2;
    // An empty mask string keeps BI_RGB and writes no header tail.
    if (*row.Masks) {
      d.Compression = BI_BITFIELDS;
      d.HeaderTail = QByteArray::fromHex(row.Masks);
    }
    d.Bits = QByteArray::fromHex(row.Bits);
    TMemoryStream s;
    Fill(s, BmpFile(InfoDib(d)));
    TRyxBitmap bitmap;
    bitmap.LoadFromStream(&s);
    ASSERT_EQ(bitmap.BitmapType(), rbtWindows);
    EXPECT_EQ(bitmap.Height, 2);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      auto dc = TPainterDC::ForImage(&image, 96, 96);
      bitmap.StretchDraw(dc.get(), TRect{0, 0, 9, 9});
    }
    // The inclusive rectangle 0..9 is 10 pixels each way, so each source pixel covers a 5 x 5
    // square and these points lie inside the four squares.
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(7, 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 7), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(7, 7), qRgb(255, 255, 255));
  }
}

TEST_F(RyxImgTest, BitmapPaintsItsPixelsAtAnyScale) {
  struct TRow {
    const char* Name;
    int Dpi;
    std::optional<TRect> Stretch; // else Draw at (0, 0)
    int DrawnWidth, DrawnHeight;
  };
  const TRow rows[] = {
      // 2 pixels at 96 dpi on 600: 12.5, rounded to 13, plus the inclusive edge.
      {"Draw on 600 dpi", 600, std::nullopt, 14, 14},
      {"Draw on 96 dpi", 96, std::nullopt, 3, 3},
      {"StretchDraw 5 x 10", 96, TRect{0, 0, 4, 9}, 5, 10},
      {"StretchDraw 1 x 1", 96, TRect{0, 0, 0, 0}, 1, 1},
  };
  // A background unlike any of the picture's four colours, so an unpainted pixel is recognisable.
  const QRgb background = qRgb(1, 2, 3);
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(background);
    {
      auto dc = TPainterDC::ForImage(&image, row.Dpi, row.Dpi);
      TRyxBitmap bitmap;
      bitmap.PixelsPerInch = 96;
      TMemoryStream s;
      Fill(s, Rgb2x2());
      bitmap.LoadFromStream(&s);
      if (row.Stretch)
        bitmap.StretchDraw(dc.get(), *row.Stretch);
      else
        bitmap.Draw(dc.get(), 0, 0);
    }
    const int w = row.DrawnWidth, h = row.DrawnHeight;
    // The painted area ends exactly at the drawn size.
    EXPECT_NE(image.pixel(w - 1, h - 1), background);
    EXPECT_EQ(image.pixel(w, 0), background);
    EXPECT_EQ(image.pixel(0, h), background);
    // A drawing narrower or shorter than 2 pixels has no separate corners to check.
    if (w < 2 || h < 2) continue;
    // Corners carry the four colours: red, green over blue, white.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(w - 1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, h - 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(w - 1, h - 1), qRgb(255, 255, 255));
  }
}

TEST_F(RyxImgTest, PaletteIsMadeOnceFromTheColourTableOrTheSystemColours) {
  auto fourBit = [] {
    TInfoDib d;
    d.BitCount = 4;
    d.Table = Table16();
    d.Bits = QByteArray(8, '\0');
    return BmpFile(InfoDib(d));
  };
  auto oneBit = [] {
    TInfoDib d;
    d.BitCount = 1;
    d.Table = QByteArray::fromHex("00000000FFFFFF00");
    d.Bits = QByteArray(8, '\0');
    return BmpFile(InfoDib(d));
  };
  // A core table of 256 three-byte entries with blue i, green 255 - i, red i / 2; entry 8 is blue
  // 8, green 247, red 4, which the palette gives as {4, 247, 8} with red first.
  QByteArray triples;
  for (int i = 0; i < 256; ++i)
    triples.append(char(i)).append(char(255 - i)).append(char(i / 2));
  struct TRow {
    const char* Name;
    QByteArray File;
    int SizePalette;
    // Check holds entries 0 and 1, then entry 8 and the last; a two-colour row lists only entries
    // 0 and 1.
    int Entries;                         // 0: no palette
    std::vector<TRyxPaletteEntry> Check; // the first entries, then entry 8 and the last
  };
  const TRow rows[] = {
      {"16 colours on a palette device: the system colours",
       fourBit(),
       256,
       16,
       {{0, 0, 0, 0}, {128, 0, 0, 0}, {128, 128, 128, 0}, {255, 255, 255, 0}}},
      {"16 colours on a true-colour device: the table, red first",
       fourBit(),
       0,
       16,
       {{0, 0, 0, 0}, {3, 2, 1, 0}, {24, 16, 8, 0}, {45, 30, 15, 0}}},
      {"2 colours: no palette", oneBit(), 0, 0, {}},
      {"24 bits: no palette", Rgb2x2(), 256, 0, {}},
      {"core, 256 colours",
       BmpFile(CoreDib(2, 1, 8, triples, QByteArray(4, '\0'))),
       0,
       256,
       {{0, 255, 0, 0}, {0, 254, 1, 0}, {4, 247, 8, 0}, {127, 0, 255, 0}}},
      {"core, 2 colours",
       BmpFile(CoreDib(3, 2, 1, QByteArray::fromHex("0A0B0CFFFFFF"), QByteArray(8, '\0'))),
       0,
       2,
       {{12, 11, 10, 0}, {255, 255, 255, 0}}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TDeviceCaps caps = TDeviceCaps::Raster(100, 100);
    // A nonzero palette size marks a palette device; with 0 a 16-colour bitmap uses its own table,
    // where entry 15 (blue 15, green 30, red 45) becomes {45, 30, 15}.
    caps.SizePalette = row.SizePalette;
    TRecordingDC dc(caps);
    TRyxBitmap bitmap;
    TMemoryStream s;
    Fill(s, row.File);
    bitmap.LoadFromStream(&s);
    // No palette exists after loading; it is made on the first draw.
    EXPECT_EQ(bitmap.Palette(), nullptr);
    bitmap.StretchDraw(&dc, TRect{0, 0, 1, 1});
    if (row.Entries == 0) {
      EXPECT_EQ(bitmap.Palette(), nullptr);
      continue;
    }
    const TRyxLogPalette* palette = bitmap.Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->palVersion, 0x300);
    ASSERT_EQ(int(palette->Entries.size()), row.Entries);
    const std::vector<TRyxPaletteEntry>& e = palette->Entries;
    if (row.Entries == 2) {
      EXPECT_EQ(e[0], row.Check[0]);
      EXPECT_EQ(e[1], row.Check[1]);
    } else {
      EXPECT_EQ(e[0], row.Check[0]);
      EXPECT_EQ(e[1], row.Check[1]);
      EXPECT_EQ(e[8], row.Check[2]);
      EXPECT_EQ(e.back(), row.Check[3]);
    }
    // Drawing again, even elsewhere, keeps the palette made first.
    TRecordingDC other;
    // A second context with default capabilities must not replace the palette, so the same pointer
    // comes back.
    bitmap.StretchDraw(&other, TRect{0, 0, 1, 1});
    EXPECT_EQ(bitmap.Palette(), palette);
  }
}
