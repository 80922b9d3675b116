// The layout's filter box: the scene's behavioral objects listed by kind,
// the list's selection made the layout editor's selection.
#include "layout3d/UIK3DFilterBox.h"

#include <cstdio>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "UIK3DToolCommon.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKPopupMenu.h"
#include "win/commctrl.h"
#include "win/winuser.h"

namespace {

// Shows the scene's behavioral objects in a list filtered by kind and keeps that list and the
// editor's selection in step. The object array feeds FillList, which keeps what the filter bits
// accept, and ShowSelection then marks the rows the editor has selected. A click goes the other
// way: ApplySelection rebuilds the editor's selection from the rows and sends a notification,
// which comes back and refreshes the count. Notifications from elsewhere update the array or the
// marks. The selection found at opening is saved, so that Cancel or Escape can bring it back.
constexpr int kTitle = 18;
// Notifications from the list are recognized by this id, so no other control may use it.
constexpr UINT kListId = 5;
constexpr UINT kCountLine = 18;
constexpr UINT kTextLine = 22;
constexpr UINT kLockedLine = 24;
constexpr UINT kLockedText = 25;
// A menu command that arrives through WM_COMMAND like the button ids, so it must differ from all
// of them.
constexpr UINT kShowSetup = 26;

// Ties a filter button to its bit: the id comes back in WM_COMMAND and leads to the bit that
// ToggleType flips.
struct TypeRow {
    const char* label;
    const char* button;
    UINT id;
    std::uint32_t bit;
};
// The order here is the order on screen. The loop in CreateControls also counts to 9, so a new row
// needs both changed, and an id no other control uses.
const TypeRow kRows[9] = {
    {"Lights", "Check Lights", 7, kFilterLights},
    {"Cameras", "Check Cameras", 8, kFilterCameras},
    {"2D Sprites", "Check 2D Sprites", 9, kFilter2dSprites},
    {"3D Objects", "Check 3D Objects", 10, kFilter3dObjects},
    {"Characters", "Check Characters", 11, kFilterCharacters},
    {"Frames", "Check Frames", 12, kFilterFrames},
    {"Curves", "Check Curves", 13, kFilterCurves},
    {"Scripted Objects", "Check Scripted Objects", 14, kFilterScripted},
    {"3D Sprites", "Check 3D Sprites", 23, kFilter3dSprites},
};

bool Child(QzObject* o, int cls) { return QzIsChildClassOf(o, cls) != 0; }
bool Exactly(QzObject* o, int cls) { return o->GetClassID() == cls; }
// The class test guards the cast. Anything that is not a 3D entity gets 0, so every flag test on
// it fails.
std::uint32_t EntityFlags(QzObject* o) {
    return Child(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o)->GetFlags() : 0;
}
// Only 2D and 3D entities can count as scripted; another behavioral object with scripts gives
// false.
bool Scripted(QzObject* o) {
    return (Child(o, QZCID_2DENTITY) || Child(o, QZCID_3DENTITY)) && static_cast<QzBeObject*>(o)->GetScriptCount() > 0;
}

// The first kind of the filter that takes the object, 0 for none.
std::uint32_t ListedKind(QzObject* o, std::uint32_t filter) {
    const std::uint32_t f = EntityFlags(o);
    // An exact class match, not a derived one: only plain 3D entities are sorted into lights,
    // cameras, frames or objects by their flags.
    const bool plain3d = Exactly(o, QZCID_3DENTITY);
    const struct {
        std::uint32_t bit;
        bool takes;
    } rules[] = {
        {kFilterLights, Child(o, QZCID_LIGHT) || (plain3d && (f & 0x100))},
        {kFilterCameras, Child(o, QZCID_CAMERA) || (plain3d && (f & 0x200))},
        {kFilter3dObjects,
         (plain3d || Child(o, QZCID_3DOBJECT) || Child(o, QZCID_GRID)) && !(f & (0x2 | 0x200 | 0x100))},
        {kFilter3dSprites, Child(o, QZCID_SPRITE3D)},
        {kFilter2dSprites, Child(o, QZCID_2DENTITY)},
        {kFilterCharacters, Child(o, QZCID_CHARACTER)},
        {kFilterFrames, plain3d && (f & 0x2)},
        {kFilterCurves, Child(o, QZCID_CURVE)},
        {kFilterScripted, Scripted(o)},
    };
    // An object may match several rules and needs just one that is switched on. A light with a
    // script stays listed under the scripted kind when lights are off, and a plain entity with
    // flags 0x102 stays as a frame.
    for (const auto& r : rules)
        if ((filter & r.bit) && r.takes) return r.bit;
    return 0;
}

// Every kind a selected object counts as.
std::uint32_t SelectedKinds(QzObject* o) {
    std::uint32_t kinds = 0;
    if (Scripted(o)) kinds |= kFilterScripted;
    if (Child(o, QZCID_LIGHT)) kinds |= kFilterLights;
    if (Child(o, QZCID_CAMERA)) kinds |= kFilterCameras;
    if (Child(o, QZCID_2DENTITY)) kinds |= kFilter2dSprites;
    switch (o->GetClassID()) {
    case QZCID_3DENTITY: {
        const std::uint32_t f = EntityFlags(o);
        // The first matching flag wins, so a plain entity with flags 0x102 counts as a light and
        // not as a frame.
        kinds |= (f & 0x100)   ? kFilterLights
                 : (f & 0x200) ? kFilterCameras
                 : (f & 0x2)   ? kFilterFrames
                               : kFilter3dObjects;
        break;
    }
    case QZCID_SPRITE3D:
        kinds |= kFilter3dSprites;
        break;
    case QZCID_CHARACTER:
        kinds |= kFilterCharacters;
        break;
    case QZCID_3DOBJECT:
    case QZCID_GRID:
        kinds |= kFilter3dObjects;
        break;
    case QZCID_CURVE:
        kinds |= kFilterCurves;
        break;
    default:
        break;
    }
    return kinds;
}

}  // namespace

