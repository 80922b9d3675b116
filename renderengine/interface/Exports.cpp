// The render engine's C interface: the functions the engine binds by name.
#include <cstring>
#include <new>

#include "Wy3D/Wy3DFunctions.h"
#include "WyArray.h"
#include "device/WyDevice.h"
#include "interface/GlDriver.h"
#include "interface/RenderStates.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyMoveable.h"
#include "objects/WyScene.h"
#include "objects/WyTexture.h"
#include "win/winuser.h"

// The exports below must agree with these declarations in name and signature, because the engine
// looks each function up by name and calls it through the C interface.
WY3D_DECLARE_EXPORTS()

using namespace wy3d;

namespace {

// The field is zeroed over its whole width before at most width - 1 characters are copied, so the
// text ends with a zero even when it is cut. A width of 32 holds 31 characters. The caller must
// make sure that offset + width stays inside the record.
void PutText(unsigned char* record, size_t offset, size_t width, const char* text) {
    std::memset(record + offset, 0, width);
    std::strncpy(reinterpret_cast<char*>(record + offset), text, width - 1);
}

// A moveable as every call finds it: with the walks owed above it paid.
WyMoveable* M(WyObject* o) {
    // The cast is unchecked, so the object must really be a moveable. Null passes through as null,
    // which lets a call hand on an optional moveable such as a parent; a call that uses the result
    // directly needs an object.
    auto* m = static_cast<WyMoveable*>(o);
    if (m) m->Settle();
    return m;
}
WyMesh* Me(WyObject* o) { return static_cast<WyMesh*>(o); }
WyScene* S(WyObject* o) { return static_cast<WyScene*>(o); }

}  // namespace

// --- global functions ------------------------------------------------------------------

// The record is the engine's 1344-byte description: only the render
// engine's fields are written. No driver beside the render engine: 0, so
// that the engine's scan skips it.
WY3D_EXPORT int Wy3DGetThisDllDescription(WyDllDesc* record) {
    if (!record || !DriverFoundAtLoad()) return 0;
    // Offsets are in bytes and each field starts where the one before it ends: 516 + 256 = 772,
    // 772 + 256 = 1028, 1028 + 256 = 1284 and 1284 + 32 = 1316. The last word ends at 1320, inside
    // the 1344 bytes.
    auto* r = reinterpret_cast<unsigned char*>(record);
    PutText(r, 516, 256, "Wy3D_GLR.dll");
    PutText(r, 772, 256, "3D Engine using OpenGL for Transform & Rasterization.");
    PutText(r, 1028, 256, "OpenGL render engine of the Zelk suite.");
    PutText(r, 1284, 32, "Wy3D OpenGL");
    const uint32_t one = 1;
    // Copied as bytes, so the write asks nothing of the record's alignment or declared type.
    std::memcpy(r + 1316, &one, 4);
    return 1;
}

// Binds the driver for drawing. It may be called again: each call drops the earlier binding and
// makes a new one for the window given. A null window is accepted and gives a null instance.
WY3D_EXPORT int Wy3DRegisterMainWindow(void* window) {
    void* instance =
        window ? reinterpret_cast<void*>(GetWindowLongPtr(static_cast<HWND>(window), GWLP_HINSTANCE)) : nullptr;
    // Must come before LoadGLDriver, which passes the stored window and instance to the driver's
    // init function.
    SetMainWindow(window, instance);
    // The driver loaded before, and the modes and formats it described, go:
    // the one loaded now may describe others.
    ReleaseDriver();
    DriverObject& d = Driver();
    d.table = LoadGLDriver();
    BuildRenderStateTables();
    // A driver loaded anew holds none of the states cached for the last one.
    InvalidateRenderStateCache();
    // Without a driver nothing can be drawn: the engine must know.
    return d.table ? 1 : 0;
}

WY3D_EXPORT int Wy3DDeleteAllObjects(int flag) {
    // Objects are deleted while the driver's functions are still bound; releasing the driver first
    // would leave Gl() empty during their deletion. Afterwards Wy3DRegisterMainWindow has to run
    // again before anything can be drawn.
    int r = Registry().DeleteAll(flag);
    ReleaseDriver();
    return r ? 1 : 0;
}

WY3D_EXPORT int Wy3DClearAll() {
    // The list of textures in video memory is emptied before the registry clears its objects. The
    // driver stays bound, unlike after Wy3DDeleteAllObjects.
    if (Driver().textures) Driver().textures->Clear();
    return Registry().ClearAll();
}

WY3D_EXPORT WyObject* Wy3DGetObjectByName(const char* name) { return Registry().GetObjectByName(name); }

