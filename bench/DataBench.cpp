// Iterating data sets: 100,000 records read a few fields each, from memory, from SQLite and from
// a private PostgreSQL server (started for the run, as the tests start it; its benchmarks are
// skipped with the reason where none can start). Reported as records per second. Baselines read
// the same rows and fields without the data-set layer: a std::vector of plain rows
// (..._VectorBaseline) and a bare QSqlQuery with next() and value() (..._QSqlQueryBaseline), so
// bench/ratios.py reports the layer's cost as a ratio.
#include "platform/data/DB.h"
#include "tests/support/PgTestServer.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr int RecordCount = 100000;

using TOwner = TComponentPtr<TComponent>;

TOwner MakeOwner() {
  return TOwner(TComponent::Create<TComponent>(nullptr));
}

// Reads the fields of every record once; answers a checksum so nothing is optimised away.
double Walk(TDataSet* ds) {
  TField* id = ds->FieldByName(QStringLiteral("Id"));
  TField* name = ds->FieldByName(QStringLiteral("Name"));
  TField* amount = ds->FieldByName(QStringLiteral("Amount"));
  TField* born = ds->FieldByName(QStringLiteral("Born"));
  double sum = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    sum += static_cast<double>(id->AsLargeInt()) + amount->AsFloat() + born->AsDateTime();
    sum += static_cast<double>(name->AsString().size());
  }
  return sum;
}

void BM_MemDataSetIterate(benchmark::State& state) {
  TOwner owner = MakeOwner();
  auto* ds = TComponent::Create<TMemDataSet>(owner.get());
  ds->FieldDefs()->Add(QStringLiteral("Id"), ftLargeint);
  ds->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  ds->FieldDefs()->Add(QStringLiteral("Amount"), ftFloat);
  ds->FieldDefs()->Add(QStringLiteral("Born"), ftDate);
  ds->CreateDataSet();
  for (int i = 0; i < RecordCount; ++i)
    ds->AppendRecord({i, QStringLiteral("Name %1").arg(i), i * 0.5, 40000.0 + i % 1000});
  for (auto _ : state)
    benchmark::DoNotOptimize(Walk(ds));
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_MemDataSetIterate)->Unit(benchmark::kMillisecond);

// One record of the benchmark's table as plain values; Born is a day number (days since
// 1899-12-30), as the date fields answer it.
struct TPlainRow {
  qint64 Id;
  QString Name;
  double Amount;
  double Born;
};

double WalkRows(const std::vector<TPlainRow>& Rows) {
  double sum = 0;
  for (const TPlainRow& row : Rows) {
    sum += static_cast<double>(row.Id) + row.Amount + row.Born;
    sum += static_cast<double>(row.Name.size());
  }
  return sum;
}

void BM_MemDataSetIterate_VectorBaseline(benchmark::State& state) {
  std::vector<TPlainRow> rows;
  rows.reserve(RecordCount);
  for (int i = 0; i < RecordCount; ++i)
    rows.push_back({i, QStringLiteral("Name %1").arg(i), i * 0.5, 40000.0 + i % 1000});
  for (auto _ : state)
    benchmark::DoNotOptimize(WalkRows(rows));
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_MemDataSetIterate_VectorBaseline)->Unit(benchmark::kMillisecond);

