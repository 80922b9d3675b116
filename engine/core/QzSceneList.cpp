#include "Qz2/QzSceneList.h"

#include "Qz2/QzObject.h"

QzScene* QzSceneList::Get(int position, int* descriptor) const {
    if (position < 0 || position >= Count()) return nullptr;
    const Entry& e = entries_[static_cast<std::size_t>(position)];
    if (descriptor) *descriptor = e.descriptor;
    return reinterpret_cast<QzScene*>(QzGetObject(e.scene));
}

int QzSceneList::Find(QZ_ID scene, int* descriptor) const {
    for (const Entry& e : entries_)
        if (e.scene == scene) {
            if (descriptor) *descriptor = e.descriptor;
            return 1;
        }
    return 0;
}

void QzSceneList::Set(QZ_ID scene, int descriptor) {
    for (Entry& e : entries_)
        if (e.scene == scene) {
            e.descriptor = descriptor;
            return;
        }
    // The smallest block the allocator hands out holds three entries: an
    // object joining a second or third scene (the level's and one of its
    // own) then finds room without moving its list.
    if (entries_.capacity() == 0) entries_.reserve(kFirstRoom);
    entries_.push_back({scene, descriptor});
}

int QzSceneList::Remove(QZ_ID scene) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->scene == scene) {
            entries_.erase(it);
            if (entries_.empty()) entries_.shrink_to_fit();
            return 1;
        }
    return 0;
}

void QzSceneList::Clear() {
    entries_.clear();
    entries_.shrink_to_fit();
}
