// A setup of the tests' own on the bases: an editor and a view with the
// line flags given (0x27 unless said), the pages "Parameter" and
// "Attribute", and no lines beyond the transform lines.
#pragma once

#include "setups/SetupEditor.h"
#include "setups/SetupView.h"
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

}  // namespace setuptest
