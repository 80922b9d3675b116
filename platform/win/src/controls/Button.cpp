// "Button": push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons. The kind is read from the window style each time it
// matters, so a style rewritten through SetWindowLong(GWL_STYLE) or
// BM_SETSTYLE takes effect at the next paint or click.
#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"

namespace winsys::ctl {
namespace {

// One of these hangs on each button window from WM_NCCREATE on, and ButtonProc and the helpers
// below reach it through the window handle. Notifications can run code that destroys the window,
// so a helper that has sent one looks the state up again instead of keeping its pointer.
struct ButtonState {
    // Holds 0, 1 or 2 (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE); SetCheck admits 2 for the
    // three-state kinds alone.
    int check = 0;
    bool pushed = false;  // drawn pressed (BST_PUSHED)
    bool focus = false;
    bool tracking = false;  // a mouse press holds the capture
    // Set by the first space key-down and cleared by key-up or loss of focus, so a space pressed
    // in another control and released here does not click.
    bool spaceDown = false;
    // The button uses the font but does not delete it; null makes painting take the default font.
    HFONT font = nullptr;
    // Stays the property of whoever sent BM_SETIMAGE; it is drawn only while the style has
    // BS_BITMAP or BS_ICON.
    HANDLE image = nullptr;
    WPARAM imageType = IMAGE_BITMAP;
};

ButtonState* ButtonOf(HWND h) { return State<ButtonState>(h); }
// The kinds are numbers inside BS_TYPEMASK, not separate bits, so they must be compared whole
// after masking.
DWORD Type(HWND h) { return Style(h) & BS_TYPEMASK; }

bool IsCheckType(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsThreeState(DWORD t) { return t == BS_3STATE || t == BS_AUTO3STATE; }
// Drawn as a push button: the push kinds, and check boxes and radio buttons with BS_PUSHLIKE.
bool LooksPushed(DWORD style) {
    DWORD t = style & BS_TYPEMASK;
    if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX) return true;
    return (style & BS_PUSHLIKE) && (IsCheckType(t) || IsRadioType(t));
}

// ---- painting ----

UINT TextFormat(DWORD style, bool pushLook) {
    UINT f = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM together,
    // so each serves as the mask for its direction. Zero means the style names no alignment and
    // the default for the look applies.
    DWORD h = style & BS_CENTER, v = style & BS_VCENTER;
    if (h == 0) h = pushLook ? BS_CENTER : BS_LEFT;
    if (v == 0) v = BS_VCENTER;
    if (h == BS_CENTER) f |= DT_CENTER;
    if (h == BS_RIGHT) f |= DT_RIGHT;
    // DrawText honours DT_VCENTER and DT_BOTTOM only with DT_SINGLELINE; PlaceText does the
    // vertical placing for wrapped text.
    if (!(style & BS_MULTILINE)) {
        if (v == BS_VCENTER) f |= DT_VCENTER;
        if (v == BS_BOTTOM) f |= DT_BOTTOM;
    }
    return f;
}

// Where text of `format` lands inside `r` (multi-line text is centred by hand).
RECT PlaceText(HDC dc, const std::string& text, RECT r, UINT format, DWORD style) {
    if (format & DT_SINGLELINE) return r;
    // The wrapped height depends on the width and on the font, so the button's font must already
    // be selected into the DC.
    RECT calc{0, 0, r.right - r.left, 0};
    DrawText(dc, text.c_str(), -1, &calc, format | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    DWORD v = style & BS_VCENTER;
    // In a rectangle from 0 to 40, text 26 high gets top 7 and bottom 33; with BS_BOTTOM it gets
    // 14 and 40. BS_TOP leaves the top where it is.
    if (v == 0 || v == BS_VCENTER) r.top += (r.bottom - r.top - h) / 2;
    if (v == BS_BOTTOM) r.top = r.bottom - h;
    r.bottom = r.top + h;
    return r;
}

// The background mode and text colour are put back afterwards, because callers go on using the DC
// and read its text colour.
void DrawLabel(HDC dc, const std::string& text, RECT r, UINT format, bool enabled, COLORREF color) {
    int mode = SetBkMode(dc, TRANSPARENT);
    if (enabled) {
        COLORREF old = SetTextColor(dc, color);
        DrawText(dc, text.c_str(), -1, &r, format);
        SetTextColor(dc, old);
    } else {
        // Embossed: the highlight one pixel down and right, the shadow over it.
        RECT lo = r;
        OffsetRect(&lo, 1, 1);
        COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawText(dc, text.c_str(), -1, &lo, format);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        DrawText(dc, text.c_str(), -1, &r, format);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, mode);
}

// A bitmap or icon centred in `r`.
bool DrawImage(HDC dc, const ButtonState* s, const RECT& r, bool enabled) {
    // False tells the caller that nothing was drawn, and it then draws the window text instead.
    if (!s->image) return false;
    int w = 0, h = 0;
    UINT kind;
    if (s->imageType == IMAGE_ICON) {
        ICONINFO ii{};
        if (!GetIconInfo(static_cast<HICON>(s->image), &ii)) return false;
        BITMAP bm{};
        // An icon without a colour bitmap has a mask of double height, the AND half above the XOR
        // half, so a 32 by 64 mask means an icon 32 high.
        GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        w = bm.bmWidth;
        h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        // GetIconInfo creates both bitmaps for the caller, so they would leak at each paint if not
        // deleted here.
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        kind = DST_ICON;
    } else {
        BITMAP bm{};
        if (!GetObject(static_cast<HBITMAP>(s->image), sizeof bm, &bm)) return false;
        w = bm.bmWidth;
        h = bm.bmHeight;
        kind = DST_BITMAP;
    }
    int x = r.left + (r.right - r.left - w) / 2, y = r.top + (r.bottom - r.top - h) / 2;
    DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x, y, w, h,
              kind | (enabled ? DSS_NORMAL : DSS_DISABLED));
    return true;
}

std::string ButtonText(HWND h) {
    int n = GetWindowTextLength(h);
    // The extra character is room for the terminator GetWindowText writes; the resize below drops
    // it again.
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(h, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    return t;
}

void PaintPushLike(HWND h, HDC dc, ButtonState* s, DWORD style, bool enabled) {
    RECT rc;
    GetClientRect(h, &rc);
    DWORD t = style & BS_TYPEMASK;
    bool checked = s->check != 0 && (IsCheckType(t) || IsRadioType(t));
    bool isDefault = t == BS_DEFPUSHBUTTON;
    RECT face = rc;
    // A press takes precedence over the checked look, so a checked BS_PUSHLIKE button is drawn as
    // pressed while held.
    DrawPushFrame(dc, face, s->pushed, isDefault, checked && !s->pushed);
    RECT content = face;
    InflateRect(&content, -1, -1);
    // The content shifts one pixel right and down with the face, for a held button and for a
    // checked one alike.
    if (s->pushed || checked) OffsetRect(&content, 1, 1);
    if (!((style & (BS_BITMAP | BS_ICON)) && DrawImage(dc, s, content, enabled))) {
        std::string text = ButtonText(h);
        UINT f = TextFormat(style, true);
        DrawLabel(dc, text, PlaceText(dc, text, content, f, style), f, enabled, GetSysColor(COLOR_BTNTEXT));
    }
    if (s->focus) {
        RECT fr = rc;
        // The focus rectangle lies one pixel further in on a default button.
        InflateRect(&fr, isDefault ? -4 : -3, isDefault ? -4 : -3);
        DrawFocusRect(dc, &fr);
    }
}

void PaintCheckOrRadio(HWND h, HDC dc, ButtonState* s, DWORD style, bool enabled, HBRUSH brush) {
    RECT rc;
    GetClientRect(h, &rc);
    // DrawFocusRect inverts pixels, so a second one over the first would erase it. Filling the
    // whole client area first gives each paint a clean start.
    FillRect(dc, &rc, brush);
    DWORD t = style & BS_TYPEMASK;
    bool right = (style & BS_LEFTTEXT) != 0;
    int gy = rc.top + (rc.bottom - rc.top - kGlyphSize) / 2;
    DWORD v = style & BS_VCENTER;
    if (v == BS_TOP) gy = rc.top;
    if (v == BS_BOTTOM) gy = rc.bottom - kGlyphSize;
    // BS_LEFTTEXT puts the glyph at the right edge and the text before it, with a gap of 4 pixels
    // either way.
    int gx = right ? rc.right - kGlyphSize : rc.left;
    if (IsRadioType(t)) {
        DrawRadioGlyph(dc, gx, gy, s->check != 0, s->pushed, !enabled);
    } else {
        DrawCheckGlyph(dc, gx, gy, s->check, s->pushed, !enabled);
    }
    RECT tr = rc;
    if (right) {
        tr.right = gx - 4;
    } else {
        tr.left = gx + kGlyphSize + 4;
    }
    // With an image the focus rectangle keeps this whole area; the text branch below narrows it to
    // the words.
    RECT drawn = tr;
    if (!((style & (BS_BITMAP | BS_ICON)) && DrawImage(dc, s, tr, enabled))) {
        std::string text = ButtonText(h);
        UINT f = TextFormat(style, false);
        RECT placed = PlaceText(dc, text, tr, f, style);
        // The text colour comes from the DC, so one set by the parent while answering
        // WM_CTLCOLORSTATIC is kept. Push buttons use COLOR_BTNTEXT instead.
        DrawLabel(dc, text, placed, f, enabled, GetTextColor(dc));
        // The focus goes round the text itself.
        RECT calc = placed;
        DrawText(dc, text.c_str(), -1, &calc, f | DT_CALCRECT);
        int w = calc.right - calc.left, th = calc.bottom - calc.top;
        // DT_CALCRECT is used for the size alone; the position is worked out again from the same
        // format flags. Wrapped text carries no vertical flag and so takes placed.top, which
        // PlaceText has already moved.
        int x = (f & DT_CENTER)  ? placed.left + (placed.right - placed.left - w) / 2
                : (f & DT_RIGHT) ? placed.right - w
                                 : placed.left;
        int y = (f & DT_VCENTER)  ? placed.top + (placed.bottom - placed.top - th) / 2
                : (f & DT_BOTTOM) ? placed.bottom - th
                                  : placed.top;
        drawn = RECT{x - 1, y, x + w + 1, y + th};
        // Keeps the widened rectangle within the client area, the part the fill above clears.
        IntersectRect(&drawn, &drawn, &rc);
    }
    if (s->focus && !IsRectEmpty(&drawn)) DrawFocusRect(dc, &drawn);
}

void PaintGroupBox(HWND h, HDC dc, DWORD style, bool enabled, HBRUSH brush) {
    RECT rc;
    GetClientRect(h, &rc);
    std::string text = ButtonText(h);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    RECT frame = rc;
    // The top line runs through the middle of the caption: with a text height of 16 the frame
    // starts at 8.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (text.empty()) return;
    RECT calc{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    int w = calc.right - calc.left;
    DWORD hz = style & BS_CENTER;
    int x = hz == BS_CENTER ? rc.left + (rc.right - rc.left - w) / 2 : hz == BS_RIGHT ? rc.right - 8 - w : rc.left + 8;
    // The band wipes the frame line behind the caption, with 2 pixels to spare on each side. A
    // left-aligned caption 50 wide starts at 8, so the band runs from 6 to 60. The rest of the
    // interior is not filled.
    RECT band{x - 2, rc.top, x + w + 2, rc.top + tm.tmHeight};
    FillRect(dc, &band, brush);
    RECT tr{x, rc.top, x + w, rc.top + tm.tmHeight};
    DrawLabel(dc, text, tr, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled, GetTextColor(dc));
}

void PaintOwnerDraw(HWND h, HDC dc, ButtonState* s, UINT action, bool enabled) {
    // The structure can live on the stack because SendMessage returns only after the owner has
    // finished drawing.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemID = 0;
    dis.itemAction = action;
    dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    GetClientRect(h, &dis.rcItem);
    if (HWND target = NotifyTarget(h))
        SendMessage(target, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

// Both WM_PAINT and Redraw come through here; action matters only to owner-drawn buttons, which
// receive it as itemAction.
void PaintButton(HWND h, HDC dc, UINT action) {
    ButtonState* s = ButtonOf(h);
    if (!s) return;
    DWORD style = Style(h);
    DWORD t = style & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(h) != FALSE;
    bool pushLook = LooksPushed(style);
    // The font stays selected until the function ends, so measuring and drawing below use the same
    // one.
    FontScope f(dc, FontOrDefault(s->font));
    // The parent is asked for colours before any drawing, since the branches below use both the
    // brush and the DC's text colour.
    HBRUSH brush = ControlColor(h, dc, (pushLook || t == BS_OWNERDRAW) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    if (t == BS_OWNERDRAW) {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, brush);
        PaintOwnerDraw(h, dc, s, action, enabled);
    } else if (t == BS_GROUPBOX) {
        PaintGroupBox(h, dc, style, enabled, brush);
    } else if (pushLook) {
        PaintPushLike(h, dc, s, style, enabled);
    } else {
        PaintCheckOrRadio(h, dc, s, style, enabled, brush);
    }
}

// State changes are drawn at once, as the owner of an owner-drawn button expects.
void Redraw(HWND h, UINT action) {
    if (!IsWindowVisible(h)) return;
    HDC dc = GetDC(h);
    if (!dc) return;
    PaintButton(h, dc, action);
    ReleaseDC(h, dc);
}

// ---- behaviour ----

void SetPushed(HWND h, bool pushed) {
    ButtonState* s = ButtonOf(h);
    // Returning when nothing changes keeps mouse moves during a press from repeating BN_HILITE and
    // the redraw.
    if (!s || s->pushed == pushed) return;
    // Stored before the notification, so a parent that answers it with BM_GETSTATE sees the new
    // state.
    s->pushed = pushed;
    DWORD style = Style(h);
    if ((style & BS_TYPEMASK) == BS_GROUPBOX) return;
    if (style & BS_NOTIFY) NotifyCommand(h, pushed ? BN_HILITE : BN_UNHILITE);
    Redraw(h, ODA_SELECT);
}

void SetCheck(HWND h, WPARAM value) {
    ButtonState* s = ButtonOf(h);
    if (!s) return;
    DWORD t = Type(h);
    if (!IsCheckType(t) && !IsRadioType(t)) return;
    // A value of 2 stays 2 on a three-state box but becomes 1 on a plain check box or radio
    // button; other nonzero values become 1.
    int v = value == BST_INDETERMINATE && IsThreeState(t) ? 2 : (value ? 1 : 0);
    if (IsRadioType(t)) {
        // A checked radio button is the one Tab stops at in its group.
        LONG style = GetWindowLong(h, GWL_STYLE);
        LONG next = v ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP));
        // This comes before the test for an unchanged check, so the tab stop is corrected even
        // when the check stays as it was.
        if (next != style) SetWindowLong(h, GWL_STYLE, next);
    }
    if (s->check == v) return;
    s->check = v;
    Redraw(h, ODA_SELECT);
}

// The other radio buttons of the group (the siblings between WS_GROUP marks).
void UncheckGroupSiblings(HWND h) {
    HWND first = h;
    // Walks back to the sibling that starts the group, or to the first sibling if none has
    // WS_GROUP. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, visits A and
    // B, skips C and stops at D.
    while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
        if (w == h) continue;
        // Asking for the dialog code finds radio buttons whatever their window class and passes
        // over other controls. For the buttons of this class, BM_SETCHECK also takes away their
        // tab stop.
        if (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Only the automatic kinds change their own check; for the others the parent does so with
// BM_SETCHECK. BN_CLICKED goes out last, so its handler finds the whole group settled.
void Click(HWND h) {
    ButtonState* s = ButtonOf(h);
    if (!s) return;
    switch (Type(h)) {
    case BS_AUTOCHECKBOX:
        SetCheck(h, s->check ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        SetCheck(h, static_cast<WPARAM>((s->check + 1) % 3));
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(h, BST_CHECKED);
        UncheckGroupSiblings(h);
        break;
    default:
        break;
    }
    NotifyCommand(h, BN_CLICKED);
}

bool Inside(HWND h, LPARAM lp) {
    RECT rc;
    GetClientRect(h, &rc);
    // The coordinates are signed, because a captured mouse can be left of or above the button.
    // PtInRect leaves out the right and bottom edges: with a width of 75, x 74 is inside and 75 is
    // not.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    return PtInRect(&rc, p) != FALSE;
}

void Press(HWND h, ButtonState* s) {
    if (GetFocus() != h) SetFocus(h);
    // SetFocus sends messages to both windows and their parents, any of which may destroy this
    // button, so the pointer passed in is not used again.
    s = ButtonOf(h);
    if (!s) return;
    SetCapture(h);
    s->tracking = true;
    SetPushed(h, true);
}

LRESULT DialogCode(HWND h) {
    DWORD t = Type(h);
    if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (t == BS_PUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    // UncheckGroupSiblings relies on this flag to recognise the members of a group.
    if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (t == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ButtonState* s = ButtonOf(h);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE:
        CreateState<ButtonState>(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_GETDLGCODE:
        return DialogCode(h);
    case WM_NCHITTEST:
        // A group box lets the mouse through to what lies under it.
        if (Type(h) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(h, msg, wp, lp);
    case WM_ERASEBKGND:
        // Claims the erase as done, because the paint functions fill what background they need.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintButton(h, dc, ODA_DRAWENTIRE);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The text must be stored before the repaint, which reads it back through ButtonText.
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        if (!wp && (Style(h) & BS_NOTIFY)) NotifyCommand(h, BN_DISABLE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDBLCLK: {
        DWORD style = Style(h), t = style & BS_TYPEMASK;
        // The class has CS_DBLCLKS, so the second press of a quick pair arrives here. These kinds
        // report it and start no press, so the release that follows does nothing; for the rest it
        // counts as an ordinary press, and a check box clicked twice quickly toggles twice.
        if ((style & BS_NOTIFY) || IsRadioType(t) || t == BS_OWNERDRAW) {
            NotifyCommand(h, BN_DOUBLECLICKED);
            return 0;
        }
        Press(h, s);
        return 0;
    }
    case WM_LBUTTONDOWN:
        Press(h, s);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) SetPushed(h, Inside(h, lp));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; with tracking still set,
        // that would be handled as an abandoned press.
        s->tracking = false;
        bool inside = Inside(h, lp);
        ReleaseCapture();
        s = ButtonOf(h);
        if (!s) return 0;
        SetPushed(h, false);
        if (inside) Click(h);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so the press ends without a click.
        if (s->tracking && reinterpret_cast<HWND>(lp) != h) {
            s->tracking = false;
            SetPushed(h, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 of lParam says the key was already down, so automatic repeats do not start a new
        // press.
        if (wp == static_cast<WPARAM>(VK_SPACE) && !(lp & (1 << 30))) {
            s->spaceDown = true;
            SetPushed(h, true);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    case WM_KEYUP:
        if (wp == static_cast<WPARAM>(VK_SPACE) && s->spaceDown) {
            s->spaceDown = false;
            // The button may have been released in the meantime, for example by BM_SETSTATE; then
            // the key-up does not click.
            bool was = s->pushed;
            SetPushed(h, false);
            if (was) Click(h);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    case WM_CHAR:
        // The space was dealt with as a key, so its character goes no further.
        if (wp == ' ') return 0;
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFOCUS: {
        s->focus = true;
        Redraw(h, ODA_FOCUS);
        if (Style(h) & BS_NOTIFY) NotifyCommand(h, BN_SETFOCUS);
        // Reached by the keyboard, an automatic radio button checks itself.
        s = ButtonOf(h);
        // When a mouse press brought the focus, the button is still down and the release does the
        // click instead.
        if (s && Type(h) == BS_AUTORADIOBUTTON && !s->check && !(GetKeyState(VK_LBUTTON) & 0x8000)) Click(h);
        return 0;
    }
    case WM_KILLFOCUS:
        s->focus = false;
        s->spaceDown = false;
        if (s->tracking) {
            // Cleared first for the same reason as in WM_LBUTTONUP; the pressed look is taken back
            // below.
            s->tracking = false;
            ReleaseCapture();
        }
        if ((s = ButtonOf(h)) == nullptr) return 0;
        if (s->pushed) {
            s->pushed = false;
            Redraw(h, ODA_SELECT);
        }
        Redraw(h, ODA_FOCUS);
        if (Style(h) & BS_NOTIFY) NotifyCommand(h, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        SetCheck(h, wp);
        return 0;
    case BM_GETSTATE:
        // The check fills the low two bits, BST_PUSHED is 4 and BST_FOCUS is 8, so a checked
        // button held down with the focus answers 13.
        return static_cast<LRESULT>(s->check) | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(h, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = Style(h);
        // Only the low word holds button styles; the WS_ bits above are kept. 0x50010000 with
        // BS_DEFPUSHBUTTON becomes 0x50010001.
        DWORD next = (style & 0xFFFF0000u) | (static_cast<DWORD>(wp) & 0xFFFFu);
        if (next != style) SetWindowLong(h, GWL_STYLE, static_cast<LONG>(next));
        if (LOWORD(lp)) {
            InvalidateRect(h, nullptr, TRUE);
            UpdateWindow(h);
        }
        return 0;
    }
    case BM_CLICK:
        // As a click of the mouse: the press and the release come as messages.
        if (!IsWindowEnabled(h)) return 0;
        SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        // An lParam of 0 is the point (0, 0), which lies inside any client area that is not empty,
        // so the release counts as a click.
        SendMessage(h, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETIMAGE: {
        if (wp != IMAGE_BITMAP && wp != IMAGE_ICON) return 0;
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(lp);
        s->imageType = wp;
        InvalidateRect(h, nullptr, TRUE);
        // The previous handle goes back to the caller, who decides whether to delete it.
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return s->imageType == wp ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

SystemClassRegistrar g_button({"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, nullptr});

}  // namespace
}  // namespace winsys::ctl
