// Sounds placed in 3D: wave sounds on entities, one-shot copies, the
// listener following an entity or the render context's viewpoint, sound
// obstacles, and the mouse position in render context 0. The engine runs on
// the OpenGL render engine (headless) so that entities have real matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzWaveSound.h"
#include "WyMatrix.h"
#include "sound/audio3d.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"

namespace fs = std::filesystem;

namespace {

// The bit in an entity's moveable flags that SetPosition raises. Tests clear it by hand to stand
// for an entity that has not moved since it was drawn.
constexpr std::uint32_t kMoved = 0x20000;

// Creates a new window at each call, which the caller destroys. The window class is registered
// once per process, because registering the same name again would fail. The headless backend is
// chosen before the first window call.
HWND HeadlessWindow() {
    WinSetBackend(WinBackend::Headless);
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Sound3DHost";
        RegisterClass(&wc);
        registered = true;
    }
    HWND hwnd = CreateWindowEx(0, "Sound3DHost", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                               nullptr);
    // Handles the messages queued by the creation before the window is given to the engine.
    WinPumpMessages();
    return hwnd;
}

void ExpectNear(float x, float y, float z, const WyVector& want, const char* what) {
    EXPECT_NEAR(x, want.x, 1e-4f) << what;
    EXPECT_NEAR(y, want.y, 1e-4f) << what;
    EXPECT_NEAR(z, want.z, 1e-4f) << what;
}

// Starts a full engine for each test, with loopback audio, the wave reader and a headless window.
// The tests call the manager's PostProcess themselves as the end of a frame, so nothing follows an
// entity until they do.
struct Sound3D : ::testing::Test {
    zelktest::TempDir dir;
    HWND hwnd = nullptr;
    bool started = false;
    QzSoundManager* sm = QzGetSoundManager();

    void SetUp() override {
        // Chosen before QzInit, which creates the audio object, so that the object is built on the
        // loopback output.
        zsnd::SetLoopbackOutput(true);
        fs::create_directories(dir / "plugins");
        fs::copy_file(MEDIA_WAVREADER, dir / "plugins" / "WavReader.so");
        QzSetPluginsPath((dir / "plugins").c_str());
        hwnd = HeadlessWindow();
        std::string folder = (zelktest::BinDir() / "RenderEngines").string();
        QzParseRenderDll(folder.c_str());
        int index = -1;
        // The index depends on what the folder holds, so the engine is looked up by its title. If
        // none matches, index stays -1 and the assertion ends the setup with started still false.
        for (int i = 0; i < QzGetRenderEngineCount(); ++i)
            if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) index = i;
        ASSERT_GE(index, 0);
        // Start option 2: sound on, no input devices.
        started = QzInit(hwnd, index, 2) == QZ_OK;
        ASSERT_TRUE(started);
        ASSERT_NE(sm->GetAudio(), nullptr);
        ASSERT_NE(sm->GetAudioListener(), nullptr);
    }
    void TearDown() override {
        // The engine ends first, while its window and the loopback output still exist. SetUp can
        // stop halfway, hence the two checks.
        if (started) QzEnd();
        if (hwnd) DestroyWindow(hwnd);
        zsnd::SetLoopbackOutput(false);
    }
    // Writes a mono 16-bit tone at 8000 frames a second and returns its path: 8000 frames last one
    // second, 800 last 100 ms and 80000 last ten seconds.
    std::string Tone(const char* name, int frames) {
        auto p = dir / name;
        zelktest::WriteFile(p, zelktest::MakeWave(1, 16, 8000, zelktest::Sine(8000, frames, 1)));
        return p.string();
    }
    // A positional, looping sound that is playing.
    QzWaveSound* Positional(const char* name) {
        QzWaveSound* s = CreateQzWaveSound(name);
        EXPECT_EQ(s->Create(false, Tone("tone.wav", 8000).c_str()), 0);
        EXPECT_EQ(s->SetType(2), 0);
        // Looping keeps the one-second tone playing for as long as a test runs. PostProcess
        // updates the listener and draws obstacles only while a 3D sound plays, so several tests
        // depend on it.
        s->SetLoopMode(true);
        s->Play();
        return s;
    }
    static WyVector SourcePosition(zsnd::AudioSource* source) {
        WyVector p;
        source->GetPosition3f(&p.x, &p.y, &p.z);
        return p;
    }
    WyVector ListenerPosition() {
        WyVector p;
        sm->GetAudioListener()->GetPosition3f(&p.x, &p.y, &p.z);
        return p;
    }
};

