// What the commands of the ryx program share.
#include "apps/ryx/Cli.h"

#include "platform/forms/DisplayLost.h"
#include "platform/rtl/MessageLines.h"
#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace ryx::cli {

namespace {

// Every Qt message goes to EndOnDisplayLost first; after that, any message that is not fatal is
// dropped.
void DropQtMessages(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  platform::EndOnDisplayLost(QStringLiteral("ryx"), Text);
  if (Type != QtFatalMsg) return;
  // A fatal message is printed with the "ryx: " prefix, and then the program aborts.
  Err(Text);
  std::abort();
}

} // namespace

void Err(const QString& Text) {
  platform::WriteMessageLine(QStringLiteral("ryx: ") + Text);
}

int PositiveNumber(const QString& Option, const QString& Value) {
  bool ok = false;
  // The value must be a whole number of at least 1: text, numbers beyond int's range, "0" and "-3"
  // are all refused.
  const int n = Value.toInt(&ok);
  if (!ok || n < 1)
    throw TUsageError{
        QStringLiteral("%1 expects a number of at least 1, not \"%2\"").arg(Option, Value)};
  return n;
}

void QuietQt() {
  qInstallMessageHandler(DropQtMessages);
}

TRuntimeFolder::TRuntimeFolder() {
  // When XDG_RUNTIME_DIR is already set, no folder is made and FPath stays empty, so Remove does
  // nothing.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  // mkdtemp makes the folder with mode 0700 under a name nobody else holds.
  QByteArray path =
      QFile::encodeName(platform::TempDirectory() + QStringLiteral("/ryx-runtime-XXXXXX"));
  // mkdtemp fills in the XXXXXX in path's own buffer; if it fails, the environment and FPath are
  // left untouched.
  if (!::mkdtemp(path.data())) return;
  qputenv("XDG_RUNTIME_DIR", path);
  FPath = QFile::decodeName(path);
}

void TRuntimeFolder::Remove() {
  if (!FPath.isEmpty()) QDir(FPath).removeRecursively();
}

namespace {

bool Headless(const QByteArray& Platform) {
  return Platform == "offscreen" || Platform == "minimal" || Platform == "vnc-none";
}

} // namespace

bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // A platform set in QT_QPA_PLATFORM decides on its own: any name other than the headless ones
  // counts as a display, even without DISPLAY.
  if (!platform.isEmpty()) return !Headless(platform);
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString NoDisplayMessage() {
  return QStringLiteral(
      "the viewer needs a window, and no display is available (set DISPLAY to an X display)");
}

} // namespace ryx::cli