// A SQLite file with RecordCount rows of the benchmark's table.
class TBenchDatabase {
public:
  TBenchDatabase() : FPath(FDir.filePath(QStringLiteral("bench.db"))) {
    const QString connection = QStringLiteral("bench.setup");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      db.setDatabaseName(FPath);
      db.open();
      QSqlQuery q(db);
      q.exec(QStringLiteral("CREATE TABLE T (Id INTEGER, Name VARCHAR(20), Amount REAL, "
                            "Born DATE)"));
      db.transaction();
      q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?)"));
      for (int i = 0; i < RecordCount; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Name %1").arg(i));
        q.addBindValue(i * 0.5);
        q.addBindValue(QStringLiteral("2009-%1-%2")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.exec();
      }
      db.commit();
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  const QString& Path() const { return FPath; }

private:
  QTemporaryDir FDir;
  QString FPath;
};

TSqlDataSet* MakeSqlDataSet(TComponent* owner, const TBenchDatabase& db) {
  auto* ds = TComponent::Create<TSqlDataSet>(owner);
  ds->SetDatabaseName(db.Path());
  ds->SQL()->SetText(QStringLiteral("SELECT Id, Name, Amount, Born FROM T"));
  return ds;
}

// Iterating an open SQL data set.
void BM_SqlDataSetIterate(benchmark::State& state) {
  TBenchDatabase db;
  TOwner owner = MakeOwner();
  TSqlDataSet* ds = MakeSqlDataSet(owner.get(), db);
  ds->Open();
  for (auto _ : state)
    benchmark::DoNotOptimize(Walk(ds));
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_SqlDataSetIterate)->Unit(benchmark::kMillisecond);

// Opening (query, fetch, conversion) and iterating, per pass.
void BM_SqlDataSetOpenAndIterate(benchmark::State& state) {
  TBenchDatabase db;
  TOwner owner = MakeOwner();
  TSqlDataSet* ds = MakeSqlDataSet(owner.get(), db);
  for (auto _ : state) {
    ds->Open();
    benchmark::DoNotOptimize(Walk(ds));
    ds->Close();
  }
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_SqlDataSetOpenAndIterate)->Unit(benchmark::kMillisecond);

// The day number of a date as the date fields answer it.
double DayNumber(const QDate& Date) {
  static const qint64 Epoch = QDate(1899, 12, 30).toJulianDay();
  return static_cast<double>(Date.toJulianDay() - Epoch);
}

// Reads the current row of a query the way Walk reads a record.
double ReadRow(const QSqlQuery& q) {
  return static_cast<double>(q.value(0).toLongLong()) + q.value(2).toDouble() +
         DayNumber(q.value(3).toDate()) + static_cast<double>(q.value(1).toString().size());
}

// The rows an open SQL data set holds, converted once into plain rows.
void BM_SqlDataSetIterate_VectorBaseline(benchmark::State& state) {
  TBenchDatabase db;
  const QString connection = QStringLiteral("bench.vector");
  std::vector<TPlainRow> rows;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    database.setDatabaseName(db.Path());
    database.open();
    QSqlQuery q(database);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT Id, Name, Amount, Born FROM T"));
    rows.reserve(RecordCount);
    while (q.next())
      rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(),
                      DayNumber(q.value(3).toDate())});
  }
  QSqlDatabase::removeDatabase(connection);
  for (auto _ : state)
    benchmark::DoNotOptimize(WalkRows(rows));
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_SqlDataSetIterate_VectorBaseline)->Unit(benchmark::kMillisecond);

// Walking an executed, scrollable query again: Qt keeps its rows cached, values still converted
// from QVariant on every read.
void BM_SqlDataSetIterate_QSqlQueryBaseline(benchmark::State& state) {
  TBenchDatabase db;
  const QString connection = QStringLiteral("bench.cached");
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    database.setDatabaseName(db.Path());
    database.open();
    QSqlQuery q(database);
    q.setForwardOnly(false);
    q.exec(QStringLiteral("SELECT Id, Name, Amount, Born FROM T"));
    while (q.next()) {
    }
    for (auto _ : state) {
      double sum = 0;
      for (bool more = q.first(); more; more = q.next())
        sum += ReadRow(q);
      benchmark::DoNotOptimize(sum);
    }
  }
  QSqlDatabase::removeDatabase(connection);
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_SqlDataSetIterate_QSqlQueryBaseline)->Unit(benchmark::kMillisecond);

