// CSliderCtrl, CProgressCtrl, CSpinButtonCtrl, CToolTipCtrl and the tool
// tips CWnd::EnableToolTips gives a window: messages in, handlers and
// notifications out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc_test_helpers.h"

using mfctest::Click;
using mfctest::R;

namespace {

// The thread's loop: every message goes through PreTranslateMessage first.
void Pump(CWinThread& thread) {
    MSG m;
    int n = 0;
    // PeekMessage returns at once when the queue is empty, which ends the loop. The cap of 10000
    // ends it too if messages keep producing new ones.
    while (n++ < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        // A nonzero result means the message has been dealt with and must not be dispatched as
        // well.
        if (!thread.PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

// Parent window that records what its controls send, in order of arrival, so a test can check both
// the codes and their sequence.
struct Parent : CWnd {
    struct Scroll {
        bool vertical;
        UINT code, pos;
        CScrollBar* bar;
    };
    std::vector<Scroll> scrolls;
    std::vector<UINT> notes;
    // One entry for each text request: a window handle or a plain id, as TTF_IDISHWND in the
    // askedFlags entry at the same index tells. Both vectors are pushed together to keep the
    // indexes matched.
    std::vector<UINT_PTR> asked;
    std::vector<UINT> askedFlags;
    std::string answer = "Child 35 here";
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { scrolls.push_back(Scroll{false, code, pos, bar}); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { scrolls.push_back(Scroll{true, code, pos, bar}); }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        notes.push_back(hdr->code);
        // The header is the first member of TOOLTIPTEXT, so the same LPARAM can be read as either.
        // Returning TRUE marks the request as answered and keeps it from CWnd::OnNotify.
        if (hdr->code == TTN_NEEDTEXT) {
            auto* di = reinterpret_cast<TOOLTIPTEXT*>(l);
            asked.push_back(hdr->idFrom);
            askedFlags.push_back(di->uFlags);
            // The answers used here are much shorter than the buffer, so strncpy fills the rest
            // with zeros and the text is terminated.
            std::strncpy(di->szText, answer.c_str(), sizeof di->szText - 1);
            *r = TRUE;
            return TRUE;
        }
        return CWnd::OnNotify(w, l, r);
    }
};

}  // namespace

TEST(MfcSlider, RangePositionAndAClickRightOfTheThumb) {
    Parent p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(100, 100, 400, 300), nullptr, 0));
    CSliderCtrl s;
    ASSERT_TRUE(s.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, R(10, 10, 210, 40), &p, 44));
    char cls[32] = {};
    GetClassName(s.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "msctls_trackbar32");
    s.SetRange(0, 10, TRUE);
    s.SetPos(4);
    int lo = -1, hi = -1;
    s.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    // The page size was never set: by default it is a fifth of the range, 10 / 5 = 2. SetLineSize
    // returns the size before, 1.
    EXPECT_EQ(s.GetPageSize(), 2);
    EXPECT_EQ(s.SetLineSize(2), 1);
    s.SetTicFreq(5);
    // A frequency of 5 over 0 to 10 gives ticks at 0, 5 and 10. GetTic counts only those between
    // the ends, so its index 0 is the tick at 5.
    EXPECT_EQ(s.GetNumTics(), 3u);
    EXPECT_EQ(s.GetTic(0), 5);
    CRect thumb, channel;
    s.GetThumbRect(&thumb);
    s.GetChannelRect(&channel);
    EXPECT_EQ(thumb.left, 77);
    EXPECT_LE(channel.left, thumb.left);
    s.SetSelection(2, 6);
    int a = 0, b = 0;
    s.GetSelection(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 6);
    // A click right of the thumb: a page on, TB_PAGEDOWN (3) then TB_ENDTRACK (8),
    // the slider itself in the handler's bar argument.
    Click(100 + 10 + 150, 100 + 10 + 15);
    // One page of 2 on from 4. The line size is 2 as well by now, so the position alone would not
    // tell a page from a line; the code 3 does.
    EXPECT_EQ(s.GetPos(), 6);
    ASSERT_EQ(p.scrolls.size(), 2u);
    EXPECT_EQ(p.scrolls[0].code, 3u);
    EXPECT_EQ(p.scrolls[1].code, 8u);
    // The slider is not a CScrollBar, so the pointer serves only for comparing addresses. Going
    // through CWnd first compares the address of the shared base.
    EXPECT_EQ(p.scrolls[0].bar, reinterpret_cast<CScrollBar*>(static_cast<CWnd*>(&s)));
    EXPECT_FALSE(p.scrolls[0].vertical);
}