WY3D_EXPORT int Wy3DCreateCopy(const char* name, WyObject* source, WyObject** destination) {
    // Without a source the destination is left unwritten, so the caller must look at the result
    // before using it.
    if (!source) return 0;
    return source->Copy(destination, name, 0);
}

WY3D_EXPORT int Wy3DGetObjectSize(WyObject* object) { return object ? object->GetMemorySize() : 0; }

WY3D_EXPORT int Wy3DIsObjectSafe(void* pointer) { return Registry().IsObjectSafe(pointer); }

WY3D_EXPORT int Wy3DIsChildClassOf(uint32_t classId, uint32_t parent) { return IsChildClassOf(classId, parent); }

WY3D_EXPORT uint32_t Wy3DGetParentClassID(uint32_t classId) { return GetParentClassID(classId); }

WY3D_EXPORT void* Wy3DCreateObject(uint32_t classId, const char* name) { return CreateObject(classId, name); }

WY3D_EXPORT int Wy3DDeleteObject(WyObject* object) { return Registry().DeleteObject(object) ? 1 : 0; }

// One driver is reported, with number 0, and its description is the same for any index. The
// display, window, debug and error calls around it give fixed answers or do nothing, so the engine
// finds every name it binds.
WY3D_EXPORT int Wy3DGetCurrentDriver() { return 0; }
WY3D_EXPORT int Wy3DGetDriverCount() { return 1; }
WY3D_EXPORT WyDriverDesc* Wy3DGetDriverDescription(int /*index*/) { return GetDriverDescription(); }
WY3D_EXPORT int Wy3DOnDisplayChanged() { return 0; }
WY3D_EXPORT int Wy3DInFullScreen() { return Registry().fullScreen; }
WY3D_EXPORT WyDevice* Wy3DGetLastRenderDevice() { return Driver().lastRenderDevice; }
WY3D_EXPORT void* Wy3DGetExclusiveWindow() { return nullptr; }
WY3D_EXPORT void Wy3DSetDebugMode(int) {}
WY3D_EXPORT void Wy3DSetSystemTexturesBitPerPixel(int) {}
WY3D_EXPORT int Wy3DGetLastError() { return 0; }
WY3D_EXPORT int Wy3DGetLastWarning() { return 0; }
WY3D_EXPORT const char* Wy3DErrorToString(int) { return ""; }

// The textures holding video memory: their number, and with an array each
// of them appended to it.
WY3D_EXPORT int Wy3DGetTexturesInVideoMemory(WyArray* array) {
    WyArray* list = Driver().textures;
    if (!list) return 0;
    // The array is not emptied first, so entries it already holds stay. The result is the number
    // of textures, which can be smaller than the array's length.
    if (array)
        for (int i = 0; i < list->GetCount(); ++i) array->InsertRear(list->PositionFind(i));
    return list->GetCount();
}

// --- any object ----------------------------------------------------------------------------

WY3D_EXPORT void WyObject_SetName(WyObject* o, const char* name) { o->SetName(name); }
WY3D_EXPORT const char* WyObject_GetName(WyObject* o) { return o->name; }
WY3D_EXPORT uint32_t WyObject_GetClassID(WyObject* o) { return o->classId; }
// Null is accepted here and answered with null; the other accessors in this group read or write
// the object straight away and need a real one.
WY3D_EXPORT void* WyObject_GetQzObject(WyObject* o) { return o ? o->qzObject : nullptr; }
// The assignment's value is returned, so the caller gets the new pointer back, not the one it
// replaced. WyObject_SetAppData does the same.
WY3D_EXPORT void* WyObject_SetQzObject(WyObject* o, void* q) { return o->qzObject = q; }
WY3D_EXPORT void* WyObject_GetAppData(WyObject* o) { return o->appData; }
WY3D_EXPORT void* WyObject_SetAppData(WyObject* o, void* d) { return o->appData = d; }

// --- materials, lights, 3D sprites ------------------------------------------------------------

