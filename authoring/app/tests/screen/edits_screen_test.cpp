// ZELK on a private screen: every editor's change is kept or asked about
// when the program closes, and a composition played in the program reads
// the keyboard as the players do. Places are found from the frame's fixed
// layout at 1600 x 1000.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "WyVector.h"
#include "blocks/Blocks.h"
#include "win/windows.h"
#include "zelktest/BoxMesh.h"
#include "zelktest/HeadlessEngine.h"
#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// ---------------------------------------------------------------- a composition with keys

// A script on `owner` whose start feeds one block; answers the block and
// the sources of its inputs.
QzBehavior* StartedBlock(QzBeObject* owner, const char* name, QzGUID guid,
                         std::vector<QzParameterLocal*>* sources = nullptr) {
    QzBehavior* script = CreateQzBehavior(name);
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->AddInput("Start");
    QzBehavior* block = CreateQzBehavior(nullptr);
    if (block->InitFromGuid(guid) != 0) return nullptr;
    script->AddSubBehavior(block);
    std::vector<QzParameterLocal*> given = zblocks::GiveInputSources(script, block);
    if (sources) *sources = given;
    QzBehaviorLink* link = CreateQzBehaviorLink("link");
    link->SetInBehaviorIO(script->GetInput(0));
    link->SetOutBehaviorIO(block->GetInput(0));
    link->SetInitialActivationDelay(0);
    link->SetActivationDelay(0);
    script->AddSubBehaviorLink(link);
    owner->AddScript(script);
    script->Activate(1, 1);
    return block;
}

// Writes a composition whose white cube, at the origin where the layout's
// view looks, is driven by a Keyboard Controller linked from its script's
// start: the up arrow moves it along its own depth. The engine runs here headless for
// the time it takes.
bool MakeKeyboardComposition(const std::filesystem::path& path) {
    const zelktest::HeadlessEngine engine("KeysComposition");
    if (!engine.Started()) return false;
    QzLevel* level = CreateQzLevel("Keys");
    level->CreateLevelScene();
    QzMaterial* white = CreateQzMaterial(const_cast<char*>("White"));
    white->SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
    white->SetAmbient(0.25f, 0.25f, 0.25f);
    QzMesh* mesh = zelktest::BoxMesh("Box Mesh", 0.8f, 0.8f, 0.8f, white);
    Qz3dEntity* cube = CreateQz3dEntity("Driven Cube");
    cube->SetCurrentMesh(mesh);
    cube->SetPosition(0, 0, 0);
    std::vector<QzParameterLocal*> sources;
    bool ok = StartedBlock(cube, "Drive", zblocks::kKeyboardController, &sources) != nullptr;
    float speed = 3.0f;
    ok = ok && sources.size() > zblocks::kControllerSpeed && sources[zblocks::kControllerSpeed];
    if (ok) sources[zblocks::kControllerSpeed]->SetValue(&speed, 0);

    const WyVector dir = Normalize(WyVector(-0.4f, -0.7f, 1.0f));
    const WyVector right = Normalize(CrossProduct(WyVector(0, 1, 0), dir));
    WyVector up = CrossProduct(dir, right);
    QzLight* sun = CreateQzLight("Sun");
    sun->SetType(WYLIGHT_DIRECTIONAL);
    sun->SetColor(0x00FFFFFFul);
    sun->SetOrientation(const_cast<WyVector*>(&dir), &up);

    QzObjectArray array;
    array.InsertRear(level);
    for (QzObject* o : std::vector<QzObject*>{cube, mesh, white, sun}) {
        level->AddObject(o);
        array.InsertRear(o);
    }
    return ok && QzSave(path.c_str(), nullptr, &array, 0) == QZ_OK;
}

// ---------------------------------------------------------------- the program

