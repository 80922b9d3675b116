// The layout view's panel commands and keys read back from the editor: the
// menu buttons' options, the camera changes, the constraints and the
// coordinate system, the selection sets and the selection mode, the Orbit
// key, the Delete key's conditions, and what activation does to the tools.
#include <string>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzTargetCamera.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winmodal.h"
#include "win/winuser.h"

using l3dtest::Layout;

namespace {

constexpr UINT kActivate = 1134;
constexpr UINT kDeactivate = 1135;
constexpr UINT kEditDone = 1139;

class Messages : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        editor->SetToolView(view);
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
        return view->HandleViewEvent(view, view->GetRenderWindow(), message, w, l);
    }
    LRESULT Command(UINT id, UINT code = 0) { return Send(WM_COMMAND, MAKEWPARAM(id, code)); }
    LRESULT Key(UINT vk) {
        Send(WM_KEYDOWN, vk);
        return Send(WM_KEYUP, vk);
    }
    void Pass() { app.actions->ProcessActions(); }
    void Stop() {
        editor->EndTool(editor->m_currentTool);
        Pass();
    }
    QZ_ID Cam() { return view->GetCameraId(); }
};

// A menu button starts its tool with the option of its chosen item; an item
// picked while that tool runs (the button stays checked) only changes the
// option. The plain buttons start their own tool.
TEST_F(Messages, ToolButtonsAndMenuItemsChooseToolAndOption) {
    struct Case {
        UINT id;
        int item;  // -1: a plain button
        int tool, option;
    };
    const Case cases[] = {
        {10, 0, 3, 3},  {10, 1, 3, 2},  {10, 2, 3, 1},  {20, 0, 4, 1},  {20, 1, 4, 2},
        {27, 0, 9, 1},  {27, 1, 9, 2},  {27, 2, 9, 3},  {9, -1, 1, 0},  {11, -1, 2, 0},
        {23, -1, 5, 0}, {24, -1, 6, 0}, {25, -1, 7, 0}, {26, -1, 8, 0}, {28, -1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " item " << c.item);
        CUIKMenuButton* m = c.item >= 0 ? view->GetMenuButton(c.id) : nullptr;
        if (m) {
            ASSERT_NE(m, nullptr);
            m->SelectItem(c.item);
            m->SetCheck(0);
        }
        Command(c.id);
        EXPECT_EQ(editor->m_currentTool, c.tool);
        EXPECT_EQ(editor->m_currentToolOption, c.option);
        if (m) {
            m->SelectItem(c.item == 0 ? 1 : 0);
            m->SetCheck(1);
            Command(c.id);
            EXPECT_EQ(editor->m_currentTool, c.tool) << "still running";
            EXPECT_NE(editor->m_currentToolOption, c.option) << "the other item's option";
        }
        Stop();
    }
}

// A camera chosen in the box, by N and Shift-N (wrapping round) or from the
// context menu becomes the view's, the box shows it, the Roll button hides
// for a target camera (R then starts nothing) and a running Roll ends.
TEST_F(Messages, CameraChangesFollowTheBoxAndTheRollButton) {
    CUIKComboBox* box = view->GetComboBox(kLayoutCameraList);
    ASSERT_NE(box, nullptr);
    const int n = box->GetCount();
    ASSERT_GE(n, 2);
    auto entry = [box](int i) { return static_cast<QZ_ID>(box->GetItemData(i)); };
    box->SetCurSel(n - 1);
    Command(kLayoutCameraList, CBN_SELCHANGE);
    EXPECT_EQ(Cam(), entry(n - 1));
    Key('N');
    EXPECT_EQ(Cam(), entry(0));
    EXPECT_EQ(box->GetCurSel(), 0);
    editor->m_shiftDown = 1;
    Key('N');
    editor->m_shiftDown = 0;
    EXPECT_EQ(Cam(), entry(n - 1));

    QzTargetCamera* aimed = Add(CreateQzTargetCamera("Aimed"));
    view->m_menuCameras[3] = aimed->GetID();
    view->m_menuCameras[4] = editor->m_topCameraId;
    Command(300 + 3);
    EXPECT_EQ(Cam(), aimed->GetID());
    EXPECT_TRUE(view->GetButton(kLayoutRollButton)->IsHidden());
    Key('R');
    EXPECT_NE(editor->m_currentTool, 6);
    Command(300 + 4);
    EXPECT_EQ(Cam(), editor->m_topCameraId);
    EXPECT_FALSE(view->GetButton(kLayoutRollButton)->IsHidden());
    EXPECT_EQ(entry(box->GetCurSel()), editor->m_topCameraId);
    Key('R');
    EXPECT_EQ(editor->m_currentTool, 6);
    Key('N');
    EXPECT_EQ(editor->m_currentTool, 0) << "the camera change ends Roll";
}

