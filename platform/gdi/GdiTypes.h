// The value types and constants of the device layer: points, rectangles, colours, the font, pen
// and brush description records with their stored byte layouts, text metrics, and the numeric
// constants that device contexts, object handles and device capabilities are spoken in.
//
// Stored layouts (little-endian, no padding unless stated):
//   LOGFONTW (92 bytes): lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight (int32 each,
//     offsets 0..16), lfItalic 20, lfUnderline 21, lfStrikeOut 22, lfCharSet 23,
//     lfOutPrecision 24, lfClipPrecision 25, lfQuality 26, lfPitchAndFamily 27 (uint8 each),
//     lfFaceName 28 (32 UTF-16 code units, NUL-terminated, so at most 31 characters).
//   LOGPEN (16 bytes): lopnStyle uint32 0, lopnWidth 4 (x int32, y int32 unused), lopnColor 12.
//   LOGBRUSH in memory: lbStyle uint32, lbColor uint32, lbHatch uintptr (16 bytes on 64-bit);
//     its stored form TLogBrush32 (12 bytes): lbStyle, lbColor, lbHatch as three uint32.
//   TEXTMETRICW (60 bytes): eleven int32 (tmHeight..tmDigitizedAspectY), four UTF-16 code units
//     (tmFirstChar..tmBreakChar), five uint8 (tmItalic..tmCharSet), three bytes of padding.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Geometry (all int32: logical or device units as the caller's context says)

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle whose right and bottom edges lie outside it: [Left, Right) x [Top, Bottom).
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  constexpr std::int32_t Width() const { return Right - Left; }
  constexpr std::int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(std::int32_t X, std::int32_t Y) {
  return TPoint{X, Y};
}
constexpr TRect Rect(std::int32_t Left, std::int32_t Top, std::int32_t Right, std::int32_t Bottom) {
  return TRect{Left, Top, Right, Bottom};
}
constexpr TRect Bounds(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                       std::int32_t Height) {
  return TRect{Left, Top, Left + Width, Top + Height};
}

static_assert(sizeof(TPoint) == 8 && sizeof(TSize) == 8 && sizeof(TRect) == 16);

// ---------------------------------------------------------------------------------------------
// Colours

// A colour value as the device layer receives it: 0x00BBGGRR for an RGB colour, or
// 0x800000nn for system colour number nn (clBtnFace...), or one of clNone / clDefault.
using TColor = std::int32_t;
// A device colour 0x00BBGGRR (the high byte is ignored by the device contexts).
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return COLORREF(R) | (COLORREF(G) << 8) | (COLORREF(B) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF C) {
  return std::uint8_t(C & 0xFF);
}
constexpr std::uint8_t GetGValue(COLORREF C) {
  return std::uint8_t((C >> 8) & 0xFF);
}
constexpr std::uint8_t GetBValue(COLORREF C) {
  return std::uint8_t((C >> 16) & 0xFF);
}

constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colour numbers (the low byte of a system colour reference).
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
  COLOR_ENDCOLORS = 31 // one past the last number
};

constexpr TColor SystemColor(int Index) {
  return clSystemColor | Index;
}

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// The RGB value of system colour Index (a fixed light desktop scheme); 0 for unknown numbers.
COLORREF GetSysColor(int Index);

// A system colour reference resolved to its RGB value; any other value is returned unchanged
// (clNone and clDefault included), as the framework's conversion does.
COLORREF ColorToRGB(TColor Color);

// The colour a device context paints for a COLORREF: system colour references are resolved and
// the high byte is dropped.
COLORREF DeviceColor(std::uint32_t Value);

// ---------------------------------------------------------------------------------------------
// Description records

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
  std::int32_t lfHeight = 0;      // < 0: character (em) height; > 0: cell height; logical units
  std::int32_t lfWidth = 0;       // average character width; 0: matching the height
  std::int32_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
  std::int32_t lfOrientation = 0; // tenths of a degree (follows the escapement when drawn)
  std::int32_t lfWeight = 0;      // FW_*: 400 normal, 700 bold, 0 default (normal)
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};

  // The face name up to its NUL.
  QString FaceName() const;
  // Sets the face name, cut to 31 code units and NUL-terminated.
  void SetFaceName(const QString& Name);

  friend bool operator==(const LOGFONTW& A, const LOGFONTW& B);
};

