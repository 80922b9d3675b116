/*
 * Tests the 3D audio interface from the outside: playback, panning, looping, duplication, geometry
 * counting, object lifetimes and logging. The Loopback fixture switches the output to one the test
 * pulls itself with RenderSamples, then judges the rendered samples by their peaks, so no sound
 * card or waiting is involved. The output switch and the log sink are process-wide, so tests that
 * change them set them back. Tests that depend on what OpenAL Soft reads once per process run in a
 * process of their own, with the environment set before the first Create.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sound/audio3d.h"
#include "sys/clock.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"

using namespace zsnd;

namespace {

// Derives the dependent fields from the three given: 2 channels of 16 bits at 44100 give a block
// of 4 bytes and 176400 bytes a second. Nothing is checked here, so it can also build the formats
// that SetWaveFormat must refuse.
WAVEFORMATEX Format(int channels, int bits, DWORD rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Copies samples into the source's buffer from a byte offset. Lock may answer the range in two
// parts when it runs past the end of the ring, and the second part then continues the samples
// where the first stopped. ASSERT_EQ returns from this function only, so the calling test goes on
// after a failure.
void Fill(AudioSource* s, DWORD offset, const std::vector<std::int16_t>& samples) {
    void *p1, *p2;
    DWORD n1, n2;
    // Lock counts in bytes, two for each 16-bit sample.
    DWORD bytes = static_cast<DWORD>(samples.size() * 2);
    ASSERT_EQ(s->Lock(offset, bytes, &p1, &n1, &p2, &n2), A3D_OK);
    std::memcpy(p1, samples.data(), n1);
    if (n2) std::memcpy(p2, reinterpret_cast<const char*>(samples.data()) + n1, n2);
    ASSERT_EQ(s->Unlock(p1, n1, p2, n2), A3D_OK);
}

// Peak of each channel over the rendered frames.
std::pair<int, int> Peaks(const std::vector<std::int16_t>& stereo) {
    // The samples are widened to int before abs, so -32768 gives 32768, which a 16-bit value
    // couldn't hold.
    int l = 0, r = 0;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        l = std::max(l, std::abs(static_cast<int>(stereo[i])));
        r = std::max(r, std::abs(static_cast<int>(stereo[i + 1])));
    }
    return {l, r};
}

// Gives each test an audio object whose output is rendered on demand. Time passes for the sources
// as the test renders: 4410 frames are 100 ms at 44100 Hz.
struct Loopback : ::testing::Test {
    Audio3D* audio = nullptr;
    void SetUp() override {
        // Set before Create, which would otherwise look for a real device.
        SetLoopbackOutput(true);
        ASSERT_EQ(Audio3D::Create(A3D_OCCLUSIONS, &audio), A3D_OK);
        EXPECT_EQ(audio->GetHardwareCaps(), 1u);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, and audio is then still null.
        if (audio) audio->Release();
        SetLoopbackOutput(false);
    }
    std::vector<std::int16_t> Render(int frames) {
        // Two interleaved samples, left and right, make a frame.
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio->RenderSamples(out.data(), frames), A3D_OK);
        return out;
    }
    // Makes a stopped source holding a mono 16-bit tone of the given number of frames, 44100 for
    // one second. The caller owns it and must release it.
    AudioSource* ToneSource(int frames, DWORD flags = A3DSOURCE_INITIAL_RENDERMODE_NATIVE) {
        AudioSource* s = nullptr;
        EXPECT_EQ(audio->NewSource(flags, &s), A3D_OK);
        WAVEFORMATEX f = Format(1, 16, 44100);
        EXPECT_EQ(s->SetWaveFormat(&f), A3D_OK);
        EXPECT_EQ(s->AllocateWaveData(static_cast<DWORD>(frames * 2)), A3D_OK);
        Fill(s, 0, zelktest::Sine(44100, frames, 1));
        return s;
    }
};

TEST_F(Loopback, SilentUntilPlayedThenTheToneIsHeard) {
    AudioSource* s = ToneSource(44100);
    auto [l0, r0] = Peaks(Render(2048));
    // Dither moves the quiet output by a few steps, so silence is a peak of at most 4 rather than
    // exactly 0.
    EXPECT_LE(l0, 4) << "only dither";
    EXPECT_LE(r0, 4);
    ASSERT_EQ(s->Play(A3D_SINGLE), A3D_OK);
    DWORD status = 0;
    s->GetStatus(&status);
    EXPECT_EQ(status & A3DSTATUS_PLAYING, A3DSTATUS_PLAYING);
    auto [l, r] = Peaks(Render(4410));
    // The source is mono and no pan was set, so the tone must reach both channels.
    EXPECT_GT(l, 3000);
    EXPECT_GT(r, 3000);
    DWORD pos = 0;
    s->GetWavePosition(&pos);
    // 4410 mono 16-bit frames are 8820 bytes, and the allowance of 2048 bytes is 1024 frames, so
    // at least 6772 is expected. A position counted in frames would be about 4410 and fail.
    EXPECT_GE(pos, 4410u * 2 - 2048) << "the play position is in bytes of the source's format";
    s->Release();
}

TEST_F(Loopback, PanGainsReachEachChannel) {
    struct Case {
        float left, right;
        bool leftHeard, rightHeard;
    } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}};
    // Each case makes its own source and releases it at the end, so a tone from the case before
    // can't be heard in the next.
    for (const Case& c : cases) {
        AudioSource* s = ToneSource(44100);
        const float gains[2] = {c.left, c.right};
        ASSERT_EQ(s->SetPanValues(2, gains), A3D_OK);
        float back[2];
        s->GetPanValues(2, back);
        EXPECT_EQ(back[0], c.left);
        ASSERT_EQ(s->Play(A3D_SINGLE), A3D_OK);
        Render(1024);  // the mixer applies changes one update late
        auto [l, r] = Peaks(Render(4410));
        // Compares two truth values: the peak must pass 1000 exactly when the case says that the
        // channel is heard.
        EXPECT_EQ(l > 1000, c.leftHeard) << c.left << "," << c.right << " left peak " << l;
        EXPECT_EQ(r > 1000, c.rightHeard) << c.left << "," << c.right << " right peak " << r;
        s->Release();
    }
}

TEST_F(Loopback, RingRefilledWhilePlayingIsHeard) {
    AudioSource* s = nullptr;
    ASSERT_EQ(audio->NewSource(A3DSOURCE_INITIAL_RENDERMODE_NATIVE, &s), A3D_OK);
    WAVEFORMATEX f = Format(1, 16, 44100);
    ASSERT_EQ(s->SetWaveFormat(&f), A3D_OK);
    ASSERT_EQ(s->AllocateWaveData(44100 * 2), A3D_OK);  // one second of silence
    // Looped, so the source is still playing when the tone arrives, however much has been
    // rendered.
    ASSERT_EQ(s->Play(A3D_LOOPED), A3D_OK);
    EXPECT_LE(Peaks(Render(4410)).first, 4);
    // Write a tone a little ahead of the play position, wrapping round the ring.
    Fill(s, 44100 * 2 - 4410 * 2, zelktest::Sine(44100, 44100, 1));
    // One whole turn of the ring. The tone was written from byte 79380 of 88200 and is as long as
    // the ring, so it wraps and replaces all of the silence.
    auto [l, r] = Peaks(Render(44100));
    EXPECT_GT(l, 3000);
    DWORD status = 0;
    s->GetStatus(&status);
    // Compared whole rather than by bit, so no other status flag may be set.
    EXPECT_EQ(status, A3DSTATUS_PLAYING | A3DSTATUS_LOOPING);
    s->Release();
}

TEST_F(Loopback, StopKeepsThePositionAndRewindReturnsToZero) {
    AudioSource* s = ToneSource(44100);
    ASSERT_EQ(s->Play(A3D_SINGLE), A3D_OK);
    Render(4410);
    ASSERT_EQ(s->Stop(), A3D_OK);
    // Both start at values the checks below refuse, so a call that wrote nothing would fail the
    // test.
    DWORD pos = 0, status = 1;
    s->GetWavePosition(&pos);
    s->GetStatus(&status);
    EXPECT_GT(pos, 0u);
    EXPECT_EQ(status, 0u);
    Render(1024);  // the mixer applies changes one update late
    EXPECT_LE(Peaks(Render(1024)).first, 4);
    ASSERT_EQ(s->Rewind(), A3D_OK);
    // The position was above 0 after Stop, so a 0 here comes from Rewind.
    s->GetWavePosition(&pos);
    EXPECT_EQ(pos, 0u);
    s->Release();
}

TEST_F(Loopback, DuplicateSharesDataAndSettings) {
    AudioSource* s = ToneSource(44100);
    s->SetGain(0.25f);
    // Left silent, right full. Together with the quarter gain this gives the duplicate settings
    // that can be told from the defaults by ear as well as by value.
    const float gains[2] = {0, 1};
    s->SetPanValues(2, gains);
    AudioSource* d = nullptr;
    ASSERT_EQ(audio->DuplicateSource(s, &d), A3D_OK);
    float g = 0;
    d->GetGain(&g);
    EXPECT_FLOAT_EQ(g, 0.25f);
    EXPECT_EQ(d->GetWaveSize(), s->GetWaveSize());
    // Only the duplicate is played, so what is heard below must come from the shared data and the
    // copied settings.
    ASSERT_EQ(d->Play(A3D_SINGLE), A3D_OK);
    auto [l, r] = Peaks(Render(4410));
    EXPECT_LE(l, 4);
    EXPECT_GT(r, 1000);
    EXPECT_LT(r, 6000) << "the copy keeps the quarter gain";
    d->Release();
    s->Release();
}

TEST_F(Loopback, RefusesFormatsItCannotPlay) {
    AudioSource* s = nullptr;
    ASSERT_EQ(audio->NewSource(0, &s), A3D_OK);
    // The first two formats must be taken. The others each have one value out of range: three
    // channels, 24 bits, a rate of 0.
    struct Case {
        int channels, bits;
        DWORD rate;
        HRESULT result;
    } cases[] = {{1, 8, 22050, A3D_OK},
                 {2, 16, 8000, A3D_OK},
                 {3, 16, 44100, A3DERROR_INVALIDPARAM},
                 {1, 24, 44100, A3DERROR_INVALIDPARAM},
                 {1, 16, 0, A3DERROR_INVALIDPARAM}};
    for (const Case& c : cases) {
        WAVEFORMATEX f = Format(c.channels, c.bits, c.rate);
        EXPECT_EQ(s->SetWaveFormat(&f), c.result) << c.channels << "/" << c.bits << "/" << c.rate;
    }
    // A format was accepted above, but AllocateWaveData was never called, so there is nothing to
    // play or to lock.
    EXPECT_EQ(s->Play(A3D_SINGLE), A3DERROR_FAILED) << "no wave data yet";
    void *p1, *p2;
    DWORD n1, n2;
    EXPECT_EQ(s->Lock(0, 4, &p1, &n1, &p2, &n2), A3DERROR_INVALIDPARAM);
    s->Release();
}

TEST_F(Loopback, GeometryCountsTrianglesOfListsAndDirectCalls) {
    AudioGeometry* g = nullptr;
    ASSERT_EQ(audio->QueryGeometry(&g), A3D_OK);
    AudioList* list = nullptr;
    ASSERT_EQ(g->NewList(&list), A3D_OK);
    // The list's Begin and End enclose the geometry's own, so the triangles are recorded instead
    // of counted at once.
    list->Begin();
    g->Begin(A3D_TRIANGLES);
    for (int i = 0; i < 6; ++i) g->Vertex3f(0, 0, 0);
    g->End();
    list->End();
    // Six vertices make two triangles, but recording them adds nothing to the count.
    EXPECT_EQ(g->GetTriangleCount(), 0u);
    g->CallList(list);
    g->CallList(list);
    // Each call of the list counts its two triangles again: 2 * 2 = 4.
    EXPECT_EQ(g->GetTriangleCount(), 4u);
    audio->Clear();
    EXPECT_EQ(g->GetTriangleCount(), 0u);
    audio->Flush();
    list->Release();
}

// The sound card's place taken by OpenAL Soft's wave-file writer. OpenAL
// Soft reads its configuration once per process, when it is first called.
void PlayToneIntoTheOutputFile() {
    zelktest::TempDir dir;
    auto wav = dir / "out.wav";
    auto conf = dir / "alsoft.conf";
    {
        std::ofstream c(conf);
        c << "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n[wave]\nfile="
          << wav.string() << "\n";
    }
    // Must stand before Create, the first call that reaches OpenAL Soft here. The file name in the
    // configuration lies in the temporary directory.
    zelktest::ScopedEnv e1("ALSOFT_CONF", conf.string());
    zelktest::ScopedEnv e2("ALSOFT_DRIVERS", "wave");
    Audio3D* audio = nullptr;
    ASSERT_EQ(Audio3D::Create(0, &audio), A3D_OK);
    AudioSource* s = nullptr;
    ASSERT_EQ(audio->NewSource(A3DSOURCE_INITIAL_RENDERMODE_NATIVE, &s), A3D_OK);
    WAVEFORMATEX f = Format(1, 16, 44100);
    ASSERT_EQ(s->SetWaveFormat(&f), A3D_OK);
    // A fifth of a second: 8820 frames of 2 bytes, 17640 bytes.
    ASSERT_EQ(s->AllocateWaveData(44100 / 5 * 2), A3D_OK);
    Fill(s, 0, zelktest::Sine(44100, 44100 / 5, 1));
    Sleep(150);  // silence first
    ASSERT_EQ(s->Play(A3D_SINGLE), A3D_OK);
    // Real time passes here, unlike in the loopback tests. 500 ms leave room for the 200 ms tone
    // and the delay of the output.
    Sleep(500);
    s->Release();
    // Source and audio object are let go before the file is read, so that the output is no longer
    // being written.
    audio->Release();
    std::string bytes = zelktest::ReadFile(wav);
    // Beyond a plain 44-byte header, 44100 bytes are a quarter of a second of 16-bit stereo at
    // 176400 bytes a second.
    ASSERT_GT(bytes.size(), 44u + 44100u);
    ASSERT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    // Searched for, since the header's length depends on the writer. The 8 bytes skipped below are
    // the chunk's name and its length.
    std::size_t dataAt = bytes.find("data");
    ASSERT_NE(dataAt, std::string::npos);
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data() + dataAt + 8);
    std::size_t count = (bytes.size() - dataAt - 8) / 2;
    int firstPeak = 0, peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int v = std::abs(static_cast<int>(samples[i]));
        // 50 ms are 2205 frames, so 4410 interleaved samples.
        if (i < 2 * 2205) firstPeak = std::max(firstPeak, v);  // the first 50 ms
        peak = std::max(peak, v);
    }
    EXPECT_LT(firstPeak, 50) << "nothing played yet";
    EXPECT_GT(peak, 3000);
}

// A process of its own, so that no earlier test has made OpenAL Soft read another configuration.
TEST(AudioWaveFile, PlayedToneIsWrittenToTheOutputFile) {
    zelktest::CheckInAProcessOfItsOwn(PlayToneIntoTheOutputFile);
}

// A source must stay usable after the caller has released the audio object that made it. The gain
// is set and read back after that release.
TEST(AudioCreation, SourceOutlivesItsAudioObject) {
    SetLoopbackOutput(true);
    Audio3D* a = nullptr;
    ASSERT_EQ(Audio3D::Create(0, &a), A3D_OK);
    AudioSource* s = nullptr;
    ASSERT_EQ(a->NewSource(0, &s), A3D_OK);
    a->Release();
    float g = 0;
    EXPECT_EQ(s->SetGain(0.5f), A3D_OK);
    s->GetGain(&g);
    EXPECT_EQ(g, 0.5f);
    s->Release();
    SetLoopbackOutput(false);
}

// Releasing one object must leave the other able to render, so they can't share state that the
// first one tears down.
TEST(AudioCreation, LoopbackObjectsStartIndependently) {
    SetLoopbackOutput(true);
    Audio3D* a = nullptr;
    Audio3D* b = nullptr;
    ASSERT_EQ(Audio3D::Create(0, &a), A3D_OK);
    ASSERT_EQ(Audio3D::Create(0, &b), A3D_OK);
    a->Release();
    // 256 stereo frames.
    std::vector<std::int16_t> out(512);
    EXPECT_EQ(b->RenderSamples(out.data(), 256), A3D_OK);
    b->Release();
    SetLoopbackOutput(false);
    EXPECT_EQ(Audio3D::Create(0, nullptr), A3DERROR_INVALIDPARAM);
}

// The sink is a plain function with no context argument, so the lines it collects need a place
// that both it and the tests can reach.
std::vector<std::string>& SinkLines() {
    static std::vector<std::string> lines;
    return lines;
}
// Stores a std::string copy, so the text needn't outlive the call.
void Collect(const char* line) { SinkLines().push_back(line); }

// Without an audio device the libraries' own messages reach the sink, not
// the terminal, and the missing device is reported once however often an
// output is asked for. OpenAL Soft reads its back-ends once per process, and
// the line is the process's first.
void AskTwiceForAnOutputWithoutADevice() {
    // ALSA with an empty configuration and a back-end OpenAL Soft does not
    // know: no device on any machine, and a warning of OpenAL Soft's own.
    zelktest::TempDir dir;
    zelktest::WriteFile(dir / "empty.conf", "");
    zelktest::ScopedEnv drivers("ALSOFT_DRIVERS", "alsa,nosuchbackend");
    zelktest::ScopedEnv level("ALSOFT_LOGLEVEL", "2");
    zelktest::ScopedEnv config("ALSA_CONFIG_PATH", (dir / "empty.conf").string());
    SetLoopbackOutput(false);
    SetLogSink(&Collect);
    // The terminal's error stream goes to a file for the test.
    std::fflush(stderr);
    const std::string captured = (dir / "stderr.txt").string();
    // Keeps the real error stream so that it can be put back below.
    int saved = dup(2);
    int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // Redirects the descriptor itself, which also catches what a library writes without going
    // through this program's stderr.
    dup2(file, 2);
    Audio3D* audio = nullptr;
    HRESULT first = Audio3D::Create(0, &audio);
    HRESULT second = Audio3D::Create(0, &audio);
    std::fflush(stderr);
    // Restored before the checks, so that their own failure messages reach the terminal.
    dup2(saved, 2);
    close(saved);
    close(file);
    SetLogSink(nullptr);
    EXPECT_EQ(first, A3DERROR_NODEVICE);
    EXPECT_EQ(second, A3DERROR_NODEVICE);
    // A failed Create must leave the caller's pointer null.
    EXPECT_EQ(audio, nullptr);
    EXPECT_EQ(zelktest::ReadFile(captured), "") << "the libraries wrote to the terminal";
    const std::vector<std::string>& lines = SinkLines();
    // Two failed calls, one line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("No audio device found")), 1);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("AL lib:", 0) == 0;
    })) << "OpenAL Soft's own line comes through";
}

TEST(AudioLog, WithoutADeviceTheLibrariesTalkToTheSinkAndTheMissingDeviceIsReportedOnce) {
    zelktest::CheckInAProcessOfItsOwn(AskTwiceForAnOutputWithoutADevice);
}

// With the sound libraries silenced (the authoring program does so), a
// machine without a device hears one line of ours and nothing of theirs.
// OpenAL Soft reads its level once per process, and the line is the
// process's first.
void AskForAnOutputWithTheLibrariesSilenced() {
    zelktest::TempDir dir;
    zelktest::WriteFile(dir / "empty.conf", "");
    zelktest::ScopedEnv drivers("ALSOFT_DRIVERS", "alsa,nosuchbackend");
    zelktest::ScopedEnv level("ALSOFT_LOGLEVEL", "0");
    zelktest::ScopedEnv config("ALSA_CONFIG_PATH", (dir / "empty.conf").string());
    SetLoopbackOutput(false);
    // The comparison below is with the whole list, so it must start empty.
    SinkLines().clear();
    SetLogSink(&Collect);
    Audio3D* audio = nullptr;
    EXPECT_EQ(Audio3D::Create(0, &audio), A3DERROR_NODEVICE);
    SetLogSink(nullptr);
    // Exact equality: a single line from any library would fail it.
    EXPECT_EQ(SinkLines(), std::vector<std::string>{"No audio device found"});
}

TEST(AudioLog, SilencedLibrariesLeaveOnlyOurLineAboutTheMissingDevice) {
    zelktest::CheckInAProcessOfItsOwn(AskForAnOutputWithTheLibrariesSilenced);
}

// OpenAL Soft's log goes to a pseudo-terminal this process reads; a program
// started from it must not inherit the terminal's name as a log file of its
// user's choosing.
TEST(AudioLog, AProgramStartedAfterAnOutputOpenedInheritsNoLogFile) {
    zelktest::CheckInAProcessOfItsOwn([] {
        unsetenv("ALSOFT_LOGFILE");  // as a user who named none
        // Loopback lets Create succeed on a machine without a sound card, while still bringing up
        // the library and its log.
        SetLoopbackOutput(true);
        Audio3D* audio = nullptr;
        ASSERT_EQ(Audio3D::Create(0, &audio), A3D_OK);
        audio->Release();
        SetLoopbackOutput(false);
        const char* named = std::getenv("ALSOFT_LOGFILE");
        // The message is streamed only when the check fails, and named is then not null.
        EXPECT_EQ(named, nullptr) << named;
    });
}

}  // namespace
