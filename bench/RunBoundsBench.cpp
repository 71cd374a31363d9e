// Peak memory and temporary-file bytes of the attacks a form's SQL can make on a run, with the
// run's bounds (the defaults of "ryx run", or the scratch bound a test gives) against a baseline
// without bounds (..._UnboundedBaseline), in the same program:
//   RecordOfBlobs   one record of 8 values of 64 MB (zeroblob) in SQLite
//   ActiveDataSets  8 data sets of one record of 60 MB each, open at once
//   SortScratch     a GROUP BY over 100,000 random blobs of 1,000 bytes (SQLite's sorting files)
//   RowFiles        3 data sets of 30,000 records of 1,000 bytes (their row files together)
// Each run is made in a child process forked for it, so that its peak resident size (ru_maxrss,
// the counter PeakBytes) and the most bytes the temporary files held at once (ScratchBytes) are
// its own. A bounded run ends with the error that names its bound, as "ryx run" does; the counter
// Refused is 1 then. bench/ratios.py prints the counters and their ratios.
#include "platform/data/DB.h"
#include "platform/data/DataBounds.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

constexpr std::int64_t MiB = TDataBounds::MiB;
// The scratch bound of the disk cases, as the hostile-forms test gives it.
constexpr std::int64_t ScratchBound = 16 * MiB;

struct TOutcome {
  long PeakBytes = -1;
  std::int64_t ScratchBytes = 0;
  bool Refused = false;
};

// Runs Work in a child process with the bounds set (Bounded) or none; answers the child's peak
// resident bytes, the most its temporary files held and whether Work raised.
template <class F> TOutcome RunChild(bool Bounded, F Work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    TDataBounds::SetMemoryLimit(Bounded ? TDataBounds::DefaultMemoryLimit : 0);
    TDataBounds::SetScratchLimit(Bounded ? ScratchBound : 0);
    TOutcome outcome;
    try {
      Work();
    } catch (const std::exception&) {
      outcome.Refused = true;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    outcome.PeakBytes = usage.ru_maxrss * 1024L;
    outcome.ScratchBytes = TDataBounds::ScratchPeak();
    if (::write(pipeEnds[1], &outcome, sizeof outcome) != sizeof outcome) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  TOutcome outcome;
  if (::read(pipeEnds[0], &outcome, sizeof outcome) != sizeof outcome) outcome = {};
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return outcome;
}

// Opens Count data sets of Sql on an in-memory database at once, and keeps them open.
void OpenDataSets(int Count, const QString& Sql) {
  TComponentPtr<TComponent> owner(TComponent::Create<TComponent>(nullptr));
  for (int i = 0; i < Count; ++i) {
    auto* ds = TComponent::Create<TSqlDataSet>(owner.get());
    ds->SetDatabaseName(QStringLiteral(":memory:"));
    ds->SQL()->SetText(Sql);
    ds->Open();
  }
}

void RecordOfBlobs() {
  QString columns;
  for (int i = 0; i < 8; ++i)
    columns += QStringLiteral("%1zeroblob(67108000) AS c%2").arg(i ? ", " : "").arg(i);
  OpenDataSets(1, QStringLiteral("SELECT ") + columns);
}

void ActiveDataSets() {
  OpenDataSets(8, QStringLiteral("SELECT zeroblob(60000000) AS b"));
}

void SortScratch() {
  OpenDataSets(1, QStringLiteral("SELECT count(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION "
                                 "ALL SELECT x + 1 FROM n WHERE x < 100000) SELECT "
                                 "randomblob(1000) AS b FROM n) GROUP BY b"));
}

void RowFiles() {
  OpenDataSets(3, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                 "WHERE x < 30000) SELECT x, randomblob(1000) AS b FROM n"));
}

template <void (*Work)(), bool Bounded> void Measure(benchmark::State& state) {
  TOutcome outcome;
  for (auto _ : state) {
    outcome = RunChild(Bounded, Work);
    if (outcome.PeakBytes < 0) state.SkipWithError("the child process failed");
  }
  state.counters["PeakBytes"] = static_cast<double>(outcome.PeakBytes);
  state.counters["ScratchBytes"] = static_cast<double>(outcome.ScratchBytes);
  state.counters["Refused"] = outcome.Refused ? 1 : 0;
}

#define RYX_BOUNDS_PAIR(Name)                                                                      \
  void BM_##Name(benchmark::State& state) {                                                        \
    Measure<Name, true>(state);                                                                    \
  }                                                                                                \
  void BM_##Name##_UnboundedBaseline(benchmark::State& state) {                                    \
    Measure<Name, false>(state);                                                                   \
  }                                                                                                \
  BENCHMARK(BM_##Name)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);               \
  BENCHMARK(BM_##Name##_UnboundedBaseline)                                                         \
      ->Iterations(1)                                                                              \
      ->UseRealTime()                                                                              \
      ->Unit(benchmark::kMillisecond);

RYX_BOUNDS_PAIR(RecordOfBlobs)
RYX_BOUNDS_PAIR(ActiveDataSets)
RYX_BOUNDS_PAIR(SortScratch)
RYX_BOUNDS_PAIR(RowFiles)

} // namespace

BENCHMARK_MAIN();
