// Leak-checker suppressions for every test program: fontconfig keeps a few process-lifetime
// allocations that it never frees, and so does D-Bus when Qt's X11 platform (the Xvfb tests)
// connects to the session bus; they are not ours to fix.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
