// Shortcuts made by "Paste as Shortcut": registered once with the view,
// removed with their source when it is in another container, purged once
// their parameters are gone, and tied to their source again when the
// script's graph is read back.
#include "EditingFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObjectArray.h"
#include "schematic/editor/edit/SchematicClipboard.h"

namespace {

using etest::Editing;

class Shortcuts : public Editing {
protected:
    // A parameter box of the script, copied, and a behavior to paste into.
    void SetUp() override {
        Editing::SetUp();
        auto* scriptBox = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        source = scriptBox->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
        ASSERT_NE(source, nullptr);
        source->SetAbsolutePosition(VPointF(400, 40));
        group = AddGraphBehavior(scriptNode, "Group", 300, 120, 300, 200);
        groupBox = static_cast<VBehaviorContainer*>(group->GetObject());
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        view->GetSelection().AddToSelection(source, 1, 0);
        view->HandleKey('C', 0, 1, 0);
        ASSERT_EQ(theClipBoard.GetCount(), 1);
    }
    VNode* PasteShortcut() {
        PointAt(VPointF(400, 200));
        Window()->SetPickedNode(group);
        view->HandleKey('V', 0, 1, 1);
        return groupBox->GetShortcutNode(groupBox->GetShortcutCount() - 1);
    }
    VNode* source = nullptr;
    VNode* group = nullptr;
    VBehaviorContainer* groupBox = nullptr;
};

TEST_F(Shortcuts, TheLastShortcutTakesTheMarkAndTheSourceTakesItsShortcutsElsewhere) {
    VNode* a = PasteShortcut();
    VNode* b = PasteShortcut();
    ASSERT_TRUE(a && b && a != b);
    auto* sourceParam = static_cast<VParam*>(source->GetObject());
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), a, nullptr, 0), 0);
    EXPECT_TRUE(sourceParam->HasShortcuts());
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), b, nullptr, 0), 0);
    EXPECT_FALSE(sourceParam->HasShortcuts());

    // In another container, a shortcut goes with its source even without
    // its own parameter.
    VNode* c = PasteShortcut();
    ASSERT_NE(c, nullptr);
    c->GetObject()->SetQzObject(nullptr);
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), source, nullptr, 0), 0);
    EXPECT_EQ(groupBox->GetShortcutCount(), 0);
}

// An edit of a source or of one of its shortcuts refreshes the others; a box
// without shortcuts has nothing to refresh.
TEST_F(Shortcuts, AnEditRefreshesTheOtherBoxesOfTheSource) {
    VNode* a = PasteShortcut();
    VNode* b = PasteShortcut();
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(view->GetShortcuts().RefreshShortcutsOf(source), 1);
    EXPECT_EQ(view->GetShortcuts().RefreshShortcutsOf(a), 1);
    VNode* plain =
        static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(600, 40, nullptr, 0x1000, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(view->GetShortcuts().RefreshShortcutsOf(plain), 0);
}

// A shortcut's element going away (`ShortcutElementDeleted`) leaves the registry,
// lets go of its parameter and is forgotten by its source.
TEST_F(Shortcuts, AShortcutGoingAwayIsForgottenEverywhere) {
    VNode* a = PasteShortcut();
    ASSERT_NE(a, nullptr);
    auto* sourceParam = static_cast<VParam*>(source->GetObject());
    ASSERT_TRUE(sourceParam->HasShortcuts());
    ASSERT_GE(view->GetShortcuts().Ids().Find(reinterpret_cast<void*>(static_cast<std::intptr_t>(a->GetID()))), 0);
    view->GetShortcuts().RemoveShortcutsOf(view->GetVectorWindow(), a);
    EXPECT_EQ(a->GetObject()->GetQzObject(), nullptr);
    EXPECT_LT(view->GetShortcuts().Ids().Find(reinterpret_cast<void*>(static_cast<std::intptr_t>(a->GetID()))), 0);
    EXPECT_FALSE(sourceParam->HasShortcuts());
}

TEST_F(Shortcuts, ShortcutsFollowTheirSourceAndArePurgedOnce) {
    for (int round = 0; round < 2; ++round) PasteShortcut();
    ASSERT_EQ(groupBox->GetShortcutCount(), 2);
    VNode* first = groupBox->GetShortcutNode(0);
    VNode* second = groupBox->GetShortcutNode(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(static_cast<VParam*>(first->GetObject())->GetSourceNode(), source);
    EXPECT_TRUE(static_cast<VParam*>(source->GetObject())->HasShortcuts());
    const int registered = view->GetShortcuts().Ids().GetCount();
    view->GetShortcuts().AddShortcutId(first);
    EXPECT_EQ(view->GetShortcuts().Ids().GetCount(), registered);

    // A shortcut left without its parameter is purged, once.
    second->GetObject()->SetQzObject(nullptr);
    EXPECT_EQ(view->GetShortcuts().PurgeShortcuts(view->GetVectorWindow()), 1);
    EXPECT_EQ(view->GetShortcuts().PurgeShortcuts(view->GetVectorWindow()), 0);
    ASSERT_EQ(groupBox->GetShortcutCount(), 1);
    EXPECT_EQ(groupBox->GetShortcutNode(0), first);

    // The source goes: its shortcut in another container goes with it.
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), source, nullptr, 0), 0);
    EXPECT_EQ(groupBox->GetShortcutCount(), 0);
}

