// The preferences window's view of the application object: the engine
// options and the save-mode flag are theCUIKApp's own fields, the editors
// are its permanent 3D layout and schematic editors when they offer the
// preferences interfaces, and colour boxes come from the setup editors.
#include "app/PreferencesApp.h"
#include "app/UIKApp.h"
#include "uikit/UIKEditor.h"

CUIKPrefs3DEditor* CUIKAppPreferences::Get3DEditor() {
    return dynamic_cast<CUIKPrefs3DEditor*>(theCUIKApp.Get3DEditor());
}

CUIKPrefsSchematic* CUIKAppPreferences::GetSchematicEditor() {
    return dynamic_cast<CUIKPrefsSchematic*>(theCUIKApp.GetSchematicEditor());
}

void CUIKAppPreferences::GetEngineOptions(CUIKEngineOptions* o) {
    if (!o) return;
    o->renderEngine = theCUIKApp.GetRenderEngineName();
    o->soundEnabled = theCUIKApp.IsSoundEnabled();
    o->directInputEnabled = theCUIKApp.IsDirectInputEnabled();
    o->compressedData = theCUIKApp.IsCompressedData();
    o->externalTextures = theCUIKApp.IsExternalTextures();
    o->compressedDataLevel = theCUIKApp.GetCompressionLevel();
    o->imageCompressionMode = theCUIKApp.GetImageCompressionMode();
    o->jpegQuality = theCUIKApp.GetJpegQuality();
}

void CUIKAppPreferences::SetEngineOptions(const CUIKEngineOptions& o) {
    theCUIKApp.SetRenderEngineName(o.renderEngine.GetString());
    theCUIKApp.SetSoundEnabled(o.soundEnabled);
    theCUIKApp.SetDirectInputEnabled(o.directInputEnabled);
    theCUIKApp.SetCompressedData(o.compressedData);
    theCUIKApp.SetExternalTextures(o.externalTextures);
    theCUIKApp.SetCompressionLevel(o.compressedDataLevel);
    theCUIKApp.SetImageCompressionMode(o.imageCompressionMode);
    theCUIKApp.SetJpegQuality(o.jpegQuality);
}

int CUIKAppPreferences::GetSaveMode() { return theCUIKApp.IsSavePreferencesOnExit(); }

void CUIKAppPreferences::SetSaveMode(int mode) { theCUIKApp.SetSavePreferencesOnExit(mode); }

void CUIKAppPreferences::SavePreferences() { theCUIKApp.SavePreferences(); }

CUIKPrefsColorBox* CUIKAppPreferences::CreateColorBox(CUIKWindow* parent) {
    CUIKPrefsColorBoxMaker maker = GetPreferencesColorBoxMaker();
    return maker ? maker(parent) : nullptr;
}
