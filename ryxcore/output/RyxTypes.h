// Record layouts and constants of the page file (".ryx"), records only, no code. Every record is
// little-endian and packed without padding, exactly as it is stored.
//
// File layout, in order (version 5; older versions in brackets):
//   1. TRyxFileHeader, 217 bytes [TRyxAnsiFileHeader, 116 bytes, single-byte description]
//        0 Name "RYX" (3 bytes, not checked) | 3 Key int32 101071 (CF 8A 01 00) |
//        7 Version float32 (5.0 = 00 00 A0 40) | 11 HeaderLen int32 (offset of part 7) |
//        15 Description, 101 UTF-16 units, NUL-terminated (at most 100 characters)
//   2. TRyxFileInfo, 10 bytes: Pages int32 | Objects uint16 | PixelsPerInchX, Y uint16
//   3. start printer settings: the printer-setup block (uint16 101, int32 L, L bytes of items)
//        [3 <= version < 4: TRyxFilePrinterInfo, 37 bytes; below 3: its first 36 bytes]
//   4. user data: int32 N, then N bytes (N <= 0: none)
//   5. page index: Pages x int32, offset of each page's first record in the record stream
//   6. object pool: Objects x (uint16 kind, description): kind 1 font TRyxLogFont (82 bytes)
//        [TRyxAnsiLogFont, 50 bytes], kind 2 pen TRyxLogPen (8), kind 3 brush TRyxLogBrush (5);
//        any other kind is an empty entry with no description
//   7. record stream to the end of the file: records of a uint16 code and a payload
//
// Primitives of the records: Word uint16, SmallInt int16, LongInt int32, Boolean 1 byte (non-zero
// is true), Rect four SmallInt (Left, Top, Right, Bottom), String int32 n then n bytes of UTF-16LE
// (n <= 0: empty) [version 4: n bytes of Windows-1252; below 4: int16 n then n bytes], Stream
// int32 size then the bytes, Colour int32 platform colour value (converted to RGB when played).
// Coordinates are file pixels at the file info's resolution from the paper's top-left corner.
//
// Records (code: payload):
//   4 select pool entry: SmallInt index        5 page start        6 page end
//   20 text alignment: Word TA_ flags          21 text: x, y, String
//   23 move to: x, y                           24 line to: x, y
//   25 counted text: x, y, LongInt n, n bytes of UTF-16LE
//   26 extended text: x, y, Word ETO_ options, Rect, LongInt n, n bytes of UTF-16LE
//   27 clipped text: Rect, x, y, String        28 fill rectangle: Rect
//   29 rectangle, 31 ellipse: x1, y1, x2, y2  30 rounded rectangle: x1, y1, x2, y2, x3, y3
//   32 picture: x, y, Word kind, Stream        33 stretched picture: Rect, Word kind, Stream
//   34 shade: Rect, SmallInt TRyxShadePercent  35 background colour: LongInt colour
//   37 justified text: Rect, x, y, String, Boolean EndParagraph, Rect FullRect [absent <= 1.0]
//   38 bitmap file: x, y, Stream               39 stretched bitmap file: Rect, Stream
//   40 rich text: LongInt payload length (stream size + 25), Rect, Boolean SetDefFont,
//      LongInt StartPos, LongInt EndPos, Stream
//   41 check box: Rect, SmallInt TRyxCheckStyle, Colour, SmallInt thickness
//   42 arc/chord/pie: SmallInt TRyxDrawType, LongInt x1..x4, LongInt y1..y4
//   43 polygon/polyline: SmallInt TRyxPolyType, SmallInt n, n x (LongInt x, LongInt y)
//   44 Code 39, 45 Interleaved 2 of 5: SmallInt left, top, width, height, narrow, wide;
//      Boolean inches; Boolean vertical; String data
//   100 page printer settings before version 4: TRyxFilePrinterInfo (37 bytes)
//   101 page printer settings: LongInt L, L bytes of items of the printer-setup block
// A page's index offset points at its record 101 (100), followed by a record 5; pages after the
// first then re-select with records 4 the font, pen and brush current at the end of the page
// before; the drawing records follow, and a record 6 ends the page.
#pragma once

#include "platform/rtl/TypeInfo.h"

#include <cstdint>

