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
#include "uikit/UIKWindow.h"
#include "win/winuser.h"

namespace {

// The tool and its control current when A last switched to Select.
int gToolBeforeSelect = 0;
std::uint16_t gButtonBeforeSelect = 0;

// The display mode changed.
constexpr UINT kMsgDisplayChange = 0x007E;
constexpr UINT kMsgActivate = 1134;
constexpr UINT kMsgDeactivate = 1135;
constexpr UINT kMsgEditDone = 1139;
constexpr UINT kMsgObjectUnderMouse = 1231;

HWND HandleOf(CUIKWindow* w) {
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

int MenuOption(CUIKMenuButton* m, const int* table, int count) {
    if (!m) return 1;
    const int item = m->GetSelectedItem();
    return item >= 0 && item < count ? table[item] : 1;
}

void* IdData(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

// The buttons and menu buttons of the panel: tools, constraints, grid,
// lock and selection mode. A press on one leaves it the keyboard focus.
constexpr UINT kPanelButtons[] = {9,  10, 11, 12, 13, 14, 20, 23, 24, 25, 26, 27, 28,
                                  29, 30, 31, 32, 33, 34, 39, 40, 41, 56, 58, 60, 61};

bool IsPanelButton(UINT id) {
    return std::find(std::begin(kPanelButtons), std::end(kPanelButtons), id) != std::end(kPanelButtons);
}

}  // namespace

void CUIK3DLayoutView::TakePosition() {
    CUIK3DEditor* e = m_3dEditor;
    POINT p{0, 0};
    Get3DEditorHost()->GetCursorPos(&p);
    e->m_cursorScreenX = p.x;
    e->m_cursorScreenY = p.y;
    if (HWND h = HandleOf(m_renderWindow)) ::ScreenToClient(h, &p);
    e->m_mouseX = p.x;
    e->m_mouseY = p.y;
}

void CUIK3DLayoutView::MakeCurrent() { m_3dEditor->SetToolView(this); }

void CUIK3DLayoutView::StartTool(int tool, UINT id, int option) {
    MakeCurrent();
    m_3dEditor->SetCurrentTool(tool, id, option);
    UpdateCursor();
}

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
    QzObject* target = e->m_picked3dEntityId ? QzGetObject(e->m_picked3dEntityId) : nullptr;
    if (!target) target = e->m_picked2dEntityId ? QzGetObject(e->m_picked2dEntityId) : nullptr;
    if (!target || !QzIsChildClassOf(target, QZCID_BEOBJECT)) return;
    QzMessageManager* messages = QzGetMessageManager();
    if (!messages) return;
    QzSendMessageSingle(messages->AddMessageType(message), static_cast<QzBeObject*>(target), nullptr);
}

void CUIK3DLayoutView::ChangeCamera(QzCamera* c) {
    if (!c) return;
    m_cameraId = c->GetID();
    if (CUIKComboBox* box = GetComboBox(kLayoutCameraList))
        for (int i = 0; i < box->GetCount(); ++i)
            if (static_cast<QZ_ID>(box->GetItemData(i)) == m_cameraId) {
                box->SetCurSel(i);
                break;
            }
    if (QzRenderContext* rc = GetRenderContext()) rc->AttachViewpointToCamera(c);
    if (m_renderWindow) m_renderWindow->SetFocus();
    m_invalidated = 1;
    if (CUIKButton* roll = GetButton(kLayoutRollButton)) {
        if (QzIsChildClassOf(c, QZCID_TARGETCAMERA))
            roll->Hide();
        else
            roll->Show();
    }
    m_3dEditor->EndTool(6);
}

void CUIK3DLayoutView::AxisConstraint(int axis, UINT id, bool fromKey) {
    CUIK3DEditor* e = m_3dEditor;
    CUIKButton* b = GetButton(id);
    if (!b) return;
    if (fromKey) {
        CUIKGraphicItem* item = GetGraphicItem(id);
        CWnd* wnd = b->GetCWnd();
        if ((item && item->IsHidden()) || (wnd && wnd->GetSafeHwnd() && !::IsWindowVisible(wnd->GetSafeHwnd()))) return;
    }
    const int tool = e->m_currentTool;
    if (tool < 0 || tool >= kToolCount || !e->m_toolHasAxisOptions[tool]) {
        b->SetCheck(0);
        return;
    }
    b->SetCheck(1);
    for (UINT other : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
        if (other != id)
            if (CUIKButton* o = GetButton(other)) o->SetCheck(0);
    if (CUIKMenuButton* plane = GetItemMenuButton(kLayoutCombiAxis)) plane->SetCheck(0);
    e->m_toolAxisMask[tool] = axis;
}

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
    int plane = 0;
    if (m_cameraId && m_cameraId == e->m_topCameraId)
        plane = 5;
    else if (m_cameraId && m_cameraId == e->m_frontCameraId)
        plane = 3;
    else if (m_cameraId && m_cameraId == e->m_rightCameraId)
        plane = 6;
    else {
        const int item = m->GetSelectedItem();
        if (!fromKey || !m->GetCheck()) {
            plane = item == 0 ? 3 : item == 1 ? 6 : item == 2 ? 5 : 0;
        } else {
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
    if (!e->m_authoringMode) {
        if (b) b->SetCheck(e->m_showGridAuthor ? 1 : 0);
        return;
    }
    e->m_showGridAuthor = e->m_showGridAuthor ? 0 : 1;
    if (b) b->SetCheck(e->m_showGridAuthor);
    CUIK3DEditorHost* host = Get3DEditorHost();
    if (!host->IsSavePrefsOnExit()) host->WriteProfileInt("3D Layout", "Show Grid Author Mode", e->m_showGridAuthor);
    if (QzObject* grid = e->m_gridEntityId ? QzGetObject(e->m_gridEntityId) : nullptr)
        if (QzIsChildClassOf(grid, QZCID_3DENTITY)) static_cast<Qz3dEntity*>(grid)->Show(e->m_showGridAuthor);
    m_invalidated = 1;
}

void CUIK3DLayoutView::ToggleLock(bool fromSpace) {
    CUIK3DEditor* e = m_3dEditor;
    if (e->m_selectionLocked)
        e->m_selectionLocked = 0;
    else if (e->m_selection && e->m_selection->GetCount() > 0)
        e->m_selectionLocked = 1;
    if (CUIKButton* b = GetButton(kLayoutLockSelection)) b->SetCheck(e->m_selectionLocked);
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
    SendUINotification(UINotify::SelectionLockChanged, nullptr,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(e->m_selectionLocked)));
}

void CUIK3DLayoutView::AfterDelete() {
    CUIK3DEditor* e = m_3dEditor;
    if (e->m_selection && e->m_selection->GetCount() > 0) return;
    Get3DEditorHost()->SetStatusSelectionText(nullptr);
    e->m_selectionLocked = 0;
    if (CUIKButton* b = GetButton(kLayoutLockSelection)) b->SetCheck(0);
}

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
        const int answer = Get3DEditorHost()->MessageBox(
            "Some objects in this selection are present in one or more scenes.\nPress YES to detach them from this "
            "scene, NO to delete them.",
            nullptr, 0x23);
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

void CUIK3DLayoutView::SelectionSetChosen() {
    CUIK3DEditor* e = m_3dEditor;
    if (e->m_selectionLocked) return;
    CUIKComboBox* box = GetComboBox(kLayoutGroupList);
    if (!box) return;
    const int sel = box->GetCurSel();
    if (sel < 0) return;
    QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(sel)));
    if (!o || !QzIsChildClassOf(o, QZCID_GROUP)) return;
    auto* g = static_cast<QzGroup*>(o);
    if (g->GetObjectCount() == 0) {
        box->SetCurSel(-1);
        box->SetEditText("");
        return;
    }
    e->m_selectionGroupId = g->GetID();
    e->m_selection->Clear();
    for (int i = 0; i < g->GetObjectCount(); ++i) e->AddToSelection(g->GetObjectA(i), 0);
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    if (m_renderWindow) m_renderWindow->SetFocus();
}

