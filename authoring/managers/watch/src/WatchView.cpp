// The watch view: its title strip and list, the rows of watched parameters
// with their value, owner object and owner script texts, pasting, deleting,
// editing a value and the context menu.
#include <cstring>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "managers/common/ManagerDialogs.h"
#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "managers/watch/WatchEditor.h"

namespace {

// Compares class ids exactly, so an object of a further derived class gets no row, although
// RowParameter would accept it. Null gives false, which lets AddParameter pass on a failed lookup
// unchecked.
bool IsParameter(QzObject* o) {
    return o && (o->GetClassID() == QZCID_PARAMETEROUT || o->GetClassID() == QZCID_PARAMETERLOCAL);
}

// A row keeps an id, not a pointer. Looking the object up on each call gives null once the
// parameter is deleted, where a stored pointer would dangle.
QzParameterOut* RowParameter(void* row) {
    auto* r = static_cast<CUIKListRow*>(row);
    QzObject* o = r ? QzGetObject(r->object) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}

// Sets the cell's text to `name`, or clears it for none; an equal text stays.
void SetCellName(CUIKListCell* cell, const char* name) {
    if (!name) {
        cell->SetText(nullptr);
        return;
    }
    // A cell that has no text yet must skip strcmp, which cannot take null, and go straight to
    // SetText.
    if (cell->text && std::strcmp(cell->text, name) == 0) return;
    cell->SetText(name);
}

}  // namespace

WatchView::WatchView(CUIKEditor* editor, CUIKWindow* window, unsigned)
    : ManagerView(editor, window, kWatchViewClassId, kWatchViewName) {}

WatchView::~WatchView() { DestroyManagerControl(list_); }

int WatchView::InitializeView() {
    CUIKWindow* w = GetWindow();
    // An existing list ends a second call here, so the strip items and the list are made only
    // once.
    if (!w || !w->GetWnd() || list_) return 0;
    CWnd* wnd = w->GetWnd();
    RECT r{0, 0, 0, 0};
    wnd->GetClientRect(&r);
    // The title takes the top 21 pixels and the free strip the left 9 below it. In a client area
    // of 400 by 300 the list then runs from (9, 21) to (400, 300). LayoutControls uses the same
    // two numbers, so change them together.
    const ManagerStripItem items[] = {
        {"popup", CUIK_GRAPHICITEM_POPUPMENU, {0, 0, 0, 0}, kPopup, nullptr, {}},
        {"0", CUIK_GRAPHICITEM_FRAME, {0, r.top, r.right, r.top + 21}, kTitle, nullptr, {}},
        kManagerGrip[0],
        kManagerGrip[1],
        ManagerCloseItem(r, kCloseButton),
        {"free", CUIK_GRAPHICITEM_FRAME, {0, r.top + 21, 9, r.bottom}, kFree, nullptr, {}},
    };
    AddManagerStripItems(w, items);
    if (CUIKGraphicItem* i = w->GetGraphicItem(kFree)) i->SetDrawBorder(0);

    list_ = new CUIKEntityListCtrl;
    list_->Create(WS_CHILD | WS_VISIBLE, RECT{9, r.top + 21, r.right, r.bottom}, wnd, kList);
    list_->SetStyle(3);
    ApplyManagerLook(list_);
    // Cells are counted from the column after "Name": cell 0 is column 1, "Value", and cell 2 is
    // column 3, "Owner Script".
    SetManagerColumns(list_, {{"Name", 100}, {"Value", 256}, {"Owner Object", 256}, {"Owner Script", 256}});
    return 0;
}

int WatchView::Redraw() {
    // RDW_UPDATENOW paints before the call returns, so the values shown are those the engine holds
    // at this moment.
    if (list_ && list_->GetSafeHwnd())
        list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 1;
}

