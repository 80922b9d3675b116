// The entity tree control on screen and towards the user: row bands drawn
// off screen, layouts and scrolling, column fitting, hit tests, selection,
// mouse and keys, notifications, the edit box, the drag image and the
// messages the control answers.
#include <algorithm>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "UIKColumns.h"
#include "UIKDrawing.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMessages.h"

namespace {
bool IsKeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// Where a label of extent `size` written from `x` may have drawn, clipped to
// `clip`, over the whole row's height: its extent and half a line either
// side for overhanging glyphs.
RECT TextMark(const RECT& clip, int x, SIZE size, int rowHeight) {
    const int pad = std::max(4, static_cast<int>(size.cy / 2));
    return RECT{std::max(static_cast<LONG>(x - pad), clip.left), 0,
                std::min(static_cast<LONG>(x + size.cx + pad), clip.right), rowHeight};
}
}  // namespace

CString CUIKEntityTreeCtrl::LabelOf(const CUIKTreeItem* item) const {
    if (!(item->flags & UIK_TREE_OBJECT)) return item->text;
    QzObject* o = QzGetObject(item->object);
    if (!o) return CString("Unnamed Entity");
    const char* name = o->GetName();
    return CString(name ? name : "");
}

// ---------------------------------------------------------------- geometry

void CUIKEntityTreeCtrl::GetItemRect(CUIKTreeItem* item, int column, RECT* r, BOOL measure) {
    if (!r) return;
    *r = RECT{0, 0, 0, 0};
    if (!item) return;
    if (measure) {
        if (column == 0) {
            *r = item->labelRect;
            r->right += margin_ + item->depth * indent_;
        } else if (CUIKListCell* c = GetCell(item, column - 1)) {
            *r = c->rect;
        }
        return;
    }
    // Column 0 spans the client area, a cell column its header item; both
    // cover the whole row, bottom included, like every other rectangle.
    RECT span{0, 0, 0, 0};
    if (column == 0)
        ::GetClientRect(m_hWnd, &span);
    else if (header_ && header_->m_hWnd)
        header_->GetItemRect(column, &span);
    const int top = item->top - vScroll_;
    *r = RECT{span.left, top, span.right, top + item->height};
}

int CUIKEntityTreeCtrl::GetColumnFitWidth(int column) {
    if (dirty_) CollectShownItems(nullptr);
    if (display_.empty()) return header_ && header_->m_hWnd ? header_->GetItemWidth(column) : 0;
    int widest = 0;
    for (CUIKTreeItem* item : display_) {
        RECT r;
        GetItemRect(item, column, &r, TRUE);
        widest = std::max(widest, static_cast<int>(r.right - r.left));
    }
    if (column == 0) widest += iconWidth_ + buttonWidth_ + gap_;
    return widest == 0 ? 10 : widest + 5;
}

// ---------------------------------------------------------------- drawing

void CUIKEntityTreeCtrl::DrawItemLabel(CUIKTreeItem* item, HDC m, const RECT& client, int xOrg, BOOL draw) {
    bool selected = (item->flags & UIK_TREE_SELECTED) != 0;
    bool current = item->group == reinterpret_cast<std::uintptr_t>(current_);
    RECT col0 = client;
    if (RowHeaderHasItems()) RowColumnRect(0, &col0);
    int base = col0.left + margin_ - xOrg + item->depth * indent_;
    // An image marks its columns of the row, whatever its height.
    auto markImage = [&](CImageList* list, int x) {
        int cx = 0, cy = 0;
        ::ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
        MarkRow(RECT{x, 0, x + cx, item->height});
    };
    if (draw && buttonList_ && buttonList_->GetSafeHandle() && HasShownChildren(item)) {
        ::ImageList_Draw(buttonList_->GetSafeHandle(), (item->flags & UIK_TREE_EXPANDED) ? 2 : 1, m, base,
                         (rowHeight_ - buttonWidth_) / 2, ILD_NORMAL);
        markImage(buttonList_, base);
    }
    if (draw && item->image >= 0 && itemList_ && itemList_->GetSafeHandle()) {
        ::ImageList_Draw(itemList_->GetSafeHandle(), item->image, m, base + buttonWidth_ + gap_,
                         (rowHeight_ - iconWidth_) / 2, ILD_NORMAL);
        markImage(itemList_, base + buttonWidth_ + gap_);
    }
    CString label = LabelOf(item);
    // The text stays readable on the row's fill: the current group's
    // may be too dark for the rows' text colour.
    if (selected) {
        ::SetTextColor(m, ReadableTextColor(c_[3], c_[4]));
        ::SetBkColor(m, c_[4]);
    } else {
        ::SetTextColor(m, ReadableTextColor(c_[1], current ? c_[5] : c_[0]));
        ::SetBkColor(m, current ? c_[5] : c_[2]);
    }
    SIZE ts{0, 0};
    ::GetTextExtentPoint32(m, label, label.GetLength(), &ts);
    int left = base + buttonWidth_ + iconWidth_ + 2 * gap_;
    int top = (rowHeight_ - ts.cy) / 2;
    item->labelRect = RECT{left, top, left + ts.cx, top + ts.cy};
    item->visibleLabelRect = item->labelRect;
    item->visibleLabelRect.right = std::min(item->labelRect.right, static_cast<LONG>(col0.right));
    if (draw) {
        RECT tr{left, top, col0.right - xOrg, top + ts.cy};
        ::ExtTextOut(m, left, top, ETO_CLIPPED, &tr, label, static_cast<UINT>(label.GetLength()), nullptr);
        MarkRow(TextMark(tr, left, ts, item->height));
    }
}

