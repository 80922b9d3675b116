// The mesh setup on real meshes: the display options, the two information
// boxes, the channel list (drops, eye cells, blend combo, removal, a header
// sort), the usage lists and the deletions the editors hear of.
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCharacter.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "host/PreviewBitmaps.h"
#include "uikit/UIKButton.h"
#include "setups/mesh/MeshSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winmodal.h"

using namespace setuptest;

namespace {

// Each test builds meshes in a real scene, opens the setup on them and drives it through the
// messages the page would get, then checks both the mesh and what the page shows. The helpers
// below hide the message plumbing.
class MeshSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        UseFrameworkListControls();
    }
    struct Opened {
        MeshEditor* editor;
        MeshSetupView* view;
    };
    // Each call makes an editor and view of its own, even for the same mesh, so two calls give two
    // setups open at once. The editor is given its mesh after the view exists.
    Opened OpenMesh(QzMesh* mesh) {
        MeshEditor* e = nullptr;
        auto* v = MakeSetup<MeshEditor, MeshSetupView>("MeshEditor", "Mesh Setup", 900, 380, &e);
        Open(e, mesh);
        return {e, v};
    }
    // A box mesh from (-1, -2, -3) to (1, 2, 3).
    QzMesh* BoxMesh(const char* name) {
        QzMesh* mesh = Add(CubeMesh(name, 1.0f));
        for (int i = 0; i < 8; ++i) {
            // The low three bits of the index choose the signs of x, y and z. Index 5, binary 101,
            // gives (1, -2, 3).
            WyVector p((i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : -2.0f, (i & 4) ? 3.0f : -3.0f);
            mesh->SetVertexPosition(i, &p);
        }
        // Tells the mesh that its vertices moved, so that its box, radius and barycenter follow
        // the new corners.
        mesh->VertexMove();
        return mesh;
    }
    QzMaterial* Material(const char* name) { return Add(CreateQzMaterial(const_cast<char*>(name))); }
    static std::string ItemText(CUIKWindow* w, UINT id) {
        CUIKGraphicItem* item = w->GetGraphicItem(id);
        // A missing item yields a text that no value has, so the comparison fails readably instead
        // of crashing.
        if (!item) return "<none>";
        CUIKString s;
        item->GetText(&s);
        return static_cast<const char*>(s);
    }
    // Puts the cursor over a cell of a row (column 0: the row's own).
    static void CursorOn(CUIKEntityListCtrl* list, CUIKListRow* row, int column) {
        // Clicks carry no position in their notification, so the cell is chosen by the cursor
        // alone. Column 1 is the eye, 2 the source blend and 3 the destination blend. The cell's
        // rectangle is in client coordinates and has to be turned into screen ones.
        RECT r{0, 0, 0, 0};
        list->GetCellRect(row, column, &r, FALSE);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        list->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
    }
    // Enters by HandleViewEvent, so the base class and the guards for layout and mesh are part of
    // what is tested. The result is the view's own answer.
    static LRESULT Notify(MeshSetupView* v, UINT control, int code) {
        NMHDR nm{nullptr, control, static_cast<UINT>(code)};
        return v->HandleViewEvent(v, v->GetWindow(), WM_NOTIFY, control, reinterpret_cast<LPARAM>(&nm));
    }
    // The cursor decides whether a drop counts: 20 across and 30 down lies inside the list, while
    // 40 to the left lies outside. The set is handed over to DropSet and not released here.
    static int DropOn(MeshSetupView* v, std::initializer_list<QzObject*> objects, bool overList = true) {
        RECT r{0, 0, 0, 0};
        v->GetChannelList()->GetWindowRect(&r);
        if (overList)
            ::SetCursorPos(r.left + 20, r.top + 30);
        else
            ::SetCursorPos(r.left - 40, r.top + 30);
        auto* set = new CUIKEntitySet;
        for (QzObject* o : objects) set->AddObject(o);
        return v->DropSet(set);
    }
    // Lists names in the order shown, which after a sort differs from the order of the channels.
    static std::vector<std::string> Rows(CUIKEntityListCtrl* list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list->GetRowCount(); ++i) {
            QzObject* o = QzGetObject(list->GetRow(i)->object);
            rows.emplace_back(o ? o->GetName() : "?");
        }
        return rows;
    }
    static std::vector<std::string> Items(CUIKListCtrl* list) {
        std::vector<std::string> items;
        // The null check makes a failed cast at the call read as an empty list.
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            CString text;
            list->GetItemText(&text, i, 0);
            items.emplace_back(static_cast<const char*>(text));
        }
        return items;
    }
};

