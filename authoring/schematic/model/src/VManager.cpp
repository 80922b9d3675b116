/*
 * Keeps a schematic's nodes in two sets of lists keyed by plane, one for elements and one for
 * links, and finds, adds, deletes and clears them. AddObject takes a reference for the list, and
 * the deleting methods give it back after taking the node out. Each registered view has a record
 * with its plane, origin, zoom and visible area. The coordinate methods start from that record,
 * and a null view stands for the current one. Containment questions are turned into search
 * settings and passed to picking_, which must also forget a node before that node is released.
 */
#include "schematic/model/VManager.h"

#include <algorithm>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "VGraphWalks.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEditor.h"

using vgraph::Mapped;
using vgraph::NodeAt;

namespace {

// Null until a query is set; until then IsVManagerAtResetState answers 1.
VResetStateQuery theResetQuery = nullptr;

// The managers alive. The table of graph nodes is the process's: one
// manager clearing its graphs clears it only when no other still lists
// nodes, which the table would otherwise destroy under it.
std::vector<VManager*>& LiveManagers() {
    static std::vector<VManager*> managers;
    return managers;
}

// A plane can have a list with nothing in it, so it is the count that decides, not the presence of
// a list. A null list counts as empty.
bool ListsNodes(VPlaneLists& planes) {
    for (auto* lists : {&planes.ElementLists(), &planes.LinkLists()})
        for (auto& [plane, list] : *lists)
            if (list && list->GetCount() > 0) return true;
    return false;
}

}  // namespace

void SetVManagerResetStateQuery(VResetStateQuery query) { theResetQuery = query; }

int IsVManagerAtResetState() { return theResetQuery ? theResetQuery() : 1; }

// The manager enters the live list here and leaves it in the destructor, so that ClearAll in one
// manager can look at the lists of the others.
VManager::VManager() : CUIKObject(nullptr), grid_(new VGrid()) {
    SetClassID(VT_MANAGER);
    LiveManagers().push_back(this);
    grid_->SetSpacing(GetUnitX(), GetUnitY());
    grid_->SetColor(GetUIColor(1));
    grid_->SetSnapping(1);
}

VManager::~VManager() {
    // Struck off before its lists are taken down, so that a ClearAll in another manager no longer
    // looks into them.
    std::vector<VManager*>& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The graph goes with its view; the composition stays as it is. Its
    // links forget their engine objects first: a link's end undoes its
    // engine link through the node that owns it, which the elements below
    // take with them.
    for (auto& [plane, list] : planes_.LinkLists())
        for (list->Rewind(); !list->IsAtEnd(); list->Next())
            if (auto* n = static_cast<VNode*>(list->GetCurrent()); n && n->GetObject())
                static_cast<VLink*>(n->GetObject())->ResetEndpointData();
    for (auto& [plane, list] : planes_.ElementLists()) {
        for (list->Rewind(); !list->IsAtEnd(); list->Next()) {
            auto* n = static_cast<VNode*>(list->GetCurrent());
            if (!n) continue;
            // An element whose owner still has a node is only reported; its node is released all
            // the same.
            if (n->GetParentObjectNode()) UIMessageBox("Warning : Zelk may cause a fatal error", nullptr, MB_OK);
            n->Release();
        }
        delete list;
    }
    for (auto& [plane, list] : planes_.LinkLists()) {
        for (list->Rewind(); !list->IsAtEnd(); list->Next())
            if (auto* n = static_cast<VNode*>(list->GetCurrent())) n->Release();
        delete list;
    }
    // The maps still hold the pointers of the lists just deleted, so they are emptied before
    // anything can reach through them.
    planes_.ElementLists().clear();
    planes_.LinkLists().clear();
    delete grid_;
}

int VManager::Release() { return CUIKObject::Release(); }

// ---------------------------------------------------------------- views

int VManager::AddGraph(VGraphWindow* view) { return views_.Add(view); }

int VManager::RemoveGraph(VGraphWindow* view) { return views_.Remove(view); }

// The plane must exist and the view must be registered already. Unlike GetGraphPlane, this does
// not make the view current.
int VManager::SetGraphPlane(int plane, VGraphWindow* view) {
    if (!view || !planes_.HasPlane(plane)) return AppError::BadArgument;
    ViewRecord* r = GetViewRecord(view);
    if (!r) return AppError::ViewNotRegistered;
    r->plane = plane;
    return 0;
}

