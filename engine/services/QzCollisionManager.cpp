// The collision manager: obstacle attributes and their settings, the broad
// phase kept from them, the moving-obstacle records, the convex model cache
// and the entity-level tests.
#include "Qz2/QzCollisionManager.h"

#include <cstring>
#include <map>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCollisionConvex.h"
#include "Qz2/QzCollisionObstacles.h"
#include "Qz2/QzCollisionOctree.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "QzCollisionManagerSupport.h"
#include "Wy3D/Wy3DRecords.h"

// ---------------------------------------------------------------- entity geometry

namespace qzcoll {

// Gives the collision code a plain description of the mesh arrays without copying them, so a view
// must not outlive the arrays it points to. When an array is absent its count is forced to 0, so a
// loop over the view never follows a null pointer.
QzCollisionMesh MeshView(QzMesh* mesh) {
    QzCollisionMesh v;
    if (!mesh) return v;
    std::uint32_t stride = 0;
    v.vertices = mesh->GetPositionsPtr(&stride);
    // A reported stride of 0 is taken as tightly packed positions.
    v.vertexStride = static_cast<int>(stride ? stride : sizeof(WyVector));
    v.vertexCount = v.vertices ? mesh->GetVertexCount() : 0;
    v.faces = mesh->GetFacesPtr();
    v.faceStride = static_cast<int>(sizeof(WyFace));
    v.faceCount = v.faces ? mesh->GetFaceCount() : 0;
    v.lineMode = mesh->GetLineMode() != 0;
    v.changeStamp = mesh->GetChangeStamp();
    return v;
}

WyMatrix World(Qz3dEntity* entity) {
    WyMatrix m;
    if (entity) entity->GetWorldMatrix(m);
    return m;
}

WyMatrix InverseWorld(Qz3dEntity* entity) {
    WyMatrix m;
    if (entity) entity->GetInverseWorldMatrix(m);
    return m;
}

// A null entity gives the freshly reset box, not an error, so callers that care must test the
// entity themselves.
WyBbox Box(Qz3dEntity* entity, int hierarchical, int local) {
    WyBbox box;
    box.Reset();
    if (!entity) return box;
    if (hierarchical)
        entity->GetHierarchicalBox(&box, local);
    else
        entity->GetBoundingBox(&box, local);
    return box;
}

WyVector Centre(const WyBbox& box) { return (box.Max + box.Min) * 0.5f; }

// Half of the longest side, not of the diagonal: a box of 2 by 6 by 4 gives 3.
float HalfLargestExtent(const WyBbox& box) {
    const WyVector e = box.Max - box.Min;
    float m = e.x;
    if (e.y > m) m = e.y;
    if (e.z > m) m = e.z;
    return m * 0.5f;
}

// The class test comes before the static_cast because the object lists and ids used here can lead
// to objects of other classes; those, like null, come back as nullptr.
Qz3dEntity* AsEntity(QzObject* object) {
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_3DENTITY)) return nullptr;
    return static_cast<Qz3dEntity*>(object);
}

Qz3dEntity* EntityOf(QZ_ID id) { return id ? AsEntity(QzGetObject(id)) : nullptr; }

bool IsCharacter(Qz3dEntity* entity) { return entity && entity->GetClassID() == QZCID_CHARACTER; }

// Stands a character's root body part in for the character itself. The result can be null for a
// character without one, so callers check again after the call.
Qz3dEntity* Tested(Qz3dEntity* entity) {
    if (!IsCharacter(entity)) return entity;
    return static_cast<QzCharacter*>(entity)->GetRootBodyPart();
}

// Collects what the geometry queries need from one entity. A missing mesh still leaves the
// matrices and boxes filled, so box tests can go on while side.mesh and side.model stay at their
// defaults.
void Gather(Qz3dEntity* entity, EntitySide& out, bool withModel) {
    // Both parts are reset first, so a reused EntitySide keeps nothing from the entity before it.
    out.side = QzCollisionSide();
    out.view = QzCollisionMesh();
    if (!entity) return;
    out.side.world = World(entity);
    out.side.inverseWorld = InverseWorld(entity);
    out.side.worldBox = Box(entity, 0, 0);
    out.side.localBox = Box(entity, 0, 1);
    QzMesh* mesh = entity->GetCurrentMesh();
    if (!mesh) return;
    out.view = MeshView(mesh);
    // Points into the same EntitySide, so out must stay in place while side is in use; a plain
    // copy would still point at the first one's view. Line meshes get a null pointer, which keeps
    // them out of face tests.
    out.side.mesh = out.view.lineMode ? nullptr : &out.view;
    if (withModel) {
        // Built on first demand and kept by the mesh, so later tests of the same mesh find it
        // ready.
        if (!mesh->GetCollisionModel()) mesh->BuildCollisionModel();
        out.side.model = mesh->GetCollisionModel();
    }
}

