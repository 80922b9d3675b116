// Render contexts and the render manager on the OpenGL render engine:
// set-up, the lists of attached objects, notifications, clear-all, sort
// functions, post-sprite callbacks and the scene and device settings.
#include <gtest/gtest.h>

#include <cstring>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzTexture.h"
#include "RenderTestSupport.h"
#include "WyColor.h"
#include "Wy3D/Wy3DRecords.h"
#include "win/winuser.h"

namespace {

// Gives each test a started engine and one context on its 64 x 48 window. There is no TearDown
// that uses rc_, so a test may destroy the context itself, but must not use the pointer
// afterwards.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        rc_ = engine_.Context();
        ASSERT_NE(rc_, nullptr);
    }
    rendertest::Engine engine_{64, 48};
    QzRenderContext* rc_ = nullptr;
};

using RenderManagerTest = RenderContextTest;

}  // namespace

// Checks the state of a context straight after creation. The tests below build on these values,
// such as the default options of 11 that clear-all has to bring back.
TEST_F(RenderManagerTest, CreatedContextIsListedBoundAndActive) {
    QzRenderManager* rm = QzGetRenderManager();
    EXPECT_EQ(rm->GetRenderContextCount(), 1);
    EXPECT_EQ(rm->GetRenderContext(0), rc_);
    // An index just past the end and a negative one both answer null, so callers may probe without
    // checking the count first.
    EXPECT_EQ(rm->GetRenderContext(1), nullptr);
    EXPECT_EQ(rm->GetRenderContext(-1), nullptr);
    EXPECT_EQ(rc_->GetClassID(), QZCID_RENDERCONTEXT);
    EXPECT_STREQ(rc_->GetName(), "Test Context");
    EXPECT_EQ(rc_->IsActive(), 1);
    EXPECT_EQ(rc_->GetCurrentRenderOptions(), 11u);
    EXPECT_EQ(rc_->GetWindowHandle(), engine_.Window());
    EXPECT_EQ(rc_->IsFullScreen(), 0);
    // The window's user data holds the whole 64-bit pointer.
    EXPECT_EQ(QzGetRenderContextOfWindow(engine_.Window()), rc_);
    // The device and the scene lead back to their context as well, so code that is handed only one
    // of them can still find it.
    EXPECT_EQ(WyDeviceToQzRenderContext(rc_->GetDevice()), rc_);
    EXPECT_EQ(WySceneToQzRenderContext(rc_->GetScene()), rc_);
    EXPECT_EQ(rc_->GetWidth(), 64);
    EXPECT_EQ(rc_->GetHeight(), 48);
    ASSERT_NE(rc_->GetViewpoint(), nullptr);
    ASSERT_NE(rc_->GetBackgroundMaterial(), nullptr);
    EXPECT_EQ(rc_->GetBackgroundMaterial()->GetBeObjectFlags() & 0x400u, 0x400u);
    EXPECT_EQ(rc_->GetAmbientLight(), RGBAFTOCOLOR(0.3f, 0.3f, 0.3f, 0.0f));
    EXPECT_EQ(rc_->GetAttachedCamera(), nullptr);
}

