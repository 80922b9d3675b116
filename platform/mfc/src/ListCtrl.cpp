// CListCtrl and CHeaderCtrl: the list view and the header control.
#include <vector>

#include "mfc/afxctl_list.h"

// ---------------------------------------------------------------- CHeaderCtrl

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_HEADERA, nullptr, style, rect, parent, id);
}

// A negative count means all the header's items. The array must have room for that many entries,
// since its size isn't passed along.
BOOL CHeaderCtrl::GetOrderArray(int* order, int count) const {
    if (count < 0) count = GetItemCount();
    return Header_GetOrderArray(m_hWnd, count, order);
}

// Returns the list that was set before, or null. The header keeps only the handle, so images must
// outlive its use there. The result may be a temporary wrapper from CImageList::FromHandle and
// shouldn't be stored.
CImageList* CHeaderCtrl::SetImageList(CImageList* images) {
    return CImageList::FromHandle(Header_SetImageList(m_hWnd, images ? images->GetSafeHandle() : nullptr));
}

CImageList* CHeaderCtrl::GetImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, HDM_GETIMAGELIST, 0, 0)));
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !dis->hDC) return;
    // Zeroed so that a failed GetItem draws an empty string. Longer headings are cut to fit the
    // 200 bytes, terminator included.
    char text[200] = {};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    GetItem(static_cast<int>(dis->itemID), &item);
    RECT r = dis->rcItem;
    // Leaves 6 pixels free at the left and right: an item from 0 to 100 gets its text between 6
    // and 94.
    InflateRect(&r, -6, 0);
    SetBkMode(dis->hDC, TRANSPARENT);
    SetTextColor(dis->hDC, GetSysColor(COLOR_BTNTEXT));
    DrawText(dis->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Handles the header's own WM_DRAWITEM, handed back to it by the parent, and reports it as done.
// Other messages go on to CWnd.
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------- CListCtrl

CListCtrl::~CListCtrl() {
    // Both views only borrow windows that belong to the control. They must let go here, before
    // their own destructors run as members of this object.
    m_headerView.m_hWnd = nullptr;
    m_editView.m_hWnd = nullptr;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id);
}

CImageList* CListCtrl::GetImageList(int which) const {
    return CImageList::FromHandle(ListView_GetImageList(m_hWnd, which));
}

CImageList* CListCtrl::SetImageList(CImageList* images, int which) {
    return CImageList::FromHandle(ListView_SetImageList(m_hWnd, images ? images->GetSafeHandle() : nullptr, which));
}

// The values are copied into the structure whatever mask says; the control uses just those whose
// LVIF bit is set.
BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
                        LPARAM lParam) {
    LVITEM it{};
    it.mask = mask;
    it.iItem = item;
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = lParam;
    return SetItem(&it);
}

int CListCtrl::InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
    // Zeroing leaves iSubItem at 0, which an insertion requires; texts of other columns are set
    // afterwards with SetItemText.
    LVITEM it{};
    it.mask = mask;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 4) {
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        int n = ListView_GetItemText(m_hWnd, item, subItem, buffer.data(), size);
        // A result of size - 1 may mean the text was cut, so 255 characters in the first 256 bytes
        // cause another try with 1024. At 1 << 24 bytes the loop ends and returns what fitted.
        if (n < size - 1 || size >= (1 << 24)) return CString(buffer.data());
    }
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    // No mask is needed: this message takes the row from wParam and reads just the subitem and the
    // text.
    LVITEM it{};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // A failed lookup returns 0, which can't be told from a stored 0.
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

// Changes the state bits named in mask and leaves the others. An item of -1 applies the change to
// all rows.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEM it{};
    it.state = state;
    it.stateMask = mask;
    return SetItemState(item, &it);
}

// A position is the selected item's index plus one, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int i = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(i + 1));
}

// Returns the row held in pos and moves pos to the next selected one. With rows 2 and 5 selected,
// pos 3 returns 2 and becomes 6, then returns 5 and becomes null. A null pos returns -1 and stays
// null. Because the next row is looked up in advance, deleting the returned row in the loop leaves
// pos one row too far.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    int i = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    int next = i >= 0 ? GetNextItem(i, LVNI_SELECTED) : -1;
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return i;
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = pt;
    int item = HitTest(&info);
    // Filled even when no item was hit, since the flags then tell where the point lies.
    if (flags) *flags = info.flags;
    return item;
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
    LVCOLUMN col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    col.fmt = format;
    col.pszText = const_cast<LPSTR>(heading);
    // A negative width is replaced by the heading's measured width plus 12, so a text 40 pixels
    // wide gives a column of 52.
    col.cx = width >= 0 ? width : GetStringWidth(heading ? heading : "") + 12;
    // A negative subItem leaves LVCF_SUBITEM out of the mask, so the control doesn't read the
    // field.
    if (subItem >= 0) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = subItem;
    }
    return InsertColumn(column, &col);
}

BOOL CListCtrl::GetColumnOrderArray(int* order, int count) const {
    if (count < 0) {
        HWND header = ListView_GetHeader(m_hWnd);
        // Without a header control the count is 0. Otherwise order needs room for as many entries
        // as there are columns.
        count = header ? Header_GetItemCount(header) : 0;
    }
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    HWND header = ListView_GetHeader(m_hWnd);
    if (!header) return nullptr;
    // If the program attached its own object to the header, that one is returned, or null when it
    // isn't a CHeaderCtrl.
    if (CWnd* own = CWnd::FromHandlePermanent(header)) return dynamic_cast<CHeaderCtrl*>(own);
    // The handle is set anew at each such call, as the control may have made another header. The
    // pointer belongs to this CListCtrl and must not be deleted.
    m_headerView.m_hWnd = header;
    return &m_headerView;
}

// One view serves whatever edit window is passed, so a later call also redirects pointers returned
// earlier.
CEdit* CListCtrl::EditObject(HWND edit) const {
    if (!edit) return nullptr;
    if (CWnd* own = CWnd::FromHandlePermanent(edit)) return dynamic_cast<CEdit*>(own);
    m_editView.m_hWnd = edit;
    return &m_editView;
}

// The new CImageList owns the drag image, and the caller must delete it. upperLeft receives the
// image's starting position.
CImageList* CListCtrl::CreateDragImage(int item, LPPOINT upperLeft) {
    HIMAGELIST list = ListView_CreateDragImage(m_hWnd, item, upperLeft);
    if (!list) return nullptr;
    auto* image = new CImageList;
    image->Attach(list);
    return image;
}
