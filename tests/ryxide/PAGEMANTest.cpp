// The Band Manager on a report being designed: its window as laid out, its lists after the page's
// refresh message, list clicks selecting bands and groups in the designer, the page selected on
// request, the Data Control Center refreshed and freed with it, the page's data-source lists
// filled once, the event-name and revert helpers, one Band Manager per page, the editing
// commands, and the drawing of both lists (recorded: indentation, colours, tree lines, columns;
// and a screenshot of a grouped report's Band Manager next to the test program).
#include "ryxide/PAGEMAN.h"

#include "RyxideFixture.h"
#include "ScreenshotChecks.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/designer/DataModule.h"
#include "platform/forms/Menus.h"
#include "platform/forms/WindowMessages.h"
#include "platform/gdi/RecordingDC.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/JexVOpt.h"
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
  static QStringList Rows(const platform::TListBox* List) { return List->Items()->ToStringList(); }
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

  // Another open form's data source is not offered: the report's form is loaded alone, and
  // could not find it. A data module's is.
  platform::TFormDesigner* other = Session->NewModule(platform::TForm::StaticClass());
  other->CreateComponent(platform::TDataSource::StaticClass(), nullptr, 0, 0, 0, 0);
  platform::TFormDesigner* module = Session->NewModule(platform::TDataModule::StaticClass());
  module->CreateComponent(platform::TDataSource::StaticClass(), nullptr, 0, 0, 0, 0);
  platform::SendMessage(Manager, platform::WM_USER + 2);
  EXPECT_EQ(Page->FullDSNames(), (QStringList{"Orders", "DataModule1.DataSource1"}));
}

