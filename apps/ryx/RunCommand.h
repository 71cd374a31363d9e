// "ryx run FORM": loads a report form file and runs its report to a page file, a PDF file or a
// printer.
#pragma once

#include <QStringList>

namespace ryx::cli {

// Runs the command on its arguments (after "run"). Answers the exit code; raises TUsageError for
// a wrong command line and platform::Exception (with the form's name) for a failure of the work.
// For "--to screen" the caller has made sure of a display before the application started.
int RunForm(const QStringList& Args);

} // namespace ryx::cli
