// Fonts, pens and brushes: their properties, published defaults and realised handles.
#include "platform/graphics/GraphicsObjects.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Numbers.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// Process-wide resolution. The TFont constructor and DefaultHeight read it, so fonts made before a
// change keep their own PixelsPerInch.
int GScreenPixelsPerInch = 96;

// Typographic points per inch, the other factor in every Height and Size conversion.
constexpr int PointsPerInch = 72;

// R2_* of each TPenMode, in declaration order.
constexpr std::array<int, 16> PenModeRops = {
    R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,        R2_COPYPEN,  R2_NOTCOPYPEN,
    R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};

// PS_* of each TPenStyle.
constexpr std::array<std::uint32_t, 7> PenStyles = {
    PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};

// HS_* of the hatched brush styles, from bsHorizontal on.
constexpr std::array<std::uint32_t, 6> BrushHatches = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                                                       HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};

} // namespace

int ScreenPixelsPerInch() {
  return GScreenPixelsPerInch;
}

void SetScreenPixelsPerInch(int Value) {
  // Zero and negative values are ignored and the previous resolution stays, so the resolution
  // fonts take is never zero, and Size divides by it.
  if (Value > 0) GScreenPixelsPerInch = Value;
}

// ---------------------------------------------------------------------------------------------

TGraphicsObject::~TGraphicsObject() {
  // Deletes only a handle that was realised; 0 means Handle was never called, or the last change
  // dropped it.
  if (FHandle) DeleteObject(FHandle);
}

// FHandle is zeroed before OnChange runs. A listener that calls Handle during the event therefore
// realises a fresh object from the new description instead of getting the stale one, which is
// deleted only afterwards.
void TGraphicsObject::Changed() {
  // Listeners (canvases) deselect the old object before it is deleted.
  HGDIOBJ old = std::exchange(FHandle, 0);
  OnChange(this);
  if (old) DeleteObject(old);
}