ProfileScope::ProfileScope(float* (*field)()) : field_(field) {
    // With profiling off start_ is not set here, and the destructor takes zero as "no measurement
    // running".
    if (QzIsProfilingEnable()) start_ = QzReadCounter();
}

ProfileScope::~ProfileScope() {
    if (!start_ || !QzIsProfilingEnable()) return;
    // The field is looked up when the scope ends, not when it starts, and the time is dropped if
    // there are no current stats. Times add up, so several scopes can feed one field.
    if (float* f = field_()) *f += static_cast<float>(QzReadCounter() - start_) * QzGetCounterFactor();
}

float* CollisionTime() {
    QzStats* s = QzGetCurrentStats();
    return s ? &s->CollisionTime : nullptr;
}

float* FloorTime() {
    QzStats* s = QzGetCurrentStats();
    return s ? &s->FloorTime : nullptr;
}

// Reads a structure parameter's data as a packed array of ids and resolves each one to its
// sub-parameter. An id that resolves to nothing still takes a null slot, because callers address
// members by position: 0 is the precision, 1 the hierarchy setting.
std::vector<QzParameterOut*> Members(QzParameterOut* p) {
    std::vector<QzParameterOut*> out;
    if (!p) return out;
    const void* data = p->GetReadDataPtr(0);
    const int n = data ? p->GetDataSize() / static_cast<int>(sizeof(QZ_ID)) : 0;
    for (int i = 0; i < n; ++i) {
        QZ_ID id;
        // Copied bytewise, as the buffer is not known to be aligned for QZ_ID.
        std::memcpy(&id, static_cast<const std::uint8_t*>(data) + i * sizeof(QZ_ID), sizeof id);
        QzObject* o = id ? QzGetObject(id) : nullptr;
        out.push_back(o ? static_cast<QzParameterOut*>(o) : nullptr);
    }
    return out;
}

// The obstacle sets ask for boxes through this by id. The entity's hierarchy flag decides whether
// the children count, so the flag has to be up to date before a refresh. An id that no longer
// names an entity returns false and leaves box as it was.
bool EntityBoxes::GetObstacleBox(QZ_ID obstacle, WyBbox& box) {
    Qz3dEntity* e = EntityOf(obstacle);
    if (!e) return false;
    box = Box(e, (e->GetFlags() & QZENTITY_OBSTACLEHIERARCHY) ? 1 : 0, 0);
    return true;
}

}  // namespace qzcoll

using namespace qzcoll;

namespace {

QzAttributeManager* Attributes() { return QzGetAttributeManager(); }

int MemberInt(const std::vector<QzParameterOut*>& members, std::size_t i, int fallback) {
    if (i >= members.size() || !members[i]) return fallback;
    // Preset to the fallback, so a read that writes nothing still returns a defined value.
    std::int32_t v = fallback;
    members[i]->GetValue(&v);
    return v;
}

void SetMemberInt(const std::vector<QzParameterOut*>& members, std::size_t i, int value) {
    if (i >= members.size() || !members[i]) return;
    std::int32_t v = value;
    members[i]->SetValue(&v, sizeof v);
}

// The manager argument is the pointer handed over when PostClearAll registers the callback; set is
// nonzero when the attribute is added and zero when it is removed.
void FixedCallback(int, int set, QzBeObject* object, void* manager) {
    static_cast<QzCollisionManager*>(manager)->OnFixedAttribute(set, object);
}

void MovingCallback(int, int set, QzBeObject* object, void* manager) {
    static_cast<QzCollisionManager*>(manager)->OnMovingAttribute(set, object);
}

}  // namespace

