// Menu layout and drawing: popups in their menu windows and bars in the
// non-client area, in the classic flat look with the system colours, and
// owner-drawn items through WM_MEASUREITEM / WM_DRAWITEM to the owner.
#include <algorithm>

#include "MenuInternal.h"

namespace winsys::menu {
namespace {

constexpr int kPopupBorder = 3;   // 2-pixel raised edge and a 1-pixel margin
constexpr int kCheckColumn = 18;  // left of the label: check marks
constexpr int kArrowColumn = 18;  // right of the label: submenu arrows
constexpr int kShortcutGap = 16;
constexpr int kSeparatorHeight = 8;
constexpr int kBarItemPad = 8;

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Pixel sizes of one item's text. A width of 0 means that part is absent, while the height is
// measured even for an empty label.
struct TextSizes {
    int label = 0, shortcut = 0, height = 0;
};

TextSizes Measure(HDC dc, const std::string& text) {
    std::string label, shortcut;
    SplitLabel(text, &label, &shortcut);
    TextSizes t;
    RECT r{0, 0, 0, 0};
    // An empty label is measured as a space so the item still gets a real text height; its width
    // is then reported as 0.
    DrawText(dc, label.empty() ? " " : label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    t.label = label.empty() ? 0 : r.right - r.left;
    t.height = r.bottom - r.top;
    if (!shortcut.empty()) {
        RECT s{0, 0, 0, 0};
        // DT_NOPREFIX makes an ampersand in the shortcut count as a character. In the label it
        // marks the mnemonic and takes no width, and PaintItem draws both parts by the same rules.
        DrawText(dc, shortcut.c_str(), -1, &s, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        t.shortcut = s.right - s.left;
    }
    return t;
}

int TextItemHeight(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The larger of the font height plus 5 and the system menu height minus 1, so a tall font
    // grows the rows and a small one does not shrink them.
    return std::max<int>(tm.tmHeight + 5, GetSystemMetrics(SM_CYMENU) - 1);
}

// WM_MEASUREITEM for an owner-drawn item; answers its size.
SIZE MeasureOwnerDrawn(HWND owner, const Item& it, int defaultHeight) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = it.id;
    // The default goes in first, so the height stays usable if the owner leaves it alone or no
    // longer exists; in that case the width stays 0.
    mis.itemHeight = static_cast<UINT>(defaultHeight);
    mis.itemData = it.data;
    if (owner && IsWindow(owner)) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
}

// Takes a snapshot under the lock, so callers can measure and paint, which may send messages,
// without holding it. An unknown handle gives an empty list.
std::vector<Item> CopyItems(HMENU menu) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    return m ? m->items : std::vector<Item>{};
}

// Writes layout rectangles back, unless the menu changed meanwhile.
void StoreRects(HMENU menu, const std::vector<Item>& items, SIZE size, const RECT* bar, HWND barWindow) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    // The owner may have destroyed or edited the menu while it was being measured. A different
    // item count drops the whole result rather than putting rectangles on the wrong items.
    if (!m || m->items.size() != items.size()) return;
    for (size_t i = 0; i < items.size(); ++i) m->items[i].rect = items[i].rect;
    m->width = size.cx;
    m->height = size.cy;
    // Popup layout passes null here, which leaves the bar fields untouched. For a bar, the window
    // stored here is what PaintBar checks before it draws.
    if (bar) {
        m->barRect = *bar;
        m->bar = barWindow;
    }
}

void Fill(HDC dc, const RECT& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out the end point, and the coordinates passed by DrawCheck and DrawArrow count
    // on that.
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawCheck(HDC dc, const RECT& r, bool radio, COLORREF c) {
    int cx = r.left + kCheckColumn / 2, cy = (r.top + r.bottom) / 2;
    if (radio) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ ob = SelectObject(dc, b);
        // Without a pen the ellipse is just the filled dot, with no outline in whatever colour the
        // DC had.
        HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(b);
        return;
    }
    // A tick two pixels thick: down-right three steps, then up-right four.
    for (int d = 0; d < 2; ++d) {
        Line(dc, cx - 3, cy - 1 + d, cx - 1, cy + 1 + d, c);
        Line(dc, cx - 1, cy + 1 + d, cx + 4, cy - 4 + d, c);
    }
}

void DrawArrow(HDC dc, const RECT& r, COLORREF c) {
    int x = r.right - kArrowColumn / 2 - 2, cy = (r.top + r.bottom) / 2;
    // Four vertical strokes of shrinking length form a triangle pointing right. With the end point
    // left out they are 7, 5, 3 and 1 pixels tall, centred on cy.
    for (int i = 0; i < 4; ++i) Line(dc, x + i, cy - 3 + i, x + i, cy + 4 - i, c);
}

DRAWITEMSTRUCT DrawInfo(HMENU menu, const Item& it, HDC dc, bool hot, UINT action) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = action;
    if (hot) dis.itemState |= ODS_SELECTED;
    if (it.state & MF_GRAYED) dis.itemState |= ODS_GRAYED;
    if (it.state & MF_DISABLED) dis.itemState |= ODS_DISABLED;
    if (it.state & MFS_CHECKED) dis.itemState |= ODS_CHECKED;
    if (it.state & MFS_DEFAULT) dis.itemState |= ODS_DEFAULT;
    dis.hwndItem = reinterpret_cast<HWND>(menu);  // menus name their menu here, not a window
    dis.hDC = dc;
    dis.rcItem = it.rect;
    dis.itemData = it.data;
    return dis;
}

