// The main window end to end: a main frame window with its three frames,
// status bar, menu bar and control bar; tabs, full view, separate windows
// and tab drags; the engine's messages to the main frame; recent files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKStatusBar.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"
#include "win/winmodal.h"

using namespace uiktest;

namespace {

class PlainView : public CUIKView {
public:
    PlainView(CUIKEditor* editor, const char* name) : CUIKView(editor) { CUIKObject::SetName(name); }
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
};

class PlainEditor : public CUIKEditor {
public:
    PlainEditor() : CUIKEditor(QzGUID(1, 2), nullptr, nullptr) {}
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    CUIKView* CreateView(CUIKString name) override {
        auto* v = new PlainView(this, name.GetString());
        GetViews()->AddTail(v);
        return v;
    }
};

CRect WindowRectIn(HWND h, HWND parent) {
    RECT r;
    ::GetWindowRect(h, &r);
    if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return CRect(r);
}

class MainWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top.ShowWindow(SW_HIDE);
        main = new CUIKMainWindow;
        app.mainWindow = main;
        app.host = main;
        frame = new CUIKWinMainFrame;
        ASSERT_TRUE(frame->Create("Zelk", CRect(0, 0, 800, 600)));
        app.mainFrame = frame;
        ASSERT_EQ(main->SetMainFrame(frame), 0);
        ASSERT_EQ(main->CreateWindows(), 0);
        main->Show();
        WinPumpMessages();
        editor = new PlainEditor;
    }
    void TearDown() override {
        main->CloseFrameTabs();
        main->ReleaseTabBars();
        editor->Release();
        main->Release();
        app.mainWindow = nullptr;
        app.host = &host;
        delete frame;
        app.mainFrame = &top;
        WinPumpMessages();
        WindowTest::TearDown();
    }
    HWND Frame() const { return frame->GetSafeHwnd(); }
    // A view of the test editor put into a frame.
    CUIKView* AddView(CUIKFrame* f, const char* name) {
        CUIKView* v = editor->CreateView(name);
        EXPECT_EQ(f->AddView(editor, v), 0);
        WinPumpMessages();
        return v;
    }

    // A right click on the frame's tab strip, then the menu's second entry
    // ("Close") chosen by the keyboard.
    static void ChooseTheTabMenusSecondEntry(CUIKFrame* f) {
        const int keys[] = {VK_DOWN, VK_DOWN, VK_RETURN};
        auto next = std::make_shared<size_t>(0);
        WinSetModalScript([&keys, next](const WinModalState&) -> BOOL {
            if (*next >= std::size(keys)) return FALSE;
            WinInjectKey(keys[*next], true);
            WinInjectKey(keys[(*next)++], false);
            return TRUE;
        });
        NMHDR click{};
        click.hwndFrom = f->GetWinFrame()->GetSafeHwnd();
        click.idFrom = 1;
        click.code = static_cast<UINT>(NM_RCLICK);
        f->GetWinFrame()->SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&click));
        WinSetModalScript({});
        WinPumpMessages();
    }

    CUIKMainWindow* main = nullptr;
    CUIKWinMainFrame* frame = nullptr;
    PlainEditor* editor = nullptr;
};

TEST_F(MainWindowTest, An800By600ClientIsLaidOutAndPainted) {
    EXPECT_EQ(main->GetClassID(), UIK_CLASS_MAINWINDOW);
    struct Area {
        const char* name;
        HWND window;
        CRect rect;
    };
    const Area areas[] = {
        {"schematic", main->GetSchematicWindow()->GetWinFrame()->GetSafeHwnd(), CRect(0, 293, 800, 577)},
        {"3D", main->Get3DWindow()->GetWinFrame()->GetSafeHwnd(), CRect(0, 15, 399, 293)},
        {"organizer", main->GetOrganizerWindow()->GetWinFrame()->GetSafeHwnd(), CRect(399, 15, 800, 293)},
        {"status bar", main->GetStatusBar()->GetWnd()->GetSafeHwnd(), CRect(0, 577, 800, 600)},
        {"control bar", main->GetMenuBar()->GetControlBar()->GetSafeHwnd(), CRect(366, 0, 800, 20)},
        {"menu bar", main->GetMenuBar()->GetWinMenuBar()->GetSafeHwnd(), CRect(16, 0, 366, 20)},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(::IsWindowVisible(a.window));
        EXPECT_EQ(WindowRectIn(a.window, Frame()), a.rect);
    }
    EXPECT_EQ(main->GetHorizontalY(), 293);

    // Menu 10's five entries, drawn by the bar itself.
    CUIKWinMenuBar* bar = main->GetMenuBar()->GetWinMenuBar();
    std::vector<std::string> entries;
    HMENU menu = main->GetMenuBar()->GetMenu()->GetSafeHmenu();
    for (UINT i = 0; i < 5; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        ASSERT_TRUE(::GetMenuItemInfo(menu, i, TRUE, &info));
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
        auto* record = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
        ASSERT_NE(record, nullptr);
        entries.push_back(record->text.GetString());
        EXPECT_EQ(record->flags & 1u, i == 4 ? 1u : 0u) << "the last entry is marked";
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"File", "Resources", "Editors", "Options", "Help"}));
    EXPECT_EQ(::GetMenuItemCount(main->GetMenuBar()->GetMenu()->GetSafeHmenu()), 5);
    EXPECT_EQ(bar->GetMenuWidth(), 250);
    EXPECT_EQ(bar->GetItemHeight(), 20);
    EXPECT_WINDOW_PICTURE(bar->GetSafeHwnd(), "authoring/uikit/tests/pictures/menu-bar.png");

    // Two views in the organizer: the second is the current tab.
    CUIKFrame* organizer = main->GetOrganizerWindow();
    CUIKView* first = AddView(organizer, "Level Manager");
    CUIKView* second = AddView(organizer, "Building Blocks");
    EXPECT_EQ(second->IsActivatedInTab(), 2);
    EXPECT_EQ(first->IsActivatedInTab(), 0);
    EXPECT_EQ(editor->GetCurrentView(), second);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    ClientShot shot(organizer->GetWinFrame()->GetSafeHwnd());
    EXPECT_EQ(shot.At(300, 10), 0x202020u) << "the strip";
    EXPECT_EQ(shot.At(143 + 12, 5 + 14), 0x000000u) << "the current tab's body";
    EXPECT_EQ(shot.At(143 + 60, 5), 0xFFFFFFu) << "the current tab's outline";
    EXPECT_EQ(shot.At(12, 5 + 14), 0x505050u) << "the other tab's body";
    ClientShot whole(Frame());
    // The icon corner holds the program's icon.
    EXPECT_EQ(frame->GetIconList()->GetImageCount(), 1);
    std::vector<COLORREF> corner;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) corner.push_back(whole.At(x, y));
    EXPECT_GT(std::count_if(corner.begin(), corner.end(), [&](COLORREF c) { return c != corner[0]; }), 10);
    // ... drawn over black: the corner is that icon drawn on a black square.
    {
        std::vector<std::uint32_t> black(16 * 15, 0u);
        CBitmap square;
        square.CreateBitmap(16, 15, 1, 32, black.data());
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(&square);
        frame->GetIconList()->Draw(&mem, 0, POINT{0, 0}, ILD_NORMAL);
        int differing = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) differing += whole.At(x, y) != mem.GetPixel(x, y);
        mem.SelectObject(old);
        EXPECT_EQ(differing, 0);
    }
    main->GetMenuBar()->GetControlBar()->UpdateWindow();
    EXPECT_EQ(ClientShot(Frame()).At(600, 10), 0x000000u) << "the control bar";
    std::filesystem::create_directories(ZELK_FRAMES_DIR);
    std::string path = std::string(ZELK_FRAMES_DIR) + "/uikit_main_window.png";
    EXPECT_TRUE(WinSaveWindowImage(Frame(), path.c_str()));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_WINDOW_PICTURE(Frame(), "authoring/uikit/tests/pictures/main-window.png");

    // Without its icon the corner shows the black it is filled with.
    frame->GetIconList()->DeleteImageList();
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    WinPumpMessages();
    ClientShot bare(Frame());
    int notBlack = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) notBlack += bare.At(x, y) != 0x000000u;
    EXPECT_EQ(notBlack, 0);
}

