// Resources: the tables that `zrc` compiles from a module's resource script
// and links into the module, found by module handle, type and name.
//
// The layouts below are this system's own; they are what `zrc` writes and
// what the loaders (menus, dialogs, accelerators, strings) read. Every field
// is little-endian and unaligned: readers copy fields out with memcpy.
// Strings are Windows-1252, NUL-terminated, one byte a character.
#pragma once

#include <cstdint>

#include "win/windef.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

// Resource types
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)

// ---------------------------------------------------------------- menus (RT_MENU)
// A menu template is a list of items, each:
//   u16 flags   MF_* bits below; MF_END marks the last item of its level
//   u16 id      command id (present only when MF_POPUP is clear)
//   text        NUL-terminated (empty for a separator)
// An item with MF_POPUP is followed at once by its submenu's items.
// The template starts with a u16 version (0) and a u16 header size (0).
namespace zrcfmt {
constexpr std::uint16_t kMenuGrayed = 0x0001;
constexpr std::uint16_t kMenuDisabled = 0x0002;
constexpr std::uint16_t kMenuChecked = 0x0008;
constexpr std::uint16_t kMenuPopup = 0x0010;
constexpr std::uint16_t kMenuBarBreak = 0x0020;
constexpr std::uint16_t kMenuBreak = 0x0040;
constexpr std::uint16_t kMenuEnd = 0x0080;
constexpr std::uint16_t kMenuSeparator = 0x0800;
constexpr std::uint16_t kMenuHelp = 0x4000;

// ---------------------------------------------------------------- dialogs (RT_DIALOG)
// A dialog template:
//   u32 style, u32 exStyle, u16 itemCount, i16 x, y, cx, cy   (dialog units)
//   menu     name-or-ordinal
//   class    name-or-ordinal (empty: the dialog class)
//   caption  NUL-terminated
//   when style has DS_SETFONT (0x40): u16 point size, then the face name
//   then itemCount items, each:
//   u32 style, u32 exStyle, i16 x, y, cx, cy, u16 id
//   class    name-or-ordinal (ordinals below)
//   text     name-or-ordinal (an ordinal names an image resource)
//   u16 extra byte count, then that many bytes (creation data)
// A name-or-ordinal is either a NUL-terminated string (a lone 0 byte for
// none) or the byte 0xFF followed by a u16 ordinal.
constexpr std::uint8_t kOrdinalMark = 0xFF;
constexpr std::uint16_t kClassButton = 0x0080;
constexpr std::uint16_t kClassEdit = 0x0081;
constexpr std::uint16_t kClassStatic = 0x0082;
constexpr std::uint16_t kClassListBox = 0x0083;
constexpr std::uint16_t kClassScrollBar = 0x0084;
constexpr std::uint16_t kClassComboBox = 0x0085;

// ---------------------------------------------------------------- accelerators (RT_ACCELERATOR)
// Entries of 8 bytes: u8 fVirt (FVIRTKEY 1, FSHIFT 4, FCONTROL 8, FALT 0x10;
// 0x80 marks the last entry), u8 pad, u16 key, u16 cmd, u16 pad.
constexpr std::uint8_t kAccelLast = 0x80;

// ---------------------------------------------------------------- strings (RT_STRING)
// Blocks of 16 strings as on the original platform: block (id / 16) + 1
// holds ids 16 * (block - 1) ... + 15, each a u16 length then its bytes
// (no NUL).
}  // namespace zrcfmt

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) { return FindResourceA(module, name, type); }
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);
int LoadStringA(HINSTANCE inst, UINT id, LPSTR buffer, int max);
inline int LoadString(HINSTANCE inst, UINT id, LPSTR buffer, int max) { return LoadStringA(inst, id, buffer, max); }
