// Drawing: device contexts, pens, brushes, fonts and text, regions, raster
// operations, bitmaps and DIB sections, icons, and the drawing helpers of the
// window manager (FillRect, DrawText, DrawEdge, DrawFocusRect, DrawState,
// system colours).
//
// Records that held 32-bit pointers or handles (BITMAP::bmBits,
// DIBSECTION::dshSection, ICONINFO's bitmaps) hold 64-bit ones here; the
// records written to files (BITMAPFILEHEADER, BITMAPINFOHEADER, RGBQUAD) keep
// their exact sizes and layouts.
#pragma once

#include "win/windef.h"

// ---- errors and object kinds ----
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))
// All 32 bits set, for calls that answer a DWORD. It is no substitute for HGDI_ERROR: widened to a
// 64-bit handle it becomes 0x00000000FFFFFFFF, while HGDI_ERROR has all 64 bits set, so the two
// never compare equal.
constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
// Cannot be mistaken for a colour made by RGB(), which leaves the top byte 0 and so reaches
// 0x00FFFFFF at most.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// The kinds start at 1, which leaves 0 free for "no such object". The numbers have gaps (4 and 9
// have no name here), so a table indexed by kind needs holes.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;

// ---- stock objects ----
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// The same number as NULL_BRUSH, so a switch may name only one of the two as a case.
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// Index 9 has no name: the stock pens end at 8 and the fonts begin at 10. Code that walks the
// stock objects by index has to allow for the hole.
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// ---- device capabilities ----
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int PDEVICESIZE = 26;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
// Pixels per logical inch, the link between point sizes and font heights. An 8 point font at 96
// pixels per inch is 8 * 96 / 72 = 10.67, so lfHeight is -11, negative because a point size
// measures the em and not the cell.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;

// Answers of GetDeviceCaps for TECHNOLOGY. They share the DT_ prefix with the DrawText flags but
// not their meaning: DT_RASPRINTER and DT_RIGHT are both 2, and the compiler accepts either in
// place of the other.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// Bits of the RASTERCAPS answer. Several are set at once, so test one with & and never compare the
// whole answer.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BANDING = 0x0002;
constexpr int RC_SCALING = 0x0004;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_GDI20_OUTPUT = 0x0010;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_BIGFONT = 0x0400;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_FLOODFILL = 0x1000;
constexpr int RC_STRETCHDIB = 0x2000;

// ---- mapping modes ----
constexpr int MM_TEXT = 1;
// From here to MM_TWIPS the scale is fixed by physical units and y grows upwards, so drawing below
// the origin takes negative y. MM_TEXT is one unit per pixel with y growing downwards.
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
// This mode and MM_ANISOTROPIC take their scale from the window and viewport extents; the
// isotropic one adjusts them to keep both axes at the same scale.
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// ---- binary raster operations (pens and brush fills) ----
constexpr int R2_BLACK = 1;
// Each code minus 1 is a truth table of four bits, read at position pen * 2 + destination.
// R2_XORPEN is 7 - 1 = 6, binary 0110: set only where pen and destination differ. R2_COPYPEN is 13
// - 1 = 12, binary 1100: the pen whatever the destination holds.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// ---- ternary raster operations (blits) ----
constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 of these codes are a truth table read at position pattern * 4 + source * 2 +
// destination. SRCPAINT has 0xEE, binary 11101110: 0 only at positions 0 and 4, where source and
// destination are both 0, hence an OR of the two.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
// An operation needs no source when its table is the same for source 0 and 1. That holds for
// PATCOPY (0xF0), PATINVERT (0x5A), DSTINVERT (0x55), BLACKNESS and WHITENESS, which suit PatBlt
// as it has no source argument. PATPAINT (0xFB) does depend on the source, despite its name.
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Packs two ternary codes for MaskBlt: `fore` applies where the mask is 1, `back` where it is 0.
// Only the truth table of `back` is kept, moved up to the top byte. MAKEROP4(SRCCOPY, PATCOPY):
// 0x00F00021 << 8 is 0xF0002100, masked to 0xF0000000, and with SRCCOPY 0xF0CC0020. The top byte
// of `fore` must be 0, as it is ORed in unmasked.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000u) | fore; }

