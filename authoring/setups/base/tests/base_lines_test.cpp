// Committed transform edits, as the edits send them, on a 2-wide box.
#include <cmath>

#include "SetupFixture.h"
#include "SetupPictures.h"
#include "TestSetup.h"
#include "setups/base/SetupAttributePage.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winguicount.h"
#include "win/winscroll.h"

using namespace setuptest;

namespace {

class BaseLines : public OwnSetupOnBox {
protected:
    void Start(DWORD flags = 0x27, int width = 700, int height = 360) {
        StartOnBox(flags, width, height);
        Open(editor, box);
        page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
    }
    WyVector Scale() {
        WyVector s;
        box->GetScale(&s);
        return s;
    }
    CUIKWindow* page = nullptr;
};

TEST_F(BaseLines, RefusedScalesShowTheOldValue) {
    Start();
    struct Case {
        const char* typed;
        const char* shown;
        float x;
    };
    const Case cases[] = {
        {"0", "1.0000", 1.0f}, {"-2", "1.0000", 1.0f}, {"3", "3.0000", 3.0f}, {"abc", "3.0000", 3.0f}};
    for (const Case& c : cases) {
        Commit(page, 36, c.typed);
        EXPECT_EQ(Text(page, 36), c.shown) << c.typed;
        EXPECT_FLOAT_EQ(Scale().x, c.x) << c.typed;
    }
    EXPECT_EQ(Text(page, 45), "6.0000") << "world size follows the scale";
}

TEST_F(BaseLines, WorldSizeSetsTheScaleAndKeepsAFlatAxis) {
    Start();
    Commit(page, 45, "4");
    EXPECT_FLOAT_EQ(Scale().x, 2.0f);
    EXPECT_EQ(Text(page, 36), "2.0000");
    EXPECT_EQ(Text(page, 45), "4.0000");
    Commit(page, 46, "0");
    EXPECT_FLOAT_EQ(Scale().y, 1.0f);
    EXPECT_EQ(Text(page, 46), "2.0000");
    // A flat mesh: its Z size is 0, a world size there keeps the scale.
    QzMesh* flat = box->GetCurrentMesh();
    for (int i = 0; i < flat->GetVertexCount(); ++i) {
        WyVector p;
        flat->GetVertexPosition(i, &p);
        p.z = 0.0f;
        flat->SetVertexPosition(i, &p);
    }
    Commit(page, 47, "5");
    EXPECT_TRUE(std::isfinite(Scale().z));
    EXPECT_FLOAT_EQ(Scale().z, 1.0f);
    EXPECT_EQ(Text(page, 47), "0.0000");
}

TEST_F(BaseLines, OrientationStartsFromTheCachedAnglesAndKeepsTheScale) {
    Start();
    Commit(page, 36, "3");
    Commit(page, 31, "90");
    float x = 0, y = 0, z = 0;
    view->GetCachedAngles(&x, &y, &z);
    EXPECT_EQ(x, 1.5707964f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(Scale().x, 3.0f);
    EXPECT_NEAR(Scale().y, 1.0f, 1e-5f);
    EXPECT_EQ(Text(page, 31), "90.0000");
    WyMatrix m;
    box->GetWorldMatrix(m);
    // X turned a quarter: the Y axis now points along Z.
    EXPECT_NEAR(m[1][2] * m[1][2], 1.0f, 1e-4f);
    // ...and the direction along Y, not X.
    EXPECT_NEAR(m[2][0], 0.0f, 1e-4f);
    EXPECT_NEAR(m[2][1] * m[2][1], 1.0f, 1e-4f);
    // Opened again, the page reads the angles back from the entity.
    Open(editor, box);
    EXPECT_EQ(Text(page, 31), "90.0000");
    // Turned back an eighth by the engine, the page reads the new X angle.
    box->Rotate(1.0f, 0.0f, 0.0f, -0.7853982f);
    Open(editor, box);
    EXPECT_EQ(Text(page, 31), "45.0000");
    // Turned about Z alone, the page shows the turn in the third angle.
    WyMatrix turn;
    Wy3DMatrixFromEulerAngles(&turn, 0.0f, 0.0f, 0.5f);
    WyVector dir = turn.GetRow(2), up = turn.GetRow(1), right = turn.GetRow(0);
    box->SetOrientation(&dir, &up, &right);
    Open(editor, box);
    EXPECT_EQ(Text(page, 31), "0.0000");
    EXPECT_EQ(Text(page, 33), "28.6479");
}

// Built again after another page, page 0 has no blank box left over any
// group: each group's eraser is only shown while it wipes the group away.
TEST_F(BaseLines, ThePageBuiltAgainLeavesNoGroupCovered) {
    Start();
    for (int tab : {kPageAttribute, kPageParameter})
        view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(tab), 0);
    page = view->GetPageWindow();
    ASSERT_NE(page, nullptr);
    for (const char* eraser : {"Position Box", "Orientation Box", "Scale Box", "Second Object Pos Box"}) {
        CUIKGraphicItem* cover = page->GetGraphicItem(eraser, 15);
        ASSERT_NE(cover, nullptr) << eraser;
        EXPECT_TRUE(cover->IsHidden()) << eraser;
    }
}

TEST_F(BaseLines, PositionEditsMoveInTheWorldAndTextGivesZero) {
    Start();
    struct Case {
        UINT id;
        const char* typed;
        WyVector expected;
    };
    const Case cases[] = {{28, "5", {5, 2, 3}}, {29, "abc", {5, 0, 3}}, {30, "-1.5", {5, 0, -1.5f}}};
    for (const Case& c : cases) {
        Commit(page, c.id, c.typed);
        WyVector p;
        box->GetPosition(&p);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.typed;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.typed;
        EXPECT_FLOAT_EQ(p.z, c.expected.z) << c.typed;
    }
    EXPECT_EQ(Text(page, 29), "0.0000");
}

// The viewed object's lines move the viewed object; the edited one stays.
TEST_F(BaseLines, ViewedObjectEditsMoveOnlyTheViewedObject) {
    StartOnBox(0x09);
    Qz3dEntity* other = Cube("Other", 1.0f, WyVector(7.0f, 8.0f, 9.0f));
    Open(editor, box, other);
    page = view->GetPageWindow();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Text(page, 42), "8.0000");
    Commit(page, 42, "6");
    WyVector p;
    other->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
    box->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 2.0f) << "the edited object stays";
    EXPECT_EQ(Text(page, 42), "6.0000");
}

