// The colour mix-in, the library defaults and their shared brush, the flag
// helper and the two pixel helpers.
#include "controls/ZelkControls.h"
#include "ctl_helpers.h"

namespace {

// Reads the colour from the GDI object, not from the wrapper, so it sees a brush replaced inside
// the same CBrush. The zeroed structure makes a failed read come out as 0.
COLORREF BrushColor(CBrush* brush) {
    LOGBRUSH lb{};
    brush->GetLogBrush(&lb);
    return lb.lbColor;
}

// Reads the protected state of the mix-in.
struct Probe : ZelkControl {
    DWORD State() const { return m_stateFlags; }
    void SetState(DWORD s) { m_stateFlags = s; }
};

// The defaults are the library's, for every later control of the program:
// each case gives back those it found.
class ZelkControlDefaults : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a case that ends early still cannot leak its
    // colours into later tests.
    void TearDown() override {
        SetDefaultTextColor(text_);
        SetDefaultBackColor(back_);
        SetDefaultBorderColor(border_);
    }

private:
    // These initialisers run when the fixture is constructed, before the test body, and GoogleTest
    // builds a new fixture for each test. They therefore hold the defaults as they were before the
    // case changed them.
    COLORREF text_ = GetDefaultTextColor();
    COLORREF back_ = GetDefaultBackColor();
    COLORREF border_ = GetDefaultBorderColor();
};

}  // namespace

TEST_F(ZelkControlDefaults, ColoursAreTakenAtConstruction) {
    // No window is created for either edit: the colours must come from the constructor alone.
    ZelkEdit before;
    EXPECT_EQ(before.GetTextColor(), 0x000000u);
    EXPECT_EQ(before.GetBackColor(), 0x808080u);
    EXPECT_EQ(before.GetBorderColor(), 0x000000u);
    EXPECT_EQ(before.GetControlFont(), nullptr);
    // A COLORREF is laid out as 0x00BBGGRR, so 0x0000FF is red and, below, 0x00FFFF is yellow.
    SetDefaultTextColor(0x0000FF);
    SetDefaultBorderColor(0x00FFFF);
    ZelkEdit after;
    EXPECT_EQ(GetDefaultTextColor(), 0x0000FFu);
    EXPECT_EQ(after.GetTextColor(), 0x0000FFu);
    EXPECT_EQ(after.GetBorderColor(), 0x00FFFFu);
    EXPECT_EQ(before.GetTextColor(), 0x000000u);  // built before: keeps its colour
    EXPECT_EQ(before.GetBorderColor(), 0x000000u);
}

TEST_F(ZelkControlDefaults, BackColourTurnsTheSharedBrushButNotStoredColours) {
    ctl::Host host;
    ZelkEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &host, 7));
    // The test has given the edit no brush, so this is the library's shared one.
    CBrush* shared = edit.GetControlBrush();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(BrushColor(shared), 0x808080u);
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(edit.m_hWnd).At(2, 2), 0x808080u);

    // The control holds a pointer to the shared CBrush, not a copy, so refilling that object
    // reaches controls built earlier. Their stored back colour is a separate value and stays grey.
    // Replacing the CBrush object instead would leave those controls with the old pointer.
    SetDefaultBackColor(0x00FF00);
    EXPECT_EQ(GetDefaultBackColor(), 0x00FF00u);
    EXPECT_EQ(edit.GetControlBrush(), shared);  // the same object...
    EXPECT_EQ(BrushColor(shared), 0x00FF00u);   // ...with a green brush in it
    EXPECT_EQ(edit.GetBackColor(), 0x808080u);  // the stored colour stays
    // Invalidating guarantees that the next paint redraws the edit, so the pixel shows the brush
    // now in use and not what was drawn before. The result is green although GetBackColor still
    // says grey: the background follows the brush.
    edit.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(edit.m_hWnd).At(2, 2), 0x00FF00u);

    // A brush of the host's own is kept as given and never deleted.
    CBrush mine(RGB(0, 0, 0xFF));
    edit.SetControlBrush(&mine);
    // The default changes once more while the edit uses its own brush. Only the library's brush
    // may take the new colour, so both the brush and the repainted pixel stay blue.
    SetDefaultBackColor(0x123456);
    EXPECT_EQ(BrushColor(&mine), RGB(0, 0, 0xFF));
    edit.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(edit.m_hWnd).At(2, 2), RGB(0, 0, 0xFF));
}

