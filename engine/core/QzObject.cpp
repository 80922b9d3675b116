// QzObject and the object manager.
#include "Qz2/QzObject.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzClassListChanges.h"
#include "core/QzCurrentScene.h"
#include "core/QzSceneServices.h"

// The one object manager, constructed before the built-in managers and
// before the library's start-up routine (see QzLibrary.cpp).
__attribute__((init_priority(200))) static QzObjectManager gObjectManager;

QzObjectManager* QzGetObjectManager() { return &gObjectManager; }

namespace {

// The copy comes from malloc and is released with free. Null in gives null out, and so does a
// failed allocation.
char* CopyName(const char* name) {
    if (!name) return nullptr;
    std::size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, name, n);
    return copy;
}

// Class lists exist for every index below QZCID_TABLESIZE, while listener lists and the global
// list functions stop at QZCID_LASTBUILTIN.
bool ValidListClass(QZ_CLASSID cid) { return cid >= 0 && cid < QZCID_TABLESIZE; }
bool ValidBuiltInClass(QZ_CLASSID cid) { return cid >= 0 && cid <= QZCID_LASTBUILTIN; }

// One counter for each class list, raised when the list changes or an object of the class is
// renamed. Relaxed order is enough because the number orders no other memory; two equal readings
// mean no change was noted between them.
std::atomic<std::uint64_t> g_classListChanges[QZCID_TABLESIZE] = {};

void NoteClassListChange(QZ_CLASSID cid) {
    if (ValidListClass(cid)) g_classListChanges[cid].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// ---------------------------------------------------------------- deletion reactions

struct QzObjectManager::DeleteProfile {
    // Classes whose deletion the object always wants to hear of.
    QzClassSet acts;
    // Overrides acts: InProfile then places the object in the list for every deletion and in no
    // class list.
    bool every = false;
    bool byHolding = false;  // every class, when held
    QzClassSet held;         // these classes, when held
};

namespace {

using DeleteProfile = QzObjectManager::DeleteProfile;

// The profile of a type that declared nothing: it is told of every deletion, so a missing
// declaration costs time but loses no notification.
const DeleteProfile kActsOnEveryDeletion{{}, true, false, {}};

// Keyed by the mangled name rather than the type_info, which goes with a
// plug-in that is unloaded. Kept to the end of the process: plug-ins
// declare from their own static initialisers.
std::unordered_map<std::string, DeleteProfile>& DeclaredReactions() {
    // Slots keep pointers to the values in this map. An unordered_map does not move its elements
    // when it rehashes, so later declarations leave those pointers valid.
    static auto* declared = new std::unordered_map<std::string, DeleteProfile>;
    return *declared;
}

// Two classes of unnamed namespaces, or local to functions, may share a
// mangled name; no declaration can tell them apart.
bool HasUniqueName(const char* mangled) { return mangled[0] != 'Z' && !std::strstr(mangled, "_GLOBAL__N_"); }

// typeid reads the object's dynamic type, which is its final one only after its constructors have
// finished. That is why Join asks for it and RegisterObject does not.
const DeleteProfile* ProfileOf(QzObject* object) {
    const std::unordered_map<std::string, DeleteProfile>& declared = DeclaredReactions();
    auto found = declared.find(typeid(*object).name());
    return found != declared.end() ? &found->second : &kActsOnEveryDeletion;
}

}  // namespace

// Returns true so that a static variable's initialiser can make the call, as
// kObjectDeleteReactions does. A type whose name is not unique stays undeclared and keeps the
// profile that hears everything.
bool QzDeclareDeleteReactions(const std::type_info& type, QzClassSet deletedClasses) {
    if (HasUniqueName(type.name())) DeclaredReactions()[type.name()] = DeleteProfile{deletedClasses, false, false, {}};
    return true;
}

// The object hears of a deletion of any class, provided QzNoteHeld recorded it as holder of the
// deleted id.
bool QzDeclareDeleteReactionsByHolding(const std::type_info& type) {
    if (HasUniqueName(type.name())) DeclaredReactions()[type.name()] = DeleteProfile{{}, false, true, {}};
    return true;
}

// A class in both sets counts as held only: with deleted classes A and B and held class B, A is
// always heard and B just for ids noted as held.
bool QzDeclareDeleteReactions(const std::type_info& type, QzClassSet deletedClasses, QzClassSet heldClasses) {
    if (HasUniqueName(type.name()))
        DeclaredReactions()[type.name()] =
            DeleteProfile{deletedClasses.Without(heldClasses), false, false, heldClasses};
    return true;
}

// The arguments change places here: the manager keeps the holders under the held id. Id 0 means no
// object and is ignored.
void QzNoteHeld(QZ_ID holder, QZ_ID held) {
    if (holder != 0 && held != 0) gObjectManager.NoteHeld(held, holder);
}

// ---------------------------------------------------------------- QzObject

QzObject::QzObject(const char* name) {
    name_ = CopyName(name);
    // Registration puts this object in the table but not yet in its class list, since the derived
    // constructors are still to run. Without a page it returns 0, and NameChanged then does
    // nothing.
    id_ = gObjectManager.RegisterObject(this);
    gObjectManager.NameChanged(id_, nullptr, name_);
}

// The name leaves the index first: IndexName finds its set by the class in the slot, which
// UnRegisterObject resets. The string is freed last because it is the key of that search.
QzObject::~QzObject() {
    gObjectManager.NameChanged(id_, name_, nullptr);
    gObjectManager.UnRegisterObject(id_);
    std::free(name_);
    name_ = nullptr;
}

QZ_CLASSID QzObject::GetClassID() { return QZCID_OBJECT; }

// The base class does nothing on a deletion, so it declares the empty set and plain objects stay
// out of the listener lists.
static const bool kObjectDeleteReactions = QzDeclareDeleteReactions(typeid(QzObject), {});

// The size is an estimate that SaveState uses to reserve room: 16 plus the name's length, so 20
// for a four-letter name. Kinds not listed report QZERR_NOTIFICATIONUNUSED.
int QzObject::Notify(int kind, QZ_ID, int) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
    case QZNOTIFY_DELETE:
    case QZNOTIFY_CHECK:
        return 0;
    case QZNOTIFY_GETSIZE:
        return 16 + (name_ ? static_cast<int>(std::strlen(name_)) : 0);
    default:
        return QZERR_NOTIFICATIONUNUSED;
    }
}

// The target must be of exactly the same class. The callback gets a pointer to copyFlags and may
// change them, so it runs before the flags are tested.
QZERROR QzObject::Copy(QzCopyContext* context) {
    QzObject* target = (context && context->target) ? *context->target : nullptr;
    if (!target || target->GetClassID() != GetClassID()) return QZERR_INVALIDPARAMETER;
    if (context->callback && target->GetClassID() == QZCID_OBJECT)
        context->callback(this, &context->firstFlags, &context->copyFlags, context->userData);
    if (context->copyFlags & QZCOPY_NAME) target->SetName(name_);
    return QZ_OK;
}

QZERROR QzObject::CreateCopy(char* name, QzObject** target) {
    if (!target) return QZERR_INVALIDPARAMETER;
    // A target already present means a derived class made the object and there is nothing left to
    // create. A plain QzObject in that place is refused.
    if (*target) return (*target)->GetClassID() == QZCID_OBJECT ? QZERR_INVALIDPARAMETER : QZ_OK;
    *target = CreateQzObject(name);
    if (!*target) return QZERR_OUTOFMEMORY;
    (*target)->SetAppData(appData_);
    return QZ_OK;
}

// True when the target's class lies strictly below cid; a target of cid itself gives false.
bool QzObject::IsCopyTargetOf(QzObject* target, QZ_CLASSID cid) {
    const QZ_CLASSID own = target->GetClassID();
    return own != cid && QzIsChildClassOf(own, cid);
}

QzStateChunk* QzObject::SaveState(std::uint32_t) {
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_OBJECT);
    if (!chunk) return nullptr;
    chunk->StartWrite();
    chunk->Reserve(static_cast<std::uint32_t>(Notify(QZNOTIFY_GETSIZE, 0, 0)));
    return chunk;
}

