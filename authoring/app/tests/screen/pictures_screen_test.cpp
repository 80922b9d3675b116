// ZELK's pictures and texts on a real screen: every tool button of the
// frame's views shows a picture (neither flat black nor empty), every menu
// title is drawn whole, the texts of the main views can be read, and a
// letter that chooses a menu item chooses nothing else. The frame's layout
// on a 1600 x 1000 screen is fixed, so places are given in screen pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
// The 3D layout's panel on that screen: its frame's client area, below the
// menu bar and the frame's tab.
constexpr int kLayoutLeft = 0;
constexpr int kLayoutTop = 36;
// A readable text stands out from its background at least this much.
constexpr double kReadableContrast = 4.5;
constexpr std::uint32_t kBlack = 0x000000;
// A face this black is no picture (a big black glyph covers far less).
constexpr double kMostlyBlack = 0.9;

// ---------------------------------------------------------------- pixels
// A text's background (its area's commonest colour) and its ink: the colour
// standing out most from the background among those found in two pixels or
// more (the strokes' cores, where smoothing leaves the text's own colour).
struct TextLook {
    std::uint32_t background = 0, ink = 0;
    int inkPixels = 0;
    double contrast = 1;
};

TextLook LookOf(const ScreenImage& img) {
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t p : img.pixels) ++counts[p];
    TextLook look;
    int most = 0;
    for (const auto& [rgb, n] : counts)
        if (n > most) most = n, look.background = rgb;
    for (const auto& [rgb, n] : counts) {
        if (rgb == look.background || n < 2) continue;
        const double c = zelktest::ContrastRatio(rgb, look.background);
        if (c > look.contrast) look.contrast = c, look.ink = rgb;
    }
    for (std::uint32_t p : img.pixels)
        if (p != look.background) ++look.inkPixels;
    return look;
}

// A button's picture: its face inside the rim shows a drawing (more than
// one colour) and is not all black (the look of a missing bitmap).
struct PictureLook {
    int colours = 0;
    double blackShare = 0;
    bool Drawn() const { return colours >= 2 && blackShare < kMostlyBlack; }
};

PictureLook PictureOf(const ScreenImage& img) {
    const ScreenRect all{0, 0, img.width, img.height};
    PictureLook look;
    look.colours = img.Colours(all);
    look.blackShare = static_cast<double>(img.Count(kBlack, all)) / (img.width * img.height);
    return look;
}

// A button by its rectangle in its panel (left, top, right, bottom).
struct Button {
    const char* name;
    int left, top, right, bottom;
};

// The 3D layout's shown buttons; the menu buttons open a flyout of
// `items` cells, below or above them.
const Button kLayoutButtons[] = {
    {"Snap Shot", 161, 1, 180, 20},
    {"Select Filter", 181, 1, 200, 20},
    {"Preferences", 493, 1, 512, 20},
    {"Select", 31, 22, 52, 43},
    {"Move", 9, 43, 30, 64},
    {"Rotate", 31, 43, 52, 64},
    {"Scale", 53, 43, 74, 64},
    {"Grid Setup", 9, 140, 30, 161},
    {"Grid", 31, 140, 52, 161},
    {"Selection Mode", 52, 140, 73, 161},
    {"Lock Selection", 31, 161, 52, 182},
    {"Create Camera", 9, 192, 30, 213},
    {"Create Light", 31, 192, 52, 213},
    {"Create Frame", 53, 192, 74, 213},
    {"Create Curve", 9, 213, 30, 234},
    {"Create Grid", 31, 213, 52, 234},
    {"Dolly", 9, 244, 30, 265},
    {"Fov", 31, 244, 52, 265},
    {"Zoom", 53, 244, 74, 265},
    {"Pan", 31, 265, 52, 286},
    {"Orbit", 53, 265, 74, 286},
};

struct MenuButton {
    Button button;
    int items;
    bool below;
};
const MenuButton kLayoutMenuButtons[] = {
    {{"Scale", 53, 43, 74, 64}, 3, true},
    {{"Selection Mode", 52, 140, 73, 161}, 2, false},
    {{"Zoom", 53, 244, 74, 265}, 3, false},
    {{"Orbit", 53, 265, 74, 286}, 2, false},
};

// The face of a button on the screen, inside its rim.
ScreenRect Face(const Button& b, int panelLeft, int panelTop) {
    constexpr int kRim = 3;
    return ScreenRect{panelLeft + b.left + kRim, panelTop + b.top + kRim, b.right - b.left - 2 * kRim,
                      b.bottom - b.top - 2 * kRim};
}

