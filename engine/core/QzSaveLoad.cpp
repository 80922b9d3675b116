// Import and export plug-in registry, loads and saves by file name, and
// the name-clash rules of loads.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "core/QzServiceManagers.h"
#include "sys/module.h"

namespace {

// Keeps the registry of import and export plug-ins, runs loads and saves through them, and settles
// what happens when a loaded object's name is already taken. Registration opens a plug-in just
// long enough to copy its description; Load and Save pick a record by reader name or extension and
// open the module again for the one call. The clash settings live in gModes: they are set before a
// load, consulted by QzLoadVerifyObjectUnicity, and put back to undecided when the plug-in has
// run. Answers remembered from the dialog are cleared at the start of each load, while the dialog
// handler stays until it is replaced or the manager is reset.
struct LoadModeState {
    QZ_LOADMODE modes[4] = {-1, -1, -1, -1};  // others, 3D entities, meshes, sprites/materials/textures
    QzUserLoadCallback callback = nullptr;
    void* callbackData = nullptr;
    int remembered[2] = {0, 0};  // first two groups, last two groups
    QzDuplicateNamesHandler dialog = nullptr;
    void* dialogData = nullptr;
};
LoadModeState gModes;

QzSaveLoadManager gSaveLoadManager;

template <typename F>
F EntryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// The extension of a path, dot included; empty when it has none.
std::string ExtensionOf(const char* path) {
    // The dot is sought after the last separator, so a dot in a folder name does not count:
    // "a.b/scene" has no extension, and "a/scene.x.y" has ".y".
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') start = p + 1;
    const char* dot = std::strrchr(start, '.');
    return dot ? std::string(dot) : std::string();
}

// Compares without regard to case, and the items must carry their dot as `extension` does. With
// ".a, .B" and ".b", the first item fails, the second is trimmed from " .B" to ".B" and matches.
bool ListHolds(const char* list, const std::string& extension) {
    // The length is bounded by the field size, so a text without a terminator is not read past its
    // end.
    std::string items(list, strnlen(list, 256));
    std::size_t from = 0;
    for (;;) {
        std::size_t comma = items.find(',', from);
        std::string item = items.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (strcasecmp(item.c_str(), extension.c_str()) == 0) return true;
        if (comma == std::string::npos) return false;
        // After a trailing comma this equals the length, which substr still accepts and answers
        // with an empty item.
        from = comma + 1;
    }
}

// Leaves the remembered answers and the dialog handler alone: Load clears the former itself, and
// the latter is meant to outlast a load.
void ResetModes() {
    for (QZ_LOADMODE& m : gModes.modes) m = -1;
    gModes.callback = nullptr;
    gModes.callbackData = nullptr;
}

}  // namespace

QzSaveLoadManager* QzGetSaveLoadManager() { return &gSaveLoadManager; }

QzSaveLoadManager::~QzSaveLoadManager() = default;

void QzSaveLoadManager::Reset() {
    std::vector<QzLoadSavePluginInfo> none;
    // Swapping with an empty vector also gives back the storage, which clear() would keep.
    plugins_.swap(none);
    gModes = LoadModeState{};
}

// Points into the vector's own storage, so a later registration or Reset can leave the pointer
// dangling.
QzLoadSavePluginInfo* QzSaveLoadManager::GetPluginsDescription() const {
    return plugins_.empty() ? nullptr : plugins_.data();
}

