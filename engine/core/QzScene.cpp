// Scenes: descriptor list, membership, activation, launch, leave and reset.
#include "Qz2/QzScene.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzCurrentScene.h"
#include "core/QzSceneServices.h"

namespace {

constexpr int kGrowBy = 20;

bool IsBeObject(QzObject* o) { return o && QzIsChildClassOf(o, QZCID_BEOBJECT); }

bool IsInternalBeObject(QzObject* o) {
    return IsBeObject(o) && (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL);
}

bool HasScriptBit(QzBehavior* b) { return b && (b->GetType() & QZBEHAVIOR_TYPE_SCRIPT); }

bool HasScriptsOrBehaviors(QzBeObject* o) { return o->GetScriptCount() > 0 || o->GetBehaviorCount() > 0; }

QzObject* NewScene() { return CreateQzScene(nullptr); }
struct SceneFactory {
    SceneFactory() { QzRegisterObjectFactory(QZCID_SCENE, &NewScene); }
} gSceneFactory;

void ForEachRenderContext(QzLevel* level, QzObjectArray* contexts, QzObject* object, bool add) {
    QzObjectArray* list = contexts ? contexts : (level ? level->GetRenderContexts() : nullptr);
    if (!list) return;
    QzSceneServices& sceneLayer = QzGetSceneServices();
    for (int i = 0; i < list->GetCount(); ++i) {
        QzObject* rc = list->Seek(i);
        if (!rc) continue;
        if (add)
            sceneLayer.RenderContextAddObject(rc, object);
        else
            sceneLayer.RenderContextRemoveObject(rc, object);
    }
}

}  // namespace

// ---- descriptor records ----

void QzSceneObjectDesc::Init(QZ_ID id) {
    object = id;
    initialValue = nullptr;
    lastTimeValue = nullptr;
    flags = QZ_SCENEOBJECT_ACTIVATE_AT_START;
    refCount = 1;
}

void QzSceneObjectDesc::Clear() {
    DeleteQzStateChunk(initialValue);
    DeleteQzStateChunk(lastTimeValue);
    Init(0);
}

// ---- behavioral objects joining scenes ----

void QzBeObjectAddToScene(QzBeObject* object, QzScene* scene, int) {
    if (!object || !scene) return;
    for (int i = 0; i < object->GetScriptCount(); ++i) {
        QzBehavior* script = object->GetScript(i);
        if (HasScriptBit(script)) scene->AddObjectReference(script);
    }
    scene->AddObjectReference(object);
}

void QzBeObjectRemoveFromScene(QzBeObject* object, QzScene* scene, int) {
    if (!object || !scene) return;
    scene->RemoveObjectReference(object);
    for (int i = 0; i < object->GetScriptCount(); ++i) {
        QzBehavior* script = object->GetScript(i);
        if (HasScriptBit(script)) scene->RemoveObjectReference(script);
    }
}

void QzObjectAddToScene(QzBeObject* object, QzScene* scene, int dependencies) {
    if (!object || !scene) return;
    QZ_CLASSID cid = object->GetClassID();
    if (QzIsChildClassOf(cid, QZCID_SCENE) || QzIsChildClassOf(cid, QZCID_LEVEL)) return;
    object->AddToScene(scene, dependencies);
}

void QzObjectRemoveFromScene(QzBeObject* object, QzScene* scene, int dependencies) {
    if (!object || !scene) return;
    QZ_CLASSID cid = object->GetClassID();
    if (QzIsChildClassOf(cid, QZCID_SCENE) || QzIsChildClassOf(cid, QZCID_LEVEL)) return;
    object->RemoveFromScene(scene, dependencies);
}

// ---- scene ----

QzScene* CreateQzScene(const char* name) { return new (std::nothrow) QzScene(name); }

QzScene::QzScene(const char* name) : QzBeObject(name) { SetPriority(30000); }

QzScene::~QzScene() {
    qzcurrentscene::Changed();
    for (QzSceneObjectDesc& d : descriptors_) d.Clear();
}

QzLevel* QzScene::GetLevel() {
    QzObject* o = QzGetObject(level_);
    return (o && o->GetClassID() == QZCID_LEVEL) ? static_cast<QzLevel*>(o) : nullptr;
}

void QzScene::SetLevel(QzLevel* level) { level_ = level ? level->GetID() : 0; }

bool QzScene::IsCurrent() {
    QzLevel* level = GetLevel();
    return level && level->GetCurrentScene() == this;
}

QzSceneObjectDesc* QzScene::GetDescriptorAt(int index) {
    CloseHoles();
    return (index >= 0 && index < count_) ? &descriptors_[index] : nullptr;
}

QzSceneObjectDesc* QzScene::GetObjectDescriptor(QzObject* obj) {
    int index = IndexOf(obj);
    return index >= 0 ? &descriptors_[index] : nullptr;
}

int QzScene::FindDescriptor(QZ_ID id) const {
    for (int i = 0; i < count_; ++i)
        if (descriptors_[i].object == id) return i;
    return -1;
}

int QzScene::IndexOf(QzObject* obj) {
    if (!obj) return -1;
    int index = -1;
    lookingUp_ = true;
    const int here = obj->IsInScene(this, &index);
    lookingUp_ = false;
    if (!here) return -1;
    QZ_ID id = obj->GetID();
    if (index >= 0 && index < count_ && descriptors_[index].object == id) return index;
    for (int i = 0; i < count_; ++i)
        if (descriptors_[i].object == id) return i;
    return -1;
}

QzSceneObjectDesc* QzScene::AppendDescriptor(QzObject* obj, int reuse, int* index) {
    if (!obj) return nullptr;
    // The position answered counts the records before it.
    CloseHoles();
    if (reuse) {
        int at = IndexOf(obj);
        if (at >= 0) {
            if (index) *index = at;
            return &descriptors_[at];
        }
    }
    return AppendSlot(obj, index);
}

QzSceneObjectDesc* QzScene::AppendSlot(QzObject* obj, int* index) {
    if (count_ >= Capacity()) {
        try {
            descriptors_.resize(static_cast<std::size_t>(Capacity() + kGrowBy));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    QzSceneObjectDesc* d = &descriptors_[count_];
    d->Init(obj->GetID());
    if (index) *index = count_;
    ++count_;
    return d;
}

void QzScene::RemoveDescriptorAt(int index) {
    CloseHoles();
    if (index < 0 || index >= count_) return;
    MakeHole(index);
}

void QzScene::MakeHole(int slot) {
    descriptors_[slot].Clear();
    if (slot + 1 == count_) {
        // The last record: nothing after it to keep in place.
        --count_;
    } else {
        ++holes_;
    }
    if (count_ == holes_) {
        for (int i = 0; i < count_; ++i) descriptors_[i].Init(0);
        count_ = holes_ = 0;
        decltype(descriptors_)().swap(descriptors_);
    }
}

void QzScene::SettlePositions(QzScene* scene) {
    if (scene && QzIsChildClassOf(scene, QZCID_SCENE) && !scene->lookingUp_) scene->CloseHoles();
}

void QzScene::CloseHoles() {
    if (holes_ == 0) return;
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        if (descriptors_[i].object == 0) continue;
        if (kept != i) {
            descriptors_[kept] = descriptors_[i];
            descriptors_[i].Init(0);
            if (QzObject* o = QzGetObject(descriptors_[kept].object)) o->AddToSceneList(this, kept);
        }
        ++kept;
    }
    for (int i = kept; i < count_; ++i) descriptors_[i].Init(0);
    count_ = kept;
    holes_ = 0;
}

void QzScene::CompactDescriptors() {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        QzObject* o = QzGetObject(descriptors_[i].object);
        if (!o) {
            descriptors_[i].Clear();
            continue;
        }
        if (kept != i) {
            descriptors_[kept] = descriptors_[i];
            descriptors_[i].Init(0);
            o->AddToSceneList(this, kept);
        }
        ++kept;
    }
    count_ = kept;
    holes_ = 0;
}

void QzScene::DropDescriptors() {
    for (int i = 0; i < count_; ++i)
        if (QzObject* o = QzGetObject(descriptors_[i].object)) o->RemoveFromSceneList(this);
    for (QzSceneObjectDesc& d : descriptors_) d.Clear();
    decltype(descriptors_)().swap(descriptors_);
    count_ = holes_ = 0;
}

void QzScene::AddObjectReference(QzObject* obj) {
    if (!obj || obj == this) return;
    QZ_CLASSID cid = obj->GetClassID();
    if (QzIsChildClassOf(cid, QZCID_SCENE) || QzIsChildClassOf(cid, QZCID_LEVEL)) return;
    if (QzSceneObjectDesc* d = GetObjectDescriptor(obj)) {
        ++d->refCount;
        if (referenced_) referenced_->push_back({d->object, static_cast<std::int32_t>(d - descriptors_.data())});
        return;
    }
    int index = -1;
    if (!AppendSlot(obj, &index)) return;
    if (referenced_) referenced_->push_back({obj->GetID(), index});
    obj->AddToSceneList(this, index);
    if (QzGetInterfaceMode() && cid != QZCID_BEHAVIOR && !IsInternalBeObject(obj))
        QzSendHostMessage(QZWM_SCENEOBJECTADDED, obj->GetID(), static_cast<std::intptr_t>(GetID()));
    if (IsCurrent() && (QzIsChildClassOf(cid, QZCID_3DENTITY) || QzIsChildClassOf(cid, QZCID_2DENTITY)))
        ForEachRenderContext(GetLevel(), nullptr, obj, true);
    if (IsBeObject(obj)) QzGetAttributeManager()->AddObjectToSceneLists(static_cast<QzBeObject*>(obj), this);
}

void QzScene::RemoveObjectReference(QzObject* obj) {
    int index = IndexOf(obj);
    if (index < 0) return;
    if (--descriptors_[index].refCount > 0) return;
    MakeHole(index);
    obj->RemoveFromSceneList(this);
    // The class is asked of the object once for every test below.
    const QZ_CLASSID cid = obj->GetClassID();
    if (QzGetInterfaceMode() && cid != QZCID_BEHAVIOR) {
        if (QzIsChildClassOf(cid, QZCID_BEOBJECT)) {
            auto* beObject = static_cast<QzBeObject*>(obj);
            if (!(beObject->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL))
                QzSendHostMessage(QZWM_SCENEOBJECTREMOVED, obj->GetID(), static_cast<std::intptr_t>(GetID()));
            QzGetAttributeManager()->RemoveObjectFromSceneLists(beObject, this);
        } else {
            QzSendHostMessage(QZWM_SCENEOBJECTREMOVED, obj->GetID(), static_cast<std::intptr_t>(GetID()));
        }
    }
    // Whether the scene is being played is asked only for what a render
    // context draws.
    if ((QzIsChildClassOf(cid, QZCID_3DENTITY) || QzIsChildClassOf(cid, QZCID_2DENTITY)) && IsCurrent())
        ForEachRenderContext(GetLevel(), nullptr, obj, false);
}

// ---- members ----

QZERROR QzScene::AddObjectToScene(QzObject* obj, int dependencies) {
    if (!obj) return QZERR_INVALIDPARAMETER;
    if (IsBeObject(obj))
        QzObjectAddToScene(static_cast<QzBeObject*>(obj), this, dependencies);
    else
        AddObjectReference(obj);
    return QZ_OK;
}

namespace {

// How an object leads on to others when it joins with dependencies, as its
// own AddToScene does: a group to its members, a place to its entities, a
// target camera or light to its target. Any other object, and one of a
// class derived from these, joins whole by its own AddToScene.
enum class LeadsOn : std::uint8_t { Nowhere, Members, Entities, Target };

// A place leads on to its entities only while they are all 3D entities (a
// place's AddToScene starts a walk of its own at any other member).
bool PlaceHoldsOnlyEntities(QzPlace* place) {
    for (int i = 0; i < place->GetEntityCount(); ++i) {
        QzObject* o = place->GetEntityObject(i);
        if (o && QzIsChildClassOf(o, QZCID_BEOBJECT) && !QzIsChildClassOf(o, QZCID_3DENTITY)) return false;
    }
    return true;
}

LeadsOn HowItLeadsOn(QzObject* o) {
    switch (o->GetClassID()) {
    case QZCID_GROUP:
        return LeadsOn::Members;
    case QZCID_PLACE:
        return PlaceHoldsOnlyEntities(static_cast<QzPlace*>(o)) ? LeadsOn::Entities : LeadsOn::Nowhere;
    case QZCID_TARGETCAMERA:
    case QZCID_TARGETLIGHT:
        return LeadsOn::Target;
    default:
        return LeadsOn::Nowhere;
    }
}

// A join asks for the object listed this many entries after the number it
// has visited, its first bytes (a group or a camera is under 192 bytes),
// before it reads it: lists mostly name objects in the order they lead on
// to one another (docs/benchmarks.md, "Reads asked ahead").
constexpr std::size_t kReadAhead = 8;
constexpr std::size_t kReadAheadBytes = 192;

// The objects that join a scene together and those they lead on to, each
// once, with the ways between them in the order an addition takes them.
class JoinGraph {
public:
    static constexpr std::uint32_t kNone = ~0u;

    // 32 bytes: the walk reads one record per object, beside the object
    // itself, and a chain of many objects outgrows the caches.
    struct Node {
        QzObject* object;
        std::uint32_t order = kNone;  // in the search for rings; kNone until met
        // While the search holds the node: the lowest order it reaches.
        // Once its ring is found: the ring (or lone node) it belongs to.
        std::uint32_t lowestOrRing = 0;
        std::uint32_t visits = 0;                // as one object at a time would make them
        std::uint32_t firstWay = 0, endWay = 0;  // in `ways_`
        LeadsOn leadsOn;
        bool expanded = false;
        bool onStack = false;  // in the search for rings
    };
    static_assert(sizeof(Node) <= 32);

    explicit JoinGraph(int count) {
        // Every listed object is a node, of a ring or alone, and may be on
        // the search's stacks at once.
        for (auto* nodeArray : {&ways_, &ringMembers_, &ringEnds_, &stack_})
            nodeArray->reserve(static_cast<std::size_t>(count));
        nodes_.reserve(static_cast<std::size_t>(count));
        open_.reserve(static_cast<std::size_t>(count));
        // Objects are found by their id in a table as long as the ids in use
        // are not many more than what joins, else by their address.
        const std::size_t ids = QzGetObjectManager()->GetTableCapacity();
        if (ids <= 4 * static_cast<std::size_t>(count) + 4096)
            byId_.assign(ids, 0);
        else
            Rehash(static_cast<std::size_t>(count) * 2);
    }

    std::uint32_t NodeOf(QzObject* o) {
        if (const QZ_ID id = o->GetID(); id > 0 && id < byId_.size()) {
            std::uint32_t& node = byId_[id];  // the node's index + 1
            if (!node) {
                node = static_cast<std::uint32_t>(nodes_.size()) + 1;
                nodes_.push_back({.object = o, .leadsOn = HowItLeadsOn(o)});
            }
            return node - 1;
        }
        if ((nodes_.size() + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
        for (std::size_t i = Home(o);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.object == o) return slot.node;
            if (slot.object) continue;
            slot = {o, static_cast<std::uint32_t>(nodes_.size())};
            nodes_.push_back({.object = o, .leadsOn = HowItLeadsOn(o)});
            return slot.node;
        }
    }

    Node& operator[](std::uint32_t n) { return nodes_[n]; }

    // The nodes a node leads on to, in order; found on first asking.
    std::pair<const std::uint32_t*, const std::uint32_t*> Ways(std::uint32_t n) {
        if (!nodes_[n].expanded) Expand(n);
        const Node& node = nodes_[n];
        return {ways_.data() + node.firstWay, ways_.data() + node.endWay};
    }

    // Walks down from the listed objects (null entries skipped) in the order
    // one object at a time makes its first visits, calling `visit` at each
    // node's first visit (before its ways are read, as an addition reads a
    // group's members after adding the group); finds the rings (nodes
    // leading on to one another) on the way, then counts each node's visits,
    // a listed object once per entry. Each entry is read as the walk comes
    // to it, not all beforehand: a list that outgrows the caches is then
    // read from memory once where the walk follows it.
    template <class Visit>
    void Walk(QzObject* const* objects, int count, Visit visit) {
        for (int i = 0; i < count; ++i) {
            if (!objects[i]) continue;
            const std::uint32_t n = NodeOf(objects[i]);
            ++nodes_[n].visits;
            if (nodes_[n].order == kNone) FindRings(n, visit);
        }
        // Rings come out after every ring they lead on to: the first ring
        // out is counted last.
        for (std::size_t ring = ringEnds_.size(); ring-- > 0;) {
            const std::uint32_t* first = ringMembers_.data() + (ring ? ringEnds_[ring - 1] : 0);
            const std::uint32_t* last = ringMembers_.data() + ringEnds_[ring];
            std::uint32_t entries = 0;
            for (const std::uint32_t* n = first; n != last; ++n) entries += nodes_[*n].visits;
            for (const std::uint32_t* n = first; n != last; ++n) {
                nodes_[*n].visits = entries;
                auto [way, end] = Ways(*n);
                for (; way != end; ++way)
                    if (nodes_[*way].lowestOrRing != ring) nodes_[*way].visits += entries;
            }
        }
    }

private:
    // The index of the nodes by object address, by open addressing (a table
    // of linked entries made an allocation per object), for the objects
    // whose id is beyond byId_.
    struct Slot {
        QzObject* object = nullptr;
        std::uint32_t node = 0;
    };

    std::size_t Home(QzObject* o) const {
        std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 32)) & (slots_.size() - 1);
    }

    void Rehash(std::size_t atLeast) {
        std::size_t size = 64;
        while (size < atLeast) size *= 2;
        sys::ThreadArray<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (!slot.object) continue;
            std::size_t i = Home(slot.object);
            while (slots_[i].object) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }

    void Expand(std::uint32_t n) {
        const auto firstWay = static_cast<std::uint32_t>(ways_.size());
        QzObject* o = nodes_[n].object;
        auto add = [&](QzObject* to) {
            // A way back to itself is never taken.
            if (to && to != o) ways_.push_back(NodeOf(to));
        };
        switch (nodes_[n].leadsOn) {
        case LeadsOn::Members:
            for (int i = 0; i < static_cast<QzGroup*>(o)->GetObjectCount(); ++i)
                add(static_cast<QzGroup*>(o)->GetObjectA(i));
            break;
        case LeadsOn::Entities:
            for (int i = 0; i < static_cast<QzPlace*>(o)->GetEntityCount(); ++i)
                if (QzObject* e = static_cast<QzPlace*>(o)->GetEntityObject(i);
                    e && QzIsChildClassOf(e, QZCID_BEOBJECT))
                    add(e);
            break;
        case LeadsOn::Target:
            add(o->GetClassID() == QZCID_TARGETCAMERA ? QzGetSceneServices().TargetCameraGetTarget(o)
                                                      : QzGetSceneServices().TargetLightGetTarget(o));
            break;
        case LeadsOn::Nowhere:
            break;
        }
        nodes_[n].expanded = true;
        nodes_[n].firstWay = firstWay;
        nodes_[n].endWay = static_cast<std::uint32_t>(ways_.size());
    }

    // Tarjan's search for strongly connected parts, on a stack of its own.
    template <class Visit>
    void FindRings(std::uint32_t top, Visit& visit) {
        auto enter = [&](std::uint32_t n) {
            nodes_[n].order = nodes_[n].lowestOrRing = nextOrder_++;
            stack_.push_back(n);
            nodes_[n].onStack = true;
            open_.push_back({n, 0});
            visit(n);
        };
        enter(top);
        while (!open_.empty()) {
            const std::uint32_t n = open_.back().node;
            auto [way, end] = Ways(n);
            if (way + open_.back().next < end) {
                const std::uint32_t to = way[open_.back().next++];
                if (nodes_[to].order == kNone)
                    enter(to);
                else if (nodes_[to].onStack)
                    nodes_[n].lowestOrRing = std::min(nodes_[n].lowestOrRing, nodes_[to].order);
                continue;
            }
            open_.pop_back();
            if (!open_.empty()) {
                std::uint32_t& above = nodes_[open_.back().node].lowestOrRing;
                above = std::min(above, nodes_[n].lowestOrRing);
            }
            if (nodes_[n].lowestOrRing != nodes_[n].order) continue;
            const auto ring = static_cast<std::uint32_t>(ringEnds_.size());
            std::uint32_t member;
            do {
                member = stack_.back();
                stack_.pop_back();
                nodes_[member].onStack = false;
                nodes_[member].lowestOrRing = ring;
                ringMembers_.push_back(member);
            } while (member != n);
            ringEnds_.push_back(static_cast<std::uint32_t>(ringMembers_.size()));
        }
    }

    // A node the search for rings has entered and not yet left, with the
    // next of its ways to take.
    struct Open {
        std::uint32_t node, next;
    };

    // The join's working arrays, kept by the thread for its next join: a
    // level's objects join together right after a clearing that gave the
    // last level's memory back to the system (docs/benchmarks.md, "Keeping
    // memory").
    sys::ThreadArray<Node> nodes_;
    sys::ThreadArray<std::uint32_t> byId_;
    sys::ThreadArray<Slot> slots_;
    sys::ThreadArray<std::uint32_t> ways_;
    // The rings found, one after another: each ends where ringEnds_ says.
    sys::ThreadArray<std::uint32_t> ringMembers_, ringEnds_;
    sys::ThreadArray<std::uint32_t> stack_;
    sys::ThreadArray<Open> open_;
    std::uint32_t nextOrder_ = 0;
};

}  // namespace

void QzScene::AddObjectsToScene(QzObject* const* objects, int count, int dependencies) {
    if (!objects || count <= 0) return;
    // Without dependencies nothing leads on to anything.
    if (!dependencies) {
        for (int i = 0; i < count; ++i)
            if (objects[i]) AddObjectToScene(objects[i], dependencies);
        return;
    }

    // Each object is visited once, in the order one object at a time first
    // visits them (later visits find everything it leads on to already
    // here), noting the records that visit made or counted. One object at a
    // time visits each object once per entry of the list and once per visit
    // of each object leading on to it; it takes no way back to an object
    // already on its way, so objects leading on to one another (a ring:
    // groups holding each other, targets naming each other) are each visited
    // once for every entry into the ring. Counts wrap as the 16-bit
    // reference counts they end in do.
    JoinGraph graph(count);
    // A first visit's records in `referenced` run from where the one before
    // ended to its own end.
    struct FirstVisit {
        std::uint32_t node;
        std::uint32_t end;
    };
    sys::ThreadArray<FirstVisit> firsts;
    sys::ThreadArray<Referenced> referenced;
    referenced.reserve(static_cast<std::size_t>(count));
    firsts.reserve(static_cast<std::size_t>(count));
    // The records grow once for what is listed rather than step by step,
    // into the memory a destroyed scene left when there is. They move as
    // they are: they own their chunks wherever they lie.
    descriptors_.reserve(static_cast<std::size_t>(count_) + static_cast<std::size_t>(count));
    sys::ThreadArray<Referenced>* outer = referenced_;
    referenced_ = &referenced;
    graph.Walk(objects, count, [&](std::uint32_t n) {
        if (const std::size_t ahead = firsts.size() + kReadAhead; ahead < static_cast<std::size_t>(count)) {
            if (const char* o = reinterpret_cast<const char*>(objects[ahead]))
                for (std::size_t line = 0; line < kReadAheadBytes; line += 64) __builtin_prefetch(o + line);
        }
        JoinGraph::Node& node = graph[n];
        switch (node.leadsOn) {
        case LeadsOn::Members:
        case LeadsOn::Entities:
            QzBeObjectAddToScene(static_cast<QzBeObject*>(node.object), this, 1);
            break;
        case LeadsOn::Target:
            if (node.object->GetClassID() == QZCID_TARGETCAMERA)
                QzGetSceneServices().TargetCameraAddToSceneAlone(node.object, this, dependencies);
            else
                QzGetSceneServices().TargetLightAddToSceneAlone(node.object, this, dependencies);
            break;
        case LeadsOn::Nowhere:
            AddObjectToScene(node.object, dependencies);
            break;
        }
        firsts.push_back({n, static_cast<std::uint32_t>(referenced.size())});
    });
    referenced_ = outer;

    // Each later visit would have counted again what the first one added.
    std::uint32_t begin = 0;
    for (const FirstVisit& first : firsts) {
        const std::uint32_t again = graph[first.node].visits - 1;
        const std::uint32_t from = std::exchange(begin, first.end);
        if (again == 0) continue;
        for (std::uint32_t i = from; i < first.end; ++i) {
            // The record stays where it was made unless a host told of an
            // addition removed something meanwhile.
            const Referenced& r = referenced[i];
            QzSceneObjectDesc* d =
                r.index < count_ && descriptors_[static_cast<std::size_t>(r.index)].object == r.object
                    ? &descriptors_[static_cast<std::size_t>(r.index)]
                    : nullptr;
            if (!d)
                if (QzObject* o = QzGetObject(r.object)) d = GetObjectDescriptor(o);
            if (d) d->refCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(d->refCount) + again);
        }
    }
}

QZERROR QzScene::RemoveObjectFromScene(QzObject* obj, int) {
    if (!obj) return QZERR_INVALIDPARAMETER;
    if (IsBeObject(obj))
        QzObjectRemoveFromScene(static_cast<QzBeObject*>(obj), this, 1);
    else
        RemoveObjectReference(obj);
    return QZ_OK;
}

int QzScene::IsObjectHere(QzObject* obj) { return obj ? obj->IsInScene(this, nullptr) : 0; }

QzObject* QzScene::GetObjectA(int index) {
    QzSceneObjectDesc* d = GetDescriptorAt(index);
    return d ? QzGetObject(d->object) : nullptr;
}

int QzScene::GetObjectIndexInList(QzObject* obj) {
    CloseHoles();
    return IndexOf(obj);
}

QZ_SCENEOBJECT_FLAGS QzScene::GetObjectFlags(QzObject* obj) {
    QzSceneObjectDesc* d = GetObjectDescriptor(obj);
    return d ? d->flags : 0;
}

QZ_SCENEOBJECT_FLAGS QzScene::GetObjectFlags(int index) {
    QzSceneObjectDesc* d = GetDescriptorAt(index);
    return d ? d->flags : 0;
}

void QzScene::SetObjectFlags(QzObject* obj, QZ_SCENEOBJECT_FLAGS flags) {
    if (QzSceneObjectDesc* d = GetObjectDescriptor(obj)) d->flags = static_cast<std::uint16_t>(flags & 0xFFFF);
}

void QzScene::SetObjectFlags(int index, QZ_SCENEOBJECT_FLAGS flags) {
    if (QzSceneObjectDesc* d = GetDescriptorAt(index)) d->flags = static_cast<std::uint16_t>(flags & 0xFFFF);
}

int QzScene::IsObjectActive(QzObject* obj) { return GetObjectFlags(obj) & QZ_SCENEOBJECT_ACTIVE; }

namespace {
int TakeChunk(QzSceneObjectDesc* d, QzStateChunk* QzSceneObjectDesc::*slot, QzStateChunk* chunk) {
    if (!d) return 0;
    if (d->*slot != chunk) DeleteQzStateChunk(d->*slot);
    d->*slot = chunk;
    return 1;
}
}  // namespace

int QzScene::SetObjectInitialValue(QzObject* obj, QzStateChunk* chunk) {
    return TakeChunk(GetObjectDescriptor(obj), &QzSceneObjectDesc::initialValue, chunk);
}
int QzScene::SetObjectInitialValue(int index, QzStateChunk* chunk) {
    return TakeChunk(GetDescriptorAt(index), &QzSceneObjectDesc::initialValue, chunk);
}
QzStateChunk* QzScene::GetObjectInitialValue(QzObject* obj) {
    QzSceneObjectDesc* d = GetObjectDescriptor(obj);
    return d ? d->initialValue : nullptr;
}
QzStateChunk* QzScene::GetObjectInitialValue(int index) {
    QzSceneObjectDesc* d = GetDescriptorAt(index);
    return d ? d->initialValue : nullptr;
}
int QzScene::SetObjectLastTimeValue(QzObject* obj, QzStateChunk* chunk) {
    return TakeChunk(GetObjectDescriptor(obj), &QzSceneObjectDesc::lastTimeValue, chunk);
}
int QzScene::SetObjectLastTimeValue(int index, QzStateChunk* chunk) {
    return TakeChunk(GetDescriptorAt(index), &QzSceneObjectDesc::lastTimeValue, chunk);
}
QzStateChunk* QzScene::GetObjectLastTimeValue(QzObject* obj) {
    QzSceneObjectDesc* d = GetObjectDescriptor(obj);
    return d ? d->lastTimeValue : nullptr;
}
QzStateChunk* QzScene::GetObjectLastTimeValue(int index) {
    QzSceneObjectDesc* d = GetDescriptorAt(index);
    return d ? d->lastTimeValue : nullptr;
}

QZERROR QzScene::ComputeObjectList(QzObjectArray* out, QZ_CLASSID cid, int derived) {
    if (!out) return QZERR_INVALIDPARAMETER;
    for (int i = 0; i < count_; ++i) {
        QzObject* o = QzGetObject(descriptors_[i].object);
        if (!o) continue;
        QZ_CLASSID c = o->GetClassID();
        if (derived ? QzIsChildClassOf(c, cid) : c == cid) out->InsertRear(o);
    }
    return QZ_OK;
}

// ---- activation ----

void QzScene::Activate(QzObject* obj, int reset) {
    CloseHoles();
    int index = IndexOf(obj);
    if (index < 0) return;
    if (obj->GetClassID() == QZCID_BEHAVIOR)
        ActivateScript(static_cast<QzBehavior*>(obj), index, 1, reset);
    else if (IsBeObject(obj))
        ActivateBeObject(static_cast<QzBeObject*>(obj), index, 1, reset);
}

void QzScene::DeActivate(QzObject* obj) {
    CloseHoles();
    int index = IndexOf(obj);
    if (index < 0) return;
    if (obj->GetClassID() == QZCID_BEHAVIOR)
        ActivateScript(static_cast<QzBehavior*>(obj), index, 0, 0);
    else if (IsBeObject(obj))
        ActivateBeObject(static_cast<QzBeObject*>(obj), index, 0, 0);
}

