// Shell services: files dropped on windows (WM_DROPFILES) and the type,
// name and icon the shell gives a file.
//
// SHFILEINFO holds its icon handle 64 bits wide here.
#pragma once

#include <string>
#include <vector>

#include "sys/files.h"
#include "win/windef.h"
#include "win/winuser.h"

// ---------------------------------------------------------------- file drops
// A dropped set of files: a global memory block holding a DROPFILES header
// and the names after it (each NUL-terminated, a second NUL at the end).
struct HDROP__;
using HDROP = HDROP__*;

struct DROPFILES {
    DWORD pFiles;  // offset of the first name from the start of the block
    POINT pt;      // where the files were dropped, in the client coordinates of the window told
    BOOL fNC;      // the point lies outside the client area
    BOOL fWide;    // 0: the names are 8-bit strings
};

// Sets or clears WS_EX_ACCEPTFILES: a window that accepts files hears
// WM_DROPFILES (wParam the HDROP) for drops on it and on those of its child
// windows that do not accept files themselves.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// Index 0xFFFFFFFF answers the number of files; a null buffer the length of
// name `index`; otherwise the name is copied (cut to size - 1 characters)
// and its copied length answered. 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
inline UINT DragQueryFile(HDROP d, UINT i, LPSTR b, UINT s) { return DragQueryFileA(d, i, b, s); }
// The drop point (client coordinates); TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
// Frees the drop's memory; the handle is gone afterwards.
void DragFinish(HDROP drop);

// Drops `files` at a screen point as a drop from the desktop would (this
// system's own addition; the SDL2 back-end feeds the desktop's drops the
// same way). The window under the point, or its nearest ancestor that
// accepts files, is posted WM_DROPFILES; false when none accepts them.
bool WinInjectDropFiles(int x, int y, const std::vector<std::string>& files);

// ---------------------------------------------------------------- folders
// The folder a file dialog opens in for the initial folder it was given
// (this system's own addition): that folder when it exists (backslashes
// taken as slashes), the working folder when none is given, and the user's home folder
// when the one given does not exist here (a drive such as "d:\" among them).
std::string WinDialogStartFolder(LPCSTR initialFolder);

// ---------------------------------------------------------------- file information
struct SHFILEINFOA {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    CHAR szDisplayName[260];
    CHAR szTypeName[80];
};
using SHFILEINFO = SHFILEINFOA;

constexpr UINT SHGFI_LARGEICON = 0x000000;
constexpr UINT SHGFI_SMALLICON = 0x000001;
constexpr UINT SHGFI_OPENICON = 0x000002;
constexpr UINT SHGFI_SHELLICONSIZE = 0x000004;
constexpr UINT SHGFI_PIDL = 0x000008;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000010;
constexpr UINT SHGFI_ICON = 0x000100;
constexpr UINT SHGFI_DISPLAYNAME = 0x000200;
constexpr UINT SHGFI_TYPENAME = 0x000400;
constexpr UINT SHGFI_ATTRIBUTES = 0x000800;
constexpr UINT SHGFI_ICONLOCATION = 0x001000;
constexpr UINT SHGFI_EXETYPE = 0x002000;
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;
constexpr UINT SHGFI_LINKOVERLAY = 0x008000;
constexpr UINT SHGFI_SELECTED = 0x010000;

// What the shell knows of a file: its type name (our own names for the
// kinds of files the suite handles, else "<EXT> File" with the extension in
// capitals), display name, and icon (SHGFI_ICON: a new icon the caller
// destroys; iIcon its index in the system image list, 0 for the generic
// document). With SHGFI_USEFILEATTRIBUTES the file need not exist: `attrs`
// says whether it is a folder. Answers the system image list (an
// HIMAGELIST) with SHGFI_SYSICONINDEX, else 1; 0 when the file is missing.
DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attrs, SHFILEINFOA* info, UINT size, UINT flags);
inline DWORD_PTR SHGetFileInfo(LPCSTR p, DWORD a, SHFILEINFOA* i, UINT s, UINT f) {
    return SHGetFileInfoA(p, a, i, s, f);
}

// ---------------------------------------------------------------- opening documents
// Opens a document or address with the desktop's handler for it
// (xdg-open): `verb` null or "open"; `parameters` and `directory` are not
// used. The handler runs detached from the caller. Answers a value above
// 32 when the handler was started, SE_ERR_NOASSOC for another verb and
// SE_ERR_FNF when there is no handler to start (or no file).
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
inline HINSTANCE ShellExecute(HWND o, LPCSTR v, LPCSTR f, LPCSTR p, LPCSTR d, int s) {
    return ShellExecuteA(o, v, f, p, d, s);
}
