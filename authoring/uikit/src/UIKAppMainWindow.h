// The application's main window as the kit's bars and frames reach it.
#pragma once

#include "uikit/UIKApp.h"
#include "uikit/UIKMainWindow.h"

// None before the application exists.
inline CUIKMainWindow* MainWindow() {
    CUIKAppServices* app = GetUIKApp();
    return app ? app->GetMainWindow() : nullptr;
}
