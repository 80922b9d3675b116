// The menu bar and the control bar.
#include "uikit/UIKMenuBar.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "UIKAppMainWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMainWindow.h"

namespace {

// Set on a sub-menu's separators by InitSubMenu: OnDrawItem then draws a line instead of text, and
// MenuChar passes the item over.
constexpr UINT kSeparatorFlag = 0x800;
// Marks the bar's last title, beyond which OnDrawItem paints the rest of the bar.
constexpr UINT kLastTopFlag = 0x1;
// The room left of an item's text, and as much right of a title's.
constexpr int kTextMargin = 5;

// A menu title's width: its text as drawn (the '&' marks no letter) in the
// bar's font, with a margin on each side, so the last letter stays whole.
int TitleWidth(CDC* dc, const CString& text) {
    CRect measure(0, 0, 0, 0);
    dc->DrawText(text, &measure, DT_CALCRECT | DT_SINGLELINE);
    return measure.Width() + 2 * kTextMargin;
}

CWnd* MainFrameWnd() {
    CUIKAppServices* app = GetUIKApp();
    return app ? app->GetMainFrameWnd() : nullptr;
}

// A menu item's text, "" for none.
CString ItemText(HMENU menu, int position) {
    char text[256] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return CString(text);
}

// The item the menu being tracked shows highlighted, as its last
// WM_MENUSELECT told: letters shared by several items move from it to the
// next one.
struct Highlighted {
    HMENU menu = nullptr;
    int position = -1;
} gHighlighted;

// WM_MENUSELECT names an entry that opens a sub-menu by its position but a command by its id, so
// the id is looked up to get the position MenuChar compares with.
void NoteHighlighted(WPARAM wParam, LPARAM lParam) {
    auto menu = reinterpret_cast<HMENU>(lParam);
    const UINT item = LOWORD(wParam), flags = HIWORD(wParam);
    gHighlighted = Highlighted{menu, -1};
    if (!menu || flags == 0xFFFF || !(flags & MF_HILITE)) return;
    if (flags & MF_POPUP) {
        gHighlighted.position = static_cast<int>(item);
        return;
    }
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
        if (::GetMenuItemID(menu, i) == item) gHighlighted.position = i;
}

// The letter that chooses an item: the one after '&', else the first.
char ItemLetter(const CString& text) {
    // "E&xit" gives 'x', "Open" gives 'o' and an empty text gives the zero character. The casts to
    // unsigned char matter, as std::tolower may not be given a negative character value.
    const char* t = text.GetString();
    for (const char* p = t; p && *p; ++p)
        if (p[0] == '&' && p[1] && p[1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
    return t && *t ? static_cast<char>(std::tolower(static_cast<unsigned char>(*t))) : '\0';
}

// Our items are drawn by the bar, so the window system does not read their
// letters: a typed letter chooses the item it names. One item with the
// letter runs (or opens); several are highlighted in turn.
LRESULT MenuChar(WPARAM wParam, LPARAM lParam) {
    auto menu = reinterpret_cast<HMENU>(lParam);
    const char typed = static_cast<char>(std::tolower(LOWORD(wParam) & 0xFF));
    std::vector<int> matches;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        // The item data is taken to be one of our records, so an item in these menus has to carry
        // a record or nothing.
        if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) || !info.dwItemData) continue;
        const auto* rec = reinterpret_cast<const CUIKMenuItemData*>(info.dwItemData);
        if (!(rec->flags & kSeparatorFlag) && !rec->text.IsEmpty() && ItemLetter(rec->text) == typed)
            matches.push_back(i);
    }
    auto answer = [](int position, WORD action) {
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(position), action));
    };
    if (matches.empty()) return 0;
    if (matches.size() == 1) return answer(matches.front(), MNC_EXECUTE);
    const int hot = gHighlighted.menu == menu ? gHighlighted.position : -1;
    // The matches are in rising order, so this finds the next one after the highlight, and the end
    // wraps to the first: with matches 1, 4 and 6 a highlight at 4 moves to 6, and one at 6 to 1.
    // No highlight is -1, which leads to the first match.
    auto next = std::upper_bound(matches.begin(), matches.end(), hot);
    return answer(next == matches.end() ? matches.front() : *next, MNC_SELECT);
}

}  // namespace

