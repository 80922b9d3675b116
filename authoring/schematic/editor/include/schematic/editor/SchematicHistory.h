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
// their links are drawn, pin to pin, to boxes of that script (the links are
// kept with them and made again to the boxes that stayed) and their places
// in the script's behaviors and drawing are noted: undo builds them again
// and gives them back those places, at the cost of what was deleted (and
// of one pass over the script's list), not of a copy of the script.
// The history works on the parts of a view it needs (SchematicHistoryParts),
// handed to each call, and keeps none of them between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"
#include "host/UndoOrder.h"
#include "schematic/editor/SchematicEditing.h"

class CUIKList;
class CUIKEditor;
class CUIKVectorWindow;
class DebuggingToolsWindowBase;
class QzBehavior;
class SchematicClipboard;
class SchematicCreation;
class SchematicRemoval;
class SchematicScriptColumn;
class SchematicSelection;
class SchematicViewPersistence;
class VNode;
struct SchematicKeptBoxes;

// What the history works on in a schematic view: the selection (whose
// scripts a step keeps, emptied before a restore), the script column (laid
// out after one), the drawn graphs' persistence (a script's graph drawn
// again), the removal of drawn elements, the boxes marked as dropped while
// the composition ran and the creation that marks them, the debugging
// tools holding the breakpoints (null when none), the editor that tells
// the application of a script brought back, and the copy and paste that
// keeps the boxes an undone paste added and builds them again for redo, and
// the vector window the view works in, whose graph loses the boxes a step
// takes away.
struct SchematicHistoryParts {
    SchematicSelection& selection;
    SchematicScriptColumn& column;
    SchematicViewPersistence& persistence;
    SchematicRemoval& removal;
    SchematicCreation& creation;
    CUIKList& droppedWhilePlaying;
    DebuggingToolsWindowBase* debuggingTools = nullptr;
    CUIKEditor* editor = nullptr;
    SchematicClipboard* clipboard = nullptr;
    CUIKVectorWindow* window = nullptr;
};

// What the action of a gesture is, as far as its undo goes: a move of the
// selection, the press that ends a link drawn by mouse, a resize of a box,
// or another.
enum class SchematicGesture : std::uint8_t { Other, Move, Link, Resize };

// The box drawn in the script (its parent) that is `node` or holds it; null
// for the script itself and what is not inside a box.
VNode* SchematicTopBoxOf(VNode* node);

class SchematicHistory : public CUIKUndoParticipant {
public:
    // Steps kept for undo, the oldest dropped first.
    static constexpr std::size_t kDepth = 32;

    ~SchematicHistory();

    // Copies of the scripts of `picked` and of the view's selection, held
    // until the edit commits them or the next preparation replaces them.
    void Prepare(const SchematicHistoryParts& parts, VNode* picked);
    // The same for a press of the mouse: the scripts are named now and
    // copied by KeepPrepared, before the gesture's next step changes them.
    void PrepareGesture(const SchematicHistoryParts& parts, VNode* picked);
    // The copies of the scripts a gesture named, made now; nothing when
    // they were made already or no gesture named any. A move of boxes of
    // one script (`gesture`, with the view's `parts`) whose ties to the rest
    // are links drawn pin to pin to boxes of that script keeps only those
    // boxes, as the deletion of the selection would, with their places; when
    // the edit commits having changed nothing but where they stand in the
    // script, the step is only their places before. The press that ends the
    // link `link` between two such boxes keeps those two the same way. A
    // move, a resize or a link that works inside such a box keeps the box.
    void KeepPrepared(const SchematicHistoryParts* parts = nullptr, SchematicGesture gesture = SchematicGesture::Other,
                      VNode* link = nullptr);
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
    // The prepared copies become an undo step and the redo steps go; without
    // prepared copies nothing happens (a gesture commits once).
    void Commit();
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

