#include "schematic/model/VManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"

namespace {

int theNextLocalId = 1;
VResetStateQuery theResetQuery = nullptr;

VNode* NodeAt(CUIKList* list, int i) { return static_cast<VNode*>(list->GetAt(i)); }

float Area(const VRectF& r) { return r.Width() * r.Height(); }

VRectF Mapped(const VRectF& r, const VPointF& origin, float zoom) {
    return VRectF((r.left - origin.x) * zoom, (r.top - origin.y) * zoom, (r.right - origin.x) * zoom,
                  (r.bottom - origin.y) * zoom);
}

bool IsMinimizedNode(VNode* n) {
    return IsVNodeKindOf(n, VT_PARAMABLE) && static_cast<VParamAble*>(n->GetObject())->IsMinimized();
}

float ScriptHeight(VNode* n) { return static_cast<VScript*>(n->GetObject())->GetHeight(); }

// Links of the children of a parameter owner that leave those children,
// each added to the list once. A graph of a thousand boxes has thousands of
// links: whether one is listed already is asked of a set rather than of a
// walk of the list, which made every pass quadratic. A list holding a null
// keeps the walk, which stops at it.
void ChildrenOuterLinks(VNode* node, CUIKList* list) {
    std::vector<void*> found;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        VNode* c = node->GetChild(i);
        if (!IsVNodeKindOf(c, VT_PARAMABLE)) continue;
        CUIKList links;
        static_cast<VParamAble*>(c->GetObject())->GetLinks(&links, 1);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) found.push_back(links.GetCurrent());
    }
    if (found.empty()) return;
    bool wasEmpty = list->GetCount() == 0, atEnd = list->IsAtEnd();
    int at = list->GetCurrentIndex();
    std::unordered_set<void*> listed;
    bool hasNull = false;
    for (list->Rewind(); !list->IsAtEnd() && !hasNull; list->Next()) {
        hasNull = list->GetCurrent() == nullptr;
        listed.insert(list->GetCurrent());
    }
    for (void* link : found) {
        if (hasNull) {
            list->AddUnique(link);
        } else if (listed.insert(link).second) {
            list->AddTail(link);
            hasNull = link == nullptr;
        }
    }
    // The cursor stays where it was, as adding one by one leaves it.
    if (wasEmpty) {
        list->Rewind();
    } else if (atEnd) {
        while (!list->IsAtEnd()) list->Next();
    } else {
        list->GetAt(at);
    }
}

// Walks of a node's children read each child and its element, which lie
// apart in memory: the ones further on are asked for while one is read. A
// child takes far less time than a trip to memory, hence the distances.
void PrefetchNodeAhead(const std::vector<VNode*>& nodes, size_t i) {
    constexpr size_t kNodeAhead = 16, kElementAhead = 8;
    if (i + kNodeAhead < nodes.size()) PrefetchBoxStage(nodes[i + kNodeAhead], 0);
    if (i + kElementAhead < nodes.size()) PrefetchBoxStage(nodes[i + kElementAhead], 1);
}

// The nodes met so far, in open addressing: a graph's pass gathers each of
// its links twice (from the boxes at both ends), and a set with a node per
// entry would allocate for each. Clearing costs nothing: a slot counts only
// with the current stamp.
class SeenSet {
public:
    void Clear() {
        if (count_ == 0) return;
        count_ = 0;
        // A program left open clears the set thousands of times a pass: once
        // the stamp comes round again, slots of its first use would count.
        if (++stamp_ == 0) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            stamp_ = 1;
        }
    }
    // True when the node was not met before.
    bool Insert(const VNode* node) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(node) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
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
    static size_t Hash(const VNode* node) {
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        constexpr int kKeptBits = 32;
        return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(node) * kGolden) >> kKeptBits);
    }
    void Grow() {
        constexpr size_t kFirstSize = 64;  // a power of two
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max(kFirstSize, 2 * old.size()), Slot{});
        count_ = 0;
        for (const Slot& s : old)
            if (s.stamp == stamp_) Insert(s.node);
    }
    std::vector<Slot> slots_;
    std::uint32_t stamp_ = 1;
    size_t count_ = 0;
};

