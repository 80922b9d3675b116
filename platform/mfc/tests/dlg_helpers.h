// Shared by the class library's dialog tests: an application that counts
// its idle work and records commands, a main frame, and a script that drives
// modal loops one step per idle moment.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "win/winmodal.h"

namespace dlgtest {

// Who heard a command, in order.
inline std::vector<std::string>& Route() {
    static std::vector<std::string> r;
    return r;
}

struct TestApp : CWinApp {
    TestApp() : CWinApp("Dialog Test") {}
    int idles = 0;
    UINT handles = 0;  // the command id the application handles
    BOOL OnIdle(LONG count) override {
        ++idles;
        return CWinApp::OnIdle(count);
    }
    BOOL OnCmdMsg(UINT id, int code) override {
        Route().push_back("app:" + std::to_string(id));
        if (id == handles && code == CN_COMMAND) return TRUE;
        return CWinApp::OnCmdMsg(id, code);
    }
};

struct MainFrame : CFrameWnd {
    UINT handles = 0;
    bool* deleted = nullptr;
    ~MainFrame() override {
        if (deleted) *deleted = true;
    }
    BOOL OnCmdMsg(UINT id, int code) override {
        Route().push_back("frame:" + std::to_string(id));
        if (id == handles && code == CN_COMMAND) return TRUE;
        return CFrameWnd::OnCmdMsg(id, code);
    }
};

using Step = std::function<void()>;

inline void Press(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
}
inline Step Key(int vk) {
    return [vk] { Press(vk); };
}
// Types letters, digits, '-' and '.'.
inline Step Type(std::string text) {
    return [text] {
        for (char ch : text) {
            int vk = std::isalpha(static_cast<unsigned char>(ch)) ? std::toupper(static_cast<unsigned char>(ch))
                     : ch == '-'                                  ? VK_OEM_MINUS
                     : ch == '.'                                  ? VK_OEM_PERIOD
                                                                  : ch;
            Press(vk);
        }
    };
}

struct ScriptRun {
    std::vector<Step> steps;
    size_t next = 0;
    bool ranOut = false;
    std::vector<WinModalState> states;
};

// Runs one step per idle moment of the modal loops; running out gives up.
inline void Install(ScriptRun& run) {
    WinSetModalScript([&run](const WinModalState& s) -> BOOL {
        run.states.push_back(s);
        if (run.next >= run.steps.size()) {
            run.ranOut = true;
            return FALSE;
        }
        run.steps[run.next++]();
        return TRUE;
    });
}

inline int FocusId() {
    HWND f = ::GetFocus();
    return f && (::GetWindowLong(f, GWL_STYLE) & WS_CHILD) ? ::GetDlgCtrlID(f) : 0;
}

inline std::string TextOf(HWND h) {
    char buf[256] = {};
    ::GetWindowText(h, buf, sizeof buf);
    return buf;
}

inline std::uint32_t PixelAt(HWND h, int x, int y) {
    HWND top = ::GetAncestor(h, GA_ROOT);
    POINT p{x, y};
    ::ClientToScreen(h, &p);
    RECT tr;
    ::GetWindowRect(top, &tr);
    std::vector<std::uint32_t> px;
    int w = 0, hh = 0;
    if (!WinReadWindowPixels(top, &px, &w, &hh)) return 0xDEADBEEF;
    int sx = p.x - tr.left, sy = p.y - tr.top;
    if (sx < 0 || sy < 0 || sx >= w || sy >= hh) return 0xDEADBEEF;
    return px[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)] & 0xFFFFFFu;
}

// An application with a shown main frame, torn down after each test.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Route().clear();
        WinSetMessageBoxAnswer(0);
        WinClearMessageBoxLog();
        frame_ = new MainFrame;
        ASSERT_TRUE(frame_->Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500)));
        app_.m_pMainWnd = frame_;
        ::SetForegroundWindow(frame_->m_hWnd);
        WinPumpMessages();
    }
    void TearDown() override {
        WinSetModalScript({});
        if (app_.m_pMainWnd) app_.m_pMainWnd->DestroyWindow();
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
    }
    TestApp app_;
    MainFrame* frame_ = nullptr;
};

}  // namespace dlgtest
