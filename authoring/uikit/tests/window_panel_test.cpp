// Panels (title bar, dragging, the messages they turn into commands), ghost
// lines (saved, drawn, XORed away, restored) and floating view windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gliferu_ids.h"
#include "uikit/UIKChildWnd.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKStatusBar.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"

using uiktest::ClientShot;
using uiktest::WindowTest;

namespace {

// A panel that records the commands its window is sent.
class RecordingPanel : public CUIKDialogWindow {
public:
    // Both records are made before the base class runs, and its result is returned unchanged, so a
    // test can check what CUIKDialogWindow itself answered.
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            commands.push_back(static_cast<UINT>(wParam));
            commandParams.push_back(lParam);
        }
        heard.push_back(message);
        return CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    }
    // Counts from the start of the panel's life unless the test clears heard first, so creation
    // and showing are included by default.
    int Heard(UINT message) const { return static_cast<int>(std::count(heard.begin(), heard.end(), message)); }
    std::vector<UINT> commands;
    std::vector<LPARAM> commandParams;  // 0: no control sent it
    std::vector<UINT> heard;
};

// The panels made here are 200 wide and 150 high with a title of 20 rows, and the numbers in the
// tests below follow from that.
class PanelTest : public WindowTest {
protected:
    // The caller holds the panel and has to Release it; the tests then pump messages so that
    // nothing queued for it is left for the next test.
    RecordingPanel* MakePanel() {
        auto* p = new RecordingPanel;
        EXPECT_EQ(p->Create("Colors", RECT{100, 100, 300, 250}, &top, 20, 0x808080, 0x404040, 0xFFFFFF), 0);
        return p;
    }
    RECT WindowRectOf(CUIKWindow* w) {
        RECT r{0, 0, 0, 0};
        w->GetWindowRect(&r);
        return r;
    }
};

// The screen of a window, painted in stripes so that every restored pixel
// can be told from its neighbours.
void PaintStripes(CWnd* w) {
    // The stripes are four pixels wide and repeat after eight: x 0 to 3 is near white, 4 to 7
    // green, 8 to 11 near white again.
    CDC* dc = w->GetDC();
    for (int x = 0; x < 200; x += 4)
        dc->FillSolidRect(x, 0, 4, 200, (x / 4) % 2 ? RGB(10, 200, 30) : RGB(250, 250, 250));
    w->ReleaseDC(dc);
}

// The tab bar side of a floating window: takes the view's window back into
// the test window, as a tab bar puts it back into its frame.
class TabBarSide : public CUIKFloatingViewHost {
public:
    // The frame is borrowed and must outlive this object, since returned view windows are made its
    // children.
    explicit TabBarSide(CWnd* frame) : frame_(frame) {}
    void ReturnFloatingView(CUIKView* view, CUIKWindow* window, const char* title) override {
        // The detached flag is read at the moment of the call, so the tests see the state the
        // floating window handed over and not a later one; -1 marks a call without a window.
        returned.push_back({view, window, title, window ? window->IsDetached() : -1});
        // The new parent has to be set within this call. Windows destroys child windows along with
        // their parent, so a view window still inside the floating window would go with it.
        if (window) ::SetParent(window->GetWnd()->GetSafeHwnd(), frame_->GetSafeHwnd());
    }
    // Keeps the address for comparison and never uses the object behind it.
    void ForgetSeparatedWindow(CUIKWinChildWnd* w) override { forgotten.push_back(w); }
    struct Return {
        CUIKView* view;
        CUIKWindow* window;
        std::string title;
        int detached;
    };
    std::vector<Return> returned;
    std::vector<CUIKWinChildWnd*> forgotten;

private:
    CWnd* frame_;
};

// Takes a fresh picture on each call and lists the pixels row by row, with right and bottom
// excluded. For an area starting at 0,0 and 120 wide, pixel (x, y) is at index y * 120 + x.
std::vector<COLORREF> Area(HWND h, RECT r) {
    ClientShot shot(h);
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(shot.At(x, y));
    return out;
}

}  // namespace