// The six fields are the three colours, the brush, the font and the state flags. Brush and font
// are copied as pointers, so the copies share them with the original, and both objects must
// outlive every control that refers to them. Here they are declared before the probes and so die
// after them.
TEST(ZelkControlBase, SettersStoreThroughTheBaseAndCopiesTakeAllSixFields) {
    CBrush brush(RGB(1, 2, 3));
    CFont font;
    font.CreatePointFont(80, "Arial");
    Probe a;
    ZelkControl& base = a;
    base.SetTextColor(0x010203);
    base.SetBackColor(0x040506);
    base.SetBorderColor(0x070809);
    base.SetControlBrush(&brush);
    base.SetControlFont(&font);
    a.SetState(0x15);
    // One copy is assigned over a default-built object and the other is copy-constructed, so both
    // operators are covered.
    Probe b;
    b = a;
    Probe c(a);
    for (const Probe* p : {&b, &c}) {
        EXPECT_EQ(p->GetTextColor(), 0x010203u);
        EXPECT_EQ(p->GetBackColor(), 0x040506u);
        EXPECT_EQ(p->GetBorderColor(), 0x070809u);
        EXPECT_EQ(p->GetControlBrush(), &brush);
        EXPECT_EQ(p->GetControlFont(), &font);
        EXPECT_EQ(p->State(), 0x15u);
    }
}

TEST(ZelkControlBase, ModifyFlags) {
    struct Case {
        DWORD flags, remove, add, expected;
    } cases[] = {
        {0xA, 0x2, 0x0, 0x8}, {0x0, 0x1, 0x1, 0x1},  // a bit in both masks stays set
        {0x1, 0x1, 0x1, 0x1}, {0xFF, 0xF0, 0x100, 0x10F}, {0x5, 0x0, 0x0, 0x5},
    };
    for (const Case& c : cases) {
        DWORD f = c.flags;
        // The flags are changed in place, removal first and addition second. 0xFF without 0xF0 is
        // 0x0F, and with 0x100 added it is 0x10F. The other order would lose a bit that is in both
        // masks.
        ModifyFlags(f, c.remove, c.add);
        EXPECT_EQ(f, c.expected) << std::hex << c.flags << " -" << c.remove << " +" << c.add;
    }
}

