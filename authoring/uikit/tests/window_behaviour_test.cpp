// Framework windows: one active window framed red, the tab walk, click
// reporting, the message hook, tooltips, deferred destruction.
#include <gtest/gtest.h>

#include <cstring>

#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit_windows.h"

using uiktest::ClientPixel;
using uiktest::HookLog;
using uiktest::kRed;
using uiktest::WindowTest;

namespace {

// Adds nothing to WindowTest; it gives these tests a suite name of their own.
class FrameworkWindowTest : public WindowTest {};

constexpr COLORREF kBlack = 0x000000;

// The client corner (0, 0) lies on the frame, so this one pixel tells an active window (red) from
// an inactive one (black).
COLORREF FrameOf(CUIKWindow* w) { return ClientPixel(w->GetWnd()->GetSafeHwnd(), 0, 0); }

}  // namespace

// Plug-ins and views built apart from the framework send and expect these
// numbers as they stand; a renumbered message would pass every test built
// from this header and still break them.
TEST(FrameworkWindowMessages, TheNumbersSeenFromOutsideStayFixed) {
    struct Case {
        const char* what;
        UINT value;
        UINT expected;
    } cases[] = {
        {"click", CUIKWM_CLICK, 1130},
        {"activate", CUIKWM_ACTIVATE, 1134},
        {"deactivate", CUIKWM_DEACTIVATE, 1135},
        {"destroy", CUIKWM_DESTROY, 1140},
        {"custom draw", CUIKWM_CUSTOMDRAW, 1141},
        {"tab next", CUIKWM_TABNEXT, 1144},
        {"tab previous", CUIKWM_TABPREV, 1145},
        {"changed", CUIKWM_CHANGED, 1148},
        {"child control id", kUIKWindowControlId, 0xC0000049u},
    };
    // EXPECT rather than ASSERT, so one run names every number that has moved.
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST_F(FrameworkWindowTest, OneClickLeavesOneWindowFramedRed) {
    CUIKWindow* windows[3];
    // The panes are 140 pixels square with 10 between them: 10..150, 160..300 and 310..450 across,
    // so a click can land in just one.
    for (int i = 0; i < 3; ++i) {
        windows[i] = MakeWindow("Pane", RECT{10 + 150 * i, 10, 150 + 150 * i, 150});
        windows[i]->SetActivatable(1);
        windows[i]->SetDrawFrame(1);
    }
    // A window that is not activatable inside the second passes the press on.
    CUIKWindow* inner = new CUIKWindow;
    ASSERT_EQ(inner->Create("Inner", RECT{20, 20, 80, 80}, windows[1], WS_CHILD | WS_VISIBLE, 0, 0), 0);
    // Three panes and the nested window: the host lists a window inside another one as well.
    EXPECT_EQ(host.windows.size(), 4u);
    // Waiting paint messages must be handled first, or the pixels read next would not show the
    // frames yet.
    WinPumpMessages();
    for (CUIKWindow* w : windows) EXPECT_EQ(FrameOf(w), kBlack);

    Click(windows[0]->GetWnd()->GetSafeHwnd(), 50, 50);
    EXPECT_EQ(windows[0]->IsActive(), 1);
    EXPECT_EQ(FrameOf(windows[0]), kRed);
    EXPECT_EQ(FrameOf(windows[1]), kBlack);

    // The press lands on the inner window, yet the pane around it becomes active and the first
    // pane gives up both its active state and its red frame.
    Click(inner->GetWnd()->GetSafeHwnd(), 10, 10);
    EXPECT_EQ(windows[0]->IsActive(), 0);
    EXPECT_EQ(windows[1]->IsActive(), 1);
    EXPECT_EQ(inner->IsActive(), 0);
    EXPECT_EQ(FrameOf(windows[0]), kBlack);
    EXPECT_EQ(FrameOf(windows[1]), kRed);
    EXPECT_EQ(FrameOf(windows[2]), kBlack);
    // The main window heard which frame holds the active window.
    ASSERT_FALSE(host.activeFrames.empty());
    // The panes were created directly under top, so top is the frame reported for them.
    EXPECT_EQ(host.activeFrames.back(), top.GetSafeHwnd());
    // A window that is not activatable never becomes active.
    EXPECT_EQ(inner->SetActive(1), 0);
    EXPECT_EQ(inner->IsActive(), 0);
    // The inner window goes before the pane that holds it. After the last release the host's list
    // must be empty, which shows that each window took itself out.
    inner->Release();
    for (CUIKWindow* w : windows) w->Release();
    EXPECT_TRUE(host.windows.empty());
}

TEST_F(FrameworkWindowTest, TabFromTheLastControlWrapsToTheFirst) {
    CUIKWindow* w = MakeWindow("Fields", RECT{0, 0, 300, 100});
    // The three edits stand side by side: 10..90, 100..180 and 190..270.
    for (UINT id = 1; id <= 3; ++id)
        w->AddGraphicItem("field", CUIK_GRAPHICITEM_EDIT,
                          RECT{10 + 90 * static_cast<int>(id - 1), 10, 90 * static_cast<int>(id), 30}, 0, id, nullptr);
    // A text item has no control to take the focus, so the walk has to pass over id 4: after 3
    // comes 1.
    w->AddGraphicItem("label", CUIK_GRAPHICITEM_TEXT, RECT{0, 40, 100, 60}, 0, 4, nullptr);
    // Good for ids 1 to 3 alone, because GetControl gives null for the label.
    auto edit = [&](UINT id) { return w->GetControl(id)->GetCWnd()->GetSafeHwnd(); };
    ::SetFocus(edit(3));
    // wParam holds the id of the control being left, here the last one.
    w->GetWnd()->SendMessage(CUIKWM_TABNEXT, 3, 0);
    EXPECT_EQ(::GetFocus(), edit(1));
    w->GetWnd()->SendMessage(CUIKWM_TABNEXT, 1, 0);
    EXPECT_EQ(::GetFocus(), edit(2));
    // The focus is on edit 2 by now, but the message names 1, and the walk goes from 1 back round
    // to 3. The starting point is the id in the message, not the focused window.
    w->GetWnd()->SendMessage(CUIKWM_TABPREV, 1, 0);
    EXPECT_EQ(::GetFocus(), edit(3));
    // With a single control the focus stays.
    CUIKWindow* single = MakeWindow("Single", RECT{0, 100, 300, 200});
    single->AddGraphicItem("only", CUIK_GRAPHICITEM_EDIT, RECT{10, 10, 90, 30}, 0, 9, nullptr);
    single->AddGraphicItem("label", CUIK_GRAPHICITEM_TEXT, RECT{0, 40, 100, 60}, 0, 10, nullptr);
    HWND only = single->GetControl(9u)->GetCWnd()->GetSafeHwnd();
    ::SetFocus(only);
    // The label with id 10 is no candidate either, so the walk comes back to where it began.
    single->GetWnd()->SendMessage(CUIKWM_TABNEXT, 9, 0);
    EXPECT_EQ(::GetFocus(), only);
    single->Release();
    w->Release();
}

// A window asked for with style 0 under a parent is that parent's child
// control, as one asked for with WS_CHILD.
TEST_F(FrameworkWindowTest, StyleZeroUnderAParentMakesAChildControl) {
    CUIKWindow* parent = MakeWindow("Parent", RECT{0, 0, 300, 300});
    auto* child = new CUIKWindow;
    // Style 0 is passed on purpose; WS_CHILD, the parent and the control id checked below must all
    // come from Create.
    ASSERT_EQ(child->Create("Child", RECT{10, 10, 110, 110}, parent, 0, 0, 0), 0);
    HWND hwnd = child->GetWnd()->GetSafeHwnd();
    EXPECT_NE(::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(::GetParent(hwnd), parent->GetWnd()->GetSafeHwnd());
    // The id has its top bit set, so as the int that GetDlgCtrlID returns it is negative; the cast
    // makes both sides agree.
    EXPECT_EQ(child->GetWnd()->GetDlgCtrlID(), static_cast<int>(kUIKWindowControlId));
    child->Release();
    parent->Release();
}

// A window that is not a child stands on the screen at the rectangle's
// place and size.
TEST_F(FrameworkWindowTest, APopupUnderAParentTakesTheRectanglesPlaceAndSize) {
    // Both top and this parent start at the screen's origin, so the popup's rectangle reads the
    // same in screen and parent coordinates.
    CUIKWindow* parent = MakeWindow("Parent", RECT{0, 0, 300, 300});
    auto* popup = new CUIKWindow;
    ASSERT_EQ(popup->Create("Popup", RECT{30, 40, 330, 140}, parent, WS_POPUP, 0, 0), 0);
    HWND hwnd = popup->GetWnd()->GetSafeHwnd();
    EXPECT_EQ(::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD, 0);
    // Owned, as the system has it, by the top-level window holding the parent.
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), ::GetAncestor(parent->GetWnd()->GetSafeHwnd(), GA_ROOT));
    RECT r{};
    // For a popup the answer is in screen coordinates: 330 - 30 gives the width 300 and 140 - 40
    // the height 100.
    EXPECT_EQ(popup->GetWindowRect(&r), 0);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 100);
    popup->Release();
    parent->Release();
}

