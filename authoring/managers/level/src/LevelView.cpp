// The level view's window: its toolbar, left column, scene list and tree,
// the dispatch of its window messages and tree notifications, level and
// scene mode, label edits and the mirroring of the selection into the 3D
// layout.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LevelObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "managers/level/LevelEditor.h"
#include "managers/common/ManagerViews.h"
#include "mfc/afxwin.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKList.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

namespace {

// The window items in creation order; a right or bottom of -1 follows the
// window's size.
const ManagerStripItem kItems[] = {
    {"popup", CUIK_GRAPHICITEM_POPUPMENU, {0, 0, 0, 0}, kLevelPopup, nullptr, {}},
    {"TOOLBARBITMAP", CUIK_GRAPHICITEM_FRAME, {6, 0, -1, 21}, kLevelToolbar, nullptr, {}},
    {"Free Space", CUIK_GRAPHICITEM_FRAME, {0, 21, 6, -1}, kLevelMargin, nullptr, {}},
    {"Free Space", CUIK_GRAPHICITEM_FRAME, {76, 21, 79, -1}, kLevelGap, nullptr, {}},
    {"", CUIK_GRAPHICITEM_BITMAP, {1, 1, 7, 20}, kLevelGrip, nullptr, {834}},
    {"", CUIK_GRAPHICITEM_BITMAP, {7, 1, 8, 20}, kLevelSeparator, nullptr, {705}},
    {"Context", CUIK_GRAPHICITEM_TEXT, {11, 1, 136, 16}, kLevelCaption, nullptr, {}},
    {"", CUIK_GRAPHICITEM_BITMAP, {146, 1, 147, 20}, kLevelSeparator2, nullptr, {705}},
    {"Show/Hide",
     CUIK_GRAPHICITEM_BUTTON,
     {147, 1, 164, 20},
     kLevelShowHide,
     "Toggle Show/Hide",
     {807, 807, 808, 808, 808}},
    {"O", CUIK_GRAPHICITEM_BITMAP, {164, 1, 165, 20}, kLevelSeparator, nullptr, {705}},
    {"Synchro1", CUIK_GRAPHICITEM_BITMAP, {175, 1, 176, 20}, kLevelSeparator2, nullptr, {705}},
    {"Expand", CUIK_GRAPHICITEM_BUTTON, {176, 1, 193, 20}, kLevelExpand, "Expand Selected", {976, 977, 973, 973, 976}},
    {"Colapse",
     CUIK_GRAPHICITEM_BUTTON,
     {196, 1, 213, 20},
     kLevelCollapse,
     "Colapse Selected",
     {978, 974, 975, 975, 978}},
    {"Synchro2", CUIK_GRAPHICITEM_BITMAP, {213, 1, 214, 20}, kLevelSeparator, nullptr, {705}},
    {"Set Selected Initial Conditions",
     CUIK_GRAPHICITEM_BUTTON,
     {224, 2, 314, 19},
     kLevelSetInitial,
     "Set Selection Initial Conditions",
     {685, 686, 687, 688, 685}},
    {"leftframe", CUIK_GRAPHICITEM_FRAME, {6, 21, 76, -1}, kLevelLeftFrame, nullptr, {}},
    {"CreatePlace",
     CUIK_GRAPHICITEM_BUTTON,
     {10, 27, 30, 48},
     kLevelCreatePlace,
     "Create Place",
     {1028, 1029, 1030, 1030, 1028}},
    {"CreateGroup",
     CUIK_GRAPHICITEM_BUTTON,
     {30, 27, 50, 48},
     kLevelCreateGroup,
     "Create Group",
     {1025, 1026, 1027, 1027, 1025}},
    {"CreateArray",
     CUIK_GRAPHICITEM_BUTTON,
     {50, 27, 70, 48},
     kLevelCreateArray,
     "Create Array",
     {1036, 1023, 1024, 1024, 1036}},
    {"CreateScene",
     CUIK_GRAPHICITEM_BUTTON,
     {10, 48, 30, 68},
     kLevelCreateScene,
     "Create Scene",
     {1031, 1032, 1033, 1033, 1031}},
    {"CreateWorkset",
     CUIK_GRAPHICITEM_BUTTON,
     {30, 48, 50, 68},
     kLevelCreateWorkset,
     "Create Workset",
     {1035, 1034, 1022, 1022, 1035}},
    {"CreateScript",
     CUIK_GRAPHICITEM_BUTTON,
     {50, 48, 70, 68},
     kLevelCreateScript,
     "Create Script on selected Items",
     {1039, 1038, 1037, 1037, 1039}},
    {"Level", CUIK_GRAPHICITEM_BUTTON, {9, 72, 71, 93}, kLevelLevelButton, nullptr, {689, 690, 691, 691, 689}},
    {"Scene", CUIK_GRAPHICITEM_BUTTON, {9, 97, 71, 115}, kLevelSceneButton, nullptr, {739, 740, 741, 741, 739}},
    {"UpArrow", CUIK_GRAPHICITEM_BUTTON, {9, 115, 71, 132}, kLevelUpArrow, nullptr, {671, 672, 673, 673, 671}},
    {"DownArrow", CUIK_GRAPHICITEM_BUTTON, {9, 285, 71, 308}, kLevelDownArrow, nullptr, {668, 669, 670, 670, 668}},
};

// Checks the level or the scene button and releases the other.
void CheckModeButton(CUIKWindow* w, UINT checked) {
    // A null button is tolerated here, so the mode can also change when the window lacks that
    // button. Passing the level button releases the scene button, and passing any other id
    // releases the level button.
    if (CUIKButton* b = ManagerButton(w, checked)) b->SetCheck(1);
    ReleaseManagerButton(w, checked == kLevelLevelButton ? kLevelSceneButton : kLevelLevelButton);
}

// GetKeyState gives the key's state as of the message being handled, and its high bit means held
// down. The low bit is a toggle, which is why the result is masked instead of being tested for
// nonzero.
bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// Nothing is created here beyond the base view. The tree, the scene list and the toolbar come from
// InitializeView, so the other methods have to cope with a null tree or list.
LevelView::LevelView(CUIKEditor* editor, CUIKWindow* window)
    : ManagerView(editor, window, kLevelViewClassId, kLevelViewName) {}

// The timer belongs to the host window, not to the tree, so it is killed here separately from the
// controls that CloseView destroys. Each link down to the window handle is tested because the
// window may already be gone by now.
LevelView::~LevelView() {
    if (dragTimer_ && GetWindow() && GetWindow()->GetWnd() && GetWindow()->GetWnd()->GetSafeHwnd())
        GetWindow()->GetWnd()->KillTimer(dragTimer_);
    dragTimer_ = 0;
    CloseView();
}

// Builds the toolbar, scene list and tree with their first positions. RefreshFrame repeats the
// same coordinates on each resize, so a change to the layout numbers has to be made in both
// places.
void LevelView::CreateWindowItems() {
    CUIKWindow* w = GetWindow();
    CWnd* wnd = w->GetWnd();
    RECT client{0, 0, 0, 0};
    wnd->GetClientRect(&client);
    // The table is constant, so the open edges are filled in on a copy. In a client area of 400 by
    // 300, the toolbar's {6, 0, -1, 21} becomes {6, 0, 400, 21} and the left frame's {6, 21, 76,
    // -1} becomes {6, 21, 76, 300}.
    ManagerStripItem items[std::size(kItems)];
    for (size_t i = 0; i < std::size(kItems); ++i) {
        items[i] = kItems[i];
        if (items[i].rect.right < 0) items[i].rect.right = client.right;
        if (items[i].rect.bottom < 0) items[i].rect.bottom = client.bottom;
    }
    AddManagerStripItems(w, items);
    if (CUIKGraphicItem* caption = w->GetGraphicItem(kLevelCaption)) caption->SetFontProperties(1);
    if (CUIKGraphicItem* frame = w->GetGraphicItem(kLevelLeftFrame)) frame->SetDrawBorder(0);
    // The list fills the slot from 132 to 285 between the up and down arrow buttons. Being
    // owner-drawn, it has this window measure and draw its entries, while LBS_HASSTRINGS keeps the
    // text in the list so that LBS_SORT can order it. It has no scroll bar style; the two arrow
    // buttons do the scrolling.
    sceneList_ = new CListBox;
    sceneList_->Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                       RECT{9, 132, 71, 285}, wnd, kLevelSceneList);
    if (CFont* font = GetUIFont(0)) sceneList_->SetFont(font, FALSE);

