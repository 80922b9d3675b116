// A new user's first session with ZELK on a private screen, end to end,
// driven by real X input and checked on the pixels the server shows and on
// the file the session leaves: the sample opened, played and stopped, an
// object moved in the 3D layout, a colour of its material changed, a
// script's graph shown, a block dragged in and linked, the link undone and
// redone, the composition saved under a new name, the program closed and
// the saved file opened again. Places are found from the frame's fixed
// layout at 1600 x 1000; the screenshots are kept in build/frames/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "zelktest/CompositionFile.h"
#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A moved object changes far more pixels than a drawn line or box.
constexpr int kMovedPixels = 500;

// The 3D view's render area, the layout palette's Move tool, and the
// sample's turning cube in the view (its lower face, below the camera's
// box) with the place the drag takes it to.
const ScreenRect kView{100, 80, 580, 380};
constexpr int kMoveToolX = 19, kMoveToolY = 89;
constexpr int kCubeX = 437, kCubeY = 290;
constexpr int kCubeMovedX = 537;
// The status bar's message pane, which names the selected object.
const ScreenRect kStatusMessage{4, kHeight - 22, 500, 18};

// The lower pane's tabs; the level tree's "Trans-Place" expand box, its
// "Material" folder and the cube's material (the last of the three).
constexpr int kSchematicTabX = 60, kSchematicTabY = 507;
constexpr int kLevelTabX = 180, kLevelTabY = 506;
constexpr int kTransPlaceX = 101, kTransPlaceY = 621;
constexpr int kMaterialFolderX = 115, kMaterialFolderY = 700;
constexpr int kCubeMaterialX = 220, kCubeMaterialY = 760;
// The material setup's page and its ambient colour swatch; in the colour
// box (from its top left corner) a place of the colour square and OK.
const ScreenRect kSetupPage{80, 540, 660, 260};
constexpr int kAmbientX = 205, kAmbientY = 554;
constexpr int kColourPickX = 184, kColourPickY = 70;
constexpr int kColourOkX = 437, kColourOkY = 318;

// The schematic's first band (the cube's script) and, once its graph is
// drawn, the name of its second block; the building blocks' "General"
// category and its first block, the delayer; where the delayer is dropped,
// the output pin of "Set Diffuse" and the dropped block's input pin, and
// the room between them.
const ScreenRect kFirstBand{150, 540, 1000, 260};
const ScreenRect kRightBlockName{370, 640, 90, 30};
constexpr int kShowGraphX = 500, kShowGraphY = 580;
constexpr int kGeneralX = 842, kGeneralY = 67;
constexpr int kDelayerX = 993, kDelayerY = 83;
constexpr int kDropX = 700, kDropY = 640;
constexpr int kSetDiffuseOutX = 468, kSetDiffuseOutY = 626;
constexpr int kDroppedInX = 706, kDroppedInY = 646;
const ScreenRect kBetweenPins{480, 622, 216, 28};
// A place of the band where a click changes nothing.
constexpr int kEmptyX = 1000, kEmptyY = 760;

// The play controls at the status bar's right end.
constexpr int kPlayX = kWidth - 59, kRewindX = kWidth - 100, kControlsY = kHeight - 12;

int Different(const ScreenImage& a, const ScreenImage& b) {
    return a.CountDifferent(b, ScreenRect{0, 0, a.width, a.height});
}

