// The copier and the deletor over the engine on its render engine: their
// dialogs driven by a script, the copies made by class and their order, and
// the deletions with their dependents.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzTexture.h"
#include "host/GlobalHelpers.h"
#include "host/ObjectCopierDeletor.h"
#include "commdlg_fixture.h"
#include "services_fixture.h"
#include "uikit_fake_app.h"
#include "win/winmodal.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using apptest::ObjectsTest;
using cdtest::ClickButton;
using cdtest::DialogOf;
using cdtest::Script;

namespace {

// Checks the copier and the deletor by answering their modal dialogs from scripts and then looking
// at which engine objects exist. A Script has to be installed before the call that opens the
// dialog, since its steps run while that call is still waiting; WinSetModalScript(nullptr) takes
// it away afterwards. Copier::Copy and Deletor::DeleteObject work straight from the option fields,
// while CopyObject, CopyObjects and DeleteObjects ask first. Those options live in two
// process-wide objects, which the fixture saves and puts back around each test. Results are judged
// by names, by ids looked up after the deletion, by notifications and by log lines.
constexpr QzGUID kIntegerType{0x5A5716FD, 0x44E276D7};

// IsWindowEnabled answers FALSE for a null handle, so a control that does not exist reads as
// disabled.
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
// IsWindowVisible also takes the parents into account, so this is meaningful only while the dialog
// itself is shown.
bool Visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
// The control's rectangle in the dialog's client coordinates.
RECT ControlRect(HWND dialog, int id) {
    // GetWindowRect answers in screen coordinates. MapWindowPoints then converts the rectangle as
    // two points, top left and bottom right.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::vector<std::string> Names(QzObjectArray* array) {
    std::vector<std::string> names;
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        QzObject* o = array->GetData();
        names.emplace_back(o && o->GetName() ? o->GetName() : "<none>");
    }
    return names;
}

// The creation call takes a writable character pointer, so the literal is copied into a local
// string first.
QzMaterial* NewMaterial(const char* name) {
    std::string text = name;
    return CreateQzMaterial(text.data());
}

QzTexture* NewTexture(const char* name) {
    std::string text = name;
    return CreateQzTexture(text.data());
}

// A mesh of `faces` triangles, face i of materials[i % count].
QzMesh* NewMesh(const char* name, int faces, const std::vector<QzMaterial*>& materials) {
    QzMesh* mesh = CreateQzMesh(name);
    // The faces share the three vertices 0, 1 and 2; the tests look at face count and materials,
    // not at shape. Both counts are set before the faces are filled in.
    mesh->SetVertexCount(3);
    mesh->SetFaceCount(faces);
    for (int f = 0; f < faces; ++f) {
        mesh->SetFaceVertexIndex(f, 0, 1, 2);
        // The remainder spreads the materials in turn: with 3 materials, face 4 gets materials[1].
        // The test for an empty list also keeps the remainder from dividing by zero.
        if (!materials.empty()) mesh->SetFaceMaterial(f, materials[static_cast<size_t>(f) % materials.size()]);
    }
    return mesh;
}

// Saves the copier's option fields and the whole deletor before a test and writes them back
// afterwards, because the tests change these process-wide objects both directly and through the
// dialogs.
class CopyDeleteTest : public ObjectsTest {
protected:
    // Every option of the copier: they are process-wide, and each case
    // leaves them as it found them.
    static constexpr int CUIKQzObjectCopier::*kOptions[] = {
        &CUIKQzObjectCopier::copyMaterials,
        &CUIKQzObjectCopier::copyMesh,
        &CUIKQzObjectCopier::copyTextures,
        &CUIKQzObjectCopier::copyBodyPartMaterials,
        &CUIKQzObjectCopier::copyBodyPartMeshes,
        &CUIKQzObjectCopier::copyBodyPartTextures,
        &CUIKQzObjectCopier::copyAttributes,
        &CUIKQzObjectCopier::copySprite3DMaterials,
        &CUIKQzObjectCopier::copySprite3DTextures,
        &CUIKQzObjectCopier::copyScripts,
        &CUIKQzObjectCopier::copySurface,
        &CUIKQzObjectCopier::copyBodyPartScripts,
        &CUIKQzObjectCopier::copyBodyPartAttributes,
    };
    void SetUp() override {
        ObjectsTest::SetUp();
        // Values are pushed in the order of kOptions, so saved_[i] belongs to kOptions[i]; Restore
        // relies on that pairing. A new copier option has to be added to kOptions or it will leak
        // into the next test.
        for (int CUIKQzObjectCopier::*option : kOptions) saved_.push_back(theCUIKQzObjectCopier.*option);
        savedDeletor_ = theCUIKQzObjectDeletor;
    }
    void TearDown() override {
        Restore();
        ObjectsTest::TearDown();
    }
    void Restore() {
        // Bounded by what was saved and not by the size of kOptions, so a field that was not read
        // is not written.
        for (size_t i = 0; i < saved_.size(); ++i) theCUIKQzObjectCopier.*kOptions[i] = saved_[i];
        theCUIKQzObjectDeletor = savedDeletor_;
    }
    std::vector<int> saved_;
    CUIKQzObjectDeletor savedDeletor_;
};

}  // namespace

