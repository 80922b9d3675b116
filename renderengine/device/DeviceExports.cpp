// Exports of devices: lifecycle and render pass, descriptions, callbacks,
// transforms, primitive drawing and picking.
#include <cmath>
#include <cstring>

#include "Wy3D/Wy3DFunctions.h"
#include "WyArray.h"
#include "device/Drawing.h"
#include "device/WyDevice.h"
#include "device/WyVertexLighting.h"
#include "interface/GlDriver.h"
#include "interface/RenderStates.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"
#include "objects/WyTexture.h"

// Gives the device a flat C interface: most exports hand their arguments to a WyDevice method,
// while callback lists, descriptions, point projection, immediate drawing and picking are worked
// out here. Projection goes through the device's combined matrix and then its viewport, so a call
// that changes the world matrix or the viewport changes what later calls return. Picking runs the
// other way, from a pixel to a ray in the camera's coordinates, and tests it against the objects
// in the device's pickRecords. Those records and a scene with a camera must be in place before a
// pick can hit anything. Most exports answer 0 for a refusal and don't check the device pointer.
WY3D_DECLARE_EXPORTS()

using namespace wy3d;

namespace {
// An unchecked cast: the caller must pass a scene or null, and null stays null.
WyScene* SceneOf(WyObject* o) { return static_cast<WyScene*>(o); }

using DeviceCallback = void (*)(WyDevice*, WyScene*, void*);

// Registers a pair of function and argument. The pair is the key, so one function may be listed
// several times with different arguments, but a pair already there is refused with 0. A null
// argument is refused too.
int AddCallback(WyArray* list, void* f, void* arg) {
    if (!f || !arg) return 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
        if (r->function == f && r->argument == arg) return 0;
    }
    // The list holds the record from here on, and RemoveCallback deletes it. A failed allocation
    // gives 0 and leaves the list as it was.
    auto* r = new (std::nothrow) WyCallbackRecord(nullptr, f, arg);
    if (!r) return 0;
    list->InsertRear(r);
    return 1;
}

// Undoes AddCallback for the same pair, and answers 0 when the pair is not listed.
int RemoveCallback(WyArray* list, void* f, void* arg) {
    if (!f) return 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
        if (r->function == f && r->argument == arg) {
            // Unlinked before it is deleted, so the list does not keep a pointer to freed memory;
            // the return right after ends the walk over the changed list.
            list->Remove(r);
            delete r;
            return 1;
        }
    }
    return 0;
}

// Half sizes and centre of the viewport in pixels, for mapping -1..1 onto it. A viewport of {10,
// 20, 640, 480} gives hw = 320, hh = 240, cx = 330 and cy = 260.
void ScreenCentre(const WyDevice* d, float& cx, float& cy, float& hw, float& hh) {
    hw = static_cast<float>(d->viewport[2]) / 2;
    hh = static_cast<float>(d->viewport[3]) / 2;
    cx = static_cast<float>(d->viewport[0]) + hw;
    cy = static_cast<float>(d->viewport[1]) + hh;
}

WyVector ReadVector(const void* base, int stride, int i) {
    WyVector v;
    // Copied bytewise, so the caller's stride need not keep the vectors aligned; the offset is
    // worked out in ptrdiff_t, so a large array does not overflow an int.
    std::memcpy(&v, static_cast<const uint8_t*>(base) + static_cast<ptrdiff_t>(stride) * i, sizeof v);
    return v;
}
}  // namespace