// The program on its screen with a composition opened, the frame drawn.
struct Program {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit Program(const std::string& composition) : session(Options(composition)) {
        if (!session.ServerUp()) return;
        ok = session.WaitForProgramFrame(&frame);
        if (ok) Quiet();
    }
    static ScreenOptions Options(const std::string& composition) {
        ScreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.args = {composition};
        return o;
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }
    void Quiet() { session.WaitForQuiet(frame.rect); }
    // A place that stays the same for longer than a busy machine keeps the
    // program from drawing: what is grabbed then is what the program shows.
    void Settle(const ScreenRect& r) { session.WaitForQuiet(r, 1500ms, 30s); }
    int Changed(const ScreenImage& before, const ScreenRect& r) const { return Different(session.Grab(r), before); }
    // Whether a place comes to differ from `before` in more than `atLeast`
    // pixels, or to differ in fewer than `below`, while the program works
    // through the input it was given.
    bool ComesToDiffer(const ScreenImage& before, const ScreenRect& r, int atLeast) const {
        return ScreenSession::WaitUntil([&] { return Changed(before, r) > atLeast; }, 20s);
    }
    bool ComesBackTo(const ScreenImage& before, const ScreenRect& r, int below) const {
        return ScreenSession::WaitUntil([&] { return Changed(before, r) < below; }, 20s);
    }
    // The view with the pointer resting away from it.
    ScreenImage View() {
        session.MoveTo(kEmptyX, kEmptyY);
        Settle(kView);
        return session.Grab(kView);
    }
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session.Windows())
            if (w.id != frame.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }
    bool Gone(const ScreenWindow& w) {
        return ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& o : session.Windows())
                    if (o.id == w.id) return false;
                return true;
            },
            60s);
    }
    bool WaitForNoOthers() {
        return ScreenSession::WaitUntil([&] { return Others().empty(); }, 60s);
    }
};

// Play until the view moves, then stop it: the view stands; then rewind.
void PlayAndStop(Program& p) {
    const ScreenImage before = p.View();
    p.session.Click(kPlayX, kControlsY);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return Different(p.session.Grab(kView), before) > 0; }, 20s))
        << "the scene plays";
    std::this_thread::sleep_for(500ms);
    p.session.SaveFrame("newuser-playing");
    p.session.Click(kPlayX, kControlsY);
    EXPECT_TRUE(p.session.WaitForQuiet(kView)) << "stopped";
    const ScreenImage stopped = p.session.Grab(kView);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(p.Changed(stopped, kView), 0) << "the scene stands once stopped";
    p.session.Click(kRewindX, kControlsY);
    p.Quiet();
    p.session.SaveFrame("newuser-rewound");
}

// The Move tool, a click on the cube to select it, a drag to move it.
void MoveTheCube(Program& p) {
    p.session.Click(kMoveToolX, kMoveToolY);
    p.Settle(kStatusMessage);
    const ScreenImage status = p.session.Grab(kStatusMessage);
    p.session.Click(kCubeX, kCubeY);
    EXPECT_TRUE(p.ComesToDiffer(status, kStatusMessage, 0)) << "the status bar names the selected object";
    p.Quiet();
    p.session.SaveFrame("newuser-cube-selected");
    const ScreenImage placed = p.View();
    p.session.Drag(kCubeX, kCubeY, kCubeMovedX, kCubeY, 1, 20);
    EXPECT_TRUE(p.ComesToDiffer(placed, kView, kMovedPixels)) << "the cube moved";
    p.Quiet();
    p.session.SaveFrame("newuser-cube-moved");
}

// The cube's material setup from the level tree; its ambient colour
// picked in the colour box.
void RecolourTheCube(Program& p) {
    p.session.Click(kLevelTabX, kLevelTabY);
    p.Quiet();
    p.session.Click(kTransPlaceX, kTransPlaceY);
    p.Quiet();
    p.session.Click(kMaterialFolderX, kMaterialFolderY);
    p.Quiet();
    p.session.SaveFrame("newuser-materials");
    const ScreenImage tree = p.session.Grab(kSetupPage);
    p.session.DoubleClick(kCubeMaterialX, kCubeMaterialY);
    ASSERT_TRUE(p.ComesToDiffer(tree, kSetupPage, kMovedPixels)) << "the material setup opens";
    p.Settle(kSetupPage);
    p.session.SaveFrame("newuser-material-setup");
    const ScreenImage before = p.session.Grab(kSetupPage);
    p.session.Click(kAmbientX, kAmbientY);
    ScreenWindow box;
    ASSERT_TRUE(p.session.WaitForWindow(&box, "Color Box", 200, 150, 10s)) << "the colour box\n" << p.Why();
    p.Quiet();
    p.session.Click(box.rect.x + kColourPickX, box.rect.y + kColourPickY);
    p.Quiet();
    p.session.Click(box.rect.x + kColourOkX, box.rect.y + kColourOkY);
    ASSERT_TRUE(p.Gone(box));
    EXPECT_TRUE(p.ComesToDiffer(before, kSetupPage, kDrawn)) << "the setup shows the new colour";
    p.Quiet();
    p.session.SaveFrame("newuser-material-changed");
}

