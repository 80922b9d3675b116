// The kinds of step the schematic's undo history keeps, one type each. A
// step is about one script: it keeps what an edit may change of it, and
// putting it back (for undo, or for redo) gives the step of the other
// direction, what it replaced. One undo step of the history is a list of
// them, one per script the edit touched.
//
//   ScriptCopyStep  the whole script, copied (any command or gesture)
//   AdditionStep    what a paste of behaviors added to a script
//   BoxesStep       boxes of one script kept apart (a deletion of them, or
//                   the redo of an undone paste)
//   MoveStep        boxes a gesture moved, resized or linked: where they
//                   stood, and the boxes themselves when it changed more
//
// A step keeps engine objects by id and drawn nodes by UI id, never by
// pointer: both outlive the step or are made again by other steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"
#include "SchematicHistoryGraph.h"
#include "schematic/editor/history/SchematicHistory.h"

class DebuggingToolsWindowBase;
class QzBehavior;
class VNode;
struct SchematicKeptBoxes;

namespace schematic_history {

using IdMap = std::unordered_map<QZ_ID, QZ_ID>;

class Step;
using StepPtr = std::unique_ptr<Step>;

// What a step asks of the history while it is put back: the other kept
// steps follow the objects it makes again.
class KeptSteps {
public:
    // Every kept step, and `also` when given, names the behaviors and link
    // ends of the maps by their new ids.
    virtual void Follow(const IdMap& renamed, const IdMap& renamedEnds, Step* also) = 0;
    // A deleted script came back as a new engine object (the engine gives
    // no object an id of its choosing): kept steps naming it follow it, and
    // so do the parameters whose value names it.
    virtual void RenameScript(QZ_ID from, QZ_ID to) = 0;

protected:
    ~KeptSteps() = default;
};

// What a step works with while it is put back.
struct StepContext {
    const SchematicHistoryParts& parts;
    KeptSteps& steps;
};

// A drawn link named by the engine objects at its two ends: a copy of the
// script draws its links anew, between the copies of those ends.
struct LinkEnds {
    QZ_ID source = 0;
    QZ_ID destination = 0;
    bool operator==(const LinkEnds& o) const { return source == o.source && destination == o.destination; }
};

// One script's part of an undo step: the script's owner and id, and the
// drawn height of its band.
class Step {
public:
    virtual ~Step() = default;
    // Puts back what the step keeps; what that replaced, as the step of the
    // other direction (null when there is nothing to put back then).
    virtual StepPtr PutBack(const StepContext& c) = 0;
    // Told that the edit committed: false when the step cannot put back
    // what the edit changed (it is dropped then).
    virtual bool Settle() { return true; }
    // The engine copies it keeps are deleted: the step is dropped.
    virtual void Discard() {}
    // The behaviors and link ends it names, by their new ids.
    virtual void Follow(const IdMap& /*renamed*/, const IdMap& /*renamedEnds*/) {}

    QZ_ID owner = 0;
    QZ_ID script = 0;
    float height = 0.0f;
};

// A connection between a parameter of the script, named by its place in
// the script's parameters in a fixed order (the copy has the same places),
// and an object outside the script.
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

// The whole script as it was: a detached engine copy carrying the drawn
// graph in its interface chunk, with what a copy drops (the connections of
// its parameters with objects outside it, the boxes marked as dropped while
// the composition ran, the scenes that held it).
// Put back, the copy's graph goes into the live script, which stays the
// same engine object under the same id; the script as it was then is the
// step of the other direction. Without a copy (`copy` 0: the script did not
// exist then) the live script is deleted; without a live script (one the
// edit deleted whole) the copy comes back as a new object that takes the
// deleted one's place in its scenes and in the parameters naming it.
class ScriptCopyStep : public Step {
public:
    // The copy of `script` now; `dropped`: the UI ids of the boxes marked as
    // dropped while the composition ran.
    static std::unique_ptr<ScriptCopyStep> Take(const std::vector<std::int32_t>& dropped, QzBehavior* script);
    // A script another editor made: undo deletes it, redo brings it back.
    static std::unique_ptr<ScriptCopyStep> Made(QzBehavior* script);

    StepPtr PutBack(const StepContext& c) override;
    void Discard() override;
    void Follow(const IdMap& renamed, const IdMap& renamedEnds) override;

