// Worksets in the tree and in the level editor's interface data, and the
// saving of selected objects and scripts.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/Host.h"
#include "commdlg_fixture.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"

namespace {

using leveltest::LevelApp;
using LevelWorksets = LevelApp;

// Reads the chunk's entries in order, passing each identifier and, after
// 1002 or 1003, its sub-chunk (null when it cannot be read) to `visit`.
void Walk(QzStateChunk* chunk, const std::function<void(std::uint32_t, QzStateChunk*)>& visit) {
    // The walk works in three steps: read an identifier, consume the payload that goes with it,
    // then report it. Identifiers such as 1001 and 1008 fall through the chain because they carry
    // nothing. An unread payload would be taken for the next identifier and put the rest of the
    // walk out of step.
    chunk->StartRead();
    while (chunk->GetRemainingWords() >= 2) {
        const std::uint32_t id = chunk->ReadIdentifier();
        QzStateChunk* sub = nullptr;
        if (id == 1002 || id == 1003) {
            // The sub-chunk belongs to this loop and is deleted right after the visit, so a
            // visitor must copy what it needs and not keep the pointer.
            sub = chunk->ReadSubChunk();
        } else if (id == 1004 || id == 1006) {
            chunk->ReadObjectID();
        } else if (id == 1005) {
            // ReadString hands over an array, which is released here because visitors receive the
            // identifier but not the text.
            char* text = nullptr;
            chunk->ReadString(&text);
            delete[] text;
        } else if (id == 1007) {
            chunk->ReadInt();
        }
        // The visit comes after the payload has been read, so a visitor may walk the sub-chunk
        // recursively while the outer chunk already stands at its next identifier.
        visit(id, sub);
        if (sub) DeleteQzStateChunk(sub);
    }
}

// The chunk's identifiers in order; a sub-chunk after 1002 or 1003 shows as
// its own identifiers in braces.
std::string Layout(QzStateChunk* chunk) {
    std::string out;
    // Recursion through the visitor produces the nesting. A sub-chunk holding 1006 and 1004 behind
    // a 1002 comes out as "1002 {1006 1004}", and an unreadable one as "1002 {null}".
    Walk(chunk, [&out](std::uint32_t id, QzStateChunk* sub) {
        if (!out.empty()) out += " ";
        out += std::to_string(id);
        if (id == 1002 || id == 1003) out += " {" + (sub ? Layout(sub) : std::string("null")) + "}";
    });
    return out;
}

// The class of a chunk and of every sub-chunk under it, in reading order.
std::vector<QZ_CLASSID> Classes(QzStateChunk* chunk) {
    // The chunk's own class goes first and the sub-chunks' lists are appended as they are met, so
    // a parent precedes its children. Unreadable sub-chunks add no entry, which makes the length
    // of the result a check on how many were read.
    std::vector<QZ_CLASSID> out{chunk->GetChunkClassID()};
    Walk(chunk, [&out](std::uint32_t, QzStateChunk* sub) {
        if (!sub) return;
        const std::vector<QZ_CLASSID> inner = Classes(sub);
        out.insert(out.end(), inner.begin(), inner.end());
    });
    return out;
}

// Without a selection the toolbar's new workset lands in the level's
// "Workset" folder under its default name, with the workset icon and a label
// the author may edit.
TEST_F(LevelWorksets, TheToolbarsNewWorksetShowsItsNameIconAndEditableLabel) {
    Reload();
    // An empty selection leaves the command no item to work on, which is the case where the
    // level's own folder is used.
    Select({});
    view->OnCommand(kLevelCreateWorkset, 0);
    CUIKTreeItem* folder = view->GetWorksetFolder();
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->childCount, 1);
    CUIKTreeItem* workset = folder->children[0];
    EXPECT_STREQ(static_cast<const char*>(workset->text), "New Workset");
    EXPECT_EQ(workset->image, 57);
    EXPECT_NE(workset->flags & 0x100u, 0u);
}

