// ZelkTrackCtrl: the mouse turned into notifications, selection by click,
// the name editor's report and colours, and painting.
#include <string>

#include "controls/ZelkTrackCtrl.h"
#include "ctl_helpers.h"

namespace {

struct TrackMouse : ::testing::Test {
    ctl::Host host{400, 300};
    ZelkTrackCtrl track;
    int splitRight = 0;

    void SetUp() override {
        host.recordSize = [](const NMHDR&) { return sizeof(ZELKTRACKNMHDR); };
        ASSERT_TRUE(track.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 210), &host, 77));
        int a = track.AddItem("alpha", nullptr);
        for (const char* n : {"s0", "s1", "s2"}) track.AddSubItem(a, n, nullptr);
        int b = track.AddItem("beta", nullptr);
        track.AddSubItem(b, "t0", nullptr);
        // Rows: alpha 0..60, beta 60..80; nothing below.
        CRect bar;
        track.GetSplitBar()->GetWindowRect(&bar);
        track.ScreenToClient(&bar);
        splitRight = bar.right;
    }
    HWND T() const { return track.m_hWnd; }
    std::vector<ZELKTRACKNMHDR> Records() const {
        std::vector<ZELKTRACKNMHDR> out;
        for (const ctl::Note& n : host.notes) out.push_back(n.As<ZELKTRACKNMHDR>());
        return out;
    }
    // A press, a path of moves handled one by one, and the release at the end.
    void Drag(int button, POINT from, const std::vector<POINT>& path) {
        ctl::MoveTo(T(), from.x, from.y);
        ctl::Button(T(), from.x, from.y, button, true);
        for (POINT p : path) ctl::MoveTo(T(), p.x, p.y);
        POINT end = path.empty() ? from : path.back();
        ctl::Button(T(), end.x, end.y, button, false);
    }
};

}  // namespace

TEST_F(TrackMouse, AClickReportsTheHitInTrackCoordinates) {
    track.SetSubItemHOffset(25);
    struct Case {
        int button;
        POINT at;
        UINT code;
        int item, sub, trackY;
    } cases[] = {
        {ctl::kLeft, {200, 30}, 1, 0, 1, 30},
        {ctl::kMiddle, {220, 65}, 2, 1, 0, 5},
        {ctl::kRight, {160, 45}, 3, 0, 2, 45},
        {ctl::kLeft, {100, 150}, 1, -1, -1, 150},  // below the rows
        {ctl::kLeft, {200, 70}, 1, 1, 0, 10},
        {ctl::kLeft, {100, 70}, 1, 1, -1, 10},  // left of beta's sub-item name: no sub-item
    };
    for (const Case& c : cases) {
        host.notes.clear();
        ctl::Click(T(), c.at.x, c.at.y, c.button);
        ASSERT_EQ(host.Codes(), std::vector<UINT>{c.code}) << c.at.x << "," << c.at.y;
        ZELKTRACKNMHDR r = Records()[0];
        EXPECT_EQ(host.notes[0].wParam, 77u);
        EXPECT_EQ(r.hdr.hwndFrom, T());
        EXPECT_EQ(r.hdr.idFrom, 77u);
        EXPECT_EQ(r.item, c.item);
        EXPECT_EQ(r.subItem, c.sub);
        EXPECT_EQ(r.pointX, c.at.x);
        EXPECT_EQ(r.pointY, c.at.y);
        EXPECT_EQ(r.trackX, c.at.x - splitRight + 25);
        EXPECT_EQ(r.trackY, c.trackY);
    }
}

