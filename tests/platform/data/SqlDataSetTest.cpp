// The SQL data set on a real SQLite file, checked against the same rows held by an in-memory data
// set: every column type, nulls, 64-bit integers, exact decimals, dates, memos and blobs; then
// the SQL data set's own failures, connections and form-file persistence.
#include "DataTestSupport.h"
#include "SqlDataSetTestTable.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormFiles.h"
#include "platform/rtl/Lists.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <limits>
#include <map>
#include <sys/stat.h>

using namespace platform;

namespace {

using sqltest::MakeDatabase;

// The same rows as an in-memory data set.
TDataSet* MakeMemItems(TComponent* owner) {
  auto* ds = TComponent::Create<TMemDataSet>(owner);
  TFieldDefs* d = ds->FieldDefs();
  d->Add(QStringLiteral("Id"), ftLargeint);
  d->Add(QStringLiteral("Small"), ftSmallint);
  d->Add(QStringLiteral("Big"), ftLargeint);
  d->Add(QStringLiteral("Flag"), ftBoolean);
  d->Add(QStringLiteral("Ratio"), ftFloat);
  d->Add(QStringLiteral("Price"), ftCurrency);
  d->Add(QStringLiteral("Amount"), ftBCD, 2)->SetPrecision(12);
  d->Add(QStringLiteral("Exact"), ftFMTBcd, 6)->SetPrecision(30);
  d->Add(QStringLiteral("Born"), ftDate);
  d->Add(QStringLiteral("Alarm"), ftTime);
  d->Add(QStringLiteral("Stamp"), ftDateTime);
  d->Add(QStringLiteral("Name"), ftString, 30);
  d->Add(QStringLiteral("Note"), ftWideString);
  d->Add(QStringLiteral("Memo"), ftMemo);
  d->Add(QStringLiteral("Data"), ftBlob);
  d->Add(QStringLiteral("Pic"), ftGraphic);
  ds->CreateDataSet();
  ds->AppendRecord({1, -32768, std::numeric_limits<qlonglong>::max(), true, 0.1, 1234.5,
                    QStringLiteral("-0.05"), QStringLiteral("123456789.123456"),
                    QDate(1999, 12, 31), QTime(23, 59, 58, 250),
                    QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QStringLiteral("Zo\u00EB"),
                    QStringLiteral("note"), QStringLiteral("first\nsecond"),
                    QByteArray("\x00\xFF\x10", 3), QByteArray("\x89PNG")});
  ds->AppendRecord({2});
  ds->AppendRecord({3, 7, 3000000000LL, false, -2.5, 0.0, QStringLiteral("99999999.99"),
                    QStringLiteral("-0.000001"), QDate(1900, 3, 1), QTime(0, 0),
                    QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QStringLiteral("B"), QString(""),
                    QStringLiteral("x"), QVariant(), QVariant()});
  ds->First();
  return ds;
}

enum class TKind { Sql, Mem };

class ItemsTest : public ::testing::TestWithParam<TKind> {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FPath = FDir.filePath(QStringLiteral("items.db"));
    MakeDatabase(FPath);
    if (GetParam() == TKind::Sql) {
      auto* sql = TComponent::Create<TSqlDataSet>(FOwner.get());
      sql->SetDatabaseName(FPath);
      sql->SQL()->SetText(QStringLiteral("SELECT * FROM Items ORDER BY Id"));
      sql->Open();
      FData = sql;
    } else {
      FData = MakeMemItems(FOwner.get());
    }
    FData->SetName(QStringLiteral("Items"));
  }

  datatest::TPinnedSettings FSettings;
  QTemporaryDir FDir;
  QString FPath;
  datatest::TOwnerPtr FOwner = datatest::MakeOwner();
  TDataSet* FData = nullptr;
};

enum class TRead {
  IsNull,
  AsString,
  DisplayText,
  AsLargeInt,
  AsCurrencyRaw,
  AsDateTime,
  Stamp,
  AsBoolean,
  Bytes,
  Type
};

struct TCheck {
  const char* Name;
  int Row; // 0-based
  const char* Field;
  TRead Read;
  const char* Expected;
};

