// The data-source manager (which data sets a run opens and closes, and what it does when data
// sources or data sets go away between runs) and the data-source guides.
#include "ryxcore/report/RyxDS.h"

#include "platform/data/DB.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexVar.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace ryx;

// A data set that cannot be opened.
class TBrokenDataSet : public TMemDataSet {
  RYX_CLASS(TBrokenDataSet, TMemDataSet)
protected:
  // Every open attempt raises a database error. The manager is expected to report it with the data
  // set's name in front, "Broken: no such table: t", as the open-error test checks.
  void InternalOpen() override { DatabaseError(QStringLiteral("no such table: t"), this); }
};

// A data set that cannot be closed.
class TStuckDataSet : public TMemDataSet {
  RYX_CLASS(TStuckDataSet, TMemDataSet)
public:
  // Off by default, so the Source helper can create and close the data set normally. A test turns
  // it on only for the close it wants to fail, and clears it again before the test ends.
  bool Stuck = false;

protected:
  void InternalClose() override {
    // Closing fails only while Stuck is set. Otherwise closing behaves like any memory data set.
    if (Stuck) DatabaseError(QStringLiteral("busy"), this);
  }
};

class RyxDSTest : public ::testing::Test {
protected:
  // Builds a data set of type T with one integer field, Id, and a data source pointing at it. Both
  // are owned by the form. The data set is left closed so that each test decides who opens it.
  template <class T = TMemDataSet> TDataSource* Source(const QString& Name) {
    auto* Data = TComponent::Create<T>(FOwner.get());
    Data->SetName(Name);
    Data->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    // CreateDataSet leaves the set open, as the Close after it shows. For the broken type that
    // open would raise, so it is left uncreated and fails only when the manager tries to open it.
    if constexpr (!std::is_same_v<T, TBrokenDataSet>) {
      Data->CreateDataSet();
      Data->Close();
    }
    auto* DS = TComponent::Create<TDataSource>(FOwner.get());
    DS->SetDataSet(Data);
    return DS;
  }

  // The form owns every component the tests create. FManager is declared after it, so it is
  // destroyed first, while the components it may still list are alive.
  TComponentPtr<TForm> FOwner{TComponent::Create<TForm>(nullptr)};
  TRyxDataSourceManager FManager;
};

// The manager closes only data sets it opened itself. B was already active, so it is listed but
// not the manager's to close.
TEST_F(RyxDSTest, ClosesOnlyWhatItOpened) {
  TDataSource* Opened = Source(QStringLiteral("A"));
  TDataSource* AppOpen = Source(QStringLiteral("B"));
  AppOpen->DataSet()->Open();

  EXPECT_TRUE(FManager.ActivateDataSource(Opened));
  EXPECT_TRUE(FManager.ActivateDataSource(AppOpen));
  EXPECT_TRUE(FManager.ActivateDataSource(Opened)); // known: one entry, opened once
  // There are two entries, in the order first activated: A at index 0 and B at index 1.
  ASSERT_EQ(FManager.DSList().size(), 2u);
  EXPECT_TRUE(FManager.DSList()[0]->CloseDataSource());
  EXPECT_FALSE(FManager.DSList()[1]->CloseDataSource());

  // After closing, A is inactive and B stays open as the application had it. The entry list is
  // emptied.
  FManager.CloseDataSources();
  EXPECT_FALSE(Opened->DataSet()->Active());
  EXPECT_TRUE(AppOpen->DataSet()->Active());
  EXPECT_TRUE(FManager.DSList().empty());

  // A null data source and a data source without a data set are both refused.
  EXPECT_FALSE(FManager.ActivateDataSource(nullptr));
  auto* Empty = TComponent::Create<TDataSource>(FOwner.get());
  EXPECT_FALSE(FManager.ActivateDataSource(Empty));
}

// With CloseDataSources off the entries outlive a run: a data set that the report opened and
// the application closed before the next run is reported inactive then, not opened again.
TEST_F(RyxDSTest, ADataSetClosedBetweenRunsIsReportedInactiveAndNotReopened) {
  TDataSource* DS = Source(QStringLiteral("A"));
  EXPECT_TRUE(FManager.ActivateDataSource(DS));
  // The application closes the set behind the manager's back. The entry stays, still recording
  // that the manager opened it.
  DS->DataSet()->Close();
  EXPECT_FALSE(FManager.ActivateDataSource(DS));
  EXPECT_FALSE(DS->DataSet()->Active());
  EXPECT_EQ(FManager.DSList().size(), 1u);
  // Opened by the application again, it is active for the run and still the entry's to close.
  DS->DataSet()->Open();
  EXPECT_TRUE(FManager.ActivateDataSource(DS));
  // The entry kept its opened-by-manager mark from the first activation, so this close shuts the
  // set even though the application reopened it.
  FManager.CloseDataSources();
  EXPECT_FALSE(DS->DataSet()->Active());
}