// The Data Control Center through the Band Manager: +9 makes it (hidden) and lets it create the
// guides' automatic variables, +8 shows it, a +8 that arrives while one is handled is ignored, and
// a Center that fails leaves no guard behind.
TEST_F(PageManTest, DataControlMessagesMakeUpdateAndShowTheCenter) {
  auto* orders = TComponent::Create<platform::TMemDataSet>(Root);
  orders->SetName(QStringLiteral("Orders"));
  orders->FieldDefs()->Add(QStringLiteral("OrderNo"), platform::ftInteger);
  orders->FieldDefs()->Add(QStringLiteral("Amount"), platform::ftCurrency);
  orders->CreateDataSet();
  auto* source = TComponent::Create<platform::TDataSource>(Root);
  source->SetName(QStringLiteral("OrdersSource"));
  source->SetDataSet(orders);
  Page->UpdateVarList(); // a guide for the new data source, then +9
  auto* center = dynamic_cast<TJexDSVariableOptions*>(Manager->DataControl.Get());
  ASSERT_NE(center, nullptr);
  EXPECT_FALSE(center->Visible());
  QStringList fields;
  for (TJexVar* v : Page->VarList())
    if (auto* db = dynamic_cast<TJexDBVar*>(v); db && db->Id() == vidAutoDataVar)
      fields << db->DataField();
  EXPECT_EQ(fields, (QStringList{"OrderNo", "Amount"}));

  Manager->InDataControl = true;
  platform::SendMessage(Manager, platform::WM_USER + 8);
  EXPECT_FALSE(center->Visible());
  Manager->InDataControl = false;
  platform::SendMessage(Manager, platform::WM_USER + 8);
  EXPECT_TRUE(center->Visible());
  EXPECT_EQ(Manager->DataControl.Get(), center);
  center->Hide();

  // Over the limit the Center asks to be shown modally; when that fails the guard goes.
  auto* wide = TComponent::Create<platform::TMemDataSet>(Root);
  for (int i = 0; i < 120; ++i)
    wide->FieldDefs()->Add(QStringLiteral("F%1").arg(i), platform::ftInteger);
  wide->CreateDataSet();
  auto* wideSource = TComponent::Create<platform::TDataSource>(Root);
  wideSource->SetName(QStringLiteral("WideSource"));
  wideSource->SetDataSet(wide);
  Script->ExpectMessageBox(platform::IDOK, QStringLiteral("There is 120 fields."));
  Script->ExpectShowModal([](platform::TCustomForm&) -> int {
    throw platform::Exception(QStringLiteral("window system refused"));
  });
  EXPECT_EQ(Refusal([&] { platform::SendMessage(Manager, platform::WM_USER + 8); }),
            "window system refused");
  EXPECT_FALSE(Manager->InDataControl);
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

TEST_F(PageManTest, EveryAddedBandMarksTheFormModified) {
  platform::SendMessage(Manager, platform::WM_USER + 1);
  // Each command on the selected band (a data header goes on the data band made before it).
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"sub band", [&] { Manager->AddSubBand(true); }},
      {"data band", [&] { Manager->AddDataBand(0); }},
      {"data header", [&] { Manager->AddHeadFootBand(true); }},
      {"overlay", [&] { Manager->AddOverlay(true); }},
  };
  for (const auto& [what, command] : commands) {
    auto* data = static_cast<TJexBand*>(Root->FindComponent("Data"));
    Manager->BandList()->SetItemIndex(
        Manager->BandList()->Items()->IndexOfObject(data ? data : Page->Detail()));
    Form->SetModified(false);
    const auto before = Page->Bands().size();
    command();
    EXPECT_EQ(Page->Bands().size(), before + 1) << what;
    EXPECT_TRUE(Form->IsModified()) << what;
  }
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

  // A group whose bands hold nothing goes without a question.
  Manager->GroupList()->SetItemIndex(0);
  Manager->GroupDeleteClick(nullptr);
  EXPECT_EQ(Root->FindComponent("Group2"), nullptr);
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"Group", "Group1"}));

  // One whose header holds a label asks as a band that carries labels does: No keeps the
  // group, its bands and the label; Yes takes them all.
  const QString header = g1->Header()->Name();
  auto* label = TComponent::Create<TJexvarlabel>(Root);
  label->SetName(QStringLiteral("OnGroupHeader"));
  label->SetParent(g1->Header());
  Form->SetModified(false);
  Manager->GroupList()->SetItemIndex(1);
  Script->ExpectMessageBox(platform::IDNO,
                           "This band contains labels or child bands.  Delete Anyway?");
  Manager->GroupDeleteClick(nullptr);
  EXPECT_EQ(Root->FindComponent("Group1"), g1);
  EXPECT_NE(Root->FindComponent(header), nullptr);
  EXPECT_EQ(Root->FindComponent("OnGroupHeader"), label);
  EXPECT_EQ(label->Parent(), g1->Header());
  EXPECT_EQ(Rows(Manager->GroupList()), (QStringList{"Group", "Group1"}));
  EXPECT_FALSE(Form->IsModified());
  Manager->GroupList()->SetItemIndex(1);
  Script->ExpectMessageBox(platform::IDYES, "Delete Anyway?");
  Manager->GroupDeleteClick(nullptr);
  EXPECT_EQ(Root->FindComponent("Group1"), nullptr);
  EXPECT_EQ(Root->FindComponent(header), nullptr);
  EXPECT_EQ(Root->FindComponent("OnGroupHeader"), nullptr);
  EXPECT_TRUE(Page->Labels().empty());
  EXPECT_EQ(Rows(Manager->GroupList()), QStringList{"Group"});
  EXPECT_EQ(Manager->GroupPosList().size(), 1u);
  EXPECT_TRUE(Form->IsModified());
}