constexpr TCheck Checks[] = {
    {"id is 64-bit", 0, "Id", TRead::Type, "Largeint"},
    {"big at the top of 64 bits", 0, "Big", TRead::AsLargeInt, "9223372036854775807"},
    {"big as text", 0, "Big", TRead::AsString, "9223372036854775807"},
    {"big past 32 bits", 2, "Big", TRead::AsLargeInt, "3000000000"},
    {"smallint type", 0, "Small", TRead::Type, "SmallInt"},
    {"smallint minimum", 0, "Small", TRead::AsLargeInt, "-32768"},
    {"boolean true", 0, "Flag", TRead::AsString, "True"},
    {"boolean false", 2, "Flag", TRead::AsBoolean, "false"},
    {"float", 0, "Ratio", TRead::AsString, "0.1"},
    {"float negative", 2, "Ratio", TRead::AsString, "-2.5"},
    {"money type", 0, "Price", TRead::Type, "Currency"},
    {"money shown", 0, "Price", TRead::DisplayText, "$1,234.50"},
    {"zero money is not null", 2, "Price", TRead::IsNull, "false"},
    {"decimal(12,2) type", 0, "Amount", TRead::Type, "BCD"},
    {"decimal exact amount", 0, "Amount", TRead::AsCurrencyRaw, "-500"},
    {"decimal large", 2, "Amount", TRead::AsString, "99999999.99"},
    {"decimal(30,6) type", 0, "Exact", TRead::Type, "FMTBcd"},
    {"fmtbcd fifteen digits", 0, "Exact", TRead::AsString, "123456789.123456"},
    {"fmtbcd tiny", 2, "Exact", TRead::AsString, "-0.000001"},
    {"date shown", 0, "Born", TRead::AsString, "12/31/1999"},
    {"date serial", 0, "Born", TRead::AsDateTime, "36525"},
    {"date in 1900", 2, "Born", TRead::AsDateTime, "61"},
    {"time with milliseconds", 0, "Alarm", TRead::Stamp, "1899-12-30 23:59:58.250"},
    {"time shown", 0, "Alarm", TRead::AsString, "11:59:58 PM"},
    {"midnight time", 2, "Alarm", TRead::Stamp, "1899-12-30 00:00:00.000"},
    {"datetime", 0, "Stamp", TRead::Stamp, "2024-02-29 13:45:30.000"},
    {"datetime with T", 2, "Stamp", TRead::Stamp, "2024-01-01 00:00:00.000"},
    {"datetime shown", 0, "Stamp", TRead::AsString, "2/29/2024 1:45:30 PM"},
    {"varchar type", 0, "Name", TRead::Type, "String"},
    {"varchar text", 0, "Name", TRead::AsString, "Zo\xC3\xAB"},
    {"text type", 0, "Note", TRead::Type, "WideString"},
    {"empty text is not null", 2, "Note", TRead::IsNull, "false"},
    {"memo type", 0, "Memo", TRead::Type, "Memo"},
    {"memo text", 0, "Memo", TRead::AsString, "first\nsecond"},
    {"memo shown", 0, "Memo", TRead::DisplayText, "(MEMO)"},
    {"blob bytes", 0, "Data", TRead::Bytes, "00ff10"},
    {"empty blob is null", 2, "Data", TRead::IsNull, "true"},
    {"graphic type", 0, "Pic", TRead::Type, "Graphic"},
    {"graphic bytes", 0, "Pic", TRead::Bytes, "89504e47"},
    {"graphic shown", 0, "Pic", TRead::DisplayText, "(GRAPHIC)"},
    {"null memo shown", 1, "Memo", TRead::DisplayText, "(memo)"},
    {"null date text", 1, "Born", TRead::AsString, ""},
    {"null integer", 1, "Big", TRead::AsLargeInt, "0"},
};

QString ReadAs(TField* f, TRead read) {
  switch (read) {
  case TRead::IsNull:
    return f->IsNull() ? QStringLiteral("true") : QStringLiteral("false");
  case TRead::AsString:
    return f->AsString();
  case TRead::DisplayText:
    return f->DisplayText();
  case TRead::AsLargeInt:
    return QString::number(f->AsLargeInt());
  case TRead::AsCurrencyRaw:
    return QString::number(f->AsCurrency().Raw());
  case TRead::AsDateTime:
    return QString::number(f->AsDateTime(), 'g', 17);
  case TRead::Stamp:
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f->AsDateTime());
  case TRead::AsBoolean:
    return f->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
  case TRead::Bytes:
    return QString::fromLatin1(static_cast<TBlobField*>(f)->AsBytes().toHex());
  case TRead::Type:
    return FieldTypeName(f->DataType());
  }
  return {};
}

TEST_P(ItemsTest, EveryColumnTypeReadsTheSame) {
  ASSERT_EQ(FData->RecordCount(), 3);
  for (const auto& c : Checks) {
    FData->SetRecNo(c.Row + 1);
    TField* f = FData->FieldByName(QString::fromLatin1(c.Field));
    EXPECT_EQ(ReadAs(f, c.Read), QString::fromUtf8(c.Expected)) << c.Name;
  }
  EXPECT_EQ(FData->FieldByName(QStringLiteral("Name"))->Size(), 30);
}

TEST_P(ItemsTest, NullsAreNullInEveryColumn) {
  FData->SetRecNo(2);
  for (int i = 1; i < FData->FieldCount(); ++i) {
    TField* f = FData->Fields()->Fields(i);
    EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
    EXPECT_FALSE(f->AsVariant().isValid()) << f->FieldName().toStdString();
  }
}

TEST_P(ItemsTest, IteratesWithRecordCount) {
  std::vector<qlonglong> ids;
  TField* id = FData->FieldByName(QStringLiteral("Id"));
  for (FData->First(); !FData->Eof(); FData->Next())
    ids.push_back(id->AsLargeInt());
  EXPECT_EQ(ids, (std::vector<qlonglong>{1, 2, 3}));
  FData->Last();
  FData->Prior();
  EXPECT_EQ(id->AsInteger(), 2);
}

