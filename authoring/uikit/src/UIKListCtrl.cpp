// List controls.
#include "uikit/UIKListCtrl.h"

#include <cstring>

#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKWindow.h"

namespace {

// Wraps the MFC list control in two layers. CUIKWinListCtrl is the window itself: it paints with
// the control's colors, passes presses, clicks and keys to its parent, and remembers which item
// was last pressed. CUIKListCtrl creates and deletes that window and puts item, selection, image
// and style calls on top of it. Its own image lists are made only when an icon or bitmap is first
// added and the control has none; the control merely borrows them, so they must be detached before
// they are deleted. Several methods assume that the window exists, while others return quietly
// without it.
UINT IconListFlags() {
    CUIKAppServices* app = GetUIKApp();
    // Without app services the depth counts as 16, which has no case of its own and lands in
    // default, as does a depth such as 15.
    switch (app ? app->GetScreenBitDepth() : 16) {
    case 4:
        return ILC_COLOR4 | ILC_MASK;
    case 8:
        return ILC_COLOR8 | ILC_MASK;
    case 24:
        return ILC_COLOR24 | ILC_MASK;
    case 32:
        return ILC_COLOR32 | ILC_MASK;
    default:
        return ILC_COLOR16 | ILC_MASK;
    }
}

int LargeIconSize() {
    CUIKAppServices* app = GetUIKApp();
    return app ? app->GetLargeIconSize() : 32;
}

}  // namespace

// ---------------------------------------------------------------- CUIKWinListCtrl

CUIKWinListCtrl::CUIKWinListCtrl() {
    SetWnd(this);
    brush_ = GetUIBrush(200);
}

// Only the first three colors reach the native control: background, text and text background.
// Before the window exists, just the base class and the brush take the new values.
void CUIKWinListCtrl::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    CUIKControl::SetColors(c1, c2, c3, c4, c5);
    brush_ = GetUIBrush(c1);
    if (m_hWnd) {
        SetBkColor(c1);
        SetTextColor(c2);
        SetTextBkColor(c3);
    }
}

// Reads from the native control, not from the values given to SetColors, so without a window the
// results are 0. The last two have no native counterpart and come back as 0. Any pointer may be
// null.
void CUIKWinListCtrl::GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5) {
    if (c1) *c1 = m_hWnd ? GetBkColor() : 0;
    if (c2) *c2 = m_hWnd ? GetTextColor() : 0;
    if (c3) *c3 = m_hWnd ? GetTextBkColor() : 0;
    if (c4) *c4 = 0;
    if (c5) *c5 = 0;
}

LRESULT CUIKWinListCtrl::OnCustomDraw(NMLVCUSTOMDRAW* cd) {
    if (!cd) return CDRF_DODEFAULT;
    // Asks the control to notify again for each item. Without this answer the item stage below
    // would not arrive and the item colors would not be applied.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        cd->clrText = GetColor(2);
        cd->clrTextBk = GetColor(3);
        return (cd->nmcd.uItemState & (CDIS_SELECTED | CDIS_FOCUS)) ? CDRF_NEWFONT : CDRF_DODEFAULT;
    }
    return CDRF_DODEFAULT;
}

HBRUSH CUIKWinListCtrl::CtlColor(CDC* dc, UINT) {
    dc->SetTextColor(GetColor(2));
    dc->SetBkColor(GetColor(3));
    return brush_ ? static_cast<HBRUSH>(brush_->GetSafeHandle()) : nullptr;
}

// MFC hands the parent's WM_NOTIFY back to the control here. TRUE marks custom draw as handled,
// with the draw code passed through result; everything else takes the normal MFC route.
BOOL CUIKWinListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
        LRESULT r = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        if (result) *result = r;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CUIKWinListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    UINT id = m_hWnd ? static_cast<UINT>(::GetDlgCtrlID(m_hWnd)) : 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Stored before the parent is told, so a CUIKWM_ACTIVATE handler can already call
        // GetClickedItem. The list's own handling runs after the switch, so the selection may
        // still be the old one at that moment. A press on blank space stores -1.
        hitItem_ = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (message == WM_LBUTTONDOWN && parent) ::SendMessage(parent, CUIKWM_ACTIVATE, id, 0);
        break;
    case WM_LBUTTONUP:
        if (parent) ::SendMessage(parent, CUIKWM_CLICK, id, 0);
        break;
    case WM_KEYDOWN:
        if (parent) {
            ::SendMessage(parent, WM_KEYDOWN, wParam, lParam);
            // The parent hears of a key twice: as the plain WM_KEYDOWN above and as an NM_KEYDOWN
            // notification. The structure lives on the stack, which is enough because SendMessage
            // returns only after the parent has handled it.
            NMKEY nm{};
            nm.hdr.hwndFrom = m_hWnd;
            nm.hdr.idFrom = id;
            nm.hdr.code = static_cast<UINT>(NM_KEYDOWN);
            nm.nVKey = static_cast<UINT>(wParam);
            nm.uFlags = static_cast<UINT>(lParam);
            ::SendMessage(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
        }
        break;
    case CUIKWM_CUSTOMDRAW:
        return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        CRect client;
        GetClientRect(&client);
        if (dc) dc->FillSolidRect(&client, GetColor(1));
        // Nonzero tells Windows that the background is done, and returning here keeps the list
        // from erasing it again in its own color.
        return 1;
    }
    default:
        break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CUIKListCtrl

