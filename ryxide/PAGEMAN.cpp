// The Band Manager window.
#include "ryxide/PAGEMAN.h"

#include "platform/forms/WindowMessages.h"
#include "platform/rtl/Properties.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/JexVar.h"

#include <algorithm>

namespace ryx {

using namespace platform;

namespace {

// Clears Flag when the scope ends, also on failure.
struct TFlagScope {
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  bool& FFlag;
};

TLabel* HeaderLabel(TComponent* Owner, TWinControl* Parent, const QString& Name,
                    const QString& Caption, int Left) {
  auto* l = TComponent::Create<TLabel>(Owner);
  l->SetName(Name);
  l->SetParent(Parent);
  l->SetCaption(Caption);
  l->SetBounds(Left, 3, 120, 14);
  return l;
}

TPanel* MakePanel(TComponent* Owner, TWinControl* Parent, const QString& Name, TAlign Align,
                  int Height) {
  auto* p = TComponent::Create<TPanel>(Owner);
  p->SetName(Name);
  p->SetParent(Parent);
  p->SetCaption({});
  p->SetAlign(Align);
  if (Height > 0) p->SetHeight(Height);
  return p;
}

// A menu item with Caption (and Name) under Parent, running OnClick.
TMenuItem* MenuItem(TComponent* Owner, TMenuItem* Parent, const QString& Name,
                    const QString& Caption, TNotifyEvent OnClick, int Tag = 0) {
  auto* item = TComponent::Create<TMenuItem>(Owner);
  item->SetName(Name);
  item->SetCaption(Caption);
  item->SetTag(Tag);
  item->OnClick = OnClick;
  Parent->Add(item);
  return item;
}

// A list filling Parent, rows 14 px high.
TListBox* MakeList(TComponent* Owner, TWinControl* Parent, const QString& Name,
                   TNotifyEvent OnClick) {
  auto* l = TComponent::Create<TListBox>(Owner);
  l->SetName(Name);
  l->SetParent(Parent);
  l->SetAlign(alClient);
  l->SetItemHeight(14);
  l->OnClick = OnClick;
  return l;
}

// The current row of a list box: -1 when there is none.
int CurrentRow(const TListBox* List) {
  return List->ItemIndex() < List->Count() ? List->ItemIndex() : -1;
}

} // namespace

TJexPageManager::TJexPageManager(TComponent* AOwner) : TForm(AOwner) {
  // One Band Manager per page, all owned by the application: the second and later ones are
  // numbered.
  QString name = QStringLiteral("JexPageManager");
  for (int n = 1; AOwner && AOwner->FindComponent(name); ++n)
    name = QStringLiteral("JexPageManager_%1").arg(n);
  SetName(name);
  SetBounds(283, 116, 443, 400);
  SetPosition(poScreenCenter);
  SetScaled(false);
  Font()->SetName(QStringLiteral("Arial"));
  Font()->SetHeight(-11);
  Font()->SetColor(clBlack);
  SetCaption(QStringLiteral("Band Mananger"));

  TPanel* bandPanel = MakePanel(this, this, QStringLiteral("BandPanel"), alClient, 0);
  bandPanel->SetBevelOuter(bvLowered);
  TPanel* panel2 = MakePanel(this, bandPanel, QStringLiteral("Panel2"), alTop, 21);
  panel2->SetBorderStyle(bsSingle);
  HeaderLabel(this, panel2, QStringLiteral("Label1"), QStringLiteral("Bands"), 5);
  HeaderLabel(this, panel2, QStringLiteral("dslabel"), QStringLiteral("DataSources"), 259);
  FBandList = MakeList(this, bandPanel, QStringLiteral("BandList"),
                       TNotifyEvent(this, &TJexPageManager::BandListClick));

  TPanel* groupPanel = MakePanel(this, this, QStringLiteral("GroupPanel"), alBottom, 151);
  TPanel* panel5 = MakePanel(this, groupPanel, QStringLiteral("Panel5"), alClient, 0);
  TPanel* panel1 = MakePanel(this, panel5, QStringLiteral("Panel1"), alTop, 21);
  panel1->SetBorderStyle(bsSingle);
  panel1->SetBorderWidth(1);
  HeaderLabel(this, panel1, QStringLiteral("GroupLabel"), QStringLiteral("Groups"), 5);
  HeaderLabel(this, panel1, QStringLiteral("VariableLabel"), QStringLiteral("Variable"), 133);
  HeaderLabel(this, panel1, QStringLiteral("EventLabel"), QStringLiteral("OnCheckBroken Event"),
              259);
  Fgrouplist = MakeList(this, panel5, QStringLiteral("grouplist"),
                        TNotifyEvent(this, &TJexPageManager::grouplistClick));

  OnShow = TNotifyEvent(this, &TJexPageManager::FormShow);

  using M = TJexPageManager;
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
  MenuItem(this, bands, QStringLiteral("MoveUp1"), QStringLiteral("Move Up"),
           TNotifyEvent(this, &M::MoveUp1Click), 0);
  MenuItem(this, bands, QStringLiteral("MoveDown1"), QStringLiteral("Move Down"),
           TNotifyEvent(this, &M::MoveUp1Click), 1);
  MenuItem(this, bands, QStringLiteral("N1"), QStringLiteral("-"), {});
  TMenuItem* sub =
      MenuItem(this, bands, QStringLiteral("AddSubBand1"), QStringLiteral("Add Sub Band"), {});
  MenuItem(this, sub, QStringLiteral("Above1"), QStringLiteral("Above"),
           TNotifyEvent([this](TObject*) { AddSubBand(true); }));
  MenuItem(this, sub, QStringLiteral("Below1"), QStringLiteral("Below"),
           TNotifyEvent([this](TObject*) { AddSubBand(false); }));
  MenuItem(this, bands, QStringLiteral("AddDataBand1"), QStringLiteral("Add Data Band"), {});
  TMenuItem* headFoot =
      MenuItem(this, bands, QStringLiteral("AddHeadFoot1"), QStringLiteral("Add Head/Foot"), {});
  MenuItem(this, headFoot, QStringLiteral("DataHeader1"), QStringLiteral("Header"),
           TNotifyEvent([this](TObject*) { AddHeadFootBand(true); }));
  MenuItem(this, headFoot, QStringLiteral("DataFooter1"), QStringLiteral("Footer"),
           TNotifyEvent([this](TObject*) { AddHeadFootBand(false); }));
  TMenuItem* overlay =
      MenuItem(this, bands, QStringLiteral("AddOverlay1"), QStringLiteral("Add Overlay"), {});
  MenuItem(this, overlay, QStringLiteral("PrintFirst1"), QStringLiteral("Print First"),
           TNotifyEvent([this](TObject*) { AddOverlay(true); }));
  MenuItem(this, overlay, QStringLiteral("PrintLast1"), QStringLiteral("Print Last"),
           TNotifyEvent([this](TObject*) { AddOverlay(false); }));
  MenuItem(this, bands, QStringLiteral("N2"), QStringLiteral("-"), {});
  MenuItem(this, bands, QStringLiteral("Delete1"), QStringLiteral("Delete"),
           TNotifyEvent([this](TObject*) { DeleteBand(); }));
  SetPopupMenu(FBandList, FBandListPopup);
  FBandList->SetDragMode(dmAutomatic);
  FBandList->OnDragOver = TDragOverEvent(this, &M::BandListDragOver);
  FBandList->OnDragDrop = TDragDropEvent(this, &M::BandListDragDrop);
}

void TJexPageManager::Destroying() {
  if (TJexPage* page = FPage.Get(); page && page->PageManager() == this)
    page->SetPageManager(nullptr);
  TForm::Destroying();
}

void TJexPageManager::Messages(TMessageMap<TJexPageManager>& M) {
  M.On(WM_USER + 1, &TJexPageManager::UpdateForm);
  M.On(WM_USER + 2, &TJexPageManager::SetDataListsMsg);
  M.On(WM_USER + 5, &TJexPageManager::SelectGroupPage);
}

void TJexPageManager::UpdateForm(TMessage&) {
  UpdateLists();
}

void TJexPageManager::SetDataListsMsg(TMessage&) {
  SetDataLists();
}

void TJexPageManager::SelectGroupPage(TMessage&) {
  ComponentSelect(FPageDesigner, FPage.Get());
}

void TJexPageManager::FormShow(TObject*) {
  UpdateLists();
}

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
  FBandList->Items()->Clear();
  if (TJexPage* page = FPage.Get())
    for (TJexBand* band : page->Bands())
      FBandList->Items()->AddObject(band->BandName(), band);
}

