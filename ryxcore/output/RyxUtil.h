// Utility functions of the output engine: paper sizes of the standard paper codes with the inch
// and millimetre conversions, and the drawing and device helpers. Each group is a section of its
// own, implemented in its own source file.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Object.h"
#include "ryxcore/output/RyxTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TComponent;
class TFileStream;
class TGraphic;
class TList;
class TMetafile;
class TStream;
} // namespace platform

namespace ryx {

class TRyxPrinterSetup;

// ---------------------------------------------------------------------------------------------
// Paper sizes

// Units of RyxPaperSizeUnit.
inline constexpr std::uint16_t RyxPaperUnitInch = 0;
inline constexpr std::uint16_t RyxPaperUnitMM = 1;

// x inches in millimetres (x times 25.4).
double RyxInchToMM(double x);
// x millimetres in inches (x divided by 25.4).
double RyxMMtoInch(double x);

// The physical size of a paper code (the printer's paper codes: 1 Letter, 9 A4, 256 a
// user-defined size...). Each code's size is defined either in inches or in millimetres; unit
// RyxPaperUnitInch (0) converts millimetre entries to inches, RyxPaperUnitMM (1) converts inch
// entries to millimetres, any other unit gives every entry in the unit it is defined in.
// Orientation 2 (landscape) exchanges the two results; any other orientation gives them
// portrait. A code without a size (256, 0, 48, 49, codes above 118 and negative ones among
// others) gives 0 by 0.
void RyxPaperSizeUnit(int orientation, int paperCode, double& width, double& length,
                      std::uint16_t unit);
// RyxPaperSizeUnit in millimetres.
void RyxPaperSizeMM(int orientation, int paperCode, double& width, double& length);
// RyxPaperSizeUnit in inches.
void RyxPaperSizeInch(int orientation, int paperCode, double& width, double& length);

// The page a printer setup describes, in inches as the page is turned (what the viewer shows,
// the converter renders and the printer prints): a standard paper code gives its size from the
// paper table, whatever length and width the setup carries (a page file records them only now
// and then); a user-defined paper, or a code without a size, gives the setup's own width and
// length, which hold the paper upright, turned for landscape as the printer turns it.
void RyxPageSizeInch(const TRyxPrinterSetup& Setup, double& Width, double& Length);

// ---------------------------------------------------------------------------------------------
// Justified text

// Draws Text (without its trailing blanks) at (X, Y) on DC. With inner blanks and not
// EndParagraph the text is stretched from X to Rect.Right; otherwise it is drawn in its natural
// width in the DC's horizontal alignment, kept inside FullRect (a wider text has its inner blanks
// narrowed). A centred text is drawn from its left end and leaves the DC left-aligned.
void RyxTextJustify(platform::HDC DC, const platform::TRect& Rect, int X, int Y,
                    const QString& Text, bool EndParagraph, const platform::TRect& FullRect);
// Draws Text at (X, Y) character by character so that it fills Width pixels: its inner blanks
// (those between the first and the last non-blank) share the difference to its natural width,
// each taking an equal part of what is still free (truncated), the last one the rest. The DC's
// text alignment is the same afterwards.
void RyxSetTextJustify(platform::HDC DC, int X, int Y, const QString& Text, int Width);

// ---------------------------------------------------------------------------------------------
// Drawing and device helpers
//
// Plain functions on a raw device context (screen, printer, memory or recorder). They leave the
// context's selected objects as they found them; other state they change is named. Rectangles
// whose sizes are computed here include their right and bottom edges (RyxScaleRect and
// RyxDrawCheckBox: width = Right - Left + 1); RyxShadeRect fills as FillRect does and
// RyxStretchDrawBitMap stretches as the canvas's StretchDraw does, both without them.

// The library's version, "2.17".
QString RyxVersion();

// Mapping mode MM_ANISOTROPIC; unless the window equals the viewport and both scales are 100
// (percent), window extent (WinX, WinY) and viewport extent (VpX x ScaleX / 100, VpY x ScaleY /
// 100), rounded with halves to even.
void RyxScale(platform::HDC DC, int WinX, int WinY, int VpX, int VpY, int ScaleX, int ScaleY);
// Viewport origin at (X / DenomX, Y / DenomY) inch: MulDiv(X, LOGPIXELSX, DenomX) device pixels
// (Y likewise).
void RyxSetOrigin(platform::HDC DC, int DenomX, int DenomY, int X, int Y);
// Rect in 1/DenomX and 1/DenomY inch (edges included) in device pixels at ScaleX and ScaleY
// percent of the device's resolution, edges included.
platform::TRect RyxScaleRect(platform::HDC DC, int DenomX, int DenomY, const platform::TRect& Rect,
                             int ScaleX, int ScaleY);

// Fills Rect (right and bottom edges excluded) with the shade's 8 x 8 pattern: dark pixels in the
// text colour, light ones in the background colour. Leaves the background mode TRANSPARENT.
// spNone draws nothing and changes nothing; values above spLight shade as spMedium.
void RyxShadeRect(platform::HDC DC, const platform::TRect& Rect, TRyxShadePercent Shade);
// A check mark (rcsCheck) or a cross (rcsCross) in Rect (edges included), with a solid pen of
// Thickness (logical units) in Color; margins are 10 % of the box and the tick 20 % of its
// width, at least 2 pixels each. Leaves the raster operation R2_COPYPEN and the current position
// at the end of the last line.
void RyxDrawCheckBox(platform::HDC DC, const platform::TRect& Rect, TRyxCheckStyle CheckStyle,
                     platform::TColor Color, int Thickness);
// Arc, Chord or Pie in the box (X1, Y1)-(X2, Y2) from the start point (X3, Y3) to the end point
// (X4, Y4); another dt draws nothing.
void RyxDrawShapeType(platform::HDC DC, TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3,
                      int Y3, int X4, int Y4);
// Polygon or Polyline through Count points; another pt draws nothing.
void RyxPolyDrawType(platform::HDC DC, TRyxPolyType pt, const platform::TPoint* Points, int Count);

// Pictures, drawn through a temporary canvas in the context's background and text colours; the
// context's state is saved before and restored after, also when drawing fails (the picture's
// errors pass on). A metafile is played stretched (RyxDrawBitMap: into its natural size at
// (X, Y)); any other graphic is saved in its own format, read back as a general raster image and
// drawn at (X, Y) or stretched into Rect. Nothing happens for a null or empty graphic.
void RyxDrawBitMap(platform::HDC DC, int X, int Y, platform::TGraphic* Graphic);
void RyxStretchDrawBitMap(platform::HDC DC, const platform::TRect& Rect,
                          platform::TGraphic* Graphic);
// Does nothing (metafiles are drawn by RyxStretchDrawBitMap).
void RyxDrawMetaFile(platform::HDC DC, const platform::TRect& Rect, platform::TMetafile* Metafile);

// True when the lowest bit of TECHNOLOGY is set: displays, and also cameras and metafiles.
bool RyxIsScreen(platform::HDC DC);
// Bounds(PHYSICALOFFSETX, PHYSICALOFFSETY, HORZRES, VERTRES), device pixels.
platform::TRect RyxGetPrintableArea(platform::HDC DC);
// (PHYSICALWIDTH, PHYSICALHEIGHT), device pixels.
platform::TPoint RyxGetPhysicalSize(platform::HDC DC);
// (LOGPIXELSX, LOGPIXELSY), pixels per inch.
platform::TPoint RyxGetResolution(platform::HDC DC);
// (PHYSICALOFFSETX, PHYSICALOFFSETY), device pixels.
platform::TPoint RyxGetPhysicalOffset(platform::HDC DC);
// (HORZRES, VERTRES), device pixels.
platform::TPoint RyxGetPrintableSize(platform::HDC DC);
// GetObjectW on a GDI handle: bytes copied into Buffer (at most Size).
int RyxGetObject(platform::HGDIOBJ Handle, int Size, void* Buffer);

// ---------------------------------------------------------------------------------------------
// Lists, headers, strings, files, questions

// A list of pointers kept in chunks of 1000 (the page offsets of a page file). Items are not
// owned.
class TRyxList : public platform::TObject {
  RYX_CLASS(TRyxList, platform::TObject)
public:
  static constexpr int ChunkSize = 1000;

