// Timers of the bar controls. A WM_TIMER with one of these ids, sent or
// posted to the control, is one tick of that delay (how tests drive them
// without waiting).
#pragma once

#include "win/windows.h"

namespace winsys {

// Trackbar, up-down and pager: a held press repeats.
constexpr UINT_PTR kTrackRepeatTimer = 0x5101;
constexpr UINT_PTR kUpDownRepeatTimer = 0x5201;
constexpr UINT_PTR kPagerRepeatTimer = 0x5401;  // the pager's held button
constexpr UINT kBarFirstDelay = 400;            // ms before the first repeat
constexpr UINT kBarRepeatDelay = 100;           // ms between repeats (up-down acceleration counts these)

// Tooltips: the wait before showing, the wait before hiding again, and the
// pause between the mouse coming to rest and the tip showing for another tool.
constexpr UINT_PTR kTipShowTimer = 0x5301;
constexpr UINT_PTR kTipPopTimer = 0x5302;
constexpr UINT_PTR kTipReshowTimer = 0x5303;
// A window that only its subclassing shows to the tooltip (TTF_SUBCLASS) says
// nothing when the mouse leaves it: while such a tool is under the mouse,
// this tick looks where the mouse is.
constexpr UINT_PTR kTipCheckTimer = 0x5304;
constexpr UINT kTipCheckDelay = 100;

}  // namespace winsys
