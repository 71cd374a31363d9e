// TDeviceContext: the device context (HDC) of the platform, a state machine in the manner of the
// Windows GDI. It keeps the mapping mode with window and viewport origin and extents, text
// alignment with update-current-position, the current position, background mode and colour,
// text colour, the foreground mix (ROP2), the selected font, pen, brush (and bitmap on memory
// contexts), the clip region and a stack of saved states, and answers device capabilities.
// Drawing operations follow GDI's rules (rectangles exclude their right and bottom edges, lines
// exclude their last pixel, text is placed by its alignment reference point, escapement rotates
// text) and are handed, with the state they use, to the implementation's Draw: TPainterDC paints
// through a QPainter, TRecordingDC logs them.
//
// Objects (fonts, pens, brushes, bitmaps, regions) live in one process-wide table and are named
// by HGDIOBJ ids, as in GDI: create, select into any context, delete when no context holds them.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Exceptions.h"

#include <QImage>
#include <QRegion>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// Errors of the device layer (malformed DIBs and metafiles, bad records): "DIB: ...".
RYX_DECLARE_EXCEPTION(EGdiError, Exception)

class TRealizedFont;

// ---------------------------------------------------------------------------------------------
// Objects

HFONT CreateFontIndirectW(const LOGFONTW& LogFont);
HPEN CreatePenIndirect(const LOGPEN& LogPen);
// Width in logical units (0 = one device pixel).
HPEN CreatePen(int Style, int Width, COLORREF Color);
// BS_SOLID, BS_NULL, BS_HATCHED (lbHatch = HS_*), BS_PATTERN (lbHatch = HBITMAP); 0 otherwise.
HBRUSH CreateBrushIndirect(const LOGBRUSH& LogBrush);
HBRUSH CreateSolidBrush(COLORREF Color);
HBRUSH CreateHatchBrush(int Hatch, COLORREF Color);
// The brush keeps a copy of the bitmap's top-left 8x8 pixels. A monochrome bitmap paints its
// 0 bits in the text colour and its 1 bits in the background colour of the context it fills on.
HBRUSH CreatePatternBrush(HBITMAP Bitmap);
// A device-dependent bitmap. BitCount 1: Bits are rows of bits, most significant bit first, each
// row padded to 16 bits (1 = white, 0 = black); BitCount 32: rows of 0x00RRGGBB values. Bits may
// be null (cleared to black). 0 for sizes <= 0 or other depths.
HBITMAP CreateBitmap(int Width, int Height, unsigned Planes, unsigned BitCount, const void* Bits);
// A colour bitmap of the given size (white); the context is only a reference.
HBITMAP CreateCompatibleBitmap(HDC Dc, int Width, int Height);
// A bitmap holding a copy of Image (monochrome images stay monochrome).
HBITMAP CreateBitmapFromImage(const QImage& Image);
// A copy of the bitmap's pixels (a null image for a wrong handle).
QImage GetBitmapImage(HBITMAP Bitmap);
// A rectangular region (device coordinates when selected as a clip region).
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);

// The stock objects (never deleted; DeleteObject on them succeeds and does nothing).
HGDIOBJ GetStockObject(int Index);
// Deletes the object; false for 0, an unknown handle, or an object still selected into a
// context (or held by one of its saved states).
bool DeleteObject(HGDIOBJ Object);
// OBJ_FONT, OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP, OBJ_REGION, or 0 for a wrong handle.
int GetObjectType(HGDIOBJ Object);
// Copies the object's description record (LOGFONTW, LOGPEN, LOGBRUSH) into Buffer, at most Size
// bytes; answers the number of bytes copied, or the record's size when Buffer is null; 0 for a
// wrong handle or a bitmap/region.
int GetObjectW(HGDIOBJ Object, int Size, void* Buffer);
// Typed forms of GetObjectW; false for a wrong handle or kind.
bool GetLogFont(HFONT Font, LOGFONTW& LogFont);
bool GetLogPen(HPEN Pen, LOGPEN& LogPen);
bool GetLogBrush(HBRUSH Brush, LOGBRUSH& LogBrush);
// Number of live (non-stock) objects: for leak checks in tests.
int GdiObjectCount();

