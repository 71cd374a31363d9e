// Memo layout: TRyxMemo turns a block of text into word-wrapped lines of a given pixel width,
// works out the line height, and prints any range of those lines with left, centred, right or
// justified alignment and half-inch tab stops.
//
// Wrapping follows the rules of a multi-line edit control with word wrap: a paragraph (the text
// between line breaks: CR LF, LF or a lone CR) is broken after the last blank or tab that lets
// the line fit; blanks at a break hang past the right edge and stay on their line; a word longer
// than the line is broken inside, after its last character that fits (every line takes at least
// one character); a tab advances to the next half-inch stop strictly after the text before it. A
// text that ends with a line break has no empty last line. The full width is usable (no inner
// margins).
//
// Breaks hardly depend on the resolution: the text is measured with the font at its point size
// at a fixed layout resolution (LayoutPixelsPerInch), whose whole-pixel advances are fine enough
// to follow the outlines closely, and compared with the memo's width converted to that
// resolution. A line must also fit the memo's width at its own PixelsPerInch, where it is drawn
// (whole pixels there may round wider), so that its blanks are never narrowed to squeeze it in;
// otherwise the same text at 96 and at 600 pixels per inch breaks at the same places whenever
// the two widths are the same length. The line height, the tab parts and their widths are
// measured at the memo's own PixelsPerInch, for drawing.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypeInfo.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class TFont;
class TForm;
class TMemo;
class TMemoryStream;
class TRealizedFont;
class TStream;
class TStringList;
} // namespace platform

namespace ryx {

class TRyxCanvas;

RYX_ENUM(TRyxMemoAlignment, maLeft, maCenter, maRight, maJustify)

// One tab-separated part of a line.
class TRyxTabStringPos : public platform::TObject {
  RYX_CLASS(TRyxTabStringPos, platform::TObject)
public:
  int Pos = 0;   // pixels from the line's start
  QString Text;  // without tab characters
  int Width = 0; // measured width of Text, pixels
};

// What the memo draws on: the few operations of the output canvas that printing a line needs.
// The output canvas implements them (recording into a page file or drawing on a device).
class TRyxMemoCanvas {
public:
  virtual ~TRyxMemoCanvas() = default;
  virtual void SetFont(platform::TFont* Value) = 0;
  // TA_ flags of the text reference point.
  virtual void SetTextAlign(std::uint16_t Flags) = 0;
  virtual void Textout(int X, int Y, const QString& Text) = 0;
  // Justified text as RyxTextJustify draws it.
  virtual void TextJustify(const platform::TRect& Rect, int X, int Y, const QString& Text,
                           bool EndParagraph, const platform::TRect& FullRect) = 0;
};

// Prints a memo on the output engine's canvas, so that it reaches whatever the canvas draws
// on (the printer, a page file or nowhere). Holds the canvas by reference: it must outlive the
// adapter.
class TRyxMemoOutputCanvas final : public TRyxMemoCanvas {
public:
  explicit TRyxMemoOutputCanvas(TRyxCanvas& Canvas) : FCanvas(Canvas) {}
  void SetFont(platform::TFont* Value) override;
  void SetTextAlign(std::uint16_t Flags) override;
  void Textout(int X, int Y, const QString& Text) override;
  void TextJustify(const platform::TRect& Rect, int X, int Y, const QString& Text,
                   bool EndParagraph, const platform::TRect& FullRect) override;

private:
  TRyxCanvas& FCanvas;
};

// The text of stored memo bytes, the one rule for every memo text of the system (the memo layout
// here and the report's memo values): a leading byte-order mark selects the encoding and is not
// part of the text (FF FE UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8; a trailing odd byte of UTF-16
// text is dropped); bytes without a mark are ANSI (Windows-1252), whatever they look like.
QString RyxMemoText(QByteArrayView Bytes);

// The shared hidden form and memo of memo layout, offered to applications and to code that needs
// a parent window for a hidden control: GForm is a form without owner named
// "RYX_Invisible_Form", 1000 x 1000 pixels, never shown; GMemo a borderless, invisible memo owned
// by it and placed on it. Both are made on first use (the form first) and kept for the life of
// the process, like the application object, since controls parented to them may outlive static
// destructors. TRyxMemo measures text with the font service and leaves them alone; whoever uses
// them sets their font, size and text. Main thread only.
inline constexpr char RyxInvisibleFormName[] = "RYX_Invisible_Form";
inline constexpr int RyxInvisibleFormSize = 1000; // pixels, width and height
platform::TForm* GForm();
platform::TMemo* GMemo();

class TRyxMemo : public platform::TObject {
  RYX_CLASS(TRyxMemo, platform::TObject)
public:
  // Pixels per inch at which wrapping is measured.
  static constexpr int LayoutPixelsPerInch = 1440;
  // Lines never get lower than this (pixels), whatever the font and spacing.
  static constexpr int MinLineHeight = 1;