// Text that reads as no number a float holds gives 0 as other text does:
// the box stays where it can be drawn, turned and scaled by numbers.
TEST_F(BaseLines, TextThatReadsAsNoFiniteNumberGivesZeroToo) {
    Start();
    Commit(page, 28, "4");
    const struct {
        UINT id;
        const char* typed;
    } cases[] = {{28, "nan"}, {29, "inf"}, {30, "-1e39"}, {31, "nan"}, {36, "nan"}, {45, "inf"}};
    for (const auto& c : cases) Commit(page, c.id, c.typed);
    WyVector p;
    box->GetPosition(&p);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(Text(page, 28), "0.0000");
    EXPECT_FLOAT_EQ(Scale().x, 1.0f) << "a scale of 0 is refused";
    EXPECT_EQ(Text(page, 36), "1.0000");
    WyMatrix m;
    box->GetWorldMatrix(m);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(m[r][k])) << r << " " << k;
}

TEST_F(BaseLines, SetAsUnitBakesTheScaleIntoTheMesh) {
    Start(0x07);
    Commit(page, 36, "2");
    Click(page, kIdSetAsUnit);
    EXPECT_FLOAT_EQ(Scale().x, 1.0f);
    EXPECT_EQ(Text(page, 36), "1.0000");
    WyBbox b;
    box->GetBoundingBox(&b, 1);
    EXPECT_FLOAT_EQ(b.Max.x - b.Min.x, 4.0f);
}