QZERROR QzSaveLoadManager::RegisterPlugin(const char* path) {
    if (!path) return QZERR_INVALIDPLUGIN;
    HMODULE module = LoadLibraryA(path);
    if (!module) return QZERR_INVALIDPLUGIN;
    auto declare = EntryPoint<QzPluginDeclareFunction>(module, "PluginDeclare");
    if (!declare) {
        FreeLibrary(module);
        return QZERR_INVALIDPLUGIN;
    }
    // A path already recorded, in any letter case, counts as success, so parsing the same folder
    // twice adds nothing.
    for (const QzLoadSavePluginInfo& plugin : plugins_)
        if (strcasecmp(plugin.dllPath, path) == 0) {
            FreeLibrary(module);
            return QZ_OK;
        }
    // The record keeps 256 characters of path: a longer one is refused.
    if (std::strlen(path) >= sizeof(QzLoadSavePluginInfo::dllPath)) {
        FreeLibrary(module);
        return QZERR_INVALIDPLUGIN;
    }
    QzLoadSavePluginInfo record;
    // Fields the plug-in does not fill in then read as zero or empty text.
    std::memset(&record, 0, sizeof record);
    int answer = declare(&record);
    // Zero from the plug-in means it accepts; any other answer is returned to the caller and
    // nothing is recorded.
    if (answer == 0) {
        // The plug-in's texts are bounded within their fields.
        record.extensions[255] = record.description[255] = record.readerName[255] = 0;
        // Written after the declare call, so it replaces anything the plug-in put there. Load and
        // Save open the module by this path.
        std::snprintf(record.dllPath, sizeof record.dllPath, "%s", path);
        try {
            plugins_.push_back(record);
        } catch (const std::bad_alloc&) {
            answer = QZERR_OUTOFMEMORY;
        }
    }
    FreeLibrary(module);
    return answer;
}

// A reader name decides alone, even when the extension does not fit; without one the extension
// decides. The earliest registered match wins. The result points into plugins_ and lasts no longer
// than its storage.
QzLoadSavePluginInfo* QzSaveLoadManager::ChoosePlugin(const char* path, const char* readerName) const {
    if (!path) return nullptr;
    std::string extension = ExtensionOf(path);
    for (std::size_t i = 0; i < plugins_.size(); ++i) {
        if (readerName) {
            if (strcasecmp(plugins_[i].readerName, readerName) == 0) return &plugins_[i];
        } else if (ListHolds(plugins_[i].extensions, extension)) {
            return &plugins_[i];
        }
    }
    return nullptr;
}

QZERROR QzSaveLoadManager::Load(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags,
                                QzCharacter* character) {
    // "Always" answers hold for a single load, so they are forgotten before the plug-in starts
    // asking about names.
    gModes.remembered[0] = gModes.remembered[1] = 0;
    if (plugins_.empty()) return QZERR_NOLOADPLUGIN;
    if (!path) return QZERR_INVALIDPARAMETER;
    QzLoadSavePluginInfo* chosen = ChoosePlugin(path, readerName);
    if (!chosen) return QZERR_NOLOADPLUGIN;
    HMODULE module = LoadLibraryA(chosen->dllPath);
    if (!module) {
        ResetModes();
        return QZERR_NOLOADPLUGIN;
    }
    // Stays the answer when the module has no PluginLoad, as with a plug-in that only saves.
    QZERROR result = QZERR_NOLOADPLUGIN;
    if (auto load = EntryPoint<QzPluginLoadFunction>(module, "PluginLoad")) {
        // The entry point takes a writable path, so it gets a copy rather than the caller's
        // string.
        std::string copy(path);
        result = load(copy.data(), objects, flags, character);
    }
    FreeLibrary(module);
    // Automatic modes and the user callback last for one load and must be set again before the
    // next.
    ResetModes();
    return result;
}

// Follows the same steps as Load but leaves gModes alone, so modes set for a coming load survive a
// save.
QZERROR QzSaveLoadManager::Save(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags) {
    if (plugins_.empty()) return QZERR_NOSAVEPLUGIN;
    if (!path) return QZERR_INVALIDPARAMETER;
    QzLoadSavePluginInfo* chosen = ChoosePlugin(path, readerName);
    if (!chosen) return QZERR_NOSAVEPLUGIN;
    HMODULE module = LoadLibraryA(chosen->dllPath);
    if (!module) return QZERR_NOSAVEPLUGIN;
    QZERROR result = QZERR_NOSAVEPLUGIN;
    if (auto save = EntryPoint<QzPluginSaveFunction>(module, "PluginSave")) {
        std::string copy(path);
        result = save(copy.data(), objects, flags, nullptr);
    }
    FreeLibrary(module);
    return result;
}

