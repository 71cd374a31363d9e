// Runs a program of the tests (ryx, pdftotext, pdfinfo, python3...) and keeps what it said.
#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace process_test {

struct TRun {
  int ExitCode = -1; // -1: it did not end within five minutes, or it crashed
  QString Out;
  QString Err;
};

// Program with Arguments in Folder (empty: the test's own) under Environment.
inline TRun
RunProgram(const QString& Program, const QStringList& Arguments, const QString& Folder = {},
           const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(Environment);
  if (!Folder.isEmpty()) process.setWorkingDirectory(Folder);
  process.start(Program, Arguments);
  TRun run;
  if (!process.waitForFinished(300000)) return run;
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Makes the examples in Folder with Script (the database and the forms it writes) and copies
// the stored forms Stored from StoredFolder beside them; answers what failed, or an empty text.
inline QString MakeExamples(const QString& Script, const QString& Folder,
                            const QString& StoredFolder = {}, const QStringList& Stored = {}) {
  const TRun made = RunProgram(QStringLiteral("python3"), {Script, Folder});
  if (made.ExitCode != 0)
    return made.Err.isEmpty() ? QStringLiteral("the script failed") : made.Err;
  for (const QString& form : Stored)
    if (!QFile::copy(StoredFolder + QLatin1Char('/') + form, Folder + QLatin1Char('/') + form))
      return QStringLiteral("cannot copy ") + form;
  return {};
}

} // namespace process_test