WY3D_EXPORT int WySprite3D_SetSpriteDesc(WyObject* s, WySprite3DDesc* d) {
    // The six description calls here share one pattern: a null object or description gives 0,
    // anything else is cast and passed on, and 1 comes back. The cast does not look at the class
    // id, so the caller must pass an object of the right class.
    if (!s || !d) return 0;
    static_cast<WySprite3D*>(s)->SetDesc(d);
    return 1;
}
WY3D_EXPORT int WySprite3D_GetSpriteDesc(WyObject* s, WySprite3DDesc* d) {
    if (!s || !d) return 0;
    static_cast<WySprite3D*>(s)->GetDesc(d);
    return 1;
}
WY3D_EXPORT int WyLight_SetLightDesc(WyObject* l, WyLightDesc* d) {
    if (!l || !d) return 0;
    static_cast<WyLight*>(l)->SetDesc(d);
    return 1;
}
WY3D_EXPORT int WyLight_GetLightDesc(WyObject* l, WyLightDesc* d) {
    if (!l || !d) return 0;
    static_cast<WyLight*>(l)->GetDesc(d);
    return 1;
}
WY3D_EXPORT int WyMaterial_SetMaterialDesc(WyObject* m, WyMaterialDesc* d) {
    if (!m || !d) return 0;
    static_cast<WyMaterial*>(m)->SetDesc(d);
    return 1;
}
WY3D_EXPORT int WyMaterial_GetMaterialDesc(WyObject* m, WyMaterialDesc* d) {
    if (!m || !d) return 0;
    static_cast<WyMaterial*>(m)->GetDesc(d);
    return 1;
}

// Turns a material into render states on the bound driver. Both branches set the states they rely
// on outright, because whatever the previous material left would otherwise show on the next one.
// The material must not be null; WyMaterial_SetAsCurrent handles that case itself.
int wy3d::MaterialSetAsCurrent(WyMaterial* m, WyDevice* d) {
    if (!d || !d->created || !Gl().Bound()) return 0;
    d->currentMaterial = m;
    // Two-sided wins over mirrored: a two-sided material gives 1 on either kind of device. For the
    // rest, the choice between 2 and 3 follows the device's mirrored flag.
    const uint32_t cull = m->twoSided ? 1 : d->mirrored ? 2 : 3;
    // Fill mode 4 draws into the depth buffer alone: colour writes, texture and blending go off
    // while depth writes stay on. The number 4 itself is not passed to the fill state, which gets
    // 3 instead. The material's own blend factors and shade mode are not used.
    if (m->fillMode == 4) {
        SetRenderState(WYRENDERSTATE_TEXTURE, 0);
        SetRenderState(WYRENDERSTATE_FILLMODE, 3);
        SetRenderState(WYRENDERSTATE_SHADEMODE, 1);
        SetRenderState(WYRENDERSTATE_CULLMODE, cull);
        SetRenderState(WYRENDERSTATE_ALPHABLENDENABLE, 0);
        SetRenderState(WYRENDERSTATE_ZWRITEENABLE, 1);
        SetColorWriteEnable(0);
        return 1;
    }
    // Colour writes must be turned on again here, since a material with fill mode 4 may have been
    // current before and would leave everything after it unseen.
    SetColorWriteEnable(1);
    // A device with texturing off draws a textured material plain. The texture state is then set
    // to 0, or the last material's texture would stay bound.
    if (m->texture && d->texturing)
        SetTextureCurrent(d, m->texture, m->addressMode == 3, m);
    else
        SetRenderState(WYRENDERSTATE_TEXTURE, 0);
    SetRenderState(WYRENDERSTATE_FILLMODE, static_cast<uint32_t>(m->fillMode));
    // The lower of the two modes is used, so the device can hold every material down: shade mode 2
    // under a limit of 1 gives 1, while mode 1 under a limit of 2 stays 1.
    SetRenderState(WYRENDERSTATE_SHADEMODE,
                   static_cast<uint32_t>(m->shadeMode < d->shadeLimit ? m->shadeMode : d->shadeLimit));
    SetRenderState(WYRENDERSTATE_CULLMODE, cull);
    uint32_t s = static_cast<uint32_t>(m->sourceBlend), t = static_cast<uint32_t>(m->destBlend);
    // A see-through diffuse colour forces blending even when the material's factors are the opaque
    // pair: with alpha 0.5, source 2 and destination 1 become 5 and 6. Other factors are kept, so
    // 2 and 2 become 5 and 2. Depth writes go off so that what is drawn later behind the surface
    // is not hidden by it.
    if (m->diffuse.a < 1.0f) {
        if (t == 1) t = 6;
        if (s == 2) s = 5;
        SetBlendFactors(s, t);
        SetRenderState(WYRENDERSTATE_ALPHABLENDENABLE, 1);
        SetRenderState(WYRENDERSTATE_ZWRITEENABLE, 0);
    } else {
        // With full alpha, source 2 and destination 1 count as opaque: blending goes off and depth
        // is written. Another pair, such as 2 and 2, blends and leaves the depth buffer as it was.
        const bool opaque = s == 2 && t == 1;
        SetRenderState(WYRENDERSTATE_ALPHABLENDENABLE, opaque ? 0 : 1);
        SetRenderState(WYRENDERSTATE_ZWRITEENABLE, opaque ? 1 : 0);
        SetBlendFactors(s, t);
    }
    return 1;
}

