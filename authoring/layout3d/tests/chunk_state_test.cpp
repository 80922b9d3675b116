// The layout's state chunk in a composition's interface data: the items in
// order, the selection or the selection set, the lock, the views' cameras
// (skipped as a block when the number of views differs) and the setups.
#include <string>

#include "Layout3DFixture.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzStateChunk.h"
#include "uikit/UIKButton.h"

using l3dtest::Layout;

namespace {

// Checks the layout's state chunk from both sides: some tests save through the editor and read the
// raw fields back in order, others load a chunk and look at the editor, its view and the host. The
// fields run: identifier, group ID, selection count N, the selection array only if N is not 0,
// lock, seven object arrays, view count with one camera ID per view, setup count with a GUID and
// two object IDs per setup. Reads are positional, so a test must consume each earlier field before
// the one it wants. Saving and loading share one manager, which holds the chunk between them.
struct Restored {
    QzGUID guid{};
    QzObject* a = nullptr;
    QzObject* b = nullptr;
};

// Setups as the chunk sees them, recorded.
class SetupHost : public l3dtest::FakeHost {
public:
    // Gives the same pair whichever editor is asked about, so a test sets shownA and shownB before
    // it saves.
    void GetSetupObjects(CUIKEditor*, QZ_ID* a, QZ_ID* b) override {
        *a = shownA;
        *b = shownB;
    }
    // Keeps the calls in order with the objects already resolved to pointers; an ID of 0 in the
    // chunk arrives here as null.
    bool RestoreSetup(QzGUID guid, QzObject* a, QzObject* b) override {
        restored.push_back({guid, a, b});
        return true;
    }
    QZ_ID shownA = 0, shownB = 0;
    std::vector<Restored> restored;
};

class Chunk : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        // Replaces the fixture's host only after StartLayout has run, so the layout itself starts
        // with the ordinary host.
        Set3DEditorHost(&setupHost);
        manager = CreateQzInterfaceObjectManager();
    }
    void TearDown() override {
        // The fixture's host goes back first, so the base teardown runs against it and no pointer
        // to setupHost outlives this object.
        Set3DEditorHost(&host);
        if (manager) QzDestroyObject(manager);
        Layout::TearDown();
    }
    // Saves, then takes the manager's last chunk and rewinds it for reading. The chunk stays with
    // the manager, so a later LoadInterfaceData(manager) reads the same data; callers don't delete
    // it.
    QzStateChunk* Saved() {
        EXPECT_EQ(editor->SaveInterfaceData(manager), 1);
        QzStateChunk* c = manager->GetChunk(manager->GetChunkCount() - 1);
        c->StartRead();
        return c;
    }
    SetupHost setupHost;
    QzInterfaceObjectManager* manager = nullptr;
};

TEST_F(Chunk, ASelectionSetLeavesOutTheSelectionAndRebuildsItFromTheGroup) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(5, 0, 0));
    QzGroup* group = Add(CreateQzGroup("Pair"));
    group->AddObject(a);
    group->AddObject(b);
    // Only A is selected while the group holds A and B, so a count of 2 after loading can come
    // only from the group's members.
    editor->m_selection->InsertRear(a);
    editor->m_selectionGroupId = group->GetID();
    QzStateChunk* c = Saved();
    ASSERT_NE(c->SeekIdentifier(0xF0F0AAAA), 0);
    EXPECT_EQ(c->ReadObjectID(), group->GetID());
    // N is 0 although one object is selected: with a group ID set, the selection isn't written,
    // and no array stands between N and the lock.
    EXPECT_EQ(c->ReadInt(), 0) << "N";
    EXPECT_EQ(c->ReadInt(), 0) << "the lock follows at once";

    // Both values are reset so that the checks after the load can't pass on leftovers.
    editor->m_selection->Clear();
    editor->m_selectionGroupId = static_cast<QZ_ID>(-1);
    uiktest::Recorder* changed = Listen(38);
    ASSERT_EQ(editor->LoadInterfaceData(manager), 1);
    EXPECT_EQ(editor->m_selectionGroupId, group->GetID());
    ASSERT_EQ(editor->m_selection->GetCount(), 2);
    EXPECT_EQ(editor->m_selection->Seek(0), a);
    EXPECT_EQ(editor->m_selection->Seek(1), b);
    EXPECT_GE(changed->heard, 1);
    CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(groups, nullptr);
    ASSERT_GE(groups->GetCurSel(), 0);
    EXPECT_EQ(static_cast<QZ_ID>(groups->GetItemData(groups->GetCurSel())), group->GetID());
}