QZERROR QzObject::ReadState(QzStateChunk*) { return QZ_OK; }
// The qualified call runs this class's SaveState even when a derived class overrides it.
QzStateChunk* QzObject::Save(QzFile*, std::uint32_t flags) { return QzObject::SaveState(flags); }
QZERROR QzObject::Load(QzStateChunk*) { return QZ_OK; }
int QzObject::IsInScene(QzScene*, int*) { return 0; }
int QzObject::GetSceneCount() { return 0; }
QzScene* QzObject::GetScene(int, int*) { return nullptr; }
void QzObject::AddToSceneList(QzScene*, int) {}
void QzObject::RemoveFromSceneList(QzScene*) {}
void QzObject::PreSave(QzFile*, std::uint32_t) {}

void QzObject::SetName(const char* name) {
    if (name == name_) return;
    // The new copy is made before the old string is freed, because the caller may pass a pointer
    // into the old name. NameChanged also needs both strings alive to move the id from one key to
    // the other.
    char* copy = CopyName(name);
    gObjectManager.NameChanged(id_, name_, copy);
    std::free(name_);
    name_ = copy;
    // While the object is being made its class is not yet its own; it is
    // counted when it joins its class list.
    NoteClassListChange(GetClassID());
}

int QzObject::IsActiveInScene(QzScene* scene) { return scene ? scene->IsObjectActive(this) : 0; }

int QzObject::IsActiveInCurrentScene() {
    QzScene* scene = QzGetCurrentScene();
    return scene ? IsActiveInScene(scene) : 0;
}

// Yields null when memory runs out instead of throwing.
QzObject* CreateQzObject(const char* name) { return new (std::nothrow) QzObject(name); }

// ---------------------------------------------------------------- manager

namespace {

// The last id handed out: one more would not fit the file's counts.
constexpr QZ_ID kLastId = 0xFFFFFFFEu;

}  // namespace

QzObjectManager::QzObjectManager() { ZeroObjectCounters(); }

QzObjectManager::~QzObjectManager() {
    // An object destroyed after the manager finds an empty table. Objects
    // still alive when the program ends are still the program's: the table
    // that holds them goes with the process, not before it.
    std::fill(std::begin(groups_), std::end(groups_), nullptr);
    highestId_ = 0;
}

// Finds or makes the page of an id in a two-level table: the high bits choose the group, the
// middle bits the page and the low bits the entry. If the page cannot be made, a group that has no
// pages is taken back, so none is left empty. Null means out of memory.
QzObjectManager::Page* QzObjectManager::MakePage(QZ_ID id) {
    PageGroup*& group = groups_[id >> kGroupShift];
    if (!group && !(group = new (std::nothrow) PageGroup)) return nullptr;
    Page*& page = group->pages[(id >> kPageBits) & kGroupPageMask];
    if (!page) {
        page = new (std::nothrow) Page;
        if (!page) {
            if (group->used == 0) {
                delete group;
                group = nullptr;
            }
            return nullptr;
        }
        ++group->used;
    }
    return page;
}

// A page goes only when nothing pins it, meaning no object and no holders list, and while no save
// is marking ids in it. The last page takes its group along. The raised pageReleases_ tells
// WalkListeners that the page pointer it keeps may be dead.
void QzObjectManager::ReleasePage(QZ_ID id) {
    PageGroup*& group = groups_[id >> kGroupShift];
    if (!group) return;
    Page*& page = group->pages[(id >> kPageBits) & kGroupPageMask];
    if (!page || page->pins != 0 || marking_) return;
    delete page;
    page = nullptr;
    ++pageReleases_;
    if (--group->used == 0) {
        delete group;
        group = nullptr;
    }
}

// Visits pages in rising id order, passing each page with its first id. The visitor may release
// the page it is given.
template <class Visit>
void QzObjectManager::ForEachPage(Visit visit) {
    for (std::size_t g = 0; g < kGroups; ++g) {
        // The visit may let the group go with its last page.
        for (std::size_t p = 0; groups_[g] && p <= kGroupPageMask; ++p)
            if (Page* page = groups_[g]->pages[p])
                visit(page, static_cast<QZ_ID>((g << kGroupShift) | (p << kPageBits)));
    }
}

QzObjectManager::Holders* QzObjectManager::HoldersOf(QZ_ID id) const {
    const Page* page = PageOf(id);
    return page ? page->holders[id & kPageMask] : nullptr;
}

// The list pins its page, so the page stays even after the object in that entry is gone. When the
// list cannot be made, ReleasePage takes back a page created just for it. holdersChanges_ makes a
// running WalkListeners fetch the list again.
QzObjectManager::Holders* QzObjectManager::MakeHolders(QZ_ID id) {
    Page* page = MakePage(id);
    if (!page) return nullptr;
    Holders*& holders = page->holders[id & kPageMask];
    if (!holders) {
        holders = new (std::nothrow) Holders;
        if (!holders) {
            ReleasePage(id);
            return nullptr;
        }
        ++page->pins;
        ++holdersChanges_;
    }
    return holders;
}

// The pin is dropped but the page is not released, because both callers still use it. They call
// ReleasePage themselves afterwards.
void QzObjectManager::DropHolders(QZ_ID id) {
    Page* page = PageOf(id);
    if (!page) return;
    Holders*& holders = page->holders[id & kPageMask];
    if (!holders) return;
    delete holders;
    holders = nullptr;
    --page->pins;
    ++holdersChanges_;
}

// Returns the first id from the given one on whose page exists, or one above highestId_. Missing
// groups and pages are skipped whole: if pages held 256 ids, 300 on a missing page would jump to
// 512. The 64-bit type keeps the step past the last id from wrapping to 0.
std::uint64_t QzObjectManager::NextPagedId(std::uint64_t id) const {
    while (id <= highestId_) {
        if (!groups_[id >> kGroupShift])
            id = (id | kGroupIdMask) + 1;
        else if (!PageOf(static_cast<QZ_ID>(id)))
            id = (id | kPageMask) + 1;
        else
            break;
    }
    return id;
}

// The same search downwards, with 0 for nothing found, as no object has id 0. If pages held 256
// ids, 600 on a missing page would fall to 511. The test of below comes before the subtraction,
// which would otherwise wrap.
std::uint64_t QzObjectManager::PrevPagedId(std::uint64_t id) const {
    while (id > 0) {
        std::uint64_t below;
        if (!groups_[id >> kGroupShift])
            below = id & ~kGroupIdMask;
        else if (!PageOf(static_cast<QZ_ID>(id)))
            below = id & ~std::uint64_t{kPageMask};
        else
            return id;
        if (below == 0) return 0;
        id = below - 1;
    }
    return 0;
}

// Raises the highest id without making pages or objects; the ids passed over are never handed out
// by counting up. The result is clamped to kLastId.
void QzObjectManager::SkipIds(std::uint32_t count) {
    const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{highestId_} + count, kLastId);
    // The capacity each of those ids would have grown the table to.
    std::uint64_t capacity = capacity_;
    // Adds whole growth steps until the capacity exceeds last. With a step of 1000, a capacity of
    // 1000 and last at 2500 this adds 2000 and gives 3000.
    if (last >= capacity) capacity += ((last - capacity) / kTableGrowth + 1) * kTableGrowth;
    capacity_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, 0xFFFFFFFFu));
    highestId_ = static_cast<QZ_ID>(last);
}

void QzObjectManager::ZeroObjectCounters() {
    for (QzStats* s : {QzGetCurrentStats(), QzGetLastStats()}) {
        s->EntityCount = 0;
        s->TextureCount = 0;
        s->SpriteCount = 0;
        s->BehaviorCount = 0;
    }
}