// ---------------------------------------------------------------------------------------------
// Device description

struct TDeviceCaps {
  int Technology = DT_RASDISPLAY;
  int LogPixelsX = 96; // pixels per inch
  int LogPixelsY = 96;
  int HorzRes = 0; // printable area, device pixels
  int VertRes = 0;
  int PhysicalWidth = 0; // whole paper, device pixels (0 on displays, as GDI answers)
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0; // device pixels from the paper's corner to the printable area
  int PhysicalOffsetY = 0;
  int BitsPixel = 32;
  int Planes = 1;
  int NumColors = -1; // -1 for more than 256 colours
  int SizePalette = 0;
  int RasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB | RC_GDI20_OUTPUT;

  // A display or image surface of Width x Height pixels at Dpi.
  static TDeviceCaps Raster(int Width, int Height, int DpiX = 96, int DpiY = 96,
                            int Technology = DT_RASDISPLAY);
};

// The state of a context. Saved and restored as a whole by SaveDC/RestoreDC.
struct TDcState {
  int MapMode = MM_TEXT;
  TPoint WindowOrg;
  TSize WindowExt{1, 1};
  TPoint ViewportOrg;
  TSize ViewportExt{1, 1};
  std::uint32_t TextAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  TPoint CurrentPosition; // logical
  int BkMode = OPAQUE;
  COLORREF BkColor = RGB(255, 255, 255);
  COLORREF TextColor = RGB(0, 0, 0);
  int Rop2 = R2_COPYPEN;
  int PolyFillMode = ALTERNATE;
  int StretchBltMode = BLACKONWHITE;
  int ArcDirection = AD_COUNTERCLOCKWISE;

  HFONT Font = 0;
  HPEN Pen = 0;
  HBRUSH Brush = 0;
  HBITMAP Bitmap = 0; // memory contexts only
  LOGFONTW LogFont;
  LOGPEN LogPen;
  LOGBRUSH LogBrush;
  // The 8x8 pattern of a BS_PATTERN brush (Format_Mono or Format_RGB32), else null.
  std::shared_ptr<const QImage> BrushPattern;

  bool HasClip = false;
  QRegion Clip; // device coordinates, meaningful when HasClip
};

// ---------------------------------------------------------------------------------------------
// Drawing calls as the context hands them to its implementation

enum class TDrawOp {
  LineTo,        // Points: from (current position), to
  Polyline,      // Points
  Polygon,       // Points
  PolyPolygon,   // Points, Counts
  Rectangle,     // Points: (Left, Top), (Right, Bottom)
  RoundRect,     // Points: (Left, Top), (Right, Bottom), (corner width, corner height)
  Ellipse,       // Points: (Left, Top), (Right, Bottom)
  Arc,           // Points: (Left, Top), (Right, Bottom), start, end
  Chord,         // as Arc
  Pie,           // as Arc
  FillRect,      // Rect, Brush (with its description in BrushValue)
  FrameRect,     // Rect, Brush
  InvertRect,    // Rect
  SetPixel,      // Points: the pixel; Color
  TextOut,       // Points: reference point; Text; Options 0
  ExtTextOut,    // Points: reference point; Options; Rect when HasRect; Text; Dx
  PatBlt,        // Rect (x, y, x + w, y + h); Rop
  BitBlt,        // Rect: destination; Source, SrcRect (source logical); Rop
  StretchBlt,    // as BitBlt
  StretchDIBits, // Rect: destination; Image (decoded DIB); SrcRect (DIB pixels, top-down); Rop
};

const char* DrawOpName(TDrawOp Op);

