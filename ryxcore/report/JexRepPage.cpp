// The report page's structure and its design-time upkeep: creation and destruction, lengths, the
// registries of everything placed on the page, band heads and band layout at design time, the
// automatic variables and data-source guides, the messages to the design tools, and the page's
// streamed extra values.
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"

#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRtf.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/report/RyxDS.h"
#include "ryxcore/resources/RyxConsts.h"

#include "ryxcore/output/RyxFilePrinter.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/WindowMessages.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>

namespace ryx {

using namespace platform;

namespace {

// Registry rule: a component is listed once; removing takes it out.
template <class T, class U> void RegistryInsert(std::vector<T*>& list, U* item) {
  // Linear search keeps each pointer listed once: inserting an item already present does nothing,
  // and new items go to the end, so insertion order is kept.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T, class U> int RegistryRemove(std::vector<T*>& list, U* item) {
  // Returns the item's former position, or -1 when it was not listed. RemoveBand uses this
  // position to find the band head that sits at the same index in FBandHeads.
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return -1;
  const int index = static_cast<int>(it - list.begin());
  list.erase(it);
  return index;
}

// Geometry of the design-time page inside its report (px).
constexpr int PageDesignLeft = 35;
constexpr int PageDesignTop = 55;
// SetBounds subtracts these two gaps from the parent's size. A report of 800 by 600 px gives a
// page of 745 by 525 px placed at (35, 55).
constexpr int PageDesignRightGap = 55;
constexpr int PageDesignBottomGap = 75;

// Band head layout (px).
constexpr int BandHeadHeight = 15;
// Left offset in px of each check box in a band head. The array order (visible, new page, repeat,
// stretch) is the same order CreateBandHead fills its boxes in and the Which index FlipCheck
// switches on.
struct TBandHeadCheck {
  int Left;
  const char* Caption;
};
constexpr TBandHeadCheck BandHeadChecks[] = {
    {175, "Visible"}, {275, "New Page"}, {375, "Repeat"}, {475, "Stretch"}};

// The main bands a new design-time page gets: name base, band name, height (px), header level.
struct TMainBandRow {
  const char* NameBase;
  const char* BandName;
  int Height;
  bool IsHeader;
};
// Row i is stored through the i-th pointer of the array in AddMainBands: FHead, FPageHead,
// FDetail, FPageFoot, FFoot. Reordering rows would give a band the wrong name, height or header
// level.
constexpr TMainBandRow MainBandRows[] = {
    {"ReportHeaderBand", "Report Header", 5, true},
    {"PageHeaderBand", "Page Header", 20, true},
    {"DetailBand", "Detail", 20, false},
    {"PageFooterBand", "Page Footer", 20, false},
    {"ReportFooterBand", "Report Footer", 20, false},
};
// With these values the bands go from top 20 to 25, then 40 to 60, 75 to 95, 110 to 130 and 145 to
// 165. Each band starts 15 px below the bottom of the one before it.
constexpr int FirstMainBandTop = 20;
constexpr int MainBandGap = 15;

} // namespace

// ---------------------------------------------------------------------------------------------
// TJexBandHead

TJexBandHead::TJexBandHead(TComponent* AOwner) : TPanel(AOwner) {}

// Does nothing with the scale factors, so the head and its fixed-pixel check boxes and label keep
// their sizes.
void TJexBandHead::ChangeScale(int, int) {}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TJexPage::TJexPage(TComponent* AOwner) : TScrollBox(AOwner) {
  // The SetBounds call resolves to this class's override. With no parent yet, it places the page
  // at (35, 55) and is 9 inches wide in screen pixels, e.g. 864 px at 96 ppi, and 400 px high.
  SetColor(clWhite);
  SetBounds(Left(), Top(), 9 * Screen()->PixelsPerInch(), 400);
  FStartDateTime = Date();
  FPageSetup = std::make_unique<TJexPageSetup>();
  // The setup gets a back pointer to this page, and the page owns the setup through the
  // unique_ptr.
  FPageSetup->SetPage(this);
  FDataLink = std::make_unique<TDataLink>();
  FDataSourceManager = std::make_unique<TRyxDataSourceManager>();
}

// The unique_ptr members release the page setup, data link and data-source manager.
TJexPage::~TJexPage() = default;

// Deletion is refused only at design time, when the page is parented, not already being destroyed
// and SafeDelete has not set FAllowDelete.
bool TJexPage::GetAllowDelete() const {
  return !IsDesigning() || FAllowDelete || ComponentState().Contains(csDestroying) ||
         Parent() == nullptr;
}

void TJexPage::BeforeDestruction() {
  // Throwing here stops a plain designer delete before any destruction starts.
  if (!GetAllowDelete()) throw Exception(LoadRyxResString(SJexNoGroupPageDelete));
}

void TJexPage::Destroying() {
  // Groups are deleted only on the SafeDelete path. Band heads are freed by hand because
  // CreateBandHead creates them with no owner.
  if (FAllowDelete) DeleteAllGroups();
  for (TJexBandHead* head : FBandHeads)
    head->Free();
  FBandHeads.clear();
  // The pointer is copied to a local first, and the field is then cleared so nothing refers to the
  // freed form afterwards.
  if (TForm* manager = FPageManager) manager->Free();
  FPageManager = nullptr;
  inherited::Destroying();
}

void TJexPage::SafeDelete() {
  // The flag lets BeforeDestruction pass. If Free throws a std::exception, the flag is reset so
  // the page is protected again, and the exception is not passed on.
  FAllowDelete = true;
  try {
    Free();
  } catch (const std::exception&) {
    FAllowDelete = false;
  }
}

void TJexPage::SetPageManager(TForm* Value) {
  FPageManager = Value;
}

void TJexPage::SetPageSetup(TJexPageSetup* Value) {
  // The given setup's values are copied into the page's own setup. The page never takes ownership
  // of Value.
  FPageSetup->Assign(Value);
}

// ---------------------------------------------------------------------------------------------
// Lengths

int TJexPage::getppi() const {
  // A page parented to a report measures at the report's resolution; otherwise it uses the
  // screen's.
  if (auto* report = dynamic_cast<TJexReport*>(Parent())) return report->PixelsPerInch();
  return Screen()->PixelsPerInch();
}

namespace {
double InInches(const TJexPageSetup& setup, double length) {
  // Converts a length from the setup's units into inches so it can be multiplied by pixels per
  // inch.
  return TJexUnitMaster::UnitToUnit(length, setup.Units(), unitInches);
}
} // namespace

int TJexPage::getpagewidth() const {
  // For example, a print width of 8 inches at 96 ppi rounds to 768 px.
  return Round(InInches(*FPageSetup, FPageSetup->GetPrintWidth()) * getppi());
}

int TJexPage::getpageheight() const {
  return Round(InInches(*FPageSetup, FPageSetup->GetPrintHeight()) * getppi());
}

int TJexPage::LeftMarginPx() const {
  // For example, a 0.5 inch margin at 96 ppi gives 48 px.
  return Round(getppi() * InInches(*FPageSetup, FPageSetup->LeftMargin()));
}

int TJexPage::TopMarginPx() const {
  return Round(getppi() * InInches(*FPageSetup, FPageSetup->TopMargin()));
}

TJexUnits TJexPage::GetUnits() const {
  return FPageSetup->Units();
}

TRyxCanvas* TJexPage::GetCanvas() const {
  // Null when no print target is set.
  return FPrintTo ? &FPrintTo->RyxCanvas() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Housekeeping

void TJexPage::AddMainBands() {
  // The mainBands pointers and MainBandRows are indexed together, so both arrays must hold five
  // entries in the same order.
  TJexBand** mainBands[] = {&FHead, &FPageHead, &FDetail, &FPageFoot, &FFoot};
  int top = FirstMainBandTop;
  for (int i = 0; i < 5; ++i) {
    const TMainBandRow& row = MainBandRows[i];
    // The bands and their levels are owned by the page's owner, not by the page, but they are
    // parented to the page.
    auto* band = TComponent::Create<TJexBand>(Owner());
    band->SetParent(this);
    JexAutoSetComponentName(band, QString::fromLatin1(row.NameBase), false);
    band->SetBounds(band->Left(), top, Width() - 3, row.Height);
    band->SetCaption(QStringLiteral(" "));
    band->SetBandName(QString::fromLatin1(row.BandName));
    // Only the report header (row 0) starts hidden.
    if (i == 0) band->SetVisible(false);
    auto* level = TComponent::Create<TJexLevel>(band->Owner());
    level->SetParent(this);
    // The level is named after its band plus "level" and is attached to the band as its update
    // level.
    JexAutoSetComponentName(level, band->Name() + QStringLiteral("level"), false);
    level->SetIsHeader(row.IsHeader);
    band->SetUpdatelevel(level);
    *mainBands[i] = band;
    // The next band's top is worked out from the actual bounds after SetBounds.
    top = band->Top() + band->Height() + MainBandGap;
  }
  // The heads were made while the bands were parented, before the page knew which band is its
  // page header, report header or page footer: their check boxes are set now.
  UpdateBandHeads();
}

void TJexPage::UpdateBandHeads() {
  // Bands and heads are paired by index and the loop stops at the shorter list. Each head's box
  // visibility and check states are reloaded from its band.
  for (size_t i = 0; i < FBands.size() && i < FBandHeads.size(); ++i) {
    TJexBand* band = FBands[i];
    TJexBandHead* head = FBandHeads[i];
    SetBandLabels(band, head);
    // If setting a box fires its click handler, FlipCheck finds the band already holds that value
    // and returns without marking the designer modified.
    head->Fvisiblecheck->SetChecked(band->Visible());
    head->FNewPageCheck->SetChecked(band->NewPage());
    head->FNewPageRepeatCheck->SetChecked(band->NewPageRepeat());
    head->FStretchCheck->SetChecked(band->Stretch());
  }
}

void TJexPage::SetPageName(const QString& Name) {
  FPageName = Name;
}

void TJexPage::SetOrder(int Pos) {
  FOrder = Pos;
  // For example, SetOrder(3) also sets the page name to "Page: 3".
  SetPageName(QStringLiteral("Page: ") + QString::number(Pos));
}

void TJexPage::Redraw() {
  // Repainting applies only at design time. The page and every registered band are invalidated.
  if (!IsDesigning()) return;
  Invalidate();
  for (TJexBand* band : FBands)
    band->Invalidate();
}

void TJexPage::DesignerModified() {
  // The designer is looked up through the owning form first, then through the form the page sits
  // on. If neither has a designer, nothing is reported.
  TCustomForm* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form) form = GetParentForm(this);
  if (form && form->Designer()) form->Designer()->Modified();
}

TJexDSGuide* TJexPage::GetDataSourceGuide(const QString& FullDSName) const {
  // FFullDSNames and FFullDSList are parallel: a name at index i belongs to the data source at
  // index i. Names are compared case-insensitively.
  const QString wanted = FullDSName.toUpper();
  for (int i = 0; i < FFullDSNames.size(); ++i) {
    if (FFullDSNames[i].toUpper() != wanted) continue;
    TDataSource* ds = i < static_cast<int>(FFullDSList.size()) ? FFullDSList[i] : nullptr;
    // A name with no data source at its index is passed over, and the search goes on with later
    // names.
    if (!ds) continue;
    for (TJexDSGuide* guide : FDataSourceList)
      if (guide->DataSource() == ds) return guide;
    // The first matching name that has a data source decides the result: its guide or null, with
    // no further names tried.
    return nullptr;
  }
  return nullptr;
}

bool TJexPage::VarUsed(TJexVar* MyVar) const {
  if (!MyVar) return false;
  // Every label kind that shows a variable publishes it as "Variable" (a total-variable label
  // as "TotalVariable").
  for (TJexLabel* label : FLabels) {
    for (const char* name : {"Variable", "TotalVariable"}) {
      // GetPropInfo finds nothing on label kinds without that property. Only component-kind
      // properties are compared with the variable.
      const TPropInfo* prop = GetPropInfo(label, QString::fromLatin1(name));
      if (prop && prop->Kind() == pkComponent && GetObjectProp(label, prop) == MyVar) return true;
    }
  }
  // Besides labels, a variable counts as used when a total variable or a group refers to it.
  for (TJexTotalvar* total : FTotalVars)
    if (total->Variable() == MyVar) return true;
  for (TJexGroup* group : FGroups)
    if (group->Variable() == MyVar) return true;
  return false;
}

void TJexPage::UpdateData() {
  for (TJexVar* v : FVars)
    v->UpdateData();
}

void TJexPage::Run() {}

// ---------------------------------------------------------------------------------------------
// Registries

void TJexPage::InsertLabel(TJexLabel* oLabel) {
  RegistryInsert(FLabels, oLabel);
}
void TJexPage::RemoveLabel(TJexLabel* oLabel) {
  RegistryRemove(FLabels, oLabel);
}

void TJexPage::InsertVar(TJexVar* oVar) {
  RegistryInsert(FVars, oVar);
  // A total variable is listed in both FVars and FTotalVars.
  if (auto* total = dynamic_cast<TJexTotalvar*>(oVar)) RegistryInsert(FTotalVars, total);
}

void TJexPage::RemoveVar(TJexVar* oVar) {
  RegistryRemove(FVars, oVar);
  // Removing from FTotalVars is harmless for other variables, since RegistryRemove just returns
  // -1.
  RegistryRemove(FTotalVars, oVar);
}

void TJexPage::InsertLevel(TJexLevel* oLevel) {
  RegistryInsert(FLevels, oLevel);
}
void TJexPage::RemoveLevel(TJexLevel* oLevel) {
  RegistryRemove(FLevels, oLevel);
}

void TJexPage::InsertBand(TJexBand* band) {
  // psInsertBand stops a nested InsertBand from creating a second head. isNew is taken before the
  // insert, so a head is made only the first time a band is listed.
  if (FPageState.Contains(psInsertBand)) return;
  FPageState.Include(psInsertBand);
  const bool isNew = std::find(FBands.begin(), FBands.end(), band) == FBands.end();
  RegistryInsert(FBands, band);
  // Heads are appended in the same order as bands, which keeps FBands[i] and FBandHeads[i] paired.
  if (IsDesigning() && isNew) CreateBandHead(band);
  FPageState.Exclude(psInsertBand);
}

void TJexPage::RemoveBand(TJexBand* band) {
  const int index = RegistryRemove(FBands, band);
  // Removing a main band clears its pointer, so Head, Detail and the rest never point at a band
  // that is gone.
  if (band == FHead) FHead = nullptr;
  if (band == FDetail) FDetail = nullptr;
  if (band == FFoot) FFoot = nullptr;
  if (band == FPageHead) FPageHead = nullptr;
  if (band == FPageFoot) FPageFoot = nullptr;
  // While the page is being destroyed, Destroying frees the heads, so none is removed here.
  // Outside design time there are no heads.
  if (ComponentState().Contains(csDestroying) || !IsDesigning() || index < 0) return;
  if (index < static_cast<int>(FBandHeads.size())) {
    TJexBandHead* head = FBandHeads[index];
    FBandHeads.erase(FBandHeads.begin() + index);
    // The head is unparented before Free so it leaves the page's controls first.
    head->SetParent(nullptr);
    head->Free();
  }
}

// Sub, overlay, sub-data and data header/footer bands are kept in their own lists besides FBands.
// Notification takes a removed band out of the list matching its type.
void TJexPage::InsertSubBand(TJexBand* band) {
  RegistryInsert(FSubBands, band);
  band->SetCaption(QStringLiteral(" "));
}
void TJexPage::RemoveSubBand(TJexBand* band) {
  RegistryRemove(FSubBands, band);
}
void TJexPage::InsertOverLayBand(TJexBand* band) {
  RegistryInsert(FOverLayBands, band);
  band->SetCaption(QStringLiteral(" "));
}
void TJexPage::RemoveOverLayBand(TJexBand* band) {
  RegistryRemove(FOverLayBands, band);
}
void TJexPage::InsertSubDataBand(TJexBand* band) {
  RegistryInsert(FSubDataBands, band);
  band->SetCaption(QStringLiteral(" "));
}
void TJexPage::RemoveSubDataBand(TJexBand* band) {
  RegistryRemove(FSubDataBands, band);
}
void TJexPage::InsertDataHFBand(TJexBand* band) {
  RegistryInsert(FDataHFBands, band);
  band->SetCaption(QStringLiteral(" "));
}
void TJexPage::RemoveDataHFBand(TJexBand* band) {
  RegistryRemove(FDataHFBands, band);
}
void TJexPage::InsertDataSourceGuide(TJexDSGuide* guide) {
  RegistryInsert(FDataSourceList, guide);
}
void TJexPage::RemoveDataSourceGuide(TJexDSGuide* guide) {
  RegistryRemove(FDataSourceList, guide);
}
void TJexPage::InsertGroup(TJexGroup* oGroup) {
  RegistryInsert(FGroups, oGroup);
}
void TJexPage::RemoveGroup(TJexGroup* oGroup) {
  RegistryRemove(FGroups, oGroup);
}

void TJexPage::DeleteAllGroups() {
  // The loop walks a copy, because deleting a group can take it out of FGroups through
  // Notification while the loop runs.
  const std::vector<TJexGroup*> groups = FGroups;
  for (TJexGroup* group : groups)
    group->SafeDelete();
}

// ---------------------------------------------------------------------------------------------
// Parenting, geometry, loading

void TJexPage::SetParent(TWinControl* AParent) {
  // Any parent other than a report is refused through Abort(). Once past this check, the
  // static_cast below is sound.
  if (AParent && !dynamic_cast<TJexReport*>(AParent)) Abort();
  auto* oldReport = dynamic_cast<TJexReport*>(Parent());
  if (AParent != Parent()) {
    // The report registers the page before it becomes the page's parent, and drops it only after
    // the page has been unparented.
    if (AParent) static_cast<TJexReport*>(AParent)->InsertPage(this);
    inherited::SetParent(AParent);
    if (!AParent && oldReport) oldReport->RemovePage(this);
  }
  // WM_USER + 4 reaches JEXAddBands later, which adds the main bands once loading is over and the
  // page still has none.
  if (AParent) PostMessage(this, WM_USER + 4);
}

void TJexPage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // During loading or reading the call is ignored. Loaded re-applies the bounds afterwards.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (Parent())
    inherited::SetBounds(PageDesignLeft, PageDesignTop, Parent()->Width() - PageDesignRightGap,
                         Parent()->Height() - PageDesignBottomGap);
  else
    inherited::SetBounds(PageDesignLeft, PageDesignTop, AWidth, AHeight);
  (void)ALeft;
  (void)ATop;
}