// Clicks through the copy dialog, noting after the steps which dependent boxes are enabled, then
// compares the notes and the copier's fields once the dialog has closed.
TEST_F(CopyDeleteTest, TheCopyDialogEnablesDependentBoxesAndKeepsTheAnswers) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    // The starting options matter: the clicks toggle boxes, so the expected states below hold only
    // from scripts and attributes on and the mesh, material, texture and surface options off.
    EXPECT_EQ(copier.copyScripts, 1);
    EXPECT_EQ(copier.copyAttributes, 1);
    EXPECT_EQ(copier.copyMesh + copier.copyMaterials + copier.copyTextures + copier.copySurface, 0);

    Qz3dEntity* box = CreateQz3dEntity("Box");
    QzObjectArray* result = CreateQzObjectArray();
    struct Seen {
        bool materials, textures, bodyMaterials, bodyTextures, sprite3DTextures;
    };
    std::vector<Seen> seen;
    // Takes one snapshot of the five dependent boxes. Calls are appended, so the n-th call is
    // compared with the n-th row of `expected`.
    auto look = [&](HWND d) {
        seen.push_back({Enabled(d, IDC_COPY_MATERIALS), Enabled(d, IDC_COPY_TEXTURES),
                        Enabled(d, IDC_COPY_BODY_MATERIALS), Enabled(d, IDC_COPY_BODY_TEXTURES),
                        Enabled(d, IDC_COPY_SPRITE3D_TEXTURES)});
    };
    Script script;
    RECT okRect{}, cancelRect{};
    script.steps = {[&](const WinModalState& s) {
        HWND d = DialogOf(s);
        // Measured inside the step, because the dialog no longer exists when CopyObject returns.
        okRect = ControlRect(d, IDOK);
        cancelRect = ControlRect(d, IDCANCEL);
        // OK and Cancel show their pictures, not a button's face.
        ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Compared before the first click, so the picture shows the dialog as it opens.
        EXPECT_WINDOW_PICTURE(d, "authoring/app/tests/pictures/copy-objects-opened.png");
        look(d);  // all dependents off
        ClickButton(d, IDC_COPY_MESH);
        look(d);  // materials free, textures not yet
        ClickButton(d, IDC_COPY_MATERIALS);
        look(d);  // textures free
        // Clearing the mesh box disables materials and textures together, though the materials box
        // is still ticked underneath.
        ClickButton(d, IDC_COPY_MESH);
        look(d);  // both off again, keeping their values
        // The body-part boxes form a chain of their own. With meshes and materials ticked, both
        // dependents are enabled; clearing materials again disables the textures while materials
        // stays enabled.
        ClickButton(d, IDC_COPY_BODY_MESHES);
        ClickButton(d, IDC_COPY_BODY_MATERIALS);
        look(d);
        ClickButton(d, IDC_COPY_BODY_MATERIALS);
        look(d);
        // For 3D sprites the chain starts at the materials box, so one click is enough to enable
        // the textures.
        ClickButton(d, IDC_COPY_SPRITE3D_MATERIALS);
        look(d);
        // Scripts start ticked, so this click turns the option off.
        ClickButton(d, IDC_COPY_SCRIPTS);
        ClickButton(d, IDOK);
    }};
    script.Install();
    // Blocks until the script's step has pressed OK; 1 means that the copy was made.
    EXPECT_EQ(copier.CopyObject(box, result), 1);
    WinSetModalScript(nullptr);
    // Row by row: opened, mesh ticked, materials ticked, mesh cleared, body meshes and materials
    // ticked, body materials cleared, 3D sprite materials ticked.
    const Seen expected[] = {
        {false, false, false, false, false}, {true, false, false, false, false}, {true, true, false, false, false},
        {false, false, false, false, false}, {false, false, true, true, false},  {false, false, true, false, false},
        {false, false, true, false, true},
    };
    // OK and Cancel take their pictures' size where the dialog put them:
    // side by side on one row.
    for (const RECT& r : {okRect, cancelRect}) {
        EXPECT_EQ(r.right - r.left, 63);
        EXPECT_EQ(r.bottom - r.top, 23);
    }
    EXPECT_GT(okRect.left, 0);
    EXPECT_EQ(cancelRect.top, okRect.top);
    // Strictly to the right, so the two buttons neither overlap nor touch.
    EXPECT_GT(cancelRect.left, okRect.right);
    // Fatal, because the loop below indexes `expected` by the size of `seen`.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].materials, expected[i].materials) << i;
        EXPECT_EQ(seen[i].textures, expected[i].textures) << i;
        EXPECT_EQ(seen[i].bodyMaterials, expected[i].bodyMaterials) << i;
        EXPECT_EQ(seen[i].bodyTextures, expected[i].bodyTextures) << i;
        EXPECT_EQ(seen[i].sprite3DTextures, expected[i].sprite3DTextures) << i;
    }
    // A disabled box keeps its value: the options are what the boxes show.
    EXPECT_EQ(copier.copyMesh, 0);
    // Ticked once and then disabled by the cleared mesh box, yet still stored as 1. The body-part
    // materials were clicked twice and are back at 0.
    EXPECT_EQ(copier.copyMaterials, 1);
    EXPECT_EQ(copier.copyBodyPartMeshes, 1);
    EXPECT_EQ(copier.copyBodyPartMaterials, 0);
    EXPECT_EQ(copier.copySprite3DMaterials, 1);
    EXPECT_EQ(copier.copyScripts, 0);
    // The source is a plain entity, so ticking materials adds nothing to the list.
    EXPECT_EQ(Names(result), std::vector<std::string>{"Box.Copy"});

    // The next dialog opens on those answers; Cancel copies nothing and
    // changes none of them.
    bool reopened = false;
    Script cancel;
    cancel.steps = {[&](const WinModalState& s) {
        HWND d = DialogOf(s);
        // Collected in one flag and checked after the dialog has closed. Enabled body materials
        // show that the dependent states are worked out from the stored answers on opening, not
        // just on a click.
        reopened =
            Checked(d, IDC_COPY_MATERIALS) && !Checked(d, IDC_COPY_SCRIPTS) && Enabled(d, IDC_COPY_BODY_MATERIALS);
        // Ticks scripts again before cancelling, so that copyScripts still being 0 proves the
        // change was dropped.
        ClickButton(d, IDC_COPY_SCRIPTS);
        ClickButton(d, IDCANCEL);
    }};
    cancel.Install();
    EXPECT_EQ(copier.CopyObject(box, result), 0);
    WinSetModalScript(nullptr);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(copier.copyScripts, 0);
    // The one entry is the copy from the first dialog.
    EXPECT_EQ(result->GetCount(), 1);
    DeleteQzObjectArray(result);
}

// Nothing to copy, or nowhere to put the copies: nothing is copied.
TEST_F(CopyDeleteTest, CopyingNothingOrIntoNothingAnswersZero) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    Qz3dEntity* box = CreateQz3dEntity("Box");
    QzObjectArray* result = CreateQzObjectArray();
    // No script is installed to answer a dialog, so these calls are expected to return before they
    // would open one.
    EXPECT_EQ(copier.CopyObject(nullptr, result), 0);
    EXPECT_EQ(copier.CopyObject(box, nullptr), 0);
    QzObjectArray* empty = CreateQzObjectArray();
    EXPECT_EQ(copier.CopyObjects(empty, result), 0);
    EXPECT_EQ(result->GetCount(), 0);
    DeleteQzObjectArray(empty);
    DeleteQzObjectArray(result);
}

