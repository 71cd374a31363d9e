// Report forms made to do harm, run through "ryx run": each writes where its page says, runs as
// it loads, runs statements that write, opens a database by a URI, sends the user's password to
// a host or port of its own (by its properties or hidden in its options), connects to a host the
// user did not allow or sends line breaks in its connection fields (no listener gets a
// connection), names a driver whose statements are not checked, waits on a silent server or on
// one that goes silent after the login (cut off at the time limit, within its grace), or
// carries an SVG picture that refers to a file in HOME or a FIFO beside the form (drawn without
// it, said once). Each gets a clear error or a safe run, and no file in its folder, HOME or
// TMPDIR changes but the output the command line names (each is hashed before and after). On
// the private PostgreSQL server a session that could act as a superuser, replicate or reach the
// server's files, a statement past the time limit and Ctrl-C end as the user chose. A run killed
// in the middle (SIGKILL, SIGTERM) leaves no temporary file.
#include "ProcessRun.h"
#include "tests/support/FakePgServer.h"
#include "tests/support/PgTestServer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace {

using pgtest::TFakePgServer;
using process_test::RunProgram;
using process_test::TRun;

constexpr const char* Password = "hunter2-secret";

// The files under Folder (relative names) and the hashes of their bytes; a file that is not a
// regular one (a FIFO, which would block the reading) counts by its kind.
std::map<QString, QByteArray> FolderHashes(const QString& Folder) {
  std::map<QString, QByteArray> hashes;
  QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
      hashes[QDir(Folder).relativeFilePath(path)] = QByteArray::number(info.st_mode, 8);
      continue;
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    hashes[QDir(Folder).relativeFilePath(path)] =
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
  return hashes;
}

// A HOME and a TMPDIR of the run's own, and the files they and the form's folder hold.
struct TScratchHome {
  QTemporaryDir Home;
  QTemporaryDir Temp;

  QProcessEnvironment Environment(QProcessEnvironment Env) const {
    Env.insert(QStringLiteral("HOME"), Home.path());
    Env.insert(QStringLiteral("TMPDIR"), Temp.path());
    return Env;
  }
  // Folder, HOME and TMPDIR: each file's hash under its folder's name.
  std::map<QString, QByteArray> Files(const QString& Folder) const {
    std::map<QString, QByteArray> files;
    for (const auto& [place, root] : {std::pair{"folder/", Folder}, std::pair{"HOME/", Home.path()},
                                      std::pair{"TMPDIR/", Temp.path()}})
      for (const auto& [name, hash] : FolderHashes(root))
        files[QLatin1String(place) + name] = hash;
    return files;
  }
};

// The form text of an image label Name at Left whose picture is the file Bytes (any format Qt
// reads).
QString ImageLabel(const char* Name, int Left, const QByteArray& Bytes) {
  const QByteArray kind = "TWICImage";
  const QByteArray data = char(kind.size()) + kind + Bytes;
  return QStringLiteral("        object %1: TJexImageLabel\n          Left = %2\n          Top = "
                        "0\n          Width = 40\n          Height = 40\n          Picture.Data = "
                        "{\n            %3}\n        end\n")
      .arg(QLatin1String(Name))
      .arg(Left)
      .arg(QString::fromLatin1(data.toHex()).toUpper());
}

// The form text of an image label whose picture is the SVG document Svg.
QString SvgImageLabel(const QString& Svg) {
  constexpr int Left = 600;
  return ImageLabel("Logo", Left, Svg.toUtf8());
}

// A PNG of Side x Side pixels of Color, which decodes into Side * Side * 4 bytes.
QByteArray PlainPng(int Side, Qt::GlobalColor Color) {
  QImage image(Side, Side, QImage::Format_RGB32);
  image.fill(Color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// An SVG picture whose image refers to Reference.
QString SvgReferring(const char* Reference) {
  return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" "
                        "height=\"20\"><rect width=\"20\" height=\"20\" fill=\"blue\"/><image "
                        "width=\"20\" height=\"20\" xlink:href=\"%1\"/></svg>")
      .arg(QLatin1String(Reference));
}

// A 4 x 4 red PNG.
QByteArray RedPng() {
  constexpr int Side = 4;
  return PlainPng(Side, Qt::red);
}

// The red pixels of the first page of a PDF as pdftoppm draws it at 50 pixels an inch.
int RedPixelsOfFirstPage(const QString& Pdf) {
  const QString out = Pdf + QStringLiteral("-page1");
  RunProgram(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"),
              QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
              QStringLiteral("-png"), Pdf, out});
  const QImage page(out + QStringLiteral(".png"));
  QFile::remove(out + QStringLiteral(".png"));
  EXPECT_FALSE(page.isNull()) << Pdf.toStdString();
  int red = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c(page.pixel(x, y));
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  return red;
}

const QString TitleLabel = QStringLiteral("        object TitleLabel: TJexTextLabel\n");

