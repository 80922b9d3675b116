// The Move and Scale tools driven as the action manager drives them: a
// press on the selection, motion, release or a right press, with the status
// panes and notifications they give, over Mesa.
#include <cmath>
#include <utility>

#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/QzBodyPart.h"
#include "host/UndoOrder.h"
#include "Qz2/QzCharacter.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"

using l3dtest::FinishAtOnce;
using l3dtest::Layout;

WyVector ScaleFactor(int mode, int constraint, float d);

namespace {

class Tools : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        // A stand-in nested Select that finishes at once, in place of the
        // editor's own.
        app.actions->DeleteAction("Select");
        app.actions->CreateAction("Select", "", "", FinishAtOnce, 1, nullptr, 0);
    }
    // A context looking through one of the editor's view cameras.
    QzRenderContext* Through(QZ_ID cameraId, int width, int height) {
        QzRenderContext* rc = GiveContext(width, height);
        auto* camera = static_cast<QzCamera*>(QzGetObject(cameraId));
        rc->AttachViewpointToCamera(camera);
        view->SetCameraId(cameraId);
        rc->Render(1);
        return rc;
    }
    void Start(int tool) {
        ASSERT_EQ(editor->SetCurrentTool(tool, tool == kToolMove ? kLayoutMoveButton : kLayoutScaleMenu,
                                         tool == kToolScale ? 1 : 0),
                  0);
        Pass();
    }
    void Pass() { app.actions->ProcessActions(); }
    void Press(Qz3dEntity* on, int x, int y, WyVector hit = WyVector(0, 0, -1)) {
        editor->m_picked3dEntityId = on ? on->GetID() : 0;
        editor->m_picked3dEntitySelected = on && editor->m_selection->IDFind(on->GetID()) ? 1 : 0;
        editor->m_pickResult = QzPICKRESULT{};
        editor->m_pickResult.HitX = hit.x;
        editor->m_pickResult.HitY = hit.y;
        editor->m_pickResult.HitZ = hit.z;
        editor->m_mouseX = x;
        editor->m_mouseY = y;
        editor->m_mouseButtons = 1;
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = 0;
        Pass();
    }
    void Drag(int dx, int dy) {
        editor->m_mouseX += dx;
        editor->m_mouseY += dy;
        editor->m_mouseDeltaX = -dx;
        editor->m_mouseDeltaY = -dy;
        Pass();
    }
    // Two cubes 5 apart along x, both selected, the move tool on x in the
    // front view.
    std::pair<Qz3dEntity*, Qz3dEntity*> TwoCubesUnderTheMoveTool() { return TwoCubesUnder(kToolMove, 0, 5, 320, 240); }
    // Two cubes at xa and xb, both selected, the tool on x in a front view
    // of w by h.
    std::pair<Qz3dEntity*, Qz3dEntity*> TwoCubesUnder(int tool, float xa, float xb, int w, int h) {
        Through(editor->m_frontCameraId, w, h);
        Qz3dEntity* a = Cube("A", 1, WyVector(xa, 0, 0));
        Qz3dEntity* b = Cube("B", 1, WyVector(xb, 0, 0));
        editor->m_selection->InsertRear(a);
        editor->m_selection->InsertRear(b);
        editor->m_toolAxisMask[tool] = 1;
        Start(tool);
        return {a, b};
    }
    static WyVector Pos(Qz3dEntity* e) {
        WyVector p;
        e->GetPosition(&p);
        return p;
    }
    // An exact placement: the world matrix given row by row (right, up,
    // direction, position), where an orientation set from vectors keeps
    // every axis a little off its zeros.
    static void Place(Qz3dEntity* e, const WyVector& dir, const WyVector& up, const WyVector& at) {
        WyMatrix w;
        w.SetRow(0, CrossProduct(up, dir));
        w.SetRow(1, up);
        w.SetRow(2, dir);
        w.SetRow(3, at);
        e->SetWorldMatrix(w, 0);
    }
    // The panes read "Out of range" and the object stayed at the origin.
    void ExpectOutOfRangeAndAtTheOrigin(Qz3dEntity* cube) {
        EXPECT_EQ(host.x, "   Out");
        EXPECT_EQ(host.y, "      of");
        EXPECT_EQ(host.z, "  range");
        const WyVector p = Pos(cube);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    static WyVector Scale(Qz3dEntity* e) {
        WyVector s;
        e->GetScale(&s);
        return s;
    }
};

TEST_F(Tools, MoveAlongXInTheFrontViewChangesOnlyX) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolMove] = 1;
    editor->m_toolReference[kToolMove] = 1;
    Start(kToolMove);
    EXPECT_EQ(host.action, "Select or Move Objects");
    Press(cube, 160, 120);
    EXPECT_EQ(host.action, "Moving Objects");
    Drag(30, 17);
    const WyVector p = Pos(cube);
    EXPECT_NEAR(p.x, 2 * 30 / 320.0f / 0.03f, 1e-3);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_EQ(host.x, "    6.25");
    EXPECT_EQ(host.y, "    0.00");
    // The cube is back under its own parent once the button is up.
    uiktest::Recorder* placed = Listen(16);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(cube->GetParent(), nullptr);
    EXPECT_EQ(placed->heard, 1);
}