void TJexPageManager::SetDataLists() {
  if (!FPageDesigner) return;
  FPageDesigner->GetComponentNames(TDataSource::StaticClass(),
                                   [this](const QString& S) { AddDataLists(S); });
}

void TJexPageManager::AddDataLists(const QString& S) {
  TJexPage* page = FPage.Get();
  if (!page || !FPageDesigner) return;
  auto* source = dynamic_cast<TDataSource*>(FPageDesigner->GetComponent(S));
  if (!source) return;
  auto& list = page->FullDSList();
  if (std::find(list.begin(), list.end(), source) != list.end()) return;
  // A data source of another module whose owner is a strict ancestor class of the designed form
  // is that form's own inherited copy's original: it is left out.
  TComponent* root = FPageDesigner->GetRoot();
  TComponent* owner = source->Owner();
  const bool ancestorModule =
      !RyxIsAncestor(source) && FPageDesigner->IsComponentLinkable(source) && root && owner &&
      root->InheritsFrom(owner->ClassType()) && root->ClassType() != owner->ClassType();
  if (ancestorModule) return;
  page->FullDSNames().append(S);
  list.push_back(source);
}

void TJexPageManager::grouplistClick(TObject*) {
  const int row = CurrentRow(Fgrouplist);
  if (row >= 0 && row < static_cast<int>(FGroupPosList.size()))
    ComponentSelect(FPageDesigner, FGroupPosList[static_cast<std::size_t>(row)]);
}

