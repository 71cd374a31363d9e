// "ryx view FILE.ryx": shows a page file in the viewer window.
#pragma once

namespace ryx::cli {

// Runs the command on the whole command line (argv[1] is "view"). It makes its own application
// object for a real display, so it is called before anything else of Qt; without a display it
// says so and answers 1.
int View(int argc, char** argv);

} // namespace ryx::cli
