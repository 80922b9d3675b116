// The simple control windows and their wrappers.
#include "uikit/UIKSimpleControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sys/debugout.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"

namespace {

// The step through UINT stops sign extension in a 64-bit WPARAM: an id of -1 becomes 0xFFFFFFFF,
// not a value with all 64 bits set.
WPARAM IdOf(CWnd* w) { return static_cast<WPARAM>(static_cast<UINT>(w->GetDlgCtrlID())); }

// The send is synchronous: the parent's handler has finished when this returns, so callers may
// pass pointers to locals in lParam. A control without a window or without a parent gets 0, which
// looks the same as a handler that returned 0.
LRESULT SendToParent(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = w->GetSafeHwnd() ? ::GetParent(w->GetSafeHwnd()) : nullptr;
    return parent ? ::SendMessage(parent, message, wParam, lParam) : 0;
}

// GetKeyState sets the top bit of its short result while the key is down, which makes the value
// negative.
bool ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

void UseFont0(CWnd* w) {
    if (CFont* font = GetUIFont(0)) w->SetFont(font, TRUE);
}

// Text colour 2 on background colour 3; the brush of colour 1.
HBRUSH FieldColors(CUIKControl* c, CDC* dc) {
    dc->SetTextColor(c->GetColor(2));
    dc->SetBkColor(c->GetColor(3));
    CBrush* b = c->GetBackgroundBrush();
    // A null result means there is no brush; OnCtlColor of the combo box then uses the one from
    // the base class.
    return b ? b->GetSafeHandle() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- combo box

CUIKWinComboBox::CUIKWinComboBox() { SetWnd(this); }

CUIKWinComboBox::~CUIKWinComboBox() {
    // The window must go while this object is still a CUIKWinComboBox. Once the base destructors
    // run, the overrides here, OnDestroy among them, are no longer reached.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

int CUIKWinComboBox::OnCreate(LPCREATESTRUCT cs) {
    cs->style = static_cast<LONG>((static_cast<DWORD>(cs->style) & ~WS_BORDER) | CBS_DROPDOWNLIST);
    if (CComboBox::OnCreate(cs) == -1) return -1;
    UseFont0(this);
    return 0;
}

void CUIKWinComboBox::OnShowWindow(BOOL show, UINT status) {
    CComboBox::OnShowWindow(show, status);
    if (!show || edit_) return;
    // The first show is used to find the inner edit field of the combo box and route its messages
    // through a CUIKWinEdit. ChildWindowFromPoint returns the combo box itself when no child lies
    // at the point, as with a drop-list, and then edit_ stays null. Once edit_ is set, later shows
    // skip all this.
    HWND child = ::ChildWindowFromPoint(m_hWnd, POINT{3, 3});
    if (!child || child == m_hWnd) return;
    edit_ = new CUIKWinEdit;
    // The edit object belongs to its window and is deleted in PostNcDestroy. If subclassing fails
    // there is no window to trigger that, hence the explicit delete below.
    edit_->SetAutoDelete(true);
    if (!edit_->SubclassWindow(child)) {
        delete edit_;
        edit_ = nullptr;
        return;
    }
    // This link is what CUIKWinEdit::GetCombo reads; without it the field would act as a
    // free-standing edit and skip the combo box when it reports keys.
    edit_->SetAttachedWindow(this);
    UseFont0(edit_);
    edit_->SetColors(colors_[0], colors_[1], colors_[2], colors_[3], colors_[4]);
}

void CUIKWinComboBox::OnDestroy() {
    CComboBox::OnDestroy();
    // The subclassed children delete themselves with their windows.
    edit_ = nullptr;
    list_ = nullptr;
}

LRESULT CUIKWinComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The drop-down list is a separate window whose handle is picked up here, from the message it
    // sends before painting. It is subclassed once, on the first such message, and the case then
    // falls out to the base class so that OnCtlColor still supplies the colours.
    case WM_CTLCOLORLISTBOX: {
        auto list = reinterpret_cast<HWND>(lParam);
        if (!list_ && list && list != m_hWnd) {
            list_ = new CUIKWinListBox;
            list_->SetAutoDelete(true);
            if (list_->SubclassWindow(list)) {
                // With the combo box set, a Tab typed in the list is reported as coming from the
                // combo box and not from the list.
                list_->SetOwnerCombo(this);
                UseFont0(list_);
            } else {
                delete list_;
                list_ = nullptr;
            }
        }
        break;
    }
    case CUIKWM_VALIDATE:
        // The inner edit sends its own id in wParam. It is replaced by the id of the combo box,
        // which is the one the parent knows.
        return SendToParent(this, CUIKWM_VALIDATE, IdOf(this), lParam);
    case CUIKWM_ESCAPE:
        return stopEscape_ ? 0 : SendToParent(this, CUIKWM_ESCAPE, 0, 0);
    case CUIKWM_CTLCOLOR:
        return reinterpret_cast<LRESULT>(PrepareDC(reinterpret_cast<CDC*>(wParam)));
    case CUIKWM_TABPREV:
        // Focus is taken only for a non-zero lParam; with zero the message goes on to the base
        // class.
        if (lParam) {
            SetFocus();
            return 0;
        }
        break;
    default:
        break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

// Colours 0 and 1 serve the combo box itself. Its edit and list parts go through OnCtlColor, which
// uses FieldColors instead.
HBRUSH CUIKWinComboBox::CtlColor(CDC* dc, UINT) {
    dc->SetBkColor(colors_[0]);
    dc->SetTextColor(colors_[1]);
    return brush_ ? brush_->GetSafeHandle() : nullptr;
}

HBRUSH CUIKWinComboBox::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // The base class runs first because it may set DC colours of its own, which FieldColors must
    // be able to override.
    HBRUSH fallback = CComboBox::OnCtlColor(dc, wnd, ctlColor);
    if (ctlColor != CTLCOLOR_EDIT && ctlColor != CTLCOLOR_LISTBOX) return fallback;
    HBRUSH b = FieldColors(this, dc);
    return b ? b : fallback;
}

// Paints the whole control without calling the base class, so anything that should be visible in
// the closed field has to be drawn here: background, bottom line, text and arrow.
void CUIKWinComboBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, colors_[2]);
    dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, colors_[1]);
    // A drop-list has no edit field to show the choice, so the field is ours to draw.
    if ((GetStyle() & 0x3) == CBS_DROPDOWNLIST) {
        int sel = GetCurSel();
        CString text;
        if (sel >= 0) GetLBText(sel, text);
        if (!text.IsEmpty()) {
            CFont* font = CComboBox::GetFont();
            CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(colors_[1]);
            // Room is kept for the arrow on the right and the line at the bottom. In a 100 by 20
            // client area the text gets x 3 to 89 and y 0 to 19, and the arrow starts at x 89.
            CRect textRect(client.left + 3, client.top, client.right - 11, client.bottom - 1);
            dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            // The font belongs to the control and not to this paint call, so it is taken out of
            // the DC before the DC goes away.
            if (oldFont) dc.SelectObject(oldFont);
        }
    }
    if (CImageList* arrows = GetSmallImageList()) arrows->Draw(&dc, 39, CPoint(client.Width() - 11, 0), ILD_NORMAL);
}

