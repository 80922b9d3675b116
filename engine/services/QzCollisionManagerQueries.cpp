// The collision manager's queries on entities: the swept collision test,
// the ray queries, the between-queries and the face octree with its debug
// drawing.
#include <cstring>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCollisionConvex.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzCollisionObstacles.h"
#include "Qz2/QzCollisionOctree.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTimeManager.h"
#include "QzCollisionManagerSupport.h"
#include "Wy3D/Wy3DRecords.h"

using namespace qzcoll;

namespace {

// A character rewinds its active animation by one frame before the swept
// test is refined, so that its body parts stand where they stood.
void RewindCharacter(Qz3dEntity* entity) {
    if (!IsCharacter(entity)) return;
    auto* c = static_cast<QzCharacter*>(entity);
    QzAnimation* a = c->GetActiveAnimation();
    // An inactive animation, or a character that is not processed automatically, has no automatic
    // step to take back, so the pose stays as it is.
    if (!c->IsAutomaticProcess() || !a) return;
    const float s = a->GetStep();
    QzTimeManager* time = QzGetTimeManager();
    const float d = time ? static_cast<float>(time->GetLastDeltaTime()) : 0.0f;
    QzKeyedAnimation* keyed = a->GetClassID() == QZCID_KEYEDANIMATION ? static_cast<QzKeyedAnimation*>(a) : nullptr;
    // When linked to the frame rate, the earlier frame is looked up by going back the last delta
    // time (0 without a time manager). SetFrame comes before SetCurrentStep so that the step ends
    // at the value s read at the start. When not linked, one whole step is taken off instead.
    if (a->IsLinkedToFrameRate()) {
        const float f = a->GetNextFrame(-d);
        a->SetFrame(f);
        if (keyed) keyed->CenterAnimation(f);
        a->SetCurrentStep(s);
    } else {
        a->SetStep(s - 1.0f);
        if (keyed) keyed->CenterAnimation(s);
    }
}

}  // namespace

// ---------------------------------------------------------------- swept test

namespace {

// Lets the geometric sweep in QzCollisionQueries::Sweep move real entities without knowing them. A
// candidate is named by its index c in candidates_, so that vector must outlive this object and
// keep its order during the sweep. Placing an entity really changes its world matrix, so whoever
// runs the sweep has to put things back afterwards.
class EntitySweep : public QzSweepWorld {
public:
    EntitySweep(QzCollisionManager& manager, Qz3dEntity* entity, int precision, int entityPrecision,
                const std::vector<Qz3dEntity*>& candidates)
        : manager_(manager), entity_(entity), precision_(precision), pE_(entityPrecision), candidates_(candidates) {}