// Checks the way from page to mesh and back: a choice writes the mesh and redraws the views, and a
// refresh brings a mesh changed by code back into the controls.
TEST_F(MeshSetupTest, TheDisplayOptionsWriteTheMesh) {
    QzMesh* mesh = BoxMesh("Box");
    auto [e, v] = OpenMesh(mesh);
    CUIKWindow* page = v->GetPageWindow();
    // Each case expects both modes, so it also proves that changing one option leaves the other
    // alone.
    struct Case {
        UINT id;
        int index, wrap, lit;
    };
    // The first two cases expect a lit mode of 1 without setting it, so the start value has to be
    // certain.
    ASSERT_EQ(mesh->GetLitMode(), WYMESH_LITMODE_LIT);
    // The cases build on each other: wrap goes to 3, then to 1, and stays 1 while the lit mode
    // goes to 0 and back to 1.
    const Case cases[] = {{kMeshWrap, 3, 3, 1}, {kMeshWrap, 1, 1, 1}, {kMeshLit, 0, 1, 0}, {kMeshLit, 1, 1, 1}};
    // Each option changed shows in the layout views at once.
    RecordingLayout layout;
    for (const Case& c : cases) {
        // The count is read anew before each choice, so each one has to cause a redraw of its own.
        const int redraws = layout.redraws;
        Choose(page, c.id, c.index);
        EXPECT_EQ(mesh->GetWrapMode(), c.wrap) << c.id << " " << c.index;
        EXPECT_EQ(mesh->GetLitMode(), c.lit) << c.id << " " << c.index;
        EXPECT_GT(layout.redraws, redraws) << c.id << " " << c.index;
    }
    if (auto* box = dynamic_cast<CUIKButton*>(page->GetControl(kMeshVisible)); box && box->GetWinButton()) {
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(box->GetWinButton()->GetBitmapID(state));
        EXPECT_EQ(pictures, (std::vector<UINT>{609, 611, 610, 612, 609})) << "ticked at check state 0";
    } else {
        ADD_FAILURE() << "no Visible box";
    }
    // The test does not assume that a new mesh is visible; it compares with whatever it finds
    // here.
    const std::uint32_t shown = mesh->IsVisible();
    for (int click = 1; click <= 2; ++click) {
        const int redraws = layout.redraws;
        Click(page, kMeshVisible);
        EXPECT_GT(layout.redraws, redraws) << click;
        // The first click must turn the starting state round, and the second must restore it.
        EXPECT_EQ(mesh->IsVisible() != 0, click == 2 ? shown != 0 : shown == 0);
        EXPECT_EQ(Check(page, kMeshVisible), mesh->IsVisible() ? 0 : 1) << "crossed exactly while visible";
    }
    // The box follows the mesh, not its own last state: after the mesh was
    // shown or hidden elsewhere, a click leaves the box telling the truth.
    mesh->Show(mesh->IsVisible() ? 0 : 1);
    // Two clicks brought the mesh back to its starting state and the line above turned it round
    // without telling the box, so this click must end at the start again.
    Click(page, kMeshVisible);
    EXPECT_EQ(mesh->IsVisible() != 0, shown != 0);
    EXPECT_EQ(Check(page, kMeshVisible), shown ? 0 : 1) << "after a change made elsewhere";
    mesh->SetWrapMode(static_cast<WYTEXTURE_WRAPMODE>(2));
    mesh->SetLitMode(WYMESH_PRELITMODE);
    // Nothing announces the two changes above, so the combos follow only through this refresh.
    v->RefreshValues();
    EXPECT_EQ(dynamic_cast<CUIKComboBox*>(page->GetControl(kMeshWrap))->GetCurSel(), 2);
    EXPECT_EQ(dynamic_cast<CUIKComboBox*>(page->GetControl(kMeshLit))->GetCurSel(), 0);
    Commit(page, kMeshPickWidth, "12");
    EXPECT_EQ(mesh->GetLinesPickWidth(), 12);
    // Text without a number ends as 0, not as the 12 set before.
    Commit(page, kMeshPickWidth, "wide");
    EXPECT_EQ(mesh->GetLinesPickWidth(), 0);
}

// The channel list is a control of the page, in its place under "Channels",
// not a window of its own.
TEST_F(MeshSetupTest, TheChannelListLiesOnThePageUnderItsLabel) {
    auto [e, v] = OpenMesh(BoxMesh("Box"));
    CUIKEntityListCtrl* list = v->GetChannelList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(v->GetPageWindow(), nullptr);
    HWND page = v->GetPageWindow()->GetWnd()->GetSafeHwnd();
    HWND own = list->GetSafeHwnd();
    // The style alone would not prove the placement, so the real parent window is compared as
    // well.
    EXPECT_TRUE(::GetWindowLong(own, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(::GetAncestor(own, GA_PARENT), page);
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(own, &r);
    POINT corner{r.left, r.top};
    ::ScreenToClient(page, &corner);
    // The corner is the one BuildLines gives the list's rectangle, measured here in the page's
    // client coordinates.
    EXPECT_EQ(corner.x, 225);
    EXPECT_EQ(corner.y, 150);
    // Framed by a one-pixel border round its rows.
    RECT inside{0, 0, 0, 0};
    ::GetClientRect(own, &inside);
    // One pixel on either side makes two in each direction.
    EXPECT_EQ(inside.right, r.right - r.left - 2);
    EXPECT_EQ(inside.bottom, r.bottom - r.top - 2);
}

// Both usage lists stand on black.
TEST_F(MeshSetupTest, TheUsageListsStandOnBlack) {
    auto [e, v] = OpenMesh(BoxMesh("Box"));
    for (UINT id : {kMeshUsedBy, kMeshMaterialsUsed}) {
        // The colour is read from the page's graphic item, where UsageList sets it, and not from
        // the list control.
        CUIKGraphicItem* item = v->GetPageWindow()->GetGraphicItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetBackColor(), 0x000000u) << id;
    }
}

// Closing the view closes its page and the page's parent: their windows are
// gone.
TEST_F(MeshSetupTest, ClosingTheViewClosesItsPage) {
    auto [e, v] = OpenMesh(BoxMesh("Box"));
    ASSERT_NE(v->GetPageWindow(), nullptr);
    // The handle is kept beforehand because the view has no page to ask once it is closed.
    const HWND page = v->GetPageWindow()->GetWnd()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(page));
    v->CloseView();
    // Lets messages still waiting be handled before the window is looked for.
    WinPumpMessages();
    EXPECT_FALSE(::IsWindow(page));
    EXPECT_EQ(v->GetPageWindow(), nullptr);
}

