/*
 * Paints the schematic graph of a view into a device context, in one of several ways. The main
 * path lists the visible nodes with parents ahead of their children, then walks that list from its
 * end: what is drawn first takes its area out of the clipping region, so later drawing lands only
 * around it. The other paths paint the ordinary way, later things over earlier ones. They share
 * the view records, which give origin, zoom and visible area, and the list of scripts whose left
 * parts and bottom lines go on top at the end. Graph coordinates become pixels as (position -
 * origin) * zoom.
 */
#include "schematic/model/VGraphDrawing.h"

#include <algorithm>
#include <cstdint>

#include "VGraphWalks.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VGraphLists.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"

using vgraph::IsMinimizedNode;
using vgraph::Mapped;
using vgraph::NodeAt;

namespace {

// The nodes met so far, in open addressing: a graph's pass gathers each of
// its links twice (from the boxes at both ends), and a set with a node per
// entry would allocate for each. Clearing costs nothing: a slot counts only
// with the current stamp.
class SeenSet {
public:
    // Raising the stamp empties the set, since the slots keep their old stamps and no longer
    // match. An empty set keeps its stamp, which delays the wrap-around.
    void Clear() {
        if (count_ == 0) return;
        count_ = 0;
        // A program left open clears the set thousands of times a pass: once
        // the stamp comes round again, slots of its first use would count.
        if (++stamp_ == 0) {
            // Stamp 0 marks a free slot, so it must not become the current stamp: unused slots
            // would then look taken. The table is wiped and counting restarts at 1.
            std::fill(slots_.begin(), slots_.end(), Slot{});
            stamp_ = 1;
        }
    }
    // True when the node was not met before.
    bool Insert(const VNode* node) {
        // Keeps the table at most half full, so the probe below is sure to reach a free slot and
        // end. With 64 slots the 32nd node still fits (2 * 32 = 64), and the 33rd makes the table
        // grow to 128. The first insertion grows it from nothing.
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        // Linear probing: a collision moves on to the next slot, and the mask wraps from the last
        // slot to the first. This needs a size that is a power of two. There is no removal of
        // single nodes, which would break such a chain.
        for (size_t i = Hash(node) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            // A slot with another stamp is free, whatever node it still names, so it is
            // overwritten without comparing.
            if (s.stamp != stamp_) {
                s = Slot{node, stamp_};
                ++count_;
                return true;
            }
            if (s.node == node) return false;
        }
    }

private:
    struct Slot {
        const VNode* node = nullptr;
        std::uint32_t stamp = 0;  // stamps start at 1: a slot never used is free
    };
    // The low bits of a pointer vary little because of alignment, so they would crowd the nodes
    // into few slots. After the multiplication the upper half of the 64-bit product is used, into
    // which all the lower bits have been mixed.
    static size_t Hash(const VNode* node) {
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        constexpr int kKeptBits = 32;
        return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(node) * kGolden) >> kKeptBits);
    }
    // Doubles the table and puts the current entries back through Insert, because their slots
    // depend on the size. Entries of older stamps are dropped. Insert cannot call back into Grow
    // here: at most half of the old size goes into twice that size.
    void Grow() {
        constexpr size_t kFirstSize = 64;  // a power of two
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max(kFirstSize, 2 * old.size()), Slot{});
        // Insert counts the nodes again as they return, so the count has to start from zero.
        count_ = 0;
        for (const Slot& s : old)
            if (s.stamp == stamp_) Insert(s.node);
    }
    std::vector<Slot> slots_;
    std::uint32_t stamp_ = 1;
    size_t count_ = 0;
};

