// The patch mesh object: control data, lifecycle, notifications, copies and
// state chunks. Tessellation lives in QzPatchMeshBuild.cpp.
#include "Qz2/QzPatchMesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "scene/QzMeshRender.h"

using namespace qzmesh;

namespace {

// Holds the control data of a patch mesh, namely points, patches, edges, texture data and
// smoothing groups, and moves it through edits, copies and state chunks. The tessellated render
// mesh is derived from that data: edits to control points clear the built flag, while changes to
// patches or array sizes that affect the surface set the topology mark. The pre-render callback
// and the end of loading then call BuildRenderMesh. Saving throws the tessellation away first and
// stores only the control data. Loading checks each array against the bytes left in its section
// before allocating.
constexpr std::int16_t kPatchMeshVersion = 1;
// One type word, 4 vertex, 8 vector and 4 interior indices, 1 word in place of the auxiliary
// pointer and 4 edge indices: 1 + 4 + 8 + 4 + 1 + 4 = 22.
constexpr int kPatchWords = 22;

QzObject* NewPatchMesh() { return CreateQzPatchMesh(nullptr); }
// Files create patch meshes by class.
struct PatchMeshFactory {
    // Runs during static initialisation through the global object below, so the class is
    // registered without an explicit call.
    PatchMeshFactory() { QzRegisterObjectFactory(QZCID_PATCHMESH, &NewPatchMesh); }
} gPatchMeshFactory;

// Before each drawing of the render mesh, the patch mesh owning it brings its
// tessellation up to date (at once when nothing changed).
void PreRender(WyDevice*, WyMoveable*, WyMesh* mesh, void*) {
    if (!mesh) return;
    // The callback receives the renderer's mesh, so the engine object behind it is looked up
    // first, and its class is checked before the downcast.
    auto* o = static_cast<QzObject*>(
        QzRenderCall(&Wy3DFunctionTable::WyObject_GetQzObject, reinterpret_cast<WyObject*>(mesh)));
    if (o && QzIsChildClassOf(o->GetClassID(), QZCID_PATCHMESH)) static_cast<QzPatchMesh*>(o)->BuildRenderMesh();
}

// Gives null for a count of 0 or less and also when allocation fails, so callers derive their
// stored count from the pointer. Patches depend on the zeroing: ClearAux deletes every aux
// pointer, which must therefore start out null.
template <typename T>
T* NewZeroed(int count) {
    if (count <= 0) return nullptr;
    return new (std::nothrow) T[static_cast<std::size_t>(count)]();
}

// The 22-word image of a patch as chunks hold it: the auxiliary-point
// pointer is never stored.
void PatchToWords(const QzPatch& p, std::uint32_t* w) {
    w[0] = static_cast<std::uint32_t>(p.type);
    for (int k = 0; k < 4; ++k) w[1 + k] = static_cast<std::uint32_t>(p.v[k]);
    for (int k = 0; k < 8; ++k) w[5 + k] = static_cast<std::uint32_t>(p.vec[k]);
    for (int k = 0; k < 4; ++k) w[13 + k] = static_cast<std::uint32_t>(p.interior[k]);
    // The slot is still written so that the edge indices stay at words 18 to 21.
    w[17] = 0;
    for (int k = 0; k < 4; ++k) w[18 + k] = static_cast<std::uint32_t>(p.edge[k]);
}

// The inverse of PatchToWords, ignoring word 17. It overwrites aux without freeing it, so the
// target must not own auxiliary points; loading uses it on newly allocated patches only.
void PatchFromWords(const std::uint32_t* w, QzPatch& p) {
    p.type = static_cast<std::int32_t>(w[0]);
    for (int k = 0; k < 4; ++k) p.v[k] = static_cast<std::int32_t>(w[1 + k]);
    for (int k = 0; k < 8; ++k) p.vec[k] = static_cast<std::int32_t>(w[5 + k]);
    for (int k = 0; k < 4; ++k) p.interior[k] = static_cast<std::int32_t>(w[13 + k]);
    p.aux = nullptr;
    for (int k = 0; k < 4; ++k) p.edge[k] = static_cast<std::int32_t>(w[18 + k]);
}

// Reads one array written by QzStateChunk::WriteArray (byte size, element
// count, elements padded to words) whose elements must be `elementSize`
// bytes, without trusting the stored sizes beyond the section's end.
// `*data` is a new byte buffer (delete[]) or null; answers the count, or -1
// when the stored array does not fit.
int ReadSizedArray(QzStateChunk* c, int elementSize, std::uint32_t& remaining, std::uint8_t** data) {
    *data = nullptr;
    // The two header words take 8 bytes. `remaining` is the caller's running budget for the
    // section and goes down with everything consumed here.
    if (remaining < 8) return -1;
    const std::uint32_t bytes = c->ReadDword();
    const std::uint32_t count = c->ReadDword();
    remaining -= 8;
    // Rounds up to whole words: 10 bytes occupy 3 words.
    const std::uint32_t words = (bytes + 3) / 4;
    // The first test also catches sizes so large that adding 3 wraps around. The second catches
    // padding that crosses the end: 10 bytes with 10 remaining still need 12.
    if (bytes > remaining || words * 4 > remaining) return -1;
    if (count == 0 || bytes == 0) {
        // Whatever an empty array occupies is skipped, so that the next array starts at the right
        // word.
        for (std::uint32_t i = 0; i < words; ++i) c->ReadDword();
        remaining -= words * 4;
        return 0;
    }
    if (static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(elementSize) != bytes) return -1;
    // Sized in padded words, not in `bytes`, because the loop below stores 4 bytes each time,
    // including the last, partly used word.
    auto* buffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(words) * 4];
    if (!buffer) return -1;
    for (std::uint32_t i = 0; i < words; ++i) {
        std::uint32_t w = c->ReadDword();
        std::memcpy(buffer + static_cast<std::size_t>(i) * 4, &w, 4);
    }
    remaining -= words * 4;
    *data = buffer;
    return static_cast<int>(count);
}

}  // namespace

