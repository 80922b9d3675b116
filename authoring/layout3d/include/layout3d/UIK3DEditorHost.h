// What the 3D layout editor asks of the application beyond the UI
// framework's helpers: the status panes, the open editors, the online
// reference, the full-screen command, the snapshot editor, the folders, and
// the input state it samples once per frame.
//
// The application installs its own host; until it does, the editor uses the
// default one, which answers through the framework (the status bar of the
// application's main window, the window system's key and cursor state) and
// does nothing where the application alone could act.
#pragma once

#include <cstdint>
#include <string>

#include "Qz2/QzTypes.h"
#include "uikit/UIKString.h"
#include "win/windef.h"
#include "win/winuser.h"

class CBitmap;
class CUIKEditor;
class CUIKEntity;
class CUIKEntitySet;
class CUIKList;
class CUIKObject;
class QzBeObject;
class QzBehavior;
class CUIKView;
class CUIKWindow;
class QzObject;
class QzObjectArray;

class CUIK3DEditorHost {
public:
    virtual ~CUIK3DEditorHost() = default;

    // Status panes (null clears a value pane; "N/A", "%8.2f" texts).
    virtual void SetStatusXText(const char* text);
    virtual void SetStatusYText(const char* text);
    virtual void SetStatusZText(const char* text);
    virtual void SetStatusFpsText(const char* text);
    // The status bar's message line (level 1 marks an error).
    virtual void PrintStatus(const char* text, int level);
    // Null shows "No Action" / "Nothing Selected".
    virtual void SetStatusActionText(const char* text);
    virtual void SetStatusSelectionText(const char* text);
    // Whether the status line is batched for a long piece of work under
    // way (CUIKStatusBatch).
    virtual bool IsStatusBatchOpen();

    // Appends every open editor whose UI class is or derives from the class.
    virtual void GetEditors(CUIKList* list, std::uint32_t classId);
    // False only when GetEditors would append none: a host that keeps no
    // answer says true, and its list is asked for.
    virtual bool HasEditors(std::uint32_t) { return true; }
    // Finds or creates the named editor and shows its named view.
    virtual void ShowEditorView(const char* editor, const char* view);
    virtual CUIKString GetApplicationDirectory();
    virtual CUIKString GetDocumentationDirectory();

    // The full-screen command (Alt+Enter); the main window back to the
    // rectangle it had before full screen.
    virtual void ToggleFullScreen() {}
    virtual void RestoreMainWindow() {}

    // The side windows of the tool boxes, made over `parent` (hidden; the
    // tool shows them). The preferences window opens on its rendering or
    // reference-grid page; null when the application cannot make it.
    enum ToolBox { kToolBoxRenderSetup, kToolBoxGridSetup, kToolBoxFilter, kToolBoxSnapShot };
    // The default one makes the layout's own filter box and snapshot
    // buffer, and no render or grid settings window.
    virtual CUIKWindow* CreateToolBox(ToolBox kind, CUIKWindow* parent);

    // Hands a device context and rectangle of a layout view's window to
    // the snapshot editor.
    virtual void TakeSnapShots(HDC dc, const RECT& area);

    // Input state: whether a key is down now (not "pressed since"), and the
    // cursor on the screen.
    virtual int IsKeyDown(int vk);
    virtual void GetCursorPos(POINT* point);
    // The dragged entity set of the main window's object drag, as engine
    // ids; false when no drag is under way.
    virtual bool GetDraggedEntities(bool* carriesEntities);