void TJexPage::WMSize(TMessage& Message) {
  // The base class handles the resize first. The bands are then laid out again to the new size.
  DispatchFrom(inherited::StaticClass(), Message);
  ArrangeBands();
}

void TJexPage::WMHScroll(TMessage& Message) {
  // ArrangeBands offsets and widens the bands by the horizontal scroll position, so a horizontal
  // scroll needs a new layout.
  DispatchFrom(inherited::StaticClass(), Message);
  if (FReport) FReport->PositionButtons();
  ArrangeBands();
}

void TJexPage::WMVScroll(TMessage& Message) {
  DispatchFrom(inherited::StaticClass(), Message);
  if (FReport) FReport->PositionButtons();
}

void TJexPage::Loaded() {
  inherited::Loaded();
  if (!IsDesigning()) {
    // At run time the font is moved to the report's resolution. Its pixel height is read first and
    // set again, so the text keeps the same pixel size, and the font-change message updates
    // dependent controls.
    if (getppi() != Font()->PixelsPerInch() && !ParentFont()) {
      const int height = Font()->Height();
      Font()->SetPixelsPerInch(getppi());
      Font()->SetHeight(height);
      Perform(CM_FONTCHANGED);
    }
    return;
  }
  // A page on the printer's paper shows the paper its runs will use here, not where it was saved.
  FPageSetup->ShowCurrentPaper();
  // Applies the bounds that were ignored while loading.
  SetBounds(Left(), Top(), Width(), Height());
  // Bands are put in order before they are laid out, since ArrangeBands stacks them in FBands
  // order.
  OrderBands();
  ArrangeBands();
  if (FReport && FReport->RepDesign()) FReport->RepDesign()->RulerUpdate();
  UpdateBandHeads();
}

