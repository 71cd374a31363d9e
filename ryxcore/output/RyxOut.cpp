// The output driver and the device-independent canvas (see RyxOut.h).
#include "ryxcore/output/RyxOut.h"

#include "ryxcore/output/RyxCtrl.h"
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxImg.h"
#include "ryxcore/output/RyxRtfP.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/forms/UiServices.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/printers/PdfFilePrinter.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace ryx {

using platform::HDC;
using platform::TRect;

// Read by FixupPage at every printer page set-up, after OnPrintOffset has run.
int PrintOffsetX = 0;
int PrintOffsetY = 0;
TRyxPrintOffsetEvent OnPrintOffset = nullptr;

namespace {

// The print offsets are given in 1/300 inch.
constexpr int PrintOffsetUnitsPerInch = 300;

// The function-local static is built on first use and holds an empty function until
// SetRyxViewerFactory installs one.
TRyxViewerFactory& ViewerFactory() {
  static TRyxViewerFactory factory;
  return factory;
}

// The destinations whose drawing is recorded into a TRyxRyxFile rather than sent to a device
// context.
bool IsPageFile(TRyxDestination Destination) {
  return Destination == rdRyxFile || Destination == rdPreview;
}

// The folder of the PDF file last chosen in this process: the next question opens there.
QString& LastPdfFolder() {
  // Shared by every driver in the process; it stays empty until a file has been chosen in the
  // dialog.
  static QString folder;
  return folder;
}

} // namespace

// The answer may be empty; passing it back later restores the earlier state.
TRyxViewerFactory SetRyxViewerFactory(TRyxViewerFactory Factory) {
  TRyxViewerFactory previous = std::move(ViewerFactory());
  ViewerFactory() = std::move(Factory);
  return previous;
}

// ---------------------------------------------------------------------------------------------
// TRyxOutput

TRyxOutput::TRyxOutput()
    : FPrinter(platform::Printer()), FRyxCanvas(std::make_unique<TRyxCanvas>()),
      FRyxPrinterSetup(std::make_unique<TRyxPrinterSetup>()),
      FPixelsPerInchX(platform::ScreenPixelsPerInch()),
      FPixelsPerInchY(platform::ScreenPixelsPerInch()) {}

// The canvas deletes its realised objects while the printer's context still exists, before the job
// can be dropped.
TRyxOutput::~TRyxOutput() {
  FRyxCanvas->SetHandle(nullptr);
  // A job this driver started and nobody ended would keep the printer busy for every later
  // document: drop it.
  if (FPrinting && FPrinter->Printing()) FPrinter->Abort();
}

void TRyxOutput::SetDestination(TRyxDestination Value) {
  // The canvas keeps its own copy of the destination for routing, so both must change together
  // here.
  FDestination = Value;
  FRyxCanvas->SetDestination(Value);
}

HDC TRyxOutput::GetHandle() const {
  // For the printer, FHandle is ignored and the context comes from the printer, but only while
  // this driver's job runs.
  if (FDestination == rdPrinter) return FPrinting ? &FPrinter->Handle() : nullptr;
  return FHandle;
}

std::unique_ptr<TRyxRyxFile> TRyxOutput::ReleaseRyxFile() {
  return std::move(FRyxFile);
}

TRyxOutputViewer* TRyxOutput::RyxViewer() const {
  // FViewerComponent is a component reference, so this answers null once the viewer's component
  // has been freed.
  return FViewerComponent.Get() ? FRyxViewer : nullptr;
}

void TRyxOutput::SetRyxPrinterSetup(const TRyxPrinterSetup& Value) {
  FRyxPrinterSetup->Assign(const_cast<TRyxPrinterSetup*>(&Value));
}

