// The editor factory, saving and reopening compositions with the editors'
// data, merging, the recent files and editor libraries, and the commands,
// over the real start-up, engine and file plug-in.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTargetCamera.h"
#include "host/Host.h"
#include "host/PreviewBitmaps.h"
#include "host/ProgressDialog.h"
#include "host/SaveObjectFile.h"
#include "app_fixture.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "zelk_ids.h"
#include "uikit/UIKResult.h"
#include "sys/files.h"
#include "zelktest/WindowPictures.h"
#include "win/winmodal.h"

namespace apptest {
namespace {

// An editor of a factory row: its views asked for, the blocks it was given.
class RowEditor : public CUIKEditor {
public:
    // `unique` goes to the base class, while `stores` is kept here and decides whether
    // SaveInterfaceData writes a block. In the factory functions below the 3D and grid editors are
    // unique and the watch editor is the one that stores.
    RowEditor(const char* name, QzGUID guid, int unique, int stores)
        : CUIKEditor(guid, nullptr, nullptr), stores_(stores) {
        SetName(name);
        SetUnique(unique);
    }
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    // Notes the asked name and gives no view, so a test can check which default view the factory
    // asked for without a tab appearing in a frame. ViewEditor below is the counterpart for tests
    // that look at the tabs.
    CUIKView* CreateView(CUIKString name) override {
        viewsAsked.push_back(name.GetString());
        return nullptr;
    }
    // An editor that stores nothing returns 0 and leaves the manager without a chunk, so its block
    // is not expected in the saved file. The storing one closes its chunk before adding it and
    // does not free it here; identifier 7 and the value 4321 are what LoadInterfaceData looks for.
    int SaveInterfaceData(QzInterfaceObjectManager* data) override {
        if (!stores_) return 0;
        QzStateChunk* chunk = CreateQzStateChunk(1);
        chunk->StartWrite();
        chunk->WriteIdentifier(7);
        chunk->WriteInt(4321);
        chunk->CloseChunk();
        data->AddStateChunk(chunk);
        return 1;
    }
    // Accepts null data, a manager without chunks and a chunk without identifier 7, and records
    // nothing in those cases. A block written by SaveInterfaceData puts 4321 into blocksRead, and
    // being handed the same block twice would put it there twice.
    int LoadInterfaceData(QzInterfaceObjectManager* data) override {
        QzStateChunk* chunk = data && data->GetChunkCount() ? data->GetChunk(0) : nullptr;
        if (chunk) {
            chunk->StartRead();
            if (chunk->SeekIdentifier(7)) blocksRead.push_back(chunk->ReadInt());
        }
        return 0;
    }
    std::vector<std::string> viewsAsked;
    // One entry for each block read, so comparing with {4321} checks both the value and that the
    // block came exactly once.
    std::vector<int> blocksRead;

private:
    int stores_;
};

// The arguments are name, GUID, unique and stores. Where a name also stands in kFactoryRows the
// GUID must be the same as in that table, because tests open the same editor by name and by GUID.
// The 3D and snapshot editors have no row there.
CUIKEditor* Make3D() { return new RowEditor("3DEditor", {0x332D44F2u, 0x183A4AFCu}, 1, 0); }
CUIKEditor* MakeSnapShots() { return new RowEditor("SnapShots Editor", {0x558157EDu, 0x0F5564EFu}, 0, 0); }
CUIKEditor* MakeSound() { return new RowEditor("Sound Editor", {0x5D9D6874u, 0x4E6C1401u}, 0, 0); }
CUIKEditor* MakeGrid() { return new RowEditor("GridEditor", {0x75F150EFu, 0x085E607Bu}, 1, 0); }
CUIKEditor* MakeGroup() { return new RowEditor("GroupEditor", {0x023E7DEEu, 0x46053B0Cu}, 0, 0); }
CUIKEditor* MakeWatch() { return new RowEditor("Watch Editor", {0x8C734F30u, 0x27967875u}, 0, 1); }

// The factory's rows as this program names them: type, default view (none:
// the editor builds its two views itself), the GUID its editor carries.
struct FactoryRow {
    // The exact text under which the constructor is registered and which ViewEditor takes as its
    // name, so it serves for lookups by name too.
    const char* type;
    const char* view;
    // Both words are needed to tell rows apart: CameraEditor and LightEditor share 0x023E7DEE and
    // differ only in 0x46053B01 against 0x46053B02.
    QzGUID guid;
};
// The order counts. The test that opens the rows picks the pane from the row's index and uses
// index 3, the camera editor, by number, so a row put in or moved changes which frame it and the
// later rows are expected in. The trailing space in "Schematic " belongs to the view's name and is
// compared as it stands.
const FactoryRow kFactoryRows[] = {
    {"SchematicEditor", "Schematic ", {0x739F553Fu, 0x13F22052u}},
    {"Level Editor", "Level View", {0x2CCF3D9Fu, 0x70B03155u}},
    {"HTML Editor", "Online Reference", {0x33D5019Bu, 0x6DE55ED8u}},
    {"CameraEditor", "Camera Setup", {0x023E7DEEu, 0x46053B01u}},
    {"LightEditor", "Light Setup", {0x023E7DEEu, 0x46053B02u}},
    {"CurveEditor", "Curve Setup", {0x023E7DEEu, 0x46053B03u}},
    {"FrameEditor", "Frame Setup", {0x023E7DEEu, 0x46053B04u}},
    {"3DObjectEditor", "3D Object Setup", {0x023E7DEEu, 0x46053B05u}},
    {"GroupEditor", "Group Setup", {0x023E7DEEu, 0x46053B0Cu}},
    {"TextureEditor", "Texture Setup", {0x023E7DEEu, 0x46053B06u}},
    {"MeshEditor", "Mesh Setup", {0x023E7DEEu, 0x46053B07u}},
    {"GridEditor", "Grid Setup", {0x75F150EFu, 0x085E607Bu}},
    {"Sound Editor", "Sound Setup", {0x5D9D6874u, 0x4E6C1401u}},
    {"Time Manager Editor", "Time Manager", {0x0B417DBAu, 0x05574C47u}},
    {"MaterialEditor", "Material Setup", {0x023E7DEEu, 0x46053B08u}},
    {"Sprite2DEditor", "2D Sprite Setup", {0x023E7DEEu, 0x46053B0Au}},
    {"Sprite3DEditor", "3D Sprite Setup", {0x023E7DEEu, 0x46053B09u}},
    {"DataArray Editor", "Array Setup", {0x023E7DEEu, 0x46053B0Bu}},
    {"Watch Editor", "Watch View", {0x8C734F30u, 0x27967875u}},
    {"Attribut Manager Editor", "Attributes Manager", {0xF1B5D2EAu, 0xF722F75Du}},
    {"Hierarchy Manager Editor", "Hierarchy View", {0x20C95378u, 0x1198258Au}},
    {"Organizer", nullptr, {0x7B18424Du, 0x6CCF71C3u}},
};

class NamedView : public CUIKView {
public:
    // The call is qualified so that CUIKObject's SetName runs whatever CUIKView declares under
    // that name. The name given here is the one the tests later read from the tab.
    NamedView(CUIKEditor* editor, const char* name) : CUIKView(editor) { CUIKObject::SetName(name); }
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
};

// An editor of a factory row whose views are real, so that the frame they
// go to shows them as tabs.
class ViewEditor : public CUIKEditor {
public:
    // A row without a default view gets its two views during construction, in the order in which
    // the test expects their tabs. The editor does not mark itself unique, so a second one of the
    // same row can be made while the first is open.
    explicit ViewEditor(const FactoryRow& row) : CUIKEditor(row.guid, nullptr, nullptr) {
        SetName(row.type);
        if (!row.view)
            for (const char* name : {"In Memory", "Zelk Resources"}) GetViews()->AddTail(new NamedView(this, name));
    }
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    // The view joins the editor's own list before it is returned, which is why a test can compare
    // a frame's current view with the editor's GetView(0).
    CUIKView* CreateView(CUIKString name) override {
        auto* v = new NamedView(this, name.GetString());
        GetViews()->AddTail(v);
        return v;
    }
};

// A registered constructor takes no arguments, so the row cannot be passed when it is called. The
// index is a template parameter instead, which gives each row a function of its own:
// MakeViewEditor<3> makes the editor of kFactoryRows[3].
template <size_t I>
CUIKEditor* MakeViewEditor() {
    return new ViewEditor(kFactoryRows[I]);
}

// The comma fold makes one registration for each index. With the indices 0, 1, 2 it registers
// "SchematicEditor", "Level Editor" and "HTML Editor", each with the function made for its row.
template <size_t... I>
void RegisterViewEditors(std::index_sequence<I...>) {
    (RegisterEditorConstructor(kFactoryRows[I].type, &MakeViewEditor<I>), ...);
}

class AppFiles : public AppProcess {
protected:
    // The constructors have to be registered before Start, since the 3D editor is opened during
    // start-up and the tests expect it to be there. A failed assertion here is fatal to the
    // set-up, so the test's body is not run on a program that did not start.
    void SetUp() override {
        AppProcess::SetUp();
        RegisterEditorConstructor("3DEditor", &Make3D);
        RegisterEditorConstructor("SnapShots Editor", &MakeSnapShots);
        RegisterEditorConstructor("Sound Editor", &MakeSound);
        RegisterEditorConstructor("GridEditor", &MakeGrid);
        RegisterEditorConstructor("GroupEditor", &MakeGroup);
        RegisterEditorConstructor("Watch Editor", &MakeWatch);
        ASSERT_TRUE(Start());
    }
    // Counts exact matches of the name in the application's list and passes over null entries, so
    // "sound editor" would not be counted as "Sound Editor".
    static int CountOf(const char* name) {
        int n = 0;
        CUIKList* list = theCUIKApp.GetEditorList();
        for (int i = 0; i < list->GetCount(); ++i) {
            auto* e = static_cast<CUIKEditor*>(list->GetAt(i));
            if (e && std::string(e->GetName()) == name) ++n;
        }
        return n;
    }
    // Asked anew at each use because loading and clearing put another level in place. A pointer
    // kept from before such a call must not be used after it.
    static QzLevel* Level() { return QzGetCurrentLevel(); }
    // Only puts the path together below the test's profile folder. Nothing is created, so a leaf
    // such as "no/such/folder/x.qcp" names a place that cannot be written to.
    std::string File(const char* leaf) const { return (profile_.Dir() / leaf).string(); }
};

TEST_F(AppFiles, TheFactoryMakesEachRowByItsRulesAndAbsentRowsAreNull) {
    CUIKEditor* layout = theCUIKApp.Get3DEditor();
    ASSERT_NE(layout, nullptr);
    struct Case {
        const char* name;
        bool made;
    };
    // The rows run in order against one program and build on each other: the first "GridEditor" is
    // made, and the second is refused because that one is then open. The two sound editors made
    // here are counted further down.
    const Case cases[] = {
        {"3DEditor", false},                                  // unique and open since start-up
        {"Sound Editor", true},    {"Sound Editor", true},    // any number
        {"GridEditor", true},      {"GridEditor", false},     // unique
        {"sound editor", false},   {"Sound Editor ", false},  // exact names only
        {"CameraEditor", false},                              // a row whose editor is not in the program
        {"No Such Editor", false},
    };
    for (const Case& c : cases) EXPECT_EQ(theCUIKApp.CreateEditor(c.name, 0, -1) != nullptr, c.made) << c.name;
    // Asking for the 3D editor again was refused, and that refusal must leave the one held since
    // start-up where it was.
    EXPECT_EQ(theCUIKApp.Get3DEditor(), layout);
    EXPECT_EQ(CountOf("Sound Editor"), 2);
    auto* sound = static_cast<RowEditor*>(theCUIKApp.GetEditor("Sound Editor"));
    // A list with one entry shows that the editor was asked for its row's default view and that
    // this happened once.
    EXPECT_EQ(sound->viewsAsked, std::vector<std::string>{"Sound Setup"});

    // Snapshot editors are not unique: the newest is held, none gets a view.
    auto* first = static_cast<RowEditor*>(theCUIKApp.CreateEditor("SnapShots Editor", 0, 0));
    auto* second = static_cast<RowEditor*>(theCUIKApp.CreateEditor("SnapShots Editor", 0, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(theCUIKApp.GetSnapShotEditor(), second);
    EXPECT_EQ(first->GetRefCount(), 1) << "the list's reference only";
    EXPECT_EQ(second->GetRefCount(), 2) << "the list's and the held one";
    EXPECT_TRUE(first->viewsAsked.empty() && second->viewsAsked.empty());
    EXPECT_TRUE(theCUIKApp.GetEditorList()->Contains(first));

    // By GUID: the group editor's and unknown GUIDs are null; the sound
    // editor's comes up in the schematic frame whatever the pane.
    EXPECT_EQ(theCUIKApp.CreateEditorFromGuid({0x023E7DEEu, 0x46053B0Cu}, -1, -1), nullptr);
    // This is the GUID that kFactoryRows gives the schematic editor. Like the group editor's, it
    // is not among the fifteen that the test of all rows brings back by GUID.
    EXPECT_EQ(theCUIKApp.CreateEditorFromGuid({0x739F553Fu, 0x13F22052u}, -1, -1), nullptr);
    CUIKEditor* byGuid = theCUIKApp.CreateEditorFromGuid({0x5D9D6874u, 0x4E6C1401u}, -1, -1);
    ASSERT_NE(byGuid, nullptr);
    EXPECT_STREQ(byGuid->GetName(), "Sound Editor");
    // Two were made by name in the table of cases and one by GUID just above.
    EXPECT_EQ(CountOf("Sound Editor"), 3);

    // Class 0 does not filter: the list filled has the length and the first entry of the
    // application's own list. A null list is answered with NothingDone instead of being written
    // to.
    CUIKList all;
    EXPECT_EQ(theCUIKApp.GetEditors(nullptr, 0), UIKResult::NothingDone);
    EXPECT_EQ(theCUIKApp.GetEditors(&all, 0), 0);
    EXPECT_EQ(all.GetCount(), theCUIKApp.GetEditorList()->GetCount());
    EXPECT_EQ(all.GetAt(0), theCUIKApp.GetEditorList()->GetAt(0));
    // This editor was never added, so removing it must be refused with -46. It lives on the stack,
    // and its life ends with the test, not with a release by the application.
    RowEditor stranger("Stranger", {1, 2}, 0, 0);
    EXPECT_EQ(theCUIKApp.RemoveEditor(&stranger), -46);
}

// Whether an editor of a class is open answers as the list of that class
// would, the same class asked again after each editor that comes or goes.
TEST_F(AppFiles, WhetherAnEditorOfAClassIsOpenFollowsEveryEditorThatComesOrGoes) {
    // The class id is what this test asks by, so the editor is given the setup class after
    // construction. Both editors carry the same GUID {9, 9}, which does no harm because nothing
    // here looks them up by GUID.
    auto setup = [](const char* name) {
        auto* e = new RowEditor(name, {9, 9}, 0, 0);
        e->SetClassID(UIK_CLASS_SETUPEDITOR);
        return e;
    };
    // The test keeps its own reference to both editors. That is what lets b be removed from the
    // application and added again, and it is given back by the Release calls at the end.
    RowEditor* a = setup("Setup A");
    RowEditor* b = setup("Setup B");
    // The setup class last and first again: its kept answer meets each change.
    const std::uint32_t classes[] = {UIK_CLASS_SETUPEDITOR, UIK_CLASS_EDITOR, 0, UIK_CLASS_VIEW, UIK_CLASS_SETUPEDITOR};
    // The expected answer comes from a list filled by GetEditors on the spot, so HasEditors is
    // checked against the real state and not against a table written by hand. The step's name goes
    // into the message because this runs after every step.
    auto agree = [&](const char* step) {
        for (std::uint32_t c : classes) {
            CUIKList listed;
            theCUIKApp.GetEditors(&listed, c);
            // Asked twice on purpose: the first question may have to work out the answer after the
            // change, and the second must get the same from what was kept.
            for (int asked = 0; asked < 2; ++asked)
                EXPECT_EQ(theCUIKApp.HasEditors(c), !listed.IsEmpty()) << step << ", class " << std::hex << c;
        }
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool setupOpen;
    };
    // setupOpen is what holds once the step has run. The step "the first goes" is the telling one:
    // with a and b open, removing a leaves b, so the answer stays true until b goes as well.
    const Step steps[] = {
        {"at start", [] {}, false},
        {"a setup opens", [&] { theCUIKApp.AddEditor(a); }, true},
        {"another opens", [&] { theCUIKApp.AddEditor(b); }, true},
        {"the first goes", [&] { theCUIKApp.RemoveEditor(a); }, true},
        {"the last goes", [&] { theCUIKApp.RemoveEditor(b); }, false},
        {"one opens again", [&] { theCUIKApp.AddEditor(b); }, true},
        {"it goes again", [&] { theCUIKApp.RemoveEditor(b); }, false},
    };
    for (const Step& s : steps) {
        s.act();
        agree(s.what);
        EXPECT_EQ(theCUIKApp.HasEditors(UIK_CLASS_SETUPEDITOR), s.setupOpen) << s.what;
    }
    a->Release();
    b->Release();
}

// The tab names of the three panes' frames: 3D layout, organizer, schematic.
std::vector<std::vector<std::string>> PaneTabs() {
    std::vector<std::vector<std::string>> tabs;
    CUIKMainWindow* main = theCUIKApp.GetMainWindow();
    // The order gives the index the tests use: tabs[0] is the 3D layout frame, tabs[1] the
    // organizer's and tabs[2] the schematic frame.
    for (CUIKFrame* f : {main->Get3DWindow(), main->GetOrganizerWindow(), main->GetSchematicWindow()}) {
        tabs.emplace_back();
        // A missing frame or a frame without a tab bar still gets its empty list, so the result
        // has three entries in every case and indexing it with 0 to 2 is in range.
        CUIKTabBar* bar = f ? f->GetTabBar() : nullptr;
        for (int i = 0; bar && i < bar->GetTabCount(); ++i) tabs.back().push_back(bar->GetTab(i)->name);
    }
    return tabs;
}

// Every row makes an editor with real views for the scope's life; the rows'
// own constructors come back whatever the test's end.
struct ViewEditorsForEveryRow {
    // Runs parallel to kFactoryRows: the constructor at index i belongs to row i, and the
    // destructor relies on that.
    std::vector<CUIKEditorConstructor> made;
    // The constructors in force must be read before the new ones are registered under the same
    // names, or there would be nothing to put back.
    ViewEditorsForEveryRow() {
        for (const FactoryRow& row : kFactoryRows) made.push_back(FindEditorConstructor(row.type));
        RegisterViewEditors(std::make_index_sequence<std::size(kFactoryRows)>());
    }
    // Puts back the registrations alone. Editors already made through the view constructors stay
    // open in the application.
    ~ViewEditorsForEveryRow() {
        for (size_t i = 0; i < std::size(kFactoryRows); ++i) RegisterEditorConstructor(kFactoryRows[i].type, made[i]);
    }
};

TEST_F(AppFiles, EveryRowOpensItsDefaultViewInThePanesFrameAndEveryGuidItsRow) {
    ViewEditorsForEveryRow rows;

    // Pane 0 is the 3D layout frame, 1 the organizer's, anything else the
    // schematic frame.
    const int panes[] = {0, 1, 2, -1, 7};
    // Holds the frame index for the pane at the same position. Row 4, the light editor, asks for
    // pane 7 and is expected in frame 2; row 5, the curve editor, starts over with pane 0 and is
    // expected in frame 0.
    const size_t frameOfPane[] = {0, 1, 2, 2, 2};
    std::vector<CUIKEditor*> made;
    for (size_t i = 0; i < std::size(kFactoryRows); ++i) {
        const FactoryRow& row = kFactoryRows[i];
        // The tabs of all three frames are taken before the editor opens, the expected names are
        // added to one of them, and the whole is compared. A tab that lands in the wrong frame, or
        // one too many, therefore fails as well.
        auto tabs = PaneTabs();
        // As an editor asks for it, through its host.
        CUIKEditor* editor = GetHost()->CreateEditor(row.type, panes[i % 5], -1);
        ASSERT_NE(editor, nullptr) << row.type;
        // Kept in row order, so made[i] can be compared with the row at the same index when the
        // editors are looked up by GUID.
        made.push_back(editor);
        // A reference into tabs: the names pushed below change the expected state that is compared
        // afterwards.
        auto& frame = tabs[frameOfPane[i % 5]];
        if (row.view) {
            frame.push_back(row.view);
        } else {
            frame.push_back("In Memory");
            frame.push_back("Zelk Resources");
        }
        EXPECT_EQ(PaneTabs(), tabs) << row.type;
    }
    // Found by both words of their GUID (several rows share the first).
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(theCUIKApp.GetEditorByGUID(kFactoryRows[i].guid), made[i]) << kFactoryRows[i].type;
    // Showing a view of an open editor selects its tab.
    CUIKFrame* schematicFrame = theCUIKApp.GetMainWindow()->GetSchematicWindow();
    // Rows after the camera editor have opened in the schematic frame too, so its view should no
    // longer be the selected one. Without this check the next one would pass even if
    // ShowEditorView did nothing.
    ASSERT_NE(schematicFrame->GetCurrentView(), made[3]->GetView(0));
    EXPECT_EQ(GetHost()->ShowEditorView(kFactoryRows[3].type, kFactoryRows[3].view, 2, 0), 0);
    EXPECT_EQ(schematicFrame->GetCurrentView(), made[3]->GetView(0));

    // The saved data of fifteen rows brings their editor back.
    const char* byGuid[] = {"CameraEditor",   "LightEditor",         "CurveEditor",    "FrameEditor",
                            "3DObjectEditor", "TextureEditor",       "MeshEditor",     "GridEditor",
                            "Sound Editor",   "Time Manager Editor", "MaterialEditor", "Sprite2DEditor",
                            "Sprite3DEditor", "DataArray Editor",    "Watch Editor"};
    for (const char* type : byGuid) {
        const FactoryRow* row = nullptr;
        // Finds the row by its text; a name in byGuid that matches no row leaves the pointer null
        // and ends the test at the assertion below.
        for (const FactoryRow& r : kFactoryRows)
            if (std::strcmp(r.type, type) == 0) row = &r;
        ASSERT_NE(row, nullptr);
        // Through the host, into the organizer's pane.
        auto tabs = PaneTabs();
        CUIKEditor* editor = GetHost()->CreateEditorFromGuid(row->guid, 1, -1);
        ASSERT_NE(editor, nullptr) << type;
        // The first editor of this type is still open, and ViewEditor does not refuse a second, so
        // the organizer's frame must gain tabs while the schematic frame stays as it was.
        EXPECT_GT(PaneTabs()[1].size(), tabs[1].size()) << type;
        EXPECT_EQ(PaneTabs()[2], tabs[2]) << type;
        EXPECT_STREQ(editor->GetName(), type);
    }
}

TEST_F(AppFiles, ShowingAViewOfAnEditorNotOpenMakesItInThePaneAsked) {
    ViewEditorsForEveryRow rows;
    // The editor must not be open yet, or showing its view would only select a tab and the making
    // of the editor would go untested.
    ASSERT_EQ(theCUIKApp.GetEditor("Watch Editor"), nullptr);
    auto tabs = PaneTabs();
    EXPECT_EQ(theCUIKApp.ShowEditorView("Watch Editor", "Watch View", 0, 1), 0);
    EXPECT_NE(theCUIKApp.GetEditor("Watch Editor"), nullptr);
    // The tab is expected at the end of the 3D layout frame, because pane 0 was asked for. The
    // other two frames must be unchanged.
    tabs[0].push_back("Watch View");
    EXPECT_EQ(PaneTabs(), tabs);
}

TEST_F(AppFiles, ASavedCompositionReopensWithItsSceneAndTheEditorsBlocks) {
    ScriptedBoxes boxes;
    // The watch editor is the one whose SaveInterfaceData stores a block. It stays open through
    // the clearing further down, so it is this same object that gets its block back on loading.
    auto* watch = static_cast<RowEditor*>(theCUIKApp.CreateEditor("Watch Editor", -1, -1));
    ASSERT_NE(watch, nullptr);
    QzLevel* level = Level();
    ASSERT_NE(level, nullptr);
    level->SetName("Saved Level");
    QzScene* scene = CreateQzScene("Second Scene");
    level->AddScene(scene);
    // Launching the added scene makes it the current one in place of the level's own, so the
    // reopened composition can show that the choice was stored.
    level->LaunchScene(scene, 1, 1);
    Qz3dEntity* box = CreateQz3dEntity("Box");
    level->AddObject(box);

    std::string path = File("saved.qcp");
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    EXPECT_EQ(theApp.GetLastSaveResult(), 1);
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), path.c_str());
    EXPECT_EQ(QzGetObjectsCountByClassID(48), 0) << "the save's interface objects are gone";

    // The file as the engine reads it: level, previews, current scene,
    // then the block of the one editor that stores data.
    QzObjectArray* read = CreateQzObjectArray();
    // Reads the file directly through the engine while the composition is still open. The objects
    // read are extra copies beside the open ones, which is why they are deleted before the program
    // itself loads the file.
    ASSERT_EQ(QzLoad(path.c_str(), kFileLoaderReaderName, read, 2), 0);
    std::vector<QzGUID> guids;
    QZ_ID savedScene = 0;
    int levels = 0;
    for (int i = 0; i < read->GetCount(); ++i) {
        QzObject* o = read->PositionFind(i);
        if (o->GetClassID() == 21u) ++levels;
        auto* iom = dynamic_cast<QzInterfaceObjectManager*>(o);
        // Levels, scenes and entities fail the cast and are skipped. What remains is noted in file
        // order, and that order is part of what is compared with the expected list.
        if (!iom) continue;
        guids.push_back(iom->GetGuid());
        // This GUID marks the manager that holds the current scene. Its object id lies behind
        // identifier 2 and then identifier 1, and the test that edits a saved file writes the two
        // in that same order.
        if (iom->GetGuid() == QzGUID{0x31503D7Au, 0x06F7771Du}) {
            QzStateChunk* c = iom->GetChunk(0);
            // The chunk's class is part of the stored form the loader reads.
            EXPECT_EQ(c->GetChunkClassID(), 1u);
            c->StartRead();
            EXPECT_TRUE(c->SeekIdentifier(2));
            ASSERT_TRUE(c->SeekIdentifier(1));
            savedScene = c->ReadObjectID();
        }
    }
    const std::vector<QzGUID> expected{
        {0x5D567DF5u, 0x46CE6366u}, {0x31503D7Au, 0x06F7771Du}, {0x8C734F30u, 0x27967875u}};
    EXPECT_EQ(guids, expected);
    EXPECT_EQ(levels, 1);
    // Here the id only has to be present. Whether it leads to "Second Scene" shows when the
    // composition is opened again below.
    EXPECT_NE(savedScene, 0u);
    // Deleting the array does not delete the objects in it, so they go one by one first.
    for (int i = 0; i < read->GetCount(); ++i) QzDeleteObject(read->PositionFind(i));
    DeleteQzObjectArray(read);

    // Empties the engine, so the level, scene and box found after the load can only have come from
    // the file.
    theCUIKApp.ClearAll();
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    EXPECT_STREQ(theCompositionFileName, path.c_str());
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Saved Level");
    ASSERT_NE(Level()->GetCurrentScene(), nullptr);
    EXPECT_STREQ(Level()->GetCurrentScene()->GetName(), "Second Scene");
    // The editor open since before the save got the stored value, and got it once.
    EXPECT_EQ(watch->blocksRead, std::vector<int>{4321});
    EXPECT_NE(QzGetObjectByNameAndClass("Box", 33), nullptr);
    EXPECT_EQ(QzGetObjectsCountByClassID(48), 0);
    CString recent;
    theCUIKApp.GetRecentFile(0, &recent);
    EXPECT_STREQ(recent, path.c_str());
}

namespace {

// Reads, when a composition is announced, the class of the first object
// that comes with it.
class FirstLoaded : public CUIKNotificationReceiver {
public:
    FirstLoaded() { theCUIKApp.GetNotificationCenter()->AddObserver(this, UINotify::CompositionLoaded); }
    // The centre holds this object's address, so it has to be taken out before the object dies, or
    // the next notice would go to a dead receiver.
    ~FirstLoaded() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    int ReceiveNotification(CUIKNotification* n) override {
        auto* array = static_cast<QzObjectArray*>(n->GetData());
        // The notice may come without objects, as it does after clearing or a failed load, so the
        // array is tested for null and for being empty before its first object is read.
        if (array && array->GetCount() > 0) classes.push_back(array->PositionFind(0)->GetClassID());
        return 0;
    }
    std::vector<QZ_CLASSID> classes;
};

// Counts what the editors hear of objects while a composition opens: the
// notices of objects joining a scene, and the objects that come with the
// notice of the loaded composition.
class HeardObjects : public CUIKNotificationReceiver {
public:
    HeardObjects() {
        theCUIKApp.GetNotificationCenter()->AddObserver(this, UINotify::ObjectAddedToScene);
        theCUIKApp.GetNotificationCenter()->AddObserver(this, UINotify::CompositionLoaded);
    }
    // The object registered for two notices, and the one call names neither of them: it takes the
    // receiver out as a whole.
    ~HeardObjects() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    // Two notices can arrive here. Joining objects are counted one for each notice, while the
    // loaded composition adds the length of its array in one go. A notice without an array adds
    // nothing.
    int ReceiveNotification(CUIKNotification* n) override {
        if (n->GetNotificationID() == UINotify::ObjectAddedToScene)
            ++joined;
        else if (auto* array = static_cast<QzObjectArray*>(n->GetData()))
            loaded += array->GetCount();
        return 0;
    }
    int joined = 0;
    int loaded = 0;
};

}  // namespace

TEST_F(AppFiles, AFileWithoutLevelGetsADefaultOneAndAFailedSaveStaysModified) {
    ScriptedBoxes boxes;
    std::string path = File("nolevel.qcp");
    QzObjectArray* only = CreateQzObjectArray();
    only->InsertRear(CreateQz3dEntity("Lonely"));
    // The name and the reader are passed as writable character pointers, so both are copied into
    // strings whose data() can be handed over.
    std::string name = path;
    std::string reader = kFileLoaderReaderName;
    ASSERT_EQ(SaveObjectFile(name.data(), reader.data(), only, kSaveAllFlags), 0);
    DeleteQzObjectArray(only);
    theCUIKApp.ClearAll();
    // Created after the clearing, so it hears nothing but the load that follows.
    FirstLoaded first;
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    EXPECT_EQ(ScriptedBoxes::Texts(), std::vector<std::string>{"No Level found in File, Creating a Default Level"});
    EXPECT_EQ(first.classes, std::vector<QZ_CLASSID>{QZCID_LEVEL}) << "the made level leads the loaded objects";
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Default Level");
    // The made level has no scene beside its own, so that one must be current.
    EXPECT_EQ(Level()->GetCurrentScene(), Level()->GetLevelScene());

    // A save that fails tells why and leaves the composition modified.
    std::string bad = File("no/such/folder/x.qcp");
    theCUIKApp.SetCompositionFileName(bad.c_str());
    theCUIKApp.SetLevelModified(1);
    // Forgets the message about the missing level, so that the failed save's message is the only
    // one counted below.
    WinClearMessageBoxLog();
    theApp.OnSaveComposition();
    std::vector<std::string> texts = ScriptedBoxes::Texts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind with position 0 matches at the start alone, which makes it a test for the prefix. The
    // reason after the prefix is left open and is printed if the test fails.
    EXPECT_EQ(texts[0].rfind("Save Composition Error : ", 0), 0u) << texts[0];
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 1);
    EXPECT_EQ(theApp.GetLastSaveResult(), 0);
    // A load that fails leaves an empty default level.
    EXPECT_EQ(theApp.LoadComposition(File("missing.qcp").c_str()), 0);
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Default Level");
}

// A file without a level holding groups in a loop (the deepest holding the
// top one), target cameras each aiming at the one before and a place holding
// the last camera opens with each object in its level once: the scene
// counts each group once for every group and each camera once for itself,
// once for every camera after it and once for the place; the cameras aim as
// before, the place is among the level's places, and the editors hear of
// each object once, with the loaded composition. Adopted one object at a
// time, the loop was walked whole for every group and the targets followed
// anew from every camera (5,000 chained groups took 78 s), and each object
// was also announced as it joined.
TEST_F(AppFiles, AFileWithoutLevelBringsLoopsAndTargetChainsIntoItsLevelOnceEach) {
    constexpr int kCount = 10000;
    ScriptedBoxes boxes;
    const std::string path = File("loops.qcp");
    {
        QzObjectArray* objects = CreateQzObjectArray();
        std::vector<QzGroup*> groups;
        std::vector<QzTargetCamera*> cameras;
        for (int i = 0; i < kCount; ++i) {
            groups.push_back(CreateQzGroup(("group " + std::to_string(i)).c_str()));
            // Each group goes into the one before it: group 0 holds group 1, group 1 holds group
            // 2, and so on. Adding the first to the last further down closes the loop.
            if (i > 0) groups[static_cast<std::size_t>(i - 1)]->AddObject(groups.back());
            cameras.push_back(CreateQzTargetCamera(("camera " + std::to_string(i)).c_str()));
            // Camera 0 aims at nothing, and every later camera aims at the one made just before
            // it, so following the targets from the last passes through all of them.
            if (i > 0) cameras.back()->SetTarget(cameras[static_cast<std::size_t>(i - 1)]);
        }
        groups.back()->AddObject(groups.front());
        QzPlace* place = CreateQzPlace("place");
        // The place holds only the last camera, and the chain of targets makes the whole row of
        // cameras reachable from it. That is where the extra count of one for each camera comes
        // from.
        place->AddEntity(cameras.back());
        for (QzGroup* g : groups) objects->InsertRear(g);
        for (QzTargetCamera* c : cameras) objects->InsertRear(c);
        objects->InsertRear(place);
        std::string name = path;
        std::string reader = kFileLoaderReaderName;
        ASSERT_EQ(SaveObjectFile(name.data(), reader.data(), objects, kSaveAllFlags), 0);
        DeleteQzObjectArray(objects);
    }
    theCUIKApp.ClearAll();
    // Starts listening once the engine is empty, so both counters stand for the load alone.
    HeardObjects heard;
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Default Level");
    QzScene* scene = Level()->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    // 10,000 groups, 10,000 cameras and the place make 20,001.
    EXPECT_EQ(scene->GetObjectCount(), 2 * kCount + 1);
    // The editors hear of each object once: with the loaded composition,
    // not also as it joins the level.
    EXPECT_EQ(heard.joined, 0);
    EXPECT_EQ(heard.loaded, 2 * kCount + 2) << "the objects and the level made for them";
    // The level lists its places apart from its other objects, so the place is missing from this
    // count and is looked for separately below.
    EXPECT_EQ(Level()->GetObjectCount(), 2 * kCount);
    ASSERT_EQ(Level()->GetPlaceCount(), 1);
    EXPECT_STREQ(Level()->GetPlace(0)->GetName(), "place");
    // Keeps a mismatch as text and ends the loop there, so a failure prints a line about one
    // object instead of one for each of twenty thousand.
    std::string wrong;
    for (int i = 0; i < scene->GetObjectCount() && wrong.empty(); ++i) {
        QzObject* o = scene->GetObjectA(i);
        const std::string name = o->GetName();
        const int count = scene->GetObjectDescriptor(o)->refCount;
        // The place has to be handled before a number is taken from the name: "place" contains
        // none, and std::stoi would throw on it.
        if (o->GetClassID() == QZCID_PLACE) {
            if (count != 1) wrong = name + " counted " + std::to_string(count);
            continue;
        }
        const int k = std::stoi(name.substr(name.find(' ') + 1));
        // In the closed loop each group is reached from all groups, itself included, so the
        // expected count is 10,000 whatever the group's number.
        if (o->GetClassID() == QZCID_GROUP) {
            if (count != kCount) wrong = name + " counted " + std::to_string(count);
            continue;
        }
        Qz3dEntity* target = static_cast<QzTargetCamera*>(o)->GetTarget();
        const std::string aimed = target ? target->GetName() : "";
        // Camera k is counted for itself, for the kCount - 1 - k cameras behind it and for the
        // place, which adds up to kCount - k + 1. Camera 9,999 gets 2, its own and the place's;
        // camera 0 gets 10,001.
        if (count != kCount - k + 1) wrong = name + " counted " + std::to_string(count);
        if (aimed != (k > 0 ? "camera " + std::to_string(k - 1) : "")) wrong = name + " aims at " + aimed;
    }
    EXPECT_EQ(wrong, "");
}

TEST_F(AppFiles, ClearAllEmptiesTheEngineBetweenItsTwoNoticesAndReadsTheOptionsAgain) {
    // The answers are given in order: Cancel for the first question, No for the second. The
    // composition has to be marked as modified for the question to be asked at all.
    ScriptedBoxes boxes({IDCANCEL, IDNO});
    Qz3dEntity* box = CreateQz3dEntity("Box");
    Level()->AddObject(box);
    theCUIKApp.SetLevelModified(1);
    theCUIKApp.SetCompositionFileName("/c/old.qcp");
    Listener listener({UINotify::ObjectsDeleted, UINotify::ClearBegin, UINotify::ClearEnd, UINotify::CompositionLoaded,
                       UINotify::CurrentSceneChanged});
    // Cancelled: nothing goes.
    theApp.OnClearAll();
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_NE(QzGetObjectByName("Box"), nullptr);
    // Answered No: the clipboard's copy goes first, then the engine between
    // the two notices; the options are read again.
    ASSERT_EQ(theClipBoard.CopyObject(box->GetID(), 0), 0);
    SetPlayButtonCheck(TRUE);
    // Written straight to the profile, past the running options, so the engine can have 33
    // afterwards only if the options were read again.
    theApp.WriteProfileInt("Misc Controls", "Jpeg Quality", 33);
    theApp.OnClearAll();
    EXPECT_EQ(listener.heard, (std::vector<UINT>{UINotify::ObjectsDeleted, UINotify::ClearBegin, UINotify::ClearEnd,
                                                 UINotify::CompositionLoaded, UINotify::CurrentSceneChanged}));
    ASSERT_EQ(listener.data.size(), 5u);
    // The data entries run parallel to the notices heard: index 3 is CompositionLoaded, which
    // comes without objects here because nothing was loaded.
    EXPECT_EQ(listener.data[3], nullptr);
    EXPECT_EQ(QzGetObjectByName("Box"), nullptr);
    EXPECT_TRUE(theClipBoard.IsEmpty());
    EXPECT_EQ(theCUIKApp.GetStatusBar()->GetButton(kStatusPlayPause)->GetCheck(), 0);
    EXPECT_EQ(QzGetJpegQuality(), 33);
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 0);
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), "");
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Default Level");
    // Clearing alone takes the play button and the preview pictures too.
    Qz3dEntity* shown = CreateQz3dEntity("Shown");
    Level()->AddObject(shown);
    // The id is taken while the object exists, since the object itself is gone when the preview is
    // asked for after the clearing.
    const QZ_ID shownId = shown->GetID();
    auto* picture = new CBitmap;
    picture->CreateBitmap(4, 4, 1, 32, nullptr);
    SetPreviewBitmap(shownId, picture);
    SetPlayButtonCheck(TRUE);
    ASSERT_EQ(theCUIKApp.Play(), 1);
    theCUIKApp.ClearAll();
    EXPECT_EQ(GetPreviewBitmap(shownId), nullptr);
    EXPECT_EQ(theCUIKApp.GetStatusBar()->GetButton(kStatusPlayPause)->GetCheck(), 0);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0) << "a composition playing stops";
    EXPECT_NE(QzIsReseted(), 0) << "and the engine is reset";
}