TEST_F(PanelTest, APanelIsAHiddenPopupWithItsTitleBar) {
    RecordingPanel* p = MakePanel();
    HWND h = p->GetWnd()->GetSafeHwnd();
    EXPECT_EQ(p->GetClassID(), 0xC0000056u);
    // Masking with all three styles checks two things at once: the popup bit is set, and the
    // visible and child bits are clear.
    EXPECT_EQ(::GetWindowLong(h, GWL_STYLE) & (WS_POPUP | WS_VISIBLE | WS_CHILD), static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(::GetWindow(h, GW_OWNER), top.GetSafeHwnd());
    CUIKGraphicItem* title = p->GetTitleItem();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetItemID(), kUIKDialogTitleId);
    EXPECT_EQ(title->GetKind(), CUIK_GRAPHICITEM_FRAME);
    EXPECT_STREQ(title->GetItemText().GetString(), "Colors");
    // The title is placed in the panel's own coordinates, so its right edge is the panel's width,
    // 300 - 100 = 200, and its bottom is the title height given to Create.
    RECT r = title->GetRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(title->GetColor(), 0x808080u);
    EXPECT_EQ(title->GetBackColor(), 0x404040u);
    EXPECT_EQ(title->GetTextColor(), 0xFFFFFFu);

    // The title pointer fetched earlier is used again after this call, so changing the height has
    // to keep the same item and not make a new one.
    p->SetTitleHeight(30);
    EXPECT_EQ(p->GetTitleItem()->GetRect().bottom, 30);
    p->SetTitleColors(1, 2, 3);
    EXPECT_EQ(title->GetColor(), 1u);
    EXPECT_EQ(title->GetBackColor(), 2u);
    EXPECT_EQ(title->GetTextColor(), 3u);
    p->SetTitleAlign(1, 2);
    EXPECT_EQ(title->GetXAlign(), 1);
    EXPECT_EQ(title->GetYAlign(), 2);
    EXPECT_EQ(p->SetTitleFontProperties(3), 1);
    EXPECT_EQ(title->GetFontIndex(), 3);
    p->Release();
    WinPumpMessages();
}

TEST_F(PanelTest, PanelsAreOwnedThroughAnyOfTheirParentForms) {
    CUIKWindow* pane = MakeWindow("Pane", RECT{10, 10, 200, 200});
    // The edit item is used as a CUIKWrapper, the type taken by the third form of Create. The
    // static_cast checks nothing at run time, so the item kind must stay one that is a wrapper.
    auto* frame = static_cast<CUIKWrapper*>(
        pane->AddGraphicItem("Field", CUIK_GRAPHICITEM_EDIT, RECT{5, 5, 80, 25}, 0, 3, nullptr));
    ASSERT_NE(frame, nullptr);
    const RECT r{100, 100, 300, 250};
    struct Case {
        const char* form;
        int result;
    };
    // The forms are told apart by the static type of the parent argument, which is why each has
    // its own call below and the null parent needs a cast to choose its overload.
    const Case cases[] = {{"window", 0}, {"framework window", 0}, {"frame", 0}, {"no frame", -1}};
    for (const Case& c : cases) {
        auto* p = new CUIKDialogWindow;
        int result = 0;
        std::string form = c.form;
        if (form == "window") result = p->Create("Panel", r, &top, 18, 0, 0, 0);
        if (form == "framework window") result = p->Create("Panel", r, pane, 18, 0, 0, 0);
        if (form == "frame") result = p->Create("Panel", r, frame, 18, 0, 0, 0);
        if (form == "no frame") result = p->Create("Panel", r, static_cast<CUIKWrapper*>(nullptr), 18, 0, 0, 0);
        EXPECT_EQ(result, c.result) << c.form;
        if (result == 0) {
            HWND h = p->GetWnd()->GetSafeHwnd();
            // Pane and frame lie inside the main window, so the owner's root is compared. That
            // holds whether the owner is the main window itself or a child in it.
            EXPECT_EQ(::GetAncestor(::GetWindow(h, GW_OWNER), GA_ROOT), top.GetSafeHwnd()) << c.form;
            EXPECT_NE(p->GetTitleItem(), nullptr) << c.form;
        } else {
            EXPECT_EQ(p->GetTitleItem(), nullptr) << c.form;
        }
        // Release is also due after a failed Create, because the object exists even though it got
        // no title.
        p->Release();
    }
    pane->Release();
    WinPumpMessages();
}

