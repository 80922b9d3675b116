// Groups: members kept in step with their group lists, common class,
// scenes, copies and chunks.
#include "Qz2/QzGroup.h"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Serves both as the identifier of the member list in a chunk and as a mask on the save flags: one
// set bit among the low 20 is enough for the list to be written.
constexpr std::uint32_t kIdMembers = 0xFFFFF;

QzObject* NewGroup() { return CreateQzGroup(nullptr); }

struct GroupRegistration {
    GroupRegistration() { QzRegisterObjectFactory(QZCID_GROUP, &NewGroup); }
} gGroupRegistration;

// Checks the class before the cast, so a null entry or an object of another class comes back as
// null.
QzBeObject* BeObjectOf(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_BEOBJECT)) ? static_cast<QzBeObject*>(o) : nullptr;
}

}  // namespace

QzGroup* CreateQzGroup(const char* name) { return new (std::nothrow) QzGroup(name); }

QzGroup::QzGroup(const char* name) : QzBeObject(name) {}

// Members hold the group in their own group lists, so they must be told before it goes.
QzGroup::~QzGroup() { Clear(); }

// The way in for the three public add methods. Membership is recorded on both sides, in the
// object's group list and in members_, and the object's list is the one asked about duplicates.
// `where` 0 adds at the rear, 1 at the front, and other values insert at `index`. A group cannot
// hold itself directly, but a cycle through other groups is not refused here.
QZERROR QzGroup::Insert(QzBeObject* obj, int where, int index) {
    if (!obj || obj == this) return QZERR_INVALIDPARAMETER;
    if (obj->IsInGroup(this)) return QZERR_ALREADYPRESENT;
    obj->AddToGroup(this);
    if (where == 0) {
        members_.InsertRear(obj);
    } else if (where == 1) {
        members_.InsertFront(obj);
    } else {
        members_.PositionSeek(index);
        members_.InsertAt(obj);
    }
    commonClassValid_ = 0;
    return QZ_OK;
}

QZERROR QzGroup::AddObject(QzBeObject* obj) { return Insert(obj, 0, 0); }
QZERROR QzGroup::AddObjectFront(QzBeObject* obj) { return Insert(obj, 1, 0); }
QZERROR QzGroup::InsertObjectAt(QzBeObject* obj, int index) { return Insert(obj, 2, index); }

// The slot is removed even when its entry no longer yields a behavioral object; null is then
// returned, as it is for an index out of range. The member itself is not deleted.
QzBeObject* QzGroup::RemoveObject(int index) {
    if (index < 0 || index >= members_.GetCount()) return nullptr;
    members_.PositionSeek(index);
    QzBeObject* obj = BeObjectOf(members_.GetData());
    members_.RemoveAt();
    commonClassValid_ = 0;
    if (obj) obj->RemoveFromGroup(this);
    return obj;
}

void QzGroup::RemoveObject(QzBeObject* obj) {
    commonClassValid_ = 0;
    // RemoveFromGroup's answer tells whether the object was a member, so members_ is searched only
    // when there is something to take out.
    if (obj && obj->RemoveFromGroup(this)) members_.Remove(obj->GetID());
}

QzBeObject* QzGroup::GetObjectA(int index) {
    return (index >= 0 && index < members_.GetCount()) ? BeObjectOf(members_.Seek(index)) : nullptr;
}

void QzGroup::Sort(QzObjectCompare compare) {
    if (compare) members_.Sort(compare);
}

void QzGroup::MoveObjectUp(QzBeObject* obj) {
    if (obj && members_.IDSeek(obj->GetID())) members_.SwapCurrentWithPrevious();
}

void QzGroup::MoveObjectDown(QzBeObject* obj) {
    if (obj && members_.IDSeek(obj->GetID())) members_.SwapCurrentWithNext();
}

QZERROR QzGroup::Clear() {
    // The members are reached through members_, so their side is undone before the list is
    // emptied.
    for (int i = 0; i < members_.GetCount(); ++i)
        if (QzBeObject* o = BeObjectOf(members_.Seek(i))) o->RemoveFromGroup(this);
    members_.Clear();
    commonClassValid_ = 0;
    return QZ_OK;
}

// The answer is cached until commonClassValid_ is cleared, which each method that adds or removes
// members must do. The search starts from the first member's class and widens it to a common
// parent whenever a later member does not derive from it. An empty group answers QZCID_BEOBJECT.
QZ_CLASSID QzGroup::GetCommonClassID() {
    if (commonClassValid_) return commonClass_;
    commonClassValid_ = 1;
    QzObject* first = members_.GetCount() > 0 ? members_.Seek(0) : nullptr;
    QZ_CLASSID value = first ? first->GetClassID() : QZCID_BEOBJECT;
    for (int i = 0; i < members_.GetCount(); ++i) {
        QzObject* o = members_.Seek(i);
        if (!o) continue;
        QZ_CLASSID cid = o->GetClassID();
        if (!QzIsChildClassOf(cid, value)) value = QzGetCommonParent(value, cid);
    }
    commonClass_ = value;
    return value;
}