// The plane: the fixed views force theirs; elsewhere the menu's item, and
// F8 again cycles XY, YZ, XZ. An axis button takes the constraint; for a
// tool without axes it is let go and nothing changes.
TEST_F(Messages, PlaneAndAxisConstraints) {
    view->SetCameraId(editor->m_perspectiveCameraId);
    editor->SetCurrentTool(kToolMove, 9, 0);
    Pass();  // the tool shows its constraint controls
    CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis);
    ASSERT_NE(plane, nullptr);
    plane->SelectItem(0);
    plane->SetCheck(0);
    for (int expected : {3, 6, 5, 3}) {
        Key(VK_F8);
        EXPECT_EQ(editor->m_toolAxisMask[kToolMove], expected);
    }
    EXPECT_EQ(plane->GetCheck(), 1);
    Command(kLayoutYAxis);
    EXPECT_EQ(editor->m_toolAxisMask[kToolMove], 2);
    EXPECT_EQ(view->GetButton(kLayoutYAxis)->GetCheck(), 1);
    EXPECT_EQ(plane->GetCheck(), 0);
    view->SetCameraId(editor->m_topCameraId);
    Command(kLayoutCombiAxis);
    EXPECT_EQ(editor->m_toolAxisMask[kToolMove], 5);
    EXPECT_EQ(view->GetButton(kLayoutYAxis)->GetCheck(), 0);
    Key(VK_F8);
    EXPECT_EQ(editor->m_toolAxisMask[kToolMove], 5) << "no cycle in a fixed view";
    Stop();
    editor->SetCurrentTool(kToolDolly, 23, 0);
    const int before = editor->m_toolAxisMask[kToolDolly];
    view->GetButton(kLayoutXAxis)->SetCheck(1);
    Command(kLayoutXAxis);
    EXPECT_EQ(view->GetButton(kLayoutXAxis)->GetCheck(), 0);
    EXPECT_EQ(editor->m_toolAxisMask[kToolDolly], before);
}

// The coordinate system box: Scale always takes "Local", a tool without
// axes puts the box back on "Local".
TEST_F(Messages, TheCoordinateSystemBoxSetsTheToolsReferential) {
    CUIKComboBox* box = view->GetComboBox(kLayoutAxisSelect);
    ASSERT_NE(box, nullptr);
    struct Case {
        int tool;
        UINT button;
        int reference;
    };
    for (const Case& c : {Case{kToolRotate, 11, 1}, Case{kToolScale, 10, 0}, Case{kToolDolly, 23, -1}}) {
        SCOPED_TRACE(c.tool);
        editor->SetCurrentTool(c.tool, c.button, 1);
        editor->m_toolReference[c.tool] = 0;
        box->SelectString("World");
        Command(kLayoutAxisSelect, CBN_SELCHANGE);
        if (c.reference >= 0) {
            EXPECT_EQ(editor->m_toolReference[c.tool], c.reference);
        } else {
            EXPECT_EQ(std::string(box->GetSelectedString()), "Local");
        }
        Stop();
    }
}