// Runs one table through four option settings. A chain of object, mesh, material and texture is
// copied from the front, and a link that is not copied stops what hangs on it.
TEST_F(CopyDeleteTest, AnObjectWithItsMeshMaterialAndTextureIsCopiedInThatOrder) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    QzTexture* texture = NewTexture("Wood");
    QzMaterial* material = NewMaterial("Varnish");
    material->SetTexture(texture);
    QzMesh* mesh = NewMesh("Table Mesh", 2, {material});
    Qz3dObject* table = CreateQz3dObject("Table");
    table->SetCurrentMesh(mesh, 1);

    struct Case {
        int mesh, materials, textures;
        std::vector<std::string> names;
    };
    // The first row asks for materials and textures without the mesh and still gets the object
    // alone, because those two are reached through the copied mesh.
    const Case cases[] = {
        {0, 1, 1, {"Table.Copy"}},
        {1, 0, 0, {"Table.Copy", "Table Mesh.Copy"}},
        {1, 1, 0, {"Table.Copy", "Table Mesh.Copy", "Varnish.Copy"}},
        {1, 1, 1, {"Table.Copy", "Table Mesh.Copy", "Varnish.Copy", "Wood.Copy"}},
    };
    for (const Case& c : cases) {
        copier.copyMesh = c.mesh;
        copier.copyMaterials = c.materials;
        copier.copyTextures = c.textures;
        QzObjectArray* result = CreateQzObjectArray();
        // Copy reads the option fields directly and opens no dialog, so the case values are used
        // as set.
        EXPECT_EQ(copier.Copy(table, result), 1);
        EXPECT_EQ(Names(result), c.names) << c.mesh << c.materials << c.textures;
        auto* tableCopy = static_cast<Qz3dObject*>(result->PositionFind(0));
        ASSERT_NE(tableCopy, nullptr);
        if (c.mesh) {
            auto* meshCopy = static_cast<QzMesh*>(result->PositionFind(1));
            // The list entry and the mesh on the copied object have to be the same object, not two
            // separate copies.
            EXPECT_EQ(tableCopy->GetCurrentMesh(), meshCopy);
            EXPECT_EQ(tableCopy->GetMeshCount(), 1) << "the source's mesh leaves the copy";
            // Without copied materials the mesh copy shares the source's.
            QzMaterial* expected = c.materials ? static_cast<QzMaterial*>(result->PositionFind(2)) : material;
            for (int f = 0; f < 2; ++f) EXPECT_EQ(meshCopy->GetFaceMaterial(f), expected) << f;
            // The material copy wears the texture copy.
            const bool textured = !c.textures || static_cast<QzMaterial*>(result->PositionFind(2))->GetTexture() ==
                                                     result->PositionFind(3);
            // True as well when textures are not copied; positions 2 and 3 are looked at only in
            // the row that fills both.
            EXPECT_TRUE(textured);
        } else {
            // Without the mesh option the copy shares the source's mesh instead of having none.
            EXPECT_EQ(tableCopy->GetCurrentMesh(), mesh);
        }
        DeleteQzObjectArray(result);
    }
}

TEST_F(CopyDeleteTest, AMeshWithSeveralMaterialsPointsEachFaceAtItsMaterialsCopy) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    std::vector<QzMaterial*> materials = {NewMaterial("Red"), NewMaterial("Green"), NewMaterial("Blue")};
    // Six faces over three materials give each material two faces, so a mix-up of materials shows
    // in the counts.
    QzMesh* mesh = NewMesh("Three", 6, materials);
    copier.copyMaterials = 1;
    copier.copyTextures = 0;
    QzObjectArray* result = CreateQzObjectArray();
    copier.Copy(mesh, result);
    // One mesh and three materials. A material used by two faces is copied once, otherwise there
    // would be more than four entries.
    ASSERT_EQ(result->GetCount(), 4);
    auto* meshCopy = static_cast<QzMesh*>(result->PositionFind(0));
    EXPECT_STREQ(meshCopy->GetName(), "Three.Copy");
    // The copy may order its faces by material: each material's copy
    // stands on as many faces as the material did.
    std::vector<std::string> onFaces;
    for (int f = 0; f < 6; ++f) {
        QzMaterial* m = meshCopy->GetFaceMaterial(f);
        onFaces.emplace_back(m && m->GetName() ? m->GetName() : "<none>");
    }
    // Sorting turns the list into a count for each material, which does not depend on the order of
    // the faces.
    std::sort(onFaces.begin(), onFaces.end());
    EXPECT_EQ(onFaces,
              (std::vector<std::string>{"Blue.Copy", "Blue.Copy", "Green.Copy", "Green.Copy", "Red.Copy", "Red.Copy"}));
    // The source keeps its own materials.
    for (int f = 0; f < 6; ++f) EXPECT_EQ(mesh->GetFaceMaterial(f), materials[static_cast<size_t>(f) % 3]);
    DeleteQzObjectArray(result);
}

// Copies the same box twice, first with scripts and attributes and then without, and checks that
// the notifications on 31 and 32 come with copied scripts alone.
TEST_F(CopyDeleteTest, ScriptsAndAttributesFollowTheCopyWithTheSchematicsNotifications) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    std::vector<std::string> log;
    uiktest::Recorder heard(&log);
    for (UINT id : {31u, 32u}) app.center->AddObserver(&heard, id);
    Qz3dEntity* box = CreateQz3dEntity("Box");
    for (const char* name : {"First", "Second"}) {
        QzBehavior* s = CreateQzBehavior(name);
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        ASSERT_EQ(box->AddScript(s), QZ_OK);
    }
    QzAttributeManager* attributes = QzGetAttributeManager();
    ASSERT_NE(attributes, nullptr);
    // Registered with an empty GUID as its parameter type: a bare mark, for which presence is all
    // that is tested. The weight below has a parameter, so its value can be followed too.
    const int tag = attributes->RegisterNewAttributeType("Copied Tag", QzGUID(), QZCID_BEOBJECT, 0);
    ASSERT_GE(tag, 0);
    QzObjectAttributes::SetAttribute(box, tag);
    const int weight = attributes->RegisterNewAttributeType("Copied Weight", kIntegerType, QZCID_BEOBJECT, 0);
    ASSERT_GE(weight, 0);
    QzObjectAttributes::SetAttribute(box, weight);
    int kilos = 42;
    // Written on the source before the copy; finding 42 on the copy shows that the value travels
    // and not just the attribute.
    QzObjectAttributes::GetAttributeParameter(box, weight)->SetValue(&kilos);

    struct Case {
        int scripts, attributes;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        // The log and the interface chunk are renewed for each case, because both cases use the
        // same box.
        log.clear();
        copier.copyScripts = c.scripts;
        copier.copyAttributes = c.attributes;
        // The schematic's geometry rides in the chunk to the copy only.
        box->GetScript(0)->SetInterfaceChunk(CreateQzStateChunk(QZCID_BEHAVIOR));
        QzObjectArray* result = CreateQzObjectArray();
        copier.Copy(box, result);
        auto* copy = static_cast<Qz3dEntity*>(result->PositionFind(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetName(), "Box.Copy");
        EXPECT_EQ(copy->GetScriptCount(), c.scripts ? 2 : 0);
        // When scripts are copied, the source has given up its chunk and reads null. When they are
        // not, the chunk set above is still there.
        EXPECT_EQ(box->GetScript(0)->GetInterfaceChunk() == nullptr, c.scripts != 0);
        // Removes the chunk that the case without scripts leaves on the source.
        box->GetScript(0)->SetInterfaceChunk(nullptr);
        EXPECT_EQ(QzObjectAttributes::HasAttribute(copy, tag), c.attributes);
        if (c.attributes) {
            int copied = 0;
            QzObjectAttributes::GetAttributeParameter(copy, weight)->GetValue(&copied);
            EXPECT_EQ(copied, 42);
        }
        if (c.scripts) {
            std::vector<std::string> names;
            for (int i = 0; i < copy->GetScriptCount(); ++i) names.emplace_back(copy->GetScript(i)->GetName());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
            // Two scripts give two pairs: 31 and 32 for one script come before 31 for the next, so
            // the copy handles them one at a time.
            EXPECT_EQ(log, (std::vector<std::string>{"r:31", "r:32", "r:31", "r:32"}));
        } else {
            EXPECT_TRUE(log.empty());
        }
        DeleteQzObjectArray(result);
    }
    // The recorder and its log are locals and must be unregistered before they go out of scope.
    app.center->RemoveObserver(&heard);
}

