/*
 * Keeps pairs of scene id and descriptor index in insertion order, at most one for each scene,
 * found by linear search. Set updates a known scene's pair or appends one, doubling the storage on
 * the heap when full. Emptying the list, by Remove or Clear, frees that storage and restores the
 * starting capacity.
 */
#include "Qz2/QzSceneList.h"

#include <algorithm>

#include "Qz2/QzObject.h"

// `descriptor` is written even when the scene id no longer resolves and null is returned.
QzScene* QzSceneList::Get(int position, int* descriptor) const {
    if (position < 0 || position >= Count()) return nullptr;
    const Entry& e = Entries()[position];
    if (descriptor) *descriptor = e.descriptor;
    return reinterpret_cast<QzScene*>(QzGetObject(e.scene));
}

int QzSceneList::Find(QZ_ID scene, int* descriptor) const {
    const Entry* entries = Entries();
    for (int i = 0; i < count_; ++i)
        if (entries[i].scene == scene) {
            if (descriptor) *descriptor = entries[i].descriptor;
            return 1;
        }
    return 0;
}

void QzSceneList::Set(QZ_ID scene, int descriptor) {
    Entry* entries = Entries();
    for (int i = 0; i < count_; ++i)
        if (entries[i].scene == scene) {
            entries[i].descriptor = descriptor;
            return;
        }
    if (count_ == capacity_) {
        // Throws std::bad_alloc as a growing vector does, the list unchanged.
        const int grown = 2 * capacity_;
        Entry* moved = new Entry[static_cast<std::size_t>(grown)];
        std::copy(entries, entries + count_, moved);
        delete[] heap_;
        heap_ = moved;
        capacity_ = grown;
        // Without this, the append below would write to the old storage.
        entries = moved;
    }
    entries[count_++] = {scene, descriptor};
}

int QzSceneList::Remove(QZ_ID scene) {
    Entry* entries = Entries();
    for (int i = 0; i < count_; ++i)
        if (entries[i].scene == scene) {
            // Later pairs move down one, so positions passed to Get shift: after removing position
            // 1, the former 2 is 1.
            std::copy(entries + i + 1, entries + count_, entries + i);
            if (--count_ == 0) FreeHeap();
            return 1;
        }
    return 0;
}

void QzSceneList::Clear() {
    count_ = 0;
    FreeHeap();
}

void QzSceneList::FreeHeap() {
    delete[] heap_;
    heap_ = nullptr;
    capacity_ = kInline;
}
