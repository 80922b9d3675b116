// The registry: hives of keys holding typed values, kept in a text file.
//
// The store is one file per user: $ZELK_REGISTRY_FILE when set (tests give
// each case its own), else $XDG_CONFIG_HOME/zelk/registry.txt, else
// ~/.config/zelk/registry.txt. Every change is written at once through a
// temporary file and a rename; changes made by another process are picked
// up on the next call. Writers in several processes take turns under a
// lock on the file beside it ("registry.txt.lock"), each writing its change
// into the file as the last one left it; the temporary files of writers
// killed part way go with the next write. Key names compare without regard to letter case and
// keep the case they were created with; '\' separates them. Subkeys
// enumerate in name order, values in the order they were first set.
// All calls may be made from several threads.
#pragma once

#include <string>

#include "sys/errors.h"
#include "sys/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000)))))
#define HKEY_CURRENT_USER \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)))))
#define HKEY_LOCAL_MACHINE \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)))))
#define HKEY_USERS \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000003)))))

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Access rights.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_EXECUTE 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

// Creation options and dispositions.
#define REG_OPTION_RESERVED 0x0000u
#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Every call answers ERROR_SUCCESS or an error code (ERROR_FILE_NOT_FOUND
// for a missing key or value, ERROR_MORE_DATA when a buffer is short,
// ERROR_NO_MORE_ITEMS past the end of an enumeration, ERROR_INVALID_HANDLE,
// ERROR_ACCESS_DENIED when the key was opened without the right, ERROR_KEY_DELETED
// for a key deleted while open, ERROR_CANTWRITE when the file could not be
// written, or not in turn with other processes' writes (the lock file is a
// symbolic link, the file system keeps no locks): the change is then kept
// in memory and written with the next write that can, into the file as the
// other processes left it).
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
inline LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    return RegOpenKeyExA(key, subKey, options, access, result);
}
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
inline LSTATUS RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) { return RegOpenKeyA(key, subKey, result); }

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
inline LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                              LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
    return RegCreateKeyExA(key, subKey, reserved, keyClass, options, access, security, result, disposition);
}
LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
inline LSTATUS RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result) { return RegCreateKeyA(key, subKey, result); }

LSTATUS RegCloseKey(HKEY key);
// Writes pending changes (every change is already written; this answers
// whether the last write succeeded, and retries it if not).
LSTATUS RegFlushKey(HKEY key);

// Reads a value (null or "" names the key's default value). With data null
// and size given, answers the size needed. A size short of the value
// answers ERROR_MORE_DATA with the size needed.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
inline LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                               LPDWORD dataSize) {
    return RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
}
// Strings (REG_SZ, REG_EXPAND_SZ) are stored with their terminating zero
// and REG_MULTI_SZ with its closing empty string, added when the caller's
// data lacks them, so a reader always gets terminated text.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
inline LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
    return RegSetValueExA(key, valueName, reserved, type, data, dataSize);
}
// The default (unnamed) REG_SZ value of a subkey; setting creates the subkey.
LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, LONG* dataSize);
inline LSTATUS RegQueryValue(HKEY key, LPCSTR subKey, LPSTR data, LONG* dataSize) {
    return RegQueryValueA(key, subKey, data, dataSize);
}
LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD dataSize);
inline LSTATUS RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD dataSize) {
    return RegSetValueA(key, subKey, type, data, dataSize);
}

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise, and for
// a hive itself); RegDeleteTree deletes a key with everything under it
// (subKey null: everything under the key itself).
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
inline LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey) { return RegDeleteKeyA(key, subKey); }
LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey);
inline LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey) { return RegDeleteTreeA(key, subKey); }
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
inline LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName) { return RegDeleteValueA(key, valueName); }

// Enumeration. Name sizes are in characters: on entry the buffer's size
// with the zero, on return the name's length without it.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                      LPDWORD classSize, FILETIME* lastWriteTime);
inline LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                            LPDWORD classSize, FILETIME* lastWriteTime) {
    return RegEnumKeyExA(key, index, name, nameSize, reserved, keyClass, classSize, lastWriteTime);
}
LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
inline LSTATUS RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
    return RegEnumKeyA(key, index, name, nameSize);
}
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize);
inline LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                            LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    return RegEnumValueA(key, index, valueName, valueNameSize, reserved, type, data, dataSize);
}
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime);
inline LSTATUS RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                               LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                               LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                               FILETIME* lastWriteTime) {
    return RegQueryInfoKeyA(key, keyClass, classSize, reserved, subKeys, maxSubKeyLength, maxClassLength, values,
                            maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

namespace zreg {
// The file the registry is kept in, as chosen from the environment now.
std::string RegistryFilePath();
// Forgets what is in memory (changes not written yet included); the next
// call reads the file again.
void ReloadRegistry();
// What the registry could not read or write, empty when all went well:
// lines of the file that did not parse (kept as they are and written back),
// a file it does not write over (one that is not a registry file, one of
// another version, one it cannot read: changes then stay in memory and
// calls that change answer ERROR_CANTWRITE), a write that failed or could
// not take its turn. Each is also told once on the error output.
std::string RegistryProblem();
}  // namespace zreg