// A view passed in becomes the current one, so this getter changes what later calls with a null
// view refer to. The answer 0 means either plane 0 or that the view has no record.
int VManager::GetGraphPlane(VGraphWindow* view) {
    if (view) views_.SetCurrent(view);
    ViewRecord* r = views_.Find(views_.Current());
    return r ? r->plane : 0;
}

VManager::ViewRecord* VManager::GetViewRecord(VGraphWindow* view) { return views_.Find(view); }

// ---------------------------------------------------------------- the lists

CUIKList* VManager::GetElementList(int plane) { return planes_.Elements(plane); }

CUIKList* VManager::GetLinkList(int plane) { return planes_.Links(plane); }

// The search depends on the current view: its plane is handed to ForPlanes, or -1 if it has no
// record. Each call of the lambda overwrites found, so the result is what the last plane tried
// gave.
VNode* VManager::FindObjectByID(int id) {
    ViewRecord* r = views_.Find(views_.Current());
    VNode* found = nullptr;
    vgraph::ForPlanes(r ? r->plane : -1, planes_.Lowest(), planes_.Highest(),
                      [&](int p) { return (found = FindObjectByIDInPlane(id, p)); });
    return found;
}

// Elements are looked through before links, so an element wins if both carry the id. The kind test
// also turns away null entries before GetID is called.
VNode* VManager::FindObjectByIDInPlane(int id, int plane) {
    for (CUIKList* l : {GetElementList(plane), GetLinkList(plane)}) {
        if (!l) continue;
        for (int i = 0; i < l->GetCount(); ++i) {
            VNode* n = NodeAt(l, i);
            if (IsVNodeKindOf(n, VT_OBJECT) && n->GetID() == id) return n;
        }
    }
    return nullptr;
}

VNode* VManager::FindObjectByName(std::string name) {
    ViewRecord* r = views_.Find(views_.Current());
    VNode* found = nullptr;
    vgraph::ForPlanes(r ? r->plane : -1, planes_.Lowest(), planes_.Highest(),
                      [&](int p) { return (found = FindObjectByNameInPlane(name, p)); });
    return found;
}

// Links are not searched. The name of a composite is tried first, then those of its parts, and
// only then the next listed element, so a part of an early composite comes before a later element
// with the same name.
VNode* VManager::FindObjectByNameInPlane(std::string name, int plane) {
    CUIKList* l = GetElementList(plane);
    if (!l) return nullptr;
    auto same = [&name](VNode* n) {
        // An element without a name gives null here and matches nothing, not even an empty search
        // name.
        const char* s = n && n->GetObject() ? n->GetObject()->GetName() : nullptr;
        return s && name == s;
    };
    for (int i = 0; i < l->GetCount(); ++i) {
        VNode* n = NodeAt(l, i);
        if (!n || !n->GetObject()) continue;
        if (same(n)) return n;
        if (IsVNodeKindOf(n, VT_COMPOSITE)) {
            CUIKList parts;
            static_cast<VComposite*>(n->GetObject())->GetChildrenOfType(&parts, VT_OBJECT);
            for (int k = 0; k < parts.GetCount(); ++k)
                if (same(NodeAt(&parts, k))) return NodeAt(&parts, k);
        }
    }
    return nullptr;
}

// The first node of the element in its graph's element list, from the
// list's first place or from the one after its current place.
VNode* VManager::FindNodeOfElementFrom(VObject* element, bool next) {
    if (!element) return nullptr;
    CUIKList* l = GetElementList(element->GetGraph());
    if (!l) return nullptr;
    // The search goes on from the list's own cursor, which the previous find left on its hit.
    // Whatever moves that cursor in between, as DeleteElement does on the same list, changes where
    // the next search starts.
    if (next)
        l->Next();
    else
        l->Rewind();
    for (; !l->IsAtEnd(); l->Next()) {
        auto* n = static_cast<VNode*>(l->GetCurrent());
        if (n && n->GetObject() == element) return n;
    }
    return nullptr;
}

VNode* VManager::FindNodeOfElement(VObject* element) { return FindNodeOfElementFrom(element, false); }

// Needs a FindNodeOfElement for the same element before it, since that sets the cursor this one
// steps on from.
VNode* VManager::FindNextNodeOfElement(VObject* element) { return FindNodeOfElementFrom(element, true); }

// ---------------------------------------------------------------- registering and deleting

