// Shared by the dialog tests: a dialog procedure that records what it hears
// and answers as each test tells it, an owner window, and a script that
// drives modal loops one step per idle moment.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "window_helpers.h"
#include "win/windows.h"

namespace dtest {

struct Heard {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What a test's dialog does; passed as the dialog's init parameter.
struct Hooks {
    // Answers a message; unset: the standard answers below.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> answer;
    std::vector<Heard> heard;
    HWND dialog = nullptr;

    std::vector<UINT> Messages(std::initializer_list<UINT> only) const {
        std::vector<UINT> out;
        for (const Heard& h : heard)
            for (UINT m : only)
                if (h.msg == m) out.push_back(h.msg);
        return out;
    }
    // The ids of WM_COMMAND (BN_CLICKED) the dialog heard.
    std::vector<int> Clicks() const {
        std::vector<int> out;
        for (const Heard& h : heard)
            if (h.msg == WM_COMMAND && HIWORD(h.wParam) == BN_CLICKED) out.push_back(LOWORD(h.wParam));
        return out;
    }
};

// The standard answers: TRUE to WM_INITDIALOG (focus the first tab stop),
// any button ends the dialog with its id.
inline INT_PTR Standard(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        EndDialog(h, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

// The hooks that hear what comes before WM_INITDIALOG brings them.
inline Hooks*& Early() {
    static Hooks* h = nullptr;
    return h;
}

inline INT_PTR CALLBACK HookProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) SetWindowLongPtr(h, DWLP_USER, l);
    auto* hooks = reinterpret_cast<Hooks*>(GetWindowLongPtr(h, DWLP_USER));
    if (!hooks) hooks = Early();
    if (!hooks) return FALSE;
    hooks->dialog = h;
    hooks->heard.push_back(Heard{msg, w, l});
    return hooks->answer ? hooks->answer(h, msg, w, l) : Standard(h, msg, w, l);
}

inline LPARAM Param(Hooks& hooks) { return reinterpret_cast<LPARAM>(&hooks); }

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

// Runs `steps` one per idle moment of the modal loops the call starts; a
// script that runs out gives up (the loop ends as with Escape) and counts as
// not finished by the dialog itself.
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

// The id of the control with the keyboard focus (0 for none, -1 for a
// window that is no control).
inline int FocusId() {
    HWND f = GetFocus();
    if (!f) return 0;
    return (GetWindowLong(f, GWL_STYLE) & WS_CHILD) ? GetDlgCtrlID(f) : -1;
}

inline RECT ClientRectOf(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
}

// A control's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class OwnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        if (!GetClassInfo(nullptr, "DialogOwner", &wc)) wtest::RegisterRecorder("DialogOwner");
        wtest::ClearLog();
        wtest::Handlers().clear();
        owner_ = CreateWindowEx(0, "DialogOwner", "Owner", WS_POPUP | WS_VISIBLE, 40, 30, 500, 400, nullptr, nullptr,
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
    HWND owner_ = nullptr;
};

}  // namespace dtest
