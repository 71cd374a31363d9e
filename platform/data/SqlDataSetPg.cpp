// The SQL data set's PostgreSQL reader: server column types (by type OID and type modifier) to
// field types, and the server's text of each value to a field value.
//
// Server type                        field type
//   smallint (int2)                    ftSmallint
//   integer (int4)                     ftInteger
//   bigint (int8)                      ftLargeint
//   numeric(p,s)                       ftBCD when it fits a Currency (s <= 4, p - s <= 14), else
//                                      ftFMTBcd (exact decimal text); numeric without (p,s)
//                                      ftFMTBcd
//   real, double precision             ftFloat ('NaN', 'Infinity' and '-Infinity' included)
//   money                              ftCurrency (the session shows money in the C locale,
//                                      "-$1,234.56", so that the amount reads the same everywhere;
//                                      a currency field keeps a double, exact to 15 digits)
//   boolean                            ftBoolean
//   date, time                         ftDate, ftTime
//   timestamp                          ftDateTime, the wall-clock time as stored
//   timestamp with time zone           ftDateTime, the same instant in the local time zone of the
//                                      process that runs the report (the TZ environment variable)
//   text                               ftWideString (Size 0)
//   varchar(n), char(n)                ftString, Size n (char(n) keeps the server's padding)
//   bytea                              ftBlob
// Other types take the field type of the value the Qt driver gives and read from the server's
// text. Values outside what a field can hold ('infinity' dates, years before 1 or after 9999, BC
// dates) read as bad values: reading such a field raises an error naming field, record and text.
#include "platform/data/SqlDataSet_p.h"

#include "platform/data/DBConsts.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <libpq-fe.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::sqldata {

