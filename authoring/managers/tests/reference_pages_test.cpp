// The online reference: pages shown on request, Home, Back and Forward over
// our HTML view, and the fallback text without a browser.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ManagersFixture.h"
#include "Qz2/QzDll.h"
#include "host/Notifications.h"
#include "managers/organizer/Organizer.h"
#include "managers/common/ManagerViews.h"
#include "managers/reference/OnlineReference.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainFrame.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

namespace {

using mgrtest::ManagersApp;
namespace fs = std::filesystem;

// Extends the application fixture with the folder the built reference pages stand in. Each test
// gets hold of the reference editor, by making it or by a help request that opens it, and takes
// the view from it. It then drives that view by direct messages, notifications or help requests,
// and compares its location, buttons or rectangles. Checks that need a real page apply only if
// GetBrowser returns one, so the other checks still run in a build without the HTML view.
class Reference : public ManagersApp {
protected:
    void SetUp() override {
        ManagersApp::SetUp();
        // Made of the same two directories the history test expects in HomeAddress, but joined as
        // a path, so the tests can append page names with the / operator.
        docs = fs::path(static_cast<const char*>(theCUIKApp.GetApplicationDirectory())) /
               static_cast<const char*>(theCUIKApp.GetDocumentationDirectory());
    }
    fs::path docs;
};

// Builds a history of three entries, the home page, page.html and other.html, then walks it with
// the toolbar buttons. Both temporary pages are shown through ShowReferencePage notifications; the
// link inside page.html is not clicked.
TEST_F(Reference, HomeALinkThenBackAndForwardWalkTheHistory) {
    auto* editor = Make<HtmlEditor>(kHtmlEditorName);
    ASSERT_NE(editor, nullptr);
    OnlineReferenceView* view = editor->GetLastCreatedView();
    ASSERT_NE(view, nullptr);
    // Without a browser there is no history to walk, so the whole test is skipped instead of
    // failing.
    if (!view->GetBrowser()) GTEST_SKIP() << "built without the HTML view";
    // HomeAddress is compared as the raw text joined with forward slashes. The locations further
    // down are compared with its normalized form, because lexically_normal also turns the
    // separators into the platform's own.
    EXPECT_EQ(view->HomeAddress(), std::string(theCUIKApp.GetApplicationDirectory()) + "/" +
                                       std::string(theCUIKApp.GetDocumentationDirectory()) + "/index.html");
    zelktest::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the view is asked to show it.
    std::ofstream(dir / "page.html") << "<html><body><a href=\"other.html\">other</a></body></html>";
    std::ofstream(dir / "other.html") << "<html><head><title>Other</title></head><body>x</body></html>";

    view->HandleMessage(view->GetWindow(), WM_COMMAND, OnlineReferenceView::kHome, 0);
    EXPECT_EQ(view->GetLocation(), fs::path(view->HomeAddress()).lexically_normal().string());
    // The path string is a temporary that lives only until this statement ends, so the pointer is
    // good just for the duration of the call. The location is checked straight afterwards with no
    // message pumping between, so the view must have taken over the path by the time the call
    // returns.
    SendUINotification(UINotify::ShowReferencePage, nullptr, const_cast<char*>((dir / "page.html").string().c_str()));
    EXPECT_EQ(view->GetLocation(), (dir / "page.html").string());
    SendUINotification(UINotify::ShowReferencePage, nullptr, const_cast<char*>((dir / "other.html").string().c_str()));
    struct Step {
        UINT button;
        std::string location;
    };
    // The view stands on other.html, the last of the three entries. Back goes to page.html and
    // again to the home page, then Forward returns to page.html and to other.html, so each entry
    // is reached by a button at least once.
    const Step steps[] = {{OnlineReferenceView::kBack, (dir / "page.html").string()},
                          {OnlineReferenceView::kBack, fs::path(view->HomeAddress()).lexically_normal().string()},
                          {OnlineReferenceView::kForward, (dir / "page.html").string()},
                          {OnlineReferenceView::kForward, (dir / "other.html").string()}};
    for (const Step& s : steps) {
        CUIKButton* pressed = ManagerButton(view->GetWindow(), s.button);
        ASSERT_NE(pressed, nullptr);
        // The command is handed straight to the view, with no click to press the button, so the
        // pressed state is set by hand. Without this the check for an unpressed button below could
        // pass on a button that had never been pressed.
        pressed->SetCheck(1);
        view->HandleMessage(view->GetWindow(), WM_COMMAND, s.button, 0);
        EXPECT_EQ(view->GetLocation(), s.location);
        EXPECT_EQ(pressed->GetCheck(), 0) << "the button is drawn unpressed again";
    }
}

// The editor is looked up with GetEditor and not made here, so it can only be found if the help
// request, or something before it, has opened it. The returned path is checked in every build, the
// view's location only where there is a browser.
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

// Reads the bytes unchanged, so the line ends reach Excerpt as they are stored, and its "\n}\n"
// marker matches plain line feeds only. A file that cannot be opened gives an empty string; the
// shortcut test catches that through its key counts for the sources and its emptiness check for
// the pages.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The build writes the reference's pages beside the program: the page each
// help command opens, and one page for every building block it ships.
TEST_F(Reference, EveryHelpCommandAndEveryShippedBlockFindsItsPage) {
    // Sends the menu command straight to the application object, so no menu has to be opened.
    theApp.OnCmdMsg(ID_HELP_ONLINE_REFERENCE, CN_COMMAND);
    auto* editor = dynamic_cast<HtmlEditor*>(theCUIKApp.GetEditor(kHtmlEditorName));
    ASSERT_NE(editor, nullptr) << "Help > Online Reference opened the online reference";
    OnlineReferenceView* view = editor->GetLastCreatedView();
    ASSERT_NE(view, nullptr);
    // It opens in the organizer's pane, the schematic's left as it was.
    CUIKMainWindow* main = theCUIKApp.GetMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->GetOrganizerWindow(), nullptr);
    EXPECT_TRUE(main->GetOrganizerWindow()->IsCurrentView(view));
    if (main->GetSchematicWindow()) {
        EXPECT_FALSE(main->GetSchematicWindow()->IsCurrentView(view));
    }
    if (view->GetBrowser()) {
        EXPECT_TRUE(fs::is_regular_file(view->GetLocation())) << view->GetLocation();
        EXPECT_TRUE(fs::is_regular_file(fs::path(view->HomeAddress())));
    }
    // The pages the other help commands build their paths to: F1, the
    // editors' shortcut help, and a behavior without a page.
    for (const char* page : {"index.html", "Index.html", "Editors/Schematic Shortcuts.html",
                             "Editors/3DLayout Shortcuts.html", "Behaviors/nodoc.html"})
        EXPECT_TRUE(fs::is_regular_file(docs / page)) << page;

