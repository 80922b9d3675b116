// A setup of the tests' own on the bases: an editor and a view with the
// line flags given (0x27 unless said), the pages "Parameter" and
// "Attribute", and no lines beyond the transform lines; and the fixture of
// the tests that run it on a box.
#pragma once

#include "SetupFixture.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"
#include "uikit/UIKString.h"

namespace setuptest {

class TestSetupView : public SetupView {
public:
    TestSetupView(CUIKEditor* editor, DWORD flags) : SetupView(editor, nullptr, 0x41) {
        SetName("Test Setup");
        SetLineFlags(flags);
        SetPageSize(0, 820, 200);
    }
};

class TestSetupEditor : public SetupEditor {
public:
    explicit TestSetupEditor(DWORD flags = 0x27) : flags_(flags) { SetViewedObjectTitle("Target"); }
    CUIKView* CreateView(CUIKString name) override {
        if (!name.MatchesPrefix("Test Setup")) return nullptr;
        auto* view = new TestSetupView(this, flags_);
        GetViews()->AddTail(view);
        return view;
    }

private:
    DWORD flags_;
};

// The setups started, a box "Box" of half-size 1 at (1, 2, 3), and the
// tests' own setup with those line flags framed at that size.
class OwnSetupOnBox : public Setup {
protected:
    void StartOnBox(DWORD flags = 0x27, int width = 700, int height = 360) {
        StartSetups();
        box = Cube("Box", 1.0f, WyVector(1.0f, 2.0f, 3.0f));
        editor = new TestSetupEditor(flags);
        view = static_cast<SetupView*>(editor->CreateView("Test Setup"));
        Frame(editor, view, width, height);
    }
    Qz3dEntity* box = nullptr;
    TestSetupEditor* editor = nullptr;
    SetupView* view = nullptr;
};

}  // namespace setuptest