// Follows one mesh through opening, refresh and full repaint, then a line mesh through the same,
// and at last switches that one out of line mode. The pictures tell whether the rows that share a
// place replace each other cleanly.
TEST_F(MeshSetupTest, TheInfoBoxesShowTheMeshByItsMode) {
    QzMesh* box = BoxMesh("Box");
    auto [e, v] = OpenMesh(box);
    CUIKWindow* page = v->GetPageWindow();
    struct Row {
        UINT id;
        const char* text;
    };
    // The box has 8 corners and 6 sides of 2 triangles, which makes 12 faces. Its radius is the
    // distance from the centre to a corner, the square root of 14.
    const Row rows[] = {{kMeshVertices, "8"},
                        {kMeshFaces, "12"},
                        {kMeshChannels, "0"},
                        {kMeshType, "Triangle Mode"},
                        {kMeshMin, "Min: -1.00 -2.00 -3.00"},
                        {kMeshMax, "Max: 1.00 2.00 3.00"},
                        {kMeshBarycenter, "0.00 0.00 0.00"},
                        {kMeshRadius, "3.74"}};
    for (const Row& r : rows) EXPECT_EQ(ItemText(page, r.id), r.text) << r.id;
    EXPECT_SETUP_PICTURE(v->GetWindow(), "mesh/tests/pictures/mesh-page-triangles.png");
    // The "Mesh Info" box is painted afresh under its texts: nothing drawn
    // there before shows through. The same for the "Geometry Info" box.
    HWND pageWnd = page->GetWnd()->GetSafeHwnd();
    HDC dc = ::GetDC(pageWnd);
    // These are the coordinates of "Mesh Info Box" in BuildLines, and the next rectangle is that
    // of "Geometry Box"; if the layout moves, they have to move too.
    RECT stale{240, 30, 400, 110};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &stale, red);
    const RECT staleGeometry{440, 30, 640, 110};
    ::FillRect(dc, &staleGeometry, red);
    ::DeleteObject(red);
    // Both probes lie at height 105, below the last row of text, which ends at 92. No label or
    // value can cover them, so only the wipe can change their colour. This check makes sure the
    // red really arrived.
    ASSERT_EQ(::GetPixel(dc, 395, 105), RGB(255, 0, 0));
    ASSERT_EQ(::GetPixel(dc, 635, 105), RGB(255, 0, 0));
    v->RefreshValues();
    // 200 in each channel is the page's light colour, 0xC8C8C8.
    EXPECT_EQ(::GetPixel(dc, 395, 105), RGB(200, 200, 200));
    EXPECT_EQ(::GetPixel(dc, 635, 105), RGB(200, 200, 200)) << "the Geometry Info box";
    // The refresh wipes the pick-width row of a triangle mesh, which still
    // shows its "Lit Mode" row as a whole repaint draws it.
    const char* options = "authoring/setups/mesh/tests/pictures/mesh-options-triangles.png";
    // Taking the picture may change the window's size: a new context after it.
    ::ReleaseDC(pageWnd, dc);
    EXPECT_TRUE(zelktest::MatchesPicture(PictureOfSetup(page).Crop(20, 25, 215, 115), options));
    dc = ::GetDC(pageWnd);
    // And its labels and values are drawn at once: a full repaint changes
    // nothing there.
    auto boxPixels = [&] {
        std::vector<COLORREF> pixels;
        for (int y = stale.top; y < stale.bottom; y += 2)
            for (int x = stale.left; x < stale.right; x += 2) pixels.push_back(::GetPixel(dc, x, y));
        return pixels;
    };
    // Taken before the forced repaint below, so the comparison shows whether the refresh alone had
    // drawn everything.
    const std::vector<COLORREF> refreshed = boxPixels();
    ::RedrawWindow(pageWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(refreshed, boxPixels());
    ::ReleaseDC(pageWnd, dc);
    EXPECT_TRUE(zelktest::MatchesPicture(PictureOfSetup(page).Crop(20, 25, 215, 115), options));
    // Moved off its origin, the box shows its own barycenter.
    for (int i = 0; i < 8; ++i) {
        // Corners now run from (0, -1, -2) to (2, 5, 8), whose middle is (1, 2, 3). The uneven
        // shift tells the three axes apart.
        WyVector p((i & 1) ? 2.0f : 0.0f, (i & 2) ? 5.0f : -1.0f, (i & 4) ? 8.0f : -2.0f);
        box->SetVertexPosition(i, &p);
    }
    box->VertexMove();
    v->RefreshValues();
    EXPECT_EQ(ItemText(page, kMeshBarycenter), "1.00 2.00 3.00");
    EXPECT_TRUE(zelktest::MatchesPicture(
        PictureOfSetup(page).Crop(stale.left, stale.top, staleGeometry.right, staleGeometry.bottom),
        "authoring/setups/mesh/tests/pictures/mesh-info-boxes-moved.png"));
    auto* pick = dynamic_cast<CUIKEdit*>(page->GetControl(kMeshPickWidth));
    ASSERT_NE(pick, nullptr);
    EXPECT_NE(pick->IsHidden(), 0) << "a triangle mesh has no pick width";

    QzMesh* line = Add(CreateQzMesh("Line"));
    // Three vertices joined in a strip make two lines, which is the count the shared value has to
    // show.
    line->SetVertexCount(3);
    line->SetLineCount(2);
    line->CreateLineStrip(0, 2, 0);
    line->SetLineMode(1);
    // Set before the setup is opened, so the field must take it from the mesh and not keep the "0"
    // it was built with.
    line->SetLinesPickWidth(7);
    auto [e2, v2] = OpenMesh(line);
    EXPECT_EQ(ItemText(v2->GetPageWindow(), kMeshType), "Line Mode");
    ASSERT_EQ(line->GetLineCount(), 2);
    EXPECT_EQ(ItemText(v2->GetPageWindow(), kMeshFaces), "2");
    EXPECT_EQ(Text(v2->GetPageWindow(), kMeshPickWidth), "7");
    // "Lines:" with its count, and the pick width over the lit-mode row: so
    // once opened, painted whole again, and refreshed.
    HWND linePage = v2->GetPageWindow()->GetWnd()->GetSafeHwnd();
    EXPECT_SETUP_PICTURE(v2->GetWindow(), "mesh/tests/pictures/mesh-page-lines.png");
    ::RedrawWindow(linePage, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_SETUP_PICTURE(v2->GetWindow(), "mesh/tests/pictures/mesh-page-lines.png");
    // The same picture is asked for a third time: a refresh must not bring back the lit-mode row
    // or the "Faces:" label.
    v2->RefreshValues();
    EXPECT_SETUP_PICTURE(v2->GetWindow(), "mesh/tests/pictures/mesh-page-lines.png");
    // Out of line mode, a refresh wipes the pick width's row and gives the
    // lit-mode row back.
    line->SetLineMode(0);
    v2->RefreshValues();
    EXPECT_NE(dynamic_cast<CUIKEdit*>(v2->GetPageWindow()->GetControl(kMeshPickWidth))->IsHidden(), 0);
    EXPECT_SETUP_PICTURE(v2->GetWindow(), "mesh/tests/pictures/mesh-page-lines-off.png");
}

// The return value of DropSet says whether the drop was taken, which is not the same as whether a
// channel was added. The test goes through both answers, up to the limit of eight channels.
TEST_F(MeshSetupTest, ADroppedMaterialMakesOneRowAndANinthNone) {
    QzMesh* mesh = BoxMesh("Box");
    auto [e, v] = OpenMesh(mesh);
    CUIKEntityListCtrl* list = v->GetChannelList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
    QzMaterial* gloss = Material("Gloss");
    // Uneven values on one vertex, set before the drop, make it possible to see whether the new
    // channel copied them.
    mesh->SetVertexTextureCoordinates(1, 0.25f, 0.75f);
    // The material is right and only the place is wrong, so the mesh must stay without a channel.
    EXPECT_EQ(DropOn(v, {gloss}, false), 0) << "dropped beside the list";
    EXPECT_EQ(mesh->GetChannelCount(), 0);
    EXPECT_EQ(DropOn(v, {gloss}), 1);
    ASSERT_EQ(list->GetRowCount(), 1);
    CUIKListRow* row = list->GetRow(0);
    EXPECT_EQ(row->object, gloss->GetID());
    EXPECT_NE(list->GetCellFlags(row, 0) & 0x80000, 0u) << "an open eye";
    // A new channel starts with factors 1 and 3, which are rows 0 and 2 of the name table.
    EXPECT_STREQ(list->GetCellText(row, 1), "Zero");
    EXPECT_STREQ(list->GetCellText(row, 2), "SrcColor");
    float u = 0.0f, uv = 0.0f;
    // The last argument asks for the coordinates of channel 0, the one just made, and not for the
    // mesh's own.
    mesh->GetVertexTextureCoordinates(1, &u, &uv, 0);
    EXPECT_EQ(std::make_pair(u, uv), std::make_pair(0.25f, 0.75f)) << "the new channel takes the mesh's coordinates";
    EXPECT_EQ(ItemText(v->GetPageWindow(), kMeshChannels), "1");
    EXPECT_EQ(DropOn(v, {gloss}), 0) << "a material the mesh has already";
    EXPECT_EQ(list->GetRowCount(), 1);
    // A texture is no channel.
    QzTexture* texture = Add(CreateQzTexture(const_cast<char*>("Tex")));
    EXPECT_EQ(DropOn(v, {texture}), 0);
    // Seven more materials join "Gloss" and fill the mesh up to eight channels.
    for (int i = 2; i <= 8; ++i) DropOn(v, {Material(("Layer" + std::to_string(i)).c_str())});
    ASSERT_EQ(mesh->GetChannelCount(), 8);
    ASSERT_EQ(list->GetRowCount(), 8);
    // The answer is 1 although nothing was added: callers cannot take it as proof of a new
    // channel.
    EXPECT_EQ(DropOn(v, {Material("Ninth")}), 1) << "refused by the engine, yet taken";
    EXPECT_EQ(mesh->GetChannelCount(), 8);
    EXPECT_EQ(list->GetRowCount(), 8);
    // A set dragged from the view itself is not taken.
    auto* own = new CUIKEntitySet;
    own->AddObject(Material("Own"));
    // The view is named as the source, so the drop is refused even though the material is new to
    // the mesh and there is no other reason.
    own->SetSource(v);
    EXPECT_EQ(v->DropSet(own), 0);
}

// Three channels give two rows here, so the number of rows may not be taken for the number of
// channels.
TEST_F(MeshSetupTest, RowsShowEachChannelsSwitchAndLeaveEngineMaterialsOut) {
    QzMesh* mesh = BoxMesh("Box");
    QzMaterial* on = Material("On");
    QzMaterial* off = Material("Off");
    QzMaterial* engine = Material("Engine's own");
    engine->SetBeObjectFlags(engine->GetBeObjectFlags() | 0x400);
    for (QzMaterial* m : {on, off, engine}) mesh->AddChannel(m, 1);
    // Channel 1 belongs to "Off", since channels are numbered in the order they were added.
    mesh->ActivateChannel(1, 0);
    auto [e, v] = OpenMesh(mesh);
    CUIKEntityListCtrl* list = v->GetChannelList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"On", "Off"}));
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_NE(list->GetCellFlags(list->GetRow(0), 0) & 0x80000, 0u) << "open eye";
    // The two eye flags replace each other: a closed eye must have lost the open one, not merely
    // gained its own.
    EXPECT_EQ(list->GetCellFlags(list->GetRow(1), 0) & 0x80000, 0u);
    EXPECT_NE(list->GetCellFlags(list->GetRow(1), 0) & 0x20000, 0u) << "closed eye";
    EXPECT_SETUP_PICTURE(v->GetPageWindow(), "mesh/tests/pictures/mesh-page-channels.png");
}