CUIKListCtrl::CUIKListCtrl(const RECT& rect, DWORD color, CUIKWindow* parent, UINT id) : color_(color) {
    SetClassID(UIK_CLASS_LISTCTRL);
    window_ = new CUIKWinListCtrl;
    window_->SetOwnerWrapper(this);
    SetCuikControl(window_);
    CWnd* p = parent ? parent->GetWnd() : nullptr;
    // LVS_SHAREIMAGELISTS keeps the control from destroying its image lists along with itself. The
    // own lists are freed by this class, and lists given to SetImageLists stay with their owner.
    DWORD style = WS_CHILD | WS_VISIBLE | LVS_LIST | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | LVS_SHAREIMAGELISTS |
                  LVS_AUTOARRANGE;
    // A null parent or a failed Create only shows a message. The object lives on without a window
    // handle, which is why later methods check GetSafeHwnd.
    if (!p || !window_->Create(style, rect, p, id))
        UIMessageBox("CUIKListCtrl::CUIKListCtrl create failed", nullptr, MB_OK);
}

// The order matters: the lists are detached while the window still exists, then deleted, and only
// then does the window go. The base class pointer is cleared last so that it does not keep the
// deleted window.
CUIKListCtrl::~CUIKListCtrl() {
    if (window_->GetSafeHwnd())
        for (int which : {LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE}) window_->SetImageList(nullptr, which);
    ownSmall_.DeleteImageList();
    ownNormal_.DeleteImageList();
    delete window_;
    window_ = nullptr;
    SetCuikControl(nullptr);
}

int CUIKListCtrl::InsertItem(int index, const CUIKString& text, int image, DWORD data) {
    return InsertItem(index, text.GetString(), image, data);
}

// An image of -1 leaves LVIF_IMAGE out of the mask, so no image is set. In a sorted list the
// control chooses the position by text, so use the returned index rather than the one passed in;
// -1 means failure.
int CUIKListCtrl::InsertItem(int index, const char* text, int image, DWORD data) {
    // The data goes in with the item: lists are filled by the thousand.
    UINT mask = LVIF_TEXT | LVIF_PARAM | (image != -1 ? LVIF_IMAGE : 0);
    return window_->InsertItem(mask, index, text, 0, 0, image, static_cast<LPARAM>(data));
}

// Walks the items from the top and returns the first whose data matches, so among duplicates the
// lowest index wins. The cost grows with the length of the list.
int CUIKListCtrl::FindItem(DWORD data) {
    for (int i = window_->GetNextItem(-1, LVNI_ALL); i >= 0; i = window_->GetNextItem(i, LVNI_ALL))
        if (static_cast<DWORD>(window_->GetItemData(i)) == data) return i;
    return -1;
}

// Returns -1 for an empty list, -23 when nothing matches or the deletion fails, and 0 on success.
int CUIKListCtrl::DeleteItemByData(DWORD data) {
    if (window_->GetItemCount() == 0) return -1;
    int i = FindItem(data);
    if (i < 0 || !window_->DeleteItem(i)) return -23;
    return 0;
}

// Compares the whole text of column 0, case included: with "Door" and "door" in the list, "door"
// removes only the second. It returns right after one deletion, so the walk never continues over
// shifted indexes.
int CUIKListCtrl::DeleteItemByText(const CUIKString& text) {
    if (window_->GetItemCount() == 0) return -1;
    for (int i = window_->GetNextItem(-1, LVNI_ALL); i >= 0; i = window_->GetNextItem(i, LVNI_ALL))
        if (std::strcmp(window_->GetItemText(i, 0).GetString(), text.GetString()) == 0)
            return window_->DeleteItem(i) ? 0 : -23;
    return -23;
}

