// The viewer window (see RyxView.h).
#include "ryxcore/output/RyxView.h"

#include "ryxcore/output/RyxDest.h"
#include "ryxcore/output/RyxFileFiler.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxForms_p.h"
#include "ryxcore/output/RyxGoto.h"
#include "ryxcore/output/RyxMeter.h"
#include "ryxcore/output/RyxPSet.h"
#include "ryxcore/output/RyxPStat.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/output/RyxView_p.h"
#include "ryxcore/output/RyxXport.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Persistent.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ryx {

using platform::TObject;
using platform::TShiftState;

// Set by code outside this file; the viewer never reads or writes it here.
TRyxViewer* RyxViewer = nullptr;
// The initial folder of both the open and the save dialog, applied once in the constructor; a
// later change does not reach viewers that already exist.
QString RyxViewerDir;
// When set, it is called with each new viewer as the constructor's last step, so it sees a viewer
// whose controls, menu, texts and handlers are all in place.
TRyxViewEvent RyxViewEvent = nullptr;

namespace {

// The filter of both file dialogs, and the page-file entry of the save dialog's own filter.
constexpr const char* RyxFileFilter = "Ryx File (*.ryx)|*.ryx|All Files (*.*)|*.*";
// Only the page-file entry: Save1Click appends one "name|extensions" pair per export filter. As a
// result, filter index 1 is the page file and index 2 onward maps to export filter index minus 2.
constexpr const char* RyxSaveFilter = "Ryx File (*.ryx)|*.ryx";
// The suggested name in both dialogs until Save1Click replaces it with the name of the file on
// show.
constexpr const char* RyxDefaultName = "RyxFile.ryx";
// Forced onto names saved as page files and used by the type-change handler when the page-file
// entry is picked.
constexpr const char* RyxExtension = ".ryx";
// The items of ZoomValues, in the order of TRyxZoom.
constexpr const char* ZoomItems[] = {"200%", "150%", "100%",       "75%",         "50%",
                                     "25%",  "10%",  "Page Width", "Page Height", "Whole Page"};
// Designed widths of the zoom list and the page label, and what they need beyond their text:
// the list its frame and drop-down button, the label a little air (pixels).
constexpr int ZoomListWidth = 96;
constexpr int PageLabelWidth = 94;
// Example: if the widest zoom item measures 70 pixels, the list gets max(96, 70 + 34) = 104
// pixels.
constexpr int ComboBoxChrome = 34;
constexpr int LabelPadding = 6;
// The page label's longest text after "Page:".
constexpr const char* WidestPageNumbers = " 00000/00000";
// Lines the previews scroll per step (pixels).
constexpr int ScrollStep = 24;
// The divider's line stays this far from the client area's edges (pixels).
constexpr int DividerMinLeft = 20;
// Example: with a client width of 800, the drag line stays within x = 20 to 776.
constexpr int DividerMaxRightGap = 24;
// The largest position a scroll message carries.
constexpr int MaxScrollMessagePos = 0xFFFF;

// The file-name part of Path with its extension changed to Ext (".ryx"), or Ext appended.
QString ChangeFileExt(const QString& Path, const QString& Ext) {
  // Only '/' counts as a separator. When there is no slash, lastIndexOf gives -1 for both
  // searches, so a dot anywhere in the name counts.
  const int slash = int(Path.lastIndexOf(QLatin1Char('/')));
  const int dot = int(Path.lastIndexOf(QLatin1Char('.')));
  // The whole path comes back, not just its name. "/x/report.txt" gives "/x/report.ryx", and
  // "/docs.v2/report" (its dot is before the last slash) gives "/docs.v2/report.ryx".
  return (dot > slash ? Path.left(dot) : Path) + Ext;
}

// With no slash, lastIndexOf gives -1, so the mid starts at 0 and the whole string is returned.
QString ExtractFileName(const QString& Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension includes its dot and comes from the last dot only: "/a/b.tar.gz" gives ".gz",
// while "/a.b/c" gives an empty string.
QString ExtractFileExt(const QString& Path) {
  const int slash = int(Path.lastIndexOf(QLatin1Char('/')));
  const int dot = int(Path.lastIndexOf(QLatin1Char('.')));
  return dot > slash ? Path.mid(dot) : QString();
}

// Returns null past the end and when there is no list, which is what ends the loop in Save1Click.
TRyxExportFilter* ExportFilterAt(int Index) {
  if (!ExportFiltersList || Index < 0 || Index >= ExportFiltersList->Count()) return nullptr;
  return static_cast<TRyxExportFilter*>(ExportFiltersList->Items(Index));
}

// The picture and, beside it, its greyed form for the disabled button.
void SetGlyph(platform::TSpeedButton* Button, TRyxGlyph Glyph) {
  // RyxDrawGlyph always leaves the key colour in the bottom-left pixel, so reading it here gives
  // the colour that means transparent.
  const QImage up = RyxDrawGlyph(Glyph);
  // The strip is twice as wide: the picture on the left and its greyed copy on the right.
  QImage strip(up.width() * 2, up.height(), QImage::Format_RGB32);
  const QRgb key = up.pixel(0, up.height() - 1);
  for (int y = 0; y < up.height(); ++y)
    for (int x = 0; x < up.width(); ++x) {
      const QRgb c = up.pixel(x, y);
      // This maps grey levels 0–255 onto 128–255, lightening the copy. Example: the ink colour
      // (40, 40, 40) has a grey of 40 and becomes 148.
      const int grey = 128 + qGray(c) / 2;
      strip.setPixel(x, y, c);
      // Key pixels are copied unchanged so the greyed copy keeps the same transparent areas. An
      // exact colour comparison decides this.
      strip.setPixel(up.width() + x, y, c == key ? key : qRgb(grey, grey, grey));
    }
  platform::TBitmap bitmap;
  bitmap.SetImage(strip);
  Button->SetGlyph(&bitmap);
  // Two images in the strip tell the button to take its disabled picture from the right half.
  Button->SetNumGlyphs(2);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tool-button pictures

QImage RyxDrawGlyph(TRyxGlyph Glyph) {
  // Every picture is 18 by 18 pixels. That fits the 25-pixel buttons built in BuildForm.
  constexpr int Size = 18;
  QImage image(Size, Size, QImage::Format_RGB32);
  // The background is the key colour; SetGlyph treats whatever matches it exactly as transparent.
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  // Antialiasing stays off so that edge pixels are either the key colour or a drawn colour.
  // Blended edge pixels would match neither and would show as a fringe.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink(40, 40, 40);
  const QColor blue(30, 90, 200);
  p.setPen(QPen(ink, 1));
  // A triangle pointing left (Left) or right with its tip at x = Tip.
  const auto triangle = [&](int Tip, bool Left) {
    // The base lies 7 pixels from the tip, away from where it points. Example: triangle(6, true)
    // has its tip at x 6 and its base at x 13, spanning y 2 to 16.
    const int base = Left ? Tip + 7 : Tip - 7;
    const QPoint points[] = {{Tip, 9}, {base, 2}, {base, 16}};
    p.setBrush(blue);
    p.drawPolygon(points, 3);
  };
  // A 2-pixel-wide, 15-pixel-tall bar starting at y 2, placed beside a triangle for the First and
  // Last pictures.
  const auto bar = [&](int X) { p.fillRect(X, 2, 2, 15, ink); };
  switch (Glyph) {
  case TRyxGlyph::Open: {
    p.setBrush(QColor(240, 200, 80));
    const QPoint folder[] = {{1, 4}, {6, 4}, {8, 6}, {15, 6}, {15, 15}, {1, 15}};
    p.drawPolygon(folder, 6);
    p.setBrush(QColor(250, 225, 130));
    const QPoint flap[] = {{1, 15}, {4, 9}, {17, 9}, {15, 15}};
    p.drawPolygon(flap, 4);
    break;
  }
  case TRyxGlyph::Save:
    p.setBrush(blue);
    p.drawRect(1, 1, 15, 15);
    p.fillRect(4, 2, 10, 5, Qt::white);
    p.fillRect(5, 11, 8, 5, QColor(200, 200, 200));
    break;
  case TRyxGlyph::Print:
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 9, 6);
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(1, 7, 15, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 11, 9, 5);
    p.fillRect(13, 9, 2, 2, QColor(0, 160, 0));
    break;
  case TRyxGlyph::First:
    // The bar at x 3–4 sits just left of the tip at 6, pointing to the start.
    bar(3);
    triangle(6, true);
    break;
  case TRyxGlyph::Previous:
    triangle(5, true);
    break;
  case TRyxGlyph::Next:
    triangle(12, false);
    break;
  case TRyxGlyph::Last:
    triangle(12, false);
    // The bar at x 13–14 sits just right of the tip at 12.
    bar(13);
    break;
  case TRyxGlyph::Stop: {
    p.setBrush(QColor(200, 30, 30));
    const QPoint octagon[] = {{6, 1},   {11, 1}, {16, 6}, {16, 11},
                              {11, 16}, {6, 16}, {1, 11}, {1, 6}};
    p.drawPolygon(octagon, 8);
    p.fillRect(5, 8, 8, 2, Qt::white);
    break;
  }
  }
  // The painter is ended before the image is written to directly.
  p.end();
  // The bottom-left pixel names the transparent colour.
  image.setPixelColor(0, Size - 1, QColor(255, 0, 255));
  return image;
}

// ---------------------------------------------------------------------------------------------
// Creation

TRyxViewer::TRyxViewer(platform::TComponent* AOwner) : TForm(AOwner) {
  BuildForm();
  BuildMenu();
  // The geometry follows the screen.
  const platform::TScreen& screen = *platform::Screen();
  // These are set before SelectPreview, whose call to UpdatePage reads both.
  FGenerating = false;
  FShowFirst = true;
  // Example: on a 1920 by 1080 screen the height is 972, the width is min(729, 1728) = 729, and
  // the window sits at (96, 54).
  const int height = screen.Height() * 9 / 10;
  SetBounds(screen.Width() / 20, screen.Height() / 20,
            std::min(height * 3 / 4, screen.Width() * 9 / 10), height);
  SetTexts();
  // SelectPreview sets FCurrentPreview, which UpdatePage and later calls rely on.
  SelectPreview(LeftPreview);
  UpdateControls();
  OpenFileDialog->SetInitialDir(RyxViewerDir);
  SaveFileDialog->SetInitialDir(RyxViewerDir);
  // Switching file types in the save dialog rewrites the extension of the name typed so far.
  SaveFileDialog->OnTypeChange =
      platform::TNotifyEvent(this, &TRyxViewer::SaveFileDialogTypeChange);
  // Key preview sends keys to FormKeyDown before the focused control, so the navigation keys work
  // whichever control has focus.
  SetKeyPreview(true);
  OnKeyDown = platform::TKeyEvent(this, &TRyxViewer::FormKeyDown);
  OnDestroy = platform::TNotifyEvent(this, &TRyxViewer::FormDestroy);
  if (RyxViewEvent) RyxViewEvent(this);
}

TRyxViewer::~TRyxViewer() = default;

void TRyxViewer::BuildForm() {
  using forms::Place;
  // The font is set before the measuring below, because the widths are measured in this font.
  forms::SetArial(*Font(), 13);
  SetShowHint(true);

  ToolBar = Place<platform::TPanel>(this, this, "ToolBar", 0, 0, 600, 37);
  ToolBar->SetAlign(platform::alTop);
  ToolBar->OnDblClick = platform::TNotifyEvent(this, &TRyxViewer::ToolBarDblClick);
  ToolBar->OnMouseDown = platform::TMouseEvent(this, &TRyxViewer::ToolBarMouseDown);
  int x = 4;
  // Each call places a 25-pixel button at the running x and moves x past it, so the calls' order
  // is their order on the bar.
  const auto button = [&](const char* Name, TRyxGlyph Glyph, void (TRyxViewer::*Click)(TObject*)) {
    auto* b = Place<platform::TSpeedButton>(this, ToolBar, Name, x, 6, 25, 25);
    SetGlyph(b, Glyph);
    if (Click) b->OnClick = platform::TNotifyEvent(this, Click);
    x += 25;
    return b;
  };
  btnOpen = button("btnOpen", TRyxGlyph::Open, &TRyxViewer::Open1Click);
  btnSave = button("btnSave", TRyxGlyph::Save, &TRyxViewer::Save1Click);
  sendprinter = button("sendprinter", TRyxGlyph::Print, &TRyxViewer::sendprinterClick);
  sendprinter->OnMouseDown = platform::TMouseEvent(this, &TRyxViewer::sendprinterMouseDown);
  x += 4;
  // The close button is wider and shows a caption instead of a picture; x then moves by 74,
  // leaving a 4-pixel gap.
  btnClose = Place<platform::TSpeedButton>(this, ToolBar, "btnClose", x, 6, 70, 25);
  btnClose->Font()->SetStyle({platform::fsBold});
  btnClose->OnClick = platform::TNotifyEvent(this, &TRyxViewer::ExitClick);
  x += 74;
  // The zoom list and the page label take the room their longest texts need where the font is
  // wider than the designed widths allow.
  const std::unique_ptr<platform::TCanvas> measure = platform::CreateMeasureCanvas();
  measure->SetFont(Font());
  int zoomWidth = ZoomListWidth;
  for (const char* item : ZoomItems)
    zoomWidth = std::max(zoomWidth, measure->TextWidth(QString::fromLatin1(item)) + ComboBoxChrome);
  // Example: if "Page:" plus the widest numbers measures 100 pixels, the label gets max(94, 106) =
  // 106 pixels.
  const int pageWidth =
      std::max(PageLabelWidth, measure->TextWidth(LoadRyxResString(SRyxPage) +
                                                  QString::fromLatin1(WidestPageNumbers)) +
                                   LabelPadding);
  ZoomValues = Place<platform::TComboBox>(this, ToolBar, "ZoomValues", x, 8, zoomWidth, 21);
  ZoomValues->SetStyle(platform::csDropDownList);
  // 15 rows exceed the 10 items, so the drop-down shows the whole list without scrolling.
  ZoomValues->SetDropDownCount(15);
  // Items are added in ZoomItems order, so ZoomValuesChange can cast the item index straight to
  // TRyxZoom.
  for (const char* item : ZoomItems)
    ZoomValues->Items()->Add(QString::fromLatin1(item));
  ZoomValues->OnChange = platform::TNotifyEvent(this, &TRyxViewer::ZoomValuesChange);
  x += zoomWidth + 4;
  firstpage = button("firstpage", TRyxGlyph::First, &TRyxViewer::firstpageClick);
  PreviousPage = button("PreviousPage", TRyxGlyph::Previous, &TRyxViewer::PreviousPageClick);
  // The label sits between the previous and next buttons; double-clicking it opens the go-to-page
  // dialog.
  PageNum = forms::PlaceFixedLabel(this, ToolBar, "PageNum", x, 12, pageWidth, 16);
  PageNum->SetAlignment(platform::taCenter);
  PageNum->OnDblClick = platform::TNotifyEvent(this, &TRyxViewer::GotoPage1Click);
  x += pageWidth;
  NextPage = button("NextPage", TRyxGlyph::Next, &TRyxViewer::NextPageClick);
  LastPage = button("LastPage", TRyxGlyph::Last, &TRyxViewer::LastPageClick);
  x += 4;
  LoadMeter = Place<TRyxMeter>(this, ToolBar, "LoadMeter", x, 6, 97, 25);
  LoadMeter->SetMeterColor(platform::clYellow);
  LoadMeter->SetBackGroundColor(platform::clWhite);
  LoadMeter->SetBorderStyle(platform::bsSingle);
  // The 0–100 range matches the rounded load percent set in UpdatePage and the checks for 100
  // there.
  LoadMeter->SetMin(0);
  LoadMeter->SetMax(100);
  LoadMeter->SetShowText(true);
  x += 101;
  Stop = button("Stop", TRyxGlyph::Stop, &TRyxViewer::StopClick);
  // Stop stays disabled until SetGenerating(true).
  Stop->SetEnabled(false);

  // The right preview, divider and drag line all align right and start hidden. The left preview,
  // created last with client alignment, fills whatever room they leave.
  RightPreview = Place<TRyxPreview>(this, this, "RightPreview", 0, 37, 374, 400);
  RightPreview->SetAlign(platform::alRight);
  RightPreview->SetVisible(false);
  Divider = Place<platform::TPanel>(this, this, "Divider", 0, 37, 4, 400);
  Divider->SetAlign(platform::alRight);
  Divider->SetCursor(platform::crHSplit);
  Divider->SetVisible(false);
  Divider->OnMouseDown = platform::TMouseEvent(this, &TRyxViewer::DividerMouseDown);
  Divider->OnMouseMove = platform::TMouseMoveEvent(this, &TRyxViewer::DividerMouseMove);
  Divider->OnMouseUp = platform::TMouseEvent(this, &TRyxViewer::DividerMouseUp);
  // A 1-pixel black line that shows where the divider will land while it is dragged.
  CursorPosition = Place<platform::TPanel>(this, this, "CursorPosition", 0, 37, 1, 400);
  CursorPosition->SetAlign(platform::alRight);
  CursorPosition->SetColor(platform::clBlack);
  CursorPosition->SetBevelOuter(platform::bvNone);
  CursorPosition->SetVisible(false);
  LeftPreview = Place<TRyxPreview>(this, this, "LeftPreview", 0, 37, 400, 400);
  LeftPreview->SetAlign(platform::alClient);
  // Both previews share the same handlers; the sender tells them which pane acted.
  for (TRyxPreview* p : {LeftPreview, RightPreview}) {
    p->HorzScrollBar()->SetIncrement(ScrollStep);
    p->VertScrollBar()->SetIncrement(ScrollStep);
    p->OnClick = platform::TNotifyEvent(this, &TRyxViewer::PreviewClick);
    p->OnHorzScroll = platform::TNotifyEvent(this, &TRyxViewer::PreviewScroll);
    p->OnVertScroll = platform::TNotifyEvent(this, &TRyxViewer::PreviewScroll);
  }

  OpenFileDialog = Create<platform::TOpenDialog>(this);
  OpenFileDialog->SetName(QStringLiteral("OpenFileDialog"));
  OpenFileDialog->SetDefaultExt(QStringLiteral("Ryx"));
  OpenFileDialog->SetFileName(QString::fromLatin1(RyxDefaultName));
  OpenFileDialog->SetFilter(QString::fromLatin1(RyxFileFilter));
  SaveFileDialog = Create<platform::TSaveDialog>(this);
  SaveFileDialog->SetName(QStringLiteral("SaveFileDialog"));
  SaveFileDialog->SetFileName(QString::fromLatin1(RyxDefaultName));
  SaveFileDialog->SetFilter(QString::fromLatin1(RyxFileFilter));
  PrinterSetup = Create<platform::TPrinterSetupDialog>(this);
  PrinterSetup->SetName(QStringLiteral("PrinterSetup"));
}

// Items are owned by the form and attached to their parent in call order, which becomes their menu
// order.
void TRyxViewer::BuildMenu() {
  MainMenu1 = Create<platform::TMainMenu>(this);
  MainMenu1->SetName(QStringLiteral("MainMenu1"));
  const auto item = [this](platform::TMenuItem* Parent, const char* Name,
                           void (TRyxViewer::*Click)(TObject*)) {
    auto* i = Create<platform::TMenuItem>(this);
    i->SetName(QString::fromLatin1(Name));
    if (Click) i->OnClick = platform::TNotifyEvent(this, Click);
    Parent->Add(i);
    return i;
  };
  // Separators always go into File1, so this lambda is only called after File1 is assigned just
  // below.
  const auto line = [&](const char* Name) {
    platform::TMenuItem* i = item(File1, Name, nullptr);
    i->SetCaption(QStringLiteral("-"));
    return i;
  };
  platform::TMenuItem* root = MainMenu1->Items();
  // Top-level menus get no handler; their captions come from SetTexts.
  File1 = item(root, "File1", nullptr);
  Open1 = item(File1, "Open1", &TRyxViewer::Open1Click);
  Close1 = item(File1, "Close1", &TRyxViewer::Close1Click);
  N1 = line("N1");
  Save1 = item(File1, "Save1", &TRyxViewer::Save1Click);
  N2 = line("N2");
  PrintSetup1 = item(File1, "PrintSetup1", &TRyxViewer::PrintSetup1Click);
  // The menu's Print item and the toolbar's printer button share one handler, as do the Navigate
  // items and the page buttons.
  Print1 = item(File1, "Print1", &TRyxViewer::sendprinterClick);
  N3 = line("N3");
  mitemExit = item(File1, "mitemExit", &TRyxViewer::ExitClick);
  Options1 = item(root, "Options1", nullptr);
  Synchronized = item(Options1, "Synchronized", &TRyxViewer::SynchronizedClick);
  ViewToolbar = item(Options1, "ViewToolbar", &TRyxViewer::ViewToolbarClick);
  // Checked from the start because the tool bar is visible.
  ViewToolbar->SetChecked(true);
  TwoPages = item(Options1, "TwoPages", &TRyxViewer::TwoPagesClick);
  Navigate1 = item(root, "Navigate1", nullptr);
  Next1 = item(Navigate1, "Next1", &TRyxViewer::NextPageClick);
  Back1 = item(Navigate1, "Back1", &TRyxViewer::PreviousPageClick);
  FirstPage1 = item(Navigate1, "FirstPage1", &TRyxViewer::firstpageClick);
  LastPage1 = item(Navigate1, "LastPage1", &TRyxViewer::LastPageClick);
  GotoPage1 = item(Navigate1, "GotoPage1", &TRyxViewer::GotoPage1Click);
  Help1 = item(root, "Help1", nullptr);
  // The Help captions are fixed text, while the other menus take theirs from resource strings in
  // SetTexts.
  Help1->SetCaption(QStringLiteral("Help"));
  KeyboardHelp1 = item(Help1, "KeyboardHelp1", &TRyxViewer::KeyboardHelp1Click);
  KeyboardHelp1->SetCaption(QStringLiteral("Keyboard Help"));
  MainMenu1->UpdateItems();
}

void TRyxViewer::SetTexts() {
  // Each caption and hint comes from a resource string, except the open and save hints.
  const auto s = [](int Id) { return LoadRyxResString(Id); };
  File1->SetCaption(s(SRyxFileMenu));
  Options1->SetCaption(s(SRyxOptionsMenu));
  Navigate1->SetCaption(s(SRyxNavigateMenu));
  Open1->SetCaption(s(SRyxOpen));
  Close1->SetCaption(s(SRyxClose));
  Save1->SetCaption(s(SRyxSave));
  PrintSetup1->SetCaption(s(SRyxViewerPrinterSetup));
  Print1->SetCaption(s(SRyxViewerPrint));
  mitemExit->SetCaption(s(SRyxExit));
  Synchronized->SetCaption(s(SRyxSynchronize));
  ViewToolbar->SetCaption(s(SRyxToolbar));
  TwoPages->SetCaption(s(SRyxTwoPage));
  NextPage->SetHint(s(SRyxNextPage));
  Next1->SetCaption(s(SRyxNextPage));
  PreviousPage->SetHint(s(SRyxPreviousPage));
  Back1->SetCaption(s(SRyxPreviousPage));
  firstpage->SetHint(s(SRyxFirstPage));
  FirstPage1->SetCaption(s(SRyxFirstPage));
  LastPage->SetHint(s(SRyxLastPage));
  LastPage1->SetCaption(s(SRyxLastPage));
  GotoPage1->SetCaption(s(SRyxJumpToPage));
  btnClose->SetCaption(s(SRyxCloseButton));
  btnClose->SetHint(s(SRyxCloseHint));
  sendprinter->SetHint(s(SRyxSendToPrinter));
  Stop->SetHint(s(SRyxAbortReport));
  ZoomValues->SetHint(s(SRyxZoomHint));
  PageNum->SetHint(s(SRyxPageNumHint));
  btnOpen->SetHint(QStringLiteral("Open Report"));
  btnSave->SetHint(QStringLiteral("Save Report"));
  // The menu is refreshed so the new captions show.
  MainMenu1->UpdateItems();
}

// ---------------------------------------------------------------------------------------------
// The file being generated

void TRyxViewer::SetRyxFile(TRyxRyxFile* File) {
  // If both panes show the same file, the current pane lets go of it first, so the other pane
  // keeps showing the previous report.
  if (SharedFile()) LetGoOfFile(FCurrentPreview);
  LoadMeter->SetProgress(0);
  SetGenerating(true);
  // FShowFirst makes UpdatePage repaint the pane once, when a second page exists or loading
  // completes.
  FShowFirst = true;
  // The file's printer setup goes to the preview before the file, so the pages are laid out on its
  // paper.
  FCurrentPreview->SetRyxPrinterSetup(File->RyxPrinterSetup());
  FCurrentPreview->ShowRyxFile(File);
  UpdatePage();
}

// The file passes to the first preview that shows it without owning it. If no preview qualifies,
// File still holds it and destroys it on return.
void TRyxViewer::TakeRyxFile(std::unique_ptr<TRyxRyxFile> File) {
  TRyxRyxFile* file = File.get();
  for (TRyxPreview* p : {LeftPreview, RightPreview}) {
    if (p->RyxFile() == file && !p->Filer().OwnsRyxFile()) {
      p->Filer().SetRyxFile(std::move(File));
      break;
    }
  }
  UpdatePage();
}

// FGenerating, the Stop button and the generating mode flag always change together here, and the
// controls are then refreshed to match.
void TRyxViewer::SetGenerating(bool G) {
  FGenerating = G;
  Stop->SetEnabled(G);
  if (G)
    FViewerMode.Include(vmGenerating);
  else
    FViewerMode.Exclude(vmGenerating);
  UpdateControls();
}

// Setting the item index by code is followed by a direct call to the change handler, so the zoom
// reaches the preview(s).
void TRyxViewer::SetZoom(int Zoom) {
  ZoomValues->SetItemIndex(Zoom);
  ZoomValuesChange(ZoomValues);
}

// Returns 0 before any pane has been selected.
double TRyxViewer::GetLoadPercent() const {
  return FCurrentPreview ? FCurrentPreview->LoadPercent() : 0;
}

void TRyxViewer::UpdatePage() {
  // The load percent is rounded to a whole number, so the checks for 100 below only pass once it
  // rounds to 100.
  LoadMeter->SetProgress(int(platform::Round(GetLoadPercent())));
  const bool file = FCurrentPreview->RyxFile() != nullptr;
  // The label reads, for example, "Page: 3/10". With no file, the page shown is 0.
  PageNum->SetCaption(QStringLiteral("%1 %2/%3")
                          .arg(LoadRyxResString(SRyxPage))
                          .arg(file ? FCurrentPreview->Page() : 0)
                          .arg(FCurrentPreview->PageCount()));
  // Controls are refreshed only when a file appears or disappears, not on every page change.
  if (file != FFileShown) {
    FFileShown = file;
    UpdateControls();
  }
  if (FShowFirst && (FCurrentPreview->PageCount() > 1 || LoadMeter->Progress() == 100)) {
    FShowFirst = false;
    FCurrentPreview->Invalidate();
  }
  const QString description = FCurrentPreview->Description();
  SetCaption(description.isEmpty() ? LoadRyxResString(SRyxViewer) : description);
  // Generating ends by itself once loading reaches 100%.
  if (LoadMeter->Progress() == 100 && FGenerating) SetGenerating(false);
}

// Lets UpdatePage serve as a notify event.
void TRyxViewer::UpdateStatus(TObject*) {
  UpdatePage();
}

void TRyxViewer::UpdateControls() {
  // Idle means neither generating nor printing, because these are the mode flags set in this file.
  const bool idle = FViewerMode.Empty();
  File1->SetEnabled(idle);
  // Saving and printing need a file on show.
  const bool file = FCurrentPreview && FCurrentPreview->RyxFile();
  btnSave->SetEnabled(idle && file);
  // Printing needs only a file on show, so it stays possible while a report is still generating.
  sendprinter->SetEnabled(file);
  for (platform::TMenuItem* item : {Save1, Print1})
    item->SetEnabled(file);
  // Opening a file while a report is generated would replace the file being recorded.
  btnOpen->SetEnabled(idle);
  // Only printing disables the whole tool bar; generating leaves Stop and navigation usable.
  ToolBar->SetEnabled(!FViewerMode.Contains(vmPrinting));
  MainMenu1->UpdateItems();
}

void TRyxViewer::SelectPreview(TRyxPreview* P) {
  FCurrentPreview = P;
  // The single border marks the current pane; the other pane loses its border.
  P->SetBorderStyle(platform::bsSingle);
  OtherPreview(P)->SetBorderStyle(platform::bsNone);
  // With two panes on show, the one that moves is marked.
  P->SetMarked(TwoPages && TwoPages->Checked());
  OtherPreview(P)->SetMarked(false);
  UpdatePage();
  // The zoom list follows the pane, so it shows that pane's zoom.
  ZoomValues->SetItemIndex(P->RyxZoom());
}

TRyxPreview* TRyxViewer::OtherPreview(const TRyxPreview* P) const {
  // Any pane other than the left one maps to the left one.
  return P == LeftPreview ? RightPreview : LeftPreview;
}

bool TRyxViewer::SharedFile() const {
  // True only when both panes show the same, non-null file.
  return LeftPreview->RyxFile() && LeftPreview->RyxFile() == RightPreview->RyxFile();
}

void TRyxViewer::LetGoOfFile(TRyxPreview* P) {
  TRyxPreview* other = OtherPreview(P);
  // A shared file is never freed here: if P owned it, ownership moves to the other pane; otherwise
  // the other pane is simply told to show it.
  if (SharedFile()) {
    TRyxRyxFile* file = P->RyxFile();
    if (std::unique_ptr<TRyxFile> owned = P->ReleaseRyxFile())
      other->Filer().SetRyxFile(std::move(owned));
    else
      other->Filer().ShowRyxFile(file);
    return;
  }
  // An unshared file is released; if P owned it, the returned pointer is discarded and destroys
  // it.
  P->ReleaseRyxFile();
}

// ---------------------------------------------------------------------------------------------
// Keys and navigation

void TRyxViewer::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
  TRyxPreview* p = FCurrentPreview;
  const bool ctrl = Shift.Contains(platform::ssCtrl);
  const bool plain =
      !ctrl && !Shift.Contains(platform::ssShift) && !Shift.Contains(platform::ssAlt);
  // The scroll code goes in the low word and the position in the high word of the posted message.
  // Posting lets the preview handle the scroll as its own scroll-bar message.
  const auto scroll = [p](unsigned Msg, int Code, int Pos = 0) {
    platform::PostMessage(p, Msg, Code | (std::intptr_t(Pos) << 16));
  };
  switch (Key) {
  case platform::VK_ESCAPE:
    // Escape closes the viewer; DoClose decides what closing means during printing or generating.
    Close();
    break;
  case platform::VK_PRIOR:
    ctrl ? p->FirstPage() : p->PriorPage();
    UpdatePage();
    break;
  case platform::VK_NEXT:
    ctrl ? p->LastPage() : p->NextPage();
    UpdatePage();
    break;
  case platform::VK_UP:
    scroll(platform::WM_VSCROLL, ctrl ? platform::SB_PAGEUP : platform::SB_LINEUP);
    break;
  case platform::VK_DOWN:
    scroll(platform::WM_VSCROLL, ctrl ? platform::SB_PAGEDOWN : platform::SB_LINEDOWN);
    break;
  case platform::VK_LEFT:
    scroll(platform::WM_HSCROLL, ctrl ? platform::SB_PAGELEFT : platform::SB_LINELEFT);
    break;
  case platform::VK_RIGHT:
    scroll(platform::WM_HSCROLL, ctrl ? platform::SB_PAGERIGHT : platform::SB_LINERIGHT);
    break;
  case platform::VK_HOME:
    // Home and End with any modifier are left unhandled and keep their key code.
    if (!plain) return;
    scroll(platform::WM_HSCROLL, platform::SB_THUMBPOSITION, 0);
    break;
  case platform::VK_END:
    if (!plain) return;
    // The right edge of the page wherever it lies.
    scroll(platform::WM_HSCROLL, platform::SB_THUMBPOSITION,
           std::min(p->HorzScrollBar()->MaxPosition(), MaxScrollMessagePos));
    break;
  default:
    // Keys not listed keep their code, so the control that has focus still gets them.
    return;
  }
  // Handled keys are cleared so the focused control does not act on them as well.
  Key = 0;
}

void TRyxViewer::firstpageClick(TObject*) {
  // Each navigation is followed by UpdatePage so the page label follows.
  FCurrentPreview->FirstPage();
  UpdatePage();
}

void TRyxViewer::PreviousPageClick(TObject*) {
  FCurrentPreview->PriorPage();
  UpdatePage();
}

void TRyxViewer::NextPageClick(TObject*) {
  FCurrentPreview->NextPage();
  UpdatePage();
}

void TRyxViewer::LastPageClick(TObject*) {
  FCurrentPreview->LastPage();
  UpdatePage();
}

void TRyxViewer::GotoPage1Click(TObject*) {
  platform::TComponentPtr<TRyxGotoPage> dialog(Create<TRyxGotoPage>(this));
  dialog->Label1->SetCaption(LoadRyxResString(SRyxGotoPage));
  dialog->SetCaption(LoadRyxResString(SRyxPageMovement));
  dialog->Button1->SetCaption(LoadRyxResString(SRyxGo));
  dialog->Button2->SetCaption(LoadRyxResString(SRyxGotoCancel));
  if (dialog->ShowModal() != platform::mrOk) return;
  // Example with 10 pages: 25 or 10 goes to the last page, 4 goes to page 4, and 0 or a negative
  // number goes to the first page.
  const int n = platform::StrToInt(dialog->PageNum->Text());
  if (n >= FCurrentPreview->PageCount())
    FCurrentPreview->LastPage();
  else if (n > 0)
    FCurrentPreview->SetPage(n);
  else
    FCurrentPreview->FirstPage();
  UpdatePage();
}

void TRyxViewer::KeyboardHelp1Click(TObject*) {
  platform::FormApplication()->MessageBox(KeyboardHelpText(), QString(), platform::MB_OK);
}

QString TRyxViewer::KeyboardHelpText() {
  // Each line is followed by a newline, the last one included.
  static constexpr const char* Lines[] = {
      "Keyboard Navigation in the RYX Previewer",
      "",
      "UP - scroll current page up one line",
      "CTRL-UP - scroll current page up one screenful within the page",
      "DOWN - scroll current page down one line",
      "CTRL-DOWN - scroll current page down one screenful within the page",
      "PGUP - move to previous page",
      "CTRL-PGUP - move to first page",
      "PGDN - move to next page",
      "CTRL-PGDN - move to last page",
      "RIGHT - incremental movement right",
      "CTRL-RIGHT - move one screenful to the right",
      "LEFT - incremental movement left",
      "CTRL-LEFT - move one screenful to the left",
      "HOME - move screen to left edge of page",
      "END - move screen to right edge of page",
  };
  QString text;
  for (const char* line : Lines)
    text += QString::fromLatin1(line) + QLatin1Char('\n');
  return text;
}

void TRyxViewer::ToolBarDblClick(TObject*) {
  // Double-clicking the bar switches between the whole page and 100%; any other zoom goes to the
  // whole page.
  SetZoom(FCurrentPreview->RyxZoom() == rzPage ? rz100 : rzPage);
}

void TRyxViewer::ToolBarMouseDown(TObject*, platform::TMouseButton Button, TShiftState Shift, int,
                                  int) {
  // Only a left click with Ctrl held shows the version.
  if (Button == platform::mbLeft && Shift.Contains(platform::ssCtrl))
    platform::ShowMessage(QStringLiteral("Ryx Reporter Version ") + RyxVersion());
}

// ---------------------------------------------------------------------------------------------
// Zoom, two pages, the tool bar

void TRyxViewer::ZoomValuesChange(TObject*) {
  const int index = ZoomValues->ItemIndex();
  // An index of -1 (nothing selected) changes nothing.
  if (index < 0) return;
  FCurrentPreview->SetRyxZoom(TRyxZoom(index));
  // With synchronizing on, the other pane takes the same zoom even while it is hidden.
  if (Synchronized->Checked()) OtherPreview(FCurrentPreview)->SetRyxZoom(TRyxZoom(index));
}

void TRyxViewer::SynchronizedClick(TObject*) {
  Synchronized->SetChecked(!Synchronized->Checked());
  // Turning synchronizing on copies the current pane's numeric zoom to the other pane; turning it
  // off leaves both as they are.
  if (Synchronized->Checked()) OtherPreview(FCurrentPreview)->SetZoom(FCurrentPreview->Zoom());
}

void TRyxViewer::PreviewScroll(TObject* Sender) {
  // Scroll positions are copied only when synchronizing is on and both panes show.
  if (!Synchronized->Checked() || !TwoPages->Checked()) return;
  auto* from = static_cast<TRyxPreview*>(Sender);
  TRyxPreview* to = OtherPreview(from);
  to->HorzScrollBar()->SetPosition(from->HorzScrollBar()->Position());
  to->VertScrollBar()->SetPosition(from->VertScrollBar()->Position());
}

void TRyxViewer::PreviewClick(TObject* Sender) {
  SelectPreview(static_cast<TRyxPreview*>(Sender));
}

void TRyxViewer::TwoPagesClick(TObject*) {
  TwoPages->SetChecked(!TwoPages->Checked());
  const bool on = TwoPages->Checked();
  // The right pane takes the left's file only on first showing; after that it keeps whatever it
  // showed, even across hiding.
  if (on && !RightPreview->RyxFile() && LeftPreview->RyxFile()) {
    RightPreview->ShowRyxFile(LeftPreview->RyxFile());
    // Two pages side by side: the right one the page after the left's (the same page for a file
    // of one page).
    RightPreview->SetPage(LeftPreview->Page() + 1);
    RightPreview->SetRyxZoom(LeftPreview->RyxZoom());
  }
  // Hiding the right pane while it is current moves selection to the left pane first, so the
  // current pane is always visible.
  if (!on && FCurrentPreview == RightPreview) SelectPreview(LeftPreview);
  FCurrentPreview->SetMarked(on);
  // Each toggle resets the right pane to half the form, dropping any width set by dragging the
  // divider.
  RightPreview->SetWidth(Width() / 2);
  RightPreview->SetVisible(on);
  Divider->SetVisible(on);
  UpdatePage();
}

void TRyxViewer::ViewToolbarClick(TObject*) {
  ViewToolbar->SetChecked(!ViewToolbar->Checked());
  ToolBar->SetVisible(ViewToolbar->Checked());
}

void TRyxViewer::DividerMouseDown(TObject*, platform::TMouseButton, TShiftState, int X, int) {
  FMouseIsDown = true;
  // Alignment is suspended and cleared on all four controls so the drag line can move freely
  // without the layout rearranging them.
  DisableAlign();
  for (platform::TControl* c : std::initializer_list<platform::TControl*>{LeftPreview, RightPreview,
                                                                          Divider, CursorPosition})
    c->SetAlign(platform::alNone);
  // X is relative to the divider, so adding its left edge gives the line's position in the form.
  CursorPosition->SetBounds(Divider->Left() + X, Divider->Top(), 1, Divider->Height());
  CursorPosition->SetVisible(true);
  CursorPosition->BringToFront();
  EnableAlign();
}

void TRyxViewer::DividerMouseMove(TObject*, TShiftState, int X, int) {
  if (!FMouseIsDown) return;
  // Example: client width 800 and a mouse at 790 puts the line at 776.
  const int position =
      std::clamp(Divider->Left() + X, DividerMinLeft, ClientWidth() - DividerMaxRightGap);
  CursorPosition->SetLeft(position);
}

void TRyxViewer::DividerMouseUp(TObject*, platform::TMouseButton, TShiftState, int, int) {
  if (!FMouseIsDown) return;
  FMouseIsDown = false;
  DisableAlign();
  // Example: client width 800 and the line at 500 give the right pane 300 pixels.
  RightPreview->SetWidth(ClientWidth() - CursorPosition->Left());
  CursorPosition->SetVisible(false);
  CursorPosition->SetAlign(platform::alRight);
  RightPreview->SetAlign(platform::alRight);
  Divider->SetAlign(platform::alRight);
  // The divider belongs left of the right preview.
  Divider->SetLeft(RightPreview->Left() - Divider->Width());
  LeftPreview->SetAlign(platform::alClient);
  EnableAlign();
  for (TRyxPreview* p : {LeftPreview, RightPreview})
    p->SetRyxZoom(p->RyxZoom());
}

// ---------------------------------------------------------------------------------------------
// Files

void TRyxViewer::Open1Click(TObject*) {
  if (!OpenFileDialog->Execute()) return;
  // If the file is shared, the current pane lets go of it so the other pane keeps it; the loaded
  // file then replaces the current pane's.
  if (SharedFile()) LetGoOfFile(FCurrentPreview);
  FCurrentPreview->LoadFromFile(OpenFileDialog->FileName());
  UpdatePage();
}

void TRyxViewer::Close1Click(TObject*) {
  // Unlike opening, closing lets go whether or not the file is shared, leaving the current pane
  // empty.
  LetGoOfFile(FCurrentPreview);
  FCurrentPreview->Invalidate();
  UpdatePage();
}

void TRyxViewer::Save1Click(TObject*) {
  TRyxRyxFile* file = FCurrentPreview->RyxFile();
  if (!file) return;
  // The file's own name, when it has one, is suggested; otherwise the dialog keeps its last name.
  if (!file->FileName().isEmpty()) SaveFileDialog->SetFileName(file->FileName());
  QString filters = QString::fromLatin1(RyxSaveFilter);
  // Example filter string: "Ryx File (*.ryx)|*.ryx|Name|*.ext", with one pair per export filter
  // until ExportFilterAt returns null.
  for (int i = 0; ExportFilterAt(i); ++i)
    filters += QLatin1Char('|') + ExportFilterAt(i)->DisplayName() + QLatin1Char('|') +
               ExportFilterAt(i)->FileExtension();
  SaveFileDialog->SetFilter(filters);
  if (!SaveFileDialog->Execute()) return;
  const QString name = SaveFileDialog->FileName();
  // Filter index 1 is the page file. Example: with three export filters, the fourth entry has
  // index 4 and selects filter 2.
  if (SaveFileDialog->FilterIndex() < 2) {
    // The page-file extension is forced whatever was typed.
    FCurrentPreview->SaveToFile(ChangeFileExt(name, QString::fromLatin1(RyxExtension)));
    return;
  }
  TRyxExportFilter* filter = ExportFilterAt(SaveFileDialog->FilterIndex() - 2);
  if (!filter) return;
  // The copy the filter reads: a temporary file without a name for a page file that lives in one
  // itself (nothing of it stays behind however the process ends), memory otherwise.
  const bool large = file->Stream() && file->Stream()->HasFileStream() &&
                     file->Stream()->GetFileStream().Size() > 0;
  std::unique_ptr<platform::TStream> copy;
  if (large)
    copy = RyxCreateUnnamedTempFile(QStringLiteral("Ryx"));
  else
    copy = std::make_unique<platform::TMemoryStream>();
  // The whole file is copied first; the filter then reads the copy, so the file on show is not
  // touched.
  file->SaveToStream(*copy);
  filter->GenerateToFile(*copy, name, FCurrentPreview->Page());
}

void TRyxViewer::SaveFileDialogTypeChange(TObject*) {
  // Picking the page-file entry sets ".ryx". For an export entry, the typed extension is kept if
  // the filter lists it; otherwise the filter's first extension is used.
  const int index = SaveFileDialog->FilterIndex();
  const QString name = SaveFileDialog->FileName();
  QString ext = QString::fromLatin1(RyxExtension);
  if (index >= 2) {
    TRyxExportFilter* filter = ExportFilterAt(index - 2);
    if (!filter) return;
    QString extensions = filter->FileExtension();
    // The trailing ';' makes every entry, the last one included, end with ';'. This lets the
    // search below match whole extensions and guarantees a ';' after any dot.
    if (!extensions.endsWith(QLatin1Char(';'))) extensions += QLatin1Char(';');
    const QString current = ExtractFileExt(name);
    // Example: filter "*.htm;*.html" and name "a.html" finds "*.html;", so ".html" is kept; for
    // "a.txt", ".htm" is taken.
    if (!current.isEmpty() && extensions.contains(QLatin1Char('*') + current + QLatin1Char(';'))) {
      ext = current;
    } else {
      const int dot = int(extensions.indexOf(QLatin1Char('.')));
      // A filter whose extensions have no dot leaves the name unchanged.
      if (dot < 0) return;
      ext = extensions.mid(dot, extensions.indexOf(QLatin1Char(';'), dot) - dot);
    }
  }
  // Only the name part goes into the dialog's edit field, leaving its folder as it is.
  SaveFileDialog->SetFileNameText(ExtractFileName(ChangeFileExt(name, ext)));
}

// ---------------------------------------------------------------------------------------------
// Printing

void TRyxViewer::PrintPages(bool Ignore, int StartPage, int EndPage, std::optional<int> Copies,
                            std::optional<bool> Collate) {
  // The printing mode disables the tool bar and File menu for the whole run; TRunEnd's destructor
  // undoes it on every exit, including an exception.
  FViewerMode.Include(vmPrinting);
  UpdateControls();
  struct TRunEnd {
    TRyxViewer& Viewer;
    ~TRunEnd() {
      Viewer.FViewerMode.Exclude(vmPrinting);
      Viewer.UpdateControls();
      // A close asked for while printing happens now that the print run is over.
      if (Viewer.FClosePending) {
        Viewer.FClosePending = false;
        Viewer.Close();
        return;
      }
      // The keyboard comes back to the viewer from the status window and the printer's
      // questions, not to whatever window the window manager falls back on: asked for once the
      // closed windows are gone (a viewer freed meanwhile gets nothing).
      platform::PostMessage(&Viewer, platform::CM_ACTIVATE);
    }
  } runEnd{*this};
  // The status window is declared after runEnd, so it is destroyed first; the run end then finds
  // the status window already gone.
  platform::TComponentPtr<TRyxPreviewStatus> status(Create<TRyxPreviewStatus>(this));
  status->Preview = FCurrentPreview;
  // Its Abort button must answer also while the viewer runs modally (a stored file on show).
  status->SetPopupParent(this);
  status->Show();
  // All print settings go to the preview before SendPagesToPrinter reads them. Copies and collate
  // stay empty when the caller gives none.
  FCurrentPreview->SetIgnorePrinterSettings(Ignore);
  FCurrentPreview->PrintCopies = Copies;
  FCurrentPreview->PrintCollate = Collate;
  // The status window is updated as pages are sent, through this event.
  FCurrentPreview->PrintStatus =
      platform::TNotifyEvent(status.get(), &TRyxPreviewStatus::UpdateStatus);
  FCurrentPreview->SendPagesToPrinter(StartPage, EndPage);
}

void TRyxViewer::sendprinterClick(TObject*) {
  TRyxPreview* preview = FCurrentPreview;
  if (!preview->RyxFile()) return;
  // The dialog edits a copy of what prints (the settings chosen in Printer Setup, else those of
  // the page on show): the page on the screen keeps the file's own settings. The setup goes to
  // the printer first, so that the copy compared afterwards holds what the printer took, not
  // what it was asked for.
  TRyxPrinterSetup setup;
  // The printer settings chosen in Printer Setup take precedence over the settings of the page on
  // show.
  setup.Assign(FPrinterChoice ? FPrinterChoice.get() : &preview->RyxPrinterSetup());
  setup.SetDataReset();
  TRyxPrinterSetup kept;
  // An untouched copy is kept to tell afterwards what the dialog changed.
  kept.Assign(&setup);
  platform::TComponentPtr<TRyxPrintDestination> dialog(
      Create<TRyxPrintDestination>(platform::Application()));
  dialog->Viewer = this;
  dialog->Preview = preview;
  dialog->RyxPrinterSetup = &setup;
  if (dialog->ShowModal() != platform::mrOk) return;
  // Only a paper or an orientation the user chose replaces each page's own: copies, the range or
  // another printer keep every page on its paper.
  const bool changed = FPrinterChoice || setup.Orientation() != kept.Orientation() ||
                       setup.PaperSize() != kept.PaperSize() || setup.Length() != kept.Length() ||
                       setup.Width() != kept.Width();
  const int start = dialog->StartPage;
  const int end = dialog->EndPage;
  const int copies = dialog->ChosenCopies;
  const bool collate = dialog->ChosenCollate;
  // The choices are read out before the dialog is let go, because it holds them.
  dialog.reset();
  // The ignore flag is true only when the dialog changed paper or orientation, or a Printer Setup
  // choice exists.
  PrintPages(changed, start, end, copies, collate);
}

void TRyxViewer::sendprinterMouseDown(TObject*, platform::TMouseButton Button, TShiftState, int,
                                      int) {
  // A right click prints at once, skipping the destination dialog.
  if (Button == platform::mbRight) PrintWithoutAsking();
}

void TRyxViewer::PrintWithoutAsking() {
  if (!FCurrentPreview->RyxFile()) return;
  if (!FPrinterChoice) {
    // With no Printer Setup choice, each page keeps its own settings; with one, the printer's
    // settings override them.
    PrintPages(false, 0, 0);
    return;
  }
  FPrinterChoice->SetDataReset();
  PrintPages(true, 0, 0);
}

void TRyxViewer::PrintSetup1Click(TObject*) {
  // The dialog starts from what prints now. What it chooses is kept for the prints of this
  // viewer: it changes the printed pages, not the pages on the screen, which follow the file.
  auto setup = std::make_unique<TRyxPrinterSetup>();
  // The dialog starts from the current choice, or else from the settings of the page on show.
  setup->Assign(FPrinterChoice ? FPrinterChoice.get() : &FCurrentPreview->RyxPrinterSetup());
  setup->SetDataReset();
  // Cancelling drops the new setup and leaves any earlier choice in place.
  if (!PrinterSetup->Execute()) return;
  // The dialog's result is read back, and every setting is flagged so that all of them apply when
  // printing.
  setup->GetData();
  setup->FlagAllSettings();
  FPrinterChoice = std::move(setup);
}

// ---------------------------------------------------------------------------------------------
// Stopping and closing

void TRyxViewer::CallAbort() {
  if (OnAbort) {
    try {
      // A std::exception thrown by the abort handler is reported through the application instead
      // of leaving the click.
      OnAbort(this);
    } catch (const std::exception& e) {
      platform::Application()->HandleException(e);
    }
  }
  // The handler is cleared so it runs once per report.
  OnAbort = nullptr;
  SetGenerating(false);
}

void TRyxViewer::StopClick(TObject*) {
  CallAbort();
}

void TRyxViewer::ExitClick(TObject*) {
  Close();
}

void TRyxViewer::DoClose(platform::TCloseAction& Action) {
  // The base class runs first; the lines below then overrule the action it chose.
  TForm::DoClose(Action);
  // Closing inside the print run would free the viewer under the printer's message loop.
  if (FViewerMode.Contains(vmPrinting)) {
    FClosePending = true;
    // A running print is asked to stop, and the close is put off until the print run ends.
    if (TRyxPrinter* printer = FCurrentPreview->RyxPrinter()) printer->SetStopPrinting(true);
    Action = platform::caNone;
    return;
  }
  // Closing while generating aborts the report before the window goes.
  if (FGenerating && OnAbort) CallAbort();
  OnAbort = nullptr;
  SetGenerating(false);
  // A modal viewer is freed by whoever showed it.
  Action = Modal() ? platform::caHide : platform::caFree;
}

void TRyxViewer::WndProc(platform::TMessage& Message) {
  // The activation request posted at the end of a print run is handled here and not passed on.
  if (Message.Msg == platform::CM_ACTIVATE) {
    // A box another window shows meanwhile (a refused print's message) stays above the viewer:
    // raising the viewer over it would hide the one window that answers; when it closes, the
    // keyboard comes back to the viewer that opened it.
    const QWidget* modal = QApplication::activeModalWidget();
    // The viewer is raised only when it is visible and no other modal window is up.
    if (Visible() && (!modal || modal == Handle())) Show();
    return;
  }
  TForm::WndProc(Message);
}

void TRyxViewer::FormDestroy(TObject*) {
  // A file both previews show is freed once, by the one that owns it.
  if (SharedFile()) {
    // Whichever pane does not own the shared file lets go of it, so destruction frees the file
    // once.
    TRyxPreview* borrower = RightPreview->Filer().OwnsRyxFile() ? LeftPreview : RightPreview;
    borrower->Filer().ReleaseRyxFile();
  }
  // The printer followed the pages on show (their paper and orientation); it goes back to its
  // defaults, so that a form opened afterwards does not take this report's paper for the
  // printer's.
  RyxResetPrinter();
}

// ---------------------------------------------------------------------------------------------
// The driver's viewer and RyxFileView

namespace {

// Runs during this file's static initialization and installs a factory that creates a viewer owned
// by the application.
const bool FactoryInstalled = [] {
  SetRyxViewerFactory([](TRyxOutput&) -> TRyxOutputViewer* {
    return platform::TComponent::Create<TRyxViewer>(platform::Application());
  });
  return true;
}();

} // namespace

void RegisterRyxViewClasses() {
  // The function-local static runs the registration only on the first call, however often the
  // function is called.
  static const bool registered = [] {
    platform::RegisterFormsClasses();
    platform::RegisterClasses(
        {TRyxPreview::StaticClass(), TRyxMeter::StaticClass(), TRyxViewer::StaticClass()});
    return true;
  }();
  (void)registered;
}

void RyxFileView(const QString& FileName) {
  // The viewer has no owner: the pointer holding it frees it after the modal run, which matches
  // DoClose hiding a modal viewer instead of freeing it.
  platform::TComponentPtr<TRyxViewer> viewer(platform::TComponent::Create<TRyxViewer>(nullptr));
  viewer->SetWindowState(platform::wsMaximized);
  viewer->CurrentPreview()->LoadFromFile(FileName);
  // No report is generating, so the page label and caption are refreshed by hand once after
  // loading.
  viewer->UpdatePage();
  viewer->ShowModal();
}

} // namespace ryx
