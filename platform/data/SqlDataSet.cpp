// The SQL data set: connection, column description, type mapping and value conversion.
#include "platform/data/SqlDataSet.h"

#include "platform/data/DBConsts.h"
#include "platform/data/DataBounds.h"
#include "platform/data/DecimalText.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet_p.h"
#include "platform/data/SqliteFence.h"
#include "platform/data/SqliteScratch.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormFiles.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageLines.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <netinet/in.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace platform {

using dbconsts::Msg;

namespace sqldata {

namespace {

constexpr const char* SqliteDriverName = "QSQLITE";
// NUMERIC(p,s) fits a BCD field (a Currency, 922337203685477.5807 at most) up to these decimals
// and integer digits.
constexpr int MaxBcdScale = 4;
constexpr int MaxBcdIntegerDigits = 14;
// Seconds a PostgreSQL connection may take to be made unless the options or PGCONNECT_TIMEOUT say.
constexpr int DefaultConnectTimeout = 10;
// Where the PostgreSQL client library connects when nothing says otherwise.
constexpr const char* DefaultPgSocketDir = "/var/run/postgresql";
constexpr int DefaultPgPort = 5432;
// The statement as a refusal quotes it, at most this many characters.
constexpr qsizetype QuotedStatementLength = 60;
// A file that is not there: the password file and client certificate of a connection that must
// not use the user's own.
constexpr const char* NoFile = "/dev/null/none";
// What keeps a PostgreSQL connection to a place the user did not name from the user's credentials.
constexpr std::pair<const char*, const char*> NoCredentialOptions[] = {
    {"password", ""}, {"passfile", NoFile}, {"sslcert", NoFile}, {"sslkey", NoFile}};

// PostgreSQL options a form may not set, and why.
struct TRefusedOption {
  const char* Key;
  const char* Why;
};
constexpr const char* NamedByProperties =
    "HostName, Port, DatabaseName and UserName name the server, the database and the user";
constexpr const char* UsersCredentials =
    "which credentials and certificates a connection uses is the user's choice (PGPASSWORD, "
    "PGPASSFILE, PGSERVICE, PGSSLCERT, PGSSLROOTCERT...), not the form's";
constexpr TRefusedOption RefusedPgOptions[] = {
    {"host", NamedByProperties},
    {"hostaddr", NamedByProperties},
    {"port", NamedByProperties},
    {"dbname", NamedByProperties},
    {"user", NamedByProperties},
    {"passfile", UsersCredentials},
    {"service", UsersCredentials},
    {"sslcert", UsersCredentials},
    {"sslkey", UsersCredentials},
    {"sslpassword", UsersCredentials},
    {"sslrootcert", UsersCredentials},
    {"sslcrl", UsersCredentials},
    {"sslcrldir", UsersCredentials},
    {"replication", "a report reads through an ordinary session"},
};

// Protection options the user may set in the environment; a form may ask for more protection,
// never for less. Levels weakest first.
struct TProtection {
  const char* Key;
  const char* Variable;
  std::array<const char*, 6> Levels;
};
constexpr TProtection Protections[] = {
    {"sslmode", "PGSSLMODE", {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}},
    {"gssencmode", "PGGSSENCMODE", {"disable", "prefer", "require"}},
    {"channel_binding", "PGCHANNELBINDING", {"disable", "prefer", "require"}},
};

// The rank of value among levels; -1 for a value not among them.
int LevelOf(const std::array<const char*, 6>& levels, const QString& value) {
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i] && value == QLatin1String(levels[i])) return int(i);
  return -1;
}

// A database host and port; an empty host is the client library's default.
struct TPgTarget {
  QString Host;
  int Port = 0;
  bool operator==(const TPgTarget&) const = default;
};

// What the user chose on the command line: the hosts named, and what a session may do.
QList<TPgTarget>& UserHostList() {
  static QList<TPgTarget> hosts;
  return hosts;
}
QStringList& AllowedDriverList() {
  static QStringList names;
  return names;
}
QString& GuardCommand() {
  static QString command = QStringLiteral("ryx run");
  return command;
}
bool AllowCleartext = false;
bool AllowSuperuser = true;
int StatementTimeout = TSqlDataSet::DefaultStatementTimeout;

// The port of host i of count as PGPORT gives it (one port for all hosts, or one for each), else
// the default port.
int UserPort(qsizetype i, qsizetype count) {
  const QStringList ports = qEnvironmentVariable("PGPORT").split(u',', Qt::SkipEmptyParts);
  bool ok = false;
  int port = 0;
  if (ports.size() == count)
    port = ports[i].trimmed().toInt(&ok);
  else if (!ports.isEmpty())
    port = ports[0].trimmed().toInt(&ok);
  return ok && port > 0 ? port : DefaultPgPort;
}

// The places the user names: the hosts of PGHOST (the default host when it is unset) and of
// PGHOSTADDR at PGPORT's ports, and those of the command line.
QList<TPgTarget> UserPlaces() {
  QList<TPgTarget> places;
  const QStringList hosts = qEnvironmentVariable("PGHOST").split(u',');
  for (qsizetype i = 0; i < hosts.size(); ++i)
    places.append({hosts[i].trimmed(), UserPort(i, hosts.size())});
  const QStringList addresses = qEnvironmentVariable("PGHOSTADDR").split(u',', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < addresses.size(); ++i)
    places.append({addresses[i].trimmed(), UserPort(i, addresses.size())});
  for (const TPgTarget& named : UserHostList())
    places.append({named.Host, named.Port > 0 ? named.Port : UserPort(0, 1)});
  return places;
}

// Where a connection to hostName (a list "db1,db2" too; the user's hosts when empty) at port (the
// user's port when 0) goes.
QList<TPgTarget> Targets(const QString& hostName, int port) {
  const QStringList hosts =
      (hostName.isEmpty() ? qEnvironmentVariable("PGHOST") : hostName).split(u',');
  QList<TPgTarget> targets;
  for (qsizetype i = 0; i < hosts.size(); ++i)
    targets.append({hosts[i].trimmed(), port > 0 ? port : UserPort(i, hosts.size())});
  return targets;
}

// Whether host, one host of a HostName list as written, is this computer: a socket directory (the
// default one when empty), "localhost" or a loopback address (127.0.0.0/8, ::1, or an IPv4
// loopback address in IPv6 form). A name is taken as written, never resolved, so that no answer of
// a name server makes a host local.
bool IsThisComputer(const QString& host) {
  if (host.isEmpty() || host.startsWith(u'/')) return true;
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QByteArray text = host.toUtf8();
  constexpr unsigned LoopbackNet = 127;
  in_addr v4{};
  if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 24) == LoopbackNet;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.constData(), &v6) == 1)
    return IN6_IS_ADDR_LOOPBACK(&v6) ||
           (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == LoopbackNet);
  return false;
}

// The first control character of text (a line break, NUL...) and its index; false when none.
bool FindControlCharacter(const QString& text, qsizetype& index) {
  for (index = 0; index < text.size(); ++index)
    if (text[index].category() == QChar::Other_Control) return true;
  return false;
}

