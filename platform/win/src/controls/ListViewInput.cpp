// The list view's input: selection by mouse and keyboard, clicks, drags and
// the incremental search; and the in-place editing of labels.
#include <algorithm>
#include <string>

#include "ControlKit.h"
#include "ListView.h"

namespace winsys::lv {

namespace {

// Turns presses, keys and timer ticks into selection and focus changes, tells the parent about
// them, and runs the edit box placed over a label. A press or key first settles the selection and
// then scrolls or notifies; both paths share the focus and the anchor in mark. A slow second click
// leaves its item in clickEditItem for the timer, which opens the edit; EditLabel and EndEdit hand
// the box over through edit, editItem and editEnding. Notifications and focus changes run the
// parent's code, which may destroy the list or remove items, so dead and the item index are tested
// again after them.
constexpr char kEditProcProp[] = "ZelkListViewEditProc";

// Shift and Ctrl come from the mouse message, which has no bit for Alt; that one is read from the
// key state, negative while the key is down.
UINT KeyFlags(WPARAM keys) {
    UINT flags = 0;
    if (keys & MK_SHIFT) flags |= LVKF_SHIFT;
    if (keys & MK_CONTROL) flags |= LVKF_CONTROL;
    if (GetKeyState(VK_MENU) < 0) flags |= LVKF_ALT;
    return flags;
}

// Reads the stored bit without asking the parent; an index out of range counts as not selected.
bool Selected(ListView* s, int i) { return Valid(s, i) && (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED); }

// Moves the focus to an item as the arrow keys do: alone, extending from the
// anchor with Shift, or leaving the selection as it is with Ctrl.
void MoveTo(ListView* s, int target, bool ctrl, bool shift) {
    if (!Valid(s, target)) return;
    bool single = (Style(s) & LVS_SINGLESEL) != 0;
    // Ctrl alone moves only the focus and sets no mark here, so a later Shift still extends from
    // the old anchor.
    if (ctrl && !shift && !single) {
        SetFocusItem(s, target);
    } else if (shift && !single) {
        // The anchor is the mark, else the focus, else the target itself. With mark 2 and focus 5,
        // Shift+Down selects 2 to 6, and pressed again 2 to 7, because the anchor stays put while
        // the focus moves.
        int anchor = Valid(s, s->mark) ? s->mark : (Valid(s, s->focus) ? s->focus : target);
        SelectRange(s, anchor, target, ctrl);
        SetFocusItem(s, target);
        if (!Valid(s, s->mark)) s->mark = anchor;
    } else {
        SelectOnly(s, target);
        SetFocusItem(s, target);
        s->mark = target;
    }
    EnsureVisible(s, target, false);
}

// Only report view has sub-items to hit; other views and a miss both give 0, the label's column.
int SubItemAt(ListView* s, int x, int y) {
    if (ViewOf(s) != View::Report) return 0;
    LVHITTESTINFO hi{};
    hi.pt = POINT{x, y};
    return HitTest(s, &hi, true) >= 0 ? hi.iSubItem : 0;
}

// Stands in front of the edit box's own procedure, which is kept in a window property. The hold
// keeps the list's state readable until the message is done, even when ending the edit makes the
// parent destroy the list.
LRESULT CALLBACK LabelEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetProp(edit, kEditProcProp));
    if (!original) original = DefWindowProc;
    HWND list = GetParent(edit);
    Hold keep = Keep(list);
    // Null while the box is not the list's current edit: before EditLabel records it and after
    // EndEdit lets go of it. Messages are then merely passed on.
    ListView* s = keep && keep.get()->edit == edit ? keep.get() : nullptr;
    switch (msg) {
    case WM_GETDLGCODE:
        // Asks a dialog to leave Enter and Escape to the box instead of pressing its default or
        // cancel button.
        return CallWindowProc(original, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (s && (wParam == static_cast<WPARAM>(VK_RETURN) || wParam == static_cast<WPARAM>(VK_ESCAPE))) {
            EndEdit(s, wParam == static_cast<WPARAM>(VK_RETURN));
            return 0;
        }
        break;
    case WM_CHAR:
        // Enter and Escape end the edit on key down; their characters go nowhere.
        if (wParam == '\r' || wParam == '\n' || wParam == 0x1B) return 0;
        break;
    case WM_KILLFOCUS: {
        // The box handles the loss of focus first, since EndEdit destroys it. EndEdit itself moves
        // the focus and so comes back here; editEnding stops a second round.
        LRESULT r = CallWindowProc(original, edit, msg, wParam, lParam);
        if (s && !s->editEnding) EndEdit(s, true);
        return r;
    }
    case WM_NCDESTROY:
        // The procedure was read from the property at the top, so the final call still reaches it
        // after the property is gone.
        RemoveProp(edit, kEditProcProp);
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        return CallWindowProc(original, edit, msg, wParam, lParam);
    default:
        break;
    }
    return CallWindowProc(original, edit, msg, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------- mouse

void OnButtonDown(ListView* s, int button, bool dbl, int x, int y, WPARAM keys) {
    HWND h = s->hwnd;
    // The second press of a double-click arrives before the timer fires and cancels the edit that
    // the first click prepared.
    KillTimer(h, kEditTimer);
    s->clickEditItem = -1;
    if (s->edit) EndEdit(s, true);
    // Read after EndEdit, which gives the focus back to the list: a press that closes an edit
    // counts as one on a focused list.
    bool hadFocus = GetFocus() == h;
    if (!hadFocus) SetFocus(h);
    if (s->dead) return;
    LVHITTESTINFO hi{};
    hi.pt = POINT{x, y};
    int item = HitTest(s, &hi, false);
    bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    bool single = (Style(s) & LVS_SINGLESEL) != 0;
    bool deferred = false, editCandidate = false;
    if (item >= 0) {
        bool was = Selected(s, item);
        if (button == 1 && ctrl && !single) {
            SetState(s, item, was ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            SetFocusItem(s, item);
            s->mark = item;
        } else if (button == 1 && shift && !single) {
            // With the mark at 3, a Shift press on 7 selects 3 to 7 and the next one on 1 selects
            // 1 to 3; the anchor is stored again for that.
            int anchor = Valid(s, s->mark) ? s->mark : item;
            SelectRange(s, anchor, item, false);
            SetFocusItem(s, item);
            s->mark = anchor;
        } else if (!was) {
            // A right press and a Ctrl or Shift press in a single-selection list come here too
            // when the item is not selected yet.
            SelectOnly(s, item);
            SetFocusItem(s, item);
            s->mark = item;
        } else {
            // A press on a selected item keeps the selection, so that all of it can be dragged.
            editCandidate = button == 1 && !dbl && hadFocus && s->focus == item && (Style(s) & LVS_EDITLABELS) &&
                            hi.flags == LVHT_ONITEMLABEL && SelectedCount(s) == 1;
            // Cutting the selection down to this item waits until the press has proved not to be a
            // drag.
            deferred = button == 1;
            SetFocusItem(s, item);
            s->mark = item;
        }
    } else if (!ctrl && !shift) {
        SelectOnly(s, -1);
    }
    if (s->dead) return;
    UINT keyFlags = KeyFlags(keys);
    int sub = item >= 0 ? SubItemAt(s, x, y) : 0;
    if (dbl) {
        // A double-click starts no drag, so the postponed selection is made at once.
        if (deferred && Valid(s, item)) SelectOnly(s, item);
        if (s->dead) return;
        NotifyActivate(s, button == 1 ? NM_DBLCLK : NM_RDBLCLK, item, sub, POINT{x, y}, keyFlags);
        if (button == 1 && item >= 0 && !s->dead) NotifyActivate(s, LVN_ITEMACTIVATE, item, sub, POINT{x, y}, keyFlags);
        return;
    }
    POINT screen{x, y};
    ClientToScreen(h, &screen);
    // DragDetect runs a message loop until the button is released or the mouse moves far enough,
    // so the list or the item may be gone when it returns.
    bool drag = DragDetect(h, screen) != FALSE;
    if (s->dead) return;
    if (drag && Valid(s, item)) {
        NotifyList(s, button == 1 ? LVN_BEGINDRAG : LVN_BEGINRDRAG, item, 0, 0, 0, 0, POINT{x, y});
        return;
    }
    if (deferred && Valid(s, item)) SelectOnly(s, item);
    if (s->dead) return;
    if (button == 1) {
        NotifyActivate(s, NM_CLICK, item, sub, POINT{x, y}, keyFlags);
        if (editCandidate && !s->dead && Valid(s, item)) {
            // The edit waits for the double-click time to pass, leaving room for a second press to
            // cancel it.
            s->clickEditItem = item;
            SetTimer(h, kEditTimer, GetDoubleClickTime(), nullptr);
        }
    } else if (!NotifyActivate(s, NM_RCLICK, item, sub, POINT{x, y}, keyFlags) && !s->dead) {
        // A zero answer to NM_RCLICK asks for the context menu. The casts keep the low 16 bits, so
        // a screen x of -10 travels as 0xFFF6 and reads back as -10 when taken as signed.
        SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                    MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
}

void OnTimer(ListView* s, UINT_PTR id) {
    if (id != kEditTimer) return;
    // A window timer repeats until it is killed, and this one must fire once. The focus, selection
    // and item are tested below because they may have changed during the wait.
    KillTimer(s->hwnd, kEditTimer);
    int i = s->clickEditItem;
    s->clickEditItem = -1;
    if (Valid(s, i) && s->focus == i && Selected(s, i) && GetFocus() == s->hwnd) EditLabel(s, i);
}

// ---------------------------------------------------------------- keyboard

void OnKeyDown(ListView* s, WPARAM vk, LPARAM) {
    NMLVKEYDOWN nk{};
    nk.wVKey = static_cast<WORD>(vk);
    ctl::NotifyParent(s->hwnd, &nk.hdr, LVN_KEYDOWN);
    if (s->dead || Count(s) == 0) return;
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    int from = Valid(s, s->focus) ? s->focus : -1;
    View v = ViewOf(s);
    int target = -1;
    // A page step keeps one row in sight: with 10 rows per page it is 9, and it is at least 1 in a
    // tiny window.
    int page = std::max(1, CountPerPage(s) - 1);
    switch (static_cast<int>(vk)) {
    case VK_UP:
        target = from < 0 ? 0 : NextItem(s, from, LVNI_ABOVE);
        break;
    case VK_DOWN:
        target = from < 0 ? 0 : NextItem(s, from, LVNI_BELOW);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Report view scrolls sideways on these keys and leaves the focus where it is.
        if (v == View::Report) {
            ScrollBy(s, vk == static_cast<WPARAM>(VK_LEFT) ? -8 : 8, 0);
            return;
        }
        target = from < 0 ? 0 : NextItem(s, from, vk == static_cast<WPARAM>(VK_LEFT) ? LVNI_TOLEFT : LVNI_TORIGHT);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = Count(s) - 1;
        break;
    case VK_PRIOR:
        // In icon views Page Up and Page Down move to the neighbour above or below, as the arrow
        // keys do.
        target = IconView(v) ? (from < 0 ? 0 : NextItem(s, from, LVNI_ABOVE)) : std::max(0, from - page);
        break;
    case VK_NEXT:
        // Without a focus the step counts from item 0. With a step of 9 and 12 items, item 0 leads
        // to 9, and 9 to the last item, 11.
        target = IconView(v) ? (from < 0 ? 0 : NextItem(s, from, LVNI_BELOW))
                             : std::min(Count(s) - 1, std::max(0, from) + page);
        break;
    case VK_SPACE:
        if (from >= 0) {
            if (ctrl && !(Style(s) & LVS_SINGLESEL)) {
                SetState(s, from, Selected(s, from) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            } else {
                SelectOnly(s, from);
            }
            s->mark = from;
        }
        return;
    case VK_RETURN: {
        NMHDR nm{};
        ctl::NotifyParent(s->hwnd, &nm, NM_RETURN);
        return;
    }
    default:
        return;
    }
    // No neighbour in that direction: focus and selection stay as they are.
    if (target < 0) return;
    MoveTo(s, target, ctrl, shift);
}

void OnChar(ListView* s, WPARAM ch) {
    // Control characters are not searched for, and a value above 0xFF would not fit the single
    // byte appended below.
    if (ch < 0x20 || ch > 0xFF || Count(s) == 0) return;
    DWORD now = GetMessageTime();
    // The unsigned difference stays right when the tick count wraps: 5 minus 0xFFFFFFFB is 10. The
    // pause is measured from the last character, not from the start of the search.
    if (now - s->searchTime > 1000) s->search.clear();
    // Space selects (and Ctrl+Space toggles); it starts no search.
    if (ch == ' ' && s->search.empty()) return;
    s->searchTime = now;
    s->search += static_cast<char>(ch);
    LVFINDINFOA find{};
    find.flags = LVFI_PARTIAL | LVFI_WRAP;
    find.psz = s->search.c_str();
    // A first letter moves on from the focused item; more letters may stay on it.
    int start = s->focus;
    // The search starts behind the given index. With the focus at 4, a first letter tries 5 first,
    // while a second letter passes 3 and so tries 4 again.
    if (s->search.size() > 1 && start >= 0) start -= 1;
    int found = FindItem(s, start, &find);
    // Without a match the selection stays, but the character remains in the search text until a
    // pause clears it.
    if (found >= 0) MoveTo(s, found, false, false);
}

// ---------------------------------------------------------------- label editing

HWND EditLabel(ListView* s, int i) {
    // The box is made hidden, hooked and recorded in the state before the parent is asked; it is
    // shown only once the parent agrees. Null means no edit is running for this call.
    if (s->edit) EndEdit(s, true);
    if (s->dead || !Valid(s, i)) return nullptr;
    HWND h = s->hwnd;
    if (GetFocus() != h) SetFocus(h);
    EnsureVisible(s, i, false);
    if (!Valid(s, i)) return nullptr;
    std::string text = ItemText(s, i, 0);
    RECT label{};
    ItemRect(s, i, LVIR_LABEL, &label);
    RECT client{};
    GetClientRect(h, &client);
    bool icon = ViewOf(s) == View::Icon;
    // A label from 20 to 70 with text 60 wide gives 72. In icon view the box is centred on the
    // label, at left 9; elsewhere it stays at 20 and, with a client 80 wide, is cut to 60, though
    // never below the label's own width.
    int width = std::max<int>(label.right - label.left, TextWidth(s, text) + 2 * kLabelPad + 8);
    if (!icon) width = std::min<int>(width, std::max<int>(label.right - label.left, client.right - label.left));
    int height = icon ? label.bottom - label.top : RowHeight(s);
    int left = icon ? (label.left + label.right - width) / 2 : label.left;
    DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | (icon ? ES_CENTER : ES_LEFT);
    HWND edit = CreateWindowEx(0, "Edit", text.c_str(), style, left, label.top, width, height, h,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), nullptr, nullptr);
    if (!edit) return nullptr;
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ctl::ControlFont(s->font)), FALSE);
    // SetWindowLongPtr returns the procedure it replaces, and that goes into the property for
    // LabelEditProc to call.
    SetProp(edit, kEditProcProp,
            reinterpret_cast<HANDLE>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc))));
    s->edit = edit;
    s->editItem = i;
    s->editEnding = false;
    // The parent may refuse, or prepare the edit (it exists already).
    std::string copy = text;
    copy.resize(std::max<size_t>(copy.size(), 1) + 1);
    NMLVDISPINFOA di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = i;
    di.item.pszText = copy.data();
    di.item.cchTextMax = static_cast<int>(copy.size());
    di.item.lParam = s->items[static_cast<size_t>(i)].lParam;
    di.item.state = s->items[static_cast<size_t>(i)].state;
    di.item.stateMask = ~0u;
    // Besides refusing with a nonzero answer, the parent may have destroyed the list or the box,
    // or ended this edit; the state is reset only if it still names this box.
    if (ctl::NotifyParent(h, &di.hdr, LVN_BEGINLABELEDITA) || s->dead || !IsWindow(edit) || s->edit != edit) {
        if (s->edit == edit) {
            s->editEnding = true;
            s->edit = nullptr;
            s->editItem = -1;
        }
        if (IsWindow(edit)) DestroyWindow(edit);
        s->editEnding = false;
        return nullptr;
    }
    SendMessage(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    // Taking the focus can run code that ends the edit at once, and then there is no box to
    // return.
    return s->edit == edit ? edit : nullptr;
}

// Reads the text, asks the parent, destroys the box and only then stores the label. editEnding
// stays set until the box is gone, so calls caused by the focus change or by the parent return at
// once.
void EndEdit(ListView* s, bool save) {
    if (!s->edit || s->editEnding) return;
    s->editEnding = true;
    HWND edit = s->edit;
    int i = s->editItem;
    std::string text;
    if (save) {
        int n = GetWindowTextLength(edit);
        // One byte more than the length holds the terminator; the text is then cut at its first
        // zero.
        text.assign(static_cast<size_t>(std::max(0, n)) + 1, '\0');
        GetWindowText(edit, text.data(), n + 1);
        text.resize(std::char_traits<char>::length(text.c_str()));
    }
    // The focus moves while the box still exists, so that the keyboard stays with the list.
    if (GetFocus() == edit && !s->dead) SetFocus(s->hwnd);
    ShowWindow(edit, SW_HIDE);
    // Cancelling (Escape) gives the parent a null text.
    std::string buffer = text;
    buffer.push_back('\0');
    NMLVDISPINFOA di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = Valid(s, i) ? i : -1;
    di.item.pszText = save ? buffer.data() : nullptr;
    di.item.cchTextMax = save ? static_cast<int>(buffer.size()) : 0;
    if (Valid(s, i)) {
        di.item.lParam = s->items[static_cast<size_t>(i)].lParam;
        di.item.mask |= LVIF_PARAM;
    }
    LRESULT accepted = ctl::NotifyParent(s->hwnd, &di.hdr, LVN_ENDLABELEDITA);
    // Cleared before the box is destroyed, so its last messages find no edit to end. The box may
    // already be gone if the parent destroyed the list.
    s->edit = nullptr;
    s->editItem = -1;
    if (IsWindow(edit)) DestroyWindow(edit);
    s->editEnding = false;
    // A label the parent keeps is not stored here; the parent has the new text from the
    // notification.
    if (save && accepted && Valid(s, i) && !s->dead && !s->items[static_cast<size_t>(i)].textCallback) {
        LVITEMA it{};
        it.iSubItem = 0;
        it.pszText = di.item.pszText ? di.item.pszText : buffer.data();
        SetItemText(s, i, &it);
    }
    if (!s->dead) InvalidateItem(s, i);
}

}  // namespace winsys::lv