    items_.tree = new CUIKEntityTreeCtrl;
    items_.tree->Create(WS_CHILD | WS_VISIBLE, RECT{79, 21, client.right, client.bottom}, wnd, kLevelTree);
    items_.tree->SetStyle(2);
    items_.tree->SetChildGrowBy(100);
    ApplyManagerLook(items_.tree);
    // The position in this list is the column's index. The compare functions set below rely on it,
    // with Name at 0 and Priority at 6, so inserting or moving a column means renumbering them.
    SetManagerColumns(items_.tree, {{"Name", 250},
                                    {"S/H", 30},
                                    {"IC", 30},
                                    {"Visible", 50},
                                    {"Active at Scene Start", 120},
                                    {"Active Now", 70},
                                    {"Priority", 50},
                                    {"", 100}});
    buttonImages_ = MakeManagerTreeGlyphs();
    cellImages_ = MakeManagerIconList({385, 386, 387, 373, 390, 535, 534, 536, 537});
    items_.tree->SetButtonImageList(buttonImages_);
    items_.tree->SetItemImageList(GetSmallImageList());
    items_.tree->SetCellImageList(cellImages_);
    items_.tree->SetColumnCompare(0, CompareItemsByName);
    items_.tree->SetColumnCompare(6, CompareItemsByPriority);
    items_.tree->SetSortColumn(0);
}

