// Framework windows: every window of the application's own layout is a pair,
// a CUIKWindow (the UI object that editors, views and frames hold) owning a
// CUIKWinWnd (the window behind it). The window keeps the graphic items and
// draws them in list order, then a one-pixel frame when asked (red 0x0000FF
// for the one active window of the application, black for the others). It
// implements activation, tab order between controls, click reporting to the
// parent and deferred destruction, shows the items' tooltips, and offers
// every message first to a message hook (the view shown in the window).
//
// The main window, built on top of these, answers to them as a
// CUIKWindowHost: it lists every live framework window, deactivates the
// others when one becomes active, and knows which frame holds a window.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "uikit/UIKList.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKString.h"

class CUIKGraphicItem;
class CUIKWindow;
class CUIKWinWnd;
class CUIKWrapper;

// What the framework windows ask of the main window.
class CUIKWindowHost {
public:
    virtual ~CUIKWindowHost() = default;
    // The list of framework windows: -3 when already there, or absent.
    virtual int AddWindow(CUIKWinWnd* window) = 0;
    virtual int RemoveWindow(CUIKWinWnd* window) = 0;
    // CUIKWM_DEACTIVATE to every listed window but this one that still
    // exists and is active.
    virtual void DeactivateOtherWindows(CUIKWinWnd* window) = 0;
    // The frame holding this window becomes the active frame.
    virtual void SetActiveFrameOf(CWnd* window) = 0;
    // Non-zero while objects are dragged between windows.
    virtual int IsDragging() = 0;
};

// The handler that sees a window's messages first (a view); non-zero: handled.
class CUIKMessageHook {
public:
    virtual ~CUIKMessageHook() = default;
    virtual LRESULT HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class CUIKWindow : public CUIKNotificationReceiver {
public:
    enum : std::uint32_t { kCreated = 1, kActive = 2, kDetached = 8 };

    CUIKWindow();
    // Adopts an existing window object.
    explicit CUIKWindow(CUIKWinWnd* window);
    // Creates a window object and the window; the flags word ends at 0.
    CUIKWindow(const CUIKString& name, const RECT& rect, CWnd* parent, DWORD style = 0, DWORD exStyle = 0,
               UINT classStyle = 0);
    CUIKWindow(const CUIKString& name, const RECT& rect, CUIKWindow* parent, DWORD style = 0, DWORD exStyle = 0,
               UINT classStyle = 0);
    // A detached window that still has its window is left to delete itself
    // at CUIKWM_DESTROY; any other window is destroyed with its items.
    ~CUIKWindow() override;

    int ReceiveNotification(CUIKNotification*) override { return 0; }
    // Marks the window detached, then releases it.
    virtual int Close();
    // -1 when the window cannot be created, else 0.
    virtual int Create(const CUIKString& name, const RECT& rect, CUIKWindow* parent, DWORD style, DWORD exStyle,
                       UINT classStyle);
    virtual int Create(const CUIKString& name, const RECT& rect, CWnd* parent, DWORD style, DWORD exStyle,
                       UINT classStyle);
    virtual int SetDrawFrame(int draw);
    virtual int DrawFrame();
    virtual int DrawGraphicItems();
    virtual CUIKWinWnd* GetWnd() { return wnd_; }
    // The new item's control wrapper, or the item when it has none; null
    // (after a message box) for a name and id already there or bad parameters.
    virtual CUIKObject* AddGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color, UINT id,
                                       const char* tooltip);
    virtual int RemoveGraphicItem(const CUIKString& name, UINT id);
    virtual int RemoveGraphicItem(UINT id);
    virtual int RemoveGraphicItem(const CUIKString& name);
    virtual int ReleaseGraphicItems();
    virtual CUIKWrapper* GetControl(UINT id, const CUIKString& name);
    virtual CUIKWrapper* GetControl(const CUIKString& name, UINT id);
    virtual CUIKWrapper* GetControl(UINT id);
    virtual CUIKWrapper* GetControl(const CUIKString& name);
    virtual CUIKGraphicItem* GetGraphicItem(const CUIKString& name, UINT id);
    virtual CUIKGraphicItem* GetGraphicItem(UINT id, const CUIKString& name);
    virtual CUIKGraphicItem* GetGraphicItem(UINT id);
    virtual CUIKGraphicItem* GetGraphicItem(const CUIKString& name);
    virtual int SetMessageHook(CUIKMessageHook* hook);
    virtual CUIKMessageHook* GetMessageHook();
    virtual int GetClientSize(int* width, int* height);
    virtual int GetClientRect(RECT* rect);
    virtual int GetWindowRect(RECT* rect);
    virtual int SetActivatable(int activatable);
    virtual int IsActivatable();

