// Whole pictures of what a setup window shows, compared with the pictures
// kept under each setup folder's tests/pictures (zelktest/Pictures.h). The
// programs that use it link ZelkPictures.
#pragma once

#include <algorithm>
#include <string>

#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

namespace setuptest {

// What the window shows, whole: a top-level window smaller than the
// setup's frame grows to hold it first, so that nothing cuts the picture.
inline zelktest::Picture PictureOfShown(HWND shown) {
    if (!shown) return {};
    HWND top = ::GetAncestor(shown, GA_ROOT);
    if (top != shown) {
        RECT t{}, r{};
        ::GetWindowRect(top, &t);
        ::GetWindowRect(shown, &r);
        if (r.right > t.right || r.bottom > t.bottom)
            ::SetWindowPos(top, nullptr, 0, 0, std::max(r.right, t.right) - t.left,
                           std::max(r.bottom, t.bottom) - t.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    WinPumpMessages();
    return zelktest::PictureOf(shown);
}

inline zelktest::Picture PictureOfSetup(CUIKWindow* window) {
    return PictureOfShown(window && window->GetWnd() ? window->GetWnd()->GetSafeHwnd() : nullptr);
}

}  // namespace setuptest

// Expects the framework window to look as the picture kept under
// authoring/setups/`kept` does, e.g. "camera/tests/pictures/camera-page.png".
#define EXPECT_SETUP_PICTURE(window, kept) \
    EXPECT_TRUE(                           \
        ::zelktest::MatchesPicture(::setuptest::PictureOfSetup(window), std::string("authoring/setups/") + (kept)))

// The same for a window of the window system.
#define EXPECT_SHOWN_PICTURE(hwnd, kept) \
    EXPECT_TRUE(                         \
        ::zelktest::MatchesPicture(::setuptest::PictureOfShown(hwnd), std::string("authoring/setups/") + (kept)))
