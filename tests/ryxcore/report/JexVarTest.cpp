// Update levels and report variables: data types of fields, reading fields of every kind,
// expression, page and date-time variables, the update protocol, totals per level and the
// values a level and a variable stream in form files.
#include "ryxcore/report/JexVar.h"

#include "platform/data/DB.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexFloat.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/RyxDS.h"
#include "tests/platform/data/DataTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace platform;
using namespace ryx;

// A table whose nulls stand for empty values when its TableType is 4.
class TTable : public TMemDataSet {
  RYX_CLASS(TTable, TMemDataSet)
public:
  int TableType() const { return FTableType; }
  void SetTableType(int Value) { FTableType = Value; }

private:
  static void Publish(TPublisher<TTable>& P) {
    P.Property("TableType", &TTable::TableType, &TTable::SetTableType);
  }
  // Defaults to 0, which leaves nulls null; set to 4, the null fields read as empty values.
  int FTableType = 0;
};

// Runs Code and returns the message of the Exception it throws. The fixed "(no exception)" text
// makes a test that expected an error fail with a readable difference. Throws of other types pass
// through.
QString Message(const std::function<void()>& Code) {
  try {
    Code();
  } catch (const Exception& E) {
    return E.Message();
  }
  return QStringLiteral("(no exception)");
}

// A group page with a report header, page header and detail band, each with its own level
// (the two header levels are header levels), numbered as a run numbers them.
class JexVarTest : public ::testing::Test {
protected:
  // Builds the form, the report, the page and then three band/level pairs. Each band goes into the
  // page's Head, PageHead or Detail slot right after AddBand makes it, because FLastBand holds
  // only the latest band. NumberLevels runs last so the three levels get 0, 1 and 2.
  void SetUp() override {
    RegisterJexRepClasses();
    RegisterJexVarClasses();
    RegisterDataClasses();
    FOwner->SetName(QStringLiteral("Form1"));
    FPage = TComponent::Create<TJexGrouppage>(FOwner.get());
    FPage->SetName(QStringLiteral("ReportPage"));
    auto* Report = TComponent::Create<TJexReport>(FOwner.get());
    Report->SetName(QStringLiteral("Report1"));
    Report->SetParent(FOwner.get());
    FPage->SetParent(Report);
    FHeadLevel = AddBand(QStringLiteral("Head"), true);
    FPage->SetHead(FLastBand);
    FPageHeadLevel = AddBand(QStringLiteral("PageHead"), true);
    FPage->SetPageHead(FLastBand);
    FDetailLevel = AddBand(QStringLiteral("Detail"), false);
    FPage->SetDetail(FLastBand);
    NumberLevels();
  }
  // The form is freed, and the global FMTBcd switch is cleared, so a test that turns
  // jexvarFmtBCDUseCurrency on cannot change the types later tests see.
  void TearDown() override {
    FOwner.reset();
    jexvarFmtBCDUseCurrency = false;
  }

  // Makes a band named Name+"Band" and a level named Name+"Level", both children of the page. The
  // band updates at the new level, and only the level is returned.
  TJexLevel* AddBand(const QString& Name, bool Header) {
    FLastBand = TComponent::Create<TJexBand>(FOwner.get());
    FLastBand->SetName(Name + QStringLiteral("Band"));
    FLastBand->SetParent(FPage);
    auto* Level = TComponent::Create<TJexLevel>(FOwner.get());
    Level->SetName(Name + QStringLiteral("Level"));
    Level->SetParent(FPage);
    Level->SetIsHeader(Header);
    FLastBand->SetUpdatelevel(Level);
    return Level;
  }
  // Renumbers every level so the new one takes the next index; in the totals fixture GroupLevel
  // becomes 3.
  TJexLevel* AddLevel(const QString& Name) {
    auto* Level = TComponent::Create<TJexLevel>(FOwner.get());
    Level->SetName(Name);
    Level->SetParent(FPage);
    NumberLevels();
    return Level;
  }
  // A level's number is its index in the page's Levels list, counted from 0.
  void NumberLevels() {
    const auto& Levels = FPage->Levels();
    for (std::size_t i = 0; i < Levels.size(); ++i)
      Levels[i]->SetLevel(static_cast<int>(i));
  }
  // The form owns the variable and frees it. Parenting it to the page registers it there, in
  // VarList and, for totals, in TotalVars.
  template <class T> T* AddVar(const QString& Name, TJexLevel* Level) {
    auto* V = TComponent::Create<T>(FOwner.get());
    V->SetName(Name);
    V->SetParent(FPage);
    V->SetUpdateLevel(Level);
    return V;
  }
  // What the page does when a level moves to a new record.
  void UpdateLevel(TJexLevel* Level) {
    // UpdateLast must run on every variable before any is marked stale, so DataLast holds the
    // previous record's value. All are marked stale before any is computed, so a handler that
    // reads another variable of the level gets it computed on demand rather than its old value.
    for (TJexVar* V : Vars(Level))
      V->UpdateLast();
    for (TJexVar* V : Vars(Level))
      V->SetUpdateMode(umNeedUpdate);
    for (TJexVar* V : Vars(Level))
      V->UpdateData();
  }
  // Collects the level's variables in the owner's component order; that order decides which one
  // UpdateData computes first.
  std::vector<TJexVar*> Vars(TJexLevel* Level) {
    std::vector<TJexVar*> Result;
    for (int i = 0; i < FOwner->ComponentCount(); ++i)
      if (auto* V = dynamic_cast<TJexVar*>(FOwner->Components(i)))
        if (V->UpdateLevel() == Level) Result.push_back(V);
    return Result;
  }

  datatest::TPinnedSettings FSettings;
  // Declared after FSettings, so the form is destroyed before the settings are.
  TComponentPtr<TForm> FOwner{TComponent::Create<TForm>(nullptr)};
  // Plain pointers into components the form owns; they are invalid once FOwner is reset.
  TJexGrouppage* FPage = nullptr;
  TJexBand* FLastBand = nullptr;
  TJexLevel* FHeadLevel = nullptr;
  TJexLevel* FPageHeadLevel = nullptr;
  TJexLevel* FDetailLevel = nullptr;
};

