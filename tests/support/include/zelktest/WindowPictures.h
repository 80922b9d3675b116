// What a window of the window system has drawn, as a picture to compare
// with a kept one (zelktest/Pictures.h). Only for test programs that link
// the window system.
#pragma once

#include "win/windows.h"
#include "zelktest/Pictures.h"

namespace zelktest {

// The window's whole area (frame included for a top-level window) as its
// top-level window last drew it; an empty picture when it cannot be read.
inline Picture PictureOf(HWND window) {
    Picture all;
    HWND top = ::GetAncestor(window, GA_ROOT);
    if (!top || !WinReadWindowPixels(top, &all.pixels, &all.width, &all.height)) return {};
    if (top == window) return all;
    RECT topRect{}, rect{};
    ::GetWindowRect(top, &topRect);
    ::GetWindowRect(window, &rect);
    return all.Crop(rect.left - topRect.left, rect.top - topRect.top, rect.right - topRect.left,
                    rect.bottom - topRect.top);
}

// Until the script is replaced, the next modal window of that kind (a menu,
// a message box) is drawn whole and its picture kept in `shown`, then closed;
// modal windows of other kinds get `otherKinds` (see WinSetModalScript).
inline void KeepPictureOfNextModal(WinModalKind kind, Picture* shown, BOOL otherKinds) {
    WinSetModalScript([kind, shown, otherKinds](const WinModalState& s) -> BOOL {
        if (s.kind != kind) return otherKinds;
        ::RedrawWindow(s.window, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
        *shown = PictureOf(s.window);
        return FALSE;
    });
}

}  // namespace zelktest

// Expects the window to look as the kept picture does.
#define EXPECT_WINDOW_PICTURE(window, kept) EXPECT_TRUE(::zelktest::MatchesPicture(::zelktest::PictureOf(window), kept))
