// Device-independent bitmaps (DIBs): reading and writing the header + colour table + pixel rows
// form that GDI passes around, and the BMP file that wraps it.
//
// Layout (little-endian):
//   BITMAPCOREHEADER (12 bytes): size u32 = 12, width u16, height u16, planes u16 = 1,
//     bitCount u16 (1, 4, 8, 24); colour table entries are 3 bytes (B, G, R).
//   BITMAPINFOHEADER (40 bytes): size u32 = 40, width i32, height i32 (negative: rows top-down),
//     planes u16 = 1, bitCount u16 (1, 4, 8, 16, 24, 32), compression u32 (BI_RGB, BI_RLE8,
//     BI_RLE4, BI_BITFIELDS), sizeImage u32, xPelsPerMeter i32, yPelsPerMeter i32, clrUsed u32,
//     clrImportant u32. With BI_BITFIELDS three u32 masks (red, green, blue) follow the 40 bytes.
//     V4 (108) and V5 (124) headers extend it; their masks sit at offset 40 in the header itself.
//   Colour table: clrUsed (0: 2^bitCount for depths <= 8) entries of 4 bytes (B, G, R, 0).
//   Pixel rows: bottom row first unless the height is negative, each row padded to 4 bytes.
//   BMP file: "BM", file size u32, two reserved u16, offset of the pixel rows u32, then the DIB.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QByteArray>
#include <QImage>

namespace platform {

struct TDibInfo {
  int HeaderSize = 0;
  int Width = 0;
  int Height = 0; // rows, positive
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = BI_RGB;
  std::uint32_t Masks[3] = {0, 0, 0}; // red, green, blue (16 and 32 bits)
  int ColorCount = 0;                 // colour table entries
  int ColorEntrySize = 4;             // 3 for BITMAPCOREHEADER
  qsizetype InfoSize = 0;             // header + masks + colour table, bytes
  qsizetype RowBytes = 0;             // stride of uncompressed rows
  qsizetype ImageBytes = 0;           // bytes of pixel data needed (uncompressed) or sizeImage
};

// The most pixels an image made here may have, whether a picture's header claims them or a page
// is drawn as an image: 2^28 (16384 x 16384), a gibibyte at four bytes a pixel. A letter or A4
// page at 1200 dots per inch (about 140 million pixels) fits; a larger image is refused before
// anything is allocated for it.
inline constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 28;

// Parses the header, masks and colour table at the start of Info. EGdiError "DIB: ..." naming
// the problem when the header is short, of an unknown size, or its values are unusable.
TDibInfo ReadDibInfo(QByteArrayView Info);
// Decodes a DIB whose pixel rows are in Bits (Info holds header and colour table). Images of
// 1/4/8 bits come back as indexed images, 16/24 as RGB32, 32 as RGB32 (alpha ignored).
QImage DibToImage(QByteArrayView Info, QByteArrayView Bits);
// A packed DIB: header, colour table and pixel rows in one block.
QImage PackedDibToImage(QByteArrayView PackedDib);
// Writes a packed DIB with a BITMAPINFOHEADER (bottom-up rows) at BitCount 1, 4, 8 (a colour
// table of the image's colours, which must fit), 16 (5-5-5 BI_RGB), 24 or 32.
QByteArray ImageToPackedDib(const QImage& Image, int BitCount);
// BMP files.
QImage BmpFileToImage(QByteArrayView File);
QByteArray ImageToBmpFile(const QImage& Image, int BitCount);

} // namespace platform
