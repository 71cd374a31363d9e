// Message texts of the data-access layer (the framework's wording), with %1.. placeholders for
// QString::arg.
#pragma once

#include <QString>

namespace platform::dbconsts {

inline constexpr char SFieldNotFound[] = "Field '%1' not found";
inline constexpr char SFieldAccessError[] = "Cannot access field '%1' as type %2";
inline constexpr char SFieldRangeError[] =
    "%1 is not a valid value for field '%2'. The allowed range is %3 to %4";
inline constexpr char SInvalidIntegerValue[] = "'%1' is not a valid integer value for field '%2'";
inline constexpr char SInvalidFloatValue[] =
    "'%1' is not a valid floating point value for field '%2'";
inline constexpr char SInvalidBoolValue[] = "'%1' is not a valid boolean value for field '%2'";
inline constexpr char SNotEditing[] = "Dataset not in edit or insert mode";
inline constexpr char SFieldReadOnly[] = "Field '%1' cannot be modified";
inline constexpr char SFieldRequired[] = "Field '%1' must have a value";
inline constexpr char SDataSetOpen[] = "Cannot perform this operation on an open dataset";
inline constexpr char SDataSetClosed[] = "Cannot perform this operation on a closed dataset";
inline constexpr char SDataSetReadOnly[] = "Cannot modify a read-only dataset";
inline constexpr char SDataSetEmpty[] = "Cannot perform this operation on an empty dataset";
inline constexpr char SUnknownFieldType[] = "Field '%1' is of an unknown type";
inline constexpr char SFieldTypeMismatch[] =
    "Type mismatch for field '%1', expecting: %2 actual: %3";
inline constexpr char SDuplicateFieldName[] = "Duplicate field name '%1'";
inline constexpr char SFieldNameMissing[] = "Field name missing";
inline constexpr char SMissingDataPacket[] = "Missing data provider or data packet";
inline constexpr char SNoFieldDefs[] = "No fields defined. Cannot create dataset";
inline constexpr char SEmptySQLStatement[] = "No SQL statement available";
inline constexpr char SNoResultSet[] = "The SQL statement does not return a result set";
// A statement that is not a query (it would change data, the schema or files): it never runs.
inline constexpr char SNotAQuery[] =
    "The SQL statement is not a query: a data set only reads (SELECT), it does not run \"%1\"";
// A statement that calls what a report may not (an SQLite function or pragma): what, the text.
inline constexpr char SCallRefused[] =
    "The SQL statement uses %1, which a report may not use: \"%2\"";
inline constexpr char SSeveralStatements[] =
    "The SQL text holds more than one statement: a data set runs one query, it does not run "
    "\"%1\"";
// A record past the bytes a data set keeps of one: (the field,) the record number, the limit.
inline constexpr char SValueTooLarge[] =
    "Record %1: a value holds more than %2 bytes, the most a data set keeps of one record";
inline constexpr char SRecordTooLarge[] =
    "Field '%1', record %2: the record holds more than %3 bytes in memory (2 bytes a character of "
    "text), the most a data set keeps of one record";
// A statement past its time limit, in the PostgreSQL server's words.
inline constexpr char SStatementTimedOut[] = "canceling statement due to statement timeout";
// A statement that did not stop when its time limit was reached, so that the run ends: the limit
// and the grace after it, in seconds, and the command whose option sets the limit.
inline constexpr char SStatementNotStopped[] =
    "the statement passed its time limit of %1 seconds and did not stop within %2 seconds more; "
    "allow more with %3 --statement-timeout SECONDS";
// A result past the rows a data set keeps: the record, the most records, the most GiB of them in
// the temporary file, the temporary folder.
inline constexpr char STooManyRecords[] =
    "Record %1: the query returns more than a data set keeps: at most %2 records, and %3 GiB of "
    "them in its temporary file in %4";
inline constexpr char SNoDatabaseName[] = "No database name given";
inline constexpr char SDatabaseNotFound[] = "Database file '%1' does not exist";
inline constexpr char SDatabaseNotAFile[] = "Database file '%1' is not a regular file";
inline constexpr char SDriverNotLoaded[] = "Database driver '%1' is not available";
// A database server: driver, database, where (host or socket directory, port, user), the server's
// message.
inline constexpr char SServerConnectFailed[] = "Cannot connect to %1 database '%2' at %3: %4";
inline constexpr char SServerStatementFailed[] = "Statement failed on %1 database '%2' at %3: %4";
inline constexpr char SPasswordInOptions[] =
    "ConnectOptions must not hold a password (a form file would keep it); the database driver "
    "takes it from its own sources, such as PGPASSWORD or a password file";
// Driver options that the client library cannot read: its reason.
inline constexpr char SOptionsUnreadable[] = "ConnectOptions cannot be read: %1";
// An option a form may not set: the option, why.
inline constexpr char SOptionNotAllowed[] = "ConnectOptions must not set %1: %2";
// A connection that failed to a place that the user did not name: the message, the form's host
// (with the port when the form names one).
inline constexpr char SNoCredentialsSent[] =
    "%1 (no password was sent: the password of PGPASSWORD, the password file or the service file "
    "goes only to the database host and port the user names, not to %2 that the form names)";
// A session whose statements could do what only the server's owner should (read and write files
// of the server, run programs there, keep its write-ahead log): driver, database, where, why and
// what it could do, the command line that allows it.
inline constexpr char SSuperuserRefused[] =
    "Cannot run a form's statement on %1 database '%2' at %3: %4; run reports as a role that can "
    "only read, or allow it with %5 --allow-superuser";
// What a superuser's session, or one that can become a superuser's, could do.
inline constexpr char SSuperuserCould[] =
    "%1, so its statements could read and write files of the server or run programs there";
// A connection to a host that is neither this computer nor one the user named: driver, database,
// where, the host, the command line that allows it.
inline constexpr char SHostNotAllowed[] =
    "Cannot connect to %1 database '%2' at %3: the form names host '%4', which is neither this "
    "computer nor a host the user named; allow it with %5 --db-host %4";
// A connection field holding a control character (a line break would reach the server as lines of
// its own): the field, the character's code ("U+000A"), its position (1-based).
inline constexpr char SControlCharacter[] =
    "%1 must not hold control characters: %2 at character %3";
// A driver whose statements are not checked before they run: the driver, the command line that
// allows it.
inline constexpr char SDriverNotAllowed[] =
    "Database driver '%1' is not allowed: only the statements of QSQLITE and QPSQL are checked "
    "before they run; allow it with %2 --allow-driver %1";
// A server that asks for the password in clear text: driver, database, where, the command line
// that allows it.
inline constexpr char SCleartextRefused[] =
    "Cannot connect to %1 database '%2' at %3: the server asks for the password in clear text, "
    "which is refused unless the user allows it with %4 --allow-cleartext-password";
// A stored value that does not read as its column's type: field, record number, value, what was
// expected.
inline constexpr char SBadStoredValue[] = "Field '%1', record %2: '%3' is not a valid %4";

inline QString Msg(const char* text) {
  return QString::fromLatin1(text);
}

} // namespace platform::dbconsts
