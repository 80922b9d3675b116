// The class library's tree control and extended combo box: CTreeCtrl and
// CComboBoxEx, thin classes over "SysTreeView32" and "ComboBoxEx32".
// Item data is pointer-sized (DWORD_PTR), as the window system keeps it.
#pragma once

#include "mfc/afxctl_bars.h"
#include "mfc/afxwin.h"
#include "win/commctrl.h"

// ---------------------------------------------------------------- tree control

class CTreeCtrl : public CWnd {
public:
    // The inline members below pass m_hWnd straight to the control, so its window has to exist
    // before they are called.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Items
    HTREEITEM InsertItem(LPTVINSERTSTRUCT insert) {
        // The message's result is the new item's handle, null when the insertion failed.
        return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
    }
    // Both text overloads below end here. The mask tells the control which of the arguments after
    // it count; those outside the mask are not taken as values.
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM param,
                         HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
        // With TVIF_TEXT alone in the mask, the five zeros for images, state, state mask and data
        // only fill their places.
        return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
    }
    // InsertItem(text, 0, 0) picks this overload with image 0 twice, since a literal 0 matches int
    // better than a handle; it does not mean two null handles.
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST) {
        return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                          after);
    }
    // The item's whole subtree goes with it, and the handles of all those items are dead
    // afterwards. A walk that deletes has to fetch the next sibling first.
    BOOL DeleteItem(HTREEITEM item) { return TreeView_DeleteItem(m_hWnd, item); }
    BOOL DeleteAllItems() { return TreeView_DeleteAllItems(m_hWnd); }
    // Collapses as well as expands, as the TVE_ code says.
    BOOL Expand(HTREEITEM item, UINT code) { return TreeView_Expand(m_hWnd, item, code); }
    UINT GetCount() const { return TreeView_GetCount(m_hWnd); }
    // Counts the rows that fit in the window, so it can be larger than GetCount() in a tree with
    // few items.
    UINT GetVisibleCount() const { return TreeView_GetVisibleCount(m_hWnd); }

    // Reading and changing items
    BOOL GetItem(TVITEM* item) const { return TreeView_GetItem(m_hWnd, item); }
    // The caller fills hItem and mask first; fields outside the mask keep their values in the
    // control.
    BOOL SetItem(TVITEM* item) { return TreeView_SetItem(m_hWnd, item); }
    BOOL SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                 LPARAM param);
    // Answers a string of its own, where GetItem with TVIF_TEXT needs a buffer and its size set in
    // the record by the caller.
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const { return TreeView_GetItemState(m_hWnd, item, mask); }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    // The control keeps only the number. An object whose address is stored here stays the
    // application's to delete, for instance when TVN_DELETEITEM arrives.
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL ItemHasChildren(HTREEITEM item) const;
    // FALSE when the item is not shown, such as one under a collapsed parent; rect then holds no
    // usable rectangle.
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
        return TreeView_GetItemRect(m_hWnd, item, rect, textOnly);
    }
    // The check box of TVS_CHECKBOXES trees: state image 2 is checked, 1 not.
    BOOL GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) {
        // INDEXTOSTATEIMAGEMASK shifts the index left by 12 bits: 2 becomes 0x2000 and 1 becomes
        // 0x1000, which GetCheck shifts back. The mask limits the change to these bits, so
        // selection and expansion stay as they were.
        return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
    }

    // Walks
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return TreeView_GetNextItem(m_hWnd, item, code); }
    // The first top-level item; the others are reached from it with GetNextSiblingItem.
    HTREEITEM GetRootItem() const { return TreeView_GetRoot(m_hWnd); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return TreeView_GetChild(m_hWnd, item); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return TreeView_GetNextSibling(m_hWnd, item); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return TreeView_GetPrevSibling(m_hWnd, item); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return TreeView_GetParent(m_hWnd, item); }
    HTREEITEM GetFirstVisibleItem() const { return TreeView_GetFirstVisible(m_hWnd); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return TreeView_GetNextVisible(m_hWnd, item); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return TreeView_GetPrevVisible(m_hWnd, item); }
    // The last item not hidden by a collapsed parent, even when it is scrolled out of the window.
    HTREEITEM GetLastVisibleItem() const { return TreeView_GetLastVisible(m_hWnd); }
    HTREEITEM GetSelectedItem() const { return TreeView_GetSelection(m_hWnd); }
    HTREEITEM GetDropHilightItem() const { return TreeView_GetDropHilight(m_hWnd); }

    // Selection and view
    BOOL Select(HTREEITEM item, UINT code) { return TreeView_Select(m_hWnd, item, code); }
    // Null takes the selection away. The parent window can refuse the change when TVN_SELCHANGING
    // reaches it.
    BOOL SelectItem(HTREEITEM item) { return TreeView_SelectItem(m_hWnd, item); }
    // Only the highlight moves, not the selection; null clears it, as is needed when a drag ends.
    BOOL SelectDropTarget(HTREEITEM item) { return TreeView_SelectDropTarget(m_hWnd, item); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return TreeView_SelectSetFirstVisible(m_hWnd, item); }
    // FALSE is no failure: the control answers nonzero only when it scrolled without having to
    // expand a parent.
    BOOL EnsureVisible(HTREEITEM item) { return TreeView_EnsureVisible(m_hWnd, item); }
    HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
    // The point goes in as client coordinates. An item can be answered for a point beside its
    // label too, so test info->flags when the exact place matters.
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return TreeView_HitTest(m_hWnd, info); }
    // FALSE keeps the sort to the direct children; deeper levels need a call each.
    BOOL SortChildren(HTREEITEM parent) { return TreeView_SortChildren(m_hWnd, parent, FALSE); }
    // The comparison function is given the item data of two items, not their handles, so the data
    // has to be set before sorting.
    BOOL SortChildrenCB(LPTVSORTCB sort) { return TreeView_SortChildrenCB(m_hWnd, sort, FALSE); }

    // Label editing: the edit control over the label, while it is there.
    CEdit* EditLabel(HTREEITEM item) { return EditOf(TreeView_EditLabel(m_hWnd, item)); }
    CEdit* GetEditControl() const { return EditOf(TreeView_GetEditControl(m_hWnd)); }
    BOOL EndEditLabelNow(BOOL cancel) { return TreeView_EndEditLabelNow(m_hWnd, cancel); }

    // Look
    UINT GetIndent() const { return TreeView_GetIndent(m_hWnd); }
    void SetIndent(UINT indent) { TreeView_SetIndent(m_hWnd, static_cast<int>(indent)); }
    SHORT GetItemHeight() const { return static_cast<SHORT>(TreeView_GetItemHeight(m_hWnd)); }
    // Answers the former height, and -1 brings back the default. Without TVS_NONEVENHEIGHT the
    // control rounds odd heights down to even.
    SHORT SetItemHeight(SHORT cy) { return static_cast<SHORT>(TreeView_SetItemHeight(m_hWnd, cy)); }
    COLORREF GetBkColor() const { return TreeView_GetBkColor(m_hWnd); }
    // Answers the former colour; -1 returns to the system's window colour.
    COLORREF SetBkColor(COLORREF c) { return TreeView_SetBkColor(m_hWnd, c); }
    COLORREF GetTextColor() const { return TreeView_GetTextColor(m_hWnd); }
    COLORREF SetTextColor(COLORREF c) { return TreeView_SetTextColor(m_hWnd, c); }
    CImageList* GetImageList(int which) const { return CImageList::FromHandle(TreeView_GetImageList(m_hWnd, which)); }
    CImageList* SetImageList(CImageList* list, int which) {
        // A null list takes the images away. The tree does not take over the list's ownership, so
        // it has to outlive its use here; the answer wraps the list it replaces.
        return CImageList::FromHandle(TreeView_SetImageList(m_hWnd, list ? list->m_hImageList : nullptr, which));
    }
    // A new image list the caller deletes: the item's image and label.
    CImageList* CreateDragImage(HTREEITEM item);

