// The editor's lists and the views' camera lists follow the application's
// notifications; curve points follow a renamed curve; the modes keep or drop
// what is selected for playing.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzTexture.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"

using l3dtest::Layout;

namespace {

// The messages a window is sent while this lives (of one kind, or all):
// its window procedure is wrapped, and given back at the end.
class MessageCount {
public:
    // A zero in only counts every message. The order matters: the old procedure is read first,
    // then the object is registered, and only then is the window switched over. A message arriving
    // before registration would find a null pointer in the map.
    explicit MessageCount(HWND window, UINT only = 0)
        : window_(window), only_(only), original_(reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC))) {
        Counts()[window] = this;
        // A window procedure is a plain function pointer, so the lambda can capture nothing and
        // finds its object through the window handle. The map holds one entry per handle, so a
        // window can carry one MessageCount at a time.
        WNDPROC counting = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            MessageCount* c = Counts()[h];
            if (!c->only_ || m == c->only_) ++c->count;
            // Counted or not, the message goes on to the original procedure, so the control
            // behaves as usual. CallWindowProc is needed because the value read from the window
            // may be a handle and not a callable address.
            return CallWindowProc(c->original_, h, m, w, l);
        };
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting));
    }
    // The window must still exist here. Its procedure is put back before the entry goes; the other
    // way round, a message in between would make the lookup insert a null pointer and use it.
    ~MessageCount() {
        SetWindowLongPtr(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        Counts().erase(window_);
    }
    // A copy would restore the procedure and erase the entry a second time, while the map knows
    // only the first object's address.
    MessageCount(const MessageCount&) = delete;
    MessageCount& operator=(const MessageCount&) = delete;
    // Public so that a test can set it back to 0 and measure one stretch of work at a time.
    int count = 0;

private:
    static std::unordered_map<HWND, MessageCount*>& Counts() {
        static std::unordered_map<HWND, MessageCount*> counts;
        return counts;
    }
    HWND window_;
    UINT only_;
    WNDPROC original_;
};

// Hands notifications straight to the editor by number. As the tests use them: 0 is a bulk
// addition, 6 a creation, 7 a deletion, 10 a rename, 12 clear all, 13 the time after it, 24 a copy
// request, 38 a selection change, 43 a scene change, 46 the shortcut help and 49 an addition to a
// scene.
class Notifications : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    int Send(std::uint32_t id, void* data) { return editor->HandleNotification(Note(id, data)); }
    // The fixture owns each notification until the test ends. Growth of the vector moves the
    // unique_ptrs but not the notifications, so pointers returned earlier stay valid.
    CUIKNotification* Note(std::uint32_t id, void* data) {
        notes.push_back(std::make_unique<CUIKNotification>(id, nullptr, data));
        return notes.back().get();
    }
    // The id itself travels in the data pointer; it is not the address of an id. Notifications
    // about one object use this form, whereas 0 and 49 carry an array of objects.
    static void* IdData(QzObject* o) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())); }
    CUIKComboBox* Cameras() { return view->GetComboBox(kLayoutCameraList); }
    // Counts matches instead of stopping at the first, so that an object listed twice shows. It
    // moves the array's own cursor, so it must not be called in the middle of another walk over
    // the same array.
    int CountIn(QzObjectArray* a, QzObject* o) {
        int n = 0;
        for (a->Reset(); !a->EndOfList(); a->Next()) n += a->GetDataId() == o->GetID();
        return n;
    }
    // The same count for a box, by index and item data; entries may share a name, but the id tells
    // them apart.
    int ComboCount(CUIKComboBox* c, QzObject* o) {
        int n = 0;
        for (int i = 0; i < c->GetCount(); ++i) n += static_cast<QZ_ID>(c->GetItemData(i)) == o->GetID();
        return n;
    }
    std::vector<std::unique_ptr<CUIKNotification>> notes;
};

TEST_F(Notifications, BulkAdditionListsCamerasLightsAndFramesAndRecentresCurves) {
    QzCamera* camera = Add(CreateQzCamera("Cam"));
    QzLight* light = Add(CreateQzLight("Lamp"));
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    // A frame is an ordinary 3D entity carrying this flag; it is added to the flags already there
    // so that none of them is lost.
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    QzCurve* curve = Add(CreateQzCurve("Curve"));
    uiktest::Recorder* placed = Listen(16);
    Send(0, ArrayOf({camera, light, frame, curve}));

    // The count also decides the flag expected: an object listed once must carry kLayoutKnownFlag,
    // and the curve, with a count of 0, must not.
    struct Case {
        QzObject* object;
        QzObjectArray* list;
        int count;
    } cases[] = {{camera, editor->m_cameras, 1},
                 {light, editor->m_lights, 1},
                 {frame, editor->m_frames, 1},
                 {curve, editor->m_curves, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CountIn(c.list, c.object), c.count) << c.object->GetName();
        const std::uint32_t flags = static_cast<QzBeObject*>(c.object)->GetBeObjectFlags();
        EXPECT_EQ((flags & kLayoutKnownFlag) != 0, c.count == 1) << c.object->GetName();
    }
    // Heard once for the whole array, which holds a single curve.
    EXPECT_EQ(placed->heard, 1);
    ASSERT_EQ(ComboCount(Cameras(), camera), 1);
    EXPECT_EQ(view->m_invalidated, 1);

    // A second bulk addition lists the camera again; a creation adds none.
    Send(0, ArrayOf({camera}));
    EXPECT_EQ(CountIn(editor->m_cameras, camera), 2);
    EXPECT_EQ(ComboCount(Cameras(), camera), 2);
    Send(6, IdData(camera));
    EXPECT_EQ(CountIn(editor->m_cameras, camera), 2);
    EXPECT_EQ(ComboCount(Cameras(), camera), 2);
    // A creation lists the curve the bulk addition left out.
    Send(6, IdData(curve));
    EXPECT_EQ(CountIn(editor->m_curves, curve), 1);
}

