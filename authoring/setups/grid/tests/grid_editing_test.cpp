// The grid setup's naming and list editing: the view names the editor
// accepts, the context label, new layer types and classifications with
// their in-place renames (a type's new name reaching every grid's layer),
// classifications dragged onto the grid and deleted, layers deleted with
// the Delete key.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzScene.h"
#include "GridViewFrame.h"
#include "SetupFixture.h"
#include "setups/grid/GridSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "win/winmodal.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

// Cases make their grids, open one view with OpenView, act on it through messages or direct calls
// to the panel, and then check both the engine's objects and the lists' rows. Some also compare
// the whole view with a kept picture.
class GridEditingTest : public Setup {
protected:
    void SetUp() override {
        // New layer types take random colours: the same ones in every case,
        // whatever ran before it.
        std::srand(1);
        StartSetups();
        // The top window as wide as the view: the whole of it shows.
        top.SetWindowPos(nullptr, 0, 0, 840, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The layout's own window lies under the view: hidden, it paints
        // nothing over it.
        window->GetWnd()->ShowWindow(SW_HIDE);
    }
    void TearDown() override {
        // Clears a script that a case ending early may have left, so that it does not answer the
        // next case's dialogs.
        WinSetModalScript({});
        // FrameGridView leaves the editor to its caller. It is released while the fixture's
        // windows are still up, before the base class takes them down.
        if (gridEditor) gridEditor->Release();
        gridEditor = nullptr;
        Setup::TearDown();
    }
    QzGrid* MakeGrid(const char* name) {
        QzGrid* g = Add(CreateQzGrid(name));
        QzObjectAttributes::SetAttribute(g, "Grid");
        g->SetDimensions(3, 3, 3.0f, 3.0f);
        return g;
    }
    // Call it once in a case: gridEditor holds a single editor, and a second call would lose the
    // first before TearDown could release it. The grid may be null, as in the context case.
    GridSetupView* OpenView(QzGrid* shown) {
        GridSetupView* v = gridtest::FrameGridView(&top, &gridEditor);
        v->GetPanel()->FillFromGrid(shown, -1);
        WinPumpMessages();
        return v;
    }
    // Hands the panel the notification of a key in the list instead of pressing the key, so the
    // case does not depend on which window has the focus.
    static void Key(GridLayerPanel* panel, CUIKEntityListCtrl* list, UINT key) {
        NMKEY k{{list->GetSafeHwnd(), static_cast<UINT_PTR>(list->GetDlgCtrlID()), static_cast<UINT>(-15)}, key, 0};
        panel->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&k));
        WinPumpMessages();
    }
    // Types into the in-place edit of the list and presses Enter.
    static void Rename(CUIKEntityListCtrl* list, const char* text) {
        CUIKLabelEdit* edit = list->GetLabelEdit();
        // A failed assertion leaves this helper but not the case that called it, which goes on to
        // its own checks of the name.
        ASSERT_TRUE(edit && edit->GetSafeHwnd());
        edit->SetWindowText(text);
        edit->SendMessage(WM_CHAR, '\r', 0);
        WinPumpMessages();
    }
    // Finds the first row whose text matches exactly, case included, or null. Cases look a row up
    // again after a change rather than keep the pointer, since the list may have been filled anew.
    static CUIKListRow* RowNamed(CUIKEntityListCtrl* list, const char* name) {
        for (int i = 0; i < list->GetRowCount(); ++i)
            if (std::string(list->GetRow(i)->text) == name) return list->GetRow(i);
        return nullptr;
    }
    // A click of the panel on a cell of a row of one of its lists.
    static void ClickCell(GridLayerPanel* panel, CUIKEntityListCtrl* list, int row, int column, int keys) {
        RECT cell{0, 0, 0, 0};
        list->GetCellRect(list->GetRow(row), column, &cell, FALSE);
        POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        // The cell is given in the list's coordinates, while HandleMouse expects the panel's.
        list->MapWindowPoints(panel, &p, 1);
        panel->HandleMouse(keys, p.x, p.y);
        WinPumpMessages();
    }
    // The whole view as drawn, against the kept picture of that name.
    static ::testing::AssertionResult LooksAsKept(GridSetupView* v, const char* name) {
        // Waiting paints are carried out first, or the picture would show the view before the last
        // change.
        WinPumpMessages();
        return zelktest::MatchesPicture(zelktest::PictureOf(v->GetWindow()->GetWnd()->GetSafeHwnd()),
                                        std::string("authoring/setups/grid/tests/pictures/") + name + ".png");
    }
    GridEditor* gridEditor = nullptr;
};

