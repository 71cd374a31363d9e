// The Band Manager on a report being designed: its window as laid out, its lists after the page's
// refresh message, list clicks selecting bands and groups in the designer, the page selected on
// request, the Data Control Center refreshed and freed with it, the page's data-source lists
// filled once, the event-name and revert helpers, one Band Manager per page, the editing
// commands, and the drawing of both lists (recorded: indentation, colours, tree lines, columns;
// and a screenshot of a grouped report's Band Manager next to the test program).
#include "ryxide/PAGEMAN.h"

#include "RyxideFixture.h"
#include "platform/data/DataSet.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/forms/Menus.h"
#include "platform/forms/WindowMessages.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/Jexrepds.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

using namespace ryx;
using platform::TComponent;

struct PageManTest : ryxidetest::TReportFormFixture {
  void SetUp() override {
    TReportFormFixture::SetUp();
    Report->RepDesign()->CreatePageManager();
    Manager = dynamic_cast<TJexPageManager*>(Page->PageManager());
    ASSERT_NE(Manager, nullptr);
  }
  TJexGroup* AddGroup(const char* Name) {
    auto* g = TComponent::Create<TJexGroup>(Root);
    g->SetName(QString::fromLatin1(Name));
    g->SetParent(Page);
    return g;
  }
  QStringList Rows(platform::TListBox* List) const {
    QStringList out;
    for (int i = 0; i < List->Count(); ++i)
      out << List->Items()->Strings(i);
    return out;
  }
  TJexPageManager* Manager = nullptr;
};

TEST_F(PageManTest, ListsFollowThePageAndClicksSelect) {
  AddGroup("ByCustomer");
  TJexGroup* byOrder = AddGroup("ByOrder");
  platform::SendMessage(Manager, platform::WM_USER + 1);
  EXPECT_EQ(Manager->Caption(), "Band Manager for ReportPage");
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"ByCustomer", "ByOrder"}));
  QStringList bands;
  for (TJexBand* b : Page->Bands())
    bands << b->BandName();
  EXPECT_EQ(Rows(Manager->BandList()), bands);
  EXPECT_FALSE(Manager->InUpdateLists());

  Manager->GroupList()->SetItemIndex(1);
  Manager->grouplistClick(Manager->GroupList());
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{byOrder});
  Manager->BandList()->SetItemIndex(2);
  Manager->BandListClick(Manager->BandList());
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Page->Bands()[2]});
  EXPECT_EQ(Manager->GroupList()->ItemIndex(), -1);

  platform::SendMessage(Manager, platform::WM_USER + 5);
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Page});
}

TEST_F(PageManTest, DataSourcesEnterThePageListsOnce) {
  auto* source = TComponent::Create<platform::TDataSource>(Root);
  source->SetName(QStringLiteral("Orders"));
  Page->FullDSList().clear();
  Page->FullDSNames().clear();
  platform::SendMessage(Manager, platform::WM_USER + 2);
  platform::SendMessage(Manager, platform::WM_USER + 2);
  EXPECT_EQ(Page->FullDSNames(), QStringList{"Orders"});
  EXPECT_EQ(Page->FullDSList(), std::vector<platform::TDataSource*>{source});
}

TEST_F(PageManTest, EventNamesAndOneManagerPerPage) {
  EXPECT_EQ(RyxGetMethodValue(Report, "OnBeforePrint", Form), "");
  EXPECT_EQ(RyxGetMethodValue(Report, "NoSuchEvent", Form), "");
  platform::SetMethodProp(Report, platform::GetPropInfo(Report, QStringLiteral("OnBeforePrint")),
                          Root, QStringLiteral("ReportBeforePrint"));
  EXPECT_EQ(RyxGetMethodValue(Report, "OnBeforePrint", Form), "ReportBeforePrint");
  EXPECT_EQ(RyxGetMethodValue(Report, "onbeforeprint", Form), "");

  // A second report's page gets a Band Manager of its own beside the first.
  auto* second = static_cast<TJexReport*>(
      Form->CreateComponent(TJexReport::StaticClass(), nullptr, 10, 300, 400, 200));
  platform::Application()->ProcessMessages();
  platform::Application()->ProcessMessages();
  ASSERT_NE(second->Page(), nullptr);
  second->RepDesign()->CreatePageManager();
  auto* other = dynamic_cast<TJexPageManager*>(second->Page()->PageManager());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, Manager);
  EXPECT_NE(other->Name(), Manager->Name());
}

