// The helpers over engine objects: deleting with or without notifications,
// the preview bitmaps and their chunks, the time pause of a guarded span,
// filtering arrays, the stopwatch, the play state, the lock, and the exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTimeManager.h"
#include "FakeHost.h"
#include "host/GlobalHelpers.h"
#include "host/PreviewBitmaps.h"
#include "app/UIKApp.h"
#include "mfc/afxwin.h"
#include "sys/clock.h"
#include "sys/debugout.h"
#include "uikit_fake_app.h"
#include "zelktest/TestSupport.h"

namespace {

// The test application forgets a deleted object's preview as the
// application does.
class PreviewApp : public uiktest::FakeApp {
public:
    // Deleting an object reaches the preview map through this call on the application. Without the
    // second line the base class would only do its own part, and the deletion test would still
    // find the preview.
    void ForgetPreviewBitmap(QZ_ID id) override {
        FakeApp::ForgetPreviewBitmap(id);
        DeletePreviewBitmap(id);
    }
};

// The caller owns the returned bitmap. Most tests here hand it to the preview map and leave it to
// one of the deleting helpers.
CBitmap* NewBitmap(int w, int h, COLORREF fill) {
    auto* b = new CBitmap;
    HDC screen = ::GetDC(nullptr);
    // Made compatible with the screen and not with a memory DC, because a new memory DC holds a
    // monochrome bitmap and would give a monochrome result.
    b->Attach(::CreateCompatibleBitmap(screen, w, h));
    HDC memory = ::CreateCompatibleDC(screen);
    // The old bitmap is kept and selected back before the DC goes, since a bitmap still selected
    // into one DC cannot be used in another.
    HGDIOBJ old = ::SelectObject(memory, b->GetSafeHandle());
    RECT r{0, 0, w, h};
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(memory, &r, brush);
    ::DeleteObject(brush);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return b;
}

// The structure starts zeroed, so a failed query gives 0 by 0.
SIZE SizeOf(CBitmap* b) {
    BITMAP bm{};
    b->GetBitmap(&bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

float gNow = 0.0f;
float Now() { return gNow; }
// Both fake clocks come from gNow, so they cannot drift apart. At 1000.0 the counter reads
// 10000000.
std::int64_t Counter() { return static_cast<std::int64_t>(gNow * 10000.0f); }

DWORD gTicks = 0;
DWORD Ticks() { return gTicks; }

}  // namespace

// Only the first flag decides whether the observers hear anything; the second alone leaves the log
// empty. When they are told, 7 comes before 21.
TEST(EngineObjects, DeletionSendsWhatItIsAskedToAndDropsThePreview) {
    PreviewApp app;
    std::vector<std::string> log;
    uiktest::Recorder r(&log);
    app.center->AddObserver(&r, 7);
    app.center->AddObserver(&r, 21);
    struct Case {
        int notify, engineNotify;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {0, 0, {}},
        {0, 1, {}},
        {1, 0, {"r:7", "r:21"}},
        {1, 1, {"r:7", "r:21"}},
    };
    for (const Case& c : cases) {
        log.clear();
        QzObject* o = CreateQz3dEntity("doomed");
        // The id is taken now because the pointer is dead after the deletion.
        const QZ_ID id = o->GetID();
        SetPreviewBitmap(id, NewBitmap(4, 4, 0));
        EXPECT_EQ(DeleteEngineObjectByID(id, nullptr, c.notify, c.engineNotify), 1);
        EXPECT_EQ(QzGetObject(id), nullptr);
        EXPECT_EQ(log, c.heard) << c.notify << c.engineNotify;
        EXPECT_EQ(GetPreviewBitmap(id), nullptr);
        // Gone, it is not found again and nothing is sent.
        EXPECT_EQ(DeleteEngineObjectByID(id, nullptr, 1, 1), 0);
        // The second attempt asked for both notifications, yet the log is the same as before.
        EXPECT_EQ(log, c.heard);
    }
    EXPECT_EQ(DeleteEngineObject(nullptr, nullptr, 1, 1), 0);
    QzObject* o = CreateQz3dEntity("by pointer");
    EXPECT_EQ(DeleteEngineObject(o, nullptr, 0, 0), 1);
}

// The map is global to the process, so the test empties it first. It then walks through the calls
// that only drop entries and those that also free the bitmap; mixing up the two leaks a bitmap or
// frees it twice.
TEST(PreviewBitmaps, EntriesAreReplacedRemovedAndDeletedAsAsked) {
    DeleteAllPreviewBitmaps();
    CBitmap* a = NewBitmap(2, 2, 0);
    CBitmap* b = NewBitmap(3, 3, 0);
    EXPECT_EQ(GetPreviewBitmap(5), nullptr);
    SetPreviewBitmap(5, a);
    // One bitmap may stand under several ids, which matters for the calls that work by bitmap
    // below.
    SetPreviewBitmap(6, a);
    EXPECT_EQ(GetPreviewBitmap(5), a);
    // Replacing keeps the old bitmap alive: the caller frees it.
    SetPreviewBitmap(5, b);
    EXPECT_EQ(GetPreviewBitmap(5), b);
    EXPECT_NE(a->GetSafeHandle(), nullptr);
    SetPreviewBitmap(5, nullptr);
    EXPECT_EQ(GetPreviewBitmap(5), nullptr);
    EXPECT_NE(b->GetSafeHandle(), nullptr);
    RemovePreviewBitmapEntry(6);
    // Entry 5 was set to null and entry 6 removed, so an entry set to null does not count.
    EXPECT_EQ(GetPreviewBitmapCount(), 0);
    SetPreviewBitmap(7, a);
    SetPreviewBitmap(8, a);
    SetPreviewBitmap(9, b);
    // Drops entries 7 and 8 but leaves the bitmap alive, as it is entered again two lines later.
    // Only entry 9 remains.
    RemovePreviewBitmapReferences(a);
    EXPECT_EQ(GetPreviewBitmapCount(), 1);
    SetPreviewBitmap(7, a);
    SetPreviewBitmap(8, a);
    DeletePreviewBitmapObject(a);  // deleted once, both entries gone
    EXPECT_EQ(GetPreviewBitmapCount(), 1);
    EXPECT_EQ(GetPreviewBitmap(9), b);
    // Empties the map without freeing b, which is put back right after.
    ClearPreviewBitmapMap();
    EXPECT_EQ(GetPreviewBitmapCount(), 0);
    SetPreviewBitmap(9, b);
    // This frees b; a went with the call that deletes by bitmap, so both are gone exactly once.
    DeletePreviewBitmap(9);
    EXPECT_EQ(GetPreviewBitmapCount(), 0);
    DeletePreviewBitmap(9);  // nothing left to delete
}

TEST(PreviewBitmaps, ThreePreviewsMakeThreeChunksAndComeBack) {
    DeleteAllPreviewBitmaps();
    const QZ_ID ids[] = {11, 12, 13};
    // The sides differ so that the size check at the end shows each picture coming back under its
    // own id.
    const int sides[] = {4, 6, 8};
    for (int i = 0; i < 3; ++i) SetPreviewBitmap(ids[i], NewBitmap(sides[i], sides[i], RGB(10 * i, 0, 0)));
    SetPreviewBitmap(0, NewBitmap(2, 2, 0));  // an entry without id is not saved
    QzInterfaceObjectManager* manager = CreateQzInterfaceObjectManager();
    SavePreviewBitmaps(manager);
    SavePreviewBitmaps(nullptr);
    // Four entries went in and three chunks came out.
    ASSERT_EQ(manager->GetChunkCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QzStateChunk* chunk = manager->GetChunk(i);
        // Reading has to be started before an identifier can be looked for.
        chunk->StartRead();
        EXPECT_TRUE(chunk->SeekIdentifier(kPreviewBitmapChunkId)) << i;
    }
    // The map is emptied before loading, or the old entries would satisfy the checks below.
    DeleteAllPreviewBitmaps();
    EXPECT_EQ(GetPreviewBitmapCount(), 0);
    LoadPreviewBitmaps(manager);
    EXPECT_EQ(GetPreviewBitmapCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CBitmap* b = GetPreviewBitmap(ids[i]);
        ASSERT_NE(b, nullptr) << ids[i];
        EXPECT_EQ(SizeOf(b).cx, sides[i]);
    }
    DeleteQzInterfaceObjectManager(manager);
    DeleteAllPreviewBitmaps();
}

// A refused lock returns 0 at once instead of waiting, and unlocking when nothing is locked
// returns 0 too. The test starts and ends unlocked, so its order among other tests does not
// matter.
TEST(PreviewBitmaps, TheWriteLockIsTakenOnceAtATime) {
    EXPECT_EQ(UnlockBitmapWrite(), 0);
    EXPECT_TRUE(LockBitmapWrite());
    EXPECT_EQ(LockBitmapWrite(), 0);
    EXPECT_TRUE(UnlockBitmapWrite());
    EXPECT_TRUE(LockBitmapWrite());
    EXPECT_TRUE(UnlockBitmapWrite());
}

TEST(TimePauseGuard, AGuardedSpanDoesNotCountAsPlayTime) {
    // The frames played here leave no figures for a later case to read.
    struct FiguresKept {
        // Copied on construction and written back by the destructor, so the figures return even
        // when an ASSERT leaves the test early.
        QzStats last = *QzGetLastStats(), current = *QzGetCurrentStats();
        ~FiguresKept() {
            *QzGetLastStats() = last;
            *QzGetCurrentStats() = current;
        }
    } kept;
    QzTimeManager* time = QzGetTimeManager();
    ASSERT_NE(time, nullptr);
    // From here time moves only when the test changes gNow.
    time->SetClockSources(Now, Counter);
    gNow = 1000.0f;
    QzSetCurrentLevel(CreateQzLevel("level"));
    QzPlay();
    ASSERT_TRUE(QzIsPlaying());
    gNow += 10.0f;
    QzProcess();
    const float before = time->GetAbsoluteTime();
    {
        // The inner braces matter: the guard works from here to the closing brace, and its
        // destructor ends the pause.
        TimePauseGuard guard;
        gNow += 5000.0f;  // a long dialog while playing
    }
    gNow += 20.0f;
    QzProcess();
    // The clock moved by 5000 and then 20 since the earlier reading, and only the 20 counts.
    EXPECT_FLOAT_EQ(time->GetAbsoluteTime() - before, 20.0f);
    // Made while paused, a guard calls neither callback: the span counts
    // as the pause it already is.
    QzPause();
    const float paused = time->GetPausedTime();
    {
        TimePauseGuard guard;
        gNow += 300.0f;
    }
    EXPECT_FALSE(QzIsPlaying());
    // The clock moved by 300 inside the guard, yet the paused time is unchanged and the engine has
    // not started playing.
    EXPECT_FLOAT_EQ(time->GetPausedTime(), paused);
    // The fakes are taken out so that later tests do not run on gNow.
    time->SetClockSources(nullptr, nullptr);
}

TEST(EngineObjects, ArraysAreFilteredByClassAndParenthood) {
    // Parents live in the render engine's moveables: start the engine.
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "engine", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr));
    QzParseRenderDll((zelktest::BinDir() / "RenderEngines").string().c_str());
    ASSERT_EQ(QzInit(window.GetSafeHwnd(), 0, 3), QZ_OK);
    Qz3dEntity* root = CreateQz3dEntity("root");
    Qz3dEntity* child = CreateQz3dEntity("child");
    child->SetParent(root);
    Qz3dObject* object = CreateQz3dObject("object");
    QzLevel* level = CreateQzLevel("level");
    QzObjectArray all;
    for (QzObject* o : std::initializer_list<QzObject*>{root, level, child, object}) all.InsertRear(o);

