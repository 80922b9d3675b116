/*
 * Computes diffuse and specular light per vertex on the CPU from a copied list of lights. The
 * steps build on each other: AddLight fills the list, a prepare call brings its records into one
 * object's axes and switches them on or off for that object, SetMaterial copies the surface
 * values, and ComputeColors runs LightVertex over the vertices. Each step leaves its results in
 * members that the next one reads, so a new object needs a new prepare call and a new material
 * needs a new SetMaterial before colours are computed. The light list stays until it is cleared,
 * and the colour buffer is reused from one mesh to the next.
 */
#include "device/WyVertexLighting.h"

#include <cmath>

#include "objects/WyMaterial.h"
#include "objects/WyScene.h"

namespace wy3d {

// One shared instance, built on the first call. It holds the lights as prepared for one object,
// one material and one set of colours, so a caller has to finish reading its colours before the
// next ComputeColors call overwrites them.
VertexLighting& Lighting() {
    static VertexLighting l;
    return l;
}

// Copies what the lighting needs out of the light, so later changes to the light have no effect
// until the list is cleared and filled again. Null and inactive lights are left out of the list.
// The local fields are not filled in here; they wait for PrepareForMatrix.
void VertexLighting::AddLight(const WyLight* light) {
    if (!light || !light->active) return;
    // The list doubles as it grows: two records at a time made the scene pass
    // over thousands of lights copy the list once per light.
    Light r{};
    // Row 3 of the world matrix is the light's position and row 2 its own z axis, which is the way
    // the light shines.
    r.worldPosition = light->world.GetRow(3);
    r.worldDirection = light->world.GetRow(2);
    r.range = light->range;
    r.invRange = 1.0f / light->range;
    r.range2 = light->range * light->range;
    for (int i = 0; i < 3; ++i) r.color[i] = light->color[i];
    r.constant = light->attenuation0;
    r.linear = light->attenuation1;
    r.quadratic = light->attenuation2;
    r.falloffShape = light->fallOffShape;
    r.specular = light->specularFlag;
    r.type = light->type;
    // Both cone angles are full angles in radians, so half of each is measured from the axis. With
    // a fallOff of 2.0944 (120 degrees) cosOuter is cos 60 = 0.5, and with a hotSpot of 1.0472 (60
    // degrees) cosInner is cos 30 = 0.866.
    r.cosOuter = std::cos(light->fallOff * 0.5f);
    r.cosInner = std::cos(light->hotSpot * 0.5f);
    // Turns the cosine range between the two cones into 0 to 1; for cosines 0.866 and 0.5 it is 1
    // / 0.366 = 2.73. If both angles are equal the factor is not finite, but LightVertex does not
    // use it then, because a cosine above cosOuter is also above cosInner.
    r.invConeWidth = 1.0f / (r.cosInner - r.cosOuter);
    // With neither a linear nor a quadratic term the intensity is just the constant, and
    // LightVertex can leave out the distance formula.
    r.attenuation = (r.linear != 0.0f || r.quadratic != 0.0f) ? 1 : 0;
    r.active = 1.0f;
    lights_.push_back(r);
}

namespace {
// Gives the unit vector pointing back towards the light, in the object's axes; the minus sign lets
// a plain dot product with a normal be positive on lit surfaces. The inverse matrix divides each
// component by the object's scale on that axis, and the multiplication by scale takes that out
// again, leaving just the rotation.
WyVector LocalDirection(const WyVector& worldDirection, const WyMatrix& inverseWorld, const WyVector& scale) {
    WyVector d;
    Wy3DRotateVector(d, inverseWorld, worldDirection);
    return -Normalize(Normalize(d) * scale);
}
}  // namespace

// Brings every light into the object's axes, but keeps lengths in world units by multiplying the
// object's scale back in. The eye must be given in the object's axes too, since its direction is
// added to local vectors. Half vectors are computed once per object, from its origin, and not per
// vertex, which makes highlights cheaper but approximate on large objects near a light.
void VertexLighting::PrepareForMatrix(const WyMatrix& world, const WyMatrix& inverseWorld, const WyVector& eye) {
    // The lengths of the first three rows are the object's scale along its x, y and z axes.
    // LightVertex applies the same scale to the vertices.
    scale_ = WyVector(Magnitude(world.GetRow(0)), Magnitude(world.GetRow(1)), Magnitude(world.GetRow(2)));
    const WyVector eyeDir = Normalize(eye);
    for (Light& l : lights_) {
        // Undoes the switching off that PrepareForMoveable may have done for the previous object.
        l.active = 1.0f;
        switch (l.type) {
        case 1:
        case 2: {
            WyVector p;
            Wy3DMultiplyMatrixVector(p, inverseWorld, l.worldPosition);
            // Example: an unrotated object at the origin, scaled by 2, and a light at world x =
            // 10. The inverse matrix gives 5, and the scale brings it back to 10. A vertex at x =
            // 3 becomes 6 in LightVertex, so the distance is 4 in world units and can be compared
            // with the light's range directly.
            l.localPosition = p * scale_;
            l.half = Normalize(Normalize(l.localPosition) + eyeDir);
            if (l.type == 2) l.localDirection = LocalDirection(l.worldDirection, inverseWorld, scale_);
            break;
        }
        case 3:
            l.localDirection = LocalDirection(l.worldDirection, inverseWorld, scale_);
            l.half = Normalize(l.localDirection + eyeDir);
            break;
        case 4:
            // The direction from the object's origin to the light serves for all its vertices, so
            // LightVertex can handle this type in the same branch as type 3, without distance or
            // cone.
            Wy3DMultiplyMatrixVector(l.localPosition, inverseWorld, l.worldPosition);
            l.localDirection = Normalize(l.localPosition);
            l.half = Normalize(l.localDirection + eyeDir);
            break;
        default:
            break;
        }
    }
}

// Prepares the lights for an object and then switches off the point and spot lights (types 1 and
// 2) that are too far away to reach it. The preparation has to come first because it sets every
// light active. An object without a bounding box keeps all its lights.
void VertexLighting::PrepareForMoveable(WyMoveable* moveable, const WyVector& eye) {
    PrepareForMatrix(moveable->world, moveable->InverseWorld(), eye);
    WyBbox box;
    if (!moveable->GetBoundingBox(&box, 0)) return;
    const WyVector centre = (box.Max + box.Min) * 0.5f;
    const float halfSize = Magnitude((box.Max - box.Min) * 0.5f);
    for (Light& l : lights_) {
        if (l.type != 1 && l.type != 2) continue;
        // The box is replaced by the sphere around it, so the test may keep a light that does not
        // reach the object. For a box from -1 to 1 on each axis the radius is 1.73: with a range
        // of 10, a light 12 away is dropped (10.27) and one 11 away is kept (9.27). The centre
        // must be in world coordinates, as worldPosition is.
        if (Magnitude(l.worldPosition - centre) - halfSize > l.range) l.active = 0.0f;
    }
}

// Copies the material's values and works out the part of the colour that no light changes. A null
// material leaves the previous one in force. A null scene counts as black ambient light, so only
// the emissive colour remains in the base.
void VertexLighting::SetMaterial(const WyMaterial* m, const WyScene* scene) {
    if (!m) return;
    alpha_ = m->diffuse.a;
    power_ = m->power;
    diffuse_[0] = m->diffuse.r, diffuse_[1] = m->diffuse.g, diffuse_[2] = m->diffuse.b;
    specular_[0] = m->specular.r, specular_[1] = m->specular.g, specular_[2] = m->specular.b;
    const uint32_t a = scene ? scene->ambient : 0;
    const float ar = static_cast<float>((a >> 16) & 0xFF), ag = static_cast<float>((a >> 8) & 0xFF),
                ab = static_cast<float>(a & 0xFF);
    // The packed ambient colour has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. For
    // 0x804020 red is 128 / 255 = 0.502; with a material ambient of 0.5 and an emissive of 0.1 the
    // red base is 0.351.
    base_[0] = ar / 255.0f * m->ambient.r + m->emissive.r;
    base_[1] = ag / 255.0f * m->ambient.g + m->emissive.g;
    base_[2] = ab / 255.0f * m->ambient.b + m->emissive.b;
}

// Sums diffuse light in D and highlights in S over the active lights, then applies the material
// once at the end. The normal is used as given, in the object's axes, so it should have unit
// length for the dot products to be cosines.
void VertexLighting::LightVertex(const WyVector& p, const WyVector& n, float* out) const {
    float D[3] = {0, 0, 0}, S[3] = {0, 0, 0};
    for (const Light& l : lights_) {
        if (l.active == 0.0f) continue;
        float intensity = 0.0f;
        if (l.type == 1) {
            const WyVector L = l.localPosition - p * scale_;
            const float d2 = SquareMagnitude(L);
            if (d2 < l.range2) {
                const float d = std::sqrt(d2);
                intensity = l.constant;
                if (l.attenuation) {
                    // t falls from 1 at the light to 0 at the end of its range, so the intensity
                    // goes from the sum of the three terms down to the constant. With a range of
                    // 10 and a distance of 4, t is 0.6; a linear term of 1 alone then gives 0.6.
                    const float t = (l.range - d) / l.range;
                    intensity = l.quadratic * t * t + l.linear * t + l.constant;
                }
                // L still has its full length here, so dividing by d makes the dot product a
                // cosine. The test that follows keeps a light behind the surface from taking light
                // away.
                const float f = intensity * DotProduct(n, L) / d;
                if (f > 0.0f)
                    for (int i = 0; i < 3; ++i) D[i] += l.color[i] * f;
            }
        } else if (l.type == 2) {
            const WyVector L = l.localPosition - p * scale_;
            const float d = Magnitude(L);
            const WyVector u = L / d;
            const float c = DotProduct(u, l.localDirection);
            if (c > l.cosOuter) {
                // Full strength inside the inner cone, fading linearly in the cosine to 0 at the
                // outer one. With cosines 0.866 and 0.5, a vertex at 0.683 gets 0.183 * 2.73 =
                // 0.5.
                const float spot = c > l.cosInner ? 1.0f : (c - l.cosOuter) * l.invConeWidth;
                intensity = l.constant;
                if (l.attenuation) {
                    const float t = (l.range - d) / l.range;
                    intensity = (l.quadratic * t + l.linear) * t + l.constant;
                }
                intensity *= spot;
                const float f = DotProduct(u, n) * intensity;
                if (f > 0.0f)
                    for (int i = 0; i < 3; ++i) D[i] += l.color[i] * f;
            }
        } else {
            intensity = 1.0f;
            const float f = DotProduct(l.localDirection, n);
            if (f > 0.0f)
                for (int i = 0; i < 3; ++i) D[i] += l.color[i] * f;
        }
        // The intensity carries the distance and cone fading over to the highlight. It is still 0
        // for a vertex outside a type 1 light's range or a type 2 light's cone, so those get no
        // highlight either. A material power of 0 turns highlights off altogether.
        if (l.specular && power_ != 0.0f && intensity > 0.0f) {
            float s = DotProduct(l.half, n);
            if (s > 0.0f) {
                s = std::pow(s, power_);
                for (int i = 0; i < 3; ++i) S[i] += l.color[i] * (s * intensity);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Highlights go into the same colour as the diffuse light, and the sum is cut at 1: a D of
        // 0.9 with a diffuse of 0.8 and a base of 0.4 gives 1.12, stored as 1. Alpha comes from
        // the material alone.
        float c = D[i] * diffuse_[i] + base_[i];
        if (power_ != 0.0f) c += S[i] * specular_[i];
        out[i] = c > 1.0f ? 1.0f : c;
    }
    out[3] = alpha_;
}

// Results are stored by vertex number, not by position in the index list. With an index list,
// vertices it does not name keep whatever an earlier call left in the buffer, so only the named
// ones may be read back. An index count of 0 lights all vertices even if a list is given.
void VertexLighting::ComputeColors(int count, const void* positions, int positionStride, const void* normals,
                                   int normalStride, const uint16_t* indices, int indexCount) {
    if (count <= 0 || !positions || !normals) return;
    // Both buffers only grow, and they grow together: four floats and one flag per vertex. Growing
    // may move the storage, so a pointer taken from Colors() or Color() must be fetched again
    // after a call with more vertices.
    if (static_cast<size_t>(count) * 4 > colors_.size()) {
        colors_.assign(static_cast<size_t>(count) * 4, 0.0f);
        done_.assign(static_cast<size_t>(count), 0);
    }
    // Vertex i starts i * stride bytes in, so with a stride of 32 vertex 3 is at byte 96. Copying
    // the bytes works for any alignment of interleaved data, and the widened index keeps the
    // product from overflowing an int.
    auto P = [&](int i) {
        WyVector v;
        std::memcpy(&v, static_cast<const uint8_t*>(positions) + static_cast<ptrdiff_t>(i) * positionStride, sizeof v);
        return v;
    };
    auto N = [&](int i) {
        WyVector v;
        std::memcpy(&v, static_cast<const uint8_t*>(normals) + static_cast<ptrdiff_t>(i) * normalStride, sizeof v);
        return v;
    };
    if (!indices || indexCount == 0) {
        for (int i = 0; i < count; ++i) LightVertex(P(i), N(i), &colors_[static_cast<size_t>(i) * 4]);
        return;
    }
    // Clears the flags of this call's vertices, since the buffer may still hold marks from the
    // previous mesh. The flags let a vertex shared by several triangles be lit once: for indices 0
    // 1 2 2 1 3, four vertices are computed instead of six.
    std::fill(done_.begin(), done_.begin() + count, 0);
    for (int k = 0; k < indexCount; ++k) {
        const int i = indices[k];
        // An index past the vertex count names no vertex: it is not lit.
        if (i >= count || done_[static_cast<size_t>(i)]) continue;
        LightVertex(P(i), N(i), &colors_[static_cast<size_t>(i) * 4]);
        done_[static_cast<size_t>(i)] = 1;
    }
}

}  // namespace wy3d
