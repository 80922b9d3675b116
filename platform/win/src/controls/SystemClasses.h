// Window classes that the window system provides to every module ("Button",
// "Edit", "SysListView32", ...). Each control's source registers its class
// with one static `SystemClassRegistrar`, so that adding a control touches no
// other file; the classes join the class table the first time a class is
// looked up.
#pragma once

#include "win/windows.h"

namespace winsys {

struct SystemClassDef {
    const char* name;
    WNDPROC proc;
    UINT style;         // class style (CS_DBLCLKS, CS_PARENTDC, ...)
    int cbWndExtra;     // per-window bytes beyond the control's own state slot
    LPCSTR cursor;      // an IDC_* name, or null for none
    HBRUSH background;  // a brush or (HBRUSH)(COLOR_xxx + 1), or null
};

struct SystemClassRegistrar {
    explicit SystemClassRegistrar(const SystemClassDef& def);
};

// Registers every pending system class; cheap after the first call.
void EnsureSystemClasses();
// Adds one system class to the class table (WindowClass.cpp); called with
// the tree lock held.
void RegisterSystemClassNow(const SystemClassDef& def);

}  // namespace winsys
