// The setups as a user drives them over the opened sample: the turning
// cube's material, opened by a double click on its row in the level view,
// gets a colour from the colour box its diffuse swatch opens and another
// texture from its texture list; a new light of the type chosen in its
// creation dialog gets the setup of that type. The 3D layout shows each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzTexture.h"
#include "SampleScene.h"
#include "scenario_fixture.h"
#include "setups/light/LightSetup.h"
#include "setups/material/MaterialSetup.h"
#include "setups/base/SetupEditor.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKList.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winmodal.h"
#include "zelk_ids.h"

namespace {

using scenario::ControlWnd;
using scenario::Picture;
using scenario::Program;

// The colour box's R, G and B fields; the material's diffuse slot.
constexpr UINT kRedEdit = 8, kGreenEdit = 11, kBlueEdit = 14;
constexpr int kDiffuseSlot = 1;

// The open setups' views of a kind.
template <class View>
std::vector<View*> OpenSetupViews() {
    std::vector<View*> views;
    CUIKList list;
    theCUIKApp.GetEditors(&list, kUIKSetupEditorClass);
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) {
        auto* editor = static_cast<CUIKEditor*>(list.GetCurrent());
        for (int i = 0; editor && i < editor->GetViewCount(); ++i)
            if (auto* view = dynamic_cast<View*>(editor->GetView(i))) views.push_back(view);
    }
    list.RemoveAll();
    return views;
}

class Setups : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        OpenThroughDialog(Sample());
        ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
        Passes(1);
    }
    void TearDown() override {
        WinSetModalScript({});
        Program::TearDown();
    }
};

TEST_F(Setups, TheMaterialsColourFromTheColourBoxAndItsNewTextureShowInTheLayout) {
    auto* material = static_cast<QzMaterial*>(QzGetObjectByName(sample::kTurningMaterial));
    ASSERT_NE(material, nullptr);
    ClickLevelRow(material, true);
    WinPumpMessages();
    std::vector<MaterialSetupView*> views = OpenSetupViews<MaterialSetupView>();
    ASSERT_EQ(views.size(), 1u) << "the double click opens the material's setup";
    MaterialSetupView* setup = views.front();
    CUIKWindow* page = setup->GetPageWindow();
    ASSERT_NE(page, nullptr);
    const Picture before = Draw();

    // A press on the diffuse swatch opens the colour box; green typed in.
    CButton* swatch = setup->GetSwatch(kDiffuseSlot);
    ASSERT_TRUE(swatch && swatch->GetSafeHwnd());
    RECT r;
    swatch->GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessage(page->GetWnd()->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessage(page->GetWnd()->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
    WinPumpMessages();
    CUIKColorBox* box = setup->GetMaterialColorBox();
    ASSERT_NE(box, nullptr);
    scenario::TypeInto(ControlWnd(box, kRedEdit), "0");
    scenario::TypeInto(ControlWnd(box, kGreenEdit), "255");
    scenario::TypeInto(ControlWnd(box, kBlueEdit), "0");
    ::SendMessage(box->GetWnd()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WinPumpMessages();
    EXPECT_EQ(setup->GetMaterialColorBox(), nullptr);
    WyColor diffuse{0, 0, 0, 0};
    material->GetDiffuse(&diffuse);
    EXPECT_FLOAT_EQ(diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.b, 0.0f);
    Passes(1);
    const Picture green = Draw();
    EXPECT_GT(green.CountDifferent(before), scenario::kMovedPixels) << "the cube turns green";

    // The stripes chosen in the texture list.
    auto* textures = dynamic_cast<CUIKComboBox*>(page->GetControl(kMatTextureCombo));
    ASSERT_NE(textures, nullptr);
    ASSERT_GE(textures->SelectString("Stripes"), 0);
    ::SendMessage(page->GetWnd()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kMatTextureCombo, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(ControlWnd(page, kMatTextureCombo)));
    WinPumpMessages();
    ASSERT_NE(material->GetTexture(), nullptr);
    EXPECT_STREQ(material->GetTexture()->GetName(), "Stripes");
    Passes(1);
    // The cube is small in the layout's own view: the texture's lines change
    // a few hundred of its pixels, far more than any noise.
    constexpr int kRetexturedPixels = 200;
    EXPECT_GT(Draw().CountDifferent(green), kRetexturedPixels) << "the cube shows the stripes";
}

// A light's type is chosen where it is made (its setup has no type of its
// own to change): "Spot" in the creation dialog, the target kept.
TEST_F(Setups, ASpotLightChosenInItsCreationDialogGetsTheSpotSetupAndLightsTheView) {
    const Picture before = Draw();
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return FALSE;
        HWND spot = ::GetDlgItem(s.window, IDC_CREATE_SPOT);
        if (!spot) return FALSE;
        ::SendMessage(spot, BM_CLICK, 0, 0);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    ClickLayoutButton(scenario::kCreateLightButton);
    Passes(3);
    WinSetModalScript({});
    auto* light = dynamic_cast<QzLight*>(QzGetObjectByName("Light0000"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetType(), WYLIGHT_SPOT);
    EXPECT_GT(Draw().CountDifferent(before), 0) << "the new light shows in the layout";

    ClickLevelRow(light, true);
    WinPumpMessages();
    std::vector<LightSetupView*> views = OpenSetupViews<LightSetupView>();
    ASSERT_EQ(views.size(), 1u) << "the double click opens the light's setup";
    EXPECT_STREQ(views.front()->GetName(), "Spot Light Setup");
}

}  // namespace
