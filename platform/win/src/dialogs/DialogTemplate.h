// Inside the dialog manager: a dialog template read into plain fields, with
// every read checked against the bytes available.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/windows.h"

namespace winsys::dlg {

struct NameOrOrdinal {
    bool present = false;
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text;
};

struct ItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    NameOrOrdinal cls;
    NameOrOrdinal text;
    // The creation data: its u16 size followed by the bytes (null when empty),
    // pointing into the template, as a control's WM_CREATE receives it.
    const std::uint8_t* data = nullptr;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal cls;
    std::string caption;
    bool hasFont = false;
    WORD points = 0;
    std::string face;
    std::vector<ItemTemplate> items;
};

// Reads a template of at most `size` bytes; false for a truncated one (a
// name or text running past the end, fewer items than announced).
bool ParseTemplate(const void* data, std::size_t size, DialogTemplate* out);

// The class name of a built-in control ordinal (0x80 "Button" ... 0x85
// "ComboBox"), or null.
const char* BuiltInClassName(WORD ordinal);

}  // namespace winsys::dlg
