// Two thin extensions of the system button. ZelkHighlightButton tracks
// whether the mouse is over it (highlight) and keeps a pushed flag the host
// sets, so that an owner-drawn button can paint hover and pushed looks; it
// paints nothing itself. ZelkRadioButton is a system radio button coloured
// from its ZelkControl colours.
#pragma once

#include "controls/ZelkControl.h"
#include "mfc/afxctl_std.h"

class ZELKCTL_API ZelkHighlightButton : public CButton, public ZelkControl {
public:
    // Flag bits.
    static constexpr DWORD kPushed = 1;
    static constexpr DWORD kHighlighted = 2;
    // How often the mouse is looked for while the button is highlighted.
    static constexpr UINT kHoverPeriod = 10;

    ZelkHighlightButton();
    ~ZelkHighlightButton() override;

    // Any non-zero value sets the pushed bit; repaints.
    void SetPushed(int pushed);
    // 0 or 1.
    int GetPushed() const { return (m_flags & kPushed) ? 1 : 0; }
    // 0 or 2 (the bit itself).
    int GetHighlight() const { return static_cast<int>(m_flags & kHighlighted); }

protected:
    LRESULT OnNcHitTest(CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

    UINT_PTR m_hoverTimer = 0;
    DWORD m_flags = 0;
};

class ZELKCTL_API ZelkRadioButton : public CButton, public ZelkControl {
public:
    ZelkRadioButton();
    ~ZelkRadioButton() override;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
};
