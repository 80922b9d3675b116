// The count behind QzGetEntityEditCount: every edit that may change where a
// 3D entity is drawn or whether it is.
#pragma once

#include <cstdint>

namespace qzentityedits {

// Hidden, as the current scene's count: bumped straight on the hot setters,
// not through the library's table of addresses.
extern std::uint64_t gEdits __attribute__((visibility("hidden")));

inline void Changed() { ++gEdits; }

}  // namespace qzentityedits
