/*
 * Finds graph nodes from points and boxes in a view: the node under the pointer, the box or script
 * that holds a node, and the nodes of a list that lie inside no other. PickAt, PickObject and
 * PickSmallestObject start in PointOf, which makes the view current and converts the pixel to
 * graph coordinates. PickAt then walks the plane lists directly, while the other two fill
 * pickArray_ through CollectVisibleNodes and scan it from its end. FindContainment gathers
 * candidates, measures them, prunes nested boxes and then measures pins. A collection overwrites
 * pickArray_, so its contents must be used before the next one.
 */
#include "schematic/model/VGraphPicking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "VGraphWalks.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VGraphLists.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VScript.h"

using vgraph::Area;
using vgraph::InScriptBand;
using vgraph::IsMinimizedNode;
using vgraph::NodeAt;

// A view point in graph coordinates. In the scripts' left column of a
// schematic view the point is taken from the column's left edge.
struct VViewPoint {
    VViewRecord* record = nullptr;
    VPointF p;
    bool leftColumn = false;
};

// What a containment search has met so far.
struct VContainment {
    VRectF box;
    VNode* found = nullptr;
    float foundArea = 0.0f;
    // Fallback container: the script whose band holds the node's top, returned when no box was
    // found.
    VNode* band = nullptr;
    int relations = 0;
    // Nodes whose pins are measured after the candidate loop, once nested boxes have been pruned
    // from the result.
    CUIKList inspect;
};

namespace {

// The rectangle a box contains with: a behavior's without its border unit.
VRectF BoxRect(VNode* n) {
    VRectF r = n->GetBoundingRect();
    if (IsVNodeKindOf(n, VT_BEHAVIOR)) {
        r.left += UX();
        r.right -= UX();
        r.top += UY();
        r.bottom -= UY();
    }
    return r;
}

bool IsFrameType(int t) {
    switch (t) {
    case VT_RECTANGLE:
    case VT_BEHAVIOR:
    case VT_PARAMOP:
    case VT_COMMENT:
        return true;
    default:
        return false;
    }
}

// Both CanContain and LinksHidden rely on this set, so a type added here becomes a possible
// container under pinBoxes and also hides the links below it.
bool IsPinType(int t) {
    switch (t) {
    case VT_BEHAVIORINPUT:
    case VT_BEHAVIOROUTPUT:
    case VT_PARAMIN:
    case VT_PARAMOUT:
    case VT_PARAMLOCAL:
    case VT_BEHAVIORIO:
        return true;
    default:
        return false;
    }
}

bool CanContain(int t, const VContainmentSearch& s) {
    return IsFrameType(t) || (t == VT_FILLEDRECT && s.filledRects) || (s.pinBoxes && IsPinType(t));
}

// Whether the node's top lies in the script's band.
bool InBand(VNode* script, float y, bool toBottom) {
    if (toBottom) return InScriptBand(script, y);
    const float top = script->GetPosition().y;
    // The short band stops half a vertical unit early: with top 100, height 80 and UY() 20 it
    // covers 100 up to but not including 170.
    return top <= y && y < top + vgraph::ScriptHeight(script) - 0.5f * UY();
}

// The pins and local boxes of the inspected nodes measured against R: those
// R takes in (or overlaps, when asked) join the out list. The OR of the
// relations met.
int InnerPinRelations(CUIKList& inspect, const VRectF& R, CUIKList* out, bool overlaps) {
    int result = 0;
    for (inspect.Rewind(); !inspect.IsAtEnd(); inspect.Next()) {
        auto* B = static_cast<VNode*>(inspect.GetCurrent());
        auto* comp = static_cast<VComposite*>(B->GetObject());
        // A minimized container contributes its pins but not its local parameters.
        const bool minimizedBox = IsVNodeKindOf(B, VT_BEHAVIORCONTAINER) && IsMinimizedNode(B);
        for (int i = 0; i < comp->GetChildCount(); ++i) {
            VNode* P = comp->GetChild(i);
            if (!P || !P->IsVisible()) continue;
            if (!P->IsPin() && !(IsVNodeKindOf(P, VT_PARAMLOCAL) && !minimizedBox)) continue;
            VRectF T = P->GetBoundingRect();
            // Child rectangles are relative to their box, so they are moved by its position to be
            // comparable with R.
            T.Offset(B->GetPosition());
            const int rel = R.GetRelation(&T);
            if (out && (rel == VREL_CONTAINS || (rel == VREL_OVERLAP && overlaps))) out->AddTail(P);
            // The relation counts even when the pin is not listed, so a caller without an out list
            // still learns what was met.
            result |= rel;
        }
    }
    return result;
}

// The box measured against the node's: a container, a box held or
// overlapped, or a behavior touched, whose pins are then inspected.
void MeetBox(VNode* C, const VContainmentSearch& s, VContainment& c, CUIKList* out) {
    const VRectF T = BoxRect(C);
    const int rel = c.box.GetRelation(&T);
    const bool pinsOfBox = s.innerPins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER);
    if (rel == VREL_INSIDE_ARGUMENT) {
        // With candidates running front to back the first container stays. Otherwise the smallest
        // wins: areas 900, 400 and 600 leave 400, and an equal area keeps the earlier box.
        if (!c.found || (!s.frontmostFirst && Area(T) < c.foundArea)) {
            c.found = C;
            c.foundArea = Area(T);
        }
    } else if (rel == VREL_CONTAINS) {
        if (out) out->AddTail(C);
        if (pinsOfBox) c.inspect.AddTail(C);
    } else if (rel == VREL_OVERLAP) {
        if (s.listOverlapping && out) out->AddTail(C);
        if (pinsOfBox) c.inspect.AddTail(C);
    } else if (rel == VREL_TOUCH && s.innerPins && IsVNodeKindOf(C, VT_BEHAVIOR)) {
        // A behavior that is merely touched is not listed itself, but its pins may still meet the
        // node's rectangle.
        c.inspect.AddTail(C);
    }
    c.relations |= rel;
}