TEST_F(BaseLines, LineDownMovesATenthOfTheVisibleHeight) {
    // 95 pixels of page visible (the view is 21 + 95 high); the page is narrow
    // enough to need no horizontal bar.
    Start(0x27, 200, 21 + 95);
    view->SetPageSize(0, 100, 1000);
    view->LayoutLines();
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(parent, SB_VERT, &si));
    ASSERT_EQ(si.nPage, 95u);
    struct Case {
        int from;
        int to;
    };
    for (const Case& c : {Case{0, 9}, Case{1, 10}}) {
        ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.from), 0);
        ASSERT_EQ(view->GetVerticalOffset(), c.from);
        ::SendMessage(parent, WM_VSCROLL, SB_LINEDOWN, 0);
        EXPECT_EQ(view->GetVerticalOffset(), c.to) << c.from;
        RECT r;
        view->GetPageWindow()->GetWindowRect(&r);
        POINT origin{r.left, r.top};
        ::ScreenToClient(parent, &origin);
        EXPECT_EQ(origin.y, -c.to);
    }
    // Up a tenth is truncated too: 10 - 9.5 gives 0, 11 - 9.5 gives 1.
    for (const Case& c : {Case{10, 0}, Case{11, 1}}) {
        ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.from), 0);
        ::SendMessage(parent, WM_VSCROLL, SB_LINEUP, 0);
        EXPECT_EQ(view->GetVerticalOffset(), c.to) << c.from;
    }
    // A page moves by the whole visible height, not below 0.
    struct PageCase {
        int from;
        UINT code;
        int to;
    };
    for (const PageCase& c :
         {PageCase{100, SB_PAGEDOWN, 195}, PageCase{195, SB_PAGEUP, 100}, PageCase{50, SB_PAGEUP, 0}}) {
        ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.from), 0);
        ::SendMessage(parent, WM_VSCROLL, c.code, 0);
        EXPECT_EQ(view->GetVerticalOffset(), c.to) << c.from << " " << c.code;
    }
    ::SendMessage(parent, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(view->GetVerticalOffset(), 1000 - 95);
    ::SendMessage(parent, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(view->GetVerticalOffset(), 1000 - 95) << "kept within the range";
    // A slider's horizontal report does not scroll the page.
    ::SendMessage(parent, WM_HSCROLL, SB_LINEDOWN, 1);
    EXPECT_EQ(view->GetHorizontalOffset(), 0);
}

// The page parent's own horizontal bar (lParam 0) scrolls a wide page; a
// slider's report (its window as lParam) leaves it where it is.
TEST_F(BaseLines, TheHorizontalBarScrollsAWidePageAndASliderDoesNot) {
    Start(0x27, 200, 21 + 95);
    view->SetPageSize(0, 1000, 100);
    view->LayoutLines();
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(parent, SB_HORZ, &si));
    ASSERT_GT(si.nPage, 10u);
    const int tenth = static_cast<int>(si.nPage / 10.0);
    ::SendMessage(parent, WM_HSCROLL, SB_LINEDOWN, 1);
    EXPECT_EQ(view->GetHorizontalOffset(), 0);
    ::SendMessage(parent, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view->GetHorizontalOffset(), tenth);
    ::SendMessage(parent, WM_HSCROLL, SB_PAGEDOWN, 1);
    EXPECT_EQ(view->GetHorizontalOffset(), tenth);
    RECT r;
    view->GetPageWindow()->GetWindowRect(&r);
    POINT origin{r.left, r.top};
    ::ScreenToClient(parent, &origin);
    EXPECT_EQ(origin.x, -tenth);
}