struct LOGPEN {
  std::uint32_t lopnStyle = 0; // PS_* (style | end cap | join | type)
  TPoint lopnWidth;            // X: width in logical units (0 = one device pixel); Y unused
  std::uint32_t lopnColor = 0; // COLORREF
  friend constexpr bool operator==(const LOGPEN&, const LOGPEN&) = default;
};

struct LOGBRUSH {
  std::uint32_t lbStyle = 0;  // BS_*
  std::uint32_t lbColor = 0;  // COLORREF (BS_SOLID, BS_HATCHED)
  std::uintptr_t lbHatch = 0; // HS_* for BS_HATCHED; the bitmap handle for BS_PATTERN
  friend constexpr bool operator==(const LOGBRUSH&, const LOGBRUSH&) = default;
};

// The stored 12-byte form of LOGBRUSH.
struct TLogBrush32 {
  std::uint32_t lbStyle = 0;
  std::uint32_t lbColor = 0;
  std::uint32_t lbHatch = 0;
  friend constexpr bool operator==(const TLogBrush32&, const TLogBrush32&) = default;
};

constexpr TLogBrush32 ToLogBrush32(const LOGBRUSH& B) {
  return TLogBrush32{B.lbStyle, B.lbColor, std::uint32_t(B.lbHatch)};
}
constexpr LOGBRUSH FromLogBrush32(const TLogBrush32& B) {
  return LOGBRUSH{B.lbStyle, B.lbColor, B.lbHatch};
}

struct TEXTMETRICW {
  std::int32_t tmHeight = 0; // ascent + descent, device pixels
  std::int32_t tmAscent = 0;
  std::int32_t tmDescent = 0;
  std::int32_t tmInternalLeading = 0; // tmHeight - em height
  std::int32_t tmExternalLeading = 0;
  std::int32_t tmAveCharWidth = 0; // advance of 'x'
  std::int32_t tmMaxCharWidth = 0;
  std::int32_t tmWeight = 0;
  std::int32_t tmOverhang = 0;
  std::int32_t tmDigitizedAspectX = 0;
  std::int32_t tmDigitizedAspectY = 0;
  char16_t tmFirstChar = 0;
  char16_t tmLastChar = 0;
  char16_t tmDefaultChar = 0;
  char16_t tmBreakChar = 0;
  std::uint8_t tmItalic = 0;
  std::uint8_t tmUnderlined = 0;
  std::uint8_t tmStruckOut = 0;
  std::uint8_t tmPitchAndFamily = 0;
  std::uint8_t tmCharSet = 0;
  friend constexpr bool operator==(const TEXTMETRICW&, const TEXTMETRICW&) = default;
};

static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfItalic) == 20 && offsetof(LOGFONTW, lfFaceName) == 28);
static_assert(sizeof(LOGPEN) == 16 && offsetof(LOGPEN, lopnColor) == 12);
static_assert(sizeof(TLogBrush32) == 12);
static_assert(sizeof(LOGBRUSH) == 8 + sizeof(std::uintptr_t));
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmFirstChar) == 44 &&
              offsetof(TEXTMETRICW, tmItalic) == 52);

// Little-endian stored forms of the records (the sizes above).
QByteArray LogFontToBytes(const LOGFONTW& LogFont);
QByteArray LogPenToBytes(const LOGPEN& LogPen);
QByteArray LogBrushToBytes(const LOGBRUSH& LogBrush); // 12 bytes, TLogBrush32
// Read a record from exactly its stored size; EGdiError naming the record when the size differs.
LOGFONTW LogFontFromBytes(QByteArrayView Bytes);
LOGPEN LogPenFromBytes(QByteArrayView Bytes);
LOGBRUSH LogBrushFromBytes(QByteArrayView Bytes);

// ---------------------------------------------------------------------------------------------
// Object handles