// File New lays the main window out again: a frame moved out of its place
// goes back beside the 3D view.
TEST_F(AppFiles, ClearAllPutsTheOrganizerBackInItsPlace) {
    CUIKMainWindow* window = theCUIKApp.GetMainWindow();
    ASSERT_NE(window, nullptr);
    CUIKWinFrame* organizer = window->GetOrganizerWindow()->GetWinFrame();
    ASSERT_TRUE(organizer && organizer->GetSafeHwnd());
    CRect placed;
    organizer->GetWindowRect(&placed);
    // Makes sure that the frame is larger than the 10 by 10 it is shrunk to next, so the move is a
    // real change that has to be undone.
    ASSERT_GT(placed.Width(), 10);
    organizer->MoveWindow(0, 0, 10, 10, TRUE);
    // With nothing to save, the clearing goes ahead without a question, and this test has no
    // answer ready for one.
    theCUIKApp.SetLevelModified(0);
    theApp.OnClearAll();
    CRect after;
    organizer->GetWindowRect(&after);
    EXPECT_EQ(after, placed);
}

TEST_F(AppFiles, LoadingSaysWhatItOpensGivesBlocksToNewEditorsAndFailsToAFreshLevel) {
    ScriptedBoxes boxes;
    CUIKEditor* watch = theCUIKApp.CreateEditor("Watch Editor", -1, -1);
    ASSERT_NE(watch, nullptr);
    // Copied out now because the editor is removed below and must not be used after that.
    const QzGUID guid = watch->GetGUID();
    const std::string path = File("CAPS.QCP");
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    theCUIKApp.RemoveEditor(watch);
    ASSERT_EQ(theCUIKApp.GetEditorByGUID(guid), nullptr);
    // Emptied so that the file name found after the load was set by the load and not left over
    // from the save.
    theCUIKApp.SetCompositionFileName("");
    Listener listener({UINotify::CompositionLoaded});
    const size_t logged = LogRows().size();
    // Chosen in the Load dialog: capitals are a composition's extension too.
    {
        // The answer stands ready for the file dialog while this object lives, so the command that
        // opens the dialog has to run inside the same block.
        FileAnswer answer(path);
        theApp.OnLoadComposition();
    }
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), path.c_str());
    EXPECT_EQ(std::string(theCUIKApp.GetLevelDirectory()), profile_.Dir().Path().string() + "/");
    std::vector<std::string> rows = LogRows();
    // Drops the rows from before the load; what is left to search is what the load itself wrote.
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(logged));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Loading File : " + path), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "File Loaded Succesfully." + path), rows.end());
    // The watch block made a new watch editor, which read it.
    auto* again = dynamic_cast<RowEditor*>(theCUIKApp.GetEditorByGUID(guid));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->blocksRead, std::vector<int>{4321});
    ASSERT_EQ(listener.data.size(), 1u);
    EXPECT_NE(listener.data[0], nullptr) << "the loaded objects go with the notice";

    // A failed load: a fresh default level, the notice without objects, and
    // errors sound again.
    Level()->SetName("Loaded");
    EXPECT_EQ(theApp.LoadComposition(File("missing.qcp").c_str()), 0);
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Default Level");
    ASSERT_EQ(listener.data.size(), 2u);
    EXPECT_EQ(listener.data[1], nullptr);
    EXPECT_EQ(theStatusQuietFlag, 0);
}

