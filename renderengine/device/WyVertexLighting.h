// The engine's own per-vertex lighting (OpenGL's lighting stays off): the
// scene's active lights, brought into each object's coordinates once per
// object, lit against a material into one RGBA colour per vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "Wy3D/Wy3DRecords.h"

struct WyLight;

namespace wy3d {

class VertexLighting {
public:
    struct Light {
        WyVector worldPosition, localPosition, worldDirection, localDirection, half;
        float range, invRange, range2;
        float color[3];
        float constant, linear, quadratic;
        float falloffShape;
        float active;
        float cosOuter, cosInner, invConeWidth;
        int32_t specular;
        int32_t attenuation;
        int32_t type;
    };

    void ClearLights() { lights_.clear(); }
    void AddLight(const WyLight* light);
    void PrepareForMatrix(const WyMatrix& world, const WyMatrix& inverseWorld, const WyVector& eye);
    void PrepareForMoveable(WyMoveable* moveable, const WyVector& eye);
    void SetMaterial(const WyMaterial* material, const WyScene* scene);
    // Lights the vertices named by the index list (all of them without one);
    // the colours are read back by vertex number.
    void ComputeColors(int count, const void* positions, int positionStride, const void* normals, int normalStride,
                       const uint16_t* indices, int indexCount);
    const float* Color(int vertex) const { return &colors_[static_cast<size_t>(vertex) * 4]; }
    // Every vertex's colour, four floats each, for drawing from arrays.
    const float* Colors() const { return colors_.data(); }
    int LightCount() const { return static_cast<int>(lights_.size()); }
    const Light& LightAt(int i) const { return lights_[static_cast<size_t>(i)]; }

private:
    void LightVertex(const WyVector& p, const WyVector& n, float* out) const;
    std::vector<Light> lights_;
    float alpha_ = 1.0f, power_ = 0.0f;
    float diffuse_[3] = {0, 0, 0}, specular_[3] = {0, 0, 0}, base_[3] = {0, 0, 0};
    WyVector scale_{1, 1, 1};
    std::vector<float> colors_;
    std::vector<uint8_t> done_;
};

VertexLighting& Lighting();

}  // namespace wy3d
