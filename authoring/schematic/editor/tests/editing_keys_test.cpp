// The view's keys: zoom steps, nothing while playing, Shift+Delete
// ungrouping, moving the focus over the column, the mode keys, E on a sealed
// behavior, and Alt+S saving the selection with the locals that feed it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "EditingFixture.h"
#include "Qz2/QzObjectArray.h"
#include "host/LoadFileChecked.h"
#include "zelktest/TestSupport.h"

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
                          Case{0.3f, VK_ADD, 0.4f}, Case{0.7f, VK_ADD, 1.0f}, Case{0.4f, VK_SUBTRACT, 0.4f},
                          Case{0.7f, VK_SUBTRACT, 0.4f}}) {
        Manager()->SetZoom(c.from, nullptr, Window());
        view->HandleKey(c.key, 0, 0, 0);
        EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), c.to) << c.from;
    }
}

TEST_F(Editing, NoKeyActsWhilePlaying) {
    Manager()->SetZoom(0.55f, nullptr, Window());
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    view->GetSelection().AddToSelection(delayer, 1, 0);
    ASSERT_EQ(QzPlay(), 0);
    view->HandleKey(VK_ADD, 0, 0, 0);
    view->HandleKey(VK_DELETE, 0, 0, 0);
    view->HandleKey('C', 0, 1, 0);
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
    view->HandleKey(VK_DELETE, 0, 0, 1);
    EXPECT_EQ(QzGetObject(groupId), nullptr);
    EXPECT_EQ(a->GetParent(), scriptNode);
    EXPECT_EQ(b->GetParent(), scriptNode);
    EXPECT_EQ(a->GetAbsolutePosition().x, aAt.x);
    EXPECT_EQ(b->GetAbsolutePosition().y, bAt.y);
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    // A nested behavior's dissolution is not announced.
    EXPECT_EQ(std::count(gone.ids.begin(), gone.ids.end(), groupId), 0);
}

// Shift+Delete on a picked behavior that the deletion takes: it goes, its
// neighbour stays, and the window is left with nothing picked rather than
// the behavior just deleted.
TEST_F(Editing, ShiftDeleteOfThePickedSelectedBehaviorLeavesNothingPicked) {
    VNode* gone = AddGraphBehavior(scriptNode, "Gone", 260, 60, 400, 250);
    AddBehavior(gone, Block(zblocks::kDelayer), 300, 120);
    VNode* kept = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 700, 120);
    const QZ_ID goneId = BehaviorOf(gone)->GetID();
    view->GetSelection().AddToSelection(gone, 1, 0);
    Window()->SetPickedNode(gone);
    view->HandleKey(VK_DELETE, 0, 0, 1);
    EXPECT_EQ(QzGetObject(goneId), nullptr);
    EXPECT_EQ(Window()->GetPickedNode(), nullptr);
    EXPECT_EQ(kept->GetParent(), scriptNode);
    EXPECT_EQ(script->GetSubBehaviorCount(), 1);
}

