// The 3D entity: state, meshes, animations, places, hierarchy, flags and
// the render engine's moveable behind them.
#include "Qz2/Qz3dEntity.h"

#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "core/QzEntityEdits.h"
#include "scene/Qz3dEntityRender.h"
#include "scene/QzAnimationSupport.h"
#include "scene/QzKeptStep.h"
#include "win/windef.h"

using namespace qzentity;

namespace {

// Class number given to Wy3DCreateObject when an entity makes its own moveable.
constexpr std::uint32_t kRenderClassMoveable = 0x201;

using qzanim::AsEntity;
using qzanim::AsMesh;

// Applies the change to both the current and the last statistics, skipping whichever is absent.
// Init adds one and the destructor takes one away, so the two must stay paired.
void CountEntity(int delta) {
    if (QzStats* s = QzGetCurrentStats()) s->EntityCount += delta;
    if (QzStats* s = QzGetLastStats()) s->EntityCount += delta;
}

QzObject* NewEntity() { return CreateQz3dEntity(nullptr); }
// Registers the factory during static initialisation through the global instance declared with the
// struct.
struct EntityFactory {
    EntityFactory() { QzRegisterObjectFactory(QZCID_3DENTITY, &NewEntity); }
} entityFactory;

}  // namespace

Qz3dEntity* CreateQz3dEntity(const char* name) { return new (std::nothrow) Qz3dEntity(name); }

// Shared by both constructors. The mesh list exists from here on, while the animation list is made
// only when AddAnimation first needs it.
void Qz3dEntity::Init() {
    meshes_ = new QzObjectArray();
    CountEntity(1);
}

Qz3dEntity::Qz3dEntity(const char* name) : QzBeObject(name) {
    Init();
    // The result may be null. The entity then still exists, which is why the methods that reach
    // the render engine test moveable_ first.
    moveable_ = static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, kRenderClassMoveable, name));
    // The back link leads from the render object to this entity.
    if (moveable_) QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, moveable_, this);
}

// Wraps a moveable that already exists instead of creating one. The entity takes ownership, since
// the destructor deletes it.
Qz3dEntity::Qz3dEntity(const char* name, WyObject* moveable) : QzBeObject(name), moveable_(moveable) {
    Init();
    if (moveable_) QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, moveable_, this);
}

Qz3dEntity::~Qz3dEntity() {
    // The moveable goes first and its pointer is cleared, so a method called during the rest of
    // the teardown finds none and returns early.
    if (moveable_) QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteObject, moveable_);
    moveable_ = nullptr;
    delete animations_;
    animations_ = nullptr;
    delete[] lastFrameMatrix_;
    lastFrameMatrix_ = nullptr;
    delete meshes_;
    meshes_ = nullptr;
    CountEntity(-1);
}

// --- flags -----------------------------------------------------------------------------

int Qz3dEntity::GetDescBit(std::uint32_t bit) { return static_cast<int>(GetMoveableFlags() & bit); }

// Returns 0 when there is no moveable to hold the bit, otherwise 1, whatever the bit's previous
// value.
int Qz3dEntity::SetDescBit(std::uint32_t bit, int on) {
    if (!moveable_) return 0;
    SetMoveableBits(moveable_, bit, on != 0);
    return 1;
}

// Visibility is kept twice, in flags_ and in the moveable's flags. This method sets both, so
// changing only one of them elsewhere would let them drift apart.
void Qz3dEntity::Show(int show) {
    qzkeptstep::Changed();
    qzentityedits::Changed();
    flags_ = show ? (flags_ | QZENTITY_VISIBLE) : (flags_ & ~QZENTITY_VISIBLE);
    SetDescBit(kMoveableVisible, show);
}

void Qz3dEntity::SetFlags(std::uint32_t flags) {
    // The XOR finds a change of the visible bit, which has to go through Show so that the moveable
    // follows. Show touches only that bit of flags_; the assignment below then stores the whole
    // new value.
    if ((flags ^ flags_) & QZENTITY_VISIBLE) Show((flags & QZENTITY_VISIBLE) ? 1 : 0);
    qzkeptstep::Changed();
    flags_ = flags;
    // Clearing the flag frees the saved matrix at once. Setting it allocates nothing here.
    if (!(flags & QZENTITY_KEEPLASTFRAMEMATRIX)) {
        delete[] lastFrameMatrix_;
        lastFrameMatrix_ = nullptr;
    }
}