TEST_F(AppFiles, SavingAsOffersTheFilesNameTellsTheEditorsAndKeepsThePreviews) {
    Qz3dEntity* box = CreateQz3dEntity("Pictured");
    Level()->AddObject(box);
    auto* picture = new CBitmap;
    // Sixteen pixels of 32 bits fill the 4 by 4 picture.
    std::vector<std::uint32_t> pixels(16, 0x00112233u);
    picture->CreateBitmap(4, 4, 1, 32, pixels.data());
    SetPreviewBitmap(box->GetID(), picture);
    // The name and the folder set here differ from those chosen in the dialog. That makes it
    // visible that the dialog was offered the leaf "first.qcp" and that the level folder moved to
    // where the file was saved.
    theCUIKApp.SetCompositionFileName(File("first.qcp").c_str());
    theCUIKApp.SetLevelDirectory("/tmp/");
    Listener listener({UINotify::SaveBegin, UINotify::SaveEnd});
    const std::string path = File("second.qcp");
    {
        FileAnswer answer(path);
        theApp.OnSaveCompositionAs();
        EXPECT_EQ(answer.Preset(), "first.qcp");
    }
    EXPECT_EQ(theApp.GetLastSaveResult(), 1);
    EXPECT_EQ(LogRows().back(), "Composition Saved.");
    // The control bar shows the new name at once.
    HWND controlBar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetControlBar()->GetSafeHwnd();
    RECT bar{};
    ::GetClientRect(controlBar, &bar);
    std::vector<std::uint32_t> shot;
    int sw = 0, sh = 0;
    // The picture covers the whole top window, so the bar's client origin and the window's corner
    // are both brought to screen coordinates and subtracted to find the bar's pixels in it.
    ASSERT_TRUE(WinReadWindowPixels(::GetAncestor(controlBar, GA_ROOT), &shot, &sw, &sh));
    POINT origin{0, 0};
    ::ClientToScreen(controlBar, &origin);
    RECT root{};
    ::GetWindowRect(::GetAncestor(controlBar, GA_ROOT), &root);
    int ink = 0;
    for (int y = 0; y < bar.bottom; ++y)
        for (int x = bar.right / 2; x < bar.right - 75; ++x) {
            const int rx = origin.x - root.left + x, ry = origin.y - root.top + y;
            if (rx < sw && ry < sh &&
                (shot[static_cast<size_t>(ry) * static_cast<size_t>(sw) + static_cast<size_t>(rx)] & 0xFFFFFF) != 0)
                ++ink;
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(std::string(theCUIKApp.GetLevelDirectory()), profile_.Dir().Path().string() + "/");
    EXPECT_EQ(listener.heard, (std::vector<UINT>{UINotify::SaveBegin, UINotify::SaveEnd}));
    ASSERT_EQ(listener.data.size(), 2u);
    EXPECT_EQ(listener.data[0], nullptr);
    EXPECT_NE(listener.data[1], nullptr) << "the saved objects go with the notice after";
    // A cancelled save-as counts as no save.
    {
        // An empty answer closes the dialog without a file. The result of the earlier good save
        // must not survive this, which the check for 0 shows.
        FileAnswer cancel("");
        theApp.OnSaveCompositionAs();
    }
    EXPECT_EQ(theApp.GetLastSaveResult(), 0);
    // The preview comes back with the object.
    theCUIKApp.ClearAll();
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    QzObject* again = QzGetObjectByNameAndClass("Pictured", 33);
    ASSERT_NE(again, nullptr);
    // Asked with the new object's id, since the object was made again by the load and the preview
    // has to be attached to that one.
    EXPECT_NE(GetPreviewBitmap(again->GetID()), nullptr);
}

TEST_F(AppFiles, AnExportWritesTheLevelAloneCompressedAndNeverWhilePlaying) {
    Level()->AddObject(CreateQz3dEntity("Exported"));
    // Mode 0 makes both later checks mean something: the compression in the file must come from
    // the export, and finding 0 again shows that the export put the mode back.
    QzSetFileWriteMode(0);
    const std::string path = File("viewer.qcp");
    theCUIKApp.Play();
    {
        FileAnswer answer(path);
        theApp.ExportToViewer();
    }
    EXPECT_EQ(ScriptedBoxes::Texts(), std::vector<std::string>{"Cannot save a level while zelk is playing"});
    EXPECT_FALSE(std::filesystem::exists(path));
    theCUIKApp.Pause();
    {
        FileAnswer answer(path);
        theApp.ExportToViewer();
    }
    QzFileInfo info{};
    ASSERT_EQ(QzGetFileInfo(path.c_str(), &info), QZ_OK);
    EXPECT_EQ(info.FileWriteMode & 1u, 1u) << "written compressed";
    EXPECT_EQ(QzGetFileWriteMode(), 0u) << "the write mode is put back";
    // An export is a copy for the viewer and must not become the composition's own file name.
    EXPECT_STRNE(theCUIKApp.GetCompositionFileName(), path.c_str());
    // A folder that does not exist: the engine's reason.
    {
        FileAnswer answer(File("no/such/folder/viewer.qcp"));
        theApp.ExportToViewer();
    }
    const std::vector<std::string> texts = ScriptedBoxes::Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Save level:: error ", 0), 0u) << texts[0];
}

TEST_F(AppFiles, AFileNamingANonSceneAsCurrentLaunchesTheLevelsSceneAndReadsNullGuidPreviews) {
    ScriptedBoxes boxes;
    Qz3dEntity* box = CreateQz3dEntity("Named");
    Level()->AddObject(box);
    auto* picture = new CBitmap;
    std::vector<std::uint32_t> pixels(16, 0x00445566u);
    picture->CreateBitmap(4, 4, 1, 32, pixels.data());
    SetPreviewBitmap(box->GetID(), picture);
    const std::string saved = File("named.qcp");
    ASSERT_EQ(theApp.SaveComposition(saved.c_str()), 1);
    // The file again, its previews under the null GUID and its current scene
    // naming the box.
    QzObjectArray* read = CreateQzObjectArray();
    ASSERT_EQ(QzLoad(saved.c_str(), kFileLoaderReaderName, read, 2), 0);
    QzObject* namedBox = nullptr;
    std::vector<QzObject*> currentScenes;
    for (int i = 0; i < read->GetCount(); ++i) {
        QzObject* o = read->PositionFind(i);
        if (o->GetClassID() == 33u) namedBox = o;
        auto* iom = dynamic_cast<QzInterfaceObjectManager*>(o);
        // The previews' manager is renamed here, so the next line no longer sees its old GUID and
        // picks out the current scene's manager alone.
        if (iom && iom->GetGuid() == QzGUID{0x5D567DF5u, 0x46CE6366u}) iom->SetGuid(QzGUID{0, 0});
        if (iom && iom->GetGuid() == QzGUID{0x31503D7Au, 0x06F7771Du}) currentScenes.push_back(o);
    }
    ASSERT_NE(namedBox, nullptr);
    ASSERT_EQ(currentScenes.size(), 1u);
    // Taken out after the loop, because removing an entry while counting through the array would
    // shift the ones behind it. It leaves the array before it is deleted, so the array holds no
    // dead object when it is saved.
    read->Remove(currentScenes[0]);
    QzDeleteObject(currentScenes[0]);
    QzInterfaceObjectManager* current = CreateQzInterfaceObjectManager();
    current->SetGuid(QzGUID{0x31503D7Au, 0x06F7771Du});
    QzStateChunk* chunk = CreateQzStateChunk(1);
    chunk->StartWrite();
    chunk->WriteIdentifier(2);
    chunk->WriteIdentifier(1);
    // Written with WriteObjectID, the counterpart of the ReadObjectID by which the stored scene is
    // read. The id is that of an entity, so the loader finds an object that is no scene.
    chunk->WriteObjectID(namedBox->GetID());
    chunk->CloseChunk();
    current->AddStateChunk(chunk);
    read->InsertRear(current);
    const std::string edited = File("edited.qcp");
    std::string name = edited;
    std::string reader = kFileLoaderReaderName;
    ASSERT_EQ(SaveObjectFile(name.data(), reader.data(), read, kSaveAllFlags), 0);
    for (int i = 0; i < read->GetCount(); ++i) QzDeleteObject(read->PositionFind(i));
    DeleteQzObjectArray(read);

    theCUIKApp.ClearAll();
    ASSERT_EQ(theApp.LoadComposition(edited.c_str()), 1);
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->GetCurrentScene(), Level()->GetLevelScene());
    QzObject* again = QzGetObjectByNameAndClass("Named", 33);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(GetPreviewBitmap(again->GetID()), nullptr);
}

