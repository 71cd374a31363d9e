// Private parts of the SQL data set, shared by its driver-neutral code (SqlDataSet.cpp) and its
// PostgreSQL reader (SqlDataSetPg.cpp): the field type a column maps to and the conversion of a
// stored value, or of the text a database gives for it, into a field value.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace platform::sqldata {

struct TColumnType {
  TFieldType Type = ftWideString;
  int Size = 0;      // length of strings, decimals of BCD and FMTBcd
  int Precision = 0; // total digits of BCD and FMTBcd
};

// NUMERIC(precision, scale): a BCD field (a Currency: 4 decimals and 15 integer digits, of which
// only 14 hold every value) when the column fits one, else an exact FMTBcd field.
TColumnType DecimalColumn(int precision, int scale);

// Reads ISO 8601 text ("YYYY-MM-DD", "HH:MM[:SS[.fff]]", the two joined by 'T' or a blank) as the
// date/time kind type; false when it is not one.
bool ParseIso(QStringView text, TFieldType type, TDateTime& value);

// The value that stands for a stored text that does not read as def's type: reading the field in
// record recNo (1-based) raises the message.
TFieldValue BadValue(const QString& text, const TFieldDef& def, int recNo);

// The value of text, as a database spells a value of def's column, in record recNo.
TFieldValue ConvertText(const QString& text, const TFieldDef& def, int recNo);

// The value of a result cell as the Qt driver gives it, as def's column keeps it.
TFieldValue ConvertCell(const QVariant& v, const TFieldDef& def, int recNo);

// Whether statement is one PostgreSQL statement that returns columns: prepared (unnamed) on the
// connection of db, never run. False with the reason in error when it is not, or when the server
// refuses to prepare it (the server's message).
bool PgIsQuery(const QSqlDatabase& db, const QString& statement, QString& error);

// Whether the PostgreSQL client library takes the "require_auth" option (version 16 on).
bool PgHasRequireAuth();

// One option of a PostgreSQL connection: the client library's keyword and its value.
struct TPgOption {
  QString Key;
  QString Value;
};
using TPgOptions = std::vector<TPgOption>;

// Driver options ("sslmode=require;connect_timeout=5": ';' separates them as a blank does) read
// by the client library's own parser into the options they set (the last value of an option given
// twice), in the library's order of its options. False with the
// library's reason in error when it cannot read them.
bool PgParseOptions(const QString& options, TPgOptions& parsed, QString& error);

// The options as one connection string of the client library: each value quoted, so that no
// value reads as another option.
QString PgOptionText(const TPgOptions& options);

// Why the session of db (a connection of the PostgreSQL driver) could do what only the server's
// owner should, and what: "the user is a superuser, so its statements could read and write files
// of the server or run programs there", "the user is a member of the superuser role 'adm', so...",
// "the user may replicate (REPLICATION), so its statements could make replication slots...", "the
// user may execute lo_export(oid,text), which writes files of the server"...; empty when it
// cannot. Asked of the server (catalogue reads only) before any statement of a form runs; a
// failure to ask is a reason too.
QString PgSuperuserPower(const QSqlDatabase& db);

// Ends the transaction on the connection of db without committing anything.
void PgRollback(const QSqlDatabase& db);

// Keeps what cancels the statement running on the connection of db, for PgCancelRunning; the
// answer is the slot to free with PgForgetCancel (-1 when none was kept).
int PgKeepCancel(const QSqlDatabase& db);
void PgForgetCancel(int slot);
// Asks the server of each kept connection to cancel the statement it runs. Safe in a signal
// handler: it only makes system calls.
void PgCancelRunning() noexcept;

// Ends the waits of one PostgreSQL connection on a server that went silent, from any thread: the
// connection's socket is shut down (not closed, so its number stays the connection's), and every
// call of the client library waiting on it returns at once with an error. Until Attach, while the
// driver makes the connection and sends its own opening queries, the socket is found among those
// of the process: one opened since this object was made that leads to one of Ports (a TCP port,
// or the port a Unix socket's file is named by).
class TPgCut {
public:
  explicit TPgCut(const QList<int>& Ports);
  // The connection of db, once the driver hands it out.
  void Attach(const QSqlDatabase& db);
  // Safe on any thread (not in a signal handler).
  void Cut() noexcept;
  // Whether Cut was called.
  bool Done() const { return FDone; }

private:
  std::vector<unsigned long> FBefore; // the inodes of the sockets open before, sorted
  QList<int> FPorts;
  std::atomic<int> FSocket{-1};
  std::atomic<bool> FDone{false};
};

// Where and as whom a PostgreSQL connection goes, as the client library would choose it.
struct TPgPlace {
  QString Host;    // a host name or address, or a socket directory (starting with '/')
  QString Address; // the numeric address to connect to for Host; empty: Host itself
  int Port = 0;
  QString User;
  QString Database;
};

// What a server asked of a client that only said who it is: AuthCode is the server's
// authentication request (0 none, 3 the password in clear text, 5 MD5, 10 SASL); NoAnswer when
// it did not answer within the timeout; Unknown when it could not be asked or answered otherwise.
struct TPgAuthProbe {
  enum TResult { Answered, NoAnswer, Unknown } Result = Unknown;
  int AuthCode = -1;
};
inline constexpr int PgAuthCleartext = 3;

// Opens a connection to Place (its Address, else its Host), sends the startup message (no
// password, no SSL) and reads the first answer; closes the connection without authenticating.
TPgAuthProbe PgProbeAuth(const TPgPlace& Place, int TimeoutSeconds);

// Every numeric address of Host, a host name or address, in the order the client library would
// try them (the resolver's); empty when it does not resolve.
QStringList PgAddresses(const QString& Host);

// Reads the rows of a PostgreSQL result straight from the client library's result that the Qt
// driver holds, so that every value arrives as the server wrote it: exact numerics, timestamps as
// written (Qt's own conversion loses those that fall into a daylight-saving gap of the local time
// zone), money amounts, and the type modifiers (VARCHAR(n), NUMERIC(p,s)) of the columns.
class TPgReader {
public:
  // Describes the columns of query, just executed; false when query's result is not one of the
  // PostgreSQL driver.
  bool Attach(const QSqlQuery& query);
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  // The field type of a column; ftUnknown for a server type without a mapping of its own (the
  // caller then maps the type of value the Qt driver gives).
  const TColumnType& ColumnType(int column) const { return FColumns[column].Type; }
  // Converts the row query stands on; recNo (1-based) names it in the messages of bad values.
  void ReadRow(const QSqlQuery& query, const TFieldDefs& defs, int recNo, TFieldValue* row) const;

  enum class TKind { Text, Money, Bytea, TimestampTz };

private:
  struct TColumn {
    TColumnType Type;
    TKind Kind = TKind::Text;
  };
  // The Qt type of the driver's result handle.
  int FHandleType = 0;
  std::vector<TColumn> FColumns;
};

} // namespace platform::sqldata