TEST_F(Sound3D, SoundOnAnEntityTakesItsWorldPositionVelocityAndFront) {
    QzWaveSound* s = Positional("w");
    Qz3dEntity* e = CreateQz3dEntity("carrier");
    e->SetPosition(10.0f, 0.0f, 0.0f);
    // Facing +X: the entity's Z axis is world X.
    WyVector dir(1, 0, 0), up(0, 1, 0);
    e->SetOrientation(&dir, &up, nullptr, nullptr, 0);
    // The offset is in the entity's frame. Its Z axis is world X, so (0, 0, 2) becomes (2, 0, 0),
    // and added to the entity's (10, 0, 0) it gives (12, 0, 0).
    WyVector at(0, 0, 2), facing(0, 0, 1);
    s->PositionSound(e, &at, &facing, false);
    EXPECT_TRUE(s->GetState() & QZWAVE_POSITIONCHANGED);
    EXPECT_EQ(s->GetAttachedEntity(), e);
    // Without the `now` argument PositionSound only stores the values and raises the changed bit;
    // this call moves the source and clears the bit.
    s->UpdatePosition();
    EXPECT_FALSE(s->GetState() & QZWAVE_POSITIONCHANGED);
    zsnd::AudioSource* src = s->GetSource();
    const WyVector p = SourcePosition(src);
    ExpectNear(p.x, p.y, p.z, WyVector(12, 0, 0), "position in the entity's frame");
    WyVector v;
    src->GetVelocity3f(&v.x, &v.y, &v.z);
    // The source was at the origin before its first update, so the velocity is the whole position:
    // (12, 0, 0) less (0, 0, 0).
    ExpectNear(v.x, v.y, v.z, WyVector(12, 0, 0), "velocity from the origin");
    WyVector f, u;
    src->GetOrientation6f(&f.x, &f.y, &f.z, &u.x, &u.y, &u.z);
    ExpectNear(f.x, f.y, f.z, WyVector(1, 0, 0), "front turned with the entity");
    ExpectNear(u.x, u.y, u.z, WyVector(0, 0, 0), "no up vector");

    // Each frame follows the entity; the velocity is the per-frame move.
    e->SetPosition(10.0f, 3.0f, 0.0f);
    sm->PostProcess();
    const WyVector q = SourcePosition(src);
    ExpectNear(q.x, q.y, q.z, WyVector(12, 3, 0), "followed");
    src->GetVelocity3f(&v.x, &v.y, &v.z);
    // The velocity is the plain difference of two positions, (12, 3, 0) less (12, 0, 0), not
    // divided by the frame time.
    ExpectNear(v.x, v.y, v.z, WyVector(0, 3, 0), "per-frame difference");

    // A null position or direction keeps the stored one; `now` updates.
    WyVector moved(0, 0, 5);
    s->PositionSound(e, &moved, nullptr, true);
    WyVector d;
    s->GetDirection(d);
    EXPECT_EQ(d.z, 1.0f);
    const WyVector r = SourcePosition(src);
    // Two units along the entity's Z become five, so X is 10 + 5 = 15, while Y keeps the entity's
    // 3.
    ExpectNear(r.x, r.y, r.z, WyVector(15, 3, 0), "updated at once");

    // Without an entity the stored values are world ones.
    s->PositionSound(nullptr, &at, nullptr, true);
    EXPECT_EQ(s->GetAttachedEntity(), nullptr);
    const WyVector w = SourcePosition(src);
    ExpectNear(w.x, w.y, w.z, WyVector(0, 0, 2), "world");
    // A deleted entity is no longer followed.
    s->PositionSound(e, nullptr, nullptr, false);
    QzDestroyObject(e);
    EXPECT_EQ(s->GetAttachedEntity(), nullptr);
    sm->PostProcess();
    const WyVector x = SourcePosition(src);
    ExpectNear(x.x, x.y, x.z, WyVector(0, 0, 2), "falls back on the stored position");
    delete s;
}

