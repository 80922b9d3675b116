// The grid setup driven as the author drives it: the toolbar texts, the
// layer panel's lists, the squares painted into the layers and the texture,
// the resize pad's repeat, the sliders, the colour box's closing reports and
// the 3D hover box, read back as pixels and as the driver's calls.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzTexture.h"
#include "GridViewFrame.h"
#include "SetupFixture.h"
#include "WyColor.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "setups/grid/GridSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

class GridSetupTest : public Setup {
protected:
    void SetUp() override {
        // New layer types take random colours: the same ones in every case,
        // whatever ran before it.
        std::srand(1);
        StartSetups();
        // The top window as wide as the view: the whole of it shows.
        top.SetWindowPos(nullptr, 0, 0, 840, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The layout's own window lies under the view: hidden, it paints
        // nothing over it.
        window->GetWnd()->ShowWindow(SW_HIDE);
    }
    void TearDown() override {
        if (gridEditor) gridEditor->Release();
        gridEditor = nullptr;
        Setup::TearDown();
    }
    // A grid of the scene with the "Grid" attribute and a layer of type 1.
    QzGrid* MakeGrid(const char* name, int width, int length, bool layer = true) {
        QzGrid* g = Add(CreateQzGrid(name));
        QzObjectAttributes::SetAttribute(g, "Grid");
        g->SetDimensions(width, length, static_cast<float>(width), static_cast<float>(length));
        if (layer)
            if (QzLayer* l = g->AddLayer(1, 0))
                for (int i = 0; i < width * length; ++i) l->GetSquareArray()[i] = 0;
        return g;
    }
    GridSetupView* OpenView() {
        GridSetupView* v = gridtest::FrameGridView(&top, &gridEditor);
        WinPumpMessages();
        return v;
    }
    GridLayerPanel* Panel(GridSetupView* v) { return v->GetPanel(); }
    void Show(GridSetupView* v, QzGrid* g, int parts = -1) {
        v->GetPanel()->FillFromGrid(g, parts);
        WinPumpMessages();
    }
    static void SetTypeColour(int type, float r, float g, float b) {
        WyColor c(r, g, b, 1.0f);
        QzGetGridManager()->SetAssociatedColor(type, &c);
    }
    // A mouse message to the panel at a point of the square view.
    static void MouseOnSquares(GridLayerPanel* panel, UINT message, WPARAM keys, int x, int y) {
        panel->SendMessage(message, keys, MAKELPARAM(x + 22, y + 22));
        WinPumpMessages();
    }
    // The whole view as drawn (toolbar, lists, squares, pad and sliders),
    // against the kept picture of that name.
    static ::testing::AssertionResult LooksAsKept(GridSetupView* v, const char* name) {
        WinPumpMessages();
        return zelktest::MatchesPicture(zelktest::PictureOf(v->GetWindow()->GetWnd()->GetSafeHwnd()),
                                        std::string("authoring/setups/grid/tests/pictures/") + name + ".png");
    }
    GridEditor* gridEditor = nullptr;
};

TEST_F(GridSetupTest, SquareSizesFollowTheLongerSide) {
    struct Case {
        int n, size, pitch;
    } cases[] = {{1, 29, 30}, {20, 10, 11}, {21, 11, 12}, {50, 4, 5}, {64, 4, 4}, {128, 2, 2}};
    for (const Case& c : cases) {
        int size = 0, pitch = 0;
        GridSquareMetrics(c.n, &size, &pitch);
        EXPECT_EQ(size, c.size) << c.n;
        EXPECT_EQ(pitch, c.pitch) << c.n;
    }
    // Painted: a 1 x 1 grid is one 29-pixel square in the middle, framed by
    // the grid lines at 112.
    QzGrid* g = MakeGrid("One", 1, 1);
    SetTypeColour(1, 1.0f, 1.0f, 1.0f);
    int v255 = 255;
    g->GetLayer(1)->SetValue(0, 0, &v255);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridSquareView* squares = Panel(v)->GetSquareView();
    EXPECT_EQ(squares->GetOriginX(), 113);
    EXPECT_EQ(squares->GetOriginY(), 113);
    EXPECT_EQ(Pixel(squares, 113, 113), 0xFFFFFFu);
    EXPECT_EQ(Pixel(squares, 141, 141), 0xFFFFFFu);
    EXPECT_EQ(Pixel(squares, 112, 120), 0x808080u) << "grid line";
    EXPECT_EQ(Pixel(squares, 10, 10), 0x808080u) << "margin";
    EXPECT_TRUE(LooksAsKept(v, "grid-one-square"));
    // After a grid of white squares over most of the view, the margins on
    // the square's four sides are grey again, at its height and width.
    QzGrid* big = MakeGrid("Big", 8, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) big->GetLayer(1)->SetValue(c, r, &v255);
    Show(v, big);
    ASSERT_EQ(Pixel(squares, 200, 130), 0xFFFFFFu);
    EXPECT_TRUE(LooksAsKept(v, "grid-eight-by-eight"));
    Show(v, g);
    for (POINT p : {POINT{60, 130}, POINT{200, 130}, POINT{130, 60}, POINT{130, 230}})
        EXPECT_EQ(Pixel(squares, p.x, p.y), 0x808080u) << "margin at " << p.x << ", " << p.y;
    EXPECT_TRUE(LooksAsKept(v, "grid-one-square")) << "nothing of the larger grid is left";
}

// The layout editor as the application hands it to the setups while the
// counter lives, the requests to redraw its views counted; everything else
// is the real editor's.
class InvalidationCountingLayout : public setuptest::CountingLayout {
public:
    InvalidationCountingLayout(hosttest::FakeHost* host, CUIK3DEditorShortcuts* real)
        : CountingLayout(real), host_(host), kept_(host->shortcuts) {
        host_->shortcuts = this;
    }
    ~InvalidationCountingLayout() override { host_->shortcuts = kept_; }

private:
    hosttest::FakeHost* host_;
    CUIK3DEditorShortcuts* kept_;
};

TEST_F(GridSetupTest, PaintingWritesTheSelectedLayersTheSquareAndTheTexture) {
    QzGrid* g = MakeGrid("Paint", 4, 5);
    SetTypeColour(1, 1.0f, 0.5f, 0.0f);
    g->ConstructMeshTexture(0.5f);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    ASSERT_EQ(panel->GetLayerList()->GetSelectedCount(), 1) << "the only default layer is selected";
    panel->SetPaintValue(200);
    GridSquareView* squares = panel->GetSquareView();
    const int pitch = squares->GetPitch(), x0 = squares->GetOriginX(), y0 = squares->GetOriginY();
    // Square (2, 3): row 3 of 5 is the second from the top.
    const int x = x0 + 2 * pitch + 1, y = y0 + 1 * pitch + 1;
    MouseOnSquares(panel, WM_MOUSEMOVE, 0, x, y);
    EXPECT_EQ(std::string(v->GetInfoText(0)), "2      ");
    EXPECT_EQ(std::string(v->GetInfoText(1)), "3      ");
    int value = 0;
    {
        InvalidationCountingLayout layout(&appHost, editor);
        MouseOnSquares(panel, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        EXPECT_EQ(layout.invalidations, 1) << "the painted texture shows in the layout";
    }
    g->GetLayer(1)->GetValue(2, 3, &value);
    EXPECT_EQ(value, 200);
    EXPECT_EQ(Pixel(squares, x, y), 0xC86400u);
    EXPECT_EQ(std::string(v->GetInfoText(2)), "200      ");
    EXPECT_TRUE(LooksAsKept(v, "grid-square-painted"));
    QzTexture* texture = g->GetCurrentMesh()->GetFaceMaterial(0)->GetTexture();
    ASSERT_NE(texture, nullptr);
    auto* texels = static_cast<std::uint32_t*>(texture->LockSurfacePtr(0));
    const int w = texture->GetWidth();
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(texels[(6 + dy) * w + 4 + dx], 0xFFC86400u);
    for (int dx = 0; dx < 2; ++dx) {
        EXPECT_NE(texels[4 * w + 4 + dx], 0xFFC86400u) << "the square above keeps its texels";
        EXPECT_NE(texels[8 * w + 4 + dx], 0xFFC86400u) << "the square below keeps its texels";
    }
    texture->ReleaseSurfacePtr(0);
    // The right button erases; two visible layers add up and stop at 255.
    MouseOnSquares(panel, WM_LBUTTONUP, 0, x, y);
    MouseOnSquares(panel, WM_RBUTTONDOWN, MK_RBUTTON, x, y);
    g->GetLayer(1)->GetValue(2, 3, &value);
    EXPECT_EQ(value, 0);
    MouseOnSquares(panel, WM_RBUTTONUP, 0, x, y);
    const int second = QzGetGridManager()->RegisterType("Second");
    SetTypeColour(second, 1.0f, 0.0f, 0.0f);
    QzLayer* other = g->AddLayer(second, 0);
    int v200 = 200;
    other->SetValue(0, 0, &v200);
    g->GetLayer(1)->SetValue(0, 0, &v200);
    Show(v, g, kGridPartSquares);
    EXPECT_EQ(Pixel(squares, x0 + 1, y0 + 4 * pitch + 1), 0xFF6400u) << "grid row 0 is the bottom row";
}

TEST_F(GridSetupTest, ATextureNarrowerThanTheGridIsLeftUntouched) {
    QzGrid* g = MakeGrid("Narrow", 2, 2);
    SetTypeColour(1, 1.0f, 1.0f, 1.0f);
    g->ConstructMeshTexture(0.5f);
    // The author gave the grid's material a texture of their own, too narrow
    // for two texels a square.
    QzTexture* narrow = Add(CreateQzTexture(const_cast<char*>("Narrow")));
    ASSERT_NE(narrow->Create(2, 4, 32, 0), 0);
    ASSERT_EQ(narrow->GetWidth(), 2);
    auto* texels = static_cast<std::uint32_t*>(narrow->LockSurfacePtr(0));
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 8; ++i) texels[i] = 0x11223344u;
    narrow->ReleaseSurfacePtr(0);
    g->GetCurrentMesh()->GetFaceMaterial(0)->SetTexture(narrow);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    GridSquareView* squares = panel->GetSquareView();
    const int pitch = squares->GetPitch();
    const int x = squares->GetOriginX() + pitch + 1, y = squares->GetOriginY() + pitch + 1;
    MouseOnSquares(panel, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    MouseOnSquares(panel, WM_LBUTTONUP, 0, x, y);
    int value = 0;
    g->GetLayer(1)->GetValue(1, 0, &value);
    EXPECT_EQ(value, 255) << "the square is painted all the same";
    texels = static_cast<std::uint32_t*>(narrow->LockSurfacePtr(0));
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(texels[i], 0x11223344u) << i;
    narrow->ReleaseSurfacePtr(0);
}

TEST_F(GridSetupTest, AHiddenLayerTakesNoPaintAndAddsNoColour) {
    QzGrid* g = MakeGrid("Hidden", 2, 2);
    const int second = QzGetGridManager()->RegisterType("Hidden Red");
    SetTypeColour(1, 0.0f, 0.0f, 1.0f);
    SetTypeColour(second, 1.0f, 0.0f, 0.0f);
    QzLayer* hidden = g->AddLayer(second, 0);
    int v100 = 100;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) hidden->SetValue(c, r, &v100);
    hidden->SetVisible(0);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    CUIKEntityListCtrl* layers = panel->GetLayerList();
    ASSERT_EQ(layers->GetRowCount(), 2);
    layers->SelectRow(layers->GetRow(0), 1, FALSE);
    layers->SelectRow(layers->GetRow(1), 1 | 8, FALSE);
    panel->SetPaintValue(200);
    GridSquareView* squares = panel->GetSquareView();
    const int x = squares->GetOriginX() + 1, y = squares->GetOriginY() + 1;
    EXPECT_EQ(Pixel(squares, x, y), 0x000000u) << "the hidden layer's values add nothing";
    MouseOnSquares(panel, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    MouseOnSquares(panel, WM_LBUTTONUP, 0, x, y);
    int value = 0;
    g->GetLayer(1)->GetValue(0, 1, &value);
    EXPECT_EQ(value, 200);
    hidden->GetValue(0, 1, &value);
    EXPECT_EQ(value, 100) << "the hidden layer keeps its value";
    EXPECT_EQ(Pixel(squares, x, y), 0x0000C8u);
}

TEST_F(GridSetupTest, HoverTextsCountRowsFromTheBottomAndClearOutside) {
    QzGrid* g = MakeGrid("Tall", 3, 10);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    GridSquareView* squares = panel->GetSquareView();
    const int x = squares->GetOriginX() + 1, top = squares->GetOriginY() + 1;
    MouseOnSquares(panel, WM_MOUSEMOVE, 0, x, top);
    EXPECT_EQ(std::string(v->GetInfoText(1)), "9      ");
    EXPECT_EQ(std::string(v->GetInfoText(2)), "0      ");
    EXPECT_EQ(squares->IsFocusShown(), 1);
    EXPECT_TRUE(LooksAsKept(v, "grid-hovered"));
    // The focus rectangle is drawn and taken away by inverting: it stays
    // while the pointer moves within its square and leaves with it. Its
    // dotted top edge marks one of any two neighbouring pixels.
    const int x0 = squares->GetOriginX(), y0 = squares->GetOriginY(), pitch = squares->GetPitch();
    auto framed = [&](int left) { return Pixel(squares, left + 2, y0) != 0u || Pixel(squares, left + 3, y0) != 0u; };
    EXPECT_TRUE(framed(x0));
    MouseOnSquares(panel, WM_MOUSEMOVE, 0, x + 2, top + 2);
    EXPECT_TRUE(framed(x0));
    MouseOnSquares(panel, WM_MOUSEMOVE, 0, x + pitch, top);
    EXPECT_FALSE(framed(x0));
    EXPECT_TRUE(framed(x0 + pitch));
    MouseOnSquares(panel, WM_MOUSEMOVE, 0, 2, 2);
    EXPECT_FALSE(framed(x0 + pitch));
    EXPECT_FALSE(framed(x0)) << "leaving draws no new rectangle";
    for (int i : {0, 1, 2}) EXPECT_EQ(std::string(v->GetInfoText(i)), "#       ") << i;
    EXPECT_EQ(squares->IsInside(), 0);
    EXPECT_TRUE(LooksAsKept(v, "grid-hover-left"));
    // With no layer selected, Value reads the grid's first layer.
    int five = 5;
    g->GetLayer(1)->SetValue(0, 9, &five);
    panel->GetLayerList()->ClearSelection(FALSE, FALSE);
    MouseOnSquares(panel, WM_MOUSEMOVE, 0, x, top);
    EXPECT_EQ(std::string(v->GetInfoText(2)), "5      ");
}

// The toolbar's close button and texts stand in their places on the view's
// window.
TEST_F(GridSetupTest, TheToolbarPlacesItsButtonAndTexts) {
    GridSetupView* v = OpenView();
    CUIKWindow* w = v->GetWindow();
    RECT c{0, 0, 0, 0};
    w->GetWnd()->GetClientRect(&c);
    CUIKGraphicItem* close = w->GetGraphicItem(kIdGridClose);
    ASSERT_NE(close, nullptr);
    const RECT& r = close->GetRect();
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.right - 25, 4, c.right - 9, 17}));
    const HWND view = w->GetWnd()->GetSafeHwnd();
    const HWND label = ::FindWindowEx(view, nullptr, nullptr, "X :");
    ASSERT_NE(label, nullptr) << "a child of the view's window";
    RECT placed{0, 0, 0, 0};
    ::GetWindowRect(label, &placed);
    POINT at{placed.left, placed.top};
    ::ScreenToClient(view, &at);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 3);
    EXPECT_TRUE(LooksAsKept(v, "grid-no-grid"));
}

