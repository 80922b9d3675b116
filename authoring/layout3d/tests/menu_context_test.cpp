// The view's context menu read back, and seen as drawn, after the window
// system's menu loop is closed by the modal script; the scripts the view
// makes; building blocks and files (from the other panels or the desktop)
// dropped on one object and on a selection (with a recording parameters
// dialog in the host).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Layout3DFixture.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTexture.h"
#include "blocks/Blocks.h"
#include "host/Notifications.h"
#include "mfc/afxmenu.h"
#include "uikit/UIKPopupMenu.h"
#include "win/shellapi.h"
#include "win/winmodal.h"
#include "zelktest/WindowPictures.h"

using l3dtest::Layout;

namespace {

struct Item {
    std::string text;
    UINT flags;
    UINT id;  // the command the item sends back
};

std::vector<Item> Items(CMenu* menu) {
    std::vector<Item> items;
    if (!menu) return items;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        char text[256] = {};
        menu->GetMenuString(i, text, sizeof text, MF_BYPOSITION);
        items.push_back({text, menu->GetMenuState(i, MF_BYPOSITION), menu->GetMenuItemID(static_cast<int>(i))});
    }
    return items;
}

class Menu : public Layout {
protected:
    void SetUp() override {
        StartLayout({.beforeEditor = [] { ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), 0); }});
        GiveContext(320, 240);
        view->SetCameraId(editor->m_perspectiveCameraId);
        editor->SetToolView(view);
    }
    void TearDown() override {
        WinSetModalScript({});
        Layout::TearDown();
    }
    // Builds and shows the menu; the menu loop is closed at once.
    void Show() {
        WinSetModalScript([](const WinModalState& s) -> BOOL { return s.kind == WinModalKind::Menu ? FALSE : TRUE; });
        view->ShowContextMenu();
        WinSetModalScript({});
    }
    std::vector<Item> Top() { return Items(view->GetPopupMenu()->GetMenu()); }
    std::vector<Item> Sub(UINT id) { return Items(view->GetPopupMenu()->GetSubMenu(id)); }
    // The framework disables the items of sub-menus where it grays others.
    static bool Grayed(const Item& i) { return (i.flags & (MF_GRAYED | MF_DISABLED)) != 0; }
    static bool Separator(const Item& i) { return (i.flags & MF_SEPARATOR) != 0 && i.text.empty(); }
    QzBehavior* Scripted(QzBeObject* o, const char* name) {
        QzBehavior* s = CreateQzBehavior(name);
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        o->AddScript(s);
        return s;
    }
};

TEST_F(Menu, ViewCamerasThenFifteenOfTwentyFiveUserCameras) {
    for (int i = 0; i < 25; ++i) {
        QzCamera* c = Add(CreateQzCamera(("User" + std::to_string(i)).c_str()));
        editor->m_cameras->InsertRear(c);
    }
    Show();
    const std::vector<Item> cameras = Sub(176);
    ASSERT_EQ(cameras.size(), 5u + 1 + 15 + 1);
    EXPECT_EQ(cameras[0].text, "Perspective View");
    EXPECT_TRUE(cameras[0].flags & MF_CHECKED);
    EXPECT_TRUE(Separator(cameras[5]));
    EXPECT_EQ(cameras[6].text, "User0 (Camera)");
    // Only the current camera is checked.
    for (size_t i = 1; i < 21; ++i) EXPECT_FALSE(cameras[i].flags & MF_CHECKED) << cameras[i].text;
    EXPECT_EQ(cameras[20].text, "User14 (Camera)");
    EXPECT_EQ(cameras[21].text, ">> Use camera combo for more...");
    EXPECT_TRUE(Grayed(cameras[21]));
    // Through a view camera on empty space: the camera commands come first
    // and there is nothing to script.
    const std::vector<Item> top = Top();
    EXPECT_EQ(top[0].text, "Reset Current Camera Settings");
    for (const Item& i : top) EXPECT_NE(i.text, "Create Script on...");
}

// The pop-up menu as the window system draws it: over empty space the
// camera and view entries alone, over a scripted crate its own entries too.
TEST_F(Menu, TheMenuIsDrawnOverEmptySpaceAndOverAnObject) {
    Qz3dEntity* cube = Cube("Crate", 1, WyVector(0, 0, 0));
    Scripted(cube, "Crate Script");
    struct Case {
        const char* kept;
        QZ_ID picked;
    };
    for (const Case& c : {Case{"context-menu-empty-space", 0}, Case{"context-menu-scripted-crate", cube->GetID()}}) {
        SCOPED_TRACE(c.kept);
        editor->m_picked3dEntityId = c.picked;
        zelktest::Picture shown;
        zelktest::KeepPictureOfNextModal(WinModalKind::Menu, &shown, TRUE);
        view->ShowContextMenu();
        WinSetModalScript({});
        EXPECT_TRUE(zelktest::MatchesPicture(shown, l3dtest::Kept(c.kept)));
    }
}

TEST_F(Menu, FortyOfFortyFiveScriptsAreListed) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    for (int i = 0; i < 45; ++i) Scripted(cube, ("S" + std::to_string(i)).c_str());
    editor->m_picked3dEntityId = cube->GetID();
    Show();
    const std::vector<Item> scripts = Sub(171);
    ASSERT_EQ(scripts.size(), 41u);
    EXPECT_EQ(scripts[0].text, "'S0' on Cube (3D Entity)");
    EXPECT_EQ(scripts[40].text, ">> Use schematic for more...");
    EXPECT_TRUE(Grayed(scripts[40]));
    EXPECT_EQ(view->m_menuScripts[39], cube->GetScript(39)->GetID());
    // Each script's entry is a command of its own, enabled, not a sub-menu.
    for (std::size_t k = 0; k < 40; ++k) {
        EXPECT_EQ(scripts[k].id, 200u + k) << k;
        EXPECT_EQ(scripts[k].flags & (MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u) << k;
    }
}