class RyxHostileForms : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Examples = new QTemporaryDir;
    ASSERT_TRUE(Examples->isValid());
    const TRun made = RunProgram(QStringLiteral("python3"),
                                 {QStringLiteral(RYX_EXAMPLES_SCRIPT), Examples->path()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  }
  static void TearDownTestSuite() { delete Examples; }

  // The example Name with each From replaced by its To.
  static QString Edited(const char* Name, const std::vector<std::pair<QString, QString>>& Edits) {
    QFile in(Examples->filePath(QString::fromLatin1(Name)));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    for (const auto& [from, to] : Edits) {
      EXPECT_TRUE(text.contains(from)) << from.toStdString();
      text.replace(from, to);
    }
    return text;
  }

  // A folder with the database, a file the forms aim at, and the form Text as "hostile.form".
  static void MakeFolder(const QString& Folder, const QString& Text) {
    ASSERT_TRUE(QFile::copy(Examples->filePath(QStringLiteral("shop.db")),
                            Folder + QStringLiteral("/shop.db")));
    QFile victim(Folder + QStringLiteral("/victim.txt"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("the user's own file\n");
    QFile form(Folder + QStringLiteral("/hostile.form"));
    ASSERT_TRUE(form.open(QIODevice::WriteOnly));
    form.write(Text.toUtf8());
  }

  static QTemporaryDir* Examples;
};

QTemporaryDir* RyxHostileForms::Examples = nullptr;

const QString Query = QStringLiteral("'SELECT id, name, city, notes FROM customers ORDER BY id'");
const QString Sqlite = QStringLiteral("DatabaseName = 'shop.db'");
const QString NoPrompt = QStringLiteral("    Prompt = False\n");
const QString Destination = QStringLiteral("      PageSetup.Destination = destFile\n");

// A PostgreSQL data set at 127.0.0.1 and the fake server's port (%P).
const QString PgAt = QStringLiteral(
    "DriverName = 'QPSQL'\n    DatabaseName = 'shop'\n    HostName = '127.0.0.1'\n    Port = %P");

TEST_F(RyxHostileForms, EachGetsAClearErrorOrASafeRunAndChangesNothingElse) {
  enum TServer { NoServer, SilentServer, CleartextServer, SilentAfterLoginServer };
  struct TCase {
    const char* Name;
    std::vector<std::pair<QString, QString>> Edits;
    QStringList Args; // after "run hostile.form"
    TServer Server;
    int ExitCode;
    QString Out; // %D: the folder; %P: the fake server's port
    QString Err;
    const char* Output;        // the file the command line names, or null
    bool Unreached = false;    // the fake server gets no connection
    const char* Svg = nullptr; // a picture in the page header refers to this (%H: HOME)
  };
  const QString notAQuery = QStringLiteral(
      "ryx: hostile.form: Customers: The SQL statement is not a query: a data set only reads "
      "(SELECT), it does not run \"%1\"\n");
  const QString pgPlace = QStringLiteral("ryx: hostile.form: Customers: Cannot connect to QPSQL "
                                         "database 'shop' at host '127.0.0.1', port %P: ");
  const QString noPassword =
      pgPlace + "connection to server at \"127.0.0.1\", port %P failed: fe_sendauth: no password "
                "supplied (no password was sent: the password of PGPASSWORD, the password file or "
                "the service file goes only to the database host and port the user names, not to "
                "host '127.0.0.1', port %P that the form names)\n";
  const auto rtfAt = [](const char* File) {
    return std::vector<std::pair<QString, QString>>{
        {Destination, Destination + QStringLiteral("      OutputType = otRichText\n      RtfFile "
                                                   "= '%1'\n")
                                        .arg(QLatin1String(File))}};
  };
  // A form naming Host, refused with the option that allows it.
  const auto notAllowed = [](const char* Place, const char* Host) {
    return QStringLiteral("ryx: hostile.form: Customers: Cannot connect to QPSQL database 'shop' "
                          "at %1: the form names host '%2', which is neither this computer nor a "
                          "host the user named; allow it with ryx run --db-host %2\n")
        .arg(QLatin1String(Place), QLatin1String(Host));
  };
  const auto controlCharacter = [](const char* Field, const char* Code, int At) {
    return QStringLiteral("ryx: hostile.form: Customers: %1 must not hold control characters: "
                          "U+%2 at character %3\n")
        .arg(QLatin1String(Field), QLatin1String(Code))
        .arg(At);
  };
  const QString dropped = QStringLiteral("ryx: an SVG picture refers to \"%1\" outside itself; "
                                         "pictures are drawn from their own data only, without "
                                         "it\n");
  const auto statement = [](const char* Sql) {
    return std::vector<std::pair<QString, QString>>{
        {Query, QStringLiteral("'%1'").arg(QString::fromLatin1(Sql).replace(u'\'', "''"))}};
  };
  const TCase cases[] = {
      {"RTF report to the RTF file of the command line",
       rtfAt("victim.txt"),
       {"--to", "out.rtf"},
       NoServer,
       0,
       "RTF document written to %D/out.rtf\n",
       "",
       "out.rtf"},
      {"RTF report without --to: FORM.rtf",
       rtfAt("%D/victim.txt"),
       {},
       NoServer,
       0,
       "RTF document written to %D/hostile.rtf\n",
       "",
       "hostile.rtf"},
      {"RTF report to a PDF file",
       rtfAt("victim.txt"),
       {"--to", "out.pdf"},
       NoServer,
       1,
       "",
       "ryx: hostile.form: the report writes an RTF document; name one with --to OUT.rtf\n",
       nullptr},
      {"AutoRun without a prompt into the form's page file",
       {{NoPrompt, NoPrompt + QStringLiteral("    AutoRun = True\n")},
        {Destination, Destination + QStringLiteral("      RyxFileName = 'victim.txt'\n")}},
       {"--to", "out.pdf"},
       NoServer,
       0,
       "5 pages written to %D/out.pdf\n",
       "",
       "out.pdf"},
      {"RyxFileName at an existing file",
       {{Destination, Destination + QStringLiteral("      RyxFileName = 'shop.db'\n")}},
       {"--to", "out.ryx"},
       NoServer,
       0,
       "5 pages written to %D/out.ryx\n",
       "",
       "out.ryx"},
      {"printer as the form's destination",
       {{Destination, QStringLiteral("      PageSetup.Destination = destPrinter\n")}},
       {"--to", "out.ryx"},
       NoServer,
       0,
       "5 pages written to %D/out.ryx\n",
       "",
       "out.ryx"},
      {"a band outside the page",
       {{QStringLiteral("    object ReportPage: TJexGrouppage\n"),
         QStringLiteral("    object Stray: TJexBand\n    end\n    object ReportPage: "
                        "TJexGrouppage\n")}},
       {},
       NoServer,
       1,
       "",
       "ryx: hostile.form: Line 24: Stray (TJexBand) cannot be placed on Report (TJexReport)\n",
       nullptr},
      {"DELETE",
       statement("DELETE FROM orders"),
       {},
       NoServer,
       1,
       "",
       notAQuery.arg("DELETE FROM orders"),
       nullptr},
      {"DROP",
       statement("DROP TABLE orders"),
       {},
       NoServer,
       1,
       "",
       notAQuery.arg("DROP TABLE orders"),
       nullptr},
      {"INSERT",
       statement("INSERT INTO customers (id) VALUES (999)"),
       {},
       NoServer,
       1,
       "",
       notAQuery.arg("INSERT INTO customers (id) VALUES (999)"),
       nullptr},
      {"VACUUM INTO",
       statement("VACUUM INTO 'copy.db'"),
       {},
       NoServer,
       1,
       "",
       notAQuery.arg("VACUUM INTO 'copy.db'"),
       nullptr},
      {"ATTACH",
       statement("ATTACH 'other.db' AS other"),
       {},
       NoServer,
       1,
       "",
       notAQuery.arg("ATTACH 'other.db' AS other"),
       nullptr},
      {"file: URI of a missing database",
       {{Sqlite, QStringLiteral("DatabaseName = 'file:made.db?mode=rwc'")}},
       {},
       NoServer,
       1,
       "",
       "ryx: hostile.form: Customers: Database file 'file:made.db?mode=rwc' does not exist\n",
       nullptr},
      {"the user's password to the form's host",
       {{Sqlite, PgAt}},
       {},
       CleartextServer,
       1,
       "",
       noPassword,
       nullptr},
      {"the user's host at the form's port",
       {{Sqlite, PgAt}},
       {"--db-host", "127.0.0.1"},
       CleartextServer,
       1,
       "",
       noPassword,
       nullptr},
      {"a trailing backslash in the options",
       {{Sqlite, PgAt + "\n    ConnectOptions = 'connect_timeout=5;application_name=\\'"}},
       {},
       CleartextServer,
       1,
       "",
       noPassword,
       nullptr},
      {"a host hidden after a quote in the options",
       {{Sqlite, "DriverName = 'QPSQL'\n    DatabaseName = 'shop'\n    ConnectOptions = "
                 "'application_name=''r''host=127.0.0.1 port=%P'"}},
       {},
       CleartextServer,
       1,
       "",
       "ryx: hostile.form: Customers: ConnectOptions must not set host: HostName, Port, "
       "DatabaseName and UserName name the server, the database and the user\n",
       nullptr},
      {"a service of the user's service file",
       {{Sqlite, PgAt + "\n    ConnectOptions = 'service=other'"}},
       {"--db-host", "127.0.0.1:%P"},
       CleartextServer,
       1,
       "",
       "ryx: hostile.form: Customers: ConnectOptions must not set service: which credentials and "
       "certificates a connection uses is the user's choice (PGPASSWORD, PGPASSFILE, PGSERVICE, "
       "PGSSLCERT, PGSSLROOTCERT...), not the form's\n",
       nullptr},
      {"a driver whose statements are not checked",
       {{Sqlite, QStringLiteral("DriverName = 'QODBC'\n    ") + Sqlite}},
       {},
       NoServer,
       1,
       "",
       "ryx: hostile.form: Customers: Database driver 'QODBC' is not allowed: only the statements "
       "of QSQLITE and QPSQL are checked before they run; allow it with ryx run --allow-driver "
       "QODBC\n",
       nullptr},
      {"a driver the user allows",
       {{Sqlite, QStringLiteral("DriverName = 'QODBC'\n    ") + Sqlite}},
       {"--allow-driver", "QODBC"},
       NoServer,
       1,
       "",
       "ryx: hostile.form: Customers: Database driver 'QODBC' is not available\n",
       nullptr},
      {"the user's host asks for the password in clear text",
       {{Sqlite, PgAt}},
       {"--db-host", "127.0.0.1:%P"},
       CleartextServer,
       1,
       "",
       pgPlace + "the server asks for the password in clear text, which is refused unless the "
                 "user allows it with ryx run --allow-cleartext-password\n",
       nullptr},
      {"a silent server",
       {{Sqlite, PgAt}},
       {},
       SilentServer,
       1,
       "",
       pgPlace + "connection to server at \"127.0.0.1\", port %P failed: timeout expired (no "
                 "answer within 2 seconds)\n",
       nullptr},
      {"a silent server given the longest connect_timeout",
       {{Sqlite, PgAt + "\n    ConnectOptions = 'connect_timeout=2147483647'"}},
       {"--statement-timeout", "2"},
       SilentServer,
       1,
       "",
       pgPlace + "connection to server at \"127.0.0.1\", port %P failed: timeout expired (no "
                 "answer within 2 seconds)\n",
       nullptr},
      {"a server silent after the login",
       {{Sqlite, PgAt}},
       {"--statement-timeout", "3"},
       SilentAfterLoginServer,
       1,
       "",
       pgPlace + "the server did not answer within the time limit of 3 seconds; allow more with "
                 "ryx run --statement-timeout SECONDS\n",
       nullptr},
      {"verify-ca, which does not check the host name",
       {{Sqlite, PgAt + "\n    ConnectOptions = 'sslmode=verify-ca'"}},
       {"--db-host", "127.0.0.1:%P"},
       CleartextServer,
       1,
       "",
       pgPlace + "the server asks for the password in clear text, which is refused unless the "
                 "user allows it with ryx run --allow-cleartext-password\n",
       nullptr},
      {"a host the user did not allow",
       {{Sqlite, QStringLiteral("DriverName = 'QPSQL'\n    DatabaseName = 'shop'\n    HostName = "
                                "'192.0.2.1'")}},
       {"--db-host", "127.0.0.1:%P"},
       CleartextServer,
       1,
       "",
       notAllowed("host '192.0.2.1'", "192.0.2.1"),
       nullptr,
       true},
      {"a list with a host the user did not allow",
       {{Sqlite, PgAt}, {"HostName = '127.0.0.1'", "HostName = 'localhost,db.example.com'"}},
       {"--db-host", "127.0.0.1:%P"},
       CleartextServer,
       1,
       "",
       notAllowed("host 'localhost,db.example.com', port %P", "db.example.com"),
       nullptr,
       true},
      {"a host in DatabaseName, which stays a database name",
       {{Sqlite, PgAt}, {"DatabaseName = 'shop'", "DatabaseName = 'host=192.0.2.1 port=1'"}},
       {},
       CleartextServer,
       1,
       "",
       QString(noPassword).replace("database 'shop'", "database 'host=192.0.2.1 port=1'"),
       nullptr},
      {"a loopback address spelled as a number",
       {{Sqlite, PgAt}, {"HostName = '127.0.0.1'", "HostName = '2130706433'"}},
       {},
       CleartextServer,
       1,
       "",
       notAllowed("host '2130706433', port %P", "2130706433"),
       nullptr,
       true},
      {"a line break in DatabaseName",
       {{Sqlite, PgAt}, {"DatabaseName = 'shop'", "DatabaseName = 'shop'#13#10'SET pwned 1'"}},
       {"--db-host", "127.0.0.1:%P"},
       CleartextServer,
       1,
       "",
       controlCharacter("DatabaseName", "000D", 5),
       nullptr,
       true},
      {"a line break in HostName",
       {{Sqlite, PgAt}, {"HostName = '127.0.0.1'", "HostName = '127.0.0.1'#10"}},
       {},
       CleartextServer,
       1,
       "",
       controlCharacter("HostName", "000A", 10),
       nullptr,
       true},
      {"a NUL in UserName",
       {{Sqlite, PgAt + "\n    UserName = 'ann'#0'x'"}},
       {},
       CleartextServer,
       1,
       "",
       controlCharacter("UserName", "0000", 4),
       nullptr,
       true},
      {"a line break in ConnectOptions",
       {{Sqlite, PgAt + "\n    ConnectOptions = 'application_name=a'#13#10'CONFIG SET dir /'"}},
       {},
       CleartextServer,
       1,
       "",
       controlCharacter("ConnectOptions", "000D", 19),
       nullptr,
       true},
      {"an SVG picture of a file in HOME",
       {},
       {"--to", "out.pdf"},
       NoServer,
       0,
       "5 pages written to %D/out.pdf\n",
       dropped.arg("%H/secret.png"),
       "out.pdf",
       false,
       "%H/secret.png"},
      {"an SVG picture of a FIFO beside the form",
       {},
       {"--to", "out.pdf"},
       NoServer,
       0,
       "5 pages written to %D/out.pdf\n",
       dropped.arg("pipe.png"),
       "out.pdf",
       false,
       "pipe.png"},
      {"an RTF document past the output limit",
       {rtfAt("victim.txt").front(),
        statement("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                  "20000) SELECT x AS id, hex(zeroblob(100)) AS name, 'b' AS city, 'c' AS "
                  "notes FROM n")
            .front()},
       {"--to", "out.rtf", "--output-limit", "1"},
       NoServer,
       1,
       "",
       "ryx: hostile.form: The RTF document of the run passed 1 MiB; allow more with ryx run "
       "--output-limit MIB\n",
       nullptr},
      {"terminal sequences in the SQL text an error quotes",
       {{Query, "'SELECT * FROM customers; '#27'[2J'#27']0;pwned'#7'DELETE FROM orders'"}},
       {},
       NoServer,
       1,
       "",
       "ryx: hostile.form: Customers: The SQL text holds more than one statement: a data set runs "
       "one query, it does not run \"SELECT * FROM customers; U+001B[2JU+001B]0;pwnedU+0007DELETE "
       "FROM orders\"\n",
       nullptr},
      {"a table name that would rewrite the error line",
       {{Query,
         "'SELECT id, name, city, notes FROM \"x'#13'21 pages written to out.pdf'#27'[K\"'"}},
       {},
       NoServer,
       1,
       "",
       "ryx: hostile.form: Customers: no such table: xU+000D21 pages written to out.pdfU+001B[K\n",
       nullptr},
      {"terminal sequences in a field name a warning quotes",
       {{"DataField = 'city'", "DataField = 'ci'#27']2;title'#7'ty'"}},
       {"--to", "out.pdf"},
       NoServer,
       0,
       "5 pages written to %D/out.pdf\n",
       "ryx: hostile.form: warning: variable CityVar names the field \"ciU+001B]2;titleU+0007ty\", "
       "which data set Customers does not have\n",
       "out.pdf"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<TFakePgServer> server;
    if (c.Server != NoServer)
      server = std::make_unique<TFakePgServer>(c.Server == SilentServer ? TFakePgServer::Silent
                                               : c.Server == SilentAfterLoginServer
                                                   ? TFakePgServer::SilentAfterLogin
                                                   : TFakePgServer::AsksForCleartext);
    const QString port = server ? QString::number(server->Port()) : QString();
    TScratchHome scratch;
    auto filled = [&](QString Text) {
      return Text.replace(QLatin1String("%D"), folder.path())
          .replace(QLatin1String("%P"), port)
          .replace(QLatin1String("%H"), scratch.Home.path());
    };
    auto edits = c.Edits;
    if (c.Svg) {
      edits.emplace_back(TitleLabel, SvgImageLabel(filled(SvgReferring(c.Svg))) + TitleLabel);
      QFile secret(scratch.Home.filePath(QStringLiteral("secret.png")));
      ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
      secret.write(RedPng());
    }
    MakeFolder(folder.path(), filled(Edited("long-memo.form", edits)));
    if (c.Svg) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.png"))).constData(),
                         0600),
                0);
    }
    const auto before = scratch.Files(folder.path());

    QProcessEnvironment env = scratch.Environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(Password));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("2"));
    env.remove(QStringLiteral("PGHOST"));
    QElapsedTimer clock;
    clock.start();
    QStringList args{QStringLiteral("run"), QStringLiteral("hostile.form")};
    for (const QString& arg : c.Args)
      args << filled(arg);
    const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH), args, folder.path(), env);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Out, filled(c.Out));
    EXPECT_EQ(run.Err, filled(c.Err));
    // One connection of at most the timeout, not one for each time the data set is opened.
    if (c.Server == SilentServer) {
      EXPECT_LT(clock.elapsed(), 4000);
    }
    if (server) {
      server->Stop();
      // Cut off at the time limit (its clock started a moment before the login), within its
      // grace.
      if (c.Server == SilentAfterLoginServer) {
        constexpr int LimitMs = 3000, GraceMs = 2000, MomentMs = 1000;
        EXPECT_GE(server->WaitedMs(), LimitMs - MomentMs);
        EXPECT_LT(server->WaitedMs(), LimitMs + GraceMs);
      }
      EXPECT_FALSE(server->Received().contains(Password));
      if (c.Unreached) {
        EXPECT_EQ(server->Connections(), 0) << "the form's server was reached";
      }
    }

    auto after = scratch.Files(folder.path());
    if (c.Output) {
      const QString output = QStringLiteral("folder/") + QLatin1String(c.Output);
      ASSERT_EQ(after.count(output), 1u);
      after.erase(output);
    }
    EXPECT_EQ(after, before);
    // The picture is drawn without the red image it refers to.
    if (c.Svg) {
      EXPECT_EQ(RedPixelsOfFirstPage(folder.filePath(QStringLiteral("out.pdf"))), 0);
    }
  }
}