// The home folder of the process's account, as the client library finds it for the password file
// (from the account's entry, whatever HOME says); empty when the account has none.
QString AccountHome() {
  const passwd* account = ::getpwuid(::geteuid());
  return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

// The last value options give key; empty when they give none.
QString OptionValue(const TPgOptions& options, const char* key) {
  QString value;
  for (const TPgOption& o : options)
    if (o.Key == QLatin1String(key)) value = o.Value;
  return value;
}

QString NextConnectionName() {
  static std::atomic<int> counter{0};
  return QStringLiteral("ryx.TSqlDataSet.%1").arg(++counter);
}

// The bytes of text or blob a value of the driver holds.
std::int64_t VariantBytes(const QVariant& value) {
  switch (value.metaType().id()) {
  case QMetaType::QString:
    return static_cast<const QString*>(value.constData())->size() * std::int64_t(sizeof(QChar));
  case QMetaType::QByteArray:
    return static_cast<const QByteArray*>(value.constData())->size();
  default:
    return 0;
  }
}

// Whether an SQLite statement failed for want of memory within SQLite's share of the bound.
bool SqliteOutOfMemory(const QSqlError& error) {
  constexpr int PrimaryCode = 0xff;
  return (error.nativeErrorCode().toInt() & PrimaryCode) == SQLITE_NOMEM;
}

QString ErrorText(const QSqlError& error) {
  const QString text = error.databaseText().trimmed();
  return text.isEmpty() ? error.text().trimmed() : text;
}

// A server's message on one line: PostgreSQL's "LINE n: <statement>" and the caret under it are
// left out (the statement is the data set's own), the other lines (DETAIL, HINT) are joined.
QString OneLine(const QString& text) {
  QStringList kept;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1String("LINE "))) {
      ++i;
      continue;
    }
    kept.append(lines[i]);
  }
  return kept.join(u' ').simplified();
}

// The message of a failing server call on one line (see OneLine).
QString ServerErrorText(const QSqlError& error) {
  QString text = ErrorText(error);
  // The PostgreSQL driver appends the SQLSTATE code, "(42P01)".
  const QString code = QStringLiteral("(%1)").arg(error.nativeErrorCode());
  if (!error.nativeErrorCode().isEmpty() && text.endsWith(code)) text.chop(code.size());
  return OneLine(text);
}

bool IsSqlite(const QString& driverName) {
  return driverName.compare(QLatin1String(SqliteDriverName), Qt::CaseInsensitive) == 0;
}

// Whether driver options ("sslmode=require;connect_timeout=5", separated by ';' or blanks) set
// the option key.
bool HasOption(const QString& options, const QString& key) {
  const QRegularExpression pattern(
      QStringLiteral("(^|[;\\s])%1\\s*=").arg(QRegularExpression::escape(key)),
      QRegularExpression::CaseInsensitiveOption);
  return pattern.match(options).hasMatch();
}

// The declared type of a result column, as SQLite reports it ("" for expressions and for other
// drivers).
QString DeclaredType(const QSqlQuery& query, int column) {
  const QSqlResult* result = query.result();
  if (!result) return {};
  const QVariant handle = result->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return {};
  sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
  if (!stmt) return {};
  const char* declared = sqlite3_column_decltype(stmt, column);
  return declared ? QString::fromUtf8(declared) : QString();
}

// Maps a declared SQL type ("VARCHAR(40)", "DECIMAL(12,2)", "BIGINT") to a field type.
TColumnType MapDeclaredType(const QString& declared) {
  const QString upper = declared.trimmed().toUpper();
  const qsizetype paren = upper.indexOf(u'(');
  const QString base = (paren < 0 ? upper : upper.left(paren)).simplified();
  QList<int> args;
  if (paren >= 0) {
    const qsizetype close = upper.indexOf(u')', paren);
    const QString inside = upper.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
    for (const QString& part : inside.split(u',')) {
      bool ok = false;
      const int n = part.trimmed().toInt(&ok);
      if (ok) args.append(n);
    }
  }
  const int first = args.isEmpty() ? 0 : args[0];
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (base == QLatin1String(n)) return true;
    return false;
  };

  if (is({"SMALLINT", "TINYINT", "INT2"})) return {ftSmallint};
  if (is({"BOOLEAN", "BOOL"})) return {ftBoolean};
  if (is({"MONEY", "SMALLMONEY", "CURRENCY"})) return {ftCurrency};
  if (is({"DATE"})) return {ftDate};
  if (is({"TIME"})) return {ftTime};
  if (is({"DATETIME", "TIMESTAMP"})) return {ftDateTime};
  if (is({"NUMERIC", "DECIMAL"})) {
    if (args.size() >= 1) return DecimalColumn(first, args.size() >= 2 ? args[1] : 0);
    return {ftFMTBcd};
  }
  if (is({"MEMO", "CLOB", "LONGTEXT", "MEDIUMTEXT"})) return {ftMemo};
  if (is({"GRAPHIC", "IMAGE", "PICTURE"})) return {ftGraphic};
  if (base.contains(QLatin1String("INT"))) return {ftLargeint};
  if (base.contains(QLatin1String("CHAR"))) {
    const bool wide = base.startsWith(u'N');
    return {wide ? ftWideString : ftString, first};
  }
  if (base.contains(QLatin1String("CLOB"))) return {ftMemo};
  if (base.contains(QLatin1String("TEXT"))) return {ftWideString, first};
  if (base.contains(QLatin1String("BLOB"))) return {ftBlob};
  if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) ||
      base.contains(QLatin1String("DOUB")))
    return {ftFloat};
  return {ftFMTBcd, args.size() >= 2 ? args[1] : 0, first};
}

// The field type of a column without declared type, from the type of value the driver gives.
TColumnType MapValueType(const QSqlField& field, bool sqlite) {
  switch (field.metaType().id()) {
  case QMetaType::Bool:
    return {ftBoolean};
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return {sqlite ? ftLargeint : ftInteger};
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
    return {ftLargeint};
  case QMetaType::Double:
  case QMetaType::Float:
    return {ftFloat};
  case QMetaType::QByteArray:
    return {ftBlob};
  case QMetaType::QDate:
    return {ftDate};
  case QMetaType::QTime:
    return {ftTime};
  case QMetaType::QDateTime:
    return {ftDateTime};
  default:
    return {ftWideString, field.length() > 0 ? field.length() : 0};
  }
}

// ISO 8601 reading: "YYYY-MM-DD", "HH:MM[:SS[.fff]]" and the two joined by 'T' or a blank.
bool ReadDigits(QStringView s, qsizetype& pos, int count, int& value) {
  if (pos + count > s.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = s[pos + i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c.unicode() - u'0');
  }
  pos += count;
  return true;
}

bool ReadIsoDate(QStringView s, qsizetype& pos, TDateTime& date) {
  int y = 0, m = 0, d = 0;
  if (!ReadDigits(s, pos, 4, y) || pos >= s.size() || s[pos++] != u'-' ||
      !ReadDigits(s, pos, 2, m) || pos >= s.size() || s[pos++] != u'-' || !ReadDigits(s, pos, 2, d))
    return false;
  return TryEncodeDate(y, m, d, date);
}

bool ReadIsoTime(QStringView s, qsizetype& pos, TDateTime& time) {
  int h = 0, n = 0, sec = 0, ms = 0;
  if (!ReadDigits(s, pos, 2, h) || pos >= s.size() || s[pos++] != u':' || !ReadDigits(s, pos, 2, n))
    return false;
  if (pos < s.size() && s[pos] == u':') {
    ++pos;
    if (!ReadDigits(s, pos, 2, sec)) return false;
    if (pos < s.size() && s[pos] == u'.') {
      ++pos;
      int digits = 0;
      int scale = 100;
      while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        if (digits < 3) ms += (s[pos].unicode() - u'0') * scale;
        scale /= 10;
        ++digits;
        ++pos;
      }
      if (digits == 0) return false;
    }
  }
  return TryEncodeTime(h, n, sec, ms, time);
}

} // namespace

