// Pictures: recognising what kind of picture a stream holds and turning it into a platform
// graphic, and TRyxBitmap, which reads bitmap files itself and draws their bits with
// StretchDIBits, scaled by the ratio of the device's resolution to the bitmap's.
//
// Byte layouts read here (little-endian):
//   Database blob header (8 bytes), optionally in front of a picture taken from a database
//     field: u16 1, u16 0x0100, u32 length of the data that follows. It counts as a header only
//     when that length is the stream's size minus 8.
//   Bitmap file header (14 bytes): u16 type "BM" (0x4D42), u32 file size, two u16 reserved,
//     u32 offset of the pixel rows (not used: the rows are found from the header and the colour
//     table). Then a 12-byte core header (size u32 = 12, width u16, height u16, planes u16, bit
//     count u16) with a colour table of 3-byte (B, G, R) entries, or a 40-byte info header (size
//     u32 = 40, width i32, height i32, planes u16, bit count u16, compression u32, size of the
//     image u32, pixels per metre x and y i32, colours used u32, colours important u32) with three
//     u32 colour masks for BI_BITFIELDS at 16 and 32 bits and a colour table of 4-byte (B, G, R,
//     0) entries; or a later info header (52, 56, 108 or 124 bytes: the 40 bytes above followed
//     by the colour masks and, from 108 bytes on, the colour space), whose masks are its own; a
//     negative height gives the rows top-down; then the pixel rows (see platform/gdi/Dib.h).
//   Enhanced metafile: u32 record type 1 first, u32 " EMF" signature 0x464D4520 at offset 40.
//   Placeable metafile header (22 bytes): see TRyxPlaceMetaHeader (RyxTypes.h).
//   Icon directory: u16 reserved, u16 type (below 2), u16 count.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Object.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TGraphic;
class TMemoryStream;
class TStream;
} // namespace platform

namespace ryx {

// ---------------------------------------------------------------------------------------------
// Recognisers. RyxIsBlob positions the stream at 0 and leaves it after a recognised header (at 0
// otherwise); the others read at the stream's position and put it back where they found it.

// An 8-byte database blob header whose length is the stream's size minus 8.
bool RyxIsBlob(platform::TStream& Stream);
// A bitmap file: "BM" (some data left; the 14-byte file header read as far as present).
bool RyxIsBitmap(platform::TStream& Stream);
// An enhanced metafile: more than 108 bytes left, record type 1 and " EMF" at offset 40.
bool RyxIsEMF(platform::TStream& Stream);
// A placeable Windows metafile: more than 22 bytes left, the key and a matching checksum.
bool RyxIsPlaceWMF(platform::TStream& Stream);
// An icon file: some data left and the directory's type below 2.
bool RyxIsIcon(platform::TStream& Stream);

// The picture of the stream, read from its position (behind a blob header when there is one) as
// the first of bitmap, metafile, icon, PNG, GIF, JPEG and any other image format that loads; the
// caller owns it. Null when none loads: unreadable data never raises.
std::unique_ptr<platform::TGraphic> RyxGetGraphic(platform::TStream& Stream);

// ---------------------------------------------------------------------------------------------
// Bitmap file records

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  std::uint16_t bfType = 0;
  std::uint32_t bfSize = 0;
  std::uint16_t bfReserved1 = 0;
  std::uint16_t bfReserved2 = 0;
  std::uint32_t bfOffBits = 0;
};
struct BITMAPCOREHEADER {
  std::uint32_t bcSize = 0;
  std::uint16_t bcWidth = 0;
  std::uint16_t bcHeight = 0;
  std::uint16_t bcPlanes = 0;
  std::uint16_t bcBitCount = 0;
};
struct BITMAPINFOHEADER {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The "BM" of a bitmap file header.
inline constexpr std::uint16_t RyxBitmapFileType = 0x4D42;

// A logical palette as made for a device: version 0x300 and red-green-blue entries.
struct TRyxPaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
  bool operator==(const TRyxPaletteEntry&) const = default;
};
struct TRyxLogPalette {
  std::uint16_t palVersion = 0x300;
  std::vector<TRyxPaletteEntry> Entries;
};

// ---------------------------------------------------------------------------------------------
// Images drawn from their own bits

