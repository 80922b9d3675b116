// Tracking menus: the modal loop shared by popup menus (TrackPopupMenu) and
// menu bars (mouse and keyboard), the menu windows of class "#32768", and
// the notifications the owner hears.
#include <algorithm>
#include <cctype>

#include "MenuInternal.h"
#include "WindowCore.h"
#include "controls/ControlKit.h"
#include "controls/SystemClasses.h"
#include "win/winmodal.h"

namespace winsys::menu {
namespace {

// What a menu window shows; kept as the window's control state.
struct PopupWin {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    // A copy of the matching Level's `hot`, kept in step by SetHot, so that a WM_PAINT draws the
    // same highlight as the tracker's direct painting.
    int hot = -1;
};

// One open popup. The levels form a stack: the first is the outermost popup, and each later one
// was opened as a submenu from the level before it.
struct Level {
    HMENU menu;
    HWND wnd;
    int hot = -1;
};

// The state of one tracking session. It lives on the stack of TrackBar or TrackPopupMenuEx, and
// handlers mostly steer the loop by setting `done` here instead of leaving it directly.
struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;
    // Cleared by TPM_NONOTIFY. It silences the menu notifications, but owner-drawn items are still
    // measured and drawn through the owner.
    bool notify = true;
    HWND barWnd = nullptr;  // tracking a menu bar: its window and menu
    HMENU bar = nullptr;
    int barHot = -1;
    std::vector<Level> levels;
    bool done = false;
    // Kept apart from `chosen`, so choosing an item whose id is 0 still differs from choosing
    // nothing.
    bool chose = false;
    UINT chosen = 0;
    // A button release chooses only after a press in the loop or a move onto
    // the item: the release that ends the click opening a menu does not.
    bool pressed = false;
    bool moved = false;
    // Starts at an impossible position, so the first mouse move is merely recorded and does not
    // count as movement.
    POINT lastPt{-100000, -100000};
    // Set only while RunLoop is running. Popups may be opened before and closed after that, so
    // users of this pointer test it first.
    WinModalLoop* loop = nullptr;
    // A press that ended a bar showing no menu, away from the bar: it is
    // the user's click on whatever lies there, and goes there once the
    // menu is closed.
    bool passOn = false;
    // Meaningful only when `passOn` is set; it keeps the original message, with its target window
    // and screen point.
    MSG passed{};
};

// The session of this thread, or null. A non-null value makes a second TrackBar or
// TrackPopupMenuEx on the thread return at once.
thread_local Tracker* t_tracker = nullptr;

LRESULT CALLBACK PopupProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
        auto* init = cs ? static_cast<PopupWin*>(cs->lpCreateParams) : nullptr;
        // The state is attached during WM_NCCREATE, so it is there before the window is first
        // painted. A creation without parameters gets an empty state.
        ctl::CreateState<PopupWin>(h, init ? *init : PopupWin{});
        return DefWindowProc(h, m, w, l);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (auto* s = ctl::State<PopupWin>(h)) {
            RECT c;
            GetClientRect(h, &c);
            PaintPopup(dc, s->menu, s->owner, s->hot, -1, ODA_DRAWENTIRE, c);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, because PaintPopup fills the whole client area itself;
        // erasing first would only flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click on a menu window must not take activation away from the owner.
        return MA_NOACTIVATE;
    case MN_GETHMENU: {
        auto* s = ctl::State<PopupWin>(h);
        return s ? reinterpret_cast<LRESULT>(s->menu) : 0;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

// CS_DBLCLKS makes a quick second press arrive as a double-click message, which is why Mouse
// treats those as ordinary presses.
const SystemClassRegistrar g_popupClass({"#32768", PopupProc, CS_SAVEBITS | CS_DBLCLKS, 0, IDC_ARROW, nullptr});

std::vector<Item> ItemsOf(HMENU menu) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    return m ? m->items : std::vector<Item>{};
}

bool ItemAt(HMENU menu, int index, Item* out) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    // Rejects a negative index, so callers can pass a `hot` of -1 straight in and read false as
    // nothing highlighted.
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return false;
    *out = m->items[static_cast<size_t>(index)];
    return true;
}

// The window that should hold the mouse capture: the outermost popup while one is open, otherwise
// the bar's window. It is null for a popup menu whose levels are all closed.
HWND CaptureHost(const Tracker& t) { return !t.levels.empty() ? t.levels[0].wnd : t.barWnd; }

void Select(Tracker& t, HMENU menu, int index, bool byMouse) {
    if (!t.notify) return;
    Item it;
    if (!ItemAt(menu, index, &it)) {
        SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(menu));
        return;
    }
    UINT f = MF_HILITE | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
             (it.type & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP)) | (byMouse ? MF_MOUSESELECT : 0);
    WORD first = static_cast<WORD>(it.id);
    if (it.sub) {
        f |= MF_POPUP;
        // An item with a submenu is reported by its position, as WM_MENUSELECT expects with
        // MF_POPUP; other items are reported by id.
        first = static_cast<WORD>(index);
    }
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(first, static_cast<WORD>(f)), reinterpret_cast<LPARAM>(menu));
}