// Keyed by mesh id, not entity id, so entities that share a mesh share one convex model.
struct QzCollisionManager::Models {
    std::map<QZ_ID, std::unique_ptr<ConvexMeshModel>> byMesh;
};

// ---------------------------------------------------------------- life cycle

QzCollisionManager::QzCollisionManager()
    : sets_(std::make_unique<ObstacleSets>()),
      models_(std::make_unique<Models>()),
      octree_(std::make_unique<CollisionOctree>()) {
    // Set before registration, so the manager already carries its guid when the engine is told of
    // it.
    guid_ = kGuid;
    QzRegisterNewManager(this);
}

QzCollisionManager::~QzCollisionManager() {
    QzUnRegisterManager(this);
    QzCollisionGeometry::FreeScratch();
}

QZERROR QzCollisionManager::OnQzInit() {
    // An engine started again in the same process begins without the
    // obstacles, records, models and octree faces of the objects its end
    // deleted: the ids they hold are given to the new objects.
    Clear();
    // Clear does not touch the octree, so it is emptied separately here.
    octree_->Destroy();
    return PostClearAll();
}

// Sets up everything the manager needs to start afresh, and runs both at init and after a clear.
// The order matters: the structure refers to the precision enum, and the attribute types refer to
// the structure.
QZERROR QzCollisionManager::PostClearAll() {
    QzRegisterNewEnum(kPrecisionGuid, "Geometry Precision", "BoundingBox=1,Faces=2,Optimized=4");
    QzRegisterNewEnum(kBehavioralPrecisionGuid, "Geometry Precision (Behavioral)",
                      "Automatic=0,BoundingBox=1,Faces=2,Optimized=4");
    QzRegisterNewStructure(kObstacleGuid, "Obstacle", "Obstacle Type,Use Hierarchy?", kPrecisionGuid, kBooleanGuid);
    QzAttributeManager* am = Attributes();
    if (am) {
        am->AddCategory("Collision Manager", 0);
        fixedAttribute_ = am->RegisterNewAttributeType("Fixed Obstacle", kObstacleGuid, QZCID_3DENTITY, 0);
        am->SetAttributeCategory(fixedAttribute_, "Collision Manager");
        // In the order of the structure's members: 2 is Faces in the enum above, and TRUE turns
        // the hierarchy on.
        am->SetAttributeDefaultValue(fixedAttribute_, "2;TRUE");
        movingAttribute_ = am->RegisterNewAttributeType("Moving Obstacle", kObstacleGuid, QZCID_3DENTITY, 0);
        am->SetAttributeCategory(movingAttribute_, "Collision Manager");
        am->SetAttributeDefaultValue(movingAttribute_, "2;TRUE");
        am->SetAttributeCallbackFunction(fixedAttribute_, FixedCallback, this);
        am->SetAttributeCallbackFunction(movingAttribute_, MovingCallback, this);
    }
    // The allocation may give null while the capacity still says 8, which is why GrowRecords and
    // GetMovingRecord test the pointer as well as the numbers.
    records_.reset(new (std::nothrow) MovingObstacleRecord[8]);
    recordCapacity_ = 8;
    recordCount_ = 0;
    return QZ_OK;
}

QZERROR QzCollisionManager::PreClearAll() {
    Clear();
    return QZ_OK;
}

// Drops the obstacle sets, the record count and the convex models. The record array itself is kept
// for reuse, and pointers from GetConvexModel end here.
void QzCollisionManager::Clear() {
    sets_->Clear();
    recordCount_ = 0;
    models_->byMesh.clear();
}

// Carries the hierarchy setting of each obstacle's attribute over to its entity flag, then has the
// sets recompute their boxes. The flags must come first, because EntityBoxes reads them to choose
// the box.
QZERROR QzCollisionManager::PostLaunchScene() {
    const int n = GetObstacleCount(0);
    for (int i = 0; i < n; ++i) {
        Qz3dEntity* e = GetObstacle(i, 0);
        if (!e) continue;
        int hierarchy = 0;
        ReadObstacleSettings(e, nullptr, &hierarchy);
        const std::uint32_t f = e->GetFlags();
        // The flag is cleared as well as set, so an entity whose setting was turned off does not
        // keep its old flag.
        e->SetFlags(hierarchy ? (f | QZENTITY_OBSTACLEHIERARCHY) : (f & ~QZENTITY_OBSTACLEHIERARCHY));
    }
    EntityBoxes boxes;
    sets_->RefreshAll(boxes);
    return QZ_OK;
}

