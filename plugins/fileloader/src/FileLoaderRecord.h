// What the file plug-in declares of itself in the engine's plug-in record.
#pragma once

#include "Qz2/QzPlugin.h"
#include "fileloader/ReaderName.h"

inline constexpr const char* kFileLoaderExtensions = ".qcp,.qob,.qsc";
inline constexpr const char* kFileLoaderDescription = "Zelk compositions, objects and scripts";
