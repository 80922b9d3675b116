// What a page gives the controls it embeds: a client site whose container
// is the page document (answering the page's address), and the bag of the
// object tag's parameters. Hosts and tests embed controls through them.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "com/mshtml.h"
#include "com/oleidl.h"

namespace zcom {

// The client site, the container and the document at once. Made with one
// reference.
class CPageSite final : public IOleClientSite, public IOleContainer, public IHTMLDocument2 {
public:
    // An empty address makes a container that is no page document (a
    // container other than a browser): it does not answer IHTMLDocument2.
    explicit CPageSite(const std::string& pageUrl);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    // IOleClientSite
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT GetContainer(IOleContainer** container) override;
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleContainer
    HRESULT ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT EnumObjects(DWORD, IEnumUnknown**) override { return E_NOTIMPL; }
    HRESULT LockContainer(BOOL) override { return S_OK; }
    // IDispatch of the document: no members besides get_URL.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    // IHTMLDocument2
    HRESULT get_URL(BSTR* url) override;

    const std::string& PageUrl() const { return url_; }

private:
    ~CPageSite() = default;
    std::string url_;
    std::atomic<ULONG> refs_{1};
};

// The parameters of an object tag: names compare without regard to case,
// values are text (a Read asking for another type converts).
class CParameterBag final : public IPropertyBag {
public:
    CParameterBag() = default;
    void Set(const std::string& name, const std::string& value);
    bool Has(const std::string& name) const;
    std::string Get(const std::string& name) const;
    int ReadCount(const std::string& name) const;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

private:
    ~CParameterBag() = default;
    static std::string Key(const std::string& name);
    std::map<std::string, std::pair<std::string, std::string>> values_;  // key -> (name, value)
    mutable std::map<std::string, int> reads_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace zcom