void TRyxOutput::FixupPage() {
  if (FDestination != rdPrinter) return;
  HDC dc = GetHandle();
  if (!dc) return;
  const int dpiX = dc->GetDeviceCaps(platform::LOGPIXELSX);
  const int dpiY = dc->GetDeviceCaps(platform::LOGPIXELSY);
  // The driver's resolution becomes the device's, and BindCanvas later passes it on to the canvas.
  FPixelsPerInchX = dpiX;
  FPixelsPerInchY = dpiY;
  dc->SetMapMode(platform::MM_ANISOTROPIC);
  // Called before the offsets are read, so that any values it sets apply to this page.
  if (OnPrintOffset) OnPrintOffset();
  // Logical (0, 0) becomes the paper's corner (the device's origin is the printable area's),
  // moved by the print offsets.
  const int x =
      platform::MulDiv(PrintOffsetX, dpiX, PrintOffsetUnitsPerInch) -
      static_cast<int>(platform::Round(FPixelsPerInchX * FRyxPrinterSetup->LeftPrintArea()));
  const int y =
      platform::MulDiv(PrintOffsetY, dpiY, PrintOffsetUnitsPerInch) -
      static_cast<int>(platform::Round(FPixelsPerInchY * FRyxPrinterSetup->TopPrintArea()));
  dc->SetViewportOrgEx(x, y);
}

void TRyxOutput::BeginDoc() {
  FLoadPercent = 0;
  // A viewer from an earlier document is forgotten; only rdPreview opens a new one in
  // BeginFileDoc.
  FRyxViewer = nullptr;
  FViewerComponent = nullptr;
  switch (FDestination) {
  case rdPrinter:
    BeginPrinterDoc();
    break;
  case rdRyxFile:
  case rdPreview:
    BeginFileDoc();
    break;
  case rdNoWhere:
    break;
  }
  // Bound after the destination is opened, so the canvas gets the new context (or none) and the
  // resolution set by FixupPage.
  BindCanvas();
}