void CUIKEntityTreeCtrl::DrawItemCells(CUIKTreeItem* item, HDC m, int xOrg, int width, int screenTop, BOOL draw) {
    const int h = item->height;
    CWnd* target = GetNotifyTarget();
    UINT id = static_cast<UINT>(GetDlgCtrlID());
    COLORREF text = ::GetTextColor(m), back = ::GetBkColor(m);
    for (int c = 0; c + 1 < columnCount_ && c < item->cellCount; ++c) {
        CUIKListCell* cell = item->cells[c];
        if (!cell) continue;
        ::SetTextColor(m, text);
        ::SetBkColor(m, back);
        if (cell->callback) cell->callback(item, c, cell);
        RECT cr{0, 0, 0, 0};
        RowColumnRect(c + 1, &cr);
        RECT r{cr.left - xOrg, 0, cr.right - xOrg, h};
        cell->rect = r;
        if ((cell->flags & UIK_TREECELL_WINDOW) && cell->window) {
            ::SetWindowPos(cell->window, nullptr, r.left, screenTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        } else if (cell->flags & UIK_TREECELL_IMAGE) {
            if (r.right > 0 && r.left < width && cellList_ && cellList_->GetSafeHandle()) {
                int image = (cell->flags & UIK_TREECELL_IMAGE3)   ? cell->image3
                            : (cell->flags & UIK_TREECELL_IMAGE2) ? cell->image2
                                                                  : cell->image;
                int iw = 0, ih = 0;
                ::ImageList_GetIconSize(cellList_->GetSafeHandle(), &iw, &ih);
                int ix = r.left + (r.right - r.left - iw) / 2, iy = (h - ih) / 2;
                if (draw) {
                    ::ImageList_Draw(cellList_->GetSafeHandle(), image, m, ix, iy, ILD_NORMAL);
                    MarkRow(RECT{ix, 0, ix + iw, h});
                }
                cell->rect = RECT{ix + xOrg, item->top + iy, ix + iw + xOrg, item->top + iy + ih};
            }
        } else if (cell->flags & UIK_TREECELL_TEXT) {
            const char* t = cell->text ? cell->text : "";
            int len = static_cast<int>(std::strlen(t));
            RECT tr = r;
            if (draw) {
                const UINT format = ((cell->flags >> 8) & 0xFFF) | DT_SINGLELINE;
                ::DrawText(m, t, len, &tr, format);
                // Clipped to its cell, however it is aligned or its tabs
                // expanded.
                if (format & DT_NOCLIP)
                    SpoilRow();
                else
                    MarkRow(RECT{r.left, 0, r.right, h});
            }
            SIZE s{0, 0};
            ::GetTextExtentPoint32(m, t, len, &s);
            int l = r.left + (r.right - r.left - s.cx) / 2 + xOrg, tp = item->top + (h - s.cy) / 2;
            cell->rect = RECT{l, tp, l + s.cx, tp + s.cy};
        } else if (cell->flags & UIK_TREECELL_OWNERDRAW) {
            // The item rides in itemData: itemID is 32 bits.
            DRAWITEMSTRUCT dis{0,
                               id,
                               0,
                               static_cast<UINT>(c),
                               0,
                               nullptr,
                               m,
                               RECT{r.left, r.top, r.right, h},
                               reinterpret_cast<ULONG_PTR>(item)};
            // The owner may draw anywhere on the row, measured or not.
            SpoilRow();
            if (target) target->SendMessage(WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        }
    }
}

void CUIKEntityTreeCtrl::ClearRow(HDC m, COLORREF fill, int width, int height) {
    RowBackdrop& b = backdrop_;
    const unsigned bitmap = rowBitmap_->Generation();
    if (b.bitmap == bitmap && !b.whole && b.fill == fill && b.width == width && b.height == height) {
        if (b.markCount > 0) {
            HBRUSH brush = ::CreateSolidBrush(fill);
            for (int i = 0; i < b.markCount; ++i) ::FillRect(m, &b.marks[i], brush);
            ::DeleteObject(brush);
        }
    } else {
        uikdraw::Fill(m, 0, 0, width, height, fill);
    }
    b.bitmap = bitmap;
    b.fill = fill;
    b.width = width;
    b.height = height;
    b.whole = false;
    b.markCount = 0;
}

void CUIKEntityTreeCtrl::MarkRow(const RECT& r) {
    RowBackdrop& b = backdrop_;
    if (b.whole) return;
    RECT in{std::max(r.left, LONG{0}), std::max(r.top, LONG{0}), std::min(r.right, static_cast<LONG>(b.width)),
            std::min(r.bottom, static_cast<LONG>(b.height))};
    if (in.right <= in.left || in.bottom <= in.top) return;
    if (b.markCount == kRowMarks) {
        b.whole = true;
        return;
    }
    b.marks[b.markCount++] = in;
}

int CUIKEntityTreeCtrl::DrawItem(CUIKTreeItem* item, CDC* cdc, BOOL draw) {
    if (!drawing_ || !item || !m_hWnd) return 0;
    if (dirty_) CollectShownItems(nullptr);
    HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
    bool own = false;
    if (!dc) {
        dc = ::GetDC(m_hWnd);
        if (!dc) return 0;
        own = true;
    }
    auto done = [&](int result) {
        if (own) ::ReleaseDC(m_hWnd, dc);
        return result;
    };
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT clip{0, 0, 0, 0};
    ::GetClipBox(dc, &clip);
    RECT band = ::IsRectEmpty(&clip) ? client : clip;
    int xOrg = band.left, width = band.right - band.left, h = item->height;
    int screenTop = item->top - vScroll_;
    RECT onScreen{0, screenTop, client.right, screenTop + h}, meet;
    if (draw && !::IntersectRect(&meet, &onScreen, &client)) return done(0);
    if (!rowBitmap_) rowBitmap_ = std::make_unique<uikdraw::KeptBitmap>();
    uikdraw::MemoryDC mem(dc, *rowBitmap_, width, h);
    if (!mem.Ok()) return done(0);
    HDC m = mem.Get();
    mem.SelectFont(FontHandle());
    CWnd* target = GetNotifyTarget();
    UINT id = static_cast<UINT>(GetDlgCtrlID());
    bool selected = (item->flags & UIK_TREE_SELECTED) != 0;
    bool current = item->group == reinterpret_cast<std::uintptr_t>(current_);
    if (item->flags & UIK_TREE_OWNERDRAW) {
        // The owner draws on black, as on a bitmap made for the row.
        SpoilRow();
        ::PatBlt(m, 0, 0, width, h, BLACKNESS);
        DRAWITEMSTRUCT dis{
            0xFFFFFFFFu, id, 0, 0, 0, m_hWnd, m, RECT{0, 0, width, h}, reinterpret_cast<ULONG_PTR>(item)};
        if (target) target->SendMessage(WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    } else {
        if (draw) ClearRow(m, selected ? c_[4] : current ? c_[5] : c_[0], width, h);
        DrawItemLabel(item, m, client, xOrg, draw);
        if (item->cells) DrawItemCells(item, m, xOrg, width, screenTop, draw);
        if (draw && (style_ & 2)) {
            CUIKTreeItem* next = GetNextInDisplay(item);
            if (!next)
                uikdraw::Fill(m, 0, h - 1, width, h, RGB(0, 0, 0));
            else if (!(next->flags & UIK_TREE_SEPARATOR))
                uikdraw::Fill(m, 0, h - 1, width, h, RGB(255, 255, 255));
            MarkRow(RECT{0, h - 1, width, h});
            if (item->flags & UIK_TREE_SEPARATOR) {
                uikdraw::Fill(m, 0, 0, width, 1, RGB(0, 0, 0));
                MarkRow(RECT{0, 0, width, 1});
            }
        }
        if (draw && (style_ & 4))
            for (int c = 0; c < columnCount_; ++c) {
                RECT cr{0, 0, 0, 0};
                RowColumnRect(c, &cr);
                uikdraw::Fill(m, cr.right - xOrg, 0, cr.right - xOrg + 1, h, RGB(0, 0, 0));
                MarkRow(RECT{cr.right - xOrg, 0, cr.right - xOrg + 1, h});
            }
    }
    if (draw) {
        ::BitBlt(dc, xOrg, screenTop, width, h, m, 0, 0, SRCCOPY);
        RECT shown{xOrg, screenTop, xOrg + width, screenTop + h};
        ::ValidateRect(m_hWnd, &shown);
    }
    return done(1);
}

void CUIKEntityTreeCtrl::RowColumnRect(int column, RECT* r) const {
    if (paintColumnsKept_ && column >= 0 && static_cast<std::size_t>(column) < paintColumns_.size())
        *r = paintColumns_[static_cast<std::size_t>(column)];
    else
        GetColumnRect(column, r);
}

bool CUIKEntityTreeCtrl::RowHeaderHasItems() const {
    if (paintColumnsKept_) return paintHeaderItems_;
    return header_ && header_->m_hWnd && header_->GetItemCount() > 0;
}

void CUIKEntityTreeCtrl::EraseBelowContent(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int top = std::max(contentHeight_ - vScroll_, 0);
    if (top < client.bottom) uikdraw::Fill(dc, 0, top, client.right, client.bottom, c_[0]);
}

bool CUIKEntityTreeCtrl::RedrawItems(std::uintptr_t, CUIKTreeItem* extra, BOOL withDC) {
    if (!drawing_ || !m_hWnd) return false;
    if (dirty_) CollectShownItems(nullptr);
    HDC dc = withDC ? ::GetDC(m_hWnd) : nullptr;
    CDC* cdc = dc ? CDC::FromHandle(dc) : nullptr;
    bool drewOne = false;
    // The display list runs down the tree, its tops in order: the rows
    // scrolled above the client are stepped over at once, and the list is
    // walked where it lies rather than copied for every paint.
    auto above = [this](const CUIKTreeItem* item) { return item->top - vScroll_ <= 0; };
    if (withDC) {
        paintHeaderItems_ = header_ && header_->m_hWnd && header_->GetItemCount() > 0;
        paintColumns_.assign(static_cast<std::size_t>(std::max(columnCount_, 0)), RECT{0, 0, 0, 0});
        for (int c = 0; c < columnCount_; ++c) GetColumnRect(c, &paintColumns_[static_cast<std::size_t>(c)]);
        paintColumnsKept_ = true;
    }
    std::size_t at =
        static_cast<std::size_t>(std::partition_point(display_.begin(), display_.end(), above) - display_.begin());
    for (; at < display_.size(); ++at) {
        CUIKTreeItem* item = display_[at];
        if (above(item)) continue;
        bool drawn = DrawItem(item, cdc, withDC) != 0;
        if (withDC && !drawn && drewOne) break;
        drewOne = drewOne || drawn;
    }
    if (extra) DrawItem(extra, cdc, withDC);
    paintColumnsKept_ = false;
    if (!dc) return false;
    ::SelectClipRgn(dc, nullptr);
    EraseBelowContent(dc);
    ::ReleaseDC(m_hWnd, dc);
    return true;
}

void CUIKEntityTreeCtrl::OnPaint() {
    int saved = drawing_;
    drawing_ = 1;
    PAINTSTRUCT ps;
    // The room below the items is filled once, by this paint, not also by
    // the erasing BeginPaint asks for: a tall view with few items is mostly
    // that room.
    painting_ = true;
    HDC paint = ::BeginPaint(m_hWnd, &ps);
    painting_ = false;
    if (!RedrawItems(0, nullptr, TRUE) && paint) EraseBelowContent(paint);
    ::EndPaint(m_hWnd, &ps);
    drawing_ = saved;
}

BOOL CUIKEntityTreeCtrl::OnEraseBkgnd(CDC* dc) {
    if (dc && !painting_) EraseBelowContent(dc->GetSafeHdc());
    return TRUE;
}

void CUIKEntityTreeCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    UpdateVerticalLayout();
    UpdateHorizontalLayout();
}

// ---------------------------------------------------------------- layout and scrolling

void CUIKEntityTreeCtrl::UpdateHorizontalLayout() {
    if (!header_ || !header_->m_hWnd || !m_hWnd) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int total = header_->GetTotalWidth();
    ::SetWindowPos(header_->m_hWnd, nullptr, -hScroll_, 0, std::max(total, static_cast<int>(client.right) + hScroll_),
                   headerHeight_, SWP_NOZORDER);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = total;
    si.nPage = static_cast<UINT>(client.right);
    SetScrollInfo(SB_HORZ, &si, TRUE);
    if (total < client.right) hScroll_ = 0;
}

void CUIKEntityTreeCtrl::UpdateVerticalLayout() {
    if (!m_hWnd || contentHeight_ == 0) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = contentHeight_;
    si.nPage = static_cast<UINT>(client.bottom);
    // A layout is asked for again and again as one change ends (the list
    // collected, then the view redrawn): a bar that already shows the
    // range, the page or the position is not set and painted once more.
    SCROLLINFO now{};
    now.cbSize = sizeof now;
    now.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const bool known = ::GetScrollInfo(m_hWnd, SB_VERT, &now) != FALSE;
    if (!known || now.nMin != si.nMin || now.nMax != si.nMax || now.nPage != si.nPage) {
        SetScrollInfo(SB_VERT, &si, TRUE);
        now.nPos = ::GetScrollPos(m_hWnd, SB_VERT);
    }
    if (contentHeight_ > client.bottom)
        vScroll_ = std::min(vScroll_, contentHeight_ - static_cast<int>(client.bottom));
    else
        vScroll_ = 0;
    if (!known || now.nPos != vScroll_) SetScrollPos(SB_VERT, vScroll_, TRUE);
}

void CUIKEntityTreeCtrl::ScrollVerticalTo(int position) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    position = std::clamp(position, 0, std::max(contentHeight_ - static_cast<int>(client.bottom), 0));
    if (position == vScroll_) return;
    int delta = vScroll_ - position;
    vScroll_ = position;
    SetScrollPos(SB_VERT, vScroll_, TRUE);
    RECT below{0, headerHeight_, client.right, client.bottom};
    ::ScrollWindow(m_hWnd, 0, delta, &below, &below);
}

void CUIKEntityTreeCtrl::ScrollHorizontalTo(int position) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int total = header_ ? header_->GetTotalWidth() : 0;
    position = std::clamp(position, 0, std::max(total - static_cast<int>(client.right), 0));
    if (position == hScroll_) return;
    int delta = hScroll_ - position;
    hScroll_ = position;
    SetScrollPos(SB_HORZ, hScroll_, TRUE);
    ::ScrollWindow(m_hWnd, delta, 0, nullptr, nullptr);
    if (header_ && header_->m_hWnd) header_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CUIKEntityTreeCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (auto p = uikdraw::ScrollBarTarget(code, pos, vScroll_, rowHeight_, client.bottom)) ScrollVerticalTo(*p);
}

void CUIKEntityTreeCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (auto p = uikdraw::ScrollBarTarget(code, pos, hScroll_, rowHeight_, client.right)) ScrollHorizontalTo(*p);
}

BOOL CUIKEntityTreeCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (contentHeight_ > client.bottom) ScrollVerticalTo(vScroll_ - (delta / 120) * rowHeight_);
    return TRUE;
}

void CUIKEntityTreeCtrl::PageUp() { OnVScroll(SB_PAGEUP, 0, nullptr); }
void CUIKEntityTreeCtrl::PageDown() { OnVScroll(SB_PAGEDOWN, 0, nullptr); }
void CUIKEntityTreeCtrl::ScrollLineUp() { OnVScroll(SB_LINEUP, 0, nullptr); }
void CUIKEntityTreeCtrl::ScrollLineDown() { OnVScroll(SB_LINEDOWN, 0, nullptr); }

void CUIKEntityTreeCtrl::EnsureVisible(CUIKTreeItem* item) {
    if (!item || !m_hWnd) return;
    for (CUIKTreeItem* p = item->parent; p && p != &root_; p = p->parent)
        if (!(p->flags & UIK_TREE_EXPANDED)) Expand(p, 2);
    if (dirty_) CollectShownItems(nullptr);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int top = item->top - vScroll_;
    int position = vScroll_;
    if (top >= 0 && top + item->height > client.bottom)
        position = item->top - headerHeight_;
    else if (top < 0)
        position = item->top - client.bottom + rowHeight_;
    if (position != vScroll_) {
        vScroll_ = std::clamp(position, 0, std::max(contentHeight_ - static_cast<int>(client.bottom), 0));
        SetScrollPos(SB_VERT, vScroll_, TRUE);
        RedrawItems(0, nullptr, TRUE);
    } else {
        DrawItem(item, nullptr, TRUE);
    }
}

