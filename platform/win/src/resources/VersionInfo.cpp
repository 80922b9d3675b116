// Version information: the RT_VERSION block of a module file, read from the
// file's resource section without loading the module, and its queries.
#include <elf.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include "resources/ResourceTable.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "win/winrestable.h"

namespace {

using winsys::res::U16;

bool Exists(const std::string& path) { return zsys::FileSize(path.c_str()) >= 0; }

// The file a module name stands for, as LoadLibrary finds it; empty when none.
std::string ModuleFile(const char* name) {
    // A mapped name holding a slash is taken as a path and looked up in that one place. A bare
    // name is tried in the program's folder first, then in the current one, so a module beside the
    // program wins over one of the same name in the working directory.
    std::string mapped = zsys::MapLibraryName(name);
    if (mapped.find('/') != std::string::npos) {
        std::string path = zsys::ResolvePathNoCase(mapped.c_str());
        return Exists(path) ? path : std::string();
    }
    for (const std::string& folder : {zsys::ProgramFolder(), std::string("./")}) {
        std::string path = zsys::ResolvePathNoCase((folder + mapped).c_str());
        if (Exists(path)) return path;
    }
    return std::string();
}

// Reads `size` bytes at `offset` of a file; false past its end.
bool ReadAt(std::ifstream& in, std::uint64_t fileSize, std::uint64_t offset, std::size_t size, void* out) {
    // The offset is checked first so that the subtraction cannot wrap below zero. Adding offset
    // and size instead could overflow when the values come from a damaged header.
    if (offset > fileSize || size > fileSize - offset) return false;
    // A read that reached the end leaves the stream's failure bits set, and seeking and reading
    // would then fail. Clearing them makes each call independent of the one before.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

// The bytes of the file's resource section (empty when it has none). Only
// the headers and that section are read: programs are large.
std::vector<std::uint8_t> ResourceSection(std::ifstream& in) {
    in.seekg(0, std::ios::end);
    auto fileSize = static_cast<std::uint64_t>(in.tellg());
    Elf64_Ehdr eh{};
    if (!ReadAt(in, fileSize, 0, sizeof eh, &eh)) return {};
    // The section headers are read straight into Elf64_Shdr, so only 64-bit little-endian files
    // with entries of exactly that size are accepted. Requiring e_shstrndx to lie below e_shnum
    // also rejects a file with no sections, which makes the indexing further down valid.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
        return {};
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!ReadAt(in, fileSize, eh.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data())) return {};
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    // The sizes come from the file, so they are capped before memory is allocated for them: 1 MiB
    // for the section names here, 256 MiB for the resource section below.
    if (names.sh_size > (1u << 20)) return {};
    // The extra zero byte ends the last name even if the file's own table does not, so strcmp
    // stops inside the buffer for each sh_name below sh_size.
    std::vector<char> text(names.sh_size + 1, '\0');
    if (!ReadAt(in, fileSize, names.sh_offset, names.sh_size, text.data())) return {};
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != SHT_PROGBITS || sh.sh_name >= names.sh_size) continue;
        if (std::strcmp(text.data() + sh.sh_name, zrcfmt::kTableSection) != 0) continue;
        if (sh.sh_size > (256u << 20)) return {};
        std::vector<std::uint8_t> bytes(sh.sh_size);
        if (!ReadAt(in, fileSize, sh.sh_offset, bytes.size(), bytes.data())) return {};
        return bytes;
    }
    return {};
}