TEST_F(MainWindowTest, ShrunkBelowItsMinimumTheFrameGrowsBackToIt) {
    // Restored to 300 x 20 it keeps the minimum size.
    frame->MoveWindow(0, 0, 300, 20, TRUE);
    WinPumpMessages();
    CRect r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 400);
    EXPECT_EQ(r.Height(), 38);
    EXPECT_EQ(app.mainFrameShown, 1);
    // One pixel wide is a size too, and grows to the minimum.
    frame->MoveWindow(0, 0, 1, 300, TRUE);
    WinPumpMessages();
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 400);
    EXPECT_EQ(r.Height(), 300);
    // Wide enough but too low: only the height grows.
    frame->MoveWindow(0, 0, 500, 20, TRUE);
    WinPumpMessages();
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 500);
    EXPECT_EQ(r.Height(), 38);
    SIZE minimum;
    EXPECT_EQ(main->GetMinimumSize(&minimum), 0);
    EXPECT_EQ(minimum.cx, 400);
    EXPECT_EQ(minimum.cy, 38);
    EXPECT_EQ(main->GetMinimumSize(nullptr), UIKResult::NothingDone);
    // Lower than the boundary: it is shown where a drag would keep it, and
    // kept where it was put.
    EXPECT_EQ(main->ShownHorizontalY(), 15);
    EXPECT_EQ(main->GetHorizontalY(), 293);
}

// Made lower than the boundary and high again, the frame shows its upper
// frames as high as they were, drawn anew over what was shown there while
// it was low; "Refresh Windows" draws every window anew too.
TEST_F(MainWindowTest, MadeLowAndHighAgainTheUpperFramesComeBackDrawnAnew) {
    HWND upper = main->Get3DWindow()->GetWinFrame()->GetSafeHwnd();
    AddView(main->Get3DWindow(), "Upper");
    auto smear = [&] {
        // What another window left on the picture of the window shown at
        // (100, 30).
        POINT at{100, 30};
        ::ClientToScreen(Frame(), &at);
        CWnd* shown = CWnd::FromHandle(::WindowFromPoint(at));
        CDC* dc = shown->GetDC();
        dc->FillSolidRect(0, 0, 2000, 2000, 0x0000FF);
        shown->ReleaseDC(dc);
        return ClientShot(Frame()).At(100, 30);
    };
    frame->MoveWindow(0, 0, 800, 100, TRUE);
    WinPumpMessages();
    EXPECT_EQ(main->ShownHorizontalY(), 77);
    EXPECT_EQ(WindowRectIn(upper, Frame()), CRect(0, 15, 399, 77));
    ASSERT_EQ(smear(), 0x0000FFu);
    frame->MoveWindow(0, 0, 800, 600, TRUE);
    WinPumpMessages();
    EXPECT_EQ(main->ShownHorizontalY(), 293);
    EXPECT_EQ(WindowRectIn(upper, Frame()), CRect(0, 15, 399, 293));
    EXPECT_EQ(WindowRectIn(main->GetSchematicWindow()->GetWinFrame()->GetSafeHwnd(), Frame()), CRect(0, 293, 800, 577));
    EXPECT_NE(ClientShot(Frame()).At(100, 30), 0x0000FFu) << "drawn anew once high again";

    ASSERT_EQ(smear(), 0x0000FFu);
    main->ResetLayout();
    WinPumpMessages();
    EXPECT_NE(ClientShot(Frame()).At(100, 30), 0x0000FFu) << "drawn anew by Refresh Windows";
}

TEST_F(MainWindowTest, WideningKeepsTheSharesAndTheBoundaryDragIsClamped) {
    frame->MoveWindow(0, 0, 1000, 600, TRUE);
    WinPumpMessages();
    WinClearMessageBoxLog();
    EXPECT_EQ(WindowRectIn(main->Get3DWindow()->GetWinFrame()->GetSafeHwnd(), Frame()), CRect(0, 15, 499, 293));
    main->StartDragStatusBar();
    EXPECT_EQ(main->TranslateStatusBar(-1000), 0);
    EXPECT_EQ(main->GetHorizontalY(), 15);
    EXPECT_EQ(main->TranslateStatusBar(5000), 0);
    EXPECT_EQ(main->GetHorizontalY(), 577);
    EXPECT_EQ(main->TranslateStatusBar(-277), 0);
    EXPECT_EQ(main->EndDragStatusBar(), 0);
    EXPECT_FALSE(main->IsDraggingStatusBar());
    EXPECT_EQ(WindowRectIn(main->GetSchematicWindow()->GetWinFrame()->GetSafeHwnd(), Frame()),
              CRect(0, 300, 1000, 577));
    // The drag's ghost lines are put back: the frame looks as it does drawn
    // anew, also when the boundary ends where it was and nothing moves.
    main->StartDragStatusBar();
    EXPECT_EQ(main->TranslateStatusBar(40), 0);
    EXPECT_EQ(main->TranslateStatusBar(-40), 0);
    EXPECT_EQ(main->EndDragStatusBar(), 0);
    WinPumpMessages();
    EXPECT_EQ(main->GetHorizontalY(), 300);
    {
        ClientShot after(Frame());
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        WinPumpMessages();
        ClientShot anew(Frame());
        int differing = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1000; x += 7) differing += after.At(x, y) != anew.At(x, y);
        EXPECT_EQ(differing, 0);
    }
    main->StartDragVerticalBar();
    main->TranslateVerticalBar(100);
    main->EndDragVerticalBar();
    EXPECT_FLOAT_EQ(main->GetVerticalRatio(), 0.6f);
    EXPECT_EQ(WindowRectIn(main->GetOrganizerWindow()->GetWinFrame()->GetSafeHwnd(), Frame()),
              CRect(599, 15, 1000, 300));
    // "Refresh Windows" puts both boundaries back where they started.
    main->ResetLayout();
    WinPumpMessages();
    EXPECT_FLOAT_EQ(main->GetVerticalRatio(), 0.5f);
    EXPECT_EQ(main->GetHorizontalY(), 293);
    EXPECT_EQ(WindowRectIn(main->Get3DWindow()->GetWinFrame()->GetSafeHwnd(), Frame()), CRect(0, 15, 499, 293));
    EXPECT_TRUE(WinMessageBoxLog().empty()) << WinMessageBoxLog().front().text;
}

TEST_F(MainWindowTest, ActivatingAWindowDeactivatesTheOneActiveBefore) {
    CUIKWindow* panes[2];
    for (int i = 0; i < 2; ++i) {
        panes[i] = new CUIKWindow;
        ASSERT_EQ(
            panes[i]->Create("Pane", RECT{20 + 200 * i, 100, 200 + 200 * i, 250}, frame, WS_CHILD | WS_VISIBLE, 0, 0),
            0);
        panes[i]->SetActivatable(1);
    }
    WinPumpMessages();
    // What a click into a window sends it.
    panes[0]->GetWnd()->SendMessage(CUIKWM_ACTIVATE, 0, 0);
    EXPECT_EQ(panes[0]->IsActive(), 1);
    panes[1]->GetWnd()->SendMessage(CUIKWM_ACTIVATE, 0, 0);
    EXPECT_EQ(panes[1]->IsActive(), 1);
    EXPECT_EQ(panes[0]->IsActive(), 0) << "the main window told the other window";
    for (CUIKWindow* w : panes) w->Release();
}