// The links of the container's graph that cross the rectangle.
void ListCrossingGraphLinks(VNode* container, const VRectF& R, CUIKList* out) {
    CUIKList gl;
    static_cast<VParamAble*>(container->GetObject())->GetGraphLinks(&gl, 0);
    for (gl.Rewind(); !gl.IsAtEnd(); gl.Next()) {
        VLinkElement* le = VLinkOf(static_cast<VNode*>(gl.GetCurrent()));
        if (le && le->IntersectsRect(R, 1)) out->AddTail(gl.GetCurrent());
    }
}

// Whether a pick under the best node so far (and in a script's band) leaves
// the links below unpicked: pins, parameters and minimized or opened boxes
// stand over them, and so does the scripts' left column.
bool LinksHidden(VNode* best, VNode* band, bool leftColumn) {
    if (band && (leftColumn || static_cast<VParamAble*>(band->GetObject())->IsActiveChildParameter())) return true;
    // Without a band the left column does not count as hiding links, but the walks skip hit tests
    // there anyway.
    if (leftColumn || !best) return false;
    const int t = best->GetObject()->GetType();
    // VT_BEHAVIORIO is the one pin type that leaves the links beneath it pickable at this step.
    if (t == VT_FILLEDRECT || (IsPinType(t) && t != VT_BEHAVIORIO)) return true;
    if (IsVNodeKindOf(best, VT_BEHAVIOR) && static_cast<VComposite*>(best->GetObject())->IsActiveChildIO()) return true;
    if (IsVNodeKindOf(best, VT_PARAMABLE)) {
        auto* pa = static_cast<VParamAble*>(best->GetObject());
        if (pa->IsActiveChildParameter() || pa->IsMinimized()) return true;
    }
    return false;
}

// The smallest node of a plane's list under the point so far, and the
// lowest script in the drawing order whose band holds it.
struct PlanePick {
    // Kept across Walk calls, so elements, links and further planes compete for one smallest node.
    VNode* best = nullptr;
    float bestArea = 0.0f;
    VNode* band = nullptr;

    void Walk(CUIKList* l, const VViewPoint& at, bool shiftScripts, int precise) {
        if (!l) return;
        // Walking from the end with a strict area comparison lets the later of two equally large
        // nodes win, and leaves band at the lowest matching index.
        for (int i = l->GetCount() - 1; i >= 0; --i) {
            VNode* n = NodeAt(l, i);
            if (!n || !n->GetObject() || !n->IsVisible() || !n->IsPickable()) continue;
            bool script = IsVNodeKindOf(n, VT_SCRIPT);
            VPointF Q = at.p;
            // Taking off the view's horizontal origin makes the x test of scripts independent of
            // horizontal scrolling.
            if (script && shiftScripts) Q.x -= at.record->origin.x;
            // In the left column no node can be hit, so a pick there can yield nothing but a band.
            if (!at.leftColumn && n->HitTest(Q, 0.0f) && (!precise || VGraphPicking::HitsPart(n, Q))) {
                float a = Area(n->GetObject()->GetRect());
                if (!best || bestArea > a) {
                    best = n;
                    bestArea = a;
                }
            }
            // Bands are matched by height alone, so a point beside the script's box still finds
            // the script.
            if (script && InScriptBand(n, Q.y)) band = n;
        }
    }
};

}  // namespace