// Draws one item straight away instead of invalidating, so the highlight follows the pointer
// without waiting for a WM_PAINT.
void PaintItemNow(const Level& lv, HWND owner, int index) {
    if (index < 0 || !IsWindow(lv.wnd)) return;
    HDC dc = GetDC(lv.wnd);
    RECT c;
    GetClientRect(lv.wnd, &c);
    PaintPopup(dc, lv.menu, owner, lv.hot, index, ODA_SELECT, c);
    ReleaseDC(lv.wnd, dc);
}

void SetHot(Tracker& t, size_t level, int index, bool byMouse) {
    if (level >= t.levels.size()) return;
    Level& lv = t.levels[level];
    // Stops repeated moves over the same item from repainting it and sending another
    // WM_MENUSELECT.
    if (lv.hot == index) return;
    int old = lv.hot;
    // Must change before the painting below: PaintPopup compares each item with `lv.hot`, so the
    // old item now comes out plain and the new one lit.
    lv.hot = index;
    if (auto* s = ctl::State<PopupWin>(lv.wnd)) s->hot = index;
    PaintItemNow(lv, t.owner, old);
    PaintItemNow(lv, t.owner, index);
    if (index >= 0) Select(t, lv.menu, index, byMouse);
}

void CloseFrom(Tracker& t, size_t level) {
    while (t.levels.size() > level) {
        Level lv = t.levels.back();
        // The level leaves the stack before its window is destroyed and the owner is told, so the
        // stack does not name a dead window while those messages run. Popups close deepest first.
        t.levels.pop_back();
        if (IsWindow(lv.wnd)) DestroyWindow(lv.wnd);
        if (t.notify && IsWindow(t.owner))
            SendMessage(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.menu), 0);
    }
    if (t.loop) t.loop->SetWindow(!t.levels.empty() ? t.levels.back().wnd : t.barWnd);
    HWND host = CaptureHost(t);
    // Destroying the outermost popup loses the capture it held. Taking it back for the bar's
    // window keeps RunLoop from seeing a lost capture and ending the menu.
    if (host && GetCapture() != host) SetCapture(host);
}

int FirstSelectable(HMENU menu) {
    std::vector<Item> items = ItemsOf(menu);
    // Skips separators but not disabled items, which can be highlighted though not chosen. The
    // result is -1 when there is nothing to highlight.
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].Separator()) return static_cast<int>(i);
    return -1;
}

// Where a popup goes: at a point with the TrackPopupMenu alignment, beside
// the item of its parent popup, or below the bar item that opened it; kept
// on the screen.
RECT PlacePopup(SIZE size, POINT at, UINT align, const RECT* beside) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y;
    if (!beside) {
        if (align & TPM_RIGHTALIGN)
            x -= size.cx;
        else if (align & TPM_CENTERALIGN)
            x -= size.cx / 2;
        if (align & TPM_BOTTOMALIGN)
            y -= size.cy;
        else if (align & TPM_VCENTERALIGN)
            y -= size.cy / 2;
    } else if (x + size.cx > sw) {
        // On a screen 800 wide, a parent spanning 500 to 700 puts a 150-pixel submenu at 697,
        // which would end at 847; it opens at 500 - 150 = 350 instead.
        x = beside->left - size.cx;  // no room on the right: open to the left
    }
    if (x + size.cx > sw) x = sw - size.cx;
    // A submenu slides up until it fits. A popup opened at a point or below a bar item flips above
    // that point instead.
    if (y + size.cy > sh) y = beside ? sh - size.cy : std::max<int>(0, at.y - size.cy);
    // The top-left clamps come last, so a popup larger than the screen shows its beginning and
    // overflows at the right or bottom.
    x = std::max(0, x);
    y = std::max(0, y);
    return RECT{x, y, x + size.cx, y + size.cy};
}