void TRyxOutput::AskPdfFileName() {
  // Does nothing when the caller already named an output file or when the printer is not the
  // built-in PDF printer.
  if (!FPrinter->OutputFile().isEmpty() ||
      FPrinter->PrinterName() != QString::fromUtf16(platform::PdfPrinterName))
    return;
  // Without a display nobody could answer, and only the main thread shows windows: the job
  // goes to the free name as it stands.
  QString fileName = platform::FreePdfFileNameForJob({FPrinter->Title(), {}});
  const QCoreApplication* app = QCoreApplication::instance();
  // Without an application instance, the current thread counts as the main thread.
  const bool mainThread = !app || QThread::currentThread() == app->thread();
  if (mainThread && platform::UiServices().CanAsk()) {
    platform::TFileDialogRequest request;
    request.Save = true;
    request.Title = QStringLiteral("Print to PDF file");
    request.Filter = QStringLiteral("PDF File (*.pdf)|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    request.FileName = fileName;
    // Only the folder is reused; the file name still comes from the job's title.
    if (!LastPdfFolder().isEmpty())
      request.FileName = QDir(LastPdfFolder()).filePath(QFileInfo(fileName).fileName());
    request.OverwritePrompt = true;
    // Cancelling or an empty name throws EAbort before the job starts; FPdfFileChosen is still
    // false, so there is nothing to forget.
    if (!platform::UiServices().ExecuteFileDialog(request) || request.FileName.isEmpty())
      throw platform::EAbort();
    fileName = request.FileName;
    LastPdfFolder() = QFileInfo(fileName).absolutePath();
  }
  FPrinter->SetOutputFile(fileName);
  // Marks the output file as set here, so ForgetPdfFileName clears it and a name the caller set is
  // never cleared.
  FPdfFileChosen = true;
}

void TRyxOutput::ForgetPdfFileName() {
  // Clears the flag and acts only if it was set, so a second call does nothing.
  if (std::exchange(FPdfFileChosen, false)) FPrinter->SetOutputFile(QString());
}

void TRyxOutput::BeginPrinterDoc() {
  FRyxPrinterSetup->SetData();
  FRyxPrinterSetup->GetData();
  FPrinter->SetTitle(FDescription.isEmpty() ? QString::fromLatin1(RyxUntitledReport)
                                            : FDescription);
  AskPdfFileName();
  try {
    // If starting the job fails, no job exists and FPrinting stays false; only the chosen file
    // name is dropped.
    FPrinter->BeginDoc();
  } catch (...) {
    ForgetPdfFileName();
    throw;
  }
  // Set only once the job exists; from here on a failure goes through Abort, which drops the job.
  FPrinting = true;
  try {
    FHandle = &FPrinter->Handle();
    FixupPage();
  } catch (...) {
    Abort();
    throw;
  }
}

void TRyxOutput::BeginFileDoc() {
  // The previous document's file is freed before a new one is built.
  FRyxFile.reset();
  auto file = std::make_unique<TRyxRyxFile>();
  // CreateFile applies only to a named rdRyxFile; a preview, or a file with no name, keeps the
  // file's own setting.
  if (FDestination == rdRyxFile && !FFileName.isEmpty()) file->SetCreateFile(FCreateFile);
  file->SetFileName(FFileName);
  file->SetDescription(FDescription);
  // Page files have no device context, so GetHandle answers null for them.
  FHandle = nullptr;
  FRyxPrinterSetup->SetData();
  FRyxPrinterSetup->GetData();
  file->SetRyxPrinterSetup(*FRyxPrinterSetup);
  file->SetPixelsPerInchX(FPixelsPerInchX);
  file->SetPixelsPerInchY(FPixelsPerInchY);
  // If BeginDoc throws, FRyxFile stays null and the canvas records nothing.
  file->BeginDoc();
  FRyxFile = std::move(file);
  if (FDestination != rdPreview) return;
  // With no factory, or a factory that answers null, the preview is generated into the file the
  // driver keeps.
  if (const TRyxViewerFactory& factory = ViewerFactory()) {
    FRyxViewer = factory(*this);
    if (FRyxViewer) {
      // Kept as a component reference so that RyxViewer notices when the viewer has been freed.
      FViewerComponent = FRyxViewer->ViewerComponent();
      FRyxViewer->SetGenerating(true);
      // The viewer gets a plain pointer; the driver keeps ownership until EndDoc hands the file
      // over.
      FRyxViewer->SetRyxFile(FRyxFile.get());
      FRyxViewer->Show();
    }
  }
}

void TRyxOutput::BindCanvas() {
  FRyxCanvas->SetRyxOutput(this);
  FRyxCanvas->SetHandle(GetHandle());
  FRyxCanvas->SetPixelsPerInchX(FPixelsPerInchX);
  FRyxCanvas->SetPixelsPerInchY(FPixelsPerInchY);
}

void TRyxOutput::StartPage() {
  switch (FDestination) {
  case rdPrinter:
    // Without a running job there is no page to open.
    if (!FPrinting) return;
    // The old page's context may go with the new page: the canvas lets go of it first.
    FRyxCanvas->SetHandle(nullptr);
    FPrinter->NewPage();
    FHandle = &FPrinter->Handle();
    FixupPage();
    BindCanvas();
    // Each printer page is a fresh device context: select the canvas's tools again.
    FRyxCanvas->FontChanged();
    // SetHandle(nullptr) dropped the realised pen and brush, so these calls create them again from
    // the LOG records.
    FHandle->SelectObject(FRyxCanvas->GetSelectPen());
    FHandle->SelectObject(FRyxCanvas->GetSelectBrush());
    break;
  case rdRyxFile:
  case rdPreview:
    // Nothing happens when the file was taken away or has already ended.
    if (!FRyxFile || !FRyxFile->Running()) return;
    // The setup is copied before each page so that a change made between pages is recorded with
    // the new page.
    FRyxFile->SetRyxPrinterSetup(*FRyxPrinterSetup);
    FRyxFile->NewPage();
    FRyxFile->SetPercentDone(FLoadPercent);
    break;
  case rdNoWhere:
    break;
  }
}

void TRyxOutput::EndPage() {
  // The page's device context ends with the page: let go of the canvas's tools while it lives.
  if (FDestination == rdPrinter && FPrinting) FRyxCanvas->SetHandle(nullptr);
}

void TRyxOutput::NewPage() {
  EndPage();
  StartPage();
}

void TRyxOutput::EndDoc() {
  // The percentage reads 100 whatever the destination, even when nothing was open.
  FLoadPercent = 100;
  // Realised objects are deleted while the printer's context still exists.
  FRyxCanvas->SetHandle(nullptr);
  switch (FDestination) {
  case rdPrinter:
    FHandle = nullptr;
    if (!FPrinting) return;
    FPrinting = false;
    // When the printer has no job any more, only the chosen file name is dropped.
    if (!FPrinter->Printing()) return ForgetPdfFileName();
    try {
      FPrinter->EndDoc();
    } catch (const platform::EPrinter& e) {
      FExceptionText = e.Message();
    }
    ForgetPdfFileName();
    break;
  case rdRyxFile:
  case rdPreview:
    if (!FRyxFile) return;
    // A file that has already ended is not ended twice, but its percentage is still set to 100.
    if (FRyxFile->Running()) FRyxFile->EndDoc();
    FRyxFile->SetPercentDone(100);
    if (FDestination == rdPreview) {
      // When the viewer has been freed, the file stays with the driver, and callers can take it
      // with ReleaseRyxFile.
      if (TRyxOutputViewer* viewer = RyxViewer()) {
        // After this the driver holds no file, and RyxFile answers null.
        viewer->TakeRyxFile(std::move(FRyxFile));
        viewer->SetGenerating(false);
      }
    }
    break;
  case rdNoWhere:
    break;
  }
}

void TRyxOutput::Abort() {
  FRyxCanvas->SetHandle(nullptr);
  if (FDestination == rdPrinter) {
    FHandle = nullptr;
    // FPrinting is cleared before the printer aborts, so neither a later EndDoc nor the destructor
    // touches the job again.
    const bool printing = FPrinting;
    FPrinting = false;
    if (printing && FPrinter->Printing()) FPrinter->Abort();
    ForgetPdfFileName();
    return;
  }
  // Page files keep the pages made so far and end through EndDoc, a preview's file going to its
  // viewer.
  EndDoc();
}

// ---------------------------------------------------------------------------------------------
// TRyxCanvas: state

TRyxCanvas::TRyxCanvas()
    : FFont(std::make_unique<platform::TFont>()), FBrush(std::make_unique<platform::TBrush>()),
      FPen(std::make_unique<platform::TPen>()), FPixelsPerInchX(platform::ScreenPixelsPerInch()),
      FPixelsPerInchY(platform::ScreenPixelsPerInch()) {
  // The LOG records start from the default objects, so they are valid before any change.
  FLogFont = FFont->LogFont();
  FLogPen = FPen->LogPen();
  FLogBrush = FBrush->LogBrush();
  // Attached last, once every record holds a value.
  AttachNotifications();
}

TRyxCanvas::~TRyxCanvas() {
  SetHandle(nullptr);
  DetachNotifications();
}

void TRyxCanvas::AttachNotifications() {
  // The lambdas capture this; the destructor detaches them before the objects are freed.
  FFont->OnChange = [this](platform::TObject*) { UpdateFont(); };
  FPen->OnChange = [this](platform::TObject*) { UpdatePen(); };
  FBrush->OnChange = [this](platform::TObject*) { UpdateBrush(); };
}

void TRyxCanvas::DetachNotifications() {
  FFont->OnChange = nullptr;
  FPen->OnChange = nullptr;
  FBrush->OnChange = nullptr;
}

HDC TRyxCanvas::Dc() const {
  // A context set while the destination is not rdPrinter is never drawn to.
  return FDestination == rdPrinter ? FHandle : nullptr;
}

TRyxRyxFile* TRyxCanvas::File() const {
  if (!IsPageFile(FDestination) || !FRyxOutput) return nullptr;
  TRyxRyxFile* file = FRyxOutput->RyxFile();
  // A file that has ended is treated like no file, so drawing after its EndDoc records nothing.
  return file && file->Running() ? file : nullptr;
}

void TRyxCanvas::SetFont(platform::TFont* Value) {
  // No explicit forwarding follows: the font reaches the destination only through its change
  // notification, unlike the pen and brush.
  if (Value) FFont->Assign(Value);
}

void TRyxCanvas::SetPen(platform::TPen* Value) {
  // Assigned quietly and forwarded once, whether or not anything changed.
  DetachNotifications();
  if (Value) FPen->Assign(Value);
  AttachNotifications();
  // Forwarded once here because the notification was detached during Assign.
  UpdatePen();
}

void TRyxCanvas::SetBrush(platform::TBrush* Value) {
  DetachNotifications();
  if (Value) FBrush->Assign(Value);
  AttachNotifications();
  UpdateBrush();
}

void TRyxCanvas::UpdateFont() {
  SetLogFont(FFont->LogFont());
}

void TRyxCanvas::SetLogFont(const platform::LOGFONTW& LogFont) {
  FLogFont = LogFont;
  // The height follows the point size: Size 10 at 600 dpi gives -MulDiv(10, 600, 72) = -83, and
  // the negative sign asks GDI for the character height.
  FLogFont.lfHeight = -platform::MulDiv(FFont->Size(), FPixelsPerInchY, 72);
  // The old realised font is deleted, so the next GetSelectFont builds one from the new record.
  SetSelectFont(0);
  FontChanged();
}

void TRyxCanvas::FontChanged() {
  if (HDC dc = Dc()) {
    // GetSelectFont realises the font from FLogFont if none exists.
    dc->SelectObject(GetSelectFont());
    dc->SetTextColor(platform::ColorToRGB(FFont->Color()));
  } else if (TRyxRyxFile* file = File()) {
    file->SetLogFont(FFont.get(), FLogFont);
  }
}

void TRyxCanvas::UpdatePen() {
  SetLogPen(FPen->LogPen());
  if (HDC dc = Dc())
    dc->SelectObject(GetSelectPen());
  else if (TRyxRyxFile* file = File())
    file->SetPen(FPen.get());
}

void TRyxCanvas::UpdateBrush() {
  SetLogBrush(FBrush->LogBrush());
  if (HDC dc = Dc()) {
    dc->SelectObject(GetSelectBrush());
    dc->SetBkColor(platform::ColorToRGB(FBrush->Color()));
    // A solid brush makes text backgrounds opaque; any other style makes them transparent.
    dc->SetBkMode(FBrush->Style() == platform::bsSolid ? platform::OPAQUE : platform::TRANSPARENT);
  } else if (TRyxRyxFile* file = File()) {
    file->SetBrush(FBrush.get());
  }
}

void TRyxCanvas::SetLogPen(const platform::LOGPEN& LogPen) {
  FLogPen = LogPen;
  // Deleting the realised pen is enough, because GetSelectPen rebuilds it from the record on
  // demand.
  SetSelectPen(0);
}

void TRyxCanvas::SetLogBrush(const platform::LOGBRUSH& LogBrush) {
  FLogBrush = LogBrush;
  SetSelectBrush(0);
}

void TRyxCanvas::DropSelected(platform::HGDIOBJ& Slot, int StockObject) {
  // An empty slot means nothing was realised, so there is nothing to delete.
  if (!Slot) return;
  // The stock object replaces ours in the context before the delete, so no object is deleted while
  // it is selected.
  if (FHandle) FHandle->SelectObject(platform::GetStockObject(StockObject));
  platform::DeleteObject(Slot);
  Slot = 0;
}

void TRyxCanvas::SetSelectFont(platform::HFONT Value) {
  DropSelected(FSelectFont, platform::SYSTEM_FONT);
  FSelectFont = Value;
}

void TRyxCanvas::SetSelectBrush(platform::HBRUSH Value) {
  DropSelected(FSelectBrush, platform::NULL_BRUSH);
  FSelectBrush = Value;
}

void TRyxCanvas::SetSelectPen(platform::HPEN Value) {
  DropSelected(FSelectPen, platform::BLACK_PEN);
  FSelectPen = Value;
}

platform::HFONT TRyxCanvas::GetSelectFont() {
  // Created on first demand and kept until a Set call or SetHandle drops it; the brush and the pen
  // follow the same rule.
  if (!FSelectFont) FSelectFont = platform::CreateFontIndirectW(FLogFont);
  return FSelectFont;
}

platform::HBRUSH TRyxCanvas::GetSelectBrush() {
  if (!FSelectBrush) FSelectBrush = platform::CreateBrushIndirect(FLogBrush);
  return FSelectBrush;
}

platform::HPEN TRyxCanvas::GetSelectPen() {
  if (!FSelectPen) FSelectPen = platform::CreatePenIndirect(FLogPen);
  return FSelectPen;
}

void TRyxCanvas::SetHandle(HDC DC) {
  DetachNotifications();
  // The realised objects are deselected from the old context before FHandle moves to DC.
  SetSelectFont(0);
  SetSelectBrush(0);
  SetSelectPen(0);
  AttachNotifications();
  FHandle = DC;
}

// ---------------------------------------------------------------------------------------------
// TRyxCanvas: drawing

void TRyxCanvas::SetTextAlign(std::uint16_t Flags) {
  if (HDC dc = Dc())
    dc->SetTextAlign(Flags);
  else if (TRyxRyxFile* file = File())
    file->SetTextAlign(Flags);
}

void TRyxCanvas::Textout(int X, int Y, const QString& Text) {
  if (HDC dc = Dc()) {
    // On a device an empty text is skipped, while a page file still records it.
    if (!Text.isEmpty()) dc->TextOutW(X, Y, Text);
  } else if (TRyxRyxFile* file = File()) {
    file->Textout(X, Y, Text);
  }
}

void TRyxCanvas::MoveTo(int X, int Y) {
  if (HDC dc = Dc())
    dc->MoveToEx(X, Y);
  else if (TRyxRyxFile* file = File())
    file->MoveTo(X, Y);
}

void TRyxCanvas::LineTo(int X, int Y) {
  if (HDC dc = Dc())
    dc->LineTo(X, Y);
  else if (TRyxRyxFile* file = File())
    file->LineTo(X, Y);
}

void TRyxCanvas::PTextOut(int X, int Y, QStringView Text) {
  if (HDC dc = Dc())
    dc->TextOutW(X, Y, Text);
  else if (TRyxRyxFile* file = File())
    file->PTextout(X, Y, Text);
}

void TRyxCanvas::ExtTextout(int X, int Y, std::uint16_t Options, const TRect& Rect,
                            QStringView Text) {
  if (HDC dc = Dc())
    dc->ExtTextOutW(X, Y, Options, &Rect, Text);
  else if (TRyxRyxFile* file = File())
    file->ExtTextout(X, Y, Options, Rect, Text);
}

void TRyxCanvas::TextRect(const TRect& Rect, int X, int Y, const QString& Text) {
  if (HDC dc = Dc()) {
    std::uint32_t options = platform::ETO_CLIPPED;
    // ETO_OPAQUE fills the rectangle behind the text with the background colour unless the brush
    // is clear.
    if (FBrush->Style() != platform::bsClear) options |= platform::ETO_OPAQUE;
    dc->ExtTextOutW(X, Y, options, &Rect, Text);
  } else if (TRyxRyxFile* file = File()) {
    file->TextRect(Rect, X, Y, Text);
  }
}

void TRyxCanvas::FillRect(const TRect& Rect) {
  if (HDC dc = Dc())
    dc->FillRect(Rect, GetSelectBrush());
  else if (TRyxRyxFile* file = File())
    file->FillRect(Rect);
}

void TRyxCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (HDC dc = Dc())
    dc->Rectangle(X1, Y1, X2, Y2);
  else if (TRyxRyxFile* file = File())
    file->Rectangle(X1, Y1, X2, Y2);
}

void TRyxCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  if (HDC dc = Dc())
    dc->RoundRect(X1, Y1, X2, Y2, X3, Y3);
  else if (TRyxRyxFile* file = File())
    file->RoundRect(X1, Y1, X2, Y2, X3, Y3);
}

void TRyxCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  if (HDC dc = Dc())
    dc->Ellipse(X1, Y1, X2, Y2);
  else if (TRyxRyxFile* file = File())
    file->Ellipse(X1, Y1, X2, Y2);
}

void TRyxCanvas::PictureColors(HDC DC) {
  // Set before bitmaps and rich text so that their two-colour parts take the brush and font
  // colours.
  DC->SetBkColor(platform::ColorToRGB(FBrush->Color()));
  DC->SetTextColor(platform::ColorToRGB(FFont->Color()));
}

void TRyxCanvas::Draw(int X, int Y, platform::TGraphic* Graphic) {
  // A null or empty graphic is skipped on every destination, including page files.
  if (!Graphic || Graphic->Empty()) return;
  if (HDC dc = Dc()) {
    PictureColors(dc);
    RyxDrawBitMap(dc, X, Y, Graphic);
  } else if (TRyxRyxFile* file = File()) {
    file->Draw(X, Y, Graphic);
  }
}

void TRyxCanvas::StretchDraw(const TRect& Rect, platform::TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  if (HDC dc = Dc()) {
    PictureColors(dc);
    RyxStretchDrawBitMap(dc, Rect, Graphic);
  } else if (TRyxRyxFile* file = File()) {
    file->StretchDraw(Rect, Graphic);
  }
}