// The same for the links drawn one after another: node, link, then its
// delay label, one stage further for each link nearer.
void PrefetchLink(const std::vector<VNode*>& links, size_t k) {
    // The distances follow the chain of pointers: a link is reached through its node and a label
    // through its link. Node 8 is asked for at k = 5, its link at k = 6 and its label at k = 7, so
    // each step reads memory that was requested one round before.
    constexpr size_t kNodeAhead = 3, kLinkAhead = 2, kLabelAhead = 1;
    if (k + kNodeAhead < links.size()) PrefetchLines(links[k + kNodeAhead], sizeof(VNode));
    if (k + kLinkAhead < links.size() && links[k + kLinkAhead]->GetObject())
        PrefetchLines(links[k + kLinkAhead]->GetObject(), sizeof(VLink));
    if (k + kLabelAhead < links.size() && IsVNodeKindOf(links[k + kLabelAhead], VT_LINK))
        static_cast<VLink*>(links[k + kLabelAhead]->GetObject())->PrefetchLabel();
}

// While box i of the drawing order is drawn, the memory is asked for what
// the boxes drawn after it will read, one stage further for each box nearer:
// node, element, then the stages of the element's parts.
void PrefetchAhead(VirtualArray& order, int i) {
    constexpr int kPartStages = 4;
    // The walk runs down to 0, so boxes ahead have lower indices; past the start of the order
    // there is none, and null is passed on.
    auto at = [&](int k) { return k >= 0 ? static_cast<VNode*>(order.ElementAt(k)) : nullptr; };
    // For box 10, stage 0 is asked for while box 16 is drawn, stage 1 at box 15, and stages 2 to 5
    // at boxes 14 to 11. The distances must stay in this order, because a later stage follows
    // pointers that an earlier one fetched.
    constexpr int kNodeAhead = kPartStages + 2, kElementAhead = kPartStages + 1;
    PrefetchBoxStage(at(i - kNodeAhead), 0);
    PrefetchBoxStage(at(i - kElementAhead), 1);
    for (int stage = 0; stage < kPartStages; ++stage) PrefetchBoxStage(at(i - kPartStages + stage), stage + 2);
}

// Whether the rectangle, taken out of the DC's clipping region, leaves
// nothing of it: the pass can stop there.
bool ClipsAllAway(CDC* dc, const RECT& r) { return r.right > r.left && dc->ExcludeClipRect(&r) == NULLREGION; }

// Selects a pen of the colour for the lines drawn after it, and the
// replaced one back after.
class LinePen {
public:
    // The members are initialized in the order of their declaration, so pen_ exists before it is
    // selected for old_.
    LinePen(CDC* dc, COLORREF color) : dc_(dc), pen_(PS_SOLID, 1, color), old_(dc->SelectObject(&pen_)) {
        if (!old_) OutputDebugStringA("VManager::drawObjectListInPlane, SelectObject failed");
    }
    // Runs before pen_ is destroyed, so the pen is out of the DC when its GDI object is deleted.
    // When selecting failed there is nothing to put back.
    ~LinePen() {
        if (old_) dc_->SelectObject(old_);
    }
    LinePen(const LinePen&) = delete;
    LinePen& operator=(const LinePen&) = delete;

private:
    CDC* dc_;
    CPen pen_;
    CPen* old_;
};

}  // namespace

// The links a container is drawn with in the graph pass, each once and in
// the order found, their drawn marks cleared as they are gathered. The room
// is kept from container to container: the pass meets thousands.
class VPassLinks {
public:
    // Both must be emptied together: a link still listed as seen would be left out of the next
    // container. The third vector is emptied where it is filled.
    void Clear() {
        links_.clear();
        listed_.Clear();
    }
    void Add(VNode* link) {
        if (listed_.Insert(link)) links_.push_back(link);
    }
    // The links of a script's starter.
    void AddStarterLinks(VBehaviorContainer* script) {
        VStarter* st = static_cast<VScript*>(script)->GetStarter();
        if (!st || !st->GetNode()) return;
        CUIKList sl;
        script->GetLinksOfPin(st->GetNode(), &sl, 1);
        for (sl.Rewind(); !sl.IsAtEnd(); sl.Next()) Add(static_cast<VNode*>(sl.GetCurrent()));
    }
    // The links of the container's children, as ChildrenOuterLinks finds them.
    void AddChildrenLinks(VNode* node) {
        // The links are first collected raw, with repeats, and then passed through the set. A link
        // between two children is reported by both of them and kept at its first place.
        found_.clear();
        const std::vector<VNode*>& children = node->Children();
        for (size_t i = 0; i < children.size(); ++i) {
            vgraph::PrefetchNodeAhead(children, i);
            VNode* c = children[i];
            if (IsVNodeKindOf(c, VT_PARAMABLE)) static_cast<VParamAble*>(c->GetObject())->AppendLinks(&found_, 1);
        }
        for (VNode* link : found_) Add(link);
    }
    const std::vector<VNode*>& Links() const { return links_; }

private:
    std::vector<VNode*> links_;
    SeenSet listed_;
    std::vector<VNode*> found_;
};

