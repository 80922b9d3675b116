// The framework's window messages: what its windows and controls send each
// other and their parents (wParam is the sender's control id unless said).
#pragma once

#include "win/windows.h"

constexpr UINT CUIKWM_DBLCLK = 1125;          // a tab button was double-clicked
constexpr UINT CUIKWM_BEGINDRAG = 1129;       // a drag starts from a tab button
constexpr UINT CUIKWM_CLICK = 1130;           // a left-button release; passed up to the parents
constexpr UINT CUIKWM_DELETEKEY = 1133;       // Delete pressed in a button
constexpr UINT CUIKWM_ACTIVATE = 1134;        // activation request
constexpr UINT CUIKWM_DEACTIVATE = 1135;      // the receiver loses the active state
constexpr UINT CUIKWM_CTLCOLOR = 1137;        // colour request: wParam a CDC*, lParam the CTLCOLOR type
constexpr UINT CUIKWM_VALIDATE = 1139;        // editing finished (Enter, Tab, focus loss)
constexpr UINT CUIKWM_DESTROY = 1140;         // a detached window destroys and deletes itself
constexpr UINT CUIKWM_CUSTOMDRAW = 1141;      // NM_CUSTOMDRAW handed back to its sender (lParam the record)
constexpr UINT CUIKWM_TABNEXT = 1144;         // Tab: lParam the sending control's window object
constexpr UINT CUIKWM_TABPREV = 1145;         // Shift+Tab; to a control: lParam 1 takes the focus
constexpr UINT CUIKWM_ESCAPE = 1146;          // Escape in a combo box's edit field
constexpr UINT CUIKWM_CHANGED = 1148;         // sent back to a control that scrolled or notified 0..8
constexpr UINT CUIKWM_SLIDERCHANGED = 1149;   // lParam the slider's wrapper
constexpr UINT CUIKWM_TEXTCHANGED = 1150;     // wParam the edit's wrapper, lParam the edit window object
constexpr UINT CUIKWM_OBJECTATCURSOR = 1231;  // which engine object lies under a point

// The control id of every child framework window.
constexpr UINT kUIKWindowControlId = 0xC0000049;
