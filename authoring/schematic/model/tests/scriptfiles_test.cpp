// Script files and their description side files: the side file's bytes and
// its reading, the side-file path, the sort of listed script files, the
// lookups of an object's shown script, and the saves and loads of behaviors
// and of the schematic selection through the real engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzPlugin.h"
#include "model_fixture.h"
#include "schematic/model/BehaviorDescription.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VScriptFiles.h"
#include "schematic/model/VShapes.h"
#include "zelktest/TestSupport.h"

using vtest::App;

namespace {

// A file that cannot be opened yields an empty string here, since the iterator then starts at its
// end.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of this statement and the next
// one can already read the bytes.
void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Builds a script element with a fresh graph behavior behind it and links both ways: the element
// learns its behavior, and SetNodeForQzObject lets the behavior be traced back to its node. The
// caller owns the returned node and must Release it; the optional out pointer is borrowed from
// that node.
VNode* MakeScriptNode(const char* name, VScript** element = nullptr) {
    auto* node = new VNode;
    auto* script = new VScript(9);
    node->SetObject(script);
    QzBehavior* b = CreateQzBehavior(name);
    b->UseGraph();
    script->SetQzObject(b);
    SetNodeForQzObject(b, node);
    if (element) *element = script;
    return node;
}

// Unlike MakeScriptNode, this sets no link from the behavior back to the node, so only the node
// leads to the behavior. The caller releases the node.
VNode* MakeBehaviorNode(QzBehavior* b) {
    auto* node = new VNode;
    auto* box = new VBehavior(1);
    node->SetObject(box);
    box->SetQzObject(b);
    box->SetRect(0, 0, 100, 60);
    box->Update();
    return node;
}

}  // namespace

TEST(BehaviorDescription, TheSideFileHoldsTheNumbersThenThreeLines) {
    zelktest::TempDir dir;
    const std::string script = (dir / "walk.qsc").string();
    BehaviorDescription out(script.c_str());
    out.classId = 41;
    out.version = 1.5f;
    out.name = "Walk";
    out.author = "";
    // The line break inside the description checks that it runs to the end of the file, while name
    // and author each take one line.
    out.description = "Moves\nforward";
    ASSERT_TRUE(out.Write());
    EXPECT_EQ(out.GetPath(), (dir / "walk.dsc").string());
    // The length 8 is passed because the numbers contain zero bytes that would end a plain C
    // string. The first four bytes are 0x29 = 41 in little-endian order; the next four are
    // 0x3FC00000, the float 1.5. The empty author still takes a line of its own, hence the two
    // newlines after "Walk".
    const std::string expected = std::string("\x29\0\0\0\0\0\xC0\x3F", 8) + "Walk\n\nMoves\nforward\n";
    EXPECT_EQ(Bytes(dir / "walk.dsc"), expected);

    // A second object reads the file back, so the values can only come from the disk and not from
    // the fields set above.
    BehaviorDescription in(script.c_str());
    ASSERT_TRUE(in.Read());
    EXPECT_EQ(in.classId, 41);
    EXPECT_FLOAT_EQ(in.version, 1.5f);
    EXPECT_EQ(in.name, "Walk");
    EXPECT_EQ(in.author, "");
    EXPECT_EQ(in.description, "Moves\nforward");
    EXPECT_EQ(in.GetFileTitle(), "walk");
}

// A side file that exists but stops early still reads successfully: fields past its end keep their
// initial values, class id 0, version -1 and empty texts. Only a file that cannot be found makes
// Read fail.
TEST(BehaviorDescription, ShortFilesLeaveTheFieldsTheyDoNotReach) {
    zelktest::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        int classId;
        float version;
        const char* name;
        const char* author;
        const char* description;
    };
    // The version bytes are little-endian floats: 0x3F800000 is 1.0 and 0x40000000 is 2.0. In the
    // third case the name ends with the file instead of a newline and is still taken whole.
    const Case cases[] = {
        {"empty", "", 0, -1.0f, "", "", ""},
        {"class id only", std::string("\x07\0\0\0", 4), 7, -1.0f, "", "", ""},
        {"a name without newline", std::string("\x01\0\0\0\0\0\x80\x3F", 8) + "Run", 1, 1.0f, "Run", "", ""},
        {"no description", std::string("\x02\0\0\0\0\0\0\x40", 8) + "A\nB\n", 2, 2.0f, "A", "B", ""},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / "s.dsc", c.bytes);
        // Each round needs a fresh description; a reused one would carry over fields from the case
        // before and hide a field the short file did not reach.
        BehaviorDescription d((dir / "s.qsc").string().c_str());
        ASSERT_TRUE(d.Read()) << c.what;
        EXPECT_EQ(d.classId, c.classId) << c.what;
        EXPECT_FLOAT_EQ(d.version, c.version) << c.what;
        EXPECT_EQ(d.name, c.name) << c.what;
        EXPECT_EQ(d.author, c.author) << c.what;
        EXPECT_EQ(d.description, c.description) << c.what;
    }
    BehaviorDescription missing((dir / "none.qsc").string().c_str());
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(missing.version, -1.0f);
}