bool OpenPopup(Tracker& t, HMENU menu, int parentIndex, POINT at, UINT align, const RECT* beside) {
    // Sent before the layout because the owner may add, remove or change items in response;
    // measuring earlier would size the popup for the old contents.
    if (t.notify)
        SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                    MAKELPARAM(static_cast<WORD>(parentIndex < 0 ? 0 : parentIndex), FALSE));
    // The owner's handler may have destroyed the menu or its own window, so both are checked again
    // before use.
    if (!IsMenu(menu) || !IsWindow(t.owner)) return false;
    SIZE size = LayoutPopup(menu, t.owner);
    RECT r = PlacePopup(size, at, align, beside);
    PopupWin init{menu, t.owner, -1};
    HWND w = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, t.owner, nullptr, nullptr, &init);
    if (!w) return false;
    t.levels.push_back(Level{menu, w, -1});
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(w);
    if (t.loop) t.loop->SetWindow(w);
    // The first popup takes the capture over from the bar. Deeper ones leave it there, since hit
    // testing works on screen points across all levels, and only restore it if it was lost.
    if (t.levels.size() == 1 || GetCapture() != CaptureHost(t)) SetCapture(CaptureHost(t));
    return true;
}

// Opens the submenu of item `index` of the last level beside it.
bool OpenSub(Tracker& t, int index, bool selectFirst) {
    if (t.levels.empty()) return false;
    // Copied because OpenPopup appends to `levels`, which can move the elements.
    Level lv = t.levels.back();
    Item it;
    if (!ItemAt(lv.menu, index, &it) || !it.sub || it.Disabled()) return false;
    RECT wr;
    GetWindowRect(lv.wnd, &wr);
    RECT beside = wr;
    // The submenu overlaps its parent by 3 pixels and starts 3 pixels higher than the item, which
    // equals the popup border, so its first item lines up with the item that opened it.
    POINT at{wr.right - 3, wr.top + it.rect.top - 3};
    if (!OpenPopup(t, it.sub, index, at, 0, &beside)) return false;
    if (selectFirst) SetHot(t, t.levels.size() - 1, FirstSelectable(it.sub), false);
    return true;
}

// Only records the choice and ends the loop. The command is posted or returned by the tracking
// entry point after Finish has closed the menus.
void Execute(Tracker& t, const Item& it) {
    t.done = true;
    t.chose = true;
    t.chosen = it.id;
}

void SetBarHot(Tracker& t, int index, bool open, bool selectFirst) {
    // Popups of the previous bar item go first, so at most one bar item has its menu open.
    CloseFrom(t, 0);
    t.barHot = index;
    PaintBar(t.barWnd, index);
    // A negative index just clears the highlight and leaves the menus closed.
    if (index < 0) return;
    Select(t, t.bar, index, !selectFirst);
    Item it;
    if (!open || !ItemAt(t.bar, index, &it) || !it.sub || it.Disabled()) return;
    RECT wr;
    GetWindowRect(t.barWnd, &wr);
    // Item rectangles of a bar are relative to its window, while popups are placed in screen
    // coordinates.
    RECT beside{wr.left + it.rect.left, wr.top + it.rect.top, wr.left + it.rect.right, wr.top + it.rect.bottom};
    if (OpenPopup(t, it.sub, index, POINT{beside.left, beside.bottom}, 0, nullptr) && selectFirst)
        SetHot(t, 0, FirstSelectable(it.sub), false);
}

int BarItemCount(const Tracker& t) { return static_cast<int>(ItemsOf(t.bar).size()); }

// ---- mouse ----
struct Hit {
    int level = -1;  // popup level, or -1
    int item = -1;
    int barItem = -1;
};

