// The preview bitmaps of engine objects: one process-wide map from an
// object's id to a bitmap the map owns (deleted, GDI object first, when its
// entry is deleted). Storing a new bitmap for an id replaces the entry
// without deleting the one it held: the caller frees a bitmap it replaces.
// The maps's entries travel inside compositions as state chunks (identifier
// 2, the object id, the bitmap) of the interface object of the preview
// bitmaps.
//
// The bitmap-write lock serialises the writing of bitmaps into state chunks
// (these, and the bitmap the graph geometry writer stores on a behavior).
// Acquisitions are paired and never nested.
#pragma once

#include "Qz2/QzTypes.h"

class CBitmap;
class QzInterfaceObjectManager;

// The identifier of a preview chunk.
constexpr std::uint32_t kPreviewBitmapChunkId = 2;

CBitmap* GetPreviewBitmap(QZ_ID id);
// A bitmap stores (replaces) the entry; null removes it (nothing deleted).
void SetPreviewBitmap(QZ_ID id, CBitmap* bitmap);
// Deletes the entry's bitmap, if any, and removes the entry.
void DeletePreviewBitmap(QZ_ID id);
// Deletes every bitmap and empties the map.
void DeleteAllPreviewBitmaps();
// Removes the entry; its bitmap is not deleted.
void RemovePreviewBitmapEntry(QZ_ID id);
// Empties the map; no bitmap is deleted.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void ClearPreviewBitmapMap();
// Removes every entry holding the bitmap (not deleted).
void RemovePreviewBitmapReferences(CBitmap* bitmap);
// Deletes the bitmap, then removes every entry that held it.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls it.
void DeletePreviewBitmapObject(CBitmap* bitmap);
// The entries held; the tests check through it that the map empties.
int GetPreviewBitmapCount();
// Writes one chunk per entry with an id and a bitmap (nothing for null).
void SavePreviewBitmaps(QzInterfaceObjectManager* manager);
// Stores the bitmap of every chunk with the preview identifier.
void LoadPreviewBitmaps(QzInterfaceObjectManager* manager);

// TRUE when taken (waits as long as needed).
int LockBitmapWrite();
int UnlockBitmapWrite();
