// The floor manager: the "Floor" attribute and its settings, the floors of
// the current level gathered for the floor queries, and the cache.
#include "Qz2/QzFloorManager.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "QzCollisionManagerSupport.h"
#include "ZelkCollision.h"

using namespace qzcoll;

namespace {

// On false v is left alone, so the caller's default survives a missing or null member.
bool ReadMemberInt(const std::vector<QzParameterOut*>& m, std::size_t i, std::int32_t& v) {
    if (i >= m.size() || !m[i]) return false;
    m[i]->GetValue(&v);
    return true;
}

// The entities holding the attribute, in the attribute manager's order.
QzObjectArray* AttributeList(int attribute) {
    // Callers take a null list, as when there is no attribute manager, to mean that there are no
    // floors.
    QzAttributeManager* am = QzGetAttributeManager();
    return am ? am->GetAttributeListPtr(attribute) : nullptr;
}

}  // namespace

// Lives for one query only: it is filled by GatherFloors and dropped when the query returns, so
// moved entities and changed attributes are seen by the next one.
struct QzFloorManager::Floors {
    std::vector<FloorEntry> entries;
};

QzFloorManager::QzFloorManager() {
    guid_ = kGuid;
    limitCosine_ = std::cos(limitAngle_);
    // Comes last, so the engine gets the manager with its GUID and cosine already set.
    QzRegisterNewManager(this);
}

QzFloorManager::~QzFloorManager() { QzUnRegisterManager(this); }

QZERROR QzFloorManager::OnQzInit() {
    // An engine started again in the same process gives the ids of the
    // floors its end deleted to new objects: no answer about them may stay.
    cache_.Reset();
    Init();
    return QZ_OK;
}

// Runs the whole registration again, which also puts the limit angle back to its default.
QZERROR QzFloorManager::PostClearAll() {
    Init();
    return QZ_OK;
}

// The cache names floors by object id and must not outlive the objects that the clear removes.
QZERROR QzFloorManager::PreClearAll() {
    cache_.Reset();
    return QZ_OK;
}

// The order matters: the structure refers to the enum by its GUID, and the attribute type refers
// to the structure.
void QzFloorManager::Init() {
    QzRegisterNewEnum(kGeometryGuid, "Geometry", "Faces=0,Bounding Box=1,Optimized=2");
    // The member order is a contract with ReadAttributeValues, which reads them by index 0 to 4,
    // and with the default value string below. Changing one means changing all three.
    QzRegisterNewStructure(kFloorGuid, "Floor", "Floor Geometry,Moving Floor,Floor Type,Use Hierarchy?,First Contact?",
                           kGeometryGuid, kBooleanGuid, kIntegerGuid, kBooleanGuid, kBooleanGuid);
    if (QzAttributeManager* am = QzGetAttributeManager()) {
        am->AddCategory("Floor Manager", 0);
        floorAttribute_ = am->RegisterNewAttributeType("Floor", kFloorGuid, QZCID_3DENTITY, 0);
        am->SetAttributeCategory(floorAttribute_, "Floor Manager");
        // Faces, moving, type 0, no hierarchy, first contact. GatherFloors starts from the same
        // geometry, moving and first contact values when a member cannot be read.
        am->SetAttributeDefaultValue(floorAttribute_, "0;TRUE;0;FALSE;TRUE");
    }
    SetLimitAngle(QzFloorGeometry::kDefaultLimitAngle);
}

// Angle and cosine must change together, since the face tests compare dot products with the cosine
// alone. An angle of -1 is clamped to 0 and gives a cosine of 1, which lets only level faces pass.
void QzFloorManager::SetLimitAngle(float angle) {
    limitAngle_ = QzFloorGeometry::ClampLimitAngle(angle);
    limitCosine_ = std::cos(limitAngle_);
}

void QzFloorManager::SetCacheSize(int size) { cache_.SetSize(size); }

// ---------------------------------------------------------------- floors

