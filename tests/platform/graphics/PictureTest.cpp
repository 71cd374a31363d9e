// Pictures: each kind read from small files built here (BMP, ICO, EMF and placeable WMF by
// hand, PNG/JPEG through Qt's writers, GIF by hand), recognised by TPicture, saved back
// unchanged, drawn, and malformed or truncated files reported with a clear message and no crash.
// A test sheet PNG is written for a person to look at.
#include "GraphicsTestUtil.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

using namespace platform;

namespace {

void Put16(QByteArray& Out, std::uint32_t V) {
  Out.append(char(V & 0xFF));
  Out.append(char((V >> 8) & 0xFF));
}
void Put32(QByteArray& Out, std::uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// A 2 x 2 24-bit bitmap file: top row red, green; bottom row blue, white.
QByteArray BmpFile() {
  QByteArray f("BM");
  Put32(f, 14 + 40 + 16);
  Put32(f, 0);
  Put32(f, 14 + 40);
  Put32(f, 40);
  Put32(f, 2);
  Put32(f, 2);
  Put16(f, 1);
  Put16(f, 24);
  Put32(f, BI_RGB);
  Put32(f, 16);
  Put32(f, 3780); // 96 dpi
  Put32(f, 3780);
  Put32(f, 0);
  Put32(f, 0);
  // Bottom row first, B G R, padded to 8 bytes.
  f.append(QByteArray::fromHex("FF0000"
                               "FFFFFF"
                               "0000"));
  f.append(QByteArray::fromHex("0000FF"
                               "00FF00"
                               "0000"));
  return f;
}

// The image part of an icon: a DIB with the doubled height and a 1-bit mask.
QByteArray IconImage(const QImage& Image, int BitCount, const std::vector<bool>& Transparent) {
  QByteArray dib = ImageToPackedDib(Image, BitCount);
  const std::int32_t doubled = Image.height() * 2;
  std::memcpy(dib.data() + 8, &doubled, 4);
  const int maskRow = (Image.width() + 31) / 32 * 4;
  for (int row = Image.height() - 1; row >= 0; --row) { // bottom-up
    QByteArray line(maskRow, '\0');
    for (int x = 0; x < Image.width(); ++x)
      if (Transparent[std::size_t(row * Image.width() + x)])
        line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
    dib.append(line);
  }
  return dib;
}

// An icon file with a 2 x 2 and a 4 x 4 image; the larger one has a transparent corner.
QByteArray IcoFile() {
  QImage small(2, 2, QImage::Format_RGB32);
  small.fill(Qt::red);
  QImage large(4, 4, QImage::Format_RGB32);
  large.fill(Qt::green);
  std::vector<bool> smallMask(4, false);
  std::vector<bool> largeMask(16, false);
  largeMask[0] = true; // top-left pixel
  const QByteArray images[] = {IconImage(small, 24, smallMask), IconImage(large, 24, largeMask)};
  const int sizes[] = {2, 4};
  QByteArray f;
  Put16(f, 0);
  Put16(f, 1);
  Put16(f, 2);
  std::uint32_t offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    f.append(char(sizes[i]));
    f.append(char(sizes[i]));
    f.append('\0');
    f.append('\0');
    Put16(f, 1);
    Put16(f, 24);
    Put32(f, std::uint32_t(images[i].size()));
    Put32(f, offset);
    offset += std::uint32_t(images[i].size());
  }
  for (const QByteArray& image : images)
    f.append(image);
  return f;
}

// An enhanced metafile: header (frame 25.4 x 12.7 mm), one rectangle, end of file.
QByteArray EmfFile() {
  QByteArray f;
  Put32(f, 1);  // EMR_HEADER
  Put32(f, 88); // header size
  for (std::uint32_t v : {0u, 0u, 95u, 47u})
    Put32(f, v); // bounds, device pixels
  for (std::uint32_t v : {0u, 0u, 2540u, 1270u})
    Put32(f, v);          // frame, 0.01 mm
  Put32(f, 0x464D4520);   // " EMF"
  Put32(f, 0x10000);      // version
  Put32(f, 88 + 24 + 20); // file size
  Put32(f, 3);            // records
  Put16(f, 1);            // handles
  Put16(f, 0);
  Put32(f, 0); // description length
  Put32(f, 0); // description offset
  Put32(f, 0); // palette entries
  Put32(f, 1024);
  Put32(f, 768); // device pixels
  Put32(f, 320);
  Put32(f, 240); // device millimetres
  Put32(f, 43);  // EMR_RECTANGLE
  Put32(f, 24);
  for (std::uint32_t v : {10u, 10u, 80u, 40u})
    Put32(f, v);
  Put32(f, 14); // EMR_EOF
  Put32(f, 20);
  Put32(f, 0);
  Put32(f, 16);
  Put32(f, 20);
  return f;
}

// A placeable Windows metafile of one inch by half an inch (1440 units per inch): a rectangle.
QByteArray WmfFile() {
  QByteArray records;
  // META_RECTANGLE (0x041B): bottom, right, top, left.
  Put32(records, 7);
  Put16(records, 0x041B);
  for (std::uint32_t v : {700u, 1400u, 20u, 20u})
    Put16(records, v);
  Put32(records, 3); // end of file
  Put16(records, 0);
  QByteArray f;
  Put32(f, 0x9AC6CDD7);
  Put16(f, 0);
  for (std::uint32_t v : {0u, 0u, 1440u, 720u})
    Put16(f, v);
  Put16(f, 1440);
  Put32(f, 0);
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i)
    sum ^= std::uint16_t(std::uint8_t(f[2 * i]) | (std::uint8_t(f[2 * i + 1]) << 8));
  Put16(f, sum);
  const std::uint32_t words = 9 + std::uint32_t(records.size()) / 2;
  Put16(f, 1); // in memory
  Put16(f, 9); // header words
  Put16(f, 0x300);
  Put32(f, words);
  Put16(f, 0); // objects
  Put32(f, 7); // largest record, words
  Put16(f, 0);
  f.append(records);
  return f;
}

