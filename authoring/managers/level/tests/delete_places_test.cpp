// Deleting from the level view: what each branch destroys or only takes
// away, the place question asked once per deletion, and the selection left.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "uikit/UIKStatusBar.h"
#include "win/winmodal.h"
#include "zelk_ids.h"

namespace {

using leveltest::LevelApp;
using LevelDelete = LevelApp;

// Answers every dialog: the place question with the given radio button and
// OK (counting them), every other dialog with OK; message boxes with the
// given button (Yes unless told), or OK when they have none such.
class DialogAnswers {
public:
    explicit DialogAnswers(int placeChoice, int boxAnswer = IDYES) : choice_(placeChoice) {
        WinSetModalScript([this, boxAnswer](const WinModalState& s) -> BOOL {
            if (s.kind == WinModalKind::MessageBox) {
                ++boxes;
                HWND button = ::GetDlgItem(s.window, boxAnswer);
                ::SendMessage(button ? button : ::GetDlgItem(s.window, IDOK), BM_CLICK, 0, 0);
                return TRUE;
            }
            if (s.kind != WinModalKind::Dialog) return FALSE;
            if (::GetDlgItem(s.window, IDC_PLACE_DELETE_ENTITIES)) {
                ++placeDialogs;
                for (int id : {IDC_PLACE_MOVE_ENTITIES, IDC_PLACE_DELETE_ENTITIES})
                    if (::IsDlgButtonChecked(s.window, id) == BST_CHECKED) checkedAtOpen = id;
                ::SendMessage(::GetDlgItem(s.window, choice_), BM_CLICK, 0, 0);
            }
            ::SendMessage(s.window, WM_COMMAND, IDOK, 0);
            return TRUE;
        });
    }
    ~DialogAnswers() { WinSetModalScript({}); }
    int placeDialogs = 0;
    int boxes = 0;
    // The choice the place dialog showed as it opened.
    int checkedAtOpen = 0;

private:
    int choice_;
};

// The height, in the tree's client pixels, of the middle of an item's row.
int RowMiddle(CUIKEntityTreeCtrl* tree, const CUIKTreeItem* item) {
    return item->top + item->height / 2 - tree->GetScrollPosition(SB_VERT);
}

// After a deletion one item is selected: the one whose row now lies at the
// height of the first deleted item's row.
void ExpectSelectedAt(CUIKEntityTreeCtrl* tree, int middle) {
    ASSERT_EQ(tree->GetSelectedCount(), 1);
    const CUIKTreeItem* chosen = tree->GetFirstSelectedItem();
    ASSERT_NE(chosen, nullptr);
    const int top = chosen->top - tree->GetScrollPosition(SB_VERT);
    EXPECT_LE(top, middle) << static_cast<const char*>(chosen->text);
    EXPECT_GT(top + chosen->height, middle) << static_cast<const char*>(chosen->text);
}

TEST_F(LevelDelete, AnObjectLeavesASceneButIsDestroyedFromTheLevelsBranch) {
    QzScene* s = AddScene("S");
    Qz3dEntity* e = AddEntity("E");
    s->AddObjectToScene(e, 1);
    Reload();
    const QZ_ID id = e->GetID();
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES);
    Reveal(Item("S/Entity/Frame/E"));
    tree->CollectShownItems(nullptr);
    Select({Item("S/Entity/Frame/E")});
    const int sceneRow = RowMiddle(tree, Item("S/Entity/Frame/E"));
    view->DeleteSelection();
    Pump();
    ASSERT_NE(QzGetObject(id), nullptr) << "still in the level";
    EXPECT_FALSE(e->IsInScene(s, nullptr));
    EXPECT_EQ(Item("S/Entity/Frame/E"), nullptr);
    ExpectSelectedAt(tree, sceneRow);