// ---------------------------------------------------------------- picking

bool VGraphPicking::PointOf(VGraphWindow* view, int x, int y, VViewPoint& at) {
    at.record = views_.Start(view, nullptr);
    if (!at.record) return false;
    const VViewRecord& r = *at.record;
    // At zoom 2 with origin.x 100, pixel 50 becomes 50 / 2 + 100 = 125.
    at.p = VPointF(x / r.zoom + r.origin.x, y / r.zoom + r.origin.y);
    // The column's width is measured in graph units from the view's left edge, and the column
    // exists only in view mode 1.
    at.leftColumn = at.p.x - r.origin.x < kScriptLeftPartWidth && views_.Current()->GetMode() == 1;
    if (at.leftColumn) at.p.x -= r.origin.x;
    return true;
}

// A node that is no composite counts as hit outright. A composite is hit when PickChild, given the
// point relative to the node, returns a VT_OBJECT node.
int VGraphPicking::HitsPart(VNode* node, const VPointF& p) {
    if (!IsVNodeKindOf(node, VT_COMPOSITE)) return 1;
    VNode* part = static_cast<VComposite*>(node->GetObject())->PickChild(p - node->GetPosition());
    return IsVNodeKindOf(part, VT_OBJECT) ? 1 : 0;
}

// Takes the smallest node hit, in one plane or across the planes, and falls back to the script
// band at that height. The result is also handed to the view as its root node, null included.
VNode* VGraphPicking::PickAt(bool everyPlane, int plane, int x, int y, VPointF* offset, VGraphWindow* view,
                             int searchLinks, int precise) {
    VViewPoint at;
    if (!PointOf(view, x, y, at)) return nullptr;
    PlanePick pick;
    // Elements go first because LinksHidden judges the best node they leave, which may also come
    // from a plane walked earlier.
    auto pickIn = [&](int p, bool shiftScripts) {
        pick.Walk(planes_.Elements(p), at, shiftScripts, precise);
        if (searchLinks && !LinksHidden(pick.best, pick.band, at.leftColumn))
            pick.Walk(planes_.Links(p), at, shiftScripts, precise);
    };
    if (everyPlane)
        vgraph::ForPlanes(at.record->plane, planes_.Lowest(), planes_.Highest(), [&](int p) {
            pickIn(p, true);
            return false;
        });
    else
        pickIn(plane, false);
    VNode* best = pick.best;
    // A band match or a miss leaves offset untouched, so a caller that reads it regardless must
    // set it beforehand.
    if (offset && best) *offset = at.p - best->GetPosition();
    if (!best) best = pick.band;
    views_.Current()->SetRootNode(best);
    return best;
}

// Returns the first script in the list of the view's plane whose band holds the point's height; x
// plays no part and visibility is not checked. The view becomes current, but neither its root nor
// its picked node is set.
VNode* VGraphPicking::FindScriptAtPoint(const POINT& p, VGraphWindow* view) {
    VViewRecord* r = views_.Start(view, nullptr);
    if (!r) return nullptr;
    VPointF g(static_cast<float>(p.x), static_cast<float>(p.y));
    g /= r->zoom;
    g += r->origin;
    CUIKList* l = planes_.Elements(r->plane);
    for (int i = 0; l && i < l->GetCount(); ++i) {
        VNode* n = NodeAt(l, i);
        if (IsVNodeKindOf(n, VT_SCRIPT) && InScriptBand(n, g.y)) return n;
    }
    return nullptr;
}

