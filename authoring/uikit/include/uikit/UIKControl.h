// Every control of the framework exists twice: a UI object that editors and
// windows hold (a CUIKWrapper subclass: button, combo box, edit, slider,
// list control, menu button, popup menu) and a window object derived from the
// class library's control class that also derives from CUIKControl.
// CUIKControl carries what every control shares: five colours (1 background,
// 2 text, 3 to 5 for the control's own use) with the background brush, the
// font, the control's own window, an attached window (a slider's value edit)
// and the wrapper that owns it. CUIKWrapper forwards to it.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKString.h"

class CUIKWrapper;

class CUIKControl {
public:
    CUIKControl();
    virtual ~CUIKControl() = default;
    // Stores the colours; the background brush is the GDI manager's brush of c1.
    virtual void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5);
    virtual void GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5);
    // Text colour 2 on background colour 1; answers the background brush.
    virtual HBRUSH PrepareDC(CDC* dc);

    void SetFont(CFont* font);
    CFont* GetFont();
    CWnd* GetWnd() const { return window_; }
    void SetWnd(CWnd* window) { window_ = window; }
    void SetAttachedWindow(CWnd* window) { attached_ = window; }
    CWnd* GetAttachedWindow() const { return attached_; }
    CUIKWrapper* SetOwnerWrapper(CUIKWrapper* wrapper);
    CUIKWrapper* GetOwnerWrapper() const { return owner_; }
    COLORREF GetColor(int index) const;  // 1 .. 5
    CBrush* GetBackgroundBrush() const { return brush_; }

protected:
    CBrush* brush_;
    COLORREF colors_[5];
    CWnd* attached_ = nullptr;
    CWnd* window_ = nullptr;
    CUIKWrapper* owner_ = nullptr;
};

class CUIKWrapper : public CUIKObject {
public:
    enum : std::uint32_t { kHidden = 1 };

    CUIKWrapper();
    ~CUIKWrapper() override = default;

    // Each a no-op without a control part or a window.
    void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5);
    void GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5);
    void SetFontProperties(int index);
    void Show();
    void Hide();
    int IsHidden() const { return (state_ & kHidden) != 0; }
    // Shows and repaints at once unless hidden.
    void Draw();
    void GetClientRect(RECT* rect);
    void Enable(BOOL enable);
    CUIKString GetText();
    void SetText(const CUIKString& text);
    // The rectangle's corners, not a position and a size.
    void MoveWindow(int left, int top, int right, int bottom, BOOL repaint);
    void MoveWindow(const RECT& rect, BOOL repaint);
    CWnd* GetCWnd();
    CUIKControl* GetCuikControl() const { return control_; }
    void SetCuikControl(CUIKControl* control) { control_ = control; }
    // The control's attached window becomes the other wrapper's window.
    void SetAttachedControl(CUIKWrapper* other);
    CUIKWrapper* GetAttachedControl();
    CUIKWrapper* GetParent() { return nullptr; }
    std::uint32_t GetState() const { return state_; }

protected:
    bool HasWindow() const;
    CUIKControl* control_ = nullptr;
    std::uint32_t state_ = 0;
};