TEST_F(TrackMouse, DragSequencesPerButton) {
    struct Case {
        int button;
        LRESULT beginAnswer;
        std::vector<UINT> codes;
    } cases[] = {
        {ctl::kLeft, 1, {7, 8, 8, 9}},      {ctl::kMiddle, 1, {10, 11, 11, 12}},
        {ctl::kRight, 1, {13, 14, 14, 15}}, {ctl::kLeft, 0, {7, 1}},  // a refused drag ends as a click
        {ctl::kMiddle, 0, {10, 2}},         {ctl::kRight, -1, {13, 3}},
    };
    for (const Case& c : cases) {
        host.notes.clear();
        host.answer = [&](const NMHDR& h) -> LRESULT {
            return (h.code == 7 || h.code == 10 || h.code == 13) ? c.beginAnswer : 0;
        };
        // Within the drag threshold first: nothing yet.
        Drag(c.button, {200, 30}, {{203, 33}, {230, 30}, {240, 35}, {250, 40}});
        EXPECT_EQ(host.Codes(), c.codes) << "button " << c.button << " answer " << c.beginAnswer;
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // The end of a drag reports where the mouse let go.
    ZELKTRACKNMHDR end = Records().back();
    EXPECT_EQ(end.pointX, 250);
    EXPECT_EQ(end.trackY, 40);
}

// A drag begins where the button went down, however far the first move
// that passes the threshold lies from it; the moves after report their own
// places.
TEST_F(TrackMouse, ADragBeginsWhereTheButtonWentDown) {
    host.answer = [](const NMHDR& h) -> LRESULT { return h.code == 7 ? 1 : 0; };
    Drag(ctl::kLeft, {200, 30}, {{260, 70}, {270, 72}});
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{7, 8, 9}));
    const std::vector<ZELKTRACKNMHDR> r = Records();
    EXPECT_EQ(r[0].pointX, 200);
    EXPECT_EQ(r[0].pointY, 30);
    EXPECT_EQ(r[0].item, 0) << "alpha lies under the press";
    EXPECT_EQ(r[0].subItem, 1);
    EXPECT_EQ(r[0].trackX, 200 - splitRight);
    EXPECT_EQ(r[1].pointX, 270);
    EXPECT_EQ(r[1].item, 1);
}

TEST_F(TrackMouse, ADoubleClickReportsClickThenDoubleClick) {
    ctl::MoveTo(T(), 200, 30);
    for (int i = 0; i < 2; ++i) {
        ctl::Button(T(), 200, 30, ctl::kLeft, true);
        ctl::Button(T(), 200, 30, ctl::kLeft, false);
    }
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{1, 4}));
    // On the name it also toggles the expansion.
    host.notes.clear();
    CRect row;
    track.HitTest(CPoint(20, 5), nullptr, nullptr, &row);
    ASSERT_EQ(row.Height(), 60);
    track.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5));
    EXPECT_EQ(host.Codes(), std::vector<UINT>{4});
    track.HitTest(CPoint(20, 5), nullptr, nullptr, &row);
    EXPECT_EQ(row.Height(), 20);
    EXPECT_EQ(::GetFocus(), T());
}

TEST_F(TrackMouse, ClicksSelectAndTakeTheFocus) {
    // Selection shows as a line under the name; read it from the pixels.
    track.SetTextColor(RGB(0, 0, 0xFF));
    auto underlined = [&](int rowTop) {
        ctl::Paint(host.m_hWnd);
        ctl::Shot shot(T());
        for (int y = rowTop + 2; y < rowTop + 19; ++y) {  // the name's line, above any row end
            int run = 0, longest = 0;
            for (int x = 15; x < 60; ++x) {
                run = shot.At(x, y) == RGB(0, 0, 0xFF) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest >= 20) return true;  // a solid line under the name
        }
        return false;
    };
    EXPECT_FALSE(underlined(0));
    ctl::Click(T(), 20, 10);  // alpha's name
    EXPECT_EQ(::GetFocus(), T());
    EXPECT_TRUE(underlined(0));
    EXPECT_LOOKS(T(), "track-alpha-selected");
    EXPECT_FALSE(underlined(60));
    ctl::Click(T(), 20, 70);  // beta's name: alpha is deselected
    EXPECT_FALSE(underlined(0));
    EXPECT_TRUE(underlined(60));
    WinInjectKey(VK_CONTROL, true);
    ctl::Click(T(), 20, 10);  // with Ctrl both stay
    WinInjectKey(VK_CONTROL, false);
    ctl::Pump();
    EXPECT_TRUE(underlined(0));
    EXPECT_TRUE(underlined(60));
    EXPECT_LOOKS(T(), "track-both-selected");
    UINT part = 0;
    int sub = -5;
    EXPECT_EQ(track.HitTest(CPoint(track.GetSplitBarPosition() - 3, 30), &part, &sub, nullptr), 0);
    EXPECT_EQ(part, ZelkTrackCtrl::kPartSubItemName);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(track.HitTest(CPoint(track.GetSplitBarPosition() - 60, 30), &part, &sub, nullptr), 0);
    EXPECT_EQ(part, ZelkTrackCtrl::kPartNone);
    EXPECT_EQ(sub, -1);
}

