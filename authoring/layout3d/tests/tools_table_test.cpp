// The tool machinery: how a tool becomes current and the toolbar follows,
// the one-shot tool boxes giving the previous tool back, the curve-point
// tools' end notifications, the constraint display, the status texts, the
// start-up plug-in check and the fixed projections.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/QzPlugin.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DFilterBox.h"
#include "layout3d/UIKSnapShotEditor.h"
#include "uikit/UIKButton.h"

using l3dtest::Layout;

namespace {

// Counts the passes of a stand-in tool by state.
struct Counts {
    // Indexed by state number. Move is created below with six states, 0 to 5, so calls[5] counts
    // its end state and the last two slots are spare.
    int calls[8] = {};
};
Counts gMove;
// Returning 0 from each state leaves the action running, so Move goes on until the editor stops
// it. The range check keeps a state outside 0 to 7 from writing past the array.
int CountingMove(CUIKAction*, int state, void*) {
    if (state >= 0 && state < 8) ++gMove.calls[state];
    return 0;
}

class ToolTable : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        // The counter is a global because the action callback is a plain function, so it has to be
        // cleared here or one test's counts would show in the next.
        gMove = Counts{};
        // Move's own handler wants a render context; a counting one with
        // its six states shows when its end state runs.
        app.actions->DeleteAction("Move");
        app.actions->CreateAction("Move", "", "", CountingMove, 6, nullptr, 0);
        editor->SetToolView(view);
    }
    void Pass() { app.actions->ProcessActions(); }
    // Gives -1 for a control the view does not have, so a missing button fails a check against 0
    // as well as one against 1.
    int Check(UINT id) {
        CUIKButton* b = view->GetButton(id);
        return b ? b->GetCheck() : -1;
    }
};

// Follows one tool box through its whole life: choosing it stops Move at once, the first pass
// opens the window, the second runs the end state, and the next frame update makes Move current
// again.
TEST_F(ToolTable, MoveThenRenderSetupGivesMoveBackAFrameLater) {
    ASSERT_NE(view->GetButton(40), nullptr);
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    Pass();
    EXPECT_EQ(Check(kLayoutMoveButton), 1);
    editor->SetCurrentTool(kToolRenderSetup, 40, 0);
    // No pass has run since the tool was chosen, so the end state must have run inside
    // SetCurrentTool itself.
    EXPECT_EQ(gMove.calls[5], 1) << "Move's end state runs once";
    EXPECT_EQ(editor->m_resumeTool, kToolMove);
    EXPECT_EQ(Check(40), 1);
    Pass();  // opens the preferences window on its rendering page
    ASSERT_EQ(host.toolBoxes.size(), 1u);
    EXPECT_EQ(host.toolBoxes[0], CUIK3DEditorHost::kToolBoxRenderSetup);
    EXPECT_NE(editor->m_toolWindow, nullptr);
    Pass();  // its end state
    EXPECT_EQ(Check(40), 0);
    // For the moment between the end state and the next UpdateFrame no tool is current. The
    // remembered one comes back only with the frame update, not with the pass.
    EXPECT_EQ(editor->m_currentTool, 0);
    EXPECT_EQ(app.actions->IsActionRunning("RenderSetup"), 0);
    editor->UpdateFrame(0);
    EXPECT_EQ(editor->m_currentTool, kToolMove);
    EXPECT_EQ(Check(kLayoutMoveButton), 1);
    EXPECT_EQ(app.actions->IsActionRunning("Move"), 1);
    // Still 1: taking Move up again starts it without another run of its end state.
    EXPECT_EQ(gMove.calls[5], 1);
    // The tool box stays open; the next one replaces it, letting go of its
    // own reference only: a window someone else holds stays.
    CUIKWindow* first = editor->m_toolWindow;
    // The test takes a reference of its own, so the first window outlives its replacement. The
    // count of 1 read afterwards is that reference alone, which shows that the editor dropped
    // exactly its own.
    first->AddRef();
    editor->SetCurrentTool(kToolGridSetup, 30, 0);
    Pass();
    EXPECT_EQ(host.toolBoxes.back(), CUIK3DEditorHost::kToolBoxGridSetup);
    EXPECT_NE(editor->m_toolWindow, first);
    EXPECT_EQ(first->GetRefCount(), 1);
    first->Release();
}