// An opaque id of a font, pen, brush, bitmap or region; 0 is "no object".
using HGDIOBJ = std::uint32_t;
using HFONT = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;

class TDeviceContext;
// A device context handle is the context itself; null is "no device context".
using HDC = TDeviceContext*;

// ---------------------------------------------------------------------------------------------
// Constants

enum : std::uint32_t {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_USERSTYLE = 7,
  PS_ALTERNATE = 8,
  PS_STYLE_MASK = 0x0000000F,
  PS_ENDCAP_ROUND = 0x00000000,
  PS_ENDCAP_SQUARE = 0x00000100,
  PS_ENDCAP_FLAT = 0x00000200,
  PS_ENDCAP_MASK = 0x00000F00,
  PS_JOIN_ROUND = 0x00000000,
  PS_JOIN_BEVEL = 0x00001000,
  PS_JOIN_MITER = 0x00002000,
  PS_JOIN_MASK = 0x0000F000,
  PS_COSMETIC = 0x00000000,
  PS_GEOMETRIC = 0x00010000,
  PS_TYPE_MASK = 0x000F0000
};

enum : std::uint32_t {
  BS_SOLID = 0,
  BS_NULL = 1,
  BS_HOLLOW = 1,
  BS_HATCHED = 2,
  BS_PATTERN = 3,
  BS_INDEXED = 4,
  BS_DIBPATTERN = 5,
  BS_DIBPATTERNPT = 6,
  BS_PATTERN8X8 = 7,
  BS_DIBPATTERN8X8 = 8
};

enum : std::uint32_t {
  HS_HORIZONTAL = 0, // -----
  HS_VERTICAL = 1,   // |||||
  HS_FDIAGONAL = 2,  // \\\\\ (downward, left to right)
  HS_BDIAGONAL = 3,  // ///// (upward, left to right)
  HS_CROSS = 4,      // +++++
  HS_DIAGCROSS = 5   // xxxxx
};

enum : std::uint32_t {
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
  TA_RTLREADING = 256,
  TA_HORZ_MASK = 6,  // TA_LEFT / TA_RIGHT / TA_CENTER
  TA_VERT_MASK = 24, // TA_TOP / TA_BOTTOM / TA_BASELINE
  TA_MASK = TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING
};

enum : std::uint32_t {
  ETO_OPAQUE = 0x0002,
  ETO_CLIPPED = 0x0004,
  ETO_GLYPH_INDEX = 0x0010,
  ETO_RTLREADING = 0x0080,
  ETO_IGNORELANGUAGE = 0x1000,
  ETO_PDY = 0x2000
};

enum : int {
  MM_TEXT = 1,
  MM_LOMETRIC = 2,  // 0.1 mm, y up
  MM_HIMETRIC = 3,  // 0.01 mm, y up
  MM_LOENGLISH = 4, // 0.01 inch, y up
  MM_HIENGLISH = 5, // 0.001 inch, y up
  MM_TWIPS = 6,     // 1/1440 inch, y up
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8
};

enum : int {
  R2_BLACK = 1,
  R2_NOTMERGEPEN = 2,
  R2_MASKNOTPEN = 3,
  R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5,
  R2_NOT = 6,
  R2_XORPEN = 7,
  R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9,
  R2_NOTXORPEN = 10,
  R2_NOP = 11,
  R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13,
  R2_MERGEPENNOT = 14,
  R2_MERGEPEN = 15,
  R2_WHITE = 16
};

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

enum : int {
  FW_DONTCARE = 0,
  FW_THIN = 100,
  FW_EXTRALIGHT = 200,
  FW_LIGHT = 300,
  FW_NORMAL = 400,
  FW_MEDIUM = 500,
  FW_SEMIBOLD = 600,
  FW_BOLD = 700,
  FW_EXTRABOLD = 800,
  FW_HEAVY = 900
};

