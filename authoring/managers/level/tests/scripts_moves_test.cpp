// Scripts created, loaded, copied and moved from the level view, and the
// objects it sends to places, scenes and groups or pastes onto them.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKNotification.h"
#include "win/winmodal.h"
#include "zelktest/TestSupport.h"

namespace {

using leveltest::LevelApp;
using LevelScripts = LevelApp;

// Saves a file holding one top-level block, "Lone", that fits any
// behavioral object; the block itself is gone again.
bool SaveLoneBlock(const std::string& file) {
    QzObjectArray* blocks = CreateQzObjectArray();
    QzBehavior* behavior = CreateQzBehavior("Lone");
    behavior->SetCompatibleClassID(QZCID_BEOBJECT);
    behavior->SetFlags(behavior->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    blocks->InsertRear(behavior);
    // QzSave reports success as 0, which is turned into true here for the callers' ASSERT_TRUE.
    const bool saved = QzSave(file.c_str(), nullptr, blocks, 0xFFFBFFFFu) == 0;
    // With the original destroyed after the save, a test that loads the file cannot mistake it for
    // the loaded block.
    QzDestroyObject(behavior);
    DeleteQzObjectArray(blocks);
    return saved;
}

// Answers "about to copy" as the schematic does for a script it draws: the
// script's graph geometry (here one number) goes into its interface chunk.
class GeometryWriter : public CUIKNotificationReceiver {
public:
    // The object observes ScriptAboutToCopy and nothing else, so ReceiveNotification can cast the
    // data to a QzBehavior without looking at which notification came.
    explicit GeometryWriter(std::int32_t geometry) : geometry_(geometry) {
        theCUIKApp.GetNotificationCenter()->AddObserver(this, UINotify::ScriptAboutToCopy);
    }
    int ReceiveNotification(CUIKNotification* n) override {
        auto* script = static_cast<QzBehavior*>(n->GetData());
        // The number is written between StartWrite and CloseChunk, and the closed chunk is then
        // handed to the script. ChunkNumber reads it back the same way round, with StartRead
        // before ReadInt.
        QzStateChunk* chunk = CreateQzStateChunk(QZCID_BEHAVIOR);
        chunk->StartWrite();
        chunk->WriteInt(geometry_);
        chunk->CloseChunk();
        script->SetInterfaceChunk(chunk);
        return 0;
    }

private:
    std::int32_t geometry_;
};

// A missing chunk gives -1, which differs from the 417 the copy test writes, so a lost chunk shows
// up as a failed comparison instead of a null access.
std::int32_t ChunkNumber(QzStateChunk* chunk) {
    if (!chunk) return -1;
    chunk->StartRead();
    return chunk->ReadInt();
}

// The text must equal a whole line; a line that merely contains it does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The new script is named after its owner, "E" giving "E script", and appears under the owner's
// item without another Reload.
TEST_F(LevelScripts, CreateScriptMakesAnEmptyGraphScriptOnEntitiesOnly) {
    Qz3dEntity* e = AddEntity("E");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* item = Item(lv + "/Trans-Place/Frame/E");
    ASSERT_NE(item, nullptr);
    Select({item});
    view->OnCreateScript();
    ASSERT_EQ(e->GetScriptCount(), 1);
    QzBehavior* script = e->GetScript(0);
    EXPECT_STREQ(script->GetName(), "E script");
    EXPECT_EQ(script->GetType(), 1);
    EXPECT_EQ(script->GetCompatibleClassID(), QZCID_BEOBJECT);
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/E/E script"), nullptr);
    EXPECT_TRUE(Contains(NewLines(), "Script Added To : E"));

    struct Case {
        const char* what;
        CUIKTreeItem* item;
        std::vector<std::string> lines;
    };
    // The two refusals differ: a folder is answered with a message, a script item with silence.
    // The items are looked up after the first script was made, since the second case selects that
    // very script.
    const Case cases[] = {
        {"a folder", Item(lv + "/Trans-Place"), {"Cannot create script, item is not an entity"}},
        {"a script", Item(lv + "/Trans-Place/Frame/E/E script"), {}},
    };
    // Counting behaviors over the whole engine also catches a script that was created but never
    // attached to an object.
    const int before = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    for (const Case& c : cases) {
        Select({c.item});
        view->OnCreateScript();
        // The lines are compared as a whole list, so an extra message fails the test too. This
        // relies on the NewLines call above having taken the "Script Added To" line.
        EXPECT_EQ(NewLines(), c.lines) << c.what;
    }
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), before);
}

