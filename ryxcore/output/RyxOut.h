// The output driver and the device-independent canvas through which everything a report prints
// passes. TRyxOutput owns a destination (the printer, a page file, a page file shown while it
// grows in a viewer window, or nowhere), opens and closes the document and its pages there and
// carries the printer setup of the run. TRyxCanvas routes each drawing operation either to the
// device context of the printer (or one its caller sets) or to the same-named writer of the
// driver's page file; with rdNoWhere, or when the page file has been taken away, it draws nothing
// but still keeps its font, pen and brush descriptions current.
//
// Units: coordinates are logical units of the destination (printer device pixels under the
// printer mapping, file pixels at the driver's resolution for page files); PrintOffsetX/Y are
// 1/300 inch; font sizes are points.
#pragma once

#include "ryxcore/output/RyxTypes.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace platform {
class TFont;
class TPen;
class TBrush;
class TGraphic;
class TStream;
class TPrinter;
} // namespace platform

namespace ryx {

class TRyxCanvas;
class TRyxOutput;
class TRyxPrinterSetup;
class TRyxRyxFile;

enum TRyxDestination : std::uint8_t { rdPrinter, rdRyxFile, rdPreview, rdNoWhere };

// The title of a print job whose document has no description.
inline constexpr const char* RyxUntitledReport = "Untitled Report";

// ---------------------------------------------------------------------------------------------
// Print offsets: a shift of everything printed on a printer, added to the origin of every
// printer page, in 1/300 inch. OnPrintOffset is called at every printer page set-up before the
// offsets are read, so that an application can set them per page.

using TRyxPrintOffsetEvent = void (*)();

extern int PrintOffsetX;
extern int PrintOffsetY;
extern TRyxPrintOffsetEvent OnPrintOffset;

// ---------------------------------------------------------------------------------------------
// The viewer seam. For rdPreview the driver opens a viewer window through the installed factory
// and hands it the page file while it is generated; the viewer unit installs the factory, tests
// install fakes. The viewer is a component owned by the application: the driver only refers to
// it, and notices when it has been freed.

class TRyxOutputViewer {
public:
  virtual ~TRyxOutputViewer() = default;
  // The component behind the viewer (for the driver's liveness check).
  virtual platform::TComponent* ViewerComponent() = 0;
  // The viewer shows pages as they come while generating, and stops at EndDoc.
  virtual void SetGenerating(bool Value) = 0;
  // The file being generated; the driver still owns it until TakeRyxFile.
  virtual void SetRyxFile(TRyxRyxFile* RyxFile) = 0;
  virtual void Show() = 0;
  // At the end of the document the viewer takes the file over.
  virtual void TakeRyxFile(std::unique_ptr<TRyxRyxFile> RyxFile) = 0;
};

// Creates a viewer window for a driver (owned by the application); null: no viewer.
using TRyxViewerFactory = std::function<TRyxOutputViewer*(TRyxOutput& Output)>;

// Installs the factory; answers the previous one. None is installed at start-up: without one a
// preview is generated into a page file that the driver keeps (callers take it with
// ReleaseRyxFile).
TRyxViewerFactory SetRyxViewerFactory(TRyxViewerFactory Factory);

// ---------------------------------------------------------------------------------------------
// TRyxOutput: the output driver of a run

class TRyxOutput : public platform::TObject {
  RYX_CLASS(TRyxOutput, platform::TObject)
public:
  // Destination rdPrinter, CreateFile true, the global printer, resolutions of the screen, a
  // default printer setup.
  TRyxOutput();
  ~TRyxOutput() override;

  // Printer page set-up: resolution from the device, MM_ANISOTROPIC, OnPrintOffset, and the
  // viewport origin that puts logical (0, 0) on the paper's corner moved by the print offsets.
  // Does nothing unless the destination is rdPrinter.
  void FixupPage();
  // Opens the document and its first page on the destination. On the printer an exception
  // raised after the job started aborts the job before it passes on.
  void BeginDoc();
  // Ends the document: the printer's job (an EPrinter failure is kept in ExceptionText, not
  // raised), the page file's end (written to FileName when asked; a preview's file passes to the
  // viewer).
  void EndDoc();
  // EndPage, then StartPage.
  void NewPage();
  void EndPage();
  // Opens the second and later pages (the first is opened by BeginDoc).
  void StartPage();
  // Drops the printer's job; page files are ended with the pages made so far.
  void Abort();

