// The top strip of the main window, right of its 16-pixel icon corner: the
// menu bar, a borderless popup window carrying the application's main menu
// (menu 10) whose entries it draws itself, white on black, and the control
// bar, a child window filling the rest of the strip with the composition's
// file name and the Minimize, Max or Restore and Quit buttons; dragging on
// the control bar moves the main frame while that is not maximised.
// CUIKMenuBar owns both. Both windows are built in code (they carry no
// controls of a template).
#pragma once

#include <cstdint>

#include "mfc/afxcoll.h"
#include "mfc/afxwin.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKString.h"

class CUIKButton;
class CUIKMenuBar;

// The recent-file entries of the File menu (0 .. 3).
constexpr UINT kUIKRecentFileFirst = 0xF026;
constexpr UINT kUIKRecentFileLast = 0xF029;
// The control bar's buttons.
constexpr UINT kUIKQuitButton = 240;
constexpr UINT kUIKMinimizeButton = 241;
constexpr UINT kUIKMaxButton = 242;
constexpr UINT kUIKRestoreButton = 243;
// The application's main menu.
constexpr UINT kUIKMainMenu = 10;

// One owner-drawn menu entry; its address is the entry's item data.
struct CUIKMenuItemData {
    int position = 0;
    int width = 0;
    int height = 0;
    UINT commandId = 0;
    UINT flags = 0;  // 0x800 a separator, bit 0 the last top-level entry
    CString text;
};

// Makes the owner-drawn item at `position` of `menu` a separator for the menu
// too, so that the arrow keys pass over it as over a plain separator.
void UIKKeepOwnerDrawnSeparator(HMENU menu, UINT position);

class CUIKWinMenuBar : public CWnd {
public:
    explicit CUIKWinMenuBar(CUIKMenuBar* owner) : owner_(owner) {}
    ~CUIKWinMenuBar() override;

    // The popup window over `parent` (its owner); FALSE when it cannot be made.
    BOOL Create(CWnd* parent);
    int GetMenuWidth() const { return menuWidth_; }
    int GetItemHeight() const { return itemHeight_; }
    CMenu* GetMenuObject() { return menu_.GetSafeHmenu() ? &menu_ : nullptr; }
    int GetRecordCount() const { return static_cast<int>(records_.GetCount()); }
    CUIKMenuItemData* GetRecord(int index);
    // Records of entries added at run time (the owner keeps the record's
    // memory until it removes it again, or the window goes).
    void AddRecord(CUIKMenuItemData* record);
    // 1 when the record was in the list (it is not deleted), else 0.
    int RemoveRecord(CUIKMenuItemData* record);

    BOOL OnInitDialog();
    void InitMenu(CMenu* menu);
    int InitSubMenu(CMenu* menu);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    [[maybe_unused]] CUIKMenuBar* owner_;
    CPtrList records_;
    CMenu menu_;
    int menuWidth_ = 0;
    int itemHeight_ = 0;
};

class CUIKWinControlBar : public CWnd {
public:
    explicit CUIKWinControlBar(CUIKMenuBar* owner) : owner_(owner) {}
    ~CUIKWinControlBar() override;

    BOOL Create(CWnd* parent);
    BOOL OnInitDialog();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DragMainFrame(int x, int y, BOOL buttonDown);
    CUIKButton* GetButton(UINT id) const;
    int IsMaximised() const { return maximised_; }
    // Shows the button that undoes the frame's state: Restore while it is
    // maximized, Max while it is not, whoever changed it.
    void ShowFrameState(BOOL maximised);
    int IsDraggingFrame() const { return dragging_; }

private:
    CUIKMenuBar* owner_;
    BOOL laidOut_ = FALSE;
    BOOL maximised_ = TRUE;
    CUIKButton* quit_ = nullptr;
    CUIKButton* minimize_ = nullptr;
    CUIKButton* restore_ = nullptr;
    CUIKButton* max_ = nullptr;
    BOOL dragging_ = FALSE;
    int lastX_ = 0;
    int lastY_ = 0;
};

class CUIKMenuBar : public CUIKWrapper {
public:
    CUIKMenuBar();
    ~CUIKMenuBar() override;

    // 0 when both windows exist, else -1.
    int Create(const CUIKString& name, CWnd* parent);
    void Show();
    void Hide();
    void Move(int width);
    CMenu* GetMenu();
    CUIKWinMenuBar* GetWinMenuBar() const { return menuBar_; }
    CUIKWinControlBar* GetControlBar() const { return controlBar_; }

private:
    CUIKWinMenuBar* menuBar_;
    CUIKWinControlBar* controlBar_;
};
