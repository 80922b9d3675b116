// The error log as the status bar makes it: lines cut at line feeds, the
// 501-row depth, clearing, and the layout that follows its size.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "uikit/UIKEntityListCtrl.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using apptest::DialogTest;

namespace {

std::vector<std::string> Rows(ErrorLogDialog* log) {
    std::vector<std::string> rows;
    CUIKEntityListCtrl* list = log->GetList();
    for (int i = 0; i < list->GetRowCount(); ++i) rows.push_back(static_cast<const char*>(list->GetRow(i)->text));
    return rows;
}

CRect ChildRect(CWnd* parent, CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

}  // namespace

TEST_F(DialogTest, TheStatusBarsLogStartsHiddenWithItsFirstLine) {
    ErrorLogDialog* log = app.log;
    EXPECT_EQ(log->IsInitialized(), 1);
    EXPECT_FALSE(log->IsWindowVisible());
    EXPECT_EQ(Rows(log), std::vector<std::string>{"Zelk Started"});
    CUIKEntityListCtrl* list = log->GetList();
    EXPECT_EQ(list->GetDlgCtrlID(), static_cast<int>(ErrorLogDialog::kListId));
    EXPECT_EQ(list->GetRowHeight(), 14);
    // Its header and rows are written in UI font 0.
    ASSERT_NE(GetUIFont(0)->GetSafeHandle(), GetUIFont(1)->GetSafeHandle());
    EXPECT_EQ(reinterpret_cast<HFONT>(list->GetHeader()->SendMessage(WM_GETFONT)),
              static_cast<HFONT>(GetUIFont(0)->GetSafeHandle()));
    CString text;
    list->GetWindowText(text);
    EXPECT_STREQ(text, "Log");
    // The template's own list box stays hidden and empty.
    CWnd* box = log->GetDlgItem(IDC_LOG_LISTBOX);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->SendMessage(LB_GETCOUNT), 0);
    // The error-log button shows it.
    bar->ShowErrorLog();
    EXPECT_TRUE(log->IsWindowVisible());
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(log->GetSafeHwnd(), "authoring/app/tests/pictures/error-log-first-line.png");
}

TEST_F(DialogTest, TextsAreCutIntoRowsAtLineFeeds) {
    struct Case {
        const char* text;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"one line", {"one line"}}, {"a\nb\n", {"a", "b", ""}}, {"\n", {"", ""}}, {"", {""}},
        {"x\n\ny", {"x", "", "y"}},
    };
    for (const Case& c : cases) {
        app.log->GetList()->DeleteAllRows(TRUE);
        app.log->AddText(c.text);
        EXPECT_EQ(Rows(app.log), c.added) << c.text;
    }
}

TEST_F(DialogTest, PrintedLinesOfEveryLevelEnterTheLogUpTo501) {
    theStatusQuietFlag = 1;  // no beeps for the error lines
    for (int i = 0; i < 600; ++i) PrintStatus(("line " + std::to_string(i)).c_str(), i % 2);
    theStatusQuietFlag = 0;
    std::vector<std::string> rows = Rows(app.log);
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.front(), "line 99");
    EXPECT_EQ(rows.back(), "line 599");
    // A text of three lines at the limit keeps 501 rows, the oldest dropped.
    app.log->AddText("p\nq\nr");
    rows = Rows(app.log);
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.front(), "line 102");
    EXPECT_EQ(rows.back(), "r");
}