  // PixelsPerInch the screen's, Width one inch, spacing 100 %, wrapping on, left-aligned, no
  // text, line height 10, whole range.
  TRyxMemo();
  ~TRyxMemo() override;

  // Resolution of Width, LineHeight and the tab parts (pixels per inch).
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  platform::TFont* Font() const { return FFont.get(); }
  // Copies Value.
  virtual void SetFont(platform::TFont* Value);
  // Wrap width, pixels at PixelsPerInch.
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  // Line spacing, percent of the font's cell height.
  int WrapHeightPercent() const { return FWrapHeightPercent; }
  void SetWrapHeightPercent(int Value) { FWrapHeightPercent = Value; }
  // False: only the first laid-out line counts (MemoStrings still holds all).
  bool WrapText() const { return FWrapText; }
  void SetWrapText(bool Value) { FWrapText = Value; }
  // With maJustify, stretch the memo's last line too.
  bool JustifyLastLine() const { return FJustifyLastLine; }
  void SetJustifyLastLine(bool Value) { FJustifyLastLine = Value; }
  TRyxMemoAlignment MemoAlignment() const { return FMemoAlignment; }
  void SetMemoAlignment(TRyxMemoAlignment Value) { FMemoAlignment = Value; }
  // Draw every part as plain text output, never justified.
  bool TextDriverCompatibility() const { return FTextDriverCompatibility; }
  void SetTextDriverCompatibility(bool Value) { FTextDriverCompatibility = Value; }
  // Drop every empty laid-out line ("" exactly; a line of blanks stays).
  bool SuppressBlankLines() const { return FSuppressBlankLines; }
  void SetSuppressBlankLines(bool Value) { FSuppressBlankLines = Value; }
  // Drop empty lines at the start and at the end.
  bool SuppressWhiteSpace() const { return FSuppressWhiteSpace; }
  void SetSuppressWhiteSpace(bool Value) { FSuppressWhiteSpace = Value; }
  // First and last line (0-based) to print; negative: from the first / to the last.
  int RangeBegin() const { return FRangeBegin; }
  void SetRangeBegin(int Value) { FRangeBegin = Value; }
  int RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(int Value) { FRangeEnd = Value; }

  // The text, read by RyxMemoText: a byte-order mark selects UTF-8 or UTF-16, text without one
  // is ANSI. Whoever takes the stream may change it: the next UpdateMemo lays it out again.
  platform::TMemoryStream* MemoStream() {
    FLaidOut.reset();
    return FMemoStream.get();
  }
  // Replaces the text with the whole content of Value (from its start; its position is kept).
  void SetMemoStream(platform::TStream* Value);

  // The last layout.
  platform::TStringList* MemoStrings() const { return FMemoStrings.get(); }
  int MemoLines() const { return FMemoLines; }
  void SetMemoLines(int Value) {
    FMemoLines = Value;
    FLaidOut.reset();
  }
  // Pixels per line at PixelsPerInch, at least MinLineHeight.
  int LineHeight() const { return FLineHeight; }
  void SetLineHeight(int Value) {
    FLineHeight = Value;
    FLaidOut.reset();
  }
  // Height of the print range in the last layout: (last - first + 1) x LineHeight, zero or
  // negative when the range starts past the last line.
  int PrintHeight() const { return GetPrintHeight(); }
  int GetPrintHeight() const;

