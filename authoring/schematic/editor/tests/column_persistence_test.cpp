// Drawn graphs saved with and read from compositions, the view state chunk,
// the script window's scroll bars and the settings applied to the view, and
// a composition saved and reopened with its column and origin.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzPlugin.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "SchematicFixture.h"
#include "host/Notifications.h"
#include "zelktest/TestSupport.h"
#include "blocks/Blocks.h"
#include "schematic/editor/view/SchematicViewDebugParts.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKStatusBar.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VParam.h"

namespace {

// The view's filter box and debugging tools, as the program has them.
const bool theParts = (InstallSchematicViewParts(), true);

// Fixture for these tests: it starts each one from a reset view and supplies builders for scripts,
// chunks and windows. The shared objects it uses, such as view, editor, frame and owner, come from
// the base fixture.
class Graphs : public stest::Schematic {
protected:
    // The base must run first because it supplies the view that is reset here. After the reset the
    // column is empty, so tests can count its scripts from zero.
    void SetUp() override {
        stest::Schematic::SetUp();
        view->ResetView();
    }
    // The yes/no question is installed through a free function and would outlive the test that set
    // it, so it is cleared after each test, before the base takes its objects down.
    void TearDown() override {
        SetVManagerYesNoQuestion(nullptr);
        stest::Schematic::TearDown();
    }

    // A null holder gives a script without an owner. The type is set before the script is handed
    // to the holder. The check is an EXPECT because ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    static QzBehavior* NewScript(QzBeObject* holder, const char* name) {
        QzBehavior* s = CreateQzBehavior(name);
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        if (holder) {
            EXPECT_EQ(holder->AddScript(s), 0);
        }
        return s;
    }
    // The cast is unchecked: the node must be non-null and hold a script. Tests that get their
    // node from a lookup check it with IsVNodeKindOf first.
    static VScript* ScriptOf(VNode* node) { return static_cast<VScript*>(node->GetObject()); }

    // A graph chunk that declares a version and holds nothing else.
    static QzStateChunk* ChunkOfVersion(int version) {
        // The version is the integer straight after identifier 1. Tests pass 17 for a graph that
        // is too new and 2 for an old one; a current graph reads back as 16.
        QzStateChunk* c = CreateQzStateChunk(QZ_CLASSID(0x51));
        c->StartWrite();
        c->WriteIdentifier(1);
        c->WriteInt(version);
        c->CloseChunk();
        return c;
    }

    // Counts how often the text stands in the lines logged so far. The search resumes one
    // character past each hit, so overlapping matches count too: "aa" is found twice in "aaa". The
    // lines add up over a test, so a second report makes the count 2, not 1 again.
    int Count(const std::string& text) {
        const std::string lines = Lines();
        int n = 0;
        for (std::size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) ++n;
        return n;
    }

    // Takes SB_HORZ or SB_VERT. The structure starts zeroed and the call's result is not checked,
    // so a failed query reads as a bar of zeros.
    SCROLLINFO Bar(int bar) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        ::GetScrollInfo(Hwnd(), bar, &si);
        return si;
    }

    // A second window of the view, of mode 2, standing for the draft.
    CUIKVectorWindow* AddDraftWindow() {
        // Joining the view's window set is what lets ActivateWindowByMode(2) reach this window. A
        // failed Create gives null before the window joins the set, so callers must assert on the
        // result.
        auto* draft = new CUIKVectorWindow;
        draft->SetManager(editor->CreateManager());
        if (draft->Create("draft", RECT{7, 21, 600, 400}, frame, kVectorWindowId + 1, false) != 0) return nullptr;
        draft->SetMode(2);
        draft->SetOwnerView(view);
        view->GetWindowSet().windows.AddTail(draft);
        return draft;
    }

    // A script of the fixture's owner tall and wide enough to scroll in.
    VNode* BigScript() {
        // The height of 3000 and a block at x 4000 give both bars a long range, so tests can move
        // the origin to places such as (420, 60) or (0, 1500). The height is set by hand, hence
        // the restack afterwards.
        QzBehavior* s = NewScript(owner, "Big");
        VNode* n = view->GetScriptColumn().AddScript(s, 0);
        ScriptOf(n)->SetHeight(3000.0f);
        AddGraphBehavior(n, "Far", 4000.0f, 40.0f, 100.0f, 60.0f);
        view->GetScriptColumn().RestackScripts(nullptr);
        return n;
    }
};

TEST_F(Graphs, ABehaviorWithoutStoredGraphShowsAsAnInvisibleScriptOnce) {
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* x = NewScript(o, "X");
    QzObjectArray* array = CreateQzObjectArray();
    array->InsertRear(x);
    // X was never drawn, so it has no interface chunk and the load has to make up a script node
    // for it.
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    EXPECT_STREQ(x->GetName(), "X (invisible)");
    VNode* node = GetNodeFromQzObject(x);
    ASSERT_TRUE(IsVNodeKindOf(node, VT_SCRIPT));
    EXPECT_EQ(ScriptOf(node)->GetStarter(), nullptr);
    EXPECT_EQ(ScriptOf(node)->IsGraphHidden(), 1);
    // The hidden graph is not written: a reload finds no graph again.
    view->GetPersistence().SaveGraphs(view->GetVectorWindow());
    // Were a chunk written here, the second load below would find a graph and show X as an
    // ordinary script.
    EXPECT_EQ(x->GetInterfaceChunk(), nullptr);
    view->ResetView();
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    // The name already ends in the suffix from the first load; it must not grow to "X (invisible)
    // (invisible)".
    EXPECT_STREQ(x->GetName(), "X (invisible)");
    DeleteQzObjectArray(array);
}

