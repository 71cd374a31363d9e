// Bands: registration with the page and of their labels, the design-time setters and surface, and
// the run-time protocol through which the page prints a band at its design height, in slices
// across pages, or into an RTF document.
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"

#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRtf.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/WindowMessages.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>

namespace ryx {

using namespace platform;

// ---------------------------------------------------------------------------------------------
// TJexReserveSpace

TJexBand* TJexReserveSpace::Band() const {
  return FBand.Get();
}
void TJexReserveSpace::SetBand(TJexBand* Value) {
  FBand = Value;
}

int TJexReserveSpace::Reserve() const {
  // The reserve is the linked band's height times FBandCount plus FSpace. For example, a 20 px
  // band with BandCount 2 and Space 5 reserves 45. With no band, only FSpace counts.
  if (TJexBand* band = FBand.Get()) return band->Height() * FBandCount + FSpace;
  return FSpace;
}

void TJexReserveSpace::Assign(TPersistent* Source) {
  // Only another TJexReserveSpace is copied field by field. Any other source goes to the inherited
  // Assign.
  auto* source = dynamic_cast<TJexReserveSpace*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Only the band reference, count and space are copied. The owner set by the band's constructor
  // stays as it was.
  FBand = source->FBand.Get();
  FBandCount = source->FBandCount;
  FSpace = source->FSpace;
}

void TJexReserveSpace::Publish(TPublisher<TJexReserveSpace>& P) {
  P.Property("Band", &TJexReserveSpace::Band, &TJexReserveSpace::SetBand);
  P.Property("BandCount", &TJexReserveSpace::FBandCount).Default(1);
  P.Property("Space", &TJexReserveSpace::FSpace).Default(0);
}

// ---------------------------------------------------------------------------------------------
// Creation and registration

TJexBand::TJexBand(TComponent* AOwner)
    : TCustomPanel(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()),
      FReserveSpace(std::make_unique<TJexReserveSpace>()) {
  SetCaption(QStringLiteral(" "));
  SetParentColor(true);
  // The band owns its reserve space, so the reserve-space object reports to this band.
  FReserveSpace->SetOwner(this);
  // In the designer, bands are dragged with automatic drag mode.
  if (IsDesigning()) SetDragMode(dmAutomatic);
}

TJexBand::~TJexBand() = default;

bool TJexBand::GetAllowDelete() const {
  // Deletion is refused only in the designer, for a placed band that is not an ancestor. It is
  // also allowed while SafeDelete has set FAllowDelete, or while the component is already being
  // destroyed.
  return !IsDesigning() || FAllowDelete || ComponentState().Contains(csDestroying) ||
         Parent() == nullptr || RyxIsAncestor(this);
}

void TJexBand::BeforeDestruction() {
  // A designer delete of a placed band throws here before destruction starts. SafeDelete is the
  // route that gets past this check.
  if (!GetAllowDelete()) throw Exception(LoadRyxResString(SJexNoBandDelete));
}

void TJexBand::SafeDelete() {
  // The flag lets BeforeDestruction pass. If Free throws, the flag is reset so later direct
  // deletes are refused again.
  FAllowDelete = true;
  try {
    Free();
  } catch (const std::exception&) {
    FAllowDelete = false;
  }
}

// The plain band registers in no kind-specific list. Attached kinds override this to add or remove
// themselves in their page's own list.
void TJexBand::RegisterKind(TJexPage*, bool) {}

void TJexBand::SetParent(TWinControl* AParent) {
  // Reparenting to the same parent is a no-op, so the page never gets the band inserted twice.
  if (AParent == Parent()) return;
  if (AParent) {
    auto* page = dynamic_cast<TJexPage*>(AParent);
    // Only a TJexPage is accepted. When AttachedKind() is true, the page must also be a
    // TJexGrouppage.
    if (!page || (AttachedKind() && !dynamic_cast<TJexGrouppage*>(AParent))) {
      // The silent abort: the designer refuses without a box and the form reader names the line;
      // a program's own call reads the objects and what to call in its message.
      if (!JexCalledFromCode(this)) Abort();
      throw EAbort(
          QStringLiteral("The band %1 cannot be placed on %2 (%3): bands go on a report page%4 "
                         "(SetParent(Page)).")
              .arg(JexComponentTitle(this), JexComponentTitle(AParent), AParent->ClassName(),
                   AttachedKind() ? QStringLiteral(", a TJexGrouppage,") : QString()));
    }
  }
  // The band leaves its old page's kind list before any move or detach.
  if (FPage) RegisterKind(FPage, false);
  if (!AParent) {
    // Detaching removes the band from its page's band list before the control loses its parent,
    // and FPage is cleared last.
    if (FPage) FPage->RemoveBand(this);
    inherited::SetParent(nullptr);
    FPage = nullptr;
    return;
  }
  auto* page = static_cast<TJexPage*>(AParent);
  // Moving between pages drops the band from the old page's band list.
  if (FPage && FPage != page) FPage->RemoveBand(this);
  // The page's lists and FPage are updated before the inherited SetParent. By the time the control
  // is reparented and sized, the page already holds the band.
  RegisterKind(page, true);
  FPage = page;
  page->InsertBand(this);
  inherited::SetParent(AParent);
}

void TJexBand::InsertLabel(TJexLabel* oLabel) {
  // The band's own list keeps each label once, but the page is told on every call.
  if (std::find(FLabels.begin(), FLabels.end(), oLabel) == FLabels.end()) FLabels.push_back(oLabel);
  if (FPage) FPage->InsertLabel(oLabel);
}

void TJexBand::RemoveLabel(TJexLabel* oLabel) {
  // std::erase removes every occurrence of the label, and the page is told as well.
  std::erase(FLabels, oLabel);
  if (FPage) FPage->RemoveLabel(oLabel);
}

void TJexBand::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A destroyed label leaves both the band's and the page's lists. A destroyed band linked by the
  // reserve space is unlinked.
  if (auto* label = dynamic_cast<TJexLabel*>(AComponent)) RemoveLabel(label);
  if (AComponent == FReserveSpace->Band()) FReserveSpace->SetBand(nullptr);
}

