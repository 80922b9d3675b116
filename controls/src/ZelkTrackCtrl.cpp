// ZelkTrackCtrl: items and sub-items, the scroll bar layout, painting, the
// hit test, and the mouse turned into notifications.
#include "controls/ZelkTrackCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the terminator too. A null name stays null, which marks a sub-item without a label.
std::unique_ptr<char[]> CopyName(const char* name) {
    if (!name) return nullptr;
    size_t n = std::strlen(name);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), name, n + 1);
    return copy;
}

// A null name equals nothing, not even another null.
bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The text colour's pen, selected for the life of the object.
class PenScope {
public:
    PenScope(CDC* dc, COLORREF color) : dc_(dc), pen_(PS_SOLID, 1, color) { old_ = dc_->SelectObject(&pen_); }
    // Runs before the members are destroyed, so the pen is out of the DC by the time it is
    // deleted.
    ~PenScope() { dc_->SelectObject(old_); }
    // A copy would put the old pen back twice and share one selection between two owners.
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CDC* dc_;
    CPen pen_;
    CPen* old_;
};

void DrawLine(CDC* dc, int x0, int y0, int x1, int y1) {
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

// Moves an element of a vector so that it ends at index `to`.
template <typename T>
void MoveEntry(std::vector<T>& v, int from, int to) {
    // The insertion index counts in the shortened vector, which is what makes `to` the final
    // place: moving 0 to 2 in A B C D leaves B C D, then gives B C A D.
    T moved = std::move(v[static_cast<size_t>(from)]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, std::move(moved));
}

}  // namespace

// The splitter is created without live drag, so it works with an outline and the panes are laid
// out again on its end-of-drag notification.
ZelkTrackCtrl::ZelkTrackCtrl() : m_splitBar(ZelkSplitBar::kVertical) {}

ZelkTrackCtrl::~ZelkTrackCtrl() {
    // Emptied first, so that messages sent while the window is being destroyed find no items to
    // work on.
    m_items.clear();
    // The window and its children go while the members they talk to still live.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL ZelkTrackCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // CS_DBLCLKS is needed for the double-click handlers: without it Windows sends a second
    // button-down instead.
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (!CWnd::Create(cls, "", style | WS_BORDER, rect, parent, id)) return FALSE;
    EnableToolTips(TRUE);
    CRect client;
    GetClientRect(&client);
    m_splitBar.SetBackColor(RGB(0x40, 0x40, 0x40));
    // The panes start out split at the middle of the client area.
    int x = client.Width() / 2;
    if (!m_splitBar.Create(WS_CHILD | WS_VISIBLE, CRect(x, 0, x + m_splitBar.GetSize(), client.Height()), this,
                           kSplitBarId))
        return FALSE;
    // The scroll bar and the name editor start hidden and empty; LayoutScrollBar shows the first
    // when the content overflows, EditItemName the second.
    m_scrollBar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, kScrollBarId);
    m_nameEdit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, kNameEditId);
    LayoutScrollBar();
    return TRUE;
}

