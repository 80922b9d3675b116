// "ComboBox": a selection field (an edit child at (3, 3), or a drawn field
// for CBS_DROPDOWNLIST) over a list. The list of a drop-down combo box is a
// popup window of its own ("ComboLBox") shown below the combo box; that of
// CBS_SIMPLE is a child. Both children can be subclassed: the edit is the
// child at (3, 3), the list is named by lParam of WM_CTLCOLORLISTBOX.
//
// The kind (simple, drop-down, drop-down list) is fixed when the window is
// made; the height given to a drop-down combo box is that of the open list,
// the window itself keeping the height of its field.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"

namespace winsys::ctl {
namespace {

// Child id of the list of a CBS_SIMPLE combo box. The popup list is made without one, because for
// a popup that argument of CreateWindowEx is a menu.
constexpr int kListId = 1000;
// With the default text height of 13 the field is 21 high: Inner takes 2 from the top and bottom,
// leaving 17, and Layout takes 1 more from each, leaving 15 for the edit.
constexpr int kFieldPad = 8;  // the sunken edge and a pixel of room, above and below

// One per window, made in WM_NCCREATE and looked up through ComboOf. Messages to the parent, the
// edit or the list can run code that destroys the combo box, so after such a call the methods
// fetch the state again and stop on null. Keep to that pattern: an old pointer must not be used
// after a notification.
struct ComboState {
    DWORD kind = CBS_DROPDOWN;
    // Null for CBS_DROPDOWNLIST, and that null is the test used below for a field that is drawn
    // rather than typed in.
    HWND edit = nullptr;
    // Null until Create has made it, and null again once WM_DESTROY takes down the popup; ToList
    // answers CB_ERR meanwhile.
    HWND list = nullptr;
    int fieldItemHeight = 13;  // height of the text in the field
    int droppedHeight = 0;     // field and open list together
    // A lower limit, not the exact width: the open list is at least as wide as the window, so 0
    // means the window's own width.
    int droppedWidth = 0;
    bool dropped = false;
    // CloseUp compares with it to decide whether a key changed the selection, and goes back to it
    // on a cancel. -1 stands for no selection.
    int selBeforeDrop = -1;  // the selection the parent last heard of
    // Focus of the combo box as a whole: it stays true while the focus moves to the list, and the
    // parent hears of focus when this flag flips.
    bool focus = false;
    bool extendedUI = false;
    // While it is set, EditNotified keeps EN_UPDATE and EN_CHANGE from the parent, so text written
    // by the program is not reported as typing.
    bool settingEdit = false;  // the combo box itself writes the edit's text
    bool ownerDraw = false;
    HFONT font = nullptr;
};

ComboState* ComboOf(HWND h) { return State<ComboState>(h); }
int FieldHeight(const ComboState* s) { return s->fieldItemHeight + kFieldPad; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// CB_ERR and LB_ERR are both -1, so callers can test for a negative result whether the list
// refused the message or does not exist.
LRESULT ToList(const ComboState* s, UINT msg, WPARAM wp, LPARAM lp) {
    return s->list ? SendMessage(s->list, msg, wp, lp) : CB_ERR;
}

int CurSel(const ComboState* s) { return static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0)); }

// Asks for the length first, then for the text. The buffer has one character more for the
// terminating null, which the last resize cuts off. An index the list refuses, such as -1, gives
// an empty string.
std::string ItemText(const ComboState* s, int i) {
    LRESULT n = ToList(s, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0) return {};
    std::string t(static_cast<size_t>(n) + 1, '\0');
    ToList(s, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<size_t>(n));
    return t;
}

RECT ClientRect(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

// The field inside the sunken edge, and the arrow button at its right.
RECT Inner(HWND h, const ComboState* s) {
    RECT rc = ClientRect(h);
    // The client area of a CBS_SIMPLE combo box also holds the list, so the field ends at its own
    // height rather than at the bottom.
    if (s->kind == CBS_SIMPLE) rc.bottom = std::min<LONG>(rc.bottom, FieldHeight(s));
    InflateRect(&rc, -2, -2);
    return rc;
}

RECT ButtonRect(HWND h, const ComboState* s) {
    RECT in = Inner(h, s);
    // A button of no width at the right edge lets FieldRect use the whole width without a case of
    // its own.
    if (s->kind == CBS_SIMPLE) return RECT{in.right, in.top, in.right, in.bottom};
    // In a window narrower than the arrow button the button starts at the left edge, so the field
    // shrinks to nothing instead of getting a negative width.
    return RECT{std::max<LONG>(in.left, in.right - ButtonWidth()), in.top, in.right, in.bottom};
}

RECT FieldRect(HWND h, const ComboState* s) {
    RECT in = Inner(h, s);
    in.right = ButtonRect(h, s).left;
    return in;
}

// Works everything out from the client area, so it can be called again at any time. The popup list
// is not placed here: Drop does that each time it opens.
void Layout(HWND h, ComboState* s) {
    RECT field = FieldRect(h, s);
    if (s->edit)
        SetWindowPos(s->edit, nullptr, field.left + 1, field.top + 1, std::max<LONG>(0, field.right - field.left - 2),
                     std::max<LONG>(0, field.bottom - field.top - 2), SWP_NOZORDER | SWP_NOACTIVATE);
    if (s->kind == CBS_SIMPLE && s->list) {
        RECT rc = ClientRect(h);
        SetWindowPos(s->list, nullptr, 0, FieldHeight(s), rc.right, std::max<LONG>(0, rc.bottom - FieldHeight(s)),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ---- the field ----

void SetEditText(HWND h, ComboState* s, const std::string& text, bool selectAll) {
    if (!s->edit) return;
    s->settingEdit = true;
    SetWindowText(s->edit, text.c_str());
    // Setting the text makes the edit notify us before SetWindowText returns, and the combo box
    // may be gone afterwards, so the state is fetched again before the flag is cleared.
    if ((s = ComboOf(h)) == nullptr) return;
    s->settingEdit = false;
    if (selectAll) SendMessage(s->edit, EM_SETSEL, 0, -1);
}

// Shows the current selection in the field (the edit's text, or a repaint).
void ShowSelection(HWND h, ComboState* s) {
    // With nothing selected the edit keeps its text, so what the user typed is not wiped out.
    if (s->edit) {
        int cur = CurSel(s);
        if (cur >= 0) SetEditText(h, s, ItemText(s, cur), true);
    }
    InvalidateRect(h, nullptr, FALSE);
}

void PaintField(HWND h, ComboState* s, HDC dc, const RECT& field, bool enabled) {
    // The edit paints its own text. This fill shows as the narrow margin around it, since
    // WS_CLIPCHILDREN keeps the fill off the edit.
    if (s->edit) {
        HBRUSH b = ControlColor(h, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
        FillRect(dc, &field, b);
        return;
    }
    HBRUSH b = ControlColor(h, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    if (!(s = ComboOf(h))) return;
    FillRect(dc, &field, b);
    int cur = CurSel(s);
    // The field carries the highlight while the list is closed; once it is open, the highlight is
    // the list's.
    bool hot = s->focus && !s->dropped;
    RECT item = field;
    InflateRect(&item, -1, -1);
    if (s->ownerDraw) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_COMBOBOX;
        di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
        // With no selection, -1 becomes 0xFFFFFFFF here, the usual owner-draw value for "no item",
        // and itemData is then 0.
        di.itemID = static_cast<UINT>(cur);
        di.itemAction = ODA_DRAWENTIRE;
        // ODS_COMBOBOXEDIT tells the owner that it draws the field and not a row of the list.
        di.itemState = ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = item;
        di.itemData = cur >= 0 ? static_cast<ULONG_PTR>(ToList(s, LB_GETITEMDATA, static_cast<WPARAM>(cur), 0)) : 0;
        if (HWND target = NotifyTarget(h))
            SendMessage(target, WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
        return;
    }
    // The text colour is read back from the DC, where the handler of the colour message in
    // ControlColor may have set it. A disabled field ignores it.
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    if (hot) {
        FillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (cur >= 0) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        RECT tr = item;
        tr.left += 2;
        std::string t = ItemText(s, cur);
        DrawText(dc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (hot) DrawFocusRect(dc, &item);
}

// Paints from the outside in: the ground of a simple combo box, the sunken edge, the field, then
// the arrow button. The state is fetched again after the steps that send messages.
void PaintCombo(HWND h, HDC dc) {
    ComboState* s = ComboOf(h);
    if (!s) return;
    bool enabled = IsWindowEnabled(h) != FALSE;
    FontScope f(dc, FontOrDefault(s->font));
    RECT rc = ClientRect(h);
    if (s->kind == CBS_SIMPLE) {
        // A simple combo box first fills its whole client area, which includes the space around
        // the list. Then the rectangle is cut to the field, so that the sunken edge goes around
        // the field alone.
        HBRUSH b = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        if (!(s = ComboOf(h))) return;
        FillRect(dc, &rc, b);
        rc.bottom = std::min<LONG>(rc.bottom, FieldHeight(s));
    }
    RECT edge = rc;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    PaintField(h, s, dc, FieldRect(h, s), enabled);
    if (!(s = ComboOf(h)) || s->kind == CBS_SIMPLE) return;
    RECT button = ButtonRect(h, s);
    DrawPushFrame(dc, button, s->dropped, false, false);
    // The arrow moves by one pixel with the pressed button.
    if (s->dropped) OffsetRect(&button, 1, 1);
    DrawDownArrow(dc, button, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

// ---- the list ----

void Drop(HWND h, ComboState* s) {
    if (s->dropped || s->kind == CBS_SIMPLE || !s->list) return;
    // Sent before anything is measured, so that a parent which fills the list on CBN_DROPDOWN gets
    // a list sized for the new items.
    NotifyCommand(h, CBN_DROPDOWN);
    // The parent may have destroyed the combo box, or opened the list itself with CB_SHOWDROPDOWN,
    // while it handled the notification.
    if (!(s = ComboOf(h)) || s->dropped) return;
    s->selBeforeDrop = CurSel(s);
    RECT wr;
    GetWindowRect(h, &wr);
    int width = std::max<int>(wr.right - wr.left, s->droppedWidth);
    // The height left for the list below the field: 200 asked for and a window 21 high leave 179.
    int room = std::max(0, s->droppedHeight - (wr.bottom - wr.top));
    int count = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
    int itemH = static_cast<int>(ToList(s, LB_GETITEMHEIGHT, 0, 0));
    RECT lr;
    GetWindowRect(s->list, &lr);
    RECT lc;
    GetClientRect(s->list, &lc);
    // The list's border, that is its window height less its client height. Rows must fit in what
    // remains.
    int frame = (lr.bottom - lr.top) - lc.bottom;
    int height = room;
    if (!(Style(h) & CBS_NOINTEGRALHEIGHT) && !(Style(h) & CBS_OWNERDRAWVARIABLE) && itemH > 0) {
        // Whole rows only, no more than there are items, at least one row.
        int rows = std::max(1, std::min(count, (room - frame) / itemH));
        // Room 179, a frame of 2 and rows of 13 allow 177 / 13 = 13 rows; a list of 5 items gets 5
        // * 13 + 2 = 67 pixels.
        height = rows * itemH + frame;
    }
    // Keeps one row visible when the room is too small, also for the styles that skip the rounding
    // to whole rows.
    height = std::max(height, itemH + frame);
    int y = wr.bottom;
    // Opens above the field when the list would run off the bottom of the screen and fits above.
    // If it fits on neither side it stays below.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0) y = wr.top - height;
    // SWP_NOACTIVATE leaves the activation, and with it the keyboard focus, where it was, so keys
    // keep arriving at the combo box or its edit.
    SetWindowPos(s->list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (!(s = ComboOf(h))) return;
    int cur = CurSel(s);
    // Scrolls the selected item into view.
    if (cur >= 0) ToList(s, LB_SETTOPINDEX, static_cast<WPARAM>(cur), 0);
    // From here on keys go to the list. The flag and the list's tracking are switched on together,
    // and CloseUp and WM_DESTROY switch them off together.
    s->dropped = true;
    ListSetTracking(s->list, true);
    InvalidateRect(h, nullptr, FALSE);
}

// Closes the open list. `ok`: the user chose the highlighted item, by a click
// (`clicked`, always a selection) or by a key (a selection when it moved).
void CloseUp(HWND h, ComboState* s, bool ok, bool notifyEnd, bool clicked = false) {
    if (!s->dropped) return;
    // Cleared before the list is hidden, so that a nested call, for example from a change of
    // focus, returns at the test above and notifies nobody twice.
    s->dropped = false;
    ListSetTracking(s->list, false);
    ShowWindow(s->list, SW_HIDE);
    if (!(s = ComboOf(h))) return;
    int cur = CurSel(s);
    // With item 2 selected before, Enter on item 2 is no change, but a click on item 2 still
    // counts and sends CBN_SELCHANGE.
    bool changed = ok && cur >= 0 && (clicked || cur != s->selBeforeDrop);
    if (!ok && cur != s->selBeforeDrop) {
        // Only looked at under the mouse: back to the chosen one.
        ToList(s, LB_SETCURSEL, static_cast<WPARAM>(s->selBeforeDrop), 0);
    }
    InvalidateRect(h, nullptr, FALSE);
    if (changed) {
        ShowSelection(h, s);
        NotifyCommand(h, CBN_SELCHANGE);
        if (!(s = ComboOf(h))) return;
        // The parent may have selected something else while it handled CBN_SELCHANGE, so the list
        // is asked again.
        s->selBeforeDrop = CurSel(s);
    }
    // The parent hears CBN_SELCHANGE, then the reason for the end, then CBN_CLOSEUP.
    // CB_SHOWDROPDOWN leaves out the middle one. The window may be gone after this call, hence the
    // IsWindow test below.
    if (notifyEnd) NotifyCommand(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(h)) NotifyCommand(h, CBN_CLOSEUP);
}

// A closed combo box moves its selection by a key.
void MoveClosed(HWND h, ComboState* s, WPARAM vk) {
    int count = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    int cur = CurSel(s), to = cur;
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        // With nothing selected, up and down both go to the first item.
        to = cur < 0 ? 0 : cur - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        to = cur < 0 ? 0 : cur + 1;
        break;
    case VK_PRIOR:
        // A closed list has no visible page, so a page is a fixed 8 items. The clamp below takes
        // care of both ends: in a list of 5, going from 3 to 11 ends at 4.
        to = cur - 8;
        break;
    case VK_NEXT:
        to = cur + 8;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = count - 1;
        break;
    default:
        return;
    }
    to = std::clamp(to, 0, count - 1);
    // At either end of the list nothing moves, and the parent is not told of a change.
    if (to == cur) return;
    ToList(s, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    ShowSelection(h, s);
    s->selBeforeDrop = to;
    // Comes last because the parent may destroy the combo box in its handler; the state must not
    // be touched after it.
    NotifyCommand(h, CBN_SELCHANGE);
}

// Takes keys from the combo box's own window and, through ComboEditKey, from others. True means
// that the key is used up; false leaves it to the caller's default handling.
bool Key(HWND h, ComboState* s, UINT msg, WPARAM key) {
    // Alt with up or down opens and closes the list. Other Alt combinations are left to the
    // system, which needs them for menus.
    if (msg == WM_SYSKEYDOWN) {
        if (key != static_cast<WPARAM>(VK_UP) && key != static_cast<WPARAM>(VK_DOWN)) return false;
        if (s->dropped) {
            CloseUp(h, s, true, true);
        } else {
            Drop(h, s);
        }
        return true;
    }
    if (msg == WM_CHAR) {
        // Characters matter here while the list is open: Enter and Tab accept the highlighted
        // item, Escape cancels.
        if (!s->dropped) return false;
        if (key == '\r' || key == '\t') CloseUp(h, s, true, true);
        if (key == 0x1B) CloseUp(h, s, false, true);
        // Tab closes the list but is not used up. The test looks at the key alone because the
        // state may be gone after CloseUp.
        return key == '\r' || key == 0x1B;
    }
    if (key == static_cast<WPARAM>(VK_F4)) {
        if (s->kind == CBS_SIMPLE) return false;
        if (s->dropped) {
            CloseUp(h, s, true, true);
        } else {
            Drop(h, s);
        }
        return true;
    }
    // While the list is open the other keys are the list's, which moves its own highlight.
    if (s->dropped) {
        SendMessage(s->list, WM_KEYDOWN, key, 0);
        return true;
    }
    // With the extended interface, down opens the list instead of moving the selection behind the
    // closed field.
    if (s->extendedUI && key == static_cast<WPARAM>(VK_DOWN) && s->kind != CBS_SIMPLE) {
        Drop(h, s);
        return true;
    }
    if (s->kind == CBS_SIMPLE) {
        SendMessage(s->list, WM_KEYDOWN, key, 0);
        return true;
    }
    MoveClosed(h, s, key);
    return true;
}

// The edit field reports to its combo box.
void EditNotified(HWND h, ComboState* s, WORD code) {
    switch (code) {
    case EN_SETFOCUS:
        // The flag may still be set when the focus comes back from the list; the parent is then
        // not told again.
        if (!s->focus) {
            s->focus = true;
            NotifyCommand(h, CBN_SETFOCUS);
        }
        if ((s = ComboOf(h)) && s->edit) SendMessage(s->edit, EM_SETSEL, 0, -1);
        break;
    case EN_KILLFOCUS: {
        HWND to = GetFocus();
        // Focus that moves to the combo box itself or to its list has not left the combo box.
        if (to == h || (s->list && to == s->list)) break;
        // Leaving with the list open accepts the highlighted item, as Enter would; it does not
        // cancel.
        if (s->dropped) CloseUp(h, s, true, true);
        if ((s = ComboOf(h)) && s->focus) {
            s->focus = false;
            NotifyCommand(h, CBN_KILLFOCUS);
        }
        break;
    }
    case EN_UPDATE:
        if (!s->settingEdit) NotifyCommand(h, CBN_EDITUPDATE);
        break;
    case EN_CHANGE: {
        if (s->settingEdit) break;
        // While the list is open it shows the first item the text begins.
        if (s->dropped) {
            // The text is used as a prefix and searched for from the top (-1). A match moves the
            // highlight alone: the edit keeps what was typed, and selBeforeDrop stays, so that
            // accepting later counts as a change. Without a match the highlight stays where it is.
            int n = GetWindowTextLength(s->edit);
            std::string t(static_cast<size_t>(n) + 1, '\0');
            GetWindowText(s->edit, t.data(), n + 1);
            t.resize(static_cast<size_t>(n));
            LRESULT i = ToList(s, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
            if (i >= 0) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        NotifyCommand(h, CBN_EDITCHANGE);
        break;
    }
    default:
        break;
    }
}

// ---- creation ----

DWORD ListStyle(DWORD cs) {
    // CBS_ and LBS_ styles use different bits for the same meaning, so they are translated one by
    // one. The WS_ scroll-bar bits are shared by all windows and are copied as they are.
    DWORD st = 0;
    if (cs & CBS_OWNERDRAWFIXED) st |= LBS_OWNERDRAWFIXED;
    if (cs & CBS_OWNERDRAWVARIABLE) st |= LBS_OWNERDRAWVARIABLE;
    if (cs & CBS_SORT) st |= LBS_SORT;
    if (cs & CBS_HASSTRINGS) st |= LBS_HASSTRINGS;
    if (cs & CBS_NOINTEGRALHEIGHT) st |= LBS_NOINTEGRALHEIGHT;
    if (cs & CBS_DISABLENOSCROLL) st |= LBS_DISABLENOSCROLL;
    st |= cs & (WS_VSCROLL | WS_HSCROLL);
    return st;
}

int MeasureField(HWND h, ComboState* s) {
    int height = LineHeight(s->font);
    if (!s->ownerDraw) return height;
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = ODT_COMBOBOX;
    mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    // Item -1 asks the owner for the height of the field rather than of a row.
    mi.itemID = static_cast<UINT>(-1);
    mi.itemWidth = static_cast<UINT>(ClientRect(h).right);
    mi.itemHeight = static_cast<UINT>(height);
    if (HWND target = NotifyTarget(h))
        SendMessage(target, WM_MEASUREITEM, static_cast<WPARAM>(mi.CtlID), reinterpret_cast<LPARAM>(&mi));
    // An owner that does not answer leaves the height of the font in place. The limits keep the
    // field from vanishing and match the largest height that CB_SETITEMHEIGHT accepts.
    return std::clamp(static_cast<int>(mi.itemHeight), 1, 255);
}

// Makes the children in order: the field is measured, then the edit and the list are created, then
// the window shrinks to its field and the children are laid out. A result of -1 makes
// CreateWindowEx fail.
LRESULT Create(HWND h, ComboState* s, const CREATESTRUCT* cs) {
    HINSTANCE inst = cs->hInstance;
    DWORD st = static_cast<DWORD>(cs->style);
    // Kept before the window shrinks: the height given by the creator is that of field and open
    // list together.
    s->droppedHeight = cs->cy;
    s->fieldItemHeight = MeasureField(h, s);
    if (!(s = ComboOf(h))) return -1;
    if (s->kind != CBS_DROPDOWNLIST) {
        // The edit gets no border, because the combo box draws the sunken edge around it. It stays
        // at size zero until Layout.
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (st & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
        if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
        if (st & CBS_OEMCONVERT) es |= ES_OEMCONVERT;
        s->edit = CreateWindowEx(0, "Edit", "", es, 0, 0, 0, 0, h,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), inst, nullptr);
        if (!(s = ComboOf(h)) || !s->edit) return -1;
        EditSetCombo(s->edit, h);
        // A window name can also be a resource number packed into the pointer, which must not be
        // read as a string.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetEditText(h, s, cs->lpszName, false);
    }
    if (!(s = ComboOf(h))) return -1;
    DWORD ls = ListStyle(st) | WS_BORDER;
    if (s->kind == CBS_SIMPLE) {
        s->list = CreateWindowEx(0, "ComboLBox", "", WS_CHILD | WS_VISIBLE | ls, 0, 0, 0, 0, h,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), inst, h);
    } else {
        // The popup is owned by the combo box and starts hidden, since WS_VISIBLE is not given.
        // The tool window style keeps it off the taskbar. The last argument hands the list its
        // combo box.
        s->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | ls, 0, 0, cs->cx,
                                 std::max(0, cs->cy), h, nullptr, inst, h);
    }
    if (!(s = ComboOf(h)) || !s->list) return -1;
    if (s->kind != CBS_SIMPLE) {
        // The window keeps the height of its field; the height asked for is the open list's.
        SetWindowPos(h, nullptr, 0, 0, cs->cx, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Called directly because WM_SIZE does not come when the size has not changed.
    if ((s = ComboOf(h))) Layout(h, s);
    return 0;
}

void SetFont(HWND h, ComboState* s, HFONT font, bool redraw) {
    s->font = font;
    if (s->edit) SendMessage(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    if (s->list) SendMessage(s->list, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    if (!(s = ComboOf(h))) return;
    // The height of an owner-drawn field was given by its owner, so a new font does not change it.
    if (!s->ownerDraw) s->fieldItemHeight = LineHeight(font);
    RECT wr;
    GetWindowRect(h, &wr);
    if (s->kind != CBS_SIMPLE)
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((s = ComboOf(h))) Layout(h, s);
    if (redraw) InvalidateRect(h, nullptr, TRUE);
}

// What WM_GETTEXT and WM_GETTEXTLENGTH report: the edit's present text, typed or not, or else the
// text of the selected item.
std::string FieldText(HWND, const ComboState* s) {
    if (s->edit) {
        int n = GetWindowTextLength(s->edit);
        std::string t(static_cast<size_t>(n) + 1, '\0');
        GetWindowText(s->edit, t.data(), n + 1);
        t.resize(static_cast<size_t>(n));
        return t;
    }
    int cur = CurSel(s);
    return cur >= 0 ? ItemText(s, cur) : std::string();
}

// ---- CB_* messages ----

LRESULT ComboMessage(HWND h, ComboState* s, UINT msg, WPARAM wp, LPARAM lp) {
    // Most messages have a list box twin with the same parameters and are passed straight on. The
    // others also have to keep the field or selBeforeDrop in step.
    switch (msg) {
    case CB_ADDSTRING: {
        LRESULT r = ToList(s, LB_ADDSTRING, wp, lp);
        // Without an edit the field is drawn from the list's contents, so it is painted again.
        if (!s->edit) InvalidateRect(h, nullptr, FALSE);
        return r;
    }
    case CB_INSERTSTRING:
        return ToList(s, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
        LRESULT r = ToList(s, LB_DELETESTRING, wp, lp);
        if ((s = ComboOf(h)) && !s->edit) InvalidateRect(h, nullptr, FALSE);
        return r;
    }
    case CB_RESETCONTENT:
        ToList(s, LB_RESETCONTENT, 0, 0);
        if ((s = ComboOf(h))) {
            // The edit is emptied too, without a notification. The remembered selection is dropped
            // because its index no longer names an item.
            SetEditText(h, s, "", false);
            if ((s = ComboOf(h))) s->selBeforeDrop = -1;
        }
        InvalidateRect(h, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return ToList(s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return CurSel(s);
    case CB_SETCURSEL: {
        LRESULT r = ToList(s, LB_SETCURSEL, wp, 0);
        if (!(s = ComboOf(h))) return r;
        // A selection made by the program counts as known to the parent: no CBN_SELCHANGE is sent,
        // and a later cancel comes back to it.
        s->selBeforeDrop = CurSel(s);
        if (r >= 0) {
            ShowSelection(h, s);
        } else {
            // A list box answers LB_ERR to -1 even though it clears the selection, so this wanted
            // case arrives in the failure branch. An index out of range leaves the edit's text
            // alone.
            if (static_cast<int>(wp) == -1) SetEditText(h, s, "", false);
            InvalidateRect(h, nullptr, FALSE);
        }
        return r;
    }
    case CB_GETLBTEXT:
        return ToList(s, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN:
        return ToList(s, LB_GETTEXTLEN, wp, lp);
    case CB_FINDSTRING:
        return ToList(s, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT:
        return ToList(s, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
        LRESULT i = ToList(s, LB_FINDSTRING, wp, lp);
        if (i < 0) return CB_ERR;
        // Goes through CB_SETCURSEL so that the field and selBeforeDrop follow the selection.
        return ComboMessage(h, s, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    case CB_SETITEMDATA:
        return ToList(s, LB_SETITEMDATA, wp, lp);
    case CB_GETITEMDATA:
        return ToList(s, LB_GETITEMDATA, wp, lp);
    case CB_SHOWDROPDOWN:
        if (wp) {
            Drop(h, s);
        } else {
            // Closes as a cancel, so the highlight returns to the earlier selection. CBN_CLOSEUP
            // is still sent.
            CloseUp(h, s, false, false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lp) return CB_ERR;
        RECT wr;
        GetWindowRect(h, &wr);
        int width = std::max<int>(wr.right - wr.left, s->droppedWidth);
        // For the drop-down kinds this is the rectangle asked for, field and list together,
        // whether or not the list is open; the open list itself may be shorter because of whole
        // rows.
        int height = s->kind == CBS_SIMPLE ? wr.bottom - wr.top : std::max<int>(s->droppedHeight, wr.bottom - wr.top);
        *reinterpret_cast<RECT*>(lp) = RECT{wr.left, wr.top, wr.left + width, wr.top + height};
        return TRUE;
    }
    case CB_SETEDITSEL:
        if (!s->edit) return CB_ERR;
        // The low word is the start and the high word the end. Going through SHORT turns 0xFFFF
        // into -1, so 0xFFFF0000 gives start 0 and end -1, which selects the whole text.
        SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp)))),
                    static_cast<LPARAM>(static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!s->edit) return CB_ERR;
        return SendMessage(s->edit, EM_GETSEL, wp, lp);
    case CB_LIMITTEXT:
        if (!s->edit) return CB_ERR;
        SendMessage(s->edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_SETITEMHEIGHT: {
        auto index = static_cast<int>(wp);
        int height = LOWORD(static_cast<DWORD_PTR>(lp));
        if (height > 255) return CB_ERR;
        // Index -1 means the field, which changes the window's own height; other indices are rows
        // of the list.
        if (index == -1) {
            s->fieldItemHeight = height;
            if (s->kind != CBS_SIMPLE) {
                RECT wr;
                GetWindowRect(h, &wr);
                SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldHeight(s),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            if ((s = ComboOf(h))) Layout(h, s);
            InvalidateRect(h, nullptr, TRUE);
            return CB_OKAY;
        }
        return ToList(s, LB_SETITEMHEIGHT, wp, lp);
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wp) == -1) return s->fieldItemHeight;
        return ToList(s, LB_GETITEMHEIGHT, wp, 0);
    case CB_SETEXTENDEDUI:
        s->extendedUI = wp != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s->extendedUI ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
        s->droppedWidth = static_cast<int>(wp);
        return s->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(h, &wr);
        // Reports the width in effect: with 100 set and a window 150 wide the answer is 150.
        return std::max<int>(s->droppedWidth, wr.right - wr.left);
    }
    case CB_GETTOPINDEX:
        return ToList(s, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
        return ToList(s, LB_SETTOPINDEX, wp, 0) < 0 ? CB_ERR : CB_OKAY;
    case CB_GETHORIZONTALEXTENT:
        return ToList(s, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT:
        ToList(s, LB_SETHORIZONTALEXTENT, wp, 0);
        return 0;
    case CB_GETLOCALE:
        return ToList(s, LB_GETLOCALE, 0, 0);
    case CB_SETLOCALE:
        return ToList(s, LB_SETLOCALE, wp, 0);
    case CB_INITSTORAGE:
        return ToList(s, LB_INITSTORAGE, wp, lp);
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ComboState* s = ComboOf(h);
    // Some messages arrive before WM_NCCREATE has made the state, and some may arrive after it is
    // gone.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        s = CreateState<ComboState>(h);
        // The low two bits hold the kind. A style with neither bit set is treated as CBS_SIMPLE.
        DWORD kind = static_cast<DWORD>(cs->style) & 3;
        s->kind = kind == 0 ? CBS_SIMPLE : kind;
        s->ownerDraw = (cs->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        // The edit child paints itself, often at once when its text changes;
        // the field painted later (by us or by a subclass that draws the
        // whole box) must not cover it.
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>(Style(h) | WS_CLIPCHILDREN));
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_NCCALCSIZE: {
        // The edge is drawn inside; scroll-bar styles belong to the list.
        RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
        if (r && (Style(h) & WS_BORDER)) InflateRect(r, -1, -1);
        return 0;
    }
    case WM_NCPAINT:
        if (Style(h) & WS_BORDER) {
            HDC dc = GetWindowDC(h);
            RECT wr;
            GetWindowRect(h, &wr);
            // A window DC has its origin at the window's own corner, so the frame starts at 0, 0
            // and not at screen coordinates.
            RECT fr{0, 0, wr.right - wr.left, wr.bottom - wr.top};
            FrameSolid(dc, fr, GetSysColor(COLOR_WINDOWFRAME));
            ReleaseDC(h, dc);
        }
        return 0;
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProc(h, msg, wp, lp);
        // The scroll-bar styles of this window are meant for the list, so a hit reported on such a
        // bar is really in the client area.
        return (hit == HTVSCROLL || hit == HTHSCROLL) ? HTCLIENT : hit;
    }
    case WM_CREATE:
        return Create(h, s, reinterpret_cast<CREATESTRUCT*>(lp));
    case WM_WINDOWPOSCHANGING: {
        auto* wpos = reinterpret_cast<WINDOWPOS*>(lp);
        // Takes effect once the list exists. With a field 21 high and no border, a request for 200
        // sets droppedHeight to 200 and the height to 21, while a request for 21 leaves
        // droppedHeight alone.
        if (wpos && !(wpos->flags & SWP_NOSIZE) && s->kind != CBS_SIMPLE && s->list) {
            // A new height is the open list's; the window keeps its field's.
            int border = (Style(h) & WS_BORDER) ? 2 : 0;
            if (wpos->cy != FieldHeight(s) + border) {
                s->droppedHeight = wpos->cy;
                wpos->cy = FieldHeight(s) + border;
            }
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_SIZE:
        Layout(h, s);
        return 0;
    case WM_DESTROY:
        // The tracking ends without telling the parent, since the combo box is already on its way
        // out.
        if (s->dropped) {
            s->dropped = false;
            ListSetTracking(s->list, false);
        }
        if (s->list && s->kind != CBS_SIMPLE) {
            HWND list = s->list;
            // Cleared first, so that messages arriving while the popup is destroyed no longer
            // reach for it. A simple list is a child and goes with its parent.
            s->list = nullptr;
            DestroyWindow(list);
        }
        return 0;
    case WM_GETDLGCODE: {
        // While the list is open, Enter and Escape are claimed as well, or a dialog box would take
        // them for its default and cancel buttons.
        LRESULT r = DLGC_WANTCHARS | DLGC_WANTARROWS;
        if (auto* m = reinterpret_cast<const MSG*>(lp);
            m && s->dropped && m->message == WM_KEYDOWN &&
            (m->wParam == static_cast<WPARAM>(VK_RETURN) || m->wParam == static_cast<WPARAM>(VK_ESCAPE)))
            r |= DLGC_WANTMESSAGE;
        return r;
    }
    case WM_ERASEBKGND:
        // Says that the background is done: WM_PAINT fills the area itself, and erasing first
        // would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintCombo(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFONT:
        SetFont(h, s, reinterpret_cast<HFONT>(wp), LOWORD(lp) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        if (s->edit) {
            SetEditText(h, s, lp ? reinterpret_cast<const char*>(lp) : "", false);
            return TRUE;
        }
        // A drawn field has no text of its own, so setting the text selects the item with exactly
        // that text and fails when there is none.
        LRESULT i = ToList(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
        if (i < 0) return CB_ERR;
        ComboMessage(h, s, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0) return 0;
        std::string t = FieldText(h, s);
        // Leaves room for the terminating null: with a buffer of 5, "Banana" is copied as "Bana"
        // and the result is 4.
        size_t n = std::min<size_t>(t.size(), wp - 1);
        t.copy(buf, n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FieldText(h, s).size());
    case WM_ENABLE:
        if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wp));
        if ((s = ComboOf(h)) && s->list) EnableWindow(s->list, static_cast<BOOL>(wp));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // The edit takes the focus and reports it through EN_SETFOCUS, which is where the parent
        // gets told.
        if (s->edit) {
            SetFocus(s->edit);
            return 0;
        }
        if (!s->focus) {
            s->focus = true;
            InvalidateRect(h, nullptr, FALSE);
            NotifyCommand(h, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS: {
        // With an edit, EN_KILLFOCUS in EditNotified does this work. What follows serves the drawn
        // field.
        if (s->edit) return 0;
        HWND to = reinterpret_cast<HWND>(wp);
        if (to == s->list) return 0;
        if (s->dropped) CloseUp(h, s, true, true);
        if ((s = ComboOf(h)) && s->focus) {
            s->focus = false;
            InvalidateRect(h, nullptr, FALSE);
            NotifyCommand(h, CBN_KILLFOCUS);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        HWND focusTo = s->edit ? s->edit : h;
        if (GetFocus() != focusTo) SetFocus(focusTo);
        // Moving the focus notifies other windows, so the state is fetched again before the click
        // goes on.
        if (!(s = ComboOf(h)) || s->kind == CBS_SIMPLE) return 0;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT button = ButtonRect(h, s);
        // With an edit the arrow button alone opens the list. A drawn field opens it from
        // anywhere.
        if (s->edit && !PtInRect(&button, p)) return 0;
        if (s->dropped) {
            CloseUp(h, s, true, true);
        } else {
            Drop(h, s);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (!Key(h, s, msg, wp)) return DefWindowProc(h, msg, wp, lp);
        return 0;
    case WM_SYSKEYDOWN:
        if (!Key(h, s, msg, wp)) return DefWindowProc(h, msg, wp, lp);
        return 0;
    case WM_CHAR:
        if (Key(h, s, msg, wp)) return 0;
        // Type-ahead in a drop-down list box: the list searches and tells the combo box.
        if (!s->edit && wp >= ' ') SendMessage(s->list, WM_CHAR, wp, 0);
        return 0;
    case WM_MOUSEWHEEL:
        if (s->dropped) return SendMessage(s->list, msg, wp, lp);
        if (s->kind != CBS_SIMPLE) {
            // One message moves one item, whatever the size of the wheel's turn.
            MoveClosed(h, s, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? VK_UP : VK_DOWN);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    case WM_COMMAND:
        // The second test matters when lp is 0, as in a menu command: it would equal a null edit.
        if (reinterpret_cast<HWND>(lp) == s->edit && s->edit) EditNotified(h, s, HIWORD(wp));
        return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
        // The clipboard works on the edit field.
        return s->edit ? SendMessage(s->edit, msg, wp, lp) : 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR: {
        // The parts' colours come from the combo box's parent.
        if (HWND target = NotifyTarget(h))
            if (LRESULT r = SendMessage(target, msg, wp, lp)) return r;
        return DefWindowProc(h, msg, wp, lp);
    }
    default:
        if (msg >= CB_GETEDITSEL && msg <= CB_INITSTORAGE) return ComboMessage(h, s, msg, wp, lp);
        return DefWindowProc(h, msg, wp, lp);
    }
}

// CS_DBLCLKS makes the second of two quick clicks arrive as WM_LBUTTONDBLCLK, which ComboProc
// handles like a single click.
SystemClassRegistrar g_combo({"ComboBox", ComboProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, nullptr});

}  // namespace

bool ComboEditKey(HWND combo, UINT msg, WPARAM key) {
    ComboState* s = ComboOf(combo);
    return s && Key(combo, s, msg, key);
}

void ComboListDone(HWND combo, bool ok) {
    // Passing ok as `clicked` too makes an accepted item send CBN_SELCHANGE even when it was
    // selected before.
    if (ComboState* s = ComboOf(combo)) CloseUp(combo, s, ok, true, ok);
}

void ComboListDoubleClick(HWND combo) {
    if (ComboOf(combo)) NotifyCommand(combo, CBN_DBLCLK);
}

// The list has already moved its selection. The field follows, then selBeforeDrop, so that closing
// the list later neither reports this move again nor undoes it; the parent is told last.
void ComboListSelectionMoved(HWND combo) {
    ComboState* s = ComboOf(combo);
    if (!s) return;
    ShowSelection(combo, s);
    if (!(s = ComboOf(combo))) return;
    s->selBeforeDrop = CurSel(s);
    NotifyCommand(combo, CBN_SELCHANGE);
}

}  // namespace winsys::ctl
