// The 3D layout editor and the setup editors inside the program: the setup
// an object asks for opens once, the setups the layout's state chunk keeps
// come back, a setup view's pick reaches its editor, and objects about to be
// deleted leave the lists, the targets and the setups that show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "managers/level/LevelServices.h"
#include "setups/base/SetupView.h"
#include "setups/grid/GridSetup.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "wiring_fixture.h"

namespace {

using wiretest::Program;

// Editor class ids, used with Setups to pick out the open setups of one kind.
constexpr std::uint32_t kCameraSetup = 0xC0000071;
constexpr std::uint32_t kLightSetup = 0xC0000073;
constexpr std::uint32_t kObjectSetup = 0xC0000104;

// A camera and the entity it looks at. A test needs both, because the setup edits the first and
// views the second.
struct TargetCamera {
    QzTargetCamera* camera;
    Qz3dEntity* target;
};

// Adds to the program fixture the builders for cameras and lights with targets, and a way to close
// an editor completely. Objects are built in an order that lets them enter the program finished.
class SetupWiring : public Program {
protected:
    TargetCamera MakeTargetCamera(const char* name) {
        Qz3dEntity* target = Add(CreateQz3dEntity((std::string(name) + " Target").c_str()));
        target->SetFlags(0x200);
        // The camera gets its target before it is added, so whatever reacts to the addition
        // already finds the pair linked. The target itself is flagged and added first.
        QzTargetCamera* camera = CreateQzTargetCamera(name);
        camera->SetTarget(target);
        Add(camera);
        return {camera, target};
    }
    // The light is the return value and its target comes back through the second argument, which
    // is written without a check and so must not be null.
    QzTargetLight* MakeTargetLight(const char* name, Qz3dEntity** target) {
        *target = Add(CreateQz3dEntity((std::string(name) + " Target").c_str()));
        (*target)->SetFlags(0x100);
        QzTargetLight* light = CreateQzTargetLight(name);
        light->SetTarget(*target);
        return Add(light);
    }
    // Closing an editor's last view releases the editor: its views are
    // taken before the first is closed.
    static void CloseViews(CUIKEditor* editor) {
        std::vector<CUIKView*> views;
        for (int i = 0; i < ViewCount(editor); ++i) views.push_back(editor->GetView(i));
        // Only the copied pointers are used from here on, because the editor may be gone after the
        // last Close. Callers must drop their own pointer to it as well.
        for (CUIKView* view : views) view->Close();
    }
};

TEST_F(SetupWiring, EachObjectOpensTheSetupOfItsKindOnceAndAGroupOpensNone) {
    TargetCamera cam = MakeTargetCamera("Cam");
    QzLight* lamp = Add(CreateQzLight("Lamp"));
    Qz3dEntity* cube = Add(CreateQz3dEntity("Cube"));
    QzGroup* group = Add(CreateQzGroup("Pair"));
    struct Case {
        // The object handed to the layout, which need not be the one edited: in the first row the
        // camera's target is asked for and the camera's setup opens.
        QzObject* asked;
        std::uint32_t editorClass;
        QzObject* edited;
        // The object expected as the setup's viewed one; null stands for an expected id of 0.
        QzObject* second;
    };
    for (const Case& c : {Case{cam.target, kCameraSetup, cam.camera, cam.target},
                          Case{lamp, kLightSetup, lamp, nullptr}, Case{cube, kObjectSetup, cube, nullptr}}) {
        // Asked twice: the second time the open setup only comes forward.
        for (int round = 0; round < 2; ++round) {
            layout->OpenSetupForObject(c.asked, -1);
            std::vector<SetupEditor*> open = Setups(c.editorClass);
            ASSERT_EQ(open.size(), 1u) << c.edited->GetName() << " round " << round;
            EXPECT_EQ(open[0]->GetEditedObjectId(), c.edited->GetID());
            EXPECT_EQ(open[0]->GetViewedObjectId(), c.second ? c.second->GetID() : 0);
            EXPECT_GE(ViewCount(open[0]), 1);
        }
    }
    // The setups opened in the loop are still there, so the group's case compares the count before
    // and after rather than with zero.
    const size_t before = Setups(UIK_CLASS_SETUPEDITOR).size();
    layout->OpenSetupForObject(group, -1);
    EXPECT_EQ(Setups(UIK_CLASS_SETUPEDITOR).size(), before);
}

// A new setup is announced by the layout while it still shows its first
// page, and only then turns to the page asked for.
TEST_F(SetupWiring, ANewSetupIsAnnouncedBeforeItTurnsToTheAskedPage) {
    // Records the page at the moment of the notification. Once OpenSetupForObject has returned the
    // setup has already turned, and the first page could no longer be seen.
    struct Watch : CUIKNotificationReceiver {
        int ReceiveNotification(CUIKNotification* n) override {
            ++heard;
            sender = n->GetSender();
            data = n->GetData();
            // A setup without a view adds nothing here, so the check for exactly one recorded page
            // also proves that the view existed when the announcement came.
            for (SetupEditor* s : Setups(kObjectSetup))
                if (SetupView* v = s->GetSetupView(0)) pages.push_back(v->GetCurrentPage());
            return 0;
        }
        int heard = 0;
        CUIKObject* sender = nullptr;
        void* data = nullptr;
        std::vector<int> pages;
    } watch;
    // The observer has to be in place before the setup is opened, or the single announcement would
    // be missed.
    theCUIKApp.GetNotificationCenter()->AddObserver(&watch, UINotify::SetupOpened);
    Qz3dEntity* cube = Add(CreateQz3dEntity("Cube"));
    layout->OpenSetupForObject(cube, kPageText);
    ASSERT_EQ(watch.heard, 1);
    EXPECT_EQ(watch.sender, static_cast<CUIKObject*>(layout));
    EXPECT_EQ(watch.data, static_cast<void*>(cube));
    ASSERT_EQ(watch.pages.size(), 1u);
    EXPECT_NE(watch.pages[0], kPageText) << "announced before the page request";
    std::vector<SetupEditor*> open = Setups(kObjectSetup);
    ASSERT_EQ(open.size(), 1u);
    ASSERT_NE(open[0]->GetSetupView(0), nullptr);
    EXPECT_EQ(open[0]->GetSetupView(0)->GetCurrentPage(), kPageText);
    // Brought forward again it is not announced a second time.
    layout->OpenSetupForObject(cube, kPageParameter);
    EXPECT_EQ(watch.heard, 1);
    // The count stays at one but the page still changes: an open setup follows a new page request
    // without being announced.
    EXPECT_EQ(open[0]->GetSetupView(0)->GetCurrentPage(), kPageParameter);
}

// Writes through the host with the view and reads back from the editor, then the other way round,
// so both directions between a view and its editor are covered.
TEST_F(SetupWiring, ASetupViewsPickReachesItsEditor) {
    TargetCamera first = MakeTargetCamera("First");
    TargetCamera other = MakeTargetCamera("Other");
    layout->OpenSetupForObject(first.camera, -1);
    std::vector<SetupEditor*> open = Setups(kCameraSetup);
    ASSERT_EQ(open.size(), 1u);
    ASSERT_GE(ViewCount(open[0]), 1);
    auto* view = open[0]->GetView(0);
    CUIK3DEditorHost* host = Get3DEditorHost();
    EXPECT_EQ(host->GetSetupEditedObject(view), first.camera);
    // Both objects are replaced together. Afterwards nothing of the first pair may remain, neither
    // the edited camera nor the viewed target.
    host->SetSetupObjects(view, other.camera, other.target);
    EXPECT_EQ(open[0]->GetEditedObjectId(), other.camera->GetID());
    EXPECT_EQ(open[0]->GetViewedObjectId(), other.target->GetID());
    EXPECT_EQ(host->GetSetupEditedObject(view), other.camera);
    // This call takes the editor rather than the view and hands back ids instead of pointers.
    QZ_ID a = 0, b = 0;
    host->GetSetupObjects(open[0], &a, &b);
    EXPECT_EQ(a, other.camera->GetID());
    EXPECT_EQ(b, other.target->GetID());
}

TEST_F(SetupWiring, TheLayoutStateChunkBringsTheOpenSetupsBackWithTheirObjects) {
    TargetCamera cam = MakeTargetCamera("Cam");
    QzLight* lamp = Add(CreateQzLight("Lamp"));
    layout->OpenSetupForObject(cam.camera, -1);
    layout->OpenSetupForObject(lamp, -1);
    QzInterfaceObjectManager* data = CreateQzInterfaceObjectManager();
    // Saved while both setups are open and filled; everything closed below has to come back from
    // this data alone.
    ASSERT_EQ(layout->SaveInterfaceData(data), 1);
    for (std::uint32_t cls : {kCameraSetup, kLightSetup})
        for (SetupEditor* s : Setups(cls)) {
            // The objects are cleared before the views close, so an id found after loading can
            // only come from the saved data. CloseViews comes last because the editor may not be
            // touched after it.
            s->SetEditedObject(nullptr);
            s->SetViewedObject(nullptr);
            CloseViews(s);
        }
    // Counted again after closing, so the test asks for one more setup of each kind than were
    // left, whatever that number is.
    const size_t cameras = Setups(kCameraSetup).size();
    const size_t lights = Setups(kLightSetup).size();
    ASSERT_EQ(layout->LoadInterfaceData(data), 1);
    std::vector<SetupEditor*> camera = Setups(kCameraSetup);
    std::vector<SetupEditor*> light = Setups(kLightSetup);
    ASSERT_EQ(camera.size(), cameras + 1);
    ASSERT_EQ(light.size(), lights + 1);
    // The restored setup is looked for at the end of the list, behind any that were there before
    // loading.
    EXPECT_EQ(camera.back()->GetEditedObjectId(), cam.camera->GetID());
    EXPECT_EQ(camera.back()->GetViewedObjectId(), cam.target->GetID());
    EXPECT_EQ(light.back()->GetEditedObjectId(), lamp->GetID());
    EXPECT_GE(ViewCount(camera.back()), 1);
    QzDeleteObject(data->GetID());
}

TEST_F(SetupWiring, ADeletedTargetLeavesItsCameraAndItsSetupADeletedCameraClosesItsSetup) {
    TargetCamera cam = MakeTargetCamera("Cam");
    layout->OpenSetupForObject(cam.camera, -1);
    std::vector<SetupEditor*> open = Setups(kCameraSetup);
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0]->GetViewedObjectId(), cam.target->GetID());
    const int views = ViewCount(open[0]);
    ASSERT_GE(views, 1);
    // The id is copied now because the camera pointer must not be followed once the camera is
    // deleted below.
    const QZ_ID cameraId = cam.camera->GetID();

    DeleteEngineObjectByID(cam.target->GetID(), nullptr, 1, 1);
    // Deleting the target clears it in two places, the camera and the setup's viewed object, while
    // the camera stays in the layout's list.
    EXPECT_EQ(cam.camera->GetTargetId(), 0u);
    EXPECT_EQ(open[0]->GetViewedObjectId(), 0u) << "the setup lets its second object go";
    EXPECT_EQ(ViewCount(open[0]), views) << "and stays open";
    EXPECT_TRUE(layout->m_cameras->IDFind(cameraId));

    DeleteEngineObjectByID(cameraId, nullptr, 1, 1);
    EXPECT_FALSE(layout->m_cameras->IDFind(cameraId));
    // Holds both for an editor that is no longer listed and for one that is still listed without
    // views.
    for (SetupEditor* s : Setups(kCameraSetup)) EXPECT_EQ(ViewCount(s), 0) << "its views closed";
}