void TJexPage::RefreshPageDesign() {
  // Lays out the bands, moves the report's buttons, invalidates the ruler and repaints.
  ArrangeBands();
  if (FReport) FReport->PositionButtons();
  if (FReport && FReport->RepDesign()) FReport->RepDesign()->RulerInvalid();
  Redraw();
}

void TJexPage::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  // "Order" is always written.
  Filer.DefineProperty(
      QStringLiteral("Order"), [this](TReader& R) { FOrder = R.ReadInteger(); },
      [this](TWriter& W) { W.WriteInteger(FOrder); }, true);
  // "DataSet" is read and discarded and is never written.
  Filer.DefineProperty(
      QStringLiteral("DataSet"), [](TReader& R) { R.SkipValue(); }, nullptr, false);
  // "NoDsgList" is written only when the list is non-empty, and reading it replaces the whole
  // list.
  Filer.DefineProperty(
      QStringLiteral("NoDsgList"),
      [this](TReader& R) {
        FNoDsgList.clear();
        R.ReadListBegin();
        while (!R.EndOfList())
          FNoDsgList.append(R.ReadString());
        R.ReadListEnd();
      },
      [this](TWriter& W) {
        W.WriteListBegin();
        for (const QString& s : FNoDsgList)
          W.WriteString(s);
        W.WriteListEnd();
      },
      !FNoDsgList.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Band heads and layout (design time)

void TJexPage::CreateBandHead(TJexBand* band) {
  // The head has no owner, so it is freed only by Destroying or RemoveBand. It starts just below
  // its band, 15 px high.
  auto* head = TComponent::Create<TJexBandHead>(nullptr);
  head->SetParentBackground(false);
  head->SetAlign(alNone);
  head->SetCaption(QStringLiteral(" "));
  head->SetBevelOuter(bvNone);
  head->SetBounds(head->Left(), band->Top() + band->Height(), head->Width(), BandHeadHeight);
  head->SetParent(this);
  FBandHeads.push_back(head);

  // A 14 by 14 px box at x = 25 in which PaintArrow draws a triangle.
  head->FArrow = TComponent::Create<TPaintBox>(head);
  head->FArrow->SetParent(head);
  head->FArrow->SetBounds(25, 0, BandHeadHeight - 1, BandHeadHeight - 1);
  head->FArrow->OnPaint = TNotifyEvent(this, &TJexPage::PaintArrow);

  head->Fnamelabel = TComponent::Create<TLabel>(head);
  head->Fnamelabel->SetParent(head);
  head->Fnamelabel->Font()->SetName(QStringLiteral("Arial"));
  head->Fnamelabel->Font()->SetSize(7);
  head->Fnamelabel->SetBounds(50, 0, 100, 14);
  head->Fnamelabel->SetCaption(QStringLiteral("Band Label"));
  head->Fnamelabel->SetTransparent(true);

  // These three arrays are indexed alike: box i gets the BandHeadChecks[i] caption and position,
  // its band's current value and its flip handler.
  TCheckBox** boxes[] = {&head->Fvisiblecheck, &head->FNewPageCheck, &head->FNewPageRepeatCheck,
                         &head->FStretchCheck};
  const bool checked[] = {band->Visible(), band->NewPage(), band->NewPageRepeat(), band->Stretch()};
  const TNotifyEvent clicks[] = {
      TNotifyEvent(this, &TJexPage::FlipVisible), TNotifyEvent(this, &TJexPage::FlipNewPage),
      TNotifyEvent(this, &TJexPage::FlipNewPageRepeat), TNotifyEvent(this, &TJexPage::FlipStretch)};
  for (int i = 0; i < 4; ++i) {
    auto* box = TComponent::Create<TCheckBox>(head);
    box->SetParent(head);
    box->Font()->SetName(QStringLiteral("Arial"));
    box->Font()->SetSize(7);
    box->SetBounds(BandHeadChecks[i].Left, 0, 75, 14);
    box->SetCaption(QString::fromLatin1(BandHeadChecks[i].Caption));
    box->SetChecked(checked[i]);
    box->OnClick = clicks[i];
    *boxes[i] = box;
  }
  // Hides the boxes that do not apply to this kind of band.
  SetBandLabels(band, head);
}

void TJexPage::SetBandLabels(TJexBand* band, TJexBandHead* head) {
  // Boxes are only ever hidden here, never shown again. The page header loses new page and repeat,
  // and the report header loses new page.
  if (!band || !head) return;
  const bool overlay = dynamic_cast<TJexOverlayBand*>(band) != nullptr;
  if (band == FPageHead) {
    head->FNewPageCheck->SetVisible(false);
    head->FNewPageRepeatCheck->SetVisible(false);
  }
  if (band == FHead) head->FNewPageCheck->SetVisible(false);
  // Page footers and overlay bands keep only the visible box.
  if (band == FPageFoot || overlay) {
    head->FNewPageCheck->SetVisible(false);
    head->FNewPageRepeatCheck->SetVisible(false);
    head->FStretchCheck->SetVisible(false);
  }
  if (dynamic_cast<TJexSubDataBand*>(band)) head->FNewPageRepeatCheck->SetVisible(false);
}

void TJexPage::PaintArrow(TObject* Sender) {
  auto* box = dynamic_cast<TPaintBox*>(Sender);
  if (!box) return;
  TCanvas& canvas = *box->Canvas();
  canvas.Pen()->SetColor(clBlack);
  canvas.Pen()->SetWidth(1);
  canvas.Brush()->SetColor(clBlack);
  canvas.Brush()->SetStyle(bsSolid);
  const TPoint points[] = {
      {1, box->Height() - 1}, {box->Width() / 2, 1}, {box->Width() - 1, box->Height() - 1}};
  canvas.Polygon(points);
}

void TJexPage::FlipCheck(TObject* Sender, int Which) {
  auto* box = dynamic_cast<TCheckBox*>(Sender);
  if (!box) return;
  // The clicked box's parent is its head, and the head's index in FBandHeads selects the band at
  // the same index in FBands.
  auto it = std::find(FBandHeads.begin(), FBandHeads.end(), box->Parent());
  if (it == FBandHeads.end()) return;
  const size_t index = static_cast<size_t>(it - FBandHeads.begin());
  if (index >= FBands.size()) return;
  TJexBand* band = FBands[index];
  const bool value = box->Checked();
  const bool current[] = {band->Visible(), band->NewPage(), band->NewPageRepeat(), band->Stretch()};
  // Nothing happens when the band already holds the box's value. Otherwise the band is changed and
  // the designer is marked modified.
  if (current[Which] == value) return;
  switch (Which) {
  case 0:
    band->SetVisible(value);
    break;
  case 1:
    band->SetNewPage(value);
    break;
  case 2:
    band->SetNewPageRepeat(value);
    break;
  default:
    band->SetStretch(value);
    break;
  }
  DesignerModified();
}

void TJexPage::FlipVisible(TObject* Sender) {
  FlipCheck(Sender, 0);
}
void TJexPage::FlipNewPage(TObject* Sender) {
  FlipCheck(Sender, 1);
}
void TJexPage::FlipNewPageRepeat(TObject* Sender) {
  FlipCheck(Sender, 2);
}
void TJexPage::FlipStretch(TObject* Sender) {
  FlipCheck(Sender, 3);
}

void TJexPage::ArrangeBands() {
  // Layout needs at least the five main bands and a head for every band. It does not run while
  // already arranging, during InsertBand, or while loading.
  if (!IsDesigning() || FBands.size() < 5 || FBandHeads.size() < FBands.size()) return;
  if (FPageState.Contains(psArrangeBands) || FPageState.Contains(psInsertBand)) return;
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  FPageState.Include(psArrangeBands);
  const int hpos = HorzScrollBar()->Position();
  const int x = -hpos;
  int y = -VertScrollBar()->Position();
  const int pageWidth = getpagewidth();
  for (size_t i = 0; i < FBands.size(); ++i) {
    TJexBand* band = FBands[i];
    TJexBandHead* head = FBandHeads[i];
    // The width covers whichever is wider, the printable page or the visible area plus scroll,
    // with 50 px added. For example, page 768 and view 600 at scroll 0 give 818; view 900 at
    // scroll 100 gives 1050.
    const int width = pageWidth < Width() + hpos ? Width() + hpos + 50 : pageWidth + 50;
    band->SetBounds(x, y, width, band->Height());
    head->Fnamelabel->SetCaption(band->BandName());
    // Each head sits directly under its band, so y advances by band height plus head height, e.g.
    // 20 + 15 = 35.
    head->SetBounds(x, y + band->Height(), width, head->Height());
    y += band->Height() + head->Height();
  }
  if (!FBandHeads.empty()) {
    // The last band's head is the bottom edge. The page grows so it stays 10 px past that edge,
    // using the inherited SetBounds because the override would reset the page to its parent's
    // size.
    TJexBandHead* last = FBandHeads[FBands.size() - 1];
    const int bottom = last->Top() + last->Height();
    if (bottom > Height() - 10) inherited::SetBounds(Left(), Top(), Width(), bottom + 10);
  }
  FPageState.Exclude(psArrangeBands);
}

void TJexPage::JEXAddBands(TMessage&) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  // No message pumping here: a nested delivery of this very message could add the bands twice.
  if (!IsDesigning() || !FBands.empty()) return;
  AddMainBands();
}