TEST_F(Graphs, EachBehaviorIsJudgedOnItsOwnChunk) {
    // S has a stored graph holding its block; T has none and follows it.
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* s = NewScript(o, "S");
    QzBehavior* t = NewScript(o, "T");
    // Only S is drawn and saved. T gets no node before the reset and so no chunk.
    VNode* sn = view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* block = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(block), 0);
    view->GetScriptColumn().AddScript(block, 0);
    // Stores the drawn graph in S's interface chunk. It works from the node, so it has to come
    // before the reset that removes the node.
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    ASSERT_NE(s->GetInterfaceChunk(), nullptr);
    view->ResetView();

    QzObjectArray* array = CreateQzObjectArray();
    // The order matters: T comes right after objects that have a graph, so anything carried over
    // from S or its block would show up on T.
    for (QzObject* ob : {static_cast<QzObject*>(s), static_cast<QzObject*>(block), static_cast<QzObject*>(t)})
        array->InsertRear(ob);
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    DeleteQzObjectArray(array);
    CUIKList* column = &view->GetScriptColumn().Scripts();
    // Two entries for three objects: the block is drawn inside S and takes no place of its own in
    // the column.
    ASSERT_EQ(column->GetCount(), 2);
    EXPECT_NE(GetNodeFromQzObject(s), GetNodeFromQzObject(t));
    EXPECT_STREQ(t->GetName(), "T (invisible)");
    // The block drawn by its script's graph keeps its name and place.
    EXPECT_STREQ(block->GetName(), Block(zblocks::kDelayer)->GetName());
    EXPECT_EQ(GetNodeFromQzObject(block)->GetParent(), GetNodeFromQzObject(s));
}

// Each script of a batch comes in with its caption column narrowed to the
// column's width; a building block with a graph of its own joins its
// owner's first shown script only when the load asks for it.
TEST_F(Graphs, AStoredScriptGetsItsCaptionColumnAndABlockWithItsOwnGraphJoinsItsScriptUnlessAskedNot) {
    // The view is reset and the graphs are saved anew in each round, because loading a graph uses
    // its chunk up.
    for (int noAppend : {0, 1}) {
        view->ResetView();
        VNode* drawn = view->GetScriptColumn().AddScript(script, 0);
        // The block reaches from x 900 to 1000, far past the caption column, so the width check
        // below cannot pass merely because the script is narrow.
        AddGraphBehavior(drawn, "Wide", 900.0f, 40.0f, 100.0f, 60.0f);
        ASSERT_EQ(VManager::SaveBehaviorGeometry(drawn, nullptr, 0), 0) << noAppend;
        QzBehavior* loose = CreateQzBehavior("Loose");
        ASSERT_EQ(owner->AddBehavior(loose), 0);
        view->GetScriptColumn().AddScript(loose, 0);
        // The loose block gets a chunk of its own, unlike the blocks in the other tests, which are
        // stored with their script's graph.
        ASSERT_EQ(VManager::SaveBehaviorGeometry(GetNodeFromQzObject(loose), nullptr, 1), 0) << noAppend;
        view->ResetView();

        QzObjectArray* array = CreateQzObjectArray();
        array->InsertRear(script);
        array->InsertRear(loose);
        view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, noAppend);
        DeleteQzObjectArray(array);
        VNode* shown = GetNodeFromQzObject(script);
        ASSERT_TRUE(IsVNodeKindOf(shown, VT_SCRIPT)) << noAppend;
        const VRectF r = shown->GetObject()->GetRect();
        EXPECT_FLOAT_EQ(r.right - r.left, kScriptLeftPartWidth) << noAppend;
        VNode* looseNode = GetNodeFromQzObject(loose);
        ASSERT_TRUE(IsVNodeKindOf(looseNode, VT_BEHAVIOR)) << noAppend;
        // Compares two truths, so both directions are checked: with noAppend 0 the script must be
        // the parent, with noAppend 1 it must not be.
        EXPECT_EQ(looseNode->GetParent() == shown, noAppend == 0) << noAppend;
        // Takes this round's block off the shared owner, so the second round starts with just its
        // own "Loose".
        owner->RemoveBehavior(loose->GetID());
    }
}

// The blocks a script's graph brings are checked once it is read: one
// whose prototype is gone is reported.
TEST_F(Graphs, ABlockWhosePrototypeIsGoneIsReportedOnceItsScriptIsRead) {
    QzBehavior* s = NewScript(CreateQzBeObject("O"), "S");
    VNode* drawn = view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* block = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(block), 0);
    view->GetScriptColumn().AddScript(block, 0);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(drawn, nullptr, 0), 0);
    view->ResetView();
    // The GUID changes after the graph was saved and the view reset, so the graph itself is sound
    // and the missing prototype is met while it is read back.
    block->SetPrototypeGuid(QzGUID{0x0BAD0BAD, 0x0BAD0BAD});

    QzObjectArray* array = CreateQzObjectArray();
    array->InsertRear(s);
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    DeleteQzObjectArray(array);
    // The block is reported but still drawn; a bad prototype does not drop it from the graph.
    ASSERT_NE(GetNodeFromQzObject(block), nullptr);
    EXPECT_EQ(Count(std::string("Behavior <") + block->GetName() +
                    "> is invalid (DLL not here / behavior's guid has changed from the last DLL)"),
              1)
        << Lines();
}

