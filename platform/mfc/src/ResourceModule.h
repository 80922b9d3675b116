// Where the class library loads an application's resources from.
#pragma once

#include "mfc/afxwnd.h"

// The running application's module; none before the application object exists.
inline HINSTANCE ResourceModule() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}
