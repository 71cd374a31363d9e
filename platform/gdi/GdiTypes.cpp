// Colours, the face-name helpers of LOGFONTW and the stored byte forms of the description records.
#include "platform/gdi/GdiTypes.h"

#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

namespace {

// A light desktop colour scheme, indexed by system colour number.
constexpr std::array<COLORREF, COLOR_ENDCOLORS> SystemColors = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(0, 0, 0),       // COLOR_BACKGROUND
    RGB(153, 180, 209), // COLOR_ACTIVECAPTION
    RGB(191, 205, 219), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
    RGB(180, 180, 180), // COLOR_ACTIVEBORDER
    RGB(244, 247, 252), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(51, 153, 255),  // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(67, 78, 84),    // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0),       // 25: not used
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),  // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};

// Appends V as four bytes, least significant first, whatever the host byte order, so a stored
// record reads the same on every machine.
void Put32(QByteArray& Out, std::uint32_t V) {
  const char b[4] = {char(V & 0xFF), char((V >> 8) & 0xFF), char((V >> 16) & 0xFF),
                     char((V >> 24) & 0xFF)};
  Out.append(b, 4);
}

// Reads four bytes at At as a little-endian number without checking bounds; callers check the
// view's size first, as CheckSize does for the record readers.
std::uint32_t Get32(QByteArrayView B, qsizetype At) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(B.data()) + At;
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// Throws EGdiError naming the record when Bytes is not exactly Expected long; shorter and longer
// inputs fail alike, so trailing bytes are never silently ignored.
void CheckSize(QByteArrayView Bytes, qsizetype Expected, const char* Name) {
  if (Bytes.size() != Expected)
    throw EGdiError(QStringLiteral("%1: expected %2 bytes, got %3")
                        .arg(QLatin1String(Name))
                        .arg(Expected)
                        .arg(Bytes.size()));
}

} // namespace

COLORREF GetSysColor(int Index) {
  // Negative numbers and numbers from COLOR_ENDCOLORS up give 0 (black); number 25 is in range and
  // gives the table's unused entry, also black.
  if (Index < 0 || Index >= COLOR_ENDCOLORS) return 0;
  return SystemColors[std::size_t(Index)];
}

COLORREF ColorToRGB(TColor Color) {
  // Any negative value counts as a system colour reference and only its low byte is looked up:
  // clBtnFace 0x8000000F gives entry 15, RGB(240, 240, 240), while clNone and clDefault are
  // positive and pass through.
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return COLORREF(Color);
}

COLORREF DeviceColor(std::uint32_t Value) {
  // Only a high byte of exactly 0x80 selects a system colour, e.g. 0x8000000D gives
  // COLOR_HIGHLIGHT, RGB(51, 153, 255); any other value keeps its low three bytes, so 0x02FF0000
  // paints as 0x00FF0000.
  if ((Value & 0xFF000000u) == 0x80000000u) return GetSysColor(int(Value & 0xFF));
  return Value & 0x00FFFFFFu;
}

QString LOGFONTW::FaceName() const {
  // Stops at the first NUL or after all 32 units, so a name filling the array without a NUL is
  // still read within bounds.
  qsizetype n = 0;
  while (n < LF_FACESIZE && lfFaceName[n])
    ++n;
  return QString(reinterpret_cast<const QChar*>(lfFaceName), n);
}

void LOGFONTW::SetFaceName(const QString& Name) {
  // Clearing the whole array first keeps every unit after the name zero, which operator== relies
  // on because it compares the record's raw bytes.
  std::fill(std::begin(lfFaceName), std::end(lfFaceName), u'\0');
  // At most 31 units are copied, so the last unit always stays NUL.
  const qsizetype n = std::min<qsizetype>(Name.size(), LF_FACESIZE - 1);
  for (qsizetype i = 0; i < n; ++i)
    lfFaceName[i] = Name[i].unicode();
}

bool operator==(const LOGFONTW& A, const LOGFONTW& B) {
  // A byte comparison is exact because the record has no padding (the header's assertions pin it
  // to 92 bytes); face-name units after the NUL count too.
  return std::memcmp(&A, &B, sizeof(LOGFONTW)) == 0;
}

