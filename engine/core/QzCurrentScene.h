// The current scene as the engine's hot paths read it: looked up through the
// current level once, then answered from a copy until something it depends
// on changes. Time lines ask for it at every script they play.
#pragma once

#include <cstdint>

class QzScene;

namespace qzcurrentscene {

// Grows whenever what QzGetCurrentScene answers may change: an object made
// or unmade (an id may come to name another object), the current level set,
// a level's current scene changed, a level or a scene starting to go away.
// Hidden, as gCache: read straight, not through the library's table of
// addresses.
extern std::uint64_t gChanges __attribute__((visibility("hidden")));

struct Cache {
    std::uint64_t changes = ~std::uint64_t{0};
    QzScene* scene = nullptr;
};
extern Cache gCache __attribute__((visibility("hidden")));

inline void Changed() { ++gChanges; }

// Looks the scene up through the current level and keeps the answer.
QzScene* Refresh();

inline QzScene* Get() { return gCache.changes == gChanges ? gCache.scene : Refresh(); }

}  // namespace qzcurrentscene