TEST_F(Sound3D, NonPositionalSoundsAreNotPlaced) {
    QzWaveSound* s = CreateQzWaveSound("flat");
    ASSERT_EQ(s->Create(false, Tone("tone.wav", 8000).c_str()), 0);
    s->SetLoopMode(true);
    // The sound plays and is attached just like a positional one; only the SetType(2) call is left
    // out, so the type alone decides the outcome.
    s->Play();
    Qz3dEntity* e = CreateQz3dEntity("e");
    e->SetPosition(4.0f, 5.0f, 6.0f);
    WyVector zero(0, 0, 0);
    s->PositionSound(e, &zero, nullptr, false);
    sm->SetListener(e);
    sm->PostProcess();
    const WyVector p = SourcePosition(s->GetSource());
    ExpectNear(p.x, p.y, p.z, WyVector(0, 0, 0), "type 1 is not moved");
    const WyVector l = ListenerPosition();
    ExpectNear(l.x, l.y, l.z, WyVector(0, 0, 0), "no 3D sound: the listener is not updated");
    // The listener is a setting of the manager, so it is cleared before the entity it points to is
    // destroyed.
    sm->SetListener(nullptr);
    QzDestroyObject(e);
    delete s;
}

TEST_F(Sound3D, ListenerFollowsItsEntityWhenItMoved) {
    // The test does not place this sound; it is here because the listener is not updated without a
    // playing 3D sound.
    QzWaveSound* s = Positional("w");
    Qz3dEntity* ear = CreateQz3dEntity("ear");
    sm->SetListener(ear);
    EXPECT_EQ(sm->GetListener(), ear);
    // Facing +X with +Y up: the front is the entity's Z row, the up its Y row.
    WyVector dir(1, 0, 0), up(0, 1, 0);
    ear->SetOrientation(&dir, &up, nullptr, nullptr, 0);
    ear->SetPosition(1.0f, -1.0f, 3.0f);
    // This first update records (1, -1, 3) as the listener's last position. The second one, at (1,
    // 2, 3), can then give a velocity of (0, 3, 0).
    sm->PostProcess();
    ear->SetPosition(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(ear->GetMoveableFlags() & kMoved);
    sm->PostProcess();
    WyVector l = ListenerPosition();
    ExpectNear(l.x, l.y, l.z, WyVector(1, 2, 3), "moved listener");
    WyVector v, f, u;
    sm->GetAudioListener()->GetVelocity3f(&v.x, &v.y, &v.z);
    ExpectNear(v.x, v.y, v.z, WyVector(0, 3, 0), "velocity: the move since the last update");
    sm->GetAudioListener()->GetOrientation6f(&f.x, &f.y, &f.z, &u.x, &u.y, &u.z);
    ExpectNear(f.x, f.y, f.z, WyVector(1, 0, 0), "front");
    ExpectNear(u.x, u.y, u.z, WyVector(0, 1, 0), "up");
    WyVector p, d;
    float distance = -1;
    s->GetSound3DInformation(p, d, distance);
    // The sound was never placed and stays at the origin, so its distance from the listener at (1,
    // 2, 3) is the root of 1 + 4 + 9 = 14.
    EXPECT_NEAR(distance, std::sqrt(14.0f), 1e-4f);

    // An entity that did not move since it was drawn leaves the listener.
    ear->SetPosition(7.0f, 7.0f, 7.0f);
    // SetPosition has just raised the bit. Clearing it leaves a new position that the manager has
    // no reason to read.
    ear->SetMoveableFlags(ear->GetMoveableFlags() & ~kMoved);
    sm->PostProcess();
    l = ListenerPosition();
    ExpectNear(l.x, l.y, l.z, WyVector(1, 2, 3), "not moved: not updated");

    // A deleted listener falls back on the player's viewpoint (none here).
    QzDestroyObject(ear);
    EXPECT_EQ(sm->GetListener(), nullptr);
    sm->SetListener(nullptr);
    delete s;
}

TEST_F(Sound3D, ListenerIsTheViewpointOfRenderContextZero) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // The first context created becomes render context 0, whose viewpoint the manager uses when no
    // listener is set.
    QzRenderContext* context =
        QzGetRenderManager()->CreateRenderContext(QZRECT{r.left, r.top, r.right, r.bottom}, hwnd, "view");
    ASSERT_NE(context, nullptr);
    Qz3dEntity* viewpoint = context->GetViewpoint();
    ASSERT_NE(viewpoint, nullptr);
    sm->SetListener(nullptr);
    // A null listener is not returned as null here: GetListener gives the viewpoint in its place.
    EXPECT_EQ(sm->GetListener(), viewpoint);
    Qz3dEntity* other = CreateQz3dEntity("other");
    sm->SetListener(other);
    EXPECT_EQ(sm->GetListener(), other);
    QzDestroyObject(other);
    EXPECT_EQ(sm->GetListener(), viewpoint) << "a deleted listener gives the viewpoint";

    // A playing 3D sound is needed again, or PostProcess would leave the listener where it was.
    QzWaveSound* s = Positional("w");
    viewpoint->SetPosition(0.0f, 0.0f, -20.0f);
    sm->PostProcess();
    const WyVector l = ListenerPosition();
    ExpectNear(l.x, l.y, l.z, WyVector(0, 0, -20), "the listener hears from the viewpoint");
    delete s;
    // The context was made on the fixture's window, so it goes before TearDown destroys that
    // window.
    QzGetRenderManager()->DestroyRenderContext(context);
}