class TRyxImage : public platform::TObject {
  RYX_CLASS(TRyxImage, platform::TObject)
public:
  TRyxImage() = default;
};

// What a TRyxBitmap holds: nothing, a bitmap with an info header (40 bytes or a later
// version), or one with a 12-byte core header.
enum TRyxBitmapType { rbtNone = 0, rbtWindows = 1, rbtPresMan = 2 };

// A bitmap file read into memory and drawn with StretchDIBits. Only files with a core or info
// header whose colour table and pixel rows are all present (and that the device layer can
// decode) are kept; anything else leaves the bitmap empty, and an empty bitmap draws nothing.
class TRyxBitmap : public TRyxImage {
  RYX_CLASS(TRyxBitmap, TRyxImage)
public:
  TRyxBitmap();
  ~TRyxBitmap() override;

  // Forgets the bitmap and its palette.
  void Clear();
  // Reads a bitmap file that starts at the stream's position; the stream is expected to begin
  // with the file (the copy takes its size minus 14 bytes after the file header, and a stream
  // holding fewer raises the stream's read error). Null or an exhausted stream: empty.
  void LoadFromStream(platform::TStream* Stream);
  // Draws the whole bitmap into Rect, both of whose edges are inclusive (width Right - Left + 1).
  void StretchDraw(platform::HDC DC, const platform::TRect& Rect);
  // Draws at its natural size on DC with the top-left corner at (X, Y), into the inclusive
  // rectangle (X, Y, X + GetWidth, Y + GetHeight): one pixel more each way than that size.
  void Draw(platform::HDC DC, int X, int Y);
  // Natural size in pixels of DC: the pixel size scaled from the bitmap's resolution (its
  // pixels per metre, else PixelsPerInch) to the device's. 0 when empty.
  int GetWidth(platform::HDC DC) const;
  int GetHeight(platform::HDC DC) const;

  // Pixel size from the header.
  int Width = 0;
  int Height = 0;
  // The resolution assumed when the file gives none; the screen's by default.
  int PixelsPerInch = 0;

  TRyxBitmapType BitmapType() const { return FBitmapType; }
  bool Monochrome() const { return FMonochrome; }
  const BITMAPFILEHEADER& BitmapFileHeader() const { return FBitmapFileHeader; }
  const BITMAPCOREHEADER& CoreHeader() const { return FCoreHeader; }
  const BITMAPINFOHEADER& InfoHeader() const { return FInfoHeader; }
  // Bytes of the colour table (with the 12 bytes of colour masks when there are any).
  int ColorSize() const { return FColorSize; }
  // Bytes of pixel data.
  int BitsSize() const { return FBitsSize; }
  // Offset of the pixel rows in the file without its file header (header plus colour table).
  std::int64_t BitsOffset() const { return FDIBBits; }
  // The logical palette made for the first device drawn on (null before, or when none applies).
  const TRyxLogPalette* Palette() const { return FPalette.get(); }

private:
  void ReadCoreHeader(const char* Data, std::int64_t Size);
  void ReadInfoHeader(const char* Data, std::int64_t Size, std::uint32_t HeaderSize);
  // Checks the header, colour table and pixel rows with the device layer's reader; an unusable
  // bitmap is cleared.
  void Validate(const char* Data, std::int64_t Size);
  void MakePalette(platform::HDC DC);
  QByteArrayView Info() const;
  QByteArrayView Bits() const;

  std::unique_ptr<TRyxLogPalette> FPalette;
  std::int64_t FDIBBits = 0; // offset of the pixel rows in FBitmapStream
  bool FMonochrome = false;
  TRyxBitmapType FBitmapType = rbtNone;
  BITMAPFILEHEADER FBitmapFileHeader;
  std::unique_ptr<platform::TMemoryStream> FBitmapStream;
  BITMAPCOREHEADER FCoreHeader;
  BITMAPINFOHEADER FInfoHeader;
  std::uint16_t FColorSize = 0;
  int FBitsSize = 0;
  std::vector<char> FBitmapInfo;     // info header and colour table (rbtWindows)
  std::vector<char> FBitmapCoreInfo; // core header and colour table (rbtPresMan)
  platform::HDC FDC = nullptr;
};

} // namespace ryx
