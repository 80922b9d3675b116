// "Static": text, icons and bitmaps, frames and rectangles, etched lines and
// owner-drawn statics. Colours come from the parent through
// WM_CTLCOLORSTATIC; without SS_NOTIFY the mouse passes through.
#include <string>

#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"

namespace winsys::ctl {
namespace {

// Runs a static control from creation to painting. StaticProc keeps one StaticState per window,
// made in WM_NCCREATE, and later messages read the font and image from it. Images arrive by
// resource name, at creation or through WM_SETTEXT, or as handles in STM_SETICON and STM_SETIMAGE;
// both ways end in SetImage, which stores the handle, fits the window to it and asks for a
// repaint. PaintStatic then picks a branch by the SS_ type bits: solid shapes, etched edges, an
// image, owner drawing or text.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    // Says how to measure, draw and hand back the image. SetImage is only passed IMAGE_BITMAP or
    // IMAGE_ICON, because cursors are turned into icons before the call.
    WPARAM imageType = IMAGE_BITMAP;
};

StaticState* StaticOf(HWND h) { return State<StaticState>(h); }

std::string Text(HWND h) {
    int n = GetWindowTextLength(h);
    // The length leaves out the terminator but GetWindowText needs room for it, so a two-character
    // text is read into three bytes and then cut back to two.
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(h, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    return t;
}

SIZE ImageSize(HANDLE image, WPARAM type) {
    SIZE sz{0, 0};
    if (!image) return sz;
    if (type == IMAGE_ICON) {
        ICONINFO ii{};
        // GetIconInfo hands out new copies of the icon's bitmaps, which is why both are deleted
        // below once they have been measured.
        if (!GetIconInfo(static_cast<HICON>(image), &ii)) return sz;
        BITMAP bm{};
        GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        // An icon without a colour bitmap stacks its two masks in one bitmap of double height, so
        // a 32 x 64 mask means a 32 x 32 icon.
        sz = SIZE{bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
    } else {
        BITMAP bm{};
        if (GetObject(static_cast<HBITMAP>(image), sizeof bm, &bm)) sz = SIZE{bm.bmWidth, bm.bmHeight};
    }
    return sz;
}

// The border SS_SUNKEN adds around the contents.
int Border(DWORD style) { return (style & SS_SUNKEN) ? 1 : 0; }

// An icon or bitmap static takes the size of its image unless it centres it.
void FitToImage(HWND h, StaticState* s) {
    DWORD style = Style(h);
    if (style & SS_CENTERIMAGE) return;
    SIZE sz = ImageSize(s->image, s->imageType);
    if (sz.cx <= 0 || sz.cy <= 0) return;
    // The border takes a pixel on each side: a 32 x 32 icon with SS_SUNKEN makes the window 34 x
    // 34, and PaintStatic's edge then leaves exactly 32 x 32 for the image.
    int b = 2 * Border(style);
    SetWindowPos(h, nullptr, 0, 0, sz.cx + b, sz.cy + b, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HANDLE SetImage(HWND h, StaticState* s, WPARAM type, HANDLE image) {
    // A handle of the other kind is not reported as the old one, since the caller would take it
    // for the type it has just set.
    HANDLE old = s->imageType == type ? s->image : nullptr;
    s->image = image;
    s->imageType = type;
    FitToImage(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return old;
}

// Dialog templates name an icon or bitmap static's image in its text.
void LoadNamedImage(HWND h, StaticState* s, LPCSTR name) {
    // A resource id is a small number in a pointer's place, so it must be recognised before the
    // name is read as a string. Null and empty names leave the present image alone.
    if (!name || (!IS_INTRESOURCE(name) && !*name)) return;
    DWORD type = Style(h) & SS_TYPEMASK;
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(h, GWLP_HINSTANCE));
    if (type == SS_ICON) {
        if (HICON icon = LoadIcon(inst, name)) SetImage(h, s, IMAGE_ICON, icon);
    } else if (type == SS_BITMAP) {
        if (HANDLE bmp = LoadImage(inst, name, IMAGE_BITMAP, 0, 0, 0)) SetImage(h, s, IMAGE_BITMAP, bmp);
    }
}

UINT TextFormat(DWORD style) {
    UINT f = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        f |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        f |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        // Assigns instead of adding, so a simple text also loses the tab expansion set at the top.
        // SS_NOPREFIX and the ellipsis styles below can still add their flags.
        f = DT_SINGLELINE | DT_LEFT;
        break;
    case SS_LEFTNOWORDWRAP:
        break;
    default:
        f |= DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
    // DrawText centres vertically only on a single line, so word wrapping has to go when
    // DT_VCENTER comes in.
    if (style & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
        f |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        f |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        f |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    return f;
}

void PaintImage(HDC dc, const StaticState* s, const RECT& rc, DWORD style, HBRUSH brush) {
    FillRect(dc, &rc, brush);
    SIZE sz = ImageSize(s->image, s->imageType);
    if (sz.cx <= 0) return;
    int x = rc.left, y = rc.top;
    if (style & SS_CENTERIMAGE) {
        // A 32-pixel image in a 100-pixel control starts 34 pixels in. An image larger than the
        // control gets a negative offset and loses about the same on both sides.
        x = rc.left + (rc.right - rc.left - sz.cx) / 2;
        y = rc.top + (rc.bottom - rc.top - sz.cy) / 2;
    }
    if (s->imageType == IMAGE_ICON) {
        DrawIconEx(dc, x, y, static_cast<HICON>(s->image), sz.cx, sz.cy, 0, nullptr, DI_NORMAL);
    } else {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(s->image));
        BitBlt(dc, x, y, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
        // The bitmap must be out of the memory DC before the DC is deleted, and it can then be
        // selected elsewhere again.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
}

void PaintOwnerDraw(HWND h, HDC dc, const RECT& rc) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = rc;
    // SendMessage returns only after the owner has drawn, so dis can live on the stack and the DC
    // is still valid while it is used.
    if (HWND target = NotifyTarget(h))
        SendMessage(target, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void PaintStatic(HWND h, HDC dc) {
    StaticState* s = StaticOf(h);
    if (!s) return;
    DWORD style = Style(h);
    DWORD type = style & SS_TYPEMASK;
    RECT rc;
    GetClientRect(h, &rc);
    FontScope f(dc, FontOrDefault(s->font));
    // Asked for after the font is selected and before any drawing, because the answer also settles
    // the text colours in the DC. The shape and etched types do not use the brush.
    HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    // BF_ADJUST shrinks rc to the inside of the edge, so each branch below draws within the
    // border.
    if (style & SS_SUNKEN) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    switch (type) {
    case SS_BLACKRECT:
        FillSolid(dc, rc, GetSysColor(COLOR_3DDKSHADOW));
        break;
    case SS_GRAYRECT:
        FillSolid(dc, rc, GetSysColor(COLOR_3DSHADOW));
        break;
    case SS_WHITERECT:
        FillSolid(dc, rc, GetSysColor(COLOR_3DHILIGHT));
        break;
    case SS_BLACKFRAME:
        FrameSolid(dc, rc, GetSysColor(COLOR_3DDKSHADOW));
        break;
    case SS_GRAYFRAME:
        FrameSolid(dc, rc, GetSysColor(COLOR_3DSHADOW));
        break;
    case SS_WHITEFRAME:
        FrameSolid(dc, rc, GetSysColor(COLOR_3DHILIGHT));
        break;
    case SS_ETCHEDHORZ: {
        // An etched line is a dark and a light line side by side, hence a strip two pixels thick
        // of which only the top edge is drawn.
        RECT line{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT line{rc.left, rc.top, rc.left + 2, rc.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
        break;
    case SS_ICON:
    case SS_BITMAP:
        PaintImage(dc, s, rc, style, brush);
        break;
    case SS_OWNERDRAW:
        PaintOwnerDraw(h, dc, rc);
        break;
    case SS_USERITEM:
    case SS_ENHMETAFILE:
        FillRect(dc, &rc, brush);
        break;
    default: {
        FillRect(dc, &rc, brush);
        std::string text = Text(h);
        // Must follow the ControlColor call, so that grey replaces whatever text colour was chosen
        // there.
        if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), -1, &rc, TextFormat(style));
        break;
    }
    }
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    StaticState* s = StaticOf(h);
    // Messages can reach the window before WM_NCCREATE has made the state; the handlers below rely
    // on s being set.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        CreateState<StaticState>(h);
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        DWORD type = reinterpret_cast<CREATESTRUCT*>(lp)->style & SS_TYPEMASK;
        // The s read at the top is still null during this message, so the new state is looked up
        // again.
        if (type == SS_ICON || type == SS_BITMAP) {
            // The text names the image; it is not shown.
            LoadNamedImage(h, StaticOf(h), reinterpret_cast<CREATESTRUCT*>(lp)->lpszName);
        }
        return r;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        return (Style(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_ERASEBKGND:
        // Nothing is wiped ahead of WM_PAINT, which avoids flicker. The text and image branches
        // fill their own background, while frames and etched lines leave the other pixels as they
        // were.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintStatic(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        DWORD type = Style(h) & SS_TYPEMASK;
        // For these types the text is a resource name: it goes to the loader and not to
        // DefWindowProc, so the stored window text stays unchanged.
        if (type == SS_ICON || type == SS_BITMAP) {
            LoadNamedImage(h, s, reinterpret_cast<LPCSTR>(lp));
            return TRUE;
        }
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        if (Style(h) & SS_NOTIFY) NotifyCommand(h, wp ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_SETFONT:
        // Only the handle is kept, so the sender must keep the font alive while the control uses
        // it. Null brings back the default font through FontOrDefault.
        s->font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
        if (Style(h) & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (Style(h) & SS_NOTIFY) NotifyCommand(h, STN_DBLCLK);
        return 0;
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(SetImage(h, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wp)));
    case STM_GETICON:
        return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETIMAGE:
        if (wp != IMAGE_BITMAP && wp != IMAGE_ICON && wp != IMAGE_CURSOR) return 0;
        // Windows treats icon and cursor handles alike, so a cursor is stored as IMAGE_ICON.
        // STM_GETIMAGE maps its request the same way, and so finds it again.
        return reinterpret_cast<LRESULT>(
            SetImage(h, s, wp == IMAGE_CURSOR ? IMAGE_ICON : wp, reinterpret_cast<HANDLE>(lp)));
    case STM_GETIMAGE: {
        WPARAM want = wp == IMAGE_CURSOR ? IMAGE_ICON : wp;
        return s->imageType == want ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

SystemClassRegistrar g_static({"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, nullptr});

}  // namespace
}  // namespace winsys::ctl
