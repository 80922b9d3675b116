// The extended combo box ("ComboBoxEx32"): a combo box whose items carry an
// image, a selected image, an overlay and an indent beside their text. It
// holds a standard "ComboBox" (CBEM_GETCOMBOCONTROL) and, for CBS_DROPDOWN,
// its own edit control (CBEM_GETEDITCONTROL). ANSI forms only.
//
// COMBOBOXEXITEM.iItem and lParam are pointer-sized, as commctrl.h says for
// every common control.
#pragma once

#include "win/commctrl.h"

#ifndef WC_COMBOBOXEXA
#define WC_COMBOBOXEXA "ComboBoxEx32"
#define WC_COMBOBOXEX WC_COMBOBOXEXA
#endif

// ---------------------------------------------------------------- items
constexpr UINT CBEIF_TEXT = 0x00000001;
constexpr UINT CBEIF_IMAGE = 0x00000002;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x00000004;
constexpr UINT CBEIF_OVERLAY = 0x00000008;
constexpr UINT CBEIF_INDENT = 0x00000010;
constexpr UINT CBEIF_LPARAM = 0x00000020;
constexpr UINT CBEIF_DI_SETITEM = 0x10000000;  // CBEN_GETDISPINFO: keep the answer

struct COMBOBOXEXITEMA {
    UINT mask;
    INT_PTR iItem;  // -1 on insert: the end; on CBEM_GETITEM: the selection field
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;  // one-based overlay image; 0 for none
    int iIndent;   // steps of 10 pixels in the list
    LPARAM lParam;
};
using COMBOBOXEXITEM = COMBOBOXEXITEMA;
using PCOMBOBOXEXITEMA = COMBOBOXEXITEMA*;
using PCOMBOBOXEXITEM = COMBOBOXEXITEMA*;
using PCCOMBOEXITEMA = const COMBOBOXEXITEMA*;

// ---------------------------------------------------------------- messages
constexpr UINT CBEM_INSERTITEMA = WM_USER + 1;
constexpr UINT CBEM_INSERTITEM = CBEM_INSERTITEMA;
constexpr UINT CBEM_SETIMAGELIST = WM_USER + 2;
constexpr UINT CBEM_GETIMAGELIST = WM_USER + 3;
constexpr UINT CBEM_GETITEMA = WM_USER + 4;
constexpr UINT CBEM_GETITEM = CBEM_GETITEMA;
constexpr UINT CBEM_SETITEMA = WM_USER + 5;
constexpr UINT CBEM_SETITEM = CBEM_SETITEMA;
constexpr UINT CBEM_DELETEITEM = 0x0144;  // the same number as CB_DELETESTRING
constexpr UINT CBEM_GETCOMBOCONTROL = WM_USER + 6;
constexpr UINT CBEM_GETEDITCONTROL = WM_USER + 7;
constexpr UINT CBEM_SETEXSTYLE = WM_USER + 8;
constexpr UINT CBEM_GETEXSTYLE = WM_USER + 9;
constexpr UINT CBEM_GETEXTENDEDSTYLE = WM_USER + 9;
constexpr UINT CBEM_HASEDITCHANGED = WM_USER + 10;
constexpr UINT CBEM_SETEXTENDEDSTYLE = WM_USER + 14;

// Extended styles (CBEM_SETEXTENDEDSTYLE)
constexpr DWORD CBES_EX_NOEDITIMAGE = 0x00000001;
constexpr DWORD CBES_EX_NOEDITIMAGEINDENT = 0x00000002;
constexpr DWORD CBES_EX_PATHWORDBREAKPROC = 0x00000004;
constexpr DWORD CBES_EX_NOSIZELIMIT = 0x00000008;
constexpr DWORD CBES_EX_CASESENSITIVE = 0x00000010;

// ---------------------------------------------------------------- notifications
constexpr UINT CBEN_FIRST = 0u - 800u;
constexpr UINT CBEN_GETDISPINFOA = CBEN_FIRST - 0;  // -800
constexpr UINT CBEN_INSERTITEM = CBEN_FIRST - 1;    // -801
constexpr UINT CBEN_DELETEITEM = CBEN_FIRST - 2;    // -802
constexpr UINT CBEN_BEGINEDIT = CBEN_FIRST - 4;     // -804
constexpr UINT CBEN_ENDEDITA = CBEN_FIRST - 5;      // -805
constexpr UINT CBEN_GETDISPINFO = CBEN_GETDISPINFOA;
constexpr UINT CBEN_ENDEDIT = CBEN_ENDEDITA;

// CBEN_GETDISPINFO, CBEN_INSERTITEM, CBEN_DELETEITEM
struct NMCOMBOBOXEXA {
    NMHDR hdr;
    COMBOBOXEXITEMA ceItem;
};
using NMCOMBOBOXEX = NMCOMBOBOXEXA;
using PNMCOMBOBOXEX = NMCOMBOBOXEXA*;

// CBEN_ENDEDIT: why the edit ended
constexpr int CBENF_KILLFOCUS = 1;
constexpr int CBENF_RETURN = 2;
constexpr int CBENF_ESCAPE = 3;
constexpr int CBENF_DROPDOWN = 4;
constexpr int CBEMAXSTRLEN = 260;

struct NMCBEENDEDITA {
    NMHDR hdr;
    BOOL fChanged;
    int iNewSelection;  // the item whose text was typed, or CB_ERR
    char szText[CBEMAXSTRLEN];
    int iWhy;
};
using NMCBEENDEDIT = NMCBEENDEDITA;
using PNMCBEENDEDIT = NMCBEENDEDITA*;