// Of the objects added in bulk, those with a script are handed to the
// behavior manager, which runs their scripts; the others are not.
TEST_F(Notifications, BulkAdditionHandsScriptedObjectsToTheBehaviorManager) {
    QzBehaviorManager* behaviors = QzGetBehaviorManager();
    ASSERT_NE(behaviors, nullptr);
    Qz3dEntity* scripted = Add(CreateQz3dEntity("Scripted"));
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(scripted->AddScript(script), QZ_OK);
    Qz3dEntity* plain = Add(CreateQz3dEntity("Plain"));
    // Both are taken out of the manager first, so that finding the scripted one there later can
    // only be the work of the bulk addition.
    behaviors->RemoveObject(scripted);
    behaviors->RemoveObject(plain);
    Send(0, ArrayOf({scripted, plain}));
    const auto held = [&](QzBeObject* o) {
        for (int i = 0; i < behaviors->GetObjectsCount(); ++i)
            if (behaviors->GetObjectA(i) == o) return true;
        return false;
    };
    EXPECT_TRUE(held(scripted));
    EXPECT_FALSE(held(plain));
}

TEST_F(Notifications, ACreatedCameraLightOrFrameIsListedOnceAndMarkedKnown) {
    QzCamera* camera = Add(CreateQzCamera("Cam"));
    QzLight* light = Add(CreateQzLight("Lamp"));
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    struct Case {
        QzObject* object;
        QzObjectArray* list;
    } cases[] = {{camera, editor->m_cameras}, {light, editor->m_lights}, {frame, editor->m_frames}};
    // Each creation is told twice: the second must find the object listed already, so the counts
    // stay at 1 in the editor's array and, for the camera, in the view's box.
    for (const Case& c : cases) {
        Send(6, IdData(c.object));
        Send(6, IdData(c.object));
        EXPECT_EQ(CountIn(c.list, c.object), 1) << c.object->GetName();
        EXPECT_NE(static_cast<QzBeObject*>(c.object)->GetBeObjectFlags() & kLayoutKnownFlag, 0u) << c.object->GetName();
    }
    EXPECT_EQ(ComboCount(Cameras(), camera), 1);
}

// An object added to a scene comes second in the array, after the scene:
// it is listed as a created one; an array without a second does nothing.
TEST_F(Notifications, AnObjectAddedToASceneIsListedOnce) {
    QzCamera* camera = Add(CreateQzCamera("Cam"));
    Send(49, ArrayOf({camera}));
    EXPECT_EQ(CountIn(editor->m_cameras, camera), 0);
    // Told twice as well, so a count of 1 shows both that the second place of the array is read
    // and that the repeat is recognised.
    for (int i = 0; i < 2; ++i) Send(49, ArrayOf({scene, camera}));
    EXPECT_EQ(CountIn(editor->m_cameras, camera), 1);
    EXPECT_EQ(ComboCount(Cameras(), camera), 1);
}

// Cameras created one at a time, each listed only when no entry carries
// its id: the last of many cost the camera list as many questions as the
// first did, not one more for each entry already there.
TEST_F(Notifications, CamerasCreatedOneAtATimeAskTheListAsMuchAtTheEndAsAtFirst) {
    // Without a message number each message to the box's window counts, those that insert an entry
    // included.
    MessageCount list(Cameras()->GetWinComboBox()->GetSafeHwnd());
    std::vector<QzCamera*> cameras;
    // The counter starts again at 0 on each call, so the result covers this batch only and batches
    // of equal size can be compared.
    auto create = [&](int n) {
        list.count = 0;
        for (int i = 0; i < n; ++i) {
            cameras.push_back(Add(CreateQzCamera("Cam")));
            Send(6, IdData(cameras.back()));
        }
        return list.count;
    };
    // Asking entry by entry, view cameras aside, would take 0+1+...+19 = 190 questions for the
    // first 20 cameras and 320+321+...+339 = 6590 for the last 20. The 300 created in between only
    // fill the box.
    const int first = create(20);
    create(300);
    const int last = create(20);
    // Had the counter heard nothing, the comparison below would hold as 0 <= 0, so some messages
    // are required first.
    EXPECT_GT(first, 0);
    EXPECT_LE(last, first) << "the first 20: " << first << " messages, the last 20: " << last;
    // One camera from each batch: index 170 lies among the 300 in the middle, which hold indexes
    // 20 to 319. The totals were read before this, so the questions asked by ComboCount do not
    // enter them.
    for (QzCamera* c : {cameras.front(), cameras[170], cameras.back()}) EXPECT_EQ(ComboCount(Cameras(), c), 1);
}

