// The patch mesh: a curved surface made of triangular (quartic) and
// quadrilateral (bicubic) Bezier patches sharing control vertices, edge
// vectors and interior vectors. Its mesh part is never edited directly: it
// holds the tessellation, rebuilt from the patches just before drawing
// whenever something changed.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers): the patch's auxiliary-point
// pointer (word 17), which makes the in-memory patch 96 bytes. Chunks keep
// the 22-word (88-byte) patch image with that word always 0.
#pragma once

#include <cstdint>

#include "Qz2/QzMesh.h"
#include "WyVector.h"

// Patch kinds.
enum : std::int32_t { QZPATCH_TRI = 3, QZPATCH_QUAD = 4 };

// Patch flags.
enum : std::uint32_t {
    QZPATCHMESH_BUILT = 0x1,       // the tessellation is up to date
    QZPATCHMESH_AUTOSMOOTH = 0x2,  // vertex normals computed after tessellation
};

// Patch mesh chunk identifiers.
enum : std::uint32_t {
    QZPATCHMESH_CHUNK_DATA = 0x1000000,
    QZPATCHMESH_CHUNK_SMOOTHING = 0x2000000,
};

struct QzPatch {
    std::int32_t type;         // QZPATCH_TRI or QZPATCH_QUAD
    std::int32_t v[4];         // corner vertices (v[3] unused by triangles)
    std::int32_t vec[8];       // side j: vec[2j] next to v[j], vec[2j+1] next to v[j+1]
    std::int32_t interior[4];  // interior[k] belongs to corner k
    WyVector* aux;             // nine auxiliary points of a triangle, computed
    std::int32_t edge[4];      // edge[j] is side j
};

struct QzPatchEdge {
    std::int32_t v1;      // first vertex
    std::int32_t vec12;   // vector next to the first vertex
    std::int32_t vec21;   // vector next to the second vertex
    std::int32_t v2;      // second vertex
    std::int32_t patch1;  // first patch
    std::int32_t patch2;  // second patch, -1 when only one patch uses the edge
};
static_assert(sizeof(QzPatchEdge) == 24);

struct QzTVPatch {
    std::int32_t tv[4];  // texture vertex of each corner
};
static_assert(sizeof(QzTVPatch) == 16);

class QzPatchMesh : public QzMesh {
public:
    explicit QzPatchMesh(const char* name = nullptr);
    ~QzPatchMesh() override;