TEST_F(SetupWiring, ForgettingALightTargetWithDeleteTakesTheLightAndItsSetup) {
    Qz3dEntity* target = nullptr;
    QzTargetLight* light = MakeTargetLight("Spot", &target);
    // The light is put into the cone list by hand, so that there is an entry whose removal can be
    // checked.
    layout->m_lightConesShown->InsertRear(light);
    layout->OpenSetupForObject(target, -1);
    std::vector<SetupEditor*> open = Setups(kLightSetup);
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0]->GetEditedObjectId(), light->GetID());
    // Both ids are taken before the call, which destroys the target and the light with it; their
    // pointers are not used again.
    const QZ_ID lightId = light->GetID(), targetId = target->GetID();

    // The second argument decides the outcome: 1 also deletes the objects, while 0, as in the next
    // test, only takes them out of the layout's lists.
    layout->ForgetObject(target, 1);
    EXPECT_EQ(QzGetObject(targetId), nullptr);
    EXPECT_EQ(QzGetObject(lightId), nullptr);
    EXPECT_FALSE(layout->m_lights->IDFind(lightId));
    EXPECT_FALSE(layout->m_lightConesShown->IDFind(lightId));
    // Its last view closed, the setup is released: the program lists none.
    EXPECT_TRUE(Setups(kLightSetup).empty());
}