// Entries taken out of the camera list and others put in by a bulk
// addition, as many: a camera created afterwards is listed by what the
// list now holds.
TEST_F(Notifications, ACreatedCameraIsListedByWhatTheListHoldsAfterOthersLeftAndCame) {
    QzCamera* gone = Add(CreateQzCamera("Gone"));
    QzCamera* came = Add(CreateQzCamera("Came"));
    Send(6, IdData(gone));
    ASSERT_EQ(ComboCount(Cameras(), gone), 1);
    Send(7, IdData(gone));
    ASSERT_EQ(ComboCount(Cameras(), gone), 0);
    // The box now has as many entries as before the first camera left, so its length alone cannot
    // tell that its content changed. Relying on what it held earlier would list the new camera
    // twice or keep the old one out in the sends below.
    Send(0, ArrayOf({came}));
    ASSERT_EQ(ComboCount(Cameras(), came), 1);
    Send(6, IdData(came));
    EXPECT_EQ(ComboCount(Cameras(), came), 1) << "already listed";
    Send(6, IdData(gone));
    EXPECT_EQ(ComboCount(Cameras(), gone), 1) << "listed again";
}

TEST_F(Notifications, NothingForEmptyOrUnresolvedData) {
    // The view lists the editor's view cameras from the start.
    const int listed = Cameras()->GetCount();
    Send(0, nullptr);
    Send(0, ArrayOf({}));
    // Stands for an id that resolves to no object, as when the object has gone before its
    // notification is handled.
    Send(6, reinterpret_cast<void*>(std::uintptr_t{999999}));
    Send(49, nullptr);
    // No count can be negative, so a sum of 0 means that all three lists are empty. The cameras
    // the box shows from the start are in m_authorCameras and are not counted here.
    EXPECT_EQ(editor->m_cameras->GetCount() + editor->m_lights->GetCount() + editor->m_frames->GetCount(), 0);
    EXPECT_EQ(Cameras()->GetCount(), listed);
}