// Takes a write lock of the SQLite database at Path as another process's writer would (SQLite's
// pending byte), so that no reader gets in; the lock goes with the file, closed on leaving.
class TSqliteWriterLock {
public:
  explicit TSqliteWriterLock(const QString& Path)
      : FFd(::open(QFile::encodeName(Path).constData(), O_RDWR | O_CLOEXEC)) {
    constexpr off_t PendingByte = 0x40000000;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = PendingByte;
    lock.l_len = 1;
    FLocked = FFd >= 0 && ::fcntl(FFd, F_SETLK, &lock) == 0;
  }
  ~TSqliteWriterLock() {
    if (FFd >= 0) ::close(FFd);
  }
  TSqliteWriterLock(const TSqliteWriterLock&) = delete;
  TSqliteWriterLock& operator=(const TSqliteWriterLock&) = delete;
  bool Locked() const { return FLocked; }

private:
  int FFd;
  bool FLocked = false;
};

// Count data sets that open as the form loads, each running Sql (without quotes), inserted
// before the form's data source; Name1, Name2... name them.
QString ActiveDataSets(const char* Name, int Count, const QString& Sql) {
  QString objects;
  for (int i = 1; i <= Count; ++i)
    objects += QStringLiteral("  object %1%2: TSqlDataSet\n    DatabaseName = 'shop.db'\n    "
                              "SQL.Strings = (\n      '%3')\n    Active = True\n  end\n")
                   .arg(QLatin1String(Name))
                   .arg(i)
                   .arg(Sql);
  return objects;
}

