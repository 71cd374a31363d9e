// A data set that runs one SQL query through Qt SQL and holds its result in memory.
//
// Published (so a form file carries it): DatabaseName (for the default SQLite driver, the path of
// the database file), DriverName ("QSQLITE" by default; any Qt SQL driver by name), SQL (the
// statement's lines) and Active (a form that stores Active = True opens the data set once it is
// loaded).
//
// Opening connects under a connection name of its own (unique per data set), runs the statement
// and fetches every row, so RecordCount is exact and Prior/Last work; the connection is closed
// and removed on Close and when the data set is destroyed. A failing statement raises
// EDatabaseError with the database's own message ("SqlDataSet1: no such table: Orders").
//
// Column types come from the declared types of the columns (SQLite) or from the driver's value
// types (other drivers):
//   INTEGER, INT, BIGINT and every other declared type containing "INT"  ftLargeint
//       (SQLite keeps every integer in up to 8 bytes whatever the declaration, so only a 64-bit
//       field holds every value such a column can hold; AsInteger still answers values that fit)
//   SMALLINT, TINYINT, INT2                        ftSmallint
//   BOOLEAN, BOOL                                  ftBoolean (0/1, or the text true/false)
//   REAL, DOUBLE, FLOAT                            ftFloat
//   MONEY, SMALLMONEY, CURRENCY                    ftCurrency
//   NUMERIC(p,s), DECIMAL(p,s)                     ftBCD when p <= 18 and s <= 4, else ftFMTBcd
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
// digits), values that SQLite kept as text stay exact. Date and time text carries no time zone.
// A stored value that does not read as its column's type (a DATE column holding "tomorrow") does
// not stop the opening: reading that field in that record raises EDatabaseError naming the
// field, the record number, the value and what was expected.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/RowStore.h"
#include "platform/rtl/Lists.h"

#include <QString>
#include <memory>

class QSqlQuery;

namespace platform {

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
  // The statement; changing it closes an open data set.
  TStrings* SQL() const { return FSQL.get(); }
  void SetSQL(TStrings* sql);
  // The Qt SQL connection name this data set uses (unique to it).
  const QString& ConnectionName() const { return FConnectionName; }

  static void Publish(TPublisher<TSqlDataSet>& p);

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
  // Runs the statement on the open connection; raises the database's message on failure.
  void Execute(QSqlQuery& query);
  void DescribeColumns(QSqlQuery& query);
  void FetchRows(QSqlQuery& query);
  void SQLChanged();

  QString FDatabaseName;
  QString FDriverName = QString::fromLatin1(DefaultDriverName);
  std::unique_ptr<TStringList> FSQL;
  QString FConnectionName;
  bool FConnected = false;
  TRowStore FRows;
};

} // namespace platform