namespace wy3d {
// Sends count points through the combined matrix and fills whichever of the three outputs the
// record names. Without an input, a positive count or at least one output it returns 0 and leaves
// the record untouched.
int TransformVertices(WyDevice* d, int count, WyTransformData* data) {
    if (!data || !data->Input || count <= 0) return 0;
    if (!data->Output && !data->Screen && !data->ClipFlags) return 0;
    float cx, cy, hw, hh;
    ScreenCentre(d, cx, cy, hw, hh);
    // Starts with all bits set and is ANDed with each point's flags, so a bit survives if all
    // points carry it. Flags 1 and 3 leave 1; flags 1 and 2 leave 0.
    uint32_t all = 0xFFFFFFFFu;
    bool stillOutside = true;
    for (int i = 0; i < count; ++i) {
        const WyVector p = ReadVector(data->Input, data->InputStride, i);
        float c[4];
        uint32_t f = 0;
        TransformPointClip(c, data->ClipFlags ? &f : nullptr, p, d->combined);
        if (data->ClipFlags) {
            data->ClipFlags[i] = f;
            if (stillOutside) {
                all &= f;
                // Once no bit is shared none can come back, so the AND is skipped for the
                // remaining points while their own flags are still stored.
                stillOutside = all != 0;
            }
        }
        if (data->Output) {
            auto* o = reinterpret_cast<float*>(static_cast<uint8_t*>(data->Output) +
                                               static_cast<ptrdiff_t>(data->OutputStride) * i);
            // These are the coordinates before the division by w, and w itself is not stored;
            // Screen is the output that divides.
            o[0] = c[0], o[1] = c[1], o[2] = c[2];
        }
        if (data->Screen) {
            auto* s = reinterpret_cast<float*>(static_cast<uint8_t*>(data->Screen) +
                                               static_cast<ptrdiff_t>(data->ScreenStride) * i);
            const float rhw = 1.0f / c[3];
            // With a 640 x 480 viewport at 0,0 a point (1, 1, z, 2) has rhw = 0.5 and lands on x =
            // 0.5 * 320 + 320 = 480, y = 240 - 0.5 * 240 = 120. y is subtracted because pixel rows
            // count downwards.
            s[0] = c[0] * rhw * hw + cx;
            s[1] = cy - c[1] * rhw * hh;
            s[2] = c[2] * rhw;
            s[3] = rhw;
        }
    }
    // Without ClipFlags nothing was tested, and the record gets all bits set, whatever the points
    // were.
    data->CombinedClipFlags = data->ClipFlags ? all : 0xFFFFFFFFu;
    return 1;
}
}  // namespace wy3d

// --- lifecycle -------------------------------------------------------------------------------

WY3D_EXPORT int WyDevice_CreateDevice(WyDevice* d, int /*driver*/, void* window, int w, int h) {
    return d->Create(window, w, h);
}
WY3D_EXPORT int WyDevice_CreateFullScreenDevice(WyDevice* d, int /*driver*/, void* window, int w, int h,
                                                int /*depth*/) {
    // Asked of the registry, not of this device, and before Create, so a refused call leaves the
    // device as it was.
    if (Registry().fullScreen) return 0;
    if (!d->Create(window, w, h)) return 0;
    // The depth is what deviceBitsPerPixel holds after Create; the caller's depth argument is not
    // used.
    return d->GoFullScreen(w, h, d->deviceBitsPerPixel);
}
WY3D_EXPORT int WyDevice_CreateDeviceOnTexture(WyDevice* d, WyObject* texture, int, int, int, int) {
    return d->CreateOnTexture(static_cast<WyTexture*>(texture));
}
WY3D_EXPORT WyObject* WyDevice_GetTargetTexture(WyDevice* d) { return d->targetTexture; }
WY3D_EXPORT int WyDevice_DestroyDevice(WyDevice* d) { return d->Destroy(); }
WY3D_EXPORT int WyDevice_ResizeDevice(WyDevice* d, int w, int h) { return d->Resize(w, h); }
WY3D_EXPORT int WyDevice_GoFullScreen(WyDevice* d, int w, int h, int bpp, int /*driver*/) {
    return d->GoFullScreen(w, h, bpp);
}
WY3D_EXPORT int WyDevice_StopFullScreen(WyDevice* d) { return d->StopFullScreen(); }
WY3D_EXPORT int WyDevice_IsFullScreen(WyDevice* d) { return d->fullScreenField; }