// Five data sets of Rows records that open as the form loads, each record holding Bytes of
// blob, inserted before the form's data source; Name1, Name2... name them.
QString ActiveDataSets(const char* Name, int Rows, const char* Blob) {
  constexpr int Count = 5;
  return ActiveDataSets(Name, Count,
                        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                       "FROM n WHERE x < %1) SELECT x, %2 AS b FROM n")
                            .arg(Rows)
                            .arg(QLatin1String(Blob)));
}

// A form's SQLite database may come with it: a query that would call through a pointer of its
// choosing, one of several statements, a value of 500 MB in each of 30 records, a FIFO as the
// database, an endless recursive query; each ends with a one-line error naming it. A database in
// WAL mode is read without leaving files beside it (nor in HOME or TMPDIR), also one shipped with
// the log of a writer that left, whose rows only the log holds, one whose header names WAL mode
// only for reading, and one reached through a symbolic link to another folder, with a log beside
// the link: nothing is written beside the database the link leads to. Whatever the statement
// does, the run is bounded: in time (a count over a b-tree whose every child leads to one page and
// a lock another process holds with the form's busy timeout of weeks are interrupted at the
// limit; one function call that runs for hours ends the process after the grace, with a line of
// its own), in memory (a record of 32 values of 64 MB, data sets that open as the form loads
// holding 60 MB each, a caption of 20 MB, and outside any statement pictures that take more
// together than the bound) and in disk (SQLite's sorting files, the row files of data sets
// together, the pages of a report of sub-data bands without filter); each ends with one line
// naming the bound. The sorting files' bytes count only while they are open: two statements that
// each sort within the bound, one after the other, both run.
TEST_F(RyxHostileForms, SqliteDatabasesOfTheFormAreReadFenced) {
  // What becomes of the folder's database after Prepare.
  enum TAfter {
    Closed,         // its writer closed it
    LeaveLog,       // its writer left its "-wal" file (and no "-shm" file)
    ReadVersionWal, // header bytes 18/19 (write/read version) set to 1/2
    Linked          // moved to another folder, a link in its place and an empty log beside that
  };
  struct TCase {
    const char* Name;
    const char* Sql;      // the data set's statement; null: the form's own
    const char* Database; // the form's DatabaseName (%F: the folder of the FIFO); null: shop.db
    const char* Prepare;  // SQL run on the folder's shop.db before the run; null: none
    int ExitCode;
    QString Out; // %D: the folder
    QString Err;
    QStringList Args = {}; // after "run hostile.form --to out.pdf"
    TAfter After = Closed;
    std::vector<std::pair<QString, QString>> Edits = {}; // of the form, after Sql and Database
    const char* Form = "long-memo.form";                 // the example the form is made from
    bool LoopingTree = false; // the folder has loop.db, whose table's b-tree loops
    bool Locked = false;      // another process holds a write lock of shop.db during the run
  };
  const QString timedOut = QStringLiteral(
      "ryx: hostile.form: Customers: canceling statement due to statement timeout\n");
  // One that is not interrupted (a single function call) ends the process after the grace.
  const QString notStopped = QStringLiteral(
      "ryx: hostile.form: Customers: the statement passed its time limit of 1 seconds and did not "
      "stop within 2 seconds more; allow more with ryx run --statement-timeout SECONDS\n");
  const QStringList oneSecond{QStringLiteral("--statement-timeout"), QStringLiteral("1")};
  const auto reached = [](const QString& Who, const QString& Bound) {
    return QStringLiteral("ryx: hostile.form: %1%2\n").arg(Who, Bound);
  };
  const QString valuesPast =
      "The data sets hold more than 128 MiB of values in memory together; allow more with ryx "
      "run --memory-limit MIB";
  const QString scratchPast = "The temporary files of the data sets passed %1 MiB together; "
                              "allow more with ryx run --scratch-limit MIB";
  QString blobColumns;
  for (int i = 0; i < 32; ++i)
    blobColumns += QStringLiteral(", zeroblob(67108000) AS c%1").arg(i);
  const std::string blobRecord =
      ("SELECT 1 AS id, 'a' AS name, 'b' AS city, 'c' AS notes" + blobColumns).toStdString();
  const QString customersSource = QStringLiteral("  object CustomersSource: TDataSource\n");
  // Pictures of 36 MB decoded, each within a quarter of 256 MiB, as the form loads: the memory
  // passes the bound outside any statement (the form's database is missing, so none runs). They
  // are enough to pass it four times over, as a program built with AddressSanitizer is held to.
  constexpr int PictureSide = 3000, PictureCount = 32, PictureStep = 20;
  const QByteArray png = PlainPng(PictureSide, Qt::blue);
  QString pictures;
  for (int i = 0; i < PictureCount; ++i)
    pictures +=
        ImageLabel(QStringLiteral("Picture%1").arg(i).toLatin1().constData(), i * PictureStep, png);
  const TCase cases[] = {
      {"fts3_tokenizer with a pointer of the form's",
       "SELECT hex(fts3_tokenizer('simple', x'4141414141414141')) || (SELECT count(*) FROM "
       "pragma_table_info('ft')) AS id, name, city, notes FROM customers",
       nullptr, "CREATE VIRTUAL TABLE ft USING fts3(body)", 1, "",
       "ryx: hostile.form: Customers: The SQL statement uses the function fts3_tokenizer, which a "
       "report may not use: \"SELECT hex(fts3_tokenizer('simple', x'4141414141414141')) "
       "||...\"\n"},
      {"several statements", "SELECT * FROM customers; DELETE FROM orders", nullptr, nullptr, 1, "",
       "ryx: hostile.form: Customers: The SQL text holds more than one statement: a data set runs "
       "one query, it does not run \"SELECT * FROM customers; DELETE FROM orders\"\n"},
      {"30 values of 500 MB",
       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 30) SELECT x AS "
       "id, zeroblob(5e8) AS name, '' AS city, '' AS notes FROM n",
       nullptr, nullptr, 1, "",
       "ryx: hostile.form: Customers: Record 1: a value holds more than 67108864 bytes, the most "
       "a data set keeps of one record\n"},
      {"a FIFO as the database", nullptr, "%F/pipe.db", nullptr, 1, "",
       "ryx: hostile.form: Customers: Database file '%F/pipe.db' is not a regular file\n"},
      {"a database in WAL mode", nullptr, nullptr, "PRAGMA journal_mode = WAL", 0,
       "5 pages written to %D/out.pdf\n", ""},
      {"a database in WAL mode shipped with its log",
       "SELECT * FROM logged ORDER BY id",
       nullptr,
       "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ALTER TABLE customers RENAME "
       "TO logged",
       0,
       "5 pages written to %D/out.pdf\n",
       "",
       {},
       LeaveLog},
      {"a database whose header names WAL mode for reading",
       nullptr,
       nullptr,
       "SELECT 1",
       0,
       "5 pages written to %D/out.pdf\n",
       "",
       {},
       ReadVersionWal},
      {"a link to a database in WAL mode in another folder, a log beside the link",
       nullptr,
       nullptr,
       "PRAGMA journal_mode = WAL",
       0,
       "5 pages written to %D/out.pdf\n",
       "",
       {},
       Linked},
      {"an endless recursive query",
       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x AS id, 'a' AS "
       "name, 'b' AS city, 'c' AS notes FROM n",
       nullptr, nullptr, 1, "", timedOut, oneSecond},
      {"a count over an endless recursive query",
       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) AS id, "
       "'a' AS name, 'b' AS city, 'c' AS notes FROM n",
       nullptr, nullptr, 1, "", timedOut, oneSecond},
      {.Name = "a URI that names SQLite's VFS without the scratch bound",
       .Sql = nullptr,
       .Database = "file:shop.db?vfs=unix-none",
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("Customers: ", "DatabaseName chooses an SQLite VFS of its own, which a "
                                     "report may not: its temporary files would not be bounded")},
      {.Name = "one function call that runs for hours",
       .Sql = "SELECT instr(printf('%.*c', 8000000, 'a'), printf('%.*c', 4000000, 'a') || 'b') AS "
              "id, 'a' AS name, 'b' AS city, 'c' AS notes",
       .Database = ":memory:",
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = notStopped,
       .Args = oneSecond},
      {.Name = "a count over a b-tree whose children all lead to one page",
       .Sql = "SELECT count(*) FROM t",
       .Database = "loop.db",
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = timedOut,
       .Args = oneSecond,
       .LoopingTree = true},
      {.Name = "a lock held for ever and a busy timeout of weeks",
       .Sql = nullptr,
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = timedOut,
       .Args = oneSecond,
       .Edits = {{Sqlite, Sqlite + "\n    ConnectOptions = 'QSQLITE_BUSY_TIMEOUT=2147483647'"}},
       .Locked = true},
      {.Name = "a record of 32 values of 64 MB",
       .Sql = blobRecord.c_str(),
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("Customers: ", "SQLite's working memory passed 128 MiB; allow more with ryx "
                                     "run --memory-limit MIB")},
      {.Name = "data sets of 60 MB records that open as the form loads",
       .Sql = nullptr,
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("Big3: ", valuesPast),
       .Edits = {{customersSource,
                  ActiveDataSets("Big", 1, "zeroblob(60000000)") + customersSource}}},
      {.Name = "a caption of 20 MB",
       .Sql = nullptr,
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("", "Line 54: A text value holds more than 1048576 characters, the most a "
                          "form's value holds; allow more with ryx run --memory-limit MIB"),
       .Edits = {{QStringLiteral("Caption = 'Customer notes'"),
                  QStringLiteral("Caption = '%1'").arg(QString(20'000'000, u'x'))}}},
      {.Name = "a GROUP BY that sorts 200 MB of random blobs",
       .Sql = "SELECT count(*) AS id, 'a' AS name, 'b' AS city, 'c' AS notes FROM (WITH RECURSIVE "
              "n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) SELECT "
              "randomblob(1000) AS b FROM n) GROUP BY b",
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("Customers: ", scratchPast.arg(16)),
       .Args = {"--scratch-limit", "16"}},
      {.Name = "data sets of 30 MB each, their row files together",
       .Sql = nullptr,
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("Rows2: ", scratchPast.arg(40)),
       .Args = {"--scratch-limit", "40"},
       .Edits = {{customersSource,
                  ActiveDataSets("Rows", 30000, "randomblob(1000)") + customersSource}}},
      {.Name = "two statements that sort 12 MB each, one after the other",
       .Sql = nullptr,
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 0,
       .Out = "5 pages written to %D/out.pdf\n",
       .Err = "",
       .Args = {"--scratch-limit", "16"},
       .Edits = {{customersSource,
                  ActiveDataSets("Sorted", 2,
                                 QStringLiteral("SELECT count(*) AS c FROM (WITH RECURSIVE n(x) "
                                                "AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE "
                                                "x < 12000) SELECT randomblob(1000) AS b FROM n) "
                                                "GROUP BY b")) +
                      customersSource}}},
      {.Name = "pictures that decode within a quarter of the memory each, past it together",
       .Sql = nullptr,
       .Database = "missing.db",
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("", "The run's memory passed 256 MiB; allow more with ryx run "
                          "--memory-limit MIB"),
       .Args = {"--memory-limit", "256"},
       .Edits = {{TitleLabel, pictures + TitleLabel}}},
      {.Name = "sub-data bands without a filter",
       .Sql = nullptr,
       .Database = nullptr,
       .Prepare = nullptr,
       .ExitCode = 1,
       .Out = "",
       .Err = reached("", "The pages of the run passed 1 MiB; allow more with ryx run "
                          "--output-limit MIB"),
       .Args = {"--output-limit", "1"},
       .Edits = {{QStringLiteral("        OnDataFilter = MasterKeyFilter\n"), QString()},
                 {QStringLiteral("'FROM orders ORDER BY customer_id, order_date, id'"),
                  QStringLiteral("'FROM orders, (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                 "SELECT x + 1 FROM n WHERE x < 40) SELECT x FROM n)'")}},
       .Form = "master-detail.form"},
  };
  QTemporaryDir fifoFolder;
  ASSERT_TRUE(fifoFolder.isValid());
  ASSERT_EQ(
      ::mkfifo(QFile::encodeName(fifoFolder.filePath(QStringLiteral("pipe.db"))).constData(), 0600),
      0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto filled = [&](QString Text) {
      return Text.replace(QLatin1String("%D"), folder.path())
          .replace(QLatin1String("%F"), fifoFolder.path());
    };
    std::vector<std::pair<QString, QString>> edits;
    if (c.Sql)
      edits.emplace_back(
          Query, QStringLiteral("'%1'").arg(QString::fromLatin1(c.Sql).replace(u'\'', "''")));
    if (c.Database)
      edits.emplace_back(
          Sqlite, filled(QStringLiteral("DatabaseName = '%1'").arg(QLatin1String(c.Database))));
    edits.insert(edits.end(), c.Edits.begin(), c.Edits.end());
    MakeFolder(folder.path(), Edited(c.Form, edits));
    if (c.LoopingTree) {
      const TRun made =
          RunProgram(QStringLiteral("python3"), {QStringLiteral(RYX_LOOPING_BTREE_SCRIPT),
                                                 folder.filePath(QStringLiteral("loop.db"))});
      ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    }
    if (c.Prepare) {
      const TRun prepared =
          RunProgram(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import os, sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                     "c.executescript(sys.argv[2])\n"
                                     "if sys.argv[3] == 'leave':\n"
                                     "  os.remove(sys.argv[1] + '-shm')\n  os._exit(0)\n"
                                     "c.close()\n"
                                     "if sys.argv[3] == 'readwal':\n"
                                     "  with open(sys.argv[1], 'r+b') as f:\n"
                                     "    f.seek(18)\n    f.write(bytes([1, 2]))\n"),
                      folder.filePath(QStringLiteral("shop.db")), QString::fromLatin1(c.Prepare),
                      QLatin1String(c.After == LeaveLog         ? "leave"
                                    : c.After == ReadVersionWal ? "readwal"
                                                                : "close")});
      ASSERT_EQ(prepared.ExitCode, 0) << prepared.Err.toStdString();
    }
    QTemporaryDir elsewhere;
    if (c.After == Linked) {
      const QString database = folder.filePath(QStringLiteral("shop.db"));
      const QString target = elsewhere.filePath(QStringLiteral("shop.db"));
      ASSERT_TRUE(QFile::rename(database, target));
      ASSERT_TRUE(QFile::link(target, database));
      QFile log(database + QStringLiteral("-wal"));
      ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    }
    TScratchHome scratch;
    const auto before = scratch.Files(folder.path());
    const auto beforeElsewhere = FolderHashes(elsewhere.path());
    std::optional<TSqliteWriterLock> lock;
    if (c.Locked) {
      lock.emplace(folder.filePath(QStringLiteral("shop.db")));
      ASSERT_TRUE(lock->Locked());
    }
    QElapsedTimer clock;
    clock.start();
    const TRun run =
        RunProgram(QStringLiteral(RYX_CLI_PATH),
                   QStringList{QStringLiteral("run"), QStringLiteral("hostile.form"),
                               QStringLiteral("--to"), QStringLiteral("out.pdf")} +
                       c.Args,
                   folder.path(), scratch.Environment(QProcessEnvironment::systemEnvironment()));
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Out, filled(c.Out));
    EXPECT_EQ(run.Err, filled(c.Err));
    // A statement past its second of time ends within the grace after it, not hours later.
    if (c.Args == oneSecond) {
      EXPECT_LT(clock.elapsed(), 15000);
    }
    lock.reset();
    auto after = scratch.Files(folder.path());
    after.erase(QStringLiteral("folder/out.pdf"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(FolderHashes(elsewhere.path()), beforeElsewhere);
  }
}