// One pass over a view: where it looks, how near, and whether it draws the
// editor's graph (with a list) or only what runs.
struct VGraphDrawing::Pass {
    // Origin and area are in graph coordinates, while zoom is the number of pixels per graph unit.
    // The origin is the graph point that falls on pixel (0, 0).
    CDC* dc;
    VPointF origin;
    float zoom;
    VRectF area;
    // The right edge of the scripts' left column, in pixels.
    float left;
    bool editing;
};

// ---------------------------------------------------------------- the drawing order

void VGraphDrawing::BuildDrawingOrder(CUIKList* list, const VRectF& area, int plane) {
    drawingOrder_.Clear(0);
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) AddToDrawingOrder(NodeAt(list, i), area, plane);
}

// Appends a node and then its subtree, so a parent has a lower index than its children and, as the
// order is walked from its end, is drawn after them. A node outside the area drops its whole
// subtree, whereas one that is hidden or on another plane is merely left out itself and its
// children are still visited.
void VGraphDrawing::AddToDrawingOrder(VNode* node, const VRectF& area, int plane) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return;
    if (!node->Intersects(area)) return;
    if ((plane == -1 || node->GetObject()->GetGraph() == plane) && node->IsVisible()) drawingOrder_.Append(node);
    // Most boxes hold no graph: whether they are minimized is not asked.
    if (node->GetChildCount() == 0 || (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) && IsMinimizedNode(node))) return;
    const std::vector<VNode*>& children = node->Children();
    for (size_t i = 0; i < children.size(); ++i) {
        vgraph::PrefetchNodeAhead(children, i);
        VNode* c = children[i];
        // Children whose element has a parent element are not given an entry of their own.
        if (c && c->GetObject() && !c->GetObject()->GetParent()) AddToDrawingOrder(c, area, plane);
    }
}

// Rearranges the plane's element list in place: each root is followed by its descendants level by
// level, and the scripts themselves go to the very end. With a script S holding A, A holding B,
// and a separate root R, the list S, A, B, R becomes A, B, R, S. A plane without a list is no
// error.
int VGraphDrawing::UpdateDrawingOrder(int plane) {
    if (!planes_.HasPlane(plane)) return AppError::PlaneOutOfRange;
    CUIKList* l = planes_.Elements(plane);
    if (!l) return 0;
    CUIKList main, scripts;
    // Walks breadth first: the children of a whole level are appended before any grandchild. The
    // root itself is not added, which lets the caller place scripts apart.
    auto levels = [&main](VNode* root) {
        CUIKList level;
        level.AddTail(root);
        while (level.GetCount()) {
            CUIKList next;
            for (level.Rewind(); !level.IsAtEnd(); level.Next()) {
                auto* n = static_cast<VNode*>(level.GetCurrent());
                for (int i = 0; i < n->GetChildCount(); ++i) {
                    main.AddTail(n->GetChild(i));
                    next.AddTail(n->GetChild(i));
                }
            }
            level.RemoveAll();
            level.Swap(&next);
        }
    };
    int old = l->GetCount();
    for (int i = 0; i < old; ++i) {
        VNode* n = NodeAt(l, i);
        if (IsVNodeKindOf(n, VT_SCRIPT)) {
            scripts.AddTail(n);
            levels(n);
        } else if (n && !n->GetParent()) {
            main.AddTail(n);
            levels(n);
        }
    }
    for (scripts.Rewind(); !scripts.IsAtEnd(); scripts.Next()) main.AddTail(scripts.GetCurrent());
    // A difference means that a node was not reached from a root in the list, or that a child was
    // not in the list before. It is reported, and the new list is used all the same.
    if (main.GetCount() != old) OutputDebugStringA("VManager::UpdateDrawingOrder error");
    l->RemoveAll();
    l->Swap(&main);
    return 0;
}