// ---- background, text alignment, stretching, polygon filling ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Holds the bit of TA_RIGHT as well, so a plain `align & TA_RIGHT` is also true for centred text.
// Mask with TA_CENTER and compare the result; the vertical choice works the same way with
// TA_BASELINE (24), which contains TA_BOTTOM (8).
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
// These aliases say what becomes of the rows and columns lost in shrinking: they are ANDed into
// their neighbours, ORed into them, or dropped.
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// The modes differ where outlines overlap. With two nested squares drawn in the same direction, a
// point in the inner one is enclosed twice: ALTERNATE leaves it empty as 2 is even, WINDING fills
// it as the count is not 0.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// ---- pens ----
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_USERSTYLE = 7;
constexpr UINT PS_ALTERNATE = 8;
// A pen style for ExtCreatePen packs line style, end cap, join and type into one number; mask out
// a field before comparing it. PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x00010201, and &
// PS_STYLE_MASK gives 1, PS_DASH. PS_SOLID, the round cap, the round join and PS_COSMETIC are all
// 0 and cannot be tested with & alone.
constexpr UINT PS_STYLE_MASK = 0x0000000F;
constexpr UINT PS_ENDCAP_ROUND = 0x00000000;
constexpr UINT PS_ENDCAP_SQUARE = 0x00000100;
constexpr UINT PS_ENDCAP_FLAT = 0x00000200;
constexpr UINT PS_ENDCAP_MASK = 0x00000F00;
constexpr UINT PS_JOIN_ROUND = 0x00000000;
constexpr UINT PS_JOIN_BEVEL = 0x00001000;
constexpr UINT PS_JOIN_MITER = 0x00002000;
constexpr UINT PS_JOIN_MASK = 0x0000F000;
constexpr UINT PS_COSMETIC = 0x00000000;
constexpr UINT PS_GEOMETRIC = 0x00010000;
constexpr UINT PS_TYPE_MASK = 0x000F0000;

// The three arguments of CreatePen as a record, for CreatePenIndirect.
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // only x is used
    COLORREF lopnColor;
};

// ---- brushes ----
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr UINT BS_DIBPATTERNPT = 6;
constexpr UINT BS_PATTERN8X8 = 7;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// lbStyle decides which other fields count: BS_SOLID uses lbColor alone, BS_HATCHED lbColor and an
// HS_ value in lbHatch, BS_PATTERN a bitmap handle in lbHatch. That handle is why lbHatch is as
// wide as a pointer.
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;  // hatch style, or the pattern bitmap's handle
};

struct EXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    // The first of elpNumEntries dash and gap lengths; the rest follow it in memory, so the record
    // varies in size. With 8-byte pointers the array starts at offset 28, and a pen with 4 entries
    // takes 28 + 4 * 4 = 44 bytes, more than sizeof(EXTLOGPEN).
    DWORD elpStyleEntry[1];
};

// ---- fonts ----
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_REGULAR = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
// Not 0: a LOGFONTA that was merely zeroed asks for ANSI_CHARSET, and the default character set
// has to be requested.
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
// The families fill the high four bits of lfPitchAndFamily and the pitch the low two, so one of
// each is ORed together: FIXED_PITCH | FF_MODERN is 0x31.
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// The description a font is created from, in the order of the arguments of CreateFontA. It states
// wishes; GetTextMetrics on a DC with the font selected tells what was obtained.
struct LOGFONTA {
    LONG lfHeight;  // < 0: character (em) height; > 0: cell height; 0: default
    LONG lfWidth;
    // In tenths of a degree, counter-clockwise: 900 runs the text straight up.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The count includes the terminating NUL, which leaves 31 characters for the name.
    CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
using LPLOGFONT = LOGFONTA*;

// Bit 0 of tmPitchAndFamily thus means the opposite of FIXED_PITCH, which is also 1, in
// lfPitchAndFamily. Translate the low bits when turning metrics into a LOGFONTA; the family bits
// can be carried over as they are.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for VARIABLE pitch fonts, as on the original platform
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// tmHeight is tmAscent + tmDescent and already contains tmInternalLeading; tmExternalLeading comes
// on top, between lines. With ascent 11, descent 2 and internal leading 2, the cell is 13 high and
// the em 13 - 2 = 11, the size that lfHeight -11 asks for.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
using LPTEXTMETRIC = TEXTMETRICA*;

// ---- bitmaps and DIBs ----
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
// Three DWORD masks, for red, green and blue, follow the header and say which bits of a 16 or 32
// bit pixel hold each colour.
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit indices into the DC's palette in place of RGBQUADs: 256
// entries take 512 bytes, not 1024.
constexpr UINT DIB_PAL_COLORS = 1;
// For the `init` argument of CreateDIBitmap: without it the bitmap is made but its pixels are not
// filled from `bits`.
constexpr DWORD CBM_INIT = 4;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. Step through rows with this and not with
    // the width: rows are padded to 4 bytes in a DIB section and to 2 in the bits given to
    // CreateBitmap.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // DIB sections only
};
using LPBITMAP = BITMAP*;

