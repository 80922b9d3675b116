// ZelkView's layout of its bars and managed window, the bars themselves,
// and the pager and rebar wrappers.
#include <string>

#include "controls/ZelkBars.h"
#include "ctl_helpers.h"

namespace {

// GetWindowRect answers in screen coordinates, so the rectangle is mapped into the parent's client
// area, where the view's layout can be compared whatever the host's place on the screen. The
// window must have a parent, since GetParent is used unchecked.
CRect InParent(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    w->GetParent()->ScreenToClient(&r);
    return r;
}

// Walks the direct children only: GW_CHILD gives the first and GW_HWNDNEXT its siblings, so
// grandchildren are not counted. Titles are cut to 63 characters by the buffer, so a longer name
// would match nothing.
int CountChildren(HWND parent, const char* name) {
    int n = 0;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char buf[64] = {};
        ::GetWindowText(c, buf, sizeof buf);
        n += std::string(buf) == name;
    }
    return n;
}

// The view's client area is 400 x 300, from the rectangle (10, 10)-(410, 310), and the expected
// layouts are measured in it. The managed window is on the heap because the view deletes it, and
// the view, declared after the host, is destroyed before it.
struct ViewFixture : ::testing::Test {
    ctl::Host host{500, 400};
    ZelkView view;
    CWnd* managed = new CWnd;
    void SetUp() override {
        ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 310), &host, 5));
        ASSERT_TRUE(managed->CreateEx(0, nullptr, "managed", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &host, 6));
        // Until this call the managed window is a child of the host; afterwards it belongs to the
        // view, as its parent and as its owner.
        view.SetManagedWnd(managed);
    }
};

}  // namespace

TEST_F(ViewFixture, LayoutOfBarsAndManagedWindow) {
    EXPECT_EQ(managed->GetParent(), &view);
    // The tool bar spans the full width on top and the left bar starts beneath it, so with both
    // shown the window gets what remains from (64, 20). The empty rectangle of a hidden bar is a
    // filler and is not compared.
    struct Case {
        bool tool, left;
        CRect toolRect, leftRect, window;
        const char* picture;
    } cases[] = {
        {false, false, CRect(), CRect(), CRect(0, 0, 400, 300), "view-without-bars"},
        {false, true, CRect(), CRect(0, 0, 64, 300), CRect(64, 0, 400, 300), "view-with-the-left-bar"},
        {true, false, CRect(0, 0, 400, 20), CRect(), CRect(0, 20, 400, 300), "view-with-the-tool-bar"},
        {true, true, CRect(0, 0, 400, 20), CRect(0, 20, 64, 300), CRect(64, 20, 400, 300),
         "view-with-both-bars-laid-out"},
        {false, false, CRect(), CRect(), CRect(0, 0, 400, 300), "view-without-bars"},  // both hidden again
    };
    // The cases share one view, so each row starts from the bars the row before it left. The order
    // therefore matters: the third row swaps one bar for the other, and the last hides bars that
    // exist by then.
    for (const Case& c : cases) {
        view.ShowToolBar(c.tool);
        view.ShowLeftBar(c.left);
        const char* what = c.tool ? (c.left ? "both" : "tool bar") : (c.left ? "left bar" : "neither");
        // Checked before painting: the two Show calls must have moved the window themselves.
        EXPECT_EQ(InParent(managed), c.window) << what;
        ctl::Paint(host.m_hWnd);
        EXPECT_LOOKS(view.m_hWnd, c.picture) << what;
        // A bar that was never shown has no object, so the hidden branch accepts a null pointer,
        // and only an existing bar must be invisible.
        if (c.tool) {
            ASSERT_NE(view.GetToolBar(), nullptr);
            EXPECT_TRUE(view.GetToolBar()->IsWindowVisible()) << what;
            EXPECT_EQ(InParent(view.GetToolBar()), c.toolRect) << what;
        } else if (view.GetToolBar()) {
            EXPECT_FALSE(view.GetToolBar()->IsWindowVisible()) << what;
        }
        if (c.left) {
            ASSERT_NE(view.GetLeftBar(), nullptr);
            EXPECT_TRUE(view.GetLeftBar()->IsWindowVisible()) << what;
            EXPECT_EQ(InParent(view.GetLeftBar()), c.leftRect) << what;
        } else if (view.GetLeftBar()) {
            EXPECT_FALSE(view.GetLeftBar()->IsWindowVisible()) << what;
        }
    }
}

