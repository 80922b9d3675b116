// The services the program installs between its editors' folders: the
// level view's dialogs and script look-up come from the schematic editor and
// the Attributes dialog, the setup views' attribute page edits a value in
// the schematic editor's parameter dialog, and list graphic items get the
// framework's list control.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/SetupHostServices.h"
#include "layout3d/UIK3DEditorHost.h"
#include "managers/level/LevelServices.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "setups/attributes/AttributesDialog.h"
#include "setups/material/MaterialSetup.h"
#include "setups/object3d/Object3DSetup.h"
#include "setups/base/SetupAttributePage.h"
#include "setups/base/SetupHostServices.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKWindow.h"
#include "wiring/ProgramWiring.h"
#include "wiring_fixture.h"
#include "zelk_ids.h"

namespace {

using wiretest::Program;

using Services = Program;
using wiretest::DialogAnswer;

// A script on an entity of the level.
struct Scripted {
    // The entity is put into the current level by MakeScripted, while the script hangs on the
    // entity alone and is not added to the level itself.
    Qz3dEntity* owner;
    QzBehavior* script;
};

// Gives the script the entity's name with " Script" behind it, so "Walker" carries "Walker
// Script". The behavior is turned into a graph and typed as a script before the entity takes it,
// so the entity receives a finished script.
Scripted MakeScripted(const char* name) {
    Qz3dEntity* owner = CreateQz3dEntity(name);
    QzGetCurrentLevel()->AddObject(owner);
    QzBehavior* script = CreateQzBehavior((std::string(name) + " Script").c_str());
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    owner->AddScript(script);
    return {owner, script};
}

// False covers both a missing control and a hidden one. IsWindowVisible also asks the parent
// windows, so the answer means something only while the dialog is on screen, which is why it is
// called from inside a DialogAnswer callback.
bool Visible(HWND dlg, int id) {
    HWND item = ::GetDlgItem(dlg, id);
    return item && ::IsWindowVisible(item);
}

// Three of the services are compared by identity, so another implementation in the same slot fails
// here. The dialog runner is only required to be set.
TEST_F(Services, TheProgramInstallsEachServiceAtStart) {
    EXPECT_EQ(GetSetupHostServices(), GetSetupEditorHostServices());
    EXPECT_EQ(GetLevelViewServices(), GetProgramLevelServices());
    EXPECT_EQ(GetAttributeParameterEditor(), &EditAttributeParameter);
    EXPECT_NE(GetAttributesDialogRunner(), nullptr);
}

// Runs the same dialog twice on one script, first cancelled and then accepted, and tells the two
// apart by the return value and by the file left in the profile folder.
TEST_F(Services, TheLevelViewsScriptInformationIsTheSchematicEditorsDialog) {
    Scripted s = MakeScripted("Walker");
    // The path ends in .qsc but the checks look for walker.dsc: the dialog derives the side file's
    // name from the script's path. The test itself writes neither file.
    const std::string path = (profile_.Dir() / "walker.qsc").string();
    {
        // The answer has to exist before the dialog runs, because the call returns only once the
        // dialog is closed. The inner scope ends this answer before the next one is made.
        DialogAnswer cancel(IDCANCEL, nullptr);
        EXPECT_EQ(GetLevelViewServices()->RunBehaviorInfoDialog(s.script->GetID(), path.c_str(), nullptr), IDCANCEL);
        EXPECT_EQ(cancel.Title(), "Behavior Information");
    }
    // This check has to come before the accepted run, which leaves the file behind.
    EXPECT_FALSE(std::filesystem::exists(profile_.Dir() / "walker.dsc"));
    {
        DialogAnswer ok(IDOK, nullptr);
        EXPECT_EQ(GetLevelViewServices()->RunBehaviorInfoDialog(s.script->GetID(), path.c_str(), nullptr), IDOK);
    }
    EXPECT_TRUE(std::filesystem::exists(profile_.Dir() / "walker.dsc")) << "the side file of the saved script";
}

TEST_F(Services, ABlockJoiningFromTheLevelViewGetsItsParametersDialogWithLocalSources) {
    Scripted s = MakeScripted("Mover");
    QzBehavior* block = CreateQzBehavior("Push");
    QzParameterIn* speed = block->CreateInputParameter("Speed", QZPARAM_INTEGER);
    ASSERT_NE(speed, nullptr);
    // The block has to be inside the script before the dialog opens, since the call below names
    // the block, its owner and the script by id only.
    ASSERT_EQ(s.script->AddSubBehavior(block), 0);
    // Counted after the block has joined, so the difference measured at the end comes from the
    // dialog alone.
    const int locals = s.script->GetLocalParameterCount();
    DialogAnswer ok(IDOK, nullptr);
    EXPECT_EQ(GetLevelViewServices()->RunBehaviorParametersDialog(block->GetID(), s.owner->GetID(), s.script->GetID(),
                                                                  1, nullptr),
              IDOK);
    EXPECT_EQ(ok.Title(), "Edit behavior <Push> parameters");
    ASSERT_NE(speed->GetRealSource(), nullptr) << "the unlinked input gets a local source";
    EXPECT_STREQ(speed->GetRealSource()->GetName(), "Speed");
    // The block has one input, Speed, and it has no source, so accepting the dialog adds exactly
    // one local parameter to the script.
    EXPECT_EQ(s.script->GetLocalParameterCount(), locals + 1);
}

TEST_F(Services, TheAttributesDialogGetsTheLevelViewsObjects) {
    Qz3dEntity* a = CreateQz3dEntity("A");
    Qz3dEntity* b = CreateQz3dEntity("B");
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(a);
    objects->InsertRear(b);
    // Starts at -1 so that a callback that never ran, or met another dialog, cannot be mistaken
    // for an empty list, which would give 0.
    int seen = -1;
    {
        DialogAnswer cancel(IDCANCEL, [&](HWND dlg) {
            // FromHandlePermanent returns null for a window that MFC does not hold in its
            // permanent map, and the cast rejects other dialog classes. In both cases seen keeps
            // its -1 and the count check fails.
            if (auto* d = dynamic_cast<AttributesDialog*>(CWnd::FromHandlePermanent(dlg)))
                seen = d->objects->GetCount();
        });
        GetLevelViewServices()->RunAttributesDialog(objects, nullptr);
        // The return value of the call is not looked at, so this is what shows that a dialog
        // really came up and was answered.
        EXPECT_TRUE(cancel.Answered());
    }
    EXPECT_EQ(seen, 2);
    DeleteQzObjectArray(objects);
}

// The entity carries two scripts and the schematic is given the second. A service that simply took
// the entity's first script would answer s.script and fail.
TEST_F(Services, TheFirstShownScriptIsTheOneTheSchematicShows) {
    Scripted s = MakeScripted("Shown");
    QzBehavior* second = CreateQzBehavior("Second Script");
    second->UseGraph();
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s.owner->AddScript(second);
    // Without the schematic the level view would take the first script.
    EXPECT_EQ(GetLevelViewServices()->GetFirstShownScript(s.owner), nullptr);
    auto* schematic = dynamic_cast<CUIKSchematicEditor*>(theCUIKApp.GetSchematicEditor());
    ASSERT_NE(schematic, nullptr);
    ASSERT_GE(ViewCount(schematic), 1);
    auto* view = dynamic_cast<CUIKSchematicView*>(schematic->GetView(0));
    ASSERT_NE(view, nullptr);
    // Only the schematic's column changes here; the entity's script order stays as it was. The
    // answer therefore moves from null to second because of what is shown.
    ASSERT_NE(view->GetScriptColumn().AddScript(second, 0), nullptr);
    EXPECT_EQ(GetLevelViewServices()->GetFirstShownScript(s.owner), second);
}

TEST_F(Services, TheLayoutHostAsksTheSchematicForTheShownScriptAndTheParametersDialog) {
    EXPECT_EQ(GetBehaviorHostServices(), GetProgramBehaviorServices());
    CUIK3DEditorHost* host = Get3DEditorHost();
    Scripted s = MakeScripted("Dropped On");
    // The schematic shows no graph of the object yet: the layout makes its
    // own script rather than taking a hidden one.
    EXPECT_EQ(host->GetFirstShownScript(s.owner), nullptr);
    auto* schematic = dynamic_cast<CUIKSchematicEditor*>(theCUIKApp.GetSchematicEditor());
    ASSERT_NE(schematic, nullptr);
    // The view count is asked first so that GetView(0) is not called on an editor without views;
    // that case becomes null and stops at the assertion below.
    auto* view = ViewCount(schematic) > 0 ? dynamic_cast<CUIKSchematicView*>(schematic->GetView(0)) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetScriptColumn().AddScript(s.script, 0), nullptr);
    EXPECT_EQ(host->GetFirstShownScript(s.owner), s.script);

