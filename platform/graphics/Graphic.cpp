// The graphic kinds: bitmaps (DIB bytes and pixels, with a canvas), icons, metafiles and the
// raster formats of Qt's image readers. Every reader checks the lengths its headers claim before
// it touches the data, and reports a malformed file as EInvalidGraphic "<format>: <problem>".
#include "platform/graphics/Graphic.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/SvgReferences.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// The file header is 14 bytes: "BM", then the u32 file size at offset 2, a reserved u32 at 6 and
// the u32 offset of the pixel rows at 10, as SaveToStream writes them.
constexpr int BmpFileHeaderSize = 14;
constexpr int IconDirSize = 6;
// Each directory entry is 16 bytes: width byte at 0, height byte at 1, bit depth u16 at 6, byte
// count u32 at 8 and file offset u32 at 12.
constexpr int IconEntrySize = 16;
constexpr int IconTypeIcon = 1;
constexpr int IconMaxSide = 256; // a size byte of 0 means 256
// The placeable header holds the key, the i16 bounding box at offsets 6 to 12, units per inch at
// 14 and, at 20, the XOR of the ten words before it.
constexpr int PlaceableHeaderSize = 22;
constexpr int WmfHeaderSize = 18;
// The metafile header's size field counts 16-bit words, so the 18-byte header is 9 words.
constexpr int WmfHeaderWords = 9;
// The EMF header fields read here lie below 88 bytes: the header size at 4, the frame at 24 to 36,
// the signature at 40 and the file size at 48.
constexpr int EmfHeaderMinSize = 88;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr qsizetype EmfSignatureOffset = 40;
constexpr std::uint32_t EmrHeader = 1;
// One inch is 25.4 mm, so 2540 hundredths of a millimetre.
constexpr int HundredthMmPerInch = 2540;

constexpr char PngSignature[] = "\x89PNG\r\n\x1A\n";

// Little-endian reads that check no bounds, so every caller first makes sure At plus the width
// fits in D. For example, bytes 0x34 0x12 read as 0x1234.
std::uint16_t U16(QByteArrayView D, qsizetype At) {
  return std::uint16_t(std::uint8_t(D[At]) | (std::uint8_t(D[At + 1]) << 8));
}
std::int16_t I16(QByteArrayView D, qsizetype At) {
  return std::int16_t(U16(D, At));
}
// The low half comes first: bytes 78 56 34 12 give 0x12345678.
std::uint32_t U32(QByteArrayView D, qsizetype At) {
  return std::uint32_t(U16(D, At)) | (std::uint32_t(U16(D, At + 2)) << 16);
}
std::int32_t I32(QByteArrayView D, qsizetype At) {
  return std::int32_t(U32(D, At));
}

// Messages read "<format>: <problem>", for example "BMP: not a bitmap file (no BM signature)".
[[noreturn]] void Fail(const char* Format, const QString& Problem) {
  throw EInvalidGraphic(QLatin1String(Format) + QLatin1String(": ") + Problem);
}