TEST_F(Chunk, SelectionLockHelpersAndCamerasComeBack) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(5, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    // Each value set here is changed to something else before the load, so every later check
    // proves a restore.
    editor->m_selectionLocked = 1;
    editor->m_curvesShownInPlay->InsertRear(a);
    view->SetCameraId(editor->m_topCameraId);
    QzStateChunk* c = Saved();
    ASSERT_NE(c->SeekIdentifier(0xF0F0AAAA), 0);
    c->ReadObjectID();
    EXPECT_EQ(c->ReadInt(), 2) << "N";

    editor->m_selection->Clear();
    editor->m_selectionLocked = 0;
    editor->m_curvesShownInPlay->Clear();
    view->SetCameraId(editor->m_perspectiveCameraId);
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    // The render context is attached to the perspective camera as well, because the view's camera
    // ID and the camera it actually renders through are checked separately.
    rc->AttachViewpointToCamera(static_cast<QzCamera*>(QzGetObject(editor->m_perspectiveCameraId)));
    uiktest::Recorder* changed = Listen(38);
    ASSERT_EQ(editor->LoadInterfaceData(manager), 1);
    EXPECT_EQ(changed->heard, 1) << "the read selection is announced";
    ASSERT_NE(rc->GetAttachedCamera(), nullptr);
    EXPECT_EQ(rc->GetAttachedCamera()->GetID(), editor->m_topCameraId) << "the view looks through its saved camera";
    ASSERT_EQ(editor->m_selection->GetCount(), 2);
    EXPECT_EQ(editor->m_selection->Seek(1), b);
    EXPECT_EQ(editor->m_selectionLocked, 1);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 1);
    EXPECT_EQ(editor->m_curvesShownInPlay->GetCount(), 1);
    EXPECT_EQ(view->GetCameraId(), editor->m_topCameraId);
    CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(static_cast<QZ_ID>(cameras->GetItemData(cameras->GetCurSel())), editor->m_topCameraId);
}

// A chunk written by hand: a different number of views, then one setup.
TEST_F(Chunk, AViewCountMismatchSkipsTheCamerasAndReadsTheSetups) {
    Qz3dEntity* shown = Cube("Shown", 1, WyVector(0, 0, 0));
    QzStateChunk* c = CreateQzStateChunk(1);
    c->StartWrite();
    c->WriteIdentifier(0xF0F0AAAA);
    c->WriteObjectID(0);
    // With N at 0 no selection array is written; the next integer is the lock.
    c->WriteInt(0);
    c->WriteInt(0);
    // Null arrays hold the places of the seven helper lists, so the view count lands where the
    // reader expects it.
    for (int i = 0; i < 7; ++i) c->WriteObjectArray(static_cast<QzObjectArray*>(nullptr));
    // Two camera IDs follow for a layout with one view. The reader must still step over both, or
    // it would take a camera ID for the setup count and the setup below would not come back.
    c->WriteInt(2);
    c->WriteObjectID(editor->m_topCameraId);
    c->WriteObjectID(editor->m_frontCameraId);
    c->WriteInt(1);
    c->WriteGuid(QzGUID{0x11, 0x22});
    c->WriteObjectID(shown->GetID());
    c->WriteObjectID(0);
    c->CloseChunk();
    manager->AddStateChunk(c);
    view->SetCameraId(editor->m_perspectiveCameraId);
    uiktest::Recorder* opened = Listen(3);
    ASSERT_EQ(editor->LoadInterfaceData(manager), 1);
    EXPECT_EQ(view->GetCameraId(), editor->m_perspectiveCameraId) << "one view here, two in the chunk";
    ASSERT_EQ(setupHost.restored.size(), 1u);
    EXPECT_EQ(setupHost.restored[0].guid.d1, 0x11u);
    EXPECT_EQ(setupHost.restored[0].a, shown);
    EXPECT_EQ(setupHost.restored[0].b, nullptr);
    EXPECT_EQ(opened->heard, 1);
}

