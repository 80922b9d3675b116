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

// ---------------------------------------------------------------- bitmaps, icons, cursors
// (added to the layouts above; the classic forms)
// RT_BITMAP: a packed DIB, i.e. a bitmap file without its 14-byte file header.
// RT_GROUP_ICON / RT_GROUP_CURSOR: u16 0, u16 type (1 icon, 2 cursor), u16
// count, then count entries of 14 bytes:
//   icon:   u8 width, u8 height (0 = 256), u8 colours, u8 0, u16 planes,
//           u16 bits per pixel, u32 size, u16 id of the RT_ICON image
//   cursor: u16 width, u16 height (twice the image's: colour and mask), u16
//           planes, u16 bits per pixel, u32 size, u16 id of the RT_CURSOR image
// RT_ICON: one image, a DIB whose height is twice the image's (the colour
// rows, then the 1-bit AND mask rows). RT_CURSOR: u16 hot spot x, u16 hot spot
// y, then the same DIB.
constexpr std::uint16_t kGroupIcon = 1;
constexpr std::uint16_t kGroupCursor = 2;

// ---------------------------------------------------------------- versions (RT_VERSION)
// Name 1 (VS_VERSION_INFO). A tree of blocks, each:
//   u16 length of the block with its children, u16 value length, key
//   (NUL-terminated), zero bytes up to a multiple of 4 from the block's
//   start, the value, zero bytes up to a multiple of 4, then the children.
// The root's key is "VS_VERSION_INFO" and its value the 52-byte
// VS_FIXEDFILEINFO; its children are "StringFileInfo" (one block per
// language and code page, keyed by 8 hex digits such as "040904E4", holding
// one block per text value; value length counts the text's bytes with its
// NUL) and "VarFileInfo" (block "Translation": u16 language, u16 code page
// pairs; value length in bytes).
}  // namespace zrcfmt

// Resource errors (the kernel's last error)
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;  // the module has no resources
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// A null module is the program. A name or type is an ordinal
// (MAKEINTRESOURCE), "#123" for the ordinal 123, or a name compared without
// regard to case.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) { return FindResourceA(module, name, type); }
// The data lies in the module: valid while it stays loaded. A resource of
// another module (or no resource) answers null / 0.
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);  // nothing to free: FALSE
// Copies at most max - 1 characters and a NUL; answers the characters
// copied. A missing (or empty) string answers 0 with the buffer emptied.
// A null module is the program.
int LoadStringA(HINSTANCE inst, UINT id, LPSTR buffer, int max);
inline int LoadString(HINSTANCE inst, UINT id, LPSTR buffer, int max) { return LoadStringA(inst, id, buffer, max); }
// Bitmaps of a module (a null module: none; the system's bitmaps are not kept).
HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name);
inline HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) { return LoadBitmapA(inst, name); }
// The accelerator table of a module (a null module: the program). The table
// belongs to the module and goes with it; repeated loads answer the same handle.
HACCEL LoadAcceleratorsA(HINSTANCE inst, LPCSTR name);
inline HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name) { return LoadAcceleratorsA(inst, name); }

// ---------------------------------------------------------------- version information
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "fixed version information is 52 bytes");
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000u;

// The version block of a library or program file, read from the file
// without running it. A name is mapped as LoadLibrary maps it (".dll" ->
// ".so"); a bare name is looked for in the program's folder, then in the
// current directory. Size 0 (and the kernel's last error) when the file is
// missing, is not a module or has no version block.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
inline DWORD GetFileVersionInfoSize(LPCSTR file, LPDWORD handle) { return GetFileVersionInfoSizeA(file, handle); }
// Copies at most `size` bytes of the block into `data`.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
inline BOOL GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, LPVOID data) {
    return GetFileVersionInfoA(file, handle, size, data);
}
// Queries a version block: "\\" answers the VS_FIXEDFILEINFO (length 52),
// "\\VarFileInfo\\Translation" the language and code-page pairs (length in
// bytes), "\\StringFileInfo\\040904E4\\MIMEType" a text value (length in
// characters with the NUL). Keys are compared without regard to case. The
// answer points into the block.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
inline BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    return VerQueryValueA(block, subBlock, buffer, length);
}
