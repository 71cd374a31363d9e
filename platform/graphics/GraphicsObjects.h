// The drawing tools of the framework: fonts, pens and brushes as persistent objects with published
// properties and a change event, each realising its description as a device-layer object (HFONT,
// HPEN, HBRUSH) on first use of its Handle. The screen's resolution, which fonts are measured in
// unless told otherwise, is kept here too.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

class TBitmap;

// The screen's pixels per inch: 96 unless set. Fonts created afterwards take it as their
// PixelsPerInch; the default font height is 8 points at it. Set it before the first font is made:
// the published default of Font.Height is taken from it once.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int Value);

// Raised for malformed picture data and unusable picture operations; the message names the
// format and the problem ("BMP: ...", "ICO: ...", "WMF: ...", "EMF: ...", "PNG: ...").
RYX_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
// Raised for operations a graphic does not support (drawing on a canvas without a device).
RYX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

// A drawing tool: persistent, with a change event fired after each change of its description.
class TGraphicsObject : public TPersistent {
  RYX_CLASS(TGraphicsObject, TPersistent)
public:
  TGraphicsObject() = default;
  ~TGraphicsObject() override;

  // Fired (with this object as sender) after the description changed.
  TNotifyEvent OnChange;

  // The framework's locking of shared objects; a single thread needs none.
  void Lock() {}
  void Unlock() {}

protected:
  // Drops the realised handle (deleted after the listeners have let go of it) and fires OnChange.
  void Changed();
  // The realised device-layer object (0 when not realised yet).
  HGDIOBJ FHandle = 0;
};

RYX_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
RYX_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontCharset = std::uint8_t;

// The names form files write for colours ("clBtnFace", "clRed"; type "TColor") and for font
// character sets ("DEFAULT_CHARSET"; type "TFontCharset"), registered with the property registry
// on first use. Values without a name are written as numbers.
const TIntegerIdents& ColorIdents();
const TIntegerIdents& CharsetIdents();

// The face name of a new font, and the one that the name "Default" stands for.
inline constexpr const char* DefaultFontName = "Tahoma";
// The size of a new font, points.
inline constexpr int DefaultFontSize = 8;

// A font. Height is in pixels at PixelsPerInch (negative: the character height without internal
// leading, as GDI's lfHeight); Size is in points, derived from Height:
// Size = -MulDiv(Height, 72, PixelsPerInch), and setting Size sets Height = -MulDiv(Size,
// PixelsPerInch, 72). PixelsPerInch is the screen's for a new font; changing it keeps the pixel
// Height (and so changes Size).
class TFont : public TGraphicsObject {
  RYX_CLASS(TFont, TGraphicsObject)
public:
  TFont();
  ~TFont() override;

  // From another TFont: every property, OnChange fired once. When the two fonts' PixelsPerInch
  // differ the point Size is copied (the pixel Height follows this font's resolution).
  void Assign(TPersistent* Source) override;

  QString Name() const { return FName; }
  void SetName(const QString& Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  // Keeps Height; fires no change (the description at the device does not change).
  void SetPixelsPerInch(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  // Tenths of a degree, counter-clockwise (escapement and orientation of the realised font).
  int Orientation() const { return FOrientation; }
  void SetOrientation(int Value);

  // The description the handle is realised from: lfHeight = Height, weight 700 for fsBold else
  // 400, italic/underline/strike-out from Style, escapement and orientation = Orientation.
  LOGFONTW LogFont() const;
  // The realised font (created on first use; owned by this object).
  HFONT Handle();
  // Adopts Font (owned from now on): the properties take its description (Color and
  // PixelsPerInch stay). OnChange is fired.
  void SetHandle(HFONT Font);
  bool HandleAllocated() const { return FHandle != 0; }

  // The pixel height of a DefaultFontSize font at the screen's resolution.
  static int DefaultHeight();

private:
  static void Publish(TPublisher<TFont>& P);
  int GetCharsetInt() const { return FCharset; }
  void SetCharsetInt(int Value) { SetCharset(TFontCharset(Value)); }

  QString FName;
  int FHeight = 0;
  int FPixelsPerInch = 96;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = DEFAULT_CHARSET;
  int FOrientation = 0;
};

RYX_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
RYX_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
         pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)

// The raster operation (R2_*) of a pen mode.
int PenModeToRop2(TPenMode Mode);

// A pen: colour, width in logical units (0 and 1 both one pixel wide on most devices), style and
// the mix mode a canvas sets with it.
class TPen : public TGraphicsObject {
  RYX_CLASS(TPen, TGraphicsObject)
public:
  TPen() = default;
  ~TPen() override;

  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);

  LOGPEN LogPen() const;
  HPEN Handle();
  bool HandleAllocated() const { return FHandle != 0; }

private:
  static void Publish(TPublisher<TPen>& P);

  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

RYX_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
         bsDiagCross)

// A brush: solid colour, none (bsClear), a hatch in its colour, or an 8x8 pattern from a bitmap.
class TBrush : public TGraphicsObject {
  RYX_CLASS(TBrush, TGraphicsObject)
public:
  TBrush();
  ~TBrush() override;

  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // The pattern bitmap (a copy kept by the brush; null when none). While one is set the brush
  // paints the bitmap's top-left 8x8 pixels whatever Style says.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* Value);

  LOGBRUSH LogBrush() const;
  HBRUSH Handle();
  bool HandleAllocated() const { return FHandle != 0; }

private:
  static void Publish(TPublisher<TBrush>& P);

  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  std::unique_ptr<TBitmap> FBitmap;
};

} // namespace platform