TEST_F(RenderManagerTest, ContextsAreListedInCreationOrder) {
    HWND hwnd = rendertest::NewWindow(32, 32);
    QZRECT rect{0, 0, 32, 32};
    QzRenderManager* rm = QzGetRenderManager();
    QzRenderContext* second = rm->CreateRenderContext(rect, hwnd, "second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(rm->GetRenderContextCount(), 2);
    EXPECT_EQ(rm->GetRenderContext(0), rc_);
    EXPECT_EQ(rm->GetRenderContext(1), second);
    // The context goes before its window, because destroying a context also clears the window's
    // user data.
    EXPECT_EQ(rm->DestroyRenderContext(second), QZ_OK);
    EXPECT_EQ(rm->GetRenderContext(0), rc_);
    DestroyWindow(hwnd);
}

TEST_F(RenderManagerTest, DestroyingClearsTheWindowAndTheObjects) {
    // The ids are read first, since the pointers are no longer valid after the destruction.
    // Looking an id up then shows whether the object is gone: the viewpoint and the background
    // material go with their context.
    QZ_ID viewpoint = rc_->GetViewpoint()->GetID();
    QZ_ID background = rc_->GetBackgroundMaterial()->GetID();
    QZ_ID id = rc_->GetID();
    EXPECT_EQ(QzGetRenderManager()->DestroyRenderContext(rc_), QZ_OK);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(QzGetObject(viewpoint), nullptr);
    EXPECT_EQ(QzGetObject(background), nullptr);
    EXPECT_EQ(QzGetRenderManager()->GetRenderContextCount(), 0);
    EXPECT_EQ(GetWindowLongPtr(engine_.Window(), GWL_USERDATA), 0);
}

// RemoveRenderContext only takes a context out of the list and leaves the object alive, while
// DestroyRenderContext accepts nothing but listed contexts. Whoever removes a context therefore
// has to destroy it through the object manager, as the last line does.
TEST_F(RenderManagerTest, DestroyOutsideTheListIsRefused) {
    QzRenderManager* rm = QzGetRenderManager();
    EXPECT_EQ(rm->DestroyRenderContext(nullptr), QZERR_INVALIDPARAMETER);
    rm->RemoveRenderContext(rc_);
    EXPECT_EQ(rm->GetRenderContextCount(), 0);
    EXPECT_EQ(rm->DestroyRenderContext(rc_), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzGetObject(rc_->GetID()), rc_) << "a context out of the list is not destroyed";
    rm->RemoveRenderContext(nullptr);
    QzDestroyObject(rc_);
}

// A null target texture makes the creation fail. The count stays at the fixture's one context, and
// the lookup by name shows that no half-made object remains.
TEST_F(RenderManagerTest, FailedCreationsReturnNullAndLeaveTheCount) {
    QzRenderManager* rm = QzGetRenderManager();
    EXPECT_EQ(rm->CreateRenderContext(static_cast<QzTexture*>(nullptr), 32, 32, 32, "none"), nullptr);
    EXPECT_EQ(rm->GetRenderContextCount(), 1);
    EXPECT_EQ(QzGetObjectByName("none"), nullptr) << "the failed context is deleted";
}

// A plain TEST without the fixture, so no engine is started and the creation has no render engine
// to work with. The user data must be zero again afterwards, or the window would point at a
// deleted context.
TEST(RenderManagerUnbound, NoRenderEngineMeansNoContext) {
    HWND hwnd = rendertest::NewWindow(32, 32);
    QZRECT rect{0, 0, 32, 32};
    EXPECT_EQ(QzGetRenderManager()->CreateRenderContext(rect, hwnd, "lost"), nullptr);
    EXPECT_EQ(QzGetRenderManager()->GetRenderContextCount(), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_USERDATA), 0) << "the deleted context leaves the window";
    DestroyWindow(hwnd);
}

TEST_F(RenderManagerTest, NotificationHookAnswers) {
    QzRenderManager* rm = QzGetRenderManager();
    QzObject* other = CreateQzObject("plain");
    // The question whether an object is used has three answers: 1 for a listed context, "unused"
    // for an existing object that no context holds, and 0 for an id without an object. With an
    // empty list the answer is 0 even for an existing object, as checked at the end.
    EXPECT_EQ(rm->Notify(QZNOTIFY_ISUSED, rc_->GetID(), 0), 1);
    EXPECT_EQ(rm->Notify(QZNOTIFY_ISUSED, other->GetID(), 0), QZERR_NOTIFICATIONUNUSED);
    EXPECT_EQ(rm->Notify(QZNOTIFY_ISUSED, 999999, 0), 0);
    EXPECT_EQ(rm->Notify(QZNOTIFY_GETSIZE, 0, 0), 12 + 20);
    EXPECT_EQ(rm->Notify(QZNOTIFY_MOVE, 0, 0), QZERR_NOTIFICATIONUNUSED);
    // A deletion notice for an object that is not a context must leave the list alone, hence the
    // count after it.
    EXPECT_EQ(rm->Notify(QZNOTIFY_DELETE, other->GetID(), 1), QZERR_NOTIFICATIONUNUSED);
    EXPECT_EQ(rm->GetRenderContextCount(), 1);
    // Destroying a listed context through the object manager takes it out.
    QzDestroyObject(rc_);
    EXPECT_EQ(rm->GetRenderContextCount(), 0);
    EXPECT_EQ(rm->Notify(QZNOTIFY_ISUSED, other->GetID(), 0), 0) << "empty list";
    QzDestroyObject(other);
}

