// The load wrapper: every file an editor of the application reads into the
// engine (a composition, an object or script file, a file dropped on the 3D
// layout, an interface template) goes through LoadFileChecked. It loads the
// file with QzLoad and answers QzLoad's result unchanged (0 = loaded, else
// the engine's negative code). Only an invalid file (QZERR_INVALIDFILE) is
// reported here, as an error on the status bar; every other code is left to
// the caller to explain.
//
// A null reader name lets the engine pick the import plug-in by the file's
// extension. The loaded objects are appended to `objects`, which stays the
// caller's.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"

class QzObjectArray;

QZERROR LoadFileChecked(const char* fileName, const char* readerName, QzObjectArray* objects, std::uint32_t loadFlags);
