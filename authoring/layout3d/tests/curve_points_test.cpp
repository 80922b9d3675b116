// The curve-point tools through the action manager in the Top view: points
// added where the mouse ray meets the camera plane, named and ordered; the
// curve recentred on them; a point dragged along one axis; the last point
// deleted ending the tool; a curve without points left in place; and the
// line the points make, seen in the view.
#include <cmath>
#include <string>
#include <vector>

#include "Layout3DFixture.h"
#include "host/Notifications.h"

using l3dtest::Layout;

namespace {

class CurvePoints : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        QzRenderContext* rc = GiveContext(320, 240);
        auto* top = static_cast<QzCamera*>(QzGetObject(editor->m_topCameraId));
        rc->AttachViewpointToCamera(top);
        view->SetCameraId(top->GetID());
        editor->SetToolView(view);
        curve = Add(CreateQzCurve("Curve0001"));
        scene->AddObjectToScene(curve, 1);
        editor->GetSetupLayout()->SetPointToolCurve(curve->GetID());
        zoom = top->GetOrthographicZoom();
    }
    void Start(int tool) {
        ASSERT_EQ(editor->SetCurrentTool(tool, 0, 0), 0);
        Pass();
    }
    void Pass() { app.actions->ProcessActions(); }
    void Click(int buttons, int x, int y) {
        editor->m_mouseX = x;
        editor->m_mouseY = y;
        editor->m_mouseButtons = buttons;
        Pass();
    }
    std::string NameAt(int i) {
        QzCurvePoint* p = curve->GetControlPoint(i);
        return p && p->GetName() ? p->GetName() : "";
    }
    static WyVector Pos(Qz3dEntity* e) {
        WyVector p;
        e->GetPosition(&p);
        return p;
    }
    // The world x under a view column.
    float WorldX(int x) const { return 2.0f * (static_cast<float>(x) - 160) / 320 / zoom; }

    QzCurve* curve = nullptr;
    float zoom = 1;
};

TEST_F(CurvePoints, LeftLeftRightNamesAndOrdersThePoints) {
    uiktest::Recorder* began = Listen(66);
    Start(kToolAddPoints);
    EXPECT_EQ(began->heard, 1);
    EXPECT_EQ(host.action, "Add curve points");
    EXPECT_EQ(host.modified, 0);
    Click(1, 160, 120);
    EXPECT_EQ(host.modified, 1) << "a point added";
    Click(1, 200, 120);
    Click(2, 120, 120);
    ASSERT_EQ(curve->GetControlPointCount(), 3);
    EXPECT_EQ(NameAt(0), "Curve0001_Point0003");
    EXPECT_EQ(NameAt(1), "Curve0001_Point0001");
    EXPECT_EQ(NameAt(2), "Curve0001_Point0002");
    EXPECT_NEAR(Pos(curve->GetControlPoint(2)).x, WorldX(200), 1e-2);
    EXPECT_NEAR(Pos(curve->GetControlPoint(0)).x, WorldX(120), 1e-2);
    // The curve's origin is the mean of its points, and each point has the
    // helper scale and mark.
    WyVector mean(0, 0, 0);
    for (int i = 0; i < 3; ++i) mean += Pos(curve->GetControlPoint(i));
    mean = mean * (1.0f / 3);
    const WyVector origin = Pos(curve);
    EXPECT_NEAR(origin.x, mean.x, 1e-3);
    EXPECT_NEAR(origin.z, mean.z, 1e-3);
    WyVector curveScale, pointScale;
    curve->GetScale(&curveScale);
    curve->GetControlPoint(1)->GetScale(&pointScale);
    EXPECT_NEAR(pointScale.x, 0.4f / curveScale.x, 1e-5);
    EXPECT_EQ(curve->GetControlPoint(1)->GetBeObjectFlags() & 0x800, 0x800u);
    EXPECT_TRUE(editor->m_curves->IDFind(curve->GetID()));
    uiktest::Recorder* ended = Listen(70);
    editor->EndTool(kToolAddPoints);
    EXPECT_EQ(ended->heard, 1);
}