WY3D_EXPORT int WyMaterial_SetAsCurrent(WyObject* material, WyDevice* device) {
    if (material) return MaterialSetAsCurrent(static_cast<WyMaterial*>(material), device);
    // A null material takes away the current material and its texture only. Blending, culling,
    // depth and colour writes stay as the last material set them.
    if (device) {
        device->currentMaterial = nullptr;
        SetRenderState(WYRENDERSTATE_TEXTURE, 0);
        return 1;
    }
    return 0;
}

// --- meshes ------------------------------------------------------------------------------------

WY3D_EXPORT int WyMesh_SetMeshDesc(WyObject* m, WyMeshDesc* d) {
    if (!d) return 0;
    // The whole word is replaced, including WYMESH_OPTIMIZED and WYMESH_PRELIT. The second decides
    // where the pointer calls below look for normals and colours, so read the flags first and
    // change only the bits meant.
    Me(m)->flags = d->Flags;
    return 1;
}
WY3D_EXPORT int WyMesh_GetMeshDesc(WyObject* m, WyMeshDesc* d) {
    if (!d) return 0;
    d->Flags = Me(m)->flags;
    return 1;
}
WY3D_EXPORT WyObject* WyMesh_DataChanged(WyObject* m) {
    // With the bit cleared, the next WyMesh_GetMaterialCount or WyMesh_GetMaterial runs Optimize
    // again. Nothing is rebuilt here, so several edits can share one rebuild.
    Me(m)->flags &= ~WYMESH_OPTIMIZED;
    return m;
}
WY3D_EXPORT int WyMesh_GetVertexCount(WyObject* m) { return Me(m)->vertexCount; }
WY3D_EXPORT int WyMesh_GetFaceCount(WyObject* m) { return Me(m)->faceCount; }
WY3D_EXPORT int WyMesh_GetLineCount(WyObject* m) { return Me(m)->lineCount; }
WY3D_EXPORT int WyMesh_GetChannelCount(WyObject* m) { return Me(m)->channelCount; }
WY3D_EXPORT int WyMesh_SetVertexCount(WyObject* m, int n) { return Me(m)->SetVertexCount(n); }
WY3D_EXPORT int WyMesh_SetFaceCount(WyObject* m, int n) { return Me(m)->SetFaceCount(n); }
WY3D_EXPORT int WyMesh_SetLineCount(WyObject* m, int n) { return Me(m)->SetLineCount(n); }