TEST_P(ItemsTest, DataLinksHearOpenAndClose) {
  auto* source = TComponent::Create<TDataSource>(FOwner.get());
  source->SetDataSet(FData);
  datatest::TCountingLink link;
  link.SetDataSource(source);
  FData->Close();
  FData->Open();
  FData->Close();
  EXPECT_EQ(link.ActiveSeen, (std::vector<bool>{true, false, true, false}));
}

TEST_P(ItemsTest, LargeValuesRefuseNarrowReads) {
  FData->First();
  TField* big = FData->FieldByName(QStringLiteral("Big"));
  EXPECT_THROW((void)big->AsInteger(), EDatabaseError);
  EXPECT_EQ(big->AsFloat(), 9223372036854775807.0);
}

INSTANTIATE_TEST_SUITE_P(BothDataSets, ItemsTest, ::testing::Values(TKind::Sql, TKind::Mem),
                         [](const auto& info) {
                           return info.param == TKind::Sql ? std::string("Sql")
                                                           : std::string("Mem");
                         });

class SqlDataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FPath = FDir.filePath(QStringLiteral("items.db"));
  }

  TSqlDataSet* Make(const QString& sql) {
    auto* ds = TComponent::Create<TSqlDataSet>(FOwner.get());
    ds->SetName(QStringLiteral("Orders"));
    ds->SetDatabaseName(FPath);
    ds->SQL()->SetText(sql);
    return ds;
  }

  static QString ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return QStringLiteral("(no error)");
  }

  datatest::TPinnedSettings FSettings;
  QTemporaryDir FDir;
  QString FPath;
  datatest::TOwnerPtr FOwner = datatest::MakeOwner();
};

TEST_F(SqlDataSetTest, BadQueriesRaiseTheDatabasesMessage) {
  MakeDatabase(FPath);
  TSqlDataSet* ds = Make(QStringLiteral("SELECT * FROM Missing"));
  const QString message = ErrorOf([&] { ds->Open(); });
  EXPECT_TRUE(message.startsWith(QStringLiteral("Orders: "))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("no such table: Missing"))) << message.toStdString();
  EXPECT_FALSE(ds->Active());
  EXPECT_FALSE(QSqlDatabase::contains(ds->ConnectionName())) << "the failed connection is gone";
  ds->SQL()->SetText(QStringLiteral("SELEC Id FROM Items"));
  EXPECT_TRUE(ErrorOf([&] { ds->Open(); }).contains(QStringLiteral("syntax error")));
  ds->SQL()->Clear();
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }), QStringLiteral("Orders: No SQL statement available"));
}

// The folder's files and their bytes.
std::map<QString, QByteArray> FolderBytes(const QString& Folder) {
  std::map<QString, QByteArray> files;
  for (const QFileInfo& info : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile file(info.filePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    files[info.fileName()] = file.readAll();
  }
  return files;
}

// A statement that would change the database, its schema or files never runs: it is refused
// with its own text before it runs, and the folder stays as it was.
TEST_F(SqlDataSetTest, StatementsThatWriteAreRefusedBeforeTheyRun) {
  MakeDatabase(FPath);
  static constexpr const char* Statements[] = {
      "DELETE FROM Items",
      "INSERT INTO Items (Id) VALUES (99)",
      "UPDATE Items SET Id = 0",
      "DROP TABLE Items",
      "CREATE TABLE Other (x)",
      "VACUUM INTO 'copy.db'",
      "ATTACH 'other.db' AS other",
      "PRAGMA user_version = 7",
      "BEGIN",
      "INSERT INTO Items (Id) VALUES (98) RETURNING Id",
      "WITH d AS (SELECT 1) DELETE FROM Items",
  };
  const auto before = FolderBytes(FDir.path());
  TSqlDataSet* ds = Make(QString());
  for (const char* statement : Statements) {
    SCOPED_TRACE(statement);
    ds->SQL()->SetText(QString::fromLatin1(statement));
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              QStringLiteral("Orders: The SQL statement is not a query: a data set only reads "
                             "(SELECT), it does not run \"%1\"")
                  .arg(QLatin1String(statement)));
    EXPECT_FALSE(ds->Active());
  }
  // Only the first of several statements would be prepared: they are refused as a whole, and
  // the message names them; comments after one statement do not make another.
  ds->SQL()->SetText(QStringLiteral("SELECT 1; DELETE FROM Items"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: The SQL text holds more than one statement: a data set runs "
                           "one query, it does not run \"SELECT 1; DELETE FROM Items\""));
  EXPECT_EQ(FolderBytes(FDir.path()), before);
  ds->SQL()->SetText(QStringLiteral("SELECT COUNT(*) AS N FROM Items; -- all of them\n;"));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
  EXPECT_EQ(FolderBytes(FDir.path()), before);
}