// The bytes from the stream's position to its end.
QByteArray ReadRest(TStream& Stream) {
  // A position past the end clamps the count to 0, which yields an empty array rather than a
  // negative size.
  const std::int64_t count = std::max<std::int64_t>(0, Stream.Size() - Stream.Position());
  QByteArray bytes(qsizetype(count), '\0');
  if (count > 0) Stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

void WriteBytes(TStream& Stream, const QByteArray& Bytes) {
  if (!Bytes.isEmpty()) Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

// A u32 length (of the data, plus Extra) in front of the graphic's file.
QByteArray ReadLengthPrefixed(TStream& Stream, const char* Format, std::uint32_t Extra) {
  // A negative count of available bytes (position past the end) is shown as 0 in the message.
  const std::int64_t available = Stream.Size() - Stream.Position();
  if (available < 4)
    Fail(Format, QStringLiteral("length is truncated (%1 of 4 bytes)")
                     .arg(std::max<std::int64_t>(0, available)));
  std::uint32_t length = 0;
  Stream.ReadData(length);
  // Lengths below Extra are refused first so that length - Extra cannot wrap. With Extra 4, a
  // length of 104 needs at least 104 bytes after the prefix and yields 100 bytes of data.
  if (length < Extra || length - Extra > std::uint64_t(available - 4))
    Fail(Format, QStringLiteral("length %1 does not fit the %2 bytes that follow")
                     .arg(length)
                     .arg(available - 4));
  // Only the claimed bytes are read, so whatever follows stays in the stream for the next reader.
  QByteArray bytes(qsizetype(length - Extra), '\0');
  if (!bytes.isEmpty()) Stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void WriteLengthPrefixed(TStream& Stream, const QByteArray& Bytes, std::uint32_t Extra) {
  // The written length is the data size plus Extra, so ReadLengthPrefixed with the same Extra
  // reads back exactly these bytes.
  Stream.WriteData(std::uint32_t(Bytes.size()) + Extra);
  WriteBytes(Stream, Bytes);
}

// These are the 32-bit formats the canvas paints on directly; 1-bit and palette images are
// converted before painting.
bool IsPaintable(const QImage& Image) {
  return Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_ARGB32 ||
         Image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The DIB depth a pixel format is written at.
int BitCountOf(TPixelFormat Format) {
  // pf15bit is written at 16 bits. pf24bit and any other value fall to 24.
  switch (Format) {
  case pf1bit:
    return 1;
  case pf4bit:
    return 4;
  case pf8bit:
    return 8;
  case pf15bit:
  case pf16bit:
    return 16;
  case pf32bit:
    return 32;
  default:
    return 24;
  }
}

// A packed DIB of Image at Format's depth; palette depths that the image's colours outgrow
// (after drawing on it) are written at 24 bits instead.
QByteArray EncodeDib(const QImage& Image, TPixelFormat Format) {
  // A 1-bit request on a deeper image is threshold-dithered to mono first. For 4 and 8 bits, an
  // EGdiError from the palette attempt falls back to 24 bits while the bitmap's pixel format stays
  // unchanged.
  const int bitCount = BitCountOf(Format);
  if (bitCount == 1 && Image.depth() != 1)
    return ImageToPackedDib(Image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), 1);
  if (bitCount <= 8) {
    try {
      return ImageToPackedDib(Image, bitCount);
    } catch (const EGdiError&) {
      return ImageToPackedDib(Image, 24);
    }
  }
  return ImageToPackedDib(Image, bitCount);
}

// This is the reverse of BitCountOf for a read file; a 16-bit file becomes pf16bit, never pf15bit,
// and any unlisted depth becomes pf24bit.
TPixelFormat PixelFormatOfDepth(int BitCount) {
  switch (BitCount) {
  case 1:
    return pf1bit;
  case 4:
    return pf4bit;
  case 8:
    return pf8bit;
  case 16:
    return pf16bit;
  case 32:
    return pf32bit;
  default:
    return pf24bit;
  }
}

// An Indexed8 image with at most 16 colours counts as pf4bit. Every format other than 1-bit and
// Indexed8, including 32-bit ones, counts as pf24bit.
TPixelFormat PixelFormatOf(const QImage& Image) {
  if (Image.depth() == 1) return pf1bit;
  if (Image.format() == QImage::Format_Indexed8) return Image.colorCount() <= 16 ? pf4bit : pf8bit;
  return pf24bit;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGraphic

TGraphic::~TGraphic() = default;

// The base class ignores sizes; classes whose size can be set override these.
void TGraphic::SetWidth(int) {}
void TGraphic::SetHeight(int) {}

void TGraphic::SetTransparent(bool Value) {
  // Setting the current value raises no change event.
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

void TGraphic::Changed() {
  OnChange(this);
}

// Reads every byte from the stream's position to its end, so the graphic must be the last thing in
// the stream.
void TGraphic::LoadFromStream(TStream& Stream) {
  LoadFromBytes(ReadRest(Stream));
}

// Reading to the end suits a stream holding only this graphic; TBitmap and TMetafile override this
// pair with a length prefix so that other data can follow.
void TGraphic::ReadData(TStream& Stream) {
  LoadFromStream(Stream);
}

void TGraphic::WriteData(TStream& Stream) {
  SaveToStream(Stream);
}

void TGraphic::LoadFromFile(const QString& FileName) {
  // The whole file is loaded into memory before decoding.
  TMemoryStream stream;
  stream.LoadFromFile(FileName);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const QString& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------------
// TBitmap and its canvas

// The canvas of a bitmap: a context painting on the bitmap's pixels, made when first needed and
// dropped whenever the bitmap reads or reshapes its pixels.
class TBitmapCanvas : public TCanvas {
public:
  // FBitmap is not owned: the bitmap owns this canvas and outlives it.
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // The handle is cleared before the context is destroyed so that the canvas never holds a
  // dangling context; the next Handle() call runs CreateHandle again.
  void FreeContext() {
    if (!FDc) return;
    SetHandle(nullptr);
    FDc.reset();
  }

protected:
  // Paints straight on the bitmap's FImage. A 1-bit or palette image is converted in place to
  // RGB32 while FPixelFormat stays, so EncodeDib later writes the pixels back at the chosen depth.
  void CreateHandle() override {
    QImage* target = &FBitmap->FImage;
    if (target->isNull()) {
      // An empty bitmap still measures text; what is drawn goes nowhere.
      FScratch = QImage(1, 1, QImage::Format_RGB32);
      target = &FScratch;
    } else if (!IsPaintable(*target)) {
      *target = target->convertToFormat(QImage::Format_RGB32);
    }
    // The same screen resolution serves both axes, so text measured here matches screen text.
    const int ppi = ScreenPixelsPerInch();
    FDc = TPainterDC::ForImage(target, ppi, ppi);
    SetHandle(FDc.get());
  }
  const QImage* SurfaceImage() override {
    return FBitmap->FImage.isNull() ? nullptr : &FBitmap->FImage;
  }
  // Before drawing, the bitmap drops its cached DIB so that the DIB is re-encoded from the new
  // pixels.
  void Changing() override {
    TCanvas::Changing();
    FBitmap->PixelsChanging();
  }
  // The canvas's change is passed on as the bitmap's own OnChange.
  void Changed() override {
    TCanvas::Changed();
    FBitmap->Changed();
  }

private:
  TBitmap* FBitmap;
  // This is the 1×1 target used while the bitmap is empty; drawings on it are never read.
  QImage FScratch;
  std::unique_ptr<TPainterDC> FDc;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas and its context are destroyed before the other members, since the context paints on
  // FImage.
  FCanvas.reset();
}

// This is const because the const pixel readers call it; the canvas makes a fresh context on the
// current image when next asked for its handle.
void TBitmap::ReleaseCanvasHandle() const {
  if (FCanvas) FCanvas->FreeContext();
}

// Clears the cached DIB; EnsureDib rebuilds it from FImage when it is next needed.
void TBitmap::PixelsChanging() {
  FDibInfo.clear();
  FDibBits.clear();
}

TCanvas* TBitmap::Canvas() {
  // The canvas is made on first use and kept until the bitmap is destroyed.
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
  return FCanvas.get();
}

const QImage& TBitmap::Image() const {
  // The canvas context is released before the pixels are handed out, as every reader of FImage
  // here does.
  ReleaseCanvasHandle();
  return FImage;
}

void TBitmap::SetImage(const QImage& Image) {
  ReleaseCanvasHandle();
  // The pixel format is taken from the incoming image before any conversion. 1-bit and Indexed8
  // images are kept as they are; others become ARGB32 or RGB32 depending on alpha.
  FPixelFormat = PixelFormatOf(Image);
  if (Image.isNull() || Image.depth() == 1 || Image.format() == QImage::Format_Indexed8)
    FImage = Image;
  else
    FImage = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
  PixelsChanging();
  Changed();
}

void TBitmap::Assign(TPersistent* Source) {
  // A bitmap source's Image() releases that source's canvas context too. The cached DIB is copied,
  // so the copy is not re-encoded.
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    if (bitmap == this) return;
    ReleaseCanvasHandle();
    FImage = bitmap->Image();
    FPixelFormat = bitmap->FPixelFormat;
    FTransparent = bitmap->FTransparent;
    FTransparentColor = bitmap->FTransparentColor;
    FDibInfo = bitmap->FDibInfo;
    FDibBits = bitmap->FDibBits;
    Changed();
  } else if (auto* icon = dynamic_cast<TIcon*>(Source)) {
    // Icons and raster images go through SetImage, so their ARGB32 pixels give pf24bit.
    SetImage(icon->Image());
  } else if (auto* raster = dynamic_cast<TRasterImage*>(Source)) {
    SetImage(raster->Image());
  } else {
    inherited::Assign(Source);
  }
}

void TBitmap::Resize(int Width, int Height) {
  // Resizing to the same size changes nothing and raises no event. A side of 0 or less empties the
  // bitmap.
  if (Width == FImage.width() && Height == FImage.height()) return;
  ReleaseCanvasHandle();
  if (Width <= 0 || Height <= 0) {
    FImage = QImage();
  } else {
    // New pixels are white and the old image is drawn at the top-left, cropped if larger. For
    // example, 10×10 resized to 20×5 keeps the top 5 rows of the left 10 columns. The result is
    // RGB32, or mono for pf1bit.
    QImage resized(Width, Height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!FImage.isNull()) {
      QPainter painter(&resized);
      painter.drawImage(0, 0, FImage);
    }
    FImage = FPixelFormat == pf1bit
                 ? resized.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                 : resized;
  }
  PixelsChanging();
  Changed();
}

void TBitmap::SetWidth(int Value) {
  // Both setters go through Resize, which ignores an unchanged size.
  Resize(Value, FImage.height() > 0 ? FImage.height() : 0);
}
void TBitmap::SetHeight(int Value) {
  Resize(FImage.width(), Value);
}
void TBitmap::SetSize(int Width, int Height) {
  Resize(Width, Height);
}

// pf1bit threshold-dithers the pixels now, which is lossy. pf4bit and pf8bit leave them as they
// are and apply only when the DIB is encoded. Other formats turn a mono or palette image into
// RGB32; for example, a mono bitmap set to pf24bit becomes RGB32.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  ReleaseCanvasHandle();
  FPixelFormat = Value;
  if (!FImage.isNull()) {
    if (Value == pf1bit)
      FImage = FImage.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    else if (!IsPaintable(FImage) && Value != pf4bit && Value != pf8bit)
      FImage = FImage.convertToFormat(QImage::Format_RGB32);
  }
  PixelsChanging();
  Changed();
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value == Monochrome()) return;
  // Turning monochrome off always gives pf24bit, whatever the format was before pf1bit.
  SetPixelFormat(Value ? pf1bit : pf24bit);
}

TColor TBitmap::TransparentColor() const {
  // Unless a colour was set, the bottom-left pixel (column 0, last row) is the transparent colour;
  // an empty bitmap gives clDefault.
  if (FTransparentColor != clDefault) return FTransparentColor;
  const QImage& image = Image();
  if (image.isNull()) return clDefault;
  const QRgb pixel = image.pixel(0, image.height() - 1);
  return TColor(
      RGB(std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))));
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  Changed();
}

void TBitmap::EnsureDib() const {
  // An empty image leaves the cache empty. The packed DIB is header plus colour table, then the
  // rows, and InfoSize is where it is split.
  if (!FDibInfo.isEmpty() || FImage.isNull()) return;
  ReleaseCanvasHandle();
  const QByteArray packed = EncodeDib(FImage, FPixelFormat);
  const TDibInfo info = ReadDibInfo(packed);
  FDibInfo = packed.left(info.InfoSize);
  FDibBits = packed.mid(info.InfoSize);
}

QByteArray TBitmap::DibInfo() const {
  EnsureDib();
  return FDibInfo;
}

QByteArray TBitmap::DibBits() const {
  EnsureDib();
  return FDibBits;
}

void TBitmap::Draw(TCanvas* Canvas, const TRect& Rect) {
  // Nothing is drawn for an empty bitmap or a null canvas.
  if (Empty() || !Canvas) return;
  // The pixels are made ready before the context is taken: drawing a bitmap on its own canvas
  // releases that canvas's context while the DIB is made.
  if (FTransparent) {
    // The transparent colour becomes clear, the rest is blended over the target.
    const COLORREF key = ColorToRGB(TransparentColor()) | 0xFF000000u;
    // Both sides get alpha 0xFF so that only RGB is compared; matching pixels become 0 (fully
    // clear), and the others keep their alpha and are blended.
    QImage masked = Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x) {
        const QRgb pixel = line[x];
        if ((RGB(std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)),
                 std::uint8_t(qBlue(pixel))) |
             0xFF000000u) == key)
          line[x] = 0;
      }
    }
    Canvas->Handle()->StretchImage(Rect, masked, nullptr, Canvas->CopyMode());
    return;
  }
  // If the drawing reaches this bitmap's own canvas, that canvas's Changing hook clears the cached
  // arrays; the local copies keep the bytes this call reads.
  EnsureDib();
  const QByteArray info = FDibInfo;
  const QByteArray bits = FDibBits;
  // The whole bitmap is the source rectangle and is stretched to Rect in the canvas's copy mode.
  Canvas->Handle()->StretchDIBits(Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), 0, 0, Width(),
                                  Height(), bits, info, DIB_RGB_COLORS, Canvas->CopyMode());
}