void QzFloorManager::AddFloorObject(Qz3dEntity* entity) {
    // The attribute is the only record of what is a floor; the manager keeps no list of its own.
    if (entity) QzObjectAttributes::SetAttribute(entity, floorAttribute_);
}

void QzFloorManager::AddFloorObjects(QzObjectArray* objects) {
    if (!objects) return;
    for (int i = 0; i < objects->GetCount(); ++i)
        if (Qz3dEntity* e = AsEntity(objects->Seek(i))) AddFloorObject(e);
}

// Matches any part of the name, with case: "Floor" finds "MyFloor01" but not "floor01". A null
// substring takes every named entity. The count includes entities that were floors already.
int QzFloorManager::AddFloorObjectsByName(QzLevel* level, const char* substring) {
    if (!level) return 0;
    QzObjectArray list;
    level->ComputeObjectList(&list, QZCID_3DENTITY, 1);
    int added = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        Qz3dEntity* e = AsEntity(list.Seek(i));
        if (!e || !e->GetName()) continue;
        if (substring && !std::strstr(e->GetName(), substring)) continue;
        AddFloorObject(e);
        ++added;
    }
    return added;
}

void QzFloorManager::RemoveFloorObject(Qz3dEntity* entity) {
    if (entity) QzObjectAttributes::RemoveAttribute(entity, floorAttribute_);
}

void QzFloorManager::RemoveFloorObjects(QzObjectArray* objects) {
    if (!objects) return;
    for (int i = 0; i < objects->GetCount(); ++i)
        if (Qz3dEntity* e = AsEntity(objects->Seek(i))) RemoveFloorObject(e);
}

void QzFloorManager::RemoveAllObjects() {
    if (QzObjectArray* l = AttributeList(floorAttribute_)) l->Clear();
}

int QzFloorManager::GetFloorObjectCount() {
    QzObjectArray* l = AttributeList(floorAttribute_);
    return l ? l->GetCount() : 0;
}

// The index is a place in the attribute manager's list, so it may name another entity once floors
// are added or removed.
Qz3dEntity* QzFloorManager::GetFloorObject(int index) {
    QzObjectArray* l = AttributeList(floorAttribute_);
    if (!l || index < 0 || index >= l->GetCount()) return nullptr;
    return AsEntity(l->Seek(index));
}

// Returns 1 as soon as the entity has the attribute, even if its parameter is missing or of
// another type. Outputs that could not be read stay untouched, so callers must preset them.
int QzFloorManager::ReadAttributeValues(Qz3dEntity* entity, unsigned long* geometry, int* moving, int* floorType,
                                        int* useHierarchy, int* firstContact) {
    if (!entity || !QzObjectAttributes::HasAttribute(entity, floorAttribute_)) return 0;
    QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(entity, floorAttribute_);
    if (!p || p->GetGUID() != kFloorGuid) return 1;
    const std::vector<QzParameterOut*> m = Members(p);
    std::int32_t v = 0;
    // Going through the unsigned 32-bit type prevents sign extension where long has 64 bits: -1
    // becomes 4294967295.
    if (geometry && ReadMemberInt(m, 0, v)) *geometry = static_cast<unsigned long>(static_cast<std::uint32_t>(v));
    if (moving && ReadMemberInt(m, 1, v)) *moving = v;
    if (floorType && ReadMemberInt(m, 2, v)) *floorType = v;
    if (useHierarchy && ReadMemberInt(m, 3, v)) *useHierarchy = v;
    if (firstContact && ReadMemberInt(m, 4, v)) *firstContact = v;
    return 1;
}

