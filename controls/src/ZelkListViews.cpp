// The coloured list view and tree view.
#include "controls/ZelkListViews.h"

namespace {

// The custom-draw answer shared by both controls: item notifications
// asked for, and each item in the control's colours unless it is selected.
BOOL AnswerCustomDraw(LPARAM lParam, COLORREF text, COLORREF back, COLORREF* itemText, COLORREF* itemBack,
                      LRESULT* result) {
    // Both controls' custom-draw structures begin with NMCUSTOMDRAW, so the stage and item state
    // can be read here without knowing which control sent them. The colour fields belong to the
    // two different types, hence the pointers from the caller.
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
    LRESULT answer = CDRF_DODEFAULT;
    if (cd->dwDrawStage == CDDS_PREPAINT) {
        // Without this answer the control would not send the per-item stage, and the branch below
        // would not run.
        answer = CDRF_NOTIFYITEMDRAW;
    } else if (cd->dwDrawStage == CDDS_ITEMPREPAINT) {
        bool selected = (cd->uItemState & CDIS_SELECTED) != 0;
        *itemText = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : text;
        *itemBack = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : back;
    }
    if (result) *result = answer;
    // TRUE at each stage marks the notification as handled, so it does not travel on to the
    // parent.
    return TRUE;
}

// Tests lParam before reading the header through it. The cast is there because NMHDR holds the
// code as an unsigned number.
bool IsCustomDraw(UINT reflected, LPARAM lParam) {
    return reflected == WM_REFLECT_BASE + WM_NOTIFY && lParam &&
           reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(NM_CUSTOMDRAW);
}

}  // namespace

// ---------------------------------------------------------------- ZelkListCtrl

ZelkListCtrl::ZelkListCtrl() = default;
ZelkListCtrl::~ZelkListCtrl() = default;

void ZelkListCtrl::SetTextColor(COLORREF color) {
    // The colour is kept in ZelkControl, where erasing and custom draw read it, and is also handed
    // to the native control once there is a window.
    ZelkControl::SetTextColor(color);
    if (m_hWnd) CListCtrl::SetTextColor(color);
}

void ZelkListCtrl::SetBackColor(COLORREF color) {
    ZelkControl::SetBackColor(color);
    if (m_hWnd) CListCtrl::SetBkColor(color);
}

BOOL ZelkListCtrl::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    // Erases in the control's own colour; TRUE then tells Windows that no further erasing is
    // needed.
    dc->FillSolidRect(&client, GetBackColor());
    return TRUE;
}

BOOL ZelkListCtrl::OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Everything except custom draw keeps the base class's handling.
    if (!IsCustomDraw(reflected, lParam)) return CListCtrl::OnReflectedMessage(reflected, wParam, lParam, result);
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    return AnswerCustomDraw(lParam, GetTextColor(), GetBackColor(), &cd->clrText, &cd->clrTextBk, result);
}

// ---------------------------------------------------------------- ZelkTreeCtrl

ZelkTreeCtrl::ZelkTreeCtrl() = default;
ZelkTreeCtrl::~ZelkTreeCtrl() = default;

void ZelkTreeCtrl::SetTextColor(COLORREF color) {
    ZelkControl::SetTextColor(color);
    // As in the list view, a colour set before the window exists is only stored.
    if (m_hWnd) CTreeCtrl::SetTextColor(color);
}

void ZelkTreeCtrl::SetBackColor(COLORREF color) {
    ZelkControl::SetBackColor(color);
    if (m_hWnd) CTreeCtrl::SetBkColor(color);
}

BOOL ZelkTreeCtrl::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetBackColor());
    // The tree also leaves its colours in the DC it was given, besides filling the background.
    dc->SetBkColor(GetBackColor());
    dc->SetTextColor(GetTextColor());
    return TRUE;
}

BOOL ZelkTreeCtrl::OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!IsCustomDraw(reflected, lParam)) return CTreeCtrl::OnReflectedMessage(reflected, wParam, lParam, result);
    // The tree has its own structure type, so the colour pointers must come from this cast and not
    // from the list view's.
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
    return AnswerCustomDraw(lParam, GetTextColor(), GetBackColor(), &cd->clrText, &cd->clrTextBk, result);
}

HBRUSH ZelkTreeCtrl::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }
