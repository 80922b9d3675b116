// The resource tables of loaded modules: registration under the module's
// handle, FindResource and its companions, strings and accelerator tables.
#include "resources/ResourceTable.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "AccelTable.h"
#include "sys/errors.h"
#include "sys/module.h"
#include "win/winrestable.h"

namespace winsys::res {
namespace {

// A registered table: its bytes, what they hold, and the module they belong
// to, learnt at the first look-up (learning it while the module's static
// initialisers run would take the loader's references too early).
struct Table {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::vector<Entry> entries;
    bool resolved = false;
    HMODULE module = nullptr;
};

struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<Table>> tables;  // in registration order
};

// Never destroyed: modules unregister from their static destructors, which
// may run after this file's.
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

// The handle the loader gives the module holding `address`: the program's
// for an address in the program (what GetModuleHandle(NULL) answers).
HMODULE ModuleHolding(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
    void* program = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    link_map* programMap = nullptr;
    if (program && ::dlinfo(program, RTLD_DI_LINKMAP, &programMap) == 0 && programMap == map) {
        ::dlclose(program);  // NOLOAD counted a reference; the program stays
        return reinterpret_cast<HMODULE>(program);
    }
    if (program) ::dlclose(program);
    if (!map->l_name || !map->l_name[0]) return nullptr;
    void* handle = ::dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return reinterpret_cast<HMODULE>(handle);
}

// Called with the registry locked.
void Resolve() {
    for (auto& t : R().tables)
        if (!t->resolved) {
            t->module = ModuleHolding(t->bytes);
            t->resolved = true;
        }
}

}  // namespace

bool ReadTable(const std::uint8_t* table, std::size_t available, std::vector<Entry>* out, std::size_t* tableSize) {
    using namespace zrcfmt;
    if (!table || available < kTableHeaderSize || std::memcmp(table, kTableMagic, 4) != 0) return false;
    std::size_t size = U32(table + 4), count = U32(table + 8);
    if (size < kTableHeaderSize || size > available || size % 8 != 0) return false;
    if (count > (size - kTableHeaderSize) / kTableEntrySize) return false;
    // A name must lie inside the table and end there.
    auto name = [&](std::uint32_t off, const char** to) {
        if (off < kTableHeaderSize || off >= size) return false;
        if (!std::memchr(table + off, 0, size - off)) return false;
        *to = reinterpret_cast<const char*>(table + off);
        return true;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = table + kTableHeaderSize + i * kTableEntrySize;
        Entry r;
        r.typeId = U16(e);
        r.nameId = U16(e + 2);
        if (r.typeId == 0 && !name(U32(e + 4), &r.typeName)) return false;
        if (r.nameId == 0 && !name(U32(e + 8), &r.name)) return false;
        r.language = U16(e + 12);
        std::uint32_t off = U32(e + 16), len = U32(e + 20);
        if (off > size || len > size - off) return false;
        r.data = table + off;
        r.size = len;
        entries.push_back(r);
    }
    out->insert(out->end(), entries.begin(), entries.end());
    if (tableSize) *tableSize = size;
    return true;
}

