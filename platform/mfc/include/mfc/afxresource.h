// Where the class library finds resources: the application's module, the
// module set as the resource handle, and the search that CString::LoadString
// and CBitmap::LoadBitmap make through them.
#pragma once

#include "win/windows.h"

// The application's module: the application object's m_hInstance when set,
// else the program.
HINSTANCE AfxGetInstanceHandle();
// The module resources are loaded from first: the one given to
// AfxSetResourceHandle, else the application's module.
HINSTANCE AfxGetResourceHandle();
// Null goes back to the application's module.
void AfxSetResourceHandle(HINSTANCE module);
// The module that holds a resource: the resource handle's module, then the
// application's. Null when neither holds it.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);