TEST_F(RyxDSTest, FreedDataSourcesAndDataSetsAreForgotten) {
  TDataSource* Gone = Source(QStringLiteral("A"));
  TDataSource* SetGone = Source(QStringLiteral("B"));
  EXPECT_TRUE(FManager.ActivateDataSource(Gone));
  EXPECT_TRUE(FManager.ActivateDataSource(SetGone));
  TDataSet* Orphan = Gone->DataSet();
  // Freeing the data source clears the entry's DataSource pointer, but the entry keeps the data
  // set. CloseDataSources below must also cope with B's entry, whose data set is gone.
  Gone->Free();
  SetGone->DataSet()->Free();
  EXPECT_EQ(FManager.DSList()[0]->DataSource(), nullptr);
  // The data set of the freed data source is still the manager's to close.
  FManager.CloseDataSources();
  EXPECT_FALSE(Orphan->Active());
  EXPECT_TRUE(FManager.DSList().empty());
}

TEST_F(RyxDSTest, ADataSetThatCannotBeOpenedIsReportedNotRaised) {
  TDataSource* Fine = Source(QStringLiteral("Fine"));
  TDataSource* DS = Source<TBrokenDataSet>(QStringLiteral("Broken"));
  EXPECT_TRUE(FManager.ActivateDataSource(Fine));
  EXPECT_FALSE(FManager.ActivateDataSource(DS));
  ASSERT_EQ(FManager.DSList().size(), 2u);
  // The failed entry is still listed, marked unable to activate, and it is not the manager's to
  // close.
  EXPECT_TRUE(FManager.DSList()[1]->UnableToActivate());
  EXPECT_FALSE(FManager.DSList()[1]->CloseDataSource());
  // The data set's own message is kept for the run to raise.
  EXPECT_EQ(FManager.OpenError(), QStringLiteral("Broken: no such table: t"));
  // Closing clears the stored error, so the next run starts without it.
  FManager.CloseDataSources();
  EXPECT_EQ(FManager.OpenError(), QString());
}

// A data set that could not be opened is tried again when it is used again: one that opens now
// is open and closed by the manager, and no failure is left.
TEST_F(RyxDSTest, ADataSetThatFailedToOpenIsTriedAgain) {
  TDataSource* DS = Source<TBrokenDataSet>(QStringLiteral("Broken"));
  EXPECT_FALSE(FManager.ActivateDataSource(DS));
  auto* Mended = TComponent::Create<TMemDataSet>(FOwner.get());
  Mended->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  Mended->CreateDataSet();
  Mended->Close();
  // A creatable data set is swapped in on the same data source. The existing entry is then tried
  // again instead of staying failed.
  DS->SetDataSet(Mended);
  EXPECT_TRUE(FManager.ActivateDataSource(DS));
  EXPECT_EQ(FManager.OpenError(), QString());
  // Now the set is the manager's to close, unlike after the failed attempt.
  EXPECT_TRUE(FManager.DSList()[0]->CloseDataSource());
  FManager.CloseDataSources();
  EXPECT_FALSE(Mended->Active());
}

// When one data set's close raises, the error is passed on only after the other entries are closed
// and the list is cleared.
TEST_F(RyxDSTest, AFailingCloseStillClosesTheOthers) {
  TDataSource* Stuck = Source<TStuckDataSet>(QStringLiteral("Stuck"));
  TDataSource* Fine = Source(QStringLiteral("Fine"));
  static_cast<TStuckDataSet*>(Stuck->DataSet())->Stuck = true;
  EXPECT_TRUE(FManager.ActivateDataSource(Stuck));
  EXPECT_TRUE(FManager.ActivateDataSource(Fine));
  // CloseDataSources rethrows the data set's error with its name in front, "Stuck: busy".
  try {
    FManager.CloseDataSources();
    FAIL() << "no exception";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Stuck: busy"));
  }
  EXPECT_FALSE(Fine->DataSet()->Active());
  EXPECT_TRUE(FManager.DSList().empty());
  // Cleared so that later closes of this data set no longer raise.
  static_cast<TStuckDataSet*>(Stuck->DataSet())->Stuck = false;
}

// ---------------------------------------------------------------------------------------------
// Guides

// A group page that counts its repaints.
class TCountingPage : public TJexGrouppage {
  RYX_CLASS(TCountingPage, TJexGrouppage)
public:
  explicit TCountingPage(TComponent* AOwner) : TJexGrouppage(AOwner) {}
  int Redraws = 0;
  // Counts instead of painting, so the design-time test can see each redraw the guide causes.
  void Redraw() override { ++Redraws; }
};

