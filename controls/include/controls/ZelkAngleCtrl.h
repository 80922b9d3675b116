// ZelkAngleCtrl: edits an angle with a small dial whose needle the user
// drags around, counting whole turns, and shows the turns and the angle in
// degrees in two ZelkEdit fields (children 100 and 101) that the user may
// also type into. Every change of the angle reaches the parent as WM_NOTIFY
// (a plain NMHDR, the control's id as wParam): code 16 before the display
// shows the new angle, 17 after.
//
// The angle is kept within one turn (radians in [0, 2pi), or [-2pi, 0) once
// turning clockwise below zero) and the turns apart, whether dragged or typed.
#pragma once

#include "controls/ZelkControl.h"
#include "controls/ZelkEdit.h"

class ZELKCTL_API ZelkAngleCtrl : public CWnd, public ZelkControl {
public:
    static constexpr UINT kTurnsFieldId = 100;
    static constexpr UINT kDegreesFieldId = 101;
    static constexpr UINT kAngleChanging = 16;
    static constexpr UINT kAngleChanged = 17;

    ZelkAngleCtrl();
    ~ZelkAngleCtrl() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The fields show the state; their change notifications are ignored meanwhile.
    void FillFields(bool turnsToo);
    // The dial with its needle pointing along (ux, uy), the vertical axis up.
    void DrawDial(CDC* dc, double ux, double uy);
    void Notify(UINT code);

    float m_angle = 0;       // radians, within one turn
    float m_turns = 0;       // a whole number
    int m_lastCrossing = 0;  // 1 counter-clockwise, -1 clockwise, 0 none
    bool m_dragging = false;
    bool m_updating = false;
    ZelkEdit m_turnsField;
    ZelkEdit m_degreesField;
};