void PaintItem(HDC dc, HMENU menu, HWND owner, const Item& it, bool hot, bool inBar, UINT action) {
    // Tested before the separator case, so an owner-drawn separator also goes to the owner,
    // matching how LayoutPopup measures it. If the owner window is gone, nothing is drawn for the
    // item.
    if (it.OwnerDraw()) {
        DRAWITEMSTRUCT dis = DrawInfo(menu, it, dc, hot, action);
        if (owner && IsWindow(owner)) SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    const RECT& r = it.rect;
    if (it.Separator()) {
        Fill(dc, r, COLOR_MENU);
        // A shadow line with a highlight line right below it gives the etched look. In an 8-pixel
        // separator starting at 0 they fall on rows 3 and 4.
        int y = (r.top + r.bottom) / 2 - 1;
        Line(dc, r.left + 1, y, r.right - 1, y, GetSysColor(COLOR_3DSHADOW));
        Line(dc, r.left + 1, y + 1, r.right - 1, y + 1, GetSysColor(COLOR_3DHILIGHT));
        return;
    }
    bool lit = hot;
    Fill(dc, r, lit ? COLOR_HIGHLIGHT : COLOR_MENU);
    COLORREF text = GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    // Applied after the highlight choice, so a grayed item keeps gray text even when hot. An item
    // with MF_DISABLED but not MF_GRAYED keeps the normal colour, although it cannot be chosen.
    if (it.state & MF_GRAYED) text = GetSysColor(COLOR_GRAYTEXT);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, text);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    std::string label, shortcut;
    SplitLabel(it.text, &label, &shortcut);
    if (inBar) {
        RECT tr = r;
        DrawText(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    } else {
        if (it.state & MFS_CHECKED) DrawCheck(dc, r, (it.type & MFT_RADIOCHECK) != 0, text);
        // Label and shortcut share this rectangle, one aligned left and the other right. They do
        // not collide because LayoutPopup made the column wide enough for both plus the gap.
        RECT tr{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        DrawText(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (!shortcut.empty())
            DrawText(dc, shortcut.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        if (it.sub) DrawArrow(dc, r, text);
    }
    // The DC is the caller's and is used for further items, so font, colour and background mode
    // are put back.
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

}  // namespace

// Measures a snapshot of the items, stacks them into columns and stores the rectangles that
// painting and hit testing later read. It must run again after the items change, since new items
// start with an empty rectangle.
SIZE LayoutPopup(HMENU menu, HWND owner) {
    std::vector<Item> items = CopyItems(menu);
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    int textHeight = TextItemHeight(dc);
    // Item sizes first (owner-drawn ones asked of the owner), then columns.
    std::vector<SIZE> sizes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.OwnerDraw()) {
            // The owner measures what it draws, a separator too.
            sizes[i] = MeasureOwnerDrawn(owner, it, textHeight);
        } else if (it.Separator()) {
            sizes[i] = SIZE{0, kSeparatorHeight};
        } else {
            TextSizes t = Measure(dc, it.text);
            // A label of 40 and a shortcut of 30 give 18 + 40 + 16 + 30 + 18 = 122; without a
            // shortcut the gap goes too, leaving 76.
            int w = kCheckColumn + t.label + (t.shortcut ? kShortcutGap + t.shortcut : 0) + kArrowColumn;
            sizes[i] = SIZE{w, textHeight};
        }
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    int x = kPopupBorder, right = kPopupBorder, bottom = kPopupBorder;
    size_t start = 0;
    while (start < items.size()) {
        // Starting one past the first item means a break flag on that item cannot produce an empty
        // column, and the outer loop always advances.
        size_t end = start + 1;
        while (end < items.size() && !(items[end].type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) ++end;
        int colWidth = 0;
        for (size_t i = start; i < end; ++i) colWidth = std::max<int>(colWidth, sizes[i].cx);
        int y = kPopupBorder;
        for (size_t i = start; i < end; ++i) {
            // Each item is stretched to the column's width, so the highlight and the mouse target
            // reach across the whole column.
            items[i].rect = RECT{x, y, x + colWidth, y + sizes[i].cy};
            y += sizes[i].cy;
        }
        bottom = std::max(bottom, y);
        x += colWidth;
        right = x;
        start = end;
    }
    // Borders are added on the far sides. An empty menu comes out at 14 by 6 pixels: the width is
    // held at a minimum of 2 * 3 + 8, and the height is just the two borders.
    SIZE size{std::max(right + kPopupBorder, 2 * kPopupBorder + 8), bottom + kPopupBorder};
    StoreRects(menu, items, size, nullptr, nullptr);
    return size;
}

int LayoutBar(HWND hwnd, HMENU menu, int left, int top, int width) {
    std::vector<Item> items = CopyItems(menu);
    if (!IsMenu(menu)) return 0;
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    int textHeight = GetSystemMetrics(SM_CYMENU);
    std::vector<SIZE> sizes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.OwnerDraw()) {
            sizes[i] = MeasureOwnerDrawn(hwnd, it, textHeight);
        } else {
            TextSizes t = Measure(dc, it.text);
            // A label of 24 pixels gets 8 on either side and becomes 40 wide. A separator in a bar
            // is just an 8-pixel gap in the layout.
            sizes[i] = SIZE{it.Separator() ? kBarItemPad : t.label + 2 * kBarItemPad, textHeight};
        }
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // Rows left to right, wrapping at the window's width; MF_RIGHTJUSTIFY
    // moves an item and those after it in its row to the right edge.
    int y = top, total = 0;
    size_t start = 0;
    // A bar without items still takes up one row.
    if (items.empty()) total = textHeight;
    while (start < items.size()) {
        int x = left, rowHeight = 0;
        size_t end = start;
        while (end < items.size()) {
            int w = sizes[end].cx;
            bool breakHere =
                end > start && ((items[end].type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) || x + w > left + width);
            if (breakHere) break;
            // The bottom is provisional; it is set once the tallest item of the row is known.
            items[end].rect = RECT{x, y, x + w, y};
            rowHeight = std::max<int>(rowHeight, sizes[end].cy);
            x += w;
            ++end;
        }
        int shift = 0;
        for (size_t i = start; i < end; ++i) {
            // The first right-justified item fixes the shift, and the later ones in the row keep
            // it. With width 200 and three items of 40 the row ends at 120, so marking the second
            // gives a shift of 80 and left edges of 0, 120 and 160.
            if ((items[i].type & MFT_RIGHTJUSTIFY) && !shift) shift = std::max<int>(0, left + width - x);
            items[i].rect.left += shift;
            items[i].rect.right += shift;
            items[i].rect.bottom = y + rowHeight;
        }
        y += rowHeight;
        total += rowHeight;
        start = end;
    }
    RECT bar{left, top, left + width, top + total};
    StoreRects(menu, items, SIZE{width, total}, &bar, hwnd);
    return total;
}

void PaintPopup(HDC dc, HMENU menu, HWND owner, int hot, int only, UINT action, const RECT& client) {
    std::vector<Item> items = CopyItems(menu);
    // A negative `only` repaints background, edge and items. Otherwise the frame is left alone and
    // one item is redrawn over itself, which is how the highlight moves without repainting the
    // window.
    if (only < 0) {
        Fill(dc, client, COLOR_MENU);
        RECT edge = client;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (only >= 0 && static_cast<size_t>(only) != i) continue;
        PaintItem(dc, menu, owner, items[i], static_cast<int>(i) == hot, false, action);
    }
}

void PaintBar(HWND hwnd, int hot) {
    HMENU menu = BarMenu(hwnd);
    if (!menu) return;
    std::vector<Item> items;
    RECT bar;
    {
        Guard g(MenuLock());
        Menu* m = Find(menu);
        // Until LayoutBar has stored this menu for this window, the rectangles are missing or
        // belong to another window, so nothing is drawn.
        if (!m || m->bar != hwnd) return;
        items = m->items;
        bar = m->barRect;
    }
    // The bar lies outside the client area and its rectangles are in window coordinates, so it
    // needs the window DC, not the client one.
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    Fill(dc, bar, COLOR_MENU);
    for (size_t i = 0; i < items.size(); ++i)
        PaintItem(dc, menu, hwnd, items[i], static_cast<int>(i) == hot, true, ODA_DRAWENTIRE);
    ReleaseDC(hwnd, dc);
}

}  // namespace winsys::menu