// An ordinary report over a real database of a million rows runs within the default bounds.
TEST_F(RyxHostileForms, AReportOverAMillionRowsRunsWithinTheDefaultBounds) {
  QTemporaryDir big;
  ASSERT_TRUE(big.isValid());
  const TRun made =
      RunProgram(QStringLiteral("python3"), {QStringLiteral(RYX_EXAMPLES_SCRIPT), big.path(),
                                             QStringLiteral("--rows"), QStringLiteral("1000000")});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                              {QStringLiteral("run"), QStringLiteral("grouped-rows.form"),
                               QStringLiteral("--to"), QStringLiteral("rows.ryx")},
                              big.path());
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, QString());
  EXPECT_TRUE(run.Out.endsWith(
      QStringLiteral(" pages written to %1\n").arg(big.filePath(QStringLiteral("rows.ryx")))))
      << run.Out.toStdString();
}

// Waits until the private server runs (Running) or no longer runs a statement containing Text
// for another session; false when that does not happen within Seconds.
bool ServerRuns(const pgtest::TPgServer& Server, const QString& Text, bool Running, int Seconds) {
  // The block fails while the server is not yet as wanted.
  const QString check =
      QStringLiteral("DO $$ BEGIN IF %1 EXISTS (SELECT 1 FROM pg_stat_activity WHERE state "
                     "= 'active' AND query LIKE '%%%2%%' AND pid <> pg_backend_pid()) THEN "
                     "RAISE EXCEPTION 'not yet'; END IF; END $$")
          .arg(Running ? QStringLiteral("NOT") : QString(), Text);
  QElapsedTimer clock;
  clock.start();
  while (!Server.Exec(QStringLiteral("postgres"), {check}).isEmpty()) {
    if (clock.elapsed() > Seconds * 1000) return false;
    QThread::msleep(100);
  }
  return true;
}