// A new name typed in "Selection Groups" makes a group of the selection
// that carries no flag but the helpers' mark and belongs to the level; a
// set chosen while the selection is locked changes nothing.
TEST_F(Messages, ASelectionSetIsMadeByNameAndNotRecalledWhileLocked) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    editor->AddToSelection(a, 0);
    CUIKComboBox* box = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(box, nullptr);
    uiktest::Recorder* made = Listen(6);
    box->SetEditText("Set A");
    Send(kEditDone, kLayoutGroupList);
    auto* g = static_cast<QzGroup*>(QzGetObjectByName("Set A", QZCID_GROUP, nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetBeObjectFlags() & ~static_cast<std::uint32_t>(kInterfaceObjectFlag), 0u);
    EXPECT_EQ(g->GetObjectCount(), 1);
    EXPECT_EQ(made->heard, 1);
    bool inLevel = false;
    for (int i = 0; i < level->GetObjectCount(); ++i) inLevel |= level->GetObjectA(i) == g;
    EXPECT_TRUE(inLevel);
    editor->m_selection->Clear();
    editor->AddToSelection(b, 0);
    editor->m_selectionLocked = 1;
    box->SetCurSel(box->FindStringExact("Set A"));
    Command(kLayoutGroupList, CBN_SELCHANGE);
    EXPECT_EQ(editor->m_selection->Seek(0), b);
    editor->m_selectionLocked = 0;
    Command(kLayoutGroupList, CBN_SELCHANGE);
    EXPECT_EQ(editor->m_selection->Seek(0), a);
}

// The selection mode menu: its item is the "Strict Selection" setting,
// written to the profile at once unless it is saved at exit.
TEST_F(Messages, TheSelectionModeIsWrittenAtOnceUnlessSavedOnExit) {
    CUIKMenuButton* m = view->GetMenuButton(kLayoutSelectionMode);
    ASSERT_NE(m, nullptr);
    struct Case {
        int item, saveOnExit;
        std::vector<std::string> profile;
    };
    const Case cases[] = {
        {1, 0, {"3D Layout/Strict Selection=1"}}, {0, 0, {"3D Layout/Strict Selection=0"}}, {1, 1, {}}};
    for (const Case& c : cases) {
        host.profile.clear();
        host.savePrefsOnExit = c.saveOnExit;
        m->SelectItem(c.item);
        m->SetCheck(1);
        Command(kLayoutSelectionMode);
        EXPECT_EQ(editor->m_strictSelection, c.item);
        EXPECT_EQ(m->GetCheck(), 0);
        EXPECT_EQ(host.profile, c.profile);
    }
    host.savePrefsOnExit = 0;
}

// O while Orbit runs switches between the target and the viewpoint.
TEST_F(Messages, TheOKeySwitchesTheOrbitsKind) {
    CUIKMenuButton* m = view->GetMenuButton(20);
    ASSERT_NE(m, nullptr);
    m->SelectItem(0);
    Key('O');
    EXPECT_EQ(editor->m_currentTool, kToolOrbit);
    EXPECT_EQ(editor->m_currentToolOption, 1);
    Key('O');
    EXPECT_EQ(editor->m_currentToolOption, 2);
    EXPECT_EQ(m->GetSelectedItem(), 1);
    EXPECT_EQ(host.action, "Orbit viewpoint");
    Key('O');
    EXPECT_EQ(editor->m_currentToolOption, 1);
    EXPECT_EQ(m->GetSelectedItem(), 0);
    EXPECT_EQ(host.action, "Orbit around target");
}

