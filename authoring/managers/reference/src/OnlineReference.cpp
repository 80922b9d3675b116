// The online reference's editor and view: the toolbar, the browser page and
// its fallback text, the three buttons and pages shown on request.
#include <string>

#include "host/Host.h"
#include "host/Notifications.h"
#include "mfc/afxwin.h"
#include "managers/reference/OnlineReference.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"

namespace {

// Registers the editor's factory under its name during static initialisation, then carries page
// requests to the browser page. A ShowReferencePage notification reaches the editor, which finds
// its view by name and hands the address to Navigate; toolbar commands reach HandleMessage and
// drive the same browser. InitializeView builds the toolbar and either the browser or the fallback
// text, and Layout places them again on WM_SIZE. The view owns browser_, and null is a normal
// state there, so every call on it is guarded.
CUIKEditor* MakeHtmlEditor() { return new HtmlEditor; }
const CUIKEditorRegistration kRegistration(kHtmlEditorName, MakeHtmlEditor);

// Any part of the application asks for a page with `ShowReferencePage`.
constexpr std::uint32_t kObserved[] = {UINotify::ShowReferencePage};

}  // namespace

// ------------------------------------------------------------------ editor

HtmlEditor::HtmlEditor(CUIKEntitySet* editedEntity, CUIKWindow* window)
    : ManagerEditor(kHtmlEditorGuid, kHtmlEditorClassId, kHtmlEditorName, kOnlineReferenceViewName, kObserved,
                    editedEntity, window) {}

HtmlEditor::~HtmlEditor() = default;

// The notification's data is read as a C string, so a sender must pass the page's path as `const
// char*`. Without data or without the view the request is dropped, not kept for later.
int HtmlEditor::ReceiveNotification(CUIKNotification* notification) {
    if (!notification || notification->GetNotificationID() != UINotify::ShowReferencePage) return 0;
    auto* view = dynamic_cast<OnlineReferenceView*>(GetView(CUIKString(kOnlineReferenceViewName)));
    if (view && notification->GetData()) view->Navigate(static_cast<const char*>(notification->GetData()));
    return 0;
}

// ------------------------------------------------------------------ view

OnlineReferenceView::OnlineReferenceView(CUIKEditor* editor, CUIKWindow* window, unsigned)
    : ManagerView(editor, window, kOnlineReferenceViewClassId, kOnlineReferenceViewName) {}

// A virtual call in a destructor stops at this class, so an override of CloseView in a derived
// view does not run here.
OnlineReferenceView::~OnlineReferenceView() { CloseView(); }

// The address is built at each call, so Home follows the directories the host reports at that
// moment.
std::string OnlineReferenceView::HomeAddress() {
    return std::string(GetHost()->GetApplicationDirectory()) + "/" +
           std::string(GetHost()->GetDocumentationDirectory()) + "/index.html";
}