    auto* organizer = dynamic_cast<OrganizerEditor*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    auto* blocks = dynamic_cast<BuildingBlocksView*>(organizer->GetView(0));
    ASSERT_NE(blocks, nullptr);
    const int count = QzGetPrototypeDeclarationCount();
    // With no prototypes the loop below would run zero times and pass without having checked a
    // page.
    ASSERT_GT(count, 0) << "the program's building blocks are loaded";
    for (int i = 0; i < count; ++i) {
        QzObjectDeclaration* d = QzGetPrototypeDeclaration(i);
        ASSERT_NE(d, nullptr);
        const std::string page = blocks->OpenHelpPage(d->GetName());
        // OpenHelpPage answers with the default page for a name it has no page for, as the
        // missing-page test shows. The file check alone would therefore accept a block without a
        // page, since the default page is a file too.
        EXPECT_NE(page, NoDocumentationPage()) << d->GetName();
        EXPECT_TRUE(fs::is_regular_file(page)) << page;
    }
}

// The text a shortcut page shows for a key of the code, "" for none known.
std::string KeyText(const std::string& key) {
    // A character literal arrives with its quotes, three characters in all, so 'A' gives A.
    if (key.size() == 3 && key[0] == '\'') return key.substr(1, 1);
    static const std::map<std::string, std::string> shown = {
        {"VK_ESCAPE", "Esc"},    {"VK_PRIOR", "Page Up"}, {"VK_NEXT", "Page Down"}, {"VK_HOME", "Home"},
        {"VK_END", "End"},       {"VK_LEFT", "Left"},     {"VK_RIGHT", "Right"},    {"VK_UP", "Up"},
        {"VK_DOWN", "Down"},     {"VK_DELETE", "Delete"}, {"VK_SPACE", "Space"},    {"VK_ADD", "Num +"},
        {"VK_SUBTRACT", "Num -"}};
    auto found = shown.find(key);
    if (found != shown.end()) return found->second;
    // The whole name has to match, so VK_F5 gives F5, while a name with letters after the F falls
    // through to the empty string.
    if (std::regex_match(key, std::regex("VK_F[0-9]+"))) return key.substr(3);
    return {};
}