TEST_F(Sound3D, OneShotCopiesPlayOnceAndAreReleased) {
    QzWaveSound* s = CreateQzWaveSound("shot");
    ASSERT_EQ(s->Create(false, Tone("short.wav", 800).c_str()), 0);
    // With this bit set PlayMinion makes no copy at all, so the count stays 0.
    s->SetState(s->GetState() | QZWAVE_NOMINIONS);
    s->PlayMinion(true);
    EXPECT_EQ(sm->GetOneShotCount(), 0) << "one-shots refused";
    s->SetState(s->GetState() & ~QZWAVE_NOMINIONS);

    s->PlayMinion(true);
    ASSERT_EQ(sm->GetOneShotCount(), 1);
    zsnd::AudioSource* plain = sm->GetOneShotSource(0);
    ASSERT_NE(plain, nullptr);
    // The copy plays on a source of its own, which is why the sound itself can stay still below.
    EXPECT_NE(plain, s->GetSource());
    DWORD mode = 0, status = 0;
    plain->GetRenderMode(&mode);
    // A copy played without a place has render mode 32; the one placed on an entity below has 12.
    EXPECT_EQ(mode, 32u);
    plain->GetStatus(&status);
    EXPECT_TRUE(status & zsnd::A3DSTATUS_PLAYING);
    EXPECT_FALSE(status & zsnd::A3DSTATUS_LOOPING);
    EXPECT_FALSE(s->IsPlaying() & zsnd::A3DSTATUS_PLAYING) << "the sound itself stays still";

    Qz3dEntity* e = CreateQz3dEntity("e");
    e->SetPosition(5.0f, 0.0f, 0.0f);
    WyVector at(0, 1, 0);
    // With false as the first argument the copy is placed: the entity's (5, 0, 0) and the offset
    // (0, 1, 0) give (5, 1, 0). The null direction falls back on (0, 0, 1).
    s->PlayMinion(false, e, &at, nullptr);
    ASSERT_EQ(sm->GetOneShotCount(), 2);
    // New copies go in at the front, so index 0 is now the placed copy and the plain one has moved
    // to index 1.
    zsnd::AudioSource* placed = sm->GetOneShotSource(0);
    EXPECT_EQ(sm->GetOneShotSource(1), plain) << "newest first";
    placed->GetRenderMode(&mode);
    EXPECT_EQ(mode, 12u);
    WyVector p = SourcePosition(placed);
    ExpectNear(p.x, p.y, p.z, WyVector(5, 1, 0), "placed at once");
    WyVector f, u;
    placed->GetOrientation6f(&f.x, &f.y, &f.z, &u.x, &u.y, &u.z);
    ExpectNear(f.x, f.y, f.z, WyVector(0, 0, 1), "default direction");

    // It follows its entity while the entity moves.
    e->SetPosition(5.0f, 0.0f, 4.0f);
    sm->PostProcess();
    p = SourcePosition(placed);
    ExpectNear(p.x, p.y, p.z, WyVector(5, 1, 4), "followed");
    WyVector v;
    placed->GetVelocity3f(&v.x, &v.y, &v.z);
    // From (5, 1, 0) to (5, 1, 4) the copy moved by (0, 0, 4).
    ExpectNear(v.x, v.y, v.z, WyVector(0, 0, 4), "velocity since the start");
    e->SetPosition(9.0f, 0.0f, 4.0f);
    // The entity is now at X 9, but with the bit cleared the copy keeps X 5, as the listener did
    // in its own test.
    e->SetMoveableFlags(e->GetMoveableFlags() & ~kMoved);
    sm->PostProcess();
    p = SourcePosition(placed);
    ExpectNear(p.x, p.y, p.z, WyVector(5, 1, 4), "an entity not moved is not read");

    // A pause stops them, a play starts them again.
    sm->OnQzPause();
    placed->GetStatus(&status);
    EXPECT_FALSE(status & zsnd::A3DSTATUS_PLAYING);
    sm->OnQzPlay();
    placed->GetStatus(&status);
    EXPECT_TRUE(status & zsnd::A3DSTATUS_PLAYING);

    // Played out (100 ms of sound), they are released at the end of the
    // frame that finds them stopped.
    std::vector<std::int16_t> out(2 * 8820);
    // The loopback output advances as samples are drawn from it, so this call, not a wait, carries
    // the 100 ms tones to their end.
    sm->GetAudio()->RenderSamples(out.data(), 8820);
    int peak = 0;
    for (auto x : out) peak = std::max(peak, std::abs(static_cast<int>(x)));
    // Copies that never sounded would also be found stopped, so the peak shows that they were
    // really mixed.
    EXPECT_GT(peak, 1000) << "the one-shots were heard";
    sm->PostProcess();
    EXPECT_EQ(sm->GetOneShotCount(), 0);
    QzDestroyObject(e);
    delete s;
}

