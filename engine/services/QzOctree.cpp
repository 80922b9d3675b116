// Face octree for segment queries.
#include <cmath>
#include <functional>

#include "Qz2/QzCollisionOctree.h"

// Bounds are inclusive, so a point on a shared face lies in both neighbours, and Locate then stays
// in the cell it started from.
bool OctreeCell::Contains(const WyVector& p) const {
    for (int k = 0; k < 3; ++k)
        if (p[k] < centre[k] - halfSize || p[k] > centre[k] + halfSize) return false;
    return true;
}

WyBbox OctreeCell::Box() const {
    return WyBbox(WyVector(centre[0] + halfSize, centre[1] + halfSize, centre[2] + halfSize),
                  WyVector(centre[0] - halfSize, centre[1] - halfSize, centre[2] - halfSize));
}

CollisionOctree::CollisionOctree() = default;
CollisionOctree::~CollisionOctree() = default;

// Cells store half their edge length, so the limit is halved to match. RayIntersection also takes
// its step length from it.
void CollisionOctree::SetParameters(int maxFacesPerCell, float minCellSize) {
    maxFaces_ = maxFacesPerCell;
    minHalf_ = minCellSize * 0.5f;
}

// Cells hold raw pointers to the face records, so the tree goes before the records.
void CollisionOctree::Destroy() {
    root_.reset();
    faces_.clear();
}

namespace {
// Gives each axis two bits, one per side of the centre, so that ANDing several codes leaves only
// the sides all points share. A point above in x and below in y and z gives 0x2 | 0x4 | 0x10 =
// 0x16. A point on the plane counts as above, as in Locate.
int OctantCode(const WyVector& v, const float* c) {
    return (v.x >= c[0] ? 0x2 : 0x1) | (v.y >= c[1] ? 0x8 : 0x4) | (v.z >= c[2] ? 0x20 : 0x10);
}
// Bits 0, 1 and 2 of the child index choose the upper side in x, y and z. Insert places the
// centres and Locate picks children by the same rule, so all three must change together.
int ChildCode(int i) { return ((i & 1) ? 0x2 : 0x1) | ((i & 2) ? 0x8 : 0x4) | ((i & 4) ? 0x20 : 0x10); }
}  // namespace

// The root is a cube with the longest extent as its edge, anchored at the minimum corner: bounds
// of 4 by 2 by 1 from the origin give half size 2 and centre (2, 2, 2). The input faces are needed
// only during the call, because splits look up their triangles through building_.
void CollisionOctree::Build(const WyBbox& bounds, const std::vector<OctreeFaceInput>& faces) {
    const WyVector size = bounds.Max - bounds.Min;
    const float s = std::fmax(size.x, std::fmax(size.y, size.z));
    Destroy();
    root_ = std::make_unique<OctreeCell>();
    root_->halfSize = s / 2;
    for (int k = 0; k < 3; ++k) root_->centre[k] = bounds.Min[k] + s / 2;
    building_ = &faces;
    faces_.reserve(faces.size());
    for (const OctreeFaceInput& in : faces) {
        auto rec = std::make_unique<OctreeFace>();
        rec->face = in.face;
        rec->entity = in.entity;
        rec->mesh = in.mesh;
        rec->lastRay = static_cast<std::int32_t>(faces_.size());
        faces_.push_back(std::move(rec));
        Insert(root_.get(), faces_.back().get(), in);
    }
    building_ = nullptr;
    // From now on the field is compared with rayId_, so the build indices must not remain in it.
    for (auto& f : faces_) f->lastRay = 0;
}

// A coarse filter: a child is tried if it shares at least one side common to all three vertices,
// and all eight are tried if there is none. With upper x and lower y in common, six children pass;
// the box test in Insert then rejects those the triangle misses.
void CollisionOctree::Dispatch(OctreeCell* cell, OctreeFace* face, const OctreeFaceInput& tri) {
    const int o =
        OctantCode(tri.v[0], cell->centre) & OctantCode(tri.v[1], cell->centre) & OctantCode(tri.v[2], cell->centre);
    for (int i = 0; i < 8; ++i)
        if (o == 0 || (ChildCode(i) & o)) Insert(&cell->children[i], face, tri);
}