namespace {

// Colour names: the first row with a value names it when writing.
constexpr TIdentMapEntry ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// Character set names and their numbers.
constexpr TIdentMapEntry CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},
    {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"},
    {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"},
    {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},
    {238, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

// The lambdas hold the span by value. It points at the constexpr tables in this file, which live
// for the whole program. Lookups in both directions search the same rows, so the first row
// carrying a value wins when writing.
const TIntegerIdents& RegisterTable(const char* typeName, std::span<const TIdentMapEntry> map) {
  return RegisterIntegerConsts(
      QString::fromLatin1(typeName),
      [map](const QString& ident, std::int64_t& value) { return IdentToInt(ident, value, map); },
      [map](std::int64_t value, QString& ident) { return IntToIdent(value, ident, map); });
}

} // namespace

const TIntegerIdents& ColorIdents() {
  // The function-local static registers the table once, on the first call; later calls return the
  // same registered entry.
  static const TIntegerIdents& idents = RegisterTable("TColor", ColorNames);
  return idents;
}

const TIntegerIdents& CharsetIdents() {
  static const TIntegerIdents& idents = RegisterTable("TFontCharset", CharsetNames);
  return idents;
}

// ---------------------------------------------------------------------------------------------

TFont::TFont()
    : FName(QString::fromLatin1(DefaultFontName)), FHeight(DefaultHeight()),
      FPixelsPerInch(ScreenPixelsPerInch()) {}

TFont::~TFont() = default;

// Negative, so GDI treats it as character height without internal leading. At 144 pixels per inch,
// 8 * 144 / 72 = 16 gives -16.
int TFont::DefaultHeight() {
  return -MulDiv(DefaultFontSize, ScreenPixelsPerInch(), PointsPerInch);
}

// Charset goes through int accessors so the charset ident table can name its values. Size is not
// stored because it is derived from Height, which is written instead. Height's default is computed
// from the screen resolution when this runs.
void TFont::Publish(TPublisher<TFont>& P) {
  P.Property("Charset", &TFont::GetCharsetInt, &TFont::SetCharsetInt)
      .Default(int(DEFAULT_CHARSET))
      .Idents(CharsetIdents());
  P.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText).Idents(ColorIdents());
  P.Property("Height", &TFont::Height, &TFont::SetHeight).Default(DefaultHeight());
  P.Property("Name", &TFont::Name, &TFont::SetName).Default(QString::fromLatin1(DefaultFontName));
  P.Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
  P.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  P.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  P.Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

void TFont::Assign(TPersistent* Source) {
  auto* font = dynamic_cast<TFont*>(Source);
  if (!font) {
    inherited::Assign(Source);
    return;
  }
  FName = font->FName;
  // At equal resolutions the pixel height is copied exactly, with no round trip through points.
  // Otherwise the point size is carried across: a source Height of -16 at 96 gives Size 12, and
  // this font at 120 gets -MulDiv(12, 120, 72) = -20.
  FHeight = FPixelsPerInch == font->FPixelsPerInch
                ? font->FHeight
                : -MulDiv(font->Size(), FPixelsPerInch, PointsPerInch);
  FStyle = font->FStyle;
  FColor = font->FColor;
  FPitch = font->FPitch;
  FCharset = font->FCharset;
  FOrientation = font->FOrientation;
  // Changed fires once for the whole copy and drops the realised handle, even though Color alone
  // would not need that.
  Changed();
}

void TFont::SetName(const QString& Value) {
  // An empty name is ignored without firing a change; the current face stays.
  if (Value.isEmpty() || Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

// Height -16 at 96 gives -MulDiv(-16, 72, 96) = 12 points. A positive Height (cell height) gives a
// negative Size.
int TFont::Size() const {
  return -MulDiv(FHeight, PointsPerInch, FPixelsPerInch);
}

void TFont::SetSize(int Value) {
  // Goes through SetHeight, so a size that converts to the current Height fires nothing.
  SetHeight(-MulDiv(Value, FPixelsPerInch, PointsPerInch));
}

void TFont::SetPixelsPerInch(int Value) {
  // Non-positive values are ignored. Height, the handle and listeners are untouched; only later
  // Size conversions change.
  if (Value > 0) FPixelsPerInch = Value;
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // The colour is no part of the realised font: the handle stays.
  OnChange(this);
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::SetOrientation(int Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  Changed();
}

LOGFONTW TFont::LogFont() const {
  LOGFONTW lf;
  lf.lfHeight = FHeight;
  lf.lfWidth = 0;
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  // Only two weights are produced; any intermediate weight is lost in the round trip through
  // SetHandle.
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  // fpDefault, and any other value, maps to DEFAULT_PITCH.
  lf.lfPitchAndFamily = FPitch == fpVariable ? VARIABLE_PITCH
                        : FPitch == fpFixed  ? FIXED_PITCH
                                             : DEFAULT_PITCH;
  // The comparison ignores case, so "default" and "DEFAULT" also select DefaultFontName; any other
  // name is passed through as given.
  lf.SetFaceName(FName.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0
                     ? QString::fromLatin1(DefaultFontName)
                     : FName);
  return lf;
}

HFONT TFont::Handle() {
  // Realised lazily. The same handle is returned until Changed or SetHandle replaces it.
  if (!FHandle) FHandle = CreateFontIndirectW(LogFont());
  return FHandle;
}

void TFont::SetHandle(HFONT Font) {
  LOGFONTW lf;
  // When Font is null or its description can't be read, the properties stay as they are, but the
  // handle below is still replaced by Font.
  if (Font && GetLogFont(Font, lf)) {
    // A zero height or an empty face name in the adopted font keeps the current value rather than
    // overwriting it.
    if (lf.lfHeight != 0) FHeight = lf.lfHeight;
    if (!lf.FaceName().isEmpty()) FName = lf.FaceName();
    TFontStyles style;
    // Weights below FW_BOLD, for example 600, count as not bold.
    if (lf.lfWeight >= FW_BOLD) style.Include(fsBold);
    if (lf.lfItalic) style.Include(fsItalic);
    if (lf.lfUnderline) style.Include(fsUnderline);
    if (lf.lfStrikeOut) style.Include(fsStrikeOut);
    FStyle = style;
    FCharset = lf.lfCharSet;
    // The low four bits of lfPitchAndFamily hold the pitch; the family occupies the upper bits and
    // is discarded.
    const int pitch = lf.lfPitchAndFamily & 0x0F;
    FPitch = pitch == VARIABLE_PITCH ? fpVariable : pitch == FIXED_PITCH ? fpFixed : fpDefault;
    // Only the escapement is read back; lfOrientation of the adopted font is ignored.
    FOrientation = lf.lfEscapement;
  }
  // Listeners let go of the old font before it is deleted; the adopted one is realised already.
  const HGDIOBJ old = std::exchange(FHandle, Font);
  OnChange(this);
  // The old != Font check keeps a re-adopted handle from being deleted while it is the current
  // one.
  if (old && old != Font) DeleteObject(old);
}

// ---------------------------------------------------------------------------------------------

int PenModeToRop2(TPenMode Mode) {
  const auto index = std::size_t(Mode);
  // Indexes the table by declaration order of TPenMode; a value outside the 16 entries falls back
  // to R2_COPYPEN.
  return index < PenModeRops.size() ? PenModeRops[index] : R2_COPYPEN;
}

TPen::~TPen() = default;

void TPen::Publish(TPublisher<TPen>& P) {
  P.Property("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Idents(ColorIdents());
  P.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  P.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  P.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::Assign(TPersistent* Source) {
  auto* pen = dynamic_cast<TPen*>(Source);
  if (!pen) {
    inherited::Assign(Source);
    return;
  }
  FColor = pen->FColor;
  FWidth = pen->FWidth;
  FStyle = pen->FStyle;
  FMode = pen->FMode;
  Changed();
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  // Negative widths are silently ignored, so the width stays zero or more.
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  // The mode is set on the context by the canvas; the realised pen stays.
  OnChange(this);
}

LOGPEN TPen::LogPen() const {
  LOGPEN lp;
  const auto index = std::size_t(FStyle);
  // Same index-by-declaration mapping as the pen modes; an out-of-range style becomes PS_SOLID.
  lp.lopnStyle = index < PenStyles.size() ? PenStyles[index] : PS_SOLID;
  // GDI reads the pen width from the x member of lopnWidth; y is given as 0.
  lp.lopnWidth = TPoint{FWidth, 0};
  lp.lopnColor = ColorToRGB(FColor);
  return lp;
}

HPEN TPen::Handle() {
  if (!FHandle) FHandle = CreatePenIndirect(LogPen());
  return FHandle;
}

// ---------------------------------------------------------------------------------------------

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Publish(TPublisher<TBrush>& P) {
  P.Property("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Idents(ColorIdents());
  P.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

void TBrush::Assign(TPersistent* Source) {
  auto* brush = dynamic_cast<TBrush*>(Source);
  if (!brush) {
    inherited::Assign(Source);
    return;
  }
  FColor = brush->FColor;
  FStyle = brush->FStyle;
  // The source's pattern is copied into a TBitmap this brush owns, reusing an existing one. A
  // source without a pattern removes this brush's pattern.
  if (brush->FBitmap) {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(brush->FBitmap.get());
  } else {
    FBitmap.reset();
  }
  Changed();
}

void TBrush::SetColor(TColor Value) {
  // The early return applies only to non-clear brushes: a clear brush given any colour, even its
  // current one, turns solid and fires a change.
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  // The framework makes a clear brush solid when it is given a colour.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
  // A null or empty bitmap clears the pattern. When there was none to clear, nothing changes and
  // no event fires.
  if (Value && !Value->Empty()) {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(Value);
  } else {
    if (!FBitmap) return;
    FBitmap.reset();
  }
  Changed();
}

LOGBRUSH TBrush::LogBrush() const {
  LOGBRUSH lb;
  lb.lbColor = ColorToRGB(FColor);
  if (FStyle == bsSolid) {
    lb.lbStyle = BS_SOLID;
  } else if (FStyle == bsClear) {
    lb.lbStyle = BS_NULL;
  } else {
    lb.lbStyle = BS_HATCHED;
    // Every style other than bsSolid and bsClear is a hatch. Subtracting bsHorizontal maps
    // bsHorizontal to 0 (HS_HORIZONTAL) through bsDiagCross to 5 (HS_DIAGCROSS).
    lb.lbHatch = BrushHatches[std::size_t(FStyle) - std::size_t(bsHorizontal)];
  }
  return lb;
}

HBRUSH TBrush::Handle() {
  if (FHandle) return FHandle;
  // A pattern bitmap takes precedence: FStyle and FColor are not consulted when one is set.
  if (FBitmap) {
    const HBITMAP pattern = CreateBitmapFromImage(FBitmap->Image());
    FHandle = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy of the pixels
  } else {
    FHandle = CreateBrushIndirect(LogBrush());
  }
  return FHandle;
}

} // namespace platform
