// The standard control classes: creation, owner drawing reached through
// reflection, the bitmap button and the check list box.
#include <algorithm>
#include <cstring>

#include "mfc/afxctl_std.h"

// ---------------------------------------------------------------- buttons

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", caption, style, rect, parent, id);
}

// Does nothing by default; a derived class such as CBitmapButton supplies the drawing.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Takes the owner-draw request that reached the parent and hands it to the control's own DrawItem.
// Returning TRUE says the message is dealt with; other messages go to the base class.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR down, LPCSTR focus, LPCSTR disabled) {
    // The old images go first, so after a failed load the button holds no stale bitmap from an
    // earlier set.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!up || !m_bitmap.LoadBitmap(up)) return FALSE;
    // A missing extra image does not stop the others from loading; it only turns the result to
    // FALSE. DrawItem copes with the gaps by testing each handle.
    BOOL all = TRUE;
    if (down && !m_bitmapSel.LoadBitmap(down)) all = FALSE;
    if (focus && !m_bitmapFocus.LoadBitmap(focus)) all = FALSE;
    if (disabled && !m_bitmapDisabled.LoadBitmap(disabled)) all = FALSE;
    return all;
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
    // An id of 0 becomes a null name, which the string version takes as "no such image".
    auto name = [](UINT id) { return id ? MAKEINTRESOURCE(id) : static_cast<LPSTR>(nullptr); };
    return LoadBitmaps(name(up), name(down), name(focus), name(disabled));
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
    // The control must be attached first, since its caption is read through this object to form
    // the resource names.
    if (!SubclassDlgItem(id, parent)) return FALSE;
    CString text;
    GetWindowText(text);
    // A caption of "OK" asks for the bitmaps OKU, OKD, OKF and OKX.
    CString up = text + "U", down = text + "D", focus = text + "F", disabled = text + "X";
    // The up and down images are needed; the focused and disabled ones are optional.
    LoadBitmaps(static_cast<LPCSTR>(up), static_cast<LPCSTR>(down), static_cast<LPCSTR>(focus),
                static_cast<LPCSTR>(disabled));
    // The result of LoadBitmaps is not used because it is also FALSE when just an optional image
    // is absent; the two needed handles are tested instead. On failure the control stays
    // subclassed.
    if (!m_bitmap.GetSafeHandle() || !m_bitmapSel.GetSafeHandle()) return FALSE;
    SizeToContent();
    return TRUE;
}

// Gives the window the pixel size of the up image and leaves its place and stacking order alone.
// Without an up image the size does not change.
void CBitmapButton::SizeToContent() {
    BITMAP bm{};
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm)) return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis) return;
    // The pressed image while pressed, else the focused one with the focus,
    // the disabled one when disabled, else the up image.
    CBitmap* use = &m_bitmap;
    // Each state counts only if its image was loaded, so a pressed button that has no down image
    // falls through to the focus test and, at last, to the up image.
    if ((dis->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) {
        use = &m_bitmapSel;
    } else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle()) {
        use = &m_bitmapFocus;
    } else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) {
        use = &m_bitmapDisabled;
    }
    if (!use->GetSafeHandle()) return;
    // A bitmap can be copied only from a device context it is selected into. The copy is not
    // scaled: it starts at the image's top left corner and covers the item rectangle. The old
    // object is selected back before the context is deleted, which releases the bitmap for the
    // next drawing.
    HDC mem = ::CreateCompatibleDC(dis->hDC);
    HGDIOBJ old = ::SelectObject(mem, use->GetSafeHandle());
    const RECT& r = dis->rcItem;
    ::BitBlt(dis->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

// ---------------------------------------------------------------- statics

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Static", text, style, rect, parent, id);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- edits

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
    // The message writes both ends through pointers to DWORDs, so they are received in locals of
    // that type and then converted.
    DWORD a = 0, b = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    start = static_cast<int>(a);
    end = static_cast<int>(b);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
    ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end);
    // Setting the selection does not by itself bring the caret into view; this second message
    // does, unless the caller asked for no scrolling.
    if (!noScroll) ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// Returns the number of characters copied. The control adds no terminating null, so the caller
// must use the count to end the string.
int CEdit::GetLine(int index, LPSTR buffer, int max) const {
    // The first word of the buffer tells the control its size.
    if (!buffer || max < static_cast<int>(sizeof(WORD))) return 0;
    // The size has to fit in 16 bits, so a max of 70000 is passed as 65535.
    WORD size = static_cast<WORD>(std::min(max, 0xFFFF));
    std::memcpy(buffer, &size, sizeof size);
    return static_cast<int>(
        ::SendMessage(m_hWnd, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

CPoint CEdit::PosFromChar(UINT index) const {
    LRESULT r = ::SendMessage(m_hWnd, EM_POSFROMCHAR, index, 0);
    // The halves are read as signed, because a character scrolled out of view has negative
    // coordinates: 0xFFF6 means -10, not 65526.
    return CPoint(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(r))),
                  static_cast<short>(HIWORD(static_cast<DWORD_PTR>(r))));
}

// ---------------------------------------------------------------- list boxes

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ListBox", nullptr, style, rect, parent, id);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& outside) const {
    LRESULT r =
        ::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    // The answer is packed: the high word is nonzero when the point lies outside the client area,
    // and the low word is the index of the nearest item.
    outside = HIWORD(static_cast<DWORD_PTR>(r)) != 0;
    return LOWORD(static_cast<DWORD_PTR>(r));
}

