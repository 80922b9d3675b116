// The schematic editor and the setup editors of ZELK on a private screen,
// used by mouse and keys as an author would, checked on the pixels the
// server shows and on the files the program writes. Places are found from
// the frame's fixed layout at 1600 x 1000: the lower pane's tabs, the
// schematic's first script band below its top bar, the level tree's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "registry/registry.h"
#include "zelktest/ScreenTest.h"
#include "zelktest/TestSupport.h"

namespace {

using namespace screentest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// The program on its screen with the sample opened, the frame drawn.
struct Started {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    // `automaticLink`: the author turned "Automatic Link" on in an earlier
    // session, so that a press on a pin starts a link.
    explicit Started(bool automaticLink = false) : session(Options()) {
        if (!session.ServerUp()) return;
        if (automaticLink && !TurnOnAutomaticLink(session.RegistryFile())) return;
        if (!session.Start()) return;
        ok = session.WaitForProgramFrame(&frame);
        if (!ok) return;
        // The sample is read after the frame shows, the screen standing still
        // meanwhile (longer on a busy machine than a pause in the drawing):
        // the status line tells when it was read.
        const ScreenRect status{1190, kHeight - 22, 210, 18};
        ScreenSession::WaitUntil(
            [&] {
                return session.Grab(status).Colours(ScreenRect{0, 0, status.width, status.height}) >= 3;
            },
            60s);
        session.WaitForQuiet(frame.rect);
    }
    static ScreenOptions Options() {
        ScreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.args = {"sample.qcp"};
        o.start = false;
        return o;
    }
    // Writes the setting into the program's profile before it starts.
    static bool TurnOnAutomaticLink(const std::filesystem::path& registry) {
        zelktest::ScopedEnv file("ZELK_REGISTRY_FILE", registry.string());
        zreg::ReloadRegistry();
        HKEY key = nullptr;
        bool written = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\Schematic", 0, nullptr, 0,
                                       KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (written) {
            const DWORD on = 1;
            written = RegSetValueExA(key, "Automatic Link", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                                     sizeof on) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        zreg::ReloadRegistry();
        return written;
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }
    void Quiet() { session.WaitForQuiet(frame.rect); }

    // The shown windows that are neither the frame nor the menu bar.
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session.Windows())
            if (w.id != frame.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }
    bool WaitForMenu() {
        return ScreenSession::WaitUntil([&] { return !Others().empty(); }, 10s);
    }
    // No menu, dialog or progress window left open (a save shows progress
    // windows after its file dialog closed).
    bool WaitForNoOthers() {
        return ScreenSession::WaitUntil([&] { return Others().empty(); }, 60s);
    }
    ScreenWindow Dialog(const char* title) {
        ScreenWindow w;
        return session.WaitForWindow(&w, title, 200, 100, 20s) ? w : ScreenWindow{};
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
    // A file command of the File menu by its letters, its dialog answered
    // with `path`; done once the program drew its windows again where the
    // dialog was. (The file is read or written before that, while the screen
    // stands still, which on a busy machine lasts longer than a pause in the
    // drawing.)
    bool FileDialog(const std::vector<std::string>& keys, const char* title, const std::string& path) {
        if (!WaitForNoOthers()) return false;
        Quiet();
        session.Click(kMenuFreeX, kMenuFreeY);
        session.Key("Alt+F");
        if (!WaitForMenu()) return false;
        for (const std::string& k : keys) session.Key(k);
        const ScreenWindow dialog = Dialog(title);
        if (dialog.id == 0) return false;
        session.MoveTo(dialog.rect.CenterX(), dialog.rect.CenterY());
        session.Type(path);
        session.WaitForQuiet(dialog.rect);
        const ScreenImage answered = session.Grab(dialog.rect);
        session.Key("Return");
        return Gone(dialog) && WaitForNoOthers() &&
               ScreenSession::WaitUntil([&] { return Changed(answered, dialog.rect) > 20 * kDrawn; }, 60s);
    }
    int Changed(const ScreenImage& before, const ScreenRect& r) const {
        return session.Grab(r).CountDifferent(before, ScreenRect{0, 0, r.width, r.height});
    }

    // A place in the 3D view where a click changes nothing.
    static constexpr int kMenuFreeX = 400, kMenuFreeY = 300;
};

// ---------------------------------------------------------------- schematic

// The lower pane's tabs and the first script's band of the schematic.
constexpr int kSchematicTabX = 60, kSchematicTabY = 507;
const ScreenRect kFirstBand{150, 540, 700, 260};
// In the first band once its graph is drawn: the name of the second block
// (Set Diffuse, drawn where the band has nothing before), the output pin of
// the first block (Rotate) and the input pin of the second, the room between
// them, and the block below the first (Wait Message).
const ScreenRect kRightBlockName{370, 640, 90, 30};
constexpr int kOutputX = 306, kInputX = 366, kPinsY = 625;
const ScreenRect kBetweenPins{312, 615, 48, 20};
constexpr int kLowerBlockX = 257, kLowerBlockY = 766;
// An empty place of the first band.
constexpr int kEmptyX = 1000, kEmptyY = 760;

// File > Save As to `saved`, File > Load Composition of it, and the
// schematic tab shown again with the mouse out of the way.
void SaveAsAndReopenInTheSchematic(Started& s, const std::filesystem::path& saved) {
    ASSERT_TRUE(s.FileDialog({"s", "s", "Return"}, "Save", saved.string())) << "File > Save As\n" << s.Why();
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return std::filesystem::exists(saved); }, 30s)) << saved;
    ASSERT_TRUE(s.FileDialog({"l"}, "Open", saved.string())) << "File > Load Composition\n" << s.Why();
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.session.MoveTo(kEmptyX, kEmptyY);
}