TEST_F(CopyDeleteTest, DeletingOneMaterialAsksOnlyAboutItsTextures) {
    QzTexture* texture = NewTexture("Wood");
    QzMaterial* material = NewMaterial("Varnish");
    material->SetTexture(texture);
    // Ids are taken while the objects are alive; afterwards they are the way to ask whether an
    // object still exists without touching its pointer.
    const QZ_ID materialId = material->GetID(), textureId = texture->GetID();
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(material);

    struct State {
        bool meshVisible, materialsVisible, texturesVisible, meshChecked, materialsChecked, texturesEnabled;
        std::string name;
    } state{};
    // Assigns a whole State in the order of its members, so a member added to State needs its
    // entry at the same place here.
    auto look = [&](HWND d) {
        state = {Visible(d, IDC_DELETE_MESH),
                 Visible(d, IDC_DELETE_MATERIALS),
                 Visible(d, IDC_DELETE_TEXTURES),
                 Checked(d, IDC_DELETE_MESH),
                 Checked(d, IDC_DELETE_MATERIALS),
                 Enabled(d, IDC_DELETE_TEXTURES),
                 cdtest::ItemText(d, IDC_DELETE_OBJECT_NAME)};
    };
    // Cancel deletes nothing.
    {
        Script script;
        // The look comes before the click, since the controls are gone once the dialog has closed.
        script.steps = {[&](const WinModalState& s) {
            look(DialogOf(s));
            ClickButton(DialogOf(s), IDCANCEL);
        }};
        script.Install();
        EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 0);
        WinSetModalScript(nullptr);
    }
    EXPECT_FALSE(state.meshVisible);
    EXPECT_FALSE(state.materialsVisible);
    EXPECT_TRUE(state.texturesVisible);
    // Mesh and materials are hidden here but ticked. The textures box depends on both, so this is
    // what leaves it enabled when one material is deleted.
    EXPECT_TRUE(state.meshChecked);
    EXPECT_TRUE(state.materialsChecked);
    EXPECT_TRUE(state.texturesEnabled);
    EXPECT_EQ(state.name, "Varnish");
    EXPECT_NE(QzGetObject(materialId), nullptr);
    EXPECT_NE(QzGetObject(textureId), nullptr);
    EXPECT_TRUE(NewLines().empty());

    // OK without the textures: the material goes, its texture stays.
    {
        Script script;
        script.steps = {[&](const WinModalState& s) { ClickButton(DialogOf(s), IDOK); }};
        script.Install();
        // The same list is used again, which works because the cancelled call left it and its
        // objects as they were.
        EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 1);
        WinSetModalScript(nullptr);
    }
    EXPECT_EQ(QzGetObject(materialId), nullptr);
    EXPECT_NE(QzGetObject(textureId), nullptr);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Object Deleted : Varnish"});
    // The answer is kept in the deletor: the textures box was left clear, which is why the texture
    // survived.
    EXPECT_EQ(theCUIKQzObjectDeletor.deleteTextures, 0);
    DeleteQzObjectArray(objects);
}

// Deletes a table four times, each time with one more answer ticked, and compares which links of
// the chain of mesh, material and texture go with it.
TEST_F(CopyDeleteTest, DeletingA3DObjectTakesWhatTheAnswersSay) {
    struct Case {
        bool mesh, materials, textures;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {true, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        QzTexture* texture = NewTexture("Wood");
        QzMaterial* material = NewMaterial("Varnish");
        material->SetTexture(texture);
        QzMesh* mesh = NewMesh("Table Mesh", 1, {material});
        Qz3dObject* table = CreateQz3dObject("Table");
        table->SetCurrentMesh(mesh, 1);
        const QZ_ID ids[] = {table->GetID(), mesh->GetID(), material->GetID(), texture->GetID()};
        QzObjectArray* objects = CreateQzObjectArray();
        objects->InsertRear(table);
        // Second entry in the list, there for two reasons: it makes the dialog show "Multi
        // Selection" instead of a name, and it must survive the deletion.
        QzLevel* level = CreateQzLevel("Never Deleted");
        const QZ_ID levelId = level->GetID();
        objects->InsertRear(level);
        std::string name;
        bool materialsFree = false, texturesFree = false;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            HWND d = DialogOf(s);
            name = cdtest::ItemText(d, IDC_DELETE_OBJECT_NAME);
            // Start from all boxes clear, then tick what the case asks.
            for (int id : {IDC_DELETE_TEXTURES, IDC_DELETE_MATERIALS, IDC_DELETE_MESH})
                if (Checked(d, id)) ClickButton(d, id);
            // Ticking has to go from mesh to textures, as a box stays disabled until those before
            // it are ticked. Clearing runs the other way, so dependents are cleared while they
            // still accept a click.
            if (c.mesh) ClickButton(d, IDC_DELETE_MESH);
            if (c.materials) ClickButton(d, IDC_DELETE_MATERIALS);
            if (c.textures) ClickButton(d, IDC_DELETE_TEXTURES);
            // Read after the clicks. With the mesh alone ticked, materials is free and textures is
            // not; textures needs both.
            materialsFree = Enabled(d, IDC_DELETE_MATERIALS);
            texturesFree = Enabled(d, IDC_DELETE_TEXTURES);
            ClickButton(d, IDOK);
        }};
        script.Install();
        EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 1);
        WinSetModalScript(nullptr);
        EXPECT_EQ(name, "Multi Selection");
        // Each click frees the box that depends on it.
        EXPECT_EQ(materialsFree, c.mesh) << c.mesh << c.materials << c.textures;
        EXPECT_EQ(texturesFree, c.mesh && c.materials) << c.mesh << c.materials << c.textures;
        EXPECT_EQ(QzGetObject(ids[0]), nullptr);
        // Compares "is gone" with "was asked for", so one line covers both directions of the case.
        EXPECT_EQ(QzGetObject(ids[1]) == nullptr, c.mesh) << c.mesh << c.materials << c.textures;
        EXPECT_EQ(QzGetObject(ids[2]) == nullptr, c.materials) << c.mesh << c.materials << c.textures;
        EXPECT_EQ(QzGetObject(ids[3]) == nullptr, c.textures) << c.mesh << c.materials << c.textures;
        EXPECT_NE(QzGetObject(levelId), nullptr);
        // The log names the listed object alone, even when its mesh, material and texture went
        // with it.
        EXPECT_EQ(NewLines(), std::vector<std::string>{"Object Deleted : Table"});
        DeleteQzObjectArray(objects);
    }
}