// ---------------------------------------------------------------- the graph pass

// The part of a behavior box that its own drawing paints whole: nothing
// behind it shows there.
RECT VGraphDrawing::CoveredArea(VNode* box, const Pass& pass) const {
    VRectF b = box->GetBoundingRect();
    if (static_cast<VBehavior*>(box->GetObject())->HadTargetPin()) b.left += 15.0f;
    b.left += UX();
    b.right -= UX();
    b.top += UY();
    b.bottom -= UY();
    VRectF m = Mapped(b, pass.origin, pass.zoom);
    m.left = std::max(m.left, pass.left);
    return m.ToRect();
}

// The background, except under the boxes about to be drawn: each paints its
// covered area over whatever lay there, and a full view of boxes would
// otherwise be filled twice.
void VGraphDrawing::FillBehindBoxes(const Pass& pass, const RECT& area, COLORREF color) {
    CDC* dc = pass.dc;
    // The exclusions made here serve the fill alone. They have to be undone before the boxes are
    // drawn, since the boxes would otherwise be clipped out of their own areas.
    const int saved = dc->SaveDC();
    bool covered = false;
    for (int i = drawingOrder_.GetCount() - 1; i >= 0 && !covered; --i) {
        auto* n = static_cast<VNode*>(drawingOrder_.ElementAt(i));
        if (!n || !n->IsVisible() || !IsVNodeKindOf(n, VT_BEHAVIOR)) continue;
        covered = ClipsAllAway(dc, CoveredArea(n, pass));
    }
    // When the boxes cover the whole view, the fill is skipped altogether.
    if (!covered) dc->FillSolidRect(&area, color);
    if (saved) dc->RestoreDC(saved);
}

// Marker positions are graph x values: a marker at 120 with origin 100 and zoom 2 is drawn at
// pixel 40, over the full view height. The lines use whatever pen the DC holds.
void VGraphDrawing::DrawMarkerLines(const Pass& pass) const {
    for (float x : markerLines_) {
        if (x < pass.area.left || x > pass.area.right) continue;
        int xi = static_cast<int>((x - pass.origin.x) * pass.zoom);
        pass.dc->MoveTo(xi, 0);
        pass.dc->LineTo(xi, viewHeight_);
    }
}

// Draws with the pen the caller selected, on the last pixel row of the script. For a script at y
// 300 and 80 high, with origin 100 and zoom 0.5, the top is at 100 and the line at 100 + 40 - 1 =
// 139.
void VGraphDrawing::DrawSeparator(CDC* dc, VNode* script, const VPointF& origin, float zoom, int x0, int x1) {
    VPointF d = (script->GetPosition() - origin) * zoom;
    POINT p = d.ToPoint();
    int y = p.y + static_cast<int>(vgraph::ScriptHeight(script) * zoom) - 1;
    dc->MoveTo(x0, y);
    dc->LineTo(x1, y);
}

void VGraphDrawing::DrawGrid(CDC* dc, const VPointF& origin, float zoom, int width, int height) const {
    if (theSchematicSettings.showGrid && grid_) grid_->Draw(dc, origin, zoom, width, height);
}