    // A scene that held the script, and the script's flags in it.
    struct SceneEntry {
        QZ_ID scene = 0;
        std::uint32_t flags = 0;
    };

    QZ_ID copy = 0;
    std::vector<Connection> connections;
    // The places (in the script's behaviors in a fixed order) of the boxes
    // drawn as dropped while the composition ran.
    std::vector<std::size_t> droppedWhilePlaying;
    std::vector<SceneEntry> scenes;
    // The script's behaviors when it was kept, in the order its copy
    // repeats: the copy's behavior at a place stands for the one here.
    std::vector<QZ_ID> behaviors;
    // The ends a link can have (the inputs and outputs of the script and
    // its behaviors, its parameters), in the same way, and the links that
    // carried a breakpoint then, by their ends.
    std::vector<QZ_ID> ends;
    std::vector<LinkEnds> linkBreakpoints;

private:
    // Into the live script, emptied, the copy's graph; the copy is deleted.
    void PutBackInto(const StepContext& c, QzBehavior* live, QzBehavior* copyObject);
    // The script comes back as a new object, or goes.
    StepPtr Replace(const StepContext& c, QzBehavior* live, QzBehavior* copyObject,
                    const std::vector<std::int32_t>& dropped);
    // The behaviors and link ends the step named now have the ids of those
    // drawn from its copy in `live`: every step, and `replaced`, names them
    // so.
    void RenameBehaviors(const StepContext& c, QzBehavior* live, Step& replaced) const;
};

// What a paste of behaviors added to a script: their places among its
// sub-behaviors. Put back (undo), those behaviors are deleted and the band
// gets its height again; the boxes that went, kept apart (a BoxesStep), are
// the redo, which costs in proportion to what the paste added.
class AdditionStep : public Step {
public:
    StepPtr PutBack(const StepContext& c) override;

    std::vector<std::size_t> added;
};

// A box of the live script that a restore takes away: its behavior, the
// author's breakpoint on it and its run state, which the box drawn again in
// its place takes.
struct CarriedBox {
    QZ_ID behavior = 0;
    bool breakpoint = false;
    RunState run;
};
using CarriedBoxes = std::unordered_map<QZ_ID, CarriedBox>;

// Boxes of one script kept apart (copies with their drawn graphs, their
// places and the links among them and to the boxes that stayed), with their
// places in the script's behaviors, drawing and list of links. Put back,
// they are built again into the script and given back those places; the
// other direction is an AdditionStep naming them.
class BoxesStep : public Step {
public:
    // The drawn boxes of the selection (or `chosen`) when they can be kept
    // alone: boxes of one script whose every tie to the rest is a link
    // drawn pin to pin to a box of that script, or from its start; none
    // otherwise.
    // `outsideReaders`: with the walk of the composition's parameters for
    // those reading the boxes' through no drawn link. `inner`: links drawn
    // inside one of the boxes (which its copy keeps) are taken as theirs.
    static std::vector<VNode*> KeptAlone(const SchematicHistoryParts& parts, VNode* picked, bool outsideReaders = true,
                                         const std::vector<VNode*>* chosen = nullptr, bool inner = false);
    // `boxes` kept apart, with their names, the breakpoints of their links
    // and (`withPlaces`) their places.
    void Keep(const SchematicHistoryParts& parts, const std::vector<VNode*>& boxes, bool withPlaces = true,
              bool inner = false);

    StepPtr PutBack(const StepContext& c) override;
    void Discard() override;
    void Follow(const IdMap& renamed, const IdMap& renamedEnds) override;