// Changes the item's type alone, so its record and id stay. With both types set the bar draws the
// item while Windows still treats it as a separator, which cannot be chosen.
void UIKKeepOwnerDrawnSeparator(HMENU menu, UINT position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_OWNERDRAW | MFT_SEPARATOR;
    ::SetMenuItemInfoA(menu, position, TRUE, &info);
}

// ---------------------------------------------------------------- CUIKWinMenuBar

CUIKWinMenuBar::~CUIKWinMenuBar() {
    // Destroyed here, while the object is still a CUIKWinMenuBar, so that its own handlers get the
    // last messages; in the base destructor it would be too late for that.
    if (::IsWindow(m_hWnd)) DestroyWindow();
    while (!records_.IsEmpty()) delete static_cast<CUIKMenuItemData*>(records_.RemoveHead());
}

// A popup owned by parent rather than its child, since a child window cannot carry a menu. Move
// and WindowProc find the main frame again as this window's owner. The size given here is replaced
// by Move.
BOOL CUIKWinMenuBar::Create(CWnd* parent) {
    LPCSTR cls = AfxRegisterWndClass(0, theArrowCursor, nullptr, nullptr);
    if (!CreateEx(0, cls, "", WS_POPUP, 0, 0, 350, 20, parent ? parent->GetSafeHwnd() : nullptr, nullptr)) return FALSE;
    return OnInitDialog();
}

BOOL CUIKWinMenuBar::OnInitDialog() {
    menu_.LoadMenu(kUIKMainMenu);
    itemHeight_ = 20;
    InitMenu(&menu_);
    menuWidth_ = 250;
    // From here on the window owns the menu and destroys it along with itself. OnDestroy detaches
    // menu_ for that reason, or its destructor would destroy the menu a second time.
    if (menu_.GetSafeHmenu()) ::SetMenu(m_hWnd, menu_.GetSafeHmenu());
    if (CFont* font = GetUIFont(0)) SetFont(font, FALSE);
    return TRUE;
}

// The index counts in the order of conversion: a title, then its sub-menu's items, then the next
// title. A record's position counts within its own menu instead. If the first title has two plain
// items, the second title is at index 3. An index out of range gives null.
CUIKMenuItemData* CUIKWinMenuBar::GetRecord(int index) {
    if (index < 0 || index >= static_cast<int>(records_.GetCount())) return nullptr;
    POSITION pos = records_.FindIndex(index);
    return pos ? static_cast<CUIKMenuItemData*>(records_.GetAt(pos)) : nullptr;
}

// The list owns the record from here on and deletes it when the window goes.
void CUIKWinMenuBar::AddRecord(CUIKMenuItemData* record) {
    if (record) records_.AddTail(record);
}

// Takes the record out without deleting it, so the caller owns it again. A menu item that points
// to it is not changed.
int CUIKWinMenuBar::RemoveRecord(CUIKMenuItemData* record) {
    POSITION pos = record ? records_.Find(record) : nullptr;
    if (!pos) return 0;
    records_.RemoveAt(pos);
    return 1;
}

// Turns the bar's titles into owner-drawn items, each with a record as its data, and converts
// their sub-menus on the way. Needs the window, for its device context, and itemHeight_, which
// goes into the records.
void CUIKWinMenuBar::InitMenu(CMenu* menu) {
    HMENU h = menu ? menu->GetSafeHmenu() : nullptr;
    if (!h) return;
    CDC* dc = GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    CFont* old = dc->SelectObject(GetUIFont(0));
    if (!old) ReportSelectFailure("SelectObject, CUIKWinMenuBar::InitMenu");
    int count = ::GetMenuItemCount(h);
    CUIKMenuItemData* last = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* rec = new CUIKMenuItemData;
        rec->position = i;
        // Read before ModifyMenuA, which puts the record's pointer in the place of the text.
        rec->text = ItemText(h, i);
        rec->width = TitleWidth(dc, rec->text);
        rec->height = itemHeight_;
        HMENU sub = ::GetSubMenu(h, i);
        UINT flags = MF_BYPOSITION | MF_OWNERDRAW | (sub ? MF_POPUP : 0);
        ::ModifyMenuA(h, static_cast<UINT>(i), flags, sub ? reinterpret_cast<UINT_PTR>(sub) : 0,
                      reinterpret_cast<LPCSTR>(rec));
        records_.AddTail(rec);
        last = rec;
        if (sub) {
            CMenu* subMenu = CMenu::FromHandle(sub);
            // The conversion of a sub-menu takes its own DC.
            if (old) dc->SelectObject(old);
            ReleaseDC(dc);
            InitSubMenu(subMenu);
            dc = GetDC();
            if (!dc) {
                PrintStatus(kResourcesLow, 1);
                return;
            }
            // A context got anew comes with its default font, so ours is selected again for the
            // next title's width.
            old = dc->SelectObject(GetUIFont(0));
        }
    }
    if (last) last->flags |= kLastTopFlag;
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
}