// Per pass as the data set does it: connect, run the query forward-only, read every row, close.
void BM_SqlDataSetOpenAndIterate_QSqlQueryBaseline(benchmark::State& state) {
  TBenchDatabase db;
  const QString connection = QStringLiteral("bench.query");
  for (auto _ : state) {
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      database.setDatabaseName(db.Path());
      database.open();
      QSqlQuery q(database);
      q.setForwardOnly(true);
      q.exec(QStringLiteral("SELECT Id, Name, Amount, Born FROM T"));
      double sum = 0;
      while (q.next())
        sum += ReadRow(q);
      benchmark::DoNotOptimize(sum);
    }
    QSqlDatabase::removeDatabase(connection);
  }
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_SqlDataSetOpenAndIterate_QSqlQueryBaseline)->Unit(benchmark::kMillisecond);

// The private PostgreSQL server with the benchmark's table, started on first use; null (with the
// reason in PgReason) when it cannot start.
QString PgReason;
const pgtest::TPgServer* PgServer() {
  static const std::unique_ptr<pgtest::TPgServer> server = [] {
    auto s = std::make_unique<pgtest::TPgServer>();
    if (!s->Start()) {
      PgReason = s->Reason();
      return std::unique_ptr<pgtest::TPgServer>();
    }
    PgReason = s->Exec(
        QStringLiteral("postgres"),
        {QStringLiteral("CREATE TABLE T (Id INTEGER, Name VARCHAR(20), Amount DOUBLE PRECISION, "
                        "Born DATE)"),
         QStringLiteral("INSERT INTO T SELECT i, 'Name ' || i, i * 0.5, DATE '2009-01-01' + i % "
                        "365 FROM generate_series(0, %1) AS i")
             .arg(RecordCount - 1)});
    return PgReason.isEmpty() ? std::move(s) : std::unique_ptr<pgtest::TPgServer>();
  }();
  return server.get();
}

// Per pass: connect, run the query, convert and store every row, iterate, close.
void BM_PgSqlDataSetOpenAndIterate(benchmark::State& state) {
  const pgtest::TPgServer* server = PgServer();
  if (!server) {
    state.SkipWithError(PgReason.toStdString().c_str());
    return;
  }
  TOwner owner = MakeOwner();
  auto* ds = TComponent::Create<TSqlDataSet>(owner.get());
  ds->SetDriverName(QStringLiteral("QPSQL"));
  ds->SetHostName(server->SocketDir());
  ds->SetUserName(QString::fromLatin1(pgtest::TPgServer::SuperUser));
  ds->SetDatabaseName(QStringLiteral("postgres"));
  ds->SQL()->SetText(QStringLiteral("SELECT Id, Name, Amount, Born FROM T"));
  for (auto _ : state) {
    ds->Open();
    benchmark::DoNotOptimize(Walk(ds));
    ds->Close();
  }
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_PgSqlDataSetOpenAndIterate)->Unit(benchmark::kMillisecond);

// The same pass on a bare forward-only QSqlQuery.
void BM_PgSqlDataSetOpenAndIterate_QSqlQueryBaseline(benchmark::State& state) {
  const pgtest::TPgServer* server = PgServer();
  if (!server) {
    state.SkipWithError(PgReason.toStdString().c_str());
    return;
  }
  const QString connection = QStringLiteral("bench.pg");
  for (auto _ : state) {
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
      database.setHostName(server->SocketDir());
      database.setUserName(QString::fromLatin1(pgtest::TPgServer::SuperUser));
      database.setDatabaseName(QStringLiteral("postgres"));
      database.open();
      QSqlQuery q(database);
      q.setForwardOnly(true);
      q.exec(QStringLiteral("SELECT Id, Name, Amount, Born FROM T"));
      double sum = 0;
      while (q.next())
        sum += ReadRow(q);
      benchmark::DoNotOptimize(sum);
    }
    QSqlDatabase::removeDatabase(connection);
  }
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_PgSqlDataSetOpenAndIterate_QSqlQueryBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
