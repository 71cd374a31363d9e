// The Data Control Center's commands on a report being designed: automatic database variables
// kept in step with the fields (and the limit of 99 missing ones), the lists, manual database,
// expression and total variables created, deleted with the questions, guides switched, deleted,
// re-admitted and optimised away, and the refresh message.
#include "JexVOptTest.h"

#include "platform/data/SqlDataSet.h"
#include "platform/forms/WindowMessages.h"
#include "tests/apps/ryx/ProcessRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace ryx;
using platform::TComponent;
using platform::TComponentPtr;

struct JexVOptTest : ryxidetest::TDataCenterFixture {};

const QString AncestorRefusal = QStringLiteral(
    "Selection contains a component introduced in an ancestor form which cannot be deleted");

TEST_F(JexVOptTest, AutomaticVariablesFollowTheFields) {
  platform::TDataSource* source = AddSource("Orders", {"OrderNo", "Cust No", "Amount"});
  // A name already taken makes the automatic variable take the next number.
  auto* taken = TComponent::Create<TJexExprVar>(Root);
  taken->SetName(QStringLiteral("ordersOrderNoVar"));
  TJexDSGuide* guide = AddGuide(source);
  TakeModified();

  EXPECT_TRUE(Center->UpdateVars());
  EXPECT_EQ(AutoVarNames(guide),
            (QStringList{"ordersOrderNoVar1", "ordersCust_NoVar", "ordersAmountVar"}));
  for (TJexDBVar* v : AutoVars(guide)) {
    EXPECT_EQ(v->Id(), vidAutoDataVar);
    EXPECT_TRUE(v->AutoVar());
    EXPECT_EQ(v->DataSource(), source);
    EXPECT_EQ(v->UpdateLevel(), guide->UpdateLevel());
    EXPECT_EQ(v->Owner(), Root);
  }
  EXPECT_EQ(AutoVars(guide)[1]->DataField(), "Cust No");
  EXPECT_TRUE(TakeModified());
  EXPECT_EQ(Center->DSOptionsState(), TRyxDSOptionsState{});

  // Nothing to do: the form stays unmodified.
  EXPECT_TRUE(Center->UpdateVars());
  EXPECT_FALSE(TakeModified());

  // A field renamed, one whose name changed only in case, a level changed by hand.
  SetFields(source, {"OrderNo", "cust no", "Total"});
  AutoVars(guide)[0]->SetUpdateLevel(Page->PageHead()->Updatelevel());
  Center->UpdateDSG(guide);
  EXPECT_EQ(AutoVarNames(guide),
            (QStringList{"ordersOrderNoVar1", "ordersCust_NoVar", "ordersTotalVar"}));
  EXPECT_EQ(AutoVars(guide)[0]->UpdateLevel(), guide->UpdateLevel());
  EXPECT_EQ(Center->GetDbVar(guide, "CUST NO"), AutoVars(guide)[1]);
  EXPECT_TRUE(TakeModified());

  // An inherited variable whose field went stays.
  AutoVars(guide)[2]->SetAncestor(true);
  SetFields(source, {"OrderNo", "cust no"});
  Center->UpdateDSG(guide);
  EXPECT_EQ(AutoVarNames(guide),
            (QStringList{"ordersOrderNoVar1", "ordersCust_NoVar", "ordersTotalVar"}));
  AutoVars(guide)[2]->SetAncestor(false);

  // Switched off: the variables stay, no longer automatic, and no new ones come.
  guide->SetCreateVariables(false);
  SetFields(source, {"OrderNo", "cust no", "Extra"});
  Center->UpdateDSG(guide);
  EXPECT_EQ(AutoVarNames(guide), (QStringList{"ordersOrderNoVar1", "ordersCust_NoVar"}));
  for (TJexDBVar* v : AutoVars(guide))
    EXPECT_FALSE(v->AutoVar());

  // A data set that lists no fields deletes nothing.
  SetFields(source, {});
  Center->UpdateDSG(guide);
  EXPECT_EQ(AutoVars(guide).size(), 2u);
}

