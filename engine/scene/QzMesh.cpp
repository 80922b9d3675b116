// The mesh object: accessors over the render-engine mesh, flags, change
// notifications, lines, channels, weights, drawing and lifecycle.
#include "Qz2/QzMesh.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"
#include "ZelkCollision.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzMeshRender.h"

using namespace qzmesh;

namespace {

QzObject* NewMesh() { return CreateQzMesh(nullptr); }

// The change stamps of every mesh; meshes may be made and loaded on other
// threads than the one that queries them.
std::atomic<std::uint64_t> gChangeStamps{0};

// Returns the value after the increment, so the first stamp is 1 and 0 can stand for no stamp. The
// counter is shared, so two meshes do not get the same stamp. Relaxed order is enough because only
// the uniqueness of the number matters; it publishes no other data.
std::uint64_t NextChangeStamp() { return gChangeStamps.fetch_add(1, std::memory_order_relaxed) + 1; }
// Files create meshes by class.
struct MeshFactory {
    // Runs during static initialization, so the factory registry must already work at that point,
    // before main.
    MeshFactory() { QzRegisterObjectFactory(QZCID_MESH, &NewMesh); }
} gMeshFactory;

}  // namespace

// ---- what the kernel asks of meshes ----

int QzSceneSubsystem::MeshGetFaceCount(QzObject* mesh) { return static_cast<QzMesh*>(mesh)->GetFaceCount(); }
// These forwarders cast without checking the class; the caller must pass a mesh.
int QzSceneSubsystem::MeshGetModifierVertexCount(QzObject* mesh) {
    return static_cast<QzMesh*>(mesh)->GetModifierVertexCount();
}
int QzSceneSubsystem::MeshGetVertexCount(QzObject* mesh) { return static_cast<QzMesh*>(mesh)->GetVertexCount(); }
void QzSceneSubsystem::MeshGetVertexPosition(QzObject* mesh, int index, WyVector* pos) {
    static_cast<QzMesh*>(mesh)->GetVertexPosition(index, pos);
}
void QzSceneSubsystem::MeshGetLocalBox(QzObject* mesh, WyBbox* box) { static_cast<QzMesh*>(mesh)->GetLocalBox(box); }
void QzSceneSubsystem::MeshComputeMaterialList(QzObject* mesh, QzObjectArray* array) {
    static_cast<QzMesh*>(mesh)->ComputeMaterialList(array);
}

// ---- helpers shared by the mesh sources ----

namespace qzmesh {

WyObject* MaterialHandle(QzMaterial* material) { return material ? material->GetWyMaterial() : nullptr; }

// Faces and channels store render-engine pointers, and this maps one back to the engine material.
// The const is cast away only because the lookup takes a plain pointer.
QzMaterial* MaterialOf(const void* handle) {
    if (!handle) return nullptr;
    return WyMaterialToQzMaterial(static_cast<WyObject*>(const_cast<void*>(handle)));
}

}  // namespace qzmesh

// ---- lifecycle ----

QzMesh* CreateQzMesh(const char* name) { return new (std::nothrow) QzMesh(name); }

// If the render mesh can't be created, the object lives on with a null mesh_. The counts then read
// 0, the array pointers read null, and the count setters return an error.
QzMesh::QzMesh(const char* name) : QzBeObject(name), changeStamp_(NextChangeStamp()) {
    mesh_ = static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, WYCLASS_MESH, name));
    if (mesh_) QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, mesh_, this);
}

// The mesh owns its render mesh, its collision model and its weights, and releases all three.
// Materials are only referred to and are not touched.
QzMesh::~QzMesh() {
    if (mesh_) {
        QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteObject, mesh_);
        mesh_ = nullptr;
    }
    DiscardCollisionModel();
    delete[] weights_;
    weights_ = nullptr;
    weightCount_ = 0;
}

// A collision model made from the old positions or faces would answer for
// a shape the mesh no longer has; its users make a new one when they find
// none.
void QzMesh::GeometryChanged() {
    // A fresh stamp lets anyone who kept the old one see that the geometry differs. Code that
    // writes positions or faces through the raw pointers must reach this through VertexMove or
    // UnOptimize.
    changeStamp_ = NextChangeStamp();
    DiscardCollisionModel();
}

void QzMesh::DiscardCollisionModel() {
    delete collision_;
    collision_ = nullptr;
}

// A deleted material leaves the faces and channels that used it.
static const bool kMeshDeleteReactions = QzDeclareDeleteReactions(
    typeid(QzMesh), QzBeObject::kDeleteReactions | QzClassSet{QZCID_MATERIAL}, QzBeObject::kHeldDeletions);

// Materials get special treatment because the render mesh refers to them by pointer; other classes
// go to the base class.
int QzMesh::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        QzObject* o = QzGetObject(id);
        if (!o) return 0;
        if (o->GetClassID() == QZCID_MATERIAL) {
            if (!mesh_) return 0;
            QzMaterial* m = static_cast<QzMaterial*>(o);
            // Compares engine objects from the render mesh's material list. For a material this
            // answer is final: the base class is not asked.
            int n = GetMaterialCount();
            for (int i = 0; i < n; ++i)
                if (GetMaterial(i) == m) return 1;
            return 0;
        }
        return QzBeObject::Notify(kind, id, arg);
    }
    case QZNOTIFY_DELETE: {
        QzObject* o = QzGetObject(id);
        // The object is already gone, so there is no class or handle to look for; the base class
        // gets a general check instead.
        if (!o) return QzBeObject::Notify(QZNOTIFY_CHECK, 0, arg);
        if (o->GetClassID() == QZCID_MATERIAL) {
            WyObject* handle = MaterialHandle(static_cast<QzMaterial*>(o));
            // A null handle would match the faces and channels that have no material, so they are
            // searched only for a real one.
            if (handle) {
                WyFace* faces = GetFacesPtr();
                int fc = GetFaceCount();
                for (int f = 0; faces && f < fc; ++f) {
                    if (reinterpret_cast<WyObject*>(faces[f].Material) == handle) {
                        faces[f].Material = nullptr;
                        UnOptimize();
                    }
                }
                // The channel stays, with a null material, and its index and the indexes after it
                // do not change. RemoveChannel(int) can still remove such a channel.
                for (int i = 0, c = GetChannelCount(); i < c; ++i) {
                    WyChannelDesc d{};
                    if (GetChannel(i, &d) && reinterpret_cast<WyObject*>(d.Material) == handle) {
                        d.Material = nullptr;
                        PutChannel(i, &d);
                    }
                }
            }
        }
        return QzBeObject::Notify(kind, id, arg);
    }
    case QZNOTIFY_GETSIZE: {
        int r = QzBeObject::Notify(kind, id, arg) + 12;
        if (mesh_) r += QzRenderCall(&Wy3DFunctionTable::Wy3DGetObjectSize, mesh_);
        return r;
    }
    default:
        return QzBeObject::Notify(kind, id, arg);
    }
}

QZERROR QzMesh::Copy(QzCopyContext*) { return QZ_OK; }

// Copies through a temporary state chunk: this mesh saves its state with every flag set and the
// new one reads it. The name is set after the read, so the copy ends with the requested name
// whatever the state brought along. The chunk belongs to this method and is deleted here.
QZERROR QzMesh::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_MESH, [&] { return CreateQzMesh(name); }); r != QZ_OK) return r;
    QZERROR r = QzBeObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    QzStateChunk* c = SaveState(0xFFFFFFFFu);
    if (!c) return QZERR_OUTOFMEMORY;
    (*target)->ReadState(c);
    (*target)->SetName(name);
    DeleteQzStateChunk(c);
    return QZ_OK;
}

// Sends the materials to the file along with the mesh. The list is only a temporary container; if
// it can't be made, the face materials are skipped and the channel materials are still saved.
void QzMesh::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    if (!file) return;
    QzObjectArray* list = CreateQzObjectArray();
    if (list) {
        ComputeMaterialList(list);
        file->SaveObjects(list, flags);
        DeleteQzObjectArray(list);
    }
    // Channels are asked separately, so their materials reach the file whether or not the material
    // list holds them.
    for (int i = 0, c = GetChannelCount(); i < c; ++i)
        if (QzMaterial* m = GetChannelMaterial(i)) file->SaveObject(static_cast<QzObject*>(m), flags);
}

// With `dependencies` set, the same value is passed on to each material, which can then bring in
// what it depends on. Without it, only the mesh itself is added.
void QzMesh::AddToScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObject::AddToScene(scene, dependencies);
    if (!dependencies || !mesh_) return;
    for (int i = 0, n = GetMaterialCount(); i < n; ++i)
        if (QzMaterial* m = GetMaterial(i)) static_cast<QzBeObject*>(m)->AddToScene(scene, dependencies);
}

// The counterpart of AddToScene. It goes through the materials the mesh has now, so call it with
// the same `dependencies` value and before changing materials.
void QzMesh::RemoveFromScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObject::RemoveFromScene(scene, dependencies);
    if (!dependencies || !mesh_) return;
    for (int i = 0, n = GetMaterialCount(); i < n; ++i)
        if (QzMaterial* m = GetMaterial(i)) static_cast<QzBeObject*>(m)->RemoveFromScene(scene, dependencies);
}

// ---- modifier interface ----

WyVector* QzMesh::GetModifierVertices(std::uint32_t* stride) { return GetPositionsPtr(stride); }
// Modifiers work on the mesh's own positions, not on a copy, so the count is the plain vertex
// count. After editing in place they must call ModifierVertexMove.
int QzMesh::GetModifierVertexCount() { return GetVertexCount(); }

void QzMesh::ModifierVertexMove(int rebuildNormals, int rebuildFaceNormals) {
    // Full normals are rebuilt only for a lit mesh. A prelit mesh with both arguments set gets
    // face normals alone, because the first test fails and the second one is tried. VertexMove
    // runs in each case, since the positions changed either way.
    if (GetLitMode() == WYMESH_LITMODE_LIT && rebuildNormals)
        BuildNormals();
    else if (rebuildFaceNormals)
        BuildFaceNormals();
    VertexMove();
}

// ---- vertices ----

int QzMesh::GetVertexCount() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetVertexCount, mesh_) : 0; }

// A count below 1 frees the array, which turns weights off. Otherwise the old values are kept as
// far as they fit and new entries start at 1. Growing from 4 to 6 gives keep = 4 and sets entries
// 4 and 5 to 1.0f.
void QzMesh::ResizeWeights(int count) {
    if (count < 1) {
        delete[] weights_;
        weights_ = nullptr;
        weightCount_ = 0;
        return;
    }
    float* w = new (std::nothrow) float[static_cast<std::size_t>(count)];
    // When memory runs out, the old array and its count stay together, so the range tests on
    // weightCount_ still hold.
    if (!w) return;
    int keep = std::min(count, weightCount_);
    for (int i = 0; i < keep; ++i) w[i] = weights_[i];
    for (int i = keep; i < count; ++i) w[i] = 1.0f;
    // The old array can go only now, after its values have been copied.
    delete[] weights_;
    weights_ = w;
    weightCount_ = count;
}

QZERROR QzMesh::SetVertexCount(int count) {
    // Weights follow the vertex count only if the mesh already has them. Setting the count to 0
    // frees them, and a later increase does not bring them back.
    if (weights_) ResizeWeights(count);
    if (count < 0) count = 0;
    // Comes before the render call, so an old collision model is dropped even when that call
    // fails.
    GeometryChanged();
    if (!mesh_ || !QzRenderCall(&Wy3DFunctionTable::WyMesh_SetVertexCount, mesh_, count))
        return QZERR_RENDERENGINEERROR;
    return QZ_OK;
}

WyVector* QzMesh::GetPositionsPtr(std::uint32_t* stride) {
    return static_cast<WyVector*>(ArrayPtr(mesh_, &Wy3DFunctionTable::WyMesh_GetPositionsPtr, stride));
}
WyVector* QzMesh::GetNormalsPtr(std::uint32_t* stride) {
    return static_cast<WyVector*>(ArrayPtr(mesh_, &Wy3DFunctionTable::WyMesh_GetNormalsPtr, stride));
}
std::uint32_t* QzMesh::GetColorsPtr(std::uint32_t* stride) {
    return static_cast<std::uint32_t*>(ArrayPtr(mesh_, &Wy3DFunctionTable::WyMesh_GetColorsPtr, stride));
}
std::uint32_t* QzMesh::GetSpecularColorsPtr(std::uint32_t* stride) {
    return static_cast<std::uint32_t*>(ArrayPtr(mesh_, &Wy3DFunctionTable::WyMesh_GetSpecularColorsPtr, stride));
}
// Has its own body because the call also takes the coordinate set. The stride starts at 0 and is
// reported as 0 when there is no array, so the caller can rely on it in both cases.
float* QzMesh::GetTextureCoordinatesPtr(std::uint32_t* stride, int set) {
    int s = 0;
    void* p = mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetTextureCoordinatesPtr, mesh_, &s, set) : nullptr;
    if (stride) *stride = p ? static_cast<std::uint32_t>(s) : 0;
    return static_cast<float*>(p);
}

// Indexes outside the array are ignored. Each call ends in VertexMove, which takes a new stamp and
// drops the collision model; to move many vertices, write through GetPositionsPtr and call
// VertexMove once.
void QzMesh::SetVertexPosition(int index, const WyVector* position) {
    if (!position) return;
    std::uint32_t stride = 0;
    WyVector* p = GetPositionsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    *At<WyVector>(p, stride, index) = *position;
    VertexMove();
}

