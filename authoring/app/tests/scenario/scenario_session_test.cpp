// A user's session in the assembled program: the start, the sample opened
// through File > Load Composition, played, paused, stepped and rewound, and
// the program left by File > Exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Qz2/QzDll.h"
#include "Qz2/QzScene.h"
#include "managers/level/LevelEditor.h"
#include "managers/organizer/Organizer.h"
#include "registry/profile.h"
#include "SampleScene.h"
#include "scenario_fixture.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"

namespace {

using scenario::Picture;
using scenario::Program;

// The names of the blocks the building-block view lists, over every item
// of its category tree.
std::set<std::string> ListedBlocks(BuildingBlocksView* view) {
    std::set<std::string> names;
    CTreeCtrl* tree = view->GetTree();
    std::vector<HTREEITEM> items;
    for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) items.push_back(i);
    for (size_t k = 0; k < items.size(); ++k) {
        for (HTREEITEM c = tree->GetChildItem(items[k]); c; c = tree->GetNextSiblingItem(c)) items.push_back(c);
        view->FillBlockList(reinterpret_cast<QzObjectArray*>(tree->GetItemData(items[k])));
        CListCtrl* list = view->GetList();
        for (int row = 0; row < list->GetItemCount(); ++row)
            names.insert(static_cast<const char*>(list->GetItemText(row, 0)));
    }
    return names;
}

// The names of the blocks the program folder's BuildingBlocks/ declares.
std::set<std::string> DeclaredBlocks() {
    std::set<std::string> names;
    for (int i = 0; i < QzGetPrototypeDeclarationCount(); ++i)
        if (QzObjectDeclaration* d = QzGetPrototypeDeclaration(i)) names.insert(d->GetName());
    return names;
}

using Scenario = Program;

TEST_F(Scenario, StartShowsTheFrameItsThreeFramesTheBlocksAndNoError) {
    CUIKMainWindow* main = theCUIKApp.GetMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(::IsWindowVisible(theApp.GetMainFrame()->GetSafeHwnd()));
    ASSERT_NE(main->GetMenuBar(), nullptr);
    ASSERT_NE(main->GetMenuBar()->GetMenu(), nullptr);
    EXPECT_GE(main->GetMenuBar()->GetMenu()->GetMenuItemCount(), 4) << "File, Edit, Options, Help at least";
    for (CUIKFrame* frame : {main->Get3DWindow(), main->GetOrganizerWindow(), main->GetSchematicWindow()}) {
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(::IsWindowVisible(frame->GetCWnd()->GetSafeHwnd()));
    }
    ASSERT_NE(main->GetStatusBar(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(main->GetStatusBar()->GetWnd()->GetSafeHwnd()));

    auto* organizer = theCUIKApp.GetOrganizerEditor();
    ASSERT_NE(organizer, nullptr);
    auto* blocks = dynamic_cast<BuildingBlocksView*>(organizer->GetView(0));
    ASSERT_NE(blocks, nullptr);
    const std::set<std::string> declared = DeclaredBlocks();
    for (const char* name : {"Per Frame Counter", "Delayer", "Rotate"}) EXPECT_EQ(declared.count(name), 1u) << name;
    EXPECT_EQ(ListedBlocks(blocks), declared);

    // Each default view sits in its own frame: the catalogue and databases in
    // the organizer's, the schematic and the level view together, the layout
    // alone.
    EXPECT_EQ(main->GetOrganizerWindow()->GetTabBar()->GetTabCount(), organizer->GetViewCount());
    EXPECT_EQ(main->GetSchematicWindow()->GetTabBar()->GetTabCount(), 2);
    EXPECT_EQ(main->Get3DWindow()->GetTabBar()->GetTabCount(), 1);

    EXPECT_EQ(theStatusErrorFlag, 0) << "an error was printed while starting";
    std::vector<std::string> rows = LogRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Zelk Started");
}

TEST_F(Scenario, TheSampleOpensThroughTheOpenDialogAndShowsInTheLevelViewAndTheLayout) {
    const Picture empty = Draw();
    ASSERT_GT(empty.width, 0);
    const std::string sample = Sample();
    OpenThroughDialog(sample);
    ASSERT_NE(QzGetCurrentLevel(), nullptr);
    EXPECT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), sample.c_str());
    EXPECT_EQ(theStatusErrorFlag, 0);

    auto* level = theCUIKApp.GetLevelEditor();
    ASSERT_NE(level, nullptr);
    auto* view = dynamic_cast<LevelView*>(level->GetView(0));
    ASSERT_NE(view, nullptr);
    CUIKEntityTreeCtrl* tree = view->GetTree();
    for (const char* name : {sample::kTurningEntity, "Floor", "Pillar", "Sample Camera", "Sun"}) {
        QzObject* object = QzGetObjectByName(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_NE(tree->FindObjectItem(object->GetID(), tree->GetRootItem()), nullptr) << name << " in the level view";
    }
    Passes(1);
    const Picture opened = Draw();
    EXPECT_GT(opened.CountDifferent(empty), scenario::kMovedPixels) << "the layout draws the sample's scene";
}

