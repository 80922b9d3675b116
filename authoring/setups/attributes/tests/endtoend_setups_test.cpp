// End to end: a scene with a textured box, a frame and a 3D sprite with a
// material is edited through the setups and the Attributes dialog, saved,
// cleared and read again; the values come back and the setups show them.
#include <functional>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "SetupFixture.h"
#include "TestSetup.h"
#include "setups/attributes/AttributesDialog.h"
#include "setups/frame/FrameSetup.h"
#include "setups/material/MaterialSetup.h"
#include "setups/base/SetupAttributePage.h"
#include "setups/sprite3d/Sprite3DSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "win/winmodal.h"
#include "zelk_ids.h"
#include "zelktest/TestSupport.h"

using namespace setuptest;

namespace {

// Carries values typed into the setups through a save, a clear and a reload. The fixture's helpers
// cover the attribute's part: one drives the Attributes dialog by a script to give the box
// "Speed", another opens the box's attribute page and reads the row back. In between, the test
// commits one field each in the material, sprite and frame setups. After the reload it finds the
// objects by name, reads the engine values first and then the controls of the same setups.
class EndToEnd : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str());
    }
    // E is the editor class and V its view class; `type` and `view` are the names they are made
    // under, and must match those classes.
    template <class E, class V>
    V* Make(const char* type, const char* view) {
        return MakeSetup<E, V>(type, view, 860, 360);
    }
    // The attribute type "Speed" (Float), created and given to the box in
    // the dialog the box's attribute page opens, set to 2.5.
    void GiveSpeed(Qz3dEntity* box) {
        AttributesDialog dialog;
        // The dialog works on the objects in this list, so the box goes in before DoModal.
        dialog.objects->InsertRear(box);
        bool ran = false;
        // DoModal blocks, so the steps run from this callback. `ran` is set before the first step,
        // so a later call, such as one for a modal opened by these steps, returns at once instead
        // of repeating them.
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || ran) return TRUE;
            ran = true;
            dialog.GetDlgItem(IDC_ATTR_TYPE_NAME)->SetWindowText("Speed");
            auto* types = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_ATTR_PARAMETER_TYPE));
            // The search starts at -1, the top of the list, and takes only a whole-name match.
            types->SetCurSel(types->FindStringExact(-1, "Float"));
            // SendMessage returns only after the command is handled, so the new type can be looked
            // up in the tree on the next line.
            dialog.SendMessage(WM_COMMAND, IDC_ATTR_CREATE_TYPE, 0);
            CUIKTreeItem* none = dialog.FindCategoryItem("-No Category-");
            for (int i = 0; none && i < none->childCount; ++i)
                if (std::string(static_cast<const char*>(none->children[i]->text)) == "Speed")
                    dialog.GetTree()->SelectItem(none->children[i], 0x1, FALSE);
            dialog.SendMessage(WM_COMMAND, IDC_ATTR_ADD_SELECTED, 0);
            // Closing comes last: it ends the modal loop and lets DoModal return.
            dialog.SendMessage(WM_COMMAND, IDC_ATTR_CLOSE, 0);
            return TRUE;
        });
        dialog.DoModal();
        // The script holds references to the local `dialog` and `ran`, so it is removed before
        // they go out of scope.
        WinSetModalScript({});
        ASSERT_TRUE(ran);
        QzAttributeManager* manager = QzGetAttributeManager();
        const int speed = manager->GetAttributeTypeByName("Speed");
        ASSERT_GE(speed, 0);
        QzParameterOut* value = QzObjectAttributes::GetAttributeParameter(box, speed);
        ASSERT_NE(value, nullptr);
        // What the "Edit parameter" dialog stores for the typed text.
        value->SetStringValue(const_cast<char*>("2.5"));
    }
    // The box's attribute page lists Speed with its value.
    void ExpectSpeedRowShown(Qz3dEntity* box) {
        auto* boxEditor = new TestSetupEditor;
        auto* boxView = static_cast<SetupView*>(boxEditor->CreateView("Test Setup"));
        Frame(boxEditor, boxView, 700, 300);
        Open(boxEditor, box, nullptr, kPageAttribute);
        CUIKEntityListCtrl* list = SetupAttributePage::GetList(boxView);
        ASSERT_NE(list, nullptr);
        // Speed is the one attribute given to the box, so a second row would be an error too.
        ASSERT_EQ(list->GetRowCount(), 1);
        CUIKListRow* row = list->GetRow(0);
        EXPECT_EQ(std::string(static_cast<const char*>(row->text)), "Speed");
        CUIKListCell* cell = list->GetCell(row, 1);
        ASSERT_NE(cell, nullptr);
        // The value column is filled when a row is drawn; calling the update directly makes the
        // text available without waiting for a paint.
        UpdateAttributeValueText(row, 1, cell);
        ASSERT_NE(cell->text, nullptr);
        // Only the first three characters count, so trailing decimals such as "2.5000" pass.
        EXPECT_EQ(std::string(cell->text).substr(0, 3), "2.5");
    }
};

