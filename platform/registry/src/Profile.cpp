/*
 * Turns section and entry names into registry keys and values under the current user's Software
 * key. Reads and writes open the section's key, work on it and close it before returning, so the
 * only state kept between calls is the application and company names. Reads open without creating
 * and fall back when the key, value or type does not fit; writes create what is missing. The
 * application name must be set first, since sections are refused without one.
 */
#include <cstring>

#include "registry/profile.h"
#include "sys/errors.h"

RegistryProfile::RegistryProfile(const char* appName) : appName_(appName ? appName : "") {}

void RegistryProfile::SetAppName(const char* appName) { appName_ = appName ? appName : ""; }

// Takes effect at the next call; settings already stored under the former path are not moved.
void RegistryProfile::SetRegistryKey(const char* company) { company_ = company ? company : ""; }

// With company "Co" and application "App" this gives Software\Co\App. An empty application name
// leaves a trailing '\', which the registry passes over, so the path would name the parent key.
std::string RegistryProfile::AppKeyPath() const {
    std::string path = "Software";
    if (!company_.empty()) path += "\\" + company_;
    return path + "\\" + appName_;
}

HKEY RegistryProfile::GetAppRegistryKey() const {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, AppKeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        if (key) RegCloseKey(key);
        return nullptr;
    }
    return key;
}

// Reading never creates, so asking for a setting leaves no empty keys behind. An empty section
// name opens the application's own key.
HKEY RegistryProfile::OpenSection(LPCSTR section, bool create) const {
    if (!section || appName_.empty()) return nullptr;
    std::string path = AppKeyPath() + "\\" + section;
    HKEY key = nullptr;
    LSTATUS status = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                              KEY_ALL_ACCESS, nullptr, &key, nullptr)
                            : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        if (key) RegCloseKey(key);
        return nullptr;
    }
    return key;
}

HKEY RegistryProfile::GetSectionKey(LPCSTR section) const { return OpenSection(section, true); }

// A null entry reads the key's default value, while WriteProfileInt refuses one.
UINT RegistryProfile::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const {
    HKEY key = OpenSection(section, false);
    if (!key) return static_cast<UINT>(defaultValue);
    DWORD type = 0, value = 0, size = sizeof value;
    LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // The size starts at 4, so a longer value fails with ERROR_MORE_DATA; a REG_DWORD the file
    // holds as two bytes comes back with size 2 and is refused here.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return static_cast<UINT>(defaultValue);
    return value;
}

std::string RegistryProfile::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) const {
    std::string fallback = defaultValue ? defaultValue : "";
    HKEY key = OpenSection(section, false);
    if (!key) return fallback;
    DWORD type = 0, size = 0;
    LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    std::string value;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<BYTE> data(size);
        // The value may have grown since its size was asked; that answers ERROR_MORE_DATA and the
        // fallback is returned.
        status = RegQueryValueExA(key, entry, nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // Up to the first zero: the stored text always has one.
            const char* text = reinterpret_cast<const char*>(data.data());
            // The bound matters for bytes loaded from the file: hex(1):41 has no zero and reads as
            // "A".
            value.assign(text, strnlen(text, size));
        }
    } else {
        // The query itself may have succeeded with another type, so the status is replaced to
        // select the fallback.
        status = ERROR_FILE_NOT_FOUND;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? value : fallback;
}

// An empty stored value answers TRUE with no data; only the result tells it from a missing one.
BOOL RegistryProfile::GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data) const {
    data.clear();
    HKEY key = OpenSection(section, false);
    if (!key) return FALSE;
    DWORD type = 0, size = 0;
    LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_BINARY) {
        data.resize(size);
        status = RegQueryValueExA(key, entry, nullptr, &type, data.data(), &size);
    } else {
        status = ERROR_FILE_NOT_FOUND;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) data.clear();
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL RegistryProfile::GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes) const {
    if (!data || !bytes) return FALSE;
    *data = nullptr;
    *bytes = 0;
    std::vector<BYTE> value;
    if (!GetProfileBinary(section, entry, value)) return FALSE;
    *data = new BYTE[value.empty() ? 1 : value.size()];
    // An empty value still gets a one-byte array, so the caller sees a non-null pointer with a
    // count of 0.
    if (!value.empty()) std::memcpy(*data, value.data(), value.size());
    *bytes = static_cast<UINT>(value.size());
    return TRUE;
}

BOOL RegistryProfile::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    if (!entry) return FALSE;
    HKEY key = OpenSection(section, true);
    if (!key) return FALSE;
    DWORD d = static_cast<DWORD>(value);
    LSTATUS status = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
    RegCloseKey(key);
    // FALSE includes ERROR_CANTWRITE, after which the registry may still hold the change in memory
    // and write it later.
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL RegistryProfile::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    // GetAppRegistryKey does not check the application name, so without this test a section
    // deletion could run directly under Software or the company key.
    if (!section || appName_.empty()) return FALSE;
    if (!entry) {
        // The whole section goes, with anything below it.
        HKEY app = GetAppRegistryKey();
        if (!app) return FALSE;
        // An empty section name clears everything under the application's key. A missing section
        // answers FALSE, unlike a missing entry below.
        LSTATUS status = RegDeleteTreeA(app, section);
        RegCloseKey(app);
        return status == ERROR_SUCCESS ? TRUE : FALSE;
    }
    HKEY key = OpenSection(section, true);
    if (!key) return FALSE;
    LSTATUS status;
    if (!value) {
        status = RegDeleteValueA(key, entry);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;  // already gone
    } else {
        status = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                static_cast<DWORD>(std::strlen(value) + 1));
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL RegistryProfile::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes) {
    // Null data is accepted with a count of 0 and stores an empty value.
    if (!entry || (!data && bytes)) return FALSE;
    HKEY key = OpenSection(section, true);
    if (!key) return FALSE;
    LSTATUS status = RegSetValueExA(key, entry, 0, REG_BINARY, data, bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}