    void PlaceEntity(const WyMatrix& world) override { entity_->SetWorldMatrix(world, 0); }
    bool IsMoving(int c, WyMatrix& previous, WyMatrix& current) override {
        Qz3dEntity* o = candidates_[static_cast<std::size_t>(c)];
        o->GetWorldMatrix(current);
        // A fixed obstacle gets only its current matrix and leaves previous untouched; Sweep reads
        // previous only when this returns true.
        if (!manager_.IsObstacle(o, 1)) return false;
        // A moving obstacle without a record is taken to have stood still: both matrices are equal
        // and interpolating between them keeps it in place. A record with its ID replaces previous
        // by the matrix stored there.
        previous = current;
        for (int i = 0; i < manager_.GetMovingRecordCount(); ++i)
            if (const MovingObstacleRecord* r = manager_.GetMovingRecord(i))
                if (r->obstacle == o->GetID()) {
                    previous = r->matrix;
                    break;
                }
        return true;
    }
    void PlaceObstacle(int c, const WyMatrix& world) override {
        candidates_[static_cast<std::size_t>(c)]->SetWorldMatrix(world, 0);
    }
    // Runs one narrow test at the places the entities have right now. It also notes which
    // sub-entities met, so own and sub describe only the latest call and not the whole sweep.
    bool Collides(int c) override {
        Qz3dEntity* o = candidates_[static_cast<std::size_t>(c)];
        int pO = QZ_GEOMETRIC_BOUNDINGBOX;
        manager_.ReadObstacleSettings(o, &pO, nullptr);
        // A nonzero precision from the caller overrides the obstacle's own setting. The same rule
        // was applied to the entity before pE_ was passed in.
        if (precision_) pO = precision_;
        const auto pe = static_cast<QZ_GEOMETRICPRECISION>(pE_);
        const auto po = static_cast<QZ_GEOMETRICPRECISION>(pO);
        const bool eh = entity_->GetFlags() & QZENTITY_OBSTACLEHIERARCHY;
        const bool oh = o->GetFlags() & QZENTITY_OBSTACLEHIERARCHY;
        // Cleared before each test, because the branches below set only the side that has a
        // hierarchy; otherwise a result from an earlier candidate could stay behind.
        own = nullptr;
        sub = nullptr;
        if (eh && oh) {
            Qz3dEntity *a = nullptr, *b = nullptr;
            if (!QzCollisionManager::IsHierarchyInCollisionWithHierarchy(entity_, pe, o, po, &a, &b)) return false;
            own = a;
            sub = b;
            return true;
        }
        // Only the entity has a hierarchy, so the roles are swapped: the obstacle is the single
        // body and the call returns the part of the entity that was hit. A character is searched
        // from its root body part.
        if (eh) {
            Qz3dEntity* r = QzCollisionManager::IsInCollisionWithHierarchy(o, po, Tested(entity_), pe);
            own = r;
            return r != nullptr;
        }
        // Only the obstacle has a hierarchy, so the part returned belongs to the obstacle and goes
        // to sub.
        if (oh) {
            Qz3dEntity* r = QzCollisionManager::IsInCollisionWithHierarchy(entity_, pe, o, po);
            sub = r;
            return r != nullptr;
        }
        return QzCollisionManager::IsInCollision(entity_, pe, o, po) != 0;
    }
    // Sweep calls this once, at the first colliding sample and before refinement, so the
    // refinement tests see the rewound pose.
    void OnCollision(int) override { RewindCharacter(entity_); }

    // The sub-entities the last test reported.
    Qz3dEntity* own = nullptr;
    Qz3dEntity* sub = nullptr;

private:
    QzCollisionManager& manager_;
    Qz3dEntity* entity_;
    int precision_;
    int pE_;
    const std::vector<Qz3dEntity*>& candidates_;
};

void CopyMatrix(float out[4][4], const WyMatrix& m) { std::memcpy(out, m.m, sizeof m.m); }

}  // namespace

