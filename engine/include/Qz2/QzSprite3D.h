// The 3D sprite: a 3D entity drawn as a textured rectangle in the scene,
// looking like its material and optionally facing the camera. Its render
// object is the render engine's 3D sprite, a kind of moveable, so every
// entity operation works on it; what is particular to the 3D sprite lives
// in that object's sprite description.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"

class QzMaterial;

// How a 3D sprite faces the camera.
enum WYSPRITE3D_TYPE : int {
    WYSPRITE3D_BILLBOARD = 0,
    WYSPRITE3D_XROTATE = 1,
    WYSPRITE3D_YROTATE = 2,
    WYSPRITE3D_ORIENTABLE = 3,
};

// Identifier of the 3D sprite's chunk.
enum : std::uint32_t { QZSPRITE3D_CHUNK_DESC = 0x400000 };

class QzSprite3D : public Qz3dEntity {
public:
    explicit QzSprite3D(const char* name = nullptr);
    ~QzSprite3D() override;

    QZ_CLASSID GetClassID() override { return QZCID_SPRITE3D; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    void SetMaterial(QzMaterial* material);
    QzMaterial* GetMaterial();
    void SetSize(float width, float height);
    void GetSize(float* width, float* height);
    void SetOffset(float x, float y);
    void GetOffset(float* x, float* y);
    void SetUVMapping(float leftU, float topV, float rightU, float bottomV);
    void GetUVMapping(float* leftU, float* topV, float* rightU, float* bottomV);
    void SetMode(WYSPRITE3D_TYPE mode);
    WYSPRITE3D_TYPE GetMode();

    WyObject* GetWySprite3D() const { return GetWyMoveable(); }

private:
    QZERROR ReadChunk(QzStateChunk* chunk, bool file);

    QZ_ID material_ = 0;
};

QzSprite3D* CreateQzSprite3D(const char* name);
