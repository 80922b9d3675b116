// What the schematic's undo history reads and writes of a script: its
// engine graph (behaviors, parameters, the ends its links can have, in an
// order a copy of the script repeats, so that a place in one names the same
// thing in the other), the connections of its parameters with objects
// outside it, and its drawing (links, boxes, heights). The step types
// (SchematicSteps.h) keep and put back scripts with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"

class CUIKList;
class QzBehavior;
class QzObject;
class QzParameterIn;
class QzParameterOut;
class SchematicBoxMaker;
class VLink;
class VNode;

namespace schematic_history {

// The engine behavior of the script `node` is drawn in (a link's by its
// ends); null when its graph is hidden or it lies in no script.
QzBehavior* ScriptBehaviorOf(VNode* node);
// The live behavior of that id; null when there is none.
QzBehavior* BehaviorOfId(QZ_ID id);
QzParameterIn* AsInput(QzObject* o);
QzParameterOut* AsOutput(QzObject* o);

// The parameters of a script and of everything in it, in an order that a
// copy of the script repeats: the same place names the same parameter.
struct Parameters {
    std::vector<QzObject*> list;
    std::unordered_map<QZ_ID, std::size_t> place;

    explicit Parameters(QzBehavior* script) { Collect(script); }
    bool Holds(QZ_ID id) const { return place.count(id) != 0; }

private:
    void Add(QzObject* o);
    void Collect(QzBehavior* b);
};

// The behaviors of a script, each after the one holding it, in an order
// that a copy of the script repeats.
void CollectBehaviors(QzBehavior* b, std::vector<QzBehavior*>& out);
// The engine objects a drawn link of the script can end on: the inputs and
// outputs of the script and of its behaviors, then its parameters, in an
// order a copy of the script repeats.
std::vector<QZ_ID> LinkEndsOf(QzBehavior* script);
// The ids of a box's behaviors (the box, then those it holds) and of the
// ends a link can have in it, in the order a copy of the box repeats.
void NamesOfBox(QzBehavior* box, std::vector<QZ_ID>& behaviors, std::vector<QZ_ID>& ends);
// The drawn links of the script: those of its band and of each box.
std::vector<VLink*> DrawnLinksOf(QzBehavior* script, std::vector<VNode*>* nodes = nullptr);
// A link end on a local parameter or a shortcut box: a kept record of boxes
// does not make such a link again.
bool IsLocalEndType(int type);
// The drawn links of `boxes` (each once), with their nodes.
std::vector<std::pair<VNode*, VLink*>> LinksOfBoxes(const std::vector<VNode*>& boxes);
// The drawn boxes `boxes` and those nested in them, each after the one
// holding it.
std::vector<VNode*> BoxesWithin(const std::vector<VNode*>& boxes);
// The box `box` holds a shortcut (whose source may lie outside it), or one
// of its parameters is shown by shortcuts: a copy of the box does not keep
// what joins them.
bool ShowsShortcuts(VNode* box);
// How the view's list of boxes dropped while the composition ran names one.
void* ListEntry(VNode* node);
// Every live object of a parameter class, the script's own included.
std::vector<QzObject*> AllOfClass(QZ_CLASSID cid);
// No parameter outside `own` reads from, shares the source of or pushes to
// one of `own`, other than by a drawn link of `drawn` (by its ends): a walk
// of every parameter of the composition.
bool OutsideReadsDrawn(const std::unordered_set<QZ_ID>& own, const std::set<std::pair<QZ_ID, QZ_ID>>& drawn);
// Every parameter whose value names the behavior `from` names `to`.
void RenameInValues(QZ_ID from, QZ_ID to);
void AddDestinationOnce(QzParameterOut* from, QzParameterOut* to);
// The graph's reader rounds a band up to the height its contents need, and
// a band new in the column is drawn lower than that: a band brought back
// is given the height it had when it was kept.
void KeepHeight(QzBehavior* script, float height);
// The script's empty shell: what it held is deleted, the script object
// itself (its id, owner and scenes) stays.
void EmptyGraph(QzBehavior* script);
// A behavior's inputs and outputs parameters, counted.
int ParameterCount(QzBehavior* b);

// The UI ids of the boxes the view marks as dropped while the composition
// ran (few: only what an author drops while it runs), sorted.
std::vector<std::int32_t> DroppedIds(CUIKList& marked);
// The places, among the behaviors of `script`, of those so marked.
std::vector<std::size_t> DroppedWhilePlaying(const std::vector<std::int32_t>& dropped, QzBehavior* script);
// The same marks given to a script drawn again.
void MarkDroppedWhilePlaying(SchematicBoxMaker& creation, QzBehavior* script, const std::vector<std::size_t>& places);

// What a behavior is doing in the play: its active flag and which of its
// inputs and outputs are active. It belongs to the play, not to the edit an
// undo or a redo puts back.
struct RunState {
    std::uint32_t active = 0;
    std::vector<int> inputs, outputs;
};
RunState RunStateOf(QzBehavior* b);
void ApplyRunState(QzBehavior* b, const RunState& state);

// The id `id` has now by `renamed`; itself when it was not renamed.
QZ_ID Renamed(const std::unordered_map<QZ_ID, QZ_ID>& renamed, QZ_ID id);

}  // namespace schematic_history