enum : std::uint8_t {
  ANSI_CHARSET = 0,
  DEFAULT_CHARSET = 1,
  SYMBOL_CHARSET = 2,
  OEM_CHARSET = 255,
  OUT_DEFAULT_PRECIS = 0,
  OUT_TT_PRECIS = 4,
  CLIP_DEFAULT_PRECIS = 0,
  DEFAULT_QUALITY = 0,
  DRAFT_QUALITY = 1,
  PROOF_QUALITY = 2,
  NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
  CLEARTYPE_QUALITY = 5,
  DEFAULT_PITCH = 0,
  FIXED_PITCH = 1,
  VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00,
  FF_ROMAN = 0x10,
  FF_SWISS = 0x20,
  FF_MODERN = 0x30,
  FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50
};

// Stock objects (GetStockObject).
enum : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = 5,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14,
  DEFAULT_PALETTE = 15,
  SYSTEM_FIXED_FONT = 16,
  DEFAULT_GUI_FONT = 17,
  STOCK_LAST = 17
};

// Object kinds (GetObjectType).
enum : int {
  OBJ_PEN = 1,
  OBJ_BRUSH = 2,
  OBJ_DC = 3,
  OBJ_FONT = 6,
  OBJ_BITMAP = 7,
  OBJ_REGION = 8,
  OBJ_MEMDC = 10
};

// Device capability indices (GetDeviceCaps).
enum : int {
  DRIVERVERSION = 0,
  TECHNOLOGY = 2,
  HORZSIZE = 4, // mm
  VERTSIZE = 6, // mm
  HORZRES = 8,  // device pixels of the printable area
  VERTRES = 10,
  BITSPIXEL = 12,
  PLANES = 14,
  NUMBRUSHES = 16,
  NUMPENS = 18,
  NUMFONTS = 22,
  NUMCOLORS = 24,
  CURVECAPS = 28,
  LINECAPS = 30,
  POLYGONALCAPS = 32,
  TEXTCAPS = 34,
  CLIPCAPS = 36,
  RASTERCAPS = 38,
  ASPECTX = 40,
  ASPECTY = 42,
  ASPECTXY = 44,
  LOGPIXELSX = 88,
  LOGPIXELSY = 90,
  SIZEPALETTE = 104,
  NUMRESERVED = 106,
  COLORRES = 108,
  PHYSICALWIDTH = 110, // device pixels of the whole paper
  PHYSICALHEIGHT = 111,
  PHYSICALOFFSETX = 112, // device pixels from the paper's corner to the printable area
  PHYSICALOFFSETY = 113,
  SCALINGFACTORX = 114,
  SCALINGFACTORY = 115
};

// TECHNOLOGY values.
enum : int {
  DT_PLOTTER = 0,
  DT_RASDISPLAY = 1,
  DT_RASPRINTER = 2,
  DT_RASCAMERA = 3,
  DT_CHARSTREAM = 4,
  DT_METAFILE = 5,
  DT_DISPFILE = 6
};

// RASTERCAPS bits.
enum : int {
  RC_BITBLT = 0x0001,
  RC_BANDING = 0x0002,
  RC_SCALING = 0x0004,
  RC_BITMAP64 = 0x0008,
  RC_GDI20_OUTPUT = 0x0010,
  RC_DI_BITMAP = 0x0080,
  RC_PALETTE = 0x0100,
  RC_DIBTODEV = 0x0200,
  RC_STRETCHBLT = 0x0800,
  RC_FLOODFILL = 0x1000,
  RC_STRETCHDIB = 0x2000
};

// Ternary raster operations (BitBlt, StretchBlt, PatBlt, StretchDIBits).
enum : std::uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328,
  NOTSRCCOPY = 0x00330008,
  NOTSRCERASE = 0x001100A6,
  MERGECOPY = 0x00C000CA,
  MERGEPAINT = 0x00BB0226,
  PATCOPY = 0x00F00021,
  PATPAINT = 0x00FB0A09,
  PATINVERT = 0x005A0049,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062
};

// Region answers (clip operations) and combine modes.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// DIB compression and colour-table use.
enum : std::uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
  BI_BITFIELDS = 3,
  BI_JPEG = 4,
  BI_PNG = 5
};
enum : std::uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

inline constexpr std::uint32_t CLR_INVALID = 0xFFFFFFFF;
inline constexpr std::uint32_t GDI_ERROR = 0xFFFFFFFF;

} // namespace platform