#pragma pack(push, 2)
// The packing to 2 bytes puts bfSize directly after bfType, at offset 2, as in the file. With
// natural alignment it would move to offset 4 and the record would grow to 16 bytes, so that
// reading a header straight from a file would fail.
struct BITMAPFILEHEADER {
    WORD bfType;  // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, not from the end of the headers.
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "file header is 14 bytes");

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // > 0: bottom-up rows; < 0: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // Rows are padded to 4 bytes, so an uncompressed image takes ((width * bits + 31) / 32) * 4
    // bytes a row. 10 pixels of 24 bits: (240 + 31) / 32 = 8, times 4 = 32 bytes, 2 of them
    // padding. 0 is allowed for BI_RGB.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 stands for the full table at 8 bits or fewer, such as 256 entries at 8 bits. Work out the
    // real count before sizing or skipping the table.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "info header is 40 bytes");

// Blue comes first in memory, the reverse of a COLORREF, so the two cannot be copied onto each
// other. RGB(0x11, 0x22, 0x33) is 0x00332211 and lies in memory as 11 22 33 00; the same colour
// here is 33 22 11 00.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4, "palette entries are 4 bytes");

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // sizeof(BITMAPINFO) covers one entry only. A table of 256 colours needs a block of 40 + 256 *
    // 4 = 1064 bytes, and calls that fill in the table write past a plain BITMAPINFO variable.
    RGBQUAD bmiColors[1];  // followed by the rest of the colour table
};
using LPBITMAPINFO = BITMAPINFO*;

// What GetObject gives for a DIB section when asked for this size. As dsBm comes first, the start
// of the record reads as a plain BITMAP.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// ---- regions ----
constexpr int ERROR = 0;
// An empty region is a success, different from ERROR: compare with ERROR to find failures and with
// NULLREGION to find that nothing is left.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
// The first region minus the second, the one mode where swapping the two changes the result.
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// ---- text output ----
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// Like DT_BOTTOM, takes effect only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
// Bits 8 to 15 of the format then hold the tab width, so the flags from DT_NOCLIP to
// DT_END_ELLIPSIS cannot be used with it: a width of 4 is 0x0400, the same bit as DT_CALCRECT.
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures without drawing: the rectangle is changed to fit the text, which is why DrawText takes
// it as a non-const pointer.
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// ---- 3D edges ----
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
constexpr UINT BDR_RAISED = 0x0005;
constexpr UINT BDR_SUNKEN = 0x000A;
// An edge is one outer and one inner line, each raised or sunken. Equal choices give a raised (1 |
// 4 = 5) or sunken (2 | 8 = 10) edge, mixed ones the etched groove (2 | 4 = 6) or the bump (1 | 8
// = 9).
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
// Shrinks the caller's rectangle to the area inside the edge. Pass a copy to DrawEdge if the outer
// rectangle is still needed.
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// ---- system colours ----
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_BTNHILIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// 25 is skipped, so a table of the system colours by index has a hole here.
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;

