// The 2D curve editor panel: point drags, clamping, new points, the view's
// zoom, the host's cancel and a curve of many points.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ParamUiTest.h"
#include "Qz2/Qz2dCurve.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "paramui/CurveEditor.h"
#include "win/winmodal.h"

namespace {

class CurvePanel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        panels = std::make_unique<puitest::PanelHost>(host.MainWindow(), 0, 0, 600, 460);
        panels->applyOnChange = false;
    }
    void TearDown() override {
        if (panel) DestroyWindow(panel);
        panels.reset();
    }
    // A curve through the given points, edited by a panel of this program's
    // own copy of the library (so that the test reaches its edit window).
    void Open(std::initializer_list<std::pair<float, float>> points) {
        curve = Empty("curve");
        for (auto [x, y] : points) AddPoint(x, y);
        Show();
    }
    // A new curve comes with its two end points; these curves start bare.
    static Qz2dCurve* Empty(const char* name) {
        Qz2dCurve* c = CreateQz2dCurve(name);
        while (c->GetControlPointCount() > 0) QzDestroyObject(c->GetControlPoint(0));
        return c;
    }
    void AddPoint(float x, float y) {
        Qz2dCurvePoint* p = CreateQz2dCurvePoint("p");
        Wy2DVector at{x, y};
        p->SetPosition(&at);
        curve->AddControlPoint(p);
    }
    void Show() {
        parameter = puitest::NewParameter("2D Curve");
        QZ_ID id = curve->GetID();
        parameter->SetValue(&id, 0);
        panel = Create2DCurvePanel(parameter, panels->Handle(), 0);
        ASSERT_NE(panel, nullptr);
        SendMessage(panel, PPM_PREPARE, 0, 0);
        SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(parameter));
        ShowWindow(panel, SW_SHOW);
        HWND w = FindWindowEx(panel, nullptr, nullptr, "Curvewin");
        ASSERT_NE(w, nullptr);
        edit = static_cast<paramui::CurveEditWindow*>(CWnd::FromHandlePermanent(w));
        ASSERT_NE(edit, nullptr);
        UpdateWindow(w);
    }
    Wy2DVector At(int i) {
        Wy2DVector v{};
        curve->GetControlPoint(i)->GetPosition(&v);
        return v;
    }
    void Mouse(UINT message, POINT p, WPARAM keys = 0) {
        SendMessage(edit->m_hWnd, message, keys, MAKELPARAM(p.x, p.y));
    }
    void DragLeft(POINT from, POINT to) {
        Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, to);
    }

    puitest::Host host;
    std::unique_ptr<puitest::PanelHost> panels;
    Qz2dCurve* curve = nullptr;
    QzParameterOut* parameter = nullptr;
    HWND panel = nullptr;
    paramui::CurveEditWindow* edit = nullptr;
};

TEST_F(CurvePanel, EndPointsMoveOnlyVerticallyAndDragsStayInTheSquare) {
    Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    struct Case {
        int index;
        float toX, toY;  // where the cursor goes, in curve units
        float x, y;      // where the point ends
    } cases[] = {
        {0, 0.3f, 0.4f, 0.0f, 0.4f},    {2, 0.6f, 0.2f, 1.0f, 0.2f},   {1, 0.25f, 1.6f, 0.25f, 1.0f},
        {1, 0.25f, -0.7f, 0.25f, 0.0f}, {0, -0.5f, -0.5f, 0.0f, 0.0f}, {1, 1.3f, 0.5f, 1.0f, 0.5f},
        {1, -0.4f, 0.5f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Wy2DVector from = At(c.index);
        DragLeft(edit->CurveToScreen(from.x, from.y), edit->CurveToScreen(c.toX, c.toY));
        Wy2DVector now = At(c.index);
        EXPECT_NEAR(now.x, c.x, 0.01f);
        EXPECT_NEAR(now.y, c.y, 0.01f);
        EXPECT_EQ(edit->selectedPoint, curve->GetControlPoint(c.index)->GetID());
        // The fields under the curve show where the dragged point is.
        char x[32], y[32];
        std::snprintf(x, sizeof x, "%g", static_cast<double>(now.x));
        std::snprintf(y, sizeof y, "%g", static_cast<double>(now.y));
        EXPECT_EQ(puitest::Text(panel, 1022), x);
        EXPECT_EQ(puitest::Text(panel, 1115), y);
    }
    // Every change was reported to the host.
    EXPECT_GE(panels->changed, 5);
}

// Dragging a tangent handle turns the tangent toward the cursor (its length
// is the curve's to settle); with the left button the other tangent turns
// with it, with the right button it keeps its direction.
TEST_F(CurvePanel, HandleDragsTurnTangentsTowardTheCursor) {
    struct Case {
        UINT down, up;
        WPARAM keys;
        bool linked;
    } cases[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, true}, {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linked);
        if (panel) DestroyWindow(panel);
        Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
        Qz2dCurvePoint* middle = curve->GetControlPoint(1);
        Wy2DVector in0, out0;
        middle->GetTangents(&in0, &out0);
        ASSERT_GT(Magnitude(in0), 0.0f);
        ASSERT_GT(Magnitude(out0), 0.0f);
        const RECT& h = edit->handles[1].out;
        Mouse(c.down, POINT{(h.left + h.right) / 2, (h.top + h.bottom) / 2}, c.keys);
        ASSERT_EQ(edit->draggedHandle, 1);
        Mouse(WM_MOUSEMOVE, edit->CurveToScreen(0.7f, 0.9f), c.keys);
        Mouse(c.up, edit->CurveToScreen(0.7f, 0.9f));
        Wy2DVector in1, out1;
        middle->GetTangents(&in1, &out1);
        const Wy2DVector toward = Normalize(Wy2DVector{0.2f, 0.4f});
        EXPECT_NEAR(Magnitude(Normalize(out1) - toward), 0.0f, 0.02f);
        const Wy2DVector inDirection = c.linked ? toward : Normalize(in0);
        EXPECT_NEAR(Magnitude(Normalize(in1) - inDirection), 0.0f, 0.02f);
    }
}

