// An import plug-in of two extensions, for the import filter's tests: it
// declares itself, and a load gives one 3D entity named after the flags it
// was asked with, so that a test sees what the importer asked for.
#include <cstdio>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"

extern "C" __attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return -1;
    std::snprintf(info->extensions, sizeof info->extensions, "%s", ".a,.b");
    std::snprintf(info->description, sizeof info->description, "%s", "Letters File (*.a, *.b)");
    std::snprintf(info->readerName, sizeof info->readerName, "%s", "Letters Reader");
    return 0;
}

extern "C" __attribute__((visibility("default"))) QZERROR PluginLoad(char* /*path*/, QzObjectArray* objects,
                                                                     std::uint32_t flags, QzCharacter* /*character*/) {
    if (!objects) return -1;
    char name[64];
    std::snprintf(name, sizeof name, "Letters loaded with %u", static_cast<unsigned>(flags));
    objects->InsertRear(CreateQz3dEntity(name));
    return 0;
}