BOOL CUIKWinComboBox::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    // Uses the same colour as OnPaint, so no other colour flashes up between erasing and painting.
    // TRUE tells Windows that the erasing is done.
    dc->FillSolidRect(&client, colors_[2]);
    return TRUE;
}

void CUIKWinComboBox::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == '\t' && ::GetParent(m_hWnd)) {
        // The parent gets three messages in a fixed order: validate, move to the next or previous
        // control, validate again. The Tab character is then still handed to the base class.
        SendToParent(this, CUIKWM_VALIDATE, IdOf(this), 0);
        SendToParent(this, ShiftDown() ? CUIKWM_TABPREV : CUIKWM_TABNEXT, IdOf(this), reinterpret_cast<LPARAM>(this));
        SendToParent(this, CUIKWM_VALIDATE, IdOf(this), 0);
    }
    CComboBox::OnChar(ch, repeat, flags);
}

void CUIKWinComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (mis) mis->itemHeight = static_cast<UINT>(itemHeight_);
}

int CUIKWinComboBox::GetSelectedString(CUIKString* out) {
    CString text;
    // The subclassed list is asked once it exists, and the combo box before that. -38 stands for
    // no selection and also for a selected item with empty text; out is left unchanged in both
    // cases.
    if (list_ && list_->GetSafeHwnd()) {
        int sel = list_->GetCurSel();
        if (sel >= 0) list_->GetText(sel, text);
    } else {
        int sel = GetCurSel();
        if (sel >= 0) GetLBText(sel, text);
    }
    if (text.IsEmpty()) return -38;
    if (out) *out = text;
    return 0;
}

CUIKString CUIKWinComboBox::GetEditText() {
    CString text;
    // edit_ is null until the combo box has first been shown, and stays null for a drop-list.
    // Reading then gives an empty string, and SetEditText has no effect.
    if (edit_ && edit_->GetSafeHwnd()) edit_->GetWindowText(text);
    return CUIKString(text);
}

void CUIKWinComboBox::SetEditText(const CUIKString& text) {
    if (edit_ && edit_->GetSafeHwnd()) edit_->SetWindowText(text);
}

