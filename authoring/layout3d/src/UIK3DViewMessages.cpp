// The layout view's message handler: mouse presses and releases become the
// editor's interaction fields, clicks while playing become "OnClick" and
// "OnDblClick", the panel's commands and the keys choose tools, constraints,
// cameras, selection sets, the grid and the lock, and activation suspends
// and resumes the running tools.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "UIK3DToolCommon.h"
#include "layout3d/UIK3DDrops.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKWindow.h"
#include "win/winuser.h"

namespace {

// The tool and its control current when A last switched to Select.
int gToolBeforeSelect = 0;
// SelectToolKey writes both values before it changes the tool and reads them on the next A. They
// are file-level, so all layout views share one pair.
std::uint16_t gButtonBeforeSelect = 0;

// The display mode changed.
constexpr UINT kMsgDisplayChange = 0x007E;
// These numbers lie above WM_USER (1024), in the range Windows leaves to programs, so they can't
// collide with system messages such as WM_SIZE in the same switch.
constexpr UINT kMsgActivate = 1134;
constexpr UINT kMsgDeactivate = 1135;
constexpr UINT kMsgEditDone = 1139;
constexpr UINT kMsgObjectUnderMouse = 1231;

// Gives null for a null window and for one without a CWnd, so callers test the result before they
// pass it to a Win32 call.
HWND HandleOf(CUIKWindow* w) {
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Maps the menu's selected item to an option through the table. A missing menu, no selection (a
// negative item) or an item past the table gives 1. With kScaleOptions, item 0 gives 3 and item -1
// gives 1.
int MenuOption(CUIKMenuButton* m, const int* table, int count) {
    if (!m) return 1;
    const int item = m->GetSelectedItem();
    return item >= 0 && item < count ? table[item] : 1;
}

// The pointer carries the ID number itself and points at nothing, so a receiver must cast it back
// and not dereference it.
void* IdData(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

// The buttons and menu buttons of the panel: tools, constraints, grid,
// lock and selection mode. A press on one leaves it the keyboard focus.
constexpr UINT kPanelButtons[] = {9,  10, 11, 12, 13, 14, 20, 23, 24, 25, 26, 27, 28,
                                  29, 30, 31, 32, 33, 34, 39, 40, 41, 56, 58, 60, 61};

bool IsPanelButton(UINT id) {
    return std::find(std::begin(kPanelButtons), std::end(kPanelButtons), id) != std::end(kPanelButtons);
}

// Whether the wheel's screen point lies on the render window. A view with
// no render window of its own takes the wheel wherever it is.
bool OverRender(HWND render, LPARAM lParam) {
    if (!render) return true;
    // The wheel message carries screen coordinates, and these macros keep the sign. On a monitor
    // left of the primary one, a low word of 0xFF9C is read as -100, where LOWORD would give
    // 65436.
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(render, &at);
    // If GetClientRect fails, the rectangle stays empty, no point lies in it, and the wheel is
    // refused.
    RECT client{0, 0, 0, 0};
    ::GetClientRect(render, &client);
    return ::PtInRect(&client, at) != FALSE;
}

}  // namespace

// Asks the host for the cursor instead of using the message's coordinates, because the message may
// come from another of the view's windows. The second pair of fields is relative to the render
// window, or equals the screen position when that window has no handle.
void CUIK3DLayoutView::TakePosition() {
    CUIK3DEditor* e = m_3dEditor;
    POINT p{0, 0};
    Get3DEditorHost()->GetCursorPos(&p);
    e->m_cursorScreenX = p.x;
    e->m_cursorScreenY = p.y;
    // ScreenToClient changes p in place, so the screen fields must be stored before this.
    if (HWND h = HandleOf(m_renderWindow)) ::ScreenToClient(h, &p);
    e->m_mouseX = p.x;
    e->m_mouseY = p.y;
}

void CUIK3DLayoutView::MakeCurrent() { m_3dEditor->SetToolView(this); }

// The view is made current before the tool starts, and the cursor is refreshed last because it has
// to follow the new tool. The id names the control that stands for the tool.
void CUIK3DLayoutView::StartTool(int tool, UINT id, int option) {
    MakeCurrent();
    m_3dEditor->SetCurrentTool(tool, id, option);
    UpdateCursor();
}

// Choosing an item of a tool that is already current, with its button checked, changes just the
// option and does not start the tool again. Otherwise the tool is started with the option.
void CUIK3DLayoutView::MenuTool(int tool, UINT id, int option) {
    CUIKMenuButton* m = GetMenuButton(id);
    if (!m) return;
    if (m_3dEditor->m_currentTool != tool || !m->GetCheck())
        StartTool(tool, id, option);
    else
        m_3dEditor->m_currentToolOption = option;
}

void CUIK3DLayoutView::PlayerClick(const char* message) {
    CUIK3DEditor* e = m_3dEditor;
    // Picks are held as IDs and looked up at the click, so an object deleted since the pick gives
    // null. The 3D pick goes first, and the 2D pick is tried when it yields no object.
    QzObject* target = e->m_picked3dEntityId ? QzGetObject(e->m_picked3dEntityId) : nullptr;
    if (!target) target = e->m_picked2dEntityId ? QzGetObject(e->m_picked2dEntityId) : nullptr;
    // The static_cast below checks nothing at run time, so this class test is what makes it valid.
    if (!target || !QzIsChildClassOf(target, QZCID_BEOBJECT)) return;
    QzMessageManager* messages = QzGetMessageManager();
    if (!messages) return;
    QzSendMessageSingle(messages->AddMessageType(message), static_cast<QzBeObject*>(target), nullptr);
}

// The one place where this view's camera changes: the camera list, the context menu and the N key
// all end here. It keeps the stored ID, the list entry, the viewpoint and the roll button in step,
// so a new way to change cameras should call it too.
void CUIK3DLayoutView::ChangeCamera(QzCamera* c) {
    if (!c) return;
    m_cameraId = c->GetID();
    if (CUIKComboBox* box = GetComboBox(kLayoutCameraList)) {
        const int entry = layout3d::FindComboEntry(box, m_cameraId);
        // A camera that is not in the list leaves the list's selection as it was.
        if (entry >= 0) box->SetCurSel(entry);
    }
    if (QzRenderContext* rc = GetRenderContext()) rc->AttachViewpointToCamera(c);
    if (m_renderWindow) m_renderWindow->SetFocus();
    m_invalidated = 1;
    // A target camera gets no roll button, and HandleKey makes the same test for R, so button and
    // key agree.
    if (CUIKButton* roll = GetButton(kLayoutRollButton)) {
        if (QzIsChildClassOf(c, QZCID_TARGETCAMERA))
            roll->Hide();
        else
            roll->Show();
    }
    // Tool 6 is the one the roll key starts. It ends here so that it does not run on with a camera
    // it was not started for, perhaps a target camera.
    m_3dEditor->EndTool(6);
}

// Limits the current tool to one axis and makes the axis buttons and the plane menu act as one
// radio group. The axis is a bit: 1 for X, 2 for Y, 4 for Z.
void CUIK3DLayoutView::AxisConstraint(int axis, UINT id, bool fromKey) {
    CUIK3DEditor* e = m_3dEditor;
    CUIKButton* b = GetButton(id);
    if (!b) return;
    if (fromKey) {
        CUIKGraphicItem* item = GetGraphicItem(id);
        CWnd* wnd = b->GetCWnd();
        // A key must not press a button the user can't see, whether its graphic item or its window
        // is hidden. A click needs no such test.
        if ((item && item->IsHidden()) || (wnd && wnd->GetSafeHwnd() && !::IsWindowVisible(wnd->GetSafeHwnd()))) return;
    }
    const int tool = e->m_currentTool;
    // The range test comes first because the tool number indexes the array. A tool without axis
    // options gets the button unchecked again and its mask untouched.
    if (tool < 0 || tool >= kToolCount || !e->m_toolHasAxisOptions[tool]) {
        b->SetCheck(0);
        return;
    }
    b->SetCheck(1);
    for (UINT other : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
        if (other != id)
            if (CUIKButton* o = GetButton(other)) o->SetCheck(0);
    if (CUIKMenuButton* plane = GetItemMenuButton(kLayoutCombiAxis)) plane->SetCheck(0);
    // The mask is stored per tool, so each tool keeps its own constraint while another one is
    // current.
    e->m_toolAxisMask[tool] = axis;
}

// Limits the current tool to a plane, written as the sum of its two axis bits: 3 is X and Y (1 +
// 2), 5 is X and Z (1 + 4), 6 is Y and Z (2 + 4). F8 comes here with fromKey set, the panel's menu
// button without it.
void CUIK3DLayoutView::PlaneConstraint(bool fromKey) {
    CUIK3DEditor* e = m_3dEditor;
    CUIKMenuButton* m = GetItemMenuButton(kLayoutCombiAxis);
    if (!m) m = GetMenuButton(kLayoutCombiAxis);
    if (!m) return;
    if (fromKey) {
        CUIKGraphicItem* item = GetGraphicItem(kLayoutCombiAxis);
        if (item && item->IsHidden()) return;
    }
    const int tool = e->m_currentTool;
    if (tool < 0 || tool >= kToolCount || !e->m_toolHasAxisOptions[tool]) {
        m->SetCheck(0);
        return;
    }
    if (e->m_toolAxisMask[tool] != 0)
        for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
            if (CUIKButton* b = GetButton(id)) b->SetCheck(0);
    // The top, front and right cameras each fix the plane, and the menu's item is then ignored.
    // The ID is tested for zero first, so that a view without a camera does not match an unset
    // camera field, which would also be 0.
    int plane = 0;
    if (m_cameraId && m_cameraId == e->m_topCameraId)
        plane = 5;
    else if (m_cameraId && m_cameraId == e->m_frontCameraId)
        plane = 3;
    else if (m_cameraId && m_cameraId == e->m_rightCameraId)
        plane = 6;
    else {
        const int item = m->GetSelectedItem();
        // A click takes the item just chosen. F8 on an unchecked menu switches on the item it
        // shows; only F8 on a checked menu steps to the next plane.
        if (!fromKey || !m->GetCheck()) {
            plane = item == 0 ? 3 : item == 1 ? 6 : item == 2 ? 5 : 0;
        } else {
            // Indexed by the current item, this holds the plane of the item after it, so it must
            // agree with the mapping above and with the (item + 1) % 3 below. From item 0 (plane
            // 3), F8 stores 6 and selects item 1; from item 2 (plane 5) it stores 3 and selects
            // item 0.
            static const int next[3] = {6, 5, 3};
            if (item >= 0 && item <= 2) {
                plane = next[item];
                m->SelectItem((item + 1) % 3);
            }
        }
    }
    e->m_toolAxisMask[tool] = plane;
    m->SetCheck(1);
}

void CUIK3DLayoutView::ToggleGrid() {
    CUIK3DEditor* e = m_3dEditor;
    CUIKButton* b = GetButton(kLayoutGridButton);
    // Outside authoring mode the setting does not change. The button is put back to the stored
    // state, since the press may have altered its check.
    if (!e->m_authoringMode) {
        if (b) b->SetCheck(e->m_showGridAuthor ? 1 : 0);
        return;
    }
    e->m_showGridAuthor = e->m_showGridAuthor ? 0 : 1;
    if (b) b->SetCheck(e->m_showGridAuthor);
    CUIK3DEditorHost* host = Get3DEditorHost();
    // When preferences are saved on exit, the write is left to that moment; otherwise the new
    // value is stored at once.
    if (!host->IsSavePrefsOnExit()) host->WriteProfileInt("3D Layout", "Show Grid Author Mode", e->m_showGridAuthor);
    // The setting flips even when there is no grid entity; just the show or hide is skipped.
    if (QzObject* grid = e->m_gridEntityId ? QzGetObject(e->m_gridEntityId) : nullptr)
        if (QzIsChildClassOf(grid, QZCID_3DENTITY)) static_cast<Qz3dEntity*>(grid)->Show(e->m_showGridAuthor);
    m_invalidated = 1;
}

// Unlocking needs no condition, but locking needs something selected. The lock also steers
// TransformTool::Select, which on its next pass stops a running Select tool once the lock is set.
void CUIK3DLayoutView::ToggleLock(bool fromSpace) {
    CUIK3DEditor* e = m_3dEditor;
    if (e->m_selectionLocked)
        e->m_selectionLocked = 0;
    else if (e->m_selection && e->m_selection->GetCount() > 0)
        e->m_selectionLocked = 1;
    // Set from the field, not from the press, so that a refused lock on an empty selection shows
    // the button unchecked.
    if (CUIKButton* b = GetButton(kLayoutLockSelection)) b->SetCheck(e->m_selectionLocked);
    // The status is left alone while Select runs as the auxiliary tool, because
    // TransformTool::Select has put up its own status by then. In each pair below, the first
    // number is for locked and the second for unlocked.
    if (fromSpace && e->m_auxTool != kToolSelect) {
        const int locked = e->m_selectionLocked;
        switch (e->m_currentTool) {
        case kToolMove:
            e->ShowToolStatus(locked ? 3 : 2);
            break;
        case kToolRotate:
            e->ShowToolStatus(locked ? 11 : 10);
            break;
        case kToolScale:
            e->ShowToolStatus(locked ? 6 : 5);
            break;
        default:
            break;
        }
    }
    UpdateCursor();
    // The lock state travels as the pointer's value, 0 or 1, and not as an address.
    SendUINotification(UINotify::SelectionLockChanged, nullptr,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(e->m_selectionLocked)));
}

// Does nothing while any object is still selected. With an empty selection the lock must go too: a
// move, rotate or scale tool that finds it set skips the Select tool and becomes ready with
// nothing to act on.
void CUIK3DLayoutView::AfterDelete() {
    CUIK3DEditor* e = m_3dEditor;
    if (e->m_selection && e->m_selection->GetCount() > 0) return;
    e->SetSelectionStatusNow(nullptr);
    e->m_selectionLocked = 0;
    if (CUIKButton* b = GetButton(kLayoutLockSelection)) b->SetCheck(0);
}

// The Delete key's path. Mode 4 deletes the selection and mode 5 detaches it from the scene. The
// question is put only when at least one selected object is in more than one scene.
void CUIK3DLayoutView::DeleteRule() {
    CUIK3DEditor* e = m_3dEditor;
    QzObjectArray* sel = e->m_selection;
    if (!sel || sel->GetCount() == 0) return;
    bool shared = false;
    for (sel->Reset(); !sel->EndOfList(); sel->Next())
        if (QzObject* o = sel->GetData(); o && o->GetSceneCount() > 1) shared = true;
    if (!shared) {
        e->ClearSelection(4, 1, 0);
    } else {
        // With Shift held the author neither detaches nor deletes.
        if (e->m_shiftDown) return;
        const int answer = Get3DEditorHost()->WarningMessageBox(
            "Some objects in this selection are present in one or more scenes.\nPress YES to detach them from this "
            "scene, NO to delete them.",
            0x23);
        // One shared object is enough to raise the question, but the answer applies to the whole
        // selection. Any answer other than Yes or No leaves the selection as it is.
        if (answer == IDYES)
            e->ClearSelection(5, 1, 0);
        else if (answer == IDNO)
            e->ClearSelection(4, 1, 0);
        else
            return;
    }
    AfterDelete();
    m_invalidated = 1;
}

// Replaces the selection with the members of the group picked in the list. A locked selection is
// not replaced.
void CUIK3DLayoutView::SelectionSetChosen() {
    CUIK3DEditor* e = m_3dEditor;
    if (e->m_selectionLocked) return;
    CUIKComboBox* box = GetComboBox(kLayoutGroupList);
    if (!box) return;
    const int sel = box->GetCurSel();
    if (sel < 0) return;
    // The entry's data is an object ID, and the group may have been deleted since it was listed,
    // so the object and its class are checked before the cast.
    QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(sel)));
    if (!o || !QzIsChildClassOf(o, QZCID_GROUP)) return;
    auto* g = static_cast<QzGroup*>(o);
    // An empty group would only clear the selection, so the choice is wiped from the box and the
    // present selection stays.
    if (g->GetObjectCount() == 0) {
        box->SetCurSel(-1);
        box->SetEditText("");
        return;
    }
    e->m_selectionGroupId = g->GetID();
    e->m_selection->Clear();
    for (int i = 0; i < g->GetObjectCount(); ++i) e->AddToSelection(g->GetObjectA(i), 0);
    // Sent once, after all members are in, so that receivers see the complete selection and not a
    // partial one.
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    if (m_renderWindow) m_renderWindow->SetFocus();
}

