// A file loader plug-in opened from the plug-ins folder, its entries called
// through the types the engine calls them through, for the life of the
// object.
#pragma once

#include <cstdint>
#include <string>

#include "Qz2/QzPlugin.h"
#include "sys/module.h"

namespace qztest {

struct LoaderPlugin {
    using Version = std::uint32_t (*)();
    HMODULE module = nullptr;
    QzPluginDeclareFunction declare = nullptr;
    QzPluginLoadFunction load = nullptr;
    QzPluginSaveFunction save = nullptr;
    Version version = nullptr;
    explicit LoaderPlugin(const std::string& path) {
        module = LoadLibraryA(path.c_str());
        if (!module) return;
        declare = reinterpret_cast<QzPluginDeclareFunction>(GetProcAddress(module, "PluginDeclare"));
        load = reinterpret_cast<QzPluginLoadFunction>(GetProcAddress(module, "PluginLoad"));
        save = reinterpret_cast<QzPluginSaveFunction>(GetProcAddress(module, "PluginSave"));
        version = reinterpret_cast<Version>(GetProcAddress(module, "GetQzVersion"));
    }
    ~LoaderPlugin() {
        if (module) FreeLibrary(module);
    }
    LoaderPlugin(const LoaderPlugin&) = delete;
    LoaderPlugin& operator=(const LoaderPlugin&) = delete;
    bool Complete() const { return module && declare && load && save && version; }
};

}  // namespace qztest
