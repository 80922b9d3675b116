// The render engine's mesh: interleaved 32-byte vertices, faces, lines, up
// to eight extra texture-coordinate channels, cached bounds and material
// groups, and the pre-render, render and post-render callbacks.
#pragma once

#include <vector>

#include "objects/WyObject.h"

struct WyMesh : WyObject {
    struct Channel {
        std::vector<WyUV> uv;
        bool hasCoords = false;
        WyMaterial* material = nullptr;
        int32_t sourceBlend = 0;
        int32_t destBlend = 0;
        int32_t active = 0;
    };
    struct MaterialGroup {
        WyMaterial* material = nullptr;
        std::vector<int32_t> faces;
        std::vector<uint16_t> indices;  // 3 per face, in face order
    };

    explicit WyMesh(const char* name);
    ~WyMesh() override;
    int GetMemorySize() override;
    int Copy(WyObject** destination, const char* name, int flags) override;

    int SetVertexCount(int count);
    int SetFaceCount(int count);
    int SetLineCount(int count);
    // The cached barycentre, radius and local box, recomputed when stale;
    // false for a mesh without vertices.
    bool ComputeBounds();
    float GetRadius();
    WyVector GetBaryCenter();
    int GetLocalBox(WyBbox* box);
    int AddChannel(WyMaterial* material, int copy);
    int RemoveChannel(WyMaterial* material);
    int DeleteIsolatedVertices();
    void Optimize();
    bool IsTransparent();
    int Render(WyDevice* device, WyMoveable* moveable);
    int SetRenderCallBack(WyMeshRenderCallback function, void* argument);
    void DeleteAllCallbacks();

    std::vector<WyVertex> vertices;
    std::vector<WyFace> faces;
    uint32_t flags = WYMESH_VISIBLE | WYMESH_CHANNELS;
    // Next to the flags: asking a mesh for its materials (as a mesh leaving
    // a scene does) reads both, and then only the line that holds them.
    // The first group's material, set with the groups: most meshes have one
    // group, whose material is then read without the groups themselves.
    WyMaterial* firstMaterial = nullptr;
    std::vector<MaterialGroup> groups;
    std::vector<WyVector> linePickPositions;  // built by the picking code
    std::vector<uint16_t> linePickFaces;
    WyVector baryCenter;
    float radius = 0.0f;
    WyBbox localBox{WyVector(0, 0, 0), WyVector(0, 0, 0)};
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    Channel channels[8];
    int32_t channelCount = 0;
    int32_t lineCount = 0;
    std::vector<WyLine> lines;
    int32_t linesPickWidth = 10;
    std::vector<WyVector> separateNormals;
    std::vector<uint32_t> separateColors;
    std::vector<uint32_t> separateSpeculars;
    WyArray* preRender = nullptr;
    WyArray* postRender = nullptr;
    WyCallbackRecord* renderCallback = nullptr;
};

namespace wy3d {
// The default mesh render callback of the drawing code.
void DefaultMeshRender(WyDevice* device, WyMoveable* moveable, WyMesh* mesh, void* argument);
}  // namespace wy3d