void TRyxCanvas::ShadeRect(const TRect& Rect, TRyxShadePercent Shade) {
  if (HDC dc = Dc())
    RyxShadeRect(dc, Rect, Shade);
  else if (TRyxRyxFile* file = File())
    file->ShadeRect(Rect, Shade);
}

void TRyxCanvas::SetFontAngle(int Angle) {
  // Example: an Angle of 90 gives an escapement of 900, in tenths of a degree; SetLogFont then
  // recomputes the height and forwards the font.
  FLogFont.lfEscapement = Angle * 10;
  SetLogFont(FLogFont);
}

void TRyxCanvas::SetBkColor(int bkColor) {
  if (HDC dc = Dc())
    dc->SetBkColor(static_cast<platform::COLORREF>(bkColor));
  else if (TRyxRyxFile* file = File())
    file->SetBkColor(bkColor);
}

void TRyxCanvas::TextJustify(const TRect& Rect, int X, int Y, const QString& Text,
                             bool EndParagraph, const TRect& FullRect) {
  if (HDC dc = Dc())
    RyxTextJustify(dc, Rect, X, Y, Text, EndParagraph, FullRect);
  else if (TRyxRyxFile* file = File())
    file->TextJustify(Rect, X, Y, Text, EndParagraph, FullRect);
}