// A "file:" URI names its file as a path does: a missing one is refused and not made, an
// existing one opens read-only: a URI that asks to write is refused by SQLite.
TEST_F(SqlDataSetTest, FileUrisAreCheckedAndOpenReadOnly) {
  TSqlDataSet* ds = Make(QStringLiteral("SELECT COUNT(*) AS N FROM Items"));
  const QString missing = QStringLiteral("file:%1?mode=rwc").arg(FPath);
  ds->SetDatabaseName(missing);
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Database file '%1' does not exist").arg(missing));
  EXPECT_FALSE(QFileInfo::exists(FPath));
  MakeDatabase(FPath);
  const auto before = FolderBytes(FDir.path());
  ds->SetDatabaseName(QStringLiteral("file://%1?mode=rw").arg(FPath));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }), QStringLiteral("Orders: access mode not allowed: rw"));
  ds->SetDatabaseName(QStringLiteral("file://%1?mode=ro").arg(FPath));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
  ds->Close();
  EXPECT_EQ(FolderBytes(FDir.path()), before);
  ds->SetDatabaseName(QStringLiteral("file:%1").arg(FPath));
  ds->SQL()->SetText(QStringLiteral("SELECT * FROM Items"));
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(SqlDataSetTest, MissingDatabaseFileIsNotCreated) {
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Database file '%1' does not exist").arg(FPath));
  EXPECT_FALSE(QFileInfo::exists(FPath));
  ds->SetDatabaseName(QString());
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }), QStringLiteral("Orders: No database name given"));
  ds->SetDatabaseName(FPath);
  ds->SetDriverName(QStringLiteral("QNOSUCHDRIVER"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Database driver 'QNOSUCHDRIVER' is not available"));
}

TEST_F(SqlDataSetTest, BadStoredValuesFailOnReadNamingTheRecord) {
  MakeDatabase(FPath, {"INSERT INTO Items (Id, Big, Born, Flag) VALUES (4, 'abc', 'tomorrow', "
                       "'perhaps')"});
  TSqlDataSet* ds = Make(QStringLiteral("SELECT Id, Big, Born, Flag FROM Items ORDER BY Id"));
  ds->Open();
  ds->Last();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("Id"))->AsInteger(), 4) << "other fields still read";
  EXPECT_EQ(ErrorOf([&] { (void)ds->FieldByName(QStringLiteral("Born"))->AsDateTime(); }),
            QStringLiteral("Field 'Born', record 4: 'tomorrow' is not a valid ISO 8601 date "
                           "(expected YYYY-MM-DD)"));
  EXPECT_EQ(ErrorOf([&] { (void)ds->FieldByName(QStringLiteral("Big"))->AsString(); }),
            QStringLiteral("Field 'Big', record 4: 'abc' is not a valid integer"));
  EXPECT_EQ(ErrorOf([&] { (void)ds->FieldByName(QStringLiteral("Flag"))->AsBoolean(); }),
            QStringLiteral("Field 'Flag', record 4: 'perhaps' is not a valid boolean (expected "
                           "0, 1, true or false)"));
}

TEST_F(SqlDataSetTest, EachDataSetHasItsOwnConnectionWhileOpen) {
  MakeDatabase(FPath);
  TSqlDataSet* a = Make(QStringLiteral("SELECT Id FROM Items"));
  auto* b = TComponent::Create<TSqlDataSet>(FOwner.get());
  b->SetDatabaseName(FPath);
  b->SQL()->SetText(QStringLiteral("SELECT Name, Id FROM Items WHERE Id > 1"));
  a->Open();
  b->Open();
  EXPECT_NE(a->ConnectionName(), b->ConnectionName());
  EXPECT_TRUE(QSqlDatabase::contains(a->ConnectionName()));
  EXPECT_EQ(a->RecordCount(), 3);
  EXPECT_EQ(b->RecordCount(), 2);
  a->Close();
  EXPECT_FALSE(QSqlDatabase::contains(a->ConnectionName()));
  const QString bName = b->ConnectionName();
  b->Free();
  EXPECT_FALSE(QSqlDatabase::contains(bName));
  a->Open();
  EXPECT_THROW(a->SetDatabaseName(QStringLiteral("x")), EDatabaseError) << "refused while open";
}

TEST_F(SqlDataSetTest, FieldNamesWithoutOpeningAndSqlChangesClose) {
  MakeDatabase(FPath);
  TSqlDataSet* ds = Make(QStringLiteral("SELECT Id, Name AS Title, Id FROM Items"));
  TStringList names;
  ds->GetFieldNames(&names);
  EXPECT_EQ(names.CommaText(), QStringLiteral("Id,Title,Id_1"));
  EXPECT_FALSE(ds->Active());
  EXPECT_FALSE(QSqlDatabase::contains(ds->ConnectionName()));
  EXPECT_EQ(ds->FieldDefs()->Find(QStringLiteral("title"))->DataType(), ftString);
  ds->Open();
  ds->SQL()->SetText(QStringLiteral("SELECT Id FROM Items"));
  EXPECT_FALSE(ds->Active()) << "a new statement closes the data set";
  ds->Open();
  EXPECT_EQ(ds->FieldCount(), 1);
}