// ---- icons and state drawing ----
struct ICONINFO {
    // TRUE for an icon, FALSE for a cursor; the hot spot counts for cursors only.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    // Drawing computes (screen & mask) ^ image. Mask 1 with image 0 leaves the screen, mask 0
    // shows the image, and mask 1 with a white image inverts the screen. Without hbmColor, the
    // upper half of this bitmap is the AND mask and the lower half the XOR image: 32 x 64 for a 32
    // x 32 icon.
    HBITMAP hbmMask;   // AND mask (1 = keep the screen)
    HBITMAP hbmColor;  // XOR image; null for a monochrome icon whose mask is twice as high
};
using PICONINFO = ICONINFO*;

// A number carried in a string pointer: it must never be read as text. These are macros since a
// reinterpret_cast is not allowed in a constexpr.
#define IDI_APPLICATION (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512)))
#define IDI_HAND (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32513)))
#define IDI_QUESTION (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32514)))
#define IDI_EXCLAMATION (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32515)))
#define IDI_ASTERISK (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32516)))
#define IDI_WINLOGO (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32517)))
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

// The DST_ kinds are numbers, not bits (DST_ICON is 3, not text plus prefix text), and share one
// argument with the DSS_ flags above them. DST_ICON | DSS_DISABLED is 0x23; mask with 0x0F before
// comparing the kind.
constexpr UINT DST_COMPLEX = 0x0000;
constexpr UINT DST_TEXT = 0x0001;
constexpr UINT DST_PREFIXTEXT = 0x0002;
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_UNION = 0x0010;
constexpr UINT DSS_DISABLED = 0x0020;
constexpr UINT DSS_MONO = 0x0080;
constexpr UINT DSS_HIDEPREFIX = 0x0200;
constexpr UINT DSS_PREFIXONLY = 0x0400;
constexpr UINT DSS_RIGHT = 0x8000;

using DRAWSTATEPROC = BOOL (*)(HDC dc, LPARAM data, WPARAM wdata, int cx, int cy);

// ---- device contexts ----
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the screen
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output,
              const void* devmode);  // "DISPLAY", or a printer (winprint.h)
inline HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
    return CreateDCA(driver, device, output, devmode);
}
BOOL DeleteDC(HDC dc);
HWND WindowFromDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
// Restoring also drops every state saved after the one asked for. After three saves, -1 returns to
// the third and leaves two, while the number answered by the first save returns to that one and
// leaves none.
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative to the newest
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Keep the object answered and select it again before deleting your own: while yours is still
// selected, DeleteObject refuses it and it leaks.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);  // regions: answers the region kind, as SelectClipRgn
BOOL DeleteObject(HGDIOBJ obj);             // refuses (FALSE) objects selected into a DC
HGDIOBJ GetStockObject(int index);
int GetObjectA(HGDIOBJ obj, int size, LPVOID out);
inline int GetObject(HGDIOBJ obj, int size, LPVOID out) { return GetObjectA(obj, size, out); }
DWORD GetObjectType(HGDIOBJ obj);
BOOL GdiFlush();

// Every GDI handle is an object handle: these let the typed handles go where
// an HGDIOBJ is asked for.
#define ZELK_GDI_OBJECT_OVERLOADS(H)                                                                        \
    inline HGDIOBJ SelectObject(HDC dc, H obj) { return SelectObject(dc, reinterpret_cast<HGDIOBJ>(obj)); } \
    inline BOOL DeleteObject(H obj) { return DeleteObject(reinterpret_cast<HGDIOBJ>(obj)); }                \
    inline int GetObjectA(H obj, int size, LPVOID out) {                                                    \
        return GetObjectA(reinterpret_cast<HGDIOBJ>(obj), size, out);                                       \
    }                                                                                                       \
    inline int GetObject(H obj, int size, LPVOID out) {                                                     \
        return GetObjectA(reinterpret_cast<HGDIOBJ>(obj), size, out);                                       \
    }                                                                                                       \
    inline DWORD GetObjectType(H obj) { return GetObjectType(reinterpret_cast<HGDIOBJ>(obj)); }
