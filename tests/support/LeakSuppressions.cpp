// Leak-checker suppressions for every test program: fontconfig keeps a few process-lifetime
// allocations that it never frees; they are not ours to fix.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