// The current level's floors as the floor queries see them: their meshes
// as they are, in place through their world matrices.
void QzFloorManager::GatherFloors(Floors& out, bool forNearest) {
    QzObjectArray* l = AttributeList(floorAttribute_);
    if (!l) return;
    for (int i = 0; i < l->GetCount(); ++i) {
        Qz3dEntity* e = AsEntity(l->Seek(i));
        QzMesh* mesh = e ? e->GetCurrentMesh() : nullptr;
        // Entities without a mesh and line meshes have no faces to stand on.
        if (!mesh || mesh->GetLineMode()) continue;
        FloorEntry f;
        f.id = e->GetID();
        f.geometry.mesh = MeshView(mesh);
        f.geometry.world = World(e);
        f.geometry.inverseWorld = InverseWorld(e);
        f.geometry.localBox.Reset();
        mesh->GetLocalBox(&f.geometry.localBox);
        f.geometry.worldBox = Box(e, 0, 0);
        // SegmentFloors uses only the id, the mesh and the matrices, so ray queries skip the
        // attribute values and the building of collision models.
        if (forNearest) {
            unsigned long geometry = QZ_FLOORGEOMETRY_FACES;
            int moving = 1, firstContact = 1;
            ReadAttributeValues(e, &geometry, &moving, nullptr, nullptr, &firstContact);
            f.floorGeometry = static_cast<int>(geometry);
            f.moving = moving != 0;
            f.firstContact = firstContact != 0;
            if (f.floorGeometry == QZ_FLOORGEOMETRY_OPTIMIZED) {
                // Built on the first query that needs it and then fetched from the mesh. If there
                // is still no model afterwards, f.model is null and TestFloor finds nothing on
                // this floor.
                if (!mesh->GetCollisionModel()) mesh->BuildCollisionModel();
                f.model = mesh->GetCollisionModel();
            }
        }
        out.entries.push_back(f);
    }
}

// ---------------------------------------------------------------- queries

QZ_FLOORNEAREST QzFloorManager::GetNearestFloors(WyVector& position, QzFloorPoint* point) {
    if (!point) return QZ_FLOORNEAREST_NONE;
    ProfileScope profile(FloorTime);
    Floors floors;
    GatherFloors(floors, true);
    bool optimized = false;
    for (const FloorEntry& f : floors.entries) optimized |= f.floorGeometry == QZ_FLOORGEOMETRY_OPTIMIZED;
    if (optimized && !probe_) {
        // The needle the optimized floors are collided with, made on first need.
        probe_ = std::make_unique<zcoll::Model>();
        // A failed build drops the probe, so the next query with an optimized floor tries again.
        // Until then a null probe is passed on and the other floors still answer.
        if (QzFloorGeometry::BuildProbe(*probe_) != 0) probe_.reset();
    }
    return QzFloorGeometry::GetNearestFloors(floors.entries, position, *point, cache_, limitCosine_, probe_.get());
}

int QzFloorManager::GetNearestFloors(WyVector* position, Qz3dEntity** floorBelow, float* distanceBelow,
                                     Qz3dEntity** floorAbove, float* distanceAbove, WyVector* normalAbove,
                                     WyVector* normalBelow) {
    if (!position) return QZ_FLOORNEAREST_NONE;
    // A fresh point for each call, so no distance from an earlier query limits this one. All
    // outputs asked for are written, also when no floor is found.
    QzFloorPoint p;
    const QZ_FLOORNEAREST r = GetNearestFloors(*position, &p);
    if (floorBelow) *floorBelow = EntityOf(p.floorBelow);
    if (distanceBelow) *distanceBelow = p.distanceBelow;
    if (floorAbove) *floorAbove = EntityOf(p.floorAbove);
    if (distanceAbove) *distanceAbove = p.distanceAbove;
    if (normalAbove) *normalAbove = p.normalAbove;
    if (normalBelow) *normalBelow = p.normalBelow;
    return r;
}

Qz3dEntity* QzFloorManager::RayIntersection(WyVector* p1, WyVector* p2, WyVector* hit, WyVector* normal) {
    if (!p1 || !p2) return nullptr;
    ProfileScope profile(FloorTime);
    Floors floors;
    GatherFloors(floors, false);
    return EntityOf(QzFloorGeometry::SegmentFloors(floors.entries, *p1, *p2, hit, normal));
}

Qz3dEntity* QzFloorManager::SegmentIntersection(WyVector* p1, WyVector* p2, WyVector* hit, WyVector* normal) {
    return RayIntersection(p1, p2, hit, normal);
}