// The copy of a script the engine makes between notifications 31 and 32
// comes into the column drawn as its source was; no chunk stays behind.
TEST_F(Graphs, AScriptCopiedBetweenTheCopyNotificationsComesIntoTheColumnWithItsGraph) {
    QzBehavior* s = NewScript(CreateQzBeObject("O"), "S");
    view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* block = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(block), 0);
    VNode* blockNode = view->GetScriptColumn().AddScript(block, 0);
    blockNode->SetPosition(VPointF(300.0f, 40.0f));

    // Puts the source's graph in its interface chunk. This has to happen before CreateCopy, since
    // the copy gets its drawing from the chunk that is copied along with the script.
    SendUINotification(UINotify::ScriptAboutToCopy, nullptr, s);
    ASSERT_NE(s->GetInterfaceChunk(), nullptr) << "the source's graph written for the copy";
    char name[] = "S copy";
    QzObject* made = nullptr;
    ASSERT_EQ(s->CreateCopy(name, &made), QZ_OK);
    // The source's chunk is dropped by hand once the copy is made. The check at the end of the
    // test covers the copy's own chunk.
    s->SetInterfaceChunk(nullptr);
    auto* copy = static_cast<QzBehavior*>(made);
    // An owner that sorts before the source's.
    ASSERT_EQ(CreateQzBeObject("A")->AddScript(copy), 0);
    SendUINotification(UINotify::ScriptCopied, nullptr, copy);

    VNode* copyNode = GetNodeFromQzObject(copy);
    ASSERT_TRUE(IsVNodeKindOf(copyNode, VT_SCRIPT));
    ASSERT_EQ(view->GetScriptColumn().Scripts().GetCount(), 2);
    EXPECT_EQ(view->GetScriptColumn().Scripts().GetAt(0), copyNode) << "sorted in";
    ASSERT_EQ(copy->GetSubBehaviorCount(), 1);
    VNode* copiedBlock = GetNodeFromQzObject(copy->GetSubBehavior(0));
    ASSERT_NE(copiedBlock, nullptr);
    EXPECT_EQ(copiedBlock->GetParent(), copyNode);
    // Where the block stands in its script.
    const VNode* sourceNode = blockNode->GetParent();
    // The two scripts stand at different heights in the column, so absolute positions cannot
    // match. Taking each script's own position off leaves the block's place within its script.
    EXPECT_FLOAT_EQ(copiedBlock->GetAbsolutePosition().x - copyNode->GetAbsolutePosition().x,
                    blockNode->GetAbsolutePosition().x - sourceNode->GetAbsolutePosition().x);
    EXPECT_FLOAT_EQ(copiedBlock->GetAbsolutePosition().y - copyNode->GetAbsolutePosition().y,
                    blockNode->GetAbsolutePosition().y - sourceNode->GetAbsolutePosition().y);
    EXPECT_EQ(copy->GetInterfaceChunk(), nullptr);
}

// The graph written for a copy names a shortcut's source outside the script
// by plain ids, not as references the copy would map among its own objects.
TEST_F(Graphs, TheGraphWrittenForACopyNamesSourcesOutsideTheScriptPlainly) {
    QzBehavior* s = NewScript(CreateQzBeObject("O"), "S");
    VNode* sn = view->GetScriptColumn().AddScript(s, 0);
    ASSERT_NE(sn, nullptr);
    // Far is not added to S, so its local parameter lies outside what a copy of S would take
    // along.
    QzBehavior* far = CreateQzBehavior("Far");
    QzParameterLocal* farLocal = far->CreateLocalParameter("F", QZPARAM_INTEGER);
    VNode* box =
        static_cast<VBehaviorContainer*>(sn->GetObject())->AddShortcut(340, 60, farLocal, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(box, nullptr);
    // Makes the shortcut name its source, which is what gives the chunk an owner and a source to
    // record.
    static_cast<VParam*>(box->GetObject())->SetSourceQzObject(farLocal);

    SendUINotification(UINotify::ScriptAboutToCopy, nullptr, s);
    QzStateChunk* c = s->GetInterfaceChunk();
    ASSERT_NE(c, nullptr);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(0x9000000));
    std::vector<std::uint32_t> words;
    // Nine words: the shortcut count, three for cell and mode, two for the owner, two for the
    // source and one for the source type.
    for (int i = 0; i < 9; ++i) words.push_back(c->ReadDword());
    EXPECT_EQ(words[0], 1u) << "one shortcut";
    // After its cell and mode: the owner and the source, each plain, then the
    // source type.
    const std::vector<std::uint32_t> refs(words.begin() + 4, words.end());
    // Each plain reference is a 0 followed by the object's id. A mapped reference would not have
    // this form, so the 0 in front matters as much as the id.
    EXPECT_EQ(refs, (std::vector<std::uint32_t>{0, far->GetID(), 0, farLocal->GetID(), 0}));
    s->SetInterfaceChunk(nullptr);
}

