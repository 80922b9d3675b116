// Panel windows and ghost lines.
//
// CUIKDialogWindow is a framework window shown as a free-floating popup
// panel: its title bar is a frame item across the top of the client area, the
// user moves the panel by dragging it, and its message handler turns
// messages of its controls into OK commands. The colour box, the preferences
// window, the snapshot and debugging panels and the filter box derive from
// it and answer their own messages in HandleMessage, passing on the others.
//
// CUIKDrawer draws and erases ghost lines, the feedback shown while a
// splitter bar or a link is dragged: it saves the screen under a line, draws
// the line, and puts the screen back.
#pragma once

#include <cstdint>

#include "uikit/UIKControl.h"
#include "uikit/UIKWindow.h"

class CUIKGraphicItem;

// The id of a panel's title item.
constexpr UINT kUIKDialogTitleId = 0x9FA31CC1;

class CUIKDialogWindow : public CUIKWindow {
public:
    CUIKDialogWindow();
    CUIKDialogWindow(const CUIKString& name, const RECT& rect, CWnd* parent, int titleHeight, COLORREF titleFill,
                     COLORREF titleOutline, COLORREF titleText);
    CUIKDialogWindow(const CUIKString& name, const RECT& rect, CUIKWindow* parent, int titleHeight, COLORREF titleFill,
                     COLORREF titleOutline, COLORREF titleText);
    CUIKDialogWindow(const CUIKString& name, const RECT& rect, CUIKWrapper* frame, int titleHeight, COLORREF titleFill,
                     COLORREF titleOutline, COLORREF titleText);
    ~CUIKDialogWindow() override;

    // A hidden popup panel (owned by the parent) with its title bar: 0, or
    // the negative result of the window's creation.
    int Create(const CUIKString& name, const RECT& rect, CWnd* parent, int titleHeight, COLORREF titleFill,
               COLORREF titleOutline, COLORREF titleText);
    int Create(const CUIKString& name, const RECT& rect, CUIKWindow* parent, int titleHeight, COLORREF titleFill,
               COLORREF titleOutline, COLORREF titleText);
    // Over a frame of the main window (a wrapper whose window is the frame
    // window): that window is the parent.
    int Create(const CUIKString& name, const RECT& rect, CUIKWrapper* frame, int titleHeight, COLORREF titleFill,
               COLORREF titleOutline, COLORREF titleText);
    using CUIKWindow::Create;

    int SetTitleFontProperties(int index);
    void SetTitleAlign(int horizontal, int vertical);
    void SetTitleColors(COLORREF fill, COLORREF outline, COLORREF text);
    void SetTitleHeight(int height);
    int GetTitleHeight() const { return titleHeight_; }
    CUIKGraphicItem* GetTitleItem();

    // A message of the panel's window (`panel`); -1 when not handled. Derived
    // panels answer their own messages and pass the others on to this one.
    virtual LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam);

    // A press inside the title bar starts moving the panel with the mouse.
    void BeginTitleDrag();
    // Client coordinates of the move and whether the left button is down.
    void OnMouseMove(int x, int y, int leftDown);
    int IsDragging() const { return dragging_; }

private:
    std::int32_t dragging_ = 0;
    std::int32_t titleHeight_ = 0;
    COLORREF titleOutline_ = 0;
    COLORREF titleFill_ = 0;
    COLORREF titleText_ = 0;
    POINT last_{0, 0};
};

// The window of a panel: its own window procedure in place of the framework
// window's (it handles neither activation, deactivation nor clicks itself;
// the panel's HandleMessage sees the messages first, then the framework
// window's handlers: painting, tooltips, the press asking for activation).
class CUIKWinDialogWnd : public CUIKWinWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CUIKDialogWindow* Panel() const;
};

class CUIKDrawer : public CUIKObject {
public:
    // At least one line; every line starts 5 pixels thick, nothing saved.
    explicit CUIKDrawer(int lines);
    // Frees every saved background.
    ~CUIKDrawer() override;

    // Draws line `index` between the two points (client coordinates of the
    // window), first saving the screen under it when `save` is set. Line
    // mode: a one-pixel line ANDed onto the screen, dotted blue
    // (0xFF0000) with colour mode, else solid black. Otherwise the line's
    // rectangle is XORed with the ghost pattern, so that drawing it again
    // erases it. 0; -29 for a bad index; -3 for a null point or window.
    int DrawGhostLine(const POINT* from, const POINT* to, CWnd* window, int save, int index, int lineMode,
                      int colorMode);
    // Puts the saved background of the line back (the saved flag stays).
    // 0; -29 for a bad index; -3 for a null window.
    int RestoreGhostLine(CWnd* window, int index);
    // The previous saved flag; 0 for a bad index.
    int SetGhostLineSaved(int saved, int index);

    int GetLineCount() const { return count_; }
    int GetThickness(int index) const;
    int SetThickness(int thickness, int index);
    int GetColorDepth(int index) const;
    // The saved rectangle of the line (client coordinates); 0 for a bad index.
    int GetSavedRect(int index, RECT* rect) const;

private:
    struct Line {
        CBitmap* background = nullptr;
        RECT rect{0, 0, 0, 0};
        std::int32_t thickness = 5;
        std::int32_t depth = 16;
        std::int32_t saved = 0;
    };
    Line* lines_ = nullptr;
    int count_ = 0;
};
