// The top bar's state: the first command after the view was left resets
// the mouse actions, takes the mouse back and drops the shortcuts whose
// parameters went, later ones only move the focus; a view its tab bar
// marked active after it was left takes the mouse back when activated; the
// scene caption names the level for its own scene and the scene otherwise.
#include <string>

#include "EditingFixture.h"
#include "Qz2/QzScene.h"
#include "uikit/UIKGraphicItem.h"

namespace {

using etest::Editing;

class TopBar : public Editing {
protected:
    // A registered shortcut of a new script local whose parameter then goes.
    VNode* OrphanShortcut(float y) {
        auto* scriptBox = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        VNode* source = scriptBox->AddLocalParameter(700, y, nullptr, 0, 1);
        VNode* shortcut = source ? AddShortcutBox(scriptNode, source, VPointF(300, y)) : nullptr;
        if (shortcut) shortcut->GetObject()->SetQzObject(nullptr);
        return shortcut;
    }
    int Registered() { return view->GetShortcuts().Ids().GetCount(); }
    std::string Caption() {
        CUIKString text;
        if (CUIKGraphicItem* item = frame->GetGraphicItem(static_cast<UINT>(kTbContext))) item->GetText(&text);
        return static_cast<const char*>(text);
    }
};

TEST_F(TopBar, TheFirstCommandAfterTheViewWasLeftResetsTheMouseLaterOnesOnlyMoveTheFocus) {
    constexpr UINT kOtherViewActivated = 1135;
    view->HandleViewEvent(view, frame, kOtherViewActivated, 0, 0);
    ASSERT_FALSE(view->IsActive());
    ASSERT_EQ(view->GetActionSlots().IsMouseDispatchOn(), 0);
    ASSERT_NE(OrphanShortcut(200), nullptr);
    const int registered = Registered();

    Command(kTbGrid);
    EXPECT_TRUE(view->IsActive());
    EXPECT_EQ(view->GetActionSlots().IsMouseDispatchOn(), 1);
    EXPECT_EQ(view->GetActionSlots().GetSecondActionCode(), kScContext);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(Registered(), registered - 1) << "the shortcut without parameter went";

    ASSERT_NE(OrphanShortcut(260), nullptr);
    view->GetActionSlots().SetPrimaryAction(kScZoom, kTbZoom);
    Command(kTbGrid);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScZoom);
    EXPECT_EQ(Registered(), registered) << "an active view purges nothing";
    view->GetActionSlots().SetPrimaryAction(0, 0);

    // The caption column's toggle ends as the other toggles do.
    view->HandleViewEvent(view, frame, kOtherViewActivated, 0, 0);
    Command(kTbLeftPart);
    EXPECT_TRUE(view->IsActive());
    EXPECT_EQ(Registered(), registered - 1);
    Command(kTbLeftPart);
}

// Left for another view, then marked active again by its tab bar (a frame
// laid out anew shows its current tab so), the view takes the mouse back at
// its next activation (a click into it), and so does a top bar command.
TEST_F(TopBar, AViewMarkedActiveByItsTabBarTakesTheMouseBackWhenActivated) {
    constexpr UINT kOtherViewActivated = 1135;
    for (bool byCommand : {false, true}) {
        view->HandleViewEvent(view, frame, kOtherViewActivated, 0, 0);
        ASSERT_EQ(view->GetActionSlots().IsMouseDispatchOn(), 0);
        view->SetActive(1);
        if (byCommand)
            Command(kTbGrid);
        else
            view->Activate();
        EXPECT_EQ(view->GetActionSlots().IsMouseDispatchOn(), 1) << byCommand;
        EXPECT_EQ(view->GetActionSlots().GetSecondActionCode(), kScContext) << byCommand;
        if (byCommand) Command(kTbGrid);
    }
}

TEST_F(TopBar, TheSceneCaptionNamesTheLevelForItsOwnSceneAndTheSceneOtherwise) {
    QzLevel* level = QzGetCurrentLevel();
    level->SetName("Town");
    level->CreateLevelScene();
    QzScene* own = level->GetLevelScene();
    ASSERT_NE(own, nullptr);
    QzScene* hall = CreateQzScene("Hall");
    ASSERT_EQ(level->AddScene(hall), QZ_OK);
    struct Case {
        QzScene* scene;
        const char* caption;
    } cases[] = {{own, "Town"}, {hall, "Hall"}};
    for (const Case& c : cases) {
        ASSERT_EQ(level->LaunchScene(c.scene, 0, 0), QZ_OK);
        ASSERT_EQ(QzGetCurrentScene(), c.scene);
        view->UpdateSceneCaption();
        EXPECT_EQ(Caption(), c.caption);
    }
}

// The debugging tools' entry points: the redraw flag hands back what it
// replaces, and a hidden tools window releases its top-bar button.
TEST_F(TopBar, TheDebuggingToolsSetTheRedrawFlagAndReleaseTheirButton) {
    EXPECT_EQ(view->SetRedrawOnBreakpoint(1), 0);
    EXPECT_EQ(view->SetRedrawOnBreakpoint(0), 1);
    EXPECT_EQ(view->SetRedrawOnBreakpoint(0), 0);

    view->GetToolbar().SetButtonCheck(kTbDebug, 1);
    ASSERT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 1);
    view->ReleaseDebugToolsButton();
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 0);
}

}  // namespace
