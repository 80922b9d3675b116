// From the disk to the level: bitmaps copied into a data database's
// Textures folder from outside appear in the organizer, are dragged from
// there and dropped on a scene's "Texture" folder of the level view.
#include <filesystem>

#include "OrganizerFixture.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "managers/level/LevelEditor.h"
#include "zelktest/TestSupport.h"

namespace {

using orgtest::OrganizerApp;
using EndToEnd = OrganizerApp;
namespace fs = std::filesystem;

TEST_F(EndToEnd, BitmapsCopiedIntoADatabaseAreDraggedOntoASceneTextureFolder) {
    auto* levelEditor = dynamic_cast<LevelEditor*>(theCUIKApp.GetLevelEditor());
    ASSERT_NE(levelEditor, nullptr);
    LevelView* level = levelEditor->GetLevelViews().front();
    QzScene* scene = CreateQzScene("S");
    QzGetCurrentLevel()->AddScene(scene);
    // The level view shows the level as it is now.
    level->ClearTree();
    level->LoadLevel();
    WinPumpMessages();

    ResourceDatabaseView* db = Make("Media", RESOURCE_DB_DATA);
    ASSERT_NE(db, nullptr);
    db->GetTree()->SelectItem(Find(db->GetTree(), "media/textures"));
    WinPumpMessages();
    ASSERT_TRUE(WaitFor([&] { return db->IsWatchingShownFolder(); }));
    zelktest::TempDir outside;
    for (const char* n : {"oak", "pine", "birch"}) {
        zelktest::WriteSmallBmp(outside / (std::string(n) + ".bmp"));
        fs::copy_file(outside / (std::string(n) + ".bmp"), dir / "Media" / "Textures" / (std::string(n) + ".bmp"));
    }
    ASSERT_TRUE(WaitFor([&] { return db->GetList()->GetItemCount() == 3; }));
    for (int i = 0; i < 3; ++i) db->GetList()->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    db->BeginDragFiles(0);
    ASSERT_TRUE(theCUIKApp.GetMainWindow()->IsDragging());

    // The button comes up over the scene's "Texture" folder.
    CUIKEntityTreeCtrl* tree = level->GetTree();
    CUIKTreeItem* folder = nullptr;
    auto inScene = [&](CUIKTreeItem* item) {
        for (CUIKTreeItem* up = item; up; up = up->parent)
            if (up->object == scene->GetID()) return true;
        return false;
    };
    std::string seen;
    for (CUIKTreeItem* at = tree->GetNextItem(tree->GetRootItem()); at && !folder; at = tree->GetNextItem(at)) {
        if (at->text == "Texture" && inScene(at)) folder = at;
        seen += std::string(static_cast<const char*>(at->text)) + ";";
    }
    ASSERT_NE(folder, nullptr) << seen;
    // The button comes up over that folder: the level view takes the set
    // from the main window and drops it there.
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    theCUIKApp.GetMainWindow()->EndDrag(&set, &source, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(source, db);
    level->DropSetOnItem(set, source, folder, 0);
    WinPumpMessages();
    EXPECT_FALSE(theCUIKApp.GetMainWindow()->IsDragging());

    std::vector<std::string> under;
    for (int i = 0; i < folder->childCount; ++i)
        if (QzObject* o = QzGetObject(folder->children[i]->object)) under.push_back(o->GetName());
    EXPECT_EQ(Sorted(under), (std::vector<std::string>{"birch", "oak", "pine"}));
    for (const char* n : {"oak", "pine", "birch"}) {
        QzObject* t = QzGetObjectByName(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->GetClassID(), QZCID_TEXTURE);
        EXPECT_TRUE(QzGetCurrentLevel()->GetLevelScene()->IsObjectHere(t)) << n;
        EXPECT_TRUE(scene->IsObjectHere(t)) << n;
    }
}

}  // namespace
