// Bar-like common controls: trackbar, progress bar, up-down, tooltips,
// pager and rebar. Included by win/commctrl.h.
//
// TOOLINFO.uId, TOOLINFO.lParam, NMTTDISPINFO.lParam and REBARBANDINFO.lParam
// held 32 bits on the original platform; here they are pointer-sized (see
// win/commctrl.h).
#pragma once

#include "win/windows.h"

// Messages every common control understands.
constexpr UINT CCM_FIRST = 0x2000;
// 0x2001 lies above the WM_USER-based numbers and the pager's 0x1400 block below, so it keeps one
// meaning whichever control class receives it.
constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

// ---------------------------------------------------------------- trackbar
#define TRACKBAR_CLASS "msctls_trackbar32"

constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
// The zero styles (TBS_HORZ, TBS_BOTTOM, TBS_RIGHT) name defaults and cannot be tested with &: a
// trackbar is horizontal when TBS_VERT is absent.
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
// The same bit as TBS_TOP. TBS_VERT decides which of the two it means, so read the orientation
// first.
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
// A bit of its own, not a combination: TBS_TOP | TBS_BOTTOM is still 0x0004, which means one side.
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr DWORD TBS_TOOLTIPS = 0x0100;

// Numbers from WM_USER up have a meaning per window class. WM_USER + 1 is TBM_GETRANGEMIN here,
// but also PBM_SETRANGE, TTM_ACTIVATE and RB_INSERTBANDA, so a message sent to the wrong kind of
// window is taken for another one.
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_GETTIC = WM_USER + 3;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs both ends into the two 16-bit halves of lParam, minimum in the low word. TBM_SETRANGEMIN
// and TBM_SETRANGEMAX carry one end each in a whole lParam, for ranges that do not fit in 16 bits.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_SETSEL = WM_USER + 10;
constexpr UINT TBM_SETSELSTART = WM_USER + 11;
constexpr UINT TBM_SETSELEND = WM_USER + 12;
// Offset 13 is skipped. The numbers are the platform's fixed values, so the gap must stay.
constexpr UINT TBM_GETPTICS = WM_USER + 14;
constexpr UINT TBM_GETTICPOS = WM_USER + 15;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_GETSELSTART = WM_USER + 17;
constexpr UINT TBM_GETSELEND = WM_USER + 18;
constexpr UINT TBM_CLEARSEL = WM_USER + 19;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;
constexpr UINT TBM_SETTHUMBLENGTH = WM_USER + 27;
constexpr UINT TBM_GETTHUMBLENGTH = WM_USER + 28;
constexpr UINT TBM_SETTOOLTIPS = WM_USER + 29;
constexpr UINT TBM_GETTOOLTIPS = WM_USER + 30;
constexpr UINT TBM_SETTIPSIDE = WM_USER + 31;
constexpr UINT TBM_SETBUDDY = WM_USER + 32;
constexpr UINT TBM_GETBUDDY = WM_USER + 33;

// TBM_SETTIPSIDE
constexpr int TBTS_TOP = 0;
// The sides run counter-clockwise from the top, so opposite sides differ by 2: left 1 and right 3,
// top 0 and bottom 2.
constexpr int TBTS_LEFT = 1;
constexpr int TBTS_BOTTOM = 2;
constexpr int TBTS_RIGHT = 3;

// WM_HSCROLL / WM_VSCROLL request codes of a trackbar (lParam: the trackbar).
constexpr WORD TB_LINEUP = 0;
// These have the same values as the scroll bar's SB_* codes, so one WM_HSCROLL or WM_VSCROLL
// handler can serve both and tell them apart by lParam.
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// NMCUSTOMDRAW.dwItemSpec of a trackbar's items, drawn in this order.
constexpr DWORD_PTR TBCD_TICS = 0x0001;
// These are plain numbers, not flags: 3 (the channel) equals 1 | 2, so compare dwItemSpec with ==
// and never with &.
constexpr DWORD_PTR TBCD_THUMB = 0x0002;
constexpr DWORD_PTR TBCD_CHANNEL = 0x0003;

// ---------------------------------------------------------------- progress bar
#define PROGRESS_CLASS "msctls_progress32"

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