void CUIKWinComboBox::SetEditMargins(int left, int right) {
    // The field is looked up directly and not through edit_, so margins can be set before the
    // first show. The left margin travels in the low word and the right one in the high word.
    HWND child = ::ChildWindowFromPoint(m_hWnd, POINT{3, 3});
    if (child && child != m_hWnd)
        ::SendMessage(child, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                      MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
}

// ---------------------------------------------------------------- edit field

CUIKWinComboBox* CUIKWinEdit::GetCombo() const { return dynamic_cast<CUIKWinComboBox*>(GetAttachedWindow()); }

// Works in this order: report Enter, Tab or Escape, apply the input filter, let the control insert
// the character, then announce the change. A character the filter rejects returns early and so
// sends no CUIKWM_TEXTCHANGED.
void CUIKWinEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
    CUIKWinComboBox* combo = GetCombo();
    WPARAM id = IdOf(this);
    switch (ch) {
    case '\r':
        SendToParent(this, CUIKWM_VALIDATE, id, 0);
        break;
    case '\t': {
        UINT tab = ShiftDown() ? CUIKWM_TABPREV : CUIKWM_TABNEXT;
        if (combo) {
            // Inside a combo box the edit's parent is the combo box. Validation goes through it so
            // that it can put in its own id, and the Tab message is sent to the parent of the
            // combo box, where the neighbouring controls are.
            combo->SendMessage(CUIKWM_VALIDATE, id, 0);
            SendToParent(combo, tab, IdOf(combo), reinterpret_cast<LPARAM>(this));
        } else {
            SendToParent(this, CUIKWM_VALIDATE, id, 0);
            SendToParent(this, tab, id, reinterpret_cast<LPARAM>(this));
        }
        break;
    }
    case 27:
        if (combo)
            combo->SendMessage(CUIKWM_ESCAPE, 0, 0);
        else
            SendToParent(this, WM_COMMAND, IDOK, 0);
        break;
    default:
        break;
    }
    // Control characters must pass the filters, or Backspace (8) would stop working. With
    // kInputDigits '5' passes and '.' is dropped; kInputDecimal lets '.' through as well, but '-'
    // is dropped in both.
    bool control = ch < 32 || ch == 127;
    bool digit = ch >= '0' && ch <= '9';
    if (filter_ == kInputDigits && !digit && !control) return;
    if (filter_ == kInputDecimal && !digit && !control && ch != '.') return;
    // The base class must run before the change is announced, because receivers such as
    // CUIKWinSlider::OnTextChanged read the window text and need the new character in it.
    CEdit::OnChar(ch, repeat, flags);
    LPARAM self = reinterpret_cast<LPARAM>(this);
    WPARAM wrapper = reinterpret_cast<WPARAM>(GetOwnerWrapper());
    if (combo) combo->SendMessage(CUIKWM_TEXTCHANGED, wrapper, self);
    SendToParent(this, CUIKWM_TEXTCHANGED, wrapper, self);
}

HBRUSH CUIKWinEdit::CtlColor(CDC* dc, UINT) { return FieldColors(this, dc); }

BOOL CUIKWinEdit::OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Losing focus validates the field as Enter and Tab do. The high word of 1 and the window
    // handle in lParam set this message apart from those sent by OnChar, which carry the plain id
    // and 0.
    if (reflected == WM_REFLECT_BASE + WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        WPARAM id = IdOf(this);
        if (CUIKWinComboBox* combo = GetCombo()) combo->SendMessage(CUIKWM_VALIDATE, id, 0);
        SendToParent(this, CUIKWM_VALIDATE, MAKEWPARAM(static_cast<WORD>(id), 1), reinterpret_cast<LPARAM>(m_hWnd));
        if (result) *result = 0;
        return TRUE;
    }
    return CEdit::OnReflectedMessage(reflected, wParam, lParam, result);
}

LRESULT CUIKWinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY:
        if (lParam && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) OutputDebugString("CD\n");
        break;
    case CUIKWM_CTLCOLOR:
        return reinterpret_cast<LRESULT>(PrepareDC(reinterpret_cast<CDC*>(wParam)));
    case CUIKWM_TABPREV:
        if (lParam) {
            // Selects the whole text, so typing after a backward Tab replaces it.
            SetSel(0, -1);
            SetFocus();
            return 0;
        }
        break;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

void CUIKWinEdit::PostNcDestroy() {
    // This is the last call a window object gets, so it may delete itself here. autoDelete_ is set
    // for the edit inside a combo box; it must stay off for an edit held by CUIKEdit, whose
    // destructor deletes it.
    if (autoDelete_) delete this;
}

// ---------------------------------------------------------------- list box

int CUIKWinListBox::GetSelectedString(CUIKString* out) {
    int sel = GetCurSel();
    // Uses the same -38 as the combo box, but only for no selection: an item with empty text
    // counts as a success here.
    if (sel < 0) return -38;
    CString text;
    GetText(sel, text);
    if (out) *out = text;
    return 0;
}

// Items are pictures only, stored in pairs: the plain image of a row, then the one for any
// non-zero item state. With an item height of 20 and a top of 40 the row is 2, so image 4 is
// drawn, or 5 with a state set. The height check also guards the division.
void CUIKWinListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !images_ || itemHeight_ <= 0) return;
    int row = dis->rcItem.top / itemHeight_;
    int image = 2 * row + (dis->itemState != 0 ? 1 : 0);
    images_->Draw(CDC::FromHandle(dis->hDC), image, CPoint(0, dis->rcItem.top), ILD_NORMAL);
}

void CUIKWinListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (mis) mis->itemHeight = static_cast<UINT>(itemHeight_);
}

void CUIKWinListBox::OnLButtonUp(UINT flags, CPoint point) {
    // As a popup, the list closes on button release. The selection was already made by
    // OnMouseMove, so the base class is not called; the capture is given back before the window
    // hides.
    if (popupOwner_) {
        if (capture_) ::ReleaseCapture();
        capture_ = FALSE;
        ShowWindow(SW_HIDE);
        return;
    }
    CListBox::OnLButtonUp(flags, point);
}

