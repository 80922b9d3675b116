// The preview bitmaps of engine objects and the bitmap-write lock.
#include "host/PreviewBitmaps.h"

#include <map>
#include <memory>
#include <vector>

#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "mfc/afxmt.h"
#include "mfc/afxwin.h"

namespace {

// Ordered by id, so that compositions save their previews in a stable order.
std::map<QZ_ID, CBitmap*>& Map() {
    static std::map<QZ_ID, CBitmap*> map;
    return map;
}

// Deleted at exit with its bitmaps.
struct MapOwner {
    ~MapOwner() { DeleteAllPreviewBitmaps(); }
};
MapOwner gMapOwner;

CMutex& WriteMutex() {
    static CMutex mutex;
    return mutex;
}
// Set from LockBitmapWrite until UnlockBitmapWrite; its presence is what marks the lock as taken.
std::unique_ptr<CSingleLock> gWriteLock;

constexpr const char* kPreviewBitmapFormat = "bmp";

void DeleteBitmap(CBitmap* bitmap) {
    if (!bitmap) return;
    bitmap->DeleteObject();
    delete bitmap;
}

}  // namespace

CBitmap* GetPreviewBitmap(QZ_ID id) {
    auto it = Map().find(id);
    return it == Map().end() ? nullptr : it->second;
}

// The map takes the pointer as it is. Replacing or clearing an entry does not delete the bitmap it
// held.
void SetPreviewBitmap(QZ_ID id, CBitmap* bitmap) {
    if (bitmap)
        Map()[id] = bitmap;
    else
        Map().erase(id);
}

// Destroys the bitmap along with its entry, where RemovePreviewBitmapEntry drops the entry alone.
// An unknown id changes nothing.
void DeletePreviewBitmap(QZ_ID id) {
    auto it = Map().find(id);
    if (it == Map().end()) return;
    CBitmap* bitmap = it->second;
    Map().erase(it);
    DeleteBitmap(bitmap);
}

void DeleteAllPreviewBitmaps() {
    std::map<QZ_ID, CBitmap*> entries;
    // The shared map is empty from here on, before the first bitmap is destroyed.
    entries.swap(Map());
    // One bitmap may stand in several entries: delete it once.
    std::vector<CBitmap*> deleted;
    for (auto& [id, bitmap] : entries) {
        bool seen = false;
        // Only addresses are compared. With ids 1 and 2 on bitmap A and 3 on B, A is deleted at 1,
        // skipped at 2, and B is deleted at 3.
        for (CBitmap* d : deleted) seen = seen || d == bitmap;
        if (!seen) {
            deleted.push_back(bitmap);
            DeleteBitmap(bitmap);
        }
    }
}

void RemovePreviewBitmapEntry(QZ_ID id) { Map().erase(id); }

void ClearPreviewBitmapMap() { Map().clear(); }

void RemovePreviewBitmapReferences(CBitmap* bitmap) {
    // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
    for (auto it = Map().begin(); it != Map().end();) it = it->second == bitmap ? Map().erase(it) : std::next(it);
}

void DeletePreviewBitmapObject(CBitmap* bitmap) {
    if (!bitmap) return;
    DeleteBitmap(bitmap);
    RemovePreviewBitmapReferences(bitmap);
}

int GetPreviewBitmapCount() { return static_cast<int>(Map().size()); }

// Writes one chunk per entry that has both a nonzero id and a bitmap. The order, identifier, id,
// then bitmap, is the one LoadPreviewBitmaps reads back.
void SavePreviewBitmaps(QzInterfaceObjectManager* manager) {
    if (!manager) return;
    for (auto& [id, bitmap] : Map()) {
        if (!id || !bitmap) continue;
        QzStateChunk* chunk = CreateQzStateChunk(1);
        if (!chunk) continue;
        chunk->StartWrite();
        chunk->WriteIdentifier(kPreviewBitmapChunkId);
        chunk->WriteObjectID(id);
        // If the lock is already held, the chunk is still closed and added, but with the id alone.
        if (LockBitmapWrite()) {
            // The image library here saves nothing without a format name:
            // previews go as BMP file images, which loading recognises.
            chunk->WriteBitmap(static_cast<HBITMAP>(bitmap->GetSafeHandle()), kPreviewBitmapFormat);
            UnlockBitmapWrite();
        }
        chunk->CloseChunk();
        manager->AddStateChunk(chunk);
    }
}

void LoadPreviewBitmaps(QzInterfaceObjectManager* manager) {
    if (!manager) return;
    for (int i = 0; i < manager->GetChunkCount(); ++i) {
        QzStateChunk* chunk = manager->GetChunk(i);
        if (!chunk) continue;
        chunk->StartRead();
        // Chunks of other kinds may share the manager; those without the preview identifier are
        // passed over.
        if (!chunk->SeekIdentifier(kPreviewBitmapChunkId)) continue;
        QZ_ID id = chunk->ReadObjectID();
        HBITMAP handle = chunk->ReadBitmap();
        if (!handle) continue;
        auto* bitmap = new CBitmap;
        // Attach hands the GDI handle to the CBitmap, so deleting that object later frees the
        // image too.
        bitmap->Attach(handle);
        SetPreviewBitmap(id, bitmap);
    }
}

// Returns nonzero once the mutex is held, and 0 at once, without waiting, if a lock is already in
// place.
int LockBitmapWrite() {
    if (gWriteLock) return 0;  // acquisitions never nest
    gWriteLock = std::make_unique<CSingleLock>(&WriteMutex());
    // CSingleLock does not acquire on construction by default, so the wait happens here.
    return gWriteLock->Lock(INFINITE);
}

int UnlockBitmapWrite() {
    if (!gWriteLock) return 0;
    BOOL r = gWriteLock->Unlock();
    // Dropping the lock object lets the next LockBitmapWrite succeed.
    gWriteLock.reset();
    return r;
}