    // -1 in any of the four takes the current value (parent's coordinates).
    void MoveWindowRect(int x, int y, int width, int height, BOOL repaint);
    int MoveWindow(const RECT& rect);
    void Show();
    void Hide();
    void SetFocus();

    int SetGraphicItemRect(UINT id, int left, int top, int right, int bottom);
    int SetGraphicItemColor(UINT id, COLORREF color);
    int GetGraphicItemRect(UINT id, RECT* rect);
    int GetGraphicItemValue(UINT id, COLORREF* color);
    int SetGraphicItemText(UINT id, const CUIKString& text);
    int GetGraphicItemText(UINT id, CUIKString* text);

    int IsCreated() const { return (flags_ & kCreated) != 0; }
    int IsActive() const { return (flags_ & kActive) != 0; }
    int IsDetached() const { return (flags_ & kDetached) != 0; }
    int SetDetached(int detached);
    // Previous active bit; 0 and no change unless the window is activatable.
    int SetActive(int active);
    std::uint32_t GetFlags() const { return flags_; }

protected:
    void SetWnd(CUIKWinWnd* wnd) { wnd_ = wnd; }

private:
    CUIKWinWnd* wnd_ = nullptr;
    std::uint32_t flags_ = 0;
};

class CUIKWinWnd : public CWnd {
public:
    CUIKWinWnd();
    // Deletes the items still held and leaves the main window's list.
    ~CUIKWinWnd() override;

    CUIKObject* AddGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color, UINT id,
                               const char* tooltip);
    int RemoveGraphicItem(const CUIKString* name, const UINT* id);
    int ReleaseGraphicItems();
    // The first item matching the name and/or id given (null: not tested).
    CUIKGraphicItem* FindGraphicItem(const CUIKString* name, const UINT* id);
    CUIKGraphicItem* GetGraphicItem(const CUIKString& name) { return FindGraphicItem(&name, nullptr); }
    CUIKGraphicItem* GetGraphicItemFromID(UINT id) { return FindGraphicItem(nullptr, &id); }
    CUIKWrapper* GetControl(const CUIKString& name);
    CUIKWrapper* GetControlFromID(UINT id);
    CUIKList* GetGraphicItems() { return &items_; }
    // Draw on the given context, or on the window's own (null).
    int DrawGraphicItems(CDC* dc);
    int DrawFrame(CDC* dc);
    virtual int SetDrawFrame(int draw);
    void SetCUIKWindow(CUIKWindow* owner) { owner_ = owner; }
    CUIKWindow* GetCUIKWindow() const { return owner_; }
    void SetMessageHook(CUIKMessageHook* hook) { hook_ = hook; }
    CUIKMessageHook* GetMessageHook() const { return hook_; }
    int SetActivatable(int activatable);
    int IsActivatable() const { return activatable_; }
    int IsActive() const { return owner_ ? owner_->IsActive() : 0; }
    // A window object left by its framework window, waiting for the
    // deferred destruction it was posted: it deletes itself when its window
    // goes first (a parent's destruction takes it, and the posted message
    // with it).
    void DeleteWhenDestroyed() { deleteWhenDestroyed_ = true; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnDestroy() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void PostNcDestroy() override;

protected:
    // The framework messages every framework window answers (activation,
    // tab walk, deferred destruction, custom draw); true when handled.
    bool HandleFrameworkMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void TabWalk(UINT fromId, bool forward);
    // Items are deleted from here on; the tab walk and drawing are over.
    void DeleteItems();

private:
    CUIKWindow* owner_ = nullptr;
    CUIKList items_;
    int frame_ = 0;
    CUIKMessageHook* hook_ = nullptr;
    int activatable_ = 0;
    bool deleteWhenDestroyed_ = false;
};
