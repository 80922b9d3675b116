// A browser as the plug-in sees one: it loads a plug-in module, hands it
// the browser's function table, gives an instance a window of the page
// and streams a composition to it, from a local file or "file:" URL at
// once, from an address through the download cache with the transfer's
// progress. Every call to the plug-in runs on the thread that owns the
// browser (the UI thread); the transfer runs in a thread of its own and
// hands its events over to Pump(). A stream from an address is offered to
// the plug-in before a byte of it is asked for, and each redirect of it is
// put to the plug-in before it is followed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/urlmon.h"
#include "npapi/npapi.h"
#include "win/windows.h"

namespace hosts {

class PluginBrowser {
public:
    struct Options {
        std::uint16_t version = 0x0009;  // of the browser's table: major in the high byte
        int width = 320, height = 240;   // of the page area given to the plug-in
        std::string mimeType = "application/x-zelk";
        std::string page;  // the address of the page that embeds the plug-in ("" for none)
    };
    // Loads the module and calls NP_GetEntryPoints and NP_Initialize.
    explicit PluginBrowser(const std::string& modulePath, const Options& options);
    ~PluginBrowser();
    PluginBrowser(const PluginBrowser&) = delete;
    PluginBrowser& operator=(const PluginBrowser&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    NPError EntryPointsResult() const { return entryPointsResult_; }
    NPError InitializeResult() const { return initializeResult_; }
    const NPPluginFuncs& PluginTable() const { return plugin_; }
    NPP Instance() { return &instance_; }
    // The page area the plug-in draws in (a shown top-level window).
    HWND Window() const { return window_; }
    // The plug-in's own window inside it (its first child), or null.
    HWND PlayerWindow() const;

    // NPP_New, then NPP_SetWindow with the page area.
    NPError Embed();
    NPError SetWindow(HWND window);
    // NPP_Destroy (also done by the destructor).
    NPError Destroy();

    // The address a page's name for its composition stands for, resolved
    // against the page as a browser resolves it (a name without a scheme
    // or root is relative to the page's folder).
    std::string Resolve(const std::string& name) const;
    // Starts streaming `url` to the instance as the page's composition.
    // Local names arrive at once; addresses arrive as the transfer goes, in
    // Pump(). False when a stream is already running.
    bool OpenStream(const std::string& url);
    bool StreamFinished() const;
    // The stream reached the plug-in (NPP_NewStream was called).
    bool StreamOpened() const { return streamOpen_; }
    bool StreamRefused() const { return streamRefused_; }
    HRESULT StreamResult() const { return streamResult_; }
    // Hands the transfer's events to the plug-in and dispatches the
    // window messages waiting; answers whether anything happened.
    bool Pump();

    // What the plug-in asked of the browser.
    std::vector<std::string> StatusTexts() const;
    std::vector<std::pair<std::string, std::string>> UrlRequests() const;  // address, target

private:
    struct Event {
        enum Kind { Progress, Done, Redirect } kind;
        ULONG progress = 0, max = 0;
        HRESULT result = S_OK;
        std::string file;  // the cache file, or the redirect's address
    };
    class Callback;
    void Deliver(const Event& e);
    void OpenPluginStream(std::uint32_t end);
    void Finish(HRESULT result, const std::string& file);
    // On the transfer's thread: whether the plug-in lets the stream follow
    // a redirect to `url` (asked on the UI thread, in Pump()).
    bool AskRedirect(const std::string& url);
    void AnswerRedirect(const std::string& url);
    void StopAsking();

    static NPError GetUrl(NPP, const char* url, const char* target);
    static NPError GetValue(NPP, NPNVariable variable, void* value);
    static void Status(NPP, const char* text);
    static const char* UserAgent(NPP);
    static void* MemAlloc(std::uint32_t size);
    static void MemFree(void* block);
    static void RedirectResponse(NPP, void* notifyData, NPBool allow);

    Options options_;
    HMODULE module_ = nullptr;
    NP_ShutdownFunc shutdown_ = nullptr;
    NPNetscapeFuncs browser_{};
    NPPluginFuncs plugin_{};
    NPError entryPointsResult_ = NPERR_GENERIC_ERROR;
    NPError initializeResult_ = NPERR_GENERIC_ERROR;
    NPP_t instance_{};
    bool embedded_ = false;
    NPWindow npWindow_{};
    HWND window_ = nullptr;

    // The running stream.
    std::string url_;
    NPStream stream_{};
    bool streamOpen_ = false;
    bool streamRefused_ = false;  // the plug-in answered NPP_NewStream with an error
    bool streamRunning_ = false;
    std::uint32_t delivered_ = 0;
    bool lengthTold_ = false;  // the stream's length is known from its first news on
    HRESULT streamResult_ = S_FALSE;
    std::thread transfer_;
    mutable std::mutex lock_;
    std::deque<Event> events_;
    std::condition_variable answered_;
    int redirectAnswer_ = -1;              // -1 asked, 0 refused, 1 allowed
    bool closing_ = false;                 // no more questions are answered, the transfer is aborted
    IBinding* transferBinding_ = nullptr;  // the running transfer's, a reference held
    std::vector<std::string> status_;
    std::vector<std::pair<std::string, std::string>> requests_;
};

}  // namespace hosts