TEST_F(Menu, AGridGivesTwoEntriesAndTheSecondOpensTheGridEditor) {
    QzGrid* grid = Add(CreateQzGrid("Grid0000"));
    ASSERT_NE(grid, nullptr);
    editor->m_picked3dEntityId = grid->GetID();
    Show();
    const std::vector<Item> top = Top();
    EXPECT_EQ(top[0].text, "Show 3D Entity Setup (Grid0000)");
    EXPECT_EQ(top[1].text, "Show Grid Setup (Grid0000)");
    EXPECT_EQ(view->m_menuGridIndex, 1);
    view->HandleMenuCommand(137);
    EXPECT_EQ(host.gridSetups, (std::vector<QZ_ID>{grid->GetID()}));
}

TEST_F(Menu, SevenCandidatesKeepTheCurrentCamerasEntry) {
    QzCamera* user = Add(CreateQzCamera("User"));
    view->SetCameraId(user->GetID());
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    hero->AddBodyPart(arm);
    Qz2dEntity* sprite = Add(CreateQz2dEntity("Label"));
    QzMesh* mesh = CubeMesh("Mesh", 1);
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("Paint"));
    QzTexture* texture = CreateQzTexture(const_cast<char*>("Skin"));
    editor->m_picked2dEntityId = sprite->GetID();
    editor->m_picked3dEntityId = arm->GetID();
    editor->m_pickedCharacterId = hero->GetID();
    editor->m_pickedMeshId = mesh->GetID();
    editor->m_pickedMaterialId = material->GetID();
    editor->m_pickedTextureId = texture->GetID();
    Show();
    int setups = 0;
    for (const Item& i : Top()) setups += i.text.rfind("Show ", 0) == 0;
    EXPECT_EQ(setups, 6);
    EXPECT_EQ(view->m_menuObjects[5], user->GetID());
    EXPECT_EQ(view->m_menuClassLabels[5], "Current Camera");
}

