// The set of objects that a device draws: lists by kind, a camera and a
// background material of its own, ambient light, fog and sort functions,
// and the render lists that the drawing pass fills.
#pragma once

#include <vector>

#include "objects/WyObject.h"

struct WyScene : WyObject {
    explicit WyScene(const char* name);
    ~WyScene() override;
    int GetMemorySize() override;

    int AttachObject(WyObject* object);
    int DetachObject(WyObject* object);
    int DetachAll();
    // Wy3DClearAll: empty, camera attached again, no sort function, no fog.
    void ClearForClearAll();
    WyObject* GetObjectByName(const char* name, WyObject* after);
    int ComputeObjectList(uint32_t classId, WyArray* array);
    int GetBoundingBox(WyBbox* out);
    void GetDesc(WySceneDesc* d) const;
    void SetDesc(const WySceneDesc* d);

    // The drawing pass: lights, fog, classification, transparent sort, sort
    // functions, each listed moveable drawn. 0 for a null device.
    int Draw(WyDevice* device);
    // Orders the transparent list from back to front.
    void SortTransparent();

    void ClearRenderLists();
    void ClassifyHierarchy(WyMoveable* moveable);
    void ClassifyHierarchyInside(WyMoveable* moveable);
    void SkipHierarchy(WyMoveable* moveable);

    WyObjectList all, moveables, lights, sprites3D, materials, sprites, textures, meshes, roots;
    std::vector<WyMoveable*> opaque, second, transparent;  // render lists
    WyDevice* drawingDevice = nullptr;
    WyMaterial* background = nullptr;
    WyMoveable* camera = nullptr;
    uint32_t ambient = 0xF0F0F;
    int32_t fogMode = 0;
    float fogStart = 1.0f, fogEnd = 100.0f, fogDensity = 1.0f;
    uint32_t fogColor = 0;
    WySortFunction sortFunctions[WYSCENE_MAXSORT] = {};
    void* sortArguments[WYSCENE_MAXSORT] = {};
    int32_t sortCount = 0;

private:
    WyObjectList* ClassList(uint32_t classId);
    void CreateCameraAndBackground();
    void PutInRenderList(WyMoveable* moveable);
    // The walk of ClassifyHierarchy, and of ClassifyHierarchyInside when
    // `inside`.
    void Classify(WyMoveable* moveable, bool inside);
};
