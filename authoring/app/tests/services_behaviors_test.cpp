// Attaching building blocks and saved behaviors to objects, over the
// engine with the general building blocks and the file plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzPlugin.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/SaveObjectFile.h"
#include "services_fixture.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKResult.h"
#include "uikit_fake_app.h"
#include "zelktest/TestSupport.h"

using apptest::ObjectsTest;

namespace {

// Drives the helpers that attach building blocks and saved behavior files to objects, and checks
// what ends up in the scripts. The fixture loads the building blocks and plug-ins, replaces the
// parameters dialog with a hook that records ids in `dialogs` and replies through `answer`, and
// keeps an observer on id 15 that gives a new behavior's inputs their local sources. A test builds
// its source with Block or File, calls a helper, then compares scripts, input values, recorded
// dialogs, notifications, the level's modified flag and the log lines. Hook and observer live as
// long as one test: SetUp installs them after the engine is ready, and TearDown removes them
// before the engine objects go.
class BehaviorsTest : public ObjectsTest {
protected:
    // Saves the behaviors to a file of objects, then destroys them: only the
    // file holds them when the test loads it.
    static void SaveAndDestroy(const std::string& path, std::initializer_list<QzBehavior*> behaviors) {
        // The array merely lists the behaviors for SaveObjectFile, so they have to stay alive
        // until the save has returned.
        QzObjectArray* saved = CreateQzObjectArray();
        for (QzBehavior* b : behaviors) saved->InsertRear(b);
        // SaveObjectFile is handed a writable character pointer, which a const string cannot give;
        // hence the local copy.
        std::string file = path;
        // A fatal assertion leaves this helper but not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(SaveObjectFile(file.data(), nullptr, saved, kSaveAllFlags), 0);
        // With the originals gone, a later lookup by name can find nothing but what the load
        // produced.
        for (QzBehavior* b : behaviors) QzDestroyObject(b);
        DeleteQzObjectArray(saved);
    }
    void SetUp() override {
        ObjectsTest::SetUp();
        // Block looks names up in the prototype declaration list, so the building blocks must be
        // parsed before a test asks for one.
        ASSERT_EQ(QzParseDll((zelktest::BinDir() / "BuildingBlocks").string().c_str()), 0);
        ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
        // The hook stands in for the dialog window. While `answer` is empty it replies IDOK, so a
        // test that does not care about the dialog accepts the values as they are.
        previous_ = SetBehaviorParametersDialog([this](QzBehavior* b, QzBeObject* o, QzBehavior* s, CWnd*) {
            // Ids are recorded instead of pointers because a behavior may be destroyed after a
            // cancel; its id can still be passed to QzGetObject to prove that.
            dialogs.push_back({b ? b->GetID() : 0, o ? o->GetID() : 0, s ? s->GetID() : 0});
            return answer ? answer(b) : IDOK;
        });
        // Cleared so that a test reading 1 later knows its own call set the flag.
        SetLevelModified(0);
        // As the schematic editor does when it hears of a new behavior:
        // each input gets a local source holding its default value.
        schematic_.during = [](CUIKNotification* n) {
            // The notification carries the new behavior itself as its data. A null payload ends
            // the loop at once, because the loop condition tests `b` first.
            auto* b = static_cast<QzBehavior*>(n->GetData());
            for (int i = 0; b && i < b->GetInputParameterCount(); ++i) {
                QzParameterIn* in = b->GetInputParameter(i);
                // An input that already has a source keeps it. Without this step InputValue would
                // give -1 and SetInputValue would fail, since both work on the input's direct
                // source.
                if (in && !in->GetDirectSource())
                    in->SetDirectSource(b->CreateLocalParameter(in->GetName(), in->GetType()));
            }
        };
        // Id 15 is the one the tests' own recorders use to count additions.
        app.center->AddObserver(&schematic_, 15);
    }
    // Takes down in reverse: observer, dialog hook, entity references, and the base fixture last.
    // The recorder and the lambda's `this` belong to the fixture, so neither may stay registered
    // beyond it.
    void TearDown() override {
        app.center->RemoveObserver(&schematic_);
        SetBehaviorParametersDialog(previous_);
        for (CUIKEntity* e : entities_) e->Release();
        ObjectsTest::TearDown();
    }
    // A building block of the list, as the building-block view gives it.
    CUIKEntity* Block(const char* name) {
        QzObject* declaration = QzGetPrototypeDeclarationList()->NameFind(name);
        // Non-fatal because a fatal assertion cannot be used in a function that returns a value;
        // on failure the entity is still made, with a null declaration.
        EXPECT_NE(declaration, nullptr) << name;
        auto* e = new CUIKEntity(QZCID_OBJECTDECLARATION, name, "", declaration);
        // The fixture keeps the reference and releases it in TearDown, so tests must not release
        // what Block or File returns.
        entities_.push_back(e);
        return e;
    }
    CUIKEntity* File(const std::string& path) {
        // A saved file is described by its path and the class id QZCID_BEHAVIOR, with no engine
        // object behind it, unlike an entity from Block.
        auto* e = new CUIKEntity(QZCID_BEHAVIOR, "saved", path.c_str(), nullptr);
        entities_.push_back(e);
        return e;
    }
    // Reads through the input to its direct source. The answer is -1 when the input or its source
    // is missing, which lets a test tell that apart from a stored 0.
    static int InputValue(QzBehavior* b, int index) {
        QzParameterIn* in = b->GetInputParameter(index);
        QzParameterOut* source = in ? in->GetDirectSource() : nullptr;
        int value = -1;
        if (source) source->GetValue(&value);
        return value;
    }
    // Writes into the source, not the input. It passes the address of an int, so it suits sources
    // that hold an int-sized value.
    static void SetInputValue(QzBehavior* b, int index, int value) {
        QzParameterIn* in = b->GetInputParameter(index);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(in->GetDirectSource(), nullptr);
        in->GetDirectSource()->SetValue(&value);
    }
    // Null covers three cases at once: no first script, an empty script, or more than one block in
    // it. A single ASSERT_NE on the result therefore also proves the count.
    static QzBehavior* OnlyBlock(QzBeObject* object) {
        QzBehavior* script = object->GetScript(0);
        return script && script->GetSubBehaviorCount() == 1 ? script->GetSubBehavior(0) : nullptr;
    }

