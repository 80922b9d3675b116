// The 3D object setup on real entities: titles by class, the object list
// and current mesh panel, the context menu, mesh drops and deletions seen by
// several setups.
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzMesh.h"
#include "SetupFixture.h"
#include "setups/object3d/Object3DSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

class Object3DSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        // The object list is the list control the program makes for a page.
        UseFrameworkListControls();
        // The top window as wide as the setup: the whole page shows.
        top.SetWindowPos(nullptr, 0, 0, 860, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    std::pair<Object3DEditor*, Object3DSetupView*> NewSetup(QzObject* object) {
        Object3DEditor* e = nullptr;
        auto* v = MakeSetup<Object3DEditor, Object3DSetupView>("3DObjectEditor", "3D Object Setup", 860, 360, &e);
        Open(e, object);
        return {e, v};
    }
    static CUIKListCtrl* List(Object3DSetupView* v) { return v->GetObjectList(); }
    static std::vector<std::string> Rows(Object3DSetupView* v) {
        std::vector<std::string> rows;
        CUIKListCtrl* list = List(v);
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            CString text;
            list->GetItemText(&text, i, 0);
            rows.emplace_back(static_cast<const char*>(text));
        }
        return rows;
    }
    static std::string ItemText(CUIKWindow* w, UINT id) {
        CUIKGraphicItem* i = w->GetGraphicItem(id);
        if (!i) return "<none>";
        CUIKString text;
        i->GetText(&text);
        return std::string(static_cast<const char*>(text));
    }
    QzMesh* Mesh(const char* name) { return Add(CubeMesh(name, 1.0f)); }
    // The page as drawn.
    static HWND Drawn(Object3DSetupView* v) {
        WinPumpMessages();
        return v->GetPageWindow()->GetWnd()->GetSafeHwnd();
    }
    static std::string Kept(const char* name) {
        return std::string("authoring/setups/object3d/tests/pictures/") + name + ".png";
    }
};