TEST_F(ToolTable, EachToolBoxOpensItsWindowFocusedOrNotAndUnchecksItsControl) {
    struct Row {
        int tool;
        UINT control;
        CUIK3DEditorHost::ToolBox kind;
        bool focused;
    };
    const Row rows[] = {{kToolRenderSetup, 40, CUIK3DEditorHost::kToolBoxRenderSetup, false},
                        {kToolGridSetup, 30, CUIK3DEditorHost::kToolBoxGridSetup, true},
                        {kToolFilterBox, 41, CUIK3DEditorHost::kToolBoxFilter, false},
                        {kToolSnapShotBox, 56, CUIK3DEditorHost::kToolBoxSnapShot, true}};
    HWND viewWnd = view->GetWindow()->GetWnd()->GetSafeHwnd();
    for (const Row& row : rows) {
        // A missing control would make the later checks meaningless, so it ends the test here.
        ASSERT_NE(view->GetButton(row.control), nullptr) << row.control;
        ::SetFocus(viewWnd);
        // The control is checked by SetCurrentTool, before any pass. The first pass then opens the
        // window and the second unchecks the control and clears the current tool.
        editor->SetCurrentTool(row.tool, row.control, 0);
        EXPECT_EQ(Check(row.control), 1) << row.control;
        Pass();
        EXPECT_EQ(host.toolBoxes.back(), row.kind) << row.control;
        ASSERT_NE(editor->m_toolWindow, nullptr) << row.control;
        EXPECT_EQ(editor->m_toolWindow->GetMessageHook(), view) << row.control;
        HWND box = editor->m_toolWindow->GetWnd()->GetSafeHwnd();
        EXPECT_TRUE(::IsWindowVisible(box)) << row.control;
        EXPECT_EQ(::GetFocus() == box, row.focused) << row.control;
        Pass();
        EXPECT_EQ(Check(row.control), 0) << row.control;
        EXPECT_EQ(editor->m_currentTool, 0) << row.control;
        EXPECT_EQ(editor->m_currentToolButton, 0) << row.control;
    }
}

TEST_F(ToolTable, TheFilterAndSnapShotToolsOpenTheLayoutsOwnPanels) {
    host.ownToolBoxes = true;
    struct Row {
        int tool;
        UINT control;
        const char* panel;  // none: the layout has no window of its own for it
    };
    // Rows with and without a panel alternate on purpose. Each null row follows a row that left a
    // window in m_toolWindow, so it also shows that the old window is let go when nothing takes
    // its place.
    const Row rows[] = {{kToolFilterBox, 41, "filter"},
                        {kToolRenderSetup, 40, nullptr},
                        {kToolSnapShotBox, 56, "snapshots"},
                        {kToolGridSetup, 30, nullptr}};
    for (const Row& row : rows) {
        editor->SetCurrentTool(row.tool, row.control, 0);
        Pass();
        CUIKWindow* w = editor->m_toolWindow;
        if (!row.panel) {
            EXPECT_EQ(w, nullptr) << row.control;
        } else {
            ASSERT_NE(w, nullptr) << row.control;
            // The panel is told by its dynamic type and turned into a word, so a failure prints
            // which kind of window came up.
            const std::string panel = dynamic_cast<CUIK3DFilterBox*>(w)      ? "filter"
                                      : dynamic_cast<CUIKSnapShotWindow*>(w) ? "snapshots"
                                                                             : "another window";
            EXPECT_EQ(panel, row.panel) << row.control;
            EXPECT_TRUE(::IsWindowVisible(w->GetWnd()->GetSafeHwnd())) << row.control;
        }
        Pass();
        // The one-shot tool ends and unchecks its control even when no window was opened for it.
        EXPECT_EQ(Check(row.control), 0) << row.control;
    }
}

TEST_F(ToolTable, TheSameToolAgainSwitchesItOff) {
    editor->m_toolAxisMask[kToolMove] = 1;
    editor->m_toolReference[kToolMove] = 1;
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    Pass();
    EXPECT_EQ(Check(kLayoutXAxis), 1);
    // Choosing the current tool with its own button again stops it instead of restarting it. The
    // end state runs within this call, and the tool, the button and the axis display are cleared
    // without a pass.
    EXPECT_EQ(editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0), 0);
    EXPECT_EQ(gMove.calls[5], 1);
    EXPECT_EQ(editor->m_currentTool, 0);
    EXPECT_EQ(editor->m_currentToolButton, 0);
    EXPECT_EQ(Check(kLayoutMoveButton), 0);
    for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis}) EXPECT_EQ(Check(id), 0) << id;
    CUIKComboBox* refs = view->GetItemComboBox(kLayoutAxisSelect);
    ASSERT_NE(refs, nullptr);
    // Reference 1 was set for Move, which is not the "Local" entry, so the combo box has been
    // reset rather than left as the tool showed it.
    EXPECT_EQ(refs->GetSelectedString(), CUIKString("Local"));
    EXPECT_EQ(view->GetItemMenuButton(kLayoutCombiAxis)->GetCheck(), 0);
}

TEST_F(ToolTable, ToolZeroOnlyRecordsTheOption) {
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 2);
    // Tool 0 does not replace the current tool. The option in force, 2, moves to
    // m_resumeToolOption and the new one, 3, becomes current, while Move keeps running and its end
    // state stays uncounted.
    editor->SetCurrentTool(0, 0, 3);
    EXPECT_EQ(editor->m_currentTool, kToolMove);
    EXPECT_EQ(editor->m_resumeToolOption, 2);
    EXPECT_EQ(editor->m_currentToolOption, 3);
    EXPECT_EQ(gMove.calls[5], 0);
}

TEST_F(ToolTable, StoppingACurvePointToolSendsItsFourEndNotifications) {
    struct Case {
        int tool;
        std::vector<std::string> heard;
    };
    // The lists are compared whole, so the order of the four notifications counts as well as their
    // number. Move is the counterexample that sends none of them.
    const Case cases[] = {{16, {"e:70", "e:71", "e:72", "e:73"}},
                          {17, {"e:70", "e:71", "e:72", "e:73"}},
                          {18, {"e:70", "e:71", "e:72", "e:73"}},
                          {19, {"e:70", "e:71", "e:72", "e:73"}},
                          {kToolMove, {}}};
    std::vector<std::string> log;
    uiktest::Recorder ends(&log, "e");
    for (std::uint32_t id : {70u, 71u, 72u, 73u}) app.center->AddObserver(&ends, id);
    for (const Case& c : cases) {
        editor->SetCurrentTool(c.tool, 0, 0);
        // Cleared after the tool has started, so that only what is sent while it is being stopped
        // gets compared.
        log.clear();
        editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
        EXPECT_EQ(log, c.heard) << c.tool;
        // The second identical call switches Select off, so the next row starts with no current
        // tool.
        editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    }
    // The recorder is local to this function, so it has to leave the notification center before it
    // is destroyed.
    app.center->RemoveObserver(&ends);
}

TEST_F(ToolTable, OneShotToolsAndZoomOptionsRememberThePreviousTool) {
    struct Case {
        int tool;
        UINT button;
        int option;
        int remembered;
    };
    // For tool 9 the option decides: 1 remembers nothing, while 2 and 3 remember Move. Select
    // replaces Move for good, so it remembers nothing either. Where the tool is 0, the remembered
    // button must be 0 too.
    const Case cases[] = {
        {kToolRenderSetup, 40, 0, kToolMove},
        {kToolFilterBox, 41, 0, kToolMove},
        {9, 27, 1, 0},
        {9, 27, 2, kToolMove},
        {9, 27, 3, kToolMove},
        {kToolSelect, 25, 0, 0},
    };
    for (const Case& c : cases) {
        editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
        editor->SetCurrentTool(c.tool, c.button, c.option);
        EXPECT_EQ(editor->m_resumeTool, c.remembered) << c.tool << "/" << c.option;
        EXPECT_EQ(editor->m_resumeToolButton, c.remembered ? static_cast<int>(kLayoutMoveButton) : 0) << c.tool;
        // Choosing the same tool and button again switches it off, so each row starts clean and
        // the check after the loop really begins with no current tool.
        editor->SetCurrentTool(c.tool, c.button, c.option);
    }
    // A one-shot tool chosen while none is current remembers nothing.
    editor->SetCurrentTool(kToolRenderSetup, 40, 0);
    EXPECT_EQ(editor->m_resumeTool, 0);
}

TEST_F(ToolTable, ScaleMenuItemFollowsTheOption) {
    CUIKMenuButton* scale = view->GetMenuButton(kLayoutScaleMenu);
    ASSERT_NE(scale, nullptr);
    // Pairs of option and expected menu item. The items run against the options: option 1 selects
    // item 2, option 2 item 1 and option 3 item 0. Option 7 selects item 0 as well.
    const int items[4][2] = {{1, 2}, {2, 1}, {3, 0}, {7, 0}};
    for (const auto& c : items) {
        editor->SetCurrentTool(kToolScale, kLayoutScaleMenu, c[0]);
        EXPECT_EQ(scale->GetSelectedItem(), c[1]) << c[0];
        EXPECT_EQ(scale->GetCheck(), 1);
        editor->SetCurrentTool(kToolScale, kLayoutScaleMenu, c[0]);
        EXPECT_EQ(scale->GetCheck(), 0);
    }
}

TEST_F(ToolTable, ConstraintDisplayByAxisMask) {
    struct Case {
        int mask;
        int item;
        int planeChecked;
        int x, y, z;
    };
    // The mask has bit 1 for X, 2 for Y and 4 for Z. Two bits make a plane: 3 is X and Y, item 0,
    // with the plane button checked and the single axes unchecked. One or three bits check the
    // axis buttons instead: 7 checks X, Y and Z. Those rows expect item 2, as for mask 5, so the
    // item alone does not tell that a plane is in force; the check does.
    const Case cases[] = {{3, 0, 1, 0, 0, 0}, {6, 1, 1, 0, 0, 0}, {5, 2, 1, 0, 0, 0},
                          {1, 2, 0, 1, 0, 0}, {2, 2, 0, 0, 1, 0}, {7, 2, 0, 1, 1, 1}};
    CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis);
    ASSERT_NE(plane, nullptr);
    for (const Case& c : cases) {
        editor->m_toolAxisMask[kToolMove] = c.mask;
        editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
        EXPECT_EQ(plane->GetSelectedItem(), c.item) << c.mask;
        EXPECT_EQ(plane->GetCheck(), c.planeChecked) << c.mask;
        EXPECT_EQ(Check(kLayoutXAxis), c.x) << c.mask;
        EXPECT_EQ(Check(kLayoutYAxis), c.y) << c.mask;
        EXPECT_EQ(Check(kLayoutZAxis), c.z) << c.mask;
        // Switches Move off again. Without this the next row's call would find Move current and
        // stop it instead of showing the new mask.
        editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    }
    // A tool without axes unchecks them all.
    editor->m_toolAxisMask[kToolMove] = 1;
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    EXPECT_EQ(Check(kLayoutXAxis), 0);
    EXPECT_EQ(plane->GetCheck(), 0);
}

TEST_F(ToolTable, PickStatusPutsBackTheTextShowingBefore) {
    struct Step {
        int id;
        const char* shown;
    };
    // Status 36 puts the text showing aside and 37 brings it back. The second 36 in a row must not
    // put its own text aside, or the 37 after it would show "Pick an entity" instead of the Move
    // text.
    const Step steps[] = {{0, "<null>"},
                          {37, "<null>"},
                          {2, "Select or Move Objects"},
                          {36, "Pick an entity"},
                          {36, "Pick an entity"},
                          {37, "Select or Move Objects"},
                          {38, "<null>"},
                          {25, "Change the Field Of View"}};
    // The text put aside is kept for the whole program: an entity pick
    // over no text puts none aside before the steps.
    editor->ShowToolStatus(0);
    editor->ShowToolStatus(36);
    for (const Step& s : steps) {
        editor->ShowToolStatus(s.id);
        EXPECT_EQ(host.action, s.shown) << s.id;
    }
    EXPECT_EQ(GetLastToolStatus(), 25);
    // Putting the text back does not clear what was saved: 2 is still there after 37, 38 and 25.
    EXPECT_EQ(GetSavedToolStatus(), 2);
}

