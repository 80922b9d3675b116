// Drops of behavior files and moves across behavior borders: a file's
// behaviors keep their arrangement around the drop point, a script with no
// owner to take it is refused, nothing lands in the caption column, the
// start element stays on its edge, and an input pin dragged out of two
// levels is exported on both with yellow twin links.
#include <filesystem>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "host/SaveObjectFile.h"
#include "win/dlgs.h"
#include "zelktest/TestSupport.h"

namespace {

using etest::Editing;

// Fixture for tests that call the schematic view's drop and move entry points directly, then
// compare the engine objects with the drawn nodes. File drops save top-level behaviors, get rid of
// the originals, aim with PointAt and hand DropEntity an entity that holds the path; block drops
// hand it a declaration instead. Crossings fill crossedNode, crossSourceNode and crossTargetNode
// in the view's edit state, place the node and call CreateParameterLink, which answers 1 when the
// crossing is carried out and 0 when it is refused. Those three fields outlive the call, so a test
// that crosses more than once clears or overwrites them in between.
class Drops : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        // Behaviors read back carry their drawn graphs.
        QzSetInterfaceMode(1);
        // A fatal failure in SetUp keeps gtest from running the test body, so no test looks up a
        // block declaration after a failed parse.
        ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    }
    // Saves top-level objects to a script file of a folder of the test's
    // own; answers its path.
    std::string SaveFile(QzObjectArray* objects, const char* name) {
        // The path is kept in the member as well as returned; the tests ignore the return value
        // and read the member after saving.
        path = (dir / name).string();
        // SaveObjectFile is given a mutable char pointer, so it works on a copy and the path the
        // tests use later cannot change under it.
        std::string writable = path;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and do not compile
        // in a function that returns a string.
        EXPECT_EQ(SaveObjectFile(writable.data(), nullptr, objects, 0xFFFFFFFF), 0);
        return path;
    }
    // A file holding one top-level Delayer, taken out of the composition.
    void SaveOneDelayer(const char* name) {
        QzBehavior* b = Block(zblocks::kDelayer);
        // The flag is or-ed in, so the flags the block was created with are kept.
        b->SetFlags(b->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        QzObjectArray* objects = CreateQzObjectArray();
        objects->InsertRear(b);
        SaveFile(objects, name);
        // Only the array goes here. The behavior is still valid and is destroyed on its own
        // afterwards, so a later load has to take it from the file.
        DeleteQzObjectArray(objects);
        QzDestroyObject(b);
    }
    zelktest::TempDir dir;
    std::string path;
};

// The three stored points must all shift by the same amount. The upper left one, (100, 100), lands
// on the cursor at (400, 60), which is a shift of (+300, -40); so (200, 100) goes to (500, 60) and
// (100, 300) to (400, 260).
TEST_F(Drops, AFilesBehaviorsKeepTheirArrangementAroundTheDropPoint) {
    const VPointF stored[3] = {VPointF(100, 100), VPointF(200, 100), VPointF(100, 300)};
    QzObjectArray* objects = CreateQzObjectArray();
    std::vector<VNode*> drawn;
    for (const VPointF& p : stored) {
        QzBehavior* b = Block(zblocks::kDelayer);
        b->SetFlags(b->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        VNode* node = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
        static_cast<VBehavior*>(node->GetObject())->SetQzObject(b);
        // The behavior and its node must know each other before Update is called on the drawn
        // element: SetQzObject gives the one direction, this call the other.
        SetNodeForQzObject(b, node);
        static_cast<VBehavior*>(node->GetObject())->Update();
        node->SetPosition(p);
        // The geometry is saved after SetPosition and before SaveFile, so that the file carries
        // the stored point and not the place where the node was created.
        VManager::SaveBehaviorGeometry(node, nullptr, 0);
        objects->InsertRear(b);
        drawn.push_back(node);
    }
    SaveFile(objects, "sedit_three.qsc");
    DeleteQzObjectArray(objects);
    // The drawn originals go before the drop; the three sub-behaviors counted afterwards can then
    // come only from the file.
    for (VNode* n : drawn) view->GetRemoval().RemoveNode(view->GetVectorWindow(), n, nullptr, 0);
    ASSERT_EQ(script->GetSubBehaviorCount(), 0);

    PointAt(VPointF(400, 60));
    CUIKEntity entity(QZCID_BEHAVIOR, "", path.c_str(), static_cast<QzObject*>(nullptr));
    EXPECT_EQ(view->DropEntity(&entity, scriptNode, nullptr), 1);
    ASSERT_EQ(script->GetSubBehaviorCount(), 3);
    const VPointF expected[3] = {VPointF(400, 60), VPointF(500, 60), VPointF(400, 260)};
    // Index i serves both lists, so this also checks that the behaviors come in the order in which
    // they were put into the array.
    for (int i = 0; i < 3; ++i) {
        VNode* n = GetNodeFromQzObject(script->GetSubBehavior(i));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->GetParent(), scriptNode);
        EXPECT_FLOAT_EQ(n->GetAbsolutePosition().x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(n->GetAbsolutePosition().y, expected[i].y) << i;
    }
}

// A drop on a window other than the script window loads the file with the
// draft flag up, so that the graphs read meanwhile go where the drop is.
TEST_F(Drops, AFileDroppedOutsideTheScriptWindowLoadsWithTheDraftFlagUp) {
    // An engine manager that samples the draft flag from inside the load. Looking after DropEntity
    // has returned would be too late, since the flag is down again by then.
    struct LoadWatch : QzBaseManager {
        explicit LoadWatch(CUIKSchematicView* v) : view(v) { guid_ = QzGUID(0x5EED0D0F, 3); }
        // The watch lives on the test's stack, so it must leave the engine's list of managers
        // before it is gone; otherwise a later load would call into a dead object.
        ~LoadWatch() override { QzUnRegisterManager(this); }
        std::uint32_t GetCallbackMask() override { return QZMANAGER_POSTLOAD; }
        QZERROR PostLoad() override {
            flags.push_back(view->GetEditState().loadIntoDraft);
            return QZ_OK;
        }
        CUIKSchematicView* view;
        std::vector<int> flags;
    } watch(view);
    ASSERT_EQ(QzRegisterNewManager(&watch), QZ_OK);
    QzBehavior* b = Block(zblocks::kDelayer);
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(b);
    SaveFile(objects, "sedit_flag.qsc");
    DeleteQzObjectArray(objects);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Window()->SetMode(mode);
        // Emptied for each mode, so that the comparison below sees the samples of one drop only.
        watch.flags.clear();
        PointAt(VPointF(400, 60));
        CUIKEntity entity(QZCID_BEHAVIOR, "", path.c_str(), static_cast<QzObject*>(nullptr));
        EXPECT_EQ(view->DropEntity(&entity, scriptNode, nullptr), 1);
        // Comparing whole vectors also checks that PostLoad ran exactly once: mode 1 must give {0}
        // and mode 2 must give {1}.
        EXPECT_EQ(watch.flags, std::vector<int>{mode != 1 ? 1 : 0});
        EXPECT_EQ(view->GetEditState().loadIntoDraft, 0) << "down again after the drop";
    }
    Window()->SetMode(1);
}