Hit HitTestAll(const Tracker& t, POINT pt) {
    Hit h;
    // Searched from the deepest popup outwards, because a submenu overlaps its parent and lies on
    // top of it.
    for (int l = static_cast<int>(t.levels.size()) - 1; l >= 0; --l) {
        RECT wr;
        if (!GetWindowRect(t.levels[static_cast<size_t>(l)].wnd, &wr) || !PtInRect(&wr, pt)) continue;
        h.level = l;
        // The popup windows have no frame, so an offset from the window's corner is also a client
        // coordinate, which is what the item rectangles use.
        POINT c{pt.x - wr.left, pt.y - wr.top};
        std::vector<Item> items = ItemsOf(t.levels[static_cast<size_t>(l)].menu);
        for (size_t i = 0; i < items.size(); ++i)
            if (PtInRect(&items[i].rect, c) && !items[i].Separator()) h.item = static_cast<int>(i);
        // Returns even when no item was hit, over a border or separator for example. The popup
        // still covers whatever is beneath it, so the bar must not be tested.
        return h;
    }
    if (t.bar) {
        RECT wr;
        GetWindowRect(t.barWnd, &wr);
        POINT c{pt.x - wr.left, pt.y - wr.top};
        std::vector<Item> items = ItemsOf(t.bar);
        for (size_t i = 0; i < items.size(); ++i)
            if (PtInRect(&items[i].rect, c) && !items[i].Separator()) h.barItem = static_cast<int>(i);
    }
    return h;
}

void MouseMove(Tracker& t, POINT pt) {
    if (pt.x != t.lastPt.x || pt.y != t.lastPt.y) {
        // Counts only a real change of position after the first recorded point; a repeated mouse
        // message at the same spot does not let ButtonUp choose.
        if (t.lastPt.x != -100000) t.moved = true;
        t.lastPt = pt;
    }
    Hit h = HitTestAll(t, pt);
    if (h.level >= 0) {
        auto level = static_cast<size_t>(h.level);
        // Back on the item whose submenu is open: everything stays as it is.
        if (t.levels[level].hot == h.item) return;
        // Submenus of the old item close before the highlight moves, so an open submenu always
        // belongs to its parent's hot item.
        CloseFrom(t, level + 1);
        SetHot(t, level, h.item, true);
        if (h.item >= 0) OpenSub(t, h.item, false);
        return;
    }
    if (h.barItem >= 0 && h.barItem != t.barHot) {
        // Sliding along the bar switches menus only if one is open; otherwise just the highlight
        // moves.
        SetBarHot(t, h.barItem, !t.levels.empty(), false);
        return;
    }
    // Off every menu: the deepest popup loses its highlight unless it leads
    // to an open submenu.
    if (!t.levels.empty() && h.barItem < 0) {
        size_t last = t.levels.size() - 1;
        SetHot(t, last, -1, true);
    }
}

void ButtonDown(Tracker& t, POINT pt) {
    t.pressed = true;
    t.lastPt = pt;
    Hit h = HitTestAll(t, pt);
    if (h.level >= 0) {
        auto level = static_cast<size_t>(h.level);
        // Pressing the item that is already hot changes nothing, so its open submenu stays open.
        if (h.item >= 0 && t.levels[level].hot != h.item) {
            CloseFrom(t, level + 1);
            SetHot(t, level, h.item, true);
            OpenSub(t, h.item, false);
        }
        return;
    }
    if (h.barItem >= 0) {
        if (h.barItem == t.barHot && !t.levels.empty()) {
            t.done = true;  // pressing the open bar item again closes the menu
        } else {
            SetBarHot(t, h.barItem, true, false);
        }
        return;
    }
    t.done = true;  // a press outside every menu dismisses it
    // With no menu open (the bar highlighted after Escape closed its menu,
    // or after Alt) nothing is dismissed: the click is meant for where it
    // lands.
    if (t.bar && t.levels.empty()) t.passOn = true;
}

void ButtonUp(Tracker& t, POINT pt) {
    Hit h = HitTestAll(t, pt);
    if (h.level < 0 || h.item < 0 || !(t.pressed || t.moved)) return;
    Item it;
    if (!ItemAt(t.levels[static_cast<size_t>(h.level)].menu, h.item, &it)) return;
    // Releasing on a disabled item or one with a submenu leaves the menu open and keeps tracking.
    if (it.Separator() || it.Disabled() || it.sub) return;
    Execute(t, it);
}

