// Fixtures of the setup editors' tests: the 3D layout fixture (engine on the
// OpenGL render engine, the framework's fake application, a real 3D layout
// editor with one layout view) plus setup views on framework windows of
// their own, and the gestures the controls make: a committed edit (its text
// and Return), a button click (the check flips, then WM_COMMAND to the
// parent), a combo selection.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Layout3DFixture.h"
#include "setups/SetupEditor.h"
#include "setups/SetupLayout.h"
#include "setups/SetupView.h"

namespace setuptest {

class Setup : public l3dtest::Layout {
protected:
    void StartSetups(const l3dtest::Options& o = l3dtest::Options());
    void TearDown() override;

    // Gives the view a framework window of that size (child of the test's
    // top window) and shows it; the editor is released at tear-down.
    void Frame(SetupEditor* editor, SetupView* view, int width = 700, int height = 360);
    // What the layout editor does to open a setup: edited and viewed
    // objects, notification 3, then the page.
    void Open(SetupEditor* editor, QzObject* object, QzObject* viewed = nullptr, int page = -1);

    // The text of an edit or combo box of the window.
    static std::string Text(CUIKWindow* window, UINT id);
    // Types the text into the edit and presses Return in it.
    static void Commit(CUIKWindow* window, UINT id, const char* text);
    // A click on a framework button: its check flips, the parent hears
    // WM_COMMAND with the id.
    static void Click(CUIKWindow* window, UINT id);
    // The button's check state; -1 without that button.
    static int Check(CUIKWindow* window, UINT id);
    // Selects the combo entry and reports the selection change.
    static void Choose(CUIKWindow* window, UINT id, int index);
    // The pixel of the window's surface at a client point, 0x00RRGGBB.
    static std::uint32_t Pixel(CWnd* window, int x, int y);

    std::vector<SetupEditor*> setups;
};

// Notification data for an object id.
inline void* IdData(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

}  // namespace setuptest
