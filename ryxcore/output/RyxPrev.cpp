// The preview control (see RyxPrev.h).
#include "ryxcore/output/RyxPrev.h"

#include "ryxcore/output/RyxFileFiler.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Numbers.h"

#include <array>

namespace ryx {

using platform::TMessage;

namespace {

// The percentages of the fixed zoom choices rz200..rz10.
constexpr std::array<int, 7> ZoomPercents = {200, 150, 100, 75, 50, 25, 10};
// A fitted zoom leaves this many percent of room.
constexpr int FitMargin = 2;

} // namespace

// The setup, filer and device-context target live as long as the preview; both paint boxes start
// empty and have their click and mouse events routed to the preview's handlers.
TRyxPreview::TRyxPreview(platform::TComponent* AOwner)
    : TScrollBox(AOwner), FRyxPrinterSetup(std::make_unique<TRyxPrinterSetup>()),
      FFiler(std::make_unique<TRyxFiler>()), FRyxDC(std::make_unique<TRyxDeviceContext>()) {
  FControlStyle.Include(platform::csOverrideStylePaint);
  for (auto* slot : {&FPaintBox, &FPaintBox2}) {
    slot->reset(Create<platform::TPaintBox>(nullptr));
    platform::TPaintBox* box = slot->get();
    // Zero size at first: PaintBox gets the page's size in SizePage, PaintBox2 the client area
    // through its alignment.
    box->SetBounds(0, 0, 0, 0);
    box->SetParent(this);
    box->OnClick = platform::TNotifyEvent(this, &TRyxPreview::ClickedMe);
    box->OnDblClick = platform::TNotifyEvent(this, &TRyxPreview::DblClickedMe);
    box->OnMouseDown = platform::TMouseEvent(this, &TRyxPreview::PrevMouseDown);
    box->OnMouseMove = platform::TMouseMoveEvent(this, &TRyxPreview::PrevMouseMove);
    box->OnMouseUp = platform::TMouseEvent(this, &TRyxPreview::PrevMouseUp);
  }
  // At design time PaintBox2 is left unaligned, so it keeps its zero size.
  if (!IsDesigning()) FPaintBox2->SetAlign(platform::alClient);
}

TRyxPreview::~TRyxPreview() = default;

// ---------------------------------------------------------------------------------------------
// The file

TRyxRyxFile* TRyxPreview::RyxFile() const {
  return FFiler->RyxRyxFile();
}

void TRyxPreview::FileLoaded() {
  // OnPaint is hooked up only once a file is in the filer, so an empty preview never plays a page.
  for (platform::TPaintBox* box : {FPaintBox.get(), FPaintBox2.get()})
    box->OnPaint = platform::TNotifyEvent(this, &TRyxPreview::PaintPage);
  // FPage -1 can never equal 1, so SetPage(1) takes the settings and sizes the page whenever the
  // file has at least one page.
  FPage = -1;
  SetPage(1);
  // A file without pages shows no page at all ("Page: 0/0"), and still its paper.
  if (FPage < 1) {
    FPage = 0;
    TakePageSettings();
    SizePage();
  }
}

void TRyxPreview::LoadFromStream(platform::TStream& Stream) {
  FFiler->LoadFromStream(Stream);
  FileLoaded();
}

void TRyxPreview::LoadFromFile(const QString& FileName) {
  FFiler->LoadFromFile(FileName);
  FileLoaded();
}

void TRyxPreview::LoadFromRyxFile(std::unique_ptr<TRyxRyxFile> File) {
  if (!File) return;
  // The pointer is taken before the move, because File is empty once the filer has it.
  TRyxRyxFile* file = File.get();
  FFiler->SetRyxFile(std::move(File));
  ShowRyxFile(file);
}

void TRyxPreview::ShowRyxFile(TRyxRyxFile* File) {
  if (!File) return;
  FFiler->ShowRyxFile(File);
  // The page is set directly rather than through SetPage, so the settings and size are refreshed
  // even when the page number stays the same.
  FPage = File->PageCount() > 0 ? 1 : 0;
  for (platform::TPaintBox* box : {FPaintBox.get(), FPaintBox2.get()})
    box->OnPaint = platform::TNotifyEvent(this, &TRyxPreview::PaintPage);
  TakePageSettings();
  SizePage();
  Invalidate();
}

std::unique_ptr<TRyxFile> TRyxPreview::ReleaseRyxFile() {
  std::unique_ptr<TRyxFile> file = FFiler->ReleaseRyxFile();
  FPage = 0;
  // Only PaintBox shrinks to 0 x 0, which removes the scroll range; PaintBox2 stays aligned to the
  // client area, and the zoom and setup are kept.
  FPaintBox->SetBounds(FPaintBox->Left(), FPaintBox->Top(), 0, 0);
  Invalidate();
  return file;
}

void TRyxPreview::SaveToFile(const QString& FileName) {
  FFiler->SaveToFile(FileName);
}

void TRyxPreview::SaveToStream(platform::TStream& Stream) {
  FFiler->SaveToStream(Stream);
}

void TRyxPreview::SetRyxPrinterSetup(const TRyxPrinterSetup& Value) {
  FRyxPrinterSetup->Assign(const_cast<TRyxPrinterSetup*>(&Value));
}

double TRyxPreview::LoadPercent() const {
  const TRyxRyxFile* file = RyxFile();
  return file ? file->PercentDone() : 0;
}

QString TRyxPreview::Description() const {
  const TRyxRyxFile* file = RyxFile();
  return file ? file->Description() : QString();
}

void TRyxPreview::SetDescription(const QString& Value) {
  if (TRyxRyxFile* file = RyxFile()) file->SetDescription(Value);
}

// ---------------------------------------------------------------------------------------------
// Pages

int TRyxPreview::PageCount() const {
  const TRyxRyxFile* file = RyxFile();
  return file ? file->PageCount() : 0;
}

void TRyxPreview::SetPage(int P) {
  // Example with 5 pages: SetPage(6) and SetPage(0) do nothing, so NextPage on page 5 and
  // PriorPage on page 1 stay where they are.
  if (P == FPage || !RyxFile() || P < 1 || P > PageCount()) return;
  FPage = P;
  TakePageSettings();
  SizePage();
}

// The settings of the page on show only describe it (its paper gives the page's size): the
// printer gets them when the page is printed, not when it is looked at.
void TRyxPreview::TakePageSettings() {
  if (TRyxRyxFile* file = RyxFile()) file->GetPagePrinterInfo(*FRyxPrinterSetup, FPage);
}

void TRyxPreview::PaperInches(double& Width, double& Length) const {
  RyxPageSizeInch(*FRyxPrinterSetup, Width, Length);
}

void TRyxPreview::SizePage() {
  // Skipped during a print run and without a file.
  if (FPrinting || !RyxFile()) return;
  const int ppi = platform::ScreenPixelsPerInch();
  double paperWidth = 0, paperLength = 0;
  PaperInches(paperWidth, paperLength);
  // Example: A4 portrait, 8.27 x 11.69 inches at 96 ppi and zoom 100, gives 794 x 1122 pixels; at
  // zoom 50 it gives 397 x 561.
  const int height = int(platform::Round(paperLength * FZoom / 100.0 * ppi));
  const int width = int(platform::Round(paperWidth * FZoom / 100.0 * ppi));
  // Same size (another page on the same paper): the bounds stay, but the new page still has to be
  // painted.
  if (FPaintBox->Height() == height && FPaintBox->Width() == width) {
    Invalidate();
    return;
  }
  FPaintBox->SetBounds(FPaintBox->Left(), FPaintBox->Top(), width, height);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TRyxPreview::SetZoom(int Z) {
  if (Z == FZoom) return;
  FZoom = Z;
  if (TRyxRyxFile* file = RyxFile()) {
    // Both scales get the same percentage; PaintPage sets them again before every play.
    file->SetHorzScale(Z);
    file->SetVertScale(Z);
  }
  SizePage();
}

void TRyxPreview::SetRyxZoom(TRyxZoom Value) {
  // Stored before fitting, so that WM_SIZE can apply a fitting mode again.
  FRyxZoom = Value;
  switch (Value) {
  case rzWidth:
    ZoomWidth();
    break;
  case rzHeight:
    ZoomHeight();
    break;
  case rzPage:
    ZoomPage();
    break;
  default:
    // The enum value indexes ZoomPercents directly, so rz200..rz10 must be the first seven values;
    // at() throws std::out_of_range for any other value.
    SetZoom(ZoomPercents.at(static_cast<std::size_t>(Value)));
    break;
  }
}

namespace {

// The zoom that fits Paper inches into Control pixels, or 0 when the paper has no size.
int FitZoom(int Control, double Paper) {
  const double pixels = platform::ScreenPixelsPerInch() * Paper;
  // Written as !(pixels > 0) so that a NaN size also yields 0, like a zero or negative one.
  if (!(pixels > 0)) return 0;
  // Example: 800 pixels for 8.5 inches at 96 ppi (816 pixels) gives Round(98.04) = 98, less 2 =
  // 96; a 10-pixel control gives 1 - 2 = -1, raised to 1.
  return std::max(int(platform::Round(Control * 100 / pixels)) - FitMargin, 1);
}

} // namespace

void TRyxPreview::ZoomWidth() {
  double width = 0, length = 0;
  PaperInches(width, length);
  // 0 means a paper without size; the zoom stays as it was.
  if (const int z = FitZoom(Width(), width)) SetZoom(z);
}

void TRyxPreview::ZoomHeight() {
  double width = 0, length = 0;
  PaperInches(width, length);
  if (const int z = FitZoom(Height(), length)) SetZoom(z);
}

void TRyxPreview::ZoomPage() {
  double width = 0, length = 0;
  PaperInches(width, length);
  // Both ratios are height over width in percent. Example: an 800 x 600 control gives 75, A4
  // portrait about 141, so the height limits and ZoomHeight runs. A zero control or paper width
  // goes to ZoomWidth.
  const double control = Width() > 0 ? double(Height()) / Width() * 100 : 0;
  const double paper = width > 0 ? length / width * 100 : 0;
  if (Width() <= 0 || width <= 0 || control > paper)
    ZoomWidth();
  else
    ZoomHeight();
}

// ---------------------------------------------------------------------------------------------
// Printing

void TRyxPreview::SendPageToPrinter() {
  SendPagesToPrinter(FPage, FPage);
}

void TRyxPreview::SendPagesToPrinter(int StartPage, int EndPage) {
  // Checked before anything else, so a second run started from within the first raises and leaves
  // the first untouched.
  if (FPrinting) throw platform::Exception(QStringLiteral("Printing in progress."));
  TRyxRyxFile* file = RyxFile();
  // Without a file the one-run overrides are still cleared, so they cannot carry over to a later
  // run.
  if (!file) {
    PrintStatus = nullptr;
    PrintCopies.reset();
    PrintCollate.reset();
    return;
  }
  FPrinting = true;
  // The guard's destructor runs on every way out, the thrown EPrinter included: it drops the
  // target, ends the printing state, repaints and clears the one-run overrides.
  struct TRunEnd {
    TRyxPreview& Preview;
    ~TRunEnd() {
      Preview.FRyxPrinter.reset();
      Preview.FPrinting = false;
      Preview.Invalidate();
      Preview.PrintStatus = nullptr;
      Preview.PrintCopies.reset();
      Preview.PrintCollate.reset();
    }
  } runEnd{*this};
  FRyxPrinter = std::make_unique<TRyxPrinter>();
  FRyxPrinter->SetIgnorePrinterSettings(FIgnorePrinterSettings);
  file->SetRyxPrinterSetup(*FRyxPrinterSetup);
  // Example with 10 pages: (0, 0) prints 1..10 and (3, 0) prints 3..10.
  if (EndPage <= 0) EndPage = PageCount();
  if (StartPage <= 0) StartPage = 1;
  // The callback and overrides are handed to the target before any page is sent.
  FRyxPrinter->OnStatus = PrintStatus;
  FRyxPrinter->CopiesOverride = PrintCopies;
  FRyxPrinter->CollateOverride = PrintCollate;
  FFiler->SendPages(FRyxPrinter.get(), StartPage, EndPage);
  // The end of the job is where the spooler refuses it (a queue not accepting jobs, a user
  // denied): the printer keeps that as text, and a print that failed must not pass for done.
  if (!FRyxPrinter->ExceptionText().isEmpty())
    throw platform::EPrinter(FRyxPrinter->ExceptionText());
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TRyxPreview::ClickedMe(platform::TObject*) {
  // The paint boxes cover the control, so their events are passed to the preview's own Click,
  // DblClick and mouse methods; handlers attached to the preview therefore fire for clicks on the
  // page.
  Click();
}

void TRyxPreview::DblClickedMe(platform::TObject*) {
  DblClick();
}

void TRyxPreview::PrevMouseDown(platform::TObject*, platform::TMouseButton Button,
                                platform::TShiftState Shift, int X, int Y) {
  MouseDown(Button, Shift, X, Y);
}

void TRyxPreview::PrevMouseMove(platform::TObject*, platform::TShiftState Shift, int X, int Y) {
  MouseMove(Shift, X, Y);
}

void TRyxPreview::PrevMouseUp(platform::TObject*, platform::TMouseButton Button,
                              platform::TShiftState Shift, int X, int Y) {
  MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TRyxPreview::EraseBackground(platform::TDeviceContext& Dc) {
  // The clip exclusion below must not outlive this call: PaintPage draws the page on the same DC
  // right after erasing, and without RestoreDC the page area would stay clipped out.
  const int saved = Dc.SaveDC();
  const platform::HBRUSH white = platform::CreateSolidBrush(platform::RGB(255, 255, 255));
  const platform::HBRUSH face =
      platform::CreateSolidBrush(platform::ColorToRGB(platform::clBtnFace));
  // The white area is the page's size, taken from the bitmap's corner; the grey fills the rest of
  // the client rectangle around it.
  const platform::TRect page{0, 0, FPaintBox->Width(), FPaintBox->Height()};
  Dc.FillRect(page, white);
  Dc.ExcludeClipRect(page.Left, page.Top, page.Right, page.Bottom);
  Dc.FillRect(ClientRect(), face);
  Dc.RestoreDC(saved);
  // The brushes are deleted only after the DC has been restored.
  platform::DeleteObject(white);
  platform::DeleteObject(face);
}

void TRyxPreview::SetMarked(bool Value) {
  if (FMarked == Value) return;
  FMarked = Value;
  Invalidate();
}

void TRyxPreview::PaintNonClient(platform::TDeviceContext& Dc) {
  inherited::PaintNonClient(Dc);
  // Unmarked, or without a border, the inherited frame is all that is drawn.
  if (!FMarked || BorderInset() <= 0) return;
  platform::TCanvas canvas(&Dc);
  platform::TRect r = platform::Rect(0, 0, Width(), Height());
  platform::Frame3D(canvas, r, platform::clHighlight, platform::clHighlight, BorderInset());
  // The canvas is detached from Dc before it goes out of scope.
  canvas.SetHandle(nullptr);
}

void TRyxPreview::PaintPage(platform::TObject*) {
  // Both paint boxes paint the whole client area: once a paint is enough.
  if (FPainting || FPagePainted) return;
  // Set before the printing check, so a paint during a run also counts as done until the next
  // erase of the window.
  FPagePainted = true;
  FPainting = true;
  // The guard clears FPainting on every return; FPagePainted stays set.
  struct TPaintEnd {
    bool& Flag;
    ~TPaintEnd() { Flag = false; }
  } paintEnd{FPainting};
  if (FPrinting) return;
  platform::TWindowDC window(this);
  platform::HDC w = window.Handle();
  TRyxRyxFile* file = RyxFile();
  if (!file) return;
  const int ppi = platform::ScreenPixelsPerInch();
  // Scroll positions are converted from the window DC's pixel density to ppi; at equal densities a
  // position of 120 stays 120.
  const int xo =
      platform::MulDiv(HorzScrollBar()->Position(), ppi, w->GetDeviceCaps(platform::LOGPIXELSX));
  const int yo =
      platform::MulDiv(VertScrollBar()->Position(), ppi, w->GetDeviceCaps(platform::LOGPIXELSY));
  // The scale is set from this preview's zoom on every paint, since the same file can also be
  // shown by another preview at another zoom.
  file->SetHorzScale(FZoom);
  file->SetVertScale(FZoom);
  const platform::TRect client = ClientRect();
  std::unique_ptr<platform::TDeviceContext> m = platform::CreateCompatibleDC(w);
  // At least 1 x 1, so an empty client area still gets a bitmap.
  const platform::HBITMAP bitmap = platform::CreateCompatibleBitmap(w, std::max(client.Width(), 1),
                                                                    std::max(client.Height(), 1));
  // The guard selects the old bitmap back before deleting the new one, because GDI cannot delete a
  // bitmap while it is selected into a DC.
  const platform::HGDIOBJ oldBitmap = m->SelectObject(bitmap);
  struct TRelease {
    platform::TDeviceContext& Dc;
    platform::HGDIOBJ Old;
    platform::HBITMAP Bitmap;
    ~TRelease() {
      Dc.SelectObject(Old);
      platform::DeleteObject(Bitmap);
    }
  } release{*m, oldBitmap, bitmap};
  // Sent while FPainting is set and with the memory DC, so WndProc erases the bitmap rather than
  // the window.
  Perform(platform::WM_ERASEBKGND, reinterpret_cast<std::intptr_t>(m.get()));
  FRyxDC->SetDC(m.get());
  RyxSetOrigin(m.get(), ppi, ppi, -xo, -yo);
  // Only the sheet shows what is drawn, as only the paper takes the print: text beyond its
  // edge stays off the grey around it.
  m->IntersectClipRect(0, 0, FPaintBox->Width(), FPaintBox->Height());
  // A file without pages shows only the background.
  if (file->PageCount() > 0) FFiler->SendPage(FRyxDC.get(), FPage);
  FRyxDC->SetDC(nullptr);
  w->BitBlt(0, 0, client.Width(), client.Height(), m.get(), xo, yo, platform::SRCCOPY);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TRyxPreview::WndProc(TMessage& Message) {
  switch (Message.Msg) {
  case platform::WM_ERASEBKGND:
    // At design time or without a file the erase goes to the inherited handling.
    if (IsDesigning() || !RyxFile()) break;
    // Only the paint's own off-screen bitmap is erased: the page covers the window, so erasing
    // the window itself would only flicker.
    if (FPainting && Message.WParam) {
      EraseBackground(*reinterpret_cast<platform::TDeviceContext*>(Message.WParam));
      Message.Result = 1;
    } else {
      // A paint of the window begins: its paint boxes have not drawn the page yet.
      FPagePainted = false;
      Message.Result = 0;
    }
    return;
  case platform::WM_GETDLGCODE:
    // Arrow keys reach the control instead of moving the focus in a dialog.
    Message.Result = platform::DLGC_WANTARROWS;
    return;
  case platform::WM_SIZE:
    // Fitting modes fit again on every resize; fixed percentages keep their zoom. The message then
    // goes on to the inherited handling.
    if (FRyxZoom == rzWidth || FRyxZoom == rzHeight || FRyxZoom == rzPage) SetRyxZoom(FRyxZoom);
    break;
  default:
    break;
  }
  // The scroll events fire only after the scroll box has handled the scroll, so they see the new
  // positions.
  TScrollBox::WndProc(Message);
  if (Message.Msg == platform::WM_HSCROLL)
    OnHorzScroll(this);
  else if (Message.Msg == platform::WM_VSCROLL)
    OnVertScroll(this);
}

void TRyxPreview::Publish(platform::TPublisher<TRyxPreview>& P) {
  // Registers the two scroll events under their names.
  P.Event("OnVertScroll", &TRyxPreview::OnVertScroll);
  P.Event("OnHorzScroll", &TRyxPreview::OnHorzScroll);
}

} // namespace ryx
