// The per-scene states of objects edited from the level view: label and
// priority edits, initial conditions, and the clicks on the state cells.
#include <functional>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/Notifications.h"
#include "win/winuser.h"

namespace {

using leveltest::LevelApp;
using LevelStates = LevelApp;

// The cases run one after another on the same row, so each expected name and priority includes
// what earlier cases left behind: "Renamed" stays in force for the priority cases, and "ab" leaves
// the 3 that "12" then replaces. An empty label and a priority that is no number must both be
// ignored.
TEST_F(LevelStates, LabelAndPriorityEditsChangeOnlyWhatTheyCan) {
    Qz3dEntity* f = AddEntity("F");
    // A start value other than 0 tells an ignored edit from one that stored 0 for text that is no
    // number.
    f->SetPriority(3);
    Reload();
    CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    ASSERT_NE(item, nullptr);
    struct Case {
        int column;
        const char* text;
        const char* name;
        int priority;
    };
    const Case cases[] = {{-1, "", "F", 3},
                          {-1, "Renamed", "Renamed", 3},
                          {ColumnPriority, "ab", "Renamed", 3},
                          {ColumnPriority, "12", "Renamed", 12},
                          {ColumnPriority, "-7", "Renamed", -7}};
    for (const Case& c : cases) {
        // Column -1 stands for the row's label; any other value opens the editor of that cell.
        CUIKLabelEdit* edit = c.column == -1 ? tree->EditLabel(item) : tree->EditCell(item, c.column);
        ASSERT_NE(edit, nullptr) << c.text;
        edit->SetWindowText(c.text);
        // The view takes the text over here; setting it in the edit control alone is not expected
        // to change the entity.
        view->OnLabelEditEnd();
        EXPECT_STREQ(f->GetName(), c.name) << c.text;
        EXPECT_EQ(f->GetPriority(), c.priority) << c.text;
    }
    // A folder whose label may be edited changes only in the tree.
    CUIKTreeItem* workset = view->NewWorkset(nullptr, "W", 0);
    ASSERT_NE(workset, nullptr);
    tree->EditLabel(workset)->SetWindowText("Tools");
    view->OnLabelEditEnd();
    EXPECT_STREQ(static_cast<const char*>(workset->text), "Tools");
}

// A new name is announced to every editor, the level view itself included:
// the renamed row takes its place among its sorted siblings, and a renamed
// scene its place in the scene list.
TEST_F(LevelStates, ARenameIsAnnouncedSoRowsAndTheSceneListFollowTheNewName) {
    for (const char* name : {"A", "B", "C"}) AddEntity(name);
    QzScene* s = AddScene("S");
    AddScene("T");
    Reload();
    const std::string frames = Label(view->GetLevelItem()) + "/Trans-Place/Frame/";
    // A failed ASSERT_NE leaves only this lambda, not the test, and it compiles only because the
    // lambda returns nothing.
    auto rename = [&](CUIKTreeItem* item, const char* text) {
        ASSERT_NE(item, nullptr) << text;
        tree->EditLabel(item)->SetWindowText(text);
        view->OnLabelEditEnd();
    };
    // Joins the names of the rows directly under the Frame folder, in tree order. A path with a
    // further slash after the prefix is a deeper row and is skipped, so with one-letter names the
    // string is the order itself.
    auto framesInOrder = [&] {
        std::string order;
        for (const std::string& path : Paths())
            if (path.rfind(frames, 0) == 0 && path.find('/', frames.size()) == std::string::npos)
                order += path.substr(frames.size());
        return order;
    };
    ASSERT_EQ(framesInOrder(), "ABC");
    // A was first and must move to the end as Z. A row that took its new text but kept its place
    // would give "ZBC".
    rename(Item(frames + "A"), "Z");
    EXPECT_EQ(framesInOrder(), "BCZ");

    // S starts ahead of T and must move behind it as U, so entry 1 has to carry the id of S;
    // without a new sort it would still be T's.
    rename(tree->FindObjectItem(s->GetID(), nullptr), "U");
    CListBox* list = view->GetSceneList();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(static_cast<QZ_ID>(list->GetItemData(1)), s->GetID());
    CString text;
    list->GetText(1, text);
    EXPECT_STREQ(static_cast<const char*>(text), "U");
}

// F is in S, the current scene, and G is not. Setting follows the branch of the selected row, so
// it writes to the level scene although S is current, while removing and restoring go by the
// current scene and refuse G.
TEST_F(LevelStates, InitialConditionsGoToTheItemsSceneAndRefuseObjectsOutsideTheCurrentOne) {
    Qz3dEntity* f = AddEntity("F");
    Qz3dEntity* g = AddEntity("G");
    QzScene* s = AddScene("S");
    s->AddObjectToScene(f, 1);
    Reload();
    level->LaunchScene(s, 1, 1);
    Pump();
    ASSERT_EQ(QzGetCurrentScene(), s);
    QzScene* levelScene = level->GetLevelScene();
    CUIKTreeItem* fLevel = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    CUIKTreeItem* gLevel = tree->FindObjectItem(g->GetID(), view->GetLevelItem());
    ASSERT_TRUE(fLevel && gLevel);

    Select({fLevel});
    view->SetInitialCondition();
    // Bit 2 marks an object with an initial condition to restore; the mask keeps the object's
    // other flags out of the comparison.
    EXPECT_EQ(levelScene->GetObjectFlags(f) & 2u, 2u);
    EXPECT_NE(levelScene->GetObjectInitialValue(f), nullptr);
    EXPECT_EQ(s->GetObjectInitialValue(f), nullptr) << "the level branch edits the level scene";
    // A second time keeps one state.
    view->SetInitialCondition();
    EXPECT_NE(levelScene->GetObjectInitialValue(f), nullptr);

    struct Case {
        const char* what;
        void (LevelView::*command)();
        CUIKTreeItem* item;
        // What the command must report; an empty list means that it has to stay silent.
        std::vector<std::string> lines;
    };
    // S holds no saved state for F, as checked above, so the two inside cases also show that
    // removing and restoring are quiet when there is nothing to act on.
    const Case cases[] = {
        {"remove, outside", &LevelView::RemoveInitialCondition, gLevel, {"Object not in current scene"}},
        {"restore, outside", &LevelView::RestoreInitialCondition, gLevel, {"Object not in current scene"}},
        {"remove, inside", &LevelView::RemoveInitialCondition, fLevel, {}},
        {"restore, inside", &LevelView::RestoreInitialCondition, fLevel, {}},
    };
    // The result is dropped on purpose: lines written during the setup must not count towards the
    // first case.
    NewLines();
    // Called through a local pointer: GCC's undefined-behaviour checks take
    // the fixture's address wrongly in a call through a member pointer on a
    // fixture member, and stop the program.
    LevelView* const shown = view;
    for (const Case& c : cases) {
        Select({c.item});
        (shown->*c.command)();
        EXPECT_EQ(NewLines(), c.lines) << c.what;
    }
}

// Remove Initial Condition works in the current scene: it clears the
// restore bit there and drops the saved state.
TEST_F(LevelStates, RemoveInitialConditionClearsTheRestoreBitAndTheState) {
    Qz3dEntity* f = AddEntity("F");
    QzScene* s = AddScene("S");
    s->AddObjectToScene(f, 1);
    Reload();
    level->LaunchScene(s, 1, 1);
    Pump();
    ASSERT_EQ(QzGetCurrentScene(), s);
    SceneNode* node = view->FindSceneNode(s);
    ASSERT_NE(node, nullptr);
    // F has a row in the level branch too. The one under the scene's own item is needed, because
    // setting goes to the scene of the row's branch and the checks below look in S.
    CUIKTreeItem* fScene = tree->FindObjectItem(f->GetID(), node->sceneItem);
    ASSERT_NE(fScene, nullptr);
    Reveal(fScene);
    Select({fScene});
    view->SetInitialCondition();
    ASSERT_EQ(s->GetObjectFlags(f) & 2u, 2u);
    ASSERT_NE(s->GetObjectInitialValue(f), nullptr);
    // Noted before the command, so that the later check catches a change to any other bit: flags
    // of 3 would have to become exactly 1.
    const std::uint32_t others = s->GetObjectFlags(f) & ~2u;
    view->OnCommand(kLevelCmdRemoveInitial, 0);
    EXPECT_EQ(s->GetObjectFlags(f), others);
    EXPECT_EQ(s->GetObjectInitialValue(f), nullptr);
}

// Activating or deactivating a script from the menu tells the editors, so
// that the schematic shows the script's new state.
TEST_F(LevelStates, ActivatingAScriptFromTheMenuIsAnnounced) {
    Qz3dEntity* f = AddEntity("F");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    f->AddScript(script);
    Reload();
    QzScene* levelScene = level->GetLevelScene();
    CUIKTreeItem* scriptItem = tree->FindObjectItem(script->GetID(), view->GetLevelItem());
    ASSERT_NE(scriptItem, nullptr);
    ASSERT_NE(tree->GetCell(scriptItem, ColumnActiveNow), nullptr);
    // Created after the setup, so that only notices sent by the two commands are counted.
    apptest::Listener heard({UINotify::ScriptActivationChanged});
    struct Step {
        UINT command;
        // The masked flag value itself, 8 or 0, not a truth value.
        std::uint32_t now;
    };
    int announced = 0;
    // Activation comes first, so that deactivation has a set bit to clear.
    for (const Step& st : {Step{kLevelCmdActivate, 8u}, Step{kLevelCmdDeactivate, 0u}}) {
        Select({scriptItem});
        view->OnCommand(st.command, 0);
        EXPECT_EQ(levelScene->GetObjectFlags(script) & 8u, st.now) << st.command;
        // The expected count grows by one with each step, 1 and then 2, so a missing notice and a
        // doubled one both fail.
        EXPECT_EQ(heard.Count(UINotify::ScriptActivationChanged), ++announced) << st.command;
    }
}

// G is selected while the clicks land on F's row, so F alone may change. Two clicks take the bit
// through both directions, whichever state it starts in.
TEST_F(LevelStates, ActiveNowCellOnAnUnselectedItemTogglesThatObjectOnly) {
    Qz3dEntity* f = AddEntity("F");
    Qz3dEntity* g = AddEntity("G");
    Reload();
    QzScene* levelScene = level->GetLevelScene();
    CUIKTreeItem* fi = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    CUIKTreeItem* gi = tree->FindObjectItem(g->GetID(), view->GetLevelItem());
    ASSERT_TRUE(fi && gi);
    // The folders are opened from the outside in, down to the one holding both rows, because the
    // click is aimed by the row's place on screen.
    tree->Expand(view->GetLevelItem(), 2);
    tree->Expand(view->GetTransPlaceFolder(), 2);
    tree->Expand(fi->parent, 2);
    tree->MoveWindow(0, 0, 900, 600, TRUE);
    view->Redraw();
    Pump();
    Select({gi});
    const std::uint32_t gBefore = levelScene->GetObjectFlags(g);
    for (int click = 0; click < 2; ++click) {
        const std::uint32_t before = levelScene->GetObjectFlags(f);
        RECT column{0, 0, 0, 0};
        // The tree counts one more column ahead of the cells, so a cell's rectangle is that of the
        // column numbered one higher.
        tree->GetColumnRect(ColumnActiveNow + 1, &column);
        // The row's top is measured from the start of the scrolled content. With top 120, height
        // 16 and scroll position 40, the middle is at 120 + 8 - 40 = 88 in the window.
        POINT p{(column.left + column.right) / 2, fi->top + fi->height / 2 - tree->GetScrollPosition(SB_VERT)};
        tree->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        // The call carries no position, so the pointer must already be over the cell, in screen
        // coordinates.
        view->OnCellClick(0);
        // The exclusive or keeps just the bits that changed: 9 before and 1 after give 8, and so
        // do 1 before and 9 after.
        EXPECT_EQ((levelScene->GetObjectFlags(f) ^ before) & 8u, 8u) << "click " << click;
        EXPECT_EQ(levelScene->GetObjectFlags(g), gBefore) << "click " << click;
    }
}

// A click on a cell of a selected item gives its new state to every
// selected item; each cell reads its own state.
TEST_F(LevelStates, ACellClickOnASelectedItemChangesTheWholeSelection) {
    Qz3dEntity* f = AddEntity("F");
    Qz3dEntity* g = AddEntity("G");
    Reload();
    QzScene* levelScene = level->GetLevelScene();
    CUIKTreeItem* fi = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    CUIKTreeItem* gi = tree->FindObjectItem(g->GetID(), view->GetLevelItem());
    ASSERT_TRUE(fi && gi);
    tree->Expand(view->GetLevelItem(), 2);
    tree->Expand(view->GetTransPlaceFolder(), 2);
    tree->Expand(fi->parent, 2);
    tree->MoveWindow(0, 0, 900, 600, TRUE);
    view->Redraw();
    Pump();
    struct Case {
        int cell;
        // A std::function and not a plain function pointer, because two of the readers capture the
        // level scene. Each reader gets both entity and row, as the show/hide mark is kept on the
        // row and the other states on the entity or in the scene's flags.
        std::function<bool(Qz3dEntity*, CUIKTreeItem*)> state;
    };
    const Case cases[] = {
        {ColumnShowHide, [](Qz3dEntity*, CUIKTreeItem* i) { return (i->flags & kItemHiddenMark) != 0; }},
        {ColumnVisible, [](Qz3dEntity* e, CUIKTreeItem*) { return e->IsVisible() != 0; }},
        {ColumnActiveAtStart,
         [levelScene](Qz3dEntity* e, CUIKTreeItem*) { return (levelScene->GetObjectFlags(e) & 1u) != 0; }},
        {ColumnActiveNow,
         [levelScene](Qz3dEntity* e, CUIKTreeItem*) { return (levelScene->GetObjectFlags(e) & 8u) != 0; }},
    };
    for (const Case& c : cases) {
        for (int click = 0; click < 2; ++click) {
            SCOPED_TRACE("cell " + std::to_string(c.cell) + " click " + std::to_string(click));
            // Selected anew before each click, so that the second one does not depend on what the
            // first did to the selection.
            Select({fi, gi});
            const bool before = c.state(f, fi);
            RECT column{0, 0, 0, 0};
            tree->GetColumnRect(c.cell + 1, &column);
            // The point lies in F's row; G can be reached through the selection alone.
            POINT p{(column.left + column.right) / 2, fi->top + fi->height / 2 - tree->GetScrollPosition(SB_VERT)};
            tree->ClientToScreen(&p);
            ::SetCursorPos(p.x, p.y);
            view->OnCellClick(0);
            EXPECT_EQ(c.state(f, fi), !before);
            // G is measured against F's earlier state, not its own: it must end with the state F
            // was given.
            EXPECT_EQ(c.state(g, gi), !before);
        }
    }
}

}  // namespace