// Opens the combo on a cell, picks a row and checks factor, cell text and closing for both blend
// columns. The last part changes the page while the combo is open.
TEST_F(MeshSetupTest, TheBlendComboSetsTheFactorOfItsCell) {
    QzMesh* mesh = BoxMesh("Box");
    QzMaterial* gloss = Material("Gloss");
    mesh->AddChannel(gloss, 1);
    auto [e, v] = OpenMesh(mesh);
    CUIKEntityListCtrl* list = v->GetChannelList();
    ASSERT_EQ(list->GetRowCount(), 1);
    // The column is the one under the cursor and pick is the combo's row; source and dest are the
    // engine's factors expected afterwards.
    struct Case {
        int column;
        int pick;
        int source, dest;
        const char* text;
        const char* picture;  // of the open combo once picked, or none
    };
    // The cases run on one channel and keep what came before. Row 5 makes the source 6 while the
    // destination stays 3; row 12 makes the destination 13 while the source stays 6; row 0 takes
    // the source back to 1.
    const Case cases[] = {{2, 5, 6, 3, "InvSrcAlpha", "mesh/tests/pictures/mesh-blend-combo-picked.png"},
                          {3, 12, 6, 13, "BothInvSrcAlpha", nullptr},
                          {2, 0, 1, 13, "Zero", nullptr}};
    for (const Case& c : cases) {
        CursorOn(list, list->GetRow(0), c.column);
        // Opening the combo answers 1, and HandleViewEvent has to pass that on.
        EXPECT_EQ(Notify(v, kMeshChannelList, NM_DBLCLK), 1);
        CUIKWinComboBox* combo = v->GetBlendCombo();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 13);
        const int before = c.column == 2 ? mesh->GetChannelSourceBlend(0) : mesh->GetChannelDestBlend(0);
        // The combo opens on the present factor, one row lower than its number: factor 3 selects
        // row 2.
        EXPECT_EQ(combo->GetCurSel(), before - 1);
        // Selecting a row by code sends no notification, so the command that a user's choice would
        // cause is sent by hand next.
        combo->SetCurSel(c.pick);
        v->HandleViewEvent(v, v->GetWindow(), WM_COMMAND, MAKEWPARAM(kMeshBlendCombo, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        EXPECT_EQ(mesh->GetChannelSourceBlend(0), c.source);
        EXPECT_EQ(mesh->GetChannelDestBlend(0), c.dest);
        // Text cells count from 0 after the name, so column 2 under the cursor is cell 1.
        EXPECT_STREQ(list->GetCellText(list->GetRow(0), c.column - 1), c.text);
        // The open combo's field shows the factor just picked.
        if (c.picture) {
            EXPECT_SHOWN_PICTURE(combo->GetSafeHwnd(), c.picture);
        }
        // A click anywhere on the list closes the combo.
        Notify(v, kMeshChannelList, NM_CLICK);
        EXPECT_EQ(v->GetBlendCombo(), nullptr);
    }
    EXPECT_SETUP_PICTURE(v->GetPageWindow(), "mesh/tests/pictures/mesh-page-blend-factors.png");
    // The page goes away with a combo open, and comes back with a new list.
    CursorOn(list, list->GetRow(0), 2);
    Notify(v, kMeshChannelList, NM_DBLCLK);
    // Makes sure a combo is really open, or the change of page below would prove nothing.
    ASSERT_NE(v->GetBlendCombo(), nullptr);
    // Leaving the page destroys its windows, and coming back builds it again. The variable list
    // belongs to the old page from here on, so the lines below ask the view for the new one.
    e->ActivateSubSetup(kPageAttribute);
    e->ActivateSubSetup(kPageParameter);
    WinPumpMessages();
    EXPECT_EQ(v->GetBlendCombo(), nullptr);
    ASSERT_NE(v->GetChannelList(), nullptr);
    EXPECT_EQ(v->GetChannelList()->GetRowCount(), 1);
}

// Guards the link between row and channel: each action has to find its channel by the row's
// material, because after a sort the row's index points to another channel.
TEST_F(MeshSetupTest, AfterAHeaderSortAnEyeClickTogglesThatRowsChannel) {
    QzMesh* mesh = BoxMesh("Box");
    QzMaterial* bravo = Material("Bravo");
    QzMaterial* alpha = Material("Alpha");
    // "Bravo" becomes channel 0 and "Alpha" channel 1, the reverse of their order by name, so
    // sorting is sure to swap the rows.
    mesh->AddChannel(bravo, 1);
    mesh->AddChannel(alpha, 1);
    auto [e, v] = OpenMesh(mesh);
    CUIKEntityListCtrl* list = v->GetChannelList();
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"Bravo", "Alpha"}));
    list->SortRows(nullptr, nullptr, TRUE);
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"Alpha", "Bravo"}));
    // The first row is now "Alpha", channel 1. Code that used the row index would switch channel
    // 0, which the second check below would catch.
    CursorOn(list, list->GetRow(0), 1);
    Notify(v, kMeshChannelList, NM_CLICK);
    EXPECT_EQ(mesh->IsChannelActive(1), 0) << "Alpha's channel";
    EXPECT_NE(mesh->IsChannelActive(0), 0) << "Bravo's channel";
    EXPECT_NE(list->GetCellFlags(list->GetRow(0), 0) & 0x20000, 0u) << "a closed eye";
    EXPECT_EQ(list->GetCellFlags(list->GetRow(0), 0) & 0x80000, 0u);
    // The cursor has not moved, so the same eye is clicked again.
    Notify(v, kMeshChannelList, NM_CLICK);
    EXPECT_NE(mesh->IsChannelActive(1), 0) << "on again";
    // A blend edit on the sorted row edits that row's channel too.
    CursorOn(list, list->GetRow(0), 2);
    Notify(v, kMeshChannelList, NM_DBLCLK);
    ASSERT_NE(v->GetBlendCombo(), nullptr);
    v->GetBlendCombo()->SetCurSel(1);
    // Here the choice is applied by loss of focus instead of a selection message. Row 1 is "One",
    // factor 2.
    v->HandleViewEvent(v, v->GetWindow(), WM_COMMAND, MAKEWPARAM(kMeshBlendCombo, CBN_KILLFOCUS), 0);
    EXPECT_EQ(mesh->GetChannelSourceBlend(1), 2);
    EXPECT_NE(mesh->GetChannelSourceBlend(0), 2);
}

