// The schematic's share of script files (".qsc"): saving the selected
// behaviors and scripts, saving one behavior, and loading a script file and
// announcing what it brought. The operations are members of VManager; this
// header holds the services they need of the application (the model does
// not link it): the application's save and load wrappers and the behavior
// information dialog shown before a save. Without hooks the engine's own
// save and load run and no dialog shows.
#pragma once

#include "Qz2/QzTypes.h"

class QzObjectArray;

struct VScriptFileHooks {
    // Saves the array under the file name (no plug-in name, every flag).
    QZERROR (*save)(const char* fileName, QzObjectArray* objects) = nullptr;
    // Loads the file into the array (header check, then the engine's load).
    QZERROR (*load)(const char* fileName, QzObjectArray* objects) = nullptr;
    // Describes the behavior being saved to the file (the behavior
    // information dialog, which writes the description side file).
    void (*describe)(QZ_ID behavior, const char* fileName) = nullptr;
};

void SetVScriptFileHooks(const VScriptFileHooks& hooks);
const VScriptFileHooks& GetVScriptFileHooks();
