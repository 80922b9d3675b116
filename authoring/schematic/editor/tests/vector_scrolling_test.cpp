// The vector window's scrolling: scroll positions against the origin with
// the scripts' left parts hidden, the scroll-bar requests, the edge stops,
// and fast scrolling that paints what a full paint paints; bringing a node
// into view; the empty areas of a window not made.
#include <vector>

#include "SchematicFixture.h"
#include "blocks/Blocks.h"
#include "schematic/model/VParamAble.h"

namespace {

using stest::Schematic;

class VectorWindow : public Schematic {
protected:
    void SetUp() override {
        Schematic::SetUp();
        view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    }
    // Ranges of both bars: 0 .. maximum, one page.
    void Ranges(int maximum, int page) {
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE;
            si.nMin = 0;
            si.nMax = maximum;
            si.nPage = static_cast<UINT>(page);
            ::SetScrollInfo(Hwnd(), bar, &si, TRUE);
        }
    }
    VPointF Origin() { return Manager()->GetOrigin(Window()); }
    void Scrollbar(UINT message, UINT code, int position = 0) {
        ::SendMessage(Hwnd(), message, MAKEWPARAM(code, position), 0);
    }
    std::vector<COLORREF> Pixels() { return stest::SampledPixels(Hwnd()); }
};

TEST_F(VectorWindow, WithTheLeftPartsHiddenPositionZeroIsOriginX140) {
    ScriptLeftPartWidth = 0.0f;
    Ranges(1000, 200);
    VPointF o(140.0f, 0.0f);
    Window()->ScrollTo(&o, false, true);
    EXPECT_FLOAT_EQ(Window()->GetWindow()->GetHorizontalPosition(), 0.0f);
    EXPECT_FLOAT_EQ(o.x, 140.0f);
    EXPECT_FLOAT_EQ(Origin().x, 140.0f);
    Scrollbar(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_FLOAT_EQ(Origin().x, 160.0f);
    Scrollbar(WM_HSCROLL, SB_TOP);
    EXPECT_FLOAT_EQ(Origin().x, 140.0f);
    EXPECT_EQ(::GetScrollPos(Hwnd(), SB_HORZ), 0);
    // The wheel keeps the same relation.
    ::SendMessage(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    EXPECT_FLOAT_EQ(Origin().y, 40.0f);
    EXPECT_FLOAT_EQ(Origin().x, 140.0f);
}

TEST_F(VectorWindow, ScrollBarRequestsMoveByTenthsPagesAndClampedThumbs) {
    Ranges(1000, 200);
    struct Case {
        UINT code;
        int thumb;
        float expected;
    };
    const Case cases[] = {{SB_LINEDOWN, 0, 20.0f},
                          {SB_LINEDOWN, 0, 40.0f},
                          {SB_PAGEDOWN, 0, 240.0f},
                          {SB_LINEUP, 0, 220.0f},
                          {SB_PAGEUP, 0, 20.0f},
                          {SB_PAGEUP, 0, 0.0f},
                          {SB_THUMBPOSITION, 5000, 800.0f},
                          {SB_THUMBTRACK, 333, 333.0f},
                          {SB_BOTTOM, 0, 800.0f},
                          {SB_LINEDOWN, 0, 800.0f},
                          {SB_TOP, 0, 0.0f},
                          {SB_ENDSCROLL, 0, 0.0f}};
    for (const Case& c : cases) {
        if (c.code == SB_THUMBTRACK) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            ::GetScrollInfo(Hwnd(), SB_VERT, &si);
        }
        Scrollbar(WM_VSCROLL, c.code, c.thumb);
        if (c.code == SB_THUMBTRACK) continue;
        EXPECT_FLOAT_EQ(Origin().y, c.expected) << c.code;
        EXPECT_EQ(::GetScrollPos(Hwnd(), SB_VERT), static_cast<int>(c.expected)) << c.code;
    }
}

TEST_F(VectorWindow, UpwardScrollAtTheTopStops) {
    Ranges(1000, 200);
    VPointF o(0.0f, 0.0f);
    Window()->ScrollTo(&o, false, true);
    EXPECT_EQ(Window()->Scroll(0.0f, -20.0f, true, true, true), 0);
    EXPECT_EQ(Window()->Scroll(-20.0f, 0.0f, true, true, true), 0);
    EXPECT_FLOAT_EQ(Origin().y, 0.0f);
    EXPECT_EQ(Window()->Scroll(0.0f, 20.0f, true, true, true), 1);
    EXPECT_FLOAT_EQ(Origin().y, 20.0f);
    EXPECT_EQ(Window()->Scroll(0.0f, 0.0f, true, true, true), 0);
    // At the bottom a downward step with stops refuses.
    VPointF end(0.0f, 800.0f);
    Window()->ScrollTo(&end, false, true);
    EXPECT_EQ(Window()->Scroll(0.0f, 20.0f, true, true, true), 0);
}

TEST_F(VectorWindow, ScrolledPixelsEqualAFullPaint) {
    Ranges(2000, 200);
    AddGraphBehavior(scriptNode, "Box A", 180, 40, 120, 60);
    AddGraphBehavior(scriptNode, "Box B", 420, 200, 160, 80);
    Window()->Draw(nullptr, true, nullptr, false);
    // pending: part of the window holds stale pixels and waits for a paint
    // when the scroll comes; the scroll paints it as well.
    struct Case {
        float dx, dy;
        bool pending = false;
        const char* kept = nullptr;  // the frame's picture once scrolled
    };
    for (const Case& c : {Case{0, 30}, Case{45, 0}, Case{20, 25, false, "view-scrolled"}, Case{0, -15}, Case{5000, 0},
                          Case{0, 20, true}, Case{-30, 0, true}}) {
        if (c.pending) {
            Window()->Draw(nullptr, true, nullptr, false);
            const RECT waiting{220, 60, 330, 150};
            HDC dc = ::GetDC(Hwnd());
            HBRUSH stale = ::CreateSolidBrush(RGB(255, 0, 255));
            ::FillRect(dc, &waiting, stale);
            ::DeleteObject(stale);
            ::ReleaseDC(Hwnd(), dc);
            ::InvalidateRect(Hwnd(), &waiting, FALSE);
        }
        VPointF target = Origin();
        target.x += c.dx;
        target.y += c.dy;
        Window()->ScrollTo(&target, true, true);
        std::vector<COLORREF> scrolled = Pixels();
        Window()->Draw(nullptr, true, nullptr, false);
        std::vector<COLORREF> full = Pixels();
        ASSERT_EQ(scrolled.size(), full.size());
        int differ = 0;
        for (size_t i = 0; i < full.size(); ++i) differ += scrolled[i] != full[i];
        EXPECT_EQ(differ, 0) << c.dx << "," << c.dy;
        if (c.kept) {
            EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept(c.kept)));
        }
    }
}

