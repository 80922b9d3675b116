// The online reference: pages shown on request, Home, Back and Forward over
// our HTML view, and the fallback text without a browser.
#include <filesystem>
#include <fstream>

#include "ManagersFixture.h"
#include "host/Notifications.h"
#include "managers/organizer/Organizer.h"
#include "managers/reference/OnlineReference.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainFrame.h"

namespace {

using mgrtest::ManagersApp;
namespace fs = std::filesystem;

class Reference : public ManagersApp {
protected:
    void SetUp() override {
        ManagersApp::SetUp();
        docs = fs::path(static_cast<const char*>(theCUIKApp.GetApplicationDirectory())) /
               static_cast<const char*>(theCUIKApp.GetDocumentationDirectory());
    }
    fs::path docs;
};

TEST_F(Reference, HomeALinkThenBackAndForwardWalkTheHistory) {
    auto* editor = Make<HtmlEditor>(kHtmlEditorName);
    ASSERT_NE(editor, nullptr);
    OnlineReferenceView* view = editor->GetLastCreatedView();
    ASSERT_NE(view, nullptr);
    if (!view->GetBrowser()) GTEST_SKIP() << "built without the HTML view";
    EXPECT_EQ(view->HomeAddress(), std::string(theCUIKApp.GetApplicationDirectory()) + "/" +
                                       std::string(theCUIKApp.GetDocumentationDirectory()) + "/index.html");
    zelktest::TempDir dir;
    std::ofstream(dir / "page.html") << "<html><body><a href=\"other.html\">other</a></body></html>";
    std::ofstream(dir / "other.html") << "<html><head><title>Other</title></head><body>x</body></html>";

    view->HandleMessage(view->GetWindow(), WM_COMMAND, OnlineReferenceView::kHome, 0);
    EXPECT_EQ(view->GetLocation(), fs::path(view->HomeAddress()).lexically_normal().string());
    SendUINotification(UINotify::ShowReferencePage, nullptr, const_cast<char*>((dir / "page.html").string().c_str()));
    EXPECT_EQ(view->GetLocation(), (dir / "page.html").string());
    SendUINotification(UINotify::ShowReferencePage, nullptr, const_cast<char*>((dir / "other.html").string().c_str()));
    struct Step {
        UINT button;
        std::string location;
    };
    const Step steps[] = {{OnlineReferenceView::kBack, (dir / "page.html").string()},
                          {OnlineReferenceView::kBack, fs::path(view->HomeAddress()).lexically_normal().string()},
                          {OnlineReferenceView::kForward, (dir / "page.html").string()},
                          {OnlineReferenceView::kForward, (dir / "other.html").string()}};
    for (const Step& s : steps) {
        view->HandleMessage(view->GetWindow(), WM_COMMAND, s.button, 0);
        EXPECT_EQ(view->GetLocation(), s.location);
    }
}

TEST_F(Reference, AMissingHelpPageOfTheOrganizerShowsTheDefaultPage) {
    auto* organizer = dynamic_cast<OrganizerEditor*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    auto* blocks = dynamic_cast<BuildingBlocksView*>(organizer->GetView(0));
    ASSERT_NE(blocks, nullptr);
    const std::string page = blocks->OpenHelpPage("No Such Block");
    EXPECT_EQ(page, NoDocumentationPage());
    auto* editor = dynamic_cast<HtmlEditor*>(theCUIKApp.GetEditor(kHtmlEditorName));
    ASSERT_NE(editor, nullptr) << "the help request opened the online reference";
    OnlineReferenceView* view = editor->GetLastCreatedView();
    ASSERT_NE(view, nullptr);
    if (view->GetBrowser()) {
        EXPECT_EQ(view->GetLocation(), page);
    }
}

// A view whose page cannot host the HTML view.
class ViewWithoutViewer : public OnlineReferenceView {
public:
    using OnlineReferenceView::OnlineReferenceView;

protected:
    CUIKWebBrowserDialog* MakeBrowser(CWnd*) override { return nullptr; }
};

TEST_F(Reference, WithoutTheViewerTheFallbackTextShows) {
    auto* editor = Make<HtmlEditor>(kHtmlEditorName);
    ASSERT_NE(editor, nullptr);
    auto* view = new ViewWithoutViewer(editor);
    theCUIKApp.GetMainWindow()->GetSchematicWindow()->AddView(editor, view);
    WinPumpMessages();
    CUIKWindow* w = view->GetWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(view->GetBrowser(), nullptr);
    CUIKGraphicItem* text = w->GetGraphicItem(OnlineReferenceView::kFallbackText);
    ASSERT_NE(text, nullptr);
    CUIKString shown;
    text->GetText(&shown);
    EXPECT_STREQ(shown.GetString(), kNoBrowserText);
    EXPECT_NE(w->GetGraphicItem(OnlineReferenceView::kFrame), nullptr);
    // Without a browser the buttons do nothing.
    view->HandleMessage(w, WM_COMMAND, OnlineReferenceView::kHome, 0);
    EXPECT_EQ(view->GetLocation(), "");
    // A view with the HTML view shows no such text.
    OnlineReferenceView* real = editor->GetLastCreatedView();
    ASSERT_NE(real, nullptr);
    if (real->GetBrowser()) {
        EXPECT_EQ(real->GetWindow()->GetGraphicItem(OnlineReferenceView::kFallbackText), nullptr);
    }
}

}  // namespace