// The keys in `text`: the case labels, or with `anyKey` every key constant.
std::vector<std::string> KeysIn(const std::string& text, bool anyKey) {
    // The first group captures the key alone, without the word case and the colon, and keeps the
    // quotes of a letter or digit, which KeyText relies on. The looser pattern serves the key
    // tables, where the constants stand without case labels.
    const std::regex label(anyKey ? R"((VK_[A-Z0-9_]+|'[A-Z0-9]'))" : R"(case (VK_[A-Z0-9_]+|'[A-Z0-9]'):)");
    std::vector<std::string> keys;
    // A default-constructed iterator marks the end of the matches. Each key is copied into its own
    // string, so the result stays valid after a temporary excerpt passed as the text is gone.
    for (std::sregex_iterator it(text.begin(), text.end(), label), last; it != last; ++it) keys.push_back((*it)[1]);
    return keys;
}

// The text from `start` to the end of the function or line it opens.
std::string Excerpt(const std::string& source, const std::string& start, const char* end) {
    // A start that is not found gives an empty excerpt and so no keys.
    const std::size_t from = source.find(start);
    if (from == std::string::npos) return {};
    // The end marker itself is left out. With "\n}\n" the excerpt stops at the first closing brace
    // in column one, so the indented braces of inner blocks do not cut it short. If the marker is
    // missing, the excerpt runs to the end of the source.
    const std::size_t to = source.find(end, from);
    return source.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The shortcut pages name every key their view answers: the cases of the
// view's key handler and the keys of its key tables, read from its source.
TEST_F(Reference, TheShortcutPagesListEveryKeyOfTheirView) {
    // The directory is fixed when the test is compiled, so the source tree must still be there
    // when it runs.
    const fs::path sources(ZELK_SOURCE_DIR);
    const std::string schematic = ReadText(sources / "authoring/schematic/editor/src/view/SchematicKeys.cpp");
    const std::string layout = ReadText(sources / "authoring/layout3d/src/UIK3DViewMessages.cpp");
    struct Page {
        std::string file;
        std::vector<std::string> keys;
    };
    std::vector<Page> pages = {
        {"Schematic Shortcuts.html", KeysIn(Excerpt(schematic, "int CUIKSchematicView::HandleKey(", "\n}\n"), false)},
        {"3DLayout Shortcuts.html", KeysIn(Excerpt(layout, "LRESULT CUIK3DLayoutView::HandleKey(", "\n}\n"), false)}};
    // The letter keys are handled by a step of their own.
    for (const std::string& key : KeysIn(Excerpt(schematic, "int CUIKSchematicView::HandleLetterKey(", "\n}\n"), false))
        pages[0].keys.push_back(key);
    // The " = " in the search text finds the table's definition and not a later use of its name,
    // and the first semicolon closes the initializer.
    for (const char* table : {"kCameraToolKeys[] = ", "kAxisControls[] = "})
        for (const std::string& key : KeysIn(Excerpt(layout, table, ";"), true)) pages[1].keys.push_back(key);
    // Renaming a handler or a table would leave its excerpt empty, and the loop below would then
    // check too little without complaint. The lower bounds turn a large loss of keys into a
    // failure.
    EXPECT_GT(pages[0].keys.size(), 20u);
    EXPECT_GT(pages[1].keys.size(), 20u);
    for (const Page& p : pages) {
        const std::string page = ReadText(docs / "Editors" / p.file);
        ASSERT_FALSE(page.empty()) << p.file;
        for (const std::string& key : p.keys) {
            const std::string text = KeyText(key);
            // A key newly handled by a view also needs a name in KeyText, or the test stops here.
            ASSERT_FALSE(text.empty()) << key << ": a key the pages do not know how to name";
            // The tags are part of the search, so F1 is not found inside F12, nor the letter A in
            // ordinary text.
            EXPECT_NE(page.find("<kbd>" + text + "</kbd>"), std::string::npos) << p.file << ": " << key;
        }
    }
}

// A view whose page cannot host the HTML view.
class ViewWithoutViewer : public OnlineReferenceView {
public:
    using OnlineReferenceView::OnlineReferenceView;

protected:
    // The override is reached only by calls made after the base constructor has finished, since a
    // virtual call inside that constructor would go to the base version.
    CUIKWebBrowserDialog* MakeBrowser(CWnd*) override { return nullptr; }
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// After a resize the toolbar stays 21 pixels high over the whole width, the
// margin runs down the left, and the browser (or, without one, the frame
// and its text) fills the rest.
TEST_F(Reference, ResizingKeepsTheToolbarAndThePageBelowIt) {
    auto* editor = Make<HtmlEditor>(kHtmlEditorName);
    ASSERT_NE(editor, nullptr);
    // Built directly with new, since the editor's own factory would not make this subclass. The
    // test never deletes it.
    auto* bare = new ViewWithoutViewer(editor);
    theCUIKApp.GetMainWindow()->GetSchematicWindow()->AddView(editor, bare);
    WinPumpMessages();
    // The cast gives both list entries the same pointer type, which the braced list needs to
    // deduce its element type. Where the HTML view is built in, the loop covers both layouts.
    for (OnlineReferenceView* view : {static_cast<OnlineReferenceView*>(bare), editor->GetLastCreatedView()}) {
        ASSERT_NE(view, nullptr);
        CUIKWindow* w = view->GetWindow();
        ASSERT_TRUE(w && w->GetWnd());
        // Each toolbar button shows its picture, the next one checked and
        // disabled.
        for (auto [id, normal] : {std::pair<UINT, UINT>{OnlineReferenceView::kBack, 0x3D3},
                                  {OnlineReferenceView::kForward, 0x3D5},
                                  {OnlineReferenceView::kHome, 0x3D7}}) {
            CUIKButton* b = ManagerButton(w, id);
            ASSERT_NE(b, nullptr) << id;
            ASSERT_NE(b->GetWinButton(), nullptr) << id;
            std::vector<UINT> pictures;
            for (int state = 0; state < 5; ++state) pictures.push_back(b->GetWinButton()->GetBitmapID(state));
            // The five states use two pictures with neighbouring ids: for Back, states 0 and 1
            // give 0x3D3 and states 2 to 4 give 0x3D4.
            EXPECT_EQ(pictures, (std::vector<UINT>{normal, normal, normal + 1, normal + 1, normal + 1})) << id;
        }
        if (CUIKWebBrowserDialog* browser = view->GetBrowser()) {
            // As the view first places it, before any resize.
            RECT r{}, page{};
            w->GetWnd()->GetClientRect(&r);
            // GetWindowRect answers in screen coordinates. The mapping that follows treats the
            // rectangle as two points and converts them to the parent's client area, where the
            // expected values are.
            browser->GetWindowRect(&page);
            ::MapWindowPoints(nullptr, w->GetWnd()->GetSafeHwnd(), reinterpret_cast<POINT*>(&page), 2);
            EXPECT_TRUE(SameRect(page, RECT{r.left + 6, r.top + 21, r.right, r.bottom}));
        }
        for (const SIZE size : {SIZE{420, 300}, SIZE{640, 480}}) {
            SCOPED_TRACE(std::to_string(size.cx) + (view->GetBrowser() ? " with the browser" : " without"));
            // SWP_NOMOVE makes the two zeros for the position count for nothing. The size is that
            // of the whole window, borders included if it has them, so the client area is read
            // again below and not taken from the loop's numbers.
            w->GetWnd()->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            WinPumpMessages();
            // The message carries zero for its width and height, so the view can reach the
            // expected rectangles only by asking the window for its client area.
            view->HandleMessage(w, WM_SIZE, 0, 0);
            RECT r{};
            w->GetWnd()->GetClientRect(&r);
            // In a client area of 420 by 300 the toolbar covers 0, 0 to 420, 21, the margin 0, 21
            // to 6, 300, and the browser 6, 21 to 420, 300.
            EXPECT_TRUE(SameRect(w->GetGraphicItem(OnlineReferenceView::kToolbar)->GetRect(),
                                 RECT{r.left, r.top, r.right, r.top + 21}));
            EXPECT_TRUE(SameRect(w->GetGraphicItem(OnlineReferenceView::kMargin)->GetRect(),
                                 RECT{r.left, r.top + 21, r.left + 6, r.bottom}));
            if (CUIKWebBrowserDialog* browser = view->GetBrowser()) {
                RECT page{};
                browser->GetWindowRect(&page);
                ::MapWindowPoints(nullptr, w->GetWnd()->GetSafeHwnd(), reinterpret_cast<POINT*>(&page), 2);
                EXPECT_TRUE(SameRect(page, RECT{r.left + 6, r.top + 21, r.right, r.bottom}));
            } else {
                // Unlike the browser, the frame starts at the very top, so it also spans the
                // height of the toolbar.
                EXPECT_TRUE(SameRect(w->GetGraphicItem(OnlineReferenceView::kFrame)->GetRect(),
                                     RECT{r.left + 6, r.top, r.right, r.bottom}));
                // The text box keeps a fixed place and a size of 285 by 15 pixels at both window
                // sizes; it does not grow with the page.
                EXPECT_TRUE(SameRect(w->GetGraphicItem(OnlineReferenceView::kFallbackText)->GetRect(),
                                     RECT{r.left + 15, r.top + 26, r.left + 300, r.top + 41}));
            }
        }
    }
}

// Uses the subclass whose MakeBrowser yields nothing, so the fallback is covered even in a build
// that has the HTML view.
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
    // The text sits in the middle of its box, both ways.
    WinPumpMessages();
    // The picture covers what the rectangles in the resize test cannot show, namely where the text
    // is drawn inside its box. Messages are pumped first so that pending painting is done before
    // the comparison.
    EXPECT_WINDOW_PICTURE(w->GetWnd()->GetSafeHwnd(), "authoring/managers/tests/pictures/reference-without-viewer.png");
    // Without a browser the buttons do nothing.
    view->HandleMessage(w, WM_COMMAND, OnlineReferenceView::kHome, 0);
    EXPECT_EQ(view->GetLocation(), "");
    // A view with the HTML view shows no such text.
    OnlineReferenceView* real = editor->GetLastCreatedView();
    ASSERT_NE(real, nullptr);
    // The opposite case can be checked only where the HTML view is built in; elsewhere the
    // editor's own view has no browser either.
    if (real->GetBrowser()) {
        EXPECT_EQ(real->GetWindow()->GetGraphicItem(OnlineReferenceView::kFallbackText), nullptr);
    }
}

}  // namespace
