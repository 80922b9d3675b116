// The online reference's editor and view: the toolbar, the browser page and
// its fallback text, the three buttons and pages shown on request.
#include <string>

#include "app/UIKApp.h"
#include "mfc/afxwin.h"
#include "reference/OnlineReference.h"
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

CUIKEditor* MakeHtmlEditor() { return new HtmlEditor; }
const CUIKEditorRegistration kRegistration(kHtmlEditorName, MakeHtmlEditor);

CUIKButton* ButtonOf(CUIKWindow* w, UINT id) { return w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr; }

}  // namespace

// ------------------------------------------------------------------ editor

HtmlEditor::HtmlEditor(CUIKEntitySet* editedEntity, CUIKWindow* window)
    : CUIKEditor(kHtmlEditorGuid, editedEntity, window) {
    SetClassID(kHtmlEditorClassId);
    SetName(kHtmlEditorName);
    if (CUIKNotificationCenter* center = GetUIKApp() ? GetUIKApp()->GetNotificationCenter() : nullptr)
        center->AddObserver(this, 11);
}

HtmlEditor::~HtmlEditor() = default;

CUIKView* HtmlEditor::CreateView(CUIKString name) {
    if (name != kOnlineReferenceViewName) return nullptr;
    auto* view = new OnlineReferenceView(this);
    GetViews()->AddTail(view);
    lastView_ = view;
    return view;
}

int HtmlEditor::ReceiveNotification(CUIKNotification* notification) {
    if (!notification || notification->GetNotificationID() != 11) return 0;
    auto* view = dynamic_cast<OnlineReferenceView*>(GetView(CUIKString(kOnlineReferenceViewName)));
    if (view && notification->GetData()) view->Navigate(static_cast<const char*>(notification->GetData()));
    return 0;
}

// ------------------------------------------------------------------ view

OnlineReferenceView::OnlineReferenceView(CUIKEditor* editor, CUIKWindow* window, unsigned) : CUIKView(editor, window) {
    SetClassID(kOnlineReferenceViewClassId);
    SetName(kOnlineReferenceViewName);
}

OnlineReferenceView::~OnlineReferenceView() { CloseView(); }

std::string OnlineReferenceView::HomeAddress() {
    return std::string(theCUIKApp.GetApplicationDirectory()) + "/" +
           std::string(theCUIKApp.GetDocumentationDirectory()) + "/index.html";
}

int OnlineReferenceView::InitializeView() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd() || browser_) return 0;
    CWnd* wnd = w->GetWnd();
    RECT r{0, 0, 0, 0};
    wnd->GetClientRect(&r);
    const COLORREF back = theUIColors[2];
    w->AddGraphicItem("0", CUIK_GRAPHICITEM_FRAME, RECT{r.left, r.top, r.right, r.top + 21}, back, kToolbar, nullptr);
    struct Button {
        const char* name;
        RECT rect;
        UINT id;
        UINT bitmaps[5];
    };
    const Button buttons[] = {
        {"Back", {r.left + 15, r.top + 1, r.left + 34, r.top + 20}, kBack, {0x3D3, 0x3D3, 0x3D4, 0x3D4, 0x3D4}},
        {"Forward", {r.left + 34, r.top + 1, r.left + 53, r.top + 20}, kForward, {0x3D5, 0x3D5, 0x3D6, 0x3D6, 0x3D6}},
        {"Home", {r.left + 53, r.top + 1, r.left + 72, r.top + 20}, kHome, {0x3D7, 0x3D7, 0x3D8, 0x3D8, 0x3D8}},
    };
    for (const Button& b : buttons)
        if (auto* button = dynamic_cast<CUIKButton*>(
                w->AddGraphicItem(b.name, CUIK_GRAPHICITEM_BUTTON, b.rect, back, b.id, nullptr))) {
            button->SetButtonStyle(4);
            button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], b.bitmaps[4]);
        }
    w->AddGraphicItem("0", CUIK_GRAPHICITEM_FRAME, RECT{r.left, r.top + 21, r.left + 6, r.bottom}, back, kMargin,
                      nullptr);
    if (CUIKGraphicItem* margin = w->GetGraphicItem(kMargin)) margin->SetDrawBorder(0);
    if (w->AddGraphicItem("1", CUIK_GRAPHICITEM_BITMAP, RECT{1, 1, 7, 20}, back, 0, nullptr))
        if (CUIKGraphicItem* i = w->GetGraphicItem("1")) i->SetBitmap(0x342);
    if (w->AddGraphicItem("2", CUIK_GRAPHICITEM_BITMAP, RECT{7, 1, 8, 20}, back, 0, nullptr))
        if (CUIKGraphicItem* i = w->GetGraphicItem("2")) i->SetBitmap(0x2C1);

    browser_ = MakeBrowser(wnd);
    if (browser_) {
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
        }
    }
    return 0;
}

CUIKWebBrowserDialog* OnlineReferenceView::MakeBrowser(CWnd* parent) {
    auto* page = new CUIKWebBrowserDialog(parent);
    if (page->Create() && page->HasViewer()) return page;
    delete page;
    return nullptr;
}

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

LRESULT OnlineReferenceView::HandleViewEvent(CUIKView*, CUIKWindow* window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    return HandleMessage(window, message, wParam, lParam);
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
        if (id == kBack || id == kForward || id == kHome)
            if (CUIKButton* b = ButtonOf(GetWindow(), id)) b->SetCheck(0);
        return 0;
    }
    case CUIKWM_CLICK: {
        CUIKMainWindow* main = GetUIKApp() ? GetUIKApp()->GetMainWindow() : nullptr;
        CUIKEntitySet* set = nullptr;
        CUIKObject* source = nullptr;
        if (main && main->IsDragging()) main->EndDrag(&set, &source, nullptr);
        if (set) set->Release();
        return 0;
    }
    default:
        return 0;
    }
}