  TRyxList();
  ~TRyxList() override;

  // Appends Item (a new chunk when the last one is full); answers its index.
  int Add(void* Item);
  // Item Index; an index outside 0..Count - 1 raises EListError "List index out of bounds (n)"
  // naming Index.
  void* Items(int Index) const;
  // Frees every chunk; Count becomes 0.
  void Clear();
  int Count() const { return FCount; }
  // Chunks in use.
  int ChunkCount() const { return static_cast<int>(FLists.size()); }

private:
  std::vector<std::unique_ptr<platform::TList>> FLists;
  int FCount = 0;
};

// Positions Stream at 0 and reads 22 bytes: true when all came and the first four are the
// placeable-metafile key (little-endian). The stream stays after what was read.
bool RyxIsPlaceableMetaFile(platform::TStream& Stream);
// Sets Key, Hmf 0, Reserved 0 and CheckSum (XOR of the ten 16-bit words before it); BBox and Inch
// are the caller's.
void RyxFillPlaceHead(TRyxPlaceMetaHeader& Header);

// Makes S unique and answers its characters, NUL-terminated, for writing in place.
QChar* RyxStrToPChar(QString& S);
// True when the first Len bytes of P1 and P2 are equal (always for Len <= 0).
bool RyxIsPCharEqual(const void* P1, const void* P2, int Len);
// True when S is empty or only blanks (character 32).
bool RyxEmpty(const QString& S);
// S without its trailing blanks (character 32 only).
QString RyxRightTrim(const QString& S);
// Decimal text of Value ("-" and the digits, no leading zeros), for every int.
QString RyxIntToStr(int Value);
// Index 0..25 of Name (any case) in the classic form names "LETTER".."ESHEET" (index + 1 is the
// paper code), else -1.
int RyxGetForm(const QString& Name);

// Creates a new empty file "<Prefix>XXXXXX" (unique random suffix, mode 0600) in the temporary
// folder and answers its full name. The name is chosen and the file created in one step. Raises
// EFCreateError when no file can be made.
QString RyxGetTempFile(const QString& Prefix);
// Creates a file without a name in the temporary folder (mode 0600; see
// platform::CreateUnnamedTempFile): the open stream is the only way to it, so nothing is left
// behind however the process ends. The stream's FileName() is "<folder>/<Prefix>" (for
// messages). Raises EFCreateError when no file can be made.
std::unique_ptr<platform::TFileStream> RyxCreateUnnamedTempFile(const QString& Prefix);

// True when Component is set and was introduced by an ancestor form (csAncestor).
bool RyxIsAncestor(const platform::TComponent* Component);
// Asks "Abort Report?" with Yes (discard), No (retain the partial report) and Cancel (go on)
// through the application's message box; answers IDYES, IDNO or IDCANCEL.
int RyxAskAbort();

// ---------------------------------------------------------------------------------------------
// Printing a page file

// Loads the page file FileName and prints all its pages on the current printer under the
// file's own settings. Errors of loading and printing pass on after everything made here is
// freed.
void RyxFilePrint(const QString& FileName);

} // namespace ryx