TEST_F(MainWindowTest, ObjectDragsHandTheSetToTheWindowThatTakesIt) {
    auto images = [] {
        auto* list = new CImageList;
        list->Create(16, 16, ILC_COLOR32, 1, 1);
        list->SetImageCount(1);
        return list;
    };
    auto* set = new CUIKEntitySet;
    EXPECT_EQ(main->BeginDrag(set, nullptr, 0, 0, nullptr, 0), UIKResult::NothingDone);
    CUIKEntitySet* got = nullptr;
    int data = 0;
    EXPECT_EQ(main->EndDrag(&got, nullptr, &data), 0) << "no drag on";
    ::SetCursorPos(300, 200);
    ASSERT_EQ(main->BeginDrag(set, images(), 2, 3, editor, 44), 0);
    // The image enters at the cursor less the hot spot, counted from the
    // frame's corner, and one pixel more.
    {
        CRect f;
        frame->GetWindowRect(&f);
        POINT cursor, at{-1, -1};
        ::GetCursorPos(&cursor);
        ASSERT_NE(CImageList::GetDragImage(&at, nullptr), nullptr);
        EXPECT_EQ(at.x, cursor.x - (2 + f.left + 1));
        EXPECT_EQ(at.y, cursor.y - (3 + f.top + 1));
    }
    CImageList* extra = images();
    EXPECT_EQ(main->BeginDrag(set, extra, 0, 0, nullptr, 0), -36);
    delete extra;
    EXPECT_EQ(set->GetRefCount(), 2);
    CUIKObject* source = nullptr;
    EXPECT_EQ(main->EndDrag(&got, &source, &data), 1);
    EXPECT_EQ(got, set);
    EXPECT_EQ(source, editor);
    EXPECT_EQ(data, 44);
    EXPECT_FALSE(main->IsDragging());
    got->Release();
    // Nobody takes it: the next idle pass with the button up releases it.
    ASSERT_EQ(main->BeginDrag(set, images(), 0, 0, nullptr, 0), 0);
    EXPECT_EQ(main->Update(), 1);
    EXPECT_FALSE(main->IsDragging());
    EXPECT_EQ(set->GetRefCount(), 1);
    set->Release();
}

// ---------------------------------------------------------------- tabs

TEST_F(MainWindowTest, AFifthTabWhereFourFitScrollsTheRow) {
    // A frame of its own, 600 wide: four buttons fit.
    top.ShowWindow(SW_SHOW);
    auto* f = new CUIKFrame;
    ASSERT_EQ(f->Create("Tabs", CRect(0, 0, 600, 200), &top, 0, 0, 0), 0);
    std::vector<CUIKView*> views;
    for (const char* name : {"one", "two", "three", "four", "five"}) views.push_back(AddView(f, name));
    CUIKTabBar* bar = f->GetTabBar();
    EXPECT_EQ(bar->GetTabCount(), 5);
    EXPECT_EQ(bar->GetButtonCount(), 4);
    EXPECT_EQ(bar->GetCurrent(), 4);
    EXPECT_EQ(bar->GetFirst(), 1);
    EXPECT_EQ(bar->GetButton(3)->GetTabButtonState(), 2);
    EXPECT_EQ(bar->GetButton(3)->GetText(), CString("five"));
    EXPECT_TRUE(bar->GetLeftSpin()->GetCWnd()->IsWindowVisible());
    EXPECT_FALSE(bar->GetRightSpin()->GetCWnd()->IsWindowVisible());
    // Each spin shows its own arrow at rest and its lit one otherwise.
    const UINT leftPictures[5] = {813, 812, 812, 812, 812}, rightPictures[5] = {815, 814, 814, 814, 814};
    for (int state = 0; state < 5; ++state) {
        EXPECT_EQ(bar->GetLeftSpin()->GetWinButton()->GetBitmapID(state), leftPictures[state]) << state;
        EXPECT_EQ(bar->GetRightSpin()->GetWinButton()->GetBitmapID(state), rightPictures[state]) << state;
    }
    EXPECT_WINDOW_PICTURE(f->GetWinFrame()->GetSafeHwnd(), "authoring/uikit/tests/pictures/tab-bar-fifth-tab.png");
    EXPECT_EQ(bar->ScrollRight(), -49) << "no tab beyond the last button";
    EXPECT_EQ(f->GetCurrentView(), views[4]);
    EXPECT_TRUE(views[4]->IsShown());
    EXPECT_FALSE(views[3]->IsShown());
    // The left spin shows the first tab again.
    f->GetWinFrame()->SendMessage(WM_COMMAND, kUIKLeftSpinId, 0);
    EXPECT_EQ(bar->GetFirst(), 0);
    EXPECT_EQ(bar->GetButton(0)->GetText(), CString("one"));
    EXPECT_TRUE(bar->GetRightSpin()->GetCWnd()->IsWindowVisible());
    EXPECT_FALSE(bar->GetLeftSpin()->GetCWnd()->IsWindowVisible());
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(f->GetWinFrame()->GetSafeHwnd(),
                          "authoring/uikit/tests/pictures/tab-bar-first-tab-shown.png");

    // Narrowed to two buttons, scrolled, and widened again: the row starts
    // over at the first tab with every button named.
    f->GetWinFrame()->MoveWindow(0, 0, 300, 200, TRUE);
    WinPumpMessages();
    EXPECT_EQ(bar->GetButtonCount(), 2);
    EXPECT_EQ(bar->ScrollRight(), 0);
    EXPECT_EQ(bar->GetFirst(), 1);
    f->GetWinFrame()->MoveWindow(0, 0, 600, 200, TRUE);
    WinPumpMessages();
    ASSERT_EQ(bar->GetButtonCount(), 4);
    EXPECT_EQ(bar->GetFirst(), 0);
    const char* const labels[] = {"one", "two", "three", "four"};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(bar->GetButton(j)->GetText(), CString(labels[j])) << j;
    EXPECT_TRUE(bar->GetRightSpin()->GetCWnd()->IsWindowVisible());

    // A renamed view renames its button.
    views[0]->CUIKObject::SetName("uno");
    EXPECT_EQ(bar->RenameView(views[0]), 0);
    EXPECT_EQ(bar->GetButton(0)->GetText(), CString("uno"));

    // Removing every tab leaves the frame empty and dark.
    while (bar->GetTabCount() > 0) EXPECT_EQ(bar->RemoveTabAt(bar->GetTabCount() - 1), 0);
    EXPECT_EQ(bar->RemoveTabAt(0), -23);
    EXPECT_EQ(bar->GetCurrent(), -1);
    EXPECT_EQ(bar->GetFirst(), -1);
    EXPECT_EQ(bar->GetButtonCount(), 0);
    f->GetWinFrame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    WinPumpMessages();
    ClientShot shot(f->GetWinFrame()->GetSafeHwnd());
    for (POINT p : {POINT{10, 10}, POINT{300, 100}, POINT{590, 190}}) EXPECT_EQ(shot.At(p.x, p.y), 0x202020u);
    CUIKView* again = AddView(f, "again");
    EXPECT_EQ(bar->GetCurrent(), 0);
    EXPECT_EQ(bar->GetButtonCount(), 1);
    EXPECT_EQ(f->GetCurrentView(), again);
    f->Release();
}

// Two buttons fit in the 3D frame. Selection wraps at either end, a scroll
// relabels the buttons with the current tab's state, removing the current
// last tab makes the new last one current, and activation passes between
// the frames' bars.
TEST_F(MainWindowTest, TabSelectionScrollingRemovalAndActivation) {
    CUIKFrame* f = main->Get3DWindow();
    CUIKView* a = AddView(f, "a");
    CUIKView* b = AddView(f, "b");
    CUIKTabBar* bar = f->GetTabBar();
    auto states = [&] {
        return std::vector<int>{bar->GetButton(0)->GetTabButtonState(), bar->GetButton(1)->GetTabButtonState()};
    };
    EXPECT_EQ(bar->SelectNextTab(), 0);
    EXPECT_EQ(f->GetCurrentView(), a) << "past the last tab comes the first";
    EXPECT_EQ(states(), (std::vector<int>{2, 0}));
    EXPECT_EQ(bar->SelectNextTab(), 0);
    EXPECT_EQ(f->GetCurrentView(), b) << "then the one after it";
    EXPECT_EQ(bar->SelectNextTab(), 0);
    // A command of no tab button leaves the current tab as it is.
    f->GetWinFrame()->SendMessage(WM_COMMAND, 0, 0);
    EXPECT_EQ(f->GetCurrentView(), a);
    EXPECT_EQ(states(), (std::vector<int>{2, 0}));
    EXPECT_EQ(bar->SelectPreviousTab(), 0);
    EXPECT_EQ(f->GetCurrentView(), b) << "before the first tab comes the last";
    EXPECT_EQ(states(), (std::vector<int>{0, 2}));

    AddView(f, "c");
    EXPECT_EQ(bar->GetFirst(), 1);
    EXPECT_EQ(bar->ScrollLeft(), 0);
    EXPECT_EQ(states(), (std::vector<int>{0, 0})) << "the current tab is off the row";
    EXPECT_EQ(bar->ScrollRight(), 0);
    EXPECT_EQ(states(), (std::vector<int>{0, 2}));
    EXPECT_EQ(bar->GetButton(1)->GetText(), CString("c"));

    EXPECT_EQ(bar->RemoveTabAt(2), 0);
    EXPECT_EQ(bar->GetCurrent(), 1);
    EXPECT_EQ(f->GetCurrentView(), b);
    EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(bar->GetFirst(), 0);

    // A tab added to the organizer frame takes the activation: this bar's
    // current button turns inactive. Clicking it activates it again and
    // leaves the current tab as it was.
    AddView(main->GetOrganizerWindow(), "o");
    CUIKTabBar* other = main->GetOrganizerWindow()->GetTabBar();
    EXPECT_FALSE(bar->IsActive());
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(states(), (std::vector<int>{0, 1}));
    f->GetWinFrame()->SendMessage(WM_COMMAND, 2, 0);
    EXPECT_TRUE(bar->IsActive());
    EXPECT_EQ(bar->GetCurrent(), 1);
    EXPECT_EQ(states(), (std::vector<int>{0, 2}));
    EXPECT_EQ(other->GetButton(0)->GetTabButtonState(), 1);
}

