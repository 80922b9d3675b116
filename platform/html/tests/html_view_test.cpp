// The HTML view over pages written by the test: layout of text and links,
// following a link, the history walked back and forward, missing pages,
// style sheets of the page's folder, and paths in either separator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "html/HtmlView.h"
#include "mfc/afxwin.h"
#include "zelktest/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a new 600 by 400 view inside a popup, and a folder of its own with two pages
// that link to each other, a style sheet and one long page. No page is loaded in SetUp, so the
// history starts empty and a test's first Navigate makes entry 0.
class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        top.CreateEx(0, AfxRegisterWndClass(0), "pages", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
        ASSERT_TRUE(view.Create(RECT{0, 0, 600, 400}, &top, 1383));
        Write("index.html",
              "<html><head><title>Start</title><link rel=stylesheet href=\"style.css\"></head><body>"
              "<h1>Welcome</h1><p>Read <a href=\"Behaviors/walk.html\">walk</a> next.</p></body></html>");
        Write("style.css", "h1 { margin-top: 0px; margin-bottom: 0px; }");
        Write("Behaviors/walk.html",
              "<html><head><title>Walk</title></head><body><p>Walks.</p><a href=\"../index.html\">back</a>"
              "</body></html>");
        // A long unbroken word, a long run of spaces and 200 paragraphs. The 16 pixel margins
        // between the paragraphs alone come to more than 3000 pixels, well beyond the 400 of the
        // window.
        Write(
            "long.html", "<html><body>" + std::string(200, 'x') + std::string(2000, ' ') + [] {
                std::string s;
                for (int i = 0; i < 200; ++i) s += "<p>line</p>";
                return s;
            }() + "</body></html>");
    }
    void TearDown() override {
        // The child goes first, because destroying the parent would take the child's window with
        // it.
        view.DestroyWindow();
        top.DestroyWindow();
    }
    void Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // Names such as "Behaviors/walk.html" need their folder made before the file can be
        // opened.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // The client point over the first link's text, found by probing.
    POINT FindLink() {
        // The steps of 2 and 4 pixels are finer than a word of text, so a visible link is hit. A
        // result of -1 means none was found, which the callers check before using the point.
        for (int y = 0; y < 400; y += 2)
            for (int x = 0; x < 600; x += 4)
                if (!view.LinkAt(x, y).empty()) return POINT{x, y};
        return POINT{-1, -1};
    }

    zelktest::TempDir dir;
    CWnd top;
    HtmlView view;
};

TEST_F(HtmlViewTest, APageShowsItsTitleTextAndLinks) {
    ASSERT_TRUE(view.Navigate(Path("index.html").c_str()));
    EXPECT_EQ(view.GetTitle(), "Start");
    EXPECT_NE(view.GetText().find("Welcome"), std::string::npos);
    EXPECT_EQ(view.GetText().find("Start"), std::string::npos) << "the head is not shown";
    EXPECT_GT(view.GetDocumentHeight(), 0);
    const POINT p = FindLink();
    ASSERT_GE(p.x, 0) << "the link is laid out somewhere";
    // The href in the page is relative; the view answers with the full path.
    EXPECT_EQ(view.LinkAt(p.x, p.y), Path("Behaviors/walk.html"));
}

TEST_F(HtmlViewTest, ALinkThenBackAndForwardWalkTheHistory) {
    ASSERT_TRUE(view.Navigate(Path("index.html").c_str()));
    EXPECT_FALSE(view.CanGoBack());
    const POINT p = FindLink();
    ASSERT_GE(p.x, 0);
    // SendMessage returns after the handler has run, so the new page is already loaded on the next
    // line.
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(view.GetLocation(), Path("Behaviors/walk.html"));
    EXPECT_EQ(view.GetTitle(), "Walk");
    struct Step {
        bool back;
        bool moved;
        std::string location;
    };
    // The history is index, walk with walk current. Back reaches index, a second back is refused,
    // forward reaches walk and a second forward is refused; a refused move must leave the location
    // as it was.
    const Step steps[] = {{true, true, Path("index.html")},
                          {true, false, Path("index.html")},
                          {false, true, Path("Behaviors/walk.html")},
                          {false, false, Path("Behaviors/walk.html")}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.back ? view.GoBack() : view.GoForward(), s.moved ? TRUE : FALSE);
        EXPECT_EQ(view.GetLocation(), s.location);
    }
    // A new page after going back drops the entries ahead.
    view.GoBack();
    // Index is current with walk ahead of it. The new page replaces walk, leaving index, long, so
    // going back once must reach index.
    ASSERT_TRUE(view.Navigate(Path("long.html").c_str()));
    EXPECT_FALSE(view.CanGoForward());
    EXPECT_TRUE(view.GoBack());
    EXPECT_EQ(view.GetLocation(), Path("index.html"));
}

TEST_F(HtmlViewTest, AddressesInEitherFormReachTheSameFile) {
    std::string backslashed = Path("Behaviors/walk.html");
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    // Navigate normalises before it stores, so the four spellings must give one and the same
    // location.
    const std::string cases[] = {Path("Behaviors/walk.html"), "file://" + Path("Behaviors/walk.html"), backslashed,
                                 Path("Behaviors/../Behaviors/./walk.html")};
    for (const std::string& address : cases) {
        EXPECT_TRUE(view.Navigate(address.c_str())) << address;
        EXPECT_EQ(view.GetLocation(), Path("Behaviors/walk.html")) << address;
        EXPECT_EQ(view.GetTitle(), "Walk") << address;
    }
}

TEST_F(HtmlViewTest, AMissingPageSaysSoAndStaysInTheHistory) {
    ASSERT_TRUE(view.Navigate(Path("index.html").c_str()));
    // A failed Navigate still adds its entry. After the two failures the history is index, nodoc,
    // http, which is why two steps back are needed to reach Start; the first lands on the missing
    // page again and still returns TRUE.
    EXPECT_FALSE(view.Navigate(Path("nodoc.html").c_str()));
    EXPECT_EQ(view.GetTitle(), "Page not found");
    EXPECT_NE(view.GetText().find("nodoc.html"), std::string::npos);
    EXPECT_FALSE(view.Navigate("http://example.com/page.html")) << "nothing is fetched from the network";
    EXPECT_TRUE(view.GoBack());
    EXPECT_TRUE(view.GoBack());
    EXPECT_EQ(view.GetTitle(), "Start");
    // A null address is refused before the history is touched.
    EXPECT_FALSE(view.Navigate(nullptr));
}

TEST_F(HtmlViewTest, ALongPageScrollsWithinItsHeight) {
    ASSERT_TRUE(view.Navigate(Path("long.html").c_str()));
    const int height = view.GetDocumentHeight();
    ASSERT_GT(height, 400);
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(view.GetScrollPosition(), 0);
    view.ScrollTo(1000000);
    RECT c;
    view.GetClientRect(&c);
    // The furthest position puts the page's last line at the bottom of the client area, not at its
    // top.
    EXPECT_EQ(view.GetScrollPosition(), height - (c.bottom - c.top));
    view.ScrollTo(-5);
    EXPECT_EQ(view.GetScrollPosition(), 0);
    // Sends the pending paint message at once, so that drawing runs within the test too.
    view.UpdateWindow();
}

}  // namespace