void TBitmap::LoadFromBytes(QByteArrayView File) {
  // Every length check comes before any member changes, so a failed load leaves the bitmap as it
  // was.
  if (File.size() < BmpFileHeaderSize)
    Fail("BMP", QStringLiteral("file header is truncated (%1 of %2 bytes)")
                    .arg(File.size())
                    .arg(BmpFileHeaderSize));
  if (File[0] != 'B' || File[1] != 'M')
    Fail("BMP", QStringLiteral("not a bitmap file (no BM signature)"));
  // The DIB header starts right after the 14-byte file header.
  const QByteArrayView dib = File.sliced(BmpFileHeaderSize);
  QImage image;
  QByteArray info;
  QByteArray bits;
  try {
    const TDibInfo header = ReadDibInfo(dib);
    // The pixel rows start where the file header says; files whose offset is zero or wrong get
    // them right after the colour table.
    const std::uint32_t offset = U32(File, 10);
    // For example, with a 40-byte header and a 256-colour table, InfoSize is 1064, so offsets from
    // 1078 up to the file size are used; an offset of 0 gives 1078.
    const qsizetype start =
        offset >= BmpFileHeaderSize + header.InfoSize && offset <= std::uint32_t(File.size())
            ? qsizetype(offset)
            : BmpFileHeaderSize + header.InfoSize;
    info = dib.first(header.InfoSize).toByteArray();
    bits = File.sliced(start).toByteArray();
    // GDI decoding errors surface as "BMP: <message>".
    image = DibToImage(info, bits);
  } catch (const EGdiError& error) {
    Fail("BMP", error.Message());
  }
  // State is replaced only after decoding succeeded.
  ReleaseCanvasHandle();
  FImage = image;
  // The read header and rows are kept as the cached DIB, so saving an unchanged bitmap writes them
  // back byte for byte.
  FPixelFormat = PixelFormatOfDepth(ReadDibInfo(info).BitCount);
  FDibInfo = info;
  FDibBits = bits;
  Changed();
}