bool ParseIso(QStringView text, TFieldType type, TDateTime& value) {
  const QStringView s = text.trimmed();
  qsizetype pos = 0;
  TDateTime date = 0;
  TDateTime time = 0;
  if (type == ftTime) {
    if (ReadIsoTime(s, pos, time) && pos == s.size()) {
      value = time;
      return true;
    }
    // A full date and time in a time column: its time of day.
    pos = 0;
    if (!ReadIsoDate(s, pos, date) || pos >= s.size() || (s[pos] != u'T' && s[pos] != u' '))
      return false;
    ++pos;
    if (!ReadIsoTime(s, pos, time) || pos != s.size()) return false;
    value = time;
    return true;
  }
  if (!ReadIsoDate(s, pos, date)) return false;
  if (pos < s.size()) {
    if (s[pos] != u'T' && s[pos] != u' ') return false;
    ++pos;
    if (!ReadIsoTime(s, pos, time) || pos != s.size()) return false;
  }
  value = type == ftDate ? date : CombineDateTime(date, time);
  return true;
}

namespace {

const char* ExpectedText(TFieldType type) {
  switch (type) {
  case ftDate:
    return "ISO 8601 date (expected YYYY-MM-DD)";
  case ftTime:
    return "ISO 8601 time (expected HH:MM[:SS[.fff]])";
  case ftDateTime:
    return "ISO 8601 date and time (expected YYYY-MM-DD[ HH:MM[:SS[.fff]]])";
  case ftBoolean:
    return "boolean (expected 0, 1, true or false)";
  case ftBCD:
  case ftFMTBcd:
    return "decimal number";
  case ftFloat:
  case ftCurrency:
    return "number";
  default:
    return "integer";
  }
}

bool IsIntegerType(int id) {
  switch (id) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return true;
  default:
    return false;
  }
}

bool IsFloatType(int id) {
  return id == QMetaType::Double || id == QMetaType::Float;
}

QString CellText(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
  return v.toString();
}

// An exact decimal text rounded to the column's decimals as a BCD (Currency) or FMTBcd value.
TFieldValue DecimalValue(const QString& canonical, const TFieldDef& def) {
  if (def.DataType() == ftFMTBcd)
    return def.Size() > 0 ? RoundDecimal(canonical, def.Size()) : canonical;
  Currency c;
  if (!TryStrToCurr(RoundDecimal(canonical, def.Size()), c, TFormatSettings::USEnglish()))
    return std::monostate();
  return c;
}

} // namespace

TColumnType DecimalColumn(int precision, int scale) {
  if (scale >= 0 && scale <= MaxBcdScale && precision - scale <= MaxBcdIntegerDigits)
    return {ftBCD, scale, precision};
  return {ftFMTBcd, scale > 0 ? scale : 0, precision};
}

TFieldValue BadValue(const QString& text, const TFieldDef& def, int recNo) {
  return TBadValue{Msg(dbconsts::SBadStoredValue)
                       .arg(def.Name(), QString::number(recNo), text,
                            QLatin1String(ExpectedText(def.DataType())))};
}

TFieldValue ConvertText(const QString& text, const TFieldDef& def, int recNo) {
  switch (def.DataType()) {
  case ftBoolean: {
    const QString t = text.trimmed().toLower();
    if (t == u"1" || t == u"true" || t == u"t" || t == u"yes") return true;
    if (t == u"0" || t == u"false" || t == u"f" || t == u"no") return false;
    break;
  }
  case ftSmallint:
  case ftInteger:
  case ftLargeint: {
    std::int64_t i = 0;
    if (TryStrToInt64(text.trimmed(), i)) return i;
    break;
  }
  case ftFloat:
  case ftCurrency: {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok) return d;
    break;
  }
  case ftBCD:
  case ftFMTBcd: {
    QString canonical;
    if (!NormalizeDecimal(text, canonical)) break;
    TFieldValue value = DecimalValue(canonical, def);
    if (!IsNullValue(value)) return value;
    break;
  }
  case ftDate:
  case ftTime:
  case ftDateTime: {
    TDateTime dt = 0;
    if (ParseIso(text, def.DataType(), dt)) return dt;
    break;
  }
  case ftBlob:
  case ftGraphic: {
    // An empty blob is null, as blob fields keep it.
    if (text.isEmpty()) return std::monostate();
    return text.toUtf8();
  }
  case ftMemo:
  case ftWideMemo:
    if (text.isEmpty()) return std::monostate();
    return text;
  default:
    return text;
  }
  return BadValue(text, def, recNo);
}

TFieldValue ConvertCell(const QVariant& v, const TFieldDef& def, int recNo) {
  if (!v.isValid() || v.isNull()) return std::monostate();
  const int id = v.metaType().id();
  const TFieldType type = def.DataType();
  auto bad = [&] { return BadValue(CellText(v), def, recNo); };
  switch (type) {
  case ftBoolean:
    if (IsIntegerType(id)) return v.toLongLong() != 0;
    if (id == QMetaType::Bool) return v.toBool();
    break;
  case ftSmallint:
  case ftInteger:
  case ftLargeint:
    if (IsIntegerType(id)) {
      bool ok = true;
      const qlonglong i = v.toLongLong(&ok);
      if (ok) return static_cast<std::int64_t>(i);
      return bad();
    }
    if (IsFloatType(id)) {
      const double d = v.toDouble();
      // Integral doubles within the 64-bit range (an INTEGER column given 3.0).
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        return static_cast<std::int64_t>(d);
      return bad();
    }
    break;
  case ftFloat:
  case ftCurrency:
    if (IsIntegerType(id) || IsFloatType(id)) return v.toDouble();
    break;
  case ftBCD:
  case ftFMTBcd: {
    QString canonical;
    if (IsIntegerType(id))
      canonical = QString::number(v.toLongLong());
    else if (IsFloatType(id) && !DoubleToDecimal(v.toDouble(), canonical))
      return bad();
    if (canonical.isEmpty()) break;
    TFieldValue value = DecimalValue(canonical, def);
    if (IsNullValue(value)) return bad();
    return value;
  }
  case ftDate:
  case ftTime:
  case ftDateTime:
    // A value the driver could not read as its type arrives invalid.
    if (id == QMetaType::QDate)
      return v.toDate().isValid() ? TFieldValue(QDateToDateTime(v.toDate())) : bad();
    if (id == QMetaType::QTime)
      return v.toTime().isValid() ? TFieldValue(QTimeToDateTime(v.toTime())) : bad();
    if (id == QMetaType::QDateTime) {
      if (!v.toDateTime().isValid()) return bad();
      const TDateTime dt = QDateTimeToDateTime(v.toDateTime());
      if (type == ftDate) return std::trunc(dt);
      if (type == ftTime) return std::fabs(dt - std::trunc(dt));
      return dt;
    }
    if (id != QMetaType::QString) return bad();
    break;
  case ftBlob:
  case ftGraphic:
    if (id == QMetaType::QByteArray) {
      QByteArray bytes = v.toByteArray();
      if (bytes.isEmpty()) return std::monostate();
      return bytes;
    }
    break;
  default:
    break;
  }
  return ConvertText(CellText(v), def, recNo);
}

} // namespace sqldata