TEST_F(Graphs, AfterTheSaveNoScriptKeepsItsChunk) {
    QzBeObject* o = CreateQzBeObject("O");
    std::vector<QzBehavior*> scripts{NewScript(o, "A"), NewScript(o, "B")};
    for (QzBehavior* s : scripts) view->GetScriptColumn().AddScript(s, 0);
    // SaveBegin writes each drawn script's graph into its chunk so that a save can take it along;
    // SaveEnd drops the chunks again. A SaveBegin without its SaveEnd would leave them on the
    // scripts.
    SendUINotification(UINotify::SaveBegin, nullptr, nullptr);
    for (QzBehavior* s : scripts) EXPECT_NE(s->GetInterfaceChunk(), nullptr);
    SendUINotification(UINotify::SaveEnd, nullptr, nullptr);
    for (QzBehavior* s : scripts) EXPECT_EQ(s->GetInterfaceChunk(), nullptr);
}

TEST_F(Graphs, ADeclinedVersionQuestionReadsNothingShowsTheScriptsWithoutGraphAndSaysSoOnce) {
    // The handler is a lambda without captures, so it can count only in a variable with static
    // storage. The value would survive a repeated run of the test, hence the reset on the next
    // line.
    static int asked = 0;
    asked = 0;
    SetVManagerYesNoQuestion([](const char*, const char*) {
        ++asked;
        return IDNO;
    });
    QzBeObject* o = CreateQzBeObject("O");
    QzObjectArray* array = CreateQzObjectArray();
    for (const char* name : {"A", "B", "C"}) {
        QzBehavior* s = NewScript(o, name);
        // 17 is one above the current version, 16, so each of the three scripts could raise the
        // question by itself.
        s->SetInterfaceChunk(ChunkOfVersion(17));
        array->InsertRear(s);
    }
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    // Three scripts, one question: the first answer holds for the rest of the batch.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Count("Graph file version is too new (unknown). Errors may appear."), 1);
    // Each stays in the column, shown without its graph.
    EXPECT_EQ(view->GetScriptColumn().Scripts().GetCount(), 3);
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* s = array->PositionFind(i);
        EXPECT_STREQ(s->GetName(), (std::string(1, static_cast<char>('A' + i)) + " (invisible)").c_str());
        EXPECT_TRUE(IsVNodeKindOf(GetNodeFromQzObject(s), VT_SCRIPT)) << i;
    }
    // The next batch asks again.
    view->ResetView();
    // The same objects are loaded again. That the question comes up once more shows that a
    // declined graph stays in its chunk, unlike one that is read.
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Count("Graph file version is too new (unknown). Errors may appear."), 2);
    // A graph read back on its own says so too, as an error.
    theStatusErrorFlag = 0;
    QzBehavior* alone = NewScript(o, "D");
    // D is loaded through ReloadBehaviorGraph and not in a batch, so it asks for itself. The
    // status flag was cleared just before, so the 1 checked below comes from this call.
    alone->SetInterfaceChunk(ChunkOfVersion(17));
    view->GetPersistence().ReloadBehaviorGraph(alone);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(Count("Graph file version is too new (unknown). Errors may appear."), 3);
    EXPECT_EQ(theStatusErrorFlag, 1);
    DeleteQzObjectArray(array);
}

TEST_F(Graphs, TheBatchAfterOneThatReadAnOldGraphIsRefused) {
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* fresh = NewScript(o, "Fresh");
    VNode* n = view->GetScriptColumn().AddScript(fresh, 0);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(n, nullptr, 0), 0);
    view->ResetView();
    QzObjectArray* batch = CreateQzObjectArray();
    // Loads one behavior as a batch of its own. The array is reused and cleared first, so no
    // earlier behavior is loaded again.
    auto load = [&](QzBehavior* b) {
        batch->Clear();
        batch->InsertRear(b);
        view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), batch, 0);
    };
    load(fresh);
    ASSERT_EQ(view->GetScriptColumn().Scripts().GetCount(), 1);

    QzBehavior* old = NewScript(o, "Old");
    old->SetInterfaceChunk(ChunkOfVersion(2));
    load(old);
    // A batch is judged by the version left by the load before it, not by its own. Here that was
    // Fresh with 16, so the version 2 graph gets through and leaves 2 behind for the next batch.
    EXPECT_EQ(Count("A too Old file has been loaded."), 0) << "the version read before it was current";
    EXPECT_EQ(VManager::GetLoadedGraphVersion(), 2);

    // Reading a graph uses its chunk up.
    ASSERT_EQ(VManager::SaveBehaviorGeometry(GetNodeFromQzObject(fresh), nullptr, 0), 0);
    view->ResetView();
    load(fresh);
    // Fresh's own graph is current, yet it is refused, because the last version read is still 2.
    // The reset in between does not clear that value.
    EXPECT_EQ(Count("A too Old file has been loaded."), 1);
    EXPECT_EQ(view->GetScriptColumn().Scripts().GetCount(), 0);
    EXPECT_EQ(GetNodeFromQzObject(fresh), nullptr);

    // A current graph read another way lets the batches through again.
    ASSERT_EQ(Manager()->LoadBehaviorGeometry(0, 0, fresh->GetID(), nullptr), 0);
    EXPECT_EQ(VManager::GetLoadedGraphVersion(), 16);
    DeleteQzObjectArray(batch);
}

