// CTreeCtrl: the tree view's messages behind the class library's members.
#include <cstring>
#include <vector>

#include "mfc/afxctl_tree.h"

// Wraps a tree view window, mostly by filling a TVITEM whose mask names the fields that count and
// passing it to GetItem or SetItem. The short setters all go through the SetItem overload with
// many arguments, which builds that structure. Getters turn a failed request into an empty, zero
// or false result. The control keeps the item data; these methods cache nothing.
BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

// The mask decides which arguments the control looks at, so the others may hold any filler value.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM param, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = mask;
    is.item.pszText = const_cast<LPSTR>(text);
    is.item.iImage = image;
    is.item.iSelectedImage = selectedImage;
    is.item.state = state;
    is.item.stateMask = stateMask;
    is.item.lParam = param;
    return InsertItem(&is);
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM param) {
    TVITEM it{};
    it.hItem = item;
    it.mask = mask;
    // The structure is shared with reading, hence its non-const pointer; the cast only satisfies
    // the type.
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = param;
    return SetItem(&it);
}

// Sizes run 256, 1024, 4096 and so on up to 1048576 characters.
CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    // Grows the buffer until the text fits, so that long labels come back whole.
    for (int size = 256;; size *= 4) {
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        TVITEM it{};
        it.hItem = item;
        it.mask = TVIF_TEXT;
        it.pszText = buffer.data();
        it.cchTextMax = size;
        if (!GetItem(&it)) return CString();
        // A completely filled buffer may mean cut text, so a label of 255 characters is read again
        // with 1024. At the largest size the text is returned as it is.
        if (static_cast<int>(std::strlen(buffer.data())) < size - 1 || size >= (1 << 20)) return CString(buffer.data());
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // On failure both output references keep their old values.
    if (!GetItem(&it)) return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

// Only the state bits in mask change, and they take their values from state.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}

// Returns 0 on failure too, so a stored 0 cannot be told from a failed request.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_PARAM;
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_CHILDREN;
    return GetItem(&it) && it.cChildren != 0;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
    TVHITTESTINFO ht{};
    ht.pt = pt;
    HTREEITEM item = TreeView_HitTest(m_hWnd, &ht);
    // The flags tell which part of the item, or which area outside, was hit; they are set even
    // when no item is returned.
    if (flags) *flags = ht.flags;
    return item;
}

// The edit's own object when the program attached one, else a temporary one
// (the class library's usual answer for a window it did not make).
CEdit* CTreeCtrl::EditOf(HWND edit) {
    if (!edit) return nullptr;
    if (auto* own = dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(edit))) return own;
    return reinterpret_cast<CEdit*>(CWnd::FromHandle(edit));
}

// The caller owns the returned object and must delete it. Null means the control made no image.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
    HIMAGELIST list = TreeView_CreateDragImage(m_hWnd, item);
    if (!list) return nullptr;
    auto* image = new CImageList;
    image->Attach(list);
    return image;
}