TEST_F(Notifications, ARenamedCurveNamesItsPoints) {
    QzCurve* curve = Add(CreateQzCurve("Curve"));
    // All points start with the same name, so the names expected below can come only from the
    // curve's name and each point's position, counted from 0 and padded to four digits: the second
    // point becomes Path_Point0001.
    for (int i = 0; i < 3; ++i) curve->AddControlPoint(Add(CreateQzCurvePoint("p")));
    curve->SetName("Path");
    Send(10, IdData(curve));
    const char* expected[3] = {"Path_Point0000", "Path_Point0001", "Path_Point0002"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(curve->GetControlPoint(i)->GetName(), expected[i]);
}

TEST_F(Notifications, ARenamedCameraKeepsItsPlaceAndSelection) {
    QzCamera* a = Add(CreateQzCamera("A"));
    QzCamera* b = Add(CreateQzCamera("B"));
    Send(0, ArrayOf({a, b}));
    // After the view cameras the box lists A, then B.
    const int at = Cameras()->GetCount() - 1;
    Cameras()->SetCurSel(at);
    // The object is renamed before the notification goes out. The data carries only the id, so the
    // new text has to be read from the object itself.
    b->SetName("Bee");
    Send(10, IdData(b));
    // Index, text and id are checked together, since an entry taken out and put back could lose
    // the selection or its item data while showing the right name.
    EXPECT_EQ(Cameras()->GetCurSel(), at);
    EXPECT_STREQ(Cameras()->GetSelectedString(), "Bee");
    EXPECT_EQ(static_cast<QZ_ID>(Cameras()->GetItemData(at)), b->GetID());
}

TEST_F(Notifications, ASelectionMatchingAGroupSelectsIt) {
    Qz3dEntity* e = Add(CreateQz3dEntity("E"));
    QzGroup* g = Add(CreateQzGroup("G"));
    g->AddObject(e);
    // The group has to be in the view's list before the selection can match it; as the only one
    // there, it is entry 0 below.
    Send(0, ArrayOf({g}));
    editor->m_selection->InsertRear(e);
    // InsertRear on the array tells nobody, so the change has to be announced. The selection then
    // holds exactly the group's one member.
    Send(38, nullptr);
    EXPECT_EQ(editor->m_selectionGroupId, g->GetID());
    EXPECT_EQ(view->GetComboBox(kLayoutGroupList)->GetCurSel(), 0);
    EXPECT_EQ(host.selection, "'E' selected.");
}

TEST_F(Notifications, ASelectionChangeTellsWhichPickedObjectsAreSelected) {
    Qz3dEntity* picked = Add(CreateQz3dEntity("Picked"));
    Qz3dEntity* other = Add(CreateQz3dEntity("Other"));
    editor->m_picked3dEntityId = picked->GetID();
    editor->m_pickedCharacterId = other->GetID();
    // Starts at 1 although the object is not in the selection, so the 0 expected below shows that
    // the flag is worked out again and not merely left alone.
    editor->m_pickedCharacterSelected = 1;
    editor->m_selection->InsertRear(picked);
    // Cleared so that the 1 checked at the end comes from this notification and not from the
    // preparation.
    view->m_invalidated = 0;
    Send(38, nullptr);
    EXPECT_EQ(editor->m_picked3dEntitySelected, 1);
    EXPECT_EQ(editor->m_pickedCharacterSelected, 0);
    EXPECT_EQ(editor->m_picked2dEntitySelected, 0);
    EXPECT_EQ(view->m_invalidated, 1);
}

TEST_F(Notifications, TheLockButtonFollowsTheLockAndClearAllUnlocks) {
    CUIKButton* lock = view->GetButton(kLayoutLockSelection);
    ASSERT_NE(lock, nullptr);
    // The sequence ends locked, which gives the clear all below a lock to take off.
    for (int flag : {1, 0, 1}) {
        editor->SetSelectionLocked(flag);
        EXPECT_EQ(editor->IsSelectionLocked(), flag);
        EXPECT_EQ(lock->GetCheck(), flag);
    }
    Send(12, nullptr);
    EXPECT_EQ(lock->GetCheck(), 0);
    EXPECT_EQ(editor->IsSelectionLocked(), 0);
}

// Objects deleted one by one out of the selection while the status line
// is batched, as a deletion of many does: each change of the selection is
// told, but the lock button and the group field, which show what they
// showed, are not drawn again for each, and the selection's pane gets one
// text, the last, once the work is over (at the next frame update, or at
// the next change told).
TEST_F(Notifications, ObjectsLeavingTheSelectionInABatchDrawItsControlsAndTextOnce) {
    for (const bool toldAfter : {false, true}) {
        SCOPED_TRACE(toldAfter ? "a change told after the work" : "the next frame update");
        std::vector<Qz3dEntity*> boxes;
        for (int i = 0; i < 6; ++i) {
            boxes.push_back(Add(CreateQz3dEntity("Box")));
            // The first pass ends with an empty selection, so the second also builds up exactly
            // six entries.
            editor->m_selection->InsertRear(boxes.back());
        }
        // Settles the text, the lock button and the group field before anything is counted. With
        // the lock off and no group matching, the deletions below have nothing new to show on
        // either control.
        Send(38, nullptr);
        EXPECT_EQ(host.selection, "6 objects selected.");
        uiktest::Recorder* told = Listen(38);
        host.selectionTexts = 0;
        host.statusBatch = true;
        {
            // Only the messages that set the button's check and the box's choice are counted, so
            // other traffic to the two windows does not matter. The inner block gives both
            // procedures back before the batch ends.
            MessageCount lock(view->GetButton(kLayoutLockSelection)->GetWinButton()->GetSafeHwnd(), BM_SETCHECK);
            MessageCount groups(view->GetComboBox(kLayoutGroupList)->GetWinComboBox()->GetSafeHwnd(), CB_SETCURSEL);
            // This only announces the deletions; the boxes still exist. Each send takes one out of
            // the selection, from six down to none, hence the six changes heard below.
            for (Qz3dEntity* box : boxes) Send(7, IdData(box));
            EXPECT_EQ(lock.count, 0) << "the lock button shows it is off already";
            EXPECT_EQ(groups.count, 0) << "the group field shows no group already";
        }
        EXPECT_EQ(told->heard, 6);
        // Six changes have been told and still no text has reached the host, because statusBatch
        // is set.
        EXPECT_EQ(host.selectionTexts, 0) << "the work is under way";
        host.statusBatch = false;
        if (toldAfter)
            Send(38, nullptr);
        else
            editor->UpdateFrame(0);
        EXPECT_EQ(host.selectionTexts, 1);
        // The one text given is that of the final, empty selection; the states with five down to
        // one object are never shown.
        EXPECT_EQ(host.selection, "<null>");
        editor->UpdateFrame(0);
        EXPECT_EQ(host.selectionTexts, 1) << "given once";
    }
}

// Outside such a work the pane follows each change at once.
TEST_F(Notifications, OutsideABatchTheSelectionsTextFollowsEachChange) {
    Qz3dEntity* a = Add(CreateQz3dEntity("A"));
    Qz3dEntity* b = Add(CreateQz3dEntity("B"));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    // The steps pass through the three forms of the text: a count for several objects, the quoted
    // name for a single one and "<null>" for none.
    Send(38, nullptr);
    EXPECT_EQ(host.selection, "2 objects selected.");
    Send(7, IdData(a));
    EXPECT_EQ(host.selection, "'B' selected.");
    Send(7, IdData(b));
    EXPECT_EQ(host.selection, "<null>");
}

TEST_F(Notifications, ClearAllReleasesTheToolWindowOnceAndKeepsTheLists) {
    // The editor takes over the reference from creation and the test keeps the one from AddRef.
    // One release by the editor leaves 2 - 1 = 1; a second would take the test's own reference,
    // and the Release at the end would come too late.
    auto* toolWindow = new CUIKWindow;
    toolWindow->AddRef();  // another holder
    editor->m_toolWindow = toolWindow;
    // The pointer is noted so that an emptied list can be told from a new one put in its place:
    // whoever holds the array must still see the editor's list after a clear all.
    QzObjectArray* cameras = editor->m_cameras;
    editor->m_cameras->InsertRear(Add(CreateQzCamera("C")));
    Send(12, nullptr);
    EXPECT_EQ(editor->m_toolWindow, nullptr);
    EXPECT_EQ(toolWindow->GetRefCount(), 1);
    EXPECT_EQ(editor->m_cameras, cameras);
    EXPECT_EQ(cameras->GetCount(), 0);
    toolWindow->Release();
}

TEST_F(Notifications, TheShortcutHelpAnswersOneAndSendsThePage) {
    uiktest::Recorder* help = Listen(11);
    std::string page;
    // The text is copied while the notification is being delivered, so the test does not depend on
    // how long its data lives.
    help->during = [&](CUIKNotification* n) { page = static_cast<const char*>(n->GetData()); };
    EXPECT_EQ(Send(46, nullptr), 1);
    EXPECT_EQ(help->heard, 1);
    // Only the end of the path is looked for, since the folder before it depends on where the
    // application runs.
    EXPECT_NE(page.find("/Editors/3DLayout Shortcuts.html"), std::string::npos);
}

TEST_F(Notifications, OnlyTheLayoutNameMakesAView) {
    // Besides answering null, a refused name must leave the view count and the tool view as they
    // were.
    EXPECT_EQ(editor->CreateView("3D layout"), nullptr);
    EXPECT_EQ(editor->GetLayoutViewCount(), 1);
    EXPECT_EQ(editor->GetToolView(), view);
}

TEST_F(Notifications, ADeletedObjectLeavesTheListsAndTheViews) {
    QzCamera* camera = Add(CreateQzCamera("Cam"));
    Send(0, ArrayOf({camera}));
    // The camera now stands in three places: the editor's camera list and the view's box through
    // the bulk addition, and the selection through this line. One notification has to clear them
    // all.
    editor->m_selection->InsertRear(camera);
    Send(7, IdData(camera));
    EXPECT_EQ(CountIn(editor->m_cameras, camera), 0);
    EXPECT_EQ(CountIn(editor->m_selection, camera), 0);
    EXPECT_EQ(ComboCount(Cameras(), camera), 0);
}

TEST_F(Notifications, ASceneChangeListsTheViewCamerasFirstThenTheScenes) {
    QzCamera* inScene = Add(CreateQzCamera("In Scene"));
    // Created without Add, unlike the camera before it. Both are listed by the bulk addition, so
    // the scene change has to drop this one.
    QzCamera* elsewhere = CreateQzCamera("Elsewhere");
    Send(0, ArrayOf({inScene, elsewhere}));
    Qz3dEntity* kept = Add(CreateQz3dEntity("Kept"));
    Qz3dEntity* dropped = CreateQz3dEntity("Dropped");
    Qz2dEntity* flat = Add(CreateQz2dEntity("Flat"));
    // Of the three selected, only the first meets both conditions for staying: the second was not
    // added to the scene, and the third was but is a 2D entity.
    editor->m_selection->InsertRear(kept);
    editor->m_selection->InsertRear(dropped);
    editor->m_selection->InsertRear(flat);
    view->SetCameraId(0);
    Send(43, nullptr);
    // Five view cameras and the one in the scene make six; the camera from elsewhere would be a
    // seventh.
    ASSERT_EQ(Cameras()->GetCount(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<QZ_ID>(Cameras()->GetItemData(i)), editor->m_authorCameras->Seek(i)->GetID()) << i;
    EXPECT_EQ(static_cast<QZ_ID>(Cameras()->GetItemData(5)), inScene->GetID());
    // The view had no camera: it takes the last one listed, looks through
    // it and shows it as the list's choice.
    EXPECT_EQ(view->GetCameraId(), inScene->GetID());
    ASSERT_NE(view->GetRenderContext(), nullptr);
    EXPECT_EQ(view->GetRenderContext()->GetAttachedCamera(), inScene);
    EXPECT_EQ(Cameras()->GetCurSel(), 5);
    EXPECT_STREQ(static_cast<const char*>(Cameras()->GetEditText()), "In Scene");
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), kept);
}

