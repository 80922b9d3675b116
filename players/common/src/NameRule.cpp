// The names a composition gives its textures, movies and sounds, resolved
// for the engine by the page's origin rule.
#include <algorithm>

#include "Qz2/QzEngine.h"
#include "net/urlmon.h"
#include "player/OriginRule.h"
#include "player/PlayerCore.h"
#include "sys/debugout.h"

void CPlayerCore::SetNameRule(const std::string& page, const std::string& base) {
    std::lock_guard<std::mutex> g(m_ruleLock);
    m_rulePage = page;
    m_ruleBase = base;
    m_ruleAnswers.clear();
    const bool resolving = !page.empty();
    // The engine never calls the resolver while it holds its own lock, so
    // taking it under this one cannot turn the other way round.
    if (resolving)
        QzSetNameResolver(&CPlayerCore::ResolveEngineName, this);
    else if (m_resolving)
        QzSetNameResolver(nullptr, nullptr);
    m_resolving = resolving;
}

int CPlayerCore::ResolveEngineName(void* core, const char* name, char* out, int outSize) {
    const std::string file = static_cast<CPlayerCore*>(core)->ResolveName(name ? name : "");
    if (file.empty() || file.size() + 1 > static_cast<std::size_t>(outSize)) return 0;
    file.copy(out, file.size());
    out[file.size()] = 0;
    return 1;
}

// Tells the core when a name's download starts and ends, so that the
// render thread's stop can abort it.
class CPlayerCore::NameDownload final : public IBindStatusCallback {
public:
    explicit NameDownload(CPlayerCore* core) : core_(core) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IBindStatusCallback) {
            *object = static_cast<IBindStatusCallback*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }  // lives on the resolving thread's stack
    ULONG Release() override { return 1; }
    HRESULT OnStartBinding(DWORD, IBinding* binding) override {
        binding_ = binding;
        if (binding) core_->NameDownloadStarted(binding);
        return S_OK;
    }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
    HRESULT OnStopBinding(HRESULT, LPCWSTR) override {
        if (binding_) core_->NameDownloadEnded(binding_);
        binding_ = nullptr;
        return S_OK;
    }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    CPlayerCore* core_;
    IBinding* binding_ = nullptr;
};

void CPlayerCore::NameDownloadStarted(IBinding* binding) {
    std::lock_guard<std::mutex> g(m_downloadLock);
    // One that starts while the stop waits is over before it begins.
    if (m_abortingNames) binding->Abort();
    binding->AddRef();
    m_nameDownloads.push_back(binding);
}

void CPlayerCore::NameDownloadEnded(IBinding* binding) {
    std::lock_guard<std::mutex> g(m_downloadLock);
    const auto it = std::find(m_nameDownloads.begin(), m_nameDownloads.end(), binding);
    if (it == m_nameDownloads.end()) return;
    m_nameDownloads.erase(it);
    binding->Release();
}

void CPlayerCore::AbortNameDownloads(bool aborting) {
    std::lock_guard<std::mutex> g(m_downloadLock);
    m_abortingNames = aborting;
    if (aborting)
        for (IBinding* binding : m_nameDownloads) binding->Abort();
}

std::string CPlayerCore::ResolveName(const std::string& name) {
    std::string page, base;
    {
        std::lock_guard<std::mutex> g(m_ruleLock);
        // The engine may look up again what it was given (a movie's name
        // passes twice): the answer is not a name of the composition's.
        if (m_ruleAnswers.count(name)) return name;
        page = m_rulePage;
        base = m_ruleBase;
    }
    const player::Resolved r = player::Resolve(name, page, base);
    std::string file = r.address, why = r.refusal.empty() ? std::string() : "\"" + name + "\" " + r.refusal;
    if (r.Allowed() && znet::HasScheme(file.c_str())) {
        char cache[260] = {};
        const znet::AddressCheck check = [&page](const znet::Url& a) { return player::NetworkRefusal(a, page); };
        NameDownload download(this);
        const HRESULT hr = znet::DownloadToCache(file.c_str(), cache, sizeof cache, &download, check, &why);
        file = hr == S_OK ? cache : std::string();
        if (hr != S_OK && why.empty()) why = "\"" + name + "\" could not be downloaded";
    }
    if (!why.empty()) {
        OutputDebugStringA(
            (std::string(m_settings.name) + ": refused: the file " + why + ", which the composition names\n").c_str());
        return {};
    }
    std::lock_guard<std::mutex> g(m_ruleLock);
    m_ruleAnswers.insert(file);
    return file;
}