// The colors are indexes for GetUIColor, not color values. On return owned tells the caller
// whether it must release the list itself.
CUIKListCtrl* layout3d::AddPanelListView(CUIKWindow* panel, const RECT& rect, UINT id, const int (&colors)[5],
                                         bool* owned) {
    auto* list = dynamic_cast<CUIKListCtrl*>(
        panel->AddGraphicItem("ListView", CUIK_GRAPHICITEM_LISTCTRL, rect, GetUIColor(7), id, nullptr));
    *owned = list == nullptr;
    // Used when the panel did not supply a list control. The panel then does not hold the list as
    // its item, which is why owned is true.
    if (!list) list = new CUIKListCtrl(rect, GetUIColor(7), panel, id);
    list->SetColors(GetUIColor(colors[0]), GetUIColor(colors[1]), GetUIColor(colors[2]), GetUIColor(colors[3]),
                    GetUIColor(colors[4]));
    // May find nothing for a list created directly, hence the test.
    if (CUIKGraphicItem* item = panel->GetGraphicItem(id, "ListView")) {
        item->SetBackColor(GetUIColor(7));
        item->SetDrawBorder(1);
    }
    if (CWnd* wnd = list->GetCWnd()) {
        wnd->SetFont(GetUIFont(0), TRUE);
        wnd->SetOwner(panel->GetWnd());
    }
    return list;
}

// Any early return leaves the box without controls and observers. The steps after Create depend on
// their order: filter bits, object array, controls, lock display, and observers last, so that no
// notification reaches a half-built panel.
CUIK3DFilterBox::CUIK3DFilterBox(CUIKWindow* parent) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e || !QzGetCurrentScene()) return;
    m_sceneObjects = CreateQzObjectArray();
    m_savedSelection = CreateQzObjectArray();
    if (!m_sceneObjects || !m_savedSelection) return;
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // Centers a 500 by 430 window: on a 1920 by 1080 screen it runs from 710, 325 to 1210, 755.
    const RECT r{(sw - 500) / 2, (sh - 430) / 2, (sw - 500) / 2 + 500, (sh - 430) / 2 + 430};
    if (Create("3D Layout Filter Box", r, parent, kTitle, 0, 0xFFFFFF, 0xFFFFFF) != 0) return;
    SetTitleFontProperties(1);
    m_typeFilter = kFilterAllKinds;
    m_selectedTypes = 0;
    // Must come before CreateControls, which fills the list from this array.
    RefillSceneObjects();
    CreateControls();
    ShowLockState(e->m_selectionLocked);
    // Until this is set, HandleMessage leaves everything to the base class.
    m_panelOpen = 1;
    // Kept in the box's own array, because ApplySelection clears the editor's selection while the
    // box is open.
    if (e->m_selection) m_savedSelection->Append(e->m_selection);
    if (CUIKNotificationCenter* center = GetHost()->GetNotificationCenter())
        for (std::uint32_t id :
             {UINotify::LoadedObjects, UINotify::CompositionLoaded, UINotify::ObjectCreated, UINotify::SelectionChanged,
              UINotify::SelectionLockChanged, UINotify::ObjectsDeleted, UINotify::ObjectChanged})
            center->AddObserver(this, id);
}

