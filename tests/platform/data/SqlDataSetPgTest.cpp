// The SQL data set on a private PostgreSQL server (skipped with the reason where none can start):
// the typed table of the SQLite tests read through both drivers with the same values, values at
// the limits of each server type, time zones, the connection's failures and its form-file
// persistence, passwords taken from the driver's own sources and given (to fake servers that keep
// what arrives) only where the user said, options a form may not set, and statements whose
// transaction is rolled back, that a role that could act as a superuser runs only when allowed,
// and that end at the time limit or when cancelled; a server that goes silent after the login or
// within a statement is cut off.
#include "DataTestSupport.h"
#include "SqlDataSetTestTable.h"
#include "tests/support/FakePgServer.h"
#include "tests/support/PgTestServer.h"

#include "platform/data/DataBounds.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Lists.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <libpq-fe.h>
#include <limits>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// The SQLite table of SqlDataSetTestTable.h in the server's types: REAL is 8 bytes there, so DOUBLE
// PRECISION here; DATETIME is TIMESTAMP; MEMO is TEXT; BLOB and GRAPHIC are BYTEA.
constexpr const char* PgItems[] = {
    "CREATE TABLE Items (Id INTEGER, Small SMALLINT, Big BIGINT, Flag BOOLEAN, "
    "Ratio DOUBLE PRECISION, Price MONEY, Amount DECIMAL(12,2), Exact DECIMAL(30,6), Born DATE, "
    "Alarm TIME, Stamp TIMESTAMP, Name VARCHAR(30), Note TEXT, Memo TEXT, Data BYTEA, Pic BYTEA)",
    "INSERT INTO Items VALUES (1, -32768, 9223372036854775807, true, 0.1, 1234.5, -0.05, "
    "'123456789.123456', '1999-12-31', '23:59:58.250', '2024-02-29 13:45:30', 'Zo\xC3\xAB', "
    "'note', 'first' || chr(10) || 'second', '\\x00ff10', '\\x89504e47')",
    "INSERT INTO Items (Id) VALUES (2)",
    "INSERT INTO Items VALUES (3, 7, 3000000000, false, -2.5, 0, 99999999.99, '-0.000001', "
    "'1900-03-01', '00:00', '2024-01-01T00:00:00', 'B', '', 'x', '', NULL)",
};

// Values at the limits of each server type, row 2 all null but the key.
constexpr const char* PgLimits[] = {
    "CREATE TABLE Limits (K INTEGER, S SMALLINT, I INTEGER, B BIGINT, N18 NUMERIC(18,0), "
    "N184 NUMERIC(18,4), N NUMERIC, F4 REAL, F8 DOUBLE PRECISION, M MONEY, D DATE, T TIME, "
    "TS TIMESTAMP, TZ TIMESTAMPTZ, C CHAR(3), V VARCHAR(5), X BYTEA, Neg NUMERIC(5,-2))",
    "INSERT INTO Limits VALUES (1, 32767, 2147483647, 9223372036854775807, 123456789012345678, "
    "99999999999999.9999, 12345678901234567890123456789012345678.123456789, 3.4028235e38, "
    "1.7976931348623157e308, 92233720368547758.07, '9999-12-31', '23:59:59.999', "
    "'9999-12-31 23:59:59.999', '2024-07-01 12:00:00+00', 'ab', 'abcde', '\\x00', 1234567)",
    "INSERT INTO Limits (K) VALUES (2)",
    "INSERT INTO Limits VALUES (3, -32768, -2147483648, -9223372036854775808, "
    "-999999999999999999, -99999999999999.9999, -0.000000000000000000000000000001, "
    "1.17549435e-38, 4.9406564584124654e-324, -92233720368547758.08, '0001-01-01', '00:00:00', "
    "'0001-01-01 00:00:00', '1999-12-31 23:30:00-05:30', '', '', '\\x', -50)",
    "INSERT INTO Limits (K, F8, D, TS, N) VALUES (4, 'NaN', 'infinity', '-infinity', 'NaN')",
};

// Starts the private server once per test program; every test of the program shares it.
class PgTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    FServer = new pgtest::TPgServer;
    if (FServer->Start()) FStartError = FServer->Exec(QStringLiteral("postgres"), PgSetup());
  }
  static void TearDownTestSuite() {
    delete FServer;
    FServer = nullptr;
  }
  static QStringList PgSetup() {
    QStringList statements;
    for (const char* sql : PgItems)
      statements << QString::fromUtf8(sql);
    for (const char* sql : PgLimits)
      statements << QString::fromUtf8(sql);
    return statements;
  }

  void SetUp() override {
    if (!FServer->Reason().isEmpty())
      GTEST_SKIP() << "no PostgreSQL server: " << FServer->Reason().toStdString();
    ASSERT_TRUE(FStartError.isEmpty()) << FStartError.toStdString();
    // The test is the user who names the server's socket folder as the database host.
    TSqlDataSet::SetUserHosts({FServer->SocketDir()});
  }
  void TearDown() override {
    TSqlDataSet::SetUserHosts({});
    TSqlDataSet::SetAllowSuperuser(true);
    TSqlDataSet::SetStatementTimeout(TSqlDataSet::DefaultStatementTimeout);
  }

  TSqlDataSet* Make(const QString& sql, const QString& name = QStringLiteral("Orders")) {
    auto* ds = TComponent::Create<TSqlDataSet>(FOwner.get());
    ds->SetName(name);
    ds->SetDriverName(QStringLiteral("QPSQL"));
    ds->SetHostName(FServer->SocketDir());
    ds->SetUserName(QString::fromLatin1(pgtest::TPgServer::SuperUser));
    ds->SetDatabaseName(QStringLiteral("postgres"));
    ds->SQL()->SetText(sql);
    return ds;
  }

  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.Message().toStdString();
    }
    return "(no error)";
  }

  static QString Stamp(TField* f) {
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f->AsDateTime());
  }

  static pgtest::TPgServer* FServer;
  static QString FStartError;
  datatest::TPinnedSettings FSettings;
  datatest::TOwnerPtr FOwner = datatest::MakeOwner();
};

pgtest::TPgServer* PgTest::FServer = nullptr;
QString PgTest::FStartError;