TEST_F(PanelTest, DraggingTheTitleMovesThePanelByTheCursorsMovement) {
    RecordingPanel* p = MakePanel();
    p->Show();
    WinPumpMessages();
    RECT before = WindowRectOf(p);
    // The title bar shows the panel's name.
    int ink = 0;
    // Counts the pixels that differ from the title's fill colour, leaving out a one pixel border
    // so that an edge line cannot pass for text.
    for (COLORREF c : Area(p->GetWnd()->GetSafeHwnd(), RECT{1, 1, 199, 19})) ink += c != 0x808080;
    EXPECT_GT(ink, 0);
    EXPECT_WINDOW_PICTURE(p->GetWnd()->GetSafeHwnd(), "authoring/uikit/tests/pictures/panel-with-its-title.png");
    // The title covers rows 0 to 19, so +19 is its last row and +20, used just below, is the first
    // row that must not start a drag.
    POINT title{before.left + 50, before.top + 19};
    // A press below the title bar, on its first row, moves nothing.
    WinInjectMouse(before.left + 50, before.top + 20, 0, false);
    WinInjectMouse(before.left + 50, before.top + 20, 1, true);
    WinPumpMessages();
    WinInjectMouse(before.left + 70, before.top + 80, 0, false);
    WinInjectMouse(before.left + 70, before.top + 80, 1, false);
    WinPumpMessages();
    EXPECT_EQ(p->IsDragging(), 0);
    EXPECT_EQ(WindowRectOf(p).left, before.left);

    // A press on the title's last row starts the drag and goes on to ask for
    // the panel's activation.
    p->GetWnd()->SetActivatable(1);
    // Cleared so that the count of activation messages starts with this press and leaves out those
    // from showing the panel.
    p->heard.clear();
    WinInjectMouse(title.x, title.y, 0, false);
    WinInjectMouse(title.x, title.y, 1, true);
    WinPumpMessages();
    EXPECT_EQ(p->IsDragging(), 1);
    EXPECT_EQ(p->Heard(CUIKWM_ACTIVATE), 1);
    // While the main window drags an object the panel stays put.
    host.dragging = 1;
    WinInjectMouse(title.x + 30, title.y + 30, 0, false);
    WinPumpMessages();
    EXPECT_EQ(WindowRectOf(p).left, before.left);
    host.dragging = 0;
    // The cursor goes back to the point of the press before the flag's effect is left behind, so
    // the steps below start with no offset.
    WinInjectMouse(title.x, title.y, 0, false);
    WinPumpMessages();
    struct Step {
        int dx, dy;
    };
    // Offsets are from the point of the press, not from the previous step. Going from {17, 5} to
    // {40, 31} moves the cursor by 23 and 26, yet the panel must stand 40 and 31 from where it
    // began; an error that adds up from move to move would show here.
    const Step steps[] = {{17, 5}, {40, 31}, {-12, 60}};
    for (const Step& s : steps) {
        WinInjectMouse(title.x + s.dx, title.y + s.dy, 0, false);
        WinPumpMessages();
        RECT now = WindowRectOf(p);
        EXPECT_EQ(now.left - before.left, s.dx);
        EXPECT_EQ(now.top - before.top, s.dy);
        // A drag may move the panel but not resize it.
        EXPECT_EQ(now.right - now.left, 200);
    }
    // Released far outside the panel: the next move ends the drag.
    WinInjectMouse(600, 460, 0, false);
    WinInjectMouse(600, 460, 1, false);
    WinPumpMessages();
    // The position is read again because the panel may have followed the cursor to the release
    // point; the next moves are aimed relative to it.
    RECT atRelease = WindowRectOf(p);
    WinInjectMouse(atRelease.left + 5, atRelease.top + 40, 0, false);
    WinPumpMessages();
    EXPECT_EQ(p->IsDragging(), 0);
    // With the capture still held, the panel would go on receiving mouse input meant for other
    // windows.
    EXPECT_EQ(::GetCapture(), nullptr);
    // Taken after the move that ended the drag, so the following move is measured against the
    // panel's resting place.
    RECT after = WindowRectOf(p);
    WinInjectMouse(atRelease.left + 50, atRelease.top + 90, 0, false);
    WinPumpMessages();
    EXPECT_EQ(WindowRectOf(p).left, after.left);
    // A press on the title's first row starts a drag too.
    WinInjectMouse(after.left + 50, after.top, 0, false);
    WinInjectMouse(after.left + 50, after.top, 1, true);
    WinPumpMessages();
    EXPECT_EQ(p->IsDragging(), 1);
    // The release alone is not what the test relies on; the one pixel move after it gives the
    // panel the move on which it ends the drag.
    WinInjectMouse(after.left + 50, after.top, 1, false);
    WinInjectMouse(after.left + 51, after.top, 0, false);
    WinPumpMessages();
    EXPECT_EQ(p->IsDragging(), 0);
    p->Release();
    WinPumpMessages();
}