TEST(BehaviorDescription, TheSidePathEndsInDscForTheLastThreeCharactersAndNeverTheScriptItself) {
    // The side path swaps the last three characters for "dsc" without looking for a dot: "/a/x.q"
    // loses "x.q" and becomes "/a/dsc", "/a.b/plain" becomes "/a.b/pldsc", and "ab", being shorter
    // than three, becomes just "dsc". The title does look for the extension, but a dot in a folder
    // name, as in "/a.b/plain", does not cut it.
    struct Case {
        const char* script;
        const char* side;
        const char* title;
    } cases[] = {
        {"/a/walk.qsc", "/a/walk.dsc", "walk"}, {"/a/x.q", "/a/dsc", "x"},
        {"/a.b/plain", "/a.b/pldsc", "plain"},  {"ab", "dsc", "ab"},
        {"/a/x.dsc", "/a/x.dsc", "x"},
    };
    for (const Case& c : cases) {
        BehaviorDescription d(c.script);
        EXPECT_EQ(d.GetPath(), c.side) << c.script;
        EXPECT_EQ(d.GetFileTitle(), c.title) << c.script;
    }
    // A script named ".dsc" would be overwritten by its own description.
    zelktest::TempDir dir;
    // Here the script path and its side path are the same string, so both Write and Read must
    // refuse, and the script's bytes must stay as they were.
    const std::filesystem::path self = dir / "x.dsc";
    WriteBytes(self, "script bytes");
    BehaviorDescription d(self.string().c_str());
    d.name = "Overwrite";
    EXPECT_FALSE(d.Write());
    EXPECT_FALSE(d.Read());
    EXPECT_EQ(Bytes(self), "script bytes");
}

// Compare takes the column number as its second argument and answers negative, zero or positive as
// a sort callback would. Each pair of fields below is set so that one column can be told from
// another.
TEST(BehaviorDescription, CompareSortsEachColumnThreeWays) {
    BehaviorDescription a("/s/Alpha.qsc"), b("/s/beta.qsc");
    a.version = 1.0f;
    b.version = 2.0f;
    a.author = "zed";
    b.author = "Adam";
    a.description = "same";
    b.description = "SAME";
    a.classId = 41;  // 3D object
    b.classId = 34;  // camera
    // The names were left empty, so column 0 can only be ordering these two by their file paths:
    // Alpha before beta.
    EXPECT_LT(a.Compare(b, 0), 0);
    EXPECT_GT(b.Compare(a, 0), 0);
    // Column 3 ignores case, so "same" and "SAME" tie; column 5 puts "zed" after "Adam".
    EXPECT_EQ(a.Compare(b, 3), 0);
    EXPECT_GT(a.Compare(b, 5), 0);
    // Versions: newer first, equal versions equal, and antisymmetric.
    EXPECT_GT(a.Compare(b, 4), 0);
    EXPECT_LT(b.Compare(a, 4), 0);
    EXPECT_EQ(a.Compare(a, 4), 0);
    // Column 2 and the unknown column 9 both answer equal for these two, so sorting by them leaves
    // the pair unordered.
    EXPECT_EQ(a.Compare(b, 2), 0);
    EXPECT_EQ(a.Compare(b, 9), 0);
    // Classes by their names, either way round.
    EXPECT_NE(a.Compare(b, 1), 0);
    // Swapping the operands must flip the sign, or a sort could give inconsistent results. The
    // check does not fix which class name comes first, only that the two directions agree.
    EXPECT_EQ(a.Compare(b, 1) > 0, b.Compare(a, 1) < 0);
    b.classId = 41;
    EXPECT_EQ(a.Compare(b, 1), 0);
}

