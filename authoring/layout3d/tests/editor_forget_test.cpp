// What the editor lets go of when an object is about to be deleted
// (`ObjectDeleting`): the selection and its copy, the lock, and a camera a
// view looks through.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"

using l3dtest::Layout;

namespace {

class Forget : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    void AboutToDelete(QzObject* o) {
        SendUINotification(UINotify::ObjectDeleting, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())));
    }
};

TEST_F(Forget, ASelectedObjectLeavesTheSelectionWhichIsUnlocked) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    editor->m_playHelpers->InsertRear(a);
    editor->SetSelectionLocked(1);
    uiktest::Recorder* changed = Listen(38);
    AboutToDelete(a);
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), b);
    EXPECT_EQ(editor->m_playHelpers->GetCount(), 0);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 0);
    EXPECT_EQ(changed->heard, 1);
    // An object outside the selection changes neither.
    editor->SetSelectionLocked(1);
    Qz3dEntity* c = Cube("C", 1, WyVector(6, 0, 0));
    AboutToDelete(c);
    EXPECT_EQ(editor->m_selectionLocked, 1);
    EXPECT_EQ(changed->heard, 1);
}

// Wherever the object stands in a selection, short or long enough to be
// indexed, and however often it is listed, it leaves it entirely; the
// lock goes and the change is told once. One not listed changes nothing.
TEST_F(Forget, TheSelectionLetsGoOfTheObjectWhereverItStands) {
    struct Case {
        int size;    // entries besides the object's
        int at;      // its place among them
        int copies;  // times it is listed (0: not listed)
    };
    const Case cases[] = {
        {3, 0, 1},  {3, 2, 1},   {3, 3, 1},   {3, 1, 2},   {3, 1, 0},
        {40, 0, 1}, {40, 25, 1}, {40, 40, 1}, {40, 10, 3}, {40, 10, 0},
    };
    uiktest::Recorder* changed = Listen(38);
    for (const Case& c : cases) {
        editor->m_selection->Clear();
        std::vector<Qz3dEntity*> others;
        for (int i = 0; i < c.size; ++i) others.push_back(Cube("Other", 1, WyVector(0, 0, 0)));
        Qz3dEntity* gone = Cube("Gone", 1, WyVector(0, 0, 0));
        for (int i = 0; i <= c.size; ++i) {
            if (i == c.at)
                for (int k = 0; k < c.copies; ++k) editor->m_selection->InsertRear(gone);
            if (i < c.size) editor->m_selection->InsertRear(others[static_cast<std::size_t>(i)]);
        }
        editor->SetSelectionLocked(1);
        const int heard = changed->heard;
        AboutToDelete(gone);
        const bool listed = c.copies > 0;
        EXPECT_EQ(editor->m_selection->IDFind(gone->GetID()), nullptr) << c.size << " " << c.at;
        ASSERT_EQ(editor->m_selection->GetCount(), c.size) << c.size << " " << c.at;
        for (int i = 0; i < c.size; ++i)
            EXPECT_EQ(editor->m_selection->Seek(i), others[static_cast<std::size_t>(i)]) << c.size << " " << i;
        EXPECT_EQ(editor->m_selectionLocked, listed ? 0 : 1) << c.size << " " << c.at << " " << c.copies;
        EXPECT_EQ(changed->heard - heard, listed ? 1 : 0) << c.size << " " << c.at << " " << c.copies;
    }
}

TEST_F(Forget, AViewLosingItsCameraTakesTheNextOneOrTheFirst) {
    CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
    ASSERT_NE(cameras, nullptr);
    const int viewCameras = cameras->GetCount();
    QzCamera* one = Add(CreateQzCamera("One"));
    QzCamera* two = Add(CreateQzCamera("Two"));
    for (QzCamera* c : {one, two})
        SendUINotification(UINotify::ObjectCreated, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(c->GetID())));
    ASSERT_EQ(cameras->GetCount(), viewCameras + 2);
    // The last entry goes: the one before takes its place; then only the
    // view cameras are left: the first entry.
    view->SetCameraId(two->GetID());
    AboutToDelete(two);
    EXPECT_EQ(view->GetCameraId(), one->GetID());
    EXPECT_EQ(cameras->GetCount(), viewCameras + 1);
    AboutToDelete(one);
    EXPECT_EQ(view->GetCameraId(), static_cast<QZ_ID>(cameras->GetItemData(0)));
    EXPECT_EQ(cameras->GetCurSel(), 0);
    EXPECT_EQ(view->m_invalidated, 1);
}

