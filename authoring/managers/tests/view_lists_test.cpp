// The database view's folder tree, its file lists by class, the description
// columns, sorting, help pages and the files it drags.
#include <chrono>
#include <filesystem>
#include <functional>

#include "OrganizerFixture.h"
#include "Qz2/QzEngine.h"
#include "schematic/model/BehaviorDescription.h"
#include "uikit/UIKEntity.h"

namespace {

using orgtest::OrganizerApp;
using DatabaseView = OrganizerApp;
namespace fs = std::filesystem;

// Writes a description record for a script file, so a list can show more than its name.
// ASSERT_TRUE needs a function that returns void, and a failure leaves this helper alone: the
// calling test runs on.
void Describe(const fs::path& script, const char* description, float version, const char* author, int classId) {
    BehaviorDescription d(script.string().c_str());
    d.description = description;
    d.version = version;
    d.author = author;
    d.classId = classId;
    ASSERT_TRUE(d.Write());
}

TEST_F(DatabaseView, ANewDataDatabaseShowsItsClassFoldersLowerCasedAndSorted) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTree(), nullptr) << "initialised in the organizer's frame";
    // The root counts as an entry and comes first, so eight class folders give nine paths. These
    // are the lower-cased labels; the folders on disk keep their capitals, as the search paths
    // further down show.
    EXPECT_EQ(TreePaths(view->GetTree()),
              (std::vector<std::string>{"props", "props/2d sprites", "props/3d entities", "props/3d sprites",
                                        "props/behaviors", "props/characters", "props/characters/animations",
                                        "props/sounds", "props/textures"}));
    EXPECT_EQ(view->GetShownItem(), view->GetTree()->GetRootItem());
    EXPECT_EQ(view->GetList()->GetItemCount(), 0) << "the root has no class";
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(::GetParent(view->GetTree()->GetSafeHwnd()),
                          "authoring/managers/tests/pictures/database-new-data-view.png");
    // Made smaller, the view lays its panes out again and each is drawn anew.
    CRect shown;
    // The tree is a child pane of the view, so its parent is the window to resize and to picture.
    HWND window = ::GetParent(view->GetTree()->GetSafeHwnd());
    ::GetWindowRect(window, &shown);
    ::SetWindowPos(window, nullptr, 0, 0, shown.Width() - 200, shown.Height() - 100, SWP_NOMOVE | SWP_NOZORDER);
    // The pending messages must be handled before the picture is taken, or the panes could still
    // stand as they did at the old size.
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(window, "authoring/managers/tests/pictures/database-new-data-view-smaller.png");
    // The image and sound folders became search paths of the engine.
    const std::string images = QzGetImageSearchPath() ? QzGetImageSearchPath() : "";
    // A std::string must not be built from a null pointer, so an unset path becomes an empty
    // string and fails the search below instead of crashing.
    const std::string sounds = QzGetSoundSearchPath() ? QzGetSoundSearchPath() : "";
    // The closing semicolon ties the match to the end of an entry: "/Textures;" is not found in a
    // path that goes on into a subfolder.
    for (const char* f : {"/Textures;", "/2D Sprites;", "/3D Sprites;"})
        EXPECT_NE(images.find((dir / "Props").string() + f), std::string::npos) << f;
    EXPECT_NE(sounds.find((dir / "Props").string() + "/Sounds;"), std::string::npos);
}