    s->AddObjectToScene(e, 1);
    Pump();
    ASSERT_NE(Item("S/Entity/Frame/E"), nullptr);
    const std::string lv = Label(view->GetLevelItem());
    Reveal(Item(lv + "/Trans-Place/Frame/E"));
    tree->CollectShownItems(nullptr);
    Select({Item(lv + "/Trans-Place/Frame/E")});
    const int levelRow = RowMiddle(tree, Item(lv + "/Trans-Place/Frame/E"));
    view->DeleteSelection();
    Pump();
    EXPECT_EQ(QzGetObject(id), nullptr) << "destroyed";
    EXPECT_EQ(Item("S/Entity/Frame/E"), nullptr);
    EXPECT_EQ(Item(lv + "/Trans-Place/Frame/E"), nullptr);
    ExpectSelectedAt(tree, levelRow);
}

// Hears notifications 7 and 21 with the object ids they carry, in order.
class DeletionsHeard : public CUIKNotificationReceiver {
public:
    DeletionsHeard() {
        for (UINT id : {UIKNotify::ObjectDeleting, UIKNotify::ObjectsDeleted})
            theCUIKApp.GetNotificationCenter()->AddObserver(this, id);
    }
    ~DeletionsHeard() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    int ReceiveNotification(CUIKNotification* n) override {
        heard.emplace_back(n->GetNotificationID(), static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData())));
        return 0;
    }
    std::vector<std::pair<UINT, QZ_ID>> heard;
};

// Many objects deleted at once: each is announced before and after it goes,
// in the order of the deletion, each has its line in the log, and the
// status line shows the last one, drawn.
TEST_F(LevelDelete, ManyObjectsAreEachAnnouncedLoggedAndTheLastShown) {
    std::vector<Qz3dEntity*> entities;
    for (int i = 0; i < 40; ++i) entities.push_back(AddEntity(("Box " + std::to_string(100 + i)).c_str()));
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    tree->ClearSelection(FALSE, FALSE);
    for (Qz3dEntity* e : entities) {
        CUIKTreeItem* item = Item(lv + "/Trans-Place/Frame/" + e->GetName());
        ASSERT_NE(item, nullptr) << e->GetName();
        tree->SelectItem(item, 9, FALSE);
    }
    CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
    ASSERT_NE(bar, nullptr);
    RECT pane{};
    bar->GetGraphicItemRect(kStatusMessage, &pane);
    HWND barWindow = bar->GetWnd()->GetSafeHwnd();
    {
        HDC dc = ::GetDC(barWindow);
        const HBRUSH stale = ::CreateSolidBrush(RGB(255, 0, 255));
        ::FillRect(dc, &pane, stale);
        ::DeleteObject(stale);
        ::ReleaseDC(barWindow, dc);
    }
    NewLines();
    DeletionsHeard heard;
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES);
    std::vector<QZ_ID> ids;
    for (Qz3dEntity* e : entities) ids.push_back(e->GetID());
    view->DeleteSelection();

    std::vector<std::string> lines;
    std::vector<std::pair<UINT, QZ_ID>> told;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(QzGetObject(ids[i]), nullptr) << i;
        lines.push_back("Object Deleted : Box " + std::to_string(100 + i));
        told.emplace_back(UIKNotify::ObjectDeleting, ids[i]);
        told.emplace_back(UIKNotify::ObjectsDeleted, ids[i]);
    }
    // The tree lists the selection in its own order: the lines follow it,
    // and each object is announced before and after it goes, in the order
    // of the lines.
    std::vector<std::string> logged = NewLines();
    std::vector<std::string> sortedLogged = logged;
    std::sort(sortedLogged.begin(), sortedLogged.end());
    EXPECT_EQ(sortedLogged, lines);
    std::vector<std::pair<UINT, QZ_ID>> inLineOrder;
    for (const std::string& line : logged) {
        const std::size_t number = std::stoul(line.substr(line.rfind(' ') + 1)) - 100;
        ASSERT_LT(number, ids.size()) << line;
        inLineOrder.emplace_back(UIKNotify::ObjectDeleting, ids[number]);
        inLineOrder.emplace_back(UIKNotify::ObjectsDeleted, ids[number]);
    }
    EXPECT_EQ(heard.heard, inLineOrder);
    std::sort(told.begin(), told.end());
    std::sort(inLineOrder.begin(), inLineOrder.end());
    EXPECT_EQ(inLineOrder, told);
    ASSERT_FALSE(logged.empty());
    CUIKString shown;
    bar->GetGraphicItemText(kStatusMessage, &shown);
    EXPECT_EQ(std::string(static_cast<const char*>(shown)), logged.back());
    // The pane was drawn with it: the stale colour is gone.
    HDC dc = ::GetDC(barWindow);
    const COLORREF corner = ::GetPixel(dc, pane.right - 1, pane.bottom - 1);
    ::ReleaseDC(barWindow, dc);
    EXPECT_NE(corner, RGB(255, 0, 255));
}

