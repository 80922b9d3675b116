/*
 * Implements materials, lights and 3D sprites, three object kinds whose settings travel as a block
 * through a description struct and whose Copy lets the base class copy first and then adds its own
 * fields. Changes to a material that may alter its transparency raise one shared flag, which
 * meshes read before trusting a cached answer. A sprite is a moveable without mesh geometry of its
 * own making: it keeps a four-vertex quad whose positions are built on demand from half size and
 * offset. Drawing and ray tests therefore validate the quad before they use it.
 */
#include "objects/WyMaterial.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "device/WyDevice.h"

namespace wy3d {
namespace {
// Shared by all materials rather than kept per material. WyMesh::IsTransparent takes its
// remembered answer only while this is false, so raising it makes meshes look at their materials
// again.
bool g_transparencyChanged = false;
}
bool TransparencyChanged() { return g_transparencyChanged; }
void SetTransparencyChanged(bool changed) { g_transparencyChanged = changed; }
}  // namespace wy3d

// --- WyMaterial ------------------------------------------------------------------------

WyMaterial::WyMaterial(const char* n) : WyObject(n) { classId = WYCLASS_MATERIAL; }

int WyMaterial::GetMemorySize() { return WyObject::GetMemorySize() + 116; }

void WyMaterial::SetDiffuse(const WyColor& c) {
    // Compared before the assignment, while the old alpha is still there. Colour changes that
    // leave alpha alone do not raise the flag, and nothing here lowers it.
    if (c.a != diffuse.a) wy3d::SetTransparencyChanged(true);
    diffuse = c;
}

void WyMaterial::GetDesc(WyMaterialDesc* d) const {
    d->Diffuse = diffuse;
    d->Ambient = ambient;
    d->Specular = specular;
    d->Emissive = emissive;
    d->Power = power;
    d->Texture = texture;
    d->TwoSided = twoSided;
    d->TextureBlend = textureBlend;
    d->MinFilter = minFilter;
    d->MagFilter = magFilter;
    d->SourceBlend = sourceBlend;
    d->DestBlend = destBlend;
    d->ShadeMode = shadeMode;
    d->FillMode = fillMode;
    d->AddressMode = addressMode;
    d->BorderColor = borderColor;
}

void WyMaterial::SetDesc(const WyMaterialDesc* d) {
    // Both tests need the old values, so they come before the copying. Diffuse alpha and
    // destination blend are the two fields WyMaterial::IsTransparent reads; a new one used there
    // must be tested here too.
    if (d->Diffuse.a != diffuse.a || d->DestBlend != destBlend) wy3d::SetTransparencyChanged(true);
    diffuse = d->Diffuse;
    ambient = d->Ambient;
    specular = d->Specular;
    emissive = d->Emissive;
    power = d->Power;
    texture = d->Texture;
    twoSided = d->TwoSided;
    textureBlend = d->TextureBlend;
    minFilter = d->MinFilter;
    magFilter = d->MagFilter;
    sourceBlend = d->SourceBlend;
    destBlend = d->DestBlend;
    shadeMode = d->ShadeMode;
    fillMode = d->FillMode;
    addressMode = d->AddressMode;
    borderColor = d->BorderColor;
}

int WyMaterial::Copy(WyObject** destination, const char* n, int f) {
    if (!PrepareCopy(destination, n, WYCLASS_MATERIAL,
                     [](const char* nm) { return new (std::nothrow) WyMaterial(nm); }))
        return 0;
    if (!WyObject::Copy(destination, n, f)) return 0;
    auto* d = static_cast<WyMaterial*>(*destination);
    d->ambient = ambient;
    // Goes through SetDiffuse so that a destination whose alpha differs raises the transparency
    // flag, as a direct assignment would not.
    d->SetDiffuse(diffuse);
    d->specular = specular;
    d->emissive = emissive;
    d->twoSided = twoSided;
    d->power = power;
    // A source without a texture leaves the destination's texture in place instead of clearing it.
    if (texture) d->texture = texture;
    d->textureBlend = textureBlend;
    d->minFilter = minFilter;
    d->magFilter = magFilter;
    // Must run before destBlend is overwritten below, or the difference could no longer be seen.
    if (d->destBlend != destBlend) wy3d::SetTransparencyChanged(true);
    d->sourceBlend = sourceBlend;
    d->destBlend = destBlend;
    d->shadeMode = shadeMode;
    d->fillMode = fillMode;
    d->addressMode = addressMode;
    d->borderColor = borderColor;
    return 1;
}

// --- WyLight ----------------------------------------------------------------------------------

WyLight::WyLight(const char* n) : WyMoveable(n) { classId = WYCLASS_LIGHT; }

int WyLight::GetMemorySize() { return WyMoveable::GetMemorySize() + 52; }