    // A connection between a parameter of the script, named by its place
    // in the script's parameters in a fixed order (the copy has the same
    // places), and an object outside the script.
    struct Connection {
        enum class Kind : std::uint8_t {
            Source,          // the parameter reads the outside output
            SharedSource,    // the parameter shares the outside input's source
            Destination,     // the parameter pushes to the outside output
            HeldSource,      // the outside input reads the parameter
            HeldShared,      // the outside input shares the parameter's source
            HeldDestination  // the outside output pushes to the parameter
        };
        std::size_t place = 0;
        QZ_ID outside = 0;
        Kind kind = Kind::Source;
    };

private:
    // A scene that held the script, and the script's flags in it.
    struct SceneEntry {
        QZ_ID scene = 0;
        std::uint32_t flags = 0;
    };
    // A drawn link named by the engine objects at its two ends: a copy of
    // the script draws its links anew, between the copies of those ends.
    struct LinkEnds {
        QZ_ID source = 0;
        QZ_ID destination = 0;
        bool operator==(const LinkEnds& o) const { return source == o.source && destination == o.destination; }
    };
    // A box a move gesture took: its behavior, where it stood in its script,
    // and what tells whether the move changed more than that (its drawn
    // size and whether it was minimized, its drawn links and parameters).
    struct BoxAt {
        QZ_ID behavior = 0;
        float x = 0.0f, y = 0.0f;
        float width = 0.0f, height = 0.0f;
        int minimized = 0;
        std::size_t links = 0;
        int parameters = 0;
    };
    // A tie of a parameter of kept boxes (`own`) with one outside them:
    // an input that reads it or shares its source (`shared`), or an output
    // that pushes to it, whose destinations then were `destinations`.
    struct BoxTie {
        QZ_ID own = 0;
        QZ_ID outside = 0;
        bool shared = false;
        bool pushes = false;
        std::vector<QZ_ID> destinations;
    };
    // One script as it was: its owner, the live script the copy stands for
    // (0 when there was none), the detached copy (0 when the script did not
    // exist then), the copy's connections to the outside, the places (in
    // the script's behaviors in a fixed order) of the boxes drawn as dropped
    // while the composition ran, the scenes that held the script and its
    // band's drawn height.
    // A paste's step sets `addition` and holds, instead of a copy, the
    // places of the behaviors it added among the script's sub-behaviors
    // (the order a copy of the script repeats) and the script's drawn
    // height before them.
    struct Kept {
        // Named by a gesture's press, not copied yet (KeepPrepared).
        bool deferred = false;
        QZ_ID owner = 0;
        QZ_ID script = 0;
        QZ_ID copy = 0;
        std::vector<Connection> connections;
        std::vector<std::size_t> droppedWhilePlaying;
        std::vector<SceneEntry> scenes;
        bool addition = false;
        std::vector<std::size_t> added;
        // The redo of an undone paste: the boxes it had added, kept apart
        // (`height`: the script's drawn height with them). `behaviors` and
        // `ends` then name, in the same order as for a copy, the behaviors
        // and link ends of those boxes, which the boxes built again replace.
        std::shared_ptr<SchematicKeptBoxes> boxes;
        // For each kept box, how many of `behaviors` and of `ends` are its,
        // its place in the script's behaviors and among the script's drawn
        // children (SIZE_MAX: none noted).
        std::vector<std::pair<std::size_t, std::size_t>> boxCounts;
        std::vector<std::size_t> places;
        std::vector<std::size_t> childPlaces;
        // The activation links of the kept boxes, by their ends, with their
        // places in the script's list of links.
        std::vector<std::pair<LinkEnds, std::size_t>> linkPlaces;
        // A move gesture's step: the boxes it took with where they stood.
        // With `boxes` (the move changed more than their places), undo takes
        // those boxes away wherever they went and builds the kept ones again;
        // without, it puts each back where it stood. `moveOpen` while the
        // gesture has not told yet what it changed; `counts`: the script's
        // behaviors and links then.
        std::vector<BoxAt> moves;
        bool moveOpen = false;
        // The gesture worked inside the boxes (a box nested in one, a pin, a
        // size): where they stand does not tell what it changed.
        bool inside = false;
        // The parameters outside the boxes that read theirs through no drawn
        // link (or push to them), noted when the move commits, tied again to
        // the boxes built again.
        std::vector<BoxTie> ties;
        // The UI ids of the boxes' drawn links when the gesture began, sorted.
        std::vector<int> linksThen;
        std::pair<int, int> counts{0, 0};
        // The links among the boxes that carried a breakpoint, by their ends.
        std::vector<LinkEnds> boxLinkBreakpoints;
        float height = 0.0f;
        // The script's behaviors when it was kept, in the order its copy
        // repeats: the copy's behavior at a place stands for the one here.
        std::vector<QZ_ID> behaviors;
        // The ends a link can have (the inputs and outputs of the script
        // and its behaviors, its parameters), in the same way, and the
        // links that carried a breakpoint then, by their ends.
        std::vector<QZ_ID> ends;
        std::vector<LinkEnds> linkBreakpoints;
    };
    using Step = std::vector<Kept>;