TEST_F(LevelDelete, TwoPlacesAskOnceAndTheAnswerDecidesTheirEntities) {
    struct Case {
        int choice;
        bool entitiesKept;
    };
    for (const Case& c : {Case{IDC_PLACE_DELETE_ENTITIES, false}, Case{IDC_PLACE_MOVE_ENTITIES, true}}) {
        QzPlace* p1 = AddPlace("P1");
        QzPlace* p2 = AddPlace("P2");
        Qz3dEntity* a = AddEntity("A");
        Qz3dEntity* b = AddEntity("B");
        p1->AddEntity(a);
        p2->AddEntity(b);
        Reload();
        const std::string lv = Label(view->GetLevelItem());
        const QZ_ID ids[] = {p1->GetID(), p2->GetID(), a->GetID(), b->GetID()};
        Select({Item(lv + "/Place/P1"), Item(lv + "/Place/P2")});
        const int lastChoice = view->GetDeletePlaceEntities() ? IDC_PLACE_DELETE_ENTITIES : IDC_PLACE_MOVE_ENTITIES;
        DialogAnswers answers(c.choice);
        view->DeleteSelection();
        Pump();
        EXPECT_EQ(answers.placeDialogs, 1);
        EXPECT_EQ(answers.checkedAtOpen, lastChoice) << "the dialog opens on the author's last choice";
        EXPECT_EQ(QzGetObject(ids[0]), nullptr);
        EXPECT_EQ(QzGetObject(ids[1]), nullptr);
        EXPECT_EQ(QzGetObject(ids[2]) != nullptr, c.entitiesKept);
        EXPECT_EQ(QzGetObject(ids[3]) != nullptr, c.entitiesKept);
        if (c.entitiesKept) {
            EXPECT_NE(Item(lv + "/Trans-Place/Frame/A"), nullptr);
            EXPECT_NE(Item(lv + "/Trans-Place/Frame/B"), nullptr);
            EXPECT_EQ(a->GetReferencePlace(), nullptr);
        }
        EXPECT_EQ(view->GetDeletePlaceEntities(), c.entitiesKept ? 0 : 1);
        EXPECT_EQ(tree->GetSelectedCount(), 1);
        for (const QZ_ID id : ids)
            if (QzObject* o = QzGetObject(id)) QzDestroyObject(o);
        Pump();
    }
}

TEST_F(LevelDelete, GroupMembersAndWorksetEntriesLeaveWithoutDestruction) {
    Qz3dEntity* a = AddEntity("A");
    QzGroup* g = AddObject(CreateQzGroup("G"));
    g->AddObject(a);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* workset = view->NewWorkset(view->GetWorksetFolder(), "W", 0);
    ASSERT_EQ(view->AddToWorkset(a, workset), 1);
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES);
    Select({Item(lv + "/Trans-Place/Group/G/Objects/A"), Item(lv + "/Workset/W/A")});
    view->DeleteSelection();
    Pump();
    EXPECT_NE(QzGetObject(a->GetID()), nullptr);
    EXPECT_FALSE(a->IsInGroup(g));
    EXPECT_EQ(Item(lv + "/Trans-Place/Group/G/Objects/A"), nullptr);
    EXPECT_EQ(Item(lv + "/Workset/W/A"), nullptr);
    EXPECT_NE(Item(lv + "/Workset/W"), nullptr);

    // A workset inside the folder goes; the folder itself stays.
    Select({Item(lv + "/Workset"), Item(lv + "/Workset/W")});
    view->DeleteSelection();
    EXPECT_EQ(Item(lv + "/Workset/W"), nullptr);
    EXPECT_NE(Item(lv + "/Workset"), nullptr);
    EXPECT_EQ(tree->GetSelectedCount(), 1);
}

