// The application profile: an application's settings in the registry under
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>, as the
// application framework keeps them once the company key is set. Before
// SetRegistryKey the settings live under Software\<application>.
// Integers are REG_DWORD, strings REG_SZ, binary data REG_BINARY; a value of
// another type reads as missing.
#pragma once

#include <string>
#include <vector>

#include "registry/registry.h"

class RegistryProfile {
public:
    explicit RegistryProfile(const char* appName = "");
    void SetAppName(const char* appName);
    const std::string& AppName() const { return appName_; }
    // The company (or product group) key; null or "" goes back to none.
    void SetRegistryKey(const char* company);
    const std::string& RegistryKey() const { return company_; }

    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const;
    std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr) const;
    // Fills data; false (data emptied) when the entry is missing.
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data) const;
    // The framework's form: *data is allocated with new[] for the caller to
    // delete[]; null and 0 when the entry is missing.
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes) const;

    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    // A null entry deletes the whole section; a null value deletes the entry.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes);

    // HKEY_CURRENT_USER\Software\<company>\<application>, created when
    // missing; the caller closes it. Null on failure.
    HKEY GetAppRegistryKey() const;
    // The section's key under it, created when missing; the caller closes it.
    HKEY GetSectionKey(LPCSTR section) const;
    // "Software\<company>\<application>" (or "Software\<application>").
    std::string AppKeyPath() const;

private:
    HKEY OpenSection(LPCSTR section, bool create) const;
    std::string appName_;
    std::string company_;
};