TEST_F(Object3DSetupTest, TheTitleFollowsTheClass) {
    // The frame and the grid carry a mesh: the title's row, not the mesh
    // count, decides whether the grid's mesh shows.
    Qz3dEntity* frame = Add(CreateQz3dEntity("Pivot"));
    frame->SetFlags(frame->GetFlags() | 0x2);
    frame->SetCurrentMesh(Mesh("Pivot Mesh"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    arm->SetCurrentMesh(Mesh("Arm Mesh"));
    QzGrid* grid = Add(CreateQzGrid("Floor"));
    grid->SetCurrentMesh(Mesh("Floor Mesh"));
    QzCharacter* withMesh = Add(CreateQzCharacter("Giant"));
    withMesh->SetCurrentMesh(Mesh("Giant Mesh"));
    struct Case {
        QzObject* object;
        const char* title;
        bool setAsUnit;
        const char* picture;
    };
    const Case cases[] = {{frame, "Frame Setup", true, "object3d-frame"},
                          {Add(CreateQzCharacter("Hero")), "Character Setup", false, "object3d-character"},
                          {withMesh, "Character Setup", false, "object3d-character-with-mesh"},
                          {arm, "Bodypart Setup", true, "object3d-bodypart-alone"},
                          {grid, "Grid Setup", false, "object3d-grid"},
                          {Cube("Box", 1.0f, WyVector(0, 0, 0)), "3D Object Setup", true, "object3d-box"},
                          {Add(CreateQz3dEntity("Empty")), "3D Object Setup", false, "object3d-empty"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto [e, v] = NewSetup(c.object);
        EXPECT_STREQ(v->GetName(), c.title);
        EXPECT_EQ((v->GetLineFlags() & kLineNoSetAsUnit) == 0, c.setAsUnit);
        EXPECT_WINDOW_PICTURE(Drawn(v), Kept(c.picture));
    }
}

TEST_F(Object3DSetupTest, ListsMeshesWithoutHelpersAndShowsTheCurrentOne) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    QzMesh* helper = Mesh("Helper");
    helper->SetBeObjectFlags(helper->GetBeObjectFlags() | 0x400);
    box->AddMesh(helper);
    auto [e, v] = NewSetup(box);
    CUIKWindow* page = v->GetPageWindow();
    EXPECT_EQ(Rows(v), std::vector<std::string>{"Box (Mesh)"});
    EXPECT_EQ(ItemText(page, kObjMeshName), "Box");
    EXPECT_EQ(ItemText(page, kObjVertexCount), "8");
    EXPECT_EQ(ItemText(page, kObjFaceCount), "12");
    EXPECT_EQ(ItemText(page, kObjMeshType), "Triangle Mode");
    EXPECT_FALSE(page->GetGraphicItem(kObjVertexCount)->IsHidden());
    EXPECT_WINDOW_PICTURE(Drawn(v), Kept("object3d-box-with-helper"));
    box->SetCurrentMesh(helper, 0);
    v->UpdateCurrentMeshPanel();
    EXPECT_EQ(ItemText(page, kObjMeshName), "None") << "a helper is never shown";
    EXPECT_TRUE(page->GetGraphicItem(kObjVertexCount)->IsHidden());
    EXPECT_WINDOW_PICTURE(Drawn(v), Kept("object3d-helper-current"));
}

TEST_F(Object3DSetupTest, ACharacterListsItsBodyPartsWide) {
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    hero->AddBodyPart(arm);
    auto [e, v] = NewSetup(hero);
    CUIKWindow* page = v->GetPageWindow();
    EXPECT_EQ(Rows(v), std::vector<std::string>{"Arm (BodyPart)"});
    EXPECT_EQ(ItemText(page, kObjListLabel), "Character Bodyparts");
    EXPECT_EQ(page->GetGraphicItem(kObjList)->GetRect().right, 420);
    EXPECT_TRUE(page->GetGraphicItem(kObjMeshLabel)->IsHidden());
    EXPECT_EQ(Object3DSetupView::GetLastShownClass(), 40);
    EXPECT_WINDOW_PICTURE(Drawn(v), Kept("object3d-character-bodyparts"));
    // The body part's own setup names its character.
    auto [pe, pv] = NewSetup(arm);
    EXPECT_EQ(ItemText(pv->GetPageWindow(), kObjCharacterName), "Hero");
    EXPECT_FALSE(pv->GetPageWindow()->GetControl(kObjShowCharacter)->IsHidden());
    EXPECT_WINDOW_PICTURE(Drawn(pv), Kept("object3d-bodypart-of-character"));
}

TEST_F(Object3DSetupTest, TheRemoveItemCountsTheMeshesAndIsGrayedWhilePlaying) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    box->AddMesh(Mesh("Second"));
    auto [e, v] = NewSetup(box);
    CUIKListCtrl* list = List(v);
    ASSERT_EQ(list->GetItemCount(), 2);
    struct Case {
        int selected;
        int authoring;
        const char* text;
        bool grayed;
    };
    const Case cases[] = {{0, 1, "Remove Mesh", true},
                          {1, 1, "Remove Mesh", false},
                          {2, 1, "Remove Meshes", false},
                          {2, 0, "Remove Meshes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.authoring);
        // The mode first: its change refreshes the setups, and their lists.
        editor->SetAuthoringMode(c.authoring);
        list = List(v);
        list->DeselectAll();
        for (int i = 0; i < c.selected; ++i) list->SetItemSelected(i, TRUE);
        v->BuildContextMenu();
        HMENU menu = v->GetMenu()->GetMenu()->GetSafeHmenu();
        char text[64] = {};
        ::GetMenuString(menu, kObjRemoveMeshes, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ((::GetMenuState(menu, kObjRemoveMeshes, MF_BYCOMMAND) & MF_GRAYED) != 0, c.grayed);
        EXPECT_EQ((::GetMenuState(menu, kObjShowSetup, MF_BYCOMMAND) & MF_GRAYED) != 0, c.selected != 1);
    }
    editor->SetAuthoringMode(1);
}

TEST_F(Object3DSetupTest, RemovingMeshesOnlyWhileAuthoringAndTheLastHidesSetAsUnit) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    auto [e, v] = NewSetup(box);
    int width = 0, height = 0;
    v->GetPageSize(0, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 270);
    EXPECT_EQ(v->GetLineFlags() & kLineNoSetAsUnit, 0u);
    CWnd* page = v->GetPageWindow()->GetWnd();
    for (int authoring : {0, 1}) {
        SCOPED_TRACE(authoring);
        editor->SetAuthoringMode(authoring);
        CUIKListCtrl* list = List(v);
        ASSERT_EQ(list->GetItemCount(), 1);
        list->SetItemSelected(0, TRUE);
        page->SendMessage(WM_COMMAND, kObjRemoveMeshes, 0);
        EXPECT_EQ(box->GetMeshCount(), authoring ? 0 : 1);
    }
    EXPECT_EQ(List(v)->GetItemCount(), 0);
    EXPECT_NE(v->GetLineFlags() & kLineNoSetAsUnit, 0u);
}

// "Set As Current" makes the one selected mesh the entity's current mesh,
// and the panel names it.
TEST_F(Object3DSetupTest, SetAsCurrentMakesTheSelectedMeshCurrent) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    QzMesh* second = Mesh("Second");
    box->AddMesh(second);
    auto [e, v] = NewSetup(box);
    ASSERT_NE(box->GetCurrentMesh(), second);
    CUIKListCtrl* list = List(v);
    const int row = list->FindItem(second->GetID());
    ASSERT_GE(row, 0);
    list->SetItemSelected(row, TRUE);
    v->GetPageWindow()->GetWnd()->SendMessage(WM_COMMAND, kObjSetCurrent, 0);
    EXPECT_EQ(box->GetCurrentMesh(), second);
    EXPECT_EQ(ItemText(v->GetPageWindow(), kObjMeshName), "Second");
    EXPECT_WINDOW_PICTURE(Drawn(v), Kept("object3d-second-mesh-current"));
}

// The list's menu for an entity: three commands between two separators,
// none a sub-menu.
TEST_F(Object3DSetupTest, TheMenuHoldsItsThreeCommandsInOrder) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    auto [e, v] = NewSetup(box);
    List(v)->SetItemSelected(0, TRUE);
    v->BuildContextMenu();
    HMENU menu = v->GetMenu()->GetMenu()->GetSafeHmenu();
    struct Row {
        const char* text;
        UINT id;  // 0 a separator
    };
    const Row rows[] = {{"Show Mesh Setup", kObjShowSetup},
                        {"", 0},
                        {"Set As Current", kObjSetCurrent},
                        {"", 0},
                        {"Remove Mesh", kObjRemoveMeshes}};
    ASSERT_EQ(::GetMenuItemCount(menu), 5);
    for (int at = 0; at < 5; ++at) {
        SCOPED_TRACE(at);
        char text[64] = {};
        ::GetMenuString(menu, static_cast<UINT>(at), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, rows[at].text);
        EXPECT_EQ(::GetMenuItemID(menu, at), rows[at].id) << "a command, not a sub-menu";
        EXPECT_EQ(::GetMenuState(menu, static_cast<UINT>(at), MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED), 0u);
    }
}