// Two 16-bit ends packed in lParam, low end in the low word. PBM_SETRANGE32 passes the low end in
// wParam and the high end in lParam, each as a full int.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
// The shared 0x2001 rather than a WM_USER offset. The pager and the rebar have background messages
// of their own (PGM_SETBKCOLOR, RB_SETBKCOLOR) with other numbers.
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

// Receives both ends from PBM_GETRANGE. They are full ints, so a range set with PBM_SETRANGE32
// fits too.
struct PBRANGE {
    int iLow;
    int iHigh;
};
using PPBRANGE = PBRANGE*;

// ---------------------------------------------------------------- up-down
#define UPDOWN_CLASS "msctls_updown32"

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
// The buddy is the window just before the up-down in z-order, so the order in which a dialog
// creates its controls decides which one is picked.
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;

constexpr int UD_MAXVAL = 0x7FFF;
// -32767, not -32768: the limits are symmetric and both fit the 16-bit halves that UDM_SETRANGE
// packs.
constexpr int UD_MINVAL = -UD_MAXVAL;

// The upper end goes in the low word, the reverse of TBM_SETRANGE. For -5 to 100, MAKELONG(100,
// -5) gives 0xFFFB0064.
constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam MAKELONG(upper, lower)
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;  // high word nonzero when the buddy's text is no number
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
// Takes the ends in separate parameters, lower in wParam and upper in lParam, so they may exceed
// UD_MAXVAL.
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
// The result is the whole 32-bit position, which leaves no high word for the error mark that
// UDM_GETPOS returns. The error is reported through a BOOL that lParam points to.
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

// UDM_SETACCEL takes an array of these in ascending nSec. With {0, 1} and {3, 10} the position
// moves by 1 for the first three seconds and by 10 after that.
struct UDACCEL {
    UINT nSec;  // seconds the button has been held
    UINT nInc;  // the step from then on
};
using LPUDACCEL = UDACCEL*;

// The subtraction wraps in unsigned arithmetic to 0xFFFFFD2E, so compare it with an unsigned code.
// UDN_FIRST, like TTN_FIRST below, is defined by win/commctrl.h before it includes this header,
// and that order must stay.
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;  // -722; answer nonzero to refuse the change

// Sent before the change: iPos is still the old position and iDelta the proposed step, which the
// handler may alter. With iPos 10 and iDelta 1 the control is about to go to 11.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
using NM_UPDOWN = NMUPDOWN;

// The upper limit comes before the lower one, then the start position: 100, 0, 50 means 0 to 100
// starting at 50. All three are ints, so the compiler does not notice a swap.
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst, HWND buddy,
                         int upper, int lower, int pos);

// ---------------------------------------------------------------- tooltips
#define TOOLTIPS_CLASS "tooltips_class32"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
// The tooltip watches the tool window's mouse messages itself. Without this flag the owner has to
// pass them on with TTM_RELAYEVENT, or the tip never appears.
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
// Matters together with TTF_TRACK: the tip is put exactly where TTM_TRACKPOSITION says instead of
// beside the tool.
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_NOTBUTTON = 0x0200;  // the tool is not a tool-bar button

// TTM_SETDELAYTIME / TTM_GETDELAYTIME
constexpr WPARAM TTDT_AUTOMATIC = 0;
// This and the next two each name a single delay in milliseconds. TTDT_AUTOMATIC above derives all
// three from one value.
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// One tool: an area of a window, or a whole window (TTF_IDISHWND: uId is its handle).
struct TOOLINFOA {
    // Set to the structure's size before sending; the receiver uses it to recognise the layout.
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;     // the window that holds the area and hears TTN_NEEDTEXT
    // Together with hwnd this identifies the tool, so later messages such as TTM_DELTOOL must
    // repeat the same pair, including the TTF_IDISHWND choice.
    UINT_PTR uId;  // the tool's id, or its window with TTF_IDISHWND
    RECT rect;     // in hwnd's client coordinates
    HINSTANCE hinst;
    // May hold the pointer value -1 or a small integer, so rule out both cases before reading it
    // as a string.
    LPSTR lpszText;  // a text, LPSTR_TEXTCALLBACK (asked with TTN_NEEDTEXT), or a string id with hinst
    LPARAM lParam;
};
using TOOLINFO = TOOLINFOA;
using LPTOOLINFO = TOOLINFOA*;
using TTTOOLINFO = TOOLINFOA;