TJexReport* TJexBand::GetReport() const {
  // The report is the page's parent. The result is null with no page, or when that parent is not a
  // TJexReport.
  return FPage ? dynamic_cast<TJexReport*>(FPage->Parent()) : nullptr;
}

int TJexBand::getppi() const {
  // Without a page, the screen's pixels per inch is used.
  return FPage ? FPage->getppi() : Screen()->PixelsPerInch();
}

// A plain band is its own main band. Attached kinds walk their Band() link instead.
TJexBand* TJexBand::GetMainBand() {
  return this;
}

void TJexBand::Loaded() {
  inherited::Loaded();
  if (IsDesigning()) return;
  // At run time only, a font of its own with a different PPI from the page's is switched to the
  // page's PPI. The height read before the switch is written back, and CM_FONTCHANGED then spreads
  // the change.
  if (getppi() != Font()->PixelsPerInch() && !ParentFont()) {
    const int height = Font()->Height();
    Font()->SetPixelsPerInch(getppi());
    Font()->SetHeight(height);
    Perform(CM_FONTCHANGED);
  }
}

TJexLevel* TJexBand::Updatelevel() const {
  return FUpdateLevel.Get();
}
void TJexBand::SetUpdatelevel(TJexLevel* Value) {
  FUpdateLevel = Value;
}
TJexBand* TJexBand::Band() const {
  return FBand.Get();
}
void TJexBand::SetBand(TJexBand* Value) {
  FBand = Value;
}
void TJexBand::SetBandRef(TJexBand* Value) {
  FBand = Value;
}

// ---------------------------------------------------------------------------------------------
// Design-time setters

void TJexBand::UpdateHeadCheck(int Which, bool Value) {
  // The head checkboxes are synced only while designing, outside loading or reading, and only for
  // a band placed on a page.
  if (!IsDesigning() || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csReading) || !FPage)
    return;
  const auto& bands = FPage->Bands();
  auto it = std::find(bands.begin(), bands.end(), this);
  if (it == bands.end()) return;
  // The page's BandHeads are matched to Bands by index. A band past the end of the heads gets no
  // update.
  const size_t index = static_cast<size_t>(it - bands.begin());
  if (index >= FPage->BandHeads().size()) return;
  TJexBandHead* head = FPage->BandHeads()[index];
  // Which indexes this array: 0 visible, 1 new page, 2 new page repeat, 3 stretch. Callers must
  // pass 0 to 3.
  TCheckBox* boxes[] = {head->Fvisiblecheck, head->FNewPageCheck, head->FNewPageRepeatCheck,
                        head->FStretchCheck};
  // A box is changed only when its state differs from the value.
  if (boxes[Which] && boxes[Which]->Checked() != Value) boxes[Which]->SetChecked(Value);
}