TEST_F(EndToEnd, ValuesSetInTheSetupsSurviveSaveAndReload) {
    Qz3dEntity* box = Cube("Box", 1.0f, WyVector(0, 0, 0));
    QzMesh* mesh = box->GetCurrentMesh();
    QzMaterial* boxMaterial = mesh->GetFaceMaterial(0);
    QzTexture* wood = Add(CreateQzTexture(const_cast<char*>("Wood")));
    boxMaterial->SetTexture(wood);
    Add(mesh);
    Add(boxMaterial);
    Qz3dEntity* frame = Add(CreateQz3dEntity("Pivot"));
    frame->SetFlags(frame->GetFlags() | 0x2);
    QzMaterial* glow = Add(CreateQzMaterial(const_cast<char*>("Glow")));
    QzSprite3D* sprite = Add(CreateQzSprite3D("Flare"));
    sprite->SetMaterial(glow);

    // An ASSERT inside a helper leaves only that helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(GiveSpeed(box));
    QzAttributeManager* manager = QzGetAttributeManager();

    auto* material = Make<MaterialEditor, MaterialSetupView>("MaterialEditor", "Material Setup");
    ASSERT_NE(material, nullptr);
    Open(static_cast<SetupEditor*>(material->GetEditor()), boxMaterial);
    // The field takes alpha on a 0 to 255 scale: 51 / 255 = 0.2, the diffuse alpha expected after
    // the reload.
    Commit(material->GetPageWindow(), kMatAlphaEdit, "51");
    auto* sprites = Make<Sprite3DEditor, Sprite3DSetupView>("Sprite3DEditor", "3D Sprite Setup");
    ASSERT_NE(sprites, nullptr);
    Open(static_cast<SetupEditor*>(sprites->GetEditor()), sprite);
    Commit(sprites->GetPageWindow(), kSpriteWidth, "2.5");
    auto* frames = Make<FrameEditor, FrameSetupView>("FrameEditor", "Frame Setup");
    ASSERT_NE(frames, nullptr);
    Open(static_cast<SetupEditor*>(frames->GetEditor()), frame);
    // Control 28 sets the frame's x position, read back below as `at.x`.
    Commit(frames->GetPageWindow(), 28, "4");

    zelktest::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(SaveClearReload((dir / "setups.qcp").string()));

    // The clear ends the use of the earlier object pointers; from here on, objects are reached by
    // name and class.
    auto* box2 = static_cast<Qz3dEntity*>(QzGetObjectByNameAndClass("Box", QZCID_3DENTITY));
    auto* material2 = static_cast<QzMaterial*>(QzGetObjectByNameAndClass("Cube Material", QZCID_MATERIAL));
    auto* sprite2 = static_cast<QzSprite3D*>(QzGetObjectByNameAndClass("Flare", QZCID_SPRITE3D));
    auto* frame2 = static_cast<Qz3dEntity*>(QzGetObjectByNameAndClass("Pivot", QZCID_3DENTITY));
    ASSERT_TRUE(box2 && material2 && sprite2 && frame2);
    // The type's index is asked for again by name, as the number from before the reload need not
    // hold.
    const int speed2 = manager->GetAttributeTypeByName("Speed");
    ASSERT_GE(speed2, 0);
    QzParameterOut* value2 = QzObjectAttributes::GetAttributeParameter(box2, speed2);
    ASSERT_NE(value2, nullptr);
    char text[32] = {};
    value2->GetStringValue(text, 0);
    EXPECT_EQ(std::string(text).substr(0, 3), "2.5");
    // Starting from zero makes the alpha check fail if GetDiffuse writes nothing.
    WyColor d{0, 0, 0, 0};
    material2->GetDiffuse(&d);
    EXPECT_NEAR(d.a, 0.2f, 1e-6f);
    float w = 0, h = 0;
    sprite2->GetSize(&w, &h);
    EXPECT_FLOAT_EQ(w, 2.5f);
    WyVector at;
    frame2->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 4.0f);

    // The setups opened again show what was stored.
    ASSERT_NE(material, nullptr);
    // The editors made before the save are reused and pointed at the reloaded objects.
    Open(static_cast<SetupEditor*>(material->GetEditor()), material2);
    EXPECT_EQ(Text(material->GetPageWindow(), kMatAlphaEdit), "51");
    ASSERT_NE(sprites, nullptr);
    Open(static_cast<SetupEditor*>(sprites->GetEditor()), sprite2);
    // The field shows four decimals, so the typed "2.5" reads back as "2.5000".
    EXPECT_EQ(Text(sprites->GetPageWindow(), kSpriteWidth), "2.5000");
    ASSERT_NE(frames, nullptr);
    Open(static_cast<SetupEditor*>(frames->GetEditor()), frame2);
    EXPECT_EQ(Text(frames->GetPageWindow(), 28), "4.0000");
    ExpectSpeedRowShown(box2);
}

}  // namespace