// Builds two nested level worksets and one scene entry, checks the saved chunk's structure, then
// loads it into a tree from which the worksets are gone.
TEST_F(LevelWorksets, NestedWorksetsRoundTripWithNamesAndOrder) {
    Qz3dEntity* e = AddEntity("E");
    Qz3dEntity* f = AddEntity("F");
    QzScene* s = AddScene("S");
    // F has to be in the scene before it can enter the scene's workset further down; AddToWorkset
    // refuses objects the scene does not reference.
    s->AddObjectToScene(f, 1);
    Reload();
    CUIKTreeItem* tools = view->NewWorkset(view->GetWorksetFolder(), "Tools", 0);
    ASSERT_EQ(view->AddToWorkset(e, tools), 1);
    CUIKTreeItem* inner = view->NewWorkset(tools, "Inner", 0);
    ASSERT_EQ(view->AddToWorkset(f, inner), 1);
    CUIKTreeItem* sceneFolder = Item("S/Workset");
    ASSERT_NE(sceneFolder, nullptr);
    ASSERT_EQ(view->AddToWorkset(f, sceneFolder), 1);

    QzStateChunk* chunk = view->SaveWorksets();
    ASSERT_NE(chunk, nullptr);
    // Read from the left: 1001 opens the level's part, where Tools is a 1003 sub-chunk with name
    // (1005), count (1007), the object E (1004) and then Inner nested in the same form. 1008 opens
    // the scenes' part, where S is a 1002 sub-chunk with an object id (1006) followed by F (1004).
    EXPECT_EQ(Layout(chunk), "1001 1003 {1005 1007 1004 1003 {1005 1007 1004}} 1008 1002 {1006 1004}");
    // The chunk and its three sub-chunks (two worksets, one scene) are all of class 1.
    EXPECT_EQ(Classes(chunk), std::vector<QZ_CLASSID>(4, 1));

    // The reload drops the worksets made above, and the check on Tools proves it. Without this,
    // the items found later could be the old ones and not those from the chunk.
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    ASSERT_EQ(Item(lv + "/Workset/Tools"), nullptr);
    view->LoadWorksets(chunk);
    // The chunk is deleted before the tree is inspected, so the loaded items must stand without
    // it.
    DeleteQzStateChunk(chunk);
    CUIKTreeItem* back = Item(lv + "/Workset/Tools");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->childCount, 2);
    EXPECT_EQ(Label(back->children[0]), "E");
    EXPECT_EQ(Label(back->children[1]), "Inner");
    EXPECT_NE(Item(lv + "/Workset/Tools/Inner/F"), nullptr);
    EXPECT_NE(Item("S/Workset/F"), nullptr);
    EXPECT_TRUE(LevelView::IsWorksetItem(back));
}

// Covers the two ends of saving: no entries anywhere gives a null chunk, and entries in a scene
// alone give a chunk without the level's part.
TEST_F(LevelWorksets, SceneWorksetsAloneAndEmptyLevels) {
    Qz3dEntity* f = AddEntity("F");
    QzScene* s = AddScene("S");
    s->AddObjectToScene(f, 1);
    Reload();
    EXPECT_EQ(view->SaveWorksets(), nullptr) << "no entries, no chunk";
    ASSERT_EQ(view->AddToWorkset(f, Item("S/Workset")), 1);
    QzStateChunk* chunk = view->SaveWorksets();
    ASSERT_NE(chunk, nullptr);
    // Compared with the nested case, 1001 and its worksets are missing altogether, so a reader
    // cannot count on the chunk starting with 1001.
    EXPECT_EQ(Layout(chunk), "1008 1002 {1006 1004}");
    DeleteQzStateChunk(chunk);
}