QZ_ID QzObjectManager::RegisterObject(QzObject* object) {
    // Without a page for its id the object stays without an id.
    QZ_ID id;
    if (!freeIds_.empty()) {
        // The id leaves the free list only once its page exists, so a failed allocation loses no
        // id.
        id = freeIds_.back();
        if (!MakePage(id)) return 0;
        freeIds_.pop_back();
        FlushPending();
    } else {
        if (highestId_ >= kLastId) return 0;
        // Keeps the capacity above the highest id; NoteHeld, UnRegisterObject and the save marks
        // use it as their bound.
        if (highestId_ + 1 >= capacity_)
            capacity_ = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{capacity_} + kTableGrowth, 0xFFFFFFFFu));
        if (!MakePage(highestId_ + 1)) return 0;
        id = ++highestId_;
        FlushPending();
    }
    // FlushPending has just run for the previous object, so pending_ is free to take this one.
    Page* page = PageOf(id);
    QzObject*& entry = page->objects[id & kPageMask];
    if (!entry) ++page->pins;
    entry = object;
    qzcurrentscene::Changed();
    liveIds_[object] = id;
    // The object joins its class list and gets its own profile at the next FlushPending.
    // Registering another object, asking for a class list, notifying and deleting all flush first.
    pending_ = id;
    // Until its constructors have finished its class is not its own.
    page->slots[id & kPageMask].cid = -1;
    // Until its real type can be read, the object is told of every deletion, so none is missed in
    // between.
    SetProfile(id, &kActsOnEveryDeletion);
    return id;
}

// Takes the object out of the table, the listener lists and the map of live pointers. The order
// matters: the pointer is erased from liveIds_ before the entry is cleared, and the page is
// released last because the lines before it still write to it.
void QzObjectManager::UnRegisterObject(QZ_ID id) {
    if (id >= 1 && id < capacity_) {
        if (Page* page = PageOf(id)) {
            QzObject*& entry = page->objects[id & kPageMask];
            liveIds_.erase(entry);
            if (entry) --page->pins;
            entry = nullptr;
            qzcurrentscene::Changed();
            SetProfile(id, nullptr);
            page->slots[id & kPageMask].cid = -1;
            // Those who held the id hold a dead one: a later object given
            // the id by the free list starts with no holders.
            DropHolders(id);
            ReleasePage(id);
        }
        // Deletions can nest, so each walk under way for this id is told that its object is gone.
        for (DeleteWalk* walk = walks_; walk; walk = walk->outer)
            if (walk->id == id) walk->gone = true;
    }
    // An object destroyed before it joined its class list must not be flushed later.
    if (pending_ == id) pending_ = 0;
}

// Searches by the pointer's value and never reads through it, so a pointer to a dead object may be
// passed. The answer is 0 for null or an object not alive.
QZ_ID QzObjectManager::LiveId(const QzObject* object) const {
    auto found = object ? liveIds_.find(object) : liveIds_.end();
    return found != liveIds_.end() ? found->second : 0;
}

// The ids under a name are sorted, so upper_bound gives the next one: with 3, 7 and 9, after 3
// comes 7. Passing 0 starts from the lowest.
QzObject* QzObjectManager::FirstNamed(const char* name, QZ_ID after) const {
    auto found = named_.find(name);
    if (found == named_.end()) return nullptr;
    auto next = found->second.ids.upper_bound(after);
    return next != found->second.ids.end() ? GetObject(*next) : nullptr;
}

// Each class has its own sorted set under the name, and the smallest id past after across the
// matching classes wins. With 4 and 9 in one set and 6 in another, after 4 the answer is 6.
QzObject* QzObjectManager::FirstNamedOfClass(const char* name, QZ_CLASSID cid, QZ_ID after) const {
    auto found = named_.find(name);
    if (found == named_.end()) return nullptr;
    const NameIndex& index = found->second;
    QZ_ID best = 0;
    for (const auto& [joined, ids] : index.byClass) {
        if (!QzIsChildClassOf(joined, cid)) continue;
        auto next = ids.upper_bound(after);
        if (next != ids.end() && (best == 0 || *next < best)) best = *next;
    }
    // An object still being made answers the class it has so far.
    for (auto next = index.unjoined.upper_bound(after); next != index.unjoined.end() && (best == 0 || *next < best);
         ++next) {
        if (QzIsChildClassOf(GetObject(*next), cid)) {
            best = *next;
            break;
        }
    }
    return best != 0 ? GetObject(best) : nullptr;
}

// The set is chosen by the class now in the slot, and -1 means not yet joined. Adding and removing
// must therefore see the same class, which is why Join removes the id before it changes the slot.
void QzObjectManager::IndexName(NameIndex& index, QZ_ID id, bool add) {
    const QZ_CLASSID cid = SlotOf(id).cid;
    if (cid < 0) {
        if (add)
            index.unjoined.insert(id);
        else
            index.unjoined.erase(id);
        return;
    }
    auto of = std::find_if(index.byClass.begin(), index.byClass.end(), [&](const auto& e) { return e.first == cid; });
    if (add) {
        if (of == index.byClass.end()) of = index.byClass.insert(of, {cid, {}});
        of->second.insert(id);
    } else if (of != index.byClass.end()) {
        of->second.erase(id);
        // An empty class entry is dropped, so the linear search above stays as short as the number
        // of classes that use the name.
        if (of->second.empty()) index.byClass.erase(of);
    }
}

// Moves an id from one name to another; null on either side means no name. Both strings must still
// be alive during the call. The class sets are touched only when the id really entered or left the
// name's set.
void QzObjectManager::NameChanged(QZ_ID id, const char* before, const char* after) {
    if (id == 0) return;
    if (before) {
        auto found = named_.find(before);
        if (found != named_.end() && found->second.ids.erase(id)) {
            IndexName(found->second, id, false);
            ++nameRemovals_;
            if (found->second.ids.empty()) named_.erase(found);
        }
    }
    if (after) {
        NameIndex& index = named_[after];
        if (index.ids.insert(id).second) IndexName(index, id, true);
    }
}

void QzObjectManager::FlushPending() {
    QZ_ID id = pending_;
    // Cleared before the work, so a nested call finds nothing pending. Most calls end at the null
    // test, as id 0 belongs to no object.
    pending_ = 0;
    QzObject* object = GetObject(id);
    if (!object) return;
    const QZ_CLASSID cid = object->GetClassID();
    AppendToClassList(cid, id);
    Join(id, object, cid);
}

// Gives the slot its final class and profile. The name index is keyed by that class, so the id is
// taken out under the old class and put back under the new one.
void QzObjectManager::Join(QZ_ID id, QzObject* object, QZ_CLASSID cid) {
    Slot& slot = LiveSlot(id);
    if (slot.cid != cid) {
        const char* name = object->GetName();
        auto found = name ? named_.find(name) : named_.end();
        if (found != named_.end()) IndexName(found->second, id, false);
        slot.cid = cid;
        if (found != named_.end()) IndexName(found->second, id, true);
    }
    SetProfile(id, ProfileOf(object));
}

// A list is either a class or kEveryDeletion. An object that hears everything is not counted in
// the class lists as well, so its id stands in one list rather than in many.
bool QzObjectManager::InProfile(const DeleteProfile* profile, int list) {
    if (!profile) return false;
    return list == kEveryDeletion ? profile->every : !profile->every && profile->acts.Has(list);
}

bool QzObjectManager::InList(QZ_ID id, int list) const { return InProfile(SlotOf(id).profile, list); }

// True if the object acts on any held object at all; CompactHolders uses it to decide which
// entries still count.
bool QzObjectManager::ActsByHolding(QZ_ID id) const {
    const DeleteProfile* profile = SlotOf(id).profile;
    return profile && (profile->byHolding || !profile->held.Empty());
}

bool QzObjectManager::ActsHolding(QZ_ID id, QZ_CLASSID cid) const {
    const DeleteProfile* profile = SlotOf(id).profile;
    return profile && (profile->byHolding || profile->held.Has(cid));
}

// Adds the holder to the sorted list kept under the held id, without duplicates. A holder with a
// higher id than the rest is simply appended.
void QzObjectManager::NoteHeld(QZ_ID held, QZ_ID holder) {
    if (held >= capacity_ || holder >= capacity_) return;
    Holders* kept = MakeHolders(held);
    if (!kept) {
        // With an incomplete list the listener walk could miss someone, so the flag sends
        // NotifyDelete over all objects until ResetSlots.
        listenersKept_ = false;
        return;
    }
    Holders& holders = *kept;
    std::vector<QZ_ID>& ids = holders.ids;
    try {
        if (ids.empty() || ids.back() < holder) {
            if (ids.size() >= holders.compactAt) CompactHolders(holders);
            ids.push_back(holder);
            return;
        }
        auto at = std::lower_bound(ids.begin(), ids.end(), holder);
        if (at != ids.end() && *at == holder) return;
        ids.insert(at, holder);
        // An insertion in the middle shifts the positions of a walk in progress, and the raised
        // counter makes it find them again. Appending shifts nothing and needs no notice.
        ++listenerMoves_;
    } catch (const std::bad_alloc&) {
        listenersKept_ = false;
    }
}

void QzObjectManager::CompactHolders(Holders& holders) {
    // Objects that died, or whose id went to an object acting otherwise,
    // hold nothing; an object that let go of the id stays until it dies.
    constexpr std::size_t kFewHolders = 16;
    const std::size_t before = holders.ids.size();
    std::erase_if(holders.ids, [&](QZ_ID id) { return !ActsByHolding(id); });
    if (holders.ids.size() != before) ++listenerMoves_;
    // The next clean-up waits until the list has doubled, with a floor of 16: ten entries left
    // give 20, five give 16. This keeps the cost of each addition low on average.
    holders.compactAt = std::max(kFewHolders, 2 * holders.ids.size());
}

// Compares the old and the new profile and changes only the lists where membership differs; null
// takes the object out of all of them.
void QzObjectManager::SetProfile(QZ_ID id, const DeleteProfile* profile) {
    if (!PageOf(id) || LiveSlot(id).profile == profile) return;
    // An object acting by holding acts on its own deletion as well.
    if (profile && profile->byHolding) NoteHeld(id, id);
    const DeleteProfile* before = LiveSlot(id).profile;
    // The profile is stored before the lists change, because a clean-up in DropFromListeners reads
    // it to decide which entries stay.
    LiveSlot(id).profile = profile;
    for (int list = 0; list <= kEveryDeletion; ++list) {
        const bool was = InProfile(before, list), now = InProfile(profile, list);
        if (was && !now) DropFromListeners(id, list);
        if (!was && now) AddToListeners(id, list);
    }
}

// Keeps the list sorted by id, as WalkListeners merges such lists. Rising ids are appended at no
// extra cost.
void QzObjectManager::AddToListeners(QZ_ID id, int list) {
    ListenerList& listeners = listeners_[list];
    std::vector<QZ_ID>& ids = listeners.ids;
    try {
        if (ids.empty() || ids.back() < id) {
            ids.push_back(id);
            return;
        }
        auto at = std::lower_bound(ids.begin(), ids.end(), id);
        // A reused id may find its old entry still standing. That entry counts again, so there is
        // one stale entry fewer.
        if (at != ids.end() && *at == id) {
            if (listeners.stale > 0) --listeners.stale;
            return;
        }
        ids.insert(at, id);
        ++listenerMoves_;
    } catch (const std::bad_alloc&) {
        listenersKept_ = false;
    }
}

void QzObjectManager::DropFromListeners(QZ_ID, int list) {
    // The entry stays: taking it out would cost the list's length at each
    // deletion, so stale entries go together once they are half the list.
    constexpr std::size_t kFewStale = 64;
    ListenerList& listeners = listeners_[list];
    // Cleans up once more than 64 entries are stale and they make up more than half: 65 of 129 go,
    // 65 of 130 stay. Until then the walk itself skips stale entries by reading the profile.
    if (++listeners.stale <= kFewStale || listeners.stale * 2 <= listeners.ids.size()) return;
    std::erase_if(listeners.ids, [&](QZ_ID id) { return !InList(id, list); });
    listeners.stale = 0;
    ++listenerMoves_;
}

// Returns all slots to their initial state and empties the listener lists. A page is released
// after its whole loop, since the loop still writes to it. With slots and lists both empty they
// agree again, so listenersKept_ may be set.
void QzObjectManager::ResetSlots() {
    ForEachPage([&](Page* page, QZ_ID first) {
        for (QZ_ID i = 0; i < kPageIds; ++i) {
            page->slots[i] = Slot{};
            DropHolders(first + i);
        }
        ReleasePage(first);
    });
    for (ListenerList& listeners : listeners_) {
        std::vector<QZ_ID>().swap(listeners.ids);
        listeners.stale = 0;
    }
    ++listenerMoves_;
    listenersKept_ = true;
}

void QzObjectManager::AppendToClassList(QZ_CLASSID cid, QZ_ID id) {
    if (!ValidListClass(cid)) return;
    NoteClassListChange(cid);
    std::vector<QZ_ID>& ids = classLists_[cid].ids;
    try {
        ids.push_back(id);
        // The position is kept in the slot, so that removal need not search the list.
        if (PageOf(id)) LiveSlot(id).listAt = static_cast<std::uint32_t>(ids.size() - 1);
    } catch (const std::bad_alloc&) {
        // The object stays out of its class list.
    }
}

void QzObjectManager::RemoveFromClassList(QZ_CLASSID cid, QZ_ID id) {
    if (!ValidListClass(cid)) return;
    NoteClassListChange(cid);
    ClassList& list = classLists_[cid];
    std::vector<QZ_ID>& ids = list.ids;
    const Slot& slot = SlotOf(id);
    // The stored position is used only after checking that the class, the length and the id there
    // still agree; otherwise the list is searched.
    const std::uint32_t at = slot.listAt;
    if (slot.cid != cid || at >= ids.size() || ids[at] != id) {
        // Not where it joined: looked for as the list reads.
        std::vector<QZ_ID>& read = ReadClassList(cid);
        auto found = std::find(read.begin(), read.end(), id);
        if (found == read.end()) return;
        // Entries after the erased one have moved down by one, so their stored positions are
        // written again.
        for (auto later = read.erase(found); later != read.end(); ++later)
            if (SlotOf(*later).cid == cid) LiveSlot(*later).listAt = static_cast<std::uint32_t>(later - read.begin());
        return;
    }
    // Zero marks a hole, which leaves the positions of all other entries valid. From 5, 8, 9,
    // removing 8 gives 5, 0, 9; removing 9 then trims both holes at the end and leaves just 5.
    ids[at] = 0;
    ++list.holes;
    while (!ids.empty() && ids.back() == 0) {
        ids.pop_back();
        --list.holes;
    }
    constexpr std::size_t kFewHoles = 64;
    // Squeezes the list once it has more than 64 holes and they are more than half of it.
    if (list.holes > kFewHoles && list.holes * 2 > ids.size()) ReadClassList(cid);
}

// Closes the holes and returns the list as plain ids, so code that hands the array out must come
// through here. Order is kept, and each moved object's stored position is updated.
std::vector<QZ_ID>& QzObjectManager::ReadClassList(QZ_CLASSID cid) {
    ClassList& list = classLists_[cid];
    std::vector<QZ_ID>& ids = list.ids;
    if (list.holes == 0) return ids;
    std::size_t kept = 0;
    for (QZ_ID id : ids) {
        if (id == 0) continue;
        if (SlotOf(id).cid == cid) LiveSlot(id).listAt = static_cast<std::uint32_t>(kept);
        ids[kept++] = id;
    }
    ids.resize(kept);
    list.holes = 0;
    return ids;
}

// Throws away all lists at once and raises every class's counter, so whoever compares counters
// sees the change.
void QzObjectManager::FreeClassLists() {
    for (ClassList& list : classLists_) list = ClassList{};
    for (QZ_CLASSID cid = 0; cid < QZCID_TABLESIZE; ++cid) NoteClassListChange(cid);
}

std::uint64_t QzClassListChanges(QZ_CLASSID cid) {
    return ValidListClass(cid) ? g_classListChanges[cid].load(std::memory_order_relaxed) : 0;
}

// Swapping with an empty vector gives the memory back, which clear would not do.
void QzObjectManager::FreeFreeIds() { std::vector<QZ_ID>().swap(freeIds_); }

// At most kMaxFreeIds ids are kept for reuse; those beyond are simply not handed out again.
void QzObjectManager::FreeId(QZ_ID id) {
    if (freeIds_.size() >= static_cast<std::size_t>(kMaxFreeIds)) return;
    try {
        freeIds_.push_back(id);
    } catch (const std::bad_alloc&) {
        // The id is not reused.
    }
}

// Holes are subtracted, so the number matches the squeezed array that GetObjectsListByClassID
// returns.
int QzObjectManager::GetObjectsCountByClassID(QZ_CLASSID cid) {
    FlushPending();
    return ValidListClass(cid) ? static_cast<int>(classLists_[cid].ids.size() - classLists_[cid].holes) : 0;
}

// The pointer leads into the live list. Creating or deleting an object may move or change it, so
// callers that do so must fetch it again.
QZ_ID* QzObjectManager::GetObjectsListByClassID(QZ_CLASSID cid) {
    FlushPending();
    return ValidListClass(cid) ? ReadClassList(cid).data() : nullptr;
}

// Tells other objects that this one is about to go; the deletion itself is left to DeleteObject.
// The class is read at the start because the object may vanish during the notifications.
QZERROR QzObjectManager::NotifyDelete(QZ_ID id, QzObject* exceptOwner) {
    FlushPending();
    QzObject* deleted = GetObject(id);
    if (!deleted) return QZERR_INVALIDPARAMETER;
    QZ_CLASSID cid = deleted->GetClassID();
    // Watched from here: the render manager may already delete the object.
    struct Watch {
        // A record of this walk, linked to the outer ones through walks_, where UnRegisterObject
        // can mark it. It lives on the stack, so the destructor must unlink it on each way out.
        DeleteWalk walk;
        DeleteWalk*& top;
        ~Watch() { top = walk.outer; }
    } watch{{id, false, walks_}, walks_};
    walks_ = &watch.walk;
    QzGetSceneServices().RenderManagerNotify(QZNOTIFY_DELETE, id, cid);
    // The short walk needs complete lists and a class that has one. Otherwise all objects are
    // asked, which is slower but misses no one.
    if (listenersKept_ && !everyHears_ && ValidBuiltInClass(cid))
        WalkListeners(watch.walk, cid, exceptOwner);
    else
        NotifyDeleteFrom(0, id, cid, exceptOwner);
    return QZ_OK;
}

// The full walk: notifies all live objects from the given id on, except the owner. WalkListeners
// also ends here when its lists can no longer be relied on, continuing after the last id it
// reached.
void QzObjectManager::NotifyDeleteFrom(QZ_ID from, QZ_ID id, QZ_CLASSID cid, QzObject* exceptOwner) {
    // The highest id and the table are read again at each step: a
    // notification may create or delete objects.
    for (std::uint64_t i = NextPagedId(from); i <= highestId_; i = NextPagedId(i + 1)) {
        QzObject* o = GetObject(static_cast<QZ_ID>(i));
        if (o && o != exceptOwner) o->Notify(QZNOTIFY_DELETE, id, cid);
    }
}

// Merges three sorted lists into one rising walk. With own 2 and 5, every 3, and holders 5 and 8,
// the order is 2, 3, 5, 8, and 5 is told once.
void QzObjectManager::WalkListeners(const DeleteWalk& walk, QZ_CLASSID cid, QzObject* exceptOwner) {
    // The objects acting on this class, those acting on every class and
    // those holding the deleted object, in one id order. A notification may
    // create or delete objects: the walk goes on after the last id it
    // reached, as a walk over every id would.
    const std::vector<QZ_ID>& own = listeners_[cid].ids;
    const std::vector<QZ_ID>& every = listeners_[kEveryDeletion].ids;
    std::size_t inOwn = 0, inEvery = 0, inHolders = 0;
    std::uint64_t moves = listenerMoves_;
    const Holders* held = HoldersOf(walk.id);
    std::uint64_t heldChanges = holdersChanges_;
    constexpr std::size_t kNoPage = ~std::size_t{0};
    std::size_t pageAt = kNoPage;
    const Page* page = nullptr;
    std::uint64_t releases = pageReleases_;
    QZ_ID last = 0;
    for (;;) {
        // Once the deleted object is gone every object may act on that.
        if (walk.gone || !listenersKept_) return NotifyDeleteFrom(last + 1, walk.id, cid, exceptOwner);
        // A notification may give the deleted object its holders' list.
        if (heldChanges != holdersChanges_) {
            held = HoldersOf(walk.id);
            heldChanges = holdersChanges_;
        }
        const std::span<const QZ_ID> holders = held ? std::span<const QZ_ID>(held->ids) : std::span<const QZ_ID>();
        // Entries were inserted or removed, so the three positions are found again as the first id
        // past the last one handled.
        if (moves != listenerMoves_) {
            inOwn = std::upper_bound(own.begin(), own.end(), last) - own.begin();
            inEvery = std::upper_bound(every.begin(), every.end(), last) - every.begin();
            inHolders = std::upper_bound(holders.begin(), holders.end(), last) - holders.begin();
            moves = listenerMoves_;
        }
        // The next id of the three lists, kEnd past the end of each.
        constexpr QZ_ID kEnd = ~QZ_ID{0};
        const QZ_ID nextOwn = inOwn < own.size() ? own[inOwn] : kEnd;
        const QZ_ID nextEvery = inEvery < every.size() ? every[inEvery] : kEnd;
        const QZ_ID nextHolder = inHolders < holders.size() ? holders[inHolders] : kEnd;
        const QZ_ID next = std::min(std::min(nextOwn, nextEvery), nextHolder);
        if (next == kEnd) return;
        // Each list that offers this id moves on, so an object standing in several lists is not
        // notified twice.
        if (nextOwn == next) ++inOwn;
        if (nextEvery == next) ++inEvery;
        const bool holds = nextHolder == next;
        if (holds) ++inHolders;
        last = next;
        // Listeners of one page follow one another: its page is kept while
        // no page goes (a notification may take pages away).
        if ((next >> kPageBits) != pageAt || releases != pageReleases_) {
            pageAt = next >> kPageBits;
            page = PageOf(next);
            releases = pageReleases_;
        }
        // The page has gone since the entry was written, so there is no object to tell.
        if (!page) continue;
        // Lists may hold stale entries, so the current profile decides. A holder counts only if
        // its profile acts by holding for this class.
        const DeleteProfile* profile = page->slots[next & kPageMask].profile;
        if (!InProfile(profile, cid) && !InProfile(profile, kEveryDeletion) &&
            !(holds && profile && (profile->byHolding || profile->held.Has(cid))))
            continue;
        QzObject* o = next <= highestId_ ? page->objects[next & kPageMask] : nullptr;
        if (o && o != exceptOwner) o->Notify(QZNOTIFY_DELETE, walk.id, cid);
    }
}

// Deletes without telling the other objects; the destroy functions call NotifyDelete first for
// that. Managers are called before and after.
QZERROR QzObjectManager::DeleteObject(QZ_ID id) {
    FlushPending();
    QzObject* object = GetObject(id);
    if (!object) return QZERR_INVALIDPARAMETER;
    // During ClearAll the class lists are already gone and the managers are not called, so only
    // the object itself is deleted.
    if (clearing_) {
        delete object;
        return QZ_OK;
    }
    // This must come before the delete, because the destructor resets the slot that holds the
    // object's class and list position.
    RemoveFromClassList(object->GetClassID(), id);
    QzExecuteManagersOnObjectToBeDeleted(id);
    // A manager may have deleted the object already, so the table is asked again before the
    // pointer is used.
    if (GetObject(id) == object) delete object;
    QzExecuteManagersOnObjectDeleted(id);
    return QZ_OK;
}

// Notifies just the classes whose bit is set in the mask, then deletes; without a mask it notifies
// as usual. An id above the highest is an error, while an empty entry below it counts as done.
QZERROR QzObjectManager::DestroyObjectNotifyClasses(QZ_ID id, const std::uint32_t* classMask) {
    FlushPending();
    if (id > highestId_) return QZERR_INVALIDPARAMETER;
    QzObject* object = GetObject(id);
    if (!object) return QZ_OK;
    if (!classMask) {
        NotifyDelete(id, nullptr);
    } else {
        QZ_CLASSID cid = object->GetClassID();
        for (int c = 0; c <= QZCID_LASTBUILTIN + 1; ++c) {
            // One bit for each class, 32 to a word: class 37 is bit 5 of word 1.
            if (!(classMask[c / 32] & (1u << (c % 32)))) continue;
            // Read again at each step: a notification may delete objects.
            for (std::size_t i = 0; i < ReadClassList(c).size(); ++i) {
                QzObject* o = GetObject(ReadClassList(c)[i]);
                if (o) o->Notify(QZNOTIFY_DELETE, id, cid);
            }
        }
    }
    return DeleteObject(id);
}

