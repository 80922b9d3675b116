#include "UIK3DHelperBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderFunctions.h"
#include "WyVector.h"
#include "layout3d/UIK3DRecords.h"

namespace {

// Face indices are 16 bits wide: a batch mesh holds at most this many vertices.
constexpr int kMaxBatchVertices = 65536;
// Screen extents before a corner widens them (as the render engine starts).
constexpr int kNoExtent = 1000000;
constexpr const char* kBatchName = "ZELK_Helper Batch";

QzMesh* MeshOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_MESH) ? static_cast<QzMesh*>(o) : nullptr;
}

// A batch mesh of ours still: the engine gives a deleted object's id to
// the next one made, which must never be written over nor deleted here.
QzMesh* PartOf(QZ_ID id) {
    QzMesh* m = MeshOf(id);
    const bool ours = m && (m->GetBeObjectFlags() & kInterfaceObjectFlag) && m->GetName() &&
                      std::strcmp(m->GetName(), kBatchName) == 0;
    return ours ? m : nullptr;
}

WyVector Corner(const WyBbox& b, int i) {
    return WyVector(i & 1 ? b.Max.x : b.Min.x, i & 2 ? b.Max.y : b.Min.y, i & 4 ? b.Max.z : b.Min.z);
}

// p x m with w, in the render engine's order of operations (the same
// rounding, so that a box is kept or dropped and placed as it would be).
void Transform4(float r[4], const WyVector& p, const WyMatrix& m) {
    for (int j = 0; j < 4; ++j) r[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
}

// The sides of the frustum a point lies beyond, one bit each.
std::uint32_t Outside(const float c[4]) {
    const float w = c[3];
    std::uint32_t code = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (c[axis] < -w) code |= 1u << (2 * axis);
        if (c[axis] > w) code |= 2u << (2 * axis);
    }
    return code;
}

// A model-view matrix (the engine's axes) times the driver's projection:
// the matrix from the model's coordinates to the driver's clip space, its
// y and z turned round as the driver's axes have them.
WyMatrix ClipSpace(WyMatrix modelView, const WyMatrix& projection) {
    for (auto& row : modelView.m) {
        row[1] = -row[1];
        row[2] = -row[2];
    }
    WyMatrix combined;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            combined.m[i][j] = modelView.m[i][0] * projection.m[0][j] + modelView.m[i][1] * projection.m[1][j] +
                               modelView.m[i][2] * projection.m[2][j] + modelView.m[i][3] * projection.m[3][j];
    return combined;
}

// A point this close to the camera's plane, or behind it, has no place on
// the screen to speak of.
constexpr float kNearestW = 1e-6f;

WyVector Unit(const WyVector& v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return m > 0 ? v * (1.0f / m) : v;
}

template <class T>
T* At(void* base, std::uint32_t stride, int i) {
    return reinterpret_cast<T*>(static_cast<std::uint8_t*>(base) + static_cast<size_t>(stride) * i);
}

// The arrays of a mesh as the drawing reads them: positions, normals for a
// lit mesh, colours for a prelit one, the default texture coordinates.
struct Arrays {
    explicit Arrays(QzMesh* m) {
        prelit = m->GetLitMode() == WYMESH_PRELITMODE;
        positions = m->GetPositionsPtr(&positionStride);
        normals = prelit ? nullptr : m->GetNormalsPtr(&normalStride);
        colours = prelit ? m->GetColorsPtr(&colourStride) : nullptr;
        uv = m->GetTextureCoordinatesPtr(&uvStride);
        faces = m->GetFacesPtr();
    }
    bool prelit = false;
    void* positions = nullptr;
    void* normals = nullptr;
    void* colours = nullptr;
    void* uv = nullptr;
    WyFace* faces = nullptr;
    std::uint32_t positionStride = 0, normalStride = 0, colourStride = 0, uvStride = 0;
};

