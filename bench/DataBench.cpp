// Iterating data sets: 100,000 records read a few fields each, from memory and from SQLite.
// Reported as records per second.
#include "platform/data/DB.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>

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

} // namespace

BENCHMARK_MAIN();