void TJexBand::SetVisible(bool Value) {
  // These four setters store without an equality check and always try to sync the matching head
  // checkbox.
  FVisible = Value;
  UpdateHeadCheck(0, Value);
}

void TJexBand::SetNewPage(bool Value) {
  FNewPage = Value;
  UpdateHeadCheck(1, Value);
}

void TJexBand::SetNewPageRepeat(bool Value) {
  FNewPageRepeat = Value;
  UpdateHeadCheck(2, Value);
}

void TJexBand::SetStretch(bool Value) {
  FStretch = Value;
  UpdateHeadCheck(3, Value);
}

void TJexBand::SetBorderType(TJexBorderType Value) {
  if (FBorderType == Value) return;
  FBorderType = Value;
  // Border and shade changes only repaint the band.
  Invalidate();
}

void TJexBand::SetShade(TRyxShadePercent Value) {
  if (FShade == Value) return;
  FShade = Value;
  Invalidate();
}

void TJexBand::SetOrder(int Value) {
  if (FOrder == Value) return;
  FOrder = Value;
  // In the designer, a new order re-sorts and re-lays the page's bands. While reading, only the
  // value is stored.
  if (IsDesigning() && !ComponentState().Contains(csReading) && FPage) {
    FPage->OrderBands();
    FPage->ArrangeBands();
  }
}

void TJexBand::SetName(const QString& NewName) {
  inherited::SetName(NewName);
  // The page manager is refreshed so it shows the new component name.
  if (FPage) FPage->UpdatePageManager();
}

void TJexBand::SetBandName(const QString& Value) {
  if (FBandName == Value) return;
  FBandName = Value;
  if (Parent() && FPage) FPage->UpdatePageManager();
  if (IsDesigning() && FPage) {
    const auto& bands = FPage->Bands();
    auto it = std::find(bands.begin(), bands.end(), this);
    // The index is used only after the iterator is checked against end().
    const size_t index = static_cast<size_t>(it - bands.begin());
    if (it != bands.end() && index < FPage->BandHeads().size() &&
        FPage->BandHeads()[index]->Fnamelabel)
      FPage->BandHeads()[index]->Fnamelabel->SetCaption(Value);
  }
}

void TJexBand::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // This is skipped while the page holds psArrangeBands, so bounds set by an arrangement in
  // progress don't start another one.
  if (FPage && !FPage->PageStateSet().Contains(psArrangeBands)) FPage->ArrangeBands();
}

void TJexBand::WMSize(TMessage& Message) {
  // The panel handles the size first, then the page re-lays its bands around the new height.
  DispatchFrom(inherited::StaticClass(), Message);
  if (!Parent() || !FPage) return;
  FPage->ArrangeBands();
  // Vertical dividers, matched by class name, are stretched to the band's new height, keeping
  // their left, top and width.
  for (TJexLabel* label : FLabels)
    if (label->ClassType()->ClassName() == QLatin1String("TJexVerticalDivider"))
      label->SetBounds(label->Left(), label->Top(), label->Width(), Height());
  // The report's buttons are repositioned after any size change of a placed band.
  if (TJexReport* report = GetReport()) report->PositionButtons();
}

void TJexBand::WMMove(TMessage& Message) {
  DispatchFrom(inherited::StaticClass(), Message);
  // Moves reposition the report's buttons only while designing.
  if (IsDesigning() && Parent())
    if (TJexReport* report = GetReport()) report->PositionButtons();
}

// Null when the band has no report or the report has no designer.
TJexRptDsgn* TJexBand::DesignHook() const {
  TJexReport* report = GetReport();
  return report ? report->RepDesign() : nullptr;
}

void TJexBand::MouseMovement(TMessage& Message) {
  DispatchFrom(inherited::StaticClass(), Message);
  if (TJexRptDsgn* hook = DesignHook()) {
    // LParam holds x in its low word and y in its high word, each as a signed 16-bit value. For
    // example, 0xFFFF0005 gives x 5 and y -1. Adding Top turns the band's y into the page's.
    const int x = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
    hook->RulerXY(x, Top() + y);
  }
}