TEST_F(PanelTest, EscapeFromAComboBecomesOkAndATextRequestCancelsNothing) {
    RecordingPanel* p = MakePanel();
    HWND h = p->GetWnd()->GetSafeHwnd();
    // The message is sent, not posted, and the command is checked without pumping, so the panel
    // has to issue IDOK before this call returns. The 7 does not turn up in the command.
    EXPECT_EQ(::SendMessage(h, CUIKWM_ESCAPE, 7, 0), 1);
    ASSERT_EQ(p->commands.size(), 1u);
    EXPECT_EQ(p->commands[0], static_cast<UINT>(IDOK));
    EXPECT_EQ(p->commandParams[0], 0);

    char text[32] = {};
    LRESULT n = ::SendMessage(h, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    // The length leaves out the terminating zero: "Colors" has 6 characters.
    EXPECT_EQ(n, 6);
    EXPECT_STREQ(text, "Colors");
    EXPECT_EQ(p->commands.size(), 1u);
    // The handler is called directly to see its own answer. Without a buffer it gives -1, the same
    // value as for a message it leaves to the default handling.
    EXPECT_EQ(p->HandleMessage(p->GetWnd(), WM_GETTEXT, 0, 0), -1);
    // Messages the panel does not know go on to the default handling.
    EXPECT_EQ(p->HandleMessage(p->GetWnd(), WM_KEYDOWN, VK_RETURN, 0), -1);
    p->Release();
    WinPumpMessages();
}

TEST_F(PanelTest, TabKeysWalkThePanelsFields) {
    RecordingPanel* p = MakePanel();
    // The fields lie side by side below the title: id 1 spans x 10 to 60, id 2 70 to 120 and id 3
    // 130 to 180.
    for (UINT id = 1; id <= 3; ++id)
        p->AddGraphicItem("field", CUIK_GRAPHICITEM_EDIT,
                          RECT{10 + 60 * static_cast<int>(id - 1), 40, 60 * static_cast<int>(id), 60}, 0, id, nullptr);
    p->Show();
    WinPumpMessages();
    auto edit = [&](UINT id) { return p->GetControl(id)->GetCWnd()->GetSafeHwnd(); };
    HWND h = p->GetWnd()->GetSafeHwnd();
    ::SetFocus(edit(1));
    ::SendMessage(h, CUIKWM_TABNEXT, 1, 0);
    EXPECT_EQ(::GetFocus(), edit(2));
    ::SendMessage(h, CUIKWM_TABPREV, 1, 0);
    // The field to leave is named by wParam, not by the focus. The focus is on field 2 here, whose
    // predecessor would be 1; going back from field 1 wraps round to the last field, 3.
    EXPECT_EQ(::GetFocus(), edit(3));
    p->Release();
    WinPumpMessages();
}

TEST_F(PanelTest, TheDrawerChecksItsArguments) {
    // Asking for no lines still gives one, so index 0 is usable on any drawer made here.
    CUIKDrawer drawer(0);
    EXPECT_EQ(drawer.GetLineCount(), 1);
    EXPECT_EQ(drawer.GetThickness(0), 5);
    // 16 is the depth before anything is drawn; the pattern test below sees 32 after its first
    // draw. An index out of range gives 0.
    EXPECT_EQ(drawer.GetColorDepth(0), 16);
    EXPECT_EQ(drawer.GetColorDepth(1), 0);
    EXPECT_EQ(drawer.GetColorDepth(-1), 0);
    EXPECT_EQ(drawer.GetClassID(), UIK_CLASS_DIALOGWINDOW);
    EXPECT_EQ(drawer.GetSavedRect(0, nullptr), 0);
    // Two lines make 0 and 1 the valid indexes, so 2 is the first one past the end.
    CUIKDrawer two(2);
    POINT a{10, 10}, b{60, 10};
    WinPumpMessages();
    std::vector<COLORREF> clean = Area(top.GetSafeHwnd(), RECT{0, 0, 80, 30});
    struct Case {
        const POINT* from;
        const POINT* to;
        CWnd* window;
        int index;
        int result;
    };
    const Case cases[] = {
        {&a, &b, &top, 2, -29},
        {&a, &b, &top, -1, -29},
        {nullptr, &b, &top, 0, UIKResult::NothingDone},
        {&a, nullptr, &top, 0, UIKResult::NothingDone},
        {&a, &b, nullptr, 0, UIKResult::NothingDone},
    };
    // The fourth argument asks for the screen to be saved first, the fifth is the line's index,
    // the sixth chooses a drawn line over the pattern, and the seventh makes that line dotted and
    // blue. A bad index and a null argument give different codes.
    for (const Case& c : cases) EXPECT_EQ(two.DrawGhostLine(c.from, c.to, c.window, 1, c.index, 0, 0), c.result);
    // The setter answers a bad index with 0, while drawing and restoring answer -29, so callers
    // cannot treat the results alike.
    EXPECT_EQ(two.SetGhostLineSaved(1, 2), 0);
    EXPECT_EQ(two.RestoreGhostLine(&top, 2), -29);
    // Nothing saved yet: nothing is drawn.
    EXPECT_EQ(two.RestoreGhostLine(&top, 1), 0);
    EXPECT_EQ(two.RestoreGhostLine(nullptr, 1), 0);
    EXPECT_EQ(Area(top.GetSafeHwnd(), RECT{0, 0, 80, 30}), clean);
    // A window object without its window gives no context: the user is told
    // and nothing is drawn.
    auto* bar = new CUIKStatusBar;
    ASSERT_EQ(bar->Create(&top), 0);
    // The drawer's complaint reaches the user through the application's status bar, so one has to
    // be in place before the failing draw.
    app.statusBar = bar;
    bar->Layout(0, 277, 640, 300);
    CWnd unmade;
    // The result is 0 even though no context could be had; the failure shows in the status text
    // alone.
    EXPECT_EQ(two.DrawGhostLine(&a, &b, &unmade, 1, 0, 0, 0), 0);
    CUIKString text;
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("Resources low, you should save your level & quit"));
    // A line drawn and saved on a real window tells of no drawing error.
    bar->PrintMessage("", 0);
    EXPECT_EQ(two.DrawGhostLine(&a, &b, &top, 1, 0, 1, 0), 0);
    EXPECT_EQ(two.RestoreGhostLine(&top, 0), 0);
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString(""));
    // The application's pointer is cleared before the bar is released, so that it never points to
    // a released bar.
    app.statusBar = nullptr;
    bar->Release();
    // The flag is global and would otherwise carry the error over into later tests.
    theStatusErrorFlag = 0;
}