// A target about to go: a light's target takes its light out of the cone
// and player-mode lists (the light itself stays listed), and a camera's
// target leaves its camera without target.
TEST_F(Forget, ATargetAboutToGoLetsGoOfItsOwner) {
    QzTargetLight* light = Add(CreateQzTargetLight("Lamp"));
    Qz3dEntity* lightTarget = Add(CreateQz3dEntity("Lamp_Target"));
    light->SetTarget(lightTarget);
    QzTargetCamera* camera = Add(CreateQzTargetCamera("Eye"));
    Qz3dEntity* cameraTarget = Add(CreateQz3dEntity("Eye_Target"));
    camera->SetTarget(cameraTarget);
    for (QzObject* o : {static_cast<QzObject*>(light), static_cast<QzObject*>(lightTarget),
                        static_cast<QzObject*>(camera), static_cast<QzObject*>(cameraTarget)})
        scene->AddObjectToScene(o, 1);
    for (QzObjectArray* l : {editor->m_lights, editor->m_lightConesShown, editor->m_lightsShownInPlay})
        l->InsertRear(light);
    editor->m_lights->InsertRear(lightTarget);

    AboutToDelete(lightTarget);
    EXPECT_EQ(editor->m_lights->IDFind(lightTarget->GetID()), nullptr);
    EXPECT_NE(editor->m_lights->IDFind(light->GetID()), nullptr);
    EXPECT_EQ(editor->m_lightConesShown->IDFind(light->GetID()), nullptr);
    EXPECT_EQ(editor->m_lightsShownInPlay->IDFind(light->GetID()), nullptr);

    AboutToDelete(cameraTarget);
    EXPECT_EQ(camera->GetTarget(), nullptr);
}