TEST_F(ToolTable, EndToolStopsOnlyTheCurrentTool) {
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    // The return value is 0 whether or not a tool was stopped, so only m_currentTool tells the two
    // cases apart.
    EXPECT_EQ(editor->EndTool(kToolScale), 0);
    EXPECT_EQ(editor->m_currentTool, kToolMove);
    EXPECT_EQ(editor->EndTool(kToolMove), 0);
    EXPECT_EQ(editor->m_currentTool, 0);
    // Unlike choosing the same tool again, which clears the button as well, EndTool leaves
    // m_currentToolButton as it was.
    EXPECT_EQ(editor->m_currentToolButton, kLayoutMoveButton) << "the button is not touched";
    EXPECT_EQ(gMove.calls[5], 1);
    EXPECT_EQ(app.actions->IsActionRunning("Move"), 0);
}

TEST_F(ToolTable, TableTextsAndProjections) {
    // The captions are compared as UTF-8 bytes. The literal is split because a hex escape takes
    // every hex digit that follows, so the "c" of "ction" would otherwise become part of the
    // escape.
    EXPECT_EQ(std::string(editor->m_toolCaptions[7]),
              "S\xC3\xA9l\xC3\xA9"
              "ction");
    EXPECT_EQ(std::string(editor->m_toolDescriptions[13]),
              "Cr\xC3\xA9"
              "ation d'un  nouveau r\xC3\xA9p\xC3\xA8re");
    EXPECT_EQ(std::string(editor->m_toolCaptions[12]), "Nouvelle Lumi\xC3\xA8re");
    EXPECT_EQ(editor->m_toolStateCounts[9], 7);
    for (int t : {11, 12, 13, 14, 15, 20, 21, 22}) EXPECT_EQ(editor->m_toolIsTemporary[t], 1) << t;
    for (int t : {1, 2, 3, 18}) EXPECT_EQ(editor->m_toolHasAxisOptions[t], 1) << t;
    EXPECT_EQ(std::string(editor->m_layerNames[5]), "Wireframe Layer");
    const WyMatrix& p = editor->m_perspectiveProjection;
    EXPECT_FLOAT_EQ(p.m[0][0], 2.4142134f);
    EXPECT_FLOAT_EQ(p.m[1][1], 3.2189512f);
    EXPECT_FLOAT_EQ(p.m[2][2], 1.0002f);
    // With 1 here and 0 at [3][3], w takes the depth of the point, which gives the perspective
    // divide.
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], 1.0002f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
    const WyMatrix& o = editor->m_orthoProjection;
    EXPECT_FLOAT_EQ(o.m[0][0], 0.05f);
    // With the entry at [3][2], a depth of 1 maps to 0 and a depth of 5000 to about 1.
    EXPECT_FLOAT_EQ(o.m[2][2], 0.00020004f);
    EXPECT_FLOAT_EQ(o.m[3][2], -0.00020004f);
    EXPECT_FLOAT_EQ(o.m[3][3], 1.0f);
}

TEST_F(ToolTable, ResetBeforeClearAllLeavesNoToolNoLockAndNoMouse) {
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    editor->m_selectionLocked = 1;
    editor->m_mouseX = 40;
    host.cursor = POINT{12, 34};
    // No pass follows the notification, so everything checked below has to be reset while it is
    // being sent.
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    EXPECT_EQ(editor->m_currentTool, 0);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    EXPECT_EQ(editor->m_mouseX, -1);
    EXPECT_EQ(editor->m_cursorScreenX, 12);
    EXPECT_EQ(editor->m_cursorScreenY, 34);
    EXPECT_EQ(editor->m_settings.playerRenderModeIndex, -1);
    EXPECT_EQ(editor->m_authoringMode, 1);
    // Move is stopped through its end state, not merely forgotten.
    EXPECT_EQ(gMove.calls[5], 1);
    // The option lists and projections stay.
    EXPECT_EQ(std::string(editor->m_referenceNames[4]), "Ref.Grid");
    EXPECT_FLOAT_EQ(editor->m_perspectiveProjection.m[1][1], 3.2189512f);
}

