// Drawing into memory contexts of the window system, read back pixel by
// pixel: the grid, control points, the starter arrow on screen and on paper,
// free shapes, and the protection a pin leaves in the clip region.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"

using vtest::App;
using vtest::Canvas;

namespace {

const COLORREF kWhite = 0xFFFFFF;

struct PrintingScope {
    PrintingScope(int fill) {
        SchematicPrintSwitches.printing = 1;
        SchematicPrintSwitches.fillShapes = fill;
    }
    ~PrintingScope() { SchematicPrintSwitches = SchematicPrintSwitchesRecord(); }
};

}  // namespace

TEST(VGridDraw, LinesEveryUnitOnePixelRightOfTheirPlaceAndNoneWhenTooClose) {
    App app;
    VGrid grid;
    grid.SetColor(GetUIColor(1));
    Canvas c(120, 60);
    grid.Draw(&c.dc, VPointF(0, 0), 1.0f, 120, 60);
    for (int x : {21, 41, 61, 81, 101}) EXPECT_EQ(c.At(x, 5), 0xC8C8C8u) << x;
    for (int y : {21, 41}) EXPECT_EQ(c.At(5, y), 0xC8C8C8u) << y;
    for (int x : {20, 22, 40, 42}) EXPECT_EQ(c.At(x, 5), kWhite) << x;
    // The lines stop before the width given, though the context is wider:
    // a line whose place is the width itself is not drawn.
    {
        Canvas wide(130, 60);
        grid.Draw(&wide.dc, VPointF(0, 0), 1.0f, 120, 60);
        EXPECT_EQ(wide.At(101, 5), 0xC8C8C8u);
        EXPECT_EQ(wide.CountNot(kWhite, 120, 0, 130, 60), 0);
    }

    c.Clear(kWhite);
    grid.Draw(&c.dc, VPointF(0, 0), 0.2f, 120, 60);
    EXPECT_EQ(c.CountNot(kWhite), 0);
    grid.Draw(&c.dc, VPointF(0, 0), 0.25f, 120, 60);
    EXPECT_GT(c.CountNot(kWhite), 0);
}

TEST(VFilledRectDraw, ControlPointsKeepTheirScreenSizeAndGrowWithZoom) {
    App app;
    auto* node = new VNode;
    auto* point = new VFilledRect;
    node->SetObject(point);
    point->SetColor(0x000000);
    node->SetPosition(VPointF(30, 30));
    struct Case {
        float zoom;
        int side;
    };
    for (const Case& k : {Case{1.0f, 4}, Case{2.0f, 8}}) {
        Canvas c(100, 100);
        node->Draw(&c.dc, VPointF(0, 0), k.zoom);
        EXPECT_EQ(c.CountNot(kWhite), k.side * k.side) << k.zoom;
        int cx = static_cast<int>(30 * k.zoom);
        EXPECT_EQ(c.At(cx - k.side / 2, cx - k.side / 2), 0u) << k.zoom;
        EXPECT_EQ(c.At(cx + k.side / 2, cx), kWhite) << k.zoom;
    }
    // The shared half size is taken in whole pixels, cut toward zero.
    VFilledRect::SetControlPointSize(1.9f);
    Canvas c(100, 100);
    node->Draw(&c.dc, VPointF(0, 0), 1.0f);
    VFilledRect::SetControlPointSize(2.0f);
    EXPECT_EQ(c.CountNot(kWhite), 4);
    node->Release();
}

