// The setup every fuzz target shares. FuzzSetup.cpp, linked into each target with the
// leak-checker suppressions of the test programs, defines LLVMFuzzerInitialize: it gives the
// run its default memory limit and then calls the target's own StartTarget.
#pragma once

namespace fuzz {

// Each target defines this: what it needs before its first input (an application object, say).
// argc and argv are the fuzzer's, the memory limit already among them.
void StartTarget(int* argc, char*** argv);

} // namespace fuzz
