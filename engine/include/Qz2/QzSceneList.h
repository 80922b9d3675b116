// The scenes an object belongs to, each with the index of the object's
// descriptor in that scene. Behaviors and behavioral objects both keep one.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzTypes.h"

class QzSceneList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    // The scene at a position of the list, null past the end or once the
    // scene is gone; its descriptor index when `descriptor` is given.
    QzScene* Get(int position, int* descriptor = nullptr) const;
    QZ_ID GetId(int position) const { return entries_[static_cast<std::size_t>(position)].scene; }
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
    static constexpr std::size_t kFirstRoom = 3;
    std::vector<Entry> entries_;
};