// Goes through selections for which no dialog may open, then adds an ordinary object to show that
// the question returns.
TEST_F(CopyDeleteTest, LevelsBehaviorsAndEngineOwnedObjectsNeedNoQuestion) {
    Script never;
    // A script without steps has no answer for a dialog; if one opened, `ranOut` would be set,
    // which is checked near the end.
    never.steps = {};
    never.Install();  // any dialog would end the script: it runs out
    QzObjectArray* objects = CreateQzObjectArray();

    objects->InsertRear(CreateQzLevel("Level"));
    // Answers 1 although the level is kept and still found in the list, so 1 does not prove that
    // something was deleted.
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 1);
    EXPECT_NE(objects->NameFind("Level"), nullptr);

    // Behaviors leave their owner first.
    objects->Clear();
    Qz3dEntity* box = CreateQz3dEntity("Box");
    QzBehavior* script = CreateQzBehavior("Box Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(box->AddScript(script), QZ_OK);
    QzBehavior* attached = CreateQzBehavior("Attached");
    // Attached directly to the box, not as a script, so both kinds of ownership have to be undone.
    ASSERT_EQ(box->AddBehavior(attached), QZ_OK);
    const QZ_ID scriptId = script->GetID(), attachedId = attached->GetID();
    objects->InsertRear(script);
    objects->InsertRear(attached);
    NewLines();
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 1);
    EXPECT_EQ(QzGetObject(scriptId), nullptr);
    EXPECT_EQ(QzGetObject(attachedId), nullptr);
    // The owner must not keep entries for behaviors that no longer exist, so both of its counts
    // are checked.
    EXPECT_EQ(box->GetScriptCount(), 0);
    EXPECT_EQ(box->GetBehaviorCount(), 0);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"Object Deleted : Box Script", "Object Deleted : Attached"}));

    // An object the engine made for another one's use stays, unannounced.
    objects->Clear();
    Qz3dEntity* owned = CreateQz3dEntity("Owned");
    // The bit is added to the flags the entity already has, so nothing else about it changes.
    owned->SetBeObjectFlags(owned->GetBeObjectFlags() | QZ_BEOBJECT_INTERNAL);
    Qz3dEntity* plain = CreateQz3dEntity("Plain");
    const QZ_ID plainId = plain->GetID();
    objects->InsertRear(owned);
    // From here a dialog is expected, because the list will hold a plain entity, so the script
    // that allows none is taken away first.
    WinSetModalScript(nullptr);
    Script ok;
    ok.steps = {[&](const WinModalState& s) { ClickButton(DialogOf(s), IDOK); }};
    ok.Install();
    objects->InsertRear(plain);
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 1);
    EXPECT_NE(QzGetObject(owned->GetID()), nullptr);
    EXPECT_EQ(QzGetObject(plainId), nullptr);
    // The internal entity was in the same list, yet the log has a line for the plain one alone.
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Object Deleted : Plain"});
    EXPECT_FALSE(never.ranOut);

    // A null list and an empty one answer 0, unlike the list above that held just a level.
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(nullptr, nullptr, 1, 1), 0);
    objects->Clear();
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 0);
    DeleteQzObjectArray(objects);
}

// Each class takes along what belongs to it, by the deletor's options; what
// is deleted by name goes whatever the options say.
TEST_F(CopyDeleteTest, DeletingOneObjectTakesItsDependentsByClass) {
    // Holds the object to delete and the ids expected to be gone or still present afterwards. Ids
    // are used since the pointers may no longer be valid when they are checked.
    struct Built {
        QzObject* object;
        std::vector<QZ_ID> gone, kept;
    };
    struct Case {
        const char* what;
        int mesh, materials, textures;  // the deletor's options
        // A plain function pointer, which works because the lambdas in the table capture nothing.
        // The objects of a case are built only when its turn comes.
        Built (*build)();
    };
    const Case cases[] = {
        {"a texture by name", 0, 0, 0,
         [] {
             QzTexture* t = NewTexture("Bark");
             // The textures option is 0 here and the texture goes all the same, because it is the
             // object being deleted.
             return Built{t, {t->GetID()}, {}};
         }},
        {"a 3D sprite's material is no deletion by name", 0, 0, 1,
         [] {
             QzTexture* t = NewTexture("Leaf");
             QzMaterial* m = NewMaterial("Leaf Material");
             m->SetTexture(t);
             QzSprite3D* tree = CreateQzSprite3D("Tree");
             tree->SetMaterial(m);
             // With textures on and materials off, the texture goes while the material that wore
             // it stays: one option does not wait for the other.
             return Built{tree, {tree->GetID(), t->GetID()}, {m->GetID()}};
         }},
        {"a character's body-part meshes", 1, 0, 0,
         [] {
             QzMaterial* m = NewMaterial("Skin");
             QzMesh* arm = NewMesh("Arm Mesh", 1, {m});
             QzBodyPart* part = CreateQzBodyPart("Arm");
             part->SetCurrentMesh(arm, 1);
             QzCharacter* hero = CreateQzCharacter("Hero");
             // Non-fatal, because this lambda returns a value and a fatal assertion needs a
             // function without one.
             EXPECT_EQ(hero->AddBodyPart(part), QZ_OK);
             // The mesh option reaches through the character to the mesh of its body part; the
             // material stays because its option is 0.
             return Built{hero, {hero->GetID(), arm->GetID()}, {m->GetID()}};
         }},
        {"a target camera's target", 0, 0, 0,
         [] {
             QzTargetCamera* camera = CreateQzTargetCamera("Eye");
             Qz3dEntity* target = CreateQz3dEntity("Eye Target");
             camera->SetTarget(target);
             // The target goes with the camera while the three options are 0, so it belongs to the
             // camera and is no choice.
             return Built{camera, {camera->GetID(), target->GetID()}, {}};
         }},
    };
    for (const Case& c : cases) {
        theCUIKQzObjectDeletor.deleteMesh = c.mesh;
        theCUIKQzObjectDeletor.deleteMaterials = c.materials;
        theCUIKQzObjectDeletor.deleteTextures = c.textures;
        const Built b = c.build();
        // DeleteObject handles one object by the options as they stand, without a question.
        theCUIKQzObjectDeletor.DeleteObject(b.object, 1, nullptr, 1, 1);
        for (QZ_ID id : b.gone) EXPECT_EQ(QzGetObject(id), nullptr) << c.what << " " << id;
        for (QZ_ID id : b.kept) EXPECT_NE(QzGetObject(id), nullptr) << c.what << " " << id;
    }

    // The question: without the mesh, the textures are no choice even
    // when the materials box is checked.
    theCUIKQzObjectDeletor.deleteMesh = 0;
    theCUIKQzObjectDeletor.deleteMaterials = 1;
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(CreateQz3dEntity("Crate"));
    // Starts with the value that must not be found, so the check fails if the step did not run.
    bool texturesEnabled = true;
    Script script;
    script.steps = {[&](const WinModalState& s) {
        texturesEnabled = Enabled(DialogOf(s), IDC_DELETE_TEXTURES);
        ClickButton(DialogOf(s), IDCANCEL);
    }};
    script.Install();
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 0);
    WinSetModalScript(nullptr);
    EXPECT_FALSE(texturesEnabled);
    DeleteQzObjectArray(objects);
}