void TBitmap::ReadData(TStream& Stream) {
  // No Extra: the prefix counts exactly the BMP file's bytes.
  LoadFromBytes(ReadLengthPrefixed(Stream, "BMP", 0));
}

void TBitmap::WriteData(TStream& Stream) {
  // The full BMP file is built in memory first so that its length can precede it.
  TMemoryStream file;
  SaveToStream(file);
  WriteLengthPrefixed(
      Stream, QByteArray(static_cast<const char*>(file.Memory()), qsizetype(file.Size())), 0);
}

void TBitmap::SaveToStream(TStream& Stream) {
  // An empty bitmap writes nothing, not even a header.
  if (Empty()) return;
  EnsureDib();
  QByteArray header("BM");
  header.resize(BmpFileHeaderSize);
  // For example, 1064 bytes of info and 4096 of rows give a file size of 5174 and an offset of
  // 1078.
  const std::uint32_t fileSize =
      std::uint32_t(BmpFileHeaderSize + FDibInfo.size() + FDibBits.size());
  const std::uint32_t offset = std::uint32_t(BmpFileHeaderSize + FDibInfo.size());
  const std::uint32_t reserved = 0;
  std::memcpy(header.data() + 2, &fileSize, 4);
  std::memcpy(header.data() + 6, &reserved, 4);
  std::memcpy(header.data() + 10, &offset, 4);
  WriteBytes(Stream, header);
  WriteBytes(Stream, FDibInfo);
  WriteBytes(Stream, FDibBits);
}

// ---------------------------------------------------------------------------------------------
// TIcon

