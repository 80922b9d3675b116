// ZelkListCtrl and ZelkTreeCtrl colour the system list view and tree view
// from their ZelkControl colours: the background erase, the items through
// custom draw (a selected item keeps the system's highlight colours), and
// the control's own text and background colours, which the colour setters
// pass on. Content, selection and notifications are the system control's.
#pragma once

#include "controls/ZelkControl.h"
#include "mfc/afxcmn.h"

class ZELKCTL_API ZelkListCtrl : public CListCtrl, public ZelkControl {
public:
    ZelkListCtrl();
    ~ZelkListCtrl() override;

    // Store the colour and pass it on to the list view (LVM_SETTEXTCOLOR, LVM_SETBKCOLOR).
    void SetTextColor(COLORREF color) override;
    void SetBackColor(COLORREF color) override;
    // The stored colour (CListCtrl::GetTextColor asks the list view).
    COLORREF GetTextColor() const override { return ZelkControl::GetTextColor(); }

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class ZELKCTL_API ZelkTreeCtrl : public CTreeCtrl, public ZelkControl {
public:
    ZelkTreeCtrl();
    ~ZelkTreeCtrl() override;

    // Store the colour and pass it on to the tree view (TVM_SETTEXTCOLOR, TVM_SETBKCOLOR).
    void SetTextColor(COLORREF color) override;
    void SetBackColor(COLORREF color) override;
    // The stored colour (CTreeCtrl::GetTextColor asks the tree view).
    COLORREF GetTextColor() const override { return ZelkControl::GetTextColor(); }

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
};