void TJexBand::BandDragOver(TObject* Source, int X, int Y, bool& Accept) {
  // A drag is refused unless the band is being designed and has a hook that accepts the source.
  Accept = false;
  TJexRptDsgn* hook = DesignHook();
  if (!IsDesigning() || !hook) return;
  Accept = hook->JexDropOK(Source);
  // The ruler follows only accepted drags.
  if (Accept) hook->RulerXY(X, Top() + Y);
}

void TJexBand::BandDragDrop(TObject* Source, int X, int Y) {
  if (TJexRptDsgn* hook = DesignHook(); IsDesigning() && hook)
    hook->JexDroplabels(Source, this, X, Y);
}

void TJexBand::WndProc(TMessage& Message) {
  // CM_DRAG is answered here only while designing with a design hook. Every other message, and a
  // CM_DRAG without drag info, goes to the inherited WndProc.
  if (IsDesigning() && Message.Msg == CM_DRAG && DesignHook()) {
    // Drags over a band being designed are answered by the design hook.
    auto* info = reinterpret_cast<TDragRec*>(Message.LParam);
    if (info) {
      TObject* source = info->Source;
      // A drag control object is unwrapped, so the hook sees the dragged control itself.
      if (auto* control = dynamic_cast<TDragControlObject*>(info->Source))
        source = control->Control();
      // The drag position comes in screen coordinates and is turned into the band's client
      // coordinates.
      const TPoint p = ScreenToClient(info->Pos);
      if (Message.WParam == dmDragDrop) {
        BandDragDrop(source, p.X, p.Y);
      } else {
        bool accept = false;
        BandDragOver(source, p.X, p.Y, accept);
        // For drags other than a drop, Result 1 tells the drag source the band accepts.
        Message.Result = accept ? 1 : 0;
      }
      return;
    }
  }
  inherited::WndProc(Message);
}

void TJexBand::Paint() {
  inherited::Paint();
  TCanvas& canvas = *Canvas();
  // Shading is laid over a white brush.
  if (FShade != spNone) {
    canvas.Brush()->SetColor(clWhite);
    RyxShadeRect(canvas.Handle(), ClientRect(), FShade);
  }
  // The printable width's guide, at that width in pixels whatever the setup's units.
  const int x = FPage ? FPage->getpagewidth() : Width();
  canvas.Pen()->SetColor(clBlack);
  canvas.MoveTo(x, 0);
  canvas.LineTo(x, Height());
  // JexDrawBorder takes a TRyxCanvas, so a temporary one wraps the band's canvas handle with the
  // printer destination. The handle is cleared again before the wrapper goes.
  TRyxCanvas ryxCanvas;
  ryxCanvas.SetDestination(rdPrinter);
  ryxCanvas.SetHandle(canvas.Handle());
  // The border rectangle ends one pixel inside the band's width and height.
  JexDrawBorder(ryxCanvas, TRect{0, 0, Width() - 1, Height() - 1}, FBorderType, true);
  ryxCanvas.SetHandle(nullptr);
}

void TJexBand::ModifyLabel(TMessage& Message) {
  const TWMJEXLABEL msg(Message);
  // Only a label of this band is looked at: the message carries a plain pointer.
  TJexLabel* label = nullptr;
  for (TJexLabel* own : FLabels)
    if (static_cast<void*>(own) == static_cast<void*>(msg.LB)) label = own;
  if (!label) return;
  JexModifyLabelClipboard(label->Name());
}

// ---------------------------------------------------------------------------------------------
// Run time

bool TJexBand::GetPrintOk() {
  // An invisible band never prints. A continued band prints only with NewPageRepeat set.
  if (!FVisible) return false;
  if (FContinued && !FNewPageRepeat) return false;
  // Without OnPrintWhen, the band prints. With it, the handler must set the flag true, because it
  // starts false and any exception leaves it false.
  if (!OnPrintWhen) return true;
  bool result = false;
  try {
    OnPrintWhen(this, result);
  } catch (...) {
    result = false;
  }
  return result;
}

void TJexBand::BeforePrint() {
  try {
    // Exceptions from the handler go to HandleCurrentException, and printing goes on. AfterPrint
    // handles them the same way.
    OnBeforePrint(this);
  } catch (...) {
    HandleCurrentException();
  }
}

void TJexBand::AfterPrint() {
  try {
    OnAfterPrint(this);
  } catch (...) {
    HandleCurrentException();
  }
}