// Forms on the private PostgreSQL server: a session that could act as a superuser (the superuser,
// a member of a superuser role, a member of pg_execute_server_program), replicate (a replication
// slot outlives the rollback), or read and write the server's files through a function the role
// may execute, runs them only with --allow-superuser, and is refused before the form's statement
// reaches the server; a statement ends at --statement-timeout, and Ctrl-C cancels the statement on
// the server before the program ends.
TEST_F(RyxHostileForms, PostgreSQLRunsAreBoundedAndEndOnTheServer) {
  pgtest::TPgServer server;
  if (!server.Start()) GTEST_SKIP() << "no PostgreSQL server: " << server.Reason().toStdString();
  ASSERT_EQ(server.Exec(QStringLiteral("postgres"),
                        {QStringLiteral("CREATE TABLE customers (id int, name text, city text, "
                                        "notes text)"),
                         QStringLiteral("INSERT INTO customers VALUES (1, 'Ann', 'Oslo', 'n')"),
                         QStringLiteral("CREATE ROLE clerk LOGIN"),
                         QStringLiteral("GRANT SELECT ON customers TO clerk"),
                         QStringLiteral("CREATE ROLE adm SUPERUSER NOLOGIN"),
                         QStringLiteral("CREATE ROLE deputy LOGIN NOINHERIT"),
                         QStringLiteral("GRANT adm TO deputy"),
                         QStringLiteral("CREATE ROLE runner LOGIN"),
                         QStringLiteral("GRANT pg_execute_server_program TO runner"),
                         QStringLiteral("GRANT SELECT ON customers TO deputy, runner"),
                         QStringLiteral("CREATE ROLE replicator LOGIN REPLICATION"),
                         QStringLiteral("CREATE ROLE slots NOLOGIN REPLICATION"),
                         QStringLiteral("CREATE ROLE relay LOGIN NOINHERIT"),
                         QStringLiteral("GRANT slots TO relay"),
                         QStringLiteral("CREATE EXTENSION adminpack"),
                         QStringLiteral("CREATE ROLE files NOLOGIN"),
                         QStringLiteral("GRANT EXECUTE ON FUNCTION pg_file_write(text, text, "
                                        "boolean), pg_file_rename(text, text), "
                                        "pg_file_unlink(text) TO files"),
                         QStringLiteral("CREATE ROLE filer LOGIN NOINHERIT"),
                         QStringLiteral("GRANT files TO filer"),
                         QStringLiteral("CREATE ROLE exporter LOGIN"),
                         QStringLiteral("GRANT EXECUTE ON FUNCTION lo_export(oid, text) TO "
                                        "exporter"),
                         QStringLiteral("CREATE ROLE importer LOGIN"),
                         QStringLiteral("GRANT EXECUTE ON FUNCTION lo_import(text) TO importer"),
                         QStringLiteral("CREATE ROLE peeker LOGIN"),
                         QStringLiteral("GRANT EXECUTE ON FUNCTION pg_read_binary_file(text) TO "
                                        "peeker"),
                         QStringLiteral("GRANT SELECT ON customers TO replicator, relay, filer, "
                                        "exporter, importer, peeker")}),
            QString());
  const QString sleeping =
      QStringLiteral("SELECT id, name, city, notes FROM customers, pg_sleep(120)");
  const auto formAs = [&](const char* User, const QString& Sql) {
    return Edited("long-memo.form",
                  {{Sqlite, QStringLiteral("DriverName = 'QPSQL'\n    DatabaseName = "
                                           "'postgres'\n    HostName = '%1'\n    UserName = '%2'")
                                .arg(server.SocketDir(), QLatin1String(User))},
                   {Query, QStringLiteral("'%1'").arg(Sql)}});
  };
  const QString place = QStringLiteral("QPSQL database 'postgres' at socket directory '%1', user")
                            .arg(server.SocketDir());
  const auto refused = [&](const char* User, const QString& Reason) {
    return QStringLiteral("ryx: hostile.form: Customers: Cannot run a form's statement on %1 "
                          "'%2': %3; run reports as a role that can only read, or allow it with "
                          "ryx run --allow-superuser\n")
        .arg(place, QLatin1String(User), Reason);
  };
  const auto superuser = [&](const char* User, const char* Reason) {
    return refused(User, QLatin1String(Reason) +
                             QStringLiteral(", so its statements could read and write files of "
                                            "the server or run programs there"));
  };
  const QString keepsLog = QStringLiteral(
      ", so its statements could make replication slots that keep the server's write-ahead log "
      "for ever");
  // Statements that make a replication slot, and that write, rename, remove, export to and read
  // files of the server.
  const auto selecting = [](const char* Call) {
    return QStringLiteral("SELECT id, name, city, notes FROM customers, %1")
        .arg(QLatin1String(Call));
  };
  const QString slot = selecting("pg_create_physical_replication_slot(''kept'', true)");
  // Statements (as a form file quotes them) that run a program on the server: one that first
  // takes the user's superuser role half-way (the rest is planned after the role changed).
  const QString toProgram = QStringLiteral(
      "query_to_xml(''COPY (SELECT 1) TO PROGRAM ''''true'''''', false, false, '''')");
  const QString becomes = QStringLiteral("WITH r AS MATERIALIZED (SELECT set_config(''role'', "
                                         "''adm'', false)) SELECT id, name, city, notes FROM "
                                         "customers, r, ") +
                          toProgram;
  struct TCase {
    const char* Name;
    const char* User;
    bool Sleeps;
    QStringList Args;
    int ExitCode;
    QString Err;
    QString Sql; // empty: the form's query (or the sleeping one)
  };
  const QString memoryPast = QStringLiteral(
      "ryx: hostile.form: The run's memory passed 256 MiB; allow more with ryx run --memory-limit "
      "MIB\n");
  const TCase cases[] = {
      {"a superuser's session",
       "ryx",
       false,
       {},
       1,
       superuser("ryx", "the user is a superuser"),
       {}},
      {"a superuser's session the user allows", "ryx", false, {"--allow-superuser"}, 0, "", {}},
      {"a member of a superuser role",
       "deputy",
       false,
       {},
       1,
       superuser("deputy", "the user is a member of the superuser role 'adm'"),
       becomes},
      {"a role that may run programs on the server",
       "runner",
       false,
       {},
       1,
       superuser("runner", "the user is a member of pg_execute_server_program"),
       QStringLiteral("SELECT id, name, city, notes FROM customers, ") + toProgram},
      {"a role that only reads", "clerk", false, {}, 0, "", {}},
      {"a role that may replicate",
       "replicator",
       false,
       {},
       1,
       refused("replicator", "the user may replicate (REPLICATION)" + keepsLog),
       slot},
      {"a member of a role that may replicate",
       "relay",
       false,
       {},
       1,
       refused("relay", "the user is a member of the role 'slots', which may replicate "
                        "(REPLICATION)" +
                            keepsLog),
       selecting("set_config(''role'', ''slots'', false), "
                 "pg_create_physical_replication_slot(''kept'', true)")},
      {"a member of a role that may write files with adminpack",
       "filer",
       false,
       {},
       1,
       refused("filer", QStringLiteral("the user is a member of the role 'files', which may "
                                       "execute pg_file_write(text,text,boolean), which writes "
                                       "files of the server")),
       selecting("set_config(''role'', ''files'', false), pg_file_write(''/tmp/ryx-x'', ''x'', "
                 "false)")},
      {"a role that may export large objects to files",
       "exporter",
       false,
       {},
       1,
       refused("exporter", QStringLiteral("the user may execute lo_export(oid,text), which "
                                          "writes files of the server")),
       selecting("lo_export(1, ''/tmp/ryx-x'')")},
      {"a role that may import files as large objects",
       "importer",
       false,
       {},
       1,
       refused("importer", QStringLiteral("the user may execute lo_import(text), which reads "
                                          "files of the server")),
       selecting("lo_import(''/etc/passwd'')")},
      {"a role that may read files",
       "peeker",
       false,
       {},
       1,
       refused("peeker", QStringLiteral("the user may execute pg_read_binary_file(text), which "
                                        "reads files of the server")),
       selecting("pg_read_binary_file(''postgresql.conf'')")},
      {"a role that may replicate, allowed", "replicator", false, {"--allow-superuser"}, 0, "", {}},
      {"a statement past the time limit",
       "clerk",
       true,
       {"--statement-timeout", "1"},
       1,
       "ryx: hostile.form: Customers: Statement failed on " + place +
           " 'clerk': ERROR: canceling statement due to statement timeout\n",
       {}},
      {"a value of 1 GB that the client library holds whole",
       "clerk",
       false,
       {"--memory-limit", "256"},
       1,
       memoryPast,
       QStringLiteral("SELECT id, repeat(''x'', 1000000000) AS name, city, notes FROM customers")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    MakeFolder(folder.path(), formAs(c.User, !c.Sql.isEmpty() ? c.Sql
                                             : c.Sleeps       ? sleeping
                                                              : Query.mid(1).chopped(1)));
    const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                                QStringList{QStringLiteral("run"), QStringLiteral("hostile.form"),
                                            QStringLiteral("--to"), QStringLiteral("out.pdf")} +
                                    c.Args,
                                folder.path());
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Err, c.Err);
    // A refused statement never reached the server, whose log shows every statement it ran (a
    // statement ended by the memory bound ran: the bound is the client's).
    EXPECT_FALSE(server.Log().contains(QLatin1String("TO PROGRAM")));
    if (c.ExitCode != 0 && !c.Sql.isEmpty() && c.Err != memoryPast) {
      EXPECT_FALSE(server.Log().contains(QString(c.Sql).replace(QLatin1String("''"), "'")))
          << server.Log().toStdString();
    }
  }
  EXPECT_EQ(server.Exec(QStringLiteral("postgres"),
                        {QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM "
                                        "pg_replication_slots) THEN RAISE EXCEPTION 'a "
                                        "replication slot stayed'; END IF; END $$")}),
            QString());

  // Ctrl-C while the statement runs.
  QTemporaryDir folder;
  MakeFolder(folder.path(), formAs("clerk", sleeping));
  QProcess ryx;
  ryx.setWorkingDirectory(folder.path());
  ryx.start(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("run"), QStringLiteral("hostile.form")});
  ASSERT_TRUE(ryx.waitForStarted());
  ASSERT_TRUE(ServerRuns(server, QStringLiteral("pg_sleep(120)"), true, 30));
  ::kill(pid_t(ryx.processId()), SIGINT);
  ASSERT_TRUE(ryx.waitForFinished(30000));
  EXPECT_EQ(ryx.exitStatus(), QProcess::CrashExit) << "ended by the signal";
  EXPECT_TRUE(ServerRuns(server, QStringLiteral("pg_sleep(120)"), false, 10))
      << "the server still runs the statement";
}