// The sample's scripts were made without an editor: a double click on the
// band draws the graph; a drag from an output to an input makes a link, and
// so do the L key and two clicks; Delete removes a selected link; a box
// moves by dragging; saved and opened again, the graph is where it was left.
// The notice of a script shown without its graph, "--Hidden script graph--",
// is where an author double-clicks to see it: that draws the graph as a
// double click elsewhere on the band does.
TEST(ScreenSchematic, ADoubleClickOnTheHiddenGraphNoticeDrawsTheGraph) {
    constexpr int kNoticeX = 227, kNoticeY = 546;
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    const ScreenRect name{0, 0, kRightBlockName.width, kRightBlockName.height};
    ASSERT_EQ(s.session.Grab(kRightBlockName).Colours(name), 1) << "no graph is drawn before it is shown";
    s.session.DoubleClick(kNoticeX, kNoticeY);
    s.Quiet();
    s.session.SaveFrame("schematic-notice-shown");
    EXPECT_GE(s.session.Grab(kRightBlockName).Colours(name), 3) << "a double click on the notice draws the graph";
}

// A script is renamed by keys: selected by a click on its caption, F2
// takes the keys to the selection's name field on the top bar, and the name
// typed there with Return becomes the script's. (A building block's box
// keeps its block's name.)
TEST(ScreenSchematic, F2RenamesTheSelectedScriptThroughTheNameField) {
    constexpr int kCaptionX = 69, kCaptionY = 546;
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    s.session.Click(kCaptionX, kCaptionY);
    s.Quiet();
    const ScreenRect caption{20, 536, 126, 20};
    const ScreenImage named = s.session.Grab(caption);
    s.session.Key("F2");
    s.session.Key("Home");
    s.session.Key("shift+End");
    s.session.Type("Spinner\n");
    s.Quiet();
    s.session.SaveFrame("schematic-renamed");
    EXPECT_GT(s.Changed(named, caption), kDrawn) << "the script's caption shows its new name";
}