// The links a container is drawn with in the graph pass, each once and in
// the order found, their drawn marks cleared as they are gathered. The room
// is kept from container to container: the pass meets thousands.
class PassLinks {
public:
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
        found_.clear();
        const std::vector<VNode*>& children = node->Children();
        for (size_t i = 0; i < children.size(); ++i) {
            PrefetchNodeAhead(children, i);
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

// The same for the links drawn one after another: node, link, then its
// delay label, one stage further for each link nearer.
void PrefetchLink(const std::vector<VNode*>& links, size_t k) {
    constexpr size_t kNodeAhead = 3, kLinkAhead = 2, kLabelAhead = 1;
    if (k + kNodeAhead < links.size()) PrefetchLines(links[k + kNodeAhead], sizeof(VNode));
    if (k + kLinkAhead < links.size() && links[k + kLinkAhead]->GetObject())
        PrefetchLines(links[k + kLinkAhead]->GetObject(), sizeof(VLink));
    if (k + kLabelAhead < links.size() && IsVNodeKindOf(links[k + kLabelAhead], VT_LINK))
        static_cast<VLink*>(links[k + kLabelAhead]->GetObject())->PrefetchLabel();
}

}  // namespace

void SetVManagerResetStateQuery(VResetStateQuery query) { theResetQuery = query; }

int IsVManagerAtResetState() { return theResetQuery ? theResetQuery() : 1; }

int VManager::GetNextLocalId() { return theNextLocalId; }
int VManager::NextUserBehaviorNumber() { return VBehavior::GetUserBehaviorCounter() + 1; }

VManager::VManager() : CUIKObject(nullptr) {
    SetClassID(VT_MANAGER);
    grid_ = new VGrid();
    grid_->SetSpacing(GetUnitX(), GetUnitY());
    grid_->SetColor(GetUIColor(1));
    grid_->SetSnapping(1);
}

VManager::~VManager() {
    // The graph goes with its view; the composition stays as it is. Its
    // links forget their engine objects first: a link's end undoes its
    // engine link through the node that owns it, which the elements below
    // take with them.
    for (auto& [plane, list] : linkLists_)
        for (list->Rewind(); !list->IsAtEnd(); list->Next())
            if (auto* n = static_cast<VNode*>(list->GetCurrent()); n && n->GetObject())
                static_cast<VLink*>(n->GetObject())->ResetEndpointData();
    for (auto& [plane, list] : elementLists_) {
        for (list->Rewind(); !list->IsAtEnd(); list->Next()) {
            auto* n = static_cast<VNode*>(list->GetCurrent());
            if (!n) continue;
            if (n->GetParentObjectNode()) UIMessageBox("Warning : Zelk may cause a fatal error", nullptr, MB_OK);
            n->Release();
        }
        delete list;
    }
    for (auto& [plane, list] : linkLists_) {
        for (list->Rewind(); !list->IsAtEnd(); list->Next())
            if (auto* n = static_cast<VNode*>(list->GetCurrent())) n->Release();
        delete list;
    }
    for (auto& [view, record] : viewRecords_) delete record;
    elementLists_.clear();
    linkLists_.clear();
    viewRecords_.clear();
    delete grid_;
    delete[] markerLines_;
}

int VManager::Release() { return CUIKObject::Release(); }

// ---------------------------------------------------------------- views

int VManager::AddGraph(VGraphWindow* view) {
    if (!view) return AppError::BadArgument;
    if (viewRecords_.count(view)) return AppError::ViewAlreadyRegistered;
    auto* r = new ViewRecord;
    RECT c = view->GetClientRect();
    r->visibleArea = VRectF(float(c.left), float(c.top), float(c.right), float(c.bottom));
    viewRecords_[view] = r;
    currentView_ = view;
    return 0;
}

int VManager::RemoveGraph(VGraphWindow* view) {
    if (!view) return AppError::BadArgument;
    auto it = viewRecords_.find(view);
    if (it == viewRecords_.end()) return AppError::ViewNotRegistered;
    delete it->second;
    viewRecords_.erase(it);
    if (currentView_ == view) currentView_ = nullptr;
    return 0;
}

int VManager::SetGraphPlane(int plane, VGraphWindow* view) {
    if (!view || plane < lowestPlane_ || plane > highestPlane_) return AppError::BadArgument;
    ViewRecord* r = GetViewRecord(view);
    if (!r) return AppError::ViewNotRegistered;
    r->plane = plane;
    return 0;
}

int VManager::GetGraphPlane(VGraphWindow* view) {
    if (view) currentView_ = view;
    ViewRecord* r = GetViewRecord(currentView_);
    return r ? r->plane : 0;
}

VManager::ViewRecord* VManager::GetViewRecord(VGraphWindow* view) {
    auto it = viewRecords_.find(view);
    return it == viewRecords_.end() ? nullptr : it->second;
}

VManager::ViewRecord* VManager::Start(VGraphWindow* view, int* error) {
    if (view) currentView_ = view;
    if (!currentView_) {
        if (error) *error = AppError::NoView;
        return nullptr;
    }
    ViewRecord* r = GetViewRecord(currentView_);
    if (!r && error) *error = AppError::ViewNotRegistered;
    return r;
}

// ---------------------------------------------------------------- factory

CUIKList& VManager::ListOf(std::map<int, CUIKList*>& lists, int plane) {
    CUIKList*& l = lists[plane];
    if (!l) l = new CUIKList;
    return *l;
}

CUIKList* VManager::GetElementList(int plane) {
    auto it = elementLists_.find(plane);
    return it == elementLists_.end() ? nullptr : it->second;
}

CUIKList* VManager::GetLinkList(int plane) {
    auto it = linkLists_.find(plane);
    return it == linkLists_.end() ? nullptr : it->second;
}

VNode* VManager::CreateElement(int type, int plane) {
    int id = theNextLocalId;
    VObject* e = nullptr;
    switch (type) {
    case VT_COMPOSITE:
        e = new VComposite(id);
        break;
    case VT_RECTANGLE:
        e = new VRectangle(id);
        break;
    case VT_CIRCLE:
        e = new VCircle(id);
        break;
    case VT_TRIANGLE:
        e = new VTriangle(id);
        break;
    case VT_SHAPE:
        e = new VShape(id);
        break;
    case VT_TEXT:
        e = new VText(id);
        break;
    case VT_BITMAPSHAPE:
        e = new VBitmapShape(id);
        break;
    case VT_BEHAVIOR:
        e = new VBehavior(id);
        break;
    case VT_FILLEDRECT:
        e = new VFilledRect(id);
        break;
    case VT_LINK:
        e = new VLink(id);
        break;
    case VT_PARAMOP:
        e = new VParamOp(id);
        break;
    case VT_SCRIPT:
        e = new VScript(id);
        break;
    case VT_STARTER:
        e = new VStarter(id);
        break;
    case VT_COMMENT:
        e = new VComment(id);
        break;
    case VT_BEHAVIORINPUT:
    case VT_BEHAVIOROUTPUT:
    case VT_BEHAVIORIO:
        e = new VBehaviorIO(id);
        e->SetType(type);
        break;
    case VT_PARAMIN:
        e = new VParamIn(id);
        break;
    case VT_PARAMOUT:
        e = new VParamOut(id);
        break;
    case VT_PARAMLOCAL:
        e = new VParamLocal(id);
        break;
    default:
        return nullptr;
    }
    ++theNextLocalId;
    auto* node = new VNode();
    node->SetGrid(grid_);
    node->SetObject(e);
    e->SetGraph(plane);
    ListOf(type == VT_LINK ? linkLists_ : elementLists_, plane).AddTail(node);
    return node;
}

VNode* VManager::CreateObject(int type) {
    ViewRecord* r = GetViewRecord(currentView_);
    if (!currentView_ || !r) return nullptr;
    return CreateElement(type, r->plane);
}

VNode* VManager::CreateObjectInGraph(int type, VGraphWindow* view) {
    if (view) currentView_ = view;
    if (ViewRecord* r = GetViewRecord(currentView_)) return CreateElement(type, r->plane);
    return CreateObject(type);
}

namespace {
template <class F>
void ForPlanes(int first, int lo, int hi, F f) {
    if (first >= lo && first <= hi && f(first)) return;
    for (int p = lo; p <= hi; ++p)
        if (p != first && f(p)) return;
}
}  // namespace

VNode* VManager::FindObjectByID(int id) {
    ViewRecord* r = GetViewRecord(currentView_);
    VNode* found = nullptr;
    ForPlanes(r ? r->plane : -1, lowestPlane_, highestPlane_,
              [&](int p) { return (found = FindObjectByIDInPlane(id, p)); });
    return found;
}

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
    ViewRecord* r = GetViewRecord(currentView_);
    VNode* found = nullptr;
    ForPlanes(r ? r->plane : -1, lowestPlane_, highestPlane_,
              [&](int p) { return (found = FindObjectByNameInPlane(name, p)); });
    return found;
}

VNode* VManager::FindObjectByNameInPlane(std::string name, int plane) {
    CUIKList* l = GetElementList(plane);
    if (!l) return nullptr;
    auto same = [&name](VNode* n) {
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

VNode* VManager::FindNextNodeOfElement(VObject* element) { return FindNodeOfElementFrom(element, true); }

// ---------------------------------------------------------------- registering and deleting

int VManager::AddObject(VNode* node) {
    if (!node || !node->GetObject() || IsVNodeKindOf(node, VT_LINK)) return AppError::BadArgument;
    ListOf(elementLists_, node->GetObject()->GetGraph()).AddTail(node);
    node->AddRef();
    return 0;
}

int VManager::RemoveObject(VNode* node) { return DeleteObject(node); }

int VManager::DeleteObject(VNode* node) {
    if (!node) return AppError::BadArgument;
    if (node == highlightedNode_) highlightedNode_ = nullptr;
    if (IsVNodeKindOf(node, VT_LINK)) return DeleteLink(node, 0, 0);
    CUIKList* l = node->GetObject() ? GetElementList(node->GetObject()->GetGraph()) : nullptr;
    if (!l) return AppError::PlaneOutOfRange;
    if (!l->Remove(node)) return AppError::NotInList;
    node->Release();
    return 0;
}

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
                l->RemoveCurrent();
                if (n == highlightedNode_) highlightedNode_ = nullptr;
                n->Release();
                return 0;
            }
        }
    }
    return AppError::NotInList;
}

int VManager::DeleteLink(VNode* linkNode, int detach, int reset) {
    if (!IsVNodeKindOf(linkNode, VT_LINK)) return AppError::BadArgument;
    auto* link = static_cast<VLink*>(linkNode->GetObject());
    int p = link->GetGraph();
    CUIKList* ll = GetLinkList(p);
    CUIKList* el = GetElementList(p);
    if (!ll) return AppError::PlaneOutOfRange;
    if (!ll->Remove(linkNode)) return AppError::NotInList;
    CUIKList points;
    link->GetControlPoints(&points);
    if (detach) {
        VNode* s = link->GetSource();
        if (IsVNodeKindOf(s, VT_STARTER)) s = s->GetParent();
        if (IsVNodeKindOf(s, VT_PARAMABLE)) static_cast<VParamAble*>(s->GetObject())->RemoveLink(linkNode);
        VNode* d = link->GetDestination();
        if (IsVNodeKindOf(d, VT_PARAMABLE)) static_cast<VParamAble*>(d->GetObject())->RemoveLink(linkNode);
    }
    if (el)
        for (points.Rewind(); !points.IsAtEnd(); points.Next()) {
            auto* c = static_cast<VNode*>(points.GetCurrent());
            if (el->Remove(c)) {
                if (c == highlightedNode_) highlightedNode_ = nullptr;
                c->Release();
            }
        }
    if (linkNode == highlightedNode_) highlightedNode_ = nullptr;
    if (reset) link->ResetEndpointData();
    linkNode->Release();
    return 0;
}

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
    if (DeleteLink(linkNode, 0, 0)) return AppError::NotInList;
    if (IsVNodeKindOf(other, VT_PARAMABLE)) static_cast<VParamAble*>(other->GetObject())->RemoveLink(linkNode);
    return 0;
}

