// The 3D entity's state chunks, file chunks and copies, and the scene
// layer's answers about entities to the kernel.
#include <cstring>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"

#include "scene/QzSceneSubsystem.h"
#include "WyMatrix.h"
#include "scene/Qz3dEntityRender.h"
#include "scene/QzAnimationSupport.h"

namespace {

// Carries a 3D entity into and out of chunks, duplicates it, and answers questions about it for
// callers that hold only a QzObject. SaveState and Save write blocks under identifiers that
// ReadState and Load seek, so both sides must agree on the order of values inside a block.
// ReadState replaces the mesh list, while Load merges into it. Copy duplicates or shares meshes
// and children as the context's flags direct, with CopyChildren working through a per-thread
// stack; CreateCopy shares the meshes. The subsystem functions convert the object first and answer
// null, zero or nothing when it is no entity.
constexpr std::uint32_t kTransientMoveableBits = 0xE14;

using qzanim::AsEntity;
using qzanim::AsMesh;

}  // namespace

namespace qzentity {

// Relies on the link that Copy and CreateCopy set with WyObject_SetQzObject. AsEntity turns a
// bound object that is not an entity into null.
Qz3dEntity* EntityOf(WyObject* moveable) {
    if (!moveable) return nullptr;
    return AsEntity(static_cast<QzObject*>(QzRenderCall(&Wy3DFunctionTable::WyObject_GetQzObject, moveable)));
}

WyDevice* DeviceOf(QzRenderContext* context) {
    return context ? reinterpret_cast<WyDevice*>(context->GetDevice()) : nullptr;
}

}  // namespace qzentity

// --- state chunks ----------------------------------------------------------------------