// Grabbing a handle turns the point's automatic tangents off, a change the
// host hears of at once, whichever button took the handle.
TEST_F(CurvePanel, GrabbingAHandleTellsTheHostWithEitherButton) {
    const struct {
        UINT down, up;
        WPARAM keys;
    } buttons[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON}, {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.keys);
        if (panel) DestroyWindow(panel);
        Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
        Qz2dCurvePoint* middle = curve->GetControlPoint(1);
        middle->UseTCB(true);
        const int before = panels->changed;
        const RECT& h = edit->handles[1].in;
        const POINT at{(h.left + h.right) / 2, (h.top + h.bottom) / 2};
        Mouse(b.down, at, b.keys);
        ASSERT_EQ(edit->draggedHandle, 1);
        EXPECT_FALSE(middle->IsTCB());
        EXPECT_EQ(panels->changed, before + 1);
        Mouse(b.up, at);
    }
}

// A handle dragged behind its point still points forward in x.
TEST_F(CurvePanel, HandleDraggedBackwardsStillPointsForward) {
    Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    const RECT& h = edit->handles[1].out;
    Mouse(WM_LBUTTONDOWN, POINT{(h.left + h.right) / 2, (h.top + h.bottom) / 2}, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, edit->CurveToScreen(0.2f, 0.6f), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, edit->CurveToScreen(0.2f, 0.6f));
    Wy2DVector in, out;
    curve->GetControlPoint(1)->GetTangents(&in, &out);
    EXPECT_GT(out.x, 0.0f);
    EXPECT_GT(out.y, 0.0f);
}

// The buttons under the curve name what a click switches to.
TEST_F(CurvePanel, ButtonsTellWhatTheyWillDo) {
    Open({{0.0f, 0.0f}, {1.0f, 1.0f}});
    const auto click = [&](int id) {
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
    };
    EXPECT_EQ(puitest::Text(panel, 1001), "Hide Tangents");
    click(1001);
    EXPECT_FALSE(edit->showTangents);
    EXPECT_EQ(puitest::Text(panel, 1001), "Show Tangents");
    click(1001);
    EXPECT_EQ(puitest::Text(panel, 1001), "Hide Tangents");
    const std::string before = puitest::Text(panel, 1026);
    click(1026);
    EXPECT_EQ(puitest::Text(panel, 1026), edit->allLinear ? "Spline" : "Linear");
    EXPECT_NE(puitest::Text(panel, 1026), before);
    click(1119);
    EXPECT_TRUE(edit->showGrid);
}

TEST_F(CurvePanel, DoubleClickAddsAPointNamedByTheCount) {
    Open({{0.0f, 0.0f}, {0.3f, 0.6f}, {0.7f, 0.2f}, {1.0f, 1.0f}});
    Mouse(WM_LBUTTONDBLCLK, edit->CurveToScreen(0.5f, 0.5f));
    ASSERT_EQ(curve->GetControlPointCount(), 5);
    bool named = false;
    for (int i = 0; i < 5; ++i)
        named = named ||
                std::string(curve->GetControlPoint(i)->GetName() ? curve->GetControlPoint(i)->GetName() : "") == "pt_4";
    EXPECT_TRUE(named);
    // While every segment is straight a new point is straight too.
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1026, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1026)));
    ASSERT_TRUE(edit->allLinear);
    Mouse(WM_LBUTTONDBLCLK, edit->CurveToScreen(0.6f, 0.5f));
    ASSERT_EQ(curve->GetControlPointCount(), 6);
    Qz2dCurvePoint* added = nullptr;
    for (int i = 0; i < 6; ++i) {
        Qz2dCurvePoint* p = curve->GetControlPoint(i);
        if (std::string(p->GetName() ? p->GetName() : "") == "pt_5") added = p;
    }
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsLinear());
}

