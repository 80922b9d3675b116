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

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "app_fixture.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKButton.h"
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
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file(zelktest::BinDir() / "sample.qcp", copy);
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
    CUIK3DEditor* layout = nullptr;
};

}  // namespace scenario
