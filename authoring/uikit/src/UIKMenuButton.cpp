// Menu buttons.
#include "uikit/UIKMenuButton.h"

#include <algorithm>
#include <cstring>

#include "uikit/UIKApp.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKWindow.h"

// ---------------------------------------------------------------- items

void CUIKMenuButtonItem::SetText(const char* t) {
    // The item owns a heap copy of its text, so the caller may free its own. The old buffer goes
    // before the copy is made, so t must not point into this item's text. A null t leaves the item
    // without text.
    delete[] text;
    text = nullptr;
    if (!t) return;
    size_t n = std::strlen(t);
    text = new char[n + 1];
    // n + 1 takes the terminating zero along.
    std::memcpy(text, t, n + 1);
}

// Only the fields whose mask bit is set are touched, and the rest of v is ignored. With
// UIK_MBMASK_TEXT set and a null t, the text is cleared; without that bit, t is not looked at.
void CUIKMenuButtonItem::Set(DWORD mask, const char* t, const CUIKMenuButtonValues& v) {
    if (mask & UIK_MBMASK_TEXT) SetText(t);
    if (mask & UIK_MBMASK_ID) values.id = v.id;
    if (mask & UIK_MBMASK_IMAGE) values.image = v.image;
    if (mask & UIK_MBMASK_IMAGE2) values.image2 = v.image2;
    if (mask & UIK_MBMASK_NORMAL) values.normalBitmap = v.normalBitmap;
    if (mask & UIK_MBMASK_HOT) values.hotBitmap = v.hotBitmap;
    if (mask & UIK_MBMASK_CHECKED) values.checkedBitmap = v.checkedBitmap;
    if (mask & UIK_MBMASK_COLOR1) values.color1 = v.color1;
    if (mask & UIK_MBMASK_COLOR2) values.color2 = v.color2;
    if (mask & UIK_MBMASK_FONT) values.font = v.font;
    if (mask & UIK_MBMASK_FLAGS) values.flags = v.flags;
    if (mask & UIK_MBMASK_USER) values.user = v.user;
}

// Copies the text into a buffer of its own, but leaves rect alone. SelectItem relies on this: the
// button takes on an item's contents and keeps its own place in the window.
void CUIKMenuButtonItem::CopyFrom(const CUIKMenuButtonItem& other) {
    SetText(other.text);
    values = other.values;
    index = other.index;
}

// ---------------------------------------------------------------- CUIKWinMenuButton

CUIKWinMenuButton::CUIKWinMenuButton() { SetWnd(this); }

CUIKWinMenuButton::~CUIKWinMenuButton() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
    // Once the window is destroyed m_hWnd is null, and so is GetCapture() when nobody has the
    // mouse. The first test keeps those two nulls from counting as a match.
    if (::GetCapture() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    RemoveAllItems();
}

// Makes an owner-drawn child window, so its look comes from DrawItem. The text and id are put in
// current_, the entry shown while the list is closed, before the window exists.
BOOL CUIKWinMenuButton::Create(const CString& text, const RECT& rect, CWnd* parent, UINT id, const RECT&, DWORD flags) {
    flags_ = flags;
    current_.values.id = static_cast<std::int32_t>(id);
    current_.SetText(text);
    if (!CButton::Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, id)) return FALSE;
    if (CFont* font = GetUIFont(current_.values.font)) CWnd::SetFont(font, FALSE);
    CRect client;
    GetClientRect(&client);
    // A client rectangle starts at 0,0, so the right and bottom of cell_ double as the width and
    // height of one cell. ItemCell and Expand read them that way.
    cell_ = client;
    current_.rect = client;
    CRect home = client;
    MapWindowPoints(parent, &home);
    // The closed position, in the parent's coordinates. Collapse moves the window back here, so it
    // has to be taken before any Expand.
    home_ = home;
    return TRUE;
}