TEST_F(GridSetupTest, ANewCompositionWithoutGridsShowsNoGrid) {
    GridSetupView* v = OpenView();
    app.center->SendNotification(44, nullptr, nullptr);
    WinPumpMessages();
    EXPECT_EQ(Panel(v)->GetGrid(), nullptr);
    EXPECT_EQ(std::string(v->GetInfoText(3)), "#       ");
    EXPECT_EQ(std::string(v->GetInfoText(4)), "#       ");
    auto* combo = dynamic_cast<CUIKComboBox*>(v->GetWindow()->GetControl(kIdGridCombo));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 0);
    // With a grid, `CompositionLoaded` shows the first grid of the scene.
    QzGrid* g = MakeGrid("First", 6, 7);
    app.center->SendNotification(44, nullptr, nullptr);
    WinPumpMessages();
    EXPECT_EQ(Panel(v)->GetGrid(), g);
    EXPECT_EQ(std::string(v->GetInfoText(3)), "6      ");
    EXPECT_EQ(std::string(v->GetInfoText(4)), "7      ");
    EXPECT_EQ(combo->GetCount(), 1);
    EXPECT_TRUE(LooksAsKept(v, "grid-first-of-composition"));
}

TEST_F(GridSetupTest, ResizePadRepeatsAfterHalfASecondThenEveryFiftieth) {
    QzGrid* g = MakeGrid("Resize", 3, 10);
    int marked = 7;
    g->GetLayer(1)->SetValue(0, 0, &marked);
    g->ConstructMeshTexture(0.5f);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridResizePad* pad = Panel(v)->GetResizePad();
    auto timers = [&] { return WinWindowTimers(pad->GetSafeHwnd()); };
    // Each step builds the texture again, at the slider's opacity.
    g->GetCurrentMesh()->SetVertexColor(0, RGBAFTOCOLOR(1.0f, 1.0f, 1.0f, 0.1f));
    pad->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 5));  // top, outer
    EXPECT_EQ(g->GetLength(), 11);
    ASSERT_NE(g->GetCurrentMesh(), nullptr);
    EXPECT_EQ(g->GetCurrentMesh()->GetVertexColor(0) >> 24, 127u);
    ASSERT_EQ(timers().size(), 1u);
    EXPECT_EQ(timers()[0].id, kGridRepeatTimer);
    EXPECT_EQ(timers()[0].elapse, 500u);
    EXPECT_EQ(pad->GetArrowState(0), 2);
    for (int tick = 0; tick < 3; ++tick) {
        pad->SendMessage(WM_TIMER, kGridRepeatTimer, 0);
        ASSERT_EQ(timers().size(), 1u);
        EXPECT_EQ(timers()[0].elapse, 50u);
    }
    EXPECT_EQ(g->GetLength(), 14);
    // While it repeats, the pad keeps the mouse when the pointer leaves it.
    pad->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 5));
    pad->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 400));
    EXPECT_EQ(::GetCapture(), pad->GetSafeHwnd());
    pad->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 400));
    EXPECT_TRUE(timers().empty());
    EXPECT_EQ(pad->IsRepeating(), 0);
    EXPECT_EQ(pad->GetArrowState(0), 0);
    // Growing on the left moves every square one column right; the world
    // size of a square stays.
    WyVector before;
    g->GetScale(&before);
    GridResizePad::ResizeGrid(g, 0, 0, 1, 0);
    int value = 0;
    g->GetLayer(1)->GetValue(1, 0, &value);
    EXPECT_EQ(value, 7);
    g->GetLayer(1)->GetValue(0, 0, &value);
    EXPECT_EQ(value, 0);
    WyVector after;
    g->GetScale(&after);
    EXPECT_FLOAT_EQ(after.x, before.x);
    // Shrinking from the bottom drops row 0; beyond the limits nothing moves.
    g->GetLayer(1)->SetValue(1, 1, &marked);
    GridResizePad::ResizeGrid(g, -1, 0, 0, 0);
    g->GetLayer(1)->GetValue(1, 0, &value);
    EXPECT_EQ(value, 7);
    QzGrid* one = MakeGrid("One", 1, 1);
    GridResizePad::ResizeGrid(one, 0, -1, 0, 0);
    EXPECT_EQ(one->GetLength(), 1);
    QzGrid* two = MakeGrid("Two", 2, 2);
    GridResizePad::ResizeGrid(two, 0, -1, 0, 0);
    EXPECT_EQ(two->GetLength(), 1) << "down to one row";
    QzGrid* wide = MakeGrid("Wide", 128, 2);
    GridResizePad::ResizeGrid(wide, 0, 0, 0, 1);
    EXPECT_EQ(wide->GetWidth(), 128);
    // Squares of two world units stay two units wide.
    QzGrid* big = MakeGrid("Big", 3, 3);
    big->SetDimensions(3, 3, 6.0f, 6.0f);
    GridResizePad::ResizeGrid(big, 0, 0, 0, 1);
    EXPECT_EQ(big->GetWidth(), 4);
    WyVector scale;
    big->GetScale(&scale);
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.z, 2.0f);
    // Squares two units wide and three long keep both sides.
    QzGrid* oblong = MakeGrid("Oblong", 3, 3);
    oblong->SetDimensions(3, 3, 6.0f, 9.0f);
    GridResizePad::ResizeGrid(oblong, 0, 1, 0, 0);
    EXPECT_EQ(oblong->GetLength(), 4);
    oblong->GetScale(&scale);
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.z, 3.0f);
}