  // The parts of the line last parsed.
  const std::vector<std::unique_ptr<TRyxTabStringPos>>& Parts() const { return FParts; }

  // Lays the text out (MemoStrings, MemoLines, LineHeight, paragraph ends). The layout is kept
  // while neither the text nor a setting it depends on changes, so that a long memo printed in
  // many chunks (each of which lays it out) is laid out once: its cost stays linear in the text.
  void UpdateMemo();
  // Lays out, selects Font on Canvas and prints the range with its first line's top at Y.
  void Print(TRyxMemoCanvas& Canvas, int X, int Y);
  // The same on the output canvas.
  void Print(TRyxCanvas& Canvas, int X, int Y);
  // Prints the laid-out line Text (line index Spot) into Rect.
  void PrintLine(TRyxMemoCanvas& Canvas, const QString& Text, const platform::TRect& Rect,
                 int Spot);
  // Splits S into Parts at tab characters (tab stops every half inch at PixelsPerInch).
  void ParseString(const QString& S);
  void ClearParts();
  // The index of the last laid-out line of every paragraph (with maJustify only; else empty).
  const std::vector<int>& CarriageReturns() const { return FCarriageReturnList; }

private:
  // A resolution that lines must fit at: the font realised there, the memo's width and the tab
  // spacing (half an inch) in its pixels.
  struct TFit {
    const platform::TRealizedFont* Font;
    int Width;
    int Half;
  };
  // Lines of one paragraph that fit at both resolutions.
  static void WrapParagraph(const QString& Text, const TFit& Layout, const TFit& Drawing,
                            std::vector<QString>& Lines);
  // Keeps the lines whose Keep flag is set and keeps the paragraph ends in step: the entry of a
  // dropped line goes, the others move down by the lines dropped before theirs. One pass,
  // however many lines go.
  void KeepLines(std::vector<QString>& Lines, const std::vector<bool>& Keep);
  // What a layout depends on besides the text.
  struct TLayoutKey {
    platform::LOGFONTW Font;
    int Size;
    int PixelsPerInch;
    int Width;
    int WrapHeightPercent;
    bool WrapText;
    TRyxMemoAlignment Alignment;
    bool SuppressBlankLines;
    bool SuppressWhiteSpace;
    friend bool operator==(const TLayoutKey&, const TLayoutKey&) = default;
  };
  TLayoutKey LayoutKey() const;
  // The font at its point size realised at Dpi.
  std::shared_ptr<const platform::TRealizedFont> RealizeAt(int Dpi) const;
  // PixelsPerInch, at least 1.
  int Resolution() const;
  // Pixels between tab stops at PixelsPerInch, at least 1.
  int HalfInch() const;

  int FPixelsPerInch;
  std::unique_ptr<platform::TFont> FFont;
  int FWidth;
  int FWrapHeightPercent = 100;
  bool FWrapText = true;
  bool FJustifyLastLine = false;
  std::unique_ptr<platform::TStringList> FMemoStrings;
  int FMemoLines = 0;
  std::unique_ptr<platform::TMemoryStream> FMemoStream;
  TRyxMemoAlignment FMemoAlignment = maLeft;
  int FLineHeight = 10;
  bool FTextDriverCompatibility = false;
  bool FSuppressBlankLines = false;
  bool FSuppressWhiteSpace = false;
  int FRangeBegin = -1;
  int FRangeEnd = -1;
  std::vector<std::unique_ptr<TRyxTabStringPos>> FParts;
  std::vector<int> FCarriageReturnList;
  // Width of the line being printed, from its start to the end of its last part (pixels).
  int FTextLen = 0;
  // The settings of the last layout of the current text; none when the text has changed since.
  std::optional<TLayoutKey> FLaidOut;
};

} // namespace ryx