TEST_F(AppFiles, MergingBringsThePreviewsAndScenesAndOpensInTheFilesFolderNextTime) {
    ScriptedBoxes boxes;
    Qz3dEntity* box = CreateQz3dEntity("Framed");
    Level()->AddObject(box);
    auto* picture = new CBitmap;
    std::vector<std::uint32_t> pixels(16, 0x00778899u);
    picture->CreateBitmap(4, 4, 1, 32, pixels.data());
    SetPreviewBitmap(box->GetID(), picture);
    Level()->AddScene(CreateQzScene("Extra Scene"));
    const std::string path = File("source.qcp");
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    theCUIKApp.ClearAll();
    // Gives the program an empty level to merge into after the clearing, so the scene and the
    // entity found later come from the merge.
    ASSERT_EQ(theCUIKApp.ResetLevel("Default Level"), 0);
    theCUIKApp.SetLevelDirectory("/tmp/");
    Listener heard({UINotify::ObjectCreated});
    {
        FileAnswer answer(path);
        theApp.MergeComposition();
    }
    QzObject* framed = QzGetObjectByNameAndClass("Framed", 33);
    ASSERT_NE(framed, nullptr);
    EXPECT_NE(GetPreviewBitmap(framed->GetID()), nullptr);
    QzObject* scene = QzGetObjectByNameAndClass("Extra Scene", 10);
    ASSERT_NE(scene, nullptr);
    // The notice carries the object's id in the pointer itself and not an address, so the id is
    // widened and cast to be compared with the data heard.
    const void* id = reinterpret_cast<void*>(static_cast<std::uintptr_t>(scene->GetID()));
    EXPECT_EQ(std::count(heard.data.begin(), heard.data.end(), id), 1) << "each moved scene is announced";
    EXPECT_EQ(std::string(theCUIKApp.GetLevelDirectory()), profile_.Dir().Path().string() + "/");
}

