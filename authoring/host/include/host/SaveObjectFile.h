// The save wrapper: every file the authoring application writes through the
// engine (a composition, a composition exported for the players, a script or
// the schematic selection) goes through SaveObjectFile, the only caller of
// QzSave. It passes its four arguments to QzSave unchanged and answers its
// result unchanged (0, or the engine's negative code, whose text comes from
// QzErrorToString); it shows nothing and leaves the array to the caller.
//
// The composition save and the export pass the file plug-in's reader name
// and flags 0xFFFFFFFF; the schematic's script saves pass no plug-in name, so that the
// engine picks the save plug-in by the file's extension.
#pragma once

#include <cstdint>

#include "fileloader/ReaderName.h"

class QzObjectArray;

constexpr std::uint32_t kSaveAllFlags = 0xFFFFFFFFu;

long SaveObjectFile(char* fileName, char* pluginName, QzObjectArray* objects, unsigned long flags);
