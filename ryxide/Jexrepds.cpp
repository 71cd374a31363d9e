// The design overlay of a report and the design hook.
#include "ryxide/Jexrepds.h"

#include "platform/designer/DesignEditors.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/forms/WindowMessages.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Messages.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/resources/RyxConsts.h"
#include "ryxide/JEXREG.h"
#include "ryxide/RyxAlign.h"
#include "ryxide/RyxDrop.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace ryx {

using namespace platform;

namespace {

// Frees the design object of a report when the report goes, while the overlay's controls (its
// children) still exist. Owned by the application, so a design object left at exit goes too.
class TReportDesignWatch : public TComponent {
  RYX_CLASS(TReportDesignWatch, TComponent)
public:
  explicit TReportDesignWatch(TComponent*) {}
  // Keeps the report and takes over the design object. FreeNotification makes the report call
  // Notification on this watch when it is removed, so the design lives exactly as long as the
  // report.
  void Watch(TJexReport* Report, std::unique_ptr<TJexReportDesign> Design) {
    FReport = Report;
    FDesign = std::move(Design);
    Report->FreeNotification(this);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // Other components and other operations are passed to the base only. Only the removal of the
    // watched report frees the design.
    if (Operation != opRemove || AComponent != FReport) return;
    FReport = nullptr;
    // Destroying the design runs its destructor, which unparents and frees the buttons and rulers
    // while the report, their parent, still exists.
    FDesign.reset();
  }

private:
  TComponent* FReport = nullptr;
  std::unique_ptr<TJexReportDesign> FDesign;
};

// ---------------------------------------------------------------------------------------------
// Button pictures: drawn in code in the sixteen standard colours on a light grey ground that
// the button draws transparent (its bottom-left pixel).

const QColor Ground(192, 192, 192), Ink(0, 0, 0), Navy(0, 0, 128), Teal(0, 128, 128),
    Grey(128, 128, 128);

// Three bars of different lengths lined up by Align (0 left, 1 centre, 2 right) against a
// dotted guide.
void DrawAlignGlyph(QPainter& P, int Align) {
  // Bars sit at rows 2, 6 and 10, each 2 px high. Centred, the 10 px bar starts at 7 - 5 = 2 and
  // the 6 px bar at 7 - 3 = 4. Right-aligned, every bar ends at 12 (12 - w plus w), just left of
  // the guide at x 12. Left-aligned, bars start at 2, right of the guide at x 1.
  const int lengths[] = {10, 6, 8};
  const int guide = Align == 0 ? 1 : Align == 1 ? 6 : 12;
  P.setPen(QPen(Grey, 1, Qt::DotLine));
  P.drawLine(guide, 0, guide, 13);
  P.setPen(Qt::NoPen);
  P.setBrush(Navy);
  for (int i = 0; i < 3; ++i) {
    const int w = lengths[i];
    const int left = Align == 0 ? 2 : Align == 1 ? 7 - w / 2 : 12 - w;
    P.drawRect(left, 2 + i * 4, w, 2);
  }
}

} // namespace

