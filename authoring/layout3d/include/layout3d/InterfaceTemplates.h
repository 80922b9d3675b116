// The layout's interface templates: the ten meshes through which lights,
// targets, cameras, frames and curve points are drawn and picked, kept in
// "Data/interface.qob" under the program's folder. The program that makes
// the file at build time, and the tests that need variants of it, build the
// meshes here.
#pragma once

#include <string>
#include <vector>

#include "Qz2/QzTypes.h"

class QzObjectArray;

// The template names, in the order the editor looks for them.
constexpr int kInterfaceTemplateCount = 10;
extern const char* const kInterfaceTemplateNames[kInterfaceTemplateCount];

// Creates the template meshes whose names are not in `leaveOut` and
// appends them to `out`, in table order; the number made.
int BuildInterfaceTemplates(QzObjectArray* out, const std::vector<std::string>& leaveOut = {});

// Saves the objects of `objects` as an engine object file at `path`
// through the engine's own file plug-in; the engine's result.
QZERROR SaveInterfaceFile(const char* path, QzObjectArray* objects);