// The result is zeroed first, so a bad index or a missing array gives the origin and not the
// caller's old value.
void QzMesh::GetVertexPosition(int index, WyVector* position) {
    if (!position) return;
    *position = WyVector(0.0f, 0.0f, 0.0f);
    std::uint32_t stride = 0;
    WyVector* p = GetPositionsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    *position = *At<WyVector>(p, stride, index);
}

// Only marks the normals as changed. The shape is the same, so the stamp and the collision model
// stay.
void QzMesh::SetVertexNormal(int index, const WyVector* normal) {
    if (!normal) return;
    std::uint32_t stride = 0;
    WyVector* p = GetNormalsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    *At<WyVector>(p, stride, index) = *normal;
    NormalChanged();
}

void QzMesh::GetVertexNormal(int index, WyVector* normal) {
    if (!normal) return;
    *normal = WyVector(0.0f, 0.0f, 0.0f);
    std::uint32_t stride = 0;
    WyVector* p = GetNormalsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    *normal = *At<WyVector>(p, stride, index);
}

void QzMesh::SetVertexColor(int index, std::uint32_t argb) {
    std::uint32_t stride = 0;
    std::uint32_t* p = GetColorsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    *At<std::uint32_t>(p, stride, index) = argb;
    ColorChanged();
}

// Returns 0 for a bad index, which is also the value of fully transparent black.
std::uint32_t QzMesh::GetVertexColor(int index) {
    std::uint32_t stride = 0;
    std::uint32_t* p = GetColorsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return 0;
    return *At<std::uint32_t>(p, stride, index);
}

void QzMesh::SetVertexSpecularColor(int index, std::uint32_t argb) {
    std::uint32_t stride = 0;
    std::uint32_t* p = GetSpecularColorsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    *At<std::uint32_t>(p, stride, index) = argb;
}

std::uint32_t QzMesh::GetVertexSpecularColor(int index) {
    std::uint32_t stride = 0;
    std::uint32_t* p = GetSpecularColorsPtr(&stride);
    if (!p || index < 0 || index >= GetVertexCount()) return 0;
    return *At<std::uint32_t>(p, stride, index);
}

// The stride leads to the vertex's pair of floats, u first and v right after it.
void QzMesh::SetVertexTextureCoordinates(int index, float u, float v, int set) {
    std::uint32_t stride = 0;
    float* p = GetTextureCoordinatesPtr(&stride, set);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    float* uv = At<float>(p, stride, index);
    uv[0] = u;
    uv[1] = v;
    UVChanged();
}

// Either output may be null when only one coordinate is wanted. Both read 0 for a bad index or a
// missing set.
void QzMesh::GetVertexTextureCoordinates(int index, float* u, float* v, int set) {
    if (u) *u = 0.0f;
    if (v) *v = 0.0f;
    std::uint32_t stride = 0;
    float* p = GetTextureCoordinatesPtr(&stride, set);
    if (!p || index < 0 || index >= GetVertexCount()) return;
    const float* uv = At<float>(p, stride, index);
    if (u) *u = uv[0];
    if (v) *v = uv[1];
}

// ---- faces ----

QZERROR QzMesh::SetFaceCount(int count) {
    // A negative count is treated as 0. As with vertices, the geometry is declared changed before
    // the result of the render call is known.
    if (count < 0) count = 0;
    GeometryChanged();
    if (!mesh_ || !QzRenderCall(&Wy3DFunctionTable::WyMesh_SetFaceCount, mesh_, count)) return QZERR_RENDERENGINEERROR;
    return QZ_OK;
}

int QzMesh::GetFaceCount() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetFaceCount, mesh_) : 0; }

WyFace* QzMesh::GetFacesPtr() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetFacesPtr, mesh_) : nullptr; }

// The common gate for single-face access: null means no face array or an index out of range, and
// the callers then do nothing or return a default.
WyFace* QzMesh::FaceAt(int face) {
    WyFace* faces = GetFacesPtr();
    if (!faces || face < 0 || face >= GetFaceCount()) return nullptr;
    return faces + face;
}

// Indexes are stored in 16 bits and are not compared with the vertex count. The caller must keep
// them below both limits: 70000 would be stored as 70000 - 65536 = 4464.
void QzMesh::SetFaceVertexIndex(int face, int a, int b, int c) {
    WyFace* f = FaceAt(face);
    if (!f) return;
    f->V[0] = static_cast<std::uint16_t>(a);
    f->V[1] = static_cast<std::uint16_t>(b);
    f->V[2] = static_cast<std::uint16_t>(c);
    UnOptimize();
}

