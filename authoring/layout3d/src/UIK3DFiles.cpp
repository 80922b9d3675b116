// Files brought into the composition from the layout: any file an import
// plug-in reads, loaded into the current level and scene (animations onto
// the character under the mouse), and the media files dropped from the
// organizer's resources, made into textures, sprites and sounds.
#include "layout3d/UIK3DFiles.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzWaveSound.h"
#include "host/Host.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DUtil.h"
#include "mfc/afxwnd.h"
#include "host/LoadFileChecked.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "win/commdlg.h"
#include "win/winuser.h"

using namespace layout3d;

namespace layout3d {

// Brings outside files into the current level and scene by two routes. The plug-in route takes a
// path or asks for one, loads into an object array, adds the loaded objects to the scene where
// needed and notifies the rest of the UI. The media route reads a path from the dropped entity,
// picks a movie, image or sound loader, and creates objects named after the file. Both routes
// announce single objects by id, so an object must exist and be registered before its notification
// goes out.
std::string BuildImportFilter(const QzLoadSavePluginInfo* plugins, int count) {
    std::string filter;
    for (int i = 0; plugins && i < count; ++i) {
        // The plug-in fields are fixed-size arrays, so strnlen keeps the read inside them even
        // when the text fills the array without a terminator.
        filter.append(plugins[i].description, strnlen(plugins[i].description, sizeof plugins[i].description));
        // The nulls are pushed as characters, because the dialog wants pairs separated by them:
        // description "Model" with extension ".abc" becomes Model, null, *.abc, null.
        filter.push_back('\0');
        filter.push_back('*');
        filter.append(plugins[i].extensions, strnlen(plugins[i].extensions, sizeof plugins[i].extensions));
        filter.push_back('\0');
    }
    // An extra null ends the list of pairs. With null plugins or a count of 0 it is the whole
    // result.
    filter.push_back('\0');
    return filter;
}

// Cuts after the last separator, then before the last dot, so "C:\tex\wood.old.png" gives
// "wood.old". A name whose only dot comes first, such as ".png", gives an empty string.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\:");
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: in "/maps.v2/readme" the dot is at 5
    // and the slash at 8, so there is no extension. Otherwise the result keeps its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

// Ignores case and expects the leading dot that Extension returns. The 3D sprite drop passes
// withMp2 as true; the plain texture and sprite drops pass false, so there an .mp2 file goes to
// the image loader.
bool IsMovieExtension(const std::string& e, bool withMp2) {
    for (const char* movie : {".avi", ".mpg", ".mov"})
        if (strcasecmp(e.c_str(), movie) == 0) return true;
    return withMp2 && strcasecmp(e.c_str(), ".mp2") == 0;
}

}  // namespace layout3d

namespace {

// Opened at the start of a step and closed at its end.
class Progress {
public:
    explicit Progress(const char* text) : handle_(Get3DEditorHost()->OpenProgress(text)) {}
    ~Progress() { Close(); }
    // Zeroing the handle makes a second call do nothing, so an explicit Close followed by the
    // destructor closes the display once.
    void Close() {
        if (handle_) Get3DEditorHost()->CloseProgress(handle_);
        handle_ = 0;
    }
    // A copy would hold the same handle and close it a second time.
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    std::intptr_t handle_;
};

// The user's choice of a file to load; empty when cancelled. The dialog
// starts in the user's home folder.
std::string AskFile(const QzLoadSavePluginInfo* plugins, int count) {
    // The dialog structure keeps only a pointer into this string, so it must live until the dialog
    // returns.
    const std::string filter = BuildImportFilter(plugins, count);
    // Zeroed because the dialog reads this buffer as the initial file name, and an empty one means
    // no preset.
    char path[256] = {};
    char title[256] = {};
    const char* home = std::getenv("HOME");
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = home ? home : "/";
    ofn.lpstrTitle = "Open a File";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_SHOWHELP;
    // Cancelling and a failed dialog look the same to the caller: an empty path.
    if (!GetOpenFileNameA(&ofn)) return "";
    return path;
}

}  // namespace