int CUIKListCtrl::DeleteItem(int index) { return window_->DeleteItem(index) ? 0 : -23; }

// Drops the images as well as the items. Image indexes handed out earlier are void afterwards, and
// the next add builds new own lists. Lists supplied by a caller are detached but not deleted.
int CUIKListCtrl::Clear() {
    window_->DeleteAllItems();
    for (int which : {LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE}) window_->SetImageList(nullptr, which);
    ownSmall_.DeleteImageList();
    ownNormal_.DeleteImageList();
    return 0;
}

int CUIKListCtrl::GetItemCount() { return window_->GetItemCount(); }
DWORD CUIKListCtrl::GetItemData(int index) { return static_cast<DWORD>(window_->GetItemData(index)); }

CString* CUIKListCtrl::GetItemText(CString* out, int index, int subitem) {
    if (out) *out = window_->GetItemText(index, subitem);
    return out;
}

void CUIKListCtrl::SetItemText(int index, const char* text) { window_->SetItemText(index, 0, text); }
int CUIKListCtrl::GetSelectedCount() { return static_cast<int>(window_->GetSelectedCount()); }

// Writes the selected indexes in ascending order: with rows 1 and 4 selected, out[0] is 1 and
// out[1] is 4. The array needs room for GetSelectedCount() entries, and that call also tells how
// many were written, since the return value does not.
int CUIKListCtrl::GetSelectedItems(int* out) {
    if (!out) return 0;
    int n = 0;
    for (int i = 0; i < window_->GetItemCount(); ++i)
        if (window_->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) out[n++] = i;
    return 0;
}

// Makes the selection exactly the given set: {1, 3} in a list of five selects those two and
// deselects 0, 2 and 4. A zero count or null array deselects everything, and indexes out of range
// are ignored. A failure yields -1, but the remaining items are still processed.
int CUIKListCtrl::SelectItems(int count, const int* indexes) {
    int result = 0;
    for (int i = 0; i < window_->GetItemCount(); ++i) {
        bool chosen = false;
        for (int k = 0; k < count && indexes; ++k)
            if (indexes[k] == i) chosen = true;
        if (!window_->SetItemState(i, chosen ? LVIS_SELECTED : 0, LVIS_SELECTED)) result = -1;
    }
    return result;
}

int CUIKListCtrl::SetItemSelected(int index, BOOL selected) {
    if (index < 0 || index >= window_->GetItemCount()) return UIKResult::NothingDone;
    return window_->SetItemState(index, selected ? LVIS_SELECTED : 0, LVIS_SELECTED) ? 0 : -1;
}

// The result is the LVIS_SELECTED bit, which is 2 and not 1, so test it for nonzero.
int CUIKListCtrl::IsItemSelected(int index) {
    if (index < 0 || index >= window_->GetItemCount()) return 0;
    return static_cast<int>(window_->GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED);
}

void CUIKListCtrl::DeselectAll() {
    for (int i = 0; i < window_->GetItemCount(); ++i) window_->SetItemState(i, 0, LVIS_SELECTED);
}

int CUIKListCtrl::GetClickedItem(int* index, CUIKString* text, DWORD* data) {
    int hit = window_->GetHitItem();
    // The hit dates from the last button press and the list may have shrunk since: a stored 4 with
    // three items left counts as no hit. In that case data is left untouched.
    if (hit < 0 || hit >= window_->GetItemCount()) {
        if (index) *index = -1;
        if (text) *text = CUIKString("");
        return -23;
    }
    if (index) *index = hit;
    if (text) *text = CUIKString(window_->GetItemText(hit, 0).GetString());
    if (data) *data = static_cast<DWORD>(window_->GetItemData(hit));
    return 0;
}

CImageList* CUIKListCtrl::CreateDragImage(int index) {
    // -1 stands for the item under the mouse. The cursor position is in screen coordinates and
    // must be converted before the hit test; over blank space the index stays -1 and the range
    // check returns null.
    if (index == -1) {
        POINT p;
        ::GetCursorPos(&p);
        window_->ScreenToClient(&p);
        index = window_->HitTest(CPoint(p));
    }
    if (index < 0 || index >= window_->GetItemCount()) return nullptr;
    POINT upperLeft{0, 0};
    // MFC allocates this image list, and the caller must delete it.
    CImageList* list = window_->CreateDragImage(index, &upperLeft);
    if (list) list->SetBkColor(CLR_NONE);
    return list;
}

