// A script of general building blocks saved to a composition file by name,
// loaded into a cleared engine and run again frame by frame.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "zelktest/TestSupport.h"
#include "blocks/Blocks.h"

namespace {

// Fills an unnamed behavior from the prototype registered under the GUID, so the blocks DLL must
// be parsed first. A failed init is only recorded: the behavior is returned all the same.
QzBehavior* FromBlock(QzGUID guid) {
    QzBehavior* b = CreateQzBehavior(nullptr);
    EXPECT_EQ(b->InitFromGuid(guid), 0);
    return b;
}

// The "in" end of a link is where the signal comes from, a block's output or the script's own
// input, and the "out" end is the input it reaches.
void Link(QzBehavior* script, QzBehaviorIO* from, QzBehaviorIO* to) {
    QzBehaviorLink* l = CreateQzBehaviorLink("link");
    l->SetInBehaviorIO(from);
    l->SetOutBehaviorIO(to);
    l->SetInitialActivationDelay(0);
    l->SetActivationDelay(0);
    script->AddSubBehaviorLink(l);
}

// Returns the first match, or null. Names are what the original and the loaded script have in
// common, since the blocks are different objects after a load.
QzBehavior* Named(QzBehavior* script, const char* name) {
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
        if (std::string(script->GetSubBehavior(i)->GetName()) == name) return script->GetSubBehavior(i);
    return nullptr;
}

using Frames = std::vector<std::pair<int, int>>;

Frames RunFrames(QzBeObject* object, int frames) {
    QzBehavior* script = object->GetScript(0);
    QzBehavior* first = Named(script, "Per Frame Counter");
    QzBehavior* second = Named(script, "Second Counter");
    Frames values;
    for (int f = 0; f < frames; ++f) {
        object->ExecuteBehaviors(16);
        // The value -1 marks an output that was not written, apart from the 0 the second counter
        // shows before it starts.
        std::int32_t a = -1, b = -1;
        first->GetOutputParameterValue(0, &a);
        second->GetOutputParameterValue(0, &b);
        values.emplace_back(a, b);
    }
    return values;
}

TEST(EndToEnd, SavedScriptRunsTheSameAfterLoading) {
    ASSERT_NE(QzGetObjectFactory(QZCID_BEOBJECT), nullptr);
    ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), 0);
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    ASSERT_GE(QzGetSaveLoadPluginsCount(), 1);
    ASSERT_NE(QzGetObjectDeclarationFromGuid(zblocks::kPerFrameCounter), nullptr);

    QzBeObject* car = CreateQzBeObject("car");
    QzBehavior* script = CreateQzBehavior("script");
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->AddInput("Start");
    QzBehavior* counter = FromBlock(zblocks::kPerFrameCounter);
    QzBehavior* delayer = FromBlock(zblocks::kDelayer);
    QzBehavior* second = FromBlock(zblocks::kPerFrameCounter);
    // Both counters come from one block, so without its own name this one would be hidden behind
    // the first in Named.
    second->SetName("Second Counter");
    std::int32_t step = 10;
    // The first counter keeps its default and goes from 1 to 8 in eight frames, a step of 1.
    // Storing 10 here makes the comparison fail if the file loses the local value.
    second->SetLocalParameterValue(0, &step);
    for (QzBehavior* b : {counter, delayer, second}) ASSERT_EQ(script->AddSubBehavior(b), 0);
    Link(script, script->GetInput(0), counter->GetInput(0));
    Link(script, script->GetInput(0), delayer->GetInput(0));
    Link(script, delayer->GetOutput(0), second->GetInput(0));
    ASSERT_EQ(car->AddScript(script), 0);
    script->Activate(1, 1);

    zelktest::TempDir dir;
    std::string path = (dir / "level.qcp").string();
    QzObjectArray saved;
    // Only the object is listed, yet its script and three blocks must come back with it.
    saved.InsertRear(car);
    // Saved before any frame runs, so the loaded copy starts where the original started.
    ASSERT_EQ(QzSave(path.c_str(), nullptr, &saved, 0), 0);

    Frames original = RunFrames(car, 8);
    ASSERT_EQ(original.front().first, 1);
    EXPECT_EQ(original.back().first, 8);
    // The delayer holds the second counter back: 0 in the first frame, above 0 by the eighth.
    EXPECT_EQ(original.front().second, 0);
    EXPECT_GT(original.back().second, 0);

    // The pointers to the car, its script and its blocks must not be used after this; only the
    // plain numbers in original are carried over.
    QzClearAll();
    ASSERT_EQ(QzGetObjectByName("car"), nullptr);
    QzObjectArray loaded;
    ASSERT_EQ(QzLoad(path.c_str(), nullptr, &loaded, 0), 0);
    QzObject* found = QzGetObjectByName("car", QZCID_BEOBJECT, nullptr);
    ASSERT_NE(found, nullptr);
    // The cast relies on the class ID given to the lookup above.
    auto* copy = static_cast<QzBeObject*>(found);
    ASSERT_EQ(copy->GetScriptCount(), 1);
    QzBehavior* loadedScript = copy->GetScript(0);
    ASSERT_EQ(loadedScript->GetSubBehaviorCount(), 3);
    QzBehavior* loadedCounter = Named(loadedScript, "Per Frame Counter");
    ASSERT_NE(loadedCounter, nullptr);
    // Functions are never saved: they come back from the blocks DLL.
    EXPECT_NE(loadedCounter->GetFunction(), nullptr);
    EXPECT_TRUE(loadedCounter->IsUsingFunction());
    loadedScript->Activate(1, 1);
    EXPECT_EQ(RunFrames(copy, 8), original);
}

}  // namespace