QzStateChunk* Qz3dEntity::SaveState(std::uint32_t flags) {
    // The base class fills its part first and the entity's blocks follow in a derived chunk. Only
    // the blocks named in flags are written.
    QzStateChunk* c = QzStartDerivedChunk(QZCID_3DENTITY, QzBeObject::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZENTITY_CHUNK_PLACE) {
        c->WriteIdentifier(QZENTITY_CHUNK_PLACE);
        c->WriteObjectID(referencePlace_);
    }
    if (flags & QZENTITY_CHUNK_MESHES) {
        c->WriteIdentifier(QZENTITY_CHUNK_MESHES);
        // The current mesh goes before the list, and both readers take the two in that order.
        c->WriteObjectID(currentMesh_);
        c->WriteObjectArray(meshes_);
    }
    if (flags & QZENTITY_CHUNK_PARENT) {
        Qz3dEntity* parent = GetParent();
        c->WriteIdentifier(QZENTITY_CHUNK_PARENT);
        // A root entity writes ID 0 here, whereas Save leaves the whole block out; both lead the
        // reader to a null parent.
        c->WriteObjectID(parent ? parent->GetID() : 0);
    }
    if (flags & QZENTITY_CHUNK_FLAGS) {
        c->WriteIdentifier(QZENTITY_CHUNK_FLAGS);
        c->WriteDword(flags_);
        c->WriteDword(GetMoveableFlags());
        // The third dword is a plain zero. ReadFlagsBlock still reads it, so the block has to stay
        // three dwords long.
        c->WriteDword(0);
    }
    if (flags & QZENTITY_CHUNK_MATRIX) {
        WyMatrix w;
        // The world matrix is stored, not the local one, so the placement does not depend on which
        // parent the reader ends up with.
        GetWorldMatrix(w);
        c->WriteIdentifier(QZENTITY_CHUNK_MATRIX);
        c->WriteBuffer(sizeof w, &w);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* Qz3dEntity::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_3DENTITY, QzBeObject::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(QZENTITY_CHUNK_PLACE);
    c->WriteObjectID(referencePlace_);
    const QZ_CLASSID cid = GetClassID();
    // Curves and 3D sprites get no mesh block, so Load finds no identifier and leaves their mesh
    // list alone.
    if (cid != QZCID_CURVE && cid != QZCID_SPRITE3D) {
        c->WriteIdentifier(QZENTITY_CHUNK_MESHES);
        c->WriteObjectID(currentMesh_);
        c->WriteObjectArray(meshes_);
    }
    // animations_ is null when there are none; Load restores that state rather than keeping an
    // empty array.
    if (animations_) {
        c->WriteIdentifier(QZENTITY_CHUNK_ANIMATIONS);
        c->WriteObjectArray(animations_);
    }
    if (Qz3dEntity* parent = GetParent()) {
        c->WriteIdentifier(QZENTITY_CHUNK_PARENT);
        c->WriteObjectID(parent->GetID());
    }
    c->WriteIdentifier(QZENTITY_CHUNK_FLAGS);
    c->WriteDword(flags_);
    c->WriteDword(GetMoveableFlags());
    c->WriteDword(0);
    WyMatrix w;
    GetWorldMatrix(w);
    c->WriteIdentifier(QZENTITY_CHUNK_MATRIX);
    c->WriteBuffer(sizeof w, &w);
    c->CloseIfExactClass(cid);
    return c;
}

// Shared by ReadState and Load. Without the block, neither set of flags is touched. When both
// arguments are true, the never-moved bit is put back even if the chunk was written without it.
void Qz3dEntity::ReadFlagsBlock(QzStateChunk* chunk, bool keepNeverMoved, bool neverMovedBefore) {
    if (!chunk->SeekIdentifier(QZENTITY_CHUNK_FLAGS)) return;
    const std::uint32_t flags = chunk->ReadDword();
    // The masked bits, kMoveableInside and kMoveableOutside among them, are not taken from the
    // chunk. A stored 0x602, for example, is passed on as 0x2, which leaves just the visible bit.
    std::uint32_t moveableFlags = chunk->ReadDword() & ~kTransientMoveableBits;
    chunk->ReadDword();
    if (keepNeverMoved && neverMovedBefore) moveableFlags |= qzentity::kMoveableNeverMoved;
    SetFlags(flags);
    SetMoveableFlags(moveableFlags);
}

QZERROR Qz3dEntity::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    // Sampled before anything is restored, because the steps below can change the moveable's flags
    // and the answer is needed twice further down.
    const bool neverMoved = (GetMoveableFlags() & qzentity::kMoveableNeverMoved) != 0;
    QzBeObject::ReadState(chunk);
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_PLACE)) referencePlace_ = chunk->ReadObjectID(QZCID_PLACE);
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_MESHES)) {
        // The list is replaced, not merged, so meshes added since the state was saved drop out.
        meshes_->Clear();
        const QZ_ID current = chunk->ReadObjectID(QZCID_MESH);
        chunk->ReadObjectArray(meshes_, QZCID_MESH);
        meshes_->Check();
        SetCurrentMesh(AsMesh(QzGetObject(current)), 1);
    }
    Qz3dEntity* parent = nullptr;
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_PARENT)) parent = AsEntity(chunk->ReadObject(QZCID_3DENTITY));
    // Runs even without a parent block, and then detaches the entity. The parent is set before the
    // matrix so that the stored world placement is applied last, under the final parent.
    SetParent(parent, 1);
    ReadFlagsBlock(chunk, true, neverMoved);
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_MATRIX)) {
        WyMatrix w;
        // A buffer of any other size is ignored, so a partly filled matrix is never applied.
        if (chunk->ReadAndFillBuffer(&w, sizeof w) == static_cast<std::int32_t>(sizeof w)) {
            QzScene* scene = QzGetCurrentScene();
            QzMesh* mesh = GetCurrentMesh();
            const bool initial = scene && mesh && scene->GetObjectInitialValue(mesh);
            // An entity that had not moved before the restore keeps its matrix, unless its current
            // mesh has an initial value in the scene. The mesh asked about is the one restored
            // above.
            if (initial || !neverMoved) SetWorldMatrix(w, 1);
        }
    }
    return QZ_OK;
}

