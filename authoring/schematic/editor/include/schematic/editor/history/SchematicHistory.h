// The schematic's undo history. Before a gesture or command that may edit
// scripts, the scripts it can touch (the one under the pointer and those of
// the selection) are copied whole: the engine script with its behaviors,
// links and parameters, the copy carrying the drawn graph's geometry in its
// interface chunk. A copy drops the connections its parameters have with
// objects outside the script, so those are noted beside it. A command
// copies at once, before it runs. A press of the mouse only names the
// scripts: most presses select, scroll or zoom and change no graph, and a
// script of thousands of boxes takes a third of a second to copy. Their
// copies are made when the gesture goes on (its first drag step, its
// release, a double click), before the step is handled; a press that ends
// an edit by itself (the last click of a link) copies at once, and the
// press that takes a link's source leaves them to the link's next event.
// A move of boxes of one script (a drag, or the click that selects one)
// keeps only those boxes instead, as the deletion below does, and when it
// commits having changed nothing but where they stand, only their places;
// a link drawn between two boxes of one script keeps those two. A gesture inside
// a box of the script (a box nested in it moved or resized, a pin dragged,
// through the borders it crosses too, a link drawn between boxes nested in
// it) keeps the outermost box (the one drawn in the script) that holds
// what it works on, as does a resize of the box itself: all it can change
// lies inside (a box holding a shortcut, or one joined to the rest by
// shortcuts or holding a box dropped while the composition ran, is not kept
// alone). Undo of such a step copies the script as the gesture left it,
// for redo, before it takes the boxes away and builds the kept ones; the
// parameters outside that read theirs through no drawn link read the boxes
// built again. When the edit reports a change the copies become one undo
// step; when nothing changed they are dropped at the next gesture.
// Undo puts each copy's graph back into its live script, which stays the
// same engine object under the same id: the object's script list, scenes,
// other scripts' references, the views and their saved state still name it.
// What the script held before becomes the step that redo puts back. A
// script the edit deleted whole comes back as a new object that takes the
// deleted one's place in its scenes and in the parameters naming it.
// A paste of behaviors into a script only adds to it: its step names what
// it added instead of copying the script, and undo deletes that again,
// keeping for redo only those boxes (copies with their drawn graphs, their
// places and the links among them), which redo builds again into the
// script: both cost in proportion to what the paste added, not to the
// script. The deletion of boxes of one script is kept the same way when
// their links are drawn, pin to pin, to boxes of that script or from its
// start (the links are kept with them and made again to the boxes that
// stayed, or from the start) and their places
// in the script's behaviors and drawing are noted: undo builds them again
// and gives them back those places, at the cost of what was deleted (and
// of one pass over the script's list), not of a copy of the script.
// Each kind of step is a type of its own (src/history/SchematicSteps.h) that says
// what it keeps and how it is put back; this class keeps the lists of steps
// and decides which kind an edit gets. The schematic editor owns the
// history (CUIKSchematicEditor::History()) and hands it to its views, whose
// edits record into it. The history works on the parts of a view it needs
// (SchematicHistoryParts), handed to each call, and keeps none of them
// between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Qz2/QzTypes.h"
#include "host/UndoOrder.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/parts/SchematicNodeEdits.h"
#include "schematic/editor/parts/SchematicWindowParts.h"

class CUIKList;
class CUIKEditor;
class CUIKVectorWindow;
class DebuggingToolsWindowBase;
class QzBehavior;
class SchematicBoxKeeper;
class SchematicScriptColumn;
class SchematicSelection;
class SchematicViewPersistence;
class VNode;

namespace schematic_history {
class AdditionStep;
class Step;
}  // namespace schematic_history

// What the history works on in a schematic view: the selection (whose
// scripts a step keeps, emptied before a restore), the script column (laid
// out after one), the drawn graphs' persistence (a script's graph drawn
// again), the boxes marked as dropped while the composition ran, the
// debugging tools holding the breakpoints (null when none), the editor that
// tells the application of a script brought back, the vector window the
// view works in, whose graph loses the boxes a step takes away, and three
// edits of the floor above, each reached through what it implements here:
// the removal of drawn elements and the creation that marks dropped boxes
// (SchematicNodeEdits.h), and the copy and paste that keeps boxes apart and
// builds them again (SchematicKeptBoxes.h).
struct SchematicHistoryParts {
    SchematicSelection& selection;
    SchematicScriptColumn& column;
    SchematicViewPersistence& persistence;
    SchematicNodeRemover& removal;
    SchematicBoxMaker& creation;
    CUIKList& droppedWhilePlaying;
    DebuggingToolsWindowBase* debuggingTools = nullptr;
    CUIKEditor* editor = nullptr;
    SchematicBoxKeeper* clipboard = nullptr;
    CUIKVectorWindow* window = nullptr;
};

// What the action of a gesture is, as far as its undo goes: a move of the
// selection, the press that ends a link drawn by mouse, a resize of a box,
// or another.
enum class SchematicGesture : std::uint8_t { Other, Move, Link, Resize };

// The box drawn in the script (its parent) that is `node` or holds it; null
// for the script itself and what is not inside a box.
VNode* SchematicTopBoxOf(VNode* node);