// The question comes for a label in the group's footer alone as well: No keeps the group, its
// bands and the label.
TEST_F(PageManTest, AGroupWhoseFooterAloneHoldsALabelAsksFirst) {
  Manager->GroupAddClick(nullptr);
  auto* group = dynamic_cast<TJexGroup*>(Root->FindComponent("Group"));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(group->Footer(), nullptr);
  ASSERT_TRUE(group->Header()->Labels().empty());
  auto* label = TComponent::Create<TJexvarlabel>(Root);
  label->SetName(QStringLiteral("OnGroupFooter"));
  label->SetParent(group->Footer());
  Form->SetModified(false);
  Manager->GroupList()->SetItemIndex(0);
  Script->ExpectMessageBox(platform::IDNO,
                           "This band contains labels or child bands.  Delete Anyway?");
  Manager->GroupDeleteClick(nullptr);
  EXPECT_EQ(Script->Pending(), 0) << "no question";
  EXPECT_EQ(Root->FindComponent("Group"), group);
  EXPECT_EQ(Root->FindComponent("OnGroupFooter"), label);
  EXPECT_EQ(label->Parent(), group->Footer());
  EXPECT_EQ(Rows(Manager->GroupList()), QStringList{"Group"});
  EXPECT_FALSE(Form->IsModified());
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

// A probe standing in for the Data Control Center: counts the refreshes posted to it.
class TCenterProbe : public platform::TForm {
  RYX_CLASS(TCenterProbe, platform::TForm)
public:
  explicit TCenterProbe(TComponent* AOwner) : platform::TForm(AOwner) {}
  int Refreshes = 0;

private:
  void Refresh(platform::TMessage&) { ++Refreshes; }
  static void Messages(platform::TMessageMap<TCenterProbe>& M) {
    M.On(platform::WM_USER, &TCenterProbe::Refresh);
  }
};

TEST_F(PageManTest, WindowAsLaidOut) {
  EXPECT_EQ(Manager->Width(), 443);
  EXPECT_EQ(Manager->Height(), 400);
  EXPECT_EQ(Manager->Position(), platform::poScreenCenter);
  EXPECT_FALSE(Manager->Scaled());
  EXPECT_EQ(Manager->Font()->Name(), "Arial");
  EXPECT_EQ(Manager->Font()->Height(), -11);
  EXPECT_EQ(TJexPageManager::HelpContext, 1001);
  EXPECT_EQ(Manager->Caption(), "Band Mananger");
  EXPECT_FALSE(Manager->Visible());

  // Controls: name, parent, caption (panels and lists have none).
  struct TControlRow {
    const char* Name;
    const char* Parent;
    const char* Caption;
  };
  const TControlRow controls[] = {
      {"BandPanel", "JexPageManager", ""},
      {"Panel2", "BandPanel", ""},
      {"dslabel", "Panel2", "DataSources"},
      {"BandList", "BandPanel", ""},
      {"GroupPanel", "JexPageManager", ""},
      {"Panel5", "GroupPanel", ""},
      {"Panel1", "Panel5", ""},
      {"GroupLabel", "Panel1", "Groups"},
      {"VariableLabel", "Panel1", "Variable"},
      {"EventLabel", "Panel1", "OnCheckBroken Event"},
      {"grouplist", "Panel5", ""},
  };
  for (const TControlRow& row : controls) {
    auto* control = dynamic_cast<platform::TControl*>(Manager->FindComponent(row.Name));
    ASSERT_NE(control, nullptr) << row.Name;
    ASSERT_NE(control->Parent(), nullptr) << row.Name;
    EXPECT_EQ(control->Parent()->Name(), row.Parent) << row.Name;
    if (auto* label = dynamic_cast<platform::TLabel*>(control)) {
      EXPECT_EQ(label->Caption(), row.Caption) << row.Name;
    }
  }
  EXPECT_EQ(static_cast<platform::TControl*>(Manager->FindComponent("GroupPanel"))->Height(), 151);
  EXPECT_EQ(static_cast<platform::TControl*>(Manager->FindComponent("Panel2"))->Height(), 21);
  EXPECT_EQ(static_cast<platform::TControl*>(Manager->FindComponent("Panel1"))->Height(), 21);
  for (platform::TListBox* list : {Manager->BandList(), Manager->GroupList()}) {
    EXPECT_EQ(list->Style(), platform::lbOwnerDrawFixed);
    EXPECT_EQ(list->ItemHeight(), 14);
    EXPECT_TRUE(list->OnDrawItem);
  }
  EXPECT_EQ(Manager->BandList()->DragMode(), platform::dmAutomatic);

  // Menu entries: name, caption, tag.
  struct TItemRow {
    const char* Name;
    const char* Caption;
    int Tag;
  };
  const TItemRow items[] = {
      {"GroupAdd", "&Add", 0},
      {"GroupDelete", "&Delete", 0},
      {"MoveUp", "Move&Up", 0},
      {"MoveDown", "Move&Down", 0},
      {"MoveUp1", "Move Up", 0},
      {"MoveDown1", "Move Down", 1},
      {"N1", "-", 0},
      {"AddSubBand1", "Add Sub Band", 0},
      {"Above1", "Above", 0},
      {"Below1", "Below", 0},
      {"AddDataBand1", "Add Data Band", 0},
      {"AddHeadFoot1", "Add Head/Foot", 0},
      {"DataHeader1", "Header", 0},
      {"DataFooter1", "Footer", 0},
      {"AddOverlay1", "Add Overlay", 0},
      {"PrintFirst1", "Print First", 0},
      {"PrintLast1", "Print Last", 0},
      {"N2", "-", 0},
      {"Delete1", "Delete", 0},
  };
  for (const TItemRow& row : items) {
    auto* item = dynamic_cast<platform::TMenuItem*>(Manager->FindComponent(row.Name));
    ASSERT_NE(item, nullptr) << row.Name;
    EXPECT_EQ(item->Caption(), row.Caption) << row.Name;
    EXPECT_EQ(item->Tag(), row.Tag) << row.Name;
  }
  // The handlers a form file of this window names.
  for (const char* handler :
       {"FormCreate", "FormDestroy", "FormShow", "Button2Click", "BandListDrawItem",
        "grouplistDrawItem", "addbandClick", "subdataaddClick", "addheadfootbandClick",
        "AddOverLayClick", "btnDeleteClick"})
    EXPECT_NE(platform::FindMethod(TJexPageManager::StaticClass(), handler), nullptr) << handler;
}

TEST_F(PageManTest, ShownRefreshedAndClosed) {
  auto* center = TComponent::Create<TCenterProbe>(platform::Application());
  platform::TComponentRef<TCenterProbe> alive = center;
  Manager->DataControl = center;
  platform::SendMessage(Manager, platform::WM_USER + 1);
  platform::Application()->ProcessMessages();
  EXPECT_EQ(center->Refreshes, 1);

  AddGroup("ByCustomer");
  Manager->Show();
  EXPECT_EQ(Manager->Caption(), "Band Manager for ReportPage");
  EXPECT_EQ(Rows(Manager->GroupList()), QStringList{"ByCustomer"});
  Manager->Button2Click(nullptr);
  EXPECT_FALSE(Manager->Visible());
  EXPECT_EQ(Page->PageManager(), Manager);

  // The page frees its Band Manager, which frees its Data Control Center.
  Manager->Free();
  EXPECT_EQ(Page->PageManager(), nullptr);
  EXPECT_EQ(alive.Get(), nullptr);
}

// The Band Manager of a grouped report: groups "Group" (outer) and "Group1" (inner), a sub band
// below the detail band, a sub-data band "Data" on the detail band with a data header and
// footer, and an overlay band printed last. Its rows, top to bottom: report header, page header,
// the two group headers, detail, data header, data band, data footer, the sub band, the two
// group footers, page footer, report footer, overlay.
struct PageManDrawTest : PageManTest {
  void SetUp() override {
    PageManTest::SetUp();
    Manager->SetHeight(600); // every row visible
    Manager->GroupAddClick(nullptr);
    Manager->GroupAddClick(nullptr);
    Select(Page->Detail());
    Manager->AddSubBand(false);
    Sub = Manager->SelectedBand();
    Select(Page->Detail());
    Manager->AddDataBand(0);
    Data = dynamic_cast<TJexSubDataBand*>(Manager->SelectedBand());
    Manager->AddHeadFootBand(true);
    DataHeader = Manager->SelectedBand();
    Select(Data);
    Manager->AddHeadFootBand(false);
    DataFooter = Manager->SelectedBand();
    Manager->AddOverlay(false);
    Overlay = dynamic_cast<TJexOverlayBand*>(Manager->SelectedBand());
    Outer = Page->Groups().at(0);
    Inner = Page->Groups().at(1);
    ASSERT_TRUE(Sub && Data && DataHeader && DataFooter && Overlay);
    Manager->UpdateLists();
    Manager->BandList()->SetItemIndex(-1);
  }
  void Select(TJexBand* Band) {
    Manager->BandList()->SetItemIndex(Manager->BandList()->Items()->IndexOfObject(Band));
  }

  struct TLine {
    std::int64_t X1, Y1, X2, Y2;
    bool operator==(const TLine&) const = default;
  };
  struct TText {
    QString Text;
    std::int64_t X, Y;
    platform::TRect Clip;
    platform::COLORREF Colour, Back;
  };
  // What one row drew: its fill's colour, its lines (y relative to the row's top) and texts.
  struct TRowDrawing {
    platform::COLORREF Fill = 0;
    std::vector<TLine> Lines;
    std::vector<TText> Texts;
  };
  // Paints List on a recording context and picks the drawing of Row (from the fill of its
  // rectangle to the next fill).
  static TRowDrawing Paint(platform::TListBox* List, int Row) {
    platform::TRecordingDC dc;
    List->PaintTo(dc, 0, 0);
    const platform::TRect r = List->ItemRect(Row);
    TRowDrawing out;
    bool inRow = false;
    for (const platform::TDcRecord& rec : dc.DrawRecords()) {
      if (rec.Op == "FillRect") {
        if (inRow) break;
        inRow = rec.Args[1] == r.Top && rec.Args[3] == r.Bottom;
        out.Fill = rec.State.LogBrush.lbColor;
        continue;
      }
      if (!inRow) continue;
      if (rec.Op == "LineTo")
        out.Lines.push_back(TLine{rec.State.CurrentPosition.X, rec.State.CurrentPosition.Y - r.Top,
                                  rec.Args[0], rec.Args[1] - r.Top});
      if (rec.Op == "ExtTextOutW")
        out.Texts.push_back(TText{
            rec.Text, rec.Args[0], rec.Args[1] - r.Top,
            platform::Rect(int(rec.Args[3]), int(rec.Args[4]), int(rec.Args[5]), int(rec.Args[6])),
            rec.State.TextColor, rec.State.BkColor});
    }
    return out;
  }
  TRowDrawing PaintBand(TJexBand* Band) {
    return Paint(Manager->BandList(), Manager->BandList()->Items()->IndexOfObject(Band));
  }
  // The rows of the list in order: each band, its depth in the tree and its kind's colour.
  struct TBandRow {
    TJexBand* Band;
    int Depth;
    platform::TColor Colour;
  };
  std::vector<TBandRow> Rows() const {
    return {
        {Page->Head(), 0, platform::clBlue},
        {Page->PageHead(), 0, platform::clBlue},
        {Outer->Header(), 1, platform::clGreen},
        {Inner->Header(), 2, platform::clGreen},
        {Page->Detail(), 3, platform::clBlue},
        {DataHeader, 5, platform::clGreen},
        {Data, 4, platform::clMaroon},
        {DataFooter, 5, platform::clGreen},
        {Sub, 4, platform::clBlack},
        {Inner->Footer(), 2, platform::clGreen},
        {Outer->Footer(), 1, platform::clGreen},
        {Page->PageFoot(), 0, platform::clBlue},
        {Page->Foot(), 0, platform::clBlue},
        {Overlay, 0, platform::clBlack},
    };
  }

  TJexBand* Sub = nullptr;
  TJexSubDataBand* Data = nullptr;
  TJexBand* DataHeader = nullptr;
  TJexBand* DataFooter = nullptr;
  TJexOverlayBand* Overlay = nullptr;
  TJexGroup* Outer = nullptr;
  TJexGroup* Inner = nullptr;
};

TEST_F(PageManDrawTest, BandsIndentTenPixelsALevelInTheirKindsColour) {
  const std::vector<TBandRow> rows = Rows();
  ASSERT_EQ(Manager->BandList()->Count(), 14);
  const platform::COLORREF window = platform::ColorToRGB(Manager->BandList()->Color());
  for (int i = 0; i < 14; ++i) {
    const TBandRow& row = rows[std::size_t(i)];
    ASSERT_EQ(Manager->BandList()->Items()->Objects(i), row.Band) << i;
    const TRowDrawing d = PaintBand(row.Band);
    ASSERT_FALSE(d.Texts.empty()) << i;
    const TText& name = d.Texts[0];
    EXPECT_EQ(name.Text, row.Band->BandName()) << i;
    EXPECT_EQ(name.X, row.Depth * 10 + 2) << i;
    EXPECT_EQ(name.Y, 1) << i;
    EXPECT_EQ(name.Clip.Left, row.Depth * 10) << i;
    EXPECT_EQ(name.Colour, platform::ColorToRGB(row.Colour)) << i;
    EXPECT_EQ(d.Fill, window) << i;
  }

  // A selected row shows the colour as its background; the lines stay black.
  Select(Data);
  const TRowDrawing selected = PaintBand(Data);
  EXPECT_EQ(selected.Fill, platform::ColorToRGB(platform::clMaroon));
  EXPECT_EQ(selected.Texts.at(0).Back, platform::ColorToRGB(platform::clMaroon));
  EXPECT_EQ(selected.Texts.at(0).Colour, platform::ColorToRGB(platform::clHighlightText));
}

TEST_F(PageManDrawTest, TreeLinesJoinEveryBandToItsLevel) {
  // Rows are 14 px: the stub at the middle (7), lines through a row from -1 to 15. A band's own
  // column is 5 px left of its text; outer levels' lines pass 10 px apart further left.
  using L = std::vector<TLine>;
  struct TRow {
    const char* What;
    TJexBand* Band;
    L Lines;
  };
  const TRow rows[] = {
      {"page header: no lines", Page->PageHead(), L{}},
      {"outer group header: down to its band", Outer->Header(),
       L{{5, 7, 9, 7}, {5, 7, 5, 15}, {-5, -1, -5, 15}}},
      {"inner group header: the outer group passes", Inner->Header(),
       L{{15, 7, 19, 7}, {15, 7, 15, 15}, {5, -1, 5, 15}, {-5, -1, -5, 15}}},
      {"detail: a stub, both groups pass", Page->Detail(),
       L{{25, 7, 29, 7}, {15, -1, 15, 15}, {5, -1, 5, 15}, {-5, -1, -5, 15}}},
      {"data header: first on the data band", DataHeader,
       L{{45, 7, 49, 7}, {45, 7, 45, 15}, {35, -1, 35, 15}, {15, -1, 15, 15}, {5, -1, 5, 15}}},
      {"data band: between its detail band's first and last", Data,
       L{{35, 7, 39, 7}, {35, 7, 35, 15}, {35, 7, 35, -1}, {15, -1, 15, 15}, {5, -1, 5, 15}}},
      {"data footer: last on the data band", DataFooter,
       L{{45, 7, 49, 7}, {45, 7, 45, -1}, {35, -1, 35, 15}, {15, -1, 15, 15}, {5, -1, 5, 15}}},
      {"the only sub band below the detail band: up from the stub", Sub,
       L{{35, 7, 39, 7}, {35, 7, 35, -1}, {15, -1, 15, 15}, {5, -1, 5, 15}}},
      {"inner group footer: up to its band", Inner->Footer(),
       L{{15, 7, 19, 7}, {15, 7, 15, -1}, {5, -1, 5, 15}, {-5, -1, -5, 15}}},
      {"outer group footer", Outer->Footer(), L{{5, 7, 9, 7}, {5, 7, 5, -1}, {-5, -1, -5, 15}}},
      {"overlay: no lines", Overlay, L{}},
  };
  for (const TRow& row : rows) {
    const TRowDrawing d = PaintBand(row.Band);
    EXPECT_EQ(d.Lines, row.Lines) << row.What;
  }

  // A group's line starts at its header and ends at its footer: nothing of it passes a sub band
  // above the header or below the footer.
  Select(Outer->Header());
  Manager->AddSubBand(true);
  TJexBand* above = Manager->SelectedBand();
  Select(Outer->Footer());
  Manager->AddSubBand(false);
  TJexBand* below = Manager->SelectedBand();
  EXPECT_EQ(PaintBand(above).Lines, (L{{15, 7, 19, 7}, {15, 7, 15, 15}}));
  EXPECT_EQ(PaintBand(below).Lines, (L{{15, 7, 19, 7}, {15, 7, 15, -1}}));
}

TEST_F(PageManDrawTest, DataSourceColumnNamesTheSourceOrWhatIsMissing) {
  const platform::TRect r = Manager->BandList()->ItemRect(0);
  const int column = r.Right - int(platform::Round(0.4 * r.Width()));
  auto columnText = [&](TJexBand* Band) {
    const TRowDrawing d = PaintBand(Band);
    EXPECT_EQ(d.Texts.size(), 2u) << Band->Name().toStdString();
    return d.Texts.size() == 2 ? d.Texts[1] : TText{};
  };
  const TText detail = columnText(Page->Detail());
  EXPECT_EQ(detail.Text, "Fill in DataSource");
  EXPECT_EQ(detail.X, column);
  EXPECT_EQ(detail.Y, 1);
  const platform::TRect detailRow =
      Manager->BandList()->ItemRect(Manager->BandList()->Items()->IndexOfObject(Page->Detail()));
  EXPECT_EQ(detail.Clip, platform::Rect(column, detailRow.Top, detailRow.Right, detailRow.Bottom));
  EXPECT_EQ(detail.Colour, platform::ColorToRGB(platform::clBlue));
  EXPECT_EQ(columnText(Data).Text, "Fill in DataSource.");
  EXPECT_EQ(Manager->dslabel()->Left(), column);

  // The page's data source is guided at the detail band's level: the detail band matches, the
  // data band (with a level of its own) does not, in red, and the caption is marked once.
  auto* source = TComponent::Create<platform::TDataSource>(Root);
  source->SetName(QStringLiteral("Orders"));
  auto* guide = TComponent::Create<TJexDataSourceGuide>(Root);
  guide->SetName(QStringLiteral("OrdersGuide"));
  guide->SetParent(Page);
  guide->SetDataSource(source);
  guide->SetUpdateLevel(Page->Detail()->Updatelevel());
  Page->SetDataSource(source);
  Data->SetDataSource(source);
  Manager->UpdateLists();
  EXPECT_EQ(columnText(Page->Detail()).Text, "Orders");
  const TText mismatch = columnText(Data);
  EXPECT_EQ(mismatch.Text, "Orders (UpdateLevels do not match)");
  EXPECT_EQ(mismatch.Colour, platform::ColorToRGB(platform::clRed));
  EXPECT_EQ(Manager->Caption(), "* Band Manager for ReportPage");
  columnText(Data);
  EXPECT_EQ(Manager->Caption(), "* Band Manager for ReportPage");
  // The band's own colour comes back for what follows.
  EXPECT_EQ(PaintBand(DataFooter).Texts.at(0).Colour, platform::ColorToRGB(platform::clGreen));
  Select(Data);
  const TRowDrawing selected = PaintBand(Data);
  EXPECT_EQ(selected.Texts.at(1).Back, platform::ColorToRGB(platform::clRed));
  EXPECT_EQ(selected.Texts.at(0).Back, platform::ColorToRGB(platform::clMaroon));

  // Rebuilding the lists takes the marker away; with the guide at the data band's level (and the
  // detail band without a data source) no row marks it again.
  guide->SetUpdateLevel(Data->Updatelevel());
  Page->SetDataSource(nullptr);
  Manager->UpdateLists();
  EXPECT_EQ(Manager->Caption(), "Band Manager for ReportPage");
  const TText match = columnText(Data);
  EXPECT_EQ(match.Text, "Orders");
  EXPECT_EQ(match.Colour, platform::ColorToRGB(platform::clMaroon));
  EXPECT_EQ(Manager->Caption(), "Band Manager for ReportPage");
}

TEST_F(PageManDrawTest, OverlayColumnShowsWhenAndWhere) {
  auto texts = [&] {
    QStringList out;
    for (const TText& t : PaintBand(Overlay).Texts)
      out << t.Text;
    return out;
  };
  EXPECT_EQ(texts(), (QStringList{"OverlayBand", "PrintLast at Offset: 0"}));
  Overlay->SetFirst(true);
  Overlay->SetTopOffset(12);
  Manager->UpdateLists();
  EXPECT_EQ(texts(), (QStringList{"OverlayBand", "PrintFirst at Offset: 12"}));
}

TEST_F(PageManDrawTest, GroupRowsShowNameVariableAndBreakEvent) {
  // A 435-pixel list: the name column is 130 px (130.5 rounded to even).
  Manager->SetWidth(439);
  ASSERT_EQ(Manager->GroupList()->Width(), 435);
  Manager->GroupAddClick(nullptr);
  auto* third = Page->Groups().at(2);
  auto* variable = TComponent::Create<TJexExprVar>(Root);
  variable->SetName(QStringLiteral("CustomerNo"));
  variable->SetParent(Page);
  Inner->SetVariable(variable);
  platform::SetMethodProp(third, platform::GetPropInfo(third, QStringLiteral("OnCheckBroken")),
                          Root, QStringLiteral("ThirdBroken"));
  Manager->UpdateLists();

  struct TRow {
    TJexGroup* Group;
    const char* Variable;
    const char* Event;
  };
  const TRow rows[] = {
      {Outer, "Fill in Variable", "Fill in OnCheckBroken event."},
      {Inner, "CustomerNo", "Not assigned."},
      {third, "Not assigned.", "ThirdBroken"},
  };
  platform::TListBox* list = Manager->GroupList();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Manager->GroupPosList()[std::size_t(i)], rows[i].Group);
    const TRowDrawing d = Paint(list, i);
    const platform::TRect r = list->ItemRect(i);
    const int a = r.Left + 4;
    const int second = a + 130 + 1;
    const int third = second + int(platform::Round(0.4 * (r.Right - second))) + 1;
    ASSERT_EQ(d.Texts.size(), 3u);
    const TText& name = d.Texts[0];
    EXPECT_EQ(name.Text, rows[i].Group->Name());
    EXPECT_EQ(name.X, a + 2);
    EXPECT_EQ(name.Y, 1);
    EXPECT_EQ(name.Clip, platform::Rect(a, r.Top, a + 130, r.Bottom));
    EXPECT_EQ(d.Texts[1].Text, rows[i].Variable);
    EXPECT_EQ(d.Texts[1].X, second + 2);
    EXPECT_EQ(d.Texts[1].Clip, platform::Rect(second, r.Top, third - 1, r.Bottom));
    EXPECT_EQ(d.Texts[2].Text, rows[i].Event);
    EXPECT_EQ(d.Texts[2].X, third + 2);
    EXPECT_EQ(d.Texts[2].Clip, platform::Rect(third, r.Top, r.Right, r.Bottom));
    EXPECT_EQ(Manager->GroupLabel()->Left(), a);
    EXPECT_EQ(Manager->VariableLabel()->Left(), second);
    EXPECT_EQ(Manager->EventLabel()->Left(), third);
  }
}