void CUIK3DLayoutView::SelectionSetTyped() {
    CUIK3DEditor* e = m_3dEditor;
    CUIKComboBox* box = GetComboBox(kLayoutGroupList);
    if (!box) return;
    CUIKString text = box->GetEditText();
    if (!static_cast<const char*>(text) || !*static_cast<const char*>(text)) return;
    const int i = box->FindStringExact(text);
    if (i < 0) {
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
        box->SetItemData(index, g->GetID());
        for (e->m_selection->Reset(); !e->m_selection->EndOfList(); e->m_selection->Next())
            if (QzObject* o = e->m_selection->GetData(); o && QzIsChildClassOf(o, QZCID_BEOBJECT))
                g->AddObject(static_cast<QzBeObject*>(o));
        if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(g);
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

LRESULT CUIK3DLayoutView::HandleCommand(UINT id, UINT code) {
    CUIK3DEditor* e = m_3dEditor;
    static const int kScale[3] = {3, 2, 1};
    static const int kOrbit[2] = {1, 2};
    static const int kZoom[3] = {1, 2, 3};
    switch (id) {
    case 9:
        StartTool(1, id, 0);
        break;
    case 11:
        StartTool(2, id, 0);
        break;
    case 10:
        MenuTool(3, id, MenuOption(GetMenuButton(id), kScale, 3));
        break;
    case 20:
        MenuTool(4, id, MenuOption(GetMenuButton(id), kOrbit, 2));
        break;
    case 27:
        MenuTool(9, id, MenuOption(GetMenuButton(id), kZoom, 3));
        break;
    case 23:
        StartTool(5, id, 0);
        break;
    case 24:
        StartTool(6, id, 0);
        break;
    case 25:
        StartTool(7, id, 0);
        break;
    case 26:
        StartTool(8, id, 0);
        break;
    case 28:
        StartTool(10, id, 0);
        break;
    case 30:
        StartTool(21, id, 0);
        break;
    case 31:
        StartTool(11, id, 0);
        break;
    case 32:
        StartTool(12, id, 0);
        break;
    case 33:
        StartTool(14, id, 0);
        break;
    case 34:
        StartTool(13, id, 0);
        break;
    case 40: {
        // Opening the render settings never marks the composition modified.
        const int modified = Get3DEditorHost()->IsLevelModified();
        MakeCurrent();
        e->SetCurrentTool(15, id, 0);
        Get3DEditorHost()->SetLevelModified(modified);
        UpdateCursor();
        break;
    }
    case 41:
        StartTool(20, id, 0);
        break;
    case 56:
        StartTool(22, id, 0);
        break;
    case 12:
        AxisConstraint(1, id, false);
        break;
    case 13:
        AxisConstraint(2, id, false);
        break;
    case 14:
        AxisConstraint(4, id, false);
        break;
    case 39:
        PlaneConstraint(false);
        break;
    case kLayoutCreateGrid:
        CreateGridObject();
        break;
    case 15:
        if (code == 1) {
            CUIKComboBox* box = GetComboBox(id);
            if (!box) break;
            const int tool = e->m_currentTool;
            if (tool < 0 || tool >= kToolCount || !e->m_toolHasAxisOptions[tool]) {
                box->SelectString(e->m_referenceNames[0]);
            } else {
                CUIKString s = box->GetSelectedString();
                for (int i = 0; i < 5; ++i)
                    if (std::strcmp(s, e->m_referenceNames[i]) == 0) {
                        e->m_toolReference[tool] = tool == kToolScale ? 0 : i;
                        break;
                    }
            }
            if (m_renderWindow) m_renderWindow->SetFocus();
        }
        break;
    case 19:
        if (code == 1)
            if (CUIKComboBox* box = GetComboBox(id); box && box->GetCurSel() >= 0) {
                QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(box->GetCurSel())));
                if (o && QzIsChildClassOf(o, QZCID_CAMERA)) ChangeCamera(static_cast<QzCamera*>(o));
            }
        break;
    case 18:
        if (code == 1) SelectionSetChosen();
        break;
    case 29:
        ToggleGrid();
        break;
    case 58:
        ToggleLock(false);
        break;
    case 61:
        if (CUIKMenuButton* m = GetMenuButton(id)) {
            m->SetCheck(0);
            e->m_strictSelection = m->GetSelectedItem() == 1 ? 1 : 0;
            CUIK3DEditorHost* host = Get3DEditorHost();
            if (!host->IsSavePrefsOnExit())
                host->WriteProfileInt("3D Layout", "Strict Selection", e->m_strictSelection);
        }
        break;
    case 173:
        e->ClearSelection(11, 1, 0);
        break;
    case 174:
        e->ClearSelection(10, 1, 0);
        break;
    case 175:
        e->ClearSelection(12, 1, 0);
        break;
    case 134:
        e->ClearSelection(2, 1, 0);
        break;
    case 131:
        if (e->m_selection && e->m_selection->GetCount() > 0) {
            e->ClearSelection(4, 1, 0);
            AfterDelete();
            m_invalidated = 1;
        }
        break;
    default:
        if (HandleMenuCommand(id)) break;
        if (id >= 300 && id < 320)
            if (QzObject* o = QzGetObject(m_menuCameras[id - 300]); o && QzIsChildClassOf(o, QZCID_CAMERA))
                ChangeCamera(static_cast<QzCamera*>(o));
        break;
    }
    // The keys that choose tools are read from the view's windows: the
    // button that was pressed hands the focus back to the render window.
    if (IsPanelButton(id) && m_renderWindow) m_renderWindow->SetFocus();
    return 0;
}