QByteArray Encoded(const QImage& Image, const char* Format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, Format);
  EXPECT_TRUE(writer.write(Image)) << writer.errorString().toStdString();
  return bytes;
}

// A 3 x 2 picture with an alpha channel: red, green, blue over a transparent row.
QImage SampleImage() {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(2, 0, qRgb(0, 0, 255));
  return image;
}

QByteArray PngFile() {
  return Encoded(SampleImage(), "png");
}
QByteArray JpegFile() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(200, 100, 50));
  return Encoded(image, "jpeg");
}

// A 2 x 2 GIF with a two-colour table (red, blue): pixels 0 1 / 1 0, LZW with 2-bit codes.
QByteArray GifFile() {
  return QByteArray::fromHex("474946383961" // GIF89a
                             "0200020080"
                             "0000" // screen 2 x 2, global table of 2
                             "FF0000"
                             "0000FF" // red, blue
                             "2C"
                             "00000000"
                             "02000200"
                             "00" // image 2 x 2 at 0, 0
                             "02"
                             "03"
                             "440205"
                             "00" // LZW size 2, 3 bytes, end
                             "3B");
}

class PictureTest : public ::testing::Test {
protected:
  void SetUp() override { graphicstest::EnsureGuiApplication(); }
};

struct TKindRow {
  const char* Name;
  std::function<QByteArray()> File;
  TClass Kind;
  int Width;
  int Height;
};