TEST_F(SetupWiring, ForgettingALightTargetAloneKeepsTheLightListedWithoutItsCone) {
    Qz3dEntity* target = nullptr;
    QzTargetLight* light = MakeTargetLight("Spot", &target);
    layout->m_lightConesShown->InsertRear(light);
    layout->m_lightsShownInPlay->InsertRear(light);
    // Nothing is deleted here, so both pointers stay usable. The light remains in m_lights but
    // leaves the two lists that were filled by hand above.
    layout->ForgetObject(target, 0);
    EXPECT_NE(QzGetObject(target->GetID()), nullptr);
    EXPECT_TRUE(layout->m_lights->IDFind(light->GetID()));
    EXPECT_FALSE(layout->m_lightConesShown->IDFind(light->GetID()));
    EXPECT_FALSE(layout->m_lightsShownInPlay->IDFind(light->GetID()));
}

TEST_F(SetupWiring, AForgottenCurvePointLeavesTheCurrentPointsAndTellsItsCurve) {
    QzCurve* curve = CreateQzCurve("Path");
    QzCurvePoint* points[2] = {CreateQzCurvePoint("P0"), CreateQzCurvePoint("P1")};
    for (QzCurvePoint* p : points) {
        QzGetCurrentLevel()->AddObject(p);
        // Each point joins the level and the curve before the curve itself is added, so the curve
        // arrives with both of its points.
        ASSERT_EQ(curve->AddControlPoint(p), 0);
    }
    Add(curve);
    for (QzCurvePoint* p : points) layout->m_currentCurvePoints->InsertRear(p);
    // Created only now, so that messages sent while the curve was being built are not counted.
    apptest::Listener heard({5});
    layout->ForgetObject(points[0], 0);
    EXPECT_FALSE(layout->m_currentCurvePoints->IDFind(points[0]->GetID()));
    EXPECT_TRUE(layout->m_currentCurvePoints->IDFind(points[1]->GetID()));
    EXPECT_EQ(heard.Count(5), 1);
    // The curve takes its remaining points out of the current ones.
    layout->ForgetObject(curve, 0);
    // P0 left with the first call, so the entry that goes here is P1, which was never forgotten by
    // itself.
    EXPECT_EQ(layout->m_currentCurvePoints->GetCount(), 0);
    EXPECT_FALSE(layout->m_curves->IDFind(curve->GetID()));
}