// Changes only the entity's own flag; the moveable is not involved.
void Qz3dEntity::IgnoreAnimations(int ignore) {
    qzkeptstep::Changed();
    flags_ = ignore ? (flags_ | QZENTITY_IGNOREANIMATIONS) : (flags_ & ~QZENTITY_IGNOREANIMATIONS);
}

void Qz3dEntity::SetPickable(int on) { SetDescBit(kMoveablePickable, on); }
// The result is the masked bit itself, so callers should test for nonzero and not compare with 1.
int Qz3dEntity::IsPickable() { return GetDescBit(kMoveablePickable); }
void Qz3dEntity::SetRenderChannels(int on) { SetDescBit(kMoveableRenderChannels, on); }
int Qz3dEntity::AreRenderChannelsVisible() { return GetDescBit(kMoveableRenderChannels); }
void Qz3dEntity::SetRenderAsTransparent(int on) { SetDescBit(kMoveableTransparent, on); }
int Qz3dEntity::IsAllInsideFrustrum() { return GetDescBit(kMoveableInside); }
int Qz3dEntity::IsAllOutsideFrustrum() { return GetDescBit(kMoveableOutside); }

void Qz3dEntity::SetMoveableFlags(std::uint32_t flags) {
    if (!moveable_) return;
    qzentityedits::Changed();
    MoveableDesc d{};
    // The whole descriptor is read first and written back with only Flags replaced, so its other
    // fields keep their values.
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetMoveableDesc, moveable_, &d);
    d.Flags = flags;
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetMoveableDesc, moveable_, &d);
}

std::uint32_t Qz3dEntity::GetMoveableFlags() {
    // Without a moveable every flag reads as off, which also makes the bit queries built on this
    // return 0.
    if (!moveable_) return 0;
    MoveableDesc d{};
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetMoveableDesc, moveable_, &d);
    return d.Flags;
}

// --- meshes ----------------------------------------------------------------------------

int Qz3dEntity::GetMeshCount() const { return meshes_ ? meshes_->GetCount() : 0; }

// An index outside the list gives null, so GetMesh(0) on an empty list is a valid way to ask for a
// first mesh.
QzMesh* Qz3dEntity::GetMesh(int index) {
    if (!meshes_ || index < 0 || index >= meshes_->GetCount()) return nullptr;
    return AsMesh(meshes_->PositionFind(index));
}

QZERROR Qz3dEntity::AddMesh(QzMesh* mesh) {
    // A mesh already in the list is not added twice. A null mesh is ignored and still reports
    // QZ_OK.
    if (mesh && meshes_) meshes_->AddIfNotHere(mesh);
    return QZ_OK;
}

QZERROR Qz3dEntity::RemoveMesh(QzMesh* mesh) {
    if (!mesh || !meshes_ || !meshes_->Remove(mesh->GetID())) return QZERR_INVALIDPARAMETER;
    // When the current mesh is removed, the first remaining one takes its place. If none is left,
    // GetMesh(0) is null and SetCurrentMesh clears the current mesh.
    if (currentMesh_ == mesh->GetID()) SetCurrentMesh(GetMesh(0), 1);
    return QZ_OK;
}

QzMesh* Qz3dEntity::SetCurrentMesh(QzMesh* mesh, int addToList) {
    // Fetched before currentMesh_ is overwritten, because it is both compared with the new mesh
    // and returned to the caller.
    QzMesh* previous = GetCurrentMesh();
    if (mesh != previous) qzentityedits::Changed();
    if (moveable_) {
        // Passing a null box before the mesh is attached discards a box set through
        // SetBoundingBox. A null mesh skips this step.
        if (mesh) QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetBoundingBox, moveable_, nullptr, 0);
        QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetMesh, moveable_, mesh ? mesh->GetWyMesh() : nullptr);
    }
    // Only the ID is kept, with 0 for none. GetCurrentMesh looks it up on each call, so no pointer
    // to a deleted mesh is held here.
    currentMesh_ = mesh ? mesh->GetID() : 0;
    if (mesh && addToList) AddMesh(mesh);
    return previous;
}

QzMesh* Qz3dEntity::GetCurrentMesh() { return currentMesh_ ? AsMesh(QzGetObject(currentMesh_)) : nullptr; }

// --- animations ------------------------------------------------------------------------

void Qz3dEntity::AddAnimation(QzObject* animation) {
    if (!animation) return;
    if (!animations_) animations_ = new QzObjectArray();
    animations_->AddIfNotHere(animation);
}