namespace {

// Type OIDs of the server's built-in types (fixed in its catalogue).
enum : Oid {
  BoolOid = 16,
  ByteaOid = 17,
  Int8Oid = 20,
  Int2Oid = 21,
  Int4Oid = 23,
  TextOid = 25,
  Float4Oid = 700,
  Float8Oid = 701,
  MoneyOid = 790,
  BpcharOid = 1042,
  VarcharOid = 1043,
  DateOid = 1082,
  TimeOid = 1083,
  TimestampOid = 1114,
  TimestampTzOid = 1184,
  NumericOid = 1700,
};

// The length header that type modifiers of character and numeric types include.
constexpr int VarHeaderSize = 4;

using TKind = TPgReader::TKind;

struct TTypeEntry {
  Oid Type;
  TFieldType Field;
  TKind Kind;
};

// Types with a fixed mapping; character and numeric types read their modifier as well.
constexpr TTypeEntry TypeTable[] = {
    {BoolOid, ftBoolean, TKind::Text},
    {ByteaOid, ftBlob, TKind::Bytea},
    {Int8Oid, ftLargeint, TKind::Text},
    {Int2Oid, ftSmallint, TKind::Text},
    {Int4Oid, ftInteger, TKind::Text},
    {TextOid, ftWideString, TKind::Text},
    {Float4Oid, ftFloat, TKind::Text},
    {Float8Oid, ftFloat, TKind::Text},
    {MoneyOid, ftCurrency, TKind::Money},
    {BpcharOid, ftString, TKind::Text},
    {VarcharOid, ftString, TKind::Text},
    {DateOid, ftDate, TKind::Text},
    {TimeOid, ftTime, TKind::Text},
    {TimestampOid, ftDateTime, TKind::Text},
    {TimestampTzOid, ftDateTime, TKind::TimestampTz},
    {NumericOid, ftFMTBcd, TKind::Text},
};

// The client library's result behind query; null when query is not one of the PostgreSQL driver.
// The handle's type is taken by name once (the driver declares "PGresult*", which Qt may name by
// the struct's tag), then by its id.
const PGresult* ResultOf(const QSqlQuery& query, int& handleType) {
  const QSqlResult* result = query.result();
  if (!result) return nullptr;
  const QVariant handle = result->handle();
  if (!handle.isValid()) return nullptr;
  if (handleType == 0) {
    const char* type = handle.typeName();
    if (qstrcmp(type, "PGresult*") != 0 && qstrcmp(type, "pg_result*") != 0) return nullptr;
    handleType = handle.metaType().id();
  } else if (handle.metaType().id() != handleType) {
    return nullptr;
  }
  return *static_cast<PGresult* const*>(handle.constData());
}

TColumnType ColumnTypeOf(Oid type, int modifier, TFieldType field) {
  if (type == NumericOid) {
    if (modifier < VarHeaderSize) return {ftFMTBcd};
    const int packed = modifier - VarHeaderSize;
    const int precision = (packed >> 16) & 0xFFFF;
    // The scale is an 11-bit signed number (negative scales round to tens, hundreds...).
    const int scale = ((packed & 0x7FF) ^ 1024) - 1024;
    return DecimalColumn(precision, scale);
  }
  if (type == VarcharOid || type == BpcharOid)
    return {field, modifier >= VarHeaderSize ? modifier - VarHeaderSize : 0};
  return {field};
}

// "-$1,234.56" (money in the C locale) as a decimal "-1234.56".
QString MoneyText(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  for (const QChar c : text)
    if (c != u'$' && c != u',') plain += c;
  return plain;
}

// The server's text of a value. Numbers, booleans, dates and times are ASCII and read without a
// QString; anything else, and anything that does not read, goes through ConvertText.
TFieldValue TextValue(const char* raw, int length, const TFieldDef& def, int recNo) {
  const char* end = raw + length;
  switch (def.DataType()) {
  case ftSmallint:
  case ftInteger:
  case ftLargeint: {
    std::int64_t value = 0;
    const auto [last, error] = std::from_chars(raw, end, value);
    if (error == std::errc() && last == end) return value;
    break;
  }
  case ftFloat: {
    // Also "NaN", "Infinity" and "-Infinity".
    double value = 0;
    const auto [last, error] = std::from_chars(raw, end, value);
    if (error == std::errc() && last == end) return value;
    break;
  }
  case ftBoolean:
    if (length == 1 && (raw[0] == 't' || raw[0] == 'f')) return raw[0] == 't';
    break;
  case ftDate:
  case ftTime:
  case ftDateTime: {
    constexpr int MaxLength = 64;
    char16_t text[MaxLength];
    if (length > MaxLength) break;
    for (int i = 0; i < length; ++i)
      text[i] = static_cast<unsigned char>(raw[i]);
    TDateTime value = 0;
    if (ParseIso(QStringView(text, length), def.DataType(), value)) return value;
    break;
  }
  default:
    break;
  }
  return ConvertText(QString::fromUtf8(raw, length), def, recNo);
}

// Reads the "+HH[:MM[:SS]]" offset at pos; seconds east of UTC.
bool ReadOffset(QStringView s, qsizetype pos, int& seconds) {
  if (pos >= s.size() || (s[pos] != u'+' && s[pos] != u'-')) return false;
  const int sign = s[pos] == u'-' ? -1 : 1;
  int parts[3] = {0, 0, 0};
  int count = 0;
  ++pos;
  while (count < 3) {
    auto digit = [&](qsizetype at) { return s[at] >= u'0' && s[at] <= u'9'; };
    if (pos + 2 > s.size() || !digit(pos) || !digit(pos + 1)) return false;
    parts[count++] = (s[pos].unicode() - u'0') * 10 + (s[pos + 1].unicode() - u'0');
    pos += 2;
    if (pos == s.size()) break;
    if (s[pos] != u':') return false;
    ++pos;
  }
  if (pos != s.size() || parts[1] > 59 || parts[2] > 59) return false;
  seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
  return true;
}

// "2024-02-29 11:45:30.25+05:30" as the same instant in local time.
bool ParseTimestampTz(QStringView text, TDateTime& value) {
  // The offset's sign comes after the date ("YYYY-MM-DD", itself holding two '-').
  constexpr qsizetype DateLength = 10;
  qsizetype sign = -1;
  for (qsizetype i = text.size() - 1; i > DateLength; --i)
    if (text[i] == u'+' || text[i] == u'-') {
      sign = i;
      break;
    }
  int offset = 0;
  TDateTime wall = 0;
  if (sign < 0 || !ReadOffset(text, sign, offset) || !ParseIso(text.left(sign), ftDateTime, wall))
    return false;
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  DecodeDateTime(wall, year, month, day, hour, min, sec, msec);
  const QDateTime local = QDateTime(QDate(year, month, day), QTime(hour, min, sec, msec), Qt::UTC)
                              .addSecs(-offset)
                              .toLocalTime();
  if (!local.isValid() || local.date().year() < 1 || local.date().year() > 9999) return false;
  value = QDateTimeToDateTime(local);
  return true;
}

} // namespace

namespace {

// The client library's connection behind db; null when db is not one of the PostgreSQL driver.
PGconn* ConnOf(const QSqlDatabase& db) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  if (!handle.isValid() ||
      (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(handle.constData());
}

// Functions of the server that read or write files of the server wherever its account may.
struct TServerFileFunction {
  const char* Name;
  const char* Does;
};
constexpr TServerFileFunction ServerFileFunctions[] = {
    {"pg_file_write", "writes files of the server"},
    {"pg_file_rename", "renames files of the server"},
    {"pg_file_unlink", "removes files of the server"},
    {"lo_export", "writes files of the server"},
    {"lo_import", "reads files of the server"},
    {"pg_read_binary_file", "reads files of the server"},
    {"pg_read_file", "reads files of the server"},
};

// Why the session of conn could read or write the server's files through one of
// ServerFileFunctions: its user, or a role it is a member of (and so may SET ROLE to), may execute
// one; empty when none may. Only the functions written in C count: one in SQL (adminpack's
// two-argument pg_file_rename, which every role may call) runs with the caller's rights, and
// reaches the files only through one of the others.
QString PgServerFileCall(PGconn* conn) {
  QStringList names;
  for (const TServerFileFunction& f : ServerFileFunctions)
    names << QStringLiteral("'%1'").arg(QLatin1String(f.Name));
  // The session user's own right (PUBLIC's included) first.
  const QByteArray query =
      QStringLiteral("SELECT r.rolname, p.oid::pg_catalog.regprocedure, r.rolname = session_user, "
                     "p.proname FROM pg_catalog.pg_roles AS r, pg_catalog.pg_proc AS p "
                     "WHERE pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER') "
                     "AND p.pronamespace = 'pg_catalog'::pg_catalog.regnamespace "
                     "AND p.proname IN (%1) "
                     "AND p.prolang IN (SELECT l.oid FROM pg_catalog.pg_language AS l "
                     "WHERE l.lanname IN ('internal', 'c')) "
                     "AND pg_catalog.has_function_privilege(r.oid, p.oid, 'EXECUTE') "
                     "ORDER BY r.rolname <> session_user, r.rolname, p.oid LIMIT 1")
          .arg(names.join(u','))
          .toUtf8();
  std::unique_ptr<PGresult, decltype(&PQclear)> found(PQexec(conn, query.constData()), &PQclear);
  if (PQresultStatus(found.get()) != PGRES_TUPLES_OK)
    return QStringLiteral("the user's rights on functions cannot be read (%1)")
        .arg(QString::fromUtf8(PQresultErrorMessage(found.get())).simplified());
  if (PQntuples(found.get()) == 0) return {};
  const auto text = [&](int column) {
    return QString::fromUtf8(PQgetvalue(found.get(), 0, column));
  };
  QString does;
  for (const TServerFileFunction& f : ServerFileFunctions)
    if (text(3) == QLatin1String(f.Name)) does = QLatin1String(f.Does);
  const QString who =
      text(2) == u"t" ? QStringLiteral("the user")
                      : QStringLiteral("the user is a member of the role '%1', which").arg(text(0));
  return QStringLiteral("%1 may execute %2, which %3").arg(who, text(1), does);
}

// What cancels the statements of the open connections; a signal handler reads these.
constexpr int CancelSlotCount = 64;
std::atomic<PGcancel*> CancelSlots[CancelSlotCount];

} // namespace

bool PgParseOptions(const QString& options, TPgOptions& parsed, QString& error) {
  parsed.clear();
  QString text = options;
  text.replace(u';', u' ');
  char* message = nullptr;
  PQconninfoOption* read = PQconninfoParse(text.toUtf8().constData(), &message);
  if (!read) {
    error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
    PQfreemem(message);
    return false;
  }
  for (const PQconninfoOption* o = read; o->keyword; ++o)
    if (o->val) parsed.push_back({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
  PQconninfoFree(read);
  return true;
}

QString PgOptionText(const TPgOptions& options) {
  QStringList text;
  for (const TPgOption& o : options) {
    QString value = o.Value;
    value.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    text << QStringLiteral("%1='%2'").arg(o.Key, value);
  }
  return text.join(u' ');
}

QString PgSuperuserPower(const QSqlDatabase& db) {
  const auto superuser = [](const QString& why) {
    return dbconsts::Msg(dbconsts::SSuperuserCould).arg(why);
  };
  PGconn* conn = ConnOf(db);
  if (!conn) return QStringLiteral("the user's roles cannot be read");
  const char* status = PQparameterStatus(conn, "is_superuser");
  if (status && qstrcmp(status, "on") == 0)
    return superuser(QStringLiteral("the user is a superuser"));
  // Every role the session's user is a member of, itself included, directly or through other
  // roles and whatever their INHERIT says: a statement may SET ROLE to any of them. Only names of
  // the system catalogue are used, so that no object of a schema on the search path answers.
  std::unique_ptr<PGresult, decltype(&PQclear)> roles(
      PQexec(conn, "SELECT r.rolname, r.rolsuper, r.rolcreaterole, session_user, r.rolreplication "
                   "FROM pg_catalog.pg_roles AS r "
                   "WHERE pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER') "
                   "ORDER BY r.rolname"),
      &PQclear);
  if (PQresultStatus(roles.get()) != PGRES_TUPLES_OK)
    return QStringLiteral("the user's roles cannot be read (%1)")
        .arg(QString::fromUtf8(PQresultErrorMessage(roles.get())).simplified());
  struct TRole {
    QString Name;
    bool Super, CreateRole, Self, Replication;
  };
  std::vector<TRole> member;
  for (int i = 0; i < PQntuples(roles.get()); ++i) {
    const auto text = [&](int column) {
      return QString::fromUtf8(PQgetvalue(roles.get(), i, column));
    };
    member.push_back(
        {text(0), text(1) == u"t", text(2) == u"t", text(0) == text(3), text(4) == u"t"});
  }
  for (const TRole& r : member)
    if (r.Super && r.Self) return superuser(QStringLiteral("the user is a superuser"));
  for (const TRole& r : member)
    if (r.Super)
      return superuser(
          QStringLiteral("the user is a member of the superuser role '%1'").arg(r.Name));
  // The roles that may run programs on the server or write its files.
  for (const char* powerful : {"pg_execute_server_program", "pg_write_server_files"})
    for (const TRole& r : member)
      if (r.Name == QLatin1String(powerful))
        return superuser(QStringLiteral("the user is a member of %1").arg(r.Name));
  // Before version 16 a role that may create roles may grant itself any role but a superuser.
  constexpr int FirstWithBoundCreateRole = 160000;
  if (PQserverVersion(conn) < FirstWithBoundCreateRole)
    for (const TRole& r : member)
      if (r.CreateRole)
        return superuser(
            (r.Self ? QStringLiteral("the user may create roles (CREATEROLE)")
                    : QStringLiteral("the user is a member of the role '%1', which may create "
                                     "roles (CREATEROLE)")
                          .arg(r.Name)) +
            QStringLiteral(" and so make itself a member of pg_execute_server_program"));
  // A replication slot made by a statement outlives its rolled-back transaction, and keeps the
  // server's write-ahead log for as long as it exists.
  for (const TRole& r : member)
    if (r.Replication)
      return (r.Self ? QStringLiteral("the user may replicate (REPLICATION)")
                     : QStringLiteral("the user is a member of the role '%1', which may "
                                      "replicate (REPLICATION)")
                           .arg(r.Name)) +
             QStringLiteral(", so its statements could make replication slots that keep the "
                            "server's write-ahead log for ever");
  return PgServerFileCall(conn);
}

void PgRollback(const QSqlDatabase& db) {
  PGconn* conn = ConnOf(db);
  if (!conn) return;
  // What the driver left of the statement's results comes first.
  while (PGresult* left = PQgetResult(conn))
    PQclear(left);
  PQclear(PQexec(conn, "ROLLBACK"));
}

int PgKeepCancel(const QSqlDatabase& db) {
  PGconn* conn = ConnOf(db);
  PGcancel* cancel = conn ? PQgetCancel(conn) : nullptr;
  if (!cancel) return -1;
  for (int slot = 0; slot < CancelSlotCount; ++slot) {
    PGcancel* empty = nullptr;
    if (CancelSlots[slot].compare_exchange_strong(empty, cancel)) return slot;
  }
  PQfreeCancel(cancel);
  return -1;
}

void PgForgetCancel(int slot) {
  if (slot < 0) return;
  if (PGcancel* cancel = CancelSlots[slot].exchange(nullptr)) PQfreeCancel(cancel);
}

void PgCancelRunning() noexcept {
  for (std::atomic<PGcancel*>& slot : CancelSlots)
    if (PGcancel* cancel = slot.load()) {
      char error[256];
      PQcancel(cancel, error, sizeof error);
    }
}

bool PgIsQuery(const QSqlDatabase& db, const QString& statement, QString& error) {
  PGconn* conn = ConnOf(db);
  if (!conn) {
    error = QStringLiteral("the connection is not one of the PostgreSQL driver");
    return false;
  }
  // The unnamed statement: a later one replaces it; several statements are refused here.
  const QByteArray text = statement.toUtf8();
  std::unique_ptr<PGresult, decltype(&PQclear)> prepared(
      PQprepare(conn, "", text.constData(), 0, nullptr), &PQclear);
  if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
    error = QString::fromUtf8(PQresultErrorMessage(prepared.get())).trimmed();
    return false;
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> described(PQdescribePrepared(conn, ""), &PQclear);
  if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
    error = QString::fromUtf8(PQresultErrorMessage(described.get())).trimmed();
    return false;
  }
  if (PQnfields(described.get()) > 0) return true;
  error.clear();
  return false;
}

bool PgHasRequireAuth() {
  constexpr int FirstWithRequireAuth = 160000;
  return PQlibVersion() >= FirstWithRequireAuth;
}

namespace {

// A socket connected to Place (TCP, or the Unix socket in a directory) within TimeoutMs
// milliseconds, or -1.
int PgConnectSocket(const TPgPlace& Place, int TimeoutMs) {
  const auto connectWithin = [TimeoutMs](int fd, const sockaddr* address, socklen_t length) {
    if (::connect(fd, address, length) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, TimeoutMs) != 1) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  };
  if (Place.Host.startsWith(u'/')) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path =
        QFile::encodeName(QStringLiteral("%1/.s.PGSQL.%2").arg(Place.Host).arg(Place.Port));
    if (path.size() >= qsizetype(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connectWithin(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address))
      return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  if (!Place.Address.isEmpty()) hints.ai_flags = AI_NUMERICHOST;
  const QString host = Place.Address.isEmpty() ? Place.Host : Place.Address;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(Place.Port).constData(), &hints,
                    &found) != 0)
    return -1;
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          found->ai_protocol);
  if (fd >= 0 && connectWithin(fd, found->ai_addr, found->ai_addrlen)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Calls Each(descriptor, inode) for every socket the process holds.
template <typename TEach> void ForEachSocket(TEach&& Each) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    int fd = -1;
    const char* end = entry->d_name + std::strlen(entry->d_name);
    if (std::from_chars(entry->d_name, end, fd).ptr != end || fd < 0) continue;
    char target[64];
    const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1) Each(fd, inode);
  }
  ::closedir(dir);
}

// The port the socket Fd leads to: its TCP peer's, or the one its peer's Unix socket file is named
// by (".s.PGSQL.5432"); 0 for none.
int PeerPort(int Fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(Fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return 0;
  switch (peer.ss_family) {
  case AF_INET:
    return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
  case AF_INET6:
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
  case AF_UNIX: {
    const auto* local = reinterpret_cast<const sockaddr_un*>(&peer);
    const std::size_t room = size > offsetof(sockaddr_un, sun_path)
                                 ? std::size_t(size) - offsetof(sockaddr_un, sun_path)
                                 : 0;
    const std::string_view path(local->sun_path, ::strnlen(local->sun_path, room));
    constexpr std::string_view Prefix = ".s.PGSQL.";
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    int port = 0;
    if (name.substr(0, Prefix.size()) != Prefix ||
        std::from_chars(name.data() + Prefix.size(), name.data() + name.size(), port).ec !=
            std::errc())
      return 0;
    return port;
  }
  default:
    return 0;
  }
}

void PutInt32(QByteArray& Out, std::uint32_t Value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    Out.append(char((Value >> shift) & 0xFF));
}

} // namespace

TPgCut::TPgCut(const QList<int>& Ports) : FPorts(Ports) {
  ForEachSocket([this](int, unsigned long Inode) { FBefore.push_back(Inode); });
  std::sort(FBefore.begin(), FBefore.end());
}