TEST_F(AppFiles, SaveProgressMovesTheRunningOperationsBarOverTheObjectCount) {
    theApp.OnSaveProgress(1, 10);  // no operation running: nothing to move
    ProgressDialog dialog(nullptr);
    ASSERT_NE(dialog.Open(), 0);
    theApp.SetLoadProgressDialog(&dialog);
    theApp.OnSaveProgress(50, 100);
    // Starts from -1, values the dialog is not expected to give, so the checks show that GetRange
    // really filled both.
    int lower = -1, upper = -1;
    dialog.GetRange(&lower, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(dialog.SyncPos(), 50);
    // Later messages move the bar within the range set first.
    theApp.OnSaveProgress(90, 7);
    dialog.GetRange(&lower, &upper);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(dialog.SyncPos(), 90);
    EXPECT_EQ(dialog.SetStep(5), 1) << "the bar steps one object at a time";
    // The application holds the address of a dialog on this function's stack, so it must let go of
    // it before the dialog is closed and destroyed.
    theApp.SetLoadProgressDialog(nullptr);
    dialog.Close();
}

// The objects a composition file names, as its header counts them.
std::uint32_t ObjectsInFile(const std::string& path) {
    // A file whose header cannot be read counts as 0 objects, which makes the lower bounds in the
    // tests fail instead of comparing rubbish.
    QzFileInfo info{};
    return QzGetFileInfo(path.c_str(), &info) == QZ_OK ? info.ObjectCount : 0;
}

TEST_F(AppFiles, AFileWithoutLevelOpensWithItsObjectsAndASaveWritesThemAll) {
    ScriptedBoxes boxes;
    const std::string path = File("parts.qcp");
    QzObjectArray* parts = CreateQzObjectArray();
    QzPlace* place = CreateQzPlace("Part Place");
    parts->InsertRear(place);
    for (const char* name : {"Part A", "Part B", "Part C"}) {
        Qz3dEntity* entity = CreateQz3dEntity(name);
        parts->InsertRear(entity);
        // The entity stands in the array and in the place, so the file holds it as an object of
        // its own and as a member.
        place->AddEntity(entity);
    }
    parts->InsertRear(CreateQzScene("Part Scene"));
    std::string name = path;
    std::string reader = kFileLoaderReaderName;
    ASSERT_EQ(SaveObjectFile(name.data(), reader.data(), parts, kSaveAllFlags), 0);
    DeleteQzObjectArray(parts);
    const std::uint32_t read = ObjectsInFile(path);
    // The place, three entities and the scene are five; the file may name more, so the count read
    // here, not the five, is the measure for the later save.
    ASSERT_GE(read, 5u);

    theCUIKApp.ClearAll();
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    QzLevel* level = Level();
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->GetName(), "Default Level");
    for (const char* part : {"Part A", "Part B", "Part C"}) {
        QzObject* entity = QzGetObjectByNameAndClass(part, QZCID_3DENTITY);
        ASSERT_NE(entity, nullptr) << part;
        bool inLevel = false;
        for (int i = 0; i < level->GetObjectCount(); ++i) inLevel = inLevel || level->GetObjectA(i) == entity;
        EXPECT_TRUE(inLevel) << part;
    }
    EXPECT_EQ(level->GetPlaceCount(), 1);
    EXPECT_GE(level->GetSceneCount(), 1);

    // Saved as it was opened: every object the file gave is written again.
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    EXPECT_GE(ObjectsInFile(path), read);
    theCUIKApp.ClearAll();
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    for (const char* part : {"Part A", "Part B", "Part C", "Part Place", "Part Scene"})
        EXPECT_NE(QzGetObjectByName(part), nullptr) << part;
}

TEST_F(AppFiles, ASaveWithoutAnEditNeverWritesFewerObjectsThanTheFileGave) {
    QzLevel* level = Level();
    ASSERT_NE(level, nullptr);
    std::vector<Qz3dEntity*> boxes;
    for (const char* name : {"Keep A", "Keep B", "Keep C"}) {
        boxes.push_back(CreateQz3dEntity(name));
        level->AddObject(boxes.back());
    }
    const std::string path = File("kept.qcp");
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    theCUIKApp.ClearAll();
    ASSERT_EQ(theApp.LoadComposition(path.c_str()), 1);
    // States that nothing has been edited since the load, which is the condition under which the
    // save compares its objects with the file's.
    theCUIKApp.SetLevelModified(0);
    const std::string before = zelktest::ReadFile(path);
    const std::uint32_t written = ObjectsInFile(path);

    // An object leaves the level without an edit that says so: the save
    // is refused and the file stays as it was.
    QzObject* kept = QzGetObjectByNameAndClass("Keep B", QZCID_3DENTITY);
    ASSERT_NE(kept, nullptr);
    // Takes the entity out at the level itself, so the modified flag stays 0 and the program has
    // no sign that the loss was wanted.
    ASSERT_EQ(Level()->RemoveObject(kept), QZ_OK);
    {
        ScriptedBoxes answers;
        EXPECT_EQ(theApp.SaveComposition(path.c_str()), 0);
        const std::vector<std::string> texts = ScriptedBoxes::Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("Save Composition Error : ", 0), 0u) << texts[0];
        EXPECT_NE(texts[0].find("nothing was written"), std::string::npos) << texts[0];
    }
    EXPECT_EQ(theApp.GetLastSaveResult(), 0);
    // The whole content is compared, so a file rewritten with the same length would be noticed
    // too.
    EXPECT_EQ(zelktest::ReadFile(path), before);

    // Removing it was the author's edit: the save writes what is left.
    theCUIKApp.SetLevelModified(1);
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    EXPECT_LT(ObjectsInFile(path), written);
    theCUIKApp.SetLevelModified(0);
    EXPECT_EQ(theApp.SaveComposition(path.c_str()), 1) << "the file just written is the new measure";
}

TEST_F(AppFiles, AFileTheEngineWouldRefuseIsRefusedBeforeTheCompositionGoes) {
    QzLevel* level = Level();
    ASSERT_NE(level, nullptr);
    level->SetName("Open Level");
    level->AddObject(CreateQz3dEntity("Open Box"));
    // Stored, not packed: every byte of the data block counts in its sum.
    QzSetFileWriteMode(0);
    const std::string good = File("good.qcp");
    ASSERT_EQ(theApp.SaveComposition(good.c_str()), 1);
    const std::string bytes = zelktest::ReadFile(good);
    // The composition counts as saved, so no question comes before the load and the refusal is the
    // one message expected in each case.
    theCUIKApp.SetLevelModified(0);

    struct Case {
        const char* what;
        std::string bytes;
        const char* refusal;
    };
    std::string damaged = bytes;
    // Flips a single bit in the fifth byte from the end. That lies in the data and leaves the
    // header as it was, so the checksum is what has to find it.
    damaged[damaged.size() - 5] ^= 0x40;
    std::string newer = bytes;
    // Changes one byte in the header to stand for a file of a later version; the rest of the file
    // is the good one.
    newer[16] = 8;
    const Case cases[] = {
        {"one damaged byte", damaged, "Crc Error in File"},
        {"a newer version", newer, "This version is too old to load this file"},
        {"another format", "PK\x03\x04 not ours at all, long enough to hold a header of sixty-four bytes....",
         "This file is not a Zelk File"},
        {"cut short", bytes.substr(0, 50), "Error Reading File"},
    };
    for (const Case& c : cases) {
        const std::string path = File("refused.qcp");
        ASSERT_TRUE(zelktest::WriteFile(path, c.bytes));
        {
            FileAnswer answer(path);
            theApp.OnLoadComposition();
        }
        const std::vector<std::string> texts = ScriptedBoxes::Texts();
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0], c.refusal) << c.what;
        ASSERT_NE(Level(), nullptr) << c.what;
        EXPECT_STREQ(Level()->GetName(), "Open Level") << c.what;
        EXPECT_NE(QzGetObjectByName("Open Box"), nullptr) << c.what;
        // The composition that was open keeps its file name as well as its level and box, so a
        // later save still goes to the good file.
        EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), good.c_str()) << c.what;
    }
}

namespace {

// Whether the error log's button flashes, as after a line of error level.
bool ErrorMarkFlashing() {
    // A status bar, a button or its window that is missing means not flashing, so the function can
    // be asked at a moment when the bar is not complete.
    CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
    CUIKButton* mark = bar ? bar->GetButton(kStatusErrorButton) : nullptr;
    return mark && mark->GetWinButton() && mark->GetWinButton()->GetFlashTimer() != 0;
}

// The rows the error log got since it had `from`.
std::vector<std::string> RowsSince(const std::vector<std::string>& rows, std::size_t from) {
    // The start is held to the number of rows, so a log that has become shorter gives an empty
    // list instead of an iterator past the end.
    return std::vector<std::string>(rows.begin() + static_cast<std::ptrdiff_t>(std::min(from, rows.size())),
                                    rows.end());
}

// Compares the start alone, because the rows looked for go on after the part that a test can
// foretell.
bool HasRowStartingWith(const std::vector<std::string>& rows, const std::string& start) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.rfind(start, 0) == 0; });
}

}  // namespace

// What a save cut short left beside a composition is said where the user
// reads it: the open ends with the load's word for errors and the error log
// holds what was left; the next save's word that it removed it is an error
// line too, which marks the log's button.
TEST_F(AppFiles, WhatASaveCutShortLeftIsSeenAtTheOpenAndAtTheNextSave) {
    ScriptedBoxes boxes;
    const std::string path = File("left.qcp"), leftover = path + ".saving~";
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    theCUIKApp.SetLevelModified(0);
    // Puts a file under the name a save uses while writing, as if one had been stopped before it
    // finished.
    ASSERT_TRUE(zelktest::WriteFile(leftover, "HALF"));
    std::size_t logged = LogRows().size();
    {
        FileAnswer answer(path);
        theApp.OnLoadComposition();
    }
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), path.c_str());
    std::vector<std::string> rows = RowsSince(LogRows(), logged);
    EXPECT_TRUE(HasRowStartingWith(rows, "Open: " + leftover + " was left beside " + path))
        << ::testing::PrintToString(rows);
    EXPECT_EQ(rows.back(), "Some Errors occured while Loading!" + path);

    // The button must be quiet before the save, so that its flashing afterwards can be put down to
    // the line the save wrote.
    ASSERT_FALSE(ErrorMarkFlashing());
    logged = LogRows().size();
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    rows = RowsSince(LogRows(), logged);
    EXPECT_TRUE(HasRowStartingWith(rows, "Save: " + leftover + ", left by a save cut short, is removed"))
        << ::testing::PrintToString(rows);
    EXPECT_TRUE(ErrorMarkFlashing());
    // symlink_status looks at the name itself and does not follow it, so a link left under that
    // name would count as still being there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(leftover)));
}