void WyLight::GetDesc(WyLightDesc* d) const {
    d->Type = type;
    d->Color.r = color[0];
    d->Color.g = color[1];
    d->Color.b = color[2];
    d->Active = active;
    d->Specular = specularFlag;
    d->Attenuation0 = attenuation0;
    d->Attenuation1 = attenuation1;
    d->Attenuation2 = attenuation2;
    d->Range = range;
    d->FallOff = fallOff;
    d->HotSpot = hotSpot;
    d->FallOffShape = fallOffShape;
}

void WyLight::SetDesc(const WyLightDesc* d) {
    type = d->Type;
    color[0] = d->Color.r;
    color[1] = d->Color.g;
    color[2] = d->Color.b;
    active = d->Active;
    specularFlag = d->Specular;
    attenuation0 = d->Attenuation0;
    attenuation1 = d->Attenuation1;
    attenuation2 = d->Attenuation2;
    range = d->Range;
    fallOff = d->FallOff;
    hotSpot = d->HotSpot;
    fallOffShape = d->FallOffShape;
}

int WyLight::Copy(WyObject** destination, const char* n, int f) {
    if (!PrepareCopy(destination, n, WYCLASS_LIGHT, [](const char* nm) { return new (std::nothrow) WyLight(nm); }))
        return 0;
    if (!WyMoveable::Copy(destination, n, f)) return 0;
    auto* d = static_cast<WyLight*>(*destination);
    // The light's own fields pass through the description struct, so a field added to WyLight is
    // copied here once both GetDesc and SetDesc handle it. Position and hierarchy are left to
    // WyMoveable::Copy.
    WyLightDesc desc{};
    GetDesc(&desc);
    d->SetDesc(&desc);
    return 1;
}

// --- WySprite3D ---------------------------------------------------------------------------------

namespace {
// Corner order is top left, top right, bottom right, bottom left. The texture coordinates, the
// face indices and SetUVMapping all rely on it.
const float kCorners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
}

WySprite3D::WySprite3D(const char* n) : WyMoveable(n) {
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i] = WyVertex{};
        quad[i].Color() = 0xFFFFFFFFu;
        quad[i].U = uv[i][0];
        quad[i].V = uv[i][1];
    }
    // Both triangles run counter-clockwise seen from +z, which agrees with the (0, 0, 1) normal
    // set below. They share the diagonal between corners 0 and 2.
    const uint16_t fv[2][3] = {{2, 1, 0}, {0, 3, 2}};
    for (int f = 0; f < 2; ++f) {
        quadFaces[f] = WyFace{};
        std::copy(fv[f], fv[f] + 3, quadFaces[f].V);
        quadFaces[f].EdgeFlags = 4;
        quadFaces[f].Normal = WyVector(0, 0, 1);
    }
    // WyMoveable::Render prefers a render callback to a mesh, so this is how a sprite gets drawn
    // without one.
    SetRenderCallBack(&wy3d::Sprite3DRender, this);
    classId = WYCLASS_SPRITE3D;
}

int WySprite3D::GetMemorySize() { return WyMoveable::GetMemorySize() + 204; }

void WySprite3D::SetUVMapping(float leftU, float topV, float rightU, float bottomV) {
    quad[0].U = leftU;
    quad[0].V = topV;
    quad[1].U = rightU;
    quad[1].V = topV;
    quad[2].U = rightU;
    quad[2].V = bottomV;
    quad[3].U = leftU;
    quad[3].V = bottomV;
    quadValid = 0;
}

void WySprite3D::SetColors(uint32_t c, uint32_t s) {
    for (auto& v : quad) {
        v.Color() = c;
        v.Specular() = s;
    }
}

void WySprite3D::ValidateQuad() {
    if (quadValid) return;
    // The offset counts in half sizes, since it is added before the scaling. With half size (2, 1)
    // and offset (1, 0), the left corners get x = (-1 + 1) * 2 = 0 and the right ones x = (1 + 1)
    // * 2 = 4, while y runs from -1 to 1.
    for (int i = 0; i < 4; ++i)
        quad[i].Position =
            WyVector((kCorners[i][0] + offset[0]) * halfSize[0], (kCorners[i][1] + offset[1]) * halfSize[1], 0.0f);
    quadValid = 1;
}

void WySprite3D::GetDesc(WySprite3DDesc* d) const {
    d->Mode = mode;
    d->Material = material;
    d->HalfWidth = halfSize[0];
    d->HalfHeight = halfSize[1];
    d->OffsetX = offset[0];
    d->OffsetY = offset[1];
    // Corners 0 and 2 are opposite each other, so between them they hold all four mapping limits.
    // The colours can come from corner 0 because SetColors gives every corner the same pair.
    d->LeftU = quad[0].U;
    d->TopV = quad[0].V;
    d->RightU = quad[2].U;
    d->BottomV = quad[2].V;
    d->Color = quad[0].Color();
    d->SpecularColor = quad[0].Specular();
}

