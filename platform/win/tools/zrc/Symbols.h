// The names a resource script may use without including anything: window,
// dialog and control styles, dialog answers, virtual keys, version and menu
// constants, common control class names. Scripts may redefine them.
#pragma once

#include <cstdint>

namespace zrc {

struct Symbol {
    const char* name;
    std::int64_t value;
    const char* text;  // a string-valued name (a window class), else null
};

// The built-in names, ended by an entry with a null name.
const Symbol* BuiltinSymbols();

}  // namespace zrc