void Mouse(Tracker& t, const MSG& m) {
    UINT msg = m.message;
    // Maps non-client messages onto their client twins, which are numbered in the same order:
    // WM_NCLBUTTONDOWN, 0xA1, becomes 0xA1 - 0xA0 + 0x200 = 0x201, WM_LBUTTONDOWN. The handlers
    // use `m.pt`, a screen point in both cases.
    if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) msg = msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    switch (msg) {
    case WM_MOUSEMOVE:
        MouseMove(t, m.pt);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        ButtonDown(t, m.pt);
        if (t.passOn) t.passed = m;
        break;
    case WM_LBUTTONUP:
        ButtonUp(t, m.pt);
        break;
    case WM_RBUTTONUP:
        // The right button chooses in a popup menu only if the caller asked for it with
        // TPM_RIGHTBUTTON; in bar menus it always may.
        if ((t.flags & TPM_RIGHTBUTTON) || t.bar) ButtonUp(t, m.pt);
        break;
    default:
        break;
    }
}

// ---- keyboard ----
void MoveHot(Tracker& t, int step) {
    if (t.levels.empty()) return;
    size_t last = t.levels.size() - 1;
    std::vector<Item> items = ItemsOf(t.levels[last].menu);
    int n = static_cast<int>(items.size());
    if (n == 0) return;
    int i = t.levels[last].hot;
    // With nothing highlighted, start just outside the list, so one step down lands on the first
    // item and one step up on the last.
    if (i < 0) i = step > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        // Adding n before the second remainder keeps the index from going negative: with 5 items,
        // stepping up from 0 gives (-1 + 5) % 5 = 4. The loop bound ends the search in a menu made
        // only of separators.
        i = ((i + step) % n + n) % n;
        if (!items[static_cast<size_t>(i)].Separator()) {
            SetHot(t, last, i, false);
            return;
        }
    }
}

void MoveBar(Tracker& t, int step) {
    int n = BarItemCount(t);
    if (n == 0) return;
    int i = t.barHot < 0 ? 0 : ((t.barHot + step) % n + n) % n;
    // Keeps the current mode: with a popup open the neighbour's menu opens too, otherwise only the
    // highlight moves.
    SetBarHot(t, i, !t.levels.empty(), true);
}

// The hot item of the deepest popup chooses: a submenu opens, an enabled
// command is chosen, anything else closes the menu choosing nothing.
void Enter(Tracker& t) {
    if (t.levels.empty()) {
        Item it;
        if (t.bar && ItemAt(t.bar, t.barHot, &it)) {
            if (it.sub)
                SetBarHot(t, t.barHot, true, true);
            else if (!it.Disabled() && !it.Separator())
                Execute(t, it);
            else
                t.done = true;
        }
        return;
    }
    Level lv = t.levels.back();
    Item it;
    if (!ItemAt(lv.menu, lv.hot, &it)) return;  // nothing highlighted yet: Enter does nothing
    if (it.sub && !it.Disabled()) {
        OpenSub(t, lv.hot, true);
        return;
    }
    if (it.Disabled() || it.Separator()) {
        t.done = true;
        return;
    }
    Execute(t, it);
}