QZERROR QzCollisionManager::OnQzReset() {
    for (int i = 0, n = GetMovingObstacleCount(0); i < n; ++i)
        if (Qz3dEntity* e = GetMovingObstacle(i, 0)) {
            e->SetFlags(e->GetFlags() | QZENTITY_KEEPLASTFRAMEMATRIX);
            // Costs only a lookup for a mesh that already has a model, so repeated resets do not
            // rebuild anything.
            EnsureConvexModel(e);
        }
    for (int i = 0, n = GetFixedObstacleCount(0); i < n; ++i)
        if (Qz3dEntity* e = GetFixedObstacle(i, 0)) EnsureConvexModel(e);
    return QZ_OK;
}

// Makes room for count records, doubling the capacity until it fits: from 8, a count of 20 goes
// through 16 to 32. Old records are not carried over to the new array, which is fine only because
// PostProcess rewrites each slot straight afterwards.
void QzCollisionManager::GrowRecords(int count) {
    if (count > recordCapacity_ || !records_) {
        int capacity = recordCapacity_ > 0 ? recordCapacity_ : 8;
        while (capacity < count) capacity *= 2;
        records_.reset(new (std::nothrow) MovingObstacleRecord[static_cast<std::size_t>(capacity)]);
        if (!records_) {
            // Without memory the manager goes on without records.
            records_.reset(new (std::nothrow) MovingObstacleRecord[8]);
            recordCapacity_ = 8;
            recordCount_ = 0;
            return;
        }
        recordCapacity_ = capacity;
    }
    recordCount_ = count;
}

// Takes a snapshot of the moving obstacles' matrices and boxes, which PreviousMatrix serves until
// the next call, and then lets the sets track the current boxes. Record i matches entry i of the
// moving attribute list at the time of the snapshot.
QZERROR QzCollisionManager::PostProcess() {
    QzObjectArray* list = List(movingAttribute_, 0);
    const int count = list ? list->GetCount() : 0;
    GrowRecords(count);
    // Bounded by recordCount_, not count, since GrowRecords sets it to 0 when memory runs out. A
    // null list gives a count of 0, so it is never read.
    for (int i = 0; i < recordCount_; ++i) {
        MovingObstacleRecord& r = records_[static_cast<std::size_t>(i)];
        // Slots are reused from call to call; without the reset, an entry that is not an entity
        // would show the previous occupant's data.
        r = MovingObstacleRecord();
        r.box.Reset();
        Qz3dEntity* e = AsEntity(list->Seek(i));
        if (!e) continue;
        r.obstacle = e->GetID();
        e->GetWorldMatrix(r.matrix);
        e->GetHierarchicalBox(&r.box, 0);
    }
    EntityBoxes boxes;
    sets_->Track(boxes);
    return QZ_OK;
}

const MovingObstacleRecord* QzCollisionManager::GetMovingRecord(int index) const {
    if (index < 0 || index >= recordCount_ || !records_) return nullptr;
    return &records_[static_cast<std::size_t>(index)];
}

// A miss returns recordCount_, not -1, so callers compare the result with the count before using
// it as an index.
int QzCollisionManager::FindRecord(QZ_ID id) const {
    for (int i = 0; i < recordCount_; ++i)
        if (records_[static_cast<std::size_t>(i)].obstacle == id) return i;
    return recordCount_;
}

// An entity with no record, such as an obstacle added since the last PostProcess, gets its current
// matrix and so counts as not having moved.
void QzCollisionManager::PreviousMatrix(Qz3dEntity* entity, WyMatrix& m) {
    const int r = FindRecord(entity->GetID());
    if (r < recordCount_)
        m = records_[static_cast<std::size_t>(r)].matrix;
    else
        entity->GetWorldMatrix(m);
}

// ---------------------------------------------------------------- convex models

// Here rather than beside the bare-array builders, which stand on geometry
// alone: this one reads the mesh, as every other collision test does,
// through its view.
std::unique_ptr<ConvexMeshModel> BuildConvexMeshModel(QzMesh* mesh) {
    if (!mesh) return nullptr;
    return BuildConvexMeshModel(MeshView(mesh));
}

