/*
 * Creates schematic elements from type codes and wraps each in a new node with the factory's grid.
 * CreateElement does the work: it hands out the next local id and files the node under its plane,
 * links apart from other elements. The view-based calls only find the plane through the current
 * view's record.
 */
#include "schematic/model/VElementFactory.h"

#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VGraphLists.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"

namespace {

// Shared by all factories, so ids run on across them until RestartLocalIds.
int theNextLocalId = 1;

VObject* NewElement(int type, int id) {
    switch (type) {
    case VT_COMPOSITE:
        return new VComposite(id);
    case VT_RECTANGLE:
        return new VRectangle(id);
    case VT_CIRCLE:
        return new VCircle(id);
    case VT_TRIANGLE:
        return new VTriangle(id);
    case VT_SHAPE:
        return new VShape(id);
    case VT_TEXT:
        return new VText(id);
    case VT_BITMAPSHAPE:
        return new VBitmapShape(id);
    case VT_BEHAVIOR:
        return new VBehavior(id);
    case VT_FILLEDRECT:
        return new VFilledRect(id);
    case VT_LINK:
        return new VLink(id);
    case VT_PARAMOP:
        return new VParamOp(id);
    case VT_SCRIPT:
        return new VScript(id);
    case VT_STARTER:
        return new VStarter(id);
    case VT_COMMENT:
        return new VComment(id);
    case VT_BEHAVIORINPUT:
    case VT_BEHAVIOROUTPUT:
    case VT_BEHAVIORIO: {
        VObject* io = new VBehaviorIO(id);
        // One class serves three codes, so the exact one is set after construction.
        io->SetType(type);
        return io;
    }
    case VT_PARAMIN:
        return new VParamIn(id);
    case VT_PARAMOUT:
        return new VParamOut(id);
    case VT_PARAMLOCAL:
        return new VParamLocal(id);
    default:
        return nullptr;
    }
}

}  // namespace

int VElementFactory::NextLocalId() { return theNextLocalId; }

void VElementFactory::RestartLocalIds() { theNextLocalId = 1; }

VNode* VElementFactory::CreateElement(int type, int plane) {
    VObject* e = NewElement(type, theNextLocalId);
    // An unknown type leaves before the counter moves, so it uses up no id.
    if (!e) return nullptr;
    ++theNextLocalId;
    auto* node = new VNode();
    node->SetGrid(grid_);
    node->SetObject(e);
    e->SetGraph(plane);
    (type == VT_LINK ? planes_.MadeLinks(plane) : planes_.MadeElements(plane)).AddTail(node);
    return node;
}

VNode* VElementFactory::CreateObject(int type) {
    VViewRecord* r = views_.Find(views_.Current());
    if (!views_.Current() || !r) return nullptr;
    return CreateElement(type, r->plane);
}

VNode* VElementFactory::CreateObjectInGraph(int type, VGraphWindow* view) {
    // The given view stays current after the call, so later CreateObject calls use its plane too.
    if (view) views_.SetCurrent(view);
    if (VViewRecord* r = views_.Find(views_.Current())) return CreateElement(type, r->plane);
    return CreateObject(type);
}