// Does nothing when the window is missing or the tree already exists, so a second call can't build
// the controls twice. The result is 0 in every case and doesn't tell whether anything was built.
int LevelView::InitializeView() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd() || items_.tree) return 0;
    CreateWindowItems();
    // Drawing stays off while the tree is filled and the level is selected, so the many insertions
    // aren't painted one by one. The Redraw after switching it back on shows the finished tree.
    items_.tree->EnableDrawing(0);
    BuildLevelPart();
    ShowLevel(1);
    items_.tree->EnableDrawing(1);
    Redraw();
    return 0;
}

// Runs on an explicit close and again from the destructor, so it must work when the tree is
// already gone.
int LevelView::CloseView() {
    // The walk has to come before the tree is destroyed, since it steps through live items. It
    // reads the next item from the one just passed to OnItemDeleted, so that method must free only
    // the item's record and leave the item and its links in place.
    if (items_.tree) {
        // Node records go with their items, also when the tree has no window
        // left to report the deletions.
        for (CUIKTreeItem* at = items_.tree->GetNextItem(items_.tree->GetRootItem()); at;
             at = items_.tree->GetNextItem(at))
            OnItemDeleted(at);
        DestroyManagerControl(items_.tree);
    }
    DestroyManagerControl(sceneList_);
    // The tree deleted its button and cell image lists with itself.
    buttonImages_ = cellImages_ = nullptr;
    // These point to items that went with the tree. Left set, they would dangle and be used by the
    // next ShowLevel or by a rebuild of the view.
    items_.levelItem = items_.levelScriptsFolder = transPlaceFolder_ = placeFolder_ = items_.worksetFolder = nullptr;
    levelFolders_ = LevelClassFolders{};
    return 0;
}

int LevelView::Redraw() { return items_.Redraw(); }

// Lays everything out again from the current client size and repaints it. Returns 0 only when
// there is no window to lay out.
int LevelView::RefreshFrame() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd()) return 0;
    CWnd* wnd = w->GetWnd();
    RECT c{0, 0, 0, 0};
    wnd->GetClientRect(&c);
    w->SetGraphicItemRect(kLevelToolbar, 6, 0, c.right, 21);
    w->SetGraphicItemRect(kLevelMargin, 0, 21, 6, c.bottom);
    w->SetGraphicItemRect(kLevelGap, 76, 21, 79, c.bottom);
    w->SetGraphicItemRect(kLevelLeftFrame, 6, 21, 76, c.bottom);
    // GetDC returns null when no device context is to be had. The user is then told so, but the
    // scene list and the tree below are still repainted and placed.
    CDC* dc = wnd->GetDC();
    if (!dc) {
        PrintStatus("Resources low, you should save your level & quit", 1);
    } else {
        // The gap and the left frame are painted first because the buttons lie on top of the left
        // frame. Painted the other way round, the frame would cover them. The scene list is
        // redrawn after both for the same reason.
        for (UINT id : {kLevelGap, kLevelLeftFrame})
            if (CUIKGraphicItem* i = w->GetGraphicItem(id)) i->Draw(dc);
        wnd->ReleaseDC(dc);
        for (UINT id : {kLevelCreatePlace, kLevelCreateGroup, kLevelCreateArray, kLevelCreateScene, kLevelCreateWorkset,
                        kLevelCreateScript, kLevelLevelButton, kLevelSceneButton, kLevelUpArrow, kLevelDownArrow})
            if (CUIKWrapper* b = w->GetControl(id)) b->Draw();
    }
    if (sceneList_ && sceneList_->GetSafeHwnd())
        sceneList_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // MoveWindow takes a width and a height, not a right and bottom edge, hence the subtractions.
    // A client area of 400 by 300 gives the tree 321 by 279 at (79, 21).
    if (items_.tree && items_.tree->GetSafeHwnd()) items_.tree->MoveWindow(79, 21, c.right - 79, c.bottom - 21, TRUE);
    return 1;
}