// Empties the composition but keeps window contexts, what they need, and object declarations. It
// deletes objects derived from QZCID_BEOBJECT first, then the rest, both from the highest id down,
// and finally puts the survivors back into the class lists.
void QzObjectManager::ClearAll() {
    FlushPending();
    FreeFreeIds();
    // While this is set, QzDestroyObject on a pointer does nothing and DeleteObject deletes
    // without managers, so destructors that destroy other objects stay out of the lists being torn
    // down.
    clearing_ = 1;
    FreeClassLists();

    // Window render contexts survive with their viewpoint and background
    // material; contexts drawing into a texture go with the composition.
    std::vector<QZ_ID> kept;
    QzSceneServices& scene = QzGetSceneServices();
    int contexts = scene.RenderContextCount();
    for (int i = 0; i < contexts; ++i) {
        QzObject* context = scene.GetRenderContext(i);
        if (!context) continue;
        scene.RenderContextClearCallbacks(context);
        if (scene.RenderContextTargetTexture(context)) continue;
        QzObject* viewpoint = scene.RenderContextViewpoint(context);
        QzObject* background = scene.RenderContextBackgroundMaterial(context);
        // Three entries are added for each context, with 0 for a missing part; isKept never
        // matches 0.
        kept.push_back(context->GetID());
        kept.push_back(viewpoint ? viewpoint->GetID() : 0);
        kept.push_back(background ? background->GetID() : 0);
        if (background) scene.MaterialClearTexture(background);
    }
    scene.RenderManagerRemoveTargetContexts();

    auto isKept = [&](QZ_ID id) { return id != 0 && std::find(kept.begin(), kept.end(), id) != kept.end(); };

    // The walks down pass over pages of ids that hold nothing; a deleted
    // object's destructor clears its entry.
    for (std::uint64_t at = PrevPagedId(highestId_); at >= 1; at = PrevPagedId(at - 1)) {
        const QZ_ID id = static_cast<QZ_ID>(at);
        QzObject* o = GetObject(id);
        if (!o || isKept(id) || !QzIsChildClassOf(o->GetClassID(), QZCID_BEOBJECT)) continue;
        delete o;
    }

    // Lowers the highest id as long as everything above is gone, and stops at the first survivor.
    // With ids 1 to 10 and 4 kept, it ends at 4 and the next new object gets 5.
    bool trim = true;
    for (std::uint64_t at = highestId_; at >= 1; --at) {
        if (const std::uint64_t paged = PrevPagedId(at); paged != at) {
            // Every id from here down to the next page is empty.
            if (trim && at <= highestId_) highestId_ = static_cast<QZ_ID>(paged);
            if (paged == 0) break;
            // The loop's own decrement then lands exactly on the paged id.
            at = paged + 1;
            continue;
        }
        const QZ_ID id = static_cast<QZ_ID>(at);
        if (id > highestId_) continue;
        QzObject* o = GetObject(id);
        if (!o) {
            if (trim) highestId_ = id - 1;
            continue;
        }
        if (isKept(id) || o->GetClassID() == QZCID_OBJECTDECLARATION) {
            trim = false;
            continue;
        }
        delete o;
        if (trim) highestId_ = id - 1;
    }

    clearing_ = 0;
    pending_ = 0;
    ZeroObjectCounters();

    // The class lists were freed at the start, so each survivor is entered again at its new
    // position. Render contexts are first asked to check themselves, now that the deletions are
    // over.
    for (std::uint64_t at = NextPagedId(0); at <= highestId_; at = NextPagedId(at + 1)) {
        const QZ_ID id = static_cast<QZ_ID>(at);
        QzObject* o = GetObject(id);
        if (!o) continue;
        QZ_CLASSID cid = o->GetClassID();
        if (cid == QZCID_RENDERCONTEXT) o->Notify(QZNOTIFY_CHECK, 0, 0);
        AppendToClassList(cid, id);
        Join(id, o, cid);
    }
}

// Deletes in rising id order through DeleteObject, so the managers hear of each one but other
// objects get no notice. Entries are checked again on each step, as one deletion may cause others.
// Numbering then restarts at 1.
void QzObjectManager::DeleteAllObjects() {
    FlushPending();
    for (std::uint64_t id = NextPagedId(0); id <= highestId_; id = NextPagedId(id + 1))
        if (GetObject(static_cast<QZ_ID>(id))) DeleteObject(static_cast<QZ_ID>(id));
    FreeClassLists();
    highestId_ = 0;
    ZeroObjectCounters();
    pending_ = 0;
    FreeFreeIds();
    ResetSlots();
}