TEST_F(PictureTest, RecognisesEachKindAndSavesItUnchanged) {
  const TKindRow rows[] = {
      {"BMP", BmpFile, TBitmap::StaticClass(), 2, 2},
      {"ICO", IcoFile, TIcon::StaticClass(), 4, 4},
      {"EMF", EmfFile, TMetafile::StaticClass(), 96, 48},
      {"WMF", WmfFile, TMetafile::StaticClass(), 96, 48},
      {"PNG", PngFile, TPngImage::StaticClass(), 3, 2},
      {"JPEG", JpegFile, TJPEGImage::StaticClass(), 8, 8},
      {"GIF", GifFile, TGIFImage::StaticClass(), 2, 2},
  };
  for (const TKindRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const QByteArray file = row.File();
    // Read from a stream positioned after some leading bytes.
    TMemoryStream stream;
    stream.WriteBuffer("xyz", 3);
    stream.WriteBuffer(file.constData(), file.size());
    stream.SetPosition(3);
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromStream(stream);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassType(), row.Kind);
    EXPECT_EQ(picture.Width(), row.Width);
    EXPECT_EQ(picture.Height(), row.Height);
    EXPECT_EQ(changes, 1);

    TMemoryStream saved;
    picture.SaveToStream(saved);
    EXPECT_EQ(QByteArray(static_cast<const char*>(saved.Memory()), qsizetype(saved.Size())), file);
  }
}