QImage JexrepdsGlyph(const QString& Name) {
  const bool glasses = Name == QLatin1String("JEXGLASSES");
  // Maps the four alignment names to 0 to 3, so the page-centre picture is code 3; any other name
  // gives -1.
  const int align = Name == QLatin1String("JEXLEFTALIGN")     ? 0
                    : Name == QLatin1String("JEXCENTERALIGN") ? 1
                    : Name == QLatin1String("JEXRIGHTALIGN")  ? 2
                    : Name == QLatin1String("JEXPAGECENTER")  ? 3
                                                              : -1;
  // An unknown or empty name gives a null image, which MakeButton takes as "no glyph", leaving a
  // caption-only button.
  if (!glasses && align < 0) return {};
  const int size = glasses ? 24 : 14;
  QImage image(size, size, QImage::Format_RGB32);
  // Filling first keeps every pixel the drawing leaves untouched, the bottom-left one included, at
  // the ground colour the button treats as transparent.
  image.fill(Ground);
  QPainter p(&image);
  if (glasses) {
    // Spectacles: two round lenses joined by a bridge, with the temples.
    p.setPen(QPen(Ink, 2));
    p.setBrush(Teal);
    p.drawEllipse(2, 9, 8, 8);
    p.drawEllipse(14, 9, 8, 8);
    p.drawLine(10, 12, 14, 12);
    p.drawLine(2, 12, 1, 6);
    p.drawLine(22, 12, 23, 6);
  } else if (align == 3) {
    // A page with a block centred on it (the bottom-left pixel stays ground: it is drawn
    // transparent).
    p.setPen(Ink);
    p.setBrush(Qt::white);
    p.drawRect(1, 0, 11, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawRect(4, 5, 6, 4);
    p.setPen(QPen(Grey, 1, Qt::DotLine));
    p.drawLine(7, 1, 7, 11);
  } else {
    DrawAlignGlyph(p, align);
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// TJexReportDesign

TJexReportDesign::TJexReportDesign(TJexReport* r) : FRep(r) {
  // The two report buttons are half an inch wide plus 2 px; at 96 ppi that is 96 / 2 + 2 = 50 px.
  const int ppi = Screen()->PixelsPerInch();
  // The six tool buttons fill 35 px columns from x 0 to 175. The alignment buttons sit in two 17
  // px rows from x 225, and the report buttons stack at x 291.
  FMinMaxButton = MakeButton(QStringLiteral("Min"), {}, QStringLiteral("Minimize/Maximize Report"),
                             0, 0, 35, 35, TMouseEvent(this, &TJexReportDesign::MinMaxMouseUp));
  FSelectButton =
      MakeButton({}, QStringLiteral("JEXGLASSES"), QStringLiteral("Select GroupPage"), 35, 0, 35,
                 35, TMouseEvent(this, &TJexReportDesign::SelectButtonMouseUp));
  FSelectButton->SetMargin(5);
  FPageManButton = MakeButton(QStringLiteral("Band"), {}, QStringLiteral("Band Manager"), 70, 0, 35,
                              35, TMouseEvent(this, &TJexReportDesign::PageManMouseUp));
  FDataButton = MakeButton(QStringLiteral("Data"), {}, QStringLiteral("Data Control"), 105, 0, 35,
                           35, TMouseEvent(this, &TJexReportDesign::DataMouseUp));
  FAutoLabelButton =
      MakeButton(QStringLiteral("Fast"), {}, QStringLiteral("Fast Label Placement"), 140, 0, 35, 35,
                 TMouseEvent(this, &TJexReportDesign::AutoLabelMouseUp));
  FRunButton = MakeButton(QStringLiteral("Run"), {}, QStringLiteral("Run Report"), 175, 0, 35, 35,
                          TMouseEvent(this, &TJexReportDesign::RunButtonMouseUp));
  FRep1Button =
      MakeButton(QStringLiteral("Overview"), {}, QStringLiteral("Run Overview Report"), 291, 0,
                 ppi / 2 + 2, 17, TMouseEvent(this, &TJexReportDesign::ReportMouseUp));
  FRep2Button =
      MakeButton(QStringLiteral("Diagnostic"), {}, QStringLiteral("Run Diagnostic Report"), 291, 17,
                 ppi / 2 + 2, 17, TMouseEvent(this, &TJexReportDesign::ReportMouseUp));
  // The four alignment buttons share one handler, which tells them apart by tag. Centre, right and
  // page centre get tags 1, 2 and 3; the left button keeps the tag it was made with.
  const TMouseEvent align(this, &TJexReportDesign::AlignMouseUp);
  FLeftAlignButton = MakeButton({}, QStringLiteral("JEXLEFTALIGN"),
                                QStringLiteral("Align left Edges"), 225, 0, 17, 17, align);
  FCenterAlignButton =
      MakeButton({}, QStringLiteral("JEXCENTERALIGN"), QStringLiteral("Align horizontal centers"),
                 242, 0, 17, 17, align);
  FCenterAlignButton->SetTag(1);
  FRightAlignButton = MakeButton({}, QStringLiteral("JEXRIGHTALIGN"),
                                 QStringLiteral("Align right edges"), 259, 0, 17, 17, align);
  FRightAlignButton->SetTag(2);
  FPageCenterButton = MakeButton({}, QStringLiteral("JEXPAGECENTER"),
                                 QStringLiteral("Horizontal page center"), 242, 17, 17, 17, align);
  FPageCenterButton->SetTag(3);

  // The rulers have no owner and are parented to the report. Their bounds here hold only until
  // RepositionButtons sets them from the page.
  auto* top = TComponent::Create<TJexRuler>(nullptr);
  top->SetParent(r);
  top->SetVertical(false);
  top->SetBounds(35, 50, 400, 20);
  FTopRuler = top;
  auto* column = TComponent::Create<TJexRulerContainer>(nullptr);
  column->SetParent(r);
  column->SetBounds(15, 70, 20, 100);
  FLeftRuler = column;
}

TSpeedButton* TJexReportDesign::MakeButton(const QString& Caption, const QString& Glyph,
                                           const QString& Hint, int Left, int Top, int Width,
                                           int Height, TMouseEvent Handler) {
  // No owner, so the report's streaming does not see the button. The design's destructor frees it,
  // and the report as parent only displays it.
  auto* b = TComponent::Create<TSpeedButton>(nullptr);
  b->SetParent(FRep);
  b->Font()->SetName(QStringLiteral("Arial"));
  b->Font()->SetSize(7);
  b->SetCaption(Caption);
  // A glyph is set only when the name yields a picture. Buttons made with an empty glyph name show
  // just their caption.
  if (const QImage picture = JexrepdsGlyph(Glyph); !picture.isNull()) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(picture);
    b->SetGlyph(bitmap.get());
  }
  b->SetHint(Hint);
  b->SetShowHint(true);
  b->SetBounds(Left, Top, Width, Height);
  b->OnMouseUp = Handler;
  return b;
}

TJexReportDesign::~TJexReportDesign() {
  // Covers all fourteen controls the constructor made. The null check skips any reference that
  // holds nothing.
  TControl* controls[] = {
      FLeftAlignButton, FCenterAlignButton, FRightAlignButton, FPageCenterButton, FMinMaxButton,
      FPageManButton,   FAutoLabelButton,   FRunButton,        FSelectButton,     FDataButton,
      FRep1Button,      FRep2Button,        FTopRuler,         FLeftRuler};
  for (TControl* c : controls) {
    if (!c) continue;
    // Each control is detached from the report before it is freed, so the report never holds a
    // freed child.
    c->SetParent(nullptr);
    c->Free();
  }
  // The FAST Label Utility is owned by the application, not by this object, yet it is freed here
  // with the design.
  if (TRyxDropLabels* drop = FDropForm) drop->Free();
}

void TJexReportDesign::RepositionButtons() {
  TJexPage* page = FRep->Page();
  if (page) {
    TJexRuler* top = FTopRuler;
    TJexRulerContainer* column = FLeftRuler;
    if (top) {
      // A bordered page starts its client area 2 px right of its Left, so the ruler is shifted by
      // the border.
      const int border = page->BorderStyle() != bsNone ? 2 : 0;
      top->SetBounds(page->Left() + border, page->Top() - top->Height(), page->Width(),
                     top->Height());
      // The ruler starts at minus the horizontal scroll position, so its marks follow the page.
      // For example, a page scrolled 120 px gives a start of -120.
      top->SetStartPixels(-page->HorzScrollBar()->Position());
      top->SetUnits(page->GetUnits());
      top->Invalidate();
    }
    if (column) {
      column->SetUnits(page->GetUnits());
      // Rulers are updated before the bounds are set, so the container's current width and height
      // are used to place it flush left of the page top.
      column->UpdateRulers();
      column->SetBounds(page->Left() - column->Width(), page->Top(), column->Width(),
                        column->Height());
    }
  }
  // Only the six tool buttons are re-laid, at 35 px steps. A null button is skipped but still
  // takes its slot, so the others keep their places.
  int left = 0;
  for (TSpeedButton* b : {FMinMaxButton.Get(), FSelectButton.Get(), FPageManButton.Get(),
                          FDataButton.Get(), FAutoLabelButton.Get(), FRunButton.Get()}) {
    if (b) b->SetBounds(left, 0, 35, 35);
    left += 35;
  }
}

void TJexReportDesign::SetMinMax() {
  // The caption names the action the button will take: a minimised report shows the maximise text.
  if (TSpeedButton* b = FMinMaxButton)
    b->SetCaption(LoadRyxResString(FRep->Minimized() ? SJexMax : SJexMin));
}

void TJexReportDesign::CreatePageManager() {
  TJexPage* page = FRep->Page();
  // Does nothing without a page, or when the manager already exists.
  if (!page || page->PageManager()) return;
  // The designer answers a double click on the page by making its component editor, which
  // makes the hidden Band Manager. Without a designer answering, the editor is made here.
  page->Perform(WM_LBUTTONDBLCLK);
  if (!page->PageManager()) GetComponentEditor(page, FormDesigner(page));
  // The manager is made only so the tool buttons can post messages to it; it stays hidden until
  // the Band button shows it.
  if (TForm* manager = page->PageManager()) manager->Hide();
}

void TJexReportDesign::RedrawRuler() {
  TJexPage* page = FRep->Page();
  if (TJexRuler* top = FTopRuler) {
    // The pixel density always comes from the report. Units are taken only when a page exists,
    // otherwise the rulers keep their last units.
    top->SetPixelsPerInch(FRep->PixelsPerInch());
    if (page) top->SetUnits(page->GetUnits());
    top->Invalidate();
  }
  if (TJexRulerContainer* column = FLeftRuler) {
    column->SetPixelsPerInchR(FRep->PixelsPerInch());
    if (page) column->SetUnits(page->GetUnits());
    column->Invalidate();
  }
}

void TJexReportDesign::RulerXY(int x, int y) {
  // x goes to the horizontal ruler and y to the band rulers, each drawing its hairline at that
  // position.
  if (TJexRuler* top = FTopRuler) top->UpdateHair(x);
  if (TJexRulerContainer* column = FLeftRuler) column->UpdateHair(y);
}

void TJexReportDesign::RulerUpdate() {
  if (TJexRulerContainer* column = FLeftRuler) column->UpdateRulers();
}

void TJexReportDesign::RulerInvalid() {
  if (TJexRuler* top = FTopRuler) top->Invalidate();
  if (TJexRulerContainer* column = FLeftRuler) column->Invalidate();
}

bool TJexReportDesign::JexDropOK(TObject* src) {
  TRyxDropLabels* drop = FDropForm;
  // False before the utility is made, for a null source, and for any source other than the
  // utility's list.
  return drop && src && src == drop->SList();
}

void TJexReportDesign::JexDroplabels(TObject* src, TObject* Sender, int x, int y) {
  if (!JexDropOK(src)) return;
  // Sender is cast to a band without a check; the utility places the labels at (x, y) in that
  // band.
  FDropForm->DropLabels(As<TJexBand>(Sender), x, y);
}

// ---------------------------------------------------------------------------------------------
// Button handlers

void TJexReportDesign::AlignMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  TJexPage* page = FRep->Page();
  if (!page) return;
  // The tag set in the constructor (1 centre, 2 right, 3 page centre) selects the alignment passed
  // on.
  RyxAlignLabel(page, As<TComponent>(Sender)->Tag());
}

void TJexReportDesign::MinMaxMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  // Only toggles the report's state; the caption is updated through SetMinMax.
  FRep->SetMinimized(!FRep->Minimized());
}