// Texts handed over together (a status line batch) leave the rows that
// adding them one by one leaves: the last 501 lines of old and new, in order.
TEST_F(DialogTest, TextsAddedTogetherLeaveTheRowsOfTextsAddedOneByOne) {
    auto texts = [](int count, const char* prefix) {
        std::vector<std::string> t;
        for (int i = 0; i < count; ++i) t.push_back(prefix + std::to_string(i));
        return t;
    };
    struct Case {
        int rowsBefore;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"one"}},
        {3, {"a\nb\n", "\n", "", "x\n\ny"}},
        {0, texts(600, "line ")},
        {400, texts(150, "new ")},
        {501, texts(3, "more ")},
        {10,
         [&] {
             std::vector<std::string> t = texts(499, "n ");
             t.push_back("p\nq\nr\ns");
             return t;
         }()},
        {200, {std::string(600, '\n')}},
    };
    for (const Case& c : cases) {
        CUIKEntityListCtrl* list = app.log->GetList();
        auto fill = [&] {
            list->DeleteAllRows(TRUE);
            for (int i = 0; i < c.rowsBefore; ++i) app.log->AddText(("old " + std::to_string(i)).c_str());
        };
        fill();
        for (const std::string& t : c.added) app.log->AddText(t.c_str());
        const std::vector<std::string> oneByOne = Rows(app.log);
        fill();
        app.log->AddTexts(c.added);
        EXPECT_EQ(Rows(app.log), oneByOne) << c.rowsBefore << " rows, " << c.added.size() << " texts";
    }
    // Through the status bar: a batch of printed lines ends as the lines
    // printed alone would leave the log.
    app.log->GetList()->DeleteAllRows(TRUE);
    {
        CUIKStatusBatch batch;
        for (const std::string& t : texts(700, "Object Deleted : Box ")) PrintStatus(t.c_str(), 0);
    }
    const std::vector<std::string> rows = Rows(app.log);
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.front(), "Object Deleted : Box 199");
    EXPECT_EQ(rows.back(), "Object Deleted : Box 699");
}

TEST_F(DialogTest, ClearLogLeavesOnlyItsOwnLineAndHideLogHides) {
    PrintStatus("first", 0);
    PrintStatus("second\nthird", 0);
    EXPECT_EQ(Rows(app.log).size(), 4u);
    bar->ShowErrorLog();
    // The buttons' clicks, as their windows send them.
    CWnd* clear = app.log->GetDlgItem(IDC_CLEAR_LOG);
    ASSERT_NE(clear, nullptr);
    app.log->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLEAR_LOG, BN_CLICKED),
                         reinterpret_cast<LPARAM>(clear->GetSafeHwnd()));
    EXPECT_EQ(Rows(app.log), std::vector<std::string>{"Log Cleared"});
    EXPECT_TRUE(app.log->IsWindowVisible());
    CWnd* hide = app.log->GetDlgItem(IDC_HIDE_LOG);
    app.log->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HIDE_LOG, BN_CLICKED),
                         reinterpret_cast<LPARAM>(hide->GetSafeHwnd()));
    EXPECT_FALSE(app.log->IsWindowVisible());
    // Hidden, it keeps what it holds and goes on logging.
    PrintStatus("while hidden", 0);
    EXPECT_EQ(Rows(app.log), (std::vector<std::string>{"Log Cleared", "while hidden"}));
}

TEST_F(DialogTest, TheListAndButtonsFollowTheSizeDownTo300By150) {
    ErrorLogDialog* log = app.log;
    for (SIZE size : {SIZE{700, 500}, SIZE{420, 260}}) {
        log->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        CRect client;
        log->GetClientRect(&client);
        CRect list = ChildRect(log, log->GetList());
        EXPECT_EQ(list, CRect(10, 10, client.right - 10, client.bottom - 40)) << size.cx;
        CRect clear = ChildRect(log, log->GetDlgItem(IDC_CLEAR_LOG));
        CRect hide = ChildRect(log, log->GetDlgItem(IDC_HIDE_LOG));
        EXPECT_EQ(clear.left, 40);
        EXPECT_EQ(clear.bottom, client.bottom - 10);
        EXPECT_EQ(hide.right, client.right - 40);
        EXPECT_EQ(hide.bottom, client.bottom - 10);
        // The bitmap buttons take their pictures' size.
        EXPECT_EQ(clear.Size(), CSize(63, 23));
        EXPECT_EQ(hide.Size(), CSize(63, 23));
    }
    MINMAXINFO info{};
    log->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 150);
}