// Loads three blocks onto a 3D entity that has no script. "Any Object" fits by class, "Mesh
// Targetable" does not fit but can be pointed at a target, and "Mesh Only" has neither way in, so
// 3 - 1 = 2 blocks stay.
TEST_F(LevelScripts, BlockFileRejectsMisfitsAndTargetsTheTargetable) {
    zelktest::TempDir dir;
    const std::string file = (dir / "blocks.qob").string();
    {
        QzObjectArray* blocks = CreateQzObjectArray();
        struct Block {
            const char* name;
            QZ_CLASSID compatible;
            bool targetable;
        };
        for (const Block& b : {Block{"Mesh Only", QZCID_MESH, false}, Block{"Mesh Targetable", QZCID_MESH, true},
                               Block{"Any Object", QZCID_BEOBJECT, false}}) {
            QzBehavior* behavior = CreateQzBehavior(b.name);
            behavior->SetCompatibleClassID(b.compatible);
            if (b.targetable) behavior->SetAsTargetable(1);
            behavior->SetFlags(behavior->GetFlags() | QZBEHAVIOR_TOPLEVEL);
            blocks->InsertRear(behavior);
        }
        ASSERT_EQ(QzSave(file.c_str(), nullptr, blocks, 0xFFFBFFFFu), 0);
        // Going from the last index down to 0 keeps the remaining indexes valid even if a
        // destroyed object drops out of the array. The originals have to go before the load,
        // because the checks below look blocks up by name.
        for (int i = blocks->GetCount() - 1; i >= 0; --i) QzDestroyObject(blocks->PositionFind(i));
        DeleteQzObjectArray(blocks);
    }
    Qz3dEntity* e = AddEntity("E");
    Reload();
    CUIKTreeItem* item = tree->FindObjectItem(e->GetID(), view->GetLevelItem());
    // Discards the lines logged so far, so that the next NewLines call returns what the load
    // itself wrote.
    NewLines();
    view->LoadScriptFile(file.c_str(), item);
    const std::vector<std::string> lines = NewLines();
    EXPECT_FALSE(lines.empty());
    // The summary warning is expected as the last line; what is logged before it is left open.
    EXPECT_EQ(lines.back(), "Warning : Some Incompatible Behaviors Found !");
    ASSERT_EQ(e->GetScriptCount(), 1) << "a script was made for the blocks";
    QzBehavior* script = e->GetScript(0);
    ASSERT_EQ(script->GetSubBehaviorCount(), 2);
    EXPECT_EQ(QzGetObjectByName("Mesh Only"), nullptr) << "the misfit is deleted";
    auto* targetable = static_cast<QzBehavior*>(QzGetObjectByName("Mesh Targetable"));
    ASSERT_NE(targetable, nullptr);
    // Being targetable is not enough: the block must have been switched to use a target, which
    // shows as a target parameter.
    EXPECT_NE(targetable->GetTargetParameter(), nullptr);
    EXPECT_NE(QzGetObjectByName("Any Object"), nullptr);

    // A single fitting block on an object without scripts gets a script too.
    const std::string lone = (dir / "lone.qob").string();
    ASSERT_TRUE(SaveLoneBlock(lone));
    Qz3dEntity* f = AddEntity("F");
    Reload();
    view->LoadScriptFile(lone.c_str(), tree->FindObjectItem(f->GetID(), view->GetLevelItem()));
    ASSERT_EQ(f->GetScriptCount(), 1);
    EXPECT_EQ(f->GetScript(0)->GetSubBehaviorCount(), 1);
    // The tree was reloaded since this item was first found, so it is looked up again instead of
    // using the old pointer.
    item = tree->FindObjectItem(e->GetID(), view->GetLevelItem());

    // A file that does not load says why.
    view->LoadScriptFile((dir / "missing.qob").string().c_str(), item);
    const std::vector<std::string> missing = NewLines();
    ASSERT_FALSE(missing.empty());
    // rfind with position 0 can match at the very start only, so this is a "begins with" test. The
    // reason after the colon is not pinned down, and the whole line is printed on failure.
    EXPECT_EQ(missing.back().rfind("Cannot load file, Error : ", 0), 0u) << missing.back();
}