TEST_F(PageManTest, SubBandsAndOverlaysAddedAndDeleted) {
  TJexBand* detail = Page->Detail();
  platform::SendMessage(Manager, platform::WM_USER + 1);
  auto selectBand = [&](TJexBand* Band) {
    Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(Band));
  };
  selectBand(detail);
  Manager->AddSubBand(false);
  selectBand(detail);
  Manager->AddSubBand(false);
  auto* first = dynamic_cast<TJexSubBand*>(Root->FindComponent("DetailBandSub"));
  auto* second = dynamic_cast<TJexSubBand*>(Root->FindComponent("DetailBandSub1"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (TJexSubBand* sub : {first, second}) {
    EXPECT_EQ(sub->Band(), detail);
    EXPECT_EQ(sub->Updatelevel(), detail->Updatelevel());
    EXPECT_FALSE(sub->Above());
    EXPECT_EQ(sub->BandName(), sub->Name());
    EXPECT_GE(Manager->BandList()->Items()->IndexOfObject(sub), 0);
  }
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{second});

  Manager->AddOverlay(true);
  auto* overlay = dynamic_cast<TJexOverlayBand*>(Root->FindComponent("OverlayBand"));
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->First());
  ASSERT_NE(overlay->Updatelevel(), nullptr);
  EXPECT_EQ(overlay->Updatelevel()->Name(), "OverlayBandLevel");

  // The detail band is not deleted; a sub band with a label asks first; No keeps it.
  selectBand(detail);
  Script->ExpectMessageBox(platform::IDNO, "This band contains labels or child bands.");
  Manager->DeleteBand();
  EXPECT_EQ(Root->FindComponent("DetailBand"), detail);
  auto* label = TComponent::Create<TJexvarlabel>(Root);
  label->SetName(QStringLiteral("OnSub"));
  label->SetParent(first);
  selectBand(first);
  Script->ExpectMessageBox(platform::IDNO, "Delete Anyway?");
  Manager->DeleteBand();
  EXPECT_NE(Root->FindComponent("DetailBandSub"), nullptr);
  selectBand(first);
  Script->ExpectMessageBox(platform::IDYES, "Delete Anyway?");
  Form->SetModified(false);
  Manager->DeleteBand();
  EXPECT_EQ(Root->FindComponent("DetailBandSub"), nullptr);
  // Its label goes with it, from the form and from the page's list.
  EXPECT_EQ(Root->FindComponent("OnSub"), nullptr);
  EXPECT_TRUE(Page->Labels().empty());
  EXPECT_TRUE(Form->IsModified());
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Page});

  selectBand(overlay);
  Manager->DeleteBand();
  EXPECT_EQ(Root->FindComponent("OverlayBand"), nullptr);
  EXPECT_EQ(Root->FindComponent("OverlayBandLevel"), nullptr);
  QStringList bands;
  for (TJexBand* b : Page->Bands())
    bands << b->BandName();
  EXPECT_EQ(Rows(Manager->BandList()), bands);
}

TEST_F(PageManTest, GroupsAddedMovedAndDeleted) {
  Manager->GroupAddClick(nullptr);
  Manager->GroupAddClick(nullptr);
  Manager->GroupAddClick(nullptr);
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"Group", "Group1", "Group2"}));
  auto* g1 = dynamic_cast<TJexGroup*>(Root->FindComponent("Group1"));
  ASSERT_NE(g1, nullptr);
  ASSERT_NE(g1->Header(), nullptr);
  ASSERT_NE(g1->Footer(), nullptr);
  EXPECT_TRUE(Form->IsModified());

  Manager->GroupList()->SetItemIndex(2);
  Manager->MoveUpClick(nullptr);
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"Group", "Group2", "Group1"}));
  Manager->GroupList()->SetItemIndex(0);
  Manager->MoveDownClick(nullptr);
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"Group2", "Group", "Group1"}));

  // Deleting a group takes its bands with it, and their labels, without a question.
  const QString header = g1->Header()->Name();
  auto* label = TComponent::Create<TJexvarlabel>(Root);
  label->SetName(QStringLiteral("OnGroupHeader"));
  label->SetParent(g1->Header());
  Manager->GroupList()->SetItemIndex(2);
  Manager->GroupDeleteClick(nullptr);
  EXPECT_EQ(Root->FindComponent("Group1"), nullptr);
  EXPECT_EQ(Root->FindComponent(header), nullptr);
  EXPECT_EQ(Root->FindComponent("OnGroupHeader"), nullptr);
  EXPECT_TRUE(Page->Labels().empty());
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"Group2", "Group"}));
  EXPECT_EQ(Manager->GroupPosList().size(), 2u);
}

