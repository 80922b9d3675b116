// Everything of the window system in one include: basic types, the window
// manager and GDI.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"
#include "win/wingdi.h"
// Standard controls (button, static, edit, list box, combo box) and scroll
// bars, each family in its own header.
#include "win/winctrl.h"
#include "win/winscroll.h"
#include "win/winclip.h"
#include "win/winmenu.h"
#include "win/winmodal.h"
#include "win/windlg.h"
// The common dialogs (open, save, print set-up).
#include "win/commdlg.h"
#include "win/winres.h"
#include "win/shellapi.h"
