/*
 * Gives an embedded object a host to talk to and named parameters to load. CPageSite is client
 * site, container and HTML document in one object, so a control that goes from its site to the
 * container and asks for the document reaches the page's URL. CParameterBag keeps text values
 * under lower-case names and converts them to the type a reader asks for. Both delete themselves
 * at the last Release, so they must be created with new.
 */
#include <cctype>

#include "com/hostsite.h"
#include "com/qitab.h"

namespace zcom {

CPageSite::CPageSite(const std::string& pageUrl) : url_(pageUrl) {}

ULONG CPageSite::Release() {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
}

HRESULT CPageSite::QueryInterface(REFIID riid, void** object) {
    static const QITAB site[] = {QITABENT(CPageSite, IOleClientSite),
                                 QITABENT(CPageSite, IOleContainer),
                                 QITABENTMULTI(CPageSite, IParseDisplayName, IOleContainer),
                                 QITABENT(CPageSite, IHTMLDocument2),
                                 QITABENTMULTI(CPageSite, IDispatch, IHTMLDocument2),
                                 {}};
    // A site without a URL does not offer the document interfaces. Both tables begin with
    // IOleClientSite, which keeps the identity pointer the same.
    static const QITAB plain[] = {QITABENT(CPageSite, IOleClientSite),
                                  QITABENT(CPageSite, IOleContainer),
                                  QITABENTMULTI(CPageSite, IParseDisplayName, IOleContainer),
                                  {}};
    return QISearch(this, url_.empty() ? plain : site, riid, object);
}

HRESULT CPageSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT CPageSite::GetContainer(IOleContainer** container) {
    if (!container) return E_POINTER;
    *container = static_cast<IOleContainer*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
}

HRESULT CPageSite::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CPageSite::get_URL(BSTR* url) {
    if (!url) return E_POINTER;
    *url = AllocString(url_.c_str());
    return S_OK;
}

// ---------------------------------------------------------------- the bag

std::string CParameterBag::Key(const std::string& name) {
    // Lower-casing makes lookups ignore case: "Width" and "WIDTH" share one entry, and the later
    // Set replaces both value and spelling.
    std::string k = name;
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

void CParameterBag::Set(const std::string& name, const std::string& value) { values_[Key(name)] = {name, value}; }
bool CParameterBag::Has(const std::string& name) const { return values_.count(Key(name)) != 0; }
std::string CParameterBag::Get(const std::string& name) const {
    auto it = values_.find(Key(name));
    return it == values_.end() ? std::string() : it->second.second;
}
int CParameterBag::ReadCount(const std::string& name) const {
    auto it = reads_.find(Key(name));
    return it == reads_.end() ? 0 : it->second;
}

ULONG CParameterBag::Release() {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
}

HRESULT CParameterBag::QueryInterface(REFIID riid, void** object) {
    static const QITAB table[] = {QITABENT(CParameterBag, IPropertyBag), {}};
    return QISearch(this, table, riid, object);
}

HRESULT CParameterBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (!name || !value) return E_POINTER;
    const std::string key = Key(Narrow(name));
    // Counted before the lookup, so ReadCount also covers names the bag does not have.
    ++reads_[key];
    auto it = values_.find(key);
    if (it == values_.end()) return E_INVALIDARG;
    // On entry `vt` states the type wanted, so the caller must initialise the VARIANT. With the
    // text "120", VT_I4 asks for the number 120, while VT_EMPTY takes the string as it is.
    const VARTYPE wanted = value->vt;
    VARIANT text = MakeString(it->second.second.c_str());
    HRESULT hr = S_OK;
    if (wanted == VT_EMPTY || wanted == VT_BSTR) {
        // Frees the caller's old string before `value` takes over the new one.
        VariantClear(value);
        *value = text;
    } else {
        hr = VariantChangeType(value, &text, 0, wanted);
        VariantClear(&text);
    }
    return hr;
}

HRESULT CParameterBag::Write(LPCOLESTR name, VARIANT* value) {
    if (!name || !value) return E_POINTER;
    VARIANT text;
    VariantInit(&text);
    // Converts into a temporary, so the caller's value stays as it is and a failed conversion
    // stores nothing.
    HRESULT hr = VariantChangeType(&text, value, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    Set(Narrow(name), BstrText(text.bstrVal));
    VariantClear(&text);
    return S_OK;
}

}  // namespace zcom