// A save of a file with two names killed while it copied into the file:
// opening the other name says what the save left and which save ends it,
// in the refusal of a name that holds part of a content, and in the error
// log of one that opens.
TEST_F(AppFiles, TheOtherNameOfAFileASaveWasCopyingIntoSaysSoAtItsOpen) {
    const std::string doc = File("doc.qcp"), copy = File("copy.qcp"), linked = doc + ".saving-links~";
    const struct {
        const char* step;
        bool opens;  // what the other name holds still reads as a composition
    } cases[] = {{"renamed", true}, {"copying", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ScriptedBoxes boxes;
        // Creating a hard link fails if the name exists, so the second round first removes the one
        // made by the round before.
        std::filesystem::remove(copy);
        ASSERT_EQ(theApp.SaveComposition(doc.c_str()), 1);
        theCUIKApp.SetLevelModified(0);
        std::filesystem::create_hard_link(doc, copy);
        // Tries an attribute on the file first. Where the file system holds none, the other name
        // has nothing to carry the word of the unfinished copy, and the test is skipped instead of
        // failing.
        if (::setxattr(doc.c_str(), "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the file system of " << doc << " holds no extended attributes (" << std::strerror(errno)
                         << "): only the saved name can tell what a copy cut short left";
        ::removexattr(doc.c_str(), "user.probe");
        // The save is stopped in a process of its own, so the files are left as a killed program
        // leaves them while the test goes on in the parent.
        const pid_t saver = ::fork();
        if (saver == 0) {
            // The hook is a function without captures and cannot hold the step's name, so the name
            // goes through a static variable, which the lambda can read without capturing it.
            static const char* stopAt;
            stopAt = c.step;
            zsys::FileReplacement::SetStepHook([](const char* step) {
                // SIGKILL cannot be caught, so no destructor runs and nothing tidies up: what lies
                // on the disk at this step stays there.
                if (std::strcmp(step, stopAt) == 0) ::raise(SIGKILL);
            });
            const std::string junk(200000, 'n');
            zsys::FileReplacement replacement;
            replacement.Begin(doc.c_str(), ".saving~") && replacement.Write(junk.data(), junk.size()) &&
                replacement.Commit();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        // If the hook's step were never reached, the child would end by _exit instead of by the
        // signal, and this check would stop the test before it looked at files that are in the
        // wrong state.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::size_t logged = LogRows().size();
        {
            FileAnswer answer(copy);
            theApp.OnLoadComposition();
        }
        const std::vector<std::string> rows = RowsSince(LogRows(), logged);
        const std::string said = copy + " is one of the names of a file";
        EXPECT_TRUE(HasRowStartingWith(rows, "Open: " + said)) << ::testing::PrintToString(rows);
        // Stopped at "renamed", the other name still reads as a composition and opens, with the
        // notice in the log. Stopped at "copying", it holds part of a content, so the load refuses
        // it and the notice has to be in the message.
        if (c.opens) {
            EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), copy.c_str());
            EXPECT_EQ(rows.back(), "Some Errors occured while Loading!" + copy);
        } else {
            const std::vector<std::string> texts = ScriptedBoxes::Texts();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].rfind("This file is not a Zelk File\n\n" + said, 0), 0u) << texts[0];
            EXPECT_NE(texts[0].find(linked), std::string::npos) << texts[0];
            EXPECT_NE(texts[0].find("next save of " + doc), std::string::npos) << texts[0];
        }
        // The next save of the file makes both names one whole file again.
        theCUIKApp.SetLevelModified(1);
        ASSERT_EQ(theApp.SaveComposition(doc.c_str()), 1);
        // True only if both names still lead to the same file on the disk, so a save that put a
        // new file under one name would fail here even with equal contents.
        EXPECT_TRUE(std::filesystem::equivalent(doc, copy));
        EXPECT_FALSE(std::filesystem::exists(linked));
    }
}

TEST_F(AppFiles, TheImportFilterNamesTheFilePlugInsObjectFiles) {
    std::string filter;
    BuildImportFilter(&filter);
    // The program's folder holds the file plug-in, the ".x" mesh plug-in of
    // the 3D layout editor, and the 3DS importer when that is built: the file plug-in's entry is always the object
    // files.
    std::string expected;
    const int count = QzGetSaveLoadPluginsCount();
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
        const QzLoadSavePluginInfo& plugin = QzGetSaveLoadPlugins()[i];
        // Reads no further than the field's size, in case a name fills the field and leaves no
        // room for its closing zero.
        const std::string reader(plugin.readerName, strnlen(plugin.readerName, sizeof plugin.readerName));
        // The lengths are given because the texts contain zeros at which a plain string would end.
        // For the object files it is 19 characters, a zero, the 5 of "*.qob" and a zero, 26 in
        // all.
        if (reader == kFileLoaderReaderName)
            expected += std::string("Zelk Object (*.qob)\0*.qob\0", 26);
        else if (reader == "Quendral Autodesk 3DS File Loader v1.0")
            expected += std::string("3d Studio File (*.3ds)\0*.3ds\0", 29);
        else if (reader == "Zelk X Mesh Loader")
            expected += std::string("Zelk Mesh Text File (*.x)\0*.x\0", 30);
        else
            ADD_FAILURE() << "unexpected plug-in " << reader;
    }
    // The extra zero after the last entry's own ends the whole list, which is how the file dialog
    // knows where the filters stop.
    expected.push_back('\0');
    EXPECT_EQ(filter, expected);
    EXPECT_NE(filter.find(std::string("Zelk Object (*.qob)\0*.qob\0", 26)), std::string::npos);
}

TEST(ImportPattern, EachExtensionGetsItsAsteriskAndLongListsStayWhole) {
    std::string many;
    // Builds sixty extensions, ".e0,.e1" and so on with the last digit going round. The comma goes
    // before all but the first, and the expected pattern is built with the same index.
    for (int i = 0; i < 60; ++i) many += (i ? ",.e" : ".e") + std::to_string(i % 10);
    std::string expectedMany = "*";
    for (int i = 0; i < 60; ++i) expectedMany += (i ? ";*.e" : ".e") + std::to_string(i % 10);
    struct Case {
        std::string list;
        std::string pattern;
    } const cases[] = {
        {".3ds", "*.3ds"},
        {".a,.b", "*.a;*.b"},
        {"", "*"},
        {many, expectedMany},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportPattern(c.list), c.pattern) << c.list;
    // Each extension after the first adds five characters, so the pattern is 299 long. The check
    // keeps the case longer than 256 should the list above be changed.
    EXPECT_GT(expectedMany.size(), 256u);
}

TEST_F(AppFiles, ImportingAsAPlaceGathersTheFilesEntitiesButNotItsMaterial) {
    QzObjectArray* out = CreateQzObjectArray();
    out->InsertRear(CreateQz3dEntity("Imported A"));
    out->InsertRear(CreateQz3dEntity("Imported B"));
    char material[] = "Imported Material";
    out->InsertRear(CreateQzMaterial(material));
    std::string path = File("parts.qob");
    std::string name = path;
    ASSERT_EQ(SaveObjectFile(name.data(), nullptr, out, kSaveAllFlags), 0);
    // The originals are deleted, so the entities and the material found after the import were made
    // from the file.
    for (int i = 0; i < out->GetCount(); ++i) QzDeleteObject(out->PositionFind(i));
    DeleteQzObjectArray(out);
    theCUIKApp.SetLevelModified(0);
    Listener heard({UINotify::ObjectCreated});
    const size_t logged = LogRows().size();
    {
        FileAnswer answer(path);
        EXPECT_EQ(theApp.ImportFile(2), 1);
        EXPECT_EQ(answer.Title(), "Import as Place");
    }
    // There is no other place in the program, so the one listed under class 22 must be the one the
    // import made.
    ASSERT_EQ(QzGetObjectsCountByClassID(22), 1);
    auto* place = static_cast<QzPlace*>(QzGetObject(QzGetObjectsListByClassID(22)[0]));
    ASSERT_NE(place, nullptr);
    // The new place is announced with its id; the import says what it read
    // and the dialog opens in that folder next time.
    ASSERT_EQ(heard.data.size(), 1u);
    EXPECT_EQ(heard.data[0], reinterpret_cast<void*>(static_cast<std::uintptr_t>(place->GetID())));
    std::vector<std::string> rows = LogRows();
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(logged));
    EXPECT_EQ(rows, (std::vector<std::string>{"Importing File : " + path, "File Loaded Succesfully." + path}));
    EXPECT_EQ(std::string(theCUIKApp.GetImportDirectory()), profile_.Dir().Path().string() + "/");
    // A file that does not load adds nothing and says so.
    const std::string broken = File("broken.qob");
    ASSERT_TRUE(zelktest::WriteFile(broken, "not an object file at all"));
    {
        FileAnswer answer(broken);
        EXPECT_EQ(theApp.ImportFile(1), 0);
        EXPECT_EQ(answer.Title(), "Import File");
    }
    rows = LogRows();
    EXPECT_EQ(rows.back(), "Load failed !");
    EXPECT_EQ(std::string(place->GetName()).rfind("parts", 0), 0u) << place->GetName();
    // Two of the three imported objects are entities and become members of the place. The material
    // is looked up separately below: it was loaded, but does not belong to the place. The failed
    // import in between changed neither.
    EXPECT_EQ(place->GetEntityCount(), 2);
    EXPECT_NE(QzGetObjectByNameAndClass("Imported Material", 30), nullptr);
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 1);
}

// A file in a folder that does not exist is refused by the dialog, which
// stays open, and never reaches the loader.
TEST_F(AppFiles, TheImportDialogRefusesAFileInAMissingFolder) {
    const size_t logged = LogRows().size();
    {
        FileAnswer answer(File("no such folder/parts.qob"));
        EXPECT_EQ(theApp.ImportFile(1), 0);
    }
    const std::vector<WinMessageBoxRecord> boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("The folder does not exist."), std::string::npos) << boxes[0].text;
    // The log has not grown, so not even the row announcing an import was written.
    EXPECT_EQ(LogRows().size(), logged);
}

TEST_F(AppFiles, ImportingAsASceneAddsEveryBehavioralObjectAndAnnouncesTheScene) {
    QzObjectArray* out = CreateQzObjectArray();
    out->InsertRear(CreateQz3dEntity("Scened A"));
    out->InsertRear(CreateQz3dEntity("Scened B"));
    char material[] = "Scened Material";
    out->InsertRear(CreateQzMaterial(material));
    std::string path = File("stage.qob");
    ASSERT_EQ(SaveObjectFile(path.data(), nullptr, out, kSaveAllFlags), 0);
    for (int i = 0; i < out->GetCount(); ++i) QzDeleteObject(out->PositionFind(i));
    DeleteQzObjectArray(out);
    Listener heard({UINotify::ObjectCreated, UINotify::LoadedObjects});
    {
        FileAnswer answer(path);
        EXPECT_EQ(theApp.ImportFile(4), 1);
    }
    // The new scene carries the file's name with its extension.
    auto* scene = static_cast<QzScene*>(QzGetObjectByNameAndClass("stage.qob", 10));
    ASSERT_NE(scene, nullptr);
    const struct {
        const char* name;
        QZ_CLASSID cid;
    } members[] = {{"Scened A", 33}, {"Scened B", 33}, {"Scened Material", 30}};
    // Unlike the place, the scene takes the material too, so all three objects count as members.
    EXPECT_EQ(scene->GetObjectCount(), 3);
    for (const auto& m : members) {
        QzObject* object = QzGetObjectByNameAndClass(m.name, m.cid);
        ASSERT_NE(object, nullptr) << m.name;
        EXPECT_EQ(object->IsInScene(scene, nullptr), 1) << m.name;
        EXPECT_EQ(scene->GetObjectFlags(object), 1u) << m.name;
    }
    EXPECT_EQ(heard.heard, (std::vector<UINT>{UINotify::ObjectCreated, UINotify::LoadedObjects}));
}

namespace {

// Writes the four recent-file entries of the profile.
void WriteRecentFiles(const std::vector<std::string>& names) {
    // Reads names[0] to names[3], so the caller must give four texts, with "" for an empty slot.
    // It writes to the profile directly, which lets a test set up gaps that adding files one by
    // one would not produce.
    for (int i = 0; i < 4; ++i) {
        CString v;
        v.Format("Recent File %d", i + 1);
        AfxGetApp()->WriteProfileString("General", v, names[static_cast<std::size_t>(i)].c_str());
    }
}

std::vector<std::string> RecentFiles() {
    std::vector<std::string> now;
    for (int i = 0; i < 4; ++i) now.push_back(theCUIKApp.GetRecentFile(i));
    return now;
}

}  // namespace

