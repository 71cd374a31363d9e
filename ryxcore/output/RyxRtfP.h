// TRyxRtfDraw: measures and draws rich text (RTF) through a hidden rich-edit control. The
// rich-text label asks it how many characters fit into the space left on a page and how tall
// they are (device pixels), so that a long text continues on the next page; the canvas and the
// page-file player ask it to draw a range of characters into a rectangle of a device context.
//
// Units: OutRect and Height are device pixels at PixelsPerInchX/Y; the control lays out in
// twips (1440 an inch) at a fixed reference resolution, so measuring needs no printer and gives
// the same breaks at any resolution. Positions are the control's character positions (UTF-16
// units, a paragraph mark counts 1).
//
// Measuring or drawing with a resolution that is not set (0 after Reset) raises EInvalidOperation
// "Rich text: the resolution is not set (PixelsPerInchX %d, PixelsPerInchY %d)".
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Object.h"

#include <memory>
#include <optional>

namespace platform {
class TFont;
class TRichEdit;
class TStream;
} // namespace platform

namespace ryx {

class TRyxRtfDraw : public platform::TObject {
  RYX_CLASS(TRyxRtfDraw, platform::TObject)
public:
  // Twips a measurement lowers the bottom by while the control reports one below the rectangle.
  static constexpr int BottomStepTwips = 140;
  // Twips added below the rectangle when drawing, so that the range's last line is never cut.
  static constexpr int DrawSlackTwips = 5000;

  // A default font, the hidden control (invisible, 500 x 500 pixels), then Reset.
  TRyxRtfDraw();
  ~TRyxRtfDraw() override;

  // Position 0, RangeStart and RangeEnd -1, resolutions 0, no twips rectangle, no handle,
  // cached values 0, the control's text cleared.
  void Reset();
  // Clears the control, rewinds Stream and loads it as rich text (plain text when it is no
  // RTF); the cached values are reset and the text length is computed at once.
  void LoadFromStream(platform::TStream& Stream);
  // Draws the characters from Position on Handle and moves Position past them. Nothing without
  // a handle or at the end of the text. The context's state is restored afterwards.
  void Print();

  platform::TRichEdit* RichEdit() const { return FRichEdit.get(); }
  // First character still to be printed; setting it drops PrintCount and Height.
  int Position() const { return FPosition; }
  void SetPosition(int P);
  platform::HDC Handle() const { return FHandle; }
  void SetHandle(platform::HDC DC) { FHandle = DC; }
  // Characters in the control (computed on demand).
  int TextLength() { return GetTextLength(); }
  int GetTextLength();
  // Characters that fit into OutRect from Position, and the device height they take (measured
  // on demand, cached until SetPosition, SetPrintCount(0) or a new load).
  int PrintCount() { return GetPrintCount(); }
  int GetPrintCount();
  void SetPrintCount(int Value) { FPrintCount = Value; }
  int Height() { return GetHeight(); }
  int GetHeight();
  platform::TFont* Font() const { return FFont.get(); }
  // Copies Value.
  void SetFont(platform::TFont* Value);

  // Output rectangle, device pixels.
  platform::TRect OutRect;
  // The output rectangle in twips, when the caller knows it more exactly than OutRect gives it
  // (a page file's rectangle at the file's resolution, which a device rounds to its own
  // pixels): laying out then uses it, so lines break where they broke when measured.
  std::optional<platform::TRect> OutRectTwips;
  // Resolution of OutRect's coordinates (pixels per inch).
  int PixelsPerInchX = 0;
  int PixelsPerInchY = 0;
  // Character range to lay out; RangeEnd -1 means to the end.
  int RangeStart = -1;
  int RangeEnd = -1;
  // Apply Font as the control's default attributes before laying out.
  bool SetDefaultFont = false;
  // Take the first line even when it does not fit into OutRect (a caller on an empty page uses
  // it so that a line taller than the page still makes progress).
  bool AtLeastOneLine = false;

  // R (inclusive right and bottom edges, pixels at PpiX x PpiY) in twips.
  static platform::TRect RectToTwips(const platform::TRect& R, int PpiX, int PpiY);

private:
  // Measures PrintCount and Height from Position.
  void SetCountHeight();
  void CheckResolution() const;
  // The output rectangle in twips: OutRectTwips, or OutRect converted with the resolution.
  platform::TRect LayoutRect() const;
  int FirstChar() const;

  std::unique_ptr<platform::TFont> FFont;
  platform::TComponentPtr<platform::TRichEdit> FRichEdit;
  int FPosition = 0;
  platform::HDC FHandle = nullptr;
  int FTextLength = 0;
  int FPrintCount = 0;
  int FHeight = 0;
};

} // namespace ryx