// A BCD field keeps a Currency (15 integer digits, not all of them full): wider decimal columns
// must become exact FMTBcd fields, or their values fail to read.
TEST_F(SqlDataSetTest, DecimalsWiderThanCurrencyStayExact) {
  MakeDatabase(FPath, {"CREATE TABLE Wide (A DECIMAL(18,0), B DECIMAL(18,4), C DECIMAL(15,0), "
                       "D DECIMAL(14,0), E NUMERIC(10,5))",
                       "INSERT INTO Wide VALUES (123456789012345678, 1234.5678, "
                       "999999999999999, 99999999999999, 12345.12345)"});
  TSqlDataSet* ds = Make(QStringLiteral("SELECT * FROM Wide"));
  ds->Open();
  struct TExpect {
    const char* Field;
    TFieldType Type;
    int Precision;
    int Size;
    const char* Text;
  };
  constexpr TExpect Expected[] = {
      {"A", ftFMTBcd, 18, 0, "123456789012345678"}, {"B", ftBCD, 18, 4, "1234.5678"},
      {"C", ftFMTBcd, 15, 0, "999999999999999"},    {"D", ftBCD, 14, 0, "99999999999999"},
      {"E", ftFMTBcd, 10, 5, "12345.12345"},
  };
  for (const TExpect& e : Expected) {
    TField* f = ds->FieldByName(QString::fromLatin1(e.Field));
    const TFieldDef* def = ds->FieldDefs()->Find(QString::fromLatin1(e.Field));
    EXPECT_EQ(f->DataType(), e.Type) << e.Field;
    EXPECT_EQ(def->Precision(), e.Precision) << e.Field;
    EXPECT_EQ(def->Size(), e.Size) << e.Field;
    EXPECT_EQ(f->AsString(), QString::fromLatin1(e.Text)) << e.Field;
  }
}

TEST_F(SqlDataSetTest, ExpressionColumnsTakeTheirValuesType) {
  MakeDatabase(FPath);
  TSqlDataSet* ds =
      Make(QStringLiteral("SELECT COUNT(*) AS N, MAX(Big) AS M, 'x' || Name AS T, 1.5 AS R "
                          "FROM Items"));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->DataType(), ftLargeint);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("M"))->AsLargeInt(),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("T"))->DataType(), ftWideString);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("R"))->AsFloat(), 1.5);
}

// A root for form files.
class TTestDataModule : public TComponent {
  RYX_CLASS(TTestDataModule, TComponent)
};

TEST_F(SqlDataSetTest, FormFileCarriesTheDataSetAndOpensItAfterLoading) {
  MakeDatabase(FPath);
  RegisterDataClasses();
  RegisterClass(TTestDataModule::StaticClass());
  TComponentPtr<TTestDataModule> module(TComponent::Create<TTestDataModule>(nullptr));
  module->SetName(QStringLiteral("Module"));
  auto* ds = TComponent::Create<TSqlDataSet>(module.get());
  ds->SetName(QStringLiteral("Orders"));
  ds->SetDatabaseName(FPath);
  ds->SQL()->SetText(QStringLiteral("SELECT Id FROM Items"));
  ds->Open();
  auto* source = TComponent::Create<TDataSource>(module.get());
  source->SetName(QStringLiteral("OrdersSource"));
  source->SetDataSet(ds);
  const QString text = WriteComponentToText(module.get());
  EXPECT_TRUE(text.contains(QStringLiteral("Active = True"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("DatabaseName = '"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("DriverName"))) << "the default is not stored";
  EXPECT_TRUE(text.contains(QStringLiteral("SQL.Strings = (")));
  EXPECT_TRUE(text.contains(QStringLiteral("DataSet = Orders")));
  module.reset();

  TComponentPtr<TComponent> again(ReadComponentFromText(text));
  auto* read = As<TSqlDataSet>(again->FindComponent(QStringLiteral("Orders")));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Active()) << "opened once loaded";
  EXPECT_EQ(read->RecordCount(), 3);
  EXPECT_EQ(read->DriverName(), QStringLiteral("QSQLITE"));
  auto* readSource = As<TDataSource>(again->FindComponent(QStringLiteral("OrdersSource")));
  EXPECT_EQ(readSource->DataSet(), read);
  EXPECT_EQ(readSource->State(), dsBrowse);
}

TEST_F(SqlDataSetTest, ARelativeDatabaseLiesBesideTheFormFileWhateverTheWorkingFolder) {
  MakeDatabase(FPath);
  RegisterDataClasses();
  RegisterClass(TTestDataModule::StaticClass());
  const QString formFile = FDir.filePath(QStringLiteral("report.rfm"));
  const QString text = QStringLiteral("object Module: TTestDataModule\n"
                                      "  object Orders: TSqlDataSet\n"
                                      "    DatabaseName = 'items.db'\n"
                                      "    SQL.Strings = (\n"
                                      "      'SELECT Id FROM Items')\n"
                                      "    Active = True\n"
                                      "  end\n"
                                      "end\n");
  QTemporaryDir elsewhere;
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  struct TBack {
    QString Folder;
    ~TBack() { QDir::setCurrent(Folder); }
  } back{saved};

  // Opened while the form is read, and again later, from the form file's folder; the name
  // stays as the form has it.
  TComponentPtr<TComponent> module;
  {
    const TFormFileScope reading(formFile);
    module.reset(ReadComponentFromText(text));
  }
  SetFormFileName(module.get(), formFile);
  auto* read = As<TSqlDataSet>(module->FindComponent(QStringLiteral("Orders")));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Active());
  EXPECT_EQ(read->DatabaseName(), QStringLiteral("items.db"));
  read->Close();
  read->Open();
  EXPECT_EQ(read->RecordCount(), 3);
  EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("items.db"))));
  // A relative "file:" URI too.
  read->Close();
  read->SetDatabaseName(QStringLiteral("file:items.db?mode=ro"));
  read->Open();
  EXPECT_EQ(read->RecordCount(), 3);
  EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("items.db"))));

  // A missing file is named as it was looked for.
  read->Close();
  read->SetDatabaseName(QStringLiteral("sub/none.db"));
  EXPECT_EQ(ErrorOf([&] { read->Open(); }),
            QStringLiteral("Orders: Database file '%1' does not exist")
                .arg(FDir.filePath(QStringLiteral("sub/none.db"))));
  // Without a form file, the working folder.
  SetFormFileName(module.get(), QString());
  EXPECT_EQ(ErrorOf([&] { read->Open(); }),
            QStringLiteral("Orders: Database file '%1' does not exist")
                .arg(QDir(elsewhere.path()).absoluteFilePath(QStringLiteral("sub/none.db"))));
}