TEST_F(JexVOptTest, NoMoreThan99MissingFieldsAreCreatedUnasked) {
  struct TCase {
    const char* Name;
    std::vector<int> Missing; // fields of each guide, none defined
    int Stale;                // the last guide first gets this many extra variables
    int Reported;             // 0: under the limit
  };
  const TCase cases[] = {
      {"one guide at the limit", {99}, 0, 0},
      {"one guide over it", {150}, 0, 150},
      {"two guides together over it", {60, 60}, 0, 120},
      // Stale variables of one guide do not hide the fields another lacks.
      {"stale variables elsewhere", {102, 10}, 5, 102},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TJexDSGuide*> guides;
    std::vector<platform::TDataSource*> sources;
    for (std::size_t i = 0; i < c.Missing.size(); ++i) {
      const QString name = QStringLiteral("Set%1").arg(sources.size() + 1);
      sources.push_back(AddSource(name, Numbered(QStringLiteral("F"), c.Missing[i])));
      guides.push_back(AddGuide(sources.back()));
    }
    if (c.Stale > 0) {
      // The last guide's variables made first, then its data set loses fields.
      for (TJexDSGuide* g : guides)
        if (g != guides.back()) g->SetCreateVariables(false);
      ASSERT_TRUE(Center->UpdateVars());
      for (TJexDSGuide* g : guides)
        g->SetCreateVariables(true);
      SetFields(sources.back(), Numbered(QStringLiteral("F"), c.Missing.back() - c.Stale));
    }
    if (c.Reported == 0) {
      EXPECT_TRUE(Center->UpdateVars());
      EXPECT_EQ(AutoVars(guides[0]).size(), static_cast<std::size_t>(c.Missing[0]));
    } else {
      Script->ExpectMessageBox(platform::IDOK,
                               QStringLiteral("There is %1 fields.  You must manually create the "
                                              "db Variables when > 99.")
                                   .arg(c.Reported));
      Script->ExpectShowModal(platform::mrOk, Center->Name());
      EXPECT_FALSE(Center->UpdateVars());
      EXPECT_FALSE(guides[0]->CreateVariables());
      EXPECT_TRUE(AutoVars(guides[0]).empty());
      if (c.Stale == 0) {
        for (TJexDSGuide* g : guides)
          EXPECT_FALSE(g->CreateVariables());
      }
      EXPECT_EQ(Script->Pending(), 0);
    }
    EXPECT_EQ(Center->DSOptionsState(), TRyxDSOptionsState{});
    for (TJexDSGuide* g : guides) {
      for (TJexDBVar* v : AutoVars(g))
        Center->DeleteVar(v);
      g->SetParent(nullptr);
      g->Free();
    }
    for (platform::TDataSource* s : sources) {
      s->DataSet()->Free();
      s->Free();
    }
  }
}

TEST_F(JexVOptTest, AtTheLimitAShownCenterStaysAndAFailedOneLeavesNoGuard) {
  AddGuide(AddSource("Wide", Numbered(QStringLiteral("F"), 120)));
  // Shown, the Center refreshes: the page's pending variable update reaches it through the
  // Band Manager while it is on the screen, so no modal run is asked for.
  Script->ExpectMessageBox(platform::IDOK, QStringLiteral("There is 120 fields."));
  Center->Show();
  EXPECT_EQ(Script->Pending(), 0);
  Center->Hide();

  // The modal run fails: the guard is cleared all the same and the next call works.
  TJexDSGuide* other = AddGuide(AddSource("Wider", Numbered(QStringLiteral("G"), 130)));
  Script->ExpectMessageBox(platform::IDOK, QStringLiteral("There is 130 fields."));
  Script->ExpectShowModal([](platform::TCustomForm&) -> int {
    throw platform::Exception(QStringLiteral("window system refused"));
  });
  EXPECT_EQ(Refusal([&] { Center->UpdateVars(); }), "window system refused");
  EXPECT_EQ(Center->DSOptionsState(), TRyxDSOptionsState{});
  EXPECT_FALSE(other->CreateVariables());
  EXPECT_TRUE(Center->UpdateVars());
}

