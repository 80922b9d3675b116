// A 3D entity whose moveable is a render-engine light. Every light
// property lives in the render-engine light's description; the light object
// reads and writes it there and keeps no copy.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"

enum WYLIGHT_TYPE : int {
    WYLIGHT_POINT = 1,
    WYLIGHT_SPOT = 2,
    WYLIGHT_DIRECTIONAL = 3,
    WYLIGHT_PARALLEL = 4,
};

// Identifier of the light's part of a state chunk: words 1 to 14 of the
// light description.
enum : std::uint32_t {
    QZLIGHT_CHUNK_DESC = 0x400000,
};

struct WyLightDesc;

class QzLight : public Qz3dEntity {
public:
    explicit QzLight(const char* name = nullptr);
    ~QzLight() override;

    QZ_CLASSID GetClassID() override { return QZCID_LIGHT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    // Copying through a copy context copies nothing and answers 0.
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    // The render-engine light (the entity's moveable).
    WyObject* GetWyLight() const { return GetWyMoveable(); }

    // Each setter reads the description, changes one word and writes it
    // back; no value is checked.
    void SetType(WYLIGHT_TYPE type);
    WYLIGHT_TYPE GetType();
    // 0x00RRGGBB; alpha is set to 0.
    void SetColor(std::uint32_t color);
    // 0-255 components; alpha is set to 0.
    void SetColor(int r, int g, int b);
    // 0-1 components, unchanged; alpha is set to 0.
    void SetColor(float r, float g, float b);
    // Packed 0xAARRGGBB.
    std::uint32_t GetColor();
    void SetConstantAttenuation(float value);
    float GetConstantAttenuation();
    void SetLinearAttenuation(float value);
    float GetLinearAttenuation();
    void SetQuadraticAttenuation(float value);
    float GetQuadraticAttenuation();
    void SetRange(float range);
    float GetRange();
    void SetHotSpot(float hotSpot);
    float GetHotSpot();
    void SetFallOff(float fallOff);
    float GetFallOff();
    void SetFallOffShape(float shape);
    float GetFallOffShape();
    void Active(int active);
    int GetActivity();
    void SetSpecularFlag(int specular);
    int GetSpecularFlag();

private:
    // The description of the render light; false (and zeroed) without one.
    bool ReadDesc(WyLightDesc* desc);
    void WriteDesc(WyLightDesc* desc);
    void ReadDescPart(QzStateChunk* chunk);
};

// Null when memory runs out.
QzLight* CreateQzLight(const char* name);
