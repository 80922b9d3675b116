// ScrollWindow: the vertically scrolling container of the behavior
// parameters dialog (control 2561, "scrollwindow"). Its only child is the
// panel of parameter lines, which it moves up and down under its vertical
// scroll bar and the mouse wheel; it paints its background and its child
// controls in the interface colours and passes the panel's call for a new
// layout (1233) on to the dialog. Its state is the scroll bar's.
//
// The window system has a function of the same name: where both are seen,
// the class is named `class ScrollWindow`.
#pragma once

#include "mfc/afxwin.h"

constexpr UINT kScrollWindowId = 2561;
constexpr UINT kScrollWindowRelayout = 1233;

class ScrollWindow : public CWnd {
public:
    ScrollWindow() = default;
    ~ScrollWindow() override = default;

    // Position range maximum - page.
    int GetLastPosition();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The child panel while its window exists, else null.
    HWND LiveChild();
    // Sets the bar, moves the child to -position and redraws.
    void ScrollTo(HWND child, int position);
};