void QzMesh::GetFaceVertexIndex(int face, int* a, int* b, int* c) {
    if (a) *a = 0;
    if (b) *b = 0;
    if (c) *c = 0;
    WyFace* f = FaceAt(face);
    if (!f) return;
    if (a) *a = f->V[0];
    if (b) *b = f->V[1];
    if (c) *c = f->V[2];
}

void QzMesh::SetFaceEdgeFlags(int face, int flags) {
    WyFace* f = FaceAt(face);
    if (!f) return;
    f->EdgeFlags = static_cast<std::uint16_t>(flags);
    UnOptimize();
}

int QzMesh::GetFaceEdgeFlags(int face) {
    WyFace* f = FaceAt(face);
    return f ? f->EdgeFlags : 0;
}

void QzMesh::SetFaceMaterial(int face, QzMaterial* material) {
    WyFace* f = FaceAt(face);
    if (!f) return;
    auto* handle = reinterpret_cast<WyMaterial*>(MaterialHandle(material));
    // Setting the material a face already has ends here, which spares the mesh a new stamp, a lost
    // collision model and a data change in the render engine.
    if (f->Material == handle) return;
    f->Material = handle;
    UnOptimize();
}

QzMaterial* QzMesh::GetFaceMaterial(int face) {
    WyFace* f = FaceAt(face);
    return f ? MaterialOf(f->Material) : nullptr;
}

// Null is ignored, so this can't strip materials; SetFaceMaterial with null does that for one
// face. The faces are written directly, so UnOptimize is needed only once, after the loop.
void QzMesh::ApplyGlobalMaterial(QzMaterial* material) {
    if (!material) return;
    auto* handle = reinterpret_cast<WyMaterial*>(MaterialHandle(material));
    WyFace* faces = GetFacesPtr();
    int n = GetFaceCount();
    for (int i = 0; faces && i < n; ++i) faces[i].Material = handle;
    UnOptimize();
}

// Unlike GetVertexNormal, this leaves the output untouched when the face does not exist, so the
// caller should set a default first.
void QzMesh::GetFaceNormal(int face, WyVector* normal) {
    if (!normal) return;
    WyFace* f = FaceAt(face);
    if (f) *normal = f->Normal;
}

// ---- flags ----

std::uint32_t QzMesh::GetFlags() {
    WyMeshDesc d{0, 0};
    if (mesh_) QzRenderCall(&Wy3DFunctionTable::WyMesh_GetMeshDesc, mesh_, &d);
    return d.Flags;
}

void QzMesh::SetFlags(std::uint32_t flags) {
    if (!mesh_) return;
    WyMeshDesc d{0, 0};
    // Reads the description first, because writing it back replaces all of it and the other field
    // has to keep its value.
    QzRenderCall(&Wy3DFunctionTable::WyMesh_GetMeshDesc, mesh_, &d);
    d.Flags = flags;
    QzRenderCall(&Wy3DFunctionTable::WyMesh_SetMeshDesc, mesh_, &d);
}

// Clears before it sets, so a bit named in both ends up set. Flags 0110 with clear 0010 and set
// 1000 become 1100. This is a separate read and write, so two threads must not change the flags of
// one mesh at once.
void QzMesh::ChangeFlags(std::uint32_t set, std::uint32_t clear) { SetFlags((GetFlags() & ~clear) | set); }

void QzMesh::Show(int visible) { visible ? ChangeFlags(WYMESH_VISIBLE, 0) : ChangeFlags(0, WYMESH_VISIBLE); }
// Returns the flag bit itself, not 1; test it against zero. IsTransparent and GetLineMode answer
// in the same way.
std::uint32_t QzMesh::IsVisible() { return GetFlags() & WYMESH_VISIBLE; }

// Any mode other than WYMESH_PRELITMODE counts as lit.
void QzMesh::SetLitMode(WYMESH_LITMODE mode) {
    mode == WYMESH_PRELITMODE ? ChangeFlags(WYMESH_PRELIT, 0) : ChangeFlags(0, WYMESH_PRELIT);
    UnOptimize();
}
WYMESH_LITMODE QzMesh::GetLitMode() { return (GetFlags() & WYMESH_PRELIT) ? WYMESH_PRELITMODE : WYMESH_LITMODE_LIT; }

// Both wrap bits are cleared first, so the mode replaces the old one. Bit 0 of the mode stands for
// V and bit 1 for U: mode 2 wraps U alone.
void QzMesh::SetWrapMode(WYTEXTURE_WRAPMODE mode) {
    std::uint32_t f = GetFlags() & ~(WYMESH_WRAPV | WYMESH_WRAPU);
    if (mode & 1) f |= WYMESH_WRAPV;
    if (mode & 2) f |= WYMESH_WRAPU;
    SetFlags(f);
}
// Reads the mode straight from flag bits 8 and 9. It agrees with SetWrapMode only while
// WYMESH_WRAPV is bit 8 and WYMESH_WRAPU is bit 9.
WYTEXTURE_WRAPMODE QzMesh::GetWrapMode() { return static_cast<WYTEXTURE_WRAPMODE>((GetFlags() >> 8) & 3); }