TEST_F(PgTest, TheTypedTableReadsAsThroughSqlite) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("items.db"));
  sqltest::MakeDatabase(path);
  auto* lite = TComponent::Create<TSqlDataSet>(FOwner.get());
  lite->SetDatabaseName(path);
  lite->SQL()->SetText(QStringLiteral("SELECT * FROM Items ORDER BY Id"));
  lite->Open();
  TSqlDataSet* pg = Make(QStringLiteral("SELECT * FROM Items ORDER BY Id"));
  pg->Open();

  ASSERT_EQ(pg->RecordCount(), lite->RecordCount());
  ASSERT_EQ(pg->FieldCount(), lite->FieldCount());
  // Where the servers' types differ: integer is 32-bit on the server, SQLite has no MEMO, GRAPHIC.
  const QStringList otherTypes = {QStringLiteral("Id"), QStringLiteral("Memo"),
                                  QStringLiteral("Pic")};
  for (int row = 1; row <= lite->RecordCount(); ++row) {
    lite->SetRecNo(row);
    pg->SetRecNo(row);
    for (int i = 0; i < lite->FieldCount(); ++i) {
      TField* l = lite->Fields()->Fields(i);
      TField* p = pg->FieldByName(l->FieldName());
      const std::string where =
          QStringLiteral("row %1, %2").arg(row).arg(l->FieldName()).toStdString();
      EXPECT_EQ(p->IsNull(), l->IsNull()) << where;
      EXPECT_EQ(p->AsString(), l->AsString()) << where;
      if (otherTypes.contains(l->FieldName())) continue;
      EXPECT_EQ(p->DataType(), l->DataType()) << where;
      EXPECT_EQ(p->DisplayText(), l->DisplayText()) << where;
      EXPECT_EQ(p->Size(), l->Size()) << where;
    }
  }
  EXPECT_EQ(pg->FieldByName(QStringLiteral("Id"))->DataType(), ftInteger);
  EXPECT_EQ(pg->FieldByName(QStringLiteral("Memo"))->DataType(), ftWideString);
  EXPECT_EQ(pg->FieldByName(QStringLiteral("Pic"))->DataType(), ftBlob);
  pg->First();
  EXPECT_EQ(static_cast<TBlobField*>(pg->FieldByName(QStringLiteral("Data")))->AsBytes(),
            QByteArray("\x00\xFF\x10", 3));
  EXPECT_EQ(Stamp(pg->FieldByName(QStringLiteral("Alarm"))),
            QStringLiteral("1899-12-30 23:59:58.250"));
  EXPECT_EQ(pg->FieldByName(QStringLiteral("Amount"))->AsCurrency().Raw(), -500);
}

enum class TRead { Type, AsString, DisplayText, IsNull, Stamp, Bytes, Float, Error };

struct TLimitCheck {
  int Row;
  const char* Field;
  TRead Read;
  const char* Expected;
};

constexpr TLimitCheck LimitChecks[] = {
    {1, "S", TRead::Type, "SmallInt"},
    {1, "S", TRead::AsString, "32767"},
    {3, "S", TRead::AsString, "-32768"},
    {1, "I", TRead::Type, "Integer"},
    {1, "I", TRead::AsString, "2147483647"},
    {3, "I", TRead::AsString, "-2147483648"},
    {1, "B", TRead::Type, "Largeint"},
    {1, "B", TRead::AsString, "9223372036854775807"},
    {3, "B", TRead::AsString, "-9223372036854775808"},
    {1, "N18", TRead::Type, "FMTBcd"},
    {1, "N18", TRead::AsString, "123456789012345678"},
    {3, "N18", TRead::AsString, "-999999999999999999"},
    {1, "N184", TRead::Type, "BCD"},
    {1, "N184", TRead::AsString, "99999999999999.9999"},
    {3, "N184", TRead::AsString, "-99999999999999.9999"},
    {1, "N", TRead::Type, "FMTBcd"},
    {1, "N", TRead::AsString, "12345678901234567890123456789012345678.123456789"},
    {3, "N", TRead::AsString, "-0.000000000000000000000000000001"},
    {1, "Neg", TRead::Type, "FMTBcd"},
    {1, "Neg", TRead::AsString, "1234600"},
    {3, "Neg", TRead::AsString, "-100"},
    {1, "F4", TRead::AsString, "3.4028235E38"},
    {3, "F4", TRead::AsString, "1.1754944E-38"},
    {1, "F8", TRead::Float, "1.7976931348623157e+308"},
    {3, "F8", TRead::Float, "4.9406564584124654e-324"},
    {4, "F8", TRead::Float, "nan"},
    {1, "M", TRead::Type, "Currency"},
    {1, "M", TRead::Float, "92233720368547760"},
    {1, "M", TRead::AsString, "9.22337203685478E16"},
    {3, "M", TRead::Float, "-92233720368547760"},
    {3, "M", TRead::DisplayText, "-9.22337203685478E16"},
    {1, "D", TRead::Stamp, "9999-12-31 00:00:00.000"},
    {3, "D", TRead::Stamp, "0001-01-01 00:00:00.000"},
    {1, "T", TRead::Stamp, "1899-12-30 23:59:59.999"},
    {3, "T", TRead::Stamp, "1899-12-30 00:00:00.000"},
    {1, "TS", TRead::Stamp, "9999-12-31 23:59:59.999"},
    {3, "TS", TRead::Stamp, "0001-01-01 00:00:00.000"},
    {1, "C", TRead::Type, "String"},
    {1, "C", TRead::AsString, "ab "},
    {1, "V", TRead::AsString, "abcde"},
    {3, "V", TRead::IsNull, "false"},
    {1, "X", TRead::Bytes, "00"},
    {3, "X", TRead::IsNull, "true"},
    {2, "N18", TRead::IsNull, "true"},
    {2, "M", TRead::IsNull, "true"},
    {2, "TZ", TRead::IsNull, "true"},
    {4, "D", TRead::Error,
     "Field 'd', record 4: 'infinity' is not a valid ISO 8601 date (expected YYYY-MM-DD)"},
    {4, "TS", TRead::Error,
     "Field 'ts', record 4: '-infinity' is not a valid ISO 8601 date and time (expected "
     "YYYY-MM-DD[ HH:MM[:SS[.fff]]])"},
    {4, "N", TRead::Error, "Field 'n', record 4: 'NaN' is not a valid decimal number"},
};

QString ReadLimit(TField* f, TRead read) {
  switch (read) {
  case TRead::Type:
    return FieldTypeName(f->DataType());
  case TRead::AsString:
    return f->AsString();
  case TRead::DisplayText:
    return f->DisplayText();
  case TRead::IsNull:
    return f->IsNull() ? QStringLiteral("true") : QStringLiteral("false");
  case TRead::Stamp:
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f->AsDateTime());
  case TRead::Bytes:
    return QString::fromLatin1(static_cast<TBlobField*>(f)->AsBytes().toHex());
  case TRead::Float:
    return QString::number(f->AsFloat(), 'g', 17);
  case TRead::Error:
    try {
      (void)f->AsString();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return QStringLiteral("(no error)");
  }
  return {};
}

