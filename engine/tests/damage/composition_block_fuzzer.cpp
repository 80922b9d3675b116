// libFuzzer entry: compositions whose unpacked data block is damaged, or
// whose parameters are retyped (ParameterHarness.h), and whose checksum is
// made right again, so that the damage reaches every class's chunk reader
// rather than stopping at the checksum. The building blocks are registered,
// so that their behaviors' parameters are held against their declarations.
// Seeds: the compositions of corpus/ (saved by damage_tests, and the player
// folder's sample composition).

#include <cstdlib>
#include <random>
#include <string>

#include "DamageHarness.h"
#include "Qz2/QzEngine.h"
#include "FuzzerPlugins.h"
#include "ParameterHarness.h"
#include "QzTestEngine.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::KeepRenderEnginesLoaded();
    static qztest::Engine* engine = new qztest::Engine();
    if (!engine->Started()) std::abort();
    fuzzsupport::RegisterBuildingBlocks();
    QzSetInterfaceMode(1);
    return 0;
}

// Mutates only the data block of a composition, or retypes its parameters,
// and sums it again; other inputs get libFuzzer's own mutation.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    damage::Bytes file(data, data + size);
    if (!damage::Normalize(file) || file.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::mt19937 rng(seed);
    const bool retyped = rng() % 2 && damage::RetypeParameters(file, rng);
    std::memcpy(data, file.data(), file.size());
    if (retyped) return file.size();
    std::size_t block = damage::BlockStart(data, file.size());
    std::size_t n = LLVMFuzzerMutate(data + block, file.size() - block, maxSize - block);
    damage::Put32(data + 36, static_cast<std::uint32_t>(n));
    damage::Put32(data + 8, QzComputeDataCRC(data + block, n));
    return block + n;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    damage::LoadDamaged(data, size);
    return 0;
}
