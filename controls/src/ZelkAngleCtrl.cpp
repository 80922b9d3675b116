// ZelkAngleCtrl: the dial, counting turns while dragging, and typed values.
#include "controls/ZelkAngleCtrl.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kDegreesToRadians = 0.017453292f;

// The fixed layout, in client coordinates.
const CRect kTurnsRect(10, 10, 55, 24);
const CRect kDegreesRect(65, 10, 110, 24);
const CRect kDial(120, 10, 140, 30);
// These follow from kDial and must change with it: (120 + 140) / 2 = 130, (10 + 30) / 2 = 20, and
// the needle is half the dial's 20 pixels.
constexpr int kCentreX = 130, kCentreY = 20, kNeedle = 10;

}  // namespace

ZelkAngleCtrl::ZelkAngleCtrl() = default;

ZelkAngleCtrl::~ZelkAngleCtrl() {
    // The fields go with the window while their objects still live.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL ZelkAngleCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(0), "", style, rect, parent, id);
}

// Answering -1 makes the window creation fail, so a control that exists has both fields.
int ZelkAngleCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_AUTOHSCROLL;
    if (!m_turnsField.Create(style, kTurnsRect, this, kTurnsFieldId) ||
        !m_degreesField.Create(style, kDegreesRect, this, kDegreesFieldId))
        return -1;
    m_turnsField.SetEditStyle(ZelkEdit::kIntegerOrM);
    m_degreesField.SetEditStyle(ZelkEdit::kSignedFloat);
    if (CFont* font = PaintingFont(this)) {
        m_turnsField.SetFont(font, FALSE);
        m_degreesField.SetFont(font, FALSE);
    }
    FillFields(true);
    return 0;
}

LRESULT ZelkAngleCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFONT) {
        // The fields show in the control's font.
        if (m_turnsField.m_hWnd) m_turnsField.SendMessage(WM_SETFONT, wParam, lParam);
        if (m_degreesField.m_hWnd) m_degreesField.SendMessage(WM_SETFONT, wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// SetWindowText sends EN_CHANGE to OnCommand before it returns. Without m_updating the rounded
// text would be read back as typed input: 359.7 degrees shows as "360", which OnCommand would turn
// into 0.
void ZelkAngleCtrl::FillFields(bool turnsToo) {
    m_updating = true;
    char text[64];
    if (turnsToo && m_turnsField.m_hWnd) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(m_turns));
        m_turnsField.SetWindowText(text);
    }
    if (m_degreesField.m_hWnd) {
        std::snprintf(text, sizeof text, "%.3g", static_cast<double>(m_angle * kRadiansToDegrees));
        m_degreesField.SetWindowText(text);
    }
    m_updating = false;
}

