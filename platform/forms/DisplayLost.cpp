// A lost display ends the program with one line (see DisplayLost.h).
#include "platform/forms/DisplayLost.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool EndOnDisplayLost(const QString& Program, const QString& QtMessage) {
  // Qt's xcb platform says this, then calls exit().
  if (!QtMessage.startsWith(QLatin1String("The X11 connection broke"))) return false;
  std::fprintf(stderr, "%s: the display went away (the X server closed the connection)\n",
               qPrintable(Program));
  std::fflush(stderr);
  // exit() would run static destructors that may wait on the dead connection.
  std::_Exit(DisplayLostExitCode);
}

} // namespace platform
