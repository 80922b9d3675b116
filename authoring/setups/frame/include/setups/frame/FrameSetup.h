// The frame setup: FrameEditor ("FrameEditor") and its view "Frame Setup".
// A frame is a 3D entity of class 33 with entity flag 0x2, drawn by the 3D
// layout editor as a helper. Page 0 holds the transform lines and one box:
// whether the layout views still draw the frame while the composition plays.
// That state lives only in the layout editor's player-mode list.
#pragma once

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kFrameEditorGuid{kSetupGuidFirst, 0x46053B04};
constexpr std::uint32_t UIK_CLASS_FRAMEEDITOR = 0xC0000075;
constexpr std::uint32_t UIK_CLASS_FRAMESETUPVIEW = 0xC0000076;

// The player-mode box and its label.
enum : UINT {
    kFramePlayerModeBox = 137,
    kFramePlayerModeLabel = 138,
};

class FrameEditor : public SetupEditor {
public:
    FrameEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    CUIKView* CreateView(CUIKString name) override;
};

class FrameSetupView : public SetupView {
public:
    FrameSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~FrameSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;
};
