/*
 * Runs MIDI sounds against a recording sink and checks playback, reported size, saved state,
 * copies and the reach of the sound manager's pause and play. The fixture installs the sink and
 * writes a short tune to a temporary folder before each of its tests. A sound starts without a
 * file, so a test gives it the path before playing it. The closing test needs no fixture: it
 * creates sounds by class id and plays nothing.
 */
#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMidiPlayer.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzStateChunk.h"
#include "media_fixtures.h"
#include "sound/midisink.h"
#include "sys/clock.h"

using mediatest::MidiFile;
using mediatest::TrackBuilder;

namespace {

struct MidiSound : ::testing::Test {
    zelktest::TempDir dir;
    zsnd::RecordingMidiSink sink;
    std::string path;
    void SetUp() override {
        zsnd::SetMidiSink(&sink);
        TrackBuilder t;
        // At 100000 microseconds a quarter note and 96 ticks a quarter, the 960 ticks up to the
        // note off last ten quarters, or one second. The 200 ms wait in the playing test therefore
        // ends well inside the tune.
        t.Tempo(0, 100000).Msg(0, {0x90, 60, 100}).Msg(960, {0x80, 60, 0}).End();
        path = (dir / "tune.mid").string();
        zelktest::WriteFile(path, MidiFile(0, 96, {t}));
    }
    // The sink is a member of the fixture and dies with it, so the pointer handed out in SetUp is
    // withdrawn first.
    void TearDown() override { zsnd::SetMidiSink(nullptr); }
};

TEST_F(MidiSound, PlaysPausesAndStopsThroughItsPlayer) {
    QzMidiSound* s = CreateQzMidiSound("tune");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetPlayer(), nullptr);
    EXPECT_EQ(s->GetClassID(), 26);
    EXPECT_EQ(s->GetSoundFileName(), nullptr);
    EXPECT_EQ(s->Play(), QZMIDI_BADSTATE) << "no file";
    ASSERT_EQ(s->SetSoundFileName(path.c_str()), QZMIDI_OK);
    EXPECT_STREQ(s->GetSoundFileName(), path.c_str());
    // A file alone is not enough for a pause: nothing has been played yet, so the call is refused
    // and the position stays 0.
    EXPECT_EQ(s->Pause(true), QZMIDI_BADSTATE);
    EXPECT_EQ(s->GetCurrentPos(), 0u);
    ASSERT_EQ(s->Play(), QZMIDI_OK);
    EXPECT_EQ(s->IsPlaying(), 1);
    Sleep(200);
    ASSERT_EQ(s->Pause(true), QZMIDI_OK);
    EXPECT_EQ(s->IsPlaying(), 0);
    unsigned long ms = s->GetCurrentPos();
    // The position should be near the 200 ms slept; the bounds leave 50 ms below and 200 ms above
    // for timer and scheduling slack.
    EXPECT_GE(ms, 150u);
    EXPECT_LE(ms, 400u);
    ASSERT_EQ(s->Pause(false), QZMIDI_OK);
    EXPECT_EQ(s->IsPlaying(), 1);
    ASSERT_EQ(s->Stop(), QZMIDI_OK);
    EXPECT_EQ(s->IsPlaying(), 0);
    delete s;
}

TEST_F(MidiSound, MemorySizeCountsThePlayerPointer) {
    QzMidiSound* m = CreateQzMidiSound(nullptr);
    QzSound* s = CreateQzSound(nullptr);
    // Subtracting the size of a plain sound leaves only what the MIDI class adds. The 4 is a
    // literal, so it does not follow the pointer width of the build.
    EXPECT_EQ(m->Notify(QZNOTIFY_GETSIZE, 0, 0) - s->Notify(QZNOTIFY_GETSIZE, 0, 0), 4);
    delete m;
    delete s;
}

