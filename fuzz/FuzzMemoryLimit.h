// The memory limit every fuzz target of a reader runs with: libFuzzer counts one allocation above
// -malloc_limit_mb as a failure (like a crash), so a reader that sizes a buffer from untrusted
// counts before checking them is caught even when the machine could grant the memory. A limit
// given on the command line wins.
#pragma once

#include <cstring>
#include <vector>

namespace fuzz {

inline constexpr char MallocLimitFlag[] = "-malloc_limit_mb=";
inline char DefaultMallocLimit[] = "-malloc_limit_mb=512";

// Called from LLVMFuzzerInitialize, which libFuzzer runs before it reads its flags.
inline void ApplyDefaultMemoryLimit(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], MallocLimitFlag, sizeof MallocLimitFlag - 1) == 0) return;
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(DefaultMallocLimit);
  args.push_back(nullptr);
  *argv = args.data();
  ++*argc;
}

} // namespace fuzz