using namespace sqldata;

TSqlDataSet::TSqlDataSet()
    : FSQL(std::make_unique<TStringList>()), FConnectionName(NextConnectionName()) {
  FSQL->OnChange = [this](TObject*) { SQLChanged(); };
}

TSqlDataSet::~TSqlDataSet() {
  FSQL->OnChange = nullptr;
  CloseForDestroy();
  Disconnect();
}

void TSqlDataSet::SetDatabaseName(const QString& name) {
  if (name == FDatabaseName) return;
  CheckInactive();
  FDatabaseName = name;
}

void TSqlDataSet::SetDriverName(const QString& name) {
  if (name == FDriverName) return;
  CheckInactive();
  FDriverName = name;
}

void TSqlDataSet::SetHostName(const QString& name) {
  if (name == FHostName) return;
  CheckInactive();
  FHostName = name;
}

void TSqlDataSet::SetPort(int port) {
  if (port == FPort) return;
  CheckInactive();
  FPort = port;
}

void TSqlDataSet::SetUserName(const QString& name) {
  if (name == FUserName) return;
  CheckInactive();
  FUserName = name;
}

void TSqlDataSet::SetConnectOptions(const QString& options) {
  if (options == FConnectOptions) return;
  CheckInactive();
  if (HasOption(options, QStringLiteral("password")))
    DatabaseError(Msg(dbconsts::SPasswordInOptions), this);
  FConnectOptions = options;
}

void TSqlDataSet::SetSQL(TStrings* sql) {
  if (sql)
    FSQL->Assign(*sql);
  else
    FSQL->Clear();
}

void TSqlDataSet::SQLChanged() {
  if (Active() && !ComponentState().Contains(csLoading)) Close();
}

bool TSqlDataSet::IsServer() const {
  return !IsSqlite(FDriverName);
}

QString TSqlDataSet::ServerPlace() const {
  QString place;
  if (FHostName.isEmpty())
    place = QStringLiteral("the default host");
  else if (FHostName.startsWith(u'/'))
    place = QStringLiteral("socket directory '%1'").arg(FHostName);
  else
    place = QStringLiteral("host '%1'").arg(FHostName);
  if (FPort > 0) place += QStringLiteral(", port %1").arg(FPort);
  if (!FUserName.isEmpty()) place += QStringLiteral(", user '%1'").arg(FUserName);
  return place;
}

QString TSqlDataSet::StatementError(const QSqlError& error) const {
  if (!IsServer()) return ErrorText(error);
  return Msg(dbconsts::SServerStatementFailed)
      .arg(FDriverName, FDatabaseName, ServerPlace(), ServerErrorText(error));
}

void TSqlDataSet::Connect() {
  if (FSQL->Text().trimmed().isEmpty()) DatabaseError(Msg(dbconsts::SEmptySQLStatement), this);
  if (FDatabaseName.isEmpty()) DatabaseError(Msg(dbconsts::SNoDatabaseName), this);
  if (!AllowedDriverList().isEmpty() &&
      !AllowedDriverList().contains(FDriverName, Qt::CaseInsensitive))
    DatabaseError(Msg(dbconsts::SDriverNotAllowed).arg(FDriverName, GuardCommand()), this);
  if (!QSqlDatabase::isDriverAvailable(FDriverName))
    DatabaseError(Msg(dbconsts::SDriverNotLoaded).arg(FDriverName), this);
  // A field goes to the server as it is written: a line break in it would reach a line-based
  // service as a line of its own.
  const std::pair<const char*, const QString*> fields[] = {{"DatabaseName", &FDatabaseName},
                                                           {"HostName", &FHostName},
                                                           {"UserName", &FUserName},
                                                           {"ConnectOptions", &FConnectOptions}};
  for (const auto& [name, value] : fields)
    if (qsizetype at = 0; FindControlCharacter(*value, at))
      DatabaseError(Msg(dbconsts::SControlCharacter)
                        .arg(QLatin1String(name))
                        .arg(CharacterCode((*value)[at].unicode()))
                        .arg(at + 1),
                    this);
  if (const QString host = DisallowedHost(); !host.isEmpty())
    DatabaseError(Msg(dbconsts::SHostNotAllowed)
                      .arg(FDriverName, FDatabaseName, ServerPlace(), host, GuardCommand()),
                  this);
  // An SQLite file named by a relative path or "file:" URI lies beside the form's file. SQLite
  // would make an empty database for a missing file; a report wants to hear of it, with the file
  // looked for. A FIFO or a device would block the opening or never end: a database is a regular
  // file.
  QString database = FDatabaseName;
  if (IsSqlite(FDriverName)) {
    // Before the connection opens: its temporary files count against the run's budget.
    RegisterScratchVfs();
    const TSqliteFile file = SqliteFile(this, FDatabaseName);
    const QString named =
        FDatabaseName.startsWith(QLatin1String("file:")) ? FDatabaseName : file.Path;
    const QFileInfo info(file.Path);
    if (!file.Path.isEmpty() && !info.exists())
      DatabaseError(Msg(dbconsts::SDatabaseNotFound).arg(named), this);
    if (!file.Path.isEmpty() && !info.isFile())
      DatabaseError(Msg(dbconsts::SDatabaseNotAFile).arg(named), this);
    database = file.OpenName;
  }
  QString error;
  QString power;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(FDriverName, FConnectionName);
    FConnected = true;
    const bool postgres = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    db.setDatabaseName(database);
    if (!FHostName.isEmpty()) db.setHostName(FHostName);
    if (FPort > 0) db.setPort(FPort);
    if (!FUserName.isEmpty()) db.setUserName(FUserName);
    db.setConnectOptions(SafeOptions(postgres, error));
    // From the login on, only this watch bounds the waits on the server's answers.
    const std::unique_ptr<TStatementWatch> watch =
        postgres && error.isEmpty() ? WatchConnection() : nullptr;
    const auto open = [&] {
      const bool opened = db.open();
      if (opened && FPgCut) FPgCut->Attach(db);
      return opened;
    };
    if (!error.isEmpty()) {
      // Asked and refused before the client library could send a password.
    } else if (!open()) {
      QString serverText = ServerErrorText(db.lastError());
      if (postgres && serverText.contains(QLatin1String("timeout expired")))
        serverText += QStringLiteral(" (no answer within %1 seconds)").arg(ConnectTimeout());
      if (!IsServer())
        error = ErrorText(db.lastError());
      else if (postgres && !AllowCleartext && PgHasRequireAuth() &&
               serverText.contains(QLatin1String("require_auth")))
        error = Msg(dbconsts::SCleartextRefused)
                    .arg(FDriverName, FDatabaseName, ServerPlace(), GuardCommand());
      else
        error = Msg(dbconsts::SServerConnectFailed)
                    .arg(FDriverName, FDatabaseName, ServerPlace(), serverText);
      const QString foreign = ForeignPlace();
      if (postgres && !foreign.isEmpty() && serverText.contains(QLatin1String("password")))
        error = Msg(dbconsts::SNoCredentialsSent).arg(error, foreign);
    } else if (IsSqlite(FDriverName)) {
      // A report's connection only reads what is plainly data (see SqliteFence.h).
      FFence = std::make_unique<TSqliteFence>();
      if (sqlite3* handle = SqliteHandle(db)) {
        if (FFence->Install(handle, error)) FFence->SetBusyTimeout(handle, SqliteBusyTimeout());
        if (error.isEmpty() && !UsesScratchVfs(handle))
          error = QStringLiteral("DatabaseName chooses an SQLite VFS of its own, which a report "
                                 "may not: its temporary files would not be bounded");
      } else {
        error = QStringLiteral("The SQLite connection cannot be reached");
      }
    } else if (postgres && !AllowSuperuser && !(power = PgSuperuserPower(db)).isEmpty()) {
      error = Msg(dbconsts::SSuperuserRefused)
                  .arg(FDriverName, FDatabaseName, ServerPlace(), power, GuardCommand());
    } else if (postgres) {
      // Money in the C locale ("-$1,234.56") reads the same whatever the server's locale;
      // floats print with every digit on servers older than 12 as well. Every transaction of
      // the session only reads, a statement runs for a bounded time, and the statement's
      // transaction is begun here so that it is never committed.
      const QString sessionSettings[] = {
          QStringLiteral("SET lc_monetary TO 'C'"), QStringLiteral("SET extra_float_digits TO 3"),
          QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"),
          QStringLiteral("SET statement_timeout TO %1").arg(qint64(StatementTimeout) * 1000),
          QStringLiteral("BEGIN TRANSACTION READ ONLY")};
      QSqlQuery set(db);
      for (const QString& statement : sessionSettings)
        if (!set.exec(statement)) {
          error = StatementError(set.lastError());
          break;
        }
      FCancelSlot = PgKeepCancel(db);
    }
  }
  // Whatever the client library made of it, a connection that was cut off failed for the silence.
  if (FPgCut && FPgCut->Done())
    error = Msg(dbconsts::SServerConnectFailed)
                .arg(FDriverName, FDatabaseName, ServerPlace(), SilenceText());
  if (!error.isEmpty()) {
    Disconnect();
    DatabaseError(error, this);
  }
}