void TJexReportDesign::PageManMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  TJexPage* page = FRep->Page();
  if (!page) return;
  CreatePageManager();
  // The variable list is refreshed before the manager is shown, so it lists the page's current
  // variables.
  page->UpdateVarList();
  if (TForm* manager = page->PageManager()) manager->Show();
}

void TJexReportDesign::AutoLabelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  ShowFastLabels();
}

namespace {

// The FAST Label Utility windows of every report being designed (the application owns them).
std::vector<TRyxDropLabels*> FastWindows() {
  // Every FAST window is made with the application as owner in ShowFastLabels, so scanning the
  // application's components finds them all.
  std::vector<TRyxDropLabels*> out;
  TComponent* app = Application();
  for (int i = 0; i < app->ComponentCount(); ++i)
    if (auto* w = dynamic_cast<TRyxDropLabels*>(app->Components(i))) out.push_back(w);
  return out;
}

} // namespace

void TJexReportDesign::ShowFastLabels() {
  TJexPage* page = FRep->Page();
  if (!page) return;
  CreatePageManager();
  page->UpdateVarList();
  // The window is made and tied to the page on the first press only. Later presses reuse it and
  // just refill its combo boxes.
  if (!FDropForm) {
    auto* drop = TComponent::Create<TRyxDropLabels>(Application());
    drop->SetPage(page);
    FDropForm = drop;
  }
  // One window of this title at a time: another report's goes.
  for (TRyxDropLabels* other : FastWindows())
    if (other != FDropForm.Get() && other->Visible()) other->Hide();
  FDropForm->FillComboBoxes();
  FDropForm->Show();
}