// Tests the entity's move since its last recorded matrix against nearby obstacles. Broad phase,
// distance filter and swept test follow each other, and each stage returns 0 as soon as nothing is
// left. On a hit it returns 1 and fills the requested parts of impact. The entity itself ends at
// its current matrix, so a caller who wants the free position must apply impact->freeMatrix.
int QzCollisionManager::DetectCollision(Qz3dEntity* entity, QZ_GEOMETRICPRECISION precision, int refinements,
                                        int extraSteps, std::uint32_t impactFlags, ImpactDesc* impact) {
    ProfileScope profile(CollisionTime);
    if (!entity) return 0;
    EntityBoxes boxes;
    // The sets are refreshed from the present boxes before Candidates is asked, since the answer
    // depends on what the last Sweep stored.
    sets_->Sweep(boxes);
    const std::vector<QZ_ID> ids = sets_->Candidates(entity->GetID());
    if (ids.empty()) return 0;

    // Fixed obstacles far from the entity's path are dropped.
    const WyBbox worldBox = Box(entity, 1, 0);
    const float r1 = HalfLargestExtent(worldBox);
    const WyVector c1 = Centre(worldBox);
    WyVector p0 = c1;
    const int record = FindRecord(entity->GetID());
    // The old centre is today's local box centre put through the recorded matrix. Without a
    // record, p0 stays equal to c1, the path d is zero and the filter works around a single point.
    if (record < recordCount_) {
        const WyVector local = Centre(Box(entity, 1, 1));
        Wy3DMultiplyMatrixVector(p0, records_[static_cast<std::size_t>(record)].matrix, local);
    }
    const WyVector d = c1 - p0;
    std::vector<Qz3dEntity*> candidates;
    for (QZ_ID id : ids) {
        Qz3dEntity* o = EntityOf(id);
        if (!o) continue;
        const WyBbox ob = Box(o, 1, 0);
        // From here on an index into candidates identifies an obstacle for the sweep, for currents
        // and for r.candidate, so the three must stay in step.
        if (QzCollisionQueries::KeepCandidate(Centre(ob), HalfLargestExtent(ob), IsObstacle(o, 1) != 0, p0, d, r1))
            candidates.push_back(o);
    }
    if (candidates.empty()) return 0;

    WyMatrix Ep, Ec;
    PreviousMatrix(entity, Ep);
    entity->GetWorldMatrix(Ec);
    int pE = QZ_GEOMETRIC_BOUNDINGBOX;
    ReadObstacleSettings(entity, &pE, nullptr);
    if (precision) pE = precision;

    // Where each candidate stands now: a moving one is put back there.
    std::vector<WyMatrix> currents(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i]->GetWorldMatrix(currents[i]);
    EntitySweep world(*this, entity, precision, pE, candidates);
    const QzSweepResult r =
        QzCollisionQueries::Sweep(world, static_cast<int>(candidates.size()), Ep, Ec, refinements, extraSteps);
    // On a miss, Sweep has already put the entity and the moving candidates back at their current
    // matrices, so nothing has to be restored here.
    if (!r.collided) return 0;
    Qz3dEntity* o = candidates[static_cast<std::size_t>(r.candidate)];
    const bool moving = IsObstacle(o, 1) != 0;
    // The impact is gathered while the entity and the obstacle still stand where the last
    // refinement test left them. Restoring the matrices first would give contact data for the
    // wrong positions.
    if (impact) {
        if (impactFlags & QZ_IMPACT_OBSTACLE) impact->obstacle = o->GetID();
        if (impactFlags & QZ_IMPACT_SUBOBSTACLE) impact->subObstacle = world.sub ? world.sub->GetID() : 0;
        if (impactFlags & QZ_IMPACT_OWNENTITY) impact->ownEntity = world.own ? world.own->GetID() : 0;
        // The geometry comes from the sub-entities that touched, or from the whole entity or
        // obstacle when the test named none.
        Qz3dEntity* touching = world.own ? world.own : entity;
        Qz3dEntity* touched = world.sub ? world.sub : o;
        // These views are locals because a.mesh and b.mesh point at them; they have to live until
        // QzFillImpactGeometry returns.
        QzCollisionMesh touchingView = MeshView(touching->GetCurrentMesh());
        QzCollisionMesh touchedView = MeshView(touched->GetCurrentMesh());
        QzImpactSide a, b;
        a.mesh = touching->GetCurrentMesh() ? &touchingView : nullptr;
        a.world = World(touching);
        a.inverseWorld = InverseWorld(touching);
        touching->GetBaryCenter(&a.barycentre);
        a.convex = touching->GetCurrentMesh() ? GetConvexModel(touching->GetCurrentMeshId()) : nullptr;
        b.mesh = touched->GetCurrentMesh() ? &touchedView : nullptr;
        b.world = World(touched);
        b.inverseWorld = InverseWorld(touched);
        touched->GetBaryCenter(&b.barycentre);
        b.convex = touched->GetCurrentMesh() ? GetConvexModel(touched->GetCurrentMeshId()) : nullptr;
        WyVector reference = a.barycentre;
        // For a character the reference point is the barycentre of the character itself, not that
        // of the body part that touched.
        if (IsCharacter(entity)) entity->GetBaryCenter(&reference);
        QzFillImpactGeometry(impactFlags, a, b, reference, *impact);
        if (impactFlags & QZ_IMPACT_FREEMATRIX) CopyMatrix(impact->freeMatrix, r.freeMatrix);
    }

    // Sweep leaves the colliding pair displaced. Only this one obstacle needs putting back,
    // because the candidates tried before it were restored when they missed.
    entity->SetWorldMatrix(Ec, 0);
    if (moving) o->SetWorldMatrix(currents[static_cast<std::size_t>(r.candidate)], 0);
    return 1;
}