int VManager::DeleteLinksOf(VNode* node, int reset) {
    if (!IsVNodeKindOf(node, VT_PARAMABLE)) return AppError::BadArgument;
    CUIKList links;
    static_cast<VParamAble*>(node->GetObject())->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) DeleteLink(static_cast<VNode*>(links.GetCurrent()), 1, reset);
    return 0;
}

int VManager::DeleteLinkNodes(CUIKList* list, int plane) {
    CUIKList* ll = GetLinkList(plane);
    CUIKList* el = GetElementList(plane);
    CUIKList points;
    if (list && ll)
        for (list->Rewind(); !list->IsAtEnd(); list->Next()) {
            auto* n = static_cast<VNode*>(list->GetCurrent());
            if (!ll->Remove(n)) continue;
            auto* link = static_cast<VLink*>(n->GetObject());
            link->GetControlPoints(&points);
            link->ResetEndpointData();
            n->Release();
        }
    if (el)
        for (points.Rewind(); !points.IsAtEnd(); points.Next())
            if (el->Remove(points.GetCurrent())) static_cast<VNode*>(points.GetCurrent())->Release();
    highlightedNode_ = nullptr;
    return 0;
}

int VManager::HideAll() {
    for (auto& [p, l] : elementLists_)
        for (int i = 0; i < l->GetCount(); ++i)
            if (VNode* n = NodeAt(l, i)) n->SetVisible(false, true, nullptr);
    return 0;
}

int VManager::ClearAll(int releaseNodes, int deleteEngineObjects) {
    highlightedNode_ = nullptr;
    for (auto& [p, l] : elementLists_) {
        if (releaseNodes) {
            CUIKList copy;
            copy.Swap(l);
            for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
                auto* n = static_cast<VNode*>(copy.GetCurrent());
                if (!IsVNodeKindOf(n, VT_OBJECT)) continue;
                VObject* e = n->GetObject();
                if (deleteEngineObjects) {
                    if (QzObject* o = e->GetQzObject()) {
                        int script = IsVNodeKindOf(n, VT_SCRIPT);
                        DeleteEngineObjectByID(o->GetID(), nullptr, script, script);
                    }
                } else {
                    e->SetQzObject(nullptr);
                }
                n->Release();
            }
        }
        delete l;
    }
    for (auto& [p, l] : linkLists_) {
        if (releaseNodes) {
            CUIKList copy;
            copy.Swap(l);
            for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
                auto* n = static_cast<VNode*>(copy.GetCurrent());
                if (!n) continue;
                if (!deleteEngineObjects && n->GetObject()) static_cast<VLink*>(n->GetObject())->ResetEndpointData();
                n->Release();
            }
        }
        delete l;
    }
    elementLists_.clear();
    linkLists_.clear();
    theNextLocalId = 1;
    VBehavior::ResetUserBehaviorCounter();
    TheObjectManager.ClearSecondTable();
    drawingOrder_.Clear(1);
    return 0;
}

int VManager::ClearAllNodes() {
    highlightedNode_ = nullptr;
    TheObjectManager.ClearSecondTable();
    for (auto& [p, l] : elementLists_) {
        l->RemoveAll();
        delete l;
    }
    for (auto& [p, l] : linkLists_) {
        l->RemoveAll();
        delete l;
    }
    elementLists_.clear();
    linkLists_.clear();
    theNextLocalId = 1;
    VBehavior::ResetUserBehaviorCounter();
    return 0;
}

// ---------------------------------------------------------------- drawing

void VManager::BuildDrawingOrder(CUIKList* list, float zoom, const VRectF& area, int plane) {
    drawingOrder_.Clear(0);
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) AddToDrawingOrder(NodeAt(list, i), zoom, area, plane);
}

void VManager::AddToDrawingOrder(VNode* node, float zoom, const VRectF& area, int plane) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return;
    if (!node->Intersects(area)) return;
    if ((plane == -1 || node->GetObject()->GetGraph() == plane) && node->IsVisible()) drawingOrder_.Append(node);
    // Most boxes hold no graph: whether they are minimized is not asked.
    if (node->GetChildCount() == 0 || (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) && IsMinimizedNode(node))) return;
    const std::vector<VNode*>& children = node->Children();
    for (size_t i = 0; i < children.size(); ++i) {
        PrefetchNodeAhead(children, i);
        VNode* c = children[i];
        if (c && c->GetObject() && !c->GetObject()->GetParent()) AddToDrawingOrder(c, zoom, area, plane);
    }
}

namespace {

// While box i of the drawing order is drawn, the memory is asked for what
// the boxes drawn after it will read, one stage further for each box nearer:
// node, element, then the stages of the element's parts.
void PrefetchAhead(VirtualArray& order, int i) {
    constexpr int kPartStages = 4;
    auto at = [&](int k) { return k >= 0 ? static_cast<VNode*>(order.ElementAt(k)) : nullptr; };
    constexpr int kNodeAhead = kPartStages + 2, kElementAhead = kPartStages + 1;
    PrefetchBoxStage(at(i - kNodeAhead), 0);
    PrefetchBoxStage(at(i - kElementAhead), 1);
    for (int stage = 0; stage < kPartStages; ++stage) PrefetchBoxStage(at(i - kPartStages + stage), stage + 2);
}

}  // namespace

// The part of a behavior box that its own drawing paints whole: nothing
// behind it shows there.
RECT VManager::CoveredArea(VNode* box, const VPointF& origin, float zoom, float left) {
    VRectF b = box->GetBoundingRect();
    if (static_cast<VBehavior*>(box->GetObject())->HadTargetPin()) b.left += 15.0f;
    b.left += UX();
    b.right -= UX();
    b.top += UY();
    b.bottom -= UY();
    VRectF m = Mapped(b, origin, zoom);
    m.left = std::max(m.left, left);
    return m.ToRect();
}

// The background, except under the boxes about to be drawn: each paints its
// covered area over whatever lay there, and a full view of boxes would
// otherwise be filled twice.
void VManager::FillBehindBoxes(CDC* dc, const RECT& area, COLORREF color, const VPointF& origin, float zoom,
                               float left) {
    const int saved = dc->SaveDC();
    bool covered = false;
    for (int i = drawingOrder_.GetCount() - 1; i >= 0 && !covered; --i) {
        auto* n = static_cast<VNode*>(drawingOrder_.ElementAt(i));
        if (!n || !n->IsVisible() || !IsVNodeKindOf(n, VT_BEHAVIOR)) continue;
        RECT rr = CoveredArea(n, origin, zoom, left);
        covered = rr.right > rr.left && dc->ExcludeClipRect(&rr) == NULLREGION;
    }
    if (!covered) dc->FillSolidRect(&area, color);
    if (saved) dc->RestoreDC(saved);
}

void VManager::DrawSeparator(CDC* dc, VNode* script, const VPointF& origin, float zoom, int x0, int x1) {
    VPointF d = (script->GetPosition() - origin) * zoom;
    POINT p = d.ToPoint();
    int y = p.y + static_cast<int>(ScriptHeight(script) * zoom) - 1;
    dc->MoveTo(x0, y);
    dc->LineTo(x1, y);
}