int VManager::AddObject(VNode* node) {
    // Link nodes are refused because they belong in the link lists, where DeleteLink looks for
    // them.
    if (!node || !node->GetObject() || IsVNodeKindOf(node, VT_LINK)) return AppError::BadArgument;
    // The plane is taken from the element, and DeleteObject asks the element again to find the
    // list. Nothing here looks for an earlier entry, so a node must be added once only.
    planes_.MadeElements(node->GetObject()->GetGraph()).AddTail(node);
    // This reference is the list's own; whoever takes the node out of the list has to release it.
    node->AddRef();
    return 0;
}

int VManager::RemoveObject(VNode* node) { return DeleteObject(node); }

// Takes one node out of its plane's list and gives back the list's reference. A link goes to
// DeleteLink with both flags off, so its ends are not told and its endpoint data is not reset. A
// node without an element has no plane and gets PlaneOutOfRange.
int VManager::DeleteObject(VNode* node) {
    if (!node) return AppError::BadArgument;
    // Forgotten while the node still exists, because the release below may end it.
    picking_.Forget(node);
    if (IsVNodeKindOf(node, VT_LINK)) return DeleteLink(node, 0, 0);
    CUIKList* l = node->GetObject() ? GetElementList(node->GetObject()->GetGraph()) : nullptr;
    if (!l) return AppError::PlaneOutOfRange;
    // Each node is listed once: deleting the last of thousands pasted walks
    // no list from its start.
    if (!l->RemoveOnce(node)) return AppError::NotInList;
    node->Release();
    return 0;
}

// Finds the node by its element, trying the element list before the link list, and stops at the
// first match. Only that node goes: for a link, the control points and the ends are left alone,
// which DeleteLink would see to.
int VManager::DeleteElement(VObject* element) {
    if (!element) return AppError::BadArgument;
    CUIKList* el = GetElementList(element->GetGraph());
    CUIKList* ll = GetLinkList(element->GetGraph());
    if (!el && !ll) return AppError::PlaneOutOfRange;
    for (CUIKList* l : {el, ll}) {
        if (!l) continue;
        for (l->Rewind(); !l->IsAtEnd(); l->Next()) {
            auto* n = static_cast<VNode*>(l->GetCurrent());
            if (n && n->GetObject() == element) {
                // The entry is taken out under the cursor and the walk ends at once, so the
                // cursor's new place does not matter.
                l->RemoveCurrent();
                picking_.Forget(n);
                n->Release();
                return 0;
            }
        }
    }
    return AppError::NotInList;
}

// Takes a link and its control points out of the plane's lists. With detach, the nodes at both
// ends also drop the link from their own lists; with reset, the link forgets its endpoint data. A
// link that is not listed is refused before anything else changes.
int VManager::DeleteLink(VNode* linkNode, int detach, int reset) {
    if (!IsVNodeKindOf(linkNode, VT_LINK)) return AppError::BadArgument;
    auto* link = static_cast<VLink*>(linkNode->GetObject());
    int p = link->GetGraph();
    CUIKList* ll = GetLinkList(p);
    CUIKList* el = GetElementList(p);
    if (!ll) return AppError::PlaneOutOfRange;
    if (!ll->RemoveOnce(linkNode)) return AppError::NotInList;
    CUIKList points;
    link->GetControlPoints(&points);
    if (detach) {
        VNode* s = link->GetSource();
        // A starter keeps no list of links, so the link leaving it is dropped from the starter's
        // parent instead.
        if (IsVNodeKindOf(s, VT_STARTER)) s = s->GetParent();
        if (IsVNodeKindOf(s, VT_PARAMABLE)) static_cast<VParamAble*>(s->GetObject())->RemoveLink(linkNode);
        VNode* d = link->GetDestination();
        if (IsVNodeKindOf(d, VT_PARAMABLE)) static_cast<VParamAble*>(d->GetObject())->RemoveLink(linkNode);
    }
    if (el)
        for (points.Rewind(); !points.IsAtEnd(); points.Next()) {
            auto* c = static_cast<VNode*>(points.GetCurrent());
            // Only a point that was really in the list is released, since the reference given back
            // is the list's.
            if (el->RemoveOnce(c)) {
                picking_.Forget(c);
                c->Release();
            }
        }
    picking_.Forget(linkNode);
    // Has to come before the release, which may end the link along with its node.
    if (reset) link->ResetEndpointData();
    linkNode->Release();
    return 0;
}

