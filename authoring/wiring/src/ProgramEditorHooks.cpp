// The hooks the editors leave for the program: the preferences window's
// colour box, the parameters dialog of a behavior added from the 3D layout,
// and what the schematic's graph model and view ask of the application and
// of the schematic editor's dialogs.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "host/EngineObjectHelpers.h"
#include "host/Host.h"
#include "host/PreferencesSetupWindowOwners.h"
#include "managers/level/LevelServices.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/editor/dialogs/EditLinkDelayDialog.h"
#include "schematic/editor/dialogs/LinkDelayOptionsDialog.h"
#include "schematic/editor/view/SchematicViewDebugParts.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"
#include "wiring/ProgramWiring.h"

namespace {

// The setups' colour box as the preferences window uses it. The box reports
// to the window it was made over and releases itself when it closes, this
// side with it.
class PreferencesColorBox : public CUIKColorBox, public CUIKPrefsColorBox {
public:
    explicit PreferencesColorBox(CUIKWindow* parent) : CUIKColorBox(parent) {}
    void SetOriginalColor(float red, float green, float blue) override {
        CUIKColorBox::SetOriginalColor(red, green, blue);
    }
    void SetColor(float red, float green, float blue) override { CUIKColorBox::SetColor(red, green, blue); }
    void GetColor(float* red, float* green, float* blue) override {
        *red = GetRed();
        *green = GetGreen();
        *blue = GetBlue();
    }
    void Show() override { CUIKWindow::Show(); }
    void ClearMessageHook() override { SetMessageHook(nullptr); }
    void Destroy() override { Discard(); }
};

CUIKPrefsColorBox* MakePreferencesColorBox(CUIKWindow* parent) { return new PreferencesColorBox(parent); }

// A behavior added from the 3D layout gets the schematic's parameters
// dialog, without local sources for its inputs.
int EditAddedBehavior(QzBehavior* behavior, QzBeObject* object, QzBehavior* script, CWnd* parent) {
    LevelViewServices* services = GetProgramLevelServices();
    if (!services || !behavior) return IDCANCEL;
    return services->RunBehaviorParametersDialog(behavior->GetID(), object ? object->GetID() : 0,
                                                 script ? script->GetID() : 0, 0, parent);
}

// A link's double click: its delay as text, in and out.
int EditLinkDelayText(CString& text) {
    EditLinkDelayDialog dialog(nullptr);
    dialog.m_value = text;
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) text = dialog.m_value;
    return result;
}

int AskOverMainWindow(const char* text, const char* caption) { return UIMessageBox(text, caption, MB_YESNO); }
int IsCompositionAtReset() { return GetHost()->IsReset(); }
int IsApplicationTraceMode() { return GetHost()->IsTraceMode(); }

}  // namespace

void InstallEditorHooks() {
    SetPreferencesColorBoxMaker(&MakePreferencesColorBox);
    SetBehaviorParametersDialog(&EditAddedBehavior);
    SetVLinkDelayEditor(&EditLinkDelayText);
    SetSchematicLinkDelayOptionsRunner(&RunLinkDelayOptions);
    SetVManagerYesNoQuestion(&AskOverMainWindow);
    SetVManagerResetStateQuery(&IsCompositionAtReset);
    SetVLinkTraceModeQuery(&IsApplicationTraceMode);
    // Installed here rather than by static objects of the editor's library,
    // which ran only where the linker happened to keep their file.
    InstallSchematicViewParts();
}