// ---------------------------------------------------------------- the program
// The program with the sample loaded, its frame shown and drawn; each case
// starts its own.
class PicturesOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenOptions o;
        o.width = kScreenWidth;
        o.height = kScreenHeight;
        o.args = {"sample.qcp"};
        session_ = std::make_unique<ScreenSession>(o);
        ASSERT_TRUE(session_->ServerUp()) << session_->Error();
        ASSERT_TRUE(session_->WaitForProgramFrame(&frame_)) << session_->Error() << "\n" << session_->Output();
        session_->WaitForQuiet(frame_.rect);
    }
    ScreenSession& S() { return *session_; }
    // The pointer rests over the 3D view, away from every button.
    void PointerAway() { S().MoveTo(400, 300); }
    // The shown windows that are neither the frame nor the menu bar: open
    // menus, dialogs.
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session_->Windows())
            if (w.id != frame_.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }

    std::unique_ptr<ScreenSession> session_;
    ScreenWindow frame_;
};

// Every shown button of the 3D layout's panel, the menu buttons and each
// cell of their flyouts, shows its picture.
TEST_F(PicturesOnScreen, TheLayoutsToolsShowTheirPictures) {
    PointerAway();
    S().WaitForQuiet(ScreenRect{0, kLayoutTop, 700, 300});
    for (const Button& b : kLayoutButtons) {
        const PictureLook look = PictureOf(S().Grab(Face(b, kLayoutLeft, kLayoutTop)));
        EXPECT_TRUE(look.Drawn()) << b.name << ": " << look.colours << " colours, " << look.blackShare << " black";
    }
    S().SaveFrame("pictures-layout-palette");

    for (const MenuButton& m : kLayoutMenuButtons) {
        SCOPED_TRACE(m.button.name);
        const int height = m.button.bottom - m.button.top;
        const ScreenRect face = Face(m.button, kLayoutLeft, kLayoutTop);
        // Held down, the button opens its flyout.
        S().MoveTo(face.CenterX(), face.CenterY());
        S().Press(1);
        std::this_thread::sleep_for(600ms);
        S().Sync();
        for (int i = 0; i < m.items; ++i) {
            const int dy = m.below ? height * (i + 1) : -height * (i + 1);
            const ScreenRect cell{face.x, face.y + dy, face.width, face.height};
            ScreenSession::WaitUntil([&] { return PictureOf(S().Grab(cell)).Drawn(); }, 3s);
            const PictureLook look = PictureOf(S().Grab(cell));
            EXPECT_TRUE(look.Drawn()) << "flyout cell " << i << ": " << look.colours << " colours";
        }
        S().SaveFrame(std::string("pictures-flyout-") + m.button.name);
        // Released on the button itself: the flyout closes.
        S().Release(1);
        S().Sync();
        std::this_thread::sleep_for(300ms);
        S().Click(face.CenterX(), face.CenterY());
        PointerAway();
    }
}

// Each menu title is drawn whole: opened, its frame holds its text with a
// margin on both sides (a clipped title's last letter touches the frame).
TEST_F(PicturesOnScreen, EveryMenuTitleIsWhole) {
    ScreenWindow bar;
    ASSERT_TRUE(S().WaitForWindow(&bar, "Menu Bar", 100, 10, 5s));
    PointerAway();
    S().Click(400, 300);
    const ScreenImage closed = S().Grab(bar.rect);
    constexpr int kMinMargin = 2;
    for (const char* key : {"Alt+F", "Alt+R", "Alt+E", "Alt+O", "Alt+H"}) {
        SCOPED_TRACE(key);
        S().Key(key);
        ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !Others().empty(); }, 10s)) << "the menu opens";
        S().WaitForQuiet(bar.rect);
        const ScreenImage open = S().Grab(bar.rect);
        // The frame of the open title is what differs from the closed bar.
        int left = open.width, right = -1, top = open.height, bottom = -1;
        for (int y = 0; y < open.height; ++y)
            for (int x = 0; x < open.width; ++x)
                if (open.At(x, y) != closed.At(x, y))
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        ASSERT_GT(right, left) << "the open title is framed";
        // The text inside the frame: every pixel other than the bar's black.
        int inkLeft = right, inkRight = left;
        for (int y = top + 1; y < bottom; ++y)
            for (int x = left + 1; x < right; ++x)
                if (open.At(x, y) != kBlack) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        ASSERT_GE(inkRight, inkLeft) << "the title has text";
        EXPECT_GE(inkLeft - left, kMinMargin) << "room before the text";
        EXPECT_GE(right - inkRight, kMinMargin) << "room after the text: the last letter is whole";
        S().SaveFrame(std::string("pictures-menu-") + key);
        S().Key("Escape");
        S().Key("Escape");
        ASSERT_TRUE(ScreenSession::WaitUntil([&] { return Others().empty(); }, 10s));
    }
}