TEST_F(CurvePoints, BothButtonsAtOnceMakeNoPoint) {
    Start(kToolAddPoints);
    const int before = QzGetObjectsCountByClassID(QZCID_CURVEPOINT);
    Click(3, 160, 120);
    EXPECT_EQ(curve->GetControlPointCount(), 0);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_CURVEPOINT), before);
    EXPECT_EQ(editor->m_mouseButtons, 0);
}

TEST_F(CurvePoints, EditingWithTheXAxisMovesXOnly) {
    Start(kToolAddPoints);
    Click(1, 160, 120);
    Click(1, 200, 150);
    editor->EndTool(kToolAddPoints);
    QzCurvePoint* point = curve->GetControlPoint(0);
    const WyVector start = Pos(point);
    editor->m_toolAxisMask[kToolEditPoints] = 1;
    editor->m_toolReference[kToolEditPoints] = 1;
    Start(kToolEditPoints);
    EXPECT_EQ(host.action, "Edit curve points");
    editor->m_picked3dEntityId = point->GetID();
    editor->m_pickResult = QzPICKRESULT{};
    // Over the point, neither the mouse alone nor a right press drags it.
    for (int buttons : {0, 2}) {
        Click(buttons, 160, 120);
        EXPECT_EQ(host.action, "Edit curve points") << buttons;
    }
    Click(1, 160, 120);
    EXPECT_EQ(host.action, "Moving curve points");
    editor->m_mouseX = 192;
    editor->m_mouseY = 144;
    editor->m_mouseDeltaX = -32;
    editor->m_mouseDeltaY = -24;
    Pass();
    const WyVector moved = Pos(point);
    EXPECT_NEAR(moved.x - start.x, WorldX(192) - WorldX(160), 1e-2);
    EXPECT_NEAR(moved.y, start.y, 1e-4);
    EXPECT_NEAR(moved.z, start.z, 1e-4);
    // A right press puts it back and leaves the composition as it was.
    host.modified = 0;
    editor->m_mouseButtons = 3;
    Pass();
    EXPECT_NEAR(Pos(point).x, start.x, 1e-4);
    EXPECT_EQ(host.modified, 0);
    EXPECT_EQ(host.action, "Edit curve points");
    // A move let go of is kept.
    Click(1, 160, 120);
    editor->m_mouseDeltaX = -32;
    Pass();
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(host.modified, 1);
    EXPECT_EQ(host.action, "Edit curve points");
}

// A click on the curve between its second and third points inserts a point
// there, numbered like the current last one; the tool makes the curve
// pickable and it stays so.
TEST_F(CurvePoints, InsertingPutsThePointBetweenTheClickedSegmentsEnds) {
    Start(kToolAddPoints);
    for (int x : {100, 160, 220}) Click(1, x, 120);
    editor->EndTool(kToolAddPoints);
    ASSERT_EQ(curve->GetControlPointCount(), 3);
    const WyVector second = Pos(curve->GetControlPoint(1)), third = Pos(curve->GetControlPoint(2));
    // A curve left unpickable: the insertion needs it picked.
    curve->SetPickable(0);
    Start(kToolInsertPoints);
    EXPECT_EQ(curve->IsPickable(), 1) << "the curve is made pickable";
    const WyVector world = (second + third) * 0.5f;
    WyVector local;
    curve->InverseTransform(&local, &world, nullptr);
    editor->m_picked3dEntityId = curve->GetID();
    editor->m_pickResult.HitX = local.x;
    editor->m_pickResult.HitY = local.y;
    editor->m_pickResult.HitZ = local.z;
    Click(1, 190, 120);
    ASSERT_EQ(curve->GetControlPointCount(), 4);
    EXPECT_EQ(NameAt(0), "Curve0001_Point0001");
    EXPECT_EQ(NameAt(1), "Curve0001_Point0002");
    EXPECT_EQ(NameAt(2), "Curve0001_Point0003");
    EXPECT_EQ(NameAt(3), "Curve0001_Point0003");
    EXPECT_NEAR(Pos(curve->GetControlPoint(2)).x, world.x, 1e-3);
    EXPECT_EQ(Pos(curve->GetControlPoint(3)).x, third.x) << "the old third point is the last";
    editor->EndTool(kToolInsertPoints);
    EXPECT_EQ(curve->IsPickable(), 1);
}

