// A container as a page embeds the ActiveX player control: it registers
// the control module (as its installer would), makes the control through
// the registry, gives it a client site answering the page's address and the
// object tag's parameters, activates it in a window of the page and calls
// its dispatch interface.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/hostsite.h"
#include "com/oleauto.h"
#include "com/oleidl.h"
#include "win/windows.h"

namespace hosts {

class ControlContainer {
public:
    // Loads the module and runs its DllRegisterServer; `registerResult`
    // tells how that went.
    explicit ControlContainer(const std::string& modulePath);
    ~ControlContainer();
    ControlContainer(const ControlContainer&) = delete;
    ControlContainer& operator=(const ControlContainer&) = delete;

    HRESULT RegisterResult() const { return registerResult_; }
    HMODULE Module() const { return module_; }

    // Makes the control (through the registry), sets its client site for
    // `pageUrl` ("" for a container that is no page), loads the parameters
    // and activates it in a page window of the size given. A page's script
    // may reach the control before it is activated: `beforeActivation`
    // runs then.
    HRESULT Embed(const std::string& pageUrl, const std::map<std::string, std::string>& parameters, int width,
                  int height, const std::function<void(ControlContainer&)>& beforeActivation = {});
    // Closes the control and lets it go (also done by the destructor).
    void Close();

    IDispatch* Control() const { return control_; }
    HWND Window() const { return window_; }
    // The control's window in the page, or null.
    HWND PlayerWindow() const;

    // A call through IDispatch::Invoke (arguments in declaration order);
    // the result (cleared by the caller) and the call's HRESULT.
    HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result, WORD flags = DISPATCH_METHOD);
    long CallLong(DISPID id, std::vector<VARIANT> args = {});
    bool CallBool(DISPID id, std::vector<VARIANT> args = {});
    std::string CallText(DISPID id, std::vector<VARIANT> args = {});
    HRESULT Put(DISPID id, VARIANT value);

private:
    HMODULE module_ = nullptr;
    HRESULT registerResult_ = E_FAIL;
    HWND window_ = nullptr;
    zcom::CPageSite* site_ = nullptr;
    IDispatch* control_ = nullptr;
    IOleObject* object_ = nullptr;
};

// A VARIANT holding a text, a long or a BOOL.
VARIANT Text(const std::string& text);
VARIANT Long(long value);
VARIANT Bool(bool value);

}  // namespace hosts