// The texts of the main views stand out from their backgrounds: the level
// view's rows and column titles, the frames' tabs, the level view's context,
// the building blocks' tree, the status bar and the menu bar.
TEST_F(PicturesOnScreen, TheMainViewsTextsCanBeRead) {
    PointerAway();
    S().WaitForQuiet(frame_.rect);
    struct Text {
        const char* name;
        ScreenRect r;
    };
    const Text texts[] = {
        {"level row Sample", {124, 552, 204, 17}},  {"level row Game Master Level", {124, 572, 204, 17}},
        {"level row Place", {124, 592, 204, 17}},   {"level row Trans-Place", {124, 612, 204, 17}},
        {"level row Workset", {124, 632, 204, 17}}, {"level column titles", {150, 540, 100, 10}},
        {"tab Schematic", {14, 502, 46, 11}},       {"tab Level View", {158, 502, 46, 11}},
        {"tab 3D Layout", {14, 23, 42, 11}},        {"tab Building Blocks", {813, 23, 62, 11}},
        {"level view context", {30, 520, 80, 14}},  {"building blocks tree", {820, 60, 60, 12}},
        {"status: selection", {7, 986, 76, 11}},    {"status: action", {743, 986, 46, 11}},
        {"menu titles", {20, 3, 130, 12}},
    };
    constexpr int kSomeText = 20;
    for (const Text& t : texts) {
        const TextLook look = LookOf(S().Grab(t.r));
        EXPECT_GE(look.inkPixels, kSomeText) << t.name << ": no text there";
        EXPECT_GE(look.contrast, kReadableContrast)
            << t.name << std::hex << ": ink " << look.ink << " on " << look.background;
    }
}

// The schematic's toolbar: its client area starts at the left edge, 515
// pixels down, once its frame's tab is chosen.
constexpr int kSchematicLeft = 0;
constexpr int kSchematicTop = 515;
const Button kSchematicButtons[] = {
    {"Expand selected scripts", 335, 1, 352, 18},
    {"Collapse selected scripts", 356, 1, 373, 18},
    {"Open/close filter Box", 377, 1, 396, 20},
    {"Link parameters", 400, 2, 466, 19},
    {"Show all scripts", 475, 2, 541, 19},
    {"Hide all scripts", 545, 2, 611, 19},
    {"Hide selected scripts", 615, 2, 681, 19},
    {"Hide unselected scripts", 685, 2, 751, 19},
    {"Show / hide grid", 760, 1, 777, 20},
    {"Show / hide scripts left part", 781, 1, 798, 20},
    {"Show / hide control points", 802, 1, 819, 20},
    {"Show / hide Links delays", 823, 1, 840, 20},
    {"Show / hide priorities", 844, 1, 861, 20},
    {"Reset zoom value and window origin", 870, 1, 887, 18},
    {"Zoom action", 891, 1, 908, 18},
    {"Debugging Tools", 917, 1, 934, 20},
    {"Trace mode", 938, 2, 1004, 19},
    {"Show the selected behavior alone", 1008, 2, 1074, 19},
};

// Every button of the schematic's toolbar and the scripts' captions show
// their pictures; the frame with the sample's scripts is kept.
TEST_F(PicturesOnScreen, TheSchematicToolbarShowsItsPictures) {
    constexpr int kSchematicTabX = 36, kSchematicTabY = 507;
    S().Click(kSchematicTabX, kSchematicTabY);
    PointerAway();
    const ScreenRect toolbar{0, kSchematicTop, 1100, 21};
    ASSERT_TRUE(ScreenSession::WaitUntil(
        [&] { return PictureOf(S().Grab(Face(kSchematicButtons[3], kSchematicLeft, kSchematicTop))).Drawn(); }, 10s))
        << "the schematic is shown";
    S().WaitForQuiet(toolbar);
    for (const Button& b : kSchematicButtons) {
        const PictureLook look = PictureOf(S().Grab(Face(b, kSchematicLeft, kSchematicTop)));
        EXPECT_TRUE(look.Drawn()) << b.name << ": " << look.colours << " colours, " << look.blackShare << " black";
    }
    // The first script's caption shows its owner's picture.
    const ScreenRect captionPicture{30, 579, 46, 34};
    const PictureLook caption = PictureOf(S().Grab(captionPicture));
    EXPECT_TRUE(caption.Drawn()) << "the script caption's picture: " << caption.colours << " colours";
    S().WaitForQuiet(frame_.rect);
    S().SaveFrame("pictures-main-frame-schematic");
}

