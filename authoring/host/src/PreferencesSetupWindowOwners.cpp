// The colour box maker the setup editors register.
#include "host/PreferencesSetupWindowOwners.h"

namespace {

CUIKPrefsColorBoxMaker gColorBoxMaker = nullptr;

}  // namespace

CUIKPrefsColorBoxMaker SetPreferencesColorBoxMaker(CUIKPrefsColorBoxMaker maker) {
    CUIKPrefsColorBoxMaker old = gColorBoxMaker;
    gColorBoxMaker = maker;
    return old;
}

CUIKPrefsColorBoxMaker GetPreferencesColorBoxMaker() { return gColorBoxMaker; }