// A picked mesh, material and texture each get a setup entry, unless they
// are the editor's own helpers; a helper mesh hides its material and
// texture as well.
TEST_F(Menu, AMeshItsMaterialAndItsTextureAreListedUnlessTheMeshIsAHelper) {
    QzMesh* mesh = CubeMesh("Mesh", 1);
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("Paint"));
    QzTexture* texture = CreateQzTexture(const_cast<char*>("Skin"));
    struct Case {
        const char* what;
        bool mesh, helperMesh, helperMaterial;
        std::vector<QZ_ID> listed;
    };
    const Case cases[] = {
        {"all three", true, false, false, {mesh->GetID(), material->GetID(), texture->GetID()}},
        {"helper mesh", true, true, false, {}},
        {"helper material", true, false, true, {mesh->GetID(), texture->GetID()}},
        {"no mesh", false, false, false, {material->GetID(), texture->GetID()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mesh->SetBeObjectFlags(c.helperMesh ? std::uint32_t{kInterfaceObjectFlag} : 0u);
        material->SetBeObjectFlags(c.helperMaterial ? std::uint32_t{kInterfaceObjectFlag} : 0u);
        editor->m_pickedMeshId = c.mesh ? mesh->GetID() : 0;
        editor->m_pickedMaterialId = material->GetID();
        editor->m_pickedTextureId = texture->GetID();
        Show();
        std::vector<QZ_ID> listed;
        for (QZ_ID id : view->m_menuObjects)
            if (id) listed.push_back(id);
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(Menu, CreateScriptOnNamesItAfterTheObject) {
    Qz3dEntity* cube = Cube("Crate", 1, WyVector(0, 0, 0));
    host.modified = 0;
    uiktest::Recorder* shown = Listen(33);
    editor->m_picked3dEntityId = cube->GetID();
    Show();
    view->HandleMenuCommand(160);
    ASSERT_EQ(cube->GetScriptCount(), 1);
    QzBehavior* script = cube->GetScript(0);
    EXPECT_STREQ(script->GetName(), "Crate script");
    ASSERT_EQ(script->GetInputCount(), 1);
    EXPECT_STREQ(script->GetInput(0)->GetName(), "Start");
    EXPECT_EQ(host.printed.back(), "0:Script Added To : Crate script");
    EXPECT_EQ(shown->heard, 1);
    EXPECT_EQ(script->GetType(), QZBEHAVIOR_TYPE_SCRIPT);
    EXPECT_EQ(script->GetCompatibleClassID(), QZCID_BEOBJECT);
    EXPECT_FALSE(script->IsActive()) << "made, not started";
    EXPECT_EQ(host.modified, 1);
    // The drop script is that one, made no second time.
    EXPECT_EQ(view->GetOrCreateScript(cube), script);
}

// An object without scripts gets an active top-level drop script of its
// own, announced as a new object.
TEST_F(Menu, TheDropScriptIsMadeActiveAndTopLevel) {
    Qz3dEntity* cube = Cube("Box", 1, WyVector(0, 0, 0));
    uiktest::Recorder* made = Listen(6);
    QzBehavior* script = view->GetOrCreateScript(cube);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetName(), "Box script");
    EXPECT_TRUE(script->IsActive());
    EXPECT_TRUE(script->GetFlags() & QZBEHAVIOR_TOPLEVEL);
    EXPECT_EQ(script->GetType(), QZBEHAVIOR_TYPE_SCRIPT);
    EXPECT_EQ(script->GetCompatibleClassID(), QZCID_BEOBJECT);
    ASSERT_EQ(script->GetInputCount(), 1);
    EXPECT_STREQ(script->GetInput(0)->GetName(), "Start");
    EXPECT_EQ(made->heard, 1);
}

// Seen through a user's camera, an object's setup comes first and the
// current camera's stands apart next to the camera commands, in the setups
// and in "Create Script on..."; with nothing selected the selection's
// script, copy and delete items are grayed, and with no script "Edit
// Script..." is a grayed item.
TEST_F(Menu, TheCurrentCameraStandsApartAndTheSelectionItemsFollowIt) {
    QzCamera* user = Add(CreateQzCamera("User"));
    view->SetCameraId(user->GetID());
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    for (int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        editor->m_selection->Clear();
        if (selected) editor->m_selection->InsertRear(cube);
        editor->m_picked3dEntityId = cube->GetID();
        Show();
        const std::vector<Item> top = Top();
        ASSERT_GE(top.size(), 4u);
        EXPECT_EQ(top[0].text, "Show 3D Entity Setup (Cube)");
        EXPECT_TRUE(Separator(top[1]));
        EXPECT_EQ(top[2].text, "Show Current Camera Setup (User)");
        EXPECT_EQ(top[3].text, "Reset Current Camera Settings");
        // Each entry's items send its place in the entries: 136 and 160 on.
        EXPECT_EQ(top[0].id, 136u);
        EXPECT_EQ(top[2].id, 137u);
        EXPECT_EQ(top[3].id, 150u);
        const std::vector<Item> create = Sub(170);
        ASSERT_EQ(create.size(), 3u);
        EXPECT_EQ(create[0].text, "Cube (3D Entity)");
        EXPECT_TRUE(Separator(create[1]));
        EXPECT_EQ(create[2].text, "User (Current Camera)");
        EXPECT_EQ(create[0].id, 160u);
        EXPECT_EQ(create[2].id, 161u);
        for (const Item& i : top) {
            const bool bySelection = i.text == "Create Scripts on Selection" || i.text == "Copy Selection (Ctrl-C)" ||
                                     i.text == "Delete Selection (DEL)";
            const bool neverGrayed = i.text == "Select All (Ctrl-A)";
            const bool alwaysGrayed = i.text == "Edit Script...";
            if (bySelection || neverGrayed || alwaysGrayed) {
                EXPECT_EQ(Grayed(i), alwaysGrayed || (bySelection && !selected)) << i.text;
            }
        }
    }
    // On empty space the camera's item is the only setup and needs no
    // separator before it.
    editor->m_picked3dEntityId = 0;
    Show();
    const std::vector<Item> top = Top();
    EXPECT_EQ(top[0].text, "Show Current Camera Setup (User)");
    EXPECT_EQ(top[1].text, "Reset Current Camera Settings");
}

// A curve point is listed as its curve; the reference grid is not listed.
TEST_F(Menu, ACurvePointShowsItsCurveAndTheReferenceGridNothing) {
    QzCurve* curve = Add(CreateQzCurve("Path"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path_Point0000"));
    curve->AddControlPoint(point);
    editor->m_picked3dEntityId = point->GetID();
    Show();
    const std::vector<Item> top = Top();
    EXPECT_EQ(top[0].text, "Show Curve Setup (Path)");
    EXPECT_TRUE(Separator(top[1])) << "the setups end with a separator";
    EXPECT_EQ(view->m_menuObjects[0], point->GetID());
    editor->m_picked3dEntityId = editor->m_gridEntityId;
    Show();
    EXPECT_EQ(Top()[0].text, "Reset Current Camera Settings");
}

// "Create Scripts on Selection" counts the scripts it made; an "Edit
// Script..." entry shows its own script in the schematic.
TEST_F(Menu, ScriptsOnTheSelectionAreCountedAndAnEditEntryShowsItsScript) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    view->HandleMenuCommand(172);
    EXPECT_EQ(host.printed.back(), "0:2 scripts added to selection.");
    EXPECT_EQ(a->GetScriptCount(), 1);
    EXPECT_EQ(b->GetScriptCount(), 1);
    void* shownData = nullptr;
    uiktest::Recorder* shown = Listen(33);
    shown->during = [&shownData](CUIKNotification* n) { shownData = n->GetData(); };
    view->m_menuScripts[0] = a->GetScript(0)->GetID();
    view->m_menuScripts[1] = b->GetScript(0)->GetID();
    view->HandleMenuCommand(201);
    EXPECT_EQ(shownData, b->GetScript(0));
}

// The point with its two coordinates exchanged, and the point made of its
// second coordinate twice: where a drop lands when x and y are mixed up.
POINT Exchanged(POINT p) { return POINT{p.y, p.x}; }
POINT YTwice(POINT p) { return POINT{p.y, p.y}; }

class Blocks : public Menu {
protected:
    QzObjectDeclaration* Rotate() { return QzGetObjectDeclarationFromGuid(zblocks::kRotate); }
    // The objects in front of a camera of their own that the view looks
    // through; answers the view's centre on the screen.
    POINT Facing(std::initializer_list<Qz3dEntity*> objects) {
        QzCamera* eye = Add(CreateQzCamera("Eye"));
        WyVector back(0, 0, -10);
        eye->SetPosition(&back);
        QzRenderContext* rc = view->GetRenderContext();
        rc->AddObject(eye);
        rc->AttachViewpointToCamera(eye);
        view->SetCameraId(eye->GetID());
        for (Qz3dEntity* o : objects) rc->AddObject(o);
        rc->Render(1);
        POINT centre{160, 120};
        ::ClientToScreen(view->GetRenderWindow()->GetWnd()->GetSafeHwnd(), &centre);
        return centre;
    }
    // A point near the centre where a drop of the block reaches an object and
    // a drop at `other` of that point reaches none (the parameter dialog
    // opens only over an object); found is false without one.
    POINT OnlyThereNotAt(POINT centre, CUIKEntity* block, POINT (*other)(POINT), bool* found) {
        host.parametersAnswer = IDCANCEL;
        auto hits = [&](POINT p) {
            const size_t before = host.parameterDialogs.size();
            view->DropBehavior(block, nullptr, p.x, p.y);
            return host.parameterDialogs.size() > before;
        };
        *found = false;
        for (int d = 0; d <= 150; d += 5)
            for (POINT p : {POINT{centre.x + d, centre.y}, POINT{centre.x - d, centre.y}, POINT{centre.x, centre.y + d},
                            POINT{centre.x, centre.y - d}})
                if (hits(p) && !hits(other(p))) {
                    *found = true;
                    return p;
                }
        return POINT{0, 0};
    }
    // A character whose arm lies at the view's centre.
    struct Hero {
        QzCharacter* hero;
        QzBodyPart* arm;
        POINT centre;
    };
    Hero ArmInFront() {
        QzCharacter* hero = Add(CreateQzCharacter("Hero"));
        QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
        hero->AddBodyPart(arm);
        arm->SetCurrentMesh(CubeMesh("Arm Mesh", 2));
        return {hero, arm, Facing({hero, arm})};
    }
};

TEST_F(Blocks, ABlockOnABodyPartGoesToTheCharacterUnlessCtrl) {
    const auto [hero, arm, centre] = ArmInFront();
    ASSERT_NE(Rotate(), nullptr);
    CUIKEntity entity(Rotate());
    for (int ctrl = 0; ctrl < 2; ++ctrl) {
        editor->m_ctrlDown = ctrl;
        QZ_ID target = 0;
        host.onParameters = [&](QZ_ID, QZ_ID object, QZ_ID) { target = object; };
        EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
        EXPECT_EQ(editor->m_picked3dEntityId, arm->GetID());
        EXPECT_EQ(target, ctrl ? arm->GetID() : hero->GetID()) << ctrl;
    }
    EXPECT_EQ(hero->GetScriptCount(), 1);
    EXPECT_EQ(arm->GetScriptCount(), 1);
    // The arm selected alone is no selection to share the block: it still
    // goes to the character.
    editor->AddToSelection(arm, 1);
    editor->m_ctrlDown = 0;
    QZ_ID target = 0;
    host.onParameters = [&](QZ_ID, QZ_ID object, QZ_ID) { target = object; };
    EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
    EXPECT_EQ(target, hero->GetID());
    editor->ClearSelection(1);
}

// A block dragged from the building blocks goes to the object under the
// pointer: found at a point off the diagonal, where the point with its two
// coordinates exchanged holds nothing.
TEST_F(Blocks, ABlockDraggedFromTheBlocksViewGoesToTheObjectUnderThePointer) {
    Qz3dEntity* cube = Cube("Crate", 1, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    CUIKEntity entity(Rotate());
    bool found = false;
    const POINT at = OnlyThereNotAt(centre, &entity, Exchanged, &found);
    ASSERT_TRUE(found);
    ASSERT_EQ(cube->GetScriptCount(), 0);
    host.parametersAnswer = IDOK;
    host.parameterDialogs.clear();
    l3dtest::ClassRecorder blocks(0xC0000027);
    host.cursor = at;
    host.dropSet = new CUIKEntitySet;
    host.dropSet->AddObject(Rotate());
    host.dropSource = &blocks;
    view->ProcessDrop(0);
    ASSERT_EQ(host.parameterDialogs.size(), 1u);
    EXPECT_EQ(host.parameterDialogs[0].object, cube->GetID());
    ASSERT_EQ(cube->GetScriptCount(), 1);
    ASSERT_EQ(cube->GetScript(0)->GetSubBehaviorCount(), 1);
    // The behavior made is the block's, under the block's name.
    QzBehavior* made = cube->GetScript(0)->GetSubBehavior(0);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), Rotate()->GetName());
    EXPECT_EQ(made->GetPrototypeGuid(), zblocks::kRotate);
}

// A picture dropped from another window becomes the preview of the object
// under the pointer; one dragged from the view itself is not taken.
TEST_F(Blocks, APictureFromAnotherWindowBecomesThePreviewOfTheObjectUnderThePointer) {
    Qz3dEntity* cube = Cube("Crate", 2, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    // A point off the diagonal over the cube, whose exchanged coordinates
    // hold nothing: a picture takes the object under the pointer itself.
    CUIKEntity block(Rotate());
    host.parametersAnswer = IDCANCEL;
    auto hits = [&](POINT p) {
        const size_t before = host.parameterDialogs.size();
        view->DropBehavior(&block, nullptr, p.x, p.y);
        return host.parameterDialogs.size() > before;
    };
    host.cursor = centre;
    bool found = false;
    for (int d = 0; d <= 150 && !found; d += 5)
        for (POINT p : {POINT{centre.x + d, centre.y}, POINT{centre.x - d, centre.y}, POINT{centre.x, centre.y + d},
                        POINT{centre.x, centre.y - d}})
            if (!found && hits(p) && !hits(POINT{p.y, p.x})) {
                host.cursor = p;
                found = true;
            }
    ASSERT_TRUE(found);
    // A dragged item without a picture is taken and changes nothing.
    CUIKEntity bare(Rotate());
    EXPECT_EQ(view->DropPreviewBitmap(&bare, nullptr, host.cursor.x, host.cursor.y), 1);
    l3dtest::ClassRecorder panel(0xC0000033);
    struct Case {
        CUIKObject* source;
        std::vector<QZ_ID> previews;
    };
    const Case cases[] = {{view, {}}, {&panel, {cube->GetID()}}};
    for (const Case& c : cases) {
        host.previews.clear();
        host.dropSet = new CUIKEntitySet(0, "Bitmap");
        auto* picture = new CBitmap;
        picture->CreateBitmap(4, 4, 1, 32, nullptr);
        host.dropSet->GetAt(0)->SetBitmap(picture);
        host.dropSource = c.source;
        view->ProcessDrop(0);
        EXPECT_EQ(host.previews, c.previews) << (c.source == view ? "from the view" : "from the panel");
    }
}

TEST_F(Blocks, ACancelledDropDeletesOnlyTheScriptItMade) {
    Qz3dEntity* cube = Cube("Crate", 2, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    CUIKEntity entity(Rotate());
    host.parametersAnswer = IDCANCEL;
    // Without a script, the one made for the drop goes again.
    EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
    ASSERT_EQ(host.parameterDialogs.size(), 1u);
    EXPECT_EQ(cube->GetScriptCount(), 0);
    // An empty script of the author's own stays. The parameters edited
    // for the block make a source in it for its first input.
    QzBehavior* own = view->CreateScriptOn(cube);
    ASSERT_NE(own, nullptr);
    int sources = 0;
    host.onParameters = [&sources](QZ_ID behavior, QZ_ID, QZ_ID script) {
        auto* b = static_cast<QzBehavior*>(QzGetObject(behavior));
        auto* s = static_cast<QzBehavior*>(QzGetObject(script));
        QzParameterIn* in = b && b->GetInputParameterCount() > 0 ? b->GetInputParameter(0) : nullptr;
        if (!in || !s) return;
        QzParameterLocal* local = s->CreateLocalParameter("Made", in->GetGUID());
        if (local && in->SetDirectSource(local) == 0) ++sources;
    };
    EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
    host.onParameters = nullptr;
    EXPECT_EQ(sources, 1);
    EXPECT_EQ(host.parameterDialogs.size(), 2u);
    ASSERT_EQ(cube->GetScriptCount(), 1);
    EXPECT_EQ(cube->GetScript(0), own);
    EXPECT_EQ(own->GetSubBehaviorCount(), 0);
    // Nor is the source made for the block's input left in it.
    EXPECT_EQ(own->GetLocalParameterCount(), 0);
}

// A block asks for its object by the class it applies to: a body part's
// block takes the part itself whatever Ctrl says; one for another class
// is refused unless it can take a target, and then it is switched to one.
TEST_F(Blocks, ABlockTakesItsObjectByItsClassAndATargetWhenItHasNone) {
    const auto [hero, arm, centre] = ArmInFront();
    QzBehaviorPrototype* prototype = QzGetPrototypeFromGuid(zblocks::kRotate);
    ASSERT_NE(prototype, nullptr);
    const QZ_CLASSID applyTo = prototype->GetApplyToClassID();
    const QZ_BEHAVIOR_FLAGS flags = prototype->GetBehaviorFlags();
    struct Case {
        QZ_CLASSID applyTo;
        bool targetable;
        int ctrl;
        QZ_ID target;  // 0: refused
        bool usesTarget;
    };
    const Case cases[] = {{QZCID_BODYPART, false, 0, arm->GetID(), false},
                          {QZCID_BODYPART, false, 1, arm->GetID(), false},
                          {QZCID_CAMERA, true, 0, arm->GetID(), true},
                          {QZCID_CAMERA, false, 0, 0, false}};
    CUIKEntity entity(Rotate());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applyTo * 10 + c.targetable);
        prototype->SetApplyToClassID(c.applyTo);
        prototype->SetBehaviorFlags(c.targetable ? flags | QZBEHAVIOR_TARGETABLE : flags & ~QZBEHAVIOR_TARGETABLE);
        editor->m_ctrlDown = c.ctrl;
        host.parameterDialogs.clear();
        bool usesTarget = false;
        host.onParameters = [&](QZ_ID behavior, QZ_ID, QZ_ID) {
            usesTarget = static_cast<QzBehavior*>(QzGetObject(behavior))->GetTargetParameter() != nullptr;
        };
        EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
        if (!c.target) {
            EXPECT_TRUE(host.parameterDialogs.empty());
            EXPECT_EQ(host.printed.back(), "1:Incompatible Class, cannot add behavior <Rotate> to Object <Arm>");
            continue;
        }
        ASSERT_EQ(host.parameterDialogs.size(), 1u);
        EXPECT_EQ(host.parameterDialogs[0].object, c.target);
        EXPECT_EQ(usesTarget, c.usesTarget);
    }
    prototype->SetApplyToClassID(applyTo);
    prototype->SetBehaviorFlags(flags);
}

// A block for materials, meshes or the scene goes to the material or the
// mesh under the mouse, or to the current scene.
TEST_F(Blocks, ABlockForAMaterialMeshOrSceneGoesToThatOne) {
    Qz3dEntity* cube = Cube("Crate", 2, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    QzBehaviorPrototype* prototype = QzGetPrototypeFromGuid(zblocks::kRotate);
    ASSERT_NE(prototype, nullptr);
    const QZ_CLASSID applyTo = prototype->GetApplyToClassID();
    CUIKEntity entity(Rotate());
    for (QZ_CLASSID cls : {QZCID_MATERIAL, QZCID_MESH, QZCID_SCENE}) {
        SCOPED_TRACE(cls);
        prototype->SetApplyToClassID(cls);
        host.parameterDialogs.clear();
        EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
        const QZ_ID expected = cls == QZCID_MATERIAL ? editor->m_pickedMaterialId
                               : cls == QZCID_MESH   ? editor->m_pickedMeshId
                                                     : scene->GetID();
        ASSERT_NE(expected, 0u);
        ASSERT_EQ(host.parameterDialogs.size(), 1u);
        EXPECT_EQ(host.parameterDialogs[0].object, expected);
    }
    prototype->SetApplyToClassID(applyTo);
}

// Behaviours from a file: one for behavioural objects goes to the picked
// body part itself, not to its character, and the schematic hears of the
// file's behaviours only when the last one joined.
TEST_F(Blocks, AFilesBehaviorsGoToThePickedPartAndTheSchematicHearsIfTheLastJoined) {
    const auto [hero, arm, centre] = ArmInFront();
    const std::string path = ::testing::TempDir() + "layout3d_blocks_" + std::to_string(::getpid()) + ".qob";
    {
        QzBehavior* first = CreateQzBehavior(nullptr);
        QzBehavior* second = CreateQzBehavior(nullptr);
        for (QzBehavior* b : {first, second}) ASSERT_EQ(b->InitFromGuid(zblocks::kRotate), 0);
        ASSERT_EQ(QzSave(path.c_str(), nullptr, ArrayOf({first, second}), 0), 0);
        QzDestroyObject(first);
        QzDestroyObject(second);
    }
    l3dtest::ClassRecorder schematic(0xC0000021);
    app.center->AddObserver(&schematic, 0);
    CUIKEntity entity(QZCID_BEHAVIOR, "Rotate", path.c_str(), nullptr);
    for (int lastJoins = 0; lastJoins < 2; ++lastJoins) {
        SCOPED_TRACE(lastJoins);
        host.parameterDialogs.clear();
        schematic.heard = 0;
        // The first is kept and the last refused, then the other way round.
        host.onParameters = [&](QZ_ID, QZ_ID, QZ_ID) {
            const bool last = host.parameterDialogs.size() == 2;
            host.parametersAnswer = last == (lastJoins == 1) ? IDOK : IDCANCEL;
        };
        EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
        ASSERT_EQ(host.parameterDialogs.size(), 2u);
        for (const auto& d : host.parameterDialogs) EXPECT_EQ(d.object, arm->GetID());
        EXPECT_EQ(schematic.heard, lastJoins);
    }
    app.center->RemoveObserver(&schematic, 0);
    std::remove(path.c_str());
}

// A script saved in a file joins the picked object as a script of its own,
// without a dialog.
TEST_F(Blocks, AScriptInAFileJoinsThePickedObjectAsItsScript) {
    Qz3dEntity* cube = Cube("Crate", 2, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    const std::string path = ::testing::TempDir() + "layout3d_script_" + std::to_string(::getpid()) + ".qob";
    {
        QzBehavior* script = CreateQzBehavior("Door script");
        script->CreateInput("Start");
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->UseGraph();
        script->SetCompatibleClassID(QZCID_BEOBJECT);
        script->SetFlags(script->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        ASSERT_EQ(QzSave(path.c_str(), nullptr, ArrayOf({script}), 0), 0);
        QzDestroyObject(script);
    }
    CUIKEntity entity(QZCID_BEHAVIOR, "Door script", path.c_str(), nullptr);
    EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
    EXPECT_TRUE(host.parameterDialogs.empty());
    ASSERT_EQ(cube->GetScriptCount(), 1);
    EXPECT_STREQ(cube->GetScript(0)->GetName(), "Door script");
    std::remove(path.c_str());
}

// A script file dropped from the desktop joins the object under the point of
// the drop: one off the diagonal, where the point made of its second
// coordinate twice holds nothing.
TEST_F(Blocks, AScriptFileFromTheDesktopJoinsTheObjectUnderTheDrop) {
    Qz3dEntity* cube = Cube("Crate", 2, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    CUIKEntity block(Rotate());
    bool found = false;
    const POINT at = OnlyThereNotAt(centre, &block, YTwice, &found);
    ASSERT_TRUE(found);
    host.parametersAnswer = IDOK;
    const std::string path = ::testing::TempDir() + "layout3d_desktop_" + std::to_string(::getpid()) + ".qsc";
    {
        QzBehavior* script = CreateQzBehavior("Lamp script");
        script->CreateInput("Start");
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->UseGraph();
        script->SetCompatibleClassID(QZCID_BEOBJECT);
        script->SetFlags(script->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        ASSERT_EQ(QzSave(path.c_str(), nullptr, ArrayOf({script}), 0), 0);
        QzDestroyObject(script);
    }
    // The drop as the shell hands it to the view's window: its point in the
    // window's client coordinates.
    HWND window = view->GetRenderWindow()->GetWnd()->GetSafeHwnd();
    POINT client = at;
    ::ScreenToClient(window, &client);
    HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
    ASSERT_NE(drop, nullptr);
    auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
    files->pFiles = sizeof(DROPFILES);
    files->pt = client;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), path.c_str(), path.size() + 1);
    GlobalUnlock(drop);
    ::SendMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    ASSERT_EQ(cube->GetScriptCount(), 1);
    EXPECT_STREQ(cube->GetScript(0)->GetName(), "Lamp script");
    std::remove(path.c_str());
}

// A behaviour from a file that its script then refuses is told and
// destroyed: none is left in the engine without an owner.
TEST_F(Blocks, AFilesBehaviorTheScriptRefusesIsDestroyed) {
    Qz3dEntity* cube = Cube("Crate", 2, WyVector(0, 0, 0));
    const POINT centre = Facing({cube});
    const std::string path = ::testing::TempDir() + "layout3d_refused_" + std::to_string(::getpid()) + ".qob";
    {
        QzBehavior* rotate = CreateQzBehavior(nullptr);
        ASSERT_EQ(rotate->InitFromGuid(zblocks::kRotate), 0);
        ASSERT_EQ(QzSave(path.c_str(), nullptr, ArrayOf({rotate}), 0), 0);
        QzDestroyObject(rotate);
    }
    // While its dialog is open the behaviour comes to ask for cameras alone,
    // which the crate's script cannot take.
    QZ_ID dropped = 0;
    host.onParameters = [&](QZ_ID behavior, QZ_ID, QZ_ID) {
        dropped = behavior;
        auto* b = static_cast<QzBehavior*>(QzGetObject(behavior));
        b->SetCompatibleClassID(QZCID_CAMERA);
    };
    CUIKEntity entity(QZCID_BEHAVIOR, "Rotate", path.c_str(), nullptr);
    EXPECT_EQ(view->DropBehavior(&entity, nullptr, centre.x, centre.y), 1);
    ASSERT_EQ(host.parameterDialogs.size(), 1u);
    ASSERT_NE(dropped, 0u);
    ASSERT_EQ(host.addErrors, std::vector<int>{QZERR_BEHAVIORNOTALLOWED});
    EXPECT_EQ(QzGetObject(dropped), nullptr);
    ASSERT_EQ(cube->GetScriptCount(), 1);
    EXPECT_EQ(cube->GetScript(0)->GetSubBehaviorCount(), 0);
    std::remove(path.c_str());
}

// The object of a class under the mouse, as a drag asks for it: over a
// curve's point, the point for the entity classes, its curve for curves.
TEST_F(Blocks, TheObjectOfAClassUnderTheMouse) {
    QzCurve* curve = Add(CreateQzCurve("Path"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path Point"));
    curve->AddControlPoint(point);
    QzMesh* mesh = CubeMesh("Knob", 2);
    point->SetCurrentMesh(mesh);
    QzMaterial* paint = mesh->GetFaceMaterial(0);
    ASSERT_NE(paint, nullptr);
    QzTexture* skin = CreateQzTexture(const_cast<char*>("Skin"));
    paint->SetTexture(skin);
    host.cursor = Facing({curve, point});
    struct Case {
        int classId;
        QZ_ID answer;
    };
    const Case cases[] = {{QZCID_CURVE, curve->GetID()},
                          {QZCID_3DENTITY, point->GetID()},
                          {QZCID_BEOBJECT, point->GetID()},
                          {QZCID_BODYPART, point->GetID()},
                          {QZCID_MESH, mesh->GetID()},
                          {QZCID_MATERIAL, paint->GetID()},
                          {QZCID_TEXTURE, skin->GetID()},
                          {QZCID_SCENE, QzGetCurrentScene()->GetID()},
                          {QZCID_CHARACTER, 0},
                          {QZCID_SPRITE, 0},
                          {QZCID_CURVEPOINT, 0}};
    for (const Case& c : cases) {
        int classId = c.classId;
        EXPECT_EQ(view->GetObjectUnderMouse(nullptr, &classId), c.answer) << c.classId;
    }
}

TEST_F(Blocks, ThreeSelectedShareOneDialogAndItsValues) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    Qz3dEntity* c = Cube("C", 1, WyVector(6, 0, 0));
    for (Qz3dEntity* o : {a, b, c}) editor->m_selection->InsertRear(o);
    // The dialog gives every input a local source and a value.
    host.onParameters = [](QZ_ID behaviorId, QZ_ID, QZ_ID scriptId) {
        auto* behavior = static_cast<QzBehavior*>(QzGetObject(behaviorId));
        auto* script = static_cast<QzBehavior*>(QzGetObject(scriptId));
        QzParameterIn* angle = behavior->GetInputParameter(zblocks::kRotateAngle);
        QzParameterLocal* local = script->CreateLocalParameter("Angle", angle->GetGUID());
        angle->SetDirectSource(local);
        float value = 2.5f;
        local->SetValue(&value, sizeof value);
    };
    // The schematic gives each new behavior's inputs their sources as it
    // hears of it (15): the later targets have sources to take the values.
    uiktest::Recorder* added = Listen(15);
    added->during = [&](CUIKNotification* n) {
        auto* behavior = static_cast<QzBehavior*>(n->GetData());
        QzParameterIn* angle = behavior->GetInputParameter(zblocks::kRotateAngle);
        if (angle->GetDirectSource()) return;
        for (Qz3dEntity* o : {a, b, c})
            if (o->GetScriptCount() && o->GetScript(0)->GetSubBehaviorCount() &&
                o->GetScript(0)->GetSubBehavior(o->GetScript(0)->GetSubBehaviorCount() - 1) == behavior)
                angle->SetDirectSource(o->GetScript(0)->CreateLocalParameter("Angle", angle->GetGUID()));
    };
    // The schematic hears once, from the editor, that the graphs changed.
    uiktest::Recorder* graphs = Listen(30);
    CUIKObject* sender = nullptr;
    graphs->during = [&](CUIKNotification* n) { sender = n->GetSender(); };
    EXPECT_EQ(view->AddBehaviorToSelection(Rotate()), 1);
    EXPECT_EQ(host.parameterDialogs.size(), 1u);
    EXPECT_EQ(graphs->heard, 1);
    EXPECT_EQ(sender, static_cast<CUIKObject*>(editor));
    for (Qz3dEntity* o : {a, b, c}) {
        ASSERT_EQ(o->GetScriptCount(), 1) << o->GetName();
        EXPECT_EQ(o->GetScript(0)->GetSubBehaviorCount(), 1) << o->GetName();
    }
    for (Qz3dEntity* o : {a, b, c}) {
        float v = 0;
        o->GetScript(0)->GetSubBehavior(0)->GetInputParameter(zblocks::kRotateAngle)->GetValue(&v);
        EXPECT_FLOAT_EQ(v, 2.5f) << o->GetName();
    }
}

TEST_F(Blocks, ACancelledDialogLeavesNoBehaviorAndRemovesItsSources) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    QZ_ID script = 0;
    host.onParameters = [&](QZ_ID behaviorId, QZ_ID, QZ_ID scriptId) {
        script = scriptId;
        auto* behavior = static_cast<QzBehavior*>(QzGetObject(behaviorId));
        auto* s = static_cast<QzBehavior*>(QzGetObject(scriptId));
        QzParameterIn* angle = behavior->GetInputParameter(zblocks::kRotateAngle);
        angle->SetDirectSource(s->CreateLocalParameter("Angle", angle->GetGUID()));
    };
    host.parametersAnswer = IDCANCEL;
    const int behaviors = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    EXPECT_EQ(view->AddBehaviorToSelection(Rotate()), 0);
    auto* s = static_cast<QzBehavior*>(QzGetObject(script));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLocalParameterCount(), 0);
    EXPECT_EQ(s->GetSubBehaviorCount(), 0);
    EXPECT_EQ(b->GetScriptCount(), 0);
    // Only the script made for the first target is new.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), behaviors + 1);
}

// A behavior gone while its dialog was open is added nowhere.
TEST_F(Blocks, ABehaviorGoneDuringItsDialogIsAddedNowhere) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(Cube("B", 1, WyVector(3, 0, 0)));
    host.onParameters = [](QZ_ID behaviorId, QZ_ID, QZ_ID) { QzDestroyObject(QzGetObject(behaviorId)); };
    EXPECT_EQ(view->AddBehaviorToSelection(Rotate()), 0);
    ASSERT_EQ(a->GetScriptCount(), 1);
    EXPECT_EQ(a->GetScript(0)->GetSubBehaviorCount(), 0);
}

TEST_F(Blocks, NoCompatibleObjectIsToldAndNothingIsMade) {
    // A block for cameras alone, and only a cube selected.
    QzObjectDeclaration* forCameras = CreateQzObjectDeclaration("Camera Only");
    forCameras->SetGuid(zblocks::kRotate);
    forCameras->SetCompatibleClassId(QZCID_CAMERA);
    editor->m_selection->InsertRear(Cube("Cube", 1, WyVector(0, 0, 0)));
    const int behaviors = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    EXPECT_EQ(view->AddBehaviorToSelection(forCameras), 1);
    EXPECT_EQ(host.printed.back(), "1:Incompatible Class, cannot add behavior to Selection.");
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), behaviors);
}

}  // namespace

