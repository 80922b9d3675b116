// The shared frame and control colours of the application's dialogs.
#include "host/DialogFrame.h"

#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"

// Paints the non-client frame of dialogs and colours their controls. The two shorter
// PaintDialogFrame overloads only fill in defaults and end in the one taking a DialogFrameStyle,
// which draws caption, outer lines and inner bands through a window DC. ApplyDialogControlColors
// uses the same colour index as the default band, so controls and frame match.
void PaintDialogFrame(CWnd* dialog) { PaintDialogFrame(dialog, GetUIColor(7)); }

void PaintDialogFrame(CWnd* dialog, COLORREF titleColor) {
    PaintDialogFrame(dialog, DialogFrameStyle{titleColor, GetUIColor(2), 4, true});
}

void PaintDialogFrame(CWnd* dialog, const DialogFrameStyle& style) {
    if (!dialog || !::IsWindow(dialog->GetSafeHwnd())) return;
    HWND hwnd = dialog->GetSafeHwnd();
    HDC hdc = ::GetWindowDC(hwnd);
    if (!hdc) return;
    CDC* dc = CDC::FromHandle(hdc);
    CRect window, client;
    dialog->GetWindowRect(&window);
    dialog->GetClientRect(&client);
    dialog->ClientToScreen(&client);
    CString title;
    dialog->GetWindowText(title);
    // Everything is drawn in window coordinates. c is the height above the client area: a window
    // top of 100 and a client top of 123 give 23.
    const int w = window.Width(), h = window.Height(), c = client.top - window.top;

    CBrush band(style.title), black(GetUIColor(7)), white(GetUIColor(0)), grey(style.band);
    CRect caption(0, 0, w, c);
    dc->FillRect(&caption, &band);
    CRect left(0, c + 1, 1, h - 1), right(w - 1, c + 1, w, h - 1), bottom(0, h - 1, w, h);
    dc->FillRect(&left, &black);
    dc->FillRect(&right, &black);
    dc->FillRect(&bottom, &black);

    CFont* font = GetUIFont(1);
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(GetUIColor(0));
    dc->SetBkColor(style.title);
    if (style.outlineCaption) dc->FrameRect(&caption, &white);
    CRect text = caption;
    text.OffsetRect(5, 0);
    dc->DrawText(title, &text, DT_SINGLELINE | DT_VCENTER);

    const int b = style.bandWidth;
    // The bands lie just inside the one-pixel lines: with w = 200 and b = 4 they span x 1 to 5 and
    // 195 to 199.
    CRect innerLeft(1, c + 1, 1 + b, h - 1), innerRight(w - 1 - b, c + 1, w - 1, h - 1),
        innerBottom(1, h - 1 - b, w - 1, h - 1);
    dc->FillRect(&innerLeft, &grey);
    dc->FillRect(&innerRight, &grey);
    dc->FillRect(&innerBottom, &grey);

    // The shared font must be out of the DC before the DC is released.
    if (oldFont) dc->SelectObject(oldFont);
    ::ReleaseDC(hwnd, hdc);
}

HBRUSH ApplyDialogControlColors(CDC* dc) {
    if (!dc) return nullptr;
    dc->SetBkColor(GetUIColor(2));
    dc->SetTextColor(GetUIColor(7));
    CBrush* brush = GetUIBrush(GetUIColor(2));
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}