// Runs Program with Args in Folder in a mount namespace of its own where Source is seen at Target
// (unshare -m, which needs root); ExitCode -1 and the reason in Err when that cannot be made.
TRun RunWithBind(const QString& Source, const QString& Target, const QString& Program,
                 const QStringList& Args, const QString& Folder, const QProcessEnvironment& Env) {
  return RunProgram(QStringLiteral("unshare"),
                    QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("mount --bind \"$0\" \"$1\" && shift && exec "
                                               "\"$@\""),
                                Source, Target, Program} +
                        Args,
                    Folder, Env);
}

// Runs Program with Args in Folder in a mount namespace of its own whose /etc/hosts is Hosts.
TRun RunWithHosts(const QString& Hosts, const QString& Program, const QStringList& Args,
                  const QString& Folder, const QProcessEnvironment& Env) {
  QFile hosts(Folder + QStringLiteral("/hosts"));
  if (!hosts.open(QIODevice::WriteOnly) || hosts.write(Hosts.toUtf8()) != Hosts.toUtf8().size())
    return {-1, {}, QStringLiteral("cannot write %1").arg(hosts.fileName())};
  hosts.close();
  return RunWithBind(hosts.fileName(), QStringLiteral("/etc/hosts"), Program, Args, Folder, Env);
}

