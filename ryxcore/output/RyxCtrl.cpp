// Bar codes: Code 39 and Interleaved 2 of 5 drawn with one filled rectangle per bar.
#include "ryxcore/output/RyxCtrl.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxUtil.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ryx {

using platform::HBRUSH;
using platform::HDC;

namespace {

// Thousandths of an inch in an inch.
constexpr int MilsPerInch = 1000;
// Elements of a Code 39 character.
constexpr int Code39Elements = 9;
// Wide and narrow elements one Code 39 character (its gap included) takes.
constexpr int Code39WidePerChar = 3;
constexpr int Code39NarrowPerChar = 7;
// Elements of an Interleaved 2 of 5 digit, and the wide and narrow ones among them.
constexpr int I25Elements = 5;
constexpr int I25WidePerDigit = 2;
constexpr int I25NarrowPerDigit = 3;
// Element codes of Interleaved 2 of 5.
constexpr char I25NarrowBar = '0';
constexpr char I25NarrowSpace = '1';
constexpr char I25WideBar = '2';
constexpr char I25WideSpace = '3';
constexpr char I25Start[] = "0101";
constexpr char I25Stop[] = "210";
// Wide and narrow elements of the start and stop patterns together.
constexpr int I25FrameWide = 1;
constexpr int I25FrameNarrow = 6;

// Length x (Wide wide + Narrow narrow elements) + the frame, at most the largest int.
int CodeExtent(std::int64_t Length, std::int64_t Wide, std::int64_t Narrow, std::int64_t Frame) {
  return int(std::clamp<std::int64_t>(Length * (Wide + Narrow) + Frame, INT_MIN, INT_MAX));
}

// Whether Str is longer than any code a page can show: such a code draws nothing.
bool TooLong(const QString& Str) {
  return Str.size() > RyxBarCodeMaxChars;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TRyxBarCode

int TRyxBarCode::BarCodeLength(HDC, const QString&) {
  platform::AbstractError();
}

void TRyxBarCode::PrintDC(HDC, HBRUSH, int, int, const QString&) {
  platform::AbstractError();
}

void TRyxBarCode::Print(TRyxCanvas* RyxCanvas, int x, int y, const QString& Str) {
  PrintDC(RyxCanvas->Handle(), RyxCanvas->GetSelectBrush(), x, y, Str);
}

TRyxBarCode::TElementWidths TRyxBarCode::ElementWidths(HDC Handle) const {
  TElementWidths widths{NarrowWidth, WideWidth};
  if (WidthInInches_1000) {
    // Pixels per inch in the direction of advance.
    const platform::TPoint dpi = RyxGetResolution(Handle);
    const int resolution = Vertical ? dpi.Y : dpi.X;
    widths.Narrow = platform::MulDiv(NarrowWidth, resolution, MilsPerInch);
    widths.Wide = platform::MulDiv(WideWidth, resolution, MilsPerInch);
  }
  return widths;
}

void TRyxBarCode::DrawElement(HDC Handle, HBRUSH BrushHandle, int& px, int& py, int Size,
                              bool Bar) const {
  if (Vertical) {
    if (Bar) Handle->FillRect(platform::Bounds(px, py, Width, Size), BrushHandle);
    py += Size;
  } else {
    if (Bar) Handle->FillRect(platform::Bounds(px, py, Size, Height), BrushHandle);
    px += Size;
  }
}

// ---------------------------------------------------------------------------------------------
// Code 39

QString TRyx3of9BarCode::CharCode(QChar c) {
  const int index = TRyx2of5BarCode::FindCode(c, Bar3of9Char, Bar3of9Count);
  if (index < 0) return QString();
  const std::uint8_t pattern = Bar3of9Code[std::size_t(index)];
  QString result;
  result.reserve(Code39Elements);
  int wide = 0;
  for (int bit = 7; bit >= 0; --bit) {
    const bool set = (pattern >> bit) & 1;
    wide += set;
    result += QLatin1Char(set ? '1' : '0');
  }
  // Three of the nine elements are wide: the ninth makes up a missing third.
  result += QLatin1Char(wide < 3 ? '1' : '0');
  return result;
}

int TRyx3of9BarCode::BarCodeLength(HDC Handle, const QString& Code) {
  const TElementWidths w = ElementWidths(Handle);
  return CodeExtent(Code.size() + 2, std::int64_t(Code39WidePerChar) * w.Wide,
                    std::int64_t(Code39NarrowPerChar) * w.Narrow, 0);
}

void TRyx3of9BarCode::PrintDC(HDC Handle, HBRUSH BrushHandle, int x, int y, const QString& Str) {
  if (Str.isEmpty() || TooLong(Str)) return;
  const TElementWidths w = ElementWidths(Handle);
  const QString s = QLatin1Char('*') + Str.toUpper() + QLatin1Char('*');
  int px = x;
  int py = y;
  for (const QChar c : s) {
    QString elements = CharCode(c);
    if (elements.isEmpty()) continue;
    elements += QLatin1Char('0'); // the narrow gap after every character
    for (qsizetype k = 0; k < elements.size(); ++k)
      DrawElement(Handle, BrushHandle, px, py, elements[k] == QLatin1Char('1') ? w.Wide : w.Narrow,
                  k % 2 == 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Interleaved 2 of 5

int TRyx2of5BarCode::FindCode(QChar c, const char* Table, int Count) {
  for (int i = 0; i < Count; ++i)
    if (c == QLatin1Char(Table[i])) return i;
  return -1;
}

QString TRyx2of5BarCode::GetBarString(QChar a, QChar b) {
  const int ia = FindCode(a, Bar2of5Char, Bar2of5Count);
  const int ib = FindCode(b, Bar2of5Char, Bar2of5Count);
  if (ia < 0 || ib < 0) return QString();
  const std::uint8_t pa = Bar2of5Code[std::size_t(ia)];
  const std::uint8_t pb = Bar2of5Code[std::size_t(ib)];
  QString result;
  result.reserve(2 * I25Elements);
  for (int bit = 7; bit > 7 - I25Elements; --bit) {
    result += QLatin1Char(((pa >> bit) & 1) ? I25WideBar : I25NarrowBar);
    result += QLatin1Char(((pb >> bit) & 1) ? I25WideSpace : I25NarrowSpace);
  }
  return result;
}

QString TRyx2of5BarCode::ElementString(const QString& Str) {
  if (Str.isEmpty()) return QString();
  for (const QChar c : Str)
    if (FindCode(c, Bar2of5Char, Bar2of5Count) < 0) return QString();
  QString result = QLatin1String(I25Start);
  qsizetype i = 0;
  if (Str.size() % 2 != 0) {
    result += GetBarString(QLatin1Char('0'), Str[0]);
    i = 1;
  }
  for (; i + 1 < Str.size(); i += 2)
    result += GetBarString(Str[i], Str[i + 1]);
  result += QLatin1String(I25Stop);
  return result;
}

int TRyx2of5BarCode::BarCodeLength(HDC Handle, const QString& Code) {
  const TElementWidths w = ElementWidths(Handle);
  const std::int64_t digits = Code.size() + Code.size() % 2;
  return CodeExtent(digits, std::int64_t(I25WidePerDigit) * w.Wide,
                    std::int64_t(I25NarrowPerDigit) * w.Narrow,
                    std::int64_t(I25FrameWide) * w.Wide + std::int64_t(I25FrameNarrow) * w.Narrow);
}

void TRyx2of5BarCode::PrintDC(HDC Handle, HBRUSH BrushHandle, int x, int y, const QString& Str) {
  if (TooLong(Str)) return;
  const QString elements = ElementString(Str);
  if (elements.isEmpty()) return;
  const TElementWidths w = ElementWidths(Handle);
  int px = x;
  int py = y;
  for (const QChar e : elements) {
    const bool wide = e == QLatin1Char(I25WideBar) || e == QLatin1Char(I25WideSpace);
    const bool bar = e == QLatin1Char(I25NarrowBar) || e == QLatin1Char(I25WideBar);
    DrawElement(Handle, BrushHandle, px, py, wide ? w.Wide : w.Narrow, bar);
  }
}

} // namespace ryx