// Every building block of the list shows the block picture (a teal tile),
// not the default icon of a missing one.
TEST_F(PicturesOnScreen, EveryBuildingBlockShowsItsPicture) {
    constexpr int kGeneralX = 842, kGeneralY = 67;
    constexpr int kIconLeft = 959, kFirstIconTop = 77, kIconSize = 14, kRowPitch = 16, kBlocks = 9;
    constexpr std::uint32_t kBlockTile = 0x008080;
    S().Click(kGeneralX, kGeneralY);
    PointerAway();
    const ScreenRect first{kIconLeft, kFirstIconTop, kIconSize, kIconSize};
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return PictureOf(S().Grab(first)).Drawn(); }, 10s))
        << "the General blocks are listed";
    S().WaitForQuiet(ScreenRect{kIconLeft, kFirstIconTop, kIconSize, kRowPitch * kBlocks});
    S().SaveFrame("pictures-building-blocks");
    for (int row = 0; row < kBlocks; ++row) {
        const ScreenRect icon{kIconLeft, kFirstIconTop + row * kRowPitch, kIconSize, kIconSize};
        const ScreenImage img = S().Grab(icon);
        EXPECT_TRUE(PictureOf(img).Drawn()) << "row " << row;
        EXPECT_GT(img.Count(kBlockTile, ScreenRect{0, 0, img.width, img.height}), kIconSize) << "row " << row;
    }
}

// The online reference's Back, Forward and Home and the Attributes
// Manager's Create, Copy and Paste show their pictures, each view opened
// from its menu: the reference in the upper right frame, the manager in the
// lower one.
TEST_F(PicturesOnScreen, TheReferenceAndAttributesToolbarsShowTheirPictures) {
    constexpr int kReferenceLeft = 799, kReferenceTop = 37;
    const Button referenceButtons[] = {{"Back", 15, 1, 34, 20}, {"Forward", 34, 1, 53, 20}, {"Home", 53, 1, 72, 20}};
    constexpr int kAttributesLeft = 0, kAttributesTop = 515;
    const Button attributesButtons[] = {
        {"Create", 15, 2, 81, 19}, {"Copy", 94, 1, 111, 20}, {"Paste", 114, 1, 131, 20}};
    struct Opened {
        const char* menu;
        const char* item;
        const Button* buttons;
        int left, top;
    };
    const Opened views[] = {{"Alt+H", "o", referenceButtons, kReferenceLeft, kReferenceTop},
                            {"Alt+E", "a", attributesButtons, kAttributesLeft, kAttributesTop}};
    for (const Opened& v : views) {
        S().Click(400, 300);
        S().Key(v.menu);
        ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !Others().empty(); }, 10s)) << v.menu;
        S().Key(v.item);
        PointerAway();
        ASSERT_TRUE(ScreenSession::WaitUntil([&] { return Others().empty(); }, 10s)) << "the menu closes";
        S().WaitForQuiet(frame_.rect);
        for (int i = 0; i < 3; ++i) {
            const PictureLook look = PictureOf(S().Grab(Face(v.buttons[i], v.left, v.top)));
            EXPECT_TRUE(look.Drawn()) << v.buttons[i].name << ": " << look.colours << " colours, " << look.blackShare
                                      << " black";
        }
    }
    S().SaveFrame("pictures-reference-and-attributes");
}

// A letter typed to choose a menu item chooses nothing in the 3D view: the
// status bar's action pane keeps showing no tool.
TEST_F(PicturesOnScreen, AMenuLetterChoosesNoCameraTool) {
    const ScreenRect actionPane{kScreenWidth - 860, kScreenHeight - 24, 150, 20};
    PointerAway();
    S().Click(400, 300);
    S().WaitForQuiet(actionPane);
    const ScreenImage noAction = S().Grab(actionPane);
    // Options > Preferences by its letter: "p" is also the Pan tool's key.
    S().Key("Alt+O");
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !Others().empty(); }, 10s));
    S().Key("p");
    ScreenWindow prefs;
    ASSERT_TRUE(S().WaitForWindow(&prefs, "Preferences Setup", 300, 200, 20s));
    std::this_thread::sleep_for(500ms);
    const ScreenImage after = S().Grab(actionPane);
    EXPECT_EQ(after.CountDifferent(noAction, ScreenRect{0, 0, after.width, after.height}), 0)
        << "the letter chose a tool too";
    S().SaveFrame("pictures-menu-letter");
}

}  // namespace