// A press in a tab's window makes that window the active one and its bar
// the active bar; a press in another frame's tab window takes both over.
TEST_F(MainWindowTest, APressInATabWindowActivatesItAndItsBar) {
    AddView(main->Get3DWindow(), "a");
    AddView(main->GetOrganizerWindow(), "o");
    CUIKTabBar* bar = main->Get3DWindow()->GetTabBar();
    CUIKTabBar* other = main->GetOrganizerWindow()->GetTabBar();
    CUIKWindow* mine = bar->GetTab(0)->window;
    CUIKWindow* theirs = other->GetTab(0)->window;
    mine->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(bar->IsActive());
    EXPECT_EQ(bar->GetButton(0)->GetTabButtonState(), 2);
    EXPECT_EQ(other->GetButton(0)->GetTabButtonState(), 1);
    EXPECT_TRUE(mine->IsActive());
    EXPECT_FALSE(theirs->IsActive());
    theirs->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(bar->GetButton(0)->GetTabButtonState(), 1);
    EXPECT_EQ(other->GetButton(0)->GetTabButtonState(), 2);
    EXPECT_FALSE(mine->IsActive());
    EXPECT_TRUE(theirs->IsActive());
}

// The frames laid out again for a new size show their tab windows once
// more: the window clicked last stays the active one, and no other is told
// it lost the mouse.
TEST_F(MainWindowTest, AResizeLeavesTheActiveTabWindowActive) {
    AddView(main->Get3DWindow(), "a");
    AddView(main->GetOrganizerWindow(), "o");
    AddView(main->GetSchematicWindow(), "s");
    CUIKWindow* lower = main->GetSchematicWindow()->GetTabBar()->GetTab(0)->window;
    lower->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_TRUE(lower->IsActive());
    for (const CRect& r : {CRect(0, 0, 700, 500), CRect(0, 0, 900, 650), CRect(0, 0, 800, 600)}) {
        frame->MoveWindow(&r, TRUE);
        WinPumpMessages();
        EXPECT_TRUE(lower->IsActive()) << r.Width();
        EXPECT_FALSE(main->Get3DWindow()->GetTabBar()->GetTab(0)->window->IsActive()) << r.Width();
    }
}

// Maximized, minimized and restored by the desktop's system commands (the
// window manager's), the frame has its sizing border exactly while it is
// restored, as its own Max and Restore buttons leave it.
TEST_F(MainWindowTest, TheDesktopsSizeCommandsLeaveTheSizingBorderAsTheButtonsDo) {
    frame->ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    WinPumpMessages();
    const struct {
        WPARAM command;
        bool border;
    } steps[] = {{SC_RESTORE, true}, {SC_MAXIMIZE, false}, {SC_MINIMIZE, false}, {SC_RESTORE, false},
                 {SC_RESTORE, true}, {SC_MINIMIZE, true},  {SC_RESTORE, true}};
    for (const auto& step : steps) {
        frame->SendMessage(WM_SYSCOMMAND, step.command, 0);
        WinPumpMessages();
        EXPECT_EQ((frame->GetStyle() & WS_THICKFRAME) != 0, step.border)
            << std::hex << step.command << (frame->IsZoomed() ? " maximized" : "")
            << (frame->IsIconic() ? " minimized" : "");
    }
}

// Maximized or restored by someone other than its buttons (the window
// manager), the frame has the control bar show the button that undoes it.
TEST_F(MainWindowTest, TheCaptionButtonFollowsTheFramesState) {
    CUIKWinControlBar* control = main->GetMenuBar()->GetControlBar();
    auto shown = [&](UINT id) { return control->GetButton(id)->GetCWnd()->IsWindowVisible() != FALSE; };
    const struct {
        int command;
        bool maximised;
    } steps[] = {{SW_SHOWMAXIMIZED, true}, {SW_RESTORE, false}, {SW_SHOWMAXIMIZED, true}};
    for (const auto& step : steps) {
        frame->ShowWindow(step.command);
        WinPumpMessages();
        EXPECT_EQ(control->IsMaximised() != 0, step.maximised) << step.command;
        EXPECT_EQ(shown(kUIKRestoreButton), step.maximised) << step.command;
        EXPECT_EQ(shown(kUIKMaxButton), !step.maximised) << step.command;
    }
}

// A long name is cut to the 99 characters the tab record holds.
TEST_F(MainWindowTest, TabNamesAreCutTo99Characters) {
    std::string longName(150, 'x');
    CUIKView* v = AddView(main->Get3DWindow(), longName.c_str());
    CUIKTabBar* bar = main->Get3DWindow()->GetTabBar();
    EXPECT_EQ(std::string(bar->GetTab(0)->name), std::string(99, 'x'));
    v->SetName("renamed");
    EXPECT_STREQ(bar->GetTab(0)->name, "renamed");
    EXPECT_EQ(bar->GetButton(0)->GetText(), CString("renamed"));
}

// A frame's tab bar learns from the frame's name which boundary an Alt drag
// of its tabs moves; the frame refuses a missing editor or view.
TEST_F(MainWindowTest, FramesFlagTheirTabBarsByNameAndCheckTheirArguments) {
    struct Case {
        CUIKFrame* frame;
        int organizer, schematic;
    };
    const Case cases[] = {
        {main->Get3DWindow(), 0, 0},
        {main->GetOrganizerWindow(), 1, 0},
        {main->GetSchematicWindow(), 0, 1},
    };
    for (const Case& c : cases) {
        c.frame->CreateTabBar();
        EXPECT_EQ(c.frame->GetTabBar()->IsOrganizer(), c.organizer) << c.frame->GetName();
        EXPECT_EQ(c.frame->GetTabBar()->IsSchematic(), c.schematic) << c.frame->GetName();
    }
    CUIKView* v = editor->CreateView("v");
    EXPECT_EQ(main->Get3DWindow()->AddView(nullptr, v), -46);
    EXPECT_EQ(main->Get3DWindow()->AddView(editor, nullptr), -45);
    EXPECT_EQ(main->Get3DWindow()->AddViewByName(editor, "none"), -45);
}

// A right click on a tab opens its menu; its second entry, "Close", closes
// that tab and no other.
TEST_F(MainWindowTest, TheTabMenusCloseEntryClosesTheClickedTab) {
    CUIKFrame* f = main->Get3DWindow();
    AddView(f, "a");
    AddView(f, "b");
    AddView(f, "c");
    CUIKTabBar* bar = f->GetTabBar();
    ChooseTheTabMenusSecondEntry(f);
    ASSERT_EQ(bar->GetTabCount(), 2);
    EXPECT_STREQ(bar->GetTab(0)->name, "a");
    EXPECT_STREQ(bar->GetTab(1)->name, "c");
    EXPECT_EQ(bar->GetSeparatedWindowCount(), 0);
}

