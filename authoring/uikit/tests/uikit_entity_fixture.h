// Fixtures of the entity list and tree tests: an owner window that records
// what its controls send it (notification codes, private messages, drawing
// requests) and answers private messages with a value of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "uikit_windows.h"

namespace uiktest {

class RecordingOwner : public CWnd {
public:
    struct Private {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY && lParam) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            codes.push_back(static_cast<int>(hdr->code));
            ids.push_back(hdr->idFrom);
            return 0;
        }
        if (message == WM_COMMAND) commands.push_back(wParam);
        if (message == WM_DRAWITEM && lParam) {
            draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        if (message >= 0x400 && message < 0x7FFF) {
            privates.push_back({message, wParam, lParam});
            return 77;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> codes;
    std::vector<UINT_PTR> ids;
    std::vector<WPARAM> commands;
    std::vector<DRAWITEMSTRUCT> draws;
    std::vector<Private> privates;
};

class EntityControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(
            owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 460}, &top, 7));
        font.Attach(theUIFontHandles[0]);
    }
    void TearDown() override {
        font.Detach();
        owner.DestroyWindow();
        WindowTest::TearDown();
    }
    // A click, never taken for the second of a double click.
    void Press(HWND h, int x, int y, int button = 1) {
        UINT saved = ::GetDoubleClickTime();
        ::SetDoubleClickTime(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        POINT p{x, y};
        ::ClientToScreen(h, &p);
        WinInjectMouse(p.x, p.y, 0, false);
        WinInjectMouse(p.x, p.y, button, true);
        WinInjectMouse(p.x, p.y, button, false);
        WinPumpMessages();
        ::SetDoubleClickTime(saved);
    }
    // Paints the whole test window, parents before children.
    void Paint(CWnd&) {
        WinPumpMessages();
        top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        WinPumpMessages();
    }
    RecordingOwner owner;
    CFont font;
};

}  // namespace uiktest