int TJexBand::PrintableWidthFromX(TJexPage* oPage) const {
  // This is the width from the current x to the right edge of the printable area. For example,
  // page width 700, left margin 50 and XPos 50 give 699.
  return oPage->getpagewidth() + oPage->LeftMarginPx() - oPage->XPos() - 1;
}

void TJexBand::DrawBackground(TJexPage* oPage, int height, bool frameAtPageWidth) {
  TRyxCanvas* canvas = oPage->Canvas();
  // Nothing is drawn when the page has no canvas.
  if (!canvas) return;
  const int x = oPage->XPos();
  const int y = oPage->YPos();
  const int w = PrintableWidthFromX(oPage);
  FPen->SetWidth(1);
  FPen->SetColor(clBlack);
  canvas->SetPen(FPen.get());
  FBrush->SetColor(Color());
  canvas->SetBrush(FBrush.get());
  // The fill is skipped for white, compared after RGB resolution so system colours compare
  // correctly.
  if (ColorToRGB(Color()) != ColorToRGB(clWhite)) oPage->FillRect(Bounds(0, 1, w, height));
  // Slices printed by PrintHeight are framed at the page width less one. A whole band printed by
  // Print is framed at the printable width from x.
  const int frameWidth = frameAtPageWidth ? oPage->getpagewidth() - 1 : w;
  JexDrawBorder(*canvas, Bounds(x, y, frameWidth, height), FBorderType, false);
}

void TJexBand::Print(TJexPage* oPage) {
  // Print writes the whole band at its design height. BeforePrint and AfterPrint run even when the
  // page itself does not print.
  if (!GetPrintOk()) return;
  BeforePrint();
  FBandState.Include(bsPrinting);
  if (oPage->GetPrintOk() && oPage->Canvas()) {
    TRyxCanvas* canvas = oPage->Canvas();
    const TRect r = Bounds(oPage->XPos(), oPage->YPos(), PrintableWidthFromX(oPage), Height());
    if (FShade != spNone) {
      canvas->SetFont(Font());
      TBrush white;
      white.SetColor(clWhite);
      white.SetStyle(bsSolid);
      canvas->SetBrush(&white);
      // The shade sits one pixel inside the band's rectangle, within its border.
      canvas->ShadeRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, FShade);
      TBrush clear;
      clear.SetStyle(bsClear);
      // The brush is left clear so later drawing does not fill over the shade.
      canvas->SetBrush(&clear);
    }
    DrawBackground(oPage, Height(), false);
    // The loop runs over a copy, so a change to FLabels during a label's Print does not disturb
    // it.
    for (TJexLabel* label : std::vector<TJexLabel*>(FLabels))
      label->Print(oPage, Height());
  }
  FBandState.Exclude(bsPrinting);
  AfterPrint();
}

void TJexBand::StartPrint() {
  // A band that may not print is marked ended at once, so its start-up step is skipped.
  if (!GetPrintOk()) {
    FEndPrint = true;
    return;
  }
  BeforePrint();
  FBandState.Include(bsPrinting);
  // Only labels whose parent is this band are started here. PrintRtf starts every listed label.
  for (TJexLabel* label : FLabels)
    if (label->Parent() == this) label->StartPrint();
  FEndPrint = false;
  // FFirstPass makes the first slice at least the design height.
  FFirstPass = true;
}

void TJexBand::FinishedPrint() {
  // This only clears the printing state. AfterPrint is fired by PrintHeight on the slice that ends
  // the band.
  FBandState.Exclude(bsPrinting);
}

int TJexBand::SpendHeight(TJexPage* oPage, int Space) {
  if (!GetPrintOk()) return 0;
  // A band that does not stretch needs all or nothing. For example, height 40 in 30 px of space
  // gives 0, so it waits for the next page.
  if (!FStretch) return Space >= Height() ? Height() : 0;
  // A stretching band asks its unfinished labels when its design height fits, when Space is -1, or
  // when the page is still at its top position. The result is the largest label need.
  if (Space >= Height() || Space == -1 || oPage->LastPagePos() == oPage->YPos()) {
    int a = 0;
    for (TJexLabel* label : FLabels)
      if (label->Parent() == this && !label->EndPrint())
        a = std::max(a, label->SpendHeight(oPage, Space));
    return a;
  }
  // Otherwise it needs nothing here and defers to a later page.
  return 0;
}

