// libFuzzer entry: composition files loaded from memory.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::LoadFile(data, size);
    return 0;
}