void QzScene::ActivateBeObject(QzBeObject* obj, int index, int on, int reset) {
    QzSceneObjectDesc* d = GetDescriptorAt(index);
    if (!obj || !d) return;
    bool current = QzGetCurrentScene() == this;
    if (on) {
        if (current && !(d->flags & QZ_SCENEOBJECT_ACTIVE)) {
            d->flags |= QZ_SCENEOBJECT_ACTIVE;
            QzGetBehaviorManager()->AddObjectNextFrame(obj);
            if (reset && (d->flags & QZ_SCENEOBJECT_RESTORE_AT_START) && d->initialValue)
                obj->ReadState(d->initialValue);
            for (int i = 0; i < obj->GetScriptCount(); ++i)
                if (QzBehavior* s = obj->GetScript(i))
                    s->CallSubBehaviorsCallbackFunction(QzGUID(), QZCB_ACTIVATESCRIPT, nullptr);
        } else {
            d->flags |= QZ_SCENEOBJECT_ACTIVE;
        }
    } else {
        if (current && (d->flags & QZ_SCENEOBJECT_ACTIVE)) {
            d->flags &= ~QZ_SCENEOBJECT_ACTIVE;
            if (HasScriptsOrBehaviors(obj)) QzGetBehaviorManager()->RemoveObjectNextFrame(obj);
            for (int i = 0; i < obj->GetScriptCount(); ++i)
                if (QzBehavior* s = obj->GetScript(i))
                    s->CallSubBehaviorsCallbackFunction(QzGUID(), QZCB_DEACTIVATESCRIPT, nullptr);
        } else {
            d->flags &= ~QZ_SCENEOBJECT_ACTIVE;
        }
    }
}

void QzScene::ActivateScript(QzBehavior* script, int index, int on, int reset) {
    QzSceneObjectDesc* d = GetDescriptorAt(index);
    if (!script || !d || script->GetType() == 0) return;
    bool current = QzGetCurrentScene() == this;
    std::uint32_t f = script->GetFlags();
    if (on) {
        f |= QZBEHAVIOR_ACTIVATENEXTFRAME;
        if (reset) f |= QZBEHAVIOR_RESETNEXTFRAME;
        f &= ~static_cast<std::uint32_t>(QZBEHAVIOR_DEACTIVATENEXTFRAME);
        script->SetFlags(f);
        bool wasActive = d->flags & QZ_SCENEOBJECT_ACTIVE;
        d->flags |= QZ_SCENEOBJECT_ACTIVE;
        if (current && !wasActive) script->CallSubBehaviorsCallbackFunction(QzGUID(), QZCB_ACTIVATESCRIPT, nullptr);
    } else {
        f &= ~static_cast<std::uint32_t>(QZBEHAVIOR_ACTIVATENEXTFRAME);
        f |= QZBEHAVIOR_DEACTIVATENEXTFRAME;
        script->SetFlags(f);
        bool wasActive = d->flags & QZ_SCENEOBJECT_ACTIVE;
        d->flags &= ~QZ_SCENEOBJECT_ACTIVE;
        if (current && wasActive) script->CallSubBehaviorsCallbackFunction(QzGUID(), QZCB_DEACTIVATESCRIPT, nullptr);
    }
}

// ---- launch, leave, reset ----

void QzScene::LeaveScene(QzObjectArray* renderContexts) {
    CloseHoles();  // the walks below go by position
    for (int i = 0; i < count_; ++i) {
        QzObject* o = QzGetObject(descriptors_[i].object);
        if (!o) continue;
        ForEachRenderContext(nullptr, renderContexts, o, false);
        if (o->GetClassID() == QZCID_PLACE) {
            auto* place = static_cast<QzPlace*>(o);
            for (int e = 0; e < place->GetEntityCount(); ++e)
                if (QzObject* entity = place->GetEntityObject(e))
                    ForEachRenderContext(nullptr, renderContexts, entity, false);
            continue;
        }
        if (descriptors_[i].flags & QZ_SCENEOBJECT_KEEP_STATE) {
            QzStateChunk* state = o->SaveState(0xFFFFFFFFu);
            DeleteQzStateChunk(descriptors_[i].lastTimeValue);
            descriptors_[i].lastTimeValue = state;
        }
    }
}