TEST(GetRyxDataTypeTest, MapsEveryKindOfField) {
  struct TRow {
    int Ordinal;
    TJexDataTypes Type;
  };
  // Ordinals 52 and 127 name no type and map to unknown. 128+ftString and 256+ftCurrency map like
  // ftString and ftCurrency, so those offsets are disregarded. ftFMTBcd stays float while the
  // switch is off.
  const TRow Rows[] = {
      {ftUnknown, dtypeUnknown},
      {ftString, dtypeString},
      {ftFixedChar, dtypeString},
      {ftWideString, dtypeString},
      {ftFixedWideChar, dtypeString},
      {ftWideMemo, dtypeString},
      {ftSmallint, dtypeInteger},
      {ftLargeint, dtypeInteger},
      {ftLongWord, dtypeInteger},
      {ftByte, dtypeInteger},
      {ftBoolean, dtypeBoolean},
      {ftFloat, dtypeFloat},
      {ftBCD, dtypeFloat},
      {ftSingle, dtypeFloat},
      {ftCurrency, dtypeCurrency},
      {ftFMTBcd, dtypeFloat},
      {ftDate, dtypeDateTime},
      {ftTimeStamp, dtypeDateTime},
      {ftOraTimeStamp, dtypeDateTime},
      {ftMemo, dtypeMemo},
      {ftGraphic, dtypeGraphic},
      {ftBlob, dtypeBlob},
      {ftFmtMemo, dtypeBlob},
      {ftGuid, dtypeBlob},
      {ftObject, dtypeBlob},
      {ftOraInterval, dtypeUnknown},
      {ftExtended, dtypeUnknown},
      {ftTimeStampOffset, dtypeUnknown},
      {52, dtypeUnknown},
      {127, dtypeUnknown},
      {128 + ftString, dtypeString},
      {256 + ftCurrency, dtypeCurrency},
  };
  for (const TRow& Row : Rows)
    EXPECT_EQ(GetRyxDataType(static_cast<TFieldType>(Row.Ordinal)), Row.Type)
        << "ordinal " << Row.Ordinal;
  // The global switch turns FMTBcd into currency; it is cleared right away so the rest of the
  // suite sees floats.
  jexvarFmtBCDUseCurrency = true;
  EXPECT_EQ(GetRyxDataType(ftFMTBcd), dtypeCurrency);
  jexvarFmtBCDUseCurrency = false;
}

// ---------------------------------------------------------------------------------------------
// Database variables

class JexDBVarTest : public JexVarTest {
protected:
  // Every database test reads FData, a table with one field of each kind, through FSource.
  void SetUp() override {
    JexVarTest::SetUp();
    FData = MakeTable<TMemDataSet>();
    FSource = TComponent::Create<TDataSource>(FOwner.get());
    FSource->SetDataSet(FData);
  }
  // A template, so TTable gets the same fields and rows. Row one holds a value for every field and
  // row two only nulls. First leaves the cursor on row one.
  template <class T> T* MakeTable() {
    auto* Data = TComponent::Create<T>(FOwner.get());
    auto* Defs = Data->FieldDefs();
    Defs->Add(QStringLiteral("Id"), ftInteger);
    Defs->Add(QStringLiteral("Big"), ftLargeint);
    Defs->Add(QStringLiteral("Name"), ftString, 30);
    Defs->Add(QStringLiteral("Amount"), ftCurrency);
    Defs->Add(QStringLiteral("Ratio"), ftFloat);
    Defs->Add(QStringLiteral("Small"), ftSingle);
    Defs->Add(QStringLiteral("Huge"), ftExtended);
    Defs->Add(QStringLiteral("Exact"), ftFMTBcd, 4);
    Defs->Add(QStringLiteral("Paid"), ftBoolean);
    Defs->Add(QStringLiteral("Born"), ftDate);
    Defs->Add(QStringLiteral("Notes"), ftMemo);
    Defs->Add(QStringLiteral("Wide"), ftWideMemo);
    Defs->Add(QStringLiteral("Picture"), ftBlob);
    Data->CreateDataSet();
    // 5000000000 exceeds 32 bits, Notes ends its line with CR LF and mixes scripts, and Exact is
    // given as text with four decimals.
    Data->AppendRecord({7, QVariant::fromValue<qlonglong>(5000000000LL), QStringLiteral("Ann"),
                        12.5, 0.25, 1.5, 2.5, QStringLiteral("1234.5678"), true, QDate(2021, 1, 2),
                        QStringLiteral("Grüße\r\n✓ 日本"), QStringLiteral("ωide"),
                        QByteArray("\x01\x02\x03", 3)});
    Data->AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant()});
    Data->First();
    return Data;
  }
  // Uses the fixture's source unless one is given. Initialize runs here, before any test reads
  // DataType.
  TJexDBVar* DBVar(const QString& Field, TDataSource* Source = nullptr) {
    auto* V = AddVar<TJexDBVar>(QStringLiteral("v") + Field, FDetailLevel);
    V->SetDataSource(Source ? Source : FSource);
    V->SetDataField(Field);
    V->Initialize();
    return V;
  }
  // Marking the variable stale first makes DataNow compute from the current record rather than
  // return the value it already holds.
  TJexData* Read(TJexDBVar* V) {
    V->SetUpdateMode(umNeedUpdate);
    return V->DataNow();
  }

  TMemDataSet* FData = nullptr;
  TDataSource* FSource = nullptr;
};