TEST_F(SetupWiring, AForgottenSelectionSetHandsTheSelectionToTheNextSet) {
    ASSERT_GE(layout->GetLayoutViewCount(), 1);
    CUIKComboBox* sets = layout->GetLayoutView(0)->GetComboBox(kLayoutGroupList);
    ASSERT_NE(sets, nullptr);
    Qz3dEntity* a = Add(CreateQz3dEntity("A"));
    Qz3dEntity* b = Add(CreateQz3dEntity("B"));
    QzGroup* first = CreateQzGroup("First");
    QzGroup* second = CreateQzGroup("Second");
    // The sets get their members before they are added. With one different object in each, the
    // selection shows which set it came from.
    first->AddObject(a);
    second->AddObject(b);
    Add(first);
    Add(second);
    // Taken after both sets are listed and used as the base for the later checks, so sets that
    // were there already do no harm.
    const int entries = sets->GetCount();
    ASSERT_GE(entries, 2);
    // Makes the first set the current one directly, so forgetting it has to move the selection
    // elsewhere.
    layout->m_selectionGroupId = first->GetID();
    layout->ForgetObject(first, 0);
    EXPECT_EQ(sets->GetCount(), entries - 1);
    EXPECT_EQ(layout->m_selectionGroupId, second->GetID());
    ASSERT_EQ(layout->GetSelectionCount(), 1);
    // The set's id alone is not enough: its member B has to have replaced the selection as well.
    EXPECT_EQ(layout->GetSelectedObject(0), b);
    // The last set gone: the list's text is cleared.
    layout->ForgetObject(second, 0);
    EXPECT_EQ(sets->GetCount(), entries - 2);
    // The text is expected to be empty only when no set is left; with other sets still listed
    // nothing is said about it.
    if (sets->GetCount() == 0) {
        EXPECT_STREQ(static_cast<const char*>(sets->GetEditText()), "");
    }
}