void Mnemonic(Tracker& t, char ch) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    HMENU menu = !t.levels.empty() ? t.levels.back().menu : t.bar;
    if (!menu) return;
    std::vector<Item> items = ItemsOf(menu);
    int hot = !t.levels.empty() ? t.levels.back().hot : t.barHot;
    std::vector<int> matches;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].Separator() && !items[i].OwnerDraw() && winsys::menu::Mnemonic(items[i].text) == ch)
            matches.push_back(static_cast<int>(i));
    if (matches.empty()) {
        LRESULT r = 0;
        if (t.notify)
            r = SendMessage(t.owner, WM_MENUCHAR,
                            MAKEWPARAM(static_cast<WORD>(static_cast<unsigned char>(ch)),
                                       static_cast<WORD>(t.levels.empty() ? 0 : MF_POPUP)),
                            reinterpret_cast<LPARAM>(menu));
        // The owner's answer to WM_MENUCHAR carries an item position in the low word and the
        // action in the high word.
        int index = LOWORD(static_cast<DWORD_PTR>(r));
        switch (HIWORD(static_cast<DWORD_PTR>(r))) {
        case MNC_CLOSE:
            t.done = true;
            return;
        case MNC_SELECT:
        case MNC_EXECUTE:
            if (index >= 0 && static_cast<size_t>(index) < items.size()) {
                matches.push_back(index);
                if (HIWORD(static_cast<DWORD_PTR>(r)) == MNC_SELECT) {
                    if (!t.levels.empty())
                        SetHot(t, t.levels.size() - 1, index, false);
                    else
                        SetBarHot(t, index, false, false);
                    return;
                }
                // MNC_EXECUTE leaves the switch with the owner's item as the single match, so it
                // continues below as if its mnemonic had been typed.
                break;
            }
            return;
        default:
            MessageBeep(0);
            return;
        }
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press moves to the next one.
        auto next = std::upper_bound(matches.begin(), matches.end(), hot);
        // With matches 1, 4 and 6, a hot item of 4 moves to 6, and 6 wraps round to 1. With
        // nothing hot, -1 leads to the first match.
        int i = next == matches.end() ? matches.front() : *next;
        if (!t.levels.empty())
            SetHot(t, t.levels.size() - 1, i, false);
        else
            SetBarHot(t, i, false, false);
        return;
    }
    int i = matches.front();
    if (t.levels.empty()) {
        SetBarHot(t, i, true, true);
        Item it;
        // A bar item without a submenu is a command of its own and is chosen at once; SetBarHot
        // has only highlighted it.
        if (ItemAt(t.bar, i, &it) && !it.sub && !it.Disabled()) Execute(t, it);
        return;
    }
    SetHot(t, t.levels.size() - 1, i, false);
    // Enter acts on the item just made hot: it opens the submenu, chooses the command, or closes
    // the menu if the item is disabled.
    Enter(t);
}

void KeyDown(Tracker& t, int vk) {
    size_t n = t.levels.size();
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
        if (n == 0) {
            if (t.bar) SetBarHot(t, std::max(t.barHot, 0), true, true);
        } else {
            MoveHot(t, vk == VK_DOWN ? 1 : -1);
        }
        break;
    case VK_RIGHT: {
        Item it;
        // Right opens a submenu if the hot item has an enabled one; otherwise, in a bar menu, it
        // moves on to the next bar item.
        if (n > 0 && ItemAt(t.levels.back().menu, t.levels.back().hot, &it) && it.sub && !it.Disabled()) {
            OpenSub(t, t.levels.back().hot, true);
        } else if (t.bar) {
            MoveBar(t, 1);
        }
        break;
    }
    case VK_LEFT:
        if (n > 1)
            CloseFrom(t, n - 1);
        else if (t.bar)
            MoveBar(t, -1);
        break;
    case VK_ESCAPE:
        // Escape steps back one level. The last popup of a bar closes but leaves the bar
        // highlighted and tracking, whereas a popup menu's only level ends the session.
        if (n > 1 || (n == 1 && t.bar))
            CloseFrom(t, n - 1);
        else
            t.done = true;
        break;
    case VK_RETURN:
        Enter(t);
        break;
    case VK_MENU:
    case VK_F10:
        t.done = true;
        break;
    default:
        // Virtual key codes of letters and digits equal their ASCII codes, so the key can be used
        // as the character directly.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) Mnemonic(t, static_cast<char>(vk));
        break;
    }
}

void Key(Tracker& t, const MSG& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDown(t, static_cast<int>(m.wParam));
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        // Letters and digits were taken from their key-down; other printable
        // characters (posted by the application) may still be mnemonics.
        if (m.wParam >= 0x20 && m.wParam < 0x7F && std::isalnum(static_cast<int>(m.wParam)) == 0)
            Mnemonic(t, static_cast<char>(m.wParam));
        break;
    default:
        break;  // key releases are the menu's too
    }
}

