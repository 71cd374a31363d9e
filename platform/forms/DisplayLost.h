// What a windowed program does when its display goes away under it (the X server stopped or the
// connection broke): one clear line and exit code 1, never a hang.
#pragma once

#include <QString>

namespace platform {

// The exit code of a program whose display went away.
inline constexpr int DisplayLostExitCode = 1;

// For a program's Qt message handler: when QtMessage is Qt's word that the connection to the
// display broke, says "<Program>: the display went away (the X server closed the connection)" on
// stderr and ends the process at once with DisplayLostExitCode, before anything can wait on the
// lost connection. Other messages answer false.
bool EndOnDisplayLost(const QString& Program, const QString& QtMessage);

} // namespace platform