TEST_F(Sound3D, ResetAndClearAllDropOneShots) {
    QzWaveSound* s = CreateQzWaveSound("shot");
    // Ten seconds of sound, so no copy can play out during the test and only the reset or the
    // clearing can remove one.
    ASSERT_EQ(s->Create(false, Tone("long.wav", 80000).c_str()), 0);
    s->PlayMinion(true);
    s->PlayMinion(true);
    ASSERT_EQ(sm->GetOneShotCount(), 2);
    sm->PostProcess();
    EXPECT_EQ(sm->GetOneShotCount(), 2) << "still playing: kept";
    sm->OnQzReset();
    EXPECT_EQ(sm->GetOneShotCount(), 0);
    s->PlayMinion(true);
    ASSERT_EQ(sm->GetOneShotCount(), 1);
    // Besides dropping the copies, clearing leaves the obstacle attribute type at -1, the value
    // for none.
    sm->PostClearAll();
    EXPECT_EQ(sm->GetOneShotCount(), 0);
    EXPECT_EQ(sm->GetObstacleAttributeType(), -1);
    // This copy is still held when its sound is deleted and when TearDown ends the engine.
    s->PlayMinion(true);
    delete s;
    // The engine's end releases what is left before the audio object.
}

namespace {
// Two triangles in the z = 0 plane.
QzMesh* Quad(const char* name) {
    QzMesh* mesh = CreateQzMesh(const_cast<char*>(name));
    mesh->SetVertexCount(4);
    mesh->SetFaceCount(2);
    const WyVector corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        // SetVertexPosition is given a pointer to a copy, since the corner table is const.
        WyVector c = corners[i];
        mesh->SetVertexPosition(i, &c);
    }
    // Both faces use corners 0 and 2, the diagonal that splits the square.
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    mesh->SetFaceVertexIndex(1, 0, 2, 3);
    return mesh;
}
}  // namespace