TEST(ScreenSchematic, ShowsAGraphMovesABoxLinksByDraggingAndKeepsItThroughSaving) {
    Started s(true);
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    s.session.SaveFrame("schematic-hidden");
    const ScreenRect name{0, 0, kRightBlockName.width, kRightBlockName.height};
    EXPECT_EQ(s.session.Grab(kRightBlockName).Colours(name), 1) << "no graph is drawn before it is shown";

    s.session.DoubleClick(kEmptyX / 2, kFirstBand.y + 40);
    s.Quiet();
    s.session.SaveFrame("schematic-shown");
    ASSERT_GE(s.session.Grab(kRightBlockName).Colours(name), 3) << "a double click on the band draws the graph";

    // A link by dragging from an output to an input.
    const ScreenImage unlinked = s.session.Grab(kBetweenPins);
    s.session.Drag(kOutputX, kPinsY, kInputX, kPinsY, 1, 20);
    s.Quiet();
    s.session.SaveFrame("schematic-linked");
    EXPECT_GT(s.Changed(unlinked, kBetweenPins), kDrawn) << "the link is drawn";

    // Selected by a click on it, deleted by the Delete key.
    auto deleteLink = [&](const char* frame) {
        s.session.Click((kOutputX + kInputX) / 2, kPinsY);
        s.Quiet();
        s.session.Key("Delete");
        s.Quiet();
        s.session.SaveFrame(frame);
        EXPECT_LT(s.Changed(unlinked, kBetweenPins), kDrawn) << "the link is gone";
    };
    deleteLink("schematic-unlinked");

    // The L key arms the link tool: a click on the output, one on the input.
    s.session.Click(kEmptyX, kEmptyY);
    s.session.Key("l");
    s.session.Click(kOutputX, kPinsY);
    s.session.Click(kInputX, kPinsY);
    s.Quiet();
    s.session.SaveFrame("schematic-linked-by-key");
    EXPECT_GT(s.Changed(unlinked, kBetweenPins), kDrawn) << "the link is drawn after L and two clicks";
    deleteLink("schematic-unlinked-again");

    // A box moved by dragging it.
    const ScreenImage placed = s.session.Grab(kFirstBand);
    s.session.Drag(kLowerBlockX, kLowerBlockY, kLowerBlockX + 300, kLowerBlockY - 20, 1, 20);
    s.Quiet();
    s.session.Click(kEmptyX, kEmptyY);
    s.Quiet();
    s.session.SaveFrame("schematic-moved");
    EXPECT_GT(s.Changed(placed, kFirstBand), 20 * kDrawn) << "the box moved";
    const ScreenImage left = s.session.Grab(kFirstBand);

    const std::filesystem::path saved = s.session.Home() / "schematic.qcp";
    ASSERT_NO_FATAL_FAILURE(SaveAsAndReopenInTheSchematic(s, saved));
    s.Quiet();
    s.session.SaveFrame("schematic-reopened");
    int code = 0;
    ASSERT_FALSE(s.session.WaitExit(&code, 1s)) << "ended with " << code << " after the load\n" << s.Why();
    EXPECT_LT(s.Changed(left, kFirstBand), kDrawn) << "the graph is as it was left";
}

// The isolate button of the schematic's top bar, its centre, and the middle
// of the first block (Rotate) of the first band.
constexpr int kIsolateX = 1042, kIsolateY = 524;
constexpr int kUpperBlockX = 257, kUpperBlockY = 646;