// Each arrow, pressed at its centre, adds or removes the row or column of
// its own side; the marked square keeps its place relative to the other
// sides, and the view's size texts follow.
TEST_F(GridSetupTest, EachArrowOfThePadResizesItsOwnSide) {
    struct Case {
        const char* arrow;
        int x, y;
        int width, length;
        int column, row;  // where the square marked at (1, 1) is found
    } cases[] = {
        {"top, outer", 31, 6, 3, 4, 1, 1},
        {"bottom, outer", 31, 56, 3, 4, 1, 2},
        {"left, outer", 6, 31, 4, 3, 2, 1},
        {"right, outer", 56, 31, 4, 3, 1, 1},
        {"top, inner", 31, 22, 3, 2, 1, 1},
        {"bottom, inner", 31, 40, 3, 2, 1, 0},
        {"left, inner", 22, 31, 2, 3, 0, 1},
        {"right, inner", 40, 31, 2, 3, 1, 1},
        // Pressed near the far corner of the arrow: its whole picture takes the click.
        {"top, outer, far corner", 40, 10, 3, 4, 1, 1},
        {"left, inner, far corner", 24, 35, 2, 3, 0, 1},
    };
    GridSetupView* v = OpenView();
    GridResizePad* pad = Panel(v)->GetResizePad();
    for (const Case& c : cases) {
        int marked = 9;
        QzGrid* g = MakeGrid(c.arrow, 3, 3);
        g->GetLayer(1)->SetValue(1, 1, &marked);
        Show(v, g);
        pad->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        pad->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(g->GetWidth(), c.width) << c.arrow;
        EXPECT_EQ(g->GetLength(), c.length) << c.arrow;
        int value = 0;
        g->GetLayer(1)->GetValue(c.column, c.row, &value);
        EXPECT_EQ(value, marked) << c.arrow;
        EXPECT_EQ(std::string(v->GetInfoText(3)), std::to_string(c.width) + "      ") << c.arrow;
        EXPECT_EQ(std::string(v->GetInfoText(4)), std::to_string(c.length) + "      ") << c.arrow;
    }
}