TEST_F(Drops, AScriptDroppedOnEmptySpaceIsRefusedAndDeleted) {
    QzBehavior* s = CreateQzBehavior("S");
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->UseGraph();
    s->SetFlags(s->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(s);
    SaveFile(objects, "sedit_script.qsc");
    DeleteQzObjectArray(objects);
    // The original is destroyed before the drop, so the search by name at the end can find only a
    // copy read from the file.
    QzDestroyObject(s);
    PointAt(VPointF(600, 900));
    CUIKEntity entity(QZCID_BEHAVIOR, "", path.c_str(), static_cast<QzObject*>(nullptr));
    // The answer is 1 although the script is refused; the refusal shows only in the logged line
    // and in the missing object.
    EXPECT_EQ(view->DropEntity(&entity, nullptr, nullptr), 1);
    EXPECT_NE(Lines().find("Incompatible Class, cannot add Script <S> to Object <no owner!>"), std::string::npos)
        << Lines();
    // The file did load, as the message names the script; a null here means that the refused copy
    // was destroyed and not left without an owner.
    EXPECT_EQ(QzGetObjectByName("S", QZCID_BEHAVIOR, nullptr), nullptr);
}

TEST_F(Drops, AFilesScriptAndBehaviorAreTakenWithoutWarningAndTheScriptIsSortedIn) {
    QzBehavior* s = CreateQzBehavior("A taken");
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->UseGraph();
    s->SetFlags(s->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    QzBehavior* block = Block(zblocks::kDelayer);
    block->SetFlags(block->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    VNode* drawn = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
    static_cast<VBehavior*>(drawn->GetObject())->SetQzObject(block);
    SetNodeForQzObject(block, drawn);
    static_cast<VBehavior*>(drawn->GetObject())->Update();
    VManager::SaveBehaviorGeometry(drawn, nullptr, 0);
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(s);
    objects->InsertRear(block);
    SaveFile(objects, "sedit_sorted.qsc");
    // The drawn block and, below, the script are removed before the drop, so that the name search
    // and the sub-behavior count speak of what the file brought.
    view->GetRemoval().RemoveNode(view->GetVectorWindow(), drawn, nullptr, 0);
    DeleteQzObjectArray(objects);
    QzDestroyObject(s);
    PointAt(VPointF(600, 60));
    CUIKEntity entity(QZCID_BEHAVIOR, "", path.c_str(), static_cast<QzObject*>(nullptr));
    // The other editors hear of the scripts the file brought.
    etest::NotificationLog loaded(48);
    EXPECT_EQ(view->DropEntity(&entity, scriptNode, nullptr), 1);
    QzBehavior* taken = static_cast<QzBehavior*>(QzGetObjectByName("A taken", QZCID_BEHAVIOR, nullptr));
    ASSERT_NE(taken, nullptr);
    // One script in the file makes one notification; the plain behavior beside it adds none.
    ASSERT_EQ(loaded.ids.size(), 1u);
    EXPECT_NE(loaded.ids[0], 0u);
    EXPECT_EQ(view->GetScriptColumn().AreSorted(), 1);
    // Everything the file held was taken: no warning.
    EXPECT_EQ(Lines().find("Some incompatible behavior"), std::string::npos) << Lines();
    EXPECT_EQ(script->GetSubBehaviorCount(), 1);
    CUIKList& column = view->GetScriptColumn().Scripts();
    // The fixture's script and the one from the file. The assertion also guards the access to
    // entry 0 below.
    ASSERT_GE(column.GetCount(), 2);
    // "A taken" sorts before the fixture's "Script", so it must stand first although it was added
    // last.
    EXPECT_EQ(static_cast<VNode*>(column.GetAt(0)), GetNodeFromQzObject(taken));
}

// "Load Behavior" over a script reads the chosen file into it, makes the
// file's folder the behavior folder and marks the composition.
TEST_F(Drops, LoadBehaviorReadsTheChosenFileIntoTheScriptAndMovesTheBehaviorFolder) {
    SaveOneDelayer("sedit_load.qsc");
    // Static, because the chooser lambda captures nothing and can name a local variable only if
    // that has static storage.
    static std::string chosen;
    chosen = path;
    // A request to save gets an empty string; only a request to open gets the chosen file.
    SetSchematicFileChooser([](bool save, const char*) { return save ? std::string() : chosen; });
    const std::string folder = GetBehaviorDirectory();
    // The folder is first set to one that is not the file's, so that the change made by the
    // command can be seen.
    SetBehaviorDirectory("C:\\Elsewhere\\");
    PointAt(VPointF(400, 60));
    // Cleared right before the command, so that the mark checked at the end comes from the load
    // and not from the setup.
    SetLevelModified(0);
    EXPECT_EQ(view->OnCommand(kScCmdLoadBehavior), 0);
    const std::string moved = GetBehaviorDirectory();
    // The folder is put back before the first ASSERT, which may leave the test early and would
    // otherwise pass the changed folder on to later tests.
    SetBehaviorDirectory(folder.c_str());
    ASSERT_EQ(script->GetSubBehaviorCount(), 1);
    EXPECT_NE(GetNodeFromQzObject(script->GetSubBehavior(0)), nullptr);
    // The expected folder keeps its trailing slash: the substring runs up to and including the
    // last '/'.
    EXPECT_EQ(moved, path.substr(0, path.find_last_of('/') + 1));
    EXPECT_TRUE(IsLevelModified());
}

// Without a chooser of its own the view asks the file dialog: its Cancel
// loads nothing, its OK loads the file it names.
TEST_F(Drops, LoadBehaviorLoadsOnTheFileDialogsOkAndNothingOnItsCancel) {
    SaveOneDelayer("sedit_dialog.qsc");
    const std::string folder = GetBehaviorDirectory();
    // A full drawing first, so that the picture taken before the command holds nothing that was
    // still waiting to be drawn.
    Window()->Draw(nullptr, true, nullptr, false);
    // Cancel comes first: it must leave the script empty, so the single behavior counted in the
    // second round can come only from OK.
    for (const bool ok : {false, true}) {
        const Picture before = Snap();
        bool asked = false;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            // The modal script may be called several times while the dialog is up; the asked flag
            // makes sure that the name is typed and the button clicked once. Other kinds of modal
            // window are left alone.
            if (s.kind != WinModalKind::CommonDialog || asked) return TRUE;
            asked = true;
            // The controls are looked up by id on the top-level dialog window, so the search
            // climbs to the root from whatever window the state names.
            HWND dialog = GetAncestor(s.window, GA_ROOT);
            // The name is typed for Cancel too, so that a load on Cancel would have a valid file
            // to read and would show in the count. edt1 is the common dialog's id for the file
            // name box.
            SetDlgItemTextA(dialog, edt1, path.c_str());
            ::SendMessage(GetDlgItem(dialog, ok ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
            return TRUE;
        });
        PointAt(VPointF(400, 60));
        EXPECT_EQ(view->OnCommand(kScCmdLoadBehavior), 0);
        // The script holds references to locals of this round, so it is taken out before they go
        // out of scope.
        WinSetModalScript({});
        EXPECT_TRUE(asked);
        EXPECT_EQ(script->GetSubBehaviorCount(), ok ? 1 : 0) << (ok ? "OK" : "Cancel");
        // The window shows at once what it holds: the loaded behavior drawn
        // in, as a full drawing of the window draws it.
        const Picture shown = Snap();
        // Cancel must leave the picture unchanged and OK must change it.
        EXPECT_EQ(Changes(before, shown).empty(), !ok);
        Window()->Draw(nullptr, true, nullptr, false);
        // A window left partly stale by the load would differ from the full drawing made just
        // above.
        EXPECT_TRUE(Changes(Snap(), shown).empty()) << (ok ? "OK" : "Cancel");
    }
    // Loading moves the behavior folder to the file's own, so the old one is put back.
    SetBehaviorDirectory(folder.c_str());
}

// Three outcomes by the x of the drop: at 60 the block is refused, at 150 it is pushed right to
// 200, and at 300 it stays where it was dropped. The y of the drop is kept.
TEST_F(Drops, ABlockDroppedNearTheCaptionColumnLandsAtTwoHundred) {
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(zblocks::kDelayer);
    ASSERT_NE(declaration, nullptr);
    CUIKEntity entity(QZCID_OBJECTDECLARATION, "Delayer", "", declaration);
    struct Case {
        float x;
        float landed;
    };
    for (const Case& c : {Case{150, 200}, Case{300, 300}}) {
        PointAt(VPointF(c.x, 100));
        // A new sub-behavior is appended, so the count before the drop is its index afterwards.
        const int before = script->GetSubBehaviorCount();
        EXPECT_EQ(view->DropEntity(&entity, scriptNode, nullptr), 1);
        ASSERT_EQ(script->GetSubBehaviorCount(), before + 1);
        VNode* n = GetNodeFromQzObject(script->GetSubBehavior(before));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(static_cast<VBehavior*>(n->GetObject())->IsMinimized(), 1) << "drawn closed";
        EXPECT_FLOAT_EQ(n->GetAbsolutePosition().x, c.landed);
        EXPECT_FLOAT_EQ(n->GetAbsolutePosition().y, 100.0f);
    }
    PointAt(VPointF(60, 100));
    // Here the refusal answers 0, unlike a refusal for an incompatible class, where DropEntity
    // answers 1.
    EXPECT_EQ(view->DropEntity(&entity, scriptNode, nullptr), 0);
    EXPECT_NE(Lines().find("Cannot drop here"), std::string::npos);

    // A block's inputs come fed by locals of their own, and the composition
    // is marked.
    QzObjectDeclaration* setter = QzGetObjectDeclarationFromGuid(zblocks::kParameterSetter);
    ASSERT_NE(setter, nullptr);
    CUIKEntity fed(QZCID_OBJECTDECLARATION, "Parameter Setter", "", setter);
    PointAt(VPointF(500, 100));
    const int before = script->GetSubBehaviorCount();
    SetLevelModified(0);
    EXPECT_EQ(view->DropEntity(&fed, scriptNode, nullptr), 1);
    EXPECT_TRUE(IsLevelModified());
    ASSERT_EQ(script->GetSubBehaviorCount(), before + 1);
    QzParameterIn* in = script->GetSubBehavior(before)->GetInputParameter(0);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(in->GetDirectSource(), nullptr);
    // The input is fed directly by a local parameter that came with the drop; the test itself
    // makes none.
    EXPECT_EQ(in->GetDirectSource()->GetClassID(), QZCID_PARAMETERLOCAL);
}

// Takes the whole drag route, BeginDrag on a main window and then OnDrop on the view, instead of
// calling DropEntity with a target already chosen.
TEST_F(Drops, ABlockDroppedJustInsideABehaviorsCornerGoesIntoIt) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 100, 240, 160);
    Window()->Draw(nullptr, true, nullptr, false);
    CUIKMainWindow main;
    // The host points at a main window on this stack frame; the pointer is set back to null once
    // the drop is done.
    host.mainWindow = &main;
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(zblocks::kDelayer);
    ASSERT_NE(declaration, nullptr);
    auto* set = new CUIKEntitySet(QZCID_OBJECTDECLARATION, "Delayer", "", declaration);
    ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
    // The test gives up its own reference as soon as the drag has begun and does not touch the set
    // again.
    set->Release();
    const VPointF corner = group->GetAbsolutePosition();
    // Four units inside the corner: a point so close to the border must still count as inside the
    // group and not as the script behind it.
    PointAt(VPointF(corner.x + 4, corner.y + 4));
    // The test names the picked node itself and does not rely on PointAt to pick it.
    Window()->SetPickedNode(group);
    EXPECT_EQ(view->OnDrop(kVectorWindowId), 0);
    host.mainWindow = nullptr;
    QzBehavior* g = BehaviorOf(group);
    ASSERT_EQ(g->GetSubBehaviorCount(), 1) << Lines();
    EXPECT_EQ(script->GetSubBehaviorCount(), 1) << "only the group stays in the script";
}

// The view's vector windows, control ids 0xA00 to 0xAFF, take a drop; one
// on another control is discarded.
TEST_F(Drops, TheLastVectorWindowIdTakesADropTheNextDoesNot) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 100, 240, 160);
    Window()->Draw(nullptr, true, nullptr, false);
    CUIKMainWindow main;
    host.mainWindow = &main;
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(zblocks::kDelayer);
    ASSERT_NE(declaration, nullptr);
    int expected = 0;
    // The discarded id comes first: after 0xB00 the group must still hold 0 blocks, after 0xAFF it
    // holds 1. In the other order a late effect of the discarded drop could be taken for the good
    // one.
    for (UINT control : {0xB00u, 0xAFFu}) {
        SCOPED_TRACE(control);
        // Each control gets a drag of its own, so the second drop does not depend on what the
        // first one left behind.
        auto* set = new CUIKEntitySet(QZCID_OBJECTDECLARATION, "Delayer", "", declaration);
        ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
        set->Release();
        const VPointF corner = group->GetAbsolutePosition();
        PointAt(VPointF(corner.x + 4, corner.y + 4));
        Window()->SetPickedNode(group);
        // OnDrop answers 0 for both controls, so only the group's count tells a taken drop from a
        // discarded one.
        EXPECT_EQ(view->OnDrop(control), 0);
        if (control == 0xAFFu) ++expected;
        EXPECT_EQ(BehaviorOf(group)->GetSubBehaviorCount(), expected);
    }
    host.mainWindow = nullptr;
}

