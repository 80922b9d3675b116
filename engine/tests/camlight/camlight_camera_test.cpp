// 3D objects, cameras and target cameras on the OpenGL render engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CamlightSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTargetCamera.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace {

// GoogleTest builds a new fixture for each test, so engine_ is constructed before SetUp and
// destroyed after the body. The fatal check in SetUp keeps a body from running on an engine that
// did not start.
class CamlightCameras : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    camlighttest::Engine engine_;
};

// The tolerance is absolute and applies to each component, because rotations leave small residues:
// the cosine of the float nearest a quarter turn is about -4e-8, not 0.
void ExpectNear(const WyVector& got, const WyVector& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// Taking the axes by value gives temporaries an address for the length of the call, so tests can
// write the vectors in place.
void Orient(Qz3dEntity* e, WyVector dir, WyVector up) { e->SetOrientation(&dir, &up, nullptr, nullptr, 0); }

struct Axes {
    WyVector dir, up, right;
};
Axes AxesOf(Qz3dEntity* e) {
    Axes a;
    e->GetOrientation(&a.dir, &a.up, &a.right, nullptr);
    return a;
}

// Shared by the tests that pass CountCallback, so each sets it to 0 just before the copy it
// counts.
int g_callbacks = 0;
void CountCallback(QzObject*, std::uint32_t*, std::uint32_t*, void*) { ++g_callbacks; }

}  // namespace

// The ids are written as plain numbers so that a renumbered class constant fails here; a
// comparison with the constants alone would change along with them.
TEST_F(CamlightCameras, ClassIdsAndFactories) {
    Qz3dObject* o = CreateQz3dObject("o");
    QzCamera* c = CreateQzCamera("c");
    QzTargetCamera* t = CreateQzTargetCamera("t");
    EXPECT_EQ(o->GetClassID(), 41);
    EXPECT_EQ(c->GetClassID(), 34);
    EXPECT_EQ(t->GetClassID(), 35);
    EXPECT_TRUE(QzIsChildClassOf(t, QZCID_CAMERA));
    EXPECT_TRUE(QzIsChildClassOf(o, QZCID_3DENTITY));
    EXPECT_NE(o->GetWyMoveable(), nullptr);
    EXPECT_STREQ(c->GetName(), "c");
    // The file reader creates each class through its factory.
    for (QZ_CLASSID cid : {QZCID_3DOBJECT, QZCID_CAMERA, QZCID_TARGETCAMERA}) {
        QzObject* made = QzCreateObjectOfClass(cid);
        ASSERT_NE(made, nullptr) << cid;
        EXPECT_EQ(made->GetClassID(), cid);
        QzDestroyObject(made);
    }
    QzDestroyObject(o);
    QzDestroyObject(c);
    QzDestroyObject(t);
}