int OnlineReferenceView::InitializeView() {
    CUIKWindow* w = GetWindow();
    // A browser_ already set means the view is built; going on would overwrite the pointer and
    // lose the page it owns.
    if (!w || !w->GetWnd() || browser_) return 0;
    CWnd* wnd = w->GetWnd();
    RECT r{0, 0, 0, 0};
    wnd->GetClientRect(&r);
    const COLORREF back = theUIColors[2];
    // A button 19 pixels wide from `left`: `normal` plain and under the
    // cursor, the next picture checked, checked under the cursor and
    // disabled.
    auto button = [&r](const char* name, int left, UINT id, UINT normal) -> ManagerStripItem {
        // `Back` at 15 covers 15 to 34, where `Forward` starts; with 0x3D3 it shows 0x3D3 plain
        // and 0x3D4 when checked or disabled.
        return {name,
                CUIK_GRAPHICITEM_BUTTON,
                {r.left + left, r.top + 1, r.left + left + 19, r.top + 20},
                id,
                nullptr,
                {normal, normal, normal + 1, normal + 1, normal + 1}};
    };
    // The strip is 21 high and the margin under it 6 wide. Layout uses the same 6, and
    // toolbarHeight_ for the 21, so a change must be made in both places.
    const ManagerStripItem items[] = {
        {"0", CUIK_GRAPHICITEM_FRAME, {r.left, r.top, r.right, r.top + 21}, kToolbar, nullptr, {}},
        button("Back", 15, kBack, 0x3D3),
        button("Forward", 34, kForward, 0x3D5),
        button("Home", 53, kHome, 0x3D7),
        {"0", CUIK_GRAPHICITEM_FRAME, {r.left, r.top + 21, r.left + 6, r.bottom}, kMargin, nullptr, {}},
        kManagerGrip[0],
        kManagerGrip[1],
    };
    AddManagerStripItems(w, items);
    if (CUIKGraphicItem* margin = w->GetGraphicItem(kMargin)) margin->SetDrawBorder(0);

    // MakeBrowser is virtual and is called here, not in the constructor, where an override would
    // not be reached yet.
    browser_ = MakeBrowser(wnd);
    if (browser_) {
        // The page gets what the strip and the margin leave: a client area of 400 by 300 gives 394
        // by 279 at (6, 21).
        browser_->MoveWindow(r.left + 6, r.top + 21, r.right - r.left - 6, r.bottom - r.top - 21, TRUE);
        browser_->ShowWindow(SW_SHOW);
    } else {
        // Without our HTML view the page cannot show documents: say so.
        w->AddGraphicItem("frame", CUIK_GRAPHICITEM_FRAME, RECT{r.left + 6, r.top, r.right, r.bottom}, back, kFrame,
                          nullptr);
        w->AddGraphicItem(kNoBrowserText, CUIK_GRAPHICITEM_TEXT,
                          RECT{r.left + 15, r.top + 26, r.left + 300, r.top + 41}, back, kFallbackText, nullptr);
        if (CUIKGraphicItem* text = w->GetGraphicItem(kFallbackText)) {
            text->SetText(kNoBrowserText);
            text->SetFontProperties(4);
            text->SetXAlign(1);
            text->SetYAlign(1);
        }
    }
    return 0;
}

// HasViewer is asked only after Create succeeded. A page that fails either test is deleted here,
// so the caller gets a page it owns or null.
CUIKWebBrowserDialog* OnlineReferenceView::MakeBrowser(CWnd* parent) {
    auto* page = new CUIKWebBrowserDialog(parent);
    if (page->Create() && page->HasViewer()) return page;
    delete page;
    return nullptr;
}

// Clearing the pointer lets the destructor call this again after an explicit close without a
// second delete.
int OnlineReferenceView::CloseView() {
    delete browser_;
    browser_ = nullptr;
    return 0;
}

void OnlineReferenceView::Layout() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd()) return;
    RECT r{0, 0, 0, 0};
    w->GetWnd()->GetClientRect(&r);
    w->SetGraphicItemRect(kToolbar, r.left, r.top, r.right, r.top + toolbarHeight_);
    w->SetGraphicItemRect(kMargin, r.left, r.top + toolbarHeight_, r.left + 6, r.bottom);
    // The two branches mirror those of InitializeView: the fallback items were added only when
    // there was no browser.
    if (browser_ && browser_->GetSafeHwnd()) {
        browser_->MoveWindow(r.left + 6, r.top + toolbarHeight_, r.right - r.left - 6,
                             r.bottom - r.top - toolbarHeight_, TRUE);
        browser_->ShowWindow(SW_SHOW);
    } else {
        w->SetGraphicItemRect(kFrame, r.left + 6, r.top, r.right, r.bottom);
        w->SetGraphicItemRect(kFallbackText, r.left + 15, r.top + 26, r.left + 300, r.top + 41);
    }
}

void OnlineReferenceView::Navigate(const char* address) {
    if (browser_ && address) browser_->Navigate(address);
}

std::string OnlineReferenceView::GetLocation() const {
    return browser_ ? std::string(browser_->GetLocation().GetString()) : std::string();
}

LRESULT OnlineReferenceView::HandleMessage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Without a browser the buttons have nothing to walk.
        if (id == kBack && browser_)
            browser_->GoBack();
        else if (id == kForward && browser_)
            browser_->GoForward();
        else if (id == kHome && browser_)
            browser_->Navigate(HomeAddress().c_str());
        // This stands outside the browser tests above, so a button that had nothing to do is
        // released too.
        if (id == kBack || id == kForward || id == kHome) ReleaseManagerButton(GetWindow(), id);
        return 0;
    }
    case CUIKWM_CLICK:
        DropManagerDrag();
        return 0;
    default:
        return 0;
    }
}