TEST_F(Drops, ABlockForAnotherClassWorksOnATargetOrIsRefusedAndAFittingOneAsksWhenSet) {
    // The blocks named in editblocks live in a folder of their own, which the fixture does not
    // parse.
    ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    // A second script, on a 3D entity.
    Qz3dEntity* entity = CreateQz3dEntity("Box");
    QzBehavior* onEntity = CreateQzBehavior("On Box");
    onEntity->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    onEntity->UseGraph();
    ASSERT_EQ(entity->AddScript(onEntity), 0);
    VNode* entityScript = view->GetScriptColumn().AddScript(onEntity, 0);
    ASSERT_NE(entityScript, nullptr);
    const int savedAsk = theSchematicSettings.askForTargetableBehavior;
    struct Case {
        const char* what;
        QzGUID block;
        bool onEntity;
        // ask is the value put into the setting; answer is the id of the button clicked if a
        // message box comes up.
        int ask, answer;
        // Expected results: how many sub-behaviors the holder gains, how many message boxes
        // appear, and whether the new block uses a target.
        int added, asked, targeted;
    };
    // The question comes only when the block fits the script's owner, can take a target and the
    // setting is on. For a class that does not fit there is no choice: kAimed is put on its target
    // unasked, so its IDNO is never clicked, and kPlaced is refused. With the setting off, a
    // fitting block goes in without a target, and its IDYES is not used either.
    const Case cases[] = {
        {"targetable, other class: on its target, unasked", editblocks::kAimed, false, 1, IDNO, 1, 0, 1},
        {"not targetable, other class: refused", editblocks::kPlaced, false, 1, IDNO, 0, 0, 0},
        {"targetable, fitting, asked: Yes", editblocks::kAimed, true, 1, IDYES, 1, 1, 1},
        {"targetable, fitting, asked: No", editblocks::kAimed, true, 1, IDNO, 1, 1, 0},
        {"targetable, fitting, not asked", editblocks::kAimed, true, 0, IDYES, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theSchematicSettings.askForTargetableBehavior = c.ask;
        VNode* target = c.onEntity ? entityScript : scriptNode;
        QzBehavior* holder = c.onEntity ? onEntity : script;
        QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(c.block);
        ASSERT_NE(declaration, nullptr);
        CUIKEntity dropped(QZCID_OBJECTDECLARATION, declaration->GetName(), "", declaration);
        int asked = 0;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            // Only the first call for a message box, at idle count 0, is counted and answered, so
            // asked is the number of boxes and not the number of calls.
            if (s.kind != WinModalKind::MessageBox || s.idleCount != 0) return TRUE;
            ++asked;
            ::SendMessage(::GetDlgItem(s.window, c.answer), BM_CLICK, 0, 0);
            return TRUE;
        });
        const int before = holder->GetSubBehaviorCount();
        // The search for the refusal starts from here, so a line logged by an earlier case cannot
        // satisfy it.
        const std::size_t mark = Lines().size();
        // The height is taken from the target, because the two scripts stand at different places
        // in the column.
        PointAt(VPointF(300, target->GetAbsolutePosition().y + 60));
        // The answer is 1 in every case, the refused one included; the holder's count shows the
        // difference.
        EXPECT_EQ(view->DropEntity(&dropped, target, nullptr), 1);
        WinSetModalScript({});
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(holder->GetSubBehaviorCount() - before, c.added);
        if (c.added) {
            EXPECT_EQ(holder->GetSubBehavior(before)->IsUsingTarget(), c.targeted);
        } else {
            EXPECT_NE(Lines().find("Incompatible Class, cannot add behavior <Placed> to Script <Script>", mark),
                      std::string::npos)
                << Lines();
        }
    }
    theSchematicSettings.askForTargetableBehavior = savedAsk;
    // A declaration with half its GUID missing is passed over silently.
    for (const QzGUID half : {QzGUID{0, 0x3A0B0004}, QzGUID{0x5E1D7004, 0}}) {
        QzObjectDeclaration* declaration = CreateQzObjectDeclaration("Half");
        declaration->SetGuid(half);
        CUIKEntity dropped(QZCID_OBJECTDECLARATION, "Half", "", declaration);
        const int before = script->GetSubBehaviorCount();
        EXPECT_EQ(view->DropEntity(&dropped, scriptNode, nullptr), 0);
        EXPECT_EQ(script->GetSubBehaviorCount(), before);
        QzDestroyObject(declaration);
    }
}

