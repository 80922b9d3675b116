// The class library in one include: value types, strings, GDI objects and
// device contexts, windows and the application.
#pragma once

#include "win/windows.h"
#if __has_include("mfc/afxtypes.h")
#include "mfc/afxtypes.h"
#endif
#if __has_include("mfc/afxstr.h")
#include "mfc/afxstr.h"
#endif
#if __has_include("mfc/afxgdi.h")
#include "mfc/afxgdi.h"
#endif
#if __has_include("mfc/afxwnd.h")
#include "mfc/afxwnd.h"
#endif
#if __has_include("mfc/afxmenu.h")
#include "mfc/afxmenu.h"
#endif
#if __has_include("mfc/afxresource.h")
#include "mfc/afxresource.h"
#endif
#if __has_include("mfc/afxctl_std.h")
#include "mfc/afxctl_std.h"
#endif
#if __has_include("mfc/afxdlg.h")
#include "mfc/afxdlg.h"
#endif
#if __has_include("mfc/afxframe.h")
#include "mfc/afxframe.h"
#endif
#include "mfc/afxcoll.h"