private:
    static CEdit* EditOf(HWND edit);
};

// ---------------------------------------------------------------- extended combo box

// Items come with InsertItem: the combo box's AddString and InsertString are
// not offered. The other CComboBox members reach the control's combo box.
class CComboBoxEx : public CComboBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

    // An iItem of -1 appends. The answer is the index the item got, or -1 on failure.
    int InsertItem(const COMBOBOXEXITEM* item) {
        return static_cast<int>(::SendMessage(m_hWnd, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
    }
    int DeleteItem(int index) {
        return static_cast<int>(::SendMessage(m_hWnd, CBEM_DELETEITEM, static_cast<WPARAM>(index), 0));
    }
    using CComboBox::DeleteItem;  // the owner-draw member keeps its name
    // An iItem of -1 means the item shown in the edit part rather than one of the list.
    BOOL GetItem(COMBOBOXEXITEM* item) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(const COMBOBOXEXITEM* item) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL HasEditChanged() { return static_cast<BOOL>(::SendMessage(m_hWnd, CBEM_HASEDITCHANGED, 0, 0)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(::SendMessage(m_hWnd, CBEM_GETEXTENDEDSTYLE, 0, 0)); }
    // Only styles in the mask change: a style in mask but not in styles is cleared. A mask of 0
    // applies styles as a whole. Answers the former styles.
    DWORD SetExtendedStyle(DWORD mask, DWORD styles) {
        return static_cast<DWORD>(::SendMessage(m_hWnd, CBEM_SETEXTENDEDSTYLE, mask, static_cast<LPARAM>(styles)));
    }
    CComboBox* GetComboBoxCtrl();
    CEdit* GetEditCtrl();
    CImageList* GetImageList() const {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, CBEM_GETIMAGELIST, 0, 0)));
    }
    // As with the tree, the list stays the caller's and has to live as long as the control uses
    // it.
    CImageList* SetImageList(CImageList* list) {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(::SendMessage(
            m_hWnd, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
    }

    // Deleting these hides the base versions, so a call fails to compile instead of sending the
    // plain combo box message. A call through a CComboBox pointer is not stopped.
    int AddString(LPCSTR text) = delete;
    int InsertString(int index, LPCSTR text) = delete;
};