// The copies, pastes and drops that work in the draft window load there.
TEST_F(Graphs, WhileTheDraftFlagIsSetGraphsLoadIntoTheDraftWindow) {
    CUIKVectorWindow* draft = AddDraftWindow();
    ASSERT_NE(draft, nullptr);
    QzBehavior* s = NewScript(CreateQzBeObject("O"), "S");
    view->GetScriptColumn().AddScript(s, 0);
    // Taken before the draft is activated, so it still means the script window's manager when the
    // cases look for stray nodes.
    VManager* scriptWindow = Manager();
    view->ActivateWindowByMode(2);
    ASSERT_EQ(view->GetVectorWindow(), draft);
    struct Case {
        const char* way;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"loaded objects",
         [&] {
             QzObjectArray* array = CreateQzObjectArray();
             array->InsertRear(s);
             // This way is handed the window to load into, while the notification below names
             // none. Both must end up in the draft.
             view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), array, 1);
             DeleteQzObjectArray(array);
         }},
        {"notification 9",
         [&] {
             // The pointer argument carries the object's id itself and does not point at anything;
             // uintptr_t widens the id to pointer size for the cast.
             SendUINotification(UINotify::LoadGraph, nullptr, reinterpret_cast<void*>(std::uintptr_t{s->GetID()}));
         }},
    };
    for (const Case& c : cases) {
        // Reading a graph uses its chunk up.
        ASSERT_EQ(VManager::SaveBehaviorGeometry(GetNodeFromQzObject(s), nullptr, 0), 0) << c.way;
        view->ResetView();
        ASSERT_EQ(GetNodeFromQzObject(s), nullptr) << c.way;
        // Set just around the load, so neither the saving nor the reset of the next round runs
        // under it.
        view->GetEditState().loadIntoDraft = 1;
        c.load();
        view->GetEditState().loadIntoDraft = 0;
        VNode* node = GetNodeFromQzObject(s);
        ASSERT_NE(node, nullptr) << c.way;
        // Looks the element up in both managers: it must be known to the draft and unknown to the
        // script window, so a graph loaded into both fails as well.
        EXPECT_EQ(draft->GetManager()->FindNodeOfElement(node->GetObject()), node) << c.way;
        EXPECT_EQ(scriptWindow->FindNodeOfElement(node->GetObject()), nullptr) << c.way;
    }
    view->ResetView();
}

TEST_F(Graphs, ScrollRangesFollowTheColumnTheZoomAndTheCaptionColumn) {
    // No visible script.
    view->GetScriptColumn().UpdateScrollRanges();
    EXPECT_EQ(Bar(SB_HORZ).nMax, 0);
    ScriptLeftPartWidth = 0.0f;
    view->GetScriptColumn().UpdateScrollRanges();
    // The range is the content's width less the part of the caption column that is hidden: 0 -
    // (140 - 0) = -140. It is not held at zero.
    EXPECT_EQ(Bar(SB_HORZ).nMax, -140);
    // The column's width is a global, so it is put back before the big script is measured.
    ScriptLeftPartWidth = kScriptLeftColumn;

    BigScript();
    view->GetScriptColumn().UpdateScrollRanges();
    const SCROLLINFO before = Bar(SB_HORZ);
    // At full size a page is the window's width.
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    ASSERT_GT(before.nMax, client.right - client.left);
    EXPECT_EQ(static_cast<int>(before.nPage), client.right - client.left);
    Manager()->SetZoom(0.5f, nullptr, Window());
    view->GetScriptColumn().UpdateScrollRanges();
    const SCROLLINFO after = Bar(SB_HORZ);
    EXPECT_EQ(after.nMax, before.nMax);
    // The page is counted in graph units. At zoom 0.5 a window 800 pixels wide shows 800 / 0.5 =
    // 1600 units, so the page doubles while the range stays as it was.
    EXPECT_EQ(after.nPage, 2 * before.nPage);
    EXPECT_EQ(Bar(SB_VERT).nMax, 3000);

    // With "Vertical Scrollbar" off the vertical bar is left alone.
    theSchematicSettings.verticalScrollbar = 0;
    ScriptOf(view->GetWindowSet().FindWindowByMode(1) ? static_cast<VNode*>(view->GetScriptColumn().Scripts().GetAt(0))
                                                      : nullptr)
        ->SetHeight(5000.0f);
    view->GetScriptColumn().RestackScripts(nullptr);
    EXPECT_EQ(Bar(SB_VERT).nMax, 3000);
}

// A moved origin moves the thumb on screen at once, not only in the bar's
// numbers.
TEST_F(Graphs, AMovedOriginRedrawsTheBarsThumb) {
    BigScript();
    view->GetScriptColumn().UpdateScrollRanges();
    HWND top = ::GetAncestor(Hwnd(), GA_ROOT);
    // Reads the pixels of the whole top-level window, so the scroll bars, which lie outside the
    // client area, are in the picture.
    auto Shot = [&] {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(WinReadWindowPixels(top, &px, &w, &h));
        return px;
    };
    ::UpdateWindow(top);
    // Pending painting was carried out just before, so it cannot account for a difference between
    // the two pictures.
    const std::vector<std::uint32_t> before = Shot();
    Manager()->SetOrigin(VPointF(0.0f, 1500.0f), Window());
    view->GetScriptColumn().UpdateScrollRanges();
    ASSERT_EQ(Bar(SB_VERT).nPos, 1500);
    // No UpdateWindow is called between the move and this second picture, so the change has to be
    // on screen already.
    EXPECT_NE(Shot(), before);
}