int VManager::drawObjectListInPlane(CUIKList* list, CDC* dc, int plane, VGraphWindow* view, int drawLeftParts,
                                    int rebuildOrder) {
    if (plane != -1 && (plane < lowestPlane_ || plane > highestPlane_)) return AppError::PlaneOutOfRange;
    int err = 0;
    ViewRecord* rec = Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    VPointF origin = rec->origin;
    float zoom = rec->zoom;
    RECT R = Mapped(rec->visibleArea, origin, zoom).ToRect();
    dc->IntersectClipRect(&R);
    bool printFillOff = SchematicPrintSwitches.printing && !SchematicPrintSwitches.fillScriptRightPart;
    float left = kScriptLeftPartWidth * zoom;
    if (list && rebuildOrder) BuildDrawingOrder(list, zoom, rec->visibleArea, plane);
    if (list) FillBehindBoxes(dc, R, printFillOff ? GetUIColor(0) : GetBackgroundColor(), origin, zoom, left);
    for (int i = 0; i < markerLineCount_; ++i) {
        float x = markerLines_[i];
        if (x < rec->visibleArea.left || x > rec->visibleArea.right) continue;
        int xi = static_cast<int>((x - origin.x) * zoom);
        dc->MoveTo(xi, 0);
        dc->LineTo(xi, viewHeight_);
    }
    drawnScripts_.RemoveAll();
    PassLinks links;
    for (int i = drawingOrder_.GetCount() - 1; i >= 0; --i) {
        PrefetchAhead(drawingOrder_, i);
        auto* n = static_cast<VNode*>(drawingOrder_.ElementAt(i));
        if (!n || !n->IsVisible() || IsVNodeKindOf(n, VT_FILLEDRECT)) continue;
        bool script = IsVNodeKindOf(n, VT_SCRIPT);
        bool behavior = IsVNodeKindOf(n, VT_BEHAVIOR);
        if (script || behavior) {
            auto* c = static_cast<VBehaviorContainer*>(n->GetObject());
            links.Clear();
            if (script) {
                if (list) drawnScripts_.AddTail(n);
                links.AddStarterLinks(c);
            }
            if (n->GetChildCount() > 0 && !c->IsMinimized()) links.AddChildrenLinks(n);
            if (list)
                n->Draw(dc, origin, zoom);
            else if (c->IsFlag4Set())
                c->DrawLive(dc, origin, n->GetPosition(), zoom);
            const std::vector<VNode*>& drawn = links.Links();
            for (size_t k = 0; k < drawn.size(); ++k) {
                PrefetchLink(drawn, k);
                VNode* ln = drawn[k];
                if (!IsVNodeKindOf(ln, VT_LINK) || !ln->IsVisible()) continue;
                auto* link = static_cast<VLink*>(ln->GetObject());
                VPointF source, destination;
                if (!link->MeetsArea(rec->visibleArea, &source, &destination)) continue;
                if (!list && !link->IsActivated() && !link->IsShownActive()) continue;
                link->SetDrawnMark(false);
                link->DrawAnchored(dc, origin, ln->GetPosition(), zoom, source, destination);
            }
            if (behavior) {
                RECT rr = CoveredArea(n, origin, zoom, left);
                if (rr.right > rr.left && dc->ExcludeClipRect(&rr) == NULLREGION) break;
            }
        } else if (list) {
            n->Draw(dc, origin, zoom);
            VRectF m = Mapped(n->GetBoundingRect(), origin, zoom);
            m.left = std::max(m.left, left);
            if (IsVNodeKindOf(n, VT_PARAMOP)) {
                m.top += UY();
                m.bottom -= UY();
            }
            RECT rr = m.ToRect();
            if (rr.right > rr.left && dc->ExcludeClipRect(&rr) == NULLREGION) break;
        }
    }
    dc->SelectClipRgn(nullptr);
    RECT col{0, R.top, static_cast<LONG>(kScriptLeftPartWidth * zoom + 1.0f), R.bottom};
    dc->ExcludeClipRect(&col);
    if (theSchematicSettings.showGrid && grid_) grid_->Draw(dc, origin, zoom, R.right - R.left, R.bottom - R.top);
    dc->SelectClipRgn(nullptr);
    if (list) {
        CPen pen(PS_SOLID, 1, printFillOff ? GetUIColor(7) : GetUIColor(0));
        CPen* old = dc->SelectObject(&pen);
        if (!old) OutputDebugStringA("VManager::drawObjectListInPlane, SelectObject failed");
        for (drawnScripts_.Rewind(); !drawnScripts_.IsAtEnd(); drawnScripts_.Next()) {
            auto* s = static_cast<VNode*>(drawnScripts_.GetCurrent());
            if (drawLeftParts && theSchematicSettings.showScriptLeftPart && s->IsVisible())
                static_cast<VScript*>(s->GetObject())->DrawLeftPart(dc, origin, s->GetPosition(), zoom);
            DrawSeparator(dc, s, origin, zoom, R.left, R.right);
        }
        if (old) dc->SelectObject(old);
    }
    dc->SelectClipRgn(nullptr);
    return 0;
}

int VManager::drawObjectList(CUIKList* list, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip) {
    int err = 0;
    ViewRecord* rec = Start(view, &err);
    if (!rec) return err;
    CDC* own = nullptr;
    if (!dc) {
        dc = own = currentView_->GetWindowDC();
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
            for (VObject* p = n->GetObject()->GetParent(); p && p->GetNode(); p = p->GetParent()) {
                offset += p->GetNode()->GetPosition();
                tested = p->GetNode();
            }
        }
        if (!tested->IsVisible() || !tested->Intersects(rec->visibleArea)) continue;
        n->DrawAt(dc, &origin, offset, zoom);
        if (IsVNodeKindOf(n, VT_SCRIPT) && theSchematicSettings.showScriptLeftPart) {
            static_cast<VScript*>(n->GetObject())->DrawLeftPart(dc, origin, n->GetPosition(), zoom);
            CPen pen(PS_SOLID, 1, GetUIColor(7));
            CPen* old = dc->SelectObject(&pen);
            if (!old) OutputDebugStringA("VManager::drawObjectListInPlane, SelectObject failed");
            DrawSeparator(dc, n, origin, zoom, 0, currentView_->GetScreenWidth());
            if (old) dc->SelectObject(old);
        } else if (drawInnerGraph && IsVNodeKindOf(n, VT_BEHAVIOR) && !IsMinimizedNode(n)) {
            static_cast<VParamAble*>(n->GetObject())->ClearLinkMarks(true);
            n->DrawSubtree(dc, origin, zoom, rec->visibleArea);
        }
    }
    if (clip) dc->SelectClipRgn(nullptr);
    if (own) currentView_->ReleaseWindowDC(own);
    return 0;
}

int VManager::drawObject(VNode* node, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return AppError::BadArgument;
    CUIKList one;
    one.AddTail(node);
    return drawObjectList(&one, dc, view, drawInnerGraph, clip);
}

int VManager::DrawScriptLeftParts(CUIKList* list, CDC* dc, int plane, VGraphWindow* view) {
    if (!theSchematicSettings.showScriptLeftPart) return 0;
    if (!list) return AppError::ElementUnbound;
    if (plane != -1 && (plane < lowestPlane_ || plane > highestPlane_)) return AppError::PlaneOutOfRange;
    int err = 0;
    ViewRecord* rec = Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    RECT C = currentView_->GetClientRect();
    C.right = static_cast<LONG>(kScriptLeftPartWidth * rec->zoom + 1.0f);
    VRectF G(C.left / rec->zoom + rec->origin.x, C.top / rec->zoom + rec->origin.y, C.right / rec->zoom + rec->origin.x,
             C.bottom / rec->zoom + rec->origin.y);
    dc->SelectClipRgn(nullptr);
    dc->FillSolidRect(&C, GetBackgroundColor());
    CPen pen(PS_SOLID, 1, GetUIColor(0));
    CPen* old = dc->SelectObject(&pen);
    if (!old) OutputDebugStringA("VManager::drawObjectListInPlane, SelectObject failed");
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (!IsVNodeKindOf(n, VT_SCRIPT) || !n->Intersects(G) || !n->IsVisible()) continue;
        if (plane != -1 && n->GetObject()->GetGraph() != plane) continue;
        static_cast<VScript*>(n->GetObject())->DrawLeftPart(dc, rec->origin, n->GetPosition(), rec->zoom);
        DrawSeparator(dc, n, rec->origin, rec->zoom, 0, static_cast<int>(kScriptLeftPartWidth * rec->zoom));
    }
    if (old) dc->SelectObject(old);
    return 0;
}

void VManager::DrawTree(VNode* node, CDC* dc, const VPointF& origin, float zoom, const VRectF& area, int plane) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return;
    bool script = IsVNodeKindOf(node, VT_SCRIPT);
    if (!script && !node->Intersects(area)) return;
    bool inPlane = plane == -1 || node->GetObject()->GetGraph() == plane;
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