// A block clicked and the isolate button pressed: the block stays, the
// blocks beside it go from the screen; pressed again, they come back.
// Saved while the block is shown alone and opened again, it still is.
TEST(ScreenSchematic, TheIsolateButtonShowsTheSelectedBlockAloneAndThenEverythingAgain) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    s.session.DoubleClick(kEmptyX / 2, kFirstBand.y + 40);
    s.Quiet();
    const ScreenRect name{0, 0, kRightBlockName.width, kRightBlockName.height};
    ASSERT_GE(s.session.Grab(kRightBlockName).Colours(name), 3) << "the graph is drawn";
    const ScreenRect upper{kUpperBlockX - 30, kUpperBlockY - 10, 60, 20};
    const ScreenImage block = s.session.Grab(upper);

    auto isolate = [&](const char* frame) {
        s.session.Click(kUpperBlockX, kUpperBlockY);
        s.Quiet();
        s.session.Click(kIsolateX, kIsolateY);
        s.session.MoveTo(kEmptyX, kEmptyY);
        s.Quiet();
        s.session.SaveFrame(frame);
    };
    isolate("schematic-isolated");
    EXPECT_EQ(s.session.Grab(kRightBlockName).Colours(name), 1) << "the block beside it is gone";
    EXPECT_GE(s.session.Grab(upper).Colours(ScreenRect{0, 0, upper.width, upper.height}), 2) << "the block stays";

    s.session.Click(kIsolateX, kIsolateY);
    s.session.MoveTo(kEmptyX, kEmptyY);
    s.Quiet();
    s.session.SaveFrame("schematic-isolation-ended");
    EXPECT_GE(s.session.Grab(kRightBlockName).Colours(name), 3) << "the block beside it is back";

    isolate("schematic-isolated-again");
    ASSERT_EQ(s.session.Grab(kRightBlockName).Colours(name), 1);
    const std::filesystem::path saved = s.session.Home() / "isolated.qcp";
    ASSERT_NO_FATAL_FAILURE(SaveAsAndReopenInTheSchematic(s, saved));
    s.Quiet();
    s.session.SaveFrame("schematic-isolated-reopened");
    EXPECT_EQ(s.session.Grab(kRightBlockName).Colours(name), 1) << "still shown alone after the load";
    EXPECT_LT(s.Changed(block, upper), kDrawn) << "the block itself is drawn as it was";

    s.session.Click(kIsolateX, kIsolateY);
    s.session.MoveTo(kEmptyX, kEmptyY);
    s.Quiet();
    EXPECT_GE(s.session.Grab(kRightBlockName).Colours(name), 3) << "the button ends the loaded isolation";
}

// A user's edit undone: a box moved and a link drawn by
// dragging, the link deleted, then Ctrl+Z brings it back, drawn; saved and
// opened again, the graph is as left, with the link.
TEST(ScreenSchematic, UndoBringsBackADeletedLinkThatSavingKeeps) {
    Started s(true);
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    s.session.DoubleClick(kEmptyX / 2, kFirstBand.y + 40);
    s.Quiet();
    const ScreenRect name{0, 0, kRightBlockName.width, kRightBlockName.height};
    ASSERT_GE(s.session.Grab(kRightBlockName).Colours(name), 3) << "a double click on the band draws the graph";

    const ScreenImage placed = s.session.Grab(kFirstBand);
    s.session.Drag(kLowerBlockX, kLowerBlockY, kLowerBlockX + 300, kLowerBlockY - 20, 1, 20);
    s.Quiet();
    s.session.Click(kEmptyX, kEmptyY);
    s.Quiet();
    ASSERT_GT(s.Changed(placed, kFirstBand), 20 * kDrawn) << "the box moved";

    const ScreenImage unlinked = s.session.Grab(kBetweenPins);
    s.session.Drag(kOutputX, kPinsY, kInputX, kPinsY, 1, 20);
    s.Quiet();
    ASSERT_GT(s.Changed(unlinked, kBetweenPins), kDrawn) << "the link is drawn";
    const ScreenImage linked = s.session.Grab(kFirstBand);
    s.session.Click((kOutputX + kInputX) / 2, kPinsY);
    s.Quiet();
    s.session.Key("Delete");
    s.Quiet();
    s.session.SaveFrame("schematic-undo-deleted");
    ASSERT_LT(s.Changed(unlinked, kBetweenPins), kDrawn) << "the link is gone";

    s.session.Key("ctrl+z");
    s.Quiet();
    s.session.Click(kEmptyX, kEmptyY);
    s.Quiet();
    s.session.SaveFrame("schematic-undone");
    EXPECT_GT(s.Changed(unlinked, kBetweenPins), kDrawn) << "Ctrl+Z draws the link again";
    EXPECT_LT(s.Changed(linked, kFirstBand), kDrawn) << "the graph is as it was before the deletion";
    const ScreenImage left = s.session.Grab(kFirstBand);

    const std::filesystem::path saved = s.session.Home() / "undone.qcp";
    ASSERT_NO_FATAL_FAILURE(SaveAsAndReopenInTheSchematic(s, saved));
    s.Quiet();
    s.session.SaveFrame("schematic-undone-reopened");
    int code = 0;
    ASSERT_FALSE(s.session.WaitExit(&code, 1s)) << "ended with " << code << " after the load\n" << s.Why();
    EXPECT_LT(s.Changed(left, kFirstBand), kDrawn) << "the graph and its link are as they were left";
}

