// What "ryx" leaves in the temporary folder and beside its output: a finished command nothing
// (no runtime folder either, when XDG_RUNTIME_DIR is not set), a command killed at its longest
// steps nothing, and its scratch files are readable by the user alone while it runs.
#include "ProcessRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

namespace {

using process_test::RunProgram;
using process_test::TRun;

constexpr int PrivateMode = 0600;

// Every entry of Folder, hidden ones included.
QStringList Entries(const QString& Folder) {
  return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

// A file process Pid holds open whose name in Folder is gone.
struct THeldFile {
  QString Name; // the name it had, without " (deleted)" ("#inode" for a file made without one)
  qint64 Size = 0;
  int Mode = 0;    // permission bits
  QByteArray Head; // its first bytes
};

QList<THeldFile> UnnamedFilesHeld(qint64 Pid, const QString& Folder) {
  QList<THeldFile> held;
  const QString fds = QStringLiteral("/proc/%1/fd").arg(Pid);
  const QLatin1String deleted(" (deleted)");
  for (const QString& fd : Entries(fds)) {
    const QByteArray link = QFile::encodeName(fds + u'/' + fd);
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0) continue;
    const QString name = QFile::decodeName(QByteArray(target, int(n)));
    struct stat info {};
    if (!name.startsWith(Folder + u'/') || !name.endsWith(deleted) ||
        ::stat(link.constData(), &info) != 0)
      continue;
    QFile file(QFile::decodeName(link));
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
    held.push_back(
        {name.chopped(deleted.size()), qint64(info.st_size), int(info.st_mode & 0777), head});
  }
  return held;
}

// The environment of a command without a runtime folder, with Temp as its temporary folder.
QProcessEnvironment WithoutRuntimeFolder(const QString& Temp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), Temp);
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  return env;
}

class RyxScratchFiles : public ::testing::Test {
protected:
  // The examples with Rows rows in the "grouped rows" report (1000 rows make 18 pages).
  static void SetUpTestSuite() {
    Examples = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(Examples->isValid());
    const TRun made = RunProgram(QStringLiteral("python3"),
                                 {QStringLiteral(RYX_EXAMPLES_SCRIPT), Examples->path(),
                                  QStringLiteral("--rows"), QString::number(Rows)});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  }
  static void TearDownTestSuite() { Examples.reset(); }

  static QString Example(const char* Name) { return Examples->filePath(QLatin1String(Name)); }

  // Starts ryx with Args in a private temporary folder, waits until Ready (called with the
  // process id) holds, stops the process there, lets Check look at it and kills it. Answers
  // false when the command ended before.
  static bool KillWhen(const QStringList& Args, const QString& Temp,
                       const std::function<bool(qint64)>& Ready,
                       const std::function<void(qint64)>& Check) {
    QProcess run;
    run.setProcessEnvironment(WithoutRuntimeFolder(Temp));
    run.start(QStringLiteral(RYX_CLI_PATH), Args);
    EXPECT_TRUE(run.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (!ready && clock.elapsed() < 120000 && run.state() == QProcess::Running) {
      ready = Ready(run.processId());
      if (!ready) QThread::msleep(2);
    }
    const pid_t pid = pid_t(run.processId());
    if (ready) {
      ::kill(pid, SIGSTOP);
      Check(run.processId());
    }
    if (run.state() == QProcess::Running) ::kill(pid, SIGKILL);
    EXPECT_TRUE(run.waitForFinished(10000));
    return ready;
  }

  static constexpr int Rows = 300000;
  static std::unique_ptr<QTemporaryDir> Examples;
};

std::unique_ptr<QTemporaryDir> RyxScratchFiles::Examples;

// Commands that end as they should leave nothing in the temporary folder, Qt's runtime folder
// included.
TEST_F(RyxScratchFiles, AFinishedCommandLeavesNothing) {
  QTemporaryDir temp, out;
  const QProcessEnvironment env = WithoutRuntimeFolder(temp.path());
  const QString pages = out.filePath(QStringLiteral("list.ryx"));
  const QStringList commands[] = {
      {QStringLiteral("run"), Example("grouped-list.form"), QStringLiteral("--to"), pages},
      {QStringLiteral("run"), Example("grouped-list.form"), QStringLiteral("--to"),
       out.filePath(QStringLiteral("list.pdf"))},
      {QStringLiteral("convert"), pages, out.filePath(QStringLiteral("list.png"))},
  };
  for (const QStringList& args : commands) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH), args, Examples->path(), env);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Entries(temp.path()), QStringList());
  }
}

// A run killed after its pages are recorded, while the page file is written and delivered:
// the page file has no name (mode 0600), and the temporary folder and the output's folder keep
// nothing.
TEST_F(RyxScratchFiles, ARunKilledBeforeDeliveryLeavesNothing) {
  QTemporaryDir temp, out;
  // Stopped once the page file (its header starts with "RYX") holds bytes.
  const auto delivering = [&](qint64 Pid) {
    for (const THeldFile& file : UnnamedFilesHeld(Pid, temp.path()))
      if (file.Head == "RYX") return true;
    return false;
  };
  const bool stopped = KillWhen({QStringLiteral("run"), Example("grouped-rows.form"),
                                 QStringLiteral("--to"), out.filePath(QStringLiteral("rows.ryx"))},
                                temp.path(), delivering, [&](qint64 Pid) {
                                  EXPECT_EQ(Entries(temp.path()), QStringList());
                                  const QList<THeldFile> held = UnnamedFilesHeld(Pid, temp.path());
                                  ASSERT_FALSE(held.isEmpty());
                                  for (const THeldFile& file : held)
                                    EXPECT_EQ(file.Mode, PrivateMode) << file.Name.toStdString();
                                });
  ASSERT_TRUE(stopped) << "the run ended before it delivered its pages";
  EXPECT_EQ(Entries(temp.path()), QStringList());
  EXPECT_EQ(Entries(out.path()), QStringList());
}

// A conversion into PNG images killed after some images: no image and no temporary file in the
// output's folder.
TEST_F(RyxScratchFiles, AKilledPngConversionLeavesNothing) {
  QTemporaryDir temp, source, out;
  const QString pages = source.filePath(QStringLiteral("rows.ryx"));
  const TRun made = RunProgram(
      QStringLiteral(RYX_CLI_PATH),
      {QStringLiteral("run"), Example("grouped-rows.form"), QStringLiteral("--to"), pages},
      Examples->path(), WithoutRuntimeFolder(temp.path()));
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  constexpr int Images = 3;
  // Stopped once three images are written, named or not.
  const auto written = [&](qint64 Pid) {
    return Entries(out.path()).size() + UnnamedFilesHeld(Pid, out.path()).size() >= Images;
  };
  const bool stopped =
      KillWhen({QStringLiteral("convert"), pages, out.filePath(QStringLiteral("rows.png"))},
               temp.path(), written, [](qint64) {});
  ASSERT_TRUE(stopped) << "the conversion ended before it could be killed";
  EXPECT_EQ(Entries(out.path()), QStringList());
  EXPECT_EQ(Entries(temp.path()), QStringList());
}

} // namespace
