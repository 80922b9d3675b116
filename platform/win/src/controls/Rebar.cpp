// The rebar ("ReBarWindow32"): bands laid out in rows, each with a gripper,
// an optional image and label, and a child window; the bar takes its
// parent's width at the top (or bottom) and tells the parent when its
// height changes (RBN_HEIGHTCHANGE). Bands keep the widths they are given;
// the last band of a row takes what is left.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlKit.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

// Arranges child windows in rows of bands and keeps the bar's own height matched to them.
// RebarProc edits the band list through Read and then calls Resize, which sets the width, lets
// LayoutRebar compute the rows and place the children, sets the height and reports a change.
// LayoutRebar leaves its results in each band's rect and row and in rowHeights, and PaintRebar and
// the query messages read them from there. A change to anything that affects a band's size
// therefore has to go through Resize before the bar is painted or asked.
constexpr int kGripper = 8;  // gripper width
constexpr int kEdge = 2;     // above and below a child with RBBS_CHILDEDGE, and around labels
constexpr int kDivider = 2;  // the etched line above the bar (no CCS_NODIVIDER)
constexpr int kRowGap = 2;   // between rows with RBS_BANDBORDERS
// The smallest cbSize that infoOk accepts. Read and Write touch the fields from cyChild on just
// when the record has its full size, because a shorter record's memory ends before them.
constexpr size_t kBandInfoV1 = offsetof(REBARBANDINFOA, cyChild);  // records without the later fields

struct Band {
    UINT style = 0;
    COLORREF fore = CLR_DEFAULT, back = CLR_DEFAULT;
    std::string text;
    int image = -1;
    HWND child = nullptr;
    UINT cxMinChild = 0, cyMinChild = 0;
    // The width asked for. The width actually given is in rect and can be larger, through the
    // minimum or because the band ends its row.
    UINT cx = 0;
    HBITMAP background = nullptr;
    UINT id = 0;
    UINT cyChild = 0, cyMaxChild = 0, cyIntegral = 0, cxIdeal = 0, cxHeader = 0;
    LPARAM lParam = 0;
    // Layout
    RECT rect{0, 0, 0, 0};
    // Valid after LayoutRebar; a hidden band keeps the number from the last layout that showed it.
    int row = 0;
};

struct Rebar {
    std::vector<Band> bands;
    HIMAGELIST images = nullptr;
    COLORREF back = CLR_DEFAULT, fore = CLR_DEFAULT;
    HWND notify = nullptr;  // RB_SETPARENT
    HFONT font = nullptr;
    // One entry per row, indexed by Band::row and rebuilt on each layout.
    std::vector<int> rowHeights;
    int height = 0;
    // Set while Resize runs, since its SetWindowPos calls send WM_SIZE, which calls Resize again.
    bool sizing = false;
};

Rebar* R(HWND h) {
    Rebar* r = ctl::State<Rebar>(h);
    return r ? r : ctl::CreateState<Rebar>(h);
}

using ctl::Style;

HWND Target(HWND h) {
    // A notify window that has been destroyed is passed over in favour of the usual target.
    Rebar& r = *R(h);
    return r.notify && IsWindow(r.notify) ? r.notify : ctl::NotifyTarget(h);
}

int TextWidth(HWND h, const std::string& s, int* height) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, ctl::ControlFont(R(h)->font));
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    if (height) *height = tm.tmHeight;
    // Empty text has width 0, but the font's height has been stored all the same.
    return s.empty() ? 0 : sz.cx;
}

// The styles are tested in order of rank: RBBS_NOGRIPPER beats RBBS_GRIPPERALWAYS, which beats
// RBBS_FIXEDSIZE. Without any of them a gripper depends on more than one band being shown, so
// hiding or adding a band can change the header width of the others and calls for a new layout.
bool Gripper(HWND h, const Band& b) {
    if (b.style & RBBS_NOGRIPPER) return false;
    if (b.style & RBBS_GRIPPERALWAYS) return true;
    if (b.style & RBBS_FIXEDSIZE) return false;
    int shown = 0;
    for (const Band& x : R(h)->bands) shown += !(x.style & RBBS_HIDDEN);
    return shown > 1;
}

