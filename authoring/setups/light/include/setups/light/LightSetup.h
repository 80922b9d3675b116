// The light setup: LightEditor ("LightEditor") and its view "Light Setup".
// Page 0 holds, below the transform lines that fit the light's type, the
// General group (show in player mode, specular), Influence (active, show
// influence), the colour swatch that opens the colour box, the range, the
// attenuation factors and, for a spot light, the hot spot, fall off and fall
// off shape. Which of them show, the page size and the view's title follow
// the light's type.
#pragma once

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kLightEditorGuid{kSetupGuidFirst, 0x46053B02};
constexpr std::uint32_t UIK_CLASS_LIGHTEDITOR = 0xC0000073;
constexpr std::uint32_t UIK_CLASS_LIGHTSETUPVIEW = 0xC0000074;

class CUIKColorBox;
class QzLight;

class LightEditor : public SetupEditor {
public:
    LightEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;
};

class LightSetupView : public SetupView {
public:
    LightSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~LightSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;

    void ShowSpotConeLines(int show);
    void ShowAttenuationLines(int show);
    CUIKColorBox* GetLightColorBox() const { return lightBox_; }
    CButton* GetColorFrame() { return &colorFrame_; }

private:
    void ShowGroup(bool spot, int show);
    void OpenColorBox(QzLight* light);
    void PaintColorFrame(QzLight* light);
    void OnLightCommand(CUIKWindow* window, UINT id, QzLight* light);
    // A typed value of the page, or a report of the colour box.
    void OnLightValidate(CUIKWindow* window, WPARAM wParam, QzLight* light);

    CButton colorFrame_;
    CUIKColorBox* lightBox_ = nullptr;
};
