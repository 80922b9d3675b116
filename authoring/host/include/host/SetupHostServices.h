// What the application's 3D layout host asks of the setup editors. The setup
// editors are built in libraries that link the application, so the
// application reaches them through this interface, which the program
// installs at start-up; while nothing is installed the layout host only
// brings a named editor's view forward and shows no setup object.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"

class CUIKEditor;
class CUIKObject;
class CUIKView;
class CWnd;
class QzBeObject;
class QzBehavior;
class QzObject;

class CUIKSetupHostServices {
public:
    virtual ~CUIKSetupHostServices() = default;
    // Shows the object (and its second object) in a setup editor of the
    // editor class: an open one that edits it already is brought forward
    // (its views of the view class) and given the page; else a new one is
    // made by type name and given the objects, announced as opened
    // (`SetupOpened` from `announcer`, none when null) while it still shows
    // its first page, and then given the page. 1 when a new editor was made.
    virtual int OpenSetupEditor(const char* name, std::uint32_t editorClass, std::uint32_t viewClass, QzObject* object,
                                QzObject* second, int page, CUIKObject* announcer) = 0;
    // The objects an open setup editor shows as the layout's state chunk
    // keeps them: the grid editor's grid (B 0), else the edited and second
    // objects when they are behavioural objects.
    virtual void GetSetupObjects(CUIKEditor* setup, QZ_ID* a, QZ_ID* b) = 0;
    // Creates or reuses the setup editor of the GUID and shows A (and B) in
    // it; false when no such editor can be made.
    virtual bool RestoreSetup(QzGUID guid, QzObject* a, QzObject* b) = 0;
    // The behavioural object the setup view's editor edits, null otherwise.
    virtual QzObject* GetSetupEditedObject(CUIKView* view) = 0;
    // The setup view's editor edits A and shows B as its second object.
    virtual void SetSetupObjects(CUIKView* view, QzObject* a, QzObject* b) = 0;
    // The setup editor stops showing its second object.
    virtual void ClearSetupSecondObject(CUIKEditor* setup) = 0;
    // Finds or makes the grid editor and shows the grid in its current view.
    virtual void ShowGridSetup(QzObject* grid) = 0;
};

// Answers the services installed before (null: none).
CUIKSetupHostServices* SetSetupHostServices(CUIKSetupHostServices* services);
CUIKSetupHostServices* GetSetupHostServices();

// What the application's 3D layout host asks of the schematic editor for a
// behavior that joins an object: the script its graph shows first and the
// behavior's parameters dialog. Installed at start-up like the setups'
// services; while nothing is installed the layout takes the object's first
// script and the behavior as made.
class CUIKBehaviorHostServices {
public:
    virtual ~CUIKBehaviorHostServices() = default;
    // The object's first script whose graph the schematic shows, null when
    // none is shown.
    virtual QzBehavior* GetFirstShownScript(QzBeObject* object) = 0;
    // The modal parameters dialog of the behavior joining the object's
    // script, its inputs without source given new local parameters; IDOK
    // keeps what was chosen.
    virtual int EditBehaviorParameters(CWnd* parent, QZ_ID behavior, QZ_ID owner, QZ_ID script) = 0;
};

CUIKBehaviorHostServices* SetBehaviorHostServices(CUIKBehaviorHostServices* services);
CUIKBehaviorHostServices* GetBehaviorHostServices();