// A null fileName opens the dialog. A caller's array in loaded is emptied at once, even if the
// call then fails, and stays the caller's; with null a private array is used and freed on every
// exit. The value 1 in loadFlags selects the animation branch, the one place where pickedCharacter
// counts.
bool CUIK3DFileImport::LoadFileIntoScene(const char* fileName, unsigned loadFlags, QzObjectArray* loaded,
                                         QZ_ID pickedCharacter) {
    QzObjectArray* objects = loaded;
    if (objects)
        objects->Clear();
    else
        objects = CreateQzObjectArray();
    if (!objects) return false;
    // Frees only an array created here, so each early return can call it without knowing who owns
    // the array.
    auto dropArray = [&] {
        if (!loaded) DeleteQzObjectArray(objects);
    };
    if (count_ == 0) {
        dropArray();
        return false;
    }
    Progress first("ON LOAD");
    std::string path = fileName ? fileName : "";
    if (!fileName) {
        path = AskFile(plugins_, count_);
        if (path.empty()) {
            dropArray();
            return false;
        }
    }
    CUIK3DEditorHost* host = Get3DEditorHost();
    QZERROR err = 0;
    CWaitCursor wait;
    {
        Progress second("Loading File, Please Wait...");
        if (loadFlags != 1) {
            err = LoadFileChecked(path.c_str(), nullptr, objects, loadFlags);
            if (err != 0) {
                char text[512];
                const char* why = QzErrorToString(err);
                std::snprintf(text, sizeof text, "Error while loading file ! (%s)", why ? why : "");
                host->PrintStatus(text, 1);
            }
        } else {
            // An id of 0, an id that no longer resolves and an object that is not a character all
            // end as a null character, and the file then goes through the ordinary loader with
            // flag 1.
            QzObject* picked = pickedCharacter ? QzGetObject(pickedCharacter) : nullptr;
            auto* character =
                picked && QzIsChildClassOf(picked, QZCID_CHARACTER) ? static_cast<QzCharacter*>(picked) : nullptr;
            const QZERROR r = character ? QzLoadAnimationOnCharacter(path.c_str(), nullptr, objects, character)
                                        : LoadFileChecked(path.c_str(), nullptr, objects, 1);
            if (r == 0) {
                // The ids are copied out before anything is sent, because the array carries its
                // own cursor and a receiver that walked it would disturb this loop.
                std::vector<QZ_ID> animations;
                for (objects->Reset(); !objects->EndOfList(); objects->Next())
                    if (QzObject* o = objects->GetData(); o && QzIsChildClassOf(o, QZCID_ANIMATION))
                        animations.push_back(o->GetID());
                for (QZ_ID id : animations) SendUINotification(UINotify::ObjectCreated, nullptr, IdWord(id));
            } else {
                host->PrintStatus("Cannot load Animation !", 1);
            }
        }
        QzLevel* level = QzGetCurrentLevel();
        QzScene* scene = QzGetCurrentScene();
        // The objects are added to the current scene only when that scene is not the level's own.
        if (err == 0 && objects->GetCount() > 0 && level && scene && level->GetLevelScene() != scene) {
            std::vector<QZ_ID> ids;
            for (objects->Reset(); !objects->EndOfList(); objects->Next()) ids.push_back(objects->GetDataId());
            // Each id is looked up again, so an object that has gone since the list was made is
            // skipped.
            for (QZ_ID id : ids)
                if (QzObject* o = QzGetObject(id)) scene->AddObjectToScene(o, 1);
        }
    }
    if (err != 0) {
        dropArray();
        return false;
    }
    {
        Progress third("Notification sending ...");
        // Receivers get the array itself, and a private one is deleted just below, so they must
        // take what they need during the call and not keep the pointer.
        if (loadFlags != 1) SendUINotification(UINotify::LoadedObjects, nullptr, objects);
    }
    // The cursor goes back to the start, so the caller can walk the array straight away.
    if (loaded)
        objects->Reset();
    else
        DeleteQzObjectArray(objects);
    return true;
}

// ---------------------------------------------------------------- media drops

namespace {

// A new object into the current level and scene, announced.
void AddDroppedObject(QzObject* object) {
    // Accepting null lets callers pass on the result of a failed creation unchecked.
    if (!object) return;
    if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(object);
    if (QzScene* scene = QzGetCurrentScene()) scene->AddObjectToScene(object, 1);
    // Sent last, because receivers such as the filter box look the object up by this id.
    SendUINotification(UINotify::ObjectCreated, nullptr, IdWord(object->GetID()));
}

}  // namespace

namespace {}  // namespace