int VManager::DrawPlane(CDC* dc, int plane, VGraphWindow* view) {
    if (plane < lowestPlane_ || plane > highestPlane_) return AppError::PlaneOutOfRange;
    int err = 0;
    ViewRecord* rec = Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    RECT R = Mapped(rec->visibleArea, rec->origin, rec->zoom).ToRect();
    dc->IntersectClipRect(&R);
    dc->FillSolidRect(&R, GetBackgroundColor());
    if (theSchematicSettings.showGrid && grid_) grid_->Draw(dc, rec->origin, rec->zoom, viewWidth_, viewHeight_);
    drawnScripts_.RemoveAll();
    if (CUIKList* l = GetElementList(plane))
        for (int i = 0; i < l->GetCount(); ++i) {
            VNode* n = NodeAt(l, i);
            if (!n || IsVNodeKindOf(n, VT_FILLEDRECT) || !n->IsVisible() || !n->Intersects(rec->visibleArea)) continue;
            n->Draw(dc, rec->origin, rec->zoom);
            if (IsVNodeKindOf(n, VT_SCRIPT)) drawnScripts_.AddTail(n);
        }
    if (CUIKList* l = GetLinkList(plane))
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

int VManager::DrawAllPlanes(CDC* dc, VGraphWindow* view) {
    for (int p = lowestPlane_; p <= highestPlane_; ++p)
        if (int r = DrawPlane(dc, p, view)) return r;
    return 0;
}

int VManager::DrawTreeList(CUIKList* list, CDC* dc, int plane, VGraphWindow* view) {
    if (!list) return AppError::ElementUnbound;
    if (plane != -1 && (plane < lowestPlane_ || plane > highestPlane_)) return AppError::PlaneOutOfRange;
    int err = 0;
    ViewRecord* rec = Start(view, &err);
    if (!rec) return err;
    if (!dc) return AppError::BadArgument;
    RECT R = Mapped(rec->visibleArea, rec->origin, rec->zoom).ToRect();
    dc->IntersectClipRect(&R);
    dc->FillSolidRect(&R, GetBackgroundColor());
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (n && n->IsVisible() && n->Intersects(rec->visibleArea))
            DrawTree(n, dc, rec->origin, rec->zoom, rec->visibleArea, plane);
    }
    if (theSchematicSettings.showGrid && grid_) grid_->Draw(dc, rec->origin, rec->zoom, viewWidth_, viewHeight_);
    CPen pen(PS_SOLID, 1, GetUIColor(7));
    CPen* old = dc->SelectObject(&pen);
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* n = NodeAt(list, i);
        if (!IsVNodeKindOf(n, VT_SCRIPT) || !n->IsVisible()) continue;
        if (theSchematicSettings.showScriptLeftPart)
            static_cast<VScript*>(n->GetObject())->DrawLeftPart(dc, rec->origin, n->GetPosition(), rec->zoom);
        DrawSeparator(dc, n, rec->origin, rec->zoom, 0, currentView_->GetScreenWidth());
    }
    if (old) dc->SelectObject(old);
    dc->SelectClipRgn(nullptr);
    return 0;
}

void VManager::CollectVisibleTree(VNode* node, CUIKList* list, CUIKList* links, float zoom, const VRectF& area,
                                  int plane) {
    if (!IsVNodeKindOf(node, VT_OBJECT) || !node->Intersects(area)) return;
    if ((plane == -1 || node->GetObject()->GetGraph() == plane) && node->IsVisible() && list) list->AddTail(node);
    if (links && IsVNodeKindOf(node, VT_PARAMABLE)) ChildrenOuterLinks(node, links);
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) && IsMinimizedNode(node)) return;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        VNode* c = node->GetChild(i);
        if (c && c->GetObject() && !c->GetObject()->GetParent()) CollectVisibleTree(c, list, links, zoom, area, plane);
    }
}

void VManager::CollectVisibleTreeList(CUIKList* roots, CUIKList* list, CUIKList* links, float zoom, const VRectF& area,
                                      int plane) {
    if (!roots) return;
    for (int i = 0; i < roots->GetCount(); ++i) CollectVisibleTree(NodeAt(roots, i), list, links, zoom, area, plane);
}

void VManager::ClearLinkDrawMarks(int plane) {
    if (CUIKList* l = GetLinkList(plane))
        for (int i = 0; i < l->GetCount(); ++i)
            if (VLinkElement* e = VLinkOf(NodeAt(l, i))) e->SetDrawnMark(false);
}

int VManager::UpdateDrawingOrder(int plane) {
    if (plane < lowestPlane_ || plane > highestPlane_) return AppError::PlaneOutOfRange;
    CUIKList* l = GetElementList(plane);
    if (!l) return 0;
    CUIKList main, scripts;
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
    if (main.GetCount() != old) OutputDebugStringA("VManager::UpdateDrawingOrder error");
    l->RemoveAll();
    l->Swap(&main);
    return 0;
}

int VManager::UpdateAllDrawingOrders() {
    for (int p = lowestPlane_; p <= highestPlane_; ++p) UpdateDrawingOrder(p);
    return 0;
}

// ---------------------------------------------------------------- separators, limits, grid

void VManager::AddSeparator(float x) {
    auto* a = new float[markerLineCount_ + 1];
    std::copy(markerLines_, markerLines_ + markerLineCount_, a);
    a[markerLineCount_++] = x;
    delete[] markerLines_;
    markerLines_ = a;
}

void VManager::RemoveSeparator(float x) {
    for (int i = 0; i < markerLineCount_; ++i)
        if (markerLines_[i] == x) {
            std::copy(markerLines_ + i + 1, markerLines_ + markerLineCount_, markerLines_ + i);
            --markerLineCount_;
            return;
        }
}

void VManager::SetOriginLimits(float lowX, float lowY, float extentX, float extentY) {
    lowestOrigin_ = VPointF(lowX, lowY);
    extent_ = VPointF(extentX, extentY);
}

VPointF VManager::SnapToGrid(const VPointF& p) { return grid_ && grid_->IsSnapping() ? grid_->SnapToNode(p) : p; }

VPointF VManager::SnapToGridCell(const VPointF& p) {
    return grid_ && grid_->IsSnapping() ? grid_->SnapToCellCenter(p, 1.0f) : p;
}

// ---------------------------------------------------------------- coordinates

void VManager::ClampOrigin(ViewRecord* r) {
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

VPointF VManager::SetOrigin(const VPointF& origin, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return VPointF();
    r->origin = origin;
    ClampOrigin(r);
    return r->origin;
}

float VManager::SetZoom(float zoom, const VPointF* fixed, VGraphWindow* view) {
    if (zoom <= 0.0f) return -1.0f;
    ViewRecord* r = Start(view, nullptr);
    if (!r) return 0.0f;
    float old = r->zoom;
    VPointF P;
    if (fixed) {
        P = *fixed;
    } else {
        RECT c = currentView_->GetClientRect();
        P = VPointF((c.left + c.right) * 0.5f / old + r->origin.x, (c.top + c.bottom) * 0.5f / old + r->origin.y);
    }
    VPointF d = (P - r->origin) * (old / zoom);
    r->origin = P - d;
    ClampOrigin(r);
    r->zoom = zoom;
    return old;
}

float VManager::SetZoomAtViewPoint(float zoom, const POINT* viewPoint, VGraphWindow* view) {
    if (zoom <= 0.0f) return -1.0f;
    ViewRecord* r = Start(view, nullptr);
    if (!r) return 0.0f;
    POINT vp = viewPoint ? *viewPoint : POINT{0, 0};
    VPointF g = ScreenToGraph(vp, nullptr);
    return SetZoom(zoom, &g, nullptr);
}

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
    return ScrollBy(VPointF(offset.x / r->zoom, offset.y / r->zoom), nullptr);
}

VPointF VManager::ScreenToGraph(const POINT& p, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return VPointF();
    return VPointF(p.x / r->zoom + r->origin.x, p.y / r->zoom + r->origin.y);
}

