// The typed table that the SQL data-set tests read through every driver: its SQLite form and a
// SQLite database file holding it.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace sqltest {

constexpr const char* CreateTable =
    "CREATE TABLE Items (Id INTEGER, Small SMALLINT, Big BIGINT, Flag BOOLEAN, Ratio REAL, "
    "Price MONEY, Amount DECIMAL(12,2), Exact DECIMAL(30,6), Born DATE, Alarm TIME, "
    "Stamp DATETIME, Name VARCHAR(30), Note TEXT, Memo MEMO, Data BLOB, Pic GRAPHIC)";

constexpr const char* InsertRows[] = {
    ("INSERT INTO Items VALUES (1, -32768, 9223372036854775807, 1, 0.1, 1234.5, -0.05, "
     "'123456789.123456', '1999-12-31', '23:59:58.250', '2024-02-29 13:45:30', 'Zo\xC3\xAB', "
     "'note', 'first' || char(10) || 'second', x'00FF10', x'89504E47')"),
    "INSERT INTO Items (Id) VALUES (2)",
    ("INSERT INTO Items VALUES (3, 7, 3000000000, 0, -2.5, 0, 99999999.99, '-0.000001', "
     "'1900-03-01', '00:00', '2024-01-01T00:00:00', 'B', '', 'x', x'', NULL)"),
};

// Writes a SQLite database file with the Items table through a connection of its own.
inline void MakeDatabase(const QString& path, std::initializer_list<const char*> extra = {}) {
  const QString name = QStringLiteral("datatest.setup");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromLatin1(CreateTable))) << q.lastError().text().toStdString();
    for (const char* sql : InsertRows)
      ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
    for (const char* sql : extra)
      ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

} // namespace sqltest
