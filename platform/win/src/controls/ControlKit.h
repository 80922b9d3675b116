// What every built-in control shares: its state object kept with the window,
// the messages it sends its parent, and the colours it asks the parent for.
#pragma once

#include <memory>

#include "win/windows.h"

namespace winsys::ctl {

// A control keeps one C++ state object per window, outside the window's
// extra bytes, so that applications that subclass the control keep every
// GWL_* slot they expect. The window system deletes it after WM_NCDESTROY.
void SetControlState(HWND hwnd, void* state, void (*destroy)(void*));
void* GetControlState(HWND hwnd);

template <class T>
T* State(HWND hwnd) {
    return static_cast<T*>(GetControlState(hwnd));
}

// Makes the state of a control on WM_NCCREATE (or at first use).
template <class T, class... Args>
T* CreateState(HWND hwnd, Args&&... args) {
    auto* s = new T(std::forward<Args>(args)...);
    SetControlState(hwnd, s, [](void* p) { delete static_cast<T*>(p); });
    return s;
}

// The window's style bits (GWL_STYLE).
inline DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The id a combo box gives the edit field it makes for itself.
constexpr int kEditId = 1001;

// The window that hears a control's notifications: its parent, or its owner
// for a popup control.
HWND NotifyTarget(HWND ctl);

// WM_COMMAND with the control's id and `code` in the high word.
LRESULT NotifyCommand(HWND ctl, WORD code);

// WM_NOTIFY: fills the header's window, id and code, then sends it.
LRESULT NotifyParent(HWND ctl, NMHDR* hdr, UINT code);

// Asks the notify target for the brush (and text and back colours set into
// `dc`) with the WM_CTLCOLOR* message `msg`; falls back to the default the
// window system gives that message (DefWindowProc's answer).
HBRUSH ControlColor(HWND ctl, HDC dc, UINT msg);

// The font a control draws with: the one given by WM_SETFONT, else the
// system's default GUI font.
HFONT ControlFont(HFONT chosen);

}  // namespace winsys::ctl
