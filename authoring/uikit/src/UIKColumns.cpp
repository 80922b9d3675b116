// The column code of the entity list and the entity tree.
#include "UIKColumns.h"

#include <vector>

#include "uikit/UIKHeaderCtrl.h"

namespace uikcolumns {

// Keeps the columns of a row control as items of the header above it and does the geometry both
// ways, from a column to its area and from an x back to the column. Widths and order are read from
// the header at every call and not cached, so results follow its current layout. FromX relies on
// GetRect, which shifts header positions into the control's client coordinates.
bool HasHeader(const CUIKHeaderCtrl* header) { return header && header->m_hWnd; }

void AppendItems(CUIKHeaderCtrl* header, int from, int to) {
    if (!HasHeader(header)) return;
    for (int i = from; i < to; ++i) {
        HDITEM hd{};
        hd.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        hd.cxy = 50;
        hd.fmt = HDF_STRING;
        hd.lParam = i;
        header->InsertItem(i, &hd);
    }
}

void SetItem(CUIKHeaderCtrl* header, int column, const CString& title, int width) {
    if (!HasHeader(header)) return;
    HDITEM hd{};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    hd.cxy = width;
    // HDITEM uses one non-const pointer for reading and writing text; setting an item only reads
    // it.
    hd.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
    hd.fmt = HDF_OWNERDRAW;
    hd.lParam = column;
    header->SetItem(column, &hd);
}

void SetTitle(CUIKHeaderCtrl* header, int column, const CString& title) {
    if (!HasHeader(header)) return;
    HDITEM hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
    header->SetItem(column, &hd);
}

// The array must hold one entry for each header item, as the count comes from the header.
void SetOrder(CUIKHeaderCtrl* header, int* order) {
    if (HasHeader(header) && order) header->SetOrderArray(header->GetItemCount(), order);
}

void GetPosition(const CUIKHeaderCtrl* header, HWND control, int column, int* x, int* width) {
    int px = 0, w = 0;
    if (HasHeader(header) && column >= 0 && column < header->GetItemCount()) {
        const int n = header->GetItemCount();
        std::vector<int> order(static_cast<size_t>(n));
        header->GetOrderArray(order.data(), n);
        // Adds up the widths displayed before the column: with widths 50, 80 and 60 shown in the
        // order 2, 0, 1, column 1 starts at 60 + 50 = 110.
        for (int i = 0; i < n && order[static_cast<size_t>(i)] != column; ++i)
            px += header->GetItemWidth(order[static_cast<size_t>(i)]);
        w = header->GetItemWidth(column);
    } else {
        RECT c{0, 0, 0, 0};
        if (control) ::GetClientRect(control, &c);
        w = c.right;
    }
    if (x) *x = px;
    if (width) *width = w;
}

void GetRect(const CUIKHeaderCtrl* header, HWND control, int column, RECT* r) {
    if (!r || !HasHeader(header) || !control) return;
    RECT item{0, 0, 0, 0};
    header->GetItemRect(column, &item);
    ::MapWindowPoints(header->m_hWnd, control, reinterpret_cast<POINT*>(&item), 2);
    RECT hw;
    ::GetWindowRect(header->m_hWnd, &hw);
    ::MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&hw), 2);
    RECT client;
    ::GetClientRect(control, &client);
    *r = RECT{item.left + (column == 0 ? 1 : 0), hw.bottom, item.right - 1, client.bottom - 1};
}

int FromX(const CUIKHeaderCtrl* header, HWND control, int columnCount, int x, int none) {
    for (int c = 0; c < columnCount; ++c) {
        // GetRect leaves the rectangle alone when it has no header, and no x lies strictly between
        // 0 and 0, so the search ends at the fallback.
        RECT r{0, 0, 0, 0};
        GetRect(header, control, c, &r);
        if (r.left < x && x < r.right) return c;
    }
    return none;
}

}  // namespace uikcolumns
