// The entity list control towards the user and its owner: selection,
// mouse and keys, notifications, in-place editing, sorting, the drag image,
// the colours of child controls and the object query of drag and drop.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "UIKDrawing.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMessages.h"

namespace {

// These bits combine in the flags of the selection methods below. Without kKeep the old selection
// is cleared before the row is handled, so kAdd alone replaces the selection, while kToggle |
// kKeep (4 + 8 = 12) flips one row and leaves the others. kRedraw paints the rows at once; callers
// that omit it repaint by other means or leave it to their own caller.
constexpr std::uint32_t kAdd = 1, kRemove = 2, kToggle = 4, kKeep = 8, kRedraw = 16;

// GetKeyState reports a held key in the high bit; the low bit is the toggle state, so a plain
// non-zero test would be wrong.
bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// ---------------------------------------------------------------- selection

CUIKListRow* CUIKEntityListCtrl::GetPreviousSelectedRow() const {
    // selection_ is kept in the order rows were selected, so this is the row chosen just before
    // the latest one, not the one above it on screen.
    return selection_.size() < 2 ? nullptr : selection_[selection_.size() - 2];
}

void CUIKEntityListCtrl::ClearSelection(BOOL redraw, BOOL notify) {
    std::vector<CUIKListRow*> rows;
    // The swap empties selection_ before any row is drawn, so the list and the row flags agree for
    // whatever DrawRow looks at.
    rows.swap(selection_);
    for (CUIKListRow* row : rows) {
        row->flags &= ~UIK_ROW_SELECTED;
        if (redraw) DrawRow(row, nullptr, TRUE);
    }
    if (notify) NotifyDefault(static_cast<UINT>(-402));
}

// Does nothing for a null row or a locked selection. Otherwise the notification goes out when
// asked for, even if the row was already in the wanted state.
void CUIKEntityListCtrl::SelectRow(CUIKListRow* row, std::uint32_t flags, BOOL notify) {
    if (!row || selectionLocked_) return;
    bool redraw = (flags & kRedraw) != 0;
    if (flags & kAdd) {
        // Clearing also drops this row's own flag, so a row that was already selected is pushed
        // again below and ends up as the only entry.
        if (!(flags & kKeep)) ClearSelection(redraw, FALSE);
        // With kKeep, a row that is already selected keeps its place, so selection_ gets no
        // duplicate and the order stays unchanged.
        if (!(row->flags & UIK_ROW_SELECTED)) {
            selection_.push_back(row);
            row->flags |= UIK_ROW_SELECTED;
            if (redraw) DrawRow(row, nullptr, TRUE);
        }
    }
    if ((flags & kRemove) && (row->flags & UIK_ROW_SELECTED)) {
        if (!(flags & kKeep))
            ClearSelection(redraw, FALSE);
        else
            RemoveFromSelection(row);
        if (redraw) DrawRow(row, nullptr, TRUE);
    }
    if (flags & kToggle) {
        // After this clear the row's flag is off, so a toggle without kKeep ends with the row
        // selected, whatever its state was before.
        if (!(flags & kKeep)) ClearSelection(redraw, FALSE);
        if (row->flags & UIK_ROW_SELECTED) {
            RemoveFromSelection(row);
        } else {
            selection_.push_back(row);
            row->flags |= UIK_ROW_SELECTED;
        }
        if (redraw) DrawRow(row, nullptr, TRUE);
    }
    if (notify) NotifyDefault(static_cast<UINT>(-402));
}

// Works on positions in rows_, not on shown rows. A negative last means up to the final row, and
// out-of-range positions are skipped. The caller's flags choose add, remove or toggle, and each
// row sends its own notification.
void CUIKEntityListCtrl::SelectRange(int first, int last, std::uint32_t flags) {
    if (last < 0) last = rowCount_ - 1;
    if (!(flags & kKeep)) ClearSelection(FALSE, FALSE);
    for (int i = first; i <= last && i < rowCount_; ++i)
        if (i >= 0) SelectRow(rows_[i], flags | kKeep, TRUE);
}

void CUIKEntityListCtrl::ExtendSelectionTo(CUIKListRow* row, std::uint32_t flags) {
    if (!row || selectionLocked_) return;
    // The most recently selected row serves as the fixed end of the range.
    CUIKListRow* anchor = GetLastSelectedRow();
    if (!anchor) {
        SelectRow(row, flags, FALSE);
        return;
    }
    // Finds the direction by walking down the shown rows from the anchor. If row isn't met, it is
    // taken to lie above and the two ends are swapped, so the loop below can run downwards.
    bool forward = false;
    for (CUIKListRow* r = anchor; r; r = GetNextShownRow(r))
        if (r == row) {
            forward = true;
            break;
        }
    CUIKListRow* from = forward ? anchor : row;
    CUIKListRow* to = forward ? row : anchor;
    // Both ends are already held in locals, so clearing selection_ doesn't lose the anchor.
    // Nothing is painted here because the whole range is redrawn at the end.
    if (!(flags & kKeep)) ClearSelection(FALSE, FALSE);
    // Rows are added from top to bottom. With anchor 5, row 2 and no kKeep, the order becomes 2,
    // 3, 4, 5, so 5 is still the anchor for the next extension; going down from 2 to 5, the anchor
    // moves to 5.
    SelectRow(from, kAdd | kKeep, TRUE);
    if (from != to)
        for (CUIKListRow* r = GetNextShownRow(from); r; r = GetNextShownRow(r)) {
            SelectRow(r, kAdd | kKeep, FALSE);
            if (r == to) break;
        }
    RedrawRows(nullptr, nullptr, TRUE);
    NotifyDefault(static_cast<UINT>(-402));
}

// One object may have several rows, and all of them are added to the current selection, shown or
// not. It neither paints nor notifies, so the caller has to do both.
void CUIKEntityListCtrl::SelectObjectRows(QZ_ID object, std::uintptr_t) {
    for (int i = 0; i < rowCount_; ++i)
        if (rows_[i]->object == object) SelectRow(rows_[i], kAdd | kKeep, FALSE);
}

void CUIKEntityListCtrl::SelectObjectRowInGroup(QZ_ID object, int group) {
    // Only shown rows are searched and the first match ends the search, so a row that isn't shown
    // stays unselected.
    for (CUIKListRow* r = GetFirstShownRow(); r; r = GetNextShownRow(r))
        if (r->object == object && r->group == group) {
            SelectRow(r, kAdd | kKeep, FALSE);
            return;
        }
}

void CUIKEntityListCtrl::MoveSelectionUp(BOOL shift) { MoveSelection(false, shift); }

void CUIKEntityListCtrl::MoveSelectionDown(BOOL shift) { MoveSelection(true, shift); }

void CUIKEntityListCtrl::MoveSelection(bool down, BOOL shift) {
    CUIKListRow* anchor = GetLastSelectedRow();
    // With nothing selected, either direction starts at the first shown row. At the ends of the
    // list there is no neighbour, and the selection stays as it is.
    CUIKListRow* target = !anchor ? GetFirstShownRow() : down ? GetNextShownRow(anchor) : GetPrevShownRow(anchor);
    if (!target) return;
    if (!shift) {
        // Two notifications result from a plain move: one for the emptied selection, one for the
        // new row.
        ClearSelection(TRUE, TRUE);
        SelectRow(target, kAdd, TRUE);
    } else if (target == GetPreviousSelectedRow()) {
        SelectRow(anchor, kToggle | kKeep | kRedraw, TRUE);
    } else {
        SelectRow(target, kToggle | kKeep | kRedraw, TRUE);
    }
    EnsureVisible(target);
}

// ---------------------------------------------------------------- deleting

void CUIKEntityListCtrl::DeleteSelectedRows(BOOL redraw) {
    if (selection_.empty()) return;
    // Tracks where the latest selected row stood, so that a neighbour can be selected once the
    // rows are gone.
    int index = FindRow(GetLastSelectedRow());
    // A copy is needed because RemoveFromSelection changes selection_ during the loop.
    std::vector<CUIKListRow*> rows = selection_;
    for (CUIKListRow* row : rows) {
        // The position is looked up afresh each time, since earlier deletions shift the rows that
        // follow.
        int at = FindRow(row);
        // The row leaves selection_ before it is deleted, so no entry is left pointing at it.
        RemoveFromSelection(row);
        if (at < 0) continue;
        // Example: rows 2 and 5 are selected, 5 last, so index is 5. Deleting 2 lowers it to 4,
        // which is then also where the old row 5 is deleted, leaving index on the former row 6.
        if (at < index) --index;
        DeleteRowAt(at, FALSE);
    }
    ClearSelection(FALSE, FALSE);
    // The clamp covers deletion at the end: of 10 rows, deleting row 9 leaves index 9, which
    // becomes 8.
    if (rowCount_ > 0) SelectRow(rows_[std::clamp(index, 0, rowCount_ - 1)], kAdd, TRUE);
    layoutDirty_ = 1;
    if (redraw && m_hWnd) Invalidate();
}

void CUIKEntityListCtrl::DeleteRowsOfDeletedObjects(std::uintptr_t) {
    // Runs backwards so that a deletion doesn't shift the rows still to be checked. Rows without
    // UIK_ROW_OBJECT are left alone, as they have no object to lose.
    for (int i = rowCount_ - 1; i >= 0; --i) {
        CUIKListRow* row = rows_[i];
        if ((row->flags & UIK_ROW_OBJECT) && !QzGetObject(row->object)) {
            RemoveFromSelection(row);
            DeleteRowAt(i, FALSE);
        }
    }
    layoutDirty_ = 1;
}

void CUIKEntityListCtrl::DeleteObjectRows(std::uintptr_t, QZ_ID object) {
    for (int i = rowCount_ - 1; i >= 0; --i)
        if (i < rowCount_ && rows_[i]->object == object) DeleteRowAt(i, TRUE);
}

// ---------------------------------------------------------------- editing

void CUIKEntityListCtrl::EndEdit(BOOL notify) {
    if (!edit_ || !edit_->m_hWnd) return;
    // Sent while the edit window still exists, so the receiver can read the typed text from it.
    // The handler may also close the window, hence the second handle test.
    if (notify) Notify(static_cast<UINT>(-106), 0);
    if (edit_->m_hWnd) {
        // Hiding comes first: the EN_KILLFOCUS that follows then fails the visibility test in
        // WindowProc, and EndEdit isn't entered a second time.
        edit_->ShowWindow(SW_HIDE);
        edit_->DestroyWindow();
    }
}

CUIKLabelEdit* CUIKEntityListCtrl::EditLabel(CUIKListRow* row) {
    if (!row || !(row->flags & UIK_ROW_EDITABLE) || !m_hWnd) return nullptr;
    // One edit_ object serves labels and cells alike, so a window still open must go before Create
    // makes the next.
    if (edit_->m_hWnd) edit_->DestroyWindow();
    // The label rectangle, top and height used below are valid only once the layout is up to date.
    if (layoutDirty_) UpdateRowPositions();
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return nullptr;
    // The measurement depends on the font selected into the DC. Only the height of the sample is
    // used, and the old font goes back before the DC is released.
    HGDIOBJ old = FontHandle() ? ::SelectObject(dc, FontHandle()) : nullptr;
    const char* sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    SIZE s{0, 0};
    ::GetTextExtentPoint32(dc, sample, static_cast<int>(std::strlen(sample)), &s);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (!edit_->Create(0, RECT{0, 0, 0, 0}, this, kUIKLabelEditId)) return nullptr;
    edit_->SetFont(font_, FALSE);
    int colX = 0, colW = 0;
    GetColumnPosition(0, &colX, &colW);
    int left = row->labelRect.left - 10;
    int x = left + 4;
    int y = row->top - vScroll_ + (row->height - s.cy) / 2;
    // The width makes the edit end one pixel before the right edge of column 0. With
    // labelRect.left 40 and a column from 0 to 200, left is 30, x is 34 and w is 165, so it ends
    // at 199.
    int w = colX + colW - left - 5;
    edit_->SetWindowPos(nullptr, x, y, w, s.cy, SWP_NOZORDER | SWP_NOREDRAW);
    edit_->ShowWindow(SW_SHOW);
    editedRow_ = row;
    edit_->SetFocus();
    return edit_;
}

CUIKLabelEdit* CUIKEntityListCtrl::EditCell(CUIKListRow* row, int index) {
    CUIKListCell* cell = GetCell(row, index);
    // Both flags must be set; comparing the masked value with the full mask rejects a cell that
    // has only one of them.
    if (!cell || (cell->flags & (UIK_CELL_EDITABLE | UIK_CELL_TEXT)) != (UIK_CELL_EDITABLE | UIK_CELL_TEXT))
        return nullptr;
    if (edit_->m_hWnd) edit_->DestroyWindow();
    if (layoutDirty_) UpdateRowPositions();
    // The edit takes over the cell's horizontal alignment; 0x100 is tested first and so wins over
    // 0x200.
    DWORD style = (cell->flags & 0x100) ? ES_CENTER : (cell->flags & 0x200) ? ES_RIGHT : ES_LEFT;
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return nullptr;
    HGDIOBJ old = FontHandle() ? ::SelectObject(dc, FontHandle()) : nullptr;
    const char* sample = "abcdefghijklmnopqrstuvwxyz1234567890";
    SIZE s{0, 0};
    ::GetTextExtentPoint32(dc, sample, static_cast<int>(std::strlen(sample)), &s);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (!edit_->Create(style, RECT{0, 0, 0, 0}, this, kUIKLabelEditId)) return nullptr;
    edit_->SetFont(font_, FALSE);
    int colX = 0, colW = 0;
    // Column 0 holds the row label, so cell 0 lies in column 1.
    GetColumnPosition(index + 1, &colX, &colW);
    int y = row->top - vScroll_;
    if (cell->flags & 0x100)
        y += (row->height - s.cy) / 2;
    else if (cell->flags & 0x800)
        y = row->top - vScroll_ + row->height - s.cy;
    // Leaves one pixel free on each side of the column. With colX 100, colW 80 and hScroll_ 30,
    // the column spans 70 to 150 and the edit 71 to 149.
    edit_->SetWindowPos(nullptr, colX - hScroll_ + 1, y, colW - 2, s.cy, SWP_NOZORDER | SWP_NOREDRAW);
    editedRow_ = row;
    QzObject* o = (row->flags & UIK_ROW_OBJECT) ? QzGetObject(row->object) : nullptr;
    edit_->SetWindowText(o ? (o->GetName() ? o->GetName() : "") : static_cast<LPCSTR>(row->text));
    // Selects the whole text, so typing replaces it.
    edit_->SetSel(0, -1);
    edit_->ShowWindow(SW_SHOW);
    return edit_;
}

// ---------------------------------------------------------------- sorting

void CUIKEntityListCtrl::SetColumnCompare(int column, CUIKCompareFunction compare) {
    if (column < 0 || column >= columnCount_) return;
    if (!comparesMade_) {
        // The table gets its size from the column count at the first call. A later column beyond
        // that size is ignored by the test below.
        compares_.assign(static_cast<size_t>(columnCount_), nullptr);
        comparesMade_ = true;
    }
    if (column < static_cast<int>(compares_.size())) compares_[static_cast<size_t>(column)] = compare;
}

// Sorts only the span from first to last, where null means the respective end of the list. A row
// that isn't found gives a negative position, and nothing is sorted.
void CUIKEntityListCtrl::SortRows(CUIKListRow* first, CUIKListRow* last, BOOL redraw) {
    if (rowCount_ == 0 || !activeCompare_) return;
    int a = first ? FindRow(first) : 0;
    int b = last ? FindRow(last) : rowCount_ - 1;
    if (a < 0 || b < a) return;
    // The elements are row pointers, so the compare function receives pointers to CUIKListRow*.
    // Rows themselves don't move, which keeps selection_ valid. qsort isn't stable: rows that
    // compare equal may change places.
    std::qsort(rows_ + a, static_cast<size_t>(b - a + 1), sizeof(CUIKListRow*), activeCompare_);
    layoutDirty_ = 1;
    if (redraw && m_hWnd) Redraw();
}

// ---------------------------------------------------------------- drag image

CImageList* CUIKEntityListCtrl::CreateDragImage(CUIKListRow* row) {
    // Returns a new image list that the caller must delete, or null on failure. A null row stands
    // for several rows and gives a generic caption instead of a label.
    if (!m_hWnd) return nullptr;
    if (row && layoutDirty_) UpdateRowPositions();
    // The icon and a gap of 5 come before the text: with iconWidth_ 16 and a label right edge of
    // 120 the image is 141 wide, and without a row 171.
    int w = iconWidth_ + 5 + (row ? static_cast<int>(row->labelRect.right) : 150);
    int h = row ? std::max(iconWidth_, static_cast<int>(row->labelRect.bottom)) : std::max(rowHeight_, iconWidth_);
    HDC screen = ::GetDC(m_hWnd);
    if (!screen) return nullptr;
    HBITMAP bitmap = nullptr;
    {
        uikdraw::MemoryDC mem(screen, w, h);
        if (mem.Ok()) {
            HDC m = mem.Get();
            mem.SelectFont(FontHandle());
            // White is also the mask colour given to ImageList_AddMasked, so this background
            // becomes transparent in the drag image.
            uikdraw::Fill(m, 0, 0, w, h, RGB(255, 255, 255));
            ::SetTextColor(m, RGB(0, 0, 0));
            ::SetBkColor(m, RGB(255, 255, 255));
            if (row && rowImageList_ && rowImageList_->GetSafeHandle()) {
                int iw = 0, ih = 0;
                ::ImageList_GetIconSize(rowImageList_->GetSafeHandle(), &iw, &ih);
                ::ImageList_Draw(rowImageList_->GetSafeHandle(), row->image, m, 0, (h - ih) / 2, ILD_NORMAL);
            }
            CString text = row ? LabelOf(row) : CString("MultiSelection");
            SIZE s{0, 0};
            ::GetTextExtentPoint32(m, text, text.GetLength(), &s);
            ::TextOut(m, iconWidth_ + 5, (h - s.cy) / 2, text, text.GetLength());
            // Takes the bitmap out of the memory DC, which ends with this block; from here on this
            // method must delete it on each path.
            bitmap = mem.TakeBitmap();
        }
    }
    ::ReleaseDC(m_hWnd, screen);
    if (!bitmap) return nullptr;
    auto* list = new CImageList;
    if (!list->Create(w, h, ILC_COLOR16 | ILC_MASK, 1, 1)) {
        delete list;
        ::DeleteObject(bitmap);
        return nullptr;
    }
    ::ImageList_AddMasked(list->GetSafeHandle(), bitmap, RGB(255, 255, 255));
    ::DeleteObject(bitmap);
    return list;
}

// ---------------------------------------------------------------- mouse and keys

void CUIKEntityListCtrl::OnLButtonDown(UINT keys, CPoint point) {
    int column = -1;
    std::uint32_t hit = 0;
    CUIKListRow* row = HitTest(point.x, point.y, &column, &hit);
    SetFocus();
    bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    std::uint32_t selectFlags = ctrl ? (kToggle | kKeep | kRedraw) : (kAdd | kRedraw);
    std::uint32_t rangeFlags = ctrl ? (kKeep | kRedraw) : kRedraw;
    if (!row) return;
    // Style bit 1 makes the whole row count as a hit; otherwise the point must be on one of the
    // parts named by these hit bits.
    bool onRow = (hit & (0x04 | 0x10 | 0x20)) != 0 || (style_ & 1);
    bool wasSelected = (row->flags & UIK_ROW_SELECTED) != 0;
    auto select = [&] {
        if (shift)
            ExtendSelectionTo(row, rangeFlags);
        else
            SelectRow(row, selectFlags, TRUE);
    };
    // An unselected row is selected at once, so that a drag starting now includes it.
    if (!wasSelected && onRow) select();
    bool draggable = ((row->flags & UIK_ROW_DRAGGABLE) && (hit & (0x04 | 0x10 | 0x20))) || (style_ & 1);
    if (!draggable) return;
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // Waits until the button is released or the mouse has moved far enough for a drag, so the code
    // below runs only after that is decided.
    BOOL drag = ::DragDetect(m_hWnd, screen);
    // A row that was already selected changes only once the press proves to be a click. Doing it
    // earlier would reduce a multiple selection to one row before it could be dragged.
    if (!drag && wasSelected && onRow) select();
    NotifyDefault(drag ? static_cast<UINT>(-109) : static_cast<UINT>(-2));
}

void CUIKEntityListCtrl::OnLButtonUp(UINT, CPoint) { NotifyDefault(static_cast<UINT>(-2)); }
void CUIKEntityListCtrl::OnLButtonDblClk(UINT, CPoint) { NotifyDefault(static_cast<UINT>(-3)); }
void CUIKEntityListCtrl::OnMButtonUp(UINT, CPoint) { NotifyDefault(static_cast<UINT>(-1)); }
void CUIKEntityListCtrl::OnRButtonDown(UINT, CPoint) { SetFocus(); }
void CUIKEntityListCtrl::OnRButtonDblClk(UINT, CPoint) { NotifyDefault(static_cast<UINT>(-6)); }

void CUIKEntityListCtrl::OnRButtonUp(UINT keys, CPoint point) {
    int column = -1;
    std::uint32_t hit = 0;
    CUIKListRow* row = HitTest(point.x, point.y, &column, &hit);
    bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    // A row that is already selected is left alone, so a right click inside a multiple selection
    // keeps it. Style bit 8 turns right-button selection off.
    if (row && !(style_ & 8) && !(row->flags & UIK_ROW_SELECTED) && ((hit & (0x04 | 0x10 | 0x20)) || (style_ & 1))) {
        if (shift)
            ExtendSelectionTo(row, ctrl ? (kKeep | kRedraw) : kRedraw);
        else if (ctrl)
            SelectRow(row, kToggle | kKeep | kRedraw, TRUE);
        else
            SelectRow(row, kAdd | kRedraw, TRUE);
    }
    // Sent wherever the click lands, even where there is no row.
    NotifyDefault(static_cast<UINT>(-5));
}

BOOL CUIKEntityListCtrl::OnSetCursor(CWnd*, UINT hitTest, UINT) {
    if (hitTest == HTCLIENT && ::GetCursor() != theArrowCursor) ::SetCursor(theArrowCursor);
    return TRUE;
}

void CUIKEntityListCtrl::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    // The key message carries no modifier state, so Shift is read separately; it counts as
    // released while the selection is locked.
    bool shift = !selectionLocked_ && KeyDown(VK_SHIFT);
    switch (ch) {
    case VK_PRIOR:
        PageUp();
        break;
    case VK_NEXT:
        PageDown();
        break;
    case VK_END:
        ScrollToBottom();
        break;
    case VK_HOME:
        ScrollToTop();
        break;
    case VK_UP:
        MoveSelectionUp(shift);
        break;
    case VK_DOWN:
        MoveSelectionDown(shift);
        break;
    default:
        CWnd::OnKeyDown(ch, repeat, flags);
        break;
    }
}

void CUIKEntityListCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Escape drops the edit without the -106 notification. Hiding it first keeps the loss of focus
    // from ending the edit through EndEdit(TRUE).
    if (ch == 27 && edit_ && edit_->m_hWnd) {
        edit_->ShowWindow(SW_HIDE);
        edit_->DestroyWindow();
        return;
    }
    CWnd::OnChar(ch, repeat, flags);
}

// ---------------------------------------------------------------- the window procedure

LRESULT CUIKEntityListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* target = GetNotifyTarget();
    if (message == CUIKWM_OBJECTATCURSOR) {
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        int column = 0;
        std::uint32_t hit = 0;
        CUIKListRow* row = HitTest(p.x, p.y, &column, &hit);
        // Replies with the row's object id if the hit is in column -1 on one of these parts and
        // the object's class is, or derives from, the class in lParam. An unsuitable or vanished
        // object gives 0.
        if (row && column == -1 && (hit & (0x10 | 0x04)) && row->object) {
            QzObject* o = QzGetObject(row->object);
            if (!o) return 0;
            return QzIsChildClassOf(o, static_cast<QZ_CLASSID>(lParam)) ? static_cast<LRESULT>(row->object) : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Messages from 0x401 to 0x7FFE go to the target, and the target's own result is dropped. They
    // return here even without a target, so a handler for one of them in this class wouldn't be
    // reached.
    if (message > 0x400 && message < 0x7FFF) {
        if (target) target->SendMessage(message, wParam, lParam);
        return 1;
    }
    switch (message) {
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        bool fromEdit = edit_ && from && from == edit_->m_hWnd;
        // Commands from other child controls are passed on; those of the in-place edit stay here.
        if (from && !fromEdit && target) target->SendMessage(message, wParam, lParam);
        if (fromEdit && HIWORD(wParam) == EN_KILLFOCUS) {
            // A visible edit that loses focus is finished with a notification. One already hidden
            // is being closed by EndEdit or Escape and needs no more.
            if (edit_->IsWindowVisible()) EndEdit(TRUE);
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Header clicks are held back from the target because they trigger sorting here; other
        // notifications are passed on and then also reach the base class.
        if (hdr && hdr->code != HDN_ITEMCLICK && target) target->SendMessage(message, wParam, lParam);
        if (hdr && hdr->code == HDN_ITEMCLICK && header_ && hdr->hwndFrom == header_->m_hWnd) {
            auto* nm = reinterpret_cast<NMHEADER*>(lParam);
            // Only a left click on a column with a compare function sorts. The range test also
            // covers columns that have no place in compares_.
            if (nm->iButton == 0 && comparesMade_ && nm->iItem >= 0 && nm->iItem < static_cast<int>(compares_.size()) &&
                compares_[static_cast<size_t>(nm->iItem)]) {
                activeCompare_ = compares_[static_cast<size_t>(nm->iItem)];
                SortRows(nullptr, nullptr, TRUE);
            }
        }
        break;
    }
    case WM_KEYDOWN: {
        if (target) {
            NMKEY key{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), static_cast<UINT>(-15)},
                      static_cast<UINT>(wParam),
                      HIWORD(lParam)};
            // SendMessage returns only when the target has handled the key, so the target sees it
            // before OnKeyDown moves the selection or scrolls.
            target->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&key));
        }
        break;
    }
    case WM_CTLCOLOREDIT:
        return uikdraw::EditColors(reinterpret_cast<HDC>(wParam), c_[0], c_[1], editBrush_);
    case 0x19:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        HWND child = reinterpret_cast<HWND>(lParam);
        RECT cr{0, 0, 0, 0};
        if (child) {
            ::GetWindowRect(child, &cr);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&cr), 2);
        }
        int column = 0;
        std::uint32_t hit = 0;
        // The row is found from a point one pixel inside the child's top left corner, in client
        // coordinates, so a control lying on a row takes that row's colours.
        CUIKListRow* row = child ? HitTest(cr.left + 1, cr.top + 1, &column, &hit) : nullptr;
        if (!row) break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        COLORREF text = c_[1], back = c_[2];
        // Selection takes precedence over the group highlight, so a selected row in the
        // highlighted group shows the selection colours.
        if (row->flags & UIK_ROW_SELECTED) {
            text = c_[3];
            back = c_[4];
        } else if (row->group == highlightedGroup_) {
            back = c_[5];
        }
        ::SetTextColor(dc, text);
        ::SetBkColor(dc, back);
        // Windows uses the returned brush after this call but doesn't free it. The member
        // therefore keeps the latest one and deletes it only when a new one is made.
        if (editBrush_) ::DeleteObject(editBrush_);
        editBrush_ = ::CreateSolidBrush(back);
        return reinterpret_cast<LRESULT>(editBrush_);
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
