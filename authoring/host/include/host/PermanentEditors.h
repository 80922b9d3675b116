// What the application asks of its permanent editors beyond CUIKEditor.
//
// The application makes five editors at start-up from the constructors their
// folders register ("3DEditor", "Organizer", "SnapShots Editor", "Level
// Editor", "SchematicEditor"). An editor whose folder is not built is simply
// absent: every step that names it skips it. The 3D layout editor and the
// organizer are asked for more than the editor base offers; they implement
// the interfaces below beside CUIKEditor, and the application finds them by
// a cross-cast of the editor it made, so an editor without the interface is
// treated as one that has nothing to do for that step.
#pragma once

#include "Qz2/QzTypes.h"

class CUIKEditor;
class CUIKView;

// The type names of the permanent editors, in the order they are made.
constexpr const char* kUIK3DEditorType = "3DEditor";
constexpr const char* kUIKOrganizerType = "Organizer";
constexpr const char* kUIKSnapShotEditorType = "SnapShots Editor";
constexpr const char* kUIKLevelEditorType = "Level Editor";
constexpr const char* kUIKSchematicEditorType = "SchematicEditor";

// What `UpdateHelperLists` rebuilds the helper-object lists for; the
// numbers are the requests the play controls have always sent.
enum HelperListsRequest : int {
    kHelpersForPlay = 7,
    kHelpersForPlayShowingSelection = 8,
    kHelpersForPauseShowingSelection = 9,
};

// The 3D layout editor as the frame loop and the play controls drive it.
class CUIK3DEditorServices {
public:
    virtual ~CUIK3DEditorServices() = default;
    // One pass of the frame loop: renders the layout views and refreshes the
    // frame-rate display only when `due`.
    virtual void UpdateFrame(int due) = 0;
    virtual int IsAuthoringMode() = 0;
    virtual void SetAuthoringMode(int authoring) = 0;
    // 1: the layout views render on every frame (while playing).
    virtual void SetViewsAlwaysRender(int always) = 0;
    // Rebuilds the helper-object lists for a `HelperListsRequest`.
    virtual void UpdateHelperLists(int mode) = 0;
    // Marks every layout view for redraw.
    virtual void InvalidateLayoutViews() = 0;
    // The preference "Show Selection In Player Mode".
    virtual int IsShowSelectionInPlayerMode() = 0;
    // The layout views, each with the engine render context it shows (an id
    // resolved with QzGetObject at each use).
    virtual int GetLayoutViewCount() = 0;
    virtual QZ_ID GetLayoutViewRenderContext(int index) = 0;

    // What the full-screen command (Alt+Enter) reads and keeps in the
    // editor. An editor that does not answer has no view to show full
    // screen, and the command does nothing.
    //
    // Remembers the editor's first layout view as the one shown full screen
    // when none is remembered yet; 0 when the editor has no layout view.
    virtual int RememberFullScreenView() { return 0; }
    // The render context of the remembered view, 0 when it has none.
    virtual QZ_ID GetFullScreenViewContext() { return 0; }
    // The render context put in full screen, 0 while none is.
    virtual QZ_ID GetFullScreenContext() { return 0; }
    virtual void SetFullScreenContext(QZ_ID) {}
    // The player's full-screen driver and display mode (negative: none).
    virtual int GetFullScreenDriver() { return 0; }
    virtual int GetFullScreenMode() { return -1; }
    // Resumes the actions of the editor's current tools after the switch.
    virtual void ResumeToolActions() {}
    // Fills each layout view's camera list again from the editor's cameras
    // (the scene's, its helpers and the view cameras).
    virtual void RefreshViewCameraLists() {}
};

// The profile section of the open resource databases.
constexpr const char* kUIKResourceSection = "Resource";

// The organizer as start-up and shut-down use it.
class CUIKOrganizerServices {
public:
    virtual ~CUIKOrganizerServices() = default;
    // Creates the catalogue of building blocks ("Building Blocks"), once at
    // start, and appends it to the organizer's views.
    virtual CUIKView* CreateBuildingBlocksView() = 0;
    // Reopens a resource database (type 1 behaviors, 2 data); the view that
    // shows it, or null when it cannot be opened.
    virtual CUIKView* AddResourceDatabase(const char* file, int type) = 0;
    // Creates a resource database at a ".rsc" path: a behavior database (its
    // folder and the file that names it) or a data database (its class
    // folders). 1 on success, 0 when it cannot be written.
    virtual int CreateBehaviorDatabase(const char* path) = 0;
    virtual int CreateDataDatabase(const char* path) = 0;
    // Writes the open resource databases to the profile: "DbCount" in
    // "Resource", "Type" and "File" in "Resource\<i>".
    virtual void SaveResourceDatabases() = 0;
};

// The schematic editor as the application's commands use it.
class CUIKSchematicEditorServices {
public:
    virtual ~CUIKSchematicEditorServices() = default;
    // Prints the schematic view (File / "Print Schematic").
    virtual void Print() = 0;
    // Every schematic view checks its building blocks (Options / "Test
    // Building blocks consistency").
    virtual int RunConsistencyTest() = 0;
};

// The interfaces of an editor, null when it does not offer them.
CUIK3DEditorServices* Get3DEditorServices(CUIKEditor* editor);
CUIKOrganizerServices* GetOrganizerServices(CUIKEditor* editor);
CUIKSchematicEditorServices* GetSchematicEditorServices(CUIKEditor* editor);