    static Kept Take(const std::vector<std::int32_t>& dropped, QzBehavior* script);
    static std::vector<Connection> OutsideConnections(QzBehavior* script);
    // Each connection made again with the parameter at its place in `script`.
    static void Reconnect(QzBehavior* script, const std::vector<Connection>& connections);
    // The drawn boxes of `script` the view marks as dropped while the
    // composition ran, and the same marks given to a script drawn again.
    // `dropped`: the UI ids of the boxes so marked (few: only what an
    // author drops while the composition runs).
    static std::vector<std::int32_t> DroppedIds(CUIKList& marked);
    static std::vector<std::size_t> DroppedWhilePlaying(const std::vector<std::int32_t>& dropped, QzBehavior* script);
    static void MarkDroppedWhilePlaying(SchematicCreation& creation, QzBehavior* script,
                                        const std::vector<std::size_t>& places);
    // What a behavior is doing in the play: its active flag and which of
    // its inputs and outputs are active. It belongs to the play, not to the
    // edit an undo or a redo puts back.
    struct RunState {
        std::uint32_t active = 0;
        std::vector<int> inputs, outputs;
    };
    static RunState RunStateOf(QzBehavior* b);
    static void ApplyRunState(QzBehavior* b, const RunState& state);
    // A box of the live script before a restore: the author's breakpoint on
    // it and its behavior's run state.
    struct LiveBox {
        QZ_ID behavior = 0;
        bool breakpoint = false;
        RunState run;
    };
    static std::vector<LiveBox> LiveBoxes(DebuggingToolsWindowBase* tools, QzBehavior* live);
    // Each box of `script`, drawn from `kept`'s copy, that stands for one of
    // `boxes` gets its breakpoint and run state.
    static void CarryOver(DebuggingToolsWindowBase* tools, const std::vector<LiveBox>& boxes, const Kept& kept,
                          QzBehavior* script);
    // The links drawn in the live script before a restore, each with
    // whether it carries the author's breakpoint (whose record goes with
    // the link's node).
    struct LiveLink {
        LinkEnds ends;
        bool breakpoint = false;
    };
    static std::vector<LiveLink> LiveLinks(DebuggingToolsWindowBase* tools, QzBehavior* live);
    // The links of `script`, drawn from `kept`'s copy, get the breakpoints
    // of the live links they stand for, and those `kept` noted on links the
    // live script no longer had (a link the undone edit took away).
    static void CarryOverLinks(DebuggingToolsWindowBase* tools, const std::vector<LiveLink>& links, const Kept& kept,
                               QzBehavior* script);
    // Into `live`, emptied, the graph of `copy`; the copy is deleted.
    static void PutBack(const SchematicHistoryParts& parts, QzBehavior* live, QzBehavior* copy);
    // Puts `kept` in place of its live script; what it replaced, kept for
    // the other direction.
    Kept Restore(const SchematicHistoryParts& parts, const Kept& kept);
    // Deletes what a paste added; the script as the paste left it, kept for
    // redo.
    // The drawn boxes of the selection (and null) when they can be kept
    // alone for the undo of their deletion (PrepareRemoval), else none.
    // `outsideReaders`: with the walk of the composition's parameters for
    // those reading the boxes' through no drawn link.
    // `chosen`: these boxes instead of the selection.
    // `inner`: links drawn inside one of the boxes (which its copy keeps)
    // are taken as theirs.
    static std::vector<VNode*> BoxesKeptAlone(const SchematicHistoryParts& parts, VNode* picked,
                                              bool outsideReaders = true, const std::vector<VNode*>* chosen = nullptr,
                                              bool inner = false);
    // The boxes kept apart, with their names, the breakpoints of their links
    // and (`withPlaces`) their places, for `kept`.
    static void KeepBoxesIn(const SchematicHistoryParts& parts, const std::vector<VNode*>& boxes, Kept& kept,
                            bool withPlaces = true, bool inner = false);
    // The places of `kept`'s boxes, as they stand now, in its script's
    // behaviors, links and drawn children.
    static void NotePlaces(Kept& kept);
    static Kept TakeAway(const SchematicHistoryParts& parts, const Kept& kept);
    // Builds again the boxes an undone paste had added; the paste's step
    // again, for undo. `also`, when given, names the boxes built again by
    // their new ids too; `carried`, when given, holds by the ids of the
    // boxes kept (and those they hold) the run states and breakpoints the
    // boxes built again take.
    // `renamedEnds`, when given, gets the ids the link ends and parameters
    // of the kept boxes have in those built again.
    Kept PutBackAdded(const SchematicHistoryParts& parts, const Kept& kept, Kept* also = nullptr,
                      const std::unordered_map<QZ_ID, LiveBox>* carried = nullptr,
                      std::unordered_map<QZ_ID, QZ_ID>* renamedEnds = nullptr);
    // The record of a move of the selection's boxes in `script`, or of the
    // two boxes the link in progress `link` joins, or of the boxes holding
    // what a gesture inside them works on (false, and nothing kept, when the
    // gesture may change more than those boxes).
    bool KeepMove(const SchematicHistoryParts& parts, QzBehavior* script, Kept& kept, SchematicGesture gesture,
                  VNode* link) const;
    // The record of a move, told that the edit committed: only the places
    // when the boxes changed nothing else; false when the boxes cannot be
    // put back as they were (no step then).
    static bool SettleMove(Kept& kept);
    // The ties of the parameters `own` of `kept`'s boxes with those outside
    // them, other than a drawn link of `drawn` (by its ends): a walk of the
    // composition's parameters.
    static void NoteOutsideTies(Kept& kept, const std::unordered_set<QZ_ID>& own,
                                const std::set<std::pair<QZ_ID, QZ_ID>>& drawn);
    // The ties noted with `kept`, made again with the boxes built again,
    // whose parameters have the ids `renamedEnds` gives.
    static void TieAgain(const Kept& kept, const std::unordered_map<QZ_ID, QZ_ID>& renamedEnds);
    // Undo of a move: the boxes back where they stood, or the kept ones
    // built again; what it replaced, for redo.
    Kept RestoreMove(const SchematicHistoryParts& parts, const Kept& kept);
    int Apply(const SchematicHistoryParts& parts, CUIKVectorWindow* window, std::deque<Step>& from,
              std::deque<Step>& to, std::deque<std::uint64_t>& fromStamps, std::deque<std::uint64_t>& toStamps);
    // A deleted script comes back as a new engine object (the engine gives
    // no object an id of its choosing): kept steps naming it follow it, and
    // so do the parameters whose value names it.
    void Rename(QZ_ID from, QZ_ID to);
    // The behaviors and link ends `kept` named now have the ids of those
    // drawn from its copy in `script`: every step, and `replaced`, names
    // them so.
    void RenameBehaviors(const Kept& kept, QzBehavior* script, Kept& replaced);
    // Every step, and `also` when given, names the behaviors and link ends
    // of the maps by their new ids.
    void Follow(const std::unordered_map<QZ_ID, QZ_ID>& renamed, const std::unordered_map<QZ_ID, QZ_ID>& renamedEnds,
                Kept* also);
    // A script that comes back as a new object joins the scenes that held
    // the deleted one, with the flags it had there.
    static void RejoinScenes(QzBehavior* script, const std::vector<SceneEntry>& scenes);
    // `step` goes on the undo list and the redo steps go.
    void Push(Step step);
    void DropPending();
    static void Destroy(Step& step);
    static void Destroy(SchematicKeptBoxes& boxes);
    static void Destroy(std::deque<Step>& steps);

    std::deque<Step> undo_;
    std::deque<Step> redo_;
    // The stamps of the steps, in the same order.
    std::deque<std::uint64_t> undoStamps_;
    std::deque<std::uint64_t> redoStamps_;
    Step pending_;
    // The UI ids of the boxes marked as dropped while the composition ran,
    // read at a gesture's press for the copies made after it.
    std::vector<std::int32_t> pendingDropped_;
    // The pending step is a paste's, not told yet what the paste added.
    bool awaitingAdded_ = false;
    // The UI id of the node the gesture's press was on (0: none).
    int pendingPicked_ = 0;
};