class SchematicHistory : public CUIKUndoParticipant, public SchematicWindowHistory {
public:
    // Steps kept for undo, the oldest dropped first.
    static constexpr std::size_t kDepth = 32;

    SchematicHistory();
    ~SchematicHistory();
    SchematicHistory(const SchematicHistory&) = delete;
    SchematicHistory& operator=(const SchematicHistory&) = delete;

    // Copies of the scripts of `picked` and of the view's selection, held
    // until the edit commits them or the next preparation replaces them.
    void Prepare(const SchematicHistoryParts& parts, VNode* picked);
    // The same for a press of the mouse: the scripts are named now and
    // copied by KeepGesture, before the gesture's next step changes them.
    void PrepareGesture(const SchematicHistoryParts& parts, VNode* picked);
    // The copies of the scripts named, made now, whole; nothing when they
    // were made already or none was named. An edit that is no gesture (a
    // command, a paste) asks this.
    void KeepPrepared();
    // The same for the gesture whose press named them. A move of boxes of
    // one script (`gesture`, with the view's `parts`) whose ties to the rest
    // are links drawn pin to pin to boxes of that script keeps only those
    // boxes, as the deletion of the selection would, with their places; when
    // the edit commits having changed nothing but where they stand in the
    // script, the step is only their places before. The press that ends the
    // link `link` between two such boxes keeps those two the same way. A
    // move, a resize or a link that works inside such a box keeps the box.
    void KeepGesture(const SchematicHistoryParts& parts, SchematicGesture gesture, VNode* link = nullptr);
    // The scripts a press named are let go uncopied: its gesture (a band)
    // changes no graph.
    void ForgetNamed();
    // Before the deletion of the selection: when it holds only boxes of one
    // script (and links of theirs) whose every tie to the rest is a link
    // drawn pin to pin to a box of that script, only those boxes are kept,
    // with their links and places, as undo of a paste keeps them, and undo
    // builds them again where they were; otherwise as Prepare.
    void PrepareRemoval(const SchematicHistoryParts& parts, VNode* picked);
    // Before a paste of behaviors into the drawn script `scriptNode`: the
    // step will hold what the paste adds (told by NoteAdded) and the drawn
    // height the script has now.
    void PrepareAddition(VNode* scriptNode);
    // The behaviors the prepared paste added to its script.
    void NoteAdded(const std::vector<QzBehavior*>& added);
    // An edit changed the composition: it is marked modified, and the
    // prepared copies become an undo step and the redo steps go; without
    // prepared copies no step is made (a gesture commits once).
    void CommitEdit() override;
    // A script another editor made on its object becomes an undo step of
    // its own: undo deletes it, redo brings it back.
    void NoteMade(QzBehavior* script);
    // 1 when a step was put back, 0 when there was none. `window`, the
    // view's, is drawn again afterwards (by the script column's layout,
    // unless that is frozen).
    int Undo(const SchematicHistoryParts& parts, CUIKVectorWindow* window);
    int Redo(const SchematicHistoryParts& parts, CUIKVectorWindow* window);
    // Every step and copy dropped: the composition is cleared.
    void Clear();

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

    // Each step's place in the order of the editors' edits (host/UndoOrder.h).
    std::uint64_t NewestUndoStamp() const override { return undoStamps_.empty() ? 0 : undoStamps_.back(); }
    std::uint64_t NewestRedoStamp() const override { return redoStamps_.empty() ? 0 : redoStamps_.back(); }

private:
    // One undo step: a step of each script the edit touched
    // (src/history/SchematicSteps.h), put back in this order.
    using UndoStep = std::vector<std::unique_ptr<schematic_history::Step>>;
    // The kept steps as the steps being put back see them.
    class KeptSteps;

    // Each named script copied whole, now.
    void TakeNamed();
    int Apply(const SchematicHistoryParts& parts, CUIKVectorWindow* window, std::deque<UndoStep>& from,
              std::deque<UndoStep>& to, std::deque<std::uint64_t>& fromStamps, std::deque<std::uint64_t>& toStamps);
    // `step` goes on the undo list and the redo steps go.
    void Push(UndoStep step);
    void DropPending();
    static void Destroy(UndoStep& step);
    static void Destroy(std::deque<UndoStep>& steps);

    std::deque<UndoStep> undo_;
    std::deque<UndoStep> redo_;
    // The stamps of the steps, in the same order.
    std::deque<std::uint64_t> undoStamps_;
    std::deque<std::uint64_t> redoStamps_;
    // The steps of the edit to come, made before it.
    UndoStep pending_;
    // The scripts a gesture's press named (by id), not copied yet.
    std::vector<QZ_ID> named_;
    // The UI ids of the boxes marked as dropped while the composition ran,
    // read at a gesture's press for the copies made after it.
    std::vector<std::int32_t> pendingDropped_;
    // The pending step of a paste, not told yet what the paste added.
    schematic_history::AdditionStep* awaitingAdded_ = nullptr;
    // The UI id of the node the gesture's press was on (0: none).
    int pendingPicked_ = 0;
};