// ---------------------------------------------------------------- new scripts

// The level view's tab and the expand box of the sample's "Trans-Place"
// folder.
constexpr int kLevelTabX = 180, kLevelTabY = 506;
constexpr int kTransPlaceX = 101, kTransPlaceY = 621;
// The level tree once "Trans-Place" is open: the expand box of its "Frame"
// folder, then the "Floor" row in it, the place where an expand box shows
// on that row, and the rows below it; the level view's "Create Script on
// selected Items" button.
constexpr int kFrameFolderX = 115, kFrameFolderY = 661;
constexpr int kFloorX = 200, kFloorY = 681;
constexpr int kFloorExpandX = 128;
const ScreenRect kFloorExpand{kFloorExpandX - 8, kFloorY - 8, 16, 16};
const ScreenRect kBelowFloor{100, kFloorY + 12, 300, 60};
constexpr int kCreateScriptX = 60, kCreateScriptY = 571;
// The schematic's first band, which a script of "Floor" takes, and a place
// in its graph; the building blocks' "General" category and its first
// block, the delayer.
const ScreenRect kFirstBandGraph{150, 540, 1400, 90};
constexpr int kFirstBandX = 806, kFirstBandY = 588;
constexpr int kGeneralX = 842, kGeneralY = 67;
constexpr int kDelayerX = 993, kDelayerY = 83;

// The building blocks of "General" listed by a click on the category. The
// list fills once the click is handled, which on a loaded machine can come
// after the screen has already been still for a while: the list itself is
// awaited.
bool ListGeneralBlocks(Started& s) {
    const ScreenRect firstRow{kDelayerX - 40, kDelayerY - 8, 300, 16};
    const ScreenImage unlisted = s.session.Grab(firstRow);
    s.session.Click(kGeneralX, kGeneralY);
    const bool listed = ScreenSession::WaitUntil([&] { return s.Changed(unlisted, firstRow) > kDrawn; }, 30s);
    s.Quiet();
    return listed;
}

// The bytes of a file, empty when it cannot be read.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The level tree with the sample's frames shown.
void OpenFrames(Started& s) {
    s.session.Click(kLevelTabX, kLevelTabY);
    s.Quiet();
    s.session.Click(kTransPlaceX, kTransPlaceY);
    s.Quiet();
    s.session.Click(kFrameFolderX, kFrameFolderY);
    s.Quiet();
}

// "Floor" selected in the level tree by mouse, then one click on "Create
// Script on selected Items".
void CreateFloorScript(Started& s) {
    s.session.Click(kFloorX, kFloorY);
    s.Quiet();
    s.session.Click(kCreateScriptX, kCreateScriptY);
    s.Quiet();
}

// The composition saved by File > Save As into the private home.
std::string SavedText(Started& s, const char* file) {
    const std::filesystem::path saved = s.session.Home() / file;
    if (!s.FileDialog({"s", "s", "Return"}, "Save", saved.string())) return "";
    ScreenSession::WaitUntil([&] { return std::filesystem::exists(saved); }, 30s);
    return FileText(saved);
}

// One click on the button makes a script on the selected object: the level
// tree shows it under the object, the schematic draws its band, and the
// saved composition holds it.
TEST(ScreenScripts, CreateScriptOnSelectedItemsWorksOnItsFirstClick) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    OpenFrames(s);
    const ScreenImage bare = s.session.Grab(kFloorExpand);
    CreateFloorScript(s);
    s.session.SaveFrame("scripts-created");
    EXPECT_GT(s.Changed(bare, kFloorExpand), 10) << "\"Floor\" shows an expand box for its script";
    const ScreenImage closed = s.session.Grab(kBelowFloor);
    s.session.Click(kFloorExpandX, kFloorY);
    s.Quiet();
    s.session.SaveFrame("scripts-created-open");
    EXPECT_GT(s.Changed(closed, kBelowFloor), kDrawn) << "the script's row is under \"Floor\"";

    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    s.session.SaveFrame("scripts-created-schematic");
    const std::string saved = SavedText(s, "created.qcp");
    EXPECT_NE(saved.find("Floor script"), std::string::npos) << "the engine holds the script\n" << s.Why();
}

