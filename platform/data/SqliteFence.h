// How a report opens an SQLite database and what its query may do there. A form and the database
// it names may both come from elsewhere, so the connection only reads, and reads only what is
// plainly data:
// - the file: a relative path or relative "file:" URI lies beside the form's file; the database
//   must be a regular file (a FIFO or a device would block or never end). A symbolic link to a
//   database opens the file it leads to, as that file (SQLite would keep the side files below
//   beside the link's target, in a folder of its own). A database in WAL mode (either version
//   byte of its header 2) leaves no "-wal" or "-shm" file behind: without a "-wal" file beside it,
//   it opens immutable; with a "-wal" file but no "-shm" file (a log a writer left, or that came
//   with the database), it opens through PrivateIndexVfs, which reads the log with the index of its
//   frames in the connection's own memory; with both files there, a writer may be at work, and the
//   database opens as usual through them;
// - the connection: the two-argument fts3_tokenizer (which calls through a pointer given in SQL)
//   and extension loading are off, the defensive mode is on, the schema is not trusted (functions
//   in views and triggers of the file must be harmless), and a text or blob value holds at most
//   MaxRecordBytes;
// - the time: a statement runs until the deadline the data set gives it (StartClock), then SQLite
//   interrupts it, also while it computes a single row (an endless recursive query, a count over
//   one); a statement that waits for another process's lock waits at most as long as the form's
//   busy timeout (SetBusyTimeout) and never past the deadline;
// - the statements: an authorizer allows reading tables and views, plain functions (the core
//   scalar, aggregate, window, date, math and JSON functions, LIKE, GLOB, MATCH, and REGEXP
//   where the driver adds it, SQLite having none of its own) and the pragmas that describe the
//   schema (table_info, table_xinfo, table_list, index_list, index_info, index_xinfo,
//   foreign_key_list, and reading page_size, which full-text tables ask for), as statements or
//   as table-valued functions (pragma_table_info('Orders')). Everything else is refused:
//   writing, ATTACH, transactions, other pragmas, load_extension, fts3_tokenizer, the full-text
//   auxiliary functions (snippet, offsets, matchinfo, highlight, bm25, optimize) and any other
//   function a database or the driver adds.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>

class QSqlDatabase;
struct sqlite3;

namespace platform {

class TComponent;

namespace sqldata {

// The most bytes a report keeps of one record, and of one text or blob value of SQLite.
inline constexpr std::int64_t MaxRecordBytes = std::int64_t(64) << 20;

// The database file an SQLite database name opens, and the name to open it by.
struct TSqliteFile {
  QString Path;     // the file as the form names it; empty for an in-memory database
  QString OpenName; // what SQLite is given: a path or a "file:" URI, of the file a link leads to
};

// The SQLite VFS that keeps the index of a WAL database's log in the connection's memory instead
// of a "-shm" file beside the database (see above); otherwise SQLite's default VFS. Such a
// connection does not see what a writer in another process does meanwhile, so it is used only
// for a log that no writer holds (no "-shm" file).
inline constexpr const char* PrivateIndexVfs = "ryx-private-index";

// Where Name (a path or a "file:" URI) leads when Component opens it: relative names from the
// folder of Component's form file (see ResolveFormPath). A WAL database without its "-wal" file
// is opened immutable, one with a "-wal" but no "-shm" file through PrivateIndexVfs (see above;
// a VFS the form's URI names is then left out); an existing file is not checked here.
TSqliteFile SqliteFile(const TComponent* Component, const QString& Name);

// The SQLite connection under a Qt SQL connection; null for another driver.
sqlite3* SqliteHandle(const QSqlDatabase& Db);

// The text of Sql's first statement (as SQLite ends it) and whether another statement follows
// it; comments, blanks and semicolons after it do not count. False when SQLite cannot read the
// first statement (its error comes when the statement is prepared).
bool SqliteFirstStatement(sqlite3* Db, const QString& Sql, QString& First, bool& More);

// The fence of one connection (see above). It must live as long as the connection is open.
class TSqliteFence {
public:
  enum TRefusal {
    NoRefusal,
    RefusedFunction, // Refused names it
    RefusedPragma,   // a pragma statement, or a pragma's table-valued function: Refused names it
    RefusedStatement // an action of the statement itself: writing, ATTACH, a transaction...
  };

  // Fences Db; false with SQLite's reason in Error when a setting is refused (the connection
  // must then not be used).
  bool Install(sqlite3* Db, QString& Error);
  // What the fence refused since the last Clear: the first refusal.
  TRefusal Refusal() const { return FRefusal; }
  // "the function fts3_tokenizer", "PRAGMA journal_mode"; empty for a statement's own action.
  const QString& Refused() const { return FRefused; }
  void Clear();

  // Statements run for at most Seconds from now (0: no limit) until the next StartClock.
  void StartClock(int Seconds);
  // Whether the deadline has passed; a statement interrupted for it fails with SQLITE_INTERRUPT.
  bool PastDeadline();
  // Whether a statement was interrupted, or PastDeadline answered true, since StartClock.
  bool TimedOut() const { return FTimedOut; }
  // Says that the deadline passed: the watchdog interrupts the statement from its own thread.
  void MarkTimedOut() { FTimedOut = true; }
  // The longest a statement waits for a lock another connection holds, milliseconds.
  void SetBusyTimeout(sqlite3* Db, int Milliseconds);

private:
  static int Authorize(void* Fence, int Action, const char* Arg1, const char* Arg2,
                       const char* Database, const char* Inner);
  void Refuse(TRefusal Refusal, const QString& What);
  static int Progress(void* Fence);
  static int Busy(void* Fence, int Count);

  TRefusal FRefusal = NoRefusal;
  QString FRefused;
  std::chrono::steady_clock::time_point FDeadline = std::chrono::steady_clock::time_point::max();
  std::atomic<bool> FTimedOut = false;
  std::chrono::steady_clock::time_point FBusyStart;
  std::chrono::milliseconds FBusyTimeout{0};
};

} // namespace sqldata
} // namespace platform
