// A data set that runs one SQL query through Qt SQL and holds its result in memory.
//
// Published (so a form file carries it): DatabaseName (for the default SQLite driver, the path of
// the database file; for a server, the database's name), DriverName ("QSQLITE" by default; any Qt
// SQL driver by name, "QPSQL" for PostgreSQL), the server connection HostName (a host name or
// address; for PostgreSQL also the directory of the server's Unix socket, "/run/postgresql"; empty
// for the driver's default), Port (0 for the driver's default), UserName and ConnectOptions (the
// driver's own options, "name=value" separated by ';': "sslmode=require;connect_timeout=5"), SQL
// (the statement's lines) and Active (a form that stores Active = True opens the data set once it
// is loaded). A password is never published, so that no form file carries one: the driver takes
// it from its own sources (PostgreSQL: the PGPASSWORD environment variable, the password file
// ~/.pgpass or PGPASSFILE, a service file named by PGSERVICE or "service=name" in
// ConnectOptions); ConnectOptions holding "password=" are refused.
//
// A data set only reads. An SQLite database opens read-only (a "file:" URI too, and a missing file
// is refused for it as for a path); a PostgreSQL session runs its transactions read-only. The
// statement is prepared and inspected before it runs: one statement that returns columns and,
// for SQLite, changes nothing; anything else (INSERT, DELETE, DROP, ATTACH, VACUUM INTO, several
// statements) raises EDatabaseError and never runs.
//
// Credentials: a server connection uses the user's own credentials (PGPASSWORD, the password
// file, a service file's password, the client certificate) only for the default host and the
// hosts the user named (PGHOST, or SetUserHosts from the command line). A HostName (or a "host=",
// "hostaddr=" option) naming any other host connects without them, and a failure says so. A
// server that asks for the password in clear text is refused unless SetAllowCleartextPassword.
//
// Opening connects under a connection name of its own (unique per data set), runs the statement
// once and reads its rows forward to the end, so RecordCount is exact and Prior, Last and First
// again work; the rows are kept in bounded memory, the most recent blocks in memory and the others
// in an unnamed temporary file (see RowFile.h), however many there are; the connection is closed
// and removed on Close and when the data set is destroyed. A PostgreSQL connection gives up after
// 10 seconds unless ConnectOptions or PGCONNECT_TIMEOUT set connect_timeout. Failures raise
// EDatabaseError. With SQLite the message is the database's own ("SqlDataSet1: no such table:
// Orders"); with a server it names the driver, the database, the host or socket directory (with
// port and user when given) and the server's message on one line:
//   Orders: Cannot connect to QPSQL database 'shop' at host 'db1', port 5433: connection to
//     server at "db1" (10.0.0.5), port 5433 failed: FATAL: password authentication failed...
//   Orders: Statement failed on QPSQL database 'shop' at socket directory '/run/postgresql':
//     ERROR: relation "missing" does not exist
//
// Column types come from the declared types of the columns (SQLite), from the server's column
// types (PostgreSQL: its built-in types by the same names as below; timestamp with time zone reads
// in the local time zone, money as Currency) or from the driver's value types (other drivers):
//   INTEGER, INT, BIGINT and every other declared type containing "INT"  ftLargeint
//       (SQLite keeps every integer in up to 8 bytes whatever the declaration, so only a 64-bit
//       field holds every value such a column can hold; AsInteger still answers values that fit)
//   SMALLINT, TINYINT, INT2                        ftSmallint
//   BOOLEAN, BOOL                                  ftBoolean (0/1, or the text true/false)
//   REAL, DOUBLE, FLOAT                            ftFloat
//   MONEY, SMALLMONEY, CURRENCY                    ftCurrency
//   NUMERIC(p,s), DECIMAL(p,s)                     ftBCD when s <= 4 and p - s <= 14 (what a
//                                                  Currency holds), else ftFMTBcd
//   NUMERIC, DECIMAL without (p,s), other types    ftFMTBcd (Precision p, Size s)
//   DATE, TIME, DATETIME, TIMESTAMP                ftDate, ftTime, ftDateTime: ISO 8601 text
//                                                  (YYYY-MM-DD, HH:MM[:SS[.fff]], date 'T' or
//                                                  blank time)
//   CHAR(n), VARCHAR(n), CHARACTER(n)...           ftString, Size n
//   NCHAR(n), NVARCHAR(n), TEXT                    ftWideString, Size n (0 for TEXT)
//   MEMO, CLOB, LONGTEXT, MEDIUMTEXT               ftMemo
//   BLOB                                           ftBlob
//   GRAPHIC, IMAGE, PICTURE                        ftGraphic
// SQLite turns numeric text in NUMERIC/DECIMAL columns into 8-byte floats, which keep 15
// significant digits; such values are read back as the decimal they print as (exact up to 15
// digits), values that SQLite kept as text or as integers stay exact. Date and time text carries
// no time zone. A stored value that does not read as its column's type (a DATE column holding
// "tomorrow") does not stop the opening: reading that field in that record raises EDatabaseError
// naming the field, the record number, the value and what was expected.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/RowFile.h"
#include "platform/rtl/Lists.h"