// An object's deletion sweeps the shortcuts whose parameters went with the
// scripts whose behaviors went.
TEST_F(Shortcuts, AnObjectsDeletionPurgesTheShortcutsLeftWithoutParameters) {
    VNode* kept = PasteShortcut();
    VNode* orphan = PasteShortcut();
    ASSERT_TRUE(kept && orphan && kept != orphan);
    orphan->GetObject()->SetQzObject(nullptr);
    QzObject* other = CreateQz3dEntity("deleted");
    const QZ_ID id = other->GetID();
    QzDestroyObject(other);
    view->OnObjectDeleted(id);
    ASSERT_EQ(groupBox->GetShortcutCount(), 1);
    EXPECT_EQ(groupBox->GetShortcutNode(0), kept);
    EXPECT_EQ(view->GetShortcuts().PurgeShortcuts(view->GetVectorWindow()), 0);
}

// Emptying the view forgets what the last copy left for the pastes: its
// places name nodes the reset deleted.
TEST_F(Shortcuts, EmptyingTheViewForgetsWhereTheCopyStood) {
    ASSERT_FALSE(SchematicClipboard::GetCopyOrigin() == VPointF());
    view->ResetView();
    EXPECT_TRUE(SchematicClipboard::GetCopyOrigin() == VPointF());
}

// A script's graph read back registers its shortcuts with the view again
// and ties each to its source's box.
TEST_F(Shortcuts, AGraphReadBackTiesItsShortcutsToTheirSourceAgain) {
    ASSERT_NE(PasteShortcut(), nullptr);
    QzBehavior* groupBehavior = BehaviorOf(group);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(scriptNode, nullptr, 0), 0);
    view->ResetView();
    ASSERT_EQ(view->GetShortcuts().Ids().GetCount(), 0);

    QzObjectArray* array = CreateQzObjectArray();
    array->InsertRear(script);
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    DeleteQzObjectArray(array);
    VNode* groupAgain = GetNodeFromQzObject(groupBehavior);
    ASSERT_TRUE(IsVNodeKindOf(groupAgain, VT_BEHAVIORCONTAINER));
    auto* box = static_cast<VBehaviorContainer*>(groupAgain->GetObject());
    ASSERT_EQ(box->GetShortcutCount(), 1);
    VNode* shortcut = box->GetShortcutNode(0);
    ASSERT_NE(shortcut, nullptr);
    auto* scriptBox = static_cast<VBehaviorContainer*>(GetNodeFromQzObject(script)->GetObject());
    QzObject* parameter = scriptBox->GetLocalParameter(0);
    EXPECT_EQ(static_cast<VParam*>(shortcut->GetObject())->GetSourceQzObject(), parameter);
    ASSERT_EQ(view->GetShortcuts().Ids().GetCount(), 1);
    EXPECT_EQ(view->GetShortcuts().Ids().ElementAt(0), UIKWord(shortcut->GetID()));
}

}  // namespace