// OnMove does nothing without an owner, so clearing it ends hover tracking. A capture still held
// is given up at the same time, or the mouse would stay tied to this window.
void CUIKWinMenuButton::SetOwner(CUIKMenuButton* owner) {
    owner_ = owner;
    if (!owner && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// The new item belongs to the window until RemoveAllItems deletes it. Its index is its position in
// the list, which OnRelease later hands to SelectItem. Its rect is filled in by Expand or
// DrawItem.
void CUIKWinMenuButton::AddItem(const char* text, const CUIKMenuButtonValues& v) {
    auto* item = new CUIKMenuButtonItem;
    item->SetText(text);
    item->values = v;
    item->index = static_cast<int>(items_.size());
    items_.push_back(item);
}

void CUIKWinMenuButton::SetItem(int index, DWORD mask, const char* text, const CUIKMenuButtonValues& v) {
    if (index < 0 || index >= GetItemCount()) return;
    items_[static_cast<size_t>(index)]->Set(mask, text, v);
}

void CUIKWinMenuButton::SetCurrentItem(DWORD mask, const char* text, const CUIKMenuButtonValues& v) {
    current_.Set(mask, text, v);
}

// Layout takes right and bottom as cell width and height. The window is neither moved nor redrawn
// here.
void CUIKWinMenuButton::SetCellRect(int left, int top, int right, int bottom) {
    cell_ = RECT{left, top, right, bottom};
}

// The pointer stays the window's property and is good until RemoveAllItems. An index outside the
// list gives null.
const CUIKMenuButtonItem* CUIKWinMenuButton::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Copies the item into current_ instead of pointing at it, so the button still shows the choice
// after the list is emptied.
int CUIKWinMenuButton::SelectItem(int index) {
    if (index < 0 || index >= GetItemCount()) return UIKResult::NothingDone;
    current_.CopyFrom(*items_[static_cast<size_t>(index)]);
    current_.index = index;
    Redraw();
    return 0;
}

void CUIKWinMenuButton::SetCheck(int check) {
    if (check == checked_) return;
    checked_ = check;
    Redraw();
}

void CUIKWinMenuButton::RemoveAllItems() {
    // hot_ may point at one of the items about to be deleted, so it is dropped first. current_ is
    // a member and outlives the list, so a hot button stays hot.
    if (hot_ != &current_) hot_ = nullptr;
    for (CUIKMenuButtonItem* i : items_) delete i;
    items_.clear();
}

UINT CUIKWinMenuButton::ControlId() const { return m_hWnd ? static_cast<UINT>(::GetDlgCtrlID(m_hWnd)) : 0; }

// If several direction flags are set, the first in the order below, above, left, right wins. With
// none the result is 0: ItemCell then gives empty rectangles and Expand does not grow the window.
DWORD CUIKWinMenuButton::Direction() const {
    for (DWORD d : {UIK_MENUBUTTON_BELOW, UIK_MENUBUTTON_ABOVE, UIK_MENUBUTTON_LEFT, UIK_MENUBUTTON_RIGHT})
        if (flags_ & d) return d;
    return 0;
}

// Gives the place of item i in the client area of the expanded window. With an 80 by 20 cell and
// the list below, item 0 is at 0,20 to 80,40, since the button itself keeps the first 20 rows.
// With the list above, item 0 starts at row 0 and the button comes after the last item.
void CUIKWinMenuButton::ItemCell(int i, RECT* r) const {
    int w = cell_.right, h = cell_.bottom;
    switch (Direction()) {
    case UIK_MENUBUTTON_BELOW:
        *r = RECT{0, (i + 1) * h, w, (i + 2) * h};
        break;
    case UIK_MENUBUTTON_ABOVE:
        *r = RECT{0, i * h, w, (i + 1) * h};
        break;
    case UIK_MENUBUTTON_LEFT:
        *r = RECT{i * w, 0, (i + 1) * w, h};
        break;
    case UIK_MENUBUTTON_RIGHT:
        *r = RECT{(i + 1) * w, 0, (i + 2) * w, h};
        break;
    default:
        *r = RECT{0, 0, 0, 0};
        break;
    }
}

// The list is no separate popup: this same window grows to hold the button and its n items.
// Growing up or left moves the client origin, so current_.rect is shifted by the same amount to
// keep the button still on screen. With three 20-high items above a button at rows 100 to 120 of
// the parent, the window becomes 40 to 120 and the button is drawn at client rows 60 to 80.
void CUIKWinMenuButton::Expand() {
    CWnd* parent = GetParent();
    if (!parent) return;
    int w = cell_.right, h = cell_.bottom, n = GetItemCount();
    CRect r;
    GetWindowRect(&r);
    // MoveWindow on a child takes parent coordinates, while GetWindowRect gives screen ones.
    parent->ScreenToClient(&r);
    CRect to = r;
    switch (Direction()) {
    case UIK_MENUBUTTON_BELOW:
        to = CRect(r.left, r.top, std::max(static_cast<int>(r.right), w), r.bottom + n * h);
        break;
    case UIK_MENUBUTTON_ABOVE:
        to = CRect(r.left, r.top - n * h, std::max(static_cast<int>(r.right), w), r.bottom);
        OffsetRect(&current_.rect, 0, n * h);
        break;
    case UIK_MENUBUTTON_LEFT:
        to = CRect(r.left - n * w, r.top, r.right, r.bottom);
        OffsetRect(&current_.rect, n * w, 0);
        break;
    case UIK_MENUBUTTON_RIGHT:
        to = CRect(r.left, r.top, r.right + n * w, r.bottom);
        break;
    default:
        break;
    }
    // HitTest reads these rectangles as soon as expanded_ is set.
    for (int i = 0; i < n; ++i) ItemCell(i, &items_[static_cast<size_t>(i)]->rect);
    MoveWindow(&to, TRUE);
    expanded_ = 1;
    // Mouse moves and the release must reach this window even when the pointer leaves it.
    SetCapture();
    ShowWindow(SW_SHOW);
}

void CUIKWinMenuButton::Collapse() {
    // Undoes the shift Expand gave the button when the list opened above or to the left.
    current_.rect = cell_;
    MoveWindow(&home_, TRUE);
    expanded_ = 0;
    Redraw();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// The button is tested first and can be hit in either state. The items count only while expanded,
// because their rectangles stay behind from the last time the list was open.
CUIKMenuButtonItem* CUIKWinMenuButton::HitTest(POINT p) {
    if (::PtInRect(&current_.rect, p)) return &current_;
    if (!expanded_) return nullptr;
    for (CUIKMenuButtonItem* i : items_)
        if (::PtInRect(&i->rect, p)) return i;
    return nullptr;
}

void CUIKWinMenuButton::Redraw() {
    // RDW_UPDATENOW paints before the call returns, so callers set their state first and redraw
    // last.
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CUIKWinMenuButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    // A paint draws on the paint message's DC: what it draws shows when
    // the paint ends, whole.
    CDC* paint = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    DrawCuikItem(&current_, paint);
    if (expanded_)
        for (int i = 0; i < GetItemCount(); ++i) {
            // The places are worked out again at each paint, so an item added while the list is
            // open also gets one.
            ItemCell(i, &items_[static_cast<size_t>(i)]->rect);
            DrawCuikItem(items_[static_cast<size_t>(i)], paint);
        }
}

// Draws one entry, with left moving along past the image and the text to where the bitmap goes. A
// null paint means a call from outside a paint, as in OnMove, and the DC is then fetched and
// released here. A null item is allowed, since nothing may be under the pointer.
void CUIKWinMenuButton::DrawCuikItem(CUIKMenuButtonItem* item, CDC* paint) {
    if (!m_hWnd || !item) return;
    CDC* dc = paint ? paint : GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    CFont* oldFont = dc->SelectObject(GetUIFont(current_.values.font));
    if (!oldFont) ReportSelectFailure("SelectObject, CUIKWinMenuButton::DrawCuikItem");
    CRect r(item->rect);
    if (CBrush* b = GetBackgroundBrush()) dc->FillRect(&r, b);
    bool hot = item == hot_;
    dc->SetTextColor(GetColor(hot ? 4 : 2));
    dc->SetBkColor(GetColor(hot ? 5 : 3));
    int left = r.left;
    if (flags_ & UIK_MENUBUTTON_IMAGE) {
        if (CImageList* list = GetSmallImageList()) {
            int iw = 0, ih = 0;
            ImageList_GetIconSize(list->GetSafeHandle(), &iw, &ih);
            // The image is centred in the height of the row: 16 high in a row of 20, it starts 2
            // down.
            list->Draw(dc, current_.values.image, POINT{r.left, r.top + (r.Height() - ih) / 2}, ILD_FOCUS);
            left = r.left + iw;
        }
    }
    if (flags_ & UIK_MENUBUTTON_TEXT) {
        CString text(item->text ? item->text : "");
        CRect tr(left, r.top, r.right, r.bottom);
        // The comparison asks for all bits of the flag, not just one of them.
        if ((flags_ & UIK_MENUBUTTON_CENTER) == UIK_MENUBUTTON_CENTER) {
            CRect measure(0, 0, 0, 0);
            dc->DrawText(text, &measure, DT_CALCRECT);
            // Text 30 wide in a cell of 80 starts 25 in and ends at 55. Text wider than the cell
            // would give a negative offset; the maximum with 0 starts it at the left edge instead,
            // and the minimum below cuts it off at the right edge.
            int x = r.left + std::max(0, (r.Width() - measure.Width()) / 2);
            int y = r.top + std::max(0, (r.Height() - measure.Height()) / 2);
            tr = CRect(x, y, std::min(static_cast<int>(r.right), x + measure.Width()),
                       std::min(static_cast<int>(r.bottom), y + measure.Height()));
        }
        dc->DrawText(text, &tr, 0);
        left = tr.right;
    }
    if (flags_ & UIK_MENUBUTTON_BITMAP) {
        std::uint32_t id = item->values.normalBitmap;
        // A checked button shows its checked bitmap even while hot. List items have no checked
        // state.
        if (item == &current_ && checked_)
            id = item->values.checkedBitmap;
        else if (hot)
            id = item->values.hotBitmap;
        // Both 0 and 0xFFFFFFFF stand for no bitmap.
        if (id != 0 && id != 0xFFFFFFFF) {
            if (CBitmap* bitmap = GetUIBitmap(id)) {
                BITMAP info{};
                bitmap->GetBitmap(&info);
                CDC mem;
                mem.CreateCompatibleDC(dc);
                CBitmap* old = mem.SelectObject(bitmap);
                if (!old) ReportSelectFailure("SelectObject, CUIKWinMenuButton::DrawCuikItem 2");
                dc->BitBlt(left, r.top, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
                // The bitmap has to leave the memory DC before it is released, as GDI does not
                // delete a bitmap that is still selected.
                if (old) mem.SelectObject(old);
                ReleaseUIBitmap(id);
            }
        }
    }
    // The frame goes round the whole expanded window, so a closed button has none.
    if ((flags_ & UIK_MENUBUTTON_FRAME) && expanded_) {
        CRect client;
        GetClientRect(&client);
        if (CBrush* black = GetUIBrush(GetUIColor(7))) dc->FrameRect(&client, black);
    }
    if (oldFont) dc->SelectObject(oldFont);
    // Nothing repaints over the drawn flyout.
    ValidateRect(&r);
    CUIKAppServices* app = GetUIKApp();
    CWnd* parents[2] = {GetParent(), app ? app->GetMainFrameWnd() : nullptr};
    for (CWnd* p : parents)
        if (p && p->GetSafeHwnd()) {
            // The mapping changes the rectangle in place, so each parent starts from a fresh copy
            // of r.
            CRect mapped = r;
            MapWindowPoints(p, &mapped);
            p->ValidateRect(&mapped);
        }
    // Only a DC fetched here is released; the paint's own DC belongs to the paint.
    if (!paint) ReleaseDC(dc);
}

// Starts the hold timer. If it fires before the release, WM_TIMER opens the list; a shorter press
// is a plain click.
void CUIKWinMenuButton::OnPress() {
    timer_ = ::SetTimer(m_hWnd, GetTimerId(), static_cast<UINT>(holdDelay_), nullptr);
    SetCapture();
}

// Takes the choice, tells the parent, then closes the list. The hit test must come before
// Collapse, which clears expanded_ and moves the button's rectangle. A hit on the button toggles
// the check, a hit on an item sets it. Members are used after the parent has handled WM_COMMAND,
// so its handler must not delete this button.
void CUIKWinMenuButton::OnRelease(POINT p) {
    // A timer left running would open the list after the button is already up.
    if (timer_) ::KillTimer(m_hWnd, timer_);
    timer_ = 0;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (hot_ && hot_ != &current_) SelectItem(hot_->index);
    CUIKMenuButtonItem* hit = HitTest(p);
    HWND parent = ::GetParent(m_hWnd);
    if (hit == &current_) {
        checked_ = checked_ ? 0 : 1;
        if (parent) ::SendMessage(parent, WM_COMMAND, ControlId(), 0);
    } else if (hit) {
        checked_ = 1;
        if (parent) ::SendMessage(parent, WM_COMMAND, ControlId(), 0);
    }
    if (expanded_) Collapse();
    hot_ = nullptr;
    Redraw();
}

// Keeps hot_ on the entry under the pointer. While the list is open only the entry left and the
// entry reached are drawn again, not the whole window.
void CUIKWinMenuButton::OnMove(UINT keys, POINT p) {
    if (!owner_) return;
    if (!hot_) {
        SetCapture();
        hot_ = HitTest(p);
        DrawCuikItem(hot_);
    } else {
        if (::GetCapture() != m_hWnd) SetCapture();
        if (expanded_) {
            CUIKMenuButtonItem* hit = HitTest(p);
            if (hit != hot_) {
                CUIKMenuButtonItem* old = hot_;
                // Changed before both draws, because DrawCuikItem picks the colours by comparing
                // with hot_.
                hot_ = hit;
                DrawCuikItem(hot_);
                DrawCuikItem(old);
            }
        } else {
            hot_ = &current_;
        }
    }
    CRect client;
    GetClientRect(&client);
    // With the mouse button up, leaving the window ends the tracking. While it is held the capture
    // stays, so a drag may leave and come back.
    if (!(keys & MK_LBUTTON) && !client.PtInRect(p)) {
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        if (CWnd* parent = GetParent()) parent->SetFocus();
        hot_ = nullptr;
        Redraw();
    }
}

LRESULT CUIKWinMenuButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and has to count as a press too.
    // Returning 0 keeps CButton from running its own press handling as well.
    case WM_LBUTTONDBLCLK:
        OnPress();
        return 0;
    case WM_LBUTTONUP:
        // The signed macros matter: under capture, a point left of or above the window has
        // negative coordinates.
        OnRelease(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        OnMove(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_TIMER:
        if (wParam == GetTimerId()) {
            // A window timer repeats until it is killed, so it is stopped after its first tick.
            if (!expanded_) Expand();
            ::KillTimer(m_hWnd, GetTimerId());
            timer_ = 0;
            return 0;
        }
        break;
    case WM_KEYUP:
        // The parent gets the control id in the place where the key code normally is.
        if (parent) ::SendMessage(parent, WM_KEYUP, ControlId(), 0);
        break;
    case WM_CHAR:
        // Tab asks the parent to validate this control first, then to move the focus, backwards if
        // Shift is down.
        if (wParam == VK_TAB && parent) {
            ::SendMessage(parent, CUIKWM_VALIDATE, ControlId(), 0);
            ::SendMessage(parent, ::GetKeyState(VK_SHIFT) < 0 ? CUIKWM_TABPREV : CUIKWM_TABNEXT, ControlId(),
                          reinterpret_cast<LPARAM>(this));
            return 0;
        }
        break;
    case CUIKWM_TABPREV:
        if (lParam) SetFocus();
        return 0;
    case WM_DESTROY:
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        break;
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CUIKMenuButton

CUIKMenuButton::CUIKMenuButton() {
    SetClassID(UIK_CLASS_MENUBUTTON);
    window_ = new CUIKWinMenuButton;
    window_->SetOwner(this);
    window_->SetOwnerWrapper(this);
    SetCuikControl(window_);
}

CUIKMenuButton::~CUIKMenuButton() {
    // The owner is cleared first, so messages that arrive while the window is being destroyed no
    // longer run the hover code.
    window_->SetOwner(nullptr);
    delete window_;
    window_ = nullptr;
    SetCuikControl(nullptr);
}

// The last two arguments are not used. No parent gives NothingDone, a window that cannot be
// created gives -1.
int CUIKMenuButton::Create(const CString& text, const RECT& rect, CWnd* parent, UINT id, int, int) {
    if (!parent) return UIKResult::NothingDone;
    return window_->Create(text, rect, parent, id, rect, 0x1011) ? 0 : -1;
}

int CUIKMenuButton::Create(const CString& text, const RECT& rect, CUIKWindow* parent, UINT id, int a, int b) {
    // A null wrapper becomes a null CWnd, which the overload above turns down.
    return Create(text, rect, parent ? static_cast<CWnd*>(parent->GetWnd()) : nullptr, id, a, b);
}

int CUIKMenuButton::Create(const CString& text, const RECT& rect, CUIKFrame* parent, UINT id, int a, int b) {
    return Create(text, rect, parent ? static_cast<CWnd*>(parent->GetWinFrame()) : nullptr, id, a, b);
}

int CUIKMenuButton::AddItem(const char* text, const CUIKMenuButtonValues& values) {
    window_->AddItem(text, values);
    return 0;
}

int CUIKMenuButton::SetItem(int index, DWORD mask, const char* text, const CUIKMenuButtonValues& values) {
    // An index outside the list is ignored by the window, and the result is still 0.
    window_->SetItem(index, mask, text, values);
    return 0;
}

int CUIKMenuButton::SetCurrentItem(DWORD mask, const char* text, const CUIKMenuButtonValues& values) {
    window_->SetCurrentItem(mask, text, values);
    return 0;
}

int CUIKMenuButton::SetCellRect(int left, int top, int right, int bottom) {
    window_->SetCellRect(left, top, right, bottom);
    return 0;
}

void CUIKMenuButton::SetFlags(DWORD flags) { window_->SetFlags(flags); }

int CUIKMenuButton::SelectItem(int index) {
    // Items may be added before Create, but choosing one needs the window.
    if (!window_->GetSafeHwnd()) return UIKResult::NothingDone;
    return window_->SelectItem(index);
}

int CUIKMenuButton::GetSelectedItem() { return window_->GetSafeHwnd() ? window_->GetSelectedItem() : -1; }
void CUIKMenuButton::SetCheck(int check) { window_->SetCheck(check); }
int CUIKMenuButton::GetCheck() { return window_->GetSafeHwnd() ? window_->GetCheck() : -1; }
// Reads 0 until the window exists, even if items have already been added.
int CUIKMenuButton::GetItemCount() { return window_->GetSafeHwnd() ? window_->GetItemCount() : 0; }
void CUIKMenuButton::RemoveAllItems() { window_->RemoveAllItems(); }

int CUIKMenuButton::Draw() {
    if (!window_->GetSafeHwnd()) return 0;
    // Visibility is settled first, then the window is painted at once.
    window_->ShowWindow(IsHidden() ? SW_HIDE : SW_SHOW);
    window_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}