// Deletes a link on behalf of one of its ends. Only the other end is told to drop it; the node
// passed in must take the link off its own list itself. A node at neither end is refused.
int VManager::DeleteLinkOfNode(VNode* node, VNode* linkNode) {
    if (!IsVNodeKindOf(linkNode, VT_LINK)) return AppError::BadArgument;
    auto* link = static_cast<VLink*>(linkNode->GetObject());
    VNode* other = nullptr;
    if (link->GetSource() == node)
        other = link->GetDestination();
    else if (link->GetDestination() == node)
        other = link->GetSource();
    else
        return AppError::BadArgument;
    // Any failure of DeleteLink comes back as NotInList, whatever its own code was.
    if (DeleteLink(linkNode, 0, 0)) return AppError::NotInList;
    if (IsVNodeKindOf(other, VT_PARAMABLE)) static_cast<VParamAble*>(other->GetObject())->RemoveLink(linkNode);
    return 0;
}

// The links are first copied into a list of this method's own. DeleteLink is called with detach
// on, which takes each link off the node's list, and a walk over that list would lose its place.
int VManager::DeleteLinksOf(VNode* node, int reset) {
    if (!IsVNodeKindOf(node, VT_PARAMABLE)) return AppError::BadArgument;
    CUIKList links;
    static_cast<VParamAble*>(node->GetObject())->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) DeleteLink(static_cast<VNode*>(links.GetCurrent()), 1, reset);
    return 0;
}

// Deletes the listed links of one plane together with their control points. The nodes at the ends
// are not told, so the caller has to see to their link lists.
int VManager::DeleteLinkNodes(CUIKList* list, int plane) {
    CUIKList* ll = GetLinkList(plane);
    CUIKList* el = GetElementList(plane);
    CUIKList points;
    if (list && ll)
        for (list->Rewind(); !list->IsAtEnd(); list->Next()) {
            auto* n = static_cast<VNode*>(list->GetCurrent());
            // A node not in this plane's link list is passed over untouched, with no reset and no
            // release.
            if (!ll->Remove(n)) continue;
            auto* link = static_cast<VLink*>(n->GetObject());
            link->GetControlPoints(&points);
            link->ResetEndpointData();
            n->Release();
        }
    if (el)
        for (points.Rewind(); !points.IsAtEnd(); points.Next())
            if (el->Remove(points.GetCurrent())) static_cast<VNode*>(points.GetCurrent())->Release();
    // The highlight is dropped as a whole instead of asking for each node whether it was the one.
    picking_.SetHighlightedNode(nullptr);
    return 0;
}

int VManager::HideAll() {
    for (auto& [p, l] : planes_.ElementLists())
        for (int i = 0; i < l->GetCount(); ++i)
            if (VNode* n = NodeAt(l, i)) n->SetVisible(false, true, nullptr);
    return 0;
}

// Empties and deletes the lists of all planes. With releaseNodes off, the lists go without giving
// back any node's reference. With it on, deleteEngineObjects decides whether the engine objects
// are deleted too or only unhooked from their elements.
int VManager::ClearAll(int releaseNodes, int deleteEngineObjects) {
    // The engine deletions go out from the editor of the window shown, which
    // then is not told of the objects its own clearing takes away.
    CUIKObject* sender = nullptr;
    if (views_.Current())
        if (CUIKView* owner = views_.Current()->GetOwnerView()) sender = owner->GetEditor();
    picking_.SetHighlightedNode(nullptr);
    for (auto& [p, l] : planes_.ElementLists()) {
        if (releaseNodes) {
            // The nodes move to a local list before the walk. If an engine deletion leads back to
            // this manager, it finds the plane's list empty and cannot disturb the loop or release
            // a node a second time.
            CUIKList copy;
            copy.Swap(l);
            for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
                auto* n = static_cast<VNode*>(copy.GetCurrent());
                if (!IsVNodeKindOf(n, VT_OBJECT)) continue;
                VObject* e = n->GetObject();
                if (deleteEngineObjects) {
                    if (QzObject* o = e->GetQzObject()) {
                        int script = IsVNodeKindOf(n, VT_SCRIPT);
                        DeleteEngineObjectByID(o->GetID(), sender, script, script);
                    }
                } else {
                    // The engine object stays, so the element has to let go of it before its node
                    // is released.
                    e->SetQzObject(nullptr);
                }
                n->Release();
            }
        }
        delete l;
    }
    for (auto& [p, l] : planes_.LinkLists()) {
        if (releaseNodes) {
            CUIKList copy;
            copy.Swap(l);
            for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
                auto* n = static_cast<VNode*>(copy.GetCurrent());
                if (!n) continue;
                // When engine objects are kept, the link forgets them first; otherwise its end
                // would undo the engine link that is to stay.
                if (!deleteEngineObjects && n->GetObject()) static_cast<VLink*>(n->GetObject())->ResetEndpointData();
                n->Release();
            }
        }
        delete l;
    }
    planes_.ElementLists().clear();
    planes_.LinkLists().clear();
    // Both counters belong to their classes and not to this manager.
    VElementFactory::RestartLocalIds();
    VBehavior::ResetUserBehaviorCounter();
    const std::vector<VManager*>& live = LiveManagers();
    // This manager's lists are already cleared here. If a second manager still lists one node, the
    // table stays; if all its lists are empty, the table is cleared.
    if (std::none_of(live.begin(), live.end(), [this](VManager* m) { return m != this && ListsNodes(m->planes_); }))
        TheObjectManager.ClearSecondTable();
    drawing_.ClearDrawingOrder();
    return 0;
}