void TRyxCanvas::DrawBitmap(int X, int Y, platform::TStream* Stream) {
  if (!Stream || Stream->Size() <= 0) return;
  if (HDC dc = Dc()) {
    PictureColors(dc);
    TRyxBitmap bitmap;
    // Rewound so the whole bitmap loads even if the stream was left at its end.
    Stream->Seek(0, platform::soBeginning);
    bitmap.LoadFromStream(Stream);
    bitmap.Draw(dc, X, Y);
  } else if (TRyxRyxFile* file = File()) {
    file->DrawBitmap(X, Y, *Stream);
  }
}

void TRyxCanvas::StretchDrawBitmap(const TRect& Rect, platform::TStream* Stream) {
  if (!Stream || Stream->Size() <= 0) return;
  if (HDC dc = Dc()) {
    PictureColors(dc);
    TRyxBitmap bitmap;
    Stream->Seek(0, platform::soBeginning);
    bitmap.LoadFromStream(Stream);
    bitmap.StretchDraw(dc, Rect);
  } else if (TRyxRyxFile* file = File()) {
    file->StretchDrawBitmap(Rect, *Stream);
  }
}

void TRyxCanvas::RtfDraw(const TRect& Rect, platform::TStream* Stream, int StartPos, int EndPos,
                         bool SetDefFont) {
  if (!Stream || Stream->Size() <= 0) return;
  if (HDC dc = Dc()) {
    // The rich-text drawer takes the canvas's font, resolution and target rectangle before it
    // loads the stream and prints.
    TRyxRtfDraw draw;
    draw.SetFont(FFont.get());
    draw.SetDefaultFont = SetDefFont;
    draw.RangeStart = StartPos;
    draw.RangeEnd = EndPos;
    draw.PixelsPerInchX = FPixelsPerInchX;
    draw.PixelsPerInchY = FPixelsPerInchY;
    draw.OutRect = Rect;
    draw.SetHandle(dc);
    draw.LoadFromStream(*Stream);
    // The colours are set after loading and right before printing, on the same context.
    PictureColors(dc);
    draw.Print();
  } else if (TRyxRyxFile* file = File()) {
    file->RtfDraw(Rect, *Stream, StartPos, EndPos, SetDefFont);
  }
}