// The grid shown by the last grid editor's panel.
QZ_ID ShownGrid() {
    // Each step from the editor to its view, panel and grid may be missing, and then the result is
    // 0. Comparing with a real grid's id therefore fails without following a null pointer.
    CUIKList list;
    theCUIKApp.GetEditors(&list, UIK_CLASS_GRIDEDITOR);
    auto* editor = list.GetCount() ? static_cast<GridEditor*>(list.GetAt(list.GetCount() - 1)) : nullptr;
    list.RemoveAll();
    GridSetupView* view = editor ? editor->GetGridView() : nullptr;
    QzGrid* grid = view && view->GetPanel() ? view->GetPanel()->GetGrid() : nullptr;
    return grid ? static_cast<QzObject*>(grid)->GetID() : 0;
}

TEST_F(SetupWiring, ANewGridShowsInTheGridEditorWhichTheLayoutChunkBringsBack) {
    ASSERT_GE(layout->GetLayoutViewCount(), 1);
    CUIK3DLayoutView* view = layout->GetLayoutView(0);
    view->CreateGridObject();
    QzObject* first = QzGetObjectByNameAndClass("Grid0000", QZCID_GRID);
    ASSERT_NE(first, nullptr);
    CUIKEditor* gridEditor = theCUIKApp.GetEditor("GridEditor");
    ASSERT_NE(gridEditor, nullptr) << "Auto Show Setup opens the grid editor";
    EXPECT_EQ(ShownGrid(), first->GetID());
    // The second id starts at 7 so that the 0 expected below has to be written by the call; a
    // value left untouched would show.
    QZ_ID a = 0, b = 7;
    Get3DEditorHost()->GetSetupObjects(gridEditor, &a, &b);
    EXPECT_EQ(a, first->GetID());
    EXPECT_EQ(b, 0u);

    QzInterfaceObjectManager* data = CreateQzInterfaceObjectManager();
    ASSERT_EQ(layout->SaveInterfaceData(data), 1);
    // The second grid takes over the panel after the state was saved. Loading then has to switch
    // back to the first, which a load without effect would not do.
    view->CreateGridObject();
    QzObject* second = QzGetObjectByNameAndClass("Grid0001", QZCID_GRID);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ShownGrid(), second->GetID());
    ASSERT_EQ(layout->LoadInterfaceData(data), 1);
    EXPECT_EQ(ShownGrid(), first->GetID());
    QzDeleteObject(data->GetID());
}

TEST_F(SetupWiring, TheLevelViewFillsTheGridEditorsPanel) {
    ASSERT_GE(layout->GetLayoutViewCount(), 1);
    // Two grids are made so that the panel ends up on the second and the first is free to be asked
    // for.
    layout->GetLayoutView(0)->CreateGridObject();
    layout->GetLayoutView(0)->CreateGridObject();
    QzObject* first = QzGetObjectByNameAndClass("Grid0000", QZCID_GRID);
    ASSERT_NE(first, nullptr);
    CUIKEditor* gridEditor = theCUIKApp.GetEditor("GridEditor");
    ASSERT_NE(gridEditor, nullptr);
    // Without this the last check could pass even if FillGridPanel did nothing.
    ASSERT_NE(ShownGrid(), first->GetID());
    GetLevelViewServices()->FillGridPanel(gridEditor, static_cast<QzGrid*>(first));
    EXPECT_EQ(ShownGrid(), first->GetID());
}

}  // namespace