namespace {

// A dense remap takes up to this many entries for each one it is to set, or
// any count up to the floor: a file's remap stays in proportion to its
// descriptors, a copy's to the objects alive.
constexpr std::uint64_t kDenseRemapFloor = std::uint64_t{1} << 16;
// With 10000 live objects a dense copy remap may have 80000 entries; with 1000 the floor of 65536
// applies.
constexpr std::uint64_t kDenseRemapPerEntry = 8;
// The indexes a remap answers for: every 32-bit id but the last.
constexpr std::uint64_t kMaxRemapCount = 0xFFFFFFFFu;
// A sparse remap emptied for the next keeps its entries up to this many.
constexpr std::size_t kKeptSparseEntries = std::size_t{1} << 12;

// Where an index starts its search in a sparse remap of `mask` + 1 entries.
std::size_t RemapHome(std::uint32_t index, std::size_t mask) {
    // The multiplication spreads neighbouring indexes over the table. The mask must be a power of
    // two less one, which the sizes chosen by GrowSparseRemap guarantee.
    return static_cast<std::size_t>((std::uint64_t{index} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void QzObjectManager::BeginIdRemap(int count) {
    // The count's 32 bits, as an index's: callers pass the highest id + 1.
    // The indexes of a copy are the ids of live objects.
    BeginIdRemap(static_cast<std::uint32_t>(count), GetLiveCount());
}

// Opens a translation from file indexes to new ids. A large count with few expected entries uses
// the hash table instead of one entry per index. If a remap is already open the call does nothing,
// and the first one stays in force.
void QzObjectManager::BeginIdRemap(std::uint64_t count, std::size_t expected) {
    if (remapActive_) return;
    const std::uint64_t wanted = std::min(count, kMaxRemapCount);
    remapDense_ = wanted <= std::max(kDenseRemapFloor, kDenseRemapPerEntry * expected);
    try {
        // The table only grows here. Entries left from earlier remaps are already zero, because
        // EndIdRemap clears them.
        if (remapDense_ && remap_.size() < wanted) remap_.resize(static_cast<std::size_t>(wanted), 0);
        remapLimit_ = wanted;
    } catch (const std::bad_alloc&) {
        remapLimit_ = 0;  // every file index then maps to no object
    }
    remapActive_ = 1;
}

void QzObjectManager::EndIdRemap() {
    // A dense table is kept for the next remap while no larger than a copy
    // of the objects alive may take, else each copy of a behavior would make
    // and clear the whole table again; a larger one, opened for the ids of a
    // file, would hold memory no copy needs.
    const std::uint64_t kept = std::max(kDenseRemapFloor, kDenseRemapPerEntry * GetLiveCount());
    if (remap_.size() > kept) {
        std::vector<QZ_ID>().swap(remap_);
        std::vector<std::size_t>().swap(remapSet_);
    } else {
        // Clears just the entries that were set, so the cost follows their number and not the
        // table's size.
        for (std::size_t at : remapSet_) remap_[at] = 0;
        remapSet_.clear();
    }
    if (remapSparse_.size() > kKeptSparseEntries)
        std::vector<RemapEntry>().swap(remapSparse_);
    else if (remapSparseUsed_ > 0)
        std::fill(remapSparse_.begin(), remapSparse_.end(), RemapEntry{kNoIndex, 0});
    remapSparseUsed_ = 0;
    remapLimit_ = 0;
    remapDense_ = true;
    remapActive_ = 0;
}

// Doubles the table from a minimum of 64, so its size stays a power of two. Entries are placed
// anew because their home depends on the mask. On failure the old table is untouched.
bool QzObjectManager::GrowSparseRemap() {
    try {
        std::vector<RemapEntry> grown(std::max<std::size_t>(64, remapSparse_.size() * 2), RemapEntry{kNoIndex, 0});
        const std::size_t mask = grown.size() - 1;
        for (const RemapEntry& e : remapSparse_) {
            if (e.index == kNoIndex) continue;
            std::size_t at = RemapHome(e.index, mask);
            while (grown[at].index != kNoIndex) at = (at + 1) & mask;
            grown[at] = e;
        }
        remapSparse_.swap(grown);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Sets or overwrites an entry by linear probing. In a table of 64 the 33rd entry makes 66 exceed
// 64, so it grows to 128 first; an empty table grows to 64 by the same test.
bool QzObjectManager::SetSparseRemap(std::uint32_t index, QZ_ID id) {
    // At most half full, so that every search meets an empty entry.
    if ((remapSparseUsed_ + 1) * 2 > remapSparse_.size() && !GrowSparseRemap()) return false;
    const std::size_t mask = remapSparse_.size() - 1;
    for (std::size_t at = RemapHome(index, mask);; at = (at + 1) & mask) {
        RemapEntry& e = remapSparse_[at];
        if (e.index == index) {
            e.id = id;
            return true;
        }
        if (e.index == kNoIndex) {
            e = RemapEntry{index, id};
            ++remapSparseUsed_;
            return true;
        }
    }
}

// Follows the same probe path as SetSparseRemap. Entries are never removed one by one, so the
// first empty one proves the index is absent.
QZ_ID QzObjectManager::FindRemapped(std::uint32_t index) const {
    if (remapSparse_.empty()) return 0;
    const std::size_t mask = remapSparse_.size() - 1;
    for (std::size_t at = RemapHome(index, mask);; at = (at + 1) & mask) {
        const RemapEntry& e = remapSparse_[at];
        if (e.index == index) return e.id;
        if (e.index == kNoIndex) return 0;
    }
}

// A null object maps the index to 0, which means no object.
void QzObjectManager::SetRemappedId(QzObject* object, int fileIndex) {
    SetRemappedObjectId(object ? object->GetID() : 0, fileIndex);
}

void QzObjectManager::SetRemappedObjectId(QZ_ID id, int fileIndex) {
    // An index is the 32 bits of an id, whatever int they read as.
    const auto index = static_cast<std::uint32_t>(fileIndex);
    // Calls without an open remap and indexes beyond its limit are ignored.
    if (!remapActive_ || index >= remapLimit_) return;
    if (!remapDense_) {
        SetSparseRemap(index, id);  // an entry that finds no room maps to no object
        return;
    }
    QZ_ID& entry = remap_[index];
    // A zero entry has not been set yet, so its index is recorded for EndIdRemap before the value
    // is written. Setting it again adds no second record.
    if (entry == 0) {
        try {
            remapSet_.push_back(index);
        } catch (const std::bad_alloc&) {
            return;  // an entry the end could not clear is never set
        }
    }
    entry = id;
}

// Without an open remap the id passes unchanged, so 7 stays 7. With one, an index out of range or
// never set gives 0.
QZ_ID QzObjectManager::RemapId(int fileIndex) const {
    if (!remapActive_) return static_cast<QZ_ID>(fileIndex);
    const auto index = static_cast<std::uint32_t>(fileIndex);
    if (index >= remapLimit_) return 0;
    return remapDense_ ? remap_[index] : FindRemapped(index);
}

void QzObjectManager::StartSaveMarks() {
    // The marks cover the ids below the capacity the save starts with; ids
    // of objects created since have no mark. No page goes while they count.
    ForEachPage([](Page* page, QZ_ID) { std::memset(page->marks, 0, sizeof page->marks); });
    // From here ReleasePage refuses to free pages, so marks survive the deletion of their objects.
    marking_ = true;
    marksLimit_ = capacity_;
}

// The flag is cleared first, as ReleasePage does nothing while it is set. The sweep then frees
// pages that lost their last object during the save or were made for a mark alone.
void QzObjectManager::EndSaveMarks() {
    marking_ = false;
    marksLimit_ = 0;
    ForEachPage([&](Page*, QZ_ID first) { ReleasePage(first); });
}

// May create a page for an id that has no object. If that fails the id stays unmarked.
void QzObjectManager::MarkSaved(QZ_ID id) {
    if (!marking_ || id >= marksLimit_) return;
    if (Page* page = MakePage(id)) page->marks[id & kPageMask] = 1;
}

int QzObjectManager::IsMarkedSaved(QZ_ID id) const {
    if (!marking_ || id >= marksLimit_) return 0;
    const Page* page = PageOf(id);
    return (page && page->marks[id & kPageMask] == 1) ? 1 : 0;
}

void QzObjectManager::FreeTexturesVideoMemory() {
    // A texture created last may still be waiting to join its class list; this brings it in.
    FlushPending();
    QzSceneServices& scene = QzGetSceneServices();
    const std::vector<QZ_ID>& list = ReadClassList(QZCID_TEXTURE);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (QzObject* o = GetObject(list[i])) scene.TextureFreeVideoMemory(o);
}

// ---------------------------------------------------------------- global functions

QzObject* QzGetObject(QZ_ID id) { return gObjectManager.GetObject(id); }

namespace {

// Where a search by name goes on: after `*after`, 0 for the start. False
// when there is no search: no name, or a previous object not alive (found
// by its pointer, so that one that died is never read).
bool NameSearchStart(const char* name, QzObject* previous, QZ_ID* after) {
    *after = previous ? gObjectManager.LiveId(previous) : 0;
    return name && (!previous || *after != 0);
}

}  // namespace

// Finds matches in rising id order. Passing the previous result continues the search, and null
// starts it.
QzObject* QzGetObjectByName(const char* name, QzObject* previous) {
    QZ_ID after;
    return NameSearchStart(name, previous, &after) ? gObjectManager.FirstNamed(name, after) : nullptr;
}

QzObject* QzGetObjectByName(const char* name, QZ_CLASSID cid, QzObject* previous) {
    QZ_ID after;
    return NameSearchStart(name, previous, &after) ? gObjectManager.FirstNamedOfClass(name, cid, after) : nullptr;
}

namespace {

// Searches `name` in the class list of `cid` from position `from` on.
QzObject* SearchList(const char* name, QZ_CLASSID cid, int from) {
    // The count comes first and the list second, with nothing created in between, so both describe
    // the same list.
    int count = gObjectManager.GetObjectsCountByClassID(cid);
    QZ_ID* ids = gObjectManager.GetObjectsListByClassID(cid);
    for (int i = from; i < count; ++i) {
        QzObject* o = QzGetObject(ids[i]);
        if (o && o->GetName() && std::strcmp(o->GetName(), name) == 0) return o;
    }
    return nullptr;
}

int PositionInList(QZ_CLASSID cid, QZ_ID id) {
    int count = gObjectManager.GetObjectsCountByClassID(cid);
    QZ_ID* ids = gObjectManager.GetObjectsListByClassID(cid);
    for (int i = 0; i < count; ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

// Searches one exact class in list order. The search goes on after the previous object's position,
// and a previous object that is dead or of another class ends it.
QzObject* QzGetObjectByNameAndClass(const char* name, QZ_CLASSID cid, QzObject* previous) {
    if (!name || !ValidListClass(cid)) return nullptr;
    int from = 0;
    if (previous && !gObjectManager.IsLive(previous)) return nullptr;
    if (previous && previous->GetID() != 0) {
        int pos = PositionInList(cid, previous->GetID());
        if (pos < 0) return nullptr;
        from = pos + 1;
    }
    return SearchList(name, cid, from);
}

// Goes through the lists of all built-in classes derived from cid, in class order. To continue, it
// first finds which of those lists holds the previous object.
QzObject* QzGetObjectByNameAndParentClass(const char* name, QZ_CLASSID cid, QzObject* previous) {
    if (!name || !ValidListClass(cid)) return nullptr;
    QZ_CLASSID startClass = 0;
    int from = 0;
    if (previous) {
        if (!gObjectManager.IsLive(previous)) return nullptr;
        startClass = -1;
        for (QZ_CLASSID c = 0; c <= QZCID_LASTBUILTIN && startClass < 0; ++c) {
            if (!QzIsClassDerivedBy(cid, c)) continue;
            int pos = PositionInList(c, previous->GetID());
            if (pos >= 0) {
                startClass = c;
                from = pos + 1;
            }
        }
        if (startClass < 0) return nullptr;
    }
    for (QZ_CLASSID c = startClass; c <= QZCID_LASTBUILTIN; ++c) {
        if (!QzIsClassDerivedBy(cid, c)) continue;
        // The starting position belongs to the previous object's list; lists after it are searched
        // from the beginning.
        if (QzObject* o = SearchList(name, c, c == startClass ? from : 0)) return o;
    }
    return nullptr;
}

// Adds to the array without emptying it. An invalid class adds nothing and is not an error.
QZERROR QzObjectManager::GetObjectListByType(QZ_CLASSID cid, QzObjectArray* array, int derived) {
    if (!array) return QZERR_INVALIDPARAMETER;
    if (!ValidListClass(cid)) return QZ_OK;
    for (QZ_CLASSID c = 0; c < QZCID_TABLESIZE; ++c) {
        if (derived ? !QzIsClassDerivedBy(cid, c) : c != cid) continue;
        int count = GetObjectsCountByClassID(c);
        QZ_ID* ids = GetObjectsListByClassID(c);
        for (int i = 0; i < count; ++i) array->InsertRear(ids[i]);
    }
    return QZ_OK;
}

QZERROR QzGetObjectListByType(QZ_CLASSID cid, QzObjectArray* array, int derived) {
    return gObjectManager.GetObjectListByType(cid, array, derived);
}

int QzGetObjectsCountByClassID(QZ_CLASSID cid) {
    return ValidBuiltInClass(cid) ? gObjectManager.GetObjectsCountByClassID(cid) : 0;
}

QZ_ID* QzGetObjectsListByClassID(QZ_CLASSID cid) {
    return ValidBuiltInClass(cid) ? gObjectManager.GetObjectsListByClassID(cid) : nullptr;
}

// Returns the number of ids and copies them if out is given. A caller can ask with null first,
// then pass an array with room for that many.
int QzObjectsByClass(QZ_CLASSID cid, int derived, QZ_ID* out) {
    if (!ValidBuiltInClass(cid)) return 0;
    int total = 0;
    const QZ_CLASSID first = derived ? 1 : cid;
    const QZ_CLASSID last = derived ? static_cast<QZ_CLASSID>(QZCID_LASTBUILTIN) : cid;
    for (QZ_CLASSID c = first; c <= last; ++c) {
        if (derived && !QzIsChildClassOf(c, cid)) continue;
        int count = gObjectManager.GetObjectsCountByClassID(c);
        QZ_ID* ids = gObjectManager.GetObjectsListByClassID(c);
        if (out && count > 0) std::memcpy(out + total, ids, count * sizeof(QZ_ID));
        total += count;
    }
    return total;
}

QZERROR QzFindRootEntities(QzObjectArray* array) {
    if (!array) return QZERR_INVALIDPARAMETER;
    for (QZ_CLASSID c = 0; c <= QZCID_LASTBUILTIN; ++c) {
        if (!QzIsChildClassOf(c, QZCID_3DENTITY)) continue;
        int count = gObjectManager.GetObjectsCountByClassID(c);
        QZ_ID* ids = gObjectManager.GetObjectsListByClassID(c);
        for (int i = 0; i < count; ++i) {
            QzObject* o = QzGetObject(ids[i]);
            if (!o) continue;
            QzObject* parent = QzGetSceneServices().EntityGetParent(o);
            // Inserting at the front means the last root found comes first in the array.
            if (!parent) array->InsertFront(o);
        }
    }
    return QZ_OK;
}

// Whether the object is alive is tested by pointer before its id is read, so destroying a dead
// object is a harmless QZ_OK.
QZERROR QzDestroyObject(QzObject* object) {
    if (gObjectManager.IsClearing() || !gObjectManager.IsLive(object)) return QZ_OK;
    QZERROR r = gObjectManager.NotifyDelete(object->GetID(), nullptr);
    return r == QZ_OK ? gObjectManager.DeleteObject(object->GetID()) : r;
}

// Unlike the version by pointer, this still deletes during a clear, merely without notifying. If a
// notification has already deleted the object, DeleteObject reports an invalid parameter.
QZERROR QzDestroyObject(QZ_ID id) {
    if (!gObjectManager.IsClearing()) {
        QZERROR r = gObjectManager.NotifyDelete(id, nullptr);
        if (r != QZ_OK) return r;
    }
    return gObjectManager.DeleteObject(id);
}

// As QzDestroyObject, but the owner is not notified, since it is the one asking for the deletion.
QZERROR QzDestroyObjectByOwner(QzObject* object, QzObject* owner) {
    if (gObjectManager.IsClearing() || !gObjectManager.IsLive(object)) return QZ_OK;
    QZERROR r = gObjectManager.NotifyDelete(object->GetID(), owner);
    return r == QZ_OK ? gObjectManager.DeleteObject(object->GetID()) : r;
}

QZERROR QzDestroyObjectByOwner(QZ_ID id, QzObject* owner) {
    if (!gObjectManager.IsClearing()) {
        QZERROR r = gObjectManager.NotifyDelete(id, owner);
        if (r != QZ_OK) return r;
    }
    return gObjectManager.DeleteObject(id);
}

// Sends no deletion notice to the other objects, and does nothing during a clear.
QZERROR QzDestroyObjectAndFreeID(QZ_ID id) {
    if (gObjectManager.IsClearing()) return QZ_OK;
    // Only the id of an object actually deleted goes back to the free list:
    // freeing a dead or unknown id would hand the same id to two objects.
    QZERROR r = gObjectManager.DeleteObject(id);
    if (r == QZ_OK) gObjectManager.FreeId(id);
    return r;
}

// Deletes without notifying anyone except the managers.
QZERROR QzDeleteObject(QzObject* object) {
    if (!gObjectManager.IsLive(object)) return QZERR_INVALIDPARAMETER;
    return gObjectManager.DeleteObject(object->GetID());
}

QZERROR QzDeleteObject(QZ_ID id) { return gObjectManager.DeleteObject(id); }

QZERROR QzNotifyDelete(QzObject* object) {
    if (!object) return QZERR_INVALIDPARAMETER;
    return gObjectManager.NotifyDelete(object->GetID(), nullptr);
}

QZERROR QzNotifyDelete(QZ_ID id) { return gObjectManager.NotifyDelete(id, nullptr); }

void QzNotifyDelete(QzObject* object, QzObject* deleted) {
    if (object) object->Notify(QZNOTIFY_DELETE, deleted ? deleted->GetID() : 0, object->GetClassID());
}

int QzNotifyMove(QzObject* object) { return object ? object->Notify(QZNOTIFY_MOVE, 0, 0) : 0; }
int QzCheckObject(QzObject* object) { return object ? object->Notify(QZNOTIFY_CHECK, 0, 0) : 0; }

void QzCheckAll() {
    // The highest id is read on each turn, so objects created by a check are visited too.
    for (QZ_ID id = 1; id <= gObjectManager.GetHighestId(); ++id)
        if (QzObject* o = QzGetObject(id)) o->Notify(QZNOTIFY_CHECK, 0, 0);
}

int QzGetObjectSize(QzObject* object) { return object ? object->Notify(QZNOTIFY_GETSIZE, 0, 0) : 0; }

int QzIsObjectUsed(QzObject* object, QzObject* other) {
    return object ? object->Notify(QZNOTIFY_ISUSED, other ? other->GetID() : 0, 0) : 0;
}

// The target starts as null, so CreateCopy has to make a new object.
QzObject* QzCreateCopy(char* name, QzObject* source) {
    if (!source) return nullptr;
    QzObject* target = nullptr;
    return source->CreateCopy(name, &target) == QZ_OK ? target : nullptr;
}

QzStateChunk* QzSaveObjectState(QzObject* object, std::uint32_t flags) {
    return object ? object->SaveState(flags) : nullptr;
}

QZERROR QzReadObjectState(QzObject* object, QzStateChunk* chunk) {
    return object ? object->ReadState(chunk) : QZERR_INVALIDPARAMETER;
}

// Skips a null object or chunk quietly and drops the result; QzReadObjectState returns it.
void QzReadStateChunk(QzObject* object, QzStateChunk* chunk) {
    if (object && chunk) object->ReadState(chunk);
}