TEST_F(ViewFixture, SizesAndResizing) {
    view.ShowToolBar(1);
    view.ShowLeftBar(1);
    view.SetToolBarSize(30);
    EXPECT_EQ(view.GetToolBarSize(), 30);
    view.SetLeftBarSize(100);
    EXPECT_EQ(view.GetLeftBarSize(), 100);
    // Setting a size lays out at once, with no further Show call in between.
    EXPECT_EQ(InParent(managed), CRect(100, 30, 400, 300));
    // SWP_NOMOVE makes the two zeros ignored, so only the size changes. At 250 x 150 the bars keep
    // their 30 and 100, and the managed window shrinks to 150 x 120.
    view.SetWindowPos(nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(InParent(view.GetToolBar()), CRect(0, 0, 250, 30));
    EXPECT_EQ(InParent(view.GetLeftBar()), CRect(0, 30, 100, 150));
    EXPECT_EQ(InParent(managed), CRect(100, 30, 250, 150));
    view.GetToolBar()->SetBorderColor(RGB(0, 0, 0xFF));
    view.GetLeftBar()->SetBackColor(RGB(0xC0, 0xC0, 0xC0));
    ctl::Paint(host.m_hWnd);
    EXPECT_LOOKS(view.m_hWnd, "view-with-both-bars");
}

TEST_F(ViewFixture, BarsAreMadeOnceAndHidingNothingJustLaysOut) {
    view.ShowLeftBar(0);  // never shown: nothing made
    EXPECT_EQ(view.GetLeftBar(), nullptr);
    EXPECT_EQ(InParent(managed), CRect(0, 0, 400, 300));
    view.ShowLeftBar(1);
    ZelkLeftBar* bar = view.GetLeftBar();
    // The handle is kept beside the pointer because the same object could hold a newly made
    // window; both must survive the second call.
    const HWND barWindow = bar->m_hWnd;
    view.ShowLeftBar(1);
    EXPECT_EQ(view.GetLeftBar(), bar);
    EXPECT_EQ(bar->m_hWnd, barWindow);
    EXPECT_EQ(CountChildren(view.m_hWnd, "ZelkLeftBar"), 1);
    // Both bars carry the control ID 1001, so a lookup by ID cannot tell them apart; the counts
    // here go by window title.
    EXPECT_EQ(bar->GetDlgCtrlID(), 1001);
    view.ShowToolBar(1);
    EXPECT_EQ(CountChildren(view.m_hWnd, "ZelkToolBar"), 1);
    EXPECT_EQ(view.GetToolBar()->GetDlgCtrlID(), 1001);
    // The bars paint their back colour framed in their border colour.
    bar->SetBackColor(RGB(0, 0x80, 0));
    bar->SetBorderColor(RGB(0, 0, 0xFF));
    bar->Invalidate();
    ctl::Paint(host.m_hWnd);
    ctl::Shot s(bar->m_hWnd);
    // Points are relative to the bar, which is 64 wide: x = 0 and x = 63 are its first and last
    // columns, and x = 30 lies well inside the frame.
    EXPECT_EQ(s.At(30, 100), RGB(0, 0x80, 0));
    EXPECT_EQ(s.At(0, 100), RGB(0, 0, 0xFF));
    EXPECT_EQ(s.At(63, 100), RGB(0, 0, 0xFF));
}

TEST(ZelkViewLife, TheViewTakesItsWindowsWithIt) {
    // The managed window's object goes too, not only its window.
    static int objectsGone = 0;
    struct Counted : CWnd {
        ~Counted() override { ++objectsGone; }
    };
    // The counter is static because a local class cannot use the function's automatic variables,
    // so it is reset for a repeated run in the same process.
    objectsGone = 0;
    ctl::Host host;
    auto* view = new ZelkView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &host, 5));
    auto* managed = new Counted;
    ASSERT_TRUE(managed->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &host, 6));
    view->SetManagedWnd(managed);
    view->ShowLeftBar(1);
    // The handles are copied first, since after the delete neither object may be touched; the
    // system can still be asked about a bare handle.
    HWND m = managed->m_hWnd, bar = view->GetLeftBar()->m_hWnd;
    delete view;
    EXPECT_EQ(objectsGone, 1);
    EXPECT_FALSE(::IsWindow(m));
    EXPECT_FALSE(::IsWindow(bar));
}

TEST(ZelkBarsCreation, HiddenNamedPanels) {
    ctl::Host host;
    ZelkLeftBar left;
    ZelkToolBar tool;
    // Create of either bar takes no style: it makes a child window that stays hidden until
    // something shows it.
    ASSERT_TRUE(left.Create("Side", CRect(0, 0, 50, 100), &host, 7));
    ASSERT_TRUE(tool.Create("Top", CRect(0, 0, 100, 20), &host, 8));
    for (CWnd* w : std::initializer_list<CWnd*>{&left, &tool}) {
        EXPECT_FALSE(w->IsWindowVisible());
        EXPECT_TRUE(w->GetStyle() & WS_CHILD);
    }
    char name[16] = {};
    left.GetWindowText(name, sizeof name);
    EXPECT_STREQ(name, "Side");
}

TEST(ZelkBarsCreation, PagerAndRebarWrapTheSystemClasses) {
    ctl::Host host;
    ZelkPager pager;
    ASSERT_TRUE(pager.Create("pages", WS_CHILD | WS_VISIBLE | PGS_HORZ, CRect(0, 0, 200, 30), &host, 9));
    char cls[32] = {};
    ::GetClassName(pager.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "SysPager");
    EXPECT_EQ(pager.GetStyle() & PGS_HORZ, PGS_HORZ);
    EXPECT_EQ(pager.GetExStyle() & WS_EX_TOOLWINDOW, 0u);

    ZelkRebar rebar;
    ASSERT_TRUE(rebar.Create("bands", RBS_BANDBORDERS, CRect(0, 40, 300, 80), &host, 10));
    ::GetClassName(rebar.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "ReBarWindow32");
    // Only RBS_BANDBORDERS was passed in, so Create adds the other styles itself. Comparing with
    // the whole mask demands every one of these bits and tolerates extra ones.
    const DWORD expected =
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | CCS_NODIVIDER | RBS_BANDBORDERS;
    EXPECT_EQ(rebar.GetStyle() & expected, expected);
    EXPECT_TRUE(rebar.GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(rebar.IsWindowVisible());
}