// Hears notifications 62 and 63 with the ids of the scripts they carry.
class ScriptShowing : public CUIKNotificationReceiver {
public:
    ScriptShowing() {
        for (UINT id : {62u, 63u}) theCUIKApp.GetNotificationCenter()->AddObserver(this, id);
    }
    // The receiver is a local of the test while the notification center belongs to the global
    // application, so it must unregister before it goes out of scope.
    ~ScriptShowing() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    int ReceiveNotification(CUIKNotification* n) override {
        std::vector<QZ_ID> ids;
        auto* scripts = static_cast<QzObjectArray*>(n->GetData());
        // The ids are copied during the call, so the record does not depend on the array or the
        // scripts afterwards. A notification without data is recorded with an empty list.
        for (int i = 0; scripts && i < scripts->GetCount(); ++i) ids.push_back(scripts->PositionFind(i)->GetID());
        heard.push_back({n->GetNotificationID(), ids});
        return 0;
    }
    std::vector<std::pair<UINT, std::vector<QZ_ID>>> heard;
};

// A workset that lists one script of an entity and then the entity shows
// and hides each of the entity's scripts once.
TEST_F(LevelWorksets, ShowingAWorksetsScriptsSendsEachScriptOnce) {
    Qz3dEntity* e = AddEntity("E");
    std::vector<QzBehavior*> scripts;
    for (const char* name : {"Walk", "Run"}) {
        QzBehavior* script = CreateQzBehavior(name);
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->SetCompatibleClassID(QZCID_BEOBJECT);
        e->AddScript(script);
        scripts.push_back(script);
    }
    Reload();
    CUIKTreeItem* workset = view->NewWorkset(view->GetWorksetFolder(), "W", 0);
    // Run is listed on its own and is reached again through E on the next line, along with Walk.
    // Collecting without a check for duplicates would therefore give three scripts and not two.
    ASSERT_EQ(view->AddToWorkset(scripts[1], workset), 1);
    ASSERT_EQ(view->AddToWorkset(e, workset), 1);
    ScriptShowing heard;
    Select({workset});
    view->ShowWorksetScripts(1);
    view->ShowWorksetScripts(0);
    const std::vector<QZ_ID> once{scripts[1]->GetID(), scripts[0]->GetID()};
    // One notification is expected for each call, 62 for showing and 63 for hiding, with the
    // scripts gathered in one array and not sent one by one.
    ASSERT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(heard.heard[0].first, 62u);
    EXPECT_EQ(heard.heard[1].first, 63u);
    for (const auto& h : heard.heard) {
        std::vector<QZ_ID> got = h.second;
        // Both lists are sorted before comparing, so the order of sending is left open, while a
        // script sent twice still fails because the lengths differ.
        std::sort(got.begin(), got.end());
        std::vector<QZ_ID> want = once;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << h.first;
    }
}

TEST_F(LevelWorksets, AddingRefusesObjectsOutsideTheSceneAndDuplicates) {
    Qz3dEntity* e = AddEntity("E");
    Qz3dEntity* f = AddEntity("F");
    QzScene* s = AddScene("S");
    s->AddObjectToScene(f, 1);
    Reload();
    CUIKTreeItem* outer = view->NewWorkset(view->GetWorksetFolder(), "Outer", 0);
    CUIKTreeItem* inner = view->NewWorkset(outer, "Inner", 0);
    CUIKTreeItem* sibling = view->NewWorkset(view->GetWorksetFolder(), "Sibling", 0);
    CUIKTreeItem* sceneSet = view->NewWorkset(Item("S/Workset"), "Scene Set", 0);
    // Takes the lines logged during the setup, so that the first case compares its own lines
    // alone.
    NewLines();
    struct Case {
        QzObject* object;
        CUIKTreeItem* workset;
        int added;
        std::vector<std::string> lines;
    };
    // The cases run in this order on one tree and build on each other. E enters Inner first, and
    // that is why Outer, which contains Inner, then refuses it. Sibling still accepts E, so the
    // duplicate check covers a workset and what is nested in it but not its neighbours.
    const Case cases[] = {
        {e, inner, 1, {}},
        {e, outer, 0, {"<E> already present in Workset"}},
        {e, sibling, 1, {}},
        // The text's line break makes two lines of the log.
        {e, sceneSet, 0, {"Cannot add <E> to the Scene Workset ", "if the object is not referenced in the scene"}},
        {f, sceneSet, 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->AddToWorkset(c.object, c.workset), c.added) << PathOf(c.workset);
        EXPECT_EQ(NewLines(), c.lines) << PathOf(c.workset);
    }
}