struct TDrawCall {
  TDrawOp Op = TDrawOp::LineTo;
  std::span<const TPoint> Points; // logical coordinates
  std::span<const int> Counts;    // PolyPolygon
  TRect Rect;                     // logical
  bool HasRect = false;           // ExtTextOut's rectangle
  std::uint32_t Options = 0;      // ETO_* for ExtTextOut
  QStringView Text;
  std::span<const int> Dx; // per-UTF-16-unit advances (logical), empty when not given
  HBRUSH Brush = 0;
  LOGBRUSH BrushValue;                        // FillRect/FrameRect: the brush's description
  std::shared_ptr<const QImage> BrushPattern; // FillRect/FrameRect with a pattern brush
  COLORREF Color = 0;                         // SetPixel
  std::uint32_t Rop = SRCCOPY;                // blits
  HDC Source = nullptr;                       // BitBlt / StretchBlt
  TRect SrcRect;                              // source rectangle
  const QImage* Image = nullptr;              // StretchDIBits
};

// ---------------------------------------------------------------------------------------------

class TDeviceContext {
public:
  explicit TDeviceContext(const TDeviceCaps& Caps);
  virtual ~TDeviceContext();
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;

  // Device capabilities.
  int GetDeviceCaps(int Index) const;
  const TDeviceCaps& Caps() const { return FCaps; }
  // True for memory contexts (CreateCompatibleDC): they hold a bitmap and serve as blit sources.
  virtual bool IsMemoryDC() const { return false; }
  // The pixels of a memory context's bitmap (null for other contexts).
  virtual const QImage* SurfaceImage() const { return nullptr; }

  // Mapping. MM_TEXT: one logical unit per device pixel. MM_ISOTROPIC / MM_ANISOTROPIC use the
  // window and viewport extents (isotropic shrinks the viewport extent to equal scales). The fixed
  // metric modes (MM_LOMETRIC..MM_TWIPS) set the extents from the device's resolution.
  int SetMapMode(int Mode); // answers the previous mode, 0 for an unknown mode
  int GetMapMode() const { return FState.MapMode; }
  bool SetWindowOrgEx(int X, int Y, TPoint* Old = nullptr);
  bool SetWindowExtEx(int X, int Y, TSize* Old = nullptr); // ignored (true) unless iso/aniso
  bool SetViewportOrgEx(int X, int Y, TPoint* Old = nullptr);
  bool SetViewportExtEx(int X, int Y, TSize* Old = nullptr);
  bool OffsetWindowOrgEx(int DX, int DY, TPoint* Old = nullptr);
  bool OffsetViewportOrgEx(int DX, int DY, TPoint* Old = nullptr);
  bool GetWindowOrgEx(TPoint* Org) const;
  bool GetWindowExtEx(TSize* Ext) const;
  bool GetViewportOrgEx(TPoint* Org) const;
  bool GetViewportExtEx(TSize* Ext) const;
  // Conversion with GDI's rounding: device = (logical - windowOrg) * vpExt / winExt + vpOrg,
  // the quotient rounded to nearest, halves away from zero.
  bool LPtoDP(TPoint* Points, int Count) const;
  bool DPtoLP(TPoint* Points, int Count) const;
  TPoint LPtoDP(TPoint P) const;
  TPoint DPtoLP(TPoint P) const;
  // Lengths (not positions) between logical and device units, each axis on its own, rounded.
  int LenLPtoDPX(int Length) const;
  int LenLPtoDPY(int Length) const;
  int LenDPtoLPX(int Length) const;
  int LenDPtoLPY(int Length) const;