// At the limit the Center runs modally; its Close button ends that run (a Close that only hid
// it left the run, and with it the Band Manager's guard, waiting for good).
TEST_F(JexVOptTest, TheCloseButtonEndsTheModalRunAtTheLimit) {
  AddGuide(AddSource("Wide", Numbered(QStringLiteral("F"), 120)));
  Script->ExpectMessageBox(platform::IDOK, QStringLiteral("There is 120 fields."));
  Script->ExpectShowModal([this](platform::TCustomForm& Form) {
    EXPECT_EQ(&Form, Center);
    Center->Control<platform::TButton>(QStringLiteral("Button1"))->Click();
    return platform::mrNone;
  });
  EXPECT_FALSE(Center->UpdateVars());
  EXPECT_EQ(Center->ModalResult(), platform::mrCancel);
  EXPECT_FALSE(Center->Visible());
}

TEST_F(JexVOptTest, ListsDescribeTheVariables) {
  platform::TDataSource* source = AddSource("Orders", {"OrderNo", "Amount"});
  TJexDSGuide* guide = AddGuide(source);
  Center->UpdateVars();
  CurrentRow("OrdersSource");
  ASSERT_EQ(Center->DsgList().size(), 1u);
  const TDsgItem& dsg = *Center->DsgList()[0];
  EXPECT_TRUE(dsg.CreateVariables);
  EXPECT_EQ(dsg.UpdateLevelName, guide->UpdateLevel()->Name());
  EXPECT_EQ(Center->DataSourceList()->Cells(0, 0), " ");
  EXPECT_EQ(Center->DataSourceList()->Cells(1, 0), "OrdersSource");
  EXPECT_EQ(Center->CurrentGuide(), guide);
  EXPECT_EQ(Rows(Center->clist()), (QStringList{"OrderNo", "Amount"}));
  EXPECT_TRUE(Rows(Center->flist()).isEmpty());

  TJexVar* orderNo = AutoVars(guide)[0];
  auto* expr = TComponent::Create<TJexExprVar>(Root);
  expr->SetName(QStringLiteral("Discount"));
  expr->SetParent(Page);
  expr->SetId(vidExprVar);
  expr->SetDataType(dtypeCurrency);
  auto* total = TComponent::Create<TJexTotalvar>(Root);
  total->SetName(QStringLiteral("SumOfOrders"));
  total->SetParent(Page);
  total->SetVariable(orderNo);
  total->SetUpdateLevel(Page->Foot()->Updatelevel());
  auto* empty = TComponent::Create<TJexTotalvar>(Root);
  empty->SetName(QStringLiteral("Nothing"));
  empty->SetParent(Page);
  auto* manual = TComponent::Create<TJexDBVar>(Root);
  manual->SetName(QStringLiteral("DBAmount"));
  manual->SetParent(Page);
  manual->SetDataSource(source);
  manual->SetDataField(QStringLiteral("Amount"));
  manual->SetUpdateLevel(Page->PageHead()->Updatelevel());
  auto* blank = TComponent::Create<TJexDBVar>(Root);
  blank->SetName(QStringLiteral("DB"));
  blank->SetParent(Page);
  Show(expr);
  Center->RefreshLists();

  ASSERT_EQ(Center->ExprList().size(), 1u);
  const TExprItem& e = *Center->ExprList()[0];
  EXPECT_EQ(e.ExprName, "Discount");
  EXPECT_EQ(e.ExprLevelName, "Fill in UpdateLevel.");
  EXPECT_EQ(e.ExprEventName, "Fill in OnGetData event.");
  EXPECT_EQ(e.ExprTypeName, "Currency");
  EXPECT_TRUE(e.Used);

  ASSERT_EQ(Center->TotalList().size(), 2u);
  const TTotalItem& t = *Center->TotalList()[0];
  EXPECT_EQ(t.TotalVarName, orderNo->Name());
  EXPECT_EQ(t.TotalLevelName, Page->Foot()->Updatelevel()->Name());
  EXPECT_FALSE(t.LevelMatch);
  EXPECT_FALSE(t.Used);
  const TTotalItem& n = *Center->TotalList()[1];
  EXPECT_EQ(n.TotalVarName, "Fill in Variable.");
  EXPECT_EQ(n.TotalLevelName, "Fill in UpdateLevel.");
  EXPECT_TRUE(n.LevelMatch);
  // The totalled automatic variable counts as used.
  EXPECT_TRUE(Center->VarUsed(orderNo));

  ASSERT_EQ(Center->DBList().size(), 2u);
  const TDBItem& m = *Center->DBList()[0];
  EXPECT_EQ(m.DBName, "DBAmount");
  EXPECT_EQ(m.DataSourceName, "OrdersSource");
  EXPECT_EQ(m.DataField, "Amount");
  EXPECT_FALSE(m.LevelMatch);
  const TDBItem& b = *Center->DBList()[1];
  EXPECT_EQ(b.DataSourceName, "Fill in DataSource.");
  EXPECT_EQ(b.DataField, "Fill in Field.");
  EXPECT_TRUE(b.LevelMatch);
  EXPECT_EQ(Rows(Center->DBVarList()), (QStringList{"DBAmount", "DB"}));
  EXPECT_EQ(Rows(Center->TotalVarList()), (QStringList{"SumOfOrders", "Nothing"}));

  // A handler set as the inspector sets it (through the published event) shows at once.
  const platform::TPropInfo* event = platform::GetPropInfo(expr, QStringLiteral("OnGetData"));
  ASSERT_NE(event, nullptr);
  event->SetMethod(expr, platform::TMethod{QStringLiteral("DiscountGetData"), {}});
  platform::Application()->ProcessMessages();
  ASSERT_EQ(Center->ExprList().size(), 1u);
  EXPECT_EQ(Center->ExprList()[0]->ExprEventName, "DiscountGetData");
}

TEST_F(JexVOptTest, VariablesCreatedFromTheListsAreNamedAndSelected) {
  TJexDSGuide* guide = AddGuide(AddSource("Orders", {"OrderNo", "Amount", "Remarks"}));
  Center->UpdateVars();
  CurrentRow("OrdersSource");
  TakeModified();

  for (int i = 0; i < 3; ++i)
    Center->AddExprVar(i + 1);
  EXPECT_EQ(Rows(Center->ExprVarList()), (QStringList{"ExprVar", "ExprVar1", "ExprVar2"}));
  auto* third = dynamic_cast<TJexExprVar*>(Center->GetVar("ExprVar2"));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Id(), vidExprVar);
  EXPECT_EQ(third->DataType(), dtypeInteger);
  EXPECT_EQ(third->UpdateLevel(), Page->Detail()->Updatelevel());
  EXPECT_EQ(Selection(), std::vector<TComponent*>{third});
  EXPECT_TRUE(TakeModified());

  // Totals of an automatic variable (named after its field) and of an expression variable.
  Select(Center->clist(), {"OrderNo"});
  Center->AddTotal(Center->clist());
  Select(Center->ExprVarList(), {"ExprVar1"});
  Center->AddTotal(Center->ExprVarList());
  auto* ofOrder = dynamic_cast<TJexTotalvar*>(Center->GetVar("TotalOfOrderNo"));
  auto* ofExpr = dynamic_cast<TJexTotalvar*>(Center->GetVar("TotalOfExprVar1"));
  ASSERT_NE(ofOrder, nullptr);
  ASSERT_NE(ofExpr, nullptr);
  EXPECT_EQ(ofOrder->Variable(), AutoVars(guide)[0]);
  EXPECT_EQ(ofOrder->UpdateLevel(), AutoVars(guide)[0]->UpdateLevel());
  EXPECT_EQ(ofExpr->Variable(), Center->GetVar("ExprVar1"));
  EXPECT_EQ(Selection(), std::vector<TComponent*>{ofExpr});
  EXPECT_EQ(Center->TotalVarList()->ItemIndex(), 1);

  // Persistent database variables from the field lists, and an empty one.
  Select(Center->clist(), {"Amount", "Remarks"});
  Center->AddManualDBVar(Center->clist());
  Center->AddEmptyDBVar();
  EXPECT_EQ(Rows(Center->DBVarList()), (QStringList{"DBAmount", "DBRemarks", "DB"}));
  auto* remarks = dynamic_cast<TJexDBVar*>(Center->GetVar("DBRemarks"));
  ASSERT_NE(remarks, nullptr);
  EXPECT_EQ(remarks->Id(), vidDBVar);
  EXPECT_FALSE(remarks->AutoVar());
  EXPECT_EQ(remarks->DataSource(), guide->DataSource());
  EXPECT_EQ(remarks->UpdateLevel(), guide->UpdateLevel());
  EXPECT_EQ(Center->DBList()[2]->DataSourceName, "Fill in DataSource.");
  EXPECT_EQ(Center->GetVar("DB")->UpdateLevel(), Page->Detail()->Updatelevel());

  // Nothing selected, nothing made.
  Center->clist()->ClearSelection();
  const std::size_t before = Page->VarList().size();
  Center->AddTotal(Center->clist());
  Center->AddManualDBVar(Center->clist());
  EXPECT_EQ(Page->VarList().size(), before);
}