void CListBox::GetText(int index, CString& text) const {
    // A negative length means there is no such item; the text is then emptied, so the caller never
    // keeps an older value.
    int n = GetTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    LPSTR buf = text.GetBufferSetLength(n);
    GetText(index, buf);
    text.ReleaseBuffer(n);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// The default answer 0 ranks all items as equal; a sorted owner-drawn list without strings needs
// its own comparison.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// For both key handlers -1 tells the list box to carry out its default action for the key.
int CListBox::VKeyToItem(UINT, UINT) { return -1; }
int CListBox::CharToItem(UINT, UINT) { return -1; }

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // TRUE is the answer for the cases that have none of their own; comparing and the two key
    // messages replace it with what their handler returns.
    LRESULT r = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    case WM_VKEYTOITEM:
        // The low word holds the key and the high word the caret position.
        r = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_CHARTOITEM:
        r = CharToItem(LOWORD(wParam), HIWORD(wParam));
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
    if (result) *result = r;
    return TRUE;
}

// ---------------------------------------------------------------- check list box

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The check boxes are drawn by the list itself: it must be owner-drawn.
    if (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) style |= LBS_OWNERDRAWFIXED;
    return CListBox::Create(style, rect, parent, id);
}

void CCheckListBox::SetCheckStyle(UINT style) {
    // Any other button style is ignored and the former one stays in force.
    if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_3STATE || style == BS_AUTO3STATE)
        m_checkStyle = style;
}

