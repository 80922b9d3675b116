// An import/export plug-in for the registry tests: it declares the
// extensions and reader name given by the build, and its load and save
// append an object named after its reader so that tests see which one ran;
// both answer the flags they were given.
#include <cstring>

#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int PluginDeclare(QzLoadSavePluginInfo* info) {
    std::strcpy(info->extensions, PLUGIN_EXTENSIONS);
    std::strcpy(info->description, "test plug-in");
    std::strcpy(info->readerName, PLUGIN_READER);
    info->word1 = 4096;
    info->word2 = 2;
    return PLUGIN_ANSWER;
}

EXPORT QZERROR PluginLoad(char*, QzObjectArray* objects, std::uint32_t flags, QzCharacter*) {
    if (objects) objects->InsertRear(CreateQzObject(PLUGIN_READER));
    return static_cast<QZERROR>(flags);
}

EXPORT QZERROR PluginSave(char*, QzObjectArray* objects, std::uint32_t flags, QzCharacter*) {
    if (objects) objects->InsertRear(CreateQzObject(PLUGIN_READER " save"));
    return static_cast<QZERROR>(flags);
}