// Gives out the mesh's own vertex storage, not a copy. The stride is in bytes, so vertex 3 has its
// position 96 bytes after the first; the 32 must match the size of the vertex record. Ask again
// after changing the vertex count, as the storage may move. On a null result the stride is left
// unwritten.
WY3D_EXPORT void* WyMesh_GetPositionsPtr(WyObject* o, int* stride) {
    WyMesh* m = Me(o);
    if (!stride || m->vertexCount <= 0 || m->vertices.empty()) return nullptr;
    *stride = 32;
    return &m->vertices[0].Position;
}
WY3D_EXPORT void* WyMesh_GetNormalsPtr(WyObject* o, int* stride) {
    WyMesh* m = Me(o);
    if (!stride || m->vertexCount <= 0 || m->vertices.empty()) return nullptr;
    // Normals start at Words[0], colours sit in Words[1] and speculars in Words[2], so one vertex
    // record cannot hold a normal and colours together. A prelit mesh keeps its colours there and
    // its normals, when it has them, in a separate array of three floats each.
    if ((m->flags & WYMESH_PRELIT) && !m->separateNormals.empty()) {
        *stride = 12;
        return m->separateNormals.data();
    }
    *stride = 32;
    return &m->vertices[0].Words[0];
}
WY3D_EXPORT void* WyMesh_GetColorsPtr(WyObject* o, int* stride) {
    WyMesh* m = Me(o);
    if (!stride || m->vertexCount <= 0 || m->vertices.empty()) return nullptr;
    // The test is the reverse of the one for normals: a mesh that is not prelit has normals in the
    // record, so its colours are looked for in the separate array, four bytes apart. If that array
    // is empty the record's word is returned.
    if (!(m->flags & WYMESH_PRELIT) && !m->separateColors.empty()) {
        *stride = 4;
        return m->separateColors.data();
    }
    *stride = 32;
    return &m->vertices[0].Words[1];
}
WY3D_EXPORT void* WyMesh_GetSpecularColorsPtr(WyObject* o, int* stride) {
    WyMesh* m = Me(o);
    if (!stride || m->vertexCount <= 0 || m->vertices.empty()) return nullptr;
    // Speculars follow the same rule as colours but have their own array, so one of the two may be
    // separate while the other is not. Take the stride from each call.
    if (!(m->flags & WYMESH_PRELIT) && !m->separateSpeculars.empty()) {
        *stride = 4;
        return m->separateSpeculars.data();
    }
    *stride = 32;
    return &m->vertices[0].Words[2];
}
WY3D_EXPORT void* WyMesh_GetTextureCoordinatesPtr(WyObject* o, int* stride, int channel) {
    WyMesh* m = Me(o);
    if (!stride || m->vertexCount <= 0 || m->vertices.empty()) return nullptr;
    // Channel -1 stands for the coordinates in the vertex record itself. Channels from 0 up have
    // their own arrays of two floats, eight bytes apart, and one without coordinates gives null.
    if (channel == -1) {
        *stride = 32;
        return &m->vertices[0].U;
    }
    if (channel < 0 || channel >= m->channelCount || !m->channels[channel].hasCoords) return nullptr;
    *stride = 8;
    return m->channels[channel].uv.data();
}
// An empty vector's data() need not be null, so emptiness is tested first and callers can rely on
// null meaning no faces. Lines work the same way.
WY3D_EXPORT WyFace* WyMesh_GetFacesPtr(WyObject* m) { return Me(m)->faces.empty() ? nullptr : Me(m)->faces.data(); }
WY3D_EXPORT WyLine* WyMesh_GetLinesPtr(WyObject* m) { return Me(m)->lines.empty() ? nullptr : Me(m)->lines.data(); }
WY3D_EXPORT int WyMesh_SetLinesPickWidth(WyObject* m, int w) {
    Me(m)->linesPickWidth = w;
    return 1;
}
WY3D_EXPORT int WyMesh_GetLinesPickWidth(WyObject* m) { return Me(m)->linesPickWidth; }
WY3D_EXPORT int WyMesh_GetLocalBox(WyObject* m, WyBbox* box) { return Me(m)->GetLocalBox(box); }
WY3D_EXPORT int WyMesh_AddChannel(WyObject* m, WyObject* material, int copy) {
    return Me(m)->AddChannel(static_cast<WyMaterial*>(material), copy);
}
WY3D_EXPORT int WyMesh_RemoveChannel(WyObject* m, WyObject* material) {
    return Me(m)->RemoveChannel(static_cast<WyMaterial*>(material));
}
WY3D_EXPORT int WyMesh_GetChannelDesc(WyObject* o, int channel, WyChannelDesc* d) {
    WyMesh* m = Me(o);
    if (!d || channel < 0 || channel >= m->channelCount) return 0;
    const WyMesh::Channel& c = m->channels[channel];
    d->Material = c.material;
    d->SourceBlend = c.sourceBlend;
    d->DestBlend = c.destBlend;
    d->Active = c.active;
    return 1;
}
WY3D_EXPORT int WyMesh_SetChannelDesc(WyObject* o, int channel, WyChannelDesc* d) {
    WyMesh* m = Me(o);
    // Valid channels run from 0 to channelCount - 1. All four fields are overwritten together, so
    // to change one, fill the description with WyMesh_GetChannelDesc first. The channel's texture
    // coordinates are not touched.
    if (!d || channel < 0 || channel >= m->channelCount) return 0;
    WyMesh::Channel& c = m->channels[channel];
    c.material = d->Material;
    c.sourceBlend = d->SourceBlend;
    c.destBlend = d->DestBlend;
    c.active = d->Active;
    return 1;
}
WY3D_EXPORT int WyMesh_Render(WyObject* m, WyDevice* device, WyObject* moveable) {
    // M settles the moveable first, so the mesh is drawn with an up-to-date world matrix.
    return Me(m)->Render(device, M(moveable));
}

namespace {
// A callback is known by its function and argument together. Adding the same pair twice gives 0
// and leaves one record, while the same function with another argument gets a record of its own.
int AddMeshCallback(WyArray* list, WyMeshRenderCallback f, void* arg) {
    if (!f) return 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
        if (r->function == reinterpret_cast<void*>(f) && r->argument == arg) return 0;
    }
    // Running out of memory gives 0 rather than an exception, which must not cross the C
    // interface. The record has no name; mesh callbacks are not looked up by one.
    auto* r = new (std::nothrow) WyCallbackRecord(nullptr, reinterpret_cast<void*>(f), arg);
    if (!r) return 0;
    list->InsertRear(r);
    return 1;
}
// 1 when a record was removed, 0 when none matched.
int RemoveMeshCallback(WyArray* list, WyMeshRenderCallback f, void* arg) {
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
        if (r->function == reinterpret_cast<void*>(f) && r->argument == arg) {
            // The record leaves the list before it is deleted, so the list never holds a dead
            // pointer. The loop ends at once, because positions have shifted and AddMeshCallback
            // lets no second match in.
            list->Remove(r);
            delete r;
            return 1;
        }
    }
    return 0;
}
}  // namespace