TEST_F(GridEditingTest, EditorMakesItsViewForNamesAgreeingWithGridSetup) {
    struct Case {
        const char* name;
        bool made;
    } cases[] = {{"Grid Setup", true},   {"Grid", true},        {"", true},
                 {"Grid Setup 2", true}, {"grid setup", false}, {"Sound Setup", false}};
    for (const Case& c : cases) {
        auto* e = static_cast<GridEditor*>(FindEditorConstructor("GridEditor")());
        EXPECT_EQ(e->IsUnique(), 1);
        EXPECT_EQ(e->GetClassID(), UIK_CLASS_GRIDEDITOR);
        CUIKView* v = e->CreateView(c.name);
        EXPECT_EQ(v != nullptr, c.made) << c.name;
        if (v) {
            EXPECT_EQ(v->GetClassID(), UIK_CLASS_GRIDSETUPVIEW);
        }
        e->Release();
    }
}

TEST_F(GridEditingTest, ContextNamesTheLevelOrTheLaunchedScene) {
    // No grid is shown: the label depends on the level and its scene, not on a grid.
    GridSetupView* v = OpenView(nullptr);
    CUIKGraphicItem* label = v->GetWindow()->GetGraphicItem(kIdGridContext);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetBackColor(), 0x000000u);
    EXPECT_EQ(label->GetTextColor(), 0xFFFFFFu) << "white on black";
    EXPECT_EQ(std::string(label->GetItemText()), std::string(level->GetName()));
    QzScene* other = CreateQzScene("Second Scene");
    level->AddScene(other);
    level->LaunchScene(other, 1, 0);
    // The label is read after this notification, which the case sends itself once the scene has
    // been launched.
    app.center->SendNotification(43, nullptr, nullptr);
    EXPECT_EQ(std::string(label->GetItemText()), "Second Scene");
    EXPECT_TRUE(LooksAsKept(v, "grid-second-scene"));
}

TEST_F(GridEditingTest, NewLayerTypeIsRenamedInPlaceAndEveryGridsLayerFollows) {
    QzGridManager* gm = QzGetGridManager();
    QzGrid* a = MakeGrid("A");
    QzGrid* b = MakeGrid("B");
    GridSetupView* v = OpenView(a);
    GridLayerPanel* panel = v->GetPanel();
    panel->SendMessage(WM_COMMAND, kIdGridNewLayerType, 0);
    const int type = gm->GetTypeFromName("NewType");
    // Type 1 is the default one, so a newly registered type must have a higher number.
    ASSERT_GT(type, 1);
    EXPECT_EQ(panel->GetCurrentType(), type);
    CUIKEntityListCtrl* types = panel->GetTypeList();
    ASSERT_NE(RowNamed(types, "NewType"), nullptr);
    EXPECT_TRUE(LooksAsKept(v, "grid-new-type-named-in-place"));
    // Grid B is not shown in the view. Giving it the layer too proves that the rename goes through
    // the scene's grids and not just the one in the panel.
    for (QzGrid* g : {a, b}) g->AddLayer(type, 0);
    Rename(types, "Lava");
    EXPECT_STREQ(gm->GetTypeName(type), "Lava");
    EXPECT_STREQ(a->GetLayer(type)->GetName(), "Lava");
    EXPECT_STREQ(b->GetLayer(type)->GetName(), "Lava");
    EXPECT_NE(RowNamed(types, "Lava"), nullptr);
    EXPECT_TRUE(LooksAsKept(v, "grid-new-type-renamed"));
    // A name another type holds, or none, changes nothing; F2 leaves the
    // default type alone.
    types->SelectRow(RowNamed(types, "Lava"), 1, FALSE);
    // F2 opens the in-place edit on the selected row. The name typed next already belongs to type
    // 1, so the type must still be called "Lava" afterwards.
    Key(panel, types, VK_F2);
    Rename(types, "- default -");
    EXPECT_STREQ(gm->GetTypeName(type), "Lava");
    types->SelectRow(RowNamed(types, "- default -"), 1, FALSE);
    Key(panel, types, VK_F2);
    EXPECT_EQ(panel->GetCurrentType(), 1);
    CUIKLabelEdit* edit = types->GetLabelEdit();
    // No edit, an edit without a window and a hidden edit all count as not renaming.
    EXPECT_FALSE(edit && edit->GetSafeHwnd() && edit->IsWindowVisible());
    // A second "New Layer Type" reuses the type of that name.
    panel->SendMessage(WM_COMMAND, kIdGridNewLayerType, 0);
    // The first type is now "Lava", so "NewType" was free and this press made a new type. The next
    // press finds that name taken and must come back to the same type.
    const int again = panel->GetCurrentType();
    panel->SendMessage(WM_COMMAND, kIdGridNewLayerType, 0);
    EXPECT_EQ(panel->GetCurrentType(), again);
}

