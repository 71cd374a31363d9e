// TRyxPreview: the preview control. A scroll box that shows one page of a page file at a chosen
// zoom and prints ranges of its pages. It keeps the file in a TRyxFiler, plays the page on show
// through a TRyxDeviceContext target and mirrors that page's printer settings in its own
// TRyxPrinterSetup (page size in inches). Painting goes through an off-screen bitmap of the
// visible area, so a page is never seen half drawn.
//
// Two paint boxes make the surface: PaintBox has the zoomed page's size (pixels at the screen's
// resolution) and sits at the scroll origin, so the scroll range is the page's size; PaintBox2
// fills the client area. Both paint the visible part of the page (white) and the surround
// (button face). Clicks and mouse events on them are the preview's own.
//
// The viewer window holds two previews; applications place it on their own forms.
#pragma once

#include "ryxcore/output/RyxZoom.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

#include <memory>
#include <optional>

namespace ryx {

class TRyxDeviceContext;
class TRyxFile;
class TRyxFiler;
class TRyxPrinter;
class TRyxPrinterSetup;
class TRyxRyxFile;

class TRyxPreview : public platform::TScrollBox {
  RYX_CLASS(TRyxPreview, platform::TScrollBox)
public:
  explicit TRyxPreview(platform::TComponent* AOwner);
  ~TRyxPreview() override;

  // ----- the file ----------------------------------------------------------------------------

  // Load through the filer (a stream that is no page file raises and leaves the preview as it
  // was; one that fails to load leaves it without a file) and show page 1.
  void LoadFromStream(platform::TStream& Stream);
  void LoadFromFile(const QString& FileName);
  // Takes File over (a file still being recorded) and shows page 1; nothing for null.
  void LoadFromRyxFile(std::unique_ptr<TRyxRyxFile> File);
  // Shows File, which somebody else owns and frees only after this preview has let go of it
  // (the output driver while it records, the other preview of a two-page view).
  void ShowRyxFile(TRyxRyxFile* File);
  // Lets go of the file on show (answered when the preview owned it, else null): the preview is
  // then empty, on page 0.
  std::unique_ptr<TRyxFile> ReleaseRyxFile();
  // Through the filer; nothing without a file.
  void SaveToFile(const QString& FileName);
  void SaveToStream(platform::TStream& Stream);
  // The shown page file, null without one.
  TRyxRyxFile* RyxFile() const;

  // ----- pages -------------------------------------------------------------------------------

  // The page on show, 1-based (0 for a file without pages).
  int Page() const { return FPage; }
  // Shows page P when it differs from Page and lies within 1..PageCount of a loaded file.
  virtual void SetPage(int P);
  int PageCount() const;
  void NextPage() { SetPage(FPage + 1); }
  void PriorPage() { SetPage(FPage - 1); }
  void FirstPage() { SetPage(1); }
  void LastPage() { SetPage(PageCount()); }

  // ----- zoom (percent) ----------------------------------------------------------------------

  int Zoom() const { return FZoom; }
  void SetZoom(int Z);
  TRyxZoom RyxZoom() const { return FRyxZoom; }
  // rz200..rz10 set the percentage; rzWidth, rzHeight and rzPage fit the page to the control.
  void SetRyxZoom(TRyxZoom Value);
  // Fit the paper's width or height (of the page on show) into the control, less 2 percent; a
  // paper without size leaves the zoom alone, and the zoom is at least 1 percent.
  void ZoomWidth();
  void ZoomHeight();
  // Whichever of the two shows the whole page.
  void ZoomPage();

  // ----- printing ----------------------------------------------------------------------------