// A script or behavior box with the links of its graph; true when the view
// is covered from there on.
bool VGraphDrawing::DrawContainer(const Pass& pass, VNode* n, VPassLinks& links) {
    const bool script = IsVNodeKindOf(n, VT_SCRIPT);
    auto* c = static_cast<VBehaviorContainer*>(n->GetObject());
    links.Clear();
    if (script) {
        // Remembered so that the left part and the bottom line can be drawn once the whole order
        // is done.
        if (pass.editing) drawnScripts_.AddTail(n);
        links.AddStarterLinks(c);
    }
    if (n->GetChildCount() > 0 && !c->IsMinimized()) links.AddChildrenLinks(n);
    if (pass.editing)
        n->Draw(pass.dc, pass.origin, pass.zoom);
    else if (c->IsFlag4Set())
        c->DrawLive(pass.dc, pass.origin, n->GetPosition(), pass.zoom);
    // The links come after the container's own box, so they lie on it, while the children drawn
    // earlier are already out of the clipping region and stay uncovered.
    const std::vector<VNode*>& drawn = links.Links();
    for (size_t k = 0; k < drawn.size(); ++k) {
        PrefetchLink(drawn, k);
        VNode* ln = drawn[k];
        if (!IsVNodeKindOf(ln, VT_LINK) || !ln->IsVisible()) continue;
        auto* link = static_cast<VLink*>(ln->GetObject());
        VPointF source, destination;
        // Besides the test, this call yields the two end points that DrawAnchored takes below.
        if (!link->MeetsArea(pass.area, &source, &destination)) continue;
        // A pass without a list shows just the links that are active or displayed as such.
        if (!pass.editing && !link->IsActivated() && !link->IsShownActive()) continue;
        link->SetDrawnMark(false);
        link->DrawAnchored(pass.dc, pass.origin, ln->GetPosition(), pass.zoom, source, destination);
    }
    // The area may be taken out only after the links are drawn, as they would be clipped away
    // otherwise. Scripts do not take their area out, so they cannot end the pass.
    return !script && ClipsAllAway(pass.dc, CoveredArea(n, pass));
}

// The drawing order back to front; each box drawn whole takes its area out
// of the clipping region, and the pass stops once nothing is left.
void VGraphDrawing::DrawOrder(const Pass& pass) {
    // One object serves all containers, so its vectors and its table keep their capacity.
    VPassLinks links;
    for (int i = drawingOrder_.GetCount() - 1; i >= 0; --i) {
        PrefetchAhead(drawingOrder_, i);
        auto* n = static_cast<VNode*>(drawingOrder_.ElementAt(i));
        if (!n || !n->IsVisible() || IsVNodeKindOf(n, VT_FILLEDRECT)) continue;
        if (n->CanTakeLink()) {
            // Whatever remains has lower indices and would be drawn behind, so with an empty
            // clipping region none of it could show.
            if (DrawContainer(pass, n, links)) break;
        } else if (pass.editing) {
            n->Draw(pass.dc, pass.origin, pass.zoom);
            VRectF m = Mapped(n->GetBoundingRect(), pass.origin, pass.zoom);
            m.left = std::max(m.left, pass.left);
            if (IsVNodeKindOf(n, VT_PARAMOP)) {
                m.top += UY();
                m.bottom -= UY();
            }
            if (ClipsAllAway(pass.dc, m.ToRect())) break;
        }
    }
}

// The left parts and bottom lines of the scripts the pass drew.
void VGraphDrawing::DrawScriptsOfPass(const Pass& pass, const RECT& area, bool drawLeftParts) {
    const bool printFillOff = SchematicPrintSwitches.printing && !SchematicPrintSwitches.fillScriptRightPart;
    // In a print without the fill the background is colour 0 itself, so lines of that colour would
    // not show and colour 7 is taken.
    LinePen pen(pass.dc, printFillOff ? GetUIColor(7) : GetUIColor(0));
    for (drawnScripts_.Rewind(); !drawnScripts_.IsAtEnd(); drawnScripts_.Next()) {
        auto* s = static_cast<VNode*>(drawnScripts_.GetCurrent());
        if (drawLeftParts && theSchematicSettings.showScriptLeftPart && s->IsVisible())
            static_cast<VScript*>(s->GetObject())->DrawLeftPart(pass.dc, pass.origin, s->GetPosition(), pass.zoom);
        DrawSeparator(pass.dc, s, pass.origin, pass.zoom, area.left, area.right);
    }
}