TEST_F(PageManTest, PopupMenusOfferWhatTheSelectedRowAllows) {
  QString path;
  auto previous = platform::SetPopupPresenter(
      [&](platform::TPopupMenu& Menu, platform::TPoint) { platform::ClickMenuItem(Menu, path); });
  auto choose = [&](platform::TPopupMenu* Menu, const char* Path) {
    path = QString::fromLatin1(Path);
    return Refusal([&] { Menu->Popup(0, 0); });
  };
  platform::SendMessage(Manager, platform::WM_USER + 1);
  EXPECT_EQ(choose(Manager->GroupListPopup(), "Delete"), "Menu item disabled: Delete");
  EXPECT_EQ(choose(Manager->GroupListPopup(), "Add"), "(accepted)");
  EXPECT_EQ(Rows(Manager->GroupList()), QStringList{"Group"});
  Manager->GroupList()->SetItemIndex(0);
  EXPECT_EQ(choose(Manager->GroupListPopup(), "MoveUp"), "Menu item disabled: MoveUp");

  TJexBand* detail = Page->Detail();
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(detail));
  EXPECT_EQ(choose(Manager->BandListPopup(), "Delete"), "Menu item disabled: Delete");
  EXPECT_EQ(choose(Manager->BandListPopup(), "Move Up"), "Menu item disabled: Move Up");
  EXPECT_EQ(choose(Manager->BandListPopup(), "Add Sub Band|Below"), "(accepted)");
  auto* sub = dynamic_cast<TJexSubBand*>(Root->FindComponent("DetailBandSub"));
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(sub->Above());
  EXPECT_EQ(choose(Manager->BandListPopup(), "Add Sub Band|Above"),
            "Menu item disabled: Add Sub Band|Above");

  // The first sub band below its band, moved up, becomes the last one above it.
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(sub));
  EXPECT_EQ(choose(Manager->BandListPopup(), "Move Up"), "(accepted)");
  EXPECT_TRUE(sub->Above());
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(sub));
  EXPECT_EQ(choose(Manager->BandListPopup(), "Move Down"), "(accepted)");
  EXPECT_FALSE(sub->Above());
  EXPECT_EQ(choose(Manager->BandListPopup(), "Add Overlay|Print Last"), "(accepted)");
  auto* overlay = dynamic_cast<TJexOverlayBand*>(Root->FindComponent("OverlayBand"));
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->First());
  platform::SetPopupPresenter(previous);
}

TEST_F(PageManTest, DataBandsWithHeadersAndFootersGoAsOne) {
  auto* source = TComponent::Create<platform::TDataSource>(Root);
  source->SetName(QStringLiteral("Orders"));
  auto* guide = TComponent::Create<TJexDataSourceGuide>(Root);
  guide->SetName(QStringLiteral("OrdersGuide"));
  guide->SetParent(Page);
  guide->SetDataSource(source);
  ASSERT_EQ(Page->DataSourceList().size(), 1u);
  QString path;
  auto previous = platform::SetPopupPresenter(
      [&](platform::TPopupMenu& Menu, platform::TPoint) { platform::ClickMenuItem(Menu, path); });
  auto choose = [&](const char* Path) {
    path = QString::fromLatin1(Path);
    return Refusal([&] { Manager->BandListPopup()->Popup(0, 0); });
  };
  platform::SendMessage(Manager, platform::WM_USER + 1);
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(Page->PageFoot()));
  // Off on the page footer: its sub-menu stays empty.
  EXPECT_EQ(choose("Add Data Band|No DataSource"),
            "Menu item not found: Add Data Band|No DataSource");
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(Page->Detail()));
  EXPECT_EQ(choose("Add Head/Foot|Header"), "Menu item disabled: Add Head/Foot|Header");
  EXPECT_EQ(choose("Add Data Band|Orders"), "(accepted)");
  auto* data = dynamic_cast<TJexSubDataBand*>(Root->FindComponent("Data"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Band(), Page->Detail());
  EXPECT_EQ(data->DataSource(), source);
  ASSERT_NE(data->Updatelevel(), nullptr);
  EXPECT_EQ(data->Updatelevel()->Name(), "DataLevel");
  EXPECT_EQ(guide->UpdateLevel(), data->Updatelevel());

  // The new band is selected: its header, footer and a sub band of its own.
  EXPECT_EQ(choose("Add Head/Foot|Header"), "(accepted)");
  auto* header = dynamic_cast<TJexDataHeadBand*>(Root->FindComponent("DataHeader"));
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->Updatelevel()->IsHeader());
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(data));
  EXPECT_EQ(choose("Add Head/Foot|Header"), "Menu item disabled: Add Head/Foot|Header");
  EXPECT_EQ(choose("Add Head/Foot|Footer"), "(accepted)");
  auto* footer = dynamic_cast<TJexDataFootBand*>(Root->FindComponent("DataFooter"));
  ASSERT_NE(footer, nullptr);
  EXPECT_FALSE(footer->Updatelevel()->IsHeader());
  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(data));
  EXPECT_EQ(choose("Add Sub Band|Below"), "(accepted)");
  ASSERT_NE(Root->FindComponent("DataSub"), nullptr);

  Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(data));
  Script->ExpectMessageBox(platform::IDYES, "Delete Anyway?");
  EXPECT_EQ(choose("Delete"), "(accepted)");
  for (const char* gone : {"Data", "DataLevel", "DataHeader", "DataHeaderLevel", "DataFooter",
                           "DataFooterLevel", "DataSub"})
    EXPECT_EQ(Root->FindComponent(QString::fromLatin1(gone)), nullptr) << gone;
  EXPECT_EQ(Page->Bands().size(), 5u);
  platform::SetPopupPresenter(previous);
}

