// Fixtures of the window tests: the fake application with a GDI manager over
// the real resource module, a main window as the windows' host (it lists
// them and deactivates the others, as the main window does), a top-level
// test window to put framework windows in, a hook that records what a window
// hears, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "uikit/UIKGDIManager.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKWindow.h"
#include "uikit_fake_app.h"

namespace uiktest {

// The main window's side of the framework windows.
class FakeHost : public CUIKWindowHost {
public:
    int AddWindow(CUIKWinWnd* w) override {
        if (std::find(windows.begin(), windows.end(), w) != windows.end()) return UIKResult::NothingDone;
        windows.push_back(w);
        return 0;
    }
    int RemoveWindow(CUIKWinWnd* w) override {
        auto it = std::find(windows.begin(), windows.end(), w);
        if (it == windows.end()) return UIKResult::NothingDone;
        windows.erase(it);
        return 0;
    }
    void DeactivateOtherWindows(CUIKWinWnd* w) override {
        for (CUIKWinWnd* other : std::vector<CUIKWinWnd*>(windows))
            if (other != w && ::IsWindow(other->GetSafeHwnd()) && other->IsActive())
                other->SendMessage(CUIKWM_DEACTIVATE, 0, 0);
    }
    void SetActiveFrameOf(CWnd* w) override { activeFrames.push_back(w ? w->GetSafeHwnd() : nullptr); }
    int IsDragging() override { return dragging; }
    std::vector<CUIKWinWnd*> windows;
    std::vector<HWND> activeFrames;
    int dragging = 0;
};

// Records every message a window hears; answers 0 (not handled) unless told.
class HookLog : public CUIKMessageHook {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT HandleWindowMessage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        if (message == WM_NOTIFY && lParam) notifyCodes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return message == handle ? 1 : 0;
    }
    // The framework messages heard, in order (1125 .. 1231), and the
    // commands that are no control's notification (lParam 0).
    std::vector<UINT> Framework() const {
        std::vector<UINT> out;
        for (const Message& m : messages)
            if ((m.message >= 1125 && m.message <= 1231) || (m.message == WM_COMMAND && m.lParam == 0))
                out.push_back(m.message);
        return out;
    }
    std::vector<Message> Of(UINT message) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.message == message) out.push_back(m);
        return out;
    }
    std::vector<Message> messages;
    std::vector<UINT> notifyCodes;  // of the WM_NOTIFY records, read while they lived
    UINT handle = 0xFFFFFFFF;
};

// The application with its GDI manager and window host, and a top-level
// window (at the screen's origin) to hold the framework windows under test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.host = &host;
        app.gdi = new CUIKGDIManager("GDI Manager");
        ASSERT_EQ(app.gdi->Initialize(), 1);
        RECT r{0, 0, 640, 480};
        ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0, nullptr, theUIBrushes[2].GetSafeHandle()), "Test",
                                 WS_POPUP | WS_VISIBLE, r.left, r.top, 640, 480, nullptr, nullptr));
        app.mainFrame = &top;
    }
    void TearDown() override {
        app.mainFrame = nullptr;
        top.DestroyWindow();
        WinPumpMessages();
        app.gdi->Release();
        app.gdi = nullptr;
    }
    // A child framework window of the test window.
    CUIKWindow* MakeWindow(const char* name, RECT r) {
        auto* w = new CUIKWindow;
        EXPECT_EQ(w->Create(name, r, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
        return w;
    }
    void Click(HWND h, int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(h, &p);
        WinInjectMouse(p.x, p.y, 0, false);
        WinInjectMouse(p.x, p.y, 1, true);
        WinInjectMouse(p.x, p.y, 1, false);
        WinPumpMessages();
    }

    FakeApp app;
    FakeHost host;
    CWnd top;
};

// Pure red as a window pixel reads (COLORREF, 0x00BBGGRR).
inline constexpr COLORREF kRed = 0x0000FF;

// A pixel of a window in its client coordinates, as COLORREF (0x00BBGGRR).
inline COLORREF ClientPixel(HWND h, int x, int y) {
    HWND root = ::GetAncestor(h, GA_ROOT);
    POINT p{x, y};
    ::ClientToScreen(h, &p);
    RECT rr;
    ::GetWindowRect(root, &rr);
    std::vector<std::uint32_t> px;
    int w = 0, hh = 0;
    int rx = p.x - rr.left, ry = p.y - rr.top;
    if (!WinReadWindowPixels(root, &px, &w, &hh) || rx < 0 || ry < 0 || rx >= w || ry >= hh) return 0xDEADBEEF;
    std::uint32_t argb = px[static_cast<size_t>(ry) * static_cast<size_t>(w) + static_cast<size_t>(rx)];
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// A window's client pixels read once, as COLORREF.
class ClientShot {
public:
    explicit ClientShot(HWND h) {
        HWND root = ::GetAncestor(h, GA_ROOT);
        WinReadWindowPixels(root, &px_, &w_, &h_);
        POINT p{0, 0};
        ::ClientToScreen(h, &p);
        RECT rr;
        ::GetWindowRect(root, &rr);
        dx_ = p.x - rr.left;
        dy_ = p.y - rr.top;
    }
    COLORREF At(int x, int y) const {
        int rx = x + dx_, ry = y + dy_;
        if (rx < 0 || ry < 0 || rx >= w_ || ry >= h_) return 0xDEADBEEF;
        std::uint32_t argb = px_[static_cast<size_t>(ry) * static_cast<size_t>(w_) + static_cast<size_t>(rx)];
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    // The columns of a row that differ from a background colour.
    std::vector<int> Ink(int y, int from, int to, COLORREF background) const {
        std::vector<int> xs;
        for (int x = from; x < to; ++x)
            if (At(x, y) != background) xs.push_back(x);
        return xs;
    }

private:
    std::vector<std::uint32_t> px_;
    int w_ = 0, h_ = 0, dx_ = 0, dy_ = 0;
};

}  // namespace uiktest