// ---- lifecycle ----

QzPatchMesh* CreateQzPatchMesh(const char* name) { return new (std::nothrow) QzPatchMesh(name); }

QzPatchMesh::QzPatchMesh(const char* name) : QzMesh(name) { AddPreRenderCallBack(&PreRender, nullptr); }

// The callback is unhooked before the control data is released, so that drawing cannot request a
// build from freed patches.
QzPatchMesh::~QzPatchMesh() {
    RemovePreRenderCallBack(&PreRender, nullptr);
    Clear();
}

// Each patch owns its auxiliary points through a plain pointer, so this has to run while patches_
// and patchCount_ still describe the old array; deleting the array alone would leak them.
void QzPatchMesh::ClearAux() {
    for (int i = 0; patches_ && i < patchCount_; ++i) {
        delete[] patches_[i].aux;
        patches_[i].aux = nullptr;
    }
}

// Releases all control data and resets the flags. The material and the iteration count are kept.
void QzPatchMesh::Clear() {
    ClearAux();
    delete[] verts_;
    // Vertices and vectors share one allocation and vecs_ points into it, so only verts_ is ever
    // deleted and both pointers are reset together.
    verts_ = vecs_ = nullptr;
    vertCount_ = vecCount_ = 0;
    delete[] patches_;
    patches_ = nullptr;
    delete[] smoothing_;
    smoothing_ = nullptr;
    patchCount_ = 0;
    delete[] edges_;
    edges_ = nullptr;
    edgeCount_ = 0;
    delete[] tvs_;
    tvs_ = nullptr;
    tvCount_ = 0;
    delete[] tvPatches_;
    tvPatches_ = nullptr;
    tvPatchCount_ = 0;
    delete[] corners_;
    corners_ = nullptr;
    delete[] splitSources_;
    splitSources_ = nullptr;
    splitCount_ = 0;
    patchFlags_ = 0;
    topologyChanged_ = true;
}

// Drops only the tessellation; the control data stays, and with the built flag cleared the mesh
// can be generated again.
void QzPatchMesh::CleanRenderMesh() {
    SetVertexCount(0);
    SetFaceCount(0);
    UnOptimize();
    patchFlags_ &= ~QZPATCHMESH_BUILT;
}

