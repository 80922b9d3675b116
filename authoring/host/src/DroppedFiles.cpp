// Files dropped from the desktop, made into the organizer's kind of entities.
#include "host/DroppedFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Qz2/QzManager.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzTypes.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKStatusBar.h"

namespace {

// Turns the files of a desktop drop into an entity set that pairs a class id with each path.
// DroppedFileNames reads the paths from the drop handle, then DroppedFilesEntitySet has
// DroppedFileClass sort them by lower-cased extension alone. Files without a class are reported by
// name and left out.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b\file" gives "", while "a.b\Wave.WAV"
    // gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot + 1));
}

// Whether one of the load plug-ins reads files of this extension.
bool PluginReads(const std::string& extension) {
    for (const std::string& ext : LoadPluginExtensions())
        if (Lower(ext) == extension) return true;
    return false;
}

bool SoundReads(const std::string& extension) {
    if (extension == "wav" || extension == "mid") return true;
    if (QzSoundManager* sound = QzGetSoundManager())
        for (int i = 0; i < sound->GetSupportedFileFormatCount(); ++i)
            if (const char* format = sound->GetSupportedFileFormat(i)) {
                std::string f = Lower(format);
                // Formats may be listed with or without a leading dot; extensions here carry none.
                if (!f.empty() && f[0] == '.') f.erase(0, 1);
                if (f == extension) return true;
            }
    return false;
}

}  // namespace

std::vector<std::string> LoadPluginExtensions() {
    std::vector<std::string> extensions;
    QzLoadSavePluginInfo* plugins = QzGetSaveLoadPlugins();
    for (int p = 0; plugins && p < QzGetSaveLoadPluginsCount(); ++p) {
        // The length is bounded by the array, so a list that fills it without a terminator is
        // still read correctly.
        const std::string list(plugins[p].extensions, strnlen(plugins[p].extensions, sizeof plugins[p].extensions));
        std::size_t at = 0;
        while (at <= list.size()) {
            const std::size_t comma = list.find(',', at);
            std::string ext = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            // Stepping past the end stops the loop after the last item; ".abc, .3ds" yields "abc"
            // and "3ds".
            at = comma == std::string::npos ? list.size() + 1 : comma + 1;
            // For an item of spaces only, the search returns npos and the whole item is erased.
            ext.erase(0, ext.find_first_not_of(' '));
            if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
            while (!ext.empty() && ext.back() == ' ') ext.pop_back();
            if (!ext.empty()) extensions.push_back(ext);
        }
    }
    return extensions;
}

// The first match wins, so an extension that both a sound format and a plug-in claim becomes a
// sound. Zero means no class.
int DroppedFileClass(const std::string& path) {
    const std::string ext = ExtensionOf(path);
    if (ext.empty()) return 0;
    // The pictures the image library reads and the movies the drops play.
    for (const char* picture : {"bmp", "dib", "tga", "pcx", "jpg", "jpeg", "avi", "mpg", "mov", "mp2"})
        if (ext == picture) return QZCID_TEXTURE;
    if (SoundReads(ext)) return QZCID_SOUND;
    if (ext == "qsc") return QZCID_BEHAVIOR;
    if (PluginReads(ext)) return QZCID_3DENTITY;
    return 0;
}

std::vector<std::string> DroppedFileNames(HDROP drop, POINT* at) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // The reported length leaves out the terminator, which the call still writes; the resize
        // below cuts it off again.
        std::string name(length + 1, '\0');
        DragQueryFileA(drop, i, name.data(), length + 1);
        name.resize(length);
        files.push_back(name);
    }
    if (at) {
        *at = POINT{0, 0};
        DragQueryPoint(drop, at);
    }
    return files;
}

// Returns null when no file is usable, otherwise a new set that passes to the caller. imageClass
// replaces the texture class, letting the caller decide what pictures become.
CUIKEntitySet* DroppedFilesEntitySet(const std::vector<std::string>& files, int imageClass) {
    CUIKEntitySet* set = nullptr;
    for (const std::string& file : files) {
        int cls = DroppedFileClass(file);
        if (!cls) {
            ReportDroppedFileUnused(file);
            continue;
        }
        if (cls == QZCID_TEXTURE) cls = imageClass;
        if (!set) set = new CUIKEntitySet;
        set->AddClassText(static_cast<std::uint32_t>(cls), file.c_str());
    }
    return set;
}

void ReportDroppedFileUnused(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    PrintStatus((kDroppedFileUnusedText + path.substr(slash == std::string::npos ? 0 : slash + 1)).c_str(), 1);
}
