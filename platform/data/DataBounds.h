// The bounds of a run over the data a form names, for the whole process: how long a statement
// may run, how much memory the process and the data sets' values may take, and how many bytes
// the data sets' temporary files (their rows and SQLite's own sorting files) may hold together.
// A program sets them once from its command line (ryx run, ryxdesign); the SQL data
// set and the row files keep to them.
//
// A watchdog thread enforces what no check between two steps of the database can: when a
// statement passes its deadline it is interrupted (SQLite) or cancelled (PostgreSQL; a server
// that does not answer is cut off, see TStatementWatch), and when it does not return within
// Grace after that, or when the memory the process holds passes the
// memory bound (sampled every SamplePeriod), the run ends: the handler of SetOnBoundReached is
// told the one line naming the bound (by default it is written to stderr) and the process exits
// with status 1. Only its unnamed temporary files were written, so nothing stays behind.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

class TDataBounds {
public:
  static constexpr std::int64_t MiB = std::int64_t(1) << 20;
  // The memory the process may hold (resident), and the temporary files of the data sets.
  static constexpr std::int64_t DefaultMemoryLimit = 512 * MiB;
  static constexpr std::int64_t DefaultScratchLimit = 4096 * MiB;
  // The memory bound's share that the values of all data sets may hold in memory together, and
  // the share SQLite's own working memory may take (1/4 each).
  static constexpr int MemoryShare = 4;
  static constexpr std::chrono::milliseconds Grace{2000};
  static constexpr std::chrono::milliseconds SamplePeriod{20};

  // 0 for no bound. Setting the memory bound also bounds SQLite's working memory and starts the
  // watchdog's look at the process's memory.
  static void SetMemoryLimit(std::int64_t Bytes);
  static std::int64_t MemoryLimit();
  static void SetScratchLimit(std::int64_t Bytes);
  static std::int64_t ScratchLimit();
  // The command whose options raise the bounds, as the messages name it ("ryx run").
  static void SetCommand(const QString& Command);
  // Told the line that ends the run (see above), on the watchdog's thread; it may not return
  // (the process then exits with status 1). Empty: the line goes to stderr.
  static void SetOnBoundReached(std::function<void(const QString&)> Handler);
  // Whether the process's memory is looked at only while a statement runs (a program that holds
  // a person's unsaved work, such as the designer, is ended only for what a form's statement
  // does); false by default: the whole run is looked at.
  static void SetMemoryWatchedInStatementsOnly(bool Only);

  // The bytes the data sets' values may hold in memory together; 0: no bound.
  static std::int64_t ValueBudget();
  // The values held in memory by all data sets; a row file adds and removes its own.
  static void AddValueBytes(std::int64_t Delta);
  static std::int64_t ValueBytes();

  // Takes Bytes of the temporary files' budget; false (nothing taken) when that would pass it.
  static bool TakeScratch(std::int64_t Bytes);
  // Adds Delta whatever the budget (a negative Delta gives bytes back).
  static void AddScratch(std::int64_t Delta);
  static std::int64_t ScratchBytes();
  // The most the temporary files held at once since the process started: for benchmarks.
  static std::int64_t ScratchPeak();

  // The messages naming each bound, as a failing run ends with them.
  static QString MemoryReached();
  static QString ValuesReached();
  static QString ScratchReached();
  static QString SqliteMemoryReached();

  // The resident memory of the process, bytes (0 when it cannot be read).
  static std::int64_t ResidentBytes();
};

// While it lives, a statement runs: past Seconds (0: no limit) Cancel is called on the watchdog's
// thread, and past Grace more the run ends with Message (see above). Given Stop, the watchdog
// calls that instead when the Grace has passed, to end the wait of a statement that does not
// answer its cancelling (cutting its connection), so that the statement fails and the run goes on
// to its own error; only when it is still running Grace after that does the run end.
class TStatementWatch {
public:
  TStatementWatch(int Seconds, std::function<void()> Cancel, QString Message);
  TStatementWatch(std::chrono::milliseconds Limit, std::function<void()> Cancel, QString Message,
                  std::function<void()> Stop);
  ~TStatementWatch();
  TStatementWatch(const TStatementWatch&) = delete;
  TStatementWatch& operator=(const TStatementWatch&) = delete;
  // Whether Cancel was called.
  bool Fired() const;

private:
  int FId = 0;
};

} // namespace platform