TEST_F(Notifications, OnlyTheCopyRequestDuplicatesOncePerActiveView) {
    Qz3dEntity* e = Add(CreateQz3dEntity("E"));
    editor->m_selection->InsertRear(e);
    // Each copy is announced as a creation, so the number of creations heard is the number of
    // copies made.
    uiktest::Recorder* created = Listen(6);
    Send(24, nullptr);
    EXPECT_EQ(created->heard, 0);  // no active view
    view->SetActive(1);
    struct Case {
        std::uint32_t id;
        int copies;
    } cases[] = {{23, 0}, {25, 0}, {24, 1}};
    // The neighbouring numbers 23 and 25 must do nothing even with an active view. After each
    // request the selection still holds the original, not its copy.
    for (const Case& c : cases) {
        created->heard = 0;
        Send(c.id, nullptr);
        EXPECT_EQ(created->heard, c.copies) << c.id;
        ASSERT_EQ(editor->m_selection->GetCount(), 1) << c.id;
        EXPECT_EQ(editor->m_selection->Seek(0), e) << c.id;
    }
}

// What lay under the mouse in the composition cleared is forgotten: the
// picked objects, their mesh, material and texture.
TEST_F(Notifications, ClearAllForgetsWhatWasUnderTheMouse) {
    Qz3dEntity* entity = Add(CreateQz3dEntity("E"));
    QzMesh* mesh = Add(CreateQzMesh("M"));
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("Mat"));
    // These ids belong to objects that exist, so a 0 afterwards means the field was reset and not
    // that the object could not be found.
    editor->m_picked3dEntityId = entity->GetID();
    editor->m_pickedMeshId = mesh->GetID();
    editor->m_pickedMaterialId = material->GetID();
    editor->m_pickedTextureId = Add(CreateQzTexture(const_cast<char*>("T")))->GetID();
    Send(12, nullptr);
    EXPECT_EQ(editor->m_picked3dEntityId, 0u);
    EXPECT_EQ(editor->m_pickedMeshId, 0u);
    EXPECT_EQ(editor->m_pickedMaterialId, 0u);
    EXPECT_EQ(editor->m_pickedTextureId, 0u);
}

