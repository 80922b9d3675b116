/*
 * Exercises wave sounds against the engine with the sound card left out: the output is a loopback
 * whose samples a test pulls itself, so playback moves on only as far as a test renders. The
 * fixture writes tone files, puts the reader plugins in place, starts the engine and measures the
 * loudest sample of each rendered stretch. From there the tests follow a sound through loading,
 * playing, fading, streaming and saving. Fades and stream refills advance in the manager's
 * PostProcess, which tests call by hand. The last test instead lets OpenAL Soft write a real file
 * and reads that back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTimeManager.h"
#include "Qz2/QzWaveSound.h"
#include "media_fixtures.h"
#include "sound/audio3d.h"
#include "sys/clock.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"

namespace fs = std::filesystem;

namespace {

// No engine is started here, so the sound has no source. Calls that need one return an error or a
// neutral 0, while type, state, stored gain and direction are answered from the object's own
// defaults.
TEST(WaveSoundAlone, DefaultsAndAnswersWithoutAudio) {
    QzWaveSound* s = CreateQzWaveSound(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetClassID(), 25);
    EXPECT_EQ(s->GetState(), 0x11u);
    EXPECT_EQ(s->GetType(), 1u);
    EXPECT_EQ(s->GetMemoryStreaming(), 1);
    EXPECT_EQ(s->GetStoredGain(), 1.0f);
    WyVector d;
    s->GetDirection(d);
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_EQ(s->SetType(3), QZERR_INVALIDOBJECT);
    EXPECT_EQ(s->SetState(0x12), QZERR_INVALIDOBJECT);
    const char bytes[4] = {};
    EXPECT_EQ(s->WriteData(bytes, 4), -50);
    EXPECT_EQ(s->GetGain(), 0.0f);
    EXPECT_EQ(s->IsPaused(), 0);
    EXPECT_EQ(s->IsPlaying(), 0u);
    EXPECT_EQ(s->GetPan(), 0.0f);
    EXPECT_EQ(s->GetSamplingRate(), 0);
    QzSound* base = CreateQzSound(nullptr);
    // The size is compared with that of a plain QzSound, so only the part the wave sound adds, 92
    // bytes, is pinned down and a change in the base class does not fail this test.
    EXPECT_EQ(s->Notify(QZNOTIFY_GETSIZE, 0, 0) - base->Notify(QZNOTIFY_GETSIZE, 0, 0), 92);
    delete base;
    delete s;
}

struct WaveSound : ::testing::Test {
    zelktest::TempDir dir;
    // Declared after dir, so it is destroyed first even when TearDown has not reset it.
    std::unique_ptr<mediatest::RunningEngine> engine;
    // Has to stay ahead of streamedBufferSize, whose initialiser reads through this pointer;
    // members are initialised in the order of declaration.
    QzSoundManager* sm = QzGetSoundManager();
    // A setting of the manager, which lives as long as the process: put back.
    const unsigned long streamedBufferSize = sm->GetStreamedBufferSize();
    void SetUp() override {
        // Output, reader plugins and plugin path are all settled before the engine is created
        // below, because its start is what makes use of them.
        zsnd::SetLoopbackOutput(true);
        fs::create_directories(dir / "plugins");
        fs::copy_file(MEDIA_WAVREADER, dir / "plugins" / "WavReader.so");
        fs::copy_file(MEDIA_READER_STALL, dir / "plugins" / "stall.so");
        fs::copy_file(MEDIA_READER_EMPTY, dir / "plugins" / "empty.so");
        QzSetPluginsPath((dir / "plugins").c_str());
        engine = std::make_unique<mediatest::RunningEngine>(2);
        ASSERT_TRUE(engine->Ok());
        ASSERT_NE(sm->GetAudio(), nullptr);
    }
    void TearDown() override {
        // The engine goes first, so the manager's setting and the output mode change back only
        // after nothing plays any more.
        engine.reset();
        sm->SetStreamedBufferSize(streamedBufferSize);
        zsnd::SetLoopbackOutput(false);
    }
    // Writes a mono 16-bit tone and returns its path. Length in seconds is frames over rate: 4000
    // frames at the default 8000 last half a second.
    std::string Tone(const char* name, int frames, std::uint32_t rate = 8000) {
        auto p = dir / name;
        zelktest::WriteFile(p, zelktest::MakeWave(1, 16, rate, zelktest::Sine(rate, frames, 1)));
        return p.string();
    }
    // Renders the next frames of output and returns the loudest absolute sample. Each frame holds
    // two interleaved values, hence the doubled buffer. Every call moves playback on, so even a
    // call whose result is dropped has an effect. The output runs at 44100 Hz, which makes 4410
    // frames a tenth of a second.
    int Peak(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        sm->GetAudio()->RenderSamples(out.data(), frames);
        int peak = 0;
        for (auto v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }
};

TEST_F(WaveSound, HeldWholeSoundLoadsEveryByteAndIsHeard) {
    QzWaveSound* s = CreateQzWaveSound("w");
    // Many reader blocks and a tail: the tail must reach the source.
    ASSERT_EQ(s->Create(false, Tone("long.wav", 100000).c_str()), 0);
    ASSERT_NE(s->GetSource(), nullptr);
    EXPECT_TRUE(s->GetState() & QZWAVE_WHOLE);
    EXPECT_EQ(s->GetSamplingRate(), 8000);
    EXPECT_EQ(s->GetChannelsCount(), 1);
    EXPECT_EQ(s->GetSamplesBitsSize(), 16);
    // 100000 frames at 8000 Hz are 12.5 seconds, given in milliseconds.
    EXPECT_EQ(s->GetSoundLength(), 12500u);
    EXPECT_EQ(s->GetSamplesCount(), 100000u);
    void *p1, *p2;
    DWORD n1, n2;
    // 100000 samples of two bytes make 200000 bytes, so this locks the last 100 samples. The range
    // ends exactly at the end of the buffer and does not wrap, which is why only the first part is
    // looked at.
    ASSERT_EQ(s->GetSource()->Lock(200000 - 200, 200, &p1, &n1, &p2, &n2), 0);
    int tail = 0;
    for (DWORD i = 0; i < n1 / 2; ++i)
        tail = std::max(tail, std::abs(static_cast<int>(static_cast<std::int16_t*>(p1)[i])));
    // Unlocked with zero lengths, since the bytes were only read.
    s->GetSource()->Unlock(p1, 0, p2, 0);
    EXPECT_GT(tail, 1000) << "the last block was written";
    // Loaded but not yet played, the sound must add nothing to the output. The limit of 4 leaves
    // room for tiny rounding or dither in the mix.
    EXPECT_LE(Peak(1024), 4);
    s->Play();
    EXPECT_TRUE(sm->IsPlayingSound(s->GetID()));
    // This first stretch is rendered and ignored, so that the next check measures only what
    // follows the start.
    Peak(1024);
    EXPECT_GT(Peak(4410), 3000);
    s->Stop();
    EXPECT_FALSE(sm->IsPlayingSound(s->GetID())) << "a stop without fade leaves the playing set";
    EXPECT_EQ(s->GetPlayPosition(), 0u);
    delete s;
}

TEST_F(WaveSound, RestartedAudioGivesEverySoundItsSourceAgain) {
    QzWaveSound* s = CreateQzWaveSound("w");
    ASSERT_EQ(s->Create(false, Tone("short.wav", 4000).c_str()), 0);
    ASSERT_NE(s->GetSource(), nullptr);
    // Ending and starting the manager by hand takes the source away and gives it back while the
    // sound object lives on. The audible check below shows that the data was loaded again too, not
    // just an empty source created.
    sm->OnQzEnd();
    EXPECT_EQ(s->GetSource(), nullptr);
    ASSERT_EQ(sm->OnQzInit(), 0);
    ASSERT_NE(s->GetSource(), nullptr);
    s->Play();
    Peak(1024);
    EXPECT_GT(Peak(2205), 3000) << "the new source holds the sound";
    s->Stop();
    delete s;
}

TEST_F(WaveSound, FadesInAndOutOverEngineTime) {
    QzWaveSound* s = CreateQzWaveSound("w");
    ASSERT_EQ(s->Create(false, Tone("a.wav", 8000).c_str()), 0);
    s->SetGain(0.8f);
    s->SetLoopMode(true);
    // A fade-in starts from gain 0 and rises in a straight line to the gain set before, here 0.8
    // over 500 ms. After 250 ms that is 0.8 * 250 / 500 = 0.4.
    s->Play(500);
    EXPECT_EQ(s->GetGain(), 0.0f);
    EXPECT_TRUE(s->GetState() & QZWAVE_FADINGIN);
    s->AdvanceFade(250);
    EXPECT_FLOAT_EQ(s->GetGain(), 0.4f);
    // 250 + 400 passes the 500 ms of the fade, so the gain has to end at 0.8 without overshooting
    // and both fading flags are cleared.
    s->AdvanceFade(400);
    EXPECT_FLOAT_EQ(s->GetGain(), 0.8f);
    EXPECT_FALSE(s->GetState() & (QZWAVE_FADINGIN | QZWAVE_FADINGOUT));
    // The stored gain is the target the fade works towards; it keeps its value while the current
    // gain moves.
    EXPECT_EQ(s->GetStoredGain(), 0.8f);
    s->Stop(500);
    EXPECT_TRUE(sm->IsPlayingSound(s->GetID())) << "a fading stop keeps the sound driven";
    // A quarter of the fade-out is done: 0.8 * (1 - 125 / 500) = 0.6. The next step of 375 ms
    // brings it to exactly 500, where the stop takes place.
    s->AdvanceFade(125);
    EXPECT_FLOAT_EQ(s->GetGain(), 0.6f);
    EXPECT_TRUE(s->IsPlaying() & zsnd::A3DSTATUS_PLAYING);
    s->AdvanceFade(375);
    EXPECT_FLOAT_EQ(s->GetGain(), 0.0f);
    EXPECT_FALSE(s->IsPlaying() & zsnd::A3DSTATUS_PLAYING) << "the fade-out ends in a stop";
    // Interrupts a fade-out after 100 of its 500 ms. The new play has to bring back the full gain
    // at once rather than go on from the lowered one.
    s->Play();
    s->Stop(500);
    s->AdvanceFade(100);
    s->Play();
    EXPECT_FALSE(s->GetState() & (QZWAVE_FADINGIN | QZWAVE_FADINGOUT)) << "a play ends a running fade-out";
    EXPECT_EQ(s->GetGain(), 0.8f);
    delete s;
}

TEST_F(WaveSound, EachFrameAdvancesARunningFadeByTheFrameTime) {
    QzWaveSound* s = CreateQzWaveSound("w");
    ASSERT_EQ(s->Create(false, Tone("a.wav", 8000).c_str()), 0);
    s->SetGain(0.8f);
    s->SetLoopMode(true);
    s->Play(500);
    ASSERT_EQ(s->GetGain(), 0.0f);
    // Capped at the length of the fade, because a frame longer than 500 ms finishes the fade and
    // the gain then stays at its end value.
    const std::uint32_t frame = std::min(QzGetTimeManager()->GetLastDeltaTime(), 500u);
    sm->PostProcess();
    EXPECT_FLOAT_EQ(s->GetGain(), 0.8f * static_cast<float>(frame) / 500.0f);
    // A fade-out goes on by the frame time as well.
    s->Play();
    // The unfaded play just before has put the gain back to 0.8, so the fade-out starts from
    // there. No engine frame runs in between, and the same frame time applies again.
    s->Stop(500);
    sm->PostProcess();
    EXPECT_FLOAT_EQ(s->GetGain(), 0.8f - 0.8f * static_cast<float>(frame) / 500.0f);
    s->Stop();
    delete s;
}

TEST_F(WaveSound, PanPriorityAndType) {
    QzWaveSound* s = CreateQzWaveSound("w");
    ASSERT_EQ(s->Create(false, Tone("a.wav", 800).c_str()), 0);
    // Panning only lowers the side it moves away from. A pan of 0.25 gives left 1 - 0.25 = 0.75
    // and leaves right at 1; -0.25 does the reverse. Values beyond -1 and 1 are clamped, so 3
    // reads back as 1 with left silent, and NaN ends up at -1.
    struct Case {
        float pan, left, right, back;
    } cases[] = {{0.5f, 0.5f, 1, 0.5f},
                 {0.25f, 0.75f, 1, 0.25f},
                 {-0.25f, 1, 0.75f, -0.25f},
                 {-2, 1, 0, -1},
                 {3, 0, 1, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 1, 0, -1}};
    for (const Case& c : cases) {
        s->SetPan(c.pan);
        float g[2];
        s->GetSource()->GetPanValues(2, g);
        EXPECT_FLOAT_EQ(g[0], c.left) << c.pan;
        EXPECT_FLOAT_EQ(g[1], c.right) << c.pan;
        EXPECT_FLOAT_EQ(s->GetPan(), c.back) << c.pan;
    }
    s->SetPriority(1.5f);
    EXPECT_EQ(s->GetPriority(), 1.0f);
    // NaN fails every ordinary comparison, so a clamp has to deal with it on purpose; priority
    // falls to 0 where pan fell to its lower end.
    s->SetPriority(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s->GetPriority(), 0.0f);
    EXPECT_EQ(s->SetType(1), 0) << "unchanged";
    EXPECT_EQ(s->SetType(2), 0);
    // Starting values that the getter must overwrite, as does the 99 in mode below; a call that
    // stored nothing would fail the checks.
    float inside = -1, outside = -1, gain = -1;
    s->GetCone(&inside, &outside, &gain);
    EXPECT_EQ(inside, 0.0f);
    EXPECT_EQ(gain, 1.0f);
    DWORD mode = 99;
    s->GetSource()->GetRenderMode(&mode);
    EXPECT_EQ(mode, 0u);
    // A state change has to reach the source that already exists: its render mode goes from 0 to
    // 37 without the sound being created again.
    EXPECT_EQ(s->SetState(0x0C01), 0);
    s->GetSource()->GetRenderMode(&mode);
    EXPECT_EQ(mode, 32u + 1 + 4);
    delete s;
}

TEST_F(WaveSound, RingWritesStopAtThePlayPosition) {
    // Set before Create, which sizes the ring: 100 ms of 8000 samples a second are 800 samples of
    // two bytes.
    sm->SetStreamedBufferSize(100);  // 1600 bytes at 8000 Hz, 16 bits
    QzWaveSound* s = CreateQzWaveSound("w");
    ASSERT_EQ(s->Create(true, Tone("a.wav", 8000).c_str()), 0);
    EXPECT_FALSE(s->GetState() & QZWAVE_WHOLE);
    // Filled with ones, and rest with twos, so that no byte written here can pass for the silence
    // counted after the rewind.
    std::vector<char> block(400, 1);
    EXPECT_EQ(s->WriteData(block.data(), 400), 0) << "the first write is always taken";
    std::vector<char> rest(1200, 2);
    // The sound is not playing, so the play position stays at 0. 400 + 1200 = 1600 would bring the
    // write position round onto it, where a full ring could not be told from an empty one.
    EXPECT_EQ(s->WriteData(rest.data(), 1200), -3) << "would reach the play position";
    // The refused write has not moved the write position: 1196 more bytes still fit and end at
    // 1596. Even the 4 bytes left over stay unused, as the next write shows.
    EXPECT_EQ(s->WriteData(rest.data(), 1196), 0) << "stops short of the play position";
    EXPECT_EQ(s->WriteData(block.data(), 4), -3) << "the ring is full";
    EXPECT_EQ(s->WriteData(block.data(), 2000), -3);
    s->Rewind();
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Locks the whole ring from its start. Counting 1600 zeros in the first part alone also shows
    // that the range came back in one piece.
    ASSERT_EQ(s->GetSource()->Lock(0, 1600, &p1, &n1, &p2, &n2), 0);
    const char* ring = static_cast<const char*>(p1);
    EXPECT_EQ(std::count(ring, ring + n1, 0), 1600) << "a rewind silences the whole ring";
    s->GetSource()->Unlock(p1, 0, p2, 0);
    delete s;
}

TEST_F(WaveSound, HeldWholeLoopKeepsPlayingAndPlainSoundStops) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        QzWaveSound* s = CreateQzWaveSound("w");
        // Half a second, held whole.
        ASSERT_EQ(s->Create(false, Tone("short.wav", 4000).c_str()), 0);
        ASSERT_TRUE(s->GetState() & QZWAVE_WHOLE);
        s->SetLoopMode(loop);
        s->Play();
        EXPECT_GT(Peak(4410), 3000);
        // PostProcess is never called here, so the loop of a sound held whole must come from the
        // source itself and not from refilling. After 1.1 seconds in all, a sound played once has
        // been over for more than half a second.
        for (int i = 0; i < 10; ++i) Peak(4410);  // a second more: twice its length
        if (loop)
            EXPECT_GT(Peak(4410), 3000) << "starts again and goes on";
        else
            EXPECT_LE(Peak(4410), 4) << "silent once played through";
        s->Stop();
        delete s;
    }
}

TEST_F(WaveSound, StreamedLoopKeepsPlayingAndPlainStreamStops) {
    for (bool loop : {true, false}) {
        sm->SetStreamedBufferSize(200);
        QzWaveSound* s = CreateQzWaveSound("w");
        // Half a second at 44100 Hz through a ring of 200 ms.
        ASSERT_EQ(s->Create(true, Tone("s.wav", 22050, 44100).c_str()), 0);
        ASSERT_FALSE(s->GetState() & QZWAVE_WHOLE);
        s->SetLoopMode(loop);
        s->Play();
        ASSERT_TRUE(s->IsPlaying() & zsnd::A3DSTATUS_PLAYING);
        int heard = 0;
        // Each pass renders 1323 frames, 30 ms at 44100 Hz, and then gives the manager its turn.
        // That is well inside the 200 ms the ring holds, so the stream can be refilled before it
        // runs dry.
        for (int frame = 0; frame < 40; ++frame) {  // 1.2 s in frames of 30 ms
            heard = std::max(heard, Peak(1323));
            sm->PostProcess();
        }
        EXPECT_GT(heard, 3000);
        if (loop) {
            EXPECT_TRUE(s->IsPlaying() & zsnd::A3DSTATUS_PLAYING) << "seeks back to the start and goes on";
            // Renders 100 ms without another PostProcess, which the data already waiting in the
            // ring covers.
            EXPECT_GT(Peak(4410), 3000) << "still sounding after twice its length";
        } else {
            EXPECT_FALSE(s->IsPlaying() & zsnd::A3DSTATUS_PLAYING) << "stops once the data has played";
            // Nobody calls Stop in this case; the manager itself has to notice the end and drop
            // the sound from its playing set.
            EXPECT_FALSE(sm->IsPlayingSound(s->GetID()));
        }
        delete s;
    }
}

TEST_F(WaveSound, MissingOrFaultyReadersFailTheLoad) {
    QzWaveSound* s = CreateQzWaveSound("w");
    // The file extension picks the reader: .stl leads to the stalling plugin and .emp to the one
    // that delivers empty blocks. What is in the files does not matter, they only have to exist.
    auto stall = dir / "never.stl";
    zelktest::WriteFile(stall, "x");
    DWORD start = timeGetTime();
    EXPECT_EQ(s->Create(false, stall.c_str()), -1) << "a reader that never ends is given up";
    // Unsigned subtraction gives the right elapsed time even when the millisecond counter wraps
    // round between the two readings.
    EXPECT_LT(timeGetTime() - start, 3000u);
    EXPECT_EQ(s->GetSource(), nullptr);
    auto empty = dir / "never.emp";
    zelktest::WriteFile(empty, "x");
    start = timeGetTime();
    EXPECT_EQ(s->Create(false, empty.c_str()), -1) << "blocks of no bytes are no progress";
    EXPECT_LT(timeGetTime() - start, 3000u);
    EXPECT_EQ(s->Create(false, (dir / "song.xyz").c_str()), -1) << "no reader";
    // The extension does find the wave reader, but the file ends after its 12-byte header with
    // neither format nor data.
    auto broken = dir / "broken.wav";
    zelktest::WriteFile(broken, "RIFF....WAVE");
    EXPECT_EQ(s->Create(false, broken.c_str()), -1);
    // The same object is used after four failed loads, so a failure must leave it fit for another
    // Create.
    EXPECT_EQ(s->Create(false, nullptr), 0) << "a source without file";
    delete s;
}

TEST_F(WaveSound, NonPositionalStateChunkHasNo3DValues) {
    // Paired with the removal at the end of the test.
    QzAddSoundSearchPath(dir.Path().c_str());
    QzWaveSound* flat = CreateQzWaveSound("flat");
    QzWaveSound* spatial = CreateQzWaveSound("spatial");
    std::string file = Tone("a.wav", 800);
    ASSERT_EQ(flat->Create(false, file.c_str()), 0);
    ASSERT_EQ(spatial->Create(false, file.c_str()), 0);
    // Comes after Create, because SetType is refused while there is no source.
    ASSERT_EQ(spatial->SetType(3), 0);
    flat->SetGain(0.5f);
    flat->SetPan(0.5f);
    // Distinct 3D values, so that a field read in another's place shows.
    spatial->SetDistanceFactor(2);
    spatial->SetDopplerFactor(3);
    spatial->SetCone(10, 20, 0.25f);
    spatial->SetMinMaxDistance(4, 50, 1);
    WyVector at(1, 2, 3), towards(0, 1, 0);
    spatial->PositionSound(nullptr, &at, &towards, false);
    spatial->SetHeadRelative(true);
    QzStateChunk* a = flat->SaveState(0x500000);
    QzStateChunk* b = spatial->SaveState(0x500000);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetDataVersion(), 2);
    EXPECT_LT(a->GetDataSize(), b->GetDataSize());
    QzStateChunk* fa = flat->Save(nullptr, 0);
    QzStateChunk* fb = spatial->Save(nullptr, 0);
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fa->GetDataVersion(), 3);
    EXPECT_EQ(fa->GetDataSize(), fb->GetDataSize()) << "the file chunk always has the 3D values";

    QzWaveSound* r = CreateQzWaveSound("r");
    // The first read is needed for the file name. The test then creates the sound from that name
    // and reads the chunk a second time, so that gain and pan reach the new source.
    ASSERT_EQ(r->ReadState(a), QZ_OK);
    ASSERT_NE(r->GetSoundFileName(), nullptr);
    EXPECT_NE(std::string(r->GetSoundFileName()).find("a.wav"), std::string::npos);
    ASSERT_EQ(r->Create(false, r->GetSoundFileName()), 0);
    ASSERT_EQ(r->ReadState(a), QZ_OK);
    EXPECT_EQ(r->GetStoredGain(), 0.5f);
    EXPECT_FLOAT_EQ(r->GetPan(), 0.5f);
    EXPECT_EQ(r->GetType(), 1u);

    // A file chunk of version 2, from older files, has the state chunk's layout.
    QzWaveSound* older = CreateQzWaveSound("older");
    ASSERT_EQ(older->Load(a), QZ_OK);
    EXPECT_EQ(older->GetStoredGain(), 0.5f);
    EXPECT_FLOAT_EQ(older->GetPan(), 0.5f);
    delete older;

    QzWaveSound* l = CreateQzWaveSound("l");
    // Unlike ReadState above, Load needs no Create from the caller: it brings the source along
    // with the values.
    ASSERT_EQ(l->Load(fb), QZ_OK);
    EXPECT_EQ(l->GetType(), 3u);
    EXPECT_NE(l->GetSource(), nullptr) << "loading reloads the sound";
    float inside = 0, outside = 0, outsideGain = 0, minimum = 0, maximum = 0;
    int mute = 0;
    l->GetCone(&inside, &outside, &outsideGain);
    l->GetMinMaxDistance(&minimum, &maximum, &mute);
    EXPECT_EQ(l->GetDistanceFactor(), 2.0f);
    EXPECT_EQ(l->GetDopplerFactor(), 3.0f);
    EXPECT_EQ(inside, 10.0f);
    EXPECT_EQ(outside, 20.0f);
    EXPECT_EQ(outsideGain, 0.25f);
    EXPECT_EQ(minimum, 4.0f);
    EXPECT_EQ(maximum, 50.0f);
    EXPECT_EQ(mute, 1);
    WyVector p, d;
    l->GetPosition(p);
    l->GetDirection(d);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(d.y, 1.0f);
    EXPECT_EQ(l->IsHeadRelative(), 1);
    // The caller owns the chunks that SaveState and Save return and has to delete them.
    for (QzStateChunk* c : {a, b, fa, fb}) DeleteQzStateChunk(c);
    delete l;
    delete r;
    delete flat;
    delete spatial;
    QzRemoveSoundSearchPath(dir.Path().c_str());
}

TEST_F(WaveSound, EngineResetStopsPlayingSounds) {
    QzWaveSound* s = CreateQzWaveSound("w");
    ASSERT_EQ(s->Create(false, Tone("a.wav", 8000).c_str()), 0);
    s->SetLoopMode(true);
    s->Play();
    // Pause and play keep the sound in place and only switch its paused state, whereas the reset
    // below really stops it and takes it out of the playing set.
    EXPECT_EQ(sm->OnQzPause(), 0);
    EXPECT_EQ(s->IsPaused(), 1);
    EXPECT_EQ(sm->OnQzPlay(), 0);
    EXPECT_EQ(s->IsPaused(), 0);
    EXPECT_EQ(sm->OnQzReset(), 0);
    EXPECT_FALSE(sm->IsPlayingSound(s->GetID()));
    EXPECT_EQ(s->IsPlaying(), 0u);
    delete s;
}

// The sound card replaced by OpenAL Soft's wave-file writer. OpenAL Soft
// reads its configuration once per process, when it is first called.
void PlaySoundIntoTheOutputFile() {
    zelktest::TempDir dir;
    fs::create_directories(dir / "plugins");
    fs::copy_file(MEDIA_WAVREADER, dir / "plugins" / "WavReader.so");
    QzSetPluginsPath((dir / "plugins").c_str());
    auto out = dir / "out.wav";
    // Written, and named in the environment below, before the engine starts and makes the first
    // call into OpenAL Soft.
    zelktest::WriteFile(dir / "alsoft.conf",
                        "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\n"
                        "sample-type=int16\n[wave]\nfile=" +
                            out.string() + "\n");
    zelktest::ScopedEnv conf("ALSOFT_CONF", (dir / "alsoft.conf").string());
    zelktest::ScopedEnv drivers("ALSOFT_DRIVERS", "wave");
    auto tone = dir / "tone.wav";
    zelktest::WriteFile(tone, zelktest::MakeWave(1, 16, 22050, zelktest::Sine(22050, 22050 / 4, 1)));
    {
        // The inner block ends the engine before the output file is read, so that the writer has
        // closed it and its contents are complete.
        mediatest::RunningEngine engine(2);
        ASSERT_TRUE(engine.Ok());
        ASSERT_NE(QzGetSoundManager()->GetAudio(), nullptr);
        QzWaveSound* s = CreateQzWaveSound("tone");
        ASSERT_EQ(s->Create(false, tone.c_str()), 0);
        // Leaves a stretch of silence at the front of the file. The tone lasts 22050 / 4 = 5512
        // frames, about 250 ms, so the 450 ms after Play hold all of it.
        Sleep(100);
        s->Play();
        Sleep(450);
        delete s;
    }
    std::string bytes = zelktest::ReadFile(out);
    // Samples begin 8 bytes after the start of the chunk name: four for the name itself and four
    // for the size. They are taken to run to the end of the file.
    std::size_t at = bytes.find("data");
    ASSERT_NE(at, std::string::npos);
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data() + at + 8);
    std::size_t count = (bytes.size() - at - 8) / 2;
    int first = 0, peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int v = std::abs(static_cast<int>(samples[i]));
        // 2205 stereo frames are the first 50 ms, half of the pause before Play, which leaves a
        // margin for timing.
        if (i < 2 * 2205) first = std::max(first, v);
        peak = std::max(peak, v);
    }
    EXPECT_LT(first, 50) << "silent before the sound starts";
    EXPECT_GT(peak, 3000);
}

// Earlier tests in this process have already used the audio library, so a new configuration would
// no longer be seen here.
TEST(WaveSoundOutput, PlayedSoundIsInTheWrittenFile) { zelktest::CheckInAProcessOfItsOwn(PlaySoundIntoTheOutputFile); }

}  // namespace