WY3D_EXPORT int WyMesh_AddPreRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg) {
    return AddMeshCallback(Me(m)->preRender, f, arg);
}
WY3D_EXPORT int WyMesh_AddPostRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg) {
    return AddMeshCallback(Me(m)->postRender, f, arg);
}
WY3D_EXPORT int WyMesh_RemovePreRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg) {
    if (!f) return 0;
    // The result is dropped: 1 here says only that a function was given, while the post-render
    // call tells whether a record was removed.
    RemoveMeshCallback(Me(m)->preRender, f, arg);
    return 1;
}
WY3D_EXPORT int WyMesh_RemovePostRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg) {
    if (!f) return 0;
    return RemoveMeshCallback(Me(m)->postRender, f, arg);
}
WY3D_EXPORT int WyMesh_SetRenderCallBack(WyObject* m, WyMeshRenderCallback f, void* arg) {
    return Me(m)->SetRenderCallBack(f, arg);
}
WY3D_EXPORT int WyMesh_SetDefaultRenderCallBack(WyObject* m) {
    // The default is an ordinary callback installed like the others, so rendering takes the same
    // path whether or not a caller has set its own.
    return Me(m)->SetRenderCallBack(&DefaultMeshRender, nullptr);
}
WY3D_EXPORT int WyMesh_GetMaterialCount(WyObject* m) {
    // Groups are current only while the optimized bit is set, so asking for the count may first
    // rebuild the mesh. WyMesh_GetMaterial makes the same check, which lets either be called
    // first.
    if (!(Me(m)->flags & WYMESH_OPTIMIZED)) Me(m)->Optimize();
    return static_cast<int>(Me(m)->groups.size());
}
WY3D_EXPORT WyMaterial* WyMesh_GetMaterial(WyObject* m, int index) {
    if (!(Me(m)->flags & WYMESH_OPTIMIZED)) Me(m)->Optimize();
    if (index < 0 || index >= static_cast<int>(Me(m)->groups.size())) return nullptr;
    // Group 0 takes its material from firstMaterial, not from its own group entry. Null is also
    // the answer for an index out of range.
    return index == 0 ? Me(m)->firstMaterial : Me(m)->groups[index].material;
}
WY3D_EXPORT int WyMesh_DeleteIsolatedVertices(WyObject* m) { return m ? Me(m)->DeleteIsolatedVertices() : 0; }

// --- moveables ---------------------------------------------------------------------------------