QZERROR Qz3dEntity::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::Load(chunk);
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_PLACE)) referencePlace_ = chunk->ReadObjectID(QZCID_PLACE);
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_ANIMATIONS)) {
        // An array from an earlier load is replaced, and deleting null is harmless.
        delete animations_;
        animations_ = new QzObjectArray();
        chunk->ReadObjectArray(animations_, QZCID_OBJECTANIMATION);
        animations_->Check();
        // Counted after Check, so a list that ends up empty goes back to null, which Save and
        // PreSave take to mean no animations.
        if (animations_->GetCount() == 0) {
            delete animations_;
            animations_ = nullptr;
        }
    }
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_MESHES)) {
        const QZ_ID current = chunk->ReadObjectID(QZCID_MESH);
        // A current mesh that is already set wins over the stored one. With mesh 10 current and a
        // chunk that names 11 and lists 10 and 11, the entity holds both and 10 stays current.
        if (!currentMesh_) currentMesh_ = current;
        QzObjectArray read;
        chunk->ReadObjectArray(&read, QZCID_MESH);
        for (read.Reset(); !read.EndOfList(); read.Next()) meshes_->AddIfNotHere(read.GetDataId());
        meshes_->Check();
        SetCurrentMesh(AsMesh(QzGetObject(currentMesh_)), 1);
    }
    Qz3dEntity* parent = nullptr;
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_PARENT)) parent = AsEntity(chunk->ReadObject(QZCID_3DENTITY));
    SetParent(parent, 1);
    // No earlier never-moved state is kept here; that bit comes from the chunk alone.
    ReadFlagsBlock(chunk, false, false);
    if (chunk->SeekIdentifier(QZENTITY_CHUNK_MATRIX)) {
        WyMatrix w;
        if (chunk->ReadAndFillBuffer(&w, sizeof w) == static_cast<std::int32_t>(sizeof w)) SetWorldMatrix(w, 1);
    }
    return QZ_OK;
}

// Hands the file the objects that Save refers to only by ID, so that they are written along with
// the entity.
void Qz3dEntity::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    if (!file) return;
    if (GetClassID() != QZCID_CURVE && meshes_) file->SaveObjects(meshes_, flags);
    if (animations_) file->SaveObjects(animations_, flags);
    // This tests the save flags, not the moveable flags, where the same value is
    // kMoveableNeverMoved. The children are then saved with every flag bit set, whatever the
    // caller passed.
    if (flags & 0x40000) {
        QzObjectArray children;
        GetChildren(&children);
        if (children.GetCount()) file->SaveObjects(&children, 0xFFFFFFFF);
    }
}

// --- copies ----------------------------------------------------------------------------

namespace {

// A child whose copy waits for the copy of its parent.
struct PendingChildCopy {
    Qz3dEntity* source;
    Qz3dEntity* parentCopy;
    // Held by value, since the context it came from can be gone by the time the child's turn
    // comes. Its target pointer is stale until CopyChildren replaces it.
    QzCopyContext context;
};

// The children waiting while a hierarchy is being copied on this thread; the
// copy of each child adds its own children here instead of copying them
// itself, so that a hierarchy of any depth is copied in one frame.
thread_local std::vector<PendingChildCopy>* pendingChildCopies = nullptr;

}  // namespace

// The outermost call owns the stack and drains it; a call made from within a child's Copy only
// adds to it and returns. For a root with children A and B, where A has a child C, the stack holds
// B and A, then B and C, so the copies are made in the order A, C, B.
void Qz3dEntity::CopyChildren(Qz3dEntity* target, const QzCopyContext& context) {
    // Reversed, so that the children are taken, and added, in their order.
    auto wait = [&](std::vector<PendingChildCopy>& pending) {
        for (int i = GetChildrenCount() - 1; i >= 0; --i)
            if (Qz3dEntity* child = GetChild(i)) pending.push_back({child, target, context});
    };
    if (pendingChildCopies) return wait(*pendingChildCopies);
    std::vector<PendingChildCopy> own;
    pendingChildCopies = &own;
    // Declared after own, so it is destroyed first: the thread's pointer is cleared before the
    // vector it points to goes away, on every way out.
    struct Release {
        ~Release() { pendingChildCopies = nullptr; }
    } release;
    // All children are listed before the first is copied. Copy attaches each new entity to its
    // source's parent for a moment, and a live walk over the children would run into those copies.
    wait(own);
    while (!own.empty()) {
        // Taken out by value, because the Copy below can push onto the same vector and move its
        // elements.
        PendingChildCopy next = own.back();
        own.pop_back();
        QzObject* copy = nullptr;
        next.context.target = &copy;
        // AddChild moves the copy from the source's parent to the copied one. A child that fails
        // to copy is skipped and the others go on.
        if (next.source->Copy(&next.context) == QZ_OK)
            if (Qz3dEntity* e = AsEntity(copy)) next.parentCopy->AddChild(e, 1);
    }
}

