// A manager DLL that registers nothing. Its unloading is seen by the test
// through the environment, written by a static object's destructor.
#include <cstdlib>

namespace {
struct UnloadWitness {
    UnloadWitness() { setenv("KERNEL_MANAGER_NONE", "loaded", 1); }
    ~UnloadWitness() { setenv("KERNEL_MANAGER_NONE", "unloaded", 1); }
};
UnloadWitness gWitness;
}  // namespace