void ZelkTrackCtrl::SetFont(CFont* font, BOOL redraw) {
    SetControlFont(font);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

// ---------------------------------------------------------------- items

ZelkTrackCtrl::SubItem* ZelkTrackCtrl::Sub(int item, int subItem) {
    // This is the one bounds check for sub-items: null means that either index is out of range.
    // The item has to be checked first, as its vector is indexed next.
    if (!ValidItem(item)) return nullptr;
    auto& subs = m_items[static_cast<size_t>(item)]->subItems;
    if (subItem < 0 || subItem >= static_cast<int>(subs.size())) return nullptr;
    return subs[static_cast<size_t>(subItem)].get();
}

// A collapsed row is one item line. An expanded row is the taller of that line and its sub-items,
// because the first sub-item shares the line with the item's name: with heights 20 and 16, one
// sub-item gives 20 and three give 48.
int ZelkTrackCtrl::RowHeight(const Item& item) const {
    if (!(item.flags & kItemExpanded)) return m_itemHeight;
    return std::max(m_itemHeight, static_cast<int>(item.subItems.size()) * m_subItemHeight);
}

// m_contentHeight must stay the sum of the row heights, since scrolling depends on it. Measuring
// before and after keeps it right even when the state does not change, where the difference is 0.
void ZelkTrackCtrl::SetExpanded(Item& item, bool expanded) {
    int before = RowHeight(item);
    if (expanded) {
        item.flags |= kItemExpanded;
    } else {
        item.flags &= ~kItemExpanded;
    }
    m_contentHeight += RowHeight(item) - before;
}

int ZelkTrackCtrl::AddItem(const char* name, void* data) {
    // Items must have a name, because HitTest takes its length without a null check.
    if (!name) return -1;
    auto item = std::make_unique<Item>();
    item->name = CopyName(name);
    item->data = data;
    m_contentHeight += RowHeight(*item);
    m_items.push_back(std::move(item));
    if (m_hWnd) LayoutScrollBar();
    return static_cast<int>(m_items.size()) - 1;
}

void ZelkTrackCtrl::RemoveItem(int item) {
    if (!ValidItem(item)) return;
    // Has to come before the erase, while the row can still be measured.
    m_contentHeight -= RowHeight(*m_items[static_cast<size_t>(item)]);
    m_items.erase(m_items.begin() + item);
    // The previous item takes over as current; item 0 stays current.
    if (item == m_currentItem && m_currentItem > 0) --m_currentItem;
    if (!m_hWnd) return;
    LayoutScrollBar();
    Invalidate();
}

void ZelkTrackCtrl::DeleteAllItem() {
    m_items.clear();
    m_contentHeight = 0;
    // With no content the position goes back to the top, and LayoutScrollBar then hides the bar.
    m_scrollPos = 0;
    if (m_hWnd) LayoutScrollBar();
}

// The text stays owned by the item: callers must not free it, and the pointer dies with the item.
char* ZelkTrackCtrl::GetItemText(int item) {
    return ValidItem(item) ? m_items[static_cast<size_t>(item)]->name.get() : nullptr;
}

void ZelkTrackCtrl::SetItemData(int item, void* data) {
    if (ValidItem(item)) m_items[static_cast<size_t>(item)]->data = data;
}

void* ZelkTrackCtrl::GetItemData(int item) {
    return ValidItem(item) ? m_items[static_cast<size_t>(item)]->data : nullptr;
}

// Returns -1 for a bad index, so that it differs from an item without sub-items, which gives 0.
int ZelkTrackCtrl::GetSubItemCount(int item) {
    return ValidItem(item) ? static_cast<int>(m_items[static_cast<size_t>(item)]->subItems.size()) : -1;
}

int ZelkTrackCtrl::AddSubItem(int item, const char* name, void* data) {
    if (!ValidItem(item)) return -1;
    Item& it = *m_items[static_cast<size_t>(item)];
    int before = RowHeight(it);
    auto sub = std::make_unique<SubItem>();
    // Unlike an item, a sub-item may have a null name; it then has no label but still has its band
    // in the right pane.
    sub->name = CopyName(name);
    sub->data = data;
    it.subItems.push_back(std::move(sub));
    // The growth depends on the row: with heights 20 and 16, the first sub-item of an expanded
    // item adds 0 and the second adds 12. A collapsed item does not grow.
    m_contentHeight += RowHeight(it) - before;
    if (m_hWnd) LayoutScrollBar();
    return static_cast<int>(it.subItems.size()) - 1;
}

void ZelkTrackCtrl::RemoveSubItem(int item, int subItem) {
    // Checks both indices at once, so the direct indexing below needs no tests of its own.
    if (!Sub(item, subItem)) return;
    Item& it = *m_items[static_cast<size_t>(item)];
    int before = RowHeight(it);
    it.subItems.erase(it.subItems.begin() + subItem);
    m_contentHeight += RowHeight(it) - before;
    if (m_hWnd) LayoutScrollBar();
}

// Null means either a bad index or a sub-item without a name.
char* ZelkTrackCtrl::GetSubItemText(int item, int subItem) {
    SubItem* s = Sub(item, subItem);
    return s ? s->name.get() : nullptr;
}

void ZelkTrackCtrl::SetSubItemData(int item, int subItem, void* data) {
    if (SubItem* s = Sub(item, subItem)) s->data = data;
}

void* ZelkTrackCtrl::GetSubItemData(int item, int subItem) {
    SubItem* s = Sub(item, subItem);
    return s ? s->data : nullptr;
}

void ZelkTrackCtrl::SetSubItemDrawFunction(int item, int subItem, ZelkTrackDrawFunction function, void* data) {
    // A null function hands the sub-item back to the default one. The data is then ignored too,
    // since DrawRow picks function and data as a pair.
    if (SubItem* s = Sub(item, subItem)) {
        s->draw = function;
        s->drawData = data;
    }
}

void ZelkTrackCtrl::SetSubItemDefaultDrawFunction(ZelkTrackDrawFunction function, void* data) {
    m_defaultDraw = function;
    m_defaultDrawData = data;
}

void ZelkTrackCtrl::SelectItem(int item, UINT flags) {
    if (!ValidItem(item)) return;
    // Without kSelectKeepOthers the flag is cleared on all items, the given one included, so a
    // call with neither kSelectOn nor kSelectOff leaves nothing selected.
    if (!(flags & kSelectKeepOthers))
        for (auto& it : m_items) it->flags &= ~kItemSelected;
    Item& it = *m_items[static_cast<size_t>(item)];
    if (flags & kSelectOn) it.flags |= kItemSelected;
    // Comes after kSelectOn, so kSelectOff wins when both are given.
    if (flags & kSelectOff) it.flags &= ~kItemSelected;
    if ((flags & kSelectRepaint) && m_hWnd) Invalidate();
}

void ZelkTrackCtrl::SelectSubItem(int item, int subItem, UINT flags) {
    SubItem* s = Sub(item, subItem);
    if (!s) return;
    if (flags & kSelectOn) s->flags |= kItemSelected;
    if (flags & kSelectOff) s->flags &= ~kItemSelected;
    if ((flags & kSelectRepaint) && m_hWnd) Invalidate();
}

void ZelkTrackCtrl::Expand(int item, UINT flags) {
    if (!ValidItem(item)) return;
    Item& it = *m_items[static_cast<size_t>(item)];
    bool expanded = (it.flags & kItemExpanded) != 0;
    if (flags & kExpand) expanded = true;
    if (flags & kCollapse) expanded = false;
    // Works from the stored state, not from the local, so kToggle overrides kExpand and kCollapse
    // when they are combined.
    if (flags & kToggle) expanded = !(it.flags & kItemExpanded);
    SetExpanded(it, expanded);
    // Without kExpandRelayout only the flag and the content height change; the scroll bar and the
    // pixels wait for a later layout and repaint.
    if ((flags & kExpandRelayout) && m_hWnd) {
        LayoutScrollBar();
        Invalidate();
    }
}

// A null name or null data matches anything, but at least one must be given. To find the next
// match, pass the last result plus 1; a start past the end gives -1.
int ZelkTrackCtrl::FindItem(const char* name, void* data, int start) {
    if (start < 0 || (!name && !data)) return -1;
    for (int i = start; i < static_cast<int>(m_items.size()); ++i) {
        const Item& it = *m_items[static_cast<size_t>(i)];
        bool nameOk = !name || SameName(it.name.get(), name);
        bool dataOk = !data || it.data == data;
        if (nameOk && dataOk) return i;
    }
    return -1;
}

// Follows the rules of FindItem within one item. A sub-item without a name can be found only by
// its data.
int ZelkTrackCtrl::FindSubItem(int item, const char* name, void* data, int start) {
    if (!ValidItem(item) || start < 0 || (!name && !data)) return -1;
    const auto& subs = m_items[static_cast<size_t>(item)]->subItems;
    for (int i = start; i < static_cast<int>(subs.size()); ++i) {
        const SubItem& s = *subs[static_cast<size_t>(i)];
        bool nameOk = !name || SameName(s.name.get(), name);
        bool dataOk = !data || s.data == data;
        if (nameOk && dataOk) return i;
    }
    return -1;
}

// The rows themselves are unchanged, so the content height needs no update.
void ZelkTrackCtrl::SwapItems(int first, int second) {
    if (ValidItem(first) && ValidItem(second))
        std::swap(m_items[static_cast<size_t>(first)], m_items[static_cast<size_t>(second)]);
}

void ZelkTrackCtrl::MoveItem(int from, int to) {
    // Both indices must exist, so `to` can be at most the last index, not one past it.
    if (ValidItem(from) && ValidItem(to)) MoveEntry(m_items, from, to);
}

void ZelkTrackCtrl::SwapSubItems(int item, int first, int second) {
    if (!Sub(item, first) || !Sub(item, second)) return;
    auto& subs = m_items[static_cast<size_t>(item)]->subItems;
    std::swap(subs[static_cast<size_t>(first)], subs[static_cast<size_t>(second)]);
}

void ZelkTrackCtrl::MoveSubItem(int item, int from, int to) {
    if (Sub(item, from) && Sub(item, to)) MoveEntry(m_items[static_cast<size_t>(item)]->subItems, from, to);
}

void ZelkTrackCtrl::EditItemName(int item) {
    if (!ValidItem(item)) return;
    m_editedItem = item;
    // -1 means that the item itself is being edited. OnCommand reports this pair when the editor
    // loses the focus.
    m_editedSubItem = -1;
    if (m_nameEdit.m_hWnd) m_nameEdit.ShowWindow(SW_SHOW);
}

void ZelkTrackCtrl::EditSubItemName(int item, int subItem) {
    if (!Sub(item, subItem)) return;
    m_editedItem = item;
    m_editedSubItem = subItem;
}

// ---------------------------------------------------------------- layout

CRect ZelkTrackCtrl::SplitBarRect() const {
    CRect r;
    // Before the bar's window exists the result is an empty rectangle.
    if (!m_splitBar.m_hWnd) return r;
    m_splitBar.GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
}

// The scroll bar sits on the left, so the left pane starts after it. In a client 400 wide, with a
// scroll bar of 17 and the split bar from 200 to 204, the panes run from 17 to 200 and from 204 to
// 400.
ZelkTrackCtrl::Panes ZelkTrackCtrl::PaneRects() const {
    CRect client;
    GetClientRect(&client);
    CRect bar = SplitBarRect();
    Panes p;
    p.left = CRect(client.left + m_scrollBarWidth, client.top, bar.left, client.bottom);
    p.right = CRect(bar.right, client.top, client.right, client.bottom);
    return p;
}

void ZelkTrackCtrl::SetSplitBarPosition(int x) {
    CRect bar = SplitBarRect();
    // Only the horizontal place changes; top and size are the bar's own.
    m_splitBar.MoveWindow(x, bar.top, bar.Width(), bar.Height());
    Invalidate();
}

int ZelkTrackCtrl::GetSplitBarPosition() const { return SplitBarRect().left; }

void ZelkTrackCtrl::LayoutScrollBar() {
    if (!m_scrollBar.m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    int page = client.Height();
    // When everything fits, the width becomes 0 as well as the bar being hidden, because PaneRects
    // and HitTest add that width to the left edge.
    if (page >= m_contentHeight) {
        m_scrollBarWidth = 0;
        m_scrollPos = 0;
        m_scrollBar.ShowWindow(SW_HIDE);
        return;
    }
    m_scrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    m_scrollBar.MoveWindow(client.left, client.top, m_scrollBarWidth, page - m_bottomMargin);
    m_scrollBar.ShowWindow(SW_SHOW);
    // The content may have shrunk or the window grown since the last layout: with 500 pixels of
    // content and a page of 200, a position of 350 becomes 300. The early return above ensures
    // that the upper limit is positive, as clamp needs it not to be below the lower one.
    m_scrollPos = std::clamp(m_scrollPos, 0, m_contentHeight - page);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = m_contentHeight + m_bottomMargin;
    si.nPage = static_cast<UINT>(page);
    si.nPos = m_scrollPos;
    m_scrollBar.SetScrollInfo(&si);
}

void ZelkTrackCtrl::ScrollTo(int position) {
    CRect client;
    GetClientRect(&client);
    int page = client.Height();
    // The test for fitting content comes first, because clamp is undefined when its upper limit is
    // below its lower one.
    position = m_contentHeight <= page ? 0 : std::clamp(position, 0, m_contentHeight - page);
    if (position == m_scrollPos) return;
    int old = m_scrollPos;
    m_scrollPos = position;
    m_scrollBar.SetScrollPos(position);
    CRect area(client.left + m_scrollBarWidth, client.top, client.right, client.bottom - m_bottomMargin);
    // Shifts the existing pixels and leaves only the uncovered strip to be painted. Going from 40
    // to 60 moves them by -20, that is, upwards. The area leaves out the scroll bar.
    ScrollWindow(0, old - position, &area, &area);
    LayoutScrollBar();
}

void ZelkTrackCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // A minimized window reports a width of 0; the bar then keeps its size. Otherwise it keeps its
    // horizontal place and takes the new height.
    if (cx > 0 && m_splitBar.m_hWnd) {
        CRect bar = SplitBarRect();
        m_splitBar.MoveWindow(bar.left, 0, bar.Width(), cy);
    }
    LayoutScrollBar();
}

// Turns each request into a target position without checking limits, since ScrollTo clamps it.
void ZelkTrackCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    CRect client;
    GetClientRect(&client);
    int target;
    switch (code) {
    case SB_LINEUP:
        target = m_scrollPos - m_itemHeight;
        break;
    case SB_LINEDOWN:
        target = m_scrollPos + m_itemHeight;
        break;
    case SB_PAGEUP:
        target = m_scrollPos - client.Height();
        break;
    case SB_PAGEDOWN:
        target = m_scrollPos + client.Height();
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = static_cast<int>(pos);
        break;
    // The remaining codes, such as the end of a scroll, do not move the content.
    default:
        return;
    }
    ScrollTo(target);
}

