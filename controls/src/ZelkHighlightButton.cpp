// The highlight button's hover tracking and the coloured radio button.
#include "controls/ZelkHighlightButton.h"

#include "sys/crtrand.h"

// Tracks whether the mouse is over a push button and repaints it on entry and exit. A client-area
// hit test sets the highlight flag and starts a timer, and each tick compares the cursor with the
// client area until it has left. The timer id doubles as the "being polled" state, with 0 meaning
// no timer.
ZelkHighlightButton::ZelkHighlightButton() = default;
ZelkHighlightButton::~ZelkHighlightButton() = default;

void ZelkHighlightButton::SetPushed(int pushed) {
    ModifyFlags(m_flags, kPushed, pushed ? kPushed : 0);
    if (m_hWnd) Invalidate();
}

LRESULT ZelkHighlightButton::OnNcHitTest(CPoint point) {
    LRESULT hit = CButton::OnNcHitTest(point);
    if (hit == HTCLIENT) {
        // The mouse came in: poll until it leaves, as there is no message for leaving.
        if (!m_hoverTimer) m_hoverTimer = SetTimer(static_cast<UINT_PTR>(crt_rand()) + 1, kHoverPeriod);
        // Hit tests arrive with each mouse move, so only the change into the highlighted state
        // repaints.
        if (!(m_flags & kHighlighted)) {
            m_flags |= kHighlighted;
            Invalidate();
        }
    }
    return hit;
}

void ZelkHighlightButton::OnTimer(UINT_PTR id) {
    // The second test keeps a timer message with id 0 from matching the idle state.
    if (id == m_hoverTimer && m_hoverTimer) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(cursor)) {
            KillTimer(m_hoverTimer);
            m_hoverTimer = 0;
            m_flags &= ~kHighlighted;
            Invalidate();
        }
    }
    CButton::OnTimer(id);
}

void ZelkHighlightButton::OnDestroy() {
    if (m_hoverTimer) {
        KillTimer(m_hoverTimer);
        m_hoverTimer = 0;
    }
    CButton::OnDestroy();
}

ZelkRadioButton::ZelkRadioButton() = default;
ZelkRadioButton::~ZelkRadioButton() = default;

HBRUSH ZelkRadioButton::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }
