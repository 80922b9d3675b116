// The property frame: a modal dialog holding an object's property pages
// above OK, Cancel and Apply.
#include <algorithm>
#include <atomic>
#include <vector>

#include "com/oleidl.h"
#include "com/qitab.h"
#include "win/windows.h"

namespace {

// FrameProc tells the buttons apart by id, so this must differ from IDOK and IDCANCEL.
constexpr WORD kApply = 0x3021;
// These measures are pixels, like the page sizes that GetPageInfo reports, so Layout can add them
// directly.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 6;

struct Frame;

// What a page is told of its frame; it reports a change of its state.
class PageSite final : public IPropertyPageSite {
public:
    // The frame is a plain pointer with no ownership; the count starts at 1 for whoever creates
    // the site.
    explicit PageSite(Frame* frame) : frame_(frame) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        static const QITAB table[] = {QITABENT(PageSite, IPropertyPageSite), {}};
        return QISearch(this, table, riid, object);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    HRESULT OnStatusChange(DWORD flags) override;
    HRESULT GetLocaleID(LCID* locale) override {
        if (!locale) return E_POINTER;
        *locale = 0x409;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** container) override {
        if (container) *container = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the frame did not use the key.
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    // Cuts the link before the frame goes away. A page that still holds the site can then call it
    // without reaching a dead Frame.
    void Forget() { frame_ = nullptr; }

private:
    // Private, so that a site ends through Release and can't be put on the stack or deleted
    // directly.
    ~PageSite() = default;
    Frame* frame_;
    std::atomic<ULONG> refs_{1};
};

// Lives on the stack of OleCreatePropertyFrame for the length of one call. pages and sites run in
// parallel, index by index, and hold one reference to each entry.
struct Frame {
    std::vector<IPropertyPage*> pages;
    std::vector<PageSite*> sites;
    SIZE pageSize{0, 0};
    std::string caption;
    UINT x = 0, y = 0;
    HWND dialog = nullptr;