TEST_F(PgTest, ValuesAtTheLimitsOfEachType) {
  TSqlDataSet* ds = Make(QStringLiteral("SELECT * FROM Limits ORDER BY K"));
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 4);
  for (const TLimitCheck& c : LimitChecks) {
    ds->SetRecNo(c.Row);
    TField* f = ds->FieldByName(QString::fromLatin1(c.Field));
    EXPECT_EQ(ReadLimit(f, c.Read).toStdString(), c.Expected) << "row " << c.Row << ", " << c.Field;
  }
  const TFieldDef* n18 = ds->FieldDefs()->Find(QStringLiteral("N18"));
  EXPECT_EQ(n18->Precision(), 18);
  EXPECT_EQ(ds->FieldDefs()->Find(QStringLiteral("N184"))->Size(), 4);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("V"))->Size(), 5);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("C"))->Size(), 3);
}

// Server types without a mapping of their own read as the server writes them; a time with time
// zone does not fit a time field and says so when read.
TEST_F(PgTest, OtherTypesReadAsTheServerWritesThem) {
  TSqlDataSet* ds = Make(QStringLiteral(
      "SELECT INTERVAL '1 day 02:00' AS Span, '{\"a\": [1, 2]}'::json AS Doc, "
      "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS Ident, TIMETZ '10:00+02' AS Local"));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("Span"))->AsString(), QStringLiteral("1 day 02:00:00"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("Doc"))->AsString(), QStringLiteral("{\"a\": [1, 2]}"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("Ident"))->AsString(),
            QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("Doc"))->DataType(), ftWideString);
  EXPECT_EQ(ErrorOf([&] { (void)ds->FieldByName(QStringLiteral("Local"))->AsString(); }),
            "Field 'local', record 1: '10:00:00+02' is not a valid ISO 8601 time (expected "
            "HH:MM[:SS[.fff]])");
}

// Sets the TZ environment variable for one test.
class TPinnedZone {
public:
  explicit TPinnedZone(const char* zone)
      : FSaved(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TPinnedZone() {
    if (FHad)
      qputenv("TZ", FSaved);
    else
      qunsetenv("TZ");
    tzset();
  }

private:
  QByteArray FSaved;
  bool FHad;
};

// A timestamp is the wall-clock time as stored, even one that the local zone skips (Qt's own
// reading loses those); a timestamp with time zone is its instant in the local zone.
TEST_F(PgTest, TimestampsInTheLocalZone) {
  TPinnedZone zone("Europe/Berlin");
  TSqlDataSet* ds = Make(QStringLiteral(
      "SELECT TIMESTAMP '2024-03-31 02:30:00' AS Gap, TIMESTAMPTZ '2024-07-01 12:00:00+00' AS "
      "Summer, TIMESTAMPTZ '2024-01-15 23:30:00-05:30' AS Winter, TS AS Stored, TZ FROM Limits "
      "WHERE K = 3"));
  ds->Open();
  EXPECT_EQ(Stamp(ds->FieldByName(QStringLiteral("Gap"))),
            QStringLiteral("2024-03-31 02:30:00.000"));
  EXPECT_EQ(Stamp(ds->FieldByName(QStringLiteral("Summer"))),
            QStringLiteral("2024-07-01 14:00:00.000"));
  EXPECT_EQ(Stamp(ds->FieldByName(QStringLiteral("Winter"))),
            QStringLiteral("2024-01-16 06:00:00.000"));
  EXPECT_EQ(Stamp(ds->FieldByName(QStringLiteral("Stored"))),
            QStringLiteral("0001-01-01 00:00:00.000"));
  EXPECT_EQ(Stamp(ds->FieldByName(QStringLiteral("TZ"))),
            QStringLiteral("2000-01-01 06:00:00.000"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("Summer"))->DataType(), ftDateTime);
}

TEST_F(PgTest, FailuresNameTheDriverThePlaceAndTheServersMessage) {
  const QString place =
      QStringLiteral("socket directory '%1', user 'ryx'").arg(FServer->SocketDir());
  TSqlDataSet* ds = Make(QStringLiteral("SELECT * FROM Missing"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Statement failed on QPSQL database 'postgres' at %1: ERROR: "
                           "relation \"missing\" does not exist")
                .arg(place)
                .toStdString());
  EXPECT_FALSE(QSqlDatabase::contains(ds->ConnectionName())) << "the failed connection is gone";

  ds->SQL()->SetText(QStringLiteral("SELECT 1"));
  ds->SetDatabaseName(QStringLiteral("nowhere"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Cannot connect to QPSQL database 'nowhere' at %1: connection "
                           "to server on socket \"%2/.s.PGSQL.5432\" failed: FATAL: database "
                           "\"nowhere\" does not exist")
                .arg(place, FServer->SocketDir())
                .toStdString());

  ds->SetDatabaseName(QStringLiteral("postgres"));
  ds->SetUserName(QStringLiteral("nobody_here"));
  EXPECT_THAT(ErrorOf([&] { ds->Open(); }),
              testing::EndsWith("FATAL: role \"nobody_here\" does not exist"));

  QTemporaryDir empty;
  ds->SetHostName(empty.path());
  ds->SetUserName(QString());
  ds->SetPort(5499);
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Cannot connect to QPSQL database 'postgres' at socket "
                           "directory '%1', port 5499: connection to server on socket "
                           "\"%1/.s.PGSQL.5499\" failed: No such file or directory Is the server "
                           "running locally and accepting connections on that socket?")
                .arg(empty.path())
                .toStdString());
  EXPECT_FALSE(ds->Active());
}

// A server that takes the connection and never answers: the connect time is bounded.
TEST_F(PgTest, ASilentServerTimesOut) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral(".s.PGSQL.5432")));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
  std::copy(path.begin(), path.end(), address.sun_path);
  const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  // Connections wait in the backlog; nothing ever reads or answers them.
  ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  ds->SetHostName(dir.path());
  ds->SetConnectOptions(QStringLiteral("connect_timeout=2"));
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Cannot connect to QPSQL database 'postgres' at socket "
                           "directory '%1', user 'ryx': connection to server on socket "
                           "\"%1/.s.PGSQL.5432\" failed: timeout expired (no answer within 2 "
                           "seconds)")
                .arg(dir.path())
                .toStdString());
  close(silent);
}

