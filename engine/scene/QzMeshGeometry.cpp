// Mesh geometry: face and vertex normals, whole-mesh transforms, flat
// faces, bounds and the triangle collision model.
#include <cmath>
#include <new>
#include <vector>

#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderFunctions.h"
#include "WyMatrix.h"
#include "Wy3D/Wy3DRecords.h"
#include "ZelkCollision.h"
#include "scene/QzMeshRender.h"

using namespace qzmesh;

namespace {

// Takes the cross product of the edges from the first corner to the second and third, then scales
// it to length 1. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping the last two gives
// (0,0,-1), so winding decides the side. Callers must check the indices with FaceInRange first, as
// they are followed here without a test.
WyVector FaceNormal(const WyFace& f, const WyVector* positions, std::uint32_t stride) {
    const WyVector& p0 = *At<const WyVector>(positions, stride, f.V[0]);
    const WyVector& p1 = *At<const WyVector>(positions, stride, f.V[1]);
    const WyVector& p2 = *At<const WyVector>(positions, stride, f.V[2]);
    float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    WyVector n(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return WyVector(n.x * k, n.y * k, n.z * k);
}

// Faces whose indices all lie below the vertex count (the render engine
// holds counts and indices separately; a stale index must not be followed).
bool FaceInRange(const WyFace& f, int vertexCount) {
    // Indices are unsigned, so the upper bound is enough. With 4 vertices, index 3 passes and 4
    // fails.
    return f.V[0] < vertexCount && f.V[1] < vertexCount && f.V[2] < vertexCount;
}

}  // namespace

// Writes the Normal of each face and leaves the vertex normals alone. A face with an index out of
// range keeps the normal it had.
void QzMesh::BuildFaceNormals() {
    int vc = GetVertexCount(), fc = GetFaceCount();
    std::uint32_t ps = 0;
    WyFace* faces = GetFacesPtr();
    WyVector* pos = GetPositionsPtr(&ps);
    if (vc < 1 || fc < 1 || !faces || !pos) return;
    for (int i = 0; i < fc; ++i)
        if (FaceInRange(faces[i], vc)) faces[i].Normal = FaceNormal(faces[i], pos, ps);
}

// Gives each vertex the normalised sum of the unit normals of its faces, so a small face counts as
// much as a large one. A vertex shared by faces pointing along (0,0,1) and (1,0,0) sums to (1,0,1)
// and ends near (0.707, 0, 0.707).
void QzMesh::BuildNormals() {
    // The normals of a prelit mesh share their place with the vertex
    // colours: writing them would overwrite the colours.
    if (GetLitMode() == WYMESH_PRELITMODE) {
        // Face normals live in the face records, away from the vertex colours, so they can still
        // be refreshed.
        BuildFaceNormals();
        return;
    }
    int vc = GetVertexCount(), fc = GetFaceCount();
    std::uint32_t ps = 0, ns = 0;
    WyFace* faces = GetFacesPtr();
    WyVector* pos = GetPositionsPtr(&ps);
    WyVector* nor = GetNormalsPtr(&ns);
    if (vc < 1 || fc < 1 || !faces || !pos || !nor) return;
    // Comes after the guards, so a mesh lacking faces, positions or normals returns without being
    // marked as changed.
    NormalChanged();
    // Equal strides select a single loop that computes each face normal and adds it to the corners
    // at once. Otherwise the face normals are finished first and summed in a second loop. A change
    // to the summing has to be made in both branches.
    if (ns == ps) {
        // The array itself holds the running sums, so old normals left in it would leak into the
        // result.
        for (int v = 0; v < vc; ++v) *At<WyVector>(nor, ns, v) = WyVector(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < fc; ++i) {
            WyFace& f = faces[i];
            if (!FaceInRange(f, vc)) continue;
            f.Normal = FaceNormal(f, pos, ps);
            for (int k = 0; k < 3; ++k) {
                WyVector& n = *At<WyVector>(nor, ns, f.V[k]);
                n.x += f.Normal.x;
                n.y += f.Normal.y;
                n.z += f.Normal.z;
            }
        }
        for (int v = 0; v < vc; ++v) {
            WyVector& n = *At<WyVector>(nor, ns, v);
            float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            n.x *= k;
            n.y *= k;
            n.z *= k;
        }
        return;
    }
    // Must come before the summing loop, which reads the normals stored in the faces.
    BuildFaceNormals();
    for (int v = 0; v < vc; ++v) *At<WyVector>(nor, ns, v) = WyVector(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < fc; ++i) {
        const WyFace& f = faces[i];
        if (!FaceInRange(f, vc)) continue;
        for (int k = 0; k < 3; ++k) {
            WyVector& n = *At<WyVector>(nor, ns, f.V[k]);
            n.x += f.Normal.x;
            n.y += f.Normal.y;
            n.z += f.Normal.z;
        }
    }
    // Lengths are brought to 1 only after all faces are added. Doing so along the way would give
    // later faces more weight.
    for (int v = 0; v < vc; ++v) At<WyVector>(nor, ns, v)->Normalize();
}

// Unpacks the vector for the overload below. A null scale leaves the mesh unchanged.
void QzMesh::ScaleVertices(const WyVector* scale, const WyVector* pivot) {
    if (!scale) return;
    ScaleVertices(scale->x, scale->y, scale->z, pivot);
}

// Scales each position's offset from the pivot, or from the local origin when there is none. With
// pivot x 2 and factor 2, x = 5 becomes 2 + 3 * 2 = 8; without a pivot it becomes 10.
void QzMesh::ScaleVertices(float sx, float sy, float sz, const WyVector* pivot) {
    int vc = GetVertexCount();
    std::uint32_t ps = 0;
    WyVector* pos = GetPositionsPtr(&ps);
    if (vc < 1 || !pos) return;
    for (int v = 0; v < vc; ++v) {
        WyVector& p = *At<WyVector>(pos, ps, v);
        if (pivot) {
            p.x = pivot->x + (p.x - pivot->x) * sx;
            p.y = pivot->y + (p.y - pivot->y) * sy;
            p.z = pivot->z + (p.z - pivot->z) * sz;
        } else {
            p.x *= sx;
            p.y *= sy;
            p.z *= sz;
        }
    }
    // Called once after the whole loop, and not at all when the guard returned early.
    VertexMove();
}

void QzMesh::RotateVertices(const WyVector* axis, float angle) {
    int vc = GetVertexCount();
    std::uint32_t ps = 0;
    WyVector* pos = GetPositionsPtr(&ps);
    if (vc < 1 || !pos || !axis) return;
    WyMatrix m;
    // The matrix is the same for every vertex, so it is built once. There is no pivot: the turn is
    // about the local origin.
    Wy3DMatrixFromRotation(&m, axis, angle);
    for (int v = 0; v < vc; ++v) {
        WyVector& p = *At<WyVector>(pos, ps, v);
        // The copy keeps source and destination apart, so no component is overwritten while it is
        // still needed.
        WyVector in = p;
        Wy3DRotateVector(&p, &m, &in);
    }
    VertexMove();
}

// A null vector or an empty mesh returns before VertexMove, so no movement is reported for it.
void QzMesh::TranslateVertices(const WyVector* t) {
    int vc = GetVertexCount();
    std::uint32_t ps = 0;
    WyVector* pos = GetPositionsPtr(&ps);
    if (vc < 1 || !pos || !t) return;
    for (int v = 0; v < vc; ++v) {
        WyVector& p = *At<WyVector>(pos, ps, v);
        p.x += t->x;
        p.y += t->y;
        p.z += t->z;
    }
    VertexMove();
}

// Returns 0 without a render mesh. GeometryChanged runs only when the engine's call returned
// nonzero.
int QzMesh::DeleteIsolatedVertices() {
    const int r = mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_DeleteIsolatedVertices, mesh_) : 0;
    if (r) GeometryChanged();
    return r;
}