// ---------------------------------------------------------------------------------------------
// Variables, guides and the design tools

void TJexPage::UpdateVars(TJexLevel* L) {
  // Only variables whose update level is L get UpdateLast.
  for (TJexVar* v : FVars)
    if (v->UpdateLevel() == L) v->UpdateLast();
}

void TJexPage::UpdatePageManager() {
  if (!IsDesigning() || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csDestroying))
    return;
  // The manager is notified with a posted message, so its refresh happens after the current call
  // returns.
  if (TForm* manager = FPageManager) PostMessage(manager, WM_USER + 1);
}

void TJexPage::UpdateDataLists() {
  // The flag stops re-entry and is cleared on both the normal and the exception path.
  // UpdateVarList also checks it, to skip work while the lists are being rebuilt.
  if (FInUpdateDataLists) return;
  FInUpdateDataLists = true;
  try {
    if (FLetUpdateDataList) {
      // Both lists are emptied before the page manager is sent WM_USER + 2 synchronously.
      // UpdateVarList reads them right after this returns.
      FFullDSList.clear();
      FFullDSNames.clear();
      // A missing page manager is created through the report's designer before it is messaged.
      if (!FPageManager && FReport && FReport->RepDesign())
        FReport->RepDesign()->CreatePageManager();
      if (TForm* manager = FPageManager) SendMessage(manager, WM_USER + 2);
    }
  } catch (...) {
    FInUpdateDataLists = false;
    throw;
  }
  FInUpdateDataLists = false;
}