// An arrow shows its hover picture as soon as the pointer comes over it and
// its pressed picture while pressed: the right, inner arrow (7 x 11 at
// (37, 26)), pictures 682 and 683.
TEST_F(GridSetupTest, TheArrowsShowTheirPicturesAtOnce) {
    QzGrid* g = MakeGrid("Pictures", 3, 3);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridResizePad* pad = Panel(v)->GetResizePad();
    const RECT arrow{37, 26, 44, 37};
    auto shown = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = arrow.top; y < arrow.bottom; ++y)
            for (int x = arrow.left; x < arrow.right; ++x) pixels.push_back(Pixel(pad, x, y));
        return pixels;
    };
    auto picture = [&](UINT id) {
        std::vector<std::uint32_t> pixels;
        CBitmap bitmap;
        if (!bitmap.LoadBitmap(id)) return pixels;
        HDC mem = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem, bitmap.GetSafeHandle());
        for (int y = 0; y < arrow.bottom - arrow.top; ++y)
            for (int x = 0; x < arrow.right - arrow.left; ++x) {
                const COLORREF c = ::GetPixel(mem, x, y);
                pixels.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        return pixels;
    };
    ASSERT_NE(picture(682), picture(683));
    pad->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 31));
    EXPECT_EQ(shown(), picture(682)) << "hovered, without waiting for a paint";
    EXPECT_TRUE(LooksAsKept(v, "grid-arrow-hovered"));
    pad->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 31));
    EXPECT_EQ(shown(), picture(683)) << "pressed";
    pad->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 31));
}