TEST_F(PanelTest, APatternGhostDrawnTwiceLeavesTheScreenAsItWas) {
    WinPumpMessages();
    PaintStripes(&top);
    const RECT area{0, 0, 120, 60};
    std::vector<COLORREF> before = Area(top.GetSafeHwnd(), area);
    CUIKDrawer drawer(1);
    POINT from{20, 30}, to{90, 30};
    ASSERT_EQ(drawer.DrawGhostLine(&from, &to, &top, 0, 0, 0, 0), 0);
    // The depth has changed from its initial 16 because drawing takes it from the window's
    // context.
    EXPECT_EQ(drawer.GetColorDepth(0), 32);
    RECT saved;
    // The rectangle is the line widened by half the thickness, 5 / 2 = 2, on each side: 20 - 2 =
    // 18, 30 - 2 = 28, 90 + 2 = 92 and 30 + 2 = 32. It is known even though this draw did not ask
    // for a save.
    ASSERT_EQ(drawer.GetSavedRect(0, &saved), 1);
    EXPECT_EQ(saved.left, 18);
    EXPECT_EQ(saved.top, 28);
    EXPECT_EQ(saved.right, 92);
    EXPECT_EQ(saved.bottom, 32);
    std::vector<COLORREF> ghost = Area(top.GetSafeHwnd(), area);
    EXPECT_NE(ghost, before);
    // Only the line's rectangle changed.
    ClientShot shot(top.GetSafeHwnd());
    // With the bottom edge excluded the ghost fills rows 28 to 31, so 27 and 32 are the rows that
    // touch it from outside.
    for (int x = 0; x < 120; ++x) {
        EXPECT_EQ(shot.At(x, 27), before[27 * 120 + x]) << x;
        EXPECT_EQ(shot.At(x, 32), before[32 * 120 + x]) << x;
    }
    // The ghost is the screen XORed with the resource's pattern, laid from
    // the window's origin.
    CBitmap* pattern = GetUIBitmap(IDB_GHOST_PATTERN);
    ASSERT_NE(pattern, nullptr);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(pattern);
    // The pattern repeats every 8 pixels from the window's corner, not from the line's. The
    // ghost's first pixel (18, 28) therefore takes pattern pixel (2, 4). Tied to the line instead,
    // the pattern would start at (0, 0) there.
    for (int y = saved.top; y < saved.bottom; ++y)
        for (int x = saved.left; x < saved.right; ++x)
            ASSERT_EQ(shot.At(x, y), (before[static_cast<size_t>(y * 120 + x)] ^ mem.GetPixel(x % 8, y % 8)) & 0xFFFFFF)
                << x << "," << y;
    // The pattern is taken out of the context before it is given back, because GDI does not delete
    // a bitmap that is still selected.
    mem.SelectObject(old);
    ReleaseUIBitmap(IDB_GHOST_PATTERN);
    // XOR with the same pattern cancels itself, (s ^ p) ^ p = s, so the second draw must use the
    // same points and thickness as the first.
    ASSERT_EQ(drawer.DrawGhostLine(&from, &to, &top, 0, 0, 0, 0), 0);
    EXPECT_EQ(Area(top.GetSafeHwnd(), area), before);
    // Saved, drawn and restored: the stripes come back where they were.
    ASSERT_EQ(drawer.DrawGhostLine(&from, &to, &top, 1, 0, 0, 0), 0);
    EXPECT_EQ(drawer.RestoreGhostLine(&top, 0), 0);
    EXPECT_EQ(Area(top.GetSafeHwnd(), area), before);
}