// The menu of a tab offers "Close" by what that very tab allows: the second
// of two views of a class may close, though the tab after it, alone of its
// class under an editor that keeps one, may not.
TEST_F(MainWindowTest, TheTabMenuOffersCloseByTheClickedTabsOwnRule) {
    CUIKFrame* f = main->Get3DWindow();
    AddView(f, "a");
    AddView(f, "b");
    CUIKView* c = AddView(f, "c");
    c->SetClassID(0xC0000030);
    editor->SetIndestructible(1);
    CUIKTabBar* bar = f->GetTabBar();
    ASSERT_EQ(bar->CanCloseTab(1), 1);
    ASSERT_EQ(bar->CanCloseTab(2), 0);
    ChooseTheTabMenusSecondEntry(f);
    editor->SetIndestructible(0);
    ASSERT_EQ(bar->GetTabCount(), 2);
    EXPECT_STREQ(bar->GetTab(0)->name, "a");
    EXPECT_STREQ(bar->GetTab(1)->name, "c");
    EXPECT_EQ(bar->GetSeparatedWindowCount(), 0);
}

// The tab context menu's commands come back to the frame window: 0xA000 + id
// moves the tab to a separate window, 0xB000 + id closes it. The tab strip
// draws a selected item white on black and any other black on white.
TEST_F(MainWindowTest, TheFramesTabCommandsAndCustomDraw) {
    CUIKFrame* f = main->Get3DWindow();
    AddView(f, "a");
    AddView(f, "b");
    AddView(f, "c");
    CUIKTabBar* bar = f->GetTabBar();
    CWnd* w = f->GetWinFrame();
    ASSERT_EQ(bar->GetFirst(), 1) << "two buttons fit: the row shows b and c";
    // The bases themselves are no tab's command: nothing moves or closes.
    for (UINT base : {kUIKTabMoveCommand, kUIKTabCloseCommand}) {
        w->SendMessage(WM_COMMAND, base, 0);
        WinPumpMessages();
        EXPECT_EQ(bar->GetTabCount(), 3) << std::hex << base;
        EXPECT_EQ(bar->GetSeparatedWindowCount(), 0) << std::hex << base;
    }
    w->SendMessage(WM_COMMAND, kUIKTabCloseCommand + 1, 0);
    WinPumpMessages();
    EXPECT_EQ(bar->GetTabCount(), 2);
    EXPECT_STREQ(bar->GetTab(1)->name, "c");
    EXPECT_EQ(bar->GetFirst(), 0);
    w->SendMessage(WM_COMMAND, kUIKTabMoveCommand + 2, 0);
    WinPumpMessages();
    EXPECT_EQ(bar->GetTabCount(), 1);
    EXPECT_EQ(bar->GetSeparatedWindowCount(), 1);
    EXPECT_STREQ(bar->GetTab(0)->name, "a");

    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdr.hwndFrom = w->GetSafeHwnd();
    cd.nmcd.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(w->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_NOTIFYITEMDRAW);
    struct Item {
        UINT state;
        COLORREF text, back;
    };
    for (const Item& item : {Item{CDIS_SELECTED, 0xFFFFFF, 0x000000}, Item{0, 0x000000, 0xFFFFFF}}) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.uItemState = item.state;
        cd.clrText = cd.clrTextBk = 0x123456;
        EXPECT_EQ(w->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd)), 0);
        EXPECT_EQ(cd.clrText, item.text);
        EXPECT_EQ(cd.clrTextBk, item.back);
    }
}

namespace {
// A child that answers the object query with 77 and keeps what it was given.
class QueryTarget : public CWnd {
public:
    POINT got{-1, -1};
    LPARAM gotParam = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CUIKWM_OBJECTATCURSOR || message == kUIKObjectQueryMessage) {
            got = *reinterpret_cast<POINT*>(wParam);
            gotParam = lParam;
            return 77;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}  // namespace

// A frame window is made with the clipping child style by default and hands
// the object query to the child under the point, in screen coordinates.
TEST_F(MainWindowTest, TheFrameWindowsStyleAndTheObjectQueryPassedDown) {
    CWnd* w = main->Get3DWindow()->GetWinFrame();
    EXPECT_EQ(w->GetStyle() & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              static_cast<DWORD>(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    QueryTarget target;
    ASSERT_TRUE(
        target.CreateEx(0, AfxRegisterWndClass(0), "Target", WS_CHILD | WS_VISIBLE, CRect(20, 30, 60, 70), w, 4321));
    target.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    for (UINT message : {CUIKWM_OBJECTATCURSOR, kUIKObjectQueryMessage}) {
        target.got = POINT{-1, -1};
        POINT p{25, 40};
        EXPECT_EQ(w->SendMessage(message, reinterpret_cast<WPARAM>(&p), 9), 77) << message;
        POINT screen = p;
        w->ClientToScreen(&screen);
        EXPECT_EQ(target.got.x, screen.x) << message;
        EXPECT_EQ(target.got.y, screen.y) << message;
        EXPECT_EQ(target.gotParam, 9) << message;
    }
    target.DestroyWindow();
}

TEST_F(MainWindowTest, ClosingAskTheEditorAndFullViewKeepsTheLastTab) {
    CUIKFrame* f3d = main->Get3DWindow();
    CUIKView* a = AddView(f3d, "a");
    CUIKView* b = AddView(f3d, "b");
    CUIKTabBar* bar = f3d->GetTabBar();
    editor->SetIndestructible(1);
    EXPECT_EQ(bar->CanCloseTab(0), 1) << "two views of one class";
    b->SetClassID(0xC0000030);
    EXPECT_EQ(bar->CanCloseTab(0), 0) << "an indestructible editor keeps one view of a class";
    EXPECT_EQ(bar->CloseTab(0), -50);
    EXPECT_EQ(bar->CloseTab(9), -29);
    editor->SetIndestructible(0);
    a->AddRef();
    EXPECT_EQ(bar->CloseTabButton(1), 0);
    EXPECT_EQ(bar->GetTabCount(), 1);
    EXPECT_EQ(editor->GetViewCount(), 1) << "the editor let the view go";
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();

    // Full view: the frame over the main area, the others hidden.
    f3d->GetWinFrame()->SendMessage(CUIKWM_DBLCLK, 1, 0);
    EXPECT_EQ(app.viewFullScreen, 1);
    EXPECT_EQ(WindowRectIn(f3d->GetWinFrame()->GetSafeHwnd(), Frame()), CRect(0, 15, 800, 577));
    EXPECT_FALSE(main->GetOrganizerWindow()->IsVisible());
    EXPECT_FALSE(main->GetSchematicWindow()->IsVisible());
    EXPECT_EQ(bar->CanCloseTab(0), 0);
    EXPECT_EQ(bar->CloseTab(0), 0);
    EXPECT_EQ(bar->GetTabCount(), 1) << "a single tab in full view stays";
    EXPECT_EQ(bar->BeginTabDrag(1), 0);
    EXPECT_FALSE(main->IsDragging()) << "no tab drag in full view";
    f3d->GetWinFrame()->SendMessage(CUIKWM_DBLCLK, 1, 0);
    EXPECT_EQ(app.viewFullScreen, 0);
    EXPECT_EQ(WindowRectIn(f3d->GetWinFrame()->GetSafeHwnd(), Frame()), CRect(0, 15, 399, 293));
    EXPECT_TRUE(main->GetOrganizerWindow()->IsVisible());
    EXPECT_TRUE(main->GetSchematicWindow()->IsVisible());
    EXPECT_EQ(f3d->GetCurrentView(), b);
}

TEST_F(MainWindowTest, TabsDropOnOtherFramesAndNotOnTheirOwn) {
    CUIKFrame* organizer = main->GetOrganizerWindow();
    CUIKFrame* schematic = main->GetSchematicWindow();
    CUIKView* a = AddView(organizer, "a");
    CUIKView* b = AddView(organizer, "b");
    CUIKTabBar* bar = organizer->GetTabBar();
    int refs = a->GetRefCount();
    ASSERT_EQ(bar->BeginTabDrag(1), 0);
    EXPECT_TRUE(main->IsDragging());
    EXPECT_EQ(a->GetRefCount(), refs + 1);
    EXPECT_EQ(organizer->GetCurrentView(), a) << "the dragged tab is selected";
    organizer->GetWinFrame()->SendMessage(CUIKWM_CLICK, 1, 0);
    EXPECT_EQ(bar->GetTabCount(), 2) << "dropped on its own bar: nothing moves";
    EXPECT_EQ(a->GetRefCount(), refs);
    main->Update();
    EXPECT_FALSE(main->IsDragging());

    // Dropped on the schematic frame, the tab moves there and is current.
    ASSERT_EQ(bar->BeginTabDrag(2), 0);
    schematic->CreateTabBar();
    schematic->GetWinFrame()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 100));
    EXPECT_EQ(bar->GetTabCount(), 1);
    EXPECT_EQ(schematic->GetTabBar()->GetTabCount(), 1);
    EXPECT_EQ(schematic->GetCurrentView(), b);
    EXPECT_FALSE(main->IsDragging());
    EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(b->IsActivatedInTab(), 3);
    EXPECT_EQ(b->GetRefCount(), refs) << "the record's references moved with it";
    EXPECT_EQ(main->GetActiveFrame(), schematic);
}

TEST_F(MainWindowTest, ASeparateWindowGivesItsViewBackAsTheLastTab) {
    CUIKFrame* organizer = main->GetOrganizerWindow();
    CUIKView* a = AddView(organizer, "a");
    CUIKView* b = AddView(organizer, "b");
    CUIKTabBar* bar = organizer->GetTabBar();
    organizer->GetWinFrame()->SendMessage(WM_COMMAND, kUIKTabMoveCommand + 1, 0);
    WinPumpMessages();
    ASSERT_EQ(bar->GetSeparatedWindowCount(), 1);
    CUIKWinChildWnd* child = bar->GetSeparatedWindow(0);
    int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    CRect r;
    child->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(w / 4, h / 4, w / 4 + w / 2, h / 4 + h / 2));
    char title[64] = {};
    child->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "a");
    EXPECT_EQ(bar->GetTabCount(), 1);
    EXPECT_TRUE(a->GetWindow()->IsDetached());
    EXPECT_EQ(::GetParent(a->GetWindow()->GetWnd()->GetSafeHwnd()), child->GetSafeHwnd());
    EXPECT_EQ(organizer->GetCurrentView(), b);
    // Closed, it brings the view back last, not current.
    child->DestroyWindow();
    WinPumpMessages();
    EXPECT_EQ(bar->GetSeparatedWindowCount(), 0);
    EXPECT_EQ(bar->GetTabCount(), 2);
    EXPECT_EQ(bar->GetTab(1)->view, a);
    EXPECT_EQ(organizer->GetCurrentView(), b);
    EXPECT_FALSE(a->GetWindow()->IsDetached());
    EXPECT_EQ(::GetParent(a->GetWindow()->GetWnd()->GetSafeHwnd()), organizer->GetWinFrame()->GetSafeHwnd());
    // Closing a detached view destroys its separate window first.
    bar->MoveTabToSeparateWindow(2);
    ASSERT_EQ(bar->GetSeparatedWindowCount(), 1);
    a->Close();
    WinPumpMessages();
    EXPECT_EQ(bar->GetSeparatedWindowCount(), 0);
    EXPECT_EQ(bar->GetTabCount(), 1);
}