// ---- control vertices and vectors ----

void QzPatchMesh::SetVertVecCount(int vertices, int vectors) {
    vertices = std::max(vertices, 0);
    vectors = std::max(vectors, 0);
    // Earlier positions are not carried over; the new block starts zeroed.
    delete[] verts_;
    verts_ = vecs_ = nullptr;
    // Summed in 64 bits, since two counts of 2,000,000,000 would overflow an int. A total beyond
    // the int range is handled like a failed allocation and leaves both counts at 0.
    const long long total = static_cast<long long>(vertices) + vectors;
    if (total > 0 && total <= 0x7FFFFFFF) verts_ = NewZeroed<WyVector>(static_cast<int>(total));
    if (verts_) {
        vertCount_ = vertices;
        vecCount_ = vectors;
        // With 16 vertices and 48 vectors the block has 64 entries and vecs_ starts at entry 16.
        // Without vectors it stays null, which SetVec and GetVec test for.
        if (vectors > 0) vecs_ = verts_ + vertices;
    } else {
        vertCount_ = vecCount_ = 0;
    }
    topologyChanged_ = true;
}

void QzPatchMesh::SetVert(int index, const WyVector* position) {
    if (!position || !verts_ || index < 0 || index >= vertCount_) return;
    verts_[index] = *position;
    // Moving a point leaves the connectivity alone, so only the built flag is cleared and the
    // topology mark is not touched.
    patchFlags_ &= ~QZPATCHMESH_BUILT;
}

void QzPatchMesh::GetVert(int index, WyVector* position) {
    // On a bad index the caller's variable keeps its old value; the other getters with output
    // parameters behave the same way.
    if (!position || !verts_ || index < 0 || index >= vertCount_) return;
    *position = verts_[index];
}

void QzPatchMesh::SetVec(int index, const WyVector* position) {
    if (!position || !vecs_ || index < 0 || index >= vecCount_) return;
    vecs_[index] = *position;
    patchFlags_ &= ~QZPATCHMESH_BUILT;
}

void QzPatchMesh::GetVec(int index, WyVector* position) {
    if (!position || !vecs_ || index < 0 || index >= vecCount_) return;
    *position = vecs_[index];
}

// ---- edges ----

void QzPatchMesh::SetEdgeCount(int count) {
    delete[] edges_;
    edges_ = NewZeroed<QzPatchEdge>(count);
    edgeCount_ = edges_ ? count : 0;
    topologyChanged_ = true;
}

void QzPatchMesh::SetEdge(int index, const QzPatchEdge* edge) {
    if (!edge || !edges_ || index < 0 || index >= edgeCount_) return;
    edges_[index] = *edge;
}

void QzPatchMesh::GetEdge(int index, QzPatchEdge* edge) {
    if (!edge || !edges_ || index < 0 || index >= edgeCount_) return;
    *edge = edges_[index];
}

// ---- patches ----

void QzPatchMesh::SetPatchCount(int count) {
    // Must come before the array is deleted, as the auxiliary points are reachable only through
    // it.
    ClearAux();
    delete[] patches_;
    delete[] smoothing_;
    patches_ = NewZeroed<QzPatch>(count);
    smoothing_ = patches_ ? NewZeroed<std::uint32_t>(count) : nullptr;
    // patches_ and smoothing_ exist together or not at all, which lets the rest of the class use
    // patchCount_ for both.
    if (patches_ && !smoothing_) {
        delete[] patches_;
        patches_ = nullptr;
    }
    patchCount_ = patches_ ? count : 0;
    // All bits set puts a new patch in all 32 smoothing groups, so it shares a group with any
    // neighbour that has at least one.
    for (int i = 0; i < patchCount_; ++i) smoothing_[i] = 0xFFFFFFFFu;
    topologyChanged_ = true;
}