void TJexPage::PostUpdateVarlist() {
  // Posts WM_USER to itself, which GPUpdateVarList handles later, outside loading and destruction.
  if (IsDesigning() && !ComponentState().Contains(csLoading)) PostMessage(this, WM_USER);
}

void TJexPage::GPUpdateVarList(TMessage&) {
  if (ComponentState().Contains(csLoading) || !IsDesigning() ||
      ComponentState().Contains(csDestroying))
    return;
  UpdateVarList();
}

void TJexPage::UpdateVarList() {
  // psUpdateVarList guards against re-entry and is cleared on both paths.
  if (FPageState.Contains(psUpdateVarList) || FInUpdateDataLists) return;
  FPageState.Include(psUpdateVarList);
  try {
    auto hasId = [this](TJexVarId id) {
      return std::any_of(FVars.begin(), FVars.end(), [id](TJexVar* v) { return v->Id() == id; });
    };
    // The date-time and page variables are created when missing and flagged as automatic. The page
    // variable follows the page header's level when there is one.
    if (!hasId(vidDateTimeVar)) {
      auto* v = TComponent::Create<TJexDateTimeVar>(Owner());
      JexAutoSetComponentName(v, QStringLiteral("jvarDateTime"), false);
      v->SetParent(this);
      v->SetAutoVar(true);
    }
    if (!hasId(vidPageVar)) {
      auto* v = TComponent::Create<TJexPageVar>(Owner());
      JexAutoSetComponentName(v, QStringLiteral("jvarPage"), false);
      v->SetParent(this);
      v->SetAutoVar(true);
      if (FPageHead) v->SetUpdateLevel(FPageHead->Updatelevel());
    }
    UpdateDataLists();
    // The loop walks a copy, since freeing a guide can take it out of FDataSourceList through
    // Notification.
    const std::vector<TJexDSGuide*> guides = FDataSourceList;
    for (TJexDSGuide* guide : guides) {
      // Guides that have lost their data source are removed, unless RyxIsAncestor holds for them.
      if (!guide->DataSource() && !RyxIsAncestor(guide)) {
        guide->SetParent(nullptr);
        guide->Free();
      }
    }
    for (size_t i = 0; i < FFullDSList.size(); ++i) {
      TDataSource* ds = FFullDSList[i];
      const bool guided = std::any_of(FDataSourceList.begin(), FDataSourceList.end(),
                                      [ds](TJexDSGuide* g) { return g->DataSource() == ds; });
      if (guided) continue;
      // A data source with no name at its index is checked with an empty name.
      const QString name = static_cast<int>(i) < FFullDSNames.size() ? FFullDSNames[i] : QString();
      // Names in FNoDsgList, compared case-insensitively, get no guide. AddDataSource itself adds
      // nothing outside design time or while loading.
      if (!FNoDsgList.contains(name, Qt::CaseInsensitive)) AddDataSource(ds);
    }
    const std::vector<TJexVar*> vars = FVars;
    for (TJexVar* v : vars) {
      auto* dbvar = dynamic_cast<TJexDBVar*>(v);
      // Only automatic data variables, and not those for which RyxIsAncestor holds, are freed when
      // their data source or data set is gone.
      if (!dbvar || dbvar->Id() != vidAutoDataVar || RyxIsAncestor(dbvar)) continue;
      if (!dbvar->DataSource() || !dbvar->DataSource()->DataSet()) {
        dbvar->SetParent(nullptr);
        dbvar->Free();
      }
    }
    // When done, the page manager is sent WM_USER + 9 synchronously.
    if (TForm* manager = FPageManager) SendMessage(manager, WM_USER + 9);
  } catch (...) {
    FPageState.Exclude(psUpdateVarList);
    throw;
  }
  FPageState.Exclude(psUpdateVarList);
}