// With a list this is the editor's pass: it fills the background and finishes the scripts. Without
// one it is the live pass over the order left by an earlier call. That order is also reused when
// rebuildOrder is 0, so its nodes must still exist, and it holds just what met the area and plane
// of that time.
int VGraphDrawing::DrawListInPlane(CUIKList* list, CDC* dc, int plane, VGraphWindow* view, int drawLeftParts,
                                   int rebuildOrder) {
    if (plane != -1 && !planes_.HasPlane(plane)) return AppError::PlaneOutOfRange;
    int err = 0;
    VViewRecord* rec = views_.Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    const Pass pass{dc, rec->origin, rec->zoom, rec->visibleArea, kScriptLeftPartWidth * rec->zoom, list != nullptr};
    RECT R = Mapped(rec->visibleArea, pass.origin, pass.zoom).ToRect();
    dc->IntersectClipRect(&R);
    const bool printFillOff = SchematicPrintSwitches.printing && !SchematicPrintSwitches.fillScriptRightPart;
    if (list && rebuildOrder) BuildDrawingOrder(list, rec->visibleArea, plane);
    if (list) FillBehindBoxes(pass, R, printFillOff ? GetUIColor(0) : SchematicBackgroundColor());
    // The markers go in before the boxes, which therefore cover them.
    DrawMarkerLines(pass);
    drawnScripts_.RemoveAll();
    DrawOrder(pass);
    // The boxes have cut their areas out of the region by now. It is reset so that the grid can
    // run across them, and then just the scripts' column is excluded. Adding 1 before truncating
    // takes in a partly covered pixel: a width of 40.5 gives 41.
    dc->SelectClipRgn(nullptr);
    RECT col{0, R.top, static_cast<LONG>(kScriptLeftPartWidth * pass.zoom + 1.0f), R.bottom};
    dc->ExcludeClipRect(&col);
    DrawGrid(dc, pass.origin, pass.zoom, R.right - R.left, R.bottom - R.top);
    dc->SelectClipRgn(nullptr);
    if (list) DrawScriptsOfPass(pass, R, drawLeftParts != 0);
    // The DC is handed back without any clipping region, so one that the caller had set before is
    // lost.
    dc->SelectClipRgn(nullptr);
    return 0;
}

// ---------------------------------------------------------------- single elements and trees

int VGraphDrawing::DrawList(CUIKList* list, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip) {
    int err = 0;
    VViewRecord* rec = views_.Start(view, &err);
    if (!rec) return err;
    VGraphWindow* window = views_.Current();
    CDC* own = nullptr;
    if (!dc) {
        dc = own = window->GetWindowDC();
        if (!dc) {
            PrintStatus("Resources low, you should save your level & quit", 1);
            return 0;
        }
    }
    VPointF origin = rec->origin;
    float zoom = rec->zoom;
    RECT R = Mapped(rec->visibleArea, origin, zoom).ToRect();
    if (clip) dc->IntersectClipRect(&R);
    for (int i = 0; list && i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (!IsVNodeKindOf(n, VT_OBJECT)) continue;
        VNode* tested = n;
        VPointF offset;
        if (IsVNodeKindOf(n, VT_LINK)) {
            static_cast<VLink*>(n->GetObject())->SetDrawnMark(false);
        } else if (n->GetObject()->GetParent()) {
            // The position of an element with a parent is relative to that parent, so the
            // positions up the chain are summed: a parent at (10, 20) inside one at (100, 200)
            // gives (110, 220). Visibility and area are then tested on the outermost ancestor that
            // has a node.
            for (VObject* p = n->GetObject()->GetParent(); p && p->GetNode(); p = p->GetParent()) {
                offset += p->GetNode()->GetPosition();
                tested = p->GetNode();
            }
        }
        if (!tested->IsVisible() || !tested->Intersects(rec->visibleArea)) continue;
        n->DrawAt(dc, &origin, offset, zoom);
        if (IsVNodeKindOf(n, VT_SCRIPT) && theSchematicSettings.showScriptLeftPart) {
            static_cast<VScript*>(n->GetObject())->DrawLeftPart(dc, origin, n->GetPosition(), zoom);
            LinePen pen(dc, GetUIColor(7));
            DrawSeparator(dc, n, origin, zoom, 0, window->GetScreenWidth());
        } else if (drawInnerGraph && IsVNodeKindOf(n, VT_BEHAVIOR) && !IsMinimizedNode(n)) {
            // The marks are cleared before the subtree is drawn, as is done for a single link
            // above.
            static_cast<VParamAble*>(n->GetObject())->ClearLinkMarks(true);
            n->DrawSubtree(dc, origin, zoom, rec->visibleArea);
        }
    }
    if (clip) dc->SelectClipRgn(nullptr);
    if (own) window->ReleaseWindowDC(own);
    return 0;
}