// --- the render pass ---------------------------------------------------------------------------

WY3D_EXPORT int WyDevice_PrepareBackground(WyDevice* d, WyObject* scene) {
    return d->PrepareBackground(SceneOf(scene));
}
WY3D_EXPORT int WyDevice_Clear(WyDevice* d, int background, int depth) { return d->Clear(background, depth); }
WY3D_EXPORT int WyDevice_DrawScene(WyDevice* d, WyObject* scene) { return d->DrawScene(SceneOf(scene)); }
WY3D_EXPORT int WyDevice_BackToFront(WyDevice* d, int, int, int) { return d->BackToFront(); }
WY3D_EXPORT int WyDevice_Render(WyDevice* d, WyObject* scene) { return d->Render(SceneOf(scene)); }
WY3D_EXPORT void WyDevice_GetStats(WyDevice* d, WyStats* out) {
    if (out) *out = d->stats;
}

WY3D_EXPORT int WyDevice_AddPreRenderCallBack(WyDevice* d, void* f, void* arg) {
    return AddCallback(d->preRender, f, arg);
}
WY3D_EXPORT int WyDevice_AddPostRenderCallBack(WyDevice* d, void* f, void* arg) {
    return AddCallback(d->postRender, f, arg);
}
WY3D_EXPORT int WyDevice_RemovePreRenderCallBack(WyDevice* d, void* f, void* arg) {
    return RemoveCallback(d->preRender, f, arg);
}
WY3D_EXPORT int WyDevice_RemovePostRenderCallBack(WyDevice* d, void* f, void* arg) {
    return RemoveCallback(d->postRender, f, arg);
}

// --- descriptions --------------------------------------------------------------------------------

WY3D_EXPORT int WyDevice_SetDeviceDesc(WyDevice* d, WyDeviceDesc* r) {
    if (!r) return 0;
    // Marks the projection as out of date before the values it is built from change. The record's
    // Width, Height and BitsPerPixel are not read here; GetDeviceDesc reports them.
    d->projectionValid = 0;
    d->projWindow[0] = r->ProjLeft, d->projWindow[1] = r->ProjTop;
    d->projWindow[2] = r->ProjWidth, d->projWindow[3] = r->ProjHeight;
    d->depthRange[0] = r->MinDepth, d->depthRange[1] = r->MaxDepth;
    d->fieldOfView = r->FieldOfView;
    d->nearPlane = r->NearPlane, d->farPlane = r->FarPlane;
    d->viewport[0] = r->ViewportX, d->viewport[1] = r->ViewportY;
    d->viewport[2] = r->ViewportWidth, d->viewport[3] = r->ViewportHeight;
    d->zoom = r->Zoom;
    d->perspective = r->Perspective;
    d->clearDepth = r->ClearDepth;
    d->clearBackground = r->ClearBackground;
    d->texturing = r->Texturing;
    d->wireframeOverlay = r->WireframeOverlay;
    d->shadeLimit = r->ShadeLimit;
    for (int i = 0; i < 4; ++i) d->objectExtents[i] = r->Extents[i];
    // Without ApplyNow the new values are stored and UpdateProjection is not called here.
    if (r->ApplyNow) d->UpdateProjection(false);
    return 1;
}
WY3D_EXPORT int WyDevice_GetDeviceDesc(WyDevice* d, WyDeviceDesc* r) {
    if (!r) return 0;
    r->Width = d->windowSize[0], r->Height = d->windowSize[1];
    r->BitsPerPixel = d->deviceBitsPerPixel;
    r->ProjLeft = d->projWindow[0], r->ProjTop = d->projWindow[1];
    r->ProjWidth = d->projWindow[2], r->ProjHeight = d->projWindow[3];
    r->MinDepth = d->depthRange[0], r->MaxDepth = d->depthRange[1];
    r->FieldOfView = d->fieldOfView;
    r->NearPlane = d->nearPlane, r->FarPlane = d->farPlane;
    r->ViewportX = d->viewport[0], r->ViewportY = d->viewport[1];
    r->ViewportWidth = d->viewport[2], r->ViewportHeight = d->viewport[3];
    r->Zoom = d->zoom;
    r->Perspective = d->perspective;
    r->ClearDepth = d->clearDepth;
    r->ClearBackground = d->clearBackground;
    r->Texturing = d->texturing;
    r->WireframeOverlay = d->wireframeOverlay;
    r->ShadeLimit = d->shadeLimit;
    for (int i = 0; i < 4; ++i) r->Extents[i] = d->objectExtents[i];
    // Cleared so that a caller who reads the record, changes a field and hands it back applies it
    // at once only by asking for it. The reserved words are zeroed so that none of the caller's
    // old bytes stay in them.
    r->ApplyNow = 0;
    for (int32_t& w : r->Reserved2) w = 0;
    return 1;
}