// Covers a 3D sprite, whose material and texture have options of their own, and a target light,
// whose target is copied without an option.
TEST_F(CopyDeleteTest, SpritesAndTargetedLightsBringWhatBelongsToThem) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    QzTexture* texture = NewTexture("Leaf");
    QzMaterial* material = NewMaterial("Leaf Material");
    material->SetTexture(texture);
    QzSprite3D* tree = CreateQzSprite3D("Tree");
    tree->SetMaterial(material);
    struct Case {
        int materials, textures;
        std::vector<std::string> names;
    };
    // Textures without materials bring nothing more than the sprite, because the texture is
    // reached through the copied material.
    const Case cases[] = {
        {0, 1, {"Tree.Copy"}},
        {1, 0, {"Tree.Copy", "Leaf Material.Copy"}},
        {1, 1, {"Tree.Copy", "Leaf Material.Copy", "Leaf.Copy"}},
    };
    // The 3D objects' texture option does not reach a 3D sprite's material.
    copier.copyTextures = 1;
    for (const Case& c : cases) {
        copier.copySprite3DMaterials = c.materials;
        // In the row 1, 0 this option is off while copyTextures is on. Using the wrong one would
        // add "Leaf.Copy" to the list.
        copier.copySprite3DTextures = c.textures;
        QzObjectArray* result = CreateQzObjectArray();
        copier.Copy(tree, result);
        EXPECT_EQ(Names(result), c.names) << c.materials << c.textures;
        // The sprite copy wears the material copy.
        const bool worn =
            !c.materials || static_cast<QzSprite3D*>(result->PositionFind(0))->GetMaterial() == result->PositionFind(1);
        EXPECT_TRUE(worn);
        // The general option must read 1 again after the copy, whatever the sprite's own option
        // said.
        EXPECT_EQ(copier.copyTextures, 1);
        DeleteQzObjectArray(result);
    }

    // A target light: the light and its target, each copied once.
    QzTargetLight* lamp = CreateQzTargetLight("Lamp");
    Qz3dEntity* spot = CreateQz3dEntity("Spot");
    lamp->SetTarget(spot);
    QzObjectArray* result = CreateQzObjectArray();
    copier.Copy(lamp, result);
    // Comparing the whole list shows that the target comes after its light and is not entered
    // twice.
    EXPECT_EQ(Names(result), (std::vector<std::string>{"Lamp.Copy", "Spot.Copy"}));
    DeleteQzObjectArray(result);
}

TEST_F(CopyDeleteTest, ASpriteCopyCarriesTheImageOnlyWhenTheSurfaceIsCopied) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    QzSprite* owner = CreateQzSprite("Sheet");
    ASSERT_EQ(owner->Create(8, 8, 32, 0), 1);
    QzSprite* icon = CreateQzSprite("Icon");
    icon->ShareSpriteImage(owner);
    // A precondition: if the icon did not share the image, the copy without the surface option
    // would have nothing to share.
    ASSERT_EQ(icon->GetSharedSprite(), owner);
    // With 0 the copy must still point to a shared sprite; with 1 that pointer must be null.
    for (int surface : {0, 1}) {
        copier.copySurface = surface;
        QzObjectArray* result = CreateQzObjectArray();
        copier.Copy(icon, result);
        ASSERT_EQ(Names(result), std::vector<std::string>{"Icon.Copy"}) << surface;
        auto* copy = static_cast<QzSprite*>(result->PositionFind(0));
        // A copied surface is the copy's own; otherwise the image is shared.
        EXPECT_EQ(copy->GetSharedSprite() == nullptr, surface == 1) << surface;
        DeleteQzObjectArray(result);
    }
}

// A character's body parts bring their meshes (with the body-part material
// option standing in), scripts and attributes only when asked.
TEST_F(CopyDeleteTest, ACharacterCopyBringsWhatItsBodyPartOptionsSay) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    QzAttributeManager* attributes = QzGetAttributeManager();
    const int tag = attributes->RegisterNewAttributeType("Body Tag", QzGUID(), QZCID_BEOBJECT, 0);
    ASSERT_GE(tag, 0);
    QzMaterial* skin = NewMaterial("Skin");
    QzBodyPart* arm = CreateQzBodyPart("Arm");
    // The mesh hangs on the body part and not on the character, so it is reached through the part
    // alone.
    arm->SetCurrentMesh(NewMesh("Arm Mesh", 1, {skin}), 1);
    QzBehavior* wave = CreateQzBehavior("Wave");
    wave->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(arm->AddScript(wave), QZ_OK);
    QzObjectAttributes::SetAttribute(arm, tag);
    QzCharacter* hero = CreateQzCharacter("Hero");
    ASSERT_EQ(hero->AddBodyPart(arm), QZ_OK);
    // Set against the body-part options on purpose. The second row must leave the part without
    // scripts although copyScripts is 1, and the last must copy "Skin" although copyMaterials is
    // 0.
    copier.copyMaterials = 0;
    copier.copyScripts = 1;
    copier.copyAttributes = 1;
    // The first row asks for materials without meshes and gets the character alone, since the
    // part's materials are reached through the copied mesh.
    struct Case {
        int meshes, materials, scripts, attributes;
        std::vector<std::string> names;
    } const cases[] = {
        {0, 1, 0, 0, {"Hero.Copy"}},
        {1, 0, 0, 0, {"Hero.Copy", "Arm Mesh.Copy"}},
        {1, 1, 1, 1, {"Hero.Copy", "Arm Mesh.Copy", "Skin.Copy"}},
    };
    for (const Case& c : cases) {
        copier.copyBodyPartMeshes = c.meshes;
        copier.copyBodyPartMaterials = c.materials;
        copier.copyBodyPartScripts = c.scripts;
        copier.copyBodyPartAttributes = c.attributes;
        QzObjectArray* result = CreateQzObjectArray();
        copier.Copy(hero, result);
        EXPECT_EQ(Names(result), c.names) << c.meshes << c.materials;
        // The body-part option is used for the meshes, but the general one must be back at its own
        // value once the copy is done.
        EXPECT_EQ(copier.copyMaterials, 0);
        auto* copy = static_cast<QzCharacter*>(result->PositionFind(0));
        ASSERT_NE(copy, nullptr);
        // The body part is copied with the character in every row, although it is not entered in
        // the result list.
        ASSERT_EQ(copy->GetBodyPartCount(), 1);
        QzBodyPart* part = copy->GetBodyPart(0);
        // The source part has exactly one script, so the option's 0 or 1 is also the expected
        // count.
        EXPECT_EQ(part->GetScriptCount(), c.scripts) << c.scripts;
        EXPECT_EQ(QzObjectAttributes::HasAttribute(part, tag), c.attributes) << c.attributes;
        DeleteQzObjectArray(result);
    }
}

