// Picking (the engine's pick against the helpers, rectangle picks) and the
// per-frame update (mouse deltas, read-out, real-time notifications while
// playing, resuming a displaced tool), over Mesa.
#include "Layout3DFixture.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTexture.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"

using l3dtest::Layout;

namespace {

class PickFrame : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        rc = GiveContext(320, 240);
        ASSERT_NE(rc, nullptr);
        editor->m_mouseWindow = window;
        RECT r{};
        window->GetWindowRect(&r);
        host.cursor = POINT{r.left + 10, r.top + 10};
    }
    HelperRecord Record(Qz3dEntity* e, QZRECT extents) {
        HelperRecord r{};
        r.extents = extents;
        r.entity = e->GetID();
        r.mesh = editor->m_tplFrame;
        e->GetWorldMatrix(r.world);
        return r;
    }
    QzRenderContext* rc = nullptr;
};

TEST_F(PickFrame, AHelperAtTheEngineObjectsDistanceWins) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    rc->AddObject(cube);
    // The frame's template is the cube's own mesh, drawn at the cube's place.
    QzMesh* mesh = cube->GetCurrentMesh();
    editor->m_tplFrame = mesh->GetID();
    // Texture coordinates that differ from vertex to vertex and between u
    // and v, so that a record's U and V tell where on a face it lies.
    for (int i = 0; i < mesh->GetVertexCount(); ++i)
        mesh->SetVertexTextureCoordinates(i, 0.1f * static_cast<float>(i), 1.0f - 0.03f * static_cast<float>(i));
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    WyVector at(0, 0, 0);
    frame->SetPosition(&at);
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    editor->m_frames->InsertRear(frame);
    rc->Render(1);
    ASSERT_GE(view->m_helpers.count, 1);
    const QZRECT e = view->m_helpers.records[0].extents;
    const WyVector screen(static_cast<float>((e.left + e.right) / 2), static_cast<float>((e.top + e.bottom) / 2), 0);
    QzPICKRESULT r{};
    QzObject* hit = editor->PickAtPoint(view, static_cast<int>(screen.x), static_cast<int>(screen.y), &r, nullptr);
    EXPECT_EQ(hit, frame);
    // Off the middle of the face, the helper's record tells the same place
    // of the same mesh as the engine's pick of the cube does.
    const int offX = static_cast<int>(screen.x) + (e.right - e.left) / 5;
    const int offY = static_cast<int>(screen.y) + (e.bottom - e.top) / 9;
    QzPICKRESULT helperRecord{};
    ASSERT_EQ(editor->PickAtPoint(view, offX, offY, &helperRecord, nullptr), frame);
    // Without the helper the engine's cube is found.
    const int helpers = view->m_helpers.count;
    view->m_helpers.count = 0;
    hit = editor->PickAtPoint(view, static_cast<int>(screen.x), static_cast<int>(screen.y), &r, nullptr);
    EXPECT_EQ(hit, cube);
    QzPICKRESULT engineRecord{};
    ASSERT_EQ(editor->PickAtPoint(view, offX, offY, &engineRecord, nullptr), cube);
    view->m_helpers.count = helpers;
    EXPECT_NE(engineRecord.U, engineRecord.V) << "a point where the two differ";
    EXPECT_NEAR(helperRecord.U, engineRecord.U, 1e-4f);
    EXPECT_NEAR(helperRecord.V, engineRecord.V, 1e-4f);
    EXPECT_EQ(helperRecord.FaceIndex, engineRecord.FaceIndex);
    EXPECT_NEAR(helperRecord.NormalX, engineRecord.NormalX, 1e-4f);
    EXPECT_NEAR(helperRecord.NormalY, engineRecord.NormalY, 1e-4f);
    EXPECT_NEAR(helperRecord.NormalZ, engineRecord.NormalZ, 1e-4f);
    EXPECT_NEAR(helperRecord.HitX, engineRecord.HitX, 1e-3f);
    EXPECT_NEAR(helperRecord.HitY, engineRecord.HitY, 1e-3f);
    EXPECT_NEAR(helperRecord.HitZ, engineRecord.HitZ, 1e-3f);
}