// In popup mode the selection follows the mouse without a click. Capture is taken on the first
// move inside, so that moves beyond the edge still arrive here, and dropped outside only when the
// left button is up. While it is held the capture stays, so its release reaches OnLButtonUp.
void CUIKWinListBox::OnMouseMove(UINT flags, CPoint point) {
    if (!popupOwner_) {
        CListBox::OnMouseMove(flags, point);
        return;
    }
    CRect client;
    GetClientRect(&client);
    bool inside = client.PtInRect(point) != 0;
    if (inside) {
        // Rows are counted in steps of 16 pixels from the first visible item: y 40 with top index
        // 3 gives 2 + 3, item 5.
        SetCurSel(point.y / 16 + GetTopIndex());
        if (!capture_) {
            SetCapture();
            capture_ = TRUE;
        }
    } else if (!(flags & MK_LBUTTON) && capture_) {
        ::ReleaseCapture();
        capture_ = FALSE;
    }
}

void CUIKWinListBox::OnLButtonDown(UINT flags, CPoint point) { CListBox::OnLButtonDown(flags, point); }

void CUIKWinListBox::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == '\t') {
        UINT tab = ShiftDown() ? CUIKWM_TABPREV : CUIKWM_TABNEXT;
        // A list that belongs to a combo box speaks for it: parent, id and sender pointer are all
        // those of the combo box.
        CWnd* sender = combo_ ? static_cast<CWnd*>(combo_) : this;
        SendToParent(sender, CUIKWM_VALIDATE, IdOf(sender), 0);
        SendToParent(sender, tab, IdOf(sender), reinterpret_cast<LPARAM>(sender));
    }
    CListBox::OnChar(ch, repeat, flags);
}

int CUIKWinListBox::OnCreate(LPCREATESTRUCT cs) {
    if (CListBox::OnCreate(cs) == -1) return -1;
    // Changes only the stacking order; the two flags make the zero position and size count for
    // nothing. A list taken over by SubclassWindow does not come through here, since its window
    // already exists.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 0;
}

LRESULT CUIKWinListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CUIKWM_CTLCOLOR) return reinterpret_cast<LRESULT>(PrepareDC(reinterpret_cast<CDC*>(wParam)));
    if (message == CUIKWM_TABPREV && lParam) {
        SetFocus();
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CUIKWinListBox::PostNcDestroy() {
    // Set for the drop-down list of a combo box, which clears its list_ pointer in OnDestroy
    // before this runs.
    if (autoDelete_) delete this;
}

// ---------------------------------------------------------------- slider

float CUIKWinSlider::GetFloatPos() {
    // Maps a step linearly onto the range. With a range of -1 to 1 and 100 steps, position 75
    // gives 75 * 2 / 100 - 1 = 0.5. steps_ must not be 0 for this to give a usable number.
    return static_cast<float>(GetPos()) * (max_ - min_) / static_cast<float>(steps_) + min_;
}

void CUIKWinSlider::SetFloatPos(float value) {
    // Comparisons with NaN are false, so a NaN passes the clamping unchanged and is caught by the
    // test after it.
    if (clamp_) {
        if (value > max_) value = max_;
        if (value < min_) value = min_;
    }
    // No number has no place: the slider stays where it is.
    if (std::isnan(value)) return;
    // A range of no width has one place: the start. A value far beyond the
    // range is held to a step count an int takes; the control keeps its
    // position within the range.
    constexpr double kFarthest = 1e9;
    const double steps =
        max_ == min_ ? 0.0 : static_cast<double>((value - min_) * static_cast<float>(steps_) / (max_ - min_));
    // The cast cuts off the fraction: 2.75 in a range of 0 to 10 with 50 steps is 13.75 and
    // becomes step 13. The limits come before the cast because converting a double that does not
    // fit an int is undefined. The NaN test covers results such as infinity times zero steps.
    SetPos(static_cast<int>(std::clamp(std::isnan(steps) ? 0.0 : steps, -kFarthest, kFarthest)));
}

void CUIKWinSlider::GetFloatRange(float* minimum, float* maximum) const {
    if (minimum) *minimum = min_;
    if (maximum) *maximum = max_;
}

// Call this before SetFloatPos, which converts with these values. The position is not
// recalculated: step 50 of 100 means 5 in a range of 0 to 10, and 50 once the range is 0 to 100.
void CUIKWinSlider::SetFloatRange(float minimum, float maximum, int steps) {
    steps_ = steps;
    SetRange(0, steps, FALSE);
    min_ = minimum;
    max_ = maximum;
}

// The text of the attached window is updated first, so the parent's handlers already find the new
// number there. %g writes six significant digits, so a third shows as 0.333333.
void CUIKWinSlider::OnChanged() {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(GetFloatPos()));
    CWnd* attached = GetAttachedWindow();
    if (attached && attached->GetSafeHwnd()) attached->SetWindowText(text);
    if (!::GetParent(m_hWnd)) return;
    // lParam carries the CUIKSlider wrapper, not the window object.
    SendToParent(this, CUIKWM_SLIDERCHANGED, IdOf(this), reinterpret_cast<LPARAM>(ownerSlider_));
    // The attached window is tested again because the parent's handler ran in between. The id sent
    // is that of the attached window, as if the user had confirmed the number there.
    if (attached && attached->GetSafeHwnd()) SendToParent(this, CUIKWM_VALIDATE, IdOf(attached), 0);
}