BOOL ZelkTrackCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    CRect client;
    GetClientRect(&client);
    // A positive delta means the wheel turned forward, which scrolls up: 240 is two notches and
    // lowers the position by two item heights.
    if (m_contentHeight > client.Height()) ScrollTo(m_scrollPos - (delta / WHEEL_DELTA) * m_itemHeight);
    return TRUE;
}

// ---------------------------------------------------------------- painting

BOOL ZelkTrackCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws the rows into a bitmap the size of the client area and copies it to the window in one
// step. OnEraseBkgnd erases nothing, which avoids flicker but means that the background has to be
// painted here.
void ZelkTrackCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Leaves before a bitmap of no size would be created; the CPaintDC above has already validated
    // the window.
    if (client.IsRectEmpty()) return;
    dc.SetTextColor(GetTextColor());
    dc.SetBkColor(GetBackColor());
    Panes panes = PaneRects();

    // Only the panes: the split bar and the scroll bar keep their own pixels.
    CRgn clip, right;
    clip.CreateRectRgnIndirect(&panes.left);
    right.CreateRectRgnIndirect(&panes.right);
    clip.CombineRgn(&clip, &right, RGN_OR);
    CRgn box;
    // Narrows the clip to what Windows asked to have repainted.
    box.CreateRectRgnIndirect(&dc.m_ps.rcPaint);
    clip.CombineRgn(&clip, &box, RGN_AND);
    dc.SelectClipRgn(&clip);

    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    // The bitmap uses the window's client coordinates, so the same region fits both DCs. Selecting
    // a clip region copies it, so one object can serve twice.
    mem.SelectClipRgn(&clip);
    CFont* font = PaintingFont(this);
    CFont* oldFont = font ? mem.SelectObject(font) : nullptr;
    mem.SetTextColor(GetTextColor());
    mem.SetBkColor(GetBackColor());
    CBrush back(GetBackColor());
    bool focused = ::GetFocus() == m_hWnd;
    {
        // The enclosing block ends the pen's selection while the memory DC is still alive.
        PenScope pen(&mem, GetTextColor());
        // y is the row's top in client coordinates. At scroll position 30 with rows of 20, the
        // first row spans -30 to -10 and is skipped, the second spans -10 to 10 and is drawn; the
        // loop stops at the bottom edge.
        int y = -m_scrollPos;
        for (int i = 0; i < static_cast<int>(m_items.size()) && y < client.bottom; ++i) {
            int h = RowHeight(*m_items[static_cast<size_t>(i)]);
            if (y + h > 0) {
                CRect left(panes.left.left, y, panes.left.right, y + h);
                CRect right(panes.right.left, y, panes.right.right, y + h);
                DrawRow(&mem, i, left, right, &back, focused);
            }
            y += h;
        }
        // A new bitmap has undefined content, so the space under the last row must be filled in
        // both panes.
        if (y < client.bottom) {
            CRect below(panes.left.left, std::max(y, 0), panes.left.right, client.bottom);
            mem.FillRect(&below, &back);
            below = CRect(panes.right.left, std::max(y, 0), panes.right.right, client.bottom);
            mem.FillRect(&below, &back);
        }
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The font and the bitmap go out of the memory DC before the bitmap is destroyed; GDI does not
    // delete a bitmap that is still selected.
    if (oldFont) mem.SelectObject(oldFont);
    mem.SelectObject(oldBitmap);
}

