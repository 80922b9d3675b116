// "Kastorin": the import plug-in of 3DS files. The engine loads it for
// every import and frees it afterwards; it keeps no state between calls.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Qz2/QzErrors.h"
#include "Qz2/QzPlugin.h"
#include "Reader3DS.h"

namespace {

constexpr char kExtensions[] = ".3ds";
constexpr char kDescription[] = "3d Studio File (*.3ds)";
constexpr char kReaderName[] = "Quendral Autodesk 3DS File Loader v1.0";
// The engine version written into its own file headers.
constexpr std::uint32_t kQzVersion = 0x24091999;

void Fill(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return QZERR_INVALIDPARAMETER;
    Fill(info->extensions, sizeof info->extensions, kExtensions);
    Fill(info->description, sizeof info->description, kDescription);
    Fill(info->readerName, sizeof info->readerName, kReaderName);
    info->word1 = 4096;
    info->word2 = 2;
    return QZ_OK;
}

__attribute__((visibility("default"))) QZERROR PluginLoad(char* path, QzObjectArray* objects, std::uint32_t flags,
                                                          QzCharacter* character) {
    if (!path || !objects) return QZERR_INVALIDPARAMETER;
    Reader3DS reader(path);
    return reader.Load(objects, flags, character);
}

// 3DS files are read only.
__attribute__((visibility("default"))) QZERROR PluginSave(char* /*path*/, QzObjectArray* /*objects*/,
                                                          std::uint32_t /*flags*/, QzCharacter* /*unused*/) {
    return QZERR_NOTIMPLEMENTED;
}

__attribute__((visibility("default"))) std::uint32_t GetQzVersion() { return kQzVersion; }

}  // extern "C"

// The engine calls the entries through these types: a definition of any
// other type would be called wrongly.
static_assert(std::is_same_v<decltype(&PluginDeclare), QzPluginDeclareFunction>);
static_assert(std::is_same_v<decltype(&PluginLoad), QzPluginLoadFunction>);
static_assert(std::is_same_v<decltype(&PluginSave), QzPluginSaveFunction>);