// The cube's script: its hidden graph shown, the delayer dragged in from
// the building blocks and linked after "Set Diffuse"; the link undone and
// redone. The graph as left.
ScreenImage EditTheScript(Program& p) {
    // The schematic takes the level view's place: the band is clicked once
    // it is drawn, as an author sees it before clicking it.
    p.Settle(kFirstBand);
    const ScreenImage levelView = p.session.Grab(kFirstBand);
    p.session.Click(kSchematicTabX, kSchematicTabY);
    EXPECT_TRUE(p.ComesToDiffer(levelView, kFirstBand, kMovedPixels)) << "the schematic is shown";
    p.Settle(kFirstBand);
    p.session.DoubleClick(kShowGraphX, kShowGraphY);
    const ScreenRect name{0, 0, kRightBlockName.width, kRightBlockName.height};
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return p.session.Grab(kRightBlockName).Colours(name) >= 3; }, 20s))
        << "a double click on the band draws the graph";
    p.Quiet();
    p.session.SaveFrame("newuser-graph-shown");

    const ScreenRect blocks{kDelayerX - 40, kDelayerY - 8, 300, 16};
    const ScreenImage noBlocks = p.session.Grab(blocks);
    p.session.Click(kGeneralX, kGeneralY);
    EXPECT_TRUE(p.ComesToDiffer(noBlocks, blocks, kDrawn)) << "the building blocks are listed";
    p.Settle(kFirstBand);
    const ScreenImage withoutBlock = p.session.Grab(kFirstBand);
    p.session.Drag(kDelayerX, kDelayerY, kDropX, kDropY, 1, 30);
    p.session.MoveTo(kEmptyX, kEmptyY);
    EXPECT_TRUE(p.ComesToDiffer(withoutBlock, kFirstBand, 20 * kDrawn)) << "the delayer is drawn in the graph";
    p.Settle(kFirstBand);
    p.session.SaveFrame("newuser-block-dropped");

    // Automatic links are off for a new user: the L key arms the link tool,
    // then a click on the output and one on the input.
    const ScreenImage unlinked = p.session.Grab(kBetweenPins);
    p.session.Key("l");
    p.session.Click(kSetDiffuseOutX, kSetDiffuseOutY);
    p.session.Click(kDroppedInX, kDroppedInY);
    EXPECT_TRUE(p.ComesToDiffer(unlinked, kBetweenPins, kDrawn)) << "the link is drawn";
    p.session.Click(kEmptyX, kEmptyY);
    p.Settle(kFirstBand);
    p.session.SaveFrame("newuser-linked");
    const ScreenImage linked = p.session.Grab(kFirstBand);

    p.session.Key("ctrl+z");
    EXPECT_TRUE(p.ComesBackTo(unlinked, kBetweenPins, kDrawn)) << "Ctrl+Z takes the link away";
    p.Quiet();
    p.session.SaveFrame("newuser-undone");
    p.session.Key("ctrl+y");
    p.session.Click(kEmptyX, kEmptyY);
    EXPECT_TRUE(p.ComesBackTo(linked, kFirstBand, kDrawn)) << "Ctrl+Y draws the link again where it was";
    p.Settle(kFirstBand);
    p.session.SaveFrame("newuser-redone");
    return p.session.Grab(kFirstBand);
}

// Closing the frame asks whether to save; true when the question came and
// was cancelled, leaving the program running.
bool AsksToSave(Program& p) {
    p.session.RequestClose(p.frame.id);
    ScreenWindow warning;
    if (!p.session.WaitForWindow(&warning, "Warning", 100, 50, 15s)) return false;
    p.session.SaveFrame("newuser-save-question");
    p.session.Key("Escape");
    return p.Gone(warning) && p.session.Alive();
}