// Inside a behavior, the object that owns the script decides whether a
// block fits.
TEST_F(Drops, ABlockDroppedInABehaviorIsJudgedByTheScriptsOwner) {
    ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 100, 240, 160);
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(editblocks::kPlaced);
    ASSERT_NE(declaration, nullptr);
    CUIKEntity dropped(QZCID_OBJECTDECLARATION, declaration->GetName(), "", declaration);
    // The group spans x 300 to 540 and y 100 to 260, so this point lies well inside it.
    PointAt(VPointF(360, 160));
    EXPECT_EQ(view->DropEntity(&dropped, group, nullptr), 1);
    EXPECT_EQ(BehaviorOf(group)->GetSubBehaviorCount(), 0);
    // The line names the group, the place where the block was to go, although the class it failed
    // against is that of the script's owner.
    EXPECT_NE(Lines().find("Incompatible Class, cannot add behavior <Placed> to Script <Group>"), std::string::npos)
        << Lines();
}

TEST_F(Drops, ADraggedBlockKeepsOffTheCaptionColumn) {
    VNode* node = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    struct Case {
        float x;
        float kept;
    };
    // Unlike a drop, a move is never refused here: even at 60, where a dropped block is turned
    // away, the node is pushed to 200. At 320 it is left alone.
    for (const Case& c : {Case{150, 200}, Case{60, 200}, Case{320, 320}}) {
        node->SetPosition(VPointF(c.x, 100));
        view->GetMoveSet().ConstrainMovedNode(node, nullptr, 0);
        EXPECT_FLOAT_EQ(node->GetPosition().x, c.kept) << c.x;
    }
}