// Gives every face three vertices of its own: it maps new vertices to old, copies the old data
// out, resizes, renumbers the faces and writes the data back. A quad of faces (0,1,2) and (0,2,3)
// has the map 0,1,2,0,2,3, goes from 4 to 6 vertices, and its faces become (0,1,2) and (3,4,5).
void QzMesh::DissociateAllFaces() {
    WyFace* faces = GetFacesPtr();
    if (!faces) return;
    const int fc = GetFaceCount();
    const int oldCount = GetVertexCount();
    const int channels = GetChannelCount();
    const int n = 3 * fc;
    // The limit works out at 21845 faces, or 65535 vertices. A larger mesh is left as it was.
    if (n > 65536) return;  // indices are 16-bit
    const bool lit = GetLitMode() == WYMESH_LITMODE_LIT;

    std::vector<int> map(static_cast<std::size_t>(n));
    for (int f = 0; f < fc; ++f)
        for (int k = 0; k < 3; ++k) {
            int old = faces[f].V[k];
            // A stale index falls back to vertex 0, so the copying below stays inside the old
            // arrays.
            map[3 * f + k] = old < oldCount ? old : 0;
        }

    // Take every old vertex's data before the arrays are resized.
    struct Taken {
        WyVector position, normal;
        std::uint32_t color = 0, specular = 0;
        float u = 0.0f, v = 0.0f;
    };
    // Indexed by new vertex, so a shared old vertex is copied once for each corner using it.
    std::vector<Taken> taken(static_cast<std::size_t>(n));
    // Each channel has a block of n pairs, and the pair for vertex i of channel c starts at (c * n
    // + i) * 2. With n = 6, channel 1 and vertex 2 start at element 16.
    std::vector<float> channelUV(static_cast<std::size_t>(n) * 2 * static_cast<std::size_t>(channels));
    std::vector<float> weights(weights_ ? static_cast<std::size_t>(n) : 0);
    // With no old vertices even the fallback index 0 has nothing behind it, so nothing is read.
    for (int i = 0; i < n && oldCount > 0; ++i) {
        int o = map[i];
        Taken& t = taken[i];
        GetVertexPosition(o, &t.position);
        GetVertexNormal(o, &t.normal);
        t.color = GetVertexColor(o);
        t.specular = GetVertexSpecularColor(o);
        GetVertexTextureCoordinates(o, &t.u, &t.v, -1);
        for (int c = 0; c < channels; ++c)
            GetVertexTextureCoordinates(o, &channelUV[(static_cast<std::size_t>(c) * n + i) * 2],
                                        &channelUV[(static_cast<std::size_t>(c) * n + i) * 2 + 1], c);
        if (weights_) weights[i] = GetVertexWeight(o);
    }

    SetVertexCount(n);
    // Fetched again because the resize may have moved the engine's arrays. The vertex pointers
    // below are taken after it for the same reason.
    faces = GetFacesPtr();
    for (int f = 0; faces && f < fc; ++f)
        for (int k = 0; k < 3; ++k) faces[f].V[k] = static_cast<std::uint16_t>(3 * f + k);

    std::uint32_t ps = 0, ns = 0, cs = 0, ss = 0, ts = 0;
    WyVector* pos = GetPositionsPtr(&ps);
    WyVector* nor = lit ? GetNormalsPtr(&ns) : nullptr;  // a prelit mesh's normals overlap its colours
    std::uint32_t* col = GetColorsPtr(&cs);
    std::uint32_t* spe = GetSpecularColorsPtr(&ss);
    float* uv = GetTextureCoordinatesPtr(&ts, -1);
    for (int i = 0; i < n; ++i) {
        const Taken& t = taken[i];
        if (pos) *At<WyVector>(pos, ps, i) = t.position;
        if (nor) *At<WyVector>(nor, ns, i) = t.normal;
        if (col) *At<std::uint32_t>(col, cs, i) = t.color;
        if (spe) *At<std::uint32_t>(spe, ss, i) = t.specular;
        if (uv) {
            At<float>(uv, ts, i)[0] = t.u;
            At<float>(uv, ts, i)[1] = t.v;
        }
    }
    for (int c = 0; c < channels; ++c) {
        std::uint32_t cts = 0;
        float* cuv = GetTextureCoordinatesPtr(&cts, c);
        for (int i = 0; cuv && i < n; ++i) {
            At<float>(cuv, cts, i)[0] = channelUV[(static_cast<std::size_t>(c) * n + i) * 2];
            At<float>(cuv, cts, i)[1] = channelUV[(static_cast<std::size_t>(c) * n + i) * 2 + 1];
        }
    }
    // Bounded twice: the local copy holds n values, while the member array holds weightCount_,
    // which may be fewer.
    for (int i = 0; weights_ && i < n && i < weightCount_; ++i) weights_[i] = weights[i];
    UnOptimize();
}