// The Delete key removes the selected meshes, one or more, but only while
// authoring and only when the list has the keyboard focus.
TEST_F(Object3DSetupTest, TheDeleteKeyInTheListRemovesTheSelectedMeshes) {
    struct Case {
        int selected;
        bool focus;
        int authoring;
        int left;  // of three meshes
    };
    const Case cases[] = {{1, true, 1, 2}, {2, true, 1, 1}, {1, false, 1, 3}, {1, true, 0, 3}, {0, true, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.focus << " " << c.authoring);
        Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
        box->AddMesh(Mesh("Second"));
        box->AddMesh(Mesh("Third"));
        auto [e, v] = NewSetup(box);
        editor->SetAuthoringMode(c.authoring);
        CUIKListCtrl* list = List(v);
        ASSERT_EQ(list->GetItemCount(), 3);
        list->DeselectAll();
        for (int i = 0; i < c.selected; ++i) list->SetItemSelected(i, TRUE);
        if (c.focus)
            list->GetWindow()->SetFocus();
        else
            v->GetPageWindow()->GetWnd()->SetFocus();
        WinInjectKey(VK_DELETE, true);
        WinInjectKey(VK_DELETE, false);
        WinPumpMessages();
        EXPECT_EQ(box->GetMeshCount(), c.left);
        EXPECT_EQ(static_cast<int>(Rows(v).size()), c.left);
        editor->SetAuthoringMode(1);
    }
}

