// The program's wiring: what each editor's folder asks of another, answered
// by the folder that has it.
#include "wiring/ProgramWiring.h"

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "host/SetupHostServices.h"
#include "managers/level/LevelServices.h"
#include "schematic/model/BehaviorDescription.h"
#include "schematic/editor/dialogs/BehaviorInfoDialog.h"
#include "schematic/editor/dialogs/BehaviorParametersDialog.h"
#include "host/EditParameterDialog.h"
#include "setups/attributes/AttributesDialog.h"
#include "setups/grid/GridSetup.h"
#include "setups/base/SetupAttributePage.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupHostServices.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMenuButton.h"

namespace {

// Answers the level view by running a dialog modally on the stack, or by passing the call on to
// the grid hooks or a setup editor. It adds no fields of its own, so one instance can serve the
// level view, the 3D layout host's services and the editors' hooks.
class ProgramLevelServices : public LevelViewServices {
public:
    void RunAttributesDialog(QzObjectArray* objects, CWnd* parent) override {
        AttributesDialog dialog(parent);
        // The walk moves the array's own cursor, so a caller that is itself part-way through the
        // array loses its place. Null entries are skipped, and a null array still opens the
        // dialog.
        if (objects)
            for (objects->Reset(); !objects->EndOfList(); objects->Next())
                if (QzObject* o = objects->GetData()) dialog.objects->InsertRear(o);
        dialog.DoModal();
    }
    int RunBehaviorParametersDialog(QZ_ID behavior, QZ_ID owner, QZ_ID script, int createLocalSources,
                                    CWnd* parent) override {
        BehaviorParametersDialog dialog(parent);
        dialog.SetBehavior(behavior, owner, script);
        // The 3D layout host's services pass 1 here, while the hook for a behavior added from the
        // layout passes 0.
        dialog.SetCreateLocalSources(createLocalSources);
        return static_cast<int>(dialog.DoModal());
    }
    int RunBehaviorInfoDialog(QZ_ID behavior, const char* path, CWnd* parent) override {
        BehaviorInfoDialog dialog(parent);
        dialog.SetBehavior(behavior);
        dialog.SetFilePath(path);
        return static_cast<int>(dialog.DoModal());
    }
    void FillGridPanel(CUIKEditor* gridEditor, QzGrid* grid) override {
        // The hooks are asked for at each call instead of naming gGridHooks, so a replacement
        // installed later is the one used. A missing hook, editor or grid makes this do nothing.
        if (CUIKGridSetupHooks* hooks = GetGridSetupHooks(); hooks && gridEditor && grid)
            hooks->FillFromGrid(gridEditor, static_cast<QzObject*>(grid));
    }
    void SetEditedObject(CUIKEditor* setupEditor, QzObject* object) override {
        // A null editor, or one that is not a SetupEditor, gives a null cast and the call is
        // ignored.
        if (auto* setup = dynamic_cast<SetupEditor*>(setupEditor)) setup->SetEditedObject(object);
    }
    // The leading :: is needed: without it the name would find this method again and the call
    // would recurse without end.
    QzBehavior* GetFirstShownScript(QzBeObject* object) override { return ::GetFirstShownScript(object); }
};

ProgramLevelServices gLevelServices;

// A behavior dropped on the 3D layout view joins the script the schematic
// shows first, through the same parameters dialog as in the level view.
class ProgramBehaviorServices : public CUIKBehaviorHostServices {
public:
    QzBehavior* GetFirstShownScript(QzBeObject* object) override { return ::GetFirstShownScript(object); }
    int EditBehaviorParameters(CWnd* parent, QZ_ID behavior, QZ_ID owner, QZ_ID script) override {
        return gLevelServices.RunBehaviorParametersDialog(behavior, owner, script, 1, parent);
    }
};

ProgramBehaviorServices gBehaviorServices;

// The grid editor keeps its grid in the layer panel of its view.
GridLayerPanel* PanelOf(CUIKEditor* editor) {
    // Casting a null view gives null too, so callers have one result to test for no editor, no
    // view or another kind of view.
    auto* view = editor ? dynamic_cast<GridSetupView*>(editor->GetCurrentView()) : nullptr;
    return view ? view->GetPanel() : nullptr;
}

class ProgramGridHooks : public CUIKGridSetupHooks {
public:
    QzObject* GetEditedGrid(CUIKEditor* gridEditor) override {
        GridLayerPanel* panel = PanelOf(gridEditor);
        return panel ? panel->GetGrid() : nullptr;
    }
    void FillFromGrid(CUIKEditor* gridEditor, QzObject* grid) override {
        GridLayerPanel* panel = PanelOf(gridEditor);
        // The class check must come before the static_cast, because the object arrives as a plain
        // QzObject and the cast itself checks nothing.
        if (panel && grid && QzIsChildClassOf(grid, QZCID_GRID)) panel->FillFromGrid(static_cast<QzGrid*>(grid), -1);
    }
};

ProgramGridHooks gGridHooks;

// List graphic items are the framework's list control.
CUIKWrapper* MakeListControl(const CUIKString&, const RECT& rect, COLORREF color, CUIKWindow* parent, UINT id) {
    return new CUIKListCtrl(rect, color, parent, id);
}

// Menu-button graphic items are the framework's menu button, captioned with
// the item's name, its list opening below it.
constexpr int kMenuButtonItemStyle = 2;
constexpr int kMenuButtonItemBelow = 0x10;

CUIKWrapper* MakeMenuButton(const CUIKString& name, const RECT& rect, COLORREF, CUIKWindow* parent, UINT id) {
    // The button is built in two steps, constructed empty and then created with its caption and
    // place. The item's colour is left unnamed in the signature because a menu button makes no use
    // of it here.
    auto* button = new CUIKMenuButton;
    button->Create(name, rect, parent, id, kMenuButtonItemStyle, kMenuButtonItemBelow);
    return button;
}

// Objects of one source file are constructed in the order they are defined, so this must stay
// below gLevelServices, gBehaviorServices and gGridHooks. Moved above them, it would hand out the
// addresses of objects not yet constructed.
struct Installer {
    Installer() { InstallProgramWiring(); }
} gInstaller;

}  // namespace

void EditAttributeParameter(QzParameterOut* parameter) {
    // Without a parameter no dialog is built. The dialog's result is not passed back, so the
    // caller cannot tell OK from Cancel.
    if (!parameter) return;
    EditParameterDialog dialog(nullptr);
    dialog.HideName(1);
    dialog.SetTypeEditable(0);
    dialog.SetParameter(parameter);
    dialog.DoModal();
}

LevelViewServices* GetProgramLevelServices() { return &gLevelServices; }

CUIKBehaviorHostServices* GetProgramBehaviorServices() { return &gBehaviorServices; }

// What is handed over are addresses of static objects and plain functions, with nothing allocated,
// so running this a second time leaks nothing and puts the same pointers back.
void InstallProgramWiring() {
    SetSetupHostServices(GetSetupEditorHostServices());
    SetBehaviorHostServices(&gBehaviorServices);
    SetGridSetupHooks(&gGridHooks);
    SetLevelViewServices(&gLevelServices);
    SetAttributeParameterEditor(EditAttributeParameter);
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL, &MakeListControl);
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_MENUBUTTON, &MakeMenuButton);
    InstallEditorHooks();
}