WY3D_EXPORT int WyDevice_SetBestTextureFormat(WyDevice* d, WyImageDesc* f) {
    // Only a record actually given counts as set: a later read must not copy
    // a format nobody wrote.
    if (!f) return 1;
    d->bestFormat = *f;
    d->bestFormatSet = 1;
    return 1;
}
WY3D_EXPORT int WyDevice_GetBestTextureFormat(WyDevice* d, WyImageDesc* f) {
    // Until SetBestTextureFormat has stored a format, the caller's record is left as it is and 0
    // is returned.
    if (!d->bestFormatSet || !f) return 0;
    *f = d->bestFormat;
    return 1;
}

// --- transforms and primitives -------------------------------------------------------------------

WY3D_EXPORT int WyDevice_Transform(WyDevice* d, float* out, const WyVector* in, WyObject* reference) {
    float cx, cy, hw, hh;
    ScreenCentre(d, cx, cy, hw, hh);
    // Comes before the null checks, so the reference's matrix is set even when no point is
    // transformed, and it stays the device's world matrix after the call.
    if (reference) d->SetTransformationMatrix(1, static_cast<WyMoveable*>(reference)->world);
    if (!out || !in) return 0;
    float c[4];
    TransformPoint4(c, *in, d->combined);
    const float rhw = 1.0f / c[3];
    // The same mapping as the Screen output of TransformVertices, but rhw is not handed out: out
    // takes three floats.
    out[0] = c[0] * rhw * hw + cx;
    out[1] = cy - c[1] * rhw * hh;
    out[2] = c[2] * rhw;
    return 1;
}

WY3D_EXPORT int WyDevice_TransformVertices(WyDevice* d, int count, WyTransformData* data, WyObject* reference) {
    // As in WyDevice_Transform, the reference's matrix is set even when the record is then
    // refused, and it stays set.
    if (reference) d->SetTransformationMatrix(1, static_cast<WyMoveable*>(reference)->world);
    return TransformVertices(d, count, data);
}