// A drop of the selection adds each object in selection order and opens
// the workset; its entries, and the script items under them, are no drag
// sources.
TEST_F(LevelWorksets, SendingTheSelectionFillsAndOpensTheWorkset) {
    Qz3dEntity* e = AddEntity("E");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    e->AddScript(script);
    Qz3dEntity* f = AddEntity("F");
    Reload();
    CUIKTreeItem* workset = view->NewWorkset(view->GetWorksetFolder(), "W", 0);
    CUIKEntityTreeCtrl* tree = view->GetTree();
    CUIKTreeItem* fItem = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    CUIKTreeItem* eItem = tree->FindObjectItem(e->GetID(), view->GetLevelItem());
    ASSERT_NE(fItem, nullptr);
    ASSERT_NE(eItem, nullptr);
    // F is selected before E, the reverse of the order in which they were created, so the child
    // order checked below can come from the selection and not from creation or name.
    Select({fItem, eItem});
    EXPECT_EQ(view->SendToWorkset(workset), 1);
    ASSERT_EQ(workset->childCount, 2);
    EXPECT_EQ(LevelView::ItemObject(workset->children[0]), f);
    EXPECT_EQ(LevelView::ItemObject(workset->children[1]), e);
    EXPECT_NE(workset->flags & UIK_TREE_EXPANDED, 0u);
    CUIKTreeItem* entry = workset->children[1];
    EXPECT_EQ(entry->flags & kItemDraggable, 0u);
    // Adding an entity also brings its script items in below the entry, so the drag flag has to be
    // off on that deeper level too.
    ASSERT_EQ(entry->childCount, 1);
    EXPECT_EQ(LevelView::ItemObject(entry->children[0]), script);
    EXPECT_EQ(entry->children[0]->flags & kItemDraggable, 0u);
}

// A drop whose selection holds no object adds nothing and leaves the
// workset as it was, closed.
TEST_F(LevelWorksets, SendingASelectionWithoutObjectsLeavesTheWorksetClosed) {
    Reload();
    CUIKTreeItem* workset = view->NewWorkset(view->GetWorksetFolder(), "W", 0);
    // The nested workset gives W a child to unfold, so staying closed means something; it is also
    // the one child counted at the end.
    view->NewWorkset(workset, "Inner", 0);
    ASSERT_EQ(workset->flags & UIK_TREE_EXPANDED, 0u);
    // The folder is a tree item without an object behind it. The call still answers 1, so the
    // return value does not tell whether something was added.
    Select({view->GetWorksetFolder()});
    EXPECT_EQ(view->SendToWorkset(workset), 1);
    EXPECT_EQ(workset->childCount, 1);
    EXPECT_EQ(workset->flags & UIK_TREE_EXPANDED, 0u);
}

// A workset keeps its entries in the order they were put in: renaming one
// re-sorts the rows of the object's other places, not the workset's.
TEST_F(LevelWorksets, AWorksetKeepsItsOrderWhenAnEntryIsRenamed) {
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* b = AddEntity("B");
    Reload();
    CUIKTreeItem* workset = view->NewWorkset(view->GetWorksetFolder(), "W", 0);
    ASSERT_EQ(view->AddToWorkset(a, workset), 1);
    ASSERT_EQ(view->AddToWorkset(b, workset), 1);
    ASSERT_EQ(workset->childCount, 2);
    // Z sorts after B, so a workset that re-sorted its rows would show B, Z. Keeping the insertion
    // order gives Z, B, as checked below.
    tree->EditLabel(workset->children[0])->SetWindowText("Z");
    // Ends the edit by a direct call, which carries the typed text over to the object's name; the
    // next check makes sure of that before the order is looked at.
    view->OnLabelEditEnd();
    ASSERT_STREQ(a->GetName(), "Z");
    EXPECT_EQ(Label(workset->children[0]), "Z");
    EXPECT_EQ(Label(workset->children[1]), "B");
}