  // Attributes; each answers the previous value.
  std::uint32_t SetTextAlign(std::uint32_t Align);
  std::uint32_t GetTextAlign() const { return FState.TextAlign; }
  int SetBkMode(int Mode); // 0 for a value other than TRANSPARENT / OPAQUE
  int GetBkMode() const { return FState.BkMode; }
  COLORREF SetBkColor(COLORREF Color);
  COLORREF GetBkColor() const { return FState.BkColor; }
  COLORREF SetTextColor(COLORREF Color);
  COLORREF GetTextColor() const { return FState.TextColor; }
  int SetROP2(int Rop2); // 0 for a value outside R2_BLACK..R2_WHITE
  int GetROP2() const { return FState.Rop2; }
  int SetPolyFillMode(int Mode);
  int GetPolyFillMode() const { return FState.PolyFillMode; }
  int SetStretchBltMode(int Mode);
  int GetStretchBltMode() const { return FState.StretchBltMode; }
  int SetArcDirection(int Direction);
  int GetArcDirection() const { return FState.ArcDirection; }
  bool MoveToEx(int X, int Y, TPoint* Old = nullptr);
  bool GetCurrentPositionEx(TPoint* Position) const;

  // Objects. SelectObject answers the previously selected object of that kind, or 0 when the
  // handle is wrong (bitmaps: also when this is no memory context).
  HGDIOBJ SelectObject(HGDIOBJ Object);
  // OBJ_FONT, OBJ_PEN, OBJ_BRUSH or OBJ_BITMAP: the selected object of that kind.
  HGDIOBJ GetCurrentObject(int ObjectType) const;

  // Clipping (rectangles in logical units; the region is kept in device pixels). Each answers
  // NULLREGION, SIMPLEREGION, COMPLEXREGION or RGN_ERROR.
  int IntersectClipRect(int Left, int Top, int Right, int Bottom);
  int ExcludeClipRect(int Left, int Top, int Right, int Bottom);
  // A copy of the region (device coordinates) becomes the clip region; 0 removes clipping.
  int SelectClipRgn(HRGN Region);
  // The clip region's bounds in logical units (the whole device when there is no clip region).
  int GetClipBox(TRect* Rect) const;

  // Saved states: SaveDC answers the new depth (1 for the first save), 0 on failure. RestoreDC(n)
  // with n > 0 restores the state saved as number n and drops it and any later ones; n < 0
  // restores the state |n| saves back (-1: the last one). False for a depth that does not exist.
  int SaveDC();
  bool RestoreDC(int SavedDC);
  int SaveDepth() const { return int(FSaved.size()); }

  // Text. Coordinates are the reference point chosen by the text alignment; with TA_UPDATECP the
  // current position is used instead and moved past the text (left for TA_RIGHT; TA_CENTER keeps
  // it). Dx, when given, holds one advance per UTF-16 unit (logical units).
  bool TextOutW(int X, int Y, QStringView Text);
  bool ExtTextOutW(int X, int Y, std::uint32_t Options, const TRect* Rect, QStringView Text,
                   const int* Dx = nullptr);
  // Logical width (sum of whole-pixel advances converted back) and height (tmHeight) of the text.
  bool GetTextExtentPoint32W(QStringView Text, TSize* Size);
  // As GetTextExtentPoint32W; Fit (optional) answers how many UTF-16 units fit into MaxExtent
  // (ignored when Fit is null), Dx (optional, one per unit of Text) the cumulative extents.
  bool GetTextExtentExPointW(QStringView Text, int MaxExtent, int* Fit, int* Dx, TSize* Size);
  // Metrics of the selected font at this device (device pixels converted to logical units).
  bool GetTextMetricsW(TEXTMETRICW* Metrics);
  // Advances (logical units) of the characters First..Last.
  bool GetCharWidth32W(unsigned First, unsigned Last, int* Widths);
  // The selected font as realised for this device (device-pixel height, mapping applied).
  const TRealizedFont& RealizedFont();