// A server that lets the client in and then never answers: the driver's own opening queries wait
// on it, past the connect timeout, until the time limit cuts it off; the opening fails within the
// limit and its grace, saying so, and the server sees the connection closed.
TEST_F(PgTest, AServerSilentAfterTheLoginIsCutOffAtTheTimeLimit) {
  pgtest::TFakePgServer server(pgtest::TFakePgServer::SilentAfterLogin);
  ASSERT_NE(server.Port(), 0);
  constexpr int Limit = 3;
  TSqlDataSet::SetStatementTimeout(Limit);
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  ds->SetHostName(QStringLiteral("127.0.0.1"));
  ds->SetPort(server.Port());
  ds->SetConnectOptions(QStringLiteral("connect_timeout=2"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Cannot connect to QPSQL database 'postgres' at host "
                           "'127.0.0.1', port %1, user 'ryx': the server did not answer within "
                           "the time limit of 3 seconds; allow more with ryx run "
                           "--statement-timeout SECONDS")
                .arg(server.Port())
                .toStdString());
  EXPECT_GE(clock.elapsed(), Limit * 1000);
  EXPECT_LT(clock.elapsed(), Limit * 1000 + TDataBounds::Grace.count());
  EXPECT_FALSE(ds->Active());
  server.Stop();
  EXPECT_TRUE(server.Received().contains("SELECT version()")) << "the driver's opening query";
}

TEST_F(PgTest, ConnectionDefaultsAndOptions) {
  TSqlDataSet* ds = Make(QStringLiteral("SELECT current_setting('application_name') AS App"));
  ds->Open();
  EXPECT_EQ(QSqlDatabase::database(ds->ConnectionName(), false).connectOptions(),
            QStringLiteral("connect_timeout='10'"))
      << "a connection that waits at most 10 seconds unless told otherwise";
  EXPECT_THROW(ds->SetConnectOptions(QStringLiteral("x=1")), EDatabaseError)
      << "refused while open";
  ds->Close();
  ds->SetConnectOptions(QStringLiteral("application_name=ryxtest; connect_timeout=3"));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("App"))->AsString(), QStringLiteral("ryxtest"));
  EXPECT_EQ(QSqlDatabase::database(ds->ConnectionName(), false).connectOptions(),
            QStringLiteral("connect_timeout='3' application_name='ryxtest'"));
  ds->Close();
  for (const char* options : {"password=secret", "sslmode=disable;PassWord = x", "a=1 password=x"})
    EXPECT_EQ(ErrorOf([&] { ds->SetConnectOptions(QString::fromLatin1(options)); }),
              "Orders: ConnectOptions must not hold a password (a form file would keep it); the "
              "database driver takes it from its own sources, such as PGPASSWORD or a password "
              "file")
        << options;
  EXPECT_EQ(ds->ConnectOptions(), QStringLiteral("application_name=ryxtest; connect_timeout=3"));
}

// A root for form files.
class TPgModule : public TComponent {
  RYX_CLASS(TPgModule, TComponent)
};

TEST_F(PgTest, FormFileCarriesTheConnectionButNoPassword) {
  RegisterDataClasses();
  RegisterClass(TPgModule::StaticClass());
  TComponentPtr<TPgModule> module(TComponent::Create<TPgModule>(nullptr));
  module->SetName(QStringLiteral("Module"));
  auto* ds = TComponent::Create<TSqlDataSet>(module.get());
  ds->SetName(QStringLiteral("Orders"));
  ds->SetDriverName(QStringLiteral("QPSQL"));
  ds->SetHostName(FServer->SocketDir());
  ds->SetPort(5432);
  ds->SetUserName(QString::fromLatin1(pgtest::TPgServer::SuperUser));
  ds->SetDatabaseName(QStringLiteral("postgres"));
  ds->SetConnectOptions(QStringLiteral("application_name=reports"));
  ds->SQL()->SetText(QStringLiteral("SELECT Id FROM Items"));
  ds->Open();
  const QString text = WriteComponentToText(module.get());
  for (const QString& line :
       {QStringLiteral("DatabaseName = 'postgres'"), QStringLiteral("DriverName = 'QPSQL'"),
        QStringLiteral("HostName = '%1'").arg(FServer->SocketDir()), QStringLiteral("Port = 5432"),
        QStringLiteral("UserName = 'ryx'"),
        QStringLiteral("ConnectOptions = 'application_name=reports'"),
        QStringLiteral("Active = True")})
    EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("assword"), Qt::CaseInsensitive));
  module.reset();

  TComponentPtr<TComponent> again(ReadComponentFromText(text));
  auto* read = As<TSqlDataSet>(again->FindComponent(QStringLiteral("Orders")));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Active()) << "opened once loaded";
  EXPECT_EQ(read->RecordCount(), 3);
  EXPECT_EQ(read->Port(), 5432);

  // Defaults are not stored; a password in the options is refused where the form says it.
  auto* plain = TComponent::Create<TSqlDataSet>(FOwner.get());
  plain->SetName(QStringLiteral("Plain"));
  const QString plainText = WriteComponentToText(plain);
  EXPECT_FALSE(plainText.contains(QStringLiteral("Port"))) << plainText.toStdString();
  EXPECT_FALSE(plainText.contains(QStringLiteral("HostName"))) << plainText.toStdString();
  const QString withPassword = QStringLiteral("object Module: TPgModule\n"
                                              "  object Orders: TSqlDataSet\n"
                                              "    DriverName = 'QPSQL'\n"
                                              "    ConnectOptions = 'password=secret'\n"
                                              "  end\n"
                                              "end\n");
  EXPECT_THAT(ErrorOf([&] { TComponentPtr<TComponent> m(ReadComponentFromText(withPassword)); }),
              testing::HasSubstr("ConnectOptions must not hold a password"));
}