void Qz3dEntity::RemoveAnimation(QzObject* animation) {
    if (!animation || !animations_) return;
    animations_->Remove(animation->GetID());
    // An empty list is freed, so a null animations_ stands for no animations. AddAnimation creates
    // a new list when needed.
    if (animations_->GetCount() == 0) {
        delete animations_;
        animations_ = nullptr;
    }
}

int Qz3dEntity::GetAnimationCount() const { return animations_ ? animations_->GetCount() : 0; }

QzObject* Qz3dEntity::GetAnimation(int index) {
    if (!animations_ || index < 0 || index >= animations_->GetCount()) return nullptr;
    return animations_->PositionFind(index);
}

// --- places ----------------------------------------------------------------------------

QzPlace* Qz3dEntity::SetReferencePlace(QzPlace* place) {
    QzPlace* previous = GetReferencePlace();
    // Stored as an ID, like the current mesh, and resolved again by GetReferencePlace.
    referencePlace_ = place ? place->GetID() : 0;
    return previous;
}

QzPlace* Qz3dEntity::GetReferencePlace() {
    QzObject* o = referencePlace_ ? QzGetObject(referencePlace_) : nullptr;
    // The class is checked before the downcast; an ID that resolves to something other than a
    // place gives null.
    return (o && QzIsChildClassOf(o, QZCID_PLACE)) ? static_cast<QzPlace*>(o) : nullptr;
}

QZERROR Qz3dEntity::ComputeEnclosingPlaces(QzObjectArray* places) {
    QzLevel* level = QzGetCurrentLevel();
    if (!level) return QZERR_NOLEVEL;
    if (!moveable_) return QZERR_NOMOVEABLE;
    if (!places) return QZERR_INVALIDPARAMETER;
    WyVector p;
    GetPosition(&p, nullptr);
    const int count = level->GetPlaceCount();
    for (int i = 0; i < count; ++i) {
        QzPlace* place = level->GetPlace(i);
        if (!place) continue;
        // The box starts as a huge cube, so if a place leaves it unchanged, that place counts as
        // enclosing any position within a million units of the origin on each axis.
        WyBbox box(WyVector(-1000000.0f, -1000000.0f, -1000000.0f), WyVector(1000000.0f, 1000000.0f, 1000000.0f));
        place->GetCurrentBoundingBox(&box);
        // Both limits are inclusive, so a point on the face shared by two boxes lists both places.
        // Matches are appended; the caller's array is not emptied first.
        if (p.x >= box.Min.x && p.x <= box.Max.x && p.y >= box.Min.y && p.y <= box.Max.y && p.z >= box.Min.z &&
            p.z <= box.Max.z)
            places->InsertRear(place);
    }
    return QZ_OK;
}

// --- hierarchy -------------------------------------------------------------------------

// Parent and child each act on the other's deletion.
static void NoteRelated(Qz3dEntity* a, Qz3dEntity* b) {
    // A null parent, as passed when an entity becomes a root, leaves no pair to record.
    if (!a || !b) return;
    QzNoteHeld(a->GetID(), b->GetID());
    QzNoteHeld(b->GetID(), a->GetID());
}

// The hierarchy itself lives in the render engine's moveables, and this class keeps no parent or
// child pointers. A null parent is passed on as a null moveable.
int Qz3dEntity::SetParent(Qz3dEntity* parent, int keepWorldPos) {
    if (!moveable_) return 0;
    qzentityedits::Changed();
    NoteRelated(this, parent);
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetParent, moveable_, parent ? parent->moveable_ : nullptr,
                        keepWorldPos);
}

int Qz3dEntity::AddChild(Qz3dEntity* child, int keepWorldPos) {
    // Both sides need a moveable, since the link is made between those.
    if (!moveable_ || !child || !child->moveable_) return 0;
    qzentityedits::Changed();
    NoteRelated(this, child);
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_AddChild, moveable_, child->moveable_, keepWorldPos);
}

int Qz3dEntity::RemoveChild(Qz3dEntity* child) {
    // With no moveable there is no link to undo, so this returns 1; a missing child, or one
    // without a moveable, returns 0.
    if (!moveable_) return 1;
    if (!child || !child->moveable_) return 0;
    qzentityedits::Changed();
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_RemoveChild, moveable_, child->moveable_);
}

int Qz3dEntity::GetChildrenCount() {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetChildrenCount, moveable_);
}

Qz3dEntity* Qz3dEntity::GetChild(int index) {
    if (!moveable_) return nullptr;
    // The render engine returns a moveable, and EntityOf turns it back into the entity.
    return EntityOf(QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetChild, moveable_, index));
}