void WatchView::LayoutControls() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd()) return;
    RECT r{0, 0, 0, 0};
    w->GetWnd()->GetClientRect(&r);
    w->SetGraphicItemRect(kTitle, r.left, r.top, r.right, r.top + 21);
    // MoveWindow takes a width and a height, not a right and bottom edge: a client area of 400 by
    // 300 gives a list of 391 by 279 at (9, 21). A size message that comes before the list exists
    // only moves the title.
    if (list_ && list_->GetSafeHwnd())
        list_->MoveWindow(r.left + 9, r.top + 21, r.right - r.left - 9, r.bottom - r.top - 21, TRUE);
    Redraw();
}

void WatchView::Refresh() {
    if (!list_) return;
    // Rows of deleted objects go first, so that the repaint does not meet them.
    list_->DeleteRowsOfDeletedObjects();
    Redraw();
}

void WatchView::OnClearAll() {
    if (list_) list_->DeleteAllRows(TRUE);
}

// Serves as the callback of each cell that AddParameter makes, with the cell index choosing the
// text. If the parameter is gone, the cell keeps what it had.
void WatchView::WatchCellText(void* row, int cellIndex, CUIKListCell* cell) {
    QzParameterOut* parameter = RowParameter(row);
    if (!parameter || !cell) return;
    switch (cellIndex) {
    case 0:
        FillParameterValueCell(parameter->GetID(), cell);
        return;
    case 1: {
        QzObject* owner = parameter->GetOwner();
        // A parameter that belongs to a behavior shows the object the behavior works for. With a
        // behavior "Rotate" on an object "Cube" the text is "Cube", the same as for a parameter
        // that "Cube" owns directly.
        if (owner && QzIsChildClassOf(owner, QZCID_BEHAVIOR)) owner = static_cast<QzBehavior*>(owner)->GetOwner();
        if (!owner) return;
        SetCellName(cell, owner->GetName() && owner->GetName()[0] ? owner->GetName() : nullptr);
        return;
    }
    case 2: {
        QzObject* owner = parameter->GetOwner();
        if (!owner || !owner->GetName()) return;
        // Only a behavior leads to a script; for an owner of another kind the cell is cleared.
        if (!QzIsChildClassOf(owner, QZCID_BEHAVIOR)) {
            cell->SetText(nullptr);
            return;
        }
        QzBehavior* script = static_cast<QzBehavior*>(owner)->GetOwnerScript();
        SetCellName(cell, script ? script->GetName() : nullptr);
        return;
    }
    default:
        return;
    }
}

int WatchView::AddParameter(QZ_ID id, int redraw) {
    QzObject* object = QzGetObject(id);
    if (!list_ || !IsParameter(object)) return 0;
    // One row per parameter: a repeated id is reported in the status line and counts as not added.
    if (list_->FindObjectRow(id, nullptr)) {
        PrintStatus("Parameter already present", 1);
        return 0;
    }
    CUIKListRow* row = list_->InsertObjectRow(id, nullptr);
    if (!row) return 0;
    // The list owns the cells it is given.
    auto cell = [] {
        // Each call makes a new cell, because a cell shared by two columns would have two owners'
        // slots pointing at it.
        auto* c = new CUIKListCell;
        c->callback = &WatchView::WatchCellText;
        return c;
    };
    list_->SetCell(row, 0, cell());
    // A parameter without an owner gets the value cell only. This is decided once, when the row is
    // made.
    if (static_cast<QzParameterOut*>(object)->GetOwner()) {
        list_->SetCell(row, 1, cell());
        list_->SetCell(row, 2, cell());
    }
    if (redraw) Redraw();
    return 1;
}

void WatchView::PasteParameters() {
    // The clipboard may hold anything, since AddParameter does the sorting out. Two parameters,
    // one of them already listed, and a sprite add one row.
    for (int i = 0; i < theClipBoard.GetCount(); ++i)
        if (QzObject* source = theClipBoard.GetSourceObject(i)) AddParameter(source->GetID(), 0);
    Redraw();
}

void WatchView::DeleteSelected() {
    if (!list_ || list_->GetSelectedCount() == 0) return;
    list_->DeleteSelectedRows(TRUE);
    Redraw();
}

