/*
 * Checks the sound manager's registration, its search for sound-reader plug-ins by file extension,
 * and the audio object that comes and goes with the engine. The reader tests copy plug-ins into a
 * temporary folder and run without an engine; the audio tests start one, with option 2 for sound
 * or 3 for none. The manager is a single object shared by the whole process, so what one test
 * leaves in it is seen by the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzSoundManager.h"
#include "QzTestConsole.h"
#include "media_fixtures.h"
#include "sound/audio3d.h"
#include "sound/soundreader.h"
#include "sys/debugout.h"
#include "win/winuser.h"

namespace fs = std::filesystem;

namespace {

struct SoundManager : ::testing::Test {
    // Declared first because streamedBufferSize below is read through it, and members are
    // initialised in declaration order.
    QzSoundManager* sm = QzGetSoundManager();
    zelktest::TempDir dir;
    // A setting of the manager, which lives as long as the process: put back.
    const unsigned long streamedBufferSize = sm->GetStreamedBufferSize();
    void SetUp() override { zsnd::SetLoopbackOutput(true); }
    void TearDown() override {
        sm->SetStreamedBufferSize(streamedBufferSize);
        zsnd::SetLoopbackOutput(false);
    }
    // Creates the folders of a nested target such as "more/deeper/throw.so" first. Copying onto an
    // existing file would throw, so each target is used once in a test.
    void Copy(const char* from, const std::string& to) {
        fs::create_directories((dir / to).parent_path());
        fs::copy_file(from, dir / to);
    }
};

TEST_F(SoundManager, IsRegisteredWithItsMask) {
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->GetCallbackMask(), 0x43E8u);
    EXPECT_EQ(QzGetManagerByGuid(QzGUID(0xDCE135F6, 0)), sm);
    // The starting value of 2000 can be expected only because TearDown puts back whatever a test
    // has set.
    EXPECT_EQ(sm->GetStreamedBufferSize(), 2000u);
    sm->SetStreamedBufferSize(500);
    EXPECT_EQ(sm->GetStreamedBufferSize(), 500u);
}

TEST_F(SoundManager, ReaderExtensionsAreCollectedOnce) {
    // The list belongs to the manager and not to the fixture, so this holds only while nothing
    // earlier in the process has registered readers.
    EXPECT_EQ(sm->GetSupportedFileFormatCount(), 0) << "never filled";
    EXPECT_STREQ(sm->GetSupportedFileFormat(0), "");
    // The readers lie at three depths, so finding them shows that subfolders are searched too.
    Copy(MEDIA_READER_A, "a.so");
    Copy(MEDIA_READER_B, "more/b.so");
    Copy(MEDIA_READER_THROW, "more/deeper/throw.so");
    Copy(MEDIA_READER_HALF, "more/half.so");  // counts its extensions but cannot name them: passed over
    qztest::Console console;
    // A reader that throws does not fail the registration: the call still returns 0 and the others
    // are collected.
    ASSERT_EQ(sm->RegisterSoundReaders(dir.Path().c_str()), 0);
    ASSERT_EQ(sm->GetSupportedFileFormatCount(), 3) << "wav, WAV and ogg";
    std::vector<std::string> found;
    for (int i = 0; i < 3; ++i) found.push_back(sm->GetSupportedFileFormat(i));
    // The order follows the walk through the folders, so the names are sorted before they are
    // compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"WAV", "ogg", "wav"}));
    // The list keeps "wav" and "WAV" as two entries, yet a lookup ignores case, so "Wav" matches
    // as well.
    EXPECT_EQ(sm->IsSupportedFileFormat("Wav"), 1);
    EXPECT_EQ(sm->IsSupportedFileFormat("OGG"), 1);
    EXPECT_EQ(sm->IsSupportedFileFormat("mp3"), 0);
    EXPECT_EQ(sm->IsSupportedFileFormat(nullptr), 0);
    EXPECT_STREQ(sm->GetSupportedFileFormat(7), "");
    auto texts = console.Lines();
    // One line for four plug-ins: the throwing reader is reported, while the one that cannot name
    // its extensions is passed over silently.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "SoundReader Error : GetReaderExtension or GetReaderExtensionCount Failed");
    // A second pass adds nothing new.
    ASSERT_EQ(sm->RegisterSoundReaders(dir.Path().c_str()), 0);
    EXPECT_EQ(sm->GetSupportedFileFormatCount(), 3);
}

TEST_F(SoundManager, ReadersComeFromThePluginsFolderAsItIsNow) {
    Copy(MEDIA_WAVREADER, "readers/WavReader.so");
    Copy(MEDIA_READER_THROW, "throw.so");
    QzSetPluginsPath(dir.Path().c_str());
    qztest::Console console;
    for (int i = 0; i < 3; ++i) {
        // Each lookup returns a new reader that the caller deletes. Repeating it shows that the
        // throwing plug-in next to it does not get in the way.
        QzSoundReader* wav = sm->GetSoundReader("music/theme.WAV");
        ASSERT_NE(wav, nullptr);
        delete wav;
    }
    EXPECT_EQ(sm->GetSoundReader("x.cnt"), nullptr);
    // A reader installed after the first lookups is found by the next one.
    Copy(MEDIA_READER_COUNT, "count.so");
    QzSoundReader* counted = sm->GetSoundReader("x.cnt");
    ASSERT_NE(counted, nullptr);
    delete counted;
    EXPECT_EQ(sm->GetSoundReader("song.mid"), nullptr);
    EXPECT_EQ(sm->GetSoundReader("noextension"), nullptr);
    EXPECT_EQ(sm->GetSoundReader(nullptr), nullptr);
    EXPECT_FALSE(console.Lines().empty()) << "the throwing reader is reported";
    // How often the reader is reported depends on the number of searches, so only the text of each
    // line is checked.
    for (const auto& t : console.Lines())
        EXPECT_EQ(t, "SoundReader Error : GetReaderExtension or GetReaderExtensionCount Failed");
}

TEST_F(SoundManager, NoSoundStartOptionKeepsTheManagerSilent) {
    // Capturing begins before the engine starts, because the text is written during the start.
    zsys::DebugOutputCapture capture;
    mediatest::RunningEngine engine(3);
    ASSERT_TRUE(engine.Ok());
    // The detection line is expected even though this start option leaves the manager without an
    // audio object.
    EXPECT_NE(capture.Text().find("A3D_HARDWARE_DETECTED\n"), std::string::npos);
    EXPECT_EQ(sm->GetAudio(), nullptr);
    // Without audio the setter is accepted but keeps nothing, so the getter answers 0.
    sm->SetDopplerFactor(3);
    EXPECT_EQ(sm->GetDopplerFactor(), 0.0f);
    EXPECT_EQ(sm->GetSoftwareSourcesNumber(), 0u);
    EXPECT_EQ(sm->IsOcclusionAvailable(), 0);
    EXPECT_EQ(sm->PostProcess(), 0);
}

TEST_F(SoundManager, StartedAudioTakesItsSettings) {
    mediatest::RunningEngine engine(2);
    ASSERT_TRUE(engine.Ok());
    ASSERT_NE(sm->GetAudio(), nullptr);
    EXPECT_NE(sm->GetAudioListener(), nullptr);
    EXPECT_NE(sm->GetAudioGeometry(), nullptr);
    EXPECT_EQ(sm->GetObstacleAttributeType(), -1);
    // Plain functions rather than member pointers: calls through member
    // pointers are miscompiled by the undefined-behaviour checker of the
    // sanitizer build (it reads the object from a slot only the virtual
    // branch fills).
    using Set = void (*)(QzSoundManager*, float);
    using Get = float (*)(QzSoundManager*);
// Builds one table row from a setting's name: Eq gives the text "Eq" and calls to SetEq and GetEq.
// The lambdas capture nothing, so they convert to the plain function pointers above.
#define SETTING(Name, v)                                                                                               \
    Case {                                                                                                             \
#Name, [](QzSoundManager * s, float x) { s->Set##Name(x); },                                                   \
                                                                  [](QzSoundManager * s) { return s->Get##Name(); }, v \
    }
    struct Case {
        const char* what;
        Set set;
        Get get;
        float value;
    } cases[] = {SETTING(DistanceFactor, 2.5f), SETTING(UnitsPerMeter, 0.01f),
                 SETTING(DopplerFactor, 1.5f),  SETTING(Eq, 0.5f),
                 SETTING(GlobalGain, 0.75f),    SETTING(PriorityBias, 0.25f)};
#undef SETTING
    for (const Case& c : cases) {
        c.set(sm, c.value);
        // Compared exactly, so a setting has to come back as the very float that was stored, 0.01f
        // included.
        EXPECT_EQ(c.get(sm), c.value) << c.what;
    }
    sm->SetSoftwareSourcesNumber(7);
    EXPECT_EQ(sm->GetSoftwareSourcesNumber(), 7u);
    EXPECT_EQ(sm->IsOcclusionAvailable(), 0) << "the output has no occlusion";
    EXPECT_EQ(sm->IsReflectionAvailable(), 0);
    // No measured time is negative, so the check below passes only if PostProcess has written a
    // new value.
    QzGetCurrentStats()->SoundTime = -1;
    EXPECT_EQ(sm->PostProcess(), 0);
    EXPECT_GE(QzGetCurrentStats()->SoundTime, 0.0f);
    // Called by hand while the engine object is still in scope, so that the cleared audio and
    // listener pointers can be seen.
    EXPECT_EQ(sm->OnQzEnd(), 0);
    EXPECT_EQ(sm->GetAudio(), nullptr);
    EXPECT_EQ(sm->GetAudioListener(), nullptr);
}

TEST_F(SoundManager, FailedAudioStartWarnsInInterfaceMode) {
    // Undoes the loopback of SetUp, so that the start has to look for a real output; the driver
    // name set next matches none.
    zsnd::SetLoopbackOutput(false);
    zelktest::ScopedEnv drivers("ALSOFT_DRIVERS", "no-such-driver");
    WinClearMessageBoxLog();
    QzSetInterfaceMode(1);
    zsys::DebugOutputCapture capture;
    mediatest::RunningEngine engine(2);
    // The mode is global, so it is put back right after the start and before any assertion can
    // leave the test.
    QzSetInterfaceMode(0);
    // Missing audio does not stop the engine: it starts, and the manager is left without an audio
    // object.
    ASSERT_TRUE(engine.Ok());
    EXPECT_EQ(sm->GetAudio(), nullptr);
    EXPECT_NE(capture.Text().find("NO_AUDIO_HARDWARE\n"), std::string::npos) << capture.Text();
    auto boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A3D Engine Initialization Failed");
    EXPECT_EQ(boxes[0].caption, "Warning");
}

}  // namespace