// For TTM_HITTEST the caller fills hwnd, pt (in hwnd's client coordinates) and ti.cbSize; the tool
// found comes back in ti.
struct TTHITTESTINFOA {
    HWND hwnd;
    POINT pt;
    TOOLINFOA ti;
};
using TTHITTESTINFO = TTHITTESTINFOA;
using LPTTHITTESTINFO = TTHITTESTINFOA*;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLINFOA = WM_USER + 8;
constexpr UINT TTM_SETTOOLINFOA = WM_USER + 9;
constexpr UINT TTM_HITTESTA = WM_USER + 10;
constexpr UINT TTM_GETTEXTA = WM_USER + 11;
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ENUMTOOLSA = WM_USER + 14;
constexpr UINT TTM_GETCURRENTTOOLA = WM_USER + 15;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
// Setting a width is also what lets a tip break into several lines; -1 means no limit.
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;
constexpr UINT TTM_GETMARGIN = WM_USER + 27;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
// The unsuffixed names stand for the A messages, just as TOOLINFO is TOOLINFOA, so their texts are
// char strings.
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLA;
constexpr UINT TTM_DELTOOL = TTM_DELTOOLA;
constexpr UINT TTM_NEWTOOLRECT = TTM_NEWTOOLRECTA;
constexpr UINT TTM_GETTOOLINFO = TTM_GETTOOLINFOA;
constexpr UINT TTM_SETTOOLINFO = TTM_SETTOOLINFOA;
constexpr UINT TTM_HITTEST = TTM_HITTESTA;
constexpr UINT TTM_GETTEXT = TTM_GETTEXTA;
constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTA;
constexpr UINT TTM_ENUMTOOLS = TTM_ENUMTOOLSA;
constexpr UINT TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLA;

constexpr UINT TTN_NEEDTEXTA = TTN_FIRST - 0;  // -520
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;
// TTN_NEEDTEXT, TTN_GETDISPINFO and their A forms are one code, so a switch with two of them as
// cases does not compile.
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;
constexpr UINT TTN_GETDISPINFOA = TTN_NEEDTEXTA;
constexpr UINT TTN_GETDISPINFO = TTN_NEEDTEXTA;