    // One call of the parameters dialog. An id of 0 means the hook was given a null pointer for
    // that argument.
    struct Opened {
        QZ_ID behavior, object, script;
    };
    std::vector<Opened> dialogs;
    std::function<int(QzBehavior*)> answer;

private:
    uiktest::Recorder schematic_;
    BehaviorParametersHook previous_;
    std::vector<CUIKEntity*> entities_;
};

}  // namespace

// Starts with an object that has no script, so the first block forces one to be made, named after
// the object: "Bare" gives "Bare script".
TEST_F(BehaviorsTest, ABuildingBlockGoesIntoTheFirstScriptOrANewOne) {
    uiktest::Recorder added;
    app.center->AddObserver(&added, 15);
    Qz3dEntity* bare = CreateQz3dEntity("Bare");
    // The 0 after the script argument is the edit switch: no dialog may open, which the check on
    // `dialogs` confirms.
    ASSERT_EQ(AddBehaviorToObject(Block("Rotate"), bare, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_EQ(bare->GetScriptCount(), 1);
    EXPECT_STREQ(bare->GetScript(0)->GetName(), "Bare script");
    QzBehavior* rotate = OnlyBlock(bare);
    ASSERT_NE(rotate, nullptr);
    EXPECT_STREQ(rotate->GetName(), "Rotate");
    // One notification for one block, although a script was created along the way.
    EXPECT_EQ(added.heard, 1);
    EXPECT_EQ(IsLevelModified(), 1);
    EXPECT_TRUE(dialogs.empty());

    // A given script is used, else the first one.
    QzBehavior* chosen = CreateScriptOnObject(bare);
    ASSERT_EQ(AddBehaviorToObject(Block("Timer"), bare, chosen, 0, nullptr, nullptr), 0);
    EXPECT_EQ(chosen->GetSubBehaviorCount(), 1);
    // Rotate remains alone in the first script and Timer is alone in the chosen one, 1 + 1 = 2.
    // Timer landing in both would give 3.
    EXPECT_EQ(bare->GetScript(0)->GetSubBehaviorCount() + chosen->GetSubBehaviorCount(), 2);

    // Missing arguments and entities that are no behavior source.
    EXPECT_EQ(AddBehaviorToObject(nullptr, bare, nullptr, 0, nullptr, nullptr), UIKResult::NothingDone);
    EXPECT_EQ(AddBehaviorToObject(Block("Timer"), nullptr, nullptr, 0, nullptr, nullptr), UIKResult::NothingDone);
    // Its class id is neither a declaration nor a behavior. The helper answers 0 here, not
    // NothingDone as for a missing argument, but it must leave the level unmodified.
    auto* notSource = new CUIKEntity(QZCID_3DENTITY, "box", "", bare);
    // The additions above set the flag, so it has to be cleared before it can show that nothing
    // happened.
    SetLevelModified(0);
    EXPECT_EQ(AddBehaviorToObject(notSource, bare, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(IsLevelModified(), 0);
    // Made by hand and not through Block, so the fixture does not know it and the test gives up
    // the reference itself.
    notSource->Release();
    app.center->RemoveObserver(&added, 15);
}

TEST_F(BehaviorsTest, TheDialogOpensForTheFirstTargetOnlyAndTheOthersTakeItsValues) {
    // Runs inside AddBehaviorToObjects while the dialog would be open. The input needs its source
    // by then, so the addition must be announced before the dialog is called.
    answer = [](QzBehavior* b) {
        SetInputValue(b, 0, 7);
        return IDOK;
    };
    QzObjectArray* targets = CreateQzObjectArray();
    std::vector<Qz3dEntity*> boxes;
    for (const char* name : {"One", "Two", "Three"}) {
        boxes.push_back(CreateQz3dEntity(name));
        targets->InsertRear(boxes.back());
    }
    EXPECT_EQ(AddBehaviorToObjects(Block("Parameter Setter"), targets, 1), 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].object, boxes[0]->GetID());
    // The boxes start without scripts, so this also shows that the script made for the first box
    // is the one passed to the dialog.
    EXPECT_EQ(dialogs[0].script, boxes[0]->GetScript(0)->GetID());
    for (Qz3dEntity* box : boxes) {
        QzBehavior* setter = OnlyBlock(box);
        ASSERT_NE(setter, nullptr) << box->GetName();
        EXPECT_EQ(InputValue(setter, 0), 7) << box->GetName();
    }

    // Without edit nothing asks and the values stay the block's own.
    dialogs.clear();
    Qz3dEntity* plain = CreateQz3dEntity("Plain");
    targets->Clear();
    targets->InsertRear(plain);
    EXPECT_EQ(AddBehaviorToObjects(Block("Parameter Setter"), targets, 0), 0);
    EXPECT_TRUE(dialogs.empty());
    ASSERT_NE(OnlyBlock(plain), nullptr);
    // `answer` still writes 7, so a dialog opened by mistake would leave 7 here. 0 also rules out
    // the missing source that would give -1.
    EXPECT_EQ(InputValue(OnlyBlock(plain), 0), 0);

    EXPECT_EQ(AddBehaviorToObjects(nullptr, targets, 1), UIKResult::NothingDone);
    EXPECT_EQ(AddBehaviorToObjects(Block("Timer"), nullptr, 1), UIKResult::NothingDone);
    DeleteQzObjectArray(targets);
}

// Follows a cancelled dialog to its end: the block is already attached and announced when the
// answer comes, so it has to be taken out again and announced as gone.
TEST_F(BehaviorsTest, ACancelledDialogDeletesTheNewBehaviorWithNotifications) {
    answer = [](QzBehavior*) { return IDCANCEL; };
    std::vector<std::string> log;
    uiktest::Recorder heard(&log);
    // One recorder under three ids writes to one log, so the log keeps the order across the
    // different notifications.
    for (UINT id : {7u, 15u, 21u}) app.center->AddObserver(&heard, id);
    Qz3dEntity* box = CreateQz3dEntity("Box");
    QzObjectArray* created = CreateQzObjectArray();
    // Cancelling counts as a normal outcome: the answer is 0 even though no block is left.
    EXPECT_EQ(AddBehaviorToObject(Block("Rotate"), box, nullptr, 1, created, nullptr), 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(QzGetObject(dialogs[0].behavior), nullptr);
    // The script created to hold the block is not undone; it stays on the box, empty.
    EXPECT_EQ(box->GetScript(0)->GetSubBehaviorCount(), 0);
    // The created list keeps its place, emptied.
    ASSERT_EQ(created->GetCount(), 1);
    EXPECT_EQ(created->PositionFind(0), nullptr);
    // The addition is heard first on 15; 7 and 21 follow as the cancelled behavior is removed.
    EXPECT_EQ(log, (std::vector<std::string>{"r:15", "r:7", "r:21"}));
    DeleteQzObjectArray(created);
    app.center->RemoveObserver(&heard);
}

TEST_F(BehaviorsTest, ASetOfSourcesSkipsWhatIsNoBehaviorSource) {
    Qz3dEntity* box = CreateQz3dEntity("Box");
    CUIKEntitySet set;
    // Three entries of which two are sources: the object in the middle must be passed over without
    // stopping the Timer after it.
    set.AddEntity(Block("Rotate"));
    set.AddObject(box);  // an object, no source
    set.AddEntity(Block("Timer"));
    EXPECT_EQ(AddBehaviorsToObject(&set, box, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_NE(box->GetScript(0), nullptr);
    // The box had no script. The first block creates one and the second joins it, which gives one
    // script with two blocks.
    EXPECT_EQ(box->GetScript(0)->GetSubBehaviorCount(), 2);

    QzObjectArray* targets = CreateQzObjectArray();
    Qz3dEntity* a = CreateQz3dEntity("A");
    Qz3dEntity* b = CreateQz3dEntity("B");
    targets->InsertRear(a);
    targets->InsertRear(b);
    EXPECT_EQ(AddBehaviorsToObjects(&set, targets, 0), 0);
    // Two targets times two usable sources: each box ends with both blocks in its own first
    // script.
    for (Qz3dEntity* e : {a, b}) EXPECT_EQ(e->GetScript(0)->GetSubBehaviorCount(), 2) << e->GetName();
    EXPECT_EQ(AddBehaviorsToObjects(nullptr, targets, 0), UIKResult::NothingDone);
    EXPECT_EQ(AddBehaviorsToObjects(&set, nullptr, 0), UIKResult::NothingDone);
    EXPECT_EQ(AddBehaviorsToObject(nullptr, box, nullptr, 0, nullptr, nullptr), UIKResult::NothingDone);
    DeleteQzObjectArray(targets);
}

TEST_F(BehaviorsTest, CopyInputParameterValuesNeedsEqualCountsAndCopiesPairsWithBothSources) {
    Qz3dEntity* box = CreateQz3dEntity("Box");
    // The same list collects the four blocks over four calls. New entries go to the end, so
    // positions 0 to 3 follow the order of the names in the loop.
    QzObjectArray* made = CreateQzObjectArray();
    for (const char* name : {"Parameter Setter", "Parameter Setter", "Rotate", "Rotate"})
        ASSERT_EQ(AddBehaviorToObject(Block(name), box, nullptr, 0, made, nullptr), 0);
    ASSERT_EQ(made->GetCount(), 4);
    auto* setterA = static_cast<QzBehavior*>(made->PositionFind(0));
    auto* setterB = static_cast<QzBehavior*>(made->PositionFind(1));
    auto* rotateA = static_cast<QzBehavior*>(made->PositionFind(2));
    auto* rotateB = static_cast<QzBehavior*>(made->PositionFind(3));

    SetInputValue(setterA, 0, 12);
    // The destination comes first and the source second, so 12 travels from setterA to setterB.
    EXPECT_EQ(CopyInputParameterValues(setterB, setterA), 0);
    EXPECT_EQ(InputValue(setterB, 0), 12);

    // A new value in the source makes a wrong copy visible: setterB must still read 12 and not 99
    // after the refused calls.
    SetInputValue(setterA, 0, 99);
    EXPECT_EQ(CopyInputParameterValues(rotateA, setterA), UIKResult::NothingDone);
    EXPECT_EQ(CopyInputParameterValues(setterB, rotateA), UIKResult::NothingDone);
    EXPECT_EQ(InputValue(setterB, 0), 12);
    EXPECT_EQ(CopyInputParameterValues(nullptr, setterA), UIKResult::NothingDone);
    EXPECT_EQ(CopyInputParameterValues(setterB, nullptr), UIKResult::NothingDone);
    // The cast hides from the compiler that a box is no behavior, so the refusal has to come from
    // a check at run time.
    EXPECT_EQ(CopyInputParameterValues(reinterpret_cast<QzBehavior*>(box), setterA), UIKResult::NothingDone);

    // A source of another type stays as it is, even one the engine could
    // copy into (a Boolean is an Integer).
    QzParameterManager* types = QzGetParameterManager();
    ASSERT_EQ(setterA->GetInputParameter(0)->GetDirectSource()->GetType(), types->ParameterNameToType("Integer"));
    QzParameterOut* flag = setterB->CreateLocalParameter("Flag", types->ParameterNameToType("Boolean"));
    setterB->GetInputParameter(0)->SetDirectSource(flag);
    SetInputValue(setterB, 0, 1);
    // The call still answers 0: a pair whose types differ is passed over and is no failure.
    // setterA holds 99, so the 1 that stays in the flag shows that nothing was written.
    EXPECT_EQ(CopyInputParameterValues(setterB, setterA), 0);
    EXPECT_EQ(InputValue(setterB, 0), 1);

    // A pair of which only one has a source is skipped; the others copy.
    QzParameterIn* axisB = rotateB->GetInputParameter(0);
    ASSERT_NE(axisB->GetDirectSource(), nullptr);
    axisB->SetDirectSource(nullptr);
    EXPECT_EQ(CopyInputParameterValues(rotateB, rotateA), 0);
    // The copy does not make up a source for an input that has none.
    EXPECT_EQ(axisB->GetDirectSource(), nullptr);
    DeleteQzObjectArray(made);
}

// A behavior the given script refuses (its owner, a scene, is no entity) is
// reported and destroyed, and the warning follows the one that was added.
TEST_F(BehaviorsTest, ABehaviorTheScriptRefusesIsReportedAndDestroyed) {
    zelktest::TempDir dir;
    const std::string path = (dir / "two.qsc").string();
    {
        // Both fit the box, but the script they are meant for belongs to a scene, which takes
        // behaviors for QZCID_BEOBJECT and not those for QZCID_3DENTITY.
        QzBehavior* any = CreateQzBehavior("Any Object");
        any->SetCompatibleClassID(QZCID_BEOBJECT);
        QzBehavior* entities = CreateQzBehavior("Entities Only");
        entities->SetCompatibleClassID(QZCID_3DENTITY);
        ASSERT_NO_FATAL_FAILURE(SaveAndDestroy(path, {any, entities}));
    }
    Qz3dEntity* box = CreateQz3dEntity("Box");
    QzScene* scene = CreateQzScene("Scene");
    QzBehavior* script = CreateQzBehavior("Scene Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    ASSERT_EQ(scene->AddScript(script), QZ_OK);
    // Reads off the lines logged so far, so that the comparison below sees the ones from this call
    // alone.
    NewLines();
    // The object and the script's owner differ on purpose: the box would accept both behaviors, so
    // the refusal comes from the script.
    EXPECT_EQ(AddBehaviorFileToObject(path.c_str(), box, script, 0, nullptr, nullptr), 0);
    ASSERT_EQ(script->GetSubBehaviorCount(), 1);
    EXPECT_STREQ(script->GetSubBehavior(0)->GetName(), "Any Object");
    EXPECT_EQ(QzGetObjectByNameAndClass("Entities Only", QZCID_BEHAVIOR), nullptr);
    EXPECT_EQ(NewLines(),
              (std::vector<std::string>{"Incompatible Class, cannot add behavior <Entities Only> to Object <Box>",
                                        "Warning : Some Incompatible Behaviors Found !"}));
}

// A saved file of behaviors: a script for any object, one behavior that
// fits, one that fits none but can act on a target, and one that neither
// fits nor takes a target.
TEST_F(BehaviorsTest, ABehaviorFileAttachesItsScriptFirstAndDestroysWhatCannotBeAttached) {
    zelktest::TempDir dir;
    const std::string path = (dir / "saved.qsc").string();
    {
        QzBehavior* script = CreateQzBehavior("Saved Script");
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->SetCompatibleClassID(QZCID_BEOBJECT);
        QzBehavior* fits = CreateQzBehavior("Fits");
        fits->SetCompatibleClassID(QZCID_BEOBJECT);
        QzBehavior* targeted = CreateQzBehavior("Targeted");
        targeted->SetCompatibleClassID(QZCID_CAMERA);
        targeted->SetAsTargetable(1);
        QzBehavior* stray = CreateQzBehavior("Stray");
        stray->SetCompatibleClassID(QZCID_CAMERA);
        // The script is saved last, so finding it attached as the box's first script cannot be a
        // result of the order in the file.
        ASSERT_NO_FATAL_FAILURE(SaveAndDestroy(path, {fits, targeted, stray, script}));
    }
    Qz3dEntity* box = CreateQz3dEntity("Box");
    uiktest::Recorder loaded;
    app.center->AddObserver(&loaded, 0);
    QzObjectArray* created = CreateQzObjectArray();
    NewLines();
    EXPECT_EQ(AddBehaviorToObject(File(path), box, nullptr, 0, created, nullptr), 0);

    // Exactly one script: the saved one is used, and no extra "Box script" is made to hold the
    // loose behaviors.
    ASSERT_EQ(box->GetScriptCount(), 1);
    QzBehavior* script = box->GetScript(0);
    EXPECT_STREQ(script->GetName(), "Saved Script");
    ASSERT_EQ(script->GetSubBehaviorCount(), 2);
    std::vector<std::string> inside;
    for (int i = 0; i < 2; ++i) inside.emplace_back(script->GetSubBehavior(i)->GetName());
    // Sorted because the order inside the script is not part of what is checked.
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"Fits", "Targeted"}));
    QzBehavior* targeted = static_cast<QzBehavior*>(QzGetObjectByNameAndClass("Targeted", QZCID_BEHAVIOR));
    ASSERT_NE(targeted, nullptr);
    // Its compatible class is the camera, so it can sit in the box's script only by acting on a
    // target.
    EXPECT_EQ(targeted->IsUsingTarget(), 1);
    // The behavior nothing can take is gone, not left unattached.
    EXPECT_EQ(QzGetObjectByNameAndClass("Stray", QZCID_BEHAVIOR), nullptr);
    EXPECT_EQ(created->GetCount(), 2);
    // Heard once for the file, not once for each behavior in it.
    EXPECT_EQ(loaded.heard, 1);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Warning : Some Incompatible Behaviors Found !"});

    // A file that cannot be loaded.
    EXPECT_EQ(AddBehaviorFileToObject((dir / "none.qsc").string().c_str(), box, nullptr, 0, nullptr, nullptr), -1);
    // A null path counts as a missing argument and answers NothingDone, apart from the -1 for a
    // file that fails to load.
    EXPECT_EQ(AddBehaviorFileToObject(nullptr, box, nullptr, 0, nullptr, nullptr), UIKResult::NothingDone);
    DeleteQzObjectArray(created);
    app.center->RemoveObserver(&loaded, 0);
}

// A block for cameras only: a camera takes it, a box takes it when it can
// act on a target, and otherwise nothing keeps it.
TEST_F(BehaviorsTest, ABlockThatFitsNoObjectIsDestroyedUnlessItCanTakeATarget) {
    CUIKEntity* timer = Block("Timer");
    auto* declaration = static_cast<QzObjectDeclaration*>(timer->GetQzObject());
    // The declaration leads to the prototype through its GUID. Changing the prototype changes what
    // the blocks created from it accept.
    QzBehaviorPrototype* prototype = QzGetPrototypeFromGuid(declaration->GetGuid());
    ASSERT_NE(prototype, nullptr);
    prototype->SetApplyToClassID(QZCID_CAMERA);
    struct Case {
        const char* what;
        bool targetable;
        int attached;
        int usingTarget;
    };
    const Case cases[] = {{"neither fits nor takes a target", false, 0, 0}, {"takes a target", true, 1, 1}};
    for (const Case& c : cases) {
        // The bit is cleared first and set again only when the case asks for it, so a case does
        // not depend on the flags the prototype came with.
        const QZ_BEHAVIOR_FLAGS base = prototype->GetBehaviorFlags() & ~QZBEHAVIOR_TARGETABLE;
        prototype->SetBehaviorFlags(c.targetable ? base | QZBEHAVIOR_TARGETABLE : base);
        Qz3dEntity* box = CreateQz3dEntity("Box");
        // Taken before the call so the difference counts what stayed: 1 for the script alone, 2
        // when the block is attached too.
        const int before = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
        EXPECT_EQ(AddBehaviorToObject(timer, box, nullptr, 0, nullptr, nullptr), 0) << c.what;
        ASSERT_EQ(box->GetScriptCount(), 1) << c.what;
        EXPECT_EQ(box->GetScript(0)->GetSubBehaviorCount(), c.attached) << c.what;
        // The new script stays; a block that could not be attached is gone.
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR) - before, 1 + c.attached) << c.what;
        // Sub-behavior 0 exists only when the block was attached; otherwise 0 stands in without
        // touching the empty script.
        const int usingTarget = c.attached ? box->GetScript(0)->GetSubBehavior(0)->IsUsingTarget() : 0;
        EXPECT_EQ(usingTarget, c.usingTarget) << c.what;
    }
}
