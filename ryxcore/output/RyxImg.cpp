// Pictures: the recognisers, RyxGetGraphic and TRyxBitmap.
#include "ryxcore/output/RyxImg.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"
#include "ryxcore/output/RyxTypes.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace ryx {

using platform::HDC;
using platform::TStream;

namespace {

// The database blob header.
constexpr int BlobHeaderSize = 8;
constexpr std::uint16_t BlobMarker1 = 1;
constexpr std::uint16_t BlobMarker2 = 0x0100;
// Bytes the other recognisers read.
constexpr int BitmapFileHeaderSize = 14;
constexpr int EmfProbeSize = 108;
constexpr int EmfSignatureOffset = 40;
constexpr std::uint32_t EmfRecordHeader = 1;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr int PlaceHeaderSize = 22;
constexpr int PlaceChecksumWords = 10;
constexpr int IconDirProbeSize = 6;
constexpr std::uint16_t IconTypeLimit = 2;

// Header sizes of the two kinds of bitmap TRyxBitmap draws.
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
// Later versions of the info header: its first 40 bytes followed by the colour masks (52, 56),
// colour space (108, version 4) and rendering intent and profile (124, version 5).
constexpr std::uint32_t LaterInfoHeaderSizes[] = {52, 56, 108, 124};
// Colour masks behind an info header with BI_BITFIELDS.
constexpr int BitFieldMasksSize = 12;
constexpr int CoreColorEntrySize = 3;
constexpr int InfoColorEntrySize = 4;
// Compressed bitmaps are decoded once when loaded, to know that they draw; their pixel count is
// not bounded by their data, so they are limited to this many pixels.
constexpr std::int64_t MaxCompressedPixels = std::int64_t(1) << 24;

// Pixels per metre to pixels per inch: x 254 / 10000.
constexpr int InchTenthsOfMm = 254;
constexpr int MetreTenthsOfMm = 10000;

// A palette is made for colour tables of at least this many entries.
constexpr std::uint32_t PaletteMinColors = 3;
// A 16-colour bitmap on a palette device takes the device's static colours: the first and the
// last eight entries of the system palette.
constexpr std::uint32_t SystemColors16 = 16;
constexpr TRyxPaletteEntry SystemPaletteFirst8[] = {
    {0, 0, 0, 0},   {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0}, {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}};
constexpr TRyxPaletteEntry SystemPaletteLast8[] = {
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};

std::int64_t BytesLeft(TStream& Stream) {
  return std::max<std::int64_t>(0, Stream.Size() - Stream.Position());
}

std::uint16_t U16(const unsigned char* P) {
  return std::uint16_t(P[0] | (P[1] << 8));
}
std::uint32_t U32(const unsigned char* P) {
  return std::uint32_t(U16(P)) | (std::uint32_t(U16(P + 2)) << 16);
}

// Reads up to Count bytes at the position and puts the position back; answers the bytes read.
template <std::size_t N> int Peek(TStream& Stream, unsigned char (&Buffer)[N]) {
  const std::int64_t start = Stream.Position();
  const std::int64_t got = Stream.Read(Buffer, std::int64_t(N));
  Stream.SetPosition(start);
  return int(got);
}

// Colours of a 1-, 4- or 8-bit table when the header gives no count; 0 for other depths.
std::uint32_t FullColorCount(unsigned BitCount) {
  return BitCount == 1 || BitCount == 4 || BitCount == 8 ? 1u << BitCount : 0u;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Recognisers

bool RyxIsBlob(TStream& Stream) {
  Stream.SetPosition(0);
  const std::int64_t size = Stream.Size();
  if (size < BlobHeaderSize) return false;
  unsigned char header[BlobHeaderSize];
  if (Stream.Read(header, BlobHeaderSize) == BlobHeaderSize && U16(header) == BlobMarker1 &&
      U16(header + 2) == BlobMarker2 && std::int64_t(U32(header + 4)) == size - BlobHeaderSize)
    return true;
  Stream.SetPosition(0);
  return false;
}

bool RyxIsBitmap(TStream& Stream) {
  if (BytesLeft(Stream) <= 0) return false;
  unsigned char header[BitmapFileHeaderSize];
  return Peek(Stream, header) >= 2 && U16(header) == RyxBitmapFileType;
}

bool RyxIsEMF(TStream& Stream) {
  if (BytesLeft(Stream) <= EmfProbeSize) return false;
  unsigned char header[EmfProbeSize];
  return Peek(Stream, header) == EmfProbeSize && U32(header) == EmfRecordHeader &&
         U32(header + EmfSignatureOffset) == EmfSignature;
}

bool RyxIsPlaceWMF(TStream& Stream) {
  if (BytesLeft(Stream) <= PlaceHeaderSize) return false;
  unsigned char header[PlaceHeaderSize];
  if (Peek(Stream, header) != PlaceHeaderSize || U32(header) != RyxPlaceHeadKey) return false;
  std::uint16_t sum = 0;
  for (int i = 0; i < PlaceChecksumWords; ++i)
    sum ^= U16(header + 2 * i);
  return sum == U16(header + 2 * PlaceChecksumWords);
}

bool RyxIsIcon(TStream& Stream) {
  if (BytesLeft(Stream) <= 0) return false;
  unsigned char header[IconDirProbeSize];
  return Peek(Stream, header) >= 4 && U16(header + 2) < IconTypeLimit;
}

std::unique_ptr<platform::TGraphic> RyxGetGraphic(TStream& Stream) {
  RyxIsBlob(Stream);
  const std::int64_t start = Stream.Position();
  struct TCandidate {
    bool (*Test)(TStream&); // null: tried without a test
    std::function<std::unique_ptr<platform::TGraphic>()> Make;
  };
  auto isMetafile = [](TStream& S) { return RyxIsEMF(S) || RyxIsPlaceWMF(S); };
  const TCandidate candidates[] = {
      {RyxIsBitmap, [] { return std::make_unique<platform::TBitmap>(); }},
      {isMetafile, [] { return std::make_unique<platform::TMetafile>(); }},
      {RyxIsIcon, [] { return std::make_unique<platform::TIcon>(); }},
      {nullptr, [] { return std::make_unique<platform::TPngImage>(); }},
      {nullptr, [] { return std::make_unique<platform::TGIFImage>(); }},
      {nullptr, [] { return std::make_unique<platform::TJPEGImage>(); }},
      {nullptr, [] { return std::make_unique<platform::TWICImage>(); }},
  };
  for (const TCandidate& candidate : candidates) {
    Stream.SetPosition(start);
    if (candidate.Test && !candidate.Test(Stream)) continue;
    std::unique_ptr<platform::TGraphic> graphic = candidate.Make();
    try {
      graphic->LoadFromStream(Stream);
      return graphic;
    } catch (...) {
      // Not this kind after all: the next candidate reads from the same place.
    }
  }
  Stream.SetPosition(start);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TRyxBitmap

TRyxBitmap::TRyxBitmap()
    : PixelsPerInch(platform::ScreenPixelsPerInch()),
      FBitmapStream(std::make_unique<platform::TMemoryStream>()) {}

TRyxBitmap::~TRyxBitmap() = default;

void TRyxBitmap::Clear() {
  FBitmapStream->Clear();
  FBitmapInfo.clear();
  FBitmapInfo.shrink_to_fit();
  FBitmapCoreInfo.clear();
  FBitmapCoreInfo.shrink_to_fit();
  FPalette.reset();
  FDC = nullptr;
  FBitmapType = rbtNone;
  FMonochrome = false;
  FDIBBits = 0;
  FColorSize = 0;
  FBitsSize = 0;
  Width = 0;
  Height = 0;
  FCoreHeader = BITMAPCOREHEADER();
  FInfoHeader = BITMAPINFOHEADER();
}

void TRyxBitmap::LoadFromStream(TStream* Stream) {
  Clear();
  if (!Stream || BytesLeft(*Stream) < std::int64_t(sizeof(BITMAPFILEHEADER))) return;
  Stream->ReadBuffer(&FBitmapFileHeader, sizeof(FBitmapFileHeader));
  if (FBitmapFileHeader.bfType != RyxBitmapFileType) return;
  const std::int64_t count = Stream->Size() - std::int64_t(sizeof(BITMAPFILEHEADER));
  // CopyFrom takes a count of 0 as "everything": there is nothing behind the file header.
  if (count <= 0) return;
  // The file is expected to start at the stream's start; a stream read from elsewhere holds
  // fewer bytes than that.
  const std::int64_t left = BytesLeft(*Stream);
  if (left < count)
    throw platform::EReadError(
        QStringLiteral("Bitmap file: %1 bytes expected after the file header at byte %2, %3 left")
            .arg(count)
            .arg(Stream->Position() - std::int64_t(sizeof(BITMAPFILEHEADER)))
            .arg(left));
  FBitmapStream->CopyFrom(*Stream, count);
  FBitmapStream->SetPosition(0);

  const char* data = static_cast<const char*>(FBitmapStream->Memory());
  const std::int64_t size = FBitmapStream->Size();
  if (size < 4) {
    Clear();
    return;
  }
  const std::uint32_t headerSize = U32(reinterpret_cast<const unsigned char*>(data));
  const bool infoHeader =
      headerSize == InfoHeaderSize ||
      std::find(std::begin(LaterInfoHeaderSizes), std::end(LaterInfoHeaderSizes), headerSize) !=
          std::end(LaterInfoHeaderSizes);
  if (headerSize == CoreHeaderSize && size >= CoreHeaderSize)
    ReadCoreHeader(data, size);
  else if (infoHeader && size >= headerSize)
    ReadInfoHeader(data, size, headerSize);
  else
    Clear();
}

void TRyxBitmap::ReadCoreHeader(const char* Data, std::int64_t Size) {
  std::memcpy(&FCoreHeader, Data, sizeof(FCoreHeader));
  FCoreHeader.bcSize = CoreHeaderSize;
  FMonochrome = FCoreHeader.bcPlanes == 1 && FCoreHeader.bcBitCount == 1;
  FBitmapType = rbtPresMan;
  const std::uint32_t colors = FullColorCount(FCoreHeader.bcBitCount);
  FColorSize = std::uint16_t(CoreColorEntrySize * colors);
  FDIBBits = CoreHeaderSize + FColorSize;
  Width = FCoreHeader.bcWidth;
  Height = FCoreHeader.bcHeight;
  const std::int64_t bits = (std::int64_t(Width) * FCoreHeader.bcBitCount + 31) / 32 * 4 * Height;
  if (FDIBBits + bits > Size) {
    Clear();
    return;
  }
  FBitsSize = int(bits);
  FBitmapCoreInfo.assign(Data, Data + FDIBBits);
  std::memcpy(FBitmapCoreInfo.data(), &FCoreHeader, sizeof(FCoreHeader));
  Validate(Data, Size);
}

void TRyxBitmap::ReadInfoHeader(const char* Data, std::int64_t Size, std::uint32_t HeaderSize) {
  std::memcpy(&FInfoHeader, Data, sizeof(FInfoHeader));
  // A later header keeps its size (and its colour masks) for the device layer that draws it.
  FInfoHeader.biSize = HeaderSize;
  FMonochrome = FInfoHeader.biPlanes == 1 && FInfoHeader.biBitCount == 1;
  FBitmapType = rbtWindows;
  if (FInfoHeader.biClrUsed == 0) FInfoHeader.biClrUsed = FullColorCount(FInfoHeader.biBitCount);
  // The colour masks follow a 40-byte header; later headers hold them.
  const bool masks = HeaderSize == InfoHeaderSize &&
                     (FInfoHeader.biBitCount == 16 || FInfoHeader.biBitCount == 32) &&
                     FInfoHeader.biCompression == platform::BI_BITFIELDS;
  const std::int64_t colorSize =
      std::int64_t(InfoColorEntrySize) * FInfoHeader.biClrUsed + (masks ? BitFieldMasksSize : 0);
  // The table must be present (which also keeps it within the 16 bits its size is kept in).
  if (HeaderSize + colorSize > Size || colorSize > 0xFFFF) {
    Clear();
    return;
  }
  FColorSize = std::uint16_t(colorSize);
  FDIBBits = HeaderSize + FColorSize;
  Width = FInfoHeader.biWidth;
  Height = FInfoHeader.biHeight;
  std::int64_t bits = Size - FDIBBits;
  if (FInfoHeader.biSizeImage != 0 && FInfoHeader.biSizeImage < bits)
    bits = FInfoHeader.biSizeImage;
  FBitsSize = int(std::min<std::int64_t>(bits, INT32_MAX));
  FBitmapInfo.assign(Data, Data + FDIBBits);
  std::memcpy(FBitmapInfo.data(), &FInfoHeader, sizeof(FInfoHeader));
  Validate(Data, Size);
}

void TRyxBitmap::Validate(const char* Data, std::int64_t Size) {
  const QByteArrayView bits(Data + FDIBBits, Size - FDIBBits);
  try {
    const platform::TDibInfo info = platform::ReadDibInfo(Info());
    // A picture without pixels draws nothing (core headers may give a zero size).
    if (info.Width <= 0 || info.Height <= 0) {
      Clear();
      return;
    }
    const bool compressed =
        info.Compression == platform::BI_RLE8 || info.Compression == platform::BI_RLE4;
    if (compressed) {
      if (std::int64_t(info.Width) * info.Height > MaxCompressedPixels) {
        Clear();
        return;
      }
      platform::DibToImage(Info(), bits); // raises for broken runs
    } else if (bits.size() < info.ImageBytes) {
      Clear();
      return;
    }
    // A top-down bitmap's rows are counted from its top; its size is the same.
    Height = info.Height;
  } catch (const platform::EGdiError&) {
    Clear();
  }
}

QByteArrayView TRyxBitmap::Info() const {
  const std::vector<char>& info = FBitmapType == rbtPresMan ? FBitmapCoreInfo : FBitmapInfo;
  return QByteArrayView(info.data(), qsizetype(info.size()));
}

QByteArrayView TRyxBitmap::Bits() const {
  const char* data = static_cast<const char*>(FBitmapStream->Memory());
  return QByteArrayView(data + FDIBBits, FBitmapStream->Size() - FDIBBits);
}

void TRyxBitmap::MakePalette(HDC DC) {
  if (FPalette) return;
  auto fromTable = [&](std::uint32_t Count, int EntrySize) {
    auto palette = std::make_unique<TRyxLogPalette>();
    // The table ends where the pixel rows begin (colour masks come before it).
    const char* table = Info().data() + FDIBBits - std::int64_t(Count) * EntrySize;
    for (std::uint32_t i = 0; i < Count; ++i) {
      const auto* entry = reinterpret_cast<const unsigned char*>(table + i * EntrySize);
      palette->Entries.push_back({entry[2], entry[1], entry[0], 0});
    }
    return palette;
  };
  if (FBitmapType == rbtWindows) {
    const std::uint32_t colors = FInfoHeader.biClrUsed;
    if (colors < PaletteMinColors) return;
    if (colors == SystemColors16 && DC->GetDeviceCaps(platform::SIZEPALETTE) >= 16) {
      FPalette = std::make_unique<TRyxLogPalette>();
      FPalette->Entries.assign(std::begin(SystemPaletteFirst8), std::end(SystemPaletteFirst8));
      FPalette->Entries.insert(FPalette->Entries.end(), std::begin(SystemPaletteLast8),
                               std::end(SystemPaletteLast8));
    } else {
      FPalette = fromTable(colors, InfoColorEntrySize);
    }
  } else if (FBitmapType == rbtPresMan) {
    const std::uint32_t colors = FColorSize / CoreColorEntrySize;
    if (colors == 2 || colors == 16 || colors == 256)
      FPalette = fromTable(colors, CoreColorEntrySize);
  }
}

void TRyxBitmap::StretchDraw(HDC DC, const platform::TRect& Rect) {
  if (!DC || FBitmapType == rbtNone) return;
  const int saved = DC->SaveDC();
  FDC = DC;
  MakePalette(DC);
  if (!FMonochrome) DC->SetStretchBltMode(platform::COLORONCOLOR);
  // The device layer draws in true colour: the palette is kept for what it describes, and there
  // is no palette to select or realise.
  try {
    DC->StretchDIBits(Rect.Left, Rect.Top, Rect.Right - Rect.Left + 1, Rect.Bottom - Rect.Top + 1,
                      0, 0, Width, Height, Bits(), Info(), platform::DIB_RGB_COLORS,
                      platform::SRCCOPY);
  } catch (...) {
    DC->RestoreDC(saved);
    throw;
  }
  DC->RestoreDC(saved);
}

void TRyxBitmap::Draw(HDC DC, int X, int Y) {
  StretchDraw(DC, platform::TRect{X, Y, X + GetWidth(DC), Y + GetHeight(DC)});
}

namespace {

// Pixels of Size at Resolution on a device of DevicePixelsPerInch; 0 without a usable
// resolution.
int Scaled(int Size, int DevicePixelsPerInch, int Resolution) {
  if (Resolution <= 0) return 0;
  return platform::MulDiv(Size, DevicePixelsPerInch, Resolution);
}

} // namespace

int TRyxBitmap::GetWidth(HDC DC) const {
  if (FBitmapType == rbtNone || !DC) return 0;
  int resolution = 0;
  if (FBitmapType == rbtWindows)
    resolution = platform::MulDiv(FInfoHeader.biXPelsPerMeter, InchTenthsOfMm, MetreTenthsOfMm);
  if (resolution <= 0) resolution = PixelsPerInch;
  return Scaled(Width, DC->GetDeviceCaps(platform::LOGPIXELSX), resolution);
}

int TRyxBitmap::GetHeight(HDC DC) const {
  if (FBitmapType == rbtNone || !DC) return 0;
  int resolution = 0;
  if (FBitmapType == rbtWindows)
    resolution = platform::MulDiv(FInfoHeader.biYPelsPerMeter, InchTenthsOfMm, MetreTenthsOfMm);
  if (resolution <= 0) resolution = PixelsPerInch;
  return Scaled(Height, DC->GetDeviceCaps(platform::LOGPIXELSY), resolution);
}

} // namespace ryx
