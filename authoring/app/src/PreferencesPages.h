// What the pages of the preferences window share: the preferences they
// edit and the texts of their number fields.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/PreferencesSetupWindow.h"
#include "uikit/UIKString.h"

// Every page lays its fields out below the window's title bar.
constexpr int T = PreferencesSetupWindow::kTitleHeight;

// The 3D editor's preferences; none before the preferences exist.
inline CUIKPrefs3DEditor* Editor3D() {
    CUIKPrefsApp* app = GetPreferencesApp();
    return app ? app->Get3DEditor() : nullptr;
}

// The schematic editor's preferences; none before the preferences exist.
inline CUIKPrefsSchematic* Schematic() {
    CUIKPrefsApp* app = GetPreferencesApp();
    return app ? app->GetSchematicEditor() : nullptr;
}

inline CString Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return CString(buf);
}

inline CString FormatInt(int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", value);
    return CString(buf);
}
