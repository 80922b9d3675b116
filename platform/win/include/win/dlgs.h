// The ids of the controls of the common dialogs, for hooks and for the
// child templates that extend the dialogs (kept apart from commdlg.h, as
// their short names would crowd every file that includes the window system).
#pragma once

// The controls of the file dialog, for hooks and child templates.
constexpr int stc32 = 0x045F;    // in a child template: where the standard controls go
constexpr int lst1 = 0x0460;     // the list of folders and files
constexpr int cmb1 = 0x0470;     // the type of files shown
constexpr int cmb2 = 0x0471;     // the folder shown and its parents
constexpr int edt1 = 0x0480;     // the file name
constexpr int chx1 = 0x0410;     // "Open as read-only"
constexpr int pshHelp = 0x040E;  // "Help"
constexpr int stc2 = 0x0441;     // "Files of type:"
constexpr int stc3 = 0x0442;     // "File name:"
constexpr int stc4 = 0x0443;     // "Look in:"
constexpr int psh1 = 0x0400;     // "Up": the parent folder

// The controls of the print dialogs.
constexpr int cmb4 = 0x0473;  // the printer
constexpr int cmb5 = 0x0474;  // the paper size (print set-up)
constexpr int cmb6 = 0x0475;  // the print quality
constexpr int rad1 = 0x0420;  // "Portrait"; in the print dialog "All" pages
constexpr int rad2 = 0x0421;  // "Landscape"; in the print dialog "Selection"
constexpr int rad3 = 0x0422;  // in the print dialog: "Pages" from edt1 to edt2
constexpr int edt2 = 0x0481;
constexpr int edt3 = 0x0482;  // copies
constexpr int chx2 = 0x0411;  // "Collate copies"
