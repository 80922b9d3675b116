// The Rotate tool driven as the action manager drives it: a press on the
// selection, mouse motion, a release or a right press; the turns read back
// from the engine against the same turns made directly.
#include <cmath>

#include "Layout3DFixture.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "uikit/UIKButton.h"
#include "WyMatrix.h"

using l3dtest::FinishAtOnce;
using l3dtest::Layout;

namespace {

class Rotate : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        app.actions->DeleteAction("Select");
        app.actions->CreateAction("Select", "", "", FinishAtOnce, 1, nullptr, 0);
        QzRenderContext* rc = GiveContext(320, 240);
        auto* camera = static_cast<QzCamera*>(QzGetObject(editor->m_frontCameraId));
        rc->AttachViewpointToCamera(camera);
        view->SetCameraId(camera->GetID());
    }
    void Start(int axes, int reference = 1) {
        editor->m_toolAxisMask[kToolRotate] = axes;
        editor->m_toolReference[kToolRotate] = reference;
        ASSERT_EQ(editor->SetCurrentTool(kToolRotate, 11, 0), 0);
        Pass();
    }
    void Pass() { app.actions->ProcessActions(); }
    void Press(Qz3dEntity* on) {
        editor->m_picked3dEntityId = on->GetID();
        editor->m_picked3dEntitySelected = editor->m_selection->IDFind(on->GetID()) ? 1 : 0;
        editor->m_mouseButtons = 1;
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = 0;
        Pass();
    }
    // The mouse moved by (dx, dy) pixels; the deltas are previous minus
    // current position.
    void Drag(int dx, int dy) {
        editor->m_mouseDeltaX = -dx;
        editor->m_mouseDeltaY = -dy;
        Pass();
    }
    static WyMatrix World(Qz3dEntity* e) {
        WyMatrix m;
        e->GetWorldMatrix(m);
        return m;
    }
    // The matrix of an entity at `at` turned by `angle` about a world axis.
    WyMatrix Turned(WyVector at, WyVector axis, float angle) {
        Qz3dEntity* ref = CreateQz3dEntity("Reference");
        ref->SetPosition(&at);
        ref->Rotate(&axis, angle, nullptr, 0);
        WyMatrix m = World(ref);
        QzDestroyObject(ref);
        return m;
    }
    static void ExpectNear(const WyMatrix& a, const WyMatrix& b, float tolerance = 1e-4f) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    }
    static void ExpectSame(const WyMatrix& a, const WyMatrix& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
    }
};

TEST_F(Rotate, AFullWidthDragAboutXTurnsByTheStep) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(2, 0, 0));
    editor->m_selection->InsertRear(cube);
    Start(1);
    EXPECT_EQ(host.action, "Select or Rotate Objects");
    Press(cube);
    EXPECT_EQ(host.action, "Rotating Objects");
    Drag(320, 0);
    ExpectNear(World(cube), Turned(WyVector(2, 0, 0), WyVector(1, 0, 0), 5.0f));
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(cube->GetParent(), nullptr);
    ExpectNear(World(cube), Turned(WyVector(2, 0, 0), WyVector(1, 0, 0), 5.0f));
}

TEST_F(Rotate, EachAxisAndPlaneTurnsAboutItsAxes) {
    struct Case {
        int mask, dx, dy;
        WyVector axis;
    };
    // A tenth of the width or height at step 5 is half a radian.
    const Case cases[] = {{2, 32, 0, WyVector(0, 1, 0)}, {4, 0, 24, WyVector(0, 0, 1)}, {3, 32, 0, WyVector(0, 1, 0)},
                          {3, 0, 24, WyVector(1, 0, 0)}, {5, 32, 0, WyVector(1, 0, 0)}, {5, 0, 24, WyVector(0, 0, 1)},
                          {6, 0, 24, WyVector(0, 1, 0)}, {6, 32, 0, WyVector(0, 0, 1)}};
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    Start(1);
    for (const Case& c : cases) {
        WyMatrix identity;
        Wy3DMatrixIdentity(&identity);
        cube->SetWorldMatrix(identity, 0);
        editor->m_toolAxisMask[kToolRotate] = c.mask;
        Press(cube);
        Drag(c.dx, c.dy);
        ExpectNear(World(cube), Turned(WyVector(0, 0, 0), c.axis, 0.5f));
        editor->m_mouseButtons = 0;
        Pass();
    }
}