void WatchView::OnKey(UINT key) {
    // Keys do nothing while the engine plays; the menu commands reach the same two methods without
    // this test.
    if (QzIsPlaying()) return;
    if (key == VK_DELETE)
        DeleteSelected();
    else if (key == 'V' && (::GetKeyState(VK_CONTROL) & 0x8000))
        PasteParameters();
}

int WatchView::EditRowParameter(CUIKListRow* row, int column) {
    // Column 1 is "Value", the one column that can be edited. A row whose parameter has been
    // deleted is refused too.
    if (!row || column != 1 || !RowParameter(row)) return 0;
    int answer = IDCANCEL;
    {
        // The inner braces end the guard as soon as the dialog returns, before the redraws below.
        // Without a dialog provider the answer stays IDCANCEL.
        TimePauseGuard pause;
        if (ManagerDialogs* dialogs = GetManagerDialogs())
            answer = dialogs->RunEditParameterDialog(row->object, GetWindow() ? GetWindow()->GetWnd() : nullptr);
    }
    Redraw();
    Invalidate3DViews();
    return answer;
}

void WatchView::BuildContextMenu(int x, int y) {
    CUIKWindow* w = GetWindow();
    auto* menu = w ? dynamic_cast<CUIKPopupMenu*>(w->GetControl(kPopup)) : nullptr;
    if (!menu || !list_) return;
    // The menu object is reused, so entries from the previous click have to go first.
    menu->RemoveAllItems();
    const bool paste = theClipBoard.GetCount() > 0;
    if (paste) menu->AddItem("Paste", kCmdPaste, FALSE, FALSE, FALSE);
    int column = 0;
    std::uint32_t part = 0;
    CUIKListRow* row = ManagerRowAt(list_, POINT{x, y}, &column, &part);
    // Being on a row is not enough: the part that was hit must carry one of these bits. With an
    // empty clipboard "Delete" stands alone, without a separator.
    if (row && (part & (0x04 | 0x10 | 0x20))) {
        if (paste) menu->AddSeparator();
        menu->AddItem("Delete", kCmdDelete, FALSE, FALSE, FALSE);
    }
}

void WatchView::ShowContextMenu(int x, int y) {
    BuildContextMenu(x, y);
    CUIKWindow* w = GetWindow();
    auto* menu = w ? dynamic_cast<CUIKPopupMenu*>(w->GetControl(kPopup)) : nullptr;
    // An empty clipboard and a click beside the rows leave no entries, and then no menu opens.
    if (menu && menu->GetItemCount() > 0) menu->Track(x, y);
}

LRESULT WatchView::HandleMessage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        LayoutControls();
        return 0;
    case CUIKWM_CLICK:
        DropManagerDrag();
        return 0;
    // The close button and the menu entries share this switch, so their ids must stay distinct:
    // 103, 201 and 202.
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCloseButton:
            Close();
            break;
        case kCmdPaste:
            PasteParameters();
            break;
        case kCmdDelete:
            DeleteSelected();
            break;
        default:
            break;
        }
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Notifications from other controls are dropped here, so the codes below are read only for
        // the list.
        if (!hdr || !list_ || hdr->hwndFrom != list_->GetSafeHwnd()) return 0;
        // The header carries no mouse position, so the cursor's current place, in screen
        // coordinates, stands for the click.
        POINT p;
        ::GetCursorPos(&p);
        // The code field is unsigned; the cast makes it comparable with the negative case labels.
        switch (static_cast<int>(hdr->code)) {
        case -15:
            OnKey(reinterpret_cast<NMKEY*>(lParam)->nVKey);
            break;
        case -5:
            ShowContextMenu(p.x, p.y);
            break;
        case -3: {
            int column = 0;
            // A miss needs no check here, since EditRowParameter returns at once for a null row.
            CUIKListRow* row = ManagerRowAt(list_, p, &column);
            EditRowParameter(row, column);
            break;
        }
        case -2:
            DropManagerDrag();
            break;
        default:
            break;
        }
        return 0;
    }
    default:
        return 0;
    }
}
