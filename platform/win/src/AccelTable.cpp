// Accelerator tables: the handle registry behind HACCEL.
#include "AccelTable.h"

#include <mutex>
#include <unordered_map>

namespace winsys {
namespace {

struct Table {
    AccelKeys keys;
    const void* source = nullptr;  // resource data it was made from; null for a caller's table
};

// `lock` guards `tables`. Each key is the address of the Table its entry owns, and that address is
// also the handle's value.
struct Registry {
    std::mutex lock;
    std::unordered_map<const Table*, std::unique_ptr<Table>> tables;
};

// Never destroyed: tables may be looked up from static destructors of
// modules that unload late.
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

HACCEL Handle(const Table* t) { return reinterpret_cast<HACCEL>(const_cast<Table*>(t)); }

// The caller must already hold the registry lock, as for Find; neither takes it.
HACCEL Add(std::unique_ptr<Table> t) {
    HACCEL h = Handle(t.get());
    const Table* key = t.get();
    R().tables.emplace(key, std::move(t));
    return h;
}

// Compares the handle only as an address, so a stale or foreign one is never dereferenced.
Table* Find(HACCEL h) {
    auto it = R().tables.find(reinterpret_cast<const Table*>(h));
    return it == R().tables.end() ? nullptr : it->second.get();
}

}  // namespace

HACCEL NewAccelTable(std::vector<AccelKey> keys) {
    if (keys.empty()) return nullptr;
    auto t = std::make_unique<Table>();
    t->keys = std::make_shared<const std::vector<AccelKey>>(std::move(keys));
    std::lock_guard<std::mutex> l(R().lock);
    return Add(std::move(t));
}

AccelKeys AccelTableKeys(HACCEL table) {
    std::lock_guard<std::mutex> l(R().lock);
    Table* t = Find(table);
    // The shared pointer is copied under the lock, so the keys outlive a later destroy.
    return t ? t->keys : nullptr;
}

bool DestroyAccelTable(HACCEL table) {
    std::lock_guard<std::mutex> l(R().lock);
    Table* t = Find(table);
    if (!t || t->source) return false;
    R().tables.erase(t);
    return true;
}

HACCEL SharedAccelTable(const void* source, std::vector<AccelKey> (*build)(const void*, DWORD), DWORD size) {
    if (!source || !build) return nullptr;
    std::lock_guard<std::mutex> l(R().lock);
    // Matches on `source` alone; `size` plays no part once a table exists.
    for (auto& [key, t] : R().tables)
        if (t->source == source) return Handle(key);
    // Runs with the non-recursive lock held, so `build` must not call back into this registry. An
    // empty result is not registered, and the next call builds again.
    std::vector<AccelKey> keys = build(source, size);
    if (keys.empty()) return nullptr;
    auto t = std::make_unique<Table>();
    t->keys = std::make_shared<const std::vector<AccelKey>>(std::move(keys));
    t->source = source;
    return Add(std::move(t));
}

void DropAccelTablesIn(const void* begin, const void* end) {
    auto b = reinterpret_cast<std::uintptr_t>(begin), e = reinterpret_cast<std::uintptr_t>(end);
    std::lock_guard<std::mutex> l(R().lock);
    for (auto it = R().tables.begin(); it != R().tables.end();) {
        auto s = reinterpret_cast<std::uintptr_t>(it->second->source);
        // For [0x1000, 0x2000), a source at 0x1000 goes and one at 0x2000 stays. The null test
        // keeps callers' tables even when `begin` is null.
        if (it->second->source && s >= b && s < e)
            it = R().tables.erase(it);
        else
            ++it;
    }
}

}  // namespace winsys