void TJexPage::VarChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  // Skipped while the page is being destroyed.
  if (TForm* manager = FPageManager) SendMessage(manager, WM_USER + 10);
}

void TJexPage::AddDataSource(TDataSource* DS) {
  if (!IsDesigning() || ComponentState().Contains(csLoading)) return;
  // The new guide is owned by the page's owner, named automatically and tied to the detail band's
  // level when there is a detail band.
  auto* guide = TComponent::Create<TJexDataSourceGuide>(Owner());
  guide->SetParent(this);
  JexAutoSetComponentName(guide, QStringLiteral("TJexDataSourceGuide"), true);
  guide->SetDataSource(DS);
  if (FDetail) guide->SetUpdateLevel(FDetail->Updatelevel());
  UpdatePageManager();
}

TDataSource* TJexPage::GetDataSource() const {
  return FDataLink->DataSource();
}

void TJexPage::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // FreeNotification makes Notification hear when the data source is removed, so the link can be
  // cleared.
  if (Value) Value->FreeNotification(this);
}

void TJexPage::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Any operation on a data source refreshes the page manager. Only removing the page's own source
  // clears the link and FDataSet.
  if (auto* ds = dynamic_cast<TDataSource*>(AComponent)) {
    UpdatePageManager();
    if (Operation == opRemove && ds == GetDataSource()) {
      FDataLink->SetDataSource(nullptr);
      FDataSet = nullptr;
    }
  }
  if (Operation == opRemove && AComponent == FDataSet.Get()) FDataSet = nullptr;
  // Any field operation at design time schedules a rebuild of the variable list.
  if (IsDesigning() && dynamic_cast<TField*>(AComponent)) PostUpdateVarlist();
  // From here on, only removals matter: the component is dropped from every registry and list it
  // can be in.
  if (Operation != opRemove) return;
  if (auto* label = dynamic_cast<TJexLabel*>(AComponent)) {
    RemoveLabel(label);
    UpdatePageManager();
  }
  if (auto* v = dynamic_cast<TJexVar*>(AComponent)) {
    RemoveVar(v);
    UpdatePageManager();
  }
  if (auto* level = dynamic_cast<TJexLevel*>(AComponent)) {
    RemoveLevel(level);
    // A removed level is also dropped from FUpdateBandLevelList.
    std::erase(FUpdateBandLevelList, level);
    UpdatePageManager();
  }
  if (auto* band = dynamic_cast<TJexBand*>(AComponent)) {
    RemoveBand(band);
    if (dynamic_cast<TJexOverlayBand*>(band)) RemoveOverLayBand(band);
    if (dynamic_cast<TJexSubBand*>(band)) RemoveSubBand(band);
    if (dynamic_cast<TJexSubDataBand*>(band)) RemoveSubDataBand(band);
    if (dynamic_cast<TJexDataHeadBand*>(band)) RemoveDataHFBand(band);
    // A removed band is dropped from every print list as well as its registry.
    std::erase(FPrintList, band);
    std::erase(FPrintDataList, band);
    std::erase(FOverLayList, band);
    std::erase(FMainList, band);
  }
  if (auto* guide = dynamic_cast<TJexDSGuide*>(AComponent)) {
    RemoveDataSourceGuide(guide);
    UpdatePageManager();
  }
  if (auto* group = dynamic_cast<TJexGroup*>(AComponent)) {
    RemoveGroup(group);
    UpdatePageManager();
  }
}