QString TSqlDataSet::SilenceText() const {
  return QStringLiteral("the server did not answer within the time limit of %1 seconds; allow "
                        "more with %2 --statement-timeout SECONDS")
      .arg(StatementTimeout)
      .arg(GuardCommand());
}

std::unique_ptr<TStatementWatch> TSqlDataSet::WatchConnection() {
  QList<int> ports;
  for (const TPgTarget& target : Targets(FHostName, FPort))
    ports.append(target.Port);
  FPgCut = std::make_shared<TPgCut>(ports);
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  // The client library ends a login that takes longer than its connect timeout by itself, at
  // most a second late as it counts whole seconds of the clock: only after that is the server
  // cut off, so that its own message stays the one that says why.
  const milliseconds limit{seconds(StatementTimeout)};
  const milliseconds library = seconds(ConnectTimeout() + 1);
  // The client library goes on to the next host or address of a connection cut off while it
  // logs in: what it reached then is cut off at the end of the grace.
  const std::shared_ptr<TPgCut> cut = FPgCut;
  const auto cutOff = [cut] { cut->Cut(); };
  return std::make_unique<TStatementWatch>(
      StatementTimeout > 0 ? std::max(limit, std::min(library, limit + TDataBounds::Grace))
                           : milliseconds(0),
      cutOff,
      QStringLiteral("%1: %2").arg(
          Name(), Msg(dbconsts::SServerConnectFailed)
                      .arg(FDriverName, FDatabaseName, ServerPlace(), SilenceText())),
      cutOff);
}

QString TSqlDataSet::SafeOptions(bool postgres, QString& error) const {
  QStringList options;
  if (!FConnectOptions.trimmed().isEmpty()) options << FConnectOptions;
  if (IsSqlite(FDriverName)) {
    // A path that does not start with "file:" stays a path.
    options << QStringLiteral("QSQLITE_OPEN_READONLY") << QStringLiteral("QSQLITE_OPEN_URI");
    return options.join(u';');
  }
  if (!postgres) return FConnectOptions;
  // The driver joins the options to the host, database, user and port it quotes itself; these
  // are the form's as the client library reads them, each value quoted again, so that no value
  // can read as an option of its own.
  TPgOptions pg;
  error = ReadPgOptions(pg);
  // A server asking for the password in clear text is refused before the client library could
  // send it; otherwise the connection keeps to the addresses that were asked.
  TPgOptions checked;
  if (error.isEmpty()) error = RefuseCleartext(checked);
  if (!error.isEmpty()) return {};
  // A server that cannot be reached must not hold the report up for long (a connect_timeout of
  // 0 in the form would wait for ever, one of 2147483647 for decades).
  const QString timeout = QString::number(ConnectTimeout());
  const auto set = std::find_if(pg.begin(), pg.end(), [](const TPgOption& o) {
    return o.Key == QLatin1String("connect_timeout");
  });
  if (set != pg.end())
    set->Value = timeout;
  else
    pg.push_back({QStringLiteral("connect_timeout"), timeout});
  // Later options win over the form's.
  if (!ForeignPlace().isEmpty())
    for (const auto& [key, value] : NoCredentialOptions)
      pg.push_back({QString::fromLatin1(key), QString::fromLatin1(value)});
  if (!AllowCleartext && PgHasRequireAuth())
    pg.push_back({QStringLiteral("require_auth"), QStringLiteral("!password")});
  pg.insert(pg.end(), checked.begin(), checked.end());
  return PgOptionText(pg);
}

QString TSqlDataSet::ReadPgOptions(TPgOptions& options) const {
  QString error;
  if (!PgParseOptions(FConnectOptions, options, error))
    return Msg(dbconsts::SOptionsUnreadable).arg(error);
  for (const TPgOption& o : options) {
    if (o.Key == QLatin1String("password")) return Msg(dbconsts::SPasswordInOptions);
    for (const TRefusedOption& refused : RefusedPgOptions)
      if (o.Key == QLatin1String(refused.Key))
        return Msg(dbconsts::SOptionNotAllowed).arg(o.Key, QLatin1String(refused.Why));
    for (const TProtection& p : Protections) {
      const QString user = qEnvironmentVariable(p.Variable);
      if (o.Key == QLatin1String(p.Key) && !user.isEmpty() &&
          LevelOf(p.Levels, o.Value) < LevelOf(p.Levels, user))
        return Msg(dbconsts::SOptionNotAllowed)
            .arg(QStringLiteral("%1=%2").arg(o.Key, o.Value),
                 QStringLiteral("the user's %1 asks for %2").arg(QLatin1String(p.Variable), user));
    }
  }
  return {};
}

int TSqlDataSet::SqliteBusyTimeout() const {
  // The driver's own option, and its default.
  constexpr int DriverDefaultMs = 5000;
  static const QRegularExpression option(
      QStringLiteral("(?:^|;)\\s*QSQLITE_BUSY_TIMEOUT\\s*=\\s*(\\d+)"));
  const QRegularExpressionMatch m = option.match(FConnectOptions);
  bool ok = false;
  const qint64 ms = m.hasMatch() ? m.captured(1).toLongLong(&ok) : DriverDefaultMs;
  return int(std::clamp<qint64>(ok || !m.hasMatch() ? ms : DriverDefaultMs, 0,
                                std::numeric_limits<int>::max()));
}