// ---------------------------------------------------------------- main frame and menus

class Collector : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        ids.push_back(n->GetNotificationID());
        senders.push_back(n->GetSender());
        data.push_back(n->GetData());
        std::vector<QZ_ID> content;
        if (auto* array = static_cast<QzObjectArray*>(n->GetData()); array && n->GetNotificationID() >= 49)
            for (array->Reset(); !array->EndOfList(); array->Next()) content.push_back(array->GetDataId());
        arrays.push_back(content);
        return 0;
    }
    std::vector<UINT> ids;
    std::vector<CUIKObject*> senders;
    std::vector<void*> data;
    std::vector<std::vector<QZ_ID>> arrays;
};

TEST_F(MainWindowTest, EngineMessagesBecomeNotifications) {
    auto* heard = new Collector;
    for (UINT id : {31u, 32u, 43u, 49u, 50u, 52u, 53u}) app.center->AddObserver(heard, id);
    QzObject* scene = CreateQzObject("scene");
    QzObject* object = CreateQzObject("object");
    QZ_ID sceneId = scene->GetID(), objectId = object->GetID();
    struct Case {
        UINT message;
        UINT notification;
    };
    for (const Case& c : {Case{1237, 49}, Case{1238, 50}, Case{1240, 52}, Case{1241, 53}}) {
        heard->ids.clear();
        heard->arrays.clear();
        frame->SendMessage(c.message, objectId, sceneId);
        EXPECT_EQ(heard->ids, std::vector<UINT>{c.notification}) << c.message;
        ASSERT_EQ(heard->arrays.size(), 1u);
        EXPECT_EQ(heard->arrays[0], (std::vector<QZ_ID>{sceneId, objectId})) << "scene first, then the object";
    }
    heard->ids.clear();
    heard->data.clear();
    frame->SendMessage(QZWM_LAUNCHSCENE, 0, 0);
    // A script's copy is told with the script of lParam as the data.
    frame->SendMessage(QZWM_SCRIPTCOPYSTART, 7, reinterpret_cast<LPARAM>(object));
    frame->SendMessage(QZWM_SCRIPTCOPIED, 7, reinterpret_cast<LPARAM>(scene));
    EXPECT_EQ(heard->ids, (std::vector<UINT>{43, 31, 32}));
    EXPECT_EQ(heard->data, (std::vector<void*>{nullptr, object, scene}));
    EXPECT_EQ(std::count(heard->senders.begin(), heard->senders.end(), main), 7) << "the main window sends them all";
    QzDeleteObject(objectId);
    heard->ids.clear();
    frame->SendMessage(1237, objectId, sceneId);
    EXPECT_TRUE(heard->ids.empty()) << "a deleted object sends nothing";
    QzDeleteObject(sceneId);

    // Pause requests only count while the engine plays.
    app.calls.clear();
    QzPause();
    frame->SendMessage(1239, 0, 0);
    EXPECT_TRUE(app.calls.empty());
    QzPlay();
    frame->SendMessage(1239, 0, 0);
    EXPECT_EQ(app.calls, std::vector<std::string>{"Pause"});
    QzPause();
    frame->SendMessage(QZWM_SAVEPROGRESS, 3, 9);
    EXPECT_EQ(app.calls.back(), "SaveProgress 3 9");

    // Closing asks the application to exit and leaves the window.
    app.calls.clear();
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(Frame()));
    EXPECT_EQ(app.calls, std::vector<std::string>{"RequestExit"});
    EXPECT_EQ(frame->SendMessage(WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    heard->Release();
}

// What the handler of a pair notification does to the array it is given, or
// sends meanwhile, changes nothing for the pairs told after it: every
// notification reads its own two objects, the cursor on the first.
using Pair = std::vector<QZ_ID>;

Pair PairRead(QzObjectArray* array) {
    Pair read;
    for (array->Reset(); !array->EndOfList(); array->Next()) read.push_back(array->GetDataId());
    return read;
}

class PairHandler : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        auto* array = static_cast<QzObjectArray*>(n->GetData());
        // Read first where the cursor stands, as a new array has it.
        cursorFirst.push_back(array->GetDataId());
        if (depth++ == 0 && act)
            act(array);
        else
            heard.push_back(PairRead(array));
        --depth;
        return 0;
    }
    // What the handler does with the first pair of a case.
    std::function<void(QzObjectArray*)> act;
    std::vector<Pair> heard;
    std::vector<QZ_ID> cursorFirst;
    int depth = 0;
};