// The way back from text to slider. SetFloatPos does not call OnChanged, so the text being typed
// is not rewritten under the user's cursor. Only the number at the start counts: "12abc" moves the
// slider to 12, while "abc" leaves it alone.
void CUIKWinSlider::OnTextChanged(CWnd* edit) {
    if (!edit || !edit->GetSafeHwnd()) return;
    CString text;
    edit->GetWindowText(text);
    float value = 0.0f;
    // Text that reads as no number a float holds leaves the slider where it
    // is, as other text that is no number does.
    if (std::sscanf(text.GetString(), "%f", &value) == 1 && std::isfinite(value)) SetFloatPos(value);
}

LRESULT CUIKWinSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        UseFont0(this);
        break;
    case CUIKWM_CHANGED:
        OnChanged();
        return 0;
    case CUIKWM_TEXTCHANGED:
        // lParam is the edit window itself, as CUIKWinEdit::OnChar sends it.
        OnTextChanged(reinterpret_cast<CWnd*>(lParam));
        return 0;
    case CUIKWM_CTLCOLOR:
        return reinterpret_cast<LRESULT>(PrepareDC(reinterpret_cast<CDC*>(wParam)));
    case CUIKWM_TABPREV:
        if (lParam) {
            SetFocus();
            return 0;
        }
        break;
    default:
        break;
    }
    return CSliderCtrl::WindowProc(message, wParam, lParam);
}

void CUIKWinSlider::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == '\t') {
        SendToParent(this, CUIKWM_VALIDATE, IdOf(this), 0);
        SendToParent(this, ShiftDown() ? CUIKWM_TABPREV : CUIKWM_TABNEXT, IdOf(this), reinterpret_cast<LPARAM>(this));
    }
    CSliderCtrl::OnChar(ch, repeat, flags);
}

// Draws the whole slider into a memory bitmap and copies it over in one step, which avoids
// flicker. Since it uses GetDC and not BeginPaint, the closing ValidateRect is what ends the paint
// request; without it WM_PAINT would keep coming.
void CUIKWinSlider::OnPaint() {
    CDC* window = GetDC();
    if (!window) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(window);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(window, client.Width(), client.Height());
    CBitmap* oldCanvas = mem.SelectObject(&canvas);
    if (!oldCanvas) OutputDebugString("SelectObject, CUIKWinSlider::OnPaint");
    mem.FillSolidRect(&client, colors_[0]);
    CPen pen(PS_SOLID, 1, theUIColors[7]);
    CPen* oldPen = mem.SelectObject(&pen);
    if (!oldPen) OutputDebugString("SelectObject, CUIKWinSlider::OnPaint 2");
    CFont* oldFont = nullptr;
    if (CFont* font = GetUIFont(0)) {
        oldFont = mem.SelectObject(font);
        if (!oldFont) OutputDebugString("SelectObject, CUIKWinSlider::OnPaint 3");
    }
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(min_));
    mem.TextOut(client.left, client.top, text, static_cast<int>(std::strlen(text)));
    std::snprintf(text, sizeof text, "%g", static_cast<double>(max_));
    // The width of the maximum label is measured so that its end meets the right edge; the minimum
    // simply starts at the left.
    CSize extent = mem.GetTextExtent(text, static_cast<int>(std::strlen(text)));
    mem.TextOut(client.right - extent.cx, client.top, text, static_cast<int>(std::strlen(text)));
    CRect t, c;
    GetThumbRect(&t);
    GetChannelRect(&c);
    // The thumb is two mirrored triangles, each half as high as the thumb is wide, with their tips
    // facing each other across a 4 pixel gap. For a width of 10 and a bottom of 30 the lower one
    // spans y 25 to 30 and the upper one y 16 to 21.
    int w = t.right - t.left, h = w / 2;
    CGdiObject* oldBrush = mem.SelectStockObject(BLACK_BRUSH);
    if (!oldBrush) OutputDebugString("SelectObject, CUIKWinSlider::OnPaint 4");
    // An open U, drawn down the left side, along the bottom and up the right. It is inset by half
    // a thumb at both ends.
    POINT groove[4] = {{c.left + h, t.bottom - h - 4},
                       {c.left + h, t.bottom - h - 2},
                       {c.right - h - 1, t.bottom - h - 2},
                       {c.right - h - 1, t.bottom - h - 4}};
    mem.Polyline(groove, 4);
    POINT lower[4] = {{t.left + h, t.bottom - h}, {t.left, t.bottom}, {t.right, t.bottom}, {t.right - h, t.bottom - h}};
    mem.Polygon(lower, 4);
    POINT upper[4] = {{t.left + h, t.bottom - h - 4},
                      {t.left, t.bottom - 2 * h - 4},
                      {t.right, t.bottom - 2 * h - 4},
                      {t.right - h, t.bottom - h - 4}};
    mem.Polygon(upper, 4);
    mem.FillSolidRect(CRect(t.left + h, t.bottom - 2 * h - 3, t.right - h, t.bottom - h - 3), theUIColors[7]);
    window->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The old objects go back in before the function ends: pen and canvas are destroyed before
    // mem, and GDI does not delete a bitmap or pen properly while it is selected into a DC.
    if (oldBrush) mem.SelectObject(oldBrush);
    if (oldFont) mem.SelectObject(oldFont);
    if (oldPen) mem.SelectObject(oldPen);
    if (oldCanvas) mem.SelectObject(oldCanvas);
    ReleaseDC(window);
    ValidateRect(nullptr);
}