// The Delete key: only while authoring; with Shift held and a selection
// shared by scenes, nothing at all; a delete that empties a locked
// selection unlocks it.
TEST_F(Messages, TheDeleteKeysConditionsAndTheUnlockAfter) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    scene->AddObjectToScene(cube, 1);
    const QZ_ID id = cube->GetID();
    editor->AddToSelection(cube, 0);
    editor->m_authoringMode = 0;
    Key(VK_DELETE);
    editor->m_authoringMode = 1;
    EXPECT_NE(QzGetObject(id), nullptr) << "not while playing";

    QzScene* second = CreateQzScene("Second");
    level->AddScene(second);
    second->AddObjectToScene(cube, 1);
    editor->m_shiftDown = 1;
    host.warnings.clear();
    Key(VK_DELETE);
    editor->m_shiftDown = 0;
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_NE(QzGetObject(id), nullptr);
    EXPECT_EQ(editor->m_selection->GetCount(), 1);

    editor->m_selectionLocked = 1;
    view->GetButton(kLayoutLockSelection)->SetCheck(1);
    host.warningAnswer = IDNO;
    Key(VK_DELETE);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 0);
    EXPECT_EQ(host.selection, "<null>");
}

// Leaving the view suspends the running tool and the nested one and forgets
// the buttons, but not the zoom framing the selection; coming back resumes
// both.
TEST_F(Messages, DeactivationSuspendsTheToolsButNotAFraming) {
    editor->SetCurrentTool(kToolMove, 9, 0);
    editor->m_auxTool = kToolSelect;
    app.actions->StartAction(editor->m_toolNames[kToolSelect], view);
    editor->m_mouseButtons = 1;
    editor->m_picked3dEntityId = 77;
    Send(kDeactivate);
    EXPECT_TRUE(app.actions->IsActionSuspended(editor->m_toolNames[kToolMove]));
    EXPECT_TRUE(app.actions->IsActionSuspended(editor->m_toolNames[kToolSelect]));
    EXPECT_EQ(editor->m_mouseButtons, 0);
    EXPECT_EQ(editor->m_picked3dEntityId, 0u);
    Send(kActivate);
    EXPECT_FALSE(app.actions->IsActionSuspended(editor->m_toolNames[kToolMove]));
    EXPECT_FALSE(app.actions->IsActionSuspended(editor->m_toolNames[kToolSelect]));
    app.actions->StopAction(editor->m_toolNames[kToolSelect]);
    editor->m_auxTool = 0;
    Stop();
    for (int option : {2, 3}) {
        SCOPED_TRACE(option);
        editor->SetCurrentTool(kToolCameraZoom, 27, option);
        Send(kDeactivate);
        EXPECT_FALSE(app.actions->IsActionSuspended(editor->m_toolNames[kToolCameraZoom]));
        Send(kActivate);
        Stop();
    }
}

// The keys and buttons that start a tool without making the view current
// or with a fixed option, and the render settings that leave the
// composition's modified flag as it was.
TEST_F(Messages, KeysAndButtonsStartTheirToolsAsListed) {
    struct Case {
        const char* what;
        UINT key;  // 0: the command
        UINT command;
        bool shift;
        int tool;
        int button;
    };
    const Case cases[] = {
        {"1", '1', 0, false, 11, 31},           {"2", '2', 0, false, 12, 32},
        {"3", '3', 0, false, 13, 34},           {"4", '4', 0, false, 14, 33},
        {"Shift-G", 'G', 0, true, 21, 30},      {"Preferences", 0, 40, false, 15, 40},
        {"Create Frame", 0, 34, false, 13, 34},
    };
    // The creation tools' dialogs are closed as they open.
    WinSetModalScript([](const WinModalState&) -> BOOL { return FALSE; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.modified = 0;
        editor->m_shiftDown = c.shift;
        if (c.key)
            Key(c.key);
        else
            Command(c.command);
        editor->m_shiftDown = 0;
        EXPECT_EQ(editor->m_currentTool, c.tool);
        EXPECT_EQ(editor->m_currentToolButton, c.button);
        EXPECT_EQ(editor->m_currentToolOption, 0);
        Pass();
        if (c.command == 40) {
            EXPECT_EQ(host.modified, 0);
        }
        Stop();
    }
    WinSetModalScript({});
}

// A release ends a pick for a setup: the setup that asked gets what lies
// under the mouse, and the pick mode ends.
TEST_F(Messages, AReleaseGivesThePickToTheSetupThatAsked) {
    QzLight* lamp = Add(CreateQzLight("Lamp"));
    auto* setup = new l3dtest::SetupView(editor, 0xC0000074);
    editor->GetSetupLayout()->SetPickForSetup(editor->GetSetupLayout()->IsPickingForSetup(), setup);
    editor->GetSetupLayout()->SetPickForSetup(1, editor->GetSetupLayout()->PickRequester());
    editor->m_picked3dEntityId = lamp->GetID();
    Send(WM_LBUTTONUP);
    EXPECT_EQ(host.edited, lamp->GetID());
    EXPECT_EQ(editor->GetSetupLayout()->IsPickingForSetup(), 0);
    setup->Release();
}

// While the composition plays in authoring mode a click is the author's,
// not the composition's: no "OnClick" is sent.
TEST_F(Messages, AClickInAuthoringModeSendsNothingEvenWhilePlaying) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    scene->AddObjectToScene(cube, 1);
    editor->m_picked3dEntityId = cube->GetID();
    QzMessageManager* messages = QzGetMessageManager();
    ASSERT_NE(messages, nullptr);
    const int before = messages->GetPostedCount();
    appHost.playing = 1;
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    appHost.playing = 0;
    EXPECT_EQ(messages->GetPostedCount(), before);
}