void RunLoop(Tracker& t) {
    WinModalLoop loop(WinModalKind::Menu, !t.levels.empty() ? t.levels.back().wnd : t.barWnd, t.owner,
                      t.notify ? static_cast<LONG_PTR>(MSGF_MENU) : -1);
    // From here on OpenPopup and CloseFrom keep the loop pointed at the deepest popup, or at the
    // bar when none is open.
    t.loop = &loop;
    while (!t.done) {
        MSG m;
        if (loop.GetMessage(&m) <= 0) break;
        // The owner may have been destroyed while the previous message was handled or this one was
        // awaited.
        if (!IsWindow(t.owner)) break;
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
            Key(t, m);
        } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                   (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
            Mouse(t, m);
        } else {
            // Everything that is neither keyboard nor mouse input, painting and timers included,
            // still reaches its window while the menu is open.
            DispatchMessage(&m);
        }
        // Another window taking the mouse ends the menu.
        HWND host = CaptureHost(t);
        if (!t.done && host && GetCapture() != host) break;
    }
    t.loop = nullptr;
}

// Ends tracking: menu windows go, the owner hears the menu close, and the
// choice (if any) is answered.
void Finish(Tracker& t, bool popupMenu) {
    CloseFrom(t, 0);
    if (t.bar) {
        t.barHot = -1;
        PaintBar(t.barWnd, -1);
    }
    HWND host = t.barWnd;
    // For a bar, capture is released only if the bar's window holds it, so a window that took the
    // mouse meanwhile keeps it. A popup menu has no bar window and releases whatever capture
    // remains.
    if (GetCapture() && (GetCapture() == host || !host)) ReleaseCapture();
    if (t.notify && IsWindow(t.owner)) {
        // Flags of 0xFFFF with a null menu are how WM_MENUSELECT says that the menu has closed.
        SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(t.owner, WM_EXITMENULOOP, popupMenu ? TRUE : FALSE, 0);
    }
}

// Publishes the session for the thread and withdraws it in the destructor, so the early returns of
// TrackBar also leave the thread free to track again.
struct TrackScope {
    Tracker& t;
    explicit TrackScope(Tracker& tr) : t(tr) { t_tracker = &tr; }
    ~TrackScope() { t_tracker = nullptr; }
};

// Tells the owner that tracking starts, before any popup opens. Its handlers can destroy the menu
// or the window, so both are checked again before they are used.
void Begin(Tracker& t, HMENU menu, bool popupMenu) {
    if (!t.notify) return;
    SendMessage(t.owner, WM_ENTERMENULOOP, popupMenu ? TRUE : FALSE, 0);
    SendMessage(t.owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
}

// Sends a press the menu took, and its release when it came already, to the
// window under it, as the input they were: the menu's capture had sent them
// to the bar. The press goes first: a release the device gave after it but
// not read yet is read while the release is looked for, and goes, now that
// the menu has let the mouse go, to the window the press went to, after it.
void PassOnClick(const MSG& press) {
    UINT down = press.message, up = 0;
    if (down >= WM_NCMOUSEMOVE && down <= WM_NCMBUTTONDBLCLK) down = down - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    if (down == WM_LBUTTONDOWN || down == WM_LBUTTONDBLCLK) up = WM_LBUTTONUP;
    if (down == WM_RBUTTONDOWN || down == WM_RBUTTONDBLCLK) up = WM_RBUTTONUP;
    if (down == WM_MBUTTONDOWN || down == WM_MBUTTONDBLCLK) up = WM_MBUTTONUP;
    if (!up) return;
    WinReplayButton(press.pt, up, true);
    MSG release{};
    // The release may be queued as a client or a non-client message, so both are tried:
    // WM_LBUTTONUP, 0x202, corresponds to 0x202 - 0x200 + 0xA0 = 0xA2, WM_NCLBUTTONUP.
    const bool released = PeekMessage(&release, press.hwnd, up, up, PM_REMOVE) ||
                          PeekMessage(&release, press.hwnd, up - WM_MOUSEMOVE + WM_NCMOUSEMOVE,
                                      up - WM_MOUSEMOVE + WM_NCMOUSEMOVE, PM_REMOVE);
    if (released) WinReplayButton(release.pt, up, false);
}

void TrackBar(HWND hwnd, POINT* mouse, int key) {
    HMENU bar = BarMenu(hwnd);
    if (!bar || t_tracker) return;
    Tracker t;
    t.owner = hwnd;
    t.barWnd = hwnd;
    t.bar = bar;
    TrackScope scope(t);
    Begin(t, bar, false);
    if (!IsMenu(bar) || !IsWindow(hwnd)) return;
    SetCapture(hwnd);
    if (mouse) {
        // The press that opened the bar happened before the loop, so it is counted here. That lets
        // the user press on the bar, drag to an item and release to choose it.
        t.pressed = true;
        t.lastPt = *mouse;
        Hit h = HitTestAll(t, *mouse);
        if (h.barItem < 0) {
            Finish(t, false);
            return;
        }
        SetBarHot(t, h.barItem, true, false);
    } else if (key) {
        Mnemonic(t, static_cast<char>(key));
        // The letter matched no bar item and the owner named none, so there is nothing to track
        // and the session closes at once.
        if (t.barHot < 0 && !t.done) {
            Finish(t, false);
            return;
        }
    } else {
        int first = -1;
        std::vector<Item> items = ItemsOf(bar);
        for (size_t i = 0; i < items.size() && first < 0; ++i)
            if (!items[i].Separator()) first = static_cast<int>(i);
        // Alt or F10 alone highlights the first item that is not a separator without opening its
        // menu; an arrow key, Enter or a mnemonic goes on from there.
        SetBarHot(t, first, false, false);
    }
    if (!t.done) RunLoop(t);
    Finish(t, false);
    // Runs after Finish, once the menu's capture is released; before that, the replayed press
    // would go back to the bar.
    if (t.passOn) PassOnClick(t.passed);
    // Posted rather than sent, so the owner handles the command after this session has ended and
    // may open another menu from it.
    if (t.chose && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosen), 0), 0);
}

}  // namespace