// Each kind of object leaves every helper list of its kind: a camera its
// own, cone and player-mode lists, a light likewise, a frame its two, a
// curve its two and its points the list of edited points.
TEST_F(Forget, EachKindLeavesTheHelperListsOfItsKind) {
    QzCamera* camera = Add(CreateQzCamera("Eye"));
    QzLight* light = Add(CreateQzLight("Lamp"));
    Qz3dEntity* frame = Add(CreateQz3dEntity("Mark"));
    frame->SetFlags(0x2);
    QzCurve* curve = Add(CreateQzCurve("Path"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path Point"));
    curve->AddControlPoint(point);
    QzCurve* road = Add(CreateQzCurve("Road"));
    QzCurvePoint* stop = Add(CreateQzCurvePoint("Road Point"));
    road->AddControlPoint(stop);
    struct Case {
        QzObject* object;
        std::vector<std::pair<QzObjectArray*, QzObject*>> held;  // list, entry that must leave it
    };
    const Case cases[] = {
        {camera,
         {{editor->m_cameras, camera}, {editor->m_cameraConesShown, camera}, {editor->m_camerasShownInPlay, camera}}},
        {light, {{editor->m_lights, light}, {editor->m_lightConesShown, light}, {editor->m_lightsShownInPlay, light}}},
        {frame, {{editor->m_frames, frame}, {editor->m_framesShownInPlay, frame}}},
        {curve,
         {{editor->m_curves, curve}, {editor->m_curvesShownInPlay, curve}, {editor->m_currentCurvePoints, point}}},
        {stop, {{editor->m_currentCurvePoints, stop}}},
    };
    for (const Case& c : cases)
        for (const auto& [list, entry] : c.held) list->InsertRear(entry);
    for (const Case& c : cases) {
        AboutToDelete(c.object);
        for (const auto& [list, entry] : c.held)
            EXPECT_EQ(list->IDFind(entry->GetID()), nullptr) << c.object->GetName() << " " << entry->GetName();
    }
}

}  // namespace

namespace {

// The application's setup editors as the host shows them: each one's two
// objects, and the second objects let go of.
class SetupsHost : public l3dtest::FakeHost {
public:
    void GetSetupObjects(CUIKEditor* setup, QZ_ID* a, QZ_ID* b) override {
        *a = shows[setup].first;
        *b = shows[setup].second;
    }
    void ClearSetupSecondObject(CUIKEditor* setup) override { shows[setup].second = 0; }
    std::map<CUIKEditor*, std::pair<QZ_ID, QZ_ID>> shows;
};

// A setup editor with one view that counts its closings.
struct ClosingView : CUIKView {
    explicit ClosingView(CUIKEditor* e) : CUIKView(e) {}
    int Close() override { return ++closed; }
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
    int closed = 0;
};
struct SetupEditor : CUIKEditor {
    SetupEditor() : CUIKEditor(QzGUID{0x75F150EF, 0x085E607B}, nullptr, nullptr) {
        SetClassID(UIK_CLASS_SETUPEDITOR);
        view = new ClosingView(this);
        GetViews()->AddTail(view);
    }
    CUIKView* CreateView(CUIKString) override { return nullptr; }
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    ClosingView* view;
};

class ForgetSetups : public Forget {
protected:
    void SetUp() override {
        Forget::SetUp();
        setupsHost.editors = host.editors;
        Set3DEditorHost(&setupsHost);
    }
    void TearDown() override {
        Set3DEditorHost(&host);
        setupsHost.editors.clear();
        for (SetupEditor* s : setups) s->Release();
        Forget::TearDown();
    }
    SetupEditor* Showing(QzObject* a, QzObject* b = nullptr) {
        auto* s = new SetupEditor;
        setups.push_back(s);
        setupsHost.editors.push_back(s);
        setupsHost.shows[s] = {a ? a->GetID() : 0, b ? b->GetID() : 0};
        return s;
    }
    SetupsHost setupsHost;
    std::vector<SetupEditor*> setups;
};

// The setups that show an object about to go close, those of a character's
// body parts with the character's; one holding it as its second object only
// lets it go and the setups are told. The reference grid is kept whole.
TEST_F(ForgetSetups, TheSetupsShowingTheObjectCloseAndTheGridKeepsItsOwn) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    Qz3dEntity* other = Cube("Other", 1, WyVector(3, 0, 0));
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    hero->AddBodyPart(arm);
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    SetupEditor* ofCube = Showing(cube);
    SetupEditor* holdingCube = Showing(other, cube);
    SetupEditor* ofArm = Showing(arm);
    SetupEditor* ofGrid = Showing(grid);
    l3dtest::ClassRecorder told(UIK_CLASS_SETUPEDITOR);
    app.center->AddObserver(&told, 47);

    AboutToDelete(cube);
    EXPECT_EQ(ofCube->view->closed, 1);
    EXPECT_EQ(holdingCube->view->closed, 0);
    EXPECT_EQ(setupsHost.shows[holdingCube], std::make_pair(other->GetID(), QZ_ID{0}));
    EXPECT_EQ(told.heard, 1);
    EXPECT_EQ(ofArm->view->closed, 0);

    AboutToDelete(hero);
    EXPECT_EQ(ofArm->view->closed, 1);

    AboutToDelete(grid);
    EXPECT_EQ(ofGrid->view->closed, 0);
    app.center->RemoveObserver(&told, 47);
}

// After a deletion that the editor did not hear of object by object, the
// setups whose edited object is gone close; the others stay.
TEST_F(ForgetSetups, AfterADeletionTheSetupsOfWhatIsGoneClose) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    Qz3dEntity* other = Cube("Other", 1, WyVector(3, 0, 0));
    SetupEditor* ofCube = Showing(cube);
    SetupEditor* ofOther = Showing(other);
    QzDestroyObject(cube);
    editor->ForgetDeletedObjects();
    EXPECT_EQ(ofCube->view->closed, 1);
    EXPECT_EQ(ofOther->view->closed, 0);
}

// A selection set about to go leaves the views' lists: the set after it
// becomes the selection set, its 3D entities the selection; the last one
// leaves an empty list with nothing in its field.
TEST_F(Forget, TheSetAfterAForgottenSelectionSetTakesItsPlace) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    Qz2dEntity* label = Add(CreateQz2dEntity("Label"));
    QzGroup* first = Add(CreateQzGroup("First"));
    QzGroup* second = Add(CreateQzGroup("Second"));
    first->AddObject(a);
    second->AddObject(label);
    second->AddObject(b);
    QzObjectArray* made = ArrayOf({first, second});
    CUIKNotification created(0, nullptr, made);
    editor->HandleNotification(&created);
    CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->GetCount(), 2);
    groups->SetCurSel(0);
    editor->m_selectionGroupId = first->GetID();
    editor->m_selection->InsertRear(a);
    uiktest::Recorder* changed = Listen(38);

    AboutToDelete(first);
    ASSERT_EQ(groups->GetCount(), 1);
    EXPECT_EQ(editor->m_selectionGroupId, second->GetID());
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), b);
    EXPECT_GE(changed->heard, 1);

    groups->SetEditText("Second");
    AboutToDelete(second);
    EXPECT_EQ(groups->GetCount(), 0);
    EXPECT_STREQ(static_cast<const char*>(groups->GetEditText()), "");
    EXPECT_EQ(editor->m_selectionGroupId, static_cast<QZ_ID>(-1));
}