TEST_F(PanelTest, ALineGhostIsANDedOntoTheScreenAndRestoredFromItsSave) {
    WinPumpMessages();
    CDC* dc = top.GetDC();
    dc->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // Rows 0 to 49 stay white and rows 50 to 99 turn green, which gives the AND two different
    // backgrounds.
    dc->FillSolidRect(0, 50, 200, 50, RGB(0, 255, 0));
    top.ReleaseDC(dc);
    const RECT area{0, 0, 200, 100};
    std::vector<COLORREF> before = Area(top.GetSafeHwnd(), area);
    CUIKDrawer drawer(2);
    ASSERT_EQ(drawer.SetThickness(9, 1), 0);
    POINT from{10, 20}, to{150, 20};
    ASSERT_EQ(drawer.DrawGhostLine(&from, &to, &top, 1, 1, 1, 0), 0);
    EXPECT_EQ(drawer.SetGhostLineSaved(1, 1), 1);
    ClientShot solid(top.GetSafeHwnd());
    EXPECT_EQ(solid.At(80, 20), 0x000000u);
    // The line is one pixel wide in spite of the thickness of 9: row 20 is black and row 19 is
    // untouched.
    EXPECT_EQ(solid.At(80, 19), 0xFFFFFFu);
    EXPECT_EQ(drawer.RestoreGhostLine(&top, 1), 0);
    EXPECT_EQ(Area(top.GetSafeHwnd(), area), before);

    // Dotted in colour across the green: blue ANDed with green is black, with
    // white it is the blue itself.
    POINT up{40, 30}, down{40, 70};
    ASSERT_EQ(drawer.DrawGhostLine(&up, &down, &top, 1, 0, 1, 1), 0);
    ClientShot dotted(top.GetSafeHwnd());
    std::vector<COLORREF> column;
    // These 20 rows are the part of the line above the green edge at row 50.
    for (int y = 30; y < 50; ++y) column.push_back(dotted.At(40, y));
    int blue = 0, white = 0;
    for (COLORREF c : column) {
        // A COLORREF holds blue in its high byte, so 0xFF0000 is blue and not red.
        if (c == 0xFF0000) ++blue;
        if (c == 0xFFFFFF) ++white;
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, 0);
    // A sum of 20 rules out any third colour: the gaps between the dots leave the white as it was.
    EXPECT_EQ(blue + white, 20);
    EXPECT_EQ(dotted.At(41, 35), 0xFFFFFFu);
    // On the green the dots are black and the white around them keeps it.
    int black = 0;
    // Blue AND green is 0xFF0000 & 0x00FF00 = 0, so the dots turn black here where they were blue
    // above.
    for (int y = 50; y < 70; ++y) black += dotted.At(40, y) == 0x000000;
    EXPECT_GT(black, 0);
    EXPECT_EQ(dotted.At(41, 60), 0x00FF00u);
    EXPECT_EQ(drawer.RestoreGhostLine(&top, 0), 0);
    EXPECT_EQ(Area(top.GetSafeHwnd(), area), before);
    // The saved flag stays until the caller clears it.
    EXPECT_EQ(drawer.SetGhostLineSaved(0, 0), 1);
    EXPECT_EQ(drawer.RestoreGhostLine(&top, 0), 0);
}