// Returns 0 when there is no render mesh or no box to fill. GetRadius and GetBaryCenter take 0 as
// failure and fall back to zero values.
int QzMesh::GetLocalBox(WyBbox* box) {
    return mesh_ && box ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetLocalBox, mesh_, box) : 0;
}

// Half the box's diagonal, the distance from its centre to a corner. A 2 by 2 by 1 box has
// diagonal 3 and radius 1.5. The sphere encloses the box and may be larger than the vertices need.
float QzMesh::GetRadius() {
    WyBbox box;
    if (!GetLocalBox(&box)) return 0.0f;
    return Magnitude(box.Max - box.Min) * 0.5f;
}

// This is the middle of the bounding box, not an average of the vertices: a box from x = 0 to 10
// gives 5 wherever the vertices crowd.
void QzMesh::GetBaryCenter(WyVector* center) {
    if (!center) return;
    WyBbox box;
    if (!GetLocalBox(&box)) {
        *center = WyVector(0.0f, 0.0f, 0.0f);
        return;
    }
    *center = (box.Max + box.Min) * 0.5f;
}

// Discards the previous model first, then feeds in the triangles between BeginModel and EndModel.
// A mesh without faces or positions still goes through both calls, with no triangle added.
int QzMesh::BuildCollisionModel() {
    DiscardCollisionModel();
    collision_ = new (std::nothrow) zcoll::Model;
    if (!collision_) return QZERR_OUTOFMEMORY;
    collision_->BeginModel();
    int vc = GetVertexCount(), fc = GetFaceCount();
    std::uint32_t ps = 0;
    WyFace* faces = GetFacesPtr();
    WyVector* pos = GetPositionsPtr(&ps);
    for (int i = 0; faces && pos && i < fc; ++i) {
        if (!FaceInRange(faces[i], vc)) continue;
        const WyVector* p[3];
        for (int k = 0; k < 3; ++k) p[k] = At<const WyVector>(pos, ps, faces[i].V[k]);
        const float a[3] = {p[0]->x, p[0]->y, p[0]->z};
        const float b[3] = {p[1]->x, p[1]->y, p[1]->z};
        const float c[3] = {p[2]->x, p[2]->y, p[2]->z};
        // The face's own index goes in as the triangle's number, so skipped faces do not shift the
        // rest: if face 1 is out of range, faces 0 and 2 keep the numbers 0 and 2.
        collision_->AddTri(a, b, c, i);
    }
    return collision_->EndModel();
}