TEST_F(AppFiles, RecentFilesMoveToTheHeadAndFillTheFileMenu) {
    CWinApp* app = AfxGetApp();
    WriteRecentFiles({"/a/one.qcp", "/a/two.qcp", "/a/three.qcp", "/a/four.qcp"});
    theCUIKApp.AddRecentFile("/a/three.qcp");
    // The third entry moves to the head and the two before it go down by one. The fourth was
    // behind it and keeps its place, and the path does not appear twice.
    EXPECT_EQ(RecentFiles(), (std::vector<std::string>{"/a/three.qcp", "/a/one.qcp", "/a/two.qcp", "/a/four.qcp"}));

    // Only "Recent File 2": one entry with its own number and id.
    WriteRecentFiles({"", "/b/only.qcp", "", ""});
    theCUIKApp.UpdateRecentFileMenu();
    CUIKWinMenuBar* bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar();
    CMenu* file = bar->GetMenuObject()->GetSubMenu(0);
    std::vector<UINT> ids;
    for (int i = 0; i < static_cast<int>(file->GetMenuItemCount()); ++i) ids.push_back(file->GetMenuItemID(i));
    int n = static_cast<int>(ids.size());
    ASSERT_GE(n, 4);
    // The last four items are the separator above the recent files, the one recent file, the
    // separator above Exit and Exit. The entry comes from slot 2, so its id is 0xF027 and not the
    // first id 0xF026, although it is the only one.
    EXPECT_EQ(ids[n - 4], 0xF02Au);
    EXPECT_EQ(ids[n - 3], 0xF027u);
    // Nothing is left of the four entries the menu showed before.
    for (UINT id = 0xF026u; id <= 0xF029u; ++id)
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), id == 0xF027u ? 1 : 0) << std::hex << id;
    bool found = false;
    for (int i = 0; i < bar->GetRecordCount(); ++i) {
        CUIKMenuItemData* r = bar->GetRecord(i);
        if (r->commandId == 0xF027u) {
            found = true;
            EXPECT_STREQ(r->text, "2) /b/only.qcp");
            EXPECT_EQ(r->height, 20);
        }
        if (r->commandId == 0xF02Au) {
            EXPECT_EQ(r->width, 50);
        }
    }
    EXPECT_TRUE(found);
    // The File menu as its owner draws it, the recent file at its foot.
    zelktest::Picture drawn;
    // Catches the menu while it is open, takes its picture and ends it by returning FALSE. Windows
    // of another kind are answered with TRUE.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Menu) return TRUE;
        drawn = zelktest::PictureOf(s.window);
        return FALSE;
    });
    ::TrackPopupMenu(file->GetSafeHmenu(), TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, 0, bar->GetSafeHwnd(), nullptr);
    // The script refers to local variables of this test, so it has to be taken away before they
    // are gone.
    WinSetModalScript({});
    EXPECT_TRUE(zelktest::MatchesPicture(drawn, "authoring/app/tests/pictures/file-menu-one-recent-file.png"));

    // A recent file that fails to load leaves the list.
    app->WriteProfileString("General", "Recent File 1", File("gone.qcp").c_str());
    theCUIKApp.UpdateRecentFileMenu();
    bar->SendMessage(WM_COMMAND, 0xF026, 0);
    EXPECT_STREQ(theCUIKApp.GetRecentFile(0), "/b/only.qcp");
}

// A full list drops its oldest entry, and a path differing only in letter
// case is another file: both texts stay.
TEST_F(AppFiles, AFullRecentListDropsItsOldestAndKeepsOtherLetterCases) {
    WriteRecentFiles({"/a/one.qcp", "/a/two.qcp", "/a/three.qcp", "/a/four.qcp"});
    theCUIKApp.AddRecentFile("/a/ONE.qcp");
    EXPECT_EQ(RecentFiles(), (std::vector<std::string>{"/a/ONE.qcp", "/a/one.qcp", "/a/two.qcp", "/a/three.qcp"}));
}

TEST_F(AppFiles, RemovingARecentFileMovesTheLaterOnesUpAndDeletesTheLastValue) {
    WriteRecentFiles({"/e/one.qcp", "/e/two.qcp", "/e/three.qcp", "/e/four.qcp"});
    theCUIKApp.RemoveRecentFile(1);
    EXPECT_EQ(RecentFiles(), (std::vector<std::string>{"/e/one.qcp", "/e/three.qcp", "/e/four.qcp", ""}));
    EXPECT_STREQ(AfxGetApp()->GetProfileString("General", "Recent File 4", "<none>"), "<none>");
}

TEST_F(AppFiles, RemovingTheLastRecentFileTakesTheRecentPartOutOfTheMenu) {
    WriteRecentFiles({"/d/last.qcp", "", "", ""});
    theCUIKApp.UpdateRecentFileMenu();
    CUIKWinMenuBar* bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar();
    CMenu* file = bar->GetMenuObject()->GetSubMenu(0);
    const int withEntry = static_cast<int>(file->GetMenuItemCount());
    theCUIKApp.RemoveRecentFile(0);
    EXPECT_STREQ(theCUIKApp.GetRecentFile(0), "");
    // Two items go: the last recent file and the separator that stood above it.
    EXPECT_EQ(static_cast<int>(file->GetMenuItemCount()), withEntry - 2);
    for (int i = 0; i < static_cast<int>(file->GetMenuItemCount()); ++i) {
        const UINT id = file->GetMenuItemID(i);
        // The range covers the ids of the four recent files and that of their separator, 0xF02A.
        // The same is checked in the bar's own records, which are kept apart from the menu's
        // items.
        EXPECT_TRUE(id < 0xF026u || id > 0xF02Au) << i;
    }
    for (int i = 0; i < bar->GetRecordCount(); ++i) {
        const UINT id = bar->GetRecord(i)->commandId;
        EXPECT_TRUE(id < 0xF026u || id > 0xF02Au) << i;
    }
}

// The program holds "Bühne 1.qcp" in its code page; the disk names it in
// UTF-8, and the recent files lead back to it.
TEST_F(AppFiles, ARecentFileBeyondAsciiOpensTheFileTheDiskNamesInUtf8) {
    // The byte 0xFC is the letter in the program's code page. The escape ends before the "h",
    // which is no hexadecimal digit.
    const std::string path = File("B\xFChne 1.qcp");
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(profile_.Dir() / "B\xC3\xBChne 1.qcp"));
    EXPECT_FALSE(std::filesystem::exists(profile_.Dir() / "B\xFChne 1.qcp"));
    theCUIKApp.ClearAll();
    theCUIKApp.AddRecentFile(path.c_str());
    CUIKWinMenuBar* bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar();
    // Sends the command the menu would send for the first recent file, which is the path just
    // added.
    bar->SendMessage(WM_COMMAND, kUIKRecentFileFirst, 0);
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), path.c_str());
    EXPECT_STREQ(theCUIKApp.GetRecentFile(0), path.c_str()) << "a file that loads stays in the list";
}

// The separators the bar draws itself (the one above Exit, the one above
// the recent files) stay separators, so the arrow keys pass over them.
TEST_F(AppFiles, TheFileMenusDrawnSeparatorsStaySeparators) {
    AfxGetApp()->WriteProfileString("General", "Recent File 1", "/c/kept.qcp");
    theCUIKApp.UpdateRecentFileMenu();
    CUIKWinMenuBar* bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar();
    HMENU file = bar->GetMenuObject()->GetSubMenu(0)->GetSafeHmenu();
    int separators = 0;
    for (int i = 0; i < ::GetMenuItemCount(file); ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        ASSERT_TRUE(::GetMenuItemInfo(file, static_cast<UINT>(i), TRUE, &info));
        // Each item carries the address of the bar's own record as its data, and the record says
        // whether the item is drawn as a separator. The loop compares that with the type the
        // system holds for the item.
        auto* record = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
        ASSERT_NE(record, nullptr) << i;
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << i;
        const bool drawnAsSeparator = (record->flags & 0x800) != 0;
        EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, drawnAsSeparator) << i;
        separators += drawnAsSeparator;
    }
    EXPECT_EQ(separators, 2);
}

TEST_F(AppFiles, ARecentFileAsksBeforeReplacingAModifiedComposition) {
    ScriptedBoxes boxes({IDCANCEL});
    std::string path = File("kept.qcp");
    ASSERT_EQ(theApp.SaveComposition(path.c_str()), 1);
    // The name is changed in memory alone. It would be gone if the saved file were opened again,
    // so finding it at the end shows that the Cancel was obeyed.
    Level()->SetName("Unsaved Work");
    theCUIKApp.SetLevelModified(1);
    theCUIKApp.UpdateRecentFileMenu();
    CUIKWinMenuBar* bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar();
    bar->SendMessage(WM_COMMAND, 0xF026, 0);
    EXPECT_EQ(ScriptedBoxes::Texts().size(), 1u);
    ASSERT_NE(Level(), nullptr);
    EXPECT_STREQ(Level()->GetName(), "Unsaved Work");
}

TEST_F(AppFiles, EditorLibrariesRegisterOnceFromAFolderTree) {
    namespace fs = std::filesystem;
    fs::path lib = zelktest::BinDir() / "TestEditorLibrary.so";
    fs::path bare = zelktest::BinDir() / "TestBareLibrary.so";
    ASSERT_TRUE(fs::exists(lib)) << lib;
    fs::path root = profile_.Dir() / "editors";
    fs::create_directories(root / "sub");
    // The tree mixes what should register, a library with capitals in its extension and one in a
    // subfolder, with what should not: a library that registers no editor, a hidden file and a
    // text file. Hence the two expected below.
    fs::copy_file(lib, root / "A.SO");
    fs::copy_file(lib, root / "sub" / "b.so");
    fs::copy_file(bare, root / "bare.so");
    fs::copy_file(lib, root / ".hidden.so");
    std::ofstream(root / "notes.txt") << "not a library";
    EXPECT_EQ(theCUIKApp.ScanEditorDlls(root.string().c_str()), 0);
    ASSERT_EQ(theCUIKApp.GetEditorDllCount(), 2);
    EXPECT_EQ(theCUIKApp.GetEditorDll(0)->name, "Test Library Editor");
    EXPECT_EQ(theCUIKApp.GetEditorDll(2), nullptr);
    // A folder's names are taken in order, its subfolders' where they fall.
    EXPECT_EQ(fs::path(theCUIKApp.GetEditorDll(0)->path).filename(), "A.SO");
    EXPECT_EQ(fs::path(theCUIKApp.GetEditorDll(1)->path), root / "sub" / "b.so");
    EXPECT_EQ(theCUIKApp.RegisterEditorDll((root / "A.SO").string().c_str()), -52);
    EXPECT_EQ(theCUIKApp.RegisterEditorDll((root / "a.so").string().c_str()), -52) << "the same path in other letters";
    EXPECT_EQ(theCUIKApp.RegisterEditorDll((root / "sub" / "b.so").string().c_str()), -52);
    EXPECT_EQ(theCUIKApp.RegisterEditorDll((root / "bare.so").string().c_str()), UIKResult::NothingDone);
    EXPECT_EQ(theCUIKApp.RegisterEditorDll((root / "notes.txt").string().c_str()), UIKResult::NothingDone);
    // A folder that does not exist has a result of its own, and the editors already registered
    // stay.
    EXPECT_EQ(theCUIKApp.ScanEditorDlls((root / "none").string().c_str()), -51);
    EXPECT_EQ(theCUIKApp.GetEditorDllCount(), 2);
}

// A table handed over is kept (given again, still kept) until another
// replaces it; no table counts no record.
TEST_F(AppFiles, AGivenEditorTableIsKeptUntilReplaced) {
    // Allocated with new[] and not deleted here: the application takes the table over.
    auto* table = new CUIKEditorDllInfo[2];
    table[0].name = "The first editor, by a long name";
    table[1].name = "The second editor, by a long name";
    theCUIKApp.SetEditorDllTable(table, 2);
    // Handing over the table that is already held must not release it, since the two names are
    // read from it afterwards.
    theCUIKApp.SetEditorDllTable(table, 2);
    ASSERT_EQ(theCUIKApp.GetEditorDllCount(), 2);
    EXPECT_EQ(theCUIKApp.GetEditorDll(0)->name, "The first editor, by a long name");
    EXPECT_EQ(theCUIKApp.GetEditorDll(1)->name, "The second editor, by a long name");
    // The count given with a null table is ignored, so the 5 does not lead to records that do not
    // exist.
    theCUIKApp.SetEditorDllTable(nullptr, 5);
    EXPECT_EQ(theCUIKApp.GetEditorDllCount(), 0);
    EXPECT_EQ(theCUIKApp.GetEditorDll(0), nullptr);
}

TEST_F(AppFiles, CommandsReachTheirHandlers) {
    Listener heard({35, 36});
    CWnd* frame = theApp.GetMainFrame();
    frame->SendMessage(WM_COMMAND, ID_PLAY_PAUSE, 0);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 1);
    frame->SendMessage(WM_COMMAND, ID_PLAY_PAUSE, 0);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    // Both lists come from the same two commands: the first starts playing and the second stops
    // it.
    EXPECT_EQ(heard.heard, (std::vector<UINT>{35, 36}));
    frame->SendMessage(WM_COMMAND, ID_EDITORS_WATCH, 0);
    // The command is sent a second time while the editor is open, and the count below must still
    // be one.
    frame->SendMessage(WM_COMMAND, ID_EDITORS_WATCH, 0);
    EXPECT_EQ(CountOf("Watch Editor"), 1);
}