int TJexBand::PrintHeight(TJexPage* oPage, int Space) {
  if (!GetPrintOk()) {
    FEndPrint = true;
    return 0;
  }
  int a = 0;
  // A band that does not fit below other output takes the remaining Space without printing
  // anything, leaving the rest for the next page.
  if (Space < Height() && oPage->LastPagePos() != oPage->YPos()) {
    a = Space;
  } else {
    for (TJexLabel* label : FLabels)
      if (!label->EndPrint()) a = std::max(a, label->SpendHeight(oPage, Space));
    if (a > 0 && oPage->GetPrintOk() && oPage->Canvas()) {
      // A first slice shorter than the design height is padded. For example, labels needing 12 in
      // a 30 px band give 30.
      if (a < Height() && FFirstPass) a = Height();
      TRyxCanvas* canvas = oPage->Canvas();
      if (FShade != spNone) {
        TBrush white;
        white.SetColor(clWhite);
        white.SetStyle(bsSolid);
        canvas->SetBrush(&white);
        canvas->ShadeRect(
            Bounds(oPage->XPos() + 1, oPage->YPos() + 1, oPage->getpagewidth() - 2, a - 2), FShade);
        TBrush clear;
        clear.SetStyle(bsClear);
        canvas->SetBrush(&clear);
      }
      // The background and frame are drawn before the labels, so the labels print on top.
      DrawBackground(oPage, a, true);
    }
    // PushDest and PopDest bracket the label pass even when a label throws. When the page does not
    // print, output goes nowhere while the labels still advance.
    PushDest();
    try {
      for (TJexLabel* label : std::vector<TJexLabel*>(FLabels))
        a = std::max(a, label->PrintHeight(oPage, Space, a));
    } catch (...) {
      PopDest();
      throw;
    }
    PopDest();
    // The band ends once every label it parents has ended. Labels with other parents are not
    // waited for.
    const bool done = std::all_of(FLabels.begin(), FLabels.end(), [this](TJexLabel* label) {
      return label->Parent() != this || label->EndPrint();
    });
    if (done) FEndPrint = true;
    if (a < Height() && FFirstPass) a = Height();
  }
  FFirstPass = false;
  // AfterPrint fires only on the slice that ends the band.
  if (FEndPrint) AfterPrint();
  return a;
}

void TJexBand::PushDest() {
  TJexPage* page = FPage;
  if (!page || !page->PrintTo()) return;
  // The current destination is saved every time, so PopDest can restore it after a redirect to
  // rdNoWhere.
  FSaveOutputDest = page->PrintTo()->Destination();
  if (!page->GetPrintOk()) page->PrintTo()->SetDestination(rdNoWhere);
}

void TJexBand::PopDest() {
  TJexPage* page = FPage;
  if (!page || !page->PrintTo()) return;
  // The destination is set back only when a label pass changed it.
  if (page->PrintTo()->Destination() != FSaveOutputDest)
    page->PrintTo()->SetDestination(FSaveOutputDest);
}

// The band is written to RTF in one call, as rows of tabbed paragraphs.
void TJexBand::PrintRtf(TJexPage* oPage, TJexRtfFile* rtf) {
  if (GetPrintOk() && rtf) {
    for (TJexLabel* label : FLabels)
      label->StartPrint();
    // Labels in the order of their anchors; equal anchors keep the band's list order.
    std::vector<TJexLabel*> ordered = FLabels;
    // A label's anchor depends on its alignment. For example, left 100 and width 50 give 125
    // centred, 150 right-aligned and 100 otherwise.
    auto anchor = [](TJexLabel* label) {
      switch (label->AlignHorizontal()) {
      case laCenter:
        return label->Left() + label->Width() / 2;
      case laRight:
        return label->Left() + label->Width();
      default:
        return label->Left();
      }
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](TJexLabel* a, TJexLabel* b) { return anchor(a) < anchor(b); });
    BeforePrint();
    FBandState.Include(bsPrinting);
    // Underline borders map to a bottom rule and every other type to a box. The border is opened
    // only when the type is not btNone.
    rtf->SetBorderType(FBorderType == btUnderLine ? rbtBottom : rbtBox);
    if (FBorderType != btNone) rtf->StartBorder();
    // The last row a label writes on bounds the rows (a label with a row below 0 never prints,
    // a memo writes one line a row).
    int lastRow = 0;
    for (TJexLabel* label : ordered)
      lastRow = std::max(lastRow, label->RtfLastRow());
    for (int row = 0; row <= lastRow; ++row) {
      // Only the band's first paragraph starts a new page (not its later rows, nor the empty
      // paragraph that closes a box).
      rtf->SetPageBreak(row == 0 && FNewPage && !oPage->FirstNewPage());
      rtf->ParagraphDefault();
      // The break flag is cleared right after the paragraph so later rows don't break.
      rtf->SetPageBreak(false);
      // Each row first sets every label's tab stops, then writes every label's text in anchor
      // order.
      for (TJexLabel* label : ordered)
        label->PrintTab(oPage, rtf, row);
      for (TJexLabel* label : ordered)
        label->PrintRtf(oPage, rtf, row);
      // A zero-height band writes no paragraph ends.
      if (Height() > 0) rtf->NewParagraph();
      const bool done = std::all_of(ordered.begin(), ordered.end(),
                                    [](TJexLabel* label) { return label->EndPrint(); });
      // Rows stop early once every label has ended. With no labels, only row 0 is written.
      if (done || ordered.empty()) break;
    }
    // Every label is marked ended whether or not it used all its rows.
    for (TJexLabel* label : ordered)
      label->SetEndPrint(true);
    if (FBorderType != btNone) rtf->EndBorder();
    FBandState.Exclude(bsPrinting);
    AfterPrint();
  }
  // The band counts as ended even when it was not written.
  FEndPrint = true;
}