void TPgCut::Attach(const QSqlDatabase& db) {
  if (PGconn* conn = ConnOf(db)) FSocket = PQsocket(conn);
}

void TPgCut::Cut() noexcept {
  FDone = true;
  if (const int fd = FSocket; fd >= 0) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  ForEachSocket([this](int Fd, unsigned long Inode) {
    if (!std::binary_search(FBefore.begin(), FBefore.end(), Inode) && FPorts.contains(PeerPort(Fd)))
      ::shutdown(Fd, SHUT_RDWR);
  });
}

TPgAuthProbe PgProbeAuth(const TPgPlace& Place, int TimeoutSeconds) {
  constexpr std::uint32_t ProtocolVersion3 = 196608; // 3.0
  constexpr int AnswerSize = 9;                      // 'R', length, request code
  const int timeoutMs = int(std::min<qint64>(qint64(TimeoutSeconds) * 1000, INT_MAX));
  TPgAuthProbe probe;
  const int fd = PgConnectSocket(Place, timeoutMs);
  if (fd < 0) return probe;
  QByteArray body;
  PutInt32(body, ProtocolVersion3);
  for (const QString& text :
       {QStringLiteral("user"), Place.User, QStringLiteral("database"), Place.Database})
    body.append(text.toUtf8()).append('\0');
  body.append('\0');
  QByteArray message;
  PutInt32(message, std::uint32_t(body.size() + 4));
  message.append(body);
  unsigned char answer[AnswerSize] = {};
  int got = 0;
  if (::send(fd, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL) ==
      ssize_t(message.size())) {
    probe.Result = TPgAuthProbe::NoAnswer;
    while (got < AnswerSize) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) != 1) break;
      const ssize_t n = ::recv(fd, answer + got, std::size_t(AnswerSize - got), 0);
      if (n <= 0) {
        probe.Result = TPgAuthProbe::Unknown;
        break;
      }
      got += int(n);
    }
  }
  ::close(fd);
  if (got == AnswerSize) {
    probe.Result = TPgAuthProbe::Unknown;
    if (answer[0] == 'R') {
      probe.Result = TPgAuthProbe::Answered;
      probe.AuthCode = int(std::uint32_t(answer[5]) << 24 | std::uint32_t(answer[6]) << 16 |
                           std::uint32_t(answer[7]) << 8 | std::uint32_t(answer[8]));
    }
  }
  return probe;
}