TEST_F(Rotate, ARightPressPutsEveryMatrixBackBodyPartsIncluded) {
    for (int eachByItself = 0; eachByItself < 2; ++eachByItself) {
        QzCharacter* hero = Add(CreateQzCharacter("Hero"));
        QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
        hero->AddBodyPart(arm);
        arm->SetParent(hero, 1);
        WyVector at(3.25f, -1.5f, 7), armAt(4, 0.5f, 7.5f);
        hero->SetPosition(&at);
        arm->SetPosition(&armAt);
        Qz3dEntity* cube = Cube("Cube", 1, WyVector(-2, 1, 0.75f));
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(hero);
        editor->m_selection->InsertRear(cube);
        const WyMatrix heroBefore = World(hero), armBefore = World(arm), cubeBefore = World(cube);
        if (eachByItself == 0) Start(3);
        editor->m_shiftDown = eachByItself;
        Press(cube);
        Drag(40, -30);
        Drag(13, 7);
        ASSERT_NE(World(arm).m[3][0], armBefore.m[3][0]);
        editor->m_mouseButtons = 3;
        Pass();
        ExpectSame(World(hero), heroBefore);
        ExpectSame(World(arm), armBefore);
        ExpectSame(World(cube), cubeBefore);
        EXPECT_EQ(hero->GetParent(), nullptr);
        EXPECT_EQ(arm->GetParent(), hero);
        EXPECT_EQ(editor->m_mouseButtons, 0);
        if (eachByItself) {
            EXPECT_EQ(host.x, "N/A");
            EXPECT_EQ(host.z, "N/A");
        }
    }
}