// The two ways of removing differ on purpose: the key acts on a single selected row, and the menu
// command acts on all selected rows.
TEST_F(MeshSetupTest, RemovingChannelsByMenuCommandAndKey) {
    QzMesh* mesh = BoxMesh("Box");
    std::vector<QzMaterial*> materials;
    for (const char* name : {"A", "B", "C", "D"}) {
        materials.push_back(Material(name));
        mesh->AddChannel(materials.back(), 1);
    }
    auto [e, v] = OpenMesh(mesh);
    CUIKEntityListCtrl* list = v->GetChannelList();
    ASSERT_EQ(list->GetRowCount(), 4);
    // The key removes a single selected row only.
    list->SelectRow(list->GetRow(0), 0x9, FALSE);
    list->SelectRow(list->GetRow(1), 0x9, FALSE);
    // Built by hand and sent twice, first with two rows selected and later with one.
    NMKEY key{{list->GetSafeHwnd(), kMeshChannelList, static_cast<UINT>(NM_KEYDOWN)}, VK_DELETE, 0};
    v->HandleViewEvent(v, v->GetWindow(), WM_NOTIFY, kMeshChannelList, reinterpret_cast<LPARAM>(&key));
    // Two rows are selected, so the key must leave all four channels in place.
    EXPECT_EQ(mesh->GetChannelCount(), 4);
    // The menu's command takes every selected row.
    v->HandleViewEvent(v, v->GetPageWindow(), WM_COMMAND, kMeshRemoveChannels, 0);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(mesh->GetChannelByMaterial(materials[0]), -1);
    EXPECT_EQ(mesh->GetChannelByMaterial(materials[1]), -1);
    // The information box must follow the removal without a refresh being asked for.
    EXPECT_EQ(ItemText(v->GetPageWindow(), kMeshChannels), "2");
    list->ClearSelection(FALSE, FALSE);
    // After "A" and "B" are gone, row 1 is "D".
    list->SelectRow(list->GetRow(1), 0x9, FALSE);
    v->HandleViewEvent(v, v->GetWindow(), WM_NOTIFY, kMeshChannelList, reinterpret_cast<LPARAM>(&key));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"C"}));
    EXPECT_EQ(mesh->GetChannelByMaterial(materials[3]), -1);
}