CUIK3DFilterBox::~CUIK3DFilterBox() {
    if (m_sceneObjects) DeleteQzObjectArray(m_sceneObjects);
    if (m_savedSelection) DeleteQzObjectArray(m_savedSelection);
    m_sceneObjects = m_savedSelection = nullptr;
    if (CUIK3DEditor* e = Get3DEditor())
        if (e->m_toolWindow == this) e->m_toolWindow = nullptr;
    delete m_contextMenu;
    m_contextMenu = nullptr;
    // Released only when AddPanelListView created the list directly; otherwise it belongs to the
    // panel.
    if (m_ownsList && m_list) m_list->Release();
    m_list = nullptr;
}

// Does nothing when the id has no control or the control is not a button.
void CUIK3DFilterBox::SetCheck(UINT id, int check) {
    if (auto* b = dynamic_cast<CUIKButton*>(GetControl(id))) b->SetCheck(check);
}

void CUIK3DFilterBox::CreateControls() {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    const int T = kTitle, R = client.right, B = client.bottom;
    auto item = [this](const char* name, int kind, RECT rect, int color, UINT id) {
        return dynamic_cast<CUIKGraphicItem*>(AddGraphicItem(name, kind, rect, GetUIColor(color), id, nullptr));
    };
    auto button = [this, &item](const char* name, RECT rect, UINT id, UINT up, UINT down, UINT focus) {
        item(name, CUIK_GRAPHICITEM_BUTTON, rect, 2, id);
        // The helper above returns the general item type, so the button is fetched again by id to
        // reach its own methods.
        if (auto* b = dynamic_cast<CUIKButton*>(GetControl(id))) {
            b->SetButtonStyle(4);
            b->LoadBitmaps(up, down, focus, focus, up);
        }
    };
    item("Background", CUIK_GRAPHICITEM_FRAME, RECT{0, T, R, B}, 3, 3);
    m_list = layout3d::AddPanelListView(this, RECT{10, T + 20, 340, T + 350}, kListId, {2, 7, 2, 0, 3}, &m_ownsList);
    if (CUIKGraphicItem* shown = item("Show in list", CUIK_GRAPHICITEM_TEXT, RECT{350, T + 20, R - 10, T + 35}, 7, 4)) {
        shown->SetBackColor(GetUIColor(3));
        shown->SetXAlign(1);
    }
    item("Show in list Frame", CUIK_GRAPHICITEM_FRAME, RECT{360, T + 40, R - 20, T + 41}, 7, 15);
    // Rows are 15 pixels apart. With T at 18, the last one (row 8) has its button from y 185 to
    // 195.
    for (int row = 0; row < 9; ++row) {
        button(kRows[row].button, RECT{355, T + 47 + 15 * row, 365, T + 57 + 15 * row}, kRows[row].id, 609, 611, 610);
        if (CUIKGraphicItem* label = item(kRows[row].label, CUIK_GRAPHICITEM_TEXT,
                                          RECT{370, T + 45 + 15 * row, 480, T + 60 + 15 * row}, 4, 4))
            label->SetBackColor(GetUIColor(3));
        // The check is inverted: 0 stands for a kind that is shown, 1 for one that is filtered
        // out.
        SetCheck(kRows[row].id, (m_typeFilter & kRows[row].bit) ? 0 : 1);
    }
    if (CUIKGraphicItem* locked =
            item("Selection Locked", CUIK_GRAPHICITEM_TEXT, RECT{350, T + 275, R - 10, T + 290}, 0, kLockedText)) {
        locked->SetTextColor(GetUIColor(0));
        locked->SetBackColor(GetUIColor(3));
        locked->SetFontProperties(1);
        locked->SetXAlign(1);
    }
    // This strip has the same rectangle as the lock text and the background's color, so drawing it
    // wipes the text. The count text below has a strip of its own for the same purpose.
    if (CUIKGraphicItem* line =
            item("Locked Line", CUIK_GRAPHICITEM_FRAME, RECT{350, T + 275, R - 10, T + 290}, 3, kLockedLine))
        line->SetBackColor(GetUIColor(3));
    if (CUIKGraphicItem* line =
            item("Text Line", CUIK_GRAPHICITEM_FRAME, RECT{350, T + 295, R - 10, T + 310}, 3, kTextLine))
        line->SetBackColor(GetUIColor(3));
    if (CUIKGraphicItem* count = item("", CUIK_GRAPHICITEM_TEXT, RECT{350, T + 295, R - 10, T + 310}, 7, kCountLine)) {
        count->SetBackColor(GetUIColor(3));
        count->SetXAlign(1);
        count->SetText("");
    }
    // Both calls need the list and the count items created above; the buttons that follow play no
    // part in them.
    FillList();
    ShowSelection();
    button("All", RECT{350, T + 320, 394, T + 337}, 19, 1164, 1165, 1166);
    button("None", RECT{400, T + 320, 444, T + 337}, 20, 1176, 1177, 1178);
    button("Invert", RECT{450, T + 320, 494, T + 337}, 21, 1173, 1174, 1175);
    button("Cancel", RECT{R - 170, B - 30, R - 107, B - 7}, 1, 652, 654, 653);
    button("Select", RECT{R - 90, B - 30, R - 27, B - 7}, 2, 658, 660, 659);
    m_contextMenu = new CUIKPopupMenu(static_cast<CUIKWindow*>(this));
}