// ---------------------------------------------------------------- tree control

void CUIKWinTreeCtrl::SetExpandOnDblClk(BOOL expand) {
    // Bit 0 of flags_ holds this option; the other bits are left as they are.
    if (expand)
        flags_ |= 1;
    else
        flags_ &= ~1u;
}

HTREEITEM CUIKWinTreeCtrl::Search(DWORD_PTR data, HTREEITEM start, int depth) {
    // Goes through start and its later siblings, looking into the children of each before moving
    // on, so with duplicate data the first match from the top wins. depth counts the levels below
    // start: 0 stays on this level, 1 adds the children, and a negative value has no limit.
    for (HTREEITEM item = start; item; item = GetNextSiblingItem(item)) {
        if (GetItemData(item) == data) return item;
        if (depth == 0) continue;
        if (HTREEITEM child = GetChildItem(item))
            if (HTREEITEM found = Search(data, child, depth < 0 ? -1 : depth - 1)) return found;
    }
    return nullptr;
}

HTREEITEM CUIKWinTreeCtrl::FindItemByData(DWORD_PTR data, HTREEITEM start, BOOL climb, HTREEITEM stop, int depth) {
    if (!start) start = GetRootItem();
    if (!start) return nullptr;
    if (HTREEITEM found = Search(data, start, depth)) return found;
    if (!climb) return nullptr;
    // With climb set, the search goes on below the part already covered: it walks up to the
    // nearest ancestor that has a next sibling and starts again there, one level deeper than
    // before because it begins higher up. Reaching stop ends it, and the siblings of stop are not
    // searched. Siblings above the starting item are not visited.
    for (HTREEITEM a = GetParentItem(start); a; a = GetParentItem(a)) {
        if (a == stop) return nullptr;
        if (HTREEITEM next = GetNextSiblingItem(a))
            return FindItemByData(data, next, TRUE, stop, depth < 0 ? -1 : depth + 1);
    }
    return nullptr;
}

LRESULT CUIKWinTreeCtrl::CustomDraw(NMCUSTOMDRAW* cd) {
    if (!cd) return CDRF_DODEFAULT;
    // Without this answer the control would not send the per-item stage, and the colours below
    // would never be applied.
    if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    auto* tv = reinterpret_cast<NMTVCUSTOMDRAW*>(cd);
    // Selected rows take colours 3 and 4, the rest 1 and 2. The empty area behind the rows uses
    // colour 0 from OnEraseBkgnd.
    if (cd->uItemState & CDIS_SELECTED) {
        tv->clrText = colors_[3];
        tv->clrTextBk = colors_[4];
        return CDRF_NEWFONT;
    }
    tv->clrText = colors_[1];
    tv->clrTextBk = colors_[2];
    return CDRF_DODEFAULT;
}

LRESULT CUIKWinTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        // The parent hears of the key before the tree acts on it, and its answer is ignored, so it
        // cannot hold the key back. The structure can live on the stack because the send is
        // synchronous.
        if (::GetParent(m_hWnd)) {
            NMKEY key{};
            key.hdr.hwndFrom = m_hWnd;
            key.hdr.idFrom = IdOf(this);
            key.hdr.code = NM_KEYDOWN;
            key.nVKey = static_cast<UINT>(wParam);
            key.uFlags = HIWORD(static_cast<DWORD>(lParam));
            SendToParent(this, WM_NOTIFY, IdOf(this), reinterpret_cast<LPARAM>(&key));
        }
        break;
    case CUIKWM_CUSTOMDRAW:
        return CustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lParam));
    case CUIKWM_CTLCOLOR:
        return reinterpret_cast<LRESULT>(PrepareDC(reinterpret_cast<CDC*>(wParam)));
    default:
        break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

void CUIKWinTreeCtrl::OnLButtonUp(UINT flags, CPoint point) {
    SendToParent(this, CUIKWM_CLICK, IdOf(this), 0);
    CTreeCtrl::OnLButtonUp(flags, point);
}

void CUIKWinTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
    // Sent before the base class handles the press, so a handler that asks for the selection gets
    // the one from before this click.
    SendToParent(this, CUIKWM_ACTIVATE, IdOf(this), 0);
    CTreeCtrl::OnLButtonDown(flags, point);
}

void CUIKWinTreeCtrl::OnMouseMove(UINT flags, CPoint point) {
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(IdOf(this)), 512};
    SendToParent(this, WM_NOTIFY, IdOf(this), reinterpret_cast<LPARAM>(&nm));
    CTreeCtrl::OnMouseMove(flags, point);
}

void CUIKWinTreeCtrl::OnKeyUp(UINT ch, UINT repeat, UINT flags) { CTreeCtrl::OnKeyUp(ch, repeat, flags); }

BOOL CUIKWinTreeCtrl::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, colors_[0]);
    return TRUE;
}

HBRUSH CUIKWinTreeCtrl::CtlColor(CDC* dc, UINT) { return FieldColors(this, dc); }