void QzMesh::SetTransparent(int transparent) {
    transparent ? ChangeFlags(WYMESH_ALWAYSTRANSPARENT, 0) : ChangeFlags(0, WYMESH_ALWAYSTRANSPARENT);
}
// Also reports WYMESH_TRANSPARENT, a bit that SetTransparent does not change, so the answer can
// stay nonzero after SetTransparent(0).
std::uint32_t QzMesh::IsTransparent() { return GetFlags() & (WYMESH_ALWAYSTRANSPARENT | WYMESH_TRANSPARENT); }

// Line mode brings prelit mode with it, and turning it off clears both bits. A mesh that was
// prelit before must be set so again afterwards.
void QzMesh::SetLineMode(int lineMode) {
    lineMode ? ChangeFlags(WYMESH_LINES | WYMESH_PRELIT, 0) : ChangeFlags(0, WYMESH_LINES | WYMESH_PRELIT);
}
std::uint32_t QzMesh::GetLineMode() { return GetFlags() & WYMESH_LINES; }

// ---- change notifications ----

void QzMesh::VertexMove() {
    // Must follow any direct write to the positions. Besides the new stamp, the flags tell the
    // render engine that positions changed and that the stored bounds no longer hold.
    GeometryChanged();
    ChangeFlags(kFlagPositionsChanged, WYMESH_BOUNDSVALID);
}
// Texture coordinates, normals and colours do not alter the shape, so these three only raise a
// flag and leave the collision model in place.
void QzMesh::UVChanged() { ChangeFlags(kFlagUVChanged, 0); }
void QzMesh::NormalChanged() { ChangeFlags(kFlagNormalsChanged, 0); }
void QzMesh::ColorChanged() { ChangeFlags(kFlagColorsChanged, 0); }
// Works by clearing a bit: the line picking data is marked as no longer valid.
void QzMesh::LineChanged() { ChangeFlags(0, WYMESH_LINEPICKVALID); }
// Must follow direct writes to the faces. It tells the render engine that the mesh data changed,
// and drops the collision model, which was built from the old faces.
void QzMesh::UnOptimize() {
    GeometryChanged();
    if (mesh_) QzRenderCall(&Wy3DFunctionTable::WyMesh_DataChanged, mesh_);
}

// ---- lines ----

QZERROR QzMesh::SetLineCount(int count) {
    if (count < 0) count = 0;
    if (!mesh_ || !QzRenderCall(&Wy3DFunctionTable::WyMesh_SetLineCount, mesh_, count)) return QZERR_RENDERENGINEERROR;
    return QZ_OK;
}

int QzMesh::GetLineCount() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetLineCount, mesh_) : 0; }

WyLine* QzMesh::GetLinesPtr() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetLinesPtr, mesh_) : nullptr; }

void QzMesh::SetLinesPickWidth(int width) {
    if (mesh_) QzRenderCall(&Wy3DFunctionTable::WyMesh_SetLinesPickWidth, mesh_, width);
}

int QzMesh::GetLinesPickWidth() {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetLinesPickWidth, mesh_) : 0;
}

// Needs existing lines and at least one vertex. Both vertex indexes are cut to 16 bits and are not
// checked against the vertex count, which is left to the caller.
void QzMesh::SetLine(int index, int first, int second) {
    WyLine* lines = GetLinesPtr();
    int n = GetLineCount();
    if (!lines || n <= 0 || GetVertexCount() <= 0 || index < 0 || index >= n) return;
    lines[index].V[0] = static_cast<std::uint16_t>(first);
    lines[index].V[1] = static_cast<std::uint16_t>(second);
    LineChanged();
}

// A rejected index leaves both outputs as they were; there is no default value.
void QzMesh::GetLine(int index, int* first, int* second) {
    WyLine* lines = GetLinesPtr();
    int n = GetLineCount();
    if (!lines || n <= 0 || GetVertexCount() <= 0 || index < 0 || index >= n) return;
    if (first) *first = lines[index].V[0];
    if (second) *second = lines[index].V[1];
}

