// End to end: a composition with a two-slot texture, a mesh, a spare
// material and a 2D sprite is loaded, edited through the texture, mesh and
// 2D sprite setups, saved, cleared and read again; the values come back and
// the setups show them.
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzTexture.h"
#include "SetupFixture.h"
#include "setups/mesh/MeshSetup.h"
#include "setups/sprite2d/Sprite2DSetup.h"
#include "setups/texture/TextureSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKSimpleControls.h"
#include "zelktest/TestSupport.h"

using namespace setuptest;

namespace {

class ImageSetupsEndToEnd : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str());
        UseFrameworkListControls();
    }
    template <class E, class V>
    V* Make(const char* type, const char* name) {
        return MakeSetup<E, V>(type, name, 900, 380);
    }
    // The cast is unchecked, so the class id passed must match T. Callers assert the result before
    // using it.
    template <class T>
    static T* Named(const char* name, QZ_CLASSID cid) {
        return static_cast<T*>(QzGetObjectByNameAndClass(name, cid));
    }
};

TEST_F(ImageSetupsEndToEnd, ValuesSetInTheImageSetupsSurviveSaveAndReload) {
    zelktest::TempDir dir;
    {
        // These pointers stay inside the block because the reload below clears the objects; later
        // code looks them up again by name.
        QzTexture* bricks = Add(CreateQzTexture(const_cast<char*>("Bricks")));
        // The two slots get different colours and the slot count is checked after each reload.
        for (int slot = 0; slot < 2; ++slot) {
            ASSERT_NE(bricks->Create(32, 32, 32, slot), 0);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) bricks->SetPixel(x, y, slot ? 0xFF804020u : 0xFF204080u, slot);
        }
        Add(CubeMesh("Wall", 1.0f));
        Add(CreateQzMaterial(const_cast<char*>("Moss")));
        QzSprite* sign = Add(CreateQzSprite("Sign"));
        ASSERT_NE(sign->Create(16, 16, 32, 0), 0);
        // Only x is edited later, so y must still be 20 at the end, which shows that the edit left
        // the other coordinate alone.
        sign->SetPosition(10, 20);
    }
    // The composition the author opens.
    SaveClearReload((dir / "start.qcp").string());
    auto* bricks = Named<QzTexture>("Bricks", QZCID_TEXTURE);
    auto* wall = Named<QzMesh>("Wall", QZCID_MESH);
    auto* moss = Named<QzMaterial>("Moss", QZCID_MATERIAL);
    auto* sign = Named<QzSprite>("Sign", QZCID_SPRITE);
    // Stops here if a name was not found, before any of the pointers is used.
    ASSERT_TRUE(bricks && wall && moss && sign);
    ASSERT_EQ(bricks->GetSlotCount(), 2);

    auto* texture = Make<TextureEditor, TextureSetupView>("TextureEditor", "Texture Setup");
    Open(texture->GetSetupEditor(), bricks);
    // The click switches transparency on. The box reads 0 while the flag is set, which is why the
    // check after the reload expects 0.
    Click(texture->GetPageWindow(), 301);
    ASSERT_NE(bricks->IsTransparent(), 0);
    texture->OpenColorBox();
    ASSERT_NE(texture->GetKeyColorBox(), nullptr);
    // Pure green must arrive as the key 0x0000FF00, without alpha. The messages are pumped so that
    // the change reaches the texture before the test goes on.
    texture->GetKeyColorBox()->SetColor(0.0f, 1.0f, 0.0f);
    WinPumpMessages();

    auto* mesh = Make<MeshEditor, MeshSetupView>("MeshEditor", "Mesh Setup");
    Open(mesh->GetSetupEditor(), wall);
    Choose(mesh->GetPageWindow(), kMeshWrap, 3);
    RECT list{0, 0, 0, 0};
    // DropSet is given no position, so the cursor is first placed over the channel list, 30 pixels
    // right of and 40 below its corner.
    mesh->GetChannelList()->GetWindowRect(&list);
    ::SetCursorPos(list.left + 30, list.top + 40);
    auto* dragged = new CUIKEntitySet;
    dragged->AddObject(moss);
    ASSERT_EQ(mesh->DropSet(dragged), 1);

    auto* sprite = Make<Sprite2DEditor, Sprite2DSetupView>("Sprite2DEditor", "2D Sprite Setup");
    Open(sprite->GetSetupEditor(), sign);
    Commit(sprite->GetPageWindow(), kSpriteX, "100");

    // The second round trip saves the edited values. The four pointers are then assigned again,
    // since they referred to objects from before the clear.
    SaveClearReload((dir / "edited.qcp").string());
    bricks = Named<QzTexture>("Bricks", QZCID_TEXTURE);
    wall = Named<QzMesh>("Wall", QZCID_MESH);
    moss = Named<QzMaterial>("Moss", QZCID_MATERIAL);
    sign = Named<QzSprite>("Sign", QZCID_SPRITE);
    ASSERT_TRUE(bricks && wall && moss && sign);
    EXPECT_EQ(static_cast<std::uint32_t>(bricks->GetTransparentColor()), 0x0000FF00u);
    EXPECT_NE(bricks->IsTransparent(), 0);
    EXPECT_EQ(bricks->GetSlotCount(), 2);
    EXPECT_EQ(wall->GetWrapMode(), 3);
    // Asserted, not merely expected, because the next line reads channel 0.
    ASSERT_EQ(wall->GetChannelCount(), 1);
    // Compared with the newly found material, so the channel must refer to the reloaded object and
    // not just to one of the same name.
    EXPECT_EQ(wall->GetChannelMaterial(0), moss);
    int x = 0, y = 0;
    sign->GetPosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 20);

    // The setups show the values again.
    Open(texture->GetSetupEditor(), bricks);
    EXPECT_EQ(Check(texture->GetPageWindow(), 301), 0);
    // Sending the draw message directly paints the swatch at once, so the pixel can be read on the
    // next line.
    texture->GetPageWindow()->GetWnd()->SendMessage(WM_DRAWITEM, 312, 0);
    EXPECT_EQ(Pixel(texture->GetPageWindow()->GetWnd(), 180, 90), 0x00FF00u);
    Open(mesh->GetSetupEditor(), wall);
    auto* wrap = dynamic_cast<CUIKComboBox*>(mesh->GetPageWindow()->GetControl(kMeshWrap));
    // A missing control or one of another type gives null here and ends the test before the
    // selection is read.
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->GetCurSel(), 3);
    ASSERT_EQ(mesh->GetChannelList()->GetRowCount(), 1);
    // The row keeps an object id, not a pointer, so it is compared with the id of the reloaded
    // material.
    EXPECT_EQ(mesh->GetChannelList()->GetRow(0)->object, moss->GetID());
    Open(sprite->GetSetupEditor(), sign);
    EXPECT_EQ(Text(sprite->GetPageWindow(), kSpriteX), "100");
}

}  // namespace