// ---------------------------------------------------------------- hit testing

CUIKTreeItem* CUIKEntityTreeCtrl::HitTest(int x, int y, int* column, std::uint32_t* flags) {
    std::uint32_t f = 0;
    if (dirty_) CollectShownItems(nullptr);
    if (y > 0 && y < headerHeight_) {
        f = 1;
        for (int c = 0; c < columnCount_; ++c) {
            RECT r{0, 0, 0, 0};
            GetColumnRect(c, &r);
            if (r.left < x && x < r.right) {
                f = 256;
                if (column) *column = c - 1;
            }
        }
        if (flags) *flags = f;
        return nullptr;
    }
    int yc = y + vScroll_;
    CUIKTreeItem* item = nullptr;
    for (CUIKTreeItem* at : display_)
        if (at->top < yc && yc < at->top + at->height) {
            item = at;
            break;
        }
    if (!item) {
        if (flags) *flags = 1;
        return nullptr;
    }
    bool haveItems = header_ && header_->m_hWnd && header_->GetItemCount() > 0;
    int c = columnCount_;
    RECT col0;
    ::GetClientRect(m_hWnd, &col0);
    if (!haveItems) {
        c = 0;
    } else {
        for (int i = 0; i < columnCount_; ++i) {
            RECT r{0, 0, 0, 0};
            GetColumnRect(i, &r);
            if (r.left < x && x < r.right) {
                c = i;
                break;
            }
        }
        GetColumnRect(0, &col0);
    }
    if (c >= 1) {
        if (c > item->cellCount) {
            f = 1;
        } else if (item->cells && item->cells[c - 1]) {
            CUIKListCell* cell = item->cells[c - 1];
            f |= (cell->rect.left < x && x < cell->rect.right) ? 128 : 64;
        }
        if (column) *column = c - 1;
    } else {
        int xx = x - col0.left;
        int a = margin_ + item->depth * indent_;
        if (xx < a) {
            f |= 8;
        } else if (xx < (a += buttonWidth_)) {
            f |= 2;
        } else if (xx < (a += iconWidth_ + gap_)) {
            f |= 4;
        } else if (xx < item->visibleLabelRect.right) {
            f |= 16;
        } else {
            f |= 32;
        }
        if (column) *column = -1;
    }
    if (flags) *flags = f;
    return item;
}

