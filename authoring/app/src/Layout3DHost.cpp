// The 3D layout editor's host inside the application: its full-screen
// requests are the application's Alt+Enter command and main window.
#include "app/GlobalHelpers.h"
#include "app/UIKWinApp.h"
#include "layout3d/UIK3DEditorHost.h"

namespace {

class CUIKAppLayoutHost : public CUIK3DEditorHost {
public:
    void ToggleFullScreen() override { theApp.OnToggleFullScreen(); }
    void RestoreMainWindow() override { theApp.RestoreMainWindowFromFullScreen(); }
};

CUIKAppLayoutHost gLayoutHost;

}  // namespace

void InstallLayout3DHost() { Set3DEditorHost(&gLayoutHost); }