// The start-up check for an import/export plug-in of ".x" files alone.
class PluginCheck : public Layout {};

TEST_F(PluginCheck, OnlyAListThatIsExactlyDotXPasses) {
    // Each test of this fixture starts the layout itself, because the one without plug-ins needs
    // other options at the start.
    StartLayout();
    QzLoadSavePluginInfo* plugins = QzGetSaveLoadPlugins();
    const int count = QzGetSaveLoadPluginsCount();
    // The cases write to records 0 and 1, so at least two must exist.
    ASSERT_GE(count, 2);
    // The records are the engine's for the rest of the process: the cases
    // below rewrite their lists, the end of the test puts them back.
    const std::vector<QzLoadSavePluginInfo> registered(plugins, plugins + count);
    // A destructor does the restoring, so it also happens when an ASSERT returns early. It is
    // declared after the saved copy and so is destroyed before it, while its reference is still
    // valid.
    struct Restore {
        const std::vector<QzLoadSavePluginInfo>& records;
        QzLoadSavePluginInfo* into;
        ~Restore() { std::copy(records.begin(), records.end(), into); }
    } restore{registered, plugins};
    struct Case {
        const char* first;
        const char* second;
        bool exits;
    };
    // One record whose list is exactly ".x" is enough, in either place. A list that merely
    // contains it, as ".x,.3ds", does not count, nor does ".X", so the comparison is
    // case-sensitive.
    const Case cases[] = {{".x,.3ds", ".qcp", true}, {".3ds", ".x", false}, {".X", ".xx", true}, {".x", ".qcp", false}};
    for (const Case& c : cases) {
        // Every record is overwritten first, so that a real ".x" plug-in further down the list
        // cannot satisfy the check.
        for (int i = 0; i < count; ++i) std::strcpy(plugins[i].extensions, ".qob");
        std::strcpy(plugins[0].extensions, c.first);
        std::strcpy(plugins[1].extensions, c.second);
        WinClearMessageBoxLog();
        host.exits = 0;
        // The zero works as a marker: it is still there if InitLayoutTools gives up at the check,
        // and 3.2189512 replaces it if the projections are set up.
        editor->m_perspectiveProjection.m[1][1] = 0;
        editor->InitLayoutTools();
        const auto log = WinMessageBoxLog();
        EXPECT_EQ(host.exits, c.exits ? 1 : 0) << c.first << " " << c.second;
        // Has to be an ASSERT, since log[0] is read next.
        ASSERT_EQ(log.size(), c.exits ? 1u : 0u) << c.first;
        if (c.exits) {
            EXPECT_EQ(log[0].text, "Direct-X .x plugin not found !!!!");
            EXPECT_EQ(log[0].caption, "Warning");
            EXPECT_FLOAT_EQ(editor->m_perspectiveProjection.m[1][1], 0) << "no projections after a failed check";
        } else {
            EXPECT_FLOAT_EQ(editor->m_perspectiveProjection.m[1][1], 3.2189512f);
        }
    }
}

TEST_F(PluginCheck, NoPluginsAtAllEndsTheProgram) {
    // Cleared before the layout starts, because the message is expected during the start itself.
    WinClearMessageBoxLog();
    l3dtest::Options o;
    o.plugins = false;
    StartLayout(o);
    // Only a lower bound: the start may ask for the exit more than once, and the first message is
    // the one that matters.
    EXPECT_GE(host.exits, 1);
    const auto log = WinMessageBoxLog();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].text, "No Load/Save plugins found !!!!\nProgram will terminate now.");
}

}  // namespace
