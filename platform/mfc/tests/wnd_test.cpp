// CWnd: handlers called, handle maps, subclassing, reflection to children,
// the application loop with idle work and pre-translation.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mfc/afxwin.h"
#include "mfc_test_helpers.h"

using mfctest::R;

namespace {

// Tests window objects from creation to the end of the application loop. Probe turns handler calls
// into short strings in one list, so a test can check their order or count them, and clears the
// list before a part that counts afresh. SelfNotifying does the same for messages that a parent
// offers back to the child they came from. Injected input is handled when Pump runs, whereas
// SendMessage calls the handlers before it returns. Handlers that pass on to CWnd do so because
// the default has further work to do; the others end the message there.
struct Probe : CWnd {
    std::vector<std::string> calls;
    CPoint lastPoint;
    UINT lastFlags = 0;
    // Zero lets CWnd answer; another value is returned as it stands, and -1 makes the creation
    // fail.
    int createAnswer = 0;
    // These flags are kept apart from calls, so clearing the list does not lose them.
    bool postNcDestroyed = false;
    bool destroyed = false;

    int OnCreate(LPCREATESTRUCT cs) override {
        // The name is appended to a string and must not be null, so a Probe has to be created with
        // a title, if only an empty one.
        calls.push_back(std::string("create:") + cs->lpszName);
        return createAnswer ? createAnswer : CWnd::OnCreate(cs);
    }
    void OnDestroy() override {
        calls.push_back("destroy");
        destroyed = true;
        CWnd::OnDestroy();
    }
    void OnSize(UINT type, int cx, int cy) override {
        calls.push_back("size:" + std::to_string(type) + ":" + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnMove(int x, int y) override { calls.push_back("move:" + std::to_string(x) + "," + std::to_string(y)); }
    void OnPaint() override {
        calls.push_back("paint");
        // The paint DC validates the window. Without it WM_PAINT would keep coming back and
        // pumping would not run dry.
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        CBrush b(RGB(0, 0, 255));
        dc.FillRect(&r, &b);
    }
    BOOL OnEraseBkgnd(CDC* dc) override {
        calls.push_back(dc ? "erase" : "erase:null");
        // TRUE claims the background as erased, so the blue of OnPaint is the one thing drawn.
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override { calls.push_back("timer:" + std::to_string(id)); }
    void OnLButtonDown(UINT flags, CPoint p) override {
        calls.push_back("ldown");
        lastFlags = flags;
        lastPoint = p;
    }
    void OnLButtonUp(UINT, CPoint) override { calls.push_back("lup"); }
    void OnLButtonDblClk(UINT, CPoint) override { calls.push_back("ldbl"); }
    void OnRButtonDown(UINT, CPoint) override { calls.push_back("rdown"); }
    void OnMButtonDown(UINT, CPoint) override { calls.push_back("mdown"); }
    void OnMouseMove(UINT, CPoint p) override {
        calls.push_back("move-mouse");
        // Button presses and moves share this field, so it holds whichever came last.
        lastPoint = p;
    }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override {
        calls.push_back("wheel:" + std::to_string(delta));
        return TRUE;
    }
    void OnKeyDown(UINT ch, UINT repeat, UINT) override {
        calls.push_back("keydown:" + std::to_string(ch) + ":" + std::to_string(repeat));
    }
    void OnKeyUp(UINT ch, UINT, UINT) override { calls.push_back("keyup:" + std::to_string(ch)); }
    void OnChar(UINT ch, UINT, UINT) override { calls.push_back("char:" + std::to_string(ch)); }
    void OnSetFocus(CWnd* old) override {
        calls.push_back("setfocus");
        CWnd::OnSetFocus(old);
    }
    void OnKillFocus(CWnd* next) override {
        calls.push_back("killfocus");
        CWnd::OnKillFocus(next);
    }
    BOOL OnSetCursor(CWnd* w, UINT hit, UINT msg) override {
        calls.push_back("setcursor:" + std::to_string(hit));
        return CWnd::OnSetCursor(w, hit, msg);
    }
    void OnCaptureChanged(CWnd*) override { calls.push_back("capturechanged"); }
    void OnShowWindow(BOOL show, UINT) override { calls.push_back(show ? "show" : "hide"); }
    void OnWindowPosChanged(WINDOWPOS* p) override {
        calls.push_back("poschanged");
        CWnd::OnWindowPosChanged(p);  // WM_SIZE and WM_MOVE come from the default
    }
    void OnClose() override { calls.push_back("close"); }  // does not destroy
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        calls.push_back("command:" + std::to_string(LOWORD(w)));
        return CWnd::OnCommand(w, l);
    }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        calls.push_back("notify:" + std::to_string(static_cast<int>(reinterpret_cast<NMHDR*>(l)->code)));
        return CWnd::OnNotify(w, l, r);
    }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT type) override {
        calls.push_back("ctlcolor:" + std::to_string(type));
        // A marker and not a real brush: the reflection test compares the number, and nothing
        // there draws with it.
        return reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(0x77));
    }
    // Also runs when creation is refused, as the tests below check, so it does not imply that a
    // window was ever in use.
    void PostNcDestroy() override { postNcDestroyed = true; }