// Builds at most one model per mesh and leaves an existing one alone, so a later change to the
// mesh does not reach its model until Clear has emptied the cache. A build that gives nothing is
// not stored, and is tried again at the next call.
void QzCollisionManager::EnsureConvexModel(Qz3dEntity* entity) {
    QzMesh* mesh = entity ? entity->GetCurrentMesh() : nullptr;
    if (!mesh || models_->byMesh.count(mesh->GetID())) return;
    if (std::unique_ptr<ConvexMeshModel> model = BuildConvexMeshModel(mesh))
        models_->byMesh[mesh->GetID()] = std::move(model);
}

int QzCollisionManager::GetConvexModelCount() const { return static_cast<int>(models_->byMesh.size()); }

// The cache keeps ownership; callers get a borrowed pointer, or null for a mesh without a model.
const ConvexMeshModel* QzCollisionManager::GetConvexModel(QZ_ID mesh) const {
    auto it = models_->byMesh.find(mesh);
    return it == models_->byMesh.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- attributes

void QzCollisionManager::OnFixedAttribute(int set, QzBeObject* object) {
    Qz3dEntity* e = AsEntity(object);
    if (!e) return;
    if (!set) {
        sets_->Remove(e->GetID());
        return;
    }
    // Setting one kind of obstacle takes the other away, so an entity is either fixed or moving.
    // This has to come before AddFixed, because the removal callback drops the entity from the
    // sets and would undo the addition. The model is only requested for a new obstacle, as one
    // that changes kind had its turn when the first attribute was set.
    if (QzObjectAttributes::HasAttribute(e, movingAttribute_))
        QzObjectAttributes::RemoveAttribute(e, movingAttribute_);
    else
        EnsureConvexModel(e);
    EntityBoxes boxes;
    WyBbox box;
    boxes.GetObstacleBox(e->GetID(), box);
    sets_->AddFixed(e->GetID(), box);
}

void QzCollisionManager::OnMovingAttribute(int set, QzBeObject* object) {
    Qz3dEntity* e = AsEntity(object);
    if (!e) return;
    if (!set) {
        // A moving obstacle is taken out of the moving set and then out of the sets as a whole,
        // where a fixed one needs only the second step.
        sets_->RemoveMoving(e->GetID());
        sets_->Remove(e->GetID());
        return;
    }
    // The mirror of the fixed case: the old kind goes first, so that its removal callback cannot
    // drop the entry added below.
    if (QzObjectAttributes::HasAttribute(e, fixedAttribute_))
        QzObjectAttributes::RemoveAttribute(e, fixedAttribute_);
    else
        EnsureConvexModel(e);
    // A character is tested through its body parts, so they are the ones that must keep last
    // frame's matrix.
    if (IsCharacter(e)) {
        auto* c = static_cast<QzCharacter*>(e);
        for (int i = 0, n = c->GetBodyPartCount(); i < n; ++i)
            if (QzBodyPart* p = c->GetBodyPart(i)) p->SetFlags(p->GetFlags() | QZENTITY_KEEPLASTFRAMEMATRIX);
    } else {
        e->SetFlags(e->GetFlags() | QZENTITY_KEEPLASTFRAMEMATRIX);
    }
    EntityBoxes boxes;
    WyBbox box;
    boxes.GetObstacleBox(e->GetID(), box);
    sets_->AddMoving(e->GetID(), box);
}

// Returns 1 for an obstacle and 0 for anything else, in which case the outputs are not written;
// callers preset them. Either output pointer may be null. The moving attribute is looked at first.
int QzCollisionManager::ReadObstacleSettings(Qz3dEntity* entity, int* precision, int* useHierarchy) {
    if (!entity) return 0;
    QzParameterOut* p = nullptr;
    if (QzObjectAttributes::HasAttribute(entity, movingAttribute_))
        p = QzObjectAttributes::GetAttributeParameter(entity, movingAttribute_);
    else if (QzObjectAttributes::HasAttribute(entity, fixedAttribute_))
        p = QzObjectAttributes::GetAttributeParameter(entity, fixedAttribute_);
    else
        return 0;
    // These stand when the parameter is missing or is not of the obstacle structure.
    int pr = QZ_GEOMETRIC_BOUNDINGBOX, h = 0;
    if (p && p->GetGUID() == kObstacleGuid) {
        const std::vector<QzParameterOut*> m = Members(p);
        pr = MemberInt(m, 0, QZ_GEOMETRIC_BOUNDINGBOX);
        h = MemberInt(m, 1, 0);
    }
    if (precision) *precision = pr;
    if (useHierarchy) *useHierarchy = h;
    return 1;
}

// ---------------------------------------------------------------- obstacle management

void QzCollisionManager::AddObstacle(Qz3dEntity* entity, int moving, QZ_GEOMETRICPRECISION precision,
                                     int useHierarchy) {
    if (!entity) return;
    const int type = moving ? movingAttribute_ : fixedAttribute_;
    // The attribute must be set first, since its parameter, which holds the two settings written
    // below, is fetched from the entity afterwards.
    QzObjectAttributes::SetAttribute(entity, type);
    QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(entity, type);
    if (p && p->GetGUID() == kObstacleGuid) {
        const std::vector<QzParameterOut*> m = Members(p);
        SetMemberInt(m, 0, precision);
        SetMemberInt(m, 1, useHierarchy);
    }
}

void QzCollisionManager::AddObstacles(QzObjectArray* objects, int moving, QZ_GEOMETRICPRECISION precision,
                                      int useHierarchy) {
    if (!objects) return;
    for (int i = 0; i < objects->GetCount(); ++i)
        if (Qz3dEntity* e = AsEntity(objects->Seek(i))) AddObstacle(e, moving, precision, useHierarchy);
}

// Adds the entities of the level whose name contains the substring, matching case, and returns how
// many were added. A null substring accepts each entity that has a name; nameless ones are skipped
// either way.
int QzCollisionManager::AddObstaclesByName(QzLevel* level, const char* substring, int moving,
                                           QZ_GEOMETRICPRECISION precision, int useHierarchy) {
    if (!level) return 0;
    QzObjectArray list;
    level->ComputeObjectList(&list, QZCID_3DENTITY, 1);
    int added = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        Qz3dEntity* e = AsEntity(list.Seek(i));
        if (!e || !e->GetName()) continue;
        if (substring && !std::strstr(e->GetName(), substring)) continue;
        AddObstacle(e, moving, precision, useHierarchy);
        ++added;
    }
    return added;
}

