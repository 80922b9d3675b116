// The breakpoint record.
#include "schematic/editor/debugger/Breakpoint.h"

#include <cstring>

#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VTypes.h"

// Ties a breakpoint record to the mark on its schematic element: destroying a record that has an
// element id clears the mark. A copy that must not do so has to call ForgetElement first.
// CompareBreakpoints gives the table its order by kind, then by label.
Breakpoint::~Breakpoint() {
    if (elementId) {
        VNode* node = GetSchematicNode(static_cast<int>(elementId));
        if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) {
            static_cast<VBehaviorContainer*>(node->GetObject())->ClearBreakpoint();
        } else if (IsVNodeKindOf(node, VT_LINK)) {
            if (auto* link = dynamic_cast<VLink*>(node->GetObject())) link->RemoveBreakpoint();
        } else if (IsVNodeKindOf(node, VT_PARAM)) {
            static_cast<VParam*>(node->GetObject())->ClearBreakpoint();
        }
    }
}

// With the id at 0 the destructor leaves the element alone; the label is kept.
void Breakpoint::ForgetElement() {
    elementId = 0;
    kind = BREAKPOINT_UNIDENTIFIED;
    messageType = 0;
    reached = 0;
    objectId = 0;
    reported = 0;
}

namespace {

int KindRank(std::int32_t kind) {
    switch (kind) {
    case BREAKPOINT_BEHAVIOR:
        return 0;
    case BREAKPOINT_LINK:
        return 1;
    case BREAKPOINT_PARAMETER:
        return 2;
    case BREAKPOINT_MESSAGE:
        return 3;
    default:
        return 4;
    }
}

}  // namespace

int CompareBreakpoints(const void* a, const void* b) {
    const Breakpoint* x = *static_cast<Breakpoint* const*>(a);
    const Breakpoint* y = *static_cast<Breakpoint* const*>(b);
    // Null entries sort last: a null x against a real y gives 1 - 0 = 1.
    if (!x || !y) return (x ? 0 : 1) - (y ? 0 : 1);
    // Kinds follow KindRank, not their enum values, so behaviors come first and unidentified
    // records last.
    if (x->kind != y->kind) return KindRank(x->kind) - KindRank(y->kind);
    return std::strcmp(x->label.c_str(), y->label.c_str()) > 0 ? 1 : -1;
}