// The cast inside each overload picks the HGDIOBJ version, so the overloads do not call
// themselves. A new kind of GDI handle needs a line here too.
ZELK_GDI_OBJECT_OVERLOADS(HPEN)
ZELK_GDI_OBJECT_OVERLOADS(HBRUSH)
ZELK_GDI_OBJECT_OVERLOADS(HFONT)
ZELK_GDI_OBJECT_OVERLOADS(HBITMAP)
ZELK_GDI_OBJECT_OVERLOADS(HRGN)
ZELK_GDI_OBJECT_OVERLOADS(HPALETTE)
#undef ZELK_GDI_OBJECT_OVERLOADS
inline DWORD GetObjectType(HDC dc) { return GetObjectType(reinterpret_cast<HGDIOBJ>(dc)); }
// With an overload for each handle type, a bare nullptr would fit them all equally well and the
// call would be ambiguous; the nullptr overloads settle it.
inline HGDIOBJ SelectObject(HDC dc, decltype(nullptr)) { return SelectObject(dc, static_cast<HGDIOBJ>(nullptr)); }
inline BOOL DeleteObject(decltype(nullptr)) { return DeleteObject(static_cast<HGDIOBJ>(nullptr)); }
inline int GetObject(decltype(nullptr), int size, LPVOID out) {
    return GetObjectA(static_cast<HGDIOBJ>(nullptr), size, out);
}

int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT out);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
// Extents scale only in MM_ISOTROPIC and MM_ANISOTROPIC. For MM_ISOTROPIC set these before the
// viewport extents, which are then adjusted to fit them.
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC dc, LPSIZE out);
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC dc, LPSIZE out);
// Converts the points in place: device = (logical - window origin) * viewport extent / window
// extent + viewport origin. With window origin 0, extents 1000 and 500 and viewport origin 10,
// logical 200 becomes 200 * 500 / 1000 + 10 = 110. DPtoLP goes the other way.
BOOL LPtoDP(HDC dc, LPPOINT pts, int count);
BOOL DPtoLP(HDC dc, LPPOINT pts, int count);
BOOL GetDCOrgEx(HDC dc, LPPOINT out);

// The setters in this group hand back the value they replace (SetBrushOrgEx through `old`), so a
// caller can restore it when done.
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC dc, LPPOINT out);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF c);
COLORREF GetDCBrushColor(HDC dc);
COLORREF SetDCPenColor(HDC dc, COLORREF c);
COLORREF GetDCPenColor(HDC dc);
COLORREF GetNearestColor(HDC dc, COLORREF c);

// ---- pens and brushes ----
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// `styles` holds dash and gap lengths for PS_USERSTYLE; for other styles pass a count of 0 and
// null.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the pattern is copied; the bitmap stays the caller's
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);

// ---- fonts and text ----
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, face);
}
HFONT CreateFontIndirectA(const LOGFONTA* lf);
inline HFONT CreateFontIndirect(const LOGFONTA* lf) { return CreateFontIndirectA(lf); }
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRIC tm);
inline BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm) { return GetTextMetricsA(dc, tm); }
int GetTextFaceA(HDC dc, int count, LPSTR face);
inline int GetTextFace(HDC dc, int count, LPSTR face) { return GetTextFaceA(dc, count, face); }
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}
inline BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}
inline BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}
// `fit` receives how many leading characters fit in maxExtent, and `dx` the running width after
// each. With characters 6 wide and maxExtent 15, fit is 2 and dx begins 6, 12. Give dx room for
// `count` entries.
BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int* dx, LPSIZE size);
inline BOOL GetTextExtentExPoint(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int* dx, LPSIZE size) {
    return GetTextExtentExPointA(dc, text, count, maxExtent, fit, dx, size);
}
// Both ends are included, so `widths` needs last - first + 1 entries: 26 for 'A' to 'Z'.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths);
inline BOOL GetCharWidthA(HDC dc, UINT first, UINT last, int* widths) {
    return GetCharWidth32A(dc, first, last, widths);
}
inline BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) {
    return GetCharWidth32A(dc, first, last, widths);
}
inline BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths) {
    return GetCharWidth32A(dc, first, last, widths);
}
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) { return TextOutA(dc, x, y, text, count); }
// `dx` replaces the font's own advance from each character to the next. With ETO_OPAQUE and an
// empty text the call simply fills `rect` with the background colour.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
    return ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}
// Answers the height of the text drawn (from the rectangle's top), 0 on failure.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
inline int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextA(dc, text, count, rect, format);
}