// Covers what gets into the usage lists and how two setups on the same mesh both follow a rename
// and a deletion. The notifications are sent by hand: 10 for a change, 7 before a deletion and 21
// after it.
TEST_F(MeshSetupTest, UsageListsAndDeletionsInEveryOpenSetup) {
    QzMesh* mesh = BoxMesh("Shared");
    QzMaterial* channel = Material("Coat");
    mesh->AddChannel(channel, 1);
    Qz3dEntity* user = Add(CreateQz3dEntity("User"));
    user->AddMesh(BoxMesh("First"));
    // The shared mesh is the entity's second, so a search that looked at the first one only would
    // miss it.
    user->AddMesh(mesh);
    // An entity without a mesh, and below it a cube with another mesh, must both stay out of the
    // list.
    Add(CreateQz3dEntity("Bare"));
    Cube("Other", 1.0f, WyVector(2, 0, 0));
    // The engine's own objects are never listed.
    Qz3dEntity* helper = Add(CreateQz3dEntity("Helper"));
    helper->AddMesh(mesh);
    helper->SetBeObjectFlags(helper->GetBeObjectFlags() | 0x400);
    QzMaterial* inner = Material("Inner");
    inner->SetBeObjectFlags(inner->GetBeObjectFlags() | 0x400);
    // Only one face gets the flagged material; the others keep the cube's own, which is the one
    // expected in the list.
    mesh->SetFaceMaterial(1, inner);
    auto [e1, v1] = OpenMesh(mesh);
    auto [e2, v2] = OpenMesh(mesh);
    for (MeshSetupView* v : {v1, v2}) {
        auto* usedBy = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshUsedBy));
        EXPECT_EQ(Items(usedBy), std::vector<std::string>{"User (3D Entity)"}) << "a second mesh counts too";
        auto* used = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshMaterialsUsed));
        // "Coat" is missing because a channel's material is not among those the mesh lists for
        // this purpose, and "Inner" is left out by its flag.
        EXPECT_EQ(Items(used), std::vector<std::string>{"Cube Material (Material)"});
    }
    user->SetName("Owner");
    // Renaming alone tells the setups nothing; this notification does.
    app.center->SendNotification(10, nullptr, IdData(user->GetID()));
    for (MeshSetupView* v : {v1, v2}) {
        auto* usedBy = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshUsedBy));
        EXPECT_EQ(Items(usedBy), std::vector<std::string>{"Owner (3D Entity)"}) << "refilled with the new name";
    }
    // The entity and the channel's material are deleted: both setups drop them.
    const QZ_ID userId = user->GetID(), coatId = channel->GetID();
    app.center->SendNotification(7, nullptr, IdData(userId));
    // Each editor keeps a pending id of its own, so both are checked.
    EXPECT_EQ(e1->GetPendingEntityId(), userId);
    EXPECT_EQ(e2->GetPendingEntityId(), userId);
    QzDestroyObject(user);
    app.center->SendNotification(21, nullptr, IdData(userId));
    // The material stands in no usage list, so only the question about the mesh's channels can
    // make it pending.
    app.center->SendNotification(7, nullptr, IdData(coatId));
    QzDestroyObject(channel);
    app.center->SendNotification(21, nullptr, IdData(coatId));
    for (MeshSetupView* v : {v1, v2}) {
        auto* usedBy = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshUsedBy));
        EXPECT_EQ(usedBy->GetItemCount(), 0);
        EXPECT_EQ(v->GetChannelList()->GetRowCount(), 0) << "refilled after the deletion";
        // And shown so at once: painting it again changes nothing.
        const std::vector<std::uint32_t> shown = Shown(v->GetChannelList());
        v->GetChannelList()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_EQ(shown, Shown(v->GetChannelList()));
    }
    EXPECT_EQ(e1->GetPendingEntityId(), 0u);
    EXPECT_EQ(e2->GetPendingMaterialId(), 0u);
    // A new name refills the lists with it.
    QzMaterial* faces = mesh->GetFaceMaterial(0);
    faces->SetName("Renamed");
    app.center->SendNotification(10, nullptr, IdData(faces->GetID()));
    auto* used = dynamic_cast<CUIKListCtrl*>(v1->GetPageWindow()->GetControl(kMeshMaterialsUsed));
    EXPECT_EQ(Items(used), std::vector<std::string>{"Renamed (Material)"});
    // A material of the faces alone, first under "Materials Used", is dropped
    // from it when deleted.
    const QZ_ID facesId = faces->GetID();
    app.center->SendNotification(7, nullptr, IdData(facesId));
    EXPECT_EQ(e1->GetPendingMaterialId(), facesId);
    // The object is not destroyed in between: the id in the notification is enough to remove the
    // row.
    app.center->SendNotification(21, nullptr, IdData(facesId));
    // "Inner" is still used by a face, but its flag keeps it out, so nothing is left to show.
    EXPECT_EQ(Items(used), std::vector<std::string>{});
}