// In the front view a Y constraint cuts with the plane the view faces, and
// the view's own axes carry a motion along them as a direction, not as a
// place.
TEST_F(Tools, TheConstrainedAxesAndTheReferenceFrameGiveTheMotion) {
    Through(editor->m_frontCameraId, 320, 240);
    struct Case {
        int mask, reference;
        int dx, dy;
        WyVector moved;
    } cases[] = {{2, 1, 0, -30, WyVector(0, 6.25f, 0)},
                 {1, 2, 30, 0, WyVector(6.25f, 0, 0)},
                 // One pixel straight up is a motion too.
                 {2, 1, 0, -1, WyVector(0, 6.25f / 30, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " in " << c.reference);
        Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(cube);
        editor->m_toolAxisMask[kToolMove] = c.mask;
        editor->m_toolReference[kToolMove] = c.reference;
        Start(kToolMove);
        Press(cube, 160, 120);
        Drag(c.dx, c.dy);
        const WyVector p = Pos(cube);
        EXPECT_NEAR(p.x, c.moved.x, 1e-3);
        EXPECT_NEAR(p.y, c.moved.y, 1e-3);
        EXPECT_NEAR(p.z, c.moved.z, 1e-3);
        editor->m_mouseButtons = 0;
        Pass();
        editor->EndTool(kToolMove);
        Pass();
    }
}

TEST_F(Tools, ARightPressPutsEverythingBackExactly) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* a = Cube("A", 1, WyVector(1.25f, -3.5f, 7));
    Qz3dEntity* b = Cube("B", 1, WyVector(-4, 2, 0.5f));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    editor->m_toolAxisMask[kToolMove] = 3;
    Start(kToolMove);
    Press(a, 160, 120);
    // The group hangs on the pivot, placed at the selection's centre.
    auto* pivot = static_cast<Qz3dEntity*>(QzGetObject(editor->m_temporaryObjectId));
    ASSERT_NE(pivot, nullptr);
    const WyVector pivotAtPress = Pos(pivot);
    Drag(25, -40);
    EXPECT_NE(Pos(a).x, 1.25f);
    EXPECT_NE(Pos(pivot).x, pivotAtPress.x) << "the pivot carries the group";
    editor->m_mouseButtons = 3;
    Pass();
    const WyVector back = Pos(pivot);
    EXPECT_EQ(back.x, pivotAtPress.x) << "the pivot is back where the press found it";
    EXPECT_EQ(back.y, pivotAtPress.y);
    EXPECT_EQ(back.z, pivotAtPress.z);
    const WyVector pa = Pos(a), pb = Pos(b);
    EXPECT_EQ(pa.x, 1.25f);
    EXPECT_EQ(pa.y, -3.5f);
    EXPECT_EQ(pa.z, 7.0f);
    EXPECT_EQ(pb.x, -4.0f);
    EXPECT_EQ(pb.y, 2.0f);
    EXPECT_EQ(pb.z, 0.5f);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(editor->m_mouseButtons, 0);
    EXPECT_EQ(host.action, "Select or Move Objects");
}

TEST_F(Tools, PanesAndNotificationsOfAMove) {
    auto [a, b] = TwoCubesUnderTheMoveTool();
    uiktest::Recorder* placed = Listen(16);
    editor->m_shiftDown = 1;
    Press(a, 160, 120);
    Drag(10, 0);
    const float moved = 2 * 10 / 320.0f / 0.03f;
    EXPECT_NEAR(Pos(a).x, moved, 1e-3) << "with Shift each object moves by the drag";
    EXPECT_NEAR(Pos(b).x, 5 + moved, 1e-3);
    EXPECT_EQ(host.x, "N/A");
    EXPECT_EQ(host.y, "N/A");
    EXPECT_EQ(host.z, "N/A");
    EXPECT_EQ(placed->heard, 0);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(placed->heard, 2);
}

// Without Shift a selection of several objects moves as one group on a
// pivot at its centre: each object by the drag, none turned.
TEST_F(Tools, ASelectionMovesAsOneGroupWithoutShift) {
    auto [a, b] = TwoCubesUnderTheMoveTool();
    Press(a, 160, 120);
    Drag(10, 0);
    const float moved = 2 * 10 / 320.0f / 0.03f;
    for (Qz3dEntity* e : {a, b}) {
        WyVector dir, up;
        e->GetOrientation(&dir, &up);
        EXPECT_NEAR(up.y, 1, 1e-4) << e->GetName();
        EXPECT_NEAR(dir.z, 1, 1e-4) << e->GetName();
    }
    EXPECT_NEAR(Pos(a).x, moved, 1e-3);
    EXPECT_NEAR(Pos(b).x, 5 + moved, 1e-3);
    EXPECT_NEAR(Pos(b).y, 0, 1e-4);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_NEAR(Pos(b).x, 5 + moved, 1e-3);
}

