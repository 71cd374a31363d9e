// DIB reading and writing. Every size is checked against the bytes given before it is used; the
// errors name what is wrong ("DIB: ...").
#include "platform/gdi/Dib.h"

#include "platform/gdi/DeviceContext.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

// Each DIB starts with a little-endian 32-bit header size; 12 selects the short core layout with
// 16-bit sides, and 40 the layout whose colour masks, under BI_BITFIELDS, follow the header as 12
// extra bytes.
constexpr int CoreHeaderSize = 12;
constexpr int InfoHeaderSize = 40;
constexpr int FileHeaderSize = 14;
// Neither side may exceed 65536 pixels, whatever the total pixel limit allows.
constexpr int MaxSide = 1 << 16;
// A run-length compressed image may declare a few pixels for every byte of its data: a run
// record (2 bytes) makes at most 255 pixels and an end-of-line record (2 bytes) ends a row, so
// rows up to 8192 pixels wide fit this rate even when they are blank; small images always fit.
// Beyond that, its declared size is no picture but a request for memory.
constexpr std::int64_t MaxCompressedPixels = std::int64_t(1) << 26;
// Worked case for the rate check in DibToImage: 1000 bytes of RLE data permit 65536 + 4096 * 1000
// = 4,161,536 declared pixels; a 3000 x 2000 image (6,000,000) is refused before any memory is
// allocated.
constexpr std::int64_t CompressedPixelsPerByte = 4096;
constexpr std::int64_t CompressedPixelsFree = 65536;

// Every parse error goes through here, so all messages carry the "DIB: " prefix and surface as
// EGdiError.
[[noreturn]] void Fail(const QString& Message) {
  throw EGdiError(QStringLiteral("DIB: ") + Message);
}

// Little-endian read with no bounds check: callers must first prove that At + 4 bytes lie inside
// B.
std::uint32_t U32(QByteArrayView B, qsizetype At) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(B.data()) + At;
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
// Little-endian 16-bit read; callers have already checked the length, as for U32.
std::uint16_t U16(QByteArrayView B, qsizetype At) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(B.data()) + At;
  return std::uint16_t(p[0] | (p[1] << 8));
}

// Appends low byte first, so the written headers are little-endian whatever the host order.
void Put16(QByteArray& Out, std::uint16_t V) {
  Out.append(char(V & 0xFF));
  Out.append(char(V >> 8));
}
void Put32(QByteArray& Out, std::uint32_t V) {
  Put16(Out, std::uint16_t(V & 0xFFFF));
  Put16(Out, std::uint16_t(V >> 16));
}

// 8-bit value of the channel that Mask selects.
struct TChannel {
  // Scales a masked channel of any width to 0..255; a zero mask gives 0 for every pixel.
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;
  explicit TChannel(std::uint32_t M) : Mask(M) {
    if (M) {
      Shift = std::countr_zero(M);
      const int bits = std::popcount(M);
      // Max is the largest raw channel value; the 32-bit case avoids shifting by 32, which is
      // undefined.
      Max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }
  }
  int Value(std::uint32_t Pixel) const {
    if (!Mask) return 0;
    const std::uint32_t v = (Pixel & Mask) >> Shift;
    // Rounds to nearest. For the 5-bit mask 0x7C00 (Shift 10, Max 31), raw 31 gives (7905 + 15) /
    // 31 = 255 and raw 16 gives (4080 + 15) / 31 = 132; the 64-bit product keeps a full 32-bit
    // channel from overflowing.
    return int((std::uint64_t(v) * 255 + Max / 2) / Max);
  }
};

