// The Band Manager on a report being designed: its lists after the page's refresh message, list
// clicks selecting bands and groups in the designer, the page selected on request, the page's
// data-source lists filled once, the event-name and revert helpers, and one Band Manager per
// page.
#include "ryxide/PAGEMAN.h"

#include "RyxideFixture.h"
#include "platform/data/DataSet.h"
#include "platform/forms/WindowMessages.h"
#include "ryxide/Jexrepds.h"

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

} // namespace