BOOL CUIKWinTreeCtrl::OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only reflected WM_NOTIFY messages with a header are dealt with here; the header is read
    // right below.
    if (reflected != WM_REFLECT_BASE + WM_NOTIFY || !lParam)
        return CTreeCtrl::OnReflectedMessage(reflected, wParam, lParam, result);
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    LRESULT r = 0;
    if (nm->code == NM_CUSTOMDRAW) {
        r = CustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lParam));
    } else if (nm->code == NM_DBLCLK) {
        if (GetExpandOnDblClk()) {
            // The notification carries no position, so the cursor is fetched in screen coordinates
            // and converted, as HitTest expects client coordinates. Only a double click on the
            // state icon of an item with children toggles it.
            CPoint cursor;
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            UINT hit = 0;
            HTREEITEM item = HitTest(cursor, &hit);
            if (item && (hit & TVHT_ONITEMSTATEICON) && ItemHasChildren(item)) Expand(item, TVE_TOGGLE);
        }
    } else if (nm->code != TVN_BEGINDRAG && nm->code != TVN_BEGINLABELEDIT && nm->code != TVN_ENDLABELEDIT) {
        // Begin-drag and the two label-edit notifications do not come here; they end below with
        // result 0, as a double click does.
        return CTreeCtrl::OnReflectedMessage(reflected, wParam, lParam, result);
    }
    if (result) *result = r;
    return TRUE;
}

// ---------------------------------------------------------------- wrappers

CUIKComboBox::CUIKComboBox(const RECT& rect, DWORD, CUIKWindow* parent, UINT id, DWORD style) {
    SetClassID(UIK_CLASS_COMBOBOX);
    // The window object exists from here on even if there is no parent or Create fails. In that
    // case it has no window handle, Live is false, and the methods below return their fallback
    // values.
    window_ = new CUIKWinComboBox;
    window_->SetOwnerCombo(this);
    SetCuikControl(window_);
    CWnd* parentWnd = parent ? parent->GetWnd() : nullptr;
    if (!parentWnd ||
        !window_->Create(style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL, rect, parentWnd, id))
        return;
    // The open list is ten times the given height.
    window_->MoveWindow(rect.left, rect.top, rect.right - rect.left, 10 * (rect.bottom - rect.top), TRUE);
    UseFont0(window_);
}

CUIKComboBox::~CUIKComboBox() {
    // The destructor of the window object also destroys the window. autoDelete_ must stay off for
    // objects held by a wrapper, or they would be deleted twice.
    delete window_;
    window_ = nullptr;
}

namespace {

// The handle is checked as well as the pointer because the window can go before the wrapper does,
// for example when its parent is destroyed.
bool Live(CWnd* w) { return w && ::IsWindow(w->GetSafeHwnd()); }

}  // namespace

// Returns the index of the new item, whereas InsertString returns 0 for success.
int CUIKComboBox::AddString(const CUIKString& text) { return Live(window_) ? window_->AddString(text) : -1; }

int CUIKComboBox::InsertString(int index, const CUIKString& text) {
    // Without a window this reports 0, the same as success, and so do SetCurSel and SelectString;
    // the add and delete methods report -1.
    if (!Live(window_)) return 0;
    return window_->InsertString(index, text) < 0 ? -1 : 0;
}

int CUIKComboBox::DeleteString(int index) {
    if (!Live(window_)) return -1;
    return window_->DeleteString(static_cast<UINT>(index)) < 0 ? -1 : 0;
}

int CUIKComboBox::DeleteStringByText(const CUIKString& text) {
    if (!Live(window_)) return -1;
    int found = window_->FindString(0, text);
    if (found < 0) return -1;
    return window_->DeleteString(static_cast<UINT>(found)) < 0 ? -1 : 0;
}

int CUIKComboBox::ResetContent() {
    if (Live(window_)) window_->ResetContent();
    return 0;
}

int CUIKComboBox::GetCount() { return Live(window_) ? window_->GetCount() : 0; }
int CUIKComboBox::GetCurSel() { return Live(window_) ? window_->GetCurSel() : -1; }

int CUIKComboBox::SetCurSel(int index) {
    if (!Live(window_)) return 0;
    return window_->SetCurSel(index) < 0 ? -1 : 0;
}

int CUIKComboBox::SelectString(const CUIKString& text) {
    if (!Live(window_)) return 0;
    // -1 starts the search at the first item. SelectString accepts an item that merely begins with
    // the text, while FindStringExact needs the whole text to match.
    return window_->SelectString(-1, text) < 0 ? -1 : 0;
}

int CUIKComboBox::FindStringExact(const char* text) { return Live(window_) ? window_->FindStringExact(-1, text) : -1; }

CUIKString CUIKComboBox::GetSelectedString() {
    CUIKString text;
    if (Live(window_)) window_->GetSelectedString(&text);
    return text;
}

CUIKString CUIKComboBox::GetEditText() { return Live(window_) ? window_->GetEditText() : CUIKString(); }

void CUIKComboBox::SetEditText(const CUIKString& text) {
    if (Live(window_)) window_->SetEditText(text);
}

void CUIKComboBox::SetText(const CUIKString& text) {
    if (Live(window_)) window_->SetWindowText(text);
}