TEST_F(JexVOptTest, DefineAndUndefineFieldsOfAGuide) {
  TJexDSGuide* guide = AddGuide(AddSource("Orders", {"OrderNo", "Amount", "Remarks"}));
  guide->SetCreateVariables(false);
  CurrentRow("OrdersSource");
  EXPECT_EQ(Rows(Center->flist()), (QStringList{"OrderNo", "Amount", "Remarks"}));

  Select(Center->flist(), {"Amount", "Remarks"});
  Center->FListDefine();
  EXPECT_EQ(Rows(Center->clist()), (QStringList{"Amount", "Remarks"}));
  EXPECT_EQ(Rows(Center->flist()), (QStringList{"OrderNo"}));
  EXPECT_FALSE(AutoVars(guide)[0]->AutoVar());

  // A used variable is undefined only after the question.
  Show(AutoVars(guide)[0]);
  Select(Center->clist(), {"Amount", "Remarks"});
  Script->ExpectMessageBox(platform::IDNO, QStringLiteral("used in the report"));
  Center->CListDelete();
  EXPECT_EQ(AutoVars(guide).size(), 2u);
  Select(Center->clist(), {"Remarks"});
  Center->CListDelete();
  EXPECT_EQ(Rows(Center->clist()), (QStringList{"Amount"}));
  EXPECT_EQ(Selection(), std::vector<TComponent*>{Page});

  // An inherited guide: neither defined nor undefined.
  guide->SetAncestor(true);
  Select(Center->flist(), {"OrderNo"});
  Script->ExpectMessageBox(platform::IDOK, QStringLiteral("Define fields there."));
  Center->FListDefine();
  Select(Center->clist(), {"Amount"});
  Script->ExpectMessageBox(platform::IDOK, AncestorRefusal);
  Center->CListDelete();
  EXPECT_EQ(AutoVars(guide).size(), 1u);
  guide->SetAncestor(false);
}

