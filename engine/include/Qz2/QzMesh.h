// The mesh: vertices, triangular faces with materials and edge flags, line
// segments, extra material passes (channels), vertex weights and the
// triangle collision model. The geometry itself lives in a render-engine
// mesh reached through the bound render engine's table; the mesh keeps no
// copy of it and always steps through the arrays by the strides handed out.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers): the face record's material and
// the channel record's material. Chunk images stay 32-bit words.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"
#include "WyBbox.h"
#include "WyVector.h"

struct WyObject;
struct WyDevice;
struct WyMoveable;
struct WyMesh;
struct WyFace;
struct WyLine;
struct WyChannelDesc;
namespace zcoll {
class Model;
}

enum WYMESH_LITMODE : std::int32_t { WYMESH_PRELITMODE = 0, WYMESH_LITMODE_LIT = 1 };
enum WYTEXTURE_WRAPMODE : std::int32_t {
    WYTEXTURE_WRAPMODE_NONE = 0,
    WYTEXTURE_WRAPMODE_VLOOP = 1,
    WYTEXTURE_WRAPMODE_ULOOP = 2,
    WYTEXTURE_WRAPMODE_UVLOOP = 3,
};

// Mesh chunk identifiers.
enum : std::uint32_t {
    QZMESH_CHUNK_CHANNELS = 0x4000,
    QZMESH_CHUNK_FLAGS = 0x2000,
    QZMESH_CHUNK_FACES = 0x10000,
    QZMESH_CHUNK_VERTICES = 0x20000,
    QZMESH_CHUNK_LINES = 0x40000,
    QZMESH_CHUNK_WEIGHTS = 0x80000,
};

using QzMeshRenderCallback = void (*)(WyDevice* device, WyMoveable* moveable, WyMesh* mesh, void* argument);

class QzMesh : public QzBeObject {
public:
    explicit QzMesh(const char* name = nullptr);
    ~QzMesh() override;

    QZ_CLASSID GetClassID() override { return QZCID_MESH; }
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
    // Modifier-vertex interface shared with patch meshes.
    virtual WyVector* GetModifierVertices(std::uint32_t* stride);                 // 17
    virtual int GetModifierVertexCount();                                         // 18
    virtual void ModifierVertexMove(int rebuildNormals, int rebuildFaceNormals);  // 19

    WyObject* GetWyMesh() const { return mesh_; }

    // Vertices.
    QZERROR SetVertexCount(int count);
    int GetVertexCount();
    void SetVertexPosition(int index, const WyVector* position);
    void GetVertexPosition(int index, WyVector* position);
    void SetVertexNormal(int index, const WyVector* normal);
    void GetVertexNormal(int index, WyVector* normal);
    void SetVertexColor(int index, std::uint32_t argb);
    std::uint32_t GetVertexColor(int index);
    void SetVertexSpecularColor(int index, std::uint32_t argb);
    std::uint32_t GetVertexSpecularColor(int index);
    // Set -1 is the default set, 0..7 a channel's set.
    void SetVertexTextureCoordinates(int index, float u, float v, int set = -1);
    void GetVertexTextureCoordinates(int index, float* u, float* v, int set = -1);
    WyVector* GetPositionsPtr(std::uint32_t* stride);
    WyVector* GetNormalsPtr(std::uint32_t* stride);
    std::uint32_t* GetColorsPtr(std::uint32_t* stride);
    std::uint32_t* GetSpecularColorsPtr(std::uint32_t* stride);
    float* GetTextureCoordinatesPtr(std::uint32_t* stride, int set = -1);

    // Faces (24-byte records on the original layout; use sizeof(WyFace)).
    QZERROR SetFaceCount(int count);
    int GetFaceCount();
    WyFace* GetFacesPtr();
    void SetFaceVertexIndex(int face, int a, int b, int c);
    void GetFaceVertexIndex(int face, int* a, int* b, int* c);
    void SetFaceEdgeFlags(int face, int flags);
    int GetFaceEdgeFlags(int face);
    void SetFaceMaterial(int face, QzMaterial* material);
    QzMaterial* GetFaceMaterial(int face);
    void ApplyGlobalMaterial(QzMaterial* material);
    void GetFaceNormal(int face, WyVector* normal);

    // Flags.
    void SetFlags(std::uint32_t flags);
    std::uint32_t GetFlags();
    void Show(int visible);
    std::uint32_t IsVisible();
    void SetLitMode(WYMESH_LITMODE mode);
    WYMESH_LITMODE GetLitMode();
    void SetWrapMode(WYTEXTURE_WRAPMODE mode);
    WYTEXTURE_WRAPMODE GetWrapMode();
    void SetTransparent(int transparent);
    std::uint32_t IsTransparent();
    void SetLineMode(int lineMode);
    std::uint32_t GetLineMode();

    // Change notifications.
    void VertexMove();
    void UVChanged();
    void NormalChanged();
    void ColorChanged();
    void LineChanged();
    void UnOptimize();

    // Lines.
    QZERROR SetLineCount(int count);
    int GetLineCount();
    WyLine* GetLinesPtr();
    void SetLinesPickWidth(int width);
    int GetLinesPickWidth();
    void SetLine(int index, int first, int second);
    void GetLine(int index, int* first, int* second);
    void CreateLineStrip(int start, int count, int startVertex);

    // Channels.
    int GetChannelCount();
    int AddChannel(QzMaterial* material, int copyTextureCoordinates = 1);
    void RemoveChannel(QzMaterial* material);
    void RemoveChannel(int index);
    void ActivateChannel(int index, int active);
    void ActivateAllChannels(int active);
    int IsChannelActive(int index);
    int GetChannelByMaterial(QzMaterial* material);
    void SetChannelMaterial(int index, QzMaterial* material);
    QzMaterial* GetChannelMaterial(int index);
    void SetChannelSourceBlend(int index, std::int32_t blend);
    std::int32_t GetChannelSourceBlend(int index);
    void SetChannelDestBlend(int index, std::int32_t blend);
    std::int32_t GetChannelDestBlend(int index);

    // Materials as the render engine groups them.
    int GetMaterialCount();
    QzMaterial* GetMaterial(int index);
    int ComputeMaterialList(QzObjectArray* array);

    // Drawing.
    QZERROR Render(QzRenderContext* context, Qz3dEntity* entity);
    int AddPreRenderCallBack(QzMeshRenderCallback callback, void* argument);
    int RemovePreRenderCallBack(QzMeshRenderCallback callback, void* argument);
    int AddPostRenderCallBack(QzMeshRenderCallback callback, void* argument);
    int RemovePostRenderCallBack(QzMeshRenderCallback callback, void* argument);
    int SetRenderCallBack(QzMeshRenderCallback callback, void* argument);
    int SetDefaultRenderCallBack();

    // Vertex weights.
    void SetVertexWeightsCount(int count);
    int GetVertexWeightsCount() const { return weightCount_; }
    float* GetVertexWeightsPtr() const { return weights_; }
    void SetVertexWeight(int index, float weight);
    float GetVertexWeight(int index) const;

    // Geometry operations.
    void BuildNormals();
    void BuildFaceNormals();
    void ScaleVertices(const WyVector* scale, const WyVector* pivot = nullptr);
    void ScaleVertices(float sx, float sy, float sz, const WyVector* pivot = nullptr);
    void RotateVertices(const WyVector* axis, float angle);
    void TranslateVertices(const WyVector* translation);
    int DeleteIsolatedVertices();
    void DissociateAllFaces();
    int GetLocalBox(WyBbox* box);
    float GetRadius();
    void GetBaryCenter(WyVector* center);
    int BuildCollisionModel();
    zcoll::Model* GetCollisionModel() const { return collision_; }

    // A number that changes whenever the positions, the face indices or the
    // counts may have changed: the count setters, the change notifications
    // VertexMove and UnOptimize (which whoever writes through the array
    // pointers calls), loads and the deletion of isolated vertices. Taken
    // from one counter shared by every mesh, so that no two meshes, nor one
    // mesh before and after a change, ever answer the same number: data kept
    // from the mesh under a stamp still matches it while the stamp is equal.
    std::uint64_t GetChangeStamp() const { return changeStamp_; }

protected:
    // Writes the mesh sections into `chunk` (already holding the base part);
    // `file` adds the weights.
    void WriteMeshData(QzStateChunk* chunk, bool file);
    QZERROR ReadMeshData(QzStateChunk* chunk, bool file);

    WyFace* FaceAt(int face);
    void ChangeFlags(std::uint32_t set, std::uint32_t clear);
    bool GetChannel(int index, WyChannelDesc* desc);
    bool PutChannel(int index, WyChannelDesc* desc);
    // Leaves no channel, whether or not each still has its material.
    void RemoveAllChannels();

private:
    static constexpr std::uint32_t kFlagUVChanged = 0x4000, kFlagNormalsChanged = 0x8000, kFlagColorsChanged = 0x10000,
                                   kFlagPositionsChanged = 0x20000;

    void DiscardCollisionModel();
    void ResizeWeights(int count);
    void GeometryChanged();

    WyObject* mesh_ = nullptr;
    zcoll::Model* collision_ = nullptr;
    float* weights_ = nullptr;
    std::int32_t weightCount_ = 0;
    std::uint64_t changeStamp_;
};

QzMesh* CreateQzMesh(const char* name);