// A role that must give a password gets it from PGPASSWORD (or the driver's other sources).
TEST_F(PgTest, PasswordsComeFromTheDriversOwnSources) {
  ASSERT_EQ(FServer->Exec(QStringLiteral("postgres"),
                          {QStringLiteral("CREATE ROLE reader LOGIN PASSWORD 'r3ader'"),
                           QStringLiteral("GRANT SELECT ON Items TO reader")}),
            QString());
  QFile hba(FServer->SocketDir() + QStringLiteral("/data/pg_hba.conf"));
  ASSERT_TRUE(hba.open(QIODevice::ReadWrite));
  const QByteArray rules = hba.readAll();
  hba.resize(0);
  hba.write("local all reader scram-sha-256\n" + rules);
  hba.close();
  ASSERT_EQ(FServer->Exec(QStringLiteral("postgres"), {QStringLiteral("SELECT pg_reload_conf()")}),
            QString());

  qunsetenv("PGPASSWORD");
  qputenv("PGPASSFILE", QByteArray("/nonexistent/pgpass"));
  TSqlDataSet* ds = Make(QStringLiteral("SELECT COUNT(*) AS N FROM Items"));
  ds->SetUserName(QStringLiteral("reader"));
  EXPECT_THAT(ErrorOf([&] { ds->Open(); }), testing::EndsWith("fe_sendauth: no password supplied"));
  qputenv("PGPASSWORD", QByteArray("wrong"));
  EXPECT_THAT(ErrorOf([&] { ds->Open(); }),
              testing::EndsWith("FATAL: password authentication failed for user \"reader\""));
  qputenv("PGPASSWORD", QByteArray("r3ader"));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
  ds->Close();
  qunsetenv("PGPASSWORD");

  QTemporaryDir dir;
  const QString passFile = dir.filePath(QStringLiteral("pgpass"));
  QFile pass(passFile);
  ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
  pass.write("*:*:*:reader:r3ader\n");
  pass.close();
  pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  qputenv("PGPASSFILE", QFile::encodeName(passFile));
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->Close();

  // A host the user did not name gets neither the password file's password nor PGPASSWORD; the
  // connection fails and says why.
  qputenv("PGPASSWORD", QByteArray("r3ader"));
  TSqlDataSet::SetUserHosts({});
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            QStringLiteral("Orders: Cannot connect to QPSQL database 'postgres' at socket "
                           "directory '%1', user 'reader': connection to server on socket "
                           "\"%1/.s.PGSQL.5432\" failed: fe_sendauth: no password supplied (no "
                           "password was sent: the password of PGPASSWORD, the password file or "
                           "the service file goes only to the database host and port the user "
                           "names, not to host '%1' that the form names)")
                .arg(FServer->SocketDir())
                .toStdString());
  // Named through PGHOST it is the user's own again.
  qputenv("PGHOST", QFile::encodeName(FServer->SocketDir()));
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->Close();
  qunsetenv("PGHOST");
  qunsetenv("PGPASSWORD");
  qunsetenv("PGPASSFILE");
}

// The session only reads: a statement that writes is refused before it runs (one that returns
// rows, INSERT ... RETURNING, by the read-only transaction), and several statements are never
// prepared as one.
TEST_F(PgTest, StatementsThatWriteNeverChangeTheDatabase) {
  struct TCase {
    const char* Sql;
    const char* Error;
  };
  const QString place = QStringLiteral("Orders: Statement failed on QPSQL database 'postgres' at "
                                       "socket directory '%1', user 'ryx': ")
                            .arg(FServer->SocketDir());
  const QString notAQuery = QStringLiteral(
      "Orders: The SQL statement is not a query: a data set only reads (SELECT), it does not run ");
  const TCase cases[] = {
      {"DELETE FROM Items", nullptr},
      {"DROP TABLE Items", nullptr},
      {"CREATE TABLE Other (x int)", nullptr},
      {"SET default_transaction_read_only = off", nullptr},
      {"INSERT INTO Items (Id) VALUES (99) RETURNING Id",
       "ERROR: cannot execute INSERT in a read-only transaction"},
      {"SELECT 1; DELETE FROM Items",
       "ERROR: cannot insert multiple commands into a prepared statement"},
      {"SELECT set_config('transaction_read_only', 'off', true)",
       "ERROR: transaction read-write mode must be set before any query"},
  };
  TSqlDataSet* ds = Make(QString());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    ds->SQL()->SetText(QString::fromLatin1(c.Sql));
    const std::string expected =
        (c.Error ? place + QString::fromLatin1(c.Error)
                 : notAQuery + QStringLiteral("\"%1\"").arg(QLatin1String(c.Sql)))
            .toStdString();
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }), expected);
  }
  ds->SQL()->SetText(QStringLiteral("SELECT COUNT(*) AS N FROM Items"));
  ds->Open();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
}

// Environment variables set (or unset, for a null value) for one test.
class TPinnedEnvironment {
public:
  TPinnedEnvironment(std::initializer_list<std::pair<const char*, QString>> values) {
    for (const auto& [name, value] : values) {
      FSaved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value.toUtf8());
    }
  }
  ~TPinnedEnvironment() {
    for (const TSaved& saved : FSaved)
      if (saved.Had)
        qputenv(saved.Name, saved.Value);
      else
        qunsetenv(saved.Name);
  }

private:
  struct TSaved {
    const char* Name;
    QByteArray Value;
    bool Had;
  };
  std::vector<TSaved> FSaved;
};