    // Matches whole entries: "move" finds neither "move-mouse" nor "move:10,20".
    size_t CountOf(const std::string& s) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), s));
    }
};

// A control that answers its own notifications.
struct SelfNotifying : CWnd {
    std::vector<UINT> reflected;
    bool takeCommands = true;
    // TRUE means the child has dealt with the message; FALSE leaves it to the parent.
    BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
        // Recorded before the refusal below, so a command that is turned down still shows in the
        // list.
        reflected.push_back(msg);
        if (msg == WM_COMMAND && !takeCommands) return FALSE;
        if (msg == WM_NOTIFY) {
            *result = 1234;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            *result = TRUE;
            return TRUE;
        }
        if (msg == WM_COMMAND) return TRUE;
        // Colour requests take this way, and the base version calls CtlColor in turn, so they
        // leave two entries in the list.
        return CWnd::OnChildNotify(msg, w, l, result);
    }
    HBRUSH CtlColor(CDC* dc, UINT type) override {
        reflected.push_back(0x19);
        EXPECT_NE(dc, nullptr);
        // Edit colours get a recognisable marker; null for other types hands the choice to the
        // parent.
        return type == CTLCOLOR_EDIT ? reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(0x55)) : nullptr;
    }
};

void Pump() { WinPumpMessages(); }

}  // namespace

TEST(MfcWndCreate, HandlersRunAndTheObjectIsMapped) {
    Probe p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "probe", WS_POPUP | WS_VISIBLE, R(10, 20, 110, 70), nullptr, 0));
    ASSERT_NE(p.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(p.m_hWnd), &p);
    EXPECT_EQ(CWnd::FromHandle(p.m_hWnd), &p);
    // The entries are indexed next, so fewer than three must stop the test here.
    ASSERT_GE(p.calls.size(), 3u);
    EXPECT_EQ(p.calls[0], "create:probe");
    // The rectangle from (10, 20) to (110, 70) is 100 wide and 50 high, and a popup without a
    // border is client area throughout.
    EXPECT_EQ(p.calls[1], "size:0:100x50");
    EXPECT_EQ(p.calls[2], "move:10,20");
    Pump();
    EXPECT_EQ(p.CountOf("paint"), 1u);
    EXPECT_EQ(p.CountOf("erase"), 1u);
    std::vector<std::uint32_t> px;
    int w, h;
    ASSERT_TRUE(WinReadWindowPixels(p.m_hWnd, &px, &w, &h));
    // Row 25, column 50 is the middle of the 100 by 50 window.
    EXPECT_EQ(px[static_cast<size_t>(25 * w + 50)] & 0xFFFFFF, 0x0000FFu);
    CString text;
    p.GetWindowText(text);
    EXPECT_STREQ(text, "probe");
    // Destruction sets m_hWnd to null, so the handle is kept for the last lookup.
    HWND h0 = p.m_hWnd;
    EXPECT_TRUE(p.DestroyWindow());
    EXPECT_TRUE(p.destroyed);
    EXPECT_TRUE(p.postNcDestroyed);
    EXPECT_EQ(p.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h0), nullptr);
}