void QzMesh::CreateLineStrip(int start, int count, int startVertex) {
    WyLine* lines = GetLinesPtr();
    int n = GetLineCount();
    int vc = GetVertexCount();
    if (!lines || n <= 0 || vc <= 0 || start < 0 || count < 0 || start + count > n || startVertex < 0 ||
        startVertex >= vc)
        return;
    for (int i = 0; i < count; ++i) {
        lines[start + i].V[0] = static_cast<std::uint16_t>(startVertex + i);
        lines[start + i].V[1] = static_cast<std::uint16_t>(startVertex + i + 1);
    }
    LineChanged();
}

// ---- channels ----

int QzMesh::GetChannelCount() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetChannelCount, mesh_) : 0; }

// The channel methods that work by index go through this and PutChannel: read the description,
// change one field, write it back. False means that the index is out of range or that the call
// failed, and the description is then not to be written back.
bool QzMesh::GetChannel(int index, WyChannelDesc* desc) {
    if (!mesh_ || index < 0 || index >= GetChannelCount()) return false;
    return QzRenderCall(&Wy3DFunctionTable::WyMesh_GetChannelDesc, mesh_, index, desc) != 0;
}

bool QzMesh::PutChannel(int index, WyChannelDesc* desc) {
    if (!mesh_ || index < 0 || index >= GetChannelCount()) return false;
    return QzRenderCall(&Wy3DFunctionTable::WyMesh_SetChannelDesc, mesh_, index, desc) != 0;
}

int QzMesh::AddChannel(QzMaterial* material, int copyTextureCoordinates) {
    // 0 is a valid channel index, so failure has to be -1. A missing mesh and an unbound render
    // engine are therefore answered before the call.
    if (!mesh_ || !QzRenderBound()) return -1;
    int r =
        QzRenderCall(&Wy3DFunctionTable::WyMesh_AddChannel, mesh_, MaterialHandle(material), copyTextureCoordinates);
    return r < 0 ? -1 : r;
}

void QzMesh::RemoveChannel(QzMaterial* material) {
    if (mesh_) QzRenderCall(&Wy3DFunctionTable::WyMesh_RemoveChannel, mesh_, MaterialHandle(material));
}

// Takes one of two ways, depending on whether the channel still has a material to be named by.
void QzMesh::RemoveChannel(int index) {
    WyChannelDesc d{};
    if (!GetChannel(index, &d)) return;
    if (d.Material) {
        QzRenderCall(&Wy3DFunctionTable::WyMesh_RemoveChannel, mesh_, reinterpret_cast<WyObject*>(d.Material));
        return;
    }
    // The render engine removes channels by material only: a channel whose
    // material was deleted is named through a stand-in material for the call.
    auto* standIn =
        static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, WYCLASS_MATERIAL, nullptr));
    if (!standIn) return;
    d.Material = reinterpret_cast<WyMaterial*>(standIn);
    if (PutChannel(index, &d)) QzRenderCall(&Wy3DFunctionTable::WyMesh_RemoveChannel, mesh_, standIn);
    QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteObject, standIn);
}

void QzMesh::RemoveAllChannels() {
    // Removes from the end and reads the count again each time. If the count did not fall, the
    // loop stops, as it would otherwise repeat the same removal without end.
    for (int c = GetChannelCount(); c > 0; c = GetChannelCount()) {
        RemoveChannel(c - 1);
        if (GetChannelCount() >= c) break;  // the render engine refused
    }
}

void QzMesh::ActivateChannel(int index, int active) {
    WyChannelDesc d{};
    if (!GetChannel(index, &d)) return;
    d.Active = active;
    PutChannel(index, &d);
}

void QzMesh::ActivateAllChannels(int active) {
    for (int i = 0, n = GetChannelCount(); i < n; ++i) ActivateChannel(i, active);
}

int QzMesh::IsChannelActive(int index) {
    WyChannelDesc d{};
    return GetChannel(index, &d) ? d.Active : 0;
}

// Gives the first channel whose material has this handle. Null gives -1 at once, so channels
// without a material can't be found this way.
int QzMesh::GetChannelByMaterial(QzMaterial* material) {
    if (!material) return -1;
    WyObject* handle = MaterialHandle(material);
    for (int i = 0, n = GetChannelCount(); i < n; ++i) {
        WyChannelDesc d{};
        if (GetChannel(i, &d) && reinterpret_cast<WyObject*>(d.Material) == handle) return i;
    }
    return -1;
}

// Null is allowed and leaves the channel in place without a material.
void QzMesh::SetChannelMaterial(int index, QzMaterial* material) {
    WyChannelDesc d{};
    if (!GetChannel(index, &d)) return;
    d.Material = reinterpret_cast<WyMaterial*>(MaterialHandle(material));
    PutChannel(index, &d);
}