// A form's query reads tables, views and the schema's description and calls plain functions;
// whatever reaches the library, the connection or the file (fts3_tokenizer calls through the
// pointer it is given, load_extension loads code) is refused before it runs, also from a view
// of the database, naming what and the statement. REGEXP is there only with the driver's option.
TEST_F(SqlDataSetTest, AQueryReadsAndCallsPlainFunctionsOnly) {
  MakeDatabase(FPath, {"CREATE VIRTUAL TABLE ft USING fts3(body)",
                       "INSERT INTO ft VALUES ('apple pie'), ('plum cake')",
                       "CREATE VIEW Pointer AS SELECT hex(fts3_tokenizer('simple')) AS p",
                       "CREATE VIEW Names AS SELECT upper(Name) AS n FROM Items WHERE Id = 1"});
  struct TCase {
    const char* Sql;
    const char* Value; // the first record's first field, when the statement runs
    const char* Error; // after "Orders: ", when it is refused
  };
  static constexpr const char* Refused =
      "The SQL statement uses %1, which a report may not use: \"%2\"";
  static constexpr const char* NotAQuery =
      "The SQL statement is not a query: a data set only reads (SELECT), it does not run \"%2\"";
  constexpr TCase Cases[] = {
      {"SELECT hex(fts3_tokenizer('simple', x'4141414141414141')) || (SELECT count(*) FROM "
       "pragma_table_info('ft'))",
       nullptr, "the function fts3_tokenizer"},
      {"SELECT hex(fts3_tokenizer('simple'))", nullptr, "the function fts3_tokenizer"},
      {"SELECT p FROM Pointer", nullptr, "the function fts3_tokenizer"},
      {"SELECT load_extension('libm.so.6')", nullptr, "the function load_extension"},
      {"SELECT snippet(ft) FROM ft WHERE ft MATCH 'apple'", nullptr, "the function snippet"},
      {"SELECT sqlite_compileoption_get(0)", nullptr, "the function sqlite_compileoption_get"},
      {"SELECT * FROM pragma_journal_mode", nullptr, "PRAGMA journal_mode"},
      {"SELECT * FROM pragma_database_list", nullptr, "PRAGMA database_list"},
      {"PRAGMA journal_mode", nullptr, ""},
      {"PRAGMA writable_schema = 1", nullptr, ""},
      {"SELECT count(*) FROM pragma_table_info('Items')", "16", nullptr},
      {"SELECT name FROM pragma_table_info('ft')", "body", nullptr},
      {"PRAGMA table_info(Items)", "0", nullptr},
      {"SELECT count(*) FROM pragma_index_list('Items')", "0", nullptr},
      {"SELECT body FROM ft WHERE ft MATCH 'plum'", "plum cake", nullptr},
      {"SELECT n FROM Names", "ZO\xC3\xAB", nullptr},
      {"SELECT json_extract('{\"a\": 2}', '$.a') + ('[5]' ->> 0) + abs(-1) + length('ab')", "10",
       nullptr},
      {"SELECT group_concat(Id, '/') FROM (SELECT Id FROM Items ORDER BY Id)", "1/2/3", nullptr},
      {"SELECT printf('%05.1f', Ratio) || coalesce(Note, '-') FROM Items ORDER BY Id", "000.1note",
       nullptr},
      {"SELECT date(Stamp, '+1 day') FROM Items WHERE Id = 1", "2024-03-01", nullptr},
      {"SELECT row_number() OVER (ORDER BY Id DESC) FROM Items ORDER BY Id", "3", nullptr},
      {"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) "
       "SELECT sum(x) FROM n",
       "15", nullptr},
      {"SELECT sum(value) FROM json_each('[1, 2, 3]')", "6", nullptr},
      {"SELECT count(*) FROM sqlite_master WHERE name LIKE 'I%' OR name GLOB 'f?'", "2", nullptr},
  };
  const auto before = FolderBytes(FDir.path());
  TSqlDataSet* ds = Make(QString());
  // A form may ask the driver to allow extensions; the connection still refuses them.
  ds->SetConnectOptions(QStringLiteral("QSQLITE_ENABLE_LOAD_EXTENSION"));
  for (const TCase& c : Cases) {
    const QString sql = QString::fromUtf8(c.Sql);
    SCOPED_TRACE(c.Sql);
    ds->SQL()->SetText(sql);
    if (c.Value) {
      ds->Open();
      EXPECT_EQ(ds->Fields()->Fields(0)->AsString(), QString::fromUtf8(c.Value));
      ds->Close();
      continue;
    }
    QString quoted = sql.simplified();
    if (quoted.size() > 60) quoted = quoted.left(60) + QStringLiteral("...");
    const QString expected = QString::fromLatin1(*c.Error ? Refused : NotAQuery)
                                 .replace(QLatin1String("%1"), QLatin1String(c.Error))
                                 .replace(QLatin1String("%2"), quoted);
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }), QStringLiteral("Orders: ") + expected);
    EXPECT_FALSE(ds->Active());
  }
  // SQLite has no REGEXP of its own; the driver's option adds one.
  ds->SQL()->SetText(QStringLiteral("SELECT count(*) FROM Items WHERE Name REGEXP '^Z'"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }), QStringLiteral("Orders: no such function: REGEXP"));
  ds->SetConnectOptions(QStringLiteral("QSQLITE_ENABLE_REGEXP"));
  ds->Open();
  EXPECT_EQ(ds->Fields()->Fields(0)->AsString(), QStringLiteral("1"));
  ds->Close();
  EXPECT_EQ(FolderBytes(FDir.path()), before);
}