// A control has two bases, CWnd and ZelkControl, and may be deleted through a pointer to either.
// That needs a virtual destructor in both, and the whole object, its window included, must go
// either way. A new control class belongs in the table below.
TEST(ZelkControlBase, EveryControlDiesThroughEitherBase) {
    ctl::Host host;
    using Maker = std::function<std::pair<CWnd*, ZelkControl*>()>;
    // Both pointers refer to one object, each converted to its own base. Their addresses can
    // differ, so neither may be cast blindly to the other type.
    auto make = [](auto* control) { return std::pair<CWnd*, ZelkControl*>(control, control); };
    const CRect r(0, 0, 150, 60);
    // The three helpers differ only in the Create signature they call: style first, style with
    // extra class-specific bits, or a title and no style. Classes that fit none of them, or need
    // more set up, have a maker of their own.
    auto child = [&](auto* c) {
        c->Create(WS_CHILD, r, &host, 1);
        return make(c);
    };
    auto system = [&](auto* c, DWORD style) {
        c->Create(WS_CHILD | style, r, &host, 1);
        return make(c);
    };
    auto named = [&](auto* c) {
        c->Create("bar", r, &host, 1);
        return make(c);
    };
    std::vector<std::pair<const char*, Maker>> makers = {
        {"ZelkTrackCtrl",
         [&] {
             auto* c = new ZelkTrackCtrl;
             auto p = child(c);
             // With an item added, the control is destroyed while it holds content and not just
             // empty.
             c->AddItem("a", nullptr);
             return p;
         }},
        {"ZelkSplitBar", [&] { return child(new ZelkSplitBar(1)); }},
        {"ZelkFunctionDrawer", [&] { return child(new ZelkFunctionDrawer); }},
        {"ZelkEdit", [&] { return child(new ZelkEdit); }},
        {"ZelkButton", [&] { return child(new ZelkButton); }},
        {"ZelkBitmapButton", [&] { return child(new ZelkBitmapButton); }},
        {"ZelkCheckButton", [&] { return child(new ZelkCheckButton); }},
        {"ZelkLed",
         [&] {
             auto* c = new ZelkLed;
             auto p = child(c);
             // Switching the LED on starts its fade timer, so it is deleted in the middle of a
             // fade.
             c->SetCheck(1);
             return p;
         }},
        {"ZelkHighlightButton",
         [&] {
             auto* c = new ZelkHighlightButton;
             c->Create("h", WS_CHILD, r, &host, 1);
             return make(c);
         }},
        {"ZelkRadioButton",
         [&] {
             auto* c = new ZelkRadioButton;
             c->Create("r", WS_CHILD | BS_RADIOBUTTON, r, &host, 1);
             return make(c);
         }},
        {"ZelkListBox", [&] { return system(new ZelkListBox, LBS_HASSTRINGS); }},
        {"ZelkCheckListBox", [&] { return system(new ZelkCheckListBox, LBS_HASSTRINGS); }},
        {"ZelkComboBox", [&] { return system(new ZelkComboBox, CBS_DROPDOWN); }},
        {"ZelkComboEx", [&] { return system(new ZelkComboEx, CBS_DROPDOWN); }},
        {"ZelkListCtrl", [&] { return system(new ZelkListCtrl, LVS_REPORT); }},
        {"ZelkTreeCtrl", [&] { return system(new ZelkTreeCtrl, 0); }},
        {"ZelkProgressBar", [&] { return child(new ZelkProgressBar); }},
        {"ZelkGasPedal", [&] { return child(new ZelkGasPedal); }},
        {"ZelkSpinButton", [&] { return child(new ZelkSpinButton); }},
        {"ZelkSlider", [&] { return child(new ZelkSlider); }},
        {"ZelkScrollBar", [&] { return system(new ZelkScrollBar, SBS_VERT); }},
        {"ZelkAngleCtrl", [&] { return child(new ZelkAngleCtrl); }},
        {"ZelkLeftBar", [&] { return named(new ZelkLeftBar); }},
        {"ZelkToolBar", [&] { return named(new ZelkToolBar); }},
        {"ZelkPager",
         [&] {
             auto* c = new ZelkPager;
             c->Create("p", WS_CHILD, r, &host, 1);
             return make(c);
         }},
        {"ZelkRebar",
         [&] {
             auto* c = new ZelkRebar;
             c->Create("r", 0, r, &host, 1);
             return make(c);
         }},
        {"ZelkView",
         [&] {
             auto* c = new ZelkView;
             c->CreateEx(0, nullptr, "", WS_CHILD, r, &host, 1);
             // Showing the bars creates them, so the view has child windows to take down with it.
             c->ShowLeftBar(1);
             c->ShowToolBar(1);
             return make(c);
         }},
    };
    for (auto& [name, maker] : makers) {
        // The maker is called again for each pass, because the delete at the end of a pass uses up
        // the control.
        for (bool throughMixIn : {true, false}) {
            auto [wnd, mixin] = maker();
            // Taken before the delete, after which only the bare handle can still be asked about.
            HWND h = wnd->m_hWnd;
            ASSERT_TRUE(::IsWindow(h)) << name;
            if (throughMixIn) {
                delete mixin;
            } else {
                delete wnd;
            }
            EXPECT_FALSE(::IsWindow(h)) << name
                                        << (throughMixIn ? " through ZelkControl" : " through its window class");
        }
    }
}