// The editor commands open their editor once, with its default view in the
// schematic frame.
TEST_F(AppFiles, EditorCommandsOpenTheirEditorOnceInTheSchematicFrame) {
    ViewEditorsForEveryRow rows;
    const struct {
        UINT command;
        const char* editor;
        const char* view;
    } commands[] = {{ID_EDITORS_ATTRIBUTES, "Attribut Manager Editor", "Attributes Manager"},
                    {ID_EDITORS_HIERARCHY, "Hierarchy Manager Editor", "Hierarchy View"},
                    {ID_EDITORS_WATCH, "Watch Editor", "Watch View"},
                    {ID_EDITORS_TIME_MANAGER, "Time Manager Editor", "Time Manager"}};
    CWnd* frame = theApp.GetMainFrame();
    for (const auto& c : commands) {
        auto tabs = PaneTabs();
        // One tab is expected although the command is sent twice, so the comparison fails if the
        // second command opens another.
        tabs[2].push_back(c.view);
        frame->SendMessage(WM_COMMAND, c.command, 0);
        frame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(CountOf(c.editor), 1) << c.editor;
        EXPECT_EQ(PaneTabs(), tabs) << c.editor;
    }
}

TEST_F(AppFiles, MergingAsASceneMovesTheLevelsObjectsIntoANewScene) {
    // The file to merge: a level with two objects.
    QzLevel* other = CreateQzLevel("Other Level");
    Qz3dEntity* mergedA = CreateQz3dEntity("Merged A");
    other->AddObject(mergedA);
    other->AddObject(CreateQz3dEntity("Merged B"));
    other->AddPlace(CreateQzPlace("Merged Place"));
    // Merged A's initial value in the level's scene goes to both scenes.
    QzStateChunk* initial = CreateQzStateChunk(1);
    initial->StartWrite();
    initial->WriteIdentifier(5);
    initial->WriteInt(77);
    initial->CloseChunk();
    other->GetLevelScene()->SetObjectInitialValue(mergedA, initial);
    // Two scripts of the level: one only a level can run, one a scene can.
    struct Script {
        const char* name;
        QZ_CLASSID compatible;
    } const scripts[] = {{"Level Script", QZCID_LEVEL}, {"Scene Script", QZCID_BEOBJECT}};
    for (const Script& s : scripts) {
        QzBehavior* script = CreateQzBehavior(s.name);
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->SetCompatibleClassID(s.compatible);
        ASSERT_EQ(other->AddScript(script), 0) << s.name;
    }
    QzObjectArray* out = CreateQzObjectArray();
    out->InsertRear(other);
    std::string path = File("merge.qcp");
    std::string name = path;
    std::string reader = kFileLoaderReaderName;
    ASSERT_EQ(SaveObjectFile(name.data(), reader.data(), out, kSaveAllFlags), 0);
    DeleteQzObjectArray(out);
    // The members are deleted by name as well as the level, because the checks after the merge
    // look up the same names and must find what was read from the file.
    QzDeleteObject(other);
    QzDeleteObject(QzGetObjectByNameAndClass("Merged A", 33));
    QzDeleteObject(QzGetObjectByNameAndClass("Merged B", 33));
    QzDeleteObject(QzGetObjectByNameAndClass("Merged Place", 22));
    for (const Script& s : scripts) QzDeleteObject(QzGetObjectByNameAndClass(s.name, QZCID_BEHAVIOR));

    theCUIKApp.SetLevelModified(0);
    const int scenesBefore = QzGetObjectsCountByClassID(10);
    {
        FileAnswer answer(path);
        theApp.MergeCompositionAsScene();
    }
    EXPECT_EQ(QzGetObjectsCountByClassID(10), scenesBefore + 1) << "the merged level's own scene is gone";
    QzScene* scene = static_cast<QzScene*>(QzGetObjectByNameAndClass("Scene : merge.qcp", 10));
    ASSERT_NE(scene, nullptr);
    QzObject* a = QzGetObjectByNameAndClass("Merged A", 33);
    ASSERT_NE(a, nullptr);
    // The two entities and the place make three; the scripts are not objects of the scene.
    EXPECT_EQ(scene->GetObjectCount(), 3) << "the merged objects and place are members of the new scene";
    EXPECT_NE(scene->GetObjectInitialValue(a), nullptr);
    // The initial value must be in the current level's scene as well as in the new one, which is
    // why both are asked for the same entity.
    EXPECT_NE(Level()->GetLevelScene()->GetObjectInitialValue(a), nullptr);
    EXPECT_NE(Level()->GetObjectCount(), 0);
    EXPECT_GT(Level()->GetSceneCount(), 0);
    EXPECT_EQ(QzGetObjectByNameAndClass("Other Level", 21), nullptr) << "the merged level is gone";
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 1);
    // The scene takes the script it can run; the level's own is refused once.
    std::vector<std::string> sceneScripts;
    for (int i = 0; i < scene->GetScriptCount(); ++i) sceneScripts.push_back(scene->GetScript(i)->GetName());
    EXPECT_EQ(sceneScripts, std::vector<std::string>{"Scene Script"});
    const std::vector<std::string> rows = LogRows();
    // Counts whole rows that are equal, so a second refusal of the same script would show as 2.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Can't move Level Script to Scene, incompatible script CLASS_ID"),
              1);
}

TEST_F(AppFiles, MergingMovesObjectsPlacesAndScriptsWithTheirSceneState) {
    // The file to merge: a level holding an entity and a place, each with its
    // own flags and initial value in the level's scene, and a script.
    QzLevel* other = CreateQzLevel("Other Level");
    QzBehavior* script = CreateQzBehavior("Merged Script");
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_LEVEL);
    ASSERT_EQ(other->AddObject(CreateQz3dEntity("Merged Entity")), 0);
    ASSERT_EQ(other->AddPlace(CreateQzPlace("Merged Place")), 0);
    ASSERT_EQ(other->AddScript(script), 0);
    // The two members have different flags and different values, so a merge that mixed them up, or
    // gave both the same, would be found.
    struct Member {
        const char* name;
        QZ_CLASSID cid;
        QZ_SCENEOBJECT_FLAGS flags;
        std::uint32_t value;
    } const members[] = {{"Merged Entity", 33, QZ_SCENEOBJECT_KEEP_STATE, 71},
                         {"Merged Place", QZCID_PLACE, QZ_SCENEOBJECT_ACTIVE, 72}};
    for (const Member& m : members) {
        QzObject* object = QzGetObjectByNameAndClass(m.name, m.cid);
        ASSERT_NE(object, nullptr) << m.name;
        // Flags and initial values belong to an object as a member of a scene, so the membership
        // is made sure of before they are set.
        ASSERT_EQ(object->IsInScene(other->GetLevelScene(), nullptr), 1) << m.name;
        other->GetLevelScene()->SetObjectFlags(object, m.flags);
        QzStateChunk* initial = CreateQzStateChunk(QZCID_BEOBJECT);
        initial->StartWrite();
        initial->WriteDword(m.value);
        initial->CloseChunk();
        other->GetLevelScene()->SetObjectInitialValue(object, initial);
    }
    QzObjectArray* out = CreateQzObjectArray();
    out->InsertRear(other);
    std::string path = File("plain.qcp");
    std::string reader = kFileLoaderReaderName;
    ASSERT_EQ(SaveObjectFile(path.data(), reader.data(), out, kSaveAllFlags), 0);
    DeleteQzObjectArray(out);
    QzDeleteObject(other);
    for (const Member& m : members) QzDeleteObject(QzGetObjectByNameAndClass(m.name, m.cid));
    QzDeleteObject(QzGetObjectByNameAndClass("Merged Script", QZCID_BEHAVIOR));

    theCUIKApp.SetLevelModified(0);
    {
        FileAnswer answer(path);
        theApp.MergeComposition();
    }
    EXPECT_EQ(QzGetObjectByNameAndClass("Other Level", 21), nullptr) << "the merged level is gone";
    QzScene* own = Level()->GetLevelScene();
    for (const Member& m : members) {
        QzObject* object = QzGetObjectByNameAndClass(m.name, m.cid);
        ASSERT_NE(object, nullptr) << m.name;
        // The flags and values are read from the current level's scene, since the one they were
        // stored in went with the merged level.
        EXPECT_EQ(own->GetObjectFlags(object), m.flags) << m.name;
        QzStateChunk* initial = own->GetObjectInitialValue(object);
        ASSERT_NE(initial, nullptr) << m.name;
        initial->StartRead();
        EXPECT_EQ(initial->ReadDword(), m.value) << m.name;
    }
    std::vector<std::string> scripts;
    for (int i = 0; i < Level()->GetScriptCount(); ++i) scripts.push_back(Level()->GetScript(i)->GetName());
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "Merged Script"), scripts.end());
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 1) << "closing asks before the merged objects are lost";
}

// The engine keeps its plug-ins for the process: a test that registers one
// puts the list back as it was, so the cases after it find it unchanged.
struct ImportPlugInsKept {
    // Notes the paths in the order in which the engine lists its plug-ins. The manager is already
    // set when this body runs, because its initializer is part of its declaration.
    ImportPlugInsKept() {
        for (int i = 0; i < manager->GetPluginsCount(); ++i)
            paths.push_back(manager->GetPluginsDescription()[i].dllPath);
    }
    // Empties the list and registers the noted paths in their old order, which the import filter's
    // order follows. The plug-in a test added is not among the paths and so drops out.
    ~ImportPlugInsKept() {
        manager->Reset();
        for (const std::string& p : paths) manager->RegisterPlugin(p.c_str());
    }
    // A copy would reset and fill the engine's list a second time when it is destroyed.
    ImportPlugInsKept(const ImportPlugInsKept&) = delete;
    ImportPlugInsKept& operator=(const ImportPlugInsKept&) = delete;
    QzSaveLoadManager* const manager = QzGetSaveLoadManager();
    std::vector<std::string> paths;
};

TEST_F(AppFiles, ARegisteredImportPlugInOffersItsExtensionsInTheImportDialog) {
    ImportPlugInsKept kept;
    QzSaveLoadManager* manager = kept.manager;
    const std::string plugin = (zelktest::BinDir() / "TestImportPlugin.so").string();
    ASSERT_EQ(manager->RegisterPlugin(plugin.c_str()), 0);
    std::string filter;
    BuildImportFilter(&filter);
    // 23 characters, a zero, the 7 of "*.a;*.b" and a zero make 32, and the zero that ends the
    // whole filter makes 33. Comparing the tail therefore also checks that this entry is the last.
    const std::string letters("Letters File (*.a, *.b)\0*.a;*.b\0\0", 33);
    ASSERT_GE(filter.size(), letters.size());
    EXPECT_EQ(filter.substr(filter.size() - letters.size()), letters);
    // The plug-ins of the Plugins folder come before it, in the engine's order.
    EXPECT_NE(filter.find(std::string("Zelk Object (*.qob)\0*.qob\0", 26)), std::string::npos);

    // The import dialog lists the plug-in's entry among its file types.
    std::vector<std::string> types;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog) return FALSE;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        // cmb1 is the common dialog's own id for its list of file types. Without that control the
        // count is 0, the list of types stays empty and the assertion below fails.
        HWND combo = GetDlgItem(dlg, cmb1);
        const int n = combo ? static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0)) : 0;
        for (int i = 0; i < n; ++i) {
            char text[300] = {};
            ::SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            types.push_back(text);
        }
        ::SendMessage(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
        return TRUE;
    });
    // The script clicks Cancel once it has read the types, so the import ends without a file and
    // returns 0.
    EXPECT_EQ(theApp.ImportFile(1), 0);
    WinSetModalScript({});
    ASSERT_FALSE(types.empty());
    EXPECT_NE(std::find(types.begin(), types.end(), "Zelk Object (*.qob)"), types.end());
    EXPECT_EQ(types.back(), "Letters File (*.a, *.b)");
}

// Each import kind asks the plug-in with its own load flags: 14 for a
// character (the geometry, the character and the name check), 10 otherwise.
TEST_F(AppFiles, EachImportKindAsksThePlugInWithItsLoadFlags) {
    ImportPlugInsKept kept;
    QzSaveLoadManager* manager = kept.manager;
    ASSERT_EQ(manager->RegisterPlugin((zelktest::BinDir() / "TestImportPlugin.so").string().c_str()), 0);
    const std::string path = File("letters.a");
    ASSERT_TRUE(zelktest::WriteFile(path, "abc"));
    const struct {
        int kind;
        // The test plug-in puts the flags it was called with into the name of the entity it makes,
        // so looking the name up shows which flags arrived.
        const char* loaded;
    } cases[] = {{1, "Letters loaded with 10"},
                 {2, "Letters loaded with 10"},
                 {3, "Letters loaded with 14"},
                 {4, "Letters loaded with 10"}};
    for (const auto& c : cases) {
        {
            FileAnswer answer(path);
            EXPECT_EQ(theApp.ImportFile(c.kind), 1) << c.kind;
        }
        QzObject* loaded = QzGetObjectByNameAndClass(c.loaded, QZCID_3DENTITY);
        EXPECT_NE(loaded, nullptr) << "kind " << c.kind << " wants " << c.loaded;
        // Three kinds expect the same name, so the entity must go before the next round, which
        // could otherwise find the one from before and pass without loading.
        if (loaded) QzDeleteObject(loaded);
    }
}

}  // namespace
}  // namespace apptest