TEST_F(PageManDrawTest, ARowWhoseBandWentBeforeTheRefreshIsSkipped) {
  // The page posts its refresh; until it arrives the list still holds the freed band's row.
  const int row = Manager->BandList()->Items()->IndexOfObject(Sub);
  Sub->SetParent(nullptr);
  Sub->SafeDelete();
  ASSERT_EQ(Manager->BandList()->Items()->IndexOfObject(Sub), row);
  EXPECT_TRUE(Paint(Manager->BandList(), row).Texts.empty());
  Form->SelectComponent(Page);
  Manager->BandList()->SetItemIndex(row);
  Manager->BandListClick(Manager->BandList());
  EXPECT_EQ(Manager->SelectedBand(), nullptr);
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Page});
  platform::Application()->ProcessMessages();
  EXPECT_EQ(Manager->BandList()->Count(), 13);
}

TEST_F(PageManDrawTest, ScreenshotOfAGroupedReport) {
  Manager->SetHeight(400);
  Manager->Show();
  // Showing fills the lists again (without a selection) once the window is on the screen.
  QCoreApplication::processEvents();
  Select(Data);
  QCoreApplication::processEvents();
  const QString file =
      QCoreApplication::applicationDirPath() + QStringLiteral("/band-manager-grouped-report.png");
  QWidget& window = *Manager->Handle();
  const QImage shot = window.grab().toImage();
  EXPECT_TRUE(shot.save(file)) << file.toStdString();

  // The picture shows every band as a row: its name in its kind's colour on the list's colour,
  // the selected data band on its kind's colour with its name in the highlight's text colour.
  using ryxidetest::ToRgb;
  platform::TListBox& list = *Manager->BandList();
  const QRgb background = ToRgb(platform::ColorToRGB(list.Color()));
  const QRgb highlightText = ToRgb(platform::ColorToRGB(platform::clHighlightText));
  ASSERT_EQ(list.Count(), 14);
  for (const TBandRow& row : Rows()) {
    SCOPED_TRACE(row.Band->BandName().toStdString());
    const int index = list.Items()->IndexOfObject(row.Band);
    const QRect r = ryxidetest::RowInWindow(list, window, index);
    ASSERT_FALSE(r.isEmpty());
    ASSERT_TRUE(shot.rect().contains(r));
    const QRgb colour = ToRgb(platform::ColorToRGB(row.Colour));
    const bool selected = row.Band == Data;
    const QRgb paper = selected ? colour : background;
    EXPECT_GT(ryxidetest::ColourShare(shot, r, paper), 0.5);
    EXPECT_GT(ryxidetest::CountInk(shot, r, selected ? highlightText : colour, paper), 10);
  }
}

} // namespace