// ---------------------------------------------------------------- pixel helpers

TEST(ZelkAlphaBlend, MixesEachChannel) {
    // Each channel is source * alpha / 255 plus dest * (255 - alpha) / 255. Black at 128 over
    // white gives 127, or 0x7F. In the last row blue at 51 over red leaves 204 (0xCC) of the red
    // and brings in 51 (0x33) of the blue.
    struct Case {
        int alpha;
        COLORREF source, dest, expected;
    } cases[] = {
        {128, 0x000000, 0xFFFFFF, 0x7F7F7F},          {0, 0x000000, 0xFFFFFF, 0xFFFFFF},  // the destination as it was
        {255, 0x000000, 0xFFFFFF, 0x000000},                                              // a copy
        {255, 0x123456, 0xFFFFFF, 0x123456},          {0, 0x123456, 0x654321, 0x654321},
        {51, 0xFF0000, 0x0000FF, RGB(0xCC, 0, 0x33)},
    };
    for (const Case& c : cases) {
        // Both images are made anew for each case, since the blend overwrites the destination.
        // Width and height differ, so exchanging them would leave a column unblended.
        ctl::MemImage src(4, 3, c.source), dst(4, 3, c.dest);
        ZelkAlphaBlend(dst.dc, 0, 0, 4, 3, src.dc, 0, 0, c.alpha);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(dst.At(x, y), c.expected) << "alpha " << c.alpha << " at " << x << "," << y;
    }
}

TEST(ZelkAlphaBlend, HonoursPositions) {
    ctl::MemImage src(6, 6, 0xFFFFFF), dst(6, 6, 0x000000);
    // The marked pixel is the block's top left corner, so it must land exactly on (3, 0); the
    // other three pixels of the block arrive white.
    src.Set(1, 2, 0x0000FF);
    // The 2 x 2 block at (1, 2) of the source goes to (3, 0) of the destination.
    ZelkAlphaBlend(dst.dc, 3, 0, 2, 2, src.dc, 1, 2, 255);
    EXPECT_EQ(dst.At(3, 0), 0x0000FFu);
    EXPECT_EQ(dst.At(4, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(3, 1), 0xFFFFFFu);
    EXPECT_EQ(dst.At(4, 1), 0xFFFFFFu);
    // The pixels just left of, right of and below the block keep their black, so nothing spills
    // over its edges.
    EXPECT_EQ(dst.At(2, 0), 0x000000u);
    EXPECT_EQ(dst.At(5, 0), 0x000000u);
    EXPECT_EQ(dst.At(3, 2), 0x000000u);
}

TEST(ZelkCtlTransparentBlt, SkipsTheKeyColourOnly) {
    // A source of two colours: red on the diagonal, blue elsewhere.
    auto fill = [](ctl::MemImage& m) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) m.Set(x, y, x == y ? RGB(0xFF, 0, 0) : RGB(0, 0, 0xFF));
    };
    // Of the 16 pixels 4 are on the diagonal and 12 are not, which gives the counts. In the first
    // row the key is the colour of the whole destination and still everything copies: the key is
    // compared with the source.
    struct Case {
        COLORREF key;
        int copied;  // pixels that changed
    } cases[] = {
        {RGB(0, 0xFF, 0), 16},  // absent: everything copies
        {RGB(0xFF, 0, 0), 12},  // the diagonal stays
        {RGB(0, 0, 0xFF), 4},   // only the diagonal copies
        {0xFFFFFFFF, 16},       // no colour at all
    };
    for (const Case& c : cases) {
        // The green destination matches neither source colour, so every copied pixel shows as a
        // change and the count is exact.
        ctl::MemImage src(4, 4, 0), dst(4, 4, 0x00FF00);
        fill(src);
        ZelkCtlTransparentBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, c.key);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                if (dst.At(x, y) != 0x00FF00u) {
                    ++changed;
                    // A pixel that is copied must carry the source colour unaltered.
                    EXPECT_EQ(dst.At(x, y), src.At(x, y));
                }
            }
        EXPECT_EQ(changed, c.copied) << std::hex << c.key;
    }
    // Every pixel has the key: nothing copies.
    ctl::MemImage src(4, 4, RGB(9, 9, 9)), dst(4, 4, 0x00FF00);
    ZelkCtlTransparentBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, RGB(9, 9, 9));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), 0x00FF00u);
}