// TTN_NEEDTEXT: the window answers with lpszText (a text, or a string
// resource id with hinst) or by filling szText, which lpszText points to.
struct NMTTDISPINFOA {
    NMHDR hdr;  // idFrom: the tool's id (its window with TTF_IDISHWND)
    LPSTR lpszText;
    // Room for 79 characters and the terminating zero. A longer text needs lpszText pointed at a
    // buffer that outlives the handler's return.
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;  // the tool's TTF_* flags
    LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using LPNMTTDISPINFO = NMTTDISPINFOA*;
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXT = NMTTDISPINFOA;
using LPTOOLTIPTEXT = NMTTDISPINFOA*;

// ---------------------------------------------------------------- pager
#define WC_PAGESCROLLER "SysPager"

// Vertical is the zero default here, while a trackbar defaults to horizontal. Test for PGS_HORZ
// instead.
constexpr DWORD PGS_VERT = 0x00000000;
constexpr DWORD PGS_HORZ = 0x00000001;
constexpr DWORD PGS_AUTOSCROLL = 0x00000002;
constexpr DWORD PGS_DRAGNDROP = 0x00000004;

constexpr UINT PGM_FIRST = 0x1400;
constexpr UINT PGM_SETCHILD = PGM_FIRST + 1;
// Makes the pager ask for its child's size again through PGN_CALCSIZE; send it after the child's
// content changes size.
constexpr UINT PGM_RECALCSIZE = PGM_FIRST + 2;
constexpr UINT PGM_FORWARDMOUSE = PGM_FIRST + 3;
constexpr UINT PGM_SETBKCOLOR = PGM_FIRST + 4;
constexpr UINT PGM_GETBKCOLOR = PGM_FIRST + 5;
constexpr UINT PGM_SETBORDER = PGM_FIRST + 6;
constexpr UINT PGM_GETBORDER = PGM_FIRST + 7;
constexpr UINT PGM_SETPOS = PGM_FIRST + 8;
constexpr UINT PGM_GETPOS = PGM_FIRST + 9;
constexpr UINT PGM_SETBUTTONSIZE = PGM_FIRST + 10;
constexpr UINT PGM_GETBUTTONSIZE = PGM_FIRST + 11;
constexpr UINT PGM_GETBUTTONSTATE = PGM_FIRST + 12;

// PGM_GETBUTTONSTATE
constexpr int PGB_TOPORLEFT = 0;
constexpr int PGB_BOTTOMORRIGHT = 1;
// Zero, so test it with ==. The PGF_ prefix covers three unrelated sets: PGF_NORMAL, PGF_CALCWIDTH
// and PGF_SCROLLUP are all 1, and the message or notification tells which set applies.
constexpr DWORD PGF_INVISIBLE = 0;
constexpr DWORD PGF_NORMAL = 1;
constexpr DWORD PGF_GRAYED = 2;
constexpr DWORD PGF_DEPRESSED = 4;
constexpr DWORD PGF_HOT = 8;

constexpr UINT PGN_FIRST = 0u - 900u;
constexpr UINT PGN_SCROLL = PGN_FIRST - 1;
constexpr UINT PGN_CALCSIZE = PGN_FIRST - 2;

// PGN_CALCSIZE: the parent tells the size of the child the pager holds.
constexpr DWORD PGF_CALCWIDTH = 1;
constexpr DWORD PGF_CALCHEIGHT = 2;
struct NMPGCALCSIZE {
    NMHDR hdr;
    // Tells which dimension is wanted: PGF_CALCWIDTH is answered in iWidth, PGF_CALCHEIGHT in
    // iHeight.
    DWORD dwFlag;
    int iWidth;
    int iHeight;
};
using LPNMPGCALCSIZE = NMPGCALCSIZE*;

// PGN_SCROLL: the parent may change iScroll, the pixels one step scrolls.
constexpr int PGF_SCROLLUP = 1;
constexpr int PGF_SCROLLDOWN = 2;
constexpr int PGF_SCROLLLEFT = 4;
constexpr int PGF_SCROLLRIGHT = 8;
struct NMPGSCROLL {
    NMHDR hdr;
    BOOL fwKeys;
    RECT rcParent;
    int iDir;
    int iXpos;
    int iYpos;
    int iScroll;
};
using LPNMPGSCROLL = NMPGSCROLL*;

// ---------------------------------------------------------------- rebar
#define REBARCLASSNAME "ReBarWindow32"

// The rebar's own styles start at 0x100 because the bits below hold the shared CCS_* styles (up to
// CCS_VERT, 0x80), and both go into one style word.
constexpr DWORD RBS_TOOLTIPS = 0x00000100;
constexpr DWORD RBS_VARHEIGHT = 0x00000200;
constexpr DWORD RBS_BANDBORDERS = 0x00000400;
constexpr DWORD RBS_FIXEDORDER = 0x00000800;
constexpr DWORD RBS_REGISTERDROP = 0x00001000;
constexpr DWORD RBS_AUTOSIZE = 0x00002000;
constexpr DWORD RBS_VERTICALGRIPPER = 0x00004000;
constexpr DWORD RBS_DBLCLKTOGGLE = 0x00008000;

constexpr UINT RBBS_BREAK = 0x00000001;
constexpr UINT RBBS_FIXEDSIZE = 0x00000002;
constexpr UINT RBBS_CHILDEDGE = 0x00000004;
constexpr UINT RBBS_HIDDEN = 0x00000008;
constexpr UINT RBBS_NOVERT = 0x00000010;
constexpr UINT RBBS_FIXEDBMP = 0x00000020;
constexpr UINT RBBS_VARIABLEHEIGHT = 0x00000040;
constexpr UINT RBBS_GRIPPERALWAYS = 0x00000080;
constexpr UINT RBBS_NOGRIPPER = 0x00000100;

// Bits of REBARBANDINFO.fMask: they name the fields that are filled in when setting a band, or
// wanted when reading one. RBBIM_CHILD | RBBIM_CHILDSIZE (0x30) covers hwndChild and its size
// fields, and the others are ignored.
constexpr UINT RBBIM_STYLE = 0x00000001;
constexpr UINT RBBIM_COLORS = 0x00000002;
constexpr UINT RBBIM_TEXT = 0x00000004;
constexpr UINT RBBIM_IMAGE = 0x00000008;
constexpr UINT RBBIM_CHILD = 0x00000010;
constexpr UINT RBBIM_CHILDSIZE = 0x00000020;
constexpr UINT RBBIM_SIZE = 0x00000040;
constexpr UINT RBBIM_BACKGROUND = 0x00000080;
constexpr UINT RBBIM_ID = 0x00000100;
constexpr UINT RBBIM_IDEALSIZE = 0x00000200;
constexpr UINT RBBIM_LPARAM = 0x00000400;
constexpr UINT RBBIM_HEADERSIZE = 0x00000800;

struct REBARBANDINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fStyle;
    COLORREF clrFore;
    COLORREF clrBack;
    LPSTR lpText;
    // Needed when reading a band's text: the size of the buffer at lpText, which the caller
    // supplies.
    UINT cch;
    int iImage;
    HWND hwndChild;
    UINT cxMinChild;
    UINT cyMinChild;
    UINT cx;
    HBITMAP hbmBack;
    // Stays with the band while its index shifts as bands are inserted, deleted or dragged.
    // RB_IDTOINDEX turns it into the current index.
    UINT wID;
    UINT cyChild;
    UINT cyMaxChild;
    // The step in which a RBBS_VARIABLEHEIGHT band grows from cyChild to cyMaxChild: with 20, 40
    // and a step of 5 it may be 20, 25, 30, 35 or 40 high.
    UINT cyIntegral;
    UINT cxIdeal;
    LPARAM lParam;
    UINT cxHeader;
};
using REBARBANDINFO = REBARBANDINFOA;
using LPREBARBANDINFO = REBARBANDINFOA*;

