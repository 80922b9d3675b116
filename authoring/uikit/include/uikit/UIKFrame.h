// The three areas of the main window (3D, organizer, schematic) are frames:
// a CUIKFrame (the UI object editors put their views into) and its window, a
// CUIKWinFrame, which carries a tab bar. The CUIKTabBar holds the views as
// tabs: a row of 140 x 17 tab buttons every 143 pixels across a 22-pixel
// strip, one child window per tab under the strip in which the tab's view
// draws, two spin buttons (1131, 1132) when the row is too short, tabs torn
// off into separate windows, the frame shown over the whole main area, and
// tabs dragged from one frame to another. One tab bar of the application is
// the active one.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "uikit/UIKChildWnd.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKList.h"
#include "uikit/UIKString.h"

class CUIKButton;
class CUIKEditor;
class CUIKTabBar;
class CUIKView;
class CUIKWindow;
class CUIKWinFrame;

// The popup-menu commands of a tab button: 0xA000 + id moves the tab into a
// separate window, 0xB000 + id closes it.
constexpr UINT kUIKTabMoveCommand = 0xA000;
constexpr UINT kUIKTabCloseCommand = 0xB000;
constexpr UINT kUIKLeftSpinId = 1131;
constexpr UINT kUIKRightSpinId = 1132;
// The message the frames pass down like CUIKWM_OBJECTATCURSOR.
constexpr UINT kUIKObjectQueryMessage = 1154;

class CUIKFrame : public CUIKWrapper {
public:
    CUIKFrame();
    // Releases the tab bar, destroys the window and deletes its object.
    ~CUIKFrame() override;

    // 0, or -1 when the window cannot be created.
    int Create(const CUIKString& name, const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle);
    // -46 without editor, -45 without view; 0.
    int AddView(CUIKEditor* editor, CUIKView* view);
    int AddViewByName(CUIKEditor* editor, const CUIKString& viewName);
    int SelectTab(int index);
    int SelectNextTab();
    int SelectPreviousTab();
    int ActivateView(CUIKView* view);
    int CloseView(CUIKView* view);
    int RenameView(CUIKView* view);
    int IsCurrentView(CUIKView* view);
    CUIKView* GetCurrentView();
    int IsActive();
    void Show();
    void MoveWindow(int x, int y, int width, int height, BOOL repaint);
    int IsVisible();
    // The frame's window over the main area of the main frame (full view).
    void ShowOverMainArea();
    CUIKWinFrame* GetWinFrame() const { return winFrame_; }
    CUIKTabBar* GetTabBar() const { return tabBar_; }
    void ReleaseTabBar();
    void EraseBackground(CDC* dc);
    void SetFocus();
    int CreateTabBar();
    int CanCloseTabButton(int id);

    // From the frame window.
    void OnSize();
    void OnDrop();
    LRESULT OnCommand(UINT id);

private:
    CUIKWinFrame* winFrame_ = nullptr;
    CUIKTabBar* tabBar_ = nullptr;
};

class CUIKWinFrame : public CWnd, public CUIKControl {
public:
    CUIKWinFrame();
    ~CUIKWinFrame() override;

    // A style of 0 is WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    int Create(const CUIKString& name, const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle);
    void SetFrame(CUIKFrame* frame) { frame_ = frame; }
    CUIKFrame* GetFrame() const { return frame_; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;

private:
    void TabContextMenu(UINT id);
    CUIKFrame* frame_ = nullptr;
};

// One tab: its view and the window the view draws in (one reference each),
// and the tab's text, at most 99 characters.
struct CUIKTabEntry {
    CUIKView* view = nullptr;
    CUIKWindow* window = nullptr;
    char name[100] = {};
    void SetName(const char* text);
    bool operator==(const CUIKTabEntry& other) const;
};

class CUIKTabBar : public CUIKObject, public CUIKFloatingViewHost {
public:
    explicit CUIKTabBar(CWnd* parent);
    ~CUIKTabBar() override;

    int AddTab(const CUIKString& name, CUIKView* view);
    int AddTabEntry(CUIKTabEntry* entry);
    int RemoveTabAt(int index);
    int SelectTab(int index);
    int SelectTabButton(int id);
    int SelectNextTab();
    int SelectPreviousTab();
    int ScrollLeft();
    int ScrollRight();
    void Activate();
    void Deactivate();
    int IsActive() const { return GetActiveTabBar() == this; }
    static CUIKTabBar* GetActiveTabBar();
    CUIKView* GetCurrentView();
    int GetTabCount() const { return tabs_.GetCount(); }
    int IsCurrentView(CUIKView* view);
    int ActivateView(CUIKView* view);
    int CloseView(CUIKView* view);
    int RenameView(CUIKView* view);
    int CanCloseTab(int index);
    int CloseTab(int index);
    int CloseTabButton(int id);
    int TabCommand(int id, int action);
    int MoveTabToSeparateWindow(int id);
    int ToggleFullView(int id);
    int BeginTabDrag(int id);
    int DropTab();
    int OnSize();
    int EraseBackground(CDC* dc);
    void ForgetSeparatedWindow(CUIKWinChildWnd* window) override;
    void ReturnFloatingView(CUIKView* view, CUIKWindow* viewWindow, const char* title) override;
    void CloseSeparatedWindows();
    int SetOrganizer(int organizer);
    int SetSchematic(int schematic);
    int IsOrganizer() const { return isOrganizer_; }
    int IsSchematic() const { return isSchematic_; }

    int GetCurrent() const { return current_; }
    int GetFirst() const { return first_; }
    int GetButtonCount() const { return buttons_.GetCount(); }
    CUIKButton* GetButton(int position) const;
    CUIKButton* GetLeftSpin() const { return leftSpin_; }
    CUIKButton* GetRightSpin() const { return rightSpin_; }
    CUIKTabEntry* GetTab(int index) const;
    int GetSeparatedWindowCount() const { return separated_.GetCount(); }
    CUIKWinChildWnd* GetSeparatedWindow(int index) const;
    int IsFullView() const { return fullViewParent_ != nullptr; }
    CWnd* GetParentWnd() const { return parent_; }

private:
    int VisibleButtons() const;
    RECT TabRect() const;
    void ShowCurrentTab();
    void Relabel();
    CUIKButton* MakeButton(int position, const char* text);
    void ReleaseButtons();
    int FindView(CUIKView* view) const;
    void FillEmpty(CDC* dc);

    CUIKList tabs_;
    CUIKList buttons_;
    int current_ = -1;
    int first_ = -1;
    CWnd* parent_;
    int stripHeight_ = 22;
    int buttonHeight_ = 17;
    int buttonWidth_ = 140;
    int buttonGap_ = 3;
    CWnd* fullViewParent_ = nullptr;
    RECT fullViewRect_{0, 0, 0, 0};
    CUIKButton* leftSpin_ = nullptr;
    CUIKButton* rightSpin_ = nullptr;
    int spinsCreated_ = 0;
    int isOrganizer_ = 0;
    int isSchematic_ = 0;
    CUIKList separated_;
};