POINT VManager::GraphToScreen(const VPointF& p, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return POINT{0, 0};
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

int VManager::GetVisibleRect(VGraphWindow* view, int withoutLeftColumn) {
    if (view) currentView_ = view;
    if (!currentView_) return AppError::BadArgument;
    ViewRecord* r = GetViewRecord(currentView_);
    if (!r) return AppError::ViewNotRegistered;
    RECT c = currentView_->GetClientRect();
    if (withoutLeftColumn) c.left += static_cast<LONG>(kScriptLeftPartWidth * r->zoom);
    return ScreenToGraphRect(c.left, c.top, c.right, c.bottom, nullptr);
}

int VManager::ScreenToGraphRect(int left, int top, int right, int bottom, VGraphWindow* view) {
    if (view) currentView_ = view;
    if (!currentView_) return AppError::BadArgument;
    ViewRecord* r = GetViewRecord(currentView_);
    if (!r) return AppError::ViewNotRegistered;
    r->visibleArea = VRectF(left / r->zoom + r->origin.x, top / r->zoom + r->origin.y, right / r->zoom + r->origin.x,
                            bottom / r->zoom + r->origin.y);
    return 0;
}

int VManager::SetVisibleArea(const VRectF& area, VGraphWindow* view) {
    if (view) currentView_ = view;
    if (!currentView_) return AppError::BadArgument;
    ViewRecord* r = GetViewRecord(currentView_);
    if (!r) return AppError::ViewNotRegistered;
    r->visibleArea = area;
    return 0;
}

VRectF VManager::GetVisibleArea(VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    return r ? r->visibleArea : VRectF();
}

RECT VManager::GraphToScreenRect(VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return RECT{0, 0, 0, 0};
    return Mapped(r->visibleArea, r->origin, r->zoom).ToRect();
}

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
    extent_ = VPointF();
    for (auto& [p, l] : elementLists_)
        for (int i = 0; i < l->GetCount(); ++i)
            if (VNode* n = NodeAt(l, i)) take(n);
    return 0;
}

// ---------------------------------------------------------------- picking

int VManager::HitsPart(VNode* node, const VPointF& p) {
    if (!IsVNodeKindOf(node, VT_COMPOSITE)) return 1;
    VNode* part = static_cast<VComposite*>(node->GetObject())->PickChild(p - node->GetPosition());
    return IsVNodeKindOf(part, VT_OBJECT) ? 1 : 0;
}

namespace {

bool BlocksLinks(VNode* best) {
    if (!best) return false;
    int t = best->GetObject()->GetType();
    if (t == VT_FILLEDRECT || t == VT_BEHAVIORINPUT || t == VT_BEHAVIOROUTPUT || t == VT_PARAMIN || t == VT_PARAMOUT ||
        t == VT_PARAMLOCAL)
        return true;
    if (IsVNodeKindOf(best, VT_BEHAVIOR) &&
        IsVObjectKindOf(static_cast<VComposite*>(best->GetObject())->GetActiveChildObject(), VT_BEHAVIORIO))
        return true;
    if (IsVNodeKindOf(best, VT_PARAMABLE)) {
        auto* pa = static_cast<VParamAble*>(best->GetObject());
        if (pa->IsActiveChildParameter() || pa->IsMinimized()) return true;
    }
    return false;
}

}  // namespace

VNode* VManager::PickIn(int plane, const VPointF& P, bool leftColumn, bool shiftScripts, int searchLinks, int precise,
                        VNode*& best, float& bestArea, VNode*& band, const VPointF& origin) {
    auto walk = [&](CUIKList* l) {
        if (!l) return;
        for (int i = l->GetCount() - 1; i >= 0; --i) {
            VNode* n = NodeAt(l, i);
            if (!n || !n->GetObject() || !n->IsVisible() || !n->IsPickable()) continue;
            bool script = IsVNodeKindOf(n, VT_SCRIPT);
            VPointF Q = P;
            if (script && shiftScripts) Q.x -= origin.x;
            if (!leftColumn && n->HitTest(Q, 0.0f) && (!precise || HitsPart(n, Q))) {
                float a = Area(n->GetObject()->GetRect());
                if (!best || bestArea > a) {
                    best = n;
                    bestArea = a;
                }
            }
            if (script && !band) {
                float y = n->GetPosition().y;
                if (y <= Q.y && Q.y <= y + ScriptHeight(n)) band = n;
            }
        }
    };
    walk(GetElementList(plane));
    if (searchLinks) {
        bool skip = (!leftColumn && BlocksLinks(best));
        if (band) {
            auto* sc = static_cast<VParamAble*>(band->GetObject());
            if (leftColumn || sc->IsActiveChildParameter()) skip = true;
        }
        if (!skip) walk(GetLinkList(plane));
    }
    return best;
}

// A pick at the view's point (x, y): in every plane from the view's own
// (scripts shifted) or in `plane` alone.
VNode* VManager::PickAt(bool everyPlane, int plane, int x, int y, VPointF* offset, VGraphWindow* view, int searchLinks,
                        int precise) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return nullptr;
    VPointF P(x / r->zoom + r->origin.x, y / r->zoom + r->origin.y);
    bool left = false;
    if (P.x - r->origin.x < kScriptLeftPartWidth && currentView_->GetMode() == 1) {
        P.x -= r->origin.x;
        left = true;
    }
    VNode* best = nullptr;
    VNode* band = nullptr;
    float bestArea = 0.0f;
    if (everyPlane)
        ForPlanes(r->plane, lowestPlane_, highestPlane_, [&](int p) {
            PickIn(p, P, left, true, searchLinks, precise, best, bestArea, band, r->origin);
            return false;
        });
    else
        PickIn(plane, P, left, false, searchLinks, precise, best, bestArea, band, r->origin);
    if (offset && best) *offset = P - best->GetPosition();
    if (!best) best = band;
    currentView_->SetRootNode(best);
    return best;
}

VNode* VManager::PickNode(int x, int y, VPointF* offset, VGraphWindow* view, int searchLinks, int precise) {
    return PickAt(true, 0, x, y, offset, view, searchLinks, precise);
}

VNode* VManager::PickNodeInPlane(int plane, int x, int y, VPointF* offset, VGraphWindow* view, int searchLinks,
                                 int precise) {
    return PickAt(false, plane, x, y, offset, view, searchLinks, precise);
}

int VManager::UpdateHighlight(int x, int y, VGraphWindow* view) {
    if (!view && !currentView_) return 0;
    VNode* n = PickNode(x, y, nullptr, view, 0, 1);
    if (n == highlightedNode_) return 0;
    VNode* old = highlightedNode_;
    if (old && old->GetObject()) old->GetObject()->SetHighlight(false);
    if (n && n->GetObject()) n->GetObject()->SetHighlight(true);
    highlightedNode_ = n;
    return old || n ? 1 : 0;
}

int VManager::ClearHighlight() {
    if (!highlightedNode_) return 0;
    if (highlightedNode_->GetObject()) highlightedNode_->GetObject()->SetHighlight(false);
    highlightedNode_ = nullptr;
    return 1;
}

// ---------------------------------------------------------------- containment

