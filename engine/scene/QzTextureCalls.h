// The render engine's texture calls on a render-engine texture, as the
// texture and the sprite (whose render object is a texture) make them: each
// answers 0 (null) without the object or without the call.
#pragma once

#include <cstdint>

#include "Wy3D/Wy3DRecords.h"
#include "scene/QzMaterialSupport.h"
#include "Qz2/QzRenderFunctions.h"

namespace qztexture {

// The texture's description; false (and a zeroed description) when it
// cannot be read.
inline bool ReadDesc(WyObject* t, WyTextureDesc* desc) {
    *desc = WyTextureDesc{};
    return t && QzRenderCall(&Wy3DFunctionTable::WyTexture_GetTextureDesc, t, desc) != 0;
}

inline int WriteDesc(WyObject* t, WyTextureDesc* desc) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_SetTextureDesc, t, desc) : 0;
}

// The description as read (all zero when it cannot be).
inline WyTextureDesc Desc(WyObject* t) {
    WyTextureDesc d;
    ReadDesc(t, &d);
    return d;
}

// One word of the description changed: 0 when the description cannot be
// read, else what writing it back answers.
// Kept inside the library like the header's inline functions.
template <class Word, class Value>
__attribute__((visibility("hidden"))) int SetDescWord(WyObject* t, Word WyTextureDesc::*word, Value value) {
    WyTextureDesc d;
    if (!ReadDesc(t, &d)) return 0;
    d.*word = static_cast<Word>(value);
    return WriteDesc(t, &d);
}

// The system-memory image format: 0 without a place to put it or when the
// description cannot be read.
inline int GetSystemTextureDesc(WyObject* t, WyImageDesc* desc) {
    WyTextureDesc d;
    if (!desc || !ReadDesc(t, &d)) return 0;
    *desc = d.Format;
    return 1;
}

inline int GetVideoTextureDesc(WyObject* t, WyImageDesc* desc) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_GetVideoTextureDesc, t, desc) : 0;
}

inline int Save(WyObject* t, const char* name, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_Save, t, name, slot) : 0;
}

inline void* GetSlotBitmap(WyObject* t, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_GetSlotBitmap, t, slot) : nullptr;
}

inline int SetSlotBitmap(WyObject* t, void* bitmap, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_SetSlotBitmap, t, bitmap, slot) : 0;
}

inline char* GetSlotFileName(WyObject* t, int slot) {
    return t ? const_cast<char*>(QzRenderCall(&Wy3DFunctionTable::WyTexture_GetSlotFilename, t, slot)) : nullptr;
}

// 1 once the call is made, whatever it answers.
inline int SetSlotFileName(WyObject* t, int slot, const char* name) {
    if (!t || !QzRenderBound()) return 0;
    QzRenderCall(&Wy3DFunctionTable::WyTexture_SetSlotFilename, t, slot, name);
    return 1;
}

inline void* LockSurfacePtr(WyObject* t, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_LockSurfacePtr, t, slot) : nullptr;
}

inline int ReleaseSurfacePtr(WyObject* t, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_ReleaseSurfacePtr, t, slot) : 0;
}

inline void* LockSurfaceDC(WyObject* t, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_LockSurfaceDC, t, slot) : nullptr;
}

inline int ReleaseSurfaceDC(WyObject* t, void* dc, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_ReleaseSurfaceDC, t, dc, slot) : 0;
}

inline int SetPixel(WyObject* t, int x, int y, unsigned long argb, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_SetPixel, t, x, y, static_cast<std::uint32_t>(argb), slot)
             : 0;
}

inline unsigned long GetPixel(WyObject* t, int x, int y, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_GetPixel, t, x, y, slot) : 0;
}

inline int ReleaseSlot(WyObject* t, int slot) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_ReleaseSlot, t, slot) : 0;
}

inline int Restore(WyObject* t) { return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_Restore, t) : 0; }

inline int SystemToVideoMemory(WyObject* t, QzRenderContext* context) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_SystemToVideoMemory, t, qzscene::ContextDevice(context)) : 0;
}

inline int FreeVideoMemory(WyObject* t) {
    return t ? QzRenderCall(&Wy3DFunctionTable::WyTexture_FreeVideoMemory, t) : 0;
}

}  // namespace qztexture