TEST_F(GridEditingTest, ClassificationsAreMadeDraggedOntoTheGridAndDeleted) {
    QzGridManager* gm = QzGetGridManager();
    QzAttributeManager* am = QzGetAttributeManager();
    QzGrid* g = MakeGrid("Classed");
    GridSetupView* v = OpenView(g);
    GridLayerPanel* panel = v->GetPanel();
    panel->SendMessage(WM_COMMAND, kIdGridNewClassification, 0);
    const int made = gm->GetClassificationFromName("NewClass");
    // A negative number would mean that no classification has the name.
    ASSERT_GE(made, 0);
    Rename(panel->GetClassList(), "Walkable");
    // A classification is an attribute type: the number found through the grid manager also names
    // it in the attribute manager.
    EXPECT_STREQ(am->GetAttributeNameByType(made), "Walkable");
    CUIKEntityListCtrl* classes = panel->GetClassList();
    classes->SelectRow(RowNamed(classes, "Walkable"), 1, FALSE);
    // The drag is started by a direct call and ended by a button release on the panel. The drop
    // point decides which list receives it, so the target's screen rectangle is first turned into
    // the panel's coordinates.
    panel->BeginDrag(kIdGridClassList);
    RECT target{0, 0, 0, 0};
    panel->GetGridClassList()->GetWindowRect(&target);
    panel->ScreenToClient(&target);
    panel->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((target.left + target.right) / 2, target.bottom - 5));
    WinPumpMessages();
    EXPECT_TRUE(QzObjectAttributes::HasAttribute(g, made));
    CUIKEntityListCtrl* ofGrid = panel->GetGridClassList();
    ASSERT_NE(RowNamed(ofGrid, "Walkable"), nullptr);
    ofGrid->SelectRow(RowNamed(ofGrid, "Walkable"), 1, FALSE);
    Key(panel, ofGrid, VK_DELETE);
    // Delete in the grid's own list takes the attribute off the grid, and the row goes with it.
    EXPECT_FALSE(QzObjectAttributes::HasAttribute(g, made));
    EXPECT_EQ(RowNamed(ofGrid, "Walkable"), nullptr);
}

TEST_F(GridEditingTest, RightClicksOnTheTypeAndClassificationListsOfferTheirMenus) {
    GridSetupView* v = OpenView(MakeGrid("Menus"));
    GridLayerPanel* panel = v->GetPanel();
    // The menus that open while `reach` is done to each of the two lists,
    // near the bottom of an empty part of it.
    auto menusOpened = [panel](const std::function<void(CUIKEntityListCtrl*, RECT)>& reach) {
        int menus = 0;
        // The script counts the menus and nothing else. It refers to the local counter, so it must
        // be cleared before this function returns.
        WinSetModalScript([&menus](const WinModalState& st) -> BOOL {
            if (st.kind == WinModalKind::Menu) ++menus;
            return FALSE;
        });
        // Both lists are reached in one run, so a right click that works on each gives 2.
        for (CUIKEntityListCtrl* list : {panel->GetTypeList(), panel->GetClassList()}) {
            RECT r{0, 0, 0, 0};
            list->GetWindowRect(&r);
            reach(list, r);
        }
        WinSetModalScript({});
        return menus;
    };
    // Clicks on the panel where the lists lie.
    auto menusAfterClicks = [&](int flags) {
        return menusOpened([&](CUIKEntityListCtrl*, RECT r) {
            panel->ScreenToClient(&r);
            panel->HandleMouse(flags, (r.left + r.right) / 2, r.bottom - 5);
        });
    };
    EXPECT_EQ(menusAfterClicks(MK_RBUTTON), 2);
    EXPECT_EQ(menusAfterClicks(MK_LBUTTON), 0);
    // The lists' own click notifications reach the panel the same way: a
    // right click brings the menus, a left click none.
    auto menusAfterNotifications = [&](UINT code) {
        return menusOpened([&](CUIKEntityListCtrl* list, RECT r) {
            ::SetCursorPos((r.left + r.right) / 2, r.bottom - 5);
            // An NMHDR carries no position, so the cursor is first put over the list, at the same
            // spot the clicks above use.
            NMHDR nm{list->GetSafeHwnd(), static_cast<UINT_PTR>(list->GetDlgCtrlID()), code};
            panel->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
        });
    };
    EXPECT_EQ(menusAfterNotifications(static_cast<UINT>(NM_RCLICK)), 2);
    EXPECT_EQ(menusAfterNotifications(static_cast<UINT>(NM_CLICK)), 0);
}