QZERROR QzParsePluginDll(const char* folder) {
    if (!folder) return QZERR_INVALIDPARAMETER;
    {
        // The inner block ends the folder search before the sound readers are registered. A DLL
        // that is no plug-in is passed over and does not fail the scan.
        QzFileFinder finder(folder, "*.dll", 1);
        while (char* path = finder.Next()) gSaveLoadManager.RegisterPlugin(path);
    }
    QzGetServiceManagers().RegisterSoundReaders(folder);
    QzSetPluginsPath(folder);
    return QZ_OK;
}

int QzGetSaveLoadPluginsCount() { return gSaveLoadManager.GetPluginsCount(); }
QzLoadSavePluginInfo* QzGetSaveLoadPlugins() { return gSaveLoadManager.GetPluginsDescription(); }

QZERROR QzLoad(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags) {
    // Recorded before the load is tried, so it also names a file whose load then fails.
    if (path) QzSetLastFileLoaded(path);
    return gSaveLoadManager.Load(path, readerName, objects, flags, nullptr);
}

QZERROR QzSave(const char* path, const char* readerName, QzObjectArray* objects, std::uint32_t flags) {
    return gSaveLoadManager.Save(path, readerName, objects, flags);
}

QZERROR QzLoadAnimationOnCharacter(const char* path, const char* readerName, QzObjectArray* objects,
                                   QzCharacter* character) {
    // Shares the load path of QzLoad with flags fixed to 1, but does not change the last file
    // loaded.
    return gSaveLoadManager.Load(path, readerName, objects, 1, character);
}

// ---- name clashes ----

void QzSetAutomaticLoadMode(QZ_LOADMODE others, QZ_LOADMODE entities3d, QZ_LOADMODE meshes,
                            QZ_LOADMODE spritesMaterialsTextures) {
    // The indexes must match those QzLoadVerifyObjectUnicity picks by class. A mode of -1 leaves
    // the decision to the remembered answers and the dialog.
    gModes.modes[0] = others;
    gModes.modes[1] = entities3d;
    gModes.modes[2] = meshes;
    gModes.modes[3] = spritesMaterialsTextures;
}

void QzSetUserLoadCallback(QzUserLoadCallback callback, void* data) {
    gModes.callback = callback;
    gModes.callbackData = data;
}

void QzSetDuplicateNamesHandler(QzDuplicateNamesHandler handler, void* data) {
    gModes.dialog = handler;
    gModes.dialogData = data;
}

namespace {

// "%s%03d" from 000 upwards: the first name no object of `cid` bears. The
// result is the name and at most seven more characters (readers size the
// buffer for that). The search starts where the last one of the same name
// and class ended: the numbers below were all taken then, and stay taken
// while no object has lost its name since, so that many objects of one
// name are named in time proportional to their number.
void UniqueName(const char* name, QZ_CLASSID cid, char* out) {
    if (!out) return;
    static std::map<std::pair<std::string, QZ_CLASSID>, int> ends;
    static std::uint64_t removalsSeen = 0;
    // A name given up since the last call may have freed a lower number, so all the stored ends
    // are dropped.
    if (const std::uint64_t removals = QzGetObjectManager()->GetNameRemovals(); removals != removalsSeen) {
        ends.clear();
        removalsSeen = removals;
    }
    // A new pair starts at 0. The reference lets the loop store its progress in the map.
    int& next = ends[{name, cid}];
    std::string candidate;
    char digits[16];
    for (int n = next; n < 1000000; ++n) {
        // Keeps the number being tried, not the one after it: with Box000 and Box001 taken the
        // answer is Box002 and the next search starts at 2 again, since the caller may not have
        // used the name.
        next = n;
        std::snprintf(digits, sizeof digits, "%03d", n);
        candidate = std::string(name) + digits;
        if (!QzGetObjectByName(candidate.c_str(), cid, nullptr)) break;
    }
    std::memcpy(out, candidate.c_str(), candidate.size() + 1);
}

}  // namespace