// Routes the host window's messages. For the owner-draw messages, wParam is the control's id, and
// those from controls other than the scene list get 0.
LRESULT LevelView::HandleMessage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        RefreshFrame();
        return 0;
    case WM_MEASUREITEM:
        if (wParam != kLevelSceneList) return 0;
        MeasureSceneListEntry(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return 1;
    case WM_DRAWITEM:
        if (wParam != kLevelSceneList) return 0;
        DrawSceneListEntry(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return 1;
    // The returned brush paints the list's background. Windows doesn't delete it, and it has to
    // outlive the message, which is why it comes from the shared brushes and isn't made here.
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(theUIBrushes[2].GetSafeHandle());
    case WM_MOUSEMOVE:
        // Moves of the mouse during a drag start one timer of 50 ms; a nonzero dragTimer_ keeps
        // later moves from starting another. DragScrollTimer ends it.
        if (IsDragInProgress() && !dragTimer_ && GetWindow() && GetWindow()->GetWnd())
            dragTimer_ = GetWindow()->GetWnd()->SetTimer(kLevelDragTimer, 50, nullptr);
        return 0;
    case WM_TIMER:
        if (dragTimer_ && wParam == dragTimer_) DragScrollTimer();
        return 0;
    // Answers which object lies under the cursor. lParam carries the wanted class, and the result
    // is the object's id, or 0 when there is no object there or it is of another class.
    case CUIKWM_OBJECTATCURSOR: {
        if (!items_.tree || !items_.tree->GetSafeHwnd()) return 0;
        int column = 0;
        QzObject* o = ItemObject(ManagerItemUnderCursor(items_.tree, &column));
        return o && QzIsChildClassOf(o, static_cast<QZ_CLASSID>(lParam)) ? static_cast<LRESULT>(o->GetID()) : 0;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Other controls in the window send notifications too, so only those whose sender is the
        // tree's own window go further.
        if (!hdr || !items_.tree || hdr->hwndFrom != items_.tree->GetSafeHwnd()) return 0;
        // The code field is unsigned, so it is cast to int to match the negative case labels.
        switch (static_cast<int>(hdr->code)) {
        case -15:
            if (wParam == kLevelTree) {
                auto* key = reinterpret_cast<NMKEY*>(lParam);
                OnKeyDown(key->nVKey, key->uFlags);
            }
            return 0;
        case -5: {
            POINT p;
            ::GetCursorPos(&p);
            TrackContextMenu(p.x, p.y);
            return 0;
        }
        case -2:
            // A drag is finished before the click is handled. The modifiers are passed as bits, 4
            // for Shift and 8 for Control, so both held together give 12.
            EndDrag(static_cast<UINT>(wParam));
            OnCellClick((KeyDown(VK_SHIFT) ? 4 : 0) | (KeyDown(VK_CONTROL) ? 8 : 0));
            return 1;
        case -407:
            BeginDrag(static_cast<UINT>(wParam));
            return 0;
        case -3:
        case -1: {
            int column = 0;
            std::uint32_t part = 0;
            CUIKTreeItem* item = ManagerItemUnderCursor(items_.tree, &column, &part);
            QzObject* o = ItemObject(item);
            // Opens nothing outside the item parts in the mask, or while Control is held.
            if (!o || !(part & 0x34) || KeyDown(VK_CONTROL)) return 0;
            // The two codes share the hit test but differ here: -1 opens the setup for any object,
            // while -3 does so only for an item without shown children.
            if (static_cast<int>(hdr->code) == -1 || !items_.tree->HasShownChildren(item)) ShowSetup(o, -1);
            return 0;
        }
        case -409:
            // For this notification idFrom holds the item's pointer instead of a control id.
            // CloseView calls the same method directly for the items it walks.
            OnItemDeleted(reinterpret_cast<CUIKTreeItem*>(hdr->idFrom));
            return 0;
        case -411:
            OnLabelEditEnd();
            return 0;
        case -402:
            OnSelectionChanged();
            return 1;
        default:
            return 0;
        }
    }
    case WM_COMMAND:
        if (!GetEditor()) return 0;
        return OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_DROPFILES:
        DropDesktopFiles(reinterpret_cast<HDROP>(wParam));
        return 1;
    default:
        return 0;
    }
}

// Takes screen coordinates, as GetCursorPos delivers them. The popup is emptied and refilled for
// each click, because its entries depend on the item hit.
int LevelView::TrackContextMenu(int x, int y) {
    CUIKWindow* w = GetWindow();
    auto* menu = w ? dynamic_cast<CUIKPopupMenu*>(w->GetControl(kLevelPopup)) : nullptr;
    if (!menu || !items_.tree) return 0;
    menu->RemoveAllItems();
    int column = 0;
    std::uint32_t part = 0;
    CUIKTreeItem* item = ManagerItemAt(items_.tree, POINT{x, y}, &column, &part);
    // Column -1 is the item's own label, the same value OnLabelEditEnd tests for a name, so clicks
    // in the other columns open no menu. An item for which nothing was added gets none either.
    if (item && (part & 0x34) && column == -1) {
        BuildContextMenu(item, menu);
        if (menu->GetItemCount() > 0) menu->Track(x, y);
    }
    return 0;
}

// Must follow LaunchScene, so that those notified find the new scene already current. During
// playback the 3D views aren't invalidated from here.
void LevelView::SendSceneChanged() {
    SendUINotification(UINotify::CurrentSceneChanged, GetEditor(), nullptr);
    if (!QzIsPlaying()) Invalidate3DViews();
}

// Switches to level mode. With launch nonzero the level's own scene is also launched; with 0 only
// the button, tree and caption follow. The caption is updated last because it reads the current
// scene, which the launch changes.
void LevelView::ShowLevel(int launch) {
    CUIKWindow* w = GetWindow();
    CheckModeButton(w, kLevelLevelButton);
    if (items_.tree) items_.tree->SetCurrentItem(items_.levelItem);
    QzLevel* level = QzGetCurrentLevel();
    if (level && launch) {
        level->LaunchScene(level->GetLevelScene(), 1, 1);
        SendSceneChanged();
    }
    UpdateCaption();
    Redraw();
}

