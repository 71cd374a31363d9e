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
// ~/.pgpass or PGPASSFILE, a service file named by PGSERVICE); ConnectOptions holding "password="
// are refused.
//
// A data set only reads. An SQLite database opens read-only (a "file:" URI too, and a missing file
// is refused for it as for a path; a relative path or URI lies beside the form's file, and a
// database is a regular file) on a fenced connection: its query reads tables, views and the
// schema's description and calls plain functions only (the core, date, math and JSON ones, LIKE,
// GLOB, MATCH, and REGEXP when ConnectOptions hold the driver's QSQLITE_ENABLE_REGEXP, SQLite
// having none of its own; pragmas only those that describe the schema). The statement is
// prepared and inspected before it runs: one statement that returns columns and, for SQLite,
// changes nothing; anything else (INSERT, DELETE, DROP, ATTACH, VACUUM INTO, several statements,
// a function or pragma outside the fence) raises EDatabaseError naming the statement and never
// runs. A record holds at most 64 MiB of text and blobs (sqldata::MaxRecordBytes) as they are held
// in memory, a character of text taking 2 bytes, and an SQLite value at most as many bytes as the
// database stores it; a larger one ends the opening with an error naming the record (and the
// field, when the driver delivered it).
// A result holds at most TRowFile::MaxRows records and TRowFile::MaxFileBytes of them in the
// temporary file; past that the opening ends with an error naming the record. An SQLite statement
// runs, its rows read included, within the time limit (SetStatementTimeout) and then fails with
// the message of a PostgreSQL server's timeout.
// A PostgreSQL statement runs in a read-only transaction that is rolled back once its rows are
// read, never committed, within a time limit (SetStatementTimeout). Unless SetAllowSuperuser, a
// session that could read and write the server's files or run programs there is refused before
// the statement runs: the user's role is a superuser, a member of a superuser role (directly or
// through other roles, whatever their INHERIT says, so a statement could SET ROLE to it), a member
// of pg_execute_server_program or pg_write_server_files, or, on a server before version 16, may
// create roles (and so grant itself those); the user or a role it is a member of may replicate
// (REPLICATION: a replication slot outlives the rolled-back transaction and keeps the server's
// write-ahead log) or may execute a function of the system catalogue that reads or writes the
// server's files (pg_file_write, pg_file_rename, pg_file_unlink, lo_export, lo_import,
// pg_read_binary_file, pg_read_file). SetAllowedDrivers limits the drivers a data set opens.
// The messages of these refusals name the option of the program's command line that allows what
// they refuse (SetGuardCommand).
//
// PostgreSQL ConnectOptions are read by the client library's own parser; they may not name the
// server, database or user (HostName, Port, DatabaseName and UserName do), nor credentials or
// certificates (password, passfile, service, sslcert, sslkey, sslpassword, sslrootcert, sslcrl,
// sslcrldir), nor ask for a replication session or for less protection (sslmode, gssencmode,
// channel_binding) than the user's PGSSLMODE, PGGSSENCMODE or PGCHANNELBINDING: such options raise
// EDatabaseError naming the option when the data set connects.
//
// Hosts: a server connection goes only to this computer (a socket directory, "localhost", a
// loopback address such as 127.0.0.1 or ::1, each as written: a host name is never resolved to
// decide) and to the hosts the user named (PGHOST, PGHOSTADDR and SetUserHosts, at any port); a
// HostName (or one host of a list) naming any other raises EDatabaseError naming the host before
// any connection is made. DatabaseName, HostName, UserName and ConnectOptions holding a control
// character (a line break, NUL...) raise EDatabaseError naming the field, for every driver.
//
// Credentials: a server connection uses the user's own credentials (PGPASSWORD, the password
// file, a service file's password, the client certificate) only when each of its hosts, at its
// port, is one the user named: the hosts of PGHOST (or PGHOSTADDR) at the ports of PGPORT (5432
// when unset), the default host when PGHOST is unset, and those of SetUserHosts from the command
// line. A HostName (a list "db1,db2" too) or Port naming any other place connects without them,
// and a failure says so. A server that asks for the password in clear text is refused unless
// SetAllowCleartextPassword: with a client library of version 16 on, the library itself refuses
// it; with an older one every address of each host (a host name resolved once) is asked first,
// without a password, and one that asks for it in clear text is refused before the connection is
// made; the question is asked unless the connection verifies the server's certificate and host
// name (sslmode=verify-full: verify-ca does not check the name) or the user has no password to
// send (none in PGPASSWORD, PGSERVICE unset, no password file: PGPASSFILE, else .pgpass in HOME or
// in the account's home folder, which the client library reads when HOME is unset). The connection
// then goes only to the addresses that answered the question (the client library is given them as
// hostaddr, with the host's name for its password file and TLS); one that did not answer never gets
// the password.
//
// Opening connects under a connection name of its own (unique per data set), runs the statement
// once and reads its rows forward to the end, so RecordCount is exact and Prior, Last and First
// again work; the rows are kept in bounded memory, the most recent blocks in memory and the others
// in an unnamed temporary file (see RowFile.h), however many there are; the connection is closed
// and removed on Close and when the data set is destroyed. A PostgreSQL connection gives up after
// 10 seconds unless ConnectOptions or PGCONNECT_TIMEOUT set connect_timeout; the time
// ConnectOptions set is at most the statement time limit (SetStatementTimeout), for each host and
// address the client library tries. From the login on (the driver's own opening queries, the
// guards' questions, the session's settings) the connection is bounded by the statement time
// limit too: a server that lets the client in and then does not answer is cut off then (or once
// the client library's connect timeout has passed, at most the grace after the limit; see
// WatchConnection), as is one that does not answer a statement within the grace after the limit,
// and the opening fails with "...: the server did not answer within the time limit of N seconds;
// allow more with ryx run --statement-timeout SECONDS". Failures raise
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

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace platform {

class TStatementWatch;

namespace sqldata {
class TPgCut;
class TPgReader;
class TSqliteFence;
struct TPgPlace;
struct TPgOption;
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

  // The database hosts the user named besides PGHOST (see above): "HOST", or "HOST:PORT"
  // ("[::1]:5433" for an IPv6 address); a host without a port is at PGPORT's port, else 5432. A
  // connection may go to each such host at any port, the user's credentials only at its port.
  static void SetUserHosts(const QStringList& hosts);
  // Whether a server may ask for the password in clear text; false unless set.
  static void SetAllowCleartextPassword(bool allow);
  // Whether a PostgreSQL session that could act as a superuser (see above) may run statements;
  // true unless set.
  static void SetAllowSuperuser(bool allow);
  // Seconds a statement may run before it is cancelled (by the PostgreSQL server, or SQLite while
  // it runs or its rows are read); 0 for no limit.
  static constexpr int DefaultStatementTimeout = 300;
  static void SetStatementTimeout(int seconds);
  // The drivers (by name, in any case) that data sets may open; empty for any.
  static void SetAllowedDrivers(const QStringList& names);
  // The command line whose options allow what the guards above refuse, as the refusals name it
  // ("allow it with ryx run --allow-superuser"); "ryx run" unless set.
  static void SetGuardCommand(const QString& command);
  // Cancels, on their servers, the statements that open PostgreSQL connections run. Safe in a
  // signal handler.
  static void CancelRunningStatements() noexcept;
  // Where this data set's connection goes when the form names a host or port the user did not
  // (see above): "host 'db9'", "host 'db1', port 5499", "the default host, port 5499"; empty when
  // the user's credentials may go with it.
  QString ForeignPlace() const;
  // The first host of HostName that the connection may not go to at all (see above); empty when
  // it may go to each.
  QString DisallowedHost() const;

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
  // Seconds a PostgreSQL connection may take: ConnectOptions' connect_timeout (at most the
  // statement time limit), else PGCONNECT_TIMEOUT, else 10; never without a limit.
  int ConnectTimeout() const;
  // Milliseconds an SQLite statement waits for another connection's lock: the driver's option
  // QSQLITE_BUSY_TIMEOUT of ConnectOptions, else the driver's 5 seconds; never past the
  // statement's time limit.
  int SqliteBusyTimeout() const;
  // Watches the statement about to run (see DataBounds.h): an SQLite statement is interrupted at
  // the time limit, a PostgreSQL one is cancelled by its server then, and cut off (see
  // sqldata::TPgCut) when the server has not answered within the grace after it.
  std::unique_ptr<TStatementWatch> WatchStatement();
  // Watches the making of a PostgreSQL connection from the login on (the driver's opening
  // queries, the guards' and the session's settings): its server is cut off at the time limit,
  // or, while the client library's own connect timeout may still end the login, once that has
  // had its time (at most the grace after the limit).
  std::unique_ptr<TStatementWatch> WatchConnection();
  // Why a server that was cut off failed: "the server did not answer within...".
  QString SilenceText() const;
  // Why a statement failed when its server was cut off (see WatchStatement); empty when it was
  // not.
  QString CutFailure() const;
  // Where a PostgreSQL connection goes (each host or address with its port, the user, the
  // database), as the client library chooses it from the properties and the environment.
  QList<sqldata::TPgPlace> PgPlaces() const;
  // Reads the form's PostgreSQL options into options; answers why when the client library cannot
  // read them or they set an option a form may not set, else empty.
  QString ReadPgOptions(std::vector<sqldata::TPgOption>& options) const;
  // Why a PostgreSQL connection that may send the user's password must not be made: a server
  // asks for it in clear text (unless allowed), or none answers; empty when it may. Where the
  // question was asked, checked gets the options that keep the connection to the addresses that
  // answered it (host, hostaddr and port), or that keep the password back when none could be
  // asked.
  QString RefuseCleartext(std::vector<sqldata::TPgOption>& checked) const;
  // The driver options of the connection: the form's and those that keep it safe; error says why
  // the form's cannot be used (empty when they can).
  QString SafeOptions(bool postgres, QString& error) const;
  void DescribeColumns(QSqlQuery& query, sqldata::TPgReader& pg);
  void FetchRows(QSqlQuery& query, const sqldata::TPgReader& pg);
  void SQLChanged();
  // A database server (any driver but SQLite's file databases).
  bool IsServer() const;
  // "host 'db1', port 5433, user 'ann'": where a server connection goes.
  QString ServerPlace() const;
  // The message of a failing statement: the database's own, and for a server where it ran.
  QString StatementError(const QSqlError& error) const;
  // The statement's text on one line, shortened, as a refusal quotes it.
  QString QuotedStatement() const;
  // The message of a statement that failed while it was prepared or while record recNo (1-based)
  // was read: for SQLite, what its fence refused or a value past the bound, else StatementError.
  QString FailedStatement(const QSqlError& error, int recNo, bool preparing = false) const;

  QString FDatabaseName;
  QString FDriverName = QString::fromLatin1(DefaultDriverName);
  QString FHostName;
  int FPort = 0;
  QString FUserName;
  QString FConnectOptions;
  std::unique_ptr<TStringList> FSQL;
  QString FConnectionName;
  bool FConnected = false;
  // The slot of what cancels the running statement (-1 for none).
  int FCancelSlot = -1;
  QString FOpenError;
  // The fence of an open SQLite connection.
  std::unique_ptr<sqldata::TSqliteFence> FFence;
  // What cuts off the server of a PostgreSQL connection that went silent.
  std::shared_ptr<sqldata::TPgCut> FPgCut;
  TRowFile FRows;
};

} // namespace platform
