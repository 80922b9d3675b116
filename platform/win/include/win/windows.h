// Everything of the window system in one include: basic types, the window
// manager and GDI.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"
#if __has_include("win/wingdi.h")
#include "win/wingdi.h"
#endif
// Standard controls (button, static, edit, list box, combo box) and scroll
// bars, each family in its own header.
#if __has_include("win/winctrl.h")
#include "win/winctrl.h"
#endif
#include "win/winscroll.h"
#if __has_include("win/winclip.h")
#include "win/winclip.h"
#endif
#if __has_include("win/winmenu.h")
#include "win/winmenu.h"
#endif
#if __has_include("win/winmodal.h")
#include "win/winmodal.h"
#endif
#if __has_include("win/windlg.h")
#include "win/windlg.h"
#endif
// The common dialogs (open, save, print set-up).
#if __has_include("win/commdlg.h")
#include "win/commdlg.h"
#endif
#include "win/winres.h"
#if __has_include("win/shellapi.h")
#include "win/shellapi.h"
#endif