TEST_F(MidiSound, StateChunkKeepsTheFileNameOnly) {
    // The chunk holds the bare name "tune.mid" without its folder, so ReadState needs this search
    // path to find the file again.
    QzAddSoundSearchPath(dir.Path().c_str());
    QzMidiSound* s = CreateQzMidiSound("a");
    ASSERT_EQ(s->SetSoundFileName(path.c_str()), QZMIDI_OK);
    QzStateChunk* without = s->SaveState(0);
    // The same value serves twice: here it asks SaveState for the file name, and below it is the
    // identifier under which the name is sought.
    QzStateChunk* with = s->SaveState(0x100000);
    ASSERT_NE(without, nullptr);
    ASSERT_NE(with, nullptr);
    with->StartRead();
    ASSERT_TRUE(with->SeekIdentifier(0x100000));
    char* stored = nullptr;
    with->ReadString(&stored);
    EXPECT_STREQ(stored, "tune.mid");
    // ReadString hands over an allocated string, which the caller frees.
    delete[] stored;
    without->StartRead();
    EXPECT_FALSE(without->SeekIdentifier(0x100000));
    // A file keeps the name alone too, whatever the flags.
    QzStateChunk* saved = s->Save(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    saved->StartRead();
    ASSERT_TRUE(saved->SeekIdentifier(0x100000));
    saved->ReadString(&stored);
    EXPECT_STREQ(stored, "tune.mid");
    delete[] stored;
    DeleteQzStateChunk(saved);

    QzMidiSound* r = CreateQzMidiSound("b");
    ASSERT_EQ(r->ReadState(with), QZ_OK);
    ASSERT_NE(r->GetSoundFileName(), nullptr);
    EXPECT_EQ(std::string(r->GetSoundFileName()).find("tune.mid") != std::string::npos, true);
    EXPECT_EQ(r->GetPlayer()->GetState(), QzMidiPlayer::Closed) << "the file found in the sound folders is open";
    EXPECT_EQ(r->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(with);
    DeleteQzStateChunk(without);
    delete r;
    delete s;
    QzRemoveSoundSearchPath(dir.Path().c_str());
}

TEST_F(MidiSound, CopyTakesTheFileName) {
    QzMidiSound* s = CreateQzMidiSound("a");
    ASSERT_EQ(s->SetSoundFileName(path.c_str()), QZMIDI_OK);
    QzObject* copy = nullptr;
    ASSERT_EQ(s->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClassID(), 26);
    EXPECT_STREQ(static_cast<QzMidiSound*>(copy)->GetSoundFileName(), path.c_str());
    QzObject* wrong = CreateQzSound("base");
    // The output already points at an object of the plain sound class and is refused; the null
    // pointer above received a new object instead.
    EXPECT_EQ(s->CreateCopy(const_cast<char*>("x"), &wrong), QZERR_INVALIDPARAMETER);
    delete wrong;
    delete copy;
    delete s;
}

TEST_F(MidiSound, FileAndCopyKeepTheBehavioralPart) {
    QzMidiSound* s = CreateQzMidiSound("a");
    s->SetPriority(7);
    s->SetBeObjectFlags(0x30);
    QzStateChunk* c = s->Save(nullptr, 0);
    ASSERT_NE(c, nullptr);
    QzMidiSound* r = CreateQzMidiSound("b");
    // The priority and flags of this second sound are not set here, so the expected values have to
    // come from the chunk.
    ASSERT_EQ(r->Load(c), QZ_OK);
    EXPECT_EQ(r->GetPriority(), 7);
    EXPECT_EQ(r->GetBeObjectFlags(), 0x30u);
    DeleteQzStateChunk(c);
    QzObject* copy = nullptr;
    ASSERT_EQ(s->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<QzMidiSound*>(copy)->GetBeObjectFlags(), 0x30u);
    delete copy;
    delete r;
    delete s;
}

TEST_F(MidiSound, EnginePauseAndPlayReachMidiSounds) {
    QzMidiSound* s = CreateQzMidiSound("a");
    ASSERT_EQ(s->SetSoundFileName(path.c_str()), QZMIDI_OK);
    ASSERT_EQ(s->Play(), QZMIDI_OK);
    QzSoundManager* sm = QzGetSoundManager();
    // The manager's callbacks are called by hand and the sound gets no Pause call of its own, so
    // the Paused state shows that the manager reaches it.
    EXPECT_EQ(sm->OnQzPause(), 0);
    EXPECT_EQ(s->GetPlayer()->GetState(), QzMidiPlayer::Paused);
    EXPECT_EQ(sm->OnQzPlay(), 0);
    EXPECT_EQ(s->IsPlaying(), 1);
    s->Stop();
    delete s;
}

}  // namespace

namespace {
TEST(SoundFactories, FilesCreateSoundsByClass) {
    struct Case {
        QZ_CLASSID cid;
    } cases[] = {{QZCID_SOUND}, {QZCID_WAVESOUND}, {QZCID_MIDISOUND}};
    for (const Case& c : cases) {
        QzObject* o = QzCreateObjectOfClass(c.cid);
        ASSERT_NE(o, nullptr) << c.cid;
        EXPECT_EQ(o->GetClassID(), c.cid);
        delete o;
    }
}
}  // namespace