class JexDSGuideTest : public RyxDSTest {
protected:
  // Builds a minimal report: the form named Form1, a report, a counting page, and a detail band
  // bound to its own detail level. No data source is set up here; tests add their own.
  void SetUp() override {
    RegisterJexRepClasses();
    RegisterJexVarClasses();
    FOwner->SetName(QStringLiteral("Form1"));
    auto* Report = TComponent::Create<TJexReport>(FOwner.get());
    Report->SetName(QStringLiteral("Report1"));
    Report->SetParent(FOwner.get());
    FPage = TComponent::Create<TCountingPage>(FOwner.get());
    FPage->SetName(QStringLiteral("ReportPage"));
    FPage->SetParent(Report);
    auto* Detail = TComponent::Create<TJexBand>(FOwner.get());
    Detail->SetName(QStringLiteral("DetailBand"));
    Detail->SetParent(FPage);
    FDetailLevel = TComponent::Create<TJexLevel>(FOwner.get());
    FDetailLevel->SetName(QStringLiteral("DetailLevel"));
    FDetailLevel->SetParent(FPage);
    Detail->SetUpdatelevel(FDetailLevel);
    FPage->SetDetail(Detail);
  }

  TCountingPage* FPage = nullptr;
  TJexLevel* FDetailLevel = nullptr;
};

TEST_F(JexDSGuideTest, AGuideLivesOnlyOnAGroupPage) {
  auto* Guide = TComponent::Create<TJexDSGuide>(FOwner.get());
  EXPECT_TRUE(Guide->CreateVariables());
  // Parenting a guide to a band raises EAbort and leaves the guide without a parent.
  EXPECT_THROW(Guide->SetParent(FPage->Detail()), EAbort);
  EXPECT_EQ(Guide->Parent(), nullptr);
  Guide->SetParent(FPage);
  // Placed on the page, the guide joins the page's data-source list, and unparenting it removes it
  // again.
  ASSERT_EQ(FPage->DataSourceList().size(), 1u);
  EXPECT_EQ(FPage->DataSourceList()[0], Guide);
  Guide->SetParent(nullptr);
  EXPECT_TRUE(FPage->DataSourceList().empty());
}

TEST_F(JexDSGuideTest, AGuideFallsBackToTheDetailLevel) {
  auto* Guide = TComponent::Create<TJexDSGuide>(FOwner.get());
  Guide->SetParent(FPage);
  auto* Group = TComponent::Create<TJexLevel>(FOwner.get());
  Group->SetParent(FPage);
  Guide->SetUpdateLevel(Group);
  EXPECT_EQ(Guide->UpdateLevel(), Group);
  // Freeing the chosen level makes the guide fall back to the page's detail level, and setting no
  // level does the same.
  Group->Free();
  EXPECT_EQ(Guide->UpdateLevel(), FDetailLevel);
  Guide->SetUpdateLevel(nullptr);
  EXPECT_EQ(Guide->UpdateLevel(), FDetailLevel);
  // When the detail level itself goes the guide has none.
  FDetailLevel->Free();
  EXPECT_EQ(Guide->UpdateLevel(), nullptr);
}

TEST_F(JexDSGuideTest, AGuideFollowsItsDataSource) {
  TDataSource* DS = Source(QStringLiteral("A"));
  DS->SetName(QStringLiteral("Src"));
  auto* Guide = TComponent::Create<TJexDSGuide>(FOwner.get());
  Guide->SetName(QStringLiteral("Guide1"));
  Guide->SetParent(FPage);
  Guide->SetDataSource(DS);
  Guide->SetUpdateLevel(FDetailLevel);
  // Set to false so that the property appears in the streamed text checked below.
  Guide->SetCreateVariables(false);
  EXPECT_EQ(Guide->DataLink()->DataSource(), DS);

  // Streams the whole form. The guide, nested under the report and page, is written with its level
  // and data source named by their component names.
  const QString Text = WriteComponentToText(FOwner.get());
  EXPECT_TRUE(Text.contains(QStringLiteral("      object Guide1: TJexDSGuide\n"
                                           "        Left = 0\n"
                                           "        Top = 0\n"
                                           "        Width = 0\n"
                                           "        Height = 0\n"
                                           "        CreateVariables = False\n"
                                           "        UpdateLevel = DetailLevel\n"
                                           "        DataSource = Src\n"
                                           "      end\n")))
      << Text.toStdString();

  // Freeing the data source clears the guide's reference to it.
  DS->Free();
  EXPECT_EQ(Guide->DataSource(), nullptr);
}

TEST_F(JexDSGuideTest, AtDesignTimeThePageFollowsTheDataSet) {
  TDataSource* DS = Source(QStringLiteral("A"));
  auto* Guide = TComponent::Create<TJexDSGuide>(FOwner.get());
  Guide->SetParent(FPage);
  Guide->SetDataSource(DS);
  // Opening the data set while the form is not designing causes no redraw.
  DS->DataSet()->Open();
  EXPECT_EQ(FPage->Redraws, 0); // not designing
  // Once the owner is designing, each close or open of the data set redraws the page exactly once.
  FOwner->SetDesigning(true);
  DS->DataSet()->Close();
  EXPECT_EQ(FPage->Redraws, 1);
  DS->DataSet()->Open();
  EXPECT_EQ(FPage->Redraws, 2);
}

} // namespace