// One instance's vertices: placed, normals turned (and kept of unit length
// under a scale), colours and texture coordinates as they are.
void CopyVertices(const Arrays& from, const Arrays& to, const WyMatrix& world, int count, int base) {
    for (int v = 0; v < count; ++v) {
        const int o = base + v;
        Wy3DMultiplyMatrixVector(At<WyVector>(to.positions, to.positionStride, o), &world,
                                 At<WyVector>(from.positions, from.positionStride, v));
        if (from.normals && to.normals) {
            WyVector n;
            Wy3DRotateVector(&n, &world, At<WyVector>(from.normals, from.normalStride, v));
            *At<WyVector>(to.normals, to.normalStride, o) = Unit(n);
        }
        if (from.colours && to.colours)
            *At<std::uint32_t>(to.colours, to.colourStride, o) = *At<std::uint32_t>(from.colours, from.colourStride, v);
        if (from.uv && to.uv) std::memcpy(At<float>(to.uv, to.uvStride, o), At<float>(from.uv, from.uvStride, v), 8);
    }
}

// Whether the matrix turns space inside out (as the render engine decides
// it for the world matrix it is given).
bool Mirrors(const WyMatrix& m) { return DotProduct(CrossProduct(m.GetRow(0), m.GetRow(1)), m.GetRow(2)) < 0.0f; }

// Drawn one by one, a mirrored helper had the render engine swap its
// front faces; placed in world coordinates its faces turn the other way,
// so their first two corners are swapped instead (the last, whose colour a
// flat face shows, stays last).
void CopyFaces(const Arrays& from, const WyMatrix& world, int count, int vertexBase, WyFace* to) {
    const bool mirrored = Mirrors(world);
    for (int f = 0; f < count; ++f) {
        WyFace face = from.faces[f];
        for (std::uint16_t& v : face.V) v = static_cast<std::uint16_t>(v + vertexBase);
        if (mirrored) std::swap(face.V[0], face.V[1]);
        WyVector n;
        Wy3DRotateVector(&n, &world, &from.faces[f].Normal);
        face.Normal = Unit(n);
        to[f] = face;
    }
}

// The batch mesh takes the template's flags (lit or prelit first, which
// decides where its arrays lie), then its vertex count and the instances'
// vertices; every face of the instances goes to `faces`, for Cull.
void Fill(QzMesh* out, QzMesh* mesh, const Arrays& from, const WyMatrix* worlds, int instances,
          std::vector<WyFace>* faces) {
    const int vertices = mesh->GetVertexCount(), perInstance = mesh->GetFaceCount();
    out->SetFlags(mesh->GetFlags());
    if (out->GetVertexCount() != instances * vertices) out->SetVertexCount(instances * vertices);
    faces->clear();
    const Arrays to(out);
    if (!to.positions) return;
    faces->resize(static_cast<size_t>(instances) * static_cast<size_t>(perInstance));
    for (int i = 0; i < instances; ++i) {
        CopyVertices(from, to, worlds[i], vertices, i * vertices);
        CopyFaces(from, worlds[i], perInstance, i * vertices, faces->data() + static_cast<size_t>(i) * perInstance);
    }
    out->VertexMove();
    out->NormalChanged();
    out->ColorChanged();
    out->UVChanged();
}

// How far from edge-on a face must turn away before it is left out: the
// render engine culls on the screen with its own rounding, so a face
// nearly edge-on is handed to it to decide.
constexpr float kEdgeOn = 1e-3f;