TEST_F(VectorWindow, PositionsFromAnOriginClampToTheRange) {
    Ranges(1000, 200);
    struct Case {
        float x, y, hx, vy;
    };
    for (const Case& c : {Case{50, -30, 50, 0}, Case{3000, 900, 800, 800}, Case{0, 0, 0, 0}}) {
        VPointF got = Window()->GetWindow()->SetScrollFromOrigin(VPointF(c.x, c.y));
        EXPECT_FLOAT_EQ(Window()->GetWindow()->GetHorizontalPosition(), c.hx);
        EXPECT_FLOAT_EQ(Window()->GetWindow()->GetVerticalPosition(), c.vy);
        EXPECT_FLOAT_EQ(got.x, c.hx);
        EXPECT_FLOAT_EQ(got.y, c.vy);
    }
    // A range that fits in one page ends at -1: the position stays at 0.
    Ranges(100, 101);
    VPointF fits = Window()->GetWindow()->SetScrollFromOrigin(VPointF(0, 0));
    EXPECT_FLOAT_EQ(fits.x, 0.0f);
    EXPECT_FLOAT_EQ(fits.y, 0.0f);
    // A bar whose setting is off keeps the unclamped position.
    theSchematicSettings.verticalScrollbar = 0;
    Window()->GetWindow()->SetScrollFromOrigin(VPointF(0, -30));
    EXPECT_FLOAT_EQ(Window()->GetWindow()->GetVerticalPosition(), -30.0f);
}

