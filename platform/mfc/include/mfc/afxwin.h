// The class library in one include: value types, strings, GDI objects and
// device contexts, windows and the application.
#pragma once

#include "win/windows.h"
#include "mfc/afxtypes.h"
#include "mfc/afxstr.h"
#include "mfc/afxgdi.h"
#include "mfc/afxwnd.h"
#include "mfc/afxmenu.h"
#include "mfc/afxresource.h"
#include "mfc/afxctl_std.h"
#include "mfc/afxdlg.h"
#include "mfc/afxframe.h"
#include "mfc/afxcoll.h"