// Runs when editing in the list's text field is done. A new name stores the current selection as a
// group under that name; a name already in the list recalls its group, as picking it would.
void CUIK3DLayoutView::SelectionSetTyped() {
    CUIK3DEditor* e = m_3dEditor;
    CUIKComboBox* box = GetComboBox(kLayoutGroupList);
    if (!box) return;
    CUIKString text = box->GetEditText();
    // The string's pointer may be null as well as point to an empty text, so both are tested
    // before it is read.
    if (!static_cast<const char*>(text) || !*static_cast<const char*>(text)) return;
    const int i = box->FindStringExact(text);
    if (i < 0) {
        // A new name with nothing selected has nothing to store, so the text is cleared and no
        // group is made.
        if (!e->m_selection || e->m_selection->GetCount() == 0) {
            box->SetCurSel(-1);
            box->SetEditText("");
            return;
        }
        const int index = box->AddString(text);
        if (index < 0) return;
        box->SetCurSel(index);
        QzGroup* g = CreateQzGroup(text);
        if (!g) return;
        g->SetBeObjectFlags(g->GetBeObjectFlags() & kInterfaceObjectFlag);
        e->m_selectionGroupId = g->GetID();
        // SelectionSetChosen and the recall below find the group through this ID, so the entry
        // needs it before it can be picked.
        box->SetItemData(index, g->GetID());
        // Only objects derived from BeObject can be cast and added; others in the selection are
        // left out of the group.
        for (e->m_selection->Reset(); !e->m_selection->EndOfList(); e->m_selection->Next())
            if (QzObject* o = e->m_selection->GetData(); o && QzIsChildClassOf(o, QZCID_BEOBJECT))
                g->AddObject(static_cast<QzBeObject*>(o));
        if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(g);
        // Sent last, when the group has its members, its list entry and its place in the level, so
        // that a receiver can look it up by the ID.
        SendUINotification(UINotify::ObjectCreated, e, IdData(g->GetID()));
        return;
    }
    QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(i)));
    if (!o || !QzIsChildClassOf(o, QZCID_GROUP)) return;
    auto* g = static_cast<QzGroup*>(o);
    if (g->GetObjectCount() == 0) {
        box->SetCurSel(-1);
        box->SetEditText("");
        return;
    }
    e->m_selectionGroupId = g->GetID();
    e->m_selection->Clear();
    for (int k = 0; k < g->GetObjectCount(); ++k)
        if (QzBeObject* member = g->GetObjectA(k)) e->m_selection->InsertRear(member);
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
}

