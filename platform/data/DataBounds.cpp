// The bounds of a run and the watchdog thread that enforces them.
#include "platform/data/DataBounds.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using TClock = std::chrono::steady_clock;

// What the process's resident memory is held to, as a multiple of the bound: under
// AddressSanitizer it holds the shadow of the program's memory and the freed memory kept in
// quarantine as well.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t ResidentScale = 4;
#else
constexpr std::int64_t ResidentScale = 1;
#endif

std::atomic<std::int64_t> MemoryBytes{TDataBounds::DefaultMemoryLimit};
std::atomic<std::int64_t> ScratchLimitBytes{TDataBounds::DefaultScratchLimit};
std::atomic<bool> MemoryInStatementsOnly{false};
std::atomic<std::int64_t> ValuesHeld{0};
std::atomic<std::int64_t> ScratchHeld{0};
std::atomic<std::int64_t> ScratchHighWater{0};

void NoteScratch(std::int64_t Held) {
  std::int64_t peak = ScratchHighWater.load();
  while (Held > peak && !ScratchHighWater.compare_exchange_weak(peak, Held)) {
  }
}

struct TWatched {
  TClock::time_point Deadline;
  std::function<void()> Cancel;
  QString Message;
  std::function<void()> Stop;
  bool Fired = false;
  bool Stopped = false;
};

// The watchdog's state. Made once and never freed: the thread may still wait on it while the
// process's static objects are destroyed.
struct TWatchdog {
  std::mutex Lock;
  std::condition_variable Wake;
  std::map<int, TWatched> Statements;
  int NextId = 0;
  bool Started = false;
  QString Command = QStringLiteral("ryx run");
  std::function<void(const QString&)> OnReached;
};

TWatchdog& Watchdog() {
  static TWatchdog* watchdog = new TWatchdog;
  return *watchdog;
}

[[noreturn]] void EndRun(const QString& Message, const std::function<void(const QString&)>& Told) {
  if (Told) {
    Told(Message);
  } else {
    const QByteArray line = Message.toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), line.size());
  }
  ::_exit(1);
}

void WatchLoop() {
  TWatchdog& w = Watchdog();
  std::unique_lock lock(w.Lock);
  for (;;) {
    const TClock::time_point now = TClock::now();
    TClock::time_point next = TClock::time_point::max();
    for (auto& [id, s] : w.Statements) {
      if (!s.Fired && now >= s.Deadline) {
        s.Fired = true;
        // Interrupting and cancelling are safe from another thread.
        if (s.Cancel) s.Cancel();
      }
      if (!s.Fired) {
        next = std::min(next, s.Deadline);
        continue;
      }
      const TClock::time_point graceEnd = s.Deadline + TDataBounds::Grace;
      if (s.Stop && !s.Stopped && now >= graceEnd) {
        s.Stopped = true;
        s.Stop();
      }
      // A statement that a stop did not end either gets one more grace.
      const TClock::time_point end = s.Stop ? graceEnd + TDataBounds::Grace : graceEnd;
      if (now >= end) EndRun(s.Message, w.OnReached);
      next = std::min(next, s.Stop && !s.Stopped ? graceEnd : end);
    }
    const std::int64_t limit = MemoryBytes.load() * ResidentScale;
    if (limit > 0 && (!MemoryInStatementsOnly || !w.Statements.empty())) {
      if (TDataBounds::ResidentBytes() > limit) EndRun(TDataBounds::MemoryReached(), w.OnReached);
      next = std::min(next, now + TDataBounds::SamplePeriod);
    }
    if (next == TClock::time_point::max())
      w.Wake.wait(lock);
    else
      w.Wake.wait_until(lock, next);
  }
}

// Starts the watchdog once; Wake tells it that what it watches changed.
void StartWatchdog(TWatchdog& w) {
  if (w.Started) return;
  w.Started = true;
  std::thread(WatchLoop).detach();
}

QString Mib(std::int64_t Bytes) {
  return QString::number(Bytes / TDataBounds::MiB);
}

} // namespace

void TDataBounds::SetMemoryLimit(std::int64_t Bytes) {
  MemoryBytes = std::max<std::int64_t>(Bytes, 0);
  // SQLite fails an allocation past its share with SQLITE_NOMEM instead of growing.
  sqlite3_hard_heap_limit64(Bytes > 0 ? Bytes / MemoryShare : 0);
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  if (Bytes > 0) StartWatchdog(w);
  w.Wake.notify_all();
}