// Ends the nodes through the process's table instead of releasing them one by one. Engine objects
// are not dealt with here; ClearAll is the one that deletes or unhooks them.
int VManager::ClearAllNodes() {
    picking_.SetHighlightedNode(nullptr);
    TheObjectManager.ClearSecondTable();
    for (auto& [p, l] : planes_.ElementLists()) {
        // The entries may point at nodes the table has already ended, so the list is emptied
        // without looking at any of them.
        l->RemoveAll();
        delete l;
    }
    for (auto& [p, l] : planes_.LinkLists()) {
        l->RemoveAll();
        delete l;
    }
    planes_.ElementLists().clear();
    planes_.LinkLists().clear();
    VElementFactory::RestartLocalIds();
    VBehavior::ResetUserBehaviorCounter();
    return 0;
}

// ---------------------------------------------------------------- drawing

int VManager::drawObject(VNode* node, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip) {
    // Goes through a list of one, so a single node is drawn by the same code as many.
    if (!IsVNodeKindOf(node, VT_OBJECT)) return AppError::BadArgument;
    CUIKList one;
    one.AddTail(node);
    return drawObjectList(&one, dc, view, drawInnerGraph, clip);
}

// Planes are drawn from the lowest up, so a higher one lands on top. The first error stops the
// drawing and is returned.
int VManager::DrawAllPlanes(CDC* dc, VGraphWindow* view) {
    for (int p = planes_.Lowest(); p <= planes_.Highest(); ++p)
        if (int r = DrawPlane(dc, p, view)) return r;
    return 0;
}

void VManager::ClearLinkDrawMarks(int plane) {
    if (CUIKList* l = GetLinkList(plane))
        for (int i = 0; i < l->GetCount(); ++i)
            if (VLinkElement* e = VLinkOf(NodeAt(l, i))) e->SetDrawnMark(false);
}

int VManager::UpdateAllDrawingOrders() {
    for (int p = planes_.Lowest(); p <= planes_.Highest(); ++p) UpdateDrawingOrder(p);
    return 0;
}

// ---------------------------------------------------------------- limits, grid

void VManager::SetOriginLimits(float lowX, float lowY, float extentX, float extentY) {
    // The new limit does not touch origins already stored; each view meets it the next time its
    // origin is set, zoomed or scrolled.
    lowestOrigin_ = VPointF(lowX, lowY);
    extent_ = VPointF(extentX, extentY);
}

// With snapping off the point comes back unchanged, so callers need not ask first. The same holds
// for SnapToGridCell.
VPointF VManager::SnapToGrid(const VPointF& p) { return grid_ && grid_->IsSnapping() ? grid_->SnapToNode(p) : p; }

VPointF VManager::SnapToGridCell(const VPointF& p) {
    return grid_ && grid_->IsSnapping() ? grid_->SnapToCellCenter(p, 1.0f) : p;
}

// ---------------------------------------------------------------- coordinates

void VManager::ClampOrigin(ViewRecord* r) {
    // Only the low side is bounded. Nothing here holds the origin back from running past extent_.
    r->origin.x = std::max(r->origin.x, lowestOrigin_.x);
    r->origin.y = std::max(r->origin.y, lowestOrigin_.y);
}

VPointF VManager::GetOrigin(VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    return r ? r->origin : VPointF();
}

float VManager::GetZoom(VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    return r ? r->zoom : 0.0f;
}

// Returns the origin really set, which the limit may have changed: with a lowest origin of (0, 0),
// asking for (-5, 3) gives (0, 3).
VPointF VManager::SetOrigin(const VPointF& origin, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return VPointF();
    r->origin = origin;
    ClampOrigin(r);
    return r->origin;
}

