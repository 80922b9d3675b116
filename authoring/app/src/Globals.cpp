// The application's exported globals, defined in one place so that they are
// constructed in this order (and destroyed in the reverse one): the
// application object first, whose constructor makes the main window object
// (registered with the UI object manager, which the framework's library
// constructs before any of these), then the MFC application.
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"

CUIKApp theCUIKApp;
CUIKWinApp theApp;