// Each variable is read on row one. Born gives "1/2/2021", month first. Huge (extended) and the
// absent field Missing both come out unknown and read as a warning text, which is not null.
TEST_F(JexDBVarTest, ReadsEachFieldKindIntoItsDataType) {
  struct TRow {
    const char* Field;
    TJexDataTypes Type;
    QString Text;
  };
  const TRow Rows[] = {
      {"Id", dtypeInteger, QStringLiteral("7")},
      {"Big", dtypeInteger, QStringLiteral("5000000000")},
      {"Name", dtypeString, QStringLiteral("Ann")},
      {"Amount", dtypeCurrency, QStringLiteral("12.5")},
      {"Ratio", dtypeFloat, QStringLiteral("0.25")},
      {"Small", dtypeFloat, QStringLiteral("1.5")},
      {"Exact", dtypeFloat, QStringLiteral("1234.5678")},
      {"Paid", dtypeBoolean, QStringLiteral("True")},
      {"Born", dtypeDateTime, QStringLiteral("1/2/2021")},
      {"Wide", dtypeString, QStringLiteral("ωide")},
      {"Huge", dtypeUnknown, QStringLiteral("Unknown type, check to see if field exists.")},
      {"Missing", dtypeUnknown, QStringLiteral("Unknown type, check to see if field exists.")},
  };
  for (const TRow& Row : Rows) {
    TJexDBVar* V = DBVar(QString::fromLatin1(Row.Field));
    SCOPED_TRACE(Row.Field);
    EXPECT_EQ(V->DataType(), Row.Type);
    EXPECT_EQ(Read(V)->AsString(), Row.Text);
    EXPECT_FALSE(V->IsNull());
  }
}

TEST_F(JexDBVarTest, ActiveFieldAndDisplayTextFollowTheDataSet) {
  TJexDBVar* V = DBVar(QStringLiteral("Name"));
  EXPECT_TRUE(V->Active());
  // Name is the third field, so FieldNo 2 shows numbering from 0.
  EXPECT_EQ(V->FieldNo(), 2);
  EXPECT_EQ(V->FieldDataType(), ftString);
  Read(V);
  EXPECT_EQ(V->DisplayText(), QStringLiteral("Ann"));

  // Closing the data set makes the variable inactive without losing its DataField.
  FData->Close();
  EXPECT_FALSE(V->Active());
  EXPECT_EQ(V->FieldNo(), -1);
  EXPECT_EQ(V->Field(), nullptr);
  // The field definition still tells the type while the data set is closed.
  EXPECT_EQ(V->FieldDataType(), ftString);

  FData->Open();
  EXPECT_TRUE(V->Active());
  EXPECT_EQ(V->FieldNo(), 2);
  EXPECT_EQ(Read(V)->AsString(), QStringLiteral("Ann"));

  // A missing field does not make the variable inactive, since activity follows the data set;
  // FieldNo and the type show the field is absent.
  TJexDBVar* Missing = DBVar(QStringLiteral("Nope"));
  EXPECT_TRUE(Missing->Active());
  EXPECT_EQ(Missing->FieldNo(), -1);
  EXPECT_EQ(Missing->FieldDataType(), ftUnknown);
}

// 5,000,000,000 is above the 32-bit range: the integer data and AsFloat keep it, while AsInteger
// raises ERangeError.
TEST_F(JexDBVarTest, LargeIntegersKeepAllTheirDigits) {
  TJexDBVar* V = DBVar(QStringLiteral("Big"));
  auto* Value = dynamic_cast<TJexInteger*>(Read(V));
  ASSERT_NE(Value, nullptr);
  EXPECT_EQ(Value->ValueInteger(), 5000000000LL);
  EXPECT_DOUBLE_EQ(V->AsFloat(), 5e9);
  EXPECT_THROW(V->AsInteger(), ERangeError);
}

TEST_F(JexDBVarTest, MemoFieldsKeepEveryCharacter) {
  TJexDBVar* V = DBVar(QStringLiteral("Notes"));
  EXPECT_EQ(V->DataType(), dtypeMemo);
  TJexData* Value = Read(V);
  // CR LF comes back as LF and a final LF is added: "Grüße\r\n✓ 日本" becomes "Grüße\n✓ 日本\n", and
  // AsStrings sees exactly two lines.
  EXPECT_EQ(Value->AsString(), QStringLiteral("Grüße\n✓ 日本\n"));
  TStrings* Lines = Value->AsStrings();
  ASSERT_EQ(Lines->Count(), 2);
  EXPECT_EQ(Lines->Strings(1), QStringLiteral("✓ 日本"));

  // Text the ANSI code page holds is stored in it, as a string list saves it.
  FData->Edit();
  FData->FieldByName(QStringLiteral("Notes"))->SetAsString(QStringLiteral("Café"));
  FData->Post();
  // The stream holds one byte per character and ends in one LF, as the memo text does.
  TStream* Stream = Read(V)->AsStream();
  QByteArray Bytes(static_cast<int>(Stream->Size()), '\0');
  Stream->SetPosition(0);
  Stream->Read(Bytes.data(), Bytes.size());
  EXPECT_EQ(Bytes, QByteArray("Caf\xE9\n"));
}

// The three bytes arrive unchanged with nothing added, unlike memo text.
TEST_F(JexDBVarTest, BlobFieldsArriveAsTheirBytes) {
  TJexDBVar* V = DBVar(QStringLiteral("Picture"));
  EXPECT_EQ(V->DataType(), dtypeBlob);
  TStream* Stream = Read(V)->AsStream();
  QByteArray Bytes(static_cast<int>(Stream->Size()), '\0');
  Stream->SetPosition(0);
  Stream->Read(Bytes.data(), Bytes.size());
  EXPECT_EQ(Bytes, QByteArray("\x01\x02\x03", 3));
}

TEST_F(JexDBVarTest, NullFieldsAreNullExceptInTablesOfTableTypeFour) {
  // Row two is all nulls: Id reads null and AsInteger gives 0.
  FData->Next();
  TJexDBVar* V = DBVar(QStringLiteral("Id"));
  EXPECT_TRUE(Read(V)->IsNull());
  EXPECT_EQ(V->AsInteger(), 0);

  auto* Table = MakeTable<TTable>();
  Table->Next();
  auto* Source = TComponent::Create<TDataSource>(FOwner.get());
  Source->SetDataSet(Table);
  TJexDBVar* T = DBVar(QStringLiteral("Ratio"), Source);
  EXPECT_TRUE(Read(T)->IsNull());
  // The same variable is read again after the change, so TableType counts at each read, not only
  // at Initialize.
  Table->SetTableType(4);
  EXPECT_FALSE(Read(T)->IsNull());
  EXPECT_EQ(T->AsFloat(), 0.0);
}

