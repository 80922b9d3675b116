// Every manager editor as the application's factory makes it by its type
// name: the editor's class id, GUID, uniqueness and name, its views' class
// ids in order, and whether each counts as an editor or a view by the
// framework's fixed derivation table (the later managers' ids stand in none
// of its rows).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ManagersFixture.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "managers/hierarchy/HierarchyEditor.h"
#include "managers/watch/WatchEditor.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKFrame.h"
#include "uikit_windows.h"
#include "managers/organizer/Organizer.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKObject.h"
#include "zelktest/TestSupport.h"

namespace {

using Identities = mgrtest::ManagersApp;

constexpr std::uint32_t C(std::uint32_t n) { return 0xC0000000u + n; }

}  // namespace

TEST_F(Identities, EachTypeNameMakesItsEditorAndViews) {
    struct Case {
        const char* type;
        std::uint32_t editorClass;
        QzGUID guid;
        int unique;
        std::vector<std::uint32_t> viewClasses;
        bool listed;  // the derivation table counts the editor as one
    };
    // The views the derivation table counts as views.
    const std::vector<std::uint32_t> listedViews = {C(0x27), C(0x80), C(0x82)};
    const Case cases[] = {
        {"Organizer", C(0x19), QzGUID(0x7B18424D, 0x6CCF71C3), 1, {C(0x27)}, true},
        {"Level Editor", C(0x81), QzGUID(0x2CCF3D9F, 0x70B03155), 0, {C(0x80)}, true},
        {"HTML Editor", C(0x83), QzGUID(0x33D5019B, 0x6DE55ED8), 0, {C(0x82)}, true},
        {"Watch Editor", C(0x109), QzGUID(0x8C734F30, 0x27967875), 0, {C(0x108)}, false},
        {"Attribut Manager Editor", C(0x10A), QzGUID(0xF1B5D2EA, 0xF722F75D), 0, {C(0x10B)}, false},
        {"Hierarchy Manager Editor", C(0x10C), QzGUID(0x20C95378, 0x1198258A), 0, {C(0x10D)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The organizer is made at start-up and is the only one of its kind.
        CUIKEditor* editor = c.unique ? theCUIKApp.GetEditor(c.type) : theCUIKApp.CreateEditor(c.type, 2, -1);
        WinPumpMessages();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetClassID(), c.editorClass) << std::hex << editor->GetClassID();
        EXPECT_EQ(editor->GetGUID(), c.guid);
        EXPECT_EQ(editor->IsUnique(), c.unique);
        EXPECT_STREQ(editor->GetName(), c.type);
        EXPECT_EQ(theCUIKApp.GetEditorByGUID(c.guid) != nullptr, true);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_EDITOR), c.listed ? 1 : 0);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_SETUPEDITOR), 0);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_VIEW), 0);
        std::vector<std::uint32_t> classes;
        for (int i = 0; editor->GetView(i); ++i) {
            CUIKView* view = editor->GetView(i);
            classes.push_back(view->GetClassID());
            EXPECT_EQ(view->GetEditor(), editor);
            bool listed = std::find(listedViews.begin(), listedViews.end(), view->GetClassID()) != listedViews.end();
            EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_VIEW), listed ? 1 : 0) << std::hex << view->GetClassID();
            EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_SETUPVIEW), 0);
        }
        EXPECT_EQ(classes, c.viewClasses);
    }
    // A resource database the organizer shows is a view of its own class.
    zelktest::TempDir dir;
    const std::string rsc = (dir / "Ids.rsc").string();
    ASSERT_EQ(OrganizerEditor::CreateDataDatabase(rsc), 1);
    auto* organizer = dynamic_cast<OrganizerEditor*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    ResourceDatabaseView* database = organizer->AddResourceDatabase(rsc, RESOURCE_DB_DATA);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetClassID(), C(0x101));
    EXPECT_EQ(IsUIObjectOfClass(database, UIK_CLASS_VIEW), 0);
}