TEST(MfcProgress, PositionsAndSteps) {
    Parent p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 100), nullptr, 0));
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, R(10, 10, 210, 30), &p, 1169));
    bar.SetRange32(0, 1000);
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(hi, 1000);
    // Each setter returns the value before the change: the position goes 0, 250, 300, 400, and the
    // step was 10 by default.
    EXPECT_EQ(bar.SetPos(250), 0);
    EXPECT_EQ(bar.OffsetPos(50), 250);
    EXPECT_EQ(bar.SetStep(100), 10);
    EXPECT_EQ(bar.StepIt(), 300);
    EXPECT_EQ(bar.GetPos(), 400);
    // The new upper limit lies below the current position, so 400 is pulled back to 50.
    bar.SetRange(0, 50);
    EXPECT_EQ(bar.GetPos(), 50);
}

TEST(MfcSpin, BuddyArrowsAndNotifications) {
    Parent p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(100, 100, 400, 300), nullptr, 0));
    CWnd buddy;
    ASSERT_TRUE(buddy.Create(nullptr, "", WS_CHILD | WS_VISIBLE, R(10, 10, 80, 34), &p, 60));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(
        spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, R(0, 0, 16, 0), &p, 61));
    // Returns the buddy before, here none. From now on UDS_SETBUDDYINT writes each position into
    // the buddy's window text, which is how "254" gets there.
    EXPECT_EQ(spin.SetBuddy(&buddy), nullptr);
    EXPECT_EQ(spin.GetBuddy(), &buddy);
    spin.SetRange(0, 255);
    int lower = -1, upper = -1;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 255);
    EXPECT_EQ(spin.SetPos(254), 0);
    CString text;
    buddy.GetWindowText(text);
    EXPECT_STREQ(text, "254");
    // The position is in the low word only; the high word of the result reports errors.
    EXPECT_EQ(LOWORD(spin.GetPos()), 254);
    // The up arrow: UDN_DELTAPOS (-722), then the new position in OnVScroll, then the end.
    CRect r;
    // Read after SetBuddy, since UDS_ALIGNRIGHT places the control at the buddy's right edge and
    // the rectangle given to Create no longer holds. Three pixels below the top is within the up
    // arrow.
    spin.GetWindowRect(&r);
    Click(r.left + 4, r.top + 3);
    ASSERT_FALSE(p.notes.empty());
    EXPECT_EQ(p.notes[0], static_cast<UINT>(-722));
    ASSERT_EQ(p.scrolls.size(), 2u);
    EXPECT_TRUE(p.scrolls[0].vertical);
    EXPECT_EQ(p.scrolls[0].code, static_cast<UINT>(SB_THUMBPOSITION));
    // One step up from 254 reaches 255, the top of the range.
    EXPECT_EQ(p.scrolls[0].pos, 255u);
    EXPECT_EQ(p.scrolls[0].bar, reinterpret_cast<CScrollBar*>(static_cast<CWnd*>(&spin)));
    EXPECT_EQ(p.scrolls[1].code, static_cast<UINT>(SB_ENDSCROLL));
    UDACCEL accel[1] = {{0, 3}};
    EXPECT_TRUE(spin.SetAccel(1, accel));
    // With no array to fill, the call just returns the number of acceleration entries.
    EXPECT_EQ(spin.GetAccel(0, nullptr), 1u);
    EXPECT_EQ(spin.SetBase(16), 10);
    EXPECT_EQ(spin.GetBase(), 16u);
}

TEST(MfcToolTip, ToolsTextsAndShowing) {
    Parent p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(100, 100, 400, 300), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, R(20, 20, 100, 50), &p, 35));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&p, TTS_ALWAYSTIP));
    EXPECT_EQ(tip.GetStyle() & WS_POPUP, WS_POPUP);
    EXPECT_TRUE(tip.AddTool(&child, "Hello"));
    CRect area(150, 10, 250, 60);
    // This tool is a rectangle in the parent's client coordinates, known by its id 7, while the
    // child is a tool known by its window.
    EXPECT_TRUE(tip.AddTool(&p, "Area", &area, 7));
    EXPECT_FALSE(tip.AddTool(&p, "Bad", &area, 0));  // an area needs an id
    EXPECT_EQ(tip.GetToolCount(), 2);
    CString text;
    tip.GetText(text, &child);
    EXPECT_STREQ(text, "Hello");
    tip.UpdateTipText("Hello again", &child);
    tip.GetText(text, &child);
    EXPECT_STREQ(text, "Hello again");
    TOOLINFO ti{};
    EXPECT_TRUE(tip.HitTest(&p, CPoint(160, 20), &ti));
    EXPECT_EQ(ti.uId, 7u);
    // With no initial delay the tip appears within a single pump, so the test need not wait on a
    // timer.
    tip.SetDelayTime(TTDT_INITIAL, 0);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 0);
    // The child's own window is watched: hovering shows its text at once.
    WinInjectMouse(100 + 50, 100 + 30, 0, false);
    // The injected point is in screen coordinates: (150, 130) is (50, 30) in the parent, inside
    // the child's (20, 20)-(100, 50).
    WinPumpMessages();
    EXPECT_TRUE(tip.IsWindowVisible());
    CString shown;
    tip.GetWindowText(shown);
    EXPECT_STREQ(shown, "Hello again");
    tip.Pop();
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DelTool(&child);
    EXPECT_EQ(tip.GetToolCount(), 1);
}

