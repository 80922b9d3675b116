// The installed setup and behavior services.
#include "host/SetupHostServices.h"

namespace {

// Keeps one installed setup service and one behavior service, null until set. Each setter returns
// the pointer it replaces, so a caller can put it back. Nothing is deleted here: the installer
// keeps ownership and must uninstall a service before destroying it.
CUIKSetupHostServices* gSetupServices = nullptr;
CUIKBehaviorHostServices* gBehaviorServices = nullptr;

}  // namespace

CUIKSetupHostServices* SetSetupHostServices(CUIKSetupHostServices* services) {
    CUIKSetupHostServices* previous = gSetupServices;
    gSetupServices = services;
    return previous;
}

CUIKSetupHostServices* GetSetupHostServices() { return gSetupServices; }

CUIKBehaviorHostServices* SetBehaviorHostServices(CUIKBehaviorHostServices* services) {
    CUIKBehaviorHostServices* previous = gBehaviorServices;
    gBehaviorServices = services;
    return previous;
}

CUIKBehaviorHostServices* GetBehaviorHostServices() { return gBehaviorServices; }