TEST(MfcWndCreate, RefusedCreationAndPreCreateWindow) {
    Probe p;
    p.createAnswer = -1;
    EXPECT_FALSE(p.CreateEx(0, nullptr, "no", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(p.m_hWnd, nullptr);
    EXPECT_TRUE(p.postNcDestroyed);

    // Changes the creation data before the window exists, so both added styles show on the
    // finished window.
    struct Styled : Probe {
        BOOL PreCreateWindow(CREATESTRUCT& cs) override {
            cs.style |= WS_BORDER;
            cs.dwExStyle |= WS_EX_TOOLWINDOW;
            return CWnd::PreCreateWindow(cs);
        }
    } s;
    ASSERT_TRUE(s.CreateEx(0, nullptr, "styled", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
    EXPECT_TRUE(s.GetStyle() & WS_BORDER);
    EXPECT_TRUE(s.GetExStyle() & WS_EX_TOOLWINDOW);
    // FALSE stops the creation before any window is made. PostNcDestroy still runs, so an object
    // that does its cleanup there is covered on this path too.
    struct Refusing : Probe {
        BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
    } r;
    EXPECT_FALSE(r.CreateEx(0, nullptr, "x", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
    EXPECT_TRUE(r.postNcDestroyed);
}

TEST(MfcWndCreate, ChildCreateAndDialogItems) {
    Probe parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, R(0, 0, 200, 200), nullptr, 0));
    Probe child;
    // WS_CHILD is not passed; the check below shows that Create adds it.
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, R(10, 10, 60, 60), &parent, 77));
    EXPECT_TRUE(child.GetStyle() & WS_CHILD);
    EXPECT_EQ(parent.GetDlgItem(77), &child);
    EXPECT_EQ(child.GetDlgCtrlID(), 77);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(child.GetTopLevelParent(), &parent);
    EXPECT_EQ(child.GetOwner(), &parent);
    EXPECT_EQ(parent.GetDescendantWindow(77), &child);
    // A window without an object gets a temporary one until the next idle time.
    HWND raw = ::CreateWindowEx(0, "Static?", "", WS_CHILD, 0, 0, 1, 1, parent.m_hWnd, nullptr, nullptr, nullptr);
    EXPECT_EQ(raw, nullptr);  // no such class
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = "RawClass";
    ::RegisterClass(&wc);
    raw = ::CreateWindowEx(0, "RawClass", "", WS_CHILD, 0, 0, 1, 1, parent.m_hWnd, reinterpret_cast<HMENU>(5), nullptr,
                           nullptr);
    // The window has no object of its own, so the lookup makes a temporary one, and FromHandle
    // returns that same object until the map is emptied.
    CWnd* tmp = parent.GetDlgItem(5);
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(tmp->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(CWnd::FromHandle(raw), tmp);
    // tmp points to a deleted object after this; what follows uses the raw handle.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(::IsWindow(raw));  // the temporary object never destroys its window
    // Parent destruction takes the child object's window with it.
    parent.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_TRUE(child.destroyed);
}

// The object of a handle, asked again and again, follows every attaching
// and detaching: on this thread, between two questions, and on another one.
TEST(MfcWndCreate, TheObjectOfAHandleFollowsAttachAndDetach) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = "AttachClass";
    ::RegisterClass(&wc);
    HWND a = ::CreateWindowEx(0, "AttachClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND b = ::CreateWindowEx(0, "AttachClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CWnd one, two;
    // Asks from a new thread, and joins it before returning so that the captured local is written
    // and still alive.
    auto elsewhere = [](HWND h) {
        CWnd* seen = nullptr;
        std::thread([&] { seen = CWnd::FromHandlePermanent(h); }).join();
        return seen;
    };
    // expectA and expectB give the object expected for both windows after the step, not just for
    // the one it touches.
    struct Step {
        CWnd* wnd;
        HWND hwnd;
        bool attach;
        CWnd* expectA;
        CWnd* expectB;
    };
    // The first half pairs one with a and two with b; the second half crosses them, so an answer
    // left over from the first half would name the wrong object.
    const Step steps[] = {
        {&one, a, true, &one, nullptr},     {&two, b, true, &one, &two},        {&one, a, false, nullptr, &two},
        {&two, b, false, nullptr, nullptr}, {&two, a, true, &two, nullptr},     {&one, b, true, &two, &one},
        {&two, a, false, nullptr, &one},    {&one, b, false, nullptr, nullptr},
    };
    int at = 0;
    for (const Step& s : steps) {
        // Asked before the change too, so that a remembered answer is there to go stale.
        (void)CWnd::FromHandlePermanent(s.hwnd);
        if (s.attach)
            EXPECT_TRUE(s.wnd->Attach(s.hwnd)) << at;
        else
            EXPECT_EQ(s.wnd->Detach(), s.hwnd) << at;
        // The second round repeats the question with no change in between, so a remembered answer
        // must agree with a fresh one.
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(CWnd::FromHandlePermanent(a), s.expectA) << at;
            EXPECT_EQ(CWnd::FromHandlePermanent(b), s.expectB) << at;
        }
        EXPECT_EQ(elsewhere(a), s.expectA) << at;
        EXPECT_EQ(elsewhere(b), s.expectB) << at;
        ++at;
    }
    // A handle already taken refuses a second object and keeps its own.
    ASSERT_TRUE(one.Attach(a));
    EXPECT_FALSE(two.Attach(a));
    EXPECT_EQ(CWnd::FromHandlePermanent(a), &one);
    // Detached first, so the object no longer holds the handle when the window is destroyed
    // directly.
    one.Detach();
    ::DestroyWindow(a);
    ::DestroyWindow(b);
}

TEST(MfcWndCreate, ObjectDeathDestroysTheWindow) {
    // Declared outside the scope, so the handle can still be asked about after the object is gone.
    HWND h;
    {
        Probe p;
        ASSERT_TRUE(p.CreateEx(0, nullptr, "short", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
        h = p.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(h));
}

TEST(MfcWndMessages, MouseKeyboardFocusAndTimerHandlers) {
    Probe p;
    // CS_DBLCLKS is what turns the second press into a double click; without it the test would
    // count two plain presses.
    ASSERT_TRUE(p.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "input", WS_POPUP | WS_VISIBLE, R(100, 100, 300, 300),
                           nullptr, 0));
    Pump();
    p.calls.clear();
    // Two presses and releases at one spot give one down, one double click and two ups.
    WinInjectMouse(150, 160, 1, true);
    WinInjectMouse(150, 160, 1, false);
    WinInjectMouse(150, 160, 1, true);
    WinInjectMouse(150, 160, 1, false);
    // Button 2 is the right one and 3 the middle one; the later injection with 0 moves the pointer
    // without a press.
    WinInjectMouse(151, 160, 2, true);
    WinInjectMouse(151, 160, 3, true);
    WinInjectMouse(170, 180, 0, false);
    WinInjectWheel(170, 180, 240);
    Pump();
    EXPECT_EQ(p.CountOf("ldown"), 1u);
    EXPECT_EQ(p.CountOf("ldbl"), 1u);
    EXPECT_EQ(p.CountOf("lup"), 2u);
    EXPECT_EQ(p.CountOf("rdown"), 1u);
    EXPECT_EQ(p.CountOf("mdown"), 1u);
    EXPECT_EQ(p.CountOf("wheel:240"), 1u);
    // Screen (170, 180) less the window's corner at (100, 100) gives (70, 80).
    EXPECT_EQ(p.lastPoint, CPoint(70, 80));
    EXPECT_GE(p.CountOf("setcursor:1"), 1u);
    // Lets go of the two buttons still held, so the rest of the test starts with none down.
    WinInjectMouse(151, 160, 2, false);
    WinInjectMouse(151, 160, 3, false);

    p.calls.clear();
    p.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &p);
    WinInjectKey('K', true);
    WinInjectKey('K', false);
    Pump();
    // The key code of K is 75, while the character is 107, a small k, because Shift is not down.
    EXPECT_EQ(p.CountOf("keydown:75:1"), 1u);
    EXPECT_EQ(p.CountOf("char:107"), 1u);
    EXPECT_EQ(p.CountOf("keyup:75"), 1u);

    p.SetCapture();
    ::ReleaseCapture();
    // There is no Pump in between, so the notice has to arrive during ReleaseCapture itself.
    EXPECT_EQ(p.CountOf("capturechanged"), 1u);

    p.SetTimer(31, 10);
    // Waits for the 10 ms timer in at most 200 rounds of 2 ms sleep, so a timer that does not fire
    // fails the test and does not hang it.
    for (int i = 0; i < 200 && p.CountOf("timer:31") == 0; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(p.CountOf("timer:31"), 1u);
    p.KillTimer(31);

    p.calls.clear();
    p.SendMessage(WM_CLOSE);
    EXPECT_EQ(p.CountOf("close"), 1u);
    EXPECT_TRUE(::IsWindow(p.m_hWnd));  // the handler chose not to destroy
    p.ShowWindow(SW_HIDE);
    EXPECT_EQ(p.CountOf("hide"), 1u);
    p.MoveWindow(0, 0, 50, 40);
    // Hiding the window is one position change and moving it the other.
    EXPECT_EQ(p.CountOf("poschanged"), 2u);
    EXPECT_TRUE(p.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(p.GetExStyle() & WS_EX_TOPMOST);
    p.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(p.GetExStyle() & WS_EX_TOPMOST);
    // Checked last, so it also shows that the two topmost changes, which carry SWP_NOSIZE, sent no
    // further size.
    EXPECT_EQ(p.CountOf("size:0:50x40"), 1u);
}

// Gives WM_USER + 7 an answer that can be told apart; WM_USER + 8 falls to the default, which
// returns 0.
static LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 7) return 700;
    return ::DefWindowProc(h, m, w, l);
}

TEST(MfcWndSubclass, ObjectTakesMessagesThenPassesThemOn) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "PlainClass";
    ASSERT_NE(::RegisterClass(&wc), 0);
    HWND h = ::CreateWindowEx(0, "PlainClass", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    struct Sub : CWnd {
        int seen = 0;
        // One message is counted and passed on, the other answered on the spot, so the results 700
        // and 800 tell which procedure replied.
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m == WM_USER + 7) ++seen;
            if (m == WM_USER + 8) return 800;
            return CWnd::WindowProc(m, w, l);
        }
    } s;
    ASSERT_TRUE(s.SubclassWindow(h));
    EXPECT_FALSE(s.SubclassWindow(h));                    // once only
    EXPECT_EQ(::SendMessage(h, WM_USER + 7, 0, 0), 700);  // through the object to the old procedure
    EXPECT_EQ(s.seen, 1);
    EXPECT_EQ(::SendMessage(h, WM_USER + 8, 0, 0), 800);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC)), &AfxWndProc);
    EXPECT_EQ(s.UnsubclassWindow(), h);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC)), &PlainProc);
    // The same message that gave 800 now gives 0, since the object is out of the path.
    EXPECT_EQ(::SendMessage(h, WM_USER + 8, 0, 0), 0);
    EXPECT_EQ(s.seen, 1);
    // A dialog item by id.
    HWND parent = ::CreateWindowEx(0, "PlainClass", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ::CreateWindowEx(0, "PlainClass", "", WS_CHILD, 0, 0, 5, 5, parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    CWnd parentObj;
    // Attach enters the handle in the map but leaves the window procedure alone, unlike
    // SubclassWindow.
    parentObj.Attach(parent);
    Sub item;
    EXPECT_TRUE(item.SubclassDlgItem(9, &parentObj));
    // The parent has no item 10, so there is nothing to subclass.
    EXPECT_FALSE(Sub().SubclassDlgItem(10, &parentObj));
    ::DestroyWindow(parent);
    EXPECT_EQ(item.m_hWnd, nullptr);  // detached at WM_NCDESTROY
    // Being merely attached, this object did not see WM_NCDESTROY and still holds the old handle,
    // which has to be taken from it by hand.
    EXPECT_EQ(parentObj.Detach(), parent);
    ::DestroyWindow(h);
}

TEST(MfcWndReflection, ChildrenAnswerTheirOwnNotifications) {
    Probe parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, R(0, 0, 100, 100), nullptr, 0));
    SelfNotifying child;
    ASSERT_TRUE(child.Create(nullptr, "", 0, R(0, 0, 10, 10), &parent, 12));

    // WM_NOTIFY: the child's answer becomes the parent's.
    NMHDR nm{child.m_hWnd, 12, static_cast<UINT>(-2)};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&nm)), 1234);
    EXPECT_EQ(parent.CountOf("notify:-2"), 1u);
    // WM_COMMAND from the child: handled by it, or passed on.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(12, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
    child.takeCommands = false;
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(12, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
    // The parent logs a command before CWnd offers it to the child, so both count, whether the
    // child took them or not.
    EXPECT_EQ(parent.CountOf("command:12"), 2u);
    // WM_DRAWITEM goes to the item's window.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 12;
    // The target comes from this handle, so it has to name the child.
    dis.hwndItem = child.m_hWnd;
    EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 12, reinterpret_cast<LPARAM>(&dis)), TRUE);
    // Control colours: the child's reflected answer wins; without one the parent decides.
    HDC dc = ::GetDC(parent.m_hWnd);
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd)),
              0x55);
    // The child's 0x55 was enough, so the parent's OnCtlColor was not called.
    EXPECT_EQ(parent.CountOf("ctlcolor:1"), 0u);
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd)),
              0x77);
    EXPECT_EQ(parent.CountOf("ctlcolor:3"), 1u);
    ::ReleaseDC(parent.m_hWnd, dc);
    // The parent's notice of the child's creation came back to the child first.
    EXPECT_EQ(child.reflected, (std::vector<UINT>{WM_PARENTNOTIFY, WM_NOTIFY, WM_COMMAND, WM_COMMAND, WM_DRAWITEM,
                                                  WM_CTLCOLOREDIT, 0x19, WM_CTLCOLORBTN, 0x19}));
    // A command from a window without an object reaches the parent only.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(40, 0), 0);
    EXPECT_EQ(parent.CountOf("command:40"), 1u);
}