TEST_F(GridSetupTest, SlidersTurnPointsIntoValues) {
    QzGrid* g = MakeGrid("Slide", 4, 4);
    g->ConstructMeshTexture(0.5f);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    struct ValueCase {
        int x, value;
    } values[] = {{1, 0}, {257, 255}, {256, 254}, {-40, 0}, {400, 255}};
    for (const ValueCase& c : values) EXPECT_EQ(panel->GetValueSlider()->ValueFromPoint(c.x, 3), c.value) << c.x;
    struct OpacityCase {
        int y, value;
        const char* text;
    } opacities[] = {{1, 0, "100%     "}, {128, 50, "50%     "}, {255, 100, "0%     "}};
    for (const OpacityCase& c : opacities) {
        panel->GetOpacitySlider()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, c.y));
        panel->GetOpacitySlider()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, c.y));
        EXPECT_EQ(panel->GetOpacitySlider()->GetValue(), c.value) << c.y;
        CString text;
        panel->GetOpacityText()->GetWindowText(text);
        EXPECT_EQ(std::string(text), c.text) << c.y;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g->GetCurrentMesh()->GetVertexColor(i), RGBAFTOCOLOR(1.0f, 1.0f, 1.0f, (100 - c.value) * 0.01f))
                << c.y << " " << i;
    }
    // Once released, a move over the slider without the button changes nothing.
    panel->GetOpacitySlider()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 128));
    EXPECT_EQ(panel->GetOpacitySlider()->GetValue(), 100);
    // Read back from the mesh, the slider stands at 100 - the opacity.
    g->GetCurrentMesh()->SetVertexColor(0, RGBAFTOCOLOR(1.0f, 1.0f, 1.0f, 0.8f));
    Show(v, g, kGridPartOpacityText | kGridPartOpacitySlider);
    EXPECT_EQ(panel->GetOpacitySlider()->GetValue(), 20);
    // Its scale ends in black ticks three pixels wide, top and bottom.
    {
        CWnd* slider = panel->GetOpacitySlider();
        slider->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT c{0, 0, 0, 0};
        slider->GetClientRect(&c);
        const int mid = c.right / 2 - 1;
        for (int x = mid; x < mid + 3; ++x) {
            EXPECT_EQ(Pixel(slider, x, 0), 0x000000u) << x;
            EXPECT_EQ(Pixel(slider, x, c.bottom - 1), 0x000000u) << x;
        }
    }
    // The paint value follows its slider; its text travels above the marker.
    panel->GetValueSlider()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(257, 3));
    panel->GetValueSlider()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(257, 3));
    EXPECT_EQ(panel->GetPaintValue(), 255);
    // A drag sets the value on the way; a move without the button does not.
    panel->GetValueSlider()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(129, 3));
    EXPECT_EQ(panel->GetPaintValue(), 255);
    panel->GetValueSlider()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 3));
    panel->GetValueSlider()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(129, 3));
    EXPECT_EQ(panel->GetPaintValue(), 127);
    panel->GetValueSlider()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(257, 3));
    panel->GetValueSlider()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(257, 3));
    EXPECT_EQ(panel->GetPaintValue(), 255);
    CRect text;
    panel->GetValueText()->GetWindowRect(&text);
    panel->ScreenToClient(&text);
    EXPECT_EQ(text.left, 275);
    EXPECT_EQ(text.right, 295);
    EXPECT_EQ(Pixel(panel->GetValueSlider(), 257, 3), 0x000000u) << "the marker is black at 255";
    EXPECT_EQ(Pixel(panel->GetValueSlider(), 256, 3), 0xFDFDFDu) << "the gradient ends at grey 253";
    EXPECT_EQ(Pixel(panel->GetValueSlider(), 1, 3), 0x000000u) << "and begins black";
    CRect face;
    panel->GetValueSlider()->GetClientRect(&face);
    {
        // The face paints its whole frame itself: whatever lay there before
        // does not show through.
        CClientDC dc(panel->GetValueSlider());
        dc.FillSolidRect(&face, 0xFFFFFF);
    }
    panel->GetValueSlider()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Pixel(panel->GetValueSlider(), 128, 0), 0x000000u) << "the frame's top line";
    EXPECT_EQ(Pixel(panel->GetValueSlider(), 128, face.Height() - 1), 0x000000u) << "the frame's bottom line";
    EXPECT_NE(Pixel(panel->GetValueSlider(), 128, face.Height() - 2), 0x000000u) << "the gradient above it";
    panel->GetValueSlider()->SetValue(0);
    EXPECT_EQ(Pixel(panel->GetValueSlider(), 0, 3), 0xFFFFFFu) << "the marker is white at 0, over the frame";
    // The opacity marker at 50: two triangles centred on row 127, their
    // outer columns 9 rows tall, the track line in the middle.
    panel->GetOpacitySlider()->SetValue(50);
    CWnd* opacity = panel->GetOpacitySlider();
    EXPECT_EQ(Pixel(opacity, 0, 123), 0x000000u);
    EXPECT_EQ(Pixel(opacity, 0, 131), 0x000000u);
    EXPECT_EQ(Pixel(opacity, 0, 132), 0xB0B0B0u);
    EXPECT_EQ(Pixel(opacity, 11, 127), 0x000000u);
    EXPECT_EQ(Pixel(opacity, 4, 127), 0x000000u) << "the innermost column is one row";
    EXPECT_EQ(Pixel(opacity, 4, 126), 0xB0B0B0u);
    EXPECT_EQ(Pixel(opacity, 5, 40), 0x000000u) << "the track";
    // At 20 the marker is nearer the opaque top: y = 20 x 256 / 100 = 51.
    panel->GetOpacitySlider()->SetValue(20);
    EXPECT_EQ(Pixel(opacity, 0, 46), 0x000000u);
    EXPECT_EQ(Pixel(opacity, 0, 54), 0x000000u);
    EXPECT_EQ(Pixel(opacity, 0, 55), 0xB0B0B0u);
    EXPECT_EQ(Pixel(opacity, 0, 127), 0xB0B0B0u);
    EXPECT_TRUE(LooksAsKept(v, "grid-sliders-moved"));
}