// Switches to scene mode and launches the scene. A null scene leaves the present mode untouched.
void LevelView::ShowScene(QzScene* scene) {
    if (!scene) return;
    CUIKWindow* w = GetWindow();
    CheckModeButton(w, kLevelSceneButton);
    if (sceneList_ && sceneList_->GetSafeHwnd()) {
        // The list is sorted, so an entry's position says nothing about which scene it is; the id
        // stored with the entry does. Clearing first leaves no selection if the scene isn't
        // listed. SetCurSel sends no LBN_SELCHANGE, so this doesn't come back through RunCommand
        // into ShowScene.
        sceneList_->SetCurSel(-1);
        for (int i = 0; i < sceneList_->GetCount(); ++i)
            if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == scene->GetID()) sceneList_->SetCurSel(i);
    }
    if (SceneNode* node = FindSceneNode(scene)) items_.tree->SetCurrentItem(node->sceneItem);
    Redraw();
    if (QzLevel* level = QzGetCurrentLevel()) {
        level->LaunchScene(scene, 1, 1);
        SendSceneChanged();
        UpdateCaption();
    }
}

// Brings the buttons, list and tree in line with the scene that is current in the engine, without
// launching anything. A missing level or scene counts as level mode.
void LevelView::ShowLevelOrScene() {
    QzLevel* level = QzGetCurrentLevel();
    QzScene* current = QzGetCurrentScene();
    CUIKWindow* w = GetWindow();
    if (!level || !current || current == level->GetLevelScene()) {
        CheckModeButton(w, kLevelLevelButton);
        if (items_.tree) items_.tree->SetCurrentItem(items_.levelItem);
    } else {
        CheckModeButton(w, kLevelSceneButton);
        if (sceneList_ && sceneList_->GetSafeHwnd())
            for (int i = 0; i < sceneList_->GetCount(); ++i)
                if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == current->GetID()) sceneList_->SetCurSel(i);
        if (SceneNode* node = FindSceneNode(current)) items_.tree->SetCurrentItem(node->sceneItem);
    }
    Redraw();
    UpdateCaption();
}

// Leaves the old text in place when there is no level or no current scene.
void LevelView::UpdateCaption() {
    QzLevel* level = QzGetCurrentLevel();
    QzScene* current = QzGetCurrentScene();
    if (!level || !current) return;
    const char* text = nullptr;
    if (current == level->GetLevelScene())
        text = level->GetName() && level->GetName()[0] ? level->GetName() : "<Unnamed Level>";
    else
        text = current->GetName() && current->GetName()[0] ? current->GetName() : "<Unnamed Scene>";
    if (CUIKWindow* w = GetWindow())
        if (CUIKGraphicItem* caption = w->GetGraphicItem(kLevelCaption)) {
            // Draws the caption straight to the window, so the new text shows at once without
            // waiting for a paint message. The context must be released on the same window it came
            // from.
            caption->SetText(text);
            if (CDC* dc = w->GetWnd() ? w->GetWnd()->GetDC() : nullptr) {
                caption->Draw(dc);
                w->GetWnd()->ReleaseDC(dc);
            }
        }
    // The views of the setup editors show the same name, in their graphic item 21. Views without a
    // window or without that item are passed over.
    CUIKList setups;
    GetHost()->GetEditors(&setups, kUIKSetupEditorClass);
    for (int i = 0; i < setups.GetCount(); ++i) {
        auto* editor = static_cast<CUIKEditor*>(setups.GetAt(i));
        for (int v = 0; editor && v < editor->GetViewCount(); ++v)
            if (CUIKView* view = editor->GetView(v); view && view->GetWindow())
                if (CUIKGraphicItem* c = view->GetWindow()->GetGraphicItem(21)) c->SetText(text);
    }
}

// Keys do nothing while the level plays. Those that return early, or fall to the default, skip the
// modified mark at the end; the ones that break out of the switch set it.
void LevelView::OnKeyDown(UINT key, UINT) {
    if (QzIsPlaying()) return;
    const bool ctrl = KeyDown(VK_CONTROL);
    bool ran = true;
    switch (key) {
    case VK_F2:
        RenameSelected();
        break;
    case VK_DELETE:
        DeleteSelection();
        break;
    case VK_SPACE:
        // Space toggles the lock. Locking needs at least one selected item, while unlocking works
        // with none. While the lock is on, OnSelectionChanged leaves the 3D selection as it is.
        if (Is3DSelectionLocked())
            Set3DSelectionLocked(0);
        else if (items_.tree && items_.tree->GetSelectedCount() > 0)
            Set3DSelectionLocked(1);
        return;
    case 'H':
        HideSelectedEntities();
        break;
    case 'C':
        if (!ctrl) return;
        CopySelectionToClipboard();
        break;
    case 'V':
        // The same key has two meanings: with Control it pastes, alone it shows the selected
        // entities, as the counterpart of H.
        if (ctrl)
            PasteClipboard();
        else
            ShowSelectedEntities();
        break;
    case 'A':
        ActivateSelection(1);
        break;
    case 'D':
        ActivateSelection(0);
        break;
    case 'G':
        CreateGroup();
        break;
    case VK_SUBTRACT:
        MoveItemUp();
        break;
    case VK_ADD:
        MoveItemDown();
        break;
    default:
        ran = false;
        break;
    }
    if (ran) SetLevelModified(1);
}