void QzPatchMesh::SetPatch(int index, const QzPatch* patch) {
    if (!patch || !patches_ || index < 0 || index >= patchCount_) return;
    // The auxiliary points of the patch replaced no longer belong to anything.
    WyVector* old = patches_[index].aux;
    // The structure copy also brings in the caller's aux pointer. It is dropped at once, because
    // the mesh would otherwise delete memory it does not own.
    patches_[index] = *patch;
    patches_[index].aux = nullptr;
    delete[] old;
    topologyChanged_ = true;
}

// The copy carries the mesh's own aux pointer. The caller must not free it, and it dangles once
// SetPatch replaces this patch or SetPatchCount or Clear runs.
void QzPatchMesh::GetPatch(int index, QzPatch* patch) {
    if (!patch || !patches_ || index < 0 || index >= patchCount_) return;
    *patch = patches_[index];
}

void QzPatchMesh::SetPatchSM(int index, unsigned long groups) {
    if (!smoothing_ || index < 0 || index >= patchCount_) return;
    // Groups are a 32-bit mask; where unsigned long is wider, the upper bits are lost.
    smoothing_[index] = static_cast<std::uint32_t>(groups);
    topologyChanged_ = true;
}

// Answers 0 for a bad index, which looks the same as a patch that belongs to no group.
unsigned long QzPatchMesh::GetPatchSM(int index) {
    if (!smoothing_ || index < 0 || index >= patchCount_) return 0;
    return smoothing_[index];
}

// ---- texture patches and texture vertices ----

void QzPatchMesh::SetTVPatchCount(int count) {
    delete[] tvPatches_;
    tvPatches_ = NewZeroed<QzTVPatch>(count);
    tvPatchCount_ = tvPatches_ ? count : 0;
}

void QzPatchMesh::SetTVPatch(int index, const QzTVPatch* patch) {
    if (!patch || !tvPatches_ || index < 0 || index >= tvPatchCount_) return;
    tvPatches_[index] = *patch;
}

void QzPatchMesh::GetTVPatch(int index, QzTVPatch* patch) {
    if (!patch || !tvPatches_ || index < 0 || index >= tvPatchCount_) return;
    *patch = tvPatches_[index];
}

void QzPatchMesh::SetTVCount(int count) {
    delete[] tvs_;
    tvs_ = NewZeroed<WyUV>(count);
    tvCount_ = tvs_ ? count : 0;
}

void QzPatchMesh::SetTV(int index, float u, float v) {
    if (!tvs_ || index < 0 || index >= tvCount_) return;
    tvs_[index] = WyUV(u, v);
}

void QzPatchMesh::GetTV(int index, float* u, float* v) {
    if (!tvs_ || index < 0 || index >= tvCount_) return;
    // Either output may be null when only one coordinate is wanted.
    if (u) *u = tvs_[index].u;
    if (v) *v = tvs_[index].v;
}

// ---- settings ----

void QzPatchMesh::SetIterationCount(int count) {
    iterationCount_ = std::max(count, 0);
    patchFlags_ &= ~QZPATCHMESH_BUILT;
}

void QzPatchMesh::SetMaterial(QzMaterial* material) {
    // The material is held by ID, not by pointer, with 0 meaning none. Setting the same material
    // again does not trigger a rebuild.
    const QZ_ID id = material ? static_cast<QzObject*>(material)->GetID() : 0;
    if (id != material_) patchFlags_ &= ~QZPATCHMESH_BUILT;
    material_ = id;
}

// Looks the ID up on every call, so a material that no longer exists gives null instead of a
// dangling pointer. The class is checked because the cast itself would not notice another kind of
// object.
QzMaterial* QzPatchMesh::GetMaterial() {
    if (!material_) return nullptr;
    QzObject* o = QzGetObject(material_);
    if (!o || !QzIsChildClassOf(o->GetClassID(), QZCID_MATERIAL)) return nullptr;
    return static_cast<QzMaterial*>(o);
}

QZERROR QzPatchMesh::FromMesh(QzMesh*) { return QZERR_NOTIMPLEMENTED; }
QZERROR QzPatchMesh::ToMesh(QzMesh*, int) { return QZERR_NOTIMPLEMENTED; }

// ---- modifier interface ----