// ---- lines and shapes ----
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT out);
// Starts at the current position and moves it to the end point, which is itself not painted: from
// (0, 0) to (5, 0) a thin pen paints x 0 to 4.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL PolylineTo(HDC dc, const POINT* pts, DWORD count);
BOOL Polygon(HDC dc, const POINT* pts, int count);
// The outlines lie one after another in `pts`: counts of {4, 3} mean 7 points, a quadrilateral and
// then a triangle. Filling them together lets the polygon fill mode cut holes.
BOOL PolyPolygon(HDC dc, const POINT* pts, const INT* counts, int polygons);
// Right and bottom are excluded: (0, 0, 10, 10) covers pixels 0 to 9 each way.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// The start and end points need not lie on the ellipse: the arc runs between the rays from the
// centre through them.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the clipping region

// The 1 is added because COLOR_SCROLLBAR is 0 and would otherwise look like a null brush:
// COLOR_WINDOW (5) is passed as 6.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);  // brush may be (HBRUSH)(COLOR_xxx + 1)
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// Drawn by XOR, so a second call with the same rectangle removes it. Calls have to be paired, with
// no repainting in between.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawStateA(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
                UINT flags);
inline BOOL DrawState(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
                      UINT flags) {
    return DrawStateA(dc, brush, proc, data, wdata, x, y, cx, cy, flags);
}

DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);  // stock: never deleted

// ---- regions and clipping ----
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// `dest` must be an existing region, whose contents are replaced; an empty one from
// CreateRectRgn(0, 0, 0, 0) will do. It may be the same as `a` or `b`.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
int GetRgnBox(HRGN rgn, LPRECT box);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN rgn);
BOOL PaintRgn(HDC dc, HRGN rgn);

int SelectClipRgn(HDC dc, HRGN rgn);  // null removes the clip region; the region is copied
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
// Can only narrow the clipping. To widen it again, bracket the work with SaveDC and RestoreDC or
// select another clip region.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, LPRECT box);
int GetClipRgn(HDC dc, HRGN rgn);  // 1 and a copy when a clip region is selected, 0 without, -1 on error
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- bitmaps, blits and DIBs ----
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// Takes its colour format from what the DC holds. A new memory DC holds a 1 x 1 monochrome bitmap,
// so pass the window's or screen's DC to get a colour bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The pixels at `*bits` belong to the bitmap and go with it in DeleteObject. Call GdiFlush before
// touching them directly after drawing.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE out);

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);
BOOL MaskBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask, int yMask,
             DWORD rop);
BOOL TransparentBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc,
                    UINT transparent);

// With null `bits` only the header in `info` is filled in, which gives the sizes for the real
// call. `info` needs room for the colour table as well at 8 bits or fewer.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
// Works on the DIB section selected into the DC, not on a bitmap handle, so select it first.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);

// ---- icons ----
HICON CreateIconIndirect(PICONINFO info);
// The copy is a separate icon that the caller destroys.
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);                 // stock icons (LoadIcon(NULL, IDI_xxx)) are never destroyed
BOOL GetIconInfo(HICON icon, PICONINFO out);  // the bitmaps answered are new: the caller deletes them
// A null instance gives the stock icons (IDI_xxx); a module gives its own
// icon resources at the system's icon size, shared (never destroyed).
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconA(instance, name); }

// ---- images from files ----
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;
// Bitmaps, icons and cursors of a module's resources, or of files with
// LR_LOADFROMFILE (.bmp with BI_RGB or BI_BITFIELDS, 1 to 32 bits; .ico;
// .cur), scaled to cx x cy when those are not 0. Icons and cursors with
// LR_DEFAULTSIZE take the system's size; without a size, the image nearest
// it at its own size. LR_SHARED shares a module's icons and cursors (they go
// with the module); bitmaps are always new. A null instance without
// LR_LOADFROMFILE gives the system's icons and cursors. Null when the
// resource or file is missing or malformed.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// The handle is of the kind `type` asked for and is released accordingly: DeleteObject for a
// bitmap, DestroyIcon for an icon loaded without LR_SHARED.
inline HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    return LoadImageA(instance, name, type, cx, cy, flags);
}