TEST_F(Drops, TheStartElementStaysOnItsEdgeWhileDragged) {
    VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
    const float y = start->GetPosition().y;
    // Left of the edge, far right of it and one unit off it: each must come back to exactly 140,
    // so there is no tolerance around the edge.
    for (float x : {60.0f, 300.0f, 141.0f}) {
        start->SetPosition(VPointF(x, y));
        view->GetMoveSet().ConstrainMovedNode(start, nullptr, 0);
        EXPECT_FLOAT_EQ(start->GetPosition().x, 140.0f);
    }
}

TEST_F(Drops, AnInputPinDraggedOutOfTwoLevelsIsExportedTwiceWithTwinLinks) {
    VNode* outer = AddGraphBehavior(scriptNode, "Outer", 240, 60, 500, 300);
    VNode* inner = AddGraphBehavior(outer, "Inner", 300, 120, 300, 180);
    VNode* setter = AddBehavior(inner, Block(zblocks::kParameterSetter), 360, 200);
    auto* box = static_cast<VBehavior*>(setter->GetObject());
    VNode* pin = box->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    QzParameterIn* value = BehaviorOf(setter)->GetInputParameter(0);
    // Dropped on the script's background, far above the outer behavior.
    SchematicEditState& s = view->GetEditState();
    // A drag would leave this state behind; the test writes it by hand: the pin that moved, the
    // node it came from and the node it was dropped on.
    s.crossedNode = pin;
    s.crossSourceNode = setter;
    s.crossTargetNode = scriptNode;
    pin->SetAbsolutePosition(VPointF(380, 20));
    EXPECT_EQ(view->GetMoveSet().CreateParameterLink(pin), 1);
    QzBehavior* innerBehavior = BehaviorOf(inner);
    QzBehavior* outerBehavior = BehaviorOf(outer);
    ASSERT_EQ(innerBehavior->GetInputParameterCount(), 1);
    ASSERT_EQ(outerBehavior->GetInputParameterCount(), 1);
    // Both levels list the setter's own input object: an export shares the parameter and does not
    // copy it.
    EXPECT_EQ(innerBehavior->GetInputParameter(0), value);
    EXPECT_EQ(outerBehavior->GetInputParameter(0), value);
    int twins = 0;
    for (VNode* level : {outer, inner}) {
        // Declared inside the loop, so each level starts with an empty list and links are not
        // carried over from the level before.
        CUIKList links;
        static_cast<VParamAble*>(level->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* l = static_cast<VLink*>(static_cast<VNode*>(links.GetCurrent())->GetObject());
            // A link counts only if it is both a twin and yellow (0xFFFF00), so an ordinary link
            // does not raise the number.
            if (l->IsTwin() && l->GetColor() == 0xFFFF00) ++twins;
        }
        VNode* made = static_cast<VBehavior*>(level->GetObject())->GetInputParameterPin(0);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetObject()->GetName(), pin->GetObject()->GetName());
    }
    // Each twin link is registered with both levels it joins.
    EXPECT_GE(twins, 2);
}

