// "Zelk File Loader": reads and writes the engine's own files by name.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "FileLoaderRecord.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "sys/files.h"

extern "C" {

__attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return 1;
    std::memset(info->extensions, 0, sizeof info->extensions);
    std::memset(info->description, 0, sizeof info->description);
    std::memset(info->readerName, 0, sizeof info->readerName);
    std::strncpy(info->extensions, kFileLoaderExtensions, sizeof info->extensions - 1);
    std::strncpy(info->description, kFileLoaderDescription, sizeof info->description - 1);
    std::strncpy(info->readerName, kFileLoaderReaderName, sizeof info->readerName - 1);
    info->word1 = 0;
    info->word2 = 0;
    return 0;
}

// The character of animation loads is not used by this format: its files
// carry their own objects.
__attribute__((visibility("default"))) QZERROR PluginLoad(char* path, QzObjectArray* objects, std::uint32_t flags,
                                                          QzCharacter* /*character*/) {
    if (!path || !objects) return QZERR_INVALIDPARAMETER;
    QzTellSaveLeftovers(path);
    std::vector<std::uint8_t> data;
    if (!zsys::ReadWholeFile(path, data)) return QZERR_INVALIDFILE;
    if (data.empty() || data.size() > 0x7FFFFFFFu) return QZERR_INVALIDFILE;
    return QzLoad(static_cast<int>(data.size()), data.data(), objects, flags);
}

__attribute__((visibility("default"))) QZERROR PluginSave(char* path, QzObjectArray* objects, std::uint32_t flags,
                                                          QzCharacter* /*character*/) {
    if (!path) return QZERR_INVALIDPARAMETER;
    QzFile* file = CreateQzFile();
    if (!file) return QZERR_OUTOFMEMORY;
    QZERROR result = file->StartSave(path, flags);
    if (result == QZ_OK) {
        file->SaveObjects(objects, flags);
        result = file->EndSave();
    }
    DeleteQzFile(file);
    return result;
}

}  // extern "C"

// The engine calls the entries through these types: a definition of any
// other type would be called wrongly.
static_assert(std::is_same_v<decltype(&PluginDeclare), QzPluginDeclareFunction>);
static_assert(std::is_same_v<decltype(&PluginLoad), QzPluginLoadFunction>);
static_assert(std::is_same_v<decltype(&PluginSave), QzPluginSaveFunction>);