// Fills pickArray_ with parents ahead of their children, so a scan from the end meets inner nodes
// first. When a link list is passed, it also gathers the outer links of the VT_PARAMABLE nodes
// visited.
void VGraphPicking::CollectVisibleNodes(CUIKList* list, const VRectF& query, int graphFilter, CUIKList* links) {
    pickArray_.Clear(0);
    struct Walk {
        VirtualArray& picks;
        const VRectF& q;
        int filter;
        CUIKList* links;
        void operator()(VNode* n) {
            // A node outside the query area cuts off its whole subtree.
            if (!IsVNodeKindOf(n, VT_OBJECT) || !n->Intersects(q)) return;
            // A hidden or filtered-out node is not collected, yet its children are still visited;
            // filter -1 accepts every graph.
            if (n->IsVisible() && (filter == -1 || n->GetObject()->GetGraph() == filter)) picks.Append(n);
            if (links && IsVNodeKindOf(n, VT_PARAMABLE)) vgraph::ChildrenOuterLinks(n, links);
            if (IsVNodeKindOf(n, VT_BEHAVIORCONTAINER) && IsMinimizedNode(n)) return;
            for (int i = 0; i < n->GetChildCount(); ++i) {
                // Children whose object has a parent are left out of the array, so a scan of it
                // cannot return them.
                VNode* c = n->GetChild(i);
                if (c && c->GetObject() && !c->GetObject()->GetParent()) (*this)(c);
            }
        }
    };
    Walk w{pickArray_, query, graphFilter, links};
    for (int i = 0; list && i < list->GetCount(); ++i) w(NodeAt(list, i));
}

// Narrows a hit on a box down to a link of its graph, or gives the box back. An active child
// parameter or IO takes precedence over the links, and a minimized container offers none. The
// first link hit in list order wins.
VNode* VGraphPicking::PickInsideBox(VNode* node, const VPointF& p, float zoom) {
    if (IsVNodeKindOf(node, VT_PARAMABLE) && static_cast<VParamAble*>(node->GetObject())->IsActiveChildParameter())
        return node;
    if (IsVNodeKindOf(node, VT_BEHAVIOR) && static_cast<VComposite*>(node->GetObject())->IsActiveChildIO()) return node;
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) {
        auto* c = static_cast<VBehaviorContainer*>(node->GetObject());
        if (c->IsMinimized()) return node;
        CUIKList links;
        c->GetGraphLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* l = static_cast<VNode*>(links.GetCurrent());
            if (l && l->IsPickable() && l->IsVisible() && l->HitTest(p, zoom)) return l;
        }
    }
    return node;
}

namespace {

// The script band a point at height `y` lies in, among the picked nodes:
// where one band ends and the next begins, the row is the upper band's
// bottom edge, drawn there, and the point is the upper band's. (The later
// band, tried first, would take a paste or a drop meant for the band the
// pointer is seen on.)
bool InPickedBand(VirtualArray& picks, VNode* script, float y) {
    if (!InScriptBand(script, y)) return false;
    // Only a point exactly on the script's top edge can be disputed. With an upper band reaching
    // from 0 to 100 inclusive and a script at 100, y = 100 goes to the upper one and y = 101 to
    // the lower.
    if (y != script->GetPosition().y) return true;
    for (int i = 0; i < picks.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(picks.ElementAt(i));
        // A hidden or unpickable upper script must not claim the shared row: the pick loops skip
        // it, so neither script would get the point.
        if (n != script && IsVNodeKindOf(n, VT_SCRIPT) && n->IsPickable() && n->IsVisible() && n->GetPosition().y < y &&
            InScriptBand(n, y))
            return false;
    }
    return true;
}

}  // namespace

// Returns the first hit from the end of pickArray_, so a child is preferred to the box around it
// whatever their sizes. Scripts are matched by band instead of by hit test.
VNode* VGraphPicking::PickObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int descend, int exact,
                                 int graphFilter) {
    VViewPoint at;
    if (!PointOf(view, x, y, at)) return nullptr;
    const VPointF& p = at.p;
    const float zoom = at.record->zoom;
    CollectVisibleNodes(list, at.record->visibleArea, graphFilter, nullptr);
    VNode* result = nullptr;
    for (int i = pickArray_.GetCount() - 1; i >= 0 && !result; --i) {
        auto* n = static_cast<VNode*>(pickArray_.ElementAt(i));
        if (!n->IsPickable() || !n->IsVisible()) continue;
        if (IsVNodeKindOf(n, VT_SCRIPT)) {
            if (!InPickedBand(pickArray_, n, p.y)) continue;
            HitsPart(n, p);
            result = descend ? PickInsideBox(n, p, zoom) : n;
            // Tells the script whether the pick landed on one of its links or in the left column,
            // rather than on the script itself.
            static_cast<VScript*>(n->GetObject())->SetPickedInside(result != n || at.leftColumn);
        } else if (!at.leftColumn && n->HitTest(p, zoom)) {
            // Without exact, a composite accepts a point that misses its parts as long as its own
            // hit test passes.
            if (IsVNodeKindOf(n, VT_COMPOSITE) && !HitsPart(n, p) && exact) continue;
            if (descend && IsVNodeKindOf(n, VT_BEHAVIORCONTAINER)) result = PickInsideBox(n, p, zoom);
            if (!result) result = n;
        }
    }
    // On a miss out keeps its old value, while the view is still told that nothing is picked.
    if (result && out) *out = p - result->GetPosition();
    views_.Current()->SetPickedNode(result);
    return result;
}

