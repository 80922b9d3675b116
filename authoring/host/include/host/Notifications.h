// Every notification id of the application, once. Editors tell each other
// about changes through the notification center (an id, a sender, one data
// word); the line beside each id says who sends it and what the data word
// holds. An id is a number that other editors, tests and saved habits rely
// on: never renumber one.
//
// The ids that the UI framework itself sends are defined beside the
// notification center (UIKNotify in uikit/UIKNotification.h) and listed
// here by name, so that this list stays the whole vocabulary.
#pragma once

#include <cstdint>

#include "uikit/UIKNotification.h"

namespace UINotify {
enum : std::uint32_t {
    // The spine, level editor, 3D drops and script files: objects were loaded,
    // imported, merged or given behaviors. Data: the QzObjectArray.
    LoadedObjects = 0,
    // 3D layout's camera tools: a camera's field of view changed. Data: the camera.
    CameraFovChanged = 1,
    // 3D layout's camera tools: an orthographic camera's zoom changed. Data: the camera.
    CameraZoomChanged = 2,
    // 3D layout and level editor: a setup editor was opened for an object.
    // Data: the object.
    SetupOpened = 3,
    // Curve setup: a curve's points or lengths changed. Data: the curve.
    CurveChanged = 4,
    // Curve setup and point tools: the current point of a curve. Data: the
    // point (or the curve, to pick its current point again).
    CurvePointChanged = 5,
    // Anyone creating or adopting an engine object (the new default level
    // included). Data: its QZ_ID.
    ObjectCreated = 6,
    // Before an engine object is deleted. Data: its QZ_ID.
    ObjectDeleting = UIKNotify::ObjectDeleting,
    // To the schematic editor's main view: edit a behavior's graph. Data: the behavior.
    EditBehavior = 8,
    // To the schematic editor's main view: load a behavior's graph. Data: its QZ_ID.
    LoadGraph = 9,
    // Level, schematic and setup views: an object's name or values changed.
    // Data: its QZ_ID.
    ObjectChanged = 10,
    // Help commands: show a page of the online reference. Data: its path (char*).
    ShowReferencePage = 11,
    // The spine: before clearing the composition or exiting. No data.
    ClearBegin = 12,
    // The spine: after clearing the composition. No data.
    ClearEnd = 13,
    // Schematic editor: a behavior left a script that has no parent behavior
    // for it. Data: its QZ_ID.
    BehaviorLeftScript = 14,
    // Level editor and AddBehavior: a behavior was added to a script (then
    // GraphChanged). Data: the behavior.
    BehaviorAdded = 15,
    // 3D layout's tools: an entity's placement changed. Data: the entity.
    PlacementChanged = 16,
    // 3D layout's rotate and orbit tools: an entity's orientation changed.
    // Data: the entity.
    OrientationChanged = 17,
    // 3D layout's scale tool (its only sender): an entity's scale changed.
    // Data: the entity.
    ScaleChanged = 18,
    // The spine and the level editor: before saving. Data: the array about
    // to be saved, or null.
    SaveBegin = 19,
    // The spine and the level editor: after saving. Data: the saved array.
    SaveEnd = 20,
    // After an engine object was deleted. Data: its QZ_ID, or null for many.
    ObjectsDeleted = UIKNotify::ObjectsDeleted,
    // The application: trace mode switched on or off. No data.
    TraceModeChanged = 22,
    // The spine's edit commands, to the active editor only. No data.
    Paste = 23,
    Copy = 24,
    Cut = 25,
    // The spine's undo and redo commands, to every observer. No data.
    Undo = 26,
    Redo = 27,
    // The frame loop, after an engine step while trace mode is on. No data.
    EngineStep = 28,
    // A script box's hide icon was turned off: redraw its node. Data: the VNode.
    NodeChanged = 29,
    // After behaviors were added to a script, or a script box's hide icon was
    // turned on: lay the graph out again. No data.
    GraphChanged = 30,
    // Before a script is copied. Data: the source script.
    ScriptAboutToCopy = UIKNotify::ScriptAboutToCopy,
    // After a script was copied or moved onto an object. Data: the script.
    ScriptCopied = UIKNotify::ScriptCopied,
    // Profiler, level editor and 3D context menu: show an object's scripts
    // in the schematic. Data: the object or script.
    ShowInSchematic = 33,
    // Status bar and spine: the composition was reset, played, paused or
    // stepped once. No data.
    Reset = UIKNotify::Reset,
    Play = UIKNotify::Play,
    Pause = UIKNotify::Pause,
    Step = UIKNotify::Step,
    // 3D layout: the 3D selection changed. No data.
    SelectionChanged = 38,
    // Preferences window: the schematic preferences changed. No data.
    SchematicPrefsChanged = 39,
    // Main window, spine and level view: the current scene changed, or a
    // loaded composition's scene was launched. No data.
    CurrentSceneChanged = UIKNotify::CurrentSceneChanged,
    // The spine: a new composition is in place. Data: the loaded array, or
    // null after a reset.
    CompositionLoaded = 44,
    // 3D layout: a selected object was taken out of the current scene.
    // Data: its QZ_ID.
    ObjectLeftScene = 45,
    // The shortcut-help request: the observer shows its shortcuts. No data.
    ShortcutHelp = 46,
    // To the setup editors, after steps, on play and after attribute changes:
    // shown values are stale. No data, or the changed object.
    SetupRefresh = 47,
    // 3D drops and schematic file drops: scripts were loaded. Data: the array
    // of scripts.
    ScriptsLoaded = 48,
    // Main window: an object joined or left a scene. Data: array [scene, object].
    ObjectAddedToScene = UIKNotify::ObjectAddedToScene,
    ObjectRemovedFromScene = UIKNotify::ObjectRemovedFromScene,
    // Time manager and level editor: a script's activation changed. Data: the script.
    ScriptActivationChanged = 51,
    // Main window: an object joined or left a group. Data: array [group, object].
    ObjectAddedToGroup = UIKNotify::ObjectAddedToGroup,
    ObjectRemovedFromGroup = UIKNotify::ObjectRemovedFromGroup,
    // Observed by the level editor, which does nothing with it. Data: an object.
    LevelObjectNoted = 54,
    // Attributes dialog: an attribute type was added. Data: the type.
    AttributeTypeAdded = 55,
    // Attributes dialog and manager: an attribute type was deleted. Data: the type.
    AttributeTypeDeleted = 56,
    // Attributes dialog and manager: a category was deleted. Data: its name (char*).
    AttributeCategoryDeleted = 57,
    // Attributes dialog: a category was added. Data: its name (char*).
    AttributeCategoryAdded = 58,
    // Attribute manager: a category was renamed. Data: its index.
    AttributeCategoryRenamed = 59,
    // Attribute manager: an attribute type was renamed. Data: the type.
    AttributeTypeRenamed = 60,
    // 3D layout: the selection lock changed. Data: the new lock (0 or 1).
    SelectionLockChanged = 61,
    // Level editor's worksets: show or hide these scripts' graphs. Data: the
    // array of scripts.
    ShowScripts = 62,
    HideScripts = 63,
    // The application in debug mode: a text for the status bar. Data: char*.
    StatusText = 64,
    // A shortcut parameter element (or one with shortcuts) is destroyed.
    // Data: its VNode.
    ShortcutElementDeleted = 65,
    // 3D layout's curve point tools, started (66 to 69) and ended (70 to 73).
    // Data: the curve, or none when the 3D layout stops the tool; the curve
    // setup checks and releases its tool buttons.
    AddPointsStarted = 66,
    EditPointsStarted = 67,
    InsertPointsStarted = 68,
    DeletePointsStarted = 69,
    AddPointsEnded = 70,
    EditPointsEnded = 71,
    InsertPointsEnded = 72,
    DeletePointsEnded = 73,
    // CUIKClipBoard::Clear: the clipboard was emptied. No data.
    ClipboardCleared = UIKNotify::ClipboardCleared,
};

// The ends of the four point tools, in the order the 3D layout sends them
// when it stops a point tool, so that the curve setup releases its buttons.
constexpr std::uint32_t kPointToolsEnded[] = {AddPointsEnded, EditPointsEnded, InsertPointsEnded, DeletePointsEnded};
}  // namespace UINotify