// A database in WAL mode is read without leaving "-wal" and "-shm" files beside it, by a path or
// a URI; one that a writer holds open is read through the writer's log, with what it committed;
// one shipped with the log a writer left is read with what the log holds.
TEST_F(SqlDataSetTest, AWalDatabaseIsReadWithoutLeavingFilesBesideIt) {
  // The folder's name holds what a URI's path escapes.
  const QString folder = FDir.filePath(QStringLiteral("50% ?#"));
  ASSERT_TRUE(QDir().mkpath(folder));
  FPath = folder + QStringLiteral("/items.db");
  MakeDatabase(FPath, {"PRAGMA journal_mode = WAL"});
  const auto before = FolderBytes(folder);
  ASSERT_EQ(before.size(), 1u);
  const QString shipped = FDir.filePath(QStringLiteral("shipped"));
  ASSERT_TRUE(QDir().mkpath(shipped));
  TSqlDataSet* ds = Make(QStringLiteral("SELECT COUNT(*) AS N FROM Items"));
  const QString uriPath = QString(FPath)
                              .replace(u'%', QLatin1String("%25"))
                              .replace(u'?', QLatin1String("%3F"))
                              .replace(u'#', QLatin1String("%23"));
  for (const QString& name : {FPath, QStringLiteral("file:%1?mode=ro").arg(uriPath)}) {
    SCOPED_TRACE(name.toStdString());
    ds->SetDatabaseName(name);
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
    ds->Close();
    EXPECT_EQ(FolderBytes(folder), before);
  }
  {
    QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "wal.writer");
    writer.setDatabaseName(FPath);
    ASSERT_TRUE(writer.open());
    QSqlQuery q(writer);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Items (Id) VALUES (4)")));
    ASSERT_TRUE(QFileInfo::exists(FPath + QStringLiteral("-wal")));
    ds->SetDatabaseName(FPath);
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 4);
    ds->Close();
    // The database as shipped by a writer that left: its log, and no "-shm" file.
    for (const char* suffix : {"", "-wal"})
      ASSERT_TRUE(QFile::copy(FPath + QLatin1String(suffix),
                              shipped + QStringLiteral("/items.db") + QLatin1String(suffix)));
    q.finish();
    writer.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("wal.writer"));
  // Its row that lives only in the log is read, and nothing new is left beside it; a VFS the
  // form's URI names (one that would lock by a folder beside the database) is left out.
  const auto shippedBefore = FolderBytes(shipped);
  ASSERT_EQ(shippedBefore.size(), 2u);
  for (const QString& name :
       {shipped + QStringLiteral("/items.db"),
        QStringLiteral("file:%1/items.db?vfs=unix-dotfile&mode=ro#x").arg(shipped)}) {
    SCOPED_TRACE(name.toStdString());
    ds->SetDatabaseName(name);
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 4);
    ds->Close();
    EXPECT_EQ(FolderBytes(shipped), shippedBefore);
    EXPECT_EQ(QDir(shipped).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("items.db"), QStringLiteral("items.db-wal")}));
  }
}