WY3D_EXPORT int WyMoveable_Render(WyObject* m, WyDevice* d, int keep) { return M(m)->Render(d, keep); }
// Both moveables are settled before the link changes, so a walk still owed under the old parent is
// not lost. A null parent reaches SetParent as null.
WY3D_EXPORT int WyMoveable_SetParent(WyObject* m, WyObject* p, int keep) { return M(m)->SetParent(M(p), keep); }
WY3D_EXPORT WyObject* WyMoveable_GetParent(WyObject* m) { return M(m)->parent; }
WY3D_EXPORT int WyMoveable_AddChild(WyObject* m, WyObject* c, int keep) { return M(m)->AddChild(M(c), keep); }
WY3D_EXPORT int WyMoveable_RemoveChild(WyObject* m, WyObject* c) { return M(m)->RemoveChild(M(c)); }
WY3D_EXPORT int WyMoveable_GetChildrenCount(WyObject* m) { return M(m)->children.GetCount(); }
WY3D_EXPORT WyObject* WyMoveable_GetChild(WyObject* m, int position) { return M(m)->children.GetAt(position); }
WY3D_EXPORT WyObject* WyMoveable_SetMesh(WyObject* m, WyObject* mesh) { return M(m)->SetMesh(Me(mesh)); }
WY3D_EXPORT WyObject* WyMoveable_GetMesh(WyObject* m) { return M(m)->mesh; }
WY3D_EXPORT int WyMoveable_RayIntersection(WyObject* m, WyVector* origin, WyVector* end, WyIntersectionDesc* desc,
                                           WyObject* reference) {
    return M(m)->RayIntersection(origin, end, desc, M(reference));
}
WY3D_EXPORT int WyMoveable_SetLocalMatrix(WyObject* m, WyMatrix* matrix, int keep) {
    if (!matrix) return 0;
    return M(m)->SetLocalMatrix(*matrix, keep);
}
// The local matrices of many moveables edited in one call, in the list's
// order, none of their world matrices made again: a hierarchy's step sets
// every local matrix, then makes the world matrices once from its top.
WY3D_EXPORT int WyMoveable_EditLocalMatrices(WyObject* const* moveables, int count, WyLocalMatrixEdit edit,
                                             void* context) {
    if (!moveables || !edit) return 0;
    int changed = 0;
    for (int i = 0; i < count; ++i)
        if (moveables[i] && M(moveables[i])->EditLocalMatrix(edit, i, context)) ++changed;
    return changed;
}
WY3D_EXPORT void WyMoveable_GetLocalMatrix(WyObject* m, WyMatrix* out) {
    if (out) *out = M(m)->local;
}
WY3D_EXPORT int WyMoveable_SetWorldMatrix(WyObject* m, WyMatrix* matrix, int keep) {
    if (!matrix) return 0;
    return M(m)->SetWorldMatrix(*matrix, keep);
}
// The world matrix set as SetWorldMatrix(matrix, 0) sets it, then the
// moveable moved onto `onto`'s world position, its children's world matrices
// kept, as SetWorldMatrix(moved, 1) moves it: a character placed and moved
// onto its root body part every frame, in one walk of its hierarchy when the
// root is one of its children.
WY3D_EXPORT int WyMoveable_SetWorldMatrixOnto(WyObject* m, WyMatrix* matrix, WyObject* onto) {
    if (!matrix || !onto) return 0;
    return M(m)->SetWorldMatrixOnto(*matrix, M(onto));
}
// While a file is read: each moveable's walk after a change reaches its
// children only until the last call with 0, which makes every world below
// them (see WyMoveable::DeferDeepWalks).
WY3D_EXPORT void WyMoveable_DeferDeepWalks(int defer) { WyMoveable::DeferDeepWalks(defer != 0); }
// Going through M matters when reading too: world could be out of date while a walk above the
// moveable is still owed.
WY3D_EXPORT void WyMoveable_GetWorldMatrix(WyObject* m, WyMatrix* out) {
    if (out) *out = M(m)->world;
}
WY3D_EXPORT void WyMoveable_GetInverseWorldMatrix(WyObject* m, WyMatrix* out) {
    if (out) *out = M(m)->InverseWorld();
}
WY3D_EXPORT float WyMoveable_GetRadius(WyObject* m) { return M(m)->GetRadius(); }
WY3D_EXPORT int WyMoveable_GetBaryCenter(WyObject* m, WyVector* out) { return M(m)->GetBaryCenter(out); }
WY3D_EXPORT int WyMoveable_GetBoundingBox(WyObject* m, WyBbox* out, int local) {
    return M(m)->GetBoundingBox(out, local);
}
WY3D_EXPORT int WyMoveable_SetBoundingBox(WyObject* m, WyBbox* box, int local) {
    return M(m)->SetBoundingBox(box, local);
}
WY3D_EXPORT int WyMoveable_GetHierarchicalBox(WyObject* m, WyBbox* out, int local) {
    return M(m)->GetHierarchicalBox(out, local);
}
// Moveable callbacks are added and removed by name, unlike those of meshes. The same two methods
// serve the pre-render and post-render lists, and the list passed in decides which one changes.
WY3D_EXPORT int WyMoveable_AddPreRenderCallBack(WyObject* m, const char* name, WyMoveableCallback f, void* arg) {
    return M(m)->AddCallBack(M(m)->preRender, name, reinterpret_cast<void*>(f), arg);
}
WY3D_EXPORT int WyMoveable_AddPostRenderCallBack(WyObject* m, const char* name, WyMoveableCallback f, void* arg) {
    return M(m)->AddCallBack(M(m)->postRender, name, reinterpret_cast<void*>(f), arg);
}
WY3D_EXPORT void* WyMoveable_RemovePreRenderCallBack(WyObject* m, const char* name) {
    return M(m)->RemoveCallBack(M(m)->preRender, name);
}
WY3D_EXPORT void* WyMoveable_RemovePostRenderCallBack(WyObject* m, const char* name) {
    return M(m)->RemoveCallBack(M(m)->postRender, name);
}
WY3D_EXPORT int WyMoveable_SetRenderCallBack(WyObject* m, WyMoveableCallback f, void* arg) {
    return M(m)->SetRenderCallBack(f, arg);
}
WY3D_EXPORT int WyMoveable_RemoveRenderCallBack(WyObject* m) {
    // Deleting null does nothing, so the call also works when no callback is set. The field must
    // be cleared afterwards, or a later render would use the freed record.
    delete M(m)->renderCallback;
    M(m)->renderCallback = nullptr;
    return 1;
}
WY3D_EXPORT int WyMoveable_IsInViewFrustrum(WyObject* m, WyDevice* d) { return M(m)->IsInViewFrustrum(d); }
WY3D_EXPORT int WyMoveable_IsInViewFrustrumHierarchic(WyObject* m, WyDevice* d) {
    return M(m)->IsInViewFrustrumHierarchic(d);
}
WY3D_EXPORT int WyMoveable_SetMoveableDesc(WyObject* m, WyMoveableDesc* d) {
    if (!d) return 0;
    // Only the flags can be set this way. The four extents in the description are ignored here and
    // are filled in by WyMoveable_GetMoveableDesc alone.
    M(m)->flags = d->Flags;
    return 1;
}
WY3D_EXPORT int WyMoveable_GetMoveableDesc(WyObject* m, WyMoveableDesc* d) {
    if (!d) return 0;
    d->Flags = M(m)->flags;
    d->Left = M(m)->extents[0];
    d->Top = M(m)->extents[1];
    d->Right = M(m)->extents[2];
    d->Bottom = M(m)->extents[3];
    return 1;
}