void RyxFollowShownModule(TComponent* Root) {
  // wasShown records whether any utility was visible, so the window is only carried over to Root
  // when one was open.
  bool wasShown = false;
  for (TRyxDropLabels* w : FastWindows()) {
    TJexPage* page = w->Page();
    // A visible window whose page belongs to another module goes. With a null Root every visible
    // window goes.
    if (w->Visible() && !(Root && page && page->Owner() == Root)) {
      w->Hide();
      wasShown = true;
    }
  }
  // Nothing to follow when none was open or Root is null.
  if (!wasShown || !Root) return;
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    auto* report = dynamic_cast<TJexReport*>(Root->Components(i));
    auto* design = report ? dynamic_cast<TJexReportDesign*>(report->RepDesign()) : nullptr;
    // Only a report with both a design object and a page can show the utility, so the first such
    // report wins.
    if (design && report->Page()) {
      design->ShowFastLabels();
      return;
    }
  }
}

void TJexReportDesign::DataMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  TJexPage* page = FRep->Page();
  if (!page) return;
  CreatePageManager();
  // Posted rather than sent: the manager handles it from the message queue, after this handler
  // returns.
  if (TForm* manager = page->PageManager()) PostMessage(manager, WM_USER + 8);
}

void TJexReportDesign::ReportMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  TJexPage* page = FRep->Page();
  if (!page) return;
  CreatePageManager();
  if (TForm* manager = page->PageManager())
    PostMessage(manager, Sender == FRep2Button.Get() ? WM_USER + 12 : WM_USER + 11);
}