// In a scene's branch an object's script and a group's member are not the
// scene's to delete: each is refused with its reason, marked as an error, and
// nothing is destroyed.
TEST_F(LevelDelete, ScriptsAndGroupMembersInASceneSayWhereToDeleteThem) {
    QzScene* s = AddScene("S");
    Qz3dEntity* a = AddEntity("A");
    QzGroup* g = AddObject(CreateQzGroup("G"));
    g->AddObject(a);
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    a->AddScript(script);
    s->AddObjectToScene(g, 1);
    Reload();
    struct Case {
        std::string item;
        std::string line;
    };
    const Case cases[] = {
        {"S/Entity/Frame/A/Walk", "Please delete object Scripts in the level part."},
        {"S/Entity/Group/G/Objects/A", "Cannot remove an entity from a group in a scene, please use level part"},
    };
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES);
    for (const Case& c : cases) {
        CUIKTreeItem* item = Item(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        Select({item});
        NewLines();
        theStatusErrorFlag = 0;
        view->DeleteSelection();
        Pump();
        const std::vector<std::string> lines = NewLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.item;
        EXPECT_EQ(theStatusErrorFlag, 1) << c.item << ": the refusal is marked as an error";
        EXPECT_NE(QzGetObject(script->GetID()), nullptr) << c.item;
        EXPECT_TRUE(a->IsInGroup(g)) << c.item;
    }
}

// A scene's own script is destroyed from the scene's branch.
TEST_F(LevelDelete, AScenesOwnScriptIsDestroyedFromItsBranch) {
    QzScene* s = AddScene("S");
    QzBehavior* script = CreateQzBehavior("Rules");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->AddScript(script);
    Reload();
    const QZ_ID id = script->GetID();
    ASSERT_NE(Item("S/Game Master Scene/Rules"), nullptr);
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES);
    Select({Item("S/Game Master Scene/Rules")});
    view->DeleteSelection();
    Pump();
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(Item("S/Game Master Scene/Rules"), nullptr);
}

// Taking groups with members out of a scene asks once whether their
// members go too; the engine takes a group's members out of the scene with
// it whatever the answer.
TEST_F(LevelDelete, GroupsLeavingASceneAskOnceAboutTheirMembers) {
    QzScene* s = AddScene("S");
    std::vector<QzGroup*> groups;
    std::vector<Qz3dEntity*> members;
    for (const char* name : {"G1", "G2"}) {
        groups.push_back(AddObject(CreateQzGroup(name)));
        members.push_back(AddEntity((std::string(name) + "member").c_str()));
        groups.back()->AddObject(members.back());
        s->AddObjectToScene(groups.back(), 1);
    }
    Reload();
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES, IDNO);
    Reveal(Item("S/Entity/Group/G1"));
    Select({Item("S/Entity/Group/G1"), Item("S/Entity/Group/G2")});
    view->DeleteSelection();
    Pump();
    EXPECT_EQ(answers.boxes, 1);
    for (QzGroup* g : groups) {
        EXPECT_FALSE(g->IsInScene(s, nullptr)) << g->GetName();
        EXPECT_NE(QzGetObject(g->GetID()), nullptr) << g->GetName();
    }
    for (Qz3dEntity* m : members) EXPECT_FALSE(m->IsInScene(s, nullptr)) << m->GetName();
}

TEST_F(LevelDelete, AnEmptyGroupLeavesASceneUnasked) {
    QzScene* s = AddScene("S");
    QzGroup* g = AddObject(CreateQzGroup("Empty"));
    s->AddObjectToScene(g, 1);
    Reload();
    DialogAnswers answers(IDC_PLACE_MOVE_ENTITIES, IDNO);
    Reveal(Item("S/Entity/Group/Empty"));
    Select({Item("S/Entity/Group/Empty")});
    view->DeleteSelection();
    Pump();
    EXPECT_EQ(answers.boxes, 0);
    EXPECT_FALSE(g->IsInScene(s, nullptr));
    EXPECT_NE(QzGetObject(g->GetID()), nullptr);
}

}  // namespace