// A camera and a light are also 3D entities, so each is kept in two lists. With the plain entity
// that makes three 3D entities, but one camera and one light.
TEST_F(RenderContextTest, ObjectsGoToTheListsOfTheirKind) {
    QzCamera* camera = CreateQzCamera("cam");
    QzLight* light = CreateQzLight("light");
    Qz3dEntity* entity = CreateQz3dEntity("ent");
    Qz2dEntity* sprite = CreateQz2dEntity("2d");
    QzObject* plain = CreateQzObject("plain");
    // The plain object and the null pointer belong to no list and are ignored without an error.
    for (QzObject* o : {static_cast<QzObject*>(camera), static_cast<QzObject*>(light), static_cast<QzObject*>(entity),
                        static_cast<QzObject*>(sprite), plain, static_cast<QzObject*>(nullptr)})
        rc_->AddObject(o);
    rc_->AddObject(entity);  // once only
    rc_->AddObject(sprite);
    EXPECT_EQ(rc_->Get3dEntityCount(), 3);
    EXPECT_EQ(rc_->GetCameraCount(), 1);
    EXPECT_EQ(rc_->GetLightCount(), 1);
    EXPECT_EQ(rc_->GetSpriteCount(), 1);
    EXPECT_EQ(rc_->GetSprite(0), sprite);
    for (QzObject* o : {static_cast<QzObject*>(camera), static_cast<QzObject*>(light), static_cast<QzObject*>(entity),
                        static_cast<QzObject*>(sprite)}) {
        EXPECT_EQ(rc_->IsObjectAttached(o), 1) << o->GetName();
        EXPECT_EQ(rc_->Notify(QZNOTIFY_ISUSED, o->GetID(), 0), 1) << o->GetName();
    }
    EXPECT_EQ(rc_->IsObjectAttached(plain), 0);
    EXPECT_EQ(rc_->Notify(QZNOTIFY_ISUSED, plain->GetID(), 0), 0);

    // With derived set, subclasses count too: QZCID_OBJECT finds 3 entities + 1 sprite = 4.
    // Without it the class must match exactly, so QZCID_3DENTITY finds only the plain entity, and
    // QZCID_SPRITE finds nothing because the 2D object is a plain 2D entity.
    struct Case {
        QZ_CLASSID cid;
        int derived;
        int count;
    } cases[] = {{QZCID_OBJECT, 1, 4},   {QZCID_3DENTITY, 1, 3}, {QZCID_CAMERA, 1, 1}, {QZCID_LIGHT, 1, 1},
                 {QZCID_2DENTITY, 1, 1}, {QZCID_3DENTITY, 0, 1}, {QZCID_LIGHT, 0, 1},  {QZCID_SPRITE, 0, 0},
                 {QZCID_2DENTITY, 0, 1}, {QZCID_MATERIAL, 1, 0}};
    for (const Case& c : cases) {
        QzObjectArray list;
        EXPECT_EQ(rc_->ComputeObjectList(&list, c.cid, c.derived), QZ_OK);
        EXPECT_EQ(list.GetCount(), c.count) << "class " << c.cid << " derived " << c.derived;
    }
    EXPECT_EQ(rc_->ComputeObjectList(nullptr, QZCID_OBJECT, 1), QZERR_INVALIDPARAMETER);

    // Removing the light takes it out of both of its lists, so the 3D entities drop from 3 to 2.
    rc_->RemoveObject(light);
    rc_->RemoveObject(sprite);
    EXPECT_EQ(rc_->GetLightCount(), 0);
    EXPECT_EQ(rc_->Get3dEntityCount(), 2);
    EXPECT_EQ(rc_->GetSpriteCount(), 0);
    rc_->DetachAll();
    EXPECT_EQ(rc_->Get3dEntityCount() + rc_->GetCameraCount() + rc_->GetSpriteCount(), 0);
}

TEST_F(RenderContextTest, RootsAndHierarchies) {
    Qz3dEntity* root = CreateQz3dEntity("root");
    Qz3dEntity* child = CreateQz3dEntity("child");
    Qz3dEntity* grandchild = CreateQz3dEntity("grandchild");
    child->SetParent(root);
    grandchild->SetParent(child);
    rc_->AddObjectWithHierarchy(root);
    EXPECT_EQ(rc_->Get3dEntityCount(), 3);
    QzObjectArray roots;
    // The context is put in first only as a marker. It is still there afterwards, so the call adds
    // to the given list without emptying it, and the count of 2 is this marker plus the one entity
    // without a parent.
    roots.InsertRear(rc_);
    EXPECT_EQ(rc_->ComputeRootObjects(&roots), QZ_OK);
    ASSERT_EQ(roots.GetCount(), 2);
    EXPECT_EQ(roots.PositionFind(0), root) << "roots go to the front";
    EXPECT_EQ(rc_->ComputeRootObjects(nullptr), QZERR_INVALIDPARAMETER);
}