TEST(VStarterDraw, ArrowFilledOnScreenAndOpenOnPaperWithoutFill) {
    App app;
    auto* node = new VNode;
    auto* starter = new VStarter;
    node->SetObject(starter);
    ASSERT_EQ(starter->Build(), 0);
    EXPECT_TRUE(starter->GetRect() == VRectF(0, 0, 30, 20));
    node->SetPosition(VPointF(10, 10));
    {
        Canvas c(60, 40);
        node->Draw(&c.dc, VPointF(0, 0), 1.0f);
        EXPECT_EQ(c.At(20, 20), 0xC8C8C8u);  // inside
        EXPECT_EQ(c.At(15, 10), 0u);         // top edge
        EXPECT_EQ(c.At(10, 20), 0u);         // closing left edge
        EXPECT_EQ(c.At(35, 20), 0xC8C8C8u);  // the point
    }
    {
        PrintingScope paper(0);
        Canvas c(60, 40);
        node->Draw(&c.dc, VPointF(0, 0), 1.0f);
        EXPECT_EQ(c.At(20, 20), kWhite);  // not filled
        EXPECT_EQ(c.At(15, 10), 0u);      // four edges drawn
        EXPECT_EQ(c.At(15, 30), 0u);
        EXPECT_EQ(c.At(10, 20), kWhite);  // the fifth, 5 -> 1, is not
    }
    {
        PrintingScope paper(1);
        Canvas c(60, 40);
        node->Draw(&c.dc, VPointF(0, 0), 1.0f);
        EXPECT_EQ(c.At(20, 20), 0xC8C8C8u);
    }
    node->Release();
}

TEST(VShapeDraw, ClosedRunsFillOpenSegmentsLineAndMissingPointsAreSkipped) {
    App app;
    VShape s;
    s.SetColor(0x000000);
    s.SetBackColor(0x00FF00);
    s.AddPoint(10, 10);
    s.AddPoint(50, 10);
    s.AddPoint(10, 50);
    s.AddPoint(70, 70);
    s.AddSegment(1, 2);
    s.AddSegment(2, 3);
    s.AddSegment(3, 1);
    s.AddSegment(3, 4);
    EXPECT_EQ(s.AddSegment(3, 4), 0);
    s.AddSegment(4, 9);  // names no point
    s.Update();
    EXPECT_EQ(s.GetOutlineCount(), 1);
    EXPECT_EQ(s.GetFirstOpenSegment(), 3);
    EXPECT_TRUE(s.GetRect() == VRectF(10, 10, 70, 70));
    Canvas c(90, 90);
    EXPECT_EQ(s.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f), 0);
    EXPECT_EQ(c.At(20, 20), 0x00FF00u);  // the filled triangle
    EXPECT_EQ(c.At(40, 60), 0u);         // on the line 3 -> 4
    EXPECT_EQ(c.At(80, 80), kWhite);     // nothing towards a missing point
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(s.Scale(2, 2), 0);
    EXPECT_TRUE(s.GetRect() == VRectF(10, 10, 70, 70));
}

// A closed outline is drawn from its first 21 points: here they make a
// triangle; the four after them, far off, are left out.
TEST(VShapeDraw, AClosedOutlineDrawsItsFirst21Points) {
    App app;
    VShape s;
    s.SetColor(0x000000);
    s.SetBackColor(0x00FF00);
    s.AddPoint(10, 10);
    for (int i = 0; i < 19; ++i) s.AddPoint(50, 10);
    s.AddPoint(10, 50);
    for (int i = 0; i < 4; ++i) s.AddPoint(80, 80);
    for (int i = 1; i <= 25; ++i) s.AddSegment(i, i % 25 + 1);
    s.Update();
    ASSERT_EQ(s.GetOutlineCount(), 1);
    ASSERT_EQ(s.GetOutline(0).size(), 25u);
    Canvas c(90, 90);
    s.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_EQ(c.At(20, 20), 0x00FF00u);
    EXPECT_EQ(c.CountNot(kWhite, 55, 55, 90, 90), 0);
}

