// What the level view asks of dialogs and editors that live in other
// folders of the application: the attributes dialog, the parameters and
// information dialogs of behaviors, the grid editor's layer panel and the
// data array editor. Those folders implement this interface and install it;
// while none is installed the level view runs without them: no attributes
// dialog is shown, a new building block keeps the parameters it was made
// with, a script is saved without its information dialog, and a grid or a
// data array opens no editor.
#pragma once

#include "Qz2/QzTypes.h"

class CUIKEditor;
class CWnd;
class QzBeObject;
class QzBehavior;
class QzDataArray;
class QzGrid;
class QzObject;
class QzObjectArray;

class LevelViewServices {
public:
    virtual ~LevelViewServices() = default;
    // The modal attributes dialog for the behavioral objects of the array.
    virtual void RunAttributesDialog(QzObjectArray* objects, CWnd* parent) = 0;
    // The modal parameters dialog of a behavior about to join a script of
    // the owner; with `createLocalSources` every unlinked input gets a new
    // local parameter of the script as its source. IDOK or IDCANCEL.
    virtual int RunBehaviorParametersDialog(QZ_ID behavior, QZ_ID owner, QZ_ID script, int createLocalSources,
                                            CWnd* parent) = 0;
    // The modal information dialog of a script about to be saved to `path`.
    // IDOK or IDCANCEL.
    virtual int RunBehaviorInfoDialog(QZ_ID behavior, const char* path, CWnd* parent) = 0;
    // The grid editor's current view shows the grid in its layer panel.
    virtual void FillGridPanel(CUIKEditor* gridEditor, QzGrid* grid) = 0;
    // The setup editor edits the object (a data array editor, a grid...).
    virtual void SetEditedObject(CUIKEditor* setupEditor, QzObject* object) = 0;
    // The first script of the object whose graph the schematic shows, null
    // when none.
    virtual QzBehavior* GetFirstShownScript(QzBeObject* object) = 0;
    // 1 when the schematic hides the script's graph (nothing may be dropped
    // on it); the schematic model's answer unless a folder knows better.
    virtual int IsScriptGraphHidden(QzBehavior* script);
};

// Answers the services installed before.
LevelViewServices* SetLevelViewServices(LevelViewServices* services);
LevelViewServices* GetLevelViewServices();