TEST_F(CurvePanel, RightDragUpZoomsInAndDownSnapsBack) {
    Open({{0.0f, 0.0f}, {1.0f, 1.0f}});
    POINT empty = edit->CurveToScreen(0.6f, 0.3f);
    Mouse(WM_RBUTTONDOWN, empty, MK_RBUTTON);
    EXPECT_EQ(edit->panning, 1);
    const Wy2DVector centre = edit->viewCentre, grab = edit->grabPoint;
    Mouse(WM_MOUSEMOVE, POINT{empty.x, empty.y - 100}, MK_RBUTTON);
    EXPECT_FLOAT_EQ(edit->zoom, 1.5f);
    // The view's centre goes a tenth of the way toward the grabbed point.
    EXPECT_NEAR(edit->viewCentre.x, centre.x + (grab.x - centre.x) / 10.0f, 1e-3f);
    Mouse(WM_MOUSEMOVE, POINT{empty.x, empty.y + 200}, MK_RBUTTON);
    EXPECT_FLOAT_EQ(edit->zoom, 1.0f);
    EXPECT_FLOAT_EQ(edit->viewCentre.x, edit->screenCentre.x);
    EXPECT_FLOAT_EQ(edit->viewCentre.y, edit->screenCentre.y);
    Mouse(WM_RBUTTONUP, empty);
    EXPECT_EQ(edit->panning, 0);
}

TEST_F(CurvePanel, HostCancelRestoresTheCurve) {
    Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    DragLeft(edit->CurveToScreen(0.5f, 0.5f), edit->CurveToScreen(0.5f, 0.9f));
    ASSERT_NEAR(At(1).y, 0.9f, 0.01f);
    SendMessage(panel, PPM_CANCEL, 0, 0);
    EXPECT_NEAR(At(1).y, 0.5f, 1e-5f);
    // Without a saved state a second cancel changes nothing.
    DragLeft(edit->CurveToScreen(0.5f, 0.5f), edit->CurveToScreen(0.5f, 0.8f));
    SendMessage(panel, PPM_CANCEL, 0, 0);
    EXPECT_NEAR(At(1).y, 0.8f, 0.01f);
}