// Dragging the page moves it with the hand: pulling it up shows what lies
// below it.
TEST_F(BaseLines, DraggingThePageScrollsItWithTheMouse) {
    Start(0x27, 200, 21 + 95);
    view->SetPageSize(0, 100, 1000);
    view->LayoutLines();
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100), 0);
    ASSERT_EQ(view->GetVerticalOffset(), 100);
    POINT at{50, 60};
    ::ClientToScreen(parent, &at);
    ::SetCursorPos(at.x, at.y);
    view->GetPageWindow()->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(::GetCapture(), parent);
    struct Step {
        int dy;
        int offset;
    };
    for (const Step& s : {Step{-30, 130}, Step{+10, 120}, Step{+200, 0}}) {
        at.y += s.dy;
        ::SetCursorPos(at.x, at.y);
        ::SendMessage(parent, WM_MOUSEMOVE, MK_LBUTTON, 0);
        EXPECT_EQ(view->GetVerticalOffset(), s.offset) << s.dy;
    }
    ::SendMessage(parent, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// Whether a page larger than the page parent gets scroll bars.
void ExpectBars(SetupView* view, int pageNo, bool bars) {
    if (pageNo) view->SelectSubSetup(pageNo);
    view->SetPageSize(pageNo, 2000, 2000);
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    const LONG style = ::GetWindowLong(parent, GWL_STYLE);
    EXPECT_EQ((style & WS_VSCROLL) != 0, bars);
    EXPECT_EQ((style & WS_HSCROLL) != 0, bars);
    RECT pr, wr;
    ::GetClientRect(parent, &pr);
    view->GetPageWindow()->GetClientRect(&wr);
    if (!bars) {
        EXPECT_EQ(wr.right, pr.right) << "the page fills the page parent";
        EXPECT_EQ(wr.bottom, pr.bottom);
    }
}

TEST_F(BaseLines, BarsForALargePage) {
    Start(0x27, 300, 150);
    ExpectBars(view, 0, true);
}

TEST_F(BaseLines, NoBarsWithFlag40) {
    Start(0x67, 300, 150);
    ExpectBars(view, 0, false);
}

TEST_F(BaseLines, NoBarsOnTheAttributePage) {
    Start(0x27, 300, 150);
    ExpectBars(view, 6, false);
}

TEST_F(BaseLines, ResizingKeepsTheToolbarStripAndTheCloseButtonInPlace) {
    Start(0x27, 300, 150);
    view->GetWindow()->MoveWindow(RECT{0, 0, 400, 250});
    view->LayoutLines();
    RECT c{}, close{}, strip{};
    view->GetWindow()->GetClientRect(&c);
    view->GetWindow()->GetGraphicItemRect(kIdClose, &close);
    view->GetWindow()->GetGraphicItemRect(16, &strip);
    EXPECT_EQ(close.left, c.right - 25);
    EXPECT_EQ(close.right, c.right - 9);
    EXPECT_EQ(strip.right, c.right);
    EXPECT_EQ(strip.bottom - strip.top, 21);
}

// A page only taller than the area takes a vertical bar, and the width the
// bar takes can make the horizontal one needed too; a page only wider takes
// a horizontal bar, and the height that bar takes can bring the vertical one.
TEST_F(BaseLines, EitherBarCanBringTheOther) {
    Start(0x27, 300, 150);
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    RECT pr{};
    ::GetWindowRect(parent, &pr);
    const int width = pr.right - pr.left, height = pr.bottom - pr.top;
    struct Case {
        int pageWidth, pageHeight;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {width / 2, 1000, false, true},
        {width - 2, 1000, true, true},
        {1000, height / 2, true, false},
        {1000, height - 2, true, true},
    };
    for (const Case& k : cases) {
        view->SetPageSize(0, k.pageWidth, k.pageHeight);
        const LONG style = ::GetWindowLong(parent, GWL_STYLE);
        EXPECT_EQ((style & WS_VSCROLL) != 0, k.vertical) << k.pageWidth << " x " << k.pageHeight;
        EXPECT_EQ((style & WS_HSCROLL) != 0, k.horizontal) << k.pageWidth << " x " << k.pageHeight;
    }
}

TEST_F(BaseLines, ResizingLaysOutTheAttributePage) {
    Start(0x27, 300, 150);
    editor->ActivateSubSetup(kPageAttribute);
    view->GetWindow()->MoveWindow(RECT{0, 0, 400, 250});
    view->LayoutLines();
    RECT c{}, button{};
    view->GetPageWindow()->GetClientRect(&c);
    ASSERT_GT(c.bottom, 150 - 21);
    view->GetPageWindow()->GetGraphicItemRect(kIdCreateAttribute, &button);
    EXPECT_EQ(button.top, c.bottom - 28);
    EXPECT_EQ(button.bottom, c.bottom - 6);
    auto* create = dynamic_cast<CUIKButton*>(view->GetPageWindow()->GetControl(kIdCreateAttribute));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(create->GetWinButton(), nullptr);
    std::vector<UINT> pictures;
    for (int state = 0; state < 5; ++state) pictures.push_back(create->GetWinButton()->GetBitmapID(state));
    EXPECT_EQ(pictures, (std::vector<UINT>{940, 941, 942, 942, 940})) << "the button shows its own pictures";
}

// Every edit of the transform groups writes palette 7 on palette 1, as the
// labels beside them do.
TEST_F(BaseLines, TheEditsOfEveryGroupWriteTheLabelsColoursOnTheirGround) {
    Start(0x3B, 900, 360);
    for (UINT id : {28u, 29u, 30u, 31u, 32u, 33u, 36u, 37u, 38u, 41u, 42u, 43u, 45u, 46u, 47u}) {
        auto* edit = dynamic_cast<CUIKWrapper*>(page->GetControl(id));
        ASSERT_NE(edit, nullptr) << id;
        COLORREF c[5] = {};
        edit->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
        EXPECT_EQ(c[0], GetUIColor(1)) << "ground of edit " << id;
        EXPECT_EQ(c[1], GetUIColor(7)) << "text of edit " << id;
    }
    // Above its edits each group has its title, side by side along the top.
    struct Title {
        const char* name;
        UINT id;
        CRect place;
    };
    for (const Title& t :
         {Title{"Position", 34, CRect(20, 10, 200, 30)}, Title{"Orientation", 35, CRect(220, 10, 400, 30)},
          Title{"Scale", 39, CRect(420, 10, 500, 30)}}) {
        CUIKGraphicItem* title = page->GetGraphicItem(t.name, t.id);
        ASSERT_NE(title, nullptr) << t.name;
        EXPECT_EQ(CRect(title->GetRect()), t.place) << t.name;
    }
}

}  // namespace