// The array is emptied before the scene is asked for, so without a scene it ends up empty and
// holds no leftovers.
void CUIK3DFilterBox::RefillSceneObjects() {
    if (!m_sceneObjects) return;
    m_sceneObjects->Clear();
    if (QzScene* scene = QzGetCurrentScene()) scene->ComputeObjectList(m_sceneObjects, QZCID_BEOBJECT, 1);
}

// Rebuilds every row, which loses the marks, so each caller follows it with ShowSelection.
void CUIK3DFilterBox::FillList() {
    if (!m_list || !m_sceneObjects) return;
    m_list->Clear();
    CUIK3DEditorHost* host = Get3DEditorHost();
    int at = 0;
    for (m_sceneObjects->Reset(); !m_sceneObjects->EndOfList(); m_sceneObjects->Next()) {
        QzObject* o = m_sceneObjects->GetData();
        // An id whose object is gone yields null here and is passed over.
        if (!o || !Child(o, QZCID_BEOBJECT)) continue;
        if (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag) continue;
        if (!ListedKind(o, m_typeFilter)) continue;
        // The row carries the object's id and not a pointer, so later lookups can detect a deleted
        // object. Since at grows only on insertion, skipped objects leave no gaps in the row
        // numbers.
        m_list->InsertItem(at++, host->ObjectDisplayName(o).c_str(), -1, o->GetID());
    }
}

// The caller must give the context back with ReleaseDC. On null the user has already been told, so
// callers just return.
CDC* CUIK3DFilterBox::LineContext() {
    CWnd* wnd = GetWnd();
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) Get3DEditorHost()->PrintStatus("Resources low, you should save your level & quit", 1);
    return dc;
}

// Copies the editor's selection onto the rows and rebuilds m_selectedTypes on the way. That
// happens before the drawing context is fetched, so the type bits are right even when nothing can
// be drawn.
void CUIK3DFilterBox::ShowSelection() {
    CUIK3DEditor* e = Get3DEditor();
    if (!e || !m_list) return;
    m_selectedTypes = 0;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        QzObject* o = QzGetObject(static_cast<QZ_ID>(m_list->GetItemData(i)));
        if (!o) continue;
        const bool selected = e->m_selection && e->m_selection->IDFind(o->GetID());
        m_list->SetItemSelected(i, selected ? TRUE : FALSE);
        if (selected) m_selectedTypes |= SelectedKinds(o);
    }
    CDC* dc = LineContext();
    if (!dc) return;
    // Counts marked rows, not the editor's whole selection: with three objects selected and one of
    // them filtered out, the text says 2.
    std::snprintf(m_countText, sizeof m_countText, "%d Entities Selected.", m_list->GetSelectedCount());
    // The strip goes first to wipe the old number; the new text is then drawn over it.
    if (CUIKGraphicItem* line = GetGraphicItem(kTextLine)) line->Draw(dc);
    if (CUIKGraphicItem* count = GetGraphicItem(kCountLine)) {
        count->SetText(m_countText);
        count->Draw(dc);
    }
    GetWnd()->ReleaseDC(dc);
}

