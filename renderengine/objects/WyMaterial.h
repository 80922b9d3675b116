// Materials, lights and 3D sprites of the render engine.
#pragma once

#include "objects/WyMoveable.h"

struct WyMaterial : WyObject {
    explicit WyMaterial(const char* name);
    int GetMemorySize() override;
    int Copy(WyObject** destination, const char* name, int flags) override;

    // Diffuse alpha below 1 or a destination blend other than "Zero".
    bool IsTransparent() const { return diffuse.a < 1.0f || destBlend != 1; }
    void SetDiffuse(const WyColor& c);
    void GetDesc(WyMaterialDesc* d) const;
    void SetDesc(const WyMaterialDesc* d);

    WyColor ambient{0.3f, 0.3f, 0.3f, 1.0f};
    WyColor diffuse{0.7f, 0.7f, 0.7f, 1.0f};
    WyColor specular{0.5f, 0.5f, 0.5f, 1.0f};
    WyColor emissive{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t twoSided = 0;
    float power = 0.0f;
    WyTexture* texture = nullptr;  // not owned
    int32_t textureBlend = 2;
    int32_t minFilter = 2;
    int32_t magFilter = 2;
    int32_t sourceBlend = 2;
    int32_t destBlend = 1;
    int32_t shadeMode = 2;
    int32_t fillMode = 3;
    int32_t addressMode = 1;
    uint32_t borderColor = 0;
    int32_t groupScratch = 0;  // working word of the mesh's material grouping
};

struct WyLight : WyMoveable {
    explicit WyLight(const char* name);
    int GetMemorySize() override;
    int Copy(WyObject** destination, const char* name, int flags) override;
    void GetDesc(WyLightDesc* d) const;
    void SetDesc(const WyLightDesc* d);

    int32_t active = 1;
    int32_t specularFlag = 0;
    float color[3] = {1.0f, 1.0f, 1.0f};
    float attenuation0 = 1.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    int32_t type = 1;
    float range = 5000.0f;
    float fallOff = 0.7853982f;
    float hotSpot = 0.6981317f;
    float fallOffShape = 1.0f;
};

struct WySprite3D : WyMoveable {
    explicit WySprite3D(const char* name);
    int GetMemorySize() override;
    int Copy(WyObject** destination, const char* name, int flags) override;
    void UpdateBox() override;
    int RayIntersection(const WyVector* origin, const WyVector* end, WyIntersectionDesc* desc,
                        WyMoveable* reference) override;
    int IsInViewFrustrum(WyDevice* device) override;

    void GetDesc(WySprite3DDesc* d) const;
    void SetDesc(const WySprite3DDesc* d);
    void SetUVMapping(float leftU, float topV, float rightU, float bottomV);
    void SetColors(uint32_t color, uint32_t specularColor);
    // Computes the quad's positions from the half size and offset.
    void ValidateQuad();

    WyMaterial* material = nullptr;  // not owned
    int32_t mode = 0;
    float halfSize[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    WyVertex quad[4];
    WyFace quadFaces[2];
    int32_t quadValid = 0;
};

namespace wy3d {
// Set when a material's diffuse alpha or destination blend changes; the
// scene drawing pass clears it once it has classified the scene.
bool TransparencyChanged();
void SetTransparencyChanged(bool changed);
// Makes the material current on the device (render states, texture); 0
// for a device without an OpenGL context.
int MaterialSetAsCurrent(WyMaterial* material, WyDevice* device);
// The 3D sprite's own drawing callback.
int Sprite3DRender(WyDevice* device, WyMoveable* moveable, void* argument);
}  // namespace wy3d
