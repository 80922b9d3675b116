/*
 * Plays the browser's side of the NPAPI: it exchanges function tables with a plug-in module,
 * creates an instance in a page window and streams a composition to it. A download runs on its own
 * thread, which only queues events under lock_ and blocks while a redirect waits for its answer.
 * Pump takes the queue on the UI thread and turns each event into plug-in calls, so the owner must
 * keep calling Pump while an address is streaming. The plug-in's calls back arrive in static
 * functions that find the object through the instance's ndata.
 */
#include "hosts/PluginBrowser.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "com/qitab.h"
#include "net/urlmon.h"
#include "sys/files.h"
#include "sys/module.h"

namespace hosts {

namespace {

// The scheme is compared without regard to case, so "FILE:" counts as local too.
bool IsLocal(const std::string& url) {
    return !znet::HasScheme(url.c_str()) || (url.size() >= 5 && strncasecmp(url.c_str(), "file:", 5) == 0);
}

HWND PageWindow(int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ZelkBrowserPage";
    RegisterClass(&wc);  // once per process; later registrations fail harmlessly
    RECT r{0, 0, width, height};
    // Grows the rectangle by whatever frame the style has, so that the client area keeps the
    // requested size.
    AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    return CreateWindowEx(0, "ZelkBrowserPage", "Page", WS_POPUP | WS_VISIBLE, 0, 0, r.right - r.left, r.bottom - r.top,
                          nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// The transfer's callback: it queues what the transfer tells for the UI
// thread.
class PluginBrowser::Callback final : public IBindStatusCallback {
public:
    // The pointer stays valid because the browser's destructor joins the transfer thread, on whose
    // stack this object lives, before any member goes.
    explicit Callback(PluginBrowser* browser) : browser_(browser) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        static const QITAB table[] = {QITABENT(Callback, IBindStatusCallback), {}};
        return QISearch(this, table, riid, object);
    }
    ULONG AddRef() override { return 2; }  // lives on the transfer thread's stack
    ULONG Release() override { return 1; }
    HRESULT OnStartBinding(DWORD, IBinding* binding) override {
        if (!binding) return S_OK;
        // The lock closes the race with StopAsking: either that call finds the binding stored and
        // aborts it, or it set closing_ first and the abort happens here.
        std::lock_guard<std::mutex> g(browser_->lock_);
        // A page that closes ends its transfers, even one started as it closed.
        if (browser_->closing_) binding->Abort();
        // This reference keeps the binding alive for an Abort from the UI thread until
        // OnStopBinding gives it up.
        binding->AddRef();
        browser_->transferBinding_ = binding;
        return S_OK;
    }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    // Only the numbers are queued, since the plug-in may not be called on this thread; Pump hands
    // them to Deliver.
    HRESULT OnProgress(ULONG progress, ULONG max, ULONG, LPCWSTR) override {
        std::lock_guard<std::mutex> g(browser_->lock_);
        browser_->events_.push_back(Event{Event::Progress, progress, max, S_OK, {}});
        return S_OK;
    }
    // The pointer is cleared under the lock, so StopAsking cannot abort a binding already
    // released. The result is not kept here because the Done event carries the download's own.
    HRESULT OnStopBinding(HRESULT, LPCWSTR) override {
        std::lock_guard<std::mutex> g(browser_->lock_);
        if (browser_->transferBinding_) browser_->transferBinding_->Release();
        browser_->transferBinding_ = nullptr;
        return S_OK;
    }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    PluginBrowser* browser_;
};

PluginBrowser::PluginBrowser(const std::string& modulePath, const Options& options) : options_(options) {
    // The plug-in's calls back carry only the instance, so this has to be set before the plug-in
    // is first called.
    instance_.ndata = this;
    browser_.size = sizeof browser_;
    browser_.version = options.version;
    browser_.geturl = &GetUrl;
    browser_.status = &Status;
    browser_.uagent = &UserAgent;
    browser_.memalloc = &MemAlloc;
    browser_.memfree = &MemFree;
    browser_.getvalue = &GetValue;
    browser_.urlredirectresponse = &RedirectResponse;
    // By NPAPI convention the size tells the module how much of the table it may fill in.
    plugin_.size = sizeof plugin_;
    module_ = LoadLibraryA(modulePath.c_str());
    if (!module_) return;
    auto entryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(GetProcAddress(module_, "NP_GetEntryPoints"));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(GetProcAddress(module_, "NP_Initialize"));
    shutdown_ = reinterpret_cast<NP_ShutdownFunc>(GetProcAddress(module_, "NP_Shutdown"));
    if (!entryPoints || !initialize || !shutdown_) {
        FreeLibrary(module_);
        module_ = nullptr;
        return;
    }
    // Both results are only recorded; the caller reads them through EntryPointsResult and
    // InitializeResult, and Embed does not test them.
    entryPointsResult_ = entryPoints(&plugin_);
    initializeResult_ = initialize(&browser_);
    window_ = PageWindow(options.width, options.height);
}

PluginBrowser::~PluginBrowser() {
    // The transfer thread may be waiting in AskRedirect for an answer that only Pump gives.
    // Without this wake-up the join below would never return. The instance is then destroyed
    // before the module is shut down, and the page window goes after both.
    StopAsking();
    if (transfer_.joinable()) transfer_.join();
    Destroy();
    if (shutdown_) shutdown_();
    if (window_) DestroyWindow(window_);
    // The module stays loaded: the engine it started keeps threads and
    // handlers of its own until the process ends, as in a browser.
}

HWND PluginBrowser::PlayerWindow() const { return window_ ? GetWindow(window_, GW_CHILD) : nullptr; }

NPError PluginBrowser::Embed() {
    if (!module_ || !plugin_.newp) return NPERR_INVALID_PLUGIN_ERROR;
    // NPP_New takes a writable string, so the type is copied; one longer than 63 characters is
    // cut.
    char type[64];
    std::snprintf(type, sizeof type, "%s", options_.mimeType.c_str());
    const NPError e = plugin_.newp(type, &instance_, NP_EMBED, 0, nullptr, nullptr, nullptr);
    if (e != NPERR_NO_ERROR) return e;
    // SetWindow refuses an instance that is not embedded, so the flag is set before the call
    // below.
    embedded_ = true;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Destroy leaves closing_ set, and with it still set each new transfer would be aborted as
        // it starts.
        closing_ = false;
    }
    return SetWindow(window_);
}

NPError PluginBrowser::SetWindow(HWND window) {
    if (!embedded_ || !plugin_.setwindow) return NPERR_INVALID_INSTANCE_ERROR;
    // The structure is a member, so the pointer the plug-in receives still holds after the call
    // returns.
    npWindow_ = NPWindow{};
    npWindow_.window = window;
    npWindow_.width = static_cast<std::uint32_t>(options_.width);
    npWindow_.height = static_cast<std::uint32_t>(options_.height);
    // NPRect runs top, left, bottom, right, so a 320x240 page gives 0, 0, 240, 320: height comes
    // before width.
    npWindow_.clipRect =
        NPRect{0, 0, static_cast<std::uint16_t>(options_.height), static_cast<std::uint16_t>(options_.width)};
    npWindow_.type = NPWindowTypeWindow;
    return plugin_.setwindow(&instance_, window ? &npWindow_ : static_cast<NPWindow*>(nullptr));
}

void PluginBrowser::StopAsking() {
    std::lock_guard<std::mutex> g(lock_);
    // The flag changes under the lock that AskRedirect holds while testing it, so the wake-up
    // cannot fall between its test and its wait.
    closing_ = true;
    if (transferBinding_) transferBinding_->Abort();
    answered_.notify_all();
}

NPError PluginBrowser::Destroy() {
    if (!embedded_) return NPERR_NO_ERROR;
    // Cleared first, so a repeated call does nothing and Pump drops the events still waiting.
    embedded_ = false;
    StopAsking();
    if (!plugin_.destroy) return NPERR_NO_ERROR;
    return plugin_.destroy(&instance_, nullptr);
}

std::string PluginBrowser::Resolve(const std::string& name) const {
    const bool absolute = znet::HasScheme(name.c_str()) || name.empty() || name[0] == '/' || name[0] == '\\';
    // The page's folder is everything up to its last slash: for the page "demo/index.html" the
    // name "intro.bin" becomes "demo/intro.bin". A page without a slash leaves the name as it is.
    const std::size_t folderEnd = options_.page.find_last_of('/');
    if (absolute || folderEnd == std::string::npos) return name;
    return options_.page.substr(0, folderEnd + 1) + name;
}

// True means the stream was started, not that it succeeded: a refusal or a missing file also
// answers true and shows in StreamResult.
bool PluginBrowser::OpenStream(const std::string& url) {
    if (!embedded_ || streamRunning_) return false;
    // The previous thread has queued its Done event by now and is at its end, but assigning over a
    // joinable std::thread would terminate the process.
    if (transfer_.joinable()) transfer_.join();
    url_ = url;
    stream_ = NPStream{};
    // The plug-in reads the address out of url_, so that string must not change while the stream
    // is in use.
    stream_.url = url_.c_str();
    streamOpen_ = false;
    streamRefused_ = false;
    delivered_ = 0;
    lengthTold_ = false;
    // S_FALSE stands for "no result yet", which is how StreamFinished tells a stream never opened
    // from one that ended.
    streamResult_ = S_FALSE;
    streamRunning_ = true;
    if (IsLocal(url)) {
        // A local file is known at once: its length, then the file itself;
        // the plug-in may refuse it before it is looked at. It is handed the
        // file by the program's name for it.
        const std::string native = znet::LocalPathOfUrl(url.c_str());
        std::string path;
        std::error_code ec;
        const auto size = std::filesystem::file_size(native, ec);
        // A file whose name the program's text cannot express is treated as missing.
        if (!ec && !zsys::ProgramPath(native, &path)) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        // Even a missing file is offered, with length 0, so a refusal takes precedence over "not
        // found" in the result.
        OpenPluginStream(ec ? 0 : static_cast<std::uint32_t>(size));
        if (streamRefused_)
            Finish(E_ACCESSDENIED, {});
        else if (ec)
            Finish(INET_E_RESOURCE_NOT_FOUND, {});
        else
            Finish(S_OK, path);
        return true;
    }
    // The plug-in sees the stream before anything of it is fetched: one it
    // refuses is never asked for. Its length follows with the headers.
    OpenPluginStream(0);
    if (streamRefused_) {
        Finish(E_ACCESSDENIED, {});
        return true;
    }
    // The thread reads url_ without the lock. That holds because OpenStream turns down another
    // stream while this one runs.
    transfer_ = std::thread([this] {
        Callback callback(this);
        char file[1024] = {};
        bool first = true;
        // The stream's own address was the plug-in's to refuse already.
        const znet::AddressCheck check = [&](const znet::Url& u) {
            // The first address checked is the stream's own: exchange yields true, so `asked` is
            // false and it passes. From the second on, each is a redirect and goes to AskRedirect.
            // An empty string lets the transfer continue.
            const bool asked = !std::exchange(first, false);
            return !asked || AskRedirect(u.text) ? std::string() : "the plug-in refused the redirect to " + u.text;
        };
        const HRESULT r = znet::DownloadToCache(url_.c_str(), file, sizeof file, &callback, check, nullptr);
        // Queued after the download has returned, so Pump meets Done behind the progress events of
        // the same transfer.
        std::lock_guard<std::mutex> g(lock_);
        events_.push_back(Event{Event::Done, 0, 0, r, file});
    });
    return true;
}

// Blocks the transfer until Pump has put the question to the plug-in. The old answer is reset
// under the same lock that queues the question. If the page closes before an answer, the value is
// still -1, which counts as a refusal.
bool PluginBrowser::AskRedirect(const std::string& url) {
    std::unique_lock<std::mutex> g(lock_);
    redirectAnswer_ = -1;
    events_.push_back(Event{Event::Redirect, 0, 0, S_OK, url});
    answered_.wait(g, [&] { return redirectAnswer_ >= 0 || closing_; });
    return redirectAnswer_ == 1;
}

void PluginBrowser::AnswerRedirect(const std::string& url) {
    // Called without the lock: the plug-in may answer from inside this call, and RedirectResponse
    // takes the same non-recursive mutex.
    if (plugin_.urlredirectnotify) plugin_.urlredirectnotify(&instance_, url.c_str(), 302, nullptr);
    std::lock_guard<std::mutex> g(lock_);
    // A plug-in that cannot be asked lets it go; one that did not answer
    // refused it.
    if (redirectAnswer_ < 0) redirectAnswer_ = plugin_.urlredirectnotify ? 0 : 1;
    answered_.notify_all();
}

void PluginBrowser::RedirectResponse(NPP instance, void*, NPBool allow) {
    if (!instance || !instance->ndata) return;
    auto* self = static_cast<PluginBrowser*>(instance->ndata);
    std::lock_guard<std::mutex> g(self->lock_);
    // Only stores the answer; AnswerRedirect wakes the transfer once the notification has
    // returned.
    self->redirectAnswer_ = allow ? 1 : 0;
}

bool PluginBrowser::StreamFinished() const { return !streamRunning_ && streamResult_ != S_FALSE; }

void PluginBrowser::OpenPluginStream(std::uint32_t end) {
    // The stream is offered at most once per OpenStream, so Finish can call this without knowing
    // whether that has happened.
    if (streamOpen_) return;
    streamOpen_ = true;
    stream_.end = end;
    std::uint16_t type = NP_NORMAL;
    char mime[64];
    std::snprintf(mime, sizeof mime, "%s", options_.mimeType.c_str());
    // A plug-in without this entry has no way to refuse, and the stream counts as accepted.
    if (plugin_.newstream) streamRefused_ = plugin_.newstream(&instance_, mime, &stream_, 0, &type) != NPERR_NO_ERROR;
}

void PluginBrowser::Deliver(const Event& e) {
    // The first data of the transfer come with its length, or with none.
    if (!lengthTold_ && (e.progress || e.max)) {
        lengthTold_ = true;
        stream_.end = e.max;
    }
    // Progress is a running total, so a report that does not pass delivered_ brings nothing new.
    // With 1000 delivered, a report of 1500 announces 500 bytes at offset 1000.
    if (!streamOpen_ || streamRefused_ || e.progress <= delivered_) return;
    const std::uint32_t length = e.progress - delivered_;
    // The plug-in is told where each block stands; the bytes themselves
    // are in the file it gets at the end.
    std::int32_t ready = plugin_.writeready ? plugin_.writeready(&instance_, &stream_) : 0;
    if (ready > 0 && plugin_.write)
        plugin_.write(&instance_, &stream_, static_cast<std::int32_t>(delivered_), static_cast<std::int32_t>(length),
                      nullptr);
    delivered_ = e.progress;
}

// Ends the stream on either path. On success the plug-in gets the file, then the end of the
// stream, then the notification for the address, and the file must come while the stream still
// exists.
void PluginBrowser::Finish(HRESULT result, const std::string& file) {
    if (result == S_OK) {
        const auto size = static_cast<std::uint32_t>(zsys::FileSize(file.c_str()));
        OpenPluginStream(size);
        // Announces whatever was not reported yet: a local file of 5000 bytes goes out as one
        // block from offset 0, while a transfer already reported in full adds nothing.
        Deliver(Event{Event::Progress, size, size, S_OK, {}});
        // A stream the plug-in refused ends there: nothing of it is handed over.
        if (!streamRefused_ && plugin_.asfile) plugin_.asfile(&instance_, &stream_, file.c_str());
        if (!streamRefused_ && plugin_.destroystream) plugin_.destroystream(&instance_, &stream_, NPRES_DONE);
        if (plugin_.urlnotify) plugin_.urlnotify(&instance_, url_.c_str(), NPRES_DONE, nullptr);
    } else {
        // A stream the plug-in refused was never created on its side, so it is not destroyed
        // there; the address notification still comes.
        if (streamOpen_ && !streamRefused_ && plugin_.destroystream)
            plugin_.destroystream(&instance_, &stream_, NPRES_NETWORK_ERR);
        if (plugin_.urlnotify)
            plugin_.urlnotify(&instance_, url_.c_str(), result == E_ABORT ? NPRES_USER_BREAK : NPRES_NETWORK_ERR,
                              nullptr);
    }
    streamResult_ = result;
    // Cleared after the plug-in's calls, so an OpenStream made from inside one of them is turned
    // down.
    streamRunning_ = false;
}

bool PluginBrowser::Pump() {
    std::deque<Event> events;
    {
        std::lock_guard<std::mutex> g(lock_);
        // The queue is taken in one swap and handled without the lock, because the plug-in may
        // call back into GetUrl, Status or RedirectResponse, which lock it themselves.
        events.swap(events_);
    }
    for (const Event& e : events) {
        // Handling an event or a message it triggers can destroy the instance; the remaining
        // events then have nobody to go to.
        if (!embedded_) break;
        if (e.kind == Event::Progress)
            Deliver(e);
        else if (e.kind == Event::Redirect)
            AnswerRedirect(e.file);
        else
            Finish(e.result, e.file);
    }
    // The messages are pumped first in this expression: with the operands swapped, a turn that had
    // events would skip them.
    return WinPumpMessages() > 0 || !events.empty();
}

std::vector<std::string> PluginBrowser::StatusTexts() const {
    std::lock_guard<std::mutex> g(lock_);
    return status_;
}

std::vector<std::pair<std::string, std::string>> PluginBrowser::UrlRequests() const {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
}

NPError PluginBrowser::GetUrl(NPP instance, const char* url, const char* target) {
    if (!instance || !instance->ndata) return NPERR_INVALID_INSTANCE_ERROR;
    auto* self = static_cast<PluginBrowser*>(instance->ndata);
    std::lock_guard<std::mutex> g(self->lock_);
    // The request is only recorded for UrlRequests; nothing is fetched. A null target is stored as
    // "" and cannot be told from an empty one.
    self->requests_.emplace_back(url ? url : "", target ? target : "");
    return NPERR_NO_ERROR;
}

NPError PluginBrowser::GetValue(NPP instance, NPNVariable variable, void* value) {
    if (!instance || !instance->ndata) return NPERR_INVALID_INSTANCE_ERROR;
    if (variable != NPNVpageAddress || !value) return NPERR_GENERIC_ERROR;
    auto* self = static_cast<PluginBrowser*>(instance->ndata);
    const std::string& page = self->options_.page;
    // The plug-in owns this copy and gives it back through the table's memfree, so it has to come
    // from MemAlloc. The extra byte holds the terminator.
    auto* copy = static_cast<char*>(MemAlloc(static_cast<std::uint32_t>(page.size() + 1)));
    if (!copy) return NPERR_OUT_OF_MEMORY_ERROR;
    std::memcpy(copy, page.c_str(), page.size() + 1);
    *static_cast<char**>(value) = copy;
    return NPERR_NO_ERROR;
}

void PluginBrowser::Status(NPP instance, const char* text) {
    if (!instance || !instance->ndata) return;
    auto* self = static_cast<PluginBrowser*>(instance->ndata);
    std::lock_guard<std::mutex> g(self->lock_);
    self->status_.emplace_back(text ? text : "");
}

const char* PluginBrowser::UserAgent(NPP) { return "ZelkBrowserHost/1.0"; }
// These two must stay a pair, since a block allocated through one side of the table is freed
// through the other.
void* PluginBrowser::MemAlloc(std::uint32_t size) { return std::malloc(size); }
void PluginBrowser::MemFree(void* block) { std::free(block); }

}  // namespace hosts