    void ApplyAll() {
        for (IPropertyPage* p : pages)
            if (p->IsPageDirty() == S_OK) p->Apply();
        // Disabled after the loop, so a dirty notice sent by a page while it applies doesn't leave
        // the button enabled.
        if (dialog) EnableWindow(GetDlgItem(dialog, kApply), FALSE);
    }
};

HRESULT PageSite::OnStatusChange(DWORD flags) {
    // Before WM_INITDIALOG and after WM_DESTROY there is no dialog, and the notice is dropped. A
    // clean notice leaves the button alone.
    if (frame_ && frame_->dialog && (flags & PROPPAGESTATUS_DIRTY))
        EnableWindow(GetDlgItem(frame_->dialog, kApply), TRUE);
    return S_OK;
}

void Layout(Frame* f) {
    HWND d = f->dialog;
    // The dialog is as wide as the larger of the page and the button row. For a page of 200 by 100
    // the row wins with 3 * 75 + 2 * 6 = 237, so width is 251, buttonsTop 114 and height 144.
    const int width = std::max<int>(f->pageSize.cx, 3 * kButtonWidth + 2 * kGap) + 2 * kMargin;
    const int buttonsTop = kMargin + f->pageSize.cy + kMargin;
    const int height = buttonsTop + kButtonHeight + kMargin;
    RECT r{0, 0, width, height};
    // Grows the client size by caption and borders. The left and top edges turn negative, which is
    // why the outer size is taken as a difference below.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtr(d, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(d, GWL_EXSTYLE)));
    SetWindowPos(d, nullptr, static_cast<int>(f->x), static_cast<int>(f->y), r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const WORD ids[3] = {IDOK, IDCANCEL, kApply};
    for (int i = 0; i < 3; ++i) {
        // Counts back from the right margin so that the row is right-aligned. At width 251 the
        // buttons start at 7, 88 and 169, and the last one ends at 244.
        int left = width - kMargin - (3 - i) * kButtonWidth - (2 - i) * kGap;
        MoveWindow(GetDlgItem(d, ids[i]), left, buttonsTop, kButtonWidth, kButtonHeight, TRUE);
    }
}

INT_PTR FrameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer.
    auto* f = reinterpret_cast<Frame*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        f = reinterpret_cast<Frame*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        // Must precede Layout, which finds the window through f->dialog.
        f->dialog = dialog;
        Layout(f);
        EnableWindow(GetDlgItem(dialog, kApply), FALSE);
        RECT area{kMargin, kMargin, kMargin + f->pageSize.cx, kMargin + f->pageSize.cy};
        // The first page shows; the others are ready for Apply.
        if (!f->pages.empty()) {
            f->pages[0]->Activate(dialog, &area, TRUE);
            f->pages[0]->Show(SW_SHOW);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            f->ApplyAll();
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            // Drops edits not yet applied; what an earlier Apply sent to the objects stays.
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kApply:
            f->ApplyAll();
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        // The dialog gets this message before its children are destroyed, so the page can still
        // take down its own window in order.
        if (f && !f->pages.empty()) f->pages[0]->Deactivate();
        // Later notices from pages then find no dialog and do not touch a destroyed window.
        if (f) f->dialog = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// Creates the pages, hands each its site and objects, measures them, runs the modal dialog and
// lets go of everything. If a page can't be created the dialog is skipped, but the final loop
// still releases those made before it.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pageClasses, LCID, DWORD, void*) {
    if ((objectCount && !objects) || (pageCount && !pageClasses)) return E_POINTER;
    Frame frame;
    frame.x = x;
    frame.y = y;
    frame.caption = zcom::Narrow(caption) + " Properties";
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < pageCount && SUCCEEDED(hr); ++i) {
        IPropertyPage* page = nullptr;
        hr = CoCreateInstance(pageClasses[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                              reinterpret_cast<void**>(&page));
        if (FAILED(hr)) break;
        // The first reference belongs to frame.sites and is given up in the final loop.
        auto* site = new PageSite(&frame);
        page->SetPageSite(site);
        page->SetObjects(objectCount, objects);
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        if (SUCCEEDED(page->GetPageInfo(&info))) {
            // Each axis takes its own maximum: pages of 200 by 80 and 120 by 150 give an area of
            // 200 by 150.
            frame.pageSize.cx = std::max(frame.pageSize.cx, info.size.cx);
            frame.pageSize.cy = std::max(frame.pageSize.cy, info.size.cy);
            // The page allocated these for the caller, so they are freed here even though the
            // frame shows none of them.
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        frame.pages.push_back(page);
        frame.sites.push_back(site);
    }
    if (SUCCEEDED(hr)) {
        // The sizes here and in the items are placeholders; Layout sets the real ones in pixels
        // once the dialog exists.
        WinDialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 100, 50, frame.caption.c_str());
        t.Item(WinDlgNameOrId::Ordinal(0x80), "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
               10, 10);
        t.Item(WinDlgNameOrId::Ordinal(0x80), "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10);
        t.Item(WinDlgNameOrId::Ordinal(0x80), "&Apply", kApply, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10);
        // Blocks until EndDialog. Only a dialog that couldn't be created gives -1, so Cancel also
        // ends in S_OK.
        if (DialogBoxIndirectParamA(nullptr, t.Get(), owner, &FrameProc, reinterpret_cast<LPARAM>(&frame)) == -1)
            hr = E_FAIL;
    }
    for (std::size_t i = 0; i < frame.pages.size(); ++i) {
        // The page lets go of its objects and site before its own release, because another holder
        // could keep it alive longer.
        frame.pages[i]->SetObjects(0, nullptr);
        frame.pages[i]->SetPageSite(nullptr);
        frame.pages[i]->Release();
        frame.sites[i]->Forget();
        frame.sites[i]->Release();
    }
    return hr;
}