TEST_F(GridEditingTest, TypesDraggedOntoTheLayerListBecomeClearedLayersOnce) {
    QzGridManager* gm = QzGetGridManager();
    const int lava = gm->RegisterType("Lava");
    QzGrid* g = MakeGrid("Dropped");
    GridSetupView* v = OpenView(g);
    GridLayerPanel* panel = v->GetPanel();
    CUIKEntityListCtrl* types = panel->GetTypeList();
    RECT target{0, 0, 0, 0};
    panel->GetLayerList()->GetWindowRect(&target);
    panel->ScreenToClient(&target);
    auto drop = [&] {
        types->SelectRow(RowNamed(types, "- default -"), 1, FALSE);
        // The second selection must keep the first row selected, because both types are expected
        // to arrive with one drag.
        types->SelectRow(RowNamed(types, "Lava"), 1 | 8, FALSE);
        panel->BeginDrag(kIdGridTypeList);
        panel->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((target.left + target.right) / 2, target.bottom - 5));
        WinPumpMessages();
    };
    // The drop falls near the bottom of the layer list, and both types become layers named after
    // their types.
    drop();
    ASSERT_EQ(g->GetLayerCount(), 2);
    for (int type : {1, lava}) {
        QzLayer* layer = g->GetLayer(type);
        ASSERT_NE(layer, nullptr) << type;
        EXPECT_STREQ(layer->GetName(), gm->GetTypeName(type));
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                // Starting at -1 makes the check fail if GetValue writes nothing; starting at 0
                // would let it pass.
                int value = -1;
                layer->GetValue(c, r, &value);
                EXPECT_EQ(value, 0) << type << " " << c << " " << r;
            }
    }
    EXPECT_EQ(panel->GetLayerList()->GetRowCount(), 2);
    drop();
    EXPECT_EQ(g->GetLayerCount(), 2) << "a type the grid has makes no second layer";
}

TEST_F(GridEditingTest, DeleteRemovesTheSelectedLayersAndRebuildsTheTexture) {
    QzGridManager* gm = QzGetGridManager();
    QzGrid* g = MakeGrid("Layers");
    const int second = gm->RegisterType("Second");
    g->AddLayer(1, 0);
    g->AddLayer(second, 0);
    // Gives the grid a mesh before the view opens, so there is a vertex colour to spoil below.
    g->ConstructMeshTexture(0.5f);
    GridSetupView* v = OpenView(g);
    GridLayerPanel* panel = v->GetPanel();
    // The slider runs against the opacity: 25 on it stands for 75 percent, an alpha of 0.75 * 255
    // = 191 after truncation. The spoiled vertex has about 25, so the two cannot be confused.
    panel->GetOpacitySlider()->SetValue(25);
    // Only a texture built again gives the mesh the slider's opacity back.
    g->GetCurrentMesh()->SetVertexColor(0, RGBAFTOCOLOR(1.0f, 1.0f, 1.0f, 0.1f));
    CUIKEntityListCtrl* layers = panel->GetLayerList();
    ASSERT_EQ(layers->GetRowCount(), 2);
    layers->SelectRow(layers->GetRow(0), 1, FALSE);
    layers->SelectRow(layers->GetRow(1), 1 | 8, FALSE);
    Key(panel, layers, VK_DELETE);
    // The mesh must outlive the last layer: the texture is rebuilt even for a grid with no layers
    // left.
    EXPECT_EQ(g->GetLayerCount(), 0);
    EXPECT_EQ(layers->GetRowCount(), 0);
    ASSERT_NE(g->GetCurrentMesh(), nullptr);
    EXPECT_EQ(g->GetCurrentMesh()->GetVertexColor(0) >> 24, 191u) << "built again with the opacity of 75";
}

