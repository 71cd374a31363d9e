// External programs run by tests (LibreOffice, unrtf, pdftotext, zbarimg): what each said, its
// exit status, standard output and standard error, kept for the failure message. LibreOffice runs
// one at a time across all test processes (ctest runs test programs in parallel), each run with a
// profile of its own: its first start on a machine sets up state that two starts at once trip
// over.
#pragma once

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>

namespace test_support {

// A program's run: whether it ended, how, and what it wrote.
struct TToolRun {
  QString Command;
  bool Finished = false;
  int ExitCode = -1; // -1: it did not start, crashed or was stopped
  QString Out, Err;

  bool Ok() const { return Finished && ExitCode == 0; }

  // The command and what it said, for a failure message.
  std::string Said() const {
    QString text = Command + (Finished ? QStringLiteral(" (exit %1)").arg(ExitCode)
                                       : QStringLiteral(" (did not finish)"));
    text += QStringLiteral("\nstdout: ") + Out + QStringLiteral("\nstderr: ") + Err;
    return text.toStdString();
  }
};

// How long a tool may take before the test gives up on it (ms): a stuck program fails the test
// with what it said so far instead of holding the suite.
inline constexpr int ToolGiveUpMs = 180000;

// Runs Program with Args in Dir, with HOME pointing there (a reader keeps its settings there),
// and waits for it to end.
inline TToolRun RunTool(const QString& Program, const QStringList& Args, const QString& Dir) {
  TToolRun run;
  run.Command = Program + QLatin1Char(' ') + Args.join(QLatin1Char(' '));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), Dir);
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(Dir);
  p.start(Program, Args);
  run.Finished = p.waitForFinished(ToolGiveUpMs);
  if (!run.Finished && p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished();
  }
  if (run.Finished && p.exitStatus() == QProcess::NormalExit) run.ExitCode = p.exitCode();
  run.Out = QString::fromUtf8(p.readAllStandardOutput());
  run.Err = QString::fromUtf8(p.readAllStandardError());
  if (p.error() == QProcess::FailedToStart) run.Err += p.errorString();
  return run;
}

// Runs LibreOffice (the soffice program) with Args in Dir once no other test process runs it,
// with its profile in Dir, and waits for it to end: a conversion it was asked for is written
// when it answers.
inline TToolRun RunOffice(const QString& Soffice, const QStringList& Args, const QString& Dir) {
  QLockFile one(QDir(QDir::tempPath()).filePath(QStringLiteral("ryx-tests-soffice.lock")));
  // Held as long as a conversion takes; taken over only from a process that is gone.
  one.setStaleLockTime(0);
  one.lock();
  const QString profile =
      QUrl::fromLocalFile(QDir(Dir).filePath(QStringLiteral("office-profile"))).toString();
  return RunTool(Soffice,
                 QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                             QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                     Args,
                 Dir);
}

} // namespace test_support
