// A load plug-in for the layout's tests: a ".anim" file gives one animation,
// named after the character the engine passed along, so that a test sees
// whether the load went onto a character.
#include <cstring>
#include <string>

#include "Qz2/QzCharacter.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"

extern "C" {

__attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return 1;
    std::strcpy(info->extensions, ".anim");
    std::strcpy(info->description, "Test animations");
    std::strcpy(info->readerName, "Test Animation Reader");
    return 0;
}

__attribute__((visibility("default"))) QZERROR PluginLoad(char*, QzObjectArray* objects, std::uint32_t,
                                                          QzCharacter* character) {
    if (!objects) return QZERR_INVALIDPARAMETER;
    const std::string name =
        character && character->GetName() ? std::string("Walk of ") + character->GetName() : std::string("Walk");
    QzKeyedAnimation* animation = CreateQzKeyedAnimation(name.c_str());
    if (!animation) return QZERR_OUTOFMEMORY;
    objects->InsertRear(animation);
    return 0;
}

}  // extern "C"
