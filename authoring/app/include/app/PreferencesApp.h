// The application as the preferences window sees it: its engine options,
// its save mode and the editors' preferences sides (host/
// PreferencesSetupWindowOwners.h), and the application object's own side.
#pragma once

#include <cstdint>

#include "host/PreferencesSetupWindowOwners.h"
#include "mfc/afxwin.h"

class CUIKWindow;
struct WyDllDesc;
struct WyDriverDesc;

// The application's engine options ("Misc Controls"): the render engine by
// its lower-case file name, the start switches, and the four options the
// engine takes at once.
struct CUIKEngineOptions {
    CString renderEngine;                   // "Render Engine"
    std::int32_t soundEnabled = 1;          // "Sound Enabled"
    std::int32_t directInputEnabled = 1;    // "Direct Input Enabled"
    std::int32_t compressedData = 0;        // "Compressed Data"
    std::int32_t externalTextures = 0;      // "External Textures"
    std::int32_t compressedDataLevel = 5;   // "Compressed Data Level"
    std::int32_t imageCompressionMode = 0;  // "Image Compression Mode"
    std::int32_t jpegQuality = 10;          // "Jpeg Quality"
};

// The application as the preferences window sees it.
class CUIKPrefsApp {
public:
    virtual ~CUIKPrefsApp() = default;
    // The editors; null while there is none.
    virtual CUIKPrefs3DEditor* Get3DEditor() = 0;
    virtual CUIKPrefsSchematic* GetSchematicEditor() = 0;
    virtual void GetEngineOptions(CUIKEngineOptions* options) = 0;
    virtual void SetEngineOptions(const CUIKEngineOptions& options) = 0;
    // "Save Prefs On Exit": 0 saves on OK, non-zero at exit.
    virtual int GetSaveMode() = 0;
    virtual void SetSaveMode(int mode) = 0;
    // Writes "Misc Controls" and every editor's own preferences.
    virtual void SavePreferences() = 0;
    // A new colour box over `parent`, hidden; null when none can be made.
    virtual CUIKPrefsColorBox* CreateColorBox(CUIKWindow* parent) = 0;

    // The render drivers of the running render engine and the render
    // engines found at start-up (the engine's, unless told otherwise).
    virtual int GetRenderDriverCount();
    virtual WyDriverDesc* GetRenderDriverDescription(int index);
    virtual int GetRenderEngineCount();
    virtual WyDllDesc* GetRenderEngineDescription(int index);
};

// The application object's side: theCUIKApp's engine options, save-mode
// flag and saving, and its 3D layout and schematic editors taken as the
// interfaces above (an editor that does not implement one counts as absent).
// Colour boxes come from the maker that the setup editors register.
class CUIKAppPreferences : public CUIKPrefsApp {
public:
    CUIKPrefs3DEditor* Get3DEditor() override;
    CUIKPrefsSchematic* GetSchematicEditor() override;
    void GetEngineOptions(CUIKEngineOptions* options) override;
    void SetEngineOptions(const CUIKEngineOptions& options) override;
    int GetSaveMode() override;
    void SetSaveMode(int mode) override;
    void SavePreferences() override;
    CUIKPrefsColorBox* CreateColorBox(CUIKWindow* parent) override;
};

// Installs the application the preferences window works for (null puts
// back the application object's own side); answers the previous one.
CUIKPrefsApp* SetPreferencesApp(CUIKPrefsApp* app);
// The one installed, else the application object's side.
CUIKPrefsApp* GetPreferencesApp();

// Whether a driver can render in a window (its description's windowed word).
int DriverCanRenderInWindow(const WyDriverDesc* driver);