// A statement runs for at most the statement time limit, whether it computes one row for ever or
// returns rows for ever; the next statement has its own time.
TEST_F(SqlDataSetTest, AStatementEndsAtTheTimeLimit) {
  MakeDatabase(FPath);
  struct TRestore {
    ~TRestore() { TSqlDataSet::SetStatementTimeout(TSqlDataSet::DefaultStatementTimeout); }
  } restore;
  TSqlDataSet::SetStatementTimeout(1);
  constexpr const char* Endless =
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) ";
  TSqlDataSet* ds = Make(QString());
  for (const char* select : {"SELECT count(*) FROM n", "SELECT x, 'row ' || x FROM n"}) {
    SCOPED_TRACE(select);
    ds->SQL()->SetText(QLatin1String(Endless) + QLatin1String(select));
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              QStringLiteral("Orders: canceling statement due to statement timeout"));
    EXPECT_FALSE(ds->Active());
    ds->SQL()->SetText(QStringLiteral("SELECT count(*) FROM Items"));
    ds->Open();
    EXPECT_EQ(ds->Fields()->Fields(0)->AsInteger(), 3);
    ds->Close();
  }
}

// A FIFO (which would block the opening for ever) or a folder is not a database.
TEST_F(SqlDataSetTest, ADatabaseIsARegularFile) {
  const QString fifo = FDir.filePath(QStringLiteral("pipe.db"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  for (const QString& path : {fifo, FDir.path()}) {
    ds->SetDatabaseName(path);
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              QStringLiteral("Orders: Database file '%1' is not a regular file").arg(path));
  }
  ds->SetDatabaseName(QStringLiteral("file:%1").arg(fifo));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Database file 'file:%1' is not a regular file").arg(fifo));
}

// A value or a record past what a data set keeps of one record ends the opening with the record
// (and the field) named, before the value is made: 30 values of 500 MB fail at once. Text counts
// as it is held in memory, 2 bytes a character: 40 million ASCII characters (40 MB stored) are
// too many, 30 million characters of 3 bytes each in UTF-8 (90 MB stored, 60 MB in memory) pass
// the record's bound but not SQLite's for a value as stored, and 30 million ASCII characters
// pass both.
TEST_F(SqlDataSetTest, ARecordHoldsBoundedBytes) {
  MakeDatabase(FPath);
  constexpr const char* Rows =
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 30) ";
  TSqlDataSet* ds = Make(QString::fromLatin1(Rows) + "SELECT x, zeroblob(5e8) AS b FROM n");
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Record 1: a value holds more than 67108864 bytes, the most a "
                           "data set keeps of one record"));
  ds->SQL()->SetText(QString::fromLatin1(Rows) +
                     "SELECT x, zeroblob(IIF(x = 3, 4e7, 1)) AS a, zeroblob(IIF(x = 3, 4e7, 1)) "
                     "AS b FROM n");
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Field 'b', record 3: the record holds more than 67108864 "
                           "bytes in memory (2 bytes a character of text), the most a data set "
                           "keeps of one record"));
  ds->SQL()->SetText(QString::fromLatin1(Rows) + "SELECT x, zeroblob(3e7) AS a FROM n");
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 30);
  ds->Close();

  struct TText {
    const char* Sql;
    const char* Error; // null: the data set opens
  };
  constexpr TText texts[] = {
      {"SELECT printf('%.*c', 40000000, 'a') AS t",
       "Orders: Field 't', record 1: the record holds more than 67108864 bytes in memory (2 bytes "
       "a character of text), the most a data set keeps of one record"},
      {"SELECT replace(printf('%.*c', 30000000, 'a'), 'a', char(8364)) AS t",
       "Orders: Record 1: a value holds more than 67108864 bytes, the most a data set keeps of "
       "one record"},
      {"SELECT printf('%.*c', 30000000, 'a') AS t", nullptr},
  };
  for (const TText& t : texts) {
    SCOPED_TRACE(t.Sql);
    ds->SQL()->SetText(QString::fromLatin1(t.Sql));
    if (t.Error) {
      EXPECT_EQ(ErrorOf([&] { ds->Open(); }), QString::fromLatin1(t.Error));
      continue;
    }
    ds->Open();
    EXPECT_EQ(ds->Fields()->Fields(0)->AsString().size(), 30'000'000);
    ds->Close();
  }
}

} // namespace