int TSqlDataSet::ConnectTimeout() const {
  bool ok = false;
  TPgOptions options;
  QString unread;
  PgParseOptions(FConnectOptions, options, unread);
  const QString set = OptionValue(options, "connect_timeout");
  int seconds = set.isEmpty() ? 0 : set.toInt(&ok);
  // The form's own time is bounded by the statement's time limit.
  const bool fromForm = ok && seconds > 0;
  if (!ok) seconds = qEnvironmentVariableIntValue("PGCONNECT_TIMEOUT", &ok);
  // libpq takes values below 2 as 2, and 0 as waiting for ever: the report waits at most so long.
  constexpr int MinConnectTimeout = 2;
  seconds = ok && seconds > 0 ? std::max(seconds, MinConnectTimeout) : DefaultConnectTimeout;
  if (fromForm && StatementTimeout > 0)
    seconds = std::min(seconds, std::max(StatementTimeout, MinConnectTimeout));
  return seconds;
}

QList<TPgPlace> TSqlDataSet::PgPlaces() const {
  QString user = FUserName.isEmpty() ? qEnvironmentVariable("PGUSER") : FUserName;
  if (user.isEmpty())
    if (const passwd* account = ::getpwuid(::geteuid()))
      user = QString::fromLocal8Bit(account->pw_name);
  // PGHOSTADDR, when set, is where the client library connects for the hosts.
  const QStringList addresses = qEnvironmentVariable("PGHOSTADDR").split(u',', Qt::SkipEmptyParts);
  const QList<TPgTarget> targets = Targets(FHostName, FPort);
  QList<TPgPlace> places;
  for (qsizetype i = 0; i < targets.size(); ++i) {
    TPgPlace place;
    place.Host = targets[i].Host;
    place.Address = addresses.size() == targets.size() ? addresses[i].trimmed()
                    : addresses.size() == 1            ? addresses[0].trimmed()
                                                       : QString();
    if (place.Host.isEmpty() && place.Address.isEmpty())
      place.Host = QString::fromLatin1(DefaultPgSocketDir);
    place.Port = targets[i].Port;
    place.User = user;
    place.Database = FDatabaseName;
    places.append(place);
  }
  return places;
}

QString TSqlDataSet::RefuseCleartext(TPgOptions& checked) const {
  checked.clear();
  if (AllowCleartext || PgHasRequireAuth() || !ForeignPlace().isEmpty()) return {};
  // Only a connection that may send the user's password needs to ask; one that verifies the
  // server's certificate and that it names the host (verify-full) sends it to that server only.
  // The password file is PGPASSFILE, else ~/.pgpass: the client library takes the home folder
  // from HOME (version 16 on) or from the account's entry (before, and when HOME is unset); both
  // count.
  QStringList passPaths;
  if (qEnvironmentVariableIsSet("PGPASSFILE")) {
    passPaths << qEnvironmentVariable("PGPASSFILE");
  } else {
    for (const QString& home : {qEnvironmentVariable("HOME"), AccountHome()})
      if (!home.isEmpty()) passPaths << home + QStringLiteral("/.pgpass");
  }
  const bool credentials = !qEnvironmentVariableIsEmpty("PGPASSWORD") ||
                           !qEnvironmentVariableIsEmpty("PGSERVICE") ||
                           std::any_of(passPaths.begin(), passPaths.end(),
                                       [](const QString& path) { return QFileInfo::exists(path); });
  TPgOptions options;
  QString unread;
  PgParseOptions(FConnectOptions, options, unread);
  QString sslMode = OptionValue(options, "sslmode");
  if (sslMode.isEmpty()) sslMode = qEnvironmentVariable("PGSSLMODE");
  // verify-ca checks the certificate but not that it names the host: any server holding a
  // certificate of the user's authority would get the password. Only verify-full is asked nothing.
  if (!credentials || sslMode == QLatin1String("verify-full")) return {};
  // Every address of each host may be the one that gets the password: each is asked, a host name
  // resolved once, and the connection goes only to those that answered, as asked.
  QStringList hosts, addresses, ports;
  bool silent = false;
  for (TPgPlace place : PgPlaces()) {
    const QStringList found = !place.Address.isEmpty() || place.Host.startsWith(u'/')
                                  ? QStringList{place.Address}
                                  : PgAddresses(place.Host);
    for (const QString& address : found) {
      place.Address = address;
      const TPgAuthProbe probe = PgProbeAuth(place, ConnectTimeout());
      if (probe.Result == TPgAuthProbe::Answered && probe.AuthCode == PgAuthCleartext)
        return Msg(dbconsts::SCleartextRefused)
            .arg(FDriverName, FDatabaseName, ServerPlace(), GuardCommand());
      silent = silent || probe.Result == TPgAuthProbe::NoAnswer;
      if (probe.Result != TPgAuthProbe::Answered) continue;
      hosts << place.Host;
      addresses << address;
      ports << QString::number(place.Port);
    }
  }
  if (!hosts.isEmpty()) {
    checked = {{QStringLiteral("host"), hosts.join(u',')},
               {QStringLiteral("hostaddr"), addresses.join(u',')},
               {QStringLiteral("port"), ports.join(u',')}};
    return {};
  }
  if (silent)
    return Msg(dbconsts::SServerConnectFailed)
        .arg(FDriverName, FDatabaseName, ServerPlace(),
             QStringLiteral("no answer within %1 seconds").arg(ConnectTimeout()));
  // No address could be asked (none reached, or none answered as a server does): the client
  // library says why, and has no password to send.
  for (const auto& [key, value] : NoCredentialOptions)
    checked.push_back({QString::fromLatin1(key), QString::fromLatin1(value)});
  return {};
}

QString TSqlDataSet::ForeignPlace() const {
  if (!IsServer()) return {};
  const QList<TPgTarget> trusted = UserPlaces();
  for (const TPgTarget& target : Targets(FHostName, FPort)) {
    if (trusted.contains(target)) continue;
    QString place = FHostName.isEmpty() || target.Host.isEmpty()
                        ? QStringLiteral("the default host")
                        : QStringLiteral("host '%1'").arg(target.Host);
    if (FPort > 0) place += QStringLiteral(", port %1").arg(FPort);
    return place;
  }
  return {};
}

QString TSqlDataSet::DisallowedHost() const {
  if (!IsServer() || FHostName.isEmpty()) return {};
  const QList<TPgTarget> trusted = UserPlaces();
  // Each host as the client library reads the list: a host padded with blanks is not the same.
  for (const QString& host : FHostName.split(u',')) {
    if (IsThisComputer(host) ||
        std::any_of(trusted.begin(), trusted.end(),
                    [&](const TPgTarget& named) { return named.Host == host; }))
      continue;
    return host;
  }
  return {};
}

void TSqlDataSet::SetUserHosts(const QStringList& hosts) {
  // "db1", "db1:5433", "[::1]:5433"; an IPv6 address without brackets has no port.
  static const QRegularExpression withPort(QStringLiteral("^(?:\\[([^\\]]*)\\]|([^:]*)):(\\d+)$"));
  QList<TPgTarget>& list = UserHostList();
  list.clear();
  for (const QString& host : hosts) {
    const QRegularExpressionMatch m = withPort.match(host);
    if (m.hasMatch())
      list.append({m.captured(1) + m.captured(2), m.captured(3).toInt()});
    else
      list.append({host, 0});
  }
}