void TJexReportDesign::SelectButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  TJexPage* page = FRep->Page();
  if (!page) return;
  CreatePageManager();
  if (TForm* manager = page->PageManager()) {
    // Four messages are queued in this order for the manager to handle one after another.
    PostMessage(manager, WM_USER + 5);
    PostMessage(manager, WM_LBUTTONDOWN);
    PostMessage(manager, WM_LBUTTONUP);
    PostMessage(manager, WM_KEYDOWN, VK_F11);
  }
}

namespace {

// The closed data sets that a run of Page reads: the page's own, those of its sub-data bands and
// those its database variables read.
std::vector<TDataSet*> ClosedRunData(TJexPage* Page) {
  // Order is the page's source, then sub-data bands, then database variables. A data set reached
  // twice is listed once.
  std::vector<TDataSet*> sets;
  auto add = [&](TDataSource* Source) {
    // Null sources, sources without a data set, and data sets already open are skipped.
    TDataSet* set = Source ? Source->DataSet() : nullptr;
    if (set && !set->Active() && std::find(sets.begin(), sets.end(), set) == sets.end())
      sets.push_back(set);
  };
  add(Page->GetDataSource());
  for (TJexBand* band : Page->SubDataBands())
    if (auto* sub = dynamic_cast<TJexSubDataBand*>(band)) add(sub->DataSource());
  for (TJexVar* var : Page->VarList())
    if (auto* db = dynamic_cast<TJexDBVar*>(var)) add(db->DataSource());
  return sets;
}

void CloseAll(const std::vector<TComponentRef<TDataSet>>& Sets) {
  // A reference whose data set has gone reads null and is skipped, as is one already closed by the
  // run.
  for (const TComponentRef<TDataSet>& set : Sets)
    if (set.Get() && set->Active()) set->SetActive(false);
}

} // namespace