namespace {

// A floating window holding a detached framework window, as a tab bar makes
// one when a view is torn off.
CUIKWinChildWnd* TearOff(CUIKWindow* viewWindow, CUIKView* view, TabBarSide* bar, const char* title) {
    // Follows the order of a tear-off: the floating window has to exist before it can become the
    // parent. The tests end it with DestroyWindow and release the view's window separately.
    auto* w = new CUIKWinChildWnd(viewWindow, view, bar);
    EXPECT_TRUE(w->CreateEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), title,
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
    viewWindow->SetDetached(1);
    ::SetParent(viewWindow->GetWnd()->GetSafeHwnd(), w->GetSafeHwnd());
    // The view is fitted once by hand here; later size changes are left to the floating window,
    // which the size loop in the first test checks.
    RECT client;
    w->GetClientRect(&client);
    viewWindow->MoveWindow(client);
    return w;
}

}  // namespace

TEST_F(PanelTest, AFloatingViewWindowKeepsTheViewFillingItAndGivesItBack) {
    TabBarSide bar(&top);
    CUIKWindow* viewWindow = MakeWindow("View", RECT{0, 0, 50, 50});
    int viewObject = 0;
    // The pointer is just carried through and compared by address. It does not lead to a real
    // view, so nothing on this path may dereference it.
    auto* view = reinterpret_cast<CUIKView*>(&viewObject);
    CUIKWinChildWnd* floating = TearOff(viewWindow, view, &bar, "Schematic of a very long level name");
    HWND viewHwnd = viewWindow->GetWnd()->GetSafeHwnd();
    EXPECT_EQ(::GetParent(viewHwnd), floating->GetSafeHwnd());

    struct Size {
        int w, h;
    };
    // One size is larger than the 300 by 200 it was made with and one smaller, so the view has to
    // both grow and shrink.
    for (Size s : {Size{420, 330}, Size{260, 150}}) {
        floating->SetWindowPos(nullptr, 0, 0, s.w, s.h, SWP_NOMOVE | SWP_NOZORDER);
        RECT client, view{0, 0, 0, 0};
        floating->GetClientRect(&client);
        ::GetWindowRect(viewHwnd, &view);
        ::ScreenToClient(floating->GetSafeHwnd(), reinterpret_cast<POINT*>(&view));
        ::ScreenToClient(floating->GetSafeHwnd(), reinterpret_cast<POINT*>(&view) + 1);
        // The view's corners were turned from screen into client coordinates of the floating
        // window, so a view that fills it starts at 0,0 and ends at the client size.
        EXPECT_EQ(view.left, 0);
        EXPECT_EQ(view.top, 0);
        EXPECT_EQ(view.right, client.right);
        EXPECT_EQ(view.bottom, client.bottom);
    }

    // Destruction runs to its end within this call, so the bar's records can be checked without
    // pumping.
    floating->DestroyWindow();
    ASSERT_EQ(bar.returned.size(), 1u);
    EXPECT_EQ(bar.returned[0].view, view);
    EXPECT_EQ(bar.returned[0].window, viewWindow);
    EXPECT_EQ(bar.returned[0].title, "Schematic of a very long level name");
    // The flag is already cleared when the bar is called, so the bar receives a window that counts
    // as attached again.
    EXPECT_EQ(bar.returned[0].detached, 0);
    ASSERT_EQ(bar.forgotten.size(), 1u);
    // Just the address is compared; the floating object is not used once its window is destroyed.
    EXPECT_EQ(bar.forgotten[0], floating);
    // The view's window lives on in the bar's frame.
    EXPECT_TRUE(::IsWindow(viewHwnd));
    EXPECT_EQ(::GetParent(viewHwnd), top.GetSafeHwnd());
    viewWindow->Release();
    WinPumpMessages();
}

TEST_F(PanelTest, ClosingAFloatingViewWindowDuringExitGivesNothingBack) {
    TabBarSide bar(&top);
    CUIKWindow* viewWindow = MakeWindow("View", RECT{0, 0, 50, 50});
    CUIKWinChildWnd* floating = TearOff(viewWindow, nullptr, &bar, "3D Layout");
    // Has to be set before the destruction, which is when the floating window decides whether to
    // give the view back.
    app.exiting = 1;
    floating->DestroyWindow();
    EXPECT_TRUE(bar.returned.empty());
    EXPECT_EQ(viewWindow->IsDetached(), 1);
    // The bar is told to forget the window during exit too, so it keeps no pointer to it even
    // though no view comes back.
    ASSERT_EQ(bar.forgotten.size(), 1u);
    // Its window went with the floating window; the object goes with its
    // release.
    EXPECT_FALSE(::IsWindow(viewWindow->GetWnd()->GetSafeHwnd()));
    viewWindow->Release();
    WinPumpMessages();
}