TEST_F(JexVOptTest, DeletingFromTheListsAsksForUsedAndKeepsInherited) {
  for (int i = 0; i < 4; ++i)
    Center->AddExprVar(2);
  Show(Center->GetVar("ExprVar1"));
  Center->GetVar("ExprVar3")->SetAncestor(true);
  Center->RefreshLists();

  Center->SelectUnused(Center->ExprVarList());
  EXPECT_EQ(Center->ExprVarList()->SelCount(), 3);
  EXPECT_FALSE(Center->ExprVarList()->Selected(1));

  // Unused ones go without a question.
  Select(Center->ExprVarList(), {"ExprVar"});
  Center->DeleteETList(Center->ExprVarList());
  EXPECT_EQ(Rows(Center->ExprVarList()), (QStringList{"ExprVar1", "ExprVar2", "ExprVar3"}));

  Select(Center->ExprVarList(), {"ExprVar1", "ExprVar2"});
  Script->ExpectMessageBox(platform::IDNO, QStringLiteral("used in the report"));
  Center->DeleteETList(Center->ExprVarList());
  EXPECT_EQ(Center->ExprVarList()->Count(), 3);

  Select(Center->ExprVarList(), {"ExprVar1", "ExprVar2", "ExprVar3"});
  Script->ExpectMessageBox(platform::IDYES, QStringLiteral("used in the report"));
  Script->ExpectMessageBox(platform::IDOK, AncestorRefusal);
  TakeModified();
  Center->DeleteETList(Center->ExprVarList());
  EXPECT_EQ(Rows(Center->ExprVarList()), (QStringList{"ExprVar3"}));
  EXPECT_TRUE(TakeModified());
  EXPECT_EQ(Selection(), std::vector<TComponent*>{Page});
  Center->GetVar("ExprVar3")->SetAncestor(false);
}

TEST_F(JexVOptTest, GuidesSwitchedDeletedAndReadmitted) {
  platform::TDataSource* orders = AddSource("Orders", {"OrderNo", "Amount"});
  AddSource("Customers", {"CustNo"});
  // The page makes its guides itself.
  Page->UpdateVarList();
  Center->UpdateVars();
  Center->RefreshLists();
  ASSERT_EQ(Center->DsgList().size(), 2u);
  TJexDSGuide* guide = Center->GetDataSourceGuide("OrdersSource");
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(AutoVars(guide).size(), 2u);

  // The check box switches automatic creation off and on.
  CurrentRow("OrdersSource");
  const int row = Center->DataSourceList()->Row();
  TakeModified();
  Center->SwitchCreateVariables(row);
  EXPECT_FALSE(guide->CreateVariables());
  EXPECT_FALSE(AutoVars(guide)[0]->AutoVar());
  EXPECT_TRUE(TakeModified());
  Center->SwitchCreateVariables(row);
  EXPECT_TRUE(guide->CreateVariables());
  EXPECT_TRUE(AutoVars(guide)[0]->AutoVar());
  // Inherited guides are not switched.
  guide->SetAncestor(true);
  Center->SwitchCreateVariables(row);
  EXPECT_TRUE(guide->CreateVariables());
  guide->SetAncestor(false);

  // A used variable makes the deletion ask.
  Show(AutoVars(guide)[1]);
  Script->ExpectMessageBox(
      platform::IDNO,
      QStringLiteral("There are variables that are being used from this DataSource."));
  Center->DeleteDsg();
  ASSERT_EQ(Center->GetDataSourceGuide("OrdersSource"), guide);
  Script->ExpectMessageBox(platform::IDYES, QStringLiteral("being used from this DataSource"));
  Center->DeleteDsg();
  EXPECT_EQ(Page->NoDsgList(), QStringList{"OrdersSource"});
  EXPECT_EQ(Center->GetDataSourceGuide("OrdersSource"), nullptr);
  EXPECT_EQ(Center->DsgList().size(), 1u);
  // The page's own rebuild leaves it out.
  Page->UpdateVarList();
  EXPECT_EQ(Center->GetDataSourceGuide("OrdersSource"), nullptr);

  // The "Add" menu entry brings it back with its variables.
  Center->ReAdmitDsg("&OrdersSource");
  EXPECT_TRUE(Page->NoDsgList().isEmpty());
  TJexDSGuide* back = Center->GetDataSourceGuide("OrdersSource");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->DataSource(), orders);
  EXPECT_TRUE(back->CreateVariables());
  EXPECT_EQ(AutoVars(back).size(), 2u);
  EXPECT_EQ(Center->DsgList().size(), 2u);

  // Unused variables: deleted without a question.
  CurrentRow("CustomersSource");
  Center->DeleteDsg();
  EXPECT_EQ(Page->NoDsgList(), QStringList{"CustomersSource"});
}