namespace {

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

bool IsBoxType(int t) {
    switch (t) {
    case VT_RECTANGLE:
    case VT_BEHAVIOR:
    case VT_FILLEDRECT:
    case VT_PARAMOP:
    case VT_COMMENT:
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

// The pins and local boxes of the inspected nodes measured against R: those
// R takes in (or overlaps, when asked) join the out list. The OR of the
// relations met.
int InnerPinRelations(CUIKList& inspect, const VRectF& R, CUIKList* out, int overlaps) {
    int result = 0;
    for (inspect.Rewind(); !inspect.IsAtEnd(); inspect.Next()) {
        auto* B = static_cast<VNode*>(inspect.GetCurrent());
        auto* comp = static_cast<VComposite*>(B->GetObject());
        const bool minimizedBox = IsVNodeKindOf(B, VT_BEHAVIORCONTAINER) && IsMinimizedNode(B);
        for (int i = 0; i < comp->GetChildCount(); ++i) {
            VNode* P = comp->GetChild(i);
            if (!P || !P->IsVisible()) continue;
            if (!P->IsPin() && !(IsVNodeKindOf(P, VT_PARAMLOCAL) && !minimizedBox)) continue;
            VRectF T = P->GetBoundingRect();
            T.Offset(B->GetPosition());
            const int rel = R.GetRelation(&T);
            if (out && (rel == VREL_CONTAINS || (rel == VREL_OVERLAP && overlaps))) out->AddTail(P);
            result |= rel;
        }
    }
    return result;
}

}  // namespace

int VManager::FindContainerImpl(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                                int includePins, bool allPlanes) {
    if (!node || !node->GetObject()) return 0;
    if (container) *container = nullptr;
    VRectF S = BoxRect(node);
    VPointF p0 = node->GetPosition();
    int result = 0;
    VNode* found = nullptr;
    VRectF foundRect;
    VNode* band = nullptr;
    CUIKList pinPass;
    auto scan = [&](CUIKList* l) {
        if (!l) return;
        for (int i = 0; i < l->GetCount(); ++i) {
            VNode* C = NodeAt(l, i);
            if (!C || !C->GetObject() || !C->IsVisible()) continue;
            if (IsBoxType(C->GetObject()->GetType()) && C != node) {
                VRectF T = BoxRect(C);
                int r = S.GetRelation(&T);
                if (r == VREL_INSIDE_ARGUMENT) {
                    if (!found || Area(T) < Area(foundRect)) {
                        found = C;
                        foundRect = T;
                    }
                } else if (r == VREL_CONTAINS) {
                    if (covered) covered->AddTail(C);
                    if (includePins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) pinPass.AddTail(C);
                } else if (r == VREL_OVERLAP) {
                    if (allPlanes && listOverlappingPins && covered) covered->AddTail(C);
                    if (includePins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) pinPass.AddTail(C);
                } else if (r == VREL_TOUCH) {
                    if (includePins && IsVNodeKindOf(C, VT_BEHAVIOR)) pinPass.AddTail(C);
                }
                result |= r;
            } else if (IsVNodeKindOf(C, VT_SCRIPT)) {
                float y = C->GetPosition().y, h = ScriptHeight(C);
                bool in = allPlanes ? (y <= p0.y && p0.y < y + h - 0.5f * UY()) : (y <= p0.y && p0.y <= y + h);
                if (in) {
                    band = C;
                    if (allPlanes && includePins) pinPass.AddUnique(C);
                }
            }
        }
    };
    if (allPlanes) {
        for (int p = lowestPlane_; p <= highestPlane_; ++p) scan(GetElementList(p));
    } else {
        scan(GetElementList(node->GetObject()->GetGraph()));
    }
    RemoveNestedNodes(covered);
    if (allPlanes && container && IsVNodeKindOf(found, VT_COMPOSITE)) pinPass.AddUnique(found);
    if (includePins) result |= InnerPinRelations(pinPass, S, covered, listOverlappingPins);
    if (!found) found = band;
    if (container) *container = found;
    return result;
}

int VManager::FindContainerInPlane(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                                   int includePins) {
    return FindContainerImpl(node, container, covered, listOverlappingPins, includePins, false);
}

int VManager::FindContainerInAllPlanes(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                                       int includePins) {
    return FindContainerImpl(node, container, covered, listOverlappingPins, includePins, true);
}

int VManager::RemoveNestedNodes(CUIKList* list) {
    if (!list) return AppError::BadArgument;
    auto skip = [](VNode* n) { return IsVNodeKindOf(n, VT_LINK) || IsVNodeKindOf(n, VT_FILLEDRECT); };
    for (int i = 0; i < list->GetCount(); ++i) {
        VNode* A = NodeAt(list, i);
        if (skip(A)) continue;
        bool removedA = false;
        for (int j = i + 1; j < list->GetCount();) {
            VNode* B = NodeAt(list, j);
            if (skip(B)) {
                ++j;
                continue;
            }
            VRectF a = A->GetBoundingRect(), b = B->GetBoundingRect();
            if (b.IsStrictlyInside(&a)) {
                list->Remove(B);
            } else if (a.IsStrictlyInside(&b)) {
                list->Remove(A);
                removedA = true;
                break;
            } else {
                ++j;
            }
        }
        if (removedA) --i;
    }
    return 0;
}

int VManager::CollectNodesOfType(CUIKList* list, int type) {
    if (!list) return AppError::BadArgument;
    for (int p = lowestPlane_; p <= highestPlane_; ++p) CollectNodesOfTypeInPlane(list, p, type);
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

int VManager::IsObjectVisible(VNode* node, VGraphWindow* view) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return AppError::BadArgument;
    int err = 0;
    ViewRecord* r = Start(view, &err);
    if (!r) return err;
    VNode* n = node;
    for (VObject* p = node->GetObject()->GetParent(); p && p->GetNode(); p = p->GetParent()) n = p->GetNode();
    return n->IsVisible() && n->Intersects(r->visibleArea) ? 1 : 0;
}

VNode* VManager::FindScriptAtPoint(const POINT& p, VGraphWindow* view) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return nullptr;
    VPointF g = ScreenToGraph(p, nullptr);
    CUIKList* l = GetElementList(r->plane);
    for (int i = 0; l && i < l->GetCount(); ++i) {
        VNode* n = NodeAt(l, i);
        if (!IsVNodeKindOf(n, VT_SCRIPT)) continue;
        float y = n->GetPosition().y;
        if (y <= g.y && g.y <= y + ScriptHeight(n)) return n;
    }
    return nullptr;
}

void VManager::CollectVisibleNodes(CUIKList* list, const VRectF& query, float, int graphFilter, CUIKList* links) {
    pickArray_.Clear(0);
    struct Walk {
        VManager* m;
        const VRectF& q;
        int filter;
        CUIKList* links;
        void operator()(VNode* n) {
            if (!IsVNodeKindOf(n, VT_OBJECT) || !n->Intersects(q)) return;
            if (n->IsVisible() && (filter == -1 || n->GetObject()->GetGraph() == filter)) m->pickArray_.Append(n);
            if (links && IsVNodeKindOf(n, VT_PARAMABLE)) ChildrenOuterLinks(n, links);
            if (IsVNodeKindOf(n, VT_BEHAVIORCONTAINER) && IsMinimizedNode(n)) return;
            for (int i = 0; i < n->GetChildCount(); ++i) {
                VNode* c = n->GetChild(i);
                if (c && c->GetObject() && !c->GetObject()->GetParent()) (*this)(c);
            }
        }
    };
    Walk w{this, query, graphFilter, links};
    for (int i = 0; list && i < list->GetCount(); ++i) w(NodeAt(list, i));
}

VNode* VManager::PickInsideBox(VNode* node, const VPointF& p, float zoom) {
    if (IsVNodeKindOf(node, VT_PARAMABLE) && static_cast<VParamAble*>(node->GetObject())->IsActiveChildParameter())
        return node;
    if (IsVNodeKindOf(node, VT_BEHAVIOR) &&
        IsVObjectKindOf(static_cast<VComposite*>(node->GetObject())->GetActiveChildObject(), VT_BEHAVIORIO))
        return node;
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

VNode* VManager::PickObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int descend, int exact,
                            int graphFilter) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return nullptr;
    VPointF p(x / r->zoom + r->origin.x, y / r->zoom + r->origin.y);
    bool left = false;
    if (p.x - r->origin.x < kScriptLeftPartWidth && currentView_->GetMode() == 1) {
        left = true;
        p.x -= r->origin.x;
    }
    CollectVisibleNodes(list, r->visibleArea, r->zoom, graphFilter, nullptr);
    VNode* result = nullptr;
    for (int i = pickArray_.GetCount() - 1; i >= 0 && !result; --i) {
        auto* n = static_cast<VNode*>(pickArray_.ElementAt(i));
        if (!n->IsPickable() || !n->IsVisible()) continue;
        if (IsVNodeKindOf(n, VT_SCRIPT)) {
            float sy = n->GetPosition().y;
            if (!(sy <= p.y && p.y <= sy + ScriptHeight(n))) continue;
            HitsPart(n, p);
            result = descend ? PickInsideBox(n, p, r->zoom) : n;
            static_cast<VScript*>(n->GetObject())->SetPickedInside(result != n || left);
        } else if (!left && n->HitTest(p, r->zoom)) {
            if (IsVNodeKindOf(n, VT_COMPOSITE) && !HitsPart(n, p) && exact) continue;
            if (descend && IsVNodeKindOf(n, VT_BEHAVIORCONTAINER)) result = PickInsideBox(n, p, r->zoom);
            if (!result) result = n;
        }
    }
    if (result && out) *out = p - result->GetPosition();
    currentView_->SetPickedNode(result);
    return result;
}