namespace {

// Visits `top` and, when `dependencies`, its members and theirs in the order
// of a call per group: a group, then each member in order, a member group's
// own members before the next member. The groups still to open are held on
// a stack of their own, so a chain of any depth is walked in one frame; a
// group met again inside itself is not opened again (a cycle would never
// end).
template <class Group, class Member>
void WalkGroups(QzGroup* top, int dependencies, Group group, Member member) {
    group(top);
    if (!dependencies) return;
    // Null can serve as the marker because null members are skipped when they are pushed.
    constexpr QzObject* kLeft = nullptr;  // the group above is left
    std::vector<QzObject*> pending;
    std::vector<QzGroup*> path;
    std::unordered_set<QzGroup*> open;
    // Opens a group by pushing the marker and then its members in reverse, so that the first is
    // popped first. For G holding a, H, b, with H holding c, the stack from the bottom is marker,
    // b, H, a. Popping a and H puts a marker and c on top; c is visited, H is left, then b
    // follows. The visits run G, a, H, c, b.
    auto enter = [&](QzGroup* g) {
        path.push_back(g);
        open.insert(g);
        pending.push_back(kLeft);
        const std::size_t first = pending.size();
        for (int i = 0; i < g->GetObjectCount(); ++i)
            if (QzObject* o = g->GetObjectA(i)) pending.push_back(o);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    enter(top);
    while (!pending.empty()) {
        QzObject* o = pending.back();
        pending.pop_back();
        if (o == kLeft) {
            open.erase(path.back());
            path.pop_back();
            continue;
        }
        if (o->GetClassID() != QZCID_GROUP) {
            member(o);
            continue;
        }
        auto* g = static_cast<QzGroup*>(o);
        // `open` holds just the groups on the current path. A group that two separate branches
        // share is therefore visited once for each, while one met inside itself is passed over
        // entirely.
        if (open.count(g)) continue;
        group(g);
        enter(g);
    }
}

}  // namespace

void QzGroup::AddToScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    // Groups met on the way are added one by one without their members, because the walk supplies
    // those itself. With `dependencies` 0 the group alone enters the scene.
    WalkGroups(
        this, dependencies, [scene](QzGroup* g) { QzBeObjectAddToScene(g, scene, 1); },
        [scene, dependencies](QzObject* o) { scene->AddObjectToScene(o, dependencies); });
}

void QzGroup::RemoveFromScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    WalkGroups(
        this, dependencies, [scene](QzGroup* g) { QzBeObjectRemoveFromScene(g, scene, 1); },
        [scene, dependencies](QzObject* o) { scene->RemoveObjectFromScene(o, dependencies); });
}

int QzGroup::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (id != 0 && members_.IDSeek(id)) return 1;
        break;
    case QZNOTIFY_DELETE:
        // An id that no longer resolves turns the notice into a check of the whole list; otherwise
        // just that id is taken out.
        if (!QzGetObject(id)) return Notify(QZNOTIFY_CHECK, 0, 0);
        if (members_.Remove(id)) commonClassValid_ = 0;
        break;
    case QZNOTIFY_GETSIZE:
        // A group of 5 members adds 28 + 12 * 5 = 88 to the size reported by the base class.
        return QzBeObject::Notify(kind, id, arg) + 28 + 12 * members_.GetCount();
    case QZNOTIFY_CHECK:
        members_.Check();
        commonClassValid_ = 0;
        break;
    default:
        break;
    }
    return QzBeObject::Notify(kind, id, arg);
}

QZERROR QzGroup::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_GROUP, [&] { return CreateQzGroup(name); }); r != QZ_OK) return r;
    QZERROR result = QzBeObject::CreateCopy(name, target);
    if (result != QZ_OK) return result;
    auto* copy = static_cast<QzGroup*>(*target);
    // The copy shares the members rather than duplicating them. AddObject appends at the rear,
    // which keeps their order, and enters the copy in each member's group list.
    for (int i = 0; i < members_.GetCount(); ++i)
        if (QzBeObject* o = BeObjectOf(members_.Seek(i))) copy->AddObject(o);
    return QZ_OK;
}

namespace {
// Common tail of SaveState and Save, which differ only in how the base chunk was made. The members
// are written only when the flags ask for them.
QzStateChunk* WriteGroup(QzGroup* group, QzObjectArray* members, QzStateChunk* base, std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_GROUP, base);
    if (!chunk) return nullptr;
    if (flags & kIdMembers) {
        chunk->WriteIdentifier(kIdMembers);
        chunk->WriteObjectArray(members);
    }
    chunk->CloseIfExactClass(group->GetClassID());
    return chunk;
}
}  // namespace

QzStateChunk* QzGroup::SaveState(std::uint32_t flags) {
    return WriteGroup(this, &members_, QzBeObject::SaveState(flags), flags);
}

QzStateChunk* QzGroup::Save(QzFile* file, std::uint32_t flags) {
    return WriteGroup(this, &members_, QzBeObject::Save(file, flags), flags);
}

QZERROR QzGroup::ReadChunk(QzStateChunk* chunk, bool state) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    if (state)
        QzBeObject::ReadState(chunk);
    else
        QzBeObject::Load(chunk);
    if (chunk->SeekIdentifier(kIdMembers)) {
        // The old members must leave through Clear, which also updates their group lists, before
        // the array is filled anew. A chunk without the identifier leaves the present members as
        // they are.
        Clear();
        chunk->ReadObjectArray(&members_, QZCID_BEOBJECT);
        members_.Check();
        // Only behavioral objects can be members; anything else named by a
        // damaged chunk is dropped so both sides stay in step.
        for (members_.Reset(); !members_.EndOfList();) {
            QzBeObject* o = BeObjectOf(members_.GetData());
            if (o && o != this) {
                // ReadObjectArray fills members_ without going through Insert, so the member's
                // side of the link is made here.
                o->AddToGroup(this);
                members_.Next();
            } else {
                // There is no Next here: the loop relies on RemoveAt leaving the cursor on the
                // following entry, and a further step would skip it.
                members_.RemoveAt();
            }
        }
    }
    commonClassValid_ = 0;
    return QZ_OK;
}

QZERROR QzGroup::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, true); }
QZERROR QzGroup::Load(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

void QzGroup::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    // Hands the members to the file as well, so that saving a group brings them along.
    if (file) file->SaveObjects(&members_, flags);
}
