// What the commands of the ryx program share.
#include "apps/ryx/Cli.h"

#include "platform/forms/DisplayLost.h"

#include <QByteArray>
#include <QDir>
#include <QTextStream>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ryx::cli {

namespace {

void DropQtMessages(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  platform::EndOnDisplayLost(QStringLiteral("ryx"), Text);
  if (Type != QtFatalMsg) return;
  QTextStream(stderr) << "ryx: " << Text << '\n';
  std::abort();
}

// A folder only this user may use, as the runtime folder must be.
bool IsPrivateFolder(const QByteArray& Path) {
  struct stat info {};
  return ::lstat(Path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

} // namespace

void Err(const QString& Text) {
  QTextStream(stderr) << "ryx: " << Text << '\n';
}

int PositiveNumber(const QString& Option, const QString& Value) {
  bool ok = false;
  const int n = Value.toInt(&ok);
  if (!ok || n < 1)
    throw TUsageError{
        QStringLiteral("%1 expects a number of at least 1, not \"%2\"").arg(Option, Value)};
  return n;
}

void QuietQt() {
  qInstallMessageHandler(DropQtMessages);
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QByteArray folder =
      QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(::getuid());
  ::mkdir(folder.constData(), 0700);
  if (IsPrivateFolder(folder)) qputenv("XDG_RUNTIME_DIR", folder);
}

namespace {

bool Headless(const QByteArray& Platform) {
  return Platform == "offscreen" || Platform == "minimal" || Platform == "vnc-none";
}

} // namespace

bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return !Headless(platform);
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString NoDisplayMessage() {
  return QStringLiteral(
      "the viewer needs a window, and no display is available (set DISPLAY to an X display)");
}

} // namespace ryx::cli
