// The save wrapper.
#include "host/SaveObjectFile.h"

#include "Qz2/QzPlugin.h"

// Passes a save straight to QzSave, with the flags narrowed to 32 bits.
long SaveObjectFile(char* fileName, char* pluginName, QzObjectArray* objects, unsigned long flags) {
    return QzSave(fileName, pluginName, objects, static_cast<std::uint32_t>(flags));
}
