// DIBs: round trips at every bit depth, the header kinds and compressions, and malformed data.
#include "platform/gdi/Dib.h"
#include "platform/gdi/DeviceContext.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes the low byte first, matching the little-endian fields of DIB headers.
void Put16(QByteArray& B, int V) {
  B.append(char(V & 0xFF));
  B.append(char((V >> 8) & 0xFF));
}
void Put32(QByteArray& B, std::uint32_t V) {
  Put16(B, int(V & 0xFFFF));
  Put16(B, int(V >> 16));
}

// Writes the 40-byte BITMAPINFOHEADER field by field; a negative H marks a top-down image. Size
// only changes the stored size value, not the layout, so tests can claim a size that the bytes do
// not match.
QByteArray Header(int W, int H, int Bits, std::uint32_t Compression = BI_RGB, int Used = 0,
                  int Planes = 1, std::uint32_t Size = 40) {
  QByteArray b;
  Put32(b, Size);
  Put32(b, std::uint32_t(W));
  Put32(b, std::uint32_t(H));
  Put16(b, Planes);
  Put16(b, Bits);
  Put32(b, Compression);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, std::uint32_t(Used));
  Put32(b, 0);
  return b;
}

// Entry i is a grey with all three channels equal to i, 4 bytes an entry.
QByteArray Palette(int Entries) {
  QByteArray b;
  for (int i = 0; i < Entries; ++i)
    Put32(b, std::uint32_t(i * 0x010101) & 0xFFFFFF);
  return b;
}

// An image whose colours survive the depth: at most 2^bits colours, 5-bit channels for 16 bits.
QImage Sample(int Bits) {
  QRandomGenerator rng(Bits);
  QImage img(13, 7, QImage::Format_RGB32);
  const int colours = Bits <= 8 ? std::min(1 << Bits, 200) : 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb c;
      if (colours) {
        const int k = int(rng.bounded(colours));
        c = qRgb(k, 255 - k, (k * 7) & 0xFF);
      } else {
        // Opaque alpha, since the DIB round trip keeps no transparency.
        c = rng.generate() | 0xFF000000u;
      }
      img.setPixel(x, y, c);
    }
  return img;
}

// What a 16-bit 5-5-5 DIB gives back for a colour.
QRgb Through555(QRgb C) {
  auto ch = [](int v) { return ((v >> 3) * 255 + 15) / 31; };
  return qRgb(ch(qRed(C)), ch(qGreen(C)), ch(qBlue(C)));
}

TEST(Dib, RoundTripsAtEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    const QImage img = Sample(bits);
    const QByteArray dib = ImageToPackedDib(img, bits);
    const TDibInfo info = ReadDibInfo(dib);
    EXPECT_EQ(info.BitCount, bits);
    EXPECT_FALSE(info.TopDown);
    // The packed DIB is the header and colour table plus RowBytes for every row, with nothing
    // after it.
    EXPECT_EQ(dib.size(), info.InfoSize + info.RowBytes * img.height());
    const QImage back = PackedDibToImage(dib).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), img.size()) << bits;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb want = bits == 16 ? Through555(img.pixel(x, y)) : img.pixel(x, y);
        ASSERT_EQ(back.pixel(x, y), want) << bits << " bits at " << x << "," << y;
      }
    // A BMP file written and read back must give the same pixels as the packed path.
    const QImage file = BmpFileToImage(ImageToBmpFile(img, bits));
    EXPECT_EQ(file.convertToFormat(QImage::Format_RGB32), back) << bits;
  }
}