TEST_F(Chunk, SetupRecordsAreWrittenPerOpenSetup) {
    Qz3dEntity* shown = Cube("Shown", 1, WyVector(0, 0, 0));
    // A setup editor of the application, as the host lists it.
    struct Setup : CUIKEditor {
        Setup() : CUIKEditor(QzGUID{0x75F150EF, 0x085E607B}, nullptr, nullptr) { SetClassID(UIK_CLASS_SETUPEDITOR); }
        CUIKView* CreateView(CUIKString) override { return nullptr; }
        int ReceiveNotification(CUIKNotification*) override { return 0; }
    };
    auto* grid = new Setup;
    setupHost.editors.push_back(grid);
    setupHost.shownA = shown->GetID();
    QzStateChunk* c = Saved();
    ASSERT_NE(c->SeekIdentifier(0xF0F0AAAA), 0);
    c->ReadObjectID();
    const int n = c->ReadInt();
    QzObjectArray* skipped = CreateQzObjectArray();
    // The array exists only when N is not 0; reading it regardless would run into the lock.
    if (n) c->ReadObjectArray(skipped);
    c->ReadInt();
    // The contents don't matter here; the seven reads only move the position on to the view count.
    for (int i = 0; i < 7; ++i) c->ReadObjectArray(skipped);
    DeleteQzObjectArray(skipped);
    const int v = c->ReadInt();
    EXPECT_EQ(v, 1);
    for (int i = 0; i < v; ++i) c->ReadObjectID();
    EXPECT_EQ(c->ReadInt(), 1) << "S";
    const QzGUID guid = c->ReadGuid();
    EXPECT_EQ(guid.d1, 0x75F150EFu);
    EXPECT_EQ(c->ReadObjectID(), shown->GetID());
    EXPECT_EQ(c->ReadObjectID(), 0u);
    // The host's list is emptied before the release so that it doesn't keep a pointer to the
    // released editor.
    setupHost.editors.clear();
    grid->Release();
}

// The seven helper lists follow the lock in a fixed order, which older
// files keep: each list, filled with its own object, is written in place
// and read back into the same list.
TEST_F(Chunk, TheHelperListsAreWrittenAndReadInTheirOrder) {
    QzObjectArray* lists[7] = {editor->m_lightConesShown,
                               editor->m_cameraConesShown,
                               editor->m_framesShownInPlay,
                               editor->m_camerasShownInPlay,
                               editor->m_lightsShownInPlay,
                               editor->m_curvesShownInPlay,
                               editor->m_curves};
    Qz3dEntity* marks[7];
    // Each list gets a different object, so a swap shows: if the first two lists were written in
    // reverse, the read at i = 0 would give marks[1]. Clearing first makes the count of 1 exact.
    for (int i = 0; i < 7; ++i) {
        marks[i] = Cube(("Mark" + std::to_string(i)).c_str(), 1, WyVector(static_cast<float>(i), 0, 0));
        lists[i]->Clear();
        lists[i]->InsertRear(marks[i]);
    }
    editor->m_selection->Clear();
    QzStateChunk* c = Saved();
    ASSERT_NE(c->SeekIdentifier(0xF0F0AAAA), 0);
    c->ReadObjectID();
    ASSERT_EQ(c->ReadInt(), 0) << "an empty selection";
    c->ReadInt();
    QzObjectArray* read = CreateQzObjectArray();
    for (int i = 0; i < 7; ++i) {
        // Emptied on each pass so that the count belongs to one list alone.
        read->Clear();
        c->ReadObjectArray(read);
        ASSERT_EQ(read->GetCount(), 1) << i;
        EXPECT_EQ(read->Seek(0), marks[i]) << i;
    }
    DeleteQzObjectArray(read);

    // The raw reads above fix the written order; this round trip then shows that loading puts each
    // array into the matching list. A round trip alone would miss an order changed the same way on
    // both sides.
    for (QzObjectArray* list : lists) list->Clear();
    ASSERT_EQ(editor->LoadInterfaceData(manager), 1);
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(lists[i]->GetCount(), 1) << i;
        EXPECT_EQ(lists[i]->Seek(0), marks[i]) << i;
    }
}

TEST_F(Chunk, NoChunkOrNoIdentifierReadsNothing) {
    // The manager is still empty here, so there is no chunk to find; a null manager gives the same
    // result of 0.
    EXPECT_EQ(editor->LoadInterfaceData(manager), 0);
    EXPECT_EQ(editor->LoadInterfaceData(nullptr), 0);
    QzStateChunk* c = CreateQzStateChunk(1);
    c->StartWrite();
    c->WriteIdentifier(0x12345678);
    c->WriteInt(5);
    c->CloseChunk();
    manager->AddStateChunk(c);
    // The lock is set beforehand as a witness: a load that finds only a foreign identifier must
    // return 0 and leave the editor's state as it was.
    editor->m_selectionLocked = 1;
    EXPECT_EQ(editor->LoadInterfaceData(manager), 0);
    EXPECT_EQ(editor->m_selectionLocked, 1);
}

}  // namespace
