// The resource table that `zrc` compiles a module's resource script into.
//
// A table is one block of bytes, position-independent (offsets, no
// pointers), placed in the module's "zelk_resources" section so that it can
// be read both from a loaded module and from the module's file without
// running it (GetFileVersionInfo). Every field is little-endian:
//
//   header, 16 bytes: "ZRC1", u32 size of the whole table (a multiple of 8),
//                     u32 entry count, u32 0
//   entries, 24 bytes each:
//     u16 type ordinal  (0: the type is named, see the name offset)
//     u16 name ordinal  (0: the resource is named)
//     u32 type name offset, u32 resource name offset (from the table's start;
//         NUL-terminated, upper case; 0 when an ordinal is given)
//     u16 language, u16 0
//     u32 data offset (a multiple of 8), u32 data size
//   then the names and the data (layouts in win/winres.h).
//
// Several tables of one module lie one after the other in the section, each
// starting at a multiple of 8 (zero bytes may pad between them).
#pragma once

#include <cstdint>

namespace zrcfmt {
constexpr char kTableMagic[4] = {'Z', 'R', 'C', '1'};
constexpr std::uint32_t kTableHeaderSize = 16;
constexpr std::uint32_t kTableEntrySize = 24;
constexpr const char* kTableSection = "zelk_resources";
}  // namespace zrcfmt

// Every generated table holds one static object of this class: it registers
// the table under its module's handle when the module is loaded and
// unregisters it when the module is unloaded.
class ZrcTableRegistration {
public:
    explicit ZrcTableRegistration(const unsigned char* table);
    ~ZrcTableRegistration();
    ZrcTableRegistration(const ZrcTableRegistration&) = delete;
    ZrcTableRegistration& operator=(const ZrcTableRegistration&) = delete;

private:
    const unsigned char* table_;
};