TEST_F(CurvePanel, ManyPointsAllGetHandles) {
    curve = Empty("long");
    for (int i = 0; i < 600; ++i) AddPoint(static_cast<float>(i) / 599.0f, (i % 7) / 7.0f);
    ASSERT_EQ(curve->GetControlPointCount(), 600);
    Show();
    RedrawWindow(edit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GE(edit->handles.size(), 600u);
    // A point far beyond the 500th is taken by a press on it.
    Wy2DVector p = At(580);
    Mouse(WM_LBUTTONDOWN, edit->CurveToScreen(p.x, p.y), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, edit->CurveToScreen(p.x, p.y));
    ASSERT_NE(edit->selectedPoint, 0);
    Qz2dCurvePoint* taken = nullptr;
    for (int i = 0; i < 600; ++i)
        if (curve->GetControlPoint(i)->GetID() == edit->selectedPoint) taken = curve->GetControlPoint(i);
    ASSERT_NE(taken, nullptr);
    Wy2DVector t{};
    taken->GetPosition(&t);
    EXPECT_NEAR(t.x, p.x, 0.01f);
}

// A right press on a point opens its menu at the pointer; the end points'
// menus have no Delete (nor its separator), so they are shorter.
TEST_F(CurvePanel, PointMenusOpenAtThePointerAndSpareTheEnds) {
    Open({{0.0f, 0.0f}, {0.3f, 0.7f}, {1.0f, 1.0f}});
    struct Shown {
        POINT at;
        RECT menu;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < 3; ++i) {
        const Wy2DVector v = At(i);
        POINT at = edit->CurveToScreen(v.x, v.y);
        Shown s{at, RECT{-1, -1, -1, -1}};
        ::ClientToScreen(edit->m_hWnd, &s.at);
        WinSetModalScript([&](const WinModalState& m) -> BOOL {
            if (m.kind == WinModalKind::Menu && m.idleCount == 0) ::GetWindowRect(m.window, &s.menu);
            return m.kind == WinModalKind::Menu ? FALSE : TRUE;
        });
        Mouse(WM_RBUTTONDOWN, at, MK_RBUTTON);
        Mouse(WM_RBUTTONUP, at);
        WinSetModalScript({});
        shown.push_back(s);
    }
    ASSERT_EQ(curve->GetControlPointCount(), 3);
    for (const Shown& s : shown) {
        EXPECT_EQ(s.menu.left, s.at.x);
        EXPECT_EQ(s.menu.top, s.at.y);
    }
    const auto height = [](const Shown& s) { return s.menu.bottom - s.menu.top; };
    EXPECT_GT(height(shown[0]), 0);
    EXPECT_EQ(height(shown[0]), height(shown[2]));
    EXPECT_LT(height(shown[2]), height(shown[1]));
}

// Each point is drawn where it lies; the handle before a point shows only
// when the segment before it is a spline.
TEST_F(CurvePanel, PointsAndHandlesAreDrawnWhereTheyLie) {
    Open({{0.0f, 0.0f}, {0.25f, 0.75f}, {1.0f, 1.0f}});
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    const auto pixel = [&](POINT p) {
        RedrawWindow(edit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        if (!WinReadWindowPixels(edit->m_hWnd, &px, &w, &h) || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
            return 0xDEADBEEFu;
        return px[static_cast<std::size_t>(p.y * w + p.x)] & 0xFFFFFFu;
    };
    const POINT point = edit->CurveToScreen(0.25f, 0.75f);
    EXPECT_EQ(pixel(point), 0xFF0000u);
    ASSERT_TRUE(edit->showTangents);
    ASSERT_EQ(edit->handles.size(), 3u);
    const RECT in = edit->handles[1].in;
    const POINT handle{(in.left + in.right) / 2, (in.top + in.bottom) / 2};
    curve->GetControlPoint(0)->SetLinear(false);
    EXPECT_EQ(pixel(handle), 0x808080u);
    curve->GetControlPoint(0)->SetLinear(true);
    EXPECT_NE(pixel(handle), 0x808080u);
    EXPECT_TRUE(puitest::Looks(edit->m_hWnd, "curve-three-points"));
}

// Typing a coordinate of the selected point moves it, x and y alike.
TEST_F(CurvePanel, TypedCoordinatesMoveTheSelectedPoint) {
    Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    const POINT at = edit->CurveToScreen(0.5f, 0.5f);
    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, at);
    ASSERT_EQ(edit->selectedPoint, curve->GetControlPoint(1)->GetID());
    for (auto [id, text] : {std::pair<int, const char*>{1115, "0.25"}, {1022, "0.4"}}) {
        SetDlgItemText(panel, id, text);
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
    }
    EXPECT_FLOAT_EQ(At(1).x, 0.4f);
    EXPECT_FLOAT_EQ(At(1).y, 0.25f);
    puitest::Repaint(edit->m_hWnd);
    EXPECT_TRUE(puitest::Looks(edit->m_hWnd, "curve-typed-point-selected"));
}

// Enlarging grows the panel and its curve by 200 x 100 pixels; a second
// click takes it back.
TEST_F(CurvePanel, EnlargeGrowsThePanelAndItsCurve) {
    Open({{0.0f, 0.0f}, {1.0f, 1.0f}});
    const SIZE panelBefore = puitest::WindowSize(panel), curveBefore = puitest::WindowSize(edit->m_hWnd);
    const auto click = [&] {
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(1118, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1118)));
    };
    click();
    EXPECT_EQ(puitest::WindowSize(panel).cx, panelBefore.cx + 200);
    EXPECT_EQ(puitest::WindowSize(panel).cy, panelBefore.cy + 100);
    EXPECT_EQ(puitest::WindowSize(edit->m_hWnd).cx, curveBefore.cx + 200);
    EXPECT_EQ(puitest::WindowSize(edit->m_hWnd).cy, curveBefore.cy + 100);
    puitest::Repaint(edit->m_hWnd);
    EXPECT_TRUE(puitest::Looks(edit->m_hWnd, "curve-enlarged"));
    click();
    EXPECT_EQ(puitest::WindowSize(panel).cx, panelBefore.cx);
    EXPECT_EQ(puitest::WindowSize(edit->m_hWnd).cy, curveBefore.cy);
}

// A point destroyed while it is dragged is dragged no further.
TEST_F(CurvePanel, APointDestroyedMidDragIsLeftAlone) {
    Open({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    const POINT at = edit->CurveToScreen(0.5f, 0.5f);
    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    QzDestroyObject(curve->GetControlPoint(1));
    Mouse(WM_MOUSEMOVE, edit->CurveToScreen(0.5f, 0.8f), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, edit->CurveToScreen(0.5f, 0.8f));
    ASSERT_EQ(curve->GetControlPointCount(), 2);
    EXPECT_FLOAT_EQ(At(1).y, 1.0f);
}

}  // namespace
