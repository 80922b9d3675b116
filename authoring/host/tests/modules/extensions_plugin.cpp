// A load plug-in for the host's tests that only declares itself: its list of
// extensions is written the loose way plug-ins write them (spaces, with and
// without the dot, any case), so that a test sees how the list is read.
#include <cstring>

#include "Qz2/QzErrors.h"
#include "Qz2/QzPlugin.h"

extern "C" {

__attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return 1;
    std::strcpy(info->extensions, " .Xyz, 3ds ,.lwo");
    std::strcpy(info->description, "Test scenes");
    std::strcpy(info->readerName, "Test Scene Reader");
    return 0;
}

__attribute__((visibility("default"))) QZERROR PluginLoad(char*, QzObjectArray*, std::uint32_t, QzCharacter*) {
    return QZERR_INVALIDPARAMETER;
}

}  // extern "C"