// ---------------------------------------------------------------- ray queries

Qz3dEntity* QzCollisionManager::RayIntersection(WyVector* origin, WyVector* direction, WyVector* hitPoint,
                                                WyVector* hitNormal, QZ_COLLISIONGROUP group) {
    // Collects the obstacles of the chosen group, turns each one with a mesh into a plain record,
    // and lets RayObstacles find the nearest hit. The direction is relative to origin, not a
    // second point. Null origin or direction gives null.
    if (!origin || !direction) return nullptr;
    ProfileScope profile(CollisionTime);
    QzAttributeManager* am = QzGetAttributeManager();
    QzObjectArray list;
    // The whole group is filled by attribute type in one call; without an attribute manager the
    // list stays empty. Other values are read as bits, so fixed and moving lists can both be
    // appended.
    if (group == QZ_COLLISIONGROUP_ALL) {
        const int types[2] = {GetFixedAttributeType(), GetMovingAttributeType()};
        if (am) am->FillListByAttributes(types, 2, &list);
    } else {
        if ((group & QZ_COLLISIONGROUP_FIXED) && List(fixedAttribute_, 0)) list.Append(List(fixedAttribute_, 0));
        if ((group & QZ_COLLISIONGROUP_MOVING) && List(movingAttribute_, 0)) list.Append(List(movingAttribute_, 0));
    }
    // Sized once for the whole list, because each record keeps a pointer into this vector. Growing
    // it inside the loop could move the views and leave those pointers dangling. Entries without a
    // mesh simply stay unused.
    std::vector<QzCollisionMesh> views(static_cast<std::size_t>(list.GetCount()));
    std::vector<QzRayObstacle> obstacles;
    for (int i = 0; i < list.GetCount(); ++i) {
        Qz3dEntity* e = AsEntity(list.Seek(i));
        QzMesh* mesh = e ? e->GetCurrentMesh() : nullptr;
        if (!mesh) continue;
        QzCollisionMesh& view = views[static_cast<std::size_t>(i)];
        view = MeshView(mesh);
        QzRayObstacle o;
        o.id = e->GetID();
        o.mesh = &view;
        o.world = World(e);
        o.inverseWorld = InverseWorld(e);
        o.localBox.Reset();
        mesh->GetLocalBox(&o.localBox);
        obstacles.push_back(o);
    }
    return EntityOf(QzCollisionQueries::RayObstacles(obstacles, *origin, *direction, hitPoint, hitNormal));
}

namespace {

// The octree's view of the entities: segments in an object's frame and its
// mesh as it is now.
class EntityOctreeSource : public OctreeQuerySource {
public:
    // Returns false when the entity is gone, when the mesh ID is zero or gone, or when the
    // object's class is not exactly QZCID_MESH. The outputs are written only on success.
    bool Resolve(QZ_ID entity, QZ_ID mesh, const WyVector& start, const WyVector& end, WyVector& localStart,
                 WyVector& localEnd, QzCollisionMesh& view) override {
        Qz3dEntity* e = EntityOf(entity);
        QzObject* m = mesh ? QzGetObject(mesh) : nullptr;
        if (!e || !m || m->GetClassID() != QZCID_MESH) return false;
        const WyVector in[2] = {start, end};
        WyVector out[2];
        e->InverseTransformMany(out, in, 2);
        localStart = out[0];
        localEnd = out[1];
        view = MeshView(static_cast<QzMesh*>(m));
        return true;
    }
    void ProfileBegin(int slot) override {
        // The slot is masked to 0..3 here and in ProfileEnd, so both use the same start entry;
        // slot 5, for example, lands in entry 1.
        if (profiling_) started_[slot & 3] = QzReadCounter();
    }
    void ProfileEnd(int slot) override {
        if (!profiling_) return;
        QzStats* s = QzGetCurrentStats();
        if (!s) return;
        float* slots[4] = {&s->UserProfile0, &s->UserProfile1, &s->UserProfile2, &s->UserProfile3};
        *slots[slot & 3] += static_cast<float>(QzReadCounter() - started_[slot & 3]) * QzGetCounterFactor();
    }

private:
    // Read once when the source is made, so a begin and its end agree even if profiling is
    // switched during the query.
    bool profiling_ = QzIsProfilingEnable() != 0;
    std::int64_t started_[4] = {};
};

}  // namespace