TEST_F(PageManTest, DraggingABandAttachesItWhereItMay) {
  platform::SendMessage(Manager, platform::WM_USER + 1);
  auto rowOf = [&](TJexBand* B) { return Manager->BandList()->Items()->IndexOfObject(B); };
  Manager->BandList()->SetItemIndex(rowOf(Page->Detail()));
  Manager->AddSubBand(false);
  auto* sub = dynamic_cast<TJexSubBand*>(Root->FindComponent("DetailBandSub"));
  Manager->BandList()->SetItemIndex(rowOf(Page->Detail()));
  Manager->AddDataBand(0);
  auto* data = dynamic_cast<TJexSubDataBand*>(Root->FindComponent("Data"));
  Manager->AddOverlay(true);
  auto* overlay = dynamic_cast<TJexOverlayBand*>(Root->FindComponent("OverlayBand"));
  ASSERT_TRUE(sub && data && overlay);
  Manager->BandList()->SetItemIndex(rowOf(data));
  Manager->AddSubBand(true);
  auto* dataSub = dynamic_cast<TJexSubBand*>(Root->FindComponent("DataSub"));
  ASSERT_NE(dataSub, nullptr);
  struct TRow {
    TJexBand* Dragged;
    TJexBand* Target;
    bool Valid;
  };
  const TRow rows[] = {
      {Page->Detail(), Page->Foot(), false}, // main bands never move
      {overlay, Page->Foot(), false},
      {sub, overlay, false},
      {sub, dataSub, false},           // a sub band onto a sub band
      {data, Page->PageFoot(), false}, // only sub bands onto the page footer
      {sub, Page->PageFoot(), true},
      {data, data, false},
      {data, dataSub, false}, // onto its own descendant
      {sub, Page->Foot(), true},
      {data, Page->PageHead(), true},
  };
  for (const TRow& row : rows)
    EXPECT_EQ(TJexPageManager::ValidMove(row.Dragged, row.Target), row.Valid)
        << row.Dragged->Name().toStdString() << " onto " << row.Target->Name().toStdString();

  // A drop onto the report footer's row moves the sub band there with the footer's level.
  Manager->BandList()->SetItemIndex(rowOf(sub));
  const platform::TRect r = Manager->BandList()->ItemRect(rowOf(Page->Foot()));
  bool accept = false;
  Manager->BandListDragOver(Manager->BandList(), Manager->BandList(), r.Left + 2, r.Top + 2,
                            platform::dsDragMove, accept);
  EXPECT_TRUE(accept);
  Form->SetModified(false);
  Manager->BandListDragDrop(Manager->BandList(), Manager->BandList(), r.Left + 2, r.Top + 2);
  EXPECT_EQ(sub->Band(), Page->Foot());
  EXPECT_EQ(sub->Updatelevel(), Page->Foot()->Updatelevel());
  EXPECT_TRUE(Form->IsModified());
  // From anywhere else nothing is taken.
  Manager->BandListDragOver(Manager->BandList(), Report, r.Left + 2, r.Top + 2,
                            platform::dsDragMove, accept);
  EXPECT_FALSE(accept);
}

} // namespace