// A script counts as shown when it has an element and that element's graph is not hidden. The
// three behaviors cover each state: no element at all, an element with a hidden graph, and an
// element with a shown one.
TEST(ScriptLookup, OnlyScriptsWhoseGraphIsShownCount) {
    App app;
    QzBeObject* owner = CreateQzBeObject("owner");
    QzBehavior* unshown = CreateQzBehavior("unshown");
    VScript* hiddenElement = nullptr;
    VScript* shownElement = nullptr;
    VNode* hidden = MakeScriptNode("hidden", &hiddenElement);
    VNode* shown = MakeScriptNode("shown", &shownElement);
    hiddenElement->SetGraphHidden(true);
    EXPECT_EQ(GetFirstShownScript(owner), nullptr);
    // The two scripts that do not count are added first, so the lookup has to pass over them to
    // reach the shown one instead of stopping at the first script.
    owner->AddScript(unshown);
    owner->AddScript(hiddenElement->GetQzBehavior());
    EXPECT_EQ(GetFirstShownScript(owner), nullptr);
    owner->AddScript(shownElement->GetQzBehavior());
    EXPECT_EQ(GetFirstShownScript(owner), shownElement->GetQzBehavior());

    // An object that is not a script, or null, answers false, so false does not by itself mean
    // that a graph is shown. A behavior without any element answers true, just as a hidden one
    // does.
    EXPECT_FALSE(IsScriptGraphHidden(owner));
    EXPECT_FALSE(IsScriptGraphHidden(nullptr));
    EXPECT_TRUE(IsScriptGraphHidden(unshown));
    EXPECT_TRUE(IsScriptGraphHidden(hiddenElement->GetQzBehavior()));
    EXPECT_FALSE(IsScriptGraphHidden(shownElement->GetQzBehavior()));
    EXPECT_EQ(GetFirstShownScript(unshown), nullptr);
    hidden->Release();
    shown->Release();
}

// Fixture for saves and loads through the real engine. The App member is built before SetUp runs,
// so the engine exists when the plug-ins are parsed; the temporary folder lasts for the whole
// test.
class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
        // Clearing the log makes the box counts in each test cover that test's own messages. The
        // hooks are kept here, before a test body can replace them.
        WinClearMessageBoxLog();
        saved_ = GetVScriptFileHooks();
    }
    // Hooks outlive a test unless they are put back. RecordingSave left in place would write
    // through theSeen, which is null again once its test has ended.
    void TearDown() override { SetVScriptFileHooks(saved_); }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const WinMessageBoxRecord& r : WinMessageBoxLog()) texts.push_back(r.text);
        return texts;
    }
    App app;
    zelktest::TempDir dir;
    VScriptFileHooks saved_;
};

// What the save saw: the objects in order, and each behavior's flags and
// whether it carried its geometry.
struct SeenSave {
    std::vector<QZ_ID> ids;
    // Flags and chunks get entries for behaviors alone, while ids gets one for each object, so the
    // indices differ. With a local saved first and a behavior second, the behavior is ids[1] but
    // flags[0] and chunks[0].
    std::vector<QZ_BEHAVIOR_FLAGS> flags;
    std::vector<bool> chunks;
    std::vector<QZ_ID> described;
};
// The hook functions take no context argument, so they find their record here. It must point to a
// live SeenSave before either hook can run.
SeenSave* theSeen = nullptr;

// Records the state at the moment of saving, then hands the same objects to the engine and returns
// its code. The file is therefore really written, and the test can load it again afterwards.
QZERROR RecordingSave(const char* fileName, QzObjectArray* objects) {
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        theSeen->ids.push_back(o->GetID());
        // The class id check guards the casts below, because the list can also hold parameters
        // such as locals.
        if (o->GetClassID() == QZCID_BEHAVIOR) {
            theSeen->flags.push_back(static_cast<QzBehavior*>(o)->GetFlags());
            theSeen->chunks.push_back(static_cast<QzBehavior*>(o)->GetInterfaceChunk() != nullptr);
        }
    }
    return QzSave(fileName, nullptr, objects, 0xFFFFFFFFu);
}

void RecordingDescribe(QZ_ID behavior, const char*) { theSeen->described.push_back(behavior); }