// Each view picks by the helper boxes it drew itself: a frame that lies
// left of the middle in a second view, drawn last, is still picked in the
// first view where the first view shows it, and only there.
TEST_F(PickFrame, EachViewPicksByTheHelpersItDrewItself) {
    editor->m_tplFrame = CubeMesh("Frame Template", 0.5f, 0xFFFFFFFF)->GetID();
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    editor->m_frames->InsertRear(frame);
    auto eye = [this](const char* name, float x) {
        QzCamera* c = Add(CreateQzCamera(name));
        c->SetFov(90 * 3.14159265358979f / 180);
        WyVector at(x, 0, -10);
        c->SetPosition(&at);
        return c;
    };
    QzCamera* first = eye("First", 0);
    QzCamera* second = eye("Second", 4);
    rc->AddObject(first);
    rc->AttachViewpointToCamera(first);
    view->SetCameraId(first->GetID());

    auto* other = static_cast<CUIK3DLayoutView*>(editor->CreateView("3D Layout"));
    ASSERT_NE(other, nullptr);
    HWND otherWindow = qztest::NewShownWindow(320, 240);
    QzRenderContext* otherRc =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 320, 240}, otherWindow, "Second Context");
    ASSERT_NE(otherRc, nullptr);
    other->SetRenderContext(otherRc);
    other->PrepareContext(1);
    otherRc->AddObject(second);
    otherRc->AttachViewpointToCamera(second);
    other->SetCameraId(second->GetID());

    rc->Render(1);
    otherRc->Render(1);
    ASSERT_EQ(view->m_helpers.count, 1);
    ASSERT_EQ(other->m_helpers.count, 1);
    auto middle = [](const QZRECT& e) { return POINT{(e.left + e.right) / 2, (e.top + e.bottom) / 2}; };
    const QZRECT here = view->m_helpers.records[0].extents;
    const POINT inFirst = middle(here), inSecond = middle(other->m_helpers.records[0].extents);
    ASSERT_TRUE(inSecond.x < here.left || inSecond.x > here.right) << "the two views show the frame apart";
    QzPICKRESULT r{};
    EXPECT_EQ(editor->PickAtPoint(view, inFirst.x, inFirst.y, &r, nullptr), frame);
    EXPECT_EQ(editor->PickAtPoint(view, inSecond.x, inSecond.y, &r, nullptr), nullptr);
    EXPECT_EQ(editor->PickAtPoint(other, inSecond.x, inSecond.y, &r, nullptr), frame);
    DestroyWindow(otherWindow);
}

TEST_F(PickFrame, RectanglesSelectHelpersByTheirScreenExtents) {
    Qz3dEntity* helper = Add(CreateQz3dEntity("Helper"));
    view->m_helpers.count = 0;
    view->m_helpers.Add(Record(helper, QZRECT{10, 10, 20, 20}));
    struct Case {
        QZRECT rect;
        int fullyInside;
        bool selected;
    } cases[] = {
        {{10, 10, 20, 20}, 1, true},                              // equal edges count as inside
        {{11, 10, 20, 20}, 1, false}, {{5, 5, 25, 25}, 0, true},  // beyond it on all four sides
        {{25, 25, 5, 5}, 0, true},                                // the same, given right to left
        {{30, 30, 40, 40}, 0, false},                             // apart
    };
    for (const Case& c : cases) {
        QzObjectArray* out = ArrayOf({});
        ASSERT_EQ(editor->RectPick(view, c.rect, out, c.fullyInside), 1);
        EXPECT_EQ(out->IDFind(helper->GetID()) != nullptr, c.selected) << c.rect.left << "," << c.rect.top;
    }
    // A helper taken goes before what the engine's own pick found.
    Qz3dEntity* engineFound = Add(CreateQz3dEntity("Found"));
    QzObjectArray* ordered = ArrayOf({engineFound});
    editor->RectPick(view, QZRECT{5, 5, 25, 25}, ordered, 0);
    ASSERT_EQ(ordered->GetCount(), 2);
    EXPECT_EQ(ordered->Seek(0), helper);
    // An unpickable helper is never taken.
    helper->SetPickable(0);
    QzObjectArray* out = ArrayOf({});
    editor->RectPick(view, QZRECT{5, 5, 25, 25}, out, 0);
    EXPECT_EQ(out->IDFind(helper->GetID()), nullptr);
}