// The version block of a module file; false with the last error set when
// there is none.
bool ReadVersionBlock(const char* name, std::vector<std::uint8_t>* block) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string path = ModuleFile(name);
    std::ifstream in(zsys::NativePath(path.c_str()), std::ios::binary);
    // The empty path ModuleFile gives for an unknown name and a file that will not open end in the
    // same error.
    if (path.empty() || !in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::vector<std::uint8_t> section = ResourceSection(in);
    if (section.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    // The tables of the module, one after the other on 8-byte boundaries.
    std::vector<winsys::res::Entry> entries;
    // ReadTable accepts only sizes that are multiples of 8 and no smaller than the header, so a
    // good table moves `at` forward and keeps it aligned. Where no table starts, such as in
    // padding, the scan tries again 8 bytes on. Entries of all the tables collect in one list.
    for (std::size_t at = 0; at + zrcfmt::kTableHeaderSize <= section.size();) {
        std::size_t size = 0;
        if (winsys::res::ReadTable(section.data() + at, section.size() - at, &entries, &size))
            at += size;
        else
            at += 8;
    }
    // The version resource is looked up under ordinal 1. The language is not compared, so the
    // first match in table order wins.
    const winsys::res::Entry* e = winsys::res::FindIn(entries, MAKEINTRESOURCE(1), RT_VERSION);
    if (!e) {
        SetLastError(entries.empty() ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    // The entries point into `section`, which goes when this function returns, so the data is
    // copied out.
    block->assign(e->data, e->data + e->size);
    return true;
}

// One block of a version tree within [p, end): its key, value and children.
struct Node {
    const std::uint8_t* start = nullptr;
    std::size_t length = 0;
    const char* key = nullptr;
    const std::uint8_t* value = nullptr;
    std::size_t valueLength = 0;
    const std::uint8_t* children = nullptr;
};

// Rounds up to a multiple of 4: 17 gives 20, and 20 stays 20.
std::size_t Align4(std::size_t v) { return (v + 3) & ~static_cast<std::size_t>(3); }

// Layout: total length (2 bytes), value length (2), zero-ended key, padding to 4, value, padding,
// children. For the key "VS_VERSION_INFO" the zero is at offset 19, so the value starts at 20; a
// value of 52 bytes puts the children at 72. On false the node may be partly filled and must not
// be used.
bool ReadNode(const std::uint8_t* p, std::size_t room, Node* n) {
    if (room < 4) return false;
    n->start = p;
    n->length = U16(p);
    n->valueLength = U16(p + 2);
    // Four header bytes and the key's ending zero make 5 the least possible length. This also
    // ensures that a walk over siblings moves forward.
    if (n->length < 5 || n->length > room) return false;
    const auto* key = reinterpret_cast<const char*>(p + 4);
    const void* nul = std::memchr(key, 0, n->length - 4);
    if (!nul) return false;
    n->key = key;
    std::size_t valueAt = Align4(static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) + 1);
    if (valueAt > n->length || n->valueLength > n->length - valueAt) return false;
    n->value = p + valueAt;
    // A last value may end off a 4-byte boundary, where rounding up would pass the end of the
    // node. The clamp makes such a node simply have no children.
    n->children = p + std::min(n->length, Align4(valueAt + n->valueLength));
    return true;
}

// `a` ends at its zero, while `b` is a piece of a longer path and ends at bLength. Both must end
// together, so a mere prefix does not match.
bool SameKey(const char* a, const char* b, std::size_t bLength) {
    std::size_t i = 0;
    for (; i < bLength && a[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == bLength && a[i] == '\0';
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
    if (handle) *handle = 0;
    std::vector<std::uint8_t> block;
    if (!ReadVersionBlock(file, &block)) return 0;
    return static_cast<DWORD>(block.size());
}

// The module file is read again here; nothing is kept from the size query. A buffer smaller than
// the block receives only its first `size` bytes, and the call still succeeds.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data) {
    if (!data || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::uint8_t> block;
    if (!ReadVersionBlock(file, &block)) return FALSE;
    std::memcpy(data, block.data(), std::min<std::size_t>(size, block.size()));
    return TRUE;
}

// The result points into the caller's block, so it is valid only as long as that block is.
// "\StringFileInfo\040904B0\FileVersion" goes down three levels from the root, while "\" or an
// empty path answers the root's own value.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!block || !subBlock || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Node node;
    // The root's own length bounds every read below.
    if (!ReadNode(static_cast<const std::uint8_t*>(block), 0xFFFF, &node) ||
        !SameKey("VS_VERSION_INFO", node.key, 15)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Walk down the path one key at a time ('\\' or '/' between keys).
    const char* at = subBlock;
    for (;;) {
        while (*at == '\\' || *at == '/') ++at;
        if (!*at) break;
        std::size_t keyLength = std::strcspn(at, "\\/");
        const std::uint8_t* child = node.children;
        const std::uint8_t* end = node.start + node.length;
        bool found = false;
        while (child < end) {
            Node c;
            // A malformed child gives no length to step over, so the search of this level ends
            // there.
            if (!ReadNode(child, static_cast<std::size_t>(end - child), &c)) break;
            if (SameKey(c.key, at, keyLength)) {
                // The match becomes the current node, and its own start and length bound the
                // search for the next key.
                node = c;
                found = true;
                break;
            }
            child += Align4(c.length);
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        at += keyLength;
    }
    // A node that exists but holds no value, such as one that only groups children, is answered
    // like a missing one.
    if (node.valueLength == 0) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<std::uint8_t*>(node.value);
    if (length) *length = static_cast<UINT>(node.valueLength);
    return TRUE;
}
