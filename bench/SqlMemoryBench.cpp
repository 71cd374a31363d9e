// Peak memory of an SQL data set that opens a query of 100,000 and of 1,000,000 rows and reads
// them twice (as a two-pass report does), against a baseline that keeps every row in memory as
// QVariants read with a bare QSqlQuery (..._AllRowsBaseline). Each iteration runs in a child
// process forked for it, so that its peak resident size (ru_maxrss, the counter PeakBytes) is its
// own, whatever ran before it in this process. The data set's peak stays flat in
// the rows (it holds a few blocks of rows and keeps the others in a temporary file); the
// baseline's grows with them. bench/ratios.py prints the peaks and their ratios, and the times.
#include "platform/data/DB.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

constexpr int MaxRows = 1000000;
constexpr int ColumnCount = 4;
const QString Select =
    QStringLiteral("SELECT Id, Name, City, Amount FROM Orders WHERE Id <= %1 ORDER BY Id");

// The database of MaxRows orders, made once for the program.
const QString& DatabasePath() {
  static QTemporaryDir folder;
  static const QString path = [] {
    const QString file = folder.filePath(QStringLiteral("orders.db"));
    {
      QSqlDatabase db =
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
      db.setDatabaseName(file);
      db.open();
      QSqlQuery q(db);
      q.exec(QStringLiteral("CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Name VARCHAR(40), "
                            "City VARCHAR(30), Amount DECIMAL(12,2))"));
      db.transaction();
      q.prepare(QStringLiteral("INSERT INTO Orders VALUES (?, ?, ?, ?)"));
      for (int i = 1; i <= MaxRows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Customer number %1").arg(i));
        q.addBindValue(QStringLiteral("City %1").arg(i % 20));
        q.addBindValue(i * 0.37);
        q.exec();
      }
      db.commit();
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return file;
  }();
  return path;
}

// Runs Work in a child process and answers the child's peak resident bytes (the program's own
// pages included, the same for both sides); Work answers a checksum, which must not be zero.
template <class F> long PeakOfChild(F Work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    double sum = 0;
    try {
      sum = Work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long peak = sum != 0 ? usage.ru_maxrss * 1024L : -1;
    if (::write(pipeEnds[1], &peak, sizeof peak) != sizeof peak) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  long peak = -1;
  if (::read(pipeEnds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return peak;
}

// Opens the data set on the first Rows orders and reads every field of every record twice.
double WalkDataSet(int Rows) {
  TComponentPtr<TComponent> owner(TComponent::Create<TComponent>(nullptr));
  auto* ds = TComponent::Create<TSqlDataSet>(owner.get());
  ds->SetDatabaseName(DatabasePath());
  ds->SQL()->SetText(Select.arg(Rows));
  ds->Open();
  double sum = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (ds->First(); !ds->Eof(); ds->Next())
      for (int c = 0; c < ColumnCount; ++c)
        sum += static_cast<double>(ds->Fields()->Fields(c)->AsString().size());
  return sum;
}

// The same rows read with a bare QSqlQuery and kept, every one, as QVariants.
double WalkAllRows(int Rows) {
  double sum = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("all"));
    db.setDatabaseName(DatabasePath());
    db.open();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(Select.arg(Rows));
    std::vector<std::array<QVariant, ColumnCount>> rows;
    while (q.next()) {
      std::array<QVariant, ColumnCount> row;
      for (int c = 0; c < ColumnCount; ++c)
        row[static_cast<std::size_t>(c)] = q.value(c);
      rows.push_back(std::move(row));
    }
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& row : rows)
        for (const QVariant& v : row)
          sum += static_cast<double>(v.toString().size());
  }
  QSqlDatabase::removeDatabase(QStringLiteral("all"));
  return sum;
}

template <double (*Walk)(int)> void PeakMemory(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  DatabasePath();
  long peak = 0;
  for (auto _ : state) {
    peak = PeakOfChild([rows] { return Walk(rows); });
    if (peak < 0) state.SkipWithError("the child process failed");
  }
  state.counters["PeakBytes"] = static_cast<double>(peak);
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SqlDataSetPeak(benchmark::State& state) {
  PeakMemory<WalkDataSet>(state);
}
void BM_SqlDataSetPeak_AllRowsBaseline(benchmark::State& state) {
  PeakMemory<WalkAllRows>(state);
}

// The child's time is its own: the benchmark measures wall-clock time.
BENCHMARK(BM_SqlDataSetPeak)
    ->Arg(100000)
    ->Arg(MaxRows)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlDataSetPeak_AllRowsBaseline)
    ->Arg(100000)
    ->Arg(MaxRows)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