// Zooms about a point given in graph units, or about the middle of the client area if fixed is
// null. Returns the former zoom, -1 for a zoom that is not positive, and 0 if the view has no
// record.
float VManager::SetZoom(float zoom, const VPointF* fixed, VGraphWindow* view) {
    if (zoom <= 0.0f) return -1.0f;
    ViewRecord* r = Start(view, nullptr);
    if (!r) return 0.0f;
    float old = r->zoom;
    VPointF P;
    if (fixed) {
        P = *fixed;
    } else {
        // The middle in pixels becomes a graph point by way of the old zoom. A client area from 0
        // to 800 at zoom 2 and origin 100 gives 400 / 2 + 100 = 300.
        RECT c = views_.Current()->GetClientRect();
        P = VPointF(static_cast<float>((double(c.left) + c.right) * 0.5 / old + r->origin.x),
                    static_cast<float>((double(c.top) + c.bottom) * 0.5 / old + r->origin.y));
    }
    // The fixed point keeps its pixel: its distance to the origin scales by old / zoom.
    auto along = [&](float p, float o) { return static_cast<float>((double(p) - o) * old / zoom); };
    // Going from zoom 2 to 4 about 300 with origin 100, the distance 200 becomes 200 * 2 / 4 = 100
    // and the origin 200. The point was at pixel (300 - 100) * 2 = 400 and is still at (300 - 200)
    // * 4 = 400.
    r->origin = P - VPointF(along(P.x, r->origin.x), along(P.y, r->origin.y));
    // Here the fixed point can slip. Going from zoom 2 to 1 in the same case would put the origin
    // at -100; a lowest origin of 0 lifts it to 0, and the point shows at pixel 300 instead of
    // 400.
    ClampOrigin(r);
    r->zoom = zoom;
    return old;
}

// Zooms about a pixel of the window. A null viewPoint means pixel (0, 0), so the origin then stays
// where it is, apart from the limit.
float VManager::SetZoomAtViewPoint(float zoom, const POINT* viewPoint, VGraphWindow* view) {
    if (zoom <= 0.0f) return -1.0f;
    ViewRecord* r = Start(view, nullptr);
    if (!r) return 0.0f;
    POINT vp = viewPoint ? *viewPoint : POINT{0, 0};
    // Must be worked out before SetZoom, while the record still has the zoom under which the pixel
    // was picked.
    VPointF g = ScreenToGraph(vp, nullptr);
    return SetZoom(zoom, &g, nullptr);
}

// Takes an offset in graph units and returns how far the picture moves in pixels, counting only
// what the limit let through. At zoom 2 and origin x 10, an offset of -30 with a lowest origin of
// 0 stops at 0 and returns (10 - 0) * 2 = 20.
POINT VManager::ScrollBy(const VPointF& offset, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return POINT{0, 0};
    VPointF old = r->origin;
    r->origin += offset;
    ClampOrigin(r);
    return ((old - r->origin) * r->zoom).ToPoint();
}

int VManager::ScrollByXY(float dx, float dy, VGraphWindow* view) {
    ScrollBy(VPointF(dx, dy), view);
    return 0;
}

POINT VManager::ScrollByScreen(const POINT& offset, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return POINT{0, 0};
    // The offset turns from pixels into graph units. Null is enough for the view, as Start has
    // already settled which one is meant.
    return ScrollBy(VPointF(offset.x / r->zoom, offset.y / r->zoom), nullptr);
}

VPointF VManager::ScreenToGraph(const POINT& p, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return VPointF();
    VPointF g(static_cast<float>(p.x), static_cast<float>(p.y));
    // Dividing by the zoom comes before adding the origin, because the origin is in graph units.
    // At zoom 2 and origin 100, pixel 50 is 50 / 2 + 100 = 125, and GraphToScreen brings 125 back
    // to 50.
    g /= r->zoom;
    g += r->origin;
    return g;
}

POINT VManager::GraphToScreen(const VPointF& p, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return POINT{0, 0};
    // The result is in whole pixels, so going to the screen and back need not return the same
    // graph point.
    return ((p - r->origin) * r->zoom).ToPoint();
}

VRectF VManager::ScreenToGraphRectangle(const RECT& rc, VGraphWindow* view) {
    VPointF a = ScreenToGraph(POINT{rc.left, rc.top}, view);
    VPointF b = ScreenToGraph(POINT{rc.right, rc.bottom}, view);
    return VRectF(a.x, a.y, b.x, b.y);
}