void CollisionOctree::Insert(OctreeCell* cell, OctreeFace* face, const OctreeFaceInput& tri) {
    // The root has no parent and takes every face untested.
    if (cell->parent &&
        !QzCollisionGeometry::TriangleBoxIntersection(cell->Box(), tri.v[0], tri.v[1], tri.v[2], tri.normal))
        return;
    if (!cell->IsLeaf()) {
        Dispatch(cell, face, tri);
        return;
    }
    if (!cell->faces) cell->faces = std::make_unique<std::vector<OctreeFace*>>();
    cell->faces->push_back(face);
    // Splitting needs both too many faces and a cell above the size limit. With a minimum cell
    // size of 1, a cell of half size 0.8 may still split into 0.4, and those children then keep
    // any number of faces. A positive limit also ends the recursion when many faces meet at one
    // point.
    if (static_cast<int>(cell->faces->size()) > maxFaces_ && cell->halfSize > minHalf_) {
        cell->flags &= ~0x1;
        cell->children = std::make_unique<OctreeCell[]>(8);
        const float h = cell->halfSize / 2;
        for (int i = 0; i < 8; ++i) {
            OctreeCell& c = cell->children[i];
            c.halfSize = h;
            c.parent = cell;
            c.centre[0] = cell->centre[0] + ((i & 1) ? h : -h);
            c.centre[1] = cell->centre[1] + ((i & 2) ? h : -h);
            c.centre[2] = cell->centre[2] + ((i & 4) ? h : -h);
        }
        // Moving the list out leaves the inner cell without faces. The children must be complete
        // by now, since Insert tests their boxes.
        auto list = std::move(cell->faces);
        // During the build a record's last-ray field holds the index of its
        // construction triangle.
        for (OctreeFace* f : *list) Dispatch(cell, f, (*building_)[static_cast<std::size_t>(f->lastRay)]);
    }
}

// Climbs from the given cell until one contains the point, then descends to a leaf, which keeps
// short moves cheap. Returns null if the point is outside the root. Bit 0x2 marks cells visited on
// the climb and 0x4 inner cells passed on the way down, for DebugCubes.
OctreeCell* CollisionOctree::Locate(OctreeCell* from, const WyVector& p) {
    OctreeCell* cell = from;
    cell->flags |= 0x2;
    while (cell && !cell->Contains(p)) {
        cell = cell->parent;
        if (cell) cell->flags |= 0x2;
    }
    if (!cell) return nullptr;
    while (!cell->IsLeaf()) {
        cell->flags |= 0x4;
        const int i =
            (p.z >= cell->centre[2] ? 4 : 0) + (p.y >= cell->centre[1] ? 2 : 0) + (p.x >= cell->centre[0] ? 1 : 0);
        cell = &cell->children[i];
    }
    return cell;
}

// Returns the entity of the closest hit among this leaf's untested faces, or 0 if none beats
// hit.distance, which carries over between leaves.
QZ_ID CollisionOctree::TestLeaf(OctreeCell* leaf, const WyVector& start, const WyVector& end, OctreeQuerySource& source,
                                OctreeHit& hit) {
    if (!leaf->faces) return 0;
    QZ_ID answer = 0;
    // Without haveObject, a first face with entity and mesh both 0 would match the initial values
    // and skip Resolve.
    bool haveObject = false, resolved = false;
    QZ_ID curEntity = 0, curMesh = 0;
    WyVector ls, le;
    QzCollisionMesh view;
    for (OctreeFace* f : *leaf->faces) {
        // A face may sit in several leaves; the ray id keeps it from being tested twice in one
        // query. Faces whose object did not resolve are not stamped, so a later leaf tries them
        // again.
        if (f->lastRay == rayId_) continue;
        if (!haveObject || f->entity != curEntity || f->mesh != curMesh) {
            haveObject = true;
            curEntity = f->entity;
            curMesh = f->mesh;
            resolved = source.Resolve(f->entity, f->mesh, start, end, ls, le, view);
        }
        if (!resolved) continue;
        f->lastRay = rayId_;
        if (f->face < 0 || f->face >= view.faceCount || !view.FaceValid(f->face) || view.lineMode) continue;
        const std::uint16_t* idx = view.FaceIndices(f->face);
        const WyVector n = view.FaceNormal(f->face);
        WyVector p;
        float t;
        if (QzCollisionGeometry::RayFaceIntersection(ls, le, view.Vertex(idx[0]), view.Vertex(idx[1]),
                                                     view.Vertex(idx[2]), n, p, t) &&
            t < hit.distance) {
            hit.distance = t;
            hit.face = f->face;
            hit.point = p;
            hit.normal = n;
            answer = f->entity;
        }
    }
    return answer;
}