// Unlike PickObject, scans the whole array and keeps the node with the smallest bounding
// rectangle; a script is the answer only when nothing else was hit.
VNode* VGraphPicking::PickSmallestObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int withLinks,
                                         int exact, int graphFilter) {
    VViewPoint at;
    if (!PointOf(view, x, y, at)) return nullptr;
    const VPointF& p = at.p;
    CUIKList links;
    CollectVisibleNodes(list, at.record->visibleArea, graphFilter, withLinks ? &links : nullptr);
    VNode* result = nullptr;
    float area = 0.0f;
    VNode* script = nullptr;
    auto consider = [&](VNode* n) {
        if (!n->IsPickable() || !n->IsVisible()) return;
        if (IsVNodeKindOf(n, VT_SCRIPT)) {
            // The scan goes on after a match, so the accepted script nearest the start of the
            // array remains.
            if (InPickedBand(pickArray_, n, p.y)) script = n;
            return;
        }
        if (at.leftColumn || !n->HitTest(p, at.record->zoom)) return;
        if (IsVNodeKindOf(n, VT_COMPOSITE) && !HitsPart(n, p) && exact) return;
        float a = Area(n->GetBoundingRect());
        if (!result || a < area) {
            result = n;
            area = a;
        }
    };
    for (int i = pickArray_.GetCount() - 1; i >= 0; --i) consider(static_cast<VNode*>(pickArray_.ElementAt(i)));
    // Links come after the nodes because LinksHidden needs the final node result. A link then
    // replaces that node only when its rectangle is smaller.
    if (!LinksHidden(result, script, at.leftColumn))
        for (int i = links.GetCount() - 1; i >= 0; --i) consider(NodeAt(&links, i));
    if (!result) result = script;
    if (result && out) *out = p - result->GetPosition();
    views_.Current()->SetPickedNode(result);
    return result;
}

// ---------------------------------------------------------------- the highlight

int VGraphPicking::UpdateHighlight(int x, int y, VGraphWindow* view) {
    // A null view means the current one, so with neither there is nothing to pick.
    if (!view && !views_.Current()) return 0;
    // Links are left out here, and a composite must be hit on one of its parts. The pick also
    // updates the view's root node.
    VNode* n = PickAt(true, 0, x, y, nullptr, view, 0, 1);
    if (n == highlighted_) return 0;
    VNode* old = highlighted_;
    if (old && old->GetObject()) old->GetObject()->SetHighlight(false);
    if (n && n->GetObject()) n->GetObject()->SetHighlight(true);
    highlighted_ = n;
    return old || n ? 1 : 0;
}

// Must run before the highlighted node is destroyed, because the next change in UpdateHighlight
// dereferences the stored pointer. Returns 1 when there was a highlight to drop.
int VGraphPicking::ClearHighlight() {
    if (!highlighted_) return 0;
    if (highlighted_->GetObject()) highlighted_->GetObject()->SetHighlight(false);
    highlighted_ = nullptr;
    return 1;
}

// ---------------------------------------------------------------- containment

