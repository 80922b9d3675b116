// The class library's common-control classes, each family in its own header.
#pragma once

#include "mfc/afxwin.h"
#include "win/commctrl.h"
#if __has_include("mfc/afxctl_bars.h")
#include "mfc/afxctl_bars.h"
#endif
#if __has_include("mfc/afxctl_list.h")
#include "mfc/afxctl_list.h"
#endif
#if __has_include("mfc/afxctl_tree.h")
#include "mfc/afxctl_tree.h"
#endif