// The hosts a connection may go to: this computer as written (a socket directory, "localhost",
// loopback addresses) and the hosts the user named, at any port; any other host, a name that only
// resolves to the loopback address included, is named as the one not allowed.
TEST(PgHosts, OnlyThisComputerAndTheUsersHostsAreAllowed) {
  struct TCase {
    const char* HostName;
    const char* Disallowed; // "": allowed
  };
  constexpr TCase cases[] = {
      {"", ""},
      {"/run/postgresql", ""},
      {"localhost", ""},
      {"LocalHost", ""},
      {"127.0.0.1", ""},
      {"127.255.10.2", ""},
      {"::1", ""},
      {"::ffff:127.0.0.1", ""},
      {"db1", ""},
      {"db2.example.com", ""},
      {"localhost,db1,/tmp", ""},
      {"10.1.2.3", "10.1.2.3"},
      {"0.0.0.0", "0.0.0.0"},
      {"127.1", "127.1"},
      {"2130706433", "2130706433"},
      {"localhost.", "localhost."},
      {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
      {"fe80::1", "fe80::1"},
      {"db1.example.com", "db1.example.com"},
      {"localhost,evil", "evil"},
      {"db1, db1", " db1"},
      {"postgresql://evil", "postgresql://evil"},
  };
  const TPinnedEnvironment env{{"PGHOST", QStringLiteral("db2.example.com")},
                               {"PGHOSTADDR", QString()}};
  TSqlDataSet::SetUserHosts({QStringLiteral("db1:5433")});
  TComponentPtr<TSqlDataSet> ds(TComponent::Create<TSqlDataSet>(nullptr));
  ds->SetDriverName(QStringLiteral("QPSQL"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.HostName);
    ds->SetHostName(QString::fromLatin1(c.HostName));
    EXPECT_EQ(ds->DisallowedHost(), QString::fromLatin1(c.Disallowed));
  }
  TSqlDataSet::SetUserHosts({});
}

// Options that name a host or port (hidden after a closing quote, or in a URI), credentials or
// certificates are refused by name, as the client library reads them, before any connection.
TEST_F(PgTest, OptionsAFormMayNotSetAreRefusedBeforeConnecting) {
  pgtest::TFakePgServer server(pgtest::TFakePgServer::AsksForMd5);
  const QString port = QString::number(server.Port());
  const QString place =
      QStringLiteral("HostName, Port, DatabaseName and UserName name the server, the database "
                     "and the user");
  const QString credentials =
      QStringLiteral("which credentials and certificates a connection uses is the user's choice "
                     "(PGPASSWORD, PGPASSFILE, PGSERVICE, PGSSLCERT, PGSSLROOTCERT...), not the "
                     "form's");
  const std::pair<QString, QString> cases[] = {
      {"application_name='r'host=127.0.0.1 port=" + port, "must not set host: " + place},
      {"application_name=x;hostaddr=127.0.0.1", "must not set hostaddr: " + place},
      {"connect_timeout=5 port=" + port, "must not set port: " + place},
      {"postgresql://127.0.0.1:" + port, "must not set host: " + place},
      {"dbname='host=127.0.0.1'", "must not set dbname: " + place},
      {"user=postgres", "must not set user: " + place},
      {"service=other", "must not set service: " + credentials},
      {"passfile=/tmp/pgpass", "must not set passfile: " + credentials},
      {"sslmode=require sslcert=/tmp/c sslkey=/tmp/k", "must not set sslcert: " + credentials},
      {"sslrootcert=/tmp/evil.crt", "must not set sslrootcert: " + credentials},
      {"sslpassword=x", "must not set sslpassword: " + credentials},
      {"replication=database",
       "must not set replication: a report reads through an ordinary session"},
      {"x=1", "cannot be read: invalid connection option \"x\""},
      {"application_name='open", "cannot be read: unterminated quoted string in connection info "
                                 "string"},
  };
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  for (const auto& [options, error] : cases) {
    SCOPED_TRACE(options.toStdString());
    ds->SetConnectOptions(options);
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }), ("Orders: ConnectOptions " + error).toStdString());
    EXPECT_FALSE(QSqlDatabase::contains(ds->ConnectionName()));
  }
  // Protection the user asks for in the environment: a form may ask for more, not for less.
  const TPinnedEnvironment env{{"PGSSLMODE", QStringLiteral("verify-full")},
                               {"PGCHANNELBINDING", QStringLiteral("require")}};
  const std::pair<const char*, const char*> weaker[] = {
      {"sslmode=require", "sslmode=require: the user's PGSSLMODE asks for verify-full"},
      {"sslmode=disable", "sslmode=disable: the user's PGSSLMODE asks for verify-full"},
      {"channel_binding=prefer", "channel_binding=prefer: the user's PGCHANNELBINDING asks for "
                                 "require"},
  };
  for (const auto& [options, error] : weaker) {
    SCOPED_TRACE(options);
    ds->SetConnectOptions(QString::fromLatin1(options));
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              std::string("Orders: ConnectOptions must not set ") + error);
  }
  server.Stop();
  EXPECT_EQ(server.Startups(), 0) << "no connection was made";
}

// The user's password (here its MD5 digest) goes only to a host and port the user named: a form
// naming the user's host at another port, a host of a list the user did not name, or options
// made to swallow what keeps the password back get no password message.
TEST_F(PgTest, CredentialsGoOnlyToTheHostsAndPortsTheUserNamed) {
  struct TCase {
    const char* Name;
    const char* PgHost;   // null: unset
    const char* UserHost; // of the command line; %P: the server's port
    const char* HostName; // of the form
    const char* Options;  // of the form
    const char* Foreign;  // the place the error names; null: the password goes
  };
  constexpr TCase cases[] = {
      {"the default host at the form's port", "127.0.0.1", nullptr, "", "",
       "the default host, port %P"},
      {"the user's host at the form's port", "127.0.0.1", nullptr, "127.0.0.1", "",
       "host '127.0.0.1', port %P"},
      {"a trailing backslash in the options", nullptr, "127.0.0.1", "127.0.0.1",
       "connect_timeout=5;application_name=\\", "host '127.0.0.1', port %P"},
      {"a host list with a host the user did not name", nullptr, "127.0.0.1:%P",
       "127.0.0.1,localhost", "", "host 'localhost', port %P"},
      {"the host and port the user named", nullptr, "127.0.0.1:%P", "127.0.0.1", "", nullptr},
  };
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  ds->SetDatabaseName(QStringLiteral("shop"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    pgtest::TFakePgServer server(pgtest::TFakePgServer::AsksForMd5);
    const QString port = QString::number(server.Port());
    const auto filled = [&](const char* text) {
      return QString::fromLatin1(text).replace(QLatin1String("%P"), port);
    };
    const TPinnedEnvironment env{{"PGPASSWORD", QStringLiteral("hunter2")},
                                 {"PGPASSFILE", QStringLiteral("/nonexistent/pgpass")},
                                 {"PGHOST", c.PgHost ? QString::fromLatin1(c.PgHost) : QString()},
                                 {"PGPORT", QString()},
                                 {"PGCONNECT_TIMEOUT", QStringLiteral("2")}};
    TSqlDataSet::SetUserHosts(c.UserHost ? QStringList{filled(c.UserHost)} : QStringList());
    ds->SetHostName(QString::fromLatin1(c.HostName));
    ds->SetPort(server.Port());
    ds->SetConnectOptions(QString::fromLatin1(c.Options));
    const std::string error = ErrorOf([&] { ds->Open(); });
    server.Stop();
    EXPECT_EQ(server.PasswordMessages(), c.Foreign ? 0 : 1) << error;
    if (!c.Foreign) continue;
    const QString host = QString::fromLatin1(c.HostName);
    const QString place = (host.isEmpty() ? QStringLiteral("the default host")
                                          : QStringLiteral("host '%1'").arg(host)) +
                          QStringLiteral(", port %1, user 'ryx'").arg(port);
    EXPECT_EQ(error, QStringLiteral("Orders: Cannot connect to QPSQL database 'shop' at %1: "
                                    "connection to server at \"127.0.0.1\", port %2 failed: "
                                    "fe_sendauth: no password supplied (no password was sent: "
                                    "the password of PGPASSWORD, the password file or the "
                                    "service file goes only to the database host and port the "
                                    "user names, not to %3 that the form names)")
                         .arg(place, port, filled(c.Foreign))
                         .toStdString());
  }
}

// A server of the user's that asks for the password in clear text is refused before the password
// goes, also when the form asks for SSL and when it is the second host of a list.
TEST_F(PgTest, ClearTextPasswordsAreRefused) {
  pgtest::TFakePgServer server(pgtest::TFakePgServer::AsksForCleartext);
  const QString port = QString::number(server.Port());
  const QString closed = QString::number(pgtest::ClosedPort());
  const QString refused = QStringLiteral(
      "Orders: Cannot connect to QPSQL database 'shop' at %1: the server asks for the password in "
      "clear text, which is refused unless the user allows it with ryx run "
      "--allow-cleartext-password");
  TSqlDataSet* ds = Make(QStringLiteral("SELECT 1"));
  ds->SetDatabaseName(QStringLiteral("shop"));
  {
    const TPinnedEnvironment env{{"PGPASSWORD", QStringLiteral("hunter2")}, {"PGHOST", QString()}};
    TSqlDataSet::SetUserHosts({"127.0.0.1:" + port});
    ds->SetHostName(QStringLiteral("127.0.0.1"));
    ds->SetPort(server.Port());
    ds->SetConnectOptions(QStringLiteral("sslmode=require"));
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              refused.arg("host '127.0.0.1', port " + port + ", user 'ryx'").toStdString());
  }
  {
    const TPinnedEnvironment env{{"PGPASSWORD", QStringLiteral("hunter2")},
                                 {"PGHOST", QStringLiteral("127.0.0.1,127.0.0.1")},
                                 {"PGPORT", closed + u',' + port}};
    TSqlDataSet::SetUserHosts({});
    ds->SetHostName(QString());
    ds->SetPort(0);
    ds->SetConnectOptions(QString());
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              refused.arg(QStringLiteral("the default host, user 'ryx'")).toStdString());
  }
  server.Stop();
  EXPECT_EQ(server.PasswordMessages(), 0);
  EXPECT_FALSE(server.Received().contains("hunter2"));

  // A server that asks for SCRAM is not refused: the exchange starts, the password stays here.
  pgtest::TFakePgServer scram(pgtest::TFakePgServer::AsksForScram);
  const TPinnedEnvironment env{{"PGPASSWORD", QStringLiteral("hunter2")}, {"PGHOST", QString()}};
  TSqlDataSet::SetUserHosts({QStringLiteral("127.0.0.1:%1").arg(scram.Port())});
  ds->SetHostName(QStringLiteral("127.0.0.1"));
  ds->SetPort(scram.Port());
  EXPECT_THAT(ErrorOf([&] { ds->Open(); }), testing::Not(testing::HasSubstr("clear text")));
  scram.Stop();
  EXPECT_EQ(scram.PasswordMessages(), 1);
  EXPECT_TRUE(scram.Received().contains("SCRAM-SHA-256"));
  EXPECT_FALSE(scram.Received().contains("hunter2"));
}