// A released button shows its "up" picture, pixel for pixel.
TEST_F(DialogTest, TheButtonsShowTheirUpPictures) {
    bar->ShowErrorLog();
    const struct {
        UINT button, up, down;
    } buttons[] = {{IDC_HIDE_LOG, IDB_HIDE_LOG_UP, IDB_HIDE_LOG_DOWN},
                   {IDC_CLEAR_LOG, IDB_CLEAR_LOG_UP, IDB_CLEAR_LOG_DOWN}};
    for (const auto& b : buttons) {
        CWnd* button = app.log->GetDlgItem(b.button);
        ASSERT_NE(button, nullptr);
        button->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(WinReadWindowPixels(button->GetSafeHwnd(), &px, &w, &h));
        auto picture = [&](UINT id) {
            CBitmap bitmap;
            EXPECT_TRUE(bitmap.LoadBitmap(id)) << id;
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CBitmap* old = dc.SelectObject(&bitmap);
            std::vector<COLORREF> out;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) out.push_back(dc.GetPixel(x, y));
            dc.SelectObject(old);
            return out;
        };
        std::vector<COLORREF> shown;
        for (std::uint32_t argb : px) shown.push_back(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
        const std::vector<COLORREF> up = picture(b.up), down = picture(b.down);
        ASSERT_NE(up, down) << b.button;
        EXPECT_EQ(shown, up) << b.button;
    }
}

TEST_F(DialogTest, TheLogIsPaintedInTheSharedFrame) {
    ErrorLogDialog* log = app.log;
    bar->ShowErrorLog();
    CRect window, client;
    log->GetWindowRect(&window);
    // The whole window white first, so that what the frame leaves unpainted shows.
    HDC whole = ::GetWindowDC(log->GetSafeHwnd());
    const RECT all{0, 0, window.Width(), window.Height()};
    ::FillRect(whole, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::ReleaseDC(log->GetSafeHwnd(), whole);
    log->SendMessage(WM_NCPAINT, 1, 0);
    log->GetClientRect(&client);
    log->ClientToScreen(&client);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(log->GetSafeHwnd(), &px, &w, &h));
    auto at = [&](int x, int y) {
        std::uint32_t argb = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    };
    const int c = client.top - window.top;
    ASSERT_GT(c, 6);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);          // the caption's white frame
    EXPECT_EQ(at(w - 3, c / 2), 0x000000u);  // the caption, black
    EXPECT_EQ(at(0, h / 2), 0x000000u);      // the outer border
    EXPECT_EQ(at(w - 1, h / 2), 0x000000u);
    EXPECT_EQ(at(w / 2, h - 1), 0x000000u);
    EXPECT_EQ(at(0, c), 0xFFFFFFu) << "the row under the caption is left to the window";
    EXPECT_EQ(at(3, h / 2), 0xB0B0B0u);  // the inner border, colour 2
    EXPECT_EQ(at(w / 2, h - 3), 0xB0B0B0u);
    // The inner borders are four pixels wide on every side.
    EXPECT_EQ(at(4, h / 2), 0xB0B0B0u);
    EXPECT_EQ(at(w - 5, h / 2), 0xB0B0B0u);
    EXPECT_EQ(at(w / 2, h - 5), 0xB0B0B0u);
    // The title's white ink starts five pixels in.
    int firstInk = w;
    for (int y = 1; y < c - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (at(x, y) == 0xFFFFFFu) firstInk = std::min(firstInk, x);
    EXPECT_GE(firstInk, 5);
    EXPECT_LE(firstInk, 7);
    // On one line, centred in the caption: as much room above the ink as below.
    int top = c, bottom = -1;
    for (int y = 1; y < c - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (at(x, y) == 0xFFFFFFu) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GE(top, 5);
    EXPECT_NEAR(top + bottom, c, 3);
}