// Works in two passes, as the items share the width of the widest text plus 15: a widest text of
// 120 gives 135. The context is given back before the second pass, which calls this method again
// for nested menus, so these calls do not pile up contexts. Gives the width, or 0 on failure.
int CUIKWinMenuBar::InitSubMenu(CMenu* menu) {
    HMENU h = menu ? menu->GetSafeHmenu() : nullptr;
    if (!h) return 0;
    CDC* dc = GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    CFont* old = dc->SelectObject(GetUIFont(0));
    if (!old) ReportSelectFailure("SelectObject, CUIKWinMenuBar::InitSubMenu");
    int count = ::GetMenuItemCount(h);
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, static_cast<int>(dc->GetTextExtent(ItemText(h, i)).cx));
    int width = widest + 15;
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
    for (int i = 0; i < count; ++i) {
        auto* rec = new CUIKMenuItemData;
        rec->position = i;
        rec->width = width;
        rec->text = ItemText(h, i);
        HMENU sub = ::GetSubMenu(h, i);
        UINT state = ::GetMenuState(h, static_cast<UINT>(i), MF_BYPOSITION);
        // For an entry with a sub-menu GetMenuState gives the number of its items in the high
        // byte: 8 items make 0x800, the value of MF_SEPARATOR. Testing sub first keeps such an
        // entry from passing as a separator.
        bool separator = !sub && (state & MF_SEPARATOR) != 0;
        rec->commandId = sub ? 0 : ::GetMenuItemID(h, i);
        if (separator && i > 0) {
            rec->height = 6;
            rec->flags = kSeparatorFlag;
        } else {
            rec->height = itemHeight_;
        }
        UINT flags = MF_BYPOSITION | MF_OWNERDRAW | (sub ? MF_POPUP : 0) | (state & (MF_GRAYED | MF_DISABLED));
        ::ModifyMenuA(h, static_cast<UINT>(i), flags, sub ? reinterpret_cast<UINT_PTR>(sub) : rec->commandId,
                      reinterpret_cast<LPCSTR>(rec));
        // The flags above leave out the separator type, so it has to be put back after
        // ModifyMenuA.
        if (rec->flags & kSeparatorFlag) UIKKeepOwnerDrawnSeparator(h, static_cast<UINT>(i));
        records_.AddTail(rec);
        if (sub) InitSubMenu(CMenu::FromHandle(sub));
    }
    return width;
}

void CUIKWinMenuBar::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
    if (!mis || mis->CtlType != ODT_MENU) {
        CWnd::OnMeasureItem(id, mis);
        return;
    }
    auto* rec = reinterpret_cast<CUIKMenuItemData*>(mis->itemData);
    if (!rec) return;
    mis->itemWidth = static_cast<UINT>(rec->width);
    mis->itemHeight = static_cast<UINT>(rec->height);
}