// A new camera starts with its up-to-date mark at 0, so its settings count as not yet passed on
// even though no setter has run.
TEST_F(CamlightCameras, NewCameraHasTheDefaultView) {
    QzCamera* c = CreateQzCamera("c");
    EXPECT_FLOAT_EQ(c->GetFov(), 0.5f);
    EXPECT_FLOAT_EQ(c->GetFrontPlane(), 1.0f);
    EXPECT_FLOAT_EQ(c->GetBackPlane(), 4000.0f);
    EXPECT_EQ(c->GetProjectionType(), 1);
    EXPECT_FLOAT_EQ(c->GetOrthographicZoom(), 1.0f);
    int w = 0, h = 0;
    c->GetAspectRatio(w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(c->AreSettingsUpToDate(), 0);
    QzDestroyObject(c);
}

TEST_F(CamlightCameras, EverySetterClearsTheUpToDateMarkEvenWithTheSameValue) {
    QzCamera* c = CreateQzCamera("c");
    // Each setter writes the value a new camera already holds, such as 1.0 for the front plane and
    // 4000 for the back one. A setter that returned early on an equal value would leave the mark
    // at 1 and fail. Since no case changes a value, their order does not matter.
    struct Case {
        const char* name;
        void (*set)(QzCamera*);
    };
    const Case cases[] = {
        {"fov", [](QzCamera* x) { x->SetFov(x->GetFov()); }},
        {"front", [](QzCamera* x) { x->SetFrontPlane(1.0f); }},
        {"back", [](QzCamera* x) { x->SetBackPlane(4000.0f); }},
        {"projection", [](QzCamera* x) { x->SetProjectionType(1); }},
        {"zoom", [](QzCamera* x) { x->SetOrthographicZoom(1.0f); }},
        {"aspect", [](QzCamera* x) { x->SetAspectRatio(4, 3); }},
    };
    for (const Case& k : cases) {
        // The mark is set again for each case because the setter before it cleared it; without
        // this, a setter that leaves the mark alone would pass.
        c->MarkSettingsUpToDate(1);
        ASSERT_EQ(c->AreSettingsUpToDate(), 1);
        k.set(c);
        EXPECT_EQ(c->AreSettingsUpToDate(), 0) << k.name;
    }
    // No value is checked.
    c->SetFov(-3.0f);
    c->SetProjectionType(7);
    c->SetAspectRatio(0, -1);
    EXPECT_FLOAT_EQ(c->GetFov(), -3.0f);
    EXPECT_EQ(c->GetProjectionType(), 7);
    // The starting values differ from the expected 0 and -1, so a getter that wrote nothing would
    // be noticed.
    int w = 1, h = 1;
    c->GetAspectRatio(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, -1);
    QzDestroyObject(c);
}

TEST_F(CamlightCameras, RollTurnsAboutTheViewingAxisAndKeepsPosition) {
    QzCamera* c = CreateQzCamera("c");
    // The position is off the origin so that a roll about the world Z axis would show: a quarter
    // turn would carry (1, 2, 3) to (-2, 1, 3).
    c->SetPosition(1, 2, 3);
    // A positive roll turns right towards up. With the direction at +Z, right goes from (1, 0, 0)
    // to (0, 1, 0) and up from (0, 1, 0) to (-1, 0, 0).
    c->Roll(static_cast<float>(M_PI / 2));
    Axes a = AxesOf(c);
    ExpectNear(a.dir, WyVector(0, 0, 1), "direction kept");
    ExpectNear(a.right, WyVector(0, 1, 0), "right turned a quarter");
    ExpectNear(a.up, WyVector(-1, 0, 0), "up turned a quarter");
    WyVector p;
    c->GetPosition(&p);
    ExpectNear(p, WyVector(1, 2, 3), "position kept");
    c->Roll(static_cast<float>(-M_PI / 2));
    a = AxesOf(c);
    ExpectNear(a.up, WyVector(0, 1, 0), "rolled back");
    QzDestroyObject(c);
}

// The expected axes follow from right = up reference x direction and up = direction x right. The
// reference is the world vertical unless the direction comes too close to it, when world Z takes
// its place; the four directions below cover both choices.
TEST_F(CamlightCameras, ResetRollPutsUpInTheVerticalPlaneThroughTheDirection) {
    QzCamera* c = CreateQzCamera("c");
    // Looking along +Z with a roll.
    c->Roll(0.7f);
    // The vertical gives (0, 1, 0) x (0, 0, 1) = (1, 0, 0) for right, the same axes the camera had
    // before it was rolled.
    c->ResetRoll();
    Axes a = AxesOf(c);
    ExpectNear(a.dir, WyVector(0, 0, 1), "+Z direction");
    ExpectNear(a.right, WyVector(1, 0, 0), "+Z right");
    ExpectNear(a.up, WyVector(0, 1, 0), "+Z up");

    // A tilted, rolled direction keeps its direction; up is unit, upward
    // and in the vertical plane through the direction.
    const WyVector tilted = Normalize(WyVector(1, 1, 1));
    // The up given here is perpendicular to the direction but lies flat, a quarter turn of roll.
    // Right then has a y of about -0.82, so a ResetRoll that did nothing would fail the check that
    // right is horizontal.
    Orient(c, tilted, Normalize(WyVector(1, 0, -1)));
    c->ResetRoll();
    a = AxesOf(c);
    ExpectNear(a.dir, tilted, "tilted direction");
    EXPECT_NEAR(Magnitude(a.up), 1.0f, 1e-5f);
    EXPECT_NEAR(DotProduct(a.up, a.dir), 0.0f, 1e-5f);
    EXPECT_NEAR(a.right.y, 0.0f, 1e-5f) << "right stays horizontal";
    // Unit length, a right angle to the direction and a horizontal right also fit an upside-down
    // camera; only the sign of y rules that out. Here up comes to (-1, 2, -1) / sqrt(6), with y
    // about 0.82.
    EXPECT_GT(a.up.y, 0.0f);

    // Straight down -Y: the vertical gives no right axis, world Z is used.
    Orient(c, WyVector(0, -1, 0), WyVector(1, 0, 0));
    // The vertical crossed with (0, -1, 0) is the zero vector, which cannot be normalized. World Z
    // gives (0, 0, 1) x (0, -1, 0) = (1, 0, 0), and the direction crossed with that gives (0, 0,
    // 1) for up.
    c->ResetRoll();
    a = AxesOf(c);
    ExpectNear(a.dir, WyVector(0, -1, 0), "down direction");
    ExpectNear(a.right, WyVector(1, 0, 0), "down right from the Z reference");
    ExpectNear(a.up, WyVector(0, 0, 1), "down up from the Z reference");

    // Almost straight down, a right axis shorter than 0.1 is not trusted:
    // the Z reference gives one close to +X.
    const WyVector steep = Normalize(WyVector(0.05f, -1.0f, 0.0f));
    // The vertical crossed with this direction has a length of about 0.05, under the 0.1 limit,
    // and would have given a right axis along -Z. World Z gives about (1, 0.05, 0) instead. The up
    // passed in makes right start at the opposite of that, so leaving the axes alone fails too.
    Orient(c, steep, WyVector(0, 0, -1));
    c->ResetRoll();
    a = AxesOf(c);
    ExpectNear(a.dir, steep, "steep direction");
    ExpectNear(a.right, Normalize(CrossProduct(WyVector(0, 0, 1), steep)), "steep right from the Z reference");
    QzDestroyObject(c);
}

TEST_F(CamlightCameras, CameraStateChunkWritesOnlyTheFlaggedParts) {
    QzCamera* c = CreateQzCamera("c");
    // Each identifier doubles as the flag that asks for its part. The cases cover no part, single
    // parts, two together and all five: 0x7C00000 is the sum of these ids.
    const std::uint32_t ids[] = {0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000};
    for (std::uint32_t flags : {0u, 0x400000u, 0x4000000u, 0x2000000u | 0x800000u, 0x7C00000u}) {
        QzStateChunk* chunk = c->SaveState(flags);
        ASSERT_NE(chunk, nullptr);
        // StartRead comes before the direct seeks. Chunks given to ReadState or Load in these
        // tests do not need it from the caller.
        chunk->StartRead();
        for (std::uint32_t id : ids)
            EXPECT_EQ(chunk->SeekIdentifier(id) != 0, (flags & id) != 0) << std::hex << flags << " " << id;
        // The caller owns the chunk that SaveState returns and has to delete it, here once per
        // round.
        DeleteQzStateChunk(chunk);
    }
    QzDestroyObject(c);
}

// Each setting is moved off its default first, so a field that was read can be told from one left
// alone. The planes are read into the second camera before the full state, while its other fields
// still hold their defaults.
TEST_F(CamlightCameras, CameraStateRoundTripAndAbsentPartsLeaveFieldsAlone) {
    QzCamera* c = CreateQzCamera("c");
    c->SetFov(0.9f);
    c->SetFrontPlane(2.5f);
    c->SetBackPlane(900.0f);
    c->SetProjectionType(2);
    c->SetOrthographicZoom(3.0f);
    c->SetAspectRatio(16, 9);
    QzStateChunk* planes = c->SaveState(0x4000000);
    planes->StartRead();
    // Both planes sit under one identifier, front first and back second, so the two reads must
    // keep this order.
    ASSERT_NE(planes->SeekIdentifier(0x4000000), 0);
    EXPECT_FLOAT_EQ(planes->ReadFloat(), 2.5f);
    EXPECT_FLOAT_EQ(planes->ReadFloat(), 900.0f);
    QzStateChunk* all = c->SaveState(0xFFFFFFFF);

    QzCamera* d = CreateQzCamera("d");
    d->MarkSettingsUpToDate(1);
    // The reads above have already moved this chunk's position, so ReadState has to find its parts
    // by itself and not go on from where the last read stopped.
    ASSERT_EQ(d->ReadState(planes), QZ_OK);
    EXPECT_FLOAT_EQ(d->GetFrontPlane(), 2.5f);
    EXPECT_FLOAT_EQ(d->GetBackPlane(), 900.0f);
    EXPECT_FLOAT_EQ(d->GetFov(), 0.5f) << "absent: unchanged";
    EXPECT_EQ(d->GetProjectionType(), 1);
    EXPECT_EQ(d->AreSettingsUpToDate(), 0) << "read settings must reach the device again";
    ASSERT_EQ(d->ReadState(all), QZ_OK);
    EXPECT_FLOAT_EQ(d->GetFov(), 0.9f);
    EXPECT_EQ(d->GetProjectionType(), 2);
    EXPECT_FLOAT_EQ(d->GetOrthographicZoom(), 3.0f);
    int w = 0, h = 0;
    d->GetAspectRatio(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 9);

    // Save writes every part whatever the flags; Load reads it.
    QzStateChunk* saved = c->Save(nullptr, 0);
    QzCamera* e = CreateQzCamera("e");
    ASSERT_EQ(e->Load(saved), QZ_OK);
    EXPECT_FLOAT_EQ(e->GetFov(), 0.9f);
    EXPECT_FLOAT_EQ(e->GetBackPlane(), 900.0f);
    EXPECT_FLOAT_EQ(e->GetOrthographicZoom(), 3.0f);
    e->GetAspectRatio(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 9);
    // A null state is answered with an error code, and the camera can still be used afterwards.
    EXPECT_EQ(d->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    for (QzStateChunk* x : {planes, all, saved}) DeleteQzStateChunk(x);
    // The element type is spelled out because a bare braced list mixing different pointer types
    // has no common type to deduce.
    for (QzObject* x : std::vector<QzObject*>{c, d, e}) QzDestroyObject(x);
}

// Each part of the settings read back alone must reach the device again; a
// state holding none of them leaves the device's copy as it is.
TEST_F(CamlightCameras, EachSettingReadBackAloneMustReachTheDeviceAgain) {
    // Both cameras keep their defaults, so each part read back equals what the second one already
    // holds. The mark must therefore drop because the part is present, not because a value
    // changed.
    QzCamera* c = CreateQzCamera("c");
    QzCamera* d = CreateQzCamera("d");
    for (std::uint32_t part : {0x400000u, 0x800000u, 0x1000000u, 0x2000000u, 0x4000000u}) {
        QzStateChunk* chunk = c->SaveState(part);
        ASSERT_NE(chunk, nullptr);
        // The previous round cleared the mark, so it is set again before each read.
        d->MarkSettingsUpToDate(1);
        ASSERT_EQ(d->ReadState(chunk), QZ_OK);
        EXPECT_EQ(d->AreSettingsUpToDate(), 0) << std::hex << part;
        DeleteQzStateChunk(chunk);
    }
    // With no flags the chunk holds none of the five parts, and the read succeeds without touching
    // the mark.
    QzStateChunk* none = c->SaveState(0);
    d->MarkSettingsUpToDate(1);
    ASSERT_EQ(d->ReadState(none), QZ_OK);
    EXPECT_EQ(d->AreSettingsUpToDate(), 1);
    DeleteQzStateChunk(none);
    QzDestroyObject(c);
    QzDestroyObject(d);
}

TEST_F(CamlightCameras, ObjectFlagsAreSavedReadAndCopied) {
    Qz3dObject* o = CreateQz3dObject("o");
    EXPECT_EQ(o->Get3dObjectFlags(), 0u);
    // The value has bits in both halves and the top bit set, so a flags word cut to 16 bits on its
    // way through a chunk or a copy would show.
    o->Set3dObjectFlags(0xA5A50001u);
    QzStateChunk* none = o->SaveState(0);
    none->StartRead();
    EXPECT_EQ(none->SeekIdentifier(0x400000), 0);
    QzStateChunk* with = o->SaveState(0x400000);
    QzStateChunk* saved = o->Save(nullptr, 0);

    Qz3dObject* p = CreateQz3dObject("p");
    // A nonzero value that differs from the saved one tells "left alone" from both "reset to 0"
    // and "read". It goes back to 0 before Load for the same reason.
    p->Set3dObjectFlags(7);
    p->ReadState(none);
    EXPECT_EQ(p->Get3dObjectFlags(), 7u);
    p->ReadState(with);
    EXPECT_EQ(p->Get3dObjectFlags(), 0xA5A50001u);
    p->Set3dObjectFlags(0);
    p->Load(saved);
    EXPECT_EQ(p->Get3dObjectFlags(), 0xA5A50001u);

    // The pointer is both input and output: null asks CreateCopy for a new object, while an object
    // already there becomes the destination and has its class checked. The target of a copy
    // context is likewise started at null.
    QzObject* copy = nullptr;
    ASSERT_EQ(o->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), QZCID_3DOBJECT);
    EXPECT_STREQ(copy->GetName(), "copy");
    EXPECT_EQ(static_cast<Qz3dObject*>(copy)->Get3dObjectFlags(), 0xA5A50001u);

    // Through a copy context: a new nameless object, the callback once.
    g_callbacks = 0;
    QzObject* viaContext = nullptr;
    QzCopyContext ctx;
    ctx.target = &viaContext;
    ctx.callback = &CountCallback;
    ASSERT_EQ(o->Copy(&ctx), QZ_OK);
    ASSERT_NE(viaContext, nullptr);
    EXPECT_EQ(viaContext->GetClassID(), QZCID_3DOBJECT);
    EXPECT_EQ(static_cast<Qz3dObject*>(viaContext)->Get3dObjectFlags(), 0xA5A50001u);
    EXPECT_EQ(g_callbacks, 1);

    // Into an existing object only of a class derived from 3D objects.
    QzObject* wrong = CreateQz3dObject("same class");
    // An object of the very same class is refused as a destination, and so is a camera, which is a
    // 3D entity but does not derive from the 3D object class.
    EXPECT_EQ(o->CreateCopy(nullptr, &wrong), QZERR_INVALIDPARAMETER);
    QzObject* camera = CreateQzCamera("unrelated");
    EXPECT_EQ(o->CreateCopy(nullptr, &camera), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(o->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(o->Copy(nullptr), QZERR_INVALIDPARAMETER);

    // The memory size counts the flags word.
    EXPECT_EQ(o->Notify(2, 0, 0) - o->Qz3dEntity::Notify(2, 0, 0), 4);
    for (QzStateChunk* x : {none, with, saved}) DeleteQzStateChunk(x);
    for (QzObject* x : std::vector<QzObject*>{o, p, copy, viaContext, wrong, camera}) QzDestroyObject(x);
}

// Of the camera's own settings only the field of view travels. The source has a back plane of 50
// and an aspect of 16 to 9, yet the copy shows 4000 and a width of 4, the values of a new camera.
TEST_F(CamlightCameras, CameraCopiesTakeOnlyTheFieldOfView) {
    QzCamera* c = CreateQzCamera("c");
    c->SetFov(1.1f);
    c->SetBackPlane(50.0f);
    c->SetAspectRatio(16, 9);
    c->SetPosition(4, 5, 6);
    QzObject* copy = nullptr;
    ASSERT_EQ(c->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    auto* cc = static_cast<QzCamera*>(copy);
    EXPECT_EQ(cc->GetClassID(), QZCID_CAMERA);
    EXPECT_FLOAT_EQ(cc->GetFov(), 1.1f);
    EXPECT_FLOAT_EQ(cc->GetBackPlane(), 4000.0f);
    int w = 0, h = 0;
    cc->GetAspectRatio(w, h);
    EXPECT_EQ(w, 4);
    WyVector p;
    cc->GetPosition(&p);
    ExpectNear(p, WyVector(4, 5, 6), "the entity part is copied");

    g_callbacks = 0;
    QzObject* viaContext = nullptr;
    QzCopyContext ctx;
    ctx.target = &viaContext;
    ctx.callback = &CountCallback;
    ASSERT_EQ(c->Copy(&ctx), QZ_OK);
    ASSERT_NE(viaContext, nullptr);
    EXPECT_EQ(viaContext->GetClassID(), QZCID_CAMERA);
    // A copy made through a context has a null name, not an empty one, so code that reads the name
    // must allow for null.
    EXPECT_EQ(viaContext->GetName(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<QzCamera*>(viaContext)->GetFov(), 1.1f);
    EXPECT_EQ(g_callbacks, 1);

    // A target camera is a valid destination of a camera's copy.
    QzObject* derived = CreateQzTargetCamera("derived");
    // The destination must be of a class strictly below the camera's: a target camera is accepted
    // and receives the field of view, while another plain camera is refused.
    EXPECT_EQ(c->CreateCopy(nullptr, &derived), QZ_OK);
    EXPECT_FLOAT_EQ(static_cast<QzCamera*>(derived)->GetFov(), 1.1f);
    QzObject* same = CreateQzCamera("same");
    EXPECT_EQ(c->CreateCopy(nullptr, &same), QZERR_INVALIDPARAMETER);
    // The qualified call skips virtual dispatch, so the difference is only what the camera adds to
    // its base class's size. A field added to that size changes this number.
    EXPECT_EQ(c->Notify(2, 0, 0) - c->Qz3dEntity::Notify(2, 0, 0), 32);
    for (QzObject* x : std::vector<QzObject*>{c, copy, viaContext, derived, same}) QzDestroyObject(x);
}

TEST_F(CamlightCameras, TargetMarkMovesWithTheTarget) {
    QzTargetCamera* t = CreateQzTargetCamera("t");
    Qz3dEntity* a = CreateQz3dEntity("a");
    Qz3dEntity* b = CreateQz3dEntity("b");
    EXPECT_EQ(t->GetTarget(), nullptr);
    t->SetTarget(a);
    EXPECT_EQ(t->GetTarget(), a);
    EXPECT_NE(a->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    // The refused call must change nothing: the old target stays, and the camera does not get the
    // mark itself.
    t->SetTarget(t);
    EXPECT_EQ(t->GetTarget(), a) << "the camera cannot target itself";
    EXPECT_EQ(t->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    // Changing targets has two halves, clearing the mark on the old entity and setting it on the
    // new one. Without the first, an entity that is no longer aimed at would stay marked.
    t->SetTarget(b);
    EXPECT_EQ(a->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    EXPECT_NE(b->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    EXPECT_NE(b->GetFlags() & QZENTITY_VISIBLE, 0u) << "other flags kept";
    t->SetTarget(nullptr);
    EXPECT_EQ(t->GetTargetId(), 0u);
    EXPECT_EQ(b->GetFlags() & QZENTITY_TARGETCAMERA, 0u);

    t->SetTarget(a);
    // Message 0 asks whether the object with the given id is in use here; only the current
    // target's id gets a 1, and QzIsObjectUsed must agree.
    EXPECT_EQ(t->Notify(0, a->GetID(), 0), 1);
    EXPECT_EQ(t->Notify(0, b->GetID(), 0), 0);
    EXPECT_EQ(QzIsObjectUsed(t, a), 1);
    EXPECT_EQ(t->Notify(2, 0, 0) - t->QzCamera::Notify(2, 0, 0), 4);
    // Deleting the target forgets it.
    QzDestroyObject(a);
    // The id is checked as well as the pointer, since a null pointer alone could also come from a
    // stale id that no longer resolves.
    EXPECT_EQ(t->GetTargetId(), 0u);
    EXPECT_EQ(t->GetTarget(), nullptr);
    QzDestroyObject(b);
    QzDestroyObject(t);
}

TEST_F(CamlightCameras, TargetStateChunkIsReadBackWithTheMark) {
    QzTargetCamera* t = CreateQzTargetCamera("t");
    Qz3dEntity* a = CreateQz3dEntity("a");
    Qz3dEntity* b = CreateQz3dEntity("b");
    t->SetTarget(a);
    t->SetFov(0.75f);
    // 0x400000 asks for the field of view part only, so this chunk has no target part, which goes
    // under 0x10000000.
    QzStateChunk* noTarget = t->SaveState(0x400000);
    noTarget->StartRead();
    EXPECT_EQ(noTarget->SeekIdentifier(0x10000000), 0);
    QzStateChunk* withTarget = t->SaveState(0x10000000 | 0x400000);
    QzStateChunk* saved = t->Save(nullptr, 0);
    // Aiming at another entity before reading makes both outcomes visible: the chunk without a
    // target must leave b, and the one with it must bring back a and move the mark along.
    t->SetTarget(b);
    t->ReadState(noTarget);
    EXPECT_EQ(t->GetTarget(), b) << "absent: unchanged";
    t->ReadState(withTarget);
    EXPECT_EQ(t->GetTarget(), a);
    EXPECT_EQ(b->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    EXPECT_NE(a->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    EXPECT_FLOAT_EQ(t->GetFov(), 0.75f) << "the camera part is read first";

    QzTargetCamera* u = CreateQzTargetCamera("u");
    // Load goes through the stored target too, so a second camera ends up aimed at the same entity
    // as the first.
    ASSERT_EQ(u->Load(saved), QZ_OK);
    EXPECT_EQ(u->GetTarget(), a);
    EXPECT_FLOAT_EQ(u->GetFov(), 0.75f);

    // Kept different on purpose: a chunk naming the camera itself as target
    // (another camera's, read into this one) leaves the target as it was, as
    // SetTarget does; a camera following itself would look at its own
    // position and take itself into scenes without end.
    QzTargetCamera* other = CreateQzTargetCamera("other");
    other->SetTarget(t);
    QzStateChunk* namesT = other->SaveState(0x10000000);
    ASSERT_NE(namesT, nullptr);
    // The refused target is not an error: the read still reports success, so a caller cannot learn
    // of it from the result.
    EXPECT_EQ(t->ReadState(namesT), QZ_OK);
    EXPECT_EQ(t->GetTarget(), a) << "the camera never targets itself";
    for (QzStateChunk* x : {noTarget, withTarget, saved, namesT}) DeleteQzStateChunk(x);
    for (QzObject* x : std::vector<QzObject*>{t, u, a, b, other}) QzDestroyObject(x);
}

// CreateCopy duplicates the target along with the camera, so that moving one camera's target does
// not swing the other. The new target is named after the copy with "_target" added.
TEST_F(CamlightCameras, CopiedTargetCameraNamedNMakesNTarget) {
    QzTargetCamera* t = CreateQzTargetCamera("t");
    Qz3dEntity* target = CreateQz3dEntity("aim");
    target->SetPosition(0.0f, 0.0f, 10.0f);
    t->SetTarget(target);
    t->SetFov(0.3f);

    QzObject* copy = nullptr;
    ASSERT_EQ(t->CreateCopy(const_cast<char*>("N"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    auto* tc = static_cast<QzTargetCamera*>(copy);
    EXPECT_EQ(tc->GetClassID(), QZCID_TARGETCAMERA);
    EXPECT_STREQ(tc->GetName(), "N");
    EXPECT_FLOAT_EQ(tc->GetFov(), 0.3f);
    Qz3dEntity* newTarget = tc->GetTarget();
    ASSERT_NE(newTarget, nullptr);
    EXPECT_NE(newTarget, target);
    EXPECT_STREQ(newTarget->GetName(), "N_target");
    EXPECT_EQ(newTarget->GetClassID(), QZCID_3DENTITY);
    EXPECT_NE(newTarget->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    EXPECT_EQ(t->GetTarget(), target) << "the source keeps its own target";
    WyVector p;
    // The z of 10 was set on the source's target only, so finding it here shows the target was
    // copied and not just created at the origin.
    newTarget->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.z, 10.0f);

    // A null name gives only the suffix.
    QzObject* unnamed = nullptr;
    ASSERT_EQ(t->CreateCopy(nullptr, &unnamed), QZ_OK);
    ASSERT_NE(static_cast<QzTargetCamera*>(unnamed)->GetTarget(), nullptr);
    EXPECT_STREQ(static_cast<QzTargetCamera*>(unnamed)->GetTarget()->GetName(), "_target");

    // Without a target the copy has none.
    QzTargetCamera* lone = CreateQzTargetCamera("lone");
    QzObject* loneCopy = nullptr;
    ASSERT_EQ(lone->CreateCopy(const_cast<char*>("L"), &loneCopy), QZ_OK);
    EXPECT_EQ(static_cast<QzTargetCamera*>(loneCopy)->GetTarget(), nullptr);
    // The lookup by name makes sure that no stray target entity was created for a copy whose
    // source had none.
    EXPECT_EQ(QzGetObjectByName("L_target"), nullptr);

    // A copy context copies nothing.
    QzObject* viaContext = nullptr;
    QzCopyContext ctx;
    ctx.target = &viaContext;
    // The call succeeds but leaves the pointer null, unlike the same call on a plain camera, so a
    // caller must test the pointer and not only the result.
    EXPECT_EQ(t->Copy(&ctx), QZ_OK);
    EXPECT_EQ(viaContext, nullptr);
    QzObject* same = CreateQzTargetCamera("same");
    EXPECT_EQ(t->CreateCopy(nullptr, &same), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(t->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);
    // The new target is a separate object and is destroyed by its own entry here, next to the copy
    // that aims at it.
    for (QzObject* x : std::vector<QzObject*>{t, target, copy, newTarget, unnamed, lone, loneCopy, same})
        QzDestroyObject(x);
}

TEST_F(CamlightCameras, TargetCameraTakesItsTargetIntoScenesWhateverTheDependencies) {
    QzTargetCamera* t = CreateQzTargetCamera("t");
    Qz3dEntity* a = CreateQz3dEntity("a");
    t->SetTarget(a);
    // The target must be set before this call. The helper passes 0 as the second argument when
    // adding and when removing, so the target has to follow without being asked for.
    camlighttest::ExpectTargetFollowsScene(t, a);
    QzDestroyObject(t);
    QzDestroyObject(a);
}