TEST_F(TrackMouse, TheNameEditorReportsLosingTheFocus) {
    CWnd* editor = track.GetDlgItem(ZelkTrackCtrl::kNameEditId);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->IsWindowVisible());
    struct Case {
        std::function<void()> start;
        int item, sub;
    } cases[] = {
        {[&] { track.EditItemName(1); }, 1, -1},
        {[&] { track.EditSubItemName(0, 2); }, 0, 2},
        {[&] { track.EditItemName(1); }, 1, -1},  // after a sub-item's, the item's own name
    };
    for (const Case& c : cases) {
        host.notes.clear();
        c.start();
        // The host places the editor, shows it and gives it the focus.
        editor->MoveWindow(40, 62, 80, 16);
        editor->ShowWindow(SW_SHOW);
        editor->SetFocus();
        EXPECT_TRUE(host.notes.empty());
        host.SetFocus();
        ASSERT_EQ(host.Codes(), std::vector<UINT>{19});
        EXPECT_EQ(host.notes[0].wParam, 0u);
        ZELKTRACKNMHDR r = Records()[0];
        EXPECT_EQ(r.hdr.hwndFrom, T());
        EXPECT_EQ(r.item, c.item);
        EXPECT_EQ(r.subItem, c.sub);
        EXPECT_FALSE(editor->IsWindowVisible());
    }
}

TEST_F(TrackMouse, TheNameEditorIsColouredDarkerThanTheControl) {
    CWnd* editor = track.GetDlgItem(ZelkTrackCtrl::kNameEditId);
    track.SetTextColor(RGB(0xFF, 0, 0));
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    LRESULT brush = track.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC),
                                      reinterpret_cast<LPARAM>(editor->m_hWnd));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(track.GetControlBrush()->GetSafeHandle()));
    EXPECT_EQ(dc.GetTextColor(), RGB(0xFF, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), 0x737373u);  // 0x80 x 0.9
    track.SetBackColor(RGB(200, 100, 10));
    track.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(editor->m_hWnd));
    EXPECT_EQ(dc.GetBkColor(), RGB(180, 90, 9));
    // Shown, the editor fills with the control's brush.
    editor->MoveWindow(40, 62, 80, 16);
    editor->ShowWindow(SW_SHOW);
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(editor->m_hWnd).At(70, 8), 0x808080u);
    EXPECT_LOOKS(editor->m_hWnd, "track-name-editor");
}

