// libFuzzer entry: bytes imported as a 3DS file in every mode. Seeds:
// importers/3ds/tests/corpus (written by make_3ds_corpus).
#include <dlfcn.h>

#include <filesystem>

#include "Fuzz3DS.h"
#include "QzTestEngine.h"
#include "zelktest/TestSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine loads the render engines to read their descriptions and
    // frees them again; libFuzzer keeps pointers into the coverage counters
    // of every module it saw, so they stay mapped.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(zelktest::BinDir() / "RenderEngines", ec))
        if (entry.path().extension() == ".so") dlopen(entry.path().c_str(), RTLD_NOW | RTLD_NODELETE);
    // Without a render engine the meshes would hold nothing.
    qztest::StartEngineOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz3ds::ImportBytes(data, size);
    return 0;
}
