// What a keyed animation keeps of its parts from one step to the next: the
// count of the edits that may make it wrong.
#pragma once

#include <cstdint>

namespace qzkeptstep {

// Grows whenever what a keyed animation keeps for its step may no longer
// hold: a key array or the length of a key block changed, an object
// animation's entity or keys replaced, an entity's flags or a body part's
// exclusive animation set. Objects made and unmade are counted apart (the
// current scene's count). Hidden, as that count: read straight, not through
// the library's table of addresses.
extern std::uint64_t gEdits __attribute__((visibility("hidden")));

inline void Changed() { ++gEdits; }

}  // namespace qzkeptstep
