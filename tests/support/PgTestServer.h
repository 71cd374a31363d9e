// A private PostgreSQL server for tests and benchmarks: a cluster made by initdb in a temporary
// folder, listening only on a Unix socket in that same folder (no TCP port), with the superuser
// "ryx" trusted on the socket, logging every statement it runs (Log); stopped and removed with
// the object. The server is a child of the
// test process and is told to quit when that process ends in any way (killed included), so no
// server outlives its test.
//
// The server programs (initdb, postgres) are taken from the directory of initdb on PATH or from the
// newest /usr/lib/postgresql/<version>/bin. PostgreSQL refuses to run as root, so a root process
// runs initdb and the server as the "postgres" account (or "nobody" when there is none) and hands
// the temporary folder to it. Start answers false with the reason when the programs or the Qt
// PostgreSQL driver are missing or the server does not start; tests skip with that reason.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

namespace pgtest {

class TPgServer {
public:
  static constexpr const char* SuperUser = "ryx";

  TPgServer();
  TPgServer(const TPgServer&) = delete;
  TPgServer& operator=(const TPgServer&) = delete;
  ~TPgServer();

  bool Start();
  // Why Start failed.
  const QString& Reason() const { return FReason; }
  // The host name that reaches the server: the folder of its socket.
  QString SocketDir() const;

  // What the server logged so far: every statement it ran ("LOG:  statement: SELECT ...", or
  // "execute <unnamed>: SELECT ..." for one that was prepared first), its errors and notices.
  QString Log() const;

  // Runs statements in order on database as the superuser through a connection of its own;
  // answers the first failure's message (with the statement), empty when all succeeded.
  QString Exec(const QString& database, const QStringList& statements) const;

private:
  // Runs a server program to its end, as the server's account.
  bool Run(const QString& program, const QStringList& args, QString& output) const;
  // Prepares process to run as the server's account, ending with the test process.
  void AsServerAccount(QProcess& process) const;
  bool WaitUntilReady();
  void Stop();

  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<QProcess> FServer;
  QString FBinDir;
  QString FReason;
  unsigned FUid = 0;
  unsigned FGid = 0;
  bool FAsOtherUser = false;
};

} // namespace pgtest