VNode* VManager::PickSmallestObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int withLinks,
                                    int exact, int graphFilter) {
    ViewRecord* r = Start(view, nullptr);
    if (!r) return nullptr;
    VPointF p(x / r->zoom + r->origin.x, y / r->zoom + r->origin.y);
    bool left = false;
    if (p.x - r->origin.x < kScriptLeftPartWidth && currentView_->GetMode() == 1) {
        left = true;
        p.x -= r->origin.x;
    }
    CUIKList links;
    CollectVisibleNodes(list, r->visibleArea, r->zoom, graphFilter, withLinks ? &links : nullptr);
    VNode* result = nullptr;
    float area = 0.0f;
    VNode* script = nullptr;
    auto consider = [&](VNode* n) {
        if (!n->IsPickable() || !n->IsVisible()) return;
        if (IsVNodeKindOf(n, VT_SCRIPT)) {
            float sy = n->GetPosition().y;
            if (sy <= p.y && p.y <= sy + ScriptHeight(n)) script = n;
            return;
        }
        if (left || !n->HitTest(p, r->zoom)) return;
        if (IsVNodeKindOf(n, VT_COMPOSITE) && !HitsPart(n, p) && exact) return;
        float a = Area(n->GetBoundingRect());
        if (!result || a < area) {
            result = n;
            area = a;
        }
    };
    for (int i = pickArray_.GetCount() - 1; i >= 0; --i) consider(static_cast<VNode*>(pickArray_.ElementAt(i)));
    bool skip = !left && BlocksLinks(result);
    if (script && (left || static_cast<VParamAble*>(script->GetObject())->IsActiveChildParameter())) skip = true;
    if (!skip)
        for (int i = links.GetCount() - 1; i >= 0; --i) consider(NodeAt(&links, i));
    if (!result) result = script;
    if (result && out) *out = p - result->GetPosition();
    currentView_->SetPickedNode(result);
    return result;
}

int VManager::FindContainer(CUIKList* list, VNode* node, VNode** container, CUIKList* out, VGraphWindow* view,
                            int overlaps, int innerPins, int graphFilter, int links, int nodeArea) {
    ViewRecord* r = Start(view, nullptr);
    if (!r || !node) return 0;
    CollectVisibleNodes(list, nodeArea ? node->GetBoundingRect() : r->visibleArea, r->zoom, graphFilter, nullptr);
    VRectF R = BoxRect(node);
    if (container) *container = nullptr;
    VNode* found = nullptr;
    CUIKList inspect;
    int result = 0;
    for (int i = pickArray_.GetCount() - 1; i >= 0 && !found; --i) {
        auto* C = static_cast<VNode*>(pickArray_.ElementAt(i));
        if (!C->IsVisible() || (IsVNodeKindOf(C, VT_FILLEDRECT) && !links)) continue;
        int t = C->GetObject()->GetType();
        if ((t == VT_RECTANGLE || t == VT_BEHAVIOR || t == VT_FILLEDRECT || t == VT_PARAMOP || t == VT_COMMENT) &&
            C != node) {
            VRectF Cr = BoxRect(C);
            int rel = R.GetRelation(&Cr);
            if (rel == VREL_INSIDE_ARGUMENT) found = C;
            if (rel == VREL_CONTAINS) {
                if (out) out->AddTail(C);
                if (innerPins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) inspect.AddTail(C);
            } else if (rel == VREL_OVERLAP) {
                if (overlaps && out) out->AddTail(C);
                if (innerPins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) inspect.AddTail(C);
            } else if (rel == VREL_TOUCH && innerPins && IsVNodeKindOf(C, VT_BEHAVIOR)) {
                inspect.AddTail(C);
            }
            result |= rel;
        } else if (IsVNodeKindOf(C, VT_SCRIPT)) {
            float sy = C->GetPosition().y, ny = node->GetPosition().y;
            if (sy <= ny && ny < sy + ScriptHeight(C) - 0.5f * UY()) {
                found = C;
                if (innerPins) inspect.AddTail(C);
            }
        }
        if (found && links && out && IsVNodeKindOf(found, VT_BEHAVIORCONTAINER)) {
            CUIKList gl;
            static_cast<VParamAble*>(found->GetObject())->GetGraphLinks(&gl, 0);
            for (gl.Rewind(); !gl.IsAtEnd(); gl.Next()) {
                VLinkElement* le = VLinkOf(static_cast<VNode*>(gl.GetCurrent()));
                if (le && le->IntersectsRect(R, 1)) out->AddTail(gl.GetCurrent());
            }
        }
    }
    RemoveNestedNodes(out);
    if (IsVNodeKindOf(found, VT_COMPOSITE)) inspect.AddUnique(found);
    if (innerPins) result |= InnerPinRelations(inspect, R, out, overlaps);
    if (container) *container = found;
    return result;
}

int VManager::FindContainerInList(CUIKList* list, VNode* node, VNode** container, CUIKList* out, VGraphWindow* view,
                                  int overlaps, int innerPins, int graphFilter) {
    ViewRecord* r = Start(view, nullptr);
    if (!r || !node) return 0;
    CollectVisibleNodes(list, r->visibleArea, r->zoom, graphFilter, nullptr);
    VRectF R = BoxRect(node);
    VNode* found = nullptr;
    VNode* band = nullptr;
    float area = 0.0f;
    int result = 0;
    CUIKList inspect;
    for (int i = 0; i < pickArray_.GetCount(); ++i) {
        auto* C = static_cast<VNode*>(pickArray_.ElementAt(i));
        if (!C->IsVisible() || C == node) continue;
        if (IsBoxType(C->GetObject()->GetType())) {
            VRectF Cr = BoxRect(C);
            int rel = R.GetRelation(&Cr);
            if (rel == VREL_INSIDE_ARGUMENT && (!found || Area(Cr) < area)) {
                found = C;
                area = Area(Cr);
            } else if (rel == VREL_CONTAINS) {
                if (out) out->AddTail(C);
                if (innerPins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) inspect.AddTail(C);
            } else if (rel == VREL_OVERLAP) {
                if (overlaps && out) out->AddTail(C);
                if (innerPins && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) inspect.AddTail(C);
            } else if (rel == VREL_TOUCH && innerPins && IsVNodeKindOf(C, VT_BEHAVIOR)) {
                inspect.AddTail(C);
            }
            result |= rel;
        } else if (IsVNodeKindOf(C, VT_SCRIPT)) {
            float sy = C->GetPosition().y, ny = node->GetPosition().y;
            if (sy <= ny && ny < sy + ScriptHeight(C) - 0.5f * UY()) {
                band = C;
                if (innerPins) inspect.AddUnique(C);
            }
        }
    }
    RemoveNestedNodes(out);
    if (!found) found = band;
    if (IsVNodeKindOf(found, VT_COMPOSITE)) inspect.AddUnique(found);
    if (innerPins) result |= InnerPinRelations(inspect, R, out, overlaps);
    if (container) *container = found;
    return result;
}

VNode* VManager::TakeIsolatedNode() {
    VNode* n = isolatedNode_;
    isolatedNode_ = nullptr;
    return n;
}

int VManager::CheckIdRedundancy(int plane) {
    if (plane < lowestPlane_ || plane > highestPlane_) return 0;
    CUIKList* l = GetElementList(plane);
    std::map<int, int> seen;
    for (int i = 0; l && i < l->GetCount(); ++i) {
        VNode* n = NodeAt(l, i);
        if (!n || !n->GetObject()) continue;
        if (seen[n->GetObject()->GetLocalId()]++ == 1) UIMessageBox("VManager : id redundancies", nullptr, MB_OK);
    }
    return 0;
}

void VManager::RebuildContainers(VNode* node) {
    if (!IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return;
    static_cast<VBehaviorContainer*>(node->GetObject())->Update();
    for (int i = 0; i < node->GetChildCount(); ++i) RebuildContainers(node->GetChild(i));
}