// Up and Down move the focus over the column once a script is selected:
// plainly selecting the script alone, with Ctrl moving only the focus,
// with Shift selecting from the anchor; Left and Right collapse and expand
// the focused script. Without a script selected they scroll, and Page Down
// and Page Up scroll a page.
TEST_F(Editing, CursorKeysMoveTheFocusOverTheColumnOrScroll) {
    std::vector<VNode*> scripts{scriptNode};
    for (const char* name : {"Second", "Third"}) {
        QzBehavior* s = CreateQzBehavior(name);
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        ASSERT_EQ(owner->AddScript(s), 0);
        scripts.push_back(view->GetScriptColumn().AddScript(s, 0));
        static_cast<VScript*>(scripts.back()->GetObject())->SetHeight(2000);
    }
    view->GetScriptColumn().RestackScripts(nullptr);
    view->GetScriptColumn().UpdateScrollRanges();
    const float step = 2.0f * VManager::GetUnitY();
    RECT client{};
    Window()->GetClientRect(&client);
    const float page = static_cast<float>(client.bottom - client.top) / Manager()->GetZoom(Window());
    auto originY = [&] { return Manager()->GetOrigin(Window()).y; };
    auto selected = [&] {
        std::vector<int> which;
        for (int i = 0; i < 3; ++i)
            if (view->GetSelection().IsInSelection(scripts[static_cast<std::size_t>(i)])) which.push_back(i);
        return which;
    };
    auto minimized = [&](int i) {
        return static_cast<VScript*>(scripts[static_cast<std::size_t>(i)]->GetObject())->IsMinimized() != 0;
    };

    // Nothing selected: the keys scroll.
    float y = originY();
    view->HandleKey(VK_DOWN, 0, 0, 0);
    EXPECT_FLOAT_EQ(originY(), y + step);
    view->HandleKey(VK_DOWN, 0, 1, 0);
    EXPECT_FLOAT_EQ(originY(), y + step + page);
    view->HandleKey(VK_UP, 0, 0, 0);
    EXPECT_FLOAT_EQ(originY(), y + page);
    // Page Down and Page Up scroll a page.
    view->HandleKey(VK_NEXT, 0, 0, 0);
    EXPECT_FLOAT_EQ(originY(), y + 2 * page);
    view->HandleKey(VK_PRIOR, 0, 0, 0);
    EXPECT_FLOAT_EQ(originY(), y + page);

    view->GetSelection().SelectOnly(view->GetVectorWindow(), scripts[0], 0);
    view->GetSelection().SetCurrentScript(scripts[0]);
    struct Step {
        const char* name;
        UINT key;
        int ctrl, shift;
        int focused;
        std::vector<int> selection;
        int anchor;
    };
    const Step steps[] = {
        {"down", VK_DOWN, 0, 0, 1, {1}, 1},
        {"shift down", VK_DOWN, 0, 1, 2, {1, 2}, 1},
        {"ctrl up", VK_UP, 1, 0, 1, {1, 2}, 1},
        {"up", VK_UP, 0, 0, 0, {0}, 0},
        {"up at the first", VK_UP, 0, 0, 0, {0}, 0},
        {"ctrl down", VK_DOWN, 1, 0, 1, {0}, 0},
        {"ctrl down again", VK_DOWN, 1, 0, 2, {0}, 0},
        {"ctrl B", 'B', 1, 0, 2, {0, 2}, 2},
        {"shift up", VK_UP, 0, 1, 1, {1, 2}, 2},
        {"ctrl B on a selected one", 'B', 1, 0, 1, {2}, 1},
        {"shift down", VK_DOWN, 0, 1, 2, {1, 2}, 1},
    };
    for (const Step& st : steps) {
        view->HandleKey(st.key, 0, st.ctrl, st.shift);
        EXPECT_EQ(view->GetSelection().GetCurrentScript(), scripts[static_cast<std::size_t>(st.focused)]) << st.name;
        EXPECT_EQ(selected(), st.selection) << st.name;
        EXPECT_EQ(view->GetSelection().GetAnchorScript(), scripts[static_cast<std::size_t>(st.anchor)]) << st.name;
    }
    // Home and End: the column's top or foot, with Shift the scripts from
    // the focused one there (Ctrl keeping the selection).
    view->HandleKey(VK_END, 0, 0, 0);
    EXPECT_FLOAT_EQ(originY(), scripts[2]->GetPosition().y);
    view->HandleKey(VK_HOME, 0, 0, 1);
    EXPECT_FLOAT_EQ(originY(), 0.0f);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    view->HandleKey(VK_UP, 0, 1, 0);
    view->HandleKey(VK_HOME, 0, 0, 1);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    view->GetSelection().SelectOnly(view->GetVectorWindow(), scripts[2], 0);
    view->HandleKey(VK_END, 0, 1, 1);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));

    view->GetSelection().SetCurrentScript(scripts[2]);
    view->HandleKey(VK_LEFT, 0, 0, 0);
    EXPECT_TRUE(minimized(2));
    view->HandleKey(VK_LEFT, 0, 1, 0);
    EXPECT_TRUE(minimized(2)) << "a collapsed script stays so";
    view->HandleKey(VK_RIGHT, 0, 0, 0);
    EXPECT_FALSE(minimized(2));
    EXPECT_FALSE(minimized(0));
    EXPECT_FALSE(minimized(1));
}

// C and L each start their mode and, pressed again, go back to moving and
// scrolling; either switches from the other's mode to its own.
TEST_F(Editing, CAndLToggleTheirModes) {
    const struct {
        UINT key;
        int mode;
    } steps[] = {{'C', kScCreateBehavior}, {'C', kScScroll}, {'L', kScLink},          {'L', kScScroll},
                 {'C', kScCreateBehavior}, {'L', kScLink},   {'C', kScCreateBehavior}};
    for (const auto& st : steps) {
        view->HandleKey(st.key, 0, 0, 0);
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), st.mode) << static_cast<char>(st.key);
    }
    view->GetActionSlots().SetPrimaryAction(0, 0);
}

// E on a single selected behavior opens its parameters as a sealed or an
// open behavior: a sealed one with only the 0x80000 flag has something to
// edit (its empty dialog closes as accepted), an open one has nothing.
TEST_F(Editing, EEditsASealedBehaviorsParametersAsSealed) {
    for (bool sealed : {true, false}) {
        SCOPED_TRACE(sealed);
        VNode* node = AddGraphBehavior(scriptNode, "Box", 300, 100, 80, 40);
        QzBehavior* behavior = BehaviorOf(node);
        behavior->SetFlags(behavior->GetFlags() | 0x80000 | (sealed ? std::uint32_t{QZBEHAVIOR_FROMPROTOTYPE} : 0u));
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 1);
        view->GetSelection().AddToSelection(node, 1, 0);
        SetLevelModified(0);
        DialogScript([](HWND) { return IDOK; });
        view->HandleKey('E', 0, 0, 0);
        EXPECT_EQ(IsLevelModified(), sealed);
        EXPECT_EQ(Window()->GetPickedNode(), node);
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), node, nullptr, 0);
    }
}

TEST_F(Editing, AltSSavesTheFeedingLocalsBeforeTheirBehaviorAndLeavesNoChunk) {
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    QzBehavior* setter = Block(zblocks::kParameterSetter);
    zblocks::GiveInputSources(script, setter);
    VNode* node = AddBehavior(scriptNode, setter, 300, 100);
    const std::uint32_t flags = setter->GetFlags();
    view->GetSelection().AddToSelection(node, 1, 0);
    const zelktest::TempDir dir;
    static std::string path;
    path = (dir / "alt_s.qsc").string();
    SetSchematicFileChooser([](bool save, const char*) { return save ? path : std::string(); });
    DialogScript([](HWND) { return IDOK; });
    view->HandleKey('S', 1, 0, 0);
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
}

}  // namespace
