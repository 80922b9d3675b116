// The level editor in a composition's life through the program's commands:
// a scene made and named in the view, an entity sent to it with its initial
// condition, a workset filled in a second level view; the composition saved,
// cleared and opened again by the application.
#include <string>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "zelktest/TestSupport.h"

namespace {

using leveltest::LevelApp;
using LevelEndToEnd = LevelApp;

TEST_F(LevelEndToEnd, SceneInitialConditionAndWorksetSurviveSaveClearAndReopen) {
    zelktest::TempDir dir;
    const std::string file = (dir / "hall.qcp").string();
    AddEntity("E");
    Reload();

    // A new scene, named in its label edit.
    QzScene* hall = view->NewScene();
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(tree->GetLabelEdit(), nullptr);
    tree->GetLabelEdit()->SetWindowText("Hall");
    view->OnLabelEditEnd();
    ASSERT_STREQ(hall->GetName(), "Hall");

    // E sent to it from the menu, then its initial condition set there.
    const std::string lv = Label(view->GetLevelItem());
    int index = -1;
    for (int i = 0; i < level->GetSceneCount(); ++i)
        if (level->GetScene(i) == hall) index = i;
    ASSERT_GE(index, 0);
    Select({Item(lv + "/Trans-Place/Frame/E")});
    view->OnCommand(kLevelCmdSceneBase + static_cast<UINT>(index), 0);
    Pump();
    CUIKTreeItem* inHall = Item("Hall/Entity/Frame/E");
    ASSERT_NE(inHall, nullptr);
    Select({inHall});
    view->OnCommand(kLevelCmdSetInitial, 0);

    // A second level view with the workset "Tools".
    auto* second = static_cast<LevelView*>(editor->CreateView(kLevelViewName));
    ASSERT_EQ(theCUIKApp.GetMainWindow()->GetSchematicWindow()->AddView(editor, second), 0);
    CUIKTreeItem* tools = second->NewWorkset(second->GetWorksetFolder(), "Tools", 0);
    ASSERT_EQ(second->AddToWorkset(QzGetObjectByName("E"), tools), 1);

    ASSERT_EQ(theApp.SaveComposition(file.c_str()), 1);
    {
        apptest::ScriptedBoxes boxes({IDNO});
        theApp.OnClearAll();
    }
    Pump();
    EXPECT_EQ(QzGetObjectByName("Hall"), nullptr);
    EXPECT_EQ(Item("Hall"), nullptr);
    ASSERT_EQ(theApp.LoadComposition(file.c_str()), 1);
    Pump();

    // Both are back: the scene with E and its cross, and the workset.
    CUIKTreeItem* again = Item("Hall/Entity/Frame/E");
    ASSERT_NE(again, nullptr);
    CUIKListCell* ic = tree->GetCell(again, ColumnInitialConditions);
    ASSERT_NE(ic, nullptr);
    view->RefreshCell(again, ColumnInitialConditions, ic);
    EXPECT_EQ(ic->flags & (kCellOn | kCellNotApplicable | kCellOff), kCellOff) << "the IC cross";
    CUIKTreeItem* folder = second->GetWorksetFolder();
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->childCount, 1);
    EXPECT_STREQ(static_cast<const char*>(folder->children[0]->text), "Tools");
    ASSERT_EQ(folder->children[0]->childCount, 1);
    EXPECT_EQ(Label(folder->children[0]->children[0]), "E");
}

}  // namespace
