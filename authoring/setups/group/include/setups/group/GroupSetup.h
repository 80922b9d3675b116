// The group setup: GroupEditor ("GroupEditor") and its view "Group Setup".
// A group adds nothing to the bases: the toolbar, an empty page 0 of the
// base's size and the attribute page.
#pragma once

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kGroupEditorGuid{kSetupGuidFirst, 0x46053B0C};
constexpr std::uint32_t UIK_CLASS_GROUPEDITOR = 0xC0000089;
constexpr std::uint32_t UIK_CLASS_GROUPSETUPVIEW = 0xC000008A;
constexpr QZ_CLASSID kSetupClassGroup = 23;

class GroupEditor : public SetupEditor {
public:
    GroupEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    CUIKView* CreateView(CUIKString name) override;
};

class GroupSetupView : public SetupView {
public:
    GroupSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~GroupSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    // Without a group (deleted, or another class) nothing reacts; otherwise
    // the base's answer, so that a view the base closed is not handled on.
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Page 0 stays empty: no transform lines.
    int BuildLines() override { return 0; }
    int RefreshValues() override { return 0; }
};