namespace {

// The panel's buttons that start a tool without an option.
struct ToolButton {
    UINT id;
    int tool;
};
// The numbers do not run in parallel: button 33 starts tool 14 and button 34 starts tool 13.
// kCameraToolKeys holds the same pairs, so a change here belongs there too.
constexpr ToolButton kToolButtons[] = {{9, 1},   {11, 2},  {23, 5},  {24, 6},  {25, 7},  {26, 8},  {28, 10},
                                       {30, 21}, {31, 11}, {32, 12}, {33, 14}, {34, 13}, {41, 20}, {56, 22}};

// The panel's menu buttons: the chosen item gives the tool its option.
constexpr int kScaleOptions[] = {3, 2, 1};
constexpr int kOrbitOptions[] = {1, 2};
// Indexed by menu item. ZoomKey's callers pass option and item as a pair that must match this
// table: option 2 with item 1, option 3 with item 2.
constexpr int kZoomOptions[] = {1, 2, 3};
struct MenuToolButton {
    UINT id;
    int tool;
    const int* options;
    // The length of the options table, which MenuOption uses as its bound. It is written by hand,
    // so it must change with the table.
    int count;
};
constexpr MenuToolButton kMenuToolButtons[] = {
    {kLayoutScaleMenu, 3, kScaleOptions, 3}, {20, 4, kOrbitOptions, 2}, {27, 9, kZoomOptions, 3}};

// The axis buttons, and the axis keys beside them.
struct AxisControl {
    UINT id;
    UINT key;
    int axis;
};
// Each axis has its own bit, so PlaneConstraint can write a plane as a sum. The same row serves
// the button and its key.
constexpr AxisControl kAxisControls[] = {{kLayoutXAxis, VK_F5, 1}, {kLayoutYAxis, VK_F6, 2}, {kLayoutZAxis, VK_F7, 4}};

// The context menu's selection commands and the selection mode of each.
struct SelectionCommand {
    UINT id;
    int mode;
};
constexpr SelectionCommand kSelectionCommands[] = {
    {kMenuSelectAll, 11}, {kMenuClearSelection, 10}, {kMenuInvertSelection, 12}, {kMenuCopySelection, 2}};

// The number keys choose the camera tools without asking for a current view.
struct CameraToolKey {
    UINT key;
    int tool;
    UINT button;
};
constexpr CameraToolKey kCameraToolKeys[] = {{'1', 11, 31}, {'2', 12, 32}, {'3', 13, 34}, {'4', 14, 33}};

}  // namespace