// After a deletion the selected set gone hands the choice to the set
// before it, whose 3D entities become the selection; a set gone before the
// chosen one leaves the choice on it.
TEST_F(Forget, AfterADeletionTheSetBeforeTheChosenOneTakesItsPlace) {
    const char* names[] = {"First", "Gone", "Middle", "Last"};
    QzGroup* sets[4];
    Qz3dEntity* members[4];
    for (int i = 0; i < 4; ++i) {
        members[i] = Cube(names[i], 1, WyVector(3.0f * static_cast<float>(i), 0, 0));
        sets[i] = Add(CreateQzGroup(names[i]));
        sets[i]->AddObject(members[i]);
    }
    QzObjectArray* made = ArrayOf({sets[0], sets[1], sets[2], sets[3]});
    CUIKNotification created(0, nullptr, made);
    editor->HandleNotification(&created);
    CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->GetCount(), 4);
    struct Case {
        int chosen, deleted;  // entries at the time
        int left, chosenAfter, setAfter;
    };
    // "Gone" chosen and deleted: "First" before it; then "Middle" chosen
    // and "First" deleted: "Middle" stays chosen, one entry up.
    for (const Case& c : {Case{1, 1, 3, 0, 0}, Case{1, 0, 2, 0, 2}}) {
        SCOPED_TRACE(c.deleted);
        groups->SetCurSel(c.chosen);
        QzDestroyObject(QzGetObject(static_cast<QZ_ID>(groups->GetItemData(c.deleted))));
        editor->ForgetDeletedObjects();
        ASSERT_EQ(groups->GetCount(), c.left);
        EXPECT_EQ(groups->GetCurSel(), c.chosenAfter);
        EXPECT_EQ(editor->m_selectionGroupId, sets[c.setAfter]->GetID());
        ASSERT_EQ(editor->m_selection->GetCount(), 1);
        EXPECT_EQ(editor->m_selection->Seek(0), members[c.setAfter]);
    }
}

// Objects deleted without the editor hearing of each: after a deletion the
// views' boxes keep only what exists. Two neighbouring cameras both leave;
// the view whose camera is gone looks through the first entry and is
// redrawn; the selection becomes the chosen set's remaining 3D entities.
TEST_F(Forget, AfterADeletionTheViewsBoxesKeepWhatIsLeft) {
    CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
    CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(groups, nullptr);
    const int viewCameras = cameras->GetCount();
    ASSERT_GT(viewCameras, 0);
    QzCamera* one = Add(CreateQzCamera("One"));
    QzCamera* two = Add(CreateQzCamera("Two"));
    QzCamera* three = Add(CreateQzCamera("Three"));
    for (QzCamera* c : {one, two, three})
        SendUINotification(UINotify::ObjectCreated, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(c->GetID())));
    ASSERT_EQ(cameras->GetCount(), viewCameras + 3);
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    Qz2dEntity* label = Add(CreateQz2dEntity("Label"));
    QzGroup* gone = Add(CreateQzGroup("Gone"));
    QzGroup* kept = Add(CreateQzGroup("Kept"));
    kept->AddObject(a);
    kept->AddObject(label);
    kept->AddObject(b);
    QzObjectArray* made = ArrayOf({gone, kept});
    CUIKNotification created(0, nullptr, made);
    editor->HandleNotification(&created);
    ASSERT_EQ(groups->GetCount(), 2);
    groups->SetCurSel(1);
    cameras->SetCurSel(viewCameras);
    view->SetCameraId(one->GetID());
    view->m_invalidated = 0;
    uiktest::Recorder* changed = Listen(38);

    const QZ_ID kept3 = three->GetID();
    for (QzObject* o : std::initializer_list<QzObject*>{one, two, gone, a}) QzDestroyObject(o);
    editor->ForgetDeletedObjects();

    ASSERT_EQ(cameras->GetCount(), viewCameras + 1);
    EXPECT_EQ(static_cast<QZ_ID>(cameras->GetItemData(viewCameras)), kept3);
    EXPECT_EQ(cameras->GetCurSel(), 0);
    EXPECT_EQ(view->GetCameraId(), static_cast<QZ_ID>(cameras->GetItemData(0)));
    EXPECT_EQ(view->m_invalidated, 1);
    ASSERT_EQ(groups->GetCount(), 1);
    EXPECT_EQ(editor->m_selectionGroupId, kept->GetID());
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), b);
    EXPECT_GE(changed->heard, 1);
}

}  // namespace