// Repaints just the scripts' left column, for instance without touching the boxes beside it. With
// the setting off it returns 0 before looking at the arguments.
int VGraphDrawing::DrawScriptLeftParts(CUIKList* list, CDC* dc, int plane, VGraphWindow* view) {
    if (!theSchematicSettings.showScriptLeftPart) return 0;
    if (!list) return AppError::ElementUnbound;
    if (plane != -1 && !planes_.HasPlane(plane)) return AppError::PlaneOutOfRange;
    int err = 0;
    VViewRecord* rec = views_.Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    RECT C = views_.Current()->GetClientRect();
    C.right = static_cast<LONG>(kScriptLeftPartWidth * rec->zoom + 1.0f);
    // The column's pixels turned back into graph coordinates, for comparing with the scripts:
    // pixel 60 at zoom 2 with origin 100 is 130.
    VRectF G(C.left / rec->zoom + rec->origin.x, C.top / rec->zoom + rec->origin.y, C.right / rec->zoom + rec->origin.x,
             C.bottom / rec->zoom + rec->origin.y);
    dc->SelectClipRgn(nullptr);
    dc->FillSolidRect(&C, SchematicBackgroundColor());
    LinePen pen(dc, GetUIColor(0));
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (!IsVNodeKindOf(n, VT_SCRIPT) || !n->Intersects(G) || !n->IsVisible()) continue;
        if (plane != -1 && n->GetObject()->GetGraph() != plane) continue;
        static_cast<VScript*>(n->GetObject())->DrawLeftPart(dc, rec->origin, n->GetPosition(), rec->zoom);
        DrawSeparator(dc, n, rec->origin, rec->zoom, 0, static_cast<int>(kScriptLeftPartWidth * rec->zoom));
    }
    return 0;
}

// Draws parents before children, so children end up on top; no area is clipped out here. A node's
// outer links come before the node, which paints over their ends. Scripts skip the area test, so
// their children are visited even when the script itself is out of view.
void VGraphDrawing::DrawTree(VNode* node, CDC* dc, const VPointF& origin, float zoom, const VRectF& area, int plane) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return;
    bool script = IsVNodeKindOf(node, VT_SCRIPT);
    if (!script && !node->Intersects(area)) return;
    bool inPlane = plane == -1 || node->GetObject()->GetGraph() == plane;
    // For scripts the links depend on the plane; for other elements they are drawn on any plane.
    if (IsVNodeKindOf(node, VT_PARAMABLE) && (inPlane || !script)) {
        CUIKList links;
        static_cast<VParamAble*>(node->GetObject())->GetOuterLinks(&links, 1);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* l = static_cast<VNode*>(links.GetCurrent());
            if (l && l->IsVisible() && l->Intersects(area)) l->Draw(dc, origin, zoom);
        }
    }
    if (inPlane && node->IsVisible()) node->Draw(dc, origin, zoom);
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) && IsMinimizedNode(node)) return;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        VNode* c = node->GetChild(i);
        if (c && c->GetObject() && !c->GetObject()->GetParent() && !IsVNodeKindOf(c, VT_FILLEDRECT))
            DrawTree(c, dc, origin, zoom, area, plane);
    }
}