// A connection of the test to the private server that listens for notifications.
class TListener {
public:
  explicit TListener(const QString& socketDir)
      : FConn(PQconnectdbParams(Keywords, Values(socketDir).data(), 0), &PQfinish) {
    PQclear(PQexec(FConn.get(), "LISTEN ryx_news"));
  }
  // The notifications that arrived, one "channel:payload" each.
  QStringList Heard() {
    QStringList heard;
    // A notification takes a moment to travel; the statement makes the client read.
    PQclear(PQexec(FConn.get(), "SELECT pg_sleep(0.2)"));
    PQconsumeInput(FConn.get());
    while (PGnotify* n = PQnotifies(FConn.get())) {
      heard << QStringLiteral("%1:%2").arg(QString::fromUtf8(n->relname),
                                           QString::fromUtf8(n->extra));
      PQfreemem(n);
    }
    return heard;
  }

private:
  static constexpr const char* Keywords[] = {"host", "dbname", "user", nullptr};
  std::vector<const char*> Values(const QString& socketDir) {
    FHost = QFile::encodeName(socketDir);
    return {FHost.constData(), "postgres", pgtest::TPgServer::SuperUser, nullptr};
  }
  QByteArray FHost;
  std::unique_ptr<PGconn, decltype(&PQfinish)> FConn;
};

// Whatever a statement does in the database is undone: its transaction is rolled back once the
// rows are read, so notifications never go out and large objects it makes do not stay.
TEST_F(PgTest, TheStatementsTransactionIsRolledBack) {
  ASSERT_EQ(
      FServer->Exec(QStringLiteral("postgres"), {QStringLiteral("CREATE ROLE clerk LOGIN"),
                                                 QStringLiteral("GRANT SELECT ON Items TO clerk")}),
      QString());
  TListener listener(FServer->SocketDir());
  ASSERT_EQ(listener.Heard(), QStringList());
  const char* statements[] = {
      "SELECT pg_notify('ryx_news', 'sent') AS N",
      "SELECT lo_from_bytea(0, '\\x41'::bytea) AS L",
      "SELECT lo_create(0) AS L",
  };
  TSqlDataSet* ds = Make(QString());
  ds->SetUserName(QStringLiteral("clerk"));
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    ds->SQL()->SetText(QString::fromLatin1(sql));
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(listener.Heard(), QStringList()) << "while the data set is open";
    ds->Close();
    EXPECT_EQ(listener.Heard(), QStringList());
    EXPECT_EQ(FServer->Exec(QStringLiteral("postgres"),
                            {QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM "
                                            "pg_largeobject_metadata) THEN RAISE EXCEPTION "
                                            "'a large object stayed'; END IF; END $$")}),
              QString());
  }
}

