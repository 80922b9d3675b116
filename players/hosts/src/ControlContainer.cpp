/*
 * Embeds an in-process COM control as a page would: it loads and registers the control's module,
 * creates the control, gives it a site and parameters, and activates it in a popup window. Embed
 * depends on its order, with the site set before the parameters load and both done before
 * activation. After that, callers drive the control through Call, and the typed wrappers turn a
 * failed call into a plain value. Close takes down what Embed built, and the destructor runs it.
 */
#include "hosts/ControlContainer.h"

#include "ZelkAXIds.h"
#include "com/objbase.h"
#include "sys/module.h"

namespace hosts {

namespace {

// A bare popup has no caption or border, so its client area is the full width by height, the same
// rectangle Embed passes on activation.
HWND ContainerPageWindow(int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ZelkContainerPage";
    RegisterClass(&wc);  // once per process; later registrations fail harmlessly
    return CreateWindowEx(0, "ZelkContainerPage", "Page", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                          nullptr, nullptr);
}

}  // namespace

// Values built here can go straight into Call or Put, which clear their arguments; a caller must
// not clear them again.
VARIANT Text(const std::string& text) { return zcom::MakeString(text.c_str()); }
VARIANT Long(long value) { return zcom::MakeLong(static_cast<LONG>(value)); }
VARIANT Bool(bool value) { return zcom::MakeBool(value ? TRUE : FALSE); }

ControlContainer::ControlContainer(const std::string& modulePath) {
    CoInitialize(nullptr);
    module_ = LoadLibraryA(modulePath.c_str());
    if (!module_) return;
    using RegisterFn = HRESULT (*)();
    // CoCreateInstance in Embed finds the control by its class id, so the module registers itself
    // first. A module without this export leaves E_NOINTERFACE as the result.
    auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(module_, "DllRegisterServer"));
    registerResult_ = reg ? reg() : E_NOINTERFACE;
}

ControlContainer::~ControlContainer() {
    Close();
    // The module stays loaded: the engine it started keeps threads and
    // handlers of its own until the process ends.
}

// Each step that fails returns at once and leaves what it already acquired in the members, where
// Close releases it. After such a failure another Embed answers E_UNEXPECTED until Close has run.
HRESULT ControlContainer::Embed(const std::string& pageUrl, const std::map<std::string, std::string>& parameters,
                                int width, int height, const std::function<void(ControlContainer&)>& beforeActivation) {
    if (control_) return E_UNEXPECTED;
    HRESULT r = CoCreateInstance(zelkax::kControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                 reinterpret_cast<void**>(&control_));
    if (FAILED(r)) return r;
    r = control_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object_));
    if (FAILED(r)) return r;
    site_ = new zcom::CPageSite(pageUrl);
    // The control asks for its site first (miscellaneous status).
    if (FAILED(r = object_->SetClientSite(site_))) return r;
    IPersistPropertyBag* persist = nullptr;
    // A control without this interface is still embedded, just without its parameters.
    if (SUCCEEDED(control_->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)))) {
        auto* bag = new zcom::CParameterBag();
        for (const auto& [name, value] : parameters) bag->Set(name, value);
        persist->InitNew();
        r = persist->Load(bag, nullptr);
        bag->Release();
        persist->Release();
        if (FAILED(r)) return r;
    }
    // The hook sees a control with its parameters loaded but not yet active; window_ is still
    // null, so PlayerWindow() answers null here.
    if (beforeActivation) beforeActivation(*this);
    window_ = ContainerPageWindow(width, height);
    RECT rect{0, 0, width, height};
    return object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, window_, &rect);
}

// The control is closed and loses its site while references to both are still held, and the page
// window goes last because the control's window is its child. Each pointer is nulled, so a second
// call does nothing.
void ControlContainer::Close() {
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
        object_->Release();
        object_ = nullptr;
    }
    if (control_) {
        control_->Release();
        control_ = nullptr;
    }
    if (site_) {
        site_->Release();
        site_ = nullptr;
    }
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

HWND ControlContainer::PlayerWindow() const { return window_ ? GetWindow(window_, GW_CHILD) : nullptr; }

HRESULT ControlContainer::Call(DISPID id, std::vector<VARIANT> args, VARIANT* result, WORD flags) {
    if (!control_) return E_UNEXPECTED;
    // IDispatch takes arguments last first: (a, b) travels as b, a. These are shallow copies, so
    // only `args` is cleared below and each string is freed once.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must pass its value as the argument named DISPID_PROPERTYPUT; a method call
    // names none.
    DISPPARAMS p{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr, static_cast<UINT>(reversed.size()),
                 flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    VARIANT ignored;
    VariantInit(&ignored);
    if (result) VariantInit(result);
    const HRESULT r = control_->Invoke(id, GUID_NULL, 0x409, flags, &p, result ? result : &ignored, nullptr, nullptr);
    VariantClear(&ignored);
    for (VARIANT& v : args) VariantClear(&v);
    return r;
}

// Answers -1 both for a failed call and for a result that is not VT_I4, so a control's own -1
// looks the same as a failure.
long ControlContainer::CallLong(DISPID id, std::vector<VARIANT> args) {
    VARIANT r;
    if (FAILED(Call(id, std::move(args), &r))) return -1;
    const long value = r.vt == VT_I4 ? r.lVal : -1;
    VariantClear(&r);
    return value;
}

bool ControlContainer::CallBool(DISPID id, std::vector<VARIANT> args) {
    VARIANT r;
    if (FAILED(Call(id, std::move(args), &r))) return false;
    // COM's true is -1 rather than 1, hence the test against zero.
    const bool value = r.vt == VT_BOOL && r.boolVal != 0;
    VariantClear(&r);
    return value;
}

std::string ControlContainer::CallText(DISPID id, std::vector<VARIANT> args) {
    VARIANT r;
    if (FAILED(Call(id, std::move(args), &r))) return {};
    std::string value = r.vt == VT_BSTR ? zcom::BstrText(r.bstrVal) : std::string();
    VariantClear(&r);
    return value;
}

HRESULT ControlContainer::Put(DISPID id, VARIANT value) { return Call(id, {value}, nullptr, DISPATCH_PROPERTYPUT); }

}  // namespace hosts