TEST_F(GridEditingTest, SwatchClickSelectsTheLayerAloneAndTheEyeRebuildsTheTexture) {
    QzGridManager* gm = QzGetGridManager();
    QzGrid* g = MakeGrid("Eyes");
    g->AddLayer(1, 0);
    QzLayer* second = g->AddLayer(gm->RegisterType("Second"), 0);
    g->ConstructMeshTexture(0.5f);
    GridSetupView* v = OpenView(g);
    GridLayerPanel* panel = v->GetPanel();
    panel->GetOpacitySlider()->SetValue(25);
    CUIKEntityListCtrl* layers = panel->GetLayerList();
    ASSERT_EQ(layers->GetRowCount(), 2);
    // The other row is selected first, so the click on the swatch has to replace the selection and
    // not merely add to it.
    layers->SelectRow(layers->GetRow(1), 1, FALSE);
    ClickCell(panel, layers, 0, 1, MK_LBUTTON);
    ASSERT_EQ(layers->GetSelectedCount(), 1);
    EXPECT_EQ(layers->GetFirstSelectedRow(), layers->GetRow(0)) << "the swatch's row alone is painted into";
    EXPECT_TRUE(LooksAsKept(v, "grid-first-layer-selected"));
    // Only a texture built again gives the mesh the slider's opacity back.
    g->GetCurrentMesh()->SetVertexColor(0, RGBAFTOCOLOR(1.0f, 1.0f, 1.0f, 0.1f));
    // Column 2 holds the eye. Row 1 is the second layer, which was visible, so one click hides it
    // and has the texture built again.
    ClickCell(panel, layers, 1, 2, MK_LBUTTON);
    EXPECT_EQ(second->IsVisible(), 0);
    ASSERT_NE(g->GetCurrentMesh(), nullptr);
    EXPECT_EQ(g->GetCurrentMesh()->GetVertexColor(0) >> 24, 191u) << "built again with the opacity of 75";
}

}  // namespace

namespace {

TEST_F(GridEditingTest, GridsComboListsTheScenesGridsAndShowsTheChosenOne) {
    QzGrid* a = MakeGrid("Alpha");
    GridSetupView* v = OpenView(a);
    // The cast gives null if the control is of another class, and the assertion then ends the case
    // before the combo is used.
    auto* combo = dynamic_cast<CUIKComboBox*>(v->GetWindow()->GetControl(kIdGridCombo));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 1);
    EXPECT_EQ(std::string(combo->GetEditText()), "Alpha");
    // A grid made elsewhere (`ObjectCreated`) joins the list; the shown grid stays.
    QzGrid* b = MakeGrid("Beta");
    // The notification's pointer argument carries the object's number itself, not an address,
    // hence the cast through an integer of pointer size.
    app.center->SendNotification(6, nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(b->GetID())));
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(v->GetPanel()->GetGrid(), a);
    // Choosing the second shows it, its size in the texts.
    b->SetDimensions(7, 4, 7.0f, 4.0f);
    // Selecting the entry is followed by the command a user's choice would send, and the view
    // reacts to that. The size of 7 by 4 differs from Alpha's 3 by 3, so the texts show which grid
    // is meant.
    combo->SetCurSel(1);
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(kIdGridCombo, CBN_SELCHANGE), 0);
    EXPECT_EQ(v->GetPanel()->GetGrid(), b);
    EXPECT_EQ(std::string(v->GetInfoText(3)), "7      ");
    EXPECT_EQ(std::string(v->GetInfoText(4)), "4      ");
    EXPECT_TRUE(LooksAsKept(v, "grid-second-grid-chosen"));
    // The shown grid deleted (`ObjectsDeleted`): the scene's first grid is shown.
    QzDestroyObject(b);
    // No object is named in this notification, so the view has to find out for itself that its
    // grid is gone and fall back to Alpha.
    app.center->SendNotification(21, nullptr, nullptr);
    EXPECT_EQ(v->GetPanel()->GetGrid(), a);
    EXPECT_EQ(combo->GetCount(), 1);
}

}  // namespace