// A press above the view's centre lands above it, in the camera's frame.
TEST_F(CurvePoints, APressAboveTheCentreLandsAboveIt) {
    auto* top = static_cast<QzCamera*>(QzGetObject(editor->m_topCameraId));
    Start(kToolAddPoints);
    Click(1, 160, 60);
    ASSERT_EQ(curve->GetControlPointCount(), 1);
    const WyVector world = Pos(curve->GetControlPoint(0));
    WyVector seen;
    top->InverseTransform(&seen, &world, nullptr);
    EXPECT_NEAR(seen.y, 2.0f * 60 / 320 / zoom, 1e-2);
}

// With the camera plane a press lands on the plane that faces the camera at
// the plane distance ahead of it.
TEST_F(CurvePoints, OnTheCameraPlaneAPointLandsAtItsDistanceAhead) {
    auto* top = static_cast<QzCamera*>(QzGetObject(editor->m_topCameraId));
    editor->m_settings.cameraPlaneDistanceOrtho = 500;
    Start(kToolAddPoints);
    editor->m_currentToolOption = 1;
    Click(1, 200, 120);
    ASSERT_EQ(curve->GetControlPointCount(), 1);
    const WyVector world = Pos(curve->GetControlPoint(0));
    WyVector seen;
    top->InverseTransform(&seen, &world, nullptr);
    EXPECT_NEAR(seen.z, 500, 1);
    EXPECT_NEAR(seen.x, WorldX(200), 1e-2);
}

// In the view's own axes a Y constraint moves the point up and down the
// screen, which in the top view is along the world's z axis.
TEST_F(CurvePoints, EditingInTheViewsAxesFollowsTheScreen) {
    Start(kToolAddPoints);
    Click(1, 160, 120);
    editor->EndTool(kToolAddPoints);
    QzCurvePoint* point = curve->GetControlPoint(0);
    const WyVector start = Pos(point);
    editor->m_toolAxisMask[kToolEditPoints] = 2;
    editor->m_toolReference[kToolEditPoints] = 2;
    Start(kToolEditPoints);
    editor->m_picked3dEntityId = point->GetID();
    editor->m_pickResult = QzPICKRESULT{};
    Click(1, 160, 120);
    editor->m_mouseY = 144;
    editor->m_mouseDeltaY = -24;
    Pass();
    const WyVector moved = Pos(point);
    EXPECT_NEAR(std::fabs(moved.z - start.z), WorldX(184), 1e-2);
    EXPECT_NEAR(moved.x, start.x, 1e-3);
    EXPECT_NEAR(moved.y, start.y, 1e-3);
    editor->m_mouseButtons = 0;
    Pass();
}

// Editing and deleting make the curve unpickable so that a press picks its
// points; each gives the curve back pickable when it ends, after its end
// notice: who hears the notice still sees the curve as the tool had it.
TEST_F(CurvePoints, EditingAndDeletingLeaveTheCurvePickableAgain) {
    Start(kToolAddPoints);
    Click(1, 160, 120);
    editor->EndTool(kToolAddPoints);
    std::vector<int> pickableAtTheNotice;
    for (std::uint32_t id : {UINotify::EditPointsEnded, UINotify::DeletePointsEnded})
        Listen(id)->during = [&](CUIKNotification*) { pickableAtTheNotice.push_back(curve->IsPickable()); };
    for (int tool : {kToolEditPoints, kToolDeletePoints}) {
        SCOPED_TRACE(tool);
        curve->SetPickable(1);
        Start(tool);
        EXPECT_EQ(curve->IsPickable(), 0);
        editor->EndTool(tool);
        EXPECT_EQ(curve->IsPickable(), 1);
    }
    ASSERT_FALSE(pickableAtTheNotice.empty());
    for (int pickable : pickableAtTheNotice) EXPECT_EQ(pickable, 0);
}