TEST(VRectangleDraw, WidthFrameAndPrintedFill) {
    App app;
    VRectangle r;
    r.SetSize(20, 10);
    r.SetColor(0x000000);
    r.SetBackColor(0x0000FF);
    r.SetFilled(1);
    Canvas c(40, 30);
    r.Draw(&c.dc, VPointF(0, 0), VPointF(5, 5), 1.0f);
    EXPECT_EQ(c.At(5, 5), 0u);           // frame
    EXPECT_EQ(c.At(24, 10), 0u);         // one pixel inside the right edge
    EXPECT_EQ(c.At(10, 10), 0x0000FFu);  // filled
    {
        PrintingScope paper(0);
        c.Clear(kWhite);
        r.Draw(&c.dc, VPointF(0, 0), VPointF(5, 5), 1.0f);
        EXPECT_EQ(c.At(10, 10), kWhite);
        EXPECT_EQ(c.At(5, 5), 0u);
    }
    r.SetLineWidth(-1.0f);
    EXPECT_FLOAT_EQ(r.GetLineWidth(), 1.0f);
    VRectangle s;
    s.SetRect(10, 10, 30, 20);
    s.Scale(2, 3);
    EXPECT_TRUE(s.GetRect() == VRectF(10, 10, 40, 30));
}

TEST(VBehaviorIODraw, AnInputPinKeepsItsArrowFromLaterPainting) {
    App app;
    auto* node = new VNode;
    auto* pin = new VBehaviorIO(0x1000);
    node->SetObject(pin);
    pin->SetInput();
    pin->BuildShape(0);
    EXPECT_TRUE(pin->GetRect() == VRectF(15, 0, 23, 20));
    // Apart on the two axes, so that neither coordinate stands for the other.
    node->SetPosition(VPointF(10, 6));
    Canvas c(120, 100);
    node->Draw(&c.dc, VPointF(0, 0), 2.0f);
    const COLORREF kPaint = 0x00FF00;
    c.dc.FillSolidRect(0, 0, 120, 100, kPaint);
    // (2p.x + 34, 2p.y + 14, 2p.x + 42, 2p.y + 28) with p = (10, 6).
    EXPECT_EQ(c.CountNot(kPaint, 54, 26, 62, 40), 8 * 14);
    EXPECT_EQ(c.CountNot(kPaint, 0, 0, 120, 100), 8 * 14);
    // The stub follows the link count.
    pin->IncrementLinkCount();
    pin->IncrementLinkCount();
    pin->DecrementLinkCount();
    EXPECT_EQ(pin->GetLinkCount(), 1);
    auto* arrow = static_cast<VShape*>(pin->FindChildById(VLID_IOSHAPE)->GetObject());
    EXPECT_TRUE(arrow->HasSegment(6, 7));
    pin->DecrementLinkCount();
    EXPECT_FALSE(arrow->HasSegment(6, 7));
    node->Release();
}

// The pins' link ends are kept from later painting: a band under an output
// pin's arrow on the side it faces, the square between a target pin's two
// squares.
TEST(VParamPinDraw, OutputAndTargetPinsKeepTheirLinkEndsFromLaterPainting) {
    App app;
    struct Case {
        const char* what;
        bool target;
        int orientation;
        RECT kept;  // at zoom 2 with the pin at (10, 10)
    };
    // Output: (7, 1, 14, 5) or (7, 15, 14, 19) past the position; target:
    // (7, 12, 13, 18).
    const Case cases[] = {
        {"output facing up", false, 0, {34, 22, 48, 30}},
        {"output at the bottom", false, 1, {34, 50, 48, 58}},
        {"target", true, 0, {34, 44, 46, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* node = new VNode;
        VParamPin* pin =
            c.target ? static_cast<VParamPin*>(new VParamTarget(96)) : static_cast<VParamPin*>(new VParamOut(0x4000));
        node->SetObject(pin);
        pin->BuildShape(c.orientation);
        node->SetPosition(VPointF(10, 10));
        Canvas canvas(120, 100);
        node->Draw(&canvas.dc, VPointF(0, 0), 2.0f);
        const COLORREF kPaint = 0x00FF00;
        canvas.dc.FillSolidRect(0, 0, 120, 100, kPaint);
        const int area = (c.kept.right - c.kept.left) * (c.kept.bottom - c.kept.top);
        EXPECT_EQ(canvas.CountNot(kPaint, c.kept.left, c.kept.top, c.kept.right, c.kept.bottom), area);
        EXPECT_EQ(canvas.CountNot(kPaint, 0, 0, 120, 100), area);
        node->Release();
    }
}