TEST(Dib, TopDownBitfieldsAndCoreHeaders) {
  // 32 bits, top-down: the first row in the data is the top row.
  QByteArray top = Header(1, -2, 32);
  Put32(top, 0x00FF0000);
  Put32(top, 0x000000FF);
  QImage img = PackedDibToImage(top);
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(0, 1), qRgb(0, 0, 255));

  // 16 bits 5-6-5 through BI_BITFIELDS masks after the header.
  QByteArray masks = Header(2, 1, 16, BI_BITFIELDS);
  Put32(masks, 0xF800);
  Put32(masks, 0x07E0);
  Put32(masks, 0x001F);
  Put16(masks, 0xF800);
  Put16(masks, 0x07E0);
  img = PackedDibToImage(masks);
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));

  // BITMAPCOREHEADER with a 3-byte colour table.
  QByteArray core;
  Put32(core, 12);
  Put16(core, 2);
  Put16(core, 1);
  Put16(core, 1);
  Put16(core, 1);
  core.append(QByteArray::fromHex("0000ff"
                                  "00ff00"));   // red, green
  core.append(QByteArray::fromHex("40000000")); // pixels 0, 1
  img = PackedDibToImage(core);
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
}

TEST(Dib, Rle8Decodes) {
  // 4 x 2, bottom row a run of four 1s; top row absolute 2, 3, 2 then one 1.
  QByteArray info = Header(4, 2, 8, BI_RLE8, 4) + Palette(4);
  const QByteArray bits = QByteArray::fromHex("0401"
                                              "0000"
                                              "0003020302"
                                              "00"
                                              "0101"
                                              "0001");
  const QImage img = DibToImage(info, bits);
  const int expected[2][4] = {{2, 3, 2, 1}, {1, 1, 1, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(img.pixelIndex(x, y), expected[y][x]) << x << "," << y;
}

TEST(Dib, CompressedImagesMayDeclareWhatTheirDataCanCover) {
  // Blank rows of 4096 pixels, each ended by its end-of-line record: 2 bytes a row.
  QByteArray rows;
  for (int y = 0; y < 64; ++y)
    rows += QByteArray::fromHex("0000");
  rows += QByteArray::fromHex("0001");
  // 64 rows of 4096 pixels come from 130 bytes, and the check at 950 accepts them; pixels that no
  // record sets stay index 0.
  const QImage img = DibToImage(Header(4096, 64, 8, BI_RLE8, 2) + Palette(2), rows);
  EXPECT_EQ(img.size(), QSize(4096, 64));
  EXPECT_EQ(img.pixelIndex(4095, 63), 0);
}

TEST(Dib, MalformedDataIsNamed) {
  struct TCase {
    const char* Name;
    QByteArray Info;
    QByteArray Bits;
    const char* Message;
  };
  // The 40-byte header needs three 4-byte masks, 52 bytes in all, but gets only one, 44.
  QByteArray shortMasks = Header(1, 1, 16, BI_BITFIELDS);
  Put32(shortMasks, 0xF800);
  // "missing table": 8 bits with no colour count means a full 256-entry table, 1024 bytes. "short
  // pixels": 4 rows of 4 bytes need 16. The two RLE limits refuse a size far above what the data
  // could cover, and one above a fixed bound even with ample data.
  const TCase cases[] = {
      {"tiny", QByteArray(3, '\0'), {}, "DIB: header is truncated (3 bytes)"},
      {"odd size", Header(1, 1, 8, BI_RGB, 0, 1, 20), {}, "DIB: header size 20 is not supported"},
      {"short header", Header(1, 1, 8).left(30), {}, "DIB: header is truncated (30 of 40 bytes)"},
      {"no width", Header(0, 1, 24), {}, "DIB: width 0 is not positive"},
      {"no height", Header(1, 0, 24), {}, "DIB: height is zero"},
      {"core no width",
       QByteArray::fromHex("0c000000"
                           "0000"
                           "0100"
                           "0100"
                           "1800"),
       {},
       "DIB: width 0 is not positive"},
      {"core no height",
       QByteArray::fromHex("0c000000"
                           "0100"
                           "0000"
                           "0100"
                           "1800"),
       {},
       "DIB: height is zero"},
      {"planes", Header(1, 1, 24, BI_RGB, 0, 2), {}, "DIB: plane count 2 is not 1"},
      {"depth", Header(1, 1, 3), {}, "DIB: bit count 3 is not supported"},
      {"masks on 8 bits",
       Header(1, 1, 8, BI_BITFIELDS),
       {},
       "DIB: BI_BITFIELDS needs 16 or 32 bits per pixel, not 8"},
      {"short masks", shortMasks, {}, "DIB: colour masks are truncated (44 of 52 bytes)"},
      {"jpeg", Header(1, 1, 24, BI_JPEG), {}, "DIB: compression 4 is not supported"},
      {"rle4 on 8 bits",
       Header(1, 1, 8, BI_RLE4),
       {},
       "DIB: compression 2 does not fit 8 bits per pixel"},
      {"big table",
       Header(1, 1, 8, BI_RGB, 300),
       {},
       "DIB: colour table of 300 entries is too large for 8 bits per pixel"},
      {"missing table", Header(1, 1, 8), {}, "DIB: colour table needs 1024 bytes, 0 available"},
      {"short pixels", Header(4, 4, 8, BI_RGB, 2) + Palette(2), QByteArray(8, '\0'),
       "DIB: pixel data needs 16 bytes, 8 available"},
      {"huge", Header(100000, 1, 24), {}, "DIB: image of 100000 x 1 pixels is too large"},
      {"top-down rle",
       Header(4, -2, 8, BI_RLE8, 2) + Palette(2),
       {},
       "DIB: compressed images cannot be top-down"},
      {"cut rle", Header(4, 1, 8, BI_RLE8, 2) + Palette(2), QByteArray::fromHex("000401"),
       "DIB: RLE data ends inside a record at byte 2 of 3"},
      {"rle far larger than its data", Header(8192, 8192, 8, BI_RLE8, 2) + Palette(2),
       QByteArray::fromHex("0001"),
       "DIB: compressed image of 8192 x 8192 pixels is too large for its 2 bytes of data"},
      {"rle beyond the compressed limit", Header(16384, 8193, 8, BI_RLE8, 2) + Palette(2),
       QByteArray(40000, '\0'), "DIB: compressed image of 16384 x 8193 pixels is too large"},
  };
  // Every case must throw EGdiError; getting past DibToImage counts as a failure.
  for (const TCase& c : cases) {
    try {
      DibToImage(c.Info, c.Bits);
      ADD_FAILURE() << c.Name;
    } catch (const EGdiError& e) {
      EXPECT_EQ(e.Message().toStdString(), c.Message) << c.Name;
    }
  }
}

TEST(Dib, TheCraftedRle8SeedIsRefusedBeforeAnyPixelMemory) {
  QFile file(QStringLiteral(RYX_TEST_DATA_DIR "/pictures/rle8-declares-16384-square.bmp"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  try {
    // The file's header declares a 16384-pixel square, and the size check throws before any pixel
    // data is decoded.
    BmpFileToImage(file.readAll());
    ADD_FAILURE() << "accepted";
  } catch (const EGdiError& e) {
    EXPECT_EQ(e.Message(), "DIB: compressed image of 16384 x 16384 pixels is too large");
  }
}

TEST(Dib, MalformedFilesAndImages) {
  // Returns the EGdiError message, or "no error" when F succeeds, so an unexpected success shows
  // as a string mismatch. Other exceptions propagate.
  auto message = [](auto&& F) {
    try {
      F();
    } catch (const EGdiError& e) {
      return e.Message().toStdString();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { BmpFileToImage("XX"); }), "DIB: not a BMP file (no BM signature)");
  QByteArray file = ImageToBmpFile(Sample(24), 24);
  // Bytes 10 and 11 are the low half of the BMP file header's pixel data offset, stored low byte
  // first: 0x270F. The writer's small offset leaves the high half zero.
  file[10] = char(0x0F);
  file[11] = char(0x27); // offset 9999
  EXPECT_EQ(message([&] { BmpFileToImage(file); }),
            "DIB: pixel data offset 9999 lies outside the file of " + std::to_string(file.size()) +
                " bytes");
  // Sample(8) has up to 200 colours, which cannot fit a 2-entry table.
  EXPECT_EQ(message([] { ImageToPackedDib(Sample(8), 1); }),
            "DIB: image has more than 2 colours for 1 bits per pixel");
  EXPECT_EQ(message([] { ImageToPackedDib(QImage(), 24); }), "DIB: image is empty");
}

} // namespace
