// What the scenarios share: the program started as ZELK starts it, headless,
// over the built program folder with its building blocks and the sample
// composition; the menu commands, the file dialogs answered as a user
// answers them, the status bar's play buttons and the 3D layout's picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "SampleScene.h"
#include "app_fixture.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "managers/level/LevelEditor.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKWindow.h"
#include "win/winuser.h"
#include "zelk_ids.h"

namespace scenario {

// The 3D layout view's pixels, 0xRRGGBB, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int CountDifferent(const Picture& other) const {
        if (other.pixels.size() != pixels.size()) return static_cast<int>(pixels.size());
        int n = 0;
        for (size_t i = 0; i < pixels.size(); ++i) n += pixels[i] != other.pixels[i];
        return n;
    }
};

// Far more pixels than a caret, a counter or a rounding could change: a
// moved object, a turned camera.
constexpr int kMovedPixels = 500;

// The 3D layout view panel's buttons.
constexpr UINT kDollyButton = 23;
constexpr UINT kPanButton = 28;
constexpr UINT kCreateCameraButton = 31;
constexpr UINT kCreateLightButton = 32;
constexpr UINT kCreateCurveButton = 33;

// The script of the sample's turning cube.
inline QzBehavior* TurningScript() {
    auto* cube = static_cast<Qz3dEntity*>(QzGetObjectByName(sample::kTurningEntity));
    return cube ? cube->GetScript(0) : nullptr;
}

// The window of a framework control.
inline HWND ControlWnd(CUIKWindow* window, UINT id) {
    CUIKWrapper* control = window ? window->GetControl(id) : nullptr;
    CWnd* wnd = control ? control->GetCWnd() : nullptr;
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Types the text into an edit field, replacing its text, then Enter.
inline void TypeInto(HWND edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_CLEAR, 0, 0);
    for (char c : text) ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    ::SendMessage(edit, WM_CHAR, '\r', 0);
    WinPumpMessages();
}

class Program : public apptest::AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        // Set by any error line printed from here on (an earlier case's is
        // not this start's).
        theStatusErrorFlag = 0;
        ASSERT_TRUE(Start());
        layout = Get3DEditor();
        ASSERT_NE(layout, nullptr);
    }
    // The sample composition of the program folder, copied into the test's
    // folder so that nothing a scenario does reaches the original.
    std::string Sample() const {
        const std::filesystem::path copy = profile_.Dir() / "sample.qcp";
        if (!std::filesystem::exists(copy)) std::filesystem::copy_file(zelktest::BinDir() / "sample.qcp", copy);
        return copy.string();
    }
    std::string InTestFolder(const char* name) const { return (profile_.Dir() / name).string(); }
    // A menu command as the menu bar sends it to the frame.
    static void Command(UINT id) { theApp.GetMainFrame()->SendMessage(WM_COMMAND, id, 0); }
    // File > Load Composition, the open dialog answered with `path`, every
    // message box after it answered Yes or OK.
    static void OpenThroughDialog(const std::string& path) {
        apptest::FileAnswer answer(path);
        Command(ID_FILE_LOAD_COMPOSITION);
    }
    // File > Save As, the dialog answered with `path`.
    static void SaveAsThroughDialog(const std::string& path) {
        apptest::FileAnswer answer(path);
        Command(ID_FILE_SAVE_AS);
    }
    // The status bar's buttons as a click leaves them: the play button's
    // check flips before its command.
    static void ClickStatus(UINT button) {
        CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
        if (button == kStatusPlayPause) {
            CUIKButton* play = bar->GetButton(kStatusPlayPause);
            play->SetCheck(!play->GetCheck());
        }
        bar->GetWnd()->SendMessage(WM_COMMAND, button, 0);
    }
    // Passes of the program's idle loop.
    static void Passes(int count) {
        for (int i = 0; i < count; ++i) theApp.OnIdle(i);
    }
    CUIK3DLayoutView* LayoutView() const {
        return layout && layout->GetViewCount() > 0 ? dynamic_cast<CUIK3DLayoutView*>(layout->GetView(0)) : nullptr;
    }
    // A click on a button of the 3D layout view's panel.
    void ClickLayoutButton(UINT id) const {
        HWND button = ControlWnd(LayoutView()->GetWindow(), id);
        ASSERT_NE(button, nullptr) << id;
        RECT r;
        ::GetClientRect(button, &r);
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessage(button, WM_LBUTTONUP, 0, at);
        Passes(1);
    }
    // The layout view drawn anew and read back.
    Picture Draw() const {
        Picture p;
        CUIK3DLayoutView* view = LayoutView();
        if (!view || !view->GetRenderWindow()) return p;
        layout->InvalidateLayoutViews();
        layout->UpdateFrame(1);
        WinReadWindowPixels(view->GetRenderWindow()->GetWnd()->GetSafeHwnd(), &p.pixels, &p.width, &p.height);
        for (std::uint32_t& px : p.pixels) px &= 0xFFFFFFu;
        return p;
    }
    // Where the tree's hit test finds a row's icon or label (a press there
    // selects the row).
    static constexpr std::uint32_t kOnLabel = 0x34;
    static LevelView* GetLevelView() {
        CUIKEditor* level = theCUIKApp.GetLevelEditor();
        return level ? dynamic_cast<LevelView*>(level->GetView(0)) : nullptr;
    }
    // The row of an object in the level view's level branch, clicked on its
    // label (twice: a double click).
    static void ClickLevelRow(QzObject* object, bool twice = false) {
        LevelView* view = GetLevelView();
        ASSERT_NE(view, nullptr);
        CUIKEntityTreeCtrl* tree = view->GetTree();
        CUIKTreeItem* item = tree->FindObjectItem(object->GetID(), view->GetLevelItem());
        ASSERT_NE(item, nullptr) << object->GetName();
        tree->EnsureVisible(item);
        // The row's label, where the tree's own hit test finds the item.
        RECT client;
        tree->GetClientRect(&client);
        LPARAM at = -1;
        for (int y = client.top; y < client.bottom && at < 0; y += 2)
            for (int x = client.left; x < client.right && at < 0; x += 4) {
                int column = -1;
                std::uint32_t flags = 0;
                if (tree->HitTest(x, y, &column, &flags) == item && (flags & kOnLabel)) at = MAKELPARAM(x, y);
            }
        ASSERT_GE(at, 0) << object->GetName() << " is shown nowhere";
        POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        ::ClientToScreen(tree->GetSafeHwnd(), &screen);
        ::SetCursorPos(screen.x, screen.y);
        tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        tree->SendMessage(WM_LBUTTONUP, 0, at);
        if (twice) {
            tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            tree->SendMessage(WM_LBUTTONUP, 0, at);
        }
        EXPECT_EQ(tree->IsItemSelected(item), 1) << object->GetName();
    }

    CUIK3DEditor* layout = nullptr;
};

}  // namespace scenario
