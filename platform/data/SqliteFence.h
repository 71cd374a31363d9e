// How a report opens an SQLite database and what its query may do there. A form and the database
// it names may both come from elsewhere, so the connection only reads, and reads only what is
// plainly data:
// - the file: a relative path or relative "file:" URI lies beside the form's file; the database
//   must be a regular file (a FIFO or a device would block or never end); a database in WAL mode
//   without a "-wal" file beside it opens immutable, so that reading it leaves no "-wal" or "-shm"
//   file behind (with a "-wal" file there, a writer is at work or left its log, and the database
//   opens as usual through the files that are there);
// - the connection: the two-argument fts3_tokenizer (which calls through a pointer given in SQL)
//   and extension loading are off, the defensive mode is on, the schema is not trusted (functions
//   in views and triggers of the file must be harmless), and a text or blob value holds at most
//   MaxRecordBytes;
// - the statements: an authorizer allows reading tables and views, plain functions (the core
//   scalar, aggregate, window, date, math and JSON functions, LIKE, GLOB, REGEXP, MATCH) and the
//   pragmas that describe the schema (table_info, table_xinfo, table_list, index_list,
//   index_info, index_xinfo, foreign_key_list, and reading page_size, which full-text tables ask
//   for), as statements or as table-valued functions (pragma_table_info('Orders')). Everything
//   else is refused: writing, ATTACH, transactions, other pragmas, load_extension,
//   fts3_tokenizer, the full-text auxiliary functions (snippet, offsets, matchinfo, highlight,
//   bm25, optimize) and any function a database or the driver adds.
#pragma once

#include <QString>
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
  QString Path;     // the file; empty for an in-memory database
  QString OpenName; // what SQLite is given: a path or a "file:" URI
};

// Where Name (a path or a "file:" URI) leads when Component opens it: relative names from the
// folder of Component's form file (see ResolveFormPath). A WAL database without its "-wal" file
// is opened immutable (see above); an existing file is not checked here.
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

private:
  static int Authorize(void* Fence, int Action, const char* Arg1, const char* Arg2,
                       const char* Database, const char* Inner);
  void Refuse(TRefusal Refusal, const QString& What);

  TRefusal FRefusal = NoRefusal;
  QString FRefused;
};

} // namespace sqldata
} // namespace platform
