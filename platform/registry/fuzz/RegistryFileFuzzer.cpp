// Any registry file loads without harm, and what it loads survives being
// written and read again unchanged; a file it does not write over stays as
// it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "registry/registry.h"

namespace {

// Values come before subkeys and "end" closes each subkey, so the same names nested differently
// give different text.
void Dump(HKEY key, std::string& out, int depth) {
    // Bounds the recursion, whose frames each hold a 16 KB name buffer; a key 65 levels below its
    // hive shows only by its name.
    if (depth > 64) return;
    for (DWORD i = 0;; ++i) {
        // Room for the longest value name the registry takes (16383) and its zero, so a long name
        // cannot end the loop early with ERROR_MORE_DATA.
        char name[16384];
        DWORD nameSize = sizeof name, type = 0, size = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::string data(size, '\0');
        DWORD got = size;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) != ERROR_SUCCESS)
            std::abort();
        out += "v:" + std::string(name) + ":" + std::to_string(type) + ":" + data + "\n";
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out += "k:" + std::string(name) + "\n";
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) std::abort();
        Dump(sub, out, depth + 1);
        RegCloseKey(sub);
        out += "end\n";
    }
}

std::string DumpAll() {
    std::string out;
    for (HKEY hive : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        out += "hive\n";
        Dump(hive, out, 0);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once, before the first registry call, so the store is pointed away from the user's own
    // file; the process id keeps fuzzers running side by side apart.
    static const std::string path = [] {
        std::string p = "/tmp/zelk-registry-fuzz-" + std::to_string(::getpid()) + ".txt";
        ::setenv("ZELK_REGISTRY_FILE", p.c_str(), 1);
        return p;
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    zreg::ReloadRegistry();
    std::string first = DumpAll();
    // Writes the whole tree although nothing was changed, so the second load reads text the
    // registry itself produced.
    const LSTATUS flushed = RegFlushKey(HKEY_CURRENT_USER);
    if (flushed == ERROR_CANTWRITE) {
        // A file the registry does not write over stays as it was.
        std::string kept;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) kept += static_cast<char>(c);
            std::fclose(f);
        }
        if (kept != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
        return 0;
    }
    if (flushed != ERROR_SUCCESS) std::abort();
    // Without this the store would find its file unchanged since the write, and the dump would
    // compare memory with itself.
    zreg::ReloadRegistry();
    if (DumpAll() != first) std::abort();
    return 0;
}