// The library's products, inline for the loops over every face.
inline float Dot(const WyVector& a, const WyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline WyVector Cross(const WyVector& a, const WyVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Whether the face turns clearly away from the viewer: its corners wind
// the other way on the screen, and the render engine would cull it.
bool FacesAway(const WyFace& f, const Arrays& a, const HelperViewer& viewer) {
    const WyVector p0 = *At<WyVector>(a.positions, a.positionStride, f.V[0]);
    const WyVector p1 = *At<WyVector>(a.positions, a.positionStride, f.V[1]);
    const WyVector p2 = *At<WyVector>(a.positions, a.positionStride, f.V[2]);
    const WyVector n = Cross(p1 - p0, p2 - p0);
    const WyVector toViewer = viewer.perspective ? viewer.eye - p0 : -viewer.forward;
    // dot < -kEdgeOn |n| |toViewer|, squared: no root for each face.
    const float dot = Dot(n, toViewer);
    return dot < 0 && dot * dot > kEdgeOn * kEdgeOn * Dot(n, n) * Dot(toViewer, toViewer);
}

// How far short of a pixel's centre a face's screen box must stop before
// the face is left out: the driver places corners on its own grid of a
// 256th of a pixel and computes them with its own rounding.
constexpr float kCentreMargin = 1.0f / 16;

// Whether the run [lo, hi] of screen coordinates holds the centre (at half
// a pixel) of a pixel between the view's edges `from` and `to`, the margin
// allowed on both sides: the driver draws no pixel outside the view.
bool SpansACentre(float lo, float hi, float from, float to) {
    lo = std::max(lo, from);
    hi = std::min(hi, to);
    return std::floor(hi - 0.5f + kCentreMargin) >= std::ceil(lo - 0.5f - kCentreMargin);
}

// Where the batch mesh's vertices land on the screen; unplaced, those at
// or behind the camera's plane.
struct ScreenPoint {
    float x = 0, y = 0;
    bool placed = false;
};
std::vector<ScreenPoint> OnScreen(const Arrays& a, int count, const HelperProjection& projection) {
    std::vector<ScreenPoint> points(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v) {
        ScreenPoint& p = points[static_cast<size_t>(v)];
        p.placed = projection.ToScreen(*At<WyVector>(a.positions, a.positionStride, v), &p.x, &p.y);
    }
    return points;
}

// Whether the face, filled, may cover a pixel's centre: false only when
// its screen box holds none of the view's, across or down (a face with a
// corner that has no place on the screen is always kept).
bool MayCover(const WyFace& f, const std::vector<ScreenPoint>& points, const float edges[4]) {
    float lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int i = 0; i < 3; ++i) {
        if (f.V[i] >= points.size() || !points[f.V[i]].placed) return true;
        const ScreenPoint& p = points[f.V[i]];
        lo[0] = i ? std::min(lo[0], p.x) : p.x;
        hi[0] = i ? std::max(hi[0], p.x) : p.x;
        lo[1] = i ? std::min(lo[1], p.y) : p.y;
        hi[1] = i ? std::max(hi[1], p.y) : p.y;
    }
    return SpansACentre(lo[0], hi[0], edges[0], edges[2]) && SpansACentre(lo[1], hi[1], edges[1], edges[3]);
}

// The faces the batch mesh draws: all but those facing clearly away (all
// of them when the viewer forbids leaving any out) and, when `projection`
// is given, those that cover no pixel's centre; in their order.
void Cull(QzMesh* out, const std::vector<WyFace>& faces, const HelperViewer& viewer,
          const HelperProjection* projection) {
    const Arrays a(out);
    std::vector<ScreenPoint> points;
    float edges[4] = {0, 0, 0, 0};
    if (projection && a.positions) {
        points = OnScreen(a, out->GetVertexCount(), *projection);
        projection->ViewEdges(edges);
    }
    std::vector<WyFace> kept;
    kept.reserve(faces.size());
    for (const WyFace& f : faces) {
        if (viewer.cullsBackFaces && a.positions && FacesAway(f, a, viewer)) continue;
        if (!points.empty() && !MayCover(f, points, edges)) continue;
        kept.push_back(f);
    }
    if (out->GetFaceCount() != static_cast<int>(kept.size())) out->SetFaceCount(static_cast<int>(kept.size()));
    if (WyFace* to = kept.empty() ? nullptr : out->GetFacesPtr()) std::copy(kept.begin(), kept.end(), to);
    out->UnOptimize();
}

// Whether the template's faces are drawn filled whatever the view: its
// material (the render engine's default one, without) neither draws points
// nor edges.
bool FillsFaces(QzMesh* mesh) {
    if (mesh->GetMaterialCount() == 0) return true;
    QzMaterial* m = mesh->GetMaterial(0);
    const WYFILL_MODE fill = m ? m->GetFillMode() : WYFILL_SOLID;
    return fill == WYFILL_SOLID || fill == WYFILL_ONLYZ;
}

}  // namespace