// SendMessage returns only after the parent has handled the message, so the record can live on the
// stack.
void ZelkAngleCtrl::Notify(UINT code) {
    CWnd* parent = GetParent();
    if (!parent) return;
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    parent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// (ux, uy) is a unit vector with y pointing up, hence the subtraction from kCentreY: (0, 1) ends
// the needle at (130, 10), the top of the dial.
void ZelkAngleCtrl::DrawDial(CDC* dc, double ux, double uy) {
    dc->SetTextColor(GetTextColor());
    dc->SetBkColor(GetBackColor());
    CPen pen(PS_SOLID, 1, GetTextColor());
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = GetControlBrush() ? dc->SelectObject(GetControlBrush()) : dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(&kDial);
    dc->MoveTo(kCentreX, kCentreY);
    dc->LineTo(static_cast<int>(kCentreX + kNeedle * ux), static_cast<int>(kCentreY - kNeedle * uy));
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void ZelkAngleCtrl::OnPaint() {
    CPaintDC dc(this);
    DrawDial(&dc, std::cos(m_angle), std::sin(m_angle));
}

BOOL ZelkAngleCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL ZelkAngleCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void ZelkAngleCtrl::OnLButtonDown(UINT, CPoint point) {
    if (::GetFocus() != m_hWnd) {
        SetFocus();
        Invalidate();
    }
    if (kDial.PtInRect(point)) {
        // Capture keeps the moves coming once the mouse leaves the small dial. The press itself
        // leaves the angle alone; the first move sets it.
        SetCapture();
        m_dragging = true;
    }
}

void ZelkAngleCtrl::OnLButtonUp(UINT, CPoint) {
    if (!m_dragging) return;
    m_dragging = false;
    ::ReleaseCapture();
}

void ZelkAngleCtrl::OnMouseMove(UINT, CPoint point) {
    if (!m_dragging) return;
    const double dx = point.x - kCentreX, dy = kCentreY - point.y;
    const double length = std::hypot(dx, dy);
    // The exact centre has no direction, so the angle stays as it was.
    if (length == 0) return;
    const double ux = dx / length, uy = dy / length;
    // [0, 2pi) counter-clockwise from the right...
    double angle =
        uy >= 0 ? std::acos(ux) : (ux > 0 ? 2 * std::numbers::pi - std::acos(ux) : std::numbers::pi - std::asin(uy));
    // ...or [-2pi, 0) while turning clockwise below zero turns.
    if (m_turns <= 0 && m_lastCrossing == -1) angle -= 2 * std::numbers::pi;

    // Crossings of the positive horizontal axis, right of the centre.
    const double previous = m_angle;
    const float turnsBefore = m_turns;
    // The sine also changes sign at 180 degrees; requiring the right half keeps that passage from
    // counting as a turn.
    if (ux > 0) {
        if (std::sin(previous) <= 0 && uy >= 0) {
            m_lastCrossing = 1;
            // Counter-clockwise from 350 to 5 degrees at 2 turns gives 3 turns. From a negative
            // angle at 0 turns the count stays 0, as only the sign changes.
            if (previous > 0 || m_turns < 0) m_turns += 1;
        } else if (std::sin(previous) >= 0 && uy <= 0) {
            m_lastCrossing = -1;
            // The reverse: from 5 to 350 degrees at 2 turns gives 1 turn, so the total goes from
            // 725 to 710 degrees. From a positive angle at 0 turns the count stays 0.
            if (previous < 0 || m_turns > 0) m_turns -= 1;
        }
    }
    const auto next = static_cast<float>(angle);
    if (next == m_angle) return;
    m_angle = next;
    // Angle and turns are already stored here, but the dial is redrawn only after this
    // notification and the fields only after both.
    Notify(kAngleChanging);
    {
        CClientDC dc(this);
        DrawDial(&dc, ux, uy);
    }
    Notify(kAngleChanged);
    FillFields(m_turns != turnsBefore);
}

void ZelkAngleCtrl::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    Invalidate();
}

BOOL ZelkAngleCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if ((id != kTurnsFieldId && id != kDegreesFieldId) || HIWORD(wParam) != EN_CHANGE)
        return CWnd::OnCommand(wParam, lParam);
    if (m_updating) return TRUE;
    // Typed values take the dragging form: whole turns apart, the angle within one turn.
    float turns = m_turns;
    float degrees = m_angle * kRadiansToDegrees;
    // A text that does not read as a number, such as a lone "-", leaves the local at its current
    // value, so a half-typed entry changes nothing.
    m_turnsField.GetFloatValue(&turns);
    m_degreesField.GetFloatValue(&degrees);
    const float nextTurns = std::trunc(turns);
    // fmod keeps the sign and drops whole turns without adding them to the count: 450 becomes 90
    // and -450 becomes -90.
    const float nextAngle = std::fmod(degrees, 360.0f) * kDegreesToRadians;
    if (nextAngle == m_angle && nextTurns == m_turns) return TRUE;
    m_angle = nextAngle;
    m_turns = nextTurns;
    Notify(kAngleChanging);
    // The fields are not refilled, so the user's text stays as typed while the dial repaints later
    // through OnPaint.
    Invalidate();
    Notify(kAngleChanged);
    return TRUE;
}