RECT VManager::GraphToScreenRectangle(const VRectF& rc, VGraphWindow* view) {
    POINT a = GraphToScreen(VPointF(rc.left, rc.top), view);
    POINT b = GraphToScreen(VPointF(rc.right, rc.bottom), view);
    return RECT{a.x, a.y, b.x, b.y};
}

// Works out the area from the window's client rectangle and stores it in the view's record. The
// return value is only 0 or an error; the area itself is read with GetVisibleArea.
int VManager::GetVisibleRect(VGraphWindow* view, int withoutLeftColumn) {
    if (view) views_.SetCurrent(view);
    if (!views_.Current()) return AppError::BadArgument;
    ViewRecord* r = views_.Find(views_.Current());
    if (!r) return AppError::ViewNotRegistered;
    RECT c = views_.Current()->GetClientRect();
    // The column's width is in graph units, so it grows with the zoom before it is taken off the
    // pixel rectangle.
    if (withoutLeftColumn) c.left += static_cast<LONG>(kScriptLeftPartWidth * r->zoom);
    return ScreenToGraphRect(c.left, c.top, c.right, c.bottom, nullptr);
}

int VManager::ScreenToGraphRect(int left, int top, int right, int bottom, VGraphWindow* view) {
    if (view) views_.SetCurrent(view);
    if (!views_.Current()) return AppError::BadArgument;
    ViewRecord* r = views_.Find(views_.Current());
    if (!r) return AppError::ViewNotRegistered;
    // At zoom 2 and origin x 100, pixels 0 to 800 become 100 to 500. The stored area is a
    // snapshot: SetOrigin, SetZoom and ScrollBy do not renew it, so it has to be worked out again
    // after them.
    r->visibleArea = VRectF(left / r->zoom + r->origin.x, top / r->zoom + r->origin.y, right / r->zoom + r->origin.x,
                            bottom / r->zoom + r->origin.y);
    return 0;
}

int VManager::SetVisibleArea(const VRectF& area, VGraphWindow* view) {
    if (view) views_.SetCurrent(view);
    if (!views_.Current()) return AppError::BadArgument;
    ViewRecord* r = views_.Find(views_.Current());
    if (!r) return AppError::ViewNotRegistered;
    r->visibleArea = area;
    return 0;
}

VRectF VManager::GetVisibleArea(VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    return r ? r->visibleArea : VRectF();
}

// Maps the stored visible area with the origin and zoom of now. If the view has moved since the
// area was stored, the result differs from the rectangle it came from.
RECT VManager::GraphToScreenRect(VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return RECT{0, 0, 0, 0};
    return Mapped(r->visibleArea, r->origin, r->zoom).ToRect();
}

// With a node, the extent can only grow to take it in. With null it is measured again over all
// element lists, which is the way to let it shrink after a node was removed or moved inwards. Does
// nothing while tracking is off.
int VManager::UpdateExtent(VNode* node) {
    if (!extentTracking_) return 0;
    auto take = [this](VNode* n) {
        VRectF b = n->GetBoundingRect();
        extent_.x = std::max(extent_.x, b.right);
        extent_.y = std::max(extent_.y, b.bottom);
    };
    if (node) {
        take(node);
        return 0;
    }
    // This also discards an extent given through SetOriginLimits.
    extent_ = VPointF();
    for (auto& [p, l] : planes_.ElementLists())
        for (int i = 0; i < l->GetCount(); ++i)
            if (VNode* n = NodeAt(l, i)) take(n);
    return 0;
}

// ---------------------------------------------------------------- containment and lists

int VManager::FindContainerInPlane(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                                   int includePins) {
    // The four finders share one search and differ only in the settings they fill in; a setting
    // not named keeps the default of VContainmentSearch.
    VContainmentSearch s;
    s.from = VContainmentSearch::From::NodePlane;
    s.bandToBottom = true;
    s.innerPins = includePins != 0;
    s.listOverlappingPins = listOverlappingPins != 0;
    s.bandPins = false;
    s.containerPins = false;
    return picking_.FindContainment(node, s, container, covered);
}

int VManager::FindContainerInAllPlanes(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                                       int includePins) {
    VContainmentSearch s;
    s.from = VContainmentSearch::From::EveryPlane;
    // One argument drives two settings here: overlapping pins are listed together with overlapping
    // elements.
    s.listOverlapping = listOverlappingPins != 0;
    s.innerPins = includePins != 0;
    s.listOverlappingPins = listOverlappingPins != 0;
    // Pins of containers matter only if the caller wants a container back.
    s.containerPins = container != nullptr;
    return picking_.FindContainment(node, s, container, covered);
}