namespace {

// One image of an icon file as an ARGB image; Index counts from 0 for messages.
QImage DecodeIconImage(QByteArrayView Data, int Index) {
  // Messages name the entry, as in "ICO: image 2: mask is truncated …".
  const QString where = QStringLiteral("image %1: ").arg(Index);
  // An entry may hold a whole PNG file instead of a DIB.
  if (Data.startsWith(QByteArrayView(PngSignature, 8))) {
    QImage png = QImage::fromData(Data, "PNG");
    if (png.isNull()) Fail("ICO", where + QStringLiteral("PNG data cannot be read"));
    return png.convertToFormat(QImage::Format_ARGB32);
  }
  TDibInfo info;
  try {
    info = ReadDibInfo(Data);
  } catch (const EGdiError& error) {
    Fail("ICO", where + error.Message());
  }
  // Headers shorter than 40 bytes are refused.
  if (info.HeaderSize < 40)
    Fail("ICO", where + QStringLiteral("header size %1 is not supported").arg(info.HeaderSize));
  if (info.Compression != BI_RGB && info.Compression != BI_BITFIELDS)
    Fail("ICO", where + QStringLiteral("compression %1 is not supported").arg(info.Compression));
  // The header's height counts the colour rows and the mask rows.
  const int height = info.Height / 2;
  // For example, a 32×32 entry's header says 64, and 32 rows are decoded; a header height of 1
  // gives 0 and is refused.
  if (height <= 0) Fail("ICO", where + QStringLiteral("height %1 is too small").arg(info.Height));
  QByteArray header = Data.first(info.InfoSize).toByteArray();
  // The height field at offset 8 of the copied header is rewritten to the colour rows only,
  // keeping its sign for top-down images.
  const std::int32_t patched = info.TopDown ? -height : height;
  std::memcpy(header.data() + 8, &patched, 4);
  const qsizetype colorBytes = info.RowBytes * height;
  // Mask rows are 1 bit per pixel, padded to 32 bits: width 20 gives 4 bytes a row, and width 48
  // gives 8.
  const qsizetype maskRow = (qsizetype(info.Width) + 31) / 32 * 4;
  const qsizetype maskBytes = maskRow * height;
  // Only the colour rows are required here; the mask is checked later, and only when it is used.
  if (Data.size() < info.InfoSize + colorBytes)
    Fail("ICO", where + QStringLiteral("pixel data is truncated (%1 of %2 bytes)")
                            .arg(Data.size() - info.InfoSize)
                            .arg(colorBytes));
  QImage image;
  try {
    image = DibToImage(header, Data.sliced(info.InfoSize, colorBytes))
                .convertToFormat(QImage::Format_ARGB32);
  } catch (const EGdiError& error) {
    Fail("ICO", where + error.Message());
  }
  const int width = info.Width;
  // 32-bit images carry their own alpha; the others (and 32-bit ones with no alpha at all) use
  // the mask.
  bool hasAlpha = false;
  // The raw alpha byte is the fourth of each pixel, and scanning stops at the first nonzero one.
  if (info.BitCount == 32) {
    for (int row = 0; row < height && !hasAlpha; ++row) {
      const qsizetype at = info.InfoSize + row * info.RowBytes;
      for (int x = 0; x < width; ++x)
        if (Data[at + 4 * x + 3] != 0) {
          hasAlpha = true;
          break;
        }
    }
  }
  if (hasAlpha) {
    // Raw rows run bottom-up unless the image is top-down; for example, with 32 rows, raw row 0 is
    // image row 31.
    for (int row = 0; row < height; ++row) {
      const int y = info.TopDown ? row : height - 1 - row;
      const qsizetype at = info.InfoSize + row * info.RowBytes;
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Colour comes from the decoded image and alpha straight from the raw byte.
      for (int x = 0; x < width; ++x)
        line[x] = (line[x] & 0x00FFFFFFu) | (QRgb(std::uint8_t(Data[at + 4 * x + 3])) << 24);
    }
    return image;
  }
  if (Data.size() < info.InfoSize + colorBytes + maskBytes)
    Fail("ICO", where + QStringLiteral("mask is truncated (%1 of %2 bytes)")
                            .arg(Data.size() - info.InfoSize - colorBytes)
                            .arg(maskBytes));
  // The mask follows right after the colour rows.
  const qsizetype maskAt = info.InfoSize + colorBytes;
  for (int row = 0; row < height; ++row) {
    const int y = info.TopDown ? row : height - 1 - row;
    const qsizetype at = maskAt + row * maskRow;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // A set bit makes the pixel clear, most significant bit first: x 9 reads byte 1 with mask
    // 0x40.
    for (int x = 0; x < width; ++x)
      if (std::uint8_t(Data[at + x / 8]) & (0x80 >> (x % 8))) line[x] = 0;
  }
  return image;
}

} // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source) {
  // The raw file and the decoded image are copied, so nothing is decoded again.
  if (auto* icon = dynamic_cast<TIcon*>(Source)) {
    FData = icon->FData;
    FImage = icon->FImage;
    FImageCount = icon->FImageCount;
    FTransparent = icon->FTransparent;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TIcon::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Empty() || !Canvas) return;
  // The image chosen at load is stretched to Rect.
  Canvas->Handle()->StretchImage(Rect, FImage);
}

void TIcon::LoadFromBytes(QByteArrayView Data) {
  if (Data.size() < IconDirSize)
    Fail("ICO", QStringLiteral("directory is truncated (%1 of %2 bytes)")
                    .arg(Data.size())
                    .arg(IconDirSize));
  // The reserved word must be 0 and the type 1, so cursor files (type 2) are refused.
  if (U16(Data, 0) != 0 || U16(Data, 2) != IconTypeIcon)
    Fail("ICO", QStringLiteral("not an icon file (reserved %1, type %2)")
                    .arg(U16(Data, 0))
                    .arg(U16(Data, 2)));
  const int count = U16(Data, 4);
  if (count == 0) Fail("ICO", QStringLiteral("the file holds no images"));
  // For example, 3 images need a directory of 6 + 48 = 54 bytes.
  const qsizetype directoryBytes = IconDirSize + qsizetype(count) * IconEntrySize;
  if (Data.size() < directoryBytes)
    Fail("ICO", QStringLiteral("directory of %1 images needs %2 bytes, %3 present")
                    .arg(count)
                    .arg(directoryBytes)
                    .arg(Data.size()));
  int best = -1;
  qint64 bestArea = -1;
  int bestDepth = -1;
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = IconDirSize + qsizetype(i) * IconEntrySize;
    // 64-bit arithmetic keeps offset + bytes from overflowing. Every entry is checked, not only
    // the chosen one.
    const qint64 bytes = U32(Data, entry + 8);
    const qint64 offset = U32(Data, entry + 12);
    if (offset < directoryBytes || offset + bytes > Data.size() || bytes == 0)
      Fail("ICO", QStringLiteral("image %1 (offset %2, %3 bytes) lies outside the file of %4 bytes")
                      .arg(i)
                      .arg(offset)
                      .arg(bytes)
                      .arg(Data.size()));
    const int w = std::uint8_t(Data[entry]) ? std::uint8_t(Data[entry]) : IconMaxSide;
    const int h = std::uint8_t(Data[entry + 1]) ? std::uint8_t(Data[entry + 1]) : IconMaxSide;
    const qint64 area = qint64(w) * h;
    const int depth = U16(Data, entry + 6);
    // The entry with the largest area wins, ties go to the higher depth, and on a full tie the
    // first one wins. For example, 32×32 at 8 bits beats 16×16 at 32.
    if (area > bestArea || (area == bestArea && depth > bestDepth)) {
      best = i;
      bestArea = area;
      bestDepth = depth;
    }
  }
  const qsizetype entry = IconDirSize + qsizetype(best) * IconEntrySize;
  // Only the chosen entry is decoded.
  const QImage image =
      DecodeIconImage(Data.sliced(U32(Data, entry + 12), U32(Data, entry + 8)), best);
  // The whole file, with all its images, is kept so that SaveToStream writes it back unchanged.
  FData = Data.toByteArray();
  FImage = image;
  FImageCount = count;
  Changed();
}

