// An import plug-in of two extensions, for the import filter's tests: it
// declares itself and reads nothing.
#include <cstdio>

#include "Qz2/QzPlugin.h"

extern "C" __attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return -1;
    std::snprintf(info->extensions, sizeof info->extensions, "%s", ".a,.b");
    std::snprintf(info->description, sizeof info->description, "%s", "Letters File (*.a, *.b)");
    std::snprintf(info->readerName, sizeof info->readerName, "%s", "Letters Reader");
    return 0;
}