// ---------------------------------------------------------------------------------------------
// Published properties and messages

void TJexBand::Publish(TPublisher<TJexBand>& P) {
  using S = TJexBand;
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Default(clBtnFace)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  // BandName is bound to the field, so reading a form skips SetBandName and leaves the page
  // manager and heads untouched.
  P.Property("BandName", &S::FBandName).Default(QString());
  P.Event("OnPrintWhen", &S::OnPrintWhen);
  P.Property("Updatelevel", &S::Updatelevel, &S::SetUpdatelevel);
  P.Property("Visible", &S::Visible, &S::SetVisible).Default(true);
  P.Property("Stretch", &S::Stretch, &S::SetStretch).Default(false);
  P.Property("NewPage", &S::NewPage, &S::SetNewPage).Default(false);
  P.Property("NewPageRepeat", &S::NewPageRepeat, &S::SetNewPageRepeat).Default(false);
  P.Property("BorderType", &S::BorderType, &S::SetBorderType).Default(btNone);
  P.Property("ReserveSpace", &S::ReserveSpace, &S::SetReserveSpace);
  // KeepTogether is only stored here. This file never reads it.
  P.Property("KeepTogether", &S::FKeepTogether).Default(false);
  P.Event("OnBeforePrint", &S::OnBeforePrint);
  P.Event("OnAfterPrint", &S::OnAfterPrint);
  P.Property("Shade", &S::Shade, &S::SetShade).Default(spNone);
}

void TJexBand::Messages(TMessageMap<TJexBand>& M) {
  M.On(WM_SIZE, &TJexBand::WMSize);
  M.On(WM_MOVE, &TJexBand::WMMove);
  M.On(CM_DESIGNHITTEST, &TJexBand::MouseMovement);
  M.On(WM_USER + 13, &TJexBand::ModifyLabel);
}

// ---------------------------------------------------------------------------------------------
// Attached kinds

TJexSubBand::TJexSubBand(TComponent* AOwner) : TJexBand(AOwner) {}

TJexBand* TJexSubBand::GetMainBand() {
  // The main band follows the Band chain until a band without Band(). An unlinked sub band is its
  // own main band.
  return Band() ? Band()->GetMainBand() : this;
}

void TJexSubBand::SetAbove(bool Value) {
  if (FAbove == Value) return;
  FAbove = Value;
  // In the designer, Above changes the band's place, so the page re-orders and re-lays its bands.
  if (IsDesigning() && !ComponentState().Contains(csReading) && Page()) {
    Page()->OrderBands();
    Page()->ArrangeBands();
  }
}

// SetParent calls this with false on the old page and true on the new one.
void TJexSubBand::RegisterKind(TJexPage* page, bool insert) {
  if (insert)
    page->InsertSubBand(this);
  else
    page->RemoveSubBand(this);
}

void TJexSubBand::Publish(TPublisher<TJexSubBand>& P) {
  P.Property("Band", &TJexBand::Band, &TJexBand::SetBand);
  P.Property("Order", &TJexBand::Order, &TJexBand::SetOrder).Default(0);
  // Above is always written, whatever its value.
  P.Property("Above", &TJexSubBand::Above, &TJexSubBand::SetAbove).Stored(true);
}