TEST_F(Notifications, ClearAllStopsACurvePointToolWithItsFourNotifications) {
    std::vector<uiktest::Recorder*> heard;
    // Listening begins before the tool is set, so a count of 1 covers both its start and its stop.
    for (std::uint32_t id : {70u, 71u, 72u, 73u}) heard.push_back(Listen(id));
    editor->SetCurrentTool(17, 0, 0);
    Send(12, nullptr);
    for (uiktest::Recorder* r : heard) EXPECT_EQ(r->heard, 1);
    EXPECT_EQ(editor->m_currentTool, 0);
}

TEST_F(Notifications, AfterClearAllTheHelpersAreMadeAgainAndThePanesCleared) {
    // Nothing has cleared the old helper, since 13 is sent here without a 12 before it. A
    // different id therefore shows that the helper was made again and not just found again.
    const QZ_ID pivot = editor->m_temporaryObjectId;
    host.selection = host.action = "something";
    Send(13, nullptr);
    EXPECT_NE(editor->m_temporaryObjectId, pivot);
    EXPECT_NE(QzGetObject(editor->m_temporaryObjectId), nullptr);
    EXPECT_EQ(host.selection, "<null>");
    EXPECT_EQ(host.action, "<null>");
    EXPECT_EQ(editor->GetToolView(), view);
}

// ------------------------------------------------------------ modes

class Modes : public Notifications {};

// The curves of the scene are shown by the mode's setting; while playing
// with curves off, those listed as shown in play still show.
TEST_F(Modes, TheScenesCurvesAreShownByTheModesSetting) {
    QzCurve* listed = Add(CreateQzCurve("Listed"));
    QzCurve* other = Add(CreateQzCurve("Other"));
    // Both curves are in the scene, and only the first is in m_curvesShownInPlay, so that list is
    // the one difference between them.
    scene->AddObjectToScene(listed, 1);
    scene->AddObjectToScene(other, 1);
    editor->m_curvesShownInPlay->InsertRear(listed);
    // The two settings are opposite in each case, so reading the wrong mode's setting fails. In
    // the first case authoring hides the listed curve too: the exception holds only for playing.
    // In the third, playing with curves off keeps the listed one and hides the other.
    struct Case {
        int authoring, authorSetting, playerSetting;
        bool listedShown, otherShown;
    } cases[] = {{1, 0, 1, false, false}, {1, 1, 0, true, true}, {0, 1, 0, true, false}, {0, 0, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.authoring << c.authorSetting << c.playerSetting);
        editor->m_settings.showCurvesAuthorMode = c.authorSetting;
        editor->m_settings.showCurvesPlayerMode = c.playerSetting;
        editor->ShowSceneCurves(c.authoring);
        EXPECT_EQ(listed->IsVisible() != 0, c.listedShown);
        EXPECT_EQ(other->IsVisible() != 0, c.otherShown);
    }
}