TEST_F(Tools, ARayMissingThePlaneShowsOutOfRangeAndMovesNothing) {
    Through(editor->m_perspectiveCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolMove] = 5;
    Start(kToolMove);
    Press(cube, 160, 120, WyVector(0, 1, 0));
    Drag(0, -400);
    ExpectOutOfRangeAndAtTheOrigin(cube);
}

// A level camera's ray through the middle row of the view runs parallel to
// a horizontal plane: it never meets it, and the objects stay where they are.
TEST_F(Tools, ARayParallelToTheCutPlaneShowsOutOfRangeAndMovesNothing) {
    QzCamera* eye = Add(CreateQzCamera("Eye"));
    eye->SetFov(90 * 3.14159265358979f / 180);
    eye->SetFrontPlane(1);
    Place(eye, WyVector(0.6f, 0, 0.8f), WyVector(0, 1, 0), WyVector(-60, 0, -80));
    GiveContext(320, 240, eye);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolMove] = 5;
    editor->m_toolReference[kToolMove] = 1;
    Start(kToolMove);
    // Grabbed below the camera's height, on the row the camera looks along.
    Press(cube, 160, 120, WyVector(0, -0.5f, 0));
    Drag(10, 0);
    ExpectOutOfRangeAndAtTheOrigin(cube);
}

// When the camera sees the two candidate axes of the cut plane exactly as
// wide, the plane takes the second one named for the constraint (X over Z
// and over Y, Y over Z). The camera looks straight along one world axis
// from a place chosen for the tie; the drag then ends where the ray meets
// that plane.
TEST_F(Tools, OfTwoAxesSeenAsWideTheCutPlaneTakesTheOtherOne) {
    QzCamera* eye = Add(CreateQzCamera("Eye"));
    eye->SetFov(90 * 3.14159265358979f / 180);
    eye->SetFrontPlane(1);
    GiveContext(320, 240, eye);
    const WyVector alongX(1, 0, 0), down(0, -1, 0), alongZ(0, 0, 1), upY(0, 1, 0), upZ(0, 0, 1);
    struct Case {
        int mask;
        WyVector dir, up, at;
        int dx, dy;
        WyVector moved;
    } cases[] = {
        {1, alongX, upY, WyVector(-100, 0, 0), 40, -20, WyVector(-99.05f, 0, 0)},
        {2, down, upZ, WyVector(0, 100, 0), 40, 20, WyVector(0, 97.225f, 0)},
        {4, alongZ, upY, WyVector(0, 0, -100), 40, -20, WyVector(0, 0, -96.7f)},
        {3, down, upZ, WyVector(0, 100, 0.5f), -20, 40, WyVector(-0.65f, 96.425f, 0)},
        {3, alongX, upY, WyVector(-100, 0, 0.5f), 20, -40, WyVector(-93.85f, 1.225f, 0)},
        {5, alongZ, upY, WyVector(0, 0.5f, -100), -20, 40, WyVector(-12.7125f, 0, 0)},
        {5, alongX, upY, WyVector(-100, 0.5f, 0), -20, 40, WyVector(-99.75f, 0, 0.3625f)},
        {6, down, upZ, WyVector(0.5f, 100, 0), -20, 40, WyVector(0, 0, -24.60625f)},
        {6, alongZ, upY, WyVector(0.5f, 0, -100), -20, 40, WyVector(0, -25.3f, 0)},
    };
    int row = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row++ << ", constraint " << c.mask);
        Place(eye, c.dir, c.up, c.at);
        Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(cube);
        editor->m_toolAxisMask[kToolMove] = c.mask;
        editor->m_toolReference[kToolMove] = 1;
        Start(kToolMove);
        Press(cube, 160, 120, WyVector(0.25f, 0.375f, -0.3f));
        Drag(c.dx, c.dy);
        const WyVector p = Pos(cube);
        EXPECT_NEAR(p.x, c.moved.x, 1e-2);
        EXPECT_NEAR(p.y, c.moved.y, 1e-2);
        EXPECT_NEAR(p.z, c.moved.z, 1e-2);
        editor->m_mouseButtons = 0;
        Pass();
        editor->EndTool(kToolMove);
        Pass();
    }
}

// Without the editor's pivot entity there is nothing to hang a drag on: the
// tool ends at once and makes no move frame.
TEST_F(Tools, WithoutItsPivotTheMoveToolEndsAtOnce) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    const QZ_ID pivot = editor->m_temporaryObjectId;
    editor->m_temporaryObjectId = 0;
    Start(kToolMove);
    Pass();
    EXPECT_EQ(app.actions->IsActionRunning("Move"), 0);
    EXPECT_EQ(QzGetObjectByName("ZELK_MoveAction_Temporary_Object"), nullptr);
    editor->m_temporaryObjectId = pivot;
}