void TJexPageManager::BandListClick(TObject*) {
  const int row = CurrentRow(FBandList);
  if (row >= 0)
    ComponentSelect(FPageDesigner, dynamic_cast<TComponent*>(FBandList->Items()->Objects(row)));
  Fgrouplist->SetItemIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// Editing commands

namespace {

const QString AncestorRefusal = QStringLiteral(
    "Selection contains a component introduced in an ancestor form which cannot be deleted");

} // namespace

TJexBand* TJexPageManager::SelectedBand() const {
  const int row = CurrentRow(FBandList);
  return row >= 0 ? dynamic_cast<TJexBand*>(FBandList->Items()->Objects(row)) : nullptr;
}

TJexGroup* TJexPageManager::SelectedGroup() const {
  const int row = CurrentRow(Fgrouplist);
  return row >= 0 && row < static_cast<int>(FGroupPosList.size())
             ? FGroupPosList[static_cast<std::size_t>(row)]
             : nullptr;
}

void TJexPageManager::Reorder() {
  FPage->OrderBands();
  FPage->ArrangeBands();
}

void TJexPageManager::ReportChange() {
  if (FPageDesigner) FPageDesigner->Modified();
}

void TJexPageManager::SelectNewBand(TJexBand* Band) {
  const int row = FBandList->Items()->IndexOfObject(Band);
  FBandList->SetItemIndex(row);
  BandListClick(FBandList);
}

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
    if (!JexAutoSetComponentName(band, main->Name() + QStringLiteral("Sub"), false))
      throw Exception(QStringLiteral("Could not create band."));
    band->SetParent(FPage.Get());
    band->SetBand(main);
    band->SetBounds(band->Left(), 0, 200, 20);
    band->SetBandName(band->Name());
    band->SetUpdatelevel(main->Updatelevel());
    band->SetAbove(Above);
    band->SetOrderDirect(999);
    Reorder();
  } catch (...) {
    DropNewBand(band, nullptr);
    throw;
  }
  UpdateOutline();
  SelectNewBand(band);
}

void TJexPageManager::AddOverlay(bool First) {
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
  UpdateOutline();
  SelectNewBand(band);
}

template <class T, class F> void TJexPageManager::DeleteAttached(TJexBand* Band, F&& Before) {
  // Restarts the scan after every deletion: deleting changes the page's list.
  for (bool found = true; found && FPage;) {
    found = false;
    for (TJexBand* b : FPage->Bands()) {
      auto* attached = dynamic_cast<T*>(b);
      if (!attached || attached->Band() != Band) continue;
      Before(attached);
      attached->SetParent(nullptr);
      attached->SafeDelete();
      found = true;
      break;
    }
  }
}

void TJexPageManager::FreeLevel(TJexBand* Band) {
  TJexLevel* level = Band->Updatelevel();
  if (!level) return;
  Band->SetUpdatelevel(nullptr);
  level->SetParent(nullptr);
  level->Free();
}