// Searches the tables in turn and runs the first match. True means the command is done and
// HandleCommand must skip its own switch; false passes the id on.
bool CUIK3DLayoutView::RunTableCommand(UINT id) {
    for (const ToolButton& b : kToolButtons)
        if (b.id == id) {
            StartTool(b.tool, id, 0);
            return true;
        }
    for (const MenuToolButton& b : kMenuToolButtons)
        if (b.id == id) {
            // The menu has its new item selected when the command arrives, so the option is read
            // here and not kept in the table.
            MenuTool(b.tool, id, MenuOption(GetMenuButton(id), b.options, b.count));
            return true;
        }
    for (const AxisControl& a : kAxisControls)
        if (a.id == id) {
            AxisConstraint(a.axis, id, false);
            return true;
        }
    for (const SelectionCommand& c : kSelectionCommands)
        if (c.id == id) {
            m_3dEditor->ClearSelection(c.mode, 1, 0);
            return true;
        }
    return false;
}

void CUIK3DLayoutView::OpenRenderSettings(UINT id) {
    // Opening the render settings never marks the composition modified.
    const int modified = Get3DEditorHost()->IsLevelModified();
    MakeCurrent();
    m_3dEditor->SetCurrentTool(15, id, 0);
    // Puts back the value read before the view and tool changed. A level that was already modified
    // therefore stays marked; the flag is not simply cleared.
    Get3DEditorHost()->SetLevelModified(modified);
    UpdateCursor();
}

