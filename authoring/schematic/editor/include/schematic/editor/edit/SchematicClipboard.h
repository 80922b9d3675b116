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

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"
#include "schematic/editor/history/SchematicKeptBoxes.h"
#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"

class CUIKVectorWindow;
class QzBehavior;
class QzObject;
class SchematicHistory;
class SchematicRemoval;
class SchematicScriptColumn;
class SchematicSelection;
class SchematicShortcutRegistry;
class VBehavior;
class VNode;
class VScript;
struct SchematicEditState;

class SchematicClipboard : public SchematicBoxKeeper {
public:
    // `removal` takes out what a paste could not finish; `history` keeps a
    // paste's undo step; `prepareUndo`
    // makes the undo record of an edit on a node, as the view makes it for
    // every edit. Each copy and paste works in the window it is given, the
    // one the view works in.
    SchematicClipboard(SchematicSelection& selection, SchematicScriptColumn& column,
                       SchematicShortcutRegistry& shortcuts, SchematicRemoval& removal, SchematicEditState& edit,
                       SchematicHistory& history, std::function<void(VNode*)> prepareUndo);

    // The stores the copy leaves for the pastes of every view.
    static void OnClipboardCleared();
    static void ClearCopiedLinks();
    static void ClearCopiedParameters();
    static int CountShortcutEntries();
    static int FindShortcutEntry(VNode* node);
    static VPointF GetCopyOrigin();
    // 1 when the clipboard holds input and output parameters alone.
    static int ClipboardHoldsOnlyParameters();
    // 1 when the clipboard holds output parameters alone (of the class or
    // one derived from it), or nothing.
    static int CanPasteAsShortcut();

    int CopySelection(CUIKVectorWindow* window);
    // Kept as a copy would keep them; the clipboard stays as it is.
    SchematicKeptBoxes KeepBoxes(CUIKVectorWindow* window, const std::vector<VNode*>& boxes, bool inner) override;
    std::vector<QzBehavior*> PutBoxesBack(CUIKVectorWindow* window, SchematicKeptBoxes& kept,
                                          VNode* scriptNode) override;
    // `overHeader`: the pointer is over the strip of the scripts' captions.
    int Paste(CUIKVectorWindow* window, VNode* picked, const VPointF& pointer, bool overHeader, bool& modified);
    int PasteAsShortcut(CUIKVectorWindow* window, VNode* picked, const VPointF& pointer, bool overHeader,
                        bool& modified);

private:
    // The undo record of a paste on `picked` (into `targetScript` when it
    // goes into a script), made before it changes anything; true when the
    // record is to name what the paste adds.
    bool PrepareUndoOfPaste(VNode* picked, VScript* targetScript);
    // `adopt`: `object` itself is placed, not a copy of it.
    VNode* PasteBehavior(CUIKVectorWindow* window, QzObject* object, QZ_ID sourceId, VNode* picked,
                         const VPointF& pointer, VBehavior* targetBehavior, VScript* targetScript, bool adopt = false);
    VNode* PasteOperation(CUIKVectorWindow* window, QzObject* object, QZ_ID sourceId, VNode* picked,
                          const VPointF& pointer, QzBehavior* targetEngine);
    static void CopyLink(VNode* link);
    void RemapCopiedLinks();
    void PasteLinks(CUIKVectorWindow* window, const VPointF& offset, VNode* target, int remap);

    SchematicSelection& selection_;
    SchematicScriptColumn& column_;
    SchematicShortcutRegistry& shortcuts_;
    SchematicRemoval& removal_;
    SchematicEditState& edit_;
    SchematicHistory& history_;
    std::function<void(VNode*)> prepareUndo_;
};