TEST_F(ScriptFiles, ASavedScriptKeepsNeitherItsChunkNorNewFlags) {
    VScript* element = nullptr;
    VNode* node = MakeScriptNode("Saved Script", &element);
    QzBehavior* script = element->GetQzBehavior();
    const QZ_BEHAVIOR_FLAGS before = script->GetFlags();
    VirtualArray selection(4);
    // The selection holds node ids packed into words, not pointers; the save looks the nodes up by
    // id.
    selection.Append(UIKWord(node->GetID()));
    const std::string file = (dir / "one.qsc").string();
    EXPECT_EQ(VManager::SaveSelectionToFile(&selection, file.c_str()), QZ_OK);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The geometry chunk is attached for the save and must be gone afterwards, and the flags must
    // match the value taken before it.
    EXPECT_EQ(script->GetInterfaceChunk(), nullptr);
    EXPECT_EQ(script->GetFlags(), before);
    EXPECT_TRUE(BoxTexts().empty());
    // A null selection is refused with -1001, unlike a selection with nothing to save, which
    // answers QZ_OK and just leaves no file.
    EXPECT_EQ(VManager::SaveSelectionToFile(nullptr, file.c_str()), -1001);
    // A selection with nothing to save (no behavior nor script) writes no file.
    auto* comment = new VNode;
    comment->SetObject(new VRectangle(1));
    VirtualArray none(4);
    none.Append(UIKWord(comment->GetID()));
    const std::string empty = (dir / "none.qsc").string();
    EXPECT_EQ(VManager::SaveSelectionToFile(&none, empty.c_str()), QZ_OK);
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_TRUE(BoxTexts().empty());
    comment->Release();
    node->Release();
}

TEST_F(ScriptFiles, ALocalFeedingABehaviorIsSavedBeforeItWithTheTopFlagOnlyMeanwhile) {
    SeenSave seen;
    theSeen = &seen;
    VScriptFileHooks hooks;
    hooks.save = RecordingSave;
    hooks.describe = RecordingDescribe;
    SetVScriptFileHooks(hooks);

    QzBehavior* fed = CreateQzBehavior("Fed");
    QzParameterIn* in = fed->CreateInputParameter("speed", QZPARAM_INTEGER);
    QzParameterLocal* local = CreateQzParameterLocal("Local Speed", QZPARAM_INTEGER);
    ASSERT_EQ(in->SetDirectSource(local), QZ_OK);
    // The bit is cleared first so that finding it set inside the save hook proves that the save
    // raised it. Were it set already, the later comparison with the flags before would prove
    // nothing.
    fed->SetFlags(fed->GetFlags() & ~0x4000u);
    const QZ_BEHAVIOR_FLAGS before = fed->GetFlags();
    VNode* behavior = MakeBehaviorNode(fed);
    VNode* script = MakeScriptNode("Other Script");
    VNode* comment = new VNode;  // ids of other nodes are passed over
    VirtualArray selection(4);
    for (VNode* n : {comment, behavior, script}) selection.Append(UIKWord(n->GetID()));
    // An id that belongs to no node made here must be skipped without failing the save.
    selection.Append(UIKWord(999999));

    const std::string file = (dir / "sel.qsc").string();
    EXPECT_EQ(VManager::SaveSelectionToFile(&selection, file.c_str()), QZ_OK);
    // Three objects come from four selected ids: the local, which was not selected but feeds the
    // input, the behavior and the script. The local has to precede the behavior that reads it.
    ASSERT_EQ(seen.ids.size(), 3u);
    EXPECT_EQ(seen.ids[0], local->GetID());
    EXPECT_EQ(seen.ids[1], fed->GetID());
    EXPECT_EQ(seen.flags[0] & 0x4000u, 0x4000u);
    EXPECT_TRUE(seen.chunks[0]);
    EXPECT_TRUE(seen.chunks[1]);
    EXPECT_EQ(fed->GetFlags(), before);
    EXPECT_EQ(fed->GetInterfaceChunk(), nullptr);
    // The information dialog shows once, for the first behavior handled.
    EXPECT_EQ(seen.described, std::vector<QZ_ID>{fed->GetID()});

    // The saved file brings the behavior back fed by its local.
    QzObjectArray* loaded = CreateQzObjectArray();
    ASSERT_EQ(QzLoad(file.c_str(), nullptr, loaded, 0xFFFFFFFFu), QZ_OK);
    QzObject* copy = nullptr;
    // The loaded behavior is found by name, with the original excluded by pointer since it bears
    // the same name.
    for (loaded->Reset(); !loaded->EndOfList(); loaded->Next())
        if (QzObject* o = loaded->GetData(); o != fed && o->GetName() && std::string(o->GetName()) == "Fed") copy = o;
    ASSERT_NE(copy, nullptr);
    QzParameterIn* copiedInput = static_cast<QzBehavior*>(copy)->GetInputParameter(0);
    ASSERT_NE(copiedInput, nullptr);
    ASSERT_NE(copiedInput->GetRealSource(), nullptr);
    // The copy must be fed by a new local brought in from the file, not be tied to the original
    // one still in memory.
    EXPECT_NE(copiedInput->GetRealSource(), local);
    EXPECT_EQ(copiedInput->GetRealSource()->GetClassID(), QZCID_PARAMETERLOCAL);
    EXPECT_EQ(std::string(copiedInput->GetRealSource()->GetName()), "Local Speed");
    DeleteQzObjectArray(loaded);
    for (VNode* n : {comment, behavior, script}) n->Release();
    // The record lives on this test's stack, so the global pointer must not outlast it.
    theSeen = nullptr;
}