TEST_F(PictureTest, BitmapPixelsAndFormats) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(BmpFile());
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(bitmap.Image().pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(bitmap.TransparentColor(), clBlue); // the bottom-left pixel
  // The DIB drawn is the file's own.
  EXPECT_EQ(bitmap.DibInfo(), BmpFile().mid(14, 40));
  EXPECT_EQ(bitmap.DibBits(), BmpFile().mid(54));

  // Drawing on the canvas makes a new DIB of the pixel format.
  bitmap.Canvas()->SetPixels(1, 1, clBlack);
  EXPECT_NE(bitmap.DibBits(), BmpFile().mid(54));
  TMemoryStream saved;
  bitmap.SaveToStream(saved);
  TBitmap again;
  saved.SetPosition(0);
  again.LoadFromStream(saved);
  EXPECT_EQ(again.Image().pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(again.Image().pixel(1, 0), qRgb(0, 255, 0));

  bitmap.SetMonochrome(true);
  EXPECT_EQ(bitmap.PixelFormat(), pf1bit);
  EXPECT_EQ(ReadDibInfo(bitmap.DibInfo()).BitCount, 1);

  // Resizing keeps the top-left pixels and whitens the new ones.
  TBitmap grown;
  grown.LoadFromBytes(BmpFile());
  grown.SetSize(3, 3);
  EXPECT_EQ(grown.Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(grown.Image().pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(PictureTest, IconPicksItsLargestImageWithItsMask) {
  TIcon icon;
  icon.LoadFromBytes(IcoFile());
  EXPECT_EQ(icon.ImageCount(), 2);
  EXPECT_EQ(icon.Width(), 4);
  EXPECT_EQ(qAlpha(icon.Image().pixel(0, 0)), 0);
  EXPECT_EQ(icon.Image().pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(icon.Image().pixel(3, 3), qRgb(0, 255, 0));
}

// A frame whose edges lie the whole 32-bit range apart: its extent is held in range instead of
// overflowing, and the picture measures from it.
TEST_F(PictureTest, EmfFrameAcrossTheWholeIntegerRangeIsHeldInRange) {
  constexpr std::int32_t Edges[][2] = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  constexpr int Limit = (1 << 30) - 1;
  for (const auto& edges : Edges) {
    QByteArray file = EmfFile();
    const auto put = [&](int At, std::int32_t Value) {
      const auto bits = std::uint32_t(Value);
      for (int i = 0; i < 4; ++i)
        file[At + i] = char((bits >> (8 * i)) & 0xFF);
    };
    put(24, edges[0]);
    put(32, edges[1]);
    put(28, edges[0]);
    put(36, edges[1]);
    TMetafile emf;
    emf.LoadFromBytes(file);
    const int expected = edges[1] > edges[0] ? Limit : -Limit;
    EXPECT_EQ(emf.MMWidth(), expected);
    EXPECT_EQ(emf.MMHeight(), expected);
    EXPECT_EQ(emf.Width(), MulDiv(expected, 96, 2540));
  }
}

TEST_F(PictureTest, MetafileSizesFromTheirHeaders) {
  TMetafile emf;
  emf.LoadFromBytes(EmfFile());
  EXPECT_TRUE(emf.Enhanced());
  EXPECT_EQ(emf.MMWidth(), 2540);
  EXPECT_EQ(emf.MMHeight(), 1270);
  TMetafile wmf;
  wmf.LoadFromBytes(WmfFile());
  EXPECT_FALSE(wmf.Enhanced());
  EXPECT_EQ(wmf.Inch(), 1440);
  EXPECT_EQ(wmf.MMWidth(), 2540);
  EXPECT_EQ(wmf.MMHeight(), 1270);
}

TEST_F(PictureTest, AMalformedMetafileIsRefusedEveryTimeItIsRead) {
  // Files that played without fault are not checked again; one that failed is, on every read.
  QByteArray file = WmfFile();
  file[22 + 18] = 5; // the rectangle's record: 5 words, too short for its 4 parameters
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE(read);
    TMetafile wmf;
    try {
      wmf.LoadFromBytes(file);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("WMF: record 0x041b at byte 40 is too short"));
    }
    EXPECT_TRUE(wmf.Empty());
  }
}

TEST_F(PictureTest, GraphicsDrawThroughTheContext) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  TPicture picture;
  const std::pair<const char*, QByteArray> files[] = {{"StretchDIBits", BmpFile()},
                                                      {"StretchDIBits", IcoFile()},
                                                      {"StretchDIBits", PngFile()},
                                                      {"Rectangle", EmfFile()},
                                                      {"Rectangle", WmfFile()}};
  for (const auto& [op, file] : files) {
    SCOPED_TRACE(op);
    dc.Clear();
    picture.LoadFromBytes(file);
    canvas.StretchDraw(Rect(10, 10, 110, 60), picture.Graphic());
    bool found = false;
    for (const TDcRecord& r : dc.DrawRecords())
      found = found || r.Op == QLatin1String(op);
    EXPECT_TRUE(found) << dc.Dump().toStdString();
  }
}

TEST_F(PictureTest, ForcingAKindReplacesTheGraphic) {
  TPicture picture;
  picture.LoadFromBytes(PngFile());
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  TBitmap* bitmap = picture.Bitmap();
  EXPECT_TRUE(bitmap->Empty());
  EXPECT_EQ(picture.Graphic(), bitmap);
  EXPECT_EQ(picture.Bitmap(), bitmap);
  EXPECT_EQ(changes, 1);
  bitmap->SetSize(5, 5); // changes of the graphic reach the picture
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(picture.Width(), 5);

  TPicture copy;
  copy.Assign(&picture);
  EXPECT_NE(copy.Graphic(), picture.Graphic());
  EXPECT_EQ(copy.Width(), 5);
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Graphic(), nullptr);
  EXPECT_EQ(copy.Width(), 0);
}

struct TErrorRow {
  const char* Name;
  QByteArray Data;
  const char* Message;
};

TEST_F(PictureTest, MalformedFilesAreReportedClearly) {
  QByteArray badChecksum = WmfFile();
  badChecksum[20] = char(badChecksum[20] ^ 1);
  QByteArray iconOutside = IcoFile();
  iconOutside[6 + 16 + 12] = char(0x7F); // offset of the second image
  QByteArray bmpShortBits = BmpFile();
  bmpShortBits.chop(9);
  QByteArray wmfBadRecord = WmfFile();
  wmfBadRecord[22 + 18] = char(100); // the rectangle claims 100 words
  QByteArray pngCut = PngFile();
  pngCut.chop(12); // without its IEND chunk: the reader stops at the end
  const TErrorRow rows[] = {
      {"empty", QByteArray(), "Picture: no data"},
      {"unknown", QByteArray("hello world"),
       "Picture: unknown format (first bytes 68 65 6c 6c 6f 20 77 6f)"},
      {"bmp header", BmpFile().left(10), "BMP: file header is truncated (10 of 14 bytes)"},
      {"bmp info header", BmpFile().left(30), "BMP: DIB: header is truncated (16 of 40 bytes)"},
      {"bmp pixels", bmpShortBits, "BMP: DIB: pixel data needs 16 bytes, 7 available"},
      {"ico directory", IcoFile().left(20),
       "ICO: directory of 2 images needs 38 bytes, 20 present"},
      {"ico image outside", iconOutside,
       "ICO: image 1 (offset 127, 104 bytes) lies outside the file of 206 bytes"},
      {"emf header", EmfFile().left(60), "EMF: header is truncated (60 of 88 bytes)"},
      {"emf records", EmfFile().left(100), "EMF: file is truncated (100 of 132 bytes)"},
      {"wmf checksum", badChecksum, "WMF: placeable header checksum is 55c0, 55c1 expected"},
      {"wmf records", WmfFile().left(50), "WMF: file is truncated (50 of 60 bytes)"},
      {"wmf record size", wmfBadRecord,
       "WMF: record at byte 40 has a size of 100 words, 20 bytes remain"},
      {"png", pngCut, "PNG: cannot be read (Unable to read image data)"},
  };
  for (const TErrorRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TPicture picture;
    picture.LoadFromBytes(BmpFile());
    try {
      picture.LoadFromBytes(row.Data);
      FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().toStdString(), row.Message);
    }
    // The picture keeps what it held.
    EXPECT_EQ(picture.Width(), 2);
  }
}

