// Sound-reader plug-ins for the sound manager tests, one source built with
// different extension lists (READER_EXTENSIONS), a throwing variant
// (READER_THROWS), two that never end (READER_STALLS, READER_EMPTY_BLOCKS) and
// one without its extension names (READER_COUNT_ONLY).
#include <cstring>
#include <stdexcept>

#include "sound/soundreader.h"

namespace {
const char* const kExtensions[] = {READER_EXTENSIONS};
constexpr int kCount = sizeof(kExtensions) / sizeof(kExtensions[0]);

class SilentReader final : public QzSoundReader {
public:
    int Open(const char*) override { return 0; }
#if defined(READER_STALLS) || defined(READER_EMPTY_BLOCKS)
#ifdef READER_STALLS
    // A reader that never finishes: every decode asks to be asked again.
    int Decode() override { return 5; }
#else
    // A reader that never finishes: every decode gives a block of no bytes.
    int Decode() override { return 0; }
    int GetDataBuffer(void** data, int* n) override {
        static char none[1];
        *data = none;
        *n = 0;
        return 0;
    }
#endif
    int GetWaveFormat(WAVEFORMATEX* f) override {
        *f = WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
        return 0;
    }
    int GetDataSize() override { return 1000; }
#else
    int Decode() override { return -2; }
    int GetWaveFormat(WAVEFORMATEX*) override { return -1; }
    int GetDataSize() override { return 0; }
#endif
#ifndef READER_EMPTY_BLOCKS
    int GetDataBuffer(void**, int*) override { return -1; }
#endif
    int GetDuration() override { return 0; }
    int Play() override { return 0; }
    int Stop() override { return 0; }
    int Pause() override { return 0; }
    int Seek(int) override { return 0; }
};

}  // namespace

extern "C" {
__attribute__((visibility("default"))) int GetReaderExtensionCount() {
#ifdef READER_THROWS
    throw std::runtime_error("broken reader");
#endif
    return kCount;
}
#ifndef READER_COUNT_ONLY
__attribute__((visibility("default"))) const char* GetReaderExtension(int index) {
    return index >= 0 && index < kCount ? kExtensions[index] : nullptr;
}
#endif
__attribute__((visibility("default"))) QzSoundReader* CreateReader(const char* extension) {
#ifdef READER_THROWS
    throw std::runtime_error("broken reader");
#endif
    for (const char* e : kExtensions)
        if (extension && std::strcmp(e, extension) == 0) return new SilentReader;
    return nullptr;
}
}
