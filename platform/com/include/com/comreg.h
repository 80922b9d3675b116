// Small registry helpers for registration code (keys under
// HKEY_CLASSES_ROOT unless told).
#pragma once

#include <string>

#include "registry/registry.h"

namespace zcom {
// Creates the key (and those above it) and sets a text value; null `name`
// is the key's default value. False when the registry refuses.
bool SetKeyText(HKEY root, const std::string& key, const char* name, const std::string& text);
bool CreateKey(HKEY root, const std::string& key);
// The text value, or `fallback` when the key or value is missing.
std::string KeyText(HKEY root, const std::string& key, const char* name, const std::string& fallback = "");
bool KeyExists(HKEY root, const std::string& key);
// Deletes the key with everything under it; true when it is gone.
bool DeleteKeyTree(HKEY root, const std::string& key);
// Deletes the key when it holds no subkey and no value.
void DeleteKeyIfEmpty(HKEY root, const std::string& key);
}  // namespace zcom