    QzObjectArray out;
    out.InsertRear(level);  // cleared first
    // The filter takes derived classes as well: the 3D object passes as an entity, while the level
    // does not. The order of the input is kept.
    FilterObjectsByClass(&out, &all, QZCID_3DENTITY);
    std::vector<QzObject*> got;
    for (out.Reset(); !out.EndOfList(); out.Next()) got.push_back(out.GetData());
    EXPECT_EQ(got, (std::vector<QzObject*>{root, child, object}));
    FilterObjectsByClass(nullptr, &all, QZCID_3DENTITY);
    FilterObjectsByClass(&out, nullptr, QZCID_3DENTITY);
    // With either array null the call does nothing, so the three earlier results are still there.
    EXPECT_EQ(out.GetCount(), 3);

    // Each works on its own copy of the four objects. Dropping parentless entities removes root
    // and object and leaves two; dropping those with a parent removes child and leaves three.
    QzObjectArray roots(&all), children(&all);
    RemoveRootEntities(&roots);
    RemoveChildEntities(&children);
    EXPECT_EQ(roots.GetCount(), 2);  // the level and the child stay
    EXPECT_TRUE(roots.IDSeek(child->GetID()));
    EXPECT_TRUE(roots.IDSeek(level->GetID()));
    EXPECT_EQ(children.GetCount(), 3);
    EXPECT_FALSE(children.IDSeek(child->GetID()));
    RemoveRootEntities(nullptr);
    // The engine was started on this window, so it is shut down while the window still exists.
    QzEnd();
}