TEST_F(Tools, StoppingTheMoveEndsItAndDeletesItsFrame) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    Start(kToolMove);
    ASSERT_NE(QzGetObjectManager(), nullptr);
    Press(cube, 160, 120);
    Drag(10, 0);
    editor->EndTool(kToolMove);
    EXPECT_EQ(app.actions->IsActionRunning("Move"), 0);
    EXPECT_EQ(cube->GetParent(), nullptr);
    EXPECT_EQ(host.action, "<null>");
    EXPECT_EQ(view->GetButton(kLayoutMoveButton)->GetCheck(), 0);
}

TEST_F(Tools, EditUndoAndRedoPutTheDragsBackInTurn) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(1.25f, -3.5f, 7));
    editor->m_selection->InsertRear(cube);
    WyMatrix start;
    cube->GetWorldMatrix(start);
    editor->m_toolAxisMask[kToolMove] = 3;
    Start(kToolMove);
    Press(cube, 160, 120);
    Drag(25, -40);
    editor->m_mouseButtons = 0;
    Pass();
    WyMatrix moved;
    cube->GetWorldMatrix(moved);
    ASSERT_NE(moved, start);
    // A press that moves nothing, and a drag the right button takes back,
    // leave no step of their own.
    Press(cube, 160, 120);
    editor->m_mouseButtons = 0;
    Pass();
    Press(cube, 160, 120);
    Drag(5, 5);
    editor->m_mouseButtons = 3;
    Pass();
    editor->EndTool(kToolMove);
    editor->m_toolAxisMask[kToolScale] = 1;
    Start(kToolScale);
    Press(cube, 160, 120);
    Drag(-10, 0);
    editor->m_mouseButtons = 0;
    Pass();
    WyMatrix scaled;
    cube->GetWorldMatrix(scaled);
    ASSERT_NE(scaled, moved);
    editor->EndTool(kToolScale);

    uiktest::Recorder* placed = Listen(16);
    const auto placement = [&] {
        WyMatrix m;
        cube->GetWorldMatrix(m);
        return m;
    };
    view->m_invalidated = 0;
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placement(), moved);
    EXPECT_EQ(placed->heard, 1);
    EXPECT_EQ(view->RenderIfNeeded(), 1) << "the views show the step undone";
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placement(), start);
    // Nothing older: the cube stays.
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placement(), start);
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    EXPECT_EQ(placement(), moved);
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    EXPECT_EQ(placement(), scaled);
    EXPECT_EQ(placed->heard, 4);
    // A new drag after an undo drops what redo would have put back.
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    Start(kToolMove);
    Press(cube, 160, 120);
    Drag(0, 30);
    editor->m_mouseButtons = 0;
    Pass();
    const WyMatrix again = placement();
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    EXPECT_EQ(placement(), again);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placement(), moved);
}

// The history keeps the last 64 drags: undoing them all leaves the first
// drag's place.
TEST_F(Tools, UndoGoesBackSixtyFourDrags) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolMove] = 3;
    Start(kToolMove);
    std::vector<WyMatrix> places(1);
    cube->GetWorldMatrix(places[0]);
    for (int i = 0; i < 65; ++i) {
        Press(cube, 100 + 2 * i, 120);
        Drag(2, 0);
        editor->m_mouseButtons = 0;
        Pass();
        places.emplace_back();
        cube->GetWorldMatrix(places.back());
        ASSERT_NE(places.back(), places[places.size() - 2]) << i;
    }
    editor->EndTool(kToolMove);
    for (int i = 0; i < 66; ++i) SendUINotification(UINotify::Undo, nullptr, nullptr);
    WyMatrix now;
    cube->GetWorldMatrix(now);
    EXPECT_EQ(now, places[1]);
}

// A parent dragged carries its child along: undone, both stand where they
// stood, the child too (it is put back after its parent, which would carry
// it off again), and redone both stand where the drag left them.
TEST_F(Tools, UndoPutsBackAParentAndTheChildItCarried) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* parent = Cube("Parent", 1, WyVector(0, 0, 0));
    Qz3dEntity* child = Cube("Child", 1, WyVector(3, 1, 0));
    child->SetParent(parent);
    ASSERT_EQ(child->GetParent(), parent);
    editor->m_selection->InsertRear(parent);
    editor->m_toolAxisMask[kToolMove] = 3;
    const auto placed = [](Qz3dEntity* e) {
        WyMatrix m;
        e->GetWorldMatrix(m);
        return m;
    };
    const WyMatrix parentBefore = placed(parent), childBefore = placed(child);
    Start(kToolMove);
    Press(parent, 160, 120);
    Drag(30, -20);
    editor->m_mouseButtons = 0;
    Pass();
    editor->EndTool(kToolMove);
    const WyMatrix parentAfter = placed(parent), childAfter = placed(child);
    ASSERT_NE(parentAfter, parentBefore);
    ASSERT_NE(childAfter, childBefore) << "the child went along";
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placed(parent), parentBefore);
    EXPECT_EQ(placed(child), childBefore);
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    EXPECT_EQ(placed(parent), parentAfter);
    EXPECT_EQ(placed(child), childAfter);
}