// Runs on each timer tick, so holding the pointer above or below the tree scrolls by one line
// every 50 ms, about 20 lines a second.
void LevelView::DragScrollTimer() {
    if (!items_.tree || !items_.tree->GetSafeHwnd()) return;
    POINT p;
    ::GetCursorPos(&p);
    // The cursor position is in screen coordinates and has to be converted before it can be
    // compared with the client rectangle.
    items_.tree->ScreenToClient(&p);
    RECT c;
    items_.tree->GetClientRect(&c);
    if (p.y < c.top) {
        items_.tree->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    } else if (p.y > c.bottom) {
        items_.tree->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    } else if (!IsDragInProgress()) {
        if (GetWindow() && GetWindow()->GetWnd()) GetWindow()->GetWnd()->KillTimer(dragTimer_);
        dragTimer_ = 0;
    }
}

// Windows asks for this while the list box is still being created, when sceneList_ may have no
// window yet. The width is then 0. The height holds for all entries, because the list is of the
// fixed owner-draw kind.
void LevelView::MeasureSceneListEntry(MEASUREITEMSTRUCT* measure) {
    if (!measure) return;
    RECT c{0, 0, 0, 0};
    if (sceneList_ && sceneList_->GetSafeHwnd()) sceneList_->GetClientRect(&c);
    measure->itemWidth = static_cast<UINT>(c.right - c.left);
    measure->itemHeight = 17;
}

void LevelView::DrawSceneListEntry(DRAWITEMSTRUCT* draw) {
    if (!draw || !sceneList_ || !sceneList_->GetSafeHwnd() || sceneList_->GetCount() == 0) return;
    // An empty list can ask for its focus rectangle with an itemID of -1, which is unsigned in the
    // structure, hence the cast.
    if (static_cast<int>(draw->itemID) < 0) return;
    CDC* dc = CDC::FromHandle(draw->hDC);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&draw->rcItem, selected ? theUIColors[4] : theUIColors[2]);
    // The name is read from the scene by its id and not from the string kept in the list, so a
    // renamed scene shows its new name at the next paint. An id that finds no object gets the
    // placeholder.
    QzObject* scene = QzGetObject(static_cast<QZ_ID>(draw->itemData));
    const char* name = scene && scene->GetName() && scene->GetName()[0] ? scene->GetName() : "No Name Scene";
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(theUIColors[7]);
    RECT r = draw->rcItem;
    dc->DrawText(name, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    CBrush frame(theUIColors[0]);
    dc->FrameRect(&draw->rcItem, &frame);
}

// Stores the edited text according to the column it was typed in. An empty name or a priority that
// isn't a number is dropped, and the method returns before anything is marked modified.
void LevelView::OnLabelEditEnd() {
    if (!items_.tree) return;
    CUIKTreeItem* item = items_.tree->GetEditedItem();
    CUIKLabelEdit* edit = items_.tree->GetLabelEdit();
    if (!item || !edit || !edit->GetSafeHwnd()) return;
    // One byte more than the 512 passed to GetWindowText, so the text is terminated at any length.
    // Longer input is cut.
    char text[513] = {};
    edit->GetWindowText(text, 512);
    const int column = items_.tree->GetEditedCell();
    if (column == -1) {
        if (!text[0]) return;
        if (QzObject* o = ItemObject(item)) {
            // The listeners get the object's id packed into the pointer argument, not the object's
            // address, so they must convert it back and look the object up.
            o->SetName(text);
            SetLevelModified(1);
            SendUINotification(UINotify::ObjectChanged, nullptr,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())));
        } else if (item->flags & kItemEditable) {
            // A workset's name, kept with the editor's data in the file.
            item->text = text;
            SetLevelModified(1);
        }
    } else if (column == ColumnPriority) {
        int priority = 0;
        // sscanf reads the leading number and ignores what follows: "12abc" sets 12, while "abc"
        // reads nothing and leaves the priority alone.
        if (std::sscanf(text, "%d", &priority) != 1) return;
        QzObject* o = ItemObject(item);
        // Objects and behaviors each have their own SetPriority, so the class has to be settled
        // before the cast. Other items keep their text and nothing is marked modified.
        if (IsA(o, QZCID_BEOBJECT)) {
            static_cast<QzBeObject*>(o)->SetPriority(priority);
            SetLevelModified(1);
        } else if (IsA(o, QZCID_BEHAVIOR)) {
            static_cast<QzBehavior*>(o)->SetPriority(priority);
            SetLevelModified(1);
        }
    }
    Redraw();
}