// Loading a script asks for the file with no read-only box and puts what
// it holds on the selected object.
TEST_F(LevelScripts, TheLoadDialogOffersNoReadOnlyBoxAndLoadsOntoTheSelection) {
    zelktest::TempDir dir;
    const std::string file = (dir / "lone.qob").string();
    ASSERT_TRUE(SaveLoneBlock(file));
    Qz3dEntity* g = AddEntity("G");
    Reload();
    Select({tree->FindObjectItem(g->GetID(), view->GetLevelItem())});
    // Both flags start at the value that fails the test, so a dialog that never opens cannot pass.
    bool asked = false, readOnlyBox = true;
    // LoadScript does not return while its dialog is open, so the answers are given from this
    // callback. It returns FALSE for other kinds of modal window and once it has answered a
    // dialog, leaving those alone.
    WinSetModalScript([&](const WinModalState& st) -> BOOL {
        if (st.kind != WinModalKind::CommonDialog || asked) return FALSE;
        asked = true;
        // The reported window may be a child of the dialog, while the controls are looked up by id
        // on the top-level window.
        HWND dlg = ::GetAncestor(st.window, GA_ROOT);
        // chx1 is the common dialog's read-only check box and edt1 its file name field. The box
        // counts as absent when it does not exist or is hidden. The path is then typed in and OK
        // clicked as a user would do.
        HWND readOnly = ::GetDlgItem(dlg, chx1);
        readOnlyBox = readOnly && ::IsWindowVisible(readOnly);
        ::SetDlgItemTextA(dlg, edt1, file.c_str());
        ::SendMessage(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    view->LoadScript();
    // The callback holds references to this test's locals, so it is removed before they go out of
    // scope.
    WinSetModalScript({});
    EXPECT_TRUE(asked);
    EXPECT_FALSE(readOnlyBox);
    ASSERT_EQ(g->GetScriptCount(), 1);
    EXPECT_EQ(g->GetScript(0)->GetSubBehaviorCount(), 1);
}

// A building block joins a script when its owner fits the block's class
// (or the block can take a target) and the parameters dialog, when asked,
// says OK; otherwise the block is gone.
TEST_F(LevelScripts, ABlockJoinsAScriptWhenItFitsAndTheDialogAgrees) {
    Qz3dEntity* e = AddEntity("E");
    Reload();
    QzBehavior* script = view->CreateScript(tree->FindObjectItem(e->GetID(), view->GetLevelItem()));
    ASSERT_NE(script, nullptr);
    // `ask` is passed on to AddBehaviorToScript and `answer` is what the parameters dialog would
    // return. `added` is the expected return value, and `refused` says whether the class message
    // is expected.
    struct Case {
        QZ_CLASSID compatible;
        bool targetable;
        int ask;
        int answer;
        int added;
        bool refused;
    };
    // The owner is a 3D entity, so a QZCID_MESH block is refused unless it is targetable. The
    // fourth case fits but is cancelled, so it is dropped without a message. In the last one
    // nothing is asked, so the prepared IDCANCEL has no effect and the block is added.
    const Case cases[] = {
        {QZCID_BEOBJECT, false, 1, IDOK, 1, false},     {QZCID_MESH, false, 1, IDOK, 0, true},
        {QZCID_MESH, true, 1, IDOK, 1, false},          {QZCID_BEOBJECT, false, 1, IDCANCEL, 0, false},
        {QZCID_BEOBJECT, false, 0, IDCANCEL, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        QzBehavior* block = CreateQzBehavior("Block");
        block->SetCompatibleClassID(c.compatible);
        if (c.targetable) block->SetAsTargetable(1);
        // The id is taken first because a block that is not added gets destroyed; afterwards its
        // pointer may dangle, and looking up the id tells whether it still exists.
        const QZ_ID id = block->GetID();
        // All cases share one script, so its count grows from case to case (1, 1, 2, 2, 3) and has
        // to be compared with the value before the call.
        const int before = script->GetSubBehaviorCount();
        services.calls.clear();
        services.parametersAnswer = c.answer;
        NewLines();
        // A new listener for each case starts with an empty record. An added block is announced
        // with BehaviorAdded and then GraphChanged, in that order; one that is not added is not
        // announced.
        apptest::Listener heard({UINotify::BehaviorAdded, UINotify::GraphChanged});
        EXPECT_EQ(view->AddBehaviorToScript(block, script, c.ask), c.added);
        const std::vector<UINT> announced{UINotify::BehaviorAdded, UINotify::GraphChanged};
        EXPECT_EQ(heard.heard, c.added ? announced : std::vector<UINT>{});
        EXPECT_EQ(script->GetSubBehaviorCount(), before + c.added);
        EXPECT_EQ(QzGetObject(id) != nullptr, c.added == 1);
        // The block may be read only if it was added. A block that fits by class must not be
        // switched to a target, so just the targetable mesh block uses one.
        if (c.added) {
            EXPECT_EQ(block->IsUsingTarget() != 0, c.targetable);
        }
        EXPECT_EQ(Contains(NewLines(), "Incompatible Class, cannot add behavior <Block> to Object <E>"), c.refused);
        // The class is checked before the dialog opens: a refused block causes no service call
        // even with `ask` set, and an accepted one causes exactly one.
        EXPECT_EQ(services.calls.size(), c.ask && !c.refused ? 1u : 0u);
    }
}

// Copies "Walk" from A to B, then checks the name, the notifications, the geometry and the tree,
// and last a refusal by class.
TEST_F(LevelScripts, CopyGoesBetweenTheSchematicsNotificationsUnderItsOwnName) {
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* b = AddEntity("B");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    a->AddScript(script);
    Reload();
    // Three ids are listened for but just 31 and then 32 are expected; 6 is in the list so that
    // hearing it would fail the test.
    apptest::Listener heard({6, 31, 32});
    {
        // The geometry written on "about to copy" goes with the copy alone.
        GeometryWriter schematic(417);
        view->CopyScriptTo(script, tree->FindObjectItem(b->GetID(), view->GetLevelItem()));
    }
    ASSERT_EQ(b->GetScriptCount(), 1);
    // CopyScriptTo adds ".copy" to the name, unlike pasting from the clipboard, which keeps
    // "Walk".
    EXPECT_STREQ(b->GetScript(0)->GetName(), "Walk.copy");
    EXPECT_EQ(heard.heard, (std::vector<UINT>{31, 32}));
    // The writer attached its chunk to the script it was notified about. After the copy the
    // original must have none left, while the copy carries the number.
    EXPECT_EQ(script->GetInterfaceChunk(), nullptr);
    EXPECT_EQ(ChunkNumber(b->GetScript(0)->GetInterfaceChunk()), 417);
    EXPECT_NE(Item(Label(view->GetLevelItem()) + "/Trans-Place/Frame/B/Walk.copy"), nullptr);

    // Onto an object of another class: refused by name.
    script->SetCompatibleClassID(QZCID_MESH);
    view->CopyScriptTo(script, tree->FindObjectItem(b->GetID(), view->GetLevelItem()));
    EXPECT_EQ(b->GetScriptCount(), 1);
    EXPECT_TRUE(Contains(NewLines(), "Incompatible Class, cannot copy Script <Walk> to Object <B>"));
}

// A script dropped on another object moves there: its items follow it and
// the schematic is told to take the script's geometry back. An object of
// another class refuses it.
TEST_F(LevelScripts, ADroppedScriptMovesWithItsItemsAndIsAnnounced) {
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* b = AddEntity("B");
    QzMesh* m = AddObject(CreateQzMesh("M"));
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    // With this class the script fits both entities but not the mesh, which sets up the accepted
    // drop and the refused one.
    script->SetCompatibleClassID(QZCID_3DENTITY);
    a->AddScript(script);
    Reload();
    const std::string frames = Label(view->GetLevelItem()) + "/Trans-Place/Frame/";
    ASSERT_NE(Item(frames + "A/Walk"), nullptr);
    apptest::Listener heard({UINotify::ScriptCopied});
    view->DropScriptOnItem(Item(frames + "A/Walk"), tree->FindObjectItem(b->GetID(), view->GetLevelItem()), 1);
    // The same script object has a new owner, which shows that it was moved and not copied.
    EXPECT_EQ(script->GetOwner(), b);
    EXPECT_EQ(a->GetScriptCount(), 0);
    EXPECT_EQ(Item(frames + "A/Walk"), nullptr);
    EXPECT_NE(Item(frames + "B/Walk"), nullptr);
    EXPECT_EQ(heard.heard, (std::vector<UINT>{UINotify::ScriptCopied}));

    // Old lines are dropped so that the refusal found below comes from this drop. The script's
    // item is looked up under B, where the first drop put it.
    NewLines();
    view->DropScriptOnItem(Item(frames + "B/Walk"), tree->FindObjectItem(m->GetID(), view->GetLevelItem()), 1);
    EXPECT_TRUE(Contains(NewLines(), "Incompatible Class, cannot add Script <Walk> to Object <M>"));
    EXPECT_EQ(script->GetOwner(), b);
    EXPECT_EQ(m->GetScriptCount(), 0);
    EXPECT_NE(Item(frames + "B/Walk"), nullptr);
    // The listener has been recording since the first drop; a count still at 1 means that the
    // refused drop announced nothing.
    EXPECT_EQ(heard.heard.size(), 1u);
}

// One selection mixes an entity already in the place, one that can move and a group. The misfits
// are reported one by one and do not stop F from moving.
TEST_F(LevelScripts, SendToPlaceRefusesAnEntityAlreadyThereAndMovesTheOthers) {
    QzPlace* p = AddPlace("P");
    Qz3dEntity* e = AddEntity("E");
    Qz3dEntity* f = AddEntity("F");
    p->AddEntity(e);
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Reload();
    Select({tree->FindObjectItem(e->GetID(), view->GetLevelItem()),
            tree->FindObjectItem(f->GetID(), view->GetLevelItem()),
            tree->FindObjectItem(g->GetID(), view->GetLevelItem())});
    NewLines();
    view->SendToPlace(p);
    // The full list is compared: E and G give a line each, and the successful move of F gives
    // none.
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "Object <E> already in Place",
                              "Cannot move object <G> in place, can only add object derived from 3d Entity"}));
    EXPECT_EQ(f->GetReferencePlace(), p);
    const std::string lv = Label(view->GetLevelItem());
    EXPECT_NE(Item(lv + "/Place/P/Frame/F"), nullptr);
    EXPECT_EQ(Item(lv + "/Trans-Place/Frame/F"), nullptr);
    EXPECT_EQ(tree->GetSelectedCount(), 0);

    // Back to the level: out of the place, under "Trans-Place" again.
    Select({Item(lv + "/Place/P/Frame/E"), Item(lv + "/Place/P/Frame/F")});
    view->SendToLevel();
    EXPECT_EQ(e->GetReferencePlace(), nullptr);
    EXPECT_EQ(f->GetReferencePlace(), nullptr);
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/E"), nullptr);
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/F"), nullptr);
}

// An entity sent from one place to another leaves the first: neither the
// place nor its branch of the tree keeps it.
TEST_F(LevelScripts, SendToPlaceTakesAnEntityOutOfItsOldPlace) {
    QzPlace* p = AddPlace("P");
    QzPlace* q = AddPlace("Q");
    Qz3dEntity* e = AddEntity("E");
    p->AddEntity(e);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    ASSERT_NE(Item(lv + "/Place/P/Frame/E"), nullptr);
    Select({Item(lv + "/Place/P/Frame/E")});
    EXPECT_EQ(view->SendToPlace(q), 1);
    EXPECT_EQ(e->GetReferencePlace(), q);
    // The place's own list is checked besides the entity's reference to its place, since a move
    // that updated just one of them would leave E in two places.
    EXPECT_EQ(p->GetEntityCount(), 0);
    ASSERT_EQ(q->GetEntityCount(), 1);
    EXPECT_EQ(q->GetEntity(0), e);
    EXPECT_EQ(Item(lv + "/Place/P/Frame/E"), nullptr);
    EXPECT_NE(Item(lv + "/Place/Q/Frame/E"), nullptr);
}

// Each send refuses, with its own words, a script whose class its target
// does not fit and, for a place, anything but a 3D entity; sending to the
// level takes placed entities out of their places.
TEST_F(LevelScripts, SendsRefuseWhatTheirTargetCannotTakeAndTheLevelUnplaces) {
    QzPlace* p = AddPlace("P");
    QzScene* s = AddScene("S");
    QzGroup* g = AddObject(CreateQzGroup("G"));
    QzMesh* m = AddObject(CreateQzMesh("M"));
    Qz3dEntity* e = AddEntity("E");
    p->AddEntity(e);
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    m->AddScript(script);
    // The class is narrowed once the script sits on M. It still fits its owner, but not a group, a
    // place or a scene, so all three sends must refuse it.
    script->SetCompatibleClassID(QZCID_MESH);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* si = Item(lv + "/Trans-Place/Mesh/M/Walk");
    CUIKTreeItem* mi = Item(lv + "/Trans-Place/Mesh/M");
    ASSERT_TRUE(si && mi);
    struct Case {
        std::function<int()> send;
        std::vector<CUIKTreeItem*> selection;
        std::string line;
    };
    // The sends are wrapped in lambdas so that they run after the loop has set the selection. The
    // items can be shared between cases because a refused send leaves the tree as it was.
    const Case cases[] = {
        {[&] { return view->SendToGroup(g); }, {si}, "Cannot move script <Walk> on group, incompatible ClassID"},
        {[&] { return view->SendToPlace(p); }, {si}, "Cannot move script <Walk> on place, incompatible ClassID"},
        {[&] { return view->SendToScene(s); }, {si}, "Cannot move script <Walk> on scene, incompatible ClassID"},
        {[&] { return view->SendToPlace(p); },
         {mi},
         "Cannot move object <M> in place, can only add object derived from 3d Entity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tree->ClearSelection(FALSE, FALSE);
        for (CUIKTreeItem* item : c.selection) tree->SelectItem(item, 9, FALSE);
        NewLines();
        c.send();
        EXPECT_TRUE(Contains(NewLines(), c.line));
        // The refusal must not be a message alone: the script has to stay on its mesh in every
        // case.
        EXPECT_EQ(script->GetOwner(), m);
    }

    CUIKTreeItem* placed = Item(lv + "/Place/P/Frame/E");
    ASSERT_NE(placed, nullptr);
    Select({placed});
    // The placed entity is the one selected object, and the send reports 1 for it.
    EXPECT_EQ(view->SendToLevel(), 1);
    EXPECT_EQ(e->GetReferencePlace(), nullptr);
    EXPECT_EQ(Item(lv + "/Place/P/Frame/E"), nullptr);
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/E"), nullptr);
}

// The question about members is put once for the whole selection, and its answer holds for both
// groups.
TEST_F(LevelScripts, TwoNonEmptyGroupsSentToASceneAskOnce) {
    QzScene* s = AddScene("S");
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* b = AddEntity("B");
    QzGroup* g1 = AddObject(CreateQzGroup("G1"));
    QzGroup* g2 = AddObject(CreateQzGroup("G2"));
    g1->AddObject(a);
    g2->AddObject(b);
    Reload();
    Select({tree->FindObjectItem(g1->GetID(), view->GetLevelItem()),
            tree->FindObjectItem(g2->GetID(), view->GetLevelItem())});
    {
        // One answer is prepared, and the recorded texts must hold the question exactly once
        // although two groups are sent.
        apptest::ScriptedBoxes boxes({IDNO});
        view->SendToScene(s);
        EXPECT_EQ(apptest::ScriptedBoxes::Texts(),
                  (std::vector<std::string>{"Added every object in added group to scene too ?"}));
    }
    // Answering No keeps the members out, not the groups themselves.
    EXPECT_TRUE(g1->IsInScene(s, nullptr));
    EXPECT_TRUE(g2->IsInScene(s, nullptr));
    EXPECT_FALSE(a->IsInScene(s, nullptr));
    EXPECT_FALSE(b->IsInScene(s, nullptr));
}

// An empty group asks nothing: there are no members to add with it.
TEST_F(LevelScripts, AnEmptyGroupSentToASceneAsksNothing) {
    QzScene* s = AddScene("S");
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Reload();
    Select({tree->FindObjectItem(g->GetID(), view->GetLevelItem())});
    {
        // An answer is prepared although none should be needed; the empty list of texts is what
        // proves that no box came up.
        apptest::ScriptedBoxes boxes({IDNO});
        view->SendToScene(s);
        EXPECT_EQ(apptest::ScriptedBoxes::Texts(), std::vector<std::string>{});
    }
    EXPECT_TRUE(g->IsInScene(s, nullptr));
}

// Another object sent to a scene takes what it depends on: an entity its
// meshes.
TEST_F(LevelScripts, AnEntitySentToASceneTakesItsMeshes) {
    QzScene* s = AddScene("S");
    Qz3dEntity* e = AddEntity("E");
    QzMesh* m = AddObject(CreateQzMesh("M"));
    ASSERT_EQ(e->AddMesh(m), QZ_OK);
    Reload();
    // The entity alone is selected, so the mesh can reach the scene just by being used by it.
    Select({tree->FindObjectItem(e->GetID(), view->GetLevelItem())});
    EXPECT_EQ(view->SendToScene(s), 1);
    EXPECT_TRUE(e->IsInScene(s, nullptr));
    EXPECT_TRUE(m->IsInScene(s, nullptr));
}

// A script pasted on an object is copied onto it under its own name.
TEST_F(LevelScripts, AScriptPastedOnAnObjectIsCopiedOntoIt) {
    Qz3dEntity* e = AddEntity("E");
    Qz3dEntity* f = AddEntity("F");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    e->AddScript(script);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    Select({Item(lv + "/Trans-Place/Frame/E/Walk")});
    view->CopySelectionToClipboard();
    Select({Item(lv + "/Trans-Place/Frame/F")});
    view->PasteClipboard();
    ASSERT_EQ(f->GetScriptCount(), 1);
    // A different pointer with the same name means a real copy; F did not take over the script
    // that belongs to E.
    EXPECT_NE(f->GetScript(0), script);
    EXPECT_STREQ(f->GetScript(0)->GetName(), "Walk");
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/F/Walk"), nullptr);
}

// Pasting on a place moves the entity itself: the very object that was copied gets the place as
// its reference and drops out of both scenes it was in.
TEST_F(LevelScripts, EntitiesPastedOnAPlaceLeaveEveryScene) {
    QzScene* s1 = AddScene("S1");
    QzScene* s2 = AddScene("S2");
    QzPlace* p = AddPlace("P");
    Qz3dEntity* e = AddEntity("E");
    s1->AddObjectToScene(e, 1);
    s2->AddObjectToScene(e, 1);
    Reload();
    Select({tree->FindObjectItem(e->GetID(), view->GetLevelItem())});
    view->CopySelectionToClipboard();
    Select({tree->FindObjectItem(p->GetID(), view->GetLevelItem())});
    view->PasteClipboard();
    Pump();
    EXPECT_EQ(e->GetReferencePlace(), p);
    EXPECT_FALSE(e->IsInScene(s1, nullptr));
    EXPECT_FALSE(e->IsInScene(s2, nullptr));
    const std::string lv = Label(view->GetLevelItem());
    EXPECT_NE(Item(lv + "/Place/P/Frame/E"), nullptr);
    // Scenes are top-level branches of the tree, so these paths start with the scene's name and
    // not with the level's label.
    EXPECT_EQ(Item("S1/Entity/Frame/E"), nullptr);
    EXPECT_EQ(Item("S2/Entity/Frame/E"), nullptr);
}

// Ctrl+C takes the selection's objects, or its scripts when it holds only
// scripts; the objects pasted on a group join it and show under it.
TEST_F(LevelScripts, TheClipboardTakesObjectsBeforeScriptsAndAGroupTakesThePaste) {
    Qz3dEntity* e = AddEntity("E");
    QzGroup* g = AddObject(CreateQzGroup("G"));
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    e->AddScript(script);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* ei = Item(lv + "/Trans-Place/Frame/E");
    CUIKTreeItem* si = Item(lv + "/Trans-Place/Frame/E/Walk");
    ASSERT_TRUE(ei && si);
    struct Case {
        std::vector<CUIKTreeItem*> selection;
        std::vector<QzObject*> held;
    };
    // In the first case the script is selected ahead of its entity, yet the clipboard must hold
    // the entity alone, so the order of selection does not decide.
    const Case cases[] = {{{si, ei}, {e}}, {{si}, {script}}, {{ei}, {e}}};
    for (const Case& c : cases) {
        tree->ClearSelection(FALSE, FALSE);
        for (CUIKTreeItem* item : c.selection) tree->SelectItem(item, 9, FALSE);
        view->CopySelectionToClipboard();
        std::vector<QzObject*> held;
        for (int i = 0; i < theClipBoard.GetCount(); ++i) held.push_back(theClipBoard.GetObject(i));
        EXPECT_EQ(held, c.held) << &c - cases;
    }
    // The paste uses what the last case left on the clipboard, which is E. Reordering the cases
    // would change what the group receives.
    Select({Item(lv + "/Trans-Place/Group/G")});
    view->PasteClipboard();
    ASSERT_EQ(g->GetObjectCount(), 1);
    // The group holds the same object that was copied, so pasting on a group adds a member and
    // does not duplicate it.
    EXPECT_EQ(g->GetObjectA(0), e);
    EXPECT_NE(Item(lv + "/Trans-Place/Group/G/Objects/E"), nullptr);
}

// A move ends with nothing selected, in the tree and in the 3D layout.
TEST_F(LevelScripts, AMoveClearsTheTreesAndThe3DSelection) {
    QzPlace* p = AddPlace("P");
    Qz3dEntity* f = AddEntity("F");
    Qz3dEntity* g = AddEntity("G");
    Reload();
    CUIKTreeItem* fi = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    CUIKTreeItem* placeFrames = Item(Label(view->GetLevelItem()) + "/Place/P/Frame");
    ASSERT_TRUE(fi && placeFrames);
    // Both where the entity is and where it goes are open, so that it stays
    // in sight.
    Reveal(fi);
    Reveal(placeFrames);
    placeFrames->flags |= UIK_TREE_EXPANDED;
    Select({fi});
    view->OnSelectionChanged();
    // The 3D selection must really hold F before the move, or finding it empty afterwards would
    // prove nothing.
    ASSERT_EQ(SelectedIn3D(), std::vector<std::string>{"F"});
    EXPECT_EQ(view->SendToPlace(p), 1);
    EXPECT_EQ(f->GetReferencePlace(), p);
    EXPECT_EQ(tree->GetSelectedCount(), 0);
    EXPECT_TRUE(SelectedIn3D().empty());

    // The 3D selection is cleared even while it is locked to the tree's.
    CUIKTreeItem* gi = tree->FindObjectItem(g->GetID(), view->GetLevelItem());
    ASSERT_NE(gi, nullptr);
    // A second entity is used because F is in the place by now, and sending it there again would
    // be refused.
    Select({gi});
    view->OnSelectionChanged();
    ASSERT_EQ(SelectedIn3D(), std::vector<std::string>{"G"});
    // The lock is set after G has been selected in both views, so that there is a 3D selection to
    // clear, and it is released again before the results are checked.
    GetHost()->Get3DShortcuts()->SetSelectionLocked(1);
    EXPECT_EQ(view->SendToPlace(p), 1);
    GetHost()->Get3DShortcuts()->SetSelectionLocked(0);
    EXPECT_EQ(g->GetReferencePlace(), p);
    EXPECT_TRUE(SelectedIn3D().empty()) << "locked";
}

}  // namespace