// Another editor's step older than a drag: Undo takes the drag back first.
TEST_F(Tools, UndoTakesBackTheNewestStepOfAllTheEditors) {
    CUIKUndoOrder& order = GetHost()->GetUndoOrder();
    struct OlderEdit : CUIKUndoParticipant {
        explicit OlderEdit(CUIKUndoOrder& order) : order(order) {}
        CUIKUndoOrder& order;
        std::uint64_t stamp = order.NextStamp();
        std::uint64_t NewestUndoStamp() const override { return stamp; }
        std::uint64_t NewestRedoStamp() const override { return 0; }
        ~OlderEdit() { order.Remove(this); }
    } older(order);
    order.Add(&older);
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    WyMatrix start, now;
    cube->GetWorldMatrix(start);
    editor->m_toolAxisMask[kToolMove] = 3;
    Start(kToolMove);
    Press(cube, 160, 120);
    Drag(20, 0);
    editor->m_mouseButtons = 0;
    Pass();
    editor->EndTool(kToolMove);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    cube->GetWorldMatrix(now);
    EXPECT_EQ(now, start);
}

TEST_F(Tools, UndoStepsLetGoOfDeletedObjectsAndOfAClearedComposition) {
    Through(editor->m_frontCameraId, 320, 240);
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(5, 0, 0));
    const auto placement = [](Qz3dEntity* e) {
        WyMatrix m;
        e->GetWorldMatrix(m);
        return m;
    };
    const WyMatrix start = placement(a);
    editor->m_toolAxisMask[kToolMove] = 3;
    editor->m_selection->InsertRear(a);
    Start(kToolMove);
    for (Qz3dEntity* e : {a, b}) {
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(e);
        Press(e, 160, 120);
        Drag(20, 10);
        editor->m_mouseButtons = 0;
        Pass();
    }
    const WyMatrix moved = placement(a);
    ASSERT_NE(moved, start);
    editor->EndTool(kToolMove);
    // The last step moved only B, which goes: the next undo is A's.
    editor->m_selection->Clear();
    SendUINotification(UINotify::ObjectDeleting, nullptr,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(b->GetID())));
    QzDeleteObject(b);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placement(a), start);
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    EXPECT_EQ(placement(a), moved);
    // A cleared composition leaves nothing to undo.
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    EXPECT_EQ(placement(a), moved);
}

TEST(ScaleFactors, ModesAndConstraints) {
    struct Case {
        int mode, constraint;
        float d;
        WyVector f;
    } cases[] = {
        {2, 1, 1, {2, 0.5f, 0.5f}}, {2, 3, 1, {2, 2, 0.25f}},      {2, 6, 1, {0.25f, 2, 2}},
        {1, 1, 0.1f, {1.1f, 1, 1}}, {1, 5, 0.1f, {1.1f, 1, 1.1f}}, {3, 1, 0.5f, {1.5f, 1.5f, 1.5f}},
        {1, 0, 0.5f, {1, 1, 1}},    {2, 2, 1, {0.5f, 2, 0.5f}},    {2, 4, 1, {0.5f, 0.5f, 2}},
        {2, 5, 1, {2, 0.25f, 2}},   {2, 0, 1, {1, 1, 1}},          {1, 2, 0.1f, {1, 1.1f, 1}},
        {1, 4, 0.1f, {1, 1, 1.1f}}, {1, 3, 0.1f, {1.1f, 1.1f, 1}}, {1, 6, 0.1f, {1, 1.1f, 1.1f}},
    };
    for (const Case& c : cases) {
        const WyVector f = ScaleFactor(c.mode, c.constraint, c.d);
        EXPECT_NEAR(f.x, c.f.x, 1e-6) << c.mode << "/" << c.constraint;
        EXPECT_NEAR(f.y, c.f.y, 1e-6) << c.mode << "/" << c.constraint;
        EXPECT_NEAR(f.z, c.f.z, 1e-6) << c.mode << "/" << c.constraint;
    }
}

TEST_F(Tools, ScaleFollowsTheMotionAcrossTheView) {
    Through(editor->m_frontCameraId, 500, 375);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolScale] = 1;
    Start(kToolScale);
    EXPECT_EQ(host.action, "Select or Scale Objects");
    Press(cube, 250, 187);
    EXPECT_EQ(host.action, "Scaling Objects (Free)");
    EXPECT_EQ(host.x, "    1.00");
    Drag(-10, 0);  // left: larger
    EXPECT_EQ(host.x, "    1.10");
    EXPECT_EQ(host.y, "    1.00");
    Drag(10, 0);  // right: smaller
    EXPECT_EQ(host.x, "    0.99");
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_NEAR(Scale(cube).x, 1.1f * 0.9f, 1e-5);
    EXPECT_NEAR(Scale(cube).y, 1.0f, 1e-5);
    // A right press gives the press's scale back.
    Press(cube, 250, 187);
    Drag(-100, 0);
    editor->m_mouseButtons = 3;
    Pass();
    EXPECT_NEAR(Scale(cube).x, 0.99f, 1e-5);
}