#include <QString>
#include <memory>

class QSqlError;
class QSqlQuery;

namespace platform {

namespace sqldata {
class TPgReader;
struct TPgPlace;
} // namespace sqldata

class TSqlDataSet : public TDataSet {
  RYX_CLASS(TSqlDataSet, TDataSet)
public:
  static constexpr const char* DefaultDriverName = "QSQLITE";

  TSqlDataSet();
  ~TSqlDataSet() override;

  // Changing these closes nothing: they raise "Cannot perform this operation on an open dataset"
  // while open.
  const QString& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const QString& name);
  const QString& DriverName() const { return FDriverName; }
  void SetDriverName(const QString& name);
  const QString& HostName() const { return FHostName; }
  void SetHostName(const QString& name);
  int Port() const { return FPort; }
  void SetPort(int port);
  const QString& UserName() const { return FUserName; }
  void SetUserName(const QString& name);
  // Options with a "password" raise EDatabaseError (see above).
  const QString& ConnectOptions() const { return FConnectOptions; }
  void SetConnectOptions(const QString& options);
  // The statement; changing it closes an open data set.
  TStrings* SQL() const { return FSQL.get(); }
  void SetSQL(TStrings* sql);
  // The message of the last opening that failed; empty once one succeeds. A caller that was told
  // only that the data set stayed closed finds the database's reason here without asking again.
  const QString& OpenError() const { return FOpenError; }
  // The Qt SQL connection name this data set uses (unique to it).
  const QString& ConnectionName() const { return FConnectionName; }

  static void Publish(TPublisher<TSqlDataSet>& p);

  // The database hosts the user named besides PGHOST (see above).
  static void SetUserHosts(const QStringList& hosts);
  // Whether a server may ask for the password in clear text; false unless set.
  static void SetAllowCleartextPassword(bool allow);
  // The host that gets this data set's connection when the form names one the user did not (see
  // above); empty when the user's credentials may go with it.
  QString ForeignHost() const;

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  int GetRowCount() const override { return FRows.RowCount(); }
  const TFieldValue& GetRowValue(int row, int column) const override {
    return FRows.Value(row, column);
  }

private:
  void Connect();
  void Disconnect() noexcept;
  // Runs the statement on the open connection once it is known to be a query; raises the
  // database's message on failure.
  void Execute(QSqlQuery& query);
  // Raises SNotAQuery unless the statement, prepared on the open connection, is one query that
  // reads.
  void CheckQuery(QSqlQuery& query);
  // Seconds a PostgreSQL connection may take: ConnectOptions' connect_timeout, else
  // PGCONNECT_TIMEOUT, else 10; never without a limit.
  int ConnectTimeout() const;
  // Where a PostgreSQL connection goes (host, port, user, database), as the client library
  // chooses it from the properties, the options and the environment.
  sqldata::TPgPlace PgPlace() const;
  // Why a PostgreSQL connection that may send the user's password must not be made: the server
  // asks for it in clear text (unless allowed), or does not answer; empty when it may.
  QString RefuseCleartext() const;
  // The driver options of the connection: the form's and those that keep it safe.
  QString SafeOptions(bool postgres) const;
  void DescribeColumns(QSqlQuery& query, sqldata::TPgReader& pg);
  void FetchRows(QSqlQuery& query, const sqldata::TPgReader& pg);
  void SQLChanged();
  // A database server (any driver but SQLite's file databases).
  bool IsServer() const;
  // "host 'db1', port 5433, user 'ann'": where a server connection goes.
  QString ServerPlace() const;
  // The message of a failing statement: the database's own, and for a server where it ran.
  QString StatementError(const QSqlError& error) const;

  QString FDatabaseName;
  QString FDriverName = QString::fromLatin1(DefaultDriverName);
  QString FHostName;
  int FPort = 0;
  QString FUserName;
  QString FConnectOptions;
  std::unique_ptr<TStringList> FSQL;
  QString FConnectionName;
  bool FConnected = false;
  QString FOpenError;
  TRowFile FRows;
};

} // namespace platform