TEST_F(Rotate, SeveralEachByItselfShowNotApplicableAndTurnInPlace) {
    Qz3dEntity* a = Cube("A", 1, WyVector(5, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(-5, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    Start(2);
    uiktest::Recorder* turned = Listen(17);
    editor->m_shiftDown = 1;
    Press(a);
    Drag(32, 0);
    EXPECT_EQ(host.x, "N/A");
    EXPECT_EQ(host.y, "N/A");
    EXPECT_EQ(host.z, "N/A");
    ExpectNear(World(a), Turned(WyVector(5, 0, 0), WyVector(0, 1, 0), 0.5f));
    ExpectNear(World(b), Turned(WyVector(-5, 0, 0), WyVector(0, 1, 0), 0.5f));
    // Without real-time notifications they go out once, at the release.
    EXPECT_EQ(turned->heard, 0);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(turned->heard, 2);
}

TEST_F(Rotate, TogetherAboutTheCentreOfTheSelection) {
    Qz3dEntity* a = Cube("A", 1, WyVector(6, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(-2, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    Start(2);
    Press(a);
    // Half a turn about Y through the centre (2, 0, 0) swaps the two places.
    Drag(static_cast<int>(std::lround(320 * 3.14159265f / 5)), 0);
    WyVector pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    EXPECT_NEAR(pa.x, -2, 1e-2);
    EXPECT_NEAR(pb.x, 6, 1e-2);
}

// The X axis of each referential: a single object's own ("Local", and
// "Parent", the pivot that takes its placement), the world's, the view
// camera's and the reference grid's.
TEST_F(Rotate, EachReferentialTurnsAboutItsOwnAxes) {
    struct Case {
        int reference;
        const char* about;  // whose axes; none: the world's
    };
    const Case cases[] = {{0, "Cube"}, {1, nullptr}, {2, "camera"}, {3, "Cube"}, {4, "grid"}};
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(1, 2, 3));
    // The view looks through a camera turned away from the world axes.
    QzCamera* camera = Add(CreateQzCamera("Turned"));
    WyVector lean(0, 1, 1);
    camera->Rotate(&lean, 0.6f, nullptr, 0);
    view->GetRenderContext()->AttachViewpointToCamera(camera);
    view->SetCameraId(camera->GetID());
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    WyVector tilt(1, 1, 0);
    grid->Rotate(&tilt, 0.7f, nullptr, 0);
    editor->m_selection->InsertRear(cube);
    Start(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        WyMatrix start;
        Wy3DMatrixIdentity(&start);
        cube->SetWorldMatrix(start, 0);
        WyVector at(1, 2, 3), slant(0, 1, 1);
        cube->SetPosition(&at);
        cube->Rotate(&slant, 1.1f, nullptr, 0);
        Qz3dEntity* copy = CreateQz3dEntity("Expected");
        copy->SetWorldMatrix(World(cube), 0);
        WyVector x(1, 0, 0);
        Qz3dEntity* ref = !c.about                           ? nullptr
                          : std::string(c.about) == "Cube"   ? copy
                          : std::string(c.about) == "camera" ? static_cast<Qz3dEntity*>(camera)
                                                             : grid;
        copy->Rotate(&x, 0.5f, ref, 0);
        editor->m_toolReference[kToolRotate] = c.reference;
        Press(cube);
        Drag(32, 0);
        ExpectNear(World(cube), World(copy));
        editor->m_mouseButtons = 0;
        Pass();
        QzDestroyObject(copy);
    }
}

// The reference grid turned by itself under "Ref.Grid" keeps the step's
// referential, the world's at the first step, rather than its own axes.
TEST_F(Rotate, TheGridTurnedUnderRefGridTurnsAboutTheWorldAxes) {
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    WyVector tilt(1, 1, 0);
    grid->Rotate(&tilt, 0.7f, nullptr, 0);
    Qz3dEntity* copy = CreateQz3dEntity("Expected");
    copy->SetWorldMatrix(World(grid), 0);
    WyVector x(1, 0, 0);
    copy->Rotate(&x, 0.5f, nullptr, 0);
    editor->m_selection->InsertRear(grid);
    editor->m_selectionLocked = 1;
    Start(1, 4);
    Press(grid);
    Drag(32, 0);
    ExpectNear(World(grid), World(copy));
    editor->m_mouseButtons = 0;
    Pass();
    QzDestroyObject(copy);
}

// A curve turned by itself takes its points along, and a curve point in the
// selection is never turned by itself.
TEST_F(Rotate, ACurveTakesItsPointsAlongAndAPointIsNotTurned) {
    QzCurve* curve = Add(CreateQzCurve("Path"));
    WyVector at(2, 0, 0), pointAt(5, 1, 0);
    curve->SetPosition(&at);
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path_Point"));
    point->SetPosition(&pointAt);
    curve->AddControlPoint(point);
    ASSERT_EQ(point->GetParent(), curve);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(-3, 0, 0));
    editor->m_selection->InsertRear(curve);
    editor->m_selection->InsertRear(point);
    editor->m_selection->InsertRear(cube);
    Start(2);
    WyVector before;
    curve->InverseTransform(&before, &pointAt, nullptr);
    editor->m_shiftDown = 1;
    Press(cube);
    Drag(32, 0);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(point->GetParent(), curve);
    WyVector now, inCurve;
    point->GetPosition(&now);
    curve->InverseTransform(&inCurve, &now, nullptr);
    EXPECT_NEAR(inCurve.x, before.x, 1e-4);
    EXPECT_NEAR(inCurve.y, before.y, 1e-4);
    EXPECT_NEAR(inCurve.z, before.z, 1e-4);
    ExpectNear(World(curve), Turned(at, WyVector(0, 1, 0), 0.5f));
}

// With "Author RealTime Notifications" on, every step and the cancel tell
// each turned object's new orientation and position.
TEST_F(Rotate, RealTimeNotificationsGoOutAtEachStepAndAtTheCancel) {
    editor->m_settings.authorRealTimeNotifications = 1;
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    Start(1);
    uiktest::Recorder* turned = Listen(17);
    uiktest::Recorder* placed = Listen(16);
    Press(cube);
    Drag(32, 0);
    EXPECT_EQ(turned->heard, 1);
    EXPECT_EQ(placed->heard, 1);
    editor->m_mouseButtons = 3;
    Pass();
    EXPECT_EQ(turned->heard, 2);
    EXPECT_EQ(placed->heard, 2);
}

// Another tool chosen during a drag: the objects stay where the drag left
// them under their own parents, the Rotate button and the axis controls
// go.
TEST_F(Rotate, EndingDuringADragKeepsThePlaceAndGivesTheParentsBack) {
    Qz3dEntity* holder = Add(CreateQz3dEntity("Holder"));
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(2, 0, 0));
    cube->SetParent(holder, 1);
    editor->m_selection->InsertRear(cube);
    Start(1);
    EXPECT_FALSE(view->GetButton(kLayoutXAxis)->IsHidden());
    Press(cube);
    Drag(32, 0);
    const WyMatrix turned = World(cube);
    editor->EndTool(kToolRotate);
    Pass();
    EXPECT_EQ(cube->GetParent(), holder);
    ExpectNear(World(cube), turned);
    EXPECT_EQ(view->GetButton(11)->GetCheck(), 0);
    for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis}) EXPECT_TRUE(view->GetButton(id)->IsHidden()) << id;
}

// A locked selection turns at a press anywhere; unlocked, a press on a body
// part turns the selected character it belongs to.
TEST_F(Rotate, ALockedSelectionOrASelectedCharacterTurnsAtThePress) {
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    hero->AddBodyPart(arm);
    arm->SetParent(hero, 1);
    editor->m_selection->InsertRear(hero);
    Start(1);
    for (int locked : {1, 0}) {
        SCOPED_TRACE(locked);
        editor->m_selectionLocked = locked;
        editor->m_picked3dEntityId = locked ? 0 : arm->GetID();
        editor->m_picked3dEntitySelected = 0;
        editor->m_pickedCharacterId = locked ? 0 : hero->GetID();
        editor->m_pickedCharacterSelected = locked ? 0 : 1;
        editor->m_mouseButtons = 1;
        Pass();
        EXPECT_EQ(host.action, "Rotating Objects");
        editor->m_mouseButtons = 0;
        Pass();
    }
}

TEST_F(Rotate, APressOffTheSelectionGoesToSelecting) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    Qz3dEntity* other = Cube("Other", 1, WyVector(3, 0, 0));
    editor->m_selection->InsertRear(cube);
    Start(1);
    editor->m_picked3dEntityId = other->GetID();
    editor->m_picked3dEntitySelected = 0;
    editor->m_mouseButtons = 1;
    Pass();
    // The press went to the Select tool, which ends at its next pass.
    EXPECT_EQ(host.action, "Select Objects");
    EXPECT_EQ(editor->m_auxTool, kToolSelect);
    editor->m_mouseButtons = 0;
    Pass();
    Pass();
    EXPECT_EQ(host.action, "Select or Rotate Objects");
    EXPECT_EQ(other->GetParent(), nullptr);
    EXPECT_EQ(cube->GetParent(), nullptr);
}

}  // namespace
