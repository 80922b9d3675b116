// What the window manager and GDI ask of each other inside the window system.
// The window manager owns windows, their surfaces and visible regions; GDI
// owns device contexts and everything drawn through them.
#pragma once

#include <vector>

#include "Surface.h"
#include "win/windef.h"

namespace winsys {

// ---- implemented by GDI, called by the window manager ----

// A device context drawing into `surface`, with logical (0,0) at `origin`
// (surface coordinates) and clipped to `visible` (surface coordinates; empty
// means nothing is drawn). `window` is what WindowFromDC answers.
HDC GdiCreateSurfaceDC(Surface* surface, POINT origin, const std::vector<RECT>& visible, HWND window);
// Moves and re-clips a DC made by GdiCreateSurfaceDC (after a window moved).
void GdiUpdateSurfaceDC(HDC dc, Surface* surface, POINT origin, const std::vector<RECT>& visible);
// Deletes a DC made by GdiCreateSurfaceDC.
void GdiDeleteSurfaceDC(HDC dc);

// ---- implemented by the window manager, called by GDI ----

// The surface of the screen (GetDC(NULL), CreateCompatibleDC(NULL),
// GetDeviceCaps of the screen). Never null.
Surface* WinScreenSurface();

// ---- implemented by GDI (regions), called by the window manager ----

// The rectangles making up region `rgn` (they do not overlap); false when
// `rgn` is not a region.
bool GdiGetRegionRects(HRGN rgn, std::vector<RECT>* rects);
// Replaces the contents of region `rgn` with the union of `rects`; false
// when `rgn` is not a region.
bool GdiSetRegionRects(HRGN rgn, const std::vector<RECT>& rects);

}  // namespace winsys

// Where GDI keeps its side: GdiCreateSurfaceDC, GdiUpdateSurfaceDC and
// GdiDeleteSurfaceDC in GdiDc.cpp, GdiGetRegionRects and GdiSetRegionRects in
// Region.cpp. GDI colour fills write 0 in the top (alpha) byte of a pixel,
// as on 32-bit DIB sections of the original platform; source copies carry
// all 32 bits.
