// The bitmap push button of the behavior dialogs: it takes the keyboard
// focus whenever the mouse moves over it, so that an open in-place editor of
// the dialog loses the focus and commits before the button is pressed.
#pragma once

#include "mfc/afxwin.h"

namespace paramui {

class HoverFocusBitmapButton : public CBitmapButton {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEMOVE) ::SetFocus(m_hWnd);
        return CBitmapButton::WindowProc(message, wParam, lParam);
    }
};

}  // namespace paramui