CBitmap* CUIKListCtrl::GetItemBitmap(int index) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    if (!window_->GetItem(&item)) return nullptr;
    CImageList* list = nullptr;
    // The first list that exists is used, in the order state, normal, small. It also decides the
    // size of the bitmap.
    for (int which : {LVSIL_STATE, LVSIL_NORMAL, LVSIL_SMALL})
        if (!list) list = window_->GetImageList(which);
    if (!list) return nullptr;
    int w = 0, h = 0;
    ImageList_GetIconSize(list->GetSafeHandle(), &w, &h);
    CDC* screen = window_->GetDC();
    if (!screen) {
        PrintStatus(kResourcesLow, 1);
        return nullptr;
    }
    auto* bitmap = new CBitmap;
    bitmap->CreateCompatibleBitmap(screen, w, h);
    CDC mem;
    mem.CreateCompatibleDC(screen);
    CBitmap* old = mem.SelectObject(bitmap);
    // A new bitmap has undefined contents and masked images leave their transparent pixels
    // undrawn, so the gray (200 in each channel) has to be laid down first.
    mem.FillSolidRect(0, 0, w, h, 0xC8C8C8);
    list->Draw(&mem, item.iImage, POINT{0, 0}, ILD_NORMAL);
    // The bitmap must leave the memory DC before it is handed out, as a bitmap can be selected
    // into only one DC at a time. The caller owns it and deletes it.
    if (old) mem.SelectObject(old);
    window_->ReleaseDC(screen);
    return bitmap;
}

// Both lists are needed: if either is null, the control goes back to the own lists, or to none
// where they have not been created. Supplied lists are not copied, so they must outlive their use
// here.
int CUIKListCtrl::SetImageLists(CImageList* normal, CImageList* small) {
    if (normal && small) {
        window_->SetImageList(normal, LVSIL_NORMAL);
        window_->SetImageList(small, LVSIL_SMALL);
        external_ = 1;
    } else {
        window_->SetImageList(ownNormal_.GetSafeHandle() ? &ownNormal_ : nullptr, LVSIL_NORMAL);
        window_->SetImageList(ownSmall_.GetSafeHandle() ? &ownSmall_ : nullptr, LVSIL_SMALL);
        external_ = 0;
    }
    return 0;
}

void CUIKListCtrl::MakeIconLists() {
    // Creates a list only where the control has none, so when a caller's lists are installed, new
    // icons are added to those.
    if (!window_->GetImageList(LVSIL_NORMAL) && !ownNormal_.GetSafeHandle()) {
        int size = LargeIconSize();
        ownNormal_.Create(size, size, IconListFlags(), 20, 10);
        ownNormal_.SetBkColor(CLR_NONE);
        window_->SetImageList(&ownNormal_, LVSIL_NORMAL);
    }
    if (!window_->GetImageList(LVSIL_SMALL) && !ownSmall_.GetSafeHandle()) {
        ownSmall_.Create(16, 16, IconListFlags(), 20, 10);
        ownSmall_.SetBkColor(CLR_NONE);
        window_->SetImageList(&ownSmall_, LVSIL_SMALL);
    }
}

// Which is 0 for the normal list, 1 for the small one and 2 for both. With 2 the normal list's
// index is returned, yet an item uses one index for both views, so the lists should grow together:
// with 4 normal and 3 small images, the call returns 4 while the small image sits at 3.
int CUIKListCtrl::AddToLists(int which, const std::function<int(CImageList*)>& add) {
    CImageList* normal = window_->GetImageList(LVSIL_NORMAL);
    CImageList* small = window_->GetImageList(LVSIL_SMALL);
    switch (which) {
    case 0:
        return normal ? add(normal) : -1;
    case 1:
        return small ? add(small) : -1;
    case 2: {
        int r = normal ? add(normal) : -1;
        if (small) add(small);
        return r;
    }
    default:
        return -1;
    }
}

int CUIKListCtrl::AddIcon(UINT iconId, int which) {
    if (which < 0 || which > 2) return -1;
    MakeIconLists();
    // LoadIcon returns a shared icon, so it is not destroyed here.
    HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(iconId));
    if (!icon) return -1;
    return AddToLists(which, [icon](CImageList* l) { return l->Add(icon); });
}

int CUIKListCtrl::AddIconHandle(HICON icon) {
    MakeIconLists();
    return AddToLists(2, [icon](CImageList* l) { return l->Add(icon); });
}