// A window not made yet answers empty areas, which its callers take for
// nothing to draw or scroll.
TEST_F(VectorWindow, AWindowNotMadeAnswersEmptyAreas) {
    CUIKVectorWindow unmade;
    const RECT client = unmade.GetClientRect();
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    RECT outer{1, 2, 3, 4};
    unmade.GetWindowRect(&outer);
    EXPECT_TRUE(::IsRectEmpty(&outer) && outer.left == 0 && outer.top == 0);
    RECT asked{5, 6, 7, 8};
    EXPECT_EQ(unmade.GetClientRect(&asked), -1);
}

TEST_F(VectorWindow, ShowNodeOpensItsClosedBoxAndCentresAndSelectsIt) {
    ScriptLeftPartWidth = kScriptLeftColumn;
    VNode* outer = AddGraphBehavior(scriptNode, "Outer", 1500, 900, 400, 300);
    VNode* inner = AddGraphBehavior(outer, "Inner", 1560, 970, 100, 60);
    // A graph reaching far enough that the middle needs no clamping.
    AddGraphBehavior(scriptNode, "Far", 5000, 4000, 100, 60);
    auto* box = static_cast<VParamAble*>(outer->GetObject());
    box->Minimize(1);
    ASSERT_EQ(box->IsMinimized(), 1);
    Window()->ShowNode(inner, true);
    EXPECT_EQ(box->IsMinimized(), 0);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().IsInSelection(inner), 1);
    // The node's place, less the left parts' column, at the middle of the
    // rest of the window.
    RECT c{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &c);
    const float zoom = Manager()->GetZoom(Window());
    const VPointF at = inner->GetAbsolutePosition();
    const int w = static_cast<int>((c.right - ScriptLeftPartWidth) / 2.0f);
    const int h = c.bottom / 2;
    EXPECT_FLOAT_EQ(Origin().x, at.x - ScriptLeftPartWidth - static_cast<float>(w) / zoom);
    EXPECT_FLOAT_EQ(Origin().y, at.y - static_cast<float>(h) / zoom);
}

}  // namespace

// A pass leaves no pixel of what the bitmap held before: boxes of every kind
// (blocks, a targeted one, an open graph with a block inside, a minimized
// graph, overlapping and selected boxes) at several zooms, drawn over two
// different fillings, give the same picture.
TEST_F(VectorWindow, APassPaintsEveryPixelItShows) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 180, 30);
    AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 215, 42);  // overlapping the delayer
    QzBehavior* targeted = CreateQzBehavior("targeted");
    targeted->CreateInput("In");
    targeted->SetAsTargetable(1);
    ASSERT_EQ(targeted->UseTarget(1), QZ_OK);
    VNode* targetedNode = AddBehavior(scriptNode, targeted, 360, 30);
    VNode* open = AddGraphBehavior(scriptNode, "Open", 180, 120, 220, 120);
    AddBehavior(open, Block(zblocks::kParameterSetter), 30, 40);
    VNode* closed = AddGraphBehavior(scriptNode, "Closed", 440, 130, 160, 80);
    static_cast<VBehavior*>(closed->GetObject())->Minimize(1);
    view->GetSelection().AddToSelection(delayer, 0, 0);
    view->GetSelection().AddToSelection(targetedNode, 0, 0);
    RECT client{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &client);
    for (float zoom : {1.0f, 0.5f, 1.37f, 2.5f}) {
        Manager()->SetZoom(zoom, nullptr, Window());
        Manager()->SetOrigin(VPointF(0.0f, 0.0f), Window());
        std::vector<COLORREF> pictures[2];
        const COLORREF before[2] = {RGB(255, 0, 255), RGB(0, 255, 0)};
        for (int k = 0; k < 2; ++k) {
            vtest::Canvas canvas(client.right, client.bottom);
            canvas.Clear(before[k]);
            ASSERT_EQ(Manager()->drawObjectListInPlane(Manager()->GetElementList(0), &canvas.dc, 0, Window(), 1, 1), 0);
            // What the pass owns: the view's graph area (the window fills the rest).
            const RECT shown = Manager()->GraphToScreenRect(Window());
            for (int y = shown.top; y < shown.bottom; ++y)
                for (int x = shown.left; x < shown.right; ++x) pictures[k].push_back(canvas.At(x, y));
        }
        int differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_GT(pictures[0].size(), 10000u);
        EXPECT_EQ(differ, 0) << "zoom " << zoom;
    }
}