namespace {

// "Reset Current Camera Settings" on each kind of camera: where it stands,
// how it is turned and its lens afterwards.
TEST_F(Menu, ResetCurrentCameraSettingsPutsEachCameraBack) {
    QzCamera* userPerspective = Add(CreateQzCamera("Own Perspective"));
    QzCamera* userOrthographic = Add(CreateQzCamera("Own Orthographic"));
    userPerspective->SetProjectionType(QZPROJECTION_PERSPECTIVE);
    userOrthographic->SetProjectionType(QZPROJECTION_ORTHOGRAPHIC);
    const WyVector north(0, 0, 1), up(0, 1, 0), down(0, -1, 0), west(-1, 0, 0);
    struct Case {
        const char* camera;
        QZ_ID id;
        WyVector position, direction, upward;
        float zoom;
        bool own;
    };
    // The perspective view's camera then looks at its target, put back at
    // the origin.
    const float n = std::sqrt(10.0f * 10.0f + 50.0f * 50.0f);
    const WyVector atOrigin(0, -10 / n, 50 / n), atOriginUp(0, 50 / n, 10 / n);
    const Case cases[] = {
        {"perspective view", editor->m_perspectiveCameraId, WyVector(0, 10, -50), atOrigin, atOriginUp, 0.03f, false},
        {"top view", editor->m_topCameraId, WyVector(0, 1000, 0), down, north, 0.03f, false},
        {"front view", editor->m_frontCameraId, WyVector(0, 0, -1000), north, up, 0.03f, false},
        {"right view", editor->m_rightCameraId, WyVector(1000, 0, 0), west, up, 0.03f, false},
        {"orthographic view", editor->m_orthoCameraId, WyVector(0, 1000, 0), down, north, 0.01f, false},
        {"own perspective", userPerspective->GetID(), WyVector(0, 10, -50), north, up, 0.03f, true},
        {"own orthographic", userOrthographic->GetID(), WyVector(1000, 0, 0), west, up, 0.03f, true},
    };
    // Heard as the camera setups hear it.
    uiktest::Recorder* refreshed = Listen(UINotify::SetupRefresh);
    refreshed->SetClassID(0xC0000071);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        auto* camera = static_cast<QzCamera*>(QzGetObject(c.id));
        ASSERT_NE(camera, nullptr);
        camera->SetPosition(7, 8, 9, nullptr, 0);
        WyVector askew(1, 1, 0), askewUp(-1, 1, 0);
        camera->SetOrientation(&askew, &askewUp, nullptr, nullptr, 0);
        camera->SetFov(1.2f);
        camera->SetOrthographicZoom(0.5f);
        camera->SetAspectRatio(16, 9);
        camera->SetFrontPlane(3);
        camera->SetBackPlane(50);
        view->SetCameraId(c.id);
        const int heard = refreshed->heard;
        ASSERT_TRUE(view->HandleMenuCommand(kMenuResetCamera));
        WyVector p, d, u;
        camera->GetPosition(&p);
        camera->GetOrientation(&d, &u);
        for (const auto& [got, wanted] :
             {std::pair{p, c.position}, std::pair{d, c.direction}, std::pair{u, c.upward}}) {
            EXPECT_NEAR(got.x, wanted.x, 1e-3);
            EXPECT_NEAR(got.y, wanted.y, 1e-3);
            EXPECT_NEAR(got.z, wanted.z, 1e-3);
        }
        EXPECT_FLOAT_EQ(camera->GetFov(), 0.5f);
        EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), c.zoom);
        int w = 0, h = 0;
        camera->GetAspectRatio(w, h);
        EXPECT_EQ(std::pair(w, h), c.own ? std::pair(4, 3) : std::pair(16, 9));
        EXPECT_FLOAT_EQ(camera->GetFrontPlane(), c.own ? 1.0f : 3.0f);
        EXPECT_FLOAT_EQ(camera->GetBackPlane(), c.own ? 4000.0f : 50.0f);
        EXPECT_EQ(refreshed->heard, heard + (c.own ? 1 : 0)) << "the camera setups refresh for an own camera";
    }
}

}  // namespace