TEST_F(Modes, PlayWithoutSelectionShownKeepsOnlyWhatIsDrawn) {
    QzLight* light = Add(CreateQzLight("Lamp"));
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("Mat"));
    Qz3dEntity* object = Cube("Box", 1, WyVector(0, 0, 0));
    for (QzObject* o :
         {static_cast<QzObject*>(light), static_cast<QzObject*>(material), static_cast<QzObject*>(object)})
        editor->m_selection->InsertRear(o);
    // With this off, the light has no helper on screen while playing and so leaves the selection,
    // as does the material, which is no object in the scene. The box stays.
    editor->m_settings.showSelectionInPlayerMode = 0;
    editor->UpdateHelperLists(kHelpersForPlay);
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), object);
}

TEST_F(Modes, PlayThenPauseShowsASelectedPointsCurveOnlyWhilePlaying) {
    QzCurve* curve = Add(CreateQzCurve("Curve"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("P"));
    curve->AddControlPoint(point);
    // Only the point is selected, not its curve, so the editor has to go from the point to the
    // curve it belongs to.
    editor->m_selection->InsertRear(point);
    editor->UpdateHelperLists(kHelpersForPlayShowingSelection);
    EXPECT_TRUE(editor->m_curvesShownInPlay->IDFind(curve->GetID()));
    EXPECT_TRUE(editor->m_curves->IDFind(curve->GetID()));
    editor->UpdateHelperLists(kHelpersForPauseShowingSelection);
    EXPECT_FALSE(editor->m_curvesShownInPlay->IDFind(curve->GetID()));
    // The pause undoes only what playing added for display: the curve leaves the play list but
    // remains among the editor's curves.
    EXPECT_TRUE(editor->m_curves->IDFind(curve->GetID()));
    EXPECT_EQ(editor->m_playHelpers->GetCount(), 0);
}

TEST_F(Modes, PlayThenPauseShowsASelectedLightAndACameraAndALightByTheirTargetsOnlyWhilePlaying) {
    QzLight* light = Add(CreateQzLight("Lamp"));
    QzTargetCamera* aimed = Add(CreateQzTargetCamera("Aimed"));
    Qz3dEntity* target = Add(CreateQz3dEntity("Aimed Target"));
    aimed->SetTarget(target);
    // The target is told from other entities by this flag, and its camera stands in m_cameras, so
    // the editor has both ends it needs to go from a selected target to the camera. The spot light
    // below is prepared the same way.
    target->SetFlags(target->GetFlags() | QZENTITY_TARGETCAMERA);
    editor->m_cameras->InsertRear(aimed);
    QzTargetLight* spot = Add(CreateQzTargetLight("Spot"));
    Qz3dEntity* spotTarget = Add(CreateQz3dEntity("Spot Target"));
    spot->SetTarget(spotTarget);
    spotTarget->SetFlags(spotTarget->GetFlags() | QZENTITY_TARGETLIGHT);
    editor->m_lights->InsertRear(spot);
    editor->m_selection->InsertRear(light);
    editor->m_selection->InsertRear(target);
    editor->m_selection->InsertRear(spotTarget);
    editor->UpdateHelperLists(kHelpersForPlayShowingSelection);
    EXPECT_TRUE(editor->m_lightsShownInPlay->IDFind(light->GetID()));
    EXPECT_TRUE(editor->m_camerasShownInPlay->IDFind(aimed->GetID()));
    EXPECT_TRUE(editor->m_lightsShownInPlay->IDFind(spot->GetID()));
    // Three entries for three selected objects: the lamp itself and the two targets, whose camera
    // and light were found for them.
    EXPECT_EQ(editor->m_playHelpers->GetCount(), 3);
    // All now drawn while playing, all stay selected for it.
    editor->UpdateHelperLists(kHelpersForPlay);
    ASSERT_EQ(editor->m_selection->GetCount(), 3);
    // The targets keep their places behind the lamp, so the selection was left in order.
    EXPECT_EQ(editor->m_selection->Seek(1), target);
    EXPECT_EQ(editor->m_selection->Seek(2), spotTarget);
    editor->UpdateHelperLists(kHelpersForPauseShowingSelection);
    EXPECT_FALSE(editor->m_lightsShownInPlay->IDFind(light->GetID()));
    EXPECT_FALSE(editor->m_camerasShownInPlay->IDFind(aimed->GetID()));
    EXPECT_EQ(editor->m_playHelpers->GetCount(), 0);
}

TEST_F(Modes, PlayingHidesTheGridWhateverItsSettingAndEndsASetupPick) {
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    // The grid is visible while its authoring setting is off. A switch that went by the setting
    // alone could take it for hidden already and leave it on screen.
    grid->Show(1);
    editor->m_showGridAuthor = 0;
    // Starts a pick for a setup, so that the change to playing has one to end.
    editor->GetSetupLayout()->SetPickForSetup(1, editor->GetSetupLayout()->PickRequester());
    editor->SetAuthoringMode(0);
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(editor->GetSetupLayout()->IsPickingForSetup(), 0);
}

TEST_F(Modes, AuthoringAlwaysShowsNAAndRefreshesTheSetups) {
    l3dtest::ClassRecorder setup(UIK_CLASS_SETUPEDITOR);
    uiktest::Recorder other;
    app.center->AddObserver(&setup, 47);
    // Both recorders observe the same number, but only the one with the setup editors' class may
    // hear it: the refresh is addressed to that class.
    app.center->AddObserver(&other, 47);
    // In the second round the editor is authoring already and must still write the text and
    // refresh the setups. The text is emptied each time so that an old one cannot pass.
    for (int round = 1; round <= 2; ++round) {
        host.fps = "";
        editor->SetAuthoringMode(1);
        EXPECT_EQ(host.fps, "NA");
        EXPECT_EQ(setup.heard, round);
        EXPECT_EQ(other.heard, 0);
    }
}

TEST_F(Modes, PlayingWaitsForEnterAndAltABoundedTime) {
    // The host reports both keys as held for the whole test, so only the time limit can end the
    // wait.
    host.keys[VK_RETURN] = 1;
    host.keys[VK_MENU] = 1;
    const auto start = std::chrono::steady_clock::now();
    editor->SetAuthoringMode(0);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(editor->m_authoringMode, 0);
    // The 20 ms allow for coarse timers, and the upper bound leaves room for a busy machine.
    EXPECT_GE(ms, CUIK3DEditor::kKeyReleaseWaitMs - 20);
    EXPECT_LT(ms, 3 * CUIK3DEditor::kKeyReleaseWaitMs);
    // Already playing: nothing again, no wait.
    const auto again = std::chrono::steady_clock::now();
    editor->SetAuthoringMode(0);
    // Both keys are still reported as held, so a call that waited again would run to the time
    // limit; a quick return shows that the mode was compared first.
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(100));
}

