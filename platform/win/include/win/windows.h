// Everything of the window system in one include: basic types, the window
// manager and GDI.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"
#if __has_include("win/wingdi.h")
#include "win/wingdi.h"
#endif
