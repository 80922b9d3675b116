// The list view's window procedure: creation and destruction, the LVM_*
// messages, painting, input, focus and the header's notifications.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"
#include "ListView.h"
#include "SystemClasses.h"

namespace winsys::lv {

namespace {

// What the window keeps: its state, deleted with the window unless a message
// still running holds it (then the last hold deletes it).
struct Holder {
    ListView* lv = nullptr;
    Holder() = default;
    // The holder owns the pointer; a copy would delete the same list twice.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
        // ListViewProc takes a hold at the start of a message, so a window destroyed from inside a
        // handler leaves its state usable until that handler returns.
        if (lv && lv->holds > 0)
            lv->released = true;
        else
            delete lv;
    }
};

// The style the header should have for the list's present styles and view. Creation uses all of
// it; UpdateHeaderStyle takes just the button and drag bits.
DWORD HeaderStyle(const ListView* s) {
    DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(Style(s) & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
    if (s->exStyle & LVS_EX_HEADERDRAGDROP) style |= HDS_DRAGDROP;
    if (ViewOf(s) == View::Report && !(Style(s) & LVS_NOCOLUMNHEADER)) style |= WS_VISIBLE;
    return style;
}

void UpdateHeaderStyle(ListView* s) {
    if (!s->header) return;
    // The header's other bits, visibility among them, stay as they are. The style is written only
    // when one of the two bits differs, which spares the header a needless style change.
    DWORD keep = static_cast<DWORD>(GetWindowLong(s->header, GWL_STYLE)) & ~(HDS_BUTTONS | HDS_DRAGDROP);
    DWORD want = HeaderStyle(s) & (HDS_BUTTONS | HDS_DRAGDROP);
    if ((keep | want) != static_cast<DWORD>(GetWindowLong(s->header, GWL_STYLE)))
        SetWindowLong(s->header, GWL_STYLE, static_cast<LONG>(keep | want));
}

void Redraw(ListView* s) {
    Relayout(s);
    InvalidateRect(s->hwnd, nullptr, TRUE);
}

void Create(ListView* s) {
    s->bk = GetSysColor(COLOR_WINDOW);
    s->text = GetSysColor(COLOR_WINDOWTEXT);
    s->textBk = GetSysColor(COLOR_WINDOW);
    // The header exists in every view and starts with no size; outside report view it is merely
    // created hidden. Relayout follows at once to place it.
    s->header = CreateWindowEx(0, WC_HEADERA, "", HeaderStyle(s), 0, 0, 0, 0, s->hwnd, nullptr, nullptr, nullptr);
    Relayout(s);
}

void Destroy(ListView* s) {
    // The timer and the label edit refer to an item, so they end before the items are deleted.
    KillTimer(s->hwnd, kEditTimer);
    EndEdit(s, false);
    DeleteAllItems(s);
    // Without LVS_SHAREIMAGELISTS the control owns its image lists and destroys them here.
    // Clearing the members keeps a later message from using a dead handle.
    if (!(Style(s) & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST* list : {&s->normal, &s->small, &s->stateImages}) {
            if (*list) ImageList_Destroy(*list);
            *list = nullptr;
        }
    }
    if (s->measure) DeleteDC(s->measure);
    s->measure = nullptr;
}

void StyleChanged(ListView* s, DWORD oldStyle, DWORD newStyle) {
    // A new view discards the old positions and scrolling: s->top counts rows in report view but
    // columns in list view, and the icon views scroll by scrollX and scrollY, so no value carries
    // over.
    if ((oldStyle ^ newStyle) & LVS_TYPEMASK) {
        EndEdit(s, false);
        for (Item& it : s->items) it.placed = false;
        s->arrangeDirty = true;
        s->top = s->scrollX = s->scrollY = 0;
        ForgetWidest(s);
    }
    if ((newStyle & LVS_AUTOARRANGE) && !(oldStyle & LVS_AUTOARRANGE)) s->arrangeDirty = true;
    UpdateHeaderStyle(s);
    DWORD sorted = LVS_SORTASCENDING | LVS_SORTDESCENDING;
    // Sorts when a sort style is set and differs from before: none to ascending sorts, ascending
    // to descending sorts again, and removing the style leaves the items in their present order.
    if ((newStyle & sorted) && (newStyle & sorted) != (oldStyle & sorted)) SortByText(s);
    Redraw(s);
}

// Passes the header's notification on to the parent unchanged, then does the list's own part. The
// parent's answer is what the header gets back.
LRESULT HeaderNotify(ListView* s, WPARAM wParam, LPARAM lParam) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // The parent hears the header as if it were its own child.
    HWND target = ctl::NotifyTarget(s->hwnd);
    LRESULT r = target ? SendMessage(target, WM_NOTIFY, wParam, lParam) : 0;
    // The parent may destroy the list while handling the notification. The hold in ListViewProc
    // keeps s readable, but nothing more may be done with the window.
    if (s->dead) return r;
    auto* hn = reinterpret_cast<NMHEADERA*>(lParam);
    switch (nm->code) {
    case HDN_ITEMCHANGEDA:
        // The list keeps its own copy of the column widths for drawing, and this keeps it in step
        // with the header. The item pointer may be null, and a negative width counts as 0.
        if (hn->pitem && (hn->pitem->mask & HDI_WIDTH) && hn->iItem >= 0 &&
            static_cast<size_t>(hn->iItem) < s->columns.size())
            s->columns[static_cast<size_t>(hn->iItem)].width = std::max(0, hn->pitem->cxy);
        Redraw(s);
        break;
    case HDN_ITEMCLICKA:
        // Button 0 is the left one; other clicks on the header are no column click. There is no
        // item, hence -1.
        if (hn->iButton == 0) NotifyList(s, LVN_COLUMNCLICK, -1, hn->iItem);
        break;
    case HDN_DIVIDERDBLCLICKA:
        // A nonzero answer from the parent stops the automatic sizing.
        if (!r) SetColumnWidth(s, hn->iItem, LVSCW_AUTOSIZE);
        break;
    case HDN_ENDDRAG:
        // The header takes its new order once this returns; paint after it.
        InvalidateRect(s->hwnd, nullptr, TRUE);
        break;
    default:
        break;
    }
    return r;
}

bool SetItemPosition(ListView* s, int i, POINT p) {
    if (!Valid(s, i) || !IconView(ViewOf(s))) return false;
    // A pending arrangement is carried out first, so that it cannot run later and move the item
    // away from the position set here.
    EnsureArranged(s);
    Item& it = s->items[static_cast<size_t>(i)];
    it.pos = p;
    it.placed = true;
    // With auto arrange on, the new position does not stand by itself: the items are arranged
    // again with it taken in.
    if (Style(s) & LVS_AUTOARRANGE) s->arrangeDirty = true;
    Redraw(s);
    return true;
}

// The icon views give the stored position; the others have none and give the top left corner of
// the item's bounds.
bool GetItemPosition(ListView* s, int i, POINT* p) {
    if (!p || !Valid(s, i)) return false;
    if (IconView(ViewOf(s))) {
        EnsureArranged(s);
        *p = s->items[static_cast<size_t>(i)].pos;
        return true;
    }
    RECT r{};
    if (!ItemRect(s, i, LVIR_BOUNDS, &r)) return false;
    *p = POINT{r.left, r.top};
    return true;
}

// Sets the state of one item, or of every item when the index is -1. The result for -1 is TRUE
// only if each item succeeded, and an empty list also gives TRUE.
LRESULT SetItemStateMsg(ListView* s, WPARAM wParam, LPARAM lParam) {
    auto* it = reinterpret_cast<const LVITEMA*>(lParam);
    if (!it) return FALSE;
    int i = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (i != -1) return SetState(s, i, it->state, it->stateMask) ? TRUE : FALSE;
    bool all = true;
    // SetState stands before the && on purpose: the other way round, the first failure would leave
    // the remaining items untouched.
    for (int j = 0; j < Count(s); ++j) all = SetState(s, j, it->state, it->stateMask) && all;
    return all ? TRUE : FALSE;
}

// Answers the LVM_* messages. *handled turns false for a message without a case, and ListViewProc
// then carries on with its own switch.
LRESULT ListMessage(ListView* s, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    // Many messages carry an index here, and the signed casts keep -1 as -1.
    int i = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (msg) {
    case LVM_GETBKCOLOR:
        return s->bk;
    case LVM_SETBKCOLOR:
        s->bk = static_cast<COLORREF>(lParam);
        InvalidateRect(s->hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s->text;
    case LVM_SETTEXTCOLOR:
        s->text = static_cast<COLORREF>(lParam);
        InvalidateRect(s->hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s->textBk;
    case LVM_SETTEXTBKCOLOR:
        s->textBk = static_cast<COLORREF>(lParam);
        InvalidateRect(s->hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETIMAGELIST:
    case LVM_SETIMAGELIST: {
        // Both messages share the choice of slot; an unknown kind gives 0. Setting does not
        // destroy the old list but returns it, so it is the caller's from then on.
        HIMAGELIST* slot = wParam == static_cast<WPARAM>(LVSIL_NORMAL)  ? &s->normal
                           : wParam == static_cast<WPARAM>(LVSIL_SMALL) ? &s->small
                           : wParam == static_cast<WPARAM>(LVSIL_STATE) ? &s->stateImages
                                                                        : nullptr;
        if (!slot) return 0;
        HIMAGELIST old = *slot;
        if (msg == LVM_SETIMAGELIST) {
            *slot = reinterpret_cast<HIMAGELIST>(lParam);
            ForgetWidest(s);
            if (IconView(ViewOf(s))) s->arrangeDirty = true;
            Redraw(s);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT:
        return Count(s);
    case LVM_GETITEMA:
        return GetItem(s, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return SetItem(s, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_INSERTITEMA:
        return InsertItem(s, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(s, i);
    case LVM_DELETEALLITEMS:
        return DeleteAllItems(s);
    case LVM_GETCALLBACKMASK:
        return s->callbackMask;
    case LVM_SETCALLBACKMASK:
        s->callbackMask = static_cast<UINT>(wParam);
        InvalidateRect(s->hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETNEXTITEM:
        return NextItem(s, i, static_cast<UINT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_FINDITEMA:
        return FindItem(s, i, reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // The caller puts the wanted part in r->left, which is read before the same rectangle
        // receives the answer.
        return r ? ItemRect(s, i, r->left, r) : FALSE;
    }
    case LVM_SETITEMPOSITION:
        // The coordinates are packed as two signed 16-bit halves, so 0xFFFB means -5. Larger
        // positions need LVM_SETITEMPOSITION32, which takes a POINT.
        return SetItemPosition(s, i, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case LVM_SETITEMPOSITION32: {
        auto* p = reinterpret_cast<const POINT*>(lParam);
        return p ? SetItemPosition(s, i, *p) : FALSE;
    }
    case LVM_GETITEMPOSITION:
        return GetItemPosition(s, i, reinterpret_cast<POINT*>(lParam));
    case LVM_GETSTRINGWIDTHA: {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        return text ? TextWidth(s, text) : 0;
    }
    case LVM_HITTEST:
        return HitTest(s, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST:
        return HitTest(s, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(s, i, lParam != 0);
    case LVM_SCROLL:
        return ScrollBy(s, static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
    case LVM_REDRAWITEMS: {
        int last = static_cast<int>(lParam);
        // The range is cut to the items there are: from -5 to 100 in a list of 10 redraws items 0
        // to 9.
        for (int j = std::max(0, i); j <= last && j < Count(s); ++j) InvalidateItem(s, j);
        return TRUE;
    }
    case LVM_ARRANGE:
        Arrange(s, static_cast<UINT>(wParam));
        Relayout(s);
        return TRUE;
    case LVM_EDITLABELA:
        // A negative index ends a running edit and starts none.
        if (i < 0) {
            EndEdit(s, false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(EditLabel(s, i));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(s->edit);
    case LVM_GETCOLUMNA:
        return GetColumn(s, i, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
        return SetColumn(s, i, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTCOLUMNA:
        return InsertColumn(s, i, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(s, i);
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(s, i);
    case LVM_SETCOLUMNWIDTH:
        // The width is read as signed 16 bits because the automatic widths are negative: 0xFFFF
        // becomes -1, which is LVSCW_AUTOSIZE.
        return SetColumnWidth(s, i, static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s->header);
    case LVM_CREATEDRAGIMAGE:
        return reinterpret_cast<LRESULT>(CreateDragImage(s, i, reinterpret_cast<POINT*>(lParam)));
    case LVM_GETVIEWRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !IconView(ViewOf(s))) return FALSE;
        *r = RECT{0, 0, 0, 0};
        for (int j = 0; j < Count(s); ++j) {
            RECT b{};
            // UnionRect ignores an empty rectangle, so the zero start does not pull the result
            // towards the origin.
            if (ItemRect(s, j, LVIR_BOUNDS, &b)) UnionRect(r, r, &b);
        }
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return TopIndex(s);
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage(s);
    case LVM_GETORIGIN: {
        auto* p = reinterpret_cast<POINT*>(lParam);
        if (!p) return FALSE;
        *p = POINT{0, 0};
        if (!IconView(ViewOf(s))) return FALSE;
        *p = POINT{s->scrollX, s->scrollY};
        return TRUE;
    }
    case LVM_UPDATE:
        if (!Valid(s, i)) return FALSE;
        if (IconView(ViewOf(s)) && (Style(s) & LVS_AUTOARRANGE)) s->arrangeDirty = true;
        InvalidateItem(s, i);
        return TRUE;
    case LVM_SETITEMSTATE:
        return SetItemStateMsg(s, wParam, lParam);
    case LVM_GETITEMSTATE:
        return ItemState(s, i, static_cast<UINT>(lParam));
    case LVM_GETITEMTEXTA:
        return GetItemText(s, i, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMTEXTA:
        return SetItemText(s, i, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMCOUNT:
        return TRUE;
    case LVM_SORTITEMS:
        return SortItems(s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
    case LVM_GETSELECTEDCOUNT:
        return SelectedCount(s);
    case LVM_GETITEMSPACING: {
        SIZE cell = IconCellOf(s, wParam ? View::SmallIcon : View::Icon);
        return MAKELONG(static_cast<WORD>(cell.cx), static_cast<WORD>(cell.cy));
    }
    case LVM_GETISEARCHSTRINGA: {
        auto* out = reinterpret_cast<LPSTR>(lParam);
        // The copy includes the terminating null, so the buffer must hold one more than the length
        // returned. Passing null asks for the length alone.
        if (out) std::memcpy(out, s->search.c_str(), s->search.size() + 1);
        return static_cast<LRESULT>(s->search.size());
    }
    case LVM_SETICONSPACING: {
        SIZE old = s->iconSpacing;
        int cx = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        int cy = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        // Both halves are read as signed and negative values count as 0, so an lParam of -1 gives
        // a spacing of 0 by 0.
        s->iconSpacing = SIZE{std::max(0, cx), std::max(0, cy)};
        if (Style(s) & LVS_AUTOARRANGE) s->arrangeDirty = true;
        Redraw(s);
        return MAKELONG(static_cast<WORD>(old.cx), static_cast<WORD>(old.cy));
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = s->exStyle;
        // A mask of 0 means all bits. Otherwise bits outside the mask stay: a style of 0x21 with
        // mask 0x20 and value 0 becomes 0x01.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
        s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        UpdateHeaderStyle(s);
        Redraw(s);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s->exStyle;
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // The rectangle carries the question as well as the answer: top holds the sub-item and
        // left the part, and both are read before it is overwritten.
        return r ? SubItemRect(s, i, r->top, r->left, r) : FALSE;
    }
    case LVM_SETCOLUMNORDERARRAY: {
        // The header keeps the column order, not the list. The count must match the columns
        // exactly, since the header reads that many entries from the caller's array.
        if (!s->header || wParam != s->columns.size()) return FALSE;
        LRESULT ok = SendMessage(s->header, HDM_SETORDERARRAY, wParam, lParam);
        if (ok) Redraw(s);
        return ok;
    }
    case LVM_GETCOLUMNORDERARRAY:
        if (!s->header || wParam != s->columns.size()) return FALSE;
        return SendMessage(s->header, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_GETSELECTIONMARK:
        return s->mark;
    case LVM_SETSELECTIONMARK: {
        int old = s->mark;
        int mark = static_cast<int>(lParam);
        // An index that names no item clears the mark to -1; the previous mark is returned either
        // way.
        s->mark = Valid(s, mark) ? mark : -1;
        return old;
    }
    default:
        *handled = false;
        return 0;
    }
}

// Takes a hold on the state, offers LVM_* messages to ListMessage and handles the window messages
// itself. What is left, or ends in break, goes to DefWindowProc.
LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Hold keep = Keep(h);
    if (!keep) {
        // Some messages arrive before WM_NCCREATE, and without any state they can only get the
        // default handling.
        if (msg != WM_NCCREATE) return DefWindowProc(h, msg, wParam, lParam);
        auto* holder = ctl::CreateState<Holder>(h);
        holder->lv = new ListView;
        holder->lv->hwnd = h;
        // The style is kept in the state from here on; WM_STYLECHANGED renews it.
        holder->lv->style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        // The new state is held like any other, and WM_NCCREATE itself goes on to DefWindowProc,
        // which must accept it for the window to be created.
        keep = Hold(holder->lv);
    }
    ListView* s = keep.get();
    if (msg >= LVM_FIRST && msg < LVM_FIRST + 0x100) {
        bool handled = false;
        LRESULT r = ListMessage(s, msg, wParam, lParam, &handled);
        if (handled) return r;
    }
    switch (msg) {
    case WM_CREATE:
        Create(s);
        return 0;
    case WM_DESTROY:
        Destroy(s);
        return 0;
    case WM_NCDESTROY:
        // From here the window is gone although s may live on in an outer hold; code that has just
        // called the parent tests this flag before it goes on.
        s->dead = true;
        break;
    case kUpdateBars:
        if (s->barsDirty) UpdateScrollBars(s);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(h, &ps);
        // EndPaint is called even without a DC, since every BeginPaint needs its partner.
        if (dc) Paint(s, dc, ps.rcPaint);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // Here wParam is the DC to draw into, and the whole client area is painted because there
        // is no update rectangle.
        if (wParam) {
            RECT c{};
            GetClientRect(h, &c);
            Paint(s, reinterpret_cast<HDC>(wParam), c);
        }
        return 0;
    case WM_ERASEBKGND: {
        // With no background colour of its own, the list leaves erasing to the default handling
        // and the class brush. Otherwise 1 tells the system that the background is done; Paint
        // relies on it, as it fills only parts of the items.
        if (s->bk == CLR_NONE) break;
        RECT c{};
        GetClientRect(h, &c);
        HBRUSH b = CreateSolidBrush(s->bk);
        FillRect(reinterpret_cast<HDC>(wParam), &c, b);
        DeleteObject(b);
        return 1;
    }
    case WM_NCCALCSIZE:
    case WM_WINDOWPOSCHANGED:
        // The client area may be about to change, for instance when a scroll bar comes or goes, so
        // the remembered size is dropped. The default handling must still run, as it does the
        // calculation and sends WM_SIZE.
        s->clientKnown = false;
        break;
    case WM_SIZE:
        s->clientKnown = false;
        if (IconView(ViewOf(s)) && (Style(s) & LVS_AUTOARRANGE)) s->arrangeDirty = true;
        Redraw(s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // Text measured in the old font no longer fits, so this comes before the layout that
        // measures again. The font stays the caller's: Destroy does not delete it.
        ResetMeasure(s);
        if (s->header) SendMessage(s->header, WM_SETFONT, wParam, lParam);
        if (IconView(ViewOf(s)) && (Style(s) & LVS_AUTOARRANGE)) s->arrangeDirty = true;
        Relayout(s);
        // The low word of lParam says whether the sender wants a repaint now.
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW: {
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        // The flag is cleared before Redraw, so the layout put off while drawing was off runs with
        // it on again.
        s->redrawOff = !wParam;
        if (wParam) Redraw(s);
        return r;
    }
    case WM_STYLECHANGED:
        if (wParam == static_cast<WPARAM>(GWL_STYLE) && lParam) {
            // lParam points to a STYLESTRUCT, which is two DWORDs in this order.
            auto* styles = reinterpret_cast<const DWORD*>(lParam);  // old style, new style
            // The kept style is renewed before StyleChanged calls the helpers that depend on it.
            s->style = styles[1];
            StyleChanged(s, styles[0], styles[1]);
        }
        return 0;
    case WM_SETFOCUS: {
        s->hasFocus = true;
        NMHDR nm{};
        ctl::NotifyParent(h, &nm, NM_SETFOCUS);
        // Selection colours, icon blending and the focus rectangle all depend on hasFocus, so the
        // whole list is repainted.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_KILLFOCUS: {
        s->hasFocus = false;
        NMHDR nm{};
        ctl::NotifyParent(h, &nm, NM_KILLFOCUS);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        OnButtonDown(s, msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK ? 1 : 2,
                     msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                     wParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        return 0;  // a press already ended in its own wait for a drag
    case WM_KEYDOWN:
        OnKeyDown(s, wParam, lParam);
        return 0;
    case WM_CHAR:
        OnChar(s, wParam);
        return 0;
    case WM_GETDLGCODE:
        // Inside a dialog this brings the arrow keys and characters here, while Tab, Enter and
        // Escape stay with the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_TIMER:
        if (wParam == kEditTimer) {
            OnTimer(s, wParam);
            return 0;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // A nonzero lParam comes from a separate scroll bar control, not from the window's own
        // bars, and is ignored.
        if (!lParam) OnScroll(s, msg == WM_VSCROLL, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(s, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Notifications from other children are not meant for HeaderNotify, which reads the data
        // as the header's structure.
        if (nm && s->header && nm->hwndFrom == s->header) return HeaderNotify(s, wParam, lParam);
        break;
    }
    case WM_COMMAND:
        // The label edit's own notifications stop here and do not reach the default handling.
        if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

// CS_DBLCLKS is needed for the double-click messages handled above; without it a second press
// arrives as a plain button down. The brush is a system colour number plus one, as window classes
// expect.
SystemClassRegistrar g_listView({WC_LISTVIEWA, ListViewProc, CS_DBLCLKS, 0, IDC_ARROW,
                                 reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))});

}  // namespace

// Null when the window has no state, either before WM_NCCREATE or once the state has been removed.
ListView* St(HWND h) {
    auto* holder = ctl::State<Holder>(h);
    return holder ? holder->lv : nullptr;
}

// For a window without state this is a hold on null, which tests false; callers must check it
// before using the list.
Hold Keep(HWND h) { return Hold(St(h)); }

}  // namespace winsys::lv