WyVector* QzPatchMesh::GetModifierVertices(std::uint32_t* stride) {
    // Modifiers see vertices and vectors as one run of points, vertices first, which works because
    // both lie in the same block.
    if (stride) *stride = sizeof(WyVector);
    return verts_;
}

// Has to cover the same range as the pointer from GetModifierVertices: 16 vertices and 48 vectors
// give 64.
int QzPatchMesh::GetModifierVertexCount() { return vertCount_ + vecCount_; }

// The tessellation is outdated in either case; the argument only decides whether automatic
// smoothing is on for the next build.
void QzPatchMesh::ModifierVertexMove(int rebuildNormals, int) {
    patchFlags_ &= ~QZPATCHMESH_BUILT;
    if (rebuildNormals)
        patchFlags_ |= QZPATCHMESH_AUTOSMOOTH;
    else
        patchFlags_ &= ~(QZPATCHMESH_BUILT | QZPATCHMESH_AUTOSMOOTH);
}

// ---- object operations ----

int QzPatchMesh::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (!QzGetObject(id)) return 0;
        if (id == material_) return 1;
        return QzMesh::Notify(kind, id, arg);
    case QZNOTIFY_DELETE:
        // If the ID no longer resolves, the call becomes a check, which drops the material
        // reference when its object is gone.
        if (!QzGetObject(id)) return Notify(QZNOTIFY_CHECK, 0, arg);
        // Done before the base class is told, and through the setter so that the built flag is
        // cleared too.
        if (id == material_) SetMaterial(nullptr);
        return QzMesh::Notify(kind, id, arg);
    case QZNOTIFY_GETSIZE:
        // An edge counts as 24 bytes, and a patch as its 88-byte word image plus 4 for its
        // smoothing mask. With 4 vertices, 8 vectors, 4 edges and 1 patch, this level adds 12 * 20
        // + 92 + 80 = 412.
        return QzMesh::Notify(kind, id, arg) + 12 * (vertCount_ + vecCount_ + 2 * edgeCount_) + 16 * tvPatchCount_ +
               8 * tvCount_ + 92 * patchCount_ + 80;
    case QZNOTIFY_CHECK:
        if (material_ && !QzGetObject(material_)) material_ = 0;
        if (!material_) SetMaterial(nullptr);
        return QzMesh::Notify(kind, id, arg);
    default:
        return QzMesh::Notify(kind, id, arg);
    }
}

QZERROR QzPatchMesh::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzPatchMesh::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_PATCHMESH, [&] { return CreateQzPatchMesh(name); }); r != QZ_OK)
        return r;
    // The mesh level takes the target made here and copies through a state
    // chunk of this object written with every flag bit set.
    return QzMesh::CreateCopy(name, target);
}

void QzPatchMesh::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    if (!file) return;
    // The chunk stores only the material's ID, so the material itself has to be handed to the file
    // separately.
    if (QzMaterial* m = GetMaterial()) file->SaveObject(static_cast<QzObject*>(m), flags);
}

void QzPatchMesh::AddToScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObject::AddToScene(scene, dependencies);
    // Without dependencies only the mesh enters the scene; with them its material follows.
    // RemoveFromScene mirrors this.
    if (!dependencies) return;
    if (QzMaterial* m = GetMaterial()) static_cast<QzBeObject*>(m)->AddToScene(scene, dependencies);
}

void QzPatchMesh::RemoveFromScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObject::RemoveFromScene(scene, dependencies);
    if (!dependencies) return;
    if (QzMaterial* m = GetMaterial()) static_cast<QzBeObject*>(m)->RemoveFromScene(scene, dependencies);
}

// ---- state chunks ----