TEST_F(Sound3D, ObstaclesKeepTheirTriangleListsInTheirAttribute) {
    QzAttributeManager* am = QzGetAttributeManager();
    // The attribute's value is a pointer, because the manager stores each obstacle's triangle list
    // in it.
    const int type = am->RegisterNewAttributeType(
        "Sound Obstacle", QzGetParameterManager()->ParameterNameToGuid("Pointer"), QZCID_3DENTITY, 0);
    ASSERT_GE(type, 0);
    Qz3dEntity* wall = CreateQz3dEntity("wall");
    wall->SetCurrentMesh(Quad("quad"), 1);
    Qz3dEntity* plainEntity = CreateQz3dEntity("plain");
    // A second entity with the same kind of mesh but no attribute. If it were drawn as well, the
    // geometry would hold 4 triangles instead of 2.
    plainEntity->SetCurrentMesh(Quad("quad2"), 1);
    ASSERT_NE(QzObjectAttributes::SetAttribute(wall, type), 0);

    // Until the type is set nothing is an obstacle.
    QzWaveSound* s = Positional("w");
    // The move raises the moved bit, so here only the unset attribute type keeps the wall out of
    // the geometry.
    wall->SetPosition(0.0f, 0.0f, 1.0f);
    sm->PostProcess();
    EXPECT_EQ(sm->GetAudioGeometry()->GetTriangleCount(), 0u);
    EXPECT_EQ(sm->UpdateSoundTriangleList(wall), nullptr);

    sm->SetObstacleAttributeType(type);
    EXPECT_EQ(sm->UpdateSoundTriangleList(plainEntity), nullptr) << "no attribute: nothing to keep the list";
    QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(wall, type);
    ASSERT_NE(p, nullptr);
    zsnd::AudioList* kept = nullptr;
    // A wall that never moved has no list until a reset builds it.
    wall->SetMoveableFlags(wall->GetMoveableFlags() & ~kMoved);
    sm->PostProcess();
    EXPECT_EQ(sm->GetAudioGeometry()->GetTriangleCount(), 0u);
    sm->OnQzReset();
    p->GetValue(&kept, 0);
    ASSERT_NE(kept, nullptr);
    // Obstacles are drawn only while a 3D sound plays, so the sound is started again after the
    // reset.
    s->Play();
    sm->PostProcess();
    EXPECT_EQ(sm->GetAudioGeometry()->GetTriangleCount(), 2u) << "the wall only, from its kept list";
    zsnd::AudioList* again = nullptr;
    p->GetValue(&again, 0);
    // The wall has not moved since the reset, so the same list is used again and the pointer is
    // unchanged.
    EXPECT_EQ(again, kept);
    // Moving rebuilds it.
    wall->SetPosition(0.0f, 0.0f, 3.0f);
    sm->PostProcess();
    p->GetValue(&again, 0);
    // Only the presence of a list is checked, as a rebuilt one may or may not lie at the old
    // address.
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(sm->GetAudioGeometry()->GetTriangleCount(), 2u);
    // Without a sound placed in 3D no obstacle is drawn.
    s->Stop();
    sm->PostProcess();
    EXPECT_EQ(sm->GetAudioGeometry()->GetTriangleCount(), 0u);

    // Straight into the geometry, outside a list.
    sm->GetAudio()->Clear();
    sm->UpdateSoundObstacle(wall);
    sm->UpdateSoundObstacle(nullptr);
    EXPECT_EQ(sm->GetAudioGeometry()->GetTriangleCount(), 2u);
    sm->GetAudio()->Flush();
    sm->PostClearAll();
    EXPECT_EQ(sm->GetObstacleAttributeType(), -1);
    delete s;
}

TEST_F(Sound3D, MousePositionNeedsRenderContextZero) {
    QzInputManager* im = QzGetInputManager();
    SetCursorPos(30, 40);
    // Negative values that the cursor position set above cannot produce, so a component left
    // untouched shows.
    WyVector v(-1, -2, -3);
    // The cast gives nullptr a type and so selects the WyVector overload. The call has to return
    // without writing.
    im->GetMousePosition(static_cast<WyVector*>(nullptr));
    im->GetMousePosition(&v);
    EXPECT_EQ(v.x, -1.0f) << "no render context: untouched";
    RECT r{};
    GetClientRect(hwnd, &r);
    QzRenderContext* context =
        QzGetRenderManager()->CreateRenderContext(QZRECT{r.left, r.top, r.right, r.bottom}, hwnd, "view");
    ASSERT_NE(context, nullptr);
    im->GetMousePosition(&v);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The expected position is read back from the window system instead of being assumed to be
    // (30, 40).
    EXPECT_EQ(v.x, static_cast<float>(cursor.x));
    EXPECT_EQ(v.y, static_cast<float>(cursor.y));
    EXPECT_EQ(v.z, -3.0f) << "z untouched";
    QzGetRenderManager()->DestroyRenderContext(context);
}

}  // namespace
