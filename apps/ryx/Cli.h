// What the commands of the ryx program share: exit codes, command-line errors, messages on
// stderr, and a Qt that prints nothing of its own.
#pragma once

#include <QString>
#include <QStringList>

namespace ryx::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1; // the work failed: one line names the file and the cause
inline constexpr int ExitUsage = 2;   // a wrong command line: the message and the usage

// A command line that cannot be run.
struct TUsageError {
  QString Message;
};

// "ryx: " and Text on one line of stderr, its control characters escaped (a form's text may be
// quoted in it).
void Err(const QString& Text);

// Value as a whole number of at least 1; TUsageError naming Option otherwise.
int PositiveNumber(const QString& Option, const QString& Value);

// Call before the application object is made: Qt's own messages (warnings about the platform,
// fonts or the session) are dropped, so a command prints only its own; a fatal one still ends
// the program.
void QuietQt();

// Qt's runtime folder while the application object is made, when XDG_RUNTIME_DIR names none:
// Qt would otherwise make "runtime-" and the user's name in the temporary folder and leave it
// there. This one is private (mode 0700, a unique "ryx-runtime-" name in $TMPDIR or /tmp) and
// empty; Remove takes it away once the application object is made (XDG_RUNTIME_DIR keeps its
// name, so Qt makes no folder of its own later), and the destructor again, should Qt have made
// it anew meanwhile.
class TRuntimeFolder {
public:
  TRuntimeFolder();
  ~TRuntimeFolder() { Remove(); }
  TRuntimeFolder(const TRuntimeFolder&) = delete;
  TRuntimeFolder& operator=(const TRuntimeFolder&) = delete;

  void Remove();

private:
  QString FPath; // empty: XDG_RUNTIME_DIR was set, or no folder could be made
};

// A window can be shown: a platform that shows windows was chosen (QT_QPA_PLATFORM), or an X
// or Wayland display is there for the default one.
bool DisplayAvailable();

// The message of a command that needs a window where none can be shown.
QString NoDisplayMessage();

} // namespace ryx::cli