// A session that could act as a superuser runs a statement only when the user allows it: the
// superuser itself (also one that starts as another role), a member of a superuser role (directly,
// or through a role that does not inherit, so that a statement would SET ROLE to it), a member of
// pg_execute_server_program or pg_write_server_files, and on servers before 16 a role that may
// create roles. Each is refused with its reason before the form's statement runs (the server's
// statement log never shows it); an ordinary role runs it.
TEST_F(PgTest, ASessionThatCouldActAsASuperuserRunsStatementsOnlyWhenAllowed) {
  ASSERT_EQ(FServer->Exec(QStringLiteral("postgres"),
                          {QStringLiteral("CREATE ROLE viewer LOGIN"),
                           QStringLiteral("GRANT SELECT ON Items TO viewer"),
                           QStringLiteral("CREATE ROLE adm SUPERUSER NOLOGIN"),
                           QStringLiteral("CREATE ROLE helpdesk NOLOGIN NOINHERIT"),
                           QStringLiteral("GRANT adm TO helpdesk"),
                           QStringLiteral("CREATE ROLE deputy LOGIN"),
                           QStringLiteral("GRANT adm TO deputy"),
                           QStringLiteral("CREATE ROLE trainee LOGIN NOINHERIT"),
                           QStringLiteral("GRANT helpdesk TO trainee"),
                           QStringLiteral("CREATE ROLE runner LOGIN"),
                           QStringLiteral("GRANT pg_execute_server_program TO runner"),
                           QStringLiteral("CREATE ROLE writer LOGIN"),
                           QStringLiteral("GRANT pg_write_server_files TO writer"),
                           QStringLiteral("CREATE ROLE keeper LOGIN CREATEROLE"),
                           QStringLiteral("GRANT SELECT ON Items TO deputy, trainee, runner, "
                                          "writer, keeper")}),
            QString());
  TSqlDataSet* version =
      Make(QStringLiteral("SELECT current_setting('server_version_num')::int AS V"),
           QStringLiteral("Version"));
  version->Open();
  const bool boundCreateRole = version->FieldByName(QStringLiteral("V"))->AsInteger() >= 160000;
  version->Close();

  struct TCase {
    const char* User;
    const char* Options;
    const char* Reason; // null: the statement runs
  };
  const TCase cases[] = {
      {"ryx", "", "the user is a superuser"},
      {"ryx", "options='-c role=viewer'", "the user is a superuser"},
      {"deputy", "", "the user is a member of the superuser role 'adm'"},
      {"trainee", "", "the user is a member of the superuser role 'adm'"},
      {"runner", "", "the user is a member of pg_execute_server_program"},
      {"writer", "", "the user is a member of pg_write_server_files"},
      {"keeper", "",
       boundCreateRole ? nullptr
                       : "the user may create roles (CREATEROLE) and so make itself a member of "
                         "pg_execute_server_program"},
      {"viewer", "", nullptr},
  };
  TSqlDataSet::SetAllowSuperuser(false);
  TSqlDataSet* ds = Make(QString());
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.User) + ' ' + c.Options);
    const QString user = QString::fromLatin1(c.User);
    // The statement is the case's own, so that the log shows whose it was.
    const QString marker = QStringLiteral("statement %1 of the form").arg(&c - cases);
    ds->SetUserName(user);
    ds->SetConnectOptions(QString::fromLatin1(c.Options));
    ds->SQL()->SetText(QStringLiteral("SELECT '%1' AS M, COUNT(*) AS N FROM Items").arg(marker));
    if (!c.Reason) {
      ds->Open();
      EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
      ds->Close();
      EXPECT_TRUE(FServer->Log().contains(marker)) << "the statement log shows statements";
      continue;
    }
    EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
              QStringLiteral("Orders: Cannot run a form's statement on QPSQL database 'postgres' "
                             "at socket directory '%1', user '%2': %3, so its statements could "
                             "read and write files of the server or run programs there; run "
                             "reports as a role that can only read, or allow it with ryx run "
                             "--allow-superuser")
                  .arg(FServer->SocketDir(), user, QLatin1String(c.Reason))
                  .toStdString());
    EXPECT_FALSE(QSqlDatabase::contains(ds->ConnectionName()));
    EXPECT_FALSE(FServer->Log().contains(marker)) << "the statement ran";
  }

  // Allowed, every one of them runs.
  TSqlDataSet::SetAllowSuperuser(true);
  for (const TCase& c : cases) {
    ds->SetUserName(QString::fromLatin1(c.User));
    ds->SetConnectOptions(QString::fromLatin1(c.Options));
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), 3) << c.User;
    ds->Close();
  }
}

// A server that stops answering while it runs the statement (its process stopped, so that it
// cannot answer its own timeout either) is cut off once the grace after the time limit has passed:
// the opening fails, saying so.
TEST_F(PgTest, AServerSilentInAStatementIsCutOffAfterTheGrace) {
  // Long enough for the other session to stop the server's process before its own timeout.
  constexpr int Limit = 2;
  TSqlDataSet::SetStatementTimeout(Limit);
  TSqlDataSet* ds = Make(QStringLiteral("SELECT pg_sleep(60) AS S"));
  // Another session stops the process of the one that runs the statement as soon as it does.
  const QByteArray place =
      QStringLiteral("host='%1' user=ryx dbname=postgres").arg(FServer->SocketDir()).toUtf8();
  std::unique_ptr<PGconn, decltype(&PQfinish)> other(PQconnectdb(place.constData()), &PQfinish);
  ASSERT_EQ(PQstatus(other.get()), CONNECTION_OK);
  std::atomic<pid_t> stopped{0};
  std::thread stopper([&] {
    constexpr int Looks = 200;
    for (int i = 0; i < Looks && stopped == 0; ++i) {
      std::unique_ptr<PGresult, decltype(&PQclear)> found(
          PQexec(other.get(), "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query "
                              "LIKE 'SELECT pg_sleep(60)%' AND pid <> pg_backend_pid()"),
          &PQclear);
      if (PQntuples(found.get()) == 1) {
        const pid_t pid = std::atoi(PQgetvalue(found.get(), 0, 0));
        if (::kill(pid, SIGSTOP) == 0) stopped = pid;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  QElapsedTimer clock;
  clock.start();
  const std::string error = ErrorOf([&] { ds->Open(); });
  const qint64 elapsed = clock.elapsed();
  stopper.join();
  if (stopped != 0) ::kill(stopped, SIGCONT);
  ASSERT_NE(stopped, 0) << "the server's process was not stopped";
  EXPECT_EQ(error, QStringLiteral("Orders: Statement failed on QPSQL database 'postgres' at socket "
                                  "directory '%1', user 'ryx': the server did not answer within "
                                  "the time limit of 2 seconds; allow more with ryx run "
                                  "--statement-timeout SECONDS")
                       .arg(FServer->SocketDir())
                       .toStdString());
  const qint64 grace = TDataBounds::Grace.count();
  EXPECT_GE(elapsed, Limit * 1000 + grace);
  EXPECT_LT(elapsed, Limit * 1000 + 2 * grace);
}

// A statement ends at the time limit, or when cancelled from elsewhere (as Ctrl-C does), on the
// server.
TEST_F(PgTest, AStatementEndsAtTheTimeLimitOrWhenCancelled) {
  const QString failed = QStringLiteral("Orders: Statement failed on QPSQL database 'postgres' at "
                                        "socket directory '%1', user 'ryx': ERROR: %2");
  TSqlDataSet* ds = Make(QStringLiteral("SELECT pg_sleep(60) AS S"));
  TSqlDataSet::SetStatementTimeout(1);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ErrorOf([&] { ds->Open(); }),
            failed.arg(FServer->SocketDir(), "canceling statement due to statement timeout")
                .toStdString());
  EXPECT_LT(clock.elapsed(), 30000);

  TSqlDataSet::SetStatementTimeout(0);
  std::thread cancel([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    TSqlDataSet::CancelRunningStatements();
  });
  clock.restart();
  EXPECT_EQ(
      ErrorOf([&] { ds->Open(); }),
      failed.arg(FServer->SocketDir(), "canceling statement due to user request").toStdString());
  cancel.join();
  EXPECT_LT(clock.elapsed(), 30000);
}

} // namespace