// Dropped on the outer behavior itself, a pin is exported there only when
// the drop lies off its main box (vertically for a parameter,
// horizontally for an input); a behavior input dragged out gives the
// enclosing behavior a new input left of it, named as the dragged one and
// joined to it by an engine link without delay.
TEST_F(Drops, ACrossingStopsAtTheOuterMainBoxAndAnInputGetsAnUndelayedEngineLink) {
    struct Case {
        const char* name;
        // io picks a behavior input instead of an input parameter; outerExports is how many pins
        // the outer behavior is expected to gain.
        bool io;
        float dropX, dropY;
        int outerExports;
    };
    // The outer main box spans x 240-740 and y 60-360.
    const Case cases[] = {
        {"parameter in the outer main box", false, 380, 200, 0},
        {"parameter above the outer main box", false, 380, 20, 1},
        {"input above the outer main box", true, 340, 20, 0},
        {"input left of the outer main box", true, 200, 200, 1},
    };
    for (const Case& c : cases) {
        VNode* outer = AddGraphBehavior(scriptNode, "Outer", 240, 60, 500, 300);
        VNode* inner = AddGraphBehavior(outer, "Inner", 300, 120, 300, 180);
        VNode* setter = AddBehavior(inner, Block(zblocks::kParameterSetter), 360, 200);
        auto* box = static_cast<VBehavior*>(setter->GetObject());
        VNode* pin = c.io ? box->GetInputIOPin(0) : box->GetInputParameterPin(0);
        ASSERT_NE(pin, nullptr) << c.name;
        // Counts are taken before the crossing and compared as differences, since a graph behavior
        // may already have inputs and links of its own.
        const int innerInputs = BehaviorOf(inner)->GetInputCount(), outerInputs = BehaviorOf(outer)->GetInputCount();
        const int innerLinks = BehaviorOf(inner)->GetSubBehaviorLinkCount();
        SchematicEditState& s = view->GetEditState();
        s.crossedNode = pin;
        s.crossSourceNode = setter;
        s.crossTargetNode = outer;
        pin->SetAbsolutePosition(VPointF(c.dropX, c.dropY));
        EXPECT_EQ(view->GetMoveSet().CreateParameterLink(pin), 1) << c.name;
        // Cleared before the branch below, so that the parameter cases, which leave the round
        // early, do not pass old nodes on to the next case.
        s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
        QzBehavior* innerBehavior = BehaviorOf(inner);
        QzBehavior* outerBehavior = BehaviorOf(outer);
        if (!c.io) {
            // The inner behavior exports in each case, because the pin has left it wherever in the
            // outer one it was dropped.
            EXPECT_EQ(innerBehavior->GetInputParameterCount(), 1) << c.name;
            EXPECT_EQ(outerBehavior->GetInputParameterCount(), c.outerExports) << c.name;
            continue;
        }
        ASSERT_EQ(innerBehavior->GetInputCount(), innerInputs + 1) << c.name;
        EXPECT_EQ(outerBehavior->GetInputCount(), outerInputs + c.outerExports) << c.name;
        VNode* made = static_cast<VBehavior*>(inner->GetObject())->GetInputIOPin(innerInputs);
        ASSERT_NE(made, nullptr);
        // The new pin stands one grid unit left of the inner behavior, not at the x of the drop.
        EXPECT_FLOAT_EQ(made->GetAbsolutePosition().x, inner->GetAbsolutePosition().x - VManager::GetUnitX());
        EXPECT_STREQ(made->GetObject()->GetName(), pin->GetObject()->GetName());
        ASSERT_EQ(innerBehavior->GetSubBehaviorLinkCount(), innerLinks + 1);
        // The link belongs to the inner behavior, which encloses the setter, and is the last one
        // there, so the old count is its index.
        QzBehaviorLink* link = innerBehavior->GetSubBehaviorLink(innerLinks);
        EXPECT_EQ(link->GetActivationDelay(), 0);
        EXPECT_EQ(link->GetInitialActivationDelay(), 0);
    }
}

// Outputs dragged out of two levels onto the script: an output parameter
// is exported on both levels, each new pin fed by a twin link from the pin
// below it; a behavior output gives each level a new output right of its
// main box, at the drop's height.
TEST_F(Drops, AnOutputDraggedOutOfTwoLevelsIsExportedOnBothLevels) {
    for (bool io : {false, true}) {
        SCOPED_TRACE(io ? "behavior output" : "output parameter");
        VNode* outer = AddGraphBehavior(scriptNode, "Outer", 240, 60, 500, 300);
        VNode* inner = AddGraphBehavior(outer, "Inner", 300, 120, 300, 180);
        VNode* setter = AddBehavior(inner, Block(zblocks::kParameterSetter), 360, 200);
        auto* box = static_cast<VBehavior*>(setter->GetObject());
        VNode* pin = io ? box->GetOutputIOPin(0) : box->GetOutputParameterPin(0);
        ASSERT_NE(pin, nullptr);
        // Inner first, in the same order as the loop over the nodes below, so that one level index
        // serves both.
        QzBehavior* levels[] = {BehaviorOf(inner), BehaviorOf(outer)};
        const int outputs[] = {levels[0]->GetOutputCount(), levels[1]->GetOutputCount()};
        SchematicEditState& s = view->GetEditState();
        s.crossedNode = pin;
        s.crossSourceNode = setter;
        s.crossTargetNode = scriptNode;
        // Each drop is off the outer box in the direction that counts for its kind: x 900 is right
        // of its edge at 740, and y 20 is above its top at 60.
        const VPointF drop = io ? VPointF(900, 200) : VPointF(380, 20);
        pin->SetAbsolutePosition(drop);
        EXPECT_EQ(view->GetMoveSet().CreateParameterLink(pin), 1);
        s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
        // Climbs with the loop: first the dragged pin, then the pin made on the inner behavior.
        // The chain is thus checked link by link, setter to inner and inner to outer.
        VNode* below = pin;
        int level = 0;
        for (VNode* node : {inner, outer}) {
            auto* element = static_cast<VBehavior*>(node->GetObject());
            if (io) {
                ASSERT_EQ(levels[level]->GetOutputCount(), outputs[level] + 1);
                VNode* made = element->GetOutputIOPin(outputs[level]);
                ASSERT_NE(made, nullptr);
                EXPECT_FLOAT_EQ(made->GetAbsolutePosition().x,
                                node->GetAbsolutePosition().x + element->GetMainBoxWidth());
                EXPECT_FLOAT_EQ(made->GetAbsolutePosition().y, drop.y);
                ++level;
                continue;
            }
            ASSERT_EQ(levels[level]->GetOutputParameterCount(), 1);
            EXPECT_EQ(levels[level]->GetOutputParameter(0), BehaviorOf(setter)->GetOutputParameter(0));
            VNode* made = element->GetOutputParameterPin(0);
            ASSERT_NE(made, nullptr);
            bool joined = false;
            CUIKList links;
            element->GetLinks(&links, 0);
            for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
                auto* l = static_cast<VLink*>(static_cast<VNode*>(links.GetCurrent())->GetObject());
                // Direction matters: the twin must run from the lower pin to the new one. A link
                // between the same pins the other way round does not count.
                joined = joined || (l->IsTwin() && l->GetSourcePin() == below && l->GetDestinationPin() == made);
            }
            EXPECT_TRUE(joined) << level;
            below = made;
            ++level;
        }
        // The outer behavior goes with all it holds, so the second round does not work beside the
        // nodes of the first.
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), outer, nullptr, 0);
    }
}