// Paints the item in a bitmap and copies it over in one go, so the black ground does not flicker
// under the text. The clip region is lifted first, as the band beyond the last title lies outside
// its item.
void CUIKWinMenuBar::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    if (!dis || dis->CtlType != ODT_MENU) {
        CWnd::OnDrawItem(id, dis);
        return;
    }
    auto* rec = reinterpret_cast<CUIKMenuItemData*>(dis->itemData);
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!rec || !dc) return;
    ::SelectClipRgn(dis->hDC, nullptr);
    COLORREF black = GetUIColor(7);
    COLORREF white = GetUIColor(0);
    CRect item(dis->rcItem);
    if (rec->flags & kLastTopFlag) {
        // The bar is black beyond its entries.
        CRect window;
        GetWindowRect(&window);
        CRect band(item.left, item.top, std::max(item.right, static_cast<LONG>(window.Width())),
                   item.top + item.Height() + 1);
        dc->FillSolidRect(&band, black);
    }
    int w = item.Width();
    int h = item.Height() + 1;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, w, h);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    if (!oldBitmap) ReportSelectFailure("SelectObject, CUIKWinMenuBar::OnDrawItem");
    CFont* oldFont = mem.SelectObject(GetUIFont(0));
    if (!oldFont) ReportSelectFailure("SelectObject, CUIKWinMenuBar::OnDrawItem 2");
    mem.FillSolidRect(0, 0, w, h, black);
    if (rec->flags & kSeparatorFlag) {
        mem.FillSolidRect(0, item.Height() / 2, w, 1, white);
    } else {
        mem.SetTextColor(white);
        mem.SetBkColor(black);
        mem.SetBkMode(OPAQUE);
        CRect text(kTextMargin, 0, w, item.Height());
        mem.DrawText(rec->text, &text, DT_VCENTER | DT_SINGLELINE);
        if (dis->itemState & ODS_SELECTED) {
            CBrush frame(white);
            CRect all(0, 0, w, item.Height());
            mem.FrameRect(&all, &frame);
        }
    }
    dc->BitBlt(item.left, item.top, w, item.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap is declared after the context and so is destroyed first. It has to be out of the
    // context by then, for GDI does not delete a bitmap that is still selected.
    if (oldFont) mem.SelectObject(oldFont);
    if (oldBitmap) mem.SelectObject(oldBitmap);
    if (dis->hwndItem && ::IsWindow(reinterpret_cast<HWND>(dis->hwndItem)))
        ::ValidateRect(reinterpret_cast<HWND>(dis->hwndItem), &item);
}

HBRUSH CUIKWinMenuBar::OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
    CWnd::OnCtlColor(dc, wnd, type);
    dc->SetBkColor(GetUIColor(7));
    dc->SetTextColor(GetUIColor(0));
    CBrush* b = GetUIBrush(GetUIColor(7));
    return b ? static_cast<HBRUSH>(b->GetSafeHandle()) : nullptr;
}

void CUIKWinMenuBar::OnDestroy() {
    while (!records_.IsEmpty()) delete static_cast<CUIKMenuItemData*>(records_.RemoveHead());
    // The menu goes with the window; the object lets go of it.
    menu_.Detach();
    CWnd::OnDestroy();
}