// Answers 0 when the object can be loaded under its own name, else the mode to apply. On a clash
// the user callback decides first, then the automatic mode, then a remembered answer, and last the
// dialog. `newName` is filled here only for a rename.
QZ_LOADMODE QzLoadVerifyObjectUnicity(char* name, QZ_CLASSID cid, char* newName, QzObject** existing) {
    if (!name) return 0;
    // Objects of these classes are never checked for clashes, nor are out parameters below.
    switch (cid) {
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 14:
    case 15:
    case 20:
    case 21:
    case 44:
    case 51:
        return 0;
    default:
        break;
    }
    if (QzIsChildClassOf(cid, QZCID_PARAMETEROUT)) return 0;
    QzObject* found = QzGetObjectByName(name, cid, nullptr);
    if (!found) return 0;
    // Set before the callback runs, so that it finds the clashing object there and may change it.
    if (existing) *existing = found;
    if (gModes.callback) return gModes.callback(cid, name, newName, existing, gModes.callbackData);

    // The group picks the remembered slot and the dialog's form. A texture uses modes[3] and
    // remembered[1], a 3D entity modes[1] and remembered[0].
    const bool secondGroup =
        QzIsChildClassOf(cid, QZCID_MESH) || cid == QZCID_SPRITE || cid == QZCID_MATERIAL || cid == QZCID_TEXTURE;
    QZ_LOADMODE mode;
    if (secondGroup)
        mode = QzIsChildClassOf(cid, QZCID_MESH) ? gModes.modes[2] : gModes.modes[3];
    else
        mode = QzIsChildClassOf(cid, QZCID_3DENTITY) ? gModes.modes[1] : gModes.modes[0];
    if (mode != -1) {
        if (mode == QZLOADMODE_RENAME) UniqueName(name, cid, newName);
        return mode;
    }
    // A reference, so the "always" answers below are stored for the rest of this load, for this
    // group only.
    int& remembered = gModes.remembered[secondGroup ? 1 : 0];
    switch (remembered) {
    case 1:
        return 0;
    case 2:
        UniqueName(name, cid, newName);
        if (existing) *existing = nullptr;
        return QZLOADMODE_RENAME;
    case 3:
        return QZLOADMODE_USECURRENT;
    default:
        break;
    }
    // The clashing name is shown bounded to the dialog's 127 characters.
    char text[512];
    std::snprintf(text, sizeof text, "Object %.127s already exists.\nType: %s.\n Replace it or Load anyway ?\n", name,
                  QzClassIDToString(cid) ? QzClassIDToString(cid) : "");
    int pressed = gModes.dialog ? gModes.dialog("Duplicate Names", text, secondGroup ? 1 : 0, gModes.dialogData) : 0;
    switch (pressed) {
    case QZDUPLICATE_ALWAYSIGNORE:
        remembered = 1;
        return 0;
    case QZDUPLICATE_RENAME:
        UniqueName(name, cid, newName);
        return QZLOADMODE_RENAME;
    case QZDUPLICATE_ALWAYSRENAME:
        remembered = 2;
        UniqueName(name, cid, newName);
        return QZLOADMODE_RENAME;
    case QZDUPLICATE_USECURRENT:
        // Only the second group can use the current object; for the first this answer loads the
        // object as it is.
        if (!secondGroup) return 0;
        if (existing) *existing = found;
        return QZLOADMODE_USECURRENT;
    case QZDUPLICATE_ALWAYSUSECURRENT:
        if (!secondGroup) return 0;
        remembered = 3;
        if (existing) *existing = found;
        return QZLOADMODE_USECURRENT;
    default:
        return 0;
    }
}