// Carries the tree's selection into the 3D layout. The previous 3D selection is cleared even when
// nothing here qualifies, so picking only items such as scripts empties it.
void LevelView::OnSelectionChanged() {
    if (!items_.tree || Is3DSelectionLocked()) return;
    QzScene* scene = QzGetCurrentScene();
    QzObjectArray* array = CreateQzObjectArray();
    auto add = [&](QzObject* o) {
        if (IsA(o, QZCID_3DENTITY) || IsA(o, QZCID_SPRITE)) array->InsertRear(o);
    };
    for (CUIKTreeItem* item : items_.tree->GetSelection()) {
        QzObject* o = ItemObject(item);
        // Only items that belong to the current scene count. The test is made on the selected item
        // itself, not on the members of a place or group.
        if (!o || !scene || !o->IsInScene(scene, nullptr)) continue;
        // A place or group stands for its members and isn't added itself. This goes one level
        // deep: a group inside a group isn't opened, and members that are neither 3D entities nor
        // sprites are left out.
        if (IsA(o, QZCID_PLACE)) {
            auto* place = static_cast<QzPlace*>(o);
            for (int i = 0; i < place->GetEntityCount(); ++i) add(place->GetEntityObject(i));
        } else if (IsA(o, QZCID_GROUP)) {
            auto* group = static_cast<QzGroup*>(o);
            for (int i = 0; i < group->GetObjectCount(); ++i) add(group->GetObjectA(i));
        } else {
            add(o);
        }
    }
    Clear3DSelection(0, 0);
    Select3DObjects(array, 0);
    NotifySelectionChanged(GetEditor());
    // The array is created by this method and must be freed here, after the selection call and the
    // notification.
    DeleteQzObjectArray(array);
}

namespace {

// The buttons and menu commands that change the composition rather than
// the view of it; the place and scene ranges send the selection there.
bool ChangesComposition(UINT id) {
    // A new command that edits the composition must be added here as well as to the switches, or
    // closing won't ask to save its changes. Commands that only change the view, such as expanding
    // or showing workset scripts, stay out.
    static constexpr UINT kEdits[] = {
        kLevelCreatePlace,     kLevelCreateScene,       kLevelCreateScript,     kLevelSetInitial,
        kLevelCreateGroup,     kLevelCreateWorkset,     kLevelCreateArray,      kLevelCmdShowEntities,
        kLevelCmdHideEntities, kLevelCmdLoadScript,     kLevelCmdDelete,        kLevelCmdSetInitial,
        kLevelCmdSendToLevel,  kLevelCmdRestoreInitial, kLevelCmdRemoveInitial, kLevelCmdAddAttributes,
        kLevelCmdCreateGroup,  kLevelCmdActivate,       kLevelCmdDeactivate,    kLevelCmdMoveDown,
        kLevelCmdMoveUp,       kLevelCmdCreateWorkset,
    };
    for (UINT edit : kEdits)
        if (id == edit) return true;
    // These bounds mirror the ranges in RunMenuCommand and must change with them. The scene range
    // has no upper end, so any id from its base upwards counts as an edit.
    return (id >= kLevelCmdPlaceBase && id <= kLevelCmdPlaceLast) || id >= kLevelCmdSceneBase;
}

}  // namespace

// Like the keys of the tree, the commands that edit the composition mark
// it modified, so that closing asks to save them.
int LevelView::OnCommand(UINT id, UINT code) {
    // The command runs first, because the mark depends on its result. An id that nobody recognises
    // returns 0 and leaves the level's state alone.
    const int handled = RunCommand(id, code);
    if (handled && ChangesComposition(id)) SetLevelModified(1);
    return handled;
}

