// Tree view input: clicks on buttons and items, dragging, double clicks,
// the keyboard (arrows, +, -, *, Home, End, Page Up/Down, Backspace and
// type-ahead), and editing a label in place with an edit control.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"
#include "TreeView.h"
#include "sys/paths.h"

namespace winsys::tree {

namespace {

constexpr DWORD kSearchPauseMs = 1000;  // type-ahead starts over after this pause

// GetKeyState sets the high bit while a key is held, so its signed result is negative then. It
// gives the key's state as of the message being handled, not as of this instant.
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

// ---------------------------------------------------------------- mouse

void Tree::OnButtonDown(bool right, POINT pt) {
    // Noted before SetFocus, so that a click which merely brings the focus here does not count as
    // the second click that starts a label edit.
    bool hadFocus = focused_;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // SetFocus runs focus handlers before it returns, and one of them may have destroyed the
    // control.
    if (destroyed) return;
    TVHITTESTINFO ht{pt, 0, nullptr};
    HTREEITEM h = HitTest(&ht);
    DWORD style = Style();
    if (!right && (ht.flags & TVHT_ONITEMBUTTON)) {
        Expand(h, TVE_TOGGLE, true);
        return;
    }
    if (h && (ht.flags & TVHT_ONITEM)) {
        // Worked out before Select below, which may itself make h the caret.
        bool wasCaret = h == caret && hadFocus;
        POINT screen = pt;
        ClientToScreen(hwnd, &screen);
        // DragDetect wants screen coordinates and handles mouse messages itself until the button
        // is released or the pointer leaves the drag rectangle. The item is therefore looked up
        // again before the owner is told of a drag.
        if (!(style & TVS_DISABLEDRAGDROP) && DragDetect(hwnd, screen)) {
            if (Item* it = Find(h)) NotifyTree(right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, 0, nullptr, it, pt);
            return;
        }
        if (right) {
            NMHDR nm{};
            // A nonzero answer means the owner dealt with the right click, so no context menu is
            // asked for.
            if (!Notify(&nm, NM_RCLICK) && !destroyed)
                SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                            MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
            return;
        }
        // The owner hears of the click before the selection moves, and may keep it from moving.
        NMHDR nm{};
        if (Notify(&nm, NM_CLICK) || destroyed || !Find(h)) return;
        Select(h, TVGN_CARET, TVC_BYMOUSE);
        // A further click on the caret's label arms the timer instead of editing at once. If a
        // double click follows within that time, OnDoubleClick stops the timer and no edit opens.
        if (wasCaret && (style & TVS_EDITLABELS) && (ht.flags & TVHT_ONITEMLABEL)) {
            pendingEdit_ = h;
            SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
        }
        return;
    }
    // What is left is a click beside the item parts, or the right button on an expand button. The
    // selection is not touched.
    NMHDR nm{};
    if (!right) {
        Notify(&nm, NM_CLICK);
        return;
    }
    if (!Notify(&nm, NM_RCLICK) && !destroyed) {
        POINT screen = pt;
        ClientToScreen(hwnd, &screen);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
}

void Tree::OnDoubleClick(bool right, POINT pt) {
    // The first click of the pair may have armed the edit timer; left running, it would open an
    // edit after the double click.
    KillTimer(hwnd, kEditTimer);
    pendingEdit_ = nullptr;
    TVHITTESTINFO ht{pt, 0, nullptr};
    HTREEITEM h = HitTest(&ht);
    if (!right && (ht.flags & TVHT_ONITEMBUTTON)) {
        // A second quick click on a button is a click like the first.
        Expand(h, TVE_TOGGLE, true);
        return;
    }
    NMHDR nm{};
    LRESULT answer = Notify(&nm, right ? NM_RDBLCLK : NM_DBLCLK);
    // The owner can stop the toggle with a nonzero answer. A double click on the state image is
    // reported but does not toggle.
    if (!right && !answer && h && (ht.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) && !destroyed)
        Expand(h, TVE_TOGGLE, true);
}

void Tree::OnTimer(UINT_PTR id) {
    if (id != kEditTimer) return;
    // A window timer repeats until killed, and one click may start one edit at most.
    KillTimer(hwnd, kEditTimer);
    HTREEITEM h = pendingEdit_;
    pendingEdit_ = nullptr;
    // The selection or the focus may have moved while the timer ran, in which case the click no
    // longer asks for an edit.
    if (h && h == caret && focused_) EditLabel(h);
}

// ---------------------------------------------------------------- keyboard

void Tree::OnKeyDown(int vk) {
    NMTVKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    kd.flags = 0;
    // The answer is remembered for the character message that follows the same key, where OnChar
    // uses it up. The key itself is still carried out below, whatever the owner answers.
    suppressChar_ = Notify(&kd.hdr, TVN_KEYDOWN) != 0;
    if (destroyed) return;
    // Building the rows first makes Item::row and the last index below refer to the same list.
    const auto& rows = Rows();
    if (CtrlDown()) {
        // Ctrl with a movement key scrolls and leaves the selection alone.
        switch (vk) {
        case VK_UP:
            OnScroll(SB_VERT, SB_LINEUP);
            return;
        case VK_DOWN:
            OnScroll(SB_VERT, SB_LINEDOWN);
            return;
        case VK_PRIOR:
            OnScroll(SB_VERT, SB_PAGEUP);
            return;
        case VK_NEXT:
            OnScroll(SB_VERT, SB_PAGEDOWN);
            return;
        case VK_HOME:
            OnScroll(SB_VERT, SB_TOP);
            return;
        case VK_END:
            OnScroll(SB_VERT, SB_BOTTOM);
            return;
        case VK_LEFT:
            OnScroll(SB_HORZ, SB_LINELEFT);
            return;
        case VK_RIGHT:
            OnScroll(SB_HORZ, SB_LINERIGHT);
            return;
        // Other keys go on to the plain handling below even with Ctrl held.
        default:
            break;
        }
    }
    if (rows.empty()) return;
    Item* current = Find(caret);
    // -1 stands for no caret or a caret on a hidden item; the arrow and page keys then go to the
    // first row.
    int row = current && current->row >= 0 ? current->row : -1;
    int last = static_cast<int>(rows.size()) - 1;
    // One row less than fits, so that a row of the old page stays in view. With 10 whole rows the
    // step is 9, and Page Down on row 4 goes to row 13. A very low window still moves by one row.
    int page = std::max(PageRows() - 1, 1);
    auto selectRow = [this](int r) {
        const auto& list = Rows();
        // The callers may step past either end: with 5 rows, Up on row 0 asks for -1 and gets 0,
        // and Down on row 4 asks for 5 and gets 4.
        r = std::clamp(r, 0, static_cast<int>(list.size()) - 1);
        Select(list[r]->handle, TVGN_CARET, TVC_BYKEYBOARD);
    };
    switch (vk) {
    case VK_UP:
        selectRow(row < 0 ? 0 : row - 1);
        break;
    case VK_DOWN:
        selectRow(row < 0 ? 0 : row + 1);
        break;
    case VK_HOME:
        selectRow(0);
        break;
    case VK_END:
        selectRow(last);
        break;
    case VK_PRIOR:
        selectRow(row < 0 ? 0 : row - page);
        break;
    case VK_NEXT:
        selectRow(row < 0 ? 0 : row + page);
        break;
    case VK_LEFT:
    case VK_BACK:
        if (!current) {
            selectRow(0);
        } else if (vk == VK_LEFT && (current->state & TVIS_EXPANDED) && current->first) {
            Expand(caret, TVE_COLLAPSE, true);
        } else if (current->parent && current->parent->depth >= 0) {
            Select(current->parent->handle, TVGN_CARET, TVC_BYKEYBOARD);
        }
        break;
    case VK_RIGHT:
        if (!current) {
            selectRow(0);
        } else if (!(current->state & TVIS_EXPANDED)) {
            Expand(caret, TVE_EXPAND, true);
        } else if (current->first) {
            Select(current->first->handle, TVGN_CARET, TVC_BYKEYBOARD);
        }
        break;
    case VK_ADD:
        if (current) Expand(caret, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (current) Expand(caret, TVE_COLLAPSE, true);
        break;
    case VK_MULTIPLY:
        if (current) {
            // The whole branch opens, each item told to the owner.
            std::vector<HTREEITEM> pending{caret};
            // Handles are stacked rather than pointers, because each Expand tells the owner, who
            // may delete items still waiting here.
            while (!pending.empty()) {
                HTREEITEM h = pending.back();
                pending.pop_back();
                Expand(h, TVE_EXPAND, true);
                // The children are read after Expand, so those the owner adds while answering are
                // opened too. Pushing them last to first makes the first child come off the stack
                // first, which opens the branch from top to bottom.
                if (Item* it = Find(h))
                    for (Item* k = it->last; k; k = k->prev) pending.push_back(k->handle);
            }
        }
        break;
    case VK_RETURN: {
        NMHDR nm{};
        Notify(&nm, NM_RETURN);
        break;
    }
    default:
        break;
    }
}

// Goes once round the rows on show and returns the first item whose text begins with the prefix,
// ignoring case, or null. Items below collapsed parents are not searched.
HTREEITEM Tree::SearchFrom(HTREEITEM start, const std::string& prefix, bool includeStart) {
    std::vector<HTREEITEM> order;
    // The handles are copied because TextOf may ask the owner, who may change the rows during the
    // search.
    for (Item* it : Rows()) order.push_back(it->handle);
    if (order.empty()) return nullptr;
    size_t from = 0;
    if (Item* s = Find(start); s && s->row >= 0) from = static_cast<size_t>(s->row) + (includeStart ? 0 : 1);
    for (size_t i = 0; i < order.size(); ++i) {
        // The search wraps at the end. With 5 rows and a start at row 3 that is not included, the
        // order is 4, 0, 1, 2, 3, so the start itself is tried last.
        HTREEITEM h = order[(from + i) % order.size()];
        Item* it = Find(h);
        if (!it) continue;
        std::string text = TextOf(it);
        if (text.size() >= prefix.size() && _strnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0) return h;
    }
    return nullptr;
}

void Tree::OnChar(char ch) {
    if (suppressChar_) {
        suppressChar_ = false;
        return;
    }
    // Control characters such as Tab and Backspace are not searched for. Without the cast,
    // characters above 127 would be negative where char is signed and would be dropped as well.
    if (static_cast<unsigned char>(ch) < ' ') return;
    DWORD now = GetMessageTime();
    // The unsigned difference stays right when the message clock wraps round to zero.
    if (now - searchTime_ > kSearchPauseMs) searchText.clear();
    searchTime_ = now;
    bool fresh = searchText.empty();
    std::string wanted = searchText + ch;
    // A new search starts below the caret; a longer one may stay on it.
    HTREEITEM found = SearchFrom(caret, wanted, !fresh);
    if (found) {
        Select(found, TVGN_CARET, TVC_BYKEYBOARD);
        searchText = wanted;
        searchTime_ = now;
    } else {
        // A letter that finds nothing is kept too, so the next one extends the same prefix until a
        // pause clears it.
        searchText = wanted;
        MessageBeep(0);
    }
}

// ---------------------------------------------------------------- label editing

LRESULT EditProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The shared pointer keeps the Tree alive through this call, since ending the edit tells the
    // owner, who may destroy the control.
    std::shared_ptr<Tree> tree = TreeOf(GetParent(e));
    if (!tree || tree->edit_ != e) return DefWindowProc(e, msg, wParam, lParam);
    WNDPROC base = tree->editProc_;
    switch (msg) {
    case WM_GETDLGCODE:
        // Claims every key, so that a dialog does not take Enter and Escape for its own buttons
        // before they arrive here.
        return CallWindowProc(base, e, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            tree->EndEdit(wParam == VK_ESCAPE);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\r' || wParam == 27) return 0;
        break;
    case WM_KILLFOCUS: {
        LRESULT r = CallWindowProc(base, e, msg, wParam, lParam);
        // Losing the focus keeps the text, as Enter does. The test is repeated because the edit
        // may have been ended during the base call.
        if (tree->edit_ == e) tree->EndEdit(false);
        return r;
    }
    default:
        break;
    }
    return CallWindowProc(base, e, msg, wParam, lParam);
}

// Makes the item the caret and brings it into view, asks the owner, then lays a subclassed edit
// control over the label. Returns null when the item is gone or hidden, the owner refuses, or no
// window can be made. Each step that may reach the owner is followed by a new lookup.
HWND Tree::EditLabel(HTREEITEM h) {
    if (!Find(h)) return nullptr;
    // An edit already open is finished with its text kept, since there is one edit_ for the whole
    // tree.
    if (edit_) EndEdit(false);
    KillTimer(hwnd, kEditTimer);
    pendingEdit_ = nullptr;
    if (h != caret) Select(h, TVGN_CARET, TVC_UNKNOWN);
    EnsureVisible(h);
    if (GetFocus() != hwnd) SetFocus(hwnd);
    Item* it = Find(h);
    if (!it || destroyed) return nullptr;
    std::string text = TextOf(it);
    if (!(it = Find(h))) return nullptr;
    std::vector<char> buffer(text.begin(), text.end());
    // At least 260 bytes, or the text and its terminator when that is more: 300 characters give
    // 301.
    buffer.resize(std::max<size_t>(buffer.size() + 1, 260), '\0');
    NMTVDISPINFOA di{};
    FillItem(di.item, it, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
    di.item.pszText = buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size());
    // A nonzero answer refuses the edit.
    if (Notify(&di.hdr, TVN_BEGINLABELEDIT) || destroyed) return nullptr;
    if (!(it = Find(h))) return nullptr;
    Rows();
    // The owner may have collapsed a parent while answering, and a hidden item has no place to put
    // the edit.
    if (it->row < 0) return nullptr;
    Row r = RowOf(it);
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC dc = GetDC(hwnd);
    SIZE size{};
    TEXTMETRIC tm{};
    if (dc) {
        HGDIOBJ old = SelectObject(dc, ctl::ControlFont(font_));
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    // Room for the text and a couple of characters more; the edit scrolls beyond.
    int width = std::max(r.labelRight - r.labelLeft, static_cast<int>(size.cx) + 2 * tm.tmAveCharWidth + 6);
    // The edit ends at the client's right edge: with the label at 180 in a client 200 wide, 70 is
    // cut to 20. It stays at least 8 wide even when the label starts beyond that edge.
    width = std::max(std::min(width, static_cast<int>(client.right) - r.labelLeft), 8);
    HWND e = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.labelLeft, r.top, width,
                            itemHeight_, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE)), nullptr);
    if (!e) return nullptr;
    SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(ctl::ControlFont(font_)), FALSE);
    editProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(e, GWLP_WNDPROC));
    edit_ = e;
    editItem_ = h;
    // The procedure is replaced after edit_ and editProc_ are set, because EditProc reads both to
    // recognise its window and pass messages on.
    SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc));
    // Selects the whole text, so that typing replaces it.
    SendMessage(e, EM_SETSEL, 0, static_cast<LPARAM>(-1));
    ShowWindow(e, SW_SHOW);
    SetFocus(e);
    return e;
}