// The header: gripper, image and label, before the child.
int Header(HWND h, const Band& b) {
    // A cxHeader set by the caller replaces the whole sum. Otherwise a gripper, a 16 wide image
    // and a label of 30 give 2 + 8 + 18 + 34 = 62. PaintRebar advances its x by the same amounts,
    // so the two have to change together.
    if (b.cxHeader) return static_cast<int>(b.cxHeader);
    int w = kEdge;
    if (Gripper(h, b)) w += kGripper;
    int cx = 0, cy = 0;
    if (b.image >= 0 && R(h)->images && ImageList_GetIconSize(R(h)->images, &cx, &cy)) w += cx + kEdge;
    if (!b.text.empty()) w += TextWidth(h, b.text, nullptr) + 2 * kEdge;
    return w;
}

int BandHeight(HWND h, const Band& b) {
    int textH = 0;
    if (!b.text.empty()) TextWidth(h, b.text, &textH);
    int cx = 0, cy = 0;
    if (b.image >= 0 && R(h)->images) ImageList_GetIconSize(R(h)->images, &cx, &cy);
    int child = static_cast<int>(b.cyMinChild);
    // cyChild counts when both the band and the bar allow varying heights and it exceeds the
    // minimum.
    if ((b.style & RBBS_VARIABLEHEIGHT) && (Style(h) & RBS_VARHEIGHT) && b.cyChild > b.cyMinChild)
        child = static_cast<int>(b.cyChild);
    if (b.style & RBBS_CHILDEDGE) child += 2 * kEdge;
    // The tallest part decides. A child of 22 with RBBS_CHILDEDGE needs 26, text of 13 needs 17
    // and an image of 16 needs 20, so the band is 26 high.
    return std::max({child, textH + 2 * kEdge, cy + 2 * kEdge, 1});
}