// ---------------------------------------------------------------------------------------------
// Published properties and messages

void TJexPage::Publish(TPublisher<TJexPage>& P) {
  using S = TJexPage;
  P.Property("TwoPass", &S::FTwoPass).Default(false);
  P.Property("ClipLabels", &S::FClipLabels).Default(false);
  // The setter copies the setup through Assign, not by replacing the object.
  P.Property("PageSetup", &S::PageSetup, &S::SetPageSetup);
  P.Property("BorderType", &S::FBorderType).Default(btNone);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(ColorIdents());
  P.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("OutputType", &S::FOutputType).Default(otNormal);
  P.Event("OnPreview", &S::OnPreview);
  P.Event("OnUpdateStatus", &S::OnUpdateStatus);
  P.Property("RyxFileName", &S::FRyxFileName).Default(QString());
  P.Property("Description", &S::FDescription).Default(QString());
  P.Property("CloseDataSet", &S::FCloseDataSet).Default(false);
  P.Property("DataRange", &S::FDataRange).Default(drAllRecords);
  P.Event("OnDataStart", &S::OnDataStart);
  P.Event("OnDataSkip", &S::OnDataSkip);
  P.Event("OnDataFinish", &S::OnDataFinish);
  P.Event("OnDataFilter", &S::OnDataFilter);
  P.Property("OmitLastPgFt", &S::FOmitLastPgFt).Default(false);
  // These read the main band pointers that RemoveBand clears when a band goes.
  P.Property("Head", &S::Head, &S::SetHead);
  P.Property("Detail", &S::Detail, &S::SetDetail);
  P.Property("Foot", &S::Foot, &S::SetFoot);
  P.Property("PageHead", &S::PageHead, &S::SetPageHead);
  P.Property("PageFoot", &S::PageFoot, &S::SetPageFoot);
  P.Property("RtfFile", &S::FRtfFile).Default(QString());
  // The data source is stored in FDataLink, not in a field of the page.
  P.Property("DataSource", &S::GetDataSource, &S::SetDataSource);
  P.Property("CloseDataSources", &S::FCloseDataSources).Default(true);
  P.Property("NoDataQuit", &S::FNoDataQuit).Default(false);
  P.Event("OnNoData", &S::OnNoData);
  P.Property("NoRecordCount", &S::FNoRecordCount).Default(false);
  P.Event("OnNewPage", &S::OnNewPage);
  P.Event("OnBeforeNewPage", &S::OnBeforeNewPage);
  P.Event("OnAfterDataSkip", &S::OnAfterDataSkip);
  P.Property("GroupPageBreaks", &S::FGroupPageBreaks).Default(false);
}

void TJexPage::Messages(TMessageMap<TJexPage>& M) {
  // Both messages are ones the page posts to itself: WM_USER from PostUpdateVarlist and WM_USER +
  // 4 from SetParent. The other WM_USER messages go to the page manager.
  M.On(WM_USER, &TJexPage::GPUpdateVarList);
  M.On(WM_USER + 4, &TJexPage::JEXAddBands);
  M.On(WM_SIZE, &TJexPage::WMSize);
  M.On(WM_HSCROLL, &TJexPage::WMHScroll);
  M.On(WM_VSCROLL, &TJexPage::WMVScroll);
}

} // namespace ryx
