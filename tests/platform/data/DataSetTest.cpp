// Data-set navigation, editing, events, persistent and calculated fields, and the notifications
// data sources and links receive.
#include "DataTestSupport.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Lists.h"

#include <functional>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// Each test gets a memory table "People" with an integer Id and a Name string of size 20, holding
// three records (1/P1, 2/P2, 3/P3), open and positioned on the first record, with a data source
// attached. FOwner owns both, so the raw pointers stay valid until the fixture ends or a test
// frees them.
class DataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The field definitions must exist before CreateDataSet builds and opens the table;
    // AppendRecord takes the values in definition order.
    FData = TComponent::Create<TMemDataSet>(FOwner.get());
    FData->SetName(QStringLiteral("People"));
    FData->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    FData->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
    FData->CreateDataSet();
    for (int i = 1; i <= 3; ++i)
      FData->AppendRecord({i, QStringLiteral("P%1").arg(i)});
    // Appending leaves the last record current; First puts every test on record 1 with Bof true.
    FData->First();
    FSource = TComponent::Create<TDataSource>(FOwner.get());
    FSource->SetDataSet(FData);
  }

  // Reads the Id of whichever record is current, so each check depends on the cursor position at
  // that moment.
  int Id() const { return FData->FieldByName(QStringLiteral("Id"))->AsInteger(); }

  // Declared ahead of FOwner, so it is constructed before the owner and destroyed after it.
  datatest::TPinnedSettings FSettings;
  datatest::TOwnerPtr FOwner = datatest::MakeOwner();
  TMemDataSet* FData = nullptr;
  TDataSource* FSource = nullptr;
};

// The type info must hold 52 values. The table samples ordinals across the range. NameOf gives the
// identifier with its "ft" prefix, and FieldTypeName gives the short name without it.
TEST(FieldTypeTest, OrdinalsAndNamesAreTheFrameworks) {
  const TEnumInfo* info = TypeInfo<TFieldType>();
  EXPECT_EQ(info->Count(), 52);
  struct TRow {
    TFieldType Type;
    int Ordinal;
    const char* Ident;
    const char* ShortName;
  };
  const TRow rows[] = {
      {ftUnknown, 0, "ftUnknown", "Unknown"},     {ftBCD, 8, "ftBCD", "BCD"},
      {ftAutoInc, 14, "ftAutoInc", "AutoInc"},    {ftWideString, 24, "ftWideString", "WideString"},
      {ftLargeint, 25, "ftLargeint", "Largeint"}, {ftFMTBcd, 37, "ftFMTBcd", "FMTBcd"},
      {ftWideMemo, 39, "ftWideMemo", "WideMemo"}, {ftLongWord, 42, "ftLongWord", "LongWord"},
      {ftExtended, 45, "ftExtended", "Extended"}, {ftSingle, 51, "ftSingle", "Single"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(static_cast<int>(r.Type), r.Ordinal) << r.Ident;
    EXPECT_EQ(info->NameOf(r.Ordinal), QLatin1String(r.Ident));
    EXPECT_EQ(FieldTypeName(r.Type), QLatin1String(r.ShortName));
  }
}

TEST_F(DataSetTest, WalksForwardAndBack) {
  EXPECT_EQ(FData->RecordCount(), 3);
  EXPECT_TRUE(FData->Bof());
  EXPECT_FALSE(FData->Eof());
  std::vector<int> seen;
  for (FData->First(); !FData->Eof(); FData->Next())
    seen.push_back(Id());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // After the loop Eof is true, yet the cursor has not left record 3.
  EXPECT_EQ(FData->RecNo(), 3) << "Eof stays on the last record";
  EXPECT_EQ(Id(), 3);
  FData->Prior();
  EXPECT_FALSE(FData->Eof());
  EXPECT_EQ(Id(), 2);
  // From record 2, a move of -5 can only go back one record, and the result is that distance
  // actually moved (-1). Hitting the start sets Bof.
  EXPECT_EQ(FData->MoveBy(-5), -1);
  EXPECT_TRUE(FData->Bof());
  FData->Last();
  EXPECT_TRUE(FData->Eof());
  EXPECT_EQ(Id(), 3);
  FData->SetRecNo(2);
  EXPECT_EQ(Id(), 2);
}

// An empty table is at both Bof and Eof with RecNo 0, and Next on it does not throw. Delete
// refuses, and the message is prefixed with the data set's name. Once closed, any read throws.
TEST_F(DataSetTest, EmptyAndClosedDataSets) {
  FData->EmptyDataSet();
  EXPECT_TRUE(FData->IsEmpty());
  EXPECT_TRUE(FData->Bof());
  EXPECT_TRUE(FData->Eof());
  EXPECT_EQ(FData->RecNo(), 0);
  FData->Next();
  EXPECT_TRUE(FData->FieldByName(QStringLiteral("Id"))->IsNull());
  try {
    FData->Delete();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("People: Cannot perform this operation on an empty "
                                          "dataset"));
  }
  FData->Close();
  EXPECT_EQ(FData->FieldCount(), 0) << "default fields go with the closing";
  try {
    (void)FData->RecordCount();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("People: Cannot perform this operation on a closed "
                                          "dataset"));
  }
  EXPECT_THROW(FData->Next(), EDatabaseError);
}

