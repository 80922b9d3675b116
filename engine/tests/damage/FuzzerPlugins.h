// What the fuzzers that start the engine do first: find the program folder
// and keep the render engine plug-ins loaded; then, with the engine started,
// register the building blocks.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Qz2/QzDll.h"

namespace fuzzsupport {

// The modules of a folder of bin/ (beside the fuzzers/ folder), held loaded
// for the life of the process: the engine loads and unloads them while it
// looks for render engines or registers blocks, and their coverage counters
// must stay mapped.
inline std::string KeepFolderLoaded(const char* folder) {
    const std::string path = std::string(std::getenv("ZELK_BIN_DIR")) + "/" + folder;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        dlopen(entry.path().c_str(), RTLD_NOW | RTLD_NODELETE);
    return path;
}

inline void KeepRenderEnginesLoaded() {
    if (!std::getenv("ZELK_BIN_DIR")) {
        char self[PATH_MAX] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            std::string dir(self, static_cast<std::size_t>(n));
            dir = dir.substr(0, dir.rfind('/'));
            setenv("ZELK_BIN_DIR", (dir + "/../bin").c_str(), 1);
        }
    }
    KeepFolderLoaded("RenderEngines");
}

// The building blocks of the program folder, so that the scripts of the
// compositions run and their blocks' parameters meet their declarations.
inline void RegisterBuildingBlocks() { QzParseDll(KeepFolderLoaded("BuildingBlocks").c_str()); }

}  // namespace fuzzsupport