void TDataBounds::SetMemoryWatchedInStatementsOnly(bool Only) {
  MemoryInStatementsOnly = Only;
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  w.Wake.notify_all();
}

std::int64_t TDataBounds::MemoryLimit() {
  return MemoryBytes;
}

void TDataBounds::SetScratchLimit(std::int64_t Bytes) {
  ScratchLimitBytes = std::max<std::int64_t>(Bytes, 0);
}

std::int64_t TDataBounds::ScratchLimit() {
  return ScratchLimitBytes;
}

void TDataBounds::SetCommand(const QString& Command) {
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  w.Command = Command;
}

void TDataBounds::SetOnBoundReached(std::function<void(const QString&)> Handler) {
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  w.OnReached = std::move(Handler);
}

std::int64_t TDataBounds::ValueBudget() {
  return MemoryBytes / MemoryShare;
}

void TDataBounds::AddValueBytes(std::int64_t Delta) {
  ValuesHeld += Delta;
}

std::int64_t TDataBounds::ValueBytes() {
  return ValuesHeld;
}

bool TDataBounds::TakeScratch(std::int64_t Bytes) {
  const std::int64_t limit = ScratchLimitBytes;
  std::int64_t held = ScratchHeld.load();
  do {
    if (limit > 0 && held + Bytes > limit) return false;
  } while (!ScratchHeld.compare_exchange_weak(held, held + Bytes));
  NoteScratch(held + Bytes);
  return true;
}

void TDataBounds::AddScratch(std::int64_t Delta) {
  NoteScratch(ScratchHeld += Delta);
}

std::int64_t TDataBounds::ScratchPeak() {
  return ScratchHighWater;
}

std::int64_t TDataBounds::ScratchBytes() {
  return ScratchHeld;
}

QString TDataBounds::MemoryReached() {
  TWatchdog& w = Watchdog();
  return QStringLiteral("The run's memory passed %1 MiB; allow more with %2 --memory-limit MIB")
      .arg(Mib(MemoryBytes), w.Command);
}

QString TDataBounds::ValuesReached() {
  const std::lock_guard lock(Watchdog().Lock);
  return QStringLiteral("The data sets hold more than %1 MiB of values in memory together; allow "
                        "more with %2 --memory-limit MIB")
      .arg(Mib(ValueBudget()), Watchdog().Command);
}

QString TDataBounds::ScratchReached() {
  const std::lock_guard lock(Watchdog().Lock);
  return QStringLiteral("The temporary files of the data sets passed %1 MiB together; allow more "
                        "with %2 --scratch-limit MIB")
      .arg(Mib(ScratchLimitBytes), Watchdog().Command);
}

QString TDataBounds::SqliteMemoryReached() {
  const std::lock_guard lock(Watchdog().Lock);
  return QStringLiteral("SQLite's working memory passed %1 MiB; allow more with %2 --memory-limit "
                        "MIB")
      .arg(Mib(MemoryBytes / MemoryShare), Watchdog().Command);
}

std::int64_t TDataBounds::ResidentBytes() {
  // Read without a Qt object (no QFile): the watchdog thread calls this, and the first thread
  // that makes a Qt object becomes Qt's main thread when the program has not made its
  // application yet. The program's real main thread is then not woken for its window events,
  // and its windows take no input until something else wakes it.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  // The second number of statm: resident pages.
  long long size = 0, resident = 0;
  if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

TStatementWatch::TStatementWatch(int Seconds, std::function<void()> Cancel, QString Message)
    : TStatementWatch(std::chrono::seconds(std::max(Seconds, 0)), std::move(Cancel),
                      std::move(Message), {}) {}

TStatementWatch::TStatementWatch(std::chrono::milliseconds Limit, std::function<void()> Cancel,
                                 QString Message, std::function<void()> Stop) {
  // Watched without a time limit too: the designer looks at the memory only while one runs.
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  FId = ++w.NextId;
  const TClock::time_point deadline =
      Limit.count() > 0 ? TClock::now() + Limit : TClock::time_point::max();
  w.Statements[FId] = {deadline, std::move(Cancel), std::move(Message), std::move(Stop)};
  StartWatchdog(w);
  w.Wake.notify_all();
}

TStatementWatch::~TStatementWatch() {
  if (FId == 0) return;
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  w.Statements.erase(FId);
}

bool TStatementWatch::Fired() const {
  if (FId == 0) return false;
  TWatchdog& w = Watchdog();
  const std::lock_guard lock(w.Lock);
  const auto it = w.Statements.find(FId);
  return it != w.Statements.end() && it->second.Fired;
}

} // namespace platform