TEST_F(PictureTest, BitmapDepthsAndFiles) {
  QImage mono(9, 3, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(1);
  mono.setPixel(4, 1, 0);
  const std::pair<int, TPixelFormat> depths[] = {{1, pf1bit},   {4, pf4bit},   {8, pf8bit},
                                                 {16, pf16bit}, {24, pf24bit}, {32, pf32bit}};
  for (const auto& [depth, format] : depths) {
    SCOPED_TRACE(depth);
    TBitmap bitmap;
    bitmap.LoadFromBytes(ImageToBmpFile(mono, depth));
    EXPECT_EQ(bitmap.PixelFormat(), format);
    EXPECT_EQ(bitmap.Monochrome(), depth == 1);
    EXPECT_EQ(bitmap.Image().pixel(4, 1), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.Image().pixel(5, 1), qRgb(255, 255, 255));
  }

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("picture.bmp"));
  TPicture picture;
  picture.LoadFromBytes(BmpFile());
  picture.SaveToFile(name);
  TPicture loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded.Graphic()->ClassType(), TBitmap::StaticClass());
  EXPECT_EQ(loaded.Width(), 2);
  EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))), EFOpenError);
  EXPECT_EQ(loaded.Width(), 2);
}

TEST_F(PictureTest, KindsRefuseOtherFormats) {
  TPngImage png;
  try {
    png.LoadFromBytes(JpegFile());
    FAIL() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("PNG: not a PNG file (signature missing)"));
  }
  TIcon icon;
  EXPECT_THROW(icon.LoadFromBytes(QByteArray::fromHex("000002000100")), EInvalidGraphic);
  TWICImage any; // any format Qt reads, here a BMP
  any.LoadFromBytes(BmpFile());
  EXPECT_EQ(any.Format(), QStringLiteral("BMP"));
  EXPECT_EQ(any.Width(), 2);
}

TEST_F(PictureTest, EveryTruncationFailsCleanly) {
  // The image readers complain about each broken file on the log; that is expected here.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const std::pair<const char*, QByteArray> files[] = {
      {"BMP", BmpFile()}, {"ICO", IcoFile()}, {"EMF", EmfFile()},  {"WMF", WmfFile()},
      {"PNG", PngFile()}, {"GIF", GifFile()}, {"JPEG", JpegFile()}};
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    for (qsizetype length = 0; length < file.size(); ++length) {
      TPicture picture;
      try {
        picture.LoadFromBytes(file.left(length));
      } catch (const EInvalidGraphic&) {
        continue;
      }
      // A reader may accept a shorter file (trailing bytes it does not need, or a JPEG scan
      // cut short, shown partly); what it gives is a whole picture.
      EXPECT_GT(picture.Width(), 0) << length;
    }
  }
  qInstallMessageHandler(previous);
}