void HelperLines::Add(const WyMatrix& world, const WyVector& from, const WyVector& to, std::uint32_t colour) {
    for (const WyVector* p : {&from, &to}) {
        WyVector placed;
        Wy3DMultiplyMatrixVector(&placed, &world, p);
        positions_.push_back(placed);
        colours_.push_back(colour);
    }
}

void HelperLines::Draw(QzRenderContext* rc, const WyDrawPrimitiveData& form) {
    if (positions_.empty()) return;
    WyMatrix identity;
    Wy3DMatrixIdentity(&identity);
    rc->SetWorldTransformationMatrix(&identity);
    WyDrawPrimitiveData d = form;
    d.VertexCount = static_cast<std::int32_t>(positions_.size());
    d.Positions = positions_.data();
    d.PositionStride = sizeof(WyVector);
    d.Colors = colours_.data();
    d.ColorStride = sizeof(std::uint32_t);
    // Without indices the vertices are taken in their order, two a line:
    // no 16-bit index bounds their number.
    rc->DrawPrimitive(WYPT_LINELIST, nullptr, d.VertexCount, &d);
    positions_.clear();
    colours_.clear();
}

HelperProjection::HelperProjection(QzRenderContext* rc) {
    rc->GetViewTransformationMatrix(&view_);
    rc->GetProjectionTransformationMatrix(&projection_);
    // Back to the driver's form, which the engine's combined matrix uses.
    projection_.m[1][1] = -projection_.m[1][1];
    projection_.m[2][2] = -projection_.m[2][2];
    projection_.m[2][3] = -projection_.m[2][3];
    projection_.m[3][2] = 2.0f * projection_.m[3][2];
    viewProjection_ = ClipSpace(view_, projection_);
    // The driver's viewport is the clip rectangle under the whole projection
    // window only; under a part of it, the places worked out here are not
    // the driver's, and none is given.
    WyDeviceDesc d{};
    driversPlaces_ = QzRenderCall(&Wy3DFunctionTable::WyDevice_GetDeviceDesc, rc->GetWyDevice(), &d) != 0 &&
                     d.ProjLeft == -1.0f && d.ProjTop == 1.0f && d.ProjWidth == 2.0f && d.ProjHeight == 2.0f;
    QZRECT clip{};
    rc->GetClipRect(&clip);
    viewport_[0] = static_cast<float>(clip.left);
    viewport_[1] = static_cast<float>(clip.top);
    viewport_[2] = static_cast<float>(clip.right - clip.left);
    viewport_[3] = static_cast<float>(clip.bottom - clip.top);
}

bool HelperProjection::Place(const WyMatrix& world, const WyBbox& box, QZRECT* extents) const {
    WyMatrix modelView;
    Wy3DMultiplyMatrix4(modelView, view_, world);
    const WyMatrix combined = ClipSpace(modelView, projection_);
    float clip[8][4];
    std::uint32_t all = ~0u;
    for (int i = 0; i < 8; ++i) {
        Transform4(clip[i], Corner(box, i), combined);
        all &= Outside(clip[i]);
    }
    if (all) return false;
    const float vw = viewport_[2], vh = viewport_[3];
    QZRECT r{kNoExtent, kNoExtent, -kNoExtent, -kNoExtent};
    for (const float* p : clip) {
        const float w = std::fabs(1.0f / p[3]);
        const int sx = static_cast<int>(p[0] * w * vw / 2 + viewport_[0] + vw / 2);
        const int sy = static_cast<int>(viewport_[1] + vh / 2 - p[1] * w * vh / 2);
        r = QZRECT{std::min(r.left, sx), std::min(r.top, sy), std::max(r.right, sx), std::max(r.bottom, sy)};
    }
    *extents = r;
    return true;
}

bool HelperProjection::ToScreen(const WyVector& p, float* x, float* y) const {
    if (!driversPlaces_) return false;
    float c[4];
    Transform4(c, p, viewProjection_);
    if (!(c[3] > kNearestW)) return false;
    const float vw = viewport_[2], vh = viewport_[3];
    *x = c[0] / c[3] * vw / 2 + viewport_[0] + vw / 2;
    *y = viewport_[1] + vh / 2 - c[1] / c[3] * vh / 2;
    return std::isfinite(*x) && std::isfinite(*y);
}