    // Unlike the block in the level view's test, this one is never added to the script. The host
    // gets the script's id as a separate argument.
    QzBehavior* block = CreateQzBehavior("Turn");
    QzParameterIn* angle = block->CreateInputParameter("Angle", QZPARAM_INTEGER);
    ASSERT_NE(angle, nullptr);
    {
        DialogAnswer cancel(IDCANCEL, nullptr);
        EXPECT_EQ(host->EditBehaviorParameters(nullptr, block->GetID(), s.owner->GetID(), s.script->GetID()), IDCANCEL);
        EXPECT_EQ(cancel.Title(), "Edit behavior <Turn> parameters");
    }
    DialogAnswer ok(IDOK, nullptr);
    EXPECT_EQ(host->EditBehaviorParameters(nullptr, block->GetID(), s.owner->GetID(), s.script->GetID()), IDOK);
    ASSERT_NE(angle->GetRealSource(), nullptr) << "the unlinked input gets a local source of the script";
    EXPECT_STREQ(angle->GetRealSource()->GetName(), "Angle");
    // Neither the level nor the script ever took the block, so the test destroys it itself.
    QzDestroyObject(block);
}

TEST_F(Services, TheLevelViewGivesANewObjectToTheSetupItOpened) {
    struct Case {
        const char* editor;
        QzObject* object;
    };
    // Made ahead of the table because it also joins the level and is used again after the loop.
    // The camera is made inside the table and stays out of the level.
    QzDataArray* array = CreateQzDataArray("New Array");
    QzGetCurrentLevel()->AddObject(array);
    for (const Case& c : {Case{"CameraEditor", CreateQzCamera("Eye")}, Case{"DataArray Editor", array}}) {
        CUIKEditor* editor = theCUIKApp.CreateEditor(c.editor, 2, -1);
        ASSERT_NE(editor, nullptr) << c.editor;
        GetLevelViewServices()->SetEditedObject(editor, c.object);
        // The cast is unchecked, so an editor name added to the table must belong to a class
        // derived from SetupEditor.
        EXPECT_EQ(static_cast<SetupEditor*>(editor)->GetEditedObjectId(), c.object->GetID()) << c.editor;
    }
    // Anything but a setup editor is left alone.
    GetLevelViewServices()->SetEditedObject(theCUIKApp.GetSchematicEditor(), array);
    GetLevelViewServices()->SetEditedObject(nullptr, array);
}