// The widest visible script sets the horizontal range, wherever it stands
// in the column.
TEST_F(Graphs, TheWidestVisibleScriptSetsTheHorizontalRange) {
    VNode* big = BigScript();
    const int width = static_cast<int>(ScriptOf(big)->GetContentWidth());
    // The narrow script goes in after the wide one and stands at index 1. A range taken from the
    // last script, not the widest, would fail here.
    VNode* small = view->GetScriptColumn().AddScript(NewScript(owner, "Small"), 0);
    view->GetScriptColumn().RestackScripts(nullptr);
    ASSERT_LT(static_cast<int>(ScriptOf(small)->GetContentWidth()), width);
    ASSERT_EQ(view->GetScriptColumn().Scripts().GetAt(1), small);
    view->GetScriptColumn().UpdateScrollRanges();
    EXPECT_EQ(Bar(SB_HORZ).nMax, width);
}

// A changed schematic preference shows or hides each bar of the script
// window by its setting.
TEST_F(Graphs, ThePreferencesShowAndHideTheScriptWindowsBars) {
    // The settings are global, so a copy is kept and put back at the end.
    const SchematicSettings kept = theSchematicSettings;
    struct Case {
        int horizontal, vertical;
    };
    // Over the three rounds the horizontal bar goes off, on, on and the vertical one on, off, on,
    // so each bar is seen both hidden and shown again.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{1, 1}}) {
        theSchematicSettings.horizontalScrollbar = c.horizontal;
        theSchematicSettings.verticalScrollbar = c.vertical;
        view->ApplyPreferences();
        const LONG style = ::GetWindowLong(Hwnd(), GWL_STYLE);
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal != 0) << c.horizontal << c.vertical;
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical != 0) << c.horizontal << c.vertical;
    }
    theSchematicSettings = kept;
}

TEST_F(Graphs, HiddenScriptsAddNothingToTheRangesAndTheThumbFollowsTheOrigin) {
    theSchematicSettings.horizontalScrollbar = 1;
    theSchematicSettings.verticalScrollbar = 1;
    VNode* big = BigScript();
    const int width = static_cast<int>(ScriptOf(big)->GetContentWidth());
    // A wider script after it, hidden: neither bar reaches it.
    QzBehavior* wide = NewScript(owner, "Wide");
    VNode* w = view->GetScriptColumn().AddScript(wide, 0);
    // Its block ends at x 9100 against 4100 for Big, and the script adds 2000 to the column's
    // height, so counting it by mistake would change both bars.
    AddGraphBehavior(w, "Farther", 9000.0f, 40.0f, 100.0f, 60.0f);
    ScriptOf(w)->SetHeight(2000.0f);
    view->GetScriptColumn().RestackScripts(nullptr);
    // Hidden after the restack, so the script has its place below Big and is left out for being
    // invisible, not for lacking a position.
    w->SetVisible(false, true, nullptr);
    ASSERT_GT(static_cast<int>(ScriptOf(w)->GetContentWidth()), width);

    Manager()->SetOrigin(VPointF(300.0f, 200.0f), Window());
    struct Case {
        float captionColumn;
        int range;
        int position;
    };
    // With the caption column at its full width the bar shows the origin as it is. At width 0 both
    // numbers drop by the hidden 140: the range to width - 140 and the thumb from 300 to 160.
    const Case cases[] = {
        {kScriptLeftColumn, width, 300},
        {0.0f, width - 140, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captionColumn);
        ScriptLeftPartWidth = c.captionColumn;
        view->GetScriptColumn().UpdateScrollRanges();
        EXPECT_EQ(Bar(SB_HORZ).nMax, c.range);
        EXPECT_EQ(Bar(SB_HORZ).nPos, c.position);
        // The vertical range ends at Big's lower edge, its top plus 3000, and does not depend on
        // the caption column.
        EXPECT_EQ(Bar(SB_VERT).nMax, static_cast<int>(big->GetPosition().y + 3000.0f));
        EXPECT_EQ(Bar(SB_VERT).nPos, 200);
    }
    ScriptLeftPartWidth = kScriptLeftColumn;
}

TEST_F(Graphs, TheCaptionColumnSettingMovesTheOriginPastIt) {
    BigScript();
    struct Case {
        int showLeftPart;
        VPointF from;
        VPointF to;
    };
    // Hiding the caption column pushes an origin left of 140 up to 140, so 20 becomes 140. Showing
    // it takes an origin at 140 back to 0. An origin already past the column, such as 160, stays
    // put both ways, and y is untouched.
    const Case cases[] = {
        {0, VPointF(20.0f, 300.0f), VPointF(140.0f, 300.0f)},
        {1, VPointF(140.0f, 300.0f), VPointF(0.0f, 300.0f)},
        {1, VPointF(160.0f, 300.0f), VPointF(160.0f, 300.0f)},
        {0, VPointF(160.0f, 300.0f), VPointF(160.0f, 300.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.x);
        // The opposite setting is applied first, so that the second ApplySettings sees a real
        // change.
        theSchematicSettings.showScriptLeftPart = 1 - c.showLeftPart;
        view->ApplySettings();
        VPointF from = c.from;
        // Scrolled after the first ApplySettings, which may move the origin itself; the assertion
        // below confirms the starting point.
        Window()->ScrollTo(&from, false, true);
        ASSERT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, c.from.x);
        theSchematicSettings.showScriptLeftPart = c.showLeftPart;
        EXPECT_EQ(view->ApplySettings(), 0);
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, c.to.x);
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).y, c.to.y);
        // The button is checked while the column is hidden, so its state is the reverse of the
        // setting.
        EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLeftPart), c.showLeftPart ? 0 : 1);
    }
    // The toggles: 52 and 61 say "hidden", 59 and 50 say "shown".
    theSchematicSettings.showLinkDelay = 0;
    theSchematicSettings.showControlPoints = 1;
    theSchematicSettings.showPriorities = 1;
    view->ApplySettings();
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLinkDelay), 1);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbControlPoints), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbPriorities), 1);
    // The command turns the setting from 1 to 0 and the button follows without another call to
    // ApplySettings here.
    Command(kTbPriorities);
    EXPECT_EQ(theSchematicSettings.showPriorities, 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbPriorities), 0);
}