  void SendPageToPrinter();
  // Prints StartPage..EndPage (EndPage <= 0: to the last page, StartPage <= 0: from the first)
  // on the current printer; raises "Printing in progress." while a print run is going on.
  void SendPagesToPrinter(int StartPage, int EndPage);
  // The printer target of the print run in progress (null outside one).
  TRyxPrinter* RyxPrinter() const { return FRyxPrinter.get(); }
  bool Printing() const { return FPrinting; }
  bool IgnorePrinterSettings() const { return FIgnorePrinterSettings; }
  void SetIgnorePrinterSettings(bool Value) { FIgnorePrinterSettings = Value; }
  // Status callback of the next print run (the printer target's OnStatus); cleared when the run
  // ends.
  platform::TNotifyEvent PrintStatus;
  // Copies and collation of the next print run in place of those its settings carry (what a
  // print dialog chose: the printer itself only ever gets single copies, so its own limit on
  // copies does not count); cleared when the run ends.
  std::optional<int> PrintCopies;
  std::optional<bool> PrintCollate;

  // ----- the rest ----------------------------------------------------------------------------

  // The settings of the page on show; writing assigns a copy.
  TRyxPrinterSetup& RyxPrinterSetup() const { return *FRyxPrinterSetup; }
  void SetRyxPrinterSetup(const TRyxPrinterSetup& Value);
  TRyxFiler& Filer() const { return *FFiler; }
  TRyxDeviceContext& RyxDC() const { return *FRyxDC; }
  platform::TPaintBox* PaintBox() const { return FPaintBox.get(); }
  platform::TPaintBox* PaintBox2() const { return FPaintBox2.get(); }
  // The loaded file's progress in percent (0 without a file).
  double LoadPercent() const;
  // The loaded file's description ('' without one; setting it without a file does nothing).
  QString Description() const;
  void SetDescription(const QString& Value);

  // Fired after the control has scrolled.
  platform::TNotifyEvent OnVertScroll;
  platform::TNotifyEvent OnHorzScroll;

  void WndProc(platform::TMessage& Message) override;

  // The preview that a window's commands act on while another is shown beside it: its border
  // is drawn in the highlight colour, so that the person sees which one moves.
  bool Marked() const { return FMarked; }
  void SetMarked(bool Value);

  static void Publish(platform::TPublisher<TRyxPreview>& P);

protected:
  void PaintNonClient(platform::TDeviceContext& Dc) override;
  // The paint boxes' events run the preview's own.
  virtual void ClickedMe(platform::TObject* Sender);
  virtual void DblClickedMe(platform::TObject* Sender);
  virtual void PrevMouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                             platform::TShiftState Shift, int X, int Y);
  virtual void PrevMouseMove(platform::TObject* Sender, platform::TShiftState Shift, int X, int Y);
  virtual void PrevMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                           platform::TShiftState Shift, int X, int Y);
  // Plays the visible part of the page through an off-screen bitmap onto the client area.
  virtual void PaintPage(platform::TObject* Sender);

private:
  // After a file was put into the filer: paint it and show page 1.
  void FileLoaded();
  void TakePageSettings();
  // The paper of the page on show in inches, as it is turned.
  void PaperInches(double& Width, double& Length) const;
  void SizePage();
  // White page, button-face surround, on Dc (client coordinates).
  void EraseBackground(platform::TDeviceContext& Dc);

  std::unique_ptr<TRyxPrinterSetup> FRyxPrinterSetup;
  std::unique_ptr<TRyxFiler> FFiler;
  bool FMarked = false;
  std::unique_ptr<TRyxDeviceContext> FRyxDC;
  std::unique_ptr<TRyxPrinter> FRyxPrinter;
  platform::TComponentPtr<platform::TPaintBox> FPaintBox;
  platform::TComponentPtr<platform::TPaintBox> FPaintBox2;
  int FPage = 1;
  int FZoom = 100;
  TRyxZoom FRyxZoom = rz100;
  bool FIgnorePrinterSettings = false;
  bool FPrinting = false;
  bool FPainting = false;
  // The page was drawn in the paint of the window in progress.
  bool FPagePainted = false;
};

} // namespace ryx
