// The host in use and the default one.
#include "host/Host.h"

CUIKHost::~CUIKHost() = default;

namespace {

// Without an application every question gets the interface's answer.
class CUIKNoHost final : public CUIKHost {};

CUIKNoHost gNoHost;
CUIKHost* gHost = nullptr;

}  // namespace

CUIKHost* GetHost() { return gHost ? gHost : &gNoHost; }

CUIKHost* SetHost(CUIKHost* host) {
    CUIKHost* previous = gHost;
    gHost = host;
    return previous;
}