// Changing the edited object leaves no trace of the character line or of the
// frame of a character's wide list: the page shows its plain back colour there.
TEST_F(Object3DSetupTest, AnotherObjectLeavesNoTraceOfTheCharacterLines) {
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    hero->AddBodyPart(arm);
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    auto [e, v] = NewSetup(hero);
    CWnd* page = v->GetPageWindow()->GetWnd();
    const std::uint32_t back = 0xC8C8C8;
    struct Case {
        QzObject* from;
        RECT area;  // of the page, plain afterwards (the top window shows the page up to x 564)
    };
    const Case cases[] = {{hero, RECT{411, 129, 420, 260}}, {arm, RECT{420, 108, 560, 135}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from == hero ? "from the character" : "from the body part");
        Open(e, c.from);
        page->UpdateWindow();
        WinPumpMessages();
        int marked = 0;
        for (int y = c.area.top; y < c.area.bottom; ++y)
            for (int x = c.area.left; x < c.area.right; ++x) marked += Pixel(page, x, y) != back;
        ASSERT_GT(marked, 0) << "the area shows something first";
        Open(e, box);
        page->UpdateWindow();
        WinPumpMessages();
        int left = 0;
        for (int y = c.area.top; y < c.area.bottom; ++y)
            for (int x = c.area.left; x < c.area.right; ++x) left += Pixel(page, x, y) != back;
        EXPECT_EQ(left, 0);
    }
}

TEST_F(Object3DSetupTest, AFirstDroppedMeshBecomesCurrent) {
    Qz3dEntity* empty = Add(CreateQz3dEntity("Empty"));
    auto [e, v] = NewSetup(empty);
    QzMesh* mesh = Mesh("Dropped");
    for (int drop = 0; drop < 2; ++drop) {
        SCOPED_TRACE(drop);
        auto* set = new CUIKEntitySet;
        set->AddObject(mesh);
        v->DropSet(set);
        EXPECT_EQ(empty->GetCurrentMesh(), mesh);
        EXPECT_EQ(Rows(v), std::vector<std::string>{"Dropped (Mesh)"}) << "a second drop adds no second row";
    }
    EXPECT_EQ(ItemText(v->GetPageWindow(), kObjMeshName), "Dropped");
    // A set dragged from the view itself is not taken.
    auto* own = new CUIKEntitySet;
    own->AddObject(Mesh("Own"));
    own->SetSource(v);
    v->DropSet(own);
    EXPECT_EQ(empty->GetMeshCount(), 1);
}

TEST_F(Object3DSetupTest, AMeshDeletedElsewhereLeavesEveryListOnceGone) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    QzMesh* doomed = Mesh("Doomed");
    box->AddMesh(doomed);
    auto [first, firstView] = NewSetup(box);
    auto [second, secondView] = NewSetup(box);
    ASSERT_EQ(Rows(firstView).size(), 2u);
    const QZ_ID id = doomed->GetID();
    app.center->SendNotification(7, nullptr, IdData(id));
    EXPECT_EQ(Rows(firstView).size(), 2u) << "nothing before the deletion is done";
    EXPECT_EQ(first->GetPendingListEntry(), id);
    QzDestroyObject(id);
    app.center->SendNotification(21, nullptr, IdData(id));
    EXPECT_EQ(Rows(firstView), std::vector<std::string>{"Box (Mesh)"});
    EXPECT_EQ(Rows(secondView), std::vector<std::string>{"Box (Mesh)"}) << "each setup remembers the doomed id itself";
    EXPECT_EQ(first->GetPendingListEntry(), 0u);
    EXPECT_EQ(second->GetPendingListEntry(), 0u);
    // An unlisted object changes nothing.
    QzMesh* stray = Mesh("Stray");
    app.center->SendNotification(7, nullptr, IdData(stray->GetID()));
    EXPECT_EQ(first->GetPendingListEntry(), 0u);
}