bool VGraphPicking::Candidates(VNode* node, const VContainmentSearch& s, std::vector<VNode*>& out) {
    // Visible candidates come from the caller's list, cut to the node's rectangle or the visible
    // area; the other sources read the planes' element lists whole.
    if (s.from == VContainmentSearch::From::Visible) {
        VViewRecord* r = views_.Start(s.view, nullptr);
        if (!r || !node) return false;
        CollectVisibleNodes(s.list, s.nodeArea ? node->GetBoundingRect() : r->visibleArea, s.graphFilter, nullptr);
        for (int i = 0; i < pickArray_.GetCount(); ++i) out.push_back(static_cast<VNode*>(pickArray_.ElementAt(i)));
    } else {
        if (!node || !node->GetObject()) return false;
        auto take = [&out](CUIKList* l) {
            for (int i = 0; l && i < l->GetCount(); ++i)
                if (VNode* C = NodeAt(l, i); C && C->GetObject()) out.push_back(C);
        };
        // The single-plane case uses the graph number of the node's object as the plane to search.
        if (s.from == VContainmentSearch::From::EveryPlane)
            for (int p = planes_.Lowest(); p <= planes_.Highest(); ++p) take(planes_.Elements(p));
        else
            take(planes_.Elements(node->GetObject()->GetGraph()));
    }
    // Reversing the back-to-front order lets the search stop at the frontmost container.
    if (s.frontmostFirst) std::reverse(out.begin(), out.end());
    return true;
}

// Classifies candidates against the node and returns the OR of the relations met. container
// receives the chosen box or script, and out the boxes, links and pins that qualify. When
// Candidates fails, the result is 0 and container is not written.
int VGraphPicking::FindContainment(VNode* node, const VContainmentSearch& s, VNode** container, CUIKList* out) {
    std::vector<VNode*> candidates;
    if (!Candidates(node, s, candidates)) return 0;
    if (container) *container = nullptr;
    VContainment c;
    c.box = BoxRect(node);
    const float top = node->GetPosition().y;
    for (VNode* C : candidates) {
        // selfBand lets the node through to the script band test, while the next condition still
        // keeps it from containing itself as a box.
        if (!C->IsVisible() || (C == node && !s.selfBand)) continue;
        if (C != node && CanContain(C->GetObject()->GetType(), s)) {
            MeetBox(C, s, c, out);
        } else if (IsVNodeKindOf(C, VT_SCRIPT) && InBand(C, top, s.bandToBottom)) {
            (s.frontmostFirst ? c.found : c.band) = C;
            if (s.innerPins && s.bandPins) c.inspect.AddUnique(C);
        }
        // Front to back, a script band ends the search just as a box does. Nodes farther back are
        // not measured, so the relations and out cover the ones in front.
        if (s.frontmostFirst && c.found) break;
    }
    if (s.graphLinks && out && IsVNodeKindOf(c.found, VT_BEHAVIORCONTAINER))
        ListCrossingGraphLinks(c.found, c.box, out);
    // Pruning has to come before the pins are added, since a pin strictly inside a listed box
    // would be dropped as nested. The links added above are exempt.
    RemoveNestedNodes(out);
    // AddUnique keeps the container's pins from being listed twice when it is already up for
    // inspection.
    if (s.containerPins && IsVNodeKindOf(c.found, VT_COMPOSITE)) c.inspect.AddUnique(c.found);
    if (s.innerPins) c.relations |= InnerPinRelations(c.inspect, c.box, out, s.listOverlappingPins);
    if (container) *container = c.found ? c.found : c.band;
    return c.relations;
}