TEST_F(DatabaseView, ClassFoldersListTheirKnownFilesByClass) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    const fs::path textures = dir / "Props" / "Textures";
    // Three names have a known type, one of them in capitals. The other three must stay out of the
    // list: no extension, a leading dot alone, and an unknown extension.
    for (const char* f : {"wood.bmp", "Stone.TGA", "clip.avi", "readme", ".profile", "notes.xyz"}) Touch(textures / f);
    const fs::path behaviors = dir / "Props" / "Behaviors";
    Touch(behaviors / "walk.qsc");
    Touch(behaviors / "jump.qsc");
    Touch(behaviors / "plain.qob");
    // Two scripts get records and plain.qob gets none, which gives the sorts below a row with
    // empty cells to place.
    Describe(behaviors / "walk.qsc", "Walks along", 1.5f, "Bea", 33);
    Describe(behaviors / "jump.qsc", "Jumps", 2.0f, "Al", 19);

    view->GetTree()->SelectItem(Find(view->GetTree(), "props/textures"));
    WinPumpMessages();
    // The view mode is a value within the masked bits, not a flag of its own. LVS_LIST is 3 and
    // LVS_REPORT is 1, so testing for LVS_LIST without the mask would accept a report list too.
    EXPECT_EQ(view->GetList()->GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_LIST));
    EXPECT_NE(view->GetList()->GetStyle() & LVS_SHOWSELALWAYS, 0u) << "the selection stays shown";
    // The order disregards case: by character codes the capital S of "Stone.TGA" would come before
    // "clip.avi".
    EXPECT_EQ(Column(view->GetList()), (std::vector<std::string>{"clip.avi", "Stone.TGA", "wood.bmp"}))
        << "known types only, sorted by name";
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(view->GetList()->GetSafeHwnd(), "authoring/managers/tests/pictures/database-textures.png");

    view->GetTree()->SelectItem(Find(view->GetTree(), "props/behaviors"));
    WinPumpMessages();
    EXPECT_EQ(view->GetList()->GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    ASSERT_EQ(view->GetList()->GetItemCount(), 3);
    // Key 0 sorts by file title; the file without a record comes first.
    EXPECT_EQ(Column(view->GetList()), (std::vector<std::string>{"plain.qob", "jump.qsc", "walk.qsc"}));
    EXPECT_EQ(Column(view->GetList(), 2), (std::vector<std::string>{"", "Jumps", "Walks along"}));
    // Versions are shown without trailing zeros: 2.0f reads "2" and 1.5f reads "1.5".
    EXPECT_EQ(Column(view->GetList(), 3), (std::vector<std::string>{"", "2", "1.5"}));
    // Row 2 is walk.qsc, whose record holds class 33; the column shows the class by name.
    EXPECT_EQ(Column(view->GetList(), 1)[2], "3D Entity");

    struct Case {
        int column;
        int key;
        std::vector<std::string> order;
    };
    // In these cases the sort key is the column plus one. The orders agree although the directions
    // differ: "Jumps" comes before "Walks along" going up, and version 2 before 1.5 going down.
    // The version case must stay last, because the check after the loop expects its key, 4, to be
    // still set.
    const Case cases[] = {{4, 5, {"plain.qob", "jump.qsc", "walk.qsc"}},
                          {2, 3, {"plain.qob", "jump.qsc", "walk.qsc"}},
                          {3, 4, {"plain.qob", "jump.qsc", "walk.qsc"}}};  // newer versions first
    for (const Case& c : cases) {
        view->SortByColumn(c.column);
        EXPECT_EQ(view->GetSortKey(), c.key);
        EXPECT_EQ(Column(view->GetList()), c.order) << "column " << c.column;
    }
    // The key stays for the next fill.
    view->GetTree()->SelectItem(Find(view->GetTree(), "props/textures"));
    // Going to another folder and back makes the list fill again, which is where a forgotten key
    // would show.
    view->GetTree()->SelectItem(Find(view->GetTree(), "props/behaviors"));
    WinPumpMessages();
    EXPECT_EQ(view->GetSortKey(), 4);
    EXPECT_EQ(Column(view->GetList()), (std::vector<std::string>{"plain.qob", "jump.qsc", "walk.qsc"}));
}

// The tree's walk keeps each folder's files for its list; a folder changed
// since lists what it holds now, whether its files came, went or were renamed.
TEST_F(DatabaseView, AFolderChangedSinceTheTreeWalkListsWhatItHoldsNow) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    const fs::path textures = dir / "Props" / "Textures";
    Touch(textures / "wood.bmp");
    Touch(textures / "stone.bmp");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // This must follow the two Touch calls, since creating a file renews the folder's write time.
    // Set an hour back before the walk, the time clearly moves when a file comes, goes or is
    // renamed.
    fs::last_write_time(textures, old);
    view->RefreshFolderTree();
    CTreeCtrl* tree = view->GetTree();
    // Selects a folder and handles the messages that follow, so the list is filled before it is
    // read.
    auto show = [&](const char* folder) {
        tree->SelectItem(Find(tree, folder));
        WinPumpMessages();
    };
    show("props/textures");
    EXPECT_EQ(Column(view->GetList()), (std::vector<std::string>{"stone.bmp", "wood.bmp"}));

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> listed;
    };
    // The cases build on each other and must run in this order. From stone and wood, brick comes,
    // then stone goes, then wood becomes oak. The rename leaves two files as before, so comparing
    // counts would miss it.
    const Case cases[] = {
        {"a file came", [&] { Touch(textures / "brick.bmp"); }, {"brick.bmp", "stone.bmp", "wood.bmp"}},
        {"a file went", [&] { fs::remove(textures / "stone.bmp"); }, {"brick.bmp", "wood.bmp"}},
        {"a file was renamed",
         [&] { fs::rename(textures / "wood.bmp", textures / "oak.bmp"); },
         {"brick.bmp", "oak.bmp"}},
    };
    // Taken by reference, so that &c - cases is the index of the case. The folder's time is then
    // set to an hour ago plus 1, 2 or 3 minutes, different for each case yet long past.
    for (const Case& c : cases) {
        // Another folder is shown first, because selecting the item already selected would not
        // count as a change of selection.
        show("props/sounds");
        c.change();
        show("props/textures");
        EXPECT_EQ(Column(view->GetList()), c.listed) << c.what;
        // Shown again once its change is old: what was read last is kept.
        fs::last_write_time(textures, old + std::chrono::minutes(&c - cases + 1));
        show("props/sounds");
        show("props/textures");
        EXPECT_EQ(Column(view->GetList()), c.listed) << c.what << ", shown again";
    }
}