// With the switch on, 1234.5678 becomes currency, whose raw form keeps four decimals: 1234.5678 ×
// 10000 = 12345678.
TEST_F(JexDBVarTest, FMTBcdFieldsBecomeCurrencyOnRequest) {
  jexvarFmtBCDUseCurrency = true;
  TJexDBVar* V = DBVar(QStringLiteral("Exact"));
  EXPECT_EQ(V->DataType(), dtypeCurrency);
  EXPECT_EQ(Read(V)->AsCurrency(), Currency::FromRaw(12345678));
}

// Without a data source, Initialize leaves the variable uninitialised and both types unknown, and
// a read gives a non-null reset value.
TEST_F(JexDBVarTest, AVariableWithoutDataSourceIsInactiveAndResetsOnUpdate) {
  auto* V = AddVar<TJexDBVar>(QStringLiteral("Lonely"), FDetailLevel);
  V->SetDataField(QStringLiteral("Id"));
  V->Initialize();
  EXPECT_FALSE(V->Active());
  EXPECT_FALSE(V->Initialized());
  EXPECT_EQ(V->DataType(), dtypeUnknown);
  EXPECT_EQ(V->FieldDataType(), ftUnknown);
  EXPECT_FALSE(Read(V)->IsNull());
}

// In a run the variable opens its closed data set during Initialize. The page's DataSourceManager
// then closes it again, and the variable goes inactive with it.
TEST_F(JexDBVarTest, ARunOpensAClosedDataSetThroughThePagesManager) {
  FData->Close();
  TJexDBVar* V = DBVar(QStringLiteral("Id"));
  EXPECT_FALSE(V->Active());
  V->SetRunning(true);
  V->Initialize();
  EXPECT_TRUE(FData->Active());
  EXPECT_TRUE(V->Active());
  EXPECT_EQ(Read(V)->AsInteger(), 7);
  FPage->DataSourceManager()->CloseDataSources();
  EXPECT_FALSE(FData->Active());
  EXPECT_FALSE(V->Active());
}

// Freeing the source clears the variable's reference, so a later Initialize finds no field.
TEST_F(JexDBVarTest, AFreedDataSourceLeavesTheVariable) {
  TJexDBVar* V = DBVar(QStringLiteral("Id"));
  FSource->Free();
  EXPECT_EQ(V->DataSource(), nullptr);
  EXPECT_FALSE(V->Active());
  V->Initialize();
  EXPECT_EQ(V->DataType(), dtypeUnknown);
}

// ---------------------------------------------------------------------------------------------
// Expression, page and date-time variables

TEST_F(JexVarTest, ExpressionVariablesComputeThroughTheirHandler) {
  // No OnGetData handler: the update keeps the value set by hand.
  auto* Kept = AddVar<TJexExprVar>(QStringLiteral("Kept"), FDetailLevel);
  Kept->SetDataType(dtypeInteger);
  Kept->Initialize();
  EXPECT_TRUE(Kept->Active());
  Kept->SetAsInteger(5);

  // Its handler sets nothing, so the update resets it.
  auto* Idle = AddVar<TJexExprVar>(QStringLiteral("Idle"), FDetailLevel);
  Idle->SetDataType(dtypeString);
  Idle->Initialize();
  Idle->SetAsString(QStringLiteral("old"));
  Idle->OnGetData = [](TJexVar*) {};

  // Calls counts handler runs. SeenByItself records what the variable reads of itself inside its
  // own handler.
  int Calls = 0;
  QString SeenByItself;
  auto* Self = AddVar<TJexExprVar>(QStringLiteral("Self"), FDetailLevel);
  Self->SetDataType(dtypeString);
  Self->Initialize();
  Self->SetAsString(QStringLiteral("before"));
  Self->OnGetData = [&](TJexVar* V) {
    ++Calls;
    SeenByItself = V->AsString();
    V->SetAsString(Kept->AsString() + QStringLiteral("!"));
  };

  UpdateLevel(FDetailLevel);
  EXPECT_EQ(Kept->AsInteger(), 5);        // no handler: keeps its value
  EXPECT_EQ(Idle->AsString(), QString()); // a handler that sets nothing: reset
  EXPECT_EQ(Self->AsString(), QStringLiteral("5!"));
  EXPECT_EQ(SeenByItself, QString()); // it saw itself just reset, without an error
  EXPECT_EQ(Self->DataLast()->AsString(), QStringLiteral("before"));
  EXPECT_EQ(Calls, 1);
  Self->AsString();
  EXPECT_EQ(Calls, 1); // current: not computed again
}

TEST_F(JexVarTest, ExpressionVariablesReadStaleVariablesOnDemand) {
  // A is made before B, so UpdateLevel computes A first while B is still stale, and A's read
  // computes B with Record 3: 3 × 10 = 30.
  auto* A = AddVar<TJexExprVar>(QStringLiteral("A"), FDetailLevel);
  auto* B = AddVar<TJexExprVar>(QStringLiteral("B"), FDetailLevel);
  for (TJexExprVar* V : {A, B}) {
    V->SetDataType(dtypeInteger);
    V->Initialize();
  }
  int Record = 0;
  A->OnGetData = [&](TJexVar* V) { V->SetAsInteger(B->AsInteger() * 10); };
  B->OnGetData = [&](TJexVar* V) { V->SetAsInteger(Record); };
  Record = 3;
  UpdateLevel(FDetailLevel); // A is computed first and reads the stale B
  EXPECT_EQ(A->AsInteger(), 30);
  // Reversing restores the previous record's values.
  A->ReverseUpdate();
  EXPECT_EQ(A->AsInteger(), 0);
}

