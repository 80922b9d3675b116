// Buttons: CUIKButton, the control wrapper every button of the application
// is made with, and CUIKWinButton, its button window. Six styles:
//   0 push button with its text        3 push-like check box with a bitmap
//   1 the class library's four-bitmap  4 toggle drawn from five bitmaps of the
//     button (program resources)         resource module (normal, hot, checked,
//   2 push-like check box with text      checked and hot, disabled)
//   5 tab button drawn in code (tab states 0, 1, 2), draggable
// A button window without wrapper behaves as style 4. The window reports to
// its parent: CUIKWM_CLICK on a left release, NM_RCLICK on a right release,
// CUIKWM_DBLCLK, CUIKWM_BEGINDRAG (tab buttons), CUIKWM_DELETEKEY, and
// CUIKWM_TABNEXT / CUIKWM_TABPREV for Tab. It can blink a coloured frame.
#pragma once

#include <cstdint>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKMessages.h"

class CUIKWindow;
class CUIKWinButton;

enum CUIK_BUTTONSTYLE : std::int32_t {
    CUIK_BUTTON_PUSH = 0,
    CUIK_BUTTON_BITMAP = 1,
    CUIK_BUTTON_CHECK = 2,
    CUIK_BUTTON_BITMAPCHECK = 3,
    CUIK_BUTTON_HOTBITMAP = 4,
    CUIK_BUTTON_TAB = 5,
};

// The flash timer's id on the button window.
constexpr UINT_PTR kUIKFlashTimer = 123456;

class CUIKButton : public CUIKWrapper {
public:
    CUIKButton(const CString& text, const RECT& rect, DWORD unused, CWnd* parent, UINT id, int style);
    CUIKButton(const CString& text, const RECT& rect, DWORD unused, CUIKWindow* parent, UINT id, int style);
    // Deletes the button window, which destroys it.
    ~CUIKButton() override;

    // Styles 1 and 4 only (else 0): up, down, focus, disabled from the program.
    int LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled);
    // Styles 1 and 4 only (else 0): the five ids of the resource module.
    int LoadBitmaps(UINT normal, UINT hot, UINT checked, UINT checkedHot, UINT disabled);
    int LoadBitmaps(const CUIKString& up, const CUIKString& down, const CUIKString& focus, const CUIKString& disabled);
    // BM_SETIMAGE with the GDI manager's bitmap of that id; 1.
    int LoadBitmap(UINT id);
    // Not implemented (says so); 0.
    int LoadBitmap(const CUIKString& name);
    // Stores the style; for 0 .. 5 rewrites the window style and shows it; 1.
    int SetButtonStyle(int style);
    int GetButtonStyle() const { return style_; }
    int Draw();
    int GetCheck();
    void SetCheck(int check);
    int SetTabButtonState(int state);
    int GetTabButtonState() const { return tabState_; }
    // Tab style only: an image list of the button with a transparent frame.
    CImageList* CreateDragImage(POINT* pt);
    // The window text.
    using CUIKObject::SetName;
    void SetName(const CUIKString& text);
    int SetParent(CWnd* parent);
    void Flash(COLORREF color, int duration, int period);
    void Enable(BOOL enable);
    CUIKWinButton* GetWinButton() const { return window_; }

private:
    void Build(const CString& text, const RECT& rect, CWnd* parent, UINT id);
    CUIKWinButton* window_ = nullptr;
    std::int32_t style_;
    std::int32_t tabState_ = 0;
};

class CUIKWinButton : public CBitmapButton, public CUIKControl {
public:
    CUIKWinButton();
    ~CUIKWinButton() override;

    void SetOwnerButton(CUIKButton* owner);
    CUIKButton* GetOwnerButton() const { return owner_; }
    using CBitmapButton::LoadBitmaps;
    void LoadBitmaps(UINT normal, UINT hot, UINT checked, UINT checkedHot, UINT disabled);
    // BM_SETCHECK, the stored state; clears hot and redraws; 1.
    int SetCheck(int state);
    int GetCheck() const { return check_; }
    void SetNotifyDoubleClick(BOOL notify) { notifyDoubleClick_ = notify; }
    void Flash(COLORREF color, int duration, int period);
    CImageList* CreateDragImage(POINT* pt);
    void DrawButton(LPDRAWITEMSTRUCT dis) { DrawItem(dis); }
    void SetFontIndex(int index);

    int IsHot() const { return hot_; }
    int IsFlashOn() const { return flashOn_; }
    UINT_PTR GetFlashTimer() const { return flashTimer_; }
    UINT GetBitmapID(int state) const { return bitmaps_[state]; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnDestroy() override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;

private:
    int Style() const;
    void FlipCheck();
    void DrawHotBitmap(LPDRAWITEMSTRUCT dis);
    void DrawTab(LPDRAWITEMSTRUCT dis);
    void OnFlashTimer();
    // Whether the press's drag test ran: it took the release, or a drag began.
    bool OnPress();

    CPoint dragStart_;
    LPARAM pressLParam_ = 0;  // the press being handled
    BOOL notifyDoubleClick_ = FALSE;
    BOOL hot_ = FALSE;
    CUIKButton* owner_ = nullptr;
    BOOL dragging_ = FALSE;
    int check_ = 0;
    UINT_PTR flashTimer_ = 0;
    UINT bitmaps_[5] = {};
    int flashRemaining_ = 0;
    int flashPeriod_ = 250;
    BOOL flashOn_ = FALSE;
    COLORREF flashColor_ = 0x0000FF;
};