// Worksets loaded into an open tree are on screen at once: the tree shows
// what it shows when drawn anew.
TEST_F(LevelWorksets, LoadedWorksetsAreDrawnAtOnce) {
    Reload();
    view->NewWorkset(view->GetWorksetFolder(), "Tools", 0);
    QzStateChunk* chunk = view->SaveWorksets();
    ASSERT_NE(chunk, nullptr);
    Reload();
    // The folder is opened first because a workset loaded into a closed folder would add no
    // visible row, and the pictures would be equal whatever was drawn.
    view->GetWorksetFolder()->flags |= UIK_TREE_EXPANDED;
    view->Redraw();
    Pump();
    HWND h = tree->GetSafeHwnd();
    // The lambda returns a value, so it has to use EXPECT_TRUE: the ASSERT macros return without a
    // value and compile only in functions returning void.
    auto pixels = [&] {
        std::vector<std::uint32_t> px;
        int width = 0, height = 0;
        EXPECT_TRUE(WinReadWindowPixels(h, &px, &width, &height));
        return px;
    };
    const std::vector<std::uint32_t> before = pixels();
    view->LoadWorksets(chunk);
    DeleteQzStateChunk(chunk);
    // This picture is taken without Redraw or Pump in between, so it shows what LoadWorksets
    // itself has put on screen.
    const std::vector<std::uint32_t> loaded = pixels();
    view->Redraw();
    Pump();
    const std::vector<std::uint32_t> anew = pixels();
    // Guards the comparison below: if loading changed nothing visible, the last two pictures would
    // match without proving anything.
    EXPECT_NE(anew, before) << "the loaded workset shows as a row";
    EXPECT_EQ(loaded, anew);
}

// The count in a workset chunk is not enough to end the reading; the end of the chunk has to stop
// it as well.
TEST_F(LevelWorksets, AWorksetsCountStopsAtTheEndOfItsChunk) {
    Qz3dEntity* e = AddEntity("E");
    Reload();
    // Written by hand in the form a saved workset has: name, count, entries, in a chunk of class
    // 1.
    QzStateChunk* sub = CreateQzStateChunk(1);
    sub->StartWrite();
    sub->WriteIdentifier(1005);
    sub->WriteString("Claims More");
    sub->WriteIdentifier(1007);
    // Claims 100000 entries where a single one follows. The reader must stop after E and leave
    // exactly one child.
    sub->WriteInt(100000);
    sub->WriteIdentifier(1004);
    sub->WriteObjectID(e->GetID());
    sub->CloseChunk();
    view->ReadWorksetChunk(sub, view->GetWorksetFolder());
    DeleteQzStateChunk(sub);
    CUIKTreeItem* read = Item(Label(view->GetLevelItem()) + "/Workset/Claims More");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->childCount, 1);
    EXPECT_EQ(Label(read->children[0]), "E");
}

// Interface data is matched to the editor's views by position, so a view without worksets must
// still take up a slot once another view has some.
TEST_F(LevelWorksets, EveryViewKeepsItsPlaceInTheEditorsData) {
    Qz3dEntity* e = AddEntity("E");
    Reload();
    // A second view of the same editor, added to the schematic window and loaded by hand, since
    // the fixture's view is the first one.
    auto* second = static_cast<LevelView*>(editor->CreateView(kLevelViewName));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(GetHost()->GetMainWindow()->GetSchematicWindow()->AddView(editor, second), 0);
    second->LoadLevel();
    {
        // With no worksets in either view the save answers 0 and adds no chunks, not even empty
        // ones.
        QzInterfaceObjectManager* none = CreateQzInterfaceObjectManager();
        EXPECT_EQ(editor->SaveInterfaceData(none), 0) << "no view has worksets";
        EXPECT_EQ(none->GetChunkCount(), 0);
        QzDeleteObject(none);
    }
    second->AddToWorkset(e, second->NewWorkset(second->GetWorksetFolder(), "Tools", 0));
    QzInterfaceObjectManager* data = CreateQzInterfaceObjectManager();
    EXPECT_EQ(editor->SaveInterfaceData(data), 1);
    ASSERT_EQ(data->GetChunkCount(), 2) << "the first view's empty chunk keeps the second in its place";
    // Emptying and refilling the second view drops its Tools workset, so the one found below must
    // come from the saved data.
    second->ClearTree();
    second->LoadLevel();
    EXPECT_EQ(editor->LoadInterfaceData(data), 1);
    const std::string lv = Label(view->GetLevelItem());
    EXPECT_EQ(Item(lv + "/Workset/Tools"), nullptr) << "the first view got the empty chunk";
    CUIKTreeItem* folder = second->GetWorksetFolder();
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->childCount, 1);
    EXPECT_STREQ(static_cast<const char*>(folder->children[0]->text), "Tools");
    QzDeleteObject(data);
}