TEST_F(JexVarTest, AFailingHandlerLeavesTheVariableStaleNotUpdating) {
  auto* V = AddVar<TJexExprVar>(QStringLiteral("Flaky"), FDetailLevel);
  V->SetDataType(dtypeInteger);
  V->Initialize();
  bool Fail = true;
  // A handler that throws must not leave the variable marked as updating.
  V->OnGetData = [&](TJexVar* Var) {
    if (Fail) throw Exception(QStringLiteral("no value"));
    Var->SetAsInteger(9);
  };
  V->SetUpdateMode(umNeedUpdate);
  EXPECT_EQ(Message([&] { V->UpdateData(); }), QStringLiteral("no value"));
  // The mode is put back to stale, so a later update runs the handler again.
  EXPECT_EQ(V->UpdateMode(), umNeedUpdate);
  Fail = false;
  // The next update computes the value; no "Circular variable reference".
  V->UpdateData();
  EXPECT_EQ(V->AsInteger(), 9);
}

TEST_F(JexVarTest, ExpressionVariableErrorsNameTheVariable) {
  // With no SetDataType or Initialize, both computing and reading fail, each naming the variable,
  // and the variable stays stale.
  auto* V = AddVar<TJexExprVar>(QStringLiteral("Expr1"), FDetailLevel);
  V->SetUpdateMode(umNeedUpdate);
  EXPECT_EQ(Message([&] { V->UpdateData(); }),
            QStringLiteral("Datatype is bad for variable: Expr1"));
  EXPECT_EQ(V->UpdateMode(), umNeedUpdate);
  EXPECT_EQ(Message([&] { V->AsString(); }), QStringLiteral("Datatype is bad for variable: Expr1"));

  V->SetDataType(dtypeInteger);
  V->Initialize();
  // Setting umUpdating by hand is what a variable looks like when read from inside its own
  // handler.
  V->SetUpdateMode(umUpdating);
  EXPECT_EQ(Message([&] { V->UpdateData(); }),
            QStringLiteral("Circular variable reference for variable: Expr1"));
}

// The page variable counts updates of its own level: two give 2, with DataLast holding 1.
TEST_F(JexVarTest, PageVariablesCountTheUpdatesOfTheirLevel) {
  auto* Pages = AddVar<TJexPageVar>(QStringLiteral("Pages"), FPageHeadLevel);
  EXPECT_EQ(Pages->Id(), vidPageVar);
  Pages->Initialize();
  UpdateLevel(FPageHeadLevel);
  EXPECT_EQ(Pages->AsInteger(), 1);
  UpdateLevel(FPageHeadLevel);
  EXPECT_EQ(Pages->AsInteger(), 2);
  EXPECT_EQ(Pages->DataLast()->AsInteger(), 1);
  UpdateLevel(FDetailLevel); // another level: no count
  EXPECT_EQ(Pages->AsInteger(), 2);
}

// The time is taken at Initialize and lies between Before and the next Now(); updates of its level
// keep it.
TEST_F(JexVarTest, DateTimeVariablesKeepTheirStartTime) {
  auto* When = AddVar<TJexDateTimeVar>(QStringLiteral("When"), FHeadLevel);
  const TDateTime Before = Now();
  When->Initialize();
  const TDateTime At = When->AsDateTime();
  EXPECT_GE(At, Before);
  EXPECT_LE(At, Now());
  EXPECT_EQ(When->DataLast()->AsDateTime(), At);
  UpdateLevel(FHeadLevel);
  EXPECT_EQ(When->AsDateTime(), At);
}

// At design time Initialize leaves the variable stale, so the first read computes a sample value
// of 1, and a second read returns it again without counting.
TEST_F(JexDBVarTest, AtDesignTimeTheFirstReadShowsADesignValue) {
  FOwner->SetDesigning(true);
  auto* Pages = AddVar<TJexPageVar>(QStringLiteral("Pages"), FPageHeadLevel);
  Pages->Initialize();
  EXPECT_EQ(Pages->UpdateMode(), umNeedUpdate);
  EXPECT_EQ(Pages->AsInteger(), 1);
  EXPECT_EQ(Pages->AsInteger(), 1);
  // The database variable reads the current row once and keeps it after Next, until Initialize
  // reads row two, which is all nulls.
  TJexDBVar* Name = DBVar(QStringLiteral("Name"));
  EXPECT_EQ(Name->AsString(), QStringLiteral("Ann"));
  FData->Next();
  EXPECT_EQ(Name->AsString(), QStringLiteral("Ann")); // current until the next Initialize
  Name->Initialize();
  EXPECT_TRUE(Name->IsNull());
  // While a run uses it, Initialize leaves the update to the run.
  Pages->SetRunning(true);
  Pages->Initialize();
  EXPECT_EQ(Pages->UpdateMode(), umNoUpdate);
  EXPECT_EQ(Pages->AsInteger(), 0);
}

// Leaving a run initialises again, dropping the 4 to 0. A second SetRunning(false) changes
// nothing, so the 4 set again survives.
TEST_F(JexVarTest, StoppingARunInitialisesAgain) {
  auto* V = AddVar<TJexExprVar>(QStringLiteral("Run1"), FDetailLevel);
  V->SetDataType(dtypeInteger);
  V->SetRunning(true);
  V->Initialize();
  V->SetAsInteger(4);
  V->SetRunning(false);
  EXPECT_FALSE(V->Running());
  EXPECT_EQ(V->AsInteger(), 0);
  V->SetAsInteger(4);
  V->SetRunning(false); // unchanged: nothing happens
  EXPECT_EQ(V->AsInteger(), 4);
}

// ResetData acts only on a stale variable; it then nulls the value and marks it current.
TEST_F(JexVarTest, ResetDataMakesAStaleVariableNull) {
  auto* V = AddVar<TJexExprVar>(QStringLiteral("R"), FDetailLevel);
  V->SetDataType(dtypeInteger);
  V->Initialize();
  V->SetAsInteger(3);
  V->ResetData(); // current: nothing happens
  EXPECT_EQ(V->AsInteger(), 3);
  V->SetUpdateMode(umNeedUpdate);
  V->ResetData();
  EXPECT_EQ(V->UpdateMode(), umNoUpdate);
  EXPECT_TRUE(V->IsNull());
  EXPECT_EQ(V->AsInteger(), 0);
}

