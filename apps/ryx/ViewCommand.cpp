// "ryx view": the viewer window on a stored page file (see ViewCommand.h).
#include "apps/ryx/ViewCommand.h"

#include "apps/ryx/Cli.h"

#include "ryxcore/output/RyxView.h"

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace ryx::cli {

namespace {

const char* const ViewUsage = "Usage:\n"
                              "  ryx view FILE.ryx\n"
                              "\n"
                              "view     shows the pages of a page file in the viewer window.\n";

} // namespace

int View(int argc, char** argv) {
  QStringList args;
  // argv[0] is the program and argv[1] is "view", so the file arguments start at index 2; "ryx
  // view a.ryx" gives the single argument "a.ryx".
  for (int i = 2; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
    std::fputs(ViewUsage, stdout);
    return ExitOk;
  }
  // A lone argument starting with "--" is taken as an option rather than a file name, so it is a
  // usage error, not a missing file.
  if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
    Err(QStringLiteral("view takes one page file"));
    std::fputs(ViewUsage, stderr);
    return ExitUsage;
  }
  const QString& file = args[0];
  // The file and the display are both checked before any application object exists, so these
  // failures need no window system.
  if (!QFileInfo::exists(file)) {
    Err(QStringLiteral("%1: no such file").arg(file));
    return ExitFailure;
  }
  if (!DisplayAvailable()) {
    Err(QStringLiteral("%1: %2").arg(file, NoDisplayMessage()));
    return ExitFailure;
  }
  // Same order as main: quiet Qt and the runtime folder come before the application object, and
  // the folder is removed once that object exists.
  QuietQt();
  TRuntimeFolder runtime;
  QApplication app(argc, argv);
  runtime.Remove();
  try {
    RyxFileView(file);
  } catch (const platform::Exception& e) {
    Err(QStringLiteral("%1: %2").arg(file, e.Message()));
    return ExitFailure;
  } catch (const std::exception& e) {
    Err(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.what())));
    return ExitFailure;
  }
  return ExitOk;
}

} // namespace ryx::cli