void TJexPageManager::DeleteSubBandsOf(TJexBand* Band) {
  DeleteAttached<TJexSubBand>(Band, [this](TJexBand* b) { DeleteSubDataBandsOf(b); });
}

void TJexPageManager::DeleteSubDataBandsOf(TJexBand* Band) {
  DeleteAttached<TJexSubDataBand>(Band, [this](TJexBand* b) {
    DeleteSubBandsOf(b);
    DeleteSubDataBandsOf(b);
    DeleteHFBandsOf(b);
    FreeLevel(b);
  });
}

void TJexPageManager::DeleteHFBandsOf(TJexBand* Band) {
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
    level = NewLevel(band, Header);
    Reorder();
  } catch (...) {
    DropNewBand(band, level);
    throw;
  }
  UpdateOutline();
  SelectNewBand(band);
}

void TJexPageManager::DeleteBand() {
  TJexBand* band = SelectedBand();
  if (!FPage || !band) return;
  if (RyxIsAncestor(band)) {
    ShowMessage(AncestorRefusal);
    return;
  }
  const auto& bands = FPage->Bands();
  const bool carries =
      !band->Labels().empty() ||
      std::any_of(bands.begin(), bands.end(), [band](TJexBand* b) { return b->Band() == band; });
  if (carries && FormApplication()->MessageBox(
                     QStringLiteral("This band contains labels or child bands.  Delete Anyway?"),
                     QStringLiteral("Confirm Delete"), MB_YESNO) != IDYES)
    return;
  const bool sub = dynamic_cast<TJexSubBand*>(band) != nullptr;
  const bool subData = dynamic_cast<TJexSubDataBand*>(band) != nullptr;
  const bool headFoot = dynamic_cast<TJexDataHeadBand*>(band) != nullptr;
  const bool overlay = dynamic_cast<TJexOverlayBand*>(band) != nullptr;
  if (!sub && !subData && !headFoot && !overlay) return;
  ComponentSelect(FPageDesigner, FPage.Get());
  // A sub band's level is its main band's and stays.
  if (!sub) FreeLevel(band);
  if (subData || headFoot) DeleteSubBandsOf(band);
  if (!overlay) DeleteSubDataBandsOf(band);
  if (subData) DeleteHFBandsOf(band);
  band->SetParent(nullptr);
  band->SafeDelete();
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
    Fgrouplist->Items()->Add(group->Name());
    FGroupPosList.push_back(group);
    group->AddBands(FPage.Get());
    group->SetLevel(Fgrouplist->Count());
    Reorder();
  } catch (...) {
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
  ComponentSelect(FPageDesigner, FPage.Get());
  if (RyxIsAncestor(group)) {
    ShowMessage(AncestorRefusal);
    return;
  }
  for (TJexBand* b : {group->Header(), group->Footer()}) {
    DeleteSubBandsOf(b);
    DeleteSubDataBandsOf(b);
  }
  group->SetParent(nullptr);
  const int row = CurrentRow(Fgrouplist);
  Fgrouplist->Items()->Delete(row);
  FGroupPosList.erase(FGroupPosList.begin() + row);
  group->SafeDelete();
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
  const bool up = item->Tag() == 0;
  auto* sub = dynamic_cast<TJexSubBand*>(band);
  auto* overlay = dynamic_cast<TJexOverlayBand*>(band);
  const bool subData = dynamic_cast<TJexSubDataBand*>(band) != nullptr;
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
    const int siblings = static_cast<int>(std::count_if(list.begin(), list.end(), sibling));
    auto changeSide = [&](bool ToUpper) {
      if (sub)
        sub->SetAbove(ToUpper);
      else
        overlay->SetFirst(ToUpper);
    };
    if (up && !upperSide && order < 0) {
      changeSide(true);
      order = 999;
    } else if (!up && upperSide && order > siblings) {
      changeSide(false);
      order = -1;
    }
  }
  band->SetOrderDirect(order);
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
  if (row < 0) {
    Accept = true;
    return;
  }
  Accept = ValidMove(SelectedBand(), dynamic_cast<TJexBand*>(FBandList->Items()->Objects(row)));
}