void TRyxCanvas::DrawCheckBox(const TRect& Rect, TRyxCheckStyle CheckStyle, platform::TColor Color,
                              int Thickness) {
  if (HDC dc = Dc())
    RyxDrawCheckBox(dc, Rect, CheckStyle, Color, Thickness);
  else if (TRyxRyxFile* file = File())
    file->DrawCheckBox(Rect, CheckStyle, Color, Thickness);
}

void TRyxCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  // Arc, Chord and Pie differ only in the type tag passed to DrawShapeType.
  DrawShapeType(dtArc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRyxCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  DrawShapeType(dtChord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRyxCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  DrawShapeType(dtPie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRyxCanvas::DrawShapeType(TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3,
                               int X4, int Y4) {
  if (HDC dc = Dc())
    RyxDrawShapeType(dc, dt, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  else if (TRyxRyxFile* file = File())
    file->DrawShapeType(dt, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRyxCanvas::Polygon(std::span<const platform::TPoint> Points) {
  PolyDrawType(ptPolygon, Points);
}

void TRyxCanvas::Polyline(std::span<const platform::TPoint> Points) {
  PolyDrawType(ptPolyLine, Points);
}

void TRyxCanvas::PolyDrawType(TRyxPolyType pt, std::span<const platform::TPoint> Points) {
  // The span's size is narrowed to int for both routes.
  const int count = static_cast<int>(Points.size());
  if (HDC dc = Dc())
    RyxPolyDrawType(dc, pt, Points.data(), count);
  else if (TRyxRyxFile* file = File())
    file->PolyDrawType(pt, Points.data(), count);
}

void TRyxCanvas::PrintBarcode(bool Code39, int Left, int Top, int Width, int Height,
                              int NarrowWidth, int WideWidth, bool Inches, bool Vertical,
                              const QString& BarData) {
  if (HDC dc = Dc()) {
    // Code39 picks the 3-of-9 coder; otherwise the 2-of-5 coder is used.
    std::unique_ptr<TRyxBarCode> code;
    if (Code39)
      code = std::make_unique<TRyx3of9BarCode>();
    else
      code = std::make_unique<TRyx2of5BarCode>();
    code->Width = Width;
    code->Height = Height;
    code->NarrowWidth = NarrowWidth;
    code->WideWidth = WideWidth;
    // With Inches, element widths are read as 1/1000 inch instead of pixels.
    code->WidthInInches_1000 = Inches;
    code->Vertical = Vertical;
    // The bars are painted with the canvas's realised brush.
    code->PrintDC(dc, GetSelectBrush(), Left, Top, BarData);
  } else if (TRyxRyxFile* file = File()) {
    if (Code39)
      file->Print3of9Barcode(Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical,
                             BarData);
    else
      file->Print2of5Barcode(Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical,
                             BarData);
  }
}

void TRyxCanvas::Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth,
                                  int WideWidth, bool Inches, bool Vertical,
                                  const QString& BarData) {
  // PrintBarcode with Code39 true; Print2of5Barcode passes false.
  PrintBarcode(true, Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical, BarData);
}

void TRyxCanvas::Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth,
                                  int WideWidth, bool Inches, bool Vertical,
                                  const QString& BarData) {
  PrintBarcode(false, Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical, BarData);
}

} // namespace ryx