// Fills the entity at context->target, or creates one when that is null. The created flag decides
// who cleans up: on failure only an entity made here is destroyed, never one the caller supplied.
QZERROR Qz3dEntity::Copy(QzCopyContext* context) {
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    bool created = false;
    if (!*context->target) {
        *context->target = CreateQz3dEntity(nullptr);
        if (!*context->target) return QZERR_OUTOFMEMORY;
        created = true;
    }
    auto fail = [&](QZERROR r) {
        if (created) {
            QzDestroyObject(*context->target);
            *context->target = nullptr;
        }
        return r;
    };
    QZERROR r = QzBeObject::Copy(context);
    // A failure in the base copy ends the work only for an entity created here; a target from the
    // caller is still filled.
    if (r != QZ_OK && created) return fail(r);
    Qz3dEntity* target = AsEntity(*context->target);
    if (!target) return fail(QZERR_INVALIDPARAMETER);
    // The callback gets the addresses of both flag sets and may change them, so it has to run
    // before they are tested below.
    if (context->callback && target->GetClassID() == QZCID_3DENTITY)
        context->callback(this, &context->firstFlags, &context->copyFlags, context->userData);
    r = QzCreateWyCopy(GetName(), moveable_, &target->moveable_);
    if (r != QZ_OK) return fail(r);
    // Links the copied moveable to the new entity, so that EntityOf finds the copy and not the
    // source.
    if (target->moveable_) QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, target->moveable_, target);
    target->SetFlags(flags_);
    target->Show(IsVisible());
    // firstFlags says what the target may keep of its own, and copyFlags whether the source's
    // meshes are duplicated or shared.
    if (!(context->firstFlags & QZENTITYCOPY_MESHES)) {
        target->meshes_->Clear();
        target->currentMesh_ = 0;
    }
    if (context->copyFlags & QZENTITYCOPY_MESHES) {
        for (int i = 0; i < GetMeshCount(); ++i) {
            QzMesh* mesh = GetMesh(i);
            if (!mesh) continue;
            QzObject* copy = nullptr;
            // A separate context with its own target keeps the mesh copy from overwriting the
            // entity in the caller's context.
            QzCopyContext sub = *context;
            sub.target = &copy;
            if (mesh->Copy(&sub) != QZ_OK) {
                if (copy) QzDestroyObject(copy);
                continue;
            }
            QzMesh* meshCopy = AsMesh(copy);
            if (!meshCopy) continue;
            target->AddMesh(meshCopy);
            // The match is made on the source mesh's ID, as the copy is another object. If 12 is
            // current among 11 and 12, the copy of 12 becomes current.
            if (mesh->GetID() == currentMesh_) target->SetCurrentMesh(meshCopy, 1);
        }
    } else {
        for (int i = 0; i < GetMeshCount(); ++i) target->AddMesh(GetMesh(i));
        target->SetCurrentMesh(GetCurrentMesh(), 1);
    }
    if (!(context->firstFlags & QZENTITYCOPY_CHILDREN)) {
        // Child 0 is taken each time because the list shrinks with every removal; the break
        // prevents an endless loop when a removal is refused.
        while (target->GetChildrenCount() > 0) {
            Qz3dEntity* child = target->GetChild(0);
            if (!child || !target->RemoveChild(child)) break;
        }
    }
    if (context->copyFlags & QZENTITYCOPY_CHILDREN) CopyChildren(target, *context);
    target->referencePlace_ = referencePlace_;
    target->SetParent(GetParent(), 1);
    return QZ_OK;
}

// Unlike Copy, this takes no flags: meshes are shared with the source, and it copies no children
// itself.
QZERROR Qz3dEntity::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_3DENTITY, [&] { return CreateQz3dEntity(name); }); r != QZ_OK)
        return r;
    auto* target = static_cast<Qz3dEntity*>(*out);
    QZERROR r = QzBeObject::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    target->SetFlags(flags_);
    target->Show(IsVisible());
    for (int i = 0; i < GetMeshCount(); ++i) target->AddMesh(GetMesh(i));
    target->SetCurrentMesh(GetCurrentMesh(), 1);
    r = QzCreateWyCopy(name, moveable_, &target->moveable_);
    if (r != QZ_OK) return r;
    if (target->moveable_) QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, target->moveable_, target);
    target->referencePlace_ = referencePlace_;
    target->SetParent(GetParent(), 1);
    return QZ_OK;
}

// --- what the kernel asks of entities ---------------------------------------------------

QzObject* QzSceneSubsystem::EntityGetParent(QzObject* entity) {
    Qz3dEntity* e = AsEntity(entity);
    return e ? e->GetParent() : nullptr;
}