QStringList PgAddresses(const QString& Host) {
  // As the client library asks the resolver: any family, stream sockets.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &found) != 0) return {};
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  QStringList addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    char text[NI_MAXHOST];
    if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) !=
        0)
      continue;
    const QString address = QString::fromLatin1(text);
    if (!addresses.contains(address)) addresses << address;
  }
  return addresses;
}

bool TPgReader::Attach(const QSqlQuery& query) {
  FColumns.clear();
  FHandleType = 0;
  const PGresult* result = ResultOf(query, FHandleType);
  if (!result) return false;
  const int count = PQnfields(result);
  FColumns.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Oid type = PQftype(result, i);
    TColumn& column = FColumns[static_cast<std::size_t>(i)];
    column.Type = {ftUnknown};
    for (const TTypeEntry& entry : TypeTable)
      if (entry.Type == type) {
        column.Type = ColumnTypeOf(type, PQfmod(result, i), entry.Field);
        column.Kind = entry.Kind;
        break;
      }
  }
  return true;
}

void TPgReader::ReadRow(const QSqlQuery& query, const TFieldDefs& defs, int recNo,
                        TFieldValue* row) const {
  int handleType = FHandleType;
  const PGresult* result = ResultOf(query, handleType);
  // A forward-only query holds one row a result (the driver's single-row mode).
  const int tuple = query.isForwardOnly() ? 0 : query.at();
  const int columns = ColumnCount();
  if (!result || tuple < 0 || tuple >= PQntuples(result) || PQnfields(result) != columns) {
    for (int c = 0; c < columns; ++c)
      row[c] = ConvertCell(query.value(c), *defs.Items(c), recNo);
    return;
  }
  for (int c = 0; c < columns; ++c) {
    if (PQgetisnull(result, tuple, c)) {
      row[c] = std::monostate();
      continue;
    }
    const char* raw = PQgetvalue(result, tuple, c);
    const TFieldDef& def = *defs.Items(c);
    switch (FColumns[static_cast<std::size_t>(c)].Kind) {
    case TKind::Bytea: {
      std::size_t length = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &length);
      if (!bytes) {
        row[c] = BadValue(QString::fromUtf8(raw), def, recNo);
        break;
      }
      const QByteArray value(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
      PQfreemem(bytes);
      // An empty blob is null, as blob fields keep it.
      row[c] = value.isEmpty() ? TFieldValue() : TFieldValue(value);
      break;
    }
    case TKind::Money: {
      const QString text = QString::fromUtf8(raw, PQgetlength(result, tuple, c));
      const TFieldValue value = ConvertText(MoneyText(text), def, recNo);
      row[c] = std::holds_alternative<TBadValue>(value) ? BadValue(text, def, recNo) : value;
      break;
    }

    case TKind::TimestampTz: {
      const QString text = QString::fromUtf8(raw, PQgetlength(result, tuple, c));
      TDateTime value = 0;
      if (def.DataType() == ftDateTime && ParseTimestampTz(text, value))
        row[c] = value;
      else
        row[c] = BadValue(text, def, recNo);
      break;
    }
    case TKind::Text:
      row[c] = TextValue(raw, PQgetlength(result, tuple, c), def, recNo);
      break;
    }
  }
}

} // namespace platform::sqldata