namespace {

struct LoopApp : CWinApp {
    LoopApp() : CWinApp("Loop Test") {}
    std::vector<LONG> idles;
    std::vector<UINT> pretranslated;
    // Created in InitInstance and deleted in ExitInstance, so it lives exactly as long as the loop
    // needs it.
    Probe* main = nullptr;
    BOOL InitInstance() override {
        main = new Probe;
        main->CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
        m_pMainWnd = main;
        return TRUE;
    }
    BOOL OnIdle(LONG count) override {
        idles.push_back(count);
        // The size counts calls over the whole run, while count starts again at 0. Calls one and
        // two get 0 and 1, the message posted here wakes the loop, calls three and four get 0 and
        // 1 again, and the fourth posts the quit with code 9.
        if (idles.size() == 2) main->PostMessage(WM_USER + 1);  // work arrives
        if (idles.size() == 4) ::PostQuitMessage(9);
        CWinApp::OnIdle(count);
        // TRUE for count 0 asks for one more idle call; FALSE for count 1 lets the loop wait for a
        // message.
        return count < 1;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        pretranslated.push_back(msg->message);
        // Noted first and then stopped, so the message is in the list although it is not
        // dispatched.
        if (msg->message == WM_USER + 1) return TRUE;  // swallowed
        return CWinApp::PreTranslateMessage(msg);
    }
    int ExitInstance() override {
        // Deleting the object destroys its window too, after which the application's main window
        // pointer is null.
        delete main;
        return CWinApp::ExitInstance();
    }
};

}  // namespace