namespace {

// Which groups a refresh leaves on page 0, for a set of line flags and an
// edited entity: a plain entity with a mesh has a size, a frame (flag 2) has
// none; a viewed object shows only where one is given.
class BaseGroups : public OwnSetupOnBox {};

TEST_F(BaseGroups, RefreshShowsWhatTheFlagsAndTheEntityAsk) {
    StartOnBox();
    Qz3dEntity* frame = Cube("Frame", 1.0f, WyVector(0.0f, 0.0f, 0.0f));
    frame->SetFlags(frame->GetFlags() | 0x2);
    Qz3dEntity* target = Cube("Target", 1.0f, WyVector(4.0f, 5.0f, 6.0f));
    struct Case {
        DWORD flags;
        Qz3dEntity* edited;
        Qz3dEntity* viewed;
        bool position, orientation, scale, worldSize, viewedLines, setAsUnit, separator, readOnly;
        const char* picture;
    };
    const Case cases[] = {
        {0x27, box, nullptr, true, true, true, true, false, false, true, false, "lines-27.png"},
        {0x07, box, nullptr, true, true, true, true, false, true, true, false, "lines-07.png"},
        {0x3B, box, target, true, true, false, false, true, false, true, true, "lines-3b.png"},
        {0x08, box, nullptr, false, false, false, false, false, false, true, false, "lines-08.png"},
        {0x24, frame, nullptr, false, false, true, false, false, false, true, false, "lines-24-frame.png"},
        {0x20, box, nullptr, false, false, false, false, false, false, false, false, "lines-20.png"},
    };
    for (const Case& c : cases) {
        auto* e = new TestSetupEditor(c.flags);
        auto* v = static_cast<SetupView*>(e->CreateView("Test Setup"));
        Frame(e, v, 900, 360);
        Open(e, c.edited, c.viewed);
        CUIKWindow* page = v->GetPageWindow();
        ASSERT_NE(page, nullptr);
        auto shown = [&](UINT id) { return !page->GetGraphicItem(id)->IsHidden(); };
        const std::string at = "flags " + std::to_string(c.flags);
        EXPECT_EQ(shown(28), c.position) << at;
        EXPECT_EQ(shown(31), c.orientation) << at;
        EXPECT_EQ(shown(36), c.scale) << at;
        EXPECT_EQ(shown(45), c.worldSize) << at;
        EXPECT_EQ(shown(41), c.viewedLines) << at;
        auto* unit = dynamic_cast<CUIKButton*>(page->GetControl(kIdSetAsUnit));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(!unit->IsHidden(), c.setAsUnit) << at;
        if (c.setAsUnit) {
            ASSERT_NE(unit->GetWinButton(), nullptr);
            std::vector<UINT> pictures;
            for (int state = 0; state < 5; ++state) pictures.push_back(unit->GetWinButton()->GetBitmapID(state));
            EXPECT_EQ(pictures, (std::vector<UINT>{1235, 1236, 1232, 1232, 1235})) << "normal, hot, checked, both, off";
        }
        EXPECT_EQ(page->GetGraphicItem("Long Line", 15)->GetColor(), GetUIColor(c.separator ? 3 : 1)) << at;
        auto* edit = dynamic_cast<CUIKEdit*>(page->GetControl(31));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ((edit->GetWinEdit()->GetStyle() & ES_READONLY) != 0, c.readOnly) << at;
        if (c.viewed) {
            EXPECT_EQ(Text(page, 41), "4.0000") << at;
        }
        EXPECT_SETUP_PICTURE(page, std::string("base/tests/pictures/") + c.picture);
        // Showing and hiding groups again lets go of every drawing context it takes.
        const DWORD held = GetGuiResources(nullptr, GR_GDIOBJECTS);
        for (int k = 0; k < 3; ++k) v->RefreshValues();
        EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), held) << at;
    }
}

}  // namespace