// The insert at record 2 puts Id 10 in position 2 and pushes the old 2 and 3 down. Cancel drops
// the edit, leaving the Name that was never set.
TEST_F(DataSetTest, InsertEditDeleteAndCancel) {
  FData->SetRecNo(2);
  FData->Insert();
  FData->FieldByName(QStringLiteral("Id"))->SetAsInteger(10);
  FData->Post();
  EXPECT_EQ(Id(), 10);
  EXPECT_EQ(FData->RecNo(), 2);
  FData->Edit();
  FData->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ten"));
  FData->Cancel();
  EXPECT_EQ(FData->FieldByName(QStringLiteral("Name"))->AsString(), QString());
  FData->Edit();
  FData->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ten"));
  // Moving away from an edited record posts it, so "Ten" is still there after Prior.
  FData->Next(); // posts first
  FData->Prior();
  EXPECT_EQ(FData->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ten"));
  // Four records are now 1, 10(Ten), 2, 3. Deleting 10 makes Id 2 current. Deleting the last
  // record (3) moves back to 2, which leaves 2 records.
  FData->Delete();
  EXPECT_EQ(Id(), 2) << "the next record becomes current";
  FData->Last();
  FData->Delete();
  EXPECT_EQ(Id(), 2) << "deleting the last record moves back";
  EXPECT_EQ(FData->RecordCount(), 2);
}

// Close gives BeforeClose, the inactive state, then AfterClose. Open gives BeforeOpen, browse
// state, AfterOpen, then an AfterScroll for settling on the first record. Next adds the second
// AfterScroll.
TEST_F(DataSetTest, EventsComeInTheFrameworksOrder) {
  std::vector<QString> log;
  auto record = [&log](const char* what) {
    return TDataSetNotifyEvent([&log, what](TDataSet*) { log.push_back(QLatin1String(what)); });
  };
  FData->BeforeOpen = record("BeforeOpen");
  FData->AfterOpen = record("AfterOpen");
  FData->BeforeClose = record("BeforeClose");
  FData->AfterClose = record("AfterClose");
  FData->AfterScroll = record("AfterScroll");
  FSource->OnStateChange = [&log, this](TObject*) {
    log.push_back(
        QStringLiteral("State=%1").arg(TypeInfo<TDataSetState>()->NameOf(FSource->State())));
  };
  FData->Close();
  FData->Open();
  FData->Next();
  const std::vector<QString> expected = {"BeforeClose", "State=dsInactive", "AfterClose",
                                         "BeforeOpen",  "State=dsBrowse",   "AfterOpen",
                                         "AfterScroll", "AfterScroll"};
  EXPECT_EQ(log, expected);
}

// Joining an open set counts one change. Close, Open and Close add three more, and the link sees
// them as true, false, true, false.
TEST_F(DataSetTest, LinksHearOpenCloseAndScrolls) {
  datatest::TCountingLink link;
  link.SetDataSource(FSource);
  EXPECT_TRUE(link.Active()) << "a link joining an open data set is active at once";
  EXPECT_EQ(link.ActiveChanges, 1);
  FData->Close();
  FData->Open();
  FData->Close();
  EXPECT_EQ(link.ActiveChanges, 4);
  EXPECT_EQ(link.ActiveSeen, (std::vector<bool>{true, false, true, false}));
  FData->Open();
  link.Scrolls = 0;
  // From record 1, two steps reach record 3. The third step only sets Eof, so 2 scrolls covering a
  // distance of 2.
  FData->Next();
  FData->Next();
  FData->Next(); // at the end already: no scroll
  EXPECT_EQ(link.Scrolls, 2);
  EXPECT_EQ(link.ScrollDistance, 2);
  FData->Edit();
  EXPECT_TRUE(link.Editing());
  FData->Cancel();
  // Entering Edit and leaving it by Cancel each count one editing change.
  EXPECT_EQ(link.EditingChanges, 2);

  // Disabling the source deactivates its links, and enabling it activates them again; clearing the
  // source also deactivates the link.
  FSource->SetEnabled(false);
  EXPECT_FALSE(link.Active());
  FSource->SetEnabled(true);
  EXPECT_TRUE(link.Active());
  link.SetDataSource(nullptr);
  EXPECT_FALSE(link.Active());
}

TEST_F(DataSetTest, DisabledControlsHoldBackScrollsButNotStateChanges) {
  datatest::TCountingLink link;
  link.SetDataSource(FSource);
  int dataChanges = 0;
  FSource->OnDataChange = [&dataChanges](TObject*, TField*) { ++dataChanges; };
  // DisableControls nests: two calls need two EnableControls. Only the outer one tells the links,
  // with a single layout change and a single data change in place of the held-back scrolls.
  FData->DisableControls();
  FData->DisableControls();
  for (FData->First(); !FData->Eof(); FData->Next()) {
  }
  FData->Close();
  FData->Open();
  EXPECT_EQ(link.Scrolls, 0);
  EXPECT_EQ(dataChanges, 0);
  // Join (1), then close and open (2 more): state changes go out even while controls are disabled.
  EXPECT_EQ(link.ActiveChanges, 3) << "opening and closing are told at once";
  FData->EnableControls();
  EXPECT_EQ(link.LayoutChanges, 0);
  FData->EnableControls();
  EXPECT_EQ(link.LayoutChanges, 1);
  EXPECT_EQ(dataChanges, 1);
}

TEST_F(DataSetTest, FieldDataLinkFollowsItsField) {
  TFieldDataLink link;
  int activeChanges = 0;
  int dataChanges = 0;
  link.OnActiveChange = [&activeChanges](TObject*) { ++activeChanges; };
  link.OnDataChange = [&dataChanges](TObject*) { ++dataChanges; };
  // The field name is matched without regard to case, so "name" finds the Name field once the
  // source is set.
  link.SetFieldName(QStringLiteral("name"));
  link.SetDataSource(FSource);
  ASSERT_NE(link.Field(), nullptr);
  EXPECT_EQ(link.Field()->AsString(), QStringLiteral("P1"));
  FData->Close();
  EXPECT_EQ(link.Field(), nullptr);
  // One change for joining the open set, one for the close.
  EXPECT_EQ(activeChanges, 2);
  link.SetFieldName(QStringLiteral("Missing"));
  FData->Open();
  EXPECT_EQ(link.Field(), nullptr) << "a missing field leaves the link without field";
  EXPECT_TRUE(link.Active());
  dataChanges = 0;
  // Renaming the field on an open set finds it and reports a data change. The scroll adds the
  // second.
  link.SetFieldName(QStringLiteral("Id"));
  FData->Next();
  EXPECT_EQ(dataChanges, 2) << "the field found, then the scroll";
}

// A link that runs a step of the test when it hears a scroll or a change of state.
class TActingLink : public TDataLink {
public:
  std::function<void()> OnScroll;
  std::function<void()> OnActive;
  int Scrolls = 0;
  int ActiveChanges = 0;

protected:
  void DataSetScrolled(int) override {
    ++Scrolls;
    if (OnScroll) OnScroll();
  }
  void ActiveChanged() override {
    ++ActiveChanges;
    if (OnActive) OnActive();
  }
};

// There are 40 links. While the first one is being told of a scroll, it frees link 30, detaches 31
// and joins a new link. The walk must skip the removed ones and must not reach the newcomer until
// the next notification.
TEST_F(DataSetTest, ALinkRemovedOnTheWayIsSkippedAndOneAddedWaits) {
  std::vector<std::unique_ptr<TActingLink>> links;
  for (int i = 0; i < 40; ++i) {
    links.push_back(std::make_unique<TActingLink>());
    links.back()->SetDataSource(FSource);
  }
  TActingLink late;
  // The first link frees a later one and detaches another, and adds a link of its own.
  links[0]->OnScroll = [&] {
    links[30].reset();
    links[31]->SetDataSource(nullptr);
    late.SetDataSource(FSource);
  };
  FData->Next();
  EXPECT_EQ(links[1]->Scrolls, 1);
  EXPECT_EQ(links[29]->Scrolls, 1);
  EXPECT_EQ(links[31]->Scrolls, 0) << "removed before its turn";
  EXPECT_EQ(links[39]->Scrolls, 1);
  EXPECT_EQ(late.Scrolls, 0) << "added during the walk";
  // Cleared so the second Next frees nothing more, and the late link hears its first scroll.
  links[0]->OnScroll = nullptr;
  FData->Next();
  EXPECT_EQ(links[39]->Scrolls, 2);
  EXPECT_EQ(late.Scrolls, 1);

  // The same while the state changes: a link that frees the next ones as the data set closes.
  links[1]->OnActive = [&] {
    for (std::size_t i = 2; i < 20; ++i)
      links[i].reset();
  };
  FData->Close();
  EXPECT_EQ(links[20]->ActiveChanges, 2);
  EXPECT_FALSE(links[20]->Active());
  EXPECT_FALSE(late.Active());
}

// Freeing the data set clears the source's DataSet and deactivates the link once (true, then
// false). Freeing the source clears the link's DataSource. FData points to a freed object after
// this.
TEST_F(DataSetTest, FreeingTheDataSetOrSourceDeactivatesLinks) {
  datatest::TCountingLink link;
  link.SetDataSource(FSource);
  FData->Free();
  EXPECT_EQ(FSource->DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.ActiveSeen, (std::vector<bool>{true, false}));
  FSource->Free();
  EXPECT_EQ(link.DataSource(), nullptr);
}

// Once a persistent field is attached, opening creates no default fields, so only Id exists, and
// its DisplayFormat "0.0" shows 1 as "1.0". Reopening keeps the same field object.
TEST_F(DataSetTest, PersistentFieldsKeepTheirSettingsAcrossOpenings) {
  FData->Close();
  auto* id = TComponent::Create<TIntegerField>(FOwner.get());
  id->SetFieldName(QStringLiteral("Id"));
  id->SetDisplayFormat(QStringLiteral("0.0"));
  id->SetDataSet(FData);
  FData->Open();
  EXPECT_EQ(FData->FieldCount(), 1) << "only the persistent fields";
  EXPECT_EQ(id->DisplayText(), QStringLiteral("1.0"));
  FData->Close();
  FData->Open();
  EXPECT_EQ(FData->Fields()->Fields(0), id);
  FData->Close();

  auto* wrong = TComponent::Create<TStringField>(FOwner.get());
  wrong->SetFieldName(QStringLiteral("Name"));
  wrong->SetDataSet(FData);
  // A persistent field whose name has no definition makes Open fail, and the set stays closed.
  wrong->SetFieldName(QStringLiteral("Id2"));
  try {
    FData->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("People: Field 'Id2' not found"));
  }
  EXPECT_FALSE(FData->Active());
  // Id is still taken by the persistent Id field, so the rename is refused.
  EXPECT_THROW(wrong->SetFieldName(QStringLiteral("Id")), EDatabaseError) << "names stay unique";
  wrong->Free();
  id->SetDataSet(nullptr);
  auto* mismatch = TComponent::Create<TStringField>(FOwner.get());
  mismatch->SetFieldName(QStringLiteral("Id"));
  mismatch->SetDataSet(FData);
  try {
    FData->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // A string field over an integer definition is refused, naming the expected type first and the
    // actual type second.
    EXPECT_EQ(e.Message(),
              QStringLiteral("People: Type mismatch for field 'Id', expecting: String actual: "
                             "Integer"));
  }
}

