// The common dialogs: open and save file dialogs, the file title of a path,
// and the print set-up dialog; the error code the last of them left.
//
// OPENFILENAME and PRINTDLG held 32-bit pointers and handles on the original
// platform (76 and 66 bytes); here they hold 64-bit ones. A caller may give
// either the original size or the size of the record below in lStructSize:
// both mean this record. Neither record is ever persisted.
//
// The ids of the dialogs' controls, for hooks and child templates, are in
// "win/dlgs.h".
//
// Paths are the machine's own (folders separated by '/'); names typed with
// '\' are taken as '/', and a drive ("d:\") names a folder this machine does
// not have.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"
#include "win/winprint.h"

// ---------------------------------------------------------------- errors
// What CommDlgExtendedError answers after a dialog failed or was refused
// (0 after success and after the user cancelled).
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_GENERALCODES = 0x0000;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_LOADSTRFAILURE = 0x0005;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD CDERR_LOCKRESFAILURE = 0x0008;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_MEMLOCKFAILURE = 0x000A;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD CDERR_REGISTERMSGFAIL = 0x000C;
constexpr DWORD PDERR_PRINTERCODES = 0x1000;
constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
constexpr DWORD PDERR_PARSEFAILURE = 0x1002;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1003;
constexpr DWORD PDERR_LOADDRVFAILURE = 0x1004;
constexpr DWORD PDERR_GETDEVMODEFAIL = 0x1005;
constexpr DWORD PDERR_INITFAILURE = 0x1006;
constexpr DWORD PDERR_NODEVICES = 0x1007;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_DNDMMISMATCH = 0x1009;
constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;
constexpr DWORD PDERR_DEFAULTDIFFERENT = 0x100C;
constexpr DWORD FNERR_FILENAMECODES = 0x3000;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The code the calling thread's last common dialog left.
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------- open and save
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;  // the module of lpTemplateName; with OFN_ENABLETEMPLATEHANDLE the template itself
    LPCSTR lpstrFilter;   // pairs "label\0pattern\0" ended by an empty label; patterns joined by ';'
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1 for the first pair; answered with the type chosen
    LPSTR lpstrFile;     // the initial name in, the choice out
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // the chosen name without its folder (one file only)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;  // null: "Open" or "Save As"
    DWORD Flags;
    WORD nFileOffset;     // where the name begins in lpstrFile
    WORD nFileExtension;  // where its extension begins (after the dot); 0 when it has none
    LPCSTR lpstrDefExt;   // added (with a dot) to a typed name without extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
using OPENFILENAME = OPENFILENAMEA;
using LPOPENFILENAMEA = OPENFILENAMEA*;
using LPOPENFILENAME = OPENFILENAMEA*;
// The record's size on the original platform, accepted in lStructSize.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400A = 76;
constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = OPENFILENAME_SIZE_VERSION_400A;

constexpr DWORD OFN_READONLY = 0x00000001;  // the read-only box is (or was) checked
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_NOLONGNAMES = 0x00040000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;

// Notifications the explorer-style dialog sends its hook (WM_NOTIFY with an
// OFNOTIFY; the hook answers through DWLP_MSGRESULT).
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_SHAREVIOLATION = CDN_FIRST - 3;
constexpr UINT CDN_HELP = CDN_FIRST - 4;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;  // a non-zero answer keeps the dialog open
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

struct OFNOTIFYA {
    NMHDR hdr;
    LPOPENFILENAMEA lpOFN;
    LPSTR pszFile;
};
using OFNOTIFY = OFNOTIFYA;
using LPOFNOTIFY = OFNOTIFYA*;

// Messages a hook sends the file dialog (the child's parent).
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;        // the text of the name field
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;    // the path the name field makes
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;  // the folder shown
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4;
constexpr UINT CDM_HIDECONTROL = CDM_FIRST + 5;
constexpr UINT CDM_SETDEFEXT = CDM_FIRST + 6;

// Runs the open dialog. TRUE when the user chose: lpstrFile then holds the
// full path, or, with OFN_ALLOWMULTISELECT and several names chosen, the
// folder, each name after it, all NUL-terminated, and a second NUL at the end
// ("folder\0a.wav\0b.wav\0\0"; nFileOffset on the first name). FALSE when the
// user cancelled (CommDlgExtendedError 0) or on failure (its code; with
// FNERR_BUFFERTOOSMALL the first two bytes of lpstrFile hold the size
// needed). A missing initial folder opens the home folder.
//
// Runs as a modal loop of kind WinModalKind::CommonDialog (winmodal.h); the
// box asking before a file is replaced is a message box of its own loop.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
inline BOOL GetOpenFileName(LPOPENFILENAMEA ofn) { return GetOpenFileNameA(ofn); }
inline BOOL GetSaveFileName(LPOPENFILENAMEA ofn) { return GetSaveFileNameA(ofn); }

// The name part of a path (after its last separator), copied into `title`.
// 0 on success; the size needed (with the NUL) when `size` is too small or
// `title` null; -1 for a path without a name, or a name holding a wildcard
// or a character no file name may hold.
short GetFileTitleA(LPCSTR file, LPSTR title, WORD size);
inline short GetFileTitle(LPCSTR file, LPSTR title, WORD size) { return GetFileTitleA(file, title, size); }

// ---------------------------------------------------------------- print set-up
using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;   // a DEVMODE block in, the one chosen out (the caller frees it)
    HGLOBAL hDevNames;  // a DEVNAMES block in, the printer chosen out (the caller frees it)
    HDC hDC;            // with PD_RETURNDC: a printer DC set up as chosen (the caller deletes it)
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
using PRINTDLG = PRINTDLGA;
using LPPRINTDLGA = PRINTDLGA*;
using LPPRINTDLG = PRINTDLGA*;
// The record's size on the original platform, accepted in lStructSize.
constexpr DWORD PRINTDLG_SIZE_VERSION_400 = 66;

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_ENABLESETUPTEMPLATE = 0x00008000;
constexpr DWORD PD_ENABLEPRINTTEMPLATEHANDLE = 0x00010000;
constexpr DWORD PD_ENABLESETUPTEMPLATEHANDLE = 0x00020000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;

// PD_PRINTSETUP: the print set-up dialog (printer, paper size, orientation,
// print quality); without it the print dialog (printer, quality, pages,
// copies). PD_RETURNDEFAULT shows nothing and answers the default printer's
// blocks (hDevMode and hDevNames must then be null). PD_RETURNDC (or
// PD_RETURNIC) makes a printer DC from the blocks chosen. The printer is the
// one this system has (winprint.h); device modes given in are kept where
// the dialog does not change them. FALSE when cancelled (CommDlgExtendedError
// 0) or on failure (its code).
BOOL PrintDlgA(LPPRINTDLGA pd);
inline BOOL PrintDlg(LPPRINTDLGA pd) { return PrintDlgA(pd); }
