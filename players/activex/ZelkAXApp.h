// The control module's object: the folders it learns at its start, and the
// render engines it registers with the engine then.
#pragma once

#include <string>

#include "com/afxctl.h"

class CZelkAXApp : public COleControlModule {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    // Drive and folder, each ending in a separator: of the program that
    // loaded the control, and of the control's own module (the player folder).
    std::string m_hostFolder;
    std::string m_controlFolder;
};

CZelkAXApp& TheZelkAXApp();
// The control module's handle.
HMODULE ZelkAXModule();