void TIcon::SaveToStream(TStream& Stream) {
  // The stored file is written as is; an icon that was never loaded writes nothing.
  WriteBytes(Stream, FData);
}

// ---------------------------------------------------------------------------------------------
// TMetafile

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Assign(TPersistent* Source) {
  if (auto* metafile = dynamic_cast<TMetafile*>(Source)) {
    FData = metafile->FData;
    FEnhanced = metafile->FEnhanced;
    FMMWidth = metafile->FMMWidth;
    FMMHeight = metafile->FMMHeight;
    FInch = metafile->FInch;
    FTransparent = metafile->FTransparent;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

int TMetafile::Width() const {
  // 0.01 mm is converted to screen pixels: a width of 2540 at 96 pixels per inch gives 96.
  return MulDiv(FMMWidth, ScreenPixelsPerInch(), HundredthMmPerInch);
}

int TMetafile::Height() const {
  return MulDiv(FMMHeight, ScreenPixelsPerInch(), HundredthMmPerInch);
}

void TMetafile::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Empty() || !Canvas) return;
  // The stored records are played into Rect on the canvas's context.
  PlayMetafile(*Canvas->Handle(), FData, Rect);
}

namespace {

// Metafiles that played without fault lately, by content: a picture that every page of a report
// reads again (a page header's logo) is checked once, not once a page. A few files are kept, and
// none larger than the bound, so the list holds little beyond what the pictures themselves share.
class TCheckedMetafiles {
public:
  bool Contains(const QByteArray& Data) {
    // The hash is compared first and then the full bytes, so a hash match alone never counts.
    const std::lock_guard<std::mutex> lock(FMutex);
    const std::size_t hash = qHash(Data);
    return std::any_of(FFiles.begin(), FFiles.end(),
                       [&](const TFile& F) { return F.Hash == hash && F.Data == Data; });
  }
  void Add(const QByteArray& Data) {
    // Files over the bound are never kept. When 8 are held, the oldest added is dropped; a lookup
    // does not refresh a file's place.
    if (Data.size() > KeptBytes) return;
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FFiles.size() == KeptFiles) FFiles.erase(FFiles.begin());
    FFiles.push_back(TFile{qHash(Data), Data});
  }

private:
  static constexpr std::size_t KeptFiles = 8;
  static constexpr qsizetype KeptBytes = 64 * 1024 * 1024;
  struct TFile {
    std::size_t Hash;
    QByteArray Data;
  };
  std::mutex FMutex;
  std::vector<TFile> FFiles;
};

TCheckedMetafiles& CheckedMetafiles() {
  // A function-local static, built on first use and shared by all threads.
  static TCheckedMetafiles files;
  return files;
}

// Plays the metafile once on a recorder so that malformed records are reported when the file is
// read, not when it is drawn on a printer halfway through a job.
void CheckMetafileRecords(const QByteArray& Data) {
  // A file found among those already checked is not played again.
  if (CheckedMetafiles().Contains(Data)) return;
  TRecordingDC dc(TDeviceCaps::Raster(1, 1));
  dc.SetLogStateCalls(false);
  try {
    // The records are played into a 1×1 rectangle on a throwaway recorder; only errors matter.
    PlayMetafile(dc, Data, Rect(0, 0, 1, 1));
  } catch (const EGdiError& error) {
    // Only a file that played with no EGdiError is remembered.
    throw EInvalidGraphic(error.Message());
  }
  CheckedMetafiles().Add(Data);
}

// The extent of the header's frame (0.01 mm) from its two edges: a file's edges are any 32-bit
// numbers, so the difference is made in 64 bits and held to +-2^30 (a metafile's coordinate
// range), which the sizes made from it keep within 32 bits.
int FrameExtent(std::int32_t From, std::int32_t To) {
  // For example, edges of -2,000,000,000 and 2,000,000,000 differ by 4,000,000,000, which is held
  // to 1,073,741,823.
  constexpr std::int64_t Limit = (std::int64_t(1) << 30) - 1;
  return int(std::clamp<std::int64_t>(std::int64_t(To) - From, -Limit, Limit));
}

} // namespace