TEST_F(GridSetupTest, OnlyTheColourBoxsClosingReportsColourTheType) {
    QzGrid* g = MakeGrid("Colour", 2, 2);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    // A right click on the layer's swatch opens the box on its type.
    CUIKEntityListCtrl* layers = panel->GetLayerList();
    RECT cell{0, 0, 0, 0};
    layers->GetCellRect(layers->GetRow(0), 1, &cell, FALSE);
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    layers->MapWindowPoints(panel, &p, 1);
    panel->HandleMouse(MK_RBUTTON, p.x, p.y);
    CUIKColorBox* box = v->GetColorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(panel->GetCurrentType(), 1);
    SetTypeColour(1, 0.0f, 0.0f, 0.0f);
    box->SetColor(0.25f, 0.5f, 1.0f);
    struct Report {
        WPARAM code;
        bool applied;
    } reports[] = {{0, false}, {3, false}, {1, true}};
    for (const Report& r : reports) {
        v->HandleViewEvent(v, box, 0x473, r.code, 0);
        WyColor c;
        QzGetGridManager()->GetAssociatedColor(1, &c);
        EXPECT_EQ(c.b == 1.0f, r.applied) << r.code;
        EXPECT_EQ(v->GetColorBox() == nullptr, r.applied) << r.code;
    }
    box->Discard();
}

// A click on a type selects it and the list shows so at once (what a fresh
// paint of it shows); a click on a classification then makes that the
// current one, in place of the type.
TEST_F(GridSetupTest, AClickOnAClassificationTakesThePlaceOfTheType) {
    QzGrid* g = MakeGrid("Classes", 2, 2);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    auto clickOn = [panel](CUIKEntityListCtrl* list, int row, int column, int flags) {
        RECT cell{0, 0, 0, 0};
        list->GetCellRect(list->GetRow(row), column, &cell, FALSE);
        POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        list->MapWindowPoints(panel, &p, 1);
        panel->HandleMouse(flags, p.x, p.y);
    };
    Show(v, g, kGridPartClasses);
    CUIKEntityListCtrl* types = panel->GetTypeList();
    WinPumpMessages();
    clickOn(types, 0, 1, 0);
    ASSERT_EQ(panel->GetCurrentType(), 1);
    {
        RECT c;
        types->GetClientRect(&c);
        auto picture = [&] {
            std::vector<std::uint32_t> px;
            for (int y = 0; y < c.bottom; y += 2)
                for (int x = 0; x < c.right; x += 2) px.push_back(Pixel(types, x, y));
            return px;
        };
        const auto shown = picture();
        types->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        WinPumpMessages();
        EXPECT_EQ(shown, picture()) << "the type list shows the click at once";
    }
    CUIKEntityListCtrl* classes = panel->GetClassList();
    ASSERT_GE(classes->GetRowCount(), 1);
    // Shown at once: painting the list again changes nothing.
    const std::vector<std::uint32_t> shown = Shown(classes);
    classes->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(shown, Shown(classes));
    const int last = classes->GetRowCount() - 1;
    clickOn(classes, last, 0, 0);
    EXPECT_EQ(panel->GetCurrentClassification(),
              QzGetGridManager()->GetClassificationFromName(static_cast<const char*>(classes->GetRow(last)->text)));
    EXPECT_NE(panel->GetCurrentClassification(), -1);
    EXPECT_EQ(panel->GetCurrentType(), -1);
}

