// Bar codes: Code 39 (3 of 9) and Interleaved 2 of 5, drawn straight onto a device context by
// filling one rectangle per bar with the caller's brush, and the length a code will take.
//
// A code is a row of elements, bars and spaces, each narrow or wide. Element widths are device
// pixels, or thousandths of an inch converted with the device's resolution in the direction of
// advance. A horizontal code advances to the right with bars Height pixels tall; a vertical code
// advances downwards with bars Width pixels long. Spaces are not painted.
//
// Code 39: every character is nine elements (bar, space, ... bar), three of them wide, followed
// by a narrow gap; the text is framed by "*" start and stop characters. Interleaved 2 of 5: a
// start pattern (narrow bar, space, bar, space), digit pairs whose first digit lives in five bars
// and whose second in the five spaces between them (two wide elements per digit), and a stop
// pattern (wide bar, narrow space, narrow bar). An odd number of digits gets a leading "0".
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <array>
#include <cstdint>

namespace ryx {

class TRyxCanvas;

// The characters of Code 39 in table order, and for each its first eight elements from bit 7 down
// to bit 0 (set = wide); the ninth element, a bar, is wide when fewer than three of the eight are.
inline constexpr char Bar3of9Char[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
inline constexpr int Bar3of9Count = 44;
inline constexpr std::array<std::uint8_t, Bar3of9Count> Bar3of9Code = {
    0x90, 0x30, 0xB0, 0x18, 0x98, 0x38, 0x12, 0x92, 0x32, 0x1A, 0x84, 0x24, 0xA4, 0x0C, 0x8C,
    0x2C, 0x06, 0x86, 0x26, 0x0E, 0x81, 0x21, 0xA1, 0x09, 0x89, 0x29, 0x03, 0x83, 0x23, 0x0B,
    0xC0, 0x60, 0xE0, 0x48, 0xC8, 0x68, 0x42, 0xC2, 0x62, 0x4A, 0x54, 0x51, 0x45, 0x15};
static_assert(sizeof(Bar3of9Char) - 1 == Bar3of9Count);

// The digits of Interleaved 2 of 5 and for each its five elements in bits 7 to 3 (set = wide).
inline constexpr char Bar2of5Char[] = "0123456789";
inline constexpr int Bar2of5Count = 10;
inline constexpr std::array<std::uint8_t, Bar2of5Count> Bar2of5Code = {
    0x30, 0x88, 0x48, 0xC0, 0x28, 0xA0, 0x60, 0x18, 0x90, 0x50};
static_assert(sizeof(Bar2of5Char) - 1 == Bar2of5Count);

// The most characters a bar code holds. A page is at most 32767 tenths of a millimetre long
// (a device mode's paper sizes are 16-bit), 129 inches. An element narrower than 1/2400 inch
// (about 0.01 mm: a pixel of the finest images "ryx convert" writes, far below what any scanner
// resolves) makes no sense, and a character takes at least five elements (an Interleaved 2 of 5
// digit; a Code 39 character takes ten with its gap): a code of more than 129 x 2400 / 5 =
// 61,920 characters cannot fit on any page, whatever its widths. A longer value is not a bar
// code a page can show.
inline constexpr int RyxBarCodeLongestPageInches = 129;
inline constexpr int RyxBarCodeElementsPerInch = 2400; // the narrowest element, 1/2400 inch
inline constexpr int RyxBarCodeLeastElementsPerChar = 5;
inline constexpr int RyxBarCodeMaxChars =
    RyxBarCodeLongestPageInches * RyxBarCodeElementsPerInch / RyxBarCodeLeastElementsPerChar;

// The base of the bar-code kinds: the six settings as plain public fields. BarCodeLength and
// PrintDC raise the abstract-method error here; the kinds implement them.
class TRyxBarCode : public platform::TObject {
  RYX_CLASS(TRyxBarCode, platform::TObject)
public:
  TRyxBarCode() = default;

  int NarrowWidth = 1; // narrow element: pixels, or 1/1000 inch with WidthInInches_1000
  int WideWidth = 3;   // wide element, same unit
  bool Vertical = false;
  int Height = 0; // bar length of a horizontal code, pixels
  int Width = 0;  // bar length of a vertical code, pixels
  bool WidthInInches_1000 = false;

  // The code's extent along its direction, in pixels of Handle (at most the largest int).
  virtual int BarCodeLength(platform::HDC Handle, const QString& Code);
  // PrintDC on the canvas's device context with the canvas's current brush.
  virtual void Print(TRyxCanvas* RyxCanvas, int x, int y, const QString& Str);
  // Draws the code of Str with its first element's top-left corner at (x, y), filling each bar
  // with BrushHandle. The device context and the brush stay the caller's.
  virtual void PrintDC(platform::HDC Handle, platform::HBRUSH BrushHandle, int x, int y,
                       const QString& Str);

protected:
  struct TElementWidths {
    int Narrow = 0; // device pixels
    int Wide = 0;
  };
  // NarrowWidth and WideWidth in pixels of Handle.
  TElementWidths ElementWidths(platform::HDC Handle) const;
  // Paints a bar of Size pixels at the position when Bar is set, then advances the position by
  // Size along the code's direction.
  void DrawElement(platform::HDC Handle, platform::HBRUSH BrushHandle, int& px, int& py, int Size,
                   bool Bar) const;
};

class TRyx3of9BarCode : public TRyxBarCode {
  RYX_CLASS(TRyx3of9BarCode, TRyxBarCode)
public:
  TRyx3of9BarCode() = default;

  // (Length(Code) + 2) x (3 wide + 7 narrow): every character and the two stars, also those that
  // drawing skips.
  int BarCodeLength(platform::HDC Handle, const QString& Code) override;
  // Str upper-cased between "*" characters; characters outside the table are skipped. Nothing
  // when Str is longer than RyxBarCodeMaxChars.
  void PrintDC(platform::HDC Handle, platform::HBRUSH BrushHandle, int x, int y,
               const QString& Str) override;

  // The nine elements of c as "1" (wide) and "0" (narrow), or empty when c is not in the table.
  static QString CharCode(QChar c);
};

class TRyx2of5BarCode : public TRyxBarCode {
  RYX_CLASS(TRyx2of5BarCode, TRyxBarCode)
public:
  TRyx2of5BarCode() = default;

  // n x (2 wide + 3 narrow) + 1 wide + 6 narrow, n the length of Code rounded up to even.
  int BarCodeLength(platform::HDC Handle, const QString& Code) override;
  // Nothing when Str is empty, longer than RyxBarCodeMaxChars or holds anything but the digits
  // 0 to 9.
  void PrintDC(platform::HDC Handle, platform::HBRUSH BrushHandle, int x, int y,
               const QString& Str) override;

  // Index of c among the first Count characters of Table, or -1.
  static int FindCode(QChar c, const char* Table, int Count);
  // The element codes of the digit pair (a, b): for each of a's five elements a bar ("0"
  // narrow, "2" wide) followed by the matching element of b as a space ("1" narrow, "3" wide).
  static QString GetBarString(QChar a, QChar b);
  // The element codes of the whole code: start "0101", the pairs, stop "210"; empty when Str is
  // empty or not all digits.
  static QString ElementString(const QString& Str);
};

} // namespace ryx