Qz3dEntity* QzCollisionManager::RayIntersection(WyVector& start, WyVector& end, WyIntersectionDesc* desc) {
    EntityOctreeSource source;
    OctreeHit hit;
    Qz3dEntity* e = EntityOf(octree_->RayIntersection(start, end, source, hit));
    // Distance is written on a miss too, from whatever the hit record holds; Face, Point and
    // Normal keep the caller's values unless an entity was found.
    if (desc) {
        desc->Distance = hit.distance;
        if (e) {
            desc->Face = hit.face;
            desc->Point = hit.point;
            desc->Normal = hit.normal;
        }
    }
    return e;
}

// ---------------------------------------------------------------- between queries

int QzCollisionManager::ObstacleBetween(WyVector& from, WyVector& to, float width, float height) {
    // Works in two stages: the world box around the segment picks obstacles from the sets, then a
    // box aligned with the segment is tested against each one's own box. Returns 1 at the first
    // overlap, so the order of ids does not affect the result.
    ProfileScope profile(CollisionTime);
    EntityBoxes boxes;
    sets_->Sweep(boxes);
    const std::vector<QZ_ID> ids = sets_->InBox(QzCollisionQueries::BetweenQueryBox(from, to, width, height));
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_SEGMENT);
    WyMatrix frame, inverseFrame;
    WyBbox segment;
    QzCollisionQueries::BetweenSegmentBox(from, to, width, height, frame, inverseFrame, segment);
    for (QZ_ID id : ids) {
        Qz3dEntity* e = EntityOf(id);
        if (!e) continue;
        // The entity's own local box is used here, without its children, and is tested in its own
        // frame so that its rotation counts.
        const WyBbox local = Box(e, 0, 1);
        if (local.BboxOverlap(World(e), InverseWorld(e), segment, frame)) return 1;
    }
    return 0;
}

Qz3dEntity* QzCollisionManager::ObstacleBetween(Qz3dEntity* a, Qz3dEntity* b, unsigned long) {
    ProfileScope profile(CollisionTime);
    EntityBoxes boxes;
    sets_->Sweep(boxes);
    if (a && b) (void)sets_->InUnionBox(Box(a, 0, 0), Box(b, 0, 0));
    return nullptr;
}

// ---------------------------------------------------------------- octree

