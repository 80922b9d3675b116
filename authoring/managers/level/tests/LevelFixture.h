// What the level editor's tests share: the application started headless
// (its level editor and level view made at start-up, the 3D layout editor
// beside them), builders of engine objects, the tree read back as paths,
// the status lines printed, and a recording stand-in for the dialogs and
// editors of other folders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "app_fixture.h"
#include "managers/level/LevelEditor.h"
#include "managers/level/LevelServices.h"

class Qz3dEntity;
class QzGroup;
class QzLevel;
class QzPlace;
class QzScene;

namespace leveltest {

// Records what the level view asks of other folders' dialogs and answers
// as told.
class RecordingServices : public LevelViewServices {
public:
    void RunAttributesDialog(QzObjectArray* objects, CWnd*) override;
    int RunBehaviorParametersDialog(QZ_ID behavior, QZ_ID owner, QZ_ID script, int createLocalSources, CWnd*) override;
    int RunBehaviorInfoDialog(QZ_ID behavior, const char* path, CWnd*) override;
    void FillGridPanel(CUIKEditor*, QzGrid* grid) override;
    void SetEditedObject(CUIKEditor*, QzObject* object) override;
    QzBehavior* GetFirstShownScript(QzBeObject* object) override;
    // No schematic runs in these tests: a graph is hidden when listed.
    int IsScriptGraphHidden(QzBehavior* script) override;

    std::vector<QzBehavior*> hiddenGraphs;

    std::vector<std::string> calls;
    int parametersAnswer = IDOK;
    int infoAnswer = IDOK;
};

class LevelApp : public apptest::AppProcess {
protected:
    void SetUp() override;
    void TearDown() override;

    // Engine objects of the current level.
    QzScene* AddScene(const char* name);
    QzPlace* AddPlace(const char* name);
    Qz3dEntity* AddEntity(const char* name, std::uint32_t flags = 0);
    template <class T>
    T* AddObject(T* object) {
        AddToLevel(object);
        return object;
    }
    void AddToLevel(QzObject* object);
    // The tree built again from the engine, as after a level load.
    void Reload();
    // "Level/Trans-Place/Frame/F": every item's labels from a top item.
    std::vector<std::string> Paths();
    static std::string Label(CUIKTreeItem* item);
    std::string PathOf(CUIKTreeItem* item);
    // The first item at that path, or null.
    CUIKTreeItem* Item(const std::string& path);
    // Opens the item's ancestors, as the author does to reach the item.
    static void Reveal(CUIKTreeItem* item);
    // Selects the items alone, in order, without notifications.
    void Select(std::initializer_list<CUIKTreeItem*> items);
    // The names of the 3D layout's selection, in order.
    static std::vector<std::string> SelectedIn3D();
    // The status lines printed since the last call.
    std::vector<std::string> NewLines();
    // The texts of the menu after a right click on the item.
    std::vector<std::pair<std::string, UINT>> MenuOf(CUIKTreeItem* item);
    void Pump();

    LevelEditor* editor = nullptr;
    LevelView* view = nullptr;
    CUIKEntityTreeCtrl* tree = nullptr;
    QzLevel* level = nullptr;
    RecordingServices services;

private:
    size_t lines_ = 0;
};

}  // namespace leveltest