// Copies three objects after one question and follows a script that the source holds but its copy
// cannot take.
TEST_F(CopyDeleteTest, CopyObjectsAsksOnceAndAScriptTheCopyRefusesIsReported) {
    CUIKQzObjectCopier& copier = theCUIKQzObjectCopier;
    copier.copyScripts = 1;
    Qz3dEntity* a = CreateQz3dEntity("A");
    Qz3dEntity* b = CreateQz3dEntity("B");
    // A script for 3D entities only: a group's copy cannot take it.
    QzGroup* group = CreateQzGroup("Team");
    QzBehavior* script = CreateQzBehavior("Entity Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    ASSERT_EQ(group->AddScript(script), QZ_OK);
    // Narrowed after the script was added: the group accepted it under the wider class, and now
    // its copy is refused on the group's copy.
    script->SetCompatibleClassID(QZCID_3DENTITY);
    QzObjectArray* source = CreateQzObjectArray();
    // The list type is spelled out because entities and a group share no type the compiler would
    // deduce by itself.
    for (QzObject* o : std::initializer_list<QzObject*>{a, b, group}) source->InsertRear(o);
    QzObjectArray* result = CreateQzObjectArray();
    int dialogs = 0;
    Script ok;
    ok.steps = {[&](const WinModalState& s) {
        ++dialogs;
        ClickButton(DialogOf(s), IDOK);
    }};
    ok.Install();
    NewLines();
    // Cleared first, so that 1 after the copy comes from the refused script.
    theStatusErrorFlag = 0;
    EXPECT_EQ(copier.CopyObjects(source, result), 1);
    WinSetModalScript(nullptr);
    EXPECT_EQ(dialogs, 1);
    // The result runs backwards from the source order A, B, Team, because each new copy is put in
    // front of the earlier ones.
    EXPECT_EQ(Names(result), (std::vector<std::string>{"Team.Copy", "B.Copy", "A.Copy"}));
    auto* groupCopy = static_cast<QzGroup*>(result->PositionFind(0));
    EXPECT_EQ(groupCopy->GetScriptCount(), 0);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Cannot copy behavior <Entity Script>"});
    EXPECT_EQ(theStatusErrorFlag, 1);
    // Counts the source's script alone: the copy that could not be attached was destroyed and not
    // left without an owner.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), 1);
    DeleteQzObjectArray(source);
    DeleteQzObjectArray(result);
}

// Selects a mesh together with an unrelated material, so that materials are both named for
// deletion and a dependent of the mesh.
TEST_F(CopyDeleteTest, MeshesAndMaterialsTogetherLeaveMaterialsAndTexturesAChoice) {
    QzMaterial* painted = NewMaterial("Painted");
    painted->SetTexture(NewTexture("Paint"));
    QzMesh* mesh = NewMesh("Panel", 1, {painted});
    QzMaterial* loose = NewMaterial("Loose");
    const QZ_ID meshId = mesh->GetID(), paintedId = painted->GetID(), looseId = loose->GetID();
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(mesh);
    objects->InsertRear(loose);
    // Each flag starts opposite to the expected value, so a step that did not run cannot pass.
    bool meshVisible = true, materialsFree = false, texturesVisible = false;
    Script script;
    script.steps = {[&](const WinModalState& s) {
        HWND d = DialogOf(s);
        meshVisible = Visible(d, IDC_DELETE_MESH);
        materialsFree = Visible(d, IDC_DELETE_MATERIALS) && Enabled(d, IDC_DELETE_MATERIALS);
        texturesVisible = Visible(d, IDC_DELETE_TEXTURES);
        // Clearing the box protects the material the mesh uses, "Painted", but not "Loose", which
        // is in the list itself.
        if (Checked(d, IDC_DELETE_MATERIALS)) ClickButton(d, IDC_DELETE_MATERIALS);
        ClickButton(d, IDOK);
    }};
    script.Install();
    EXPECT_EQ(theCUIKQzObjectDeletor.DeleteObjects(objects, nullptr, 1, 1), 1);
    WinSetModalScript(nullptr);
    EXPECT_FALSE(meshVisible);
    EXPECT_TRUE(materialsFree);
    EXPECT_TRUE(texturesVisible);
    // The mesh and the material named go; the mesh's own material stays.
    EXPECT_EQ(QzGetObject(meshId), nullptr);
    EXPECT_EQ(QzGetObject(looseId), nullptr);
    EXPECT_NE(QzGetObject(paintedId), nullptr);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"Object Deleted : Panel", "Object Deleted : Loose"}));
    DeleteQzObjectArray(objects);
}

