/*
 * Starts the application for each level view test, builds engine objects in its current level, and
 * turns the tree, log, 3D selection and context menus into plain strings that a test can compare.
 * SetUp has to succeed first: it fills editor, view, tree and level, which the helpers then use
 * unchecked. Paths and Item both find their way through PathOf, which joins the text Label gives
 * for each item. The recording services are handed to the level view in SetUp and withdrawn in
 * TearDown, so their recorded calls and preset answers belong to one test.
 */
#include "LevelFixture.h"

#include <algorithm>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"
#include "win/winuser.h"

namespace leveltest {

void RecordingServices::RunAttributesDialog(QzObjectArray* objects, CWnd*) {
    // Objects A and B give "attributes A B"; a null or empty array gives "attributes" alone.
    std::string text = "attributes";
    for (int i = 0; objects && i < objects->GetCount(); ++i)
        text += std::string(" ") + objects->PositionFind(i)->GetName();
    calls.push_back(text);
}

int RecordingServices::RunBehaviorParametersDialog(QZ_ID behavior, QZ_ID, QZ_ID, int createLocalSources, CWnd*) {
    // The id has to name a live object, since its name is read at once. Behavior Walk with
    // createLocalSources 1 is recorded as "parameters Walk 1".
    calls.push_back("parameters " + std::string(QzGetObject(behavior)->GetName()) + " " +
                    std::to_string(createLocalSources));
    return parametersAnswer;
}

int RecordingServices::RunBehaviorInfoDialog(QZ_ID behavior, const char* path, CWnd*) {
    // A null path still leaves the space before it: "info Walk ".
    calls.push_back("info " + std::string(QzGetObject(behavior)->GetName()) + " " + (path ? path : ""));
    return infoAnswer;
}

void RecordingServices::FillGridPanel(CUIKEditor*, QzGrid* grid) {
    calls.push_back("grid " + std::string(reinterpret_cast<QzObject*>(grid)->GetName()));
}

void RecordingServices::SetEditedObject(CUIKEditor*, QzObject* object) {
    calls.push_back("edit " + std::string(object->GetName()));
}

QzBehavior* RecordingServices::GetFirstShownScript(QzBeObject* object) {
    return object && object->GetScriptCount() > 0 ? object->GetScript(0) : nullptr;
}

int RecordingServices::IsScriptGraphHidden(QzBehavior* script) {
    return std::find(hiddenGraphs.begin(), hiddenGraphs.end(), script) != hiddenGraphs.end() ? 1 : 0;
}

namespace {

// The view's context menu is a popup-menu item; in the program the
// schematic editor's folder tells the items how to make their menus.
CUIKWrapper* MakePopupMenu(const CUIKString&, const RECT&, COLORREF, CUIKWindow* parent, UINT) {
    return new CUIKPopupMenu(parent);
}

}  // namespace

void LevelApp::SetUp() {
    AppProcess::SetUp();
    // Set before Start, so the maker is in place for whatever the start-up builds.
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU, &MakePopupMenu);
    // A failed ASSERT here makes gtest skip the test body, though TearDown still runs. Test bodies
    // can therefore use these pointers without checking them.
    ASSERT_TRUE(Start());
    editor = dynamic_cast<LevelEditor*>(theCUIKApp.GetLevelEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->GetLevelViews().empty());
    view = editor->GetLevelViews().front();
    tree = view->GetTree();
    ASSERT_NE(tree, nullptr);
    level = QzGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    SetLevelViewServices(&services);
    // Counts the start-up's log rows as seen, so a test's first NewLines returns its own lines.
    NewLines();
}

void LevelApp::TearDown() {
    // Withdrawn before the application closes, because services is a member of this fixture and
    // goes away with it.
    SetLevelViewServices(nullptr);
    AppProcess::TearDown();
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU, nullptr);
}

QzScene* LevelApp::AddScene(const char* name) {
    QzScene* scene = CreateQzScene(name);
    level->AddScene(scene);
    return scene;
}

QzPlace* LevelApp::AddPlace(const char* name) {
    QzPlace* place = CreateQzPlace(name);
    level->AddPlace(place);
    return place;
}

Qz3dEntity* LevelApp::AddEntity(const char* name, std::uint32_t flags) {
    Qz3dEntity* e = CreateQz3dEntity(name);
    // The flags are set before the entity joins the level, so it arrives there already complete.
    e->SetFlags(e->GetFlags() | flags);
    AddToLevel(e);
    return e;
}