LRESULT CUIK3DLayoutView::HandleKey(UINT key) {
    CUIK3DEditor* e = m_3dEditor;
    if (QzIsPlaying()) return 0;
    const bool ctrl = e->m_ctrlDown != 0, shift = e->m_shiftDown != 0, alt = e->m_altDown != 0;
    const int current = e->m_currentTool;
    switch (key) {
    case VK_SPACE:
        if (!ctrl && !shift && !alt) ToggleLock(true);
        break;
    case VK_DELETE:
        if (e->m_authoringMode) DeleteRule();
        break;
    case 'X':
        if (!ctrl) StartTool(1, 9, 0);
        break;
    case 'C':
        if (!ctrl)
            StartTool(2, 11, 0);
        else
            e->ClearSelection(2, 1, 0);
        break;
    case 'V': {
        if (ctrl) break;
        CUIKMenuButton* m = GetMenuButton(10);
        if (current != kToolScale) {
            static const int kScale[3] = {3, 2, 1};
            e->SetCurrentTool(3, 10, MenuOption(m, kScale, 3));
        } else {
            e->ShowToolStatus(5);
            const int o = e->m_currentToolOption;
            const int next = o == 1 ? 3 : o == 3 ? 2 : 1;
            e->m_currentToolOption = next;
            if (m) {
                m->SelectItem(next == 3 ? 0 : next == 2 ? 1 : 2);
                m->Draw();
            }
        }
        UpdateCursor();
        break;
    }
    case 'Z': {
        MakeCurrent();
        CUIKMenuButton* m = GetMenuButton(27);
        if (!shift) {
            e->SetCurrentTool(9, 27, 1);
            if (m) m->SelectItem(0);
        } else {
            if (current != kToolCameraZoom)
                e->SetCurrentTool(9, 27, 2);
            else {
                e->ShowToolStatus(27);
                e->m_currentToolOption = 2;
            }
            if (m) m->SelectItem(1);
        }
        if (m) m->Draw();
        UpdateCursor();
        break;
    }
    case 'W': {
        MakeCurrent();
        CUIKMenuButton* m = GetMenuButton(27);
        if (current != kToolCameraZoom)
            e->SetCurrentTool(9, 27, 3);
        else {
            e->ShowToolStatus(27);
            e->m_currentToolOption = 3;
        }
        if (m) {
            m->SelectItem(2);
            m->Draw();
        }
        UpdateCursor();
        break;
    }
    case 'O': {
        CUIKMenuButton* m = GetMenuButton(20);
        static const int kOrbit[2] = {1, 2};
        const int o = MenuOption(m, kOrbit, 2);
        if (current != 4) {
            e->SetCurrentTool(4, 20, o);
        } else {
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
        break;
    }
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
        if (QzCamera* c = GetCurrentCamera(); c && !QzIsChildClassOf(c, QZCID_TARGETCAMERA)) StartTool(6, 24, 0);
        break;
    case 'N': {
        CUIKComboBox* box = GetComboBox(kLayoutCameraList);
        if (!box || box->GetCount() == 0 || !GetCurrentCamera()) break;
        const int n = box->GetCount();
        int i = box->GetCurSel();
        if (i < 0) i = 0;
        i = shift ? (i + n - 1) % n : (i + 1) % n;
        QzObject* o = QzGetObject(static_cast<QZ_ID>(box->GetItemData(i)));
        if (o && QzIsChildClassOf(o, QZCID_CAMERA)) ChangeCamera(static_cast<QzCamera*>(o));
        break;
    }
    case 'A':
        if (ctrl) {
            e->ClearSelection(11, 1, 0);
            break;
        }
        if (current != kToolSelect) {
            MakeCurrent();
            gToolBeforeSelect = current;
            gButtonBeforeSelect = e->m_currentToolButton;
            e->SetCurrentTool(kToolSelect, 25, 0);
        } else if (gToolBeforeSelect > 0) {
            e->SetCurrentTool(gToolBeforeSelect, gButtonBeforeSelect, 0);
        } else {
            e->SetCurrentTool(kToolSelect, 25, 0);
        }
        UpdateCursor();
        break;
    case 'I':
        if (ctrl) e->ClearSelection(12, 1, 0);
        break;
    case '1':
        e->SetCurrentTool(11, 31, 0);
        UpdateCursor();
        break;
    case '2':
        e->SetCurrentTool(12, 32, 0);
        UpdateCursor();
        break;
    case '3':
        e->SetCurrentTool(13, 34, 0);
        UpdateCursor();
        break;
    case '4':
        e->SetCurrentTool(14, 33, 0);
        UpdateCursor();
        break;
    case 'G':
        if (!shift)
            ToggleGrid();
        else if (current != 21) {
            MakeCurrent();
            e->SetCurrentTool(21, 30, 0);
        }
        break;
    case VK_F5:
        AxisConstraint(1, kLayoutXAxis, true);
        break;
    case VK_F6:
        AxisConstraint(2, kLayoutYAxis, true);
        break;
    case VK_F7:
        AxisConstraint(4, kLayoutZAxis, true);
        break;
    case VK_F8:
        PlaneConstraint(true);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CUIK3DLayoutView::HandleViewEvent(CUIKView*, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    CUIKAppServices* app = GetUIKApp();
    CUIKActionManager* actions = app ? app->GetActionManager() : nullptr;
    CUIK3DEditor* e = m_3dEditor;
    QzRenderContext* rc = GetRenderContext();
    if (!actions || !app->GetNotificationCenter() || !e || !QzGetCurrentLevel() || !QzGetCurrentScene() || !rc)
        return 0;
    HWND renderHandle = HandleOf(m_renderWindow);
    switch (message) {
    case WM_MOUSEMOVE:
        TakePosition();
        e->m_mouseWindow = window;
        if (window != m_renderWindow) e->m_picked3dEntityId = 0;
        return 0;
    case WM_LBUTTONDOWN:
        TakePosition();
        MakeCurrent();
        actions->ProcessActions();
        if (window != m_renderWindow) {
            if (GetWindow()) GetWindow()->SetFocus();
            return 0;
        }
        m_renderWindow->SetFocus();
        if (renderHandle) ::SetCapture(renderHandle);
        if (app->IsPlaying() && !e->m_authoringMode) PlayerClick("OnClick");
        e->m_mouseButtons |= 1;
        e->m_mouseWindow = window;
        return 0;
    case WM_LBUTTONDBLCLK:
        MakeCurrent();
        actions->ProcessActions();
        if (renderHandle) ::SetCapture(renderHandle);
        if (app->IsPlaying() && !e->m_authoringMode) PlayerClick("OnDblClick");
        e->m_mouseButtons |= 1;
        e->m_mouseWindow = window;
        return 0;
    case WM_LBUTTONUP:
        if (GetWindow()) GetWindow()->SetFocus();
        ProcessDrop(LOWORD(wParam));
        ::ReleaseCapture();
        if (e->m_setupPickMode) {
            PickForSetup(2);
            PickForSetup(3);
        }
        e->m_mouseButtons &= ~1;
        e->m_mouseWindow = window;
        return 0;
    case WM_RBUTTONDOWN:
        TakePosition();
        MakeCurrent();
        if (renderHandle) ::SetCapture(renderHandle);
        e->m_mouseButtons |= 2;
        e->m_mouseWindow = window;
        return 0;
    case WM_RBUTTONUP:
        if (e->m_mouseButtons == 2 && e->m_authoringMode == 1) {
            ++m_contextMenuRequests;
            ShowContextMenu();
        }
        ::ReleaseCapture();
        e->m_mouseButtons &= ~2;
        e->m_mouseWindow = window;
        return 0;
    case kMsgActivate:
        if (e->m_currentTool > 0 && e->m_currentTool < kToolCount)
            actions->ResumeAction(e->m_toolNames[e->m_currentTool]);
        if (e->m_auxTool > 0 && e->m_auxTool < kToolCount) actions->ResumeAction(e->m_toolNames[e->m_auxTool]);
        if (m_renderWindow) ::SetCursor(m_savedCursor);
        m_currentCursor = m_savedCursor;
        return 0;
    case kMsgDeactivate: {
        const int t = e->m_currentTool;
        if (t > 0 && t < kToolCount && !e->m_toolIsTemporary[t] &&
            !(t == kToolCameraZoom && (e->m_currentToolOption == 2 || e->m_currentToolOption == 3)))
            actions->SuspendAction(e->m_toolNames[t]);
        if (e->m_auxTool > 0 && e->m_auxTool < kToolCount) actions->SuspendAction(e->m_toolNames[e->m_auxTool]);
        if (e->m_dragOverView) {
            e->m_dragOverView = 0;
            m_invalidated = 1;
        }
        e->m_picked3dEntityId = 0;
        e->m_mouseButtons = 0;
        if (m_renderWindow) ::SetCursor(theArrowCursor);
        m_savedCursor = m_currentCursor;
        m_currentCursor = theArrowCursor;
        return 0;
    }
    case WM_SIZE:
        if (CUIKWindow* frame = GetWindow()) {
            RECT c{0, 0, 0, 0};
            frame->GetClientRect(&c);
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
            return 1;
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam < m_keysDownHere.size()) m_keysDownHere.set(wParam);
        return 0;
    case WM_KEYUP:
        if (wParam >= m_keysDownHere.size() || !m_keysDownHere.test(wParam)) return 0;
        m_keysDownHere.reset(wParam);
        return HandleKey(static_cast<UINT>(wParam));
    case WM_COMMAND:
        return HandleCommand(LOWORD(wParam), HIWORD(wParam));
    case kMsgEditDone:
        if (wParam == kLayoutGroupList) SelectionSetTyped();
        return 0;
    case kMsgObjectUnderMouse: {
        // A drag over the view asks which object of a class would take it.
        int classId = static_cast<int>(lParam);
        return static_cast<LRESULT>(GetObjectUnderMouse(nullptr, &classId));
    }
    default:
        return 0;
    }
}