  TRyxDestination Destination() const { return FDestination; }
  void SetDestination(TRyxDestination Value);
  TRyxCanvas& RyxCanvas() const { return *FRyxCanvas; }
  // The printer's device context for rdPrinter (null while it is not printing), else FHandle.
  platform::HDC GetHandle() const;
  platform::HDC Handle() const { return GetHandle(); }
  platform::TPrinter* Printer() const { return FPrinter; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  // The page file of the current document (page-file destinations), null when none is held.
  TRyxRyxFile* RyxFile() const { return FRyxFile.get(); }
  // The caller takes the page file; the driver holds none afterwards and its canvas draws
  // nothing into page files until the next BeginDoc.
  std::unique_ptr<TRyxRyxFile> ReleaseRyxFile();
  // The viewer opened for rdPreview; null when none was opened or it has been freed.
  TRyxOutputViewer* RyxViewer() const;
  int PixelsPerInchX() const { return FPixelsPerInchX; }
  void SetPixelsPerInchX(int Value) { FPixelsPerInchX = Value; }
  int PixelsPerInchY() const { return FPixelsPerInchY; }
  void SetPixelsPerInchY(int Value) { FPixelsPerInchY = Value; }
  TRyxPrinterSetup& RyxPrinterSetup() const { return *FRyxPrinterSetup; }
  // Copies Value into the owned setup.
  void SetRyxPrinterSetup(const TRyxPrinterSetup& Value);
  // Progress of the run in percent, copied into the page file at each page.
  double LoadPercent() const { return FLoadPercent; }
  void SetLoadPercent(double Value) { FLoadPercent = static_cast<float>(Value); }
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& Value) { FDescription = Value; }
  bool CreateFile() const { return FCreateFile; }
  void SetCreateFile(bool Value) { FCreateFile = Value; }
  const QString& ExceptionText() const { return FExceptionText; }

private:
  void BeginPrinterDoc();
  // The built-in PDF printer writes into a file: unless the caller named it (the printer's
  // OutputFile), the user chooses it, the job's title as the default ("TITLE.pdf", or
  // "TITLE (2).pdf"... when that exists), and is asked before an existing file is replaced.
  // Declining ends the print silently (EAbort). Where nobody can answer (no display), the job
  // goes to the default without a question.
  void AskPdfFileName();
  // The file chosen above was for this job only: the printer's next job chooses again.
  void ForgetPdfFileName();
  void BeginFileDoc();
  void BindCanvas();

  platform::TPrinter* FPrinter = nullptr;
  TRyxDestination FDestination = rdPrinter;
  std::unique_ptr<TRyxCanvas> FRyxCanvas;
  platform::HDC FHandle = nullptr;
  // A printer job this driver started and has not ended or aborted.
  bool FPrinting = false;
  bool FPdfFileChosen = false; // AskPdfFileName set the printer's OutputFile
  QString FFileName;
  std::unique_ptr<TRyxRyxFile> FRyxFile;
  std::unique_ptr<TRyxPrinterSetup> FRyxPrinterSetup;
  int FPixelsPerInchX = 96;
  int FPixelsPerInchY = 96;
  float FLoadPercent = 0;
  TRyxOutputViewer* FRyxViewer = nullptr;
  platform::TComponentRef<platform::TComponent> FViewerComponent;
  QString FDescription;
  bool FCreateFile = true;
  QString FExceptionText;
};

// ---------------------------------------------------------------------------------------------
// TRyxCanvas: the device-independent canvas

class TRyxCanvas : public platform::TObject {
  RYX_CLASS(TRyxCanvas, platform::TObject)
public:
  // Destination rdPrinter, no device context, the screen's resolution; font, pen and brush with
  // their defaults, their descriptions mirrored in the LOG records.
  TRyxCanvas();
  ~TRyxCanvas() override;

  // ----- drawing -----------------------------------------------------------------------------