TEST_F(MainWindowTest, EachPairMessageCarriesItsOwnPairWhateverHandlersDo) {
    std::vector<QZ_ID> ids;
    for (const char* name : {"s1", "o1", "s2", "o2", "s3", "o3"}) ids.push_back(CreateQzObject(name)->GetID());
    const QZ_ID s1 = ids[0], o1 = ids[1], s2 = ids[2], o2 = ids[3], s3 = ids[4], o3 = ids[5];
    struct Case {
        const char* what;
        std::function<void(QzObjectArray*, PairHandler*)> act;
        std::vector<Pair> heardInFirst;
    };
    const Case cases[] = {
        {"reads it", [](QzObjectArray* a, PairHandler* h) { h->heard.push_back(PairRead(a)); }, {{s1, o1}}},
        {"empties it", [](QzObjectArray* a, PairHandler*) { a->Clear(); }, {}},
        {"takes one out", [](QzObjectArray* a, PairHandler*) { a->RemoveFront(); }, {}},
        {"adds one", [&](QzObjectArray* a, PairHandler*) { a->InsertRear(s3); }, {}},
        {"changes an id", [&](QzObjectArray* a, PairHandler*) { a->SetDataId(o3); }, {}},
        {"leaves the cursor at the end",
         [](QzObjectArray* a, PairHandler*) {
             while (!a->EndOfList()) a->Next();
         },
         {}},
        {"sends another pair meanwhile",
         [&](QzObjectArray* a, PairHandler* h) {
             h->heard.push_back(PairRead(a));
             frame->SendMessage(QZWM_SCENEOBJECTREMOVED, o3, s3);
             h->heard.push_back(PairRead(a));
         },
         {{s1, o1}, {s3, o3}, {s1, o1}}},
    };
    for (const Case& c : cases) {
        auto* handler = new PairHandler;
        app.center->AddObserver(handler, UIKNotify::ObjectAddedToScene);
        app.center->AddObserver(handler, UIKNotify::ObjectRemovedFromScene);
        handler->act = [&](QzObjectArray* a) { c.act(a, handler); };
        frame->SendMessage(QZWM_SCENEOBJECTREMOVED, o1, s1);
        EXPECT_EQ(handler->heard, c.heardInFirst) << c.what;
        // The next messages, after what the handler did.
        handler->act = nullptr;
        handler->heard.clear();
        handler->cursorFirst.clear();
        frame->SendMessage(QZWM_SCENEOBJECTADDED, o2, s2);
        frame->SendMessage(QZWM_SCENEOBJECTREMOVED, o1, s1);
        EXPECT_EQ(handler->heard, (std::vector<Pair>{{s2, o2}, {s1, o1}})) << c.what;
        EXPECT_EQ(handler->cursorFirst, (std::vector<QZ_ID>{s2, s1})) << c.what;
        handler->Release();
    }
    for (QZ_ID id : ids) QzDeleteObject(id);
}

TEST_F(MainWindowTest, RecentFilesLoadOrLeaveTheList) {
    app.recentFiles = {"/levels/cars/race.qcp", "C:\\Zelk\\Levels\\old.qcp", "gone.qcp", "\\top.qcp"};
    app.load = [](const std::string& name) { return name == "gone.qcp" ? 0 : 1; };
    HWND bar = main->GetMenuBar()->GetWinMenuBar()->GetSafeHwnd();
    struct Case {
        UINT command;
        const char* folder;
        size_t left;
    };
    const Case cases[] = {
        {kUIKRecentFileFirst, "/levels/cars/", 4},
        {kUIKRecentFileFirst + 1, "C:\\Zelk\\Levels\\", 4},
        {kUIKRecentFileFirst + 3, "C:\\Zelk\\Levels\\", 4},  // only a separator at the start: unchanged
        {kUIKRecentFileFirst + 2, "C:\\Zelk\\Levels\\", 3},  // fails: it leaves the list
    };
    for (const Case& c : cases) {
        app.calls.clear();
        ::SendMessage(bar, WM_COMMAND, c.command, 0);
        EXPECT_EQ(app.calls.front(), "ClearAll");
        EXPECT_EQ(app.levelDirectory, c.folder) << c.command;
        EXPECT_EQ(app.recentFiles.size(), c.left) << c.command;
    }
    EXPECT_EQ(app.recentFiles,
              (std::vector<std::string>{"/levels/cars/race.qcp", "C:\\Zelk\\Levels\\old.qcp", "\\top.qcp"}));

    // The control bar's buttons.
    CUIKWinControlBar* control = main->GetMenuBar()->GetControlBar();
    app.calls.clear();
    control->SendMessage(WM_COMMAND, kUIKRestoreButton, 0);
    EXPECT_EQ(control->IsMaximised(), 0);
    EXPECT_TRUE(control->GetButton(kUIKMaxButton)->GetCWnd()->IsWindowVisible());
    EXPECT_FALSE(control->GetButton(kUIKRestoreButton)->GetCWnd()->IsWindowVisible());
    control->SendMessage(WM_COMMAND, kUIKMaxButton, 0);
    control->SendMessage(WM_COMMAND, kUIKMinimizeButton, 0);
    control->SendMessage(WM_COMMAND, kUIKQuitButton, 0);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"Restore", "Maximize", "Minimize", "RequestExit"}));
    EXPECT_EQ(control->IsMaximised(), 1);
}

// The control bar's buttons sit at its right end: Quit, then Restore (Max
// while not maximised) and Minimize; a menu bar wider than the strip leaves
// the control bar no width.
TEST_F(MainWindowTest, TheControlBarsButtonsAndTheMenuBarsWidth) {
    CUIKWinControlBar* control = main->GetMenuBar()->GetControlBar();
    struct Place {
        UINT id;
        CRect rect;
        bool shown;
        UINT pictures[5];
    };
    const Place places[] = {
        {kUIKQuitButton, CRect(416, 1, 432, 14), true, {613, 613, 614, 614, 613}},
        {kUIKRestoreButton, CRect(398, 1, 414, 14), true, {722, 722, 723, 723, 722}},
        {kUIKMaxButton, CRect(398, 1, 414, 14), false, {695, 695, 696, 696, 695}},
        {kUIKMinimizeButton, CRect(380, 1, 396, 14), true, {697, 697, 698, 698, 697}},
    };
    for (const Place& p : places) {
        HWND h = control->GetButton(p.id)->GetCWnd()->GetSafeHwnd();
        EXPECT_EQ(WindowRectIn(h, control->GetSafeHwnd()), p.rect) << p.id;
        EXPECT_EQ(::IsWindowVisible(h) != 0, p.shown) << p.id;
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(control->GetButton(p.id)->GetWinButton()->GetBitmapID(state), p.pictures[state])
                << p.id << " state " << state;
    }
    char title[32] = {};
    control->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "Control Bar");
    EXPECT_WINDOW_PICTURE(control->GetSafeHwnd(), "authoring/uikit/tests/pictures/control-bar.png");
    main->GetMenuBar()->Move(1000);
    EXPECT_EQ(WindowRectIn(main->GetMenuBar()->GetWinMenuBar()->GetSafeHwnd(), Frame()), CRect(16, 0, 800, 20));
    EXPECT_EQ(WindowRectIn(control->GetSafeHwnd(), Frame()).Width(), 0);

    // A sub-menu's entries share one width, its widest text and 15; a
    // separator that is not the first entry is 6 high.
    CUIKWinMenuBar* bar = main->GetMenuBar()->GetWinMenuBar();
    HMENU file = ::GetSubMenu(main->GetMenuBar()->GetMenu()->GetSafeHmenu(), 0);
    std::vector<CUIKMenuItemData*> entries;
    for (int i = 0, n = ::GetMenuItemCount(file); i < n; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        ASSERT_TRUE(::GetMenuItemInfo(file, static_cast<UINT>(i), TRUE, &info));
        entries.push_back(reinterpret_cast<CUIKMenuItemData*>(info.dwItemData));
        ASSERT_NE(entries.back(), nullptr);
    }
    ASSERT_GT(entries.size(), 3u);
    CDC* dc = bar->GetDC();
    CFont* old = dc->SelectObject(GetUIFont(0));
    int widest = 0;
    for (CUIKMenuItemData* r : entries) widest = std::max(widest, static_cast<int>(dc->GetTextExtent(r->text).cx));
    dc->SelectObject(old);
    bar->ReleaseDC(dc);
    int separators = 0;
    for (CUIKMenuItemData* r : entries) {
        EXPECT_EQ(r->width, widest + 15) << r->text.GetString();
        const bool separator = (r->flags & 0x800) != 0;
        separators += separator;
        EXPECT_EQ(r->height, separator ? 6 : 20) << r->text.GetString();
    }
    EXPECT_GT(separators, 0);
}