TEST_F(Drops, ABoxDraggedOverItsBehaviorsTopEdgeFeedsAnExportedInput) {
    const BoxUnderTop made = MakeBoxUnderTop(0x1000);
    // The struct is also kept whole in made, because the check of the export below takes it as one
    // argument.
    const auto [group, setter, box, local, value, link] = made;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(value->GetDirectSource(), local);
    SchematicEditState& s = view->GetEditState();
    s.crossedNode = box;
    s.crossSourceNode = group;
    s.crossTargetNode = scriptNode;
    box->SetAbsolutePosition(VPointF(340, 60));
    EXPECT_EQ(view->GetMoveSet().CreateParameterLink(box), 1);
    VNode* moved = nullptr;
    // A fatal failure inside the helper only leaves the helper. The wrapper ends the test as well,
    // before moved, which may still be null, is used.
    ASSERT_NO_FATAL_FAILURE(ExpectExportedFromTop(made, &moved));
    // The box keeps the x of the drop but not its height: dropped at y 60, it ends at 80.
    EXPECT_FLOAT_EQ(moved->GetAbsolutePosition().y, 80.0f);
    EXPECT_FLOAT_EQ(moved->GetAbsolutePosition().x, 340.0f);
}

// A box dropped on its behavior's top line itself has not crossed it:
// nothing is exported and the box still feeds the inner input.
TEST_F(Drops, ABoxDroppedOnItsBehaviorsTopLineCrossesNothing) {
    const BoxUnderTop made = MakeBoxUnderTop(0x1000);
    const auto [group, setter, box, local, value, link] = made;
    ASSERT_NE(box, nullptr);
    SchematicEditState& s = view->GetEditState();
    s.crossedNode = box;
    s.crossSourceNode = group;
    s.crossTargetNode = scriptNode;
    // Exactly the group's own top, with no margin: the box has crossed only when it lies above
    // this line.
    box->SetAbsolutePosition(VPointF(340, group->GetAbsolutePosition().y));
    EXPECT_EQ(view->GetMoveSet().CreateParameterLink(box), 0);
    s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
    EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), 0);
    EXPECT_EQ(value->GetDirectSource(), local);
    // The box must still be the node the group holds for this local, neither moved to the script
    // nor drawn anew.
    EXPECT_EQ(static_cast<VBehaviorContainer*>(group->GetObject())->GetLocalParameterNodeOf(local), box);
}

// The way back in: the box that fed the exported input goes into the
// behavior again, linked straight to the inner pin, and the export goes;
// a building block takes no box. An exported pin dragged back onto the
// behavior it came from takes its export back too.
TEST_F(Drops, WhatCrossedOutComesBackInAndItsExportGoes) {
    const BoxUnderTop made = MakeBoxUnderTop(0x1000);
    const auto [group, setter, box, local, value, link] = made;
    ASSERT_NE(box, nullptr);
    SchematicEditState& s = view->GetEditState();
    // Does one whole crossing and clears the edit state afterwards, so each step of the test
    // starts without nodes from the step before.
    auto cross = [&](VNode* node, VNode* from, VNode* to, VPointF at) {
        s.crossedNode = node;
        s.crossSourceNode = from;
        s.crossTargetNode = to;
        node->SetAbsolutePosition(at);
        const int result = view->GetMoveSet().CreateParameterLink(node);
        s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
        return result;
    };
    ASSERT_EQ(cross(box, group, scriptNode, VPointF(340, 60)), 1);
    VNode* outside = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectExportedFromTop(made, &outside));

    VNode* other = AddBehavior(group, Block(zblocks::kParameterSetter), 480, 220);
    // A refusal must also leave the export in place, which the count of 1 below checks. The next
    // crossing sets the position of the box anew.
    EXPECT_EQ(cross(outside, scriptNode, other, VPointF(500, 240)), 0) << "into a building block";
    EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), 1);

    EXPECT_EQ(cross(outside, scriptNode, group, VPointF(340, 160)), 1);
    EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), 0);
    EXPECT_EQ(static_cast<VBehaviorContainer*>(scriptNode->GetObject())->GetLocalParameterNodeOf(local), nullptr);
    // The box is found again through its engine local, which stays the same across both crossings;
    // the node used outside is not relied on.
    VNode* inside = static_cast<VBehaviorContainer*>(group->GetObject())->GetLocalParameterNodeOf(local);
    ASSERT_NE(inside, nullptr);
    EXPECT_FLOAT_EQ(inside->GetAbsolutePosition().x, 340.0f);
    EXPECT_FLOAT_EQ(inside->GetAbsolutePosition().y, 160.0f);
    VNode* pin = static_cast<VBehavior*>(setter->GetObject())->GetInputParameterPin(0);
    bool straight = false;
    CUIKList links;
    static_cast<VParamAble*>(group->GetObject())->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* l = static_cast<VLink*>(static_cast<VNode*>(links.GetCurrent())->GetObject());
        // A direct link from the box to the setter's pin, with no exported pin in between.
        straight = straight || (l->GetSourcePin() == inside && l->GetDestinationPin() == pin);
    }
    EXPECT_TRUE(straight);
    // For the engine the input is fed by the same local as at the start; the way out and back
    // changed the drawing and the export, not the source.
    EXPECT_EQ(value->GetDirectSource(), local);

    // An unfed input of another setter exported onto the group, then
    // dragged back onto its setter.
    VNode* otherPin = static_cast<VBehavior*>(other->GetObject())->GetInputParameterPin(0);
    ASSERT_EQ(cross(otherPin, other, scriptNode, VPointF(500, 60)), 1);
    ASSERT_EQ(BehaviorOf(group)->GetInputParameterCount(), 1);
    VNode* exported = static_cast<VBehavior*>(group->GetObject())->GetInputParameterPin(0);
    ASSERT_NE(exported, nullptr);
    // The exported pin itself is dragged this time, from the group back onto the setter whose
    // input it stands for, so a building block is accepted as the target here.
    EXPECT_EQ(cross(exported, group, other, VPointF(500, 240)), 1);
    EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), 0);
}

