// LLVMFuzzerInitialize of every fuzz target: the default memory limit, then the target's own
// start. libFuzzer counts one allocation above -malloc_limit_mb as a failure (like a crash), so
// a reader that sizes a buffer from untrusted counts before checking them is caught even when
// the machine could grant the memory. A limit given on the command line wins.
#include "fuzz/FuzzSetup.h"

#include <cstring>
#include <vector>

namespace {

constexpr char MallocLimitFlag[] = "-malloc_limit_mb=";
char DefaultMallocLimit[] = "-malloc_limit_mb=512";

void ApplyDefaultMemoryLimit(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], MallocLimitFlag, sizeof MallocLimitFlag - 1) == 0) return;
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(DefaultMallocLimit);
  args.push_back(nullptr);
  *argv = args.data();
  ++*argc;
}

} // namespace

// libFuzzer runs this before it reads its flags.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ApplyDefaultMemoryLimit(argc, argv);
  fuzz::StartTarget(argc, argv);
  return 0;
}