TEST(Stopwatch, WritesItsLabelAndTheSecondsWhenItGoes) {
    zsys::SetMillisecondClock(Ticks);
    zsys::DebugOutputCapture capture;
    gTicks = 5000;
    {
        // The line is written by the destructor at the closing brace. 1500 milliseconds have
        // passed by then, printed as 1.500000 seconds.
        Stopwatch watch("Loading");
        gTicks += 1500;
    }
    zsys::SetMillisecondClock(nullptr);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Loading Time = 1.500000\n"});
}

// The answer does not say whether something changed: told to play while already playing, it is
// still 1. It is 0 only when pausing something already paused.
TEST(AppState, SetPausedPlaysOrPausesOnlyWhenItChangesSomething) {
    struct Case {
        int playing, pause;
        int playingAfter, result;
    };
    const Case cases[] = {
        {1, 1, 0, 1},
        {0, 0, 1, 1},
        {1, 0, 1, 1},
        {0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        uiktest::FakeApp app;
        hosttest::FakeHost host;
        host.playing = c.playing;
        // The previous host is put back at the end of each round, because this one is a local that
        // is about to go.
        CUIKHost* previous = SetHost(&host);
        EXPECT_EQ(SetPaused(c.pause), c.result) << c.playing << c.pause;
        EXPECT_EQ(host.playing, c.playingAfter) << c.playing << c.pause;
        SetHost(previous);
    }
}

TEST(AppState, FlagsWordsAndRatesForwardToTheApplication) {
    // The setter returns the value it replaces. The first answer is therefore 0 only if nothing in
    // this process has set the word before.
    EXPECT_EQ(SetAppSpareWord(42), 0u);
    EXPECT_EQ(SetAppSpareWord(7), 42u);
    EXPECT_EQ(GetAppSpareWord(), 7u);
    EXPECT_EQ(IsViewFullScreen(), 0);
    SetViewFullScreen(1);
    EXPECT_EQ(IsViewFullScreen(), 1);
    // Asking the application object directly shows that the helper passes the value on and keeps
    // no copy of its own.
    EXPECT_EQ(theCUIKApp.IsViewFullScreen(), 1);
    SetViewFullScreen(0);
    SetFrameRateLimited(1);
    SetFrameRate(30);
    SetBehavioralRateSeparate(1);
    SetBehavioralRate(20);
    EXPECT_EQ(IsFrameRateLimited(), 1);
    EXPECT_EQ(GetFrameRate(), 30);
    EXPECT_EQ(IsBehavioralRateSeparate(), 1);
    EXPECT_EQ(GetBehavioralRate(), 20);
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 30);
    EXPECT_EQ(IsDebugMode(), 0);
    SetLevelModified(1);
    EXPECT_EQ(IsLevelModified(), 1);
    EXPECT_EQ(SetLevelModified(0), 1);
    SetBitmapDirectory("/tmp/bitmaps");
    EXPECT_STREQ(GetBitmapDirectory(), "/tmp/bitmaps");
    EXPECT_STREQ(theCUIKApp.GetBitmapDirectory(), "/tmp/bitmaps");
}

TEST(AppStateDeathTest, ExitProgramEndsTheProcessWithZero) {
    // The statement runs in a child process, so the exit does not end the test run itself.
    EXPECT_EXIT(ExitProgram(), ::testing::ExitedWithCode(0), "");
}

TEST(EngineObjects, TheApplicationForgetsThePreviewOfADeletedObject) {
    // This case needs the real application object, so it first makes sure that no fake from
    // another test is still installed.
    ASSERT_EQ(GetUIKApp(), &theCUIKApp);
    QzObject* o = CreateQz3dEntity("with preview");
    const QZ_ID id = o->GetID();
    SetPreviewBitmap(id, NewBitmap(4, 4, 0));
    EXPECT_EQ(DeleteEngineObjectByID(id, nullptr, 0, 0), 1);
    EXPECT_EQ(GetPreviewBitmap(id), nullptr);
}

TEST(EngineObjects, TheApplicationsExitDeletesEveryPreview) {
    // A level an earlier case left modified would first ask to be saved.
    SetLevelModified(0);
    SetPreviewBitmap(21, NewBitmap(4, 4, 0));
    SetPreviewBitmap(22, NewBitmap(4, 4, 0));
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    EXPECT_EQ(GetPreviewBitmapCount(), 0);
}
