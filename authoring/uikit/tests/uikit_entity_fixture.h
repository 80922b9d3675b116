// Fixtures of the entity list and tree tests: an owner window that records
// what its controls send it (notification codes, private messages, drawing
// requests) and answers private messages with a value of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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
            notifyWParams.push_back(wParam);
            return 0;
        }
        if (message == WM_COMMAND) commands.push_back(wParam);
        if (message == WM_MOUSEMOVE) moves.push_back({message, wParam, lParam});
        if (message == WM_DRAWITEM && lParam) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            draws.push_back(*dis);
            if (drawFill != CLR_INVALID) {
                HBRUSH b = ::CreateSolidBrush(drawFill);
                ::FillRect(dis->hDC, &dis->rcItem, b);
                ::DeleteObject(b);
            }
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
    std::vector<WPARAM> notifyWParams;
    std::vector<WPARAM> commands;
    std::vector<DRAWITEMSTRUCT> draws;
    COLORREF drawFill = CLR_INVALID;  // what the owner paints an owner-drawn area with
    std::vector<Private> privates;
    std::vector<Private> moves;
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

// An image list of square images of one colour each, in order.
inline void MakeSolidImages(CImageList& list, int size, const std::vector<COLORREF>& colours) {
    ASSERT_TRUE(list.Create(size, size, ILC_COLOR24, static_cast<int>(colours.size()), 1));
    HDC screen = ::GetDC(nullptr);
    for (COLORREF c : colours) {
        HDC m = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = ::SelectObject(m, bitmap);
        RECT all{0, 0, size, size};
        HBRUSH b = ::CreateSolidBrush(c);
        ::FillRect(m, &all, b);
        ::DeleteObject(b);
        ::SelectObject(m, old);
        ::DeleteDC(m);
        ::ImageList_Add(list.GetSafeHandle(), bitmap, nullptr);
        ::DeleteObject(bitmap);
    }
    ::ReleaseDC(nullptr, screen);
}

// A drag image holds exactly `text` in the UI font, black on white, at x
// and centred in the image's height, beside whatever its first `skip`
// columns hold (the icon).
inline void ExpectDragImageReads(CImageList* image, HWND window, int x, const char* text, int skip = 0) {
    ASSERT_NE(image, nullptr);
    int w = 0, h = 0;
    ::ImageList_GetIconSize(image->GetSafeHandle(), &w, &h);
    HDC screen = ::GetDC(window);
    HDC a = ::CreateCompatibleDC(screen), b = ::CreateCompatibleDC(screen);
    HBITMAP ba = ::CreateCompatibleBitmap(screen, w, h), bb = ::CreateCompatibleBitmap(screen, w, h);
    ::SelectObject(a, ba);
    ::SelectObject(b, bb);
    RECT all{0, 0, w, h};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(a, &all, white);
    ::FillRect(b, &all, white);
    ::ImageList_Draw(image->GetSafeHandle(), 0, a, 0, 0, ILD_NORMAL);
    ::SelectObject(b, theUIFontHandles[0]);
    ::SetTextColor(b, 0);
    ::SetBkColor(b, RGB(255, 255, 255));
    const int n = static_cast<int>(std::strlen(text));
    SIZE s;
    ::GetTextExtentPoint32(b, text, n, &s);
    ::TextOut(b, x, (h - s.cy) / 2, text, n);
    int ink = 0, same = 0;
    for (int y = 0; y < h; ++y)
        for (int px = skip; px < w; ++px) {
            bool inkA = GetRValue(::GetPixel(a, px, y)) < 0x40, inkB = GetRValue(::GetPixel(b, px, y)) < 0x40;
            ink += inkB;
            same += inkA == inkB;
        }
    EXPECT_GT(ink, 15) << text;
    EXPECT_EQ(same, (w - skip) * h) << text;
    ::DeleteDC(a);
    ::DeleteDC(b);
    ::DeleteObject(ba);
    ::DeleteObject(bb);
    ::DeleteObject(white);
    ::ReleaseDC(window, screen);
}

// Three columns of 120, 100 and 80 pixels: each column's rectangle runs
// from its header item to the client's last row but one, and a point is in
// the column whose rectangle holds it strictly, else `none`.
template <class Ctrl>
void ExpectColumnRectanglesAndTheColumnAtX(Ctrl& ctrl, int none) {
    ctrl.SetColumnCount(3);
    ctrl.SetColumn(0, "Name", 0, 120);
    ctrl.SetColumn(1, "A", 0, 100);
    ctrl.SetColumn(2, "B", 0, 80);
    RECT client;
    ::GetClientRect(ctrl.m_hWnd, &client);
    RECT r[3];
    for (int c = 0; c < 3; ++c) {
        ctrl.GetColumnRect(c, &r[c]);
        EXPECT_EQ(r[c].bottom, client.bottom - 1) << c;
    }
    EXPECT_EQ(r[0].right - r[0].left, 118);
    EXPECT_EQ(r[1].right - r[1].left, 99);
    EXPECT_EQ(r[2].right - r[2].left, 79);
    struct Case {
        int x, column;
    };
    const Case cases[] = {{r[0].left, none},       {r[0].left + 1, 0},  {r[0].right - 1, 0}, {r[0].right, none},
                          {r[1].left, none},       {r[1].left + 1, 1},  {r[1].left + 50, 1}, {r[1].right - 1, 1},
                          {r[2].left + 1, 2},      {r[2].right - 1, 2}, {r[2].right, none},  {r[2].right + 20, none},
                          {client.right + 5, none}};
    for (const Case& c : cases) EXPECT_EQ(ctrl.GetColumnFromX(c.x), c.column) << c.x;
}

}  // namespace uiktest
