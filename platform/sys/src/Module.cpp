// Shared libraries through the dynamic loader.
#include <algorithm>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "Kernel.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/module.h"
#include "sys/paths.h"

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a folder or a dangling
// link does not.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return std::string();
    // readlink writes no terminator; the buffer's extra byte leaves room for it even when all
    // PATH_MAX bytes are used.
    buffer[n] = '\0';
    return buffer;
}

// The folder of this library, with its trailing slash; empty when the
// loader cannot say.
std::string LibraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) == 0 || !info.dli_fname) return std::string();
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

HMODULE Open(const std::string& path, int flags) { return reinterpret_cast<HMODULE>(::dlopen(path.c_str(), flags)); }

// dlerror reports the latest loader failure and clears it, so call this straight after the call
// that failed, before any other loader call.
void FailFromLoader(DWORD code) {
    const char* text = ::dlerror();
    zsys::SetLastErrorWithText(code, text ? text : "");
}

}  // namespace

namespace zsys {

// Turns "Sub\Foo.DLL" into "Sub/Foo.so": the suffix matches in any case and the rest keeps its
// spelling. Names without that suffix change only their slashes, and null gives an empty string.
std::string MapLibraryName(const char* name) {
    std::string mapped = name ? name : "";
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    if (mapped.size() >= 4 && _stricmp(mapped.c_str() + mapped.size() - 4, ".dll") == 0)
        mapped.replace(mapped.size() - 4, 4, ".so");
    return mapped;
}

HMODULE ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The program itself is named by its own path or by an empty name.
    std::string self = ExecutablePath();
    void* handle = nullptr;
    // The program itself has to be opened with a null name. RTLD_NOLOAD yields a handle only for
    // what is already loaded, so neither branch can bring in a new module.
    if (!info.dli_fname[0] || self == info.dli_fname)
        handle = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    else
        handle = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        FailFromLoader(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ::dlclose(handle);  // NOLOAD counted a reference; the module stays loaded
    return reinterpret_cast<HMODULE>(handle);
}

// Loads a library from the folder of the module that contains the address. The path built here has
// a slash even without a known folder ("./"), so LoadLibraryExA takes it as a path and does not
// search. Success counts a reference, which FreeLibrary gives back.
HMODULE LoadLibraryBeside(const void* address, const char* fileName) {
    Dl_info info{};
    if (!address || !fileName || ::dladdr(address, &info) == 0 || !info.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1)) + fileName;
    return LoadLibraryA(path.c_str());
}

}  // namespace zsys

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE, DWORD) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (std::strlen(fileName) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    std::string name = zsys::MapLibraryName(fileName);
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded afterwards.
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL;
    ::dlerror();
    if (name.find('/') != std::string::npos) {
        std::string path = zsys::detail::ResolveNativeNoCase(zsys::NativePath(name.c_str()));
        // A name with a folder part gets no search: if the file is absent the call fails at once,
        // with the tried path in the error text.
        if (!IsFile(path)) {
            zsys::SetLastErrorWithText(ERROR_MOD_NOT_FOUND, (path + ": no such file").c_str());
            return nullptr;
        }
        // dlopen needs a slash to take the name as a path.
        if (path.find('/') == std::string::npos) path = "./" + path;
        HMODULE module = Open(path, kFlags);
        if (!module) FailFromLoader(ERROR_MOD_NOT_FOUND);
        return module;
    }
    // A bare name: the program's folder, the current directory, the folder
    // of the suite's own libraries (this one's), then wherever the system
    // loader looks. The libraries' folder is named rather than left to the
    // loader, which searches the folders the module calling it names: a
    // program whose loader calls go through another library (the address
    // sanitizer's run time) would not find the suite's modules.
    for (const std::string& folder : {zsys::ProgramFolder(), std::string("./"), LibraryFolder()}) {
        if (folder.empty()) continue;
        std::string path = zsys::detail::ResolveNativeNoCase(zsys::NativePath((folder + name).c_str()));
        // The first folder holding the file decides. If that file fails to load, its loader error
        // is reported and later folders are not tried.
        if (IsFile(path)) {
            if (path.find('/') == std::string::npos) path = "./" + path;
            HMODULE module = Open(path, kFlags);
            if (!module) FailFromLoader(ERROR_MOD_NOT_FOUND);
            return module;
        }
    }
    HMODULE module = Open(zsys::NativePath(name.c_str()), kFlags);
    if (!module) FailFromLoader(ERROR_MOD_NOT_FOUND);
    return module;
}

HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (::dlclose(module) != 0) {
        FailFromLoader(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module || !procName) {
        // When both arguments are null, the module is the one reported.
        SetLastError(module ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ::dlerror();
    void* symbol = ::dlsym(module, procName);
    if (!symbol) {
        FailFromLoader(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc;
    static_assert(sizeof proc == sizeof symbol);
    // Copying the bytes avoids a direct cast from an object pointer to a function pointer, which
    // C++ supports only conditionally; the assertion above guards the sizes.
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    std::string path;
    if (!module) {
        path = ExecutablePath();
    } else {
        link_map* map = nullptr;
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
            FailFromLoader(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // The loader records the main program under an empty name, so its path comes from
        // ExecutablePath instead.
        path = (map->l_name && map->l_name[0]) ? map->l_name : ExecutablePath();
        if (!path.empty() && path[0] != '/') {
            char full[PATH_MAX];
            // A library opened by a relative path may be recorded that way. If it cannot be
            // resolved, the relative path is kept.
            if (::realpath(path.c_str(), full)) path = full;
        }
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!zsys::ProgramPath(path, &path)) return 0;
    // The terminator must fit too: a path of 10 characters needs a size of 11. A short buffer gets
    // an empty string and a result of 0, not a truncated path.
    if (!fileName || path.size() + 1 > size) {
        if (fileName && size) fileName[0] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

// Finds a module that is already loaded, and never loads one; a null name means the program
// itself. The handle carries no reference, so it must not be passed to FreeLibrary unless the
// caller holds one from a load.
HMODULE GetModuleHandleA(LPCSTR moduleName) {
    void* handle = nullptr;
    if (!moduleName) {
        handle = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    } else {
        std::string name = zsys::NativePath(zsys::MapLibraryName(moduleName).c_str());
        handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle && name.find('/') == std::string::npos) {
            // Match a loaded module by its file name alone.
            struct Search {
                const std::string* name;
                std::string found;
            } search{&name, {}};
            ::dl_iterate_phdr(
                [](dl_phdr_info* info, size_t, void* data) -> int {
                    auto* s = static_cast<Search*>(data);
                    // The main program's entry has an empty name and cannot match a file name.
                    if (!info->dlpi_name || !info->dlpi_name[0]) return 0;
                    if (_stricmp(zsys::PathFileName(info->dlpi_name).c_str(), s->name->c_str()) == 0) {
                        // The loader's full name is copied out so that the module can be reopened
                        // by it once the walk has ended.
                        s->found = info->dlpi_name;
                        // A nonzero answer stops the walk, so the first match in the loader's
                        // order wins.
                        return 1;
                    }
                    return 0;
                },
                &search);
            if (!search.found.empty()) handle = ::dlopen(search.found.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        }
    }
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ::dlclose(handle);  // no reference is counted for the caller
    return reinterpret_cast<HMODULE>(handle);
}