// The menu a right click shows, read after it closes choosing nothing.
struct MenuItem {
    std::string text;
    bool grayed;
};
// Sends a right click and then reads one item of the menu by its command id. The menu keeps its
// items after closing, because they are removed only when it is next filled.
MenuItem ShownItem(MeshSetupView* v, UINT list, UINT id) {
    // The popup would otherwise wait for a choice. The script answers for menus only and is taken
    // away right after the click, so that later windows are not affected.
    WinSetModalScript([](const WinModalState& st) -> BOOL { return st.kind != WinModalKind::Menu; });
    NMHDR nm{nullptr, list, static_cast<UINT>(NM_RCLICK)};
    v->HandleViewEvent(v, list == kMeshChannelList ? v->GetWindow() : v->GetPageWindow(), WM_NOTIFY, list,
                       reinterpret_cast<LPARAM>(&nm));
    WinSetModalScript({});
    CMenu* menu = v->GetContextMenu()->GetMenu();
    CString text;
    // A missing item gives a text no menu has, so the caller's comparison fails with a clear
    // message.
    if (!menu || !menu->GetMenuString(id, text, MF_BYCOMMAND)) return {"<none>", false};
    return {static_cast<const char*>(text), (menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0};
}

TEST_F(MeshSetupTest, TheChannelMenuFollowsTheSelection) {
    QzMesh* mesh = BoxMesh("Box");
    for (const char* name : {"A", "B", "C"}) mesh->AddChannel(Material(name), 1);
    auto [e, v] = OpenMesh(mesh);
    CUIKEntityListCtrl* list = v->GetChannelList();
    struct Case {
        int selected;
        const char* remove;
        bool showGrayed, removeGrayed;
    };
    // Showing a material needs exactly one row, and removing needs at least one. The wording turns
    // plural with several rows, so three selected rows give "Remove Channels", enabled, beside a
    // grayed "Show Material Setup".
    const Case cases[] = {
        {0, "Remove Channel", true, true}, {1, "Remove Channel", false, false}, {3, "Remove Channels", true, false}};
    for (const Case& c : cases) {
        list->ClearSelection(FALSE, FALSE);
        for (int i = 0; i < c.selected; ++i) list->SelectRow(list->GetRow(i), 0x9, FALSE);
        // Each item is read after a right click of its own, so the menu is built twice for a case,
        // and the selection has to survive that.
        const MenuItem show = ShownItem(v, kMeshChannelList, kMeshShowChannelMaterial);
        EXPECT_EQ(show.text, "Show Material Setup");
        EXPECT_EQ(show.grayed, c.showGrayed) << c.selected;
        const MenuItem remove = ShownItem(v, kMeshChannelList, kMeshRemoveChannels);
        EXPECT_EQ(remove.text, c.remove) << c.selected;
        EXPECT_EQ(remove.grayed, c.removeGrayed) << c.selected;
    }
    // One selected row: its material's setup opens.
    list->ClearSelection(FALSE, FALSE);
    list->SelectRow(list->GetRow(1), 0x9, FALSE);
    v->HandleViewEvent(v, v->GetPageWindow(), WM_COMMAND, kMeshShowChannelMaterial, 0);
    // Row 1 and channel 1 are the same here only because the rows have not been sorted.
    EXPECT_EQ(host.setupObject, mesh->GetChannelMaterial(1)->GetID());
}

// The three users differ in class but share the entity base, so all of them are listed while the
// menu's words change with the exact class.
TEST_F(MeshSetupTest, TheUsedByMenuNamesTheEntitysOwnClass) {
    QzMesh* mesh = BoxMesh("Shared");
    Qz3dEntity* plain = Add(CreateQz3dEntity("Plain"));
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzCamera* eye = Add(CreateQzCamera("Eye"));
    for (Qz3dEntity* user :
         {static_cast<Qz3dEntity*>(plain), static_cast<Qz3dEntity*>(hero), static_cast<Qz3dEntity*>(eye)})
        user->AddMesh(mesh);
    auto [e, v] = OpenMesh(mesh);
    auto* usedBy = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshUsedBy));
    ASSERT_EQ(usedBy->GetItemCount(), 3);
    struct Case {
        QzObject* entity;
        const char* text;
    };
    // The camera's class has no word of its own in the menu, yet its setup can be opened like the
    // others.
    const Case cases[] = {{plain, "Show 3D Entity Setup"}, {hero, "Show Character Setup"}, {eye, "Show Setup"}};
    for (const Case& c : cases) {
        usedBy->DeselectAll();
        // The row is found by the entity's id, so the test does not depend on the order of the
        // list.
        usedBy->SetItemSelected(usedBy->FindItem(c.entity->GetID()), TRUE);
        const MenuItem item = ShownItem(v, kMeshUsedBy, kMeshShowEntity);
        EXPECT_EQ(item.text, c.text);
        EXPECT_FALSE(item.grayed) << c.text;
        // A double click opens the setup of the selected entity.
        NMHDR nm{nullptr, kMeshUsedBy, static_cast<UINT>(NM_DBLCLK)};
        v->HandleViewEvent(v, v->GetPageWindow(), WM_NOTIFY, kMeshUsedBy, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(host.setupObject, c.entity->GetID());
    }
    // The camera's row is still selected from the last case, so this makes two.
    usedBy->SetItemSelected(usedBy->FindItem(plain->GetID()), TRUE);
    const MenuItem two = ShownItem(v, kMeshUsedBy, kMeshShowEntity);
    EXPECT_EQ(two.text, "Show Setup");
    EXPECT_TRUE(two.grayed) << "two selected";
    auto* used = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshMaterialsUsed));
    // Nothing was selected in this list before; clearing it states the condition plainly.
    used->DeselectAll();
    EXPECT_TRUE(ShownItem(v, kMeshMaterialsUsed, kMeshShowUsedMaterial).grayed) << "no material selected";
    used->SetItemSelected(0, TRUE);
    EXPECT_EQ(ShownItem(v, kMeshMaterialsUsed, kMeshShowUsedMaterial).text, "Show Material Setup");
    EXPECT_FALSE(ShownItem(v, kMeshMaterialsUsed, kMeshShowUsedMaterial).grayed) << "one material selected";
}