// Closes the open edit and tells the owner. The new text is stored only when the edit was not
// cancelled and the owner answered nonzero. FALSE means no edit was open; TRUE does not mean the
// text was accepted.
BOOL Tree::EndEdit(bool cancel) {
    if (!edit_) return FALSE;
    HWND e = edit_;
    HTREEITEM h = editItem_;
    WNDPROC base = editProc_;
    std::string text;
    // The text is read now, while the edit window still exists.
    if (!cancel) {
        int n = GetWindowTextLength(e);
        std::vector<char> buffer(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
        GetWindowText(e, buffer.data(), static_cast<int>(buffer.size()));
        text = buffer.data();
    }
    // The edit is let go before anyone is told, so nothing ends it twice.
    edit_ = nullptr;
    editItem_ = nullptr;
    if (IsWindow(e)) {
        // With the old procedure back, the focus change and destruction below no longer pass
        // through EditProc.
        SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        ShowWindow(e, SW_HIDE);
    }
    if (Item* it = Find(h)) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        NMTVDISPINFOA di{};
        FillItem(di.item, it, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
        // A null text tells the owner that the edit was cancelled.
        di.item.pszText = cancel ? nullptr : buffer.data();
        di.item.cchTextMax = cancel ? 0 : static_cast<int>(buffer.size());
        LRESULT keep = Notify(&di.hdr, TVN_ENDLABELEDIT);
        if ((it = Find(h)) && !cancel && keep) {
            // The text of a callback item belongs to the owner, so the owner is asked to store it
            // and no copy is kept here.
            if (it->textCallback) {
                NMTVDISPINFOA set{};
                FillItem(set.item, it, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
                set.item.pszText = buffer.data();
                set.item.cchTextMax = static_cast<int>(buffer.size());
                Notify(&set.hdr, TVN_SETDISPINFO);
            } else {
                it->text = text;
            }
            if ((it = Find(h))) it->textWidth = -1;
            Relayout();
        }
    }
    if (IsWindow(e)) {
        // The focus returns to the tree only if the edit still has it. When the edit ended because
        // the user went to another window, the focus must stay there.
        if (GetFocus() == e && !destroyed) SetFocus(hwnd);
        DestroyWindow(e);
    }
    InvalidateItem(Find(h));
    return TRUE;
}

}  // namespace winsys::tree