void LevelApp::AddToLevel(QzObject* object) {
    level->AddObject(object);
    Pump();
}

void LevelApp::Reload() {
    view->ClearTree();
    view->LoadLevel();
}

std::string LevelApp::Label(CUIKTreeItem* item) {
    // An object's item is named from the live object, so a rename shows even if the item's text is
    // old. When the id no longer resolves, the item's own text is used.
    if ((item->flags & kItemObject) && item->object)
        if (QzObject* o = QzGetObject(item->object)) return o->GetName() ? o->GetName() : "";
    return static_cast<const char*>(item->text);
}

std::string LevelApp::PathOf(CUIKTreeItem* item) {
    std::string path;
    // Climbs to the root, putting each label in front: "F", then "Frame/F", then "Level/Frame/F".
    // The root itself is left out.
    for (CUIKTreeItem* at = item; at && at != tree->GetRootItem(); at = at->parent)
        path = path.empty() ? Label(at) : Label(at) + "/" + path;
    return path;
}

std::vector<std::string> LevelApp::Paths() {
    std::vector<std::string> paths;
    for (CUIKTreeItem* at = tree->GetNextItem(tree->GetRootItem()); at; at = tree->GetNextItem(at))
        paths.push_back(PathOf(at));
    return paths;
}

CUIKTreeItem* LevelApp::Item(const std::string& path) {
    for (CUIKTreeItem* at = tree->GetNextItem(tree->GetRootItem()); at; at = tree->GetNextItem(at))
        if (PathOf(at) == path) return at;
    return nullptr;
}

void LevelApp::Reveal(CUIKTreeItem* item) {
    // Sets flags without laying the rows out again; a test that needs row positions calls
    // CollectShownItems afterwards.
    for (CUIKTreeItem* p = item ? item->parent : nullptr; p; p = p->parent) p->flags |= UIK_TREE_EXPANDED;
}

void LevelApp::Select(std::initializer_list<CUIKTreeItem*> items) {
    // Clearing first makes the selection exactly the given items, so an empty list just clears it.
    tree->ClearSelection(FALSE, FALSE);
    for (CUIKTreeItem* i : items) {
        EXPECT_NE(i, nullptr);
        if (i) tree->SelectItem(i, 9, FALSE);
    }
}

std::vector<std::string> LevelApp::SelectedIn3D() {
    std::vector<std::string> names;
    QzObjectArray* selection = Get3DSelection();
    if (!selection) return names;
    for (selection->Reset(); !selection->EndOfList(); selection->Next())
        if (QzObject* o = selection->GetData()) names.emplace_back(o->GetName());
    return names;
}

std::vector<std::string> LevelApp::NewLines() {
    std::vector<std::string> rows = LogRows();
    // The min matters when the log has become shorter: with lines_ at 10 and 4 rows left, the copy
    // starts at row 4 and is empty instead of starting past the end.
    std::vector<std::string> lines(rows.begin() + static_cast<long>(std::min(lines_, rows.size())), rows.end());
    lines_ = rows.size();
    return lines;
}

std::vector<std::pair<std::string, UINT>> LevelApp::MenuOf(CUIKTreeItem* item) {
    CUIKPopupMenu menu(view->GetWindow()->GetWnd());
    view->BuildContextMenu(item, &menu);
    std::vector<std::pair<std::string, UINT>> entries;
    CMenu* m = menu.GetMenu();
    for (int i = 0; m && i < static_cast<int>(m->GetMenuItemCount()); ++i) {
        CString text;
        m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        UINT id = m->GetMenuItemID(i);
        if (CMenu* sub = m->GetSubMenu(i)) {
            // A submenu is listed as its text with " >" and id 0, then its entries indented by two
            // spaces. Menus nested deeper are not opened.
            entries.emplace_back(std::string(text) + " >", 0);
            for (int j = 0; j < static_cast<int>(sub->GetMenuItemCount()); ++j) {
                CString t;
                sub->GetMenuString(static_cast<UINT>(j), t, MF_BYPOSITION);
                entries.emplace_back("  " + std::string(t), sub->GetMenuItemID(j));
            }
        } else {
            // An entry without text, such as a separator, reads "-", and an id of -1 becomes 0.
            entries.emplace_back(text.IsEmpty() ? "-" : std::string(text), id == static_cast<UINT>(-1) ? 0 : id);
        }
    }
    return entries;
}

void LevelApp::Pump() { WinPumpMessages(); }

}  // namespace leveltest
