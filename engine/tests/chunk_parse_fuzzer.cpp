// libFuzzer entry: chunk images read and walked with every reader.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::ParseChunk(data, size);
    return 0;
}
