// The free functions every editor, view, dialog and graph element calls
// instead of walking the application's objects: status output, message
// boxes, UI resources, UI objects and notifications, the 3D layout editor's
// shortcuts, engine objects, the application's folders, flags and rates, and
// two scope helpers. The framework holds the first of them (uikit/UIKApp.h:
// PrintStatus, UIMessageBox, the GDI manager's resources, notifications,
// profiling holds, DeleteEngineObjectByID, TimePauseGuard); these are the
// rest.
//
// Every helper tolerates a missing target: without the status bar, the 3D
// layout editor, the main window or the notification center (during
// start-up and shut-down) it does nothing and answers 0 or null.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKApp.h"
#include "win/windows.h"

class CBitmap;
class CDC;
class CImageList;
class CUIKEditor;
class CUIKNotification;
class CUIKView;
class CUIKWindow;
class QzObject;
class QzObjectArray;

// ---------------------------------------------------------------- status bar
void SetStatusActionText(const char* text);
void SetStatusXText(const char* text);
void SetStatusYText(const char* text);
void SetStatusZText(const char* text);
void SetStatusFpsText(const char* text);
void SetStepButtonCheck(BOOL check);
void SetRewindButtonCheck(BOOL check);
// The error-log button blinks; nothing is printed.
void SignalStatusError();
void ShowErrorLog();
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void StatusBarNoOp(int word);

// ---------------------------------------------------------------- message boxes
// Over the main frame, caption "Warning"; -3 for a null text.
int WarningMessageBox(const char* text, UINT type);
// Over the window of a UI window object (the main frame when it has none);
// a null caption is "Warning"; -3 for a null text.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
int UIMessageBoxOver(CUIKWindow* window, const char* text, const char* caption, UINT type);

// ---------------------------------------------------------------- UI resources
// A new bitmap of the image (its size, the screen's depth) on the
// background colour; null on failure ("Resources low..." at level 1 without
// a device context of the main frame). The caller owns it.
CBitmap* ExtractBitmapFromImageList(CImageList* list, int index, COLORREF background);
// A new bitmap of the same width, height, planes and bits per pixel
// (contents undefined); null for null or on failure.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
CBitmap* CreateBlankBitmapLike(CBitmap* bitmap);
// A new 200 x 15 drag image: the application's icon and "MultiSelection"
// on white (the transparent colour); null on failure.
CImageList* CreateDragImageFromIcon(UINT iconId);
// The main frame's device context, remembered until released; null
// without a main frame.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls them.
HDC GetMainFrameDC();
void ReleaseMainFrameDC();
// The key flags of a mouse message and the framework's flags, both ways:
// left 0x1 <-> 0x1, middle 0x10 <-> 0x2, right 0x2 <-> 0x4, Control 0x8 <->
// 0x1000, Shift 0x4 <-> 0x2000; other bits are dropped.
std::uint32_t MouseKeysToUIFlags(std::uint32_t keys);
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
std::uint32_t UIFlagsToMouseKeys(std::uint32_t flags);

// ---------------------------------------------------------------- UI objects
// The schematic's graph node registered under an id, or null.
CUIKObject* GetSchematicObjectByID(int id);
// Moves the object to the id: 1, or 0 for a null object or an id out of
// range or taken.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
int ChangeUIObjectID(CUIKObject* object, int id);
int ChangeGraphNodeID(CUIKObject* node, int id);
// Synchronous sends; 0 without notification center.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
int SendUINotificationObject(CUIKNotification* notification);
// To the observers whose UI class is or derives from the class only.
int SendUINotificationTo(std::uint32_t receiverClassId, UINT id, CUIKObject* sender, void* data);
int SendUINotificationToReceiver(CUIKNotificationReceiver* receiver, UINT id, CUIKObject* sender, void* data);
// `SelectionChanged` (the selection changed) with data 0.
int NotifySelectionChanged(CUIKObject* sender);

