#include "paramui/Module.h"

#include "mfc/afxresource.h"
#include "sys/module.h"

namespace paramui {

namespace {
const char kAnchor = 0;  // an address inside this module
}  // namespace

HINSTANCE Module() {
    static HINSTANCE module = zsys::ModuleFromAddress(&kAnchor);
    return module;
}

ModuleState::ModuleState() : previous_(AfxGetResourceHandle()), wasDefault_(previous_ == AfxGetInstanceHandle()) {
    AfxSetResourceHandle(Module());
}

ModuleState::~ModuleState() {
    // A caller that had no resource module of its own gets none back, so
    // that it keeps following its application's module.
    AfxSetResourceHandle(wasDefault_ ? nullptr : previous_);
}

}  // namespace paramui