// Paints a plane straight from its two lists without descending into children: background, grid,
// elements, then links. The left parts of the scripts come last, so that they cover links running
// through the column.
int VGraphDrawing::DrawPlane(CDC* dc, int plane, VGraphWindow* view) {
    if (!planes_.HasPlane(plane)) return AppError::PlaneOutOfRange;
    int err = 0;
    VViewRecord* rec = views_.Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    RECT R = Mapped(rec->visibleArea, rec->origin, rec->zoom).ToRect();
    dc->IntersectClipRect(&R);
    dc->FillSolidRect(&R, SchematicBackgroundColor());
    DrawGrid(dc, rec->origin, rec->zoom, viewWidth_, viewHeight_);
    // The list is shared with DrawListInPlane and may still hold the scripts of an earlier pass.
    drawnScripts_.RemoveAll();
    if (CUIKList* l = planes_.Elements(plane))
        for (int i = 0; i < l->GetCount(); ++i) {
            VNode* n = NodeAt(l, i);
            if (!n || IsVNodeKindOf(n, VT_FILLEDRECT) || !n->IsVisible() || !n->Intersects(rec->visibleArea)) continue;
            n->Draw(dc, rec->origin, rec->zoom);
            if (IsVNodeKindOf(n, VT_SCRIPT)) drawnScripts_.AddTail(n);
        }
    if (CUIKList* l = planes_.Links(plane))
        for (int i = 0; i < l->GetCount(); ++i) {
            VNode* n = NodeAt(l, i);
            if (!n || !n->IsVisible() || !n->Intersects(rec->visibleArea)) continue;
            static_cast<VLink*>(n->GetObject())->SetDrawnMark(false);
            n->Draw(dc, rec->origin, rec->zoom);
        }
    for (drawnScripts_.Rewind(); !drawnScripts_.IsAtEnd(); drawnScripts_.Next()) {
        auto* s = static_cast<VNode*>(drawnScripts_.GetCurrent());
        static_cast<VScript*>(s->GetObject())->DrawLeftPart(dc, rec->origin, s->GetPosition(), rec->zoom);
    }
    dc->SelectClipRgn(nullptr);
    return 0;
}

int VGraphDrawing::DrawTreeList(CUIKList* list, CDC* dc, int plane, VGraphWindow* view) {
    if (!list) return AppError::ElementUnbound;
    if (plane != -1 && !planes_.HasPlane(plane)) return AppError::PlaneOutOfRange;
    int err = 0;
    VViewRecord* rec = views_.Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    RECT R = Mapped(rec->visibleArea, rec->origin, rec->zoom).ToRect();
    dc->IntersectClipRect(&R);
    dc->FillSolidRect(&R, SchematicBackgroundColor());
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (n && n->IsVisible() && n->Intersects(rec->visibleArea))
            DrawTree(n, dc, rec->origin, rec->zoom, rec->visibleArea, plane);
    }
    // Drawn after the trees, so the grid lies over them, unlike in DrawPlane.
    DrawGrid(dc, rec->origin, rec->zoom, viewWidth_, viewHeight_);
    CPen pen(PS_SOLID, 1, GetUIColor(7));
    CPen* old = dc->SelectObject(&pen);
    // Scripts are not tested against the area here. The clipping region set above still holds, so
    // parts outside the view leave no trace.
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (!IsVNodeKindOf(n, VT_SCRIPT) || !n->IsVisible()) continue;
        if (theSchematicSettings.showScriptLeftPart)
            static_cast<VScript*>(n->GetObject())->DrawLeftPart(dc, rec->origin, n->GetPosition(), rec->zoom);
        DrawSeparator(dc, n, rec->origin, rec->zoom, 0, views_.Current()->GetScreenWidth());
    }
    // The local pen must be out of the DC before it is destroyed on return.
    if (old) dc->SelectObject(old);
    dc->SelectClipRgn(nullptr);
    return 0;
}

// ---------------------------------------------------------------- marker lines

void VGraphDrawing::RemoveMarkerLine(float x) {
    // Compares floats exactly, so x has to be the very value that was stored. Of several equal
    // markers the first is removed, and an unknown value changes nothing.
    auto it = std::find(markerLines_.begin(), markerLines_.end(), x);
    if (it != markerLines_.end()) markerLines_.erase(it);
}
