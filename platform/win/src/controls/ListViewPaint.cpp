// Drawing the list view: items in every view with their images, labels and
// sub-items, selection and focus, grid lines, custom draw at the control,
// item and sub-item stages; and the drag image of an item.
#include <algorithm>

#include "ControlKit.h"
#include "ListView.h"

namespace winsys::lv {

namespace {

// The colour pair that starts from the control's settings, may be changed by custom draw, and ends
// in the fill and text calls. After custom draw either member can hold CLR_DEFAULT, which Resolve
// replaces before anything is painted.
struct Colours {
    COLORREF text;
    COLORREF back;  // CLR_NONE: nothing painted behind the text
};

// CLR_NONE passes through unchanged, so a request for no background still reaches Fill.
COLORREF Resolve(COLORREF c, COLORREF fallback) { return c == CLR_DEFAULT ? fallback : c; }

void Fill(HDC dc, const RECT& r, COLORREF c) {
    // CLR_NONE means leave the background alone, so it must be caught before it is used as a
    // colour.
    if (c == CLR_NONE || r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

UINT Align(int fmt) {
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// The rectangle is taken by value, so padding it leaves the caller's cell untouched. A cell 10
// wide with a pad of 6 ends with left 6 and right 4, and nothing is drawn.
void DrawLine(HDC dc, const std::string& text, RECT r, int pad, UINT align, COLORREF colour) {
    r.left += pad;
    r.right -= pad;
    if (r.right <= r.left || text.empty()) return;
    SetTextColor(dc, colour);
    // The background has already been filled by the caller; opaque text would paint over it with
    // whatever background colour the DC holds.
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
}

UINT ImageStyle(const ListView* s, UINT state, bool shownSelected) {
    // The overlay number sits in bits 8 to 11 of the state: 0x0200 gives overlay 2, and 0 gives
    // none.
    UINT style = ILD_NORMAL | INDEXTOOVERLAYMASK((state & LVIS_OVERLAYMASK) >> 8);
    if (shownSelected && s->hasFocus) style |= ILD_SELECTED;
    return style;
}

void DrawImages(ListView* s, HDC dc, int i, const RECT& stateRect, const RECT& iconRect, HIMAGELIST icons, UINT state,
                bool shownSelected) {
    // The state image number sits in bits 12 to 15 and counts from one, while the image list
    // counts from zero. 0x2000 gives index 1; an empty field gives -1, which draws nothing.
    int stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
    if (s->stateImages && stateImage >= 0)
        ImageList_Draw(s->stateImages, stateImage, dc, stateRect.left, stateRect.top, ILD_NORMAL);
    int image = ItemImage(s, i);
    if (icons && image >= 0 && iconRect.right > iconRect.left)
        ImageList_Draw(icons, image, dc, iconRect.left, iconRect.top, ImageStyle(s, state, shownSelected));
}

// Sends one NM_CUSTOMDRAW and returns the parent's CDRF_* answer. itemState and colours go in and
// come back with the parent's changes; both are null for the stages of the whole control, which
// then sees the control's own colours.
LRESULT CustomDraw(ListView* s, HDC dc, DWORD stage, const RECT& r, int item, int sub, UINT* itemState,
                   Colours* colours) {
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = r;
    // The control stages pass item -1; they report item 0 and an lParam of 0.
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(std::max(item, 0));
    cd.nmcd.uItemState = itemState ? *itemState : 0;
    cd.nmcd.lItemlParam = Valid(s, item) ? s->items[static_cast<size_t>(item)].lParam : 0;
    cd.clrText = colours ? colours->text : s->text;
    cd.clrTextBk = colours ? colours->back : s->textBk;
    cd.iSubItem = sub;
    LRESULT answer = ctl::NotifyParent(s->hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    // A parent that clears CDIS_SELECTED here gets the item drawn in its own colours, since Shown
    // tests this copy.
    if (itemState) *itemState = cd.nmcd.uItemState;
    if (colours) *colours = Colours{cd.clrText, cd.clrTextBk};
    return answer;
}

// The colours an item shows with: the selection's while it is shown
// selected, else what custom draw left (or the control's own).
Colours Shown(ListView* s, UINT cdState, UINT state, const Colours& asked) {
    // Selection is read from the custom draw state so that the parent can drop it, but the drop
    // highlight comes straight from the item and needs no focus.
    bool shownSelected =
        ((cdState & CDIS_SELECTED) && (s->hasFocus || (Style(s) & LVS_SHOWSELALWAYS))) || (state & LVIS_DROPHILITED);
    if (shownSelected) {
        if (s->hasFocus || (state & LVIS_DROPHILITED))
            return Colours{GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
        return Colours{GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)};
    }
    return Colours{Resolve(asked.text, s->text), Resolve(asked.back, s->textBk)};
}

bool ShownSelected(ListView* s, UINT state) {
    return ((state & LVIS_SELECTED) && (s->hasFocus || (Style(s) & LVS_SHOWSELALWAYS))) || (state & LVIS_DROPHILITED);
}

// The argument whole is the parent's answer at the control stage: without CDRF_NOTIFYITEMDRAW in
// it, the parent hears nothing about this item or its sub-items before they are drawn.
// CreateDragImage uses that by passing CDRF_DODEFAULT.
void DrawItem(ListView* s, HDC dc, int i, LRESULT whole) {
    RECT bounds{}, stateRect{}, iconRect{}, label{};
    if (!ItemPartRects(s, i, &bounds, &stateRect, &iconRect, &label)) return;
    UINT state = ItemState(s, i, ~0u);
    UINT cdState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | (s->focus == i && s->hasFocus ? CDIS_FOCUS : 0);
    Colours asked{s->text, s->textBk};
    LRESULT answer = CDRF_DODEFAULT;
    HFONT font = ctl::ControlFont(s->font);
    SelectObject(dc, font);
    if (whole & CDRF_NOTIFYITEMDRAW) {
        // A parent that draws the item itself finds the control's colours in the DC, with the
        // list's background standing in when the text has none.
        SetTextColor(dc, s->text);
        SetBkColor(dc, s->textBk == CLR_NONE ? s->bk : s->textBk);
        answer = CustomDraw(s, dc, CDDS_ITEMPREPAINT, bounds, i, 0, &cdState, &asked);
        // The parent's handler may have deleted items, so the index is checked again before it is
        // used.
        if (!Valid(s, i)) return;
    }
    // Unless the parent says it chose a font, the control's font is put back, so a font left in
    // the DC does not reach this item.
    if (!(answer & CDRF_NEWFONT)) SelectObject(dc, font);
    if (!(answer & CDRF_SKIPDEFAULT)) {
        Colours shown = Shown(s, cdState, state, asked);
        // Both must agree: the parent has left the selection in place, and the item's own state
        // shows it.
        bool selectedLook = (cdState & CDIS_SELECTED) && ShownSelected(s, state);
        View v = ViewOf(s);
        bool fullRow = v == View::Report && (s->exStyle & LVS_EX_FULLROWSELECT);
        std::string text = ItemText(s, i, 0);
        if (!Valid(s, i)) return;
        // The row is filled before the images and text that go on top of it; the label and the
        // cells below then skip their own fill.
        if (fullRow && selectedLook) Fill(dc, bounds, shown.back);
        HIMAGELIST icons = v == View::Icon ? s->normal : s->small;
        DrawImages(s, dc, i, stateRect, iconRect, icons, state, selectedLook);
        RECT highlight = LabelTextRect(s, i, label, text);
        int fmt = v == View::Report && !s->columns.empty() ? s->columns[0].fmt : LVCFMT_LEFT;
        if (v == View::Icon) {
            Fill(dc, label, shown.back);
            RECT tr = label;
            tr.left += kLabelPad;
            tr.right -= kLabelPad;
            tr.top += 1;
            SetTextColor(dc, shown.text);
            SetBkMode(dc, TRANSPARENT);
            UINT wrap = (Style(s) & LVS_NOLABELWRAP) ? DT_SINGLELINE : DT_WORDBREAK | DT_EDITCONTROL;
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                     DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS | wrap);
        } else {
            // In report view a right-aligned or centred label fills its whole cell; otherwise the
            // fill covers the text's rectangle alone.
            if (!fullRow || !selectedLook)
                Fill(dc, v == View::Report && Align(fmt) != DT_LEFT ? label : highlight, shown.back);
            DrawLine(dc, text, label, kLabelPad, Align(fmt), shown.text);
        }
        // Sub-items, in the header's order.
        if (v == View::Report) {
            for (int c : ColumnOrder(s)) {
                // Column 0 is the label drawn above, so it is passed over wherever the user has
                // dragged it.
                if (c <= 0 || static_cast<size_t>(c) >= s->columns.size()) continue;
                RECT cell{};
                if (!SubItemRect(s, i, c, LVIR_BOUNDS, &cell)) continue;
                // Each cell starts from what the item stage left, so colours the parent sets for
                // one cell do not run on into the next.
                Colours sub = asked;
                UINT subState = cdState;
                LRESULT subAnswer = CDRF_DODEFAULT;
                if (answer & CDRF_NOTIFYSUBITEMDRAW) {
                    subAnswer = CustomDraw(s, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, cell, i, c, &subState, &sub);
                    if (!Valid(s, i)) return;
                }
                if (subAnswer & CDRF_SKIPDEFAULT) continue;
                // Without full row select, the cells keep their own colours even when the item is
                // selected.
                Colours look = fullRow ? Shown(s, subState, state, sub)
                                       : Colours{Resolve(sub.text, s->text), Resolve(sub.back, s->textBk)};
                if (!(fullRow && selectedLook)) Fill(dc, cell, look.back);
                std::string subText = ItemText(s, i, c);
                if (!Valid(s, i)) return;
                DrawLine(dc, subText, cell, kCellPad, Align(s->columns[static_cast<size_t>(c)].fmt), look.text);
            }
        }
        if (cdState & CDIS_FOCUS) {
            RECT focus = fullRow ? bounds : (v == View::Icon ? label : highlight);
            // The row's last pixel line belongs to the grid, which is drawn later and would cover
            // the rectangle's lower edge.
            if (v == View::Report && (s->exStyle & LVS_EX_GRIDLINES)) --focus.bottom;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, s->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->bk);
            DrawFocusRect(dc, &focus);
        }
    }
    // This is sent even when the default drawing was skipped, as long as the item stage asked for
    // it.
    if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(s, dc, CDDS_ITEMPOSTPAINT, bounds, i, 0, &cdState, &asked);
}

void DrawGrid(ListView* s, HDC dc) {
    RECT c{};
    GetClientRect(s->hwnd, &c);
    int top = HeaderHeight(s), rowH = RowHeight(s);
    HBRUSH b = GetSysColorBrush(COLOR_BTNFACE);
    // Lines go on below the last item to the bottom of the window. With a header of 20 and rows of
    // 18 they fall at y 37, 55, 73 and so on.
    for (int y = top + rowH - 1; y < c.bottom; y += rowH) {
        RECT line{c.left, y, c.right, y + 1};
        FillRect(dc, &line, b);
    }
    // Widths are added up in display order, so x is each column's right edge on screen. Scrolled
    // by 30, a first column of 100 gets its line at x 69.
    int x = -s->scrollX;
    for (int col : ColumnOrder(s)) {
        if (col < 0 || static_cast<size_t>(col) >= s->columns.size()) continue;
        x += s->columns[static_cast<size_t>(col)].width;
        RECT line{x - 1, top, x, c.bottom};
        FillRect(dc, &line, b);
    }
}

// The items that may show inside `update`.
std::vector<int> VisibleItems(ListView* s, const RECT& update) {
    std::vector<int> out;
    switch (ViewOf(s)) {
    case View::Report: {
        int rowH = RowHeight(s), top = HeaderHeight(s);
        // Here s->top is the first row shown. With top 5, a header of 20 and rows of 18, an update
        // from y 60 to 100 gives first 5 + 40 / 18 = 7 and last 5 + 97 / 18 = 10. Rounding up may
        // add a row too many but misses none; a start inside the header counts as the first row.
        int first = s->top + std::max(0, static_cast<int>(update.top) - top) / rowH;
        int last = s->top + std::max(0, static_cast<int>(update.bottom) - top + rowH - 1) / rowH;
        for (int i = first; i <= last && i < Count(s); ++i) out.push_back(i);
        break;
    }
    case View::List: {
        int rows = ListRows(s);
        int colW = ListColumnWidth(s);
        // In this view s->top counts columns, and items run down each column. With 10 rows,
        // columns 2 to 3 hold items 20 to 39.
        int firstCol = s->top + std::max(0, static_cast<int>(update.left)) / colW;
        int lastCol = s->top + (std::max(0, static_cast<int>(update.right)) + colW - 1) / colW;
        for (int i = firstCol * rows; i < (lastCol + 1) * rows && i < Count(s); ++i) out.push_back(i);
        break;
    }
    // Icons can stand anywhere, so their order says nothing about position and each one is tested
    // against the update rectangle.
    default:
        for (int i = 0; i < Count(s); ++i) {
            RECT r{}, both{};
            if (ItemRect(s, i, LVIR_BOUNDS, &r) && IntersectRect(&both, &r, &update)) out.push_back(i);
        }
        break;
    }
    return out;
}

}  // namespace

void Paint(ListView* s, HDC dc, const RECT& update) {
    // Item rectangles depend on the arrangement, so a pending one is settled before any are asked
    // for.
    EnsureArranged(s);
    RECT c{};
    GetClientRect(s->hwnd, &c);
    // Items and custom draw handlers change fonts and colours; the saved state gives the caller
    // its DC back as it was.
    int saved = SaveDC(dc);
    SelectObject(dc, ctl::ControlFont(s->font));
    SetTextColor(dc, s->text);
    SetBkColor(dc, s->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->bk);
    LRESULT whole = CustomDraw(s, dc, CDDS_PREPAINT, c, -1, 0, nullptr, nullptr);
    if (!(whole & CDRF_SKIPDEFAULT)) {
        for (int i : VisibleItems(s, update)) {
            // The indexes were collected before drawing and a parent's handler may have shortened
            // the list since. They ascend, so the first one past the end means the rest are too.
            if (!Valid(s, i)) break;
            DrawItem(s, dc, i, whole);
        }
        // The grid comes after the items, whose fills would otherwise cover it.
        if (ViewOf(s) == View::Report && (s->exStyle & LVS_EX_GRIDLINES)) DrawGrid(s, dc);
    }
    if (whole & CDRF_NOTIFYPOSTPAINT) CustomDraw(s, dc, CDDS_POSTPAINT, c, -1, 0, nullptr, nullptr);
    RestoreDC(dc, saved);
}

// Returns a new image list with one image, which the caller must destroy, or null on failure.
// upperLeft may be null; otherwise it receives the image's corner in the coordinates of the item
// rectangles.
HIMAGELIST CreateDragImage(ListView* s, int i, POINT* upperLeft) {
    RECT r{};
    bool fullRow = ViewOf(s) == View::Report && (s->exStyle & LVS_EX_FULLROWSELECT);
    if (!ItemRect(s, i, fullRow ? LVIR_BOUNDS : LVIR_SELECTBOUNDS, &r)) return nullptr;
    if (!fullRow) {
        // The label only as wide as its text.
        RECT label{};
        ItemRect(s, i, LVIR_LABEL, &label);
        RECT text = LabelTextRect(s, i, label, ItemText(s, i, 0));
        RECT icon{};
        ItemRect(s, i, LVIR_ICON, &icon);
        r = RECT{std::min(icon.left, text.left), std::min(icon.top, text.top), std::max(icon.right, text.right),
                 std::max(icon.bottom, text.bottom)};
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return nullptr;
    COLORREF bk = s->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->bk;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    RECT all{0, 0, w, h};
    Fill(mem, all, bk);
    // The item as it looks unselected, moved so that its corner is the image's.
    SetViewportOrgEx(mem, -r.left, -r.top, nullptr);
    // DrawItem reads the look from the item and from the list's focus flag, so both are changed
    // for the one call and put back right after it.
    UINT state = s->items[static_cast<size_t>(i)].state;
    bool focus = s->hasFocus;
    s->items[static_cast<size_t>(i)].state &= ~(LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
    s->hasFocus = false;
    DrawItem(s, mem, i, CDRF_DODEFAULT);
    s->hasFocus = focus;
    if (Valid(s, i)) s->items[static_cast<size_t>(i)].state = state;
    SetViewportOrgEx(mem, 0, 0, nullptr);
    // The bitmap has to leave the memory DC before the image list can read it and before it can be
    // deleted.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 1);
    // Pixels in the background colour become transparent, which is why the bitmap was first filled
    // with that same colour.
    if (list && ImageList_AddMasked(list, bitmap, bk) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    DeleteObject(bitmap);
    if (list && upperLeft) *upperLeft = POINT{r.left, r.top};
    return list;
}

}  // namespace winsys::lv