// File > Save As, its dialog answered with `path`.
bool SaveAs(Program& p, const std::filesystem::path& path) {
    if (!p.WaitForNoOthers()) return false;
    p.Quiet();
    p.session.Click(kEmptyX, kEmptyY);
    p.session.Key("Alt+F");
    if (!ScreenSession::WaitUntil([&] { return !p.Others().empty(); }, 10s)) return false;
    for (const char* k : {"s", "s", "Return"}) p.session.Key(k);
    ScreenWindow dialog;
    if (!p.session.WaitForWindow(&dialog, "Save", 200, 100, 20s)) return false;
    p.session.MoveTo(dialog.rect.CenterX(), dialog.rect.CenterY());
    p.session.Type(path.string() + "\n");
    return p.Gone(dialog) && p.WaitForNoOthers() &&
           ScreenSession::WaitUntil([&] { return std::filesystem::exists(path); }, 30s);
}

// The class id of the engine's links between behaviors, as files hold it.
constexpr std::int32_t kBehaviorLinkClass = 6;

// Whether an object's state differs between two files.
bool StateDiffers(const zelktest::CompositionFile& a, const zelktest::CompositionFile& b, const char* name) {
    const zelktest::CompositionObject* x = a.Named(name);
    const zelktest::CompositionObject* y = b.Named(name);
    return x && y && x->image != y->image;
}

TEST(ScreenNewUser, OpensPlaysEditsSavesClosesAndFindsItsChangesAgain) {
    // Kept outside the first program's private home, which goes with it;
    // named by this process, so that runs side by side keep theirs apart.
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / ("zelk-newuser-" + std::to_string(::getpid()) + ".qcp");
    std::filesystem::remove(kept);
    ScreenImage graph, view;
    {
        Program p("sample.qcp");
        ASSERT_TRUE(p.ok) << p.Why();
        p.session.SaveFrame("newuser-started");
        PlayAndStop(p);
        MoveTheCube(p);
        RecolourTheCube(p);
        graph = EditTheScript(p);
        p.session.SaveFrame("newuser-main-frame-graph");
        EXPECT_TRUE(AsksToSave(p)) << "closing the modified composition asks to save it\n" << p.Why();

        const std::filesystem::path saved = p.session.Home() / "first-session.qcp";
        ASSERT_TRUE(SaveAs(p, saved)) << "File > Save As\n" << p.Why();
        std::filesystem::copy_file(saved, kept);
        view = p.View();
        p.session.RequestClose(p.frame.id);
        int code = -1;
        ASSERT_TRUE(p.session.WaitExit(&code, 60s)) << "a saved composition closes without a question\n" << p.Why();
        EXPECT_EQ(code, 0) << p.Why();
    }

    const zelktest::CompositionFile sample = zelktest::ReadCompositionFile(zelktest::BinDir() / "sample.qcp");
    const zelktest::CompositionFile file = zelktest::ReadCompositionFile(kept);
    ASSERT_TRUE(file.Ok()) << file.error;
    EXPECT_TRUE(StateDiffers(sample, file, "Turning Cube")) << "the cube was moved";
    EXPECT_TRUE(StateDiffers(sample, file, "Turning Cube Material")) << "its material was recoloured";
    EXPECT_NE(file.Named("Delayer"), nullptr) << "the dropped block is in the script";
    EXPECT_EQ(file.NamesOfClass(kBehaviorLinkClass).size(), sample.NamesOfClass(kBehaviorLinkClass).size() + 1)
        << "the link redone is in the script";

    Program again(kept.string());
    ASSERT_TRUE(again.ok) << again.Why();
    again.session.MoveTo(kEmptyX, kEmptyY);
    EXPECT_TRUE(again.ComesBackTo(view, kView, kDrawn)) << "the layout shows the cube where it was left";
    again.session.SaveFrame("newuser-reopened");
    again.session.Click(kSchematicTabX, kSchematicTabY);
    again.session.MoveTo(kEmptyX, kEmptyY);
    EXPECT_TRUE(again.ComesBackTo(graph, kFirstBand, kDrawn)) << "the graph is as it was left, with its link";
    again.Quiet();
    again.session.SaveFrame("newuser-reopened-graph");
    std::filesystem::remove(kept);
}

}  // namespace