void ZelkTrackCtrl::DrawGlyph(CDC* dc, const Item& item, const CRect& left) const {
    // Uses the item line's height, not the row's, so the triangle stays beside the name however
    // tall the expanded row is.
    const int h = m_itemHeight;
    const int t = left.top;
    if (item.flags & kItemExpanded) {
        // A downward triangle: lines 7, 5, 3 and 1 pixels wide.
        for (int k = 0; k < 4; ++k)
            DrawLine(dc, left.left + 2 + k, t + h / 2 - 1 + k, left.left + 9 - k, t + h / 2 - 1 + k);
        return;
    }
    // A rightward triangle: columns 7, 5, 3 and 1 pixels high.
    for (int k = 0; k < 4; ++k)
        DrawLine(dc, left.left + h / 2 - 3 + k, t + h / 2 - 3 + k, left.left + h / 2 - 3 + k, t + h / 2 + 4 - k);
}

// Expects both rectangles to have the same top and the full row height. Lines are drawn with the
// pen that OnPaint has selected.
void ZelkTrackCtrl::DrawRow(CDC* dc, int index, const CRect& left, const CRect& right, CBrush* back, bool focused) {
    const Item& item = *m_items[static_cast<size_t>(index)];
    const int h = m_itemHeight;
    const int t = left.top;
    dc->FillRect(&left, back);
    DrawGlyph(dc, item, left);

    const UINT single = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // The name starts three quarters of an item height in, 15 pixels for a height of 20. HitTest
    // uses the same offset, so the two must be changed together.
    CRect band(left.left + 3 * h / 4, t, left.right, t + h);
    dc->DrawText(item.name.get(), -1, &band, single | DT_LEFT);
    CRect measured(left.left + 3 * h / 4, t, left.left + 3 * h / 4, t);
    // DT_CALCRECT draws nothing; it extends the empty rectangle to the text's size, which gives
    // the underline and the focus rectangle their width.
    dc->DrawText(item.name.get(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    if (item.flags & kItemSelected)
        DrawLine(dc, measured.left, measured.bottom - 1, measured.right, measured.bottom - 1);
    // A negative current sub-item means that the item itself is current. The focus rectangle shows
    // only while the control has the keyboard focus.
    if (index == m_currentItem && m_currentSubItem < 0 && focused) {
        CRect focus(measured.left - 1, measured.top + 1, measured.right + 1, measured.bottom + 1);
        dc->DrawFocusRect(&focus);
    }

    // A collapsed row ends here, with its separator line and an empty right pane. In an expanded
    // row the right pane is left to the draw functions below.
    if (!(item.flags & kItemExpanded)) {
        DrawLine(dc, left.left, left.bottom - 1, left.right, left.bottom - 1);
        dc->FillRect(&right, back);
        return;
    }
    const int count = static_cast<int>(item.subItems.size());
    for (int k = 0; k < count; ++k) {
        const SubItem& sub = *item.subItems[static_cast<size_t>(k)];
        // Sub-item 0 starts at the row's top, on the same line as the item's name; the item's name
        // is aligned left and the sub-items' names right.
        const int y = t + k * m_subItemHeight;
        if (sub.name) {
            CRect nameBand(left.left, y, left.right - h / 2, y + m_subItemHeight);
            dc->DrawText(sub.name.get(), -1, &nameBand, single | DT_RIGHT);
            if (index == m_currentItem && k == m_currentSubItem && focused) {
                CRect size(0, 0, 0, 0);
                dc->DrawText(sub.name.get(), -1, &size, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
                // Centres the focus rectangle on the text as DT_VCENTER does: a band of 16 with
                // text 13 high starts it 1 pixel down.
                int top = y + (m_subItemHeight - size.Height()) / 2;
                CRect focus(nameBand.right - size.Width(), top, nameBand.right, top + size.Height());
                focus.InflateRect(1, 1);
                dc->DrawFocusRect(&focus);
            }
        }
        // Function and data are chosen by the same test, so a sub-item's own function never gets
        // the default's data.
        ZelkTrackDrawFunction draw = sub.draw ? sub.draw : m_defaultDraw;
        void* data = sub.draw ? sub.drawData : m_defaultDrawData;
        if (draw) {
            RECT bandRect{right.left, y, right.right, y + m_subItemHeight};
            // The clip keeps the function inside its band, and the saved state undoes whatever it
            // selects or sets in the DC.
            int saved = dc->SaveDC();
            dc->IntersectClipRect(&bandRect);
            dc->SetTextColor(GetTextColor());
            dc->SetBkColor(GetBackColor());
            draw(this, index, k, dc, bandRect, data);
            // Back to the control's colours and the paint's clip.
            dc->RestoreDC(saved);
        }
    }
    // The separator lies on the last pixel line of the last sub-item: three bands of 16 from top 0
    // put it at 47.
    const int end = t + count * m_subItemHeight;
    DrawLine(dc, left.left, end - 1, left.right, end - 1);
}

// ---------------------------------------------------------------- hit test

int ZelkTrackCtrl::HitTest(POINT point, UINT* part, int* subItem, RECT* rowRect) {
    // The defaults are set first, so each early return leaves them valid. rowRect is written only
    // when a row is hit, and a row can be hit with no part, in which case its index still comes
    // back.
    if (part) *part = kPartNone;
    if (subItem) *subItem = -1;
    CRect client;
    GetClientRect(&client);
    if (point.x < client.left || point.x >= client.right) return -1;
    const int h = m_itemHeight;
    // Walks the rows as OnPaint does, from the same start and with the same heights, so that hits
    // agree with what is drawn.
    int y = -m_scrollPos;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const Item& item = *m_items[static_cast<size_t>(i)];
        int rowH = RowHeight(item);
        if (point.y < y || point.y >= y + rowH) {
            y += rowH;
            continue;
        }
        if (rowRect) *rowRect = CRect(client.left, y, client.right, y + rowH);
        CClientDC dc(this);
        // Names are measured in the font they are painted with; another font would shift the edges
        // of the clickable text.
        CFont* font = PaintingFont(this);
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        const int glyphLeft = client.left + m_scrollBarWidth;
        const bool inFirstLine = point.y < y + h;
        UINT found = kPartNone;
        int foundSub = -1;
        // Tested before the name, whose start overlaps the glyph's square: with an item height of
        // 20, pixels 15 to 19 count as glyph.
        if (inFirstLine && point.x >= glyphLeft && point.x < glyphLeft + h) {
            found = kPartGlyph;
        } else if (inFirstLine && point.x >= glyphLeft + 3 * h / 4 &&
                   point.x < glyphLeft + 3 * h / 4 +
                                 dc.GetTextExtent(item.name.get(), static_cast<int>(std::strlen(item.name.get()))).cx) {
            found = kPartName;
        } else if ((item.flags & kItemExpanded) && m_subItemHeight > 0) {
            int line = (point.y - y) / m_subItemHeight;
            if (line < static_cast<int>(item.subItems.size())) {
                CRect bar = SplitBarRect();
                const char* name = item.subItems[static_cast<size_t>(line)]->name.get();
                // A missing name has width 0, which no point can satisfy below, while the
                // sub-item's track can still be hit.
                int width = name ? dc.GetTextExtent(name, static_cast<int>(std::strlen(name))).cx : 0;
                if (point.x < bar.left && point.x >= bar.left - width) {
                    found = kPartSubItemName;
                    foundSub = line;
                } else if (point.x >= bar.right && point.x < client.right) {
                    found = kPartTrack;
                    foundSub = line;
                }
            }
        }
        if (oldFont) dc.SelectObject(oldFont);
        if (part) *part = found;
        if (subItem) *subItem = foundSub;
        return i;
    }
    return -1;
}

// ---------------------------------------------------------------- mouse

namespace {

// The codes of a button: click, double click, begin drag, drag, end drag.
struct ButtonCodes {
    UINT click, doubleClick, beginDrag, drag, endDrag;
};

// Lets the press, release and move code be written once for the three buttons; a value other than
// middle or right counts as left.
ButtonCodes CodesOf(DWORD button) {
    switch (button) {
    case ZelkTrackCtrl::kMiddleButton:
        return {ZelkTrackCtrl::kMiddleClick, ZelkTrackCtrl::kMiddleDoubleClick, ZelkTrackCtrl::kMiddleBeginDrag,
                ZelkTrackCtrl::kMiddleDrag, ZelkTrackCtrl::kMiddleEndDrag};
    case ZelkTrackCtrl::kRightButton:
        return {ZelkTrackCtrl::kRightClick, ZelkTrackCtrl::kRightDoubleClick, ZelkTrackCtrl::kRightBeginDrag,
                ZelkTrackCtrl::kRightDrag, ZelkTrackCtrl::kRightEndDrag};
    default:
        return {ZelkTrackCtrl::kLeftClick, ZelkTrackCtrl::kLeftDoubleClick, ZelkTrackCtrl::kLeftBeginDrag,
                ZelkTrackCtrl::kLeftDrag, ZelkTrackCtrl::kLeftEndDrag};
    }
}

// The dragging button: from the move's key state, left before middle
// before right; else from the buttons the control saw go down.
DWORD DraggingButton(UINT keys, DWORD pressed) {
    if (keys & MK_LBUTTON) return ZelkTrackCtrl::kLeftButton;
    if (keys & MK_MBUTTON) return ZelkTrackCtrl::kMiddleButton;
    if (keys & MK_RBUTTON) return ZelkTrackCtrl::kRightButton;
    if (pressed & ZelkTrackCtrl::kLeftButton) return ZelkTrackCtrl::kLeftButton;
    if (pressed & ZelkTrackCtrl::kMiddleButton) return ZelkTrackCtrl::kMiddleButton;
    // Also the answer when neither the keys nor the recorded presses name a button.
    return ZelkTrackCtrl::kRightButton;
}

}  // namespace

// Runs its own hit test on the point, so each notification describes the layout at the moment it
// is sent. The parent's answer is returned, and OnMouseMove takes it as consent to a drag.
LRESULT ZelkTrackCtrl::Notify(UINT code, CPoint point) {
    CWnd* parent = GetParent();
    if (!parent) return 0;
    ZELKTRACKNMHDR rec{};
    rec.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    UINT part = 0;
    int sub = -1;
    CRect row;
    rec.item = HitTest(point, &part, &sub, &row);
    rec.subItem = sub;
    rec.pointX = point.x;
    rec.pointY = point.y;
    // Measured from the split bar's right edge: with the edge at 204 and no offset, a point at 254
    // gives 50, and points left of the edge give negative values.
    rec.trackX = point.x - SplitBarRect().right + m_subItemHOffset;
    // Relative to the row when one was hit; otherwise the row rectangle was not filled, and the
    // plain client coordinate is passed.
    rec.trackY = rec.item >= 0 ? point.y - row.top : point.y;
    return parent->SendMessage(WM_NOTIFY, rec.hdr.idFrom, reinterpret_cast<LPARAM>(&rec));
}

void ZelkTrackCtrl::Press(DWORD button, CPoint point) {
    m_stateFlags |= button;
    SetCapture();
    m_pressPoint = point;
    // The drag state is 0 when idle, 1 when a button is down and the mouse has not gone far, and 2
    // during an accepted drag.
    m_dragState = 1;
}

void ZelkTrackCtrl::Release(DWORD button, CPoint point) {
    // Ignores a release whose press the control did not record. This covers the release after a
    // double click, since DoubleClick does not set the button's flag and so no extra click
    // follows.
    if (!(m_stateFlags & button)) return;
    ::ReleaseCapture();
    // Only an accepted drag ends as one. A press that never moved far, or whose drag the parent
    // refused, is reported as a click.
    if (m_dragState == 2) {
        Notify(CodesOf(button).endDrag, point);
    } else {
        Click(CodesOf(button).click, point);
    }
    // Reset only after the notification, so the parent handles it while the old state still
    // stands.
    m_dragState = 0;
    m_stateFlags &= ~button;
}

// Applies the click to the control first and notifies afterwards, so the parent sees the new
// selection and expansion. Notify hit-tests again, hence against the layout as it is after a
// toggle.
void ZelkTrackCtrl::Click(UINT code, CPoint point) {
    SetFocus();
    UINT part = 0;
    int sub = -1;
    int item = HitTest(point, &part, &sub, nullptr);
    if (item >= 0) {
        // The high bit of GetKeyState says that the key is down.
        const UINT keep = (::GetKeyState(VK_CONTROL) & 0x8000) ? kSelectKeepOthers : 0;
        switch (part) {
        case kPartGlyph:
            Expand(item, kToggle | kExpandRelayout);
            break;
        case kPartName:
            SelectItem(item, kSelectOn | keep);
            m_currentItem = item;
            // Moves the focus rectangle from any sub-item to the item itself.
            m_currentSubItem = -1;
            break;
        case kPartSubItemName:
            SelectSubItem(item, sub, kSelectOn | keep);
            m_currentItem = item;
            m_currentSubItem = sub;
            break;
        default:
            break;
        }
        Invalidate();
    }
    Notify(code, point);
}

void ZelkTrackCtrl::DoubleClick(UINT code, CPoint point) {
    SetFocus();
    UINT part = 0;
    int item = HitTest(point, &part, nullptr, nullptr);
    // The first click of the pair has already gone through Click. On the glyph it toggled the
    // item, so this toggle brings it back; on the name it only selected, so this is the only
    // toggle.
    if (item >= 0 && (part == kPartGlyph || part == kPartName)) Expand(item, kToggle | kExpandRelayout);
    Notify(code, point);
}

void ZelkTrackCtrl::OnMouseMove(UINT flags, CPoint point) {
    if (m_dragState == 1) {
        // Passing the system's threshold on one axis is enough: with a threshold of 4, a move of 5
        // pixels counts and one of 4 does not.
        bool far = std::abs(point.x - m_pressPoint.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                   std::abs(point.y - m_pressPoint.y) > ::GetSystemMetrics(SM_CYDRAG);
        if (far && GetParent()) {
            // The drag begins where the button went down: a quick move can
            // be cells away by its first report, and what lies under the
            // press is what the user took.
            LRESULT accepted = Notify(CodesOf(DraggingButton(flags, m_stateFlags)).beginDrag, m_pressPoint);
            // Only a positive answer starts the drag. A refusal returns to idle, so later moves
            // send nothing.
            m_dragState = accepted > 0 ? 2 : 0;
        }
        // The move that starts the drag sends no drag notification of its own; the next one does.
        return;
    }
    if (m_dragState == 2) Notify(CodesOf(DraggingButton(flags, m_stateFlags)).drag, point);
}

void ZelkTrackCtrl::OnLButtonDown(UINT, CPoint point) { Press(kLeftButton, point); }
void ZelkTrackCtrl::OnMButtonDown(UINT, CPoint point) { Press(kMiddleButton, point); }
void ZelkTrackCtrl::OnRButtonDown(UINT, CPoint point) { Press(kRightButton, point); }
void ZelkTrackCtrl::OnLButtonUp(UINT, CPoint point) { Release(kLeftButton, point); }
void ZelkTrackCtrl::OnMButtonUp(UINT, CPoint point) { Release(kMiddleButton, point); }
void ZelkTrackCtrl::OnRButtonUp(UINT, CPoint point) { Release(kRightButton, point); }
void ZelkTrackCtrl::OnLButtonDblClk(UINT, CPoint point) { DoubleClick(kLeftDoubleClick, point); }
void ZelkTrackCtrl::OnMButtonDblClk(UINT, CPoint point) { DoubleClick(kMiddleDoubleClick, point); }
void ZelkTrackCtrl::OnRButtonDblClk(UINT, CPoint point) { DoubleClick(kRightDoubleClick, point); }

void ZelkTrackCtrl::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    // Removes the focus rectangle: the repaint comes later, when GetFocus already names another
    // window.
    Invalidate();
}

// ---------------------------------------------------------------- children

BOOL ZelkTrackCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == TTN_NEEDTEXT) {
        // Tool tips are on, but the control has no text to show.
        if (result) *result = 0;
        return TRUE;
    }
    // The panes have new widths after either notification, so everything is redrawn. The message
    // still goes on to the base class.
    if (hdr && wParam == kSplitBarId && (hdr->code == ZelkSplitBar::kMoved || hdr->code == ZelkSplitBar::kDragEnds)) {
        LayoutScrollBar();
        Invalidate();
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

BOOL ZelkTrackCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Losing the focus is what ends a name edit. The record names the item and sub-item stored
    // when editing began, and its coordinates stay 0.
    if (LOWORD(wParam) == kNameEditId && HIWORD(wParam) == EN_KILLFOCUS) {
        ZELKTRACKNMHDR rec{};
        rec.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kNameEditDone};
        rec.item = m_editedItem;
        rec.subItem = m_editedSubItem;
        // Goes to the owner, not through Notify to the parent, and with a wParam of 0, so the
        // receiver has to identify the control by the header. The editor is hidden only after the
        // owner has answered.
        if (CWnd* target = GetOwner()) target->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&rec));
        m_nameEdit.ShowWindow(SW_HIDE);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT ZelkTrackCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The last test keeps a null lParam from matching an editor that has not been created.
    if (message == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(lParam) == m_nameEdit.m_hWnd && m_nameEdit.m_hWnd) {
        // The editor shows on a slightly darker back so that it stands out of its row.
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        COLORREF back = GetBackColor();
        // Truncates to a whole number: 255 gives 229. The result never exceeds the input, so it
        // fits a byte.
        auto darker = [](BYTE c) { return static_cast<BYTE>(static_cast<float>(c) * 0.9f); };
        dc->SetTextColor(GetTextColor());
        dc->SetBkColor(RGB(darker(GetRValue(back)), darker(GetGValue(back)), darker(GetBValue(back))));
        return reinterpret_cast<LRESULT>(ControlBrushHandle());
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
