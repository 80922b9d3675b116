// Loading shared libraries and naming modules.
//
// A library named "X.dll" is the file "X.so" here: every name given to
// LoadLibrary has a ".dll" ending replaced by ".so", both separators are
// accepted, and when the exact file does not exist one whose name differs
// only in letter case is taken. A bare name is looked for in the program's
// folder, then in the current directory, then where the system loader looks.
#pragma once

#include <string>

#include "sys/wintypes.h"

using FARPROC = void (*)();

HMODULE LoadLibraryA(LPCSTR fileName);
inline HMODULE LoadLibrary(LPCSTR fileName) { return LoadLibraryA(fileName); }
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags);
inline HMODULE LoadLibraryEx(LPCSTR fileName, HANDLE reserved, DWORD flags) {
    return LoadLibraryExA(fileName, reserved, flags);
}
BOOL FreeLibrary(HMODULE module);

// Null with ERROR_PROC_NOT_FOUND (and the loader's text) when the library
// exports no such name.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// The full path of a loaded module (null: the program). The path is copied
// whole or not at all: a buffer too small answers 0 with
// ERROR_INSUFFICIENT_BUFFER. Otherwise answers the length without the
// terminating zero.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
    return GetModuleFileNameA(module, fileName, size);
}

// The handle of an already loaded module by name (null: the program),
// without loading it or counting a reference; null when it is not loaded.
HMODULE GetModuleHandleA(LPCSTR moduleName);
inline HMODULE GetModuleHandle(LPCSTR moduleName) { return GetModuleHandleA(moduleName); }

namespace zsys {
// The module that holds the given code or data address: what a library
// uses to learn its own handle (it has no entry point receiving it).
// Counts no reference. Null when the address belongs to no module.
HMODULE ModuleFromAddress(const void* address);
// Maps a library name as LoadLibrary does (".dll" -> ".so", '\' -> '/');
// the answer is still the program's text.
std::string MapLibraryName(const char* name);
// Loads the library `fileName` from the folder of the module that holds
// `address`: how a library finds a module of its own that it loads only
// when first needed. Null (with the loader's error) when it cannot.
HMODULE LoadLibraryBeside(const void* address, const char* fileName);
// The table of entry points that such a module answers from its one
// exported function `entry` (taking nothing, answering the table); null
// when the module or the function cannot be had. The module stays loaded.
template <class Table>
const Table* ModuleTableBeside(const void* address, const char* fileName, const char* entry) {
    using Entry = const Table* (*)();
    auto answer = reinterpret_cast<Entry>(GetProcAddress(LoadLibraryBeside(address, fileName), entry));
    return answer ? answer() : nullptr;
}
}  // namespace zsys