TEST_F(Services, AnAttributeValueIsEditedInTheParameterDialogWithItsNameHiddenAndItsTypeAsText) {
    QzParameterOut* value = CreateQzParameterOut("Speed", QZPARAM_INTEGER);
    ASSERT_NE(value, nullptr);
    // Each flag starts at the opposite of what is expected, so a callback that never runs fails
    // all three checks instead of passing them by accident.
    bool nameShown = true, typeText = false, typeCombo = true;
    DialogAnswer ok(IDOK, [&](HWND dlg) {
        // Either the name's edit field or its label being visible counts as shown, so both have to
        // be hidden for the test to pass.
        nameShown = Visible(dlg, IDC_SC_PARAM_NAME_EDIT) || Visible(dlg, IDC_SC_PARAM_NAME_TEXT);
        typeText = Visible(dlg, IDC_SC_PARAM_TYPE_TEXT);
        typeCombo = Visible(dlg, IDC_SC_PARAM_TYPE_COMBO);
    });
    GetAttributeParameterEditor()(value);
    EXPECT_EQ(ok.Title(), "Edit parameter");
    EXPECT_FALSE(nameShown);
    EXPECT_TRUE(typeText);
    EXPECT_FALSE(typeCombo);
}

TEST_F(Services, AListGraphicItemGetsTheFrameworksListControl) {
    CUIKWindow* window = new CUIKWindow;
    ASSERT_EQ(window->Create("Lists", RECT{0, 0, 300, 200}, theApp.GetMainFrame(), WS_CHILD, 0, 0), 0);
    // The cast fails for an item of any other class, so a plain graphic item made in place of a
    // list stops the test at the next line.
    auto* list = dynamic_cast<CUIKListCtrl*>(
        window->AddGraphicItem("Used by", CUIK_GRAPHICITEM_LISTCTRL, RECT{10, 10, 200, 150}, 0, 313, nullptr));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetWindow(), nullptr);
    EXPECT_TRUE(::IsWindow(list->GetWindow()->GetSafeHwnd()));
    window->Release();
}