// A band that only touches a helper's box, its bottom edge on the box's
// first row, takes the helper where a point pick on that edge hits it.
TEST_F(PickFrame, ABandEndingOnAHelpersFirstRowTakesItWhereItsEdgeHits) {
    editor->m_tplFrame = CubeMesh("Frame Template", 0.5f, 0xFFFFFFFF)->GetID();
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    editor->m_frames->InsertRear(frame);
    rc->Render(1);
    ASSERT_EQ(view->m_helpers.count, 1);
    const QZRECT drawn = view->m_helpers.records[0].extents;
    const int mx = (drawn.left + drawn.right) / 2, my = (drawn.top + drawn.bottom) / 2;
    ASSERT_EQ(editor->PickAtPoint(view, mx, my, nullptr, frame), frame);
    // The box said to begin at the middle's row: the band ends on it.
    view->m_helpers.records[0].extents = QZRECT{mx - 5, my, mx + 5, my + 10};
    QzObjectArray* out = ArrayOf({});
    ASSERT_EQ(editor->RectPick(view, QZRECT{mx - 5, my - 10, mx + 5, my}, out, 0), 1);
    EXPECT_NE(out->IDFind(frame->GetID()), nullptr);
}

TEST_F(PickFrame, AForegroundSpriteHidesTheObjectBehindItAndABackgroundOneDoesNot) {
    Qz3dEntity* cube = Cube("Cube", 10, WyVector(0, 0, 0));
    rc->AddObject(cube);
    rc->Render(1);
    Qz2dEntity* label = Add(CreateQz2dEntity("Label"));
    label->SetPosition(0, 0);
    label->SetSize(320, 240);
    label->SetFlags(QZ2D_VISIBLE);
    // Its place on the screen as if drawn over the whole view.
    WyDeviceDesc device{};
    device.Width = device.ViewportWidth = 320;
    device.Height = device.ViewportHeight = 240;
    QZRECT source{}, destination{};
    label->MapToScreen(device, 1, 1, &source, &destination);
    rc->AddObject(label);
    editor->m_mouseX = 160;
    editor->m_mouseY = 120;
    struct Case {
        int background;
        int result;
        QZ_ID sprite;
        QZ_ID entity;
    } cases[] = {{0, 1, label->GetID(), 0}, {1, 1, 0, cube->GetID()}};
    for (const Case& c : cases) {
        label->SetBackground(c.background);
        EXPECT_EQ(editor->ClassifyPick(view), c.result) << c.background;
        EXPECT_EQ(editor->m_picked2dEntityId, c.sprite) << c.background;
        EXPECT_EQ(editor->m_picked3dEntityId, c.entity) << c.background;
    }
    // Over nothing of the scene, a sprite of either kind is still the
    // picked 2D entity.
    rc->RemoveObject(cube);
    rc->Render(1);
    for (int background : {0, 1}) {
        label->SetBackground(background);
        EXPECT_EQ(editor->ClassifyPick(view), 0) << background;
        EXPECT_EQ(editor->m_picked2dEntityId, label->GetID()) << background;
        EXPECT_EQ(editor->m_picked3dEntityId, 0u) << background;
    }
}

// The picked entity's "selected" flag decides whether a tool drags the
// selection, so it must follow the selection rather than the pick alone.
TEST_F(PickFrame, TheClassifiedEntityIsMarkedSelectedOnlyWhileItIs) {
    Qz3dEntity* cube = Cube("Cube", 10, WyVector(0, 0, 0));
    rc->AddObject(cube);
    rc->Render(1);
    editor->m_mouseX = 160;
    editor->m_mouseY = 120;
    for (const int selected : {0, 1}) {
        if (selected) editor->m_selection->InsertRear(cube);
        EXPECT_EQ(editor->ClassifyPick(view), 1) << selected;
        EXPECT_EQ(editor->m_picked3dEntityId, cube->GetID()) << selected;
        EXPECT_EQ(editor->m_pickedMeshId, cube->GetCurrentMesh()->GetID()) << selected;
        EXPECT_EQ(editor->m_picked3dEntitySelected, selected);
    }
}

TEST_F(PickFrame, NoDeltasInTheFrameWhereTheButtonsChange) {
    editor->m_cursorScreenX = 100;
    editor->m_cursorScreenY = 100;
    editor->UpdateFrame(0);
    editor->m_cursorScreenX = 90;
    editor->m_cursorScreenY = 95;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_mouseDeltaX, 10);
    EXPECT_EQ(editor->m_mouseDeltaY, 5);
    editor->m_mouseButtons = 1;
    editor->m_cursorScreenX = 80;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_mouseDeltaX, 0);
    EXPECT_EQ(editor->m_mouseDeltaY, 0);
    editor->m_cursorScreenX = 70;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_mouseDeltaX, 10);
    // Modifiers are the keys down now.
    host.keys[VK_SHIFT] = 1;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_shiftDown, 1);
    EXPECT_EQ(editor->m_ctrlDown, 0);
}