QzStateChunk* QzPatchMesh::SaveState(std::uint32_t flags) {
    // The tessellation is never stored: it is rebuilt from the patches.
    CleanRenderMesh();
    QzStateChunk* c = QzStartDerivedChunk(QZCID_PATCHMESH, QzMesh::SaveState(flags));
    if (!c) return nullptr;
    WritePatchData(c);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzPatchMesh::Save(QzFile* file, std::uint32_t flags) {
    // Has to precede the base class call, which would otherwise see the generated vertices and
    // faces.
    CleanRenderMesh();
    QzStateChunk* c = QzStartDerivedChunk(QZCID_PATCHMESH, QzMesh::Save(file, flags));
    if (!c) return nullptr;
    WritePatchData(c);
    c->CloseIfExactClass(GetClassID());
    return c;
}

// The order of these writes is the format: ReadPatchData consumes the fields one by one without
// tags between them.
void QzPatchMesh::WritePatchData(QzStateChunk* c) {
    c->SetDataVersion(kPatchMeshVersion);
    c->WriteIdentifier(QZPATCHMESH_CHUNK_DATA);
    c->WriteDword(patchFlags_);
    c->WriteObjectID(material_);
    c->WriteInt(iterationCount_);
    // The array below holds vertices and vectors together, so the vector count is stored to let
    // the reader find the split.
    c->WriteInt(vecCount_);
    c->WriteArray(vertCount_ + vecCount_, sizeof(WyVector), verts_);
    std::uint32_t* words = nullptr;
    if (patchCount_ > 0) words = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(patchCount_) * kPatchWords];
    if (words)
        for (int i = 0; i < patchCount_; ++i)
            PatchToWords(patches_[i], words + static_cast<std::size_t>(i) * kPatchWords);
    c->WriteArray(words ? patchCount_ : 0, kPatchWords * 4, words);
    delete[] words;
    c->WriteArray(edgeCount_, sizeof(QzPatchEdge), edges_);
    c->WriteArray(tvPatchCount_, sizeof(QzTVPatch), tvPatches_);
    c->WriteArray(tvCount_, sizeof(WyUV), tvs_);
    // Smoothing masks have a section of their own, so the reader can do without them and fall back
    // to all groups.
    c->WriteIdentifier(QZPATCHMESH_CHUNK_SMOOTHING);
    c->WriteArray(patchCount_, 4, smoothing_);
}

// The mesh level reads its part first. Load follows the same path, and the flag passed on only
// selects the wording of the console message.
QZERROR QzPatchMesh::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzMesh::ReadState(chunk);
    return ReadPatchData(chunk, false);
}

QZERROR QzPatchMesh::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzMesh::Load(chunk);
    return ReadPatchData(chunk, true);
}