// --- scenes ---------------------------------------------------------------------------------------

WY3D_EXPORT int WyScene_AttachObject(WyObject* s, WyObject* o) { return S(s)->AttachObject(o); }
WY3D_EXPORT int WyScene_DetachObject(WyObject* s, WyObject* o) { return S(s)->DetachObject(o); }
// Membership is asked of the registry, not of the scene's own lists.
WY3D_EXPORT int WyScene_IsObjectAttached(WyObject* s, WyObject* o) { return Registry().IsMember(S(s), o); }
WY3D_EXPORT int WyScene_DetachAll(WyObject* s) { return S(s)->DetachAll(); }
WY3D_EXPORT WyObject* WyScene_GetObjectByName(WyObject* s, const char* name, WyObject* after) {
    return S(s)->GetObjectByName(name, after);
}
WY3D_EXPORT int WyScene_GetObjectCount(WyObject* s) { return S(s)->all.GetCount(); }
WY3D_EXPORT int WyScene_ComputeObjectList(WyObject* s, uint32_t classId, WyArray* array) {
    return S(s)->ComputeObjectList(classId, array);
}
WY3D_EXPORT int WyScene_GetBoundingBox(WyObject* s, WyBbox* out) { return S(s)->GetBoundingBox(out); }
WY3D_EXPORT WyObject* WyScene_GetCamera(WyObject* s) { return S(s)->camera; }
WY3D_EXPORT WyObject* WyScene_GetBackgroundMaterial(WyObject* s) { return S(s)->background; }
WY3D_EXPORT int WyScene_SetSceneDesc(WyObject* s, WySceneDesc* d) {
    if (!d) return 0;
    S(s)->SetDesc(d);
    return 1;
}
WY3D_EXPORT int WyScene_GetSceneDesc(WyObject* s, WySceneDesc* d) {
    if (!d) return 0;
    S(s)->GetDesc(d);
    return 1;
}

// --- devices: render states and matrices ------------------------------------------------------------

WY3D_EXPORT int WyDevice_SetState(WyDevice*, int state, uint32_t value) { return SetRenderState(state, value); }
WY3D_EXPORT int WyDevice_GetState(WyDevice*, int state, uint32_t* value) { return GetRenderState(state, value); }
WY3D_EXPORT int WyDevice_SetTransformationMatrix(WyDevice* d, int type, WyMatrix* m) {
    if (!m) return 0;
    return d->SetTransformationMatrix(type, *m);
}
WY3D_EXPORT int WyDevice_GetTransformationMatrix(WyDevice* d, int type, WyMatrix* m) {
    return d->GetTransformationMatrix(type, m);
}
// The rectangle, format, buffer and direction go unread.
WY3D_EXPORT int WyDevice_CopyBuffer(WyDevice* d, QZRECT*, int, WyImageDesc*, void*, int) {
    // The one effect is to make the device's window current. MakeCurrent is null while no driver
    // is bound, so it is tested first. The 0 tells the caller that nothing was copied.
    if (d && d->created && Gl().MakeCurrent) Gl().MakeCurrent(d->window);
    return 0;
}
// Nothing is locked or released: the back buffer stays the driver's.
WY3D_EXPORT void* WyDevice_LockBackBuffer(WyDevice*, int, WyImageDesc*, int) { return nullptr; }