// A box crossing out of a behavior at its script's top is put at the
// script's top, not above it in the script before; dropped on another
// script it is refused.
TEST_F(Drops, ABoxCrossingOutStaysInItsScript) {
    // "Zed" sorts after the fixture's "Script", so it stands below it and there is another script
    // right above its top.
    QzBehavior* lower = CreateQzBehavior("Zed");
    lower->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    lower->UseGraph();
    ASSERT_EQ(owner->AddScript(lower), 0);
    VNode* lowerNode = view->GetScriptColumn().AddScript(lower, 0);
    view->GetScriptColumn().RestackScripts(nullptr);
    // Read after the restacking, which gives the script its final place; all later heights are
    // counted from it.
    const float top = lowerNode->GetAbsolutePosition().y;
    ASSERT_GT(top, scriptNode->GetAbsolutePosition().y);
    VNode* group = AddGraphBehavior(lowerNode, "Group", 240, top, 400, 250);
    VNode* setter = AddBehavior(group, Block(zblocks::kParameterSetter), 320, top + 120);
    ASSERT_FLOAT_EQ(group->GetAbsolutePosition().y, top);
    auto* container = static_cast<VBehaviorContainer*>(group->GetObject());
    VNode* box = container->AddLocalParameter(340, top + 60, nullptr, 0x1000, 0);
    ASSERT_NE(box, nullptr);
    // Kept from before the crossing, to find the box by its parameter in whichever container holds
    // it afterwards.
    auto* local = static_cast<QzParameterLocal*>(box->GetObject()->GetQzObject());
    Link(box, group, static_cast<VBehavior*>(setter->GetObject())->GetInputParameterPin(0), setter);
    SchematicEditState& s = view->GetEditState();
    s.crossedNode = box;
    s.crossSourceNode = group;
    // Twenty units above the script's top, so by position alone the box lies outside the script
    // that owns the group.
    box->SetAbsolutePosition(VPointF(340, top - 20));

    s.crossTargetNode = scriptNode;
    // The target is the other script, so the crossing is refused and the group exports nothing.
    // The box stays crossed and placed, and the second try changes only the target.
    EXPECT_EQ(view->GetMoveSet().CreateParameterLink(box), 0);
    EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), 0);

    s.crossTargetNode = lowerNode;
    EXPECT_EQ(view->GetMoveSet().CreateParameterLink(box), 1);
    s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
    ASSERT_EQ(BehaviorOf(group)->GetInputParameterCount(), 1);
    VNode* moved = static_cast<VBehaviorContainer*>(lowerNode->GetObject())->GetLocalParameterNodeOf(local);
    ASSERT_NE(moved, nullptr);
    // The box ends at the script's top and not at top - 20, where it was dropped.
    EXPECT_FLOAT_EQ(moved->GetAbsolutePosition().y, top);
}

TEST_F(Drops, ARefusedBoxCrossingKeepsTheBoxsLink) {
    const auto [group, setter, box, local, value, link] = MakeBoxUnderTop(0x1000);
    ASSERT_NE(box, nullptr);
    VNode* other = AddBehavior(group, Block(zblocks::kParameterSetter), 480, 220);
    auto* container = static_cast<VBehaviorContainer*>(group->GetObject());
    // The input also shares its source with another one: the engine would
    // refuse to export it.
    value->ShareSourceWith(BehaviorOf(other)->GetInputParameter(0));
    ASSERT_NE(value->GetSharedSource(), nullptr);
    // The number of links before the try; a crossing that took the link off and then gave up would
    // show as one fewer.
    const int links = container->GetLinkCount();
    SchematicEditState& s = view->GetEditState();
    s.crossedNode = box;
    s.crossSourceNode = group;
    s.crossTargetNode = scriptNode;
    box->SetAbsolutePosition(VPointF(340, 60));
    EXPECT_EQ(view->GetMoveSet().CreateParameterLink(box), 0);
    EXPECT_EQ(container->GetLinkCount(), links);
    // The same link node must still start at the box: a link removed and made again would keep the
    // count but not this node.
    EXPECT_EQ(static_cast<VLink*>(link->GetObject())->GetSourcePin(), box);
    EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), 0);
}

}  // namespace