// Which deletions each kind of setup follows: a character loses a body part
// from its list, a body part a mesh (and its mesh panel follows), and a body
// part whose own character goes refreshes its page once the character is
// gone; another character is none of its business.
TEST_F(Object3DSetupTest, DeletionsFollowedByEachKindOfSetup) {
    struct Case {
        const char* what;
        bool editCharacter;  // else the body part
        int doomed;          // 0 a body part, 1 a mesh, 2 the character, 3 another character
        bool pendingEntry;   // the id waits for its deletion as a list entry
        bool pendingCharacter;
        std::vector<std::string> rows;  // after the deletion
        const char* characterName;      // after the deletion; null: not looked at
    };
    const Case cases[] = {
        {"character loses a body part", true, 0, true, false, {"Arm (BodyPart)"}, nullptr},
        {"body part loses a mesh", false, 1, true, false, {"Arm Mesh (Mesh)"}, nullptr},
        {"body part loses its character", false, 2, false, true, {"Arm Mesh (Mesh)", "Spare (Mesh)"}, ""},
        {"another character goes", false, 3, false, false, {"Arm Mesh (Mesh)", "Spare (Mesh)"}, "Hero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzCharacter* hero = Add(CreateQzCharacter("Hero"));
        QzCharacter* other = Add(CreateQzCharacter("Other"));
        QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
        QzBodyPart* leg = Add(CreateQzBodyPart("Leg"));
        hero->AddBodyPart(arm);
        hero->AddBodyPart(leg);
        arm->SetCurrentMesh(Mesh("Arm Mesh"));
        QzMesh* spare = Mesh("Spare");
        arm->AddMesh(spare);
        arm->SetCurrentMesh(spare, 0);
        auto [e, v] = NewSetup(c.editCharacter ? static_cast<QzObject*>(hero) : arm);
        ASSERT_EQ(Rows(v).size(), 2u);
        CUIKWindow* page = v->GetPageWindow();
        if (!c.editCharacter) {
            ASSERT_EQ(ItemText(page, kObjMeshName), "Spare");
        }
        QzObject* doomed[] = {leg, spare, hero, other};
        const QZ_ID id = doomed[c.doomed]->GetID();
        app.center->SendNotification(7, nullptr, IdData(id));
        EXPECT_EQ(e->GetPendingListEntry(), c.pendingEntry ? id : 0u);
        EXPECT_EQ(e->GetPendingCharacter(), c.pendingCharacter ? id : 0u);
        if (c.doomed == 2) hero->RemoveBodyPart(arm);
        QzDestroyObject(id);
        app.center->SendNotification(21, nullptr, IdData(id));
        EXPECT_EQ(Rows(v), c.rows);
        EXPECT_EQ(e->GetPendingListEntry(), 0u);
        EXPECT_EQ(e->GetPendingCharacter(), 0u);
        if (c.doomed == 1) {
            EXPECT_NE(ItemText(page, kObjMeshName), "Spare") << "the mesh panel follows";
        }
        if (c.characterName) {
            EXPECT_EQ(ItemText(page, kObjCharacterName), c.characterName);
        }
    }
}

// A renamed object shows its new name where the setup shows it: a body
// part's character line, the body part's meshes and its mesh panel, a
// character's body parts, an entity's meshes.
TEST_F(Object3DSetupTest, RenamesReachEveryPlaceTheNameShows) {
    struct Case {
        const char* what;
        int edited;   // 0 the body part, 1 the character, 2 the box
        int renamed;  // 0 the character, 1 the body part's mesh, 2 the body part, 3 the box's mesh
        std::vector<std::string> rows;
        const char* meshName;       // null: not looked at
        const char* characterName;  // null: not looked at
    };
    const Case cases[] = {
        {"body part, its character", 0, 0, {"Arm Mesh (Mesh)"}, nullptr, "Renamed"},
        {"body part, its mesh", 0, 1, {"Renamed (Mesh)"}, "Renamed", nullptr},
        {"character, its body part", 1, 2, {"Renamed (BodyPart)"}, nullptr, nullptr},
        {"box, its mesh", 2, 3, {"Renamed (Mesh)"}, "Renamed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzCharacter* hero = Add(CreateQzCharacter("Hero"));
        QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
        hero->AddBodyPart(arm);
        QzMesh* armMesh = Mesh("Arm Mesh");
        arm->SetCurrentMesh(armMesh);
        Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
        QzObject* edited[] = {arm, hero, box};
        QzObject* renamed[] = {hero, armMesh, arm, box->GetCurrentMesh()};
        auto [e, v] = NewSetup(edited[c.edited]);
        renamed[c.renamed]->SetName("Renamed");
        app.center->SendNotification(10, nullptr, IdData(renamed[c.renamed]->GetID()));
        EXPECT_EQ(Rows(v), c.rows);
        CUIKWindow* page = v->GetPageWindow();
        if (c.meshName) {
            EXPECT_EQ(ItemText(page, kObjMeshName), c.meshName);
        }
        if (c.characterName) {
            EXPECT_EQ(ItemText(page, kObjCharacterName), c.characterName);
        }
    }
}

}  // namespace