// A block dragged from the building blocks view onto a new script's band
// is drawn there and saved in the script's graph.
TEST(ScreenScripts, ABlockDroppedOnANewScriptIsDrawnAndInTheGraph) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    OpenFrames(s);
    CreateFloorScript(s);
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    ASSERT_TRUE(ListGeneralBlocks(s)) << "the General blocks are listed";
    const ScreenImage empty = s.session.Grab(kFirstBandGraph);
    s.session.Drag(kDelayerX, kDelayerY, kFirstBandX, kFirstBandY, 1, 30);
    s.Quiet();
    s.session.MoveTo(kEmptyX, kEmptyY);
    s.Quiet();
    s.session.SaveFrame("scripts-dropped");
    EXPECT_GT(s.Changed(empty, kFirstBandGraph), 20 * kDrawn) << "the block is drawn on the band";
    const ScreenRect band{0, 0, kFirstBandGraph.width, kFirstBandGraph.height};
    EXPECT_GE(s.session.Grab(kFirstBandGraph).Colours(band), 3) << "with its picture and name";

    const std::string saved = SavedText(s, "dropped.qcp");
    EXPECT_NE(saved.find("Floor script"), std::string::npos) << s.Why();
    EXPECT_NE(saved.find("Delayer"), std::string::npos) << "the block is in the engine's graph\n" << s.Why();
}

// ---------------------------------------------------------------- setups from the level view

// The "Pillar" row of the sample's frames, a leaf of the level tree; the
// first entry of a context menu from its top left corner.
constexpr int kPillarX = 200, kPillarY = 701;
constexpr int kFirstEntryX = 60, kFirstEntryY = 11;
// On the setup opened: its toolbar's picker button and name field, the
// left column's snapshot and first page button, and the first position
// value; the building blocks' first icon once their category is open.
struct Place {
    const char* name;
    ScreenRect rect;
};
const Place kSetupPictures[] = {
    {"picker button", {151, 517, 17, 17}},
    {"snapshot", {16, 542, 50, 37}},
    {"page button", {10, 592, 60, 20}},
    {"block icon", {958, 76, 16, 14}},
};
const ScreenRect kSetupName{216, 519, 140, 13};
const ScreenRect kPositionX{146, 569, 68, 12};

// Whether a place shows a picture: more than one colour, not all black.
constexpr std::uint32_t kBlack = 0x000000;
bool ShowsPicture(const ScreenImage& image, const ScreenRect& r) {
    return image.Colours(r) > 1 && image.Count(kBlack, r) < r.width * r.height;
}

struct SetupOpening {
    const char* name;
    void (*open)(Started&);
};

void DoubleClickPillar(Started& s) { s.session.DoubleClick(kPillarX, kPillarY); }

void ShowSetupFromMenu(Started& s) {
    s.session.Click(kPillarX, kPillarY, 3);
    if (!s.WaitForMenu()) return;
    s.Quiet();
    const ScreenWindow menu = s.Others().front();
    s.session.Click(menu.rect.x + kFirstEntryX, menu.rect.y + kFirstEntryY);
}

class ScreenSetupOpening : public ::testing::TestWithParam<SetupOpening> {};

// A leaf of the level tree opens its setup by mouse: the setup's toolbar
// and left column show their pictures, its fields their values and the
// object's name, and the organizer's building blocks keep their icons.
TEST_P(ScreenSetupOpening, OpensTheSetupWithItsPicturesAndValues) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    OpenFrames(s);
    ASSERT_TRUE(ListGeneralBlocks(s)) << "the General blocks are listed";
    GetParam().open(s);
    ASSERT_TRUE(s.WaitForNoOthers()) << "the menu closed";
    s.Quiet();
    const std::string frame = std::string("setup-opened-") + GetParam().name;
    s.session.SaveFrame(frame);
    const ScreenImage screen = s.session.Grab(ScreenRect{0, 0, kWidth, kHeight});
    for (const Place& p : kSetupPictures) EXPECT_TRUE(ShowsPicture(screen, p.rect)) << p.name;
    EXPECT_TRUE(ShowsPicture(screen, kSetupName)) << "the name field shows the object's name";
    EXPECT_GE(screen.Colours(kPositionX), 3) << "the position field shows its value";
}