// ---------------------------------------------------------------- header

int CUIKEntityTreeCtrl::OnHeaderNotify(NMHEADER* nm) {
    RECT column{0, 0, 0, 0};
    auto line = [&](int x) {
        HDC dc = ::GetDC(m_hWnd);
        if (!dc) return;
        if (tracking_) ::PatBlt(dc, trackLine_.left, trackLine_.top, 2, trackLine_.bottom - trackLine_.top, DSTINVERT);
        tracking_ = x >= 0;
        if (tracking_) {
            trackLine_ = RECT{x - 1, column.top, x + 1, column.bottom};
            ::PatBlt(dc, trackLine_.left, trackLine_.top, 2, trackLine_.bottom - trackLine_.top, DSTINVERT);
        }
        ::ReleaseDC(m_hWnd, dc);
    };
    switch (nm->hdr.code) {
    case HDN_BEGINTRACK:
        GetColumnRect(nm->iItem, &column);
        line(column.right);
        break;
    case HDN_TRACK: {
        GetColumnRect(nm->iItem, &column);
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        line(std::max(p.x, column.left));
        break;
    }
    case HDN_ENDTRACK: {
        int right = trackLine_.right;
        line(-1);
        if (header_ && header_->m_hWnd)
            ::SetWindowPos(header_->m_hWnd, nullptr, -hScroll_, 0, std::max(header_->GetTotalWidth(), right),
                           headerHeight_, SWP_NOZORDER);
        Redraw();
        break;
    }
    case HDN_DIVIDERDBLCLICK:
        SetColumnWidth(nm->iItem, GetColumnFitWidth(nm->iItem));
        UpdateHorizontalLayout();
        UpdateVerticalLayout();
        Redraw();
        break;
    case HDN_ITEMCHANGED:
        UpdateHorizontalLayout();
        Redraw();
        break;
    case HDN_BEGINDRAG:
    case HDN_GETDISPINFO:
    case HDN_ITEMCHANGING:
        break;
    default:
        Redraw();
        break;
    }
    return 0;
}