TEST_F(Services, AMenuButtonGraphicItemGetsTheFrameworksMenuButton) {
    CUIKWindow* window = new CUIKWindow;
    ASSERT_EQ(window->Create("Menus", RECT{0, 0, 300, 200}, theApp.GetMainFrame(), WS_CHILD, 0, 0), 0);
    auto* button = dynamic_cast<CUIKMenuButton*>(
        window->AddGraphicItem("Shading", CUIK_GRAPHICITEM_MENUBUTTON, RECT{10, 10, 120, 30}, 0, 314, nullptr));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetWindow(), nullptr);
    EXPECT_TRUE(::IsWindow(button->GetWindow()->GetSafeHwnd()));
    // Looking the item up by its id has to give the very object that AddGraphicItem returned.
    EXPECT_EQ(window->GetControl(314), button);
    window->Release();
}

TEST_F(Services, TheMaterialAndObjectSetupsListThroughTheFrameworksListControl) {
    QzMaterial* paint = CreateQzMaterial(const_cast<char*>("Paint"));
    QzGetCurrentLevel()->AddObject(paint);
    QzMesh* wall = CreateQzMesh("Wall");
    QzGetCurrentLevel()->AddObject(wall);
    ASSERT_EQ(wall->SetVertexCount(3), 0);
    ASSERT_EQ(wall->SetFaceCount(1), 0);
    wall->SetFaceVertexIndex(0, 0, 1, 2);
    // This face is the only use of the material that the test makes, so it accounts for the single
    // entry expected in the used-by list.
    wall->SetFaceMaterial(0, paint);
    Qz3dEntity* cube = CreateQz3dEntity("Cube");
    QzGetCurrentLevel()->AddObject(cube);
    ASSERT_EQ(cube->AddMesh(wall), 0);

    layout->OpenSetupForObject(paint, -1);
    std::vector<SetupEditor*> materials = Setups(0xC0000096);
    ASSERT_EQ(materials.size(), 1u);
    auto* materialView = dynamic_cast<MaterialSetupView*>(materials[0]->GetView(0));
    ASSERT_NE(materialView, nullptr);
    CUIKListCtrl* usedBy = materialView->GetUsedByList();
    ASSERT_NE(usedBy, nullptr);
    // The view's getter and the page window's look-up by id have to meet in one control. A second
    // list made beside the graphic item would give two different pointers.
    EXPECT_EQ(usedBy, dynamic_cast<CUIKListCtrl*>(materialView->GetPageWindow()->GetControl(kMatUsedBy)))
        << "the graphic item's own list";
    EXPECT_EQ(usedBy->GetItemCount(), 1);

    layout->OpenSetupForObject(cube, -1);
    std::vector<SetupEditor*> objects = Setups(0xC0000104);
    ASSERT_EQ(objects.size(), 1u);
    auto* objectView = dynamic_cast<Object3DSetupView*>(objects[0]->GetView(0));
    ASSERT_NE(objectView, nullptr);
    CUIKListCtrl* meshes = objectView->GetObjectList();
    ASSERT_NE(meshes, nullptr);
    EXPECT_EQ(meshes, dynamic_cast<CUIKListCtrl*>(objectView->GetPageWindow()->GetControl(kObjList)));
    // One mesh was added to the cube, so the list has one row.
    EXPECT_EQ(meshes->GetItemCount(), 1);
}

}  // namespace