QList<QRgb> ColorTable(const TDibInfo& Info, QByteArrayView Data, int Entries) {
  QList<QRgb> table;
  table.reserve(Entries);
  // The table starts after the header, and after the three masks when a 40-byte header uses
  // BI_BITFIELDS; ReadDibInfo has already checked that ColorCount entries fit inside Data.
  const qsizetype start =
      Info.HeaderSize +
      (Info.Compression == BI_BITFIELDS && Info.HeaderSize == InfoHeaderSize ? 12 : 0);
  for (int i = 0; i < Entries; ++i) {
    // Entries stored as blue, green, red; indices beyond the stored table map to black, so any
    // pixel value has a colour.
    if (i < Info.ColorCount) {
      const auto* p =
          reinterpret_cast<const std::uint8_t*>(Data.data()) + start + i * Info.ColorEntrySize;
      table.append(qRgb(p[2], p[1], p[0]));
    } else {
      table.append(qRgb(0, 0, 0));
    }
  }
  return table;
}

// Expands RLE8/RLE4 data into one byte per pixel, rows top-down.
QByteArray DecodeRle(const TDibInfo& Info, QByteArrayView Bits) {
  // The zero-filled buffer means pixels that no record reaches keep index 0.
  QByteArray pixels(qsizetype(Info.Width) * Info.Height, '\0');
  const bool four = Info.Compression == BI_RLE4;
  const auto* p = reinterpret_cast<const std::uint8_t*>(Bits.data());
  const qsizetype n = Bits.size();
  qsizetype i = 0;
  int x = 0;
  int y = 0; // counted from the bottom
  auto put = [&](int value) {
    // Records that run past the right or top edge are dropped pixel by pixel, but x still
    // advances, so a long run cannot write into the next row.
    if (x < Info.Width && y < Info.Height)
      pixels[qsizetype(Info.Height - 1 - y) * Info.Width + x] = char(value);
    ++x;
  };
  auto need = [&](qsizetype count) {
    if (i + count > n)
      Fail(QStringLiteral("RLE data ends inside a record at byte %1 of %2").arg(i).arg(n));
  };
  while (true) {
    // Running out of data exactly between records is accepted as the end of the picture.
    if (i >= n) break; // a missing end-of-bitmap marker ends the picture
    need(2);
    const int count = p[i];
    const int value = p[i + 1];
    i += 2;
    // An encoded run repeats value count times; for RLE4 it alternates the high and low nibbles,
    // starting with the high one.
    if (count > 0) {
      for (int k = 0; k < count; ++k)
        put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) { // end of line
      x = 0;
      ++y;
    } else if (value == 1) { // end of bitmap
      break;
    } else if (value == 2) { // delta
      need(2);
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else { // absolute run of `value` pixels, padded to a 16-bit boundary
      // An absolute run of 5 RLE4 pixels reads 3 bytes and skips 4, because runs are padded to an
      // even byte count.
      const qsizetype bytes = four ? (value + 1) / 2 : value;
      need(bytes);
      for (int k = 0; k < value; ++k) {
        const int b = four ? p[i + k / 2] : p[i + k];
        put(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
      }
      i += bytes + (bytes & 1);
    }
  }
  return pixels;
}

} // namespace

// Parses and validates the header and colour table only; pixel bytes are checked by the callers
// against ImageBytes.
TDibInfo ReadDibInfo(QByteArrayView Data) {
  TDibInfo info;
  if (Data.size() < 4) Fail(QStringLiteral("header is truncated (%1 bytes)").arg(Data.size()));
  const std::uint32_t headerSize = U32(Data, 0);
  int planes;
  int usedColors = 0;
  std::uint32_t sizeImage = 0;
  if (headerSize == CoreHeaderSize) {
    if (Data.size() < CoreHeaderSize)
      Fail(QStringLiteral("header is truncated (%1 of 12 bytes)").arg(Data.size()));
    info.HeaderSize = CoreHeaderSize;
    // Core-header sides are unsigned 16-bit values, so these images are always bottom-up and never
    // negative.
    info.Width = U16(Data, 4);
    info.Height = U16(Data, 6);
    if (info.Width == 0) Fail(QStringLiteral("width 0 is not positive"));
    if (info.Height == 0) Fail(QStringLiteral("height is zero"));
    planes = U16(Data, 8);
    info.BitCount = U16(Data, 10);
    info.ColorEntrySize = 3;
    if (info.BitCount != 1 && info.BitCount != 4 && info.BitCount != 8 && info.BitCount != 24)
      Fail(QStringLiteral("bit count %1 is not supported").arg(info.BitCount));
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (Data.size() < qsizetype(headerSize))
      Fail(QStringLiteral("header is truncated (%1 of %2 bytes)").arg(Data.size()).arg(headerSize));
    info.HeaderSize = int(headerSize);
    const std::int32_t width = std::int32_t(U32(Data, 4));
    const std::int32_t height = std::int32_t(U32(Data, 8));
    planes = U16(Data, 12);
    info.BitCount = U16(Data, 14);
    info.Compression = U32(Data, 16);
    sizeImage = U32(Data, 20);
    usedColors = int(std::min<std::uint32_t>(U32(Data, 32), 0x7FFFFFFF));
    if (width <= 0) Fail(QStringLiteral("width %1 is not positive").arg(width));
    if (height == 0) Fail(QStringLiteral("height is zero"));
    // Checked separately because negating INT32_MIN for a top-down height would overflow.
    if (height == INT32_MIN) Fail(QStringLiteral("height %1 is out of range").arg(height));
    info.Width = width;
    info.Height = height < 0 ? -height : height;
    info.TopDown = height < 0;
    switch (info.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      Fail(QStringLiteral("bit count %1 is not supported").arg(info.BitCount));
    }
  } else {
    Fail(QStringLiteral("header size %1 is not supported").arg(headerSize));
  }
  // Both header layouts reach here with planes set; any value but 1 is refused.
  if (planes != 1) Fail(QStringLiteral("plane count %1 is not 1").arg(planes));
  if (info.Width > MaxSide || info.Height > MaxSide ||
      std::int64_t(info.Width) * info.Height > MaxImagePixels)
    Fail(QStringLiteral("image of %1 x %2 pixels is too large").arg(info.Width).arg(info.Height));

  qsizetype maskBytes = 0;
  switch (info.Compression) {
  case BI_RGB:
    // Without BI_BITFIELDS, 16-bit pixels use 5-5-5 masks and 32-bit pixels 8-8-8 masks, which
    // DibToImage decodes through TChannel.
    if (info.BitCount == 16) {
      info.Masks[0] = 0x7C00;
      info.Masks[1] = 0x03E0;
      info.Masks[2] = 0x001F;
    } else if (info.BitCount == 32) {
      info.Masks[0] = 0x00FF0000;
      info.Masks[1] = 0x0000FF00;
      info.Masks[2] = 0x000000FF;
    }
    break;
  case BI_BITFIELDS:
    if (info.BitCount != 16 && info.BitCount != 32)
      Fail(QStringLiteral("BI_BITFIELDS needs 16 or 32 bits per pixel, not %1").arg(info.BitCount));
    // Only the 40-byte header keeps the masks outside itself; larger headers hold them at the same
    // offset 40 inside the header, already covered by the header-size check.
    if (info.HeaderSize == InfoHeaderSize) {
      maskBytes = 12;
      if (Data.size() < InfoHeaderSize + 12)
        Fail(QStringLiteral("colour masks are truncated (%1 of 52 bytes)").arg(Data.size()));
    }
    for (int k = 0; k < 3; ++k)
      info.Masks[k] = U32(Data, InfoHeaderSize + 4 * k);
    break;
  case BI_RLE8:
  case BI_RLE4:
    // RLE8 must pair with 8 bits and RLE4 with 4 bits; any other combination is refused.
    if ((info.Compression == BI_RLE8) != (info.BitCount == 8) ||
        (info.Compression == BI_RLE4) != (info.BitCount == 4))
      Fail(QStringLiteral("compression %1 does not fit %2 bits per pixel")
               .arg(info.Compression)
               .arg(info.BitCount));
    // Run-length records are laid out from the bottom row, so a negative height cannot be decoded.
    if (info.TopDown) Fail(QStringLiteral("compressed images cannot be top-down"));
    break;
  default:
    Fail(QStringLiteral("compression %1 is not supported").arg(info.Compression));
  }

  // For palette images a used-colour count of 0 means the full table, 2 ^ BitCount entries; a
  // larger count is refused.
  if (info.BitCount <= 8) {
    const int full = 1 << info.BitCount;
    if (usedColors > full)
      Fail(QStringLiteral("colour table of %1 entries is too large for %2 bits per pixel")
               .arg(usedColors)
               .arg(info.BitCount));
    info.ColorCount = usedColors ? usedColors : full;
  } else {
    info.ColorCount = usedColors; // an optional table that drawing does not need
    if (info.ColorCount > 256)
      Fail(QStringLiteral("colour table of %1 entries is too large").arg(info.ColorCount));
  }
  // InfoSize is where pixel data begins in a packed DIB; e.g. a 40-byte header, 8 bits and no used
  // count needs room for 256 table entries before the pixels.
  info.InfoSize = info.HeaderSize + maskBytes + qsizetype(info.ColorCount) * info.ColorEntrySize;
  if (Data.size() < info.InfoSize)
    Fail(QStringLiteral("colour table needs %1 bytes, %2 available")
             .arg(info.InfoSize - info.HeaderSize - maskBytes)
             .arg(std::max<qsizetype>(0, Data.size() - info.HeaderSize - maskBytes)));
  // Rows are padded to 4 bytes: 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
  info.RowBytes = (qsizetype(info.Width) * info.BitCount + 31) / 32 * 4;
  // Compressed images take their size from the header field, which DibToImage does not use, since
  // RLE data is bounded by its record checks instead.
  if (info.Compression == BI_RLE8 || info.Compression == BI_RLE4)
    info.ImageBytes = sizeImage;
  else
    info.ImageBytes = info.RowBytes * info.Height;
  return info;
}

QImage DibToImage(QByteArrayView Info, QByteArrayView Bits) {
  const TDibInfo info = ReadDibInfo(Info);
  const int w = info.Width, h = info.Height;
  const bool rle = info.Compression == BI_RLE8 || info.Compression == BI_RLE4;
  const std::int64_t pixels = std::int64_t(w) * h;
  if (rle && pixels > MaxCompressedPixels)
    Fail(QStringLiteral("compressed image of %1 x %2 pixels is too large").arg(w).arg(h));
  // Caps the declared size of compressed images by the data actually supplied, so a tiny stream
  // cannot demand a huge buffer in DecodeRle.
  if (rle && pixels > CompressedPixelsFree + CompressedPixelsPerByte * Bits.size())
    Fail(QStringLiteral("compressed image of %1 x %2 pixels is too large for its %3 bytes of data")
             .arg(w)
             .arg(h)
             .arg(Bits.size()));
  // Uncompressed data must hold every padded row before any row is copied.
  if (!rle && Bits.size() < info.ImageBytes)
    Fail(QStringLiteral("pixel data needs %1 bytes, %2 available")
             .arg(info.ImageBytes)
             .arg(Bits.size()));
  const auto* bits = reinterpret_cast<const std::uint8_t*>(Bits.data());
  // Maps image row y (top-down) to its stored row; bottom-up DIBs keep the top row last.
  auto row = [&](int y) { // source row of image row y (top-down)
    return bits + qsizetype(info.TopDown ? y : h - 1 - y) * info.RowBytes;
  };

  QImage image;
  if (info.BitCount <= 8) {
    const int entries = 1 << info.BitCount;
    const QList<QRgb> table = ColorTable(info, Info, entries);
    if (info.BitCount == 1) {
      // DIB 1-bit rows are most-significant-bit first like Format_Mono, so each row copies
      // directly; only the first (w + 7) / 8 bytes are taken, skipping the padding.
      image = QImage(w, h, QImage::Format_Mono);
      image.setColorTable(table);
      const qsizetype n = (w + 7) / 8;
      for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), row(y), std::size_t(n));
    } else {
      image = QImage(w, h, QImage::Format_Indexed8);
      // A full 256-entry table lets any byte value, including out-of-range RLE or 4-bit indices,
      // resolve to a colour (black past the stored table).
      image.setColorTable(ColorTable(info, Info, 256));
      if (rle) {
        const QByteArray pixels = DecodeRle(info, Bits);
        for (int y = 0; y < h; ++y)
          std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * w, std::size_t(w));
      } else if (info.BitCount == 8) {
        for (int y = 0; y < h; ++y)
          std::memcpy(image.scanLine(y), row(y), std::size_t(w));
      } else {
        for (int y = 0; y < h; ++y) {
          const std::uint8_t* src = row(y);
          std::uint8_t* dst = image.scanLine(y);
          for (int x = 0; x < w; ++x)
            dst[x] = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
        }
      }
      (void)table;
    }
    return image;
  }

  image = QImage(w, h, QImage::Format_RGB32);
  if (info.BitCount == 24) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = row(y);
      auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x)
        dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    }
    return image;
  }
  const TChannel r(info.Masks[0]), g(info.Masks[1]), b(info.Masks[2]);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = row(y);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // 16-bit pixels are little-endian 2-byte values; 32-bit ones are 4-byte values whose
      // unmasked bits are ignored.
      const std::uint32_t v =
          info.BitCount == 16
              ? std::uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
              : std::uint32_t(src[4 * x]) | (std::uint32_t(src[4 * x + 1]) << 8) |
                    (std::uint32_t(src[4 * x + 2]) << 16) | (std::uint32_t(src[4 * x + 3]) << 24);
      dst[x] = qRgb(r.Value(v), g.Value(v), b.Value(v));
    }
  }
  return image;
}

QImage PackedDibToImage(QByteArrayView PackedDib) {
  const TDibInfo info = ReadDibInfo(PackedDib);
  // The pixel rows follow the header, masks and colour table directly; ReadDibInfo guarantees
  // InfoSize lies inside the data.
  return DibToImage(PackedDib, PackedDib.sliced(info.InfoSize));
}

QByteArray ImageToPackedDib(const QImage& Source, int BitCount) {
  if (Source.isNull()) Fail(QStringLiteral("image is empty"));
  // Every pixel is read as opaque RGB32, so alpha is discarded in all output depths.
  const QImage image = Source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  QList<QRgb> palette;
  QHash<QRgb, int> index;
  switch (BitCount) {
  case 1:
  case 4:
  case 8: {
    const int limit = 1 << BitCount;
    // Indexed sources seed the palette with their own table in order, so their colours keep their
    // positions (up to the limit) before new pixel colours are appended.
    if (Source.format() == QImage::Format_Mono || Source.format() == QImage::Format_MonoLSB ||
        Source.format() == QImage::Format_Indexed8) {
      for (QRgb c : Source.colorTable()) {
        const QRgb opaque = c | 0xFF000000u;
        if (!index.contains(opaque) && palette.size() < limit) {
          index.insert(opaque, int(palette.size()));
          palette.append(opaque);
        }
      }
    }
    for (int y = 0; y < h; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        const QRgb c = line[x] | 0xFF000000u;
        if (index.contains(c)) continue;
        // Colours are added in the order first met, top row first; one colour more than 2 ^
        // BitCount fits fails rather than being approximated.
        if (palette.size() >= limit)
          Fail(QStringLiteral("image has more than %1 colours for %2 bits per pixel")
                   .arg(limit)
                   .arg(BitCount));
        index.insert(c, int(palette.size()));
        palette.append(c);
      }
    }
    break;
  }
  case 16:
  case 24:
  case 32:
    break;
  default:
    Fail(QStringLiteral("bit count %1 is not supported").arg(BitCount));
  }
  const qsizetype rowBytes = (qsizetype(w) * BitCount + 31) / 32 * 4;
  QByteArray out;
  out.reserve(InfoHeaderSize + palette.size() * 4 + rowBytes * h);
  Put32(out, InfoHeaderSize);
  Put32(out, std::uint32_t(w));
  // A positive height makes the output bottom-up, which is why the rows below are written from the
  // last one upward.
  Put32(out, std::uint32_t(h));
  Put16(out, 1);
  Put16(out, std::uint16_t(BitCount));
  Put32(out, BI_RGB);
  Put32(out, std::uint32_t(rowBytes * h));
  Put32(out, std::uint32_t(std::max(0, Source.dotsPerMeterX())));
  Put32(out, std::uint32_t(std::max(0, Source.dotsPerMeterY())));
  // The used-colour count equals the palette size, which is 0 for 16, 24 and 32 bits, so no table
  // is written for those depths.
  Put32(out, std::uint32_t(palette.size()));
  Put32(out, 0);
  for (QRgb c : palette) {
    out.append(char(qBlue(c)));
    out.append(char(qGreen(c)));
    out.append(char(qRed(c)));
    out.append('\0');
  }
  QByteArray line(rowBytes, '\0');
  for (int y = h - 1; y >= 0; --y) {
    line.fill('\0');
    auto* dst = reinterpret_cast<std::uint8_t*>(line.data());
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = src[x] | 0xFF000000u;
      switch (BitCount) {
      case 1:
        // In 1-bit output every colour with a nonzero palette index sets its bit; index 0 leaves
        // it clear.
        if (index.value(c)) dst[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        break;
      case 4:
        dst[x / 2] |= std::uint8_t((x & 1) ? index.value(c) : index.value(c) << 4);
        break;
      case 8:
        dst[x] = std::uint8_t(index.value(c));
        break;
      case 16: {
        // Truncates each channel to 5 bits in the 5-5-5 layout that ReadDibInfo assumes for
        // BI_RGB: red 200 becomes 25.
        const std::uint16_t v =
            std::uint16_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
        dst[2 * x] = std::uint8_t(v & 0xFF);
        dst[2 * x + 1] = std::uint8_t(v >> 8);
        break;
      }
      case 24:
        dst[3 * x] = std::uint8_t(qBlue(c));
        dst[3 * x + 1] = std::uint8_t(qGreen(c));
        dst[3 * x + 2] = std::uint8_t(qRed(c));
        break;
      default:
        dst[4 * x] = std::uint8_t(qBlue(c));
        dst[4 * x + 1] = std::uint8_t(qGreen(c));
        dst[4 * x + 2] = std::uint8_t(qRed(c));
        dst[4 * x + 3] = 0;
        break;
      }
    }
    out.append(line);
  }
  return out;
}

QImage BmpFileToImage(QByteArrayView File) {
  // The 14-byte file header must start with the two signature bytes before the DIB behind it is
  // parsed.
  if (File.size() < FileHeaderSize || File[0] != 'B' || File[1] != 'M')
    Fail(QStringLiteral("not a BMP file (no BM signature)"));
  const QByteArrayView dib = File.sliced(FileHeaderSize);
  const TDibInfo info = ReadDibInfo(dib);
  const std::uint32_t offset = U32(File, 10);
  // The stored pixel offset must lie past the file header, DIB header and table, and within the
  // file; an offset equal to the file size leaves no pixel data, which DibToImage then refuses for
  // uncompressed images.
  if (offset < FileHeaderSize + info.InfoSize || offset > std::uint32_t(File.size()))
    Fail(QStringLiteral("pixel data offset %1 lies outside the file of %2 bytes")
             .arg(offset)
             .arg(File.size()));
  return DibToImage(dib, File.sliced(offset));
}

QByteArray ImageToBmpFile(const QImage& Image, int BitCount) {
  const QByteArray dib = ImageToPackedDib(Image, BitCount);
  // The DIB is parsed again only to learn InfoSize, which gives the pixel offset written into the
  // file header.
  const TDibInfo info = ReadDibInfo(dib);
  QByteArray out("BM");
  // File header: signature, total file size, a zero reserved field, then the offset of the pixel
  // rows.
  Put32(out, std::uint32_t(FileHeaderSize + dib.size()));
  Put32(out, 0);
  Put32(out, std::uint32_t(FileHeaderSize + info.InfoSize));
  out.append(dib);
  return out;
}

} // namespace platform