constexpr UINT RBIM_IMAGELIST = 0x00000001;
// Carries the image list that the bands' iImage indexes refer to; himl counts when fMask has
// RBIM_IMAGELIST.
struct REBARINFO {
    UINT cbSize;
    UINT fMask;
    HIMAGELIST himl;
};

constexpr UINT RB_INSERTBANDA = WM_USER + 1;
constexpr UINT RB_DELETEBAND = WM_USER + 2;
constexpr UINT RB_GETBARINFO = WM_USER + 3;
constexpr UINT RB_SETBARINFO = WM_USER + 4;
constexpr UINT RB_SETBANDINFOA = WM_USER + 6;
constexpr UINT RB_SETPARENT = WM_USER + 7;
constexpr UINT RB_GETRECT = WM_USER + 9;
constexpr UINT RB_GETBANDCOUNT = WM_USER + 12;
constexpr UINT RB_GETROWCOUNT = WM_USER + 13;
constexpr UINT RB_GETROWHEIGHT = WM_USER + 14;
constexpr UINT RB_IDTOINDEX = WM_USER + 16;
constexpr UINT RB_SETBKCOLOR = WM_USER + 19;
constexpr UINT RB_GETBKCOLOR = WM_USER + 20;
constexpr UINT RB_SETTEXTCOLOR = WM_USER + 21;
constexpr UINT RB_GETTEXTCOLOR = WM_USER + 22;
constexpr UINT RB_SIZETORECT = WM_USER + 23;
constexpr UINT RB_GETBARHEIGHT = WM_USER + 27;
// Far from its counterpart RB_SETBANDINFOA (+ 6): the offsets follow no get/set pairing, so none
// can be worked out from another.
constexpr UINT RB_GETBANDINFOA = WM_USER + 29;
constexpr UINT RB_MINIMIZEBAND = WM_USER + 30;
constexpr UINT RB_MAXIMIZEBAND = WM_USER + 31;
constexpr UINT RB_GETBANDBORDERS = WM_USER + 34;
constexpr UINT RB_SHOWBAND = WM_USER + 35;
constexpr UINT RB_INSERTBAND = RB_INSERTBANDA;
constexpr UINT RB_SETBANDINFO = RB_SETBANDINFOA;
constexpr UINT RB_GETBANDINFO = RB_GETBANDINFOA;

constexpr UINT RBN_FIRST = 0u - 831u;
// Equal to RBN_FIRST itself, -831 or 0xFFFFFCC1 unsigned. It tells the parent to lay out again
// what lies around the bar.
constexpr UINT RBN_HEIGHTCHANGE = RBN_FIRST - 0;