// A single object is scaled along its own axes about its own place: a
// cube turned a quarter about y grows along its own x only and stays put.
TEST_F(Tools, ASingleTurnedObjectScalesAlongItsOwnAxesAboutItsPlace) {
    Through(editor->m_frontCameraId, 500, 375);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    Place(cube, WyVector(1, 0, 0), WyVector(0, 1, 0), WyVector(3, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolScale] = 1;
    Start(kToolScale);
    Press(cube, 250, 187);
    Drag(-50, 0);  // a tenth of the width: the factor 1 + 0.5
    EXPECT_EQ(host.x, "    1.50");
    EXPECT_EQ(host.y, "    1.00");
    EXPECT_EQ(host.z, "    1.00");
    editor->m_mouseButtons = 0;
    Pass();
    const WyVector s = Scale(cube);
    EXPECT_NEAR(s.x, 1.5f, 1e-4);
    EXPECT_NEAR(s.y, 1.0f, 1e-4);
    EXPECT_NEAR(s.z, 1.0f, 1e-4);
    const WyVector at = Pos(cube);
    EXPECT_NEAR(at.x, 3.0f, 1e-4);
    EXPECT_NEAR(at.y, 0.0f, 1e-4);
    EXPECT_NEAR(at.z, 0.0f, 1e-4);
    WyVector dir, up;
    cube->GetOrientation(&dir, &up, nullptr, nullptr);
    EXPECT_NEAR(dir.x, 1.0f, 1e-4);
    EXPECT_NEAR(dir.z, 0.0f, 1e-4);
    EXPECT_NEAR(up.y, 1.0f, 1e-4);
}

// A group is scaled about the centre of its bounds, wherever that lies:
// two cubes at 2 and 6 along x, one and a half times, go to 1 and 7.
TEST_F(Tools, AGroupAwayFromTheOriginScalesAboutItsOwnCentre) {
    auto [a, b] = TwoCubesUnder(kToolScale, 2, 6, 500, 375);
    Press(a, 250, 187);
    Drag(-50, 0);
    EXPECT_EQ(host.x, "    1.50");
    editor->m_mouseButtons = 0;
    Pass();
    const WyVector pa = Pos(a), pb = Pos(b);
    EXPECT_NEAR(pa.x, 1.0f, 1e-4);
    EXPECT_NEAR(pb.x, 7.0f, 1e-4);
    for (const WyVector& p : {pa, pb}) {
        EXPECT_NEAR(p.y, 0.0f, 1e-4);
        EXPECT_NEAR(p.z, 0.0f, 1e-4);
    }
    EXPECT_NEAR(Scale(a).x, 1.5f, 1e-4);
    EXPECT_NEAR(Scale(b).x, 1.5f, 1e-4);
}

// A drag the tool finished marks the composition modified, whichever tool
// made it; one put back by a right press leaves the mark alone.
TEST_F(Tools, AFinishedDragMarksTheCompositionModifiedAndACancelledOneDoesNot) {
    Through(editor->m_frontCameraId, 320, 240);
    for (int tool : {kToolMove, kToolScale}) {
        SCOPED_TRACE(tool);
        host.modified = 0;
        Qz3dEntity* cube = Cube(tool == kToolMove ? "Moved" : "Scaled", 1, WyVector(0, 0, 0));
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(cube);
        editor->m_toolAxisMask[tool] = 1;
        Start(tool);
        Press(cube, 160, 120);
        Drag(-30, 0);
        editor->m_mouseButtons = 3;
        Pass();
        EXPECT_EQ(host.modified, 0) << "a drag put back";
        Press(cube, 160, 120);
        Drag(-30, 0);
        editor->m_mouseButtons = 0;
        Pass();
        EXPECT_EQ(host.modified, 1) << "a finished drag";
        editor->EndTool(tool);
        Pass();
    }
}

TEST_F(Tools, ScaleStepsThatWouldReachFivePercentAreSkipped) {
    Through(editor->m_frontCameraId, 500, 375);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolScale] = 1;
    Start(kToolScale);
    Press(cube, 250, 187);
    // 50 pixels right in a 500-pixel view with step 5 halves the X scale.
    for (int i = 0; i < 6; ++i) Drag(50, 0);
    EXPECT_EQ(host.x, "    0.06");
    uiktest::Recorder* scaled = Listen(18);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_NEAR(Scale(cube).x, 0.0625f, 1e-6);
    EXPECT_EQ(scaled->heard, 1);
    EXPECT_EQ(cube->GetParent(), nullptr);
}

// A step that would land exactly on 5 % of the press's scale is skipped as
// well, on each axis: four halvings, then a factor of 0.8 (exactly 0.05
// over 0.0625 in floats) leave the axis at a sixteenth.
TEST_F(Tools, AStepLandingExactlyOnFivePercentIsSkippedOnEachAxis) {
    Through(editor->m_frontCameraId, 500, 375);
    struct Case {
        int constraint;
        float WyVector::*axis;
    } cases[] = {{1, &WyVector::x}, {2, &WyVector::y}, {4, &WyVector::z}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "constraint " << c.constraint);
        Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(cube);
        editor->m_toolAxisMask[kToolScale] = c.constraint;
        editor->m_settings.objectScaleStep = 5;
        Start(kToolScale);
        Press(cube, 250, 187);
        for (int i = 0; i < 4; ++i) Drag(50, 0);  // halves
        editor->m_settings.objectScaleStep = 1;
        Drag(100, 0);  // a factor of 0.8
        editor->m_mouseButtons = 0;
        Pass();
        EXPECT_EQ(Scale(cube).*c.axis, 0.0625f);
        editor->EndTool(kToolScale);
        Pass();
    }
}

