// The view's keys: zoom steps, nothing while playing, Shift+Delete
// ungrouping, and Alt+S saving the selection with the locals that feed it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "EditingFixture.h"
#include "Qz2/QzObjectArray.h"
#include "host/LoadFileChecked.h"

namespace {

using etest::Editing;
using etest::NotificationLog;

TEST_F(Editing, NumpadKeysStepTheZoomThroughThreeLevels) {
    struct Case {
        float from;
        UINT key;
        float to;
    };
    for (const Case& c : {Case{0.55f, VK_ADD, 0.7f}, Case{0.55f, VK_SUBTRACT, 0.4f}, Case{1.0f, VK_SUBTRACT, 0.7f},
                          Case{0.3f, VK_ADD, 0.4f}, Case{0.7f, VK_ADD, 1.0f}, Case{0.4f, VK_SUBTRACT, 0.4f}}) {
        Manager()->SetZoom(c.from, nullptr, Window());
        view->OnKey(c.key, 0, 0, 0);
        EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), c.to) << c.from;
    }
}

TEST_F(Editing, NoKeyActsWhilePlaying) {
    Manager()->SetZoom(0.55f, nullptr, Window());
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    view->AddToSelection(delayer, 1, 0);
    ASSERT_EQ(QzPlay(), 0);
    view->OnKey(VK_ADD, 0, 0, 0);
    view->OnKey(VK_DELETE, 0, 0, 0);
    view->OnKey('C', 0, 1, 0);
    EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), 0.55f);
    EXPECT_EQ(script->GetSubBehaviorCount(), 1);
    EXPECT_EQ(theClipBoard.GetCount(), 0);
}

TEST_F(Editing, ShiftDeleteUngroupsThePickedBehavior) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 260, 60, 400, 250);
    QzBehavior* groupBehavior = BehaviorOf(group);
    VNode* a = AddBehavior(group, Block(zblocks::kDelayer), 300, 120);
    VNode* b = AddBehavior(group, Block(zblocks::kPerFrameCounter), 450, 120);
    const VPointF aAt = a->GetAbsolutePosition(), bAt = b->GetAbsolutePosition();
    const QZ_ID groupId = groupBehavior->GetID();
    ASSERT_EQ(script->GetSubBehaviorCount(), 1);
    Window()->SetPickedNode(group);
    NotificationLog gone(21);
    view->OnKey(VK_DELETE, 0, 0, 1);
    EXPECT_EQ(QzGetObject(groupId), nullptr);
    EXPECT_EQ(a->GetParent(), scriptNode);
    EXPECT_EQ(b->GetParent(), scriptNode);
    EXPECT_EQ(a->GetAbsolutePosition().x, aAt.x);
    EXPECT_EQ(b->GetAbsolutePosition().y, bAt.y);
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    // A nested behavior's dissolution is not announced.
    EXPECT_EQ(std::count(gone.ids.begin(), gone.ids.end(), groupId), 0);
}

TEST_F(Editing, AltSSavesTheFeedingLocalsBeforeTheirBehaviorAndLeavesNoChunk) {
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    QzBehavior* setter = Block(zblocks::kParameterSetter);
    zblocks::GiveInputSources(script, setter);
    VNode* node = AddBehavior(scriptNode, setter, 300, 100);
    const std::uint32_t flags = setter->GetFlags();
    view->AddToSelection(node, 1, 0);
    static std::string path;
    path = (std::filesystem::temp_directory_path() / "sedit_alt_s.qsc").string();
    std::filesystem::remove(path);
    SetSchematicFileChooser([](bool save, const char*) { return save ? path : std::string(); });
    DialogScript([](HWND) { return IDOK; });
    view->OnKey('S', 1, 0, 0);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(setter->GetInterfaceChunk(), nullptr);
    EXPECT_EQ(setter->GetFlags(), flags);
    QzObjectArray* loaded = CreateQzObjectArray();
    ASSERT_EQ(LoadFileChecked(path.c_str(), nullptr, loaded, 0xFFFFFFFF), 0);
    // The behavior read back is fed by the local read back with it.
    QzBehavior* again = nullptr;
    for (int i = 0; i < loaded->GetCount(); ++i)
        if (QzObject* o = loaded->PositionFind(i); o && o->GetClassID() == QZCID_BEHAVIOR)
            again = static_cast<QzBehavior*>(o);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, setter);
    QzParameterOut* fed = again->GetInputParameter(0)->GetRealSource();
    ASSERT_NE(fed, nullptr);
    EXPECT_EQ(fed->GetClassID(), QZCID_PARAMETERLOCAL);
    EXPECT_NE(fed, setter->GetInputParameter(0)->GetRealSource());
    for (int i = loaded->GetCount() - 1; i >= 0; --i)
        if (QzObject* o = loaded->PositionFind(i)) QzDestroyObject(o);
    DeleteQzObjectArray(loaded);
    std::filesystem::remove(path);
}

}  // namespace
