// The grid: a 3D entity whose local frame holds width x length square
// cells, each one local unit wide, on the local XZ plane between local
// heights 0 and 1. The entity's scale turns cells into world sizes and the
// unit height into the grid's height validity. A grid owns its layers, at
// most one per layer type, each holding one 32-bit value per cell.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"

class QzLayer;

// A grid's orientation mode; stored, not interpreted by the grid.
enum QZ_GRIDORIENTATION : std::int32_t {
    QZ_GRIDORIENTATION_FREE = 0,
    QZ_GRIDORIENTATION_XZ = 1,
    QZ_GRIDORIENTATION_XY = 2,
    QZ_GRIDORIENTATION_YZ = 3,
};

// State chunk identifier (and SaveState flag) of the grid's own data.
enum : std::uint32_t { QZGRID_CHUNK_ID = 0x400000 };

class QzGrid : public Qz3dEntity {
public:
    explicit QzGrid(const char* name = nullptr);
    ~QzGrid() override;

    QZ_CLASSID GetClassID() override { return QZCID_GRID; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void Show(int show = 1) override;

    // Dimensions. Changing them reallocates and clears every layer's values.
    int GetWidth() const { return width_; }
    int GetLength() const { return length_; }
    void SetDimensions(int width, int length, float sizeX, float sizeZ);
    void SetHeightValidity(float height);
    float GetHeightValidity();
    int GetPriority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    QZ_GRIDORIENTATION GetOrientationMode() const { return orientation_; }
    void SetOrientationMode(QZ_GRIDORIENTATION mode) { orientation_ = mode; }
    int IsActive();

    // Cells and positions.
    float Get2dCoordsForm3dPos(WyVector* position, int* x, int* z);
    void Get3dPosFrom2dCoords(WyVector* result, int x, int z);

    // Classifications (attributes of the category "Grid Classification").
    int AddClassification(int attribute);
    int AddClassification(const char* name);
    int RemoveClassification(int attribute);
    int RemoveClassification(const char* name);
    int HasCompatibleClass(Qz3dEntity* entity);

    // Layers.
    int GetLayerCount() const { return layerCount_; }
    QzObjectArray* GetLayers() { return layers_; }
    QzLayer* AddLayer(int type, int format);
    QzLayer* AddLayer(const char* typeName, int format);
    QzLayer* GetLayer(int type);
    QzLayer* GetLayer(const char* typeName);
    int RemoveLayer(int type);
    int RemoveLayer(const char* typeName);
    int RemoveAllLayers();

    // The visual mesh: a translucent box whose top face shows the layers.
    void ConstructMeshTexture(float alpha);
    void DestroyMeshTexture();
    QZ_ID GetVisualMeshId() const { return visualMesh_; }
    // Paints the existing visual mesh's texture again from the layers (a
    // layer read after its grid calls it).
    void RefreshMeshTexture();

private:
    QzLayer* NewLayer(int type, const char* name);
    void ResizeLayers();
    void PaintTexture(QzTexture* texture, int texelWidth, int texelHeight);
    void DropDeadLayers();

    QzObjectArray* layers_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t length_ = 0;
    std::int32_t layerCount_ = 0;
    std::int32_t priority_ = 0;
    QZ_GRIDORIENTATION orientation_ = QZ_GRIDORIENTATION_FREE;
    QZ_ID visualMesh_ = 0;
};

QzGrid* CreateQzGrid(const char* name);