  // Lines and shapes; the pen outlines, the brush fills.
  bool LineTo(int X, int Y);
  bool Polyline(const TPoint* Points, int Count);
  bool Polygon(const TPoint* Points, int Count);
  bool PolyPolygon(const TPoint* Points, const int* Counts, int PolygonCount);
  bool Rectangle(int Left, int Top, int Right, int Bottom);
  bool RoundRect(int Left, int Top, int Right, int Bottom, int Width, int Height);
  bool Ellipse(int Left, int Top, int Right, int Bottom);
  bool Arc(int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
  bool Chord(int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
  bool Pie(int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
  // FillRect fills [Left, Right) x [Top, Bottom) with Brush (not the selected one); FrameRect
  // draws a one-unit border inside the rectangle with it. Both answer false for a wrong brush.
  bool FillRect(const TRect& Rect, HBRUSH Brush);
  bool FrameRect(const TRect& Rect, HBRUSH Brush);
  bool InvertRect(const TRect& Rect);
  // Answers the colour set (CLR_INVALID outside the clip region or the device).
  COLORREF SetPixel(int X, int Y, COLORREF Color);

  // Bitmaps. The source of BitBlt/StretchBlt is a memory context. StretchDIBits draws a DIB
  // (header + colour table in BitmapInfo, pixel rows in Bits) and answers the number of scan lines
  // drawn, 0 on failure; malformed DIBs raise EGdiError. Source y of a bottom-up DIB counts from
  // its bottom row, as in GDI.
  bool PatBlt(int X, int Y, int Width, int Height, std::uint32_t Rop);
  bool BitBlt(int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc,
              std::uint32_t Rop);
  bool StretchBlt(int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int SrcWidth,
                  int SrcHeight, std::uint32_t Rop);
  int StretchDIBits(int X, int Y, int Width, int Height, int XSrc, int YSrc, int SrcWidth,
                    int SrcHeight, QByteArrayView Bits, QByteArrayView BitmapInfo,
                    std::uint32_t Usage, std::uint32_t Rop);
  // Draws an image (top-down pixels) stretched into the logical rectangle: the StretchDIBits path
  // for callers that already hold a QImage. SrcRect null = the whole image.
  bool StretchImage(const TRect& Dest, const QImage& Image, const TRect* SrcRect = nullptr,
                    std::uint32_t Rop = SRCCOPY);

  // The whole state (read only); for implementations, recorders and tests.
  const TDcState& State() const { return FState; }

protected:
  // Paints (or records) one call. The state in effect is State(); the call is already checked.
  virtual bool Draw(const TDrawCall& Call) = 0;
  // Told after every state-changing call (name and integer arguments), for recorders.
  virtual void StateCall(const char* Name, std::initializer_list<std::int64_t> Args);
  // Memory contexts accept a bitmap; the default refuses.
  virtual bool AcceptBitmap(HBITMAP Bitmap);
  // Memory contexts: the device size follows the selected bitmap.
  void SetDeviceSize(int Width, int Height);
  // Set by implementations that want StateCall (recorders).
  bool FTraceState = false;

private:
  void ApplyMapMode();
  void SetSelected(HGDIOBJ& Slot, HGDIOBJ Object);
  void InvalidateFont() { FRealizedFont.reset(); }
  bool DrawText(TDrawOp Op, int X, int Y, std::uint32_t Options, const TRect* Rect,
                QStringView Text, const int* Dx);
  int ClipComplexity() const;
  void Trace(const char* Name, std::initializer_list<std::int64_t> Args) {
    if (FTraceState) StateCall(Name, Args);
  }

  TDeviceCaps FCaps;
  TDcState FState;
  std::vector<TDcState> FSaved;
  std::shared_ptr<const TRealizedFont> FRealizedFont;
  std::uint64_t FRealizedGeneration = 0;
};

// A memory context compatible with Reference (its resolution; null = 96 dpi screen), holding a
// 1x1 monochrome bitmap until another bitmap is selected into it.
std::unique_ptr<TDeviceContext> CreateCompatibleDC(HDC Reference);

} // namespace platform