void TJexPageManager::BandListDragDrop(TObject*, TObject* Source, int X, int Y) {
  if (Source != FBandList || !FPage) return;
  const int row = FBandList->ItemAtPos(TPoint{X, Y}, true);
  if (row < 0) return;
  TJexBand* dragged = SelectedBand();
  auto* target = dynamic_cast<TJexBand*>(FBandList->Items()->Objects(row));
  if (!ValidMove(dragged, target)) return;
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
  items->Items(1)->SetEnabled(row >= 0);
  items->Items(2)->SetEnabled(row > 0 && count >= 2);
  items->Items(3)->SetEnabled(row >= 0 && count >= 2 && row < count - 1);
}

void TJexPageManager::BandListPopupPopup(TObject*) {
  TJexBand* band = SelectedBand();
  const bool sub = dynamic_cast<TJexSubBand*>(band) != nullptr;
  const bool subData = dynamic_cast<TJexSubDataBand*>(band) != nullptr;
  const bool headFoot = dynamic_cast<TJexDataHeadBand*>(band) != nullptr;
  const bool overlay = dynamic_cast<TJexOverlayBand*>(band) != nullptr;
  TMenuItem* items = FBandListPopup->Items();
  const bool moves = sub || subData || overlay;
  items->Find(QStringLiteral("Move Up"))->SetEnabled(moves);
  items->Find(QStringLiteral("Move Down"))->SetEnabled(moves);
  items->Find(QStringLiteral("Add Sub Band"))->SetEnabled(band && !sub && !overlay);
  const bool onPageFoot = band && (band == FPage->PageFoot() || band->Band() == FPage->PageFoot());
  const bool dataBands = band && !overlay && !(onPageFoot && !subData && !headFoot);
  TMenuItem* data = items->Find(QStringLiteral("Add Data Band"));
  data->SetEnabled(dataBands);
  // The entries of the data-band menu: no data source, then each guide of the page.
  while (data->Count() > 0) {
    TMenuItem* old = data->Items(data->Count() - 1);
    data->Delete(data->Count() - 1);
    old->Free();
  }
  if (dataBands) {
    auto add = [&](const QString& Caption, int Tag) {
      auto* item = TComponent::Create<TMenuItem>(nullptr);
      item->SetCaption(Caption);
      item->SetTag(Tag);
      item->OnClick = TNotifyEvent([this, Tag](TObject*) { AddDataBand(Tag); });
      data->Add(item);
    };
    add(QStringLiteral("No DataSource"), 0);
    int tag = 0;
    for (TJexDSGuide* guide : FPage->DataSourceList()) {
      TDataSource* source = guide->DataSource();
      add(source ? source->Name() : QString(), ++tag);
    }
  }
  bool hasHeader = false;
  bool hasFooter = false;
  for (TJexBand* b : FPage->Bands()) {
    if (!band || b->Band() != band) continue;
    if (dynamic_cast<TJexDataFootBand*>(b))
      hasFooter = true;
    else if (dynamic_cast<TJexDataHeadBand*>(b))
      hasHeader = true;
  }
  TMenuItem* headFootMenu = items->Find(QStringLiteral("Add Head/Foot"));
  headFootMenu->SetEnabled(subData);
  headFootMenu->Find(QStringLiteral("Header"))->SetEnabled(subData && !hasHeader);
  headFootMenu->Find(QStringLiteral("Footer"))->SetEnabled(subData && !hasFooter);
  items->Find(QStringLiteral("Add Overlay"))->SetEnabled(true);
  items->Find(QStringLiteral("Delete"))->SetEnabled(sub || subData || headFoot || overlay);
}

// ---------------------------------------------------------------------------------------------
// Unit routines

void ComponentSelect(IDesigner* Designer, TComponent* Component) {
  if (Designer) Designer->SelectComponent(Component);
}

QString RyxGetMethodValue(TPersistent* Instance, const QString& Name, IDesigner* Designer) {
  if (!Instance || !Designer) return {};
  for (const TPropInfo* p : GetPropList(Instance))
    if (p->Kind() == pkEvent && p->Name() == Name)
      return Designer->GetMethodName(p->GetMethod(Instance));
  return {};
}

void RyxRevertToAncestor(TPersistent* Instance, IDesigner* Designer) {
  if (!Instance || !Designer) return;
  for (const TPropInfo* p : GetPropList(Instance))
    Designer->Revert(Instance, p);
}

} // namespace ryx
