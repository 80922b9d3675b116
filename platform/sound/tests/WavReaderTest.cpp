/*
 * Tests the wave reader as a plug-in, loaded at run time and reached through three functions
 * looked up by name. The files it reads are built in memory, written to a temporary directory and
 * sometimes damaged on purpose. A reader is created for an extension, opened on a path, started
 * with Play, and then asked for one block after another with Decode and GetDataBuffer until Decode
 * answers something other than 0.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "sound/soundreader.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"

namespace {

// Holds the loaded library and its entry points. A reader's code lives in the library, so a test
// must delete its readers before TearDown unloads it.
struct WavReaderPlugin : ::testing::Test {
    void* lib = nullptr;
    QzGetReaderExtensionCountFn count = nullptr;
    QzGetReaderExtensionFn extension = nullptr;
    QzCreateReaderFn create = nullptr;
    zelktest::TempDir dir;
    void SetUp() override {
        // RTLD_NOW resolves the symbols here, so a missing one fails the load and not a later
        // call.
        lib = dlopen(WAVREADER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        count = reinterpret_cast<QzGetReaderExtensionCountFn>(dlsym(lib, "GetReaderExtensionCount"));
        extension = reinterpret_cast<QzGetReaderExtensionFn>(dlsym(lib, "GetReaderExtension"));
        create = reinterpret_cast<QzCreateReaderFn>(dlsym(lib, "CreateReader"));
        ASSERT_TRUE(count && extension && create);
    }
    void TearDown() override {
        if (lib) dlclose(lib);
    }
    // Writes the bytes under the temporary directory and returns the full path. The same name may
    // be used again, once the earlier reader is gone.
    std::string Write(const std::string& name, const std::string& bytes) {
        auto p = dir / name;
        zelktest::WriteFile(p, bytes);
        return p.string();
    }
};

TEST_F(WavReaderPlugin, DeclaresOneExtensionAndCreatesReadersForItOnly) {
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(extension(0), "wav");
    EXPECT_EQ(extension(1), nullptr);
    // Case doesn't matter, but the whole extension must match: "wa" and "wavx" are refused below.
    for (const char* ext : {"wav", "WAV", "Wav"}) {
        QzSoundReader* r = create(ext);
        EXPECT_NE(r, nullptr) << ext;
        delete r;
    }
    for (const char* ext : {"mid", "wa", "wavx", ""}) EXPECT_EQ(create(ext), nullptr) << ext;
    EXPECT_EQ(create(nullptr), nullptr);
}

TEST_F(WavReaderPlugin, DecodesEveryFormatInBlocks) {
    struct Case {
        int channels, bits;
        std::uint32_t rate;
        int frames;
    } cases[] = {{1, 8, 11025, 11025}, {1, 16, 22050, 50000}, {2, 8, 8000, 777}, {2, 16, 44100, 44100}};
    for (const Case& c : cases) {
        auto samples = zelktest::Sine(c.rate, c.frames, c.channels);
        std::string path = Write("a.wav", zelktest::MakeWave(c.channels, c.bits, c.rate, samples));
        QzSoundReader* r = create("wav");
        ASSERT_EQ(r->Open(path.c_str()), 0);
        WAVEFORMATEX f{};
        ASSERT_EQ(r->GetWaveFormat(&f), 0);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.wBitsPerSample, c.bits);
        EXPECT_EQ(f.nSamplesPerSec, c.rate);
        EXPECT_EQ(f.nBlockAlign, c.channels * c.bits / 8);
        const int size = c.frames * c.channels * c.bits / 8;
        EXPECT_EQ(r->GetDataSize(), size);
        // For 50000 mono 16-bit frames at 22050 Hz: 100000 * 1000 / 44100 = 2267 ms, rounded down.
        // The wide type keeps the product from overflowing for sizes above about 2 MB.
        EXPECT_EQ(r->GetDuration(), static_cast<int>(static_cast<long long>(size) * 1000 / f.nAvgBytesPerSec));
        EXPECT_EQ(r->Decode(), -3) << "nothing before Play";
        ASSERT_EQ(r->Play(), 0);
        std::string decoded;
        int status, guard = 0;
        // 0 means a block is ready, -2 the end of the data. The guard ends a reader that never
        // finishes, and status is then still 0, which fails the check after the loop.
        while ((status = r->Decode()) == 0 && guard++ < 1000) {
            void* data;
            int n;
            ASSERT_EQ(r->GetDataBuffer(&data, &n), 0);
            // Copied before the next Decode, which may use the buffer again.
            decoded.append(static_cast<char*>(data), static_cast<std::size_t>(n));
        }
        EXPECT_EQ(status, -2);
        ASSERT_EQ(decoded.size(), static_cast<std::size_t>(size));
        if (c.bits == 16) {
            std::int16_t v;
            // Frame 10: for stereo byte 40, which is sample 20. Only 16-bit files are compared,
            // since 8-bit ones don't hold the original values.
            std::memcpy(&v, decoded.data() + 2 * c.channels * 10, 2);
            EXPECT_EQ(v, samples[static_cast<std::size_t>(10 * c.channels)]);
        }
        // Seek back to the start decodes the same bytes again.
        ASSERT_EQ(r->Seek(0), 0);
        // The reader had reached its end, yet decodes again after Seek without another Play.
        ASSERT_EQ(r->Decode(), 0);
        void* data;
        int n;
        ASSERT_EQ(r->GetDataBuffer(&data, &n), 0);
        EXPECT_EQ(std::memcmp(data, decoded.data(), static_cast<std::size_t>(n)), 0);
        delete r;
    }
}

TEST_F(WavReaderPlugin, MalformedFilesFailCleanly) {
    std::string good = zelktest::MakeWave(1, 16, 8000, zelktest::Sine(8000, 1000, 1));
    std::string noFmt = good;
    // Byte 12 is the name of the first chunk, so the format can no longer be found.
    std::memcpy(&noFmt[12], "junk", 4);
    std::string adpcm = good;
    // The format tag: 1 is PCM, 2 is ADPCM.
    adpcm[20] = 2;
    std::string hugeChunk = good;
    // The four bytes make a little-endian chunk size of 0x7FFFFFFF, which would overflow a signed
    // 32-bit offset when added to it.
    hugeChunk[16] = '\xFF';
    hugeChunk[17] = '\xFF';
    hugeChunk[18] = '\xFF';
    hugeChunk[19] = '\x7F';
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated data", good.substr(0, good.size() - 100)},
        {"header only", good.substr(0, 30)},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"no format chunk", noFmt},
        {"compressed", adpcm},
        {"chunk larger than the file", hugeChunk},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::string path = Write("bad.wav", c.bytes);
        QzSoundReader* r = create("wav");
        // After a failed Open the reader must act as if nothing was opened: Play and GetWaveFormat
        // answer -1.
        EXPECT_NE(r->Open(path.c_str()), 0) << c.what;
        EXPECT_EQ(r->Play(), -1) << c.what;
        WAVEFORMATEX f;
        EXPECT_EQ(r->GetWaveFormat(&f), -1) << c.what;
        delete r;
    }
    QzSoundReader* r = create("wav");
    // The same reader takes a second failing Open, so a failure must leave it usable.
    EXPECT_NE(r->Open((dir / "missing.wav").c_str()), 0);
    EXPECT_NE(r->Open(nullptr), 0);
    delete r;
}

TEST_F(WavReaderPlugin, SkipsUnknownChunksWithOddSizes) {
    std::string good = zelktest::MakeWave(1, 8, 8000, zelktest::Sine(8000, 101, 1));
    // A 3-byte "LIST" chunk, padded to 4, before "fmt ".
    std::string extra = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + std::string(1, '\0');
    // The 12 bytes go in after "RIFF", the size and "WAVE". A reader that skipped 3 bytes of data
    // and not 4 would look for the next chunk one byte early.
    std::string file = good.substr(0, 12) + extra + good.substr(12);
    // The RIFF size leaves out the first 8 bytes of the file and must grow with the insertion.
    std::uint32_t riff = static_cast<std::uint32_t>(file.size() - 8);
    std::memcpy(&file[4], &riff, 4);
    std::string path = Write("odd.wav", file);
    QzSoundReader* r = create("wav");
    ASSERT_EQ(r->Open(path.c_str()), 0);
    // The data chunk is odd too, and its size must be given without padding.
    EXPECT_EQ(r->GetDataSize(), 101);
    delete r;
}

}  // namespace