bool Matches(WORD id, const char* name, LPCSTR wanted) {
    if (!wanted) return false;
    if (IS_INTRESOURCE(wanted)) {
        auto ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
        return ordinal != 0 && id == ordinal;
    }
    if (wanted[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(wanted + 1, &end, 10);
        return end != wanted + 1 && *end == '\0' && v != 0 && v <= 0xFFFF && id == v;
    }
    if (id != 0 || !name) return false;
    std::size_t i = 0;
    for (; wanted[i] && name[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(wanted[i])) != static_cast<unsigned char>(name[i])) return false;
    return wanted[i] == name[i];
}

const Entry* FindIn(const std::vector<Entry>& entries, LPCSTR name, LPCSTR type) {
    for (const Entry& e : entries)
        if (Matches(e.typeId, e.typeName, type) && Matches(e.nameId, e.name, name)) return &e;
    return nullptr;
}

const Entry* Find(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!module) module = GetModuleHandleA(nullptr);
    std::lock_guard<std::mutex> l(R().lock);
    Resolve();
    bool anyTable = false, anyType = false;
    for (auto& t : R().tables) {
        if (t->module != module) continue;
        anyTable = true;
        for (const Entry& e : t->entries) {
            if (!Matches(e.typeId, e.typeName, type)) continue;
            anyType = true;
            if (Matches(e.nameId, e.name, name)) return &e;
        }
    }
    SetLastError(!anyTable  ? ERROR_RESOURCE_DATA_NOT_FOUND
                 : !anyType ? ERROR_RESOURCE_TYPE_NOT_FOUND
                            : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

bool Owns(HMODULE module, const Entry* res) {
    if (!res) return false;
    if (!module) module = GetModuleHandleA(nullptr);
    std::lock_guard<std::mutex> l(R().lock);
    Resolve();
    for (auto& t : R().tables) {
        if (t->module != module || t->entries.empty()) continue;
        if (res >= t->entries.data() && res < t->entries.data() + t->entries.size()) return true;
    }
    return false;
}

namespace {

std::vector<AccelKey> AccelKeysOf(const void* source, DWORD size) {
    std::vector<AccelKey> keys;
    const auto* p = static_cast<const std::uint8_t*>(source);
    for (DWORD at = 0; at + 8 <= size; at += 8) {
        AccelKey k;
        k.fVirt = static_cast<BYTE>(p[at] & ~zrcfmt::kAccelLast);
        k.key = U16(p + at + 2);
        k.cmd = U16(p + at + 4);
        keys.push_back(k);
        if (p[at] & zrcfmt::kAccelLast) break;
    }
    return keys;
}

}  // namespace
}  // namespace winsys::res

using namespace winsys::res;

ZrcTableRegistration::ZrcTableRegistration(const unsigned char* table) : table_(table) {
    auto t = std::make_unique<Table>();
    t->bytes = table;
    // A generated table is trusted to declare its own size; it is still read
    // with every offset checked against that size.
    std::size_t declared = table && std::memcmp(table, zrcfmt::kTableMagic, 4) == 0 ? U32(table + 4) : 0;
    if (!ReadTable(table, declared, &t->entries, &t->size)) return;
    std::lock_guard<std::mutex> l(R().lock);
    R().tables.push_back(std::move(t));
}

ZrcTableRegistration::~ZrcTableRegistration() {
    std::size_t size = 0;
    bool program = false;
    {
        std::lock_guard<std::mutex> l(R().lock);
        auto& tables = R().tables;
        auto it = std::find_if(tables.begin(), tables.end(), [&](auto& t) { return t->bytes == table_; });
        if (it == tables.end()) return;
        size = (*it)->size;
        program = (*it)->resolved && (*it)->module == GetModuleHandleA(nullptr);
        tables.erase(it);
    }
    // The program's table goes only as the process ends, when the window
    // system's own statics may already be gone: what was made from it dies
    // with the process.
    if (program) return;
    // A library's: what was made from its table and lives on in handles goes with it.
    winsys::DropAccelTablesIn(table_, table_ + size);
    DropSharedImagesIn(table_, table_ + size);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(Find(module, name, type)));
}

HGLOBAL LoadResource(HMODULE module, HRSRC res) {
    const auto* e = reinterpret_cast<const Entry*>(res);
    if (!Owns(module, e)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The data lies in the module itself: it is read where it is, for as long
    // as the module stays loaded.
    return const_cast<std::uint8_t*>(e->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC res) {
    const auto* e = reinterpret_cast<const Entry*>(res);
    if (!Owns(module, e)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return e->size;
}

// Nothing to free: resource data is part of its module. Answers FALSE, as
// the original platform always does.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE inst, UINT id, LPSTR buffer, int max) {
    if (buffer && max > 0) buffer[0] = '\0';
    if (!buffer || max <= 0 || id > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Entry* block = Find(inst, MAKEINTRESOURCE(id / 16 + 1), RT_STRING);
    if (!block) return 0;
    // Skip the strings before ours in the block of 16.
    std::size_t at = 0;
    for (UINT i = 0; i < id % 16; ++i) {
        if (at + 2 > block->size) return 0;
        at += 2 + U16(block->data + at);
    }
    if (at + 2 > block->size) return 0;
    std::size_t length = U16(block->data + at);
    if (length == 0 || length > block->size - at - 2) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::size_t n = std::min(length, static_cast<std::size_t>(max - 1));
    std::memcpy(buffer, block->data + at + 2, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HACCEL LoadAcceleratorsA(HINSTANCE inst, LPCSTR name) {
    const Entry* e = name ? Find(inst, name, RT_ACCELERATOR) : nullptr;
    if (!e) return nullptr;
    return winsys::SharedAccelTable(e->data, AccelKeysOf, e->size);
}
