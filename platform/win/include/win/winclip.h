// The clipboard: data blocks by format, owned by the clipboard once set.
// While the SDL2 back-end is on screen, text (CF_TEXT) is the desktop's
// clipboard, so other programs see what is copied here and the other way
// round; headless, the clipboard is the process's own.
//
// CF_TEXT is Windows-1252 with "\r\n" line ends, as the callers write it; it
// crosses to and from the desktop as UTF-8 with "\n" line ends.
#pragma once

#include "sys/memory.h"  // the global memory blocks the clipboard holds
#include "win/windef.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_PENDATA = 10;
constexpr UINT CF_RIFF = 11;
constexpr UINT CF_WAVE = 12;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;
constexpr UINT CF_OWNERDISPLAY = 0x0080;
constexpr UINT CF_DSPTEXT = 0x0081;
constexpr UINT CF_DSPBITMAP = 0x0082;
constexpr UINT CF_PRIVATEFIRST = 0x0200;
constexpr UINT CF_PRIVATELAST = 0x02FF;
constexpr UINT CF_GDIOBJFIRST = 0x0300;
constexpr UINT CF_GDIOBJLAST = 0x03FF;

// Sent to the owner: render a format set with a null handle (wParam the
// format), and the clipboard was emptied by someone else.
constexpr UINT WM_RENDERFORMAT = 0x0305;
constexpr UINT WM_RENDERALLFORMATS = 0x0306;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;

// Open for the calling thread (hwnd may be null); FALSE while another thread
// has it open.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Frees every block and makes the opening window the owner (it gets
// WM_RENDERFORMAT); the previous owner gets WM_DESTROYCLIPBOARD.
BOOL EmptyClipboard();
// The clipboard takes the block (a global memory block, or a bitmap or
// palette for CF_BITMAP, CF_DIB's GDI kin and CF_PALETTE); a null block is
// rendered later by the owner. Answers the block, or null when the clipboard
// is not open by the calling thread.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block of a format (still the clipboard's), or null.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` (0 starts), or 0 at the end.
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
// A format number (0xC000 and up) for a name, the same for the same name.
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int max);
// Bumped by every change of the contents.
DWORD GetClipboardSequenceNumber();
