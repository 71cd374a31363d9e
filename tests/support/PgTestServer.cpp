// The private PostgreSQL server of the tests: finding the server programs, an unprivileged account
// when the tests run as root, initdb, start, statements and stop.
#include "PgTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace pgtest {

namespace {

// How long initdb may take, and the server to become ready or to stop.
constexpr int ProgramTimeoutMs = 60000;
constexpr int ReadyTimeoutMs = 30000;
constexpr int StopTimeoutMs = 30000;
// PollMs is the pause between two reads of server.log while waiting for the server. With
// ReadyTimeoutMs at 30000 that allows about 1500 looks.
constexpr int PollMs = 20;

// The directory holding initdb and postgres; empty when there is none.
QString FindBinDir() {
  // A directory counts only when both initdb and postgres are executable in it, so a folder
  // holding initdb alone is passed over.
  auto complete = [](const QString& dir) {
    return QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
           QFileInfo(dir + QStringLiteral("/postgres")).isExecutable();
  };
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
  if (!onPath.isEmpty()) {
    // canonicalFilePath resolves symbolic links, so an initdb on PATH that links into a version's
    // bin folder leads to that folder, where postgres also lies.
    const QString dir = QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
    if (complete(dir)) return dir;
  }
  QDir versions(QStringLiteral("/usr/lib/postgresql"));
  QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Sorts by numeric value, newest first: "16" comes before "9", though text order would put "9"
  // first. Names that are not numbers read as 0 and come last.
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
  for (const QString& name : names) {
    const QString dir = versions.filePath(name) + QStringLiteral("/bin");
    if (complete(dir)) return dir;
  }
  return {};
}

QString LastLines(const QString& text, int count) {
  QStringList lines = text.trimmed().split(u'\n');
  if (lines.size() > count) lines = lines.mid(lines.size() - count);
  return lines.join(QStringLiteral(" | "));
}

// Empty when the file cannot be opened, such as a log the server has not written yet.
QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

TPgServer::TPgServer() = default;

TPgServer::~TPgServer() {
  Stop();
}

// Empty before Start has made the folder.
QString TPgServer::SocketDir() const {
  return FDir ? FDir->path() : QString();
}

void TPgServer::AsServerAccount(QProcess& process) const {
  process.setWorkingDirectory(FDir->path());
  const bool drop = FAsOtherUser;
  const uid_t uid = FUid;
  const gid_t gid = FGid;
  // The account is captured by value, so the child needs nothing of this object. _exit(126) on a
  // failed drop ends the child before exec, so Run sees a nonzero exit and no program runs as
  // root.
  process.setChildProcessModifier([drop, uid, gid] {
    // Runs in the child between fork and exec: drop root for the server's account, then ask
    // for SIGQUIT (the server's immediate shutdown) when the test process ends. The order
    // matters: changing the user clears that request.
    if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
  });
}

bool TPgServer::Run(const QString& program, const QStringList& args, QString& output) const {
  QProcess process;
  process.setProgram(FBinDir + u'/' + program);
  process.setArguments(args);
  // stderr is merged with stdout, so the error lines of initdb land in the one output read at the
  // end.
  process.setProcessChannelMode(QProcess::MergedChannels);
  AsServerAccount(process);
  process.start();
  // On a timeout the program is killed and reaped, so no process remains, and output holds only
  // the timeout note.
  if (!process.waitForFinished(ProgramTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    output = QStringLiteral("%1 did not finish").arg(program);
    return false;
  }
  output = QString::fromLocal8Bit(process.readAll());
  // A crash, a nonzero code or the 126 of a failed account drop all count as failure.
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TPgServer::Start() {
  // This check comes first, so a missing driver leaves no temporary folder behind.
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
    FReason = QStringLiteral("the Qt PostgreSQL driver (QPSQL) is not installed");
    return false;
  }
  FBinDir = FindBinDir();
  if (FBinDir.isEmpty()) {
    FReason = QStringLiteral("the PostgreSQL server programs (initdb, postgres) are not installed");
    return false;
  }
  // The folder and everything in it goes when FDir is destroyed. Members are destroyed after the
  // destructor's Stop has ended the server.
  FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ryx-pg-XXXXXX"));
  if (!FDir->isValid()) {
    FReason = QStringLiteral("cannot make a temporary folder: %1").arg(FDir->errorString());
    return false;
  }
  // Only a root process changes account, using "postgres" when it exists.
  if (geteuid() == 0) {
    const passwd* account = getpwnam("postgres");
    if (!account) account = getpwnam("nobody");
    if (!account) {
      FReason = QStringLiteral("running as root without a \"postgres\" or \"nobody\" account");
      return false;
    }
    FUid = account->pw_uid;
    FGid = account->pw_gid;
    FAsOtherUser = true;
    // The unprivileged account must own the folder to create the data directory, the socket and
    // the log in it.
    if (chown(QFile::encodeName(FDir->path()).constData(), FUid, FGid) != 0) {
      FReason = QStringLiteral("cannot hand %1 to the server's account").arg(FDir->path());
      return false;
    }
  }
  const QString data = FDir->filePath(QStringLiteral("data"));
  QString output;
  if (!Run(QStringLiteral("initdb"),
           {QStringLiteral("-D"), data, QStringLiteral("-U"), QString::fromLatin1(SuperUser),
            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
            QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
           output)) {
    FReason = QStringLiteral("initdb failed: %1").arg(LastLines(output, 3));
    return false;
  }
  // No TCP at all: the socket in the temporary folder is the only way in.
  FServer = std::make_unique<QProcess>();
  FServer->setProgram(FBinDir + QStringLiteral("/postgres"));
  // An empty listen_addresses means no TCP, and -k puts the socket in the temporary folder.
  // lc_messages=C keeps the readiness line in the text WaitUntilReady searches for.
  // log_statement=all fills Log.
  FServer->setArguments(
      {QStringLiteral("-D"), data, QStringLiteral("-k"), FDir->path(), QStringLiteral("-c"),
       QStringLiteral("listen_addresses="), QStringLiteral("-c"), QStringLiteral("fsync=off"),
       QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
       QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
       QStringLiteral("lc_messages=C"), QStringLiteral("-c"), QStringLiteral("log_statement=all")});
  FServer->setProcessChannelMode(QProcess::MergedChannels);
  // server.log is what both WaitUntilReady and Log read.
  FServer->setStandardOutputFile(FDir->filePath(QStringLiteral("server.log")));
  AsServerAccount(*FServer);
  FServer->start();
  // Stop also ends a server that started but never became ready.
  if (!FServer->waitForStarted() || !WaitUntilReady()) {
    FReason = QStringLiteral("the server did not start: %1")
                  .arg(LastLines(ReadText(FDir->filePath(QStringLiteral("server.log"))), 3));
    Stop();
    return false;
  }
  return true;
}

bool TPgServer::WaitUntilReady() {
  const QString log = FDir->filePath(QStringLiteral("server.log"));
  const QDeadlineTimer deadline(ReadyTimeoutMs);
  while (!deadline.hasExpired()) {
    // A server that has already exited ends the wait at once instead of after the full timeout.
    if (FServer->state() != QProcess::Running) return false;
    // The whole log is read again on each look.
    if (ReadText(log).contains(QLatin1String("ready to accept connections"))) return true;
    QThread::msleep(PollMs);
  }
  return false;
}

QString TPgServer::Log() const {
  return FDir ? ReadText(FDir->filePath(QStringLiteral("server.log"))) : QString();
}

void TPgServer::Stop() {
  // Returns at once when the server never started or has ended, so the destructor after a failed
  // Start does nothing.
  if (!FServer || FServer->state() == QProcess::NotRunning) return;
  // SIGINT: the server's fast shutdown (ends its sessions, writes a checkpoint).
  ::kill(static_cast<pid_t>(FServer->processId()), SIGINT);
  if (!FServer->waitForFinished(StopTimeoutMs)) {
    FServer->kill();
    FServer->waitForFinished();
  }
}

QString TPgServer::Exec(const QString& database, const QStringList& statements) const {
  // The counter gives each call its own connection name, so repeated or concurrent calls never
  // share a QSqlDatabase entry. For example, the third call uses "pgtest.3".
  static std::atomic<int> counter{0};
  const QString name = QStringLiteral("pgtest.%1").arg(++counter);
  QString error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // A host name that is a folder makes libpq connect through the Unix socket in it.
    db.setHostName(SocketDir());
    db.setDatabaseName(database);
    db.setUserName(QString::fromLatin1(SuperUser));
    if (!db.open()) {
      error = db.lastError().text();
    } else {
      QSqlQuery query(db);
      // Stops at the first failing statement; the ones after it are not run.
      for (const QString& statement : statements)
        if (!query.exec(statement)) {
          error = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
          break;
        }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return error;
}

} // namespace pgtest