// A resize gives the toolbar's picture the frame's width and 21 pixels;
// the cursor is the view's only over the client area.
TEST_F(Messages, TheToolbarPictureAndTheCursorArea) {
    CUIKWindow* frame = view->GetWindow();
    ASSERT_NE(frame, nullptr);
    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    RECT client{0, 0, 0, 0};
    frame->GetClientRect(&client);
    CUIKGraphicItem* picture = view->GetGraphicItem(kLayoutToolbarBitmap);
    ASSERT_NE(picture, nullptr);
    const RECT bar = picture->GetRect();
    EXPECT_EQ(bar.left, client.left);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(bar.bottom - bar.top, 21);
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, 0)), 1);
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, 0)), 0);
}

// A left press on the panel only takes the focus; a move there forgets the
// pick; a right press there counts as one in the view.
TEST_F(Messages, ThePanelTakesTheFocusButNotTheLeftButton) {
    CUIKWindow* frame = view->GetWindow();
    ASSERT_NE(frame, nullptr);
    editor->m_picked3dEntityId = 5;
    view->HandleViewEvent(view, frame, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(editor->m_picked3dEntityId, 0u);
    view->HandleViewEvent(view, frame, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(editor->m_mouseButtons, 0);
    view->HandleViewEvent(view, frame, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(editor->m_mouseButtons, 2);
    editor->m_mouseButtons = 0;
}

// A press on any button or menu button of the panel leaves the keyboard
// focus in the render window, so the tool keys work next.
TEST_F(Messages, EveryPanelButtonHandsTheFocusBackToTheRenderWindow) {
    HWND render = view->GetRenderWindow()->GetWnd()->GetSafeHwnd();
    HWND frame = view->GetWindow()->GetWnd()->GetSafeHwnd();
    for (UINT id : {9u,  10u, 11u, 12u, 13u, 14u, 20u, 23u, 24u, 25u, 26u, 27u, 28u,
                    29u, 30u, 31u, 32u, 33u, 34u, 39u, 40u, 41u, 56u, 58u, 60u, 61u}) {
        ::SetFocus(frame);
        Command(id, BN_CLICKED);
        EXPECT_EQ(::GetFocus(), render) << id;
        if (editor->m_currentTool) Stop();
    }
}

// The selection commands by key (with Ctrl) and from the context menu.
TEST_F(Messages, SelectionCommandsByKeyAndMenu) {
    enum Outcome { kAll, kNone, kInverted, kCopied };
    struct Case {
        const char* what;
        UINT key, command;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Ctrl-A", 'A', 0, kAll},      {"Ctrl-D", 'D', 0, kNone},    {"Ctrl-I", 'I', 0, kInverted},
        {"Ctrl-C", 'C', 0, kCopied},   {"Select All", 0, 173, kAll}, {"Clear Selection", 0, 174, kNone},
        {"Invert", 0, 175, kInverted}, {"Copy", 0, 134, kCopied},
    };
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    scene->AddObjectToScene(a, 1);
    scene->AddObjectToScene(b, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->m_selection->Clear();
        editor->AddToSelection(a, 0);
        const int objects = level->GetObjectCount();
        editor->m_ctrlDown = 1;
        if (c.key)
            Key(c.key);
        else
            Command(c.command);
        editor->m_ctrlDown = 0;
        QzObjectArray* sel = editor->m_selection;
        const bool hasA = sel->IDFind(a->GetID()) != 0, hasB = sel->IDFind(b->GetID()) != 0;
        switch (c.outcome) {
        case kAll:
            EXPECT_TRUE(hasA && hasB);
            break;
        case kNone:
            EXPECT_EQ(sel->GetCount(), 0);
            break;
        case kInverted:
            EXPECT_TRUE(!hasA && hasB);
            break;
        case kCopied:
            EXPECT_GT(level->GetObjectCount(), objects) << "a copy was made";
            EXPECT_FALSE(hasB);
            break;
        }
    }
}

// Z starts the plain zoom and, pressed again, ends it; W frames the whole
// scene, its menu showing "All".
TEST_F(Messages, TheZoomKeys) {
    CUIKMenuButton* m = view->GetMenuButton(27);
    ASSERT_NE(m, nullptr);
    Key('Z');
    EXPECT_EQ(editor->m_currentTool, kToolCameraZoom);
    EXPECT_EQ(editor->m_currentToolOption, 1);
    EXPECT_EQ(m->GetSelectedItem(), 0);
    Pass();  // a frame between the two strokes
    Key('Z');
    EXPECT_EQ(editor->m_currentTool, 0);
    Pass();
    Key('W');
    EXPECT_EQ(editor->m_currentTool, kToolCameraZoom);
    EXPECT_EQ(editor->m_currentToolOption, 3);
    EXPECT_EQ(m->GetSelectedItem(), 2);
}

// The editors told of each object's deletion find the selection already
// empty: it never names an object that is going or gone.
TEST_F(Messages, EditorsToldOfADeletionFindTheSelectionAlreadyEmpty) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    const QZ_ID ids[] = {a->GetID(), b->GetID()};
    for (Qz3dEntity* e : {a, b}) {
        scene->AddObjectToScene(e, 1);
        editor->AddToSelection(e, 0);
    }
    std::vector<int> selected;
    for (std::uint32_t id : {UINotify::ObjectDeleting, UINotify::ObjectsDeleted})
        Listen(id)->during = [&](CUIKNotification*) { selected.push_back(editor->m_selection->GetCount()); };
    Command(kMenuDeleteSelection);
    EXPECT_EQ(selected, std::vector<int>(4, 0)) << "two notices for each of the two objects";
    for (QZ_ID id : ids) EXPECT_EQ(QzGetObject(id), nullptr);
}

// A name typed in another box makes no selection set; the context menu's
// delete unlocks the selection it emptied.
TEST_F(Messages, OnlyTheGroupBoxMakesSetsAndTheMenuDeleteUnlocks) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    scene->AddObjectToScene(cube, 1);
    editor->AddToSelection(cube, 0);
    CUIKComboBox* box = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(box, nullptr);
    box->SetEditText("Elsewhere");
    Send(kEditDone, kLayoutCameraList);
    EXPECT_EQ(QzGetObjectByName("Elsewhere", QZCID_GROUP, nullptr), nullptr);
    editor->m_selectionLocked = 1;
    Command(kMenuDeleteSelection);
    EXPECT_EQ(editor->m_selection->GetCount(), 0);
    EXPECT_EQ(editor->m_selectionLocked, 0);
}

}  // namespace