Qz3dEntity* Qz3dEntity::GetParent() {
    if (!moveable_) return nullptr;
    return EntityOf(QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetParent, moveable_));
}

QZERROR Qz3dEntity::GetChildren(QzObjectArray* children) {
    if (!children) return QZERR_INVALIDPARAMETER;
    if (!moveable_) return QZERR_NOTINITIALIZED;
    const int count = GetChildrenCount();
    // Children that do not resolve to an entity are skipped, so the array may receive fewer
    // entries than GetChildrenCount() reports.
    for (int i = 0; i < count; ++i)
        if (Qz3dEntity* c = GetChild(i)) children->InsertRear(c);
    return QZ_OK;
}

// --- scenes ----------------------------------------------------------------------------

void Qz3dEntity::AddToScene(QzScene* scene, int dependencies) {
    QzBeObject::AddToScene(scene, dependencies);
    // Zero means the entity alone. Otherwise every mesh in its list goes along, not just the
    // current one, and each gets the same dependencies value.
    if (!dependencies) return;
    for (int i = 0; i < GetMeshCount(); ++i)
        if (QzMesh* m = GetMesh(i)) m->AddToScene(scene, dependencies);
}

void Qz3dEntity::RemoveFromScene(QzScene* scene, int dependencies) {
    // Mirrors AddToScene: the entity first, then its listed meshes when dependencies is nonzero.
    QzBeObject::RemoveFromScene(scene, dependencies);
    if (!dependencies) return;
    for (int i = 0; i < GetMeshCount(); ++i)
        if (QzMesh* m = GetMesh(i)) m->RemoveFromScene(scene, dependencies);
}

// --- notifications ---------------------------------------------------------------------

void Qz3dEntity::CleanLists() {
    if (meshes_) meshes_->Check();
    if (animations_) {
        animations_->Check();
        // Check can leave the list empty, and the rule from RemoveAnimation applies here too: an
        // empty list is freed.
        if (animations_->GetCount() == 0) {
            delete animations_;
            animations_ = nullptr;
        }
    }
    // An ID that no longer resolves is reset to no mesh. Unlike RemoveMesh, this does not fall
    // back to the first mesh in the list.
    if (currentMesh_ && !QzGetObject(currentMesh_)) SetCurrentMesh(nullptr, 0);
}

// Every deletion but those of a script's parts, which only of those it
// holds as a behavioral object, and those of frames and 3D objects, which
// only of its parent and its children.
static const bool k3dEntityDeleteReactions =
    QzDeclareDeleteReactions(typeid(Qz3dEntity), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int Qz3dEntity::Notify(int kind, QZ_ID id, int arg) {
    // Looked up once for all kinds; it is null when the ID no longer resolves, which the cases
    // below handle separately.
    QzObject* o = QzGetObject(id);
    switch (kind) {
    case 0:
        if (!o) return 0;
        // Kind 0 asks whether this entity uses the object. Animations and meshes are answered from
        // the lists here, and other classes fall through to the base class.
        if (o->GetClassID() == QZCID_OBJECTANIMATION) return (animations_ && animations_->IDFind(id)) ? 1 : 0;
        if (o->GetClassID() == QZCID_MESH || o->GetClassID() == QZCID_PATCHMESH)
            return (meshes_ && meshes_->IDFind(id)) ? 1 : 0;
        break;
    case 1:
        // Without the object its class is unknown, so the lists are swept as a whole instead of
        // removing one entry.
        if (!o) {
            CleanLists();
            break;
        }
        if (meshes_ && meshes_->Remove(id)) {
            // Remove took the mesh out of the list only. currentMesh_ still holds its ID, so the
            // first remaining mesh, or none, is put in its place.
            if (currentMesh_ == id) SetCurrentMesh(GetMesh(0), 1);
        }
        if (animations_ && animations_->IDFind(id)) RemoveAnimation(o);
        if (Qz3dEntity* e = AsEntity(o)) {
            // If the parent is going away, this entity moves up to its grandparent and keeps its
            // world position: with A above B above this one, losing B leaves it under A. With no
            // grandparent it gets a null parent. A child that is going away is simply detached.
            if (e == GetParent())
                SetParent(e->GetParent(), 1);
            else if (e->GetParent() == this)
                RemoveChild(e);
        }
        break;
    case 2: {
        // This class's share is the moveable's size, 12 per mesh and a fixed 48. A moveable of 200
        // with two meshes gives 200 + 24 + 48 = 272, added to the base class's figure.
        const int own =
            (moveable_ ? QzRenderCall(&Wy3DFunctionTable::Wy3DGetObjectSize, moveable_) : 0) + 12 * GetMeshCount() + 48;
        return QzBeObject::Notify(kind, id, arg) + own;
    }
    case 4:
        // The sweep comes first, then the base class handles the same notification below.
        CleanLists();
        break;
    default:
        break;
    }
    return QzBeObject::Notify(kind, id, arg);
}

// --- rendering and tests ---------------------------------------------------------------

int Qz3dEntity::Render(QzRenderContext* context, std::uint32_t flags) {
    // Nothing can be drawn without a moveable, so the result is 0 and the context is not looked
    // at.
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_Render, moveable_, DeviceOf(context), static_cast<int>(flags));
}

