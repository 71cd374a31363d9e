// The example reports run on a PostgreSQL server: the example database copied into a private
// server, each form's data sets pointed at it (driver, database, socket directory, user), and the
// text of the PDF that "ryx run" writes compared with the SQLite run's. Skipped with the reason
// where the server, python3 or pdftotext are missing.
#include "tests/support/PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int ProgramTimeoutMs = 120000;

// Runs program to its end; answers its standard output, or sets error.
QByteArray RunProgram(const QString& program, const QStringList& args, QString& error) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(ProgramTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    error =
        QStringLiteral("%1 %2 failed: %3")
            .arg(program, args.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
    return {};
  }
  return process.readAllStandardOutput();
}

// The server's column type for a column SQLite declares as declared.
QString ServerType(const QString& declared) {
  const QString upper = declared.toUpper();
  if (upper.startsWith(QLatin1String("VARCHAR")) || upper == u"DATE" || upper == u"MONEY")
    return upper;
  if (upper.contains(QLatin1String("INT"))) return QStringLiteral("BIGINT");
  if (upper == u"REAL") return QStringLiteral("DOUBLE PRECISION");
  return QStringLiteral("TEXT");
}

// Copies every table of the SQLite database at path into the server's database "postgres";
// answers the first failure, empty on success.
QString CopyTables(const QString& path, const pgtest::TPgServer& server) {
  const QString name = QStringLiteral("pgexample.source");
  QString error;
  {
    QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    lite.setDatabaseName(path);
    if (!lite.open()) return lite.lastError().text();
    QSqlQuery tables(lite);
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList statements;
    while (error.isEmpty() && tables.next()) {
      const QString table = tables.value(0).toString();
      QSqlQuery columns(lite);
      columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
      QStringList definitions;
      while (columns.next())
        definitions << columns.value(1).toString() + u' ' + ServerType(columns.value(2).toString());
      statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(u','));
      QSqlQuery rows(lite);
      rows.exec(QStringLiteral("SELECT * FROM %1").arg(table));
      while (rows.next()) {
        QStringList values;
        const QSqlRecord record = rows.record();
        for (int i = 0; i < record.count(); ++i) {
          const QVariant v = rows.value(i);
          values << (v.isNull() ? QStringLiteral("NULL")
                                : u'\'' + v.toString().replace(u'\'', QLatin1String("''")) + u'\'');
        }
        statements << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, values.join(u','));
      }
    }
    lite.close();
    if (error.isEmpty()) error = server.Exec(QStringLiteral("postgres"), statements);
  }
  QSqlDatabase::removeDatabase(name);
  return error;
}

// The example database, made once and copied into one private server for every form.
class PgExample : public ::testing::TestWithParam<const char*> {
protected:
  static void SetUpTestSuite() {
    FServer = new pgtest::TPgServer;
    FDir = new QTemporaryDir;
    FPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
    FPdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!FServer->Start()) {
      FSkip = QStringLiteral("no PostgreSQL server: %1").arg(FServer->Reason());
    } else if (FPython.isEmpty() || FPdfToText.isEmpty()) {
      FSkip = QStringLiteral("python3 or pdftotext missing");
    } else {
      RunProgram(FPython, {QStringLiteral(RYX_EXAMPLES_SCRIPT), FDir->path()}, FSetupError);
      if (FSetupError.isEmpty())
        FSetupError = CopyTables(FDir->filePath(QStringLiteral("shop.db")), *FServer);
    }
  }
  static void TearDownTestSuite() {
    delete FServer;
    delete FDir;
  }
  void SetUp() override {
    if (!FSkip.isEmpty()) GTEST_SKIP() << FSkip.toStdString();
    ASSERT_TRUE(FSetupError.isEmpty()) << FSetupError.toStdString();
  }

  static pgtest::TPgServer* FServer;
  static QTemporaryDir* FDir;
  static QString FPython;
  static QString FPdfToText;
  static QString FSkip;
  static QString FSetupError;
};

pgtest::TPgServer* PgExample::FServer = nullptr;
QTemporaryDir* PgExample::FDir = nullptr;
QString PgExample::FPython;
QString PgExample::FPdfToText;
QString PgExample::FSkip;
QString PgExample::FSetupError;

TEST_P(PgExample, PrintsAsFromSqlite) {
  const QString name = QString::fromLatin1(GetParam());
  // The same form, its data sets on the server.
  QFile form(FDir->filePath(name + QStringLiteral(".form")));
  ASSERT_TRUE(form.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(form.readAll());
  form.close();
  const QRegularExpression database(QStringLiteral("^( *)DatabaseName = 'shop.db'$"),
                                    QRegularExpression::MultilineOption);
  ASSERT_TRUE(database.match(text).hasMatch());
  text.replace(database,
               QStringLiteral("\\1DatabaseName = 'postgres'\n\\1DriverName = 'QPSQL'\n"
                              "\\1HostName = '%1'\n\\1UserName = '%2'")
                   .arg(FServer->SocketDir(), QLatin1String(pgtest::TPgServer::SuperUser)));
  QFile serverForm(FDir->filePath(name + QStringLiteral("-pg.form")));
  ASSERT_TRUE(serverForm.open(QIODevice::WriteOnly));
  serverForm.write(text.toUtf8());
  serverForm.close();

  QStringList pages;
  for (const QString& run : {name, name + QStringLiteral("-pg")}) {
    const QString pdf = FDir->filePath(run + QStringLiteral(".pdf"));
    QString error;
    RunProgram(QStringLiteral(RYX_CLI_PATH),
               {QStringLiteral("run"), FDir->filePath(run + QStringLiteral(".form")),
                QStringLiteral("--to"), pdf, QStringLiteral("--allow-superuser")},
               error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    pages << QString::fromUtf8(
        RunProgram(FPdfToText, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }
  EXPECT_GT(pages[0].size(), 1000) << "the SQLite run printed its data";
  EXPECT_EQ(pages[1].toStdString(), pages[0].toStdString());
}

// 1. orders grouped by city with totals, 2. customers with their orders on a sub-data band,
// 3. customer notes in a long memo split across bands and pages, 4. the grouped-rows report.
INSTANTIATE_TEST_SUITE_P(Examples, PgExample,
                         ::testing::Values("grouped-list", "master-detail", "long-memo",
                                           "grouped-rows"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

} // namespace