TEST_F(ScriptFiles, FailedSavesAndLoadsAnswerTheEnginesCode) {
    VNode* script = MakeScriptNode("Script");
    VirtualArray selection(2);
    selection.Append(UIKWord(script->GetID()));
    // No plug-in saves ".xyz".
    const std::string bad = (dir / "s.xyz").string();
    EXPECT_EQ(VManager::SaveSelectionToFile(&selection, bad.c_str()), QZERR_NOSAVEPLUGIN);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the error text after it open.
    EXPECT_EQ(BoxTexts()[0].rfind("Save level:: error ", 0), 0u);
    // The temporary geometry is removed even when the engine refuses the save.
    EXPECT_EQ(static_cast<VScript*>(script->GetObject())->GetQzBehavior()->GetInterfaceChunk(), nullptr);

    QzBehavior* lone = CreateQzBehavior("Lone");
    VNode* behavior = MakeBehaviorNode(lone);
    // The single save accepts only a behavior node; a script node is turned away with -1001 before
    // the file type matters, since the same path gives the plug-in error for a behavior.
    EXPECT_EQ(VManager::SaveBehaviorToFile(script, bad.c_str()), -1001);
    EXPECT_EQ(VManager::SaveBehaviorToFile(behavior, bad.c_str()), QZERR_NOSAVEPLUGIN);
    const std::string good = (dir / "lone.qsc").string();
    EXPECT_EQ(VManager::SaveBehaviorToFile(behavior, good.c_str()), QZ_OK);
    // The single save leaves the geometry on the behavior.
    EXPECT_NE(lone->GetInterfaceChunk(), nullptr);
    behavior->Release();
    script->Release();
}

// Keeps the object count of each notification received. It treats the data as an object array, so
// it suits only notifications that carry one; null data is stored as -1 to tell it from an empty
// array, stored as 0.
class Heard : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        auto* array = static_cast<QzObjectArray*>(n->GetData());
        counts.push_back(array ? array->GetCount() : -1);
        return 0;
    }
    std::vector<int> counts;
};

TEST_F(ScriptFiles, ALoadAnnouncesWhatItBroughtEvenWhenRefused) {
    Heard heard;
    app.center->AddObserver(&heard, 0);
    auto* manager = new VManager;
    const std::filesystem::path broken = dir / "broken.qsc";
    WriteBytes(broken, "not a script file at all");
    const int refused = manager->LoadScriptFile(broken.string().c_str());
    EXPECT_LT(refused, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Can't Load Behavior error " + std::to_string(refused));
    // The refused load still sends its notification, with an empty array, so observers must cope
    // with a count of 0.
    EXPECT_EQ(heard.counts, std::vector<int>{0});

    QzBehavior* saved = CreateQzBehavior("Saved");
    VNode* node = MakeBehaviorNode(saved);
    const std::string file = (dir / "good.qsc").string();
    ASSERT_EQ(VManager::SaveBehaviorToFile(node, file.c_str()), QZ_OK);
    EXPECT_EQ(manager->LoadScriptFile(file.c_str()), QZ_OK);
    // The second load adds one entry for the one behavior in the file; the 0 is still there from
    // the refused load.
    EXPECT_EQ(heard.counts, (std::vector<int>{0, 1}));
    // The observer is a local object and would be gone before the fixture's notification center,
    // so it has to be removed first.
    app.center->RemoveObserver(&heard);
    node->Release();
    manager->Release();
}