// QzDestroyObject notifies the context, which drops its pointers at once. The camera has to vanish
// from three places: the camera list, the 3D entity list and the attached camera.
TEST_F(RenderContextTest, DeletedObjectsLeaveTheListsAndTheAttachedCamera) {
    QzCamera* camera = CreateQzCamera("cam");
    Qz2dEntity* sprite = CreateQz2dEntity("2d");
    rc_->AddObject(camera);
    rc_->AddObject(sprite);
    rc_->AttachViewpointToCamera(camera);
    EXPECT_EQ(rc_->GetAttachedCamera(), camera);
    QzDestroyObject(sprite);
    EXPECT_EQ(rc_->GetSpriteCount(), 0);
    QzDestroyObject(camera);
    EXPECT_EQ(rc_->GetCameraCount(), 0);
    EXPECT_EQ(rc_->Get3dEntityCount(), 0);
    EXPECT_EQ(rc_->GetAttachedCamera(), nullptr);
    EXPECT_EQ(rc_->Notify(QZNOTIFY_DELETE, rc_->GetID(), QZCID_RENDERCONTEXT), 0) << "itself";
}

TEST_F(RenderContextTest, RemovingTheAttachedCameraDetachesTheViewpoint) {
    // Counts what the render engine's own scene holds, which is separate from the context's lists.
    // The test compares with the count taken before, so it does not depend on what a new scene
    // already contains.
    auto objectsInScene = [this] { return QzRenderFunctions().WyScene_GetObjectCount(rc_->GetScene()); };
    const int before = objectsInScene();
    QzCamera* camera = CreateQzCamera("cam");
    rc_->AddObject(camera);
    EXPECT_EQ(objectsInScene(), before + 1);
    camera->MarkSettingsUpToDate(1);
    rc_->AttachViewpointToCamera(camera);
    EXPECT_EQ(camera->AreSettingsUpToDate(), 0) << "attaching asks for the settings again";
    // Attaching null does not detach: the old camera stays attached. Here it takes the removal
    // from the context to clear it.
    rc_->AttachViewpointToCamera(nullptr);
    EXPECT_EQ(rc_->GetAttachedCamera(), camera);
    rc_->RemoveObject(camera);
    EXPECT_EQ(rc_->GetAttachedCamera(), nullptr);
    EXPECT_EQ(objectsInScene(), before) << "the render scene lets the camera go too";
}

TEST_F(RenderContextTest, CheckNotificationCleansTheLists) {
    Qz3dEntity* entity = CreateQz3dEntity("ent");
    rc_->AddObject(entity);
    // Because no notice is sent, the context still counts a pointer to a deleted entity. Until the
    // check notification has run, the entry must not be followed.
    QzDeleteObject(entity);  // no notifications
    EXPECT_EQ(rc_->Get3dEntityCount(), 1);
    rc_->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(rc_->Get3dEntityCount(), 0);

    // A deletion notice about an object already gone cleans the lists too.
    Qz2dEntity* sprite = CreateQz2dEntity("2d");
    rc_->AddObject(sprite);
    // The id has to be read before the deletion, as the notice below needs it when the sprite no
    // longer exists.
    const QZ_ID id = sprite->GetID();
    QzDeleteObject(sprite);
    EXPECT_EQ(rc_->Notify(QZNOTIFY_DELETE, id, QZCID_2DENTITY), 0);
    EXPECT_EQ(rc_->GetSpriteCount(), 0);
}

// The fixed part is 16 + 124 bytes plus the length of the name. For the bare context that is 16 +
// 4 + 124 = 144 exactly, since it has no device or scene. The fixture's context must exceed 16 +
// 12 + 124 = 152, as its device and scene are added.
TEST_F(RenderContextTest, SizeCountsDeviceAndScene) {
    const int size = rc_->Notify(QZNOTIFY_GETSIZE, 0, 0);
    EXPECT_GT(size, 16 + static_cast<int>(std::strlen(rc_->GetName())) + 124);
    auto* bare = new QzRenderContext("bare");
    EXPECT_EQ(bare->Notify(QZNOTIFY_GETSIZE, 0, 0), 16 + 4 + 124);
    QzDestroyObject(bare);
}

