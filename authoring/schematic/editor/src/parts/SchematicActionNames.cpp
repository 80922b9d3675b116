// The names the schematic's mouse actions run under in the application's
// action manager, and their codes.
#include <cstring>

#include "schematic/editor/parts/SchematicActionSlots.h"

namespace {
const char* const kActionNames[] = {
    nullptr,
    "Sc Move",
    "Sc Zoom",
    "Sc Scroll",
    "Sc Select",
    "Sc Link",
    "Sc CreateBehavior",
    "Sc Context",
    "Sc ResizeScript",
    "Sc ResizeBehavior",
    "Sc MinOrMaximizeScript",
    "Sc ResizePostIt",
};
constexpr int kActionCount = 11;
}  // namespace

const char* GetSchematicActionName(int code) {
    return code >= 1 && code <= kActionCount ? kActionNames[code] : nullptr;
}

int GetSchematicActionCode(const char* name) {
    if (!name) return 0;
    for (int code = 1; code <= kActionCount; ++code)
        if (std::strcmp(kActionNames[code], name) == 0) return code;
    return 0;
}
