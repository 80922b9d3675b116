/*
 * Paints a header control entirely by itself and adds small helpers for measuring and colouring
 * columns. OnPaint composes the band in a memory DC, calls DrawItem for each column, adds the
 * separator lines and copies the result to the window in one step. With no columns it shows the
 * parent window's title instead. The colours from SetColors and the index from SetMarkedItem are
 * shared state that the paint code reads. SetMarkedItem requests a repaint, while SetColors only
 * stores, so new colours show at the next paint.
 */
#include "uikit/UIKHeaderCtrl.h"

#include <cstring>

#include "UIKDrawing.h"

CUIKHeaderCtrl::~CUIKHeaderCtrl() = default;

void CUIKHeaderCtrl::GetItemRect(int item, RECT* r) const {
    if (!r) return;
    CHeaderCtrl::GetItemRect(item, r);
}

int CUIKHeaderCtrl::GetItemWidth(int item) const {
    // Starting from an empty rectangle makes the width 0 when the query fails.
    RECT r{0, 0, 0, 0};
    CHeaderCtrl::GetItemRect(item, &r);
    return r.right - r.left;
}

void CUIKHeaderCtrl::SetItemWidth(int item, int width) {
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = width;
    SetItem(item, &hd);
}

int CUIKHeaderCtrl::HitTest(int x, int y, UINT* flags) const {
    HDHITTESTINFO info{};
    info.pt = POINT{x, y};
    int item = CHeaderCtrl::HitTest(&info);
    if (flags) *flags = info.flags;
    return item;
}

// Takes the furthest right edge instead of adding widths, so the order of columns does not matter:
// edges at 80, 200 and 150 give 200. Without a window or columns the result is 0.
int CUIKHeaderCtrl::GetTotalWidth() const {
    if (!m_hWnd) return 0;
    int n = GetItemCount();
    int right = 0;
    for (int i = 0; i < n; ++i) {
        RECT r{0, 0, 0, 0};
        CHeaderCtrl::GetItemRect(i, &r);
        if (r.right > right) right = r.right;
    }
    return right;
}

void CUIKHeaderCtrl::SetColors(COLORREF fill, COLORREF text, COLORREF textBack, COLORREF markedText,
                               COLORREF markedFill) {
    fill_ = fill;
    text_ = text;
    textBack_ = textBack;
    markedText_ = markedText;
    markedFill_ = markedFill;
}

void CUIKHeaderCtrl::GetColors(COLORREF* fill, COLORREF* text, COLORREF* textBack, COLORREF* markedText,
                               COLORREF* markedFill) const {
    if (fill) *fill = fill_;
    if (text) *text = text_;
    if (textBack) *textBack = textBack_;
    if (markedText) *markedText = markedText_;
    if (markedFill) *markedFill = markedFill_;
}

void CUIKHeaderCtrl::SetMarkedItem(int item) {
    marked_ = item;
    if (m_hWnd && ::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// Claims the background as done, because OnPaint covers the whole client area. Erasing first would
// flicker.
BOOL CUIKHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CUIKHeaderCtrl::OnPaint() {
    PAINTSTRUCT ps;
    HDC paint = ::BeginPaint(m_hWnd, &ps);
    if (!paint) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int w = client.right, h = client.bottom;
    {
        // The inner block ends the memory DC's life before EndPaint releases the paint DC it was
        // made from.
        uikdraw::MemoryDC mem(paint, w, h);
        if (mem.Ok()) {
            HDC dc = mem.Get();
            mem.SelectFont(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
            uikdraw::Fill(dc, client, fill_);
            int n = GetItemCount();
            if (n <= 0) {
                // No columns: the owner window's title stands in the band.
                char title[256] = {0};
                HWND parent = ::GetParent(m_hWnd);
                if (parent) ::GetWindowText(parent, title, sizeof title);
                ::SetTextColor(dc, text_);
                ::SetBkColor(dc, textBack_);
                RECT r = client;
                ::DrawText(dc, title, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            for (int i = 0; i < n; ++i) {
                DRAWITEMSTRUCT dis{};
                dis.CtlType = ODT_HEADER;
                dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
                dis.itemID = static_cast<UINT>(i);
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = ODS_DEFAULT;
                dis.hwndItem = m_hWnd;
                dis.hDC = dc;
                CHeaderCtrl::GetItemRect(i, &dis.rcItem);
                dis.itemData = 0;
                DrawItem(&dis);
            }
            // Runs after the items are drawn, since each item's fill would cover the separator in
            // its own last pixel column.
            for (int i = 0; i < n; ++i) {
                RECT r{0, 0, 0, 0};
                CHeaderCtrl::GetItemRect(i, &r);
                uikdraw::Fill(dc, r.right - 1, r.top, r.right, r.bottom, RGB(0, 0, 0));
            }
            uikdraw::Fill(dc, 0, 0, w, 1, RGB(0, 0, 0));
            uikdraw::Fill(dc, 0, h - 1, w, h, RGB(0, 0, 0));
            ::BitBlt(paint, 0, 0, w, h, dc, 0, 0, SRCCOPY);
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

// Uses only the DC and item index from the structure and asks the header again for the rectangle.
void CUIKHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis) return;
    HDC dc = dis->hDC;
    int item = static_cast<int>(dis->itemID);
    RECT r{0, 0, 0, 0};
    CHeaderCtrl::GetItemRect(item, &r);
    if (item == marked_) {
        ::SetTextColor(dc, markedText_);
        ::SetBkColor(dc, markedFill_);
        uikdraw::Fill(dc, r, markedFill_);
    } else {
        ::SetTextColor(dc, text_);
        ::SetBkColor(dc, textBack_);
        uikdraw::Fill(dc, r, fill_);
    }
    char text[200] = {0};
    HDITEM hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = text;
    hd.cchTextMax = 200;
    GetItem(item, &hd);
    // Guarantees a terminator for strlen, so at most 199 characters are drawn.
    text[199] = 0;
    int len = static_cast<int>(strlen(text));
    SIZE s{0, 0};
    ::GetTextExtentPoint32(dc, text, len, &s);
    // Centres the text: a column from 100 to 200 with text 40 wide starts it at 130. Text wider
    // than the column starts left of it and is clipped on both sides.
    int x = r.left + (r.right - r.left - s.cx) / 2;
    int y = r.top + (r.bottom - r.top - s.cy) / 2;
    ::ExtTextOut(dc, x, y, ETO_CLIPPED, &r, text, static_cast<UINT>(len), nullptr);
}
