// A new grid from a layout view (its name, place, announcement and setup)
// and the entity pick a setup view waits for.
#include "Layout3DFixture.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzTargetLight.h"
#include "uikit/UIKButton.h"

using l3dtest::Layout;

namespace {

// Starts a layout and gives its view a 320 x 240 render context, so the tests can call the view
// directly. CreateGridObject makes a grid, and its result is read back by name, from the scene and
// from the host's records. PickForSetup takes a step number: 1 asks whether the object under the
// mouse fits the waiting setup view, 2 hands it over, 3 ends the pick. The tests write the picked
// ids themselves in place of a hit test.
class GridAndPick : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        GiveContext(320, 240);
    }
    QzGrid* NamedGrid(const char* name) {
        QzGrid* g = Add(CreateQzGrid(name));
        QzObjectAttributes::SetAttribute(g, "Grid");
        return g;
    }
};

TEST_F(GridAndPick, GridsTakeTheLowestFreeName) {
    struct Case {
        std::vector<const char*> existing;
        const char* next;
    };
    // With no grid the number starts at 0000. With 0000 and 0002 taken, the gap at 0001 is filled
    // rather than 0003 being used. A grid called "grid0000" does not hold the number, since names
    // are compared with their case, so "Grid0000" is still free.
    const Case cases[] = {{{}, "Grid0000"}, {{"Grid0000", "Grid0002"}, "Grid0001"}, {{"grid0000"}, "Grid0000"}};
    for (const Case& c : cases) {
        std::vector<QzGrid*> made;
        for (const char* n : c.existing) made.push_back(NamedGrid(n));
        host.printed.clear();
        view->CreateGridObject();
        ASSERT_EQ(host.printed.size(), 1u);
        EXPECT_EQ(host.printed[0], std::string("0:Grid '") + c.next + "' created.");
        QzObject* g = QzGetObjectByName(c.next, QZCID_GRID, nullptr);
        ASSERT_NE(g, nullptr) << c.next;
        // Both the new grid and the prepared ones go before the next case. A "Grid0000" left over
        // from the first case would be in the way of the third, which expects that very name.
        QzDestroyObject(g);
        for (QzGrid* m : made) QzDestroyObject(m);
    }
}

TEST_F(GridAndPick, ANewGridJoinsACurrentSceneThatIsNotTheLevels) {
    QzScene* second = CreateQzScene("Second Scene");
    level->AddScene(second);
    level->LaunchScene(second, 1, 1);
    ASSERT_EQ(QzGetCurrentScene(), second);
    view->CreateGridObject();
    QzObject* grid = QzGetObjectByName("Grid0000", QZCID_GRID, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(second->IsObjectHere(grid), 0);
    level->LaunchScene(level->GetLevelScene(), 1, 1);
}

TEST_F(GridAndPick, ANewGridStandsInFrontOfTheCameraAndIsAnnounced) {
    struct Case {
        QZ_ID camera;
        bool perspective;
    };
    uiktest::Recorder* added = Listen(6);
    const Case cases[] = {{editor->m_topCameraId, false}, {editor->m_perspectiveCameraId, true}};
    for (const Case& c : cases) {
        view->SetCameraId(c.camera);
        auto* camera = static_cast<QzCamera*>(QzGetObject(c.camera));
        camera->SetFrontPlane(1);
        // For the camera that is not perspective the expected place is the fixed point (-15, 5,
        // -15). In perspective, the point 61 units along the camera's own z axis is taken to the
        // world and shifted by (-15, -5, -15): a point landing at (20, 10, 0) would put the grid
        // at (5, 5, -15).
        WyVector expected(-15, 5, -15);
        if (c.perspective) {
            const WyVector local(0, 0, 61);
            camera->Transform(&expected, &local, nullptr);
            expected = WyVector(expected.x - 15, expected.y - 5, expected.z - 15);
        }
        // The recorder keeps counting over both cameras, so the difference is checked; the
        // modified mark is set back to zero instead and must come out as exactly one.
        const int heard = added->heard;
        host.modified = 0;
        view->CreateGridObject();
        auto* grid = static_cast<QzGrid*>(QzGetObjectByName("Grid0000", QZCID_GRID, nullptr));
        ASSERT_NE(grid, nullptr);
        WyVector p;
        grid->GetPosition(&p);
        EXPECT_NEAR(p.x, expected.x, 1e-3) << c.perspective;
        EXPECT_NEAR(p.y, expected.y, 1e-3) << c.perspective;
        EXPECT_NEAR(p.z, expected.z, 1e-3) << c.perspective;
        EXPECT_EQ(grid->GetWidth(), 10);
        EXPECT_EQ(grid->GetLength(), 10);
        EXPECT_EQ(grid->GetHeightValidity(), 10.0f);
        ASSERT_EQ(grid->GetLayerCount(), 1);
        QzLayer* layer = grid->GetLayer(1);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->GetSquareCount(), 100);
        for (int i = 0; i < layer->GetSquareCount(); ++i) EXPECT_EQ(layer->GetSquareArray()[i], 0) << i;
        // The grid attribute and the default classification, nothing else.
        std::vector<std::string> attributes;
        for (int i = 0; i < QzObjectAttributes::GetAttributeCount(grid); ++i) {
            const char* name = QzObjectAttributes::GetAttributeName(grid, i);
            attributes.emplace_back(name ? name : "?");
        }
        EXPECT_EQ(attributes, (std::vector<std::string>{"Grid", "- Default Grid Class -"})) << c.perspective;
        EXPECT_EQ(added->heard, heard + 1);
        EXPECT_EQ(host.modified, 1);
        EXPECT_EQ(host.gridSetups.back(), grid->GetID()) << "Auto Show Setup";
        QzDestroyObject(grid);
    }
    // Up to here the setting was on and each creation ended with its grid's id in gridSetups; with
    // it off the count must stay as it was.
    editor->m_settings.autoShowSetup = 0;
    const size_t setups = host.gridSetups.size();
    view->CreateGridObject();
    EXPECT_EQ(host.gridSetups.size(), setups);
}