TEST_F(CurvePoints, DeletingTheLastPointEndsTheTool) {
    Start(kToolAddPoints);
    Click(1, 160, 120);
    editor->EndTool(kToolAddPoints);
    QzCurvePoint* point = curve->GetControlPoint(0);
    const QZ_ID id = point->GetID();
    uiktest::Recorder* ended = Listen(73);
    Start(kToolDeletePoints);
    EXPECT_EQ(host.action, "Delete curve points");
    editor->m_picked3dEntityId = id;
    host.modified = 0;
    Click(1, 160, 120);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(host.modified, 1) << "a point deleted";
    EXPECT_EQ(curve->GetControlPointCount(), 0);
    EXPECT_EQ(ended->heard, 1);
    EXPECT_FALSE(app.actions->IsActionRunning("DeletePoints"));
}

TEST_F(CurvePoints, ACurveWithoutPointsStaysWhereItIs) {
    WyVector at(7, 8, 9);
    curve->SetPosition(&at);
    editor->RecenterCurve(curve);
    const WyVector p = Pos(curve);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    EXPECT_EQ(p.z, 9);
}

// The curve setup's referential becomes the option of a running point
// tool at once (0 the grid's plane, 1 the camera plane); another tool keeps
// its own option.
TEST_F(CurvePoints, TheSetupsReferentialBecomesTheRunningPointToolsOption) {
    const int tools[] = {kToolAddPoints, kToolInsertPoints, kToolEditPoints, kToolDeletePoints};
    for (int tool : tools) {
        SCOPED_TRACE(tool);
        editor->SetCurrentTool(tool, 0, 0);
        for (int referential : {1, 0}) {
            editor->GetSetupLayout()->SetPointReferential(referential);
            EXPECT_EQ(editor->m_currentToolOption, referential);
        }
        editor->EndTool(tool);
    }
    editor->SetCurrentTool(kToolMove, 0, 0);
    editor->GetSetupLayout()->SetPointReferential(1);
    EXPECT_EQ(editor->m_currentToolOption, 0);
    editor->EndTool(kToolMove);
}

TEST_F(CurvePoints, WithoutAnEditedCurveTheToolsEndAtOnce) {
    editor->GetSetupLayout()->SetPointToolCurve(0);
    uiktest::Recorder* began = Listen(68);
    Start(kToolInsertPoints);
    Pass();
    EXPECT_EQ(began->heard, 0);
    EXPECT_FALSE(app.actions->IsActionRunning("InsertPoints"));
}

// Points made by the tool give a line in the curve's colour, drawn with the
// scene of the level the view shows.
TEST_F(CurvePoints, ThePointsMadeByTheToolShowTheCurvesLine) {
    level->AddRenderContext(view->GetRenderContext(), 1);
    Start(kToolAddPoints);
    Click(1, 100, 120);
    Click(1, 160, 100);
    Click(1, 220, 120);
    ASSERT_EQ(curve->GetControlPointCount(), 3);
    editor->EndTool(kToolAddPoints);
    curve->SetColor(0xFF00FF00);
    editor->InvalidateLayoutViews();
    editor->UpdateFrame(1);
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(WinReadWindowPixels(contextWindow, &px, &w, &h));
    // A bent run of about 130 pixels, less where the points' helpers lie.
    int green = 0;
    for (std::uint32_t p : px) green += (p & 0xFFFFFFu) == 0x00FF00u;
    EXPECT_GT(green, 90);
}

}  // namespace