// Changes the state kept in m_items and repaints just that row. An index without an entry is
// ignored. The value itself is not checked; the drawing code tells 0, 1 and 2 apart.
void CCheckListBox::SetCheck(int index, int check) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    m_items[static_cast<size_t>(index)].check = check;
    RECT r;
    if (GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

int CCheckListBox::GetCheck(int index) const {
    // -1 stands for "no such row", which keeps it distinct from the unchecked state 0.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return -1;
    return m_items[static_cast<size_t>(index)].check;
}

// Affects one row only: a disabled row is drawn greyed and ignores clicks on its box and the Space
// key, while SetCheck still works on it.
void CCheckListBox::Enable(int index, BOOL enable) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    m_items[static_cast<size_t>(index)].enabled = enable != FALSE;
    RECT r;
    if (GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

BOOL CCheckListBox::IsEnabled(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
    return m_items[static_cast<size_t>(index)].enabled ? TRUE : FALSE;
}

// With BS_AUTOCHECKBOX, 1 becomes 0 and anything else becomes 1; with BS_AUTO3STATE the states run
// 0, 1, 2, 0. Under the two other styles the state is left to the program. The parent is notified
// in each case, after the change, so its handler reads the new state.
void CCheckListBox::Toggle(int index) {
    int c = GetCheck(index);
    if (m_checkStyle == BS_AUTOCHECKBOX) SetCheck(index, c == 1 ? 0 : 1);
    if (m_checkStyle == BS_AUTO3STATE) SetCheck(index, (c + 1) % 3);
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), CLBN_CHKCHANGE),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

void CCheckListBox::DrawCheck(CDC* dc, const RECT& margin, int check, BOOL enabled) {
    HDC h = dc->m_hDC;
    int size = 13;
    int x = margin.left + 1;
    // Centres the box in the row: a row 20 high gives (20 - 13) / 2 = 3 pixels above it. The
    // maximum with 0 keeps the box from starting above a row that is too low.
    int y = margin.top + std::max<int>(0, (margin.bottom - margin.top - size) / 2);
    // DrawEdge with BF_ADJUST shrinks this rectangle to the inside of the border. The sunken edge
    // takes two pixels a side, so 13 becomes 9, and the 7 by 7 tick drawn from offset 1 leaves one
    // pixel free all round.
    RECT box{x, y, x + size, y + size};
    ::DrawEdge(h, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // State 2 gets the grey face even when enabled, and its tick is drawn in the shadow colour,
    // which sets it apart from a plain check.
    HBRUSH face = ::GetSysColorBrush(enabled && check != 2 ? COLOR_WINDOW : COLOR_3DFACE);
    ::FillRect(h, &box, face);
    if (check == 0) return;
    static const char* const kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
    COLORREF ink = ::GetSysColor((enabled && check == 1) ? COLOR_WINDOWTEXT : COLOR_3DSHADOW);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            if (kTick[j][i] == '#') ::SetPixelV(h, box.left + 1 + i, box.top + 1 + j, ink);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    // An item number of -1 is sent when an empty list has the focus; there is no row to draw then.
    if (!dis || static_cast<int>(dis->itemID) < 0) return;
    HDC h = dis->hDC;
    // A disabled row does not show the highlight even when it is selected, so its grey text stays
    // on the window colour.
    bool selected = (dis->itemState & ODS_SELECTED) && !(dis->itemState & ODS_DISABLED);
    COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF text = ::GetSysColor(selected                          ? COLOR_HIGHLIGHTTEXT
                                  : (dis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                                    : COLOR_WINDOWTEXT);
    // A change of focus alone does not repaint background and text.
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        HBRUSH b = ::CreateSolidBrush(back);
        ::FillRect(h, &dis->rcItem, b);
        ::DeleteObject(b);
        CString s;
        // Without LBS_HASSTRINGS the list stores item data and no text, so s stays empty and only
        // the background is painted.
        if (GetStyle() & LBS_HASSTRINGS) GetText(static_cast<int>(dis->itemID), s);
        RECT tr = dis->rcItem;
        tr.left += 2;
        COLORREF oldText = ::SetTextColor(h, text);
        int oldMode = ::SetBkMode(h, TRANSPARENT);
        ::DrawText(h, s, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        ::SetBkMode(h, oldMode);
        ::SetTextColor(h, oldText);
    }
    if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(h, &dis->rcItem);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (mis) mis->itemHeight = std::max<UINT>(mis->itemHeight, 14);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // The minimum is applied again after this call, so a derived MeasureItem that sets a
        // smaller height cannot go below it.
        MeasureItem(mis);
        // Every row is at least as high as its check box.
        if (mis) mis->itemHeight = std::max<UINT>(mis->itemHeight, 14);
        if (result) *result = TRUE;
        return TRUE;
    }
    if (message != WM_DRAWITEM) return CListBox::OnChildNotify(message, wParam, lParam, result);
    // Works on a copy, since the state and the rectangle are changed below before DrawItem sees
    // them; the sender's structure stays as it was.
    DRAWITEMSTRUCT dis = *reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    auto item = static_cast<int>(dis.itemID);
    if (item >= 0 && item < static_cast<int>(m_items.size())) {
        const ItemState& st = m_items[static_cast<size_t>(item)];
        // A row looks disabled if it is disabled itself or if the whole list is.
        bool enabled = st.enabled && IsWindowEnabled();
        if (!enabled) dis.itemState |= ODS_DISABLED;
        // The margin first: its background and the check box; the item gets the rest.
        RECT margin{0, dis.rcItem.top, dis.rcItem.left + CheckMargin(), dis.rcItem.bottom};
        HBRUSH b = ::GetSysColorBrush(COLOR_WINDOW);
        ::FillRect(dis.hDC, &margin, b);
        DrawCheck(CDC::FromHandle(dis.hDC), margin, st.check, enabled);
        // DrawItem now gets only the part right of the margin, so neither its background fill nor
        // a derived class's drawing covers the check box.
        dis.rcItem.left += CheckMargin();
    }
    DrawItem(&dis);
    if (result) *result = TRUE;
    return TRUE;
}

// Keeps m_items in step with the rows by watching the messages that add and remove them, and turns
// clicks and the Space key into toggles.
LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // The list box runs first because only its answer tells where the row went: in a sorted
        // list holding a and c, adding b returns 1, and the new state is inserted at 1. Errors are
        // negative and add nothing.
        if (r >= 0 && r <= static_cast<LRESULT>(m_items.size())) m_items.insert(m_items.begin() + r, ItemState{});
        return r;
    }
    case LB_DELETESTRING: {
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // The row to erase is wParam; the answer r is the number of rows left, or LB_ERR, in which
        // case no state may be dropped.
        if (r != LB_ERR && wParam < m_items.size())
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(wParam));
        return r;
    }
    case LB_RESETCONTENT: {
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        m_items.clear();
        return r;
    }
    case WM_LBUTTONDOWN:
    // The second of two quick clicks arrives as a double click; handling both messages makes each
    // click toggle.
    case WM_LBUTTONDBLCLK: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (pt.x < CheckMargin()) {
            BOOL outside = TRUE;
            int item = static_cast<int>(ItemFromPoint(pt, outside));
            // The outside test matters because the nearest row is reported even for a point in the
            // blank space below the last one.
            if (!outside && IsEnabled(item)) Toggle(item);
        }
        // The click is passed on in any case, so that selection and focus also follow a click on a
        // check box.
        return CListBox::WindowProc(message, wParam, lParam);
    }
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE)) {
            int item = GetCaretIndex();
            // IsEnabled is FALSE for an index out of range, so an empty list toggles nothing.
            if (IsEnabled(item)) Toggle(item);
            // A multiple-selection list also toggles the selection with Space.
            if (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return CListBox::WindowProc(message, wParam, lParam);
            return 0;
        }
        return CListBox::WindowProc(message, wParam, lParam);
    default:
        return CListBox::WindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- combo boxes

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ComboBox", nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
    // As in CListBox::GetText, a negative length means no such item and leaves the text empty.
    int n = GetLBTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    LPSTR buf = text.GetBufferSetLength(n);
    GetLBText(index, buf);
    text.ReleaseBuffer(n);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

// Routes the four owner-draw messages to the members above. Only CompareItem supplies an answer of
// its own; the others report TRUE.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
    if (result) *result = r;
    return TRUE;
}