void TMetafile::LoadFromBytes(QByteArrayView Data) {
  // An enhanced metafile begins with a header record of type 1.
  if (Data.size() >= 4 && U32(Data, 0) == EmrHeader) {
    if (Data.size() < EmfHeaderMinSize)
      Fail("EMF", QStringLiteral("header is truncated (%1 of %2 bytes)")
                      .arg(Data.size())
                      .arg(EmfHeaderMinSize));
    if (U32(Data, EmfSignatureOffset) != EmfSignature)
      Fail("EMF", QStringLiteral("signature at offset 40 is missing"));
    const std::uint32_t headerSize = U32(Data, 4);
    const std::uint32_t fileSize = U32(Data, 48);
    // The header size must lie between 88 and the file size at offset 48.
    if (headerSize < std::uint32_t(EmfHeaderMinSize) || headerSize > fileSize)
      Fail("EMF", QStringLiteral("header size %1 is not valid").arg(headerSize));
    if (fileSize > std::uint64_t(Data.size()))
      Fail("EMF",
           QStringLiteral("file is truncated (%1 of %2 bytes)").arg(Data.size()).arg(fileSize));
    // Bytes past the file size the header gives are dropped.
    const QByteArray data = Data.first(fileSize).toByteArray();
    // The records are checked before any member changes, so a failing file leaves the metafile as
    // it was.
    CheckMetafileRecords(data);
    FData = data;
    FEnhanced = true;
    // The frame's edges are left 24, top 28, right 32 and bottom 36, already in 0.01 mm.
    FMMWidth = FrameExtent(I32(Data, 24), I32(Data, 32));
    FMMHeight = FrameExtent(I32(Data, 28), I32(Data, 36));
    FInch = 0;
    Changed();
    return;
  }
  // A placeable metafile begins with its key, followed by the 22-byte header.
  if (Data.size() >= 4 && U32(Data, 0) == PlaceableMetafileKey) {
    if (Data.size() < PlaceableHeaderSize)
      Fail("WMF", QStringLiteral("placeable header is truncated (%1 of %2 bytes)")
                      .arg(Data.size())
                      .arg(PlaceableHeaderSize));
    // XOR of the ten words at bytes 0 to 19, compared with the word at 20.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
      sum ^= U16(Data, 2 * i);
    if (sum != U16(Data, 20))
      Fail("WMF", QStringLiteral("placeable header checksum is %1, %2 expected")
                      .arg(U16(Data, 20), 4, 16, QLatin1Char('0'))
                      .arg(sum, 4, 16, QLatin1Char('0')));
    const int inch = U16(Data, 14);
    if (inch == 0) Fail("WMF", QStringLiteral("placeable header gives 0 units per inch"));
    if (Data.size() < PlaceableHeaderSize + WmfHeaderSize)
      Fail("WMF", QStringLiteral("metafile header is truncated (%1 of %2 bytes)")
                      .arg(Data.size() - PlaceableHeaderSize)
                      .arg(WmfHeaderSize));
    // Offset 6 of the metafile header gives its size in words. For example, 100 words need 22 +
    // 200 = 222 bytes.
    const std::uint32_t words = U32(Data, PlaceableHeaderSize + 6);
    if (words < std::uint32_t(WmfHeaderWords))
      Fail("WMF", QStringLiteral("metafile size of %1 words is too small").arg(words));
    const std::uint64_t bytes = PlaceableHeaderSize + std::uint64_t(words) * 2;
    if (bytes > std::uint64_t(Data.size()))
      Fail("WMF", QStringLiteral("file is truncated (%1 of %2 bytes)").arg(Data.size()).arg(bytes));
    const QByteArray data = Data.first(qsizetype(bytes)).toByteArray();
    CheckMetafileRecords(data);
    FData = data;
    FEnhanced = false;
    FInch = inch;
    // The i16 box runs left 6, top 8, right 10, bottom 12, in units per inch: 1440 units at 1440
    // per inch give 2540.
    FMMWidth = MulDiv(I16(Data, 10) - I16(Data, 6), HundredthMmPerInch, inch);
    FMMHeight = MulDiv(I16(Data, 12) - I16(Data, 8), HundredthMmPerInch, inch);
    Changed();
    return;
  }
  Fail("Metafile", QStringLiteral("not a placeable Windows metafile or an enhanced metafile"));
}

void TMetafile::SaveToStream(TStream& Stream) {
  WriteBytes(Stream, FData);
}

void TMetafile::ReadData(TStream& Stream) {
  // The prefix counts 4 more than the data, so a length of 104 reads 100 bytes.
  LoadFromBytes(ReadLengthPrefixed(Stream, "Metafile", 4));
}

void TMetafile::WriteData(TStream& Stream) {
  // The 4 added here matches the 4 that ReadData subtracts.
  WriteLengthPrefixed(Stream, FData, 4);
}

// ---------------------------------------------------------------------------------------------
// TRasterImage

namespace {

// The format a signature names ("PNG", "GIF", "JPEG"), else empty.
QString SignatureFormat(QByteArrayView Data) {
  if (Data.startsWith(QByteArrayView(PngSignature, 8))) return QStringLiteral("PNG");
  // A JPEG file starts with FF D8 FF; a GIF starts with either version tag.
  if (Data.startsWith("GIF87a") || Data.startsWith("GIF89a")) return QStringLiteral("GIF");
  if (Data.size() >= 3 && std::uint8_t(Data[0]) == 0xFF && std::uint8_t(Data[1]) == 0xD8 &&
      std::uint8_t(Data[2]) == 0xFF)
    return QStringLiteral("JPEG");
  return QString();
}

// PNG readers accept a file cut short after its first rows; a complete file has its IEND chunk
// (an empty chunk: length 0, then the type).
bool PngComplete(QByteArrayView Data) {
  // The 8 bytes are four zero bytes and "IEND", found anywhere in the data.
  return Data.lastIndexOf(QByteArrayView("\0\0\0\0IEND", 8)) >= 0;
}

} // namespace

TRasterImage::TRasterImage() = default;
TRasterImage::~TRasterImage() = default;