// Copying and reading a state report that they are not implemented, and saving returns null,
// whereas Load succeeds without doing anything that needs its argument.
TEST_F(RenderContextTest, NeverCopiedOrSaved) {
    QzObject* target = nullptr;
    EXPECT_EQ(rc_->CreateCopy(const_cast<char*>("x"), &target), QZERR_NOTIMPLEMENTED);
    EXPECT_EQ(rc_->Copy(nullptr), QZERR_NOTIMPLEMENTED);
    EXPECT_EQ(rc_->SaveState(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(rc_->ReadState(nullptr), QZERR_NOTIMPLEMENTED);
    EXPECT_EQ(rc_->Load(nullptr), QZ_OK);
}

TEST_F(RenderContextTest, ClearAllEmptiesEveryContextAndResetsOptions) {
    QzRenderContext* second =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 32, 32}, rendertest::NewWindow(32, 32), "second");
    ASSERT_NE(second, nullptr);
    for (QzRenderContext* rc : {rc_, second}) {
        rc->AddObject(CreateQz3dEntity("e"));
        rc->AddObject(CreateQz2dEntity("s"));
        // Options of 0 differ from the default, so the 11 found after clear-all must come from the
        // reset.
        rc->SetCurrentRenderOptions(0);
    }
    QzClearAll();
    // Clear-all empties the contexts but does not destroy them, so both pointers stay valid. This
    // is an ASSERT because the loop below goes on to use them.
    ASSERT_EQ(QzGetRenderManager()->GetRenderContextCount(), 2);
    for (QzRenderContext* rc : {rc_, second}) {
        EXPECT_EQ(rc->Get3dEntityCount(), 0);
        EXPECT_EQ(rc->GetSpriteCount(), 0);
        EXPECT_EQ(rc->GetCurrentRenderOptions(), 11u);
        EXPECT_NE(rc->GetViewpoint(), nullptr) << "a window context keeps its viewpoint";
    }
}

namespace {
// The sort functions do nothing, because the tests only register them and read the scene's table
// back. No frame is drawn with them.
void SortA(WyArray*, WyDevice*, WyScene*, void*) {}
void SortB(WyArray*, WyDevice*, WyScene*, void*) {}

// Reads the render scene's own description, so the sort tests check the table the engine uses and
// not just the return values.
WySceneDesc SceneDesc(QzRenderContext* rc) {
    WySceneDesc d{};
    auto get = QzRenderFunctions().WyScene_GetSceneDesc;
    get(rc->GetScene(), &d);
    return d;
}
}  // namespace

// An entry is a pair of function and argument, so one function may fill all 16 places with 16
// different arguments. Only the addresses of args matter; the values are never read.
TEST_F(RenderContextTest, SixteenSortFunctionsAtMostNoDuplicates) {
    int args[17];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rc_->AddSortFunction(SortA, &args[i]), 1) << i;
    EXPECT_EQ(rc_->AddSortFunction(SortA, &args[16]), 0) << "a seventeenth";
    rc_->RemoveSortFunction(SortA, &args[3]);
    WySceneDesc d = SceneDesc(rc_);
    // Removing entry 3 leaves 16 - 1 = 15, closes the gap and clears the last place, so the table
    // has no holes.
    EXPECT_EQ(d.SortCount, 15);
    EXPECT_EQ(d.SortArguments[3], &args[4]) << "later pairs move down";
    EXPECT_EQ(d.SortFunctions[15], nullptr);
    EXPECT_EQ(d.SortArguments[15], nullptr);
    // With 15 entries there is room, so this refusal can only come from the pair being present
    // already. The next call takes the last place, and removing an absent pair then leaves the
    // count at 16.
    EXPECT_EQ(rc_->AddSortFunction(SortA, &args[0]), 0) << "a duplicate pair";
    EXPECT_EQ(rc_->AddSortFunction(SortB, &args[0]), 1) << "another function, same argument";
    rc_->RemoveSortFunction(SortB, &args[5]);  // absent
    EXPECT_EQ(SceneDesc(rc_).SortCount, 16);
}