void TJexReportDesign::RunButtonMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  // Left click runs with design preview on, right click with it off; any other button does
  // nothing.
  if (Button == mbLeft)
    FRep->SetDesignPreview(true);
  else if (Button == mbRight)
    FRep->SetDesignPreview(false);
  else
    return;
  // The data the run reads are opened first: one that the database refuses stops the run with
  // the database's own message, before any preview (a run that finds its data closed would show
  // the variables' names). What was opened here is closed after the run, so the form stays as
  // it was designed.
  std::vector<TComponentRef<TDataSet>> opened;
  if (TJexPage* page = FRep->Page()) {
    for (TDataSet* set : ClosedRunData(page)) {
      try {
        // If the second of three closed sets refuses to open, only the first is closed again and
        // the error propagates: the run never starts. The failing set is not in opened.
        set->SetActive(true);
      } catch (...) {
        CloseAll(opened);
        throw;
      }
      // Held as component references, so a data set freed during the run is skipped when closing.
      opened.emplace_back(set);
    }
  }
  try {
    // A failed run closes what this handler opened and rethrows, the same cleanup as the normal
    // path below.
    FRep->Run();
  } catch (...) {
    CloseAll(opened);
    throw;
  }
  CloseAll(opened);
  // A range of pages the report does not have printed nothing: the person is told which.
  if (TJexPage* page = FRep->Page(); page && page->LastRange().NoneThere()) {
    QString text = JexMissingPagesText(page->LastRange());
    // Capitalises the first letter of the engine's text and adds a full stop.
    text[0] = text[0].toUpper();
    UiServices().MessageBox(text + QLatin1Char('.'), QStringLiteral("Page Range"),
                            MB_OK | MB_ICONWARNING);
  }
}

// ---------------------------------------------------------------------------------------------
// The hook

void JexRepDesign(TJexReport* R) {
  auto design = std::make_unique<TJexReportDesign>(R);
  // The report gets a raw pointer. Ownership passes to the watch, which the application owns, so
  // the design goes with the report or at exit.
  R->SetRepDesign(design.get());
  TComponent::Create<TReportDesignWatch>(Application())->Watch(R, std::move(design));
}

void InitializeJexrepds() {
  // Guards against a second install on repeated calls.
  static bool initialized = false;
  if (initialized) return;
  initialized = true;
  // From here on the report engine makes each report's design object through JexRepDesign.
  JexDesignCreate = JexRepDesign;
}

} // namespace ryx