TEST_F(Graphs, TheViewStateHoldsTheOriginAndTheBreakpointSection) {
    BigScript();
    QzBehavior* s = NewScript(owner, "Host");
    view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* b = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(b), 0);
    ASSERT_NE(view->GetScriptColumn().AddScript(b, 0), nullptr);
    VPointF at(420.0f, 60.0f);
    Window()->ScrollTo(&at, false, true);
    ASSERT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, 420.0f);
    // The draft's origin is not written.
    ASSERT_NE(AddDraftWindow(), nullptr);

    QzInterfaceObjectManager* written = CreateQzInterfaceObjectManager();
    EXPECT_EQ(view->GetPersistence().WriteViewState(written), 0);
    ASSERT_EQ(written->GetChunkCount(), 1);
    QzStateChunk* c = written->GetChunk(0);
    EXPECT_EQ(c->GetChunkClassID(), QZ_CLASSID(1));
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(0x123));
    EXPECT_EQ(c->ReadIdentifier(), 0x124u);
    // One origin is announced, a single x and y pair follows, and 0x125 comes directly after it,
    // which leaves no room for the draft.
    EXPECT_EQ(c->ReadInt(), 1);
    EXPECT_FLOAT_EQ(c->ReadFloat(), 420.0f);
    EXPECT_FLOAT_EQ(c->ReadFloat(), 60.0f);
    EXPECT_EQ(c->ReadIdentifier(), 0x125u);
    QzDeleteObject(written);

    // Slots [B, empty, message 12]: the origin and B come back, nothing else.
    QzInterfaceObjectManager* read = CreateQzInterfaceObjectManager();
    // This decoy has the same class id but no 0x123 section and stands first, so the reader has to
    // look into the chunks and cannot just take the first one.
    QzStateChunk* other = CreateQzStateChunk(QZ_CLASSID(1));
    other->StartWrite();
    other->WriteIdentifier(0x777);
    other->CloseChunk();
    read->AddStateChunk(other);
    QzStateChunk* chunk = CreateQzStateChunk(QZ_CLASSID(1));
    chunk->StartWrite();
    chunk->WriteIdentifier(0x123);
    chunk->WriteIdentifier(0x124);
    chunk->WriteInt(1);
    chunk->WriteFloat(420.0f);
    chunk->WriteFloat(60.0f);
    chunk->WriteIdentifier(0x125);
    chunk->WriteIdentifier(0xA12312F5u);
    // 3 is the number of slots and 2 marks a slot that holds an object, whose id follows. The last
    // line of values is 0 for the empty slot, then 4 and 12 for the message slot.
    for (int v : {3, 2}) chunk->WriteInt(v);
    chunk->WriteObjectID(b->GetID());
    for (int v : {0, 4, 12}) chunk->WriteInt(v);
    chunk->CloseChunk();
    read->AddStateChunk(chunk);
    VPointF home(0.0f, 0.0f);
    // Moves the origin away first, so that 420 and 60 below can come only from the chunk.
    Window()->ScrollTo(&home, false, true);
    // The breakpoint slots are restored through the debugging tools panel, so the test is
    // pointless without it.
    ASSERT_NE(view->GetPanels().debuggingTools, nullptr);
    EXPECT_EQ(view->GetPersistence().ReadViewState(view->GetVectorWindow(), read), 0);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, 420.0f);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).y, 60.0f);
    QzDeleteObject(read);

    QzInterfaceObjectManager* again = CreateQzInterfaceObjectManager();
    // The slots are checked by writing the state again: the three that were read come out as one,
    // kind 2 with B's id, so the empty slot and the message are gone.
    view->GetPersistence().WriteViewState(again);
    QzStateChunk* d = again->GetChunk(0);
    d->StartRead();
    ASSERT_TRUE(d->SeekIdentifier(0xA12312F5u));
    EXPECT_EQ(d->ReadInt(), 1);
    EXPECT_EQ(d->ReadInt(), 2);
    EXPECT_EQ(d->ReadObjectID(), b->GetID());
    QzDeleteObject(again);

    // A manager without chunks reads nothing.
    QzInterfaceObjectManager* empty = CreateQzInterfaceObjectManager();
    EXPECT_EQ(view->GetPersistence().ReadViewState(view->GetVectorWindow(), empty), 0);
    EXPECT_EQ(
        view->GetPersistence().ReadViewState(view->GetVectorWindow(), static_cast<QzInterfaceObjectManager*>(nullptr)),
        0);
    QzDeleteObject(empty);
}