namespace {
// Callbacks log the number behind their argument here. The log is shared by the whole file, so a
// test that draws twice clears it in between.
std::vector<int> gCalls;
void Note(QzRenderContext*, void* arg) { gCalls.push_back(*static_cast<int*>(arg)); }
// Unregisters itself while the context is going through its callbacks, so the context has to cope
// with the list shrinking in the middle of a draw.
void NoteAndLeave(QzRenderContext* rc, void* arg) {
    gCalls.push_back(*static_cast<int*>(arg));
    rc->RemovePostSpriteRenderCallBack(NoteAndLeave, arg);
}
}  // namespace

TEST_F(RenderContextTest, PostSpriteCallbacksRunInRegistrationOrder) {
    int one = 1, two = 2, three = 3;
    rc_->AddPostSpriteRenderCallBack(Note, &one);
    rc_->AddPostSpriteRenderCallBack(NoteAndLeave, &two);
    // Neither the repeated pair nor the null function is stored, so five calls leave three
    // callbacks.
    rc_->AddPostSpriteRenderCallBack(Note, &one);  // duplicate
    rc_->AddPostSpriteRenderCallBack(nullptr, &three);
    rc_->AddPostSpriteRenderCallBack(Note, &three);
    EXPECT_EQ(rc_->GetPostSpriteRenderCallBackCount(), 3);
    ASSERT_EQ(rc_->DrawScene(), QZ_OK);
    // The 3 in the log shows that the callback after the self-removing one was not skipped. The
    // count then falls from 3 to 2.
    EXPECT_EQ(gCalls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rc_->GetPostSpriteRenderCallBackCount(), 2);
    // Both function and argument must match for a removal: Note is registered, but not with this
    // argument, so nothing is taken out.
    rc_->RemovePostSpriteRenderCallBack(Note, &two);  // absent
    rc_->RemovePostSpriteRenderCallBack(Note, &one);
    rc_->RemovePostSpriteRenderCallBack(Note, &three);
    EXPECT_EQ(rc_->GetPostSpriteRenderCallBackCount(), 0);
    gCalls.clear();
    rc_->DrawScene();
    EXPECT_TRUE(gCalls.empty());
}

// Values are set through the context and read back from it. The ambient light can be given as one
// packed colour or as three floats; the float form stores an alpha of 0.
TEST_F(RenderContextTest, SceneSettingsRoundTrip) {
    rc_->SetAmbientLight(0x00102030u);
    EXPECT_EQ(rc_->GetAmbientLight(), 0x00102030u);
    rc_->SetAmbientLight(1.0f, 0.0f, 0.5f);
    EXPECT_EQ(rc_->GetAmbientLight(), RGBAFTOCOLOR(1.0f, 0.0f, 0.5f, 0.0f));
    rc_->SetFogMode(WYFOG_LINEAR);
    rc_->SetFogStart(2.0f);
    rc_->SetFogEnd(50.0f);
    rc_->SetFogDensity(0.25f);
    rc_->SetFogColor(0xFF336699u);
    EXPECT_EQ(rc_->GetFogMode(), WYFOG_LINEAR);
    EXPECT_EQ(rc_->GetFogStart(), 2.0f);
    EXPECT_EQ(rc_->GetFogEnd(), 50.0f);
    EXPECT_EQ(rc_->GetFogDensity(), 0.25f);
    EXPECT_EQ(rc_->GetFogColor(), 0xFF336699u);
}