TEST_F(GridSetupTest, ATypesNewColourReachesEveryGridsTextureAtItsOwnOpacity) {
    QzGrid* shown = MakeGrid("Shown", 2, 2);
    QzGrid* other = MakeGrid("Other", 2, 2);
    SetTypeColour(1, 0.0f, 0.0f, 1.0f);
    int v255 = 255;
    for (QzGrid* g : {shown, other}) g->GetLayer(1)->SetValue(0, 0, &v255);
    shown->ConstructMeshTexture(0.6f);
    other->ConstructMeshTexture(0.2f);
    GridSetupView* v = OpenView();
    Show(v, shown);
    GridLayerPanel* panel = Panel(v);
    CUIKEntityListCtrl* layers = panel->GetLayerList();
    RECT cell{0, 0, 0, 0};
    layers->GetCellRect(layers->GetRow(0), 1, &cell, FALSE);
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    layers->MapWindowPoints(panel, &p, 1);
    panel->HandleMouse(MK_RBUTTON, p.x, p.y);
    ASSERT_EQ(panel->GetCurrentType(), 1);
    // Square (0, 0) of the shown grid, drawn at the bottom left.
    GridSquareView* squares = panel->GetSquareView();
    const int x = squares->GetOriginX() + 1, y = squares->GetOriginY() + squares->GetPitch() + 1;
    EXPECT_EQ(Pixel(squares, x, y), 0x0000FFu);
    panel->SetTypeColor(1.0f, 0.0f, 0.0f);
    WinPumpMessages();
    EXPECT_EQ(Pixel(squares, x, y), 0xFF0000u) << "the square view shows the new colour at once";
    struct Case {
        QzGrid* grid;
        std::uint32_t alpha;
    } cases[] = {{shown, 153u}, {other, 51u}};
    for (const Case& c : cases) {
        ASSERT_NE(c.grid->GetCurrentMesh(), nullptr);
        EXPECT_EQ(c.grid->GetCurrentMesh()->GetVertexColor(0) >> 24, c.alpha) << c.grid->GetName();
        QzTexture* texture = c.grid->GetCurrentMesh()->GetFaceMaterial(0)->GetTexture();
        ASSERT_NE(texture, nullptr);
        auto* texels = static_cast<std::uint32_t*>(texture->LockSurfacePtr(0));
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(texels[0] & 0x00FFFFFFu, 0xFF0000u) << c.grid->GetName();
        texture->ReleaseSurfacePtr(0);
    }
}

TEST_F(GridSetupTest, ListsShowLayersTypesAndClassifications) {
    QzGridManager* gm = QzGetGridManager();
    const int third = gm->RegisterType("Water");
    QzGrid* g = MakeGrid("Lists", 3, 3);
    QzLayer* water = g->AddLayer(third, 0);
    water->SetVisible(0);
    g->AddClassification("- Default Grid Class -");
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    CUIKEntityListCtrl* layers = panel->GetLayerList();
    ASSERT_EQ(layers->GetRowCount(), 2);
    EXPECT_EQ(layers->GetSelectedCount(), 0) << "two layers: none selected";
    EXPECT_TRUE(LooksAsKept(v, "grid-two-layers"));
    EXPECT_NE(layers->GetCellFlags(layers->GetRow(0), 1) & 0x20000u, 0u) << "open eye";
    EXPECT_NE(layers->GetCellFlags(layers->GetRow(1), 1) & 0x80000u, 0u) << "closed eye";
    CUIKEntityListCtrl* types = panel->GetTypeList();
    ASSERT_EQ(types->GetRowCount(), gm->GetLayerTypeCount() - 1);
    EXPECT_EQ(std::string(types->GetRow(0)->text), "- default -");
    EXPECT_EQ(std::string(types->GetRow(types->GetRowCount() - 1)->text), "Water");
    ASSERT_EQ(panel->GetGridClassList()->GetRowCount(), 1);
    EXPECT_EQ(std::string(panel->GetGridClassList()->GetRow(0)->text), "- Default Grid Class -");
    // Only attributes of the grid classification category are classifications.
    QzAttributeManager* am = QzGetAttributeManager();
    am->RegisterNewAttributeType("Heavy", QzGUID{0, 0}, 0, 0);
    Show(v, g, kGridPartClasses);
    CUIKEntityListCtrl* classes = panel->GetClassList();
    ASSERT_GE(classes->GetRowCount(), 1);
    for (int i = 0; i < classes->GetRowCount(); ++i) {
        const char* name = classes->GetRow(i)->text;
        EXPECT_STRNE(name, "Heavy");
        EXPECT_EQ(am->GetAttributeCategoryIndex(am->GetAttributeTypeByName(name)), gm->GetGridClassificationCatego())
            << name;
    }
    // The eye hides and shows a layer.
    RECT cell{0, 0, 0, 0};
    layers->GetCellRect(layers->GetRow(1), 2, &cell, FALSE);
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    layers->MapWindowPoints(panel, &p, 1);
    panel->HandleMouse(MK_LBUTTON, p.x, p.y);
    EXPECT_EQ(water->IsVisible(), 1);
    EXPECT_NE(layers->GetCellFlags(layers->GetRow(1), 1) & 0x20000u, 0u);
    EXPECT_TRUE(LooksAsKept(v, "grid-both-layers-shown"));
    // Dragging two types onto the layer list of a grid without them.
    QzGrid* bare = MakeGrid("Bare", 2, 2, false);
    Show(v, bare);
    types->SelectRow(types->GetRow(0), 1, FALSE);
    types->SelectRow(types->GetRow(types->GetRowCount() - 1), 1 | 8, FALSE);
    panel->BeginDrag(kIdGridTypeList);
    EXPECT_EQ(panel->GetDragged(), (std::vector<int>{1, third}));
    RECT list{0, 0, 0, 0};
    layers->GetWindowRect(&list);
    panel->ScreenToClient(&list);
    panel->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((list.left + list.right) / 2, list.bottom - 5));
    WinPumpMessages();
    EXPECT_EQ(bare->GetLayerCount(), 2);
    EXPECT_STREQ(bare->GetLayer(third)->GetName(), "Water");
    EXPECT_EQ(layers->GetRowCount(), 2);
    EXPECT_TRUE(LooksAsKept(v, "grid-types-dropped"));
}