std::string layout3d::PathOf(CUIKEntity* entity) {
    if (!entity) return "";
    // The local string keeps the text alive while it is copied into the result.
    CUIKString info = entity->GetInfoText();
    const char* text = info;
    return text ? text : "";
}

namespace {

// A texture named after the file, holding its picture or movie; null (and
// nothing left behind) when the file cannot be read.
QzTexture* TextureFrom(const std::string& path, bool withMp2) {
    std::string name = BaseName(path);
    QzTexture* texture = CreateQzTexture(name.data());
    if (!texture) return nullptr;
    // A non-const copy, so that data() yields the writable char pointer passed to the loaders.
    std::string p = path;
    const int ok = IsMovieExtension(Extension(path), withMp2) ? texture->LoadMovie(p.data(), 0, 0, 16)
                                                              : texture->LoadImageA(p.data(), 0);
    if (!ok) {
        QzDestroyObject(texture);
        return nullptr;
    }
    return texture;
}

}  // namespace

// Builds a chain of three objects: the sprite uses the material and the material uses the texture.
// The texture is loaded first, so an unreadable file leaves no sprite or material behind.
void layout3d::DropSprite3DFile(CUIKEntity* entity) {
    const std::string path = PathOf(entity);
    if (path.empty()) return;
    QzTexture* texture = TextureFrom(path, true);
    if (!texture) return;
    const std::string name = BaseName(path);
    QzSprite3D* sprite = CreateQzSprite3D(name.c_str());
    std::string materialName = name;
    QzMaterial* material = CreateQzMaterial(materialName.data());
    if (sprite && material) sprite->SetMaterial(material);
    if (material) {
        material->SetTexture(texture);
        // Black specular and full white, opaque diffuse leave the picture's own colors without a
        // highlight or tint.
        material->SetSpecular(0, 0, 0);
        material->SetDiffuse(255, 255, 255, 255);
    }
    AddDroppedObject(material);
    AddDroppedObject(texture);
    AddDroppedObject(sprite);
}

void layout3d::DropSpriteFile(CUIKEntity* entity) {
    const std::string path = PathOf(entity);
    if (path.empty()) return;
    QzSprite* sprite = CreateQzSprite(BaseName(path).c_str());
    if (!sprite) return;
    std::string p = path;
    const int ok = IsMovieExtension(Extension(path), false) ? sprite->LoadMovie(p.data(), 0, 0, 16)
                                                            : sprite->LoadImageA(p.data(), 0);
    if (ok)
        AddDroppedObject(sprite);
    else
        QzDeleteObject(sprite);
}

// Shift is tested before Ctrl, so holding both makes a 3D sprite. The other drop functions read
// the path from the entity again.
void layout3d::DropTextureFile(CUIKEntity* entity) {
    const std::string path = PathOf(entity);
    if (path.empty()) return;
    CUIK3DEditorHost* host = Get3DEditorHost();
    const bool shift = host->IsKeyDown(VK_SHIFT) != 0, ctrl = host->IsKeyDown(VK_CONTROL) != 0;
    if (shift) {
        DropSprite3DFile(entity);
        return;
    }
    if (ctrl) {
        DropSpriteFile(entity);
        return;
    }
    if (QzTexture* texture = TextureFrom(path, false)) AddDroppedObject(texture);
}

void layout3d::DropSoundFile(CUIKEntity* entity) {
    const std::string path = PathOf(entity);
    const std::string name = BaseName(path), extension = Extension(path);
    CUIK3DEditorHost* host = Get3DEditorHost();
    host->PrintStatus(("Loading Sound File : " + path).c_str(), 0);
    // Every file is tried as a wave first, whatever its extension. Create returns 0 on success; a
    // wave that fails is destroyed before the MIDI attempt, so no silent object with the same name
    // remains.
    if (QzWaveSound* wave = CreateQzWaveSound(name.c_str())) {
        if (wave->Create(true, path.c_str()) == 0) {
            wave->SetMinMaxDistance(10.0f, 100.0f, 0);
            AddDroppedObject(wave);
            return;
        }
        QzDestroyObject(wave);
    }
    // Compared without case, so ".MID" also reaches the MIDI branch.
    if (strcasecmp(extension.c_str(), ".mid") == 0) {
        if (QzMidiSound* midi = CreateQzMidiSound(name.c_str())) {
            midi->SetSoundFileName(path.c_str());
            AddDroppedObject(midi);
            return;
        }
    }
    host->PrintStatus("Cannot load Sound!", 1);
}
