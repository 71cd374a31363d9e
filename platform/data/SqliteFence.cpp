// The fence of a report's SQLite connection: its settings, its authorizer and the lists it
// allows, and the database file a name opens.
#include "platform/data/SqliteFence.h"

#include "platform/data/SqliteScratch.h"

#include "platform/rtl/FormFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sqldata {

namespace {

// The functions a report's query may call: plain functions of values, nothing that reaches the
// connection, the library or a virtual table's internals. Names separated by blanks.
constexpr std::string_view AllowedFunctions =
    // scalar and operators
    " -> ->> abs char coalesce concat concat_ws format glob hex ifnull iif instr length like"
    " likelihood likely lower ltrim match nullif octet_length printf quote random randomblob"
    " regexp replace round rtrim sign soundex substr substring trim typeof unhex unicode unlikely"
    " upper zeroblob"
    // aggregate and window
    " avg count group_concat max min string_agg sum total cume_dist dense_rank first_value lag"
    " last_value lead nth_value ntile percent_rank rank row_number"
    // date and time
    " current_date current_time current_timestamp date datetime julianday strftime time timediff"
    " unixepoch"
    // math
    " acos acosh asin asinh atan atan2 atanh ceil ceiling cos cosh degrees exp floor ln log log10"
    " log2 mod pi pow power radians sin sinh sqrt tan tanh trunc"
    // JSON
    " json json_array json_array_length json_extract json_group_array json_group_object"
    " json_insert json_object json_patch json_quote json_remove json_replace json_set json_type"
    " json_valid ";

// The virtual machine steps between two looks at the clock (a few microseconds of work).
constexpr int ProgressSteps = 1000;

// Pragmas that only describe the schema, whatever their argument.
constexpr std::string_view SchemaPragmas =
    " foreign_key_list index_info index_list index_xinfo table_info table_list table_xinfo ";
// Pragmas that may be read (without an argument): full-text tables ask for the page size.
constexpr std::string_view ReadPragmas = " page_size ";
// The schema tables that declaring a virtual table's columns names as if it changed them.
constexpr std::string_view SchemaTables = " sqlite_master sqlite_temp_master ";

// Whether Name (in any case) is one of the blank-separated names of List.
bool Listed(std::string_view List, const char* Name) {
  if (!Name || !*Name) return false;
  std::string word = " ";
  for (const char* c = Name; *c; ++c)
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  word += ' ';
  return List.find(word) != std::string_view::npos;
}

// SQLite's database header: the file format versions at offsets 18 (write) and 19 (read) are 2
// for a database in WAL mode. SQLite opens the log when the read version alone is 2, so a file
// counts as in WAL mode when either is.
constexpr int HeaderVersionsOffset = 18;
constexpr char WalVersion = 2;

bool IsWalDatabase(const QString& Path) {
  QFile file(Path);
  if (!QFileInfo(Path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  if (!file.seek(HeaderVersionsOffset)) return false;
  const QByteArray versions = file.read(2);
  return versions.size() == 2 && (versions[0] == WalVersion || versions[1] == WalVersion);
}

// The file Path leads to, its symbolic links followed (Path itself when it leads nowhere).
// SQLite keeps a database's "-wal", "-shm" and "-journal" files beside the file a link leads to,
// so that is the file whose side files the fence looks for, and the one SQLite is given.
QString LinkTarget(const QString& Path) {
  const QString target = QFileInfo(Path).canonicalFilePath();
  return target.isEmpty() ? Path : target;
}

// Path as the path of a "file:" URI: the characters that end or escape a URI's path escaped.
QString UriPath(const QString& Path) {
  QString escaped;
  for (const QChar c : Path) {
    if (c == u'%' || c == u'?' || c == u'#')
      escaped += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
      escaped += c;
  }
  return escaped;
}

// The index of a WAL database's log in memory: the regions SQLite asks for, zeroed when made, and
// the default VFS's methods of the file, which do everything else.
struct TPrivateIndex {
  const sqlite3_io_methods* Real = nullptr;
  std::vector<std::unique_ptr<char[]>> Regions;
};

// The default VFS, whose files PrivateIndexVfs's files wrap: each file of PrivateIndexVfs is the
// default VFS's file followed by a pointer to its TPrivateIndex (null for the log and journals).
sqlite3_vfs* RealVfs = nullptr;
int RealFileBytes = 0;

TPrivateIndex*& IndexOf(sqlite3_file* File) {
  return *reinterpret_cast<TPrivateIndex**>(reinterpret_cast<char*>(File) + RealFileBytes);
}

int IndexMap(sqlite3_file* File, int Region, int RegionBytes, int Extend, void volatile** Memory) {
  TPrivateIndex* index = IndexOf(File);
  *Memory = nullptr;
  if (Region >= int(index->Regions.size())) {
    // A region that is not there yet is made only when SQLite asks for it to be.
    if (!Extend) return SQLITE_OK;
    while (int(index->Regions.size()) <= Region)
      index->Regions.push_back(std::make_unique<char[]>(std::size_t(RegionBytes)));
  }
  *Memory = index->Regions[std::size_t(Region)].get();
  return SQLITE_OK;
}

// The index is this connection's alone: every lock of it is granted.
int IndexLock(sqlite3_file*, int, int, int) {
  return SQLITE_OK;
}

void IndexBarrier(sqlite3_file*) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

int IndexUnmap(sqlite3_file* File, int) {
  IndexOf(File)->Regions.clear();
  return SQLITE_OK;
}

int IndexClose(sqlite3_file* File) {
  const std::unique_ptr<TPrivateIndex> index(std::exchange(IndexOf(File), nullptr));
  return index->Real->xClose(File);
}

// The default VFS's methods of a file with the index methods above.
const sqlite3_io_methods* IndexMethods(const sqlite3_io_methods* Real) {
  return DerivedMethods(Real, [](sqlite3_io_methods& Methods) {
    Methods.iVersion = std::max(Methods.iVersion, 2);
    Methods.xClose = &IndexClose;
    Methods.xShmMap = &IndexMap;
    Methods.xShmLock = &IndexLock;
    Methods.xShmBarrier = &IndexBarrier;
    Methods.xShmUnmap = &IndexUnmap;
  });
}

int PrivateIndexOpen(sqlite3_vfs*, const char* Name, sqlite3_file* File, int Flags, int* OutFlags) {
  IndexOf(File) = nullptr;
  const int rc = RealVfs->xOpen(RealVfs, Name, File, Flags, OutFlags);
  if (rc != SQLITE_OK || !File->pMethods || !(Flags & SQLITE_OPEN_MAIN_DB)) return rc;
  IndexOf(File) = std::make_unique<TPrivateIndex>(TPrivateIndex{File->pMethods, {}}).release();
  File->pMethods = IndexMethods(File->pMethods);
  return rc;
}

// Registers PrivateIndexVfs once; false when SQLite has no default VFS to build it on.
bool RegisterPrivateIndexVfs() {
  static const bool registered = [] {
    RealVfs = sqlite3_vfs_find(nullptr);
    if (!RealVfs) return false;
    constexpr int Align = alignof(TPrivateIndex*);
    RealFileBytes = (RealVfs->szOsFile + Align - 1) / Align * Align;
    static sqlite3_vfs vfs = *RealVfs;
    vfs.pNext = nullptr;
    vfs.zName = PrivateIndexVfs;
    vfs.szOsFile = RealFileBytes + int(sizeof(TPrivateIndex*));
    vfs.xOpen = &PrivateIndexOpen;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  return registered;
}

// The URI option that keeps reading the database at Path from leaving files beside it (see
// SqliteFence.h); empty when it needs none.
QString WalOption(const QString& Path) {
  if (!IsWalDatabase(Path)) return {};
  if (!QFileInfo::exists(Path + QStringLiteral("-wal"))) return QStringLiteral("immutable=1");
  const QFileInfo index(Path + QStringLiteral("-shm"));
  if (index.exists() || index.isSymLink() || !RegisterPrivateIndexVfs()) return {};
  return QStringLiteral("vfs=%1").arg(QLatin1String(PrivateIndexVfs));
}

// Skips blanks, comments and semicolons from At; answers where something else starts.
qsizetype SkipFiller(const QString& Sql, qsizetype At) {
  while (At < Sql.size()) {
    if (Sql[At].isSpace() || Sql[At] == u';') {
      ++At;
    } else if (Sql.mid(At, 2) == u"--") {
      const qsizetype end = Sql.indexOf(u'\n', At);
      At = end < 0 ? Sql.size() : end + 1;
    } else if (Sql.mid(At, 2) == u"/*") {
      const qsizetype end = Sql.indexOf(QLatin1String("*/"), At + 2);
      At = end < 0 ? Sql.size() : end + 2;
    } else {
      break;
    }
  }
  return At;
}

} // namespace

TSqliteFile SqliteFile(const TComponent* Component, const QString& Name) {
  constexpr QLatin1String Scheme("file:");
  if (Name == u":memory:") return {{}, Name};
  if (!Name.startsWith(Scheme)) {
    const QString path = ResolveFormPath(Component, Name);
    const QString target = LinkTarget(path);
    const QString option = WalOption(target);
    if (option.isEmpty()) return {path, target};
    return {path, Scheme + UriPath(target) + u'?' + option};
  }
  // file:PATH?QUERY#FRAGMENT; PATH may start with an authority ("//localhost/srv/shop.db").
  QString rest = Name.mid(Scheme.size());
  const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  const QString query = end < 0 ? QString() : rest.mid(end + 1);
  const QString tail = end < 0 ? QString() : rest.mid(end);
  if (end >= 0) rest.truncate(end);
  if (QRegularExpression(QStringLiteral("(^|&)mode=memory(&|#|$)")).match(query).hasMatch())
    return {{}, Name};
  if (rest.startsWith(QLatin1String("//"))) {
    const qsizetype slash = rest.indexOf(u'/', 2);
    rest = slash < 0 ? QString() : rest.mid(slash);
  }
  QString path = QUrl::fromPercentEncoding(rest.toUtf8());
  if (path == u":memory:") return {{}, Name};
  if (path.isEmpty()) return {path, Name};
  path = ResolveFormPath(Component, path);
  const QString target = LinkTarget(path);
  const QString option = WalOption(target);
  if (option.isEmpty()) return {path, Scheme + UriPath(target) + tail};
  // SQLite takes the first value of a parameter, so the option comes before the form's own; but
  // the last "vfs": the form's VFS is left out when the option names one.
  const qsizetype hash = tail.indexOf(u'#');
  const QString fragment = hash < 0 ? QString() : tail.mid(hash);
  const QString formQuery =
      tail.startsWith(u'?') ? tail.mid(1, hash < 0 ? -1 : hash - 1) : QString();
  QStringList parameters{option};
  for (const QString& parameter : formQuery.split(u'&', Qt::SkipEmptyParts)) {
    const QString key = QUrl::fromPercentEncoding(parameter.section(u'=', 0, 0).toUtf8());
    if (!(option.startsWith(QLatin1String("vfs=")) && key == u"vfs")) parameters << parameter;
  }
  return {path, Scheme + UriPath(target) + u'?' + parameters.join(u'&') + fragment};
}

sqlite3* SqliteHandle(const QSqlDatabase& Db) {
  if (!Db.driver()) return nullptr;
  const QVariant handle = Db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

bool SqliteFirstStatement(sqlite3* Db, const QString& Sql, QString& First, bool& More) {
  const QByteArray utf8 = Sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(Db, utf8.constData(), int(utf8.size()), &stmt, &tail);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK || !tail) return false;
  const qsizetype used = qsizetype(tail - utf8.constData());
  First = QString::fromUtf8(utf8.constData(), used);
  const QString rest = QString::fromUtf8(tail);
  More = SkipFiller(rest, 0) < rest.size();
  return true;
}

bool TSqliteFence::Install(sqlite3* Db, QString& Error) {
  struct TSetting {
    int Option;
    int Value;
  };
  static constexpr TSetting Settings[] = {{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                                          {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                                          {SQLITE_DBCONFIG_DEFENSIVE, 1},
                                          {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}};
  for (const TSetting& s : Settings) {
    int now = -1;
    if (sqlite3_db_config(Db, s.Option, s.Value, &now) != SQLITE_OK || now != s.Value) {
      Error = QStringLiteral("The SQLite connection cannot be made safe for a report: %1")
                  .arg(QString::fromUtf8(sqlite3_errmsg(Db)));
      return false;
    }
  }
  // The driver turns on load_extension() when a form's options ask it to.
  sqlite3_enable_load_extension(Db, 0);
  sqlite3_limit(Db, SQLITE_LIMIT_LENGTH, int(MaxRecordBytes));
  Clear();
  sqlite3_set_authorizer(Db, &TSqliteFence::Authorize, this);
  sqlite3_progress_handler(Db, ProgressSteps, &TSqliteFence::Progress, this);
  return true;
}

void TSqliteFence::StartClock(int Seconds) {
  FTimedOut = false;
  FDeadline = Seconds > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(Seconds)
                          : std::chrono::steady_clock::time_point::max();
}

bool TSqliteFence::PastDeadline() {
  if (!FTimedOut && std::chrono::steady_clock::now() >= FDeadline) FTimedOut = true;
  return FTimedOut;
}

void TSqliteFence::SetBusyTimeout(sqlite3* Db, int Milliseconds) {
  FBusyTimeout = std::chrono::milliseconds(std::max(Milliseconds, 0));
  sqlite3_busy_handler(Db, &TSqliteFence::Busy, this);
}

int TSqliteFence::Busy(void* Fence, int Count) {
  // Waits in short steps, so that neither a huge busy timeout nor a lock held for ever passes the
  // statement's deadline.
  constexpr int StepMs = 10;
  auto* fence = static_cast<TSqliteFence*>(Fence);
  const auto now = std::chrono::steady_clock::now();
  if (Count == 0) fence->FBusyStart = now;
  if (fence->PastDeadline() || now - fence->FBusyStart >= fence->FBusyTimeout) return 0;
  sqlite3_sleep(StepMs);
  return 1;
}

int TSqliteFence::Progress(void* Fence) {
  return static_cast<TSqliteFence*>(Fence)->PastDeadline() ? 1 : 0;
}

void TSqliteFence::Clear() {
  FRefusal = NoRefusal;
  FRefused.clear();
}

void TSqliteFence::Refuse(TRefusal Refusal, const QString& What) {
  if (FRefusal != NoRefusal) return;
  FRefusal = Refusal;
  FRefused = What;
}

int TSqliteFence::Authorize(void* Fence, int Action, const char* Arg1, const char* Arg2,
                            const char* /*Database*/, const char* /*Inner*/) {
  auto* fence = static_cast<TSqliteFence*>(Fence);
  switch (Action) {
  case SQLITE_SELECT:
  case SQLITE_READ:
  case SQLITE_RECURSIVE:
    return SQLITE_OK;
  case SQLITE_FUNCTION:
    if (Listed(AllowedFunctions, Arg2)) return SQLITE_OK;
    fence->Refuse(RefusedFunction, QStringLiteral("the function %1").arg(QString::fromUtf8(Arg2)));
    return SQLITE_DENY;
  case SQLITE_PRAGMA:
    if (Listed(SchemaPragmas, Arg1) || (!Arg2 && Listed(ReadPragmas, Arg1))) return SQLITE_OK;
    fence->Refuse(RefusedPragma, QStringLiteral("PRAGMA %1").arg(QString::fromUtf8(Arg1)));
    return SQLITE_DENY;
  case SQLITE_UPDATE:
    // Declaring a virtual table's columns (full-text tables, JSON and pragma functions) is
    // checked as if it updated the schema table; nothing is changed.
    if (Listed(SchemaTables, Arg1)) return SQLITE_IGNORE;
    break;
  default:
    break;
  }
  fence->Refuse(RefusedStatement, QString());
  return SQLITE_DENY;
}

} // namespace platform::sqldata
