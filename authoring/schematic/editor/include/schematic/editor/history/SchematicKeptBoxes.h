// Boxes of one script kept apart to be built again where they were, as an
// undo step keeps the boxes an edit takes away, and what keeps and builds
// them: the copy and paste does it (the edit on the floor above the history),
// keeping them as a copy keeps what it copies.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"
#include "schematic/model/VGeometry.h"

class CUIKVectorWindow;
class QzBehavior;
class VNode;

// A copied link: its kind, its two ends (the engine ids of the elements, or
// -1 and the engine id of a local parameter end), what they map to in a
// paste, the kinds and indexes of the pins, its control points and delay.
struct SchematicCopiedLink {
    std::int32_t type = 0;
    std::int32_t sourceElement = 0;
    std::int32_t destinationElement = 0;
    std::int32_t mappedSourceElement = 0;
    std::int32_t mappedDestinationElement = 0;
    std::int32_t sourceType = 0;
    std::int32_t destinationType = 0;
    std::int32_t sourceEnd = 0;
    std::int32_t destinationEnd = 0;
    std::int32_t mappedSourceEnd = 0;
    std::int32_t mappedDestinationEnd = 0;
    std::int32_t sourceIndex = 0;
    std::int32_t destinationIndex = 0;
    std::vector<VPointF> points;
    std::int32_t delay = -1;
};

// Boxes of one script kept to be put back where they were, apart from the
// clipboard: for each, an engine copy carrying its drawn graph and the
// engine id of the behavior it was kept from, with its place in the
// script; and their links, among them and to the boxes of the script that
// stayed. The copies are the keeper's to delete.
struct SchematicKeptBoxes {
    std::vector<std::pair<QZ_ID, QZ_ID>> items;
    std::vector<VPointF> places;
    // Whether each box was open.
    std::vector<bool> open;
    std::vector<SchematicCopiedLink> links;
};

class SchematicBoxKeeper {
public:
    // The boxes (drawn behaviors of one script) and their links (among them
    // and to what stays beside them). `inner`: a link drawn inside one of
    // the boxes goes with the box's copy, not among the links kept.
    virtual SchematicKeptBoxes KeepBoxes(CUIKVectorWindow* window, const std::vector<VNode*>& boxes, bool inner) = 0;
    // The kept boxes built again into the drawn script `scriptNode`, each at
    // its place, and their links (to the boxes built again or to those that
    // stayed, under the ids they have now): the behaviors made, in the kept
    // order (null where one could not be made). Nothing is selected
    // afterwards. The kept copies become the boxes built: `kept` no longer
    // holds them.
    virtual std::vector<QzBehavior*> PutBoxesBack(CUIKVectorWindow* window, SchematicKeptBoxes& kept,
                                                  VNode* scriptNode) = 0;

protected:
    ~SchematicBoxKeeper() = default;
};