BOOL CUIKEntityTreeCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && header_ && hdr->hwndFrom == header_->m_hWnd) {
        if (result) *result = OnHeaderNotify(reinterpret_cast<NMHEADER*>(lParam));
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------- selection

CUIKTreeItem* CUIKEntityTreeCtrl::GetPreviousSelectedItem() const {
    return selection_.size() < 2 ? nullptr : selection_[selection_.size() - 2];
}

void CUIKEntityTreeCtrl::ClearSelection(BOOL redraw, BOOL notify) {
    std::vector<CUIKTreeItem*> items;
    items.swap(selection_);
    for (CUIKTreeItem* item : items) {
        item->flags &= ~UIK_TREE_SELECTED;
        if (redraw && IsItemShown(item)) DrawItem(item, nullptr, TRUE);
    }
    if (notify) Notify(static_cast<UINT>(-402), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::SelectItem(CUIKTreeItem* item, std::uint32_t flags, BOOL notify) {
    if (!item || locked_) return;
    if (!(flags & 8)) ClearSelection(flags & 16 ? TRUE : FALSE, FALSE);
    bool selected = (item->flags & UIK_TREE_SELECTED) != 0;
    bool add = (flags & 1) || ((flags & 4) && !selected);
    bool remove = (flags & 2) || ((flags & 4) && selected);
    if (add && !selected) {
        selection_.push_back(item);
        item->flags |= UIK_TREE_SELECTED;
    } else if (remove && selected) {
        selection_.erase(std::find(selection_.begin(), selection_.end(), item));
        item->flags &= ~UIK_TREE_SELECTED;
    }
    if (flags & 16) DrawItem(item, nullptr, TRUE);
    if (notify) Notify(static_cast<UINT>(-402), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::ExtendSelectionTo(CUIKTreeItem* item, std::uint32_t flags) {
    if (!item || locked_) return;
    CUIKTreeItem* last = GetLastSelectedItem();
    if (!last) {
        SelectItem(item, flags, FALSE);
        return;
    }
    if (dirty_) CollectShownItems(nullptr);
    auto from = std::find(display_.begin(), display_.end(), last);
    auto to = std::find(display_.begin(), display_.end(), item);
    if (from == display_.end() || to == display_.end()) return;
    if (to < from) std::swap(from, to);
    std::vector<CUIKTreeItem*> range(from, to + 1);
    if (!(flags & 8)) ClearSelection(FALSE, FALSE);
    for (size_t i = 0; i < range.size(); ++i) SelectItem(range[i], 9, i == 0 ? TRUE : FALSE);
    RedrawItems(0, nullptr, TRUE);
    Notify(static_cast<UINT>(-402), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

CUIKTreeItem* CUIKEntityTreeCtrl::SelectObjectItems(QZ_ID object, CUIKTreeItem* under) {
    CUIKTreeItem* at = under;
    while ((at = FindNextObjectItem(object, at, 1, under)) != nullptr) SelectItem(at, 9, FALSE);
    return nullptr;
}

void CUIKEntityTreeCtrl::SelectObjectItemInGroup(QZ_ID object, std::uintptr_t group) {
    for (CUIKTreeItem* item : display_)
        if (item->group == group && item->object == object) {
            SelectItem(item, 9, FALSE);
            return;
        }
}

void CUIKEntityTreeCtrl::MoveSelectionUp(BOOL shift, BOOL) { MoveSelection(false, shift); }

void CUIKEntityTreeCtrl::MoveSelectionDown(BOOL shift, BOOL) { MoveSelection(true, shift); }

void CUIKEntityTreeCtrl::MoveSelection(bool down, BOOL shift) {
    CUIKTreeItem* last = GetLastSelectedItem();
    CUIKTreeItem* target = !last ? GetFirstShownItem() : down ? GetNextShownItem(last) : GetPrevShownItem(last);
    if (!target) return;
    if (!shift)
        SelectItem(target, 0x11, TRUE);
    else if (target == GetPreviousSelectedItem())
        SelectItem(last, 0x1C, TRUE);
    else
        SelectItem(target, 0x1C, TRUE);
    EnsureVisible(target);
}

void CUIKEntityTreeCtrl::SelectFirstItem(BOOL shift, BOOL) {
    if (dirty_) CollectShownItems(nullptr);
    CUIKTreeItem* first = GetFirstShownItem();
    if (!first) return;
    if (shift)
        ExtendSelectionTo(first, 0x19);
    else
        SelectItem(first, 0x11, TRUE);
    EnsureVisible(first);
}

void CUIKEntityTreeCtrl::SelectLastItem(BOOL shift, BOOL) {
    if (dirty_) CollectShownItems(nullptr);
    CUIKTreeItem* last = GetLastShownItem();
    if (!last) return;
    if (shift)
        ExtendSelectionTo(last, 0x19);
    else
        SelectItem(last, 0x11, TRUE);
    EnsureVisible(last);
}

void CUIKEntityTreeCtrl::OnLeftKey() {
    CUIKTreeItem* last = GetLastSelectedItem();
    if (!last || last == &root_) return;
    if (last->childCount > 0 && (last->flags & UIK_TREE_EXPANDED)) {
        Expand(last, 4);
    } else if (last->parent && last->parent != &root_) {
        CUIKTreeItem* parent = last->parent;
        SelectItem(parent, 1, TRUE);
        if (last->childCount == 0) EnsureVisible(parent);
    }
    Redraw();
}

void CUIKEntityTreeCtrl::OnRightKey() {
    CUIKTreeItem* last = GetLastSelectedItem();
    if (!last) return;
    if (last->flags & UIK_TREE_EXPANDED) {
        if (dirty_) CollectShownItems(nullptr);
        SelectItem(GetNextInDisplay(last), 1, TRUE);
    } else {
        Expand(last, 2);
    }
    Redraw();
}

// ---------------------------------------------------------------- mouse and keys

void CUIKEntityTreeCtrl::OnLButtonDown(UINT keys, CPoint point) {
    int column = -1;
    std::uint32_t hit = 0;
    CUIKTreeItem* item = HitTest(point.x, point.y, &column, &hit);
    SetFocus();
    if (item && (hit & 2) && HasShownChildren(item)) Expand(item, 9);
    if (!item) return;
    bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    bool wasSelected = (item->flags & UIK_TREE_SELECTED) != 0;
    bool onRow = (hit & 0x34) || (style_ & 1);
    if (!wasSelected && onRow) {
        if (shift)
            ExtendSelectionTo(item, ctrl ? 0x18 : 0x10);
        else
            SelectItem(item, ctrl ? 0x1C : 0x11, TRUE);
    }
    auto reselect = [&] {
        if (shift)
            ExtendSelectionTo(item, ctrl ? 0x18 : 0x10);
        else if (ctrl)
            SelectItem(item, 0x1C, TRUE);
        else
            SelectItem(item, 0x14, TRUE);
    };
    if (((item->flags & UIK_TREE_MARKED) && (hit & 0x34)) || (style_ & 1)) {
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        BOOL drag = ::DragDetect(m_hWnd, screen);
        if (!drag && wasSelected && onRow) reselect();
        Notify(drag ? static_cast<UINT>(-407) : static_cast<UINT>(-2), static_cast<UINT_PTR>(GetDlgCtrlID()));
    } else if (wasSelected && onRow) {
        reselect();
    }
}

void CUIKEntityTreeCtrl::OnLButtonUp(UINT, CPoint) {
    Notify(static_cast<UINT>(-2), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::OnLButtonDblClk(UINT, CPoint point) {
    int column = -1;
    std::uint32_t hit = 0;
    CUIKTreeItem* item = HitTest(point.x, point.y, &column, &hit);
    if (item && (hit & 0x34) && HasShownChildren(item)) Expand(item, 9);
    Notify(static_cast<UINT>(-3), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::OnRButtonDown(UINT, CPoint) { SetFocus(); }

void CUIKEntityTreeCtrl::OnRButtonUp(UINT keys, CPoint point) {
    int column = -1;
    std::uint32_t hit = 0;
    CUIKTreeItem* item = HitTest(point.x, point.y, &column, &hit);
    bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    if (item && !(style_ & 8) && !(item->flags & UIK_TREE_SELECTED) && ((hit & 0x34) || (style_ & 1))) {
        if (shift)
            ExtendSelectionTo(item, ctrl ? 0x18 : 0x10);
        else if (ctrl)
            SelectItem(item, 0x1C, TRUE);
        else
            SelectItem(item, 0x11, TRUE);
    }
    Notify(static_cast<UINT>(-5), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::OnRButtonDblClk(UINT, CPoint) {
    Notify(static_cast<UINT>(-6), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::OnMButtonUp(UINT, CPoint) {
    Notify(static_cast<UINT>(-1), static_cast<UINT_PTR>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::OnMouseMove(UINT flags, CPoint point) {
    CWnd::OnMouseMove(flags, point);
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_MOUSEMOVE, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

BOOL CUIKEntityTreeCtrl::OnSetCursor(CWnd*, UINT hitTest, UINT) {
    if (hitTest == HTCLIENT && ::GetCursor() != theArrowCursor) ::SetCursor(theArrowCursor);
    return TRUE;
}

void CUIKEntityTreeCtrl::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    BOOL shift = !locked_ && IsKeyDown(VK_SHIFT), ctrl = !locked_ && IsKeyDown(VK_CONTROL);
    switch (ch) {
    case VK_PRIOR:
        PageUp();
        break;
    case VK_NEXT:
        PageDown();
        break;
    case VK_END:
        SelectLastItem(shift, ctrl);
        break;
    case VK_HOME:
        SelectFirstItem(shift, ctrl);
        break;
    case VK_LEFT:
        OnLeftKey();
        break;
    case VK_UP:
        MoveSelectionUp(shift, ctrl);
        break;
    case VK_RIGHT:
        OnRightKey();
        break;
    case VK_DOWN:
        MoveSelectionDown(shift, ctrl);
        break;
    default:
        CWnd::OnKeyDown(ch, repeat, flags);
        break;
    }
}

void CUIKEntityTreeCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == 27 && edit_ && edit_->m_hWnd) {
        edit_->ShowWindow(SW_HIDE);
        edit_->DestroyWindow();
    }
    CWnd::OnChar(ch, repeat, flags);
}

// ---------------------------------------------------------------- editing

int CUIKEntityTreeCtrl::MeasureSample(SIZE* size) {
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return 0;
    HGDIOBJ old = FontHandle() ? ::SelectObject(dc, FontHandle()) : nullptr;
    const char* sample = "abcdefghijklmnopqrstuvwxyz1234567890";
    ::GetTextExtentPoint32(dc, sample, static_cast<int>(std::strlen(sample)), size);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return 1;
}

CUIKLabelEdit* CUIKEntityTreeCtrl::EditLabel(CUIKTreeItem* item) {
    if (!item || !(item->flags & UIK_TREE_EDITABLE) || !m_hWnd) return nullptr;
    SIZE s{0, 0};
    if (!MeasureSample(&s)) return nullptr;
    if (dirty_) CollectShownItems(nullptr);
    delete edit_;
    edit_ = new CUIKLabelEdit;
    if (!edit_->Create(WS_CHILD, RECT{0, 0, 0, 0}, this, kUIKLabelEditId)) return nullptr;
    edit_->SetFont(font_, FALSE);
    RECT col0;
    ::GetClientRect(m_hWnd, &col0);
    if (header_ && header_->m_hWnd && header_->GetItemCount() > 0) GetColumnRect(0, &col0);
    int left = item->labelRect.left;
    edit_->SetWindowPos(nullptr, left - 1, item->top - vScroll_ + (item->height - s.cy) / 2, col0.right - left, s.cy,
                        SWP_NOZORDER | SWP_NOREDRAW);
    edit_->ShowWindow(SW_SHOW);
    editedItem_ = item;
    editedCell_ = -1;
    edit_->SetFocus();
    if (!item->object) {
        edit_->SetWindowText(item->text);
    } else if (QzObject* o = QzGetObject(item->object)) {
        edit_->SetWindowText(o->GetName() ? o->GetName() : "");
    }
    edit_->SetSel(0, -1);
    return edit_;
}

CUIKLabelEdit* CUIKEntityTreeCtrl::EditCell(CUIKTreeItem* item, int column) {
    CUIKListCell* cell = GetCell(item, column);
    if (!cell || (cell->flags & 0x42) != 0x42 || !m_hWnd) return nullptr;
    SIZE s{0, 0};
    if (!MeasureSample(&s)) return nullptr;
    if (dirty_) CollectShownItems(nullptr);
    int x = 0, w = 0;
    GetColumnPosition(column + 1, &x, &w);
    delete edit_;
    edit_ = new CUIKLabelEdit;
    DWORD align = (cell->flags & 0x100) ? ES_CENTER : (cell->flags & 0x200) ? ES_RIGHT : ES_LEFT;
    if (!edit_->Create(WS_CHILD | align, RECT{0, 0, 0, 0}, this, kUIKLabelEditId)) return nullptr;
    edit_->SetFont(font_, FALSE);
    int y = item->top - vScroll_;
    if (cell->flags & 0x400) y += (item->height - s.cy) / 2;
    if (cell->flags & 0x800) y += item->height - s.cy - 1;
    edit_->SetWindowPos(nullptr, x - hScroll_, y, w - 2, s.cy, SWP_NOZORDER | SWP_NOREDRAW);
    edit_->ModifyStyle(0, ES_CENTER);
    edit_->SetWindowText(cell->text ? cell->text : "");
    editedItem_ = item;
    editedCell_ = column;
    edit_->ShowWindow(SW_SHOW);
    edit_->SetFocus();
    edit_->SetSel(0, -1);
    return edit_;
}

// ---------------------------------------------------------------- drag image

CImageList* CUIKEntityTreeCtrl::CreateDragImage(CUIKTreeItem* item) {
    if (!m_hWnd) return nullptr;
    int w = iconWidth_ + gap_ + (item ? static_cast<int>(item->labelRect.right) - item->depth * indent_ : 150);
    int h = item ? std::max(iconWidth_, static_cast<int>(item->labelRect.bottom)) : iconWidth_;
    HDC screen = ::GetDC(m_hWnd);
    if (!screen) return nullptr;
    HBITMAP bitmap = nullptr;
    {
        uikdraw::MemoryDC mem(screen, w, h);
        if (mem.Ok()) {
            HDC m = mem.Get();
            mem.SelectFont(FontHandle());
            uikdraw::Fill(m, 0, 0, w, h, RGB(255, 255, 255));
            ::SetTextColor(m, RGB(0, 0, 0));
            ::SetBkColor(m, RGB(255, 255, 255));
            if (itemList_ && itemList_->GetSafeHandle()) {
                int iw = 0, ih = 0;
                ::ImageList_GetIconSize(itemList_->GetSafeHandle(), &iw, &ih);
                ::ImageList_Draw(itemList_->GetSafeHandle(), item ? item->image : 1, m, 0, (h - ih) / 2, ILD_NORMAL);
            }
            CString text = item ? LabelOf(item) : CString("MultiSelection");
            SIZE s{0, 0};
            ::GetTextExtentPoint32(m, text, text.GetLength(), &s);
            ::TextOut(m, iconWidth_ + gap_, (h - s.cy) / 2, text, text.GetLength());
            bitmap = mem.TakeBitmap();
        }
    }
    ::ReleaseDC(m_hWnd, screen);
    if (!bitmap) return nullptr;
    auto* list = new CImageList;
    if (!list->Create(w, std::max(h, 1), ILC_COLOR16 | ILC_MASK, 1, 1)) {
        delete list;
        ::DeleteObject(bitmap);
        return nullptr;
    }
    ::ImageList_AddMasked(list->GetSafeHandle(), bitmap, RGB(255, 255, 255));
    ::DeleteObject(bitmap);
    return list;
}

// ---------------------------------------------------------------- the window procedure

LRESULT CUIKEntityTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOREDIT:
        return uikdraw::EditColors(reinterpret_cast<HDC>(wParam), c_[0], c_[1], childBrush_);
    case 0x19:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, c_[1]);
        ::SetBkColor(dc, c_[2]);
        if (childBrush_) ::DeleteObject(childBrush_);
        childBrush_ = ::CreateSolidBrush(c_[2]);
        return reinterpret_cast<LRESULT>(childBrush_);
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHEADER*>(lParam);
        if (nm && nm->hdr.code == HDN_ITEMCLICK && nm->iButton == 0 && nm->iItem >= 0 &&
            nm->iItem < static_cast<int>(compares_.size()) && compares_[static_cast<size_t>(nm->iItem)]) {
            activeCompare_ = compares_[static_cast<size_t>(nm->iItem)];
            SortChildren(&root_, TRUE);
            Redraw();
        }
        break;
    }
    case WM_KEYUP:
        if (CWnd* target = GetNotifyTarget()) {
            NMKEY key{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), static_cast<UINT>(-15)},
                      static_cast<UINT>(wParam),
                      HIWORD(lParam)};
            target->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&key));
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kUIKLabelEditId && HIWORD(wParam) == EN_KILLFOCUS) {
            if (edit_ && edit_->m_hWnd && ::IsWindow(edit_->m_hWnd)) {
                Notify(static_cast<UINT>(-411), static_cast<UINT_PTR>(GetDlgCtrlID()), 0);
                edit_->ShowWindow(SW_HIDE);
            }
            return 1;
        }
        break;
    case CUIKWM_OBJECTATCURSOR: {
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        int column = 0;
        std::uint32_t hit = 0;
        CUIKTreeItem* item = HitTest(p.x, p.y, &column, &hit);
        if (item && column == -1 && (hit & (16 | 4)) && item->object) {
            QzObject* o = QzGetObject(item->object);
            if (!o) return 0;
            if (QzIsChildClassOf(o, static_cast<QZ_CLASSID>(lParam))) return static_cast<LRESULT>(item->object);
        } else if (item && column == -1 && (hit & 2)) {
            Expand(item, 9);
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
