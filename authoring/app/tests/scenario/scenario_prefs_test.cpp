// The preferences as a user sets them: Options > Preferences, the ambient
// colour chosen in the colour box its swatch opens, the fog's start typed on
// the rendering page, OK; the program left by File > Exit and started again
// keeps both.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/PreferencesSetupWindow.h"
#include "host/PreferencesSetupWindowOwners.h"
#include "scenario_fixture.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKWindow.h"

namespace {

using scenario::ControlWnd;
using scenario::Program;

// The rendering page's ambient swatch and fog start field; the colour
// box's fields.
constexpr UINT kAmbientSwatch = 44;
constexpr UINT kFogStartEdit = 38;
constexpr UINT kColorBoxRedEdit = 8, kColorBoxGreenEdit = 11, kColorBoxBlueEdit = 14;
constexpr float kTypedFogStart = 30.0f;
constexpr std::uint32_t kRed = 0x00FF0000u;

void Press(HWND window, UINT button) {
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    WinPumpMessages();
}

std::uint32_t Ambient(CUIK3DEditor* layout) {
    std::uint32_t color = 0;
    layout->GetRenderSetting(CUIK_RENDERSETTING_AMBIENT, &color);
    return color & 0x00FFFFFFu;
}

float FogStart(CUIK3DEditor* layout) {
    float start = 0;
    layout->GetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &start);
    return start;
}

using Preferences = Program;

TEST_F(Preferences, AColourFromTheColourBoxAndATypedValueAreKeptAfterARestart) {
    ASSERT_NE(Ambient(layout), kRed);
    ASSERT_NE(FogStart(layout), kTypedFogStart);
    Command(ID_OPTIONS_PREFERENCES);
    PreferencesSetupWindow* prefs = layout->GetPreferencesWindow();
    ASSERT_NE(prefs, nullptr);
    WinPumpMessages();
    HWND prefsWnd = prefs->GetWnd()->GetSafeHwnd();

    // A press on the ambient swatch opens the colour box; red typed in it.
    CButton* swatch = prefs->GetSwatch(kAmbientSwatch);
    ASSERT_TRUE(swatch && swatch->GetSafeHwnd());
    RECT r;
    swatch->GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessage(prefsWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessage(prefsWnd, WM_LBUTTONUP, 0, 0);
    auto* box = dynamic_cast<CUIKWindow*>(prefs->GetColorBox());
    ASSERT_NE(box, nullptr) << "the swatch opens the colour box";
    scenario::TypeInto(ControlWnd(box, kColorBoxRedEdit), "255");
    scenario::TypeInto(ControlWnd(box, kColorBoxGreenEdit), "0");
    scenario::TypeInto(ControlWnd(box, kColorBoxBlueEdit), "0");
    Press(box->GetWnd()->GetSafeHwnd(), IDOK);
    EXPECT_EQ(Ambient(layout), kRed);

    scenario::TypeInto(ControlWnd(prefs, kFogStartEdit), "30");
    EXPECT_FLOAT_EQ(FogStart(layout), kTypedFogStart);
    Press(prefsWnd, kPrefsOkId);
    EXPECT_EQ(layout->GetPreferencesWindow(), nullptr);

    ::PostMessage(theApp.GetMainFrame()->GetSafeHwnd(), WM_COMMAND, ID_APP_EXIT, 0);
    ASSERT_EQ(theApp.Run(), 0);
    theApp.ExitInstance();
    ASSERT_TRUE(Start());
    layout = Get3DEditor();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ambient(layout), kRed);
    EXPECT_FLOAT_EQ(FogStart(layout), kTypedFogStart);
}

}  // namespace
