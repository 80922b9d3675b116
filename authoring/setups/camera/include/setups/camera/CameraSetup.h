// The camera setup: CameraEditor ("CameraEditor") and its view "Camera
// Setup". Page 0 holds, below the position, read-only orientation and target
// lines, the distance to the target, the General group (show in player mode,
// show cone), the projection type, the aspect ratio with its presets, the
// field of view and focal length with their presets, the orthographic zoom
// and the clipping planes. Every entry goes to the camera at once.
#pragma once

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kCameraEditorGuid{kSetupGuidFirst, 0x46053B01};
constexpr std::uint32_t UIK_CLASS_CAMERAEDITOR = 0xC0000071;
constexpr std::uint32_t UIK_CLASS_CAMERASETUPVIEW = 0xC0000072;

class QzCamera;

// The focal length (millimetres) of a field of view (radians), and back.
float FocalFromFov(float fov);
float FovFromFocal(float focal);
// The smallest x and its y = trunc(x / ratio) whose x / y lies within 0.01
// of the ratio; false (nothing found) for a ratio of 0 or less or when x
// would pass 10,000.
bool FindAspectRatio(float ratio, int* x, int* y, float* found);

class CameraEditor : public SetupEditor {
public:
    CameraEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;
};

class CameraSetupView : public SetupView {
public:
    CameraSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~CameraSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;

    void ShowOrthographicLines(int show);
    // The distance items, with a device context of the page window.
    void UpdateDistance(CDC* dc, QzCamera* camera, bool setReadOnly);
    void MatchFocalPreset(float focal);
    void MatchAspectPreset(int x, int y);

private:
    void OnCommand(UINT id, UINT code, QzCamera* camera);
    void OnCommit(UINT id, QzCamera* camera);
    // A committed aspect width, height or ratio; false when nothing changed.
    bool CommitAspect(UINT id, QzCamera* camera, float value, int whole);
};
