// What target cameras and target lights share: moving the target mark from
// one entity to another, copying the target along with the object, and the
// members built on those (notifications, chunks, copies, scenes).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"

namespace qztarget {

inline Qz3dEntity* EntityOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return (o && QzIsChildClassOf(o, QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

// The previous target (when it still exists) loses `mark`, the new one
// gets it; `stored`, the target of `holder`, takes the new id (0 for none).
// The only way a target changes but to 0: the holder notes the new one as
// held, so that it hears the deletion of a frame or 3D object it targets.
inline void MoveTarget(QZ_ID holder, QZ_ID& stored, QZ_ID newId, std::uint32_t mark) {
    if (Qz3dEntity* old = EntityOf(stored)) old->SetFlags(old->GetFlags() & ~mark);
    stored = newId;
    QzNoteHeld(holder, newId);
    if (Qz3dEntity* now = EntityOf(newId)) now->SetFlags(now->GetFlags() | mark);
}

// The targeted objects whose target is being followed on this thread, each
// with how often it is on the way (a copy made while following may follow
// from the same object again). Two targeted objects may name each other (a
// file can say so): following a target stops at one already on the way, so
// that adding to a scene, removing from it or copying ends. The look-up
// does not grow with the way, which a chain of targets makes long.
inline std::unordered_map<const Qz3dEntity*, int>& TargetsOnTheWay() {
    thread_local std::unordered_map<const Qz3dEntity*, int> onTheWay;
    return onTheWay;
}

// Runs `step` on `self`'s target unless the target is `self` or already on
// the way (a copy, which needs its target's copy made first).
template <class Step>
void FollowTarget(const Qz3dEntity* self, Qz3dEntity* target, Step step) {
    std::unordered_map<const Qz3dEntity*, int>& onTheWay = TargetsOnTheWay();
    if (!target || target == self || onTheWay.count(target)) return;
    ++onTheWay[self];
    step(target);
    if (--onTheWay[self] == 0) onTheWay.erase(self);
}

// Adding a targeted object to a scene, or removing it, takes its target
// along, and the target's target, down the chain. The walk holds the chain
// itself: the object it steps into next tells it its target rather than
// following it, so that a chain of any length is walked in one frame.
enum class TargetStep { Add, Remove };

struct TargetWalk {
    TargetStep step;
    QzScene* scene;
    int dependencies;
    const Qz3dEntity* stepping = nullptr;  // the object whose own part runs
    Qz3dEntity* next = nullptr;            // its target, once it told it
    bool told = false;
};

inline TargetWalk*& CurrentTargetWalk() {
    thread_local TargetWalk* walk = nullptr;
    return walk;
}

// `self`'s own part is done; takes `target` (and its target and so on) the
// same step, stopping where FollowTarget stops.
inline void WalkTargets(const Qz3dEntity* self, Qz3dEntity* target, TargetStep step, QzScene* scene, int dependencies) {
    TargetWalk*& current = CurrentTargetWalk();
    if (current && current->stepping == self && current->step == step && current->scene == scene &&
        current->dependencies == dependencies) {
        current->stepping = nullptr;
        current->next = target;
        current->told = true;
        return;
    }
    TargetWalk walk{step, scene, dependencies};
    TargetWalk* outer = current;
    current = &walk;
    std::unordered_map<const Qz3dEntity*, int>& onTheWay = TargetsOnTheWay();
    std::vector<const Qz3dEntity*> followed;
    for (const Qz3dEntity* from = self; target && target != from && !onTheWay.count(target);) {
        ++onTheWay[from];
        followed.push_back(from);
        walk.stepping = target;
        walk.told = false;
        if (step == TargetStep::Add)
            target->AddToScene(scene, dependencies);
        else
            target->RemoveFromScene(scene, dependencies);
        walk.stepping = nullptr;
        if (!walk.told) break;
        from = target;
        target = walk.next;
    }
    for (const Qz3dEntity* f : followed)
        if (--onTheWay[f] == 0) onTheWay.erase(f);
    current = outer;
}

// The target's own copy, named `name` + "_target" (only the suffix for a
// null name); null with QZ_OK when there is no target.
inline QZERROR CopyTarget(Qz3dEntity* target, const char* name, Qz3dEntity** copy) {
    *copy = nullptr;
    if (!target) return QZ_OK;
    std::string copyName = name ? name : "";
    copyName += "_target";
    QzObject* made = nullptr;
    const QZERROR r = target->CreateCopy(copyName.data(), &made);
    if (r != QZ_OK) return r;
    if (made && QzIsChildClassOf(made, QZCID_3DENTITY)) *copy = static_cast<Qz3dEntity*>(made);
    return QZ_OK;
}

// The members of a targeted object. `Kind` names the object (`Self`), what
// it derives from (`Base`), its class id (`kClass`), the entity flag its
// target carries (`kMark`), the identifier of the target in its chunks
// (`kChunk`) and its maker (`Create`). `target` is the object's stored id.
template <class Kind>
struct Targeted {
    using Self = typename Kind::Self;
    using Base = typename Kind::Base;

    static void Set(Self* self, QZ_ID& target, Qz3dEntity* entity) {
        if (entity == self) return;
        MoveTarget(self->GetID(), target, entity ? entity->GetID() : 0, Kind::kMark);
    }

    static int Notify(Self* self, QZ_ID& target, int kind, QZ_ID id, int arg) {
        switch (kind) {
        case QZNOTIFY_ISUSED:
            if (target && id == target) return 1;
            break;
        case QZNOTIFY_DELETE:
            if (target && id == target) target = 0;
            break;
        case QZNOTIFY_GETSIZE:
            return self->Base::Notify(kind, id, arg) + 4;
        case QZNOTIFY_CHECK:
            if (target && !QzGetObject(target)) target = 0;
            break;
        default:
            break;
        }
        return self->Base::Notify(kind, id, arg);
    }

    static QZERROR CreateCopy(Self* self, char* name, QzObject** out) {
        if (QZERROR r = QzObject::PrepareCopyTarget(out, Kind::kClass, [&] { return Kind::Create(name); }); r != QZ_OK)
            return r;
        QZERROR r = self->Base::CreateCopy(name, out);
        if (r != QZ_OK) return r;
        auto* copy = static_cast<Self*>(*out);
        Qz3dEntity* targetCopy = nullptr;
        FollowTarget(self, self->GetTarget(), [&](Qz3dEntity* t) { r = CopyTarget(t, name, &targetCopy); });
        copy->SetTarget(targetCopy);
        return r;
    }

    static QzStateChunk* SaveState(Self* self, QZ_ID target, std::uint32_t flags) {
        QzStateChunk* c = QzStartDerivedChunk(Kind::kClass, self->Base::SaveState(flags));
        if (!c) return nullptr;
        if (flags & Kind::kChunk) {
            c->WriteIdentifier(Kind::kChunk);
            c->WriteObjectID(target);
        }
        c->CloseChunk();
        return c;
    }

    static QzStateChunk* Save(Self* self, QZ_ID target, QzFile* file, std::uint32_t flags) {
        QzStateChunk* c = QzStartDerivedChunk(Kind::kClass, self->Base::Save(file, flags));
        if (!c) return nullptr;
        c->WriteIdentifier(Kind::kChunk);
        c->WriteObjectID(target);
        c->CloseChunk();
        return c;
    }

    static QZERROR ReadState(Self* self, QZ_ID& target, QzStateChunk* chunk) {
        if (!chunk) return QZERR_INVALIDPARAMETER;
        self->Base::ReadState(chunk);
        ReadTarget(self, target, chunk);
        return QZ_OK;
    }

    static QZERROR Load(Self* self, QZ_ID& target, QzStateChunk* chunk) {
        if (!chunk) return QZERR_INVALIDPARAMETER;
        self->Base::Load(chunk);
        ReadTarget(self, target, chunk);
        return QZ_OK;
    }

    static void PreSave(Self* self, QzFile* file, std::uint32_t flags) {
        self->Base::PreSave(file, flags);
        if (!file) return;
        if (Qz3dEntity* entity = self->GetTarget()) file->SaveObject(entity, flags);
    }

    static void AddToScene(Self* self, QzScene* scene, int dependencies) {
        self->Base::AddToScene(scene, dependencies);
        WalkTargets(self, self->GetTarget(), TargetStep::Add, scene, dependencies);
    }

    // The object's own part of AddToScene, its target left to the caller.
    static void AddToSceneAlone(QzObject* object, QzScene* scene, int dependencies) {
        if (object && QzIsChildClassOf(object, Kind::kClass))
            static_cast<Self*>(object)->Base::AddToScene(scene, dependencies);
    }

    static void RemoveFromScene(Self* self, QzScene* scene, int dependencies) {
        self->Base::RemoveFromScene(scene, dependencies);
        WalkTargets(self, self->GetTarget(), TargetStep::Remove, scene, dependencies);
    }

    // The target of an object of the kind (or a derived one); null for any
    // other object.
    static QzObject* TargetOf(QzObject* object) {
        if (!object || !QzIsChildClassOf(object, Kind::kClass)) return nullptr;
        return static_cast<Self*>(object)->GetTarget();
    }

private:
    // As Set: an entity, never the object itself.
    static void ReadTarget(Self* self, QZ_ID& target, QzStateChunk* chunk) {
        if (!chunk->SeekIdentifier(Kind::kChunk)) return;
        QzObject* entity = chunk->ReadObject(QZCID_3DENTITY);
        if (entity != self) MoveTarget(self->GetID(), target, entity ? entity->GetID() : 0, Kind::kMark);
    }
};

}  // namespace qztarget