    // The fatal path of the views (no render context for a view): the
    // message box over the main window, then the end of the program. The
    // application's host ends through its own exit sequence.
    virtual int MessageBox(const char* text, const char* caption, UINT type);
    virtual void ExitProgram();
    // Deletes engine objects as the application's delete command does: the
    // editors hear 7 before each goes and 21 after.
    virtual void DeleteObjects(QzObjectArray* objects, CUIKEditor* sender);
    // The application's "Save Prefs On Exit" setting and its profile.
    virtual int IsSavePrefsOnExit() { return 0; }
    // The composition's modified flag.
    virtual int IsLevelModified() { return 0; }
    virtual void SetLevelModified(int) {}
    // The profile ("Software\Quendral\Zelk 1.0" of the current user).
    virtual void WriteProfileInt(const char* section, const char* key, int value);
    virtual int GetProfileInt(const char* section, const char* key, int fallback);
    virtual std::string GetProfileString(const char* section, const char* key, const char* fallback);
    virtual void WriteProfileString(const char* section, const char* key, const char* value);
    // Reads a four-byte value straight from the section's key and deletes
    // it; false (nothing changed) when the key or the value cannot be read.
    virtual bool TakeProfileValue(const char* section, const char* key, int* value);
    // The objects an open setup editor shows, as the layout's state chunk
    // keeps them: the grid of the grid editor (B 0), else its edited and
    // second objects when they are behavioural objects (0 otherwise).
    virtual void GetSetupObjects(CUIKEditor*, QZ_ID* a, QZ_ID* b) {
        if (a) *a = 0;
        if (b) *b = 0;
    }
    // Creates or reuses the setup editor of that GUID with its default view
    // and shows A (and B) in it; false when no such editor can be made.
    virtual bool RestoreSetup(QzGUID, QzObject*, QzObject*) { return false; }
    // What a setup view waiting for an entity pick edits (null when not a
    // behavioural object), and the picked object and its second one given
    // to it.
    virtual QzObject* GetSetupEditedObject(CUIKView*) { return nullptr; }
    virtual void SetSetupObjects(CUIKView*, QzObject*, QzObject*) {}
    // The setup editor stops showing its second object.
    virtual void ClearSetupSecondObject(CUIKEditor*) {}
    // Finds or creates the grid editor and shows the grid's layers in its
    // current view.
    virtual void ShowGridSetup(QzObject*) {}
    // Shows the object in the named setup editor (editor and view classes
    // given), opening one when none shows it yet; `second` is the target of
    // a target camera or light, `page` the page asked (-1 the current one).
    // A new editor is announced (`SetupOpened` from `announcer`, none when
    // null) before it is given the page. 1 when a new setup editor was
    // opened for it.
    virtual int OpenSetupEditor(const char* name, std::uint32_t editorClass, std::uint32_t viewClass, QzObject* object,
                                QzObject* second, int page, CUIKObject* announcer);

    // The texts the application shows for engine classes and objects: the
    // class of an id, the class of an object (a plain 3D entity as "Frame",
    // "Target Light" or "Target Camera" by its flags, a light by its type),
    // and an object's name or "<class>_<id in hex>".
    virtual std::string ClassDisplayName(int classId);
    virtual std::string ObjectClassDisplayName(QzObject* object);
    virtual std::string ObjectDisplayName(QzObject* object);
    // A question over the main window with the caption "Warning".
    virtual int WarningMessageBox(const char* text, UINT type) { return MessageBox(text, "Warning", type); }
    // A small progress window showing the text, until closed by the handle
    // it answers (0: none was opened).
    virtual std::intptr_t OpenProgress(const char*) { return 0; }
    virtual void CloseProgress(std::intptr_t) {}
    // The script a dropped behavior goes into: the object's first script
    // whose graph the schematic shows (without a schematic, its first).
    virtual QzBehavior* GetFirstShownScript(QzBeObject* object);
    // The modal parameters dialog of one behavior of a script of an object,
    // the inputs without source given new local parameters of the script as
    // they open: IDOK keeps what was chosen. Without the schematic editor
    // there is nothing to choose, and the behavior is taken as made.
    virtual int EditBehaviorParameters(CUIKWindow*, QZ_ID, QZ_ID, QZ_ID) { return IDOK; }
    // The behavior file or building block a dragged entity carries, added to
    // every object of the array (the dialog for the first only when
    // interactive); 0 when nothing could be added.
    virtual int AddEntityToObjects(CUIKEntity*, QzObjectArray*, int) { return 0; }
    // Tells on the status bar why a behavior could not join a script.
    virtual void ReportAddBehaviorError(int, QzObject*, QzBehavior*, QzBehavior*) {}
    // Keeps the bitmap as the object's preview; false when nobody keeps it
    // (the caller keeps its bitmap then).
    virtual bool SetPreviewBitmap(QZ_ID, CBitmap*) { return false; }
    // Ends the main window's drag between windows: false when none was under
    // way; otherwise the dragged set (the caller releases it) and the UI
    // object it came from.
    virtual bool EndDrag(CUIKEntitySet** set, CUIKObject** source);
    // The folder the bitmap file dialogs start in, and the one chosen last
    // (kept for the run without the application).
    virtual std::string GetBitmapDirectory();
    virtual void SetBitmapDirectory(const char* folder);
};

// The host in use (never null) and the installer (null: the default one).
CUIK3DEditorHost* Get3DEditorHost();
void Set3DEditorHost(CUIK3DEditorHost* host);
