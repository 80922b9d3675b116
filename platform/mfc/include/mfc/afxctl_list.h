// The class library's list control and header control: CListCtrl and
// CHeaderCtrl, thin classes over "SysListView32" and "SysHeader32".
// Item data is pointer-sized (DWORD_PTR), as the window system keeps it.
#pragma once

#include "mfc/afxcoll.h"
#include "mfc/afxctl_bars.h"
#include "mfc/afxctl_std.h"
#include "mfc/afxwin.h"
#include "win/commctrl.h"

// ---------------------------------------------------------------- header control

class CHeaderCtrl : public CWnd {
public:
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const { return Header_GetItemCount(m_hWnd); }
    int InsertItem(int index, HDITEM* item) { return Header_InsertItem(m_hWnd, index, item); }
    BOOL DeleteItem(int index) { return Header_DeleteItem(m_hWnd, index); }
    BOOL GetItem(int index, HDITEM* item) const { return Header_GetItem(m_hWnd, index, item); }
    BOOL SetItem(int index, HDITEM* item) { return Header_SetItem(m_hWnd, index, item); }
    BOOL Layout(HDLAYOUT* layout) { return Header_Layout(m_hWnd, layout); }
    BOOL GetItemRect(int index, LPRECT rect) const { return Header_GetItemRect(m_hWnd, index, rect); }
    // The item under a client point (-1 for none), with the HHT_* flags.
    int HitTest(LPHDHITTESTINFO info) const {
        return static_cast<int>(::SendMessage(m_hWnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    // count -1: as many as there are items.
    BOOL GetOrderArray(int* order, int count = -1) const;
    BOOL SetOrderArray(int count, int* order) { return Header_SetOrderArray(m_hWnd, count, order); }
    int OrderToIndex(int order) const { return Header_OrderToIndex(m_hWnd, order); }
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const;
    // The drop marker: at the divider nearest a client point, or at a divider.
    int SetHotDivider(CPoint pt) {
        return static_cast<int>(::SendMessage(m_hWnd, HDM_SETHOTDIVIDER, TRUE,
                                              MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
    }
    int SetHotDivider(int divider) {
        return static_cast<int>(::SendMessage(m_hWnd, HDM_SETHOTDIVIDER, FALSE, divider));
    }

    // Owner-drawn items (HDF_OWNERDRAW) arrive here, reflected from the parent.
    // Without an override the item shows its text on the button face.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// ---------------------------------------------------------------- list control

class CListCtrl : public CWnd {
public:
    CListCtrl() = default;
    ~CListCtrl() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Colours
    COLORREF GetBkColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETBKCOLOR, 0, 0)); }
    BOOL SetBkColor(COLORREF c) { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETBKCOLOR, 0, c)); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETTEXTCOLOR, 0, 0)); }
    BOOL SetTextColor(COLORREF c) { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETTEXTCOLOR, 0, c)); }
    COLORREF GetTextBkColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0)); }
    BOOL SetTextBkColor(COLORREF c) { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETTEXTBKCOLOR, 0, c)); }

    // Image lists (LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE); the previous one is answered.
    CImageList* GetImageList(int which) const;
    CImageList* SetImageList(CImageList* images, int which);

    // Items
    int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
    BOOL GetItem(LVITEM* item) const { return ListView_GetItem(m_hWnd, item); }
    BOOL SetItem(const LVITEM* item) { return ListView_SetItem(m_hWnd, item); }
    BOOL SetItem(int item, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
    int InsertItem(const LVITEM* item) { return ListView_InsertItem(m_hWnd, item); }
    int InsertItem(int item, LPCSTR text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }
    int InsertItem(int item, LPCSTR text, int image) {
        return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
    }
    int InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
    BOOL DeleteItem(int item) { return ListView_DeleteItem(m_hWnd, item); }
    BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR text, int max) const {
        return ListView_GetItemText(m_hWnd, item, subItem, text, max);
    }
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data) {
        return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
    }
    UINT GetItemState(int item, UINT mask) const { return ListView_GetItemState(m_hWnd, item, mask); }
    BOOL SetItemState(int item, UINT state, UINT mask);
    BOOL SetItemState(int item, LVITEM* item2) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(item2)));
    }
    UINT GetCallbackMask() const { return static_cast<UINT>(::SendMessage(m_hWnd, LVM_GETCALLBACKMASK, 0, 0)); }
    BOOL SetCallbackMask(UINT mask) { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETCALLBACKMASK, mask, 0)); }

    // Walks and the selection
    int GetNextItem(int item, int flags) const { return ListView_GetNextItem(m_hWnd, item, static_cast<UINT>(flags)); }
    POSITION GetFirstSelectedItemPosition() const;
    // The selected item at `pos`; moves `pos` to the next one (null after the last).
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const { return static_cast<UINT>(ListView_GetSelectedCount(m_hWnd)); }
    int GetSelectionMark() const { return static_cast<int>(::SendMessage(m_hWnd, LVM_GETSELECTIONMARK, 0, 0)); }
    int SetSelectionMark(int item) { return static_cast<int>(::SendMessage(m_hWnd, LVM_SETSELECTIONMARK, 0, item)); }
    int FindItem(LVFINDINFO* info, int start = -1) const { return ListView_FindItem(m_hWnd, start, info); }

    // Geometry
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const {
        return ListView_GetItemRect(m_hWnd, item, rect, static_cast<int>(code));
    }
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const {
        return ListView_GetSubItemRect(m_hWnd, item, subItem, area, &rect);
    }
    BOOL SetItemPosition(int item, POINT pt) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, LVM_SETITEMPOSITION32, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&pt)));
    }
    BOOL GetItemPosition(int item, LPPOINT pt) const { return ListView_GetItemPosition(m_hWnd, item, pt); }
    int GetStringWidth(LPCSTR text) const {
        return static_cast<int>(::SendMessage(m_hWnd, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
    }
    int HitTest(LVHITTESTINFO* info) const { return ListView_HitTest(m_hWnd, info); }
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) { return ListView_SubItemHitTest(m_hWnd, info); }
    BOOL GetOrigin(LPPOINT pt) const {
        return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(pt)));
    }
    BOOL GetViewRect(LPRECT rect) const {
        return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(rect)));
    }

    // Scrolling and redrawing
    BOOL EnsureVisible(int item, BOOL partialOk) { return ListView_EnsureVisible(m_hWnd, item, partialOk); }
    BOOL Scroll(CSize size) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
    }
    BOOL RedrawItems(int first, int last) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
    }
    BOOL Update(int item) { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_UPDATE, static_cast<WPARAM>(item), 0)); }
    BOOL Arrange(UINT code) { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_ARRANGE, code, 0)); }
    int GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0)); }
    int GetCountPerPage() const { return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0)); }

    // Columns
    int InsertColumn(int column, const LVCOLUMN* col) { return ListView_InsertColumn(m_hWnd, column, col); }
    // width -1: as wide as the heading; subItem -1: the column's own number.
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column) { return ListView_DeleteColumn(m_hWnd, column); }
    BOOL GetColumn(int column, LVCOLUMN* col) const {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(col)));
    }
    BOOL SetColumn(int column, const LVCOLUMN* col) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, LVM_SETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(col)));
    }
    int GetColumnWidth(int column) const { return ListView_GetColumnWidth(m_hWnd, column); }
    BOOL SetColumnWidth(int column, int cx) { return ListView_SetColumnWidth(m_hWnd, column, cx); }
    // count -1: as many as there are columns.
    BOOL GetColumnOrderArray(int* order, int count = -1) const;
    BOOL SetColumnOrderArray(int count, int* order) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count),
                                               reinterpret_cast<LPARAM>(order)));
    }
    // The header of a report view: its own object when it has one, else a
    // view object of this control's.
    CHeaderCtrl* GetHeaderCtrl();

    // Styles
    DWORD GetExtendedStyle() const { return ListView_GetExtendedListViewStyle(m_hWnd); }
    DWORD SetExtendedStyle(DWORD styles) { return ListView_SetExtendedListViewStyle(m_hWnd, styles); }

    // Sorting, label editing and dragging
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR key) {
        return ListView_SortItems(m_hWnd, compare, static_cast<LPARAM>(key));
    }
    // The label's edit control while an edit runs, else null: the edit's own
    // object when it has one (an application that subclassed it), else a view
    // object of this control's.
    CEdit* EditLabel(int item) { return EditObject(ListView_EditLabel(m_hWnd, item)); }
    CEdit* GetEditControl() const { return EditObject(ListView_GetEditControl(m_hWnd)); }
    // A new image list of one image showing the item; the caller deletes it.
    CImageList* CreateDragImage(int item, LPPOINT upperLeft);

private:
    CEdit* EditObject(HWND edit) const;
    CHeaderCtrl m_headerView;  // wraps the header when nothing else does; never owns it
    mutable CEdit m_editView;  // the same for the label's edit
};