// Because the table has persistent fields, Id must be added as one too or it would not exist.
// OnCalcFields runs once for each record reached, in the dsCalcFields state. Outside that state,
// writing the calculated field throws.
TEST_F(DataSetTest, CalculatedFieldsComeFromOnCalcFields) {
  FData->Close();
  auto* id = TComponent::Create<TIntegerField>(FOwner.get());
  id->SetFieldName(QStringLiteral("Id"));
  id->SetDataSet(FData);
  auto* twice = TComponent::Create<TIntegerField>(FOwner.get());
  twice->SetFieldName(QStringLiteral("Twice"));
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(FData);
  int calls = 0;
  FData->OnCalcFields = [&](TDataSet* ds) {
    ++calls;
    EXPECT_EQ(ds->State(), dsCalcFields);
    twice->SetAsInteger(id->AsInteger() * 2);
  };
  FData->Open();
  std::vector<int> seen;
  for (FData->First(); !FData->Eof(); FData->Next()) {
    seen.push_back(twice->AsInteger());
    EXPECT_TRUE(twice->Calculated());
    EXPECT_EQ(twice->AsInteger(), id->AsInteger() * 2);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(calls, 3) << "once per record";
  EXPECT_THROW(twice->SetAsInteger(1), EDatabaseError) << "browse mode";
}

// With the table closed, field names come from the definitions. Find ignores case, and FieldNo
// counts from 1, so Name is 2. IndexOf returns -1 for an unknown name, where Find throws.
TEST_F(DataSetTest, FieldNamesComeFromDefinitionsWhenClosed) {
  TStringList names;
  FData->GetFieldNames(&names);
  EXPECT_EQ(names.CommaText(), QStringLiteral("Id,Name"));
  FData->Close();
  names.Clear();
  FData->GetFieldNames(&names);
  EXPECT_EQ(names.CommaText(), QStringLiteral("Id,Name"));
  EXPECT_FALSE(FData->Active());
  EXPECT_EQ(FData->FieldDefs()->Find(QStringLiteral("NAME"))->FieldNo(), 2);
  EXPECT_EQ(FData->FieldDefs()->IndexOf(QStringLiteral("x")), -1);
  try {
    (void)FData->FieldDefs()->Find(QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("People: Field 'x' not found"));
  }
}

// An ftADT definition has no field class, so CreateDataSet throws. This unnamed set gets no name
// prefix in the message. Opening a table that was never created throws as well.
TEST_F(DataSetTest, DefinitionsWithoutFieldClassAreRefused) {
  auto* other = TComponent::Create<TMemDataSet>(FOwner.get());
  other->FieldDefs()->Add(QStringLiteral("Shape"), ftADT);
  try {
    other->CreateDataSet();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Field 'Shape' is of an unknown type"));
  }
  auto* never = TComponent::Create<TMemDataSet>(FOwner.get());
  never->FieldDefs()->Add(QStringLiteral("A"), ftInteger);
  try {
    never->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Missing data provider or data packet"));
  }
  // "a" clashes with the existing "A", because definition names ignore case.
  EXPECT_THROW(never->FieldDefs()->Add(QStringLiteral("a"), ftString), EDatabaseError);
}

// The table is open, yet its text form holds no Active property.
TEST_F(DataSetTest, FormFilesDoNotStoreAnOpenMemoryTable) {
  ASSERT_TRUE(FData->Active());
  const QString text = WriteComponentToText(FOwner.get());
  EXPECT_TRUE(text.contains(QStringLiteral("object People: TMemDataSet"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Active"))) << text.toStdString();
}

} // namespace