TEST_F(GridAndPick, PicksGoToTheSetupThatFitsWhatLiesUnderTheMouse) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(kFrameEntityFlag);
    QzLight* light = Add(CreateQzLight("Lamp"));
    QzCurve* curve = Add(CreateQzCurve("Path"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path_Point0000"));
    curve->AddControlPoint(point);
    QzTargetLight* spot = Add(CreateQzTargetLight("Spot"));
    Qz3dEntity* spotTarget = Add(CreateQz3dEntity("Spot.Target"));
    spot->SetTarget(spotTarget);
    QzTargetCamera* aimed = Add(CreateQzTargetCamera("Aimed"));
    Qz3dEntity* aimedTarget = Add(CreateQz3dEntity("Aimed.Target"));
    aimed->SetTarget(aimedTarget);
    QzCamera* free = Add(CreateQzCamera("Free"));
    // Flags other than the targets' and the frames' leave an object a 3D object.
    Qz3dEntity* flagged = Cube("Flagged", 1, WyVector(5, 0, 0));
    flagged->SetFlags(flagged->GetFlags() | 0x1 | QZENTITY_IGNOREANIMATIONS);
    for (QzObject* o : std::initializer_list<QzObject*>{cube, frame, light, curve, point, spot, spotTarget, aimed,
                                                        aimedTarget, free, flagged})
        scene->AddObjectToScene(o, 0);
    // The editor knows its cameras as their creation told it.
    editor->m_cameras->InsertRear(aimed);
    // The setup is told of every object it is given, and only then.
    uiktest::Recorder* shown = Listen(3);
    QzObject* shownObject = nullptr;
    shown->during = [&shownObject](CUIKNotification* n) { shownObject = static_cast<QzObject*>(n->GetData()); };
    // One pick: the class id of the waiting setup view, the object under the mouse, the answer
    // expected from step 1, and the two objects the setup should receive. A null edited means
    // nothing is to be handed over.
    struct Case {
        std::uint32_t setup;
        QzObject* under;
        int test;
        QzObject* edited;
        QzObject* second;
    };
    // An object may lead to its owner. Over a spot's target the light setup gets the spot with the
    // target second, and over the spot itself it gets the same pair. A curve point gives its curve
    // with the point second, but the curve picked directly has no second. The cube fits 0xC0000105
    // and neither 0xC0000074 nor 0xC0000099; the frame fits 0xC0000076 but not 0xC0000105.
    const Case cases[] = {
        {0xC0000074, light, 1, light, nullptr},     {0xC0000074, cube, 0, nullptr, nullptr},
        {0xC0000074, spot, 1, spot, spotTarget},    {0xC0000074, spotTarget, 1, spot, spotTarget},
        {0xC0000105, cube, 1, cube, nullptr},       {0xC0000105, frame, 0, nullptr, nullptr},
        {0xC0000076, frame, 1, frame, nullptr},     {0xC0000078, point, 1, curve, point},
        {0xC0000078, curve, 1, curve, nullptr},     {0xC0000099, cube, 0, nullptr, nullptr},
        {0xC0000072, aimed, 1, aimed, aimedTarget}, {0xC0000072, free, 1, free, nullptr},
        {0xC0000105, flagged, 1, flagged, nullptr}, {0xC0000072, aimedTarget, 1, aimed, aimedTarget},
    };
    for (const Case& c : cases) {
        auto* setupView = new l3dtest::SetupView(editor, c.setup);
        // SetPickForSetup sets the picking flag and the requester together. Each of the two calls
        // passes the current value of the other one, so the requester is set first and the flag is
        // raised after it.
        editor->GetSetupLayout()->SetPickForSetup(editor->GetSetupLayout()->IsPickingForSetup(), setupView);
        editor->GetSetupLayout()->SetPickForSetup(1, editor->GetSetupLayout()->PickRequester());
        editor->m_picked3dEntityId = c.under->GetID();
        // No object counts as edited at the start of a case. One left from the case before could
        // be taken as already edited, and step 2 would then hand nothing over.
        host.edited = host.second = 0;
        host.setupChanges = 0;
        const int heard = shown->heard;
        shownObject = nullptr;
        EXPECT_EQ(view->PickForSetup(1), c.test) << std::hex << c.setup << " " << c.under->GetName();
        EXPECT_EQ(view->PickForSetup(2), 0);
        EXPECT_EQ(shown->heard, heard + (c.edited ? 1 : 0)) << std::hex << c.setup;
        EXPECT_EQ(shownObject, c.edited) << std::hex << c.setup;
        EXPECT_EQ(host.edited, c.edited ? c.edited->GetID() : 0) << std::hex << c.setup;
        EXPECT_EQ(host.second, c.second ? c.second->GetID() : 0) << std::hex << c.setup;
        // The object already edited is not given again.
        if (c.edited) {
            EXPECT_EQ(view->PickForSetup(2), 0);
            EXPECT_EQ(host.setupChanges, 1);
        }
        // Step 3 lowers the flag and forgets the requester. It has to come before the setup view
        // is released, so that the layout does not keep a pointer to it.
        EXPECT_EQ(view->PickForSetup(3), 1);
        EXPECT_EQ(editor->GetSetupLayout()->IsPickingForSetup(), 0);
        EXPECT_EQ(editor->GetSetupLayout()->PickRequester(), nullptr);
        setupView->Release();
    }
    // A curve picked turns red, the one edited before white.
    EXPECT_EQ(curve->GetColor(), 0xFFFF0000u);
}

TEST_F(GridAndPick, ABodyPartGivesItsCharacterUnlessCtrlOrShiftAndTheCurveEditedBeforeTurnsWhite) {
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    hero->AddBodyPart(arm);
    scene->AddObjectToScene(hero, 1);
    struct Case {
        int shift, ctrl;
        QzObject* edited;
    };
    const Case cases[] = {{0, 0, hero}, {1, 0, arm}, {0, 1, arm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << c.ctrl);
        auto* setupView = new l3dtest::SetupView(editor, 0xC0000105);
        editor->GetSetupLayout()->SetPickForSetup(editor->GetSetupLayout()->IsPickingForSetup(), setupView);
        editor->m_picked3dEntityId = arm->GetID();
        editor->m_pickedCharacterId = hero->GetID();
        editor->m_shiftDown = c.shift;
        editor->m_ctrlDown = c.ctrl;
        host.edited = host.second = 0;
        // Step 2 works here without step 1. From the second case on the picking flag is down as
        // well, lowered by step 3 of the case before, so a requester is what the handover needs.
        EXPECT_EQ(view->PickForSetup(2), 0);
        EXPECT_EQ(host.edited, c.edited->GetID());
        view->PickForSetup(3);
        setupView->Release();
    }
    QzCurve* before = Add(CreateQzCurve("Before"));
    before->SetColor(0xFFFF0000);
    QzCurve* path = Add(CreateQzCurve("Path"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path_Point0000"));
    path->AddControlPoint(point);
    for (QzObject* o : std::initializer_list<QzObject*>{before, path, point}) scene->AddObjectToScene(o, 0);
    auto* setupView = new l3dtest::SetupView(editor, 0xC0000078);
    editor->GetSetupLayout()->SetPickForSetup(editor->GetSetupLayout()->IsPickingForSetup(), setupView);
    editor->m_picked3dEntityId = point->GetID();
    host.edited = before->GetID();
    view->PickForSetup(2);
    EXPECT_EQ(host.edited, path->GetID());
    EXPECT_EQ(before->GetColor(), 0xFFFFFFFFu);
    view->PickForSetup(3);
    setupView->Release();
}

TEST_F(GridAndPick, WithoutARequesterOnlyTheEndActs) {
    editor->GetSetupLayout()->SetPickForSetup(1, editor->GetSetupLayout()->PickRequester());
    editor->m_picked3dEntityId = Cube("Cube", 1, WyVector(0, 0, 0))->GetID();
    EXPECT_EQ(view->PickForSetup(1), 0);
    EXPECT_EQ(view->PickForSetup(2), 0);
    EXPECT_EQ(host.setupChanges, 0);
    editor->ShowToolStatus(5);
    // Two status texts are shown one after the other, so that the end of the pick has an earlier
    // one to go back to. Step 3 answers 1 and brings it back even without a requester.
    editor->ShowToolStatus(36);
    EXPECT_EQ(view->PickForSetup(3), 1);
    EXPECT_EQ(host.action, "Select or Scale Objects") << "the text before the pick";
}

}  // namespace