// A layer's row and a type's row show the type's colour in a 15-pixel square
// three pixels into their swatch cell.
TEST_F(GridSetupTest, SwatchesShowTheTypesColour) {
    constexpr std::uint32_t colour = 0x007FFF;
    const int sea = QzGetGridManager()->RegisterType("Sea");
    SetTypeColour(sea, 0.0f, 0.5f, 1.0f);
    QzGrid* g = MakeGrid("Swatches", 2, 2, false);
    g->AddLayer(sea, 0);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    CUIKEntityListCtrl* types = panel->GetTypeList();
    ASSERT_GE(types->GetRowCount(), 1);
    const std::pair<CUIKEntityListCtrl*, CUIKListRow*> rows[] = {
        {panel->GetLayerList(), panel->GetLayerList()->GetRow(0)}, {types, types->GetRow(types->GetRowCount() - 1)}};
    for (const auto& [list, row] : rows) {
        ASSERT_NE(row, nullptr);
        list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT cell{0, 0, 0, 0};
        list->GetCellRect(row, 1, &cell, FALSE);
        SCOPED_TRACE(list == types ? "types" : "layers");
        EXPECT_EQ(Pixel(list, cell.left + 3, cell.top + 3), colour);
        EXPECT_EQ(Pixel(list, cell.left + 17, cell.top + 17), colour);
        EXPECT_NE(Pixel(list, cell.left + 2, cell.top + 10), colour);
        EXPECT_NE(Pixel(list, cell.left + 18, cell.top + 10), colour);
        EXPECT_NE(Pixel(list, cell.left + 10, cell.top + 2), colour);
    }
    EXPECT_TRUE(LooksAsKept(v, "grid-sea-swatches"));
}

// Before any grid is shown the priority edit holds "#" for the number.
TEST_F(GridSetupTest, ThePriorityEditReadsHashUntilAGridIsShown) {
    GridSetupView* v = OpenView();
    CString text;
    Panel(v)->GetPriorityEdit()->GetWindowText(text);
    EXPECT_EQ(std::string(text), "#");
}

TEST_F(GridSetupTest, OrientationAndPriorityGoToTheGrid) {
    QzGrid* g = MakeGrid("Modes", 2, 2);
    g->SetPriority(4);
    g->SetOrientationMode(QZ_GRIDORIENTATION_YZ);
    GridSetupView* v = OpenView();
    Show(v, g);
    GridLayerPanel* panel = Panel(v);
    EXPECT_EQ(panel->GetOrientationCombo()->GetCurSel(), 3) << "the grid's mode is shown";
    CString text;
    panel->GetPriorityEdit()->GetWindowText(text);
    EXPECT_EQ(std::string(text), "4");
    panel->GetOrientationCombo()->SetCurSel(2);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(kIdGridOrientation, CBN_SELCHANGE), 0);
    EXPECT_EQ(g->GetOrientationMode(), 2);
    struct Case {
        const char* typed;
        int priority;
    } cases[] = {{"12", 12}, {"abc", 0}, {"-3", -3}};
    for (const Case& c : cases) {
        panel->GetPriorityEdit()->SetWindowText(c.typed);
        panel->SendMessage(0x473, kIdGridPriority, 0);
        EXPECT_EQ(g->GetPriority(), c.priority) << c.typed;
    }
}

// A change made through the layer panel or its resize pad marks the
// composition modified; a pointer passing over the panel does not.
TEST_F(GridSetupTest, AChangeThroughThePanelMarksTheCompositionModified) {
    struct Case {
        const char* name;
        void (*act)(GridLayerPanel*);
        int modified;
    };
    const Case cases[] = {
        {"pointer passing", [](GridLayerPanel* panel) { panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40)); }, 0},
        {"orientation chosen",
         [](GridLayerPanel* panel) {
             CComboBox* combo = panel->GetOrientationCombo();
             combo->SetCurSel(1);
             panel->SendMessage(WM_COMMAND, MAKEWPARAM(kIdGridOrientation, CBN_SELCHANGE),
                                reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
         },
         1},
        {"row added by the pad",
         [](GridLayerPanel* panel) {
             panel->GetResizePad()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 5));
             panel->GetResizePad()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
         },
         1},
    };
    QzGrid* g = MakeGrid("Watched", 3, 3);
    GridSetupView* v = OpenView();
    Show(v, g);
    for (const Case& c : cases) {
        SetLevelModified(0);
        c.act(Panel(v));
        WinPumpMessages();
        EXPECT_EQ(IsLevelModified(), c.modified) << c.name;
    }
}

}  // namespace