TEST_F(FrameworkWindowTest, ReleasesAndHookedMessagesGoToTheParentAndHook) {
    CUIKWindow* parent = MakeWindow("Parent", RECT{0, 0, 300, 300});
    // The window keeps a pointer to the hook, so the log has to live until the window is released
    // at the end of the test.
    HookLog parentLog;
    parent->SetMessageHook(&parentLog);
    EXPECT_EQ(parent->GetMessageHook(), &parentLog);
    auto* child = new CUIKWindow;
    ASSERT_EQ(child->Create("Child", RECT{10, 10, 110, 110}, parent, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    EXPECT_EQ(child->GetWnd()->GetDlgCtrlID(), static_cast<int>(kUIKWindowControlId));
    // Click sends a move, a press and a release, but the parent must hear a single CUIKWM_CLICK.
    Click(child->GetWnd()->GetSafeHwnd(), 5, 5);
    auto clicks = parentLog.Of(CUIKWM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    // The report carries the child's control id in wParam, which tells the parent what kind of
    // child was clicked.
    EXPECT_EQ(clicks[0].wParam, static_cast<WPARAM>(kUIKWindowControlId));
    // A hook that answers takes the message.
    HookLog childLog;
    childLog.handle = WM_USER + 5;
    child->SetMessageHook(&childLog);
    // HookLog answers 1 for its chosen message and 0 for others, so the 1 coming back to the
    // sender is the hook's own answer.
    EXPECT_EQ(child->GetWnd()->SendMessage(WM_USER + 5, 1, 2), 1);
    EXPECT_EQ(childLog.Of(WM_USER + 5).size(), 1u);
    // A notification code from 0 to 8 is answered by CUIKWM_CHANGED to the window its wParam names.
    HookLog targetLog;
    CUIKWindow* target = MakeWindow("Target", RECT{200, 200, 250, 250});
    target->SetMessageHook(&targetLog);
    targetLog.handle = CUIKWM_CHANGED;
    // Code 3 lies within the range 0 to 8. The structure can live on the stack because SendMessage
    // returns only after the message is handled.
    NMHDR nm{target->GetWnd()->GetSafeHwnd(), 0, 3};
    // wParam is usually a control id in WM_NOTIFY; here it holds the target's window handle, and
    // the answer of the target's hook comes back through the child.
    EXPECT_EQ(child->GetWnd()->SendMessage(WM_NOTIFY, reinterpret_cast<WPARAM>(target->GetWnd()->GetSafeHwnd()),
                                           reinterpret_cast<LPARAM>(&nm)),
              1)
        << "the target's answer";
    EXPECT_EQ(targetLog.Of(CUIKWM_CHANGED).size(), 1u);
    int w = 0, h = 0;
    // Both pointers are needed: with one missing nothing is done, and the result says so.
    EXPECT_EQ(child->GetClientSize(&w, nullptr), UIKResult::NothingDone);
    EXPECT_EQ(child->GetClientSize(&w, &h), 0);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    // A -1 leaves that value as it was. Just the top changes, so 10, 10, 110, 110 becomes 10, 30,
    // 110, 130.
    child->MoveWindowRect(-1, 30, -1, -1, TRUE);
    CRect r;
    child->GetWindowRect(&r);
    // GetWindowRect gave screen coordinates; the move was made in the parent's.
    parent->GetWnd()->ScreenToClient(&r);
    EXPECT_EQ(r, CRect(10, 30, 110, 130));
    child->SetMessageHook(nullptr);
    target->Release();
    child->Release();
    parent->Release();
}

TEST_F(FrameworkWindowTest, ItemTooltipsAnswerTheToolTipsQuestion) {
    CUIKWindow* w = MakeWindow("Tips", RECT{0, 0, 300, 100});
    w->AddGraphicItem("OK", CUIK_GRAPHICITEM_BUTTON, RECT{0, 0, 60, 20}, 0, 11, "Accept the changes");
    // The tooltip argument is the number 61464 in the place of a pointer, so it must not be read
    // as characters. The text expected for it below is "Error Log".
    w->AddGraphicItem("Log", CUIK_GRAPHICITEM_BUTTON, RECT{70, 0, 130, 20}, 0, 12,
                      reinterpret_cast<const char*>(static_cast<std::uintptr_t>(61464)));
    // Longer than the 80-character text buffer of NMTTDISPINFO: 79 characters fit beside the
    // closing zero, and that is the length expected below.
    std::string longText(120, 'x');
    w->AddGraphicItem("Long", CUIK_GRAPHICITEM_BUTTON, RECT{140, 0, 200, 20}, 0, 13, longText.c_str());
    // Asks as a tooltip control does: with TTF_IDISHWND set, idFrom holds the control's window
    // handle instead of its id.
    auto ask = [&](UINT id) {
        NMTTDISPINFO ti{};
        ti.hdr.hwndFrom = nullptr;
        ti.hdr.code = TTN_NEEDTEXT;
        ti.hdr.idFrom = reinterpret_cast<UINT_PTR>(w->GetControl(id)->GetCWnd()->GetSafeHwnd());
        ti.uFlags = TTF_IDISHWND;
        w->GetWnd()->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ti));
        // The text is copied before returning, since lpszText may point into ti, which ends with
        // this call. "<null>" marks a question nobody answered.
        return std::string(ti.lpszText ? ti.lpszText : "<null>");
    };
    EXPECT_EQ(ask(11), "Accept the changes");
    EXPECT_EQ(ask(12), "Error Log");
    EXPECT_EQ(ask(13), std::string(79, 'x'));
    w->Release();
}

TEST_F(FrameworkWindowTest, ADetachedWindowOutlivesItsOwnerUntilItsMessage) {
    CUIKWindow* w = MakeWindow("Floating", RECT{0, 0, 100, 100});
    w->AddGraphicItem("label", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 50, 20}, 0, 1, nullptr);
    // The handle is taken now because w must not be used after its release.
    HWND h = w->GetWnd()->GetSafeHwnd();
    EXPECT_EQ(w->SetDetached(1), 0);
    EXPECT_EQ(w->Release(), 0);
    EXPECT_TRUE(::IsWindow(h));
    // Handling the waiting messages is what finally destroys the window and takes it off the
    // host's list.
    WinPumpMessages();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(host.windows.empty());
    // Closing takes the same way.
    CUIKWindow* closed = MakeWindow("Closed", RECT{0, 0, 100, 100});
    HWND c = closed->GetWnd()->GetSafeHwnd();
    EXPECT_EQ(closed->Close(), 0);
    EXPECT_TRUE(::IsWindow(c));
    WinPumpMessages();
    EXPECT_FALSE(::IsWindow(c));
    // Any other window goes at once.
    CUIKWindow* plain = MakeWindow("Plain", RECT{0, 0, 100, 100});
    HWND p = plain->GetWnd()->GetSafeHwnd();
    // No messages are pumped before the next check, so the window must be destroyed inside Release
    // itself.
    plain->Release();
    EXPECT_FALSE(::IsWindow(p));
}