// Takes the host helpers through a whole round: copy one object, copy a list into the same array,
// delete the copies, then delete an object with its mesh under the UI's notices alone.
TEST_F(CopyDeleteTest, CopiesThroughTheHelpersJoinTheCurrentLevelAndSceneAndAreAnnounced) {
    QzLevel* level = CreateQzLevel("Copy Level");
    // The level must be current and its scene launched before the copies are made, since they are
    // expected to join the current level and scene.
    QzSetCurrentLevel(level);
    level->CreateLevelScene();
    level->LaunchScene(level->GetLevelScene(), 1, 1);
    QzScene* scene = QzGetCurrentScene();
    ASSERT_NE(scene, nullptr);
    std::vector<QZ_ID> announced;
    uiktest::Recorder heard;
    // On these ids the data is an object id stored in the pointer, not a pointer to an object;
    // hence the cast back through an integer.
    heard.during = [&](CUIKNotification* n) {
        announced.push_back(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData())));
    };
    app.center->AddObserver(&heard, 6);

    Qz3dEntity* crate = CreateQz3dEntity("Crate");
    Qz3dEntity* barrel = CreateQz3dEntity("Barrel");
    int dialogs = 0;
    Script ok;
    // One step for each dialog: the first answers CopyEngineObject and the second
    // CopyEngineObjects.
    ok.steps = {[&](const WinModalState& s) {
                    ++dialogs;
                    ClickButton(DialogOf(s), IDOK);
                },
                [&](const WinModalState& s) {
                    ++dialogs;
                    ClickButton(DialogOf(s), IDOK);
                }};
    ok.Install();
    QzObjectArray* destination = CreateQzObjectArray();
    CopyEngineObject(crate, destination);
    ASSERT_EQ(Names(destination), std::vector<std::string>{"Crate.Copy"});
    // Kept as a pointer because the next copy goes to the front and moves this one from position 0
    // to 1.
    QzObject* crateCopy = destination->PositionFind(0);
    // A second copy into the same array adopts and announces the first again.
    QzObjectArray* source = CreateQzObjectArray();
    source->InsertRear(barrel);
    CopyEngineObjects(source, destination);
    WinSetModalScript(nullptr);
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(destination->GetCount(), 2);
    // Found by name, so the check does not depend on where the copier inserts.
    QzObject* barrelCopy = destination->NameFind("Barrel.Copy");
    ASSERT_NE(barrelCopy, nullptr);
    for (QzObject* copy : {crateCopy, barrelCopy}) {
        EXPECT_NE(scene->IsObjectHere(copy), 0) << copy->GetName();
        bool inLevel = false;
        for (int i = 0; i < level->GetObjectCount(); ++i) inLevel = inLevel || level->GetObjectA(i) == copy;
        EXPECT_TRUE(inLevel) << copy->GetName();
    }
    // The helper goes through the whole destination array on each call, so the crate's copy is
    // announced twice and the barrel's once.
    EXPECT_EQ(std::count(announced.begin(), announced.end(), crateCopy->GetID()), 2);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), barrelCopy->GetID()), 1);

    // The deletion helper is the deletor's: the copies go, announced.
    NewLines();
    // Taken before the deletion, after which the pointer may no longer be used.
    const QZ_ID crateCopyId = crateCopy->GetID();
    Script deleteOk;
    deleteOk.steps = {[&](const WinModalState& s) { ClickButton(DialogOf(s), IDOK); }};
    deleteOk.Install();
    EXPECT_EQ(DeleteEngineObjects(destination, nullptr, 1, 1), 1);
    WinSetModalScript(nullptr);
    EXPECT_EQ(QzGetObject(crateCopyId), nullptr);
    // The copier puts each copy at the front: the newest goes first.
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"Object Deleted : Barrel.Copy", "Object Deleted : Crate.Copy"}));
    // Null arguments change nothing.
    CopyEngineObjects(nullptr, destination);
    CopyEngineObject(nullptr, destination);

    // The UI's notices asked without the engine's: an object's mesh that goes
    // with it is announced before it goes.
    app.center->AddObserver(&heard, 7);
    // The recorder now listens on 6 and 7 with the same list. Clearing it leaves just the notices
    // from here on to be counted.
    announced.clear();
    QzMesh* lampMesh = NewMesh("Lamp Mesh", 1, {NewMaterial("Brass")});
    Qz3dObject* lamp = CreateQz3dObject("Lamp");
    lamp->SetCurrentMesh(lampMesh, 1);
    const QZ_ID lampMeshId = lampMesh->GetID();
    QzObjectArray* lamps = CreateQzObjectArray();
    lamps->InsertRear(lamp);
    Script meshToo;
    meshToo.steps = {[&](const WinModalState& s) {
        HWND d = DialogOf(s);
        for (int id : {IDC_DELETE_TEXTURES, IDC_DELETE_MATERIALS, IDC_DELETE_MESH})
            if (Checked(d, id)) ClickButton(d, id);
        // The loop above cleared the boxes, so the mesh is the one dependent that goes; its
        // material is kept.
        ClickButton(d, IDC_DELETE_MESH);
        ClickButton(d, IDOK);
    }};
    meshToo.Install();
    EXPECT_EQ(DeleteEngineObjects(lamps, nullptr, 1, 0), 1);
    WinSetModalScript(nullptr);
    EXPECT_EQ(QzGetObject(lampMeshId), nullptr);
    // Exactly one notice for a mesh that was not in the list but went as a dependent of the lamp.
    EXPECT_EQ(std::count(announced.begin(), announced.end(), lampMeshId), 1);
    DeleteQzObjectArray(lamps);
    // Removed without an id, as it was added under two.
    app.center->RemoveObserver(&heard);
    DeleteQzObjectArray(source);
    DeleteQzObjectArray(destination);
}

// A copy that shares its source's mesh brings that mesh into the current scene
// too (a scene of its own: the level's scene takes dependents anyway).
TEST_F(CopyDeleteTest, ACopySharingItsSourcesMeshBringsTheMeshIntoTheCurrentScene) {
    QzLevel* level = CreateQzLevel("Copy Level");
    QzSetCurrentLevel(level);
    level->CreateLevelScene();
    QzScene* room = CreateQzScene("Room");
    // The room is launched in place of the level's own scene, and the check on the current scene
    // makes sure of it before anything is copied.
    ASSERT_EQ(level->AddScene(room), QZ_OK);
    ASSERT_EQ(level->LaunchScene(room, 1, 1), QZ_OK);
    ASSERT_EQ(QzGetCurrentScene(), room);
    QzMesh* postMesh = NewMesh("Post Mesh", 1, {NewMaterial("Iron")});
    Qz3dObject* post = CreateQz3dObject("Post");
    post->SetCurrentMesh(postMesh, 1);
    // The mesh must be outside the room at first, or finding it there at the end would prove
    // nothing.
    EXPECT_EQ(room->IsObjectHere(postMesh), 0);
    Script shareMesh;
    shareMesh.steps = {[&](const WinModalState& s) {
        HWND d = DialogOf(s);
        // The box opens on the stored option, so it is clicked only when ticked; the copy then
        // shares the mesh whatever the option was.
        if (Checked(d, IDC_COPY_MESH)) ClickButton(d, IDC_COPY_MESH);
        ClickButton(d, IDOK);
    }};
    shareMesh.Install();
    QzObjectArray* posts = CreateQzObjectArray();
    CopyEngineObject(post, posts);
    WinSetModalScript(nullptr);
    ASSERT_EQ(Names(posts), std::vector<std::string>{"Post.Copy"});
    // The copy itself joins as well as the mesh, so the room holds both the object and what it is
    // drawn with.
    EXPECT_NE(room->IsObjectHere(posts->PositionFind(0)), 0);
    EXPECT_NE(room->IsObjectHere(postMesh), 0) << "the shared mesh joins with its copy";
    DeleteQzObjectArray(posts);
}