int CUIKListCtrl::AddBitmap(UINT bitmapId, int which) {
    if (which < 0 || which > 2) return -1;
    if (!window_->GetImageList(LVSIL_NORMAL) && !ownNormal_.GetSafeHandle()) {
        // Creating the list from the resource already loads its images, cut into pieces of the
        // icon width, with black as the transparent color. AddToLists then appends the bitmap
        // again, so for a single-image bitmap the first call returns 1, not 0.
        ownNormal_.Create(bitmapId, LargeIconSize(), 10, 0x000000);
        window_->SetImageList(&ownNormal_, LVSIL_NORMAL);
    }
    if (!window_->GetImageList(LVSIL_SMALL) && !ownSmall_.GetSafeHandle()) {
        ownSmall_.Create(bitmapId, 16, 10, 0x000000);
        window_->SetImageList(&ownSmall_, LVSIL_SMALL);
    }
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId)) return -1;
    return AddToLists(which, [&bitmap](CImageList* l) { return l->Add(&bitmap, static_cast<COLORREF>(0)); });
}

// Takes the same steps as AddBitmap with the resource looked up by name; a change to one usually
// belongs in the other.
int CUIKListCtrl::AddBitmapByName(const CUIKString& name, int which) {
    if (which < 0 || which > 2) return -1;
    if (!window_->GetImageList(LVSIL_NORMAL) && !ownNormal_.GetSafeHandle()) {
        ownNormal_.Create(name.GetString(), LargeIconSize(), 10, 0x000000);
        window_->SetImageList(&ownNormal_, LVSIL_NORMAL);
    }
    if (!window_->GetImageList(LVSIL_SMALL) && !ownSmall_.GetSafeHandle()) {
        ownSmall_.Create(name.GetString(), 16, 10, 0x000000);
        window_->SetImageList(&ownSmall_, LVSIL_SMALL);
    }
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(name.GetString())) return -1;
    return AddToLists(which, [&bitmap](CImageList* l) { return l->Add(&bitmap, static_cast<COLORREF>(0)); });
}

void CUIKListCtrl::SetType(DWORD type, DWORD set, DWORD clear) {
    if (!window_->GetSafeHwnd()) return;
    DWORD style = window_->GetStyle();
    // The type bits must be cleared first: LVS_ICON is 0, so OR alone could never leave list view,
    // whose value is 3. Bits in set are applied last and win over clear.
    style = (style & ~(LVS_TYPEMASK | clear)) | type | set;
    ::SetWindowLong(window_->GetSafeHwnd(), GWL_STYLE, static_cast<LONG>(style));
    // Moves and resizes nothing; SWP_FRAMECHANGED makes Windows take up the style just written.
    window_->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    window_->Invalidate();
}

void CUIKListCtrl::SetIconView() { SetType(LVS_ICON, LVS_SHOWSELALWAYS, LVS_SORTASCENDING | LVS_AUTOARRANGE); }
void CUIKListCtrl::SetSortedListView() { SetType(LVS_LIST, LVS_SORTASCENDING | LVS_AUTOARRANGE, 0); }
void CUIKListCtrl::SetSortedIconView() { SetType(LVS_ICON, LVS_SORTASCENDING | LVS_AUTOARRANGE, 0); }
void CUIKListCtrl::SetSortedReportView() { SetType(LVS_REPORT, LVS_SORTASCENDING | LVS_AUTOARRANGE, 0); }

void CUIKListCtrl::SetUnsorted() {
    if (!window_->GetSafeHwnd()) return;
    // Passes the current type back in, so only the sorting and arranging bits change. Items
    // already sorted keep their order.
    SetType(window_->GetStyle() & LVS_TYPEMASK, 0, LVS_SORTASCENDING | LVS_AUTOARRANGE);
}

void CUIKListCtrl::EnableEditLabels(BOOL enable) {
    if (!window_->GetSafeHwnd()) return;
    DWORD style = window_->GetStyle();
    style = enable ? (style | LVS_EDITLABELS) : (style & ~LVS_EDITLABELS);
    ::SetWindowLong(window_->GetSafeHwnd(), GWL_STYLE, static_cast<LONG>(style));
}

void CUIKListCtrl::EditLabel(int index) {
    if (window_->GetSafeHwnd()) window_->EditLabel(index);
}

void CUIKListCtrl::SetFocus() {
    if (window_->GetSafeHwnd()) window_->SetFocus();
}

void CUIKListCtrl::SetText(const CUIKString& text) {
    if (window_->GetSafeHwnd()) window_->SetWindowText(text.GetString());
}

// Only makes the window visible, since the native control paints itself. A hidden control stays
// hidden, and the result is 0 either way.
int CUIKListCtrl::Draw() {
    if (IsHidden() || !window_->GetSafeHwnd()) return 0;
    window_->ShowWindow(SW_SHOW);
    return 0;
}