QzMaterial* QzMesh::GetChannelMaterial(int index) {
    WyChannelDesc d{};
    return GetChannel(index, &d) ? MaterialOf(d.Material) : nullptr;
}

void QzMesh::SetChannelSourceBlend(int index, std::int32_t blend) {
    WyChannelDesc d{};
    if (!GetChannel(index, &d)) return;
    d.SourceBlend = blend;
    PutChannel(index, &d);
}

// 0 is returned for a missing channel and is not proof that a blend mode of 0 was stored. The same
// goes for GetChannelDestBlend.
std::int32_t QzMesh::GetChannelSourceBlend(int index) {
    WyChannelDesc d{};
    return GetChannel(index, &d) ? d.SourceBlend : 0;
}

void QzMesh::SetChannelDestBlend(int index, std::int32_t blend) {
    WyChannelDesc d{};
    if (!GetChannel(index, &d)) return;
    d.DestBlend = blend;
    PutChannel(index, &d);
}

std::int32_t QzMesh::GetChannelDestBlend(int index) {
    WyChannelDesc d{};
    return GetChannel(index, &d) ? d.DestBlend : 0;
}

// ---- materials ----

int QzMesh::GetMaterialCount() { return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_GetMaterialCount, mesh_) : 0; }

// The index goes to the render engine unchecked; keep it below GetMaterialCount. Callers here also
// test for null, since a render material may have no engine material to map to.
QzMaterial* QzMesh::GetMaterial(int index) {
    return mesh_ ? MaterialOf(QzRenderCall(&Wy3DFunctionTable::WyMesh_GetMaterial, mesh_, index)) : nullptr;
}

// The array is emptied before anything else, so without a mesh the caller gets an empty list and
// 0, not old contents. Only a null array gives -1. Materials that can't be mapped to an engine
// object are left out.
int QzMesh::ComputeMaterialList(QzObjectArray* array) {
    if (!array) return -1;
    array->Clear();
    if (!mesh_) return 0;
    for (int i = 0, n = GetMaterialCount(); i < n; ++i)
        if (QzMaterial* m = GetMaterial(i)) array->InsertRear(static_cast<QzObject*>(m));
    return 0;
}

// ---- drawing ----

QZERROR QzMesh::Render(QzRenderContext* context, Qz3dEntity* entity) {
    if (!mesh_) return QZERR_RENDERENGINEERROR;
    WyDevice* device = ContextWyDevice(context);
    // The entity is optional: without one, the render engine gets a null moveable.
    WyObject* moveable = entity ? entity->GetWyMoveable() : nullptr;
    return QzRenderCall(&Wy3DFunctionTable::WyMesh_Render, mesh_, device, moveable) ? QZ_OK : QZERR_RENDERENGINEERROR;
}

int QzMesh::AddPreRenderCallBack(QzMeshRenderCallback callback, void* argument) {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_AddPreRenderCallBack, mesh_, callback, argument) : 0;
}
// Pass the same callback and argument as when adding, as both are handed over to name the entry.
// Without a mesh the callback methods return 0.
int QzMesh::RemovePreRenderCallBack(QzMeshRenderCallback callback, void* argument) {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_RemovePreRenderCallBack, mesh_, callback, argument) : 0;
}
int QzMesh::AddPostRenderCallBack(QzMeshRenderCallback callback, void* argument) {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_AddPostRenderCallBack, mesh_, callback, argument) : 0;
}
int QzMesh::RemovePostRenderCallBack(QzMeshRenderCallback callback, void* argument) {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_RemovePostRenderCallBack, mesh_, callback, argument) : 0;
}
int QzMesh::SetRenderCallBack(QzMeshRenderCallback callback, void* argument) {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_SetRenderCallBack, mesh_, callback, argument) : 0;
}
int QzMesh::SetDefaultRenderCallBack() {
    return mesh_ ? QzRenderCall(&Wy3DFunctionTable::WyMesh_SetDefaultRenderCallBack, mesh_) : 0;
}

// ---- weights ----

void QzMesh::SetVertexWeightsCount(int count) { ResizeWeights(count); }

// Does not create weights: until SetVertexWeightsCount has made the array, the call has no effect.
void QzMesh::SetVertexWeight(int index, float weight) {
    if (weights_ && index >= 0 && index < weightCount_) weights_[index] = weight;
}

// Gives 0 outside the array and for a mesh without weights, although entries made by ResizeWeights
// start at 1. A caller that wants full weight by default must handle that case itself.
float QzMesh::GetVertexWeight(int index) const {
    return weights_ && index >= 0 && index < weightCount_ ? weights_[index] : 0.0f;
}