namespace {

// Which of `rects` (those `counted`) lie strictly inside another counted
// one. A rectangle that holds another strictly holds its centre: each is
// tried only with those that cover the grid cell of its centre (cells of
// the rectangles' mean size), and with the few too wide for the grid.
std::vector<char> StrictlyNested(const std::vector<VRectF>& rects, const std::vector<char>& counted) {
    const std::size_t n = rects.size();
    std::vector<char> nested(n, 0);
    // Non-finite rectangles would spoil the mean size and have no grid cell, so they stay out of
    // both and are compared directly.
    auto finite = [](const VRectF& r) {
        return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
    };
    double sumW = 0.0, sumH = 0.0, minX = 0.0, minY = 0.0;
    std::size_t sized = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counted[i] || !finite(rects[i])) continue;
        const VRectF& r = rects[i];
        sumW += std::fabs(static_cast<double>(r.right) - r.left);
        sumH += std::fabs(static_cast<double>(r.bottom) - r.top);
        minX = sized ? std::min(minX, static_cast<double>(r.left)) : r.left;
        minY = sized ? std::min(minY, static_cast<double>(r.top)) : r.top;
        ++sized;
    }
    if (sized == 0) return nested;
    // Widths 10 and 30 with heights of 20 give a mean of 20 both ways and a cell of 20. The floor
    // of 1e-3 avoids dividing by zero when the rectangles have no size.
    const double cell = std::max({sumW / static_cast<double>(sized), sumH / static_cast<double>(sized), 1e-3});
    constexpr double kMostCells = 64.0;
    auto column = [&](double x) { return std::floor((x - minX) / cell); };
    auto row = [&](double y) { return std::floor((y - minY) / cell); };
    // Column in the upper 32 bits, row in the lower. Indices that wrap to the same key merely add
    // candidates, since the exact test on the rectangles decides.
    auto key = [](double c, double r) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(c))) << 32) |
               static_cast<std::uint32_t>(static_cast<std::int64_t>(r));
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    std::vector<std::uint32_t> wide;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counted[i]) continue;
        const VRectF& r = rects[i];
        const double c0 = column(r.left), c1 = column(r.right), r0 = row(r.top), r1 = row(r.bottom);
        // With cells of 20 starting at 0, a square from 0 to 140 covers 8 x 8 = 64 cells and stays
        // in the grid; one from 0 to 160 covers 81 and goes to wide. A range that runs backwards
        // goes there too, as the fill loops would register it nowhere.
        if (!finite(r) || c1 < c0 || r1 < r0 || (c1 - c0 + 1) * (r1 - r0 + 1) > kMostCells) {
            wide.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (double c = c0; c <= c1; ++c)
            for (double w = r0; w <= r1; ++w) cells[key(c, w)].push_back(static_cast<std::uint32_t>(i));
    }
    // Lets near refer to an empty list for an unoccupied cell without inserting one into the map.
    static const std::vector<std::uint32_t> kNone;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counted[i]) continue;
        const VRectF& x = rects[i];
        auto inside = [&](std::uint32_t j) { return j != i && x.IsStrictlyInside(&rects[j]); };
        if (!finite(x)) {
            for (std::size_t j = 0; j < n && !nested[i]; ++j)
                nested[i] = counted[j] && inside(static_cast<std::uint32_t>(j));
            continue;
        }
        // A holder's edges lie on either side of the centre and floor keeps that order, so the
        // centre's cell is among the holder's cells. With cells of 20 from 0, a box from 0 to 50
        // fills columns 0 to 2; one from 30 to 44 has its centre at 37, in column 1, and finds it.
        const double cx = (static_cast<double>(x.left) + x.right) / 2.0,
                     cy = (static_cast<double>(x.top) + x.bottom) / 2.0;
        const auto it = cells.find(key(column(cx), row(cy)));
        const std::vector<std::uint32_t>& near = it != cells.end() ? it->second : kNone;
        nested[i] = std::any_of(near.begin(), near.end(), inside) || std::any_of(wide.begin(), wide.end(), inside);
    }
    return nested;
}

}  // namespace

// Drops the nodes that lie strictly inside another listed node. Equal rectangles both stay,
// because neither is strictly inside the other. A non-null list yields 0 whether or not anything
// was removed.
int VGraphPicking::RemoveNestedNodes(CUIKList* list) {
    if (!list) return AppError::BadArgument;
    // Taken pair by pair in the list's order (a node strictly inside a later
    // one goes, a later one strictly inside it goes), the rule leaves the
    // nodes lying strictly inside no other: strict nesting is transitive,
    // the outermost of a chain never goes, and every node it holds meets it.
    // So each is tried once against those that may hold it.
    std::vector<VNode*> nodes;
    nodes.reserve(static_cast<std::size_t>(list->GetCount()));
    for (list->Rewind(); !list->IsAtEnd(); list->Next()) nodes.push_back(static_cast<VNode*>(list->GetCurrent()));
    std::vector<VRectF> rects(nodes.size());
    std::vector<char> counted(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Links and control points neither go nor make others go.
        if (IsVNodeKindOf(nodes[i], VT_LINK) || IsVNodeKindOf(nodes[i], VT_FILLEDRECT)) continue;
        // Entries left at 0 are ignored both as holder and as held, so their default rectangles
        // are not compared.
        counted[i] = 1;
        rects[i] = nodes[i]->GetBoundingRect();
    }
    const std::vector<char> nested = StrictlyNested(rects, counted);
    // With nothing nested, the list is left as it is instead of being emptied and rebuilt.
    if (std::find(nested.begin(), nested.end(), 1) == nested.end()) return 0;
    // Refilling from the collected nodes keeps the survivors in their former order.
    list->RemoveAll();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nested[i]) list->AddTail(nodes[i]);
    return 0;
}