// Draws one primitive from the caller's strided arrays, vertex by vertex. With an index list
// indexCount vertices are sent, without one VertexCount in order. A type outside 1 to 6 draws
// nothing and still returns 1.
WY3D_EXPORT int WyDevice_DrawPrimitive(WyDevice* d, int type, const uint16_t* indices, int indexCount,
                                       WyDrawPrimitiveData* p) {
    if (!p || !p->Positions || p->VertexCount < 1) return 0;
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return 0;
    const bool lit = p->Lighting && p->Normals;
    VertexLighting& light = Lighting();
    WyScene* scene = d->Scene();
    // Lighting needs the eye: without a scene camera the vertices keep the
    // given colours.
    const bool canLight = lit && scene && scene->camera;
    if (canLight) {
        // Row 3 of a world matrix is the position. It is turned through the origin on a mirrored
        // device, as EyeFor does for meshes.
        WyVector eye = scene->camera->world.GetRow(3);
        if (d->mirrored) eye = -eye;
        // Matrices and eye first, then the material, then the colours, which depend on both; the
        // loop below reads them back by vertex number.
        light.PrepareForMatrix(d->world, d->inverseWorld, eye);
        light.SetMaterial(d->CurrentMaterial() ? d->CurrentMaterial() : d->DefaultMaterial(), scene);
        light.ComputeColors(p->VertexCount, p->Positions, p->PositionStride, p->Normals, p->NormalStride, indices,
                            indices ? indexCount : 0);
    }
    // Transform == 0 means that the positions are pixels already. Both matrices are then saved and
    // replaced, and each position is read as four floats where the other case reads three.
    const bool screen = p->Transform == 0;
    if (screen) {
        gl.MatrixMode(PROJECTION);
        gl.PushMatrix();
        gl.LoadIdentity();
        // Bottom is given as y + height and top as y, so y grows downwards: in a 640 x 480
        // viewport at 0,0 the point (0, 0) is the upper left corner.
        gl.Ortho(d->viewport[0], d->viewport[0] + d->viewport[2], d->viewport[1] + d->viewport[3], d->viewport[1], -1,
                 1);
        gl.MatrixMode(MODELVIEW);
        gl.PushMatrix();
        gl.LoadIdentity();
    }
    const int n = indices ? indexCount : p->VertexCount;
    static const GLenum kModes[7] = {0,         fendrel::gl::POINTS, LINES,       LINE_STRIP,
                                     TRIANGLES, TRIANGLE_STRIP,      TRIANGLE_FAN};
    if (type >= 1 && type <= 6) {
        // Counted from n before the loop leaves out any index. Six vertices add 2 faces as a list
        // of triangles, but 4 as a strip or fan.
        switch (type) {
        case 1:
            d->stats.PointsDrawn += n;
            break;
        case 2:
            d->stats.LinesDrawn += n / 2;
            break;
        case 3:
            d->stats.LinesDrawn += n;
            break;
        case 4:
            d->stats.FacesDrawn += n / 3;
            break;
        default:
            d->stats.FacesDrawn += n - 2;
            break;
        }
        gl.Begin(kModes[type]);
        // The colour for vertices that get none below, which includes the case of Lighting set
        // while canLight is false.
        gl.Color4f(1, 1, 1, 1);
        const auto* pos = static_cast<const uint8_t*>(p->Positions);
        const auto* col = static_cast<const uint8_t*>(p->Colors);
        const auto* uv = static_cast<const uint8_t*>(p->TexCoords);
        for (int k = 0; k < n; ++k) {
            const int v = indices ? indices[k] : k;
            // An index past the vertex count names no vertex of the record.
            if (v >= p->VertexCount) continue;
            if (col && !p->Lighting) {
                // The bytes lie in memory as blue, green, red, alpha and are reordered for the
                // driver: 20 40 FF 80 is sent as FF, 40, 20, 80.
                const uint8_t* c = col + static_cast<ptrdiff_t>(p->ColorStride) * v;
                gl.Color4ub(c[2], c[1], c[0], c[3]);
            } else if (canLight) {
                gl.Color4fv(light.Color(v));
            }
            if (uv) gl.TexCoord2fv(reinterpret_cast<const float*>(uv + static_cast<ptrdiff_t>(p->TexCoordStride) * v));
            const auto* xyz = reinterpret_cast<const float*>(pos + static_cast<ptrdiff_t>(p->PositionStride) * v);
            if (screen)
                gl.Vertex4fv(xyz);
            else
                gl.Vertex3fv(xyz);
        }
        gl.End();
    }
    if (screen) {
        // The modelview matrix is still the selected one, so it is popped first and the projection
        // after it.
        gl.PopMatrix();
        gl.MatrixMode(PROJECTION);
        gl.PopMatrix();
    }
    return 1;
}