// ---------------------------------------------------------------- 3D layout editor
void Invalidate3DViews();
void Render3DViews();
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void InvalidateCurrent3DView();
QzObjectArray* Get3DSelection();
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
int Get3DSelectionCount();
// Empties the selection unless locked and not forced; then notification
// 38 when `notify`.
void Clear3DSelection(int notify, int force);
void Select3DObject(QzObject* object, int force);
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void Deselect3DObject(QzObject* object, int force);
void Select3DObjects(QzObjectArray* objects, int force);
int Is3DSelectionLocked();
// Locks or unlocks the selection; the lock buttons of the layout views follow.
void Set3DSelectionLocked(int locked);
// Only for behavioral objects (class 19).
void ShowObjectSetup(QzObject* object);
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void Set3DRenderMode(int mode);

// ---------------------------------------------------------------- views
// The view in the current tab of the active frame, and its editor.
CUIKView* GetActiveView();
CUIKEditor* GetActiveEditor();
// The flag of a frame showing one view over the whole main area.
void SetViewFullScreen(int full);
int IsViewFullScreen();

// ---------------------------------------------------------------- engine objects
// 0 for null, else DeleteEngineObjectByID on its id.
int DeleteEngineObject(QzObject* object, CUIKObject* sender, int notify, int engineNotify);
// Copies through the copier (its dialog asks once), then adopts every object
// of the destination: into the current level and scene when there are, and
// announced by `ObjectCreated`. Objects the destination held before are
// adopted and announced again. Nothing for a null argument.
void CopyEngineObjects(QzObjectArray* source, QzObjectArray* destination);
void CopyEngineObject(QzObject* object, QzObjectArray* destination);
// The deletor's deletion of an array with its dependents.
int DeleteEngineObjects(QzObjectArray* objects, CUIKObject* sender, int notify, int engineNotify);
// Removes the 3D entities (class 33) without a parent, or those with one.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls them.
void RemoveRootEntities(QzObjectArray* objects);
void RemoveChildEntities(QzObjectArray* objects);
// Clears the destination, then appends in order the source's objects that
// derive from the class; nothing when either array is null.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void FilterObjectsByClass(QzObjectArray* destination, QzObjectArray* source, QZ_CLASSID classId);

// ---------------------------------------------------------------- the application
const char* GetImportDirectory();
const char* GetImportPlaceDirectory();
const char* GetImportCharacterDirectory();
const char* GetBehaviorDirectory();
const char* GetLevelDirectory();
const char* GetBitmapDirectory();
// Each stores its folder and writes the six to the profile.
void SetImportDirectory(const char* folder);
void SetImportPlaceDirectory(const char* folder);
void SetImportCharacterDirectory(const char* folder);
void SetBehaviorDirectory(const char* folder);
void SetLevelDirectory(const char* folder);
void SetBitmapDirectory(const char* folder);
// Answers the previous flag.
int SetLevelModified(int modified);
int IsLevelModified();
// 1 go on, 0 cancel.
int AskSaveModifiedLevel();
// Pauses a playing application (play button unchecked) or plays a paused
// one (checked); else nothing. Answers the playing state read first, or
// the result of the pause or play.
int SetPaused(int pause);
void SetFrameRateLimited(int limited);
void SetFrameRate(int rate);
void SetBehavioralRateSeparate(int separate);
void SetBehavioralRate(int rate);
int IsFrameRateLimited();
int GetFrameRate();
int IsBehavioralRateSeparate();
int GetBehavioralRate();
int IsDebugMode();
// Runs the application's exit, destroys the main frame and ends the
// process with exit code 0.
[[noreturn]] void ExitProgram();
// A word of the application nothing else touches; the setter answers the
// previous one.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls them.
std::uintptr_t SetAppSpareWord(std::uintptr_t word);
std::uintptr_t GetAppSpareWord();

// ---------------------------------------------------------------- scope helpers
// Writes "<label> Time = <seconds>\n" to the debugger output when it goes.
// The label is not copied.
class Stopwatch {
public:
    explicit Stopwatch(const char* label);
    ~Stopwatch();
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    const char* label_;
    std::uint32_t start_;
    std::uint32_t end_ = 0;
};
