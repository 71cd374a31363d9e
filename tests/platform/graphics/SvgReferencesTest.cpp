// SVG pictures drawn from their own bytes: a red picture the document names outside itself (a
// file, a file: URI, a FIFO that would block the reader, a "#id" that the image element takes
// for a file name, the same inside a compressed or a nested picture) is not drawn and is named
// as dropped; a "data:" picture and a "#id" of <use> are kept and drawn. A document that is no
// XML is refused with the reader's position. Needs Qt's SVG image reader (skipped without it).
#include "GraphicsTestUtil.h"

#include "platform/graphics/Graphic.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/SvgReferences.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zlib.h>

using namespace platform;

namespace {

const QRgb Red = qRgb(255, 0, 0);

// Encodes a 4 x 4 PNG filled with Red; the same bytes are written to secret.png on disk and
// embedded as a data: URI, so one picture serves both the dropped and the kept cases.
QByteArray RedPng() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes;
}

// A 20 x 20 white picture with Inner over it.
QByteArray Svg(const QString& Inner) {
  // Inner is pasted into the markup unescaped, so callers pass ready-made elements such as the
  // output of Image.
  return QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"20\">"
                        "<rect width=\"20\" height=\"20\" fill=\"white\"/>%1</svg>")
      .arg(Inner)
      .toUtf8();
}

QString Image(const QString& Reference) {
  return QStringLiteral("<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"%1\"/>")
      .arg(Reference);
}

// Adding 16 to MAX_WBITS makes deflate write a gzip header and trailer rather than a zlib wrapper,
// which is what IsGzip and the SVGZ cases expect.
QByteArray Gzip(const QByteArray& Data) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case deflate size; the 32 spare bytes leave room for the gzip
  // header and trailer, so the single Z_FINISH call can finish in one pass.
  QByteArray out(qsizetype(deflateBound(&stream, uLong(Data.size())) + 32), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  stream.avail_in = uInt(Data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  // Shrinks the buffer from the worst-case size to the bytes deflate actually wrote.
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return out;
}

// Checks for the two gzip magic bytes; the test uses this to expect the format SVGZ rather than
// SVG.
bool IsGzip(const QByteArray& Data) {
  return Data.startsWith("\x1f\x8b");
}

// Counts pixels with red above 200 and green below 60, so the white background (255, 255, 255)
// fails the green test and only drawn red shows up.
int RedPixels(const QImage& Image) {
  int red = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      red += QColor(Image.pixel(x, y)).red() > 200 && QColor(Image.pixel(x, y)).green() < 60;
  return red;
}

class SvgReferencesTest : public ::testing::Test {
protected:
  // Each test gets a red secret.png and a FIFO named pipe.png in a fresh folder; nothing writes to
  // the FIFO, so a reader that opened it would block.
  void SetUp() override {
    graphicstest::EnsureGuiApplication();
    if (!QImageReader::supportedImageFormats().contains("svg"))
      GTEST_SKIP() << "no SVG image reader (Qt's SVG module)";
    ASSERT_TRUE(Folder.isValid());
    QFile secret(Folder.filePath(QStringLiteral("secret.png")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(RedPng());
    secret.close();
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(Folder.filePath(QStringLiteral("pipe.png"))).constData(), 0600),
        0);
  }
  // The temporary folder and its files are removed when the fixture is destroyed after each test.
  QTemporaryDir Folder;
};

TEST_F(SvgReferencesTest, OutsideReferencesAreDroppedAndTheDocumentsOwnAreDrawn) {
  const QString secret = Folder.filePath(QStringLiteral("secret.png"));
  const QString pipe = Folder.filePath(QStringLiteral("pipe.png"));
  const QString dataPng = QStringLiteral("data:image/png;base64,") + RedPng().toBase64();
  const QString nested =
      QStringLiteral("data:image/svg+xml;base64,") + Svg(Image(secret)).toBase64();
  struct TCase {
    const char* Name;
    QByteArray Document;
    bool Red; // the red picture is drawn
    QStringList Dropped;
  };
  const TCase cases[] = {
      {"a file by its path", Svg(Image(secret)), false, {secret}},
      {"a file by a file: URI", Svg(Image("file://" + secret)), false, {"file://" + secret}},
      {"a FIFO", Svg(Image(pipe)), false, {pipe}},
      {"href without a namespace",
       Svg(QStringLiteral("<image width=\"20\" height=\"20\" href=\"%1\"/>").arg(secret)),
       false,
       {secret}},
      {"an id as an image's file name", Svg(Image("#pic")), false, {"#pic"}},
      {"a compressed document", Gzip(Svg(Image(secret))), false, {secret}},
      {"a picture inside the picture", Svg(Image(nested)), false, {secret}},
      {"a picture of its own", Svg(Image(dataPng)), true, {}},
      {"an element of its own",
       Svg(QStringLiteral("<defs><rect id=\"r\" width=\"20\" height=\"20\" fill=\"red\"/></defs>"
                          "<use xlink:href=\"#r\"/>")),
       true,
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Dropped must match in order and content; an empty list means nothing was removed.
    const TSvgDocument clean = WithoutOutsideReferences(c.Document);
    EXPECT_EQ(clean.Error, QString());
    EXPECT_EQ(clean.Dropped, c.Dropped);
    // The original bytes, not the cleaned document, are loaded, so loading itself must leave the
    // outside references out.
    const std::unique_ptr<TGraphic> graphic = LoadGraphic(c.Document);
    auto* raster = dynamic_cast<TRasterImage*>(graphic.get());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->Format(),
              IsGzip(c.Document) ? QStringLiteral("SVGZ") : QStringLiteral("SVG"));
    EXPECT_EQ(raster->Width(), 20);
    // A white 20 x 20 picture has no red pixels, so any red means the referenced picture or
    // element was drawn.
    EXPECT_EQ(RedPixels(raster->Image()) > 0, c.Red);
  }
}

TEST_F(SvgReferencesTest, ADocumentThatIsNoXmlIsRefused) {
  struct TCase {
    const char* Name;
    QByteArray Document;
    QString Error;
  };
  // A gzip trailer is 8 bytes, so chopping 12 removes the trailer and the end of the deflate
  // stream.
  QByteArray cut = Gzip(Svg(QString()));
  cut.chop(12);
  // The first document ends at column 46, just after "<rect>", which is where the reader reports
  // the premature end.
  const TCase cases[] = {
      {"an element left open", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect>",
       "SVG: cannot be read (line 1, column 46: Premature end of document.)"},
      {"a compressed document cut short", cut,
       "SVGZ: cannot be read (the compressed document is damaged or cut short)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWICImage image;
    try {
      image.LoadFromBytes(c.Document);
      // Reached only when LoadFromBytes returns without throwing, which counts as a failure.
      ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
      // Compared as std::string so a mismatch prints both messages as readable text.
      EXPECT_EQ(e.Message().toStdString(), c.Error.toStdString());
    }
  }
}

} // namespace