TEST_F(RenderContextTest, DeviceSettingsRoundTrip) {
    QZRECT clip{4, 6, 40, 30};
    rc_->SetClipRect(&clip);
    QZRECT got{};
    rc_->GetClipRect(&got);
    EXPECT_EQ(got.left, 4);
    EXPECT_EQ(got.top, 6);
    EXPECT_EQ(got.right, 40);
    EXPECT_EQ(got.bottom, 30);
    QZRECT extents{1, 2, 3, 4};
    rc_->SetCurrentExtents(&extents);
    rc_->GetCurrentExtents(&got);
    EXPECT_EQ(got.left + got.top + got.right + got.bottom, 10);
    rc_->SetGlobalRenderMode(WYSHADETYPE_FLAT, 0, 1);
    // The variables start with the opposite of what was set, so the checks fail if the call leaves
    // them untouched.
    WyShadeType shade = WYSHADETYPE_GOURAUD;
    int texturing = 1, wireframe = 0;
    rc_->GetGlobalRenderMode(&shade, &texturing, &wireframe);
    EXPECT_EQ(shade, WYSHADETYPE_FLAT);
    EXPECT_EQ(texturing, 0);
    EXPECT_EQ(wireframe, 1);
    EXPECT_EQ(rc_->GetDirectXInfo(), nullptr);
    EXPECT_EQ(rc_->GetTargetTexture(), nullptr);
    EXPECT_EQ(rc_->Resize(80, 60), QZ_OK);
    EXPECT_EQ(rc_->GetWidth(), 80);
    EXPECT_EQ(rc_->GetHeight(), 60);
    EXPECT_EQ(rc_->StopFullScreen(), QZ_OK) << "not in full screen";
    // Without a device each of them does nothing.
    auto* bare = new QzRenderContext("bare");
    bare->SetClipRect(&clip);
    bare->GetClipRect(&got);
    EXPECT_EQ(bare->GetWidth(), 0);
    EXPECT_EQ(bare->Resize(10, 10), QZERR_INVALIDRENDERCONTEXT);
    // The call reports success although nothing was switched, so the return value alone does not
    // tell whether the context is in full screen; IsFullScreen does.
    EXPECT_EQ(bare->GoFullScreen(640, 480, 32, 0), QZ_OK);
    EXPECT_EQ(bare->IsFullScreen(), 0);
    EXPECT_EQ(bare->GetDirectXInfo(), nullptr);
    QzObjectArray list;
    // The two errors are kept apart: a missing device makes the context invalid, while a null list
    // on a working context is an invalid parameter.
    EXPECT_EQ(bare->RectPick(QZRECT{0, 0, 4, 4}, &list, 0), QZERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(rc_->RectPick(QZRECT{0, 0, 4, 4}, nullptr, 0), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(bare->Pick(1, 1, nullptr), nullptr);
    // Setting a state returns 1 when it reached a device and 0 when there is none.
    EXPECT_EQ(bare->SetState(WYRENDERSTATE_ZENABLE, 1), 0);
    EXPECT_EQ(bare->GetState(WYRENDERSTATE_ZENABLE), 0u);
    QzDestroyObject(bare);
}

// The state is switched off and on again, with a read after each step, so a getter with a fixed
// answer could not pass, whatever the starting value is.
TEST_F(RenderContextTest, StatesAndMatricesReachTheDevice) {
    EXPECT_EQ(rc_->SetState(WYRENDERSTATE_ZENABLE, 0), 1);
    EXPECT_EQ(rc_->GetState(WYRENDERSTATE_ZENABLE), 0u);
    EXPECT_EQ(rc_->SetState(WYRENDERSTATE_ZENABLE, 1), 1);
    EXPECT_EQ(rc_->GetState(WYRENDERSTATE_ZENABLE), 1u);
    WyMatrix m;
    m.m[3][0] = 7.0f;
    EXPECT_EQ(rc_->SetWorldTransformationMatrix(&m), 1);
    WyMatrix back;
    EXPECT_EQ(rc_->GetWorldTransformationMatrix(&back), 1);
    EXPECT_EQ(back.m[3][0], 7.0f);
}

// A context can draw into a texture in place of a window, and then it has no window handle. The
// two know each other, and the context cannot outlive its target: destroying the texture destroys
// the context and takes it off the manager's list, from 2 contexts to 1.
TEST_F(RenderContextTest, DeletingTheTargetTextureDestroysATextureContext) {
    QzTexture* target = rendertest::SolidTexture("target", 0xFF000000u);
    ASSERT_NE(target, nullptr);
    QzRenderContext* onTexture = QzGetRenderManager()->CreateRenderContext(target, 2, 2, 32, "on texture");
    ASSERT_NE(onTexture, nullptr);
    EXPECT_EQ(onTexture->GetTargetTexture(), target);
    EXPECT_EQ(onTexture->GetWindowHandle(), nullptr);
    EXPECT_EQ(target->IsTargetOfRenderContext(), onTexture);
    // Kept because onTexture is no longer valid once the texture is destroyed; only the id can
    // still be looked up.
    QZ_ID id = onTexture->GetID();
    EXPECT_EQ(QzGetRenderManager()->GetRenderContextCount(), 2);
    QzDestroyObject(target);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(QzGetRenderManager()->GetRenderContextCount(), 1);
    EXPECT_EQ(QzGetRenderManager()->GetRenderContext(0), rc_);
}
