// Files brought into the layout: the engine's import plug-ins and a file
// loaded through them, the filter of the open dialog built from them, and
// the parts of a dropped file's path that name what is made from it.
#pragma once

#include <string>

#include "Qz2/QzTypes.h"

class CUIKEntity;
class QzObjectArray;
struct QzLoadSavePluginInfo;

// The 3D layout editor's file import: the engine's load/save plug-ins found
// at start-up and the loading of a file into the current level and scene.
// The editor owns its file import.
class CUIK3DFileImport {
public:
    // The engine's plug-in table (null and 0 forget it).
    void SetPlugins(const QzLoadSavePluginInfo* plugins, int count) {
        plugins_ = plugins;
        count_ = count;
    }
    // Loads a file (asked for when null) into the current level and scene:
    // flags 1 put animations on `pickedCharacter` (the character under the
    // mouse, 0 none). `loaded`, when given, receives the objects, positioned
    // on the first. True when the file was loaded and announced.
    bool LoadFileIntoScene(const char* fileName, unsigned loadFlags, QzObjectArray* loaded, QZ_ID pickedCharacter);

private:
    const QzLoadSavePluginInfo* plugins_ = nullptr;
    int count_ = 0;
};

namespace layout3d {

// For each plug-in its description, then "*" and its extension list, each
// ended by a zero; one more zero ends the whole.
std::string BuildImportFilter(const QzLoadSavePluginInfo* plugins, int count);
// The file name without folder, drive and extension ("brick" of
// "/a/b/brick.bmp"), and the extension with its dot (".bmp", "" for none).
std::string BaseName(const std::string& path);
std::string Extension(const std::string& path);
// ".avi", ".mpg", ".mov", and ".mp2" where a 3D sprite is made: letter case
// ignored.
bool IsMovieExtension(const std::string& extension, bool withMp2);

// The path an organizer's file entity carries ("" for none).
std::string PathOf(CUIKEntity* entity);
// Media files of the organizer's resources made into a texture, a 2D or 3D
// sprite, a wave or MIDI sound named after the file, each added to the
// current level and scene and announced. A texture dropped with Shift
// becomes a 3D sprite, with Ctrl a 2D sprite.
void DropSprite3DFile(CUIKEntity* entity);
void DropSpriteFile(CUIKEntity* entity);
void DropTextureFile(CUIKEntity* entity);
void DropSoundFile(CUIKEntity* entity);

}  // namespace layout3d