// A component with a published picture, as an image label has.
class TImageHolder : public TComponent {
  RYX_CLASS(TImageHolder, TComponent)
public:
  TImageHolder() : FPicture(std::make_unique<TPicture>()) {}
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }

private:
  static void Publish(TPublisher<TImageHolder>& P) {
    P.Property("Picture", &TImageHolder::Picture, &TImageHolder::SetPicture);
  }
  std::unique_ptr<TPicture> FPicture;
};

QByteArray Saved(TGraphic* Graphic) {
  TMemoryStream stream;
  Graphic->SaveToStream(stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

TEST_F(PictureTest, FormFilesCarryThePicture) {
  RegisterClass(TImageHolder::StaticClass());
  const std::pair<const char*, QByteArray> files[] = {
      {"TBitmap", BmpFile()}, {"TMetafile", WmfFile()}, {"TPngImage", PngFile()}};
  for (const auto& [kind, file] : files) {
    SCOPED_TRACE(kind);
    TComponentPtr<TImageHolder> written(TComponent::Create<TImageHolder>(nullptr));
    written->SetName(QStringLiteral("Holder1"));
    written->Picture()->LoadFromBytes(file);
    const QString text = WriteComponentToText(written.get());
    EXPECT_TRUE(text.contains(QStringLiteral("Picture.Data = {"))) << text.toStdString();

    TComponentPtr<TImageHolder> read(TComponent::Create<TImageHolder>(nullptr));
    ReadComponentFromText(text, read.get());
    ASSERT_NE(read->Picture()->Graphic(), nullptr);
    EXPECT_EQ(read->Picture()->Graphic()->ClassName(), QString::fromLatin1(kind));
    EXPECT_EQ(Saved(read->Picture()->Graphic()), file);
  }
  // The value: class name, then the bitmap's length and its file.
  TComponentPtr<TImageHolder> bitmap(TComponent::Create<TImageHolder>(nullptr));
  bitmap->SetName(QStringLiteral("Holder3"));
  bitmap->Picture()->LoadFromBytes(BmpFile());
  QString compact = WriteComponentToText(bitmap.get());
  compact.remove(QRegularExpression(QStringLiteral("\\s")));
  EXPECT_TRUE(compact.contains(QStringLiteral("Picture.Data={07544269746D617046000000424D"),
                               Qt::CaseInsensitive))
      << compact.toStdString();

  // An empty picture writes nothing.
  TComponentPtr<TImageHolder> empty(TComponent::Create<TImageHolder>(nullptr));
  empty->SetName(QStringLiteral("Holder2"));
  EXPECT_FALSE(WriteComponentToText(empty.get()).contains(QStringLiteral("Picture")));
}

// Under a budget, pictures read from form text hold at most its bytes together: one that would
// pass it is left out (its picture empty, its holder named once), a smaller one after it still
// fits, and a budget inside another counts apart and gives the outer one back when it ends.
TEST_F(PictureTest, ABudgetLeavesOutThePicturesThatWouldPassIt) {
  RegisterClass(TImageHolder::StaticClass());
  const auto text = [](const char* Name, const QByteArray& File) {
    TComponentPtr<TImageHolder> written(TComponent::Create<TImageHolder>(nullptr));
    written->SetName(QLatin1String(Name));
    written->Picture()->LoadFromBytes(File);
    return WriteComponentToText(written.get());
  };
  const auto read = [](const QString& Text) {
    TComponentPtr<TImageHolder> holder(TComponent::Create<TImageHolder>(nullptr));
    ReadComponentFromText(Text, holder.get());
    return holder->Picture()->Graphic() ? holder->Picture()->Graphic()->MemoryBytes() : 0;
  };
  const QString png = text("Png1", PngFile());
  const QString bmp = text("Bmp1", BmpFile());
  const std::int64_t pngBytes = read(png);
  const std::int64_t bmpBytes = read(bmp);
  ASSERT_GT(pngBytes, bmpBytes);
  ASSERT_GT(bmpBytes, 0);

  TPictureBudget budget(pngBytes + bmpBytes);
  EXPECT_EQ(TPictureBudget::Current(), &budget);
  EXPECT_EQ(read(png), pngBytes);
  EXPECT_EQ(read(png), 0);
  EXPECT_EQ(read(png), 0);
  EXPECT_EQ(read(bmp), bmpBytes);
  EXPECT_EQ(budget.Held(), pngBytes + bmpBytes);
  {
    TPictureBudget inner(bmpBytes);
    EXPECT_EQ(read(bmp), bmpBytes);
    EXPECT_EQ(read(bmp), 0);
    EXPECT_EQ(inner.Refused(), QStringList{QStringLiteral("Bmp1")});
  }
  EXPECT_EQ(TPictureBudget::Current(), &budget);
  EXPECT_EQ(budget.Held(), pngBytes + bmpBytes);
  EXPECT_EQ(budget.Refused(), QStringList{QStringLiteral("Png1")});
}

TEST_F(PictureTest, WritesATestSheet) {
  QImage sheet(480, 320, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    auto dc = TPainterDC::ForImage(&sheet, 96, 96);
    TCanvas canvas(dc.get());
    canvas.Pen()->SetWidth(2);
    canvas.Brush()->SetColor(clSkyBlue);
    canvas.Rectangle(10, 10, 110, 60);
    canvas.Brush()->SetColor(clYellow);
    canvas.Ellipse(120, 10, 220, 60);
    canvas.Brush()->SetStyle(bsDiagCross);
    canvas.Brush()->SetColor(clRed);
    canvas.RoundRect(230, 10, 330, 60, 16, 16);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(clLime);
    canvas.Pie(340, 10, 400, 60, 400, 35, 370, 10);
    const TPoint star[] = {{420, 60}, {440, 10}, {460, 60}, {410, 28}, {470, 28}};
    canvas.Polygon(star);
    canvas.Brush()->SetColor(clWhite);
    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetSize(12);
    canvas.TextOut(10, 70, QStringLiteral("TextOut Arial 12"));
    canvas.Font()->SetStyle({fsBold, fsItalic});
    TRect box = Rect(10, 100, 200, 160);
    canvas.Pen()->SetWidth(1);
    canvas.Rectangle(box);
    canvas.TextRect(box, QStringLiteral("Word-broken text centred in its box, with an end"),
                    {tfWordBreak, tfCenter});
    TRect single = Rect(210, 100, 330, 125);
    canvas.Rectangle(single);
    canvas.TextRect(single, QStringLiteral("Ellipsis at the end of this line"),
                    {tfSingleLine, tfVerticalCenter, tfEndEllipsis});
    TPicture picture;
    const std::pair<TRect, QByteArray> pictures[] = {
        {Rect(10, 180, 90, 260), BmpFile()},   {Rect(100, 180, 180, 260), IcoFile()},
        {Rect(190, 180, 280, 240), PngFile()}, {Rect(290, 180, 380, 230), EmfFile()},
        {Rect(390, 180, 470, 220), WmfFile()}, {Rect(10, 270, 60, 310), GifFile()},
        {Rect(70, 270, 120, 310), JpegFile()}};
    for (const auto& [where, file] : pictures) {
      picture.LoadFromBytes(file);
      canvas.StretchDraw(where, picture.Graphic());
    }
    canvas.SetHandle(nullptr);
  }
  const QString path = graphicstest::OutputDir() + QStringLiteral("/graphics-test-sheet.png");
  ASSERT_TRUE(sheet.save(path));
  // The rectangle's fill and the stretched bitmap's red corner are where they were drawn.
  EXPECT_EQ(sheet.pixel(60, 35), qRgb(0xA6, 0xCA, 0xF0));
  EXPECT_EQ(sheet.pixel(20, 190), qRgb(255, 0, 0));
}

} // namespace