// Stores which of the five reference names the current tool uses, matching by text. For a tool
// without axis options the box goes back to the first name.
void CUIK3DLayoutView::ReferenceChosen(UINT id) {
    CUIK3DEditor* e = m_3dEditor;
    CUIKComboBox* box = GetComboBox(id);
    if (!box) return;
    const int tool = e->m_currentTool;
    if (tool < 0 || tool >= kToolCount || !e->m_toolHasAxisOptions[tool]) {
        box->SelectString(e->m_referenceNames[0]);
    } else {
        CUIKString s = box->GetSelectedString();
        for (int i = 0; i < 5; ++i)
            if (std::strcmp(s, e->m_referenceNames[i]) == 0) {
                // Scale stores reference 0 whatever name was chosen; the other tools with axis
                // options store the index of the name.
                e->m_toolReference[tool] = tool == kToolScale ? 0 : i;
                break;
            }
    }
    if (m_renderWindow) m_renderWindow->SetFocus();
}

// A camera deleted since it was listed resolves to no object or to one of another class, and the
// view then keeps its present camera.
void CUIK3DLayoutView::CameraChosen(UINT id) {
    CUIKComboBox* box = GetComboBox(id);
    if (!box || box->GetCurSel() < 0) return;
    QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(box->GetCurSel())));
    if (o && QzIsChildClassOf(o, QZCID_CAMERA)) ChangeCamera(static_cast<QzCamera*>(o));
}

void CUIK3DLayoutView::SelectionModeChosen(UINT id) {
    CUIKMenuButton* m = GetMenuButton(id);
    if (!m) return;
    // This button opens a choice and stands for no running tool, so it does not stay checked.
    m->SetCheck(0);
    m_3dEditor->m_strictSelection = m->GetSelectedItem() == 1 ? 1 : 0;
    CUIK3DEditorHost* host = Get3DEditorHost();
    if (!host->IsSavePrefsOnExit())
        host->WriteProfileInt("3D Layout", "Strict Selection", m_3dEditor->m_strictSelection);
}

// The context menu's delete uses mode 4 at once; the question about several scenes belongs to
// DeleteRule.
void CUIK3DLayoutView::DeleteSelectionCommand() {
    CUIK3DEditor* e = m_3dEditor;
    if (!e->m_selection || e->m_selection->GetCount() == 0) return;
    e->ClearSelection(4, 1, 0);
    AfterDelete();
    m_invalidated = 1;
}

void CUIK3DLayoutView::MenuCameraChosen(UINT id) {
    // HandleCommand sends ids here that nothing else took, so the range test is needed before the
    // id becomes an index into m_menuCameras.
    if (id < kMenuCamera || id >= kMenuCamera + kMenuCameraCount) return;
    if (QzObject* o = QzGetObject(m_menuCameras[id - kMenuCamera]); o && QzIsChildClassOf(o, QZCID_CAMERA))
        ChangeCamera(static_cast<QzCamera*>(o));
}

// Tries the tables first, then the cases below, then HandleMenuCommand, and last the context
// menu's cameras. An id added to a table never reaches the switch.
LRESULT CUIK3DLayoutView::HandleCommand(UINT id, UINT code) {
    if (!RunTableCommand(id)) {
        switch (id) {
        case 40:
            OpenRenderSettings(id);
            break;
        case kLayoutCombiAxis:
            PlaneConstraint(false);
            break;
        case kLayoutCreateGrid:
            CreateGridObject();
            break;
        case kLayoutAxisSelect:
            // A combo box sends several notifications under one id, for instance when its list
            // drops down, so only a changed selection is acted on.
            if (code == CBN_SELCHANGE) ReferenceChosen(id);
            break;
        case kLayoutCameraList:
            if (code == CBN_SELCHANGE) CameraChosen(id);
            break;
        case kLayoutGroupList:
            if (code == CBN_SELCHANGE) SelectionSetChosen();
            break;
        case kLayoutGridButton:
            ToggleGrid();
            break;
        case kLayoutLockSelection:
            ToggleLock(false);
            break;
        case kLayoutSelectionMode:
            SelectionModeChosen(id);
            break;
        case kMenuDeleteSelection:
            DeleteSelectionCommand();
            break;
        default:
            if (!HandleMenuCommand(id)) MenuCameraChosen(id);
            break;
        }
    }
    // The keys that choose tools are read from the view's windows: the
    // button that was pressed hands the focus back to the render window.
    if (IsPanelButton(id) && m_renderWindow) m_renderWindow->SetFocus();
    return 0;
}

// ---------------------------------------------------------------- keys

void CUIK3DLayoutView::ScaleKey() {
    CUIK3DEditor* e = m_3dEditor;
    CUIKMenuButton* m = GetMenuButton(kLayoutScaleMenu);
    // From another tool, V starts Scale with the option its menu shows. The cycle runs only when
    // Scale is already current.
    if (e->m_currentTool != kToolScale) {
        e->SetCurrentTool(3, kLayoutScaleMenu, MenuOption(m, kScaleOptions, 3));
    } else {
        // Scale again cycles its option: all axes, then two, then one.
        e->ShowToolStatus(5);
        const int o = e->m_currentToolOption;
        // The cycle is 3, 2, 1 and back to 3, so each press moves the menu one item down and wraps
        // at the end.
        const int next = o == 1 ? 3 : o == 3 ? 2 : 1;
        e->m_currentToolOption = next;
        if (m) {
            // The reverse of kScaleOptions: option 3 is item 0, option 2 is item 1 and option 1 is
            // item 2. The two must change together.
            m->SelectItem(next == 3 ? 0 : next == 2 ? 1 : 2);
            m->Draw();
        }
    }
    UpdateCursor();
}