LRESULT CUIKWinMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam);
        if (id >= kUIKRecentFileFirst && id <= kUIKRecentFileLast) {
            if (CUIKAppServices* app = GetUIKApp()) {
                int entry = static_cast<int>(id - kUIKRecentFileFirst);
                // Unsaved work is offered a save before it is replaced.
                if (!app->AskBeforeReplacingComposition()) return 0;
                // Comes after the question, so that a refusal leaves the present work as it was.
                app->ClearAll();
                CString name(app->GetRecentFile(entry));
                if (app->LoadComposition(name)) {
                    // The level folder is the name up to its last folder
                    // separator, of either kind.
                    int cut = -1;
                    for (int i = 1; i < name.GetLength(); ++i)
                        if (name[i] == '\\' || name[i] == '/') cut = i;
                    // The separator stays on the folder's name: "a/b/c.x" has its last one at 3,
                    // and Left(4) gives "a/b/". A name with no separator after its first character
                    // leaves the level folder unchanged.
                    if (cut > 0) app->SetLevelDirectory(name.Left(cut + 1));
                } else {
                    app->RemoveRecentFile(entry);
                }
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
        // Other commands go on to the main frame, which hands them to the
        // application's command map.
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        // Sent on after the base class has had the command, and the base class's result is the one
        // returned. Ids of 0xF000 and above are not passed to the owner.
        if (id < 0xF000)
            if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::SendMessage(owner, WM_COMMAND, wParam, lParam);
        return r;
    }
    switch (message) {
    case WM_MENUSELECT:
        NoteHighlighted(wParam, lParam);
        break;
    case WM_MENUCHAR:
        return MenuChar(wParam, lParam);
    case WM_MEASUREITEM:
        OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        CRect client;
        GetClientRect(&client);
        if (dc) dc->FillSolidRect(&client, GetUIColor(7));
        return 1;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CUIKWinControlBar

CUIKWinControlBar::~CUIKWinControlBar() {
    for (CUIKButton** b : {&quit_, &minimize_, &restore_, &max_}) {
        if (*b) (*b)->Release();
        *b = nullptr;
    }
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CUIKWinControlBar::Create(CWnd* parent) {
    LPCSTR cls = AfxRegisterWndClass(0, theArrowCursor, nullptr, nullptr);
    if (!CreateEx(0, cls, "", WS_CHILD, CRect(0, 0, 434, 20), parent, 0)) return FALSE;
    return OnInitDialog();
}

BOOL CUIKWinControlBar::OnInitDialog() {
    if (CFont* font = GetUIFont(0)) SetFont(font, FALSE);
    struct ButtonLayout {
        CUIKButton** slot;
        const char* text;
        UINT id;
        CRect rect;
        UINT bitmaps[5];
    };
    const ButtonLayout buttons[] = {
        {&quit_, "Quit", kUIKQuitButton, CRect(0, 0, 16, 13), {613, 613, 614, 614, 613}},
        {&minimize_, "Minimize", kUIKMinimizeButton, CRect(30, 0, 46, 13), {697, 697, 698, 698, 697}},
        {&restore_, "Restore", kUIKRestoreButton, CRect(60, 0, 76, 13), {722, 722, 723, 723, 722}},
        {&max_, "Max", kUIKMaxButton, CRect(90, 0, 106, 13), {695, 695, 696, 696, 695}},
    };
    for (const ButtonLayout& s : buttons) {
        *s.slot = new CUIKButton(s.text, s.rect, 0, this, s.id, CUIK_BUTTON_HOTBITMAP);
        (*s.slot)->LoadBitmaps(s.bitmaps[0], s.bitmaps[1], s.bitmaps[2], s.bitmaps[3], s.bitmaps[4]);
    }
    // OnSize and ShowFrameState use the buttons unchecked and return early until this is set, so
    // it has to wait until the four exist.
    laidOut_ = TRUE;
    maximised_ = TRUE;
    CRect client;
    GetClientRect(&client);
    // Called by hand, since the size message of the creation came before there were buttons to
    // place.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    return TRUE;
}

CUIKButton* CUIKWinControlBar::GetButton(UINT id) const {
    switch (id) {
    case kUIKQuitButton:
        return quit_;
    case kUIKMinimizeButton:
        return minimize_;
    case kUIKMaxButton:
        return max_;
    case kUIKRestoreButton:
        return restore_;
    default:
        return nullptr;
    }
}

void CUIKWinControlBar::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (!laidOut_) return;
    CRect client;
    GetClientRect(&client);
    int r = client.right;
    // Placed from the right edge inward, 18 pixels apart: a client area 434 wide puts Quit at 416,
    // Restore and Max at 398 and Minimize at 380. Restore and Max share a place because
    // ShowFrameState shows one of them at a time.
    quit_->MoveWindow(r - 18, 1, r - 2, 14, TRUE);
    restore_->MoveWindow(r - 36, 1, r - 20, 14, TRUE);
    max_->MoveWindow(r - 36, 1, r - 20, 14, TRUE);
    ShowFrameState(maximised_);
    minimize_->MoveWindow(r - 54, 1, r - 38, 14, TRUE);
}

// The state is kept even before the buttons exist, and OnSize applies it. One button is hidden
// before the other is shown, as they lie in the same place.
void CUIKWinControlBar::ShowFrameState(BOOL maximised) {
    maximised_ = maximised;
    if (!laidOut_) return;
    if (maximised_) {
        max_->Hide();
        restore_->Show();
    } else {
        restore_->Hide();
        max_->Show();
    }
}

void CUIKWinControlBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetUIColor(7));
    dc.SetTextColor(GetUIColor(0));
    dc.SetBkColor(GetUIColor(7));
    CFont* old = dc.SelectObject(GetUIFont(0));
    CRect text = client;
    // Keeps the file name clear of the buttons, which begin 54 pixels from the right edge, with 21
    // to spare.
    text.right -= 75;
    dc.DrawText(theCompositionFileName, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (old) dc.SelectObject(old);
}

BOOL CUIKWinControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    CUIKAppServices* app = GetUIKApp();
    switch (LOWORD(wParam)) {
    case kUIKQuitButton:
        if (app) app->RequestExit();
        break;
    case kUIKMinimizeButton:
        if (app) app->MinimizeMainFrame();
        break;
    case kUIKMaxButton:
        ShowFrameState(TRUE);
        if (app) app->MaximizeMainFrame();
        break;
    case kUIKRestoreButton:
        ShowFrameState(FALSE);
        if (app) app->RestoreMainFrame();
        break;
    default:
        break;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CUIKWinControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) {
        CWnd* main = MainFrameWnd();
        if (!(main && main->GetSafeHwnd() && main->IsZoomed())) {
            DragMainFrame(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_LBUTTON) != 0);
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Lets the main frame be dragged by the control bar, as by a title bar. The first move with the
// button down just notes the start and takes the capture, later ones shift the frame by the
// distance since the last, and the first with the button up lets go.
void CUIKWinControlBar::DragMainFrame(int x, int y, BOOL buttonDown) {
    CUIKMainWindow* mw = MainWindow();
    if (mw && mw->IsDragging()) return;
    POINT p{x, y};
    // The bar travels with the frame, so client coordinates would not tell how far the mouse went;
    // screen ones do.
    ClientToScreen(&p);
    if (buttonDown && !dragging_) {
        dragging_ = TRUE;
        lastX_ = p.x;
        lastY_ = p.y;
        SetCapture();
        return;
    }
    if (!buttonDown && dragging_) {
        dragging_ = FALSE;
        ::ReleaseCapture();
        return;
    }
    if (!dragging_) return;
    CWnd* main = MainFrameWnd();
    if (main && main->GetSafeHwnd()) {
        CRect r;
        main->GetWindowRect(&r);
        r.OffsetRect(p.x - lastX_, p.y - lastY_);
        main->MoveWindow(&r, TRUE);
    }
    // The menu bar is a popup, not a child of the frame, so it does not move along by itself.
    if (owner_) owner_->Move(350);
    lastX_ = p.x;
    lastY_ = p.y;
}

// ---------------------------------------------------------------- CUIKMenuBar

CUIKMenuBar::CUIKMenuBar() {
    SetClassID(UIK_CLASS_MENUBAR);
    // Both objects exist for the whole life of this one, while their windows come with Create. The
    // methods below therefore test the window handles and not the pointers.
    menuBar_ = new CUIKWinMenuBar(this);
    controlBar_ = new CUIKWinControlBar(this);
}

CUIKMenuBar::~CUIKMenuBar() {
    delete menuBar_;
    delete controlBar_;
    menuBar_ = nullptr;
    controlBar_ = nullptr;
}

int CUIKMenuBar::Create(const CUIKString& name, CWnd* parent) {
    SetName(name.GetString());
    BOOL control = controlBar_->Create(parent);
    BOOL menu = menuBar_->Create(parent);
    if (control) controlBar_->SetWindowText("Control Bar");
    if (menu) menuBar_->SetWindowText("Menu Bar");
    return control && menu ? 0 : -1;
}

void CUIKMenuBar::Show() {
    // Shown without activation, as a popup could otherwise take it from the main frame.
    if (menuBar_->GetSafeHwnd()) menuBar_->ShowWindow(SW_SHOWNOACTIVATE);
    if (controlBar_->GetSafeHwnd()) controlBar_->ShowWindow(SW_SHOW);
}

void CUIKMenuBar::Hide() {
    if (menuBar_->GetSafeHwnd()) menuBar_->ShowWindow(SW_HIDE);
    if (controlBar_->GetSafeHwnd()) controlBar_->ShowWindow(SW_HIDE);
}

// Places the two bars side by side along the top of the owner's client area, 16 pixels in from the
// left. A client area 1000 wide has 984 to share: the menu bar gets 350, and the control bar 634,
// starting at 366. At 300 the menu bar is cut to 284 and the control bar gets 0.
void CUIKMenuBar::Move(int width) {
    if (!menuBar_->GetSafeHwnd()) return;
    HWND owner = ::GetWindow(menuBar_->GetSafeHwnd(), GW_OWNER);
    if (!owner) return;
    RECT p;
    ::GetClientRect(owner, &p);
    int avail = (p.right - p.left) - 16;
    int w = std::min(width, avail);
    POINT at{p.left + 16, p.top};
    ::ClientToScreen(owner, &at);
    // A popup is placed in screen coordinates, hence the conversion above, while the control bar,
    // a child, takes client ones. The max catches an owner narrower than 16, where w is negative.
    menuBar_->MoveWindow(at.x, at.y, std::max(w, 0), menuBar_->GetItemHeight(), TRUE);
    if (controlBar_->GetSafeHwnd()) {
        controlBar_->MoveWindow(p.left + w + 16, p.top, std::max(avail - w, 0), 20, TRUE);
        controlBar_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// Null before Create, or if the menu could not be loaded. The caller does not own the object and
// must not delete it.
CMenu* CUIKMenuBar::GetMenu() {
    if (!menuBar_->GetSafeHwnd()) return nullptr;
    HMENU h = ::GetMenu(menuBar_->GetSafeHwnd());
    return h ? CMenu::FromHandle(h) : nullptr;
}