// Lays out rows and bands, places the children; answers the bar's height.
int LayoutRebar(HWND h) {
    Rebar& r = *R(h);
    RECT c;
    GetClientRect(h, &c);
    int width = c.right;
    bool borders = Style(h) & RBS_BANDBORDERS;
    int top = (Style(h) & CCS_NODIVIDER) ? 0 : kDivider;
    r.rowHeights.clear();
    size_t i = 0;
    int row = 0;
    while (i < r.bands.size()) {
        // One row: bands until one breaks the line or the width runs out.
        size_t first = i;
        std::vector<size_t> in;
        int x = 0;
        for (; i < r.bands.size(); ++i) {
            Band& b = r.bands[i];
            if (b.style & RBBS_HIDDEN) {
                b.rect = RECT{0, 0, 0, 0};
                continue;
            }
            // A band is not made narrower than its header plus its child's minimum, whatever cx
            // says.
            int minW = Header(h, b) + static_cast<int>(b.cxMinChild);
            int w = std::max(minW, static_cast<int>(b.cx));
            // The first shown band of a row is taken even when it is too wide or has RBBS_BREAK,
            // so each pass makes progress. In a width of 300 without borders, bands of 120 and 150
            // share a row; a third of 100 would reach 370 and starts the next one.
            if (!in.empty() && ((b.style & RBBS_BREAK) || x + w > width)) break;
            in.push_back(i);
            x += w + (borders ? 2 : 0);
        }
        if (in.empty()) {
            if (i == first) ++i;  // nothing shown in this stretch
            continue;
        }
        int height = 0;
        // The height is settled before any band is placed, because each band in the row gets the
        // full row height.
        for (size_t k : in) height = std::max(height, BandHeight(h, r.bands[k]));
        x = 0;
        for (size_t n = 0; n < in.size(); ++n) {
            Band& b = r.bands[in[n]];
            // Has to be the same width as in the first pass, or the bands would no longer fit the
            // row chosen for them.
            int w = std::max(Header(h, b) + static_cast<int>(b.cxMinChild), static_cast<int>(b.cx));
            // In the example of 120 and 150 in 300, the second band grows to 180. A lone band
            // wider than the bar keeps its width and runs past the edge.
            if (n + 1 == in.size()) w = std::max(w, width - x);  // the last band takes the rest
            b.rect = RECT{x, top, x + w, top + height};
            b.row = row;
            x += w + (borders ? 2 : 0);
        }
        r.rowHeights.push_back(height);
        top += height + (borders ? kRowGap : 0);
        ++row;
    }
    // The loop adds a gap after each row, and the last one has nothing below it. Rows of 26 and 22
    // under the divider give 2 + 26 + 2 + 22 = 52.
    if (borders && !r.rowHeights.empty()) top -= kRowGap;
    // The children stand in their bands after the header.
    for (Band& b : r.bands) {
        if (!b.child || !IsWindow(b.child)) continue;
        if (b.style & RBBS_HIDDEN) {
            ShowWindow(b.child, SW_HIDE);
            continue;
        }
        int hx = b.rect.left + Header(h, b);
        int avail = b.rect.bottom - b.rect.top - ((b.style & RBBS_CHILDEDGE) ? 2 * kEdge : 0);
        // A band of variable height stretches its child to the room available; any other child
        // keeps its minimum height, cut to that room. The next line centres it: a child of 20 in a
        // band of 26 starts 3 below the band's top.
        int ch = (b.style & RBBS_VARIABLEHEIGHT) ? avail : std::min<int>(avail, static_cast<int>(b.cyMinChild));
        int cy = b.rect.top + (b.rect.bottom - b.rect.top - ch) / 2;
        // A header longer than the band gives the child width 0 instead of a negative one.
        SetWindowPos(b.child, nullptr, hx, cy, std::max(0, static_cast<int>(b.rect.right) - hx - kEdge), ch,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // Without bands the bar has no height at all, not even that of the divider.
    return r.bands.empty() ? 0 : top;
}

// Takes the parent's width (unless CCS_NORESIZE) and the bar's height; tells
// the parent when the height changed.
void Resize(HWND h) {
    Rebar& r = *R(h);
    if (r.sizing) return;
    r.sizing = true;
    int old = r.height;
    DWORD style = Style(h);
    HWND parent = GetParent(h);
    if (!(style & CCS_NORESIZE) && parent) {
        RECT pc;
        GetClientRect(parent, &pc);
        RECT me;
        GetWindowRect(h, &me);
        int frameH = (me.bottom - me.top);
        RECT cl;
        GetClientRect(h, &cl);
        // What remains is the height of the window's own frame, 4 for a window of 30 with a client
        // area of 26. It is added back below because LayoutRebar answers a client height.
        frameH -= cl.bottom;
        // Lay out at the new width first, then take the height that needs.
        SetWindowPos(h, nullptr, 0, 0, pc.right, me.bottom - me.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        r.height = LayoutRebar(h);
        // CCS_BOTTOM contains the bit of CCS_NOMOVEY, so it serves as a mask and is compared
        // whole; a plain bit test would send a CCS_NOMOVEY bar to the bottom. In a parent 400
        // high, a bar of 50 with a frame of 4 goes to 346.
        int y = (style & CCS_BOTTOM) == CCS_BOTTOM ? pc.bottom - r.height - frameH : 0;
        if ((style & CCS_BOTTOM) == CCS_NOMOVEY) {
            // CCS_NOMOVEY keeps the present top, which has to be turned from screen into parent
            // coordinates for SetWindowPos.
            POINT at{me.left, me.top};
            ScreenToClient(parent, &at);
            y = at.y;
        }
        SetWindowPos(h, nullptr, 0, y, pc.right, r.height + frameH, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        r.height = LayoutRebar(h);
    }
    InvalidateRect(h, nullptr, TRUE);
    // Cleared before the parent is told, so that a handler which changes the bar gets a full
    // Resize of its own.
    r.sizing = false;
    if (r.height != old) {
        NMHDR hdr{};
        hdr.hwndFrom = h;
        hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtr(h, GWLP_ID));
        hdr.code = RBN_HEIGHTCHANGE;
        if (HWND t = Target(h)) SendMessage(t, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }
}

// Copies just the fields named in fMask, so RB_SETBANDINFOA leaves the others as they were and
// RB_INSERTBANDA leaves them at the defaults of a fresh Band. It does no layout; the caller runs
// Resize afterwards.
void Read(Band& b, const REBARBANDINFOA& info, HWND rebar) {
    UINT m = info.fMask;
    if (m & RBBIM_STYLE) b.style = info.fStyle;
    if (m & RBBIM_COLORS) {
        b.fore = info.clrFore;
        b.back = info.clrBack;
    }
    if (m & RBBIM_TEXT) b.text = info.lpText ? info.lpText : "";
    if (m & RBBIM_IMAGE) b.image = info.iImage;
    if (m & RBBIM_CHILD) {
        // A replaced child is hidden but not destroyed. Setting the same child again leaves it
        // visible.
        if (b.child && b.child != info.hwndChild && IsWindow(b.child)) ShowWindow(b.child, SW_HIDE);
        b.child = info.hwndChild;
        if (b.child && IsWindow(b.child) && GetParent(b.child) != rebar) SetParent(b.child, rebar);
    }
    if (m & RBBIM_CHILDSIZE) {
        b.cxMinChild = info.cxMinChild;
        b.cyMinChild = info.cyMinChild;
        if (info.cbSize >= sizeof(REBARBANDINFOA)) {
            b.cyChild = info.cyChild;
            b.cyMaxChild = info.cyMaxChild;
            b.cyIntegral = info.cyIntegral;
        }
    }
    if (m & RBBIM_SIZE) b.cx = info.cx;
    if (m & RBBIM_BACKGROUND) b.background = info.hbmBack;
    if (m & RBBIM_ID) b.id = info.wID;
    if (info.cbSize >= sizeof(REBARBANDINFOA)) {
        if (m & RBBIM_IDEALSIZE) b.cxIdeal = info.cxIdeal;
        if (m & RBBIM_LPARAM) b.lParam = info.lParam;
        if (m & RBBIM_HEADERSIZE) b.cxHeader = info.cxHeader;
    }
}

void Write(const Band& b, REBARBANDINFOA* info) {
    UINT m = info->fMask;
    if (m & RBBIM_STYLE) info->fStyle = b.style;
    if (m & RBBIM_COLORS) {
        info->clrFore = b.fore;
        info->clrBack = b.back;
    }
    if ((m & RBBIM_TEXT) && info->lpText && info->cch > 0) {
        // One place is kept for the closing zero: with a cch of 4, "Tools" is returned as "Too".
        size_t n = std::min<size_t>(b.text.size(), info->cch - 1);
        b.text.copy(info->lpText, n);
        info->lpText[n] = 0;
    }
    if (m & RBBIM_IMAGE) info->iImage = b.image;
    if (m & RBBIM_CHILD) info->hwndChild = b.child;
    if (m & RBBIM_CHILDSIZE) {
        info->cxMinChild = b.cxMinChild;
        info->cyMinChild = b.cyMinChild;
        if (info->cbSize >= sizeof(REBARBANDINFOA)) {
            info->cyChild = b.cyChild;
            info->cyMaxChild = b.cyMaxChild;
            info->cyIntegral = b.cyIntegral;
        }
    }
    // Reports the laid-out width and not the requested cx, so a band that fills its row reads back
    // wider than it was set, and a hidden one as 0.
    if (m & RBBIM_SIZE) info->cx = static_cast<UINT>(b.rect.right - b.rect.left);
    if (m & RBBIM_BACKGROUND) info->hbmBack = b.background;
    if (m & RBBIM_ID) info->wID = b.id;
    if (info->cbSize >= sizeof(REBARBANDINFOA)) {
        if (m & RBBIM_IDEALSIZE) info->cxIdeal = b.cxIdeal;
        if (m & RBBIM_LPARAM) info->lParam = b.lParam;
        if (m & RBBIM_HEADERSIZE) info->cxHeader = static_cast<UINT>(b.cxHeader);
    }
}

// Fills the background itself, since WM_ERASEBKGND does nothing but answer 1. The band rectangles
// come from the last layout; nothing is measured anew except the headers' parts.
void PaintRebar(HWND h, HDC dc) {
    Rebar& r = *R(h);
    RECT c;
    GetClientRect(h, &c);
    COLORREF back = r.back == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : r.back;
    HBRUSH bb = CreateSolidBrush(back);
    FillRect(dc, &c, bb);
    DeleteObject(bb);
    if (!(Style(h) & CCS_NODIVIDER)) {
        RECT d{0, 0, c.right, kDivider};
        DrawEdge(dc, &d, EDGE_ETCHED, BF_TOP);
    }
    HGDIOBJ oldFont = SelectObject(dc, ctl::ControlFont(r.font));
    SetBkMode(dc, TRANSPARENT);
    for (const Band& b : r.bands) {
        if ((b.style & RBBS_HIDDEN) || IsRectEmpty(&b.rect)) continue;
        if (b.back != CLR_DEFAULT) {
            HBRUSH k = CreateSolidBrush(b.back);
            FillRect(dc, &b.rect, k);
            DeleteObject(k);
        }
        int x = b.rect.left + kEdge;
        if (Gripper(h, b)) {
            // Two raised lines.
            RECT g1{x, b.rect.top + 2, x + 3, b.rect.bottom - 2};
            RECT g2{x + 4, b.rect.top + 2, x + 7, b.rect.bottom - 2};
            DrawEdge(dc, &g1, BDR_RAISEDINNER, BF_RECT);
            DrawEdge(dc, &g2, BDR_RAISEDINNER, BF_RECT);
            x += kGripper;
        }
        int icx = 0, icy = 0;
        if (b.image >= 0 && r.images && ImageList_GetIconSize(r.images, &icx, &icy)) {
            ImageList_Draw(r.images, b.image, dc, x, b.rect.top + (b.rect.bottom - b.rect.top - icy) / 2,
                           ILD_TRANSPARENT);
            x += icx + kEdge;
        }
        if (!b.text.empty()) {
            // The band's own colour comes first, then the bar's, then the system's.
            COLORREF fore = b.fore != CLR_DEFAULT   ? b.fore
                            : r.fore != CLR_DEFAULT ? r.fore
                                                    : GetSysColor(COLOR_BTNTEXT);
            SetTextColor(dc, fore);
            RECT t{x + kEdge, b.rect.top, b.rect.right, b.rect.bottom};
            DrawText(dc, b.text.c_str(), static_cast<int>(b.text.size()), &t,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (Style(h) & RBS_BANDBORDERS) {
            // The line falls in the 2 units that LayoutRebar leaves to the right of each band when
            // RBS_BANDBORDERS is set.
            RECT e{b.rect.right, b.rect.top, b.rect.right + 2, b.rect.bottom};
            DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
        }
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK RebarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Rebar& r = *R(h);
    // An index past the end gives null, and so does -1, which is a huge number as a WPARAM. The
    // pointer leads into the vector and is good until a band is inserted or erased.
    auto bandAt = [&](WPARAM i) -> Band* { return i < r.bands.size() ? &r.bands[i] : nullptr; };
    // Only the band messages carry a band record in lParam.
    auto* info = reinterpret_cast<REBARBANDINFOA*>(lParam);
    auto infoOk = [&] { return info && info->cbSize >= kBandInfoV1; };
    switch (msg) {
    case WM_NCCREATE:
        ctl::CreateState<Rebar>(h);
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE:
        Resize(h);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintRebar(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        Resize(h);
        return 0;
    case WM_SETFONT:
        r.font = reinterpret_cast<HFONT>(wParam);
        Resize(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(r.font);
    case WM_NOTIFY:
    case WM_COMMAND:
        // The children's notifications go on to the window that hears the bar.
        if (HWND t = Target(h)) return SendMessage(t, msg, wParam, lParam);
        return 0;
    case RB_INSERTBANDA: {
        if (!infoOk()) return FALSE;
        Band b;
        Read(b, *info, h);
        int at = static_cast<int>(static_cast<INT_PTR>(wParam));
        // An index of -1 or one beyond the end appends the band.
        if (at < 0 || at > static_cast<int>(r.bands.size())) at = static_cast<int>(r.bands.size());
        r.bands.insert(r.bands.begin() + at, b);
        Resize(h);
        return TRUE;
    }
    case RB_DELETEBAND: {
        Band* b = bandAt(wParam);
        if (!b) return FALSE;
        // Hidden first, because once the band is erased no layout would reach the child; the
        // window itself is left to its owner.
        if (b->child && IsWindow(b->child)) ShowWindow(b->child, SW_HIDE);
        r.bands.erase(r.bands.begin() + static_cast<long>(wParam));
        Resize(h);
        return TRUE;
    }
    case RB_SETBANDINFOA: {
        Band* b = bandAt(wParam);
        if (!b || !infoOk()) return FALSE;
        Read(*b, *info, h);
        Resize(h);
        return TRUE;
    }
    case RB_GETBANDINFOA: {
        Band* b = bandAt(wParam);
        if (!b || !infoOk()) return FALSE;
        Write(*b, info);
        return TRUE;
    }
    case RB_GETBANDCOUNT:
        return static_cast<LRESULT>(r.bands.size());
    case RB_GETROWCOUNT:
        return static_cast<LRESULT>(r.rowHeights.size());
    case RB_GETROWHEIGHT: {
        Band* b = bandAt(wParam);
        // A hidden band may still carry the number of a row that no longer exists.
        if (!b || b->row >= static_cast<int>(r.rowHeights.size())) return 0;
        return r.rowHeights[static_cast<size_t>(b->row)];
    }
    case RB_GETBARHEIGHT:
        return r.height;
    case RB_IDTOINDEX:
        for (size_t i = 0; i < r.bands.size(); ++i)
            if (r.bands[i].id == static_cast<UINT>(wParam)) return static_cast<LRESULT>(i);
        return -1;
    case RB_GETRECT: {
        Band* b = bandAt(wParam);
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!b || !out) return FALSE;
        *out = b->rect;
        return TRUE;
    }
    case RB_GETBANDBORDERS: {
        Band* b = bandAt(wParam);
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!b || !out) return 0;
        *out = RECT{Header(h, *b), (b->style & RBBS_CHILDEDGE) ? kEdge : 0, kEdge,
                    (b->style & RBBS_CHILDEDGE) ? kEdge : 0};
        return 0;
    }
    case RB_SHOWBAND: {
        // Hiding keeps the band's place and settings, so showing it again brings it back where it
        // was.
        Band* b = bandAt(wParam);
        if (!b) return FALSE;
        b->style = lParam ? (b->style & ~RBBS_HIDDEN) : (b->style | RBBS_HIDDEN);
        Resize(h);
        return TRUE;
    }
    case RB_MINIMIZEBAND:
    case RB_MAXIMIZEBAND: {
        Band* b = bandAt(wParam);
        if (!b) return 0;
        RECT c;
        GetClientRect(h, &c);
        // Minimizing asks for the same minimum that LayoutRebar enforces. Maximizing asks for the
        // whole client width, so behind a band of 100 in a bar of 300 it would reach 400 and moves
        // to a row of its own.
        b->cx = msg == RB_MINIMIZEBAND ? static_cast<UINT>(Header(h, *b)) + b->cxMinChild
                                       : static_cast<UINT>(std::max<LONG>(0, c.right));
        Resize(h);
        return 0;
    }
    case RB_SETBKCOLOR:
    case RB_SETTEXTCOLOR: {
        // This answers the stored value, which may be CLR_DEFAULT, whereas the two get messages
        // below turn that into the system colour.
        COLORREF& slot = msg == RB_SETBKCOLOR ? r.back : r.fore;
        COLORREF old = slot;
        slot = static_cast<COLORREF>(lParam);
        InvalidateRect(h, nullptr, TRUE);
        return static_cast<LRESULT>(old);
    }
    case RB_GETBKCOLOR:
        return static_cast<LRESULT>(r.back == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : r.back);
    case RB_GETTEXTCOLOR:
        return static_cast<LRESULT>(r.fore == CLR_DEFAULT ? GetSysColor(COLOR_BTNTEXT) : r.fore);
    case RB_SETPARENT: {
        // The window in effect until now is answered, even if it was not set by this message. A
        // null wParam goes back to the usual target.
        HWND old = Target(h);
        r.notify = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case RB_SETBARINFO: {
        auto* bi = reinterpret_cast<REBARINFO*>(lParam);
        if (!bi || bi->cbSize < sizeof(REBARINFO)) return FALSE;
        if (bi->fMask & RBIM_IMAGELIST) r.images = bi->himl;
        // The image size is part of each header and band height, so a new list needs a new layout.
        Resize(h);
        return TRUE;
    }
    case RB_GETBARINFO: {
        auto* bi = reinterpret_cast<REBARINFO*>(lParam);
        if (!bi || bi->cbSize < sizeof(REBARINFO)) return FALSE;
        if (bi->fMask & RBIM_IMAGELIST) bi->himl = r.images;
        return TRUE;
    }
    case RB_SIZETORECT: {
        auto* want = reinterpret_cast<RECT*>(lParam);
        if (!want) return FALSE;
        // A changed size brings WM_SIZE, and Resize then fits the height to the bands and, unless
        // CCS_NORESIZE is set, takes the parent's width again.
        SetWindowPos(h, nullptr, want->left, want->top, want->right - want->left, want->bottom - want->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

const SystemClassRegistrar kRebarClass(SystemClassDef{REBARCLASSNAME, RebarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                      0, IDC_ARROW, nullptr});

}  // namespace
}  // namespace winsys
