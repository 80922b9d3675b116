// The frame-marker strip: its time line drawn at the frames' places, rows
// selected and marks toggled by clicks, the owner asked to edit a name, and
// no division when there is no time line.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/QzKeyedAnimation.h"
#include "paramui/FrameMarkerStrip.h"

namespace {

using paramui::FrameMarkerData;
using paramui::FrameMarkerRow;
using paramui::FrameMarkerStrip;

// The strip's parent, which edits row names.
class Owner : public CWnd, public paramui::FrameMarkerOwner {
public:
    void BeginRowNameEdit(int row, const RECT& cell) override {
        editedRow = row;
        editedCell = cell;
    }
    int editedRow = -1;
    RECT editedCell{};
};

class MarkerStrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 200},
                       CWnd::FromHandle(host.MainWindow()), 0);
        animation = CreateQzKeyedAnimation("anim");
        animation->SetLength(10.0f);
        animation->SetFrame(3.0f);
        for (int r = 0; r < 2; ++r) {
            std::strcpy(rows[r].name, r == 0 ? "first" : "second");
            rows[r].frameCount = 6;  // frames 0 to 5 only
            rows[r].frameFlags = marks[r];
        }
        data = FrameMarkerData{animation->GetID(), 2, rows};
    }
    void Make(int width) {
        strip.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "strip", WS_CHILD | WS_VISIBLE, RECT{0, 0, width, 101},
                       &owner, 2016);
        strip.data = &data;
    }
    void Press(int x, int y, UINT message = WM_LBUTTONDOWN) {
        strip.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y));
        strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    puitest::Host host;
    Owner owner;
    FrameMarkerStrip strip;
    QzKeyedAnimation* animation = nullptr;
    std::uint8_t marks[2][6] = {};
    FrameMarkerRow rows[2] = {};
    FrameMarkerData data{};
};

TEST_F(MarkerStrip, TicksLieTwentyPixelsApartOnA291PixelStrip) {
    Make(291);
    EXPECT_EQ(strip.FrameSpan(), 10);
    EXPECT_EQ(strip.TimelineWidth(), 200);
    EXPECT_EQ(strip.FrameX(0), 90);
    EXPECT_EQ(strip.FrameX(5), 190);
    EXPECT_EQ(strip.FrameX(10), 290);
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(strip.m_hWnd, &px, &w, &h));
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF; };
    const int y = 60;                  // below both rows
    EXPECT_EQ(at(90, y), 0x000000u);   // frame 0
    EXPECT_EQ(at(290, y), 0x000000u);  // frame 10
    EXPECT_EQ(at(190, y), 0x404040u);  // frame 5
    EXPECT_EQ(at(110, y), 0x6E6E6Eu);  // frame 1
    EXPECT_EQ(at(150, y), 0x800000u);  // the current frame, 3
    EXPECT_EQ(at(100, y), 0x808080u);  // between ticks
    EXPECT_TRUE(puitest::Looks(strip.m_hWnd, "marker-strip-no-row-selected"));
}

TEST_F(MarkerStrip, ClicksSelectThenToggleMarks) {
    Make(291);
    Press(200, 20);  // row 1, not selected: only selects
    EXPECT_EQ(strip.selectedRow, 1);
    EXPECT_EQ(marks[1][5], 0);
    Press(188, 20);  // nearest frame 5
    EXPECT_EQ(marks[1][5], 1);
    Press(192, 20);
    EXPECT_EQ(marks[1][5], 0);
    Press(250, 20);  // frame 8: beyond the row's marks
    for (std::uint8_t m : marks[1]) EXPECT_EQ(m, 0);
    Press(200, 90);  // no row there
    EXPECT_EQ(strip.selectedRow, 1);
    // A double click on the selected row's first frame is not one on its name.
    Press(90, 20, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.editedRow, -1);
    // A double click on the selected row's name asks the owner.
    Press(20, 20, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.editedRow, 1);
    EXPECT_EQ(owner.editedCell.top, 16);
    EXPECT_EQ(owner.editedCell.right, 90);
    EXPECT_EQ(owner.editedCell.bottom, 32);
    // A double click on another row selects it, and its band shows at once.
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Press(100, 8, WM_LBUTTONDBLCLK);
    EXPECT_EQ(strip.selectedRow, 0);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(strip.m_hWnd, &px, &w, &h));
    EXPECT_EQ(px[static_cast<std::size_t>(8 * w + 100)] & 0xFFFFFF, 0xACACACu);
    EXPECT_EQ(px[static_cast<std::size_t>(20 * w + 100)] & 0xFFFFFF, 0x808080u);
}

// The selected row's band is lighter; a mark on the current frame is
// filled dark red, other marks light grey; a selection past the rows left
// goes at the next paint.
TEST_F(MarkerStrip, SelectedBandAndMarksArePaintedByTheirState) {
    Make(291);
    Press(200, 20);  // selects row 1
    marks[1][1] = 1;
    marks[1][3] = 1;  // the current frame
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(strip.m_hWnd, &px, &w, &h));
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(100, 20), 0xACACACu);  // row 1's band, between ticks
    EXPECT_EQ(at(100, 8), 0x808080u);   // row 0, not selected
    EXPECT_EQ(at(109, 24), 0xC8C8C8u);  // the mark of frame 1
    EXPECT_EQ(at(149, 24), 0x800000u);  // the mark of the current frame
    EXPECT_TRUE(puitest::Looks(strip.m_hWnd, "marker-strip-second-row-marked"));
    data.rowCount = 1;
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(strip.selectedRow, -1);
}

// The row's last flag bounds the marks: the frame just past it is not the
// next row's first.
TEST_F(MarkerStrip, TheFramePastTheLastFlagIsNotMarked) {
    Make(291);
    Press(210, 4);  // selects row 0
    Press(210, 4);  // frame 6, one past the row's six flags
    for (std::uint8_t m : marks[0]) EXPECT_EQ(m, 0);
    for (std::uint8_t m : marks[1]) EXPECT_EQ(m, 0);
}

TEST_F(MarkerStrip, NoTimeLineMeansNoToggle) {
    Make(91);  // no room after the name column
    EXPECT_EQ(strip.FrameAt(95), -1);
    Press(95, 4);
    Press(95, 4);
    EXPECT_EQ(marks[0][0], 0);
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    animation->SetLength(0.0f);
    strip.MoveWindow(0, 0, 291, 101);
    EXPECT_EQ(strip.FrameSpan(), 0);
    EXPECT_EQ(strip.FrameAt(150), -1);
    Press(150, 4);
    EXPECT_EQ(marks[0][3], 0);
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Names, rows and the grey ground only: no tick, no mark, no current frame.
    marks[0][0] = 1;
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(puitest::Looks(strip.m_hWnd, "marker-strip-without-time-line"));
}

}  // namespace
