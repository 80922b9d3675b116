// The class library's common-control classes, each family in its own header.
#pragma once

#include "mfc/afxwin.h"
#include "win/commctrl.h"
#include "mfc/afxctl_bars.h"
#include "mfc/afxctl_list.h"
#include "mfc/afxctl_tree.h"
