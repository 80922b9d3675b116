// The scenes an object belongs to, each with the index of the object's
// descriptor in that scene. Behaviors and behavioral objects both keep one.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"

class QzSceneList {
public:
    QzSceneList() = default;
    ~QzSceneList() { delete[] heap_; }
    QzSceneList(const QzSceneList&) = delete;
    QzSceneList& operator=(const QzSceneList&) = delete;

    int Count() const { return count_; }
    // The scene at a position of the list, null past the end or once the
    // scene is gone; its descriptor index when `descriptor` is given.
    QzScene* Get(int position, int* descriptor = nullptr) const;
    QZ_ID GetId(int position) const { return Entries()[position].scene; }
    // 1 when the scene is listed, with its descriptor index.
    int Find(QZ_ID scene, int* descriptor = nullptr) const;
    // Lists the scene, or updates its descriptor index when listed already.
    void Set(QZ_ID scene, int descriptor);
    // 1 when the scene was listed.
    int Remove(QZ_ID scene);
    void Clear();

private:
    struct Entry {
        QZ_ID scene;
        std::int32_t descriptor;
    };
    // Room for three entries inside: an object belongs to the level's scene
    // and at most one or two of its own, so that joining and leaving scenes
    // makes no call to the heap. A longer list moves to the heap and comes
    // back inside once emptied.
    static constexpr int kInline = 3;
    const Entry* Entries() const { return heap_ ? heap_ : inline_; }
    Entry* Entries() { return heap_ ? heap_ : inline_; }
    void FreeHeap();

    int count_ = 0;
    int capacity_ = kInline;
    Entry* heap_ = nullptr;
    Entry inline_[kInline];
};