void CUIK3DLayoutView::ZoomKey(int option, int item) {
    CUIK3DEditor* e = m_3dEditor;
    // Read before MakeCurrent, so the choice below rests on the tool that was current when the key
    // came. If that was zoom, only its option and status change and the tool is not restarted.
    const int current = e->m_currentTool;
    MakeCurrent();
    CUIKMenuButton* m = GetMenuButton(27);
    if (current != kToolCameraZoom) {
        e->SetCurrentTool(9, 27, option);
    } else {
        e->ShowToolStatus(27);
        e->m_currentToolOption = option;
    }
    if (m) {
        m->SelectItem(item);
        m->Draw();
    }
    UpdateCursor();
}

// Unlike ZoomKey, this sets the tool anew even when zoom is already current, always with option 1
// and its item 0.
void CUIK3DLayoutView::ZoomInKey() {
    MakeCurrent();
    CUIKMenuButton* m = GetMenuButton(27);
    m_3dEditor->SetCurrentTool(9, 27, 1);
    if (m) {
        m->SelectItem(0);
        m->Draw();
    }
    UpdateCursor();
}

void CUIK3DLayoutView::OrbitKey() {
    CUIK3DEditor* e = m_3dEditor;
    CUIKMenuButton* m = GetMenuButton(20);
    // The option comes from the menu's item, so menu and tool must move together. With item 0
    // shown, o is 1; a second press sets option 2 and selects item 1, and a third returns to
    // option 1 and item 0.
    const int o = MenuOption(m, kOrbitOptions, 2);
    if (e->m_currentTool != 4) {
        e->SetCurrentTool(4, 20, o);
    } else {
        // Orbit again switches between orbiting the target and the camera.
        if (o == 1) {
            e->ShowToolStatus(15);
            e->m_currentToolOption = 2;
            if (m) m->SelectItem(1);
        } else {
            e->ShowToolStatus(14);
            e->m_currentToolOption = 1;
            if (m) m->SelectItem(0);
        }
        if (m) m->Draw();
    }
    UpdateCursor();
}

// Steps through the camera list, wrapping at both ends. The test for an empty list also keeps the
// modulo below from dividing by zero.
void CUIK3DLayoutView::NextCameraKey(bool back) {
    CUIKComboBox* box = GetComboBox(kLayoutCameraList);
    if (!box || box->GetCount() == 0 || !GetCurrentCamera()) return;
    const int n = box->GetCount();
    int i = box->GetCurSel();
    if (i < 0) i = 0;
    // Adding n - 1 steps back without a negative remainder. With four cameras, going back from 0
    // gives 3 % 4 = 3, and going on from 3 gives 4 % 4 = 0.
    i = back ? (i + n - 1) % n : (i + 1) % n;
    QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(i)));
    if (o && QzIsChildClassOf(o, QZCID_CAMERA)) ChangeCamera(static_cast<QzCamera*>(o));
}

void CUIK3DLayoutView::SelectToolKey() {
    // A switches to Select and, pressed again, back to the tool it left.
    CUIK3DEditor* e = m_3dEditor;
    const int current = e->m_currentTool;
    if (current != kToolSelect) {
        MakeCurrent();
        // Tool and button must be saved before SetCurrentTool replaces them. From Move, the first
        // A stores tool 1 and goes to Select, and the second starts tool 1 again.
        gToolBeforeSelect = current;
        gButtonBeforeSelect = e->m_currentToolButton;
        e->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    } else if (gToolBeforeSelect > 0) {
        e->SetCurrentTool(gToolBeforeSelect, gButtonBeforeSelect, 0);
    } else {
        // Nothing has been remembered yet, so Select is simply set again.
        e->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    }
    UpdateCursor();
}

// G alone shows or hides the grid; Shift+G starts tool 21 unless it already runs, so a repeat does
// not restart it.
void CUIK3DLayoutView::GridKey(bool shift) {
    if (!shift) {
        ToggleGrid();
    } else if (m_3dEditor->m_currentTool != 21) {
        MakeCurrent();
        m_3dEditor->SetCurrentTool(21, 30, 0);
    }
}

// Looks at the key alone. HandleKey calls it before reading Ctrl, Shift and Alt, so 1 to 4 and F5
// to F7 act the same with or without them.
bool CUIK3DLayoutView::RunTableKey(UINT key) {
    for (const CameraToolKey& k : kCameraToolKeys)
        if (k.key == key) {
            m_3dEditor->SetCurrentTool(k.tool, k.button, 0);
            UpdateCursor();
            return true;
        }
    for (const AxisControl& a : kAxisControls)
        if (a.key == key) {
            AxisConstraint(a.axis, a.id, true);
            return true;
        }
    return false;
}