void QzSceneSubsystem::EntitySetReferencePlace(QzObject* entity, QzObject* place) {
    Qz3dEntity* e = AsEntity(entity);
    if (!e) return;
    // An object that is not a place clears the reference, just as null does.
    e->SetReferencePlace((place && QzIsChildClassOf(place, QZCID_PLACE)) ? reinterpret_cast<QzPlace*>(place) : nullptr);
}
int QzSceneSubsystem::EntityGetBoundingBox(QzObject* entity, WyBbox* box, int local) {
    Qz3dEntity* e = AsEntity(entity);
    return e ? e->GetBoundingBox(box, local) : 0;
}

void QzSceneSubsystem::EntityGetPosition(QzObject* e, WyVector* pos, QzObject* ref) {
    // A reference that is not an entity becomes null here, which GetPosition reads as the world
    // frame.
    if (Qz3dEntity* x = AsEntity(e)) x->GetPosition(pos, AsEntity(ref));
}
void QzSceneSubsystem::EntityGetOrientation(QzObject* e, WyVector* dir, WyVector* up, WyVector* right, QzObject* ref) {
    if (Qz3dEntity* x = AsEntity(e)) x->GetOrientation(dir, up, right, AsEntity(ref));
}
void QzSceneSubsystem::EntityGetScale(QzObject* e, WyVector* scale) {
    if (Qz3dEntity* x = AsEntity(e)) x->GetScale(scale);
}
void QzSceneSubsystem::EntityGetBaryCenter(QzObject* e, WyVector* center) {
    if (Qz3dEntity* x = AsEntity(e)) x->GetBaryCenter(center);
}
float QzSceneSubsystem::EntityGetRadius(QzObject* e) {
    Qz3dEntity* x = AsEntity(e);
    return x ? x->GetRadius() : 0.0f;
}
void QzSceneSubsystem::EntityGetLocalMatrix(QzObject* e, WyMatrix* m) {
    // The entity's method takes a reference, so a null matrix has to be caught here. Without an
    // entity the caller's matrix stays as it was.
    if (Qz3dEntity* x = AsEntity(e); x && m) x->GetLocalMatrix(*m);
}
void QzSceneSubsystem::EntityGetWorldMatrix(QzObject* e, WyMatrix* m) {
    if (Qz3dEntity* x = AsEntity(e); x && m) x->GetWorldMatrix(*m);
}
void QzSceneSubsystem::EntityGetInverseWorldMatrix(QzObject* e, WyMatrix* m) {
    if (Qz3dEntity* x = AsEntity(e); x && m) x->GetInverseWorldMatrix(*m);
}
void QzSceneSubsystem::EntityTransform(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref) {
    // r and v may be the same vector, because the entity's frame mapping copies the source first.
    if (Qz3dEntity* x = AsEntity(e)) x->Transform(r, v, AsEntity(ref));
}
void QzSceneSubsystem::EntityTransformVector(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref) {
    if (Qz3dEntity* x = AsEntity(e)) x->TransformVector(r, v, AsEntity(ref));
}
void QzSceneSubsystem::EntityInverseTransform(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref) {
    if (Qz3dEntity* x = AsEntity(e)) x->InverseTransform(r, v, AsEntity(ref));
}
void QzSceneSubsystem::EntityInverseTransformVector(QzObject* e, WyVector* r, const WyVector* v, QzObject* ref) {
    if (Qz3dEntity* x = AsEntity(e)) x->InverseTransformVector(r, v, AsEntity(ref));
}
int QzSceneSubsystem::EntityIsVisible(QzObject* e) {
    Qz3dEntity* x = AsEntity(e);
    return x ? x->IsVisible() : 0;
}
QzObject* QzSceneSubsystem::EntityGetCurrentMesh(QzObject* e) {
    Qz3dEntity* x = AsEntity(e);
    return x ? x->GetCurrentMesh() : nullptr;
}
void QzSceneSubsystem::EntityGetChildren(QzObject* e, QzObjectArray* array) {
    // For an object that is not an entity the array is left as it was, not emptied.
    if (Qz3dEntity* x = AsEntity(e)) x->GetChildren(array);
}
int QzSceneSubsystem::EntityGetAnimationCount(QzObject* e) {
    Qz3dEntity* x = AsEntity(e);
    return x ? x->GetAnimationCount() : 0;
}
QzObject* QzSceneSubsystem::EntityGetAnimation(QzObject* e, int index) {
    Qz3dEntity* x = AsEntity(e);
    return x ? x->GetAnimation(index) : nullptr;
}
