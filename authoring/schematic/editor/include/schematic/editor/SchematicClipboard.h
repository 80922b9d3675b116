// Copy and paste in a schematic view. A copy puts the selected scripts,
// behaviors, parameter operations and parameters on the clipboard (the
// behaviors' drawn graphs written into their chunks with the copy flag), and
// keeps beside it, for the pastes of every view, the copied positions, the
// parameters with their display modes and shortcut marks, and the links
// among what was copied. A paste builds the copies into the graph under the
// pointer (a script, a behavior or the script window), draws their graphs
// again and links them as the originals were; a paste as shortcut makes
// shortcuts of the copied parameters instead.
#pragma once

#include "Qz2/QzTypes.h"
#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"

class QzBehavior;
class QzObject;
class SchematicScriptColumn;
class SchematicSelection;
class SchematicShortcutRegistry;
class SchematicViewPersistence;
class VBehavior;
class VNode;
class VScript;
struct SchematicEditState;
struct SchematicViewContext;

class SchematicClipboard {
public:
    SchematicClipboard(SchematicViewContext& ctx, SchematicSelection& selection, SchematicScriptColumn& column,
                       SchematicViewPersistence& persistence, SchematicShortcutRegistry& shortcuts,
                       SchematicEditState& edit);

    // The stores the copy leaves for the pastes of every view.
    static void OnClipboardCleared();
    static void ClearCopiedLinks();
    static void ClearCopiedParameters();
    static int CountShortcutEntries();
    static int FindShortcutEntry(VNode* node);
    static VPointF GetCopyOrigin();
    // 1 when the clipboard holds input and output parameters alone.
    static int HoldsOnlyParameters();

    int CopySelection();
    // `overHeader`: the pointer is over the strip of the scripts' captions.
    int Paste(VNode* picked, const VPointF& pointer, bool overHeader, bool& modified);
    int PasteAsShortcut(VNode* picked, const VPointF& pointer, bool overHeader, bool& modified);

private:
    // The undo record of a paste on `picked` (into `targetScript` when it
    // goes into a script), made before it changes anything; true when the
    // record is to name what the paste adds.
    bool PrepareUndoOfPaste(VNode* picked, VScript* targetScript);
    VNode* PasteBehavior(QzObject* object, QZ_ID sourceId, VNode* picked, const VPointF& pointer,
                         VBehavior* targetBehavior, VScript* targetScript);
    VNode* PasteOperation(QzObject* object, QZ_ID sourceId, VNode* picked, const VPointF& pointer,
                          QzBehavior* targetEngine);
    void CopyLink(VNode* link);
    void RemapCopiedLinks();
    void PasteLinks(const VPointF& offset, VNode* target, int remap);

    SchematicViewContext& ctx_;
    SchematicSelection& selection_;
    SchematicScriptColumn& column_;
    SchematicViewPersistence& persistence_;
    SchematicShortcutRegistry& shortcuts_;
    SchematicEditState& edit_;
};