void HelperProjection::ViewEdges(float edges[4]) const {
    edges[0] = viewport_[0];
    edges[1] = viewport_[1];
    edges[2] = viewport_[0] + viewport_[2];
    edges[3] = viewport_[1] + viewport_[3];
}

bool HelperProjection::operator==(const HelperProjection& o) const {
    return driversPlaces_ == o.driversPlaces_ &&
           std::memcmp(&viewProjection_, &o.viewProjection_, sizeof viewProjection_) == 0 &&
           std::memcmp(viewport_, o.viewport_, sizeof viewport_) == 0;
}

bool HelperProjection::PlacesAs(const HelperProjection& o) const {
    return std::memcmp(&view_, &o.view_, sizeof view_) == 0 &&
           std::memcmp(&projection_, &o.projection_, sizeof projection_) == 0 &&
           std::memcmp(viewport_, o.viewport_, sizeof viewport_) == 0;
}

bool HelperBatches::PlacesAsBefore(const HelperProjection& projection, bool batching) {
    const bool same = placedBefore_ && batching == lastBatching_ && projection.PlacesAs(lastPlacement_);
    lastPlacement_ = projection;
    lastBatching_ = batching;
    placedBefore_ = true;
    return same;
}

HelperBatches::~HelperBatches() {
    for (const Batch& b : batches_)
        for (const Part& p : b.parts)
            if (QzMesh* part = PartOf(p.id)) QzDeleteObject(part);
}

bool HelperBatches::Batchable(QzMesh* mesh) {
    if (!mesh || mesh->GetLineMode() || mesh->GetChannelCount() > 0) return false;
    // One material, drawn in one pass: the batch's faces then come in the
    // order the instances' faces came one by one.
    const int materials = mesh->GetMaterialCount();
    if (materials > 1) return false;
    if (materials == 1)
        if (QzMaterial* m = mesh->GetMaterial(0); m && m->IsTwoSided()) return false;
    const int vertices = mesh->GetVertexCount();
    return vertices > 0 && vertices <= kMaxBatchVertices && mesh->GetFaceCount() > 0;
}

void HelperBatches::Begin() {
    // A template that is gone (deleted with every object, say) takes its
    // batch with it.
    auto dead = std::stable_partition(batches_.begin(), batches_.end(),
                                      [](const Batch& b) { return MeshOf(b.mesh) != nullptr; });
    for (auto it = dead; it != batches_.end(); ++it)
        for (const Part& p : it->parts)
            if (QzMesh* part = PartOf(p.id)) QzDeleteObject(part);
    batches_.erase(dead, batches_.end());
    for (Batch& b : batches_) Clear(b);
}

bool HelperBatches::Repeat(QzMesh* mesh, size_t count, int rebuilds) {
    const QZ_ID id = mesh->GetID();
    auto it = std::find_if(batches_.begin(), batches_.end(), [id](const Batch& b) { return b.mesh == id; });
    if (it == batches_.end() || rebuilds != rebuilds_ || Drawn(*it) || count == 0 || it->built.size() != count)
        return false;
    it->repeated = true;
    return true;
}

void HelperBatches::Add(QzMesh* mesh, const WyMatrix& world) {
    const QZ_ID id = mesh->GetID();
    auto it = std::find_if(batches_.begin(), batches_.end(), [id](const Batch& b) { return b.mesh == id; });
    if (it == batches_.end()) {
        batches_.push_back(Batch{});
        it = batches_.end() - 1;
        it->mesh = id;
    }
    Unrepeat(*it);
    it->worlds.push_back(world);
}

bool HelperBatches::Stale(const Batch& b, QzMesh* mesh) const {
    if (b.repeated)
        return b.meshStamp != mesh->GetChangeStamp() ||
               std::any_of(b.parts.begin(), b.parts.end(), [](const Part& p) { return PartOf(p.id) == nullptr; });
    if (b.meshStamp != mesh->GetChangeStamp() || b.built.size() != b.worlds.size()) return true;
    if (std::memcmp(b.built.data(), b.worlds.data(), b.worlds.size() * sizeof(WyMatrix)) != 0) return true;
    return std::any_of(b.parts.begin(), b.parts.end(), [](const Part& p) { return PartOf(p.id) == nullptr; });
}