// Handles the toolbar, left column and scene list, then passes what is left to RunMenuCommand. The
// result says that the id was recognised, not that the action had an effect.
int LevelView::RunCommand(UINT id, UINT code) {
    CUIKWindow* w = GetWindow();
    auto uncheck = [&](UINT button) { ReleaseManagerButton(w, button); };
    switch (id) {
    case kLevelExpand:
        ExpandSelection(1);
        uncheck(id);
        return 1;
    case kLevelCollapse:
        ExpandSelection(0);
        uncheck(id);
        return 1;
    case kLevelSetInitial:
        SetInitialCondition();
        uncheck(id);
        return 1;
    case kLevelLevelButton: {
        CUIKButton* b = ManagerButton(w, id);
        // A button found unchecked is just checked again, so level mode stays shown and the level
        // scene isn't launched. Otherwise ShowLevel launches it.
        if (b && !b->GetCheck())
            b->SetCheck(1);
        else
            ShowLevel(1);
        return 1;
    }
    case kLevelSceneButton: {
        // GetCurSel gives -1 without a selection. If no scene can be found, the button is released
        // and the mode stays as it was.
        int at = sceneList_ && sceneList_->GetSafeHwnd() ? sceneList_->GetCurSel() : -1;
        QzObject* scene = at >= 0 ? QzGetObject(static_cast<QZ_ID>(sceneList_->GetItemData(at))) : nullptr;
        if (!IsA(scene, QZCID_SCENE))
            uncheck(id);
        else
            ShowScene(static_cast<QzScene*>(scene));
        return 1;
    }
    case kLevelCreatePlace:
        uncheck(id);
        NewPlace();
        return 1;
    case kLevelCreateScene:
        NewScene();
        uncheck(id);
        return 1;
    case kLevelCreateGroup:
        CreateGroup();
        uncheck(id);
        return 1;
    case kLevelCreateArray:
        uncheck(id);
        NewArray();
        return 1;
    case kLevelCreateWorkset:
        uncheck(id);
        NewWorkset(nullptr, nullptr, 1);
        return 1;
    case kLevelCreateScript:
        uncheck(id);
        OnCreateScript();
        return 1;
    case kLevelShowHide:
        if (items_.tree) {
            items_.tree->ToggleHiddenItems();
            // The click took the focus to the button; giving it back to the tree lets its key
            // commands work again straight away.
            items_.tree->SetFocus();
        }
        return 1;
    case kLevelSceneList:
        // The list reports other events with the same id, such as focus changes. They are answered
        // with 1 but only a changed selection launches a scene.
        if (code == LBN_SELCHANGE && sceneList_) {
            int at = sceneList_->GetCurSel();
            QzObject* scene = at >= 0 ? QzGetObject(static_cast<QZ_ID>(sceneList_->GetItemData(at))) : nullptr;
            if (IsA(scene, QZCID_SCENE)) ShowScene(static_cast<QzScene*>(scene));
        }
        return 1;
    case kLevelUpArrow:
    case kLevelDownArrow:
        if (sceneList_ && sceneList_->GetSafeHwnd())
            sceneList_->SendMessage(WM_VSCROLL, id == kLevelUpArrow ? SB_LINEUP : SB_LINEDOWN, 0);
        return 1;
    default:
        break;
    }
    return RunMenuCommand(id);
}

// The context menu's commands, and sending the selection to a place or a
// scene of the level by their command ranges; 0 for any other id.
int LevelView::RunMenuCommand(UINT id) {
    QzLevel* level = QzGetCurrentLevel();
    switch (id) {
    case kLevelCmdShowInSchematic:
        ShowInSchematic();
        return 1;
    case kLevelCmdShowEntities:
        ShowSelectedEntities();
        return 1;
    case kLevelCmdHideEntities:
        HideSelectedEntities();
        return 1;
    case kLevelCmdSelectChildren:
        SelectChildren();
        return 1;
    case kLevelCmdShowSetup:
        ShowSetup(nullptr, 1);
        return 1;
    case kLevelCmdSave:
        SaveSelection();
        return 1;
    case kLevelCmdLoadScript:
        LoadScript();
        return 1;
    case kLevelCmdDelete:
        DeleteSelection();
        return 1;
    case kLevelCmdRename:
        RenameSelected();
        return 1;
    // Claims the id without doing anything, which also keeps it from reaching the range tests
    // below.
    case kLevelCmdNothing:
        return 1;
    case kLevelCmdSetInitial:
        SetInitialCondition();
        return 1;
    case kLevelCmdSendToLevel:
        SendToLevel();
        return 1;
    case kLevelCmdRestoreInitial:
        RestoreInitialCondition();
        return 1;
    case kLevelCmdRemoveInitial:
        RemoveInitialCondition();
        return 1;
    case kLevelCmdAddAttributes:
        AddAttributes();
        return 1;
    case kLevelCmdSaveLevelObjects:
        SaveLevelObjects();
        return 1;
    case kLevelCmdCreateGroup:
        CreateGroup();
        return 1;
    case kLevelCmdActivate:
        ActivateSelection(1);
        return 1;
    case kLevelCmdDeactivate:
        ActivateSelection(0);
        return 1;
    case kLevelCmdMoveDown:
        MoveItemDown();
        return 1;
    case kLevelCmdMoveUp:
        MoveItemUp();
        return 1;
    case kLevelCmdCreateWorkset:
        CreateWorkset();
        return 1;
    case kLevelCmdShowWorksetScripts:
        ShowWorksetScripts(1);
        return 1;
    case kLevelCmdHideWorksetScripts:
        ShowWorksetScripts(0);
        return 1;
    case kLevelCmdShowGridSetup:
        ShowSetup(nullptr, -1);
        return 1;
    default:
        break;
    }
    // The offset from the base is the place's index in the level, so base + 3 means place 3.
    // Whatever fills the menu must number places the same way. This range has to be tested before
    // the open-ended scene range.
    if (id >= kLevelCmdPlaceBase && id <= kLevelCmdPlaceLast) {
        QzPlace* place = level ? level->GetPlace(static_cast<int>(id - kLevelCmdPlaceBase)) : nullptr;
        if (place) SendToPlace(place);
        return 1;
    }
    if (id >= kLevelCmdSceneBase) {
        // If the level or the scene at that index no longer exists, nothing is sent, but the id
        // still counts as handled.
        QzScene* scene = level ? level->GetScene(static_cast<int>(id - kLevelCmdSceneBase)) : nullptr;
        if (scene) SendToScene(scene);
        return 1;
    }
    return 0;
}