namespace {

// Packs four floats in the order red, green, blue, alpha into one word with alpha on top. Values
// are clamped to 0..1 and rounded: {1, 0.5, 0, 1} gives 255, 128, 0, 255, that is 0xFFFF8000.
std::uint32_t Argb(const float c[4]) {
    auto byte = [](float v) {
        if (v < 0) v = 0;
        if (v > 1) v = 1;
        return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
    };
    return (byte(c[3]) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

void DrawLines(WyDevice* device, int type, const WyVector* points, int count, std::uint32_t colour) {
    // Each vertex needs its own colour entry, so the single colour is repeated count times. The
    // vector must stay alive until the draw call below is done, as data holds only a pointer to
    // it.
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(count), colour);
    WyDrawPrimitiveData data{};
    data.VertexCount = count;
    data.Transform = 1;
    data.Positions = points;
    data.PositionStride = sizeof(WyVector);
    data.Colors = colours.data();
    data.ColorStride = sizeof(std::uint32_t);
    QzRenderCall(&Wy3DFunctionTable::WyDevice_DrawPrimitive, device, type, nullptr, 0, &data);
}

}  // namespace

// Post-render callback; the argument is the octree pointer that CreateOctree registered. The
// octree is built from world-space faces and bounds, so the cubes are drawn with an identity
// matrix.
void QzCollisionManager::DrawOctree(WyDevice* device, WyScene*, void* argument) {
    auto* octree = static_cast<CollisionOctree*>(argument);
    if (!octree || !device) return;
    QzRenderCall(&Wy3DFunctionTable::WyDevice_SetState, device, 1, 0);
    WyMatrix identity;
    QzRenderCall(&Wy3DFunctionTable::WyDevice_SetTransformationMatrix, device, 1, &identity);
    for (const OctreeWireCube& cube : octree->DebugCubes()) {
        const std::uint32_t colour = Argb(cube.colour);
        DrawLines(device, WYPT_LINESTRIP, cube.strip, 10, colour);
        for (const auto& edge : cube.edges) DrawLines(device, WYPT_LINELIST, edge, 2, colour);
    }
}

// Rebuilds the octree from the meshes of the 3D objects and returns its face count. The parameters
// are set before Build runs. The face positions handed over are those of this moment, so objects
// that move later need another call for the cells to follow.
int QzCollisionManager::CreateOctree(int maxFacesPerCell, float minCellSize) {
    octree_->SetParameters(maxFacesPerCell, minCellSize);
    const int count = QzGetObjectsCountByClassID(QZCID_3DOBJECT);
    const QZ_ID* list = QzGetObjectsListByClassID(QZCID_3DOBJECT);
    // The IDs are copied so that both loops below walk the same set. A null list or a count of
    // zero or less gives an empty vector.
    std::vector<QZ_ID> ids(list ? list : nullptr, list ? list + (count > 0 ? count : 0) : nullptr);
    WyBbox bounds;
    bounds.Reset();
    for (QZ_ID id : ids) {
        Qz3dEntity* e = EntityOf(id);
        // Only roots are measured, because their hierarchical box already takes in their children.
        if (!e || e->GetParent()) continue;
        WyBbox box;
        box.Reset();
        e->GetHierarchicalBox(&box, 0);
        bounds.Merge(box);
    }
    std::vector<OctreeFaceInput> faces;
    for (QZ_ID id : ids) {
        Qz3dEntity* e = EntityOf(id);
        QzMesh* mesh = e ? e->GetCurrentMesh() : nullptr;
        if (!mesh) continue;
        const QzCollisionMesh view = MeshView(mesh);
        for (int f = 0; f < view.faceCount; ++f) {
            // Invalid faces are left out, but in.face keeps the mesh's own numbering: if face 1 is
            // skipped, the next entry still says 2, and a hit can be traced back to the mesh.
            if (!view.FaceValid(f)) continue;
            OctreeFaceInput in;
            in.entity = e->GetID();
            in.mesh = mesh->GetID();
            in.face = f;
            const std::uint16_t* idx = view.FaceIndices(f);
            // Corners go through the full transform while the normal below uses the vector one,
            // which leaves out the translation. A mesh shared by two entities is therefore added
            // twice, once in each place.
            for (int k = 0; k < 3; ++k) e->Transform(&in.v[k], &view.Vertex(idx[k]));
            const WyVector n = view.FaceNormal(f);
            e->TransformVector(&in.normal, &n);
            faces.push_back(in);
        }
    }
    octree_->Build(bounds, faces);
    // Drawing is optional: without a render manager the octree is still built and usable for ray
    // queries. The callbacks hold the raw octree pointer, so it must stay valid while they are
    // registered.
    if (QzRenderManager* rm = QzGetRenderManager()) {
        for (int i = 0; i < rm->GetRenderContextCount(); ++i)
            if (QzRenderContext* rc = rm->GetRenderContext(i)) {
                // Added once per context however often the octree is rebuilt.
                rc->RemovePostRenderCallBack(DrawOctree, octree_.get());
                rc->AddPostRenderCallBack(DrawOctree, octree_.get());
            }
    }
    return octree_->FaceCount();
}

int QzCollisionManager::GetOctreeSize(int* cellCount, int* faceReferenceCount) {
    return octree_->GetOctreeSize(cellCount, faceReferenceCount);
}