int CUIKComboBox::SetItemData(int index, DWORD_PTR data) {
    return Live(window_) ? window_->SetItemData(index, data) : -1;
}
// 0 can mean that there is no window or that the item holds 0.
DWORD_PTR CUIKComboBox::GetItemData(int index) { return Live(window_) ? window_->GetItemData(index) : 0; }
int CUIKComboBox::SetItemDataPtr(int index, void* data) {
    return Live(window_) ? window_->SetItemDataPtr(index, data) : -1;
}
void* CUIKComboBox::GetItemDataPtr(int index) { return Live(window_) ? window_->GetItemDataPtr(index) : nullptr; }

void CUIKComboBox::SetComboStyle(int) {
    if (!Live(window_)) return;
    window_->ModifyStyle(3, 0);
    window_->UpdateWindow();
}

int CUIKComboBox::Draw() {
    if (!IsHidden() && Live(window_)) window_->ShowWindow(SW_SHOW);
    return 0;
}

CUIKEdit::CUIKEdit(const RECT& rect, DWORD, CWnd* parent, UINT id) { Build(rect, parent, id); }

CUIKEdit::CUIKEdit(const RECT& rect, DWORD, CUIKWindow* parent, UINT id) {
    Build(rect, parent ? parent->GetWnd() : nullptr, id);
}

void CUIKEdit::Build(const RECT& rect, CWnd* parent, UINT id) {
    SetClassID(UIK_CLASS_COMBOBOX);
    window_ = new CUIKWinEdit;
    // This pointer is what the edit sends as wParam of CUIKWM_TEXTCHANGED, so it has to be set
    // before any typing.
    window_->SetOwnerWrapper(this);
    SetCuikControl(window_);
    if (!parent || !window_->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_CENTER, rect, parent, id)) return;
    UseFont0(window_);
}

CUIKEdit::~CUIKEdit() {
    delete window_;
    window_ = nullptr;
}

void CUIKEdit::GetText(CString* out) {
    // Without a window *out keeps its former content.
    if (out && Live(window_)) window_->GetWindowText(*out);
}

void CUIKEdit::SetText(const CUIKString& text) {
    if (Live(window_)) window_->SetWindowText(text);
}

int CUIKEdit::Draw() {
    if (IsHidden() || !Live(window_)) return 0;
    window_->ShowWindow(SW_SHOW);
    // RDW_UPDATENOW makes the repaint happen before Draw returns, not at the next idle moment.
    window_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

CUIKSlider::CUIKSlider(const RECT& rect, DWORD, CUIKWindow* parent, UINT id) {
    SetClassID(UIK_CLASS_SLIDER);
    window_ = new CUIKWinSlider;
    window_->SetOwnerSlider(this);
    SetCuikControl(window_);
    CWnd* parentWnd = parent ? parent->GetWnd() : nullptr;
    // WS_VISIBLE is left out, unlike for the combo box and the edit, so the slider appears only
    // after Show or Draw.
    if (!parentWnd || !window_->Create(WS_CHILD | TBS_TOP | TBS_NOTICKS, rect, parentWnd, id)) return;
    UseFont0(window_);
}

CUIKSlider::~CUIKSlider() {
    delete window_;
    window_ = nullptr;
}

int CUIKSlider::Show() {
    // The flag is kept even without a window, and Draw obeys it: after Hide, Draw does not bring
    // the slider back.
    hidden_ = 0;
    if (Live(window_)) window_->ShowWindow(SW_SHOW);
    return 0;
}

int CUIKSlider::Hide() {
    hidden_ = 1;
    if (Live(window_)) window_->ShowWindow(SW_HIDE);
    return 0;
}

int CUIKSlider::Draw() {
    if (!hidden_ && Live(window_)) window_->ShowWindow(SW_SHOW);
    return 0;
}

void CUIKSlider::MoveWindow(int left, int top, int width, int height) {
    if (Live(window_)) window_->MoveWindow(left, top, width, height, TRUE);
}

void CUIKSlider::MoveWindow(const RECT* rect) {
    // Turns edges into a size: left 10, top 20, right 110, bottom 50 becomes 100 by 30.
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void CUIKSlider::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    // The qualified name calls the CUIKControl version directly, whatever the window class itself
    // declares under that name.
    window_->CUIKControl::SetColors(c1, c2, c3, c4, c5);
}

void CUIKSlider::GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5) {
    window_->CUIKControl::GetColors(c1, c2, c3, c4, c5);
}

void CUIKSlider::SetRange(float minimum, float maximum, int steps) { window_->SetFloatRange(minimum, maximum, steps); }
void CUIKSlider::GetRange(float* minimum, float* maximum) { window_->GetFloatRange(minimum, maximum); }
void CUIKSlider::SetPos(float value) { window_->SetFloatPos(value); }
float CUIKSlider::GetPos() { return window_->GetFloatPos(); }

// Takes a raw step, not a value in the float range. With a range of 0 to 1 and 100 steps,
// SetIntPos(25) sets the same place as SetPos(0.25).
void CUIKSlider::SetIntPos(int position) {
    if (Live(window_)) window_->SetPos(position);
}

int CUIKSlider::GetIntPos() { return Live(window_) ? window_->GetPos() : 0; }

void CUIKSlider::SetFontIndex(int index) {
    // An index without a font leaves the current one in place. CWnd is named so that the window's
    // own SetFont is called.
    if (CFont* font = GetUIFont(index))
        if (Live(window_)) window_->CWnd::SetFont(font, TRUE);
}