// --- picking -------------------------------------------------------------------------------------

namespace {

// The cheap test before a ray is cast. The class is checked before flags is read, and the
// rectangle's edges count as inside: {10, 10, 20, 20} takes x = 20 but not 21.
bool Candidate(const WyDevice::PickRecord& r, int x, int y) {
    if (!IsObjectOfClass(r.moveable, WYCLASS_MOVEABLE)) return false;
    if (!(r.moveable->flags & WYMOVEABLE_PICKABLE)) return false;
    return r.rect[0] <= x && x <= r.rect[2] && r.rect[1] <= y && y <= r.rect[3];
}

// Casts the pick ray at one object; the distance of the hit from the
// camera, or a negative value for a miss.
float TestObject(WyDevice* d, WyMoveable* m, const WyVector& origin, const WyVector& second, WyMoveable* camera,
                 WyIntersectionDesc* out) {
    WyIntersectionDesc r{};
    // The pick geometry of lines is a set of strips built for a given view, so it is made anew for
    // the present camera before the ray is tested.
    if (m->mesh && (m->mesh->flags & WYMESH_LINES)) BuildLinePickGeometry(m->mesh, d, m);
    if (!m->RayIntersection(&origin, &second, &r, camera)) return -1.0f;
    WyVector inCamera;
    // The hit is in the moveable's coordinates and the ray's origin in the camera's, so the point
    // is converted before the distance is measured. Distances of different objects can then be
    // compared.
    m->Transform(&inCamera, &r.Point, camera);
    *out = r;
    return Magnitude(inCamera - origin);
}

// Two points of the ray through a pixel, in the camera's coordinates. With a perspective the ray
// starts at the eye; otherwise it runs parallel to the z axis, with its offset divided by the
// zoom.
void PickRay(const WyDevice* d, int x, int y, WyVector& origin, WyVector& second) {
    const float vx = static_cast<float>(d->viewport[0]), vy = static_cast<float>(d->viewport[1]),
                vw = static_cast<float>(d->viewport[2]), vh = static_cast<float>(d->viewport[3]);
    // In a 640 x 480 viewport at 0,0 the pixel (480, 120) gives nx = 2 * 160 / 640 = 0.5 and ny =
    // 2 * 120 / 640 = 0.375. Both are divided by the width, so the field of view spans the width
    // and pixels stay square.
    const float nx = 2.0f * (static_cast<float>(x) - vx - vw / 2) / vw;
    const float ny = 2.0f * (vh / 2 + vy - static_cast<float>(y)) / vw;
    if (d->perspective) {
        const float t = std::tan(d->fieldOfView / 2);
        origin = WyVector(0, 0, 0);
        second = WyVector(nx * d->nearPlane * t, ny * d->nearPlane * t, d->nearPlane);
    } else {
        origin = WyVector(nx / d->zoom, ny / d->zoom, 0);
        second = WyVector(nx / d->zoom, ny / d->zoom, d->nearPlane);
    }
}

}  // namespace