QByteArray LogFontToBytes(const LOGFONTW& F) {
  QByteArray out;
  // The three runs below give 20 + 8 + 64 = 92 bytes, the record's size.
  out.reserve(int(sizeof(LOGFONTW)));
  for (std::int32_t v : {F.lfHeight, F.lfWidth, F.lfEscapement, F.lfOrientation, F.lfWeight})
    Put32(out, std::uint32_t(v));
  for (std::uint8_t b : {F.lfItalic, F.lfUnderline, F.lfStrikeOut, F.lfCharSet, F.lfOutPrecision,
                         F.lfClipPrecision, F.lfQuality, F.lfPitchAndFamily})
    out.append(char(b));
  // All 32 face-name units are written, including those after the NUL, low byte first.
  for (char16_t c : F.lfFaceName) {
    out.append(char(c & 0xFF));
    out.append(char(c >> 8));
  }
  return out;
}

LOGFONTW LogFontFromBytes(QByteArrayView Bytes) {
  // CheckSize guarantees the 92 bytes that the fixed offsets below read.
  CheckSize(Bytes, qsizetype(sizeof(LOGFONTW)), "LOGFONTW");
  LOGFONTW f;
  f.lfHeight = std::int32_t(Get32(Bytes, 0));
  f.lfWidth = std::int32_t(Get32(Bytes, 4));
  f.lfEscapement = std::int32_t(Get32(Bytes, 8));
  f.lfOrientation = std::int32_t(Get32(Bytes, 12));
  f.lfWeight = std::int32_t(Get32(Bytes, 16));
  const auto* p = reinterpret_cast<const std::uint8_t*>(Bytes.data());
  f.lfItalic = p[20];
  f.lfUnderline = p[21];
  f.lfStrikeOut = p[22];
  f.lfCharSet = p[23];
  f.lfOutPrecision = p[24];
  f.lfClipPrecision = p[25];
  f.lfQuality = p[26];
  f.lfPitchAndFamily = p[27];
  for (int i = 0; i < LF_FACESIZE; ++i)
    f.lfFaceName[i] = char16_t(p[28 + 2 * i] | (p[29 + 2 * i] << 8));
  // The last unit is forced to NUL, so a stored name of 32 units reads back as 31, as SetFaceName
  // would have made it.
  f.lfFaceName[LF_FACESIZE - 1] = 0;
  return f;
}

QByteArray LogPenToBytes(const LOGPEN& P) {
  QByteArray out;
  // lopnWidth.Y is stored although unused, keeping the layout at 16 bytes.
  Put32(out, P.lopnStyle);
  Put32(out, std::uint32_t(P.lopnWidth.X));
  Put32(out, std::uint32_t(P.lopnWidth.Y));
  Put32(out, P.lopnColor);
  return out;
}

LOGPEN LogPenFromBytes(QByteArrayView Bytes) {
  CheckSize(Bytes, qsizetype(sizeof(LOGPEN)), "LOGPEN");
  return LOGPEN{Get32(Bytes, 0),
                TPoint{std::int32_t(Get32(Bytes, 4)), std::int32_t(Get32(Bytes, 8))},
                Get32(Bytes, 12)};
}

QByteArray LogBrushToBytes(const LOGBRUSH& B) {
  // The conversion keeps only the low 32 bits of lbHatch, so the stored form is 12 bytes whatever
  // the pointer size.
  const TLogBrush32 s = ToLogBrush32(B);
  QByteArray out;
  Put32(out, s.lbStyle);
  Put32(out, s.lbColor);
  Put32(out, s.lbHatch);
  return out;
}

LOGBRUSH LogBrushFromBytes(QByteArrayView Bytes) {
  // The expected size is the 12-byte stored form, not sizeof(LOGBRUSH), which is 16 on 64-bit
  // builds.
  CheckSize(Bytes, qsizetype(sizeof(TLogBrush32)), "LOGBRUSH");
  return FromLogBrush32(TLogBrush32{Get32(Bytes, 0), Get32(Bytes, 4), Get32(Bytes, 8)});
}

} // namespace platform
