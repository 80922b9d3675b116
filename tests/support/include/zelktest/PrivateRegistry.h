// A registry of its own for a test: the registry file lives in a fresh
// folder for the fixture's lifetime, so tests never touch the user's
// settings nor each other's. Tests that use it link ZelkRegistry.
#pragma once

#include <filesystem>
#include <string>

#include "registry/registry.h"
#include "zelktest/TestSupport.h"

namespace zelktest {

class PrivateRegistry {
public:
    PrivateRegistry() : file_((dir_ / "registry.txt").string()), env_("ZELK_REGISTRY_FILE", file_) {
        zreg::ReloadRegistry();
    }
    ~PrivateRegistry() { zreg::ReloadRegistry(); }
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;
    // The registry file (it exists once something has been written).
    const std::string& File() const { return file_; }
    const std::filesystem::path& Folder() const { return dir_.Path(); }

private:
    TempDir dir_;
    std::string file_;
    ScopedEnv env_;
};

}  // namespace zelktest