void CUIK3DFilterBox::ShowLockState(int locked) {
    CDC* dc = LineContext();
    if (!dc) return;
    if (CUIKGraphicItem* line = GetGraphicItem(kLockedLine)) {
        // The strip is visible just long enough to erase the old text, then hidden again. When
        // locked, the text is drawn on top afterwards.
        line->Show();
        line->Draw(dc);
        line->Hide();
    }
    if (CUIKGraphicItem* text = GetGraphicItem(kLockedText)) {
        if (locked) {
            text->Show();
            text->Draw(dc);
        } else {
            text->Hide();
        }
    }
    GetWnd()->ReleaseDC(dc);
}

// Replaces the editor's selection with the marked rows, so a selected object that the filter hides
// is dropped from it.
void CUIK3DFilterBox::ApplySelection() {
    CUIK3DEditor* e = Get3DEditor();
    if (!e || !m_list || !GetHost()->GetNotificationCenter()) return;
    e->ClearSelection(10, 0, 0);
    const int n = m_list->GetSelectedCount();
    // Sized from the count, because GetSelectedItems writes one index per selected row into the
    // buffer.
    std::vector<int> items(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) m_list->GetSelectedItems(items.data());
    for (int i : items)
        if (QzObject* o = QzGetObject(static_cast<QZ_ID>(m_list->GetItemData(i)))) e->AddToSelection(o, 0);
    // Sent without a sender, so this box receives it too, and ShowSelection then updates the count
    // and type bits.
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
}

void CUIK3DFilterBox::WarnTypeSelected() {
    Get3DEditorHost()->WarningMessageBox(
        "Some objects of this type are selected !\nPlease remove them from the selection before unchecking this "
        "button.",
        MB_OK | MB_ICONEXCLAMATION);
}

// Refuses while a selected row is of this kind, since hiding it would leave a selection the list
// cannot show.
void CUIK3DFilterBox::ToggleType(std::uint32_t bit, UINT button) {
    if (m_selectedTypes & bit)
        WarnTypeSelected();
    else {
        m_typeFilter ^= bit;
        FillList();
        ShowSelection();
    }
    // Set from the filter and not from the click, so a refused click is undone on the button.
    SetCheck(button, (m_typeFilter & bit) ? 0 : 1);
}

// Cancel passes true and lifts a selection lock before the selection changes; Escape passes false
// and leaves the lock as it is.
void CUIK3DFilterBox::RestoreSavedSelection(bool unlock) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e) return;
    if (unlock && e->m_selectionLocked) e->SetSelectionLocked(0);
    e->ClearSelection(10, 0, 0);
    e->AddObjectsToSelection(m_savedSelection, 0);
    // Names this box as the sender, so ReceiveNotification ignores it; the panel is about to close
    // and needs no refresh.
    SendUINotification(UINotify::SelectionChanged, this, nullptr);
}

void CUIK3DFilterBox::ShowSetup() {
    CUIK3DEditor* e = Get3DEditor();
    // The test for exactly one row also protects the next step, where GetSelectedItems writes into
    // a single int.
    if (!e || !m_list || m_list->GetSelectedCount() != 1) return;
    int index = -1;
    m_list->GetSelectedItems(&index);
    if (QzObject* o = index >= 0 ? QzGetObject(static_cast<QZ_ID>(m_list->GetItemData(index))) : nullptr)
        e->OpenSetupForObject(o, -1);
}

// The flag is cleared first, so messages that arrive during Close get only base handling. Callers
// return right after this without using the box again.
void CUIK3DFilterBox::ClosePanel() {
    m_panelOpen = 0;
    SetMessageHook(nullptr);
    Close();
}

