// The render device: one drawing target (a window with its OpenGL context,
// or a texture), its camera parameters and matrices, the statistics and
// pick records of the last scene pass, and the host's callbacks.
#pragma once

#include <vector>

#include "objects/WyObject.h"

struct WySprite3D;

struct WyDevice : WyObject {
    explicit WyDevice(const char* name);
    ~WyDevice() override;
    int GetMemorySize() override;

    // Type 1 world, 2 view, 3 projection (given in the engine's form and
    // kept in OpenGL form). The model-view and combined matrices follow.
    int SetTransformationMatrix(int type, const WyMatrix& m);
    int GetTransformationMatrix(int type, WyMatrix* m);
    void DeleteCallbacks();
    void ResetObjectExtents();
    void GetObjectExtents(int32_t* out) const;
    // Widens the extents and records the object (when given) for picking.
    void AddDrawnObject(int32_t left, int32_t top, int32_t right, int32_t bottom, WyMoveable* object);

    // Lifecycle and the render pass.
    int Create(void* window, int width, int height);
    int Destroy();
    int CreateOnTexture(WyTexture* texture);
    int Resize(int width, int height);
    int GoFullScreen(int width, int height, int depth);
    int StopFullScreen();
    // The window's size, and a viewport covering all of it.
    void SetWindowSize(int width, int height);
    int MakeCurrent();
    int UpdateProjection(bool force);
    void UpdateMirrorFlag();
    int Render(WyScene* scene);
    int PrepareBackground(WyScene* scene);
    int Clear(int clearBackground, int clearDepth);
    int DrawScene(WyScene* scene);
    int BackToFront();
    // Makes the context current through the driver (a no-op without one).
    void MakeContextCurrent() const;
    // The scene of the last pass, the default and the current material, or
    // null once the object has been deleted: the device holds no reference.
    WyScene* Scene() const;
    WyMaterial* DefaultMaterial() const;
    WyMaterial* CurrentMaterial() const;

    WyMatrix world, inverseWorld, view, modelView, projection, combined;
    int32_t objectExtents[4] = {1000000, 1000000, -1000000, -1000000};
    WyArray* preRender = nullptr;
    WyArray* postRender = nullptr;
    WyMaterial* currentMaterial = nullptr;
    WyMaterial* defaultMaterial = nullptr;
    void* window = nullptr;
    void* savedParent = nullptr;
    int32_t savedRect[4] = {0, 0, 0, 0};
    int32_t created = 0;  // an OpenGL context exists
    int32_t mirrored = 0;
    int32_t texturing = 1;
    int32_t shadeLimit = 2;
    int32_t wireframeOverlay = 0;
    int32_t clearDepth = 1;
    int32_t clearBackground = 1;
    int32_t displayBitsPerPixel = 16;
    float projWindow[4] = {-1.0f, 1.0f, 2.0f, 2.0f};
    float depthRange[2] = {0.0f, 1.0f};
    float fieldOfView = 0.7853982f;
    float nearPlane = 1.0f, farPlane = 5000.0f;
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t windowSize[2] = {-1, -1};
    int32_t deviceBitsPerPixel = 16;
    float zoom = 1.0f;
    int32_t perspective = 1;
    int32_t projectionValid = 0;
    int32_t fullScreenField = 0;
    WyStats stats{};
    WyScene* currentScene = nullptr;
    struct PickRecord {
        int32_t rect[4];
        WyMoveable* moveable;
    };
    std::vector<PickRecord> pickRecords;  // capacity: size(); count below
    int32_t pickCount = 0;
    WyTexture* targetTexture = nullptr;
    WyImageDesc bestFormat{};
    int32_t bestFormatSet = 0;
    int32_t destroying = 0;
    int32_t modeChange = 0;
    // The stencil value the last put-over of pixels marked with (0: the
    // stencil buffer may hold anything, a new or resized one).
    uint32_t stencilMark = 0;
};

namespace wy3d {
// The 3D sprite's quad drawing; 0 without an OpenGL context.
int DrawSprite3D(WyDevice* device, WySprite3D* sprite);
// Row-vector products shared by the drawing code.
void MultiplyMatrix(WyMatrix& result, const WyMatrix& a, const WyMatrix& b);  // b x a
void TransformPoint4(float result[4], const WyVector& p, const WyMatrix& m);
void TransformPointClip(float result[4], uint32_t* flags, const WyVector& p, const WyMatrix& m);
// Clip flags of clip coordinates, compared on the float bit patterns.
uint32_t ClipFlags(const float c[4]);
}  // namespace wy3d