TEST_F(DatabaseView, ABehaviorDatabaseListsScriptsAndOpensTheirHelpPages) {
    ResourceDatabaseView* view = Make("Blocks", RESOURCE_DB_BEHAVIOR);
    ASSERT_NE(view, nullptr);
    Touch(dir / "Blocks" / "walk.qsc");
    Touch(dir / "Blocks" / "walk.htm", "<p>walk</p>");
    Touch(dir / "Blocks" / "run.qsc");
    Touch(dir / "Blocks" / "image.bmp");
    Touch(dir / "Blocks" / "Moves" / "turn.qsc");
    // The files were made after the view, so the tree and then the list are brought up to date by
    // hand.
    view->RebuildFolderTree();
    view->FillFileList();
    // The page and the picture are left out, and turn.qsc belongs to the subfolder's own list.
    // Sorting the names keeps the check free of the row order.
    EXPECT_EQ(Sorted(Column(view->GetList())), (std::vector<std::string>{"run.qsc", "walk.qsc"}));
    EXPECT_EQ(TreePaths(view->GetTree()), (std::vector<std::string>{"blocks", "blocks/moves"}));

    apptest::Listener pages({11});
    struct Case {
        const char* script;
        std::string page;
    };
    // walk.qsc has a page of the same name beside it; run.qsc has none and gets the general page
    // instead.
    const Case cases[] = {{"walk.qsc", (dir / "Blocks").string() + "//walk.htm"}, {"run.qsc", NoDocumentationPage()}};
    for (const Case& c : cases) {
        // Rows are found by name, as their order is not assumed. The index stays -1 for a missing
        // script, and the assertion stops the test before it is used.
        int item = -1;
        for (int i = 0; i < view->GetList()->GetItemCount(); ++i)
            if (view->GetList()->GetItemText(i, 0) == c.script) item = i;
        ASSERT_GE(item, 0);
        EXPECT_EQ(view->OpenHelpPage(item), c.page);
    }
    // The general page is announced like a script's own, so two calls give two messages.
    EXPECT_EQ(pages.Count(11), 2);
    // A double click on a row, the first one too, opens its page.
    CListCtrl* list = view->GetList();
    for (int item = 0; item < list->GetItemCount(); ++item) {
        RECT r{};
        ASSERT_TRUE(list->GetItemRect(item, &r, LVIR_LABEL));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        list->ClientToScreen(&at);
        ::SetCursorPos(at.x, at.y);
        // This header names neither a row nor a point, so the pointer is put on the row's label
        // beforehand, in screen coordinates.
        NMHDR hdr{list->GetSafeHwnd(), static_cast<UINT_PTR>(list->GetDlgCtrlID()), static_cast<UINT>(NM_DBLCLK)};
        ::SendMessage(::GetParent(list->GetSafeHwnd()), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        // Two messages were counted before the loop, so row 0 brings the count to 3 and row 1 to
        // 4.
        EXPECT_EQ(pages.Count(11), 3 + item) << "row " << item;
    }

    // Scripts in subfolders list too; the drag carries class 8 and the
    // folder's real name.
    view->GetTree()->SelectItem(Find(view->GetTree(), "blocks/moves"));
    WinPumpMessages();
    EXPECT_EQ(Column(view->GetList()), (std::vector<std::string>{"turn.qsc"}));
    view->GetList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    view->BeginDragFiles(0);
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    ASSERT_EQ(theCUIKApp.GetMainWindow()->EndDrag(&set, &source, nullptr), 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(source, view);
    ASSERT_EQ(set->GetCount(), 1);
    EXPECT_EQ(set->GetAt(0)->GetQzClassID(), 8);
    // The tree item was found as "blocks/moves", but the dragged path must have the folder's
    // spelling on disk.
    EXPECT_EQ(std::string(set->GetAt(0)->GetInfoText()), (dir / "Blocks").string() + "/Moves/turn.qsc");
    set->Release();
}

TEST_F(DatabaseView, DraggedFilesCarryTheFolderClassAndTheirRealPaths) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    Touch(dir / "Props" / "Textures" / "a.bmp");
    Touch(dir / "Props" / "Textures" / "b.bmp");
    view->GetTree()->SelectItem(Find(view->GetTree(), "props/textures"));
    WinPumpMessages();
    ASSERT_EQ(view->GetList()->GetItemCount(), 2);
    // Nothing selected: nothing dragged.
    view->BeginDragFiles(0);
    EXPECT_FALSE(theCUIKApp.GetMainWindow()->IsDragging());
    // The argument of BeginDragFiles is 0 both times; the selected rows decide what is dragged,
    // first nothing and then both files.
    for (int i = 0; i < 2; ++i) view->GetList()->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    view->BeginDragFiles(0);
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    ASSERT_EQ(theCUIKApp.GetMainWindow()->EndDrag(&set, &source, nullptr), 1);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 2);
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(set->GetAt(i)->GetQzClassID(), 31);
        EXPECT_EQ(set->GetAt(i)->GetQzID(), 0);
        paths.push_back(static_cast<const char*>(set->GetAt(i)->GetInfoText()));
    }
    EXPECT_EQ(Sorted(paths), (std::vector<std::string>{(dir / "Props").string() + "/Textures/a.bmp",
                                                       (dir / "Props").string() + "/Textures/b.bmp"}));
    set->Release();
}