// The data pointer means something different for each id: an object array for LoadedObjects, an
// object id packed into the pointer for ObjectCreated, and an integer for SelectionLockChanged.
int CUIK3DFilterBox::ReceiveNotification(CUIKNotification* n) {
    if (!n || !Get3DEditor() || n->GetSender() == this || !m_sceneObjects) return 0;
    switch (n->GetNotificationID()) {
    case UINotify::LoadedObjects:
        if (auto* added = static_cast<QzObjectArray*>(n->GetData())) m_sceneObjects->Append(added);
        FillList();
        ShowSelection();
        break;
    case UINotify::ObjectCreated: {
        const auto id = static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData()));
        if (!QzGetObject(id)) break;
        // Guards against a second row when the same object is announced twice. Objects of a kind
        // the box does not list may enter the array too; FillList leaves them out.
        if (!m_sceneObjects->IDFind(id)) m_sceneObjects->InsertRear(id);
        FillList();
        ShowSelection();
        break;
    }
    // These do not say which entries are still valid, so the array is rebuilt from the scene.
    case UINotify::ObjectChanged:
    case UINotify::ObjectsDeleted:
    case UINotify::CompositionLoaded:
        m_sceneObjects->Clear();
        if (QzGetCurrentScene()) {
            RefillSceneObjects();
            FillList();
            ShowSelection();
        }
        break;
    case UINotify::SelectionChanged:
        ShowSelection();
        break;
    case UINotify::SelectionLockChanged:
        ShowLockState(static_cast<int>(reinterpret_cast<std::intptr_t>(n->GetData())));
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CUIK3DFilterBox::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e) return -1;
    // The base class goes first, and -1 is its answer for a message it did not handle. Any other
    // value ends the matter here.
    const LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    if (base != -1 || !m_panelOpen) return base;
    if (message == WM_KEYUP) {
        if (wParam == VK_ESCAPE) {
            RestoreSavedSelection(false);
            ClosePanel();
        }
        return -1;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kListId) return -1;
        // Common control codes are negative numbers stored in an unsigned field, so both sides are
        // cast to int to match.
        switch (static_cast<int>(header->code)) {
        case static_cast<int>(NM_CLICK):
            // While the selection is locked, the rows are set back from the editor's selection,
            // which undoes the click.
            if (e->m_selectionLocked)
                ShowSelection();
            else
                ApplySelection();
            return -1;
        case static_cast<int>(NM_DBLCLK):
            if (!m_list) return 0;
            ShowSetup();
            return -1;
        case static_cast<int>(NM_RCLICK):
            if (m_contextMenu) {
                // Built anew on each right click, because the last argument of the item depends on
                // whether exactly one row is selected, the same condition ShowSetup tests.
                m_contextMenu->RemoveAllItems();
                m_contextMenu->AddItem("Show Setup", kShowSetup, FALSE, FALSE,
                                       m_list && m_list->GetSelectedCount() == 1 ? FALSE : TRUE);
                POINT p{0, 0};
                Get3DEditorHost()->GetCursorPos(&p);
                m_contextMenu->Track(p.x, p.y);
            }
            return -1;
        // Passed back to the list's own window, under a message of its own, so the list does the
        // drawing.
        case static_cast<int>(NM_CUSTOMDRAW):
            if (m_list && m_list->GetWindow())
                return m_list->GetWindow()->SendMessage(CUIKWM_CUSTOMDRAW, wParam, lParam);
            return -1;
        default:
            return -1;
        }
    }
    if (message != WM_COMMAND) return -1;
    const UINT id = LOWORD(wParam);
    // The filter buttons are looked up before the switch, so their ids must not appear among its
    // cases.
    for (const TypeRow& row : kRows)
        if (row.id == id) {
            ToggleType(row.bit, id);
            return -1;
        }
    switch (id) {
    case 19:
    case 20:
    case 21:
        // Releases the button, which would otherwise stay pressed. This comes before the lock
        // test, so it happens even when nothing else does.
        SetCheck(id, 0);
        if (e->m_selectionLocked || !m_list) return -1;
        for (int i = 0; i < m_list->GetItemCount(); ++i) {
            // 19 marks every row, 20 none, and 21 reverses each row's present state.
            const BOOL on = id == 19 ? TRUE : id == 20 ? FALSE : (m_list->IsItemSelected(i) ? FALSE : TRUE);
            m_list->SetItemSelected(i, on);
        }
        // Called once after the loop, so the editor gets one change and not one per row.
        ApplySelection();
        m_list->SetFocus();
        return -1;
    case kShowSetup:
        if (!m_list) return 0;
        ShowSetup();
        return -1;
    case 1:
        SetCheck(id, 0);
        RestoreSavedSelection(true);
        ClosePanel();
        return -1;
    // Only closes, since each click on the list has already been applied to the editor's
    // selection.
    case 2:
        SetCheck(id, 0);
        ClosePanel();
        return -1;
    default:
        return -1;
    }
}