int Qz3dEntity::IsInViewFrustrum(QzRenderContext* context) {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_IsInViewFrustrum, moveable_, DeviceOf(context));
}

int Qz3dEntity::IsInViewFrustrumHierarchic(QzRenderContext* context) {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_IsInViewFrustrumHierarchic, moveable_, DeviceOf(context));
}

void Qz3dEntity::GetRenderExtents(RECT* rect) {
    // Without a moveable the rectangle is left untouched and nothing is reported, so callers
    // should give it a value beforehand.
    if (!rect || !moveable_) return;
    MoveableDesc d{};
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetMoveableDesc, moveable_, &d);
    rect->left = d.Left;
    rect->top = d.Top;
    rect->right = d.Right;
    rect->bottom = d.Bottom;
}

// The hit test is done by the render engine, which fills desc. A null ref, or one without a
// moveable, is passed on as null.
int Qz3dEntity::RayIntersection(WyVector* origin, WyVector* end, WyIntersectionDesc* desc, Qz3dEntity* ref) {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_RayIntersection, moveable_, origin, end, desc,
                        ref ? ref->moveable_ : nullptr);
}

int Qz3dEntity::AddPreRenderCallBack(const char* name, QzMoveableCallback callback, void* arg) {
    // Returns 1 with nothing registered when there is no moveable or the render functions are not
    // bound.
    if (!moveable_ || !QzRenderBound()) return 1;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_AddPreRenderCallBack, moveable_, name, callback, arg);
}

void* Qz3dEntity::RemovePreRenderCallBack(const char* name) {
    if (!moveable_) return nullptr;
    // The name is the key here, so it has to match the one given to AddPreRenderCallBack.
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_RemovePreRenderCallBack, moveable_, name);
}

int Qz3dEntity::AddPostRenderCallBack(const char* name, QzMoveableCallback callback, void* arg) {
    // Same early result as for pre-render callbacks: 1, with nothing registered.
    if (!moveable_ || !QzRenderBound()) return 1;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_AddPostRenderCallBack, moveable_, name, callback, arg);
}

void* Qz3dEntity::RemovePostRenderCallBack(const char* name) {
    if (!moveable_) return nullptr;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_RemovePostRenderCallBack, moveable_, name);
}

// Takes no name, unlike the pre- and post-render callbacks, and RemoveRenderCallBack needs none
// either.
int Qz3dEntity::SetRenderCallBack(QzMoveableCallback callback, void* arg) {
    if (!moveable_ || !QzRenderBound()) return 1;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetRenderCallBack, moveable_, callback, arg);
}

int Qz3dEntity::RemoveRenderCallBack() {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_RemoveRenderCallBack, moveable_);
}

// --- bounds ----------------------------------------------------------------------------

float Qz3dEntity::GetRadius() {
    // A radius of 0 may therefore also mean that the entity has no moveable.
    if (!moveable_) return 0.0f;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetRadius, moveable_);
}

int Qz3dEntity::GetBaryCenter(WyVector* center) {
    // A return of 0 here means center was not written.
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetBaryCenter, moveable_, center);
}

int Qz3dEntity::GetBoundingBox(WyBbox* box, int local) {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetBoundingBox, moveable_, box, local);
}

// A box set here lasts only until SetCurrentMesh is given a mesh, which passes a null box first.
// Set it again after changing the mesh.
int Qz3dEntity::SetBoundingBox(WyBbox* box, int local) {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetBoundingBox, moveable_, box, local);
}

// As with GetBoundingBox, box is left untouched when there is no moveable, so check the result
// before using it.
int Qz3dEntity::GetHierarchicalBox(WyBbox* box, int local) {
    if (!moveable_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetHierarchicalBox, moveable_, box, local);
}
