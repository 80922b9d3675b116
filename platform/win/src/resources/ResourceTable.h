// Inside the resource loader: the registered tables of loaded modules, the
// reading of a table's bytes, and the loaders' shared helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/windows.h"

namespace winsys::res {

// Little-endian fields of a table or an image.
inline std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One resource of a table. Names point into the table (upper case); an
// ordinal of 0 means the name is used.
struct Entry {
    WORD typeId = 0;
    WORD nameId = 0;
    const char* typeName = nullptr;
    const char* name = nullptr;
    WORD language = 0;
    const std::uint8_t* data = nullptr;
    DWORD size = 0;
};

// Reads the table starting at `table`, of at most `available` bytes; false
// (and nothing added) when it is not a well-formed table. `tableSize`
// answers the size the table declares.
bool ReadTable(const std::uint8_t* table, std::size_t available, std::vector<Entry>* out, std::size_t* tableSize);

// Whether an entry's type or name matches a requested one (an ordinal, a
// "#123" ordinal, or a name compared without regard to case).
bool Matches(WORD id, const char* name, LPCSTR wanted);

// The resource of a loaded module (null: the program). Null, with the
// kernel's last error set (1812, 1813, 1814), when there is none. The entry
// stays valid while its module is loaded.
const Entry* Find(HMODULE module, LPCSTR name, LPCSTR type);
// Whether `res` is a resource of `module` (null: the program).
bool Owns(HMODULE module, const Entry* res);

// The first resource of a type whose name matches, in a list of entries
// (a table read from a file).
const Entry* FindIn(const std::vector<Entry>& entries, LPCSTR name, LPCSTR type);

// ---- images (ResourceImages.cpp) ----
// An icon or cursor resource as a new icon object; shared ones are cached
// per resource and size and never destroyed. Null when missing or malformed.
HICON LoadIconResource(HMODULE module, LPCSTR name, bool cursor, int cx, int cy, UINT flags);
// An icon or cursor file (.ico, .cur) as a new icon object; null when
// missing or malformed. Always a new object (LR_SHARED is for resources).
HICON LoadIconFile(const char* path, bool cursor, int cx, int cy, UINT flags);
// Frees the shared images made from resources lying in [begin, end).
void DropSharedImagesIn(const void* begin, const void* end);

}  // namespace winsys::res