struct Started {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit Started(std::vector<std::string> args) : session(Options(std::move(args))) {
        if (!session.ServerUp()) return;
        ok = session.WaitForProgramFrame(&frame);
        if (ok) Quiet();
    }
    static ScreenOptions Options(std::vector<std::string> args) {
        ScreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.args = std::move(args);
        return o;
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }
    void Quiet() { session.WaitForQuiet(frame.rect); }
    int Changed(const ScreenImage& before, const ScreenRect& r) const {
        return session.Grab(r).CountDifferent(before, ScreenRect{0, 0, r.width, r.height});
    }
    // Waits until more than `pixels` of `r` differ from `before`, then for
    // the drawing there to settle.
    bool ShowsChange(const ScreenImage& before, const ScreenRect& r, int pixels) {
        const bool shown = ScreenSession::WaitUntil([&] { return Changed(before, r) > pixels; }, 30s);
        session.WaitForQuiet(r);
        return shown;
    }
    // The shown windows that are neither the frame nor the menu bar.
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session.Windows())
            if (w.id != frame.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }
    bool WaitForNoOthers() {
        return ScreenSession::WaitUntil([&] { return Others().empty(); }, 60s);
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
    // Whether closing the frame asks the save question; the question is
    // cancelled so that the program keeps running.
    bool AsksToSave() {
        session.RequestClose(frame.id);
        ScreenWindow warning;
        if (!session.WaitForWindow(&warning, "Warning", 100, 50, 30s)) return false;
        session.Key("Escape");
        return Gone(warning);
    }
    ScreenRect View() const { return ScreenRect{100, 80, 580, 380}; }
    void ClickPlay() { session.Click(frame.rect.Right() - 59, frame.rect.Bottom() - 12); }
};

// ---------------------------------------------------------------- one change per editor

// Places of the frame at 1600 x 1000 with the sample open: the 3D view's
// centre, where its turning cube stands; the layout's Move and Create Camera
// tools; the lower pane's tabs; the level tree's "Trans-Place" and "Frame"
// folders, the "Pillar" row and its "Visible" cell; the schematic's first
// band, the output pin of its first block and the input pin of the second.
constexpr int kCubeX = 437, kCubeY = 275;
constexpr int kMoveToolX = 19, kMoveToolY = 90;
constexpr int kCameraToolX = 19, kCameraToolY = 239;
constexpr int kSchematicTabX = 60, kSchematicTabY = 507;
constexpr int kLevelTabX = 180, kLevelTabY = 506;
constexpr int kTransPlaceX = 101, kTransPlaceY = 621;
constexpr int kFrameFolderX = 115, kFrameFolderY = 661;
constexpr int kPillarY = 701, kVisibleCellX = 413;
constexpr int kBandX = 500, kBandY = 580;
constexpr int kOutputX = 306, kInputX = 366, kPinsY = 625;
const ScreenRect kBetweenPins{312, 615, 48, 20};

// Each makes one change as an author would; false when the program did not
// show it.
bool MoveTheCube(Started& s) {
    const ScreenImage before = s.session.Grab(s.View());
    s.session.Click(kMoveToolX, kMoveToolY);
    s.Quiet();
    s.session.Click(kCubeX, kCubeY);
    s.Quiet();
    s.session.Drag(kCubeX, kCubeY, kCubeX + 80, kCubeY + 10, 1, 20);
    return s.ShowsChange(before, s.View(), 20 * kDrawn);
}

bool MakeACamera(Started& s) {
    s.session.Click(kCameraToolX, kCameraToolY);
    ScreenWindow dialog;
    if (!s.session.WaitForWindow(&dialog, "Create Camera", 100, 50, 20s)) return false;
    s.Quiet();
    s.session.Key("Return");
    return s.Gone(dialog) && s.WaitForNoOthers();
}

bool HideThePillar(Started& s) {
    s.session.Click(kLevelTabX, kLevelTabY);
    s.Quiet();
    s.session.Click(kTransPlaceX, kTransPlaceY);
    s.Quiet();
    s.session.Click(kFrameFolderX, kFrameFolderY);
    s.Quiet();
    const ScreenRect cell{kVisibleCellX - 20, kPillarY - 8, 40, 16};
    const ScreenImage before = s.session.Grab(cell);
    s.session.Click(kVisibleCellX, kPillarY);
    return s.ShowsChange(before, cell, 0);
}