// Runs on a key's release, not its press, and does nothing while the composition plays. Windows
// gives letter keys the codes of capital letters, so 'X' matches with or without Shift.
LRESULT CUIK3DLayoutView::HandleKey(UINT key) {
    CUIK3DEditor* e = m_3dEditor;
    if (QzIsPlaying() || RunTableKey(key)) return 0;
    const bool ctrl = e->m_ctrlDown != 0, shift = e->m_shiftDown != 0, alt = e->m_altDown != 0;
    switch (key) {
    case VK_SPACE:
        if (!ctrl && !shift && !alt) ToggleLock(true);
        break;
    case VK_DELETE:
        if (e->m_authoringMode) DeleteRule();
        break;
    case 'X':
        if (!ctrl) StartTool(1, kLayoutMoveButton, 0);
        break;
    case 'C':
        if (!ctrl)
            StartTool(2, 11, 0);
        else
            e->ClearSelection(2, 1, 0);
        break;
    case 'V':
        if (!ctrl) ScaleKey();
        break;
    case 'Z':
        if (!shift)
            ZoomInKey();
        else
            ZoomKey(2, 1);
        break;
    case 'W':
        ZoomKey(3, 2);
        break;
    case 'O':
        OrbitKey();
        break;
    case 'P':
        StartTool(10, 28, 0);
        break;
    case 'F':
        if (!ctrl)
            StartTool(8, 26, 0);
        else
            StartTool(20, 41, 0);
        break;
    case 'D':
        if (!ctrl)
            StartTool(5, 23, 0);
        else
            e->ClearSelection(10, 1, 0);
        break;
    case 'R':
        if (QzCamera* c = GetCurrentCamera(); c && !QzIsChildClassOf(c, QZCID_TARGETCAMERA))
            StartTool(6, kLayoutRollButton, 0);
        break;
    case 'N':
        NextCameraKey(shift);
        break;
    case 'A':
        if (ctrl)
            e->ClearSelection(11, 1, 0);
        else
            SelectToolKey();
        break;
    case 'I':
        if (ctrl) e->ClearSelection(12, 1, 0);
        break;
    case '5':
        CreateGridObject();
        break;
    case 'G':
        GridKey(shift);
        break;
    case VK_F8:
        PlaneConstraint(true);
        break;
    default:
        break;
    }
    return 0;
}

// Keeps m_mouseButtons as bits, 1 for left and 2 for right, which the tools poll. For
// TransformTool, 1 alone begins a press, 3 during a drag cancels it, and 0 releases it. When a bit
// changes relative to ProcessActions therefore decides what a tool sees.
void CUIK3DLayoutView::OnMouseButton(CUIK3DEditor* e, CUIKActionManager* actions, CUIKWindow* window, UINT message,
                                     WPARAM wParam) {
    HWND renderHandle = HandleOf(m_renderWindow);
    switch (message) {
    case WM_MOUSEMOVE:
        TakePosition();
        e->m_mouseWindow = window;
        // Off the render window nothing 3D is under the cursor, so the old pick is dropped.
        if (window != m_renderWindow) e->m_picked3dEntityId = 0;
        return;
    case WM_LBUTTONDOWN:
        TakePosition();
        MakeCurrent();
        // Runs a pass before the left bit is set, so running actions catch up with the old button
        // state and meet the press in a later pass.
        actions->ProcessActions();
        // A press outside the render window moves the focus but sets no bit and takes no capture,
        // so no tool sees it as a press.
        if (window != m_renderWindow) {
            if (GetWindow()) GetWindow()->SetFocus();
            return;
        }
        m_renderWindow->SetFocus();
        // With the capture held, the release reaches this window even when the pointer has left
        // it. Otherwise the button bit could stay set.
        if (renderHandle) ::SetCapture(renderHandle);
        // The frame update picks where the cursor is; a press that comes
        // before it saw the cursor here takes what lies under itself.
        if (e->CursorMovedSinceFrame()) e->ClassifyPick(this);
        if (GetHost()->IsPlaying() && !e->m_authoringMode) PlayerClick("OnClick");
        e->m_mouseButtons |= 1;
        e->m_mouseWindow = window;
        return;
    // Windows sends this in place of the second press of a double click, so it must take the
    // capture and set the bit just as a press does.
    case WM_LBUTTONDBLCLK:
        MakeCurrent();
        actions->ProcessActions();
        if (renderHandle) ::SetCapture(renderHandle);
        if (GetHost()->IsPlaying() && !e->m_authoringMode) PlayerClick("OnDblClick");
        e->m_mouseButtons |= 1;
        e->m_mouseWindow = window;
        return;
    case WM_LBUTTONUP:
        // The tools act on the press in a pass of the actions: a click
        // whose press no pass has seen (a busy program reads both at once)
        // gives them that pass before the button goes up.
        if ((e->m_mouseButtons & 1) && e->ButtonsChangedSinceFrame()) actions->ProcessActions();
        if (GetWindow()) GetWindow()->SetFocus();
        ProcessDrop(LOWORD(wParam));
        ::ReleaseCapture();
        if (e->GetSetupLayout()->IsPickingForSetup()) {
            PickForSetup(2);
            PickForSetup(3);
        }
        // Cleared only now, so the pass, the drop and the setup picks above still run with the
        // button down.
        e->m_mouseButtons &= ~1;
        e->m_mouseWindow = window;
        return;
    case WM_RBUTTONDOWN:
        TakePosition();
        MakeCurrent();
        if (renderHandle) ::SetCapture(renderHandle);
        e->m_mouseButtons |= 2;
        e->m_mouseWindow = window;
        return;
    case WM_RBUTTONUP:
        // The menu opens only if the right button alone was down. With the left one held as well
        // the value is 3, the cancel of a drag, and no menu appears.
        if (e->m_mouseButtons == 2 && e->m_authoringMode == 1) {
            ++m_contextMenuRequests;
            ShowContextMenu();
        }
        ::ReleaseCapture();
        e->m_mouseButtons &= ~2;
        e->m_mouseWindow = window;
        return;
    default:
        return;
    }
}