// The sample's objects have no initial conditions of their own: the author
// gives the turning cube its present state as its initial condition in the
// level view before playing. The sample's camera script makes its camera
// the view's on the first frame, which a rewind leaves: the pictures are
// compared through that camera.
TEST_F(Scenario, PlayMovesPauseStandsStepMovesOnceRewindRestoresTheFirstPicture) {
    OpenThroughDialog(Sample());
    ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
    ClickLevelRow(QzGetObjectByName(sample::kTurningEntity));
    GetLevelView()->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kLevelSetInitial, 0);
    ASSERT_NE(QzGetCurrentLevel()->GetLevelScene()->GetObjectInitialValue(QzGetObjectByName(sample::kTurningEntity)),
              nullptr);
    ClickStatus(kStatusPlayPause);
    Passes(1);
    ClickStatus(kStatusRewind);
    ASSERT_EQ(theCUIKApp.IsPlaying(), 0);
    Passes(1);
    const Picture first = Draw();

    ClickStatus(kStatusPlayPause);
    ASSERT_EQ(theCUIKApp.IsPlaying(), 1);
    Passes(10);
    const Picture played = Draw();
    EXPECT_GT(played.CountDifferent(first), scenario::kMovedPixels) << "the cube turns while playing";

    ClickStatus(kStatusPlayPause);
    ASSERT_EQ(theCUIKApp.IsPlaying(), 0);
    Passes(1);
    const Picture paused = Draw();
    Passes(10);
    EXPECT_EQ(Draw().CountDifferent(paused), 0) << "the scene stands while paused";

    ClickStatus(kStatusStep);
    Passes(1);
    const Picture stepped = Draw();
    EXPECT_GT(stepped.CountDifferent(paused), 0) << "one step moves the scene";
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    Passes(5);
    EXPECT_EQ(Draw().CountDifferent(stepped), 0) << "once";

    ClickStatus(kStatusRewind);
    Passes(1);
    EXPECT_EQ(Draw().CountDifferent(first), 0) << "rewind brings back the first frame";
}

TEST_F(Scenario, FileExitEndsWithCodeZeroTheLockReleasedAndTheProfileWritten) {
    const std::filesystem::path lock = profile_.Dir().Path() / "Zelk.lock";
    ASSERT_TRUE(std::filesystem::exists(lock));
    OpenThroughDialog(Sample());
    ::PostMessage(theApp.GetMainFrame()->GetSafeHwnd(), WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(theApp.Run(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_EQ(theApp.HoldsInstanceLock(), 0);
    EXPECT_FALSE(std::filesystem::exists(lock));
    ASSERT_TRUE(std::filesystem::exists(profile_.RegistryFile()));
    RegistryProfile p = apptest::PrivateProfile::Read();
    EXPECT_EQ(std::string(p.GetProfileString("General", "Recent File 1", "")), Sample());
}

}  // namespace