// The interface data the watch and hierarchy editors hand the composition:
// one chunk of class 1 per view that has something to keep, in the views'
// order, holding the watched parameters or the filter word. Both editors
// answer 1 to a save or a load, even without an interface object; the
// others keep nothing.
TEST_F(Identities, TheManagersChunksCarryTheirClassAndComeBack) {
    auto* watch = dynamic_cast<WatchEditor*>(theCUIKApp.CreateEditor(kWatchEditorName, 2, -1));
    auto* hierarchy = dynamic_cast<HierarchyEditor*>(theCUIKApp.CreateEditor(kHierarchyEditorName, 2, -1));
    WinPumpMessages();
    ASSERT_TRUE(watch && hierarchy);
    for (CUIKEditor* e : std::initializer_list<CUIKEditor*>{watch, hierarchy}) {
        EXPECT_EQ(e->SaveInterfaceData(nullptr), 1) << e->GetName();
        EXPECT_EQ(e->LoadInterfaceData(nullptr), 1) << e->GetName();
    }

    // The editors that keep nothing, and the level editor while no view has
    // a workset, answer 0 and write no chunk.
    for (const char* type : {"Organizer", "HTML Editor", "Attribut Manager Editor", "Level Editor"}) {
        CUIKEditor* e = theCUIKApp.GetEditor(type);
        if (!e) e = theCUIKApp.CreateEditor(type, 2, -1);
        WinPumpMessages();
        ASSERT_NE(e, nullptr) << type;
        QzInterfaceObjectManager none;
        EXPECT_EQ(e->SaveInterfaceData(&none), 0) << type;
        EXPECT_EQ(none.GetChunkCount(), 0) << type;
    }

    // The watch editor: its first view watches a parameter, a second one
    // nothing.
    WatchView* first = watch->GetLastCreatedView();
    ASSERT_TRUE(first && first->GetList());
    auto* second = static_cast<WatchView*>(watch->CreateView(kWatchViewName));
    theCUIKApp.GetMainWindow()->GetSchematicWindow()->AddView(watch, second);
    theCUIKApp.GetMainWindow()->GetSchematicWindow()->ActivateView(first);
    WinPumpMessages();
    QzParameterOut* watched = CreateQzParameterOut("Watched", "Float");
    ASSERT_EQ(first->AddParameter(watched->GetID(), 1), 1);
    QzInterfaceObjectManager saved;
    EXPECT_EQ(watch->SaveInterfaceData(&saved), 1);
    ASSERT_EQ(saved.GetChunkCount(), 1);
    QzStateChunk* chunk = saved.GetChunk(0);
    EXPECT_EQ(chunk->GetChunkClassID(), 1);
    chunk->StartRead();
    QzObjectArray* ids = chunk->ReadObjectArray();
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->GetCount(), 1);
    EXPECT_EQ(ids->PositionFind(0), watched);
    DeleteQzObjectArray(ids);
    // Loaded back into an emptied view, the row shows at once.
    CUIKEntityListCtrl* list = first->GetList();
    list->DeleteAllRows(TRUE);
    WinPumpMessages();
    const HWND h = list->GetSafeHwnd();
    RECT r{0, 0, 0, 0};
    ::GetClientRect(h, &r);
    auto pixels = [&] {
        uiktest::ClientShot shot(h);
        std::vector<COLORREF> out;
        for (int y = 0; y < std::min<LONG>(r.bottom, 60); ++y)
            for (int x = 0; x < std::min<LONG>(r.right, 200); ++x) out.push_back(shot.At(x, y));
        return out;
    };
    const std::vector<COLORREF> empty = pixels();
    EXPECT_EQ(watch->LoadInterfaceData(&saved), 1);
    ASSERT_EQ(list->GetRowCount(), 1);
    const std::vector<COLORREF> atOnce = pixels();
    WinPumpMessages();
    EXPECT_NE(atOnce, empty);
    EXPECT_EQ(atOnce, pixels());

    // The hierarchy editor: one chunk for its view, the filter word in four
    // bytes, low byte first.
    auto* view = dynamic_cast<HierarchyView*>(hierarchy->GetView(0));
    ASSERT_NE(view, nullptr);
    view->SetFilterState(0x5);
    QzInterfaceObjectManager filters;
    EXPECT_EQ(hierarchy->SaveInterfaceData(&filters), 1);
    ASSERT_EQ(filters.GetChunkCount(), 1);
    chunk = filters.GetChunk(0);
    EXPECT_EQ(chunk->GetChunkClassID(), 1);
    chunk->StartRead();
    void* buffer = nullptr;
    ASSERT_EQ(chunk->ReadBuffer(&buffer), 4);
    const auto* b = static_cast<const unsigned char*>(buffer);
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{5, 0, 0, 0}));
    delete[] static_cast<char*>(buffer);
    view->SetFilterState(0);
    EXPECT_EQ(hierarchy->LoadInterfaceData(&filters), 1);
    EXPECT_EQ(view->GetFilterState(), 0x5u);
}