// One removal is enough, because the attribute callbacks keep an entity from being fixed and
// moving at once. The sets are updated by those callbacks, not here.
void QzCollisionManager::RemoveObstacle(Qz3dEntity* entity) {
    if (!entity) return;
    if (QzObjectAttributes::HasAttribute(entity, fixedAttribute_))
        QzObjectAttributes::RemoveAttribute(entity, fixedAttribute_);
    else if (QzObjectAttributes::HasAttribute(entity, movingAttribute_))
        QzObjectAttributes::RemoveAttribute(entity, movingAttribute_);
}

void QzCollisionManager::RemoveObstacles(QzObjectArray* objects) {
    if (!objects) return;
    for (int i = 0; i < objects->GetCount(); ++i)
        if (Qz3dEntity* e = AsEntity(objects->Seek(i))) RemoveObstacle(e);
}

void QzCollisionManager::RemoveAllObstacles(int global) {
    QzAttributeManager* am = Attributes();
    if (!am) return;
    const int types[2] = {fixedAttribute_, movingAttribute_};
    QzObjectArray list;
    if (global)
        am->FillListByGlobalAttributes(types, 2, &list);
    else
        am->FillListByAttributes(types, 2, &list);
    // Ids first: removing an attribute changes the lists being read.
    std::vector<QZ_ID> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        if (QzObject* o = list.Seek(i)) ids.push_back(o->GetID());
    // Each id is resolved again just before use, so an object that has gone in the meantime is
    // skipped.
    for (QZ_ID id : ids)
        if (Qz3dEntity* e = EntityOf(id)) RemoveObstacle(e);
}

int QzCollisionManager::IsObstacle(Qz3dEntity* entity, int moving) {
    if (!entity) return 0;
    return QzObjectAttributes::HasAttribute(entity, moving ? movingAttribute_ : fixedAttribute_) ? 1 : 0;
}

