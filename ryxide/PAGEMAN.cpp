// The Band Manager window.
#include "ryxide/PAGEMAN.h"

#include "platform/forms/WindowMessages.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Properties.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/JexVOpt.h"
#include "ryxide/RyxOView.h"
#include "ryxide/RyxideForms_p.h"
#include "ryxide/ryxdiag.h"

#include <algorithm>

namespace ryx {

using namespace platform;

namespace {

using ideforms::AncestorRefusal;
using ideforms::MakeLabel;
using ideforms::MakePanel;
using ideforms::MenuItem;

// Clears Flag when the scope ends, also on failure.
struct TFlagScope {
  // Callers test the flag first and only then build the scope, so a call that arrives while the
  // flag is set returns at once rather than nesting; copying is deleted so each scope clears the
  // flag exactly once.
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  bool& FFlag;
};

// A header caption placed 3 px from the top of its panel at Left; callers keep the returned label
// when its Left must later follow a list column drawn by an owner-draw handler.
TLabel* HeaderLabel(TComponent* Owner, TWinControl* Parent, const QString& Name,
                    const QString& Caption, int Left) {
  TLabel* l = MakeLabel(Owner, Parent, Name, Caption, Left, 3);
  // See-through, so the header's bevel shows beside and below it.
  l->SetTransparent(true);
  return l;
}

// An owner-drawn list filling Parent, rows 14 px high.
TListBox* MakeList(TComponent* Owner, TWinControl* Parent, const QString& Name,
                   TNotifyEvent OnClick, TDrawItemEvent OnDrawItem) {
  auto* l = TComponent::Create<TListBox>(Owner);
  l->SetName(Name);
  l->SetParent(Parent);
  l->SetAlign(alClient);
  // Fixed owner-draw gives every row the same height and routes all painting through OnDrawItem;
  // the drawing code uses ItemHeight to find a row's vertical middle.
  l->SetStyle(lbOwnerDrawFixed);
  l->SetItemHeight(14);
  l->OnClick = OnClick;
  l->OnDrawItem = OnDrawItem;
  return l;
}

// Which of the bands the Band Manager adds and deletes B is: all false for a main, group or page
// band and for no band.
struct TBandKind {
  // Each flag comes from its own dynamic_cast, and a null B casts to null, so no band leaves all
  // four false.
  explicit TBandKind(const TJexBand* B)
      : Sub(dynamic_cast<const TJexSubBand*>(B) != nullptr),
        SubData(dynamic_cast<const TJexSubDataBand*>(B) != nullptr),
        HeadFoot(dynamic_cast<const TJexDataHeadBand*>(B) != nullptr),
        Overlay(dynamic_cast<const TJexOverlayBand*>(B) != nullptr) {}
  // True when any one of the four kinds matched; this decides whether DeleteBand goes on and
  // whether the popup's Delete entry is enabled.
  bool Deletable() const { return Sub || SubData || HeadFoot || Overlay; }
  bool Sub;
  bool SubData;
  bool HeadFoot; // a data header or footer
  bool Overlay;
};

// The current row of a list box: -1 when there is none.
int CurrentRow(const TListBox* List) {
  // An ItemIndex of -1 is below any Count, so "no selection" comes back as -1; an index at or past
  // Count, for instance just after the items were cleared, also gives -1.
  return List->ItemIndex() < List->Count() ? List->ItemIndex() : -1;
}

// The band that row Row of List shows, when it is still one of Page's bands: a band freed after
// the list was filled (its refresh is posted, not sent) is never looked at.
TJexBand* BandOfRow(TJexPage* Page, const TListBox* List, int Row) {
  // The stored row object is only compared as a pointer against the page's current bands and is
  // never dereferenced; a null page or a row outside 0..Count-1 gives null.
  if (!Page || Row < 0 || Row >= List->Count()) return nullptr;
  const TObject* shown = List->Items()->Objects(Row);
  for (TJexBand* band : Page->Bands())
    if (static_cast<const TObject*>(band) == shown) return band;
  return nullptr;
}

} // namespace

TJexPageManager::TJexPageManager(TComponent* AOwner) : TForm(AOwner) {
  // One Band Manager per page, all owned by the application: the second and later ones are
  // numbered.
  SetName(ideforms::UniqueFormName(AOwner, QStringLiteral("JexPageManager")));
  // Only the 443 x 400 size matters once the form is shown, because poScreenCenter positions it
  // centred on the screen.
  SetBounds(283, 116, 443, 400);
  SetPosition(poScreenCenter);
  SetScaled(false);
  Font()->SetName(QStringLiteral("Arial"));
  // A negative font height sets the character height in pixels, not counting internal leading.
  Font()->SetHeight(-11);
  Font()->SetColor(clBlack);
  SetCaption(QStringLiteral("Band Mananger"));

  // alClient lets this panel take whatever room the 151 px GroupPanel aligned to the bottom
  // leaves, whatever order they are created in.
  TPanel* bandPanel = MakePanel(this, this, QStringLiteral("BandPanel"), alClient, 0);
  bandPanel->SetBevelOuter(bvLowered);
  TPanel* panel2 = MakePanel(this, bandPanel, QStringLiteral("Panel2"), alTop, 21);
  panel2->SetBorderStyle(bsSingle);
  HeaderLabel(this, panel2, QStringLiteral("Label1"), QStringLiteral("Bands"), 5);
  // Kept so BandListDrawItem can slide the "DataSources" caption to the left edge of the source
  // column it draws.
  Fdslabel =
      HeaderLabel(this, panel2, QStringLiteral("dslabel"), QStringLiteral("DataSources"), 259);
  FBandList = MakeList(this, bandPanel, QStringLiteral("BandList"),
                       TNotifyEvent(this, &TJexPageManager::BandListClick),
                       TDrawItemEvent(this, &TJexPageManager::BandListDrawItem));

  TPanel* groupPanel = MakePanel(this, this, QStringLiteral("GroupPanel"), alBottom, 151);
  TPanel* panel5 = MakePanel(this, groupPanel, QStringLiteral("Panel5"), alClient, 0);
  TPanel* panel1 = MakePanel(this, panel5, QStringLiteral("Panel1"), alTop, 21);
  panel1->SetBorderStyle(bsSingle);
  panel1->SetBorderWidth(1);
  FGroupLabel =
      HeaderLabel(this, panel1, QStringLiteral("GroupLabel"), QStringLiteral("Groups"), 5);
  // The group header labels are kept so grouplistDrawItem can line them up with the three columns
  // it computes.
  FVariableLabel =
      HeaderLabel(this, panel1, QStringLiteral("VariableLabel"), QStringLiteral("Variable"), 133);
  FEventLabel = HeaderLabel(this, panel1, QStringLiteral("EventLabel"),
                            QStringLiteral("OnCheckBroken Event"), 259);
  Fgrouplist = MakeList(this, panel5, QStringLiteral("grouplist"),
                        TNotifyEvent(this, &TJexPageManager::grouplistClick),
                        TDrawItemEvent(this, &TJexPageManager::grouplistDrawItem));

  OnCreate = TNotifyEvent(this, &TJexPageManager::FormCreate);
  OnDestroy = TNotifyEvent(this, &TJexPageManager::FormDestroy);
  OnShow = TNotifyEvent(this, &TJexPageManager::FormShow);

  using M = TJexPageManager;
  // The order of these four entries matters: GroupListPopupPopup enables entries 1 to 3 by index,
  // so Delete, MoveUp and MoveDown must keep their places after Add.
  FGroupListPopup = TComponent::Create<TPopupMenu>(this);
  FGroupListPopup->SetName(QStringLiteral("GroupListPopup"));
  FGroupListPopup->OnPopup = TNotifyEvent(this, &M::GroupListPopupPopup);
  TMenuItem* groups = FGroupListPopup->Items();
  MenuItem(this, groups, QStringLiteral("GroupAdd"), QStringLiteral("&Add"),
           TNotifyEvent(this, &M::GroupAddClick));
  MenuItem(this, groups, QStringLiteral("GroupDelete"), QStringLiteral("&Delete"),
           TNotifyEvent(this, &M::GroupDeleteClick));
  MenuItem(this, groups, QStringLiteral("MoveUp"), QStringLiteral("Move&Up"),
           TNotifyEvent(this, &M::MoveUpClick));
  MenuItem(this, groups, QStringLiteral("MoveDown"), QStringLiteral("Move&Down"),
           TNotifyEvent(this, &M::MoveDownClick));
  SetPopupMenu(Fgrouplist, FGroupListPopup);

  FBandListPopup = TComponent::Create<TPopupMenu>(this);
  FBandListPopup->SetName(QStringLiteral("BandListPopup"));
  FBandListPopup->OnPopup = TNotifyEvent(this, &M::BandListPopupPopup);
  TMenuItem* bands = FBandListPopup->Items();
  // Both move entries share MoveUp1Click; the trailing 0 and 1 come back as the item's Tag, and 0
  // means up.
  MenuItem(this, bands, QStringLiteral("MoveUp1"), QStringLiteral("Move Up"),
           TNotifyEvent(this, &M::MoveUp1Click), 0);
  MenuItem(this, bands, QStringLiteral("MoveDown1"), QStringLiteral("Move Down"),
           TNotifyEvent(this, &M::MoveUp1Click), 1);
  // A caption of "-" makes a separator line.
  MenuItem(this, bands, QStringLiteral("N1"), QStringLiteral("-"), {});
  TMenuItem* sub =
      MenuItem(this, bands, QStringLiteral("AddSubBand1"), QStringLiteral("Add Sub Band"), {});
  // FAbove1 is kept so addbandClick can tell Above from Below by comparing the sender with it.
  FAbove1 = MenuItem(this, sub, QStringLiteral("Above1"), QStringLiteral("Above"),
                     TNotifyEvent(this, &M::addbandClick));
  MenuItem(this, sub, QStringLiteral("Below1"), QStringLiteral("Below"),
           TNotifyEvent(this, &M::addbandClick));
  // This entry has no handler of its own; BandListPopupPopup refills its submenu with one tagged
  // entry per data-source guide each time the popup opens.
  MenuItem(this, bands, QStringLiteral("AddDataBand1"), QStringLiteral("Add Data Band"), {});
  TMenuItem* headFoot =
      MenuItem(this, bands, QStringLiteral("AddHeadFoot1"), QStringLiteral("Add Head/Foot"), {});
  // FDataHeader1 and FPrintFirst1 are kept for the same sender comparison that
  // addheadfootbandClick and AddOverLayClick make.
  FDataHeader1 = MenuItem(this, headFoot, QStringLiteral("DataHeader1"), QStringLiteral("Header"),
                          TNotifyEvent(this, &M::addheadfootbandClick));
  MenuItem(this, headFoot, QStringLiteral("DataFooter1"), QStringLiteral("Footer"),
           TNotifyEvent(this, &M::addheadfootbandClick));
  TMenuItem* overlay =
      MenuItem(this, bands, QStringLiteral("AddOverlay1"), QStringLiteral("Add Overlay"), {});
  FPrintFirst1 = MenuItem(this, overlay, QStringLiteral("PrintFirst1"),
                          QStringLiteral("Print First"), TNotifyEvent(this, &M::AddOverLayClick));
  MenuItem(this, overlay, QStringLiteral("PrintLast1"), QStringLiteral("Print Last"),
           TNotifyEvent(this, &M::AddOverLayClick));
  MenuItem(this, bands, QStringLiteral("N2"), QStringLiteral("-"), {});
  MenuItem(this, bands, QStringLiteral("Delete1"), QStringLiteral("Delete"),
           TNotifyEvent(this, &M::btnDeleteClick));
  SetPopupMenu(FBandList, FBandListPopup);
  // With automatic drag mode, dragging a row starts on its own; drops from this list are checked
  // by BandListDragOver and carried out by BandListDragDrop.
  FBandList->SetDragMode(dmAutomatic);
  FBandList->OnDragOver = TDragOverEvent(this, &M::BandListDragOver);
  FBandList->OnDragDrop = TDragDropEvent(this, &M::BandListDragDrop);
  // Made in code, not read from a form file: the creation event fires here.
  DoCreate();
}

// Registers every handler by name in the method table, so each name here has to match the method
// it is paired with.
void TJexPageManager::Methods(TMethodTable<TJexPageManager>& M) {
  using P = TJexPageManager;
  M.Method("FormCreate", &P::FormCreate)
      .Method("FormDestroy", &P::FormDestroy)
      .Method("FormShow", &P::FormShow)
      .Method("Button2Click", &P::Button2Click)
      .Method("BandListClick", &P::BandListClick)
      .Method("BandListDragDrop", &P::BandListDragDrop)
      .Method("BandListDragOver", &P::BandListDragOver)
      .Method("BandListDrawItem", &P::BandListDrawItem)
      .Method("grouplistClick", &P::grouplistClick)
      .Method("grouplistDrawItem", &P::grouplistDrawItem)
      .Method("GroupListPopupPopup", &P::GroupListPopupPopup)
      .Method("BandListPopupPopup", &P::BandListPopupPopup)
      .Method("GroupAddClick", &P::GroupAddClick)
      .Method("GroupDeleteClick", &P::GroupDeleteClick)
      .Method("MoveUpClick", &P::MoveUpClick)
      .Method("MoveDownClick", &P::MoveDownClick)
      .Method("MoveUp1Click", &P::MoveUp1Click)
      .Method("addbandClick", &P::addbandClick)
      .Method("subdataaddClick", &P::subdataaddClick)
      .Method("addheadfootbandClick", &P::addheadfootbandClick)
      .Method("AddOverLayClick", &P::AddOverLayClick)
      .Method("btnDeleteClick", &P::btnDeleteClick);
}

// Runs through DoCreate at the end of the constructor, once OnCreate has been assigned, and so
// starts every guard flag cleared and DataControl empty.
void TJexPageManager::FormCreate(TObject*) {
  FGroupPosList.clear();
  DataControl = nullptr;
  InDataControl = false;
  FInUpdateLists = false;
  FInUpdateOutline = false;
}

// DataControl is cleared before the window is freed, so nothing reached during Free can see the
// dying window through it. The window is owned by the application and would otherwise outlive this
// form.
void TJexPageManager::FormDestroy(TObject*) {
  FGroupPosList.clear();
  if (TForm* center = DataControl) {
    DataControl = nullptr;
    center->Free();
  }
}

void TJexPageManager::Button2Click(TObject*) {
  Close();
}

// The page is unlinked only when it still names this form, so a page that already points to
// another manager keeps that link.
void TJexPageManager::Destroying() {
  if (TJexPage* page = FPage.Get(); page && page->PageManager() == this)
    page->SetPageManager(nullptr);
  TForm::Destroying();
}

// Each WM_USER offset is bound to one handler; work requested by PostMessage runs later, once the
// sender's own handler has returned.
void TJexPageManager::Messages(TMessageMap<TJexPageManager>& M) {
  M.On(WM_USER + 1, &TJexPageManager::UpdateForm);
  M.On(WM_USER + 2, &TJexPageManager::SetDataListsMsg);
  M.On(WM_USER + 5, &TJexPageManager::SelectGroupPage);
  M.On(WM_USER + 8, &TJexPageManager::DoDataControl);
  M.On(WM_USER + 9, &TJexPageManager::DataUpdateVars);
  M.On(WM_USER + 10, &TJexPageManager::VarChanged);
  M.On(WM_USER + 11, &TJexPageManager::RunOverReport);
  M.On(WM_USER + 12, &TJexPageManager::RunDiagReport);
  M.On(CM_DIALOGKEY, &TJexPageManager::CMDialogKey);
}

// Escape closes the window.
void TJexPageManager::CMDialogKey(TMessage& Message) {
  ideforms::CloseOnEscape(this, Message);
}

// Creates the variable-options window on first use: it is owned by the application, linked back to
// this manager and stored in DataControl, and later calls reuse it for as long as DataControl
// holds one.
TJexDSVariableOptions* TJexPageManager::Center() {
  if (auto* center = dynamic_cast<TJexDSVariableOptions*>(DataControl.Get())) return center;
  auto* center = TComponent::Create<TJexDSVariableOptions>(Application());
  center->SetPageManager(this);
  DataControl = center;
  return center;
}

// The guard is cleared also when the Center fails, so a failure does not shut it out for good.
void TJexPageManager::DoDataControl(TMessage&) {
  // A request that arrives while another DoDataControl or DataUpdateVars is still running is
  // dropped, not queued.
  if (InDataControl) return;
  TFlagScope guard(InDataControl);
  // The page's variable list is brought up to date before the window reads it, and the window is
  // shown only when UpdateVars reports true.
  if (TJexPage* page = FPage.Get()) page->UpdateVarList();
  TJexDSVariableOptions* center = Center();
  if (center->UpdateVars()) center->Show();
}

// Shares the InDataControl guard with DoDataControl, so neither runs inside the other; it creates
// the window if needed but never shows it.
void TJexPageManager::DataUpdateVars(TMessage&) {
  if (InDataControl) return;
  TFlagScope guard(InDataControl);
  Center()->UpdateVars();
}

// Only forwards to a window that already exists; unlike Center it never creates one.
void TJexPageManager::VarChanged(TMessage&) {
  if (auto* center = dynamic_cast<TJexDSVariableOptions*>(DataControl.Get()))
    center->ObjectChanged();
}

void TJexPageManager::RunOverReport(TMessage&) {
  TJexPage* page = FPage.Get();
  if (!page) return;
  // The overview form is created just for this run and held in a TComponentPtr for the length of
  // the call; a page that is gone makes the request do nothing.
  TComponentPtr<TRyxOverview> overview(TComponent::Create<TRyxOverview>(Application()));
  overview->SetReport(page->Report());
  overview->SetGP(page);
  overview->RunOverview();
}

void TJexPageManager::RunDiagReport(TMessage&) {
  TJexPage* page = FPage.Get();
  if (!page) return;
  TComponentPtr<TRyxDiagForm> diag(TComponent::Create<TRyxDiagForm>(Application()));
  // The designer is passed on as it is, and may be null.
  diag->SetDesigner(FPageDesigner);
  diag->DiagProc(page->Report());
}

// Rebuilds both lists and then asks the variable-options window, if there is one, to refresh
// itself.
void TJexPageManager::UpdateForm(TMessage&) {
  UpdateLists();
  RefreshVars();
}

void TJexPageManager::RefreshVars() {
  // Posted rather than sent, so the window refreshes after the current handler returns; nothing
  // happens when no window exists.
  if (TForm* center = DataControl) PostMessage(center, WM_USER);
}

void TJexPageManager::SetDataListsMsg(TMessage&) {
  SetDataLists();
}

void TJexPageManager::SelectGroupPage(TMessage&) {
  // Hands the page to the designer as its selection.
  ComponentSelect(FPageDesigner, FPage.Get());
}

void TJexPageManager::FormShow(TObject*) {
  UpdateLists();
}

// The group list box and FGroupPosList are cleared and refilled together, so row i of the list
// always names FGroupPosList[i]. A page that is not a group page leaves both empty. Resetting the
// caption also drops any "* " mark left by BandListDrawItem, until a mismatched row is painted
// again. While the flag is set, BandListDrawItem paints nothing.
void TJexPageManager::UpdateLists() {
  if (FInUpdateLists) return;
  TFlagScope busy(FInUpdateLists);
  Fgrouplist->Items()->Clear();
  FGroupPosList.clear();
  TJexPage* page = FPage.Get();
  if (auto* gp = dynamic_cast<TJexGrouppage*>(page)) {
    for (TJexGroup* group : gp->Groups()) {
      Fgrouplist->Items()->Add(group->Name());
      FGroupPosList.push_back(group);
    }
  }
  SetCaption(QStringLiteral("Band Manager for ") + (page ? page->Name() : QString()));
  UpdateOutline();
}

void TJexPageManager::UpdateOutline() {
  if (FInUpdateOutline) return;
  TFlagScope busy(FInUpdateOutline);
  // Every row stores its band as the item's object, and BandOfRow matches against that pointer
  // later on.
  FBandList->Items()->Clear();
  if (TJexPage* page = FPage.Get())
    for (TJexBand* band : page->Bands())
      FBandList->Items()->AddObject(band->BandName(), band);
}

void TJexPageManager::SetDataLists() {
  if (!FPageDesigner) return;
  // The designer reports the name of each TDataSource component it knows, and each name goes to
  // AddDataLists one at a time.
  FPageDesigner->GetComponentNames(TDataSource::StaticClass(),
                                   [this](const QString& S) { AddDataLists(S); });
}

void TJexPageManager::AddDataLists(const QString& S) {
  TJexPage* page = FPage.Get();
  if (!page || !FPageDesigner) return;
  auto* source = dynamic_cast<TDataSource*>(FPageDesigner->GetComponent(S));
  if (!source) return;
  auto& list = page->FullDSList();
  // A source already in the page's list is skipped, so repeated passes add nothing twice.
  if (std::find(list.begin(), list.end(), source) != list.end()) return;
  // A data source of another module whose owner is a strict ancestor class of the designed form
  // is that form's own inherited copy's original: it is left out.
  TComponent* root = FPageDesigner->GetRoot();
  TComponent* owner = source->Owner();
  // As an example, with a designed form class TB derived from TA, a linkable source owned by a TA
  // module is dropped, while one owned by a TB module or by an unrelated class is kept.
  const bool ancestorModule =
      !RyxIsAncestor(source) && FPageDesigner->IsComponentLinkable(source) && root && owner &&
      root->InheritsFrom(owner->ClassType()) && root->ClassType() != owner->ClassType();
  if (ancestorModule) return;
  // The name and the pointer are appended together, which keeps FullDSNames and FullDSList in
  // step.
  page->FullDSNames().append(S);
  list.push_back(source);
}

void TJexPageManager::grouplistClick(TObject*) {
  // A stale or empty row selects nothing.
  if (TJexGroup* group = GroupOfRow(CurrentRow(Fgrouplist))) ComponentSelect(FPageDesigner, group);
}

TJexGroup* TJexPageManager::GroupOfRow(int Row) const {
  TJexPage* page = FPage.Get();
  // A row outside FGroupPosList, or a missing page, gives null.
  if (!page || Row < 0 || Row >= static_cast<int>(FGroupPosList.size())) return nullptr;
  // Only a group still on the page: one freed since the list was filled is never looked at.
  TJexGroup* group = FGroupPosList[static_cast<std::size_t>(Row)];
  const auto& groups = page->Groups();
  return std::find(groups.begin(), groups.end(), group) != groups.end() ? group : nullptr;
}

// Clearing the group list's selection means only one of the two lists shows a selection at a time.
void TJexPageManager::BandListClick(TObject*) {
  if (TJexBand* band = SelectedBand()) ComponentSelect(FPageDesigner, band);
  Fgrouplist->SetItemIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// List drawing

namespace {

// The bands of the band list seen as a tree: where a band sits (its row, its depth) and whether
// it opens or closes the run of bands hanging on the same main band.
class TBandRows {
public:
  // Takes a snapshot of the list's rows, resolved through BandOfRow, so rows whose bands are gone
  // are held as null; a new snapshot is built for every row that is painted.
  TBandRows(TJexPage* Page, const TListBox* List) : FPage(Page) {
    for (int r = 0; r < List->Count(); ++r)
      FRows.push_back(BandOfRow(Page, List, r));
  }

  int Row(const TJexBand* B) const {
    const auto it = std::find(FRows.begin(), FRows.end(), B);
    // Null B gives -1 directly, because otherwise it would match the null entry of a stale row.
    return B && it != FRows.end() ? static_cast<int>(it - FRows.begin()) : -1;
  }
  // No range check is made: callers stay inside 0..Count()-1.
  TJexBand* At(int Row) const { return FRows[static_cast<std::size_t>(Row)]; }
  int Count() const { return static_cast<int>(FRows.size()); }

  // The group whose header or footer B is (the last one when several claim it).
  TJexGroup* GroupOf(const TJexBand* B) const {
    TJexGroup* found = nullptr;
    for (TJexGroup* g : FPage->Groups())
      if (B && (g->Header() == B || g->Footer() == B)) found = g;
    return found;
  }

  // Attached bands count one step per band up to their main band, which sits at its group's
  // depth; the detail band sits inside every group.
  int Depth(TJexBand* B) const {
    int d = 0;
    TJexBand* x = B;
    // A chain of attached bands is never longer than the list (a looping one read from a
    // broken form stops there).
    while (x && IsAttached(x) && d <= Count()) {
      x = x->Band();
      ++d;
    }
    // The walk also stops at an overlay, which IsAttached leaves out; its depth is just the number
    // of steps taken to reach it.
    if (!x || dynamic_cast<TJexOverlayBand*>(x)) return d;
    if (x == FPage->Detail()) return d + 1 + static_cast<int>(FPage->Groups().size());
    if (TJexGroup* g = GroupOf(x)) return d + g->Level() + 1;
    return d;
  }

  // Whether B is the topmost row among the bands on its main band (and that band itself).
  bool IsFirst(const TJexBand* B) const {
    for (int r = 0; r < Count(); ++r) {
      TJexBand* b = At(r);
      // Scans from the top, and the first row that is B's main band or hangs on it decides the
      // answer. For a B with no main band, the test matches the topmost band that also has none.
      if (b && (b->Band() == B->Band() || b == B->Band())) return b == B;
    }
    return false;
  }

  // Whether B is the lowest row among the attached bands on its main band (and that band).
  bool IsLast(const TJexBand* B) const {
    for (int r = Count() - 1; r >= 0; --r) {
      TJexBand* b = At(r);
      // Scans from the bottom and considers only bands that have a main band, so a main band
      // itself is never found last.
      if (b && b->Band() && (b->Band() == B->Band() || b == B->Band())) return b == B;
    }
    return false;
  }

  // Whether the first guide of data source D updates at B's level.
  bool IsSameLevel(TDataSource* D, const TJexBand* B) const {
    if (!D || !B) return false;
    for (TJexDSGuide* guide : FPage->DataSourceList())
      if (guide->DataSource() == D) return guide->UpdateLevel() == B->Updatelevel();
    return false;
  }

  static bool IsAttached(TJexBand* B) {
    // Overlays are left out, so Depth and the tree treat an overlay as the end of a chain.
    return dynamic_cast<TJexSubBand*>(B) || dynamic_cast<TJexSubDataBand*>(B) ||
           dynamic_cast<TJexDataHeadBand*>(B);
  }

  // The next band up the tree from Q for the pass-through lines: its main band; for the detail
  // band the last group's footer; for a group band the same band of the enclosing group.
  TJexBand* Up(TJexBand* Q) const {
    if (TJexBand* main = Q->Band()) return main;
    const auto& groups = FPage->Groups();
    if (Q == FPage->Detail()) return groups.empty() ? nullptr : groups.back()->Footer();
    TJexGroup* g = GroupOf(Q);
    // For a group band whose group has Level L, the next step is entry L - 1 of the page's groups,
    // taking its header or footer to match Q's side; an L outside 1..count, or no group at all,
    // gives null and ends the walk.
    if (!g || g->Level() <= 0 || g->Level() > static_cast<int>(groups.size())) return nullptr;
    TJexGroup* outer = groups[static_cast<std::size_t>(g->Level() - 1)];
    return Q == g->Header() ? outer->Header() : outer->Footer();
  }

private:
  TJexPage* FPage;
  std::vector<TJexBand*> FRows; // the band of each row (null for one no longer on the page)
};

// The colour of a band's row: groups' bands green, main bands blue, sub-data bands maroon, data
// headers and footers green, the others black.
TColor BandColour(const TBandRows& Rows, TJexBand* B) {
  // The group test comes first, so a group's header or footer is green even when it is a plain
  // band. The class test is exact, so derived bands are never blue.
  if (Rows.GroupOf(B)) return clGreen;
  if (B->ClassType() == TJexBand::StaticClass()) return clBlue;
  if (dynamic_cast<TJexSubDataBand*>(B)) return clMaroon;
  if (dynamic_cast<TJexDataHeadBand*>(B)) return clGreen;
  return clBlack;
}

void VerticalLine(TCanvas& Canvas, int X, int Y1, int Y2) {
  Canvas.MoveTo(X, Y1);
  Canvas.LineTo(X, Y2);
}

// The tree lines of band B drawn in row R whose text starts at T (both in px): a stub to the
// band, the line down and/or up its level's column, and the lines of the outer levels passing
// through the row.
void DrawConnectors(TCanvas& Canvas, const TBandRows& Rows, TJexPage* Page, TJexBand* B,
                    const TRect& R, const TRect& T, int ItemHeight) {
  TJexBand* detail = Page->Detail();
  TJexGroup* group = Rows.GroupOf(B);
  // Main bands other than the detail band and group bands get no lines at all.
  if (!B->Band() && B != detail && !group) return;
  const int l = T.Left;
  const int mid = T.Bottom - ItemHeight / 2;
  bool first = Rows.IsFirst(B) || B == detail;
  bool last = Rows.IsLast(B) || B == detail;
  // The detail band counts as both first and last, so it has no vertical line at its own column. A
  // group header always opens its run and a group footer always closes it.
  if (group && B == group->Footer()) last = true;
  if (group && B == group->Header()) first = true;
  Canvas.MoveTo(l - 5, mid);
  Canvas.LineTo(l - 1, mid);
  // An above sub band sits over its main band, so its column carries on downward to reach it.
  if (auto* sub = dynamic_cast<TJexSubBand*>(B); sub && sub->Above()) last = false;
  if (!(first && last)) {
    // Only first: the line goes down from the middle. Only last: it goes up. In the middle of a
    // run: both ways, which gives a full line. First and last: only the stub is drawn.
    if (first || !last) VerticalLine(Canvas, l - 5, mid, T.Bottom + 1);
    if (last || !first) VerticalLine(Canvas, l - 5, mid, T.Top - 1);
  }

  TJexBand* q = B->Band();
  if (!q && (B == detail || group)) q = B;
  const int rowB = Rows.Row(B);
  // Column i lies at R.Left + 10·i - 15, one column of 10 px left of the band's own line at l - 5
  // for i = depth; with depth 2 and R.Left 0 the stub runs from 15 to 19 and the first
  // pass-through column is at x = 5. Each step moves q one level up the tree through Up.
  for (int i = Rows.Depth(B); i >= 0 && q; --i) {
    const int rowQ = Rows.Row(q);
    TJexGroup* g = Rows.GroupOf(q);
    const bool outerColumn = i == Rows.Depth(q) + 1;
    bool draw;
    // When q lies below this row, its line passes through if q's main band sits above q, or else
    // if q is not last; when q lies above, it passes through if q is not last or its main band
    // lies below it. Group bands keep only their footer's or header's line in the outer column.
    if (rowQ > rowB) {
      draw = q->Band() ? Rows.Row(q->Band()) < rowQ : !Rows.IsLast(q);
      if (draw && g && q != g->Footer() && outerColumn) draw = false;
    } else {
      draw = !Rows.IsLast(q);
      if (!draw && q->Band()) draw = Rows.Row(q->Band()) > rowQ;
      if (draw && g && q != g->Header() && outerColumn) draw = false;
    }
    // The detail band's column is drawn only in the detail band's own row.
    if (draw && (q != detail || B == detail))
      VerticalLine(Canvas, R.Left + 10 * i - 15, T.Top - 1, T.Bottom + 1);
    q = Rows.Up(q);
  }
}

// The right 40 percent of a row: the data-source or overlay column.
TRect SourceColumn(const TRect& R) {
  TRect c = R;
  // For a row 400 px wide the column starts 160 px left of the right edge.
  c.Left = R.Right - static_cast<int>(Round(0.4 * R.Width()));
  return c;
}

} // namespace

void TJexPageManager::BandListDrawItem(TWinControl*, int Index, TRect R, TOwnerDrawState State) {
  TJexPage* page = FPage.Get();
  TJexBand* band = BandOfRow(page, FBandList, Index);
  // Nothing is painted while the lists are being rebuilt, nor for a row whose band is no longer on
  // the page.
  if (FInUpdateLists || !band) return;
  TCanvas& canvas = *FBandList->Canvas();
  const TBandRows rows(page, FBandList);
  // A selected row shows the band's colour as its background, the others as their text.
  const bool selected = State.Contains(odSelected);
  auto paintIn = [&](TColor Colour) {
    if (selected)
      canvas.Brush()->SetColor(Colour);
    else
      canvas.Font()->SetColor(Colour);
  };
  const TColor colour = BandColour(rows, band);
  // The colour is set before FillRect, so a selected row is filled with the band's colour.
  paintIn(colour);
  TRect text = R;
  // Each level of depth indents the text and its tree lines by 10 px.
  text.Left += rows.Depth(band) * 10;
  canvas.FillRect(R);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetColor(clBlack);
  DrawConnectors(canvas, rows, page, band, R, text, FBandList->ItemHeight());
  canvas.TextRect(text, text.Left + 2, text.Top + 1, band->BandName());

  auto* subData = dynamic_cast<TJexSubDataBand*>(band);
  // Only sub-data bands and the detail band get a source column; the detail band shows the page's
  // own data source.
  if (subData || band == page->Detail()) {
    TDataSource* source = subData ? subData->DataSource() : page->DataSource();
    QString column;
    bool mismatch = false;
    if (source) {
      column = source->Name();
      mismatch = !rows.IsSameLevel(source, band);
      if (mismatch) column += QStringLiteral(" (UpdateLevels do not match)");
    } else {
      column =
          subData ? QStringLiteral("Fill in DataSource.") : QStringLiteral("Fill in DataSource");
    }
    const TRect c = SourceColumn(R);
    if (mismatch) {
      // Only the mismatch text is red; the band's colour is put back afterwards.
      paintIn(clRed);
      // The caption marks a page whose data does not update where its bands print.
      if (!Caption().startsWith(QStringLiteral("* "))) SetCaption(QStringLiteral("* ") + Caption());
    }
    canvas.TextRect(c, c.Left, c.Top + 1, column);
    paintIn(colour);
    // The "DataSources" header label follows the column's left edge as rows are painted.
    Fdslabel->SetLeft(c.Left);
  } else if (auto* overlay = dynamic_cast<TJexOverlayBand*>(band)) {
    const TRect c = SourceColumn(R);
    // Overlays show in the same column which side they print on and their top offset.
    const QString column = (overlay->First() ? QStringLiteral("PrintFirst at Offset: ")
                                             : QStringLiteral("PrintLast at Offset: ")) +
                           QString::number(overlay->TopOffset());
    canvas.TextRect(c, c.Left, c.Top + 1, column);
  }
}

void TJexPageManager::grouplistDrawItem(TWinControl*, int Index, TRect R, TOwnerDrawState) {
  // A row outside FGroupPosList, or a group no longer on the page, is left unpainted.
  TJexGroup* group = GroupOfRow(Index);
  if (!group) return;
  TJexVar* var = group->Variable();
  QString variable = var ? var->Name() : QString();
  // Without a designer this is empty, which counts here as "not assigned".
  QString event = RyxGetMethodValue(group, QStringLiteral("OnCheckBroken"), FPageDesigner);
  // When both are empty the row shows fill-in prompts; when only one is empty, that one reads "Not
  // assigned.".
  if (variable.isEmpty() && event.isEmpty()) {
    event = QStringLiteral("Fill in OnCheckBroken event.");
    variable = QStringLiteral("Fill in Variable");
  }
  if (event.isEmpty()) event = QStringLiteral("Not assigned.");
  if (variable.isEmpty()) variable = QStringLiteral("Not assigned.");

  // Three columns: 30 percent of the list for the name, 40 percent of the rest for the variable.
  const int a = R.Left + 4;
  // Example: a list 300 px wide with R from 0 to 300 gives a = 4, a name column from 4 to 94, a
  // variable column from 95 to 95 + round(0.4·205) = 177, and an event column from 178 to 300.
  const TRect name{a, R.Top, a + static_cast<int>(Round(0.3 * Fgrouplist->Width())), R.Bottom};
  TRect variableColumn{name.Right + 1, R.Top, 0, R.Bottom};
  variableColumn.Right =
      variableColumn.Left + static_cast<int>(Round(0.4 * (R.Right - variableColumn.Left)));
  const TRect eventColumn{variableColumn.Right + 1, R.Top, R.Right, R.Bottom};
  // The header labels are moved on every paint so they stay over the columns.
  FGroupLabel->SetLeft(name.Left);
  FVariableLabel->SetLeft(variableColumn.Left);
  FEventLabel->SetLeft(eventColumn.Left);

  TCanvas& canvas = *Fgrouplist->Canvas();
  // The fill begins at a, so the first 4 px of the row are left as they are.
  canvas.FillRect(TRect{a, R.Top, R.Right, R.Bottom});
  canvas.TextRect(name, name.Left + 2, R.Top + 1, group->Name());
  canvas.TextRect(variableColumn, variableColumn.Left + 2, R.Top + 1, variable);
  canvas.TextRect(eventColumn, eventColumn.Left + 2, R.Top + 1, event);
}

// ---------------------------------------------------------------------------------------------
// Editing commands

TJexBand* TJexPageManager::SelectedBand() const {
  // Null when nothing is selected or when the selected row's band has gone.
  const int row = CurrentRow(FBandList);
  return BandOfRow(FPage.Get(), FBandList, row);
}

TJexGroup* TJexPageManager::SelectedGroup() const {
  return GroupOfRow(CurrentRow(Fgrouplist));
}

void TJexPageManager::Reorder() {
  // The bands are ordered first and then laid out.
  FPage->OrderBands();
  FPage->ArrangeBands();
}

void TJexPageManager::ReportChange() {
  // Without a designer nothing is reported.
  if (FPageDesigner) FPageDesigner->Modified();
}

void TJexPageManager::SelectNewBand(TJexBand* Band) {
  // Must come after UpdateOutline, so the band already has a row; an unlisted band gives -1, which
  // clears the selection.
  const int row = FBandList->Items()->IndexOfObject(Band);
  FBandList->SetItemIndex(row);
  BandListClick(FBandList);
}

// Undoes a band that was only half built: the level is detached and freed first, then the band is
// detached and deleted; either one may be null.
void TJexPageManager::DropNewBand(TJexBand* Band, TJexLevel* Level) {
  if (Level) {
    Level->SetParent(nullptr);
    Level->Free();
  }
  if (Band) {
    Band->SetParent(nullptr);
    Band->SafeDelete();
  }
}

TJexLevel* TJexPageManager::NewLevel(TJexBand* Band, bool IsHeader) {
  // Owned by the page's owner and parented to the page, named from the band's name, and made the
  // band's update level; the caller still owns the level if a later step fails.
  auto* level = TComponent::Create<TJexLevel>(FPage->Owner());
  level->SetParent(FPage.Get());
  JexAutoSetComponentName(level, Band->Name() + QStringLiteral("Level"), false);
  level->SetIsHeader(IsHeader);
  Band->SetUpdatelevel(level);
  return level;
}

void TJexPageManager::AddSubBand(bool Above) {
  TJexBand* main = SelectedBand();
  if (!FPage || !main) return;
  auto* band = TComponent::Create<TJexSubBand>(FPage->Owner());
  try {
    // A name that cannot be set aborts the whole step: the catch drops the band and passes the
    // exception on.
    if (!JexAutoSetComponentName(band, main->Name() + QStringLiteral("Sub"), false))
      throw Exception(QStringLiteral("Could not create band."));
    band->SetParent(FPage.Get());
    band->SetBand(main);
    band->SetBounds(band->Left(), 0, 200, 20);
    band->SetBandName(band->Name());
    // A sub band has no level of its own and shares its main band's.
    band->SetUpdatelevel(main->Updatelevel());
    band->SetAbove(Above);
    // Order 999 is the same end value that MoveUp1Click gives a band moved to the upper side.
    band->SetOrderDirect(999);
    Reorder();
  } catch (...) {
    DropNewBand(band, nullptr);
    throw;
  }
  // The form changed: the designer must know, or closing it would not offer to save the band.
  ReportChange();
  UpdateOutline();
  SelectNewBand(band);
}

void TJexPageManager::AddOverlay(bool First) {
  // An overlay needs no selected band, because it hangs on no main band.
  if (!FPage) return;
  auto* band = TComponent::Create<TJexOverlayBand>(FPage->Owner());
  TJexLevel* level = nullptr;
  try {
    if (!JexAutoSetComponentName(band, QStringLiteral("OverlayBand"), false))
      throw Exception(QStringLiteral("Could not create band."));
    band->SetParent(FPage.Get());
    band->SetHeight(20);
    band->SetBandName(band->Name());
    level = NewLevel(band, false);
    band->SetFirst(First);
    band->SetOrderDirect(999);
    Reorder();
  } catch (...) {
    DropNewBand(band, level);
    throw;
  }
  // The form changed: the designer must know, or closing it would not offer to save the band.
  ReportChange();
  UpdateOutline();
  SelectNewBand(band);
}

void TJexPageManager::addbandClick(TObject* Sender) {
  AddSubBand(Sender == FAbove1);
}

void TJexPageManager::subdataaddClick(TObject* Sender) {
  auto* item = dynamic_cast<TComponent*>(Sender);
  // Tag 0 means no data source and tag k means guide k; a sender that is not a component counts as
  // 0.
  AddDataBand(item ? item->Tag() : 0);
}

void TJexPageManager::addheadfootbandClick(TObject* Sender) {
  AddHeadFootBand(Sender == FDataHeader1);
}

void TJexPageManager::AddOverLayClick(TObject* Sender) {
  AddOverlay(Sender == FPrintFirst1);
}

void TJexPageManager::btnDeleteClick(TObject*) {
  DeleteBand();
}

template <class T, class F> void TJexPageManager::DeleteAttached(TJexBand* Band, F&& Before) {
  // Restarts the scan after every deletion: deleting changes the page's list.
  for (bool found = true; found && FPage;) {
    found = false;
    for (TJexBand* b : FPage->Bands()) {
      auto* attached = dynamic_cast<T*>(b);
      if (!attached || attached->Band() != Band) continue;
      Before(attached);
      RemoveBand(attached);
      found = true;
      break;
    }
  }
}

void TJexPageManager::FreeLabels(TJexBand* Band) {
  // The labels belong to the form, not to the band: freeing the band alone would leave them
  // behind without a parent, unseen but still named and listed in the form.
  while (!Band->Labels().empty())
    Band->Labels().back()->Free();
}

void TJexPageManager::RemoveBand(TJexBand* Band) {
  FreeLabels(Band);
  // The band is detached from the page before SafeDelete.
  Band->SetParent(nullptr);
  Band->SafeDelete();
}

void TJexPageManager::FreeLevel(TJexBand* Band) {
  TJexLevel* level = Band->Updatelevel();
  if (!level) return;
  // The band's pointer is cleared before the level is freed, so the band never holds a freed
  // level.
  Band->SetUpdatelevel(nullptr);
  level->SetParent(nullptr);
  level->Free();
}

void TJexPageManager::DeleteSubBandsOf(TJexBand* Band) {
  // Removes every sub band hanging on Band, after first removing the sub-data bands that hang on
  // each of them.
  DeleteAttached<TJexSubBand>(Band, [this](TJexBand* b) { DeleteSubDataBandsOf(b); });
}

void TJexPageManager::DeleteSubDataBandsOf(TJexBand* Band) {
  // Every sub-data band takes its own subtree with it (its sub bands, its sub-data bands, its
  // headers and footers) and then its own level; the functions recurse into each other down the
  // chain.
  DeleteAttached<TJexSubDataBand>(Band, [this](TJexBand* b) {
    DeleteSubBandsOf(b);
    DeleteSubDataBandsOf(b);
    DeleteHFBandsOf(b);
    FreeLevel(b);
  });
}

void TJexPageManager::DeleteHFBandsOf(TJexBand* Band) {
  // A header or footer frees its level first and then the sub and sub-data bands that hang on it.
  DeleteAttached<TJexDataHeadBand>(Band, [this](TJexBand* b) {
    FreeLevel(b);
    DeleteSubBandsOf(b);
    DeleteSubDataBandsOf(b);
  });
}

void TJexPageManager::AddDataBand(int GuideIndex) {
  TJexBand* main = SelectedBand();
  if (!FPage || !main) return;
  auto* band = TComponent::Create<TJexSubDataBand>(FPage->Owner());
  TJexLevel* level = nullptr;
  try {
    if (!JexAutoSetComponentName(band, QStringLiteral("Data"), false))
      throw Exception(QStringLiteral("Could not create band."));
    band->SetParent(FPage.Get());
    band->SetBand(main);
    band->SetBounds(band->Left(), 0, 200, 20);
    band->SetBandName(band->Name());
    band->SetOrderDirect(999);
    level = NewLevel(band, false);
    const auto& guides = FPage->DataSourceList();
    // Example: GuideIndex 2 takes guides[1], moves that guide's update level to the new band's
    // level and copies the guide's data source; 0, or an index past the number of guides, leaves
    // the band without a source.
    if (GuideIndex > 0 && GuideIndex <= static_cast<int>(guides.size())) {
      TJexDSGuide* guide = guides[static_cast<std::size_t>(GuideIndex - 1)];
      guide->SetUpdateLevel(level);
      band->SetDataSource(guide->DataSource());
    }
  } catch (...) {
    DropNewBand(band, level);
    throw;
  }
  ReportChange();
  Reorder();
  UpdateOutline();
  SelectNewBand(band);
}

void TJexPageManager::AddHeadFootBand(bool Header) {
  TJexBand* main = SelectedBand();
  if (!FPage || !main) return;
  // The cast gives both branches of the conditional the type TJexBand*.
  TJexBand* band =
      Header ? static_cast<TJexBand*>(TComponent::Create<TJexDataHeadBand>(FPage->Owner()))
             : TComponent::Create<TJexDataFootBand>(FPage->Owner());
  TJexLevel* level = nullptr;
  try {
    const QString base =
        main->Name() + (Header ? QStringLiteral("Header") : QStringLiteral("Footer"));
    if (!JexAutoSetComponentName(band, base, false))
      throw Exception(QStringLiteral("Invalid band name"));
    band->SetParent(FPage.Get());
    band->SetBand(main);
    band->SetBounds(band->Left(), 0, 200, 20);
    band->SetBandName(band->Name());
    // The new level is a header level exactly when the band is a header.
    level = NewLevel(band, Header);
    Reorder();
  } catch (...) {
    DropNewBand(band, level);
    throw;
  }
  // The form changed: the designer must know, or closing it would not offer to save the band.
  ReportChange();
  UpdateOutline();
  SelectNewBand(band);
}

bool TJexPageManager::Carries(TJexBand* Band) const {
  if (!Band) return false;
  const auto& bands = FPage->Bands();
  // A band carries something when it has labels or when any band on the page hangs on it; callers
  // make sure FPage is set.
  return !Band->Labels().empty() ||
         std::any_of(bands.begin(), bands.end(), [Band](TJexBand* b) { return b->Band() == Band; });
}

bool TJexPageManager::ConfirmDelete() {
  // Only Yes confirms; any other answer keeps the band.
  return FormApplication()->MessageBox(
             QStringLiteral("This band contains labels or child bands.  Delete Anyway?"),
             QStringLiteral("Confirm Delete"), MB_YESNO) == IDYES;
}

void TJexPageManager::DeleteBand() {
  TJexBand* band = SelectedBand();
  if (!FPage || !band) return;
  // Bands inherited from an ancestor form are refused with a message and left alone.
  if (RyxIsAncestor(band)) {
    ShowMessage(AncestorRefusal());
    return;
  }
  if (Carries(band) && !ConfirmDelete()) return;
  const TBandKind kind(band);
  if (!kind.Deletable()) return;
  const auto [sub, subData, headFoot, overlay] = kind;
  // The page becomes the designer's selection before anything is deleted.
  ComponentSelect(FPageDesigner, FPage.Get());
  // A sub band's level is its main band's and stays.
  if (!sub) FreeLevel(band);
  if (subData || headFoot) DeleteSubBandsOf(band);
  if (!overlay) DeleteSubDataBandsOf(band);
  if (subData) DeleteHFBandsOf(band);
  RemoveBand(band);
  ReportChange();
  Reorder();
  UpdateOutline();
}

void TJexPageManager::GroupAddClick(TObject*) {
  if (!FPage) return;
  auto* group = TComponent::Create<TJexGroup>(FPage->Owner());
  try {
    JexAutoSetComponentName(group, QStringLiteral("Group"), false);
    group->SetParent(FPage.Get());
    // The row and FGroupPosList grow together, and the new group's Level is the list count after
    // adding, which makes it 1 for the first group.
    Fgrouplist->Items()->Add(group->Name());
    FGroupPosList.push_back(group);
    group->AddBands(FPage.Get());
    group->SetLevel(Fgrouplist->Count());
    Reorder();
  } catch (...) {
    // On failure the group comes out of FGroupPosList, is deleted, and UpdateLists rebuilds the
    // list box from the page before the exception is passed on.
    FGroupPosList.erase(std::remove(FGroupPosList.begin(), FGroupPosList.end(), group),
                        FGroupPosList.end());
    group->SafeDelete();
    UpdateLists();
    throw;
  }
  UpdateOutline();
  grouplistClick(Fgrouplist);
  ReportChange();
}

void TJexPageManager::GroupDeleteClick(TObject*) {
  TJexGroup* group = SelectedGroup();
  if (!FPage || !group) return;
  // The designer's selection moves to the page even when the deletion is then refused.
  ComponentSelect(FPageDesigner, FPage.Get());
  if (RyxIsAncestor(group)) {
    ShowMessage(AncestorRefusal());
    return;
  }
  // The group takes its header and footer with their labels and child bands: asked as for a
  // band that carries them, and No leaves everything as it was.
  if ((Carries(group->Header()) || Carries(group->Footer())) && !ConfirmDelete()) return;
  // The header's and footer's children and labels are removed here, before the group is deleted.
  for (TJexBand* b : {group->Header(), group->Footer()}) {
    if (!b) continue;
    DeleteSubBandsOf(b);
    DeleteSubDataBandsOf(b);
    FreeLabels(b);
  }
  group->SetParent(nullptr);
  // SelectedGroup returned a group, so this row is a valid index into both the list box and
  // FGroupPosList.
  const int row = CurrentRow(Fgrouplist);
  Fgrouplist->Items()->Delete(row);
  FGroupPosList.erase(FGroupPosList.begin() + row);
  group->SafeDelete();
  // The remaining groups are numbered 1, 2, 3 and so on in list order.
  int level = 1;
  for (TJexGroup* g : FGroupPosList)
    g->SetLevel(level++);
  FPage->ArrangeBands();
  FPage->OrderBands();
  ReportChange();
  UpdateOutline();
  grouplistClick(Fgrouplist);
}

void TJexPageManager::MoveGroup(int Step) {
  TJexGroup* group = SelectedGroup();
  if (!FPage || !group) return;
  // A step of 2 carries the group past its neighbour: with levels 1, 2 and 3, moving the third up
  // gives it level 1, ahead of the group at 2.
  group->SetLevel(group->Level() + Step);
  Reorder();
  UpdateLists();
  ReportChange();
}

void TJexPageManager::MoveUpClick(TObject*) {
  MoveGroup(-2);
}

void TJexPageManager::MoveDownClick(TObject*) {
  MoveGroup(2);
}

void TJexPageManager::MoveUp1Click(TObject* Sender) {
  TJexBand* band = SelectedBand();
  auto* item = dynamic_cast<TComponent*>(Sender);
  if (!FPage || !band || !item) return;
  // Tag 0 (Move Up) means up; any other tag means down.
  const bool up = item->Tag() == 0;
  auto* sub = dynamic_cast<TJexSubBand*>(band);
  auto* overlay = dynamic_cast<TJexOverlayBand*>(band);
  const bool subData = dynamic_cast<TJexSubDataBand*>(band) != nullptr;
  // Only sub, sub-data and overlay bands can be moved.
  if (!sub && !overlay && !subData) return;
  // Siblings: bands of the same class on the same main band and the same side.
  auto sibling = [&](TJexBand* b) {
    if (b == band || b->ClassType() != band->ClassType() || b->Band() != band->Band()) return false;
    if (sub) return static_cast<TJexSubBand*>(b)->Above() == sub->Above();
    if (overlay) return static_cast<TJexOverlayBand*>(b)->First() == overlay->First();
    return true;
  };
  const int o = band->Order();
  int order = up ? o - 1 : o + 1;
  if (!subData) {
    const bool upperSide = sub ? sub->Above() : overlay->First();
    const auto& list = FPage->Bands();
    // Counted before any change of side, and never counting the band itself.
    const int siblings = static_cast<int>(std::count_if(list.begin(), list.end(), sibling));
    auto changeSide = [&](bool ToUpper) {
      if (sub)
        sub->SetAbove(ToUpper);
      else
        overlay->SetFirst(ToUpper);
    };
    // Moving up past the start of the lower side carries the band to the upper side with Order
    // 999; moving down past the sibling count on the upper side carries it to the lower side with
    // Order -1. Sub-data bands have no sides and never switch.
    if (up && !upperSide && order < 0) {
      changeSide(true);
      order = 999;
    } else if (!up && upperSide && order > siblings) {
      changeSide(false);
      order = -1;
    }
  }
  band->SetOrderDirect(order);
  // The sibling that held the new order takes the old one; this runs after any change of side, so
  // it looks among the new side's bands.
  for (TJexBand* b : FPage->Bands())
    if (sibling(b) && b->Order() == order) b->SetOrderDirect(o);
  Reorder();
  UpdateLists();
  ReportChange();
}

bool TJexPageManager::ValidMove(TJexBand* Dragged, TJexBand* Target) {
  if (!Dragged || !Target || Dragged == Target) return false;
  // Main and group bands never move; nor do overlays and data headers and footers.
  if (Dragged->ClassType() == TJexBand::StaticClass() || dynamic_cast<TJexOverlayBand*>(Dragged) ||
      dynamic_cast<TJexDataHeadBand*>(Dragged))
    return false;
  if (dynamic_cast<TJexOverlayBand*>(Target)) return false;
  if (dynamic_cast<TJexSubBand*>(Dragged) && dynamic_cast<TJexSubBand*>(Target)) return false;
  TJexPage* page = Target->Page();
  // The page footer accepts only plain sub bands, matched by exact class.
  if (page && Target == page->PageFoot() && Dragged->ClassType() != TJexSubBand::StaticClass())
    return false;
  // Not onto one of its own descendants.
  for (TJexBand* up = Target->Band(); up; up = up->Band())
    if (up == Dragged) return false;
  return true;
}

void TJexPageManager::BandListDragOver(TObject*, TObject* Source, int X, int Y, TDragState,
                                       bool& Accept) {
  Accept = false;
  if (Source != FBandList) return;
  const int row = FBandList->ItemAtPos(TPoint{X, Y}, true);
  // A drop on empty space is accepted here, but BandListDragDrop then ignores it.
  if (row < 0) {
    Accept = true;
    return;
  }
  Accept = ValidMove(SelectedBand(), BandOfRow(FPage.Get(), FBandList, row));
}

void TJexPageManager::BandListDragDrop(TObject*, TObject* Source, int X, int Y) {
  if (Source != FBandList || !FPage) return;
  const int row = FBandList->ItemAtPos(TPoint{X, Y}, true);
  if (row < 0) return;
  TJexBand* dragged = SelectedBand();
  TJexBand* target = BandOfRow(FPage.Get(), FBandList, row);
  if (!ValidMove(dragged, target)) return;
  // The band hangs on the target afterwards; a sub band also takes the target's update level,
  // while the other kinds keep their own.
  dragged->SetBand(target);
  dragged->SetOrder(-1);
  if (dynamic_cast<TJexSubBand*>(dragged)) dragged->SetUpdatelevel(target->Updatelevel());
  Reorder();
  UpdateLists();
  ReportChange();
}

void TJexPageManager::GroupListPopupPopup(TObject*) {
  const int row = CurrentRow(Fgrouplist);
  const int count = Fgrouplist->Count();
  TMenuItem* items = FGroupListPopup->Items();
  // Entries 1 to 3 are Delete, Move Up and Move Down, and Add stays enabled. With 3 groups and row
  // 2 selected, Delete and Move Up are enabled and Move Down is not, because 2 < 2 fails.
  items->Items(1)->SetEnabled(row >= 0);
  items->Items(2)->SetEnabled(row > 0 && count >= 2);
  items->Items(3)->SetEnabled(row >= 0 && count >= 2 && row < count - 1);
}

void TJexPageManager::BandListPopupPopup(TObject*) {
  TJexBand* band = SelectedBand();
  const TBandKind kind(band);
  const auto [sub, subData, headFoot, overlay] = kind;
  TMenuItem* items = FBandListPopup->Items();
  const bool moves = sub || subData || overlay;
  // Entries are looked up by caption, so a caption changed in the constructor has to change here
  // too.
  items->Find(QStringLiteral("Move Up"))->SetEnabled(moves);
  items->Find(QStringLiteral("Move Down"))->SetEnabled(moves);
  items->Find(QStringLiteral("Add Sub Band"))->SetEnabled(band && !sub && !overlay);
  const bool onPageFoot = band && (band == FPage->PageFoot() || band->Band() == FPage->PageFoot());
  // On the page footer, or on a band hanging on it, data bands can be added only when the selected
  // band is itself a sub-data band or a header or footer.
  const bool dataBands = band && !overlay && !(onPageFoot && !subData && !headFoot);
  TMenuItem* data = items->Find(QStringLiteral("Add Data Band"));
  data->SetEnabled(dataBands);
  // The entries of the data-band menu: no data source, then each guide of the page.
  data->Clear();
  if (dataBands) {
    const TNotifyEvent onClick(this, &TJexPageManager::subdataaddClick);
    MenuItem(nullptr, data, {}, QStringLiteral("No DataSource"), onClick, 0);
    int tag = 0;
    for (TJexDSGuide* guide : FPage->DataSourceList()) {
      TDataSource* source = guide->DataSource();
      MenuItem(nullptr, data, {}, source ? source->Name() : QString(), onClick, ++tag);
    }
  }
  bool hasHeader = false;
  bool hasFooter = false;
  for (TJexBand* b : FPage->Bands()) {
    if (!band || b->Band() != band) continue;
    // The footer test comes first, so a band that is both classes counts only as a footer.
    if (dynamic_cast<TJexDataFootBand*>(b))
      hasFooter = true;
    else if (dynamic_cast<TJexDataHeadBand*>(b))
      hasHeader = true;
  }
  TMenuItem* headFootMenu = items->Find(QStringLiteral("Add Head/Foot"));
  // Headers and footers can only be added to a sub-data band, at most one of each.
  headFootMenu->SetEnabled(subData);
  headFootMenu->Find(QStringLiteral("Header"))->SetEnabled(subData && !hasHeader);
  headFootMenu->Find(QStringLiteral("Footer"))->SetEnabled(subData && !hasFooter);
  // Overlays can always be added, because they need no selected band.
  items->Find(QStringLiteral("Add Overlay"))->SetEnabled(true);
  items->Find(QStringLiteral("Delete"))->SetEnabled(kind.Deletable());
}

// ---------------------------------------------------------------------------------------------
// Unit routines

void ComponentSelect(IDesigner* Designer, TComponent* Component) {
  // Without a designer nothing is selected.
  if (Designer) Designer->SelectComponent(Component);
}

QString RyxGetMethodValue(TPersistent* Instance, const QString& Name, IDesigner* Designer) {
  // Gives the name the designer reports for the first event property called Name; a missing
  // instance, a missing designer or no such event gives an empty string.
  if (!Instance || !Designer) return {};
  for (const TPropInfo* p : GetPropList(Instance))
    if (p->Kind() == pkEvent && p->Name() == Name)
      return Designer->GetMethodName(p->GetMethod(Instance));
  return {};
}

void RyxRevertToAncestor(TPersistent* Instance, IDesigner* Designer) {
  if (!Instance || !Designer) return;
  // Every property in the instance's property list is reverted through the designer.
  for (const TPropInfo* p : GetPropList(Instance))
    Designer->Revert(Instance, p);
}

} // namespace ryx