// Walks the segment from leaf to leaf and returns at the first leaf that yields a hit, with 0
// meaning none. It writes cell flags, face stamps and rayId_, so queries on one tree must not
// overlap.
QZ_ID CollisionOctree::RayIntersection(const WyVector& start, const WyVector& end, OctreeQuerySource& source,
                                       OctreeHit& hit) {
    if (!root_) return 0;
    auto locate = [this, &source](OctreeCell* from, const WyVector& p) {
        source.ProfileBegin(1);
        OctreeCell* c = Locate(from, p);
        source.ProfileEnd(1);
        return c;
    };
    auto test = [&](OctreeCell* leaf) {
        source.ProfileBegin(0);
        const QZ_ID a = TestLeaf(leaf, start, end, source, hit);
        source.ProfileEnd(0);
        return a;
    };
    source.ProfileBegin(3);
    // Keeps only the leaf bit, so the visit marks describe the latest query alone.
    std::function<void(OctreeCell*)> clear = [&clear](OctreeCell* c) {
        c->flags &= 0x1;
        if (!c->IsLeaf())
            for (int i = 0; i < 8; ++i) clear(&c->children[i]);
    };
    clear(root_.get());
    source.ProfileEnd(3);
    source.ProfileBegin(2);
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_SEGMENT);
    // A new id makes all faces count as untested without touching their records.
    ++rayId_;
    const WyVector D = end - start;
    const float L = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
    const float minCell = 2 * minHalf_;
    hit.distance = 10000000.0f;
    source.ProfileEnd(2);

    OctreeCell* leaf = locate(root_.get(), start);
    if (leaf) {
        if (QZ_ID a = test(leaf)) return a;
    }
    if (L > 0 && minCell > 0) {
        const WyVector d = D * (minCell / L);
        // The start and end points are tested apart from the loop. With L = 10 and minCell = 3
        // this gives 2 steps, at 3 and 6 along the segment; below twice minCell there are none.
        const int steps = static_cast<int>(L / minCell) - 1;
        WyVector p = start;
        for (int i = 0; i < steps; ++i) {
            p += d;
            OctreeCell* next = locate(leaf ? leaf : root_.get(), p);
            // While the start lies outside the root, both are null and the walk goes on until it
            // enters. Leaving the root after being inside ends the query, as a straight segment
            // cannot re-enter a cube.
            if (next != leaf) {
                if (!next) return 0;
                if (QZ_ID a = test(next)) return a;
                leaf = next;
            }
        }
    }
    OctreeCell* last = locate(root_.get(), end);
    if (last && last != leaf) return test(last);
    return 0;
}

// Adds to the caller's counters without resetting them, and either pointer may be null. A face is
// counted once per leaf holding it. A split root whose leaves hold 3, 1 and six times no faces
// gives 36 + 132 + 76 + 216 = 460 bytes, by fixed figures per cell and reference.
int CollisionOctree::GetOctreeSize(int* cellCount, int* refCount) const {
    if (!root_) return 0;
    int bytes = 0;
    std::function<void(const OctreeCell*)> walk = [&](const OctreeCell* c) {
        if (cellCount) ++*cellCount;
        if (c->IsLeaf()) {
            if (c->faces) {
                const int n = static_cast<int>(c->faces->size());
                if (refCount) *refCount += n;
                bytes += 48 + 28 * n;
            } else {
                bytes += 36;
            }
        } else {
            bytes += 36;
            for (int i = 0; i < 8; ++i) walk(&c->children[i]);
        }
    };
    walk(root_.get());
    return bytes;
}

std::vector<OctreeWireCube> CollisionOctree::DebugCubes() const {
    std::vector<OctreeWireCube> out;
    if (!root_) return out;
    auto cube = [&out](const OctreeCell* c, float r, float g, float b) {
        OctreeWireCube w;
        const float h = c->halfSize;
        auto corner = [&](int x, int y, int z) {
            return WyVector(c->centre[0] + (x ? h : -h), c->centre[1] + (y ? h : -h), c->centre[2] + (z ? h : -h));
        };
        const WyVector b0 = corner(0, 0, 0), b1 = corner(1, 0, 0), b2 = corner(1, 0, 1), b3 = corner(0, 0, 1);
        const WyVector t0 = corner(0, 1, 0), t1 = corner(1, 1, 0), t2 = corner(1, 1, 1), t3 = corner(0, 1, 1);
        // The strip covers nine of the twelve edges: the bottom loop, one upright and the top
        // loop. The three remaining uprights go into edges.
        const WyVector strip[10] = {b0, b1, b2, b3, b0, t0, t1, t2, t3, t0};
        for (int i = 0; i < 10; ++i) w.strip[i] = strip[i];
        w.edges[0][0] = b1;
        w.edges[0][1] = t1;
        w.edges[1][0] = b2;
        w.edges[1][1] = t2;
        w.edges[2][0] = b3;
        w.edges[2][1] = t3;
        w.colour[0] = r;
        w.colour[1] = g;
        w.colour[2] = b;
        w.colour[3] = 1.0f;
        out.push_back(w);
    };
    std::function<void(const OctreeCell*)> walk = [&](const OctreeCell* c) {
        if (c == root_.get()) {
            cube(c, 0.2f, 0.2f, 1.0f);
        } else if (c->flags & 0x6) {
            // Red means climbed through, green descended through, and yellow both. Unmarked cells
            // are not drawn, but their children are still visited.
            cube(c, (c->flags & 0x2) ? 1.0f : 0.2f, (c->flags & 0x4) ? 1.0f : 0.2f, 0.2f);
        }
        if (!c->IsLeaf())
            for (int i = 0; i < 8; ++i) walk(&c->children[i]);
    };
    walk(root_.get());
    return out;
}