TEST_F(DatabaseView, TheFileTypeTableFindsExtensionsWithoutRegardToCase) {
    ResourceDatabaseView* view = Make("Props", RESOURCE_DB_DATA);
    ASSERT_NE(view, nullptr);
    const auto& types = view->GetFileTypes();
    ASSERT_FALSE(types.empty());
    struct Case {
        const char* extension;
        bool known;
    };
    const Case cases[] = {{"BMP", true},  {"qsc", true}, {"Mid", true},   {"x", true},
                          {"xyz", false}, {"", false},   {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(view->FindFileType(c.extension) >= 0, c.known) << (c.extension ? c.extension : "(none)");
    // The first row of a type wins; ".qcp" comes last with the plug-in icon.
    const int qcp = view->FindFileType("qcp");
    // Checked before it serves as an index: -1 cast to size_t would reach far outside the icon
    // table, which runs parallel to the file types.
    ASSERT_GE(qcp, 0);
    EXPECT_EQ(view->GetFileTypeIcons()[static_cast<std::size_t>(qcp)], 213);
    EXPECT_EQ(view->GetFileTypeIcons()[static_cast<std::size_t>(view->FindFileType("qsc"))], 538);
}

TEST_F(DatabaseView, AnUnknownTypeDatabaseShowsItsTreeAndListsNothing) {
    const std::string rsc = (dir / "Odd.rsc").string();
    ASSERT_EQ(OrganizerEditor::CreateDataDatabase(rsc), 1);
    Touch(dir / "Odd" / "Textures" / "a.bmp");
    ResourceDatabaseView* view = Show(rsc, 0);
    ASSERT_NE(view, nullptr);
    // The same count as for a data database: the root and eight class folders.
    EXPECT_EQ(TreePaths(view->GetTree()).size(), 9u);
    view->GetTree()->SelectItem(Find(view->GetTree(), "odd/textures"));
    WinPumpMessages();
    // a.bmp is a known type and would be listed in a data database; here the database's type keeps
    // the list empty.
    EXPECT_EQ(view->GetList()->GetItemCount(), 0);
}

TEST(FileItemOrder, AMissingRecordComesFirst) {
    BehaviorDescription a("a.qsc"), b("b.qsc");
    auto p = [](BehaviorDescription* d) { return reinterpret_cast<LPARAM>(d); };
    struct Case {
        LPARAM first;
        LPARAM second;
        int sign;
    };
    // Both directions are tried for each unequal pair, because a sort needs the sign to flip when
    // the items are swapped. Two missing records are equal.
    const Case cases[] = {{0, p(&a), -1}, {p(&a), 0, 1}, {0, 0, 0}, {p(&a), p(&b), -1}, {p(&b), p(&a), 1}};
    for (const Case& c : cases) {
        const int r = ResourceDatabaseView::CompareFileItems(c.first, c.second, 0);
        // Reduces the result to its sign, as the size of a comparison carries no meaning: -5 gives
        // 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

}  // namespace