TEST_F(JexVOptTest, OptimizeDeletesWhatNothingUses) {
  AddSource("Orders", {"OrderNo", "Amount"});
  AddSource("Customers", {"CustNo", "City"});
  Page->UpdateVarList();
  Center->UpdateVars();
  Center->RefreshLists();
  TJexDSGuide* customers = Center->GetDataSourceGuide("CustomersSource");
  auto* expr = TComponent::Create<TJexExprVar>(Root);
  expr->SetName(QStringLiteral("Untouched"));
  expr->SetParent(Page);
  expr->SetId(vidExprVar);

  Script->ExpectMessageBox(platform::IDNO,
                           QStringLiteral("This will delete any unused auto dbvars."));
  Center->Optimize();
  EXPECT_EQ(Center->DsgList().size(), 2u);

  // A used variable keeps its guide, switched off; the other guide goes.
  TJexDBVar* city = Center->GetDbVar(customers, "City");
  Show(city);
  Script->ExpectMessageBox(
      platform::IDYES, QStringLiteral("This will delete any unused auto dbvars.  If you use any "
                                      "variables in code, I cannot detect that.  Optimize?"));
  Center->Optimize();
  EXPECT_EQ(Page->NoDsgList(), QStringList{"OrdersSource"});
  EXPECT_EQ(Center->GetDataSourceGuide("CustomersSource"), customers);
  EXPECT_FALSE(customers->CreateVariables());
  EXPECT_EQ(AutoVarNames(customers), QStringList{city->Name()});
  EXPECT_EQ(Center->GetVar("Untouched"), expr);
  ASSERT_EQ(Center->DsgList().size(), 1u);

  // Nothing used: every guide goes and the grid is empty.
  for (TJexLabel* l : Page->Labels())
    if (auto* v = dynamic_cast<TJexvarlabel*>(l)) v->SetVariable(nullptr);
  Script->ExpectMessageBox(platform::IDYES, QStringLiteral("Optimize?"));
  Center->Optimize();
  EXPECT_EQ(Page->NoDsgList(), (QStringList{"OrdersSource", "CustomersSource"}));
  EXPECT_TRUE(Center->DsgList().empty());
  EXPECT_FALSE(Center->DsgOk());
  EXPECT_EQ(Center->DataSourceList()->Cells(1, 0), "");
  EXPECT_EQ(Center->CurrentGuide(), nullptr);

  // Once more with no guide at all: nothing to delete, nothing fails.
  Script->ExpectMessageBox(platform::IDYES, QStringLiteral("Optimize?"));
  Center->Optimize();
  EXPECT_TRUE(Center->DsgList().empty());
  EXPECT_EQ(Center->GetVar("Untouched"), expr);
}

TEST_F(JexVOptTest, RefreshMessagesAreNotLost) {
  // The change notice posts a refresh; it arrives with the next message round.
  Center->RefreshLists();
  auto* expr = TComponent::Create<TJexExprVar>(Root);
  expr->SetName(QStringLiteral("Posted"));
  expr->SetParent(Page);
  expr->SetId(vidExprVar);
  Center->ObjectChanged();
  EXPECT_TRUE(Center->ExprList().empty());
  platform::Application()->ProcessMessages();
  EXPECT_EQ(Rows(Center->ExprVarList()), QStringList{"Posted"});

  // A refresh asked for while the lists are being rebuilt runs after that rebuild.
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* late = TComponent::Create<TJexExprVar>(Root);
    late->SetName(QStringLiteral("Late"));
    late->SetParent(Page);
    late->SetId(vidExprVar);
    platform::SendMessage(Center, platform::WM_USER);
    ran = true;
  });
  Center->RefreshLists();
  ASSERT_TRUE(ran);
  EXPECT_EQ(Rows(Center->ExprVarList()), (QStringList{"Posted", "Late"}));
  EXPECT_EQ(Center->DSOptionsState(), TRyxDSOptionsState{});
}

} // namespace

// The example database's master-detail form opened in the designer: both data sources get a
// guide and automatic variables; the form's own database variables are listed with their
// marks; a field leaving the query and another joining it are followed; Optimize leaves the
// form's variables alone.
struct JexVOptExampleTest : ryxidetest::TReportFormFixture {};