// Returns the attribute manager's own list, so its contents shift as attributes are added or
// removed. Null means that there is no attribute manager or the type was not registered, and the
// counting methods turn that into 0.
QzObjectArray* QzCollisionManager::List(int type, int global) {
    QzAttributeManager* am = Attributes();
    if (!am || type < 0) return nullptr;
    return global ? am->GetGlobalAttributeListPtr(type) : am->GetAttributeListPtr(type);
}

int QzCollisionManager::GetFixedObstacleCount(int global) {
    QzObjectArray* l = List(fixedAttribute_, global);
    return l ? l->GetCount() : 0;
}

int QzCollisionManager::GetMovingObstacleCount(int global) {
    QzObjectArray* l = List(movingAttribute_, global);
    return l ? l->GetCount() : 0;
}

int QzCollisionManager::GetObstacleCount(int global) {
    return GetFixedObstacleCount(global) + GetMovingObstacleCount(global);
}

Qz3dEntity* QzCollisionManager::GetFixedObstacle(int index, int global) {
    QzObjectArray* l = List(fixedAttribute_, global);
    if (!l || index < 0 || index >= l->GetCount()) return nullptr;
    return AsEntity(l->Seek(index));
}

Qz3dEntity* QzCollisionManager::GetMovingObstacle(int index, int global) {
    QzObjectArray* l = List(movingAttribute_, global);
    if (!l || index < 0 || index >= l->GetCount()) return nullptr;
    return AsEntity(l->Seek(index));
}

// Presents both lists as one, fixed obstacles first. With 3 fixed and 2 moving, index 4 is moving
// obstacle 1, while index 5 becomes moving index 2 and gives null.
Qz3dEntity* QzCollisionManager::GetObstacle(int index, int global) {
    if (index < 0) return nullptr;
    const int fixed = GetFixedObstacleCount(global);
    if (index < fixed) return GetFixedObstacle(index, global);
    return GetMovingObstacle(index - fixed, global);
}

// ---------------------------------------------------------------- entity tests

int QzCollisionManager::IsInCollision(Qz3dEntity* a, QZ_GEOMETRICPRECISION pa, Qz3dEntity* b,
                                      QZ_GEOMETRICPRECISION pb) {
    if (!a || !b) return 0;
    // Collision models are built only when the chosen method will use them, which spares box and
    // face tests that cost.
    const bool optimized = QzCollisionGeometry::SelectMethod(pa, pb) == QzCollisionMethod::Optimized;
    EntitySide sa, sb;
    Gather(a, sa, optimized);
    Gather(b, sb, optimized);
    return QzCollisionQueries::IsInCollision(sa.side, pa, sb.side, pb);
}

Qz3dEntity* QzCollisionManager::IsInCollisionWithHierarchy(Qz3dEntity* a, QZ_GEOMETRICPRECISION pa, Qz3dEntity* b,
                                                           QZ_GEOMETRICPRECISION pb) {
    // Searches b and its descendants depth first and returns the first part that a touches. Only b
    // is swapped for a root body part and walked; a is tested as a single entity.
    b = Tested(b);
    if (!a || !b) return nullptr;
    // Compares a's box with the box of b's whole hierarchy, so a miss rules out the entire branch
    // before any finer test.
    if (!BoxBoxIntersection(a, 0, 0, b, 1, 0)) return nullptr;
    if (IsInCollision(a, pa, b, pb)) return b;
    // A null child needs no check here, since the recursive call returns null for it.
    for (int i = 0, n = b->GetChildrenCount(); i < n; ++i)
        if (Qz3dEntity* r = IsInCollisionWithHierarchy(a, pa, b->GetChild(i), pb)) return r;
    return nullptr;
}