TJexOverlayBand::TJexOverlayBand(TComponent* AOwner) : TJexBand(AOwner) {}

void TJexOverlayBand::SetFirst(bool Value) {
  if (FFirst == Value) return;
  FFirst = Value;
  // In the designer, First changes the band's order on the page, so the bands are re-ordered and
  // re-laid.
  if (IsDesigning() && !ComponentState().Contains(csReading) && Page()) {
    Page()->OrderBands();
    Page()->ArrangeBands();
  }
}

void TJexOverlayBand::RegisterKind(TJexPage* page, bool insert) {
  if (insert)
    page->InsertOverLayBand(this);
  else
    page->RemoveOverLayBand(this);
}

void TJexOverlayBand::Publish(TPublisher<TJexOverlayBand>& P) {
  using S = TJexOverlayBand;
  P.Property("First", &S::First, &S::SetFirst).Default(true);
  P.Property("Order", &TJexBand::Order, &TJexBand::SetOrder).Default(0);
  P.Property("TopOffset", &S::FTopOffset).Default(0);
  P.Property("LeftOffset", &S::FLeftOffset).Default(0);
  P.Property("UseMargins", &S::FUseMargins).Default(true);
}

TJexSubDataBand::TJexSubDataBand(TComponent* AOwner)
    : TJexBand(AOwner), FDataLink(std::make_unique<TDataLink>()) {}

TJexSubDataBand::~TJexSubDataBand() = default;

TJexBand* TJexSubDataBand::GetMainBand() {
  return Band() ? Band()->GetMainBand() : this;
}

void TJexSubDataBand::SetNewPageRepeat(bool Value) {
  // A designer user turning repeat on is refused: the value is set false and a message shown.
  // Loaded or read values, and turning it off, are kept as given.
  if (Value && IsDesigning() && !ComponentState().Contains(csLoading) &&
      !ComponentState().Contains(csReading)) {
    TJexBand::SetNewPageRepeat(false);
    FormApplication()->ShowMessage(
        QStringLiteral("Look in the help on how to set repeat on a subdata band."));
    return;
  }
  TJexBand::SetNewPageRepeat(Value);
}

void TJexSubDataBand::RegisterKind(TJexPage* page, bool insert) {
  if (insert)
    page->InsertSubDataBand(this);
  else
    page->RemoveSubDataBand(this);
}

void TJexSubDataBand::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A removed dataset or data source is dropped. Removing the data source also clears the dataset
  // and the link's source.
  if (AComponent == FDataSet.Get()) FDataSet = nullptr;
  if (AComponent == DataSource()) {
    FDataLink->SetDataSource(nullptr);
    FDataSet = nullptr;
  }
}

void TJexSubDataBand::Publish(TPublisher<TJexSubDataBand>& P) {
  using S = TJexSubDataBand;
  P.Property("Band", &TJexBand::Band, &TJexBand::SetBand);
  P.Property("Order", &TJexBand::Order, &TJexBand::SetOrder).Default(0);
  P.Property("CloseDataSet", &S::FCloseDataSet).Default(false);
  P.Property("DataRange", &S::FDataRange).Default(drAllRecords);
  P.Property("DataSource", &S::DataSource, &S::SetDataSource);
  P.Event("OnDataStart", &S::OnDataStart);
  P.Event("OnDataSkip", &S::OnDataSkip);
  P.Event("OnDataFinish", &S::OnDataFinish);
  P.Event("OnAfterDataSkip", &S::OnAfterDataSkip);
  P.Event("OnDataFilter", &S::OnDataFilter);
}

TJexDataHeadBand::TJexDataHeadBand(TComponent* AOwner) : TJexBand(AOwner) {}

TJexBand* TJexDataHeadBand::GetMainBand() {
  // A data head band with no Band() is its own main band.
  return Band() ? Band()->GetMainBand() : this;
}

void TJexDataHeadBand::RegisterKind(TJexPage* page, bool insert) {
  // Data head bands go in the page's header and footer band list.
  if (insert)
    page->InsertDataHFBand(this);
  else
    page->RemoveDataHFBand(this);
}

void TJexDataHeadBand::Publish(TPublisher<TJexDataHeadBand>& P) {
  P.Property("Band", &TJexBand::Band, &TJexBand::SetBand);
}

} // namespace ryx