// A scale mode other than free, volumetric or uniform is taken as free at
// the press, and written back so.
TEST_F(Tools, AnUnknownScaleModeIsTakenAsFreeAtThePress) {
    Through(editor->m_frontCameraId, 500, 375);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolScale] = 1;
    Start(kToolScale);
    for (int mode : {0, 4}) {
        SCOPED_TRACE(mode);
        editor->m_currentToolOption = mode;
        Press(cube, 250, 187);
        EXPECT_EQ(host.action, "Scaling Objects (Free)");
        EXPECT_EQ(editor->m_currentToolOption, 1);
        editor->m_mouseButtons = 0;
        Pass();
    }
}

TEST_F(Tools, CamerasAndLightsAreNotScaled) {
    Through(editor->m_frontCameraId, 500, 375);
    QzLight* light = Add(CreateQzLight("Lamp"));
    editor->m_selection->InsertRear(light);
    editor->m_selectionLocked = 1;
    Start(kToolScale);
    Press(nullptr, 250, 187);
    EXPECT_EQ(editor->m_mouseButtons, 0);  // the press is consumed
    EXPECT_EQ(host.action, "Scale Selected Objects");
}

}  // namespace

namespace {

TEST_F(Tools, EachViewCameraHasItsPlaneAndForcesItOnAPressedPlaneButton) {
    CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis);
    ASSERT_NE(plane, nullptr);
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    struct Case {
        QZ_ID camera;
        int items;
        int selected;
        int mask;
        bool shown[3];   // "X Axis", "Y Axis", "Z Axis"
        int before = 6;  // the tool's axes before the camera is shown
    } cases[] = {{editor->m_topCameraId, 1, 0, 5, {true, false, true}},
                 {editor->m_frontCameraId, 1, 0, 3, {true, true, false}},
                 {editor->m_rightCameraId, 1, 0, 6, {false, true, true}},
                 {editor->m_rightCameraId, 1, 0, 6, {false, true, true}, 1},
                 {editor->m_perspectiveCameraId, 3, 1, 6, {true, true, true}}};
    const UINT axes[3] = {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis};
    for (const Case& c : cases) {
        editor->m_toolAxisMask[kToolMove] = c.before;
        plane->SetCheck(1);
        view->SetCameraId(c.camera);
        editor->ShowAxisControls(view, 1);
        EXPECT_EQ(plane->GetItemCount(), c.items) << c.camera;
        EXPECT_EQ(plane->GetSelectedItem(), c.selected) << c.camera;
        EXPECT_EQ(editor->m_toolAxisMask[kToolMove], c.mask) << c.camera;
        for (int i = 0; i < 3; ++i) {
            CUIKButton* button = view->GetButton(axes[i]);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(!button->IsHidden(), c.shown[i]) << c.camera << " axis " << i;
        }
    }
}

}  // namespace

namespace {

TEST_F(Tools, APerspectiveDragMovesByTheRayFromThePressEachStep) {
    QzCamera* eye = Add(CreateQzCamera("Eye"));
    eye->SetFov(90 * 3.14159265358979f / 180);
    eye->SetFrontPlane(1);
    WyVector at(0, 0, -100);
    eye->SetPosition(&at);
    GiveContext(320, 240, eye);
    view->SetCameraId(eye->GetID());
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolMove] = 1;
    editor->m_toolReference[kToolMove] = 1;
    Start(kToolMove);
    Press(cube, 160, 120);
    // 32 pixels of 320 at 90 degrees: a fifth of the distance to the plane
    // through the grabbed point, about 100.
    Drag(32, 0);
    const float first = Pos(cube).x;
    EXPECT_NEAR(first, 20, 1);
    Drag(32, 0);
    EXPECT_NEAR(Pos(cube).x, 2 * first, 1e-3);
    EXPECT_FLOAT_EQ(Pos(cube).y, 0);
}

}  // namespace