    std::shared_ptr<SchematicKeptBoxes> boxes;
    // The behaviors and link ends of the boxes, box after box, in the order
    // a copy repeats: those built again replace them.
    std::vector<QZ_ID> behaviors;
    std::vector<QZ_ID> ends;
    // For each kept box, how many of `behaviors` and of `ends` are its, its
    // place in the script's behaviors and among the script's drawn children
    // (SIZE_MAX: none noted).
    std::vector<std::pair<std::size_t, std::size_t>> boxCounts;
    std::vector<std::size_t> places;
    std::vector<std::size_t> childPlaces;
    // The activation links of the kept boxes, by their ends, with their
    // places in the script's list of links.
    std::vector<std::pair<LinkEnds, std::size_t>> linkPlaces;
    // The links among the boxes that carried a breakpoint, by their ends.
    std::vector<LinkEnds> boxLinkBreakpoints;

protected:
    // The places of the boxes, as they stand now, in the script's
    // behaviors, links and drawn children.
    void NotePlaces();
    // Builds the boxes again; the paste's step that names them, for undo.
    // `also`, when given, names the boxes built again by their new ids too;
    // `carried`, when given, holds by the ids of the boxes kept (and those
    // they hold) the run states and breakpoints the boxes built again
    // take; `renamedEnds`, when given, gets the ids the link ends and
    // parameters of the kept boxes have in those built again.
    StepPtr BuildAgain(const StepContext& c, Step* also = nullptr, const CarriedBoxes* carried = nullptr,
                       IdMap* renamedEnds = nullptr);
};

// Boxes of one script a gesture moved (the selection's), resized (the one
// under the press), linked (the two a link drawn between them joins) or
// worked inside (a box nested in one, a pin): where each stood, and, kept
// apart as a BoxesStep keeps them, the boxes themselves. When the gesture
// changed nothing but where they stand, the step keeps only their places
// and puts each back where it stood (the other direction: where they stood
// then). Otherwise undo takes those boxes away wherever they went and
// builds the kept ones again, tied again to the parameters outside that
// read theirs through no drawn link; the script as the gesture left it,
// copied whole, is the redo.
class MoveStep : public BoxesStep {
public:
    // The step of the boxes a gesture on `picked` works on in `script`, or
    // null when the gesture may change more than those boxes. `link`: the
    // link in progress, for a link gesture.
    static std::unique_ptr<MoveStep> Keep(const SchematicHistoryParts& parts, QzBehavior* script, VNode* picked,
                                          SchematicGesture gesture, VNode* link);

    StepPtr PutBack(const StepContext& c) override;
    // Only the places when the boxes changed nothing else; false when the
    // boxes cannot be put back as they were.
    bool Settle() override;
    void Follow(const IdMap& renamed, const IdMap& renamedEnds) override;

    // A box the gesture took: its behavior, where it stood in its script,
    // and what tells whether the gesture changed more than that (its drawn
    // size and whether it was minimized, its drawn links and parameters).
    struct BoxAt {
        QZ_ID behavior = 0;
        float x = 0.0f, y = 0.0f;
        float width = 0.0f, height = 0.0f;
        int minimized = 0;
        std::size_t links = 0;
        int parameters = 0;
    };
    // A tie of a parameter of the boxes (`own`) with one outside them: an
    // input that reads it or shares its source (`shared`), or an output
    // that pushes to it, whose destinations then were `destinations`.
    struct BoxTie {
        QZ_ID own = 0;
        QZ_ID outside = 0;
        bool shared = false;
        bool pushes = false;
        std::vector<QZ_ID> destinations;
    };

    std::vector<BoxAt> moves;
    // The gesture has not told yet what it changed.
    bool open = false;
    // The gesture worked inside the boxes: where they stand does not tell
    // what it changed.
    bool inside = false;
    // The parameters outside the boxes that read theirs through no drawn
    // link (or push to them), noted when the gesture commits.
    std::vector<BoxTie> ties;
    // The UI ids of the boxes' drawn links when the gesture began, sorted.
    std::vector<int> linksThen;
    // The script's behaviors and links then.
    std::pair<int, int> counts{0, 0};

private:
    // The ties of the parameters `own` of the boxes with those outside
    // them, other than a drawn link of `drawn` (by its ends).
    void NoteOutsideTies(const std::unordered_set<QZ_ID>& own, const std::set<std::pair<QZ_ID, QZ_ID>>& drawn);
    // The ties made again with the boxes built again, whose parameters have
    // the ids `renamedEnds` gives.
    void TieAgain(const IdMap& renamedEnds) const;
    // Each box back where it stood; where they stand now, for redo.
    StepPtr PutPlacesBack(QzBehavior* live);
    // The boxes as they are, with the links and ties that stay, for the
    // kept ones to replace; false when they changed beyond that.
    bool KeepWhole();
};

// The kept boxes' engine copies deleted.
void DiscardBoxes(SchematicKeptBoxes& boxes);

}  // namespace schematic_history