void WySprite3D::SetDesc(const WySprite3DDesc* d) {
    mode = d->Mode;
    material = d->Material;
    halfSize[0] = d->HalfWidth;
    halfSize[1] = d->HalfHeight;
    offset[0] = d->OffsetX;
    offset[1] = d->OffsetY;
    SetUVMapping(d->LeftU, d->TopV, d->RightU, d->BottomV);
    quadValid = 0;
    SetColors(d->Color, d->SpecularColor);
}

int WySprite3D::Copy(WyObject** destination, const char* n, int f) {
    if (!PrepareCopy(destination, n, WYCLASS_SPRITE3D,
                     [](const char* nm) { return new (std::nothrow) WySprite3D(nm); }))
        return 0;
    if (!WyMoveable::Copy(destination, n, f)) return 0;
    auto* d = static_cast<WySprite3D*>(*destination);
    d->halfSize[0] = halfSize[0];
    d->halfSize[1] = halfSize[1];
    d->offset[0] = offset[0];
    d->offset[1] = offset[1];
    d->mode = mode;
    std::memcpy(d->extents, extents, sizeof extents);
    if (material) d->material = material;
    return 1;
}

void WySprite3D::UpdateBox() {
    if (flags & WYMOVEABLE_BOXVALID) return;
    WyBbox b;
    b.Reset();
    for (int i = 0; i < 4; ++i)
        b.Merge(WyVector((kCorners[i][0] + offset[0]) * halfSize[0], (kCorners[i][1] + offset[1]) * halfSize[1], 0.0f));
    localBox = b;
    worldBox.TransformFrom(localBox, world);
    // InvalidateAncestorBoxes starts at the parent, so this sprite's own hierarchical box has to
    // be marked stale separately.
    flags &= ~WYMOVEABLE_HBOXVALID;
    wy3d::InvalidateAncestorBoxes(this);
    flags |= WYMOVEABLE_BOXVALID | WYMOVEABLE_HASBOX;
}

int WySprite3D::IsInViewFrustrum(WyDevice* device) {
    device->SetTransformationMatrix(1, world);
    WyVector corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = quad[i % 4].Position;
    return ClassifyCorners(device, corners);
}

int WySprite3D::RayIntersection(const WyVector* origin, const WyVector* end, WyIntersectionDesc* desc,
                                WyMoveable* reference) {
    ValidateQuad();
    // Results are gathered aside and handed over on a hit; on a miss the caller's desc is left
    // untouched.
    WyIntersectionDesc work{};
    work.Object = this;
    work.Distance = -1.0f;
    if (!origin || !end) return 0;
    WyVector o = *origin, e = *end;
    // With the sprite itself as reference the points are already in its own space and need no
    // conversion.
    if (reference != this) {
        InverseTransform(&o, origin, reference);
        InverseTransform(&e, end, reference);
    }
    // The end point gives a direction and does not limit the ray, so a hit beyond it counts. As
    // the direction has unit length, the distance is measured in the sprite's own space.
    const WyVector dir = Normalize(e - o);
    float nearest = 1e35f, w[3] = {0, 0, 0};
    int face = -1;
    WyVector point;
    // The faces are tested as two-sided, so a sprite can be hit from behind.
    for (int f = 0; f < 2; ++f) {
        const WyFace& fc = quadFaces[f];
        float t, ww[3];
        WyVector hp;
        if (wy3d::RayTriangle(quad[fc.V[0]].Position, quad[fc.V[1]].Position, quad[fc.V[2]].Position, fc.Normal, o, dir,
                              true, &t, &hp, ww) &&
            t < nearest) {
            nearest = t;
            face = f;
            point = hp;
            std::copy(ww, ww + 3, w);
        }
    }
    if (face < 0) return 0;
    const WyFace& fc = quadFaces[face];
    // The weights come in the order of the face's vertex indices, so each one blends the texture
    // coordinates of its own corner.
    for (int k = 0; k < 3; ++k) {
        const WyVertex& v = quad[fc.V[k]];
        work.U += v.U * w[k];
        work.V += v.V * w[k];
    }
    // The quad lies in its z = 0 plane: its normal is the faces' normal.
    work.Normal = fc.Normal;
    work.Point = point;
    work.Distance = nearest;
    work.Face = face;
    if (desc) *desc = work;
    return 1;
}

int wy3d::Sprite3DRender(WyDevice* device, WyMoveable* moveable, void* /*argument*/) {
    // The quad's drawing belongs to the drawing code; without an OpenGL
    // context nothing is drawn.
    if (!device || !moveable) return 0;
    // The positions may be stale after a change of size or offset, so they are rebuilt before the
    // drawing code reads them.
    static_cast<WySprite3D*>(moveable)->ValidateQuad();
    return DrawSprite3D(device, static_cast<WySprite3D*>(moveable));
}