  void SetTextAlign(std::uint16_t Flags);
  // An empty text draws nothing on a device but is recorded in a page file.
  void Textout(int X, int Y, const QString& Text);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void PTextOut(int X, int Y, QStringView Text);
  void ExtTextout(int X, int Y, std::uint16_t Options, const platform::TRect& Rect,
                  QStringView Text);
  // Text clipped to Rect; opaque unless the brush is clear.
  void TextRect(const platform::TRect& Rect, int X, int Y, const QString& Text);
  void FillRect(const platform::TRect& Rect);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  // Nothing for a null or empty graphic.
  void Draw(int X, int Y, platform::TGraphic* Graphic);
  void StretchDraw(const platform::TRect& Rect, platform::TGraphic* Graphic);
  void ShadeRect(const platform::TRect& Rect, TRyxShadePercent Shade);
  // Font escapement := Angle (degrees) x 10, applied like any font change.
  void SetFontAngle(int Angle);
  // The value is passed on unchanged (no colour conversion).
  void SetBkColor(int bkColor);
  void TextJustify(const platform::TRect& Rect, int X, int Y, const QString& Text,
                   bool EndParagraph, const platform::TRect& FullRect);
  // Bitmap files; nothing for a null stream or one of no positive size.
  void DrawBitmap(int X, int Y, platform::TStream* Stream);
  void StretchDrawBitmap(const platform::TRect& Rect, platform::TStream* Stream);
  // Rich text: the characters StartPos..EndPos (-1: to the end) of the stream drawn into Rect
  // on a device context, recorded into a page file. Nothing for a null or empty stream.
  void RtfDraw(const platform::TRect& Rect, platform::TStream* Stream, int StartPos, int EndPos,
               bool SetDefFont);
  void DrawCheckBox(const platform::TRect& Rect, TRyxCheckStyle CheckStyle, platform::TColor Color,
                    int Thickness);
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void DrawShapeType(TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4,
                     int Y4);
  void Polygon(std::span<const platform::TPoint> Points);
  void Polyline(std::span<const platform::TPoint> Points);
  void PolyDrawType(TRyxPolyType pt, std::span<const platform::TPoint> Points);
  // Bar codes: element widths in pixels, or 1/1000 inch with Inches.
  void Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                        bool Inches, bool Vertical, const QString& BarData);
  void Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                        bool Inches, bool Vertical, const QString& BarData);

  // ----- state -------------------------------------------------------------------------------

  platform::TFont& Font() const { return *FFont; }
  platform::TPen& Pen() const { return *FPen; }
  platform::TBrush& Brush() const { return *FBrush; }
  // Assign the value to the owned object; pen and brush are then forwarded in every case.
  void SetFont(platform::TFont* Value);
  void SetPen(platform::TPen* Value);
  void SetBrush(platform::TBrush* Value);
  const platform::LOGFONTW& LogFont() const { return FLogFont; }
  // Stores the record with its height taken from the font's point size at PixelsPerInchY, drops
  // the realised font and forwards the font to the destination.
  void SetLogFont(const platform::LOGFONTW& LogFont);
  const platform::LOGPEN& LogPen() const { return FLogPen; }
  const platform::LOGBRUSH& LogBrush() const { return FLogBrush; }
  // Store the record and drop the realised object; not forwarded.
  void SetLogPen(const platform::LOGPEN& LogPen);
  void SetLogBrush(const platform::LOGBRUSH& LogBrush);
  // rdPrinter: selects the realised font and the font's colour; page files: records the font.
  void FontChanged();
  void UpdateFont();
  void UpdatePen();
  void UpdateBrush();

  platform::HDC Handle() const { return FHandle; }
  // Drops the realised objects (on the old context) and binds the canvas to DC.
  void SetHandle(platform::HDC DC);
  TRyxOutput* RyxOutput() const { return FRyxOutput; }
  void SetRyxOutput(TRyxOutput* Value) { FRyxOutput = Value; }
  TRyxDestination Destination() const { return FDestination; }
  void SetDestination(TRyxDestination Value) { FDestination = Value; }
  int PixelsPerInchX() const { return FPixelsPerInchX; }
  void SetPixelsPerInchX(int Value) { FPixelsPerInchX = Value; }
  int PixelsPerInchY() const { return FPixelsPerInchY; }
  void SetPixelsPerInchY(int Value) { FPixelsPerInchY = Value; }

  // The realised objects, made on demand from the LOG records.
  platform::HFONT GetSelectFont();
  platform::HBRUSH GetSelectBrush();
  platform::HPEN GetSelectPen();
  // Replace the realised object (the old one is deselected and deleted first).
  void SetSelectFont(platform::HFONT Value);
  void SetSelectBrush(platform::HBRUSH Value);
  void SetSelectPen(platform::HPEN Value);

private:
  // The device context that drawing goes to (rdPrinter with a context), else null.
  platform::HDC Dc() const;
  // The page file that records go to (page-file destinations with a file held), else null. A
  // file that was taken away mid-document counts as nowhere.
  TRyxRyxFile* File() const;
  void AttachNotifications();
  void DetachNotifications();
  // Drops one realised object: the stock object goes into the context first.
  void DropSelected(platform::HGDIOBJ& Slot, int StockObject);
  void PictureColors(platform::HDC DC);
  void PrintBarcode(bool Code39, int Left, int Top, int Width, int Height, int NarrowWidth,
                    int WideWidth, bool Inches, bool Vertical, const QString& BarData);

  TRyxOutput* FRyxOutput = nullptr;
  std::unique_ptr<platform::TFont> FFont;
  std::unique_ptr<platform::TBrush> FBrush;
  std::unique_ptr<platform::TPen> FPen;
  platform::HDC FHandle = nullptr;
  TRyxDestination FDestination = rdPrinter;
  int FPixelsPerInchX = 96;
  int FPixelsPerInchY = 96;
  platform::LOGFONTW FLogFont;
  platform::LOGPEN FLogPen;
  platform::LOGBRUSH FLogBrush;
  platform::HGDIOBJ FSelectFont = 0;
  platform::HGDIOBJ FSelectBrush = 0;
  platform::HGDIOBJ FSelectPen = 0;
};

} // namespace ryx