// The page lists every variable in VarList and totals also in TotalVars; unparenting the total
// removes it there.
TEST_F(JexVarTest, VariablesAndLevelsRegisterWithTheirPage) {
  auto* V = AddVar<TJexExprVar>(QStringLiteral("Reg"), FDetailLevel);
  auto* T = AddVar<TJexTotalvar>(QStringLiteral("Tot"), FDetailLevel);
  EXPECT_NE(std::find(FPage->VarList().begin(), FPage->VarList().end(), V), FPage->VarList().end());
  EXPECT_EQ(FPage->TotalVars().size(), 1u);
  T->SetParent(nullptr);
  EXPECT_TRUE(FPage->TotalVars().empty());
  EXPECT_EQ(FPage->Levels().size(), 3u);

  // A level accepts only a page.
  auto* Band = FPage->Detail();
  auto* Level = TComponent::Create<TJexLevel>(FOwner.get());
  // The refused SetParent raises EAbort and leaves the level with no parent or page.
  EXPECT_THROW(Level->SetParent(Band), EAbort);
  EXPECT_EQ(Level->Parent(), nullptr);
  EXPECT_EQ(Level->Page(), nullptr);

  // Removing a level clears the variables' references to it.
  FDetailLevel->Free();
  EXPECT_EQ(V->UpdateLevel(), nullptr);
  // The page's level list shrinks from 3 to 2.
  EXPECT_EQ(FPage->Levels().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Totals

class JexTotalvarTest : public JexVarTest {
protected:
  // GroupLevel is a fourth level, index 3, with no band. Amount yields FValue, or null, as Feed
  // sets them. Total is initialised after its variable is set, and then holds aggregates for each
  // level that exists.
  void SetUp() override {
    JexVarTest::SetUp();
    FGroupLevel = AddLevel(QStringLiteral("GroupLevel"));
    FAmount = AddVar<TJexExprVar>(QStringLiteral("Amount"), FDetailLevel);
    FAmount->SetDataType(dtypeFloat);
    FAmount->Initialize();
    FAmount->OnGetData = [this](TJexVar* V) {
      if (FNull)
        V->SetIsNull(true);
      else
        V->SetAsFloat(FValue);
    };
    FTotal = AddVar<TJexTotalvar>(QStringLiteral("Total"), FDetailLevel);
    FTotal->SetVariable(FAmount);
    FTotal->Initialize();
  }
  // One detail record. The values are set before the update so Amount's handler reads them.
  void Feed(double Value, bool Null = false) {
    FValue = Value;
    FNull = Null;
    UpdateLevel(FDetailLevel);
  }
  // Reads the aggregate of the given type that Total keeps for Level, as a float.
  double At(TJexLevel* Level, TJexTotalType Type) {
    return FTotal->Getlevel(Level, Type)->AsFloat();
  }
  // What the page does after printing a band of Level.
  void Printed(TJexLevel* Level) {
    // The reset is only marked here; it takes effect at the next accumulation.
    FTotal->ResetLevel(Level);
    FTotal->UpdateAtlevel(Level);
  }

  TJexLevel* FGroupLevel = nullptr;
  TJexExprVar* FAmount = nullptr;
  TJexTotalvar* FTotal = nullptr;
  double FValue = 0;
  bool FNull = false;
};

// 10 and 20 give the group 30 over 2; after the group footer, 5 starts a new group of 1. The
// detail level is never reset, so it totals all three: sum 35, count 3, max 20, min 5.
TEST_F(JexTotalvarTest, GroupAndReportLevelsKeepTheirOwnAggregates) {
  Feed(10);
  Feed(20);
  EXPECT_EQ(At(FGroupLevel, ttSum), 30);
  EXPECT_EQ(At(FGroupLevel, ttCount), 2);
  Printed(FGroupLevel); // group A's footer
  Feed(5);
  EXPECT_EQ(At(FGroupLevel, ttSum), 5);
  EXPECT_EQ(At(FGroupLevel, ttCount), 1);
  EXPECT_EQ(FTotal->GetLevelLast(FGroupLevel, ttSum)->AsFloat(), 30);
  EXPECT_EQ(At(FDetailLevel, ttSum), 35);
  EXPECT_EQ(At(FDetailLevel, ttCount), 3);
  EXPECT_EQ(At(FDetailLevel, ttMax), 20);
  EXPECT_EQ(At(FDetailLevel, ttMin), 5);
  // Header levels receive nothing.
  EXPECT_EQ(At(FHeadLevel, ttSum), 0);
  EXPECT_EQ(At(FPageHeadLevel, ttCount), 0);
}

// A null counts as a record but adds nothing: 4 and null give count 2, sum 4. With IgnoreNulls the
// next null is skipped, so adding 6 gives count 3, sum 10.
TEST_F(JexTotalvarTest, NullsCountUnlessIgnored) {
  Feed(4);
  Feed(0, true);
  EXPECT_EQ(At(FDetailLevel, ttCount), 2);
  EXPECT_EQ(At(FDetailLevel, ttSum), 4);
  FTotal->SetIgnoreNulls(true);
  Feed(0, true);
  Feed(6);
  EXPECT_EQ(At(FDetailLevel, ttCount), 3);
  EXPECT_EQ(At(FDetailLevel, ttSum), 10);
}

// Sum counts the true values, 3 of the 4 records, while Count counts all four.
TEST_F(JexTotalvarTest, BooleanTotalsCountTheTrueRecords) {
  auto* Flag = AddVar<TJexExprVar>(QStringLiteral("Flag"), FDetailLevel);
  Flag->SetDataType(dtypeBoolean);
  Flag->Initialize();
  bool Next = false;
  Flag->OnGetData = [&](TJexVar* V) { V->SetAsBoolean(Next); };
  FTotal->SetVariable(Flag);
  FTotal->Initialize();
  for (bool B : {true, false, true, true}) {
    Next = B;
    UpdateLevel(FDetailLevel);
  }
  EXPECT_EQ(At(FDetailLevel, ttSum), 3);
  EXPECT_EQ(At(FDetailLevel, ttCount), 4);
}

TEST_F(JexTotalvarTest, CurrencyTotalsAreExact) {
  // Amount and Total are initialised again so the total takes the currency type. Ten times 0.10
  // sums to exactly 1, which repeated double addition of 0.1 does not reach.
  FAmount->SetDataType(dtypeCurrency);
  FAmount->Initialize();
  FTotal->Initialize();
  EXPECT_TRUE(FTotal->IsCurrency());
  EXPECT_EQ(FTotal->DataType(), dtypeCurrency);
  for (int i = 0; i < 10; ++i)
    Feed(0.10);
  TJexData* Sum = FTotal->Getlevel(FDetailLevel, ttSum);
  ASSERT_NE(dynamic_cast<TJexCurrency*>(Sum), nullptr);
  EXPECT_EQ(Sum->AsCurrency(), Currency::FromInt(1));
}

TEST_F(JexTotalvarTest, ResetsAndReversalsFollowTheMarks) {
  // 1+2 = 3. The marked reset waits until ResetMarkedLevel clears it to 0, and Feed(4) gives 4. A
  // reset marked before Feed(8) clears the 4 before adding, giving 8. ReverseUpdate undoes that
  // record, giving 4 again.
  Feed(1);
  Feed(2);
  FTotal->ResetLevel(FGroupLevel);
  EXPECT_EQ(At(FGroupLevel, ttSum), 3); // the mark waits for the next accumulation
  FTotal->ResetMarkedLevel(FGroupLevel);
  EXPECT_EQ(At(FGroupLevel, ttSum), 0);
  Feed(4);
  FTotal->ResetLevel(FGroupLevel);
  Feed(8); // the record that triggers the reset is the first value after it
  EXPECT_EQ(At(FGroupLevel, ttSum), 8);
  FTotal->ReverseUpdate();
  EXPECT_EQ(At(FGroupLevel, ttSum), 4);
  // ResetAtlevel clears the detail aggregates at once, without a mark.
  FTotal->ResetAtlevel(FDetailLevel);
  EXPECT_EQ(At(FDetailLevel, ttSum), 0);
  // A pending reset is applied by ResetData of a stale total.
  FTotal->ResetLevel(FGroupLevel);
  FTotal->SetUpdateMode(umNeedUpdate);
  FTotal->ResetData();
  EXPECT_EQ(At(FGroupLevel, ttSum), 0);
}

TEST_F(JexTotalvarTest, GenericReadsAndForeignLevelsFailClearly) {
  // A total keeps many values, one per level and type, so generic reads fail and name the total.
  EXPECT_EQ(Message([&] { FTotal->AsString(); }),
            QStringLiteral("Invalid access to totalvar: Total"));
  EXPECT_EQ(Message([&] { FTotal->IsNull(); }),
            QStringLiteral("Invalid access to totalvar: Total"));
  // Late is the fifth level, index 4, which explains the number in the message.
  TJexLevel* Late = AddLevel(QStringLiteral("Late")); // after Initialize: no aggregate yet
  EXPECT_EQ(Message([&] { FTotal->Getlevel(Late, ttSum); }),
            QStringLiteral("Level 4 is not a level of totalvar: Total"));
  EXPECT_EQ(Message([&] { FTotal->ResetLevel(nullptr); }),
            QStringLiteral("No level given for totalvar: Total"));
  // Initialising again creates Late's aggregate, which starts at 0.
  FTotal->Initialize();
  EXPECT_EQ(At(Late, ttSum), 0);
}

TEST_F(JexTotalvarTest, AtDesignTimeAnInactiveVariableCountsAZero) {
  FOwner->SetDesigning(true);
  // Idle is never initialised, so it is inactive at design time.
  auto* Idle = AddVar<TJexExprVar>(QStringLiteral("Idle"), FDetailLevel);
  Idle->SetDataType(dtypeFloat);
  Idle->OnGetData = [](TJexVar* V) { V->SetAsFloat(5); };
  EXPECT_FALSE(Idle->Active());
  FTotal->SetVariable(Idle);
  FTotal->Initialize();
  EXPECT_EQ(FTotal->UpdateMode(), umNeedUpdate);
  // The first read accumulates once; the variable is initialised on the way.
  EXPECT_EQ(At(FDetailLevel, ttCount), 1);
  // The count is 1 but the sum stays 0: the 5 from Idle's handler is not taken.
  EXPECT_EQ(At(FDetailLevel, ttSum), 0);
  EXPECT_TRUE(Idle->Initialized());
}

// Two totals feed each other. After SetInitialized(false), FTotal reports float and is inactive.
TEST_F(JexTotalvarTest, ATotalOfATotalFailsClearly) {
  auto* Other = AddVar<TJexTotalvar>(QStringLiteral("Other"), FDetailLevel);
  Other->SetVariable(FTotal);
  FTotal->SetVariable(Other); // a circle of totals
  FTotal->SetInitialized(false);
  EXPECT_EQ(FTotal->DataType(), dtypeFloat);
  EXPECT_FALSE(FTotal->Active());
  Other->Initialize();
  Other->SetUpdateMode(umNeedUpdate);
  // Other reads FTotal as a plain value, which fails as every generic read of a total does.
  EXPECT_EQ(Message([&] { Other->UpdateData(); }),
            QStringLiteral("Invalid access to totalvar: Total"));
}

TEST_F(JexTotalvarTest, ActiveAndTypeFollowTheTotalledVariable) {
  EXPECT_TRUE(FTotal->Active());
  EXPECT_EQ(FTotal->DataType(), dtypeFloat);
  // Freeing the totalled variable clears the total's reference and makes it inactive.
  FAmount->Free();
  EXPECT_EQ(FTotal->Variable(), nullptr);
  EXPECT_FALSE(FTotal->Active());
  // Without a variable every update counts a 0.
  FTotal->Initialize();
  UpdateLevel(FDetailLevel);
  UpdateLevel(FDetailLevel);
  EXPECT_EQ(At(FDetailLevel, ttCount), 2);
  EXPECT_EQ(At(FDetailLevel, ttSum), 0);
}

// ---------------------------------------------------------------------------------------------
// Form files

TEST_F(JexVarTest, FormFilesCarryIdAutoVarAndHeaderLevels) {
  auto* V = AddVar<TJexExprVar>(QStringLiteral("Expr1"), FDetailLevel);
  V->SetDataType(dtypeCurrency);
  V->SetAutoVar(true);
  // In the expected text DetailLevel has no IsHeader line, so only a true value is written.
  const QString Text = WriteComponentToText(FOwner.get());
  EXPECT_TRUE(Text.contains(QStringLiteral("      object Expr1: TJexExprVar\n"
                                           "        Left = 0\n"
                                           "        Top = 0\n"
                                           "        Width = 0\n"
                                           "        Height = 0\n"
                                           "        DataType = dtypeCurrency\n"
                                           "        UpdateLevel = DetailLevel\n"
                                           "        AutoVar = True\n"
                                           "        ID = vidExprVar\n"
                                           "      end\n")))
      << Text.toStdString();
  // Only header levels write IsHeader.
  EXPECT_TRUE(Text.contains(QStringLiteral("      object HeadLevel: TJexLevel\n"
                                           "        Left = 0\n"
                                           "        Top = 0\n"
                                           "        Width = 0\n"
                                           "        Height = 0\n"
                                           "        IsHeader = True\n"
                                           "      end\n")));
  EXPECT_TRUE(Text.contains(QStringLiteral("      object DetailLevel: TJexLevel\n"
                                           "        Left = 0\n"
                                           "        Top = 0\n"
                                           "        Width = 0\n"
                                           "        Height = 0\n"
                                           "      end\n")));

  // Reading into a new form resolves UpdateLevel by name to the copy's own DetailLevel.
  TComponentPtr<TForm> Copy(TComponent::Create<TForm>(nullptr));
  ReadComponentFromText(Text, Copy.get());
  auto* Read = dynamic_cast<TJexExprVar*>(Copy->FindComponent(QStringLiteral("Expr1")));
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Read->Id(), vidExprVar);
  EXPECT_TRUE(Read->AutoVar());
  EXPECT_EQ(Read->DataType(), dtypeCurrency);
  EXPECT_EQ(Read->UpdateLevel(), Copy->FindComponent(QStringLiteral("DetailLevel")));
  auto* Head = dynamic_cast<TJexLevel*>(Copy->FindComponent(QStringLiteral("HeadLevel")));
  ASSERT_NE(Head, nullptr);
  EXPECT_TRUE(Head->IsHeader());
}

TEST_F(JexVarTest, ReadingAFormChecksTheIdAndGivesDefaultLevels) {
  // Field1 gives its ID in capitals and no UpdateLevel, while When and Pages give neither.
  const QString Form = QStringLiteral("object Root: TForm\n"
                                      "  object Report1: TJexReport\n"
                                      "    object ReportPage: TJexGrouppage\n"
                                      "      Head = HeadBand\n"
                                      "      Detail = DetailBand\n"
                                      "      PageHead = PageHeadBand\n"
                                      "      object HeadBand: TJexBand\n"
                                      "        Updatelevel = HeadLevel\n"
                                      "      end\n"
                                      "      object PageHeadBand: TJexBand\n"
                                      "        Updatelevel = PageHeadLevel\n"
                                      "      end\n"
                                      "      object DetailBand: TJexBand\n"
                                      "        Updatelevel = DetailLevel\n"
                                      "      end\n"
                                      "      object HeadLevel: TJexLevel\n"
                                      "        IsHeader = True\n"
                                      "      end\n"
                                      "      object PageHeadLevel: TJexLevel\n"
                                      "      end\n"
                                      "      object DetailLevel: TJexLevel\n"
                                      "      end\n"
                                      "      object Field1: TJexDBVar\n"
                                      "        ID = VIDDBVAR\n"
                                      "      end\n"
                                      "      object When: TJexDateTimeVar\n"
                                      "      end\n"
                                      "      object Pages: TJexPageVar\n"
                                      "      end\n"
                                      "    end\n"
                                      "  end\n"
                                      "end\n");
  TComponentPtr<TForm> Root(TComponent::Create<TForm>(nullptr));
  ReadComponentFromText(Form, Root.get());
  auto Find = [&](const char* Name) { return Root->FindComponent(QString::fromLatin1(Name)); };
  auto* Field = dynamic_cast<TJexDBVar*>(Find("Field1"));
  ASSERT_NE(Field, nullptr);
  // The capitalised ID still reads as vidDBVar.
  EXPECT_EQ(Field->Id(), vidDBVar);
  // With no UpdateLevel in the text, the database variable gets the detail level, the date-time
  // variable the report head's level and the page variable the page head's level.
  EXPECT_EQ(Field->UpdateLevel(), Find("DetailLevel"));
  EXPECT_EQ(dynamic_cast<TJexVar*>(Find("When"))->UpdateLevel(), Find("HeadLevel"));
  EXPECT_EQ(dynamic_cast<TJexVar*>(Find("Pages"))->UpdateLevel(), Find("PageHeadLevel"));
  EXPECT_TRUE(dynamic_cast<TJexLevel*>(Find("HeadLevel"))->IsHeader());

  // An ID name outside TJexVarId makes reading fail, with a message naming it.
  QString Bad = Form;
  Bad.replace(QStringLiteral("VIDDBVAR"), QStringLiteral("vidNoSuch"));
  TComponentPtr<TForm> Other(TComponent::Create<TForm>(nullptr));
  EXPECT_TRUE(Message([&] {
                ReadComponentFromText(Bad, Other.get());
              }).contains(QStringLiteral("Cannot find vidNoSuch in TJexVarId")));
}

} // namespace