    QZ_CLASSID GetClassID() override { return QZCID_PATCHMESH; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;
    // The control points (vertices, then vectors) are what deformers move.
    WyVector* GetModifierVertices(std::uint32_t* stride) override;
    int GetModifierVertexCount() override;
    void ModifierVertexMove(int rebuildNormals, int unused) override;

    // Control vertices and vectors.
    void SetVertVecCount(int vertices, int vectors);
    int GetVertCount() const { return vertCount_; }
    int GetVecCount() const { return vecCount_; }
    WyVector* GetVerts() const { return verts_; }
    WyVector* GetVecs() const { return vecs_; }
    void SetVert(int index, const WyVector* position);
    void GetVert(int index, WyVector* position);
    void SetVec(int index, const WyVector* position);
    void GetVec(int index, WyVector* position);

    // Edges.
    void SetEdgeCount(int count);
    int GetEdgeCount() const { return edgeCount_; }
    QzPatchEdge* GetEdges() const { return edges_; }
    void SetEdge(int index, const QzPatchEdge* edge);
    void GetEdge(int index, QzPatchEdge* edge);

    // Patches and their smoothing groups.
    void SetPatchCount(int count);
    int GetPatchCount() const { return patchCount_; }
    QzPatch* GetPatches() const { return patches_; }
    void SetPatch(int index, const QzPatch* patch);
    void GetPatch(int index, QzPatch* patch);
    void SetPatchSM(int index, unsigned long groups);
    unsigned long GetPatchSM(int index);

    // Texture patches and texture vertices.
    void SetTVPatchCount(int count);
    int GetTVPatchCount() const { return tvPatchCount_; }
    QzTVPatch* GetTVPatches() const { return tvPatches_; }
    void SetTVPatch(int index, const QzTVPatch* patch);
    void GetTVPatch(int index, QzTVPatch* patch);
    void SetTVCount(int count);
    int GetTVCount() const { return tvCount_; }
    WyUV* GetTVs() const { return tvs_; }
    void SetTV(int index, float u, float v);
    void GetTV(int index, float* u, float* v);

    // Tessellation settings.
    void SetIterationCount(int count);
    int GetIterationCount() const { return iterationCount_; }
    void SetPatchFlags(unsigned long flags) { patchFlags_ = static_cast<std::uint32_t>(flags); }
    unsigned long GetPatchFlags() const { return patchFlags_; }
    void SetMaterial(QzMaterial* material);
    QzMaterial* GetMaterial();
    using QzMesh::GetMaterial;

    // Evaluation and tessellation.
    void ComputePatchAux(int patch);
    void ComputePatchInteriors(int patch);
    // u weights corner 1, v corner 2, w corner 0 (u + v + w = 1). Uses the
    // auxiliary points of the last ComputePatchAux (made on first use).
    void EvalTriPatchPos(int patch, float u, float v, float w, WyVector* position, WyUV* uv);
    // Corner 0 at (0, 0), 1 at (0, 1), 2 at (1, 1), 3 at (1, 0).
    void EvalQuadPatchPos(int patch, float u, float v, WyVector* position, WyUV* uv);
    void BuildRenderMesh();
    void CleanRenderMesh();
    void ClearAux();
    void Clear();

    QZERROR FromMesh(QzMesh* mesh);
    QZERROR ToMesh(QzMesh* mesh, int flags);

    // Render-vertex index of each corner of each patch (four per patch, -1
    // while unset) and the split vertices, as the last build left them.
    const std::int32_t* GetCornerTable() const { return corners_; }
    int GetSplitVertexCount() const { return splitCount_; }

private:
    struct Build;
    QZERROR ReadPatchData(QzStateChunk* chunk, bool file);
    void WritePatchData(QzStateChunk* chunk);
    // Every index of the patch falls inside the arrays it names.
    bool PatchValid(int patch) const;
    // The texture vertex of each corner, when the patch has them all.
    bool TexturePatch(int patch, WyUV* corners) const;
    void RebuildTables();
    bool SharesRun(const QzPatchEdge& edge) const;
    int RunStart(const Build& build, int edge, int patch) const;
    void EvalSide(int patch, int side, float t, WyVector* position, WyUV* uv);
    void EvalRun(Build& build, int edge, int patch, int start);
    int LatticeVertex(const Build& build, int patch, int i, int j) const;
    int LatticeCornerVertex(int patch, int corner) const;

    WyVector* verts_ = nullptr;  // vertices, then vectors
    WyVector* vecs_ = nullptr;
    std::int32_t vertCount_ = 0, vecCount_ = 0;
    QzPatch* patches_ = nullptr;
    std::uint32_t* smoothing_ = nullptr;
    std::int32_t patchCount_ = 0;
    QzPatchEdge* edges_ = nullptr;
    std::int32_t edgeCount_ = 0;
    WyUV* tvs_ = nullptr;
    std::int32_t tvCount_ = 0;
    QzTVPatch* tvPatches_ = nullptr;
    std::int32_t tvPatchCount_ = 0;
    std::uint32_t patchFlags_ = QZPATCHMESH_AUTOSMOOTH;
    QZ_ID material_ = 0;
    std::int32_t iterationCount_ = 0;
    std::int32_t* corners_ = nullptr;
    std::int32_t* splitSources_ = nullptr;
    std::int32_t splitCount_ = 0;
    bool topologyChanged_ = true;
};

QzPatchMesh* CreateQzPatchMesh(const char* name);