void TRasterImage::Assign(TPersistent* Source) {
  if (auto* raster = dynamic_cast<TRasterImage*>(Source)) {
    FData = raster->FData;
    FImage = raster->FImage;
    FFormat = raster->FFormat;
    FTransparent = raster->FTransparent;
    Changed();
    return;
  }
  // A bitmap source goes through SetImage, so its pixels are encoded again on save.
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    SetImage(bitmap->Image());
    return;
  }
  inherited::Assign(Source);
}

void TRasterImage::SetImage(const QImage& Image) {
  // Clearing the stored bytes makes SaveToStream encode FImage in FFormat; an empty required
  // format leaves FFormat empty, and saving then uses PNG.
  FImage = Image;
  FData.clear();
  FFormat = Image.isNull() ? QString() : RequiredFormat();
  Changed();
}

void TRasterImage::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Empty() || !Canvas) return;
  Canvas->Handle()->StretchImage(Rect, FImage, nullptr, Canvas->CopyMode());
}

void TRasterImage::LoadFromBytes(QByteArrayView Data) {
  // The class's required format labels the messages; with none, "Image" is used.
  const QString required = RequiredFormat();
  const QString label = required.isEmpty() ? QStringLiteral("Image") : required;
  const QByteArray label8 = label.toLatin1();
  if (Data.isEmpty()) Fail(label8.constData(), QStringLiteral("no data"));
  QString format = SignatureFormat(Data);
  // For example, a class requiring PNG given JPEG bytes fails with "PNG: not a PNG file (signature
  // missing)".
  if (!required.isEmpty() && format != required)
    Fail(label8.constData(), QStringLiteral("not a %1 file (signature missing)").arg(required));

  QByteArray bytes = Data.toByteArray();
  // svg and svgBuffer are declared before the reader so that they outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QByteArray svg;
  QBuffer svgBuffer(&svg);
  QImageReader reader(&buffer, format.toLower().toLatin1());
  // With no known signature, the reader guesses from the content, and its "JPG" is renamed to JPEG
  // to match SignatureFormat.
  if (format.isEmpty()) {
    reader.setDecideFormatFromContent(true);
    format = QString::fromLatin1(reader.format()).toUpper();
    if (format == QLatin1String("JPG")) format = QStringLiteral("JPEG");
  }
  const QByteArray format8 = (format.isEmpty() ? label : format).toLatin1();
  if (format.isEmpty()) Fail(label8.constData(), QStringLiteral("unknown format"));
  // An SVG picture is read from its own bytes only (see SvgReferences.h).
  if (format == QLatin1String("SVG") || format == QLatin1String("SVGZ")) {
    // The reader is pointed at the rewritten SVG, and only the first dropped reference is
    // reported.
    TSvgDocument clean = WithoutOutsideReferences(Data);
    if (!clean.Error.isEmpty())
      Fail(format8.constData(), QStringLiteral("cannot be read (%1)").arg(clean.Error));
    if (!clean.Dropped.isEmpty()) TellDroppedReference(clean.Dropped.front());
    svg = std::move(clean.Document);
    svgBuffer.open(QIODevice::ReadOnly);
    reader.setDevice(&svgBuffer);
    reader.setFormat("svg");
  }
  QImage image = reader.read();
  if (image.isNull())
    Fail(format8.constData(), QStringLiteral("cannot be read (%1)").arg(reader.errorString()));
  // The IEND check runs after decoding succeeded.
  if (format == QLatin1String("PNG") && !PngComplete(Data))
    Fail(format8.constData(), QStringLiteral("file is truncated (no IEND chunk)"));
  // The bytes kept are the ones given, not the rewritten SVG, so saving writes the file as read.
  FData = std::move(bytes);
  FImage = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                   : image.convertToFormat(QImage::Format_RGB32);
  FFormat = format;
  Changed();
}

void TRasterImage::SaveToStream(TStream& Stream) {
  // Loaded bytes are written back unchanged; otherwise FImage is encoded, and an empty image
  // writes nothing.
  if (!FData.isEmpty()) {
    WriteBytes(Stream, FData);
    return;
  }
  if (FImage.isNull()) return;
  const QString format = FFormat.isEmpty() ? QStringLiteral("PNG") : FFormat;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format.toLower().toLatin1());
  if (!writer.write(FImage))
    Fail(format.toLatin1().constData(),
         QStringLiteral("cannot be written (%1)").arg(writer.errorString()));
  WriteBytes(Stream, bytes);
}

// ---------------------------------------------------------------------------------------------

TClass GraphicClassOf(QByteArrayView Data) {
  // Checks run in order, "BM" first; the icon test (reserved 0, type 1) is weak, so it comes after
  // the metafile keys and before the raster signatures. Unknown data gives nullptr.
  if (Data.startsWith("BM")) return TBitmap::StaticClass();
  if (Data.size() >= EmfSignatureOffset + 4 && U32(Data, 0) == EmrHeader &&
      U32(Data, EmfSignatureOffset) == EmfSignature)
    return TMetafile::StaticClass();
  if (Data.size() >= 4 && U32(Data, 0) == PlaceableMetafileKey) return TMetafile::StaticClass();
  if (Data.size() >= IconDirSize && U16(Data, 0) == 0 && U16(Data, 2) == IconTypeIcon)
    return TIcon::StaticClass();
  const QString format = SignatureFormat(Data);
  if (format == QLatin1String("PNG")) return TPngImage::StaticClass();
  if (format == QLatin1String("GIF")) return TGIFImage::StaticClass();
  if (format == QLatin1String("JPEG")) return TJPEGImage::StaticClass();
  return nullptr;
}

} // namespace platform