int VManager::FindContainer(CUIKList* list, VNode* node, VNode** container, CUIKList* out, VGraphWindow* view,
                            int overlaps, int innerPins, int graphFilter, int links, int nodeArea) {
    // The links argument switches on filled rectangles and graph links together, and overlaps
    // covers both elements and pins.
    VContainmentSearch s;
    s.from = VContainmentSearch::From::Visible;
    s.list = list;
    s.view = view;
    s.graphFilter = graphFilter;
    s.nodeArea = nodeArea != 0;
    s.frontmostFirst = true;
    s.pinBoxes = false;
    s.filledRects = links != 0;
    s.listOverlapping = overlaps != 0;
    s.innerPins = innerPins != 0;
    s.listOverlappingPins = overlaps != 0;
    s.graphLinks = links != 0;
    return picking_.FindContainment(node, s, container, out);
}

int VManager::FindContainerInList(CUIKList* list, VNode* node, VNode** container, CUIKList* out, VGraphWindow* view,
                                  int overlaps, int innerPins, int graphFilter) {
    // Differs from FindContainer in more than its shorter argument list: selfBand is turned off,
    // while the order and the pin boxes stay at their defaults.
    VContainmentSearch s;
    s.from = VContainmentSearch::From::Visible;
    s.list = list;
    s.view = view;
    s.graphFilter = graphFilter;
    s.selfBand = false;
    s.listOverlapping = overlaps != 0;
    s.innerPins = innerPins != 0;
    s.listOverlappingPins = overlaps != 0;
    return picking_.FindContainment(node, s, container, out);
}

// Adds to the list without emptying it first. Nodes come plane by plane from the lowest, and
// within a plane the elements come before the links.
int VManager::CollectNodesOfType(CUIKList* list, int type) {
    if (!list) return AppError::BadArgument;
    for (int p = planes_.Lowest(); p <= planes_.Highest(); ++p) CollectNodesOfTypeInPlane(list, p, type);
    return 0;
}

int VManager::CollectNodesOfTypeInPlane(CUIKList* list, int plane, int type) {
    if (!list) return AppError::BadArgument;
    for (CUIKList* l : {GetElementList(plane), GetLinkList(plane)})
        if (l)
            for (int i = 0; i < l->GetCount(); ++i)
                if (IsVNodeKindOf(NodeAt(l, i), type)) list->AddTail(NodeAt(l, i));
    return 0;
}

// Returns 1 or 0, or an error code if the node is unfit or the view has no record, so a nonzero
// answer alone does not mean visible.
int VManager::IsObjectVisible(VNode* node, VGraphWindow* view) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return AppError::BadArgument;
    int err = 0;
    ViewRecord* r = Start(view, &err);
    if (!r) return err;
    VNode* n = node;
    // Climbs the elements' parents, not the nodes', up to the last one in the chain that has a
    // node. That outermost node answers for all it contains.
    for (VObject* p = node->GetObject()->GetParent(); p && p->GetNode(); p = p->GetParent()) n = p->GetNode();
    // The area tested is the one last stored in the record, so the answer is only as fresh as
    // that.
    return n->IsVisible() && n->Intersects(r->visibleArea) ? 1 : 0;
}

// Hands the node over once: a second call returns null until another node is set.
VNode* VManager::TakeIsolatedNode() {
    VNode* n = isolatedNode_;
    isolatedNode_ = nullptr;
    return n;
}

int VManager::CheckIdRedundancy(int plane) {
    if (!planes_.HasPlane(plane)) return 0;
    CUIKList* l = GetElementList(plane);
    std::map<int, int> seen;
    for (int i = 0; l && i < l->GetCount(); ++i) {
        VNode* n = NodeAt(l, i);
        if (!n || !n->GetObject()) continue;
        // The count is compared before it goes up, so each doubled id is reported once. An id
        // found three times gives 0, 1 and 2, and only the second find shows the box.
        if (seen[n->GetObject()->GetLocalId()]++ == 1) UIMessageBox("VManager : id redundancies", nullptr, MB_OK);
    }
    return 0;
}

// Each container updates before the containers among its children. A child of another kind ends
// the descent, so containers below it are not reached.
void VManager::RebuildContainers(VNode* node) {
    if (!IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return;
    static_cast<VBehaviorContainer*>(node->GetObject())->Update();
    // The count is read afresh on every turn, so children that an Update adds or drops are taken
    // into account.
    for (int i = 0; i < node->GetChildCount(); ++i) RebuildContainers(node->GetChild(i));
}