// The counterpart of OnDeactivate. A transform tool that is selecting has two actions, its own and
// Select as the auxiliary tool, so both are resumed. Tool number 0 has no action here.
void CUIK3DLayoutView::OnActivate(CUIK3DEditor* e, CUIKActionManager* actions) {
    if (e->m_currentTool > 0 && e->m_currentTool < kToolCount) actions->ResumeAction(e->m_toolNames[e->m_currentTool]);
    if (e->m_auxTool > 0 && e->m_auxTool < kToolCount) actions->ResumeAction(e->m_toolNames[e->m_auxTool]);
    if (m_renderWindow) ::SetCursor(m_savedCursor);
    m_currentCursor = m_savedCursor;
}

void CUIK3DLayoutView::OnDeactivate(CUIK3DEditor* e, CUIKActionManager* actions) {
    const int t = e->m_currentTool;
    // Temporary tools, and zoom with option 2 or 3, are not suspended when the view is deactivated
    // and go on running.
    if (t > 0 && t < kToolCount && !e->m_toolIsTemporary[t] &&
        !(t == kToolCameraZoom && (e->m_currentToolOption == 2 || e->m_currentToolOption == 3)))
        actions->SuspendAction(e->m_toolNames[t]);
    if (e->m_auxTool > 0 && e->m_auxTool < kToolCount) actions->SuspendAction(e->m_toolNames[e->m_auxTool]);
    if (e->m_dragOverView) {
        e->m_dragOverView = 0;
        m_invalidated = 1;
    }
    e->m_picked3dEntityId = 0;
    // The release may go to another window and never be seen here. A transform tool caught in a
    // drag finds 0 on its next pass and ends the drag as a release, keeping the new placement.
    e->m_mouseButtons = 0;
    if (m_renderWindow) ::SetCursor(theArrowCursor);
    // The cursor must be saved before the next line overwrites it with the arrow; OnActivate puts
    // it back.
    m_savedCursor = m_currentCursor;
    m_currentCursor = theArrowCursor;
}

LRESULT CUIK3DLayoutView::HandleViewEvent(CUIKView*, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Files from the desktop: ended here whatever the view can make of them.
    if (message == WM_DROPFILES) {
        if (CUIK3DViewDrops::DropDesktopFiles(GetDropPlace(), window, reinterpret_cast<HDROP>(wParam))) ActivateTab();
        return 1;
    }
    CUIKActionManager* actions = GetHost()->GetActionManager();
    CUIK3DEditor* e = m_3dEditor;
    // Every case below relies on this guard: without a level, scene, render context or the host's
    // managers the message is answered 0, and the handlers use these objects without testing them
    // again.
    QzRenderContext* rc = GetRenderContext();
    if (!actions || !GetHost()->GetNotificationCenter() || !e || !QzGetCurrentLevel() || !QzGetCurrentScene() || !rc)
        return 0;
    HWND renderHandle = HandleOf(m_renderWindow);
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        OnMouseButton(e, actions, window, message, wParam);
        return 0;
    case kMsgActivate:
        OnActivate(e, actions);
        return 0;
    case kMsgDeactivate:
        OnDeactivate(e, actions);
        return 0;
    case WM_SIZE:
        if (CUIKWindow* frame = GetWindow()) {
            RECT c{0, 0, 0, 0};
            frame->GetClientRect(&c);
            // Keeps the toolbar's background across the full width of the frame, 21 pixels high,
            // whichever window was resized.
            frame->SetGraphicItemRect(kLayoutToolbarBitmap, c.left, c.top, c.right, c.top + 21);
            if (window == frame && !e->m_fullScreenContextId) Redraw();
        }
        return 0;
    case WM_PAINT:
        if (!e->m_fullScreenContextId) rc->BackToFront();
        return 0;
    case kMsgDisplayChange:
        rc->Resize(0, 0);
        return 0;
    case WM_SETCURSOR:
        if ((e->m_authoringMode == 1 || e->m_settings.updateCursorInPlayerMode) && LOWORD(lParam) == HTCLIENT &&
            !IsDragInProgress()) {
            UpdateCursor();
            // A nonzero answer to WM_SETCURSOR tells Windows the cursor is set, so default
            // handling does not replace it.
            return 1;
        }
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel dollies the camera while authoring and no drag runs;
        // while playing it is the composition's to read.
        if (!OverRender(renderHandle, lParam) || GetHost()->IsPlaying() || e->m_authoringMode != 1 || e->m_mouseButtons)
            return 0;
        // Windows reports the wheel in units of 120 a notch, so 240 gives 2 steps and -120 gives
        // -1.
        layout3d::DollyByWheel(e, this, GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 1;
    case WM_KEYDOWN:
        // Notes that the press came to this view. The size test guards the bit set, which throws
        // for an index out of range. Repeats of a held key only set the same bit again.
        if (wParam < m_keysDownHere.size()) m_keysDownHere.set(wParam);
        return 0;
    case WM_KEYUP:
        // A release counts only if its press was seen here. A key pressed in another window, such
        // as a dialog that then closed, is ignored when it comes up over the view.
        if (wParam >= m_keysDownHere.size() || !m_keysDownHere.test(wParam)) return 0;
        m_keysDownHere.reset(wParam);
        return HandleKey(static_cast<UINT>(wParam));
    case WM_COMMAND:
        return HandleCommand(LOWORD(wParam), HIWORD(wParam));
    case kMsgEditDone:
        // Typed names arrive this way, while names picked from the list come as CBN_SELCHANGE
        // through HandleCommand.
        if (wParam == kLayoutGroupList) SelectionSetTyped();
        return 0;
    case kMsgObjectUnderMouse: {
        // A drag over the view asks which object of a class would take it.
        int classId = static_cast<int>(lParam);
        // The call takes the class by pointer, so it gets a local copy of the value from lParam.
        // The object's ID is the message's answer.
        return static_cast<LRESULT>(GetObjectUnderMouse(nullptr, &classId));
    }
    default:
        return 0;
    }
}
