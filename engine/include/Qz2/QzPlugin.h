// Import and export plug-ins: the plug-in record, the registry that picks a
// plug-in for a file, loads and saves by file name, and the rules for
// loaded objects whose names clash with existing ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Qz2/QzFile.h"
#include "Qz2/QzTypes.h"

// Filled by a plug-in's "PluginDeclare" and completed by the engine
// (1032 bytes, byte-exact).
struct QzLoadSavePluginInfo {
    char extensions[256];  // ","-separated list, each with its dot
    char description[256];
    char readerName[256];
    char dllPath[256];    // written by the engine
    std::uint32_t word1;  // the plug-in's own
    std::uint32_t word2;  // the plug-in's own
};
static_assert(sizeof(QzLoadSavePluginInfo) == 1032, "plug-in record layout");
static_assert(offsetof(QzLoadSavePluginInfo, description) == 256 && offsetof(QzLoadSavePluginInfo, readerName) == 512 &&
                  offsetof(QzLoadSavePluginInfo, dllPath) == 768 && offsetof(QzLoadSavePluginInfo, word1) == 1024 &&
                  offsetof(QzLoadSavePluginInfo, word2) == 1028,
              "plug-in record offsets");

// Plug-in entries.
using QzPluginDeclareFunction = int (*)(QzLoadSavePluginInfo* info);
using QzPluginLoadFunction = QZERROR (*)(char* path, QzObjectArray* objects, std::uint32_t flags,
                                         QzCharacter* character);
using QzPluginSaveFunction = QZERROR (*)(char* path, QzObjectArray* objects, std::uint32_t flags,
                                         QzCharacter* character);

class QzSaveLoadManager {
public:
    QzSaveLoadManager() = default;
    ~QzSaveLoadManager();
    QzSaveLoadManager(const QzSaveLoadManager&) = delete;
    QzSaveLoadManager& operator=(const QzSaveLoadManager&) = delete;

    // Registers one plug-in DLL: 0, -23 or the refusing "PluginDeclare" answer.
    QZERROR RegisterPlugin(const char* path);
    // Drops every record, the load modes, the user callback, the remembered
    // answers and the dialog handler: the state of the library's load, for
    // a host (or a test) that starts again from it.
    void Reset();
    int GetPluginsCount() const { return static_cast<int>(plugins_.size()); }
    // The records in registration order (null before the first one).
    QzLoadSavePluginInfo* GetPluginsDescription() const;
    // The record chosen for `path` (by reader name when given), or null.
    QzLoadSavePluginInfo* ChoosePlugin(const char* path, const char* readerName) const;
    QZERROR Load(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags,
                 QzCharacter* character);
    QZERROR Save(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags);

private:
    // The records the caller may change in place, hence not const for the
    // const functions that hand them out.
    mutable std::vector<QzLoadSavePluginInfo> plugins_;
};

QzSaveLoadManager* QzGetSaveLoadManager();

QZERROR QzParsePluginDll(const char* folder);
int QzGetSaveLoadPluginsCount();
QzLoadSavePluginInfo* QzGetSaveLoadPlugins();
QZERROR QzLoad(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags);
QZERROR QzSave(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags);
QZERROR QzLoadAnimationOnCharacter(const char* path, const char* readerName, QzObjectArray* objects,
                                   QzCharacter* character);

// Name clashes while a file is read.
enum : QZ_LOADMODE {
    QZLOADMODE_ASK = -1,
    QZLOADMODE_LOAD = 0,
    QZLOADMODE_RENAME = 2,
    QZLOADMODE_USECURRENT = 3,
};
QZ_LOADMODE QzLoadVerifyObjectUnicity(char* name, QZ_CLASSID cid, char* newName, QzObject** existing);
void QzSetAutomaticLoadMode(QZ_LOADMODE others, QZ_LOADMODE entities3d, QZ_LOADMODE meshes,
                            QZ_LOADMODE spritesMaterialsTextures);
void QzSetUserLoadCallback(QzUserLoadCallback callback, void* data);

// The "Duplicate Names" question is asked by the host: the engine has no
// windows of its own. The handler shows `text` with the buttons of the
// controls below ("Use Current" ones only when `showUseCurrent`) and
// answers the control pressed; any other answer, or no handler, means the
// dialog could not be shown.
enum : int {
    QZDUPLICATE_IGNORE = 102,
    QZDUPLICATE_ALWAYSUSECURRENT = 103,
    QZDUPLICATE_RENAME = 104,
    QZDUPLICATE_ALWAYSRENAME = 105,
    QZDUPLICATE_ALWAYSIGNORE = 106,
    QZDUPLICATE_USECURRENT = 107,
    QZDUPLICATE_TEXT = 108,
};
using QzDuplicateNamesHandler = int (*)(const char* title, const char* text, int showUseCurrent, void* data);
void QzSetDuplicateNamesHandler(QzDuplicateNamesHandler handler, void* data);