TEST_F(FrameworkWindowTest, ReleasingItemsKeepsThoseStillReferenced) {
    CUIKWindow* w = MakeWindow("Refs", RECT{0, 0, 100, 100});
    w->AddGraphicItem("a", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 10, 10}, 0, 1, nullptr);
    w->AddGraphicItem("b", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 10, 10}, 0, 2, nullptr);
    // This extra reference makes the difference: the call below drops item 1 and has to keep item
    // 2 in the window, where it can still be found.
    w->GetGraphicItem(2u)->AddRef();
    EXPECT_EQ(w->ReleaseGraphicItems(), 0);
    EXPECT_EQ(w->GetGraphicItem(1u), nullptr);
    ASSERT_NE(w->GetGraphicItem(2u), nullptr);
    w->Release();
}

TEST_F(FrameworkWindowTest, TheSchematicWindowGetsItsTabButton) {
    auto* w = new CUIKWindow;
    // The test adds no item itself, so the button with text "Schematic" and id 1111 has to come
    // from Create.
    ASSERT_EQ(w->Create("SchematicWindow", RECT{0, 0, 200, 100}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    EXPECT_EQ(w->IsCreated(), 1);
    // The cast gives null for a missing control and for one of another class, so a single check
    // covers both.
    auto* button = dynamic_cast<CUIKButton*>(w->GetControl("Schematic", 1111u));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetButtonStyle(), CUIK_BUTTON_TAB);
    EXPECT_EQ(w->GetGraphicItem(1111u)->GetColor(), 0xBDA5A5u);
    w->Release();
    // The creating constructors leave the flags at 0.
    auto* made = new CUIKWindow("Made", RECT{0, 0, 10, 10}, &top, WS_CHILD, 0, 0);
    EXPECT_NE(made->GetWnd()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(made->GetFlags(), 0u);
    EXPECT_EQ(made->GetClassID(), UIK_CLASS_WINDOW);
    // Also inside a framework window.
    auto* inner = new CUIKWindow("Inner", RECT{0, 0, 5, 5}, made, WS_CHILD, 0, 0);
    EXPECT_NE(inner->GetWnd()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(inner->GetFlags(), 0u);
    EXPECT_EQ(inner->GetClassID(), UIK_CLASS_WINDOW);
    inner->Release();
    made->Release();
}

TEST_F(FrameworkWindowTest, TwoControlsWithOneBackgroundShareOneBrush) {
    CUIKWindow* w = MakeWindow("Colours", RECT{0, 0, 200, 100});
    auto* a =
        static_cast<CUIKWrapper*>(w->AddGraphicItem("a", CUIK_GRAPHICITEM_EDIT, RECT{0, 0, 50, 20}, 0, 1, nullptr));
    auto* b =
        static_cast<CUIKWrapper*>(w->AddGraphicItem("b", CUIK_GRAPHICITEM_EDIT, RECT{0, 30, 50, 50}, 0, 2, nullptr));
    // Counted after both controls exist, so the difference shows just the brushes that the new
    // colours need.
    int before = app.gdi->GetBrushCount();
    a->SetColors(0x112233, 0, 0, 0, 0);
    // The second colour differs from that of a, which shows that the brush depends on the
    // background colour and not on the whole set.
    b->SetColors(0x112233, 0xFFFFFF, 0, 0, 0);
    EXPECT_EQ(app.gdi->GetBrushCount(), before + 1);
    EXPECT_EQ(a->GetCuikControl()->GetBackgroundBrush(), b->GetCuikControl()->GetBackgroundBrush());
    COLORREF c2 = 0;
    // Null is allowed for each colour the caller does not want.
    b->GetColors(nullptr, &c2, nullptr, nullptr, nullptr);
    EXPECT_EQ(c2, 0xFFFFFFu);
    // The edit item underlines itself in its control's second colour.
    w->DrawGraphicItems();
    // Edit b ends at bottom 50, which is not part of it; row 50 is the first one below, and x 25
    // is halfway along the line.
    EXPECT_EQ(ClientPixel(w->GetWnd()->GetSafeHwnd(), 25, 50), 0xFFFFFFu);
    // A hidden wrapper does not draw; shown again, it does.
    b->Hide();
    // Draw would normally bring the window up, so it is called here to show that the hidden mark
    // holds it back.
    b->Draw();
    EXPECT_FALSE(b->GetCWnd()->IsWindowVisible());
    b->Show();
    EXPECT_TRUE(b->GetCWnd()->IsWindowVisible());
    w->Release();
}

TEST_F(FrameworkWindowTest, AWrapperStartsInTheSharedColoursAndForwardsToItsWindow) {
    CUIKWindow* w = MakeWindow("Forwarding", RECT{0, 0, 200, 100});
    auto* edit =
        static_cast<CUIKWrapper*>(w->AddGraphicItem("e", CUIK_GRAPHICITEM_EDIT, RECT{10, 10, 90, 30}, 0, 1, nullptr));
    COLORREF c[5] = {};
    edit->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
    const COLORREF shared[5] = {theUIColors[2], theUIColors[7], theUIColors[2], theUIColors[7], theUIColors[1]};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c[i], shared[i]) << "colour " << i + 1;
    // Compared by address: the starting colours use the shared brush itself, not another of the
    // same colour.
    EXPECT_EQ(edit->GetCuikControl()->GetBackgroundBrush(), &theUIBrushes[2]);
    EXPECT_EQ(edit->GetAttachedControl(), edit) << "an edit records its wrapper";

    edit->SetFontProperties(3);
    EXPECT_EQ(edit->GetCWnd()->GetFont(), GetUIFont(3));
    RECT client{};
    edit->GetClientRect(&client);
    // The item spans 10..90 and 10..30; client coordinates start at 0, which leaves 80 by 20.
    EXPECT_EQ(CRect(client), CRect(0, 0, 80, 20));
    edit->Enable(FALSE);
    EXPECT_FALSE(edit->GetCWnd()->IsWindowEnabled());
    edit->Enable(TRUE);
    EXPECT_TRUE(edit->GetCWnd()->IsWindowEnabled());
    edit->Hide();
    edit->Show();
    EXPECT_FALSE(edit->IsHidden());
    // Drawing a wrapper that is not marked hidden shows its window and paints
    // it at once, over whatever was there.
    edit->GetCWnd()->ShowWindow(SW_HIDE);
    edit->Draw();
    EXPECT_TRUE(edit->GetCWnd()->IsWindowVisible());
    CDC* dc = edit->GetCWnd()->GetDC();
    // Magenta serves as a marker that the control would not paint.
    dc->FillSolidRect(0, 0, 80, 20, RGB(255, 0, 255));
    edit->GetCWnd()->ReleaseDC(dc);
    // No messages are pumped before the pixel is read, so Draw has to paint at once and not just
    // mark the window for a later paint.
    edit->Draw();
    EXPECT_NE(ClientPixel(edit->GetCWnd()->GetSafeHwnd(), 40, 10), RGB(255, 0, 255));
    w->Release();
}