// "Show Material Setup" under "Materials Used" opens one material's setup:
// it is grayed unless exactly one material is selected.
TEST_F(MeshSetupTest, TheMaterialsUsedMenuShowsOneSelectedMaterialOnly) {
    QzMesh* mesh = BoxMesh("Box");
    // One face with another material, beside the cube's own on the remaining faces, gives the two
    // rows needed to select none, one or both.
    mesh->SetFaceMaterial(1, Material("Second"));
    auto [e, v] = OpenMesh(mesh);
    auto* used = dynamic_cast<CUIKListCtrl*>(v->GetPageWindow()->GetControl(kMeshMaterialsUsed));
    ASSERT_NE(used, nullptr);
    ASSERT_EQ(used->GetItemCount(), 2);
    for (int selected : {0, 1, 2}) {
        used->DeselectAll();
        for (int i = 0; i < selected; ++i) used->SetItemSelected(i, TRUE);
        ASSERT_EQ(used->GetSelectedCount(), selected);
        const MenuItem show = ShownItem(v, kMeshMaterialsUsed, kMeshShowUsedMaterial);
        EXPECT_EQ(show.text, "Show Material Setup");
        // Of the three counts only 1 may leave the item enabled.
        EXPECT_EQ(show.grayed, selected != 1) << selected << " selected";
    }
}

// A dropped bitmap goes to the mesh as its preview instead of the channel list. Ownership is the
// point: the picture moves from the dropped entity to the preview without being copied.
TEST_F(MeshSetupTest, ADroppedBitmapBecomesTheMeshsPreview) {
    QzMesh* mesh = BoxMesh("Box");
    auto [e, v] = OpenMesh(mesh);
    auto* picture = new CBitmap;
    picture->CreateBitmap(40, 30, 1, 32, nullptr);
    auto* set = new CUIKEntitySet;
    auto* entity = new CUIKEntity(0, "Picture", "Bitmap", nullptr);
    entity->SetBitmap(picture);
    set->AddEntity(entity);
    // DropSet is handed the set, so the test takes a reference of its own to look at the entity
    // afterwards; the Release at the end gives it back.
    set->AddRef();
    ::SetCursorPos(5, 5);
    EXPECT_EQ(v->DropSet(set), 1);
    // Comparing pointers shows that it is the same bitmap and not a copy. The entity must have let
    // go of it, or both would count as its owner.
    EXPECT_EQ(GetPreviewBitmap(mesh->GetID()), picture);
    EXPECT_EQ(entity->GetBitmap(), nullptr) << "given up to the preview";
    EXPECT_EQ(mesh->GetChannelCount(), 0);
    set->Release();
}

}  // namespace