WY3D_EXPORT WyObject* WyDevice_Pick(WyDevice* d, int x, int y, WyIntersectionDesc* result, WyObject* object) {
    WyScene* scene = d->Scene();
    if (!scene || d->pickCount == 0 || !scene->camera) return nullptr;
    WyMoveable* camera = scene->camera;
    WyVector origin, second;
    PickRay(d, x, y, origin, second);
    WyIntersectionDesc hit{};
    // Asked about one object, the first record of it decides, whatever lies in front of it.
    // RectPick relies on this to find objects that are covered by others.
    if (object) {
        for (int i = 0; i < d->pickCount; ++i) {
            const auto& r = d->pickRecords[static_cast<size_t>(i)];
            if (r.moveable != object) continue;
            if (!Candidate(r, x, y)) return nullptr;
            const float dist = TestObject(d, r.moveable, origin, second, camera, &hit);
            if (dist < 0.0f || dist >= 1e30f) return nullptr;
            if (result) *result = hit;
            return object;
        }
        return nullptr;
    }
    // Starts at the same bound that refuses a hit in the single-object case. The comparison below
    // is strict, so of two hits at equal distance the earlier record wins, and result follows each
    // nearer hit.
    float kept = 1e30f;
    WyMoveable* best = nullptr;
    for (int i = 0; i < d->pickCount; ++i) {
        const auto& r = d->pickRecords[static_cast<size_t>(i)];
        if (!Candidate(r, x, y)) continue;
        const float dist = TestObject(d, r.moveable, origin, second, camera, &hit);
        if (dist >= 0.0f && dist < kept) {
            kept = dist;
            best = r.moveable;
            if (result) *result = hit;
        }
    }
    return best;
}

// Adds the pickable objects that lie in a rectangle, or that touch it when fullyInside is 0.
// Without a scene it returns 0; with no records it returns 1 before it looks at the array.
WY3D_EXPORT int WyDevice_RectPick(WyDevice* d, int x1, int y1, int x2, int y2, WyArray* array, int fullyInside) {
    if (!d->Scene()) return 0;
    if (d->pickCount == 0) return 1;
    if (!array) return 0;
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The corners may come in any order, so a rectangle dragged up or to the left works as well.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    for (int i = 0; i < d->pickCount; ++i) {
        const auto r = d->pickRecords[static_cast<size_t>(i)];
        WyMoveable* m = r.moveable;
        if (!IsObjectOfClass(m, WYCLASS_MOVEABLE) || !(m->flags & WYMOVEABLE_PICKABLE)) continue;
        const int ol = r.rect[0], ot = r.rect[1], orr = r.rect[2], ob = r.rect[3];
        bool found = false;
        if (fullyInside) {
            found = orr <= right && ol >= left && ob <= bottom && ot >= top;
        } else {
            if (orr < left || ol > right || ob < top || ot > bottom) continue;
            // An object whose rectangle lies strictly inside needs no ray. One that reaches or
            // crosses an edge may have its own shape outside, so it is probed.
            if (ol > left && orr < right && ot > top && ob < bottom) {
                found = true;
            } else {
                // Room for the most there can be: the centre, four edge middles and four quarter
                // points. For (0, 0) to (100, 80) these are (50, 40), then (50, 0), (50, 80), (0,
                // 40), (100, 40), then (25, 20), (75, 20), (25, 60), (75, 60).
                int probes[9][2];
                int n = 0;
                // The centre is worth a ray only if it falls within the object's own rectangle.
                // For the other points Candidate makes that check inside WyDevice_Pick.
                if (ol < cx && cx < orr && ot < cy && cy < ob) probes[n][0] = cx, probes[n++][1] = cy;
                const int edge[4][2] = {{cx, top}, {cx, bottom}, {left, cy}, {right, cy}};
                for (const auto& e : edge) probes[n][0] = e[0], probes[n++][1] = e[1];
                const int quarter[4][2] = {{(left + cx) / 2, (top + cy) / 2},
                                           {(cx + right) / 2, (top + cy) / 2},
                                           {(left + cx) / 2, (cy + bottom) / 2},
                                           {(cx + right) / 2, (cy + bottom) / 2}};
                for (const auto& q : quarter) probes[n][0] = q[0], probes[n++][1] = q[1];
                WyIntersectionDesc scratch{};
                // Stops at the first probe that hits this object. These points are samples, so
                // what decides is a hit at one of them, not the exact overlap.
                for (int k = 0; k < n && !found; ++k)
                    found = WyDevice_Pick(d, probes[k][0], probes[k][1], &scratch, m) != nullptr;
            }
        }
        // Put in at the front, so the array ends up in the reverse order of the records.
        if (found) array->InsertFront(m);
    }
    return 1;
}