TEST(ZelkCtlTransparentBlt, HonoursPositions) {
    // The source is filled with the key colour, and the destination's 0 differs from it, so a key
    // pixel copied by mistake would show.
    ctl::MemImage src(5, 5, RGB(1, 1, 1)), dst(5, 5, 0);
    src.Set(2, 2, RGB(0xFF, 0, 0));
    // Just past the block's last row and column: never copied.
    src.Set(2, 4, RGB(0, 0xFF, 0));
    src.Set(4, 2, RGB(0, 0xFF, 0));
    // The source block (2, 2)-(3, 3) goes to (0, 1)-(1, 2). Only its first pixel is not the key,
    // so only (0, 1) changes.
    ZelkCtlTransparentBlt(dst.dc, 0, 1, 2, 2, src.dc, 2, 2, RGB(1, 1, 1));
    EXPECT_EQ(dst.At(0, 1), RGB(0xFF, 0, 0));
    // The first three points are the keyed pixels of the block. Copying one row or column too many
    // would bring the green marks to (0, 3) and (2, 1), which is why both are in the list.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 0}, {0, 3}, {2, 1}})
        EXPECT_EQ(dst.At(x, y), 0u) << x << "," << y;
}

// The font a control paints with: its own before its window's or its parent's.
TEST(ZelkControlBase, TheControlsOwnFontComesFirst) {
    // Deriving from the button lets the test call PaintingFont with the control as its own window,
    // the way the control would.
    struct FontProbe : ZelkButton {
        CFont* Painting() const { return PaintingFont(this); }
    };
    ctl::Host host;
    FontProbe button;
    ASSERT_TRUE(button.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &host, 3));
    CFont own;
    own.CreatePointFont(100, "Arial");
    EXPECT_EQ(button.Painting(), nullptr);  // neither the window nor its parent has one
    button.SetControlFont(&own);
    EXPECT_EQ(button.Painting(), &own);
}

// Without a font of its own a control paints with its window's, and without
// that with its parent's.
TEST(ZelkControlBase, WithoutItsOwnFontTheParentsServes) {
    // The window answers WM_GETFONT itself, since that message is how a font is asked for by
    // handle. Other messages go on to the host, without which it would not work as a window.
    struct FontHost : ctl::Host {
        HFONT font = nullptr;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
            return ctl::Host::WindowProc(message, wParam, lParam);
        }
    };
    struct FontProbe : ZelkButton {
        CFont* Painting() const { return PaintingFont(this); }
    };
    FontHost host;
    CFont parents;
    parents.CreatePointFont(100, "Arial");
    // Set before the button is created and asked; until then the host reports no font.
    host.font = static_cast<HFONT>(parents.GetSafeHandle());
    FontProbe button;
    ASSERT_TRUE(button.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &host, 3));
    CFont* painting = button.Painting();
    ASSERT_NE(painting, nullptr);
    // The handles are compared, not the CFont pointers: the font travels through the message as an
    // HFONT, so the CFont that comes back may be another wrapper around the same font.
    EXPECT_EQ(painting->GetSafeHandle(), parents.GetSafeHandle());
}