// ---------------------------------------------------------------- saving

HWND FindInDialog(HWND frame, int id) {
    // Looks among the dialog's own controls first and then one level down, inside each child
    // window, where controls of a nested dialog are found. It goes no deeper and gives null when
    // the id is in neither place.
    if (HWND direct = ::GetDlgItem(frame, id)) return direct;
    for (HWND c = ::GetWindow(frame, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (HWND inner = ::GetDlgItem(c, id)) return inner;
    return nullptr;
}

// Runs a save command whose file dialog is answered with `path` (no
// extension); answers the file type the dialog offered first, and tells
// whether the dialog showed an "Open as read-only" box.
std::string SaveThroughTheDialog(const std::function<void()>& command, const std::string& path,
                                 bool* readOnlyBox = nullptr) {
    std::string filter;
    cdtest::Script steps;
    // The first step answers the file dialog. The second confirms a message box if one comes up,
    // as after a failed save, which would otherwise keep the command from returning.
    steps.steps = {[&](const WinModalState& s) {
                       HWND frame = cdtest::DialogOf(s);
                       HWND readOnly = FindInDialog(frame, chx1);
                       // A box that is missing and one that exists but is hidden both count as not
                       // shown.
                       if (readOnlyBox) *readOnlyBox = readOnly && ::IsWindowVisible(readOnly);
                       // The zeroed buffer stays an empty string if the list has no first entry,
                       // so the caller's comparison of the filter fails cleanly.
                       char text[128] = {};
                       ::SendMessage(::GetDlgItem(frame, cmb1), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                       filter = text;
                       ::SetDlgItemText(frame, edt1, path.c_str());
                       ::SetFocus(::GetDlgItem(frame, edt1));
                       // The key press comes last: path and focus must be in place before Return
                       // closes the dialog.
                       cdtest::Press(VK_RETURN);
                   },
                   [&](const WinModalState& s) {
                       if (s.kind == WinModalKind::MessageBox)
                           ::SendMessage(::GetDlgItem(s.window, IDOK), BM_CLICK, 0, 0);
                   }};
    // The script must be installed before the command runs, because the command does not return
    // until its dialogs have been answered.
    steps.Install();
    command();
    // The steps hold references to locals of this function, so the script is cleared before they
    // go out of scope.
    WinSetModalScript({});
    return filter;
}

// The names of the objects a file holds; empty when it does not load.
std::vector<std::string> NamesIn(const std::string& file) {
    std::vector<std::string> names;
    QzObjectArray* loaded = CreateQzObjectArray();
    // Objects without a name are skipped. An empty result can thus mean a failed load or a file
    // without named objects, so callers also check for a name that must be there.
    if (QzLoad(file.c_str(), nullptr, loaded, 0) == QZ_OK)
        for (int i = 0; i < loaded->GetCount(); ++i)
            if (loaded->PositionFind(i)->GetName()) names.push_back(loaded->PositionFind(i)->GetName());
    DeleteQzObjectArray(loaded);
    std::sort(names.begin(), names.end());
    return names;
}

bool Holds(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(LevelWorksets, ASelectionMixingScriptsAndEntitiesSavesAnObjectFileWithAllOfIt) {
    Qz3dEntity* e = AddEntity("E");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    e->AddScript(script);
    AddEntity("F");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    Select({Item(lv + "/Trans-Place/Frame/E/Walk"), Item(lv + "/Trans-Place/Frame/F")});
    cdtest::TempFolder dir;
    // Drops calls recorded earlier, so the check for an empty list at the end speaks of this save
    // alone.
    services.calls.clear();
    // Starts as true, the value the test does not want, so the check below also fails if the
    // dialog step never ran.
    bool readOnlyBox = true;
    EXPECT_EQ(SaveThroughTheDialog([&] { view->SaveSelection(); }, dir / "mix", &readOnlyBox), "Zelk Files (*.qob)");
    EXPECT_FALSE(readOnlyBox);
    const std::vector<std::string> names = NamesIn(dir / "mix.qob");
    EXPECT_TRUE(Holds(names, "Walk") && Holds(names, "F")) << ::testing::PrintToString(names);
    EXPECT_TRUE(services.calls.empty()) << "no script information for several items";
}

TEST_F(LevelWorksets, ASavedEntityLeavesItsChildrenOut) {
    Qz3dEntity* parent = AddEntity("Parent");
    Qz3dEntity* kid = AddEntity("Kid");
    ASSERT_TRUE(kid->SetParent(parent));
    Reload();
    Select({Item(Label(view->GetLevelItem()) + "/Trans-Place/Frame/Parent")});
    cdtest::TempFolder dir;
    SaveThroughTheDialog([&] { view->SaveSelection(); }, dir / "parent");
    const std::vector<std::string> names = NamesIn(dir / "parent.qob");
    // Besides its own point, this keeps the next check honest: Kid would also be missing from a
    // file that failed to load.
    EXPECT_TRUE(Holds(names, "Parent")) << ::testing::PrintToString(names);
    EXPECT_FALSE(Holds(names, "Kid")) << "the children come along only when selected";
}

TEST_F(LevelWorksets, CancellingTheScriptsInformationWritesNothing) {
    Qz3dEntity* e = AddEntity("E");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    e->AddScript(script);
    Reload();
    Select({Item(Label(view->GetLevelItem()) + "/Trans-Place/Frame/E/Walk")});
    // The script information is asked for after the file dialog has been accepted, so this cancel
    // comes when the path is already chosen.
    services.infoAnswer = IDCANCEL;
    cdtest::TempFolder dir;
    apptest::Listener listener({19, 20});
    SaveThroughTheDialog([&] { view->SaveSelection(); }, dir / "walk");
    // The path reported here already ends in .qsc although the dialog was given "walk" alone, so
    // the extension is added before the information is asked for.
    EXPECT_EQ(services.calls.back(), "info Walk " + (dir / "walk.qsc"));
    EXPECT_FALSE(std::filesystem::exists(dir / "walk.qsc"));
    // A cancelled save sends neither 19 nor 20, so listeners do not see a save begin that never
    // takes place.
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(LevelWorksets, ASelectionOfScriptsSavesAScriptFileAndTheBoxSilencesTheSchematic) {
    Qz3dEntity* e = AddEntity("E");
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    e->AddScript(script);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    struct Case {
        bool tick;
        std::vector<UINT> heard;
    };
    // The tick affects the notifications alone: unticked gives 19 then 20, ticked gives none, and
    // in both passes the file is written and the script information asked for.
    for (const Case& c : {Case{false, {19, 20}}, Case{true, {}}}) {
        // Each pass gets its own folder, so a file left by the first pass cannot satisfy the load
        // check of the second.
        cdtest::TempFolder dir;
        Select({Item(lv + "/Trans-Place/Frame/E/Walk")});
        apptest::Listener listener({19, 20});
        std::string filter;
        cdtest::Script steps;
        steps.steps = {[&](const WinModalState& s) {
            HWND frame = cdtest::DialogOf(s);
            char text[128] = {};
            ::SendMessage(::GetDlgItem(frame, cmb1), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
            filter = text;
            // The box has to be clicked before Return is pressed, while the dialog is still open.
            // This extra click is why the test brings its own steps and does not use
            // SaveThroughTheDialog.
            if (c.tick) ::SendMessage(FindInDialog(frame, IDC_HIDE_SCRIPT), BM_CLICK, 0, 0);
            ::SetDlgItemText(frame, edt1, (dir / "walk").c_str());
            ::SetFocus(::GetDlgItem(frame, edt1));
            cdtest::Press(VK_RETURN);
        }};
        steps.Install();
        view->SaveSelection();
        WinSetModalScript({});
        EXPECT_EQ(filter, "Zelk Scripts (*.qsc)");
        EXPECT_EQ(listener.heard, c.heard) << (c.tick ? "ticked" : "not ticked");
        EXPECT_EQ(services.calls.back(), "info Walk " + (dir / "walk.qsc"));
        QzObjectArray* loaded = CreateQzObjectArray();
        ASSERT_EQ(QzLoad((dir / "walk.qsc").c_str(), nullptr, loaded, 0), 0);
        bool found = false;
        for (int i = 0; i < loaded->GetCount(); ++i)
            found = found || std::string(loaded->PositionFind(i)->GetName()) == "Walk";
        EXPECT_TRUE(found);
        DeleteQzObjectArray(loaded);
    }
}

// Saving the objects of a scene writes the behavioral objects that scene
// references, of the level every behavioral object of the level, between
// notifications 19 and 20.
TEST_F(LevelWorksets, ASceneOrTheLevelSavesTheObjectsItReferences) {
    QzScene* s = AddScene("S");
    Qz3dEntity* in = AddEntity("Inside");
    AddEntity("Outside");
    // Inside belongs to the scene and to the level, Outside to the level alone, so Outside is the
    // object that tells the two saves apart.
    s->AddObjectToScene(in, 1);
    Reload();
    struct Case {
        CUIKTreeItem* item;
        bool outside;
    };
    // For the scene, Inside must be in the file and Outside must not; for the level both must be
    // there.
    for (const Case& c : {Case{tree->FindObjectItem(s->GetID(), nullptr), false}, Case{view->GetLevelItem(), true}}) {
        SCOPED_TRACE(c.outside ? "level" : "scene");
        cdtest::TempFolder dir;
        Select({c.item});
        apptest::Listener listener({19, 20});
        bool readOnlyBox = true;
        SaveThroughTheDialog([&] { view->SaveLevelObjects(); }, dir / "objects", &readOnlyBox);
        EXPECT_FALSE(readOnlyBox);
        EXPECT_EQ(listener.heard, (std::vector<UINT>{19, 20}));
        const std::vector<std::string> names = NamesIn(dir / "objects.qob");
        EXPECT_TRUE(Holds(names, "Inside")) << ::testing::PrintToString(names);
        EXPECT_EQ(Holds(names, "Outside"), c.outside) << ::testing::PrintToString(names);
    }
}

TEST_F(LevelWorksets, AFailedSaveSaysWhyInAMessageBox) {
    Qz3dEntity* e = AddEntity("E");
    Reload();
    // A folder that does not exist and cannot be created under /proc, so saving fails for reasons
    // outside the editor.
    const char* path = "/proc/no-such-folder/e.qob";
    QzObjectArray* alone = CreateQzObjectArray();
    alone->InsertRear(e);
    // Saves the same object to the same path directly to learn which error code this failure
    // gives. The expected text is built from that code and not from a fixed message.
    const QZERROR code = QzSave(path, nullptr, alone, 0xFFFBFFFFu);
    DeleteQzObjectArray(alone);
    ASSERT_NE(code, QZ_OK);
    Select({Item(Label(view->GetLevelItem()) + "/Trans-Place/Frame/E")});
    // Empties the log so that the count of one below covers the boxes of this save alone.
    WinClearMessageBoxLog();
    // The second dialog step presses OK on the warning, which lets SaveSelection return; the box
    // can still be read from the log afterwards.
    SaveThroughTheDialog([&] { view->SaveSelection(); }, "/proc/no-such-folder/e");
    const std::vector<WinMessageBoxRecord> boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string("Save Error:: ") + QzErrorToString(code));
    EXPECT_EQ(boxes[0].caption, "Warning");
}

}  // namespace