void QzScene::LaunchObjects(QzObjectArray* renderContexts, int reset, int resume) {
    CloseHoles();  // the walks below go by position
    QzBehaviorManager* bm = QzGetBehaviorManager();
    if (HasScriptsOrBehaviors(this)) bm->AddObject(this);
    if (!launchedBefore_) reset = 1;
    launchedBefore_ = 1;
    int r = resume ? 0 : reset;
    for (int i = 0; i < GetScriptCount(); ++i) {
        QzBehavior* s = GetScript(i);
        if (HasScriptBit(s)) s->Activate(1, r);
    }
    for (int i = 0; i < count_; ++i) {
        QzObject* o = QzGetObject(descriptors_[i].object);
        if (!o) continue;
        ForEachRenderContext(nullptr, renderContexts, o, true);
        if (reset) {
            if (descriptors_[i].flags & QZ_SCENEOBJECT_ACTIVATE_AT_START) {
                descriptors_[i].flags |= QZ_SCENEOBJECT_ACTIVE;
            } else {
                descriptors_[i].flags &= ~QZ_SCENEOBJECT_ACTIVE;
                if (o->GetClassID() == QZCID_BEHAVIOR) {
                    auto* b = static_cast<QzBehavior*>(o);
                    b->SetFlags(b->GetFlags() & QZBEHAVIOR_NEXTFRAMEMASK);
                }
            }
        }
        if ((descriptors_[i].flags & QZ_SCENEOBJECT_ACTIVE) && IsBeObject(o)) {
            auto* be = static_cast<QzBeObject*>(o);
            if (be->GetScriptCount() > 0) {
                bm->AddObject(be);
                for (int k = 0; k < be->GetScriptCount(); ++k) {
                    QzBehavior* s = be->GetScript(k);
                    if (!HasScriptBit(s)) continue;
                    if (s->IsInScene(this, nullptr)) {
                        std::uint32_t f = GetObjectFlags(s);
                        if (reset) f = (f & ~QZ_SCENEOBJECT_ACTIVE) | ((f & QZ_SCENEOBJECT_ACTIVATE_AT_START) << 3);
                        s->Activate((f & QZ_SCENEOBJECT_ACTIVE) ? 1 : 0, r);
                    } else {
                        AddObjectReference(s);
                        s->Activate(1, r);
                    }
                }
            }
        }
        QzSceneObjectDesc* d = &descriptors_[i];  // the array may have grown
        if (resume && (d->flags & QZ_SCENEOBJECT_KEEP_STATE) && d->lastTimeValue) {
            o->ReadState(d->lastTimeValue);
        } else if (reset && (d->flags & QZ_SCENEOBJECT_RESTORE_AT_START) && d->initialValue) {
            o->ReadState(d->initialValue);
        }
    }
}

void QzScene::ResetObjects() {
    CloseHoles();  // the walks below go by position
    bool missing = false;
    for (int i = 0; i < count_; ++i) {
        QzObject* o = QzGetObject(descriptors_[i].object);
        if (!o) {
            missing = true;
            continue;
        }
        QzSceneObjectDesc* d = &descriptors_[i];
        if (d->flags & QZ_SCENEOBJECT_ACTIVATE_AT_START) {
            d->flags |= QZ_SCENEOBJECT_ACTIVE;
            if (IsBeObject(o) && HasScriptsOrBehaviors(static_cast<QzBeObject*>(o)))
                QzGetBehaviorManager()->AddObject(static_cast<QzBeObject*>(o));
        } else {
            d->flags &= ~QZ_SCENEOBJECT_ACTIVE;
        }
        if ((d->flags & QZ_SCENEOBJECT_RESTORE_AT_START) && d->initialValue) o->ReadState(d->initialValue);
    }
    if (missing) CompactDescriptors();
}

// ---- notifications and copies ----

int QzScene::Notify(int kind, QZ_ID id, int arg) {
    QzObject* object = QzGetObject(id);
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (!object) return 0;
        if (object->IsInScene(this, nullptr) && object != this) return 1;
        break;
    case QZNOTIFY_DELETE: {
        if (!object) Notify(QZNOTIFY_CHECK, 0, 0);
        // A live object knows where it is in the scene: a scene of many
        // objects is not searched for each one deleted.
        const int at = !id ? -1 : object ? IndexOf(object) : FindDescriptor(id);
        if (at >= 0) {
            MakeHole(at);
            if (QzGetInterfaceMode() && !IsInternalBeObject(object))
                QzSendHostMessage(QZWM_SCENEOBJECTREMOVED, id, static_cast<std::intptr_t>(GetID()));
        }
        break;
    }
    case QZNOTIFY_GETSIZE: {
        int size = QzBeObject::Notify(kind, id, arg) + 20;
        for (int i = 0; i < Capacity(); ++i) {
            size += 4;
            if (descriptors_[i].initialValue)
                size += 40 + 4 * static_cast<int>(descriptors_[i].initialValue->GetDataSize());
            if (descriptors_[i].lastTimeValue)
                size += 36 + 4 * static_cast<int>(descriptors_[i].lastTimeValue->GetDataSize());
        }
        return size;
    }
    case QZNOTIFY_CHECK:
        CompactDescriptors();
        break;
    default:
        break;
    }
    return QzBeObject::Notify(kind, id, arg);
}

QZERROR QzScene::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_SCENE, [&] { return CreateQzScene(name); }); r != QZ_OK) return r;
    QZERROR result = QzBeObject::CreateCopy(name, target);
    if (result != QZ_OK) return result;
    auto* copy = static_cast<QzScene*>(*target);
    copy->DropDescriptors();
    CloseHoles();
    copy->level_ = level_;
    if (Capacity() > 0) {
        try {
            copy->descriptors_.resize(descriptors_.size());
        } catch (const std::bad_alloc&) {
            return QZERR_OUTOFMEMORY;
        }
    }
    copy->count_ = count_;
    for (int i = 0; i < count_; ++i) {
        const QzSceneObjectDesc& s = descriptors_[i];
        QzSceneObjectDesc& d = copy->descriptors_[i];
        d.object = s.object;
        d.flags = s.flags;
        d.refCount = s.refCount;
        d.initialValue = s.initialValue ? CreateQzStateChunk(s.initialValue) : nullptr;
        d.lastTimeValue = s.lastTimeValue ? CreateQzStateChunk(s.lastTimeValue) : nullptr;
        if (QzObject* o = QzGetObject(s.object)) o->AddToSceneList(copy, i);
    }
    return QZ_OK;
}