TEST(MfcWinAppLoop, IdleWorkPreTranslationAndExitCode) {
    LoopApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, "Loop Test");
    // Runs InitInstance, the loop and ExitInstance, and returns the code given to PostQuitMessage.
    EXPECT_EQ(AfxWinMain(), 9);
    // Idle counts start again after the posted message; paints do not restart them.
    ASSERT_EQ(app.idles.size(), 4u);
    EXPECT_EQ(app.idles[0], 0);
    EXPECT_EQ(app.idles[1], 1);
    EXPECT_EQ(app.idles[2], 0);
    EXPECT_EQ(app.idles[3], 1);
    EXPECT_NE(std::find(app.pretranslated.begin(), app.pretranslated.end(), WM_USER + 1), app.pretranslated.end());
    EXPECT_EQ(app.pretranslated.back(), static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(app.m_pMainWnd, nullptr);  // the main window went at exit
    AfxMessageBox("bye");
    auto log = WinMessageBoxLog();
    ASSERT_FALSE(log.empty());
    // The box was given no caption, so it takes the application's name.
    EXPECT_EQ(log.back().caption, "Loop Test");
}

TEST(MfcWinAppLoop, WindowsPreTranslateUpTheirParents) {
    struct Eater : Probe {
        int eaten = 0;
        BOOL PreTranslateMessage(MSG* m) override {
            if (m->message == WM_KEYDOWN && m->wParam == static_cast<WPARAM>(VK_RETURN)) {
                ++eaten;
                return TRUE;
            }
            // Other messages are left alone without asking CWnd, so the result depends on Return
            // and nothing else.
            return FALSE;
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    Probe child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 3));
    CWinThread thread;
    thread.m_pMainWnd = &parent;
    // Built by hand and never queued. It names the child, so the search starts there, finds no
    // taker, and moves up to the parent, which eats Return.
    MSG m{child.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(thread.PreTranslateMessage(&m));
    EXPECT_EQ(parent.eaten, 1);
    m.wParam = VK_ESCAPE;
    // Escape goes the same way with no taker, so the thread reports it as still to be dispatched.
    EXPECT_FALSE(thread.PreTranslateMessage(&m));
}
