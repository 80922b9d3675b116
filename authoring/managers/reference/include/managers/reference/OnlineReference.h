// The online reference: the editor "HTML Editor" and its view "Online
// Reference", the help browser of the application. The view shows pages in
// the framework's browser page (our HTML view, with its own history) under
// a toolbar of Back, Forward and Home; any part of the application shows a
// page by `ShowReferencePage` with the page's path.
#pragma once

#include <cstdint>
#include <string>

#include "Qz2/QzTypes.h"
#include "managers/common/ManagerViews.h"
#include "uikit/UIKEditor.h"

class CUIKWebBrowserDialog;
class OnlineReferenceView;

constexpr std::uint32_t kHtmlEditorClassId = 0xC0000083u;
constexpr std::uint32_t kOnlineReferenceViewClassId = 0xC0000082u;
constexpr QzGUID kHtmlEditorGuid{0x33D5019Bu, 0x6DE55ED8u};
constexpr const char* kHtmlEditorName = "HTML Editor";
constexpr const char* kOnlineReferenceViewName = "Online Reference";
// Shown in place of the browser when the page cannot host one.
constexpr const char* kNoBrowserText = "Web Browser requires Internet Explorer 4";

class HtmlEditor : public ManagerEditor<OnlineReferenceView> {
public:
    HtmlEditor(CUIKEntitySet* editedEntity = nullptr, CUIKWindow* window = nullptr);
    ~HtmlEditor() override;

    int ReceiveNotification(CUIKNotification* notification) override;
};

class OnlineReferenceView : public ManagerView {
public:
    enum : UINT {
        kToolbar = 1,
        kFrame = 2,
        kMargin = 3,
        kFallbackText = 4,
        kBack = 100,
        kForward = 101,
        kHome = 102,
        kTemplate = 707,
    };

    OnlineReferenceView(CUIKEditor* editor, CUIKWindow* window = nullptr, unsigned flags = 0);
    ~OnlineReferenceView() override;

    int InitializeView() override;
    // Deletes the browser page.
    int CloseView() override;
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Layout();

    void Navigate(const char* address);
    // "<application>/<documentation>/index.html".
    static std::string HomeAddress();
    CUIKWebBrowserDialog* GetBrowser() const { return browser_; }
    // The address shown, "" without a browser.
    std::string GetLocation() const;

protected:
    // The page that hosts the HTML view, null when it cannot host one (the
    // view then shows its fallback text).
    virtual CUIKWebBrowserDialog* MakeBrowser(CWnd* parent);

private:
    CUIKWebBrowserDialog* browser_ = nullptr;
    int toolbarHeight_ = 21;
};
