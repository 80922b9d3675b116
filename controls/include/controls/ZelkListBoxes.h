// List boxes and combo boxes coloured from their ZelkControl colours:
// ZelkListBox, ZelkCheckListBox (whose items it draws itself, check boxes
// included), ZelkComboBox and ZelkComboEx (whose closed face they paint
// themselves, arrow included). Content, selection and notifications are the
// system controls'.
#pragma once

#include "controls/ZelkControl.h"
#include "mfc/afxcmn.h"
#include "mfc/afxctl_std.h"

class ZELKCTL_API ZelkListBox : public CListBox, public ZelkControl {
public:
    ZelkListBox();
    ~ZelkListBox() override;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
};

class ZELKCTL_API ZelkCheckListBox : public CCheckListBox, public ZelkControl {
public:
    // The text colour of a disabled item, whatever the control's.
    static constexpr COLORREF kDisabledText = RGB(0x80, 0x80, 0x80);

    ZelkCheckListBox();
    ~ZelkCheckListBox() override;

    // Draws the item's text in the control's colours (the system's highlight
    // when selected), the focus rectangle, and the check-box margin with an
    // 11 x 11 box: a red tick for 1, a grey fill for 2.
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
};

class ZELKCTL_API ZelkComboBox : public CComboBox, public ZelkControl {
public:
    ZelkComboBox();
    ~ZelkComboBox() override;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    // The child edit's and drop-down list's requests.
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnPaint() override;
};

class ZELKCTL_API ZelkComboEx : public CComboBoxEx, public ZelkControl {
public:
    ZelkComboEx();
    ~ZelkComboEx() override;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnPaint() override;
};