int QzCollisionManager::IsHierarchyInCollisionWithHierarchy(Qz3dEntity* a, QZ_GEOMETRICPRECISION pa, Qz3dEntity* b,
                                                            QZ_GEOMETRICPRECISION pb, Qz3dEntity** partA,
                                                            Qz3dEntity** partB) {
    // Tries a itself against all of b, then repeats with each child of a, so the first colliding
    // pair found ends the search. partA and partB are optional and are written only on a hit.
    a = Tested(a);
    b = Tested(b);
    if (!a || !b) return 0;
    // Both boxes cover whole hierarchies, so a miss here drops every pair below these two nodes at
    // once.
    if (!BoxBoxIntersection(a, 1, 0, b, 1, 0)) return 0;
    if (Qz3dEntity* r = IsInCollisionWithHierarchy(a, pa, b, pb)) {
        if (partA) *partA = a;
        if (partB) *partB = r;
        return 1;
    }
    for (int i = 0, n = a->GetChildrenCount(); i < n; ++i)
        if (IsHierarchyInCollisionWithHierarchy(a->GetChild(i), pa, b, pb, partA, partB)) return 1;
    return 0;
}

namespace {

// The box of one side of a box test: a character's root body part with its
// hierarchy, any other entity as asked.
bool SideBox(Qz3dEntity* e, int hierarchical, int local, WyBbox& box, WyMatrix& w, WyMatrix& i) {
    if (IsCharacter(e)) {
        e = Tested(e);
        if (!e) return false;
        hierarchical = 1;
    }
    box = Box(e, hierarchical, local);
    // A world box needs no matrices, so w and i keep their default values unless a local box was
    // asked for.
    if (local) {
        w = World(e);
        i = InverseWorld(e);
    }
    return true;
}

}  // namespace

int QzCollisionManager::BoxBoxIntersection(Qz3dEntity* a, int hierarchicalA, int localA, Qz3dEntity* b,
                                           int hierarchicalB, int localB) {
    if (!a || !b) return 0;
    WyBbox ba, bb;
    WyMatrix wa, ia, wb, ib;
    // For a character the hierarchical argument is overridden, and one without a root body part
    // makes the whole test return 0.
    if (!SideBox(a, hierarchicalA, localA, ba, wa, ia) || !SideBox(b, hierarchicalB, localB, bb, wb, ib)) return 0;
    return QzCollisionQueries::BoxBoxIntersection(ba, localA != 0, wa, ia, bb, localB != 0, wb, ib);
}

int QzCollisionManager::BoxFaceIntersection(Qz3dEntity* boxEntity, int hierarchical, int local,
                                            Qz3dEntity* meshEntity) {
    if (!boxEntity || !meshEntity) return 0;
    WyBbox box;
    WyMatrix w, i;
    if (!SideBox(boxEntity, hierarchical, local, box, w, i)) return 0;
    // Only the box side gets the swap to a root body part; the mesh side is tested with the
    // entity's own current mesh.
    QzMesh* mesh = meshEntity->GetCurrentMesh();
    if (!mesh || mesh->GetLineMode()) return 0;
    const QzCollisionMesh view = MeshView(mesh);
    // A local box needs the inverse matrix to bring the faces into its frame, while a world box
    // passes a default matrix in its place.
    return QzCollisionGeometry::BoxFaceIntersection(box, local ? i : WyMatrix(), view, World(meshEntity));
}

int QzCollisionManager::FaceFaceIntersection(Qz3dEntity* a, Qz3dEntity* b) {
    if (!a || !b) return 0;
    EntitySide sa, sb;
    Gather(a, sa, false);
    Gather(b, sb, false);
    // Null for an entity without a mesh and for a line mesh, neither of which has faces to test.
    if (!sa.side.mesh || !sb.side.mesh) return 0;
    return QzCollisionGeometry::FaceFaceIntersection(*sa.side.mesh, sa.side.world, sa.side.inverseWorld,
                                                     sa.side.worldBox, *sb.side.mesh, sb.side.world,
                                                     sb.side.inverseWorld, sb.side.worldBox);
}

int QzCollisionManager::OptimizedOptimizedIntersection(Qz3dEntity* a, Qz3dEntity* b) {
    // Both meshes are checked before Gather, so no collision model is built for one entity when
    // the other has nothing to test against.
    if (!a || !b || !a->GetCurrentMesh() || !b->GetCurrentMesh()) return 0;
    EntitySide sa, sb;
    Gather(a, sa, true);
    Gather(b, sb, true);
    return QzCollisionGeometry::OptimizedOptimizedIntersection(sa.side.model, sa.side.world, sb.side.model,
                                                               sb.side.world);
}