int BarHotItem(HWND hwnd) { return (t_tracker && t_tracker->barWnd == hwnd) ? t_tracker->barHot : -1; }

HMENU BarMenu(HWND hwnd) {
    if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    // For a window that is not a child, this slot holds the menu handle; for a child it is the
    // control id, which is why children are turned away above.
    auto menu = reinterpret_cast<HMENU>(GetWindowLongPtr(hwnd, GWLP_ID));
    return IsMenu(menu) ? menu : nullptr;
}

void TrackBarMouse(HWND hwnd, POINT screen) { TrackBar(hwnd, &screen, 0); }
void TrackBarKey(HWND hwnd, int key) { TrackBar(hwnd, nullptr, key); }
bool Tracking() { return t_tracker != nullptr; }

HWND PopupWindowOf(HMENU menu) {
    if (!t_tracker) return nullptr;
    for (const Level& lv : t_tracker->levels)
        if (lv.menu == menu) return lv.wnd;
    return nullptr;
}

}  // namespace winsys::menu

using namespace winsys::menu;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    if (!IsMenu(menu) || !IsWindow(owner) || t_tracker) return FALSE;
    Tracker t;
    t.owner = owner;
    t.flags = flags;
    t.notify = !(flags & TPM_NONOTIFY);
    TrackScope scope(t);
    Begin(t, menu, true);
    if (OpenPopup(t, menu, -1, POINT{x, y}, flags, nullptr)) RunLoop(t);
    Finish(t, true);
    // The chosen id is the return value and no WM_COMMAND is posted; 0 stands for no choice.
    if (flags & TPM_RETURNCMD) return t.chose ? static_cast<BOOL>(t.chosen) : 0;
    // With TPM_NONOTIFY the choice is not posted, so a caller using that flag learns of it only
    // through TPM_RETURNCMD.
    if (t.chose && t.notify && IsWindow(owner))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosen), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
    // The reserved argument and the rectangle are ignored.
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
    if (!t_tracker) return FALSE;
    // Ends only the calling thread's session. Setting `done` also covers a call made before
    // RunLoop has started, when there is no loop to cancel yet.
    t_tracker->done = true;
    if (t_tracker->loop) t_tracker->loop->Cancel();
    // Wake the loop: it is waiting for a message.
    PostMessage(nullptr, WM_NULL, 0, 0);
    return TRUE;
}