TEST_F(JexVOptExampleTest, MasterDetailExample) {
  QTemporaryDir dir;
  const auto made = process_test::RunProgram("python3", {RYX_EXAMPLES_SCRIPT, dir.path()});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  // The forms name their database relative to their own folder.
  struct TFolder {
    QString Saved = QDir::currentPath();
    ~TFolder() { QDir::setCurrent(Saved); }
  } folder;
  QDir::setCurrent(dir.path());
  platform::TFormDesigner* designer = Session->Open(dir.filePath("master-detail.form"));
  TComponent* root = designer->GetRoot();
  TJexReport* report = nullptr;
  for (int i = 0; i < root->ComponentCount() && !report; ++i)
    report = dynamic_cast<TJexReport*>(root->Components(i));
  ASSERT_NE(report, nullptr);
  TJexPage* page = report->Page();
  report->RepDesign()->CreatePageManager();
  auto* manager = dynamic_cast<TJexPageManager*>(page->PageManager());
  ASSERT_NE(manager, nullptr);
  TComponentPtr<TJexDSVariableOptions> center{TComponent::Create<TJexDSVariableOptions>(nullptr)};
  center->SetPageManager(manager);
  designer->SetModified(false);

  page->UpdateVarList();
  EXPECT_TRUE(center->UpdateVars());
  center->RefreshLists();
  QStringList guides;
  for (const auto& item : center->DsgList())
    guides << item->DataSourceName;
  EXPECT_EQ(guides, (QStringList{"CustomersSource", "OrdersSource"}));
  TJexDSGuide* orders = center->GetDataSourceGuide("OrdersSource");
  ASSERT_NE(orders, nullptr);
  std::vector<TJexDBVar*> vars;
  FillDsgVarList(orders, vars);
  QStringList names;
  for (TJexDBVar* v : vars)
    names << v->Name();
  EXPECT_EQ(names, (QStringList{"orderscustomer_idVar", "ordersidVar", "ordersorder_dateVar",
                                "ordersquantityVar", "ordersamountVar", "ordersremarksVar"}));
  EXPECT_TRUE(designer->IsModified());

  // The form's own variables: the orders' update level is their band's, not the guide's.
  QStringList rows;
  for (const auto& item : center->DBList())
    rows << item->DBName + (item->Used ? ">" : "") + (item->LevelMatch ? "" : "*");
  EXPECT_EQ(rows, (QStringList{"NameVar>", "CityVar>", "SinceVar>", "CreditVar>", "OrderVar>*",
                               "OrderDateVar>*", "QuantityVar>*", "AmountVar>*", "RemarksVar>*"}));

  // A column leaves the query and another joins it.
  auto* query = dynamic_cast<platform::TSqlDataSet*>(root->FindComponent("Orders"));
  ASSERT_NE(query, nullptr);
  query->Close();
  query->SQL()->SetText(QStringLiteral("SELECT customer_id, id, order_date, quantity, amount, "
                                       "shipped FROM orders ORDER BY customer_id, order_date, id"));
  EXPECT_TRUE(center->UpdateVars());
  FillDsgVarList(orders, vars);
  names.clear();
  for (TJexDBVar* v : vars)
    names << v->Name();
  EXPECT_EQ(names, (QStringList{"orderscustomer_idVar", "ordersidVar", "ordersorder_dateVar",
                                "ordersquantityVar", "ordersamountVar", "ordersshippedVar"}));

  // Nothing uses the automatic variables: Optimize removes them and both guides.
  const std::size_t manual = center->DBList().size();
  Script->ExpectMessageBox(platform::IDYES, QStringLiteral("Optimize?"));
  center->Optimize();
  EXPECT_TRUE(center->DsgList().empty());
  EXPECT_EQ(page->NoDsgList(), (QStringList{"CustomersSource", "OrdersSource"}));
  EXPECT_EQ(center->DBList().size(), manual);
  EXPECT_NE(root->FindComponent("OrderVar"), nullptr);
}