namespace {

// Adds an area without a window to the tools the base class finds. Points outside it go to
// CWnd::OnToolHitTest, which still finds child windows.
struct AreaTips : Parent {
    // One tool of its own: the rectangle (150, 10)-(250, 60), id 77.
    INT_PTR OnToolHitTest(CPoint pt, TOOLINFOA* ti) const override {
        CRect area(150, 10, 250, 60);
        if (!area.PtInRect(pt)) return CWnd::OnToolHitTest(pt, ti);
        ti->hwnd = m_hWnd;
        ti->uId = 77;
        ti->rect = area;
        // Leaves the text to be asked for when it is needed, so the request arrives in
        // Parent::OnNotify. No TTF_IDISHWND is set, so uId is a plain number.
        ti->lpszText = LPSTR_TEXTCALLBACK;
        return 77;
    }
};

}  // namespace

TEST(MfcEnableToolTips, HoveringChild35AsksForItsTextAndShowsIt) {
    // The tips see the mouse through PreTranslateMessage, so this test needs a thread object and
    // Pump rather than WinPumpMessages.
    CWinThread thread;
    AreaTips p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(100, 100, 400, 300), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, R(20, 20, 100, 50), &p, 35));
    ASSERT_TRUE(p.EnableToolTips(TRUE));
    // The window's tip is found by class alone, so no other tooltip may exist at this point.
    HWND tip = FindWindow(TOOLTIPS_CLASS, nullptr);
    ASSERT_NE(tip, nullptr);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    WinInjectMouse(100 + 50, 100 + 30, 0, false);
    Pump(thread);
    ASSERT_EQ(p.asked.size(), 1u);
    // A child window is identified by its handle, not its control id; GetDlgCtrlID leads from the
    // handle back to 35.
    EXPECT_EQ(p.asked[0], reinterpret_cast<UINT_PTR>(child.m_hWnd));
    EXPECT_EQ(GetDlgCtrlID(reinterpret_cast<HWND>(p.asked[0])), 35);
    EXPECT_TRUE(p.askedFlags[0] & TTF_IDISHWND);
    EXPECT_EQ(p.notes[0], static_cast<UINT>(-520));
    ASSERT_TRUE(IsWindowVisible(tip));
    char shown[64] = {};
    GetWindowText(tip, shown, sizeof shown);
    EXPECT_STREQ(shown, "Child 35 here");
    // The text is in the tip's pixels.
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(tip, &px, &w, &h));
    int ink = 0;
    // Counts pixels whose bits 16 to 23 are below 0x60, that is, dark ones. A one-pixel border has
    // at most 2 * (w + h) of them, so a higher count must include text.
    for (std::uint32_t v : px) ink += ((v >> 16) & 0xFF) < 0x60;
    EXPECT_GT(ink, 2 * (w + h));  // more than the border
    // To the window's own area: the tool of OnToolHitTest, id 77.
    WinInjectMouse(100 + 160, 100 + 20, 0, false);
    Pump(thread);
    EXPECT_FALSE(IsWindowVisible(tip) && p.asked.size() == 1);
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[1], 77u);
    EXPECT_FALSE(p.askedFlags[1] & TTF_IDISHWND);
    // Nowhere: gone. An empty answer shows nothing.
    WinInjectMouse(100 + 280, 100 + 180, 0, false);
    Pump(thread);
    EXPECT_FALSE(IsWindowVisible(tip));
    p.answer = "";
    WinInjectMouse(100 + 50, 100 + 30, 0, false);
    Pump(thread);
    // The empty answer is still asked for, which raises the count to three, but no tip is shown
    // for it.
    EXPECT_EQ(p.asked.size(), 3u);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Switched off, the window's mouse is no longer shown to the tips.
    EXPECT_TRUE(p.EnableToolTips(FALSE));
    // The answer is not empty again, so a text request would succeed if one came. The count
    // staying at three shows that none does.
    p.answer = "again";
    WinInjectMouse(100 + 160, 100 + 21, 0, false);
    Pump(thread);
    EXPECT_EQ(p.asked.size(), 3u);
}