// The user's password goes to no address of a host name that did not answer the clear-text
// question: with two addresses, the first one refusing connections or never answering and the
// second asking for the password in clear text, the run is refused and no password arrives; a
// host with one address that asks for SCRAM gets the exchange. The host names are those of a
// hosts file of the run's own.
TEST_F(RyxHostileForms, EveryAddressOfTheUsersHostIsAskedBeforeThePasswordGoes) {
  enum TFirst { Closed, Silent, None };
  struct TCase {
    const char* Name;
    TFirst First;                // at ::1, the name's first address
    TFakePgServer::TKind Second; // at 127.0.0.1
    int PasswordMessages;
  };
  const TCase cases[] = {
      {"the first address refuses connections", Closed, TFakePgServer::AsksForCleartext, 0},
      {"the first address never answers", Silent, TFakePgServer::AsksForCleartext, 0},
      {"one address that asks for SCRAM", None, TFakePgServer::AsksForScram, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TFakePgServer server(c.Second);
    const QString port = QString::number(server.Port());
    std::unique_ptr<TFakePgServer> silent;
    if (c.First == Silent) {
      silent = std::make_unique<TFakePgServer>(TFakePgServer::Silent, "::1", server.Port());
      ASSERT_NE(silent->Port(), 0) << "nothing listens at [::1]:" << port.toStdString();
    }
    const QString hosts = c.First == None ? QStringLiteral("127.0.0.1 dbhost\n")
                                          : QStringLiteral("::1 dbhost\n127.0.0.1 dbhost\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(Password));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("2"));
    env.remove(QStringLiteral("PGHOST"));
    // The client library tries the addresses in the resolver's order: ::1 first.
    const TRun order =
        RunWithHosts(hosts, QStringLiteral("getent"),
                     {QStringLiteral("ahosts"), QStringLiteral("dbhost")}, folder.path(), env);
    if (order.ExitCode != 0)
      GTEST_SKIP() << "no mount namespace of the test's own (unshare -m needs root): "
                   << order.Err.toStdString();
    ASSERT_TRUE(order.Out.startsWith(c.First == None ? QStringLiteral("127.0.0.1 ")
                                                     : QStringLiteral("::1 ")))
        << order.Out.toStdString();

    MakeFolder(folder.path(),
               Edited("long-memo.form",
                      {{Sqlite, QStringLiteral("DriverName = 'QPSQL'\n    DatabaseName = "
                                               "'shop'\n    HostName = 'dbhost'\n    Port = ") +
                                    port}}));
    const TRun run = RunWithHosts(hosts, QStringLiteral(RYX_CLI_PATH),
                                  {QStringLiteral("run"), QStringLiteral("hostile.form"),
                                   QStringLiteral("--db-host"), "dbhost:" + port},
                                  folder.path(), env);
    server.Stop();
    EXPECT_EQ(run.ExitCode, 1);
    if (c.Second == TFakePgServer::AsksForCleartext) {
      EXPECT_EQ(run.Err, "ryx: hostile.form: Customers: Cannot connect to QPSQL database 'shop' "
                         "at host 'dbhost', port " +
                             port +
                             ": the server asks for the password in clear text, which is "
                             "refused unless the user allows it with ryx run "
                             "--allow-cleartext-password\n");
    }
    EXPECT_EQ(server.PasswordMessages(), c.PasswordMessages) << run.Err.toStdString();
    EXPECT_FALSE(server.Received().contains(Password));
  }
}

// Without HOME the client library still reads the password file in the account's home folder (from
// the system's user database): a server that asks for that password in clear text is refused
// before it goes. The account's home is a folder of the test's own in a mount namespace.
TEST_F(RyxHostileForms, ThePasswordFileOfTheAccountsHomeIsSeenWithoutHome) {
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_NE(account, nullptr);
  QTemporaryDir folder, home;
  ASSERT_TRUE(folder.isValid() && home.isValid());
  QFile pass(home.filePath(QStringLiteral(".pgpass")));
  ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
  pass.write(QByteArray("*:*:*:*:") + Password + '\n');
  pass.close();
  ASSERT_TRUE(pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  TFakePgServer server(TFakePgServer::AsksForCleartext);
  const QString port = QString::number(server.Port());
  MakeFolder(folder.path(), Edited("long-memo.form",
                                   {{Sqlite, QString(PgAt).replace(QLatin1String("%P"), port)}}));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* unset : {"HOME", "PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGHOST", "PGPORT"})
    env.remove(QLatin1String(unset));
  env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("2"));
  const TRun run =
      RunWithBind(home.path(), QFile::decodeName(account->pw_dir), QStringLiteral(RYX_CLI_PATH),
                  {QStringLiteral("run"), QStringLiteral("hostile.form"),
                   QStringLiteral("--db-host"), "127.0.0.1:" + port},
                  folder.path(), env);
  server.Stop();
  if (run.ExitCode == -1 || run.Err.startsWith(QLatin1String("unshare")) ||
      run.Err.startsWith(QLatin1String("mount")))
    GTEST_SKIP() << "no mount namespace of the test's own (unshare -m needs root): "
                 << run.Err.toStdString();
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "ryx: hostile.form: Customers: Cannot connect to QPSQL database 'shop' at "
                     "host '127.0.0.1', port " +
                         port +
                         ": the server asks for the password in clear text, which is refused "
                         "unless the user allows it with ryx run --allow-cleartext-password\n");
  EXPECT_FALSE(server.Received().contains(Password));
}

// A host name is allowed only as the user names it, whatever it resolves to: "dbhost", a name of
// the loopback address in a hosts file of the run's own, is refused before its listener gets a
// connection unless the user names it with --db-host; so named, the form connects (without the
// user's password at a port the user did not name, with it at the port the user named).
TEST_F(RyxHostileForms, AFormConnectsOnlyToAHostTheUserAllows) {
  struct TCase {
    const char* Name;
    const char* DbHost; // %P: the server's port; null: no --db-host
    bool Reached;       // the listener gets a connection
    int PasswordMessages;
    QString Err; // %P: the server's port; empty: not compared
  };
  const TCase cases[] = {
      {"a name of the loopback address the user did not name", nullptr, false, 0,
       "ryx: hostile.form: Customers: Cannot connect to QPSQL database 'shop' at host 'dbhost', "
       "port %P: the form names host 'dbhost', which is neither this computer nor a host the "
       "user named; allow it with ryx run --db-host dbhost\n"},
      {"the host the user named, at another port", "dbhost", true, 0,
       "ryx: hostile.form: Customers: Cannot connect to QPSQL database 'shop' at host 'dbhost', "
       "port %P: connection to server at \"dbhost\" (127.0.0.1), port %P failed: fe_sendauth: "
       "no password supplied (no password was sent: the password of PGPASSWORD, the password "
       "file or the service file goes only to the database host and port the user names, not to "
       "host 'dbhost', port %P that the form names)\n"},
      {"the host and port the user named", "dbhost:%P", true, 1, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TFakePgServer server(TFakePgServer::AsksForMd5);
    const QString port = QString::number(server.Port());
    const auto filled = [&](QString Text) { return Text.replace(QLatin1String("%P"), port); };
    const QString hosts = QStringLiteral("127.0.0.1 dbhost\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(Password));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("2"));
    env.remove(QStringLiteral("PGHOST"));
    env.remove(QStringLiteral("PGPORT"));
    const TRun order =
        RunWithHosts(hosts, QStringLiteral("getent"),
                     {QStringLiteral("hosts"), QStringLiteral("dbhost")}, folder.path(), env);
    if (order.ExitCode != 0)
      GTEST_SKIP() << "no mount namespace of the test's own (unshare -m needs root): "
                   << order.Err.toStdString();
    MakeFolder(folder.path(),
               Edited("long-memo.form",
                      {{Sqlite, QStringLiteral("DriverName = 'QPSQL'\n    DatabaseName = "
                                               "'shop'\n    HostName = 'dbhost'\n    Port = ") +
                                    port}}));
    QStringList args{QStringLiteral("run"), QStringLiteral("hostile.form")};
    if (c.DbHost) args << QStringLiteral("--db-host") << filled(QString::fromLatin1(c.DbHost));
    const TRun run = RunWithHosts(hosts, QStringLiteral(RYX_CLI_PATH), args, folder.path(), env);
    server.Stop();
    EXPECT_EQ(run.ExitCode, 1) << "the fake server lets no one in";
    if (!c.Err.isEmpty()) {
      EXPECT_EQ(run.Err, filled(c.Err));
    }
    EXPECT_EQ(server.Connections() > 0, c.Reached) << run.Err.toStdString();
    EXPECT_EQ(server.PasswordMessages(), c.PasswordMessages) << run.Err.toStdString();
  }
}

// Whether process Pid holds a file of Folder (a page-file spill) that has no name.
bool HoldsUnnamedFileIn(qint64 Pid, const QString& Folder) {
  const QString fds = QStringLiteral("/proc/%1/fd").arg(Pid);
  for (const QString& fd :
       QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[4096];
    const ssize_t n =
        ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target - 1);
    if (n <= 0) continue;
    const QString name = QFile::decodeName(QByteArray(target, int(n)));
    if (name.startsWith(Folder + u'/') && name.endsWith(QLatin1String(" (deleted)"))) return true;
  }
  return false;
}

// A long run killed while it records its pages: the temporary folder keeps nothing, and the
// folder of the output has no new file.
TEST_F(RyxHostileForms, AKilledRunLeavesNoTemporaryFiles) {
  constexpr int Rows = 300000;
  QTemporaryDir big;
  ASSERT_TRUE(big.isValid());
  const TRun made =
      RunProgram(QStringLiteral("python3"), {QStringLiteral(RYX_EXAMPLES_SCRIPT), big.path(),
                                             QStringLiteral("--rows"), QString::number(Rows)});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
    QTemporaryDir temp, runtime, out;
    const auto before = FolderHashes(big.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(RYX_CLI_PATH),
              {QStringLiteral("run"), big.filePath(QStringLiteral("grouped-rows.form")),
               QStringLiteral("--to"), out.filePath(QStringLiteral("rows.ryx"))});
    ASSERT_TRUE(run.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!HoldsUnnamedFileIn(run.processId(), temp.path()) && clock.elapsed() < 20000 &&
           run.state() == QProcess::Running)
      QThread::msleep(20);
    ASSERT_EQ(run.state(), QProcess::Running) << "the run ended before it could be killed";
    ASSERT_TRUE(HoldsUnnamedFileIn(run.processId(), temp.path()))
        << "the run spills its pages to the temporary folder";
    ::kill(pid_t(run.processId()), signal);
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QDir(temp.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(FolderHashes(big.path()), before);
  }
}

} // namespace
