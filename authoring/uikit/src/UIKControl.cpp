// The control part shared by every control window, and the wrapper over it.
#include "uikit/UIKControl.h"

#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"

// ---------------------------------------------------------------- CUIKControl

CUIKControl::CUIKControl()
    : brush_(&theUIBrushes[2]),
      colors_{theUIColors[2], theUIColors[7], theUIColors[2], theUIColors[7], theUIColors[1]} {}

// The first colour is also the ground: the brush is looked up from it, so that the text background
// and the brush PrepareDC returns agree.
void CUIKControl::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    colors_[0] = c1;
    colors_[1] = c2;
    colors_[2] = c3;
    colors_[3] = c4;
    colors_[4] = c5;
    brush_ = GetUIBrush(c1);
}

// Null pointers are skipped, so a caller can ask for single colours.
void CUIKControl::GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5) {
    COLORREF* out[5] = {c1, c2, c3, c4, c5};
    for (int i = 0; i < 5; ++i)
        if (out[i]) *out[i] = colors_[i];
}

// Sets text and background colour and returns the brush to fill with. Without a DC the brush is
// still returned.
HBRUSH CUIKControl::PrepareDC(CDC* dc) {
    if (dc) {
        dc->SetTextColor(colors_[1]);
        dc->SetBkColor(colors_[0]);
    }
    return brush_ ? brush_->GetSafeHandle() : nullptr;
}

void CUIKControl::SetFont(CFont* font) {
    if (window_ && ::IsWindow(window_->GetSafeHwnd())) window_->SetFont(font, TRUE);
}

CFont* CUIKControl::GetFont() { return window_ && window_->GetSafeHwnd() ? window_->GetFont() : nullptr; }

// Returns the previous wrapper; neither one is deleted.
CUIKWrapper* CUIKControl::SetOwnerWrapper(CUIKWrapper* wrapper) {
    CUIKWrapper* old = owner_;
    owner_ = wrapper;
    return old;
}

// Counts from 1: index 2 is the text colour in colors_[1]. Outside 1 to 5 the answer is 0, which
// is also black.
COLORREF CUIKControl::GetColor(int index) const { return index >= 1 && index <= 5 ? colors_[index - 1] : 0; }

// ---------------------------------------------------------------- CUIKWrapper

CUIKWrapper::CUIKWrapper() = default;

// Checks the whole chain of control, window object and live handle. The methods here that reach
// through GetWnd rely on it.
bool CUIKWrapper::HasWindow() const {
    return control_ && control_->GetWnd() && ::IsWindow(control_->GetWnd()->GetSafeHwnd());
}

void CUIKWrapper::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    if (control_) control_->SetColors(c1, c2, c3, c4, c5);
}

void CUIKWrapper::GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5) {
    if (control_) control_->GetColors(c1, c2, c3, c4, c5);
}

void CUIKWrapper::SetFontProperties(int index) {
    if (control_) control_->SetFont(GetUIFont(index));
}

void CUIKWrapper::Show() {
    if (!HasWindow()) return;
    control_->GetWnd()->ShowWindow(SW_SHOW);
    // The hidden bit changes only together with a real window, so a call without one leaves the
    // state as it was.
    state_ &= ~kHidden;
}

void CUIKWrapper::Hide() {
    if (!HasWindow()) return;
    control_->GetWnd()->ShowWindow(SW_HIDE);
    state_ |= kHidden;
}

void CUIKWrapper::Draw() {
    // Any state bit stops the drawing, not only the hidden one.
    if (state_ != 0 || !HasWindow()) return;
    Show();
    // RDW_UPDATENOW paints before the call returns instead of waiting for the message loop.
    control_->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CUIKWrapper::GetClientRect(RECT* rect) {
    // Without a window the rectangle keeps its old contents, so the caller should set it
    // beforehand.
    if (rect && HasWindow()) control_->GetWnd()->GetClientRect(rect);
}

void CUIKWrapper::Enable(BOOL enable) {
    if (HasWindow()) control_->GetWnd()->EnableWindow(enable);
}

// Gives an empty string when there is no window.
CUIKString CUIKWrapper::GetText() {
    CString text;
    if (HasWindow()) control_->GetWnd()->GetWindowText(text);
    return CUIKString(text);
}

void CUIKWrapper::SetText(const CUIKString& text) {
    if (HasWindow()) control_->GetWnd()->SetWindowText(text);
}

void CUIKWrapper::MoveWindow(int left, int top, int right, int bottom, BOOL repaint) {
    // The arguments are edges while the window call takes a size: left 10 and right 110 give a
    // width of 100.
    if (HasWindow()) control_->GetWnd()->MoveWindow(left, top, right - left, bottom - top, repaint);
}

void CUIKWrapper::MoveWindow(const RECT& rect, BOOL repaint) {
    MoveWindow(rect.left, rect.top, rect.right, rect.bottom, repaint);
}

CWnd* CUIKWrapper::GetCWnd() { return control_ ? control_->GetWnd() : nullptr; }

void CUIKWrapper::SetAttachedControl(CUIKWrapper* other) {
    if (control_) control_->SetAttachedWindow(other ? other->GetCWnd() : nullptr);
}

CUIKWrapper* CUIKWrapper::GetAttachedControl() { return control_ ? control_->GetOwnerWrapper() : nullptr; }