namespace ryx {

// ---------------------------------------------------------------------------------------------
// Constants

// The header's Key; any other value is not a page file.
inline constexpr std::int32_t RyxFileKey = 101071;
// The version written now, and the highest one read.
inline constexpr float RyxFileVersion = 5.0f;
// Pool entry kinds as stored (the in-memory kinds are TRyxRyxFileObjectTypes).
inline constexpr std::uint16_t RyxDiskFont = 1;
inline constexpr std::uint16_t RyxDiskPen = 2;
inline constexpr std::uint16_t RyxDiskBrush = 3;
// Characters of the header's description and of a font name, the NUL excluded.
inline constexpr int RyxDescriptionMaxChars = 100;
inline constexpr int RyxFontNameMaxChars = 31;

// Record codes.
inline constexpr std::uint16_t RyxRecSelectObject = 4;
inline constexpr std::uint16_t RyxRecPageStart = 5;
inline constexpr std::uint16_t RyxRecPageEnd = 6;
inline constexpr std::uint16_t RyxRecTextAlign = 20;
inline constexpr std::uint16_t RyxRecTextOut = 21;
inline constexpr std::uint16_t RyxRecMoveTo = 23;
inline constexpr std::uint16_t RyxRecLineTo = 24;
inline constexpr std::uint16_t RyxRecPTextOut = 25;
inline constexpr std::uint16_t RyxRecExtTextOut = 26;
inline constexpr std::uint16_t RyxRecTextRect = 27;
inline constexpr std::uint16_t RyxRecFillRect = 28;
inline constexpr std::uint16_t RyxRecRectangle = 29;
inline constexpr std::uint16_t RyxRecRoundRect = 30;
inline constexpr std::uint16_t RyxRecEllipse = 31;
inline constexpr std::uint16_t RyxRecDraw = 32;
inline constexpr std::uint16_t RyxRecStretchDraw = 33;
inline constexpr std::uint16_t RyxRecShadeRect = 34;
inline constexpr std::uint16_t RyxRecBkColor = 35;
inline constexpr std::uint16_t RyxRecTextJustify = 37;
inline constexpr std::uint16_t RyxRecDrawBitmap = 38;
inline constexpr std::uint16_t RyxRecStretchDrawBitmap = 39;
inline constexpr std::uint16_t RyxRecRtfDraw = 40;
inline constexpr std::uint16_t RyxRecCheckBox = 41;
inline constexpr std::uint16_t RyxRecShapeType = 42;
inline constexpr std::uint16_t RyxRecPolyDrawType = 43;
inline constexpr std::uint16_t RyxRec3of9Barcode = 44;
inline constexpr std::uint16_t RyxRec2of5Barcode = 45;
inline constexpr std::uint16_t RyxRecPrinterInfo = 100;
inline constexpr std::uint16_t RyxRecPrinterSetup = 101;

// Picture kinds of records 32 and 33.
inline constexpr std::uint16_t RyxPictureIcon = 0;
inline constexpr std::uint16_t RyxPictureBitmap = 1;
inline constexpr std::uint16_t RyxPictureMetafile = 2;
inline constexpr std::uint16_t RyxPictureOther = 3;

// The placeable-metafile key.
inline constexpr std::uint32_t RyxPlaceHeadKey = 0x9AC6CDD7u;
// Metafile record codes kept for compatibility; nothing uses them.
inline constexpr int RyxMC_NewPage = 3500;
inline constexpr int RyxMC_DrawMetaFile = 3501;
inline constexpr int RyxMC_StretchDrawMetaFile = 3502;

// Parameters of the drawing helpers, stored as ordinals in records 34, 41, 42 and 43.
enum TRyxShadePercent : std::uint8_t {
  spNone,
  spVeryDark,
  spDark,
  spMedDark,
  spMedium,
  spMedLight,
  spLight
};
// Names of the shade values, for published properties that hold one.
inline const ::platform::TEnumInfo* RyxEnumInfo(TRyxShadePercent) {
  static const ::platform::TEnumInfo info(
      "TRyxShadePercent", "spNone, spVeryDark, spDark, spMedDark, spMedium, spMedLight, spLight");
  return &info;
}
enum TRyxCheckStyle : std::uint8_t { rcsCross, rcsCheck };
enum TRyxDrawType : std::uint8_t { dtArc, dtChord, dtPie };
enum TRyxPolyType : std::uint8_t { ptPolygon, ptPolyLine };

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------------
// Header and file info

struct TRyxFileHeader {
  char Name[3] = {'R', 'Y', 'X'}; // offset 0, not checked by the reader
  std::int32_t Key = RyxFileKey;  // 3
  float Version = RyxFileVersion; // 7
  std::int32_t HeaderLen = 0;     // 11, offset of the record stream
  char16_t Description[101] = {}; // 15, NUL-terminated
};
static_assert(sizeof(TRyxFileHeader) == 217);

// The header of files below version 5.
struct TRyxAnsiFileHeader {
  char Name[3] = {'R', 'Y', 'X'};
  std::int32_t Key = RyxFileKey;
  float Version = 4.0f;
  std::int32_t HeaderLen = 0;
  char Description[101] = {}; // Windows-1252, NUL-terminated
};
static_assert(sizeof(TRyxAnsiFileHeader) == 116);

struct TRyxFileInfo {
  std::int32_t Pages = 0;            // offset 0
  std::uint16_t Objects = 0;         // 4, pool entries
  std::uint16_t PixelsPerInchX = 96; // 6, resolution of coordinates and pen widths
  std::uint16_t PixelsPerInchY = 96; // 8
};
static_assert(sizeof(TRyxFileInfo) == 10);

// ---------------------------------------------------------------------------------------------
// Pool descriptions

struct TRyxLogFont {
  std::int32_t Color = 0;          // 0, platform colour value
  std::uint16_t Size = 0;          // 4, points
  std::uint8_t Italic = 0;         // 6
  std::uint8_t Underline = 0;      // 7
  std::uint8_t StrikeOut = 0;      // 8
  std::uint16_t Escapement = 0;    // 9, tenths of a degree
  std::uint16_t Weight = 0;        // 11, 400 normal, 700 bold
  std::uint8_t CharSet = 0;        // 13
  std::uint8_t OutPrecision = 0;   // 14
  std::uint8_t ClipPrecision = 0;  // 15
  std::uint8_t Quality = 0;        // 16
  std::uint8_t PitchAndFamily = 0; // 17
  char16_t Name[32] = {};          // 18, NUL-terminated
};
static_assert(sizeof(TRyxLogFont) == 82);

// The font description of files below version 5.
struct TRyxAnsiLogFont {
  std::int32_t Color = 0;
  std::uint16_t Size = 0;
  std::uint8_t Italic = 0;
  std::uint8_t Underline = 0;
  std::uint8_t StrikeOut = 0;
  std::uint16_t Escapement = 0;
  std::uint16_t Weight = 0;
  std::uint8_t CharSet = 0;
  std::uint8_t OutPrecision = 0;
  std::uint8_t ClipPrecision = 0;
  std::uint8_t Quality = 0;
  std::uint8_t PitchAndFamily = 0;
  char Name[32] = {}; // Windows-1252, NUL-terminated
};
static_assert(sizeof(TRyxAnsiLogFont) == 50);

struct TRyxLogPen {
  std::int32_t Color = 0;  // 0
  std::uint8_t Style = 0;  // 4, TPenStyle ordinal
  std::uint16_t Width = 0; // 5, file pixels
  std::uint8_t Mode = 0;   // 7, TPenMode ordinal
};
static_assert(sizeof(TRyxLogPen) == 8);

struct TRyxLogBrush {
  std::int32_t Color = 0; // 0
  std::uint8_t Style = 0; // 4, TBrushStyle ordinal
};
static_assert(sizeof(TRyxLogBrush) == 5);

// Printer settings of a page file before the printer-setup block replaced them (37 bytes; files
// below version 3 store only the first 36). Meanings as in TRyxPrinterSetup: codes of the
// printer's device mode, lengths in inches.
struct TRyxFilePrinterInfo {
  std::uint16_t Orientation = 0;   // offset 0
  std::uint16_t PaperSize = 0;     // 2
  double Length = 0;               // 4, inches
  double Width = 0;                // 12, inches
  std::uint16_t Scale = 0;         // 20
  std::uint16_t Copies = 0;        // 22
  std::uint16_t Source = 0;        // 24
  std::int16_t PrintQuality = 0;   // 26
  std::uint16_t Color = 0;         // 28
  std::uint16_t Duplex = 0;        // 30
  std::uint16_t YResolution = 0;   // 32
  std::uint16_t TTOption = 0;      // 34
  std::uint8_t CollatedCopies = 0; // 36, Boolean: any non-zero is true
};
static_assert(sizeof(TRyxFilePrinterInfo) == 37);

// ---------------------------------------------------------------------------------------------
// Metafile headers (pictures)

// The placeable-metafile header (22 bytes) that precedes a Windows metafile.
struct TRyxPlaceMetaHeader {
  std::uint32_t Key = RyxPlaceHeadKey;
  std::int16_t Hmf = 0;
  std::int16_t BBox[4] = {}; // left, top, right, bottom
  std::uint16_t Inch = 0;    // units per inch of BBox
  std::uint32_t Reserved = 0;
  std::uint16_t CheckSum = 0; // XOR of the ten 16-bit words before it
};
static_assert(sizeof(TRyxPlaceMetaHeader) == 22);

// The header of a Windows metafile (18 bytes).
struct TRyxMetaHeader {
  std::uint16_t mtType = 0;
  std::uint16_t mtHeaderSize = 0; // in 16-bit words
  std::uint16_t mtVersion = 0;
  std::uint32_t mtSize = 0; // in 16-bit words
  std::uint16_t mtNoObjects = 0;
  std::uint32_t mtMaxRecord = 0;
  std::uint16_t mtNoParameters = 0;
};
static_assert(sizeof(TRyxMetaHeader) == 18);

// One record of a Windows metafile; rdParm is the first of its parameters.
struct TRyxMetaRecord {
  std::uint32_t rdSize = 0; // in 16-bit words
  std::uint16_t rdFunction = 0;
  std::uint16_t rdParm[1] = {};
};
static_assert(sizeof(TRyxMetaRecord) == 8);

#pragma pack(pop)

} // namespace ryx