QZERROR QzPatchMesh::ReadPatchData(QzStateChunk* c, bool file) {
    (void)c->GetDataVersion();  // a single layout exists so far
    const int size = c->SeekIdentifierAndReturnSize(QZPATCHMESH_CHUNK_DATA);
    // A size of 0 can mean an empty section or none, so a second seek tells them apart. If there
    // is none, the function returns before Clear and the present control data is left as it was.
    if (size <= 0 && !c->SeekIdentifier(QZPATCHMESH_CHUNK_DATA)) {
        std::string text =
            std::string(GetName() ? GetName() : "") +
            (file ? " : Obsolete version of PatchMesh format: Cannot Load" : " : Obsolete version of PatchMesh format");
        QzOutputToConsole(text.c_str(), 1);
        return QZ_OK;
    }
    std::uint32_t remaining = static_cast<std::uint32_t>(std::max(size, 0));
    Clear();
    // Fields past the section's end read as 0.
    auto word = [&]() -> std::uint32_t {
        // `remaining` tracks the bytes left in the section and is shared with ReadSizedArray, so
        // single fields and arrays draw on the same budget.
        if (remaining < 4) return 0;
        remaining -= 4;
        return c->ReadDword();
    };
    // No tessellation comes with the chunk, so a stored built flag is masked out; automatic
    // smoothing is switched on whatever was stored.
    patchFlags_ = (word() & ~QZPATCHMESH_BUILT) | QZPATCHMESH_AUTOSMOOTH;
    // The material reference: one word, remapped with the chunk.
    material_ = remaining >= 4 ? c->ReadObjectID(QZCID_MATERIAL) : 0;
    // Accounts for the material's word, which was read directly and not through the lambda.
    remaining = remaining >= 4 ? remaining - 4 : 0;
    // Goes through the setter so that a negative stored value becomes 0.
    SetIterationCount(static_cast<std::int32_t>(word()));
    const int vectors = static_cast<std::int32_t>(word());

    std::uint8_t* data = nullptr;
    int n = ReadSizedArray(c, sizeof(WyVector), remaining, &data);
    // With 64 stored points and 48 vectors, the first 16 are vertices and vecs_ starts at entry
    // 16. A vector count outside 0 to n rejects the whole array, leaving no control points.
    if (n > 0 && vectors >= 0 && vectors <= n) {
        verts_ = reinterpret_cast<WyVector*>(new (std::nothrow) WyVector[static_cast<std::size_t>(n)]);
        if (verts_) {
            std::memcpy(static_cast<void*>(verts_), data, static_cast<std::size_t>(n) * sizeof(WyVector));
            vertCount_ = n - vectors;
            vecCount_ = vectors;
            vecs_ = vectors > 0 ? verts_ + vertCount_ : nullptr;
        }
    }
    // ReadSizedArray sets the pointer to null whenever it delivers nothing, so this delete is
    // harmless after a refused or empty array.
    delete[] data;

    n = ReadSizedArray(c, kPatchWords * 4, remaining, &data);
    if (n > 0) {
        patches_ = NewZeroed<QzPatch>(n);
        smoothing_ = NewZeroed<std::uint32_t>(n);
        if (patches_ && smoothing_) {
            patchCount_ = n;
            for (int i = 0; i < n; ++i) {
                std::uint32_t w[kPatchWords];
                std::memcpy(w, data + static_cast<std::size_t>(i) * kPatchWords * 4, sizeof w);
                PatchFromWords(w, patches_[i]);
                // The default for each patch until the smoothing section, read further down,
                // overrides it.
                smoothing_[i] = 0xFFFFFFFFu;
            }
        } else {
            delete[] patches_;
            delete[] smoothing_;
            patches_ = nullptr;
            smoothing_ = nullptr;
        }
    }
    delete[] data;

    n = ReadSizedArray(c, sizeof(QzPatchEdge), remaining, &data);
    // The count is set only after a successful allocation; otherwise the null pointer and the 0
    // left by Clear still agree.
    if (n > 0 && (edges_ = NewZeroed<QzPatchEdge>(n))) {
        std::memcpy(edges_, data, static_cast<std::size_t>(n) * sizeof(QzPatchEdge));
        edgeCount_ = n;
    }
    delete[] data;

    n = ReadSizedArray(c, sizeof(QzTVPatch), remaining, &data);
    if (n > 0 && (tvPatches_ = NewZeroed<QzTVPatch>(n))) {
        std::memcpy(tvPatches_, data, static_cast<std::size_t>(n) * sizeof(QzTVPatch));
        tvPatchCount_ = n;
    }
    delete[] data;

    n = ReadSizedArray(c, sizeof(WyUV), remaining, &data);
    if (n > 0 && (tvs_ = NewZeroed<WyUV>(n))) {
        std::memcpy(static_cast<void*>(tvs_), data, static_cast<std::size_t>(n) * sizeof(WyUV));
        tvCount_ = n;
    }
    delete[] data;

    const int smSize = c->SeekIdentifierAndReturnSize(QZPATCHMESH_CHUNK_SMOOTHING);
    // Without patches there is no smoothing array to fill, so the section is skipped.
    if (smSize > 0 && smoothing_) {
        // This is a different section, so the byte budget starts afresh.
        remaining = static_cast<std::uint32_t>(smSize);
        // With 3 masks stored for 5 patches, patches 3 and 4 keep 0xFFFFFFFF; masks beyond
        // patchCount_ are ignored.
        n = ReadSizedArray(c, 4, remaining, &data);
        // Patches the section does not reach stay in every group.
        for (int i = 0; data && i < std::min(n, patchCount_); ++i)
            std::memcpy(&smoothing_[i], data + static_cast<std::size_t>(i) * 4, 4);
        delete[] data;
    }
    topologyChanged_ = true;
    // Comes last because points, patches and smoothing masks must all be in place before the
    // surface is generated.
    BuildRenderMesh();
    return QZ_OK;
}
