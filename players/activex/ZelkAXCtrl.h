// The ActiveX player control: the player core in a control that a page
// embeds and scripts. It downloads its composition in a thread of its own
// while a loading transition plays. The transition is fetched on that
// thread too, first, so that nothing the control's thread does waits for
// the network.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "DownloadCallback.h"
#include "com/afxctl.h"
#include "player/PlayerCore.h"

class CZelkAXCtrl : public COleControl {
public:
    CZelkAXCtrl();
    ~CZelkAXCtrl() override;

    // The dispatch interface (dispatch ids 1 to 18).
    BOOL Load(const char* file);
    void Play() { m_core.Play(); }
    void Pause() { m_core.Pause(); }
    void Reset() { m_core.Reset(); }
    BOOL GoFullScreen() { return m_core.GoFullScreen(); }
    BOOL StopFullScreen() { return m_core.StopFullScreen(); }
    BOOL IsFullScreen() { return m_core.IsFullScreen(); }
    LONG GetPercentDownloaded();
    void Save(const char* file);
    // The copy behind Save, into the file the user chose.
    void SaveCopyTo(const char* chosen);
    LONG GetObjectID(const char* name);
    void LaunchObjectScript(LONG objectId, const char* scriptName, BOOL reset);
    void LaunchScene(const char* sceneName);
    void SendMessageToObject(LONG objectId, const char* message);
    BOOL SetAttribute(LONG objectId, const char* name, const char* value);
    std::string GetAttribute(LONG objectId, const char* name);

    // Resolves a composition's name in place. On a page the name is
    // resolved against the page's address alone and checked by the origin
    // rule: a refusal is said on the console and answers FALSE. A player's
    // own file (`ownFile`, the transition) is first looked for below the
    // control's folder. Without a page the name is looked for beside the
    // control, beside the host and in the working directory.
    BOOL ResolveFilePath(std::string& path, bool ownFile = false);
    // The page's address through the client site ("" when none), whole.
    std::string PageUrl();

    CPlayerCore& Core() { return m_core; }
    const std::string& CurrentFile() const { return m_currentFile; }

    // The framework's parts.
    void DoPropExchange(CPropExchange* px) override;
    void OnResetState() override;
    void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) override;
    const CLSID* GetPropPageIDs(ULONG& count) override;
    UINT GetUserTypeNameID() override;
    DWORD GetMiscStatus() override;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The loading transition of a download, fetched by its thread before the
    // composition: the thread tells the control's window when it is there
    // (or is not), and the window's thread loads it.
    enum TransitionState : int { kNoTransition, kFetching, kFetched, kTaken };
    // One download: its own address, callback and cache file name, so that
    // two downloads never share them.
    struct Download {
        std::string url;
        std::string page;     // whose origin rule each redirect is checked by
        std::string refusal;  // why the download was refused
        char file[260] = {};
        CDownloadCallback* callback = nullptr;
        HANDLE thread = nullptr;
        // The transition's name as given and its address as resolved, its
        // cache file, why it was refused and the fetch's result, and the
        // window told.
        std::string transitionName;
        std::string transition;
        std::string transitionRefusal;
        char transitionFile[260] = {};
        HRESULT transitionResult = S_OK;
        CDownloadCallback* transitionCallback = nullptr;  // for the abort alone
        std::atomic<int> transitionState{kNoTransition};
        HWND window = nullptr;
        ~Download();
        // Aborts both of its transfers, whether or not they have begun.
        void Abort();
    };
    class ControlCore : public CPlayerCore {
    public:
        explicit ControlCore(CZelkAXCtrl* owner) : CPlayerCore(PlayerSettings::Control()), m_owner(owner) {}

    protected:
        bool FrameDuty() override { return m_owner->FrameDuty(); }

    private:
        CZelkAXCtrl* m_owner;
    };

    void BuildDispatchMap();
    bool FrameDuty();
    // A download of `url` on its own thread, not yet recorded, fetching
    // first the transition named `transitionName` at `transition` (an
    // address resolved, "" for none) and telling `window` when it is there.
    // (The page's address is read on the UI thread and handed on.)
    static std::shared_ptr<Download> NewDownload(const std::string& url, const std::string& page,
                                                 const std::string& transitionName = {},
                                                 const std::string& transition = {}, HWND window = nullptr);
    // A download recorded as the running one; with `transition`, the
    // transition the control names is fetched first at that address.
    void StartDownload(const std::string& url, const std::string& transition = {});
    // Aborts the running download and waits for its thread.
    void EndDownload();
    static DWORD DownloadThreadProc(LPVOID download);
    void StopEngine(bool stopThread, bool abortDownload);
    // A name the page may not make the control load: the reason goes to
    // the console and the load ends as PLAYER_UNABLE.
    void Refuse(const std::string& reason);
    // Says a text on the control's console: the debug output, and the
    // engine's console window when its host set one.
    static void Say(const std::string& text);
    // The loading transition's address, resolved on the window's thread;
    // "" (said on the console) when there is none to fetch.
    std::string TransitionAddress();
    // Loads the fetched transition of the running download and starts the
    // render thread, which plays it while the composition downloads.
    // Without it the render thread runs all the same, so that it sees the
    // download end.
    void PlayTransition();
    // Says that the transition named could not be had.
    static void SayNoTransition(const std::string& named);

    ControlCore m_core{this};
    std::string m_currentFile;
    BOOL m_useLoadingTransition = TRUE;
    CString m_fileToLoad;
    CString m_transitionFile = "loading.qcp";
    std::mutex m_downloadLock;
    std::shared_ptr<Download> m_download;  // the render thread holds it while it looks
    // A file asked for while a download without transition ran: fetched when
    // that one ends, in place of what it brings.
    std::string m_newerFile;
    std::string m_saved;  // the cache file of the composition last loaded, for Save
};