// The composition's name is written right-aligned on the control bar and
// stops 75 pixels short of its right end, clear of the buttons.
TEST_F(MainWindowTest, TheCompositionsNameStopsShortOfTheButtons) {
    CUIKWinControlBar* control = main->GetMenuBar()->GetControlBar();
    const CString saved = theCompositionFileName;
    theCompositionFileName = "C:\\Levels\\Harbour.qcp";
    control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    WinPumpMessages();
    CRect client;
    control->GetClientRect(&client);
    ClientShot shot(control->GetSafeHwnd());
    // Left of the Minimize button only the name is drawn on the black.
    int leftmost = client.Width(), rightmost = -1;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width() - 54; ++x)
            if (shot.At(x, y) != 0x000000u) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    theCompositionFileName = saved;
    control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_LT(rightmost, client.Width() - 75);
    EXPECT_GT(rightmost, client.Width() - 75 - 8) << "right-aligned against that limit";
    EXPECT_GT(client.Width() - 75 - leftmost, 40) << "the whole name, not a few pixels";
}

TEST_F(MainWindowTest, DraggingOnTheControlBarMovesTheMainFrame) {
    CUIKWinControlBar* control = main->GetMenuBar()->GetControlBar();
    control->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 5));
    EXPECT_FALSE(control->IsDraggingFrame()) << "the button is up";
    control->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    EXPECT_TRUE(control->IsDraggingFrame());
    control->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 25));
    CRect r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(30, 20));
    CRect bar;
    main->GetMenuBar()->GetWinMenuBar()->GetWindowRect(&bar);
    EXPECT_EQ(bar.TopLeft(), CPoint(46, 20)) << "the menu bar follows";
    control->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(130, 25));
    EXPECT_FALSE(control->IsDraggingFrame());
    // The drag moves the menu bar itself, not only through the main window's
    // layout when the frame has moved.
    ASSERT_EQ(main->SetMainFrame(nullptr), 0);
    control->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    control->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 15));
    control->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(110, 15));
    ASSERT_EQ(main->SetMainFrame(frame), 0);
    main->GetMenuBar()->GetWinMenuBar()->GetWindowRect(&bar);
    EXPECT_EQ(bar.TopLeft(), CPoint(56, 30)) << "the menu bar follows the drag alone";
}

}  // namespace

namespace {

// The online-reference page: a child over its parent whose browser area
// (1383) follows its size.
TEST_F(MainWindowTest, TheReferencePageKeepsItsBrowserAreaFilled) {
    CUIKWebBrowserDialog page(&top);
    ASSERT_TRUE(page.Create());
    CWnd* browser = page.GetBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(browser->GetSafeHwnd()), static_cast<int>(kUIKWebBrowserControlId));
    page.MoveWindow(0, 0, 300, 200, TRUE);
    CRect r;
    browser->GetWindowRect(&r);
    page.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(0, 0, 300, 200));
    EXPECT_EQ(page.GetLocation(), CString(""));
    EXPECT_FALSE(page.GoBack());
    EXPECT_FALSE(page.GoForward());
    // Two pages visited: back shows the first, forward the second again.
    page.Navigate("/zelk-missing/first.html");
    CString first = page.GetLocation();
    page.Navigate("/zelk-missing/second.html");
    CString second = page.GetLocation();
    ASSERT_NE(first, second);
    EXPECT_TRUE(page.GoBack());
    EXPECT_EQ(page.GetLocation(), first);
    EXPECT_TRUE(page.GoForward());
    EXPECT_EQ(page.GetLocation(), second);
    EXPECT_FALSE(page.GoForward());
    EXPECT_EQ(page.GetLocation(), second);
}

}  // namespace

// The bar draws each entry itself: its text white on black, 5 pixels in and
// centred in the entry's height, framed in white while selected. Its
// dialog colours are white on black, and a typed letter chooses the entry
// it names.
TEST_F(MainWindowTest, TheMenuBarDrawsItsEntriesAndChoosesByLetter) {
    CUIKWinMenuBar* bar = main->GetMenuBar()->GetWinMenuBar();
    HMENU menu = main->GetMenuBar()->GetMenu()->GetSafeHmenu();
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ASSERT_TRUE(::GetMenuItemInfo(menu, 0, TRUE, &info));
    auto* file = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
    ASSERT_NE(file, nullptr);
    constexpr int kW = 60, kH = 20;
    HDC screen = ::GetDC(nullptr);
    HDC drawn = ::CreateCompatibleDC(screen), expected = ::CreateCompatibleDC(screen);
    HBITMAP drawnBits = ::CreateCompatibleBitmap(screen, kW, kH + 1);
    HBITMAP expectedBits = ::CreateCompatibleBitmap(screen, kW, kH + 1);
    ::SelectObject(drawn, drawnBits);
    ::SelectObject(expected, expectedBits);
    RECT all{0, 0, kW, kH + 1};
    HBRUSH black = ::CreateSolidBrush(GetUIColor(7));
    ::FillRect(expected, &all, black);
    ::SelectObject(expected, theUIFontHandles[0]);
    ::SetTextColor(expected, GetUIColor(0));
    ::SetBkColor(expected, GetUIColor(7));
    RECT text{5, 0, kW, kH};
    ::DrawText(expected, file->text.GetString(), -1, &text, DT_VCENTER | DT_SINGLELINE);
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
        SCOPED_TRACE(state);
        HBRUSH grey = ::CreateSolidBrush(RGB(90, 90, 90));
        ::FillRect(drawn, &all, grey);
        ::DeleteObject(grey);
        DRAWITEMSTRUCT dis{ODT_MENU,
                           0,
                           0,
                           ODA_DRAWENTIRE,
                           state,
                           nullptr,
                           drawn,
                           RECT{0, 0, kW, kH},
                           reinterpret_cast<ULONG_PTR>(file)};
        bar->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        int ink = 0, differ = 0;
        for (int y = 1; y < kH - 1; ++y)
            for (int x = 1; x < kW - 1; ++x) {
                COLORREF want = ::GetPixel(expected, x, y);
                ink += want != GetUIColor(7);
                differ += ::GetPixel(drawn, x, y) != want;
            }
        EXPECT_GT(ink, 10);
        EXPECT_EQ(differ, 0);
        const COLORREF edge = state ? GetUIColor(0) : GetUIColor(7);
        EXPECT_EQ(::GetPixel(drawn, 0, 0), edge);
        EXPECT_EQ(::GetPixel(drawn, kW - 1, kH - 1), edge);
    }
    // The dialog's colours.
    LRESULT brush = bar->SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(drawn), 0);
    LOGBRUSH lb{};
    ASSERT_EQ(::GetObject(reinterpret_cast<HGDIOBJ>(brush), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, GetUIColor(7));
    EXPECT_EQ(::GetBkColor(drawn), GetUIColor(7));
    EXPECT_EQ(::GetTextColor(drawn), GetUIColor(0));
    ::DeleteDC(drawn);
    ::DeleteDC(expected);
    ::DeleteObject(drawnBits);
    ::DeleteObject(expectedBits);
    ::DeleteObject(black);
    ::ReleaseDC(nullptr, screen);

    // Letters in "File": one "&Load" runs; "&Clear all" and "... S&cene..."
    // share c and are highlighted in turn; no entry has z.
    HMENU fileMenu = ::GetSubMenu(menu, 0);
    auto typed = [&](char c) {
        return bar->SendMessage(WM_MENUCHAR, MAKEWPARAM(c, MF_POPUP), reinterpret_cast<LPARAM>(fileMenu));
    };
    EXPECT_EQ(typed('L'), MAKELONG(1, MNC_EXECUTE));
    EXPECT_EQ(typed('c'), MAKELONG(0, MNC_SELECT));
    bar->SendMessage(WM_MENUSELECT, MAKEWPARAM(::GetMenuItemID(fileMenu, 0), MF_HILITE),
                     reinterpret_cast<LPARAM>(fileMenu));
    EXPECT_EQ(typed('c'), MAKELONG(3, MNC_SELECT));
    EXPECT_EQ(typed('z'), 0);
}