bool LinkTwoBlocks(Started& s) {
    s.session.Click(kSchematicTabX, kSchematicTabY);
    s.Quiet();
    s.session.DoubleClick(kBandX, kBandY);
    s.Quiet();
    // The link tool by its key (automatic links are off by default), then
    // the output and the input.
    const ScreenImage unlinked = s.session.Grab(kBetweenPins);
    s.session.Key("l");
    s.session.Click(kOutputX, kPinsY);
    s.session.Click(kInputX, kPinsY);
    return s.ShowsChange(unlinked, kBetweenPins, kDrawn);
}

// The view's focus by a click on an empty spot of it, the composition's own
// camera (the last of the "Cameras" box, after the layout's five) by
// Shift+N, then four notches of the wheel away from the user.
bool DollyTheCameraByTheWheel(Started& s) {
    const ScreenRect view = s.View();
    s.session.Click(view.x + 30, view.y + 30);
    s.Quiet();
    const ScreenImage before = s.session.Grab(view);
    s.session.Key("shift+n");
    if (!s.ShowsChange(before, view, 20 * kDrawn)) return false;
    const ScreenImage through = s.session.Grab(view);
    s.session.MoveTo(view.CenterX(), view.CenterY());
    for (int notch = 0; notch < 4; ++notch) s.session.Click(view.CenterX(), view.CenterY(), 4);
    return s.ShowsChange(through, view, 20 * kDrawn);
}

struct EditorChange {
    const char* name;
    bool (*change)(Started&);
};

class ScreenModified : public ::testing::TestWithParam<EditorChange> {};

// One change through an editor, then closing the program: the save question
// comes, and cancelling it keeps the program and the change.
TEST_P(ScreenModified, OneChangeMakesClosingAskToSave) {
    Started s({"sample.qcp"});
    ASSERT_TRUE(s.ok) << s.Why();
    const std::string frame = std::string("modified-") + GetParam().name;
    const bool shown = GetParam().change(s);
    s.session.SaveFrame(frame);
    ASSERT_TRUE(shown) << "the change could be made\n" << s.Why();
    EXPECT_TRUE(s.AsksToSave()) << "closing asks to save the change\n" << s.Why();
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

INSTANTIATE_TEST_SUITE_P(Editors, ScreenModified,
                         ::testing::Values(EditorChange{"layout-move", MoveTheCube},
                                           EditorChange{"layout-camera", MakeACamera},
                                           EditorChange{"layout-wheel-dolly", DollyTheCameraByTheWheel},
                                           EditorChange{"level-visible", HideThePillar},
                                           EditorChange{"schematic-link", LinkTwoBlocks}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ---------------------------------------------------------------- playing

// The arrow keys reach a Keyboard Controller while the composition plays in
// the program, after a click in its view as after one on Play.
TEST(ScreenPlayInput, TheArrowKeysDriveAKeyboardControllerWhileTheLayoutPlays) {
    zelktest::TempDir made;
    const std::filesystem::path file = made / "keys.qcp";
    ASSERT_TRUE(MakeKeyboardComposition(file)) << "the composition is made";
    Started s({file.string()});
    ASSERT_TRUE(s.ok) << s.Why();
    // Playing, the layout hides its grid: the view changes once play began.
    const ScreenImage authoring = s.session.Grab(s.View());
    s.ClickPlay();
    ASSERT_TRUE(s.ShowsChange(authoring, s.View(), 20 * kDrawn)) << "the layout plays\n" << s.Why();
    s.session.Click(s.View().x + 40, s.View().Bottom() - 40);
    // Nothing moves while no key is held.
    ASSERT_TRUE(s.session.WaitForQuiet(s.View(), 1s, 30s)) << "the played scene rests";
    const ScreenImage resting = s.session.Grab(s.View());
    s.session.SaveFrame("play-input-playing");

    s.session.KeyDown("Up");
    const bool moved = ScreenSession::WaitUntil([&] { return s.Changed(resting, s.View()) > 20 * kDrawn; }, 20s);
    s.session.SaveFrame("play-input-moved");
    s.session.KeyUp("Up");
    EXPECT_TRUE(moved) << "the cube moves while the up arrow is held\n" << s.Why();
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

}  // namespace