void HelperBatches::Rebuild(Batch& b, QzMesh* mesh) {
    Unrepeat(b);
    const int total = static_cast<int>(b.worlds.size());
    const int perPart = kMaxBatchVertices / mesh->GetVertexCount();
    const size_t parts = static_cast<size_t>((total + perPart - 1) / perPart);
    while (b.parts.size() > parts) {
        if (QzMesh* surplus = PartOf(b.parts.back().id)) QzDeleteObject(surplus);
        b.parts.pop_back();
    }
    b.parts.resize(parts);
    b.culled = false;
    const Arrays from(mesh);
    if (!from.positions || !from.faces) return;
    for (size_t p = 0; p < parts; ++p) {
        QzMesh* out = PartOf(b.parts[p].id);
        if (!out) {
            out = CreateQzMesh(kBatchName);
            if (!out) return;
            // One of the application's own objects: no list shows it.
            out->SetBeObjectFlags(kInterfaceObjectFlag);
            b.parts[p].id = out->GetID();
        }
        const int first = static_cast<int>(p) * perPart;
        Fill(out, mesh, from, &b.worlds[static_cast<size_t>(first)], std::min(perPart, total - first),
             &b.parts[p].faces);
    }
    b.built = b.worlds;
    b.meshStamp = mesh->GetChangeStamp();
    ++rebuilds_;
}

void HelperBatches::Prepare(Batch& b, QzMesh* mesh, const HelperViewer& viewer, const HelperProjection& projection) {
    if (Stale(b, mesh)) {
        Rebuild(b, mesh);
        ++changes_;
    }
    // The faces left out depend on where the viewer stands and on how the
    // view projects them.
    if (b.culled && b.culledFor == viewer && b.culledThrough == projection) return;
    const bool empty = viewer.leavesOutEmptyFaces && FillsFaces(mesh);
    for (const Part& p : b.parts)
        if (QzMesh* part = PartOf(p.id)) Cull(part, p.faces, viewer, empty ? &projection : nullptr);
    b.culledFor = viewer;
    b.culledThrough = projection;
    b.culled = true;
    ++changes_;
}

void HelperBatches::Emit(QzRenderContext* rc) {
    WyMatrix identity;
    Wy3DMatrixIdentity(&identity);
    rc->SetWorldTransformationMatrix(&identity);
    for (const Batch& b : batches_)
        if (Drawn(b) && MeshOf(b.mesh))
            for (const Part& p : b.parts)
                if (QzMesh* part = PartOf(p.id)) part->Render(rc, nullptr);
}

void HelperBatches::Draw(QzRenderContext* rc, const HelperViewer& viewer, const HelperProjection& projection) {
    for (Batch& b : batches_)
        if (QzMesh* mesh = Drawn(b) ? MeshOf(b.mesh) : nullptr) Prepare(b, mesh, viewer, projection);
    Emit(rc);
    for (Batch& b : batches_) Clear(b);
}

void HelperBatches::DrawKept(QzRenderContext* rc, const HelperViewer& viewer, const HelperProjection& projection,
                             std::vector<std::uint32_t> key) {
    bool any = false;
    for (Batch& b : batches_) {
        QzMesh* mesh = Drawn(b) ? MeshOf(b.mesh) : nullptr;
        if (!mesh) continue;
        Prepare(b, mesh, viewer, projection);
        key.push_back(static_cast<std::uint32_t>(b.mesh));
        any = true;
    }
    key.push_back(changes_);
    if (any) {
        float edges[4];
        projection.ViewEdges(edges);
        const QZRECT rect{static_cast<std::int32_t>(edges[0]), static_cast<std::int32_t>(edges[1]),
                          static_cast<std::int32_t>(edges[2]), static_cast<std::int32_t>(edges[3])};
        layer_.Draw(rc, rect, key, [this, rc] { Emit(rc); });
    }
    for (Batch& b : batches_) Clear(b);
}