TEST_F(PickFrame, TheReadOutNamesWhatLiesUnderTheCursor) {
    auto* readout = static_cast<QzSpriteText*>(QzGetObject(editor->m_debugSprite));
    ASSERT_NE(readout, nullptr);
    readout->Show(1);
    Qz3dEntity* longName = Add(CreateQz3dEntity("An entity whose name runs past thirty-two letters"));
    Qz3dEntity* unnamed = Add(CreateQz3dEntity(nullptr));
    editor->m_selection->InsertRear(longName);
    struct Case {
        Qz3dEntity* entity;
        std::string line;
    } cases[] = {{longName, ": An entity whose name runs past t (S)\n"}, {unnamed, ": -noname-\n"}};
    for (const Case& c : cases) {
        editor->m_picked3dEntityId = c.entity->GetID();
        editor->m_mouseX = 12;
        editor->m_mouseY = 34;
        editor->m_mouseButtons = 0;
        editor->UpdateFrame(0);
        const std::string expected = "X:12 Y:34 M:0\n" + layout3d::ClassDisplayName(c.entity) + c.line;
        ASSERT_NE(readout->GetText(), nullptr);
        EXPECT_EQ(std::string(readout->GetText()), expected);
    }
}

// Under a mesh the read-out gives the face and its normal made unit length;
// the texture's line carries the texture coordinates, and neither is marked
// selected.
TEST_F(PickFrame, TheReadOutGivesTheFaceNormalAndTextureCoordinatesUnderTheCursor) {
    auto* readout = static_cast<QzSpriteText*>(QzGetObject(editor->m_debugSprite));
    ASSERT_NE(readout, nullptr);
    readout->Show(1);
    QzMesh* mesh = Add(CubeMesh("Box", 2));
    QzObject* texture = Add(CreateQzTexture(const_cast<char*>("T")));
    editor->m_pickedMeshId = mesh->GetID();
    editor->m_pickedTextureId = texture->GetID();
    editor->m_pickResult.FaceIndex = 4;
    editor->m_pickResult.U = 0.25f;
    editor->m_pickResult.V = 0.75f;
    editor->m_mouseX = 1;
    editor->m_mouseY = 2;
    editor->m_mouseButtons = 0;
    editor->UpdateFrame(0);
    ASSERT_NE(readout->GetText(), nullptr);
    // Face 4 lies in the cube's y = -2 side.
    const std::string expected = "X:1 Y:2 M:0\n" + layout3d::ClassDisplayName(mesh) +
                                 ": Box\nFace:4  Normal:0.0000 -1.0000 0.0000\n" + layout3d::ClassDisplayName(texture) +
                                 ": T  U:0.25 V:0.75\n";
    EXPECT_EQ(std::string(readout->GetText()), expected);
}

// A new read-out redraws the views; the same one again, or one made while
// the full-screen context renders alone, does not.
TEST_F(PickFrame, OnlyAChangedReadOutRedrawsTheViews) {
    auto* readout = static_cast<QzSpriteText*>(QzGetObject(editor->m_debugSprite));
    ASSERT_NE(readout, nullptr);
    readout->Show(1);
    struct Case {
        int mouseX;
        bool fullScreen;
        int redraw;
    } cases[] = {{5, false, 1}, {5, false, 0}, {6, true, 0}, {7, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouseX);
        editor->m_mouseX = c.mouseX;
        editor->m_fullScreenContextId = c.fullScreen ? rc->GetID() : 0;
        view->m_invalidated = 0;
        editor->UpdateFrame(0);
        EXPECT_EQ(view->m_invalidated, c.redraw);
    }
}

TEST_F(PickFrame, SetupsHearEveryThirdFrameWhilePlayingButNotInFullScreen) {
    l3dtest::ClassRecorder setup(UIK_CLASS_SETUPEDITOR);
    app.center->AddObserver(&setup, 47);
    editor->m_authoringMode = 0;
    editor->SetViewsAlwaysRender(1);
    editor->m_settings.playerRealTimeNotifications = 3;
    for (int i = 0; i < 9; ++i) editor->UpdateFrame(1);
    EXPECT_EQ(setup.heard, 3);
    editor->m_fullScreenContextId = rc->GetID();
    for (int i = 0; i < 9; ++i) editor->UpdateFrame(1);
    EXPECT_EQ(setup.heard, 3);
}

