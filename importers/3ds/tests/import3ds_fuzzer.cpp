// libFuzzer entry: bytes imported as a 3DS file in every mode. Seeds:
// importers/3ds/tests/corpus (written by make_3ds_corpus).
#include "Fuzz3DS.h"
#include "QzTestEngine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Without a render engine the meshes would hold nothing.
    qztest::StartEngineOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz3ds::ImportBytes(data, size);
    return 0;
}