TEST_F(Graphs, ACompositionSavedAndReopenedKeepsColumnLinksAndOrigin) {
    QzBeObject* first = CreateQzBeObject("First");
    QzBeObject* second = CreateQzBeObject("Second");
    QzBehavior* s1 = NewScript(first, "Walk");
    QzBehavior* s2 = NewScript(second, "Talk");
    view->GetScriptColumn().AddScript(s1, 0);
    view->GetScriptColumn().AddScript(s2, 0);
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_EQ(s1->AddSubBehavior(delayer), 0);
    view->GetScriptColumn().AddScript(delayer, 0);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    // Makes the column large enough for the origin (420, 60) set below. The restack must precede
    // the scroll, since it settles the positions.
    ScriptOf(GetNodeFromQzObject(s2))->SetHeight(3000.0f);
    AddGraphBehavior(GetNodeFromQzObject(s2), "Far", 4000.0f, 3000.0f, 100.0f, 60.0f);
    view->GetScriptColumn().RestackScripts(nullptr);
    VPointF at(420.0f, 60.0f);
    Window()->ScrollTo(&at, false, true);

    struct Drawn {
        std::string name;
        VPointF position;
    };
    // Walks the column in order and notes each script, followed by the building blocks directly
    // under it. Order, names and positions are thus compared together; other kinds of child node
    // are passed over.
    auto snapshot = [&]() {
        std::vector<Drawn> d;
        CUIKList* column = &view->GetScriptColumn().Scripts();
        for (int i = 0; i < column->GetCount(); ++i) {
            auto* n = static_cast<VNode*>(column->GetAt(i));
            d.push_back({ScriptOf(n)->GetQzBehavior()->GetName(), n->GetPosition()});
            for (int c = 0; c < n->GetChildCount(); ++c)
                if (IsVNodeKindOf(n->GetChild(c), VT_BEHAVIOR))
                    d.push_back({static_cast<VBehavior*>(n->GetChild(c)->GetObject())->GetQzBehavior()->GetName(),
                                 n->GetChild(c)->GetPosition()});
        }
        return d;
    };
    const std::vector<Drawn> before = snapshot();
    // The test makes no link itself; the one counted is there once the delayer is in the script's
    // graph.
    const int links = s1->GetSubBehaviorLinkCount();
    ASSERT_EQ(links, 1);

    // Save: the graphs and the view state go with the objects, through the
    // file plug-in, in the authoring application's interface mode.
    QzSetInterfaceMode(1);
    QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str());
    zelktest::TempDir dir;
    const std::string path = (dir / "two.qcp").string();
    // Must come before QzSave, because this is what puts the graphs into the chunks that the file
    // takes along. SaveEnd drops them, so it has to wait until the file is written.
    SendUINotification(UINotify::SaveBegin, nullptr, nullptr);
    QzInterfaceObjectManager* state = CreateQzInterfaceObjectManager();
    state->SetGuid(kSchematicEditorGuid);
    ASSERT_EQ(editor->SaveInterfaceData(state), 1);
    QzObjectArray saved;
    // The two owners bring their scripts into the file with them. The interface manager belongs to
    // neither, so it is listed itself; it carries the origin.
    for (QzObject* o : {static_cast<QzObject*>(first), static_cast<QzObject*>(second), static_cast<QzObject*>(state)})
        saved.InsertRear(o);
    ASSERT_EQ(QzSave(path.c_str(), nullptr, &saved, 0xFFFFFFFFu), 0);
    SendUINotification(UINotify::SaveEnd, nullptr, nullptr);
    QzDeleteObject(state);

    // New: the view and the objects go.
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    // Deleted from the inside out: the block, then the scripts, then their owners.
    for (QzObject* o : {static_cast<QzObject*>(delayer), static_cast<QzObject*>(s1), static_cast<QzObject*>(s2),
                        static_cast<QzObject*>(first), static_cast<QzObject*>(second)})
        QzDeleteObject(o);
    SendUINotification(UINotify::CompositionLoaded, nullptr, nullptr);
    ASSERT_EQ(view->GetScriptColumn().Scripts().GetCount(), 0);

    // Reopen.
    QzObjectArray* loaded = CreateQzObjectArray();
    ASSERT_EQ(QzLoad(path.c_str(), nullptr, loaded, 0xFFFFFFFFu), 0);
    // The column is built from the loaded objects here, so it already has its scripts when the
    // origin is read back further down.
    SendUINotification(UINotify::CompositionLoaded, nullptr, loaded);
    QzInterfaceObjectManager* back = nullptr;
    QzBehavior* walk = nullptr;
    for (int i = 0; i < loaded->GetCount(); ++i) {
        QzObject* o = loaded->PositionFind(i);
        if (o && QzIsChildClassOf(o, QZCID_INTERFACEOBJECTMANAGER)) back = static_cast<QzInterfaceObjectManager*>(o);
        // The name is tested for null before it is compared. "Walk" must match exactly, so a
        // script that came back marked "(invisible)" would not be found and the assertion on walk
        // would stop the test.
        if (o && o->GetName() && std::string(o->GetName()) == "Walk") walk = static_cast<QzBehavior*>(o);
    }
    ASSERT_NE(back, nullptr);
    ASSERT_NE(walk, nullptr);
    editor->LoadInterfaceData(back);
    const std::vector<Drawn> after = snapshot();
    // Asserted, not merely expected, because the loop indexes the new list by the old one's
    // length.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_FLOAT_EQ(after[i].position.x, before[i].position.x) << before[i].name;
        EXPECT_FLOAT_EQ(after[i].position.y, before[i].position.y) << before[i].name;
    }
    EXPECT_EQ(walk->GetSubBehaviorLinkCount(), links);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, 420.0f);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).y, 60.0f);
    EXPECT_EQ(Lines().find("(invisible)"), std::string::npos) << Lines();
    DeleteQzObjectArray(loaded);
    // The interface mode is global to the engine, so it is set back for the tests that follow.
    QzSetInterfaceMode(0);
}

}  // namespace