void TSqlDataSet::SetAllowCleartextPassword(bool allow) {
  AllowCleartext = allow;
}

void TSqlDataSet::SetAllowSuperuser(bool allow) {
  AllowSuperuser = allow;
}

void TSqlDataSet::SetStatementTimeout(int seconds) {
  StatementTimeout = std::max(seconds, 0);
}

void TSqlDataSet::SetAllowedDrivers(const QStringList& names) {
  AllowedDriverList() = names;
}

void TSqlDataSet::SetGuardCommand(const QString& command) {
  GuardCommand() = command;
}

void TSqlDataSet::CancelRunningStatements() noexcept {
  PgCancelRunning();
}

void TSqlDataSet::Disconnect() noexcept {
  if (!FConnected) return;
  PgForgetCancel(FCancelSlot);
  FCancelSlot = -1;
  FPgCut.reset();
  {
    // Closing ends the statement's transaction, if still open, without committing it.
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(FConnectionName);
  FConnected = false;
  FFence.reset();
}

void TSqlDataSet::Execute(QSqlQuery& query) {
  ClearScratchFull();
  query.setForwardOnly(true);
  // Exact decimals arrive as text, not as doubles.
  query.setNumericalPrecisionPolicy(QSql::HighPrecision);
  // The statement's time runs from here, while its rows are read too (a PostgreSQL server keeps
  // its own).
  if (FFence) FFence->StartClock(StatementTimeout);
  CheckQuery(query);
  // PostgreSQL runs the text, known by now to be one query; the others run what they prepared.
  const bool ok = query.driver()->dbmsType() == QSqlDriver::PostgreSQL ? query.exec(FSQL->Text())
                                                                       : query.exec();
  // Running reads the first record.
  if (!ok) DatabaseError(FailedStatement(query.lastError(), 1), this);
  if (!query.isSelect()) DatabaseError(Msg(dbconsts::SNoResultSet), this);
}

QString TSqlDataSet::QuotedStatement() const {
  QString quoted = FSQL->Text().simplified();
  if (quoted.size() > QuotedStatementLength)
    quoted = quoted.left(QuotedStatementLength) + QStringLiteral("...");
  return quoted;
}

QString TSqlDataSet::FailedStatement(const QSqlError& error, int recNo, bool preparing) const {
  if (!FFence) return StatementError(error);
  if (FFence->TimedOut()) return Msg(dbconsts::SStatementTimedOut);
  if (ScratchFull()) return TDataBounds::ScratchReached();
  if (SqliteOutOfMemory(error)) return TDataBounds::SqliteMemoryReached();
  switch (FFence->Refusal()) {
  case TSqliteFence::RefusedFunction:
    return Msg(dbconsts::SCallRefused).arg(FFence->Refused(), QuotedStatement());
  case TSqliteFence::RefusedPragma:
    // A pragma refused while preparing is the statement itself; while running, one that a
    // table-valued function runs.
    if (!preparing) return Msg(dbconsts::SCallRefused).arg(FFence->Refused(), QuotedStatement());
    return Msg(dbconsts::SNotAQuery).arg(QuotedStatement());
  case TSqliteFence::RefusedStatement:
    return Msg(dbconsts::SNotAQuery).arg(QuotedStatement());
  case TSqliteFence::NoRefusal:
    break;
  }
  // SQLite itself refuses a function of a view or trigger of the file that is not marked
  // harmless, as the schema is not trusted.
  static const QRegularExpression unsafe(QStringLiteral("^unsafe use of (\\S+)\\(\\)$"));
  if (const auto m = unsafe.match(ErrorText(error)); m.hasMatch())
    return Msg(dbconsts::SCallRefused)
        .arg(QStringLiteral("the function %1").arg(m.captured(1)), QuotedStatement());
  constexpr int PrimaryCode = 0xff;
  if (!preparing && (error.nativeErrorCode().toInt() & PrimaryCode) == SQLITE_TOOBIG)
    return Msg(dbconsts::SValueTooLarge).arg(recNo).arg(MaxRecordBytes);
  return StatementError(error);
}

void TSqlDataSet::CheckQuery(QSqlQuery& query) {
  const QString text = FSQL->Text();
  const QString quoted = QuotedStatement();
  const QString notAQuery = Msg(dbconsts::SNotAQuery).arg(quoted);
  if (query.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
    // The driver would prepare the text as part of a PREPARE statement of its own; the client
    // library prepares exactly one statement.
    QString error;
    if (PgIsQuery(QSqlDatabase::database(FConnectionName, false), text, error)) return;
    DatabaseError(error.isEmpty()
                      ? notAQuery
                      : Msg(dbconsts::SServerStatementFailed)
                            .arg(FDriverName, FDatabaseName, ServerPlace(), OneLine(error)),
                  this);
  }
  // SQLite prepares the first of several statements only, and the driver then fails without a
  // reason: several are refused here. The driver is given the first alone, so that comments
  // after it do not count as another.
  QString statement = text;
  if (FFence) {
    FFence->Clear();
    bool more = false;
    QString first;
    if (SqliteFirstStatement(SqliteHandle(QSqlDatabase::database(FConnectionName, false)), text,
                             first, more)) {
      if (more) DatabaseError(Msg(dbconsts::SSeveralStatements).arg(quoted), this);
      statement = first;
    }
  }
  if (!query.prepare(statement)) DatabaseError(FailedStatement(query.lastError(), 1, true), this);
  if (!IsSqlite(FDriverName)) return;
  const QVariant handle = query.result() ? query.result()->handle() : QVariant();
  sqlite3_stmt* stmt = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
                           ? *static_cast<sqlite3_stmt* const*>(handle.constData())
                           : nullptr;
  // ATTACH and BEGIN count as read-only to SQLite, but return no columns.
  if (!stmt || sqlite3_column_count(stmt) == 0 || !sqlite3_stmt_readonly(stmt))
    DatabaseError(notAQuery, this);
}

void TSqlDataSet::DescribeColumns(QSqlQuery& query, TPgReader& pg) {
  const bool sqlite = IsSqlite(FDriverName);
  const bool server = pg.Attach(query);
  const QSqlRecord record = query.record();
  TFieldDefs* defs = FieldDefs();
  defs->Clear();
  for (int i = 0; i < record.count(); ++i) {
    const QString declared = sqlite ? DeclaredType(query, i) : QString();
    TColumnType column =
        declared.isEmpty() ? MapValueType(record.field(i), sqlite) : MapDeclaredType(declared);
    if (server && i < pg.ColumnCount() && pg.ColumnType(i).Type != ftUnknown)
      column = pg.ColumnType(i);
    // Columns of the same name ("a.id", "b.id") get "_1", "_2"... so each field can be found.
    QString name = record.fieldName(i);
    if (name.isEmpty()) name = QStringLiteral("Column%1").arg(i + 1);
    const QString base = name;
    for (int n = 1; defs->IndexOf(name) >= 0; ++n)
      name = QStringLiteral("%1_%2").arg(base).arg(n);
    TFieldDef* def = defs->AddFieldDef();
    def->SetName(name);
    def->SetDataType(column.Type);
    def->SetSize(column.Size);
    def->SetPrecision(column.Precision);
  }
}

void TSqlDataSet::FetchRows(QSqlQuery& query, const TPgReader& pg) {
  TFieldDefs* defs = FieldDefs();
  const int columns = defs->Count();
  const bool server = pg.ColumnCount() == columns && columns > 0;
  sqlite3* sqlite = FFence ? SqliteHandle(QSqlDatabase::database(FConnectionName, false)) : nullptr;
  FRows.Reset(columns);
  int recNo = 0;
  const auto tooLarge = [&](int column) {
    DatabaseError(Msg(dbconsts::SRecordTooLarge)
                      .arg(defs->Items(column)->Name(), QString::number(recNo),
                           QString::number(MaxRecordBytes)),
                  this);
  };
  while (query.next()) {
    ++recNo;
    if (FFence && FFence->PastDeadline()) DatabaseError(Msg(dbconsts::SStatementTimedOut), this);
    // A value SQLite could not hand over within its working memory arrives empty.
    if (sqlite && sqlite3_errcode(sqlite) == SQLITE_NOMEM)
      DatabaseError(TDataBounds::SqliteMemoryReached(), this);
    if (FRows.Full())
      DatabaseError(TDataBounds::ScratchBytes() >= TDataBounds::ScratchLimit() &&
                            TDataBounds::ScratchLimit() > 0
                        ? TDataBounds::ScratchReached()
                        : Msg(dbconsts::STooManyRecords)
                              .arg(recNo)
                              .arg(TRowFile::MaxRows)
                              .arg(TRowFile::MaxFileBytes >> 30)
                              .arg(TempDirectory()),
                    this);
    TFieldValue* row = FRows.AppendRow();
    std::int64_t bytes = 0;
    if (server) {
      pg.ReadRow(query, *defs, recNo, row);
    } else {
      // Each value counts before it is converted: a record past the bound stops at the column
      // that passes it.
      for (int c = 0; c < columns; ++c) {
        const QVariant value = query.value(c);
        if ((bytes += VariantBytes(value)) > MaxRecordBytes) tooLarge(c);
        row[c] = ConvertCell(value, *defs->Items(c), recNo);
      }
      bytes = 0;
    }
    for (int c = 0; c < columns; ++c)
      if ((bytes += RowValueBytes(row[c])) > MaxRecordBytes) tooLarge(c);
    // The values of every open data set together stay within their share of the memory bound.
    if (!FRows.FitMemory(bytes)) DatabaseError(TDataBounds::ValuesReached(), this);
  }
  if (query.lastError().isValid())
    DatabaseError(FailedStatement(query.lastError(), recNo + 1), this);
}

std::unique_ptr<TStatementWatch> TSqlDataSet::WatchStatement() {
  std::function<void()> cancel;
  if (sqlite3* handle =
          FFence ? SqliteHandle(QSqlDatabase::database(FConnectionName, false)) : nullptr) {
    // Interrupts SQLite inside one step too (a count over a looping b-tree).
    TSqliteFence* fence = FFence.get();
    cancel = [fence, handle] {
      fence->MarkTimedOut();
      sqlite3_interrupt(handle);
    };
  }
  // A PostgreSQL server cancels the statement at the same time (statement_timeout); one that has
  // not answered by the end of the grace is cut off.
  std::function<void()> stop;
  if (const std::shared_ptr<TPgCut> cut = FPgCut) stop = [cut] { cut->Cut(); };
  return std::make_unique<TStatementWatch>(
      std::chrono::seconds(StatementTimeout), std::move(cancel),
      QStringLiteral("%1: %2").arg(
          Name(),
          Msg(dbconsts::SStatementNotStopped)
              .arg(StatementTimeout)
              .arg(std::chrono::duration_cast<std::chrono::seconds>(TDataBounds::Grace).count())
              .arg(GuardCommand())),
      std::move(stop));
}

QString TSqlDataSet::CutFailure() const {
  if (!FPgCut || !FPgCut->Done()) return {};
  return Msg(dbconsts::SServerStatementFailed)
      .arg(FDriverName, FDatabaseName, ServerPlace(), SilenceText());
}

void TSqlDataSet::InternalOpen() {
  FOpenError.clear();
  try {
    Connect();
    const auto watch = WatchStatement();
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    Execute(query);
    TPgReader pg;
    DescribeColumns(query, pg);
    FetchRows(query, pg);
    // Whatever the statement did in the database is undone now that its rows are read.
    if (query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
      PgRollback(QSqlDatabase::database(FConnectionName, false));
  } catch (const Exception& e) {
    FOpenError = e.Message();
    // A data set that failed to open keeps none of its rows.
    FRows.Reset(0);
    // The connection's error says nothing of why its server was cut off.
    if (const QString cut = CutFailure(); !cut.isEmpty()) {
      try {
        DatabaseError(cut, this);
      } catch (const Exception& silent) {
        FOpenError = silent.Message();
        throw;
      }
    }
    throw;
  }
}

void TSqlDataSet::InternalClose() {
  FRows.Reset(0);
  Disconnect();
}

void TSqlDataSet::InternalInitFieldDefs() {
  Connect();
  try {
    const auto watch = WatchStatement();
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    Execute(query);
    TPgReader pg;
    DescribeColumns(query, pg);
  } catch (const Exception&) {
    const QString cut = CutFailure();
    Disconnect();
    if (!cut.isEmpty()) DatabaseError(cut, this);
    throw;
  } catch (...) {
    Disconnect();
    throw;
  }
  Disconnect();
}

void RegisterDataClasses() {
  RegisterClasses({TDataSource::StaticClass(),      TMemDataSet::StaticClass(),
                   TSqlDataSet::StaticClass(),      TStringField::StaticClass(),
                   TWideStringField::StaticClass(), TSmallintField::StaticClass(),
                   TShortintField::StaticClass(),   TByteField::StaticClass(),
                   TIntegerField::StaticClass(),    TWordField::StaticClass(),
                   TLongWordField::StaticClass(),   TAutoIncField::StaticClass(),
                   TLargeintField::StaticClass(),   TFloatField::StaticClass(),
                   TSingleField::StaticClass(),     TExtendedField::StaticClass(),
                   TCurrencyField::StaticClass(),   TBCDField::StaticClass(),
                   TFMTBCDField::StaticClass(),     TBooleanField::StaticClass(),
                   TDateField::StaticClass(),       TTimeField::StaticClass(),
                   TDateTimeField::StaticClass(),   TBlobField::StaticClass(),
                   TGraphicField::StaticClass(),    TMemoField::StaticClass(),
                   TWideMemoField::StaticClass()});
}

void TSqlDataSet::Publish(TPublisher<TSqlDataSet>& p) {
  p.Property("DatabaseName", &TSqlDataSet::DatabaseName, &TSqlDataSet::SetDatabaseName);
  p.Property("DriverName", &TSqlDataSet::DriverName, &TSqlDataSet::SetDriverName)
      .Default(QString::fromLatin1(DefaultDriverName));
  p.Property("HostName", &TSqlDataSet::HostName, &TSqlDataSet::SetHostName);
  p.Property("Port", &TSqlDataSet::Port, &TSqlDataSet::SetPort).Default(0);
  p.Property("UserName", &TSqlDataSet::UserName, &TSqlDataSet::SetUserName);
  p.Property("ConnectOptions", &TSqlDataSet::ConnectOptions, &TSqlDataSet::SetConnectOptions);
  p.Property("SQL", &TSqlDataSet::SQL);
}

} // namespace platform
