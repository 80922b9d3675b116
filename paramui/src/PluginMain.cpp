// The plug-in's start: its static objects, made while the engine loads the
// library. Registering the manager here is what makes the engine keep the
// library (it keeps a manager library only when the manager count grew
// while it loaded).
#include "Qz2/QzManager.h"
#include "mfc/afxwin.h"
#include "paramui/InterfaceManager.h"
#include "paramui/Module.h"

namespace {

// The library's application object; the host's stays the process's one.
class PanelApp : public CWinApp {
public:
    PanelApp() : CWinApp(LibraryApp{}, "Qz2UI") { m_hInstance = paramui::Module(); }
};

PanelApp thePanelApp;

// The manager leaves the engine's list with the library's static objects,
// at the process's end or when the library is unloaded: the engine's own
// managers, destroyed later, walk that list as they leave it.
struct Registration {
    InterfaceManager manager;
    Registration() { QzRegisterNewManager(&manager); }
    ~Registration() { QzUnRegisterManager(&manager); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
};

Registration theRegistration;

}  // namespace
