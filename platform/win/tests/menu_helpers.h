// Shared by the menu tests: an owner window that records what it hears, and
// a runner that drives a menu loop with a script of input steps.
#pragma once

#include <functional>
#include <vector>

#include "window_helpers.h"
#include "win/winmenu.h"
#include "win/winmodal.h"

namespace mtest {

using Step = std::function<void()>;

inline void Press(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
}
inline Step Key(int vk) {
    return [vk] { Press(vk); };
}
inline Step Chord(int modifier, int vk) {
    return [modifier, vk] {
        WinInjectKey(modifier, true);
        Press(vk);
        WinInjectKey(modifier, false);
    };
}
inline Step Click(std::function<POINT()> where) {
    return [where] {
        POINT p = where();
        WinInjectMouse(p.x, p.y, 0, false);
        WinInjectMouse(p.x, p.y, 1, true);
        WinInjectMouse(p.x, p.y, 1, false);
    };
}
// The centre of an item of a popup menu being shown.
inline std::function<POINT()> ItemOf(HMENU menu, UINT position) {
    return [menu, position] {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(nullptr, menu, position, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
}

// Runs `steps` one per idle moment of the menu loops the call starts; a
// script that runs out cancels the loop (so that a test never hangs) and
// counts as not finished by the menu itself.
struct ScriptRun {
    std::vector<Step> steps;
    size_t next = 0;
    bool ranOut = false;
    std::vector<WinModalState> states;
};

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

class OwnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test's classes are unregistered as it ends.
        WNDCLASS known;
        if (!GetClassInfo(nullptr, "MenuOwner", &known)) wtest::RegisterRecorder("MenuOwner");
        wtest::ClearLog();
        wtest::Handlers().clear();
        owner_ = CreateWindowEx(0, "MenuOwner", "Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        SetForegroundWindow(owner_);
        SetFocus(owner_);
        WinPumpMessages();
        wtest::ClearLog();
    }
    void TearDown() override {
        WinSetModalScript({});
        if (IsWindow(owner_)) DestroyWindow(owner_);
        wtest::Handlers().clear();
    }
    // The ids of the WM_COMMAND messages the owner received (after pumping).
    std::vector<UINT> Commands() {
        WinPumpMessages();
        std::vector<UINT> ids;
        for (const wtest::Rec& r : wtest::RecordsOf(WM_COMMAND))
            if (r.hwnd == owner_) ids.push_back(static_cast<UINT>(r.wParam));
        return ids;
    }
    HWND owner_ = nullptr;
};

}  // namespace mtest