TEST_F(TrackMouse, PaintingPanesGlyphsAndBands) {
    struct Call {
        int item, sub;
        RECT band;
    };
    static std::vector<Call> calls;
    calls.clear();
    auto draw = [](ZelkTrackCtrl*, int item, int sub, CDC* dc, RECT band, void*) {
        calls.push_back(Call{item, sub, band});
        // Fills far more than its band: the clip keeps it in.
        CRect everything(-1000, -1000, 1000, 1000);
        dc->FillSolidRect(&everything, item == 0 ? RGB(0xFF, 0, 0) : RGB(0, 0xFF, 0));
    };
    int own = 0;
    auto special = [](ZelkTrackCtrl*, int, int, CDC* dc, RECT band, void* data) {
        *static_cast<int*>(data) += 1;
        dc->FillSolidRect(&band, RGB(0, 0, 0xFF));
    };
    track.SetSubItemDefaultDrawFunction(draw, nullptr);
    track.SetSubItemDrawFunction(0, 2, special, &own);
    track.SetTextColor(RGB(0, 0, 0));
    track.Expand(1, ZelkTrackCtrl::kCollapse | ZelkTrackCtrl::kExpandRelayout);
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(T());
    const int split = track.GetSplitBarPosition();
    EXPECT_LOOKS(T(), "track-panes-glyphs-and-bands");

    // Alpha's two plain bands, then its special one; collapsed beta has none.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].item, 0);
    EXPECT_EQ(calls[1].sub, 1);
    EXPECT_EQ(CRect(calls[1].band), CRect(splitRight, 20, 298, 40));
    EXPECT_EQ(own, 1);
    EXPECT_EQ(shot.At(200, 10), RGB(0xFF, 0, 0));
    EXPECT_EQ(shot.At(200, 45), RGB(0, 0, 0xFF));
    EXPECT_EQ(shot.At(200, 70), 0x808080u);                     // collapsed: the back colour
    EXPECT_EQ(shot.At(200, 150), 0x808080u);                    // below the rows
    EXPECT_EQ(shot.At(split + 1, 100), RGB(0x40, 0x40, 0x40));  // the split bar keeps its own colour
    // Expanded glyph: a downward triangle from x 2 at row h/2 - 1.
    EXPECT_EQ(shot.RowsOf(2, 0, 20, 0), std::vector<int>{9});
    EXPECT_EQ(shot.RowsOf(5, 0, 20, 0), (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(shot.RowsOf(6, 0, 20, 0), (std::vector<int>{9, 10, 11}));  // the fourth line is one pixel: nothing below
    EXPECT_EQ(shot.RowsOf(9, 0, 20, 0), std::vector<int>{});
    // Collapsed glyph: a rightward triangle whose first column is x 7.
    // (and the collapsed row's line along its bottom)
    EXPECT_EQ(shot.RowsOf(7, 60, 80, 0), (std::vector<int>{67, 68, 69, 70, 71, 72, 73, 79}));
    EXPECT_EQ(shot.RowsOf(10, 60, 80, 0), (std::vector<int>{70, 79}));
    // Row ends: a line above the end of alpha's last sub-item line, and along beta's bottom.
    EXPECT_EQ(shot.At(split - 1, 59), 0u);
    EXPECT_EQ(shot.At(split - 1, 79), 0u);
    EXPECT_EQ(shot.At(split - 1, 81), 0x808080u);
}

// The focus rectangle's dots on the control's grey, in one column of a row's first line.
static bool FocusDotsAt(const ctl::Shot& shot, int x, int rowTop) {
    for (int y = rowTop; y < rowTop + 20; ++y)
        if (shot.At(x, y) == 0x7F7F7Fu) return true;
    return false;
}

TEST_F(TrackMouse, TheCurrentNameCarriesTheFocus) {
    const int nameFocusX = 15 - 1;  // one pixel left of the name, 3h/4 in
    auto shot = [&] {
        ctl::Paint(host.m_hWnd);
        return ctl::Shot(T());
    };
    ctl::Click(T(), track.GetSplitBarPosition() - 3, 30);  // s1's name: the pair is current
    EXPECT_FALSE(FocusDotsAt(shot(), nameFocusX, 0));
    ctl::ForgetClicks(host.m_hWnd);
    ctl::Click(T(), 20, 70);  // beta's name: current, with no current sub-item
    ASSERT_EQ(::GetFocus(), T());
    EXPECT_TRUE(FocusDotsAt(shot(), nameFocusX, 60));
    EXPECT_FALSE(FocusDotsAt(shot(), nameFocusX, 0));
    EXPECT_LOOKS(T(), "track-beta-current");
    // The frame starts one pixel below the name's top: the row top itself is untouched.
    EXPECT_EQ(shot().At(nameFocusX, 60), 0x808080u);
    // Removing the current item makes the one before it current.
    track.RemoveItem(1);
    EXPECT_TRUE(FocusDotsAt(shot(), nameFocusX, 0));
}

// Removing the current item leaves one current: the item before it, or the
// new first item when the first was removed.
TEST_F(TrackMouse, RemovingTheCurrentItemLeavesAnItemCurrent) {
    const int nameFocusX = 15 - 1;
    const struct {
        const char* what;
        int current;  // the item whose name is clicked, then removed
    } cases[] = {{"the second", 1}, {"the first", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        track.DeleteAllItem();
        for (const char* name : {"alpha", "beta", "gamma"}) track.AddItem(name, nullptr);
        ctl::Click(T(), 20, 20 * c.current + 5);  // rows of 20 pixels, no sub-items
        ctl::ForgetClicks(host.m_hWnd);
        ASSERT_EQ(::GetFocus(), T());
        track.RemoveItem(c.current);
        ctl::Paint(host.m_hWnd);
        const ctl::Shot shot(T());
        EXPECT_TRUE(FocusDotsAt(shot, nameFocusX, 0)) << "the first row carries the focus";
        EXPECT_FALSE(FocusDotsAt(shot, nameFocusX, 20));
    }
}

// A click on a sub-item's name makes its item and it the current pair,
// whichever item was current before: the name carries the focus frame.
TEST_F(TrackMouse, AClickOnASubItemNameMakesThePairCurrent) {
    ctl::Click(T(), 20, 70);  // beta's name: beta current
    ctl::ForgetClicks(host.m_hWnd);
    ctl::Click(T(), track.GetSplitBarPosition() - 3, 30);  // alpha's s1
    ASSERT_EQ(::GetFocus(), T());
    ctl::Paint(host.m_hWnd);
    EXPECT_LOOKS(T(), "track-alpha-s1-current");
}

TEST_F(TrackMouse, HitTestPartsAndTheirEdges) {
    CClientDC dc(&track);
    const int s1 = dc.GetTextExtent("s1", 2).cx;
    const int name = dc.GetTextExtent("alpha", 5).cx;
    const int split = track.GetSplitBarPosition();
    struct Case {
        POINT at;
        UINT part;
        int sub;
    } cases[] = {
        {{0, 5}, ZelkTrackCtrl::kPartGlyph, -1},
        {{19, 19}, ZelkTrackCtrl::kPartGlyph, -1},  // the glyph box is h wide and h high
        {{15 + name - 1, 5}, ZelkTrackCtrl::kPartName, -1},
        {{15 + name, 5}, ZelkTrackCtrl::kPartNone, -1},
        {{5, 25}, ZelkTrackCtrl::kPartNone, -1},  // below the first line: no glyph
        {{split - s1, 30}, ZelkTrackCtrl::kPartSubItemName, 1},
        {{split - s1 - 1, 30}, ZelkTrackCtrl::kPartNone, -1},
        {{split - 1, 45}, ZelkTrackCtrl::kPartSubItemName, 2},
        {{split + 1, 45}, ZelkTrackCtrl::kPartNone, -1},  // on the split bar
        {{splitRight, 45}, ZelkTrackCtrl::kPartTrack, 2},
        {{297, 65}, ZelkTrackCtrl::kPartTrack, 0},
    };
    for (const Case& c : cases) {
        UINT part = 99;
        int sub = 99;
        EXPECT_GE(track.HitTest(c.at, &part, &sub, nullptr), 0) << c.at.x << "," << c.at.y;
        EXPECT_EQ(part, c.part) << c.at.x << "," << c.at.y;
        EXPECT_EQ(sub, c.sub) << c.at.x << "," << c.at.y;
    }
}

TEST_F(TrackMouse, TwoButtonsDragAsTheLeftOne) {
    host.answer = [](const NMHDR& h) -> LRESULT { return h.code == 7 || h.code == 10 ? 1 : 0; };
    ctl::MoveTo(T(), 200, 30);
    ctl::Button(T(), 200, 30, ctl::kMiddle, true);
    ctl::Button(T(), 200, 30, ctl::kLeft, true);
    ctl::MoveTo(T(), 240, 60);
    ctl::Button(T(), 240, 60, ctl::kLeft, false);
    ctl::Button(T(), 240, 60, ctl::kMiddle, false);
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes[0].code, 7u);
}

TEST_F(TrackMouse, NamesSitBesideTheGlyphAndAgainstTheSplitBar) {
    track.SetTextColor(RGB(0, 0, 0xFF));
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(T());
    EXPECT_LOOKS(T(), "track-names-in-blue");
    const int split = track.GetSplitBarPosition();
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (shot.At(x, y) == RGB(0, 0, 0xFF)) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(15, 19, 1, 19)) << "the item name starts 3h/4 in";
    EXPECT_FALSE(inkIn(11, 15, 1, 19));
    EXPECT_TRUE(inkIn(split - 14, split - 10, 1, 58)) << "sub-item names end h/2 left of the bar";
    EXPECT_FALSE(inkIn(split - 10, split, 1, 58));
}