namespace {

// Halving the scale frame after frame stops before a twentieth of the
// press's scale, as one group and, with Shift, object by object alike.
TEST_F(Tools, HalvingStepsStopAboveATwentiethOfThePressScaleInBothModes) {
    Through(editor->m_frontCameraId, 500, 375);
    editor->m_toolAxisMask[kToolScale] = 1;
    for (int shift = 0; shift < 2; ++shift) {
        SCOPED_TRACE(shift);
        Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(cube);
        Start(kToolScale);
        editor->m_shiftDown = shift;
        Press(cube, 250, 187);
        // A tenth of the width to the right: the factor 1 - 0.5 each time.
        for (int i = 0; i < 5; ++i) Drag(50, 0);
        EXPECT_EQ(host.x, "    0.06");
        editor->m_mouseButtons = 0;
        Pass();
        EXPECT_NEAR(Scale(cube).x, 0.0625f, 1e-6);
        editor->EndTool(kToolScale);
        Pass();
    }
}

TEST_F(Tools, ScaleTakesUpwardMotionAndNeverFallsToATwentiethOfThePressScale) {
    Through(editor->m_frontCameraId, 500, 375);
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(cube);
    editor->m_toolAxisMask[kToolScale] = 4;
    Start(kToolScale);
    Press(cube, 250, 187);
    Drag(0, -15);  // up: a fifth of the step over 15 of 375 pixels
    EXPECT_EQ(host.z, "    1.20");
    // 1.2 x 0.03 is below 5 % of the press's scale: the step is skipped whole.
    Drag(97, 0);
    EXPECT_EQ(host.z, "    1.20");
    Drag(90, 0);  // 1.2 x 0.1 stays above it
    EXPECT_EQ(host.z, "    0.12");
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_NEAR(Scale(cube).z, 0.12f, 1e-5);
    EXPECT_NEAR(Scale(cube).x, 1, 1e-5);
}

}  // namespace

namespace {

// Uniform scaling needs no axis: the axis buttons and the plane menu go
// while the tool waits in that mode and come back when it is left.
TEST_F(Tools, UniformScalingHidesTheAxisControlsWhileTheToolWaits) {
    Through(editor->m_frontCameraId, 500, 375);
    editor->m_selection->InsertRear(Cube("Cube", 1, WyVector(0, 0, 0)));
    Start(kToolScale);
    const auto shown = [&] {
        int n = 0;
        for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
            if (!view->GetButton(id)->IsHidden()) ++n;
        if (!view->GetItemMenuButton(kLayoutCombiAxis)->IsHidden()) ++n;
        return n;
    };
    EXPECT_EQ(shown(), 4);
    for (int mode : {3, 2, 3, 1}) {
        editor->m_currentToolOption = mode;
        Pass();
        EXPECT_EQ(shown(), mode == 3 ? 0 : 4) << mode;
    }
}

// Without Shift the selection scales as one group about its centre, showing
// the group's factor; with Shift each object scales about itself, a
// character taking its body parts along and a frame leaving its child where
// it is, each object told of at every step when real-time notifications are
// on, and once more when the drag is put back.
TEST_F(Tools, AGroupScalesAboutItsCentreAndWithShiftEachObjectAboutItself) {
    Through(editor->m_frontCameraId, 500, 375);
    editor->m_settings.authorRealTimeNotifications = 1;
    editor->m_toolAxisMask[kToolScale] = 1;
    for (int shift = 0; shift < 2; ++shift) {
        SCOPED_TRACE(shift);
        QzCharacter* hero = Add(CreateQzCharacter("Hero"));
        QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
        hero->AddBodyPart(arm);
        arm->SetParent(hero, 1);
        WyVector heroAt(-10, 0, 0), armAt(-8, 0, 0);
        hero->SetPosition(&heroAt);
        arm->SetPosition(&armAt);
        Qz3dEntity* frame = Cube("Frame", 1, WyVector(10, 0, 0));
        Qz3dEntity* child = Cube("Child", 1, WyVector(12, 0, 0));
        child->SetParent(frame, 1);
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(hero);
        editor->m_selection->InsertRear(frame);
        Start(kToolScale);
        uiktest::Recorder* told = Listen(18);
        editor->m_shiftDown = shift;
        Press(frame, 250, 187);
        EXPECT_EQ(host.x, "    1.00");
        // Half the view's width to the left: the factor 1 + 2.5.
        Drag(-250, 0);
        EXPECT_EQ(told->heard, 2);
        EXPECT_EQ(host.x, shift ? "N/A" : "    3.50");
        editor->m_mouseButtons = 3;
        Pass();
        EXPECT_EQ(told->heard, 4);
        EXPECT_NEAR(Pos(arm).x, -8, 1e-3);
        EXPECT_NEAR(Pos(child).x, 12, 1e-3);
        Press(frame, 250, 187);
        Drag(-250, 0);
        editor->m_mouseButtons = 0;
        Pass();
        EXPECT_EQ(told->heard, 6) << "none at the release";
        EXPECT_NEAR(Scale(hero).x, 3.5f, 1e-4);
        EXPECT_NEAR(Scale(frame).x, 3.5f, 1e-4);
        EXPECT_NEAR(Pos(frame).x - Pos(hero).x, shift ? 20 : 70, 1e-3);
        EXPECT_NEAR(Pos(arm).x - Pos(hero).x, 7, 1e-3) << "the body part follows its character";
        EXPECT_NEAR(Pos(child).x - Pos(frame).x, shift ? 2 : 7, 1e-3) << "the frame's child stays unless grouped";
        editor->EndTool(kToolScale);
        Pass();
    }
}

}  // namespace
