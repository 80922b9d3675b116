// Printing: printer device contexts, documents and pages, the device mode
// and device names records, and the one printer this system has, which
// writes PDF files ("Zelk PDF Printer").
//
// Each page is drawn by the window system's own GDI (mapping modes and all)
// into a raster at the device mode's resolution and becomes one PDF page of
// the paper's size. The file goes where DOCINFO's lpszOutput says, else
// into the folder named by $ZELK_PRINT_DIR (else the working folder) as
// "<document name>.pdf" (" (2)", " (3)"... added when that name is taken).
//
// DEVMODE and DEVNAMES hold no pointers; they keep their classic layout.
#pragma once

#include "win/windef.h"
#include "win/wingdi.h"

// ---------------------------------------------------------------- documents
struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};
using DOCINFO = DOCINFOA;

// Results of the printing calls
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;
constexpr int SP_OUTOFMEMORY = -5;

// A job number above 0, or SP_ERROR (no printer DC, a document already
// open, or an output file that cannot be written).
int StartDocA(HDC dc, const DOCINFOA* info);
inline int StartDoc(HDC dc, const DOCINFOA* info) { return StartDocA(dc, info); }
// Starts a page: the raster is cleared to white.
int StartPage(HDC dc);
// Ends the page: its raster becomes the next page of the file. > 0 on success.
int EndPage(HDC dc);
// Ends the document (a page still open is ended first) and closes the file.
int EndDoc(HDC dc);
// Ends the document without keeping anything: the file is removed.
int AbortDoc(HDC dc);

// ---------------------------------------------------------------- device mode
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;  // tenths of a millimetre
    short dmPaperWidth;   // tenths of a millimetre
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;  // DMRES_* or dots per inch
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};
using DEVMODE = DEVMODEA;
using LPDEVMODEA = DEVMODEA*;
using LPDEVMODE = DEVMODE*;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_TTOPTION = 0x00004000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
// Print qualities: 150, 300, 600 and 1200 dots per inch here.
constexpr short DMRES_DRAFT = -1;
constexpr short DMRES_LOW = -2;
constexpr short DMRES_MEDIUM = -3;
constexpr short DMRES_HIGH = -4;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;

// Paper sizes (codes 1 to 41 are known; see WinPaperSize)
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LETTERSMALL = 2;
constexpr short DMPAPER_TABLOID = 3;
constexpr short DMPAPER_LEDGER = 4;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_STATEMENT = 6;
constexpr short DMPAPER_EXECUTIVE = 7;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A4SMALL = 10;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B4 = 12;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_FIRST = 1;
constexpr short DMPAPER_LAST = 41;

// ---------------------------------------------------------------- device names
struct DEVNAMES {
    WORD wDriverOffset;  // offsets of NUL-terminated strings from the start of the block
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
using LPDEVNAMES = DEVNAMES*;
constexpr WORD DN_DEFAULTPRN = 0x0001;

// ---------------------------------------------------------------- this system's own additions
// The printer every printer DC prints on; CreateDC("WINSPOOL" or null, this
// name, null, device mode) makes a printer DC (with the default device mode
// when none is given).
inline constexpr const char* kWinPrinterName = "Zelk PDF Printer";
inline constexpr const char* kWinPrinterDriver = "winspool";
inline constexpr const char* kWinPrinterPort = "PDF:";

// The size of a paper code in tenths of a millimetre, portrait (sizes in
// inches are converted and truncated: Legal is 2159 x 3555); FALSE for a
// code outside 1 to 41.
BOOL WinPaperSize(short paper, int* widthTenthsMm, int* lengthTenthsMm);
// Global blocks (GMEM_MOVEABLE) describing the default printer: A4,
// portrait, 300 dots per inch, colour. Either pointer may be null.
BOOL WinPrinterDefaults(HGLOBAL* devMode, HGLOBAL* devNames);
// A printer DC for the printer a DEVNAMES block names, set up as a DEVMODE
// block says (the print set-up dialog returns these); null when the names
// are not of a printer of this system.
HDC WinCreatePrinterDC(HGLOBAL devNames, HGLOBAL devMode);
// The file the printer DC's current (or last) document goes to.
BOOL WinGetPrintFileName(HDC dc, LPSTR buffer, int size);