// Each mode renders with its own settings, and the world-axis labels show
// only while authoring.
TEST_F(Modes, EachModeHasItsRenderSettingsAndAxisLabels) {
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    // The two modes get opposite values in all three settings, so a value taken from the wrong
    // mode always shows.
    auto& s = editor->m_settings;
    s.authorShadeType = WYSHADETYPE_FLAT;
    s.authorRenderTypeTextured = 0;
    s.authorRenderTypeWireframe = 1;
    s.playerShadeType = WYSHADETYPE_GOURAUD;
    s.playerRenderTypeTextured = 1;
    s.playerRenderTypeWireframe = 0;
    s.showWorldAxisAuthorMode = 1;
    std::vector<Qz2dEntity*> labels;
    for (QZ_ID id : {editor->m_axisLabelX, editor->m_axisLabelY, editor->m_axisLabelZ})
        labels.push_back(static_cast<Qz2dEntity*>(QzGetObject(id)));
    // The loop below calls each label without a check, so a missing one has to stop the test here.
    ASSERT_EQ(std::count(labels.begin(), labels.end(), nullptr), 0);
    struct Case {
        int authoring;
        WyShadeType shade;
        int textured, wireframe;
    };
    // Playing comes first because the editor starts out authoring; this way both calls are real
    // changes of mode.
    const Case cases[] = {{0, WYSHADETYPE_GOURAUD, 1, 0}, {1, WYSHADETYPE_FLAT, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authoring);
        editor->SetAuthoringMode(c.authoring);
        // Values that neither case expects, so an output left unwritten fails the comparison.
        WyShadeType shade = WYSHADETYPE_WIREFRAME;
        int textured = -1, wireframe = -1;
        rc->GetGlobalRenderMode(&shade, &textured, &wireframe);
        EXPECT_EQ(shade, c.shade);
        EXPECT_EQ(textured, c.textured);
        EXPECT_EQ(wireframe, c.wireframe);
        // The labels' authoring setting stays at 1 throughout, so while playing they are hidden in
        // spite of it.
        for (Qz2dEntity* label : labels) EXPECT_EQ(label->IsVisible() != 0, c.authoring == 1) << label->GetName();
    }
}

TEST_F(Modes, RedrawRequestsOnlyInAuthoringMode) {
    editor->InvalidateLayoutViews();
    EXPECT_EQ(view->m_invalidated, 1);
    view->m_invalidated = 0;
    // The field is set directly, since a full change of mode could touch the view's redraw mark by
    // itself.
    editor->m_authoringMode = 0;
    editor->InvalidateLayoutViews();
    EXPECT_EQ(view->m_invalidated, 0);
    // Unlike a redraw request, this reaches the view while playing.
    editor->SetViewsAlwaysRender(1);
    EXPECT_EQ(view->m_alwaysRender, 1);
}

}  // namespace