INSTANTIATE_TEST_SUITE_P(Level, ScreenSetupOpening,
                         ::testing::Values(SetupOpening{"double-click", DoubleClickPillar},
                                           SetupOpening{"context-menu", ShowSetupFromMenu}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ---------------------------------------------------------------- setups

// The expand box of the sample's "Material" folder and the first
// material's row.
constexpr int kMaterialFolderX = 115, kMaterialFolderY = 700;
constexpr int kFirstMaterialX = 220, kFirstMaterialY = 720;
// The material setup's page, its fill mode combo and its ambient colour
// swatch; in the colour box (from its top left corner) a place of the
// colour square and the OK button.
const ScreenRect kSetupPage{80, 540, 660, 260};
constexpr int kFillModeX = 651, kFillModeY = 615, kFillModeArrowX = 680;
constexpr int kAmbientX = 205, kAmbientY = 554;
constexpr int kColourPickX = 184, kColourPickY = 70;
constexpr int kColourOkX = 437, kColourOkY = 318;

// Whether closing the frame asks the save question; the question is
// cancelled so that the program keeps running.
bool AsksToSave(Started& s) {
    s.session.RequestClose(s.frame.id);
    ScreenWindow warning;
    if (!s.session.WaitForWindow(&warning, "Warning", 100, 50, 15s)) return false;
    s.session.SaveFrame("setup-save-question");
    s.session.Key("Escape");
    return s.Gone(warning);
}

// The material setup of the sample's first material, opened from the
// level tree.
void OpenMaterialSetup(Started& s) {
    s.session.Click(kLevelTabX, kLevelTabY);
    s.Quiet();
    s.session.Click(kTransPlaceX, kTransPlaceY);
    s.Quiet();
    s.session.Click(kMaterialFolderX, kMaterialFolderY);
    s.Quiet();
    s.session.DoubleClick(kFirstMaterialX, kFirstMaterialY);
    s.Quiet();
}

// The fill mode from "Solid" to the entry above it; the place that shows
// the change.
ScreenRect ChangeFillMode(Started& s) {
    s.session.Click(kFillModeArrowX, kFillModeY);
    s.Quiet();
    s.session.Key("Up");
    s.session.Key("Return");
    return ScreenRect{kFillModeX - 30, kFillModeY - 8, 70, 16};
}

// The ambient colour picked in the colour box, then OK.
ScreenRect ChangeAmbientColour(Started& s) {
    s.session.Click(kAmbientX, kAmbientY);
    ScreenWindow box;
    if (!s.session.WaitForWindow(&box, "Color Box", 200, 150, 10s)) return ScreenRect{};
    s.Quiet();
    s.session.Click(box.rect.x + kColourPickX, box.rect.y + kColourPickY);
    s.Quiet();
    s.session.Click(box.rect.x + kColourOkX, box.rect.y + kColourOkY);
    s.Gone(box);
    return ScreenRect{kAmbientX - 10, kAmbientY - 6, 20, 12};
}

struct SetupChange {
    const char* name;
    ScreenRect (*change)(Started&);
};

class ScreenSetups : public ::testing::TestWithParam<SetupChange> {};

// A value changed in a setup editor marks the composition modified: closing
// the program asks whether to save it.
TEST_P(ScreenSetups, AChangedValueMakesClosingAskToSave) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    OpenMaterialSetup(s);
    const std::string name = std::string("setup-") + GetParam().name;
    s.session.SaveFrame(name);
    const ScreenImage before = s.session.Grab(kSetupPage);
    const ScreenRect shown = GetParam().change(s);
    s.Quiet();
    s.session.SaveFrame(name + "-changed");
    ASSERT_GT(shown.width, 0) << "the change could be made";
    ASSERT_GT(s.Changed(before, kSetupPage), kDrawn) << "the setup shows the new value";

    EXPECT_TRUE(AsksToSave(s)) << "closing asks to save the changed composition";
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

INSTANTIATE_TEST_SUITE_P(Material, ScreenSetups,
                         ::testing::Values(SetupChange{"fill-mode", ChangeFillMode},
                                           SetupChange{"ambient-colour", ChangeAmbientColour}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// The 3D layout's "Create Grid" tool, the tab of the grid setup it opens,
// the outer top arrow of the setup's resize pad and the length it shows.
constexpr int kCreateGridX = 41, kCreateGridY = 260;
constexpr int kGridSetupTabX = 322, kGridSetupTabY = 507;
constexpr int kAddRowX = 319, kAddRowY = 755;
const ScreenRect kGridLength{561, 517, 68, 14};

// A change made in the grid setup's layer panel marks the composition
// modified: once the new grid is saved, one row added by the resize pad
// makes closing ask to save.
TEST(ScreenGridSetup, ARowAddedByThePadMakesClosingAskToSave) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(kCreateGridX, kCreateGridY);
    s.Quiet();
    const std::filesystem::path saved = s.session.Home() / "grid.qcp";
    ASSERT_TRUE(s.FileDialog({"s", "s", "Return"}, "Save", saved.string())) << "File > Save As\n" << s.Why();
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return std::filesystem::exists(saved); }, 30s)) << saved;
    s.session.Click(kGridSetupTabX, kGridSetupTabY);
    s.Quiet();
    const ScreenImage before = s.session.Grab(kGridLength);
    s.session.Click(kAddRowX, kAddRowY);
    s.Quiet();
    s.session.SaveFrame("grid-setup-row-added");
    ASSERT_GT(s.Changed(before, kGridLength), 0) << "the setup shows the new length";

    EXPECT_TRUE(AsksToSave(s)) << "closing asks to save the changed grid";
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

// The time manager's "Add TimeLine" button; in the parameter dialog it
// opens (from its top left corner) the object combo's arrow and OK; the
// track's first row.
constexpr int kAddTimeLineX = 184, kAddTimeLineY = 524;
constexpr int kObjectArrowX = 376, kObjectArrowY = 38;
constexpr int kDialogOkX = 39, kDialogOkY = 93;
const ScreenRect kFirstTrackRow{10, 540, 1500, 40};

// A time line added in the time manager, opened from the Editors menu,
// marks the composition modified: closing asks to save.
TEST(ScreenTimeManager, ATimeLineAddedMakesClosingAskToSave) {
    Started s;
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(Started::kMenuFreeX, Started::kMenuFreeY);
    s.session.Key("Alt+E");
    ASSERT_TRUE(s.WaitForMenu()) << "the Editors menu";
    s.session.Key("t");
    ASSERT_TRUE(s.WaitForNoOthers());
    s.Quiet();
    const ScreenImage empty = s.session.Grab(kFirstTrackRow);
    s.session.Click(kAddTimeLineX, kAddTimeLineY);
    const ScreenWindow dialog = s.Dialog("Edit parameter");
    ASSERT_NE(dialog.id, 0u) << "the object is asked for\n" << s.Why();
    s.Quiet();
    s.session.Click(dialog.rect.x + kObjectArrowX, dialog.rect.y + kObjectArrowY);
    s.Quiet();
    s.session.Key("Down");
    s.session.Key("Return");
    s.Quiet();
    s.session.SaveFrame("time-manager-object");
    s.session.Click(dialog.rect.x + kDialogOkX, dialog.rect.y + kDialogOkY);
    ASSERT_TRUE(s.Gone(dialog));
    s.Quiet();
    s.session.SaveFrame("time-manager-added");
    ASSERT_GT(s.Changed(empty, kFirstTrackRow), kDrawn) << "the time line's row is drawn";

    EXPECT_TRUE(AsksToSave(s)) << "closing asks to save the new time line";
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

}  // namespace
