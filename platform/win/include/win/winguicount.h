// How many drawing objects the process holds, as the original platform's
// GetGuiResources counts them: GR_GDIOBJECTS the pens, brushes, fonts,
// bitmaps, regions, palettes and DCs, GR_USEROBJECTS the icons and cursors.
// A count that returns to where it was shows that whatever ran between let
// go of all it made. The process is always this one.
#pragma once

#include "win/windef.h"

#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1
DWORD GetGuiResources(HANDLE process, DWORD flags);