TEST_F(PickFrame, AViewFollowsTheCameraItsContextWasSwitchedTo) {
    // Under the mouse or not, the view's record and its list follow.
    for (CUIKWindow* mouse : {static_cast<CUIKWindow*>(window), static_cast<CUIKWindow*>(nullptr)}) {
        editor->m_mouseWindow = mouse;
        view->SetCameraId(editor->m_perspectiveCameraId);
        rc->AttachViewpointToCamera(static_cast<QzCamera*>(QzGetObject(editor->m_topCameraId)));
        editor->UpdateFrame(0);
        EXPECT_EQ(view->GetCameraId(), editor->m_topCameraId) << (mouse != nullptr);
        CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
        ASSERT_GE(list->GetCurSel(), 0);
        EXPECT_EQ(static_cast<QZ_ID>(list->GetItemData(list->GetCurSel())), editor->m_topCameraId);
    }
}

TEST_F(PickFrame, ADragTargetsTheCharacterUnlessCtrlAndTheBandEndsWithTheButtons) {
    editor->m_picked3dEntityId = 101;
    editor->m_pickedCharacterId = 202;
    host.dragging = true;
    struct Case {
        int ctrl;
        QZ_ID target;
    } cases[] = {{0, 202}, {1, 101}};
    for (const Case& c : cases) {
        host.keys[VK_CONTROL] = c.ctrl;
        editor->UpdateFrame(0);
        EXPECT_EQ(editor->m_dropTargetId, c.target) << c.ctrl;
        EXPECT_EQ(editor->m_dragOverView, 1);
    }
    // The drag's end takes the target's mark off: the views redraw.
    host.dragging = false;
    view->m_invalidated = 0;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_dropTargetId, 0u);
    EXPECT_EQ(editor->m_dragOverView, 0);
    EXPECT_EQ(view->m_invalidated, 1);

    editor->m_rubberBandActive = 1;
    editor->m_mouseButtons = 1;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_rubberBandActive, 1);
    editor->m_mouseButtons = 0;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_rubberBandActive, 0);
}

TEST_F(PickFrame, TheFrameRateShowsOncePerTwentyFiveRendersWhilePlaying) {
    editor->m_authoringMode = 0;
    editor->SetViewsAlwaysRender(1);
    // The first count starts the clock; the rate shows from the second.
    for (int i = 0; i < 25; ++i) editor->UpdateFrame(1);
    host.fps.clear();
    for (int i = 0; i < 24; ++i) editor->UpdateFrame(1);
    EXPECT_EQ(host.fps, "");
    editor->UpdateFrame(1);
    EXPECT_NE(host.fps, "");
}

TEST_F(PickFrame, AResumedToolComesBackWithItsPlane) {
    CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis);
    ASSERT_NE(plane, nullptr);
    // The panel's plane menu holds "XY", "YZ" and "XZ".
    ASSERT_EQ(plane->GetItemCount(), 3);
    editor->m_resumeTool = kToolMove;
    editor->m_resumeToolButton = kLayoutMoveButton;
    editor->m_toolAxisMask[kToolMove] = 6;
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_currentTool, kToolMove);
    EXPECT_EQ(editor->m_resumeTool, 0);
    EXPECT_EQ(plane->GetSelectedItem(), 1);
    EXPECT_EQ(plane->GetCheck(), 1);
    EXPECT_EQ(view->GetButton(kLayoutMoveButton)->GetCheck(), 1);
    for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis}) EXPECT_EQ(view->GetButton(id)->GetCheck(), 0);
    EXPECT_EQ(app.actions->IsActionRunning("Move"), 1);
}

// A tool resumed from a menu button presses that menu button again.
TEST_F(PickFrame, AToolResumedFromAMenuButtonPressesIt) {
    struct Case {
        int tool;
        UINT button;
    } cases[] = {{kToolScale, kLayoutScaleMenu}, {kToolOrbit, 20}, {kToolCameraZoom, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CUIKMenuButton* menu = view->GetMenuButton(c.button);
        ASSERT_NE(menu, nullptr);
        menu->SetCheck(0);
        editor->m_currentTool = 0;
        editor->m_resumeTool = c.tool;
        editor->m_resumeToolButton = static_cast<std::uint16_t>(c.button);
        editor->UpdateFrame(0);
        EXPECT_EQ(editor->m_currentTool, c.tool);
        EXPECT_EQ(menu->GetCheck(), 1);
        app.actions->StopAction(editor->m_toolNames[c.tool]);
    }
}

}  // namespace
